// The state-table finish on hand-made molar tables for R134a: per-mass values, the head of
// ExtraStateTable, mass flows, work, loads and COPs of the four cycle kinds, the unit systems,
// the compressor-map capacity modes and the figures whose divisor is zero.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "cycle/api.h"
#include "cycle/records.h"
#include "properties/api.h"
#include "properties/storage.h"
#include "tests/properties/setup_support.h"

namespace vapron {
namespace {

// Tight because the expected values repeat the same arithmetic in double precision. Checks against
// rounded factors pass a wider tolerance.
constexpr double kRel = 1e-12;

// Made-up molar state points 1-11 (J/mol, L/mol, J/(mol K)) of a single-stage cycle.
constexpr std::array<double, 11> kH = {40000, 40500, 46000, 46000, 42000, 25000,
                                        24000, 24000, 24000, 39000, 40000};
// 998 and -998 lie outside the 0 to 1 range and mark single-phase points. The finish must clamp
// them to 1 and 0 and leave 0.3 as it is.
constexpr std::array<double, 11> kQ = {998, 998, 998, 998, 1, 0, -998, -998, 0.3, 1, 998};

// For an expected value of 0 the bound shrinks to 1e-300, which in practice demands exactly zero.
void expect_rel(double actual, double expected, double rel = kRel) {
  EXPECT_NEAR(actual, expected, std::abs(expected) * rel + 1e-300) << "expected " << expected;
}

// SetUp rebuilds the arguments and every global record the tests prepare. The finish converts
// values in place, so a test that runs it more than once calls SetUp again before each further
// run.
class StateTableFinish : public ::testing::Test {
 protected:
  void SetUp() override {
    setup_test::no_pending_requests();
    const setup_test::Result r = setup_test::setup({setup_test::fluid("r134a.fld")}, "IIR");
    ASSERT_EQ(r.ierr, 0) << r.herr;
    ASSERT_EQ(component_selection.nc, 1);
    args = CycleArguments{};
    args.mole_fractions[0] = 1.0;
    args.mass_fractions[0] = 1.0;
    // Taken from the engine instead of being typed in, so the expected per-mass values use the
    // same molar mass as the arguments. The mole fractions must be filled first.
    m = MIXTURE_MOLAR_MASS(args.mole_fractions.data());
    ASSERT_GT(m, 100.0);
    args.molar_mass = m;
    args.evaporating_temperature = 275.0;
    args.condensing_temperature = 315.0;
    args.condenser_basis = 1;
    args.suction_line_drop = 1.0;
    args.discharge_line_drop = 2.0;
    args.motor_efficiency = {0.9, 0.9};
    args.volumetric_efficiency = {0.95, 0.95};
    args.capacity = 10.0;
    args.indoor_fan_power = 0.5;
    args.outdoor_fan_power = 0.7;
    args.controls_power = 0.2;
    args.unit_flag = 2;
    args.compressor_input_mode = 1;
    // Slots 0 and 2 belong to the first and second stage. They differ from the 0.9 and 0.95 above,
    // so using the single-stage efficiencies in a two-stage cycle shows up in the figures.
    args.stage_motor_efficiency = {0.8, 0.0, 0.85, 0.0};
    args.stage_volumetric_efficiency = {0.7, 0.0, 0.6, 0.0};
    // Marks the slots the finish does not write; slot 10 must still hold -1 afterwards.
    args.performance_table.fill(-1.0);
    stage_values = StageValues{};
    // Motor heat per kg of evaporator flow: qme is taken off the refrigerating effect, and qmc
    // enters only the heating figure in slot 9.
    stage_values.qme = 5.0;
    stage_values.qmc = 3.0;
    extra_state_table = ExtraStateTable{};
    compressor_map_data = CompressorMapData{};
    auto& sp = state_point_arrays;
    sp = StatePointArrays{};
    for (std::size_t i = 0; i < 11; ++i) {
      // Each point gets its own pressure, temperature, volume and entropy, so a mixed-up index
      // fails. The values need not form a real R134a state, since the tests check arithmetic only.
      sp.pressure[i] = 300.0 + 10.0 * static_cast<double>(i);
      sp.temperature[i] = 270.0 + static_cast<double>(i);
      sp.enthalpy[i] = kH[i];
      sp.volume[i] = 0.1 * static_cast<double>(i + 1);
      sp.entropy[i] = 150.0 + static_cast<double>(i);
      sp.quality[i] = kQ[i];
    }
  }

