// The "QUI" equation of state: a closed-form density dependence, logarithmic in delta, whose
// temperature dependence sits in five sums of powers of tau read from the fluid file.
//
// All five groups enter in full: alphar = -Q2 Lambda + Q1 [delta - ln(1 - Q3 delta)/Q3] is the
// function value, and every derivative is that function's exact derivative. A model whose
// pressure, energies and heat capacities came from different functions would not be
// thermodynamically consistent.
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "platform/fortran_format.h"
#include "platform/saved_state.h"
#include "platform/thread_state.h"
#include "properties/eos/eos_data_block.h"
#include "properties/eos/mixture_models.h"
#include "properties/mixtures/api.h"
#include "properties/mixtures/residual_series.h"
#include "properties/setup/model_registry.h"
#include "properties/setup/setup_services.h"
#include "properties/storage.h"

namespace vapron {
namespace {

namespace rs = residual_series;

constexpr int kGroups = 5;
constexpr int kMaxTerms = 56;  // all groups of one slot
constexpr double kZeroDensity = 1e-10;
constexpr double kSameTau = 1e-12, kSameDelta = 1e-16;
constexpr double kUnavailable = std::numeric_limits<double>::quiet_NaN();

struct QuiModelData {
  SlotArray<double> tmin, tmax, pmax, molar_mass, triple_point_pressure,
      triple_point_liquid_density;
  SlotArray<double> critical_temperature, critical_pressure, critical_density;
  SlotArray<double> reducing_temperature, reducing_density, gas_constant;
  SlotArray<std::array<int, kGroups>> group_counts;
  // Coefficient N, tau exponent t and delta exponent d (stored, not used) of every term.
  SlotArray<std::array<double, kMaxTerms>> coefficient, tau_exponent, delta_exponent;
};

// Per slot the state last evaluated and every derivative up to third order there.
struct QuiEvaluationCache {
  SlotArray<double> last_tau, last_delta;
  SlotArray<std::array<double, rs::kTerms>> result;
  void reset() {
    last_tau.fill(0.0);
    last_delta.fill(0.0);
  }
};

VAPRON_LOCAL_TLS constinit thread_local QuiModelData qui_model_data;
VAPRON_LOCAL_TLS constinit thread_local SavedState<QuiEvaluationCache> qui_evaluation_cache;

// Q_g = sum of N tau^t over the terms of group g, as a series in tau.
rs::Series group_function(int s, int g, double tau) {
  const QuiModelData& m = qui_model_data;
  int first = 0;
  for (int k = 0; k < g; ++k) first += m.group_counts[s][k];
  double f[4] = {0.0, 0.0, 0.0, 0.0};
  for (int k = first; k < first + m.group_counts[s][g]; ++k) {
    const double t = m.tau_exponent[s][k];
    const double p = m.coefficient[s][k] * std::pow(tau, t);
    f[0] += p;
    f[1] += t * p / tau;
    f[2] += t * (t - 1.0) * p / (tau * tau);
    f[3] += t * (t - 1.0) * (t - 2.0) * p / (tau * tau * tau);
  }
  return rs::in_tau(f[0], f[1], f[2], f[3]);
}

// ln(1 + g) from the increment g, which keeps its digits where g is small.
rs::Series log_one_plus(const rs::Series& g) {
  const double l = 1.0 + g.value();
  return rs::apply(g, std::log1p(g.value()), 1.0 / l, -1.0 / (l * l), 2.0 / (l * l * l));
}

// psi(x) = -ln(1 - x)/x (1 at x = 0) and its first three derivatives. Near 0 from the power
// series sum x^k/(k + 1), where the closed forms lose their digits.
std::array<double, 4> psi(double x) {
  if (std::abs(x) < 0.25) {
    std::array<double, 4> r{};
    double p0 = 1.0, p1 = 0.0, p2 = 0.0, p3 = 0.0;  // x^k, x^(k-1), x^(k-2), x^(k-3)
    for (int k = 0; k < 64; ++k) {
      const double c = 1.0 / (k + 1.0), dk = k;
      r[0] += c * p0;
      r[1] += c * dk * p1;
      r[2] += c * dk * (dk - 1.0) * p2;
      r[3] += c * dk * (dk - 1.0) * (dk - 2.0) * p3;
      p3 = p2;
      p2 = p1;
      p1 = p0;
      p0 *= x;
    }
    return r;
  }
  const double l = std::log1p(-x), s = 1.0 / (1.0 - x);
  const double x2 = x * x, x3 = x2 * x;
  return {-l / x, s / x + l / x2, s * s / x - 2.0 * s / x2 - 2.0 * l / x3,
          2.0 * s * s * s / x - 3.0 * s * s / x2 + 6.0 * s / x3 + 6.0 * l / (x3 * x)};
}

// Every derivative of slot s at (tau, delta), each times tau^m delta^n.
void evaluate(int s, double tau, double delta, std::array<double, rs::kTerms>& out) {
  const rs::Series q1 = group_function(s, 0, tau), q2 = group_function(s, 1, tau),
                   q3 = group_function(s, 2, tau), q4 = group_function(s, 3, tau),
                   q5 = group_function(s, 4, tau);
  const rs::Series d = rs::in_delta(delta, 1.0, 0.0, 0.0), one = rs::constant(1.0);
  const rs::Series lambda = log_one_plus(q4 * d) - log_one_plus(rs::Series{} - q5 * d);
  rs::Series a = rs::Series{} - q2 * lambda;
  // Q1 [delta - ln(1 - Q3 delta)/Q3] = Q1 delta [1 + psi(Q3 delta)].
  if (qui_model_data.group_counts[s][0] > 0) {
    const rs::Series x = q3 * d;
    const std::array<double, 4> p = psi(x.value());
    a = a + q1 * d * (one + rs::apply(x, p[0], p[1], p[2], p[3]));
  }
  for (int k = 0; k < rs::kTerms; ++k) {
    const int m = rs::kExponents.m[k], n = rs::kExponents.n[k];
    out[k] = rs::derivative(a, m, n) * std::pow(tau, m) * std::pow(delta, n);
  }
}

}  // namespace

void SETQUI(int nread, int icomp, const FixedText<12>& hcas, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  qui_evaluation_cache->reset();
  if (nread < 1 || hcas.is_blank()) {
    ierr = 1;
    herr.assign(std::string("[SETQUI error] fluid input to SETQUI not found") +
                message_characters.null_char);
    return;
  }
  EosBlockReader in(nread, "SETQUI");
  if (!SlotArray<double>::valid(icomp)) {
    in.report("component slot out of range", ierr, herr);
    return;
  }
  EosBlockHead h;
  double tred = 0.0, dred = 0.0, r = 0.0;
  std::array<int, kGroups> counts{};
  if (!in.head(h) || !in.values({&tred, &dred}) || !in.values({&r}) ||
      !in.values({&counts[0], &counts[1], &counts[2], &counts[3], &counts[4]})) {
    in.report_failure(ierr, herr);
    return;
  }
  int total = 0;
  bool counts_ok = true;
  for (int c : counts) {
    counts_ok = counts_ok && c >= 0;
    total += c;
  }
  if (!counts_ok || total > kMaxTerms) {
    in.report("term counts out of range: each at least 0, at most 56 in all", ierr, herr);
    return;
  }
  if (!(h.tc > 0.0 && h.pc > 0.0 && h.dc > 0.0 && tred > 0.0 && dred > 0.0 && r > 0.0)) {
    in.report("critical and reducing values and the gas constant must be positive", ierr,
           herr);
    return;
  }
  std::array<double, kMaxTerms> n{}, t{}, d{};
  for (int k = 0; k < total; ++k) {
    if (!in.values({&n[k], &t[k], &d[k]})) {
      in.report_failure(ierr, herr);
      return;
    }
  }

  QuiModelData& m = qui_model_data;
  const int s = icomp;
  m.tmin[s] = h.tmin;
  m.tmax[s] = h.tmax;
  m.pmax[s] = h.pmax;
  m.molar_mass[s] = h.molar_mass;
  m.triple_point_pressure[s] = h.ptp;
  m.triple_point_liquid_density[s] = h.dtp;
  m.critical_temperature[s] = h.tc;
  m.critical_pressure[s] = h.pc;
  m.critical_density[s] = h.dc;
  m.reducing_temperature[s] = tred;
  m.reducing_density[s] = dred;
  m.gas_constant[s] = r;
  m.group_counts[s] = counts;
  m.coefficient[s] = n;
  m.tau_exponent[s] = t;
  m.delta_exponent[s] = d;

  ComponentConstants& cc = component_constants;
  cc.tmeos[s] = h.tmin;
  cc.txeos[s] = h.tmax;
  cc.peos[s] = h.pmax;
  cc.deos[s] = h.dmax;
  eos_model_codes.cp0_code[s] = h.cp0_code;
  cc.wmas[s] = h.molar_mass;
  cc.ttpn[s] = h.ttp;
  cc.tnbp[s] = h.tnbp;
  cc.accen[s] = h.accen;
  cc.tcrit[s] = h.tc;
  cc.pcrit[s] = h.pc;
  cc.dcrit[s] = h.dc;
  cc.triple_point_pressure[s] = h.ptp;
  cc.triple_point_liquid_density[s] = h.dtp;
  cc.triple_point_vapour_density[s] = 0.0;
  cc.reserved_constant_1[s] = 0.0;
  cc.reserved_constant_2[s] = 0.0;
  cc.gas_constant[s] = r;
  cc.zcrit[s] = h.pc / (r * h.tc * h.dc);
  reducing_parameters.tz[s] = tred;
  reducing_parameters.rhoz[s] = dred;
  if (component_selection.nc == 1 && s == 1) current_gas_constant.r = r;
}

double QUI_RESIDUAL_HELMHOLTZ(int icomp, int itau, int idel, double tau, double delta) {
  if (delta <= kZeroDensity || !(tau > 0.0)) return 0.0;
  if (!SlotArray<double>::valid(icomp) || itau < 0 || idel < 0 || itau + idel > rs::kOrder)
    return kUnavailable;
  QuiEvaluationCache& c = *qui_evaluation_cache;
  if (!(std::abs(tau - c.last_tau[icomp]) < kSameTau &&
        std::abs(delta - c.last_delta[icomp]) < kSameDelta)) {
    evaluate(icomp, tau, delta, c.result[icomp]);
    c.last_tau[icomp] = tau;
    c.last_delta[icomp] = delta;
  }
  return c.result[icomp][rs::at(itau, idel)];
}

void QUI_REDUCING_PARAMETERS(int icomp, double& tred, double& dred) {
  if (!SlotArray<double>::valid(icomp)) return;
  tred = qui_model_data.reducing_temperature[icomp];
  dred = qui_model_data.reducing_density[icomp];
}

void install_qui_equation() {
  installed::setup_services.qui_eos = SETQUI;
  installed::mixture_models.qui_residual = QUI_RESIDUAL_HELMHOLTZ;
  installed::mixture_models.qui_reducing = QUI_REDUCING_PARAMETERS;
}

}  // namespace vapron
