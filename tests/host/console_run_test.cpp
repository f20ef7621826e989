// vapron-run --console: the dialogue's answers as a request (the same records as the request
// file written by hand), the request written back as a file, and the built program driven
// from a scripted standard input: its run equals the run of the equivalent request file, and
// an input that ends early or a failed load ends it with an error status.
#include <gtest/gtest.h>

#include <unistd.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/api.h"
#include "host/console_request.h"
#include "host/request_file.h"
#include "host/run_output.h"
#include "tests/console/console_script.h"

namespace vapron {
namespace {

namespace fs = std::filesystem;
using console_test::ScriptedConsole;
using console_test::WorkingFolder;

// The examples lie beside the fluids folder, so their path is built from the fluid path given at
// compile time.
const fs::path kExamples = fs::path(VAPRON_FLUIDS) / ".." / "examples";

using Script = std::vector<std::string>;
// The left script is taken by value, so joining never changes the named constants and several
// scripts can be chained in one expression.
Script operator+(Script a, const Script& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The selection and the dialogue as vapron-run drives them, on scripted answers.
bool answers_of(const Script& script, host::ConsoleAnswers& a, std::string& error) {
  // The console must outlive both calls, which take their answers from it. True means no error and
  // no answer left over, so a script one line too long fails even though the error text stays
  // empty.
  ScriptedConsole console(script);
  std::array<std::int32_t, 5> entries{};
  std::array<double, 5> entered{};
  int ierr = 0;
  ErrorText herr;
  SELECT_CONSOLE_REFRIGERANT(a.options, a.fractions, a.fluid_files, entries, entered, ierr, herr);
  // A failed selection skips the dialogue, so the code and text reported are those of the first
  // failure.
  if (ierr == 0) RUN_CONSOLE_DIALOGUE(a.options, a.numbers, ierr, herr);
  error = std::string(herr.view());
  return ierr == 0 && console.answers_used() == script.size();
}

// The fields common to the hand-written requests below: the dialogue's SI defaults and the
// program's documented defaults for what it does not ask.
const std::string kCommon = R"(unit_system = 1
run_mode = 1
hx_imposed_quantity = 2
motor_heat_destination = 3
condenser_flow_arrangement = 1
evaporator_flow_arrangement = 1
compressor_input_mode = 1
reference_state = DEF
compressor_volumetric_efficiency = 0.8199999928474426
stage_volumetric_efficiency_1 = 0.8199999928474426
stage_volumetric_efficiency_3 = 0.8199999928474426
motor_efficiency = 0.8500000238418579
stage_motor_efficiency_1 = 0.8500000238418579
stage_motor_efficiency_3 = 0.8500000238418579
evaporator_superheat = 5
indoor_fan_power = 0.30000001192092896
outdoor_fan_power = 0.4000000059604645
controls_power = 0.10000000149011612
suction_line_drop = 2.700000047683716
discharge_line_drop = 2.700000047683716
evaporator_ua_or_lmtd = 7.213475204444817
condenser_ua_or_lmtd = 7.213475204444817
)";

// The first four answers are the selection: units, one component, its number 20, and a closing
// blank. The other four keep the cycle type, start from the defaults, decline changes and decline
// to store the set.
const Script kPure = {"", "1", "20", "", "", "", "n", "n"};
// The fluid temperatures follow from the cycle's: 0 + 10 and 0 + 5 at the evaporator, 40 - 10 and
// 40 - 5 at the condenser. Both exchangers then have end differences of 10 and 5, whose
// logarithmic mean is 5 / ln 2 = 7.2134752. Values such as 0.699999988079071 are 0.7 held in
// single precision and widened; rounding them here would break the exact comparison.
const std::string kPureRequest = kCommon + R"(cycle_type = 1
condenser_temperature_basis = 1
component_count = 1
fluid_file[1] = r134a.fld
mass_fraction[1] = 1
refrigerant_label = R134a
report_title = Console dialogue: R134a
compressor_isentropic_efficiency = 0.699999988079071
stage_isentropic_efficiency_1 = 0.699999988079071
stage_isentropic_efficiency_2 = 0.699999988079071
stage_isentropic_efficiency_3 = 0.699999988079071
stage_isentropic_efficiency_4 = 0.699999988079071
capacity_or_multiplier = 10
evaporating_temperature = 0
condensing_temperature = 40
subcooling_or_gas_cooler_outlet_temperature = 5
llsl_effectiveness = 0.30000001192092896
evaporator_htf_inlet_temperature = 10
evaporator_htf_outlet_temperature = 5
condenser_htf_inlet_temperature = 30
condenser_htf_outlet_temperature = 35
)";

// R32/R125 by mass 50/50 (R410A's composition), the defaults changed in one entry pass and
// the set stored as "blend1".
const Script kBlendSelection = {"", "2", "15", "12", "0.5", ""};
// One entry pass asks nineteen questions, and a blank keeps the value in force. The third answer
// sets the efficiency, the seventh the capacity, the ninth the evaporating temperature, and the
// eleventh to thirteenth the condenser basis, its temperature and the subcooling. An answer added
// or dropped shifts all that follow.
const Script kBlendChanges = {"", "", "0.75", "", "", "", "8", "", "-5", "", "3", "45", "3",
                              "0", "", "", "", "", ""};
// The three blanks keep the cycle type, start from the defaults and agree to enter changes. After
// the pass, "n" declines another one, and "y" with a name stores the set in the current folder.
const Script kBlend = kBlendSelection + Script{"", "", ""} + kBlendChanges +
                      Script{"n", "y", "blend1"};
// The same set loaded from "blend1".
const Script kBlendLoaded = kBlendSelection + Script{"", "n", "blend1", "n", "n"};
// The fluid temperatures were left blank in the script, so they move with the changed cycle: -5 +
// 10 = 5 and -5 + 5 = 0, 45 - 10 = 35 and 45 - 5 = 40. The end differences stay 10 and 5, which is
// why the mean difference can stay in the common part. The one efficiency entered, 0.75, reaches
// all four stages.
const std::string kBlendRequest = kCommon + R"(cycle_type = 1
condenser_temperature_basis = 3
component_count = 2
fluid_file[1] = r32.fld
fluid_file[2] = r125.fld
mass_fraction[1] = 0.5
mass_fraction[2] = 0.5
refrigerant_label = R32/R125
report_title = Console dialogue: R32/R125
compressor_isentropic_efficiency = 0.75
stage_isentropic_efficiency_1 = 0.75
stage_isentropic_efficiency_2 = 0.75
stage_isentropic_efficiency_3 = 0.75
stage_isentropic_efficiency_4 = 0.75
capacity_or_multiplier = 8
evaporating_temperature = -5
condensing_temperature = 45
subcooling_or_gas_cooler_outlet_temperature = 3
evaporator_htf_inlet_temperature = 5
evaporator_htf_outlet_temperature = 0
condenser_htf_inlet_temperature = 35
condenser_htf_outlet_temperature = 40
)";

