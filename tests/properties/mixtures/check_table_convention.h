// Our mixture values in the convention of the mixture check tables, for the tests that compare
// with them at their single-phase rows.
#pragma once

#include <cmath>

#include "properties/api.h"
#include "properties/storage.h"

namespace vapron::check_table {

// The check tables' gas constant; ours is the mole-fraction mean of the components' values.
inline constexpr double kTableGasConstant = 8.31446261815324;

struct Row {
  const char* state;
  double t, rho, p, h, s, cv, cp, w;
};

struct Values {
  double p, h, s, cv, cp, w;
};

// Ours at the row's (T, rho), converted. The residual part takes the fixed gas constant,
// each component's ideal-gas part its own; ours takes the mole-fraction mean r for both. The
// tables also take each component's ideal-gas part at tau = Tc/T, delta = rho/rho_c (its
// critical state) where ours, as the pure fluid, takes the reducing state of its equation:
// this differs where the two states differ (r134a, isobutane, r1234zee: 1e-6..3e-5 in cv, cp,
// w and the h and s differences). h and s are up to constants, which drop out of differences
// between rows.
inline Values in_table_convention(const double* x, int nc, const Row& row) {
  Values v{};
  double e = 0.0, hjt = 0.0;
  PROPERTIES_TDX(row.t, row.rho, x, v.p, e, v.h, v.s, v.cv, v.cp, v.w, hjt);
  double pr, er, hr, sr, cvr, cpr, ar, gr;
  RESIDUAL_PROPERTIES_TDX(row.t, row.rho, x, pr, er, hr, sr, cvr, cpr, ar, gr);
  double r = 0.0;
  MIXTURE_GAS_CONSTANT(x, r);
  const double ratio = r / kTableGasConstant;
  // Ideal-gas parts: sum of x_i R_i (table) minus x_i r (ours) times each derivative.
  double ideal_cv = 0.0, ideal_h = 0.0, ideal_s = 0.0;
  for (int i = 1; i <= nc; ++i) {
    const double xi = x[i - 1], ri = component_constants.gas_constant[i];
    const double a10 = IDEAL_HELMHOLTZ_COMPONENT(i, 1, 0, row.t, row.rho);
    const double a20 = IDEAL_HELMHOLTZ_COMPONENT(i, 2, 0, row.t, row.rho);
    const double a00 = IDEAL_HELMHOLTZ_COMPONENT(i, 0, 0, row.t, row.rho);
    // The (T, rho) at which our reduced variables are the table's.
    const double tc = row.t * reducing_parameters.tz[i] / component_constants.tcrit[i];
    const double dc = row.rho * reducing_parameters.rhoz[i] / component_constants.dcrit[i];
    const double c10 = IDEAL_HELMHOLTZ_COMPONENT(i, 1, 0, tc, dc);
    const double c20 = IDEAL_HELMHOLTZ_COMPONENT(i, 2, 0, tc, dc);
    const double c00 = IDEAL_HELMHOLTZ_COMPONENT(i, 0, 0, tc, dc);
    ideal_cv += xi * (r * a20 - ri * c20);
    ideal_h += xi * row.t * (ri * c10 - r * a10);
    ideal_s += xi * (ri * (c10 - c00) - r * (a10 - a00));
  }
  Values c;
  c.p = v.p / ratio;
  // p / rho, the 1 of h / RT included, takes the fixed gas constant.
  c.h = v.h - hr + hr / ratio + ideal_h + (kTableGasConstant - r) * row.t;
  c.s = v.s - sr + sr / ratio + ideal_s;
  c.cv = v.cv - cvr + cvr / ratio + ideal_cv;
  c.cp = c.cv + (v.cp - v.cv) / ratio;
  c.w = v.w * std::sqrt(c.cp / c.cv / (v.cp / v.cv) / ratio);
  return c;
}

inline double relative(double ours, double table) { return std::abs(ours / table - 1.0); }

}  // namespace vapron::check_table
