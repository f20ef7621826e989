// The judgement of the final pass's figures before the reports print them. The solver and the
// state-table finish may leave a number that is not finite where a property call failed; a
// report would print it as "NaN" or "Infinity" and look like a result.
#include "reports/reportable_figures.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/fortran_format.h"

namespace vapron {

namespace {

// Judges the numbers that the reports would print and stops at the first one they cannot show. The
// three public checks share one path: a bad value goes to refuse, which writes a single log line
// and returns false, so a check can return that result directly. The run check reads the shared SI
// state arrays and the exchanger records; the figures check reads one report's converted argument
// list and its derived figures; the third reads the line-sizing tables. State points are judged
// before the figures formed from them, so the log names the earlier cause. Apart from the log
// line, nothing is changed.
constexpr int kFigureError = 2;

// Handles an all-blank string too: the first erase empties it, then npos + 1 wraps to 0 and the
// second erase has nothing left to remove.
std::string trimmed(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The result is false in every case, so that callers can write "return refuse(...)". G14.7 pads
// the number to its field width; trimming lets it sit directly between "= " and the colon. The
// writer argument puts the name of the report concerned in front of the message.
bool refuse(const std::string& writer, const std::string& what, double v) {
  const std::string text = "[" + writer + " error " + std::to_string(kFigureError) +
                           "] the final pass left " + what + " = " +
                           trimmed(fortran::g14_7(v)) +
                           ": the run failed and no report of it is written.";
  ErrorText herr(text);
  LOG_ERROR_LINE(kFigureError, herr.full());
  return false;
}

// The name is a borrowed pointer, not a copy. The tables below fill it with string literals, which
// outlive any check; a temporary string's c_str() would dangle.
struct Figure {
  const char* name;
  double value;
};

// List order decides which figure the log names, since the first bad one ends the loop. With n = 0
// the pointer is never read and the answer is true.
bool all_finite(const std::string& writer, const Figure* figures, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(figures[i].value)) return refuse(writer, figures[i].name, figures[i].value);
  }
  return true;
}

// Each flag is compared with the false value, so any other number counts as set. One set flag is
// enough to have the extra states judged.
bool multi_stage(std::int32_t economizer, std::int32_t intercooled) {
  return economizer != kCycleFalse || intercooled != kCycleFalse;
}

const char* const kReportWriter = "WRITE_CYCLE_REPORT";

// One state table's columns, state k at index k - 1.
struct StateColumns {
  // The columns point into arrays owned elsewhere and carry no length, so the count given to
  // states_reportable must not exceed what those arrays hold.
  const double* temperature;
  const double* pressure;
  const double* volume;
  const double* enthalpy;
  const double* entropy;
};

// The pointers stay valid after the return because they refer to the shared table, not to a local
// copy. Both the run check and the figures check read the extra states from here.
StateColumns extra_columns() {
  const ExtraStateTable& e = extra_state_table;
  return {e.temperature.data(), e.pressure.data(), e.volume.data(), e.enthalpy.data(),
          e.entropy.data()};
}

// Every value finite; in kelvin and kPa also the temperatures and pressures above 0.
bool states_reportable(const char* kind, const StateColumns& c, int count, bool si) {
  struct Column {
    const char* name;
    const double* values;
    bool positive;
  };
  // Only temperature and pressure follow the si flag. In report units a Fahrenheit temperature may
  // properly be 0 or below, and enthalpy and entropy depend on a reference state, so their sign
  // proves nothing.
  const Column columns[] = {{"temperature", c.temperature, si},
                            {"pressure", c.pressure, si},
                            {"volume", c.volume, false},
                            {"enthalpy", c.enthalpy, false},
                            {"entropy", c.entropy, false}};
  // States form the outer loop: all five properties of state 1 are judged before any of state 2.
  // The log therefore names the lowest-numbered bad state.
  for (int k = 0; k < count; ++k) {
    for (const Column& col : columns) {
      const double v = col.values[k];
      // Zero itself is refused when the column must be positive. For example, 0.0 in the SI
      // temperature column at k = 2 is logged as "the temperature of point 3".
      if (!std::isfinite(v) || (col.positive && !(v > 0.0))) {
        return refuse(kReportWriter,
                      std::string("the ") + col.name + " of " + kind + " " + std::to_string(k + 1),
                      v);
      }
    }
  }
  return true;
}

}  // namespace

