// PHFLSH and PSFLSH at a new state every iteration, so that no remembered saturation call
// answers: for R134a pressures between 100 kPa and 3 MPa, for each fluid of the set between
// 3 % of Pc (at least 1.5 times the triple-point pressure) and 0.75 Pc; single-phase states
// alternately a superheated vapour and a subcooled liquid 5 to 40 K away from saturation (the
// liquid no closer to the triple point than a fifth of its distance), two-phase states of
// quality 0.05 to 0.95. The single-phase vapour rows hold the vapour states alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "bench/fluid_setup.h"

namespace {

using namespace vapron;
using bench::kPure;

struct Given {
  double p, h, s;
};

constexpr int kStates = 1009;

enum class Kind { single_phase, vapour, two_phase };

// The states of the fluid set up, computed before the timing starts.
std::vector<Given> states(Kind kind, double p0, double p1) {
  const bool two_phase = kind == Kind::two_phase;
  const double ttp = bench::fluid_points().ttp;
  std::vector<Given> out;
  std::array<double, kMaxComponents> xl{}, xv{};
  for (int i = 0; i < kStates; ++i) {
    const double f = static_cast<double>(i) / kStates;
    const double p = p0 + (p1 - p0) * f;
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
      const bool vapour = kind == Kind::vapour || i % 2 == 0;
      double offset = 5.0 + 35.0 * static_cast<double>((i * 53) % 97) / 96.0;
      if (!vapour) offset = std::min(offset, 0.8 * (tsat - ttp));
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
void flash(benchmark::State& state, const char* fluid, Kind kind, Flash call) {
  if (!bench::set_up_fluid(state, fluid)) return;
  double p0 = 100.0, p1 = 3000.0;
  if (std::string(fluid) != "r134a") {
    const bench::FluidPoints f = bench::fluid_points();
    p0 = std::max(0.03 * f.pc, 1.5 * bench::vapour_pressure(f.ttp));
    p1 = 0.75 * f.pc;
  }
  const std::vector<Given> given = states(kind, p0, p1);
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

void BM_PhflshSinglePhaseR134a(benchmark::State& state) {
  flash(state, "r134a", Kind::single_phase, phflsh);
}
void BM_PhflshTwoPhaseR134a(benchmark::State& state) {
  flash(state, "r134a", Kind::two_phase, phflsh);
}
void BM_PsflshSinglePhaseR134a(benchmark::State& state) {
  flash(state, "r134a", Kind::single_phase, psflsh);
}

BENCHMARK(BM_PhflshSinglePhaseR134a);
BENCHMARK(BM_PhflshTwoPhaseR134a);
BENCHMARK(BM_PsflshSinglePhaseR134a);

const bool registered = [] {
  for (const char* fluid : bench::kFlashFluids) {
    const std::string name(fluid);
    benchmark::RegisterBenchmark(("BM_PhflshVapour/" + name).c_str(), [fluid](benchmark::State& s) {
      flash(s, fluid, Kind::vapour, phflsh);
    });
    benchmark::RegisterBenchmark(("BM_PhflshTwoPhase/" + name).c_str(),
                                 [fluid](benchmark::State& s) {
                                   flash(s, fluid, Kind::two_phase, phflsh);
                                 });
    benchmark::RegisterBenchmark(("BM_PsflshVapour/" + name).c_str(), [fluid](benchmark::State& s) {
      flash(s, fluid, Kind::vapour, psflsh);
    });
  }
  return true;
}();

}  // namespace