  // Extra state k (1-12), molar.
  static void extra(int k, double h, double q = 0.5) {
    auto& e = extra_state_table;
    const auto i = static_cast<std::size_t>(k - 1);
    // The other properties follow from k, so tests can state them directly: extra state 7 has
    // volume 0.05 * 7 = 0.35 and entropy 167.
    e.enthalpy[i] = h;
    e.entropy[i] = 160.0 + k;
    e.volume[i] = 0.05 * k;
    e.pressure[i] = 400.0 + k;
    e.temperature[i] = 280.0 + k;
    e.quality[i] = q;
  }

  void finish() {
    // The record refers back to args: the tests read the results from args after this local has
    // gone.
    StateTableArguments a = state_table_arguments(args);
    FINISH_STATE_TABLE(a);
  }

  // The SI figures from the per-mass effect, work and flow ratio.
  struct Expected {
    double re, w, ratio, qc;  // per mass, qc per unit evaporator flow
  };
  // q is the net capacity and qe the evaporator load, which is q plus the evaporator-side
  // auxiliary power. Everything is scaled from the evaporator flow qe / re; the compressor flow is
  // that times ratio.
  void expect_si_figures(const Expected& x, double q, double qe, double evap_aux,
                         double cond_aux) {
    const double mflow = qe / x.re;
    const double pel = x.w * mflow;
    const double qc_load = x.qc * qe / x.re;
    const double qct = cond_aux + qc_load;
    const double pt = cond_aux + evap_aux + args.controls_power + pel;
    const auto& t = args.performance_table;
    expect_rel(args.evaporator_mass_flow, mflow);
    expect_rel(args.refrigerant_mass_flow, mflow * x.ratio);
    expect_rel(args.evaporator_load, qe);
    expect_rel(args.condenser_load, qct);
    expect_rel(args.performance_objective, x.re / x.w);
    expect_rel(t[0], mflow);
    // L/mol over g/mol is m3/kg, so the factor 1000 gives L/s at point 2.
    expect_rel(t[1], state_point_arrays.volume[1] * 1000.0 * mflow);
    expect_rel(t[2], pel);
    expect_rel(t[3], pt);
    expect_rel(t[4], qe);
    expect_rel(t[5], q);
    // Net capacity over total power, fans and controls included, whereas performance_objective is
    // the refrigerant-only re / w.
    expect_rel(t[6], q / pt);
    expect_rel(t[7], qc_load);
    expect_rel(t[8], qct);
    expect_rel(t[9], (stage_values.qmc * mflow + qct) / pt);
    EXPECT_EQ(t[10], -1.0);  // never written
  }

