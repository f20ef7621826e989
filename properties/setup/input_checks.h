// The step that every public property routine takes first and last: the numbers it is given
// must be finite (temperatures, and the pressures and densities of a state with matter, above
// zero), and a state it returns as a success must be one (finite values, T > 0, a density
// above zero). A failure is the routine's own error number with a message that names the
// value; nothing else is written.
#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/fixed_text.h"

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

// True when every input meets its need (and, with x, every mole fraction of components 1..nc
// is finite). Otherwise ierr is the code of the first that does not (x_code for x), herr
// "[ROUTINE error N] <name> must be a finite number[ above zero]; <symbol> = <value>" tidied.
bool accept(std::string_view routine, std::initializer_list<Quantity> inputs, int& ierr,
            ErrorText& herr);
bool accept(std::string_view routine, std::initializer_list<Quantity> inputs, const double* x,
            int x_code, int& ierr, ErrorText& herr);

// The result of a call: true when it is an error already (ierr > 0) or every output meets its
// need. Otherwise the success or warning becomes error `code` with "[ROUTINE error N] no
// physical state found; <symbol> = <value>" tidied, and false is returned.
bool physical(std::string_view routine, int code, std::initializer_list<Quantity> outputs,
              int& ierr, ErrorText& herr);

}  // namespace vapron::checks
