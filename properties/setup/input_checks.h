// The step that every public property routine takes first and last: the numbers it is given
// must be finite (temperatures, and the pressures and densities of a state with matter, above
// zero), and a state it returns as a success must be one (finite values, T > 0, a density
// above zero). A failure is the routine's own error number with a message that names the
// value; nothing else is written.
#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "platform/fixed_text.h"
#include "properties/storage.h"

namespace vapron::checks {

enum class Need : unsigned char { finite, positive, not_negative };

// One number of a routine: what it is, its symbol and unit for the message, the value, what it
// must be and the routine's error number for it (inputs only).
struct Quantity {
  std::string_view name, symbol, unit;
  double value;
  Need need;
  int code;
};

inline Quantity temperature(double t, int code = 0, Need need = Need::positive) {
  return {"temperature", "T", "K", t, need, code};
}
inline Quantity pressure(double p, int code = 0, Need need = Need::positive) {
  return {"pressure", "P", "kPa", p, need, code};
}
inline Quantity density(double d, int code = 0, Need need = Need::positive) {
  return {"density", "D", "mol/L", d, need, code};
}
inline Quantity enthalpy(double h, int code = 0) {
  return {"enthalpy", "h", "J/mol", h, Need::finite, code};
}
inline Quantity entropy(double s, int code = 0) {
  return {"entropy", "s", "J/(mol K)", s, Need::finite, code};
}
inline Quantity energy(double e, int code = 0) {
  return {"internal energy", "e", "J/mol", e, Need::finite, code};
}
inline Quantity quality(double q, int code = 0) {
  return {"quality", "q", "", q, Need::finite, code};
}
// Any other number; finite unless said.
inline Quantity number(std::string_view name, std::string_view symbol, double v, int code = 0,
                       Need need = Need::finite) {
  return {name, symbol, "", v, need, code};
}

// Whether q is what its need asks: finite, and above zero or not below it where asked.
inline bool meets(const Quantity& q) {
  if (!std::isfinite(q.value)) return false;
  switch (q.need) {
    case Need::finite:
      return true;
    case Need::positive:
      return q.value > 0.0;
    case Need::not_negative:
      return q.value >= 0.0;
  }
  return false;
}

// The reports, built only on the way to an error: ierr is q's code (x_code for the mole
// fraction i), herr "[ROUTINE error N] <name> must be a finite number[ above zero];
// <symbol> = <value>" tidied; false.
bool refuse_input(std::string_view routine, const Quantity& q, int& ierr, ErrorText& herr);
bool refuse_composition(std::string_view routine, const double* x, int i, int x_code, int& ierr,
                        ErrorText& herr);
bool refuse_result(std::string_view routine, int code, const Quantity& q, int& ierr,
                   ErrorText& herr);

// True when every input meets its need (and, with x, every mole fraction of components 1..nc
// is finite); otherwise the report of the first that does not.
inline bool accept(std::string_view routine, std::initializer_list<Quantity> inputs, int& ierr,
                   ErrorText& herr) {
  for (const Quantity& q : inputs)
    if (!meets(q)) return refuse_input(routine, q, ierr, herr);
  return true;
}
inline bool accept(std::string_view routine, std::initializer_list<Quantity> inputs,
                   const double* x, int x_code, int& ierr, ErrorText& herr) {
  if (!accept(routine, inputs, ierr, herr)) return false;
  const int n = std::clamp(component_selection.nc, 0, kMaxComponents);
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(x[i])) return refuse_composition(routine, x, i, x_code, ierr, herr);
  return true;
}

// The result of a call: true when it is an error already (ierr > 0) or every output meets its
// need. Otherwise the success or warning becomes error `code` with "[ROUTINE error N] no
// physical state found; <symbol> = <value>" tidied, and false is returned.
inline bool physical(std::string_view routine, int code, std::initializer_list<Quantity> outputs,
                     int& ierr, ErrorText& herr) {
  if (ierr > 0) return true;
  for (const Quantity& q : outputs)
    if (!meets(q)) return refuse_result(routine, code, q, ierr, herr);
  return true;
}

}  // namespace vapron::checks
