// SETMIX: a predefined mixture from its mixture file (".mix"): the fluid files of its
// components and its composition, set up with SETUP.
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/file_units.h"
#include "properties/setup/api.h"
#include "properties/setup/file_location.h"
#include "properties/storage.h"

namespace vapron {
namespace {

constexpr int kMixtureFolders = 2;
// The single-precision 1e-7 by which the composition's sum may differ from one.
constexpr double kSumTolerance = 1.0000000116860974e-07;

void tidied(int number, std::string_view text, int& ierr, ErrorText& herr) {
  ierr = number;
  herr.assign(text);
  ERROR_MESSAGE_TIDY(ierr, herr);
}

// The mixture file, open for as long as this lives.
class MixtureReader {
 public:
  explicit MixtureReader(const PathText& hmxnme) : name_(hmxnme) {
    int ierr = 0;
    ErrorText herr;
    OPEN_FLUID_FILE(unit_, name_, kMixtureFolders, ierr, herr);
    open_ = ierr == 0;
  }
  ~MixtureReader() {
    if (open_) platform::close(unit_);
  }
  MixtureReader(const MixtureReader&) = delete;
  MixtureReader& operator=(const MixtureReader&) = delete;

  bool open() const { return open_; }
  bool line(std::string& text) { return platform::read_line(unit_, text) == ReadStatus::ok; }
  template <class T>
  bool value(T& v) {
    const fortran::ListItem item = &v;
    return platform::read_list(unit_, std::span(&item, 1)) == ReadStatus::ok;
  }
  bool values(std::span<double> v) {
    std::array<fortran::ListItem, 4> items;
    for (std::size_t i = 0; i < v.size() && i < items.size(); ++i) items[i] = &v[i];
    return platform::read_list(unit_, std::span(items.data(), v.size())) == ReadStatus::ok;
  }

 private:
  using ReadStatus = platform::ReadStatus;
  int unit_ = platform::kFirstFreeUnit;
  PathText name_;
  bool open_ = false;
};

// A component's file name as the mixture file gives it, with the folder of hfmix in front.
// False when it could leave the searched folders or does not fit its field.
bool component_name(const std::string& line, const PathText& hfmix, PathText& name) {
  if (!PathText::fits(line) || !file_reference_is_safe(line)) return false;
  name.assign(line);
  return PREFIX_COMPONENT_FOLDER(hfmix, name);
}

}  // namespace

void SETMIX(const PathText& hmxnme, const PathText& hfmix, ModelCode& hrf, int& ncc,
            std::span<PathText, 20> hfiles, double* x, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  const auto failed = [&](std::string_view what) {
    tidied(101, std::string(what) + std::string(hmxnme.view()), ierr, herr);
  };
  const std::string_view kOpening = "[SETMIX error 101] error in opening mixture file:  ";
  int warning = 0;
  ErrorText warning_text;
  {
    MixtureReader in(hmxnme);
    std::string text;
    std::array<double, 4> unused{};
    if (!in.open() || !in.line(text) || !in.values(unused) || !in.value(ncc))
      return failed(kOpening);
    if (ncc < 1 || ncc > kMaxComponents)
      return failed("[SETMIX error 101] number of components out of range in mixture file:  ");
    for (int i = 0; i < ncc; ++i) {
      if (!in.line(text) || !component_name(text, hfmix, hfiles[static_cast<std::size_t>(i)]))
        return failed(kOpening);
    }
    double sum = 0.0;
    for (int i = 0; i < ncc; ++i) {
      if (!in.value(x[i])) return failed(kOpening);
      sum += x[i];
    }
    if (std::abs(sum - 1.0) > kSumTolerance && sum > 0.0 && ncc > 1) {
      tidied(-103,
             "[SETMIX error -103] The composition of the mixture does not sum to one. The "
             "compositions have been normalized.",
             warning, warning_text);
      for (int i = 0; i < ncc; ++i) x[i] /= sum;
    }
    int binary_flag = 0;
    if (!in.value(binary_flag)) return failed(kOpening);
    if (binary_flag != 0)
      tidied(-102,
             "[SETMIX error -102] The mixture file contains updated binary interaction "
             "parameters which have been ignored.",
             warning, warning_text);
  }
  SETUP(ncc, hfiles, hfmix, hrf, ierr, herr);
  if (ierr == 0 && warning != 0) {
    ierr = warning;
    herr = warning_text;
  }
}

}  // namespace vapron
