// The solution pass: exchanger matching through whole runs, checked against a zoned LMTD
// recomputed from the result arrays, the Carnot bound, and the log lines it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "cycle/api.h"
#include "cycle/records.h"
#include "cycle/solution_pass_messages.h"
#include "tests/cycle/cycle_fixtures.h"

namespace vapron {
namespace {

namespace fs = std::filesystem;

using cycle_test::read_file;

// Overall LMTD of the zones between consecutive state points, the heat-transfer fluid
// linear in duty: 1 / sum(zone duty fraction / zone LMTD).
double zoned_lmtd(const CycleArguments& a, std::vector<int> points, double htf_in, double htf_out,
                  bool parallel) {
  // Point numbers passed in are the 1-based state-point numbers of the cycle, so `at` shifts them
  // to the zero-based arrays: point 9 is read from index 8.
  const auto& t = a.temperature_results;
  const auto& h = a.enthalpy_results;
  const auto at = [](int k) { return static_cast<std::size_t>(k - 1); };
  const double h0 = h[at(points.front())];
  // Negative for a condenser, whose refrigerant loses enthalpy from the first point to the last.
  // The zone differences are negative as well, so the fractions and shares formed with it stay
  // positive and the same code serves both exchangers.
  const double total = h[at(points.back())] - h0;
  // Temperature difference between the two streams at a state point. `f` is the share of the duty
  // exchanged from the first point up to this one. In counter-flow the fluid leaves where the
  // refrigerant enters, so f = 0 gives `htf_out`; in parallel flow it gives `htf_in`. With 285 K
  // in and 280 K out, f = 0.25 gives 281.25 K in counter-flow and 283.75 K in parallel flow.
  auto difference = [&](int k) {
    const double f = (h[at(k)] - h0) / total;
    const double htf = parallel ? htf_in + (htf_out - htf_in) * f : htf_out + (htf_in - htf_out) * f;
    return std::abs(htf - t[at(k)]);
  };
  double sum = 0.0;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const double share = (h[at(points[i + 1])] - h[at(points[i])]) / total;
    // A zone without duty, such as a superheat of zero, adds nothing to the sum. Skipping it also
    // avoids a 0 / 0 if its temperature difference is zero.
    if (share == 0.0) continue;
    const double d1 = difference(points[i]);
    const double d2 = difference(points[i + 1]);
    // Equal end differences would make the logarithmic formula 0 / 0, so the common difference is
    // used there. Otherwise 10 K and 5 K give 5 / ln 2 = 7.21 K.
    const double lm = std::abs(d1 - d2) < 1e-9 ? d1 : (d1 - d2) / std::log(d1 / d2);
    sum += share / lm;
  }
  // Each zone needs UA = duty / LMTD, and the zone UAs add up, hence the harmonic mean weighted by
  // duty. Shares of 0.8 at 5 K and 0.2 at 10 K sum to 0.16 + 0.02 = 0.18, giving 5.56 K overall.
  return 1.0 / sum;
}

// Runs the whole simulation through the entry and leaves the tests to read the outcome from the
// log, the host arrays and the global records `cycle_arguments`, `hx_operation` and `pass_flags`.
// Those records outlive a test, so a check is meaningful only after that test's own `run()`.
class SolutionPass : public ::testing::Test {
 protected:
  // Must stay the first member: the references below bind to its parts, and members are
  // initialised in declaration order.
  cycle_test::EntryCall entry{"vapron_pass"};
  const fs::path& dir = entry.dir();
  CycleOptions& options = entry.options;
  CycleInputs& inputs = entry.inputs;
  std::array<std::array<double, kCycleResultSlots>, 5>& arrays = entry.arrays;

