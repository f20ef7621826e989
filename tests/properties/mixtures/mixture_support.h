// Helpers of the mixture-model tests: paths, SETUP of a blend with a given mixing-parameter
// file, and files written for one test.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "properties/api.h"
#include "properties/mixtures/mixture_parameters.h"
#include "properties/storage.h"

namespace vapron::mixture_test {

inline std::string fluid(std::string_view name) {
  return std::string(VAPRON_FLUIDS) + "/" + std::string(name) + ".fld";
}
inline std::string pairs_file() { return std::string(VAPRON_TEST_DATA) + "/mixtures/pairs.bnc"; }

struct Result {
  int ierr = 0;
  std::string herr;
};

// Reads the files every time: a setup of the fluid in effect would stand without reading them,
// and keep what an earlier test changed in the tables.
inline Result setup(const std::vector<std::string_view>& fluids, const std::string& hfmix) {
  setup_control.setmod_defaults_pending = kTrue;
  std::array<PathText, kMaxComponents> names;
  {
    names[0].assign(fluid("nitrogen"));
    ModelCode hrf("DEF");
    int ierr = 0;
    ErrorText herr;
    SETUP(1, names, PathText(hfmix), hrf, ierr, herr);
    setup_control.setmod_defaults_pending = kTrue;
  }
  int nc = 0;
  for (std::string_view f : fluids) names[static_cast<std::size_t>(nc++)].assign(fluid(f));
  ModelCode hrf("DEF");
  Result r;
  ErrorText herr;
  SETUP(nc, names, PathText(hfmix), hrf, r.ierr, herr);
  r.herr = std::string(herr.message());
  return r;
}
inline Result setup(std::initializer_list<std::string_view> fluids, const std::string& hfmix) {
  return setup(std::vector<std::string_view>(fluids), hfmix);
}

// A file of the given lines in the test's temporary folder; removed with the object.
class TempFile {
 public:
  TempFile(std::string_view name, const std::string& text)
      : path_(std::filesystem::temp_directory_path() /
              ("vapron_mixtures_" + std::to_string(::getpid()) + "_" + std::string(name))) {
    std::ofstream(path_) << text;
  }
  ~TempFile() { std::filesystem::remove(path_); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

template <class T>
const T& at(const PairMatrix<T>& m, int i, int j) {
  return m[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
}

// A pair line: the CAS pair in columns 1-26, the code in 27-29, the values after it.
inline std::string pair_line(std::string_view names, std::string_view code,
                             std::string_view values) {
  std::string line(names);
  line.resize(26, ' ');
  return line + std::string(code) + "  " + std::string(values) + "\n";
}

}  // namespace vapron::mixture_test
