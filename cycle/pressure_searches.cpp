// The three-point pattern search, the gas-cooler pressure of the transcritical cycle and the
// intermediate pressures of the economizer cycles.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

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

// The trial pressures of one search that were computed without a log line, with their ratio
// and the evaporator inlet rise they left: the pattern comes back to a pressure at every
// halving, and a repeat with the same inputs finds the same states.
class ComputedTrials {
 public:
  struct Trial {
    double p = 0.0, ratio = 0.0, inlet_rise = 0.0;
  };
  const Trial* find(double p) const {
    for (std::size_t i = 0; i < count_; ++i)
      if (trials_[i].p == p) return &trials_[i];
    return nullptr;
  }
  void add(const Trial& trial) {
    if (count_ < trials_.size()) trials_[count_++] = trial;
  }

 private:
  std::array<Trial, kSearchIterationLimit + 1> trials_{};
  std::size_t count_ = 0;
};

StateOutcome searched_gas_cooler(CycleArguments& args, SolverWork& work, CycleStates states,
                                 CycleRatio cycle_ratio) {
  ThreePointSearch& search = work.gas_cooler;
  search.start(kGasCoolerStep);
  ComputedTrials trials;
  double held = std::numeric_limits<double>::quiet_NaN();  // pressure of the tables' states
  double p = kGasCoolerStart;
  for (int iteration = 1;; ++iteration) {
    if (run_stop_requested()) return StateOutcome::stopped;
    const double p7 = p;
    StateOutcome outcome = StateOutcome::computed;
    double ratio = 0.0;
    if (const ComputedTrials::Trial* trial = trials.find(p7)) {
      ratio = trial->ratio;
      work.evaporator_inlet_rise = trial->inlet_rise;
    } else {
      const std::uint64_t lines = run_log_lines_written();
      outcome = states(args, work, p7);
      held = p7;
      // A later trial whose states cannot be formed (a flash tank without two phases) ranks
      // last and the search goes on; a failure of the first trial or a bounds stop ends it.
      const bool ranked_last = outcome == StateOutcome::failed && iteration > 1 &&
                               pass_flags.solver_abort == 0;
      if (outcome != StateOutcome::computed && !ranked_last) {
        if (outcome == StateOutcome::map_computed) args.condensing_temperature = p7;
        return outcome;
      }
      ratio = ranked_last ? std::numeric_limits<double>::lowest() : cycle_ratio();
      if (outcome == StateOutcome::computed && lines == run_log_lines_written())
        trials.add({p7, ratio, work.evaporator_inlet_rise});
    }
    const bool halved = THREE_POINT_STEP(search, p, ratio);
    if (halved && search.step < kGasCoolerFinalStep) {
      // p is the best pressure found; the states must be those of that pressure.
      args.condensing_temperature = p;
      return p == held ? outcome : states(args, work, p);
    }
    if (iteration >= kSearchIterationLimit) {
      args.condensing_temperature = p7;
      if (p7 != held) outcome = states(args, work, p7);
      ErrorText herr("[STATE_POINT_SOLVER error 11] gas-cooler pressure search did not "
                     "converge in 50 iterations");
      LOG_SOLVER_ERROR(11, herr);
      pass_flags.search_failed = kCycleTrue;
      return outcome;
    }
    p = std::max(p, search.step);  // never a non-positive trial pressure
  }
}


constexpr double kIntermediateStep = 75.0;  // kPa
constexpr double kOneTankFinalStep = 5.0;
constexpr double kTwoTankFinalStep = 10.0;
constexpr double kAboveEvaporator = 1.0299999713897705;
constexpr double kJustAboveEvaporator = 1.0199999809265137;
constexpr double kBelowCondenser = 0.9800000190734863;
constexpr double kThird = 0.3333333432674408;
constexpr double kTwoThirds = 0.6666666865348816;

std::size_t at(int k) { return static_cast<std::size_t>(k - 1); }
double h(int k) { return state_point_arrays.enthalpy[at(k)]; }
double hx(int k) { return extra_state_table.enthalpy[at(k)]; }

double finite_ratio(double num, double den) {
  if (den == 0.0) return 0.0;
  const double r = num / den;
  return std::isfinite(r) ? r : 0.0;
}

// Cooling per unit of compressor work of the one-tank cycle, molar enthalpies.
double one_tank_ratio() {
  const double x1 = stage_values.x1;
  return finite_ratio((h(11) - h(9)) * (1.0 - x1), (1.0 - x1) * (hx(1) - h(1)) - hx(2) + h(3));
}

double two_tank_ratio() {
  const double x2 = stage_values.x2, x3 = stage_values.x3;
  return finite_ratio((h(11) - h(9)) * (1.0 - x2) * (1.0 - x3),
                      ((1.0 - x3) * (hx(1) - h(1)) + hx(5) - hx(2)) * (1.0 - x2) + h(3) - hx(6));
}

// Evaporator saturation pressure of the search start: the dew pressure at Te, at Te plus half
// the drop when the drops are saturation-temperature drops.
double search_evaporator_pressure(CycleArguments& args, SolverWork& work) {
  double t = args.evaporating_temperature;
  if (args.drops_as_temperature != kCycleFalse) t += args.evaporator_refrigerant_drop / 2.0;
  return DEW_PRESSURE(work, t, args.mole_fractions.data());
}

// A trial intermediate pressure kept below the condenser and above the evaporator inlet.
double bounded_trial(double p, double pe, const SolverWork& work) {
  const double p7 = state_point_arrays.pressure[at(7)];
  if (p > p7) p = kBelowCondenser * p7;
  return std::max(p, kJustAboveEvaporator * (pe + work.evaporator_inlet_rise));
}

