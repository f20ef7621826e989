// TRNPRP: the viscosity of R134a (VS1) in the liquid and in the vapour; the state moves a
// little every iteration so that nothing is remembered from the call before.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/fluid_setup.h"
#include "properties/api.h"

namespace vapron {
namespace {

void run(benchmark::State& state, double t, double d) {
  if (!bench::set_up_fluid(state, "r134a")) return;
  double eta = 0.0, tcx = 0.0;
  int ierr = 0;
  ErrorText herr;
  int k = 0;
  for (auto _ : state) {
    const double step = 1e-4 * (k++ % 64);
    TRNPRP(t + step, d * (1.0 + step), bench::kPure.data(), eta, tcx, ierr, herr);
    benchmark::DoNotOptimize(eta);
  }
  // The conductivity half may report; the viscosity must be there.
  if (!(eta > 0.0)) state.SkipWithError(std::string(herr.message()).c_str());
}

void BM_TrnprpViscosityLiquid(benchmark::State& state) { run(state, 280.0, 12.6); }
void BM_TrnprpViscosityVapour(benchmark::State& state) { run(state, 320.0, 0.3); }

BENCHMARK(BM_TrnprpViscosityLiquid);
BENCHMARK(BM_TrnprpViscosityVapour);

}  // namespace
}  // namespace vapron
