// Reader and evaluator of the Helmholtz-explicit equation of state. Every term is evaluated as
// a exp(E), E a sum of cached products (t ln tau, d ln delta, g delta^l), so that a new state
// costs two logarithms, a few powers and one exponential per term.
#include "properties/eos/feq_model.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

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
constexpr double kExponentTolerance = 1e-20;  // l taken as 0, 1, 2, 3 or 4 within this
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
  if (std::abs(l) < kExponentTolerance) return 0.0;
  for (int n = 1; n <= 4; ++n)
    if (std::abs(l - n) < kExponentTolerance) return integer_power(delta, n);
  return std::pow(delta, l);
}

// e^x inside the window of the term exponents, where it can neither overflow nor underflow:
// x = (256 k + j) ln2/256 + r with |r| <= ln2/512, so e^x = 2^k 2^(j/256) (1 + q) with q from
// the Taylor polynomial of e^r - 1 of degree 4 (truncation below 4e-17). Within 1.5 units in
// the last place, and about twice as fast as the library function, which must handle every x.
const std::array<double, 256> kExp2Steps = [] {
  std::array<double, 256> steps{};
  for (int j = 0; j < 256; ++j) steps[j] = static_cast<double>(std::exp2(j / 256.0L));
  return steps;
}();

double window_exp(double x) {
  constexpr double kStepsPerLn2 = 369.3299304675746;              // 256 / ln 2
  constexpr double kStepHigh = 6.93147180369123816490e-01 / 256;  // n kStepHigh is exact
  constexpr double kStepLow = 1.90821492927058770002e-10 / 256;
  constexpr double kRound = 6755399441055744.0;  // 1.5 2^52: adding it rounds to an integer
  const double z = x * kStepsPerLn2 + kRound;    // n in its low bits
  const double nd = z - kRound;
  const auto n = static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(z) -
                                           std::bit_cast<std::uint64_t>(kRound));
  const double r = (x - nd * kStepHigh) - nd * kStepLow;
  const double r2 = r * r;
  const double q = r + r2 * (0.5 + r * (1.0 / 6) + r2 * (1.0 / 24));
  const double step = kExp2Steps[static_cast<std::size_t>(n & 255)];
  const auto two_k = std::bit_cast<double>(static_cast<std::uint64_t>((n >> 8) + 1023) << 52);
  return two_k * (step + step * q);
}

double term_from_exponent(double a, double e) {
  return e > kLowestExponent && e < kHighestExponent ? a * window_exp(e) : 0.0;
}

// Set once (0,1), (0,2), (1,0), (1,1) and (2,0), which property calls ask for together, have
// been computed in one pass over the terms; they wait in the result cells until the next
// refresh.
SlotArray<bool> first_and_second_orders_ready(false);