// Compares options, numbers and four of the texts exactly, with no tolerance. A caller that cares
// about the compressor description or the note must compare them itself.
void expect_same(const Request& a, const Request& b) {
  // Comparing bytes also covers an option added later, but it relies on the record having no
  // padding with undefined content.
  EXPECT_EQ(std::memcmp(&a.options, &b.options, sizeof a.options), 0);
  // The inputs are walked as a plain row of doubles, so a new number is compared without a change
  // here. This holds only while the record contains nothing but doubles; a failure names the
  // position in the record, counted from 0.
  for (std::size_t k = 0; k < sizeof a.inputs / sizeof(double); ++k) {
    double x = 0.0, y = 0.0;
    std::memcpy(&x, reinterpret_cast<const char*>(&a.inputs) + k * sizeof(double), sizeof x);
    std::memcpy(&y, reinterpret_cast<const char*>(&b.inputs) + k * sizeof(double), sizeof y);
    EXPECT_EQ(x, y) << "number field " << k;
  }
  EXPECT_EQ(a.texts.fluid_files, b.texts.fluid_files);
  EXPECT_EQ(a.texts.refrigerant_label, b.texts.refrigerant_label);
  EXPECT_EQ(a.texts.report_title, b.texts.report_title);
  EXPECT_EQ(a.texts.reference_state, b.texts.reference_state);
}

