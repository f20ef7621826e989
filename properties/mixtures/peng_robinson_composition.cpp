// PR_COMPOSITION_DERIVATIVES: the mole-number derivatives of the Peng-Robinson residual
// Helmholtz energy F(T, V, n) = n alphar and the fugacity derivatives built on them, exact for
// the model that the Helmholtz routines evaluate: A = sum n_i n_j a_ij, B = sum n_i b_i and the
// translation C = sum n_i c_i (none with heos "PR3") all vary with the mole numbers. The
// partial derivatives of F in (N, C, B, A, V, T) are taken in closed form and combined by the
// chain rule. Also the temperature derivatives of the attraction sums.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/fortran_format.h"
#include "properties/eos/api.h"
#include "properties/eos/composition_derivatives.h"
#include "properties/mixtures/api.h"
#include "properties/mixtures/peng_robinson.h"
#include "properties/mixtures/pr_data.h"
#include "properties/setup/api.h"
#include "properties/storage.h"

namespace vapron {
namespace {

constexpr double kSqrt2 = 1.4142135623730951;
using peng_robinson::Vector;

int component_count() { return std::clamp(component_selection.nc, 0, kMaxComponents); }

double kij(int i, int j) {
  return pr_binary_parameters.fprkij[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)][0];
}

// s_i and m_i from kappa_i and tcpr, 0-based i.
double s_of(const double* kappa, int i) {
  const double tc = pr_component_data.tcpr[i + 1];
  return tc > 0.0 ? kappa[i] / std::sqrt(tc) : 0.0;
}

// da_ij/dT, 0-based.
double pair_dt(int i, int j, double t, const double* ac, const double* kappa) {
  const double si = s_of(kappa, i), sj = s_of(kappa, j);
  const double mi = 1.0 + kappa[i], mj = 1.0 + kappa[j];
  return std::sqrt(ac[i] * ac[j]) * (1.0 - kij(i, j)) *
         (si * sj - (mi * sj + mj * si) / (2.0 * std::sqrt(t)));
}

double pair_dt2(int i, int j, double t, const double* ac, const double* kappa) {
  const double si = s_of(kappa, i), sj = s_of(kappa, j);
  const double mi = 1.0 + kappa[i], mj = 1.0 + kappa[j];
  return std::sqrt(ac[i] * ac[j]) * (1.0 - kij(i, j)) * (mi * sj + mj * si) /
         (4.0 * t * std::sqrt(t));
}

bool valid_state(double t, double d, const double* x, int nc) {
  if (!(t > 0.0) || !std::isfinite(t) || !(d > 0.0) || !std::isfinite(d)) return false;
  double n = 0.0;
  for (int i = 0; i < nc; ++i) {
    if (!std::isfinite(x[i]) || x[i] < 0.0) return false;
    n += x[i];
  }
  return n > 0.0;
}

// The function h = L / (2 sqrt2 B) of (y, B) and its partial derivatives.
struct VolumeFunction {
  double h, y, yy, b, yb, bb;
};

VolumeFunction volume_function(double y, double b) {
  const double w = y * y + 2.0 * b * y - b * b;
  const double l = std::log((y + (1.0 + kSqrt2) * b) / (y + (1.0 - kSqrt2) * b));
  VolumeFunction f{};
  f.h = l / (2.0 * kSqrt2 * b);
  f.y = -1.0 / w;
  f.yy = 2.0 * (y + b) / (w * w);
  f.b = -f.h / b + y / (b * w);
  f.yb = 2.0 * (y - b) / (w * w);
  f.bb = 2.0 * f.h / (b * b) - 2.0 * y / (b * b * w) - 2.0 * y * (y - b) / (b * w * w);
  return f;
}

}  // namespace

double PR_COMPONENT_ATTRACTION_DT(const double* n, int i, double t, const double* ac,
                                  const double* kappa) {
  const int nc = component_count();
  if (i < 1 || i > nc) return 0.0;
  double sum = 0.0;
  for (int j = 0; j < nc; ++j) sum += n[j] * pair_dt(i - 1, j, t, ac, kappa);
  return 2.0 * sum;
}

double PR_ATTRACTION_DT(const double* n, int& i, double t, const double* ac, const double* kappa) {
  const int nc = component_count();
  double sum = 0.0;
  for (i = 1; i <= nc; ++i)
    for (int j = 0; j < nc; ++j) sum += n[i - 1] * n[j] * pair_dt(i - 1, j, t, ac, kappa);
  return sum;
}

double PR_ATTRACTION_DT2(const double* n, int& i, double t, const double* ac,
                         const double* kappa) {
  const int nc = component_count();
  double sum = 0.0;
  for (i = 1; i <= nc; ++i)
    for (int j = 0; j < nc; ++j) sum += n[i - 1] * n[j] * pair_dt2(i - 1, j, t, ac, kappa);
  return sum;
}

