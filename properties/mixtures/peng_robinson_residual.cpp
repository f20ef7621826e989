// The Peng-Robinson equation as a reduced residual Helmholtz energy,
//   alphar = ln v - ln(y - b) - a/(R T) L / (2 sqrt2 b),  y = v + c,
//   L = ln[(y + (1 + sqrt2) b) / (y + (1 - sqrt2) b)],
// with every derivative tau^i delta^j d^(i+j) alphar / dtau^i ddelta^j in closed form: the
// attraction term a/(R T) is a sum of powers of tau (1, 1/2 and 0), and the volume functions
// have n-th derivatives in v of the form (y + r)^-n. Also the reducing parameters.
#include <array>
#include <cmath>
#include <limits>

#include "properties/eos/composition_rules.h"
#include "properties/mixtures/api.h"
#include "properties/mixtures/peng_robinson.h"
#include "properties/storage.h"

namespace vapron {
namespace {

constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kFloor = 1e-9;  // least argument of a logarithm, least divisor 2 sqrt2 b
constexpr int kMaxOrder = 8;     // the orders the closed forms below are written for

// p (p - 1) ... (p - k + 1).
double falling(double p, int k) {
  double f = 1.0;
  for (int n = 0; n < k; ++n) f *= p - n;
  return f;
}

// Unsigned Lah number: delta^j d^j/ddelta^j f(v) = (-1)^j sum_k lah(j, k) v^k f^(k)(v) for
// v = 1/(D_r delta).
double lah(int j, int k) {
  double c = 1.0;  // binomial (j - 1, k - 1)
  for (int n = 1; n <= k - 1; ++n) c = c * (j - k + n) / n;
  double ratio = 1.0;  // j! / k!
  for (int n = k + 1; n <= j; ++n) ratio *= n;
  return c * ratio;
}

// (-1)^(k-1) (k-1)! [p^-k - q^-k]: the k-th derivative in v of ln p - ln q when both grow
// like v.
double log_difference_derivative(double p, double q, int k) {
  double f = 1.0;
  for (int n = 1; n < k; ++n) f *= n;
  const double sign = (k % 2 == 1) ? 1.0 : -1.0;
  return sign * f * (std::pow(p, -k) - std::pow(q, -k));
}

double not_available() { return std::numeric_limits<double>::quiet_NaN(); }

// alphar(itau, idel) at temperature t and density d of composition x (weights w).
double residual(const double* x, int itau, int idel, double t, double d) {
  if (itau < 0 || idel < 0 || itau > kMaxOrder || idel > kMaxOrder) return not_available();
  const double r = peng_robinson::gas_constant(x);
  const peng_robinson::Components k = peng_robinson::components(r);
  const peng_robinson::Attraction att = peng_robinson::attraction(k, x);
  const double b = peng_robinson::covolume(k, x);
  const double c = peng_robinson::translation(k, x);

  // tau^i d^i/dtau^i of a/(R T) = (a0/T - a1/sqrt(T) + a2)/R, T = tau_r / tau.
  const double q = (att.a0 / t * falling(1.0, itau) - att.a1 / std::sqrt(t) * falling(0.5, itau) +
                    (itau == 0 ? att.a2 : 0.0)) /
                   r;

  const double v = 1.0 / d, y = v + c;
  const double vg = std::max(v, kFloor), yb = std::max(y - b, kFloor);
  const double divisor = std::max(2.0 * kSqrt2 * b, kFloor);
  const double plus = y + (1.0 + kSqrt2) * b, minus = y + (1.0 - kSqrt2) * b;

  // delta^j d^j/ddelta^j of g = ln v - ln(y - b) and of h = L / (2 sqrt2 b).
  double g = 0.0, h = 0.0;
  if (idel == 0) {
    g = std::log(vg) - std::log(yb);
    h = -std::log(std::max(minus / plus, kFloor)) / divisor;
  } else {
    const double sign = (idel % 2 == 0) ? 1.0 : -1.0;
    double vk = 1.0;
    for (int n = 1; n <= idel; ++n) {
      vk *= v;
      const double weight = sign * lah(idel, n) * vk;
      g += weight * log_difference_derivative(vg, yb, n);
      h += weight * log_difference_derivative(plus, minus, n) / divisor;
    }
  }
  return itau == 0 ? g - q * h : -q * h;
}

double temperature_of(double tau, double tred) { return tred / tau; }

}  // namespace

void PR_REDUCING_PARAMETERS(int icomp, double& tred, double& pred, double& dred) {
  if (!SlotArray<double>::valid(icomp)) {
    tred = pred = dred = 0.0;
    return;
  }
  // The slot's own reducing values, which the property routines reduce a pure fluid with
  // whatever its model: the Peng-Robinson terms must be evaluated at the same T and D.
  tred = reducing_parameters.tz[icomp];
  pred = component_constants.pcrit[icomp];
  dred = reducing_parameters.rhoz[icomp];
}

void PR_MIXTURE_REDUCING_PARAMETERS(const double* x, double& tred, double& dred) {
  const int pure = pure_component_index(component_selection, x);
  if (pure != 0 && SlotArray<double>::valid(pure)) {
    tred = reducing_parameters.tz[pure];
    dred = reducing_parameters.rhoz[pure];
    return;
  }
  double t = 0.0, v = 0.0;
  const int nc = std::clamp(component_selection.nc, 0, kMaxComponents);
  for (int i = 1; i <= nc; ++i) {
    t += x[i - 1] * reducing_parameters.tz[i];
    if (reducing_parameters.rhoz[i] != 0.0) v += x[i - 1] / reducing_parameters.rhoz[i];
  }
  if (std::abs(t) <= 5e-13 || std::abs(v) <= 5e-13) {
    tred = 100.0;
    dred = 10.0;
    return;
  }
  tred = t;
  dred = 1.0 / v;
}

void PR_PSEUDO_CRITICAL_PARAMETERS(const double* x, double& tred, double& pred, double& dred) {
  const int pure = pure_component_index(component_selection, x);
  if (pure != 0) {
    PR_REDUCING_PARAMETERS(pure, tred, pred, dred);
    return;
  }
  tred = pred = dred = 0.0;
  const int nc = std::clamp(component_selection.nc, 0, kMaxComponents);
  for (int i = 1; i <= nc; ++i) {
    tred += x[i - 1] * component_constants.tcrit[i];
    pred += x[i - 1] * component_constants.pcrit[i];
    dred += x[i - 1] * component_constants.dcrit[i];
  }
}

double PR_RESIDUAL_HELMHOLTZ(int icomp, int itau, int idel, double tau, double delta) {
  if (delta <= 1e-10 || tau <= 0.0) return 0.0;
  const int nc = std::clamp(component_selection.nc, 0, kMaxComponents);
  if (icomp < 1 || icomp > nc) return not_available();
  std::array<double, kMaxComponents> x{};
  x[static_cast<std::size_t>(icomp - 1)] = 1.0;
  double tred = 0.0, pred = 0.0, dred = 0.0;
  PR_REDUCING_PARAMETERS(icomp, tred, pred, dred);
  return residual(x.data(), itau, idel, temperature_of(tau, tred), delta * dred);
}

double PR_RESIDUAL_HELMHOLTZ_MIXTURE(int itau, int idel, double tau, double delta,
                                     const double* x) {
  if (delta <= 1e-10 || tau <= 0.0) return 0.0;
  const int pure = pure_component_index(component_selection, x);
  if (pure != 0) return PR_RESIDUAL_HELMHOLTZ(pure, itau, idel, tau, delta);
  double tred = 0.0, dred = 0.0;
  PR_MIXTURE_REDUCING_PARAMETERS(x, tred, dred);
  return residual(x, itau, idel, temperature_of(tau, tred), delta * dred);
}

}  // namespace vapron