  // Starts from a request whose exchangers are to be matched, so a test sets just what differs
  // from it. Loops inside a test do not come back here, and a field changed in one round keeps its
  // value in the next.
  void SetUp() override { cycle_test::matched_request(options, inputs); }
  // Both flags are global. A pass that gives up leaves the abort flag raised, as the
  // intermediate-pressure test checks, and it would otherwise still be raised when the next test
  // starts.
  void TearDown() override {
    stop_request.stop_flag.store(0);
    run_abort.aborted = kCycleFalse;
  }
  void set_fluid(const std::string& name) { entry.texts.set_fluid(name); }
  void run() { entry.run(); }
  std::string log() const { return entry.log(); }
};

// The whole group, closing blank line included, so that a search for it fails if the wording or a
// line break changes. It differs from the condenser's text in the exchanger's name alone, which
// lets the tests tell which of the two was reported.
constexpr char kEvaporatorMismatch[] =
    " The program encountered an error while attempting to match the specified\n"
    " evaporator UA-LMTD value; please change the input conditions and try again.\n\n";
constexpr char kCondenserMismatch[] =
    " The program encountered an error while attempting to match the specified\n"
    " condenser UA-LMTD value; please change the input conditions and try again.\n\n";

// One row of the parameter table. The arrangement codes are 1 for counter-flow, 2 for parallel
// flow and 3 for cross-flow.
struct MatchCase {
  const char* name;
  const char* fluid;
  int evaporator_arrangement;
  int condenser_arrangement;
  // When true, the two exchanger inputs are UA values and the LMTD to be met follows from the
  // solved duty; when false, they are the LMTD targets themselves.
  bool ua_imposed;
  bool gas_cooler = false;  // CO2, basis 5: the pass searches the gas-cooler pressure
};

// GoogleTest builds a new fixture for every parameter, so changes to the options and inputs do not
// pass from one row to the next.
class MatchedRun : public SolutionPass, public ::testing::WithParamInterface<MatchCase> {};

// Both exchangers meet their targets: the zoned LMTD of the result arrays equals the target
// within 0.01 %, a clean log, and a COP below the Carnot COP of the HTF temperatures.
TEST_P(MatchedRun, MeetsTargetsBelowCarnot) {
  const MatchCase& c = GetParam();
  set_fluid(c.fluid);
  options.evaporator_flow_arrangement = c.evaporator_arrangement;
  options.condenser_flow_arrangement = c.condenser_arrangement;
  if (c.ua_imposed) {
    options.hx_imposed_quantity = 1;
    inputs.evaporator_ua_or_lmtd = 1.8;  // kW/K
    inputs.condenser_ua_or_lmtd = 1.6;
  }
  // The gas-cooler basis gives two inputs another meaning: `condensing_temperature` carries a
  // pressure in kPa, and the subcooling field carries the refrigerant's outlet temperature in
  // kelvin instead of a difference.
  if (c.gas_cooler) {
    options.condenser_temperature_basis = 5;
    inputs.condensing_temperature = 9000.0;                       // kPa, a start only
    inputs.subcooling_or_gas_cooler_outlet_temperature = 313.15;  // K
    inputs.discharge_line_drop = 0.0;
    inputs.condenser_htf_outlet_temperature = 318.15;
  }
  run();
  EXPECT_EQ(log(), "");
  const CycleArguments& a = cycle_arguments;
  const auto& op = hx_operation;
  const double te_out = op.evaporator_htf_outlet_temperature;
  const double tc_out = op.condenser_htf_outlet_temperature;
  const double cop = a.performance_table[6];
  EXPECT_GT(cop, 0.0);
  // Refrigerating Carnot COP, T_cold / (T_hot - T_cold), between the two HTF outlet temperatures
  // in kelvin. Outlets of 280 K and 308 K would give 280 / 28 = 10.
  EXPECT_LT(cop, te_out / (tc_out - te_out));
  // Heat has to flow from the fluid into the refrigerant, so evaporation must lie below the
  // fluid's outlet temperature.
  EXPECT_LT(a.evaporating_temperature, te_out);
  if (c.gas_cooler) {
    // Position 7 holds the searched pressure: above CO2's published critical 7377.3 kPa.
    EXPECT_GT(a.condensing_temperature, 7377.3);
    // Still finding the start value here would mean that the search had not moved the pressure.
    EXPECT_NE(a.condensing_temperature, 9000.0);
  } else {
    // Compared with the inlet and not the outlet: the hot discharge gas can heat the fluid beyond
    // the condensing temperature in counter-flow.
    EXPECT_GT(a.condensing_temperature, op.condenser_htf_inlet_temperature);
  }

  // With UA imposed, the target depends on the load of the solved cycle and so can be formed only
  // after the run: 10.8 kW at 1.8 kW/K asks for 6 K.
  const double evaporator_target =
      c.ua_imposed ? a.evaporator_load / inputs.evaporator_ua_or_lmtd : inputs.evaporator_ua_or_lmtd;
  const double condenser_target =
      c.ua_imposed ? a.condenser_load / inputs.condenser_ua_or_lmtd : inputs.condenser_ua_or_lmtd;
  EXPECT_NEAR(op.evaporator_lmtd, evaporator_target, 1e-4 * evaporator_target);
  // In the gas-cooler rows the search sets the pressure, and the condenser's LMTD is not held to
  // the input figure.
  if (!c.gas_cooler) {
    EXPECT_NEAR(op.condenser_lmtd, condenser_target, 1e-4 * condenser_target);
  }
  // A cross-flow figure is the model's own; the table holds it to the target only (with UA
  // imposed, duty / UA).
  if (c.evaporator_arrangement != 3) {
    // Three state points bound two zones, in the order in which the refrigerant passes them. This
    // recomputes the LMTD from temperatures and enthalpies, independently of the figure in
    // `hx_operation` checked above.
    const double lm = zoned_lmtd(a, {9, 10, 11}, op.evaporator_htf_inlet_temperature, te_out,
                                 c.evaporator_arrangement == 2);
    EXPECT_NEAR(lm, evaporator_target, 1e-4 * evaporator_target);
  }
  // Four points bound three zones here. A gas cooler is left out, since above the critical
  // pressure there is no condensing zone to separate from the others.
  if (c.condenser_arrangement != 3 && !c.gas_cooler) {
    const double lm = zoned_lmtd(a, {4, 5, 6, 7}, op.condenser_htf_inlet_temperature, tc_out,
                                 c.condenser_arrangement == 2);
    EXPECT_NEAR(lm, condenser_target, 1e-4 * condenser_target);
  }
}

// Rows that omit the last value are not gas-cooler runs. The lambda turns `name` into the test's
// suffix, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Arrangements, MatchedRun,
    ::testing::Values(MatchCase{"r134a_counter", "r134a.fld", 1, 1, false},
                      MatchCase{"r134a_parallel", "r134a.fld", 2, 2, false},
                      MatchCase{"r134a_counter_ua", "r134a.fld", 1, 1, true},
                      MatchCase{"propane_counter_parallel", "propane.fld", 1, 2, false},
                      MatchCase{"r134a_cross", "r134a.fld", 3, 3, false},
                      MatchCase{"propane_cross_ua", "propane.fld", 3, 1, true},
                      MatchCase{"co2_searched_counter", "co2.fld", 1, 1, false, true},
                      MatchCase{"co2_searched_parallel", "co2.fld", 2, 1, false, true},
                      MatchCase{"co2_searched_cross_ua", "co2.fld", 3, 1, true, true}),
    [](const auto& p) { return std::string(p.param.name); });

