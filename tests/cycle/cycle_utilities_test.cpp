#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cycle/api.h"
#include "cycle/records.h"
#include "platform/file_units.h"
#include "properties/storage.h"

namespace vapron {
namespace {

TEST(CycleUtilities, TemperatureAndPressureConversions) {
  constexpr double ice = 273.1499938964844;
  EXPECT_EQ(KELVIN_TO_FAHRENHEIT(ice), 32.0);
  EXPECT_EQ(FAHRENHEIT_TO_KELVIN(32.0), ice);
  // Boiling water and the point where both scales meet.
  EXPECT_NEAR(KELVIN_TO_FAHRENHEIT(ice + 100.0), 212.0, 1e-12);
  EXPECT_NEAR(FAHRENHEIT_TO_KELVIN(-40.0), ice - 40.0, 1e-12);
  EXPECT_NEAR(FAHRENHEIT_TO_KELVIN(KELVIN_TO_FAHRENHEIT(300.0)), 300.0, 1e-12);
  // The report's psi is 6.895 kPa (as a single-precision constant).
  EXPECT_EQ(KPA_TO_PSI(6.894999980926514), 1.0);
  EXPECT_NEAR(KPA_TO_PSI(101.325), 14.695431, 1e-6);
}

TEST(CycleUtilities, ClassifiesYesNoAnswerByFirstCharacter) {
  struct Case {
    const char* answer;
    int expected;
  };
  const Case cases[] = {{"yes", 1}, {"Y", 1}, {"ja", 1}, {"No", 0}, {"n", 0},
                        {"maybe", -1}, {"", -1}, {" y", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(CLASSIFY_YES_NO_ANSWER(c.answer, "y", "Yes", "jawohl", "n", "NO"), c.expected);
  }
  // Only the first character of each letter text counts; a yes letter wins over a no letter.
  EXPECT_EQ(CLASSIFY_YES_NO_ANSWER("x", "q", "q", "q", "xyz", "n"), 0);
  EXPECT_EQ(CLASSIFY_YES_NO_ANSWER("a", "b", "c", "d", "a", "a"), 0);
  EXPECT_EQ(CLASSIFY_YES_NO_ANSWER("a", "a", "c", "d", "a", "a"), 1);
}

class CycleCompositionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_nc_ = component_selection.nc;
    saved_table_ = component_table;
    component_table.molar_mass[0] = 2.0;
    component_table.molar_mass[1] = 4.0;
    component_table.molar_mass[2] = 10.0;
  }
  void TearDown() override {
    component_selection.nc = saved_nc_;
    component_table = saved_table_;
  }
  int saved_nc_ = 0;
  ComponentTable saved_table_;
};

TEST_F(CycleCompositionTest, MolarMassOverTableComponents) {
  double x[kMaxComponents] = {0.5, 0.25, 0.25};
  component_selection.nc = 3;
  EXPECT_DOUBLE_EQ(MIXTURE_MOLAR_MASS_FROM_TABLE(x), 1.0 + 1.0 + 2.5);
  component_selection.nc = 2;  // entries beyond nc do not count
  EXPECT_DOUBLE_EQ(MIXTURE_MOLAR_MASS_FROM_TABLE(x), 2.0);
  component_selection.nc = 0;
  EXPECT_EQ(MIXTURE_MOLAR_MASS_FROM_TABLE(x), 0.0);
}

TEST_F(CycleCompositionTest, MassQualityFromPhaseMassFractions) {
  component_selection.nc = 2;
  // Liquid (0.5, 0.5): 1/3 of its mass is component 1; vapour (0.8, 0.2): 1.6 / 2.4 = 2/3.
  const double liq[kMaxComponents] = {0.5, 0.5};
  const double vap[kMaxComponents] = {0.8, 0.2};
  struct Case {
    double w;
    double expected;
  };
  for (const Case& c : {Case{0.5, 0.5}, Case{1.0 / 3.0, 0.0}, Case{2.0 / 3.0, 1.0},
                        Case{0.4, 0.2}}) {
    SCOPED_TRACE(c.w);
    EXPECT_NEAR(MASS_QUALITY(c.w, liq, vap), c.expected, 1e-14);
  }
  // No mass quality where the phases cannot be told apart by mass, nor for a pure fluid.
  EXPECT_EQ(MASS_QUALITY(0.5, liq, liq), 0.0);
  const double empty[kMaxComponents] = {};
  EXPECT_EQ(MASS_QUALITY(0.5, liq, empty), 0.0);
  component_selection.nc = 1;
  EXPECT_EQ(MASS_QUALITY(0.5, liq, vap), 0.0);
}

class PruneLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() /
            ("vapron_prune_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
    saved_path_ = run_paths.log_path;
    run_paths.log_path.assign(path_.string());
    unit_ = platform::first_free_unit();
  }
  void TearDown() override {
    if (platform::unit_is_open(unit_)) platform::close(unit_);
    run_paths.log_path = saved_path_;
    std::filesystem::remove(path_);
  }
  void write_log(const std::vector<std::string>& lines) {
    ASSERT_TRUE(platform::open_new(unit_, path_.string()));
    for (const std::string& l : lines) ASSERT_TRUE(platform::write_line(unit_, l));
  }
  std::vector<std::string> file_lines() {
    platform::close(unit_);
    std::vector<std::string> lines;
    std::ifstream in(path_);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  std::filesystem::path path_;
  PathText saved_path_;
  int unit_ = 0;
};

TEST_F(PruneLogTest, DropsKeyLinesWithTheThreeAfterThem) {
  struct Case {
    const char* key;
    std::vector<std::string> log;
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      {"#x", {"a", "#1", "p", "q", "r", "b", "#2", "s", "t", "u", "c"}, {"a", "b", "c"}},
      // A key line among the last three takes the rest of the log with it.
      {"#", {"a", "b", "#3", "p"}, {"a", "b"}},
      // The log's error lines begin with a blank; an empty line counts as one.
      {" ", {" ierr = 1", "m1", "m2", "m3", "keep", "", "x", "y", "z", "end"}, {"keep", "end"}},
      {"Z", {"a", "b"}, {"a", "b"}},
      {"a", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    write_log(c.log);
    int ierr = 99;
    ErrorText herr("old");
    PRUNE_LOG(c.key, unit_, ierr, herr);
    EXPECT_EQ(ierr, 0);
    EXPECT_TRUE(herr.is_blank());
    // The log stays open for the lines that follow.
    ASSERT_TRUE(platform::unit_is_open(unit_));
    EXPECT_TRUE(platform::write_line(unit_, "later"));
    std::vector<std::string> expected = c.kept;
    expected.push_back("later");
    EXPECT_EQ(file_lines(), expected);
  }
}

TEST_F(PruneLogTest, LogNotOpenIsAnError) {
  int ierr = 0;
  ErrorText herr;
  PRUNE_LOG("#", unit_, ierr, herr);
  EXPECT_NE(ierr, 0);
  EXPECT_FALSE(herr.is_blank());
  EXPECT_FALSE(std::filesystem::exists(path_));
}

}  // namespace
}  // namespace vapron
