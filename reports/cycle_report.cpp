// The cycle report: preparation of one unit system's figures, the report file in the base
// folder, its head and input data, the sections of the other report files, the exchanger
// results and the results file. A report that cannot be written costs one log line; the
// figures, the outputs and the results file do not depend on it.
#include "reports/cycle_report.h"

#include <array>
#include <initializer_list>
#include <cmath>
#include <string>
#include <string_view>

#include "cycle/api.h"
#include "cycle/records.h"
#include "platform/file_units.h"
#include "platform/fortran_format.h"
#include "properties/storage.h"
#include "reports/performance_results.h"
#include "reports/reportable_figures.h"
#include "reports/results_file.h"
#include "reports/state_point_table.h"

namespace vapron {

namespace {

using fortran::format_f;

// The constants are single-precision values written out in double: 273.15 appears as
// 273.1499938964844 and 1.8 as 1.7999999523162842. Rounding them to the tidy decimals shifts the
// later digits of every converted figure and can turn a last printed digit.
constexpr double kIceKelvin = 273.1499938964844;
constexpr double kKelvinStepToF = 1.7999999523162842;
constexpr double kKpaPerPsi = 6.894700050354004;
constexpr double kKwPerKbtuh = 0.29307106137275696;   // capacity of the input data
// This is the capacity factor times the Fahrenheit step, 0.29307 * 1.8 = 0.52753. A conductance is
// divided by it and a resistance multiplied by the constant below, which differs only from the
// seventh digit on.
constexpr double kKwPerKOverEnglish = 0.5275278687477112;  // kW/K per kBtu/(h F)
constexpr double kResistanceToEnglish = 0.5275279879570007;
constexpr double kMassFluxToEnglish = 737.338134765625;
constexpr double kSquareMetresPerFoot2 = 0.09290304034948349;
constexpr double kMetresPerInch = 0.02539999969303608;
constexpr double kQuarterPi = 0.7853981256484985;
// Vapour quality below which the compressor discharge is reported as two-phase; the small margin
// under 1 keeps rounding noise in a dry discharge from raising the note.
constexpr double kTwoPhaseDischarge = 0.999;
constexpr int kMapMode = 2;
constexpr int kReportOpenError = 1;

// Indexed directly by the unit flag, so the order is fixed: 0 English, 1 SI with Celsius, 2 SI
// with kelvin.
constexpr std::array<std::string_view, 3> kReportNames = {"VRNREP_ENG.txt", "VRNREP_SIC.txt",
                                                          "VRNREP_SIK.txt"};

enum class Kind { single_stage, two_stage_economizer, three_stage_economizer, intercooled };

// The economizer flag is tested first and wins over the intercooled one. The second intermediate
// pressure then separates the two economizer cycles: 0 gives the two-stage kind, 350 the
// three-stage kind.
Kind cycle_kind(const StateTableArguments& a) {
  if (a.economizer != kCycleFalse) {
    return a.intermediate_pressure_2 >= 1.0 ? Kind::three_stage_economizer
                                             : Kind::two_stage_economizer;
  }
  return a.intercooled != kCycleFalse ? Kind::intercooled : Kind::single_stage;
}

// Aw: the first w characters of a longer text, a shorter one right-aligned.
std::string a_field(std::string_view text, std::size_t w) {
  // This return also guards the line below, where w - text.size() is unsigned and would wrap to a
  // huge count for a longer text. With w = 3, "F" becomes two blanks and "F"; with w = 2, "psi"
  // becomes "ps".
  if (text.size() >= w) return std::string(text.substr(0, w));
  return std::string(w - text.size(), ' ') + std::string(text);
}

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// The line builder of one report; nothing is written when the file could not be opened.
class Report {
 public:
  // Only a reference is kept, so the context must outlive the report, and the unit is looked up
  // again at each line. Setting the unit to 0 therefore silences an existing Report at once.
  explicit Report(CycleReportContext& c) : c_(c) {}
  void line(std::string_view text) const {
    if (c_.unit > 0) write_report_line(c_, text);
  }
  void empty() const { line(""); }
  // Two values in the columns of the exchanger tables.
  void pair(std::string_view head, std::size_t gap1, std::size_t gap2, int w, int d, double v1,
            double v2) const {
    // The callers choose gap1 + w = 14 and gap2 + w = 16, for example 8 + 6 and 10 + 6, or 5 + 9
    // and 7 + 9. That keeps both value columns right-aligned across rows of different widths;
    // change a width and its gaps together.
    line(std::string(head) + blanks(gap1) + format_f(v1, w, d) + blanks(gap2) +
         format_f(v2, w, d));
  }

