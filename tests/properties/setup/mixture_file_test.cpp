/*
 * Tests that SETMIX reads a mixture file, gives the component names their folder, checks the
 * composition and then sets up the mixture. Each test passes a file through the setmix helper and
 * compares what came back with the global component tables. A negative code is a warning and the
 * mixture is still set up; a positive one is an error, but values read before it remain in the
 * caller's variables.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "properties/api.h"
#include "properties/storage.h"
#include "tests/properties/setup_support.h"

namespace vapron {
namespace {

using setup_test::fixture;
using setup_test::fluid;
using setup_test::OpenLog;

struct Mixture {
  int ierr = 0;
  std::string herr;
  int ncc = 0;
  std::array<PathText, kMaxComponents> hfiles;
  std::array<double, kMaxComponents> x{};
  ModelCode hrf = "NA";
};

Mixture setmix(const std::string& file,
               const std::string& hfmix = setup_test::mixing_file()) {
  Mixture m;
  // A mole fraction can't be -1, so an entry that still holds it was not written by SETMIX.
  m.x.fill(-1.0);
  ErrorText herr;
  SETMIX(PathText(file), PathText(hfmix), m.hrf, m.ncc, m.hfiles, m.x.data(), m.ierr, herr);
  m.herr = std::string(herr.message());
  return m;
}

class MixtureFile : public testing::Test {
 protected:
  void SetUp() override {
    SET_FLUID_FOLDER("");
    setup_test::no_pending_requests();
  }
};

TEST_F(MixtureFile, SetsUpTheMixtureItNames) {
  const Mixture m = setmix(fixture("blend.mix"));
  EXPECT_EQ(m.ierr, 0) << m.herr;
  EXPECT_EQ(m.herr, "");
  ASSERT_EQ(m.ncc, 2);
  // The components come from the folder of the mixing-parameter file.
  EXPECT_EQ(m.hfiles[0].view(), fluid("argon.fld"));
  EXPECT_EQ(m.hfiles[1].view(), fluid("nitrogen.fld"));
  EXPECT_EQ(m.x[0], 0.6);
  EXPECT_EQ(m.x[1], 0.4);
  EXPECT_EQ(m.x[2], -1.0);
  EXPECT_EQ(component_selection.nc, 2);
  // The global tables count components from 1, the returned arrays from 0: slot 2 here is
  // hfiles[1].
  EXPECT_EQ(component_header_texts.hinpnme[2].view(), fluid("nitrogen.fld"));
}

TEST_F(MixtureFile, CompositionAndBinaryParameterWarnings) {
  const struct {
    const char* file;
    int ierr;
    std::string herr;
    double x1, x2;
  } cases[] = {
      {"unnormalised.mix", -103,
       "[SETMIX error -103] The composition of the mixture does not sum to one. The "
       "compositions have been normalized.",
       0.5 / 0.9, 0.4 / 0.9},
      {"near_one.mix", 0, "", 0.50000005, 0.5},
      {"binary_flag.mix", -102,
       "[SETMIX error -102] The mixture file contains updated binary interaction parameters "
       "which have been ignored.",
       0.25, 0.75},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Mixture m = setmix(fixture(c.file));
    EXPECT_EQ(m.ierr, c.ierr);
    EXPECT_EQ(m.herr, c.herr);
    EXPECT_EQ(m.x[0], c.x1);
    EXPECT_EQ(m.x[1], c.x2);
    EXPECT_EQ(component_selection.nc, 2);
  }
  // One component: its fraction is not normalised.
  const Mixture m = setmix(fixture("single.mix"));
  EXPECT_EQ(m.ierr, 0) << m.herr;
  EXPECT_EQ(m.x[0], 0.3);
  EXPECT_EQ(component_selection.nc, 1);
}

// Our blend files: the components and mole fractions of each blend's check table (its first
// line), with the fluid files of our library.
TEST_F(MixtureFile, OurBlendFilesSetUpTheirBlends) {
  const struct {
    const char* file;
    std::vector<std::string> components;
    std::vector<double> x;
  } cases[] = {
      {"r410a.mix", {"r32", "r125"}, {0.6976146994, 0.3023853006}},
      {"r407c.mix", {"r32", "r125", "r134a"}, {0.38110942, 0.1795588887, 0.4393316914}},
      {"r404a.mix", {"r125", "r143a", "r134a"}, {0.357816784, 0.6039192209, 0.03826399504}},
      {"r507a.mix", {"r125", "r143a"}, {0.4118397118, 0.5881602882}},
      {"r454b.mix", {"r32", "r1234yf"}, {0.8292479218, 0.1707520782}},
      {"r513a.mix", {"r1234yf", "r134a"}, {0.5324257402, 0.4675742598}},
      {"r448a.mix",
       {"r32", "r125", "r1234yf", "r134a", "r1234zee"},
       {0.4312182047, 0.1869141326, 0.1513192479, 0.1775866747, 0.0529617401}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Mixture m = setmix(fluid(c.file));
    // Every pair of these blends is in the mixing-parameter file: no estimate, no warning.
    EXPECT_EQ(m.ierr, 0) << m.herr;
    ASSERT_EQ(m.ncc, static_cast<int>(c.components.size()));
    EXPECT_EQ(component_selection.nc, m.ncc);
    for (std::size_t i = 0; i < c.components.size(); ++i) {
      const std::string name = fluid(c.components[i] + ".fld");
      EXPECT_EQ(m.hfiles[i].view(), name);
      EXPECT_EQ(component_header_texts.hinpnme[static_cast<int>(i) + 1].view(), name);
      // The tolerance is tight enough to notice scaling. The R407C fractions add up to
      // 1.0000000001, and dividing by that sum would shift the first one by about 4e-11.
      EXPECT_NEAR(m.x[i], c.x[i], 1e-12);
    }
    // The entry after the last component must be untouched, so SETMIX writes just ncc fractions.
    EXPECT_EQ(m.x[c.components.size()], -1.0);
  }
}

// Without a folder part in the mixing-parameter file the names stay as read; SETUP's error is
// returned unchanged.
TEST_F(MixtureFile, NamesWithoutFolderAndSetupErrors) {
  // "HMX.bnc" has no folder to hand on, so the component names reach SETUP as they stand in the
  // mixture file. The error therefore names component 1 without a path.
  const Mixture m = setmix(fixture("unknown_component.mix"), "HMX.bnc");
  EXPECT_EQ(m.hfiles[0].view(), "no_such_fluid.fld");
  EXPECT_EQ(m.hfiles[1].view(), "argon.fld");
  EXPECT_EQ(m.ierr, 101);
  EXPECT_EQ(m.herr, setup_test::opening_error(1, "no_such_fluid.fld"));
}

// Files that cannot be used end in the opening error, and no fluid file is opened.
TEST_F(MixtureFile, RefusedFiles) {
  const std::string count_text =
      "[SETMIX error 101] number of components out of range in mixture file:  ";
  // The count is returned even when it is refused, as with 21 and 0. Where a later line fails, ncc
  // already holds the 2 that was read. The message names the mixture file, not the component that
  // caused the error.
  const struct {
    const char* file;
    std::string herr_start;
    int ncc;
  } cases[] = {
      {"no_such.mix", "[SETMIX error 101] error in opening mixture file:  ", 0},
      {"truncated.mix", "[SETMIX error 101] error in opening mixture file:  ", 2},
      {"too_many.mix", count_text, 21},
      {"no_components.mix", count_text, 0},
      {"upward.mix", "[SETMIX error 101] error in opening mixture file:  ", 2},
      {"absolute.mix", "[SETMIX error 101] error in opening mixture file:  ", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The log lives for one case only. Its zero count of ".fld" files shows that the whole mixture
    // file is checked before the first component is opened.
    OpenLog log;
    const Mixture m = setmix(fixture(c.file));
    EXPECT_EQ(m.ierr, 101);
    EXPECT_EQ(m.herr, c.herr_start + fixture(c.file));
    EXPECT_EQ(m.ncc, c.ncc);
    EXPECT_EQ(log.opened(".fld"), 0);
  }
  // What was read before the error stays.
  const Mixture m = setmix(fixture("truncated.mix"));
  // The second component already carries its folder and its fraction, so both were stored before
  // the end of the file was met.
  EXPECT_EQ(m.hfiles[1].view(), fluid("nitrogen.fld"));
  EXPECT_EQ(m.x[1], 0.5);
}

}  // namespace
}  // namespace vapron
