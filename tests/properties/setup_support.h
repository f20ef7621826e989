// Helpers of the tests that set fluids up: paths of the fixture files and of our fluid library,
// a log of the files that opens reach, and SETUP with plain strings.
#pragma once

#include <algorithm>
#include <array>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_units.h"
#include "platform/fortran_format.h"
#include "properties/api.h"
#include "properties/eos/mixture_models.h"
#include "properties/setup/setup_services.h"
#include "properties/storage.h"

namespace vapron::setup_test {

inline std::string fixture(std::string_view name) {
  return std::string(VAPRON_TEST_DATA) + "/setup/" + std::string(name);
}
inline std::string fluid(std::string_view name) {
  return std::string(VAPRON_FLUIDS) + "/" + std::string(name);
}
// Our library's mixing-parameter file: SETUP reads it for every blend.
inline std::string mixing_file() { return fluid("HMX.bnc"); }

// The names of every fluid file of our library ("r134a" for r134a.fld), sorted.
inline std::vector<std::string> library_fluid_names() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(VAPRON_FLUIDS))
    if (e.path().extension() == ".fld") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The reader's message for a file of `slot` that it cannot open.
inline std::string opening_error(int slot, const std::string& name) {
  return "[SETUP error 101] error in opening file for component #" + fortran::i3(slot) +
         "; filename = (" + name.substr(0, 80) + ").";
}

// Records every open attempt while it lives.
class OpenLog {
 public:
  OpenLog() : previous_(platform::set_open_observer(record)) { log().clear(); }
  ~OpenLog() { platform::set_open_observer(previous_); }
  OpenLog(const OpenLog&) = delete;
  OpenLog& operator=(const OpenLog&) = delete;

  struct Attempt {
    std::string path;
    bool opened;
  };
  const std::vector<Attempt>& attempts() const { return log(); }
  int opened() const {
    int n = 0;
    for (const Attempt& a : log()) n += a.opened ? 1 : 0;
    return n;
  }
  // Files opened whose path ends in `name`.
  int opened(std::string_view name) const {
    int n = 0;
    for (const Attempt& a : log()) n += a.opened && a.path.ends_with(name) ? 1 : 0;
    return n;
  }
  void clear() { log().clear(); }

 private:
  static std::vector<Attempt>& log() {
    static std::vector<Attempt> attempts;
    return attempts;
  }
  static void record(std::string_view path, bool opened) {
    log().push_back({std::string(path), opened});
  }
  platform::OpenObserver previous_;
};

// Forgets SETMOD requests that an earlier test left for a next setup.
inline void no_pending_requests() { setup_control.setmod_defaults_pending = kTrue; }

struct Result {
  int ierr = 0;
  std::string herr;  // the message up to its NUL, without trailing blanks
};

inline Result setup(std::initializer_list<std::string> files, std::string_view hrf = "DEF",
                    const std::string& hfmix = mixing_file()) {
  std::array<PathText, kMaxComponents> names;
  int nc = 0;
  for (const std::string& f : files) names[static_cast<std::size_t>(nc++)].assign(f);
  ModelCode ref(hrf);
  Result r;
  ErrorText herr;
  SETUP(nc, names, PathText(hfmix), ref, r.ierr, herr);
  r.herr = std::string(herr.message());
  return r;
}

// Section readers that read nothing, for the setup tests whose fixture files hold placeholder
// sections: each section is handed to its reader and left, as if it had been read.
inline SetupServices readers_that_skip() {
  const BoundarySectionReader boundary = [](int, int, int& ierr, ErrorText&) { ierr = 0; };
  const ComponentSectionReader component = [](int, int, const CasNumber&, int& ierr,
                                              ErrorText&) { ierr = 0; };
  SetupServices s = setup_services();
  for (BoundarySectionReader* r : {&s.melting_line, &s.sublimation_line, &s.ps_ancillary,
                                   &s.pl_ancillary, &s.dl_ancillary, &s.dv_ancillary})
    *r = boundary;
  for (ComponentSectionReader* r : {&s.ci1, &s.ci2, &s.tk1, &s.tk3, &s.tk4, &s.tk6, &s.st1,
                                    &s.dielectric})
    *r = component;
  s.viscosity.fill(component);
  s.conductivity.fill(component);
  s.ecs_transport = [](int, int, const CasNumber&, PathText&, ModelCode&, ModelCode&,
                       ModelCode&, int& ierr, ErrorText&) { ierr = 0; };
  return s;
}

// Takes the mixture critical-point estimate out of the model table while it lives, for the
// tests of what a caller does when a mixture has none.
class WithoutMixtureCriticalPoint {
 public:
  WithoutMixtureCriticalPoint() : saved_(mixture_models().critical_point) {
    mixture_models().critical_point = nullptr;
  }
  ~WithoutMixtureCriticalPoint() { mixture_models().critical_point = saved_; }
  WithoutMixtureCriticalPoint(const WithoutMixtureCriticalPoint&) = delete;
  WithoutMixtureCriticalPoint& operator=(const WithoutMixtureCriticalPoint&) = delete;

 private:
  decltype(MixtureModels::critical_point) saved_;
};

}  // namespace vapron::setup_test
