// TPRHO of R134a on the Peng-Robinson equation, whose density is the cubic's root: the vapour
// between 260 K and 340 K below 150 kPa and the compressed liquid between 220 K and 300 K.
#include <benchmark/benchmark.h>

#include "bench/fluid_setup.h"
#include "properties/mixtures/api.h"

namespace {

using namespace vapron;
using bench::kPure;

void solve(benchmark::State& state, double t0, double dt, double p0, double dp, int kph) {
  if (!bench::set_up_fluid(state, "r134a")) return;
  int mode = 1;
  PR_MODEL_SWITCH(mode);
  long i = 0;
  double d = 0.0;
  int ierr = 0;
  ErrorText herr;
  for (auto _ : state) {
    const double f = static_cast<double>(i % 10007) / 10007.0;
    ++i;
    TPRHO(t0 + dt * f, p0 + dp * f, kPure.data(), kph, 0, d, ierr, herr);
    benchmark::DoNotOptimize(d);
    if (ierr != 0) {
      state.SkipWithError("TPRHO failed");
      break;
    }
  }
  mode = 0;
  PR_MODEL_SWITCH(mode);
}

void BM_TprhoPengRobinsonR134aVapour(benchmark::State& state) {
  solve(state, 260.0, 80.0, 100.0, 50.0, 2);
}
void BM_TprhoPengRobinsonR134aLiquid(benchmark::State& state) {
  solve(state, 220.0, 80.0, 1000.0, 1000.0, 1);
}
BENCHMARK(BM_TprhoPengRobinsonR134aVapour);
BENCHMARK(BM_TprhoPengRobinsonR134aLiquid);

}  // namespace
