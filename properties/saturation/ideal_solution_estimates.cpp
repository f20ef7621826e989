// Ideal-solution estimates of a mixture's bubble and dew points and of its two-phase split:
// Raoult's law with the Wilson vapour pressures Ps_i = Pc_i exp(5.373 (1 + omega_i)(1 - Tc_i/T)).
// They start the bubble/dew-point solver; no equation of state is used.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/fixed_text.h"
#include "properties/saturation/api.h"
#include "properties/setup/api.h"
#include "properties/setup/input_checks.h"
#include "properties/storage.h"

namespace vapron {
namespace {

// Single-precision constants used widened.
constexpr double kWilson = 5.373000144958496;
constexpr double kThreeSevenths = 0.4285709857940674;
constexpr double kLeastFraction = 9.999999974752427e-7;
constexpr double kMostFraction = 0.9999989867210388;
constexpr double kFirstBracket = 0.699999988079071;
constexpr double kTemperatureResidual = 9.99999993922529e-9;
constexpr double kLeastVapourFraction = 9.999999717180685e-10;
constexpr double kVapourFractionResidual = 1e-5;
constexpr double kRelativeChange = 0.01;
constexpr int kNewtonPasses = 100;

using Values = std::array<double, kMaxComponents>;

int component_count() { return std::clamp(component_selection.nc, 0, kMaxComponents); }

struct ComponentTable {
  Values tc{}, pc{}, omega{};
};

ComponentTable component_table() {
  ComponentTable c;
  for (int i = 1; i <= component_count(); ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    double wmm = 0.0, ttrp = 0.0, tnbp = 0.0, dc = 0.0, zc = 0.0, dip = 0.0, r = 0.0;
    COMPONENT_CONSTANTS(i, wmm, ttrp, tnbp, c.tc[k], c.pc[k], dc, zc, c.omega[k], dip, r);
  }
  return c;
}

double wilson_pressure(double t, double tc, double pc, double omega) {
  return pc * std::exp(kWilson * (1.0 + omega) * (1.0 - tc / t));
}

// One of the functions of WILSON_RAOULT_FUNCTIONS on the component table; `unchanged` where it
// writes no result (T <= 0).
double raoult(int mode, double t, double p, double beta, const double* z, const ComponentTable& c,
              double* composition = nullptr, double unchanged = 0.0) {
  double result = unchanged;
  int ierr = 0;
  ErrorText herr;
  WILSON_RAOULT_FUNCTIONS(mode, t, p, beta, z, c.tc.data(), c.pc.data(), c.omega.data(), result,
                          composition, ierr, herr);
  return result;
}

// The converged-step test of both Newton iterations: the residual small, and neither the
// variable nor the residual changing by more than 1 % (a residual that was negative passes the
// last test, as the quotient keeps its sign).
bool settled(double residual_new, double residual_bound, double old_value, double new_value,
             double residual_old) {
  return std::abs(residual_new) <= residual_bound &&
         std::abs(old_value - new_value) / old_value <= kRelativeChange &&
         (residual_old <= 0.0 ||
          std::abs(residual_old - residual_new) / residual_old <= kRelativeChange);
}

// The bisections that pick the Newton start inside a bracket [a, b] whose sign change lies
// on the side of `near` (r0 = r(near)); two halvings toward the end that keeps the change.
template <class Residual>
double twice_bisected(const Residual& r, double near, double far, double r0) {
  const double m1 = 0.5 * (far + near);
  const double r1 = r(m1);
  if (r1 * r0 < 0.0) {
    const double m2 = 0.5 * (m1 + near);
    return r(m2) * r0 < 0.0 ? 0.5 * (near + m2) : 0.5 * (m1 + m2);
  }
  const double m2 = 0.5 * (m1 + far);
  return r(m2) * r1 < 0.0 ? 0.5 * (m1 + m2) : 0.5 * (far + m2);
}

// The ideal bubble (kph 3) or dew (kph 4) temperature at p from the start t; false when the
// Newton steps do not settle in 100 passes (t the last iterate).
bool ideal_temperature(int kph, double p, const double* z, const ComponentTable& c, double te,
                       double& t) {
  const bool bubble = kph == 3;
  const auto r = [&](double tt) {
    return bubble ? raoult(3, tt, p, 0.0, z, c) : raoult(4, tt, p, 1.0, z, c);
  };
  const double r0 = r(te);
  bool bracketed = false;
  for (int k = 1; k <= 7 && !bracketed; ++k) {
    const double f = kFirstBracket - (k - 1) / 10.0;
    if (r0 * r(f * te) < 0.0) {
      t = twice_bisected(r, te, f * te, r0);
      bracketed = true;
    } else if (r0 * r(te / f) < 0.0) {
      const double hi = te / f;
      if (bubble) {
        const double m1 = 0.5 * (te + hi);
        t = r(m1) * r0 < 0.0 ? 0.5 * (te + m1) : 0.5 * (hi + m1);
      } else {
        t = twice_bisected(r, te, hi, r0);
      }
      bracketed = true;
    }
  }
  // Without a bracket the caller's temperature starts the steps; one that is no temperature
  // gives the functions nothing to evaluate, so the corresponding-states estimate does.
  if (!bracketed && !(t > 0.0 && std::isfinite(t))) t = te;
  const int n = component_count();
  for (int pass = 1; pass <= kNewtonPasses; ++pass) {
    const double r_old = r(t);
    double sum = 0.0, slope = 0.0;
    for (int i = 0; i < n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      const double ps = wilson_pressure(t, c.tc[k], c.pc[k], c.omega[k]);
      const double dps = ps * kWilson * (1.0 + c.omega[k]) * c.tc[k] / (t * t);
      if (bubble) {
        sum += z[i] * ps;
        slope += z[i] * dps;
      } else {
        slope += z[i] * p * dps / (ps * ps);
      }
    }
    const double drdt = bubble ? p * slope / (sum * sum) : slope;
    const double t_old = t;
    if (drdt != 0.0) t = t - r_old / drdt;
    // A step to no temperature at all is cut back: the functions need T > 0.
    if (!(t > 0.0 && std::isfinite(t))) t = 0.5 * t_old;
    if (settled(r(t), kTemperatureResidual, t_old, t, r_old)) return true;
  }
  return false;
}

// The vapour fraction of the ideal split at (t, p); false when the Newton steps do not settle.
bool ideal_vapour_fraction(double t, double p, const double* z, const ComponentTable& c,
                           double& beta) {
  const auto r = [&](double b) { return raoult(4, t, p, b, z, c); };
  const double r_half = r(0.5), r_low = r(kLeastVapourFraction), r_one = r(1.0);
  if (r_half * r_low < 0.0) {
    beta = twice_bisected(r, 0.5, kLeastVapourFraction, r_half);
  } else if (r_one * r_half < 0.0) {
    beta = twice_bisected(r, 0.5, 1.0, r_half);
  } else {
    // No sign change on either half: r(0.5) is 0, or the state lies on the border of the
    // ideal two-phase region; the middle starts the steps.
    beta = 0.5;
  }
  const int n = component_count();
  Values k{};
  for (int i = 0; i < n; ++i) {
    const auto s = static_cast<std::size_t>(i);
    k[s] = wilson_pressure(t, c.tc[s], c.pc[s], c.omega[s]) / p;
  }
  for (int pass = 1; pass <= kNewtonPasses; ++pass) {
    const double r_old = r(beta);
    double slope = 0.0;
    for (int i = 0; i < n; ++i) {
      const double km1 = k[static_cast<std::size_t>(i)] - 1.0;
      const double d = 1.0 + beta * km1;
      slope += z[i] * km1 / (d * d);
    }
    if (!(std::isfinite(slope) && slope != 0.0)) return false;
    double beta_new = beta - r_old / slope;
    if (beta_new > 1.0) beta_new = 0.5 * (1.0 + beta);
    // The fraction stays above zero: the vapour composition is divided by it.
    if (!(beta_new > 0.0)) beta_new = 0.5 * beta;
    const double beta_old = beta;
    beta = beta_new;
    if (settled(r(beta), kVapourFractionResidual, beta_old, beta, r_old)) return true;
  }
  return false;
}

}  // namespace

void WILSON_RAOULT_FUNCTIONS(int mode, double t, double p, double beta, const double* z,
                             const double* tc, const double* pc, const double* omega,
                             double& result, double* composition, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  using checks::Need;
  if (!checks::accept(
          "WILSON_RAOULT_FUNCTIONS",
          {checks::temperature(t, 2, Need::finite), checks::pressure(p, 2, Need::finite),
           checks::number("vapour fraction", "beta", beta, 2)},
          z, 2, ierr, herr))
    return;
  if (!(t > 0.0)) return;
  const int n = component_count();
  Values ps{}, value{};
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    ps[k] = wilson_pressure(t, tc[i], pc[i], omega[i]);
    const double d = ps[k] / p * beta + 1.0 - beta;
    switch (mode) {
      case 1:
        sum += z[i] * ps[k];
        break;
      case 2:
        sum += z[i] / ps[k];
        break;
      case 3:
        sum += z[i] * ps[k];
        break;
      case 4:
        if (d > 0.0) sum += z[i] / d;
        break;
      case 5:
        value[k] = z[i] * ps[k] / p;
        break;
      case 6:
        value[k] = z[i] / d;
        break;
      default:
        return;
    }
  }
  switch (mode) {
    case 1:
      result = sum;
      return;
    case 2:
      result = 1.0 / sum;
      return;
    case 3:
      result = 1.0 - p / sum;
      return;
    case 4:
      result = 1.0 - sum;
      return;
    default:
      break;
  }
  if (composition == nullptr) return;
  double total = 0.0;
  for (int i = 0; i < n; ++i) {
    double& v = value[static_cast<std::size_t>(i)];
    if (v < kLeastFraction && z[i] > 0.0) v = kLeastFraction;
    v = std::min(v, kMostFraction);
    total += v;
  }
  for (int i = 0; i < n; ++i) composition[i] = value[static_cast<std::size_t>(i)] / total;
}

