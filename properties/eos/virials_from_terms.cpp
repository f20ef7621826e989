// Virial coefficients of a Helmholtz-explicit pure fluid straight from its terms: every term is
// expanded about delta = 0 as a power series cut after delta^3, and the coefficients of delta,
// delta^2 and delta^3 give B, C and twice the fourth virial coefficient. The expansion is
// exact for every term kind the evaluator knows, terms without a density factor included (they
// add through their exponential factor alone).
#include <algorithm>
#include <array>
#include <cmath>

#include "properties/eos/api.h"
#include "properties/eos/feq_model.h"
#include "properties/storage.h"

namespace vapron {
namespace {

// Coefficients of delta^0 .. delta^3.
using Series = std::array<double, 4>;

Series plus(const Series& a, const Series& b) {
  return {a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3] + b[3]};
}
Series scaled(const Series& a, double s) { return {s * a[0], s * a[1], s * a[2], s * a[3]}; }
Series product(const Series& a, const Series& b) {
  return {a[0] * b[0], a[0] * b[1] + a[1] * b[0], a[0] * b[2] + a[1] * b[1] + a[2] * b[0],
          a[0] * b[3] + a[1] * b[2] + a[2] * b[1] + a[3] * b[0]};
}
Series exponential(const Series& e) {
  const double f = std::exp(e[0]), e1 = e[1], e2 = e[2], e3 = e[3];
  return {f, f * e1, f * (e2 + 0.5 * e1 * e1), f * (e3 + e1 * e2 + e1 * e1 * e1 / 6.0)};
}
// ln of a series with a positive constant term.
Series logarithm(const Series& s) {
  const double u1 = s[1] / s[0], u2 = s[2] / s[0], u3 = s[3] / s[0];
  return {std::log(s[0]), u1, u2 - 0.5 * u1 * u1, u3 - u1 * u2 + u1 * u1 * u1 / 3.0};
}
Series power(const Series& s, double b) { return exponential(scaled(logarithm(s), b)); }

// p (p - 1) ... (p - j + 1) / j!
double binomial(double p, int j) {
  double v = 1.0;
  for (int k = 0; k < j; ++k) v *= (p - k) / (k + 1);
  return v;
}
// (delta - eps)^p for eps != 0, which is analytic at delta = 0 (and, like the evaluator's
// real power, not a number for a negative base and a fractional p).
Series shifted_power(double eps, double p) {
  Series s{};
  for (int j = 0; j < 4; ++j) {
    const double b = binomial(p, j);
    s[static_cast<std::size_t>(j)] = b == 0.0 ? 0.0 : b * std::pow(-eps, p - j);
  }
  return s;
}
// (1 - delta)^p, which is |delta - 1|^p below delta = 1.
Series one_minus_delta_power(double p) { return {1.0, -p, binomial(p, 2), -binomial(p, 3)}; }

constexpr double kOrderTolerance = 1e-9;

// Adds coef delta^d f(delta) to the sum; only integer orders 1..3 carry a virial coefficient.
void add_shifted(double coef, double d, const Series& f, Series& sum) {
  for (int j = 0; j < 4; ++j) {
    const double order = d + j;
    const double n = std::round(order);
    // Written that way round so that an exponent that is not a number adds nothing.
    if (!(n >= 1.0 && n <= 3.0) || !(std::abs(order - n) <= kOrderTolerance)) continue;
    sum[static_cast<std::size_t>(n)] += coef * f[static_cast<std::size_t>(j)];
  }
}

// Adds coef delta^d exp(c delta^l) = coef sum over k of c^k / k! delta^(d + k l).
void add_power_exponential(double coef, double d, double c, double l, Series& sum) {
  if (std::abs(l) < 1e-20) {
    add_shifted(coef * std::exp(c), d, Series{1.0, 0.0, 0.0, 0.0}, sum);
    return;
  }
  if (l < 0.0) return;  // no expansion about zero density
  double factor = 1.0;  // c^k / k!
  for (int k = 0; k <= 30 && d + k * l <= 3.0 + kOrderTolerance; ++k) {
    add_shifted(coef * factor, d + k * l, Series{1.0, 0.0, 0.0, 0.0}, sum);
    factor *= c / (k + 1);
  }
}

// The non-analytic term a tau^t delta^d psi Delta^b at delta -> 0, with the evaluator's
// definitions: delta1 = delta - 1, tau1 = 1 - tau (kept 1e-10 from 0), n the integer part of l,
// psi = exp(-C delta1^n - D tau1^n), theta = tau1 + A |delta1|^(1/beta),
// Delta = theta^2 + B (delta1^2)^ae. The slot's flag leaves Delta^b out of the term value.
Series non_analytic_factor(int s, int j, double l, double tau) {
  const FeqModelData& m = feq_model_data;
  const double b = m.crt2[s][j], beta = m.crt3[s][j], a = m.crt4[s][j], cc = m.crt5[s][j],
               dd = m.crt6[s][j], bb = m.crt7[s][j], ae = m.crt8[s][j];
  double tau1 = 1.0 - tau;
  if (std::abs(tau1) < 1e-10) tau1 = tau1 < 0.0 ? -1e-10 : 1e-10;
  const double n = std::trunc(l);
  Series psi_exponent = scaled(shifted_power(1.0, n), -cc);
  psi_exponent[0] -= dd * std::pow(tau1, n);
  const Series psi = exponential(psi_exponent);
  if (m.feq_skip_delta_factor[s] != kFalse) return psi;
  Series theta = scaled(one_minus_delta_power(1.0 / beta), a);
  theta[0] += tau1;
  const Series big_delta = plus(product(theta, theta), scaled(one_minus_delta_power(2.0 * ae), bb));
  return product(psi, power(big_delta, b));
}

// The Gaussian term a tau^t delta^d exp(crt2 (delta - crt5)^l + crt3 (tau - crt4)^m): the
// tau part is a constant factor at fixed temperature.
void add_gaussian(int s, int j, double coef, double d, double l, double tau, Series& sum) {
  const FeqModelData& m = feq_model_data;
  const double eta = m.crt2[s][j], eps = m.crt5[s][j];
  const double tau_part = m.crt3[s][j] * std::pow(tau - m.crt4[s][j], m.crt1[s][j]);
  if (eps == 0.0) {
    add_power_exponential(coef * std::exp(tau_part), d, eta, l, sum);
    return;
  }
  Series exponent = scaled(shifted_power(eps, l), eta);
  exponent[0] += tau_part;
  add_shifted(coef, d, exponential(exponent), sum);
}

}  // namespace

