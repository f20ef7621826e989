// The extended-corresponding-states equation of state: a fluid mapped through two shape
// factors onto the equation of its reference fluid, which SETUP loads into slot -i.
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "platform/fortran_format.h"
#include "platform/thread_state.h"
#include "properties/eos/api.h"
#include "properties/eos/eos_data_block.h"
#include "properties/eos/feq_model.h"
#include "properties/eos/mixture_models.h"
#include "properties/mixtures/api.h"
#include "properties/mixtures/residual_series.h"
#include "properties/setup/api.h"
#include "properties/setup/model_registry.h"
#include "properties/setup/setup_services.h"
#include "properties/storage.h"

namespace vapron {
namespace {

namespace rs = residual_series;

constexpr int kMaxTerms = 4;  // per term group
constexpr double kGasConstant = 8.314472;
constexpr double kZeroDensity = 1e-10;
// A derivative the reference model cannot supply: no number rather than a wrong one.
constexpr double kUnavailable = std::numeric_limits<double>::quiet_NaN();

struct TermGroup {
  int count = 0;
  std::array<double, kMaxTerms> coefficient{}, exponent{};
};

struct EcsModelData {
  double tmin = 0.0, tmax = 0.0, pmax = 0.0, dmax = 0.0;
  double reference_acentric_factor = 0.0, reference_critical_compressibility = 0.0;
  double shape_acentric_factor = 0.0;
  TermGroup theta_temperature_terms, theta_density_terms, phi_temperature_terms,
      phi_density_terms;
};

// Slots 1..20 only: a reference fluid (slot -i) is never itself mapped.
VAPRON_LOCAL_TLS constinit thread_local std::array<EcsModelData, kMaxComponents> ecs_model_data;

bool has_slot(int icomp) { return icomp >= 1 && icomp <= kMaxComponents; }

EcsModelData& data_of(int icomp) { return ecs_model_data[static_cast<std::size_t>(icomp - 1)]; }

// The equations of state the model maps onto.
bool helmholtz_reference(const ModelCode& code) { return code.starts_with("FE"); }
bool known_reference(const ModelCode& code) {
  return helmholtz_reference(code) || code == "BWR";
}

void report(int number, const std::string& text, int& ierr, ErrorText& herr) {
  ierr = number;
  herr.assign("[SETECS error " + std::to_string(number) + "] " + text +
              message_characters.null_char);
  ERROR_MESSAGE_TIDY(ierr, herr);
}

// A count and that many (coefficient, exponent) lines; a count of 0 or less has no lines.
bool read_group(EosBlockReader& in, TermGroup& g, const char* name, int& ierr, ErrorText& herr) {
  int n = 0;
  if (!in.values({&n})) return false;
  if (n > kMaxTerms) {
    in.report("too many " + std::string(name) + " terms: n =" + fortran::i4(n) + " (at most 4)",
              ierr, herr);
    return false;
  }
  g.count = n < 0 ? 0 : n;
  for (int k = 0; k < g.count; ++k)
    if (!in.values({&g.coefficient[k], &g.exponent[k]})) return false;
  return true;
}

// ---- shape factors ----

// Sum of c x^e over the terms from `first` on, as a series in tau (x = Tr = 1/tau) or in
// delta (x = Dr = delta).
rs::Series power_sum(const TermGroup& g, int first, double y, bool in_tau) {
  double f[4] = {0.0, 0.0, 0.0, 0.0};
  for (int k = first; k < g.count; ++k) {
    const double e = in_tau ? -g.exponent[k] : g.exponent[k];
    const double p = g.coefficient[k] * std::pow(y, e);
    f[0] += p;
    f[1] += e * p / y;
    f[2] += e * (e - 1.0) * p / (y * y);
    f[3] += e * (e - 1.0) * (e - 2.0) * p / (y * y * y);
  }
  return in_tau ? rs::in_tau(f[0], f[1], f[2], f[3]) : rs::in_delta(f[0], f[1], f[2], f[3]);
}

// scale [1 + dw (c1 + c2 ln Tr)] + sum (j >= 3) c_j Tr^e_j + sum c'_j Dr^e'_j with Tr = 1/tau
// and Dr = delta, the reduced variables of the fluid itself.
rs::Series shape_factor(const TermGroup& temperature, const TermGroup& density, double dw,
                        double scale, double tau, double delta) {
  const double c1 = temperature.count >= 1 ? temperature.coefficient[0] : 0.0;
  const double c2 = temperature.count >= 2 ? temperature.coefficient[1] : 0.0;
  // ln Tr = -ln tau.
  const double t2 = tau * tau;
  const rs::Series lead = rs::in_tau(scale * (1.0 + dw * (c1 - c2 * std::log(tau))),
                                     -scale * dw * c2 / tau, scale * dw * c2 / t2,
                                     -2.0 * scale * dw * c2 / (t2 * tau));
  return lead + power_sum(temperature, 2, tau, true) + power_sum(density, 0, delta, false);
}

// ---- the reference fluid ----

// Plain partial derivatives A_ab of the reference fluid at (tau0, delta0), a + b <= order;
// available[k] false where the reference model gives no such derivative.
struct ReferencePartials {
  std::array<double, rs::kTerms> a{};
  std::array<bool, rs::kTerms> available{};
};

ReferencePartials reference_partials(int iref, bool helmholtz, int order, double tau0,
                                     double delta0) {
  ReferencePartials r;
  std::array<int, rs::kTerms> itau{}, idel{};
  std::array<double, rs::kTerms> v{};
  int n = 0;
  for (int k = 0; k < rs::kTerms; ++k) {
    const int m = rs::kExponents.m[k], d = rs::kExponents.n[k];
    if (m + d > order) continue;
    // The BWR model stops at (0,3) among the third orders.
    r.available[k] = helmholtz || m + d < 3 || m == 0;
    if (!r.available[k]) continue;
    itau[n] = m;
    idel[n] = d;
    ++n;
  }
  if (helmholtz) {
    feq_residual_pairs(iref, tau0, delta0, itau.data(), idel.data(), n, v.data());
  } else {
    for (int k = 0; k < n; ++k)
      v[k] = BWR_RESIDUAL_HELMHOLTZ(iref, itau[k], idel[k], tau0, delta0);
  }
  for (int k = 0; k < n; ++k)
    r.a[rs::at(itau[k], idel[k])] =
        v[k] / (std::pow(tau0, itau[k]) * std::pow(delta0, idel[k]));
  return r;
}

}  // namespace

void SETECS(int nread, int icomp, const CasNumber& hcas, PathText& href, ModelCode& hrefeos,
            int& ierr, ErrorText& herr) {
  if (nread <= 0) {
    ierr = 101;
    herr.assign("[SETECS error 101] illegal file specified; nread = " + fortran::i4(nread) +
                "; CAS no. = " + std::string(hcas.full()) + message_characters.null_char);
    ERROR_MESSAGE_TIDY(ierr, herr);
    return;
  }
  ierr = 0;
  herr.blank();
  if (!has_slot(icomp)) {
    report(102, "component slot out of range: " + fortran::i4(icomp) + " (1 to 20)", ierr,
           herr);
    return;
  }
  EosBlockReader in(nread, "SETECS");
  EcsModelData d;
  ModelCode cp0;
  PathText reference_file;
  ModelCode reference_model;
  double tc = 0.0, pc = 0.0, dc = 0.0;
  const bool read = in.values({&d.tmin}) && in.values({&d.tmax}) && in.values({&d.pmax}) &&
                    in.values({&d.dmax}) && in.code(cp0) && in.line(reference_file) &&
                    in.code(reference_model) && in.values({&d.reference_acentric_factor}) &&
                    in.values({&d.reference_critical_compressibility}) &&
                    in.values({&d.shape_acentric_factor}) && in.values({&tc}) &&
                    in.values({&pc}) && in.values({&dc});
  if (!read) {
    in.report_failure(ierr, herr);
    return;
  }
  if (!read_group(in, d.theta_temperature_terms, "theta temperature", ierr, herr) ||
      !read_group(in, d.theta_density_terms, "theta density", ierr, herr) ||
      !read_group(in, d.phi_temperature_terms, "phi temperature", ierr, herr) ||
      !read_group(in, d.phi_density_terms, "phi density", ierr, herr)) {
    if (ierr == 0) in.report_failure(ierr, herr);
    return;
  }
  // Only these models give the reference derivatives that the mapping needs.
  if (!known_reference(reference_model)) {
    report(103,
           "unknown equation of state (" + std::string(reference_model.full()) +
               ") for the reference fluid; use BWR or a Helmholtz (FE) model; CAS no. = " +
               std::string(hcas.full()),
           ierr, herr);
    return;
  }
  if (!(tc > 0.0 && pc > 0.0 && dc > 0.0)) {
    report(104, "critical constants must be positive; CAS no. = " + std::string(hcas.full()),
           ierr, herr);
    return;
  }

  data_of(icomp) = d;
  href = reference_file;
  hrefeos = reference_model;
  ComponentConstants& cc = component_constants;
  const int s = icomp;
  cc.gas_constant[s] = kGasConstant;
  if (component_selection.nc == 1 && s == 1) current_gas_constant.r = kGasConstant;
  cc.triple_point_pressure[s] = 0.0;
  cc.triple_point_vapour_density[s] = 0.0;
  cc.reserved_constant_1[s] = 0.0;
  cc.reserved_constant_2[s] = 0.0;
  cc.tcrit[s] = tc;
  cc.pcrit[s] = pc;
  cc.dcrit[s] = dc;
  cc.zcrit[s] = pc / (kGasConstant * tc * dc);
  reducing_parameters.tz[s] = tc;
  reducing_parameters.rhoz[s] = dc;
  eos_model_codes.cp0_code[s] = cp0;
  cc.tmeos[s] = d.tmin;
  cc.txeos[s] = d.tmax;
  cc.peos[s] = d.pmax;
  cc.deos[s] = d.dmax;
  cc.triple_point_liquid_density[s] = d.dmax;
}

double ECS_RESIDUAL_HELMHOLTZ(int icomp, int itau, int idel, double tau, double delta) {
  if (delta <= kZeroDensity || !(tau > 0.0)) return 0.0;
  if (!has_slot(icomp) || itau < 0 || idel < 0 || itau + idel > rs::kOrder) return kUnavailable;
  const int iref = -icomp;
  const ModelCode& code = eos_model_codes.eos_code[iref];
  if (!known_reference(code)) return kUnavailable;
  const bool helmholtz = helmholtz_reference(code);
  double tred0 = reducing_parameters.tz[iref], dred0 = reducing_parameters.rhoz[iref];
  if (!helmholtz) {
    double pred0 = 0.0;
    BWR_REDUCING_PARAMETERS(iref, tred0, pred0, dred0);
  }

  const EcsModelData& m = data_of(icomp);
  const ComponentConstants& cc = component_constants;
  const double dw = m.shape_acentric_factor - m.reference_acentric_factor;
  const rs::Series theta =
      shape_factor(m.theta_temperature_terms, m.theta_density_terms, dw, 1.0, tau, delta);
  const rs::Series phi =
      shape_factor(m.phi_temperature_terms, m.phi_density_terms, dw,
                   m.reference_critical_compressibility / cc.zcrit[icomp], tau, delta);
  // tau0 = Tred0 f / T and delta0 = rho h / Dred0 with f = theta Tc/Tc0, h = phi Dc0/Dc,
  // T = Tc/tau and rho = Dc delta.
  const rs::Series tau0 =
      (tred0 / cc.tcrit[iref]) * (rs::in_tau(tau, 1.0, 0.0, 0.0) * theta);
  const rs::Series delta0 =
      (cc.dcrit[iref] / dred0) * (rs::in_delta(delta, 1.0, 0.0, 0.0) * phi);
  // No conformal state: the reference fluid has nothing to give.
  if (!(tau0.value() > 0.0) || !(delta0.value() > kZeroDensity)) return 0.0;

  const int order = itau + idel;
  const ReferencePartials a =
      reference_partials(iref, helmholtz, order, tau0.value(), delta0.value());
  // alpha(tau0 + u, delta0 + v) = sum A_ab u^a v^b / (a! b!), u and v the increments.
  rs::Series u = tau0, v = delta0;
  u.c[0] = 0.0;
  v.c[0] = 0.0;
  const std::array<rs::Series, 4> up = {rs::constant(1.0), u, u * u, u * u * u};
  const std::array<rs::Series, 4> vp = {rs::constant(1.0), v, v * v, v * v * v};
  const std::size_t cell = rs::at(itau, idel);
  double sum = 0.0;
  for (int k = 0; k < rs::kTerms; ++k) {
    const int ia = rs::kExponents.m[k], ib = rs::kExponents.n[k];
    if (ia + ib > order) continue;
    const double weight = (up[ia] * vp[ib]).c[cell] / (rs::factorial(ia) * rs::factorial(ib));
    if (weight == 0.0) continue;
    if (!a.available[k]) return kUnavailable;
    sum += a.a[k] * weight;
  }
  const double plain = sum * rs::factorial(itau) * rs::factorial(idel);
  return plain * std::pow(tau, itau) * std::pow(delta, idel);
}

void ECS_REDUCING_PARAMETERS(int icomp, double& tred, double& pred, double& dred) {
  if (!SlotArray<double>::valid(icomp)) return;
  tred = component_constants.tcrit[icomp];
  pred = component_constants.pcrit[icomp];
  dred = component_constants.dcrit[icomp];
}

void install_ecs_equation() {
  installed::setup_services.ecs_eos = SETECS;
  installed::mixture_models.ecs_residual = ECS_RESIDUAL_HELMHOLTZ;
  installed::mixture_models.ecs_reducing = ECS_REDUCING_PARAMETERS;
}

}  // namespace vapron