 private:
  CycleReportContext& c_;
};

bool english(const CycleReportContext& c) { return c.unit_flag == 0; }

// Heat-transfer-fluid temperatures (K) in the report's degrees.
double fluid_temperature(const CycleReportContext& c, double t) {
  // Works on absolute temperatures only, since it moves the zero point: 280.15 K gives 7 * 9 / 5 +
  // 32 = 44.6 F. Differences go through temperature_step.
  if (c.unit_flag == 0) return (t - kIceKelvin) * 9.0 / 5.0 + 32.0;
  return c.unit_flag == 1 ? t - kIceKelvin : t;
}
// A difference is scaled but gets no offset: 5 K becomes 9 F, while Celsius and kelvin steps are
// equal and pass unchanged.
double temperature_step(const CycleReportContext& c, double dt) {
  return english(c) ? dt * kKelvinStepToF : dt;
}
// Divides where resistance multiplies, because the two quantities are reciprocal: 1 kW/K is about
// 1.896 kBtu/(h F), and 1 K/kW about 0.528 (F h)/kBtu.
double conductance(const CycleReportContext& c, double ua) {
  return english(c) ? ua / kKwPerKOverEnglish : ua;
}
double resistance(const CycleReportContext& c, double r) {
  return english(c) ? r * kResistanceToEnglish : r;
}
double mass_flux(const CycleReportContext& c, double g) {
  return english(c) ? g * kMassFluxToEnglish : g;
}
double saturation_pressure_drop(const CycleReportContext& c, double dp) {
  return english(c) ? dp / kKpaPerPsi : dp;
}
double tube_diameter(const CycleReportContext& c, double d) {
  return english(c) ? d / kMetresPerInch : d;
}
// The exchanger saturation drops of the input: kPa or K as the run took them.
double exchanger_drop(const CycleReportContext& c, double drop) {
  // The same number converts differently by this flag: in the English report a drop of 1 prints as
  // 1.8 F when it is a temperature, but as about 0.145 psi when it is a pressure. The row label
  // must be chosen by the same flag.
  return c.a.drops_as_temperature != kCycleFalse ? temperature_step(c, drop)
                                                 : saturation_pressure_drop(c, drop);
}

std::string_view temperature_text() { return report_unit_labels.temperature.full(); }
// The English and SI texts are separate fields, and SET_REPORT_UNIT_LABELS fills only those of the
// current unit system. Reading the other side would give an unset text or one left from an earlier
// run.
std::string conductance_text(const CycleReportContext& c) {
  return english(c) ? std::string(report_unit_labels.english_conductance.full())
                    : std::string(report_unit_labels.si_conductance.full());
}
std::string resistance_text(const CycleReportContext& c) {
  return english(c) ? std::string(report_unit_labels.english_resistance.full())
                    : std::string(report_unit_labels.si_resistance.full());
}

// kg/s through one circuit's tube cross-section; 0 for an exchanger without tubes.
double circuit_mass_flux(double mass_flow, double diameter, double circuits) {
  // The negated comparisons also catch NaN, which a plain test for <= 0 would let through to the
  // division.
  if (!(diameter > 0.0) || !(circuits > 0.0)) return 0.0;
  // Total flow over one tube's cross-section, then shared among the parallel circuits. For 0.1
  // kg/s, a 0.01 m tube and 4 circuits: 0.1 / 0.00007854 = 1273, and 1273 / 4 = 318 kg/(m^2 s).
  const double g = mass_flow / (kQuarterPi * diameter * diameter) / circuits;
  // A tiny diameter can square to zero, and the flow itself may be infinite or NaN; such a result
  // becomes 0 so that it reaches neither the table nor the shared exchanger data.
  return std::isfinite(g) ? g : 0.0;
}

// ---- head -------------------------------------------------------------------------------

void write_banner(const Report& r) {
  r.line(" ");
  std::string banner = " VAPRONE-TX, Version " + a_field(run_paths.version_text.full(), 3);
  const std::int32_t n = run_texts.report_title_length;
  if (n > 0) {
    // Right-aligns the title: for n = 20 there are 31 blanks, one separator and 20 characters, 52
    // in all. From n = 51 on no padding is added, and the test keeps a negative count from being
    // cast to an unsigned size.
    if (51 - n > 0) banner += blanks(static_cast<std::size_t>(51 - n));
    banner += " ";
    banner += USED_TEXT(run_texts.report_title.full(), n);
  } else {
    banner += ", ";
  }
  r.line(banner);
  r.line(" -------------------------------------------------" +
         std::string(26, '-'));
}

void write_mode_title(const Report& r) {
  const auto& op = hx_operation;
  const auto& map = compressor_map_data;
  const bool ua = op.ua_imposed != kCycleFalse;
  const bool lmtd = op.lmtd_imposed != kCycleFalse;
  // The rule length is passed apart from the title and is not derived from it, so a changed title
  // needs its count changed as well.
  auto titled = [&r](std::string_view title, std::size_t dashes) {
    r.line(" " + std::string(title));
    r.line(" " + std::string(dashes, '-'));
  };
  // Mode 0 imposes the exchanger values, mode 1 does so and also calculates reference data, mode 2
  // simulates the exchangers. The UA and LMTD flags are tested independently: both set print two
  // titles, none set prints none.
  switch (op.ua_run_mode) {
    case 0:
      if (ua) titled("Imposed HX UA and pressure drop", 32);
      if (lmtd) titled("Imposed HX LMTD and pressure drop", 34);
      break;
    case 1:
      if (ua) titled("Imposed HX UA and pressure drop; HX reference data calculated", 63);
      if (lmtd) titled("Imposed HX LMTD and pressure drop; HX reference data calculated", 64);
      break;
    case 2: {
      // A simulation that optimises the tube diameters has no mode title at all, whatever the
      // circuit flags say.
      if (map.optimise_tube_diameters != kCycleFalse) break;
      const bool cond = map.optimise_condenser_circuits != kCycleFalse;
      const bool evap = map.optimise_evaporator_circuits != kCycleFalse;
      // The leading blank is part of this text because the optimised variants are written
      // directly; the plain variant goes through titled, which adds its own.
      const std::string head = " Simulate HX UA and pressure drop";
      if (!cond && !evap) {
        titled("Simulate HX UA and pressure drop", 33);
      } else if (cond && !evap) {
        r.line(head + ", optimized condenser");
        r.line(" " + std::string(34 + 24, '-'));
      } else if (!cond) {
        // Only the evaporator is optimised here: the case of neither was taken by the first
        // branch, so a false cond leaves evap true.
        r.line(head + ", optimized evaporator");
        r.line(" " + std::string(34 + 21, '-'));
      } else {
        r.line(head + ", optimized evaporator and condenser");
        r.line(" " + std::string(34 + 35, '-'));
      }
      break;
    }
    default:
      break;
  }
}

void write_cycle_title(const Report& r, const CycleReportContext& c, Kind kind) {
  // Unlike the helper of the mode title, this one takes the rule complete with its leading blank
  // and closes with an empty line.
  auto titled = [&r](std::string_view title, std::string_view rule) {
    r.line(" " + std::string(title));
    r.line(rule);
    r.empty();
  };
  switch (kind) {
    case Kind::single_stage:
      // A condenser basis above 3 marks the transcritical cycle. The same limit in
      // write_input_data drops the exchanger table, so the two tests must stay in step. The other
      // kinds keep their title for any basis.
      if (c.a.condenser_basis <= 3) {
        titled("Single-Stage Cycle", " ------------------");
      } else {
        titled("Transcritical cycle", " ------------------");
      }
      break;
    case Kind::two_stage_economizer:
      titled("Two-Stage Economizer Cycle", " " + std::string(26, '-'));
      break;
    case Kind::intercooled:
      titled("Two-stage Compression Cycle with Intercooling", " " + std::string(45, '-'));
      break;
    case Kind::three_stage_economizer:
      titled("Three-Stage Economizer Cycle", " " + std::string(28, '-'));
      break;
  }
}

bool motor_has_losses(const StateTableArguments& a, Kind kind) {
  // Compares the magnitude, so 0.9 and -0.9 both count as lossy, while exactly 1 means a motor
  // that gives off no heat.
  const auto lossy = [](double e) { return std::fabs(e) < 1.0; };
  switch (kind) {
    case Kind::single_stage:
      return lossy(a.motor_efficiency[0]);
    case Kind::two_stage_economizer:
      return lossy(a.stage_motor_efficiency[0]);
    case Kind::three_stage_economizer:
    case Kind::intercooled:
      // Entries 0 and 2 are the motors of the first and second compressor, as write_compressor
      // prints them; one lossy motor is enough.
      return lossy(a.stage_motor_efficiency[0]) || lossy(a.stage_motor_efficiency[2]);
  }
  // Reached only for a value outside the enumerators, since each kind returns inside the switch.
  return false;
}

void write_motor_heat(const Report& r, const StateTableArguments& a, Kind kind) {
  // Loss-free motors print nothing here even if a heat flag is set, because there is no waste heat
  // to assign.
  if (!motor_has_losses(a, kind)) return;
  struct Block {
    std::int32_t flag;
    const char* text;
    std::size_t dashes;
  };
  // The dash counts equal the sentence lengths without the leading blank: 33 characters of common
  // text plus 26 for the suction gas make 59 = 30 + 29. A reworded text needs its count adjusted.
  const std::array<Block, 3> blocks = {{
      {a.motor_heat_to_suction, "applied to the suction gas", 30 + 29},
      {a.motor_heat_to_evaporator, "applied as an extra evaporator load", 35 + 33},
      {a.motor_heat_to_condenser, "applied as an extra condenser load", 33 + 34},
  }};
  for (const Block& b : blocks) {
    // The flags are not exclusive: each one that is set prints its own sentence, rule and empty
    // line.
    if (b.flag == kCycleFalse) continue;
    r.line(std::string(" The electric motor waste heat is ") + b.text);
    r.line(" " + std::string(b.dashes, '-'));
    r.empty();
  }
}

// ---- input data -------------------------------------------------------------------------

void write_capacity(const Report& r, const CycleReportContext& c, double capacity) {
  const auto& map = compressor_map_data;
  // The map's capacity field has two meanings. With selector 1 it is a capacity in kW; with
  // another selector in map mode it is a multiplier without units. Outside map mode the capacity
  // is always a given figure.
  const bool given = c.a.compressor_input_mode != kMapMode || map.capacity_selector == 1;
  if (!given) {
    r.line(" System capacity multiplier    =" + format_f(map.capacity, 7, 2));
    return;
  }
  const bool economizer = c.a.economizer != kCycleFalse;
  if (english(c)) {
    // The capacity arrives in kW and is divided for the English report: 10.55 kW prints as about
    // 36.0 kBtu/h. The economizer label is longer, so its equals sign stands further right.
    r.line(std::string(economizer ? " System cooling capacity (kBtu/h)        ="
                                  : " System cooling capacity (kBtu/h)   =") +
           format_f(capacity / kKwPerKbtuh, 6, 3));
  } else {
    r.line(std::string(economizer ? " System cooling capacity (kW)            ="
                                  : " System cooling capacity (kW)     =") +
           format_f(capacity, 6, 2));
  }
}

struct Efficiency {
  const char* label;
  double value;
};

void write_efficiencies(const Report& r, std::initializer_list<Efficiency> rows) {
  for (const Efficiency& e : rows) r.line(std::string(" ") + e.label + format_f(e.value, 7, 3));
}

void write_compressor(const Report& r, const StateTableArguments& a, Kind kind) {
  // Only the single-stage and two-stage economizer kinds consult this: in map mode they print no
  // compressor block. The three-stage and intercooled kinds print theirs in either mode.
  const bool given = a.compressor_input_mode != kMapMode;
  const double* si = a.stage_isentropic_efficiency;
  const double* sv = a.stage_second_efficiency;
  const double* sm = a.stage_motor_efficiency;
  switch (kind) {
    case Kind::single_stage:
      if (!given) return;
      r.line(" Compressor:");
      // The single-stage cycle has its own efficiency arrays; the other kinds read the stage
      // arrays, so the two sets must not be exchanged.
      write_efficiencies(r, {{"     Isentropic efficiency            =", a.isentropic_efficiency[0]},
                             {"     Volumetric efficiency            =", a.second_efficiency[0]},
                             {"     Electric motor efficiency        =", a.motor_efficiency[0]}});
      return;
    case Kind::two_stage_economizer:
      if (!given) return;
      r.line(" Compressor:");
      write_efficiencies(r, {{"     Isentropic efficiency 1st stage  =", si[0]},
                             {"     Isentropic efficiency 2nd stage  =", si[1]},
                             {"     Volumetric efficiency            =", sv[0]},
                             {"     Electric motor efficiency        =", sm[0]}});
      return;
    case Kind::three_stage_economizer:
      // Exactly 1 kPa has no block; the entry refuses 1 to below 2 kPa.
      if (!(a.intermediate_pressure_2 > 1.0)) return;
      r.line(" Compressor:");
      // Isentropic efficiencies are stored per stage, entries 0 and 1 for the first compressor and
      // 2 and 3 for the second. Volumetric and motor efficiencies are one per compressor, at the
      // first stage's entry, hence 0 and 2.
      write_efficiencies(r, {{"     First comp isentropic efficiency 1st stage  =", si[0]},
                             {"     First comp isentropic efficiency 2nd stage  =", si[1]},
                             {"     First compressor volumetric efficiency      =", sv[0]},
                             {"     First electric motor efficiency             =", sm[0]},
                             {"     Second comp isentropic efficiency 1st stage =", si[2]},
                             {"     Second comp isentropic efficiency 2nd stage =", si[3]},
                             {"     Second compressor volumetric efficiency     =", sv[2]},
                             {"     Second electric motor efficiency            =", sm[2]}});
      return;
    case Kind::intercooled:
      r.line(" Compressor:");
      // Each compressor has a single stage here but keeps the layout of two per compressor, so the
      // second one is still read at entry 2, not 1.
      write_efficiencies(r, {{"     First compressor isentropic efficiency  =", si[0]},
                             {"     First compressor volumetric efficiency  =", sv[0]},
                             {"     First electric motor efficiency         =", sm[0]},
                             {"     Second compressor isentropic efficiency =", si[2]},
                             {"     Second compressor volumetric efficiency =", sv[2]},
                             {"     Second electric motor efficiency        =", sm[2]}});
      return;
  }
}

void write_exchanger_inputs(const Report& r, const CycleReportContext& c) {
  const auto& op = hx_operation;
  const auto& geo = hx_geometry;
  const auto& u = report_unit_labels;
  const StateTableArguments& a = c.a;
  const std::string t1 = a_field(temperature_text(), 1);
  r.line(" " + a_field("Heat Exchangers:" + blanks(35 - 16), 35) +
         "             Evaporator       Condenser");
  r.line(" " + std::string("     Configuration                        = ") + blanks(6) +
         a_field(u.evaporator_flow_arrangement.full(), 8) + blanks(8) +
         a_field(u.condenser_flow_arrangement.full(), 8));
  // The tube surface appears only in the modes that deal with tube data; mode 0 prints neither it
  // nor the geometry rows further down.
  if (op.ua_run_mode != 0) {
    r.line(" " + std::string("     Tube Inner Surface                   = ") + blanks(6) +
           a_field(u.evaporator_tube_surface.full(), 8) + blanks(8) +
           a_field(u.condenser_tube_surface.full(), 8));
  }
  r.pair(" " + std::string("     HTF inlet temperature            (") + t1 + ") = ", 8, 10, 6,
         2, fluid_temperature(c, op.evaporator_htf_inlet_temperature),
         fluid_temperature(c, op.condenser_htf_inlet_temperature));
  r.pair(" " + std::string("     HTF outlet temperature           (") + t1 + ") = ", 8, 10, 6,
         2, fluid_temperature(c, op.evaporator_htf_outlet_temperature),
         fluid_temperature(c, op.condenser_htf_outlet_temperature));
  // In a simulation LMTD, UA and the saturation drops are outcomes, so write_exchanger_results
  // prints them and they are left out of the input table.
  if (op.ua_run_mode != 2) {
    // Only the imposed quantity is an input. In modes 0 and 1 its counterpart is printed among the
    // results: an imposed LMTD gives a UA row there, and an imposed UA an LMTD row.
    if (op.lmtd_imposed != kCycleFalse) {
      r.pair(" " + std::string("     LMTD                             (") + t1 + ") = ", 8, 10,
             6, 2, temperature_step(c, op.evaporator_lmtd), temperature_step(c, op.condenser_lmtd));
    }
    if (op.ua_imposed != kCycleFalse) {
      const std::string head = english(c) ? "      UA                      (" +
                                                a_field(u.english_conductance.full(), 10) + ") = "
                                          : "      UA                            (" +
                                                a_field(u.si_conductance.full(), 4) + ") = ";
      r.pair(head, 7, 9, 7, 3, conductance(c, op.evaporator_ua), conductance(c, op.condenser_ua));
    }
    // Label, unit and decimals follow the flag that exchanger_drop reads for its conversion;
    // testing anything else here could print a temperature under a pressure unit.
    if (a.drops_as_temperature == kCycleFalse) {
      r.pair("      Saturation pressure drop       (" + a_field(u.pressure.full(), 3) + ") = ", 9,
             11, 5, 1, exchanger_drop(c, op.evaporator_saturation_drop),
             exchanger_drop(c, op.condenser_saturation_drop));
    } else {
      r.pair("      Saturation temperature drop      (" + t1 + ") = ", 9, 11, 5, 2,
             exchanger_drop(c, op.evaporator_saturation_drop),
             exchanger_drop(c, op.condenser_saturation_drop));
    }
    // Superheat is entry 10 less entry 9, subcooling entry 5 less entry 6. No conversion is
    // applied, unlike the exchanger data above, so the temperature array must already be in the
    // report's degrees when this runs.
    r.pair("      Superheat/Subcooling             (" + t1 + ") = ", 8, 10, 6, 2,
           a.temperature[10] - a.temperature[9], a.temperature[5] - a.temperature[6]);
  }
  // Areas, diameters and circuit counts are listed as input only when the reference data are
  // calculated; optimised values of a simulation appear among the results.
  if (op.ua_run_mode == 1) {
    if (english(c)) {
      const std::string area = a_field(u.english_area.full(), 4);
      // The geometry is kept in metres, so the English figures are divided down: 1 m^2 gives 10.76
      // ft^2, and a 0.0127 m tube gives 0.5 in.
      r.pair("      HTF-side area                 (" + area + ") = ", 8, 10, 6, 2,
             geo.evaporator_area / kSquareMetresPerFoot2,
             geo.condenser_area / kSquareMetresPerFoot2);
      r.pair("      Refrigerant-side area         (" + area + ") = ", 8, 10, 6, 2,
             geo.evaporator_refrigerant_area / kSquareMetresPerFoot2,
             geo.condenser_refrigerant_area / kSquareMetresPerFoot2);
      r.pair("      Tube diameter                   (" + a_field(u.tube_diameter.full(), 2) +
                 ") = ",
             7, 9, 7, 5, tube_diameter(c, geo.evaporator_tube_diameter),
             tube_diameter(c, geo.condenser_tube_diameter));
    } else {
      const std::string area = a_field(u.si_area.full(), 3);
      r.pair("      HTF-side area                  (" + area + ") = ", 8, 10, 6, 2,
             geo.evaporator_area, geo.condenser_area);
      r.pair("      Refrigerant-side area          (" + area + ") = ", 8, 10, 6, 2,
             geo.evaporator_refrigerant_area, geo.condenser_refrigerant_area);
      // The unit is one character here and two in the English row; the head has one more blank to
      // make up for it and keep the values in their columns.
      r.pair("      Tube diameter                    (" + a_field(u.tube_diameter.full(), 1) +
                 ") = ",
             7, 9, 7, 5, geo.evaporator_tube_diameter, geo.condenser_tube_diameter);
    }
    r.pair("      Number of circuits                   = ", 5, 7, 9, 1, geo.evaporator_circuits,
           geo.condenser_circuits);
  }
}

// The capacity is passed in rather than read from the arguments, because in map mode it comes from
// the compressor map. The labels must already be set for the unit flag.
void write_input_data(const Report& r, const CycleReportContext& c, Kind kind, double capacity) {
  const StateTableArguments& a = c.a;
  const auto& op = hx_operation;
  r.line(" ----------------------------------Input Data-----" + std::string(27, '-'));
  r.empty();
  if (a.compressor_input_mode == kMapMode) {
    r.line(" Compressor description: " +
           std::string(USED_TEXT(input_staging.compressor_description.full(),
                                 run_texts.compressor_description_length)));
  }
  r.line(" Refrigerant: " + std::string(USED_TEXT(run_texts.refrigerant_label.full(),
                                                  run_texts.refrigerant_label_length)));
  write_capacity(r, c, capacity);
  r.empty();
  write_compressor(r, a, kind);
  r.empty();

  const std::string t1 = a_field(temperature_text(), 1);
  // Up to basis 3 both exchangers are tabulated. Above it only the evaporator's saturation drop is
  // printed, as a temperature or a pressure according to how the run took it.
  if (a.condenser_basis <= 3) {
    write_exchanger_inputs(r, c);
  } else if (a.drops_as_temperature != kCycleFalse) {
    r.line(" Saturation temperature drop in the evaporator     (" + t1 + ") =  " +
           format_f(exchanger_drop(c, op.evaporator_saturation_drop), 4, 1));
  } else {
    r.line(" Saturation pressure drop in the evaporator      (" +
           a_field(report_unit_labels.pressure.full(), 3) + ") = " +
           format_f(exchanger_drop(c, op.evaporator_saturation_drop), 5, 1));
  }

  r.empty();
  // The other kinds skip this row but keep the empty lines on both sides, so they show two empty
  // lines in succession.
  if (kind == Kind::single_stage) {
    r.line(" Effectiveness of the llsl heat exchanger = " + format_f(a.llsl_effectiveness, 4, 2));
  }
  r.empty();
  r.line(" Saturation temperature drop in the suction line   (" + t1 + ") =  " +
         format_f(a.suction_line_drop, 4, 1));
  r.line(" Saturation temperature drop in the discharge line (" + t1 + ") =  " +
         format_f(a.discharge_line_drop, 4, 1));
  r.empty();
  r.line(" Parasitic powers (kW): indoor fan  =" + format_f(a.indoor_fan_power, 6, 3) +
         blanks(6) + "outdoor fan  =" + format_f(a.outdoor_fan_power, 6, 3));
  r.line(" " + blanks(23) + "controls    =" + format_f(a.controls_power, 6, 3));
  r.empty();
  r.empty();
  // Entry 3 is the compressor discharge: a quality of 0.98 brings the note, 1.0 does not.
  if (a.quality[3] < kTwoPhaseDischarge) r.line("  NOTE: TWO-PHASE COMPRESSOR DISCHARGE");
}

// ---- exchanger results ------------------------------------------------------------------

void write_mass_flux_row(const Report& r, const CycleReportContext& c, double evaporator,
                         double condenser) {
  const auto& u = report_unit_labels;
  const std::string unit =
      a_field(english(c) ? u.english_mass_flux.full() : u.si_mass_flux.full(), 9);
  r.pair(" Refrigerant mass flux         (" + unit + ") = ", 5, 7, 9, 1, mass_flux(c, evaporator),
         mass_flux(c, condenser));
}

void write_lmtd_row(const Report& r, const CycleReportContext& c) {
  r.pair(" LMTD                                  (" + a_field(temperature_text(), 1) + ") = ", 8,
         10, 6, 2, temperature_step(c, hx_operation.evaporator_lmtd),
         temperature_step(c, hx_operation.condenser_lmtd));
}

void write_ua_row(const Report& r, const CycleReportContext& c) {
  // The English unit takes 10 characters and the SI unit 4, so the SI head carries 6 more blanks;
  // both heads end in the same column, where pair starts counting its gaps.
  const std::string head =
      english(c) ? " UA                           (" + a_field(conductance_text(c), 10) + ") = "
                 : " UA                                 (" + a_field(conductance_text(c), 4) +
                       ") = ";
  r.pair(head, 7, 9, 7, 3, conductance(c, hx_operation.evaporator_ua),
         conductance(c, hx_operation.condenser_ua));
}

// Which rows appear depends on the run mode and on what was imposed, so that a value given as
// input in modes 0 and 1 is not repeated as a result.
void write_exchanger_results(const Report& r, const CycleReportContext& c) {
  const auto& op = hx_operation;
  const auto& geo = hx_geometry;
  const auto& map = compressor_map_data;
  const StateTableArguments& a = c.a;
  r.empty();
  r.line(" ");
  r.line(" ----------------------------HEAT EXCHANGERS RESULTS" + std::string(26, '-'));
  r.empty();
  r.line(" " + blanks(35) + "             Evaporator       Condenser");
  const bool lmtd = op.lmtd_imposed != kCycleFalse;
  const bool ua = op.ua_imposed != kCycleFalse;
  switch (op.ua_run_mode) {
    case 0:
      if (lmtd) write_ua_row(r, c);
      if (ua) write_lmtd_row(r, c);
      break;
    case 1:
      // Mode 1 prints the stored mass fluxes of the exchanger data; mode 2 prints the computed
      // ones that WRITE_CYCLE_REPORT sets before the report is opened.
      write_mass_flux_row(r, c, op.evaporator_mass_flux, op.condenser_mass_flux);
      if (lmtd) write_ua_row(r, c);
      if (ua) write_lmtd_row(r, c);
      break;
    case 2: {
      write_mass_flux_row(r, c, op.evaporator_computed_mass_flux,
                          op.condenser_computed_mass_flux);
      // A simulation imposes neither quantity, so both rows are printed without looking at the
      // flags.
      write_lmtd_row(r, c);
      write_ua_row(r, c);
      const std::string head =
          english(c) ? " Ref.-side therm. resistance  (" + a_field(resistance_text(c), 10) + ") = "
                     : " Ref.-side therm. resistance        (" + a_field(resistance_text(c), 4) +
                           ") = ";
      r.pair(head, 5, 7, 9, 3, resistance(c, geo.evaporator_thermal_resistance),
             resistance(c, geo.condenser_thermal_resistance));
      // The drop is the pressure difference across each exchanger, entries 8 to 10 for the
      // evaporator and 3 to 6 for the condenser. It is not converted here, so the pressure array
      // must already be in the unit of the label.
      r.pair(" Saturation pressure drop            (" +
                 a_field(report_unit_labels.pressure.full(), 3) + ") = ",
             5, 7, 9, 1, a.pressure[8] - a.pressure[10], a.pressure[3] - a.pressure[6]);
      // The diameters were an outcome of the run only in this case. They are kept in metres and
      // converted for the English report alone.
      if (map.optimise_tube_diameters != kCycleFalse) {
        if (english(c)) {
          const std::string in = a_field(report_unit_labels.tube_diameter.full(), 2);
          r.line(" " + std::string("     Evaporator tube diameter              (") + in +
                 ") = " + blanks(7) + format_f(tube_diameter(c, geo.evaporator_tube_diameter), 7, 5));
          r.line(" " + std::string("     Condenser tube diameter               (") + in +
                 ") = " + blanks(7) + format_f(tube_diameter(c, geo.condenser_tube_diameter), 7, 5));
        } else {
          const std::string m = a_field(report_unit_labels.tube_diameter.full(), 1);
          r.line(" " + std::string("     Evaporator tube diameter               (") + m +
                 ") = " + blanks(7) + format_f(geo.evaporator_tube_diameter, 7, 5));
          r.line(" " + std::string("     Condenser tube diameter                (") + m +
                 ") = " + blanks(7) + format_f(geo.condenser_tube_diameter, 7, 5));
        }
      }
      // Optimising one exchanger's circuits is enough to print both counts. Three decimals are
      // shown, against one in the input table, because the counts are real numbers.
      if (map.optimise_condenser_circuits != kCycleFalse ||
          map.optimise_evaporator_circuits != kCycleFalse) {
        r.pair(" Number of refrigerant circuits" + blanks(10) + "  = ", 5, 7, 9, 3,
               geo.evaporator_circuits, geo.condenser_circuits);
      }
      break;
    }
    default:
      break;
  }
}

// Opens the report of the unit flag in the base folder; 0, with a logged error, when it
// cannot be written.
int open_report(std::int32_t unit_flag) {
  const std::string_view base =
      USED_TEXT(run_paths.base_directory.view(), run_paths.base_directory_length);
  // The flag is used as an index without a check; WRITE_CYCLE_REPORT has already forced it into 0
  // to 2, and a new caller must do the same.
  const auto name = kReportNames[static_cast<std::size_t>(unit_flag)];
  int ierr = 0;
  ErrorText herr;
  // The joined path is stored in the shared labels, not in a local, so it is still there after
  // this function returns and is replaced by the next report.
  JOIN_PATH(base, name, report_unit_labels.report_path, ierr, herr);
  if (ierr != 0) {
    LOG_ERROR_LINE(ierr, herr.full());
    // Unit 0 stands for no report: Report::line drops its text and WRITE_CYCLE_REPORT skips the
    // sections.
    return 0;
  }
  // The unit is only looked up here and is not taken until the open below, so nothing that opens a
  // file should come between the two.
  const int unit = platform::first_free_unit();
  if (!platform::open_new(unit, report_unit_labels.report_path.view())) {
    LOG_ERROR_LINE(kReportOpenError, "[WRITE_CYCLE_REPORT error 1] cannot create the report " +
                                         std::string(report_unit_labels.report_path.view()));
    return 0;
  }
  return unit;
}

}  // namespace

void write_report_line(const CycleReportContext& context, std::string_view line) {
  // The unit is not tested here. Report::line does that for its own lines; other callers must make
  // sure that a report is open.
  platform::write_line(context.unit, line);
}

// Must run before a label is read, and after the exchanger configuration and tube surface flags
// are set, since it turns those codes into words. It has to be repeated whenever the unit flag
// changes.
void SET_REPORT_UNIT_LABELS(std::int32_t unit_flag) {
  ReportUnitLabels& u = report_unit_labels;
  const bool eng = unit_flag == 0;
  // Whatever is neither 0 nor 1 falls through to the kelvin texts, in line with the fallback of
  // WRITE_CYCLE_REPORT.
  const bool celsius = unit_flag == 1;
  // The shorter unit of a pair is padded to the length of the longer, as "kW" to the 6 characters
  // of "kBtu/h", so that table columns do not move between unit systems.
  u.specific_volume.assign(eng ? "ft^3/lb" : "m^3/kg ");
  u.volumetric_capacity.assign(eng ? "Btu/ft^3" : "kJ/m^3  ");
  u.pressure.assign(eng ? "psi" : "kPa");
  u.temperature.assign(eng ? "F" : celsius ? "C" : "K");
  u.specific_enthalpy.assign(eng ? "Btu/lb " : "kJ/kg  ");
  u.heat_flow.assign(eng ? "kBtu/h" : "kW    ");
  u.tube_diameter.assign(eng ? "in" : "m ");
  u.specific_entropy.assign(eng ? "Btu/(lb F)" : celsius ? "kJ/(kg C) " : "kJ/(kg K) ");
  u.mass_flow.assign(eng ? "lb/h" : "kg/s");
  u.power.assign("kW");
  // Only one side is written; the fields of the other system keep what they held. Readers must
  // therefore choose the side by the same unit flag.
  if (eng) {
    u.english_area.assign("ft^2");
    u.english_mass_flux.assign("lb(ft^2 h)");
    u.english_conductance.assign("kBtu/(h F)");
    u.english_resistance.assign("(F h)/kBtu");
  } else {
    u.si_area.assign("m^2");
    u.si_mass_flux.assign("kg/(m^2 s)");
    u.si_conductance.assign(celsius ? "kW/C" : "kW/K");
    u.si_resistance.assign(celsius ? "C/kW" : "K/kW");
  }
  // The words are right-aligned in 8 characters. A code other than 1, 2 or 3 assigns nothing, so
  // the text of an earlier call remains.
  auto arrangement = [](std::int32_t code, FixedText<8>& text) {
    if (code == 1) text.assign(" Counter");
    if (code == 2) text.assign("Parallel");
    if (code == 3) text.assign("   Cross");
  };
  arrangement(compressor_map_data.hx_configuration_evaporator, u.evaporator_flow_arrangement);
  arrangement(compressor_map_data.hx_configuration_condenser, u.condenser_flow_arrangement);
  u.evaporator_tube_surface.assign(hx_operation.evaporator_tubes_enhanced != kCycleFalse
                                       ? "Enhanced"
                                       : "  Smooth");
  u.condenser_tube_surface.assign(hx_operation.condenser_tubes_enhanced != kCycleFalse
                                      ? "Enhanced"
                                      : "  Smooth");
}

// The order matters: the state table is finished first, then labels and figures, then the computed
// mass fluxes, and only then the files that print them. The arguments are changed in place,
// including a unit flag out of range.
void WRITE_CYCLE_REPORT(StateTableArguments& a) {
  // An unknown unit system gets the kelvin report rather than an index past the names.
  if (a.unit_flag < 0 || a.unit_flag > 2) a.unit_flag = 2;
  const bool map_mode = a.compressor_input_mode == kMapMode;
  // Saved before the calls below so that the map's capacity is the same after the report as before
  // it, whatever they do to the shared field. Both ways out have to restore it.
  const double map_capacity = compressor_map_data.capacity;
  const bool map_capacity_given = map_mode && compressor_map_data.capacity_selector == 1;
  // In map mode without a given capacity the 0 is only a filler: write_capacity prints the
  // multiplier from the map instead and never shows it.
  const double capacity = map_mode ? (map_capacity_given ? map_capacity : 0.0) : a.capacity;

  FINISH_STATE_TABLE(a);
  SET_REPORT_UNIT_LABELS(a.unit_flag);
  // The context starts with unit 0, meaning no open report, while the figures are computed; the
  // real unit is filled in once they have been accepted.
  CycleReportContext context{a, 0, a.unit_flag};
  COMPUTE_PERFORMANCE_FIGURES(context, performance_results);
  const PerformanceFigures& f = performance_results;
  // Figures that are not reportable end the run here: neither a report nor a results file is
  // written, and the stored mass fluxes keep their earlier values.
  if (!REPORTABLE_FIGURES(a, f)) {
    if (map_capacity_given) compressor_map_data.capacity = map_capacity;
    return;
  }

  // The evaporator carries its own flow; the condenser the total. Both from kg/s, whatever
  // the report's units.
  auto& op = hx_operation;
  const auto& geo = hx_geometry;
  // Stored in the shared exchanger data for each run mode and whether or not a report can be
  // opened, although this report prints them only in mode 2.
  op.evaporator_computed_mass_flux = circuit_mass_flux(
      f.evaporator_mass_flow_si, geo.evaporator_tube_diameter, geo.evaporator_circuits);
  op.condenser_computed_mass_flux = circuit_mass_flux(
      f.total_mass_flow_si, geo.condenser_tube_diameter, geo.condenser_circuits);

  context.unit = open_report(a.unit_flag);
  const Kind kind = cycle_kind(a);
  const Report r(context);
  // The table and results writers are called inside this test because they receive the bare
  // context, without the protection that Report gives.
  if (context.unit > 0) {
    write_banner(r);
    write_mode_title(r);
    write_cycle_title(r, context, kind);
    write_motor_heat(r, a, kind);
    write_input_data(r, context, kind, capacity);
    WRITE_STATE_POINT_TABLE(context);
    WRITE_PERFORMANCE_RESULTS(context, f);
    write_exchanger_results(r, context);
    platform::close(context.unit);
    // Cleared so that the context passed on to the results file no longer names a unit that is
    // closed and may be given to another file.
    context.unit = 0;
  }
  WRITE_SPREADSHEET_FILE(context);
  // Comes after the last writer and only where the field held a capacity; a multiplier was not
  // saved for restoring and is left as it is.
  if (map_capacity_given) compressor_map_data.capacity = map_capacity;
}

}  // namespace vapron