void WILSON_SATURATION_ESTIMATE(int kph, double& t, double& p, const double* z, double* xl,
                                double* xv, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  // Only the given one of t and p is read (t also starts the temperature iteration).
  const bool at_pressure = kph == 3 || kph == 4;
  const checks::Quantity given = at_pressure ? checks::pressure(p, 2, checks::Need::finite)
                                             : checks::temperature(t, 2, checks::Need::finite);
  if (!checks::accept("WILSON_SATURATION_ESTIMATE", {given}, z, 2, ierr, herr)) return;
  const ComponentTable c = component_table();
  const int n = component_count();
  std::copy(z, z + n, xl);
  std::copy(z, z + n, xv);
  double te = 0.0;
  if (t == 0.0 || at_pressure) {
    if (p <= 0.0) {
      ierr = 1;
      return;
    }
    for (int i = 0; i < n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      te += z[i] * c.tc[k] / (1.0 - kThreeSevenths * std::log10(p / c.pc[k]) / (1.0 + c.omega[k]));
    }
  }
  switch (kph) {
    case 1:
      // At T <= 0 the functions write nothing: p and the compositions stay.
      p = raoult(1, t, p, 0.0, z, c, nullptr, p);
      raoult(5, t, p, 0.0, z, c, xv);
      return;
    case 2:
      p = raoult(2, t, p, 0.0, z, c, nullptr, p);
      raoult(6, t, p, 1.0, z, c, xl);
      return;
    case 3:
    case 4:
      break;
    default:
      return;
  }
  if (!ideal_temperature(kph, p, z, c, te, t)) {
    ierr = 1;
    return;
  }
  if (kph == 3)
    raoult(5, t, p, 0.0, z, c, xv);
  else
    raoult(6, t, p, 1.0, z, c, xl);
}