void PR_COMPOSITION_DERIVATIVES(int mode, double t, double d, const double* x, double* first,
                                double* second, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  const int nc = component_count();
  if (!valid_state(t, d, x, nc)) {
    ierr = 193;
    herr.assign("[PR_COMPOSITION_DERIVATIVES error 193] illegal input: T =" +
                fortran::g12_5(t) + " K, D =" + fortran::g12_5(d) +
                " mol/L; both must be above 0 and the mole fractions finite, not negative and "
                "not all 0");
    ERROR_MESSAGE_TIDY(ierr, herr);
    return;
  }
  SET_MIXTURE_GAS_CONSTANT(x);
  const double r = current_gas_constant.r, rt = r * t;
  const peng_robinson::Components k = peng_robinson::components(r);
  const bool translated = eos_model_codes.heos != "PR3";
  Vector c{};
  if (translated) std::copy_n(k.c.begin(), nc, c.begin());

  // Totals and their mole-number derivatives.
  double n = 0.0, b = 0.0, ct = 0.0, a = 0.0, at = 0.0;
  Vector ai{}, ait{}, kappa = k.kappa;
  std::array<Vector, kMaxComponents> aij{};
  const double u = std::sqrt(t);
  for (int i = 0; i < nc; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    n += x[i];
    b += x[i] * k.b[ui];
    ct += x[i] * c[ui];
    for (int j = 0; j < nc; ++j) {
      const auto uj = static_cast<std::size_t>(j);
      aij[ui][uj] = peng_robinson::pair_factor(k, i, j) * (k.m[ui] - k.s[ui] * u) *
                    (k.m[uj] - k.s[uj] * u);
      ai[ui] += 2.0 * x[j] * aij[ui][uj];
    }
    a += 0.5 * x[i] * ai[ui];
  }
  for (int i = 0; i < nc; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    ait[ui] = PR_COMPONENT_ATTRACTION_DT(x, i + 1, t, k.ac.data(), kappa.data());
    at += 0.5 * x[i] * ait[ui];
  }

  const double v = n / d, y = v + ct, e = y - b;
  const VolumeFunction h = volume_function(y, b);
  const double q = a / rt, qt = (t * at - a) / (r * t * t);
  const double f = -n * (std::log(e) - std::log(v)) - q * h.h;

  // Partial derivatives of F in N, C, B, A and V (F is linear in N and in A).
  const double fn = -std::log(e) + std::log(v);
  const double fc = -n / e - q * h.y, fb = n / e - q * h.b, fa = -h.h / rt;
  const double fv = -n / e + n / v - q * h.y;
  const double fnc = -1.0 / e, fnb = 1.0 / e, fnv = -1.0 / e + 1.0 / v;
  const double fcc = n / (e * e) - q * h.yy, fcb = -n / (e * e) - q * h.yb, fca = -h.y / rt;
  const double fcv = fcc, fbb = n / (e * e) - q * h.bb, fba = -h.b / rt, fbv = fcb;
  const double fav = -h.y / rt, fvv = n / (e * e) - n / (v * v) - q * h.yy;
  const double ftv = -qt * h.y;

  const double p = n * rt / v - rt * fv;
  const double dpdv = -rt * fvv - n * rt / (v * v);
  const double dpdt = n * r / v - r * fv - rt * ftv;
  Vector fi{}, fiv{}, dpdn{};
  for (int i = 0; i < nc; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    fi[ui] = fn + c[ui] * fc + k.b[ui] * fb + ai[ui] * fa;
    fiv[ui] = fnv + c[ui] * fcv + k.b[ui] * fbv + ai[ui] * fav;
    dpdn[ui] = rt / v - rt * fiv[ui];
    first[i] = fi[ui] - f / n;
    second[i] = fi[ui];
  }
  if (mode == 0) return;

  CompositionDerivativeWork& w = composition_derivative_work;
  for (int i = 0; i < nc; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    const double fit = -qt * (c[ui] * h.y + k.b[ui] * h.b) - h.h * (t * ait[ui] - ai[ui]) /
                                                                 (r * t * t);
    const double vi = -dpdn[ui] / dpdv;
    w.dln_phi_dp[ui] = vi / rt - 1.0 / p;
    w.dln_phi_dt[ui] = fit + 1.0 / t - vi * dpdt / rt;
    w.dln_f_dt_rho[ui] = fit + 1.0 / t;
    w.dln_f_dv[ui] = fiv[ui] - 1.0 / v;
    // The mixture solvers also read these three.
    w.n_dp_dn[ui] = n * dpdn[ui];
    if (x[i] > 0.0) w.ln_x_phi[ui] = fi[ui] + std::log(x[i] * n * rt / (p * v));
    for (int j = 0; j < nc; ++j) {
      const auto uj = static_cast<std::size_t>(j);
      const double fij = (c[ui] + c[uj]) * fnc + (k.b[ui] + k.b[uj]) * fnb +
                         c[ui] * c[uj] * fcc + (c[ui] * k.b[uj] + c[uj] * k.b[ui]) * fcb +
                         k.b[ui] * k.b[uj] * fbb + (ai[uj] * c[ui] + ai[ui] * c[uj]) * fca +
                         (ai[uj] * k.b[ui] + ai[ui] * k.b[uj]) * fba + 2.0 * aij[ui][uj] * fa;
      w.n_d2nalphar_dn2[ui][uj] = n * fij;
      w.n_dln_phi_dn[ui][uj] = n * fij + 1.0 + n * dpdn[ui] * dpdn[uj] / (rt * dpdv);
    }
  }
}

}  // namespace vapron