TEST(ConsoleRequest, DialogueGivesTheRequestOfTheEquivalentFile) {
  struct Case {
    const char* what;
    Script script;
    std::string request;
  };
  // The order matters: the second case stores "blend1" and the third loads it. Both expect the
  // same request, so a value lost in storing or loading shows up as a difference.
  const Case cases[] = {{"pure R134a, defaults", kPure, kPureRequest},
                        {"R32/R125 with changes", kBlend, kBlendRequest},
                        {"R32/R125 loaded from the saved set", kBlendLoaded, kBlendRequest}};
  // One folder serves all the cases, because the stored set has to survive from one to the next.
  WorkingFolder folder("console_request");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host::ConsoleAnswers a;
    std::string error;
    ASSERT_TRUE(answers_of(c.script, a, error)) << error;
    Request built;
    std::vector<std::string> defaults;
    ASSERT_TRUE(host::console_request(a, built, defaults, error)) << error;
    const Request by_hand = read_request_text(c.request);
    ASSERT_EQ(by_hand.ierr, 0) << by_hand.herr.view();
    expect_same(built, by_hand);
    // Every default it took is printed.
    std::string printed;
    for (const std::string& l : defaults) printed += l + "\n";
    for (const char* name : {"run_mode = 1", "hx_imposed_quantity = 2", "evaporator_ua_or_lmtd = ",
                             "condenser_htf_inlet_temperature = ", "report_title = "})
      EXPECT_NE(printed.find(name), std::string::npos) << name;
  }
  // A new console starts its count at zero even after others have been used, which the check for
  // leftover answers in answers_of depends on.
  EXPECT_EQ(console_test::ScriptedConsole({}).answers_used(), 0u);
}

