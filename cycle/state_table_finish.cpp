// The state-table finish: per-mass state values, the head of ExtraStateTable, the mass flows,
// the compressor power, the loads and the coefficients of performance in the units of the
// unit flag. A figure whose divisor is zero comes out as 0; the other figures stand.
#include <array>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <utility>

#include "cycle/api.h"
#include "cycle/records.h"
#include "properties/storage.h"

namespace vapron {

StateTableArguments state_table_arguments(CycleArguments& args) {
  auto& sp = state_point_arrays;
  auto& sv = stage_values;
  return {args.molar_mass, args.mass_fractions.data(), args.mole_fractions.data(),
          sp.pressure.data(), sp.temperature.data(), sp.enthalpy.data(), sp.volume.data(),
          sp.entropy.data(), sp.quality.data(), args.evaporating_temperature, args.cycle_type,
          args.condensing_temperature, args.condenser_basis, args.isentropic_efficiency.data(),
          args.motor_efficiency.data(), args.llsl_effectiveness, args.suction_line_drop,
          args.discharge_line_drop, args.volumetric_efficiency.data(), args.capacity,
          args.indoor_fan_power, args.outdoor_fan_power, args.controls_power, args.unit_flag,
          args.compressor_input_mode, args.performance_table.data(),
          args.intermediate_pressure_1, args.intermediate_pressure_2, args.economizer,
          args.intercooled, sv.x1, sv.x2, sv.x3, args.stage_isentropic_efficiency.data(),
          args.stage_volumetric_efficiency.data(), args.stage_motor_efficiency.data(),
          args.motor_heat_to_suction, args.motor_heat_to_evaporator,
          args.motor_heat_to_condenser, sv.qme, sv.qmc, args.drops_as_temperature,
          args.evaporator_mass_flow, args.refrigerant_mass_flow, args.evaporator_load,
          args.condenser_load, args.performance_objective};
}

namespace {

constexpr double kIceKelvin = 273.1499938964844;
constexpr double kEnthalpyToEnglish = 0.4299300014972687;  // kJ/kg -> Btu/lb
constexpr double kVolumeToEnglish = 0.0624300017952919;    // divisor, m3/kg -> ft3/lb
constexpr double kEntropyToEnglish = 0.2388399988412857;   // kJ/(kg K) -> Btu/(lb F)
constexpr double kKelvinToFahrenheitStep = 1.7999999523162842;
constexpr double kMotorHeatToEnglish = 0.42989999055862427;
constexpr double kKwToKbtuh = 3.412322184485847;
constexpr double kBtuhPerKw = 3412.322184485847;
constexpr double kKbtuhPerTon = 12.0;
constexpr double kMixedQualityLow = 0.0010000000474974513;
constexpr double kMixedQualityHigh = 0.9990000128746033;
constexpr double kTwoTankPressure = 1.0;  // kPa, second intermediate pressure
constexpr int kMapMode = 2;
constexpr int kHeadPoints = 11;

enum class CycleKind { single_stage, one_tank, two_tanks, intercooled };

// a / b; 0 where b is zero or the quotient is not a finite number.
double quotient(double a, double b) {
  if (b == 0.0) return 0.0;
  const double r = a / b;
  return std::isfinite(r) ? r : 0.0;
}

double clamp_quality(double q) {
  if (!(q > 0.0)) return 0.0;  // NaN too
  return q > 1.0 ? 1.0 : q;
}

bool gas_cooler(std::int32_t basis) { return basis == 4 || basis == 5; }

CycleKind cycle_kind(const StateTableArguments& a) {
  if (a.economizer != kCycleFalse) {
    return a.intermediate_pressure_2 >= kTwoTankPressure ? CycleKind::two_tanks
                                                         : CycleKind::one_tank;
  }
  return a.intercooled != kCycleFalse ? CycleKind::intercooled : CycleKind::single_stage;
}

void fill_unit_labels(std::int32_t unit_flag) {
  UnitLabels& u = unit_labels;
  u.power.assign("kW");
  if (unit_flag == 0) {
    u.pressure.assign("psi");
    u.specific_enthalpy.assign("Btu/lb");
    u.specific_volume.assign("ft3/lb");
    u.specific_entropy.assign("(Btu/lb F)");
    u.volumetric_capacity.assign("Btu/ft3");
    u.mass_flow.assign("lb/h");
    u.capacity.assign("kBtu/h");
    return;
  }
  u.pressure.assign("kPa");
  u.specific_enthalpy.assign("kJ/kg");
  u.specific_volume.assign("m^3/kg");
  u.specific_entropy.assign(unit_flag == 1 ? "(kJ/kg C)" : "(kJ/kg K)");
  u.volumetric_capacity.assign("kJ/m^3");
  u.mass_flow.assign("kg/s");
  u.capacity.assign("kW");
}

// The molar mass that each stream's molar values were formed with. Streams of the
// evaporator-side liquid and of the flash vapours carry a phase composition of the solver;
// all others the run's composition (M).
//
//   cycle        points 1, 2, 9, 10, 11   extras (composition)
//   one tank     W2                       1 W2 (x), 2 M (z), 7 W1 (y), 8 W2 (x)
//   two tanks    W5                       1 W5 (x); 2, 3, 4, 5 W3 (formed per mass of x');
//                                         6 M (z); 7 W1 (y'); 8, 9 W2 (x'); 10 W4 (y); 11 W5 (x)
//   intercooled  W1 (all 11 points)       1, 2, 3, 7 W1: the circulating composition is the
//                                         intercooler's vapour composition
// A single-stage cycle uses no extra state: those stay as they are, so that repeated passes
// do not divide left-over values again.
struct StreamMasses {
  std::array<double, kHeadPoints> point{};
  std::array<double, kExtraStates> extra{};
  std::array<bool, kExtraStates> used{};
};

StreamMasses stream_masses(CycleKind kind, double m) {
  const auto& w = extra_state_table.phase_molar_mass;
  StreamMasses s;
  s.point.fill(m);
  auto extras = [&s](std::initializer_list<std::pair<int, double>> list) {
    for (const auto& [k, mass] : list) {
      s.extra[static_cast<std::size_t>(k - 1)] = mass;
      s.used[static_cast<std::size_t>(k - 1)] = true;
    }
  };
  auto evaporator_side = [&s](double mass) {
    for (int k : {1, 2, 9, 10, 11}) s.point[static_cast<std::size_t>(k - 1)] = mass;
  };
  switch (kind) {
    case CycleKind::single_stage:
      break;
    case CycleKind::one_tank:
      evaporator_side(w[1]);
      extras({{1, w[1]}, {2, m}, {7, w[0]}, {8, w[1]}});
      break;
    case CycleKind::two_tanks:
      evaporator_side(w[4]);
      extras({{1, w[4]}, {2, w[2]}, {3, w[2]}, {4, w[2]}, {5, w[2]}, {6, m}, {7, w[0]},
              {8, w[1]}, {9, w[1]}, {10, w[3]}, {11, w[4]}});
      break;
    case CycleKind::intercooled:
      s.point.fill(w[0]);
      extras({{1, w[0]}, {2, w[0]}, {3, w[0]}, {7, w[0]}});
      break;
  }
  return s;
}

// Steps of the points: mixture temperatures and qualities, the head, per-mass values.
void finish_points(StateTableArguments& a, const StreamMasses& s) {
  auto& head = extra_state_table;
  const bool mixture = component_selection.nc > 1;
  for (std::size_t i = 0; i < kHeadPoints; ++i) {
    if (mixture && a.quality[i] > kMixedQualityLow && a.quality[i] < kMixedQualityHigh) {
      std::array<double, kMaxComponents> x{}, y{};
      double vl = 0.0, vv = 0.0, hl = 0.0, hv = 0.0;
      REFRIGERANT_STATE_PH(a.enthalpy[i], a.pressure[i], a.mole_fractions, a.temperature[i],
                           a.quality[i], x.data(), y.data(), vl, vv, hl, hv);
    }
    a.quality[i] = clamp_quality(a.quality[i]);
    head.head_temperature[i] = a.temperature[i];
    head.head_pressure[i] = a.pressure[i];
    head.head_enthalpy[i] = a.enthalpy[i];
    head.head_specific_volume[i] = quotient(a.volume[i], a.molar_mass);
    a.enthalpy[i] = quotient(a.enthalpy[i], s.point[i]);
    a.volume[i] = quotient(a.volume[i], s.point[i]);
    a.entropy[i] = quotient(a.entropy[i], s.point[i]);
  }
}

void finish_extra_states(const StreamMasses& s) {
  auto& e = extra_state_table;
  for (std::size_t k = 0; k < kExtraStates; ++k) {
    if (!s.used[k]) continue;
    e.quality[k] = clamp_quality(e.quality[k]);
    e.enthalpy[k] = quotient(e.enthalpy[k], s.extra[k]);
    e.volume[k] = quotient(e.volume[k], s.extra[k]);
    e.entropy[k] = quotient(e.entropy[k], s.extra[k]);
  }
}

// Per-mass SI values to English units (flag 0) or kelvin to Celsius (flag 1). A gas-cooler
// pressure in position 7 and a discharge drop in kPa are pressures, not temperatures.
void convert_units(StateTableArguments& a, const StreamMasses& s) {
  auto& e = extra_state_table;
  const bool pressure_basis = gas_cooler(a.condenser_basis);
  if (a.unit_flag == 1) {
    for (std::size_t i = 0; i < kHeadPoints; ++i) a.temperature[i] -= kIceKelvin;
    for (std::size_t k = 0; k < kExtraStates; ++k) {
      if (s.used[k]) e.temperature[k] -= kIceKelvin;
    }
    a.evaporating_temperature -= kIceKelvin;
    if (!pressure_basis) a.condensing_temperature -= kIceKelvin;
    return;
  }
  if (a.unit_flag != 0) return;
  auto english = [](double& t, double& p, double& h, double& v, double& sv) {
    t = KELVIN_TO_FAHRENHEIT(t);
    p = KPA_TO_PSI(p);
    h *= kEnthalpyToEnglish;
    v /= kVolumeToEnglish;
    sv *= kEntropyToEnglish;
  };
  for (std::size_t i = 0; i < kHeadPoints; ++i) {
    english(a.temperature[i], a.pressure[i], a.enthalpy[i], a.volume[i], a.entropy[i]);
  }
  for (std::size_t k = 0; k < kExtraStates; ++k) {
    if (s.used[k]) english(e.temperature[k], e.pressure[k], e.enthalpy[k], e.volume[k],
                           e.entropy[k]);
  }
  a.evaporating_temperature = KELVIN_TO_FAHRENHEIT(a.evaporating_temperature);
  a.condensing_temperature = pressure_basis ? KPA_TO_PSI(a.condensing_temperature)
                                            : KELVIN_TO_FAHRENHEIT(a.condensing_temperature);
  a.suction_line_drop *= kKelvinToFahrenheitStep;
  a.discharge_line_drop = pressure_basis ? KPA_TO_PSI(a.discharge_line_drop)
                                         : a.discharge_line_drop * kKelvinToFahrenheitStep;
  a.intermediate_pressure_1 = KPA_TO_PSI(a.intermediate_pressure_1);
  a.intermediate_pressure_2 = KPA_TO_PSI(a.intermediate_pressure_2);
  a.qme *= kMotorHeatToEnglish;
  a.qmc *= kMotorHeatToEnglish;
}

// Work per unit evaporator mass flow and the compressor-to-evaporator mass-flow ratio. A
// vapour fraction of 1 leaves the ratio 0, and with it the work; a zero motor efficiency
// leaves the work 0.
struct Compression {
  double work = 0.0;
  double flow_ratio = 0.0;
};

Compression compression(const StateTableArguments& a, CycleKind kind) {
  const double* h = a.enthalpy;
  const auto& he = extra_state_table.enthalpy;
  auto x = [&he](int k) { return he[static_cast<std::size_t>(k - 1)]; };
  const double* motor = a.stage_motor_efficiency;
  Compression c;
  bool defined = true;
  switch (kind) {
    case CycleKind::single_stage:
      c.flow_ratio = 1.0;
      defined = a.motor_efficiency[0] != 0.0;
      if (defined) c.work = (h[2] - h[1]) / a.motor_efficiency[0];
      break;
    case CycleKind::one_tank:
      c.flow_ratio = quotient(1.0, 1.0 - a.x1);
      defined = c.flow_ratio != 0.0 && motor[0] != 0.0;
      if (defined) c.work = ((x(1) - h[1]) + (h[2] - x(2)) * c.flow_ratio) / motor[0];
      break;
    case CycleKind::two_tanks: {
      const double middle = quotient(1.0, 1.0 - a.x3);
      c.flow_ratio = quotient(middle, 1.0 - a.x2);
      defined = c.flow_ratio != 0.0 && motor[0] != 0.0 && motor[2] != 0.0;
      if (defined) {
        c.work = ((x(1) - h[1]) + (x(3) - x(2)) * middle) / motor[0] +
                 ((x(5) - x(4)) * middle + (h[2] - x(6)) * c.flow_ratio) / motor[2];
      }
      break;
    }
    case CycleKind::intercooled:
      c.flow_ratio = quotient(x(7) - x(1), x(7) - x(2));
      defined = x(7) != x(2) && motor[0] != 0.0 && motor[2] != 0.0;
      if (defined) c.work = (x(1) - h[1]) / motor[0] + (h[2] - x(2)) * c.flow_ratio / motor[2];
      break;
  }
  if (!defined || !std::isfinite(c.work)) c.work = 0.0;
  return c;
}

}  // namespace

void FINISH_STATE_TABLE(StateTableArguments& a) {
  const CycleKind kind = cycle_kind(a);
  const bool english = a.unit_flag == 0;

  if (kind == CycleKind::one_tank || kind == CycleKind::two_tanks) {
    a.second_efficiency[0] = a.stage_second_efficiency[0];
    if (kind == CycleKind::two_tanks) a.second_efficiency[1] = a.stage_second_efficiency[2];
  }

  const bool map_mode = a.compressor_input_mode == kMapMode;
  const bool map_capacity_given = map_mode && compressor_map_data.capacity_selector == 1;
  const double map_capacity = compressor_map_data.capacity;
  double q = 0.0;  // net cooling capacity
  if (map_mode) {
    q = map_capacity_given ? map_capacity : 0.0;
    a.second_efficiency[0] = 1.0;
  } else {
    a.compressor_input_mode = 1;
    q = a.capacity;
  }

  fill_unit_labels(a.unit_flag);
  const StreamMasses streams = stream_masses(kind, a.molar_mass);
  finish_points(a, streams);
  if (kind != CycleKind::single_stage) finish_extra_states(streams);
  convert_units(a, streams);

  const Compression c = compression(a, kind);
  const double* h = a.enthalpy;
  const double qc = (h[3] - h[6]) * (kind == CycleKind::single_stage ? 1.0 : c.flow_ratio);
  const double re = h[10] - h[8] - a.qme;
  a.performance_objective = quotient(re, c.work);

  // Loads; in map mode with a factor the auxiliary powers scale with it, the arguments not.
  double evaporator_aux = a.indoor_fan_power;
  double condenser_aux = a.outdoor_fan_power;
  double qe = 0.0;
  if (!map_mode || map_capacity_given) {
    qe = q + evaporator_aux;
    if (map_capacity_given) compressor_map_data.capacity = quotient(qe, a.capacity);
  } else {
    qe = a.capacity * map_capacity;
    evaporator_aux *= map_capacity;
    condenser_aux *= map_capacity;
    q = qe - evaporator_aux;
  }
  double qc_load = quotient(qc * qe, re);
  double qct = condenser_aux + qc_load;

  double m = 0.0, power = 0.0, volume_flow = 0.0, motor_heat = 0.0;
  if (english) {
    q *= kKwToKbtuh;
    qe *= kKwToKbtuh;
    qc_load *= kKwToKbtuh;
    qct *= kKwToKbtuh;
    m = quotient(qe * 1000.0, re);                  // lb/h
    power = c.work * m / kBtuhPerKw;                 // kW
    volume_flow = a.volume[1] * m / 60.0;           // ft3/min
    motor_heat = a.qmc * m / 1000.0;                // kBtu/h, as the loads
  } else {
    m = quotient(qe, re);                           // kg/s
    power = c.work * m;                             // kW
    volume_flow = a.volume[1] * 1000.0 * m;         // L/s
    motor_heat = a.qmc * m;                         // kW
  }
  const double total_power = condenser_aux + evaporator_aux + a.controls_power + power;

  a.evaporator_mass_flow = m;
  a.refrigerant_mass_flow = m * c.flow_ratio;
  a.evaporator_load = qe;
  a.condenser_load = qct;

  const double load_scale = english ? 1.0 / kKbtuhPerTon : 1.0;
  double* t = a.performance_table;
  t[0] = m;
  t[1] = volume_flow;
  t[2] = power;
  t[3] = total_power;
  t[4] = qe * load_scale;
  t[5] = q * load_scale;
  t[6] = quotient(q, total_power);
  t[7] = qc_load * load_scale;
  t[8] = qct * load_scale;
  t[9] = quotient(motor_heat + qct, total_power);
  t[11] = compressor_map_data.capacity;

  if (map_capacity_given) compressor_map_data.capacity = map_capacity;
}

}  // namespace vapron