// A superheat or a subcooling larger than the HTF span leaves the target LMTD out of reach:
// the pass ends and says which exchanger it could not match.
TEST_F(SolutionPass, UnreachableTargetsAreReported) {
  struct Case {
    const char* name;
    double superheat, subcooling, evaporator_lmtd, condenser_lmtd;
    const char* expected;
    const char* absent;
  };
  // Each row makes one exchanger impossible, through a large superheat or subcooling with a 2 K
  // target, and gives the other one moderate values. That is why the second message must be
  // absent.
  const Case cases[] = {
      {"evaporator", 20.0, 3.0, 2.0, 8.0, kEvaporatorMismatch, kCondenserMismatch},
      {"condenser", 5.0, 25.0, 6.0, 2.0, kCondenserMismatch, kEvaporatorMismatch},
  };
  // All four inputs are rewritten in every round, so the impossible value of the first row does
  // not reach the second.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inputs.evaporator_superheat = c.superheat;
    inputs.subcooling_or_gas_cooler_outlet_temperature = c.subcooling;
    inputs.evaporator_ua_or_lmtd = c.evaporator_lmtd;
    inputs.condenser_ua_or_lmtd = c.condenser_lmtd;
    run();
    const std::string text = log();
    EXPECT_NE(text.find(c.expected), std::string::npos) << text;
    EXPECT_EQ(text.find(c.absent), std::string::npos) << text;
  }
}