TEST(ConsoleRequest, CycleTypesAndUnits) {
  struct Case {
    const char* what;
    Script script;  // after the selection of pure R134a
    int unit;
    int economizer_stages, pressure_search, two_tank_search, basis;
    double p1, p2, capacity, iso3;
  };
  // The scripts must match the number of questions exactly, and that number depends on the choices
  // made. The gas cooler row gives ten blanks, "5" as the eleventh answer and seven more blanks,
  // so its pass has eighteen questions against the nineteen of kBlendChanges.
  const Case cases[] = {
      {"economizer, pressure given", {"2", "", "", "n", "n"}, 1, 2, 1, 0, 1, 800, 0, 10, 0.699999988079071},
      {"economizer, pressure optimised", Script{"2", "", "", "", "", "", "", "", "2"} + Script(12, "") + Script{"n", "n"},
       1, 2, 2, 0, 1, 800, 0, 10, 0.699999988079071},
      {"economizer with two tanks", {"2", "3", "", "n", "n"}, 1, 2, 0, 1, 1, 800, 400, 10, 1.0},
      {"intercooled", {"3", "", "n", "n"}, 1, 3, 0, 0, 1, 800, 0, 10, 1.0},
      {"gas cooler, pressure searched", Script{"", "", ""} + Script(10, "") + Script{"5"} + Script(7, "") +
           Script{"n", "n"},
       1, 0, 0, 0, 5, 0, 0, 10, 0.699999988079071},
      {"British units", {"", "", "n", "n"}, 0, 0, 0, 0, 1, 0, 0, 10, 0.699999988079071},
  };
  WorkingFolder folder("console_cycles");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host::ConsoleAnswers a;
    std::string error;
    // The first answer picks the units: a blank keeps SI, "0" asks for British units.
    ASSERT_TRUE(answers_of(Script{c.unit == 1 ? "" : "0", "1", "20", ""} + c.script, a, error))
        << error;
    Request r;
    std::vector<std::string> defaults;
    ASSERT_TRUE(host::console_request(a, r, defaults, error)) << error;
    EXPECT_EQ(r.options.unit_system, c.unit);
    EXPECT_EQ(r.options.economizer_stages, c.economizer_stages);
    EXPECT_EQ(r.options.intermediate_pressure_search, c.pressure_search);
    EXPECT_EQ(r.options.two_tank_pressure_search, c.two_tank_search);
    EXPECT_EQ(r.options.condenser_temperature_basis, c.basis);
    EXPECT_EQ(r.inputs.intermediate_pressure_1, c.p1);
    EXPECT_EQ(r.inputs.intermediate_pressure_2, c.p2);
    EXPECT_NEAR(r.inputs.capacity_or_multiplier, c.capacity, 2e-6);  // 2.84 tons are 10 kW
    EXPECT_EQ(r.inputs.stage_isentropic_efficiency_3, c.iso3);
    if (c.basis == 5) {
      EXPECT_EQ(r.inputs.condensing_temperature, 10000.0);  // the search starts at 10 MPa
      EXPECT_EQ(r.inputs.condenser_htf_inlet_temperature, 28.0);  // outlet 35 C less 7 K
      EXPECT_EQ(r.inputs.condenser_htf_outlet_temperature, 38.0);
    }
    if (c.unit == 0) {
      EXPECT_EQ(r.inputs.evaporator_htf_inlet_temperature, 50.0);  // 32 F plus 10 K
      EXPECT_EQ(r.inputs.condenser_htf_outlet_temperature, 95.0);  // 104 F less 5 K
      // The same mean difference in Fahrenheit degrees: the ends are 18 and 9 apart, and 9 / ln 2
      // = 12.984255, which is 1.8 times the SI value.
      EXPECT_NEAR(r.inputs.evaporator_ua_or_lmtd, 12.984255368000671, 1e-12);
    }
  }
}

TEST(ConsoleRequest, RefusedAnswers) {
  host::ConsoleAnswers a;
  a.options.compressor_input = 2;
  Request r;
  std::vector<std::string> defaults;
  std::string error;
  EXPECT_FALSE(host::console_request(a, r, defaults, error));
  EXPECT_NE(error.find("compressor maps"), std::string::npos) << error;
  // The first refusal has to be cleared, or the maps could be reported again and the cycle type
  // never be reached.
  a.options.compressor_input = 1;
  a.options.cycle_type = 7;  // a saved set may hold anything
  EXPECT_FALSE(host::console_request(a, r, defaults, error));
  EXPECT_NE(error.find("cycle type 7"), std::string::npos) << error;
}

// Every example reads back from the text written for it.
TEST(RequestText, ExamplesRoundTrip) {
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(kExamples)) {
    if (entry.path().extension() != ".req") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++seen;
    const Request r = read_request_file(entry.path().string());
    ASSERT_EQ(r.ierr, 0) << r.herr.view();
    std::string text, error;
    ASSERT_TRUE(request_text(r, text, error)) << error;
    const Request back = read_request_text(text);
    ASSERT_EQ(back.ierr, 0) << back.herr.view() << "\n" << text;
    expect_same(back, r);
    EXPECT_EQ(back.texts.compressor_description, r.texts.compressor_description);
    EXPECT_EQ(back.texts.note_text, r.texts.note_text);
  }
  // Without a lower bound, an empty examples folder would let the loop pass having checked
  // nothing.
  EXPECT_GE(seen, 20);
  Request odd;
  odd.options.unit_system = 2;
  // Negative zero equals zero in a comparison, so expect_same could not notice a lost sign; the
  // sign bit is tested below instead.
  odd.inputs.evaporating_temperature = -0.0;
  // The smallest positive double: the writer must keep enough digits and the reader must not round
  // it to zero.
  odd.inputs.condensing_temperature = 4.9406564584124654e-324;
  odd.texts.report_title = "  \"quoted\" title  ";
  std::string text, error;
  ASSERT_TRUE(request_text(odd, text, error));
  const Request back = read_request_text(text);
  ASSERT_EQ(back.ierr, 0) << back.herr.view();
  EXPECT_TRUE(std::signbit(back.inputs.evaporating_temperature));
  EXPECT_EQ(back.inputs.condensing_temperature, 4.9406564584124654e-324);
  EXPECT_EQ(back.texts.report_title, odd.texts.report_title);
  // A line break inside a text is refused by the writer.
  odd.texts.note_text = "two\nlines";
  EXPECT_FALSE(request_text(odd, text, error));
}

