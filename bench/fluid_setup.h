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

// The five fluids of the flash benchmarks.
inline constexpr const char* kFlashFluids[] = {"r134a", "co2", "propane", "water", "nitrogen"};

// The triple-point and critical values of the fluid set up, and the vapour pressure at T.
struct FluidPoints {
  double ttp = 0.0, tc = 0.0, pc = 0.0;
};

inline FluidPoints fluid_points() {
  FluidPoints f;
  double dc = 0.0;
  int ierr = 0;
  ErrorText herr;
  CRITICAL_PARAMETERS(kPure.data(), f.tc, f.pc, dc, ierr, herr);
  f.ttp = component_constants.ttpn[1];
  return f;
}

inline double vapour_pressure(double t) {
  std::array<double, kMaxComponents> xl{}, xv{};
  double p = 0.0, dl = 0.0, dv = 0.0;
  int ierr = 0;
  ErrorText herr;
  SATT(t, kPure.data(), 1, p, dl, dv, xl.data(), xv.data(), ierr, herr);
  return p;
}

}  // namespace vapron::bench
