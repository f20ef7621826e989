// Helpers of the surface-tension and dielectric-constant tests: fluids of our library and
// fixture files set up afresh, section files open on a unit, the expected text of a message,
// and a stand-in mixture model whose critical point and fugacities are known in closed form.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <string>

#include "platform/file_units.h"
#include "properties/api.h"
#include "properties/eos/mixture_models.h"
#include "properties/saturation/mixture_saturation_services.h"
#include "properties/storage.h"
#include "tests/properties/setup_support.h"

namespace vapron::interfacial_test {

using Composition = std::array<double, kMaxComponents>;

inline constexpr Composition kPure = {1.0};
inline constexpr double kNotComputed = -9999990.0;

inline double relative(double a, double b) { return std::abs(a / b - 1.0); }

inline std::string data_file(const std::string& name) {
  return std::string(VAPRON_TEST_DATA) + "/transport/" + name;
}

// SETUP of the given files (paths), read again whatever an earlier test left.
inline setup_test::Result set_up_files(std::initializer_list<std::string> files) {
  setup_test::no_pending_requests();
  setup_cache.saved_file_names.fill(PathText("NUL"));
  return setup_test::setup(files, "NA");
}

inline bool set_up(std::initializer_list<std::string> files) {
  const setup_test::Result r = set_up_files(files);
  EXPECT_EQ(r.ierr, 0) << r.herr;
  return r.ierr == 0;
}

inline std::string library(const std::string& fluid) {
  return setup_test::fluid((fluid == "dodecane" ? std::string("c12") : fluid) + ".fld");
}

// A section file open on its own unit for as long as this lives.
class SectionFile {
 public:
  explicit SectionFile(const std::string& name) : unit_(platform::first_free_unit()) {
    EXPECT_TRUE(platform::open_existing(unit_, data_file(name))) << name;
  }
  ~SectionFile() { platform::close(unit_); }
  SectionFile(const SectionFile&) = delete;
  SectionFile& operator=(const SectionFile&) = delete;
  int unit() const { return unit_; }
  std::string next_line() const {
    std::string line;
    platform::read_line(unit_, line);
    return line;
  }

 private:
  int unit_;
};

// A message as the routines build it: the text, a NUL, the shared tidy.
inline std::string tidied(int ierr, const std::string& text) {
  ErrorText t(text + '\0');
  ERROR_MESSAGE_TIDY(ierr, t);
  return std::string(t.message());
}

using SectionReader = void (*)(int nread, int icomp, const FixedText<12>& hcasno, int& ierr,
                               ErrorText& herr);

struct ReadOutcome {
  int ierr = -1;
  std::string message;    // herr up to its NUL
  std::string next_line;  // the file's line after the section
};

// A section reader on a fixture file (nullptr: nread 0) for slot icomp, as r134a.
inline ReadOutcome read_section(SectionReader reader, const char* file, int icomp) {
  ReadOutcome out;
  ErrorText herr("stale");
  if (file == nullptr) {
    reader(0, icomp, FixedText<12>("811-97-2"), out.ierr, herr);
  } else {
    SectionFile f(file);
    reader(f.unit(), icomp, FixedText<12>("811-97-2"), out.ierr, herr);
    out.next_line = f.next_line();
  }
  out.message = std::string(herr.message());
  return out;
}


// The mixture's critical point linear in the mole fractions, and fugacities f_j = g_j z_j,
// whose fractions at the critical point of z are g_j z_j / sum g z.
class StandInMixture {
 public:
  StandInMixture()
      : saved_(mixture_models()), saved_trace_(mixture_saturation_services().trace_envelope) {
    mixture_models().critical_point = critical_point;
    mixture_models().fugacities = fugacities;
    // Its critical point needs no envelope.
    mixture_saturation_services().trace_envelope = [](const double*, int& ierr,
                                                      ErrorText& herr) {
      ierr = 0;
      herr.blank();
    };
    gains() = {1.0, 1.0};
    swapped() = false;
  }
  ~StandInMixture() {
    mixture_models() = saved_;
    mixture_saturation_services().trace_envelope = saved_trace_;
  }
  StandInMixture(const StandInMixture&) = delete;
  StandInMixture& operator=(const StandInMixture&) = delete;

  static std::array<double, 2>& gains() {
    static std::array<double, 2> g{};
    return g;
  }
  // Fugacities that swap the components, f_1 = d z_2 and f_2 = z_1: a search for their
  // fractions runs away.
  static bool& swapped() {
    static bool s = false;
    return s;
  }
  static void critical_point(const double* z, double& tc, double& pc, double& dc, int& ierr,
                             ErrorText& herr) {
    tc = pc = dc = 0.0;
    for (int j = 1; j <= 2; ++j) {
      tc += z[j - 1] * component_constants.tcrit[j];
      pc += z[j - 1] * component_constants.pcrit[j];
      dc += z[j - 1] * component_constants.dcrit[j];
    }
    ierr = 0;
    herr.blank();
  }
  static void fugacities(double, double d, const double* z, double* f, int& ierr,
                         ErrorText& herr) {
    for (int j = 0; j < 2; ++j)
      f[j] = swapped() ? (j == 0 ? d : 1.0) * z[1 - j] : gains()[static_cast<std::size_t>(j)] * z[j];
    ierr = 0;
    herr.blank();
  }

 private:
  MixtureModels saved_;
  void (*saved_trace_)(const double*, int&, ErrorText&);
};

// A failure of a section reader: its fixture file (nullptr: nread 0), error and text before
// the CAS number that every reader message ends with.
struct Refusal {
  const char* file;
  int ierr;
  const char* text;
};

inline void expect_refusals(SectionReader reader, int icomp, std::initializer_list<Refusal> cases) {
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.ierr);
    const ReadOutcome out = read_section(reader, c.file, icomp);
    EXPECT_EQ(out.ierr, c.ierr);
    EXPECT_EQ(out.message, tidied(c.ierr, std::string(c.text) + "; CAS no. = 811-97-2   "));
  }
}

}  // namespace vapron::interfacial_test
