// The judgement of the final pass's figures: a figure that a report would print as "NaN" or
// "Infinity" (or a state at or below 0 K or 0 kPa) is a logged failure, and no report is written.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "cycle/api.h"
#include "cycle/records.h"
#include "reports/reportable_figures.h"
#include "tests/cycle/cycle_fixtures.h"

namespace vapron {
namespace {

namespace fs = std::filesystem;

// One matched R134a run supplies good figures, which the cases then spoil one at a time to see
// whether the judging functions refuse them. The fixture runs the cycle once for the suite, copies
// the global records it left and puts the copies back around each test. A cycle case changes a
// global record, calls the judgement inside a log capture and compares both the returned flag and
// the logged text; line sizes are passed as arguments instead. The last test goes through the
// report writer itself and also looks for files on disk.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The records of a matched R134a run, restored after every case.
class ReportableFigures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Kept until TearDownTestSuite, because the last test still needs the folder of this run
    // through dir().
    entry_ = new cycle_test::EntryCall("vapron_reportable");
    cycle_test::matched_request(entry_->options, entry_->inputs);
    entry_->run();
    ASSERT_EQ(entry_->log(), "");
    // The copies are taken only once the log was found empty, so the cases start from the figures
    // of a run that reported nothing.
    run_ = cycle_arguments;
    states_ = state_point_arrays;
    extras_ = extra_state_table;
    operation_ = hx_operation;
    geometry_ = hx_geometry;
  }
  static void TearDownTestSuite() {
    delete entry_;
    entry_ = nullptr;
  }
  void SetUp() override {
    cycle_arguments = run_;
    state_point_arrays = states_;
    extra_state_table = extras_;
    hx_operation = operation_;
    hx_geometry = geometry_;
  }
  // The records are globals, so a NaN left by the last case would reach whatever test runs next in
  // the same process.
  void TearDown() override { SetUp(); }

  static cycle_test::EntryCall* entry_;
  static CycleArguments run_;
  static StatePointArrays states_;
  static ExtraStateTable extras_;
  static HxOperation operation_;
  static HxGeometry geometry_;
};
cycle_test::EntryCall* ReportableFigures::entry_ = nullptr;
CycleArguments ReportableFigures::run_;
StatePointArrays ReportableFigures::states_;
ExtraStateTable ReportableFigures::extras_;
HxOperation ReportableFigures::operation_;
HxGeometry ReportableFigures::geometry_;

