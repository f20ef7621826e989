// TRNPRP for R134a: viscosity (VS1) and thermal conductivity (TC1 with the crossover
// enhancement) in the liquid, the vapour and over a mix of states; the state moves every
// iteration so that nothing is remembered from the call before.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "bench/fluid_setup.h"
#include "properties/api.h"

namespace vapron {
namespace {

struct State {
  double t, d;
};

// Liquid, vapour, supercritical and near-critical states (K, mol/L).
constexpr std::array<State, 6> kMix = {
    {{280.0, 12.6}, {320.0, 0.3}, {250.0, 0.06}, {400.0, 8.0}, {378.0, 5.0}, {360.0, 9.0}}};

template <std::size_t N>
void run(benchmark::State& state, const std::array<State, N>& states) {
  if (!bench::set_up_fluid(state, "r134a")) return;
  double eta = 0.0, tcx = 0.0;
  int ierr = 0;
  ErrorText herr;
  int k = 0;
  bool ok = true;
  for (auto _ : state) {
    const State& s = states[static_cast<std::size_t>(k) % N];
    const double step = 1e-4 * (k++ % 61);
    TRNPRP(s.t + step, s.d * (1.0 + step), bench::kPure.data(), eta, tcx, ierr, herr);
    ok = ok && ierr == 0 && eta > 0.0 && tcx > 0.0;
    benchmark::DoNotOptimize(eta);
    benchmark::DoNotOptimize(tcx);
  }
  if (!ok) state.SkipWithError(std::string(herr.message()).c_str());
}

void BM_TrnprpLiquid(benchmark::State& state) {
  run(state, std::array<State, 1>{{{280.0, 12.6}}});
}
void BM_TrnprpVapour(benchmark::State& state) {
  run(state, std::array<State, 1>{{{320.0, 0.3}}});
}
void BM_TrnprpViscosityAndConductivityMix(benchmark::State& state) { run(state, kMix); }

BENCHMARK(BM_TrnprpLiquid);
BENCHMARK(BM_TrnprpVapour);
BENCHMARK(BM_TrnprpViscosityAndConductivityMix);

}  // namespace
}  // namespace vapron
