// Fluids of our library set up for the benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>

#include "properties/api.h"
#include "properties/storage.h"

namespace vapron::bench {

inline constexpr std::array<double, kMaxComponents> kPure = {1.0};

// SETUP of one file of fluids/ ("r134a.fld") with the reference state "NA"; the benchmark is
// skipped when it fails.
inline bool set_up_fluid(benchmark::State& state, std::string_view file) {
  std::array<PathText, kMaxComponents> files;
  files[0].assign(std::string(VAPRON_FLUIDS "/") + std::string(file));
  ModelCode hrf("NA");
  int ierr = 0;
  ErrorText herr;
  SETUP(1, files, PathText("HMX.bnc"), hrf, ierr, herr);
  if (ierr != 0) state.SkipWithError(("no fluid in fluids/" + std::string(file)).c_str());
  return ierr == 0;
}

}  // namespace vapron::bench
