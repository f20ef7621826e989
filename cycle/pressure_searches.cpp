// The three-point pattern search and the gas-cooler pressure of the transcritical cycle.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "cycle/api.h"
#include "cycle/state_point_solver.h"

namespace vapron {

namespace {

constexpr double kSameRatio = 1e-8;
constexpr double kGasCoolerStart = 10000.0;  // kPa
constexpr double kGasCoolerStep = 500.0;
constexpr double kGasCoolerFinalStep = 15.0;

bool same(double a, double b) { return std::abs(a - b) <= kSameRatio; }

// (h11 - h9) / (h3 - h1); 0 where the compressor does no work.
double cooling_ratio() {
  const auto& h = state_point_arrays.enthalpy;
  const double work = h[2] - h[0];
  if (work == 0.0) return 0.0;
  const double r = (h[10] - h[8]) / work;
  return std::isfinite(r) ? r : 0.0;
}

StateOutcome searched_gas_cooler(CycleArguments& args, SolverWork& work) {
  ThreePointSearch& search = work.gas_cooler;
  search.start(kGasCoolerStep);
  double p = kGasCoolerStart;
  for (int iteration = 1;; ++iteration) {
    if (stop_request.stop_flag.load() == 1) return StateOutcome::stopped;
    const double p7 = p;
    const StateOutcome outcome = SINGLE_STAGE_STATES(args, work, p7);
    if (outcome != StateOutcome::computed) {
      if (outcome == StateOutcome::map_computed) args.condensing_temperature = p7;
      return outcome;
    }
    const bool halved = THREE_POINT_STEP(search, p, cooling_ratio());
    if (halved && search.step < kGasCoolerFinalStep) {
      // p is the best pressure found; the states must be those of that pressure.
      args.condensing_temperature = p;
      return p == p7 ? outcome : SINGLE_STAGE_STATES(args, work, p);
    }
    if (iteration >= kSearchIterationLimit) {
      args.condensing_temperature = p7;
      ErrorText herr("[STATE_POINT_SOLVER error 11] gas-cooler pressure search did not "
                     "converge in 50 iterations");
      LOG_SOLVER_ERROR(11, herr);
      return outcome;
    }
    p = std::max(p, search.step);  // never a non-positive trial pressure
  }
}

}  // namespace

bool THREE_POINT_STEP(ThreePointSearch& s, double& p, double r) {
  if (s.k < 1) s.k = 1;
  if (s.k > kSearchTableSize) {
    // Keep the last two entries; the pattern goes on from them.
    const std::size_t last = static_cast<std::size_t>(kSearchTableSize);
    s.p[1] = s.p[last - 1];
    s.r[1] = s.r[last - 1];
    s.p[2] = s.p[last];
    s.r[2] = s.r[last];
    s.k = 3;
  }
  const std::size_t k = static_cast<std::size_t>(s.k);
  s.p[k] = p;
  s.r[k] = r;
  bool halved = false;
  if (k == 1) {
    p -= s.step;
  } else if (k == 2) {
    p += 2.0 * s.step;
  } else {
    const double best = std::max({s.r[k - 2], s.r[k - 1], r});
    if (same(best, s.r[k - 2])) {
      p = s.p[k - 2];
      s.k = 1;
      s.step /= 2.0;
      halved = true;
    } else {
      if (same(best, s.r[k - 1])) {
        s.f = 1;
        p = s.p[k - 1] - s.step;
      }
      if (same(best, r)) {
        s.f = 2;
        p = s.p[k] + s.step;
      }
    }
  }
  ++s.k;
  return halved;
}

StateOutcome SINGLE_STAGE_CYCLE(CycleArguments& args, SolverWork& work) {
  switch (args.condenser_basis) {
    case 4:
      return SINGLE_STAGE_STATES(args, work, args.condensing_temperature);
    case 5:
      return searched_gas_cooler(args, work);
    default:
      return SINGLE_STAGE_STATES(args, work, 0.0);
  }
}

}  // namespace vapron
