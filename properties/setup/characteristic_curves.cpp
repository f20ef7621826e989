// Characteristic curves of a fluid (ideal, Boyle, Joule-Thomson and Joule inversion) at a given
// density, and the cylinder filling ratio of fluids whose file enables user calculations.
#include <algorithm>
#include <array>
#include <cmath>

#include "properties/eos/api.h"
#include "properties/flash/api.h"
#include "properties/saturation/api.h"
#include "properties/setup/api.h"
#include "properties/setup/input_checks.h"
#include "properties/storage.h"

namespace vapron {
namespace {

// F and dF/dT of one curve at tau, delta; a(i, j) is the reduced residual derivative A(i, j).
struct CurveValue {
  double f, dfdt;
};

enum class StartRule { zero_only, zero_or_less };

struct Curve {
  CurveValue (*condition)(double t, double d, const double* x, double tau, double delta);
  StartRule automatic_start;
  double start_factor;  // times the reducing temperature
  int max_iterations;
  bool stop_on_non_positive_step;   // the Joule inversion curve
  bool stop_on_non_positive_start;  // the Joule-Thomson inversion curve
};

double a(int itau, int idel, double tau, double delta, const double* x) {
  return RESIDUAL_HELMHOLTZ_MIXTURE(itau, idel, tau, delta, x);
}

CurveValue ideal(double t, double d, const double* x, double tau, double delta) {
  double p = 0.0;
  PRESSURE_TDX(t, d, x, p);
  const double r = current_gas_constant.r;
  return {p / (d * r * t) - 1.0, -a(1, 1, tau, delta, x) / t};
}

CurveValue boyle(double t, double, const double* x, double tau, double delta) {
  return {a(0, 1, tau, delta, x) + a(0, 2, tau, delta, x),
          -(a(1, 1, tau, delta, x) + a(1, 2, tau, delta, x)) / t};
}

CurveValue joule_thomson(double t, double, const double* x, double tau, double delta) {
  const double a11 = a(1, 1, tau, delta, x);
  return {a(0, 1, tau, delta, x) + a(0, 2, tau, delta, x) + a11,
          -(2.0 * a11 + a(1, 2, tau, delta, x) + a(2, 1, tau, delta, x)) / t};
}

// The A(1,1) part of the derivative vanishes at the solution and is left out.
CurveValue joule(double t, double, const double* x, double tau, double delta) {
  return {a(1, 1, tau, delta, x), -a(2, 1, tau, delta, x) / t};
}

constexpr Curve kIdeal{ideal, StartRule::zero_only, 1.5, 1000, false, false};
constexpr Curve kBoyle{boyle, StartRule::zero_or_less, 1.5, 100, false, false};
constexpr Curve kJouleThomson{joule_thomson, StartRule::zero_only, 1.5, 500, false, true};
constexpr Curve kJoule{joule, StartRule::zero_or_less, 10.0, 500, true, false};

constexpr double kTolerance = 1e-8;

// Newton in T on the curve's condition; T = 0 reports a failure.
void solve_curve(const Curve& c, double d, const double* x, double& t, int& ierr,
                 ErrorText& herr) {
  ierr = 0;
  herr.blank();
  double tred = 0.0, dred = 0.0;
  REDUCING_PARAMETERS_MIXTURE(x, tred, dred);
  // Without reducing values, a density or a composition that are numbers there is no state to
  // iterate on. The pair stays clear: the curves report a failure by T = 0 alone.
  int xerr = 0;
  ErrorText xherr;
  if (!(tred > 0.0 && dred > 0.0 && d > 0.0) || !std::isfinite(tred + dred + d + t) ||
      !checks::accept("", {}, x, 1, xerr, xherr)) {
    t = 0.0;
    return;
  }
  const bool automatic = c.automatic_start == StartRule::zero_only ? t == 0.0 : t <= 0.0;
  if (automatic) t = c.start_factor * tred;
  const double delta = d / dred;
  for (int iteration = 1;; ++iteration) {
    // A start at or below zero goes back as the caller gave it; a step there is a failure.
    if (c.stop_on_non_positive_start && t <= 0.0) {
      if (iteration > 1) t = 0.0;
      return;
    }
    const CurveValue v = c.condition(t, d, x, tred / t, delta);
    if (iteration > c.max_iterations || v.dfdt == 0.0 || !std::isfinite(v.f) ||
        !std::isfinite(v.dfdt)) {
      t = 0.0;
      return;
    }
    t -= v.f / v.dfdt;
    if (std::abs(v.f) <= kTolerance) return;
    if (c.stop_on_non_positive_step && t <= 0.0) {
      t = 0.0;
      return;
    }
  }
}

// ---- cylinder filling ratio ----

constexpr double kT65 = 338.15, kT60 = 333.15, kT50 = 323.15;
constexpr double kCelsiusZero = 273.15;
constexpr double kWaterDensity = 999.10262;  // kg/m3
constexpr double kLiquidShare = 0.95;

double saturated_liquid(double t, const double* x, double& p, int& ierr, ErrorText& herr) {
  std::array<double, kMaxComponents> xl{}, xv{};
  double dl = 0.0, dv = 0.0;
  SATT(t, x, 1, p, dl, dv, xl.data(), xv.data(), ierr, herr);
  return dl;
}

}  // namespace

void IDEAL_CURVE_TEMPERATURE(double d, const double* x, double& t, int& ierr, ErrorText& herr) {
  solve_curve(kIdeal, d, x, t, ierr, herr);
}

void BOYLE_CURVE_TEMPERATURE(double d, const double* x, double& t, int& ierr, ErrorText& herr) {
  solve_curve(kBoyle, d, x, t, ierr, herr);
}

void JOULE_THOMSON_INVERSION_TEMPERATURE(double d, const double* x, double& t, int& ierr,
                                         ErrorText& herr) {
  solve_curve(kJouleThomson, d, x, t, ierr, herr);
}

void JOULE_INVERSION_TEMPERATURE(double d, const double* x, double& t, int& ierr,
                                 ErrorText& herr) {
  solve_curve(kJoule, d, x, t, ierr, herr);
}

void CYLINDER_FILLING_RATIO(const double* x, double& p, double& ratio, int& ierr,
                            ErrorText& herr) {
  herr.blank();
  const UserCalculationData& u = user_calculation_data;
  if (u.user_calc_enabled[1] != 1) {
    ratio = 0.0;
    p = 0.0;
    ierr = 1;
    herr.assign("User defined calculations not permitted for this fluid");
    return;
  }
  ratio = 0.0;
  ierr = 0;
  const ComponentConstants& c = component_constants;
  const int k = PURE_COMPONENT_INDEX(x);
  double tc = 0.0, molar_mass = 0.0;
  if (k != 0) {
    tc = c.tcrit[k];
    molar_mass = c.wmas[k];
  } else {
    double pc = 0.0, dc = 0.0;
    CRITICAL_PARAMETERS(x, tc, pc, dc, ierr, herr);
    const int nc = std::clamp(component_selection.nc, 0, kMaxComponents);
    for (int i = 1; i <= nc; ++i) molar_mass += x[i - 1] * c.wmas[i];
  }
  double p65 = 0.0;
  saturated_liquid(kT65, x, p65, ierr, herr);
  if (tc - kCelsiusZero > 65.0) {
    double unused = 0.0;
    const double dl50 = saturated_liquid(kT50, x, unused, ierr, herr);
    const double dl60 = saturated_liquid(kT60, x, unused, ierr, herr);
    p = p65;
    ratio = molar_mass * std::min(dl60, kLiquidShare * dl50) / kWaterDensity;
  } else {
    std::array<double, kMaxComponents> xl{}, xv{};
    double d = 0.0, dl = 0.0, dv = 0.0, q = 0.0, e = 0.0, h = 0.0, s = 0.0, cv = 0.0, cp = 0.0,
           w = 0.0;
    TPFLSH(kT65, p, x, d, dl, dv, xl.data(), xv.data(), q, e, h, s, cv, cp, w, ierr, herr);
    ratio = molar_mass * d / kWaterDensity;
  }
  // The factor of component k sits at index k; a component beyond the table has none.
  if (u.user_coefficient_count[1] > 0 && k != 0 && k <= kMaxUserCoefficients)
    ratio *= u.user_coefficients[k][static_cast<std::size_t>(k)];
  if (p65 > p) {
    ierr = -1;
    herr.assign("Test pressure must exceed saturation pressure at 65 C");
    p = p65;
    ratio = -999.0;
  }
}

}  // namespace vapron
