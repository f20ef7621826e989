// FEQ_RESIDUAL_HELMHOLTZ of R134a: the derivatives up to second order that a property call
// needs, at a new state every iteration, so that every term is evaluated afresh.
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

bool load_r134a(benchmark::State& state) {
  const int unit = platform::first_free_unit();
  int ierr = 1;
  ErrorText herr;
  component_selection.nc = 1;
  if (platform::open_existing(unit, VAPRON_FLUIDS "/r134a.fld") && skip_to_eos_data(unit)) {
    SETFEQ(unit, 1, FixedText<12>("811-97-2"), ierr, herr);
  }
  platform::close(unit);
  if (ierr != 0) state.SkipWithError("no R134a equation of state in fluids/r134a.fld");
  return ierr == 0;
}

void BM_FeqDerivativesToSecondOrder(benchmark::State& state) {
  if (!load_r134a(state)) return;
  constexpr int kPairs[6][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {2, 0}};
  long i = 0;
  for (auto _ : state) {
    const double tau = 1.0 + 1e-6 * static_cast<double>(i % 500000);
    const double delta = 0.5 + 3e-6 * static_cast<double>(i % 700001);
    ++i;
    double sum = 0.0;
    for (const auto& p : kPairs) sum += FEQ_RESIDUAL_HELMHOLTZ(1, p[0], p[1], tau, delta);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_FeqDerivativesToSecondOrder);

}  // namespace
