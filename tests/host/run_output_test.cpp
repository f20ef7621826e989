/*
 * Checks what surrounds a run of the cycle program: its command line, its base folder, the
 * fixed-width texts for the host, the judgement of the result and the printed tables. The central
 * path is from the log lines, the status and the result figures to a verdict with one line and an
 * exit code. Most tests are tables of cases run through one function, while those on base folders,
 * logs and written files use temporary folders. The solution pass keeps its flags in the shared
 * pass_flags, so the helper that collects its log lines resets them after each group.
 */
#include "host/run_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "cycle/api.h"
#include "cycle/solution_pass_messages.h"
#include "tests/cycle/cycle_fixtures.h"

namespace vapron::host {
namespace {

// One command line and the fields expected from it. For a refused line only the error is compared,
// so its other columns are placeholders.
struct CommandCase {
  std::vector<std::string_view> args;
  std::string error;  // a part of the refusal; empty: accepted
  std::string request;
  std::string base;
  // Kept apart from stop_after because 0 is a valid time: "--stop-after 0" and no option at all
  // both give 0.0.
  bool stop_given;
  double stop_after;
};

TEST(RunOutput, CommandLineAcceptsTheOptionsAndRefusesTheRest) {
  // Options may stand before or after the request file. The limits 0 and 1e9 are themselves
  // accepted, and the refusals include values just outside them, such as 1.0000001e9 and
  // -0.0000001. A number with a unit, as in 2s, is refused as a whole instead of being read as 2.
  const CommandCase cases[] = {
      {{"r.req"}, "", "r.req", "", false, 0.0},
      {{"--base", "/runs/a", "--stop-after", "2.5", "r.req"}, "", "r.req", "/runs/a", true, 2.5},
      {{"r.req", "--stop-after", "0"}, "", "r.req", "", true, 0.0},
      {{"--stop-after", "1e9", "r.req"}, "", "r.req", "", true, 1e9},
      {{"--stop-after", "1e-300", "r.req"}, "", "r.req", "", true, 1e-300},
      {{}, "no request file", "", "", false, 0.0},
      {{"--base", "/runs/a"}, "no request file", "", "", false, 0.0},
      {{"--frob", "r.req"}, "unknown option \"--frob\"", "", "", false, 0.0},
      {{"r.req", "--stop-after"}, "--stop-after needs a value", "", "", false, 0.0},
      {{"r.req", "--base"}, "--base needs a value", "", "", false, 0.0},
      {{"--base", "", "r.req"}, "--base needs a folder", "", "", false, 0.0},
      // Beyond what the timer's clock holds: 1e10 s once overflowed it into an at-once stop.
      {{"--stop-after", "1e10", "r.req"}, "seconds from 0 to 1e9", "", "", false, 0.0},
      {{"--stop-after", "1.0000001e9", "r.req"}, "seconds from 0 to 1e9", "", "", false, 0.0},
      {{"--stop-after", "1e300", "r.req"}, "seconds from 0 to 1e9", "", "", false, 0.0},
      {{"--stop-after", "1e999", "r.req"}, "seconds from 0 to 1e9", "", "", false, 0.0},
      {{"--stop-after", "-1", "r.req"}, "seconds from 0 to 1e9", "", "", false, 0.0},
      {{"--stop-after", "-0.0000001", "r.req"}, "seconds from 0 to 1e9", "", "", false, 0.0},
      {{"--stop-after", "abc", "r.req"}, "seconds from 0 to 1e9", "", "", false, 0.0},
      {{"--stop-after", "inf", "r.req"}, "seconds from 0 to 1e9", "", "", false, 0.0},
      {{"--stop-after", "nan", "r.req"}, "seconds from 0 to 1e9", "", "", false, 0.0},
      {{"--stop-after", "-nan", "r.req"}, "seconds from 0 to 1e9", "", "", false, 0.0},
      {{"--stop-after", "2s", "r.req"}, "seconds from 0 to 1e9", "", "", false, 0.0},
      {{"a.req", "b.req"}, "more than one request file", "", "", false, 0.0},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : std::string(c.args.front()));
    const CommandLine line = parse_command_line(c.args);
    EXPECT_FALSE(line.help);
    if (!c.error.empty()) {
      EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
      // The other fields are not checked after a refusal, so callers should look at error first.
      continue;
    }
    // An empty error is the sign of acceptance; a failure here prints the unexpected message.
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.request, c.request);
    EXPECT_EQ(line.base, c.base);
    EXPECT_EQ(line.stop_after_given, c.stop_given);
    EXPECT_EQ(line.stop_after, c.stop_after);
    EXPECT_FALSE(line.no_wait);
  }
  EXPECT_TRUE(parse_command_line({"--no-wait", "r.req"}).no_wait);
  // Help is recognised after a request file as well as without one.
  EXPECT_TRUE(parse_command_line({"r.req", "--help"}).help);
  EXPECT_TRUE(parse_command_line({"-h"}).help);
  EXPECT_NE(usage_text().find("Exit status"), std::string::npos);
}

