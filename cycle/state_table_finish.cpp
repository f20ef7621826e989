// Placeholder until the finish lands.
#include "cycle/api.h"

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

void FINISH_STATE_TABLE(StateTableArguments&) {}

}  // namespace vapron
