// The solution pass's lines of "KVLOG.TXT": mismatch, pressure, discharge-state, correlation
// and circuit-count groups.
#include "cycle/solution_pass_messages.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "cycle/api.h"
#include "platform/fortran_format.h"

namespace vapron {

namespace {

// Writes the texts in list order, one log call per element, so a paragraph must arrive already
// broken into lines.
void lines(std::initializer_list<std::string_view> texts) {
  for (std::string_view t : texts) LOG_TEXT_LINE(t);
}

// The value takes a field of width 8 with 2 decimals, so 350 prints as 350.00 behind two blanks.
std::string mass_flux_line(double g) {
  return "Mass flux = " + fortran::format_f(g, 8, 2) + " kg/(m^2 s)";
}
std::string reynolds_line(double re) {
  return "Liquid REynolds number =" + fortran::format_f(re, 9, 0);
}
std::string heat_flux_line(double q) {
  return "Heat flux =" + fortran::format_f(q, 6, 2) + " kW/m^2";
}

// One warning group: its heading, the text of the code, the value line, an optional limit
// line and the closing empty line. Codes other than 1 and 2 write nothing.
struct WarningTexts {
  // The condensation groups pass "Warning!" and the evaporation groups "Warning", so the heading
  // is a field rather than a constant. The views own no text: callers pass string literals, and a
  // view of a temporary string kept in a named object would dangle.
  std::string_view heading;
  std::string_view below;
  std::string_view above;
  std::string_view lower_limit;  // empty: no limit line
  std::string_view upper_limit;
};

// Code 1 means below the correlation's range and 2 above it. SOLUTION_PASS zeroes the four codes
// at its start, so a group whose code is still 0 is skipped here. The caller has built value_line
// by then, whatever the code.
void warning_group(int code, const WarningTexts& w, const std::string& value_line) {
  if (code != 1 && code != 2) return;
  const bool low = code == 1;
  LOG_TEXT_LINE(w.heading);
  LOG_TEXT_LINE(low ? w.below : w.above);
  LOG_TEXT_LINE(value_line);
  const std::string_view limit = low ? w.lower_limit : w.upper_limit;
  if (!limit.empty()) LOG_TEXT_LINE(limit);
  LOG_TEXT_LINE("");
}

// The error number and text are read only when the flag is set; otherwise nothing is logged, not
// even the heading.
void state3_record(std::int32_t flag, std::int32_t ierr, const ErrorText& herr) {
  if (flag == kCycleFalse) return;
  LOG_TEXT_LINE("State 3");
  LOG_ERROR_LINE(ierr, herr.full());
}

// The five lines of one advice; the exchanger's name fills the second.
void advice(bool too_many, std::string_view exchanger) {
  // More circuits share the same refrigerant flow, so too many circuits go with a mass flux that
  // is too low, and too few with one that is too high.
  const std::string second = std::string("per ") + std::string(exchanger) +
                             " circuit is too " + (too_many ? "low" : "high") +
                             " for the employed heat transfer and";
  if (too_many) {
    LOG_TEXT_LINE(
        "The number of circuits appears to be too many since the refrigerant mass flux");
    LOG_TEXT_LINE(second);
    lines({"pressure drop correlations. Consider reducing the number of refrigerant",
           "circuits or increasing the cooling capacity either of which will in effect",
           "increase the refrigerant mass flux per circuit."});
  } else {
    LOG_TEXT_LINE(
        "The number of circuits appears to be too few since the refrigerant mass flux");
    LOG_TEXT_LINE(second);
    lines({"pressure drop correlations. Consider increasing the number of refrigerant",
           "circuits or decreasing the cooling capacity either of which will in effect",
           "decrease the refrigerant mass flux per circuit."});
  }
}

}  // namespace

// end_checks calls this separately for each exchanger, so one call of the pass can log both texts.
// Logging does not end the pass: the other messages and the design files still follow.
void LOG_EXCHANGER_MISMATCH(Exchanger exchanger) {
  LOG_TEXT_LINE("The program encountered an error while attempting to match the specified");
  LOG_TEXT_LINE(exchanger == Exchanger::evaporator
                    ? "evaporator UA-LMTD value; please change the input conditions and try "
                      "again."
                    : "condenser UA-LMTD value; please change the input conditions and try "
                      "again.");
  LOG_TEXT_LINE("");
}

void LOG_INTERMEDIATE_PRESSURE() {
  // If both flags are set, only the "too high" line is written.
  if (pass_flags.intermediate_pressure_too_high != kCycleFalse) {
    LOG_TEXT_LINE("The assigned intermediate pressure is too high.");
  } else if (pass_flags.intermediate_pressure_too_low != kCycleFalse) {
    LOG_TEXT_LINE("The assigned intermediate pressure is too low.");
  }
}

bool LOG_INTERCOOLING_PRESSURE(double assigned_pressure, double p10, double p7) {
  // Equality counts as too low: 400 assigned against a p10 of 400 returns true, and messages then
  // also skips the design files and the circuit advice.
  if (p10 >= assigned_pressure) {
    LOG_TEXT_LINE("The intercooling intermediate pressure is too low.");
    return true;
  }
  // Too high is only reported: 1300 assigned against a p7 of 1200 logs the line but returns false,
  // so the remaining messages still run.
  if (assigned_pressure >= p7) LOG_TEXT_LINE("The intercooling intermediate pressure is too high.");
  return false;
}

void LOG_STATE3_ERRORS() {
  // The two records are independent; both are written when both flags are set, record a first.
  const PassFlags& f = pass_flags;
  state3_record(f.state3_error_a, f.state3_ierr_a, f.state3_herr_a);
  state3_record(f.state3_error_b, f.state3_ierr_b, f.state3_herr_b);
}

void LOG_CORRELATION_WARNINGS() {
  const PassFlags& f = pass_flags;
  // The limits are fixed text and nothing here compares the flux with them, so a changed
  // correlation limit must be changed in these strings too.
  warning_group(f.condensation_mass_flux_warning,
                {"Warning!", "Condensation HTC: the mass flux is lower than the correlation limit.",
                 "Condensation HTC: the mass flux is greater than the correlation limit.",
                 "Mass flux lower limit = 4 kg/(m^2 s)", "Mass flux upper limit = 820 kg/(m^2 s)"},
                mass_flux_line(f.condensation_mass_flux));
  warning_group(f.condensation_reynolds_warning,
                {"Warning!",
                 "Condensation HTC: the liquid Reynolds number is lower than the correlation "
                 "limit.",
                 "Condensation HTC: the liquid Reynolds number is greater than the correlation "
                 "limit.",
                 "", ""},
                reynolds_line(f.condensation_liquid_reynolds));
  warning_group(f.evaporation_mass_flux_warning,
                {"Warning", "Evaporation: the mass flux is lower than the correlation limit.",
                 "Evaporation: the mass flux is greater than the correlation limit.",
                 "Mass flux lower limit = 70 kg/(m^2 s)", "Mass flux upper limit = 700 kg/(m^2 s)"},
                mass_flux_line(f.evaporation_mass_flux));
  // The flux is printed without conversion, so the flag structure must already hold it in kW/m^2.
  warning_group(f.evaporation_heat_flux_warning,
                {"Warning", "Evaporation: the heat flux is lower than the correlation limit.",
                 "Evaporation: the heat flux is greater than the correlation limit.",
                 "Heat flux lower limit = 2 kW/m^2", "Heat flux upper limit = 57.5 kW/m^2"},
                heat_flux_line(f.evaporation_heat_flux));
}

void LOG_CIRCUIT_ADVICE() {
  const PassFlags& f = pass_flags;
  // The order sets the priority: with evaporator_circuits_too_few and condenser_circuits_too_many
  // both set, only the evaporator advice appears.
  if (f.evaporator_circuits_too_many != kCycleFalse) {
    advice(true, "evaporator");
  } else if (f.evaporator_circuits_too_few != kCycleFalse) {
    advice(false, "evaporator");
  } else if (f.condenser_circuits_too_many != kCycleFalse) {
    advice(true, "condenser");
  } else if (f.condenser_circuits_too_few != kCycleFalse) {
    advice(false, "condenser");
  }
}

}  // namespace vapron
