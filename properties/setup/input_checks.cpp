#include "properties/setup/input_checks.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/fortran_format.h"
#include "properties/api.h"
#include "properties/storage.h"

namespace vapron::checks {
namespace {

bool meets(const Quantity& q) {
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

bool accept(std::string_view routine, std::initializer_list<Quantity> inputs, int& ierr,
            ErrorText& herr) {
  for (const Quantity& q : inputs) {
    if (meets(q)) continue;
    const char* need = q.need == Need::positive       ? " above zero"
                       : q.need == Need::not_negative ? " not below zero"
                                                      : "";
    return refuse(q.code,
                  tag(routine, q.code) + std::string(q.name) + " must be a finite number" + need +
                      "; " + shown(q),
                  ierr, herr);
  }
  return true;
}

bool accept(std::string_view routine, std::initializer_list<Quantity> inputs, const double* x,
            int x_code, int& ierr, ErrorText& herr) {
  if (!accept(routine, inputs, ierr, herr)) return false;
  const int n = std::clamp(component_selection.nc, 0, kMaxComponents);
  for (int i = 0; i < n; ++i) {
    if (std::isfinite(x[i])) continue;
    return refuse(x_code,
                  tag(routine, x_code) + "composition must be finite mole fractions; x(" +
                      fortran::i3(i + 1) + ") =" + fortran::g12_5(x[i]),
                  ierr, herr);
  }
  return true;
}

bool physical(std::string_view routine, int code, std::initializer_list<Quantity> outputs,
              int& ierr, ErrorText& herr) {
  if (ierr > 0) return true;
  for (const Quantity& q : outputs)
    if (!meets(q))
      return refuse(code, tag(routine, code) + "no physical state found; " + shown(q), ierr,
                    herr);
  return true;
}

}  // namespace vapron::checks
