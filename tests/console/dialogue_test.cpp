// The console input dialogue on scripted answers: start values, the review list, entry
// passes with refused answers and conditional steps, loading and saving, and the end of the
// input at every prompt.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "console/api.h"
#include "tests/console/console_script.h"

namespace vapron {
namespace {

namespace fs = std::filesystem;
using console_test::ScriptedConsole;
using console_test::WorkingFolder;

// A blank line stands for pressing Enter at a prompt, which takes the offered default.
std::vector<std::string> blanks(int n) { return std::vector<std::string>(static_cast<std::size_t>(n), ""); }
// The left operand is taken by value, so it can be extended and returned while the caller's list
// stays as it was. The braced lists in the scripts need their type spelled out to be operands
// here.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Counts prompts whose bracketed default may vary, where the count of ScriptedConsole would need
// the whole line.
int starting_with(const ScriptedConsole& c, const std::string& prefix) {
  int n = 0;
  for (const std::string& l : c.lines()) n += l.starts_with(prefix) ? 1 : 0;
  return n;
}

TEST(ConsoleReview, ListOfTheDefaultSet) {
  struct Case {
    int unit;
    std::vector<std::string> lines;
  };
  // Both sets describe the same cycle. Temperatures convert with the offset, 40.0 C to 104.0 F,
  // but superheat, subcooling and line losses are differences and scale by 1.8 alone: 5.0 becomes
  // 9.0 and 2.70 becomes 4.86.
  const Case cases[] = {
      {1,
       {"+    Isentropic efficiency................................: [    0.70]",
        "+    Volumetric efficiency................................: [    0.82]",
        "+    Electric motor efficiency............................: [    0.85]",
        "+    System cooling capacity (kW).........................: [   10.00]", " ",
        "+    Evaporator dew point temperature (C).................: [     0.0]",
        "+    Evaporator superheat (C).............................: [     5.0]",
        "+    Condenser bubble point temperature (C)...............: [    40.0]",
        "+    Condenser subcooling (C).............................: [     5.0]", " ",
        "+    Effectiveness of suction/discharge lines HX..........: [    0.30]",
        "+    Indoor fan power (kW)................................: [    0.30]",
        "+    Outdoor fan power (kW)...............................: [    0.40]",
        "+    Power for controls (kW)..............................: [    0.10]", " ",
        "+    Bubble point temperature loss in suction line (C)....: [    2.70]",
        "+    Dew point temperature loss in discharge line (C).....: [    2.70]"}},
      {0,
       {"+    Isentropic efficiency................................: [    0.70]",
        "+    Volumetric efficiency................................: [    0.82]",
        "+    Electric motor efficiency............................: [    0.85]",
        "+    System cooling capacity (tons).......................: [    2.84]", " ",
        "+    Evaporator dew point temperature (F).................: [    32.0]",
        "+    Evaporator superheat (F).............................: [     9.0]",
        "+    Condenser bubble point temperature (F)...............: [   104.0]",
        "+    Condenser subcooling (F).............................: [     9.0]", " ",
        "+    Effectiveness of suction/discharge lines HX..........: [    0.30]",
        "+    Indoor fan power (kW)................................: [    0.30]",
        "+    Outdoor fan power (kW)...............................: [    0.40]",
        "+    Power for controls (kW)..............................: [    0.10]", " ",
        "+    Bubble point temperature loss in suction line (F)....: [    4.86]",
        "+    Dew point temperature loss in discharge line (F).....: [    4.86]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    ConsoleOptions o;
    // The unit system must be set before the defaults are filled in, because it decides which of
    // the two sets they are.
    o.unit_system = c.unit;
    ConsoleNumbers n;
    SET_CONSOLE_DEFAULTS(o, n);
    ScriptedConsole console({});
    LIST_CONSOLE_INPUTS(o, n);
    EXPECT_EQ(console.lines(), c.lines);
  }
}

// One scripted run. The answers must be used up exactly, and check sees the final options, numbers
// and printed lines. The expected error stands last with a default of 0, so a script that succeeds
// can leave it out.
struct Dialogue {
  const char* what;
  int unit;
  std::vector<std::string> answers;
  std::function<void(const ConsoleOptions&, const ConsoleNumbers&, const ScriptedConsole&)> check;
  int ierr = 0;
};

// The opening bracket is part of the prefix. It keeps this one from matching the prompt for
// compressor No. 2 or the dotted line of the review list.
const std::string kIsentropic = "+    Isentropic efficiency [";
const std::string kSecond = "+    Isentropic efficiency for compressor No. 2 [";
const std::string kCondenserInput = "+    Which condenser input do you prefer?";
const std::string kModify = " Do you want to modify any of the data? (Y/N) [Y]....:";

// The default set for the options as the dialogue leaves them.
ConsoleNumbers defaults_for(ConsoleOptions o) {
  // The options are the function's own copy, so filling in the defaults cannot alter the caller's
  // set.
  ConsoleNumbers n;
  SET_CONSOLE_DEFAULTS(o, n);
  return n;
}

std::vector<Dialogue> dialogues() {
  // A script starts with the cycle type, then the stage count if the type is 2, then whether to
  // take the default set, where "n" leads to the name of a saved one. Next comes whether to
  // modify, and at the end whether to store.
  return {
      {"defaults, no change, not stored", 1, {"", "", "n", "n"},
       [](const ConsoleOptions& o, const ConsoleNumbers& n, const ScriptedConsole& c) {
         EXPECT_EQ(o.cycle_type, 1);
         EXPECT_EQ(n.condenser_temperature, 40.0);
         EXPECT_EQ(n.intermediate_pressure_low, 0.0);  // two stages
         EXPECT_EQ(c.count(kModify), 1);
       }},
      {"economizer with three stages keeps the low-stage pressure", 0, {"2", "3", "", "n", "n"},
       [](const ConsoleOptions& o, const ConsoleNumbers& n, const ScriptedConsole& c) {
         EXPECT_EQ(o.economizer_stages, 3);
         // This is the 400 kPa low-stage default in psi. The comparison is exact, so another
         // conversion factor or another rounding in the defaults fails here.
         EXPECT_EQ(n.intermediate_pressure_low, 58.01305389404297);
         EXPECT_TRUE(c.printed("+    Eonomizer cycle selected"));
       }},
      {"economizer stages refused, then two", 1, {"2", "4", "x", "", "", "n", "n"},
       [](const ConsoleOptions& o, const ConsoleNumbers& n, const ScriptedConsole& c) {
         // The answers "4" and "x" are both refused and the question is asked again, so it appears
         // three times before the blank takes the 2 in its brackets.
         EXPECT_EQ(o.economizer_stages, 2);
         EXPECT_EQ(n.intermediate_pressure_low, 0.0);
         EXPECT_EQ(c.count("     Does the economizer cycle have 2 or 3 stages [2]? ..............:"), 3);
       }},
      {"an entry pass with refused answers and the gas cooler", 1,
       std::vector<std::string>{"", "", "", "", "", "0.05", "1.5", "1.000001", "", "", "", "12.5",
                                "2", "-40", "", "4", "9000", "-1", "", "0", "", "", "", "",
                                "50", "n", "n"},
       [](const ConsoleOptions& o, const ConsoleNumbers& n, const ScriptedConsole& c) {
         // 0.05 and 1.5 are refused and 1.000001, the upper limit itself, is taken. The prompt
         // counted below still offers 0.70 each time, so a refused answer does not become the new
         // default.
         EXPECT_EQ(n.isentropic_efficiency, 1.000001);
         EXPECT_EQ(c.count("+    Isentropic efficiency [    0.70]...............................: "), 3);
         EXPECT_EQ(n.cooling_capacity, 12.5);
         EXPECT_EQ(o.evaporator_input, 2);
         EXPECT_EQ(n.evaporator_temperature, -40.0);
         EXPECT_EQ(o.condenser_input, 4);
         // With condenser input 4 the same two fields change meaning: condenser_temperature holds
         // the gas cooler pressure, and condenser_subcooling holds the outlet temperature.
         EXPECT_EQ(n.condenser_temperature, 9000.0);
         EXPECT_TRUE(c.printed("+    Gas cooler pressure................(kPa) [ 10000.0]............: "));
         // -1 refused, then a blank keeps the fixed outlet default.
         EXPECT_EQ(c.count("+    Gas cooler outlet temperature (C) [    35.0]...................: "), 2);
         EXPECT_EQ(n.condenser_subcooling, 35.0);
         // The answer "0" is a value in its own right and must not be treated like a blank, which
         // would have kept 0.30.
         EXPECT_EQ(n.line_hx_effectiveness, 0.0);
         EXPECT_EQ(n.discharge_line_loss, 50.0);
         // The review after the pass must follow the choices made in it: the labels of the
         // evaporator, condenser and discharge line entries differ from those of the default list.
         EXPECT_TRUE(c.printed("+    Evaporator average temperature (C)...................: [   -40.0]"));
         EXPECT_TRUE(c.printed("+    Gas cooler pressure (kPa)............................: [  9000.0]"));
         EXPECT_TRUE(c.printed("+    Pressure drop in discharge line (kPa)................: [   50.00]"));
         EXPECT_TRUE(c.printed("+    Pressure drop in the discharge line (kPa) [  2.7]..............: "));
         // The question comes once before the entry pass and once after it, and the second time
         // "n" ends the changes.
         EXPECT_EQ(c.count(kModify), 2);
       }},
      {"a blank entry pass changes nothing (three-stage economizer)", 1,
       std::vector<std::string>{"2", "3", "", ""} + blanks(21) + std::vector<std::string>{"n", "n"},
       [](const ConsoleOptions& o, const ConsoleNumbers& n, const ScriptedConsole& c) {
         // The expected numbers are built from the options the dialogue ended with, so they belong
         // to the same cycle and unit system.
         const ConsoleNumbers d = defaults_for(o);
         // The first five numbers are left out; the comparison covers the other 19, the same count
         // that a saved set holds.
         for (int k = 5; k < 24; ++k) EXPECT_EQ(console_number(n, k), console_number(d, k)) << k;
         EXPECT_EQ(o.intermediate_pressure_mode, 1);
         EXPECT_EQ(starting_with(c, kSecond), 1);
         EXPECT_TRUE(c.printed("+    Intermediate pressure for low pressure stage (kPa) [   400.0]..:"));
         EXPECT_EQ(c.count(kCondenserInput), 1);
       }},
      {"intercooled: no condenser question", 1,
       std::vector<std::string>{"3", "", ""} + blanks(20) + std::vector<std::string>{"n", "n"},
       [](const ConsoleOptions& o, const ConsoleNumbers& n, const ScriptedConsole& c) {
         EXPECT_EQ(o.cycle_type, 3);
         // The intercooled cycle goes straight to the condenser temperature, which is why this
         // script has 20 blanks where the three-stage economizer has 21.
         EXPECT_EQ(c.count(kCondenserInput), 0);
         EXPECT_EQ(starting_with(c, kSecond), 1);
         EXPECT_TRUE(c.printed("+    Intermediate pressure (kPa) [   800.0].........................:"));
         EXPECT_TRUE(c.printed("+    Condenser bubble point temperature (C) [    40.0]..............: "));
         EXPECT_EQ(n.intermediate_pressure, 800.0);
       }},
      {"three stages changed to cycle 1 still ask two compressors", 1,
       std::vector<std::string>{"2", "3", "", "", "n", "1"} + blanks(22) +
           std::vector<std::string>{"n", "n"},
       [](const ConsoleOptions& o, const ConsoleNumbers&, const ScriptedConsole& c) {
         EXPECT_EQ(o.cycle_type, 1);
         // Changing the cycle type leaves the stage count at 3. The checks below pin down what
         // follows: the prompts for the second compressor and for the high-stage pressure still
         // appear, and the plain efficiency prompt does not.
         EXPECT_EQ(o.economizer_stages, 3);
         EXPECT_EQ(starting_with(c, kIsentropic), 0);
         EXPECT_EQ(starting_with(c, kSecond), 1);
         EXPECT_EQ(starting_with(c, "+    Intermediate pressure for high pressure stage (kPa) ["), 1);
         EXPECT_EQ(c.count(kCondenserInput), 1);
       }},
      {"a saved set with the second map sets the efficiencies to 1", 1, {"", "n", "map2", "n", "n"},
       [](const ConsoleOptions& o, const ConsoleNumbers& n, const ScriptedConsole& c) {
         EXPECT_EQ(o.compressor_choice, 2);
         EXPECT_EQ(o.compressor_input, 2);
         // The saved file holds 0.5 for all three efficiencies, so the value 1.0 shows that they
         // were replaced after loading. The evaporator temperature of -7.5 shows that the rest of
         // the set came from the file.
         EXPECT_EQ(n.isentropic_efficiency, 1.0);
         EXPECT_EQ(n.volumetric_efficiency, 1.0);
         EXPECT_EQ(n.motor_efficiency, 1.0);
         EXPECT_EQ(n.evaporator_temperature, -7.5);
         EXPECT_TRUE(c.printed("+    2-Ton compressor with R-22"));
       }},
      {"two missing saved sets end the dialogue", 1, {"", "n", "none1", "none2"},
       [](const ConsoleOptions&, const ConsoleNumbers&, const ScriptedConsole& c) {
         // A first name that cannot be loaded leads to a second try. When that fails as well, the
         // dialogue ends with kConsoleLoadFailed before it asks about changes.
         EXPECT_TRUE(c.printed(" >>>>>>>>>>>>>>>>> You are leaving VAPRONE !"));
         EXPECT_EQ(c.count(kModify), 0);
       },
       kConsoleLoadFailed},
      {"stored under a name", 1, {"", "", "n", "", "mine"},
       [](const ConsoleOptions&, const ConsoleNumbers&, const ScriptedConsole& c) {
         // The blank before the name answers the question about storing, so Enter there means yes.
         // The file is looked for while the run's working folder still exists.
         EXPECT_TRUE(c.printed(" The file has been stored as : mine"));
         EXPECT_TRUE(fs::is_regular_file("mine"));
       }},
  };
}

// The saved set of the load case: map 2 chosen, evaporator at -7.5.
void write_map2_set() {
  std::ofstream out("map2");
  for (const int v : {1, 1, 1, 2, 2, 1, 1, 2, 1}) out << " " << v << "\n";
  for (int k = 10; k <= 28; ++k) out << " " << (k == 14 ? -7.5 : 0.5) << "\n";
}

TEST(ConsoleDialogue, ScriptedDialogues) {
  for (const Dialogue& d : dialogues()) {
    SCOPED_TRACE(d.what);
    // The folder must come before the saved set, which is written under a relative name. Each
    // script gets a fresh one, so a file stored by one run cannot be found by another.
    WorkingFolder folder("dialogue");
    write_map2_set();
    ConsoleOptions o;
    o.unit_system = d.unit;
    o.component_count = 2;
    ConsoleNumbers n;
    // These fractions and the component count are marks: the dialogue has no question for them,
    // and they are compared again after the run.
    n.mass_fraction = {0.4, 0.6, 0.0, 0.0, 0.0};
    ScriptedConsole console(d.answers);
    int ierr = -1;
    ErrorText herr;
    RUN_CONSOLE_DIALOGUE(o, n, ierr, herr);
    EXPECT_EQ(ierr, d.ierr) << herr.view();
    // This check and the next together fix the number of prompts. A question too few leaves
    // answers over, and one too many reads past the end.
    EXPECT_EQ(console.answers_used(), d.answers.size());
    EXPECT_EQ(console.reads_after_end(), 0);
    // Never touched by the dialogue.
    EXPECT_EQ(o.component_count, 2);
    EXPECT_EQ(n.mass_fraction[1], 0.6);
    d.check(o, n, console);
  }
}

// A set saved at the end of one dialogue and loaded by the next comes back field by field.
TEST(ConsoleDialogue, SaveAndLoadRoundTrip) {
  WorkingFolder folder("dialogue_roundtrip");
  ConsoleOptions first;
  ConsoleNumbers first_n;
  {
    // After the stage count and two blanks that take the default set and open the entry pass, the
    // answers that are not blank set the intermediate pressure mode to 2, the evaporator to -3.3,
    // the condenser input to 2 and its temperature to 41.7. The closing "y" and "set" store the
    // result.
    const std::vector<std::string> answers = std::vector<std::string>{"2", "2", "", "", "", "", "", "",
                                                                      "2", "", "", "-3.3", "", "2",
                                                                      "41.7"} +
                                             blanks(6) + std::vector<std::string>{"n", "y", "set"};
    ScriptedConsole console(answers);
    int ierr = -1;
    ErrorText herr;
    RUN_CONSOLE_DIALOGUE(first, first_n, ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.view();
    ASSERT_EQ(console.answers_used(), answers.size());
    EXPECT_EQ(first.intermediate_pressure_mode, 2);
    EXPECT_EQ(first_n.evaporator_temperature, -3.3);
    EXPECT_EQ(first.condenser_input, 2);
    EXPECT_EQ(first_n.condenser_temperature, 41.7);
  }
  ConsoleOptions second;
  ConsoleNumbers second_n;
  // The first scripted console has gone with its block and handed back the source it replaced. The
  // blank here starts with cycle type 1, so the type 2 of the first run has to come from the file.
  ScriptedConsole console({"", "n", "set", "n", "n"});
  int ierr = -1;
  ErrorText herr;
  RUN_CONSOLE_DIALOGUE(second, second_n, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.view();
  EXPECT_EQ(std::memcmp(&second, &first, sizeof first), 0);
  // The comparison is byte for byte. Since -3.3 and 41.7 have no exact binary form, the file must
  // carry enough digits to give back the very same doubles.
  EXPECT_EQ(std::memcmp(&second_n, &first_n, sizeof first_n), 0);
}

// Every answer of every script taken away in turn: the dialogue ends with the error after a
// single read past the end, whatever prompt it had reached.
TEST(ConsoleDialogue, EndOfInputAtEveryPromptEndsIt) {
  for (const Dialogue& d : dialogues()) {
    // The bound leaves out the complete script, which would not run out of answers. At k = 0 the
    // very first prompt already meets the end of the input.
    for (std::size_t k = 0; k < d.answers.size(); ++k) {
      SCOPED_TRACE(std::string(d.what) + ", answers given: " + std::to_string(k));
      WorkingFolder folder("dialogue_end");
      write_map2_set();
      ConsoleOptions o;
      o.unit_system = d.unit;
      ConsoleNumbers n;
      ScriptedConsole console({d.answers.begin(), d.answers.begin() + static_cast<long>(k)});
      int ierr = 0;
      ErrorText herr;
      RUN_CONSOLE_DIALOGUE(o, n, ierr, herr);
      // This holds for the script with the two missing sets too: cut after "none1", it ends at the
      // second request for a name with the end-of-input error, not with kConsoleLoadFailed.
      EXPECT_EQ(ierr, kConsoleEndOfInput) << herr.view();
      EXPECT_EQ(console.reads_after_end(), 1);
    }
  }
}

}  // namespace
}  // namespace vapron