// Adds one source at a time, from the weakest to the strongest, and expects the newest to win each
// time: the project, then the request, then the option. An empty text counts as not given.
TEST(RunOutput, BaseFolderComesFromTheOptionThenTheRequestThenTheProject) {
  Request request;
  CommandLine command;
  EXPECT_EQ(choose_base(command, request, "/project"), "/project");
  request.texts.base_directory = "/from/request";
  EXPECT_EQ(choose_base(command, request, "/project"), "/from/request");
  command.base = "/from/option";
  EXPECT_EQ(choose_base(command, request, "/project"), "/from/option");
}

// An installed program takes share/vapron of its prefix once the fluid library is there;
// anything short of that, and the build-tree program, keep the project folder.
TEST(RunOutput, DefaultBaseIsTheInstalledDataFolderOnlyWhereItHoldsTheFluids) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test programs that run at the same time out of each other's
  // folders.
  const fs::path root =
      fs::temp_directory_path() / ("vapron_default_base_" + std::to_string(::getpid()));
  // Clears what an earlier run with the same process id may have left.
  fs::remove_all(root);
  fs::create_directories(root / "full/bin");
  fs::create_directories(root / "full/share/vapron/fluids");
  fs::create_directories(root / "bare/bin");
  fs::create_directories(root / "bare/share/vapron");
  fs::create_directories(root / "file/bin");
  fs::create_directories(root / "file/share/vapron");
  // A plain file with the folder's name shows that existence alone is not enough; fluids has to be
  // a directory.
  std::ofstream(root / "file/share/vapron/fluids") << "not a folder\n";
  struct Case {
    const char* what;
    // The program file itself is not created here, only its bin folder, so the choice has to work
    // from the path alone.
    fs::path program;
    std::string expected;
  };
  // Only the first tree is complete. The other rows each lack one condition and must fall back to
  // the project folder, the last one because an empty path gives no prefix to look in.
  const Case cases[] = {
      {"installed", root / "full/bin/vapron-run", (root / "full/share/vapron").string()},
      {"no fluids folder", root / "bare/bin/vapron-run", "/project"},
      {"fluids is a file", root / "file/bin/vapron-run", "/project"},
      {"program unknown", fs::path(), "/project"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The relative path is taken from the program's folder: full/bin and ../share/vapron give
    // full/share/vapron. The expected text holds no "..", so the result must be normalised.
    EXPECT_EQ(default_base(c.program, "../share/vapron", "/project"), c.expected);
  }
  fs::remove_all(root);
}

// Takes all N characters of a buffer, because these buffers are padded with blanks and a C string
// read would look for a terminating zero.
template <std::size_t N>
std::string text_of(const std::array<char, N>& b) {
  return std::string(b.data(), N);
}

// Checks the fixed-width form the host receives: each text is filled up with blanks, and its
// length is passed separately.
TEST(RunOutput, HostTextsArePaddedWithBlanksAndCarryTheirLengths) {
  RequestTexts texts;
  texts.fluid_files[0] = "r134a.fld";
  texts.fluid_files[1] = "propane.fld";
  // The real name has 11 characters, so a 7 in the result can only be the given value.
  texts.name_lengths[1] = 7;  // given: kept
  texts.refrigerant_label = "R134a";
  texts.note_text = "note";
  CycleOptions options{};
  // Differs from the 4 characters of "note" for the same reason.
  options.note_text_length = 2;  // given: kept
  HostTextBuffers b;
  std::string error;
  ASSERT_TRUE(fill_host_texts(texts, "/base/dir", b, options, error)) << error;
  // 9 characters and 71 blanks fill the 80 of a file name. The base directory has 9 and 231, which
  // make 240.
  EXPECT_EQ(text_of(b.component_file_names[0]), "r134a.fld" + std::string(71, ' '));
  EXPECT_EQ(text_of(b.component_file_names[4]), std::string(80, ' '));
  EXPECT_EQ(text_of(b.base_directory), "/base/dir" + std::string(231, ' '));
  EXPECT_EQ(text_of(b.note_text), "note" + std::string(236, ' '));
  // A length that was not given is counted from the text: 9 for r134a.fld, and 0 for a name that
  // is not set.
  EXPECT_EQ(b.name_lengths[0], 9);
  EXPECT_EQ(b.name_lengths[1], 7);
  EXPECT_EQ(b.name_lengths[2], 0);
  EXPECT_EQ(options.base_directory_length, 9);
  EXPECT_EQ(options.refrigerant_label_length, 5);
  EXPECT_EQ(options.note_text_length, 2);
  // A text that was never set gets length 0.
  EXPECT_EQ(options.report_title_length, 0);

  // 240 characters fill the buffer exactly and are accepted. One more is refused with a message,
  // not cut short, since a shortened path would name another folder.
  EXPECT_TRUE(fill_host_texts(texts, std::string(240, 'a'), b, options, error));
  EXPECT_FALSE(fill_host_texts(texts, std::string(241, 'a'), b, options, error));
  EXPECT_NE(error.find("longer than 240"), std::string::npos) << error;
}