void FEQ_VIRIAL_COEFFICIENTS(double t, const double* x, double& b, double& c, double& d3) {
  b = c = d3 = 0.0;
  const int s = PURE_COMPONENT_INDEX(x);
  if (s <= 0 || s > kMaxSlot || t <= 0.0 || !eos_model_codes.eos_code[s].starts_with("FE")) return;
  const FeqModelData& m = feq_model_data;
  const double rhoz = reducing_parameters.rhoz[s];
  if (rhoz <= 0.0) return;
  const double tau = reducing_parameters.tz[s] / t;
  const int ne = std::clamp(m.ntermf[s], 0, kMaxFeqTerms);
  const int ns = std::clamp(m.ncrt[s], 0, std::min(kMaxFeqSpecialTerms, kMaxFeqTerms - ne));
  Series sum{};
  for (int k = 0; k < ne; ++k) {
    const double coef = m.afeq[s][k] * std::pow(tau, m.tifeq[s][k]);
    const double l = m.dlif[s][k];
    add_power_exponential(coef, m.difeq[s][k], std::abs(l) < 1e-20 ? 0.0 : -m.gfeq[s][k], l, sum);
  }
  for (int j = 0; j < ns; ++j) {
    const int k = ne + j;
    const double coef = m.afeq[s][k] * std::pow(tau, m.tifeq[s][k]);
    const double d = m.difeq[s][k], l = m.dlif[s][k];
    // The evaluator's test of the term kind.
    if (std::abs(m.crt6[s][j]) < 1e-12)
      add_gaussian(s, j, coef, d, l, tau, sum);
    else
      add_shifted(coef, d, non_analytic_factor(s, j, l, tau), sum);
  }
  b = sum[1] / rhoz;
  c = 2.0 * sum[2] / (rhoz * rhoz);
  d3 = 6.0 * sum[3] / (rhoz * rhoz * rhoz);
}

}  // namespace vapron