bool is_first_or_second_order(int cell) {
  return cell == 1 || cell == 2 || cell == 4 || cell == 5 || cell == 8;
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

// x^i d^i/dx^i (c w^p), i = 1..3, where w moves with x (sx = x) or against it (sx = -x). No
// power is formed where the falling factorial p (p - 1) .. vanishes.
double scaled_exponent_derivative(int i, double c, double p, double sx, double w) {
  double k = c * p, xi = sx;
  for (int m = 1; m < i; ++m) {
    k *= p - m;
    xi *= sx;
  }
  return k == 0.0 ? 0.0 : k * xi * power(w, p - i);
}

// x^n d^n/dx^n (x^e exp(E)) / (x^e exp(E)), n = 0..3, from s_i = x^i d^iE/dx^i.
double exp_power_factor(int n, double e, double s1, double s2, double s3) {
  const double h = e + s1;
  switch (n) {
    case 0: return 1.0;
    case 1: return h;
    case 2: return h * h - e + s2;
    default: return h * h * h + 2.0 * e + s3 + 3.0 * h * (s2 - e);
  }
}

// A non-analytic term is a F(tau) G(delta) H(tau, delta) with F = tau^t exp(-D tau1^n),
// G = delta^d exp(-C delta1^n) and H = Delta^b. Its factors f[i] = tau^i F^(i) / F,
// g[j] = delta^j G^(j) / G and h[p][q] = tau^p delta^q (d^(p+q) H / dtau^p ddelta^q) / H give
// the factor of every pair by the product rule, with no division by the term value. The
// refresh forms the first and second orders; the third orders, which fewer calls ask for, are
// completed from the kept quantities once per state when first needed.
struct NonAnalyticFactors {
  std::array<double, 4> f{1.0}, g{1.0};
  std::array<std::array<double, 4>, 4> h{{{1.0}}};
  std::array<double, 16> pair{};  // the factor of cell 4 itau + idel
  // Partial derivatives of Delta divided by Delta (those of order three in tau, or of two in
  // tau with delta, vanish), and what the third in delta is formed from: theta, its first two
  // delta derivatives, the second of B |delta1|^(2 ae), 1 / Delta and sign(delta1) / |delta1|.
  double xt = 0.0, xtt = 0.0, xd = 0.0, xdd = 0.0, xtd = 0.0, xtdd = 0.0;
  double theta = 0.0, th1 = 0.0, th2 = 0.0, w2 = 0.0, inv = 0.0, signed_inv_ad = 0.0;
};
SlotArray<std::array<NonAnalyticFactors, kMaxFeqSpecialTerms>> non_analytic_factors;
SlotArray<bool> third_orders_ready(false);

// Factor (I, J) of a non-analytic term: the sum over p <= I, q <= J of
// C(I, p) C(J, q) f[I-p] g[J-q] h[p][q].
template <int I, int J>
double product_rule(const NonAnalyticFactors& x) {
  constexpr double kBinomial[4][4] = {{1.0}, {1.0, 1.0}, {1.0, 2.0, 1.0}, {1.0, 3.0, 3.0, 1.0}};
  double sum = 0.0;
  for (int p = 0; p <= I; ++p)
    for (int q = 0; q <= J; ++q)
      sum += kBinomial[I][p] * kBinomial[J][q] * x.f[I - p] * x.g[J - q] * x.h[p][q];
  return sum;
}

template <int I, int J>
void store_pair(NonAnalyticFactors& x) {
  x.pair[4 * I + J] = product_rule<I, J>(x);
}

// x^i d^iE/dx^i, i = 1..3, of the exponent E = c w^n of F (x = tau, w = 1 - tau) or G
// (x = delta, w = delta - 1).
struct PsiExponent {
  double e, c;
  int n;
  double sx, w;
  double scaled(int i) const { return scaled_exponent_derivative(i, c, n, sx, w); }
};

PsiExponent tau_exponent(int s, int j, int k, double tau) {
  const FeqModelData& m = feq_model_data;
  return {m.tifeq[s][k], -m.crt6[s][j], static_cast<int>(m.dlif[s][k]), -tau,
          m.special_term_state[s][j].tau_difference};
}

PsiExponent delta_exponent(int s, int j, int k, double delta) {
  const FeqModelData& m = feq_model_data;
  return {m.difeq[s][k], -m.crt5[s][j], static_cast<int>(m.dlif[s][k]), delta,
          m.special_term_state[s][j].delta_difference};
}

void first_and_second_factors(std::array<double, 4>& out, const PsiExponent& x) {
  const double s1 = x.scaled(1);
  out[1] = exp_power_factor(1, x.e, s1, 0.0, 0.0);
  out[2] = exp_power_factor(2, x.e, s1, x.scaled(2), 0.0);
}

double third_factor(const PsiExponent& x) {
  return exp_power_factor(3, x.e, x.scaled(1), x.scaled(2), x.scaled(3));
}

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
  st.gauss_delta_factor = scaled_exponent_derivative(1, m.crt2[s][j], l, delta, u);
  st.gauss_tau_factor = scaled_exponent_derivative(1, m.crt3[s][j], mt, tau, v);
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
  st.delta_b = std::exp(b * ln_delta);

  NonAnalyticFactors& x = non_analytic_factors[s][j];
  first_and_second_factors(x.f, tau_exponent(s, j, k, tau));
  first_and_second_factors(x.g, delta_exponent(s, j, k, delta));

  // Partial derivatives in delta of theta and of B |delta1|^(2 ae), then those of Delta.
  const double inv = 1.0 / big_delta, inv_ad = 1.0 / ad, e = 2.0 * ae, rb = 1.0 / beta;
  const double th1 = sign * A * rb * root * inv_ad;
  const double th2 = A * rb * (rb - 1.0) * root * inv_ad * inv_ad;
  const double w1 = sign * e * B * dist * inv_ad;
  const double w2 = e * (e - 1.0) * B * dist * inv_ad * inv_ad;
  x.xt = -2.0 * theta * inv;
  x.xtt = 2.0 * inv;
  x.xd = (2.0 * theta * th1 + w1) * inv;
  x.xdd = (2.0 * th1 * th1 + 2.0 * theta * th2 + w2) * inv;
  x.xtd = -2.0 * th1 * inv;
  x.xtdd = -2.0 * th2 * inv;
  x.theta = theta;
  x.th1 = th1;
  x.th2 = th2;
  x.w2 = w2;
  x.inv = inv;
  x.signed_inv_ad = sign * inv_ad;

  // Derivatives of Delta^b over Delta^b by the chain rule.
  const double b2 = b * (b - 1.0);
  st.delta_b_d = b * x.xd;
  st.delta_b_dd = b * x.xdd + b2 * x.xd * x.xd;
  st.delta_b_t = b * x.xt;
  st.delta_b_tt = b * x.xtt + b2 * x.xt * x.xt;
  st.delta_b_td = b * x.xtd + b2 * x.xt * x.xd;
  x.h[0][1] = delta * st.delta_b_d;
  x.h[0][2] = delta * delta * st.delta_b_dd;
  x.h[1][0] = tau * st.delta_b_t;
  x.h[2][0] = tau * tau * st.delta_b_tt;
  x.h[1][1] = tau * delta * st.delta_b_td;
  store_pair<0, 1>(x);
  store_pair<0, 2>(x);
  store_pair<1, 0>(x);
  store_pair<1, 1>(x);
  store_pair<2, 0>(x);
  return st.delta_part + st.tau_part + (m.feq_skip_delta_factor[s] != kFalse ? 0.0 : b * ln_delta);
}

