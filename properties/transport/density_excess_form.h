// The initial-density and exponential excess terms that several conductivity forms share (TC3's
// background, the viscosity inside TK2): 4 initial-density and 7 excess coefficients in a row.
#pragma once

#include <array>
#include <cmath>

namespace vapron {

using DensityExcessCoefficients = std::array<double, 11>;

// d (c1 + c2 (c3 - ln(T/c4))^2) + exp(c5 + c6/T + (c7 + c8 T^-1.5) d^0.1
//   + (c9 + c10/T + c11/T^2) d^0.5 (d - dr)/dr) - exp(c5 + c6/T).
inline double density_excess_terms(const DensityExcessCoefficients& c, double t, double d,
                                   double dr) {
  const double l = c[2] - std::log(t / c[3]);
  const double initial = d * (c[0] + c[1] * l * l);
  const double base = c[4] + c[5] / t;
  const double excess =
      std::exp(base + (c[6] + c[7] * std::pow(t, -1.5)) * std::pow(d, 0.1) +
               (c[8] + c[9] / t + c[10] / (t * t)) * std::sqrt(d) * (d - dr) / dr) -
      std::exp(base);
  return initial + excess;
}

}  // namespace vapron