// A target of zero is refused by the entry before any pass: one error line, and the run ends
// unsolved.
TEST_F(SolutionPass, ZeroTargetIsRefused) {
  // Tried with the figure taken as a UA and as an LMTD. A zero UA would put a zero under the duty,
  // and a zero LMTD cannot transfer a finite duty.
  for (int imposed : {1, 2}) {
    SCOPED_TRACE(imposed);
    options.hx_imposed_quantity = imposed;
    inputs.evaporator_ua_or_lmtd = 6.0;
    inputs.condenser_ua_or_lmtd = 0.0;
    // A negative marker that a state-point result would overwrite, so that finding it afterwards
    // shows the array was left alone.
    arrays[0].fill(-1.0);
    run();
    const std::string text = log();
    EXPECT_NE(text.find("[VAPRONTX_V1 error 12] condenser_ua_or_lmtd"), std::string::npos) << text;
    // Exactly one line: a pass that ran on after the refusal and logged something would raise the
    // count.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_EQ(arrays[0][0], -1.0);  // no pass reached the host
  }
}

// A gas cooler: position 7 is its pressure, which the pass leaves alone; only the evaporator
// is matched.
TEST_F(SolutionPass, GasCoolerMatchesOnlyTheEvaporator) {
  set_fluid("co2.fld");
  options.condenser_temperature_basis = 4;
  inputs.condensing_temperature = 9000.0;                         // kPa
  inputs.subcooling_or_gas_cooler_outlet_temperature = 313.15;    // K
  inputs.discharge_line_drop = 0.0;
  inputs.condenser_htf_inlet_temperature = 303.15;
  inputs.condenser_htf_outlet_temperature = 318.15;
  run();
  EXPECT_EQ(log(), "");
  const CycleArguments& a = cycle_arguments;
  // Exact equality is intended, because on basis 4 the host's pressure is used as given and not
  // searched.
  EXPECT_EQ(a.condensing_temperature, 9000.0);
  EXPECT_EQ(pass_flags.condenser_glide, 0.0);
  const auto& op = hx_operation;
  const double lm = zoned_lmtd(a, {9, 10, 11}, op.evaporator_htf_inlet_temperature,
                               op.evaporator_htf_outlet_temperature, false);
  // The target is 6 K, and 6e-4 is the same 0.01 % tolerance as in the matched runs.
  EXPECT_NEAR(lm, 6.0, 6e-4);
}

// The intermediate-pressure lines of the economizer cycle.
TEST_F(SolutionPass, IntermediatePressureOutOfBounds) {
  struct Case {
    const char* name;
    double pressure;  // kPa
    const char* line;
  };
  const Case cases[] = {
      // Above the condenser's pressure, below R134a's critical one (4059 kPa).
      {"too_high", 3000.0, " The assigned intermediate pressure is too high.\n"},
      {"too_low", 50.0, " The assigned intermediate pressure is too low.\n"},
  };
  options.economizer_stages = 2;
  // The entry checks stage efficiencies once the economizer is on and refuses bad ones with an
  // error line. Usable values are needed for the run to get as far as the pressure check in the
  // pass.
  inputs.stage_isentropic_efficiency_1 = 0.7;
  inputs.stage_isentropic_efficiency_2 = 0.7;
  inputs.stage_motor_efficiency_1 = 0.9;
  inputs.stage_motor_efficiency_3 = 0.9;
  inputs.stage_volumetric_efficiency_1 = 0.9;
  inputs.stage_volumetric_efficiency_3 = 0.9;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inputs.intermediate_pressure_1 = c.pressure;
    run();
    const std::string text = log();
    EXPECT_NE(text.find(c.line), std::string::npos) << text;
    // The run must end on the pressure line, without a misleading evaporator message after it.
    EXPECT_EQ(text.find(kEvaporatorMismatch), std::string::npos) << text;
    EXPECT_EQ(run_abort.aborted, kCycleTrue);
  }
}

