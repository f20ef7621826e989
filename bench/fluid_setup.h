// Fluids of our library in the benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "properties/api.h"
#include "properties/storage.h"

namespace vapron::bench {

inline constexpr std::array<double, kMaxComponents> kPure = {1.0};

// Sets up fluids/<name>.fld as the whole fluid; a failure skips the benchmark.
inline bool set_up_fluid(benchmark::State& state, const std::string& name) {
  std::array<PathText, kMaxComponents> files;
  files[0].assign(std::string(VAPRON_FLUIDS) + "/" + name + ".fld");
  ModelCode hrf("NA");
  int ierr = 0;
  ErrorText herr;
  SETUP(1, files, PathText("HMX.bnc"), hrf, ierr, herr);
  if (ierr != 0) state.SkipWithError(("no fluid in fluids/" + name + ".fld").c_str());
  return ierr == 0;
}

}  // namespace vapron::bench