TEST_F(ReportableFigures, TheFinalPassFiguresThatAReportWouldPrintMustBeNumbers) {
  struct Case {
    const char* name;
    std::function<void()> change;
    const char* logged;  // empty: reportable
  };
  const Case cases[] = {
      {"as matched", [] {}, ""},
      {"point 7 temperature not a number", [] { state_point_arrays.temperature[6] = kNan; },
       "the temperature of point 7 = NaN"},
      {"point 1 pressure of 0 kPa", [] { state_point_arrays.pressure[0] = 0.0; },
       "the pressure of point 1 = 0.0"},
      {"point 7 below 0 K", [] { state_point_arrays.temperature[6] = -3.0; },
       "the temperature of point 7 = -3.0"},
      {"point 3 entropy infinite", [] { state_point_arrays.entropy[2] = kInf; },
       "the entropy of point 3 = Infinity"},
      {"an extra state of the single-stage cycle, which no report prints",
       [] { extra_state_table.enthalpy[1] = kNan; }, ""},
      {"an extra state of the economizer cycle",
       [] {
         // The NaN is the same as in the case before; the economizer flag alone makes it count.
         // Index 1 is extra state 2 in the message.
         cycle_arguments.economizer = kCycleTrue;
         extra_state_table.enthalpy[1] = kNan;
       },
       "the enthalpy of extra state 2 = NaN"},
      {"the UA of an LMTD run", [] { hx_operation.evaporator_ua = kInf; },
       "the evaporator UA = Infinity"},
      {"the LMTD of an LMTD run is its input, judged by the entry",
       [] { hx_operation.condenser_lmtd = kNan; }, ""},
      {"the tube diameter of a simulate run, which no report prints",
       [] { hx_geometry.condenser_tube_diameter = kNan; }, ""},
      {"the tube diameter of a design run",
       [] {
         // With run mode 1 the diameter is judged; in the case before, the mode of the matched run
         // lets the same NaN pass.
         hx_operation.ua_run_mode = 1;
         hx_geometry.condenser_tube_diameter = kNan;
       },
       "the condenser tube diameter = NaN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one test body, so the framework restores the records only before the first.
    // Without this call the NaN at point 7 would still be there in the pressure case.
    SetUp();
    c.change();
    bool reportable = true;
    const std::string log =
        cycle_test::logged([&] { reportable = REPORTABLE_RUN(cycle_arguments); });
    const std::string logged = c.logged;
    EXPECT_EQ(reportable, logged.empty());
    if (logged.empty()) {
      EXPECT_EQ(log, "");
    } else {
      const std::string head = " ierr = 2 [WRITE_CYCLE_REPORT error 2] the final pass left ";
      // Searching backwards from position 0 is a prefix test: the log must begin with the head and
      // the named figure, while more text may follow.
      EXPECT_EQ(log.rfind(head + logged, 0), 0u) << log;
    }
  }
}

TEST_F(ReportableFigures, LineSizesMustBeNumbers) {
  LineTable velocity{};
  LineTable length{};
  struct Case {
    const char* name;
    double mass_flow;
    double length_value;
    const char* logged;
  };
  const Case cases[] = {{"finite", 0.07, 12.5, ""},
                        {"no mass flow", kNan, 12.5, "the refrigerant mass flow = NaN"},
                        {"an infinite length", 0.07, kInf, "a line length = Infinity"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites this one cell, so nothing needs resetting. The other lengths and all
    // velocities stay 0, which the finite case expects to be accepted.
    length[5][1] = c.length_value;
    bool reportable = true;
    const std::string log = cycle_test::logged(
        [&] { reportable = REPORTABLE_LINE_SIZES(c.mass_flow, velocity, length); });
    const std::string logged = c.logged;
    EXPECT_EQ(reportable, logged.empty());
    if (logged.empty()) {
      EXPECT_EQ(log, "");
    } else {
      EXPECT_NE(log.find("[LINE_SIZING_REPORT error 2] the final pass left " + logged),
                std::string::npos)
          << log;
    }
  }
}

// The cycle report judges what it formed itself: a temperature that the solver left as NaN
// reaches the state table unchanged (a NaN enthalpy would turn into 0 per unit mass).
TEST_F(ReportableFigures, ACycleReportWithANumberItCannotShowIsNotWritten) {
  const fs::path& dir = entry_->dir();
  // The suite's own run may have left these files in the folder, and a leftover would look like a
  // report written now.
  for (const char* name : {"VRNREP_SIK.txt", "SPREAD2.txt"}) fs::remove(dir / name);
  // The run left its states per unit mass; the report takes them molar.
  StatePointArrays& sp = state_point_arrays;
  const double m = cycle_arguments.molar_mass;
  for (std::size_t k = 0; k < 11; ++k) {
    // The pointers reach into the global arrays, so the scaling happens in place. Temperature,
    // pressure and quality have no mass basis and stay as they are.
    for (auto* row : {&sp.enthalpy, &sp.entropy, &sp.volume}) (*row)[k] *= m;
  }
  sp.temperature[2] = kNan;
  CycleArguments copy = cycle_arguments;
  copy.unit_flag = 2;
  StateTableArguments a = state_table_arguments(copy);
  const std::string log = cycle_test::logged([&] { WRITE_CYCLE_REPORT(a); });
  EXPECT_EQ(log.rfind(" ierr = 2 [WRITE_CYCLE_REPORT error 2] the final pass left the "
                      "temperature of point 3 = NaN",
                      0),
            0u)
      << log;
  EXPECT_FALSE(fs::exists(dir / "VRNREP_SIK.txt"));
  EXPECT_FALSE(fs::exists(dir / "SPREAD2.txt"));
}

}  // namespace
}  // namespace vapron