// ---- the message groups, written straight to a log ------------------------------------------

class PassMessages : public ::testing::Test {
 protected:
  cycle_test::TemporaryLog log;
  // Gives an empty log and clears every flag and warning code. It is also called by hand inside a
  // loop, to separate the cases of one test.
  void SetUp() override {
    log.recreate();
    pass_flags = PassFlags{};
  }
  // `pass_flags` is global, so made-up codes left here would be visible to tests that run later.
  void TearDown() override { pass_flags = PassFlags{}; }
  std::string written() { return log.text(); }
};

// A warning code of 1 selects the lower-limit text and 2 the upper-limit text. The expected string
// fixes the order of the groups, the padding of the numbers, and the exclamation mark that the
// condensation headings have and the evaporation headings lack.
TEST_F(PassMessages, CorrelationWarningsInOrderWithTheirValues) {
  auto& f = pass_flags;
  f.condensation_mass_flux_warning = 2;
  f.condensation_mass_flux = 1234.567;
  f.condensation_reynolds_warning = 1;
  f.condensation_liquid_reynolds = 61.5;
  f.evaporation_mass_flux_warning = 1;
  f.evaporation_mass_flux = 12.345;
  f.evaporation_heat_flux_warning = 2;
  // 60.125 is exact in binary, a true tie at two decimals. The expected 60.13 therefore requires
  // rounding half away from zero; rounding half to even, as printf commonly does, would print
  // 60.12.
  f.evaporation_heat_flux = 60.125;
  LOG_CORRELATION_WARNINGS();
  EXPECT_EQ(written(),
            " Warning!\n"
            " Condensation HTC: the mass flux is greater than the correlation limit.\n"
            " Mass flux =  1234.57 kg/(m^2 s)\n"
            " Mass flux upper limit = 820 kg/(m^2 s)\n\n"
            " Warning!\n"
            " Condensation HTC: the liquid Reynolds number is lower than the correlation "
            "limit.\n"
            " Liquid REynolds number =      62.\n\n"
            " Warning\n"
            " Evaporation: the mass flux is lower than the correlation limit.\n"
            " Mass flux =    12.35 kg/(m^2 s)\n"
            " Mass flux lower limit = 70 kg/(m^2 s)\n\n"
            " Warning\n"
            " Evaporation: the heat flux is greater than the correlation limit.\n"
            " Heat flux = 60.13 kW/m^2\n"
            " Heat flux upper limit = 57.5 kW/m^2\n\n");
}

// Covers the opposite limit of the three groups that have two. The Reynolds number is set without
// its code, which shows that the code, not the value, decides whether a group is written.
TEST_F(PassMessages, OtherLowerLimitsAndNoWarningForCodeZero) {
  auto& f = pass_flags;
  f.condensation_mass_flux_warning = 1;
  f.condensation_mass_flux = 3.0;
  f.evaporation_mass_flux_warning = 2;
  f.evaporation_mass_flux = 701.0;
  f.evaporation_heat_flux_warning = 1;
  f.evaporation_heat_flux = 1.5;
  f.condensation_liquid_reynolds = 99999.0;  // code 0: no group
  LOG_CORRELATION_WARNINGS();
  EXPECT_EQ(written(),
            " Warning!\n"
            " Condensation HTC: the mass flux is lower than the correlation limit.\n"
            " Mass flux =     3.00 kg/(m^2 s)\n"
            " Mass flux lower limit = 4 kg/(m^2 s)\n\n"
            " Warning\n"
            " Evaporation: the mass flux is greater than the correlation limit.\n"
            " Mass flux =   701.00 kg/(m^2 s)\n"
            " Mass flux upper limit = 700 kg/(m^2 s)\n\n"
            " Warning\n"
            " Evaporation: the heat flux is lower than the correlation limit.\n"
            " Heat flux =  1.50 kW/m^2\n"
            " Heat flux lower limit = 2 kW/m^2\n\n");
}

