// Raoult's-law estimates of a mixture's bubble or dew point, with component vapour pressures
// from the corresponding-states rule log10(Psat/Pc) = -(7/3)(1 + omega)(Tc/T - 1). They start
// the mixture saturation iterations; no equation of state is used.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/fortran_format.h"
#include "platform/saved_state.h"
#include "platform/thread_state.h"
#include "properties/saturation/api.h"
#include "properties/setup/api.h"
#include "properties/setup/input_checks.h"
#include "properties/storage.h"

namespace vapron {
namespace {

// Single-precision constants used widened.
constexpr double kSevenThirds = 2.3333330154418945;
constexpr double kThreeSevenths = 0.4285709857940674;
constexpr double kDewFirstStep = 0.4285700023174286;

using Pressures = std::array<double, kMaxComponents>;

int component_count() { return std::clamp(component_selection.nc, 0, kMaxComponents); }

void report(int number, const std::string& text, int& ierr, ErrorText& herr) {
  ierr = number;
  herr.assign(text + '\0');
  ERROR_MESSAGE_TIDY(ierr, herr);
}

bool usable(double v) { return std::isfinite(v) && v > 0.0; }

// The incipient phase from the component estimates: the vapour of a bubble point (kph 1, x the
// liquid) or the liquid of a dew point. False, with y = x, when a component that is present
// has no positive estimate or the sum vanishes; a component that is absent stays absent.
bool incipient(int kph, const double* x, const Pressures& psat, double* y, double& sum) {
  const int n = component_count();
  sum = 0.0;
  bool usable_estimates = true;
  for (int i = 0; i < n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    if (x[i] == 0.0) continue;
    if (kph == 1) {
      sum += x[i] * psat[k];
    } else if (psat[k] > 0.0) {
      sum += x[i] / psat[k];
    } else {
      usable_estimates = false;
    }
  }
  if (!usable_estimates || !usable(sum)) {
    std::copy(x, x + n, y);
    return false;
  }
  for (int i = 0; i < n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    y[i] = x[i] == 0.0 ? 0.0 : (kph == 1 ? x[i] * psat[k] : x[i] / psat[k]) / sum;
  }
  return true;
}

}  // namespace

void RAOULT_SATURATION_PRESSURE(double t, const double* x, int kph, double& p, double* y, int& ierr,
                                ErrorText& herr) {
  ierr = 0;
  herr.blank();
  p = 0.0;
  const int n = component_count();
  const std::string tag = "[RAOULT_SATURATION_PRESSURE error ";
  if (!checks::accept("RAOULT_SATURATION_PRESSURE",
                      {checks::temperature(t, 1, checks::Need::finite)}, x, 1, ierr, herr)) {
    std::copy(x, x + n, y);
    return;
  }
  if (!(t > 0.0)) {
    std::copy(x, x + n, y);
    return report(1,
                  tag + "1] temperature less than or equal to zero; T =" + fortran::g12_5(t) + " K",
                  ierr, herr);
  }
  const ComponentConstants& c = component_constants;
  Pressures psat{};
  for (int i = 1; i <= n; ++i) {
    const double e = -(1.0 + c.accen[i]) * 2.333333 * (c.tcrit[i] / t - 1.0);
    psat[static_cast<std::size_t>(i - 1)] = c.pcrit[i] * std::pow(10.0, e);
  }
  double sum = 0.0;
  // Far below a critical temperature the estimate underflows to zero.
  if (!incipient(kph, x, psat, y, sum))
    return report(2, tag + "2] vapor pressure estimate is zero; T =" + fortran::g12_5(t) + " K",
                  ierr, herr);
  if (kph == 1) {
    p = sum;
  } else {
    for (int i = 0; i < n; ++i) p += y[i] * psat[static_cast<std::size_t>(i)];
  }
}

void RAOULT_SATURATION_TEMPERATURE(double p, const double* x, int kph, double& t, double* y,
                                   int& ierr, ErrorText& herr) {
  // A component keeps its last estimate while its exponent is out of range, across calls too.
  VAPRON_LOCAL_TLS constinit thread_local SavedState<Pressures> saved_psat;
  Pressures& psat = *saved_psat;
  ierr = 0;
  herr.blank();
  const int n = component_count();
  const ComponentConstants& c = component_constants;
  const bool bubble = kph == 1;
  const std::string tag = "[RAOULT_SATURATION_TEMPERATURE error ";
  if (!checks::accept("RAOULT_SATURATION_TEMPERATURE",
                      {checks::pressure(p, 1, checks::Need::finite)}, x, 1, ierr, herr)) {
    t = 0.0;
    std::copy(x, x + n, y);
    return;
  }
  if (!(p > 0.0)) {
    t = 0.0;
    std::copy(x, x + n, y);
    return report(
        1,
        tag + "1] pressure less than or equal to zero; P =" + fortran::g12_5(p / 1000.0) + " MPa",
        ierr, herr);
  }

  double t1 = 0.0, omega = 0.0;
  for (int i = 1; i <= n; ++i) {
    if (x[i - 1] == 0.0) continue;
    t1 += x[i - 1] * c.tcrit[i] /
          (1.0 - kThreeSevenths * std::log10(p / c.pcrit[i]) / (1.0 + c.accen[i]));
    omega += x[i - 1] * c.accen[i];
  }
  const double t0 = t1;
  if (!usable(t0)) {
    t = 0.0;
    std::copy(x, x + n, y);
    return report(1, tag + "1] no start temperature for P =" + fortran::g12_5(p / 1000.0) + " MPa",
                  ierr, herr);
  }

  double t2 = 0.0, t3 = 0.0, f1 = 0.0, f2 = 0.0;
  double t_neg = 0.0, f_neg = 0.0, t_pos = 0.0, f_pos = 0.0;
  bool have_neg = false, have_pos = false, bisecting = false;
  double te = t1, f = 0.0, next = t1;
  constexpr int kPasses = 100;
  for (int k = 1; k <= kPasses; ++k) {
    te = next;
    for (int i = 1; i <= n; ++i) {
      const double e = -(1.0 + c.accen[i]) * kSevenThirds * (c.tcrit[i] / te - 1.0);
      if (std::abs(e) < 50.0)
        psat[static_cast<std::size_t>(i - 1)] = c.pcrit[i] * std::pow(10.0, e);
    }
    double s = 0.0;
    bool zero_estimate = false;
    for (int i = 0; i < n; ++i) {
      const double ps = psat[static_cast<std::size_t>(i)];
      if (x[i] == 0.0) continue;
      if (bubble) {
        s += x[i] * ps;
      } else if (ps > 0.0) {
        s += x[i] * p / ps;
      } else {
        zero_estimate = true;  // no estimate yet: the sum would divide by zero
      }
    }
    if (zero_estimate || (bubble && !usable(s))) {
      t = t0;
      std::copy(x, x + n, y);
      return report(2, tag + "2] vapor pressure estimate is zero; T =" + fortran::g12_5(te) + " K",
                    ierr, herr);
    }
    f = bubble ? 1.0 - p / s : 1.0 - s;
    if (std::abs(f) < (bubble ? 1e-6 : 1e-3)) {
      t = te;
      double sum = 0.0;
      incipient(kph, x, psat, y, sum);
      return;
    }
    if (f < 0.0) {
      t_neg = te;
      f_neg = f;
      have_neg = true;
    } else {
      t_pos = te;
      f_pos = f;
      have_pos = true;
    }
    const bool bracket = have_neg && have_pos;
    // A new estimate outside a complete bracket gives way to false position.
    const auto guard = [&](double estimate) {
      if (bracket && (estimate > std::max(t_neg, t_pos) || estimate < std::min(t_neg, t_pos)))
        estimate = t_pos - f_pos * (t_pos - t_neg) / (f_pos - f_neg);
      // No temperature at or below zero has an estimate: step by a tenth the way f points.
      if (!usable(estimate)) estimate = f < 0.0 ? 1.1 * te : 0.9 * te;
      return estimate;
    };
    const auto secant = [&](double ta, double fa, double tb, double fb) {
      return std::abs(fb - fa) > 1e-10 ? tb - fb * (tb - ta) / (fb - fa) : (ta + tb) / 2.0;
    };
    if (k == 1) {
      f1 = f;
      t2 = bubble ? t1 * (1.0 - 0.42857 * std::log10(s / p) / (1.0 + omega))
                  : t1 / (1.0 - kDewFirstStep * std::log10(s) / (1.0 + omega));
      t2 = guard(t2);
      next = t2;
    } else if (bisecting || (bracket && k >= (bubble ? 33 : 34))) {
      bisecting = true;
      t1 = t2 = (t_neg + t_pos) / 2.0;
      f1 = f;
      next = t2;
    } else if (bubble) {
      f2 = f;
      t3 = guard(secant(t1, f1, t2, f2));
      t1 = t2;
      t2 = t3;
      f1 = f2;
      next = t2;
    } else if (k == 2) {
      f2 = f;
      t3 = guard(secant(t1, f1, t2, f2));
      next = t3;
    } else {
      // Inverse quadratic interpolation through the last three estimates.
      const double f3 = f;
      const double r = f3 / f2, sq = f3 / f1, tq = f1 / f2;
      const double q = (r - 1.0) * (sq - 1.0) * (tq - 1.0);
      const double t4 = guard(
          std::abs(q) > 1e-20 ? t3 + sq * (tq * (r - tq) * (t2 - t3) - (1.0 - r) * (t3 - t1)) / q
                              : -1.0);
      t1 = t2;
      t2 = t3;
      t3 = t4;
      f1 = f2;
      f2 = f3;
      next = t3;
    }
  }
  report(-144,
         "[SATP advisory -144] Raoult's law iteration (to generate mixture initial guess) has "
         "not converged.",
         ierr, herr);
  t = std::abs(f) < 0.01 || std::abs(next - te) < 1.0 ? next : t0;
  double sum = 0.0;
  incipient(kph, x, psat, y, sum);
}

}  // namespace vapron