void IDEAL_SOLUTION_FLASH_ESTIMATE(double t, double p, const double* z, double* xl, double* xv,
                                   int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  if (!checks::accept("IDEAL_SOLUTION_FLASH_ESTIMATE",
                      {checks::temperature(t, 2), checks::pressure(p, 2)}, z, 2, ierr, herr))
    return;
  const ComponentTable c = component_table();
  const int n = component_count();
  double pb = p, pd = p, tb = 0.0, td = 0.0, tt = t, pp = p;
  WILSON_SATURATION_ESTIMATE(1, tt, pb, z, xl, xv, ierr, herr);
  WILSON_SATURATION_ESTIMATE(2, tt, pd, z, xl, xv, ierr, herr);
  WILSON_SATURATION_ESTIMATE(3, tb, pp, z, xl, xv, ierr, herr);
  WILSON_SATURATION_ESTIMATE(4, td, pp, z, xl, xv, ierr, herr);
  if ((t - tb) * (t - td) > 0.0 || (p - pb) * (p - pd) > 0.0) {
    // Outside the ideal two-phase region both phases start as the mixture itself.
    double total = 0.0;
    for (int i = 0; i < n; ++i) total += z[i];
    for (int i = 0; i < n; ++i) {
      xl[i] = z[i];
      xv[i] = total > 0.0 ? z[i] / total : z[i];
    }
    return;
  }
  double beta = 0.5;
  if (!ideal_vapour_fraction(t, p, z, c, beta)) {
    ierr = 1;
    return;
  }
  raoult(6, t, p, beta, z, c, xl);
  for (int i = 0; i < n; ++i) xv[i] = (z[i] - xl[i] * (1.0 - beta)) / beta;
}

}  // namespace vapron
