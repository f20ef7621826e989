// TPFLSH of R134a at a new state every iteration, so that no remembered saturation state
// answers: the vapour between 260 K and 340 K below 150 kPa and the supercritical fluid
// between 380 K and 450 K at 5-10 MPa (both solved without a saturation call), and the
// compressed liquid between 220 K and 300 K at 1-2 MPa, which needs the dew point first.
#include <benchmark/benchmark.h>

#include <array>

#include "bench/fluid_setup.h"

namespace {

using namespace vapron;
using bench::kPure;

void flash(benchmark::State& state, double t0, double dt, double p0, double dp) {
  if (!bench::set_up_fluid(state, "r134a")) return;
  std::array<double, kMaxComponents> x{}, y{};
  double d = 0.0, dl = 0.0, dv = 0.0, q = 0.0, e = 0.0, h = 0.0, s = 0.0, cv = 0.0, cp = 0.0,
         w = 0.0;
  int ierr = 0;
  ErrorText herr;
  long i = 0;
  for (auto _ : state) {
    const double f = static_cast<double>(i % 10007) / 10007.0;
    ++i;
    TPFLSH(t0 + dt * f, p0 + dp * f, kPure.data(), d, dl, dv, x.data(), y.data(), q, e, h, s,
           cv, cp, w, ierr, herr);
    benchmark::DoNotOptimize(h);
    if (ierr != 0) {
      state.SkipWithError("TPFLSH failed");
      return;
    }
  }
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

}  // namespace
