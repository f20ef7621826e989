// First and second composition derivatives of the residual Helmholtz energy of a mixture,
// analytic, from the multi-fluid model's pieces: the components' own terms at the mixture's
// tau and delta, the reducing-function derivatives and the pair departure terms. The
// Peng-Robinson model brings its own routine; a model without composition derivatives is
// refused rather than answered from the multi-fluid pieces, which do not describe it.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/fortran_format.h"
#include "properties/eos/api.h"
#include "properties/eos/composition_derivatives.h"
#include "properties/eos/composition_rules.h"
#include "properties/eos/mixture_models.h"
#include "properties/mixtures/api.h"
#include "properties/setup/api.h"

namespace vapron {
namespace {

using Vector = CompositionDerivativeWork::Vector;
using Matrix = CompositionDerivativeWork::Matrix;

// The components with a positive mole fraction, as 0-based indices in increasing order.
struct Present {
  std::array<int, kMaxComponents> index{};
  int count = 0;
};

Present present_components(int nc, const double* x) {
  Present p;
  for (int i = 0; i < nc; ++i)
    if (x[i] > 0.0) p.index[static_cast<std::size_t>(p.count++)] = i;
  return p;
}

// Both routines clear these fields on entry, before any branch.
void clear_entry_fields(CompositionDerivativeWork& w, int nc) {
  for (Vector* v : {&w.delta_n_dalphar_delta_dn, &w.delta_d_n_dalphar_dn, &w.tau_d_n_dalphar_dn,
                    &w.n_dtred_dn_rel, &w.n_ddred_dn_rel, &w.dalphar_dx, &w.n_dp_dn,
                    &w.delta_dalphar_delta_dx, &w.tau_dalphar_tau_dx})
    std::fill_n(v->begin(), nc, 0.0);
  for (Matrix* m : {&w.n_d2nalphar_dn2, &w.d_n_dalphar_dn_dx, &w.d2alphar_dx2, &w.d_n_ddred_dn_dx,
                    &w.d_n_dtred_dn_dx})
    for (int i = 0; i < nc; ++i) std::fill_n((*m)[static_cast<std::size_t>(i)].begin(), nc, 0.0);
}

// The values of the first stage, shared by the first-order and the full computation.
struct Stage {
  Vector x{};  // the composition computed: the caller's, or the one component it stands for
  double t = 0.0, d = 0.0, r = 0.0;
  double tr = 0.0, dr = 0.0, tau = 0.0, delta = 0.0;
  double a00 = 0.0, a01 = 0.0, a10 = 0.0;
  Present present;
  Vector a{}, dtr{}, dvr{};  // component terms and first reducing-function derivatives
  Matrix f{};                // pair terms F_ij / (x_i x_j), symmetric, 0 on the diagonal
  // First-order results: t_i, r_i, g_i and S.
  Vector t_rel{}, r_rel{}, g{};
  double s = 0.0;
};

enum class Model { multi_fluid, peng_robinson, pure_only };

Model composition_model() {
  const ModelCode& heos = eos_model_codes.heos;
  if (heos == "HMX") return Model::multi_fluid;
  if (heos.starts_with("PR")) return Model::peng_robinson;
  return Model::pure_only;
}

// A fluid set up as one component, or with a preset pure component, is that component
// whatever x holds; the mixture model evaluates it so.
Vector computed_composition(int nc, const double* x) {
  Vector c{};
  const int pure = pure_component_index(component_selection, x);
  if (pure >= 1 && pure <= nc && (nc == 1 || component_selection.preset_pure_index > 0))
    c[static_cast<std::size_t>(pure - 1)] = 1.0;
  else
    std::copy_n(x, nc, c.begin());
  return c;
}

// T and D above 0 and finite; the fractions of components 1..nc finite, none below 0, and
// one above 0 unless the fluid is one component.
bool state_valid(double t, double d, int nc, const double* x) {
  if (!(t > 0.0) || !std::isfinite(t) || !(d > 0.0) || !std::isfinite(d)) return false;
  bool some = pure_component_index(component_selection, x) != 0;
  for (int i = 0; i < nc; ++i) {
    if (!std::isfinite(x[i]) || x[i] < 0.0) return false;
    some = some || x[i] > 0.0;
  }
  return some;
}

void refuse_input(std::string_view routine, double t, double d, int& ierr, ErrorText& herr) {
  ierr = 193;
  herr.assign("[" + std::string(routine) + " error 193] illegal input: T =" + fortran::g12_5(t) +
              " K, D =" + fortran::g12_5(d) +
              " mol/L; both must be above 0 and the mole fractions finite and not negative");
  ERROR_MESSAGE_TIDY(ierr, herr);
}

void refuse(std::string_view routine, std::string_view what, int& ierr, ErrorText& herr) {
  ierr = 191;
  herr.assign("[" + std::string(routine) +
              " error 191] composition derivatives are not "
              "available for " +
              std::string(what));
  ERROR_MESSAGE_TIDY(ierr, herr);
}

// The departure term of pair (i, j) (0-based) per unit of x_i x_j. Every rule with
// reducing-function derivatives weights its departure function by x_i x_j alone; taking the
// pair at unit fractions keeps the digits that dividing x_i x_j out again loses for trace
// components (the product may even be subnormal).
double pair_per_fractions(std::size_t i, std::size_t j, int itau, int idel, double tau,
                          double delta) {
  Vector unit{};
  unit[i] = unit[j] = 1.0;
  return HMX_DEPARTURE_FUNCTION_PAIR(static_cast<int>(i) + 1, static_cast<int>(j) + 1, itau, idel,
                                     tau, delta, unit.data());
}

// Steps common to both routines up to the first-order sums. False when the call is over: the
// Peng-Robinson routine answered, or an error is set.
bool first_stage(std::string_view routine, double t, double d, const double* x_in, double* dadn,
                 double* dnadn, Stage& s, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  const int nc = std::clamp(component_selection.nc, 0, kMaxComponents);
  std::fill_n(dadn, nc, 0.0);
  std::fill_n(dnadn, nc, 0.0);
  clear_entry_fields(composition_derivative_work, nc);
  if (!state_valid(t, d, nc, x_in)) {
    refuse_input(routine, t, d, ierr, herr);
    return false;
  }
  s.x = computed_composition(nc, x_in);
  const double* x = s.x.data();
  s.t = t;
  s.d = d;
  s.r = mixture_gas_constant(component_selection, component_constants, x);
  current_gas_constant.r = s.r;
  REDUCING_PARAMETERS_MIXTURE(x, s.tr, s.dr);
  s.tau = s.tr / t;
  s.delta = d / s.dr;

  const bool pure = pure_component_index(component_selection, x) != 0;
  switch (composition_model()) {
    case Model::peng_robinson: {
      const auto pr = mixture_models().pr_composition_derivatives;
      if (pr == nullptr) {
        refuse(routine, "the Peng-Robinson model in this build of the library", ierr, herr);
      } else {
        pr(-1, t, d, x_in, dadn, dnadn, ierr, herr);
      }
      return false;
    }
    case Model::pure_only:
      // Another model has no composition derivatives; a pure composition needs none (its
      // terms reduce to the pure fluid's, in every mode).
      if (!pure) {
        refuse(routine, "the mixture model " + std::string(eos_model_codes.heos.view()), ierr,
               herr);
        return false;
      }
      break;
    case Model::multi_fluid:
      break;
  }

  s.a00 = RESIDUAL_HELMHOLTZ_MIXTURE(0, 0, s.tau, s.delta, x);
  s.a01 = RESIDUAL_HELMHOLTZ_MIXTURE(0, 1, s.tau, s.delta, x);
  s.a10 = RESIDUAL_HELMHOLTZ_MIXTURE(1, 0, s.tau, s.delta, x);
  s.present = present_components(nc, x);
  const bool reducing_derivatives = composition_model() == Model::multi_fluid;
  for (int n = 0; n < s.present.count; ++n) {
    const auto i = static_cast<std::size_t>(s.present.index[static_cast<std::size_t>(n)]);
    if (reducing_derivatives) {
      RDXHMX(1, static_cast<int>(i) + 1, 0, x, s.dtr[i], s.dvr[i], ierr, herr);
      if (ierr != 0) return false;
    }
    s.a[i] = RESIDUAL_HELMHOLTZ_COMPONENT(static_cast<int>(i) + 1, 0, 0, s.tau, s.delta);
    for (int m = n + 1; m < s.present.count; ++m) {
      const auto j = static_cast<std::size_t>(s.present.index[static_cast<std::size_t>(m)]);
      s.f[i][j] = s.f[j][i] = pair_per_fractions(i, j, 0, 0, s.tau, s.delta);
    }
  }
  return true;
}

// Sum over the present components k of x_k v_k.
double weighted_sum(const Present& p, const double* x, const Vector& v) {
  double sum = 0.0;
  for (int n = 0; n < p.count; ++n) {
    const auto k = static_cast<std::size_t>(p.index[static_cast<std::size_t>(n)]);
    sum += x[k] * v[k];
  }
  return sum;
}

// Sum over the present pairs k < l of x_k x_l m_kl.
double pair_sum(const Present& p, const double* x, const Matrix& m) {
  double sum = 0.0;
  for (int a = 0; a < p.count; ++a)
    for (int b = a + 1; b < p.count; ++b) {
      const auto k = static_cast<std::size_t>(p.index[static_cast<std::size_t>(a)]);
      const auto l = static_cast<std::size_t>(p.index[static_cast<std::size_t>(b)]);
      sum += x[k] * x[l] * m[k][l];
    }
  return sum;
}

// Sum over the present j of x_j m_ij: the pair terms' derivative in x_i.
double pair_row(const Present& p, const Matrix& m, std::size_t i, const double* x) {
  return weighted_sum(p, x, m[i]);
}

// The first-order terms t_i, r_i, g_i, S and both outputs; fields 8, 9 and 10.
void first_order(Stage& s, const double* x, double* dadn, double* dnadn) {
  CompositionDerivativeWork& w = composition_derivative_work;
  const Present& p = s.present;
  s.s = weighted_sum(p, x, s.a) + 2.0 * pair_sum(p, x, s.f);
  const double dtr_mean = weighted_sum(p, x, s.dtr);
  const double dvr_mean = weighted_sum(p, x, s.dvr);
  for (int n = 0; n < p.count; ++n) {
    const auto i = static_cast<std::size_t>(p.index[static_cast<std::size_t>(n)]);
    s.t_rel[i] = (s.dtr[i] - dtr_mean) / s.tr;
    s.r_rel[i] = s.dr * (s.dvr[i] - dvr_mean);
    s.g[i] = s.a[i] + pair_row(p, s.f, i, x);
    w.n_dtred_dn_rel[i] = s.t_rel[i];
    w.n_ddred_dn_rel[i] = s.r_rel[i];
    w.dalphar_dx[i] = s.g[i];
    dadn[i] = (1.0 + s.r_rel[i]) * s.a01 + s.t_rel[i] * s.a10 + s.g[i] - s.s;
    dnadn[i] = dadn[i] + s.a00;
  }
}

// The pressure and its derivatives of the state, guarded against division by zero.
struct PressureTerms {
  double p, dpdt, dpdd, dpdv, dvdt;
};

PressureTerms pressure_terms(double t, double d, const double* x) {
  PressureTerms q{};
  PRESSURE_TDX(t, d, x, q.p);
  DP_DT_TDX(t, d, x, q.dpdt);
  DP_DRHO_TDX(t, d, x, q.dpdd);
  q.dpdv = -d * d * q.dpdd;
  if (q.dpdv == 0.0) {
    q.dpdv = 1e-20;
    q.dpdd = -q.dpdv / (d * d);
  }
  if (q.p == 0.0) q.p = 1e-20;
  const double dddt = -q.dpdt / q.dpdd;
  q.dvdt = d == 0.0 ? 0.0 : -dddt / (d * d);
  return q;
}

// Everything beyond the first order (fields 1 to 7 and 11 to 29). False on an error of the
// reducing-function derivatives or a state without positive compressibility factor.
bool full_set(Stage& s, const double* x, double* dadn, double* dnadn, int& ierr, ErrorText& herr) {
  CompositionDerivativeWork& w = composition_derivative_work;
  const Present& p = s.present;
  if (s.a01 <= -1.0) {
    ierr = 1;  // the callers expect a blank message here
    return false;
  }
  const double t = s.t, d = s.d, r = s.r, rt = r * t, rtd = rt * d;
  const double a02 = RESIDUAL_HELMHOLTZ_MIXTURE(0, 2, s.tau, s.delta, x);
  const double a20 = RESIDUAL_HELMHOLTZ_MIXTURE(2, 0, s.tau, s.delta, x);
  const double a11 = RESIDUAL_HELMHOLTZ_MIXTURE(1, 1, s.tau, s.delta, x);
  const PressureTerms q = pressure_terms(t, d, x);

  Vector b{}, c{};
  Matrix f01{}, f10{}, d2tr{}, d2dr{};
  const bool reducing_derivatives = composition_model() == Model::multi_fluid;
  for (int n = 0; n < p.count; ++n) {
    const auto i = static_cast<std::size_t>(p.index[static_cast<std::size_t>(n)]);
    const int ci = static_cast<int>(i) + 1;
    b[i] = RESIDUAL_HELMHOLTZ_COMPONENT(ci, 0, 1, s.tau, s.delta);
    c[i] = RESIDUAL_HELMHOLTZ_COMPONENT(ci, 1, 0, s.tau, s.delta);
    for (int m = n + 1; m < p.count; ++m) {
      const auto j = static_cast<std::size_t>(p.index[static_cast<std::size_t>(m)]);
      f01[i][j] = f01[j][i] = pair_per_fractions(i, j, 0, 1, s.tau, s.delta);
      f10[i][j] = f10[j][i] = pair_per_fractions(i, j, 1, 0, s.tau, s.delta);
    }
    if (!reducing_derivatives) continue;
    for (int m = 0; m < p.count; ++m) {
      const auto j = static_cast<std::size_t>(p.index[static_cast<std::size_t>(m)]);
      double d2vr = 0.0;
      RDXHMX(j == i ? 2 : 11, ci, static_cast<int>(j) + 1, x, d2tr[i][j], d2vr, ierr, herr);
      if (ierr != 0) return false;
      d2dr[i][j] = 2.0 * s.dr * s.dr * s.dr * s.dvr[i] * s.dvr[j] - s.dr * s.dr * d2vr;
    }
  }

  // Fields 18 and 19: d/dx_j of n dDr/dn_i and n dTr/dn_i.
  for (int n = 0; n < p.count; ++n) {
    const auto i = static_cast<std::size_t>(p.index[static_cast<std::size_t>(n)]);
    for (int m = 0; m < p.count; ++m) {
      const auto j = static_cast<std::size_t>(p.index[static_cast<std::size_t>(m)]);
      double dr_mean = 0.0, tr_mean = 0.0;
      for (int l = 0; l < p.count; ++l) {
        const auto k = static_cast<std::size_t>(p.index[static_cast<std::size_t>(l)]);
        dr_mean += x[k] * d2dr[k][j];
        tr_mean += x[k] * d2tr[k][j];
      }
      w.d_n_ddred_dn_dx[i][j] = s.dr * s.dr * s.dvr[j] + d2dr[i][j] - dr_mean;
      w.d_n_dtred_dn_dx[i][j] = -s.dtr[j] + d2tr[i][j] - tr_mean;
    }
  }

  first_order(s, x, dadn, dnadn);
  const double s01 = weighted_sum(p, x, b) + 2.0 * pair_sum(p, x, f01);
  const double s10 = weighted_sum(p, x, c) + 2.0 * pair_sum(p, x, f10);
  const double z = 1.0 + s.a01;
  Vector x_term{}, y_term{}, n_dp{};
  for (int n = 0; n < p.count; ++n) {
    const auto i = static_cast<std::size_t>(p.index[static_cast<std::size_t>(n)]);
    const double g01 = b[i] + pair_row(p, f01, i, x);
    const double g10 = c[i] + pair_row(p, f10, i, x);
    w.delta_dalphar_delta_dx[i] = g01;
    w.tau_dalphar_tau_dx[i] = g10;
    w.delta_n_dalphar_delta_dn[i] = a02 * (1.0 + s.r_rel[i]) + a11 * s.t_rel[i] + g01 - s01;
    x_term[i] = w.delta_n_dalphar_delta_dn[i] + s.a01 * (1.0 + s.r_rel[i]);
    y_term[i] = a11 * (1.0 + s.r_rel[i]) + (s.a10 + a20) * s.t_rel[i] + g10 - s10;
    w.delta_d_n_dalphar_dn[i] = x_term[i];
    w.tau_d_n_dalphar_dn[i] = y_term[i];
    w.d_dnalphar_dn_dt[i] = -(s.a10 + y_term[i]) / t;
    w.ln_x_phi[i] = dnadn[i] + std::log(x[i] / z);
    w.dln_f_dt_rho[i] = (1.0 - s.a10 - y_term[i]) / t;
    w.dln_f_dv[i] = -d * (1.0 + s.a01 + x_term[i]);

    n_dp[i] = rtd * (1.0 + s.a01 + x_term[i]);
    w.n_dp_dn[i] = n_dp[i];
    w.n_drho_dn[i] = d - n_dp[i] / q.dpdd;
    const double dr_dvr = s.dr * s.dvr[i];
    const double dtr_tr = s.dtr[i] / s.tr;
    w.delta_dalphar_delta_dx_t_rho[i] = a02 * dr_dvr + a11 * dtr_tr + g01;
    w.dp_dx[i] = rtd * (s.a01 * dr_dvr + w.delta_dalphar_delta_dx_t_rho[i]);
    w.dalphar_dx_t_rho[i] = s.a10 * dtr_tr + s.a01 * dr_dvr + s.g[i];
    const double v_over_rt = -n_dp[i] / (rt * q.dpdv);
    w.dln_phi_dp[i] = v_over_rt - 1.0 / q.p;
    w.dln_phi_dt[i] = 1.0 / t + w.d_dnalphar_dn_dt[i] - q.dpdt * v_over_rt;
    w.mu_temperature_term[i] = r * dnadn[i] + rt * w.d_dnalphar_dn_dt[i] - n_dp[i] * q.dvdt;
  }

  // Field 16 and the sums L_j.
  Vector l_sum{};
  for (int n = 0; n < p.count; ++n) {
    const auto i = static_cast<std::size_t>(p.index[static_cast<std::size_t>(n)]);
    for (int m = 0; m < p.count; ++m) {
      const auto j = static_cast<std::size_t>(p.index[static_cast<std::size_t>(m)]);
      w.d2alphar_dx2[i][j] = s.f[i][j];
      l_sum[i] += x[j] * w.d2alphar_dx2[i][j];
    }
  }

  // Fields 14 and 15.
  for (int n = 0; n < p.count; ++n) {
    const auto i = static_cast<std::size_t>(p.index[static_cast<std::size_t>(n)]);
    for (int m = 0; m < p.count; ++m) {
      const auto j = static_cast<std::size_t>(p.index[static_cast<std::size_t>(m)]);
      const double dv_j = s.dr * s.dr * s.dvr[j];
      w.d_n_dalphar_dn_dx[i][j] =
          (1.0 + s.r_rel[i]) * w.delta_dalphar_delta_dx[j] -
          (s.a01 / s.dr) * (w.d_n_ddred_dn_dx[i][j] - s.r_rel[i] * dv_j) +
          s.t_rel[i] * w.tau_dalphar_tau_dx[j] +
          (s.a10 / s.tr) * (w.d_n_dtred_dn_dx[i][j] - s.t_rel[i] * s.dtr[j]) +
          w.d2alphar_dx2[i][j] - s.g[j] - l_sum[j];
      w.d_dnalphar_dn_dx_t_rho[j][i] = x_term[i] * s.dr * s.dvr[j] + y_term[i] * s.dtr[j] / s.tr +
                                       w.d_n_dalphar_dn_dx[i][j] + w.dalphar_dx_t_rho[j];
    }
  }

  // Fields 2, 17, 24 and 27.
  for (int n = 0; n < p.count; ++n) {
    const auto i = static_cast<std::size_t>(p.index[static_cast<std::size_t>(n)]);
    double q_sum = 0.0;
    for (int m = 0; m < p.count; ++m) {
      const auto k = static_cast<std::size_t>(p.index[static_cast<std::size_t>(m)]);
      q_sum += x[k] * w.d_n_dalphar_dn_dx[i][k];
    }
    for (int m = 0; m < p.count; ++m) {
      const auto j = static_cast<std::size_t>(p.index[static_cast<std::size_t>(m)]);
      w.n_d2nalphar_dn2[i][j] = (1.0 + s.r_rel[j]) * x_term[i] + s.t_rel[j] * y_term[i] + dadn[j] +
                                w.d_n_dalphar_dn_dx[i][j] - q_sum;
      w.dln_phi_dx[i][j] = (n_dp[j] / rt) * w.dp_dx[i] / q.dpdv + w.d_dnalphar_dn_dx_t_rho[i][j];
      w.n_dln_phi_dn[i][j] = w.n_d2nalphar_dn2[i][j] + 1.0 + n_dp[i] * n_dp[j] / (rt * q.dpdv);
      w.dln_f_dx[i][j] = w.dln_phi_dx[i][j] + (i == j ? 1.0 / x[i] : 0.0);
    }
  }
  return true;
}

}  // namespace

void PARTIAL_RESIDUAL_HELMHOLTZ_TDX(int /*flag*/, double t, double d, const double* x,
                                    double* dalphar_dn, double* dnalphar_dn, int& ierr,
                                    ErrorText& herr) {
  Stage s;
  if (!first_stage("PARTIAL_RESIDUAL_HELMHOLTZ_TDX", t, d, x, dalphar_dn, dnalphar_dn, s, ierr,
                   herr))
    return;
  first_order(s, s.x.data(), dalphar_dn, dnalphar_dn);
}

void LN_FUGACITY_DERIVATIVES_TDX(int mode, double t, double d, const double* x, double* dalphar_dn,
                                 double* dnalphar_dn, int& ierr, ErrorText& herr) {
  Stage s;
  if (!first_stage("LN_FUGACITY_DERIVATIVES_TDX", t, d, x, dalphar_dn, dnalphar_dn, s, ierr, herr))
    return;
  if (mode == 1) {
    first_order(s, s.x.data(), dalphar_dn, dnalphar_dn);
    return;
  }
  if (!full_set(s, s.x.data(), dalphar_dn, dnalphar_dn, ierr, herr)) {
    const int nc = std::clamp(component_selection.nc, 0, kMaxComponents);
    std::fill_n(dalphar_dn, nc, 0.0);
    std::fill_n(dnalphar_dn, nc, 0.0);
  }
}

}  // namespace vapron
