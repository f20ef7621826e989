// Reader and closed forms of the 32-term BWR equation of state. The pressure is
// P = 100 (sum_n=1..9 a_n rho^n + exp(-Z) sum_n=10..15 a_n rho^(2n-17)), Z = (rho/dgamma)^2,
// with a_n(T) sums of b_i T^p; the residual Helmholtz energy is its integral over density.
// Every form is a dot product of the a_n (or their temperature derivatives) with functions of
// density, which need a single exponential.
#include "properties/eos/bwr_model.h"

#include <cmath>
#include <string>

#include "platform/fortran_format.h"
#include "properties/eos/api.h"
#include "properties/eos/eos_data_block.h"
#include "properties/setup/api.h"

namespace vapron {
namespace {

constexpr int kFunctions = 16;  // a_1..a_15 at index 1..15
using Functions = std::array<double, kFunctions>;

// Which a_n the coefficient b_i belongs to, and the power of T it multiplies.
struct BwrTerm {
  int n;
  double p;
};
constexpr std::array<BwrTerm, kBwrCoefficients> kTerms = {{
    {2, 1.0},   {2, 0.5},   {2, 0.0},   {2, -1.0},  {2, -2.0},  {3, 1.0},   {3, 0.0},   {3, -1.0},
    {3, -2.0},  {4, 1.0},   {4, 0.0},   {4, -1.0},  {5, 0.0},   {6, -1.0},  {6, -2.0},  {7, -1.0},
    {8, -1.0},  {8, -2.0},  {9, -2.0},  {10, -2.0}, {10, -3.0}, {11, -2.0}, {11, -4.0}, {12, -2.0},
    {12, -3.0}, {13, -2.0}, {13, -4.0}, {14, -2.0}, {14, -3.0}, {15, -2.0}, {15, -3.0}, {15, -4.0},
}};

double integer_power(double x, int n) {
  double r = 1.0;
  for (int i = 0; i < n; ++i) r *= x;
  return r;
}

// a_n(T) (order 0) or its first or second temperature derivative.
Functions temperature_functions(int s, double t, int order) {
  const auto& b = bwr_model_data.bwr_b[s];
  const double r = bwr_model_data.r_bwr[s];
  const double sqrt_t = std::sqrt(t), inv_t = 1.0 / t;
  Functions a{};
  a[1] = order == 0 ? r * t : order == 1 ? r : 0.0;
  for (int i = 0; i < kBwrCoefficients; ++i) {
    const double p = kTerms[i].p;
    const double e = p - order;  // an integer or a half
    const double whole = std::floor(e);
    const int k = static_cast<int>(whole);
    double tp = k >= 0 ? integer_power(t, k) : integer_power(inv_t, -k);
    if (e != whole) tp *= sqrt_t;
    const double falling = order == 0 ? 1.0 : order == 1 ? p : p * (p - 1.0);
    a[kTerms[i].n] += b[i] * falling * tp;
  }
  return a;
}

// The functions of density that a_2..a_15 multiply, in units of the bracket (bar): in the
// residual pressure, its first and second density derivatives, and the residual Helmholtz
// energy.
struct DensityBasis {
  Functions p{}, dp{}, d2p{}, h{};
};

// 1 - exp(-z) sum_j=0..k z^j/j! for k = 0..5; small z from the tail of the series, where the
// difference would cancel.
std::array<double, 6> incomplete_gamma_ratios(double z) {
  std::array<double, 6> q{};
  const double ez = std::exp(-z);
  std::array<double, 6> term{};  // z^j / j!
  term[0] = 1.0;
  for (int j = 1; j < 6; ++j) term[j] = term[j - 1] * z / j;
  if (z < 1.0) {
    double tail = 0.0, t = term[5];
    for (int j = 6; j < 60; ++j) {
      t *= z / j;
      tail += t;
      if (t <= 1e-17 * tail) break;
    }
    for (int k = 5; k >= 0; --k) {
      q[k] = ez * tail;
      tail += term[k];
    }
  } else {
    double partial = 0.0;
    for (int k = 0; k < 6; ++k) {
      partial += term[k];
      q[k] = 1.0 - ez * partial;
    }
  }
  return q;
}

DensityBasis density_basis(int s, double rho) {
  const double gamma = bwr_model_data.dgamma_bwr[s];
  const double z = (rho / gamma) * (rho / gamma);
  const double ez = std::exp(-z);
  DensityBasis f;
  for (int n = 2; n <= 9; ++n) {
    f.p[n] = integer_power(rho, n);
    f.dp[n] = n * integer_power(rho, n - 1);
    f.d2p[n] = n * (n - 1) * integer_power(rho, n - 2);
    f.h[n] = integer_power(rho, n - 1) / (n - 1);
  }
  const std::array<double, 6> q = incomplete_gamma_ratios(z);
  double factorial = 1.0;
  for (int k = 0; k < 6; ++k) {
    const int n = 10 + k, m = 2 * n - 17;
    f.p[n] = ez * integer_power(rho, m);
    f.dp[n] = ez * integer_power(rho, m - 1) * (m - 2.0 * z);
    f.d2p[n] =
        ez * integer_power(rho, m - 2) * (m * (m - 1.0) - 2.0 * (2.0 * m + 1.0) * z + 4.0 * z * z);
    if (k > 0) factorial *= k;
    f.h[n] = 0.5 * integer_power(gamma, 2 * k + 2) * factorial * q[k];
  }
  return f;
}

double dot(const Functions& a, const Functions& basis) {
  double sum = 0.0;
  for (int n = 2; n < kFunctions; ++n) sum += a[n] * basis[n];
  return sum;
}

bool valid(int icomp) { return SlotArray<double>::valid(icomp); }

std::string message_end() { return std::string(1, message_characters.null_char); }

// The checks of a block as read; each failure is tidied (and printed when printing is on), the
// last one stays in herr.
void check_block(double tr, double dr, int nterm, int ncoef, int s, int& ierr, ErrorText& herr) {
  const BwrModelData& m = bwr_model_data;
  const std::string tag = "[SETUP warning 104] error in the BWR model data:  ";
  auto fail = [&](const std::string& text) {
    ierr = 104;
    herr.assign(tag + text + message_end());
    ERROR_MESSAGE_TIDY(ierr, herr);
  };
  if (std::abs(tr - m.tc_bwr[s]) > 1e-4)
    fail("reducing temperature not equal to critical temperature; T_red = " +
         fortran::format_f(tr, 10, 3) + " K; T_crit = " + fortran::format_f(m.tc_bwr[s], 10, 3) +
         " K.");
  if (std::abs(dr - m.dc_bwr[s]) > 1e-6)
    fail("reducing density not equal to critical density; D_red = " + fortran::format_f(dr, 10, 5) +
         " mol/L; D_crit = " + fortran::format_f(m.dc_bwr[s], 10, 5) + " mol/L.");
  if (nterm != 32 || ncoef != 1)
    fail("Nterm = " + fortran::i3(nterm) + " (must be 32); Ncoef = " + fortran::i3(ncoef) +
         "(must be 1).");
}

void copy_limits(int s) {
  component_constants.tmeos[s] = bwr_model_data.tmin_bwr[s];
  component_constants.txeos[s] = bwr_model_data.tmax_bwr[s];
  component_constants.peos[s] = bwr_model_data.pmax_bwr[s];
}

}  // namespace

void SETBWR(int nread, int icomp, const FixedText<12>& /*hcas*/, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  EosBlockReader in(nread, "SETBWR");
  if (!valid(icomp)) {
    in.report("component slot out of range", ierr, herr);
    return;
  }
  BwrModelData& m = bwr_model_data;
  ComponentConstants& cc = component_constants;
  const int s = icomp;
  if (nread <= 0) {
    // The built-in data set holds no BWR fluid, so no CAS number is found.
    ierr = 1;
    herr.assign("[SETBWR error] Fluid input to SETBWR not found" + message_end());
    ERROR_MESSAGE_TIDY(ierr, herr);
    copy_limits(s);
    return;
  }

  EosBlockHead h;
  double tr = 0.0, dr = 0.0;
  int nterm = 0, ncoef = 0;
  if (!in.head(h)) {
    in.report_failure(ierr, herr);
    return;
  }
  m.tmin_bwr[s] = h.tmin;
  m.tmax_bwr[s] = h.tmax;
  m.pmax_bwr[s] = h.pmax;
  cc.deos[s] = h.dmax;
  eos_model_codes.cp0_code[s] = h.cp0_code;
  cc.wmas[s] = h.molar_mass;
  cc.ttpn[s] = h.ttp;
  m.ptp_bwr[s] = h.ptp;
  m.dtp_bwr[s] = h.dtp;
  cc.tnbp[s] = h.tnbp;
  cc.accen[s] = h.accen;
  m.tc_bwr[s] = cc.tcrit[s] = reducing_parameters.tz[s] = h.tc;
  m.pc_bwr[s] = h.pc / 100.0;
  m.dc_bwr[s] = cc.dcrit[s] = reducing_parameters.rhoz[s] = h.dc;
  cc.triple_point_pressure[s] = h.ptp;
  cc.triple_point_liquid_density[s] = h.dtp;
  cc.triple_point_vapour_density[s] = 0.0;
  cc.reserved_constant_1[s] = 0.0;
  cc.reserved_constant_2[s] = 0.0;

  if (!in.values({&tr, &dr}) || !in.values({&m.dgamma_bwr[s]}) || !in.values({&m.r_bwr[s]})) {
    in.report_failure(ierr, herr);
    return;
  }
  cc.gas_constant[s] = 100.0 * m.r_bwr[s];
  if (component_selection.nc == 1 && s == 1) current_gas_constant.r = 100.0 * m.r_bwr[s];
  cc.zcrit[s] = cc.pcrit[s] / (100.0 * m.r_bwr[s] * m.tc_bwr[s] * m.dc_bwr[s]);

  if (!in.values({&nterm, &ncoef})) {
    in.report_failure(ierr, herr);
    return;
  }
  // With other counts the lines that follow are no coefficients of this form.
  if (nterm == 32 && ncoef == 1) {
    auto& b = m.bwr_b[s];
    for (int i = 0; i < 30; i += 3) {
      if (!in.values({&b[i], &b[i + 1], &b[i + 2]})) {
        in.report_failure(ierr, herr);
        return;
      }
    }
    if (!in.values({&b[30], &b[31]})) {
      in.report_failure(ierr, herr);
      return;
    }
  }
  check_block(tr, dr, nterm, ncoef, s, ierr, herr);
  copy_limits(s);
}

void BWR_REDUCING_PARAMETERS(int icomp, double& tred, double& pred, double& dred) {
  if (!valid(icomp)) return;
  tred = bwr_model_data.tc_bwr[icomp];
  pred = 100.0 * bwr_model_data.pc_bwr[icomp];
  dred = bwr_model_data.dc_bwr[icomp];
}

double BWR_PRESSURE_COMPONENT(int icomp, double t, double rho) {
  if (!valid(icomp) || t <= 0.0) return 0.0;
  const Functions a = temperature_functions(icomp, t, 0);
  return 100.0 * (a[1] * rho + dot(a, density_basis(icomp, rho).p));
}

double BWR_DP_DRHO_COMPONENT(int icomp, double t, double rho) {
  if (!valid(icomp)) return 0.0;
  // The zero-density limit is the model's own R T, whatever the composition's gas constant.
  if (rho < 1e-10 || t <= 0.0) return 100.0 * bwr_model_data.r_bwr[icomp] * t;
  const Functions a = temperature_functions(icomp, t, 0);
  return 100.0 * (a[1] + dot(a, density_basis(icomp, rho).dp));
}

double BWR_D2P_DRHO2_COMPONENT(int icomp, double t, double rho) {
  if (!valid(icomp) || rho < 1e-10 || t <= 0.0) return 0.0;
  return 100.0 * dot(temperature_functions(icomp, t, 0), density_basis(icomp, rho).d2p);
}

double BWR_DP_DT_COMPONENT(int icomp, double t, double rho) {
  if (!valid(icomp) || t <= 0.0) return 0.0;
  const Functions a = temperature_functions(icomp, t, 1);
  return 100.0 * (a[1] * rho + dot(a, density_basis(icomp, rho).p));
}

double BWR_THIRD_VIRIAL_COMPONENT(int icomp, double t) {
  if (!valid(icomp) || t <= 0.0) return 0.0;
  const Functions a = temperature_functions(icomp, t, 0);
  return (a[3] + a[10]) / (bwr_model_data.r_bwr[icomp] * t);
}

double BWR_HELMHOLTZ_COMPONENT(int icomp, double t, double rho) {
  if (!valid(icomp) || t <= 0.0) return 0.0;
  return 100.0 * dot(temperature_functions(icomp, t, 0), density_basis(icomp, rho).h);
}

double BWR_DA_DT_COMPONENT(int icomp, double t, double rho) {
  if (!valid(icomp) || t <= 0.0) return 0.0;
  return 100.0 * dot(temperature_functions(icomp, t, 1), density_basis(icomp, rho).h);
}

double BWR_D2A_DT2_COMPONENT(int icomp, double t, double rho) {
  if (!valid(icomp) || t <= 0.0) return 0.0;
  return 100.0 * dot(temperature_functions(icomp, t, 2), density_basis(icomp, rho).h);
}

// The reduced derivatives from the residual parts of the closed forms (the ideal-gas term
// a_1 rho cancels exactly), with the model's own gas constant 100 r_bwr.
double BWR_RESIDUAL_HELMHOLTZ(int icomp, int itau, int idel, double tau, double delta) {
  if (delta <= 1e-10 || !valid(icomp) || !(tau > 0.0)) return 0.0;
  if (itau < 0 || idel < 0 || itau > 3 || idel > 3) return 0.0;
  const double t = reducing_parameters.tz[icomp] / tau;
  const double rho = delta * reducing_parameters.rhoz[icomp];
  const double r = bwr_model_data.r_bwr[icomp];  // 100 J/(mol K): the brackets are in bar
  const DensityBasis f = density_basis(icomp, rho);
  const Functions a = temperature_functions(icomp, t, 0);
  switch (4 * itau + idel) {
    case 0:
      return dot(a, f.h) / (r * t);
    case 1:
      return dot(a, f.p) / (r * t * rho);
    case 2:
      return (dot(a, f.dp) - 2.0 * dot(a, f.p) / rho) / (r * t);
    case 3:
      return (rho * dot(a, f.d2p) - 4.0 * dot(a, f.dp) + 6.0 * dot(a, f.p) / rho) / (r * t);
    case 4:
      return (dot(a, f.h) / t - dot(temperature_functions(icomp, t, 1), f.h)) / r;
    case 5:
      return (dot(a, f.p) / t - dot(temperature_functions(icomp, t, 1), f.p)) / (r * rho);
    case 8:
      return t * dot(temperature_functions(icomp, t, 2), f.h) / r;
    default:
      return 0.0;
  }
}

}  // namespace vapron
