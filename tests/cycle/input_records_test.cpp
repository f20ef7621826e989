/*
 * Checks how the cycle API turns a host's option, input and text records into the values the
 * solver works with. UNPACK_CYCLE_INPUTS takes most of the tests: it converts units, decodes
 * option codes, and spreads results over the argument record and several global records, while
 * also writing some values back into the host's own records. Because those globals outlive a call,
 * the fixture resets them before each test, and a few tests depend on state carried from one call
 * to the next. The remaining tests cover the text and path helpers, which clamp lengths, store run
 * texts and build file paths with forward slashes.
 */
#include <gtest/gtest.h>

#include <string>

#include "cycle/api.h"
#include "cycle/records.h"
#include "properties/storage.h"

namespace vapron {
namespace {

// The member records are new for each test because gtest builds a fresh fixture object, but the
// global records are not, so SetUp has to clear them. A global that UNPACK_CYCLE_INPUTS starts
// writing, and that a test here checks, belongs in that list too.
class UnpackCycleInputs : public testing::Test {
 protected:
  void SetUp() override {
    hx_geometry = HxGeometry{};
    // UA, LMTD and the choice between them persist in this record across calls, so leftovers from
    // another test would change what an unknown run mode keeps.
    hx_operation = HxOperation{};
    compressor_map_data = CompressorMapData{};
    compressor_design_record = CompressorDesignRecord{};
    input_staging = InputStaging{};
    component_selection.nc = 0;
    opt = CycleOptions{};
    in = CycleInputs{};
    // A count of 0, the value-initialised state, is refused with ierr 1, so tests need a valid
    // count before they can reach any conversion.
    opt.component_count = 1;
    // With unit system 2 the inputs are already in kelvin and SI units, so values pass through
    // unchanged. Tests that check conversion choose 0 or 1 themselves.
    opt.unit_system = 2;
    opt.condenser_temperature_basis = 1;
    opt.run_mode = 1;
  }
  // ASSERT_EQ returns only from this helper, so after a failed unpack the calling test still goes
  // on to its own expectations. Cases that expect an error must call UNPACK_CYCLE_INPUTS directly.
  void unpack() {
    UNPACK_CYCLE_INPUTS(opt, in, args, ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.message();
  }
  CycleOptions opt{};
  CycleInputs in{};
  CycleArguments args;
  // Starts at a nonzero value so that a call which forgets to set ierr fails the check against 0.
  int ierr = -7;
  ErrorText herr;
};

// Hand-worked: (F - 32) / 1.8 + 273.1499938964844 and differences / 1.7999999523162842.
TEST_F(UnpackCycleInputs, ConvertsIpCycleTemperaturesAndDifferences) {
  opt.unit_system = 0;
  in.evaporating_temperature = 80.0;
  in.condensing_temperature = 110.0;
  in.evaporator_superheat = 10.0;
  in.subcooling_or_gas_cooler_outlet_temperature = 8.0;
  in.suction_line_drop = 3.0;
  in.discharge_line_drop = 10.0;
  unpack();
  // An absolute temperature loses the 32 degree offset before scaling: (80 - 32) / 1.8 = 26.67,
  // plus 273.15 gives 299.82 K.
  EXPECT_DOUBLE_EQ(args.evaporating_temperature, 299.81666056315106);
  EXPECT_DOUBLE_EQ(args.condensing_temperature, 316.4833272298177);
  // Differences are scaled without the offset: 10 / 1.8 = 5.5556. EXPECT_DOUBLE_EQ tolerates only
  // 4 units in the last place, so the single-precision rounding of the constants matters; an exact
  // 1.8 would give 5.55555556 instead of 5.55555570 and fail.
  EXPECT_DOUBLE_EQ(args.evaporator_superheat, 5.5555557027275215);
  EXPECT_DOUBLE_EQ(args.subcooling, 4.444444562182017);
  EXPECT_DOUBLE_EQ(args.suction_line_drop, 1.6666667108182565);
  EXPECT_DOUBLE_EQ(args.discharge_line_drop, 5.5555557027275215);
  // The flag passed on is 2 even though the host chose 0, matching the values, which are in SI by
  // now.
  EXPECT_EQ(args.unit_flag, 2);
}

// Gas-cooler bases: field 11 is a pressure, field 12 an outlet temperature, field 18 a
// pressure drop.
TEST_F(UnpackCycleInputs, ConvertsGasCoolerFieldsByUnitSystem) {
  struct Case {
    int units, basis;
    double p_in, t_in, dp_in, p, t, dp;
  };
  // Bases 4 and 5 convert alike. In IP units 1000 becomes about 6895 kPa, 95 F becomes 308.15 K
  // and a drop of 5 becomes about 34.47 kPa. In unit system 1 only the outlet temperature changes,
  // from 35 C to 308.15 K, and in system 2 nothing does.
  const Case cases[] = {
      {0, 4, 1000.0, 95.0, 5.0, 6894.999980926514, 308.1499938964844, 34.473750591278076},
      {0, 5, 1000.0, 95.0, 5.0, 6894.999980926514, 308.1499938964844, 34.473750591278076},
      {1, 4, 9000.0, 35.0, 20.0, 9000.0, 308.1499938964844, 20.0},
      {2, 5, 9000.0, 308.15, 20.0, 9000.0, 308.15, 20.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "units " << c.units << " basis " << c.basis);
    opt.unit_system = c.units;
    opt.condenser_temperature_basis = c.basis;
    in.condensing_temperature = c.p_in;
    in.subcooling_or_gas_cooler_outlet_temperature = c.t_in;
    in.discharge_line_drop = c.dp_in;
    unpack();
    EXPECT_DOUBLE_EQ(args.condensing_temperature, c.p);
    EXPECT_DOUBLE_EQ(args.subcooling, c.t);
    EXPECT_DOUBLE_EQ(args.discharge_line_drop, c.dp);
  }
}

TEST_F(UnpackCycleInputs, ConvertsExchangerRecordsByUnitSystem) {
  struct Case {
    int units;
    double htf_in, area, diameter, ua;
    double htf, area_si, diameter_si, ua_si;
  };
  // In IP units 86 F becomes 303.15 K, an area of 10 becomes 0.929, a diameter of 0.5 becomes
  // 0.0127 and a UA of 2 becomes 1.055. Unit system 1 shifts just the temperatures, by
  // 273.1499938964844 rather than 273.15, which is why its result differs in the last digits from
  // the untouched 303.15 of system 2.
  const Case cases[] = {
      {0, 86.0, 10.0, 0.5, 2.0, 303.1499938964844, 0.9290304034948349, 0.01269999984651804,
       1.0550557929924906},
      {1, 30.0, 10.0, 0.5, 2.0, 303.1499938964844, 10.0, 0.5, 2.0},
      {2, 303.15, 10.0, 0.5, 2.0, 303.15, 10.0, 0.5, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "units " << c.units);
    opt.unit_system = c.units;
    // Run mode 2 with imposed quantity 1 sends the shared UA-or-LMTD field to UA, the destination
    // checked below.
    opt.run_mode = 2;
    opt.hx_imposed_quantity = 1;
    in.evaporator_htf_inlet_temperature = c.htf_in;
    in.evaporator_htf_outlet_temperature = c.htf_in;
    in.condenser_htf_inlet_temperature = c.htf_in;
    in.condenser_htf_outlet_temperature = c.htf_in;
    in.evaporator_area_a = in.condenser_area_a = c.area;
    // The second area is four times the first, so the ratio of second to first must be 4 in every
    // unit system, since the conversion factor cancels out.
    in.evaporator_area_b = in.condenser_area_b = 4.0 * c.area;
    in.evaporator_tube_diameter = in.condenser_tube_diameter = c.diameter;
    in.evaporator_ua_or_lmtd = in.condenser_ua_or_lmtd = c.ua;
    unpack();
    for (double t : {hx_operation.evaporator_htf_inlet_temperature,
                     hx_operation.evaporator_htf_outlet_temperature,
                     hx_operation.condenser_htf_inlet_temperature,
                     hx_operation.condenser_htf_outlet_temperature})
      EXPECT_DOUBLE_EQ(t, c.htf);
    EXPECT_DOUBLE_EQ(hx_geometry.evaporator_area, c.area_si);
    EXPECT_DOUBLE_EQ(hx_geometry.condenser_area, c.area_si);
    EXPECT_DOUBLE_EQ(hx_geometry.evaporator_refrigerant_area, 4.0 * c.area_si);
    EXPECT_DOUBLE_EQ(hx_geometry.condenser_refrigerant_area, 4.0 * c.area_si);
    EXPECT_DOUBLE_EQ(hx_geometry.evaporator_area_ratio, 4.0);
    EXPECT_DOUBLE_EQ(hx_geometry.condenser_area_ratio, 4.0);
    EXPECT_DOUBLE_EQ(hx_geometry.evaporator_tube_diameter, c.diameter_si);
    EXPECT_DOUBLE_EQ(hx_geometry.condenser_tube_diameter, c.diameter_si);
    EXPECT_DOUBLE_EQ(hx_operation.evaporator_ua, c.ua_si);
    EXPECT_DOUBLE_EQ(hx_operation.condenser_ua, c.ua_si);
  }
}

// The evaporator divides 3 by an area of 0 and the condenser 0 by 0. Both ratios must come out as
// plain 0 rather than infinity or NaN.
TEST_F(UnpackCycleInputs, ZeroExchangerAreaGivesZeroRatio) {
  in.evaporator_area_b = 3.0;
  unpack();
  EXPECT_EQ(hx_geometry.evaporator_area_ratio, 0.0);
  EXPECT_EQ(hx_geometry.condenser_area_ratio, 0.0);
}

// The converted pressures go into the host's input record as well as the arguments: 100 becomes
// 689.5 in both. A host that keeps unit system 0 must therefore enter the pressures again before
// its next call, or the kPa value is taken as an IP one.
TEST_F(UnpackCycleInputs, WritesIpIntermediatePressuresBackInKpa) {
  opt.unit_system = 0;
  in.intermediate_pressure_1 = 100.0;
  in.intermediate_pressure_2 = 100.0;
  unpack();
  EXPECT_DOUBLE_EQ(in.intermediate_pressure_1, 689.4999980926514);
  EXPECT_DOUBLE_EQ(in.intermediate_pressure_2, 689.4999980926514);
  EXPECT_DOUBLE_EQ(args.intermediate_pressure_1, 689.4999980926514);
  EXPECT_DOUBLE_EQ(args.intermediate_pressure_2, 689.4999980926514);

  opt.unit_system = 1;  // SI leaves the host's record alone
  // Has to be set again, because the first call left 689.5 here.
  in.intermediate_pressure_1 = 100.0;
  unpack();
  EXPECT_EQ(in.intermediate_pressure_1, 100.0);
  EXPECT_EQ(args.intermediate_pressure_1, 100.0);
}

// Refrigerant drops 19, 20 and saturation drops 32, 33 share the drop-kind rule.
TEST_F(UnpackCycleInputs, ConvertsDropsByKindAndRunMode) {
  struct Case {
    int units, run_mode, drops_option;
    std::int32_t logical;
    int option_after;
    double expected;  // of an input of 1.8
  };
  // As temperature differences, 1.8 becomes 1.0 in IP units; as pressures it becomes 1.8 * 6.89475
  // = 12.41. This factor is slightly different from the 6.895 used for the gas-cooler and
  // intermediate pressures, so the two can't be swapped. Run mode 3 overrides a request for
  // temperature drops: the logical turns false and the host's option is rewritten from 1 to 2.
  const Case cases[] = {
      {0, 1, 1, kCycleTrue, 1, 1.0000000264909539},
      {0, 2, 0, kCycleFalse, 0, 1.8 * 6.894750118255615},
      {0, 3, 1, kCycleFalse, 2, 1.8 * 6.894750118255615},  // rating takes pressure drops
      {1, 1, 1, kCycleTrue, 1, 1.8},
      {2, 3, 1, kCycleFalse, 2, 1.8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "units " << c.units << " run mode " << c.run_mode);
    opt.unit_system = c.units;
    opt.run_mode = c.run_mode;
    // Set in each pass because the call may have rewritten the option in the pass before.
    opt.drops_as_temperature = c.drops_option;
    in.evaporator_refrigerant_drop = in.condenser_refrigerant_drop = 1.8;
    in.evaporator_saturation_drop = in.condenser_saturation_drop = 1.8;
    unpack();
    EXPECT_EQ(args.drops_as_temperature, c.logical);
    EXPECT_EQ(opt.drops_as_temperature, c.option_after);
    EXPECT_DOUBLE_EQ(args.evaporator_refrigerant_drop, c.expected);
    EXPECT_DOUBLE_EQ(args.condenser_refrigerant_drop, c.expected);
    EXPECT_DOUBLE_EQ(hx_operation.evaporator_saturation_drop, c.expected);
    EXPECT_DOUBLE_EQ(hx_operation.condenser_saturation_drop, c.expected);
  }
}

// The fixture's unit system 2 leaves values unconverted, so the exact EXPECT_EQ comparisons on
// doubles are sound here. Distinct inputs make a field that lands in the wrong position show up.
TEST_F(UnpackCycleInputs, CopiesPlainFieldsToTheirPositions) {
  opt.component_count = 3;
  opt.cycle_type = 4;
  opt.condenser_temperature_basis = 2;
  opt.compressor_input_mode = 2;
  opt.compressor_map_type = 3;
  opt.capacity_selector = 2;
  opt.intermediate_pressure_search = 2;
  opt.two_tank_pressure_search = 1;
  opt.stored_option_10 = 9;
  opt.map_unit_system = 1;
  // Five fractions are filled although the component count is 3; all five must be copied, whatever
  // the count.
  for (int i = 0; i < 5; ++i) in.mass_fraction[static_cast<std::size_t>(i)] = 0.1 * (i + 1);
  in.compressor_isentropic_efficiency = 0.7;
  in.compressor_volumetric_efficiency = 0.9;
  in.motor_efficiency = 0.85;
  in.capacity_or_multiplier = 12.5;
  in.llsl_effectiveness = 0.3;
  in.indoor_fan_power = 0.4;
  in.outdoor_fan_power = 0.5;
  in.controls_power = 0.06;
  in.stage_isentropic_efficiency_1 = 0.61;
  in.stage_isentropic_efficiency_2 = 0.62;
  in.stage_volumetric_efficiency_1 = 0.81;
  in.stage_motor_efficiency_1 = 0.91;
  in.stage_isentropic_efficiency_3 = 0.63;
  in.stage_isentropic_efficiency_4 = 0.64;
  in.stage_volumetric_efficiency_3 = 0.83;
  in.stage_motor_efficiency_3 = 0.93;
  in.reserved_34 = 34.0;
  in.reserved_35 = 35.0;
  in.evaporator_circuits = 6.0;
  in.condenser_circuits = 4.0;
  // The short name ends at the first blank, so this one is stored as "r32.fld". Letter case is
  // kept, as the next name shows.
  input_staging.component_names[0].assign("r32.fld     and more");
  input_staging.component_names[1].assign("R1234YF.FLD");
  // Preset to a value no input has, so the zeros expected past the fifth entry prove that the call
  // clears the tail.
  args.mass_fractions.fill(9.0);
  unpack();

  EXPECT_EQ(component_selection.nc, 3);
  EXPECT_EQ(args.cycle_type, 4);
  EXPECT_EQ(args.condenser_basis, 2);
  EXPECT_EQ(args.compressor_input_mode, 2);
  EXPECT_EQ(compressor_map_data.map_type, 3);
  EXPECT_EQ(compressor_map_data.capacity_selector, 2);
  EXPECT_EQ(compressor_map_data.map_unit_system, 1);
  EXPECT_EQ(args.one_tank_pressure_search, 2.0);
  EXPECT_EQ(args.two_tank_pressure_search, 1.0);
  EXPECT_EQ(hx_geometry.stored_option_10, 9);
  for (int i = 0; i < kMaxComponents; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const double w = i < 5 ? 0.1 * (i + 1) : 0.0;
    EXPECT_EQ(args.mass_fractions[k], w) << i;
    EXPECT_EQ(input_staging.mass_fractions[k], w) << i;
  }
  EXPECT_EQ(input_staging.short_names[0], "r32.fld");
  EXPECT_EQ(input_staging.short_names[1], "R1234YF.FLD");
  EXPECT_EQ(args.isentropic_efficiency[0], 0.7);
  EXPECT_EQ(args.volumetric_efficiency[0], 0.9);
  EXPECT_EQ(args.motor_efficiency[0], 0.85);
  EXPECT_EQ(args.capacity, 12.5);
  EXPECT_EQ(args.llsl_effectiveness, 0.3);
  EXPECT_EQ(args.indoor_fan_power, 0.4);
  EXPECT_EQ(args.outdoor_fan_power, 0.5);
  EXPECT_EQ(args.controls_power, 0.06);
  // The host's efficiencies 1 to 4 fill slots 0 to 3 in order, while volumetric and motor
  // efficiencies of stage 3 go to slot 2.
  EXPECT_EQ(args.stage_isentropic_efficiency, (std::array<double, 4>{0.61, 0.62, 0.63, 0.64}));
  EXPECT_EQ(args.stage_volumetric_efficiency[0], 0.81);
  EXPECT_EQ(args.stage_volumetric_efficiency[2], 0.83);
  EXPECT_EQ(args.stage_motor_efficiency[0], 0.91);
  EXPECT_EQ(args.stage_motor_efficiency[2], 0.93);
  EXPECT_EQ(args.reserved_44, 34.0);
  EXPECT_EQ(args.reserved_45, 35.0);
  EXPECT_EQ(hx_geometry.evaporator_circuits, 6.0);
  EXPECT_EQ(hx_geometry.condenser_circuits, 4.0);
}

TEST_F(UnpackCycleInputs, DecodesLogicalOptions) {
  struct Case {
    int option;
    std::int32_t first, second, third;
  };
  // A set flag is -1, not 1. Exactly one of the three destinations is set, and option 0 falls back
  // to the same one as 3.
  const Case motor[] = {{1, -1, 0, 0}, {2, 0, -1, 0}, {3, 0, 0, -1}, {0, 0, 0, -1}};
  for (const Case& c : motor) {
    SCOPED_TRACE(testing::Message() << "motor heat " << c.option);
    opt.motor_heat_destination = c.option;
    unpack();
    EXPECT_EQ(args.motor_heat_to_suction, c.first);
    EXPECT_EQ(args.motor_heat_to_evaporator, c.second);
    EXPECT_EQ(args.motor_heat_to_condenser, c.third);
  }
  // Two stages set the economizer flag, three set the intercooled flag instead, and one sets
  // neither.
  const Case stages[] = {{2, -1, 0, 0}, {3, 0, -1, 0}, {1, 0, 0, 0}};
  for (const Case& c : stages) {
    SCOPED_TRACE(testing::Message() << "economizer stages " << c.option);
    opt.economizer_stages = c.option;
    unpack();
    EXPECT_EQ(args.economizer, c.first);
    EXPECT_EQ(args.intercooled, c.second);
  }
  // Only 1 counts as true. Any nonzero test would wrongly accept the 2 in the last row.
  const Case flags[] = {{1, -1, -1, -1}, {0, 0, 0, 0}, {2, 0, 0, 0}};
  for (const Case& c : flags) {
    SCOPED_TRACE(testing::Message() << "flag option " << c.option);
    opt.condenser_tubes_enhanced = opt.evaporator_tubes_enhanced = c.option;
    opt.adjust_efficiency_from_design = c.option;
    unpack();
    EXPECT_EQ(hx_operation.condenser_tubes_enhanced, c.first);
    EXPECT_EQ(hx_operation.evaporator_tubes_enhanced, c.second);
    EXPECT_EQ(compressor_design_record.adjust_efficiency, c.third);
  }
}

TEST_F(UnpackCycleInputs, CodesFlowArrangements) {
  // Codes 1 and 2 are kept, and the others tried, including 0, negatives and 7, become 3.
  const int codes[][2] = {{1, 1}, {2, 2}, {3, 3}, {0, 3}, {-1, 3}, {7, 3}};
  for (const auto& c : codes) {
    SCOPED_TRACE(testing::Message() << "code " << c[0]);
    opt.evaporator_flow_arrangement = c[0];
    // The condenser gets a code different from the evaporator's in each pass, so crossed
    // assignments would be noticed. Each result is also stored in the compressor map record, and
    // both copies must agree.
    opt.condenser_flow_arrangement = c[0] == 1 ? 2 : 1;
    unpack();
    EXPECT_EQ(args.evaporator_flow_arrangement, c[1]);
    EXPECT_EQ(compressor_map_data.hx_configuration_evaporator, c[1]);
    EXPECT_EQ(args.condenser_flow_arrangement, c[0] == 1 ? 2 : 1);
    EXPECT_EQ(compressor_map_data.hx_configuration_condenser, c[0] == 1 ? 2 : 1);
  }
}

TEST_F(UnpackCycleInputs, SetsOptimiserFlags) {
  struct Case {
    int optimise, target, evaporator;
    std::int32_t condenser_circuits, diameters, evaporator_circuits;
  };
  // The target matters only while optimise is 1: target 1 then picks the condenser circuits and
  // target 2 the tube diameters. The evaporator circuits flag follows its own option, even with
  // optimise at 0.
  const Case cases[] = {{1, 1, 0, -1, 0, 0}, {1, 2, 0, 0, -1, 0}, {0, 1, 1, 0, 0, -1},
                        {1, 1, 1, -1, 0, -1}, {1, 2, 1, 0, -1, 0}, {0, 2, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.optimise << " " << c.target << " " << c.evaporator);
    opt.optimise = c.optimise;
    opt.optimise_target = c.target;
    opt.optimise_evaporator_circuits = c.evaporator;
    unpack();
    EXPECT_EQ(compressor_map_data.optimise_condenser_circuits, c.condenser_circuits);
    EXPECT_EQ(compressor_map_data.optimise_tube_diameters, c.diameters);
    EXPECT_EQ(compressor_map_data.optimise_evaporator_circuits, c.evaporator_circuits);
  }
}

// Fields 38 and 45 go to UA or LMTD; an unknown run mode keeps the previous choice.
TEST_F(UnpackCycleInputs, StoresImposedQuantityByRunMode) {
  opt.unit_system = 0;
  in.evaporator_ua_or_lmtd = in.condenser_ua_or_lmtd = 9.0;
  struct Step {
    int run_mode, imposed, ua_mode;
    std::int32_t ua;
    double ua_value, lmtd_value;
  };
  // The steps must run in this order, since each one starts from the state the previous one left.
  // An input of 9 is stored either as LMTD, 9 / 1.8 = 5, or as UA, 9 * 0.5275 = 4.75. The quantity
  // not chosen keeps its old value, so LMTD stays 5 after step three switches to UA. Run mode 3
  // takes UA even though the imposed quantity asks for LMTD.
  const Step steps[] = {
      {1, 2, 0, kCycleFalse, 0.0, 5.00000013245477},
      {7, 1, 0, kCycleFalse, 0.0, 5.00000013245477},   // keeps LMTD and simulate
      {2, 1, 1, kCycleTrue, 9.0 * 0.5275278964962453, 5.00000013245477},
      {0, 2, 1, kCycleTrue, 9.0 * 0.5275278964962453, 5.00000013245477},  // keeps UA, design
      {3, 2, 2, kCycleTrue, 9.0 * 0.5275278964962453, 5.00000013245477},  // rating: UA
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "run mode " << s.run_mode);
    opt.run_mode = s.run_mode;
    opt.hx_imposed_quantity = s.imposed;
    unpack();
    EXPECT_EQ(hx_operation.ua_run_mode, s.ua_mode);
    EXPECT_EQ(hx_operation.dp_run_mode, s.ua_mode);
    EXPECT_EQ(hx_operation.ua_imposed, s.ua);
    EXPECT_EQ(hx_operation.lmtd_imposed, s.ua == kCycleTrue ? kCycleFalse : kCycleTrue);
    EXPECT_DOUBLE_EQ(hx_operation.evaporator_ua, s.ua_value);
    EXPECT_DOUBLE_EQ(hx_operation.condenser_ua, s.ua_value);
    EXPECT_DOUBLE_EQ(hx_operation.evaporator_lmtd, s.lmtd_value);
    EXPECT_DOUBLE_EQ(hx_operation.condenser_lmtd, s.lmtd_value);
  }
}

// A refused count must leave everything as it was. The inputs are picked so that a late check
// would show: in IP units the pressure of 100 would become 689.5, and run mode 3 would rewrite the
// drops option from 1 to 2.
TEST_F(UnpackCycleInputs, RefusesComponentCountOutsideOneToFive) {
  opt.unit_system = 0;
  opt.run_mode = 3;
  opt.drops_as_temperature = 1;
  in.intermediate_pressure_1 = 100.0;
  component_selection.nc = 4;
  for (int n : {0, 6, -1, 21}) {
    SCOPED_TRACE(n);
    opt.component_count = n;
    args.evaporating_temperature = -5.0;
    UNPACK_CYCLE_INPUTS(opt, in, args, ierr, herr);
    EXPECT_EQ(ierr, 1);
    EXPECT_NE(herr.message().find("number of components"), std::string_view::npos);
    EXPECT_EQ(component_selection.nc, 4);
    EXPECT_EQ(in.intermediate_pressure_1, 100.0);
    EXPECT_EQ(opt.drops_as_temperature, 1);
    EXPECT_EQ(args.evaporating_temperature, -5.0);
  }
  // Five is the largest accepted count. The successful call must also clear the error text left by
  // the refusals.
  opt.component_count = 5;
  unpack();
  EXPECT_EQ(component_selection.nc, 5);
  EXPECT_TRUE(herr.is_blank());
}

// Lengths come from the host and may be out of range: below zero counts as 0, and 7 for a
// six-character text counts as 6, so the result never reaches past the text.
TEST(UsedText, ClampsTheUsedLengthToTheText) {
  const std::string_view text = "abcdef";
  const struct {
    int length;
    std::string_view used;
  } cases[] = {{-3, ""}, {0, ""}, {1, "a"}, {6, "abcdef"}, {7, "abcdef"}, {100000, "abcdef"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(USED_TEXT(text, c.length), c.used);
  }
}

TEST(StoreRunTexts, TakesUsedCharactersWithinEachField) {
  const std::string long_name(80, 'n');
  // The change of letter after 45 characters makes the cuts visible: a length of 70 keeps 45 d and
  // 25 x, while the compressor map record holds just the first 40 characters.
  const std::string description = std::string(45, 'd') + std::string(35, 'x');
  const std::string note(240, 'q');
  // Blank-padded to 240 characters like a fixed-width host field; the length of 11 given below
  // cuts it back to the folder itself.
  const std::string base = "C:\\runs\\one" + std::string(229, ' ');
  CycleHostTexts t;
  t.component_file_names = {"r134a.fld", long_name, "", "", ""};
  // Name lengths travel with the texts, whereas the lengths of the other texts come from the
  // options record. Here 500 is clamped to the 80 characters present and -4 to 0.
  t.name_lengths = {9, 500, -4, 0, 3};
  t.reference_state_text = "IIR and the rest";
  t.compressor_description = description;
  t.refrigerant_label = "R134a label";
  t.note_text = note;
  t.base_directory = base;
  t.report_title = "Title";
  CycleOptions o{};
  o.compressor_description_length = 70;
  o.refrigerant_label_length = 5;
  // Larger than the 240 characters of the note, so the whole note is stored.
  o.note_text_length = 9999;
  o.base_directory_length = 11;
  o.report_title_length = -1;
  STORE_RUN_TEXTS(t, o);

  EXPECT_EQ(input_staging.component_names[0], "r134a.fld");
  EXPECT_EQ(input_staging.component_names[1], long_name);
  EXPECT_EQ(input_staging.component_name_lengths,
            (std::array<std::int32_t, 5>{9, 80, 0, 0, 0}));
  EXPECT_EQ(input_staging.reference_state_code, "IIR");
  EXPECT_EQ(input_staging.reference_state_text, "IIR and the rest");
  EXPECT_EQ(input_staging.compressor_description, description.substr(0, 70));
  EXPECT_EQ(run_texts.compressor_description_length, 70);
  EXPECT_EQ(compressor_map_data.compressor_description, description.substr(0, 40));
  EXPECT_EQ(input_staging.refrigerant_label, "R134a");
  EXPECT_EQ(run_texts.refrigerant_label, "R134a");
  EXPECT_EQ(run_texts.refrigerant_label_length, 5);
  EXPECT_EQ(input_staging.note_text, note);
  EXPECT_EQ(run_paths.base_directory, "C:\\runs\\one");
  EXPECT_EQ(run_paths.base_directory_length, 11);
  EXPECT_TRUE(run_texts.report_title.is_blank());
  EXPECT_EQ(run_texts.report_title_length, 0);
}

// Backslashes in both parts turn into forward slashes, and a separator is added only when the
// folder doesn't already end in either kind of slash.
TEST(JoinPath, JoinsWithSlashesAndRefusesOverlongPaths) {
  const struct {
    std::string_view folder, name, path;
  } cases[] = {
      {"C:\\runs\\a", "KVLOG.TXT", "C:/runs/a/KVLOG.TXT"},
      {"/tmp/x/", "DPD.dat", "/tmp/x/DPD.dat"},
      {"/tmp/x\\", "fluids\\r32.fld", "/tmp/x/fluids/r32.fld"},
      {"", "DUA.dat", "DUA.dat"},
  };
  int ierr = -1;
  // The old error text and the stale path below must both be replaced by a successful call, not
  // merely left alone.
  ErrorText herr("old");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    PathText path("stale");
    JOIN_PATH(c.folder, c.name, path, ierr, herr);
    EXPECT_EQ(ierr, 0);
    EXPECT_TRUE(herr.is_blank());
    EXPECT_EQ(path, c.path);
  }
  // The limit counts the added slash: 247 + 1 + 7 = 255 fits, while one more character makes 256
  // and is refused with ierr 2. The path is then blanked, so the result of the previous call can't
  // be mistaken for a new one.
  const std::string folder(247, 'f');
  PathText path;
  JOIN_PATH(folder, "1234567", path, ierr, herr);  // exactly 255
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(path, folder + "/1234567");
  JOIN_PATH(folder, "12345678", path, ierr, herr);
  EXPECT_EQ(ierr, 2);
  EXPECT_TRUE(path.is_blank());
  EXPECT_NE(herr.message().find("longer than 255"), std::string_view::npos);
}

// BUILD_RUN_PATHS takes no folder argument; it reads the base directory from the global run_paths
// and writes the four paths back there, so the directory must be stored first.
TEST(BuildRunPaths, PutsTheFourFilesInTheBaseDirectory) {
  // The prefix is 9 characters long, so the padding brings the folder to exactly the given length.
  // At 240 the longest path is 240 + 1 + 13 = 254 characters, just inside the limit of 255.
  for (std::size_t length : {std::size_t{9}, std::size_t{240}}) {
    SCOPED_TRACE(length);
    const std::string base = std::string("C:\\runs\\b") + std::string(length - 9, 'b');
    run_paths.base_directory.assign(base);
    int ierr = -1;
    ErrorText herr;
    BUILD_RUN_PATHS(ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.message();
    const std::string folder = "C:/runs/b" + std::string(length - 9, 'b') + "/";
    EXPECT_EQ(run_paths.dpd_path, folder + "DPD.dat");
    EXPECT_EQ(run_paths.dua_path, folder + "DUA.dat");
    EXPECT_EQ(run_paths.compressor_coefficients_path, folder + "CompCoeff.dat");
    EXPECT_EQ(run_paths.log_path, folder + "KVLOG.TXT");
  }
}

}  // namespace
}  // namespace vapron
