// Reader and evaluator of the Helmholtz-explicit equation of state. Every term is evaluated as
// a exp(E), E a sum of cached products (t ln tau, d ln delta, g delta^l), so that a new state
// costs two logarithms, a few powers and one exponential per term.
#include "properties/eos/feq_model.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/fortran_format.h"
#include "properties/api.h"
#include "properties/eos/eos_data_block.h"

namespace vapron {
namespace {

constexpr double kMinDelta = 1e-10;
constexpr double kTauTolerance = 1e-12;
constexpr double kDeltaTolerance = 1e-16;
constexpr double kTableTolerance = 1e-10;
// Terms whose exponent E leaves (-200, 100) are dropped.
constexpr double kLowestExponent = -200.0;
constexpr double kHighestExponent = 100.0;
constexpr double kSmallTerm = 1e-20;
constexpr double kNearOne = 1e-10;  // closest approach of a non-analytic term to tau, delta = 1

// Cells of the supported pairs (itau, idel), cell = 4 itau + idel.
constexpr unsigned kSupportedCells = 0x177Fu;

int normal_count(int s) { return std::clamp(feq_model_data.ntermf[s], 0, kMaxFeqTerms); }
int special_count(int s, int normal) {
  return std::clamp(feq_model_data.ncrt[s], 0,
                    std::min(kMaxFeqSpecialTerms, kMaxFeqTerms - normal));
}
int table_count(int n) { return std::clamp(n, 0, kMaxFeqTerms); }

bool is_gaussian(int s, int j) { return std::abs(feq_model_data.crt6[s][j]) < 1e-12; }

// x^e for a real exponent; the exponents of the data are mostly small integers.
double power(double x, double e) {
  if (e == 2.0) return x * x;
  if (e == 1.0) return x;
  if (e == 3.0) return x * x * x;
  if (e == 0.0) return 1.0;
  return std::pow(x, e);
}

double integer_power(double x, int n) {
  double r = 1.0;
  for (int i = 0; i < std::abs(n); ++i) r *= x;
  return n < 0 ? 1.0 / r : r;
}

// delta^l of the exponential factors, by multiplication for l = 1..4.
double delta_power(double delta, double l) {
  if (std::abs(l) < kSmallTerm) return 0.0;
  for (int n = 1; n <= 4; ++n)
    if (std::abs(l - n) < kSmallTerm) return integer_power(delta, n);
  return std::pow(delta, l);
}

// e^x inside the window of the term exponents, where neither overflow nor underflow can occur:
// x = (64 k + j) ln2/64 + r with |r| <= ln2/128, e^x = 2^k 2^(j/64) e^r, and e^r from its Taylor
// polynomial of degree 5 (truncation below 4e-17). Within two units in the last place.
const std::array<double, 64> kExp2Steps = [] {
  std::array<double, 64> steps{};
  for (int j = 0; j < 64; ++j) steps[j] = static_cast<double>(std::exp2(j / 64.0L));
  return steps;
}();

double window_exp(double x) {
  constexpr double kStepsPerLn2 = 92.33248261689366;          // 64 / ln 2
  constexpr double kStepHigh = 6.93147180369123816490e-01 / 64;  // n kStepHigh is exact
  constexpr double kStepLow = 1.90821492927058770002e-10 / 64;
  constexpr double kRound = 6755399441055744.0;  // 1.5 2^52: adding it rounds to an integer
  const double nd = (x * kStepsPerLn2 + kRound) - kRound;
  const auto n = static_cast<std::int64_t>(nd);
  const double r = (x - nd * kStepHigh) - nd * kStepLow;
  const double p = 1.0 + r * (1.0 + r * (1.0 / 2 + r * (1.0 / 6 + r * (1.0 / 24 + r / 120))));
  const auto two_k = std::bit_cast<double>(static_cast<std::uint64_t>((n >> 6) + 1023) << 52);
  return two_k * (kExp2Steps[static_cast<std::size_t>(n & 63)] * p);
}

double term_from_exponent(double a, double e) {
  return e > kLowestExponent && e < kHighestExponent ? a * window_exp(e) : 0.0;
}

void clear_cache(int s) {
  FeqEvaluationCache& c = feq_evaluation_cache;
  c.last_tau[s] = 0.0;
  c.last_delta[s] = 0.0;
  c.term_value[s].fill(0.0);
  c.t_ln_tau[s].fill(0.0);
  c.d_ln_delta[s].fill(0.0);
  c.g_delta_l[s].fill(0.0);
  c.result_valid[s].fill('0');
}

// ---- special terms ------------------------------------------------------------------------

// Refreshes the state of special term j (term k) and returns what it adds to
// t ln tau + d ln delta in the exponent of its value.
double refresh_gaussian(int s, int j, int k, double tau, double delta) {
  const FeqModelData& m = feq_model_data;
  FeqSpecialTermState& st = feq_model_data.special_term_state[s][j];
  const double u = delta - m.crt5[s][j], v = tau - m.crt4[s][j];
  const double l = m.dlif[s][k], mt = m.crt1[s][j];
  st = FeqSpecialTermState{};
  st.delta_difference = u;
  st.tau_difference = v;
  st.delta_part = m.crt2[s][j] * power(u, l);
  st.tau_part = m.crt3[s][j] * power(v, mt);
  st.gauss_delta_factor = l == 0.0 ? 0.0 : l * m.crt2[s][j] * delta * power(u, l - 1.0);
  st.gauss_tau_factor = mt == 0.0 ? 0.0 : mt * m.crt3[s][j] * tau * power(v, mt - 1.0);
  return st.delta_part + st.tau_part;
}

double away_from_zero(double x) {
  if (std::abs(x) >= kNearOne) return x;
  return x < 0.0 ? -kNearOne : kNearOne;
}

double refresh_non_analytic(int s, int j, int k, double tau, double delta) {
  const FeqModelData& m = feq_model_data;
  FeqSpecialTermState& st = feq_model_data.special_term_state[s][j];
  const double b = m.crt2[s][j], beta = m.crt3[s][j], A = m.crt4[s][j], C = m.crt5[s][j],
               D = m.crt6[s][j], B = m.crt7[s][j], ae = m.crt8[s][j];
  const int n = static_cast<int>(m.dlif[s][k]);
  const double d1 = away_from_zero(delta - 1.0), t1 = away_from_zero(1.0 - tau);
  st = FeqSpecialTermState{};
  st.delta_difference = d1;
  st.tau_difference = t1;
  st.delta_part = -C * integer_power(d1, n);
  st.tau_part = -D * integer_power(t1, n);

  const double ad = std::abs(d1), sign = d1 < 0.0 ? -1.0 : 1.0;
  const double root = std::pow(ad, 1.0 / beta);  // |delta1|^(1/beta)
  const double theta = t1 + A * root;
  const double dist = std::pow(d1 * d1, ae);  // |delta1|^(2 ae)
  const double big_delta = theta * theta + B * dist;
  if (!(big_delta > 0.0)) {
    st.delta_b = 0.0;  // no finite value: the term is dropped
    return -std::numeric_limits<double>::infinity();
  }
  const double ln_delta = std::log(big_delta);
  const double dd = sign * (2.0 * A * theta / beta * root / ad + 2.0 * B * ae * dist / ad);
  const double ddd = 2.0 * (A / beta) * (A / beta) * (root / ad) * (root / ad) +
                     2.0 * B * ae * (2.0 * ae - 1.0) * dist / (ad * ad) +
                     (1.0 / beta - 1.0) * (2.0 * A * theta / beta) * root / (ad * ad);
  const double inv = 1.0 / big_delta;
  st.delta_b = std::exp(b * ln_delta);
  st.delta_b_d = b * inv * dd;
  st.delta_b_dd = b * (inv * ddd + (b - 1.0) * inv * inv * dd * dd);
  st.delta_b_t = -2.0 * theta * b * inv;
  st.delta_b_tt = b * (2.0 * inv + 4.0 * theta * theta * (b - 1.0) * inv * inv);
  st.delta_b_td = b * ((b - 1.0) * inv * inv * (-2.0 * theta) * dd -
                       sign * (2.0 * A / beta) * (root / ad) * inv);
  return st.delta_part + st.tau_part + (m.feq_skip_delta_factor[s] != kFalse ? 0.0 : b * ln_delta);
}

// ---- refresh --------------------------------------------------------------------------------

void refresh(int s, double tau, double delta, bool same_tau, bool same_delta) {
  const FeqModelData& m = feq_model_data;
  FeqEvaluationCache& c = feq_evaluation_cache;
  c.result_valid[s].fill('0');
  if (!same_tau) {
    c.last_tau[s] = tau;
    const double ln_tau = std::log(tau);
    const int n = table_count(m.unique_t_count[s]);
    for (int i = 0; i < n; ++i) c.t_ln_tau[s][i] = m.unique_t[s][i] * ln_tau;
  }
  if (!same_delta) {
    c.last_delta[s] = delta;
    const double ln_delta = std::log(delta);
    const int nd = table_count(m.unique_d_count[s]);
    for (int i = 0; i < nd; ++i) c.d_ln_delta[s][i] = m.unique_d[s][i] * ln_delta;
    const int nl = table_count(m.unique_l_count[s]);
    for (int i = 0; i < nl; ++i)
      c.g_delta_l[s][i] = m.unique_g[s][i] * delta_power(delta, m.unique_l[s][i]);
  }

  const FeqTermValues& tl = c.t_ln_tau[s];
  const FeqTermValues& dl = c.d_ln_delta[s];
  const FeqTermValues& gl = c.g_delta_l[s];
  const FeqTermIndexes& tm = m.t_map[s];
  const FeqTermIndexes& dm = m.d_map[s];
  const FeqTermIndexes& lm = m.l_map[s];
  const FeqTermValues& a = m.afeq[s];
  FeqTermValues& value = c.term_value[s];
  const int ne = normal_count(s), ns = special_count(s, ne);
  double alphar = 0.0;
  for (int k = 0; k < ne; ++k) {
    value[k] = term_from_exponent(a[k], tl[tm[k]] + dl[dm[k]] - gl[lm[k]]);
    alphar += value[k];
  }
  for (int j = 0; j < ns; ++j) {
    const int k = ne + j;
    const double parts = is_gaussian(s, j) ? refresh_gaussian(s, j, k, tau, delta)
                                           : refresh_non_analytic(s, j, k, tau, delta);
    value[k] = term_from_exponent(a[k], tl[tm[k]] + dl[dm[k]] + parts);
    alphar += value[k];
  }
  c.result[s][0][0] = alphar;
  c.result_valid[s][0] = '1';
}

// ---- derivatives ------------------------------------------------------------------------------
// Each term contributes T_k times a factor; factors of order 1..3 in one variable, mixed pairs
// by the product of the single-variable factors.

template <int I>
double power_tau_factor(double t) {
  if constexpr (I == 1) return t;
  if constexpr (I == 2) return t * (t - 1.0);
  if constexpr (I == 3) return t * (t - 1.0) * (t - 2.0);
  return 1.0;
}

template <int J>
double power_delta_factor(double d, double l, double x) {
  const double q = d - l * x;
  if constexpr (J == 1) return q;
  if constexpr (J == 2) return q * (q - 1.0) - l * l * x;
  if constexpr (J == 3)
    return d * (d - 1.0) * (d - 2.0) + l * x *
                                           ((6.0 - 3.0 * d - 3.0 * l) * d + (3.0 - l) * l - 2.0 +
                                            (3.0 * (d - 1.0 + l) - l * x) * l * x);
  return 1.0;
}

// Sum of f(k), k < n, in four interleaved partial sums, so that the additions do not wait on
// each other.
template <class F>
double interleaved_sum(int n, F f) {
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  int k = 0;
  for (; k + 4 <= n; k += 4) {
    s0 += f(k);
    s1 += f(k + 1);
    s2 += f(k + 2);
    s3 += f(k + 3);
  }
  for (; k < n; ++k) s0 += f(k);
  return (s0 + s1) + (s2 + s3);
}

template <int I, int J>
double power_terms_sum(int s, int ne) {
  const FeqModelData& m = feq_model_data;
  const FeqEvaluationCache& c = feq_evaluation_cache;
  const FeqTermValues& value = c.term_value[s];
  const FeqTermValues& t = m.tifeq[s];
  const FeqTermValues& d = m.difeq[s];
  const FeqTermValues& l = m.dlif[s];
  const FeqTermValues& gl = c.g_delta_l[s];
  const FeqTermIndexes& lm = m.l_map[s];
  return interleaved_sum(ne, [&](int k) {
    const double w =
        value[k] * power_tau_factor<I>(t[k]) * power_delta_factor<J>(d[k], l[k], gl[lm[k]]);
    if constexpr (I > 0 && J > 0)
      return std::abs(value[k]) > kSmallTerm ? w : 0.0;
    else
      return w;
  });
}

// Factor of order n in one variable x of a Gaussian term exp(c w^p) x^e with w = x - centre:
// h = e + first, first = p c x w^(p-1).
double gaussian_factor(int n, double e, double first, double c, double p, double x, double w) {
  if (n == 0) return 1.0;
  const double h = e + first;
  if (n == 1) return h;
  const double k2 = c * p * (p - 1.0);
  const double s2 = k2 == 0.0 ? 0.0 : k2 * x * x * power(w, p - 2.0);
  if (n == 2) return h * h - e + s2;
  const double k3 = k2 * (p - 2.0);
  const double s3 = k3 == 0.0 ? 0.0 : k3 * x * x * x * power(w, p - 3.0);
  return h * h * h + 2.0 * e + s3 + 3.0 * h * (s2 - e);
}

double gaussian_contribution(int s, int j, int k, int itau, int idel, double tau, double delta) {
  const FeqModelData& m = feq_model_data;
  const FeqSpecialTermState& st = m.special_term_state[s][j];
  const double value = feq_evaluation_cache.term_value[s][k];
  if (itau > 0 && idel > 0 && !(std::abs(value) > kSmallTerm)) return 0.0;
  const double ft = gaussian_factor(itau, m.tifeq[s][k], st.gauss_tau_factor, m.crt3[s][j],
                                    m.crt1[s][j], tau, st.tau_difference);
  const double fd = gaussian_factor(idel, m.difeq[s][k], st.gauss_delta_factor, m.crt2[s][j],
                                    m.dlif[s][k], delta, st.delta_difference);
  return value * ft * fd;
}

// The non-analytic factors (their third orders are 0).
double non_analytic_contribution(int s, int j, int k, int itau, int idel, double tau,
                                 double delta) {
  const FeqModelData& m = feq_model_data;
  const FeqSpecialTermState& st = m.special_term_state[s][j];
  const double value = feq_evaluation_cache.term_value[s][k];
  if (value == 0.0 || itau == 3 || idel == 3) return 0.0;
  const double t = m.tifeq[s][k], d = m.difeq[s][k];
  const int n = static_cast<int>(m.dlif[s][k]);
  const double C = m.crt5[s][j], D = m.crt6[s][j];
  const double d1 = st.delta_difference, t1 = st.tau_difference;
  const double e_d = -n * C * integer_power(d1, n - 1);
  const double e_dd = -n * (n - 1) * C * integer_power(d1, n - 2);
  const double e_t = n * D * integer_power(t1, n - 1);
  const double e_tt = -n * (n - 1) * D * integer_power(t1, n - 2);
  const double p_d = d / delta + e_d, p_t = t / tau + e_t;
  const double r1 = st.delta_b_d, r2 = st.delta_b_dd, s1 = st.delta_b_t, s2 = st.delta_b_tt;

  const double fd1 = d + delta * e_d + delta * r1;
  if (itau == 1 && idel == 1)
    return value * ((t + tau * e_t) * fd1 + tau * delta * (st.delta_b_td + p_d * s1));
  if (itau > 0 && idel > 0 && !(std::abs(value) > kSmallTerm)) return 0.0;
  double f = 1.0;
  if (idel == 1) f *= fd1;
  if (idel == 2)
    f *= delta * delta * (p_d * p_d - d / (delta * delta) + e_dd + 2.0 * p_d * r1 + r2);
  if (itau == 1) f *= t + tau * e_t + tau * s1;
  if (itau == 2) f *= tau * tau * (p_t * p_t - t / (tau * tau) + e_tt + 2.0 * p_t * s1 + s2);
  return value * f;
}

double derivative(int s, int itau, int idel) {
  const FeqEvaluationCache& c = feq_evaluation_cache;
  const double tau = c.last_tau[s], delta = c.last_delta[s];
  const int ne = normal_count(s), ns = special_count(s, ne);
  double sum = 0.0;
  switch (4 * itau + idel) {
    case 0:
      sum = power_terms_sum<0, 0>(s, ne);
      break;
    case 1:
      sum = power_terms_sum<0, 1>(s, ne);
      break;
    case 2:
      sum = power_terms_sum<0, 2>(s, ne);
      break;
    case 3:
      sum = power_terms_sum<0, 3>(s, ne);
      break;
    case 4:
      sum = power_terms_sum<1, 0>(s, ne);
      break;
    case 5:
      sum = power_terms_sum<1, 1>(s, ne);
      break;
    case 6:
      sum = power_terms_sum<1, 2>(s, ne);
      break;
    case 8:
      sum = power_terms_sum<2, 0>(s, ne);
      break;
    case 9:
      sum = power_terms_sum<2, 1>(s, ne);
      break;
    case 10:
      sum = power_terms_sum<2, 2>(s, ne);
      break;
    case 12:
      sum = power_terms_sum<3, 0>(s, ne);
      break;
    default:
      break;
  }
  for (int j = 0; j < ns; ++j) {
    const int k = ne + j;
    sum += is_gaussian(s, j) ? gaussian_contribution(s, j, k, itau, idel, tau, delta)
                             : non_analytic_contribution(s, j, k, itau, idel, tau, delta);
  }
  return sum;
}

// Index of x among the first n entries of table within the tolerance, or -1.
int find_entry(const FeqTermValues& table, int n, double x) {
  for (int i = 0; i < n; ++i)
    if (std::abs(x - table[i]) < kTableTolerance) return i;
  return -1;
}

// The first entry that matches wins; a new value goes to the end of its table (a full table,
// which only values that match nothing can fill, keeps its last entry).
int shared_entry(FeqTermValues& table, int& n, double x) {
  const int i = find_entry(table, n, x);
  if (i >= 0) return i;
  if (n == kMaxFeqTerms) return n - 1;
  table[n] = x;
  return n++;
}

void store_reader_failure(int s) {
  feq_model_data.ntermf[s] = 0;
  feq_model_data.ncrt[s] = 0;
}

}  // namespace

void invalidate_feq_evaluation_states() {
  feq_evaluation_cache.last_tau.fill(0.0);
  feq_evaluation_cache.last_delta.fill(0.0);
}

void BUILD_FEQ_EXPONENT_TABLES(int icomp) {
  if (!SlotArray<int>::valid(icomp)) return;
  FeqModelData& m = feq_model_data;
  const int s = icomp;
  const int n = std::clamp(m.ntermf[s] + m.ncrt[s], 0, kMaxFeqTerms);
  m.unique_t[s][0] = m.tifeq[s][0];
  m.unique_d[s][0] = m.difeq[s][0];
  m.unique_l[s][0] = m.dlif[s][0];
  m.unique_g[s][0] = m.gfeq[s][0];
  int nt = 1, nd = 1, nl = 1;
  for (int k = 0; k < n; ++k) {
    m.t_map[s][k] = shared_entry(m.unique_t[s], nt, m.tifeq[s][k]);
    m.d_map[s][k] = shared_entry(m.unique_d[s], nd, m.difeq[s][k]);
    int i = 0;
    while (i < nl && !(std::abs(m.dlif[s][k] - m.unique_l[s][i]) < kTableTolerance &&
                       std::abs(m.gfeq[s][k] - m.unique_g[s][i]) < kTableTolerance))
      ++i;
    if (i == nl && nl == kMaxFeqTerms) {
      i = nl - 1;
    } else if (i == nl) {
      m.unique_l[s][nl] = m.dlif[s][k];
      m.unique_g[s][nl] = m.gfeq[s][k];
      ++nl;
    }
    m.l_map[s][k] = i;
  }
  m.unique_t_count[s] = nt;
  m.unique_d_count[s] = nd;
  m.unique_l_count[s] = nl;
}

void SETFEQ(int nread, int icomp, const FixedText<12>& /*hcas*/, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  for (int s = kMinSlot; s <= kMaxSlot; ++s) clear_cache(s);
  EosBlockReader in(nread, "SETFEQ");
  if (!SlotArray<int>::valid(icomp)) {
    in.report("component slot out of range", ierr, herr);
    return;
  }
  FeqModelData& m = feq_model_data;
  ComponentConstants& cc = component_constants;
  const int s = icomp;
  m.feq_skip_delta_factor[s] = kTrue;
  if (nread <= 0) {
    ierr = 1;
    herr.assign(std::string("[SETFEQ error] fluid input to SETFEQ not found") +
                message_characters.null_char);
    ERROR_MESSAGE_TIDY(ierr, herr);
    return;
  }

  EosBlockHead h;
  if (!in.head(h)) {
    store_reader_failure(s);
    in.report_failure(ierr, herr);
    return;
  }
  m.tminfeq[s] = h.tmin;
  m.tmaxfeq[s] = h.tmax;
  m.pmaxfeq[s] = h.pmax;
  cc.deos[s] = h.dmax;
  eos_model_codes.cp0_code[s] = h.cp0_code;
  cc.wmas[s] = m.wmfeq[s] = h.molar_mass;
  cc.ttpn[s] = h.ttp;
  m.ptpfeq[s] = h.ptp;
  m.dtpfeq[s] = h.dtp;
  cc.tnbp[s] = h.tnbp;
  cc.accen[s] = h.accen;
  m.tcfeq[s] = cc.tcrit[s] = h.tc;
  m.pcfeq[s] = cc.pcrit[s] = h.pc;
  m.rhocfeq[s] = cc.dcrit[s] = h.dc;
  cc.triple_point_pressure[s] = h.ptp;
  cc.triple_point_liquid_density[s] = h.dtp;
  cc.triple_point_vapour_density[s] = 0.0;
  cc.reserved_constant_1[s] = 0.0;
  cc.reserved_constant_2[s] = 0.0;

  int ntermf = 0, ncfeq = 0, ncrt = 0, r1 = 0, r2 = 0, r3 = 0;
  if (!in.values({&m.t0feq[s], &m.rho0feq[s]})) {
    store_reader_failure(s);
    in.report_failure(ierr, herr);
    return;
  }
  reducing_parameters.tz[s] = m.t0feq[s];
  reducing_parameters.rhoz[s] = m.rho0feq[s];
  if (!in.values({&m.rfeq[s]})) {
    store_reader_failure(s);
    in.report_failure(ierr, herr);
    return;
  }
  cc.gas_constant[s] = m.rfeq[s];
  cc.zcrit[s] = m.pcfeq[s] / (m.rfeq[s] * m.tcfeq[s] * m.rhocfeq[s]);
  if (component_selection.nc == 1 && s == 1) current_gas_constant.r = m.rfeq[s];

  if (!in.values({&ntermf, &ncfeq, &ncrt, &r1, &r2, &r3})) {
    store_reader_failure(s);
    in.report_failure(ierr, herr);
    return;
  }
  if (ntermf < 0 || ncrt < 0 || ncrt > kMaxFeqSpecialTerms || ntermf > kMaxFeqTerms - ncrt) {
    store_reader_failure(s);
    in.report("term counts out of range: ntermf =" + fortran::i4(ntermf) +
                  ", ncrt =" + fortran::i4(ncrt) + " (ntermf + ncrt <= 56, ncrt <= 20)",
              ierr, herr);
    return;
  }
  m.ntermf[s] = ntermf;
  m.ncfeq[s] = ncfeq;
  m.ncrt[s] = ncrt;
  m.reserved_count_1[s] = r1;
  m.reserved_count_2[s] = r2;
  m.reserved_count_3[s] = r3;

  for (int k = 0; k < ntermf; ++k) {
    m.gfeq[s][k] = 1.0;
    const bool ok = ncfeq == 5
                        ? in.values({&m.afeq[s][k], &m.tifeq[s][k], &m.difeq[s][k], &m.dlif[s][k],
                                     &m.gfeq[s][k]})
                        : in.values({&m.afeq[s][k], &m.tifeq[s][k], &m.difeq[s][k], &m.dlif[s][k]});
    if (!ok) {
      store_reader_failure(s);
      in.report_failure(ierr, herr);
      return;
    }
  }
  for (int j = 0; j < ncrt; ++j) {
    const int k = ntermf + j;
    m.gfeq[s][k] = 0.0;
    if (!in.values({&m.afeq[s][k], &m.tifeq[s][k], &m.difeq[s][k], &m.dlif[s][k], &m.crt1[s][j],
                    &m.crt2[s][j], &m.crt3[s][j], &m.crt4[s][j], &m.crt5[s][j], &m.crt6[s][j],
                    &m.crt7[s][j], &m.crt8[s][j]})) {
      store_reader_failure(s);
      in.report_failure(ierr, herr);
      return;
    }
    if (std::abs(m.crt6[s][j]) > 1e-20 && std::abs(m.crt7[s][j]) > 1e-20 &&
        std::abs(m.crt8[s][j]) > 1e-20)
      m.feq_skip_delta_factor[s] = kFalse;
  }

  BUILD_FEQ_EXPONENT_TABLES(s);
  cc.tmeos[s] = m.tminfeq[s];
  cc.txeos[s] = m.tmaxfeq[s];
  cc.peos[s] = m.pmaxfeq[s];
}

double FEQ_RESIDUAL_HELMHOLTZ(int icomp, int itau, int idel, double tau, double delta) {
  if (delta <= kMinDelta || !(tau > 0.0)) return 0.0;
  if (itau < 0 || idel < 0 || itau > 3 || idel > 3) return 0.0;
  const int cell = 4 * itau + idel;
  if (((kSupportedCells >> cell) & 1u) == 0 || !SlotArray<int>::valid(icomp)) return 0.0;
  FeqEvaluationCache& c = feq_evaluation_cache;
  const int s = icomp;
  const bool same_tau = c.last_tau[s] != 0.0 && std::abs(tau - c.last_tau[s]) < kTauTolerance;
  const bool same_delta =
      c.last_delta[s] != 0.0 && std::abs(delta - c.last_delta[s]) < kDeltaTolerance;
  if (same_tau && same_delta) {
    if (c.result_valid[s][cell] == '1') return c.result[s][itau][idel];
  } else {
    refresh(s, tau, delta, same_tau, same_delta);
    if (cell == 0) return c.result[s][0][0];
  }
  const double value = derivative(s, itau, idel);
  c.result[s][itau][idel] = value;
  c.result_valid[s][cell] = '1';
  return value;
}

void FEQ_REDUCING_PARAMETERS(int icomp, double& tred, double& dred) {
  if (!SlotArray<double>::valid(icomp)) return;
  tred = feq_model_data.t0feq[icomp];
  dred = feq_model_data.rho0feq[icomp];
}

void FEQ_CRITICAL_PARAMETERS(int icomp, double& tc, double& pc, double& dc) {
  if (!SlotArray<double>::valid(icomp)) return;
  tc = feq_model_data.tcfeq[icomp];
  pc = feq_model_data.pcfeq[icomp];
  dc = feq_model_data.rhocfeq[icomp];
}

}  // namespace vapron