// The facts of a run as the program gathers them; the log as lines of "KVLOG.TXT".
RunFacts facts(std::int32_t out, std::int32_t basis, bool results,
               std::vector<std::string> log = {}) {
  // Builds the facts of a run that asked for the critical-region check, with status_in 1. Fields
  // not set here keep their defaults, and the cases change those they need afterwards.
  RunFacts f;
  f.status_in = 1;
  f.status_out = out;
  f.basis = basis;
  f.results = results;
  f.log = std::move(log);
  return f;
}

// One set of facts with everything that is derived from it: outcome, verdict line, exit code and
// status text.
struct VerdictCase {
  const char* what;
  RunFacts facts;
  Outcome outcome;
  std::string line;    // the verdict line, or its start when it ends with "..."
  int exit;
  std::string status;  // part of the status text
};

// Runs both judge_run and status_text on the same facts. They answer different questions: a run
// can fail while its status text still says that the check was clear.
TEST(RunOutput, VerdictStatusTextAndExitRule) {
  // The mismatch message is written to the log as two lines. The verdict must join them into one
  // sentence with single blanks, and the leading blank must go.
  const std::string mismatch_1 =
      " The program encountered an error while attempting to match the specified";
  const std::string mismatch_2 =
      " evaporator UA-LMTD value; please change the input conditions and try again.";
  const std::string setup = " ierr = 101 [SETUP error 101] error in opening file: nosuch.fld";
  // A blend is judged as any refrigerant: its log's first error says why it failed.
  const RunFacts mixture =
      facts(0, 2, false, {" ierr = 1 [CRTHMX error] critical point of a mixture"});
  // These variants change one field after facts has built the rest, so each differs from a plain
  // run in one respect.
  RunFacts no_log = facts(0, 2, false);
  no_log.log_created = false;
  RunFacts unsound = facts(0, 2, true);
  // A sentence in unsound is enough to fail a run that has results and a clean log.
  unsound.unsound = "state point 3 (compressor discharge) is not physical: p = 0";
  RunFacts not_asked = facts(0, 2, true);
  not_asked.status_in = 0;
  // The rows fix which fact wins. A stopped run stays stopped even with an error in its log, and a
  // logged error or an unsound figure fails a run although results is true. Status 0 alone decides
  // nothing: it goes with completed runs, failed set-ups and runs where the check was not asked
  // for, so the text also depends on the basis, status_in and the results. Log lines that are only
  // advisories leave the run completed.
  const VerdictCase cases[] = {
      {"R134a", facts(0, 2, true), Outcome::completed, "run completed", kExitResults,
       "status 0: checked: clear of the critical region"},
      {"CO2 gas cooler", facts(1, 5, true), Outcome::completed, "run completed", kExitResults,
       "status 1: not checked: a gas cooler (condenser basis 5)"},
      {"advisories only", facts(0, 2, true, {" Warning", " Evaporation: ...", "", " ierr = -29 x"}),
       Outcome::completed, "run completed", kExitResults, "checked: clear"},
      {"check not asked", not_asked, Outcome::completed, "run completed", kExitResults,
       "status 0: not checked: the value passed in"},
      {"stopped", facts(kCycleStatusStopped, 2, false), Outcome::stopped,
       "run stopped before its final pass", kExitStopped, "status -1: stopped before the final"},
      {"stopped after a logged error", facts(kCycleStatusStopped, 5, false, {setup}),
       Outcome::stopped, "run stopped before its final pass", kExitStopped, "stopped"},
      {"near critical", facts(1, 3, false), Outcome::failed,
       "run failed: the condensing temperature is near the critical region", kExitRunFailed,
       "status 1: checked: condensing temperature near the critical region"},
      {"above critical", facts(2, 1, false), Outcome::failed,
       "run failed: the condensing temperature is above the critical region", kExitRunFailed,
       "status 2: checked: condensing temperature above"},
      {"failed set-up", facts(0, 2, false, {setup}), Outcome::failed,
       "run failed: ierr = 101 [SETUP error 101] error in opening file: nosuch.fld",
       kExitRunFailed, "status 0: failed set-up or input, or clear"},
      {"failed set-up, gas cooler", facts(0, 4, false, {setup}), Outcome::failed,
       "run failed: ierr = 101 ...", kExitRunFailed, "status 0: not checked: failed set-up"},
      {"exchanger mismatch", facts(0, 2, true, {mismatch_1, mismatch_2, ""}), Outcome::failed,
       "run failed: The program encountered an error while attempting to match the specified "
       "evaporator UA-LMTD value; please change the input conditions and try again.",
       kExitRunFailed, "checked: clear"},
      {"unphysical point", unsound, Outcome::failed,
       "run failed: state point 3 (compressor discharge) is not physical: p = 0", kExitRunFailed,
       "checked: clear"},
      {"no final pass, no error", facts(0, 2, false), Outcome::failed,
       "run failed: it ended before its final pass", kExitRunFailed, "failed set-up or input"},
      {"failed blend", mixture, Outcome::failed,
       "run failed: ierr = 1 [CRTHMX error] critical point of a mixture", kExitRunFailed,
       "status 0: failed set-up or input, or clear"},
      {"no log", no_log, Outcome::failed, "run failed: its log \"KVLOG.TXT\" could not be created",
       kExitRunFailed, "status 0"},
  };
  for (const VerdictCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Verdict v = judge_run(c.facts);
    EXPECT_EQ(v.outcome, c.outcome);
    EXPECT_EQ(v.exit_code, c.exit);
    // Three dots mark an expected line that is only a beginning. They are cut off before the
    // comparison, so "ierr = 101 ..." compares up to and including the blank.
    if (c.line.ends_with("...")) {
      EXPECT_TRUE(v.line.starts_with(c.line.substr(0, c.line.size() - 3))) << v.line;
    } else {
      EXPECT_EQ(v.line, c.line);
    }
    const std::string text = status_text(c.facts);
    // The text must open with the number itself, whatever explanation follows.
    EXPECT_TRUE(text.starts_with("status " + std::to_string(c.facts.status_out) + ": ")) << text;
    EXPECT_NE(text.find(c.status), std::string::npos) << text;
  }
}

