// SATT and SATP of R134a at a new state every iteration, so that the remembered last call
// never answers: saturation temperatures between 220 K and 360 K, pressures between 100 kPa
// and 3 MPa.
#include <benchmark/benchmark.h>

#include <array>

#include "bench/fluid_setup.h"

namespace {

using namespace vapron;
using bench::kPure;

template <class Call>
void saturate(benchmark::State& state, Call call) {
  if (!bench::set_up_fluid(state, "r134a")) return;
  std::array<double, kMaxComponents> xl{}, xv{};
  double a = 0.0, dl = 0.0, dv = 0.0;
  int ierr = 0;
  ErrorText herr;
  long i = 0;
  for (auto _ : state) {
    const double f = static_cast<double>(i % 10007) / 10007.0;
    ++i;
    call(f, a, dl, dv, xl.data(), xv.data(), ierr, herr);
    benchmark::DoNotOptimize(a);
    if (ierr != 0) {
      state.SkipWithError("saturation failed");
      return;
    }
  }
}

void BM_SattR134a(benchmark::State& state) {
  saturate(state, [](double f, double& p, double& dl, double& dv, double* xl, double* xv,
                     int& ierr, ErrorText& herr) {
    SATT(220.0 + 140.0 * f, kPure.data(), 1, p, dl, dv, xl, xv, ierr, herr);
  });
}

void BM_SatpR134a(benchmark::State& state) {
  saturate(state, [](double f, double& t, double& dl, double& dv, double* xl, double* xv,
                     int& ierr, ErrorText& herr) {
    SATP(100.0 + 2900.0 * f, kPure.data(), 1, t, dl, dv, xl, xv, ierr, herr);
  });
}

BENCHMARK(BM_SattR134a);
BENCHMARK(BM_SatpR134a);

}  // namespace
