// Reducing temperature and volume of a mixture and their composition derivatives.
#include <algorithm>
#include <cmath>

#include "platform/thread_state.h"
#include "properties/mixtures/api.h"
#include "properties/mixtures/mixture_parameters.h"
#include "properties/setup/api.h"
#include "properties/storage.h"

namespace vapron {
namespace {

// Sums pure-component reducing temperatures and volumes over the composition, adds a term for each
// pair according to its mixing rule, and inverts the volume sum to get the reducing density.
// RDXHMX chooses by order between this evaluation, a quadratic form and the analytic composition
// derivatives, which exist for the KW rule alone. Component numbers start at 1 while x starts at
// 0. The pair table, reducing parameters and model codes are shared state that must be set up
// beforehand; they are only read here.
constexpr double kSmallestSum = 5e-13;
constexpr double kFallbackT = 100.0;   // K
constexpr double kFallbackD = 10.0;    // mol/L

enum class Rule { kw, lj, tr1, lin, lm, other };

// First two characters for KW, LJ and LM, all three for TR1 and LIN, in this order.
Rule rule_of(const MixingRuleCode& code) {
  if (code.starts_with("KW")) return Rule::kw;
  if (code.starts_with("LJ")) return Rule::lj;
  if (code == "TR1") return Rule::tr1;
  if (code == "LIN") return Rule::lin;
  if (code.starts_with("LM")) return Rule::lm;
  return Rule::other;
}

// The clamp keeps the component loops inside the fixed-size tables.
int component_count() { return std::clamp(component_selection.nc, 0, kMaxComponents); }

// Looks at the mixture code alone, not at the codes of the components.
bool peng_robinson_in_effect() { return eos_model_codes.heos.starts_with("PR"); }

// (1/4)(rho_i^(-1/3) + rho_j^(-1/3))^3, the pair's volume factor.
double volume_factor(double rho_i, double rho_j) {
  // Equal densities give 2/rho: at 10 mol/L the result is 0.2 L/mol, the sum of the two molar
  // volumes, so a pair of equals with unit parameters has no excess volume.
  const double c = std::pow(rho_i, -1.0 / 3.0) + std::pow(rho_j, -1.0 / 3.0);
  return 0.25 * c * c * c;
}

void report(int code, const char* text, int& ierr, ErrorText& herr) {
  ierr = code;
  herr.assign(text);
  ERROR_MESSAGE_TIDY(ierr, herr);
}

void report_rule_missing(int& ierr, ErrorText& herr) {
  report(190, "[RDXHMX error 190] Mixing rule not found for i,j", ierr, herr);
}
void report_no_derivative(int& ierr, ErrorText& herr) {
  report(191, "[RDXHMX error 191] Derivative not available", ierr, herr);
}

// Both results fall back together when either sum is near zero, as for a composition without
// positive fractions; this avoids dividing by a vanishing volume.
void close_sums(double st, double sv, double& tr, double& rhor) {
  if (std::abs(st) > kSmallestSum && std::abs(sv) > kSmallestSum) {
    tr = st;
    rhor = 1.0 / sv;
  } else {
    tr = kFallbackT;
    rhor = kFallbackD;
  }
}

// The KW term c x_i x_j s / (b_i^2 x_i + b_j^2 x_j) of one reducing value, with the beta of
// the smaller index first.
double kw_excess(double c, double beta_i, double beta_j, double xi, double xj) {
  // c already contains beta_i * beta_j, so only the ratio of the betas matters. The denominator is
  // positive for positive fractions and nonzero betas, which is why callers skip fractions that
  // are not positive.
  return c * xi * xj * (xi + xj) / (beta_i * beta_i * xi + beta_j * beta_j * xj);
}

// Whether a pair's rule was not evaluated; the message is the same for every such pair.
bool zero_order(const double* x, double& tr, double& rhor) {
  const BinaryPairTable& pairs = thread_record(binary_pair_table);
  const ReducingParameters& red = thread_record(reducing_parameters);
  const int nc = component_count();
  const bool pr = peng_robinson_in_effect();
  double st = 0.0, sv = 0.0;
  bool missing = false;
  for (int i = 1; i <= nc; ++i) {
    const double xi = x[i - 1];
    // Written as a negation so that NaN is skipped along with zero and negative fractions.
    if (!(xi > 0.0)) continue;
    const double ti = red.tz[i], vi = 1.0 / red.rhoz[i];
    st += xi * ti;
    sv += xi * vi;
    for (int j = i + 1; j <= nc; ++j) {
      const double xj = x[j - 1];
      if (!(xj > 0.0)) continue;
      const double tj = red.tz[j], vj = 1.0 / red.rhoz[j];
      const MixingRuleValues& p = pairs.pair_parameter[i - 1][j - 1];
      const MixingRuleValues& r = pairs.pair_parameter_reverse[i - 1][j - 1];
      const double xx = xi * xj;
      Rule rule = rule_of(pairs.mixing_rule[i - 1][j - 1]);
      // Under Peng-Robinson only LIN and LM are evaluated; a pair with another rule counts as
      // missing.
      if (pr && (rule == Rule::kw || rule == Rule::lj || rule == Rule::tr1)) rule = Rule::other;
      switch (rule) {
        case Rule::kw:
          // Subtracting xx * (ti + tj) turns the linear sum into the sum of x_i^2 T_i when the
          // fractions add to 1. With 200 K and 400 K, fractions of 0.5 and unit parameters, 300 +
          // 141.42 - 150 gives 291.42 K.
          st += kw_excess(2.0 * p[0] * r[0] * p[1] * std::sqrt(ti * tj), p[0], r[0], xi, xj) -
                xx * (ti + tj);
          sv += kw_excess(p[2] * r[2] * p[3] * volume_factor(red.rhoz[i], red.rhoz[j]), p[2],
                          r[2], xi, xj) -
                xx * (vi + vj);
          break;
        case Rule::lj:
          st += p[0] * std::pow(xi, p[3]) * std::pow(xj, p[4]);
          sv += p[1] * xx;
          break;
        case Rule::tr1: {
          // The term is not symmetric in the two components, so the flag tells which of them
          // supplies the fraction raised to a power.
          const double xa = special_mixture_flags->ammonia_water_order == 2 ? xj : xi;
          st += ((1.0 - std::pow(xa, p[2])) * p[0] * xa - xx) * (ti + tj);
          sv += ((1.0 - std::pow(xa, p[3])) * p[1] * xa - xx) * (vi + vj);
          break;
        }
        case Rule::lin:
          // A parameter of 1 makes the pair term vanish and leaves the plain mole-fraction
          // average.
          st += (p[0] - 1.0) * (ti + tj) * xx;
          sv += (p[1] - 1.0) * (vi + vj) * xx;
          break;
        case Rule::lm:
          st += (p[0] - 1.0) * std::pow(xi, p[3]) * std::pow(xj, p[4]) * (ti + tj);
          sv += (p[1] - 1.0) * (vi + vj) * xx;
          break;
        case Rule::other:
          // The pair adds nothing, but the loop goes on, so tr and rhor are still set from the
          // remaining terms.
          missing = true;
          break;
      }
    }
  }
  close_sums(st, sv, tr, rhor);
  return missing;
}

// The form the rule of pair (1, 2) selects for the whole mixture.
void quadratic_form(const double* x, double& tr, double& rhor) {
  const BinaryPairTable& pairs = thread_record(binary_pair_table);
  const ReducingParameters& red = thread_record(reducing_parameters);
  const int nc = component_count();
  // With fewer than two components, or another rule on this pair, both sums stay zero and
  // close_sums returns the fallback values.
  const Rule rule = nc >= 2 ? rule_of(pairs.mixing_rule[0][1]) : Rule::other;
  double st = 0.0, sv = 0.0;
  if (rule == Rule::kw || rule == Rule::lj) {
    for (int i = 1; i <= nc; ++i) {
      const double xi = x[i - 1];
      if (!(xi > 0.0)) continue;
      const double ti = red.tz[i], vi = 1.0 / red.rhoz[i];
      // KW uses squared fractions because its pair terms here lack the subtraction made in
      // zero_order; LJ keeps the linear base. For KW the two forms agree when the fractions add to
      // 1, but they differ as functions of independent fractions.
      st += rule == Rule::kw ? xi * xi * ti : xi * ti;
      sv += rule == Rule::kw ? xi * xi * vi : xi * vi;
      for (int j = i + 1; j <= nc; ++j) {
        const double xj = x[j - 1];
        if (!(xj > 0.0)) continue;
        const MixingRuleValues& p = pairs.pair_parameter[i - 1][j - 1];
        const MixingRuleValues& r = pairs.pair_parameter_reverse[i - 1][j - 1];
        if (rule == Rule::kw) {
          st += kw_excess(2.0 * p[0] * r[0] * p[1] * std::sqrt(ti * red.tz[j]), p[0], r[0], xi,
                          xj);
          sv += kw_excess(p[2] * r[2] * p[3] * volume_factor(red.rhoz[i], red.rhoz[j]), p[2],
                          r[2], xi, xj);
        } else {
          st += p[0] * std::pow(xi, p[3]) * std::pow(xj, p[4]);
          sv += p[1] * xi * xj;
        }
      }
    }
  }
  close_sums(st, sv, tr, rhor);
}

// Composition factor of the KW term of pair (i, k) for one reducing value; beta_a belongs to
// the smaller index of the two.
double kw_factor(int order, int i, int k, int l, double beta_a, double beta_b, const double* x) {
  // Differentiates x_i x_k (x_i + x_k) / e with every fraction independent, where e is the KW
  // denominator. The pair constant is left to the caller.
  const double xi = x[i - 1], xk = x[k - 1];
  const double ca = beta_a * beta_a, cb = beta_b * beta_b;
  const bool k_first = k < i;
  const double e = k_first ? ca * xk + cb * xi : ca * xi + cb * xk;
  const double o = (k_first ? ca : cb) / e;  // x_k's share of the denominator
  const double m = (k_first ? cb : ca) / e;  // x_i's share
  const double s = xi + xk;
  switch (order) {
    case 1:
      return xi / e * (s + xk * (1.0 - o * s));
    case 2:
      return xi / e * (1.0 - o * s) * (2.0 - 2.0 * o * xk);
    default:  // 11
      // A mixed derivative in x_k and x_l receives a contribution only from the pair (k, l).
      if (i != l) return 0.0;
      // o and m grow as 1/e; only the products o s, o xi and m xi stay bounded, so the
      // bracket is formed from them (o m alone overflows for two tiny fractions).
      return (xk * (1.0 - o * s - o * xi - m * xi + 2.0 * (o * s) * (m * xi)) + s +
              xi * (1.0 - m * s)) / e;
  }
}

void derivatives(int order, int k, int l, const double* x, double& dt, double& dv, int& ierr,
                 ErrorText& herr) {
  const int nc = component_count();
  const bool known_order = order == 1 || order == 2 || order == 11;
  // l is checked for the mixed order alone, since the other orders do not use it.
  const bool in_range = k >= 1 && k <= nc && (order != 11 || (l >= 1 && l <= nc));
  if (peng_robinson_in_effect() || !known_order || !in_range) {
    report_no_derivative(ierr, herr);
    return;
  }
  const BinaryPairTable& pairs = thread_record(binary_pair_table);
  const ReducingParameters& red = thread_record(reducing_parameters);
  double sum_t = 0.0, sum_v = 0.0;
  // A component that is absent gets zero derivatives and no error. The error returns leave dt and
  // dv as the caller had them.
  if (x[k - 1] > 0.0) {
    for (int i = 1; i <= nc; ++i) {
      if (!(x[i - 1] > 0.0)) continue;
      if (i == k) {
        const double tk = red.tz[k], vk = 1.0 / red.rhoz[k];
        if (order == 1) {
          // The diagonal part comes from x_k^2 T_k, so these are derivatives of the quadratic
          // form, not of the linear sum in zero_order.
          sum_t += 2.0 * x[k - 1] * tk;
          sum_v += 2.0 * x[k - 1] * vk;
        } else if (order == 2) {
          sum_t += 2.0 * tk;
          sum_v += 2.0 * vk;
        }
        continue;
      }
      const MixingRuleCode& code = pairs.mixing_rule[i - 1][k - 1];
      if (code == "i=j") continue;
      if (rule_of(code) != Rule::kw) {
        // Another rule has no derivatives; none is taken from another form.
        report_no_derivative(ierr, herr);
        return;
      }
      // kw_factor assigns p to the smaller index even when i > k, so the table entry for either
      // order of a pair must hold its values in that sense.
      const MixingRuleValues& p = pairs.pair_parameter[i - 1][k - 1];
      const MixingRuleValues& r = pairs.pair_parameter_reverse[i - 1][k - 1];
      const double ct = 2.0 * p[0] * r[0] * p[1] * std::sqrt(red.tz[i] * red.tz[k]);
      const double cv = p[2] * r[2] * p[3] * volume_factor(red.rhoz[i], red.rhoz[k]);
      sum_t += ct * kw_factor(order, i, k, l, p[0], r[0], x);
      sum_v += cv * kw_factor(order, i, k, l, p[2], r[2], x);
    }
  }
  // dv is the derivative of the reducing volume, in L/mol per fraction, not of the density.
  dt = sum_t;
  dv = sum_v;
}

}  // namespace

void RDXHMX(int iorder, int icomp, int jcomp, const double* x, double& tr, double& rhor,
            int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  // For positive orders tr and rhor carry the derivatives of temperature and volume. A caller
  // wanting the density derivative has to multiply the volume derivative by -rhor^2, with rhor
  // from an evaluation of order -1.
  if (iorder == -1)
    quadratic_form(x, tr, rhor);
  else if (iorder <= 0) {
    if (zero_order(x, tr, rhor)) report_rule_missing(ierr, herr);
  }
  else
    derivatives(iorder, icomp, jcomp, x, tr, rhor, ierr, herr);
}

void HMX_REDUCING_PARAMETERS(const double* x, double& tr, double& rhor) {
  // The missing-rule result is dropped, so a caller that needs to know about it must use RDXHMX.
  zero_order(x, tr, rhor);
}

}  // namespace vapron
