// Fuzz target: a mixing-parameter file. The input is written as the file that SETUP of a
// three-component blend (r32, r125, r134a) reads its pairs and departure functions from. A
// refusal must carry its message; an accepted file must leave every pair with a rule that the
// parameter access reports, and the blend's reducing values and pressure must be evaluated
// without fault (the sanitizers watch every table the file fills).
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "properties/api.h"
#include "properties/storage.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace vapron;
using namespace vapron::fuzz;

struct Files {
  ScratchFolder scratch;
  unsigned long count = 0;
  std::filesystem::path last;

  // A new name for every input: a setup with the same arguments would not read it again.
  std::filesystem::path write(const std::uint8_t* data, std::size_t size) {
    std::error_code ec;
    if (!last.empty()) std::filesystem::remove(last, ec);
    last = scratch.path() / ("input" + std::to_string(++count) + ".bnc");
    std::ofstream out(last, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return last;
  }
};

constexpr int kComponents = 3;

int run_input(const std::uint8_t* data, std::size_t size) {
  static Files files;
  const std::filesystem::path file = files.write(data, size);
  std::array<PathText, kMaxComponents> names;
  const char* fluids[kComponents] = {"r32.fld", "r125.fld", "r134a.fld"};
  for (int i = 0; i < kComponents; ++i)
    names[static_cast<std::size_t>(i)].assign(std::string(VAPRON_FLUIDS) + "/" + fluids[i]);
  ModelCode hrf("DEF");
  int ierr = 0;
  ErrorText herr;
  SETUP(kComponents, names, PathText(file.string()), hrf, ierr, herr);
  if (ierr > 0) {
    if (herr.message().empty())
      violation("SETUP: an error number without a message", "ierr " + std::to_string(ierr));
    return 0;
  }
  for (int i = 1; i <= kComponents; ++i)
    for (int j = 1; j <= kComponents; ++j) {
      if (i == j) continue;
      ModelCode rule;
      std::array<double, 6> fij{};
      PathText hfmix;
      std::array<FixedText<8>, 6> labels;
      FixedText<255> source, model;
      GETKTV(i, j, rule, fij.data(), hfmix, labels, source, model);
      if (rule.is_blank())
        violation("GETKTV: an accepted file left a pair without a rule",
                  std::to_string(i) + "/" + std::to_string(j));
    }
  std::array<double, kMaxComponents> x{};
  x[0] = 0.5;
  x[1] = 0.3;
  x[2] = 0.2;
  double tr = 0.0, rhor = 0.0;
  HMX_REDUCING_PARAMETERS(x.data(), tr, rhor);
  double p = 0.0;
  PRESSURE_TDX(300.0, 1.0, x.data(), p);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vapron::fuzz::fuzz_entry(run_input, data, size);
}
