// The report's performance, compressor and system results on hand-made R134a state tables:
// every figure against the cycle formulas worked here, the section's lines against their
// formats, and the English report against the SI one through the unit constants.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cycle/api.h"
#include "cycle/records.h"
#include "platform/file_units.h"
#include "platform/fortran_format.h"
#include "properties/api.h"
#include "properties/storage.h"
#include "reports/cycle_report.h"
#include "reports/performance_results.h"
#include "tests/properties/setup_support.h"

namespace vapron {
namespace {

// Relative tolerance that expect_rel uses unless a check passes its own. The figures and the
// formulas take the same steps in double precision, so only rounding may separate them.
constexpr double kRel = 1e-12;
constexpr double kM = 100.0;  // g/mol, so that kJ/kg = (J/mol) / 100
constexpr double kKbtuh = 3.412322184485847;
// Btu/lb per kJ/kg for the state enthalpies, the single-precision value of 0.42993. kMotorBtuLb is
// that of 0.4299. The two differ by about 7e-5 of their value, far more than kRel, so swapping
// them fails the English checks.
constexpr double kBtuLb = 0.4299300014972687;
// Divides an SI specific volume to give the English one: 0.1 m^3/kg / 0.06243 = 1.602 ft^3/lb.
constexpr double kFt3Lb = 0.0624300017952919;
constexpr double kMotorBtuLb = 0.42989999055862427;

// Single-stage states 1-11 per mass: h kJ/kg, T K, P kPa.
constexpr std::array<double, 11> kH = {405, 400, 440, 440, 420, 260, 250, 250, 250, 395, 400};
// Entry i belongs to state i + 1. The differences used below are T(10) - T(9) = 2, T(5) - T(6) =
// 1, T(4) - T(5) = 10, T(7) - T(8) = 5 and T(1) - T(11) = 5.
constexpr std::array<double, 11> kT = {280, 282, 340, 330, 320, 319, 315, 310, 268, 270, 275};
// States 1 and 11 are both at 250 kPa, which the plain T(1) - T(11) superheat relies on. P(3)/P(2)
// is 1000 / 250 = 4.
constexpr std::array<double, 11> kP = {250, 250, 1000, 1000, 990, 985, 980, 980, 260, 255, 250};
constexpr std::array<double, 11> kQ = {998, 998, 998, 998, 1, 0, -998, -998, 0.2, 1, 998};

// The added absolute 1e-12 lets a figure be compared with an expected 0, where a purely relative
// tolerance would shrink to nothing. The low-stage flow of the cycles without a third stage is
// such a case.
void expect_rel(double actual, double expected, double rel = kRel) {
  EXPECT_NEAR(actual, expected, std::abs(expected) * rel + 1e-12) << "expected " << expected;
}

// The report writer converts the solver's states in place; each report starts from the
// solver's values again.
class KeepStates {
 public:
  KeepStates() : states_(state_point_arrays), extras_(extra_state_table) {}
  // Runs at the end of the scope, also when a helper returns early, so the global tables hold the
  // unconverted values again before the next report is made.
  ~KeepStates() {
    state_point_arrays = states_;
    extra_state_table = extras_;
  }
  // A copy would write the same snapshot back a second time when it ends, over whatever had been
  // stored in the tables in between.
  KeepStates(const KeepStates&) = delete;
  KeepStates& operator=(const KeepStates&) = delete;

