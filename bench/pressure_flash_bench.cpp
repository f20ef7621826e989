// PHFLSH and PSFLSH of R134a at a new state every iteration, so that no remembered saturation
// call answers: pressures between 100 kPa and 3 MPa; single-phase states alternately a
// superheated vapour and a subcooled liquid 5 to 40 K away from saturation, two-phase states
// of quality 0.05 to 0.95.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "bench/fluid_setup.h"

namespace {

using namespace vapron;
using bench::kPure;

struct Given {
  double p, h, s;
};

constexpr int kStates = 1009;

// The states, computed before the timing starts.
std::vector<Given> states(bool two_phase) {
  std::vector<Given> out;
  std::array<double, kMaxComponents> xl{}, xv{};
  for (int i = 0; i < kStates; ++i) {
    const double f = static_cast<double>(i) / kStates;
    const double p = 100.0 + 2900.0 * f;
    double tsat = 0.0, dl = 0.0, dv = 0.0;
    int ierr = 0;
    ErrorText herr;
    SATP(p, kPure.data(), 2, tsat, dl, dv, xl.data(), xv.data(), ierr, herr);
    double t = tsat, d = 0.0, h = 0.0, s = 0.0;
    if (two_phase) {
      const double q = 0.05 + 0.9 * static_cast<double>((i * 37) % 101) / 100.0;
      double hl = 0.0, hv = 0.0, sl = 0.0, sv = 0.0;
      ENTHALPY_TDX(t, dl, kPure.data(), hl);
      ENTHALPY_TDX(t, dv, kPure.data(), hv);
      ENTROPY_TDX(t, dl, kPure.data(), sl);
      ENTROPY_TDX(t, dv, kPure.data(), sv);
      h = (1.0 - q) * hl + q * hv;
      s = (1.0 - q) * sl + q * sv;
    } else {
      const bool vapour = i % 2 == 0;
      const double offset = 5.0 + 35.0 * static_cast<double>((i * 53) % 97) / 96.0;
      t = vapour ? tsat + offset : tsat - offset;
      TPRHO(t, p, kPure.data(), vapour ? 2 : 1, 0, d, ierr, herr);
      ENTHALPY_TDX(t, d, kPure.data(), h);
      ENTROPY_TDX(t, d, kPure.data(), s);
    }
    out.push_back({p, h, s});
  }
  return out;
}

template <class Flash>
void flash(benchmark::State& state, bool two_phase, Flash call) {
  if (!bench::set_up_fluid(state, "r134a")) return;
  const std::vector<Given> given = states(two_phase);
  std::array<double, kMaxComponents> x{}, y{};
  double t = 0.0, d = 0.0, dl = 0.0, dv = 0.0, q = 0.0, e = 0.0, other = 0.0;
  double cv = 0.0, cp = 0.0, w = 0.0;
  int ierr = 0;
  ErrorText herr;
  std::size_t i = 0;
  for (auto _ : state) {
    call(given[i], t, d, dl, dv, x.data(), y.data(), q, e, other, cv, cp, w, ierr, herr);
    benchmark::DoNotOptimize(t);
    if (ierr != 0) {
      state.SkipWithError("flash failed");
      return;
    }
    i = (i + 1) % given.size();
  }
}

void phflsh(const Given& g, double& t, double& d, double& dl, double& dv, double* x, double* y,
            double& q, double& e, double& s, double& cv, double& cp, double& w, int& ierr,
            ErrorText& herr) {
  PHFLSH(g.p, g.h, kPure.data(), t, d, dl, dv, x, y, q, e, s, cv, cp, w, ierr, herr);
}

void psflsh(const Given& g, double& t, double& d, double& dl, double& dv, double* x, double* y,
            double& q, double& e, double& h, double& cv, double& cp, double& w, int& ierr,
            ErrorText& herr) {
  PSFLSH(g.p, g.s, kPure.data(), t, d, dl, dv, x, y, q, e, h, cv, cp, w, ierr, herr);
}

void BM_PhflshSinglePhaseR134a(benchmark::State& state) { flash(state, false, phflsh); }
void BM_PhflshTwoPhaseR134a(benchmark::State& state) { flash(state, true, phflsh); }
void BM_PsflshSinglePhaseR134a(benchmark::State& state) { flash(state, false, psflsh); }

BENCHMARK(BM_PhflshSinglePhaseR134a);
BENCHMARK(BM_PhflshTwoPhaseR134a);
BENCHMARK(BM_PsflshSinglePhaseR134a);

}  // namespace