// ---- the built program ---------------------------------------------------------------------

int exit_code_of(int raw) {
  // The raw value is a wait status, not an exit code. A shell reports a child killed by signal n
  // as 128 + n, for instance 139 for signal 11, so such codes become -1 and can't be taken for a
  // status the program chose.
  if (raw == -1 || !WIFEXITED(raw) || WEXITSTATUS(raw) >= 128) return -1;
  return WEXITSTATUS(raw);
}

// A file that is missing or empty gives an empty string, not an error.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What a run prints from its verdict on.
std::string from_verdict(const std::string& out) {
  // The line break in front ties the match to the start of a line, and the space after "run" keeps
  // names such as run_mode out. The break itself is dropped, so the result can be compared with
  // output that begins at the verdict.
  const std::size_t at = out.find("\nrun ");
  return at == std::string::npos ? std::string() : out.substr(at + 1);
}

class ConsoleProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is named after the running test, and it must exist before the relative paths
    // below are used.
    folder_ = std::make_unique<WorkingFolder>(
        std::string("program_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories("base/fluids");
    // Linking file by file leaves "base" a real folder of the test's own, where a run can write
    // its log. The link targets are absolute because a relative one would be resolved from the
    // link's folder.
    for (const auto& e : fs::directory_iterator(fs::absolute(VAPRON_FLUIDS)))
      fs::create_symlink(e.path(), fs::path("base/fluids") / e.path().filename());
  }
  void TearDown() override { folder_.reset(); }

  struct Outcome {
    int exit_code = -1;
    std::string out, err;
  };
  // The program in the working folder with the script as its standard input.
  Outcome run(const std::string& args, const Script* script = nullptr) {
    // Without a script the file is still created empty, so the program meets the end of input and
    // never waits on the terminal.
    std::ofstream in("stdin.txt", std::ios::binary | std::ios::trunc);
    if (script != nullptr)
      for (const std::string& l : *script) in << l << "\n";
    // Closing writes out the buffered answers before the shell opens the file.
    in.close();
    // The arguments are left unquoted so that the shell splits them into words; the program's path
    // is quoted as it may hold spaces.
    const std::string command = "'" + std::string(VAPRON_RUN) + "' --base base " + args +
                                " < stdin.txt > out.txt 2> err.txt";
    Outcome o;
    o.exit_code = exit_code_of(std::system(command.c_str()));
    o.out = read_file("out.txt");
    o.err = read_file("err.txt");
    return o;
  }

  std::unique_ptr<WorkingFolder> folder_;
};

