// The cycle report's performance, compressor and system figures: computed once per report
// from the argument list that FINISH_STATE_TABLE has converted, printed by the report and read
// by the exchanger results and the results file.
#pragma once

#include "platform/thread_state.h"
#include "reports/cycle_report.h"

namespace vapron {

enum class ReportCycleKind { single_stage, two_stage_economizer, three_stage_economizer,
                             intercooled };

// Report units unless the name says SI. Per-mass figures are per unit mass through the
// evaporator. A figure whose divisor is zero, or that the cycle kind does not define, is 0.
struct PerformanceFigures {
  ReportCycleKind kind = ReportCycleKind::single_stage;
  bool transcritical = false;

  // per unit mass (kJ/kg or Btu/lb)
  double work = 0.0;                  // W, motor included
  double evaporator_heat = 0.0;       // qe = h(11) - h(9)
  double condenser_heat = 0.0;        // qc = h(4) - h(7), times mt / me in the multi-stage cycles
  double printed_evaporator_heat = 0.0;  // Qevap = qe - q_em
  double printed_condenser_heat = 0.0;   // Qcond = qc + q_cm
  double cooling_cop = 0.0;           // Qevap / W
  double heating_cop = 0.0;           // Qcond / W

  // temperature differences (K or F)
  double evaporator_glide = 0.0;      // T(9) - T(10)
  double condenser_glide = 0.0;       // T(5) - T(6)
  double condenser_superheat = 0.0;   // T(4) - T(5)
  double llsl_subcooling = 0.0;       // T(7) - T(8); |v| < 1e-4 gives 0
  double llsl_superheat = 0.0;        // suction vapour at P(11) less T(11)

  // P(3)/P(2) of the single-stage, transcritical and two-stage economizer cycles
  double pressure_ratio = 0.0;
  // the two stage ratios: P(2c)/P(2) and P(3)/P(2d) (three-stage economizer), P(2a)/P(2) and
  // P(3)/P(2c) (intercooled); P(3)/P(2) and 0 otherwise
  double low_stage_pressure_ratio = 0.0;
  double high_stage_pressure_ratio = 0.0;

  // volumetric capacities (kJ/m^3 or Btu/ft^3) at eta_v; single-stage, transcritical and
  // two-stage economizer only
  double volumetric_efficiency = 0.0;
  double cooling_volumetric_capacity = 0.0;
  double heating_volumetric_capacity = 0.0;

  // compressor and system
  double compressor_power = 0.0;      // kW
  double suction_volume_flow = 0.0;   // ft^3/min or L/s (system_results element 2)
  double suction_volume_flow_per_ton = 0.0;  // ft^3/min per ton; English only
  double suction_volume_flow_hourly = 0.0;   // me x v(2): ft^3/h, or m^3/h in SI
  double evaporator_mass_flow = 0.0;  // me, lb/h or kg/s
  double low_stage_mass_flow = 0.0;   // mm, three-stage economizer
  double total_mass_flow = 0.0;       // mt (me in the single-stage cycle)
  double evaporator_mass_flow_si = 0.0;  // kg/s in every report
  double total_mass_flow_si = 0.0;       // kg/s in every report
  double total_power = 0.0;           // kW
  double evaporator_heat_flow = 0.0;  // Qe, kBtu/h or kW
  double system_cooling = 0.0;        // Qsys
  double condenser_heat_flow = 0.0;   // Qc
  double condenser_duty = 0.0;        // Qh = Qc + outdoor fan power
  double condenser_motor_heat_flow = 0.0;  // Hm = q_cm x me
  double system_heating = 0.0;        // Hsys = Qh + Hm
  double system_cooling_cop = 0.0;    // dimensionless in every report
  double system_heating_cop = 0.0;
  double capacity_multiplier = 0.0;   // CompressorMapData.capacity after the system step
};

// The figures of the report being written.
VAPRON_LOCAL_TLS inline constinit thread_local PerformanceFigures performance_results;

// The figures from the converted argument list (after FINISH_STATE_TABLE), its outputs 43-47
// and performance table, and the SI copies of the state points in ExtraStateTable. Also
// corrects the system COPs of the performance table to dimensionless values.
void COMPUTE_PERFORMANCE_FIGURES(CycleReportContext& context, PerformanceFigures& figures);
// The section from the cycle lines to the capacity multiplier.
void WRITE_PERFORMANCE_RESULTS(CycleReportContext& context, const PerformanceFigures& figures);

}  // namespace vapron
