// Fuzz target: a fluid file. The input is written as a fluid file beside links to the whole
// library (its reference fluids and mixing-parameter file are found next to it), set up, and
// then asked for a few states placed by the file's own limits: saturation half-way up to the
// critical point, the vapour and liquid on either side of it, the two-phase state between,
// a supercritical state, and the transport properties of the liquid and the dilute gas. Each
// call is checked as the property target checks it.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/property_checks.h"

namespace {

using namespace vapron::fuzz;

struct Library {
  ScratchFolder scratch;
  unsigned long count = 0;
  std::filesystem::path last;

  Library() { link_files(VAPRON_FLUIDS, scratch.path()); }

  // A new name for every input: the engine would not read a file again under the name of the
  // setup in effect.
  std::filesystem::path write(const std::uint8_t* data, std::size_t size) {
    std::error_code ec;
    if (!last.empty()) std::filesystem::remove(last, ec);
    last = scratch.path() / ("input" + std::to_string(++count) + ".fld");
    std::ofstream out(last, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return last;
  }
};

bool usable(double v) { return std::isfinite(v) && v > 0.0; }

void probe(const FluidFacts& f) {
  if (!usable(f.tc)) return;
  const double low = usable(f.tmin) ? std::min(f.tmin, f.tc) : 0.5 * f.tc;
  const double t = low + 0.5 * (f.tc - low);
  const State liquid_line = sat_t(f, t, 1);
  const State vapour_line = sat_t(f, t, 2);
  if (liquid_line.ierr <= 0 && usable(liquid_line.p)) {
    const double psat = liquid_line.p;
    const State vapour = tp_flash(f, t, 0.5 * psat);
    const State liquid = tp_flash(f, t, 2.0 * psat);
    if (vapour.ierr <= 0 && liquid.ierr <= 0) {
      ph_flash(f, psat, 0.5 * (vapour.h + liquid.h));
      ps_flash(f, psat, 0.5 * (vapour.s + liquid.s));
    }
    sat_p(f, psat, 2);
    transport(f, t, liquid_line.dl);
  }
  if (vapour_line.ierr <= 0) transport(f, t, vapour_line.dv);
  if (usable(f.tmax) && usable(f.pc)) {
    tp_flash(f, 0.5 * (f.tc + std::max(f.tc, f.tmax)), f.pc);
    transport(f, f.tmax, 1e-3);
  }
}

int run_input(const std::uint8_t* data, std::size_t size) {
  static Library library;
  const std::filesystem::path file = library.write(data, size);
  int ierr = 0;
  vapron::ErrorText herr;
  setup_file(file, ierr, herr);
  if (ierr > 0) {
    if (herr.message().empty())
      violation("SETUP: an error number without a message", "ierr " + std::to_string(ierr));
    return 0;
  }
  probe(fluid_facts());
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vapron::fuzz::fuzz_entry(run_input, data, size);
}