bool REPORTABLE_RUN(const CycleArguments& args) {
  const StatePointArrays& sp = state_point_arrays;
  const StateColumns points{sp.temperature.data(), sp.pressure.data(), sp.volume.data(),
                            sp.enthalpy.data(), sp.entropy.data()};
  if (!states_reportable("point", points, 11, true)) return false;
  // The extra states are tested for finiteness only, so an entry holding 0 passes. All
  // kExtraStates entries are read whatever the multi-stage kind, including positions that the kind
  // does not print.
  if (multi_stage(args.economizer, args.intercooled) &&
      !states_reportable("extra state", extra_columns(), kExtraStates, false)) {
    return false;
  }
  // The exchanger figures that the reports print in this run mode; the inputs among them
  // were judged by the entry. A design run prints the design mass fluxes and the geometry,
  // a rating run both targets, the computed mass fluxes, the resistances and the geometry.
  const HxOperation& op = hx_operation;
  const HxGeometry& geo = hx_geometry;
  const int mode = op.ua_run_mode;
  // Mode 2 selects both UA and LMTD whatever the imposed flags say; in the other modes each pair
  // depends on its own flag. Mode 2 thus judges 4 + 2 + 4 = 10 figures, while mode 1 with only the
  // UA imposed judges 2 + 2 + 4 = 8.
  const bool both_targets = mode == 2;
  std::vector<Figure> figures;
  if (both_targets || op.lmtd_imposed != kCycleFalse) {
    figures.push_back({"the evaporator UA", op.evaporator_ua});
    figures.push_back({"the condenser UA", op.condenser_ua});
  }
  if (both_targets || op.ua_imposed != kCycleFalse) {
    figures.push_back({"the evaporator LMTD", op.evaporator_lmtd});
    figures.push_back({"the condenser LMTD", op.condenser_lmtd});
  }
  if (mode == 1) {
    figures.push_back({"the evaporator mass flux", op.evaporator_mass_flux});
    figures.push_back({"the condenser mass flux", op.condenser_mass_flux});
  }
  if (mode == 2) {
    figures.push_back({"the evaporator thermal resistance", geo.evaporator_thermal_resistance});
    figures.push_back({"the condenser thermal resistance", geo.condenser_thermal_resistance});
  }
  if (mode == 1 || mode == 2) {
    figures.push_back({"the evaporator tube diameter", geo.evaporator_tube_diameter});
    figures.push_back({"the condenser tube diameter", geo.condenser_tube_diameter});
    figures.push_back({"the evaporator circuit count", geo.evaporator_circuits});
    figures.push_back({"the condenser circuit count", geo.condenser_circuits});
  }
  // The list is empty when no flag is set and the mode is neither 1 nor 2; the check then passes.
  return all_finite(kReportWriter, figures.data(), figures.size());
}

bool REPORTABLE_FIGURES(const StateTableArguments& a, const PerformanceFigures& f) {
  const StateColumns points{a.temperature, a.pressure, a.volume, a.enthalpy, a.entropy};
  // These columns are already in report units, so the test for values above 0 is switched off
  // here; REPORTABLE_RUN applies it to the SI copies.
  if (!states_reportable("point", points, 11, false)) return false;
  if (multi_stage(a.economizer, a.intercooled) &&
      !states_reportable("extra state", extra_columns(), kExtraStates, false)) {
    return false;
  }
  // The table is judged before the named figures. Its entries have no names here, so the log gives
  // the position counted from 1: index 4 is "performance figure 5".
  for (std::size_t i = 0; i < 12; ++i) {
    if (!std::isfinite(a.performance_table[i])) {
      return refuse(kReportWriter, "performance figure " + std::to_string(i + 1),
                    a.performance_table[i]);
    }
  }
  // Holds all 37 numeric fields of PerformanceFigures. A field added to that struct goes unjudged
  // until it is listed here too. Figures that the cycle kind does not define are 0 and pass.
  const Figure figures[] = {
      {"the work per unit mass", f.work},
      {"the evaporator heat per unit mass", f.evaporator_heat},
      {"the condenser heat per unit mass", f.condenser_heat},
      {"the cooling COP", f.cooling_cop},
      {"the heating COP", f.heating_cop},
      {"the evaporator glide", f.evaporator_glide},
      {"the condenser glide", f.condenser_glide},
      {"the condenser superheat", f.condenser_superheat},
      {"the llsl subcooling", f.llsl_subcooling},
      {"the llsl superheat", f.llsl_superheat},
      {"the pressure ratio", f.pressure_ratio},
      {"the low-stage pressure ratio", f.low_stage_pressure_ratio},
      {"the high-stage pressure ratio", f.high_stage_pressure_ratio},
      {"the cooling volumetric capacity", f.cooling_volumetric_capacity},
      {"the heating volumetric capacity", f.heating_volumetric_capacity},
      {"the suction volume flow per ton", f.suction_volume_flow_per_ton},
      {"the hourly suction volume flow", f.suction_volume_flow_hourly},
      {"the low-stage mass flow", f.low_stage_mass_flow},
      {"the total mass flow", f.total_mass_flow},
      {"the printed evaporator heat", f.printed_evaporator_heat},
      {"the printed condenser heat", f.printed_condenser_heat},
      {"the volumetric efficiency", f.volumetric_efficiency},
      {"the compressor power", f.compressor_power},
      {"the suction volume flow", f.suction_volume_flow},
      {"the evaporator mass flow", f.evaporator_mass_flow},
      {"the evaporator mass flow in kg/s", f.evaporator_mass_flow_si},
      {"the total mass flow in kg/s", f.total_mass_flow_si},
      {"the total power", f.total_power},
      {"the evaporator heat flow", f.evaporator_heat_flow},
      {"the system cooling", f.system_cooling},
      {"the condenser heat flow", f.condenser_heat_flow},
      {"the condenser duty", f.condenser_duty},
      {"the condenser motor heat flow", f.condenser_motor_heat_flow},
      {"the system heating", f.system_heating},
      {"the system cooling COP", f.system_cooling_cop},
      {"the system heating COP", f.system_heating_cop},
      {"the capacity multiplier", f.capacity_multiplier},
  };
  return all_finite(kReportWriter, figures, std::size(figures));
}

bool REPORTABLE_LINE_SIZES(double mass_flow, const LineTable& velocity, const LineTable& length) {
  const std::string writer = "LINE_SIZING_REPORT";
  if (!std::isfinite(mass_flow)) return refuse(writer, "the refrigerant mass flow", mass_flow);
  // Looping over addresses lets the message tell the two tables apart by comparing pointers.
  // Velocities come first, so a bad velocity is logged even when a length is bad as well. Zero and
  // negative values pass.
  for (const LineTable* table : {&velocity, &length}) {
    for (const auto& size : *table) {
      for (const double v : size) {
        if (!std::isfinite(v)) {
          return refuse(writer, table == &velocity ? "a line velocity" : "a line length", v);
        }
      }
    }
  }
  return true;
}

}  // namespace vapron
