// FEQ_RESIDUAL_HELMHOLTZ at a new state every iteration, so that every term is evaluated afresh:
// the derivatives up to second order that a property call needs, for R134a (power and
// exponential terms only) and CO2 (with Gaussian and non-analytic terms), and every pair for CO2.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "platform/file_units.h"
#include "properties/api.h"
#include "properties/storage.h"

namespace {

using namespace vapron;

// Positions the unit on the first data line of the file's default equation-of-state section:
// after the "#EOS" line, the model line, the "?" comments and the line that closes them.
bool skip_to_eos_data(int unit) {
  std::string line;
  while (platform::read_line(unit, line) == platform::ReadStatus::ok) {
    if (!line.starts_with("#EOS")) continue;
    if (platform::read_line(unit, line) != platform::ReadStatus::ok) return false;
    do {
      if (platform::read_line(unit, line) != platform::ReadStatus::ok) return false;
    } while (line.starts_with("?"));
    return true;
  }
  return false;
}

bool load_fluid(benchmark::State& state, const std::string& file) {
  const int unit = platform::first_free_unit();
  int ierr = 1;
  ErrorText herr;
  component_selection.nc = 1;
  if (platform::open_existing(unit, VAPRON_FLUIDS "/" + file) && skip_to_eos_data(unit)) {
    SETFEQ(unit, 1, FixedText<12>(" "), ierr, herr);
  }
  platform::close(unit);
  if (ierr != 0) state.SkipWithError(("no equation of state in fluids/" + file).c_str());
  return ierr == 0;
}

struct Pair {
  int itau, idel;
};
constexpr Pair kToSecondOrder[] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {2, 0}};
constexpr Pair kEveryPair[] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1},
                               {1, 2}, {2, 0}, {2, 1}, {2, 2}, {3, 0}};

template <std::size_t N>
void run(benchmark::State& state, const std::string& file, const Pair (&pairs)[N]) {
  if (!load_fluid(state, file)) return;
  long i = 0;
  for (auto _ : state) {
    const double tau = 1.0 + 1e-6 * static_cast<double>(i % 500000);
    const double delta = 0.5 + 3e-6 * static_cast<double>(i % 700001);
    ++i;
    double sum = 0.0;
    for (const Pair& p : pairs) sum += FEQ_RESIDUAL_HELMHOLTZ(1, p.itau, p.idel, tau, delta);
    benchmark::DoNotOptimize(sum);
  }
}

void BM_FeqDerivativesToSecondOrder(benchmark::State& state) {
  run(state, "r134a.fld", kToSecondOrder);
}
BENCHMARK(BM_FeqDerivativesToSecondOrder);

void BM_FeqCo2DerivativesToSecondOrder(benchmark::State& state) {
  run(state, "co2.fld", kToSecondOrder);
}
BENCHMARK(BM_FeqCo2DerivativesToSecondOrder);

void BM_FeqCo2EveryPair(benchmark::State& state) { run(state, "co2.fld", kEveryPair); }
BENCHMARK(BM_FeqCo2EveryPair);

}  // namespace
