// The cycle report's performance, compressor and system results. The mass flows, loads,
// powers and the performance table come from FINISH_STATE_TABLE, which has already run on
// the argument list; what it does not keep (the per-mass heats, ratios, glides, the llsl
// figures and the system heating) is formed here from its results.
#include "reports/performance_results.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "cycle/api.h"
#include "cycle/repeated_calls.h"
#include "cycle/records.h"
#include "platform/fortran_format.h"
#include "properties/api.h"
#include "properties/storage.h"

namespace vapron {

namespace {

using fortran::format_a;
using fortran::format_e;
using fortran::format_f;

// Turns kW into Btu/h, so that dividing by a flow in lb/h gives Btu/lb; the kBtu/h factor below
// serves the heat flows and the system COPs.
constexpr double kBtuhPerKw = 3412.322184485847;
constexpr double kKwToKbtuh = 3.412322184485847;
constexpr double kKbtuhPerTon = 12.0;
constexpr double kEnthalpyToEnglish = 0.4299300014972687;   // kJ/kg -> Btu/lb, states
// Differs slightly from the factor of the states. english_flow_in_si has to divide each term by
// its own factor, so the two cannot be merged.
constexpr double kMotorHeatToEnglish = 0.42989999055862427;  // kJ/kg -> Btu/lb, motor heat
constexpr double kLlslToEnglish = 1.8;
constexpr double kLlslZero = 1.0e-4;
constexpr double kSuctionDropPressure = 0.001;  // kPa
constexpr double kThreeStagePressure = 1.0;     // kPa, second intermediate pressure
constexpr int kMapMode = 2;

// Gives 0 for a zero divisor and for a result that overflows or is not a number, which keeps
// infinities out of the fixed-width fields. A printed ratio of 0 can therefore mean that there was
// nothing to divide by.
double quotient(double a, double b) {
  if (b == 0.0) return 0.0;
  const double r = a / b;
  return std::isfinite(r) ? r : 0.0;
}

// The callers scale the value first, so the limit of 0.0001 applies in the report's own
// temperature unit.
double small_to_zero(double v) { return std::fabs(v) < kLlslZero ? 0.0 : v; }

// Extra state by its position: 1-6 the states 2a-2f, 7-11 the states 8a-8e.
double extra(const std::array<double, kExtraStates>& values, int k) {
  // Positions count from 1: extra(h, 7) reads element 6, the state 8a. A position of 0 would wrap
  // to a huge index.
  return values[static_cast<std::size_t>(k - 1)];
}

ReportCycleKind report_cycle_kind(const StateTableArguments& a) {
  // The economizer flag is tested first and wins when the intercooled flag is set as well.
  if (a.economizer != kCycleFalse) {
    return a.intermediate_pressure_2 >= kThreeStagePressure
               ? ReportCycleKind::three_stage_economizer
               : ReportCycleKind::two_stage_economizer;
  }
  return a.intercooled != kCycleFalse ? ReportCycleKind::intercooled
                                      : ReportCycleKind::single_stage;
}

bool single_compressor(ReportCycleKind kind) { return kind == ReportCycleKind::single_stage; }
// Decides both whether the volumetric capacities are formed and whether they are printed, so the
// two places stay in step.
bool one_pressure_ratio(ReportCycleKind kind) {
  return kind == ReportCycleKind::single_stage || kind == ReportCycleKind::two_stage_economizer;
}

// Condenser (total) over evaporator mass flow. The three-stage cycle also gives the
// low-pressure stage's ratio. A vapour fraction of 1 or equal enthalpies give 0.
struct FlowRatios {
  double low_stage = 0.0;
  double total = 1.0;
};

// All ratios are per unit of evaporator flow. With x1 = 0.2 the two-stage total is 1 / 0.8 = 1.25.
// With x3 = 0.1 and x2 = 0.2 the three-stage cycle has 1.111 in the low stage and 1.111 / 0.8 =
// 1.389 in total. low_stage stays 0 for the other cycles.
FlowRatios flow_ratios(const StateTableArguments& a, ReportCycleKind kind) {
  const auto& h = extra_state_table.enthalpy;
  FlowRatios r;
  switch (kind) {
    case ReportCycleKind::single_stage:
      break;
    case ReportCycleKind::two_stage_economizer:
      r.total = quotient(1.0, 1.0 - a.x1);
      break;
    case ReportCycleKind::three_stage_economizer:
      r.low_stage = quotient(1.0, 1.0 - a.x3);
      r.total = quotient(r.low_stage, 1.0 - a.x2);
      break;
    case ReportCycleKind::intercooled:
      // The ratio is (h8a - h2a) / (h8a - h2b): enthalpies of 250, 450 and 410 give -200 / -160 =
      // 1.25.
      r.total = quotient(extra(h, 7) - extra(h, 1), extra(h, 7) - extra(h, 2));
      break;
  }
  return r;
}

// Suction-vapour superheat (K) from the SI copies of the states: the suction gas taken to the
// evaporator-outlet pressure when the suction line drops the pressure. A failed flash is
// logged and gives 0 rather than a temperature the flash did not find.
double llsl_superheat_kelvin(const StateTableArguments& a) {
  const auto& s = extra_state_table;
  // Without a drop of more than 0.001 kPa from state 11 to state 1 the two temperatures are
  // compared directly. Otherwise the flash takes the enthalpy of state 1 to the pressure of state
  // 11, so that cooling caused by the pressure drop alone is not counted against the superheat.
  if (!(s.head_pressure[0] + kSuctionDropPressure < s.head_pressure[10])) {
    return s.head_temperature[0] - s.head_temperature[10];
  }
  double t = 0.0, d = 0.0, dl = 0.0, dv = 0.0, q = 0.0, e = 0.0, sm = 0.0, cv = 0.0, cp = 0.0,
         w = 0.0;
  std::array<double, kMaxComponents> x{}, y{};
  int ierr = 0;
  ErrorText herr;
  // Each of the three reports asks for the same state.
  remembered_ph_flash(s.head_pressure[10], s.head_enthalpy[0], a.mole_fractions, t, d, dl, dv,
                      x.data(), y.data(), q, e, sm, cv, cp, w, ierr, herr);
  if (ierr != 0 || !std::isfinite(t)) {
    LOG_ERROR_LINE(ierr, herr.message());
    return 0.0;
  }
  return t - s.head_temperature[10];
}

// The SI evaporator flow of an English report, undone from the English figures with the
// constants that formed them.
double english_flow_in_si(const StateTableArguments& a) {
  // Repeats in kJ/kg the evaporator heat less motor heat that set_cycle_figures prints. A load of
  // 34.12 kBtu/h is about 10 kW, and with an effect of 150 kJ/kg the flow is 0.0667 kg/s.
  const double refrigerating_effect = (a.enthalpy[10] - a.enthalpy[8]) / kEnthalpyToEnglish -
                                      a.qme / kMotorHeatToEnglish;
  return quotient(a.evaporator_load / kKwToKbtuh, refrigerating_effect);
}

// Needs f.kind to be set already, since the pressure ratios and volumetric capacities depend on
// it. The heats and the work are per unit mass through the evaporator.
void set_cycle_figures(const StateTableArguments& a, const FlowRatios& r, bool english,
                       PerformanceFigures& f) {
  const double* h = a.enthalpy;
  const double* t = a.temperature;
  const double* p = a.pressure;
  const auto& ep = extra_state_table.pressure;

  f.evaporator_heat = h[10] - h[8];
  // The condenser passes the total flow, hence the ratio: an enthalpy difference of 190 at a ratio
  // of 1.25 counts as 237.5 per unit of evaporator flow.
  f.condenser_heat = (h[3] - h[6]) * r.total;
  f.printed_evaporator_heat = f.evaporator_heat - a.qme;
  f.printed_condenser_heat = f.condenser_heat + a.qmc;

  // The finish keeps the compressor power and the flow, not the work per mass; where no
  // flow passes, its cooling COP still gives the work.
  const double* table = a.performance_table;
  const double power = english ? table[2] * kBtuhPerKw : table[2];
  // In an English report 2 kW at 200 lb/h give 6824.6 / 200 = 34.1 Btu/lb. In SI, kW over kg/s is
  // kJ/kg without a factor. The work must be set before the heating COP, which divides by it.
  f.work = a.evaporator_mass_flow != 0.0
               ? quotient(power, a.evaporator_mass_flow)
               : quotient(f.printed_evaporator_heat, a.performance_objective);
  f.cooling_cop = a.performance_objective;
  f.heating_cop = quotient(f.printed_condenser_heat, f.work);

  f.condenser_superheat = t[3] - t[4];
  // Dew point less evaporator inlet: a blend enters colder than it leaves the two phases.
  f.evaporator_glide = t[9] - t[8];
  f.condenser_glide = t[4] - t[5];

  // The other temperature differences come from the argument list, already in report units. The
  // llsl figures come from the SI copies of the states and need the factor 1.8.
  const double scale = english ? kLlslToEnglish : 1.0;
  const auto& head = extra_state_table.head_temperature;
  f.llsl_subcooling = small_to_zero((head[6] - head[7]) * scale);
  f.llsl_superheat = small_to_zero(llsl_superheat_kelvin(a) * scale);

  // Stays 0 for the three-stage and intercooled cycles, which give one ratio for each stage
  // instead.
  f.pressure_ratio = 0.0;
  switch (f.kind) {
    case ReportCycleKind::single_stage:
    case ReportCycleKind::two_stage_economizer:
      f.pressure_ratio = quotient(p[2], p[1]);
      f.low_stage_pressure_ratio = f.pressure_ratio;
      f.high_stage_pressure_ratio = 0.0;
      break;
    case ReportCycleKind::three_stage_economizer:
      // The stages meet at different extra states: 2c and 2d in the three-stage cycle, 2a and 2c
      // in the intercooled one. The positions passed to extra() must match the labels that
      // write_cycle_lines prints.
      f.low_stage_pressure_ratio = quotient(extra(ep, 3), p[1]);
      f.high_stage_pressure_ratio = quotient(p[2], extra(ep, 4));
      break;
    case ReportCycleKind::intercooled:
      f.low_stage_pressure_ratio = quotient(extra(ep, 1), p[1]);
      f.high_stage_pressure_ratio = quotient(p[2], extra(ep, 3));
      break;
  }

  f.volumetric_efficiency = a.second_efficiency[0];
  if (one_pressure_ratio(f.kind)) {
    // Heat per mass times efficiency over the specific volume at state 2: 150 kJ/kg at 0.9 and
    // 0.05 m3/kg gives 2700 kJ/m3.
    f.cooling_volumetric_capacity =
        quotient(f.printed_evaporator_heat * f.volumetric_efficiency, a.volume[1]);
    f.heating_volumetric_capacity =
        quotient(f.printed_condenser_heat * f.volumetric_efficiency, a.volume[1]);
  }
}

// Takes the arguments as non-const because the two system COPs go back into the performance table.
void set_system_figures(StateTableArguments& a, const FlowRatios& r, bool english,
                        PerformanceFigures& f) {
  double* table = a.performance_table;
  // The table's system loads are in tons in an English report: 2 tons become 24 kBtu/h, the unit
  // of the other heat flows.
  const double load_scale = english ? kKbtuhPerTon : 1.0;

  f.compressor_power = table[2];
  f.suction_volume_flow = table[1];
  f.total_power = table[3];
  f.evaporator_mass_flow = a.evaporator_mass_flow;
  f.total_mass_flow = a.refrigerant_mass_flow;
  f.low_stage_mass_flow = a.evaporator_mass_flow * r.low_stage;
  f.evaporator_heat_flow = a.evaporator_load;
  f.system_cooling = table[5] * load_scale;
  f.condenser_heat_flow = table[7] * load_scale;
  f.condenser_duty = a.condenser_load;
  f.capacity_multiplier = table[11];

  f.evaporator_mass_flow_si = english ? english_flow_in_si(a) : a.evaporator_mass_flow;
  f.total_mass_flow_si = f.evaporator_mass_flow_si * r.total;

  const double v2 = a.volume[1];
  if (english) {
    // Btu/lb times lb/h is Btu/h, so 5 Btu/lb at 200 lb/h is 1 kBtu/h after the division. The SI
    // product, kJ/kg times kg/s, is already kW.
    f.condenser_motor_heat_flow = a.qmc * f.evaporator_mass_flow / 1000.0;
    f.suction_volume_flow_hourly = f.evaporator_mass_flow * v2;
    f.suction_volume_flow_per_ton =
        quotient(f.suction_volume_flow, f.evaporator_heat_flow / kKbtuhPerTon);
  } else {
    f.condenser_motor_heat_flow = a.qmc * f.evaporator_mass_flow;
    // The SI flow is per second and the English one per hour, so only this branch has the 3600:
    // 0.05 kg/s at 0.05 m3/kg gives 9 m3/h.
    f.suction_volume_flow_hourly = f.evaporator_mass_flow * 3600.0 * v2;
    f.suction_volume_flow_per_ton = 0.0;
  }
  // The motor heat is added here, so it has to be formed first.
  f.system_heating = f.condenser_duty + f.condenser_motor_heat_flow;

  // Heat flows of an English report are in kBtu/h and the powers in kW: the system COPs
  // take the factor out, so that they are ratios in every report.
  const double cop_scale = english ? kKwToKbtuh : 1.0;
  // A system load of 36 kBtu/h at 3 kW gives 36 / (3 * 3.412) = 3.52.
  f.system_cooling_cop = quotient(f.system_cooling, f.total_power * cop_scale);
  f.system_heating_cop = quotient(f.system_heating, f.total_power * cop_scale);
  // Entries 6 and 9 are not read here, so computing the figures again from the same list gives the
  // same results.
  table[6] = f.system_cooling_cop;
  table[9] = f.system_heating_cop;
}

// ---- the section's lines ----------------------------------------------------------------

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

void write_cycle_lines(const CycleReportContext& c, const PerformanceFigures& f) {
  // The labels outlive a report, so SET_REPORT_UNIT_LABELS must have run for this report's unit
  // flag, or the units of an earlier one are printed.
  const auto& labels = report_unit_labels;
  const std::string enthalpy = format_a(labels.specific_enthalpy.full(), 6);
  const std::string temperature(labels.temperature.full());
  auto line = [&c](const std::string& text) { write_report_line(c, text); };

  if (!single_compressor(f.kind)) {
    line(" ");
    line("Note: Work, Qevap and Qcond are based on per unit mass through the evaporator");
  }
  line(" ");
  line(blanks(5) + "Work =" + format_f(f.work, 7, 2) + " " + enthalpy + "   Qevap =" +
       format_f(f.printed_evaporator_heat, 7, 2) + " " + enthalpy +
       (f.transcritical ? "   Qgc   =" : "   Qcond =") +
       format_f(f.printed_condenser_heat, 7, 2) + " " + enthalpy);
  line(blanks(28) + "COPc  =" + format_f(f.cooling_cop, 8, 3) + "         COPh  =" +
       format_f(f.heating_cop, 8, 3));
  std::string glide = blanks(5) + "Two-phase glide:  evaporator =" +
                      format_f(f.evaporator_glide, 6, 1) + " " + temperature;
  // A transcritical cycle has no two-phase range in its gas cooler, so only the evaporator glide
  // is printed.
  if (!f.transcritical) {
    glide += blanks(5) + "condenser =" + format_f(f.condenser_glide, 6, 1) + " " + temperature;
  }
  line(glide);

  // With a one-character temperature text this is 48 columns wide. The second ratio line of the
  // staged cycles starts with the same 48 blanks, which puts its ratio under the first.
  const std::string superheat = " " + blanks(4) + "Condenser superheat" + blanks(10) + "=" +
                                format_f(f.condenser_superheat, 6, 1) + " " + temperature +
                                blanks(5);
  switch (f.kind) {
    case ReportCycleKind::single_stage:
    case ReportCycleKind::two_stage_economizer:
      if (f.transcritical) {
        line(" " + blanks(4) + "P(3)/P(2) =" + format_f(f.pressure_ratio, 7, 2));
      } else {
        line(superheat + "P(3)/P(2) =" + format_f(f.pressure_ratio, 7, 2));
      }
      break;
    case ReportCycleKind::three_stage_economizer:
      line(superheat + "P2c/P(2) =" + format_f(f.low_stage_pressure_ratio, 7, 2));
      line(" " + blanks(47) + "P(3)/P2d =" + format_f(f.high_stage_pressure_ratio, 7, 2));
      break;
    case ReportCycleKind::intercooled:
      line(superheat + "P2a/P(2) =" + format_f(f.low_stage_pressure_ratio, 7, 2));
      line(" " + blanks(47) + "P(3)/P2c =" + format_f(f.high_stage_pressure_ratio, 7, 2));
      break;
  }

  // The llsl figures are computed for every cycle kind but printed only for the single-stage one.
  if (single_compressor(f.kind)) {
    line(" " + blanks(4) + "Liquid line subcooling due to llsl heat transfer" + blanks(5) + "=" +
         format_f(f.llsl_subcooling, 6, 1) + " " + temperature);
    line(" " + blanks(4) + "Suction vapor superheat due to llsl heat transfer    =" +
         format_f(f.llsl_superheat, 6, 1) + " " + temperature);
  }
  if (one_pressure_ratio(f.kind)) {
    const std::string capacity = format_a(labels.volumetric_capacity.full(), 8);
    line(blanks(5) + "Volumetric capacity:" + blanks(5) + "cooling" + blanks(17) + "heating");
    line(" " + blanks(7) + "@ vol. eff. = " + format_f(f.volumetric_efficiency, 4, 2) +
         blanks(2) + format_f(f.cooling_volumetric_capacity, 8, 1) + " " + capacity + blanks(7) +
         format_f(f.heating_volumetric_capacity, 8, 1) + " " + capacity);
    line("");
  }
}

// A mass flow: F6.1 or F8.1 (English) or 1PE11.4 (SI) and the mass-flow text.
std::string mass_flow_field(double m, bool english, int english_width) {
  // The width counts only for English flows, which is why an SI caller may pass 0. An SI flow of
  // 0.05 prints as 5.0000E-02 behind one blank.
  const std::string value = english ? format_f(m, english_width, 1) : format_e(m, 11, 4, 1);
  return value + " " + format_a(report_unit_labels.mass_flow.full(), 4);
}

void write_system_lines(const CycleReportContext& c, const PerformanceFigures& f) {
  const auto& labels = report_unit_labels;
  const bool english = c.unit_flag == 0;
  const std::string power = format_a(labels.power.full(), 2);
  const std::string heat = format_a(labels.heat_flow.full(), 6);
  auto line = [&c](const std::string& text) { write_report_line(c, text); };

  line(" ");
  line(" ---------------------COMPRESSOR AND SYSTEM RESULTS---------------------------");
  line("");
  line(" Compressor power            =" + format_f(f.compressor_power, 8, 3) + " " + power);
  line(" Compressor COP: COPc        =" + format_f(f.cooling_cop, 8, 3) + blanks(17) +
       "COPh =" + format_f(f.heating_cop, 8, 3));
  line(" Compr. suc. vol. flow rate  =" + format_f(f.suction_volume_flow_hourly, 8, 3) +
       (english ? " ft^3/h" : " m^3/h"));
  if (c.a.compressor_input_mode == kMapMode) {
    line(" Isentropic efficiency =" + format_f(c.a.isentropic_efficiency[0], 8, 3));
  }

  // Built once because it closes the mass flow line of either branch below.
  const std::string total_power =
      "Total power =" + format_f(f.total_power, 8, 3) + " " + power;
  line(" ");
  if (single_compressor(f.kind)) {
    line(english ? " Refrigerant mass flow rate =" + mass_flow_field(f.evaporator_mass_flow,
                                                                     true, 8) +
                       blanks(5) + total_power
                 : " Refrigerant mass flow rate  =" +
                       mass_flow_field(f.evaporator_mass_flow, false, 0) + blanks(2) +
                       total_power);
  } else {
    line(" Refrigerant mass flow rate through evaporator =" +
         mass_flow_field(f.evaporator_mass_flow, english, 6));
    if (f.kind == ReportCycleKind::three_stage_economizer) {
      line(" Refrigerant mass flow rate through low pressure stage =" +
           mass_flow_field(f.low_stage_mass_flow, english, 6));
    }
    line(" Total refrig mass flow rate =" + mass_flow_field(f.total_mass_flow, english, 6) +
         blanks(english ? 7 : 2) + total_power);
  }

  // The label is 12 characters in a transcritical report and 11 otherwise, the same as the gas
  // cooler and condenser labels of the next line, so the figures of both lines stay aligned.
  line(" Cooling capacity: " + std::string(f.transcritical ? "evaporator =" : "evaporator=") +
       format_f(f.evaporator_heat_flow, 8, 3) + " " + heat + blanks(6) + "system   =" +
       format_f(f.system_cooling, 8, 3) + " " + heat);
  line(" Heating capacity: " + std::string(f.transcritical ? "gas cooler =" : "condenser =") +
       format_f(f.condenser_heat_flow + f.condenser_motor_heat_flow, 8, 3) + " " + heat +
       blanks(6) + "system   =" + format_f(f.system_heating, 8, 3) + " " + heat);
  line(" " + blanks(6) + "System COP: COPc,sys  = " + format_f(f.system_cooling_cop, 7, 3) +
       blanks(13) + "COPh,sys = " + format_f(f.system_heating_cop, 7, 3));
  // The multiplier needs map input and capacity selector 1 together; in other cases the line is
  // left out.
  if (c.a.compressor_input_mode == kMapMode && compressor_map_data.capacity_selector == 1) {
    line(" System capacity multiplier    =" + format_f(f.capacity_multiplier, 7, 2));
  }
}

}  // namespace

// The figures are reset first so that nothing of an earlier report remains. The kind must be set
// before the ratios and the cycle figures, which branch on it. The call also changes the argument
// list: the system COPs are written to its performance table.
void COMPUTE_PERFORMANCE_FIGURES(CycleReportContext& context, PerformanceFigures& figures) {
  StateTableArguments& a = context.a;
  const bool english = context.unit_flag == 0;
  figures = PerformanceFigures{};
  figures.kind = report_cycle_kind(a);
  figures.transcritical = a.condenser_basis > 3;
  const FlowRatios ratios = flow_ratios(a, figures.kind);
  set_cycle_figures(a, ratios, english, figures);
  set_system_figures(a, ratios, english, figures);
}

// Only prints: the figures must come from COMPUTE_PERFORMANCE_FIGURES for the same context, since
// the unit flag chooses formats and unit texts and no value is converted here.
void WRITE_PERFORMANCE_RESULTS(CycleReportContext& context, const PerformanceFigures& figures) {
  write_cycle_lines(context, figures);
  write_system_lines(context, figures);
}

// Leaves the figures in the shared performance_results, where they stay after the section has been
// written.
void WRITE_PERFORMANCE_RESULTS(CycleReportContext& context) {
  COMPUTE_PERFORMANCE_FIGURES(context, performance_results);
  WRITE_PERFORMANCE_RESULTS(context, performance_results);
}

}  // namespace vapron
