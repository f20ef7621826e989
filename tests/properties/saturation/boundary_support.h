// Helpers of the ancillary and phase-boundary tests: a section body written to a file of its own
// and opened on a unit, slots filled by hand, and setups of our fluid library.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/file_units.h"
#include "properties/api.h"
#include "properties/storage.h"
#include "tests/properties/setup_support.h"

namespace vapron::boundary_test {

// A section body on an open unit; the file goes when the object does.
class SectionFile {
 public:
  explicit SectionFile(std::string_view body) {
    static int serial = 0;
    path_ =
        std::filesystem::temp_directory_path() /
        ("vapron_section_" + std::to_string(::getpid()) + "_" + std::to_string(++serial) + ".txt");
    std::ofstream(path_) << body;
    unit_ = platform::first_free_unit();
    opened_ = platform::open_existing(unit_, path_.string());
  }
  ~SectionFile() {
    platform::close(unit_);
    std::filesystem::remove(path_);
  }
  SectionFile(const SectionFile&) = delete;
  SectionFile& operator=(const SectionFile&) = delete;

  int unit() const { return unit_; }
  bool opened() const { return opened_; }
  // The next line after what a reader took.
  std::string next_line() const {
    std::string line;
    platform::read_line(unit_, line);
    return line;
  }

 private:
  std::filesystem::path path_;
  int unit_ = 0;
  bool opened_ = false;
};

struct Outcome {
  int ierr = 0;
  std::string herr;  // up to the NUL, trailing blanks removed
};

// A reader or evaluator call: (..., ierr, herr) into an Outcome.
template <class F>
Outcome call(F f) {
  Outcome o;
  ErrorText herr;
  herr.assign("stale");
  f(o.ierr, herr);
  o.herr = std::string(herr.message());
  return o;
}

// Slot constants of a hand-made component.
struct SlotConstants {
  double tcrit, pcrit, dcrit, ttpn, ptp, dtp;
};

inline void define_slot(int slot, const SlotConstants& s) {
  ComponentConstants& c = component_constants;
  c.tcrit[slot] = s.tcrit;
  c.pcrit[slot] = s.pcrit;
  c.dcrit[slot] = s.dcrit;
  c.ttpn[slot] = s.ttpn;
  c.triple_point_pressure[slot] = s.ptp;
  c.triple_point_liquid_density[slot] = s.dtp;
}

// Tests that fill slots by hand: the next setup must read its files again.
class HandMadeSlots : public ::testing::Test {
 protected:
  void SetUp() override { component_selection.preset_pure_index = 0; }
  void TearDown() override {
    component_selection.nc = 0;
    component_selection.preset_pure_index = 0;
  }
};

// Our file of a fluid named as in the check tables.
inline std::string library_file(std::string_view fluid) {
  return setup_test::fluid(fluid == "dodecane" ? std::string("c12.fld")
                                               : std::string(fluid) + ".fld");
}

inline bool set_up_fluid(std::string_view fluid) {
  setup_test::no_pending_requests();
  const setup_test::Result r = setup_test::setup({library_file(fluid)}, "NA");
  EXPECT_EQ(r.ierr, 0) << fluid << ": " << r.herr;
  return r.ierr == 0;
}

// x of a single component in slot i.
inline std::array<double, kMaxComponents> pure(int i) {
  std::array<double, kMaxComponents> x{};
  x[static_cast<std::size_t>(i - 1)] = 1.0;
  return x;
}

}  // namespace vapron::boundary_test