TEST_F(PassMessages, PressureAndDischargeLines) {
  auto& f = pass_flags;
  f.intermediate_pressure_too_high = kCycleTrue;
  f.intermediate_pressure_too_low = kCycleTrue;  // the too-high line wins
  f.state3_error_b = kCycleTrue;
  f.state3_ierr_b = 3;
  // The text must appear in the log without trailing blanks, directly after the error number.
  f.state3_herr_b.assign("one or more inputs are out of range:");
  LOG_INTERMEDIATE_PRESSURE();
  // Equal to P10 counts as too low and stops; equal to P7 as too high.
  EXPECT_TRUE(LOG_INTERCOOLING_PRESSURE(300.0, 300.0, 1000.0));
  // The too-high case logs its line yet returns false, so false does not mean that the pressure is
  // within bounds; it means that the run need not stop. The next call, at 500 between 300 and
  // 1000, returns false and logs nothing.
  EXPECT_FALSE(LOG_INTERCOOLING_PRESSURE(1000.0, 300.0, 1000.0));
  EXPECT_FALSE(LOG_INTERCOOLING_PRESSURE(500.0, 300.0, 1000.0));
  LOG_STATE3_ERRORS();
  EXPECT_EQ(written(),
            " The assigned intermediate pressure is too high.\n"
            " The intercooling intermediate pressure is too low.\n"
            " The intercooling intermediate pressure is too high.\n"
            " State 3\n"
            " ierr = 3 one or more inputs are out of range:\n");
}

TEST_F(PassMessages, OneCircuitAdviceOnly) {
  struct Case {
    // A pointer to member lets the table name the flag to raise; it is applied to the global
    // record in the loop.
    std::int32_t PassFlags::*flag;
    const char* expected;
  };
  const Case cases[] = {
      {&PassFlags::evaporator_circuits_too_few,
       " The number of circuits appears to be too few since the refrigerant mass flux\n"
       " per evaporator circuit is too high for the employed heat transfer and\n"
       " pressure drop correlations. Consider increasing the number of refrigerant\n"
       " circuits or decreasing the cooling capacity either of which will in effect\n"
       " decrease the refrigerant mass flux per circuit.\n"},
      {&PassFlags::condenser_circuits_too_many,
       " The number of circuits appears to be too many since the refrigerant mass flux\n"
       " per condenser circuit is too low for the employed heat transfer and\n"
       " pressure drop correlations. Consider reducing the number of refrigerant\n"
       " circuits or increasing the cooling capacity either of which will in effect\n"
       " increase the refrigerant mass flux per circuit.\n"},
  };
  for (const Case& c : cases) {
    // Without this reset the second case would still have the evaporator flag of the first, and
    // its text would still be in the log.
    SetUp();
    pass_flags.*(c.flag) = kCycleTrue;
    // Raised together with the case's own flag to prove that the first match in the order ends the
    // advice.
    pass_flags.condenser_circuits_too_few = kCycleTrue;  // later in the order: not written
    LOG_CIRCUIT_ADVICE();
    EXPECT_EQ(written(), c.expected);
  }
}

// Written one after the other, the groups are separated by nothing but the blank line that ends
// each text.
TEST_F(PassMessages, MismatchGroups) {
  LOG_EXCHANGER_MISMATCH(Exchanger::evaporator);
  LOG_EXCHANGER_MISMATCH(Exchanger::condenser);
  EXPECT_EQ(written(), std::string(kEvaporatorMismatch) + kCondenserMismatch);
}

}  // namespace
}  // namespace vapron
