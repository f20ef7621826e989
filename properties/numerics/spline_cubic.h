// The two steps that every evaluator of a natural cubic spline shares: the cubic of one
// interval and the error of an abscissa outside the table.
#pragma once

#include <cstddef>
#include <span>

#include "platform/fixed_text.h"
#include "platform/fortran_format.h"
#include "properties/setup/api.h"

namespace vapron::numerics {

// The cubic of the interval [x[j], x[j+1]] at xval, from the second derivatives y2 of
// CUBIC_SPLINE_SETUP; xval may lie outside the interval (the cubic is extended). 0 for an
// interval of zero width.
inline double spline_cubic(std::span<const double> x, std::span<const double> y,
                           std::span<const double> y2, std::size_t j, double xval) {
  const double h = x[j + 1] - x[j];
  if (h == 0.0) return 0.0;
  const double a = xval - x[j];
  const double b = xval - x[j + 1];
  return (y2[j + 1] / (6.0 * h) * a * a + y[j + 1] / h - y2[j + 1] * h / 6.0) * a +
         (-y2[j] / (6.0 * h) * b * b + y2[j] * h / 6.0 - y[j] / h) * b;
}

// Error 192 for xval outside first..last, tidied.
inline void spline_range_error(double first, double xval, double last, int& ierr, ErrorText& herr) {
  using fortran::g12_5;
  ierr = 192;
  herr.assign("[CSPLNVAL error 192] x is out of range! xi(1)=" + g12_5(first) +
              " x=" + g12_5(xval) + " xi(n) =" + g12_5(last) + '\0');
  ERROR_MESSAGE_TIDY(ierr, herr);
}

}  // namespace vapron::numerics
