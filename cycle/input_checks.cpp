// The entry's refusals of the host's inputs before any pass. One table of option codes and two
// tables of numbers, the second against the refrigerant's range; each row names the field,
// when the chosen cycle and run mode use it, its value in SI with kelvin and its allowed range.
// A field that the run does not use may hold anything.
#include "cycle/input_checks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "cycle/api.h"
#include "platform/fortran_format.h"
#include "properties/api.h"

namespace vapron {

namespace {

// Marks an interval without an upper end. interval_text recognises it by equality, and an infinite
// input is still refused because numbers_acceptable tests for finiteness first.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Every power of a run (capacity, fans, controls) stays below a gigawatt: beyond any
// refrigeration plant, and far from where the loads, powers and COPs of the reports overflow.
constexpr double kMaxPower = 1.0e6;  // kW
// A conductance from a milliwatt to a gigawatt per kelvin.
constexpr double kMinUa = 1.0e-6;  // kW/K
constexpr double kMaxUa = 1.0e6;
// Below a tenth of a kelvin an exchanger needs an area beyond any plant, and the matching,
// which accepts 1e-5 K or 0.01 % of the target, no longer tells the target from zero.
constexpr double kMinLmtd = 0.1;  // K
// Tube inner diameters from 0.1 mm to 1 m, areas from 1 cm2 to 1 km2, one to a million
// circuits; 0 says that the exchanger's geometry is not given.
constexpr double kMinDiameter = 1.0e-4;  // m
constexpr double kMaxDiameter = 1.0;
constexpr double kMinArea = 1.0e-4;  // m2
constexpr double kMaxArea = 1.0e6;
constexpr double kMinCircuits = 1.0;
constexpr double kMaxCircuits = 1.0e6;
constexpr double kFractionSumTolerance = 1.0e-4;
// A second intermediate pressure of 1 kPa or more selects the second flash tank; from 1 to
// below 2 kPa the cycle's branches disagree on whether it is there.
constexpr double kSecondTankSelected = 1.0;  // kPa
constexpr double kSecondTankLowest = 2.0;
// A value of compressor_input_mode, whereas the next two are values of run_mode. That kMapMode and
// kDesignMode are both 2 has no meaning.
constexpr int kMapMode = 2;
constexpr int kRatingMode = 3;
constexpr int kDesignMode = 2;

// The refrigerant's limits, filled by fluid_range. CHECK_RUN_INPUTS leaves them at zero, so a row
// of kNumbers must not read them.
struct FluidRange {
  double tmin = 0.0;  // K, of the equation of state
  double tmax = 0.0;
  double pmax = 0.0;  // kPa
  double tc = 0.0;    // critical point
  double pc = 0.0;
};

// What the rows' functions are given. It holds references, so it may not outlive the check that
// builds it. The host's own numbers are in `in`, while the ranges are tested on args and on the
// shared exchanger records.
struct Context {
  const CycleOptions& opt;
  const CycleInputs& in;
  const CycleArguments& args;
  bool critical_check = false;
  FluidRange fluid{};
};

// ---- what the run uses -------------------------------------------------------------------

bool always(const Context&) { return true; }
bool economizer(const Context& c) { return c.args.economizer == kCycleTrue; }
bool intercooled(const Context& c) { return c.args.intercooled == kCycleTrue; }
bool multi_stage(const Context& c) { return economizer(c) || intercooled(c); }
bool single_stage(const Context& c) { return !multi_stage(c); }
bool two_tanks(const Context& c) {
  return economizer(c) && c.args.intermediate_pressure_2 >= kSecondTankSelected;
}
bool two_tanks_or_intercooled(const Context& c) { return two_tanks(c) || intercooled(c); }
bool map_mode(const Context& c) { return c.opt.compressor_input_mode == kMapMode; }
// A compressor map replaces the three single-stage efficiencies, so they are judged just for a
// single-stage run without one.
bool efficiencies_given(const Context& c) { return single_stage(c) && !map_mode(c); }
// Codes 1 to 3 are condensation and the rest gas cooling. The plain comparison is enough because
// options_acceptable has limited the code to 1 to 5 before the number rows ask.
bool condenser(const Context& c) { return c.opt.condenser_temperature_basis <= 3; }
bool gas_cooler(const Context& c) { return !condenser(c); }
// With this basis the field condensing_temperature carries the gas cooler's pressure, which is why
// it has two rows in kNumbers with different units.
bool gas_cooler_pressure_given(const Context& c) {
  return c.opt.condenser_temperature_basis == 4;
}
bool temperature_drops(const Context& c) { return c.args.drops_as_temperature == kCycleTrue; }
// Read from the shared exchanger record and not from the context, so that record must be filled
// before a check runs.
bool ua_imposed(const Context&) { return hx_operation.ua_imposed == kCycleTrue; }
// A rating run takes its conductances and geometry from the design run's files.
bool targets_given(const Context& c) { return c.opt.run_mode != kRatingMode; }
bool condenser_target_given(const Context& c) { return condenser(c) && targets_given(c); }
// The condensing temperature of a condenser is judged only when the caller of CHECK_RUN_INPUTS
// asks for the critical check; the other two entry points leave the flag false.
bool near_critical_check(const Context& c) { return condenser(c) && c.critical_check; }
bool evaporator_drop_shown(const Context& c) {
  return gas_cooler(c) || c.opt.run_mode != kRatingMode;
}
bool condenser_drop_shown(const Context& c) {
  return condenser(c) && c.opt.run_mode != kRatingMode;
}

// The intermediate pressures that the solver searches replace the host's (as it decides).
bool pressures_searched(const Context& c) {
  // Gas coolers and cycles without an economizer keep the host's pressures. With two tanks the
  // two-tank code alone decides. With one tank its own code must be 2 and the two-tank code
  // neither 1 nor 2: one-tank 2 with two-tank 1 counts as given, and the host's first pressure is
  // judged.
  if (gas_cooler(c) || !economizer(c)) return false;
  const double two_tank_code = c.args.two_tank_pressure_search;
  if (two_tanks(c)) return two_tank_code == 2.0;
  return c.args.one_tank_pressure_search == 2.0 && two_tank_code != 1.0 && two_tank_code != 2.0;
}
bool first_pressure_used(const Context& c) {
  return intercooled(c) || (economizer(c) && !pressures_searched(c));
}
// Whenever this holds, first_pressure_used holds too. The second pressure's row can therefore take
// the first pressure as its limit, knowing that it has been judged.
bool second_pressure_used(const Context& c) { return two_tanks(c) && !pressures_searched(c); }

// Geometry: printed and kept by design runs; the optimisers vary the counts and diameters.
bool design_run(const Context& c) { return c.opt.run_mode == kDesignMode; }
// Each exchanger has its own switch for the circuit count, while the diameter switch below serves
// both.
bool optimised_circuits(bool evaporator) {
  const auto& map = compressor_map_data;
  return (evaporator ? map.optimise_evaporator_circuits : map.optimise_condenser_circuits) ==
         kCycleTrue;
}
bool optimised_diameters() { return compressor_map_data.optimise_tube_diameters == kCycleTrue; }
// Outside a design run the geometry matters when an optimiser varies it. A rating run is excluded
// because its geometry comes from the design files and is judged in kDesignFileNumbers.
bool evaporator_geometry(const Context& c) {
  return c.opt.run_mode != kRatingMode &&
         (design_run(c) || optimised_circuits(true) || optimised_diameters());
}
bool condenser_geometry(const Context& c) {
  return condenser(c) && c.opt.run_mode != kRatingMode &&
         (design_run(c) || optimised_circuits(false) || optimised_diameters());
}

// ---- ranges --------------------------------------------------------------------------------

struct Interval {
  double lo = 0.0;
  double hi = kInfinity;
  bool lo_open = false;
  bool hi_open = false;
  // NaN fails each comparison and is not held. An interval whose upper end lies below its lower
  // one holds nothing, so limits computed from inconsistent temperatures refuse the value instead
  // of letting it pass.
  bool holds(double v) const {
    return (lo_open ? v > lo : v >= lo) && (hi_open ? v < hi : v <= hi);
  }
};

constexpr Interval at_least(double lo) { return {lo, kInfinity, false, false}; }
constexpr Interval above(double lo) { return {lo, kInfinity, true, false}; }
constexpr Interval closed(double lo, double hi) { return {lo, hi, false, false}; }
constexpr Interval open(double lo, double hi) { return {lo, hi, true, true}; }
// The name tells which end is left out: upper_open(0, 1) takes 0 and not 1, lower_open(0, 1) takes
// 1 and not 0.
constexpr Interval upper_open(double lo, double hi) { return {lo, hi, false, true}; }
constexpr Interval lower_open(double lo, double hi) { return {lo, hi, true, false}; }
constexpr Interval only_zero() { return closed(0.0, 0.0); }

// What a value must be: an interval, or another one, in a unit; why the interval ends there.
struct Bounds {
  // The members are filled by position throughout the tables, so their order is part of how the
  // rows are written. A value passes in either range or other, and the unit serves for both.
  InputError error;
  Interval range;
  const char* unit = "";
  const char* why = nullptr;
  std::optional<Interval> other{};
};

// This and the following functions have the signature of Range, so a row can name them directly.
// Rows with limits of their own use lambdas, which must not capture anything to convert to the
// same pointer type.
Bounds power(const Context&) { return {kInputPower, closed(0.0, kMaxPower), "kW"}; }
Bounds efficiency(const Context&) { return {kInputEfficiency, lower_open(0.0, 1.0)}; }
Bounds temperature(const Context&) { return {kInputTemperature, above(0.0), "K"}; }
Bounds temperature_step(const Context&) { return {kInputTemperatureStep, at_least(0.0), "K"}; }
Bounds pressure(const Context&) { return {kInputPressure, above(0.0), "kPa"}; }
Bounds pressure_drop(const Context&) { return {kInputPressureDrop, at_least(0.0), "kPa"}; }
// The host chooses whether refrigerant drops are kelvin or kPa. The discharge line below does not
// follow that choice: it is in kelvin with a condenser and in kPa with a gas cooler.
Bounds refrigerant_drop(const Context& c) {
  return temperature_drops(c) ? temperature_step(c) : pressure_drop(c);
}
Bounds discharge_drop(const Context& c) {
  return condenser(c) ? temperature_step(c) : pressure_drop(c);
}

Bounds exchanger_target(const Context&) {
  // One host field carries either a conductance or a mean temperature difference, so error number,
  // limits and unit are chosen by the same switch as the value in the row.
  if (hx_operation.ua_imposed == kCycleTrue) {
    return {kInputExchangerTarget, closed(kMinUa, kMaxUa), "kW/K"};
  }
  return {kInputExchangerTarget, at_least(kMinLmtd), "K", "a tenth of a kelvin is the finest"};
}

// When needed is false, zero is accepted beside the range as the sign of an exchanger that is not
// given. A diameter may then be 0 or from 0.0001 to 1 m, but 0.00005 is still refused.
Bounds geometry(Interval range, const char* unit, bool needed) {
  Bounds b{kInputGeometry, range, unit};
  if (!needed) {
    b.why = "0 when the exchanger is not given";
    b.other = only_zero();
  }
  return b;
}

// ---- values --------------------------------------------------------------------------------

using Used = bool (*)(const Context&);
using Value = double (*)(const Context&);
using Range = Bounds (*)(const Context&);

// One judged number. The functions are called in the order used, value, range, and a row that is
// not used has neither its value nor its range computed. A field may have several rows when its
// meaning or its limits depend on the cycle.
struct NumberRow {
  const char* field;
  Used used;
  double CycleInputs::*given;  // the host's value; null when the run holds only its own
  Value value;                 // in SI with kelvin
  Range range;
};

const CycleArguments& A(const Context& c) { return c.args; }
// Hands out the shared record at the time of the call. The tables are constant, but their rows
// thus see the values of the current run.
const HxOperation& op() { return hx_operation; }
const HxGeometry& geo() { return hx_geometry; }

// The numbers on their own, in the order they are judged: a row may take its range from the
// rows before it.
const NumberRow kNumbers[] = {
    {"capacity_or_multiplier", always, &CycleInputs::capacity_or_multiplier,
     [](const Context& c) { return A(c).capacity; },
     [](const Context& c) -> Bounds {
       // In map mode selector 2 turns the capacity into a multiplier. The limits stay the same and
       // just the unit disappears from the message.
       const bool multiplier = map_mode(c) && c.opt.capacity_selector == 2;
       return {kInputPower, lower_open(0.0, kMaxPower), multiplier ? "" : "kW"};
     }},
    {"indoor_fan_power", always, &CycleInputs::indoor_fan_power,
     [](const Context& c) { return A(c).indoor_fan_power; }, power},
    {"outdoor_fan_power", always, &CycleInputs::outdoor_fan_power,
     [](const Context& c) { return A(c).outdoor_fan_power; }, power},
    {"controls_power", always, &CycleInputs::controls_power,
     [](const Context& c) { return A(c).controls_power; }, power},

    {"compressor_isentropic_efficiency", efficiencies_given,
     &CycleInputs::compressor_isentropic_efficiency,
     [](const Context& c) { return A(c).isentropic_efficiency[0]; }, efficiency},
    {"compressor_volumetric_efficiency", efficiencies_given,
     &CycleInputs::compressor_volumetric_efficiency,
     [](const Context& c) { return A(c).volumetric_efficiency[0]; }, efficiency},
    {"motor_efficiency", efficiencies_given, &CycleInputs::motor_efficiency,
     [](const Context& c) { return A(c).motor_efficiency[0]; }, efficiency},
    {"llsl_effectiveness", single_stage, &CycleInputs::llsl_effectiveness,
     [](const Context& c) { return A(c).llsl_effectiveness; },
     [](const Context&) -> Bounds { return {kInputEfficiency, closed(0.0, 1.0)}; }},

    // The second pressure picks the economizer's number of flash tanks.
    {"intermediate_pressure_2", economizer, nullptr,
     [](const Context& c) { return A(c).intermediate_pressure_2; },
     [](const Context&) -> Bounds {
       // Takes 2 kPa and more, or from 0 to below 1 kPa: 0.5 and 300 pass, 1.5 is refused. It
       // comes before the other pressure rows because they ask two_tanks, which depends on this
       // value.
       return {kInputSecondTankPressure, at_least(kSecondTankLowest), "kPa",
               "below 1 kPa no second flash tank, from 1 to 2 kPa it is ambiguous",
               upper_open(0.0, kSecondTankSelected)};
     }},
    {"intermediate_pressure_1", first_pressure_used, nullptr,
     [](const Context& c) { return A(c).intermediate_pressure_1; }, pressure},
    {"intermediate_pressure_2", second_pressure_used, nullptr,
     [](const Context& c) { return A(c).intermediate_pressure_2; },
     [](const Context& c) -> Bounds {
       // The first pressure was judged one row earlier. With 800 kPa there, 300 passes and 800 is
       // refused; a first pressure of 2 kPa or less leaves an empty interval, so no second
       // pressure fits.
       return {kInputPressure, upper_open(kSecondTankLowest, A(c).intermediate_pressure_1), "kPa",
               "the second flash tank is below the first"};
     }},
    {"stage_isentropic_efficiency_1", multi_stage, &CycleInputs::stage_isentropic_efficiency_1,
     [](const Context& c) { return A(c).stage_isentropic_efficiency[0]; }, efficiency},
    {"stage_isentropic_efficiency_2", economizer, &CycleInputs::stage_isentropic_efficiency_2,
     [](const Context& c) { return A(c).stage_isentropic_efficiency[1]; }, efficiency},
    {"stage_isentropic_efficiency_3", two_tanks_or_intercooled,
     &CycleInputs::stage_isentropic_efficiency_3,
     [](const Context& c) { return A(c).stage_isentropic_efficiency[2]; }, efficiency},
    {"stage_isentropic_efficiency_4", two_tanks, &CycleInputs::stage_isentropic_efficiency_4,
     [](const Context& c) { return A(c).stage_isentropic_efficiency[3]; }, efficiency},
    {"stage_volumetric_efficiency_1", multi_stage, &CycleInputs::stage_volumetric_efficiency_1,
     [](const Context& c) { return A(c).stage_volumetric_efficiency[0]; }, efficiency},
    {"stage_volumetric_efficiency_3", two_tanks_or_intercooled,
     &CycleInputs::stage_volumetric_efficiency_3,
     [](const Context& c) { return A(c).stage_volumetric_efficiency[2]; }, efficiency},
    {"stage_motor_efficiency_1", multi_stage, &CycleInputs::stage_motor_efficiency_1,
     [](const Context& c) { return A(c).stage_motor_efficiency[0]; }, efficiency},
    {"stage_motor_efficiency_3", two_tanks_or_intercooled,
     &CycleInputs::stage_motor_efficiency_3,
     [](const Context& c) { return A(c).stage_motor_efficiency[2]; }, efficiency},

    {"evaporator_superheat", always, &CycleInputs::evaporator_superheat,
     [](const Context& c) { return A(c).evaporator_superheat; }, temperature_step},
    {"suction_line_drop", always, &CycleInputs::suction_line_drop,
     [](const Context& c) { return A(c).suction_line_drop; }, temperature_step},
    {"condensing_temperature", near_critical_check, &CycleInputs::condensing_temperature,
     [](const Context& c) { return A(c).condensing_temperature; }, temperature},
    {"condensing_temperature", gas_cooler_pressure_given, &CycleInputs::condensing_temperature,
     [](const Context& c) { return A(c).condensing_temperature; }, pressure},
    {"subcooling_or_gas_cooler_outlet_temperature", condenser,
     &CycleInputs::subcooling_or_gas_cooler_outlet_temperature,
     [](const Context& c) { return A(c).subcooling; }, temperature_step},
    {"subcooling_or_gas_cooler_outlet_temperature", gas_cooler,
     &CycleInputs::subcooling_or_gas_cooler_outlet_temperature,
     [](const Context& c) { return A(c).subcooling; }, temperature},
    {"discharge_line_drop", always, &CycleInputs::discharge_line_drop,
     [](const Context& c) { return A(c).discharge_line_drop; }, discharge_drop},
    {"evaporator_refrigerant_drop", always, &CycleInputs::evaporator_refrigerant_drop,
     [](const Context& c) { return A(c).evaporator_refrigerant_drop; }, refrigerant_drop},
    {"condenser_refrigerant_drop", condenser, &CycleInputs::condenser_refrigerant_drop,
     [](const Context& c) { return A(c).condenser_refrigerant_drop; }, refrigerant_drop},
    {"evaporator_saturation_drop", evaporator_drop_shown, &CycleInputs::evaporator_saturation_drop,
     [](const Context&) { return op().evaporator_saturation_drop; }, refrigerant_drop},
    {"condenser_saturation_drop", condenser_drop_shown, &CycleInputs::condenser_saturation_drop,
     [](const Context&) { return op().condenser_saturation_drop; }, refrigerant_drop},

    {"evaporator_htf_inlet_temperature", always, &CycleInputs::evaporator_htf_inlet_temperature,
     [](const Context&) { return op().evaporator_htf_inlet_temperature; }, temperature},
    {"evaporator_htf_outlet_temperature", always,
     &CycleInputs::evaporator_htf_outlet_temperature,
     [](const Context&) { return op().evaporator_htf_outlet_temperature; },
     [](const Context&) -> Bounds {
       // The inlet is judged in the row before. Equal temperatures are refused as well, so the
       // fluid's temperature change is not zero.
       return {kInputTemperature, open(0.0, op().evaporator_htf_inlet_temperature), "K",
               "the evaporator cools its fluid"};
     }},
    {"condenser_htf_inlet_temperature", condenser, &CycleInputs::condenser_htf_inlet_temperature,
     [](const Context&) { return op().condenser_htf_inlet_temperature; }, temperature},
    {"condenser_htf_outlet_temperature", condenser,
     &CycleInputs::condenser_htf_outlet_temperature,
     [](const Context&) { return op().condenser_htf_outlet_temperature; },
     [](const Context&) -> Bounds {
       // Open at the inlet temperature, judged one row earlier, so the change across the condenser
       // is strictly positive too.
       return {kInputTemperature, above(op().condenser_htf_inlet_temperature), "K",
               "the condenser warms its fluid"};
     }},
    {"evaporator_ua_or_lmtd", targets_given, &CycleInputs::evaporator_ua_or_lmtd,
     [](const Context& c) { return ua_imposed(c) ? op().evaporator_ua : op().evaporator_lmtd; },
     exchanger_target},
    {"condenser_ua_or_lmtd", condenser_target_given, &CycleInputs::condenser_ua_or_lmtd,
     [](const Context& c) { return ua_imposed(c) ? op().condenser_ua : op().condenser_lmtd; },
     exchanger_target},

    // A design run's correlations divide by every area, diameter and circuit count.
    {"evaporator_area_a", [](const Context& c) { return evaporator_geometry(c) && design_run(c); },
     &CycleInputs::evaporator_area_a, [](const Context&) { return geo().evaporator_area; },
     [](const Context&) { return geometry(closed(kMinArea, kMaxArea), "m2", true); }},
    {"evaporator_area_b", [](const Context& c) { return evaporator_geometry(c) && design_run(c); },
     &CycleInputs::evaporator_area_b,
     [](const Context&) { return geo().evaporator_refrigerant_area; },
     [](const Context&) { return geometry(closed(kMinArea, kMaxArea), "m2", true); }},
    {"evaporator_tube_diameter", evaporator_geometry, &CycleInputs::evaporator_tube_diameter,
     [](const Context&) { return geo().evaporator_tube_diameter; },
     [](const Context& c) {
       // Zero is refused as soon as the diameter enters a calculation, in a design run or when the
       // diameters are optimised. A run that optimises just the circuits may leave it at 0.
       return geometry(closed(kMinDiameter, kMaxDiameter), "m",
                       design_run(c) || optimised_diameters());
     }},
    {"evaporator_circuits", evaporator_geometry, &CycleInputs::evaporator_circuits,
     [](const Context&) { return geo().evaporator_circuits; },
     [](const Context& c) {
       // Depends on the evaporator's own switch. When just the diameters are optimised, a circuit
       // count of 0 is still accepted.
       return geometry(closed(kMinCircuits, kMaxCircuits), "",
                       design_run(c) || optimised_circuits(true));
     }},
    {"condenser_area_a", [](const Context& c) { return condenser_geometry(c) && design_run(c); },
     &CycleInputs::condenser_area_a, [](const Context&) { return geo().condenser_area; },
     [](const Context&) { return geometry(closed(kMinArea, kMaxArea), "m2", true); }},
    {"condenser_area_b", [](const Context& c) { return condenser_geometry(c) && design_run(c); },
     &CycleInputs::condenser_area_b,
     [](const Context&) { return geo().condenser_refrigerant_area; },
     [](const Context&) { return geometry(closed(kMinArea, kMaxArea), "m2", true); }},
    {"condenser_tube_diameter", condenser_geometry, &CycleInputs::condenser_tube_diameter,
     [](const Context&) { return geo().condenser_tube_diameter; },
     [](const Context& c) {
       // The same rule as for the evaporator's diameter, but the row applies with a condenser
       // alone; in a gas cooler run the field may hold anything.
       return geometry(closed(kMinDiameter, kMaxDiameter), "m",
                       design_run(c) || optimised_diameters());
     }},
    {"condenser_circuits", condenser_geometry, &CycleInputs::condenser_circuits,
     [](const Context&) { return geo().condenser_circuits; },
     [](const Context& c) {
       // Here the condenser's switch counts, so optimising the evaporator's circuits does not make
       // this number necessary.
       return geometry(closed(kMinCircuits, kMaxCircuits), "",
                       design_run(c) || optimised_circuits(false));
     }},
};

// ---- the same numbers against the refrigerant ----------------------------------------------

const FluidRange& F(const Context& c) { return c.fluid; }
double evaporator_inlet() { return op().evaporator_htf_inlet_temperature; }
double condenser_inlet() { return op().condenser_htf_inlet_temperature; }

// Dew pressure at t; 0 when the engine has none there.
double dew_pressure(const CycleArguments& a, double t) {
  double p = 0.0, dl = 0.0, dv = 0.0;
  std::array<double, kMaxComponents> x{}, y{};
  int ierr = 0;
  ErrorText herr;
  // Of the results just the pressure is used; the composition arrays are there because the call
  // fills them. An error or a pressure that is not finite becomes 0, which evaporator_drop_limit
  // takes as a sign to fall back on the critical pressure.
  SATT(t, a.mole_fractions.data(), 2, p, dl, dv, x.data(), y.data(), ierr, herr);
  return ierr == 0 && std::isfinite(p) ? p : 0.0;
}

// The evaporator's refrigerant lies between the refrigerant's lowest temperature and the
// evaporator fluid's inlet; the condenser's between the condenser fluid's inlet and the
// critical temperature (condensation) or the top of the equation of state (discharge gas).
double evaporator_span(const Context& c) { return evaporator_inlet() - F(c).tmin; }
// Positive once the condenser inlet has passed its row below, which comes before the rows that use
// this span.
double condenser_span(const Context& c) { return F(c).tc - condenser_inlet(); }

Bounds evaporator_drop_limit(const Context& c) {
  if (temperature_drops(c)) {
    // The drop is split evenly about the evaporating temperature, so twice the span is the limit.
    // With an inlet at 280 K and a lowest temperature of 170 K the span is 110 K and the drop must
    // stay below 220 K.
    return {kInputTemperatureStep, upper_open(0.0, 2.0 * evaporator_span(c)), "K",
            "half of it below the evaporating temperature stays above the lowest temperature"};
  }
  // Without a saturation pressure there (a mixture's critical region) the critical one.
  double p = dew_pressure(A(c), std::min(evaporator_inlet(), F(c).tc));
  if (!(p > 0.0)) p = F(c).pc;
  return {kInputPressureDrop, upper_open(0.0, 2.0 * p), "kPa",
          "half of it below the evaporating pressure stays above 0"};
}

Bounds condenser_drop_limit(const Context& c) {
  if (temperature_drops(c)) {
    // The same halving on the warm side: a fluid inlet at 305 K and a critical temperature of 374
    // K leave 69 K, so the drop must stay below 138 K.
    return {kInputTemperatureStep, upper_open(0.0, 2.0 * condenser_span(c)), "K",
            "half of it above the condensing temperature stays below the critical one"};
  }
  // The condensing pressure is not known yet, so its upper bound, the critical pressure, stands in
  // for it.
  return {kInputPressureDrop, upper_open(0.0, 2.0 * F(c).pc), "kPa",
          "half of it below the condensing pressure stays above 0"};
}

// The load that a UA turns into the evaporator's LMTD, when the run knows it beforehand.
bool evaporator_load_known(const Context& c) {
  // With a capacity multiplier the load follows from the map and cannot be told in advance. A
  // rating run is left out because targets_given is false there; its conductance has a row of its
  // own in kDesignFileNumbers.
  return ua_imposed(c) && targets_given(c) && (!map_mode(c) || c.opt.capacity_selector == 1);
}
// The indoor fan's heat is part of what the evaporator has to remove, so it adds to the capacity.
double evaporator_load(const Context& c) { return A(c).capacity + A(c).indoor_fan_power; }

const NumberRow kRefrigerantNumbers[] = {
    {"evaporator_htf_outlet_temperature", always,
     &CycleInputs::evaporator_htf_outlet_temperature,
     [](const Context&) { return op().evaporator_htf_outlet_temperature; },
     [](const Context& c) -> Bounds {
       // The upper limit is above the critical temperature by the offset at which the evaporating
       // temperature starts below this outlet. The message spells the offset out as 20 K, so a
       // change of the constant needs a change of the text.
       return {kInputTemperature, open(F(c).tmin, F(c).tc + kStartTemperatureOffset), "K",
               "the refrigerant evaporates below it, above its lowest temperature, "
               "starting 20 K below it under its critical one"};
     }},
    {"evaporator_htf_inlet_temperature", always, &CycleInputs::evaporator_htf_inlet_temperature,
     [](const Context&) { return evaporator_inlet(); },
     [](const Context& c) -> Bounds {
       // The lower limit can stay at 0 because the outlet was found above the lowest temperature
       // in the row before, and the inlet is above the outlet.
       return {kInputTemperature, lower_open(0.0, F(c).tmax), "K",
               "the refrigerant's properties end there"};
     }},
    {"condenser_htf_inlet_temperature", condenser, &CycleInputs::condenser_htf_inlet_temperature,
     [](const Context&) { return condenser_inlet(); },
     [](const Context& c) -> Bounds {
       // An inlet at or above the critical temperature leaves no room to condense. Passing here
       // also makes condenser_span positive for the rows that follow.
       return {kInputTemperature, open(0.0, F(c).tc), "K",
               "the refrigerant condenses above it, under its critical temperature"};
     }},
    {"condenser_htf_outlet_temperature", condenser,
     &CycleInputs::condenser_htf_outlet_temperature,
     [](const Context&) { return op().condenser_htf_outlet_temperature; },
     [](const Context& c) -> Bounds {
       // No comparison with the inlet is needed here, as kNumbers already required the outlet to
       // be warmer.
       return {kInputTemperature, lower_open(0.0, F(c).tmax), "K",
               "the refrigerant's properties end there"};
     }},
    {"evaporator_superheat", always, &CycleInputs::evaporator_superheat,
     [](const Context& c) { return A(c).evaporator_superheat; },
     [](const Context& c) -> Bounds {
       // A superheat as large as the span would put the evaporating temperature at the
       // refrigerant's lowest one even with the vapour leaving at the fluid's inlet temperature. A
       // span of 110 K allows anything below 110 K.
       return {kInputTemperatureStep, upper_open(0.0, evaporator_span(c)), "K",
               "the vapour leaves below the fluid inlet, evaporated above the lowest "
               "temperature"};
     }},
    {"suction_line_drop", always, &CycleInputs::suction_line_drop,
     [](const Context& c) { return A(c).suction_line_drop; },
     [](const Context& c) -> Bounds {
       return {kInputTemperatureStep, upper_open(0.0, evaporator_span(c)), "K",
               "the suction stays above the refrigerant's lowest temperature"};
     }},
    {"subcooling_or_gas_cooler_outlet_temperature", condenser,
     &CycleInputs::subcooling_or_gas_cooler_outlet_temperature,
     [](const Context& c) { return A(c).subcooling; },
     [](const Context& c) -> Bounds {
       // The widest drop that a liquid condensed just under the critical temperature could have:
       // with 374 K and 170 K, less than 204 K.
       return {kInputTemperatureStep, upper_open(0.0, F(c).tc - F(c).tmin), "K",
               "the liquid stays above the lowest temperature, condensed under the critical one"};
     }},
    {"subcooling_or_gas_cooler_outlet_temperature", gas_cooler,
     &CycleInputs::subcooling_or_gas_cooler_outlet_temperature,
     [](const Context& c) { return A(c).subcooling; },
     [](const Context& c) -> Bounds {
       // For a gas cooler the same field is an outlet temperature in kelvin, not a difference, so
       // it is held against the whole range of the equation of state with both ends included.
       return {kInputTemperature, closed(F(c).tmin, F(c).tmax), "K",
               "the refrigerant's range of temperature"};
     }},
    {"condensing_temperature", gas_cooler_pressure_given, &CycleInputs::condensing_temperature,
     [](const Context& c) { return A(c).condensing_temperature; },
     [](const Context& c) -> Bounds {
       // The field holds a pressure here. Passing this row also ensures that the difference pmax -
       // p7 in the next one is not negative.
       return {kInputPressure, lower_open(0.0, F(c).pmax), "kPa",
               "the refrigerant's properties end there"};
     }},
    {"discharge_line_drop", always, &CycleInputs::discharge_line_drop,
     [](const Context& c) { return A(c).discharge_line_drop; },
     [](const Context& c) -> Bounds {
       if (condenser(c)) {
         return {kInputTemperatureStep, upper_open(0.0, condenser_span(c)), "K",
                 "the discharge's saturation temperature stays under the critical one"};
       }
       // When the gas-cooler pressure is searched it is not known yet, and 0 leaves the full range
       // as the limit. A given pressure of 10000 kPa in a range up to 30000 leaves drops below
       // 20000.
       const double p7 = gas_cooler_pressure_given(c) ? A(c).condensing_temperature : 0.0;
       return {kInputPressureDrop, upper_open(0.0, F(c).pmax - p7), "kPa",
               "the discharge pressure stays inside the refrigerant's range"};
     }},
    {"evaporator_refrigerant_drop", always, &CycleInputs::evaporator_refrigerant_drop,
     [](const Context& c) { return A(c).evaporator_refrigerant_drop; }, evaporator_drop_limit},
    {"evaporator_saturation_drop", evaporator_drop_shown, &CycleInputs::evaporator_saturation_drop,
     [](const Context&) { return op().evaporator_saturation_drop; }, evaporator_drop_limit},
    {"condenser_refrigerant_drop", condenser, &CycleInputs::condenser_refrigerant_drop,
     [](const Context& c) { return A(c).condenser_refrigerant_drop; }, condenser_drop_limit},
    {"condenser_saturation_drop", condenser_drop_shown, &CycleInputs::condenser_saturation_drop,
     [](const Context&) { return op().condenser_saturation_drop; }, condenser_drop_limit},
    {"intermediate_pressure_1", first_pressure_used, nullptr,
     [](const Context& c) { return A(c).intermediate_pressure_1; },
     [](const Context& c) -> Bounds {
       // The second pressure needs no such row, because it has already been held below the first.
       return {kInputPressure, open(0.0, F(c).pc), "kPa",
               "a flash tank or intercooler needs two phases"};
     }},
    {"evaporator_ua_or_lmtd", [](const Context& c) { return targets_given(c) && !ua_imposed(c); },
     &CycleInputs::evaporator_ua_or_lmtd, [](const Context&) { return op().evaporator_lmtd; },
     [](const Context& c) -> Bounds {
       // This narrows the range of kNumbers from above: that table knows no refrigerant and sets
       // just the smallest difference.
       return {kInputExchangerTarget, upper_open(kMinLmtd, evaporator_span(c)), "K",
               "no refrigerant is colder than its lowest temperature"};
     }},
    {"evaporator_ua_or_lmtd", evaporator_load_known, &CycleInputs::evaporator_ua_or_lmtd,
     [](const Context&) { return op().evaporator_ua; },
     [](const Context& c) -> Bounds {
       // The LMTD of the load must lie in the LMTD's own range.
       const double load = evaporator_load(c);
       // The mean temperature difference is the load over the conductance, so the limits change
       // places. For 10.5 kW and a span of 105 K the conductance must be above 0.1 kW/K, where the
       // difference would equal the span, and may reach 105 kW/K, where it is 0.1 K.
       return {kInputExchangerTarget, lower_open(load / evaporator_span(c), load / kMinLmtd),
               "kW/K", "the load over it is an LMTD from 0.1 K to the evaporator's span"};
     }},
    {"condenser_ua_or_lmtd",
     [](const Context& c) { return condenser_target_given(c) && !ua_imposed(c); },
     &CycleInputs::condenser_ua_or_lmtd, [](const Context&) { return op().condenser_lmtd; },
     [](const Context& c) -> Bounds {
       // The limit uses the top of the equation of state and not the critical temperature, because
       // the discharge gas entering the condenser may be hotter than critical.
       return {kInputExchangerTarget, upper_open(kMinLmtd, F(c).tmax - condenser_inlet()), "K",
               "no refrigerant is hotter than its properties reach"};
     }},
};

// ---- the design run's files, read by a rating run ------------------------------------------

bool rating_run(const Context& c) { return c.opt.run_mode == kRatingMode; }
// The file values of the condenser go unread in a gas cooler run, so they are not judged there.
bool rating_condenser(const Context& c) { return rating_run(c) && condenser(c); }

// What a rating run takes from "DUA.dat" (which overrides "DPD.dat" where both give a value):
// the conductances that it imposes, and the geometry and mass fluxes that it reports. The
// file reader itself refuses what is not a finite number.
const NumberRow kDesignFileNumbers[] = {
    {"DPD.dat value 1 (evaporator pressure-drop ratio)", rating_run, nullptr,
     [](const Context&) { return geo().evaporator_dp_reference; },
     [](const Context&) -> Bounds { return {kInputGeometry, at_least(0.0), ""}; }},
    {"DPD.dat value 2 (condenser pressure-drop ratio)", rating_condenser, nullptr,
     [](const Context&) { return geo().condenser_dp_reference; },
     [](const Context&) -> Bounds { return {kInputGeometry, at_least(0.0), ""}; }},
    {"DUA.dat value 1 (evaporator UA reference)", rating_run, nullptr,
     [](const Context&) { return geo().evaporator_ua_reference; },
     [](const Context&) -> Bounds { return {kInputGeometry, at_least(0.0), "K/kW"}; }},
    {"DUA.dat value 2 (condenser UA reference)", rating_condenser, nullptr,
     [](const Context&) { return geo().condenser_ua_reference; },
     [](const Context&) -> Bounds { return {kInputGeometry, at_least(0.0), "K/kW"}; }},
    // The tube correlations divide by every area, circuit count and diameter.
    {"DUA.dat value 3 (evaporator refrigerant-side area)", rating_run, nullptr,
     [](const Context&) { return geo().evaporator_refrigerant_area; },
     [](const Context&) { return geometry(closed(kMinArea, kMaxArea), "m2", true); }},
    {"DUA.dat value 4 (condenser refrigerant-side area)", rating_condenser, nullptr,
     [](const Context&) { return geo().condenser_refrigerant_area; },
     [](const Context&) { return geometry(closed(kMinArea, kMaxArea), "m2", true); }},
    {"DUA.dat value 5 (evaporator circuits)", rating_run, nullptr,
     [](const Context&) { return geo().evaporator_circuits; },
     [](const Context&) { return geometry(closed(kMinCircuits, kMaxCircuits), "", true); }},
    {"DUA.dat value 6 (condenser circuits)", rating_condenser, nullptr,
     [](const Context&) { return geo().condenser_circuits; },
     [](const Context&) { return geometry(closed(kMinCircuits, kMaxCircuits), "", true); }},
    {"DUA.dat value 7 (evaporator UA)", rating_run, nullptr,
     [](const Context&) { return op().evaporator_ua; },
     [](const Context&) -> Bounds {
       // The general range comes first; a second row for the same value at the end of this table
       // ties it to the load. These rows name no host field, so a refusal shows the value just
       // once.
       return {kInputExchangerTarget, closed(kMinUa, kMaxUa), "kW/K"};
     }},
    {"DUA.dat value 8 (condenser UA)",
     [](const Context& c) { return rating_run(c) && condenser(c); }, nullptr,
     [](const Context&) { return op().condenser_ua; },
     [](const Context&) -> Bounds {
       return {kInputExchangerTarget, closed(kMinUa, kMaxUa), "kW/K"};
     }},
    {"DUA.dat value 9 (evaporator tube diameter)", rating_run, nullptr,
     [](const Context&) { return geo().evaporator_tube_diameter; },
     [](const Context&) { return geometry(closed(kMinDiameter, kMaxDiameter), "m", true); }},
    {"DUA.dat value 10 (condenser tube diameter)", rating_condenser, nullptr,
     [](const Context&) { return geo().condenser_tube_diameter; },
     [](const Context&) { return geometry(closed(kMinDiameter, kMaxDiameter), "m", true); }},
    {"DUA.dat value 11 (evaporator mass flux)", rating_run, nullptr,
     [](const Context&) { return op().evaporator_mass_flux; },
     [](const Context&) -> Bounds { return {kInputGeometry, at_least(0.0), "kg/(m2 s)"}; }},
    {"DUA.dat value 12 (condenser mass flux)", rating_run, nullptr,
     [](const Context&) { return op().condenser_mass_flux; },
     [](const Context&) -> Bounds { return {kInputGeometry, at_least(0.0), "kg/(m2 s)"}; }},
    {"DUA.dat value 7 (evaporator UA)",
     [](const Context& c) {
       // evaporator_load_known cannot serve here: it asks for targets_given, which is false in a
       // rating run. Just its condition that the capacity is known beforehand is repeated.
       return rating_run(c) && (!map_mode(c) || c.opt.capacity_selector == 1);
     },
     nullptr, [](const Context&) { return op().evaporator_ua; },
     [](const Context& c) -> Bounds {
       // The design's conductance must also suit this run's load, which may differ from the
       // design's. With 10.5 kW a stored 200 kW/K would mean a difference of 0.0525 K and is
       // refused.
       const double load = evaporator_load(c);
       return {kInputExchangerTarget, lower_open(load / evaporator_span(c), load / kMinLmtd),
               "kW/K", "the load over it is an LMTD from 0.1 K to the evaporator's span"};
     }},
};

// ---- options -------------------------------------------------------------------------------

// A set of option codes from 0 to 31.
using CodeSet = std::uint32_t;
// Each code sets the bit of its own number, so {0, 1, 2} becomes 7 and {1, 2} becomes 6. A code
// outside 0 to 31 would shift past the width of the set.
constexpr CodeSet codes(std::initializer_list<int> list) {
  CodeSet set = 0;
  for (const int k : list) set |= CodeSet{1} << k;
  return set;
}
// The highest bit of the 32-bit set. options_acceptable tests against it before shifting, and it
// ends the loop that lists the allowed codes.
constexpr int kLargestCode = 31;

// An option with its allowed codes. `meaning` goes into the refusal as it stands, in the order of
// the codes, so it should change with the set.
struct OptionRow {
  const char* field;
  Used used;
  std::int32_t CycleOptions::*code;
  CodeSet allowed;
  const char* meaning;
};

// Reads the option code itself, while economizer() reads the flag in args. These rows thus depend
// on what the host entered.
bool economizer_option(const Context& c) { return c.opt.economizer_stages == 2; }
// The target matters as soon as one of the two optimising switches is on; otherwise it may hold
// any code.
bool optimiser_target_used(const Context& c) {
  return c.opt.optimise == 1 || c.opt.optimise_evaporator_circuits == 1;
}

// Judged in this order: the unit system and run mode decide what the rest means.
const OptionRow kOptions[] = {
    {"unit_system", always, &CycleOptions::unit_system, codes({0, 1, 2}),
     "IP, SI with C, SI with K"},
    {"run_mode", always, &CycleOptions::run_mode, codes({1, 2, 3}), "simulate, design, rating"},
    {"condenser_temperature_basis", always, &CycleOptions::condenser_temperature_basis,
     codes({1, 2, 3, 4, 5}), "bubble, mean, dew, gas-cooler pressure given, searched"},
    {"compressor_input_mode", always, &CycleOptions::compressor_input_mode, codes({1, 2}),
     "efficiencies, compressor map"},
    {"economizer_stages", always, &CycleOptions::economizer_stages, codes({0, 1, 2, 3}),
     "single stage (0, 1), economizer, intercooled"},
    {"compressor_map_type", map_mode, &CycleOptions::compressor_map_type, codes({1, 2, 3}),
     "the map's three forms"},
    {"capacity_selector", map_mode, &CycleOptions::capacity_selector, codes({1, 2}),
     "capacity given, capacity multiplier"},
    {"map_unit_system", map_mode, &CycleOptions::map_unit_system, codes({0, 1}), "IP, SI"},
    {"intermediate_pressure_search", economizer_option,
     &CycleOptions::intermediate_pressure_search, codes({0, 1, 2}), "given (0, 1), searched"},
    {"two_tank_pressure_search", economizer_option, &CycleOptions::two_tank_pressure_search,
     codes({0, 1, 2}), "none, given, searched"},
    {"motor_heat_destination", always, &CycleOptions::motor_heat_destination, codes({0, 1, 2, 3}),
     "condenser (0), suction gas, evaporator, condenser"},
    {"drops_as_temperature", [](const Context& c) { return c.opt.run_mode != kRatingMode; },
     &CycleOptions::drops_as_temperature, codes({0, 1, 2}),
     "pressure drops (0, 2), saturation-temperature drops (1)"},
    {"evaporator_flow_arrangement", always, &CycleOptions::evaporator_flow_arrangement,
     codes({0, 1, 2, 3}), "cross flow (0), counter flow, parallel flow, cross flow"},
    {"condenser_flow_arrangement", condenser, &CycleOptions::condenser_flow_arrangement,
     codes({0, 1, 2, 3}), "cross flow (0), counter flow, parallel flow, cross flow"},
    {"hx_imposed_quantity", targets_given, &CycleOptions::hx_imposed_quantity, codes({0, 1, 2}),
     "LMTD (0), UA, LMTD"},
    {"optimise", always, &CycleOptions::optimise, codes({0, 1}), "no, yes"},
    {"optimise_evaporator_circuits", always, &CycleOptions::optimise_evaporator_circuits,
     codes({0, 1}), "no, yes"},
    {"optimise_target", optimiser_target_used, &CycleOptions::optimise_target, codes({1, 2}),
     "circuit counts, tube diameters"},
    {"evaporator_tubes_enhanced", [](const Context& c) { return c.opt.run_mode != 1; },
     &CycleOptions::evaporator_tubes_enhanced, codes({0, 1}), "smooth, enhanced"},
    {"condenser_tubes_enhanced", [](const Context& c) { return c.opt.run_mode != 1; },
     &CycleOptions::condenser_tubes_enhanced, codes({0, 1}), "smooth, enhanced"},
    {"adjust_efficiency_from_design",
     [](const Context& c) { return c.opt.run_mode == kRatingMode; },
     &CycleOptions::adjust_efficiency_from_design, codes({0, 1}), "no, yes"},
};

// ---- judging and logging -------------------------------------------------------------------

// A number of a message: G14.7 without its blanks and the zeros that end its mantissa, and
// with the "E" that G14.7 leaves out of a three-digit exponent.
std::string number_text(double v) {
  std::string s = fortran::g14_7(v);
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  std::size_t end = s.find('E');
  if (end == std::string::npos) {
    // Without an "E" a sign after the first character must begin a three-digit exponent; starting
    // at 1 skips the number's own minus. "0.1000000-100" becomes "0.1000000E-100".
    end = s.find_first_of("+-", 1);
    if (end != std::string::npos) s.insert(end, "E");
  }
  if (end == std::string::npos) end = s.size();
  const std::size_t point = s.find('.');
  if (point != std::string::npos && point < end) {
    // Looks for zeros in front of the exponent only, so those of "E-10" survive. "0.1000000E-05"
    // becomes "0.1E-05". When nothing but zeros follows the point, the point goes too, and
    // "300.0000" becomes "300".
    std::size_t last = s.find_last_not_of('0', end - 1);
    if (last == point) --last;
    s.erase(last + 1, end - last - 1);
  }
  return s;
}

std::string interval_text(const Interval& r) {
  // A single allowed value is written as that number alone, without brackets. The other forms read
  // "from 0.1", "above 0" or "(0, 1]", with a round bracket at an end that is left out.
  if (r.lo == r.hi) return number_text(r.lo);
  if (r.hi == kInfinity) return (r.lo_open ? "above " : "from ") + number_text(r.lo);
  return (r.lo_open ? "(" : "[") + number_text(r.lo) + ", " + number_text(r.hi) +
         (r.hi_open ? ")" : "]");
}

std::string with_unit(std::string text, const char* unit) {
  // An empty unit adds no blank, so dimensionless numbers do not end in one.
  if (unit != nullptr && *unit != '\0') text += std::string(" ") + unit;
  return text;
}

// Writes the one line that the user sees, such as "compressor_isentropic_efficiency = 1.2, allowed
// (0, 1]." It returns false in all cases, so the caller can return its result directly.
bool refuse_number(const NumberRow& row, const Context& c, double v, const Bounds& b) {
  std::string text = std::string(row.field) + " = ";
  const double given = row.given != nullptr ? c.in.*row.given : v;
  // When the host's units differ from SI both numbers are shown: 100 F appears as "100 (310.9278
  // K)". NaN differs even from itself, and the finiteness test keeps it from being printed twice.
  if (given != v && std::isfinite(given)) {
    text += number_text(given) + " (" + with_unit(number_text(v), b.unit) + ")";
  } else {
    text += with_unit(number_text(v), b.unit);
  }
  text += ", allowed " + interval_text(b.range);
  if (b.other) text += " or " + interval_text(*b.other);
  text = with_unit(std::move(text), b.unit);
  if (b.why != nullptr) text += std::string(": ") + b.why;
  LOG_ENTRY_ERROR(b.error, text + ".");
  return false;
}

// Stops at the first refusal, so one error is logged and later rows may rely on what earlier ones
// established. Reordering a table can therefore break limits that are computed from other inputs.
bool numbers_acceptable(const NumberRow* rows, std::size_t n, const Context& c) {
  for (std::size_t i = 0; i < n; ++i) {
    const NumberRow& row = rows[i];
    if (!row.used(c)) continue;
    const double v = row.value(c);
    const Bounds b = row.range(c);
    // Finiteness is tested apart from the range because an infinite value would satisfy an
    // interval without an upper end.
    const bool ok = std::isfinite(v) && (b.range.holds(v) || (b.other && b.other->holds(v)));
    if (!ok) return refuse_number(row, c, v, b);
  }
  return true;
}

bool options_acceptable(const Context& c) {
  for (const OptionRow& row : kOptions) {
    if (!row.used(c)) continue;
    const std::int32_t code = c.opt.*row.code;
    // The bounds are tested before the shift, since shifting by a negative count or by 32 and more
    // is undefined. The shift binds tighter than the mask, so the code's own bit is moved down and
    // then isolated.
    const bool known = code >= 0 && code <= kLargestCode && (row.allowed >> code & 1U) != 0;
    if (!known) {
      std::string set;
      // Rebuilds the list of codes from the bits in rising order, so the message agrees with the
      // test: 7 is written as "0, 1, 2".
      for (int k = 0; k <= kLargestCode; ++k) {
        if ((row.allowed >> k & 1U) != 0) set += (set.empty() ? "" : ", ") + std::to_string(k);
      }
      LOG_ENTRY_ERROR(kInputOption, std::string(row.field) + " = " + std::to_string(code) +
                                        ", allowed " + set + " (" + row.meaning + ").");
      return false;
    }
  }
  return true;
}

// Mass fractions of a mixture (a pure fluid's is not read) and the map's numbers.
bool indexed_numbers_acceptable(const Context& c) {
  const int nc = c.opt.component_count;
  if (nc > 1) {
    double sum = 0.0;
    for (int i = 0; i < nc; ++i) {
      const double w = c.in.mass_fraction[static_cast<std::size_t>(i)];
      // The negated form refuses NaN as well, so the sum below is built from finite numbers.
      // Messages count the components from 1, the array from 0.
      if (!(w >= 0.0 && w <= 1.0)) {
        LOG_ENTRY_ERROR(kInputComposition, "mass_fraction[" + std::to_string(i + 1) + "] = " +
                                               number_text(w) + " is outside [0, 1]");
        return false;
      }
      sum += w;
    }
    if (!(std::abs(sum - 1.0) <= kFractionSumTolerance)) {
      LOG_ENTRY_ERROR(kInputComposition, "the mass fractions add up to " + number_text(sum) +
                                             ", not 1.");
      return false;
    }
  }
  // The map's coefficients are looked at just when a map is used. Otherwise they may hold
  // anything, even NaN.
  if (!map_mode(c)) return true;
  // A view of one coefficient array, which lets arrays of different lengths share the loop below.
  // The values stay in the host's inputs and are not copied.
  struct Block {
    const char* name;
    const double* values;
    std::size_t count;
  };
  const Block blocks[] = {
      {"compressor_data", c.in.compressor_data.data(), c.in.compressor_data.size()},
      {"capacity_map_coefficient", c.in.capacity_map_coefficient.data(),
       c.in.capacity_map_coefficient.size()},
      {"power_map_coefficient", c.in.power_map_coefficient.data(),
       c.in.power_map_coefficient.size()},
  };
  for (const Block& b : blocks) {
    for (std::size_t k = 0; k < b.count; ++k) {
      // Coefficients have no range of their own, and zero or negative ones are accepted. Being
      // finite is all that is asked of them.
      if (!std::isfinite(b.values[k])) {
        LOG_ENTRY_ERROR(kInputNotFinite, std::string(b.name) + "[" + std::to_string(k + 1) +
                                             "] = " + number_text(b.values[k]) +
                                             " is not a finite number.");
        return false;
      }
    }
  }
  return true;
}

FluidRange fluid_range(const CycleArguments& a) {
  FluidRange f;
  double dmax = 0.0;
  int ierr = 0;
  ErrorText herr;
  // Just the temperature and pressure limits are kept from this call. The critical point comes
  // from the shared record below, which must already belong to the same refrigerant.
  CHECK_LIMITS(ModelCode("EOS"), 300.0, 0.0, 0.0, a.mole_fractions.data(), f.tmin, f.tmax, dmax,
               f.pmax, ierr, herr);
  f.tc = critical_point_data.critical_temperature;
  f.pc = critical_point_data.critical_pressure;
  return f;
}

}  // namespace

void LOG_ENTRY_ERROR(int number, std::string_view text) {
  // The number goes into the visible prefix and is also passed on to the tidying and to the log,
  // so the three agree. All refusals in the checks above end here.
  ErrorText herr("[VAPRONTX_V1 error " + std::to_string(number) + "] " + std::string(text));
  ERROR_MESSAGE_TIDY(number, herr);
  LOG_ERROR_LINE(number, herr.full());
}

bool CHECK_RUN_INPUTS(const CycleOptions& options, const CycleInputs& inputs,
                      const CycleArguments& args, bool critical_check) {
  const Context c{options, inputs, args, critical_check};
  // The order matters: the number rows decide by option codes what is in use, so those codes must
  // be known to be valid first. A refusal skips the remaining checks, and a refused run logs one
  // error.
  return options_acceptable(c) && indexed_numbers_acceptable(c) &&
         numbers_acceptable(kNumbers, std::size(kNumbers), c);
}

// To be called after CHECK_RUN_INPUTS has accepted the same inputs and the refrigerant's critical
// point is known. The limits assume, for example, that the evaporator outlet is colder than the
// inlet and that the temperatures are positive.
bool CHECK_REFRIGERANT_LIMITS(const CycleOptions& options, const CycleInputs& inputs,
                              const CycleArguments& args) {
  Context c{options, inputs, args};
  c.fluid = fluid_range(args);
  return numbers_acceptable(kRefrigerantNumbers, std::size(kRefrigerantNumbers), c);
}

// Needs the design files already read into the shared geometry and operation records, because the
// rows take their values from there. Outside a rating run no row applies and the result is true.
bool CHECK_DESIGN_FILE_VALUES(const CycleOptions& options, const CycleInputs& inputs,
                              const CycleArguments& args) {
  Context c{options, inputs, args};
  // Most rows have fixed limits; the refrigerant's range is needed for the last one, which divides
  // the load by the evaporator's span.
  c.fluid = fluid_range(args);
  return numbers_acceptable(kDesignFileNumbers, std::size(kDesignFileNumbers), c);
}

}  // namespace vapron
