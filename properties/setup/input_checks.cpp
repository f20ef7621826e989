/*
 * Builds the error reports behind the inline checks accept and physical. Each public function
 * composes one message from the routine's tag and the offending value, then hands it to refuse,
 * which sets the code, stores the text and has it tidied. Since refuse always gives false, the
 * checks can return a report's result directly.
 */
#include "properties/setup/input_checks.h"

#include <string>

#include "platform/fortran_format.h"
#include "properties/setup/api.h"

namespace vapron::checks {
namespace {

std::string tag(std::string_view routine, int code) {
  return "[" + std::string(routine) + " error" + fortran::i4(code) + "] ";
}

std::string shown(const Quantity& q) {
  std::string text = std::string(q.symbol) + " =" + fortran::g12_5(q.value);
  if (!q.unit.empty()) text += " " + std::string(q.unit);
  return text;
}

bool refuse(int code, const std::string& text, int& ierr, ErrorText& herr) {
  ierr = code;
  herr.assign(text + message_characters.null_char);
  ERROR_MESSAGE_TIDY(ierr, herr);
  return false;
}

}  // namespace

bool refuse_input(std::string_view routine, const Quantity& q, int& ierr, ErrorText& herr) {
  // A value that need only be finite adds no words here, so the sentence ends after "finite
  // number".
  const char* need = q.need == Need::positive       ? " above zero"
                     : q.need == Need::not_negative ? " not below zero"
                                                    : "";
  return refuse(q.code,
                tag(routine, q.code) + std::string(q.name) + " must be a finite number" + need +
                    "; " + shown(q),
                ierr, herr);
}

bool refuse_composition(std::string_view routine, const double* x, int i, int x_code, int& ierr,
                        ErrorText& herr) {
  // i counts from 0 and the message from 1: a bad x[0] is reported as x(1).
  return refuse(x_code,
                tag(routine, x_code) + "composition must be finite mole fractions; x(" +
                    fortran::i3(i + 1) + ") =" + fortran::g12_5(x[i]),
                ierr, herr);
}

bool refuse_result(std::string_view routine, int code, const Quantity& q, int& ierr,
                   ErrorText& herr) {
  return refuse(code, tag(routine, code) + "no physical state found; " + shown(q), ierr, herr);
}

}  // namespace vapron::checks