// The lines one group of the solution pass writes to the log.
template <class Work>
std::vector<std::string> pass_lines(Work work) {
  // Runs the given work with its log captured, then splits the text into lines in the form that
  // the log functions take.
  std::vector<std::string> lines;
  std::istringstream in(cycle_test::logged(work));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The flags are shared by all groups. Resetting them here lets the next case begin with none
  // set, which the tables rely on since each entry sets only its own.
  pass_flags = PassFlags{};
  return lines;
}

// Lines of a log, the kind expected for each message in them, and the first error they contain.
struct LogCase {
  const char* what;
  std::vector<std::string> lines;
  // One kind for each message, not for each line: a message may cover several lines.
  std::vector<LogKind> kinds;
  std::string first_error;  // a part of it; empty: none
};

// Takes the lines from the real logging routines, so a changed wording there that the classifier
// no longer recognises fails here. That matters because an advisory mistaken for an error would
// fail a good run.
TEST(RunOutput, EveryTextOfTheSolutionPassIsAnErrorOrAnAdvisory) {
  using enum LogKind;
  // Declared outside the table because a lambda in it captures the text by reference.
  ErrorText herr("[TPFLSH error 1] temperature below lower limit");
  // Braced initialisers are evaluated from left to right, so each pass_lines call finishes, with
  // its reset, before the next one sets flags.
  const LogCase cases[] = {
      {"evaporator mismatch", pass_lines([] { LOG_EXCHANGER_MISMATCH(Exchanger::evaporator); }),
       {error}, "evaporator UA-LMTD value; please change"},
      {"condenser mismatch", pass_lines([] { LOG_EXCHANGER_MISMATCH(Exchanger::condenser); }),
       {error}, "condenser UA-LMTD value"},
      {"intermediate pressure too high", pass_lines([] {
         // The flag is set by hand, so the message is logged without solving a cycle.
         pass_flags.intermediate_pressure_too_high = kCycleTrue;
         LOG_INTERMEDIATE_PRESSURE();
       }),
       {error}, "The assigned intermediate pressure is too high."},
      {"intermediate pressure too low", pass_lines([] {
         pass_flags.intermediate_pressure_too_low = kCycleTrue;
         LOG_INTERMEDIATE_PRESSURE();
       }),
       {error}, "too low"},
      {"intercooling pressure too low",
       pass_lines([] { LOG_INTERCOOLING_PRESSURE(100.0, 200.0, 1000.0); }), {error},
       "The intercooling intermediate pressure is too low."},
      {"intercooling pressure too high",
       pass_lines([] { LOG_INTERCOOLING_PRESSURE(2000.0, 200.0, 1000.0); }), {error},
       "The intercooling intermediate pressure is too high."},
      {"discharge states", pass_lines([&herr] {
         // Both discharge errors are raised with the same number and text, and two entries are
         // expected: equal messages are not merged.
         pass_flags.state3_error_a = kCycleTrue;
         pass_flags.state3_ierr_a = 1;
         pass_flags.state3_herr_a = herr;
         pass_flags.state3_error_b = kCycleTrue;
         pass_flags.state3_ierr_b = 1;
         pass_flags.state3_herr_b = herr;
         LOG_STATE3_ERRORS();
       }),
       {error, error}, "State 3: ierr = 1 [TPFLSH error 1] temperature below"},
      {"correlations below their range", pass_lines([] {
         // The value 1 selects the text for a figure below the correlation's range, and 2 in the
         // next case the one above it. Four flags must give four advisories.
         pass_flags.condensation_mass_flux_warning = 1;
         pass_flags.condensation_reynolds_warning = 1;
         pass_flags.evaporation_mass_flux_warning = 1;
         pass_flags.evaporation_heat_flux_warning = 1;
         LOG_CORRELATION_WARNINGS();
       }),
       {advisory, advisory, advisory, advisory}, ""},
      {"correlations above their range", pass_lines([] {
         pass_flags.condensation_mass_flux_warning = 2;
         pass_flags.condensation_reynolds_warning = 2;
         pass_flags.evaporation_mass_flux_warning = 2;
         pass_flags.evaporation_heat_flux_warning = 2;
         LOG_CORRELATION_WARNINGS();
       }),
       {advisory, advisory, advisory, advisory}, ""},
      {"too many evaporator circuits", pass_lines([] {
         pass_flags.evaporator_circuits_too_many = kCycleTrue;
         LOG_CIRCUIT_ADVICE();
       }),
       {advisory}, ""},
      {"too few condenser circuits", pass_lines([] {
         pass_flags.condenser_circuits_too_few = kCycleTrue;
         LOG_CIRCUIT_ADVICE();
       }),
       {advisory}, ""},
      {"advice, then a warning, then a mismatch", pass_lines([] {
         // The error comes last on purpose: first_log_error has to pass over two advisories of
         // different kinds to reach it.
         pass_flags.evaporator_circuits_too_few = kCycleTrue;
         LOG_CIRCUIT_ADVICE();
         pass_flags.evaporation_heat_flux_warning = 2;
         LOG_CORRELATION_WARNINGS();
         LOG_EXCHANGER_MISMATCH(Exchanger::condenser);
       }),
       {advisory, advisory, error}, "The program encountered an error while attempting to "
                                    "match the specified condenser UA-LMTD value"},
      {"error and warning numbers", pass_lines([] {
         // The sign of the number decides: -29 is a warning and counts as an advisory, 12 is an
         // error.
         LOG_ERROR_LINE(-29, "[SETREF warning -29] reference state not found");
         LOG_ERROR_LINE(12, "[STATE_POINT_SOLVER error 12] suction pressure must be positive");
       }),
       {advisory, error}, "ierr = 12 [STATE_POINT_SOLVER error 12]"},
      {"a text of no known group", {" Something else happened", "", " Warning", " text"},
       {error, advisory}, "Something else happened"},
  };
  for (const LogCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Guards against a logging routine that wrote nothing, in which case there would be no text to
    // classify.
    ASSERT_FALSE(c.lines.empty());
    // The last case shows the grouping: four lines give two entries, split at the blank line. Text
    // that is not recognised counts as an error, so an unfamiliar message cannot pass as advice.
    const std::vector<LogEntry> entries = log_entries(c.lines);
    std::vector<LogKind> kinds;
    for (const LogEntry& e : entries) kinds.push_back(e.kind);
    EXPECT_EQ(kinds, c.kinds);
    // For a log with advisories only this must be empty, not an empty string, because the value
    // decides whether the run failed.
    const auto first = first_log_error(c.lines);
    if (c.first_error.empty()) {
      EXPECT_FALSE(first.has_value()) << *first;
    } else {
      ASSERT_TRUE(first.has_value());
      EXPECT_NE(first->find(c.first_error), std::string::npos) << *first;
    }
  }
}