// ---- refresh --------------------------------------------------------------------------------

// The evaluations stay out of line, so that a cache hit remains a short call.
[[gnu::noinline]] void refresh(int s, double tau, double delta, bool same_tau, bool same_delta) {
  const FeqModelData& m = feq_model_data;
  FeqEvaluationCache& c = feq_evaluation_cache;
  c.result_valid[s].fill('0');
  first_and_second_orders_ready[s] = false;
  third_orders_ready[s] = false;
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
// Each term contributes T_k times a factor. Power, exponential and Gaussian terms separate in
// tau and delta, so their mixed pairs are products of single-variable factors; non-analytic
// terms do not separate and take the product rule over their parts.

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

// What the loops over power and exponential terms read of one slot: T_k, t_k, d_k, l_k and
// X_k = g_k delta^l_k.
struct PowerTerms {
  explicit PowerTerms(int s)
      : value(feq_evaluation_cache.term_value[s]),
        t(feq_model_data.tifeq[s]),
        d(feq_model_data.difeq[s]),
        l(feq_model_data.dlif[s]),
        g_delta_l(feq_evaluation_cache.g_delta_l[s]),
        l_map(feq_model_data.l_map[s]),
        count(normal_count(s)) {}
  double x(int k) const { return g_delta_l[l_map[k]]; }

  const FeqTermValues &value, &t, &d, &l, &g_delta_l;
  const FeqTermIndexes& l_map;
  int count;
};

template <int I, int J>
double power_terms_sum(const PowerTerms& p) {
  return interleaved_sum(p.count, [&](int k) {
    return p.value[k] * power_tau_factor<I>(p.t[k]) *
           power_delta_factor<J>(p.d[k], p.l[k], p.x(k));
  });
}

// Factor of order n in one variable x of a Gaussian term exp(c w^p) x^e with w = x - centre,
// first = p c x w^(p-1) from the refresh.
double gaussian_factor(int n, double e, double first, double c, double p, double x, double w) {
  if (n == 0) return 1.0;
  const double s2 = n >= 2 ? scaled_exponent_derivative(2, c, p, x, w) : 0.0;
  const double s3 = n == 3 ? scaled_exponent_derivative(3, c, p, x, w) : 0.0;
  return exp_power_factor(n, e, first, s2, s3);
}

double gaussian_contribution(int s, int j, int k, int itau, int idel, double tau, double delta) {
  const FeqModelData& m = feq_model_data;
  const FeqSpecialTermState& st = m.special_term_state[s][j];
  const double value = feq_evaluation_cache.term_value[s][k];
  const double ft = gaussian_factor(itau, m.tifeq[s][k], st.gauss_tau_factor, m.crt3[s][j],
                                    m.crt1[s][j], tau, st.tau_difference);
  const double fd = gaussian_factor(idel, m.difeq[s][k], st.gauss_delta_factor, m.crt2[s][j],
                                    m.dlif[s][k], delta, st.delta_difference);
  return value * ft * fd;
}

// The third orders of the non-analytic factors at the last refresh.
void complete_third_orders(int s) {
  const FeqModelData& m = feq_model_data;
  const double tau = feq_evaluation_cache.last_tau[s], delta = feq_evaluation_cache.last_delta[s];
  const int ne = normal_count(s), ns = special_count(s, ne);
  for (int j = 0; j < ns; ++j) {
    const int k = ne + j;
    if (is_gaussian(s, j) || feq_evaluation_cache.term_value[s][k] == 0.0) continue;
    NonAnalyticFactors& x = non_analytic_factors[s][j];
    x.f[3] = third_factor(tau_exponent(s, j, k, tau));
    x.g[3] = third_factor(delta_exponent(s, j, k, delta));

    // d3 theta / ddelta3 and d3 (B |delta1|^(2 ae)) / ddelta3 from the second derivatives.
    const double rb = 1.0 / m.crt3[s][j], e = 2.0 * m.crt8[s][j];
    const double th3 = x.th2 * (rb - 2.0) * x.signed_inv_ad;
    const double w3 = x.w2 * (e - 2.0) * x.signed_inv_ad;
    const double xddd = (6.0 * x.th1 * x.th2 + 2.0 * x.theta * th3 + w3) * x.inv;

    // b1..b4: the falling factorials of b.
    const double b1 = m.crt2[s][j], b2 = b1 * (b1 - 1.0), b3 = b2 * (b1 - 2.0),
                 b4 = b3 * (b1 - 3.0);
    const double xt = x.xt, xtt = x.xtt, xd = x.xd, xdd = x.xdd, xtd = x.xtd, xtdd = x.xtdd;
    const double h_ddd = b1 * xddd + 3.0 * b2 * xd * xdd + b3 * xd * xd * xd;
    const double h_ttt = 3.0 * b2 * xt * xtt + b3 * xt * xt * xt;
    const double h_tdd = b1 * xtdd + b2 * (2.0 * xtd * xd + xdd * xt) + b3 * xt * xd * xd;
    const double h_ttd = b2 * (xtt * xd + 2.0 * xtd * xt) + b3 * xt * xt * xd;
    const double h_ttdd = b2 * (xtt * xdd + 2.0 * xtd * xtd + 2.0 * xtdd * xt) +
                          b3 * (xtt * xd * xd + 4.0 * xtd * xt * xd + xdd * xt * xt) +
                          b4 * xt * xt * xd * xd;
    const double tau2 = tau * tau, delta2 = delta * delta;
    x.h[0][3] = delta2 * delta * h_ddd;
    x.h[3][0] = tau2 * tau * h_ttt;
    x.h[1][2] = tau * delta2 * h_tdd;
    x.h[2][1] = tau2 * delta * h_ttd;
    x.h[2][2] = tau2 * delta2 * h_ttdd;
    store_pair<0, 3>(x);
    store_pair<1, 2>(x);
    store_pair<2, 1>(x);
    store_pair<2, 2>(x);
    store_pair<3, 0>(x);
  }
  third_orders_ready[s] = true;
}

// The factors hold whether or not the value carries Delta^b.
double non_analytic_contribution(int s, int j, int k, int itau, int idel) {
  const double value = feq_evaluation_cache.term_value[s][k];
  if (value == 0.0) return 0.0;  // dropped, perhaps without finite factors
  return value * non_analytic_factors[s][j].pair[4 * itau + idel];
}

double special_terms_sum(int s, int itau, int idel) {
  const FeqEvaluationCache& c = feq_evaluation_cache;
  const double tau = c.last_tau[s], delta = c.last_delta[s];
  const int ne = normal_count(s), ns = special_count(s, ne);
  double sum = 0.0;
  for (int j = 0; j < ns; ++j) {
    const int k = ne + j;
    sum += is_gaussian(s, j) ? gaussian_contribution(s, j, k, itau, idel, tau, delta)
                             : non_analytic_contribution(s, j, k, itau, idel);
  }
  return sum;
}

// The third orders and the mixed pairs above the second, one at a time.
[[gnu::noinline]] double higher_order(int s, int itau, int idel) {
  if (!third_orders_ready[s]) complete_third_orders(s);
  const PowerTerms p(s);
  double sum = 0.0;
  switch (4 * itau + idel) {
    case 0: sum = power_terms_sum<0, 0>(p); break;
    case 3: sum = power_terms_sum<0, 3>(p); break;
    case 6: sum = power_terms_sum<1, 2>(p); break;
    case 9: sum = power_terms_sum<2, 1>(p); break;
    case 10: sum = power_terms_sum<2, 2>(p); break;
    case 12: sum = power_terms_sum<3, 0>(p); break;
    default: break;
  }
  return sum + special_terms_sum(s, itau, idel);
}

[[gnu::noinline]] void first_and_second_orders(int s) {
  const PowerTerms p(s);
  double a01 = 0.0, a02 = 0.0, a10 = 0.0, a11 = 0.0, a20 = 0.0;
  for (int k = 0; k < p.count; ++k) {
    const double v = p.value[k], x = p.x(k);
    const double f01 = power_delta_factor<1>(p.d[k], p.l[k], x);
    a01 += v * f01;
    a02 += v * power_delta_factor<2>(p.d[k], p.l[k], x);
    a10 += v * power_tau_factor<1>(p.t[k]);
    a20 += v * power_tau_factor<2>(p.t[k]);
    a11 += v * power_tau_factor<1>(p.t[k]) * f01;
  }
  auto& r = feq_evaluation_cache.result[s];
  r[0][1] = a01 + special_terms_sum(s, 0, 1);
  r[0][2] = a02 + special_terms_sum(s, 0, 2);
  r[1][0] = a10 + special_terms_sum(s, 1, 0);
  r[1][1] = a11 + special_terms_sum(s, 1, 1);
  r[2][0] = a20 + special_terms_sum(s, 2, 0);
  first_and_second_orders_ready[s] = true;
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
  if (is_first_or_second_order(cell)) {
    if (!first_and_second_orders_ready[s]) first_and_second_orders(s);
  } else {
    c.result[s][itau][idel] = higher_order(s, itau, idel);
  }
  c.result_valid[s][cell] = '1';
  return c.result[s][itau][idel];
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