 private:
  StatePointArrays states_;
  ExtraStateTable extras_;
};

// n must not be negative: the cast to size_t would turn it into a huge length.
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

class PerformanceResults : public ::testing::Test {
 protected:
  // Gives every test the same input. The state tables, stage values and map data are globals that
  // outlive a test, so they are reset here and not just filled. A test then changes only the
  // values it is about.
  void SetUp() override {
    setup_test::no_pending_requests();
    const setup_test::Result r = setup_test::setup({setup_test::fluid("r134a.fld")}, "IIR");
    // A fatal failure here makes googletest skip the test body, so no figures are computed on a
    // fluid that did not load.
    ASSERT_EQ(r.ierr, 0) << r.herr;
    args = CycleArguments{};
    args.mole_fractions[0] = 1.0;
    args.mass_fractions[0] = 1.0;
    // The report divides by this molar mass, so the round 100 g/mol, not that of the fluid, keeps
    // the per-mass figures easy to work by hand.
    args.molar_mass = kM;
    args.condenser_basis = 1;
    args.isentropic_efficiency = {0.7, 0.7};
    args.motor_efficiency = {0.8, 0.8};
    args.volumetric_efficiency = {0.9, 0.9};
    args.capacity = 10.0;
    // The indoor fan's heat adds to the capacity, 10 + 0.5 = 10.5 kW at the evaporator. The three
    // parasitic powers add up to 1.0 kW, so the total power is that of the compressor plus 1.
    args.indoor_fan_power = 0.5;
    args.outdoor_fan_power = 0.3;
    args.controls_power = 0.2;
    // Serves as a default here: figures() and lines() put their own flag into the copy they work
    // on.
    args.unit_flag = 2;
    args.compressor_input_mode = 1;
    // Entries 0 and 2 differ so that the multi-stage test can tell which efficiency divided the
    // work of a stage.
    args.stage_motor_efficiency = {0.8, 0.0, 0.75, 0.0};
    stage_values = StageValues{};
    extra_state_table = ExtraStateTable{};
    compressor_map_data = CompressorMapData{};
    auto& sp = state_point_arrays;
    sp = StatePointArrays{};
    for (std::size_t i = 0; i < 11; ++i) {
      // The tables are per mole: 405 kJ/kg at state 1 is stored as 405 * 100 = 40500 J/mol.
      sp.enthalpy[i] = kH[i] * kM;
      sp.temperature[i] = kT[i];
      sp.pressure[i] = kP[i];
      // Each state has a volume of its own, so a figure that took the volume of the wrong state
      // would miss its expected value.
      sp.volume[i] = 5.0 + static_cast<double>(i);
      sp.entropy[i] = 1.5 * kM;
      sp.quality[i] = kQ[i];
    }
    sp.volume[1] = 10.0;  // v(2) = 0.1 m^3/kg
    // The process id and the test name keep tests that run at the same time out of each other's
    // folder.
    dir = std::filesystem::temp_directory_path() /
          ("vapron_perf_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Extra state k (1-11): h kJ/kg, P kPa.
  static void extra(int k, double h, double p) {
    auto& e = extra_state_table;
    const auto i = static_cast<std::size_t>(k - 1);
    e.enthalpy[i] = h * kM;
    e.pressure[i] = p;
    e.temperature[i] = 300.0;
    e.volume[i] = 1.0;
    e.entropy[i] = 1.5 * kM;
    e.phase_molar_mass[0] = e.phase_molar_mass[1] = e.phase_molar_mass[2] = kM;
    e.phase_molar_mass[3] = e.phase_molar_mass[4] = e.phase_molar_mass[5] = kM;
  }

  // The finish and the figures in the unit system of `flag` on copies of today's input.
  PerformanceFigures figures(int flag) {
    // Declared first and so destroyed last: the states go back after everything that works on the
    // converted ones is finished.
    const KeepStates keep;
    CycleArguments copy = args;
    copy.unit_flag = flag;
    StateTableArguments a = state_table_arguments(copy);
    // Has to come before the figures, which are computed from the finished and converted tables.
    FINISH_STATE_TABLE(a);
    // The 0 stands where lines() passes its file unit; this path computes figures and writes no
    // section.
    CycleReportContext c{a, 0, flag};
    PerformanceFigures f;
    COMPUTE_PERFORMANCE_FIGURES(c, f);
    // Each call overwrites the table, so a test that reads it sees the result of its last
    // figures() call.
    table = copy.performance_table;
    return f;
  }

  // The section's lines in the unit system of `flag`.
  std::vector<std::string> lines(int flag) {
    const KeepStates keep;
    CycleArguments copy = args;
    copy.unit_flag = flag;
    StateTableArguments a = state_table_arguments(copy);
    FINISH_STATE_TABLE(a);
    // The labels are set for this flag before the section is written, or the lines could carry the
    // units of an earlier report.
    SET_REPORT_UNIT_LABELS(flag);
    const std::string path = (dir / "section.txt").string();
    const int unit = platform::first_free_unit();
    EXPECT_TRUE(platform::open_new(unit, path));
    CycleReportContext c{a, unit, flag};
    PerformanceFigures f;
    COMPUTE_PERFORMANCE_FIGURES(c, f);
    WRITE_PERFORMANCE_RESULTS(c, f);
    // Closed before reading, so that the whole section is in the file when the stream opens it.
    platform::close(unit);
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    // A test may call lines() more than once with this same path, and the unit is opened as a new
    // file each time.
    std::filesystem::remove(path);
    return out;
  }

  CycleArguments args;
  std::array<double, 12> table{};
  std::filesystem::path dir;
};

// With motor heats of 4 and 3 kJ/kg the work is 40 / 0.8 = 50, the cooling COP (150 - 4) / 50 =
// 2.92 and the heating COP (190 + 3) / 50 = 3.86.
TEST_F(PerformanceResults, SingleStageFiguresFollowTheCycleFormulas) {
  stage_values.qme = 4.0;
  stage_values.qmc = 3.0;
  const PerformanceFigures f = figures(2);
  // The isentropic efficiency of 0.7 does not enter: the enthalpies of states 2 and 3 are given,
  // so only the motor efficiency is left to divide by.
  const double w = (440.0 - 400.0) / 0.8;
  const double qe = 400.0 - 250.0, qc = 440.0 - 250.0;
  expect_rel(f.work, w);
  // The heat itself stays free of the motor heat; only the COPs, capacities and flows use the net
  // 146 kJ/kg.
  expect_rel(f.evaporator_heat, qe);
  expect_rel(f.condenser_heat, qc);
  expect_rel(f.cooling_cop, (qe - 4.0) / w);
  expect_rel(f.heating_cop, (qc + 3.0) / w);
  expect_rel(f.evaporator_glide, 2.0);
  expect_rel(f.condenser_glide, 1.0);
  expect_rel(f.condenser_superheat, 10.0);
  expect_rel(f.llsl_subcooling, 5.0);
  expect_rel(f.llsl_superheat, 5.0);  // no suction-line pressure drop: T(1) - T(11)
  expect_rel(f.pressure_ratio, 4.0);
  expect_rel(f.cooling_volumetric_capacity, (qe - 4.0) * 0.9 / 0.1);
  expect_rel(f.heating_volumetric_capacity, (qc + 3.0) * 0.9 / 0.1);

  const double qe_flow = 10.0 + 0.5;
  // 10.5 kW / 146 kJ/kg = 0.0719 kg/s. The motor heat lowers what a kilogram takes up in the
  // evaporator, so it raises the flow.
  const double me = qe_flow / (qe - 4.0);
  const double pc = w * me, ptot = 0.3 + 0.5 + 0.2 + pc;
  const double qc_flow = qc * qe_flow / (qe - 4.0);
  const double hm = 3.0 * me;
  expect_rel(f.evaporator_mass_flow, me);
  expect_rel(f.total_mass_flow, me);
  expect_rel(f.evaporator_mass_flow_si, me);
  expect_rel(f.compressor_power, pc);
  expect_rel(f.total_power, ptot);
  expect_rel(f.suction_volume_flow, me * 1000.0 * 0.1);
  expect_rel(f.suction_volume_flow_hourly, me * 3600.0 * 0.1);
  expect_rel(f.evaporator_heat_flow, qe_flow);
  // The fan heat that was added to the evaporator's load comes off again, which leaves the
  // capacity asked for.
  expect_rel(f.system_cooling, 10.0);
  expect_rel(f.condenser_heat_flow, qc_flow);
  expect_rel(f.condenser_duty, qc_flow + 0.3);
  expect_rel(f.condenser_motor_heat_flow, hm);
  expect_rel(f.system_heating, qc_flow + 0.3 + hm);
  expect_rel(f.system_cooling_cop, 10.0 / ptot);
  expect_rel(f.system_heating_cop, (qc_flow + 0.3 + hm) / ptot);
  expect_rel(table[0], me);  // the line sizing's mass flow
  expect_rel(table[6], 10.0 / ptot);
  expect_rel(table[9], (qc_flow + 0.3 + hm) / ptot);
}

// Both reports start from the same states because figures() restores them. The English call comes
// second on purpose: the last check reads the table that it leaves behind.
TEST_F(PerformanceResults, EnglishReportIsTheSiReportConverted) {
  stage_values.qme = 4.0;
  stage_values.qmc = 3.0;
  const PerformanceFigures si = figures(2);
  const PerformanceFigures en = figures(0);
  // per mass: the state enthalpies with their constant, the motor heat with its own
  expect_rel(en.evaporator_heat, si.evaporator_heat * kBtuLb);
  // Each part is converted with its own constant: 150 * 0.42993 - 4 * 0.4299 = 62.77 Btu/lb.
  // Converting the net 146 in one step would miss the tolerance.
  expect_rel(en.printed_evaporator_heat, si.evaporator_heat * kBtuLb - 4.0 * kMotorBtuLb);
  expect_rel(en.printed_condenser_heat, si.condenser_heat * kBtuLb + 3.0 * kMotorBtuLb);
  expect_rel(en.work, si.work * kBtuLb);
  const std::array<std::array<double, 2>, 5> differences = {{
      {en.evaporator_glide, si.evaporator_glide},
      {en.condenser_glide, si.condenser_glide},
      {en.condenser_superheat, si.condenser_superheat},
      {en.llsl_subcooling, si.llsl_subcooling},
      {en.llsl_superheat, si.llsl_superheat}}};
  // A temperature difference takes the factor 1.8 but not the offset of 32. The tolerance is wider
  // because subtracting two values of some hundred degrees loses digits.
  for (const auto& [e, s] : differences) expect_rel(e, s * 1.8, 1e-9);
  expect_rel(en.pressure_ratio, si.pressure_ratio);
  expect_rel(en.cooling_volumetric_capacity,
             en.printed_evaporator_heat * 0.9 / (0.1 / kFt3Lb));
  // heat flows in kBtu/h, powers in kW, COPs ratios in both
  expect_rel(en.evaporator_heat_flow, si.evaporator_heat_flow * kKbtuh);
  expect_rel(en.system_cooling, si.system_cooling * kKbtuh);
  const double re = en.printed_evaporator_heat;
  const double me = en.evaporator_heat_flow * 1000.0 / re;  // lb/h
  expect_rel(en.evaporator_mass_flow, me);
  expect_rel(en.condenser_heat_flow, en.condenser_heat * en.evaporator_heat_flow / re);
  expect_rel(en.condenser_motor_heat_flow, 3.0 * kMotorBtuLb * me / 1000.0);
  // 3412.32 Btu/h make one kW. The power stays in kW in the English report as well, here about 3.6
  // kW as in SI.
  expect_rel(en.compressor_power, en.work * me / 3412.322184485847);
  expect_rel(en.total_power, 0.3 + 0.5 + 0.2 + en.compressor_power);
  expect_rel(en.suction_volume_flow, me * (0.1 / kFt3Lb) / 60.0);
  expect_rel(en.suction_volume_flow_hourly, me * (0.1 / kFt3Lb));
  // A ton of refrigeration is 12 kBtu/h, so 35.83 kBtu/h are 2.99 tons.
  expect_rel(en.suction_volume_flow_per_ton, en.suction_volume_flow / (en.evaporator_heat_flow / 12.0));
  expect_rel(en.system_cooling_cop, en.system_cooling / kKbtuh / en.total_power);
  expect_rel(en.system_heating_cop, en.system_heating / kKbtuh / en.total_power);
  expect_rel(en.cooling_cop, en.printed_evaporator_heat / en.work);
  expect_rel(en.heating_cop, en.printed_condenser_heat / en.work);
  // the exchangers' mass fluxes need kg/s in every report
  expect_rel(en.evaporator_mass_flow_si, si.evaporator_mass_flow, 1e-12);
  expect_rel(en.total_mass_flow_si, si.total_mass_flow, 1e-12);
  expect_rel(table[0], me);
}

// Multi-stage cycles in SI: mass flows, work, per-mass condenser heat and the stage ratios.
TEST_F(PerformanceResults, MultiStageCyclesUseTheirOwnFlows) {
  struct Case {
    const char* name;
    int economizer, intercooled;
    double p2;  // second intermediate pressure
  };
  for (const Case& k : {Case{"two-stage economizer", kCycleTrue, kCycleFalse, 0.0},
                        Case{"three-stage economizer", kCycleTrue, kCycleFalse, 500.0},
                        Case{"intercooled", kCycleFalse, kCycleTrue, 0.0}}) {
    // args lives on from one case to the next, so each case sets all three selectors, also those
    // it turns off.
    SCOPED_TRACE(k.name);
    args.economizer = k.economizer;
    args.intercooled = k.intercooled;
    args.intermediate_pressure_2 = k.p2;
    stage_values.x1 = 0.2;
    stage_values.x2 = 0.25;  // upper separator
    stage_values.x3 = 0.1;   // lower separator
    stage_values.qme = 2.0;
    // Every case gets all seven extra states, though each cycle reads only some of them. Their
    // pressures differ, so a ratio formed with the wrong state shows.
    extra(1, 420, 400);  // 2a
    extra(2, 410, 410);  // 2b
    extra(3, 425, 500);  // 2c
    extra(4, 415, 520);  // 2d
    extra(5, 430, 700);  // 2e
    extra(6, 420, 710);  // 2f
    extra(7, 300, 450);  // 8a
    const PerformanceFigures si = figures(2);
    const PerformanceFigures en = figures(0);

    const double qe = 400.0 - 250.0, re = qe - 2.0;
    const double me = 10.5 / re;
    double mm = 0.0, mt = 0.0, w = 0.0, low = 0.0, high = 0.0;
    if (k.economizer == kCycleTrue && k.p2 < 1.0) {
      // The separator sends 0.2 of the total flow past the evaporator, so the total is me / 0.8 =
      // 1.25 me. The work per evaporator mass is then (20 + 30 * 1.25) / 0.8 = 71.875 kJ/kg.
      mt = me / (1.0 - 0.2);
      w = ((420.0 - 400.0) + (440.0 - 410.0) * mt / me) / 0.8;
      low = 1000.0 / 250.0;
    } else if (k.economizer == kCycleTrue) {
      // Two separators in a row: the lower one gives mm = 1.111 me, the upper one mt = mm / 0.75 =
      // 1.481 me. Each enthalpy rise is weighted with the flow that passes it.
      mm = me / (1.0 - 0.1);
      mt = mm / (1.0 - 0.25);
      // the second cylinder compresses from its inlet 2d to 2e
      w = ((420.0 - 400.0) + (425.0 - 410.0) * mm / me) / 0.8 +
          ((430.0 - 415.0) * mm / me + (440.0 - 420.0) * mt / me) / 0.75;
      low = 500.0 / 250.0;
      high = 1000.0 / 520.0;
    } else {
      // Energy balance of the intercooler with states 8a, 2a and 2b: mt / me = 120 / 110 = 1.0909.
      // The work is 20 / 0.8 + 30 * 1.0909 / 0.75 = 68.64 kJ/kg.
      mt = me * (300.0 - 420.0) / (300.0 - 410.0);
      w = (420.0 - 400.0) / 0.8 + (440.0 - 410.0) * (mt / me) / 0.75;
      low = 400.0 / 250.0;
      // The 500 kPa is the pressure of extra state 2c; the second intermediate pressure is 0 in
      // this case.
      high = 1000.0 / 500.0;
    }
    expect_rel(si.evaporator_mass_flow, me);
    expect_rel(si.low_stage_mass_flow, mm);
    expect_rel(si.total_mass_flow, mt);
    expect_rel(si.work, w);
    expect_rel(si.condenser_heat, (440.0 - 250.0) * mt / me);
    expect_rel(si.cooling_cop, re / w);
    expect_rel(si.low_stage_pressure_ratio, low);
    expect_rel(si.high_stage_pressure_ratio, high);
    expect_rel(si.compressor_power, w * me);
    // English flows in lb/h, the SI copies the SI report's flows
    expect_rel(en.total_mass_flow, en.evaporator_mass_flow * mt / me);
    expect_rel(en.evaporator_mass_flow_si, me, 1e-12);
    expect_rel(en.total_mass_flow_si, mt, 1e-12);
  }
}

// With a pressure drop between states 11 and 1, T(1) - T(11) would mix in the cooling by
// throttling. State 1 is therefore taken at its enthalpy to P(11), where the flash gives back 284
// K, and 284 - 280 = 4 K remain.
TEST_F(PerformanceResults, SuctionSuperheatTakesTheSuctionGasToTheEvaporatorPressure) {
  // State 1 at 290 kPa with the enthalpy that R134a has at 284 K and 300 kPa.
  double d = 0, dl = 0, dv = 0, q = 0, e = 0, h = 0, s = 0, cv = 0, cp = 0, w = 0;
  std::array<double, kMaxComponents> x{}, y{};
  int ierr = 0;
  ErrorText herr;
  TPFLSH(284.0, 300.0, args.mole_fractions.data(), d, dl, dv, x.data(), y.data(), q, e, h, s, cv,
         cp, w, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.message();
  auto& sp = state_point_arrays;
  // The flash returns J/mol, the unit of the table, so kM is not applied.
  sp.enthalpy[0] = h;
  sp.pressure[0] = 290.0;
  sp.pressure[10] = 300.0;
  sp.temperature[10] = 280.0;
  sp.temperature[7] = sp.temperature[6] - 0.00005;  // prints as 0
  const PerformanceFigures si = figures(1);
  EXPECT_NEAR(si.llsl_superheat, 4.0, 1e-6);
  EXPECT_EQ(si.llsl_subcooling, 0.0);
  const PerformanceFigures en = figures(0);
  EXPECT_NEAR(en.llsl_superheat, 4.0 * 1.8, 2e-6);
}

// A flash that fails leaves no temperature to subtract: the superheat is 0, not a value
// from a failed iteration.
TEST_F(PerformanceResults, FailedSuctionFlashGivesNoSuperheat) {
  auto& sp = state_point_arrays;
  sp.pressure[10] = 1.0e9;  // far beyond the fluid's range
  double t = 0, d = 0, dl = 0, dv = 0, q = 0, e = 0, s = 0, cv = 0, cp = 0, w = 0;
  std::array<double, kMaxComponents> x{}, y{};
  int ierr = 0;
  ErrorText herr;
  PHFLSH(sp.pressure[10], sp.enthalpy[0], args.mole_fractions.data(), t, d, dl, dv, x.data(),
         y.data(), q, e, s, cv, cp, w, ierr, herr);
  // Makes sure that the flash does fail at this pressure; otherwise the 0 below would prove
  // nothing.
  ASSERT_NE(ierr, 0);
  const PerformanceFigures si = figures(2);
  EXPECT_EQ(si.llsl_superheat, 0.0);
}

// Without motor heats the numbers come out round: 10.5 / 150 = 0.07 kg/s, 50 * 0.07 = 3.5 kW at
// the compressor, 4.5 kW in total and a system COP of 10 / 4.5 = 2.222. A line of one blank and an
// empty line count as different.
TEST_F(PerformanceResults, SingleStageSectionLayout) {
  const std::vector<std::string> expected = {
      " ",
      blanks(5) + "Work =" + "  50.00" + " kJ/kg " + "   Qevap =" + " 150.00" + " kJ/kg " +
          "   Qcond =" + " 190.00" + " kJ/kg ",
      blanks(28) + "COPc  =" + "   3.000" + "         COPh  =" + "   3.800",
      blanks(5) + "Two-phase glide:  evaporator =" + "   2.0" + " K" + blanks(5) + "condenser =" +
          "   1.0" + " K",
      " " + blanks(4) + "Condenser superheat" + blanks(10) + "=" + "  10.0" + " K" + blanks(5) +
          "P(3)/P(2) =" + "   4.00",
      " " + blanks(4) + "Liquid line subcooling due to llsl heat transfer" + blanks(5) + "=" +
          "   5.0" + " K",
      " " + blanks(4) + "Suction vapor superheat due to llsl heat transfer    =" + "   5.0" +
          " K",
      blanks(5) + "Volumetric capacity:" + blanks(5) + "cooling" + blanks(17) + "heating",
      " " + blanks(7) + "@ vol. eff. = " + "0.90" + blanks(2) + "  1350.0" + " kJ/m^3  " +
          blanks(7) + "  1710.0" + " kJ/m^3  ",
      "",
      " ",
      " ---------------------COMPRESSOR AND SYSTEM RESULTS---------------------------",
      "",
      " Compressor power            =   3.500 kW",
      " Compressor COP: COPc        =   3.000" + blanks(17) + "COPh =   3.800",
      " Compr. suc. vol. flow rate  =  25.200 m^3/h",
      " ",
      " Refrigerant mass flow rate  = 7.0000E-02 kg/s" + blanks(2) + "Total power =   4.500 kW",
      " Cooling capacity: evaporator=  10.500 kW    " + blanks(6) + "system   =  10.000 kW    ",
      " Heating capacity: condenser =  13.300 kW    " + blanks(6) + "system   =  13.600 kW    ",
      " " + blanks(6) + "System COP: COPc,sys  =   2.222" + blanks(13) + "COPh,sys =   3.022",
  };
  const std::vector<std::string> got = lines(2);
  // Fatal, because the loop below indexes expected with the line numbers of got.
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "line " << i;
}

// The lines that change with the cycle kind, the unit system and the compressor mode.
TEST_F(PerformanceResults, SectionVariants) {
  // Transcritical, English, map mode with the capacity given: gas-cooler texts, one glide,
  // the ratio alone, the efficiency and multiplier lines.
  args.condenser_basis = 4;
  args.compressor_input_mode = 2;
  compressor_map_data.capacity_selector = 1;
  compressor_map_data.capacity = 10.0;
  std::vector<std::string> got = lines(0);
  // Compares whole lines. It holds got by reference, so after got is filled again it searches the
  // second report.
  auto has = [&got](const std::string& line) {
    for (const std::string& g : got) {
      if (g == line) return true;
    }
    return false;
  };
  // Returns the first line with this beginning, or an empty text. A find() in the empty text gives
  // npos, so a missing line fails those checks too, while comparing with "" tests that a line is
  // absent.
  auto starts = [&got](const std::string& head) {
    for (const std::string& g : got) {
      if (g.starts_with(head)) return g;
    }
    return std::string();
  };
  EXPECT_NE(starts(blanks(5) + "Work =").find("   Qgc   ="), std::string::npos);
  EXPECT_EQ(starts(blanks(5) + "Two-phase glide:"),
            blanks(5) + "Two-phase glide:  evaporator =" + "   3.6" + " F");
  EXPECT_TRUE(has(" " + blanks(4) + "P(3)/P(2) =   4.00"));
  EXPECT_TRUE(has(" Isentropic efficiency =   0.700"));
  // Qe = 10 kW + 0.5 kW indoor fan; the multiplier is Qe over the capacity argument
  EXPECT_TRUE(has(" System capacity multiplier    =   1.05"));
  EXPECT_NE(starts(" Cooling capacity: evaporator =  35.829 kBtu/h"), "");
  EXPECT_NE(starts(" Heating capacity: gas cooler ="), "");
  EXPECT_NE(starts(" Compr. suc. vol. flow rate  =").find(" ft^3/h"), std::string::npos);
  // English mass flow: F8.1 lb/h, five blanks, the total power
  const double me = 10.5 * kKbtuh * 1000.0 / ((400.0 - 250.0) * kBtuLb);
  EXPECT_TRUE(has(" Refrigerant mass flow rate =" + fortran::format_f(me, 8, 1) + " lb/h" +
                  blanks(5) + "Total power =   4.500 kW"));

  // Three-stage economizer, SI: the note, the stage ratios and the three flow lines; no llsl
  // or volumetric lines.
  args.condenser_basis = 1;
  args.compressor_input_mode = 1;
  args.economizer = kCycleTrue;
  args.intermediate_pressure_2 = 500.0;
  stage_values.x2 = 0.25;
  stage_values.x3 = 0.1;
  // Pressures 500 to 1100 kPa in steps of 100, which puts 2c at 700 and 2d at 800 for the two
  // stage ratios.
  for (int k = 1; k <= 7; ++k) extra(k, 420, 400.0 + 100.0 * k);
  got = lines(1);
  EXPECT_TRUE(has("Note: Work, Qevap and Qcond are based on per unit mass through the evaporator"));
  EXPECT_NE(starts(" " + blanks(4) + "Condenser superheat").find("P2c/P(2) =   2.80"),
            std::string::npos);  // 700 / 250
  EXPECT_TRUE(has(" " + blanks(47) + "P(3)/P2d =   1.25"));  // 1000 / 800
  const double me_si = 10.5 / 150.0;
  EXPECT_TRUE(has(" Refrigerant mass flow rate through evaporator =" +
                  fortran::format_e(me_si, 11, 4, 1) + " kg/s"));
  EXPECT_TRUE(has(" Refrigerant mass flow rate through low pressure stage =" +
                  fortran::format_e(me_si / 0.9, 11, 4, 1) + " kg/s"));
  // 0.07 / 0.9 / 0.75 = 0.1037 kg/s, printed as 1.0370E-01 after the two separators' vapor is
  // added.
  EXPECT_NE(starts(" Total refrig mass flow rate =" +
                   fortran::format_e(me_si / 0.9 / 0.75, 11, 4, 1) + " kg/s" + blanks(2) +
                   "Total power ="),
            "");
  EXPECT_EQ(starts(" " + blanks(4) + "Liquid line"), "");
  EXPECT_EQ(starts(blanks(5) + "Volumetric capacity"), "");
}

}  // namespace
}  // namespace vapron