// One figure to spoil in an otherwise sound result, and what the check must say about it.
struct FigureCase {
  const char* what;
  // Counts from 0: slot 2 is state point 3. The eleven state points take slots 0 to 10 and the
  // extra states follow, so E1 is slot 11 and E8 is slot 18.
  std::size_t slot;
  int quantity;  // 0 T, 1 p, 2 h, 3 s, 4 v
  double value;
  // In these cases 0 is a single stage, 2 a flash tank and 3 the intercooled cycle; the value
  // decides which extra states are looked at.
  std::int32_t economizer_stages;
  std::int32_t basis;
  std::string unsound;  // part of the sentence; empty: sound
};

// Spoils one figure at a time. A bad value must be reported where the cycle uses the slot and
// ignored where it does not, since an unused slot may hold anything.
TEST(RunOutput, OnlyTheStatePointsTheCycleUsesMustBePhysical) {
  // A sound R134a chiller state at every slot.
  RunResults sound;
  for (std::size_t k = 0; k < kCycleResultSlots; ++k) {
    sound.temperature[k] = 281.1;
    sound.pressure[k] = 321.4;
    sound.enthalpy[k] = -404.9;  // any finite value: the reference state sets the zero
    sound.entropy[k] = -1.743;
    sound.specific_volume[k] = 0.0651;
  }
  CycleArguments args;
  // Every performance figure is finite at first, so a finding in the loop can only come from a
  // state point.
  args.performance_table.fill(1.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Temperature, pressure and volume must be above zero, as the zero and negative rows show.
  // Enthalpy and entropy may be negative, as in the sound state, and need only be finite. The
  // paired rows mark the edges: with one flash tank E8 counts and E9 does not, and with
  // intercooling E3 counts while E8 does not.
  const FigureCase cases[] = {
      {"sound", 0, 0, 281.1, 0, 2, ""},
      {"p = 0 at point 3", 2, 1, 0.0, 0, 2,
       "state point 3 (compressor discharge) is not physical: p ="},
      {"T below 0 at point 7", 6, 0, -1e20, 0, 2, "state point 7 (condenser outlet)"},
      {"h not a number", 0, 2, nan, 0, 2, "state point 1 (compressor suction) is not physical: h"},
      {"s infinite", 10, 3, inf, 0, 2, "state point 11"},
      {"v = 0", 8, 4, 0.0, 0, 2, "state point 9"},
      {"v below 0", 8, 4, -0.01, 0, 2, "state point 9"},
      {"gas cooler: point 5 repeats point 7", 4, 0, 0.0, 0, 5, ""},
      {"gas cooler: point 7", 6, 1, 0.0, 0, 5, "state point 7"},
      {"single stage: further states unused", 11, 0, 0.0, 0, 2, ""},
      {"one flash tank: E1", 11, 0, 0.0, 2, 2, "extra state 1 is not physical: T"},
      {"one flash tank: E8", 18, 1, 0.0, 2, 2, "extra state 8"},
      {"one flash tank: E9 unused", 19, 1, 0.0, 2, 2, ""},
      {"intercooled: E3", 13, 4, nan, 3, 2, "extra state 3"},
      {"intercooled: E8 unused", 18, 4, nan, 3, 2, ""},
  };
  for (const FigureCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so a spoilt figure does not carry over to the next.
    RunResults r = sound;
    // The order must match the quantity codes 0 to 4 of FigureCase, because the code is used as
    // the index.
    std::array<double, kCycleResultSlots>* rows[] = {&r.temperature, &r.pressure, &r.enthalpy,
                                                     &r.entropy, &r.specific_volume};
    (*rows[c.quantity])[c.slot] = c.value;
    CycleOptions options{};
    options.economizer_stages = c.economizer_stages;
    options.condenser_temperature_basis = c.basis;
    // The slots in use are worked out from the options and inputs first, and only those are
    // examined. Here the inputs are left at zero, so there is no second flash tank.
    const auto found = unsound_figure(r, used_result_slots(options, CycleInputs{}), args);
    if (c.unsound.empty()) {
      EXPECT_FALSE(found.has_value()) << *found;
    } else {
      ASSERT_TRUE(found.has_value());
      EXPECT_NE(found->find(c.unsound), std::string::npos) << *found;
    }
  }
  // A second flash tank from 1 kPa on uses E9-E11 as well.
  CycleOptions two_tanks{};
  two_tanks.economizer_stages = 2;
  CycleInputs second{};
  // The second pressure alone turns the extra slots on: the same options without it left E9 unused
  // in the table above.
  second.intermediate_pressure_2 = 150.0;
  RunResults r = sound;
  r.temperature[20] = 0.0;  // E10
  EXPECT_TRUE(unsound_figure(r, used_result_slots(two_tanks, second), args).has_value());
  // Performance figures must be finite.
  args.performance_table[3] = inf;
  const auto power = unsound_figure(sound, used_result_slots(CycleOptions{}, CycleInputs{}), args);
  ASSERT_TRUE(power.has_value());
  EXPECT_NE(power->find("the total power, kW is not finite: "), std::string::npos) << *power;
}

// Checks the printed table by position in the row as well as by value, and that extra states
// appear only when asked for and filled.
TEST(RunOutput, StateTableShowsPointsAndOnlyTheUsedExtraStates) {
  RunResults r;
  r.temperature[0] = 278.15;
  r.pressure[0] = 349.9;
  r.enthalpy[0] = 401.5;
  r.entropy[0] = 1.7245;
  r.specific_volume[0] = 0.058;
  // The only extra state given a value. Slot 13 is extra state 3, because the extra states begin
  // at slot 11.
  r.temperature[13] = 300.5;  // extra state 3
  // With false the extra states are left out altogether, even the one that holds a temperature.
  const std::string single = state_table_text(r, false);
  const std::size_t row = single.find("1 compressor suction");
  ASSERT_NE(row, std::string::npos) << single;
  // Cuts the row out up to its line end, so that a number from another row cannot satisfy the
  // search.
  const std::string line = single.substr(row, single.find('\n', row) - row);
  // G14.6 fields, in the order T, p, h, s, v.
  const std::size_t t = line.find("278.150"), p = line.find("349.900"),
                    h = line.find("401.500"), s = line.find("1.72450"),
                    v = line.find("0.580000E-01");
  // Checking v alone is enough to cover all five. A value that was not found has the largest
  // possible position, and the chain of comparisons below would then fail.
  ASSERT_NE(v, std::string::npos) << line;
  EXPECT_TRUE(t < p && p < h && h < s && s < v) << line;
  EXPECT_NE(single.find("11 evaporator outlet"), std::string::npos);
  EXPECT_EQ(single.find("extra"), std::string::npos);

  const std::string multi = state_table_text(r, true);
  EXPECT_NE(multi.find("extra 3"), std::string::npos) << multi;
  EXPECT_NE(multi.find("300.500"), std::string::npos);
  // The blank after the 1 keeps this search from matching a two-digit number such as extra 10.
  EXPECT_EQ(multi.find("extra 1 "), std::string::npos);
  EXPECT_EQ(multi.find("extra 12"), std::string::npos);
}

// Returns the text from the first occurrence of the label to the end of its line. A missing label
// gives an empty string, in which no value is found, so the caller's check fails. On a last line
// without a line end substr stops at the end of the text.
std::string line_with(const std::string& text, std::string_view label) {
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return {};
  return text.substr(at, text.find('\n', at) - at);
}

TEST(RunOutput, PerformanceAndSummaryFiguresStandByTheirLabels) {
  CycleArguments args;
  // Gives the ten entries the distinct values 1 to 10, so a figure printed beside the wrong label
  // shows up. The entry at index 6, for instance, must stand as 7.00000 beside the system COP.
  for (std::size_t k = 0; k < 10; ++k) args.performance_table[k] = 1.0 + static_cast<double>(k);
  args.performance_table[10] = 99.0;  // not shown
  // The cycle COP and the refrigerant mass flow come from fields of their own, not from the table.
  args.performance_objective = 4.25;
  args.refrigerant_mass_flow = 0.0625;
  const std::string perf = performance_text(args);
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"evaporator mass flow, kg/s", "1.00000"},
      {"volume flow at compressor inlet, L/s", "2.00000"},
      {"compressor power, kW", "3.00000"},
      {"total power, kW", "4.00000"},
      {"total evaporator load, kW", "5.00000"},
      {"net cooling capacity, kW", "6.00000"},
      {"system COP", "7.00000"},
      {"condenser heat, kW", "8.00000"},
      {"total condenser load, kW", "9.00000"},
      {"heating COP", "10.0000"},
      {"cycle COP", "4.25000"},
      {"refrigerant mass flow, kg/s", "0.625000E-01"},
  };
  for (const auto& [label, value] : rows) {
    SCOPED_TRACE(std::string(label));
    EXPECT_NE(line_with(perf, label).find(value), std::string::npos) << perf;
  }
  // Would match the 99.0000 that entry 10 would print as.
  EXPECT_EQ(perf.find("99.0"), std::string::npos);

  // The other entries stay zero. Setting only the first and the last pins both ends of the label
  // order, and the last check shows that a zero is printed as a number instead of being left out.
  std::array<double, 10> summary{};
  summary[0] = 350.0;
  summary[9] = 0.5;
  const std::string hx = hx_summary_text(summary);
  EXPECT_NE(line_with(hx, "condenser mass flux").find("350.000"), std::string::npos) << hx;
  EXPECT_NE(line_with(hx, "evaporator glide, K").find("0.500000"), std::string::npos) << hx;
  EXPECT_NE(line_with(hx, "evaporator dp reference").find("0.00000"), std::string::npos) << hx;
}

