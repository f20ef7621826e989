// Defaults of the console input set, and the 28-line file that saves and loads it: names,
// overwriting, missing and damaged files, and an unwritable working folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/api.h"
#include "tests/console/console_script.h"

namespace vapron {
namespace {

namespace fs = std::filesystem;
using console_test::ScriptedConsole;
using console_test::WorkingFolder;

// A file that cannot be opened gives an empty vector, so the size checks of the callers fail
// without a separate existence test. A final newline adds no extra line.
std::vector<std::string> file_lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// A set whose every field differs, with values no short decimal holds.
void distinct_set(ConsoleOptions& o, ConsoleNumbers& n) {
  // The fifth value, 4, is the component count, the one option the saved file leaves out.
  o = {1, 2, 3, 1, 4, 2, 1, 2, 3, 2};
  // Index 0 gives 1/3 + 0.1 = 0.4333..., which comes back equal only if the file holds enough
  // digits to recover the same double.
  for (int k = 0; k < 24; ++k) console_number(n, k) = (k + 1) / 3.0 + 0.1;
}

TEST(ConsoleDefaults, SiAndBritishColumns) {
  struct Case {
    int unit;
    double capacity, condenser, low, pressure, loss;
  };
  // The columns are tied by unit conversion: 40 x 1.8 + 32 = 104 for the temperature, but 2.7 x
  // 1.8 = 4.86 for the loss, a difference that takes no offset. The long decimals are
  // single-precision values widened to double, and the checks are exact, so a plain 2.7 would
  // fail. Unit 7 shows that a code other than 0 or 1 gets the British column.
  const Case cases[] = {{1, 10.0, 40.0, 400.0, 800.0, 2.700000047683716},
                        {0, 2.8441407680511475, 104.0, 58.01305389404297, 116.02610778808594,
                         4.860000133514404},
                        {7, 2.8441407680511475, 104.0, 58.01305389404297, 116.02610778808594,
                         4.860000133514404}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    // The four options that must come out as 1 start at other values, so the test sees them being
    // reset rather than merely left alone.
    ConsoleOptions o{c.unit, 2, 5, 2, 3, 3, 2, 3, 3, 2};
    ConsoleNumbers n;
    // Set before the call to show that the defaults do not overwrite a composition already chosen.
    n.mass_fraction = {0.1, 0.2, 0.3, 0.4, 0.0};
    SET_CONSOLE_DEFAULTS(o, n);
    EXPECT_EQ(o.evaporator_input, 1);
    EXPECT_EQ(o.condenser_input, 1);
    EXPECT_EQ(o.compressor_input, 1);
    EXPECT_EQ(o.intermediate_pressure_mode, 1);
    // Kept: the count, the map, the capacity choice, the cycle and its stages.
    EXPECT_EQ(o.component_count, 3);
    EXPECT_EQ(o.compressor_choice, 3);
    EXPECT_EQ(o.capacity_choice, 2);
    EXPECT_EQ(o.cycle_type, 3);
    EXPECT_EQ(o.economizer_stages, 3);
    EXPECT_EQ(n.mass_fraction[2], 0.3);
    EXPECT_EQ(n.cooling_capacity, c.capacity);
    EXPECT_EQ(n.condenser_temperature, c.condenser);
    EXPECT_EQ(n.intermediate_pressure_low, c.low);
    EXPECT_EQ(n.intermediate_pressure, c.pressure);
    EXPECT_EQ(n.suction_line_loss, c.loss);
    EXPECT_EQ(n.isentropic_efficiency, 0.699999988079071);
    EXPECT_EQ(n.motor_efficiency_2, 1.0);
  }
}

TEST(ConsoleSavedSets, SaveWritesTwentyEightLinesAndLoadRestoresThem) {
  WorkingFolder folder("roundtrip");
  ConsoleOptions o;
  ConsoleNumbers n;
  distinct_set(o, n);
  {
    // The enclosing block ends this console before the one for loading is created, so the two
    // scripts never overlap.
    ScriptedConsole console({"abcdefghij"});  // the name is its first 8 characters
    int ierr = -1;
    ErrorText herr;
    SAVE_CONSOLE_INPUT_SET(o, n, ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.view();
    EXPECT_TRUE(console.printed(" The file has been stored as : abcdefgh"));
    // The prompt as it always read.
    EXPECT_TRUE(console.printed(
        " Please give the name of the file name to be stored (max. 8 characters !)"));
  }
  const std::vector<std::string> lines = file_lines("abcdefgh");
  // Nine of the ten options, without the count, and the numbers at indices 5 to 23 make 9 + 19 =
  // 28 lines. The five mass fractions at indices 0 to 4 are not written.
  ASSERT_EQ(lines.size(), 28u);
  EXPECT_EQ(lines[0], " 1");   // unit_system
  EXPECT_EQ(lines[3], " 1");   // compressor_input
  EXPECT_EQ(lines[4], " 2");   // compressor_choice: the count is not saved
  EXPECT_EQ(lines[8], " 2");   // intermediate_pressure_mode
  EXPECT_EQ(std::stod(lines[9]), n.isentropic_efficiency);
  EXPECT_EQ(std::stod(lines[27]), n.intermediate_pressure_low);

  // Every saved option is nonzero, so starting from 0 makes each one that is not restored visible.
  // The 5 is the count, which the load must keep.
  ConsoleOptions back{0, 0, 0, 0, 5, 0, 0, 0, 0, 0};
  ConsoleNumbers loaded;
  loaded.mass_fraction = {0.25, 0.75, 0.0, 0.0, 0.0};
  ScriptedConsole console({"abcdefgh"});
  int ierr = -1;
  ErrorText herr;
  LOAD_CONSOLE_INPUT_SET(back, loaded, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.view();
  EXPECT_TRUE(console.printed(" Please give the file name to be retrieved  (max. 8 characters !)"));
  ConsoleOptions expect = o;
  expect.component_count = 5;  // not in the file: kept
  // The comparison covers the raw bytes of the whole structure, so an option added later is
  // checked too, and any padding would count as well.
  EXPECT_EQ(std::memcmp(&back, &expect, sizeof back), 0);
  // Starts at 5 because the mass fractions are not in the file; the check after the loop shows
  // that they keep their values from before the load.
  for (int k = 5; k < 24; ++k) EXPECT_EQ(console_number(loaded, k), console_number(n, k)) << k;
  EXPECT_EQ(loaded.mass_fraction[1], 0.75);
}

TEST(ConsoleSavedSets, NamesAndOverwriting) {
  struct Case {
    const char* what;
    std::vector<std::string> answers;
    const char* stored;  // the name reported
    int illegal;         // times the illegal-name message shows
    int exists;          // times the exists message shows
  };
  // An empty answer means different things at the two prompts: at the overwrite question it goes
  // back to the name, at the name prompt it counts as an illegal name. That is why the refusal
  // case expects 6, one for each answer before "plain". Answering "x" repeats the question without
  // the exists message, which still shows once. For "dir" the yes is taken first, then the write
  // fails, giving one message of each kind.
  const Case cases[] = {
      {"an empty answer to the overwrite question asks for a name again",
       {"old", "", "new"}, "new", 0, 1},
      {"Y replaces the file", {"old", "Y"}, "old", 0, 1},
      {"another first character repeats the question", {"old", "x", "y"}, "old", 0, 1},
      {"folder parts and .. are refused",
       {"../up", "a/b", "..", "a\\b", "", "   ", "plain"}, "plain", 6, 0},
      {"a folder of that name cannot be overwritten", {"dir", "y", "ok"}, "ok", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkingFolder folder("names");
    // The temporary stream closes at the end of the statement, so the single line is on disk
    // before the save looks for the file.
    std::ofstream("old") << "old content\n";
    fs::create_directory("dir");
    ConsoleOptions o;
    ConsoleNumbers n;
    distinct_set(o, n);
    ScriptedConsole console(c.answers);
    int ierr = -1;
    ErrorText herr;
    SAVE_CONSOLE_INPUT_SET(o, n, ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.view();
    EXPECT_EQ(console.answers_used(), c.answers.size());
    EXPECT_TRUE(console.printed(std::string(" The file has been stored as : ") + c.stored));
    // When the stored name is "old", 28 lines also prove replacement; appending to the existing
    // line would give 29.
    EXPECT_EQ(file_lines(c.stored).size(), 28u);
    EXPECT_EQ(console.count(" You used an illegal file name. Please try again."), c.illegal);
    int exists = 0;
    // The message begins with the file name, which varies, so lines are matched by their ending.
    for (const std::string& l : console.lines())
      exists += l.ends_with(" already exists or you used an illegal file name !") ? 1 : 0;
    EXPECT_EQ(exists, c.exists);
    // Nothing outside the working folder, nothing but the names given inside it.
    EXPECT_FALSE(fs::exists(folder.path().parent_path() / "up"));
    EXPECT_TRUE(fs::is_directory("dir"));
    if (std::string(c.stored) != "old") {
      // Declining to overwrite, or giving another name, must leave the old file with its one line.
      EXPECT_EQ(file_lines("old").size(), 1u);
    }
  }
}

TEST(ConsoleSavedSets, UnwritableFolderIsAnError) {
  WorkingFolder folder("gone");
  // The working folder taken away: nothing can be created in it, whoever runs the test.
  fs::remove_all(folder.path());
  ConsoleOptions o;
  ConsoleNumbers n;
  // The second name is there to stay unread: a creation failure ends the save instead of asking
  // for another name, as the count of one answer used confirms below.
  ScriptedConsole console({"set1", "set2"});
  int ierr = 0;
  ErrorText herr;
  SAVE_CONSOLE_INPUT_SET(o, n, ierr, herr);
  EXPECT_EQ(ierr, kConsoleFileFailed);
  EXPECT_EQ(herr.view(),
            "[SAVE_CONSOLE_INPUT_SET error 4] the file \"set1\" cannot be created in the "
            "working folder");
  EXPECT_EQ(console.answers_used(), 1u);
  for (const std::string& l : console.lines()) EXPECT_FALSE(l.starts_with(" The file has been stored"));
}

TEST(ConsoleSavedSets, MissingAndDamagedFiles) {
  std::ostringstream good;
  // The integer lines run 2, 3, 1 and repeat, so the first, unit_system, is 2. The real on line k
  // is k + 0.5, which makes 10.5 the first and 28.5 the last in the checks below. Empty lines do
  // not count towards the 28.
  for (int k = 1; k <= 9; ++k) good << " " << (k % 3 + 1) << "\n";
  for (int k = 10; k <= 28; ++k) good << " " << k + 0.5 << "  trailing words\n\n";
  const std::string text = good.str();
  std::string short_file = text.substr(0, text.find(" 20.5"));
  std::string bad_real = text;
  bad_real.replace(bad_real.find(" 12.5"), 5, " abc");
  std::string bad_int = text;
  bad_int.replace(0, 2, " x");
  std::string not_finite = text;
  // Standard number parsing accepts "nan", so this value needs a finiteness check of its own to be
  // refused.
  not_finite.replace(not_finite.find(" 15.5"), 5, " nan");
  struct Case {
    const char* what;
    std::string content;  // of the file "set"
    std::vector<std::string> answers;
    int ierr;
    int not_found, second_try, farewell;
  };
  // A missing name earns one second try, and a second miss ends with the farewell. A damaged file
  // gets no retry: it fails at once with kConsoleBadSavedSet and neither message. The name
  // "../set" is counted as not existing, just like a plain missing name.
  const Case cases[] = {
      {"good, with empty lines and words after the values", text, {"set"}, 0, 0, 0, 0},
      {"found at the second try", text, {"nope", "set"}, 0, 1, 1, 0},
      {"two missing names end the run", text, {"nope", "../set"}, kConsoleLoadFailed, 2, 1, 1},
      {"ends before line 28", short_file, {"set"}, kConsoleBadSavedSet, 0, 0, 0},
      {"a real that is none", bad_real, {"set"}, kConsoleBadSavedSet, 0, 0, 0},
      {"an integer that is none", bad_int, {"set"}, kConsoleBadSavedSet, 0, 0, 0},
      {"a value that is not finite", not_finite, {"set"}, kConsoleBadSavedSet, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkingFolder folder("load");
    std::ofstream("set") << c.content;
    ConsoleOptions o;
    o.component_count = 4;
    ConsoleNumbers n;
    // A marker that differs from the file's 10.5, so that both a successful load and an untouched
    // set can be recognised.
    n.isentropic_efficiency = 0.5;
    const ConsoleOptions o_before = o;
    ScriptedConsole console(c.answers);
    int ierr = -1;
    ErrorText herr;
    LOAD_CONSOLE_INPUT_SET(o, n, ierr, herr);
    EXPECT_EQ(ierr, c.ierr) << herr.view();
    EXPECT_EQ(console.answers_used(), c.answers.size());
    EXPECT_EQ(console.reads_after_end(), 0);  // nothing is read after the farewell
    int not_found = 0;
    for (const std::string& l : console.lines())
      not_found += l.starts_with("      The file name : ") && l.ends_with(" does not exist !");
    EXPECT_EQ(not_found, c.not_found);
    EXPECT_EQ(console.count("     Make a second try !"), c.second_try);
    EXPECT_EQ(console.count(" >>>>>>>>>>>>>>>>> You are leaving VAPRONE !"), c.farewell);
    if (c.ierr == 0) {
      EXPECT_EQ(o.unit_system, 2);
      EXPECT_EQ(o.component_count, 4);
      EXPECT_EQ(n.isentropic_efficiency, 10.5);
      EXPECT_EQ(n.intermediate_pressure_low, 28.5);
    } else {
      // A failed load changes nothing.
      EXPECT_EQ(std::memcmp(&o, &o_before, sizeof o), 0);
      EXPECT_EQ(n.isentropic_efficiency, 0.5);
    }
  }
}

TEST(ConsoleSavedSets, EndOfInputAtEachPrompt) {
  struct Case {
    const char* what;
    bool save;
    std::vector<std::string> answers;
  };
  // Each script stops just before the prompt it is named after. The file "old" created below makes
  // the overwrite question appear, while "nope" is never created, so loading it leads to the
  // second name prompt.
  const Case cases[] = {{"save name", true, {}},
                        {"overwrite question", true, {"old"}},
                        {"name after no overwrite", true, {"old", "n"}},
                        {"name after an illegal one", true, {"../x"}},
                        {"load name", false, {}},
                        {"second load name", false, {"nope"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkingFolder folder("end");
    std::ofstream("old") << "x\n";
    ConsoleOptions o;
    ConsoleNumbers n;
    ScriptedConsole console(c.answers);
    int ierr = 0;
    ErrorText herr;
    if (c.save) {
      SAVE_CONSOLE_INPUT_SET(o, n, ierr, herr);
    } else {
      LOAD_CONSOLE_INPUT_SET(o, n, ierr, herr);
    }
    EXPECT_EQ(ierr, kConsoleEndOfInput);
    EXPECT_EQ(console.reads_after_end(), 1);
  }
}

}  // namespace
}  // namespace vapron
