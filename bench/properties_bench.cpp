// PROPERTIES_TDX of R134a at a new state every iteration, spread over 250-450 K and
// 0.05-14 mol/L, so that neither the Helmholtz nor the ideal-gas model can answer from its
// cache; and PRESSURE_TDX, the innermost call of the density solver, the same way.
#include <benchmark/benchmark.h>

#include "bench/fluid_setup.h"

namespace {

using namespace vapron;
using bench::kPure;

bool set_up_r134a(benchmark::State& state) { return bench::set_up_fluid(state, "r134a"); }

// The i-th state: temperatures from 250 to 450 K, densities from 0.05 to 14 mol/L.
void state_of(long i, double& t, double& d) {
  t = 250.0 + 2e-4 * static_cast<double>(i % 1000003);
  d = 0.05 + 1.4e-5 * static_cast<double>(i % 999983);
}

void BM_PropertiesTdx(benchmark::State& state) {
  if (!set_up_r134a(state)) return;
  long i = 0;
  for (auto _ : state) {
    double t, d, p, e, h, s, cv, cp, w, hjt;
    state_of(i++, t, d);
    PROPERTIES_TDX(t, d, kPure.data(), p, e, h, s, cv, cp, w, hjt);
    benchmark::DoNotOptimize(p + e + h + s + cv + cp + w + hjt);
  }
}
BENCHMARK(BM_PropertiesTdx);

void BM_PressureTdx(benchmark::State& state) {
  if (!set_up_r134a(state)) return;
  long i = 0;
  for (auto _ : state) {
    double t, d, p;
    state_of(i++, t, d);
    PRESSURE_TDX(t, d, kPure.data(), p);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_PressureTdx);

}  // namespace