// Gives each test an empty folder of its own and removes it afterwards. Tests place files in it
// with write and use folder_ for the paths.
class RunFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so tests of this class do not share a folder.
    folder_ = std::filesystem::temp_directory_path() /
              ("vapron_run_output_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier run that broke off may have left files that would count as already present.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // Replaces any existing content and closes the file before returning. Binary mode keeps line
  // ends as given, which the test with \r\n needs.
  void write(std::string_view name, std::string_view content) {
    std::ofstream(folder_ / name, std::ios::binary) << content;
  }
  std::filesystem::path folder_;
};

TEST_F(RunFolder, LogLinesAndTheirErrorLine) {
  write("KVLOG.TXT", " first\r\n ierr = 117 [SETUP error 117] file not found\r\n");
  const std::vector<std::string> lines = read_lines(folder_ / "KVLOG.TXT");
  // The final line end does not add an empty third line, and the carriage returns are stripped,
  // while the leading blank stays.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], " first");
  // The line with ierr starts a message of its own, so it is not joined to the unrecognised text
  // before it. The leading blank is dropped here.
  EXPECT_EQ(first_log_error(lines), "first");
  EXPECT_EQ(first_log_error({lines[1]}), "ierr = 117 [SETUP error 117] file not found");
  // A warning between blank lines is an advisory together with the line that follows it, so there
  // is no error to return.
  EXPECT_FALSE(first_log_error({"", " Warning!", " Condensation HTC: ...", ""}).has_value());
  // Two blanks are put before each line and its own leading blank is kept, which makes three.
  EXPECT_EQ(log_text(lines), "log:\n   first\n   ierr = 117 [SETUP error 117] file not found\n");
  // An empty log prints nothing, not even the heading.
  EXPECT_EQ(log_text({}), "");
  // A file that does not exist reads as no lines, so callers need no check of their own.
  EXPECT_TRUE(read_lines(folder_ / "missing.txt").empty());
}