// The console run, the run of the request it saved and the run of the request written by
// hand print the same results.
TEST_F(ConsoleProgram, RunEqualsTheRunOfTheEquivalentRequestFile) {
  struct Case {
    const char* what;
    Script script;
    std::string request;
  };
  const Case cases[] = {{"pure R134a", kPure, kPureRequest},
                        {"R32/R125 with changes, stored", kBlend, kBlendRequest}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome console = run("--console --save-request saved.req", &c.script);
    ASSERT_EQ(console.exit_code, 0) << console.err << console.out;
    EXPECT_NE(console.out.find("request written to saved.req"), std::string::npos);
    EXPECT_NE(console.out.find("  evaporator_ua_or_lmtd = 7.213475204444817"), std::string::npos);
    const std::string results = from_verdict(console.out);
    ASSERT_TRUE(results.starts_with("run completed\n")) << console.out;
    const Outcome saved = run("saved.req");
    EXPECT_EQ(saved.exit_code, 0) << saved.err;
    // A run from a request file prints nothing ahead of its verdict, so its whole output is
    // compared with the tail of the console run.
    EXPECT_EQ(saved.out, results);
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // the program reads it.
    std::ofstream("by_hand.req") << c.request;
    const Outcome by_hand = run("by_hand.req");
    EXPECT_EQ(by_hand.exit_code, 0) << by_hand.err;
    EXPECT_EQ(by_hand.out, results);
  }
  // The blend's set is there to load, 28 lines long.
  std::ifstream set("blend1");
  int lines = 0;
  for (std::string l; std::getline(set, l);) ++lines;
  EXPECT_EQ(lines, 28);
}

// The input taken away after each answer in turn, and a load that fails twice: the program
// ends with status 2 and the reason, without a run.
TEST_F(ConsoleProgram, EarlyEndAndFailedLoadEndTheProgram) {
  // The full script is left out on purpose: k runs from 0, no input at all, to 7, where just the
  // last answer is missing.
  for (std::size_t k = 0; k < kPure.size(); ++k) {
    SCOPED_TRACE("answers given: " + std::to_string(k));
    const Script part(kPure.begin(), kPure.begin() + static_cast<long>(k));
    const Outcome o = run("--console", &part);
    EXPECT_EQ(o.exit_code, host::kExitRefused);
    EXPECT_NE(o.err.find("the console dialogue ended without a request: ["), std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find("error 1] the console input ended before an answer was given"),
              std::string::npos)
        << o.err;
    EXPECT_EQ(o.out.find("run completed"), std::string::npos);
    // No log in the base folder shows that the simulation was never started.
    EXPECT_FALSE(fs::exists("base/KVLOG.TXT"));
  }
  // After the selection and the cycle type, "n" asks for a stored set and two unknown names
  // follow. The two spare answers make sure that the program stops because of the failed load and
  // not because its input ran out.
  const Script failed_load = {"", "1", "20", "", "", "n", "nope1", "nope2", "more", "input"};
  const Outcome o = run("--console", &failed_load);
  EXPECT_EQ(o.exit_code, host::kExitRefused);
  EXPECT_NE(o.out.find(" >>>>>>>>>>>>>>>>> You are leaving VAPRONE !"), std::string::npos);
  EXPECT_NE(o.err.find("[LOAD_CONSOLE_INPUT_SET error 2] no saved input set found in two tries"),
            std::string::npos)
      << o.err;
  EXPECT_FALSE(fs::exists("base/KVLOG.TXT"));
}

TEST_F(ConsoleProgram, CommandLineAndRequestFileRefusals) {
  struct Case {
    const char* args;
    Script script;
    const char* message;
  };
  // The first three cases fail on the command line and need no answers. The last two give a
  // complete dialogue, so their refusal comes after it: one when the request is saved, the other
  // when the chosen maps are turned into a request.
  const Case cases[] = {
      {"--console request.req", {}, "--console builds its request: no request file"},
      {"--save-request x.req request.req", {}, "option --save-request needs --console"},
      {"--console --save-request", {}, "option --save-request needs a value"},
      {"--console --save-request no/such/folder/x.req", kPure, "cannot be written"},
      {"--console", Script{"", "1", "20", "", "", "", "", "", "2"} + Script(15, "") + Script{"n", "n"},
       "the dialogue's compressor maps are not part of this program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome o = run(c.args, &c.script);
    EXPECT_EQ(o.exit_code, host::kExitRefused);
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists("base/KVLOG.TXT"));
  }
  const Outcome help = run("--help");
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("--console [--save-request FILE]"), std::string::npos);
}

}  // namespace
}  // namespace vapron
