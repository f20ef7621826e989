// The console's fluid table, listed by critical temperature, and the refrigerant selection
// driven by scripted answers.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/api.h"
#include "cycle/records.h"
#include "properties/storage.h"
#include "tests/console/console_script.h"

namespace vapron {
namespace {

using console_test::ScriptedConsole;

TEST(ConsoleFluidTable, DisplayNumbersRankByCriticalTemperature) {
  // The array is read from index 1, the number shown to the user, and gives the fluid table's own
  // entry number. A lookup therefore takes two steps: shown[number] first, then console_fluid on
  // the result.
  const auto shown = console_display_order();
  // Ranks from the published critical temperatures of the table's fluids.
  const std::pair<int, const char*> cases[] = {{1, "Nitrogen"}, {9, "CO2"},     {12, "R125"},
                                               {15, "R32"},     {20, "R134a"},  {27, "Ammonia"},
                                               {28, "Isobutane"}, {38, "Water"}};
  for (const auto& [number, name] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(console_fluid(shown[static_cast<std::size_t>(number)]).name.view(), name);
  }
  std::set<int> entries;
  for (int k = 1; k <= kConsoleListedFluids; ++k) {
    const int e = shown[static_cast<std::size_t>(k)];
    entries.insert(e);
    if (k > 1) {
      // The strict comparison also fails when two neighbours have equal critical temperatures.
      // Number 1 has no predecessor, so the check starts at 2.
      EXPECT_LT(console_fluid(shown[static_cast<std::size_t>(k - 1)]).critical_temperature,
                console_fluid(e).critical_temperature);
    }
  }
  // Every fluid entry once; the blank entries and the four blends never.
  EXPECT_EQ(entries.size(), 38u);
  // Given 38 distinct integers, a smallest of 1 and a largest of 38 leave no gap, so the blends at
  // entries 47 to 50 cannot be in the list.
  EXPECT_EQ(*entries.begin(), 1);
  EXPECT_EQ(*entries.rbegin(), 38);
  for (const char* blend : {"R404A", "R407C", "R410A", "R507A"}) {
    bool found = false;
    // The order of the blends within entries 47 to 50 is left open; the search shows that the
    // table holds them although the list leaves them out.
    for (int e = 47; e <= 50; ++e) found = found || console_fluid(e).name.view() == blend;
    EXPECT_TRUE(found) << blend;
  }
}

// One scripted dialogue and the state it must leave. The files and fractions vectors cover the
// used components and must have equal lengths, because the test indexes both under the size of
// files.
struct Selection {
  const char* what;
  std::vector<std::string> answers;
  int unit, count;
  std::vector<std::string> files;
  std::vector<double> fractions;
  std::vector<std::pair<std::string, int>> printed;  // line, times
};

const std::string kError = " ERROR IN REFRIGERANT SELECTION, TRY AGAIN";
const std::string kUnit = " Select units, British Thermal or SI (0=BT, 1=SI deg C [default] : ";
const std::string kCount = " Input number of components in the mixture (1 - 5): ";
const std::string kPick = " Select refrigerant/component by the number shown in the table: ";
const std::string kListing = "  The available refrigerants in QUENTAR 7.0 are :";
const std::string kSum = " The sum of the compositions is greater than 1.  Try again.";
const std::string kRange = " The fraction entered must lie between 0 and 1.";
// The same row in both units. Converting the printed -147.0 gives -147.0 x 1.8 + 32 = -232.6, not
// the -232.5 expected below, so neither row can be derived from the other's rounded figures.
const std::string kRowC =
    "  1  Nitrogen  -147.0      28.0          20  R134a      101.2     102.0          ";
const std::string kRowF =
    "  1  Nitrogen  -232.5      28.0          20  R134a      214.1     102.0          ";

// Answers follow the dialogue: units, component count, one number per component, a mass fraction
// for each but the last, then whether to change the selection. The last fraction is the remainder:
// 0.6 + 0.5 = 1.1 is refused, both are asked again, and 0.2 and 0.3 leave 0.5 for the third. A
// repeated fluid discards the picks made so far, so "20", "20" is followed by a full new pair,
// "20", "15".
const Selection kSelections[] = {
    {"pure R134a",
     {"", "1", "20", ""},
     1, 1, {"R134a.fld"}, {1.0},
     {{kRowC, 1}, {" #   Refr.  Tcrit[C]  Mol. Weight       #   Refr.  Tcrit[C]  Mol. Weight", 1},
      {" Refrigerant     Tcrit (C)     Weight composition", 1},
      {"     R134a            101.2            1.00", 1}, {kPick, 1}}},
    {"R32/R125 by mass 50/50, listed by critical temperature",
     {"", "2", "15", "12", "0.5", ""},
     1, 2, {"R32.fld", "R125.fld"}, {0.5, 0.5},
     {{" First   component: ", 1}, {" Second  component: ", 1},
      {" Enter the mass fraction of the R32         : ", 1},
      {"     R125              66.2            0.50", 1},
      {"     R32               78.2            0.50", 1}}},
    {"British units",
     {"0", "1", "28", "n"},
     0, 1, {"Isobutane.fld"}, {1.0},
     {{kRowF, 1}, {" Refrigerant     Tcrit (F)     Weight composition", 1}}},
    {"refused unit, count and numbers",
     {"2", "", "6", "x", "1", "39", "0", "abc", "20", ""},
     1, 1, {"R134a.fld"}, {1.0},
     {{kUnit, 2}, {kCount, 3}, {kError, 2}, {kListing, 3}, {kPick, 4}}},
    {"fractions above 1 in sum are asked again",
     {"", "3", "15", "12", "20", "0.6", "0.5", "0.2", "0.3", ""},
     1, 3, {"R32.fld", "R125.fld", "R134a.fld"}, {0.2, 0.3, 0.5},
     {{kSum, 1}, {" Enter the mass fraction of the R32         : ", 2},
      {"     R125              66.2            0.30", 1},
      {"     R32               78.2            0.20", 1},
      {"     R134a            101.2            0.50", 1}}},
    {"fraction out of range, unreadable, then the last gets 0",
     {"", "2", "15", "12", "1.5", "-0.1", "abc", "1", ""},
     1, 2, {"R32.fld", "R125.fld"}, {1.0, 0.0},
     {{kRange, 2}, {" Enter the mass fraction of the R32         : ", 4}}},
    {"a fluid twice is a selection error",
     {"", "2", "20", "20", "20", "15", "0.25", ""},
     1, 2, {"R134a.fld", "R32.fld"}, {0.25, 0.75},
     {{kError, 1}, {kListing, 2}}},
    {"changing the selection asks the count again, not the units",
     {"", "1", "20", "y", "1", "9", "N"},
     1, 1, {"CO2.fld"}, {1.0},
     {{kUnit, 1}, {kCount, 2}}},
};

// The unnamed console is not used in the body. Taking it makes a live ScriptedConsole a condition
// of the call, since the selection routine itself has no console argument.
void select(ScriptedConsole&, ConsoleOptions& o, std::array<double, 6>& fractions,
            ConsoleFluidFiles& files, std::array<std::int32_t, 5>& entries, int& ierr,
            ErrorText& herr) {
  // The routine needs this array, but its contents are dropped here; the tests judge the final
  // fractions instead.
  std::array<double, 5> entered{};
  SELECT_CONSOLE_REFRIGERANT(o, fractions, files, entries, entered, ierr, herr);
}

TEST(ConsoleSelection, ScriptedSelections) {
  for (const Selection& c : kSelections) {
    SCOPED_TRACE(c.what);
    ScriptedConsole console(c.answers);
    component_selection.nc = 17;  // no setup: the selection leaves it alone
    // Starts at 0 so that the 1 expected after the call can only have been set by the selection.
    reference_state_choice.reference_option = 0;
    ConsoleOptions o;
    o.cycle_type = 3;
    std::array<double, 6> fractions;
    // The -1.0 here and the "x" in the file names mark all six slots, so the 0.0 and empty names
    // expected in unused slots must have been written by the call.
    fractions.fill(-1.0);
    ConsoleFluidFiles files;
    for (auto& f : files) f.assign("x");
    std::array<std::int32_t, 5> entries{};
    int ierr = -1;
    ErrorText herr;
    select(console, o, fractions, files, entries, ierr, herr);
    // A failure here leaves the whole test, so the remaining scripts are not run.
    ASSERT_EQ(ierr, 0) << herr.view();
    // A prompt that is skipped leaves an answer over and fails here, even if the final selection
    // happens to be right.
    EXPECT_EQ(console.answers_used(), c.answers.size());
    EXPECT_EQ(o.unit_system, c.unit);
    EXPECT_EQ(o.component_count, c.count);
    EXPECT_EQ(o.cycle_type, 3);
    EXPECT_EQ(component_selection.nc, 17);
    EXPECT_EQ(reference_state_choice.reference_option, 1);
    for (std::size_t k = 0; k < 6; ++k) {
      const bool used = k < c.files.size();
      EXPECT_EQ(files[k].view(), used ? c.files[k] : "") << k;
      // The last fraction comes from a subtraction and may carry rounding, hence a tolerance in
      // place of equality.
      EXPECT_NEAR(fractions[k], used ? c.fractions[k] : 0.0, 1e-15) << k;
    }
    for (const auto& [line, times] : c.printed) EXPECT_EQ(console.count(line), times) << line;
  }
}

// Every answer of every script taken away in turn: the selection stops at the end of the
// input with the error, after a single read past it.
TEST(ConsoleSelection, EndOfInputAtEveryPromptEndsIt) {
  for (const Selection& c : kSelections) {
    // k stops one short of the full script. For "pure R134a" k = 3 withholds just the closing
    // empty answer, which would have accepted the selection, so the end of input must not be taken
    // for an empty line.
    for (std::size_t k = 0; k < c.answers.size(); ++k) {
      SCOPED_TRACE(std::string(c.what) + ", answers given: " + std::to_string(k));
      ScriptedConsole console({c.answers.begin(), c.answers.begin() + static_cast<long>(k)});
      ConsoleOptions o;
      std::array<double, 6> fractions{};
      ConsoleFluidFiles files;
      std::array<std::int32_t, 5> entries{};
      int ierr = 0;
      ErrorText herr;
      select(console, o, fractions, files, entries, ierr, herr);
      EXPECT_EQ(ierr, kConsoleEndOfInput);
      // A prompt loop that treated the end of input as a bad answer would read again and raise
      // this count.
      EXPECT_EQ(console.reads_after_end(), 1);
    }
  }
}

}  // namespace
}  // namespace vapron