TEST_F(RunFolder, OnlyTheRunFilesWrittenSinceTheSnapshotAreListed) {
  // Old stamps make the three files clearly older than the snapshot, without waiting for the clock
  // to move on.
  const auto an_hour_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  for (std::string_view name : {"DPD.dat", "DUA.dat", "VRNREP_SIK.txt"}) {
    write(name, "old");
    std::filesystem::last_write_time(folder_ / name, an_hour_ago);
  }
  // Has to be taken before the run writes anything. It holds a time for each known run file, and
  // no value for one that does not exist yet.
  const RunFileTimes before = run_file_times(folder_);
  EXPECT_TRUE(before.written[7].has_value());  // DPD.dat
  EXPECT_FALSE(before.written[0].has_value());  // KVLOG.TXT
  write("KVLOG.TXT", "new");  // created
  write("SPREAD2.txt", "new");
  // Rewritten but stamped before the snapshot, as a coarse file-system clock can do.
  write("DUA.dat", "rewritten");
  // One second later than the recorded stamp but still nearly an hour before the snapshot. The
  // file is found only if its stamp is compared with its own earlier one, not with the time of the
  // snapshot.
  std::filesystem::last_write_time(folder_ / "DUA.dat", an_hour_ago + std::chrono::seconds(1));
  // Was in the snapshot and is gone now; a file that no longer exists must not be listed.
  std::filesystem::remove(folder_ / "VRNREP_SIK.txt");
  // New, but not one of the run's known file names, so it is left out.
  write("other.txt", "new");
  // DPD.dat is missing from the list because its stamp did not change. The order expected is
  // neither alphabetical nor by time, since DUA.dat has the oldest stamp and comes last.
  EXPECT_EQ(files_written_since(folder_, before),
            (std::vector<std::string>{"KVLOG.TXT", "SPREAD2.txt", "DUA.dat"}));
  // A folder that does not exist gives an empty list, both for the snapshot and for the
  // comparison, instead of an exception.
  EXPECT_TRUE(files_written_since(folder_ / "none", run_file_times(folder_ / "none")).empty());
}

}  // namespace
}  // namespace vapron::host