void search_limit_hit() {
  ErrorText herr("[STATE_POINT_SOLVER error 13] intermediate-pressure search did not converge "
                 "in 50 iterations");
  LOG_SOLVER_ERROR(13, herr);
  pass_flags.search_failed = kCycleTrue;
}

}  // namespace

StateOutcome GAS_COOLER_SEARCH(CycleArguments& args, SolverWork& work, CycleStates states,
                               CycleRatio ratio) {
  return searched_gas_cooler(args, work, states, ratio);
}

double ONE_TANK_RATIO() { return one_tank_ratio(); }
double TWO_TANK_RATIO() { return two_tank_ratio(); }

double INTERCOOLED_RATIO() {
  const double flow = finite_ratio(hx(7) - hx(1), hx(7) - hx(2));  // compressor / evaporator
  return finite_ratio(h(11) - h(9), (hx(1) - h(2)) + (h(3) - hx(2)) * flow);
}

StateOutcome ONE_TANK_SEARCH(CycleArguments& args, SolverWork& work) {
  double& p8 = args.intermediate_pressure_1;
  CONDENSER_STATES(args, work, 0.0);
  const double pe = search_evaporator_pressure(args, work);
  if (args.drops_as_temperature != kCycleFalse) {
    p8 = std::sqrt(pe * state_point_arrays.pressure[at(5)]);
  } else {
    const double base = pe + args.evaporator_refrigerant_drop;
    p8 = kAboveEvaporator * base;
    if (!(p8 > base)) p8 = kJustAboveEvaporator * base;
  }
  ThreePointSearch& search = work.intermediate;
  search.start(kIntermediateStep);
  ComputedTrials trials;
  double held = std::numeric_limits<double>::quiet_NaN();  // pressure of the tables' states
  for (work.search_iterations = 1;; ++work.search_iterations) {
    if (run_stop_requested()) return StateOutcome::stopped;
    const double computed = p8;
    StateOutcome outcome = StateOutcome::computed;
    double ratio = 0.0;
    if (const ComputedTrials::Trial* trial = trials.find(p8)) {
      ratio = trial->ratio;
      work.evaporator_inlet_rise = trial->inlet_rise;
    } else {
      const std::uint64_t lines = run_log_lines_written();
      outcome = MULTISTAGE_STATES(args, work, 0.0);
      held = p8;
      if (outcome != StateOutcome::computed) return outcome;
      ratio = one_tank_ratio();
      if (lines == run_log_lines_written()) trials.add({p8, ratio, work.evaporator_inlet_rise});
    }
    const bool halved = THREE_POINT_STEP(search, p8, ratio);
    if (halved && search.step < kOneTankFinalStep) {
      // p8 is the best pressure found; the states must be those of that pressure.
      return p8 == held ? outcome : MULTISTAGE_STATES(args, work, 0.0);
    }
    if (work.search_iterations >= kSearchIterationLimit) {
      p8 = computed;
      if (p8 != held) outcome = MULTISTAGE_STATES(args, work, 0.0);
      search_limit_hit();
      return outcome;
    }
    p8 = bounded_trial(p8, pe, work);
  }
}

StateOutcome TWO_TANK_SEARCH(CycleArguments& args, SolverWork& work) {
  double& p25 = args.intermediate_pressure_1;
  double& p26 = args.intermediate_pressure_2;
  CONDENSER_STATES(args, work, 0.0);
  const double pe = DEW_PRESSURE(work, args.evaporating_temperature, args.mole_fractions.data());
  const double p5 = state_point_arrays.pressure[at(5)];
  p25 = std::pow(pe, kThird) * std::pow(p5, kTwoThirds);
  p26 = std::pow(p5, kThird) * std::pow(pe, kTwoThirds);
  ThreePointSearch& upper = work.intermediate;
  ThreePointSearch& lower = work.lower_intermediate;
  upper.start(kIntermediateStep);
  lower.start(kIntermediateStep);
  work.upper_halved = 0;
  work.lower_finished = 0;
  for (work.search_iterations = 1;; ++work.search_iterations) {
    if (run_stop_requested()) return StateOutcome::stopped;
    const StateOutcome outcome = MULTISTAGE_STATES(args, work, 0.0);
    if (outcome != StateOutcome::computed) return outcome;
    const double computed25 = p25, computed26 = p26;
    const double r = two_tank_ratio();
    if (work.upper_halved == 0 || work.lower_finished == 1) {
      if (THREE_POINT_STEP(upper, p25, r)) {
        const bool first_halving = work.upper_halved == 0;
        work.upper_halved = 1;
        if (work.lower_finished == 1 && upper.step < kTwoTankFinalStep) {
          // The states must be those of the pressures handed back.
          const bool same_point = p25 == computed25 && p26 == computed26;
          return same_point ? outcome : MULTISTAGE_STATES(args, work, 0.0);
        }
        if (work.lower_finished == 0 && first_halving) {
          lower.k = 1;
          THREE_POINT_STEP(lower, p26, r);
        }
      }
    } else if (THREE_POINT_STEP(lower, p26, r) && lower.step < kTwoTankFinalStep) {
      work.lower_finished = 1;
      upper.k = 1;
      THREE_POINT_STEP(upper, p25, r);
    }
    if (work.search_iterations >= kSearchIterationLimit) {
      p25 = computed25;
      p26 = computed26;
      search_limit_hit();
      return outcome;
    }
    p25 = bounded_trial(p25, pe, work);
    // The lower tank stays above the evaporator inlet as the upper one does.
    p26 = std::max(p26, kJustAboveEvaporator * (pe + work.evaporator_inlet_rise));
  }
}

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
      return searched_gas_cooler(args, work, SINGLE_STAGE_STATES, cooling_ratio);
    default:
      return SINGLE_STAGE_STATES(args, work, 0.0);
  }
}

}  // namespace vapron
