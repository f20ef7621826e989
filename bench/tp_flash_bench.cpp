// TPFLSH at a new state every iteration, so that no remembered saturation state answers.
// R134a as in the comparison table: the vapour between 260 K and 340 K below 150 kPa and the
// supercritical fluid between 380 K and 450 K at 5-10 MPa (both solved without a saturation
// call), and the compressed liquid between 220 K and 300 K at 1-2 MPa, which needs the dew
// point first. Each fluid of the set over its own range: from a fifth of the way from the
// triple point to 0.95 Tc, the vapour at 30-90 % of the vapour pressure and the liquid
// between the vapour pressure and 0.95 Pc.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "bench/fluid_setup.h"

namespace {

using namespace vapron;
using bench::kPure;

struct Given {
  double t, p;
};

constexpr int kStates = 1009;

void run(benchmark::State& state, const std::vector<Given>& given) {
  std::array<double, kMaxComponents> x{}, y{};
  double d = 0.0, dl = 0.0, dv = 0.0, q = 0.0, e = 0.0, h = 0.0, s = 0.0, cv = 0.0, cp = 0.0,
         w = 0.0;
  int ierr = 0;
  ErrorText herr;
  std::size_t i = 0;
  for (auto _ : state) {
    TPFLSH(given[i].t, given[i].p, kPure.data(), d, dl, dv, x.data(), y.data(), q, e, h, s, cv,
           cp, w, ierr, herr);
    benchmark::DoNotOptimize(h);
    if (ierr != 0) {
      state.SkipWithError("TPFLSH failed");
      return;
    }
    i = (i + 1) % given.size();
  }
}

void flash(benchmark::State& state, double t0, double dt, double p0, double dp) {
  if (!bench::set_up_fluid(state, "r134a")) return;
  std::vector<Given> given;
  for (int i = 0; i < kStates; ++i) {
    const double f = static_cast<double>(i) / kStates;
    given.push_back({t0 + dt * f, p0 + dp * f});
  }
  run(state, given);
}

void BM_TpflshR134aVapour(benchmark::State& state) { flash(state, 260.0, 80.0, 100.0, 50.0); }
void BM_TpflshR134aSupercritical(benchmark::State& state) {
  flash(state, 380.0, 70.0, 5000.0, 5000.0);
}
void BM_TpflshR134aLiquid(benchmark::State& state) {
  flash(state, 220.0, 80.0, 1000.0, 1000.0);
}
BENCHMARK(BM_TpflshR134aVapour);
BENCHMARK(BM_TpflshR134aSupercritical);
BENCHMARK(BM_TpflshR134aLiquid);

void over_range(benchmark::State& state, const char* fluid, bool vapour) {
  if (!bench::set_up_fluid(state, fluid)) return;
  const bench::FluidPoints f = bench::fluid_points();
  const double t0 = f.ttp + 0.2 * (f.tc - f.ttp), t1 = 0.95 * f.tc;
  std::vector<Given> given;
  for (int i = 0; i < kStates; ++i) {
    const double a = static_cast<double>(i) / kStates;
    const double b = static_cast<double>((i * 37) % 101) / 100.0;
    const double t = t0 + (t1 - t0) * a;
    const double ps = bench::vapour_pressure(t);
    given.push_back({t, vapour ? ps * (0.3 + 0.6 * b) : ps + (0.05 + 0.9 * b) * (0.95 * f.pc - ps)});
  }
  run(state, given);
}

void BM_TpflshVapour(benchmark::State& state, const char* fluid) {
  over_range(state, fluid, true);
}
void BM_TpflshLiquid(benchmark::State& state, const char* fluid) {
  over_range(state, fluid, false);
}

const bool registered = [] {
  for (const char* fluid : bench::kFlashFluids) {
    benchmark::RegisterBenchmark((std::string("BM_TpflshVapour/") + fluid).c_str(),
                                 BM_TpflshVapour, fluid);
    benchmark::RegisterBenchmark((std::string("BM_TpflshLiquid/") + fluid).c_str(),
                                 BM_TpflshLiquid, fluid);
  }
  return true;
}();

}  // namespace