  CycleArguments args;
  double m = 0.0;
};

TEST_F(StateTableFinish, SingleStagePerMassValuesHeadAndFigures) {
  finish();
  const auto& sp = state_point_arrays;
  const auto& e = extra_state_table;
  for (std::size_t i = 0; i < 11; ++i) {
    SCOPED_TRACE(i + 1);
    expect_rel(sp.enthalpy[i], kH[i] / m);
    expect_rel(sp.volume[i], 0.1 * static_cast<double>(i + 1) / m);
    expect_rel(sp.entropy[i], (150.0 + static_cast<double>(i)) / m);
    EXPECT_EQ(sp.temperature[i], 270.0 + static_cast<double>(i));  // pure: no recompute
    EXPECT_EQ(e.head_temperature[i], 270.0 + static_cast<double>(i));
    EXPECT_EQ(e.head_pressure[i], 300.0 + 10.0 * static_cast<double>(i));
    EXPECT_EQ(e.head_enthalpy[i], kH[i]);
    // The head is mixed: its enthalpy stays molar while its volume is per mass.
    expect_rel(e.head_specific_volume[i], 0.1 * static_cast<double>(i + 1) / m);
  }
  const std::array<double, 11> clamped = {1, 1, 1, 1, 1, 0, 0, 0, 0.3, 1, 1};
  for (std::size_t i = 0; i < 11; ++i) EXPECT_EQ(sp.quality[i], clamped[i]) << i + 1;
  // Point 12 and the unused extra states are left alone.
  EXPECT_EQ(sp.enthalpy[11], kUnsetStateValue);
  EXPECT_EQ(e.enthalpy[0], 0.0);

  // The 5 kJ/kg of motor heat released in the evaporator uses up part of the effect: about 156.8 -
  // 5 = 151.8 kJ/kg.
  const double re = (40000.0 - 24000.0) / m - 5.0;
  const double w = (46000.0 - 40500.0) / m / 0.9;
  // The load is 10 + 0.5 = 10.5 kW, so the flow is 10.5 / 151.8 = 0.0692 kg/s. Compressor power is
  // 59.9 * 0.0692 = 4.14 kW, total power 5.54 kW and the system figure 1.80.
  expect_si_figures({re, w, 1.0, (46000.0 - 24000.0) / m}, 10.0, 10.5, 0.5, 0.7);
  EXPECT_EQ(args.evaporator_mass_flow, args.refrigerant_mass_flow);
  EXPECT_EQ(args.compressor_input_mode, 1);
  EXPECT_EQ(unit_labels.specific_entropy.full(), "(kJ/kg K) ");
  EXPECT_EQ(unit_labels.mass_flow.full(), "kg/s");
}

TEST_F(StateTableFinish, OneFlashTankStreamsAndFigures) {
  args.economizer = kCycleTrue;
  args.intermediate_pressure_1 = 500.0;
  args.intermediate_pressure_2 = 0.5;  // below 1 kPa: one tank
  stage_values.x1 = 0.2;
  // Flash vapour and liquid get different molar masses, impossible for a pure fluid, so that each
  // check reveals which divisor was used.
  extra_state_table.phase_molar_mass = {100.0, 104.0, 0, 0, 0, 0};
  extra(1, 45000.0, 998.0);
  extra(2, 44000.0, -998.0);
  extra(7, 41000.0, 1.0);
  extra(8, 20000.0, 0.0);
  finish();
  const double w1 = 100.0, w2 = 104.0;
  const auto& sp = state_point_arrays;
  const auto& e = extra_state_table;
  // Points 1, 2, 9, 10 and 11 carry the liquid stream that feeds the evaporator; points 3, 4 and 7
  // below carry the full stream.
  for (std::size_t i : {0u, 1u, 8u, 9u, 10u}) expect_rel(sp.enthalpy[i], kH[i] / w2);
  for (std::size_t i : {2u, 3u, 6u}) expect_rel(sp.enthalpy[i], kH[i] / m);
  expect_rel(sp.volume[1], 0.2 / w2);
  // The head divides by the overall molar mass whatever the stream, so this value differs from
  // volume[1] above.
  expect_rel(e.head_specific_volume[1], 0.2 / m);
  expect_rel(e.enthalpy[0], 45000.0 / w2);
  expect_rel(e.entropy[0], 161.0 / w2);
  expect_rel(e.enthalpy[1], 44000.0 / m);
  expect_rel(e.enthalpy[6], 41000.0 / w1);
  expect_rel(e.volume[6], 0.35 / w1);
  expect_rel(e.enthalpy[7], 20000.0 / w2);
  EXPECT_EQ(e.quality[0], 1.0);
  EXPECT_EQ(e.quality[1], 0.0);
  EXPECT_EQ(args.volumetric_efficiency[0], 0.7);

  // This 0.8 is 1 - x1: for each kg through the evaporator, 1.25 kg pass the second compression
  // and the condenser.
  const double ratio = 1.0 / 0.8;
  // The closing 0.8 is the first stage's motor efficiency, not 1 - x1. With one tank it applies to
  // both compression steps.
  const double w = ((45000.0 / w2 - 40500.0 / w2) + (46000.0 / m - 44000.0 / m) * ratio) / 0.8;
  const double re = (40000.0 - 24000.0) / w2 - 5.0;
  expect_si_figures({re, w, ratio, (46000.0 - 24000.0) / m * ratio}, 10.0, 10.5, 0.5, 0.7);
}

TEST_F(StateTableFinish, TwoFlashTanksStreamsAndFigures) {
  args.economizer = kCycleTrue;
  args.intermediate_pressure_1 = 700.0;
  args.intermediate_pressure_2 = 1.0;  // the threshold selects two tanks
  stage_values.x2 = 0.15;
  stage_values.x3 = 0.1;
  const std::array<double, 6> w = {100.0, 104.0, 104.0, 101.0, 105.0, 105.0};
  extra_state_table.phase_molar_mass = w;
  const std::array<double, 11> he = {44000, 43000, 45000, 45500, 47000,
                                     46500, 41000, 20000, 20000, 40000, 18000};
  for (int k = 1; k <= 11; ++k) extra(k, he[static_cast<std::size_t>(k - 1)]);
  finish();
  const auto& e = extra_state_table;
  // Divisor of each extra state: x (W5), x' (W3 = W2), z (M), flash vapours W1 and W4.
  const std::array<double, 11> divisor = {w[4], w[2], w[2], w[2], w[2], m,
                                          w[0], w[1], w[1], w[3], w[4]};
  for (std::size_t k = 0; k < 11; ++k) {
    SCOPED_TRACE(k + 1);
    expect_rel(e.enthalpy[k], he[k] / divisor[k]);
    expect_rel(e.entropy[k], (161.0 + static_cast<double>(k)) / divisor[k]);
  }
  for (std::size_t i : {0u, 1u, 8u, 9u, 10u}) {
    expect_rel(state_point_arrays.enthalpy[i], kH[i] / w[4]);
  }
  EXPECT_EQ(args.volumetric_efficiency[0], 0.7);
  EXPECT_EQ(args.volumetric_efficiency[1], 0.6);

  // Per-mass enthalpy of extra state k, counted from 1 as in extra().
  auto x = [&](int k) {
    const auto i = static_cast<std::size_t>(k - 1);
    return he[i] / divisor[i];
  };
  // 0.9 is 1 - x3 and 0.85 is 1 - x2, though both also occur as motor efficiencies. The flow grows
  // from 1 to 1.111 after the first vapour return and to 1.307 after the second.
  const double mm = 1.0 / 0.9, mt = mm / 0.85;
  const double h2 = 40500.0 / w[4], h3 = 46000.0 / m;
  // Two compression steps per motor: the first pair runs at flows 1 and mm with efficiency 0.8,
  // the second pair at mm and mt with efficiency 0.85.
  const double work = ((x(1) - h2) + (x(3) - x(2)) * mm) / 0.8 +
                      ((x(5) - x(4)) * mm + (h3 - x(6)) * mt) / 0.85;
  const double re = (40000.0 - 24000.0) / w[4] - 5.0;
  expect_si_figures({re, work, mt, (46000.0 - 24000.0) / m * mt}, 10.0, 10.5, 0.5, 0.7);
  expect_rel(args.refrigerant_mass_flow, args.evaporator_mass_flow / 0.9 / 0.85);
}

TEST_F(StateTableFinish, IntercooledStreamsAndFigures) {
  args.intercooled = kCycleTrue;
  args.intermediate_pressure_1 = 600.0;
  const double w1 = 101.0;  // the circulating (intercooler vapour) composition
  extra_state_table.phase_molar_mass = {w1, 0, 0, 0, 0, 0};
  extra(1, 44000.0);
  extra(2, 41500.0, 1.0);
  extra(3, 41800.0);
  extra(7, 24000.0);
  finish();
  const auto& e = extra_state_table;
  // One composition circulates through the whole cycle here, so all eleven points share the
  // divisor w1, not the overall molar mass.
  for (std::size_t i = 0; i < 11; ++i) expect_rel(state_point_arrays.enthalpy[i], kH[i] / w1);
  for (std::size_t k : {0u, 1u, 2u, 6u}) {
    expect_rel(e.volume[k], 0.05 * static_cast<double>(k + 1) / w1);
  }
  // Flow ratio from the intercooler's heat balance: -20000 / -17500 = 1.143 kg through the second
  // stage per kg through the first.
  const double mt = (24000.0 - 44000.0) / (24000.0 - 41500.0);
  // The second stage starts from extra state 2, the intercooler vapour, and each stage has its own
  // motor efficiency.
  const double work = (44000.0 - 40500.0) / w1 / 0.8 + (46000.0 - 41500.0) / w1 * mt / 0.85;
  const double re = (40000.0 - 24000.0) / w1 - 5.0;
  expect_si_figures({re, work, mt, (46000.0 - 24000.0) / w1 * mt}, 10.0, 10.5, 0.5, 0.7);
}

TEST_F(StateTableFinish, CelsiusConvertsTemperaturesOnly) {
  struct Case {
    std::int32_t basis;
    double condensing;  // K, or the gas-cooler pressure in kPa
    double expected;
  };
  // Under basis 4 the same field holds a pressure, so the offset of 273.15 must not be applied and
  // 9000 stays 9000.
  for (const Case& c : {Case{1, 315.0, 315.0 - 273.15}, Case{4, 9000.0, 9000.0}}) {
    SCOPED_TRACE(c.basis);
    SetUp();
    args.unit_flag = 1;
    args.condenser_basis = c.basis;
    args.condensing_temperature = c.condensing;
    finish();
    EXPECT_NEAR(args.condensing_temperature, c.expected, 1e-5);
    EXPECT_NEAR(args.evaporating_temperature, 275.0 - 273.15, 1e-5);
    EXPECT_NEAR(state_point_arrays.temperature[4], 274.0 - 273.15, 1e-5);
    EXPECT_EQ(extra_state_table.head_temperature[4], 274.0);  // the head stays in kelvin
    expect_rel(state_point_arrays.enthalpy[4], 42000.0 / m);
    expect_rel(state_point_arrays.pressure[4], 340.0);
    expect_rel(args.performance_table[4], 10.5);
    EXPECT_EQ(unit_labels.specific_entropy.full(), "(kJ/kg C) ");
  }
}

TEST_F(StateTableFinish, EnglishUnits) {
  // SI run first, for the unit-independent figures.
  stage_values.qme = 0.0;  // so English and SI power agree exactly
  finish();
  // A copy is needed because the next SetUp refills the table with -1.
  const std::array<double, 12> si = args.performance_table;
  const double cop_si = args.performance_objective;

  SetUp();
  // SetUp has put qme back to 5, so it is cleared again to match the SI run.
  stage_values.qme = 0.0;
  args.unit_flag = 0;
  finish();
  const auto& sp = state_point_arrays;
  EXPECT_NEAR(sp.temperature[0], (270.0 - 273.15) * 1.8 + 32.0, 1e-4);
  EXPECT_NEAR(args.evaporating_temperature, (275.0 - 273.15) * 1.8 + 32.0, 1e-4);
  EXPECT_NEAR(args.condensing_temperature, (315.0 - 273.15) * 1.8 + 32.0, 1e-4);
  expect_rel(sp.pressure[0], 300.0 / 6.895, 1e-8);
  expect_rel(sp.enthalpy[0], 40000.0 / m * 0.4299300014972687);
  // The long factors here are 0.42993, 0.06243 and 0.23884 held in single precision. The rounded
  // decimals would miss the 1e-12 tolerance.
  expect_rel(sp.volume[0], 0.1 / m / 0.0624300017952919);
  expect_rel(sp.entropy[0], 150.0 / m * 0.2388399988412857);
  // The suction drop is a temperature difference here, so it is scaled by 1.8 without the 32
  // degree offset.
  expect_rel(args.suction_line_drop, 1.7999999523162842);
  // Motor heat uses the factor 0.4299, not the 0.42993 of the enthalpies; the tolerance tells them
  // apart.
  expect_rel(stage_values.qmc, 3.0 * 0.42989999055862427);

  const auto& t = args.performance_table;
  // kBtu/h per kW. The load arguments stay in kBtu/h, while the table's loads are divided by 12
  // into tons of refrigeration: 10.5 kW is 35.83 kBtu/h or 2.986 tons.
  const double kbtuh = 3.412322184485847;
  expect_rel(args.evaporator_load, 10.5 * kbtuh);
  expect_rel(t[4], 10.5 * kbtuh / 12.0);
  expect_rel(t[5], 10.0 * kbtuh / 12.0);
  expect_rel(t[7], si[7] * kbtuh / 12.0);
  expect_rel(t[8], si[8] * kbtuh / 12.0);
  expect_rel(args.condenser_load, si[8] * kbtuh);
  // Published conversions: 1 kg/s = 7936.64 lb/h, 1 L/s = 2.11888 ft3/min.
  expect_rel(t[0], si[0] * 7936.64, 1e-4);
  expect_rel(t[1], si[1] * 2.11888, 1e-4);
  expect_rel(t[2], si[2], 1e-12);  // power stays in kW
  expect_rel(t[3], si[3], 1e-12);
  expect_rel(t[6], si[6] * kbtuh, 1e-12);  // the system figure becomes kBtu/h per kW
  expect_rel(args.performance_objective, cop_si, 1e-12);
  // Btu/lb times lb/h over 1000 gives kBtu/h, matching condenser_load; the result is kBtu/h per
  // kW, like slot 6.
  const double heating = (3.0 * 0.42989999055862427 * t[0] / 1000.0 + args.condenser_load) / t[3];
  expect_rel(t[9], heating);
  EXPECT_EQ(unit_labels.pressure.full(), "psi");
  EXPECT_EQ(unit_labels.capacity.full(), "kBtu/h");
}

TEST_F(StateTableFinish, EnglishGasCoolerKeepsPressuresAsPressures) {
  args.unit_flag = 0;
  args.condenser_basis = 5;
  args.condensing_temperature = 9000.0;  // kPa
  args.discharge_line_drop = 50.0;       // kPa
  finish();
  // With basis 5 both fields are in kPa and are only divided by 6.895: 9000 becomes about 1305 psi
  // and 50 about 7.25 psi.
  expect_rel(args.condensing_temperature, 9000.0 / 6.895, 1e-8);
  expect_rel(args.discharge_line_drop, 50.0 / 6.895, 1e-8);
}

TEST_F(StateTableFinish, MapModeCapacitySelectors) {
  args.compressor_input_mode = 2;
  args.capacity = 8.0;  // the map's compressor capacity
  compressor_map_data.capacity_selector = 1;
  compressor_map_data.capacity = 12.0;  // wanted net capacity
  finish();
  const double re = 16000.0 / m - 5.0, w = 5500.0 / m / 0.9;
  // Selector 1 fixes the net capacity, so the load is 12 + 0.5 = 12.5 kW. The 8 kW in
  // args.capacity enters only the scale factor, 12.5 / 8 = 1.5625 in slot 11.
  expect_si_figures({re, w, 1.0, 22000.0 / m}, 12.0, 12.5, 0.5, 0.7);
  expect_rel(args.performance_table[11], 12.5 / 8.0);
  EXPECT_EQ(compressor_map_data.capacity, 12.0);
  EXPECT_EQ(args.compressor_input_mode, 2);
  // Map mode sets the volumetric efficiency to 1, replacing the 0.95 from SetUp.
  EXPECT_EQ(args.volumetric_efficiency[0], 1.0);

  // Another selector: the capacity is a factor on the map's capacity and the auxiliary
  // powers; repeated passes leave the arguments' powers as they were.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    SetUp();
    args.compressor_input_mode = 2;
    args.capacity = 8.0;
    compressor_map_data.capacity_selector = 2;
    compressor_map_data.capacity = 1.5;
    finish();
    // The load is 8 * 1.5 = 12 kW and the fan powers become 0.75 and 1.05 kW, leaving a net 11.25
    // kW. The controls power is not scaled.
    expect_si_figures({re, w, 1.0, 22000.0 / m}, 12.0 - 0.75, 12.0, 0.75, 1.05);
    EXPECT_EQ(args.indoor_fan_power, 0.5);
    EXPECT_EQ(args.outdoor_fan_power, 0.7);
    EXPECT_EQ(compressor_map_data.capacity, 1.5);
    EXPECT_EQ(args.performance_table[11], 1.5);
  }
}

TEST_F(StateTableFinish, ZeroDivisorsGiveZeroFigures) {
  enum Figure { kFlow, kPower, kCop, kCondenser, kFactor, kPerMass, kCompressorFlow };
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas cannot capture the fixture: they get args as a
    // parameter and reach the other records as globals.
    void (*prepare)(CycleArguments&);
    // Only the first n entries are checked; the rest are fillers that repeat an earlier figure.
    std::array<Figure, 3> zeros;
    int n;
  };
  const Case cases[] = {
      {"no refrigerating effect",
       [](CycleArguments&) {
         // Point 11 is set equal to point 9. qme must be 0 as well, or the effect would be -5 and
         // not the zero divisor wanted here.
         state_point_arrays.enthalpy[10] = 24000.0;
         stage_values.qme = 0.0;
       },
       {kFlow, kCop, kCondenser}, 3},
      {"motor efficiency 0", [](CycleArguments& a) { a.motor_efficiency[0] = 0.0; },
       {kPower, kCop, kCop}, 2},
      {"vapour fraction 1",
       [](CycleArguments& a) {
         a.economizer = kCycleTrue;
         // Leaves 1 - x1 = 0 for the evaporator, the divisor of the compressor flow ratio.
         stage_values.x1 = 1.0;
         extra_state_table.phase_molar_mass = {100.0, 104.0, 0, 0, 0, 0};
       },
       {kCompressorFlow, kPower, kCop}, 3},
      {"molar mass 0",
       [](CycleArguments& a) {
         a.molar_mass = 0.0;
         // All per-mass enthalpies become 0, so without qme the refrigerating effect is 0 too and
         // the flow loses its divisor.
         stage_values.qme = 0.0;
       },
       {kPerMass, kFlow, kCop}, 3},
      {"map capacity 0",
       [](CycleArguments& a) {
         a.compressor_input_mode = 2;
         a.capacity = 0.0;
         compressor_map_data.capacity_selector = 1;
         compressor_map_data.capacity = 12.0;
       },
       {kFactor, kFactor, kFactor}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the previous row's changes to args and the global records before the next one is
    // prepared.
    SetUp();
    c.prepare(args);
    finish();
    const auto& t = args.performance_table;
    // Checks every slot, since an infinity or NaN from one zero divisor could spread to figures
    // the row does not list.
    for (double v : t) EXPECT_TRUE(std::isfinite(v));
    for (double v : {args.evaporator_mass_flow, args.refrigerant_mass_flow, args.evaporator_load,
                     args.condenser_load, args.performance_objective}) {
      EXPECT_TRUE(std::isfinite(v));
    }
    for (int i = 0; i < c.n; ++i) {
      switch (c.zeros[static_cast<std::size_t>(i)]) {
        case kFlow: EXPECT_EQ(args.evaporator_mass_flow, 0.0); break;
        case kCompressorFlow: EXPECT_EQ(args.refrigerant_mass_flow, 0.0); break;
        case kPower: EXPECT_EQ(t[2], 0.0); break;
        case kCop: EXPECT_EQ(args.performance_objective, 0.0); break;
        case kCondenser: EXPECT_EQ(t[7], 0.0); break;
        case kFactor: EXPECT_EQ(t[11], 0.0); break;
        case kPerMass:
          EXPECT_EQ(state_point_arrays.enthalpy[0], 0.0);
          EXPECT_EQ(extra_state_table.head_specific_volume[0], 0.0);
          break;
      }
    }
    // The evaporator load does not depend on any of these divisors.
    EXPECT_GT(args.evaporator_load, 0.0);
    // Only the map row starts with kFactor; its wanted capacity must come through the finish
    // unchanged.
    if (c.zeros[0] == kFactor) {
      EXPECT_EQ(compressor_map_data.capacity, 12.0);
    }
  }
}

}  // namespace
}  // namespace vapron
