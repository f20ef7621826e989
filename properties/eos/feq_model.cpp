// Reader and evaluator of the Helmholtz-explicit equation of state. Every term is a exp(E), E a
// sum of cached products (t ln tau, d ln delta, g delta^l). E decides whether the term counts;
// its value is the product of cached factors tau^t, delta^d and exp(-g delta^l), so that a new
// density costs one logarithm and an exponential per distinct l, not one per term.
#include "properties/eos/feq_model.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "platform/fortran_format.h"
#include "platform/thread_state.h"
#include "properties/eos/api.h"
#include "properties/eos/eos_data_block.h"
#include "properties/setup/api.h"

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

using feq::cell_of;
using feq::kFirstAndSecond;
using feq::kThird;

int normal_count(const FeqModelData& m, int s) {
  return std::clamp(m.ntermf[s], 0, kMaxFeqTerms);
}
int special_count(const FeqModelData& m, int s, int normal) {
  return std::clamp(m.ncrt[s], 0,
                    std::min(kMaxFeqSpecialTerms, kMaxFeqTerms - normal));
}
int table_count(int n) { return std::clamp(n, 0, kMaxFeqTerms); }

bool is_gaussian(const FeqModelData& m, int s, int j) { return std::abs(m.crt6[s][j]) < 1e-12; }

// x^e for a real exponent; the exponents of the data are mostly small integers.
double power(double x, double e) {
  if (e == 2.0) return x * x;
  if (e == 1.0) return x;
  if (e == 3.0) return x * x * x;
  if (e == 0.0) return 1.0;
  return std::pow(x, e);
}

double integer_power(double x, int n) {
  // Products for the small powers of the data; beyond them a loop would take too long.
  if (n > 64 || n < -64) return std::pow(x, n);
  double r = 1.0;
  for (int i = 0; i < std::abs(n); ++i) r *= x;
  return n < 0 ? 1.0 / r : r;
}

// The integer n of a non-analytic term, stored as the term's real l. The reader refuses an l
// without an integer part that fits; a value written later by name evaluates as 0.
int psi_exponent(double l) {
  int n = 0;
  fortran::integer_part(l, n);
  return n;
}

// How delta^l of an exponential factor is formed: 0 for l = 0 (the factor is 1), n for a whole
// l = n in 1..4 (by multiplication), -1 for pow. Made with the exponent tables.
int delta_power_kind(double l) {
  if (std::abs(l) < kExponentTolerance) return 0;
  // Within the tolerance of a whole n >= 1 lies only n itself.
  if (l >= 1.0 && l <= 4.0 && l == static_cast<double>(static_cast<int>(l)))
    return static_cast<int>(l);
  return -1;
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

// The power and exponential terms' share of a pair is summed at its first request; the
// special terms are added to it. The delta factors of the terms are formed once per refresh,
// when a pair first needs them.
struct DeltaFactors {
  FeqTermValues first, second, third;
  std::array<double, 4> sum{};  // of T_k times each order, index the order
};

// tau^t of each distinct t at one tau, with t ln tau. A factor outside [1e-100, 1e100] is kept
// as NaN: a product of three factors in that range neither overflows nor underflows, and a NaN
// product sends its term back to exp(E). finite tells whether the table holds no NaN, and
// low and high bound t ln tau over it. a_tau holds a_k tau^t_k of each power term: the term
// product is formed from the left, so that it is the same product at every density.
struct TauTables {
  FeqTermValues t_ln_tau, tau, a_tau;
  bool finite = false;
  double low = 0.0, high = 0.0;
};

// The same at one delta: delta^d of each distinct d and exp(-g delta^l) of each distinct
// (l, g); low and high bound d ln delta - g delta^l, so that with the tau range they bound
// every term's E.
struct FactorTables {
  FeqTermValues delta, exp;
  bool delta_finite = false;
  double delta_low = 0.0, delta_high = 0.0;
};

// Every E within this distance of the window's inside counts as inside: far more than the
// rounding of a sum of three products.
constexpr double kWindowMargin = 1e-6;

bool in_factor_range(double f) { return (f >= 1e-100) & (f <= 1e100); }

double checked_factor(double f) {
  return in_factor_range(f) ? f : std::numeric_limits<double>::quiet_NaN();
}

// Which entries of a table of distinct exponents are whole numbers up to kMaxWholePower, whose
// powers come by multiplication, and which others take the exponential of e ln x. Built with
// the exponent tables.
constexpr int kMaxWholePower = 63;
struct PowerPlan {
  int whole = 0, other = 0, top = 0;  // counts of each kind, highest whole power
  FeqTermIndexes whole_entry{}, power{}, other_entry{};
  // Lowest and highest exponent, when all are finite: the products e ln x of one x, rounded
  // monotonically, then have their range at the ends.
  bool finite = false;
  double low = 0.0, high = 0.0;
};

void range_of(const FeqTermValues& v, int n, double& low, double& high) {
  low = high = 0.0;
  if (n > 0) low = high = v[0];
  for (int i = 1; i < n; ++i) {
    low = std::min(low, v[i]);
    high = std::max(high, v[i]);
  }
}

// The range of e ln x over the entries of a plan, as range_of() would find it in the products.
void range_of_products(const PowerPlan& plan, const FeqTermValues& products, int n, double ln_x,
                       double& low, double& high) {
  if (!plan.finite || !std::isfinite(ln_x)) return range_of(products, n, low, high);
  low = (ln_x >= 0.0 ? plan.low : plan.high) * ln_x;
  high = (ln_x >= 0.0 ? plan.high : plan.low) * ln_x;
}

PowerPlan plan_of(const FeqTermValues& exponents, int n) {
  PowerPlan plan;
  for (int i = 0; i < n; ++i) {
    const double e = exponents[i];
    if (e >= 0.0 && e <= kMaxWholePower && e == static_cast<double>(static_cast<int>(e))) {
      plan.whole_entry[plan.whole] = i;
      plan.power[plan.whole] = static_cast<int>(e);
      plan.top = std::max(plan.top, plan.power[plan.whole]);
      ++plan.whole;
    } else {
      plan.other_entry[plan.other++] = i;
    }
  }
  plan.finite = n > 0;
  for (int i = 0; i < n; ++i) plan.finite = plan.finite && std::isfinite(exponents[i]);
  if (plan.finite) range_of(exponents, n, plan.low, plan.high);
  return plan;
}

double exp_of_exponent(double e) {
  return e > kLowestExponent && e < kHighestExponent ? window_exp(e) : std::exp(e);
}

// Whole powers up to the plan's top lie within [1e-100, 1e100] when top |ln x| stays below
// this: e^225 leaves a factor of 140 to the bounds, far more than the rounding of a product.
constexpr double kWholePowersInRange = 225.0;

// x^e of every entry by its plan, from e ln x where the exponential is taken. A whole power
// n is x^(n mod 8) x^(8 (n div 8)), both from short tables. True when no factor is NaN.
bool fill_factors(const PowerPlan& plan, double x, double ln_x, const FeqTermValues& e_ln_x,
                  FeqTermValues& out) {
  std::array<double, 8> low, high;
  low[0] = high[0] = 1.0;
  low[1] = x;
  low[2] = low[1] * x;
  low[3] = low[2] * x;
  low[4] = low[3] * x;
  low[5] = low[4] * x;
  low[6] = low[5] * x;
  low[7] = low[6] * x;
  const int top_high = plan.top >> 3;
  if (top_high > 0) {
    const double x8 = low[4] * low[4];
    for (int n = 1; n <= top_high; ++n) high[n] = high[n - 1] * x8;
  }
  bool finite = true;
  if (std::abs(ln_x) * plan.top < kWholePowersInRange) {
    for (int i = 0; i < plan.whole; ++i) {
      const int n = plan.power[i];
      out[plan.whole_entry[i]] = low[n & 7] * high[n >> 3];
    }
  } else {
    for (int i = 0; i < plan.whole; ++i) {
      const int n = plan.power[i];
      const double f = low[n & 7] * high[n >> 3];
      out[plan.whole_entry[i]] = f;
      finite &= in_factor_range(f);
    }
  }
  for (int i = 0; i < plan.other; ++i) {
    const int entry = plan.other_entry[i];
    const double f = exp_of_exponent(e_ln_x[entry]);
    out[entry] = f;
    finite &= in_factor_range(f);
  }
  if (!finite)
    for (int i = 0; i < plan.whole + plan.other; ++i) out[i] = checked_factor(out[i]);
  return finite;
}

void clear_cache(int s) {
  FeqEvaluationCache& c = feq_evaluation_cache.get();
  c.last_tau[s] = c.other_tau[s] = 0.0;
  c.last_delta[s] = c.other_delta[s] = 0.0;
  c.result_valid[s].fill('0');
  c.other_valid[s].fill('0');
}

// ---- special terms ------------------------------------------------------------------------

// x^i d^i/dx^i (c w^p), i = 1..3, where w moves with x (sx = x) or against it (sx = -x). No
// power is formed where the falling factorial p (p - 1) .. vanishes.
double scaled_exponent_derivative(int i, double c, double p, double sx, double w) {
  if (p == 2.0) {  // the usual exponent: the same products, without the general steps
    const double k2 = c * 2.0;
    if (i == 1) return k2 == 0.0 ? 0.0 : k2 * sx * w;
    if (i == 2) return k2 == 0.0 ? 0.0 : k2 * (sx * sx);
    const double k3 = k2 * 0.0;  // 0, or NaN for an infinite c
    return k3 == 0.0 ? 0.0 : k3;
  }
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
// completed from the kept quantities once per state when first needed, and each pair's factor
// at the pair's request.
struct NonAnalyticFactors {
  std::array<double, 4> f{1.0}, g{1.0};
  // The first two scaled exponent derivatives s1, s2 behind f and g, for the third orders.
  std::array<double, 2> f_scaled{}, g_scaled{};
  std::array<std::array<double, 4>, 4> h{{{1.0}}};
  // The third orders formed since the refresh: those of delta alone (g[3], h[0][3]), the rest.
  bool third_in_delta = false, third_mixed = false;
  // Partial derivatives of Delta divided by Delta (those of order three in tau, or of two in
  // tau with delta, vanish), and what the third in delta is formed from: theta, its first two
  // delta derivatives, the second of B |delta1|^(2 ae), 1 / Delta and sign(delta1) / |delta1|.
  double xt = 0.0, xtt = 0.0, xd = 0.0, xdd = 0.0, xtd = 0.0, xtdd = 0.0;
  double theta = 0.0, th1 = 0.0, th2 = 0.0, w2 = 0.0, inv = 0.0, signed_inv_ad = 0.0;
  // What the terms of a fluid often share at one state (the same beta, ae or Delta): the
  // arguments and results of the powers and the logarithm, valid while formed is set.
  bool formed = false;
  double root_exponent = 0.0, root = 0.0, distance_exponent = 0.0, dist = 0.0;
  double big_delta = 0.0, ln_delta = 0.0;
  double tau_e = 0.0, tau_c = 0.0, delta_e = 0.0, delta_c = 0.0;
  int psi_n = 0;
};

// One special term at the state of its table. Gaussian terms: the differences
// u = delta - crt5 and v = tau - crt4, the exponent parts crt2 u^l and crt3 v^m, the first
// factors l crt2 delta u^(l-1) and m crt3 tau v^(m-1), and the factors of orders 0..3 in tau
// and in delta, each set formed for all terms when first asked for after the refresh.
// Non-analytic terms: delta - 1 and 1 - tau (kept at least 1e-10 from 0) and the exponent parts
// of psi; the rest of them sits in NonAnalyticFactors.
struct FeqSpecialTermState {
  double delta_difference = 0.0, tau_difference = 0.0;
  double tau_part = 0.0, delta_part = 0.0;
  double gauss_delta_factor = 0.0, gauss_tau_factor = 0.0;
  std::array<double, 4> gauss_tau_factors{1.0}, gauss_delta_factors{1.0};
};

// What one kept state of a slot holds beside its results: the term values T_k, the cached
// products t ln tau, d ln delta and g delta^l of the distinct exponents, the factor tables, and
// what the pairs above (0,0) are formed from at their first request.
struct StateTables {
  FeqTermValues term_value, d_ln_delta, g_delta_l;
  FactorTables factors;
  int tau_index = 0;  // of the slot's two tau tables, the one made at this state's tau
  double refresh_tau = 0.0, refresh_delta = 0.0;  // the state of the last refresh
  FeqEvaluationCache::Results result{};
  unsigned delta_factors_ready = 0u;
  bool third_orders_ready = false;
  DeltaFactors delta_factors;
  std::array<FeqSpecialTermState, kMaxFeqSpecialTerms> special;
  std::array<NonAnalyticFactors, kMaxFeqSpecialTerms> non_analytic;
  // kGaussianTau and kGaussianDelta: the Gaussian factors of that variable are formed.
  unsigned special_formed = 0u;
};

// The tables of the two kept states of every slot, feq_evaluation_cache.entry naming the one
// of the current state; the power plans are fluid data, made when the terms are read.
struct EvaluationCaches {
  SlotArray<std::array<StateTables, 2>> states;
  SlotArray<std::array<TauTables, 2>> tau_tables;
  SlotArray<PowerPlan> tau_plan, delta_plan;
  SlotArray<FeqTermIndexes> delta_power_kinds;  // of each distinct (l, g)
  SlotArray<FeqTermIndexes> psi_exponents;      // of each term, read as a non-analytic one
};
VAPRON_LOCAL_TLS constinit thread_local EvaluationCaches evaluation_caches;

// Slot s with the calling thread's data and caches, found once per evaluation and handed down:
// from the shared library every look-up of thread-local storage is a call. e is the tables of
// the current state, set when the cache is brought to the state asked for.
struct Slot {
  int s;
  FeqModelData& m;
  FeqEvaluationCache& c;
  EvaluationCaches& w;
  StateTables* e = nullptr;

  int normal() const { return normal_count(m, s); }
  int special(int normal) const { return special_count(m, s, normal); }
  bool gaussian(int j) const { return is_gaussian(m, s, j); }
};

// The cache is taken unchecked, with kept telling whether it was filled since the thread's
// last saved-state reset: move_to_state() folds that into its own test.
Slot slot_of(int s, bool& kept) {
  SavedState<FeqEvaluationCache>& cache = thread_record(feq_evaluation_cache);
  kept = cache.current();
  return {s, thread_record(feq_model_data), cache.unchecked(), thread_record(evaluation_caches)};
}

// Factor (I, J) of a non-analytic term: the sum over p <= I, q <= J of
// C(I, p) C(J, q) f[I-p] g[J-q] h[p][q].
template <int I, int J>
double product_rule(const NonAnalyticFactors& x) {
  static constexpr double kBinomial[4][4] = {
      {1.0}, {1.0, 1.0}, {1.0, 2.0, 1.0}, {1.0, 3.0, 3.0, 1.0}};
  double sum = 0.0;
  for (int p = 0; p <= I; ++p)
    for (int q = 0; q <= J; ++q)
      sum += kBinomial[I][p] * kBinomial[J][q] * x.f[I - p] * x.g[J - q] * x.h[p][q];
  return sum;
}

// x^i d^iE/dx^i, i = 1..3, of the exponent E = c w^n of F (x = tau, w = 1 - tau) or G
// (x = delta, w = delta - 1).
struct PsiExponent {
  double e, c;
  int n;
  double sx, w;
  double scaled(int i) const { return scaled_exponent_derivative(i, c, n, sx, w); }
};

PsiExponent tau_exponent(const Slot& slot, int j, int k, double tau) {
  const int s = slot.s;
  const FeqModelData& m = slot.m;
  return {m.tifeq[s][k], -m.crt6[s][j], slot.w.psi_exponents[s][k], -tau,
          slot.e->special[j].tau_difference};
}

PsiExponent delta_exponent(const Slot& slot, int j, int k, double delta) {
  const int s = slot.s;
  const FeqModelData& m = slot.m;
  return {m.difeq[s][k], -m.crt5[s][j], slot.w.psi_exponents[s][k], delta,
          slot.e->special[j].delta_difference};
}

// The first and second factors of F or G, with the scaled derivatives they come from; those of
// an earlier term at the same state when its exponent is the same.
void first_and_second_factors(std::array<double, 4>& out, std::array<double, 2>& scaled,
                              const PsiExponent& x, const std::array<double, 4>* same,
                              const std::array<double, 2>* same_scaled) {
  if (same != nullptr) {
    out[1] = (*same)[1];
    out[2] = (*same)[2];
    scaled = *same_scaled;
    return;
  }
  scaled = {x.scaled(1), x.scaled(2)};
  out[1] = exp_power_factor(1, x.e, scaled[0], 0.0, 0.0);
  out[2] = exp_power_factor(2, x.e, scaled[0], scaled[1], 0.0);
}

double third_factor(const PsiExponent& x, const std::array<double, 2>& scaled) {
  return exp_power_factor(3, x.e, scaled[0], scaled[1], x.scaled(3));
}

// The non-analytic term formed last before term j at the present refresh, if any: a later
// term with the same beta, ae, Delta or exponents takes its values, to the last bit.
const NonAnalyticFactors* previous_non_analytic(const Slot& slot, int j) {
  for (int i = j - 1; i >= 0; --i)
    if (!slot.gaussian(i))
      return slot.e->non_analytic[i].formed ? &slot.e->non_analytic[i] : nullptr;
  return nullptr;
}

// Refreshes the state of special term j (term k) and returns what it adds to
// t ln tau + d ln delta in the exponent of its value.
double refresh_gaussian(const Slot& slot, int j, int k, double tau, double delta) {
  const int s = slot.s;
  const FeqModelData& m = slot.m;
  FeqSpecialTermState& st = slot.e->special[j];
  const double u = delta - m.crt5[s][j], v = tau - m.crt4[s][j];
  const double l = m.dlif[s][k], mt = m.crt1[s][j];
  st.delta_difference = u;
  st.tau_difference = v;
  st.delta_part = m.crt2[s][j] * power(u, l);
  st.tau_part = m.crt3[s][j] * power(v, mt);
  st.gauss_delta_factor = scaled_exponent_derivative(1, m.crt2[s][j], l, delta, u);
  st.gauss_tau_factor = scaled_exponent_derivative(1, m.crt3[s][j], mt, tau, v);
  return st.delta_part + st.tau_part;
}

// |delta1|^(2 ae): by products where 2 ae is a small whole number, as it is in the data
// (a few roundings, against one in pow), else by pow.
double distance_power(double ad, double ae) {
  const double n = 2.0 * ae;
  if (n >= 1.0 && n <= 8.0 && n == static_cast<double>(static_cast<int>(n))) {
    const double a2 = ad * ad, a4 = a2 * a2;
    switch (static_cast<int>(n)) {
      case 1: return ad;
      case 2: return a2;
      case 3: return a2 * ad;
      case 4: return a4;
      case 5: return a4 * ad;
      case 6: return a4 * a2;
      case 7: return a4 * (a2 * ad);
      default: return a4 * a4;
    }
  }
  return std::pow(ad * ad, ae);
}

double away_from_zero(double x) {
  if (std::abs(x) >= kNearOne) return x;
  return x < 0.0 ? -kNearOne : kNearOne;
}

double refresh_non_analytic(const Slot& slot, int j, int k, double tau, double delta) {
  const int s = slot.s;
  const FeqModelData& m = slot.m;
  FeqSpecialTermState& st = slot.e->special[j];
  const double b = m.crt2[s][j], beta = m.crt3[s][j], A = m.crt4[s][j], C = m.crt5[s][j],
               D = m.crt6[s][j], B = m.crt7[s][j], ae = m.crt8[s][j];
  const int n = slot.w.psi_exponents[s][k];
  const double d1 = away_from_zero(delta - 1.0), t1 = away_from_zero(1.0 - tau);
  NonAnalyticFactors& x = slot.e->non_analytic[j];
  const NonAnalyticFactors* prev = previous_non_analytic(slot, j);
  x.formed = false;
  x.third_in_delta = x.third_mixed = false;
  st.delta_difference = d1;
  st.tau_difference = t1;
  st.delta_part = -C * integer_power(d1, n);
  st.tau_part = -D * integer_power(t1, n);

  const double ad = std::abs(d1), sign = d1 < 0.0 ? -1.0 : 1.0;
  const double rb = 1.0 / beta;
  const double root = prev != nullptr && prev->root_exponent == rb
                          ? prev->root
                          : std::pow(ad, rb);  // |delta1|^(1/beta)
  const double theta = t1 + A * root;
  const double dist = prev != nullptr && prev->distance_exponent == ae
                          ? prev->dist
                          : distance_power(ad, ae);  // |delta1|^(2 ae)
  const double big_delta = theta * theta + B * dist;
  if (!(big_delta > 0.0)) return -std::numeric_limits<double>::infinity();  // dropped
  const double ln_delta =
      prev != nullptr && prev->big_delta == big_delta ? prev->ln_delta : std::log(big_delta);

  const PsiExponent tx = tau_exponent(slot, j, k, tau), dx = delta_exponent(slot, j, k, delta);
  const bool same_n = prev != nullptr && prev->psi_n == n;
  const bool same_f = same_n && prev->tau_e == tx.e && prev->tau_c == tx.c;
  const bool same_g = same_n && prev->delta_e == dx.e && prev->delta_c == dx.c;
  first_and_second_factors(x.f, x.f_scaled, tx, same_f ? &prev->f : nullptr,
                           same_f ? &prev->f_scaled : nullptr);
  first_and_second_factors(x.g, x.g_scaled, dx, same_g ? &prev->g : nullptr,
                           same_g ? &prev->g_scaled : nullptr);
  x.root_exponent = rb;
  x.root = root;
  x.distance_exponent = ae;
  x.dist = dist;
  x.big_delta = big_delta;
  x.ln_delta = ln_delta;
  x.tau_e = tx.e;
  x.tau_c = tx.c;
  x.delta_e = dx.e;
  x.delta_c = dx.c;
  x.psi_n = n;
  x.formed = true;

  // Partial derivatives in delta of theta and of B |delta1|^(2 ae), then those of Delta.
  const double inv = 1.0 / big_delta, inv_ad = 1.0 / ad, e = 2.0 * ae;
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
  const double delta_b_d = b * x.xd;
  const double delta_b_dd = b * x.xdd + b2 * x.xd * x.xd;
  const double delta_b_t = b * x.xt;
  const double delta_b_tt = b * x.xtt + b2 * x.xt * x.xt;
  const double delta_b_td = b * x.xtd + b2 * x.xt * x.xd;
  x.h[0][1] = delta * delta_b_d;
  x.h[0][2] = delta * delta * delta_b_dd;
  x.h[1][0] = tau * delta_b_t;
  x.h[2][0] = tau * tau * delta_b_tt;
  x.h[1][1] = tau * delta * delta_b_td;
  return st.delta_part + st.tau_part + (m.feq_skip_delta_factor[s] != kFalse ? 0.0 : b * ln_delta);
}

// ---- refresh --------------------------------------------------------------------------------

// What the sums over power and exponential terms read of one slot: T_k, t_k, d_k, l_k and
// X_k = g_k delta^l_k.
struct PowerTerms {
  explicit PowerTerms(const Slot& slot)
      : value(slot.e->term_value),
        t(slot.m.tifeq[slot.s]),
        d(slot.m.difeq[slot.s]),
        l(slot.m.dlif[slot.s]),
        g_delta_l(slot.e->g_delta_l),
        l_map(slot.m.l_map[slot.s]),
        count(slot.normal()) {}
  double lx(int k) const { return l[k] * g_delta_l[l_map[k]]; }

  const FeqTermValues &value, &t, &d, &l, &g_delta_l;
  const FeqTermIndexes& l_map;
  int count;
};

// The factors of delta^j d^j/ddelta^j of a power or exponential term: with q = d - l X they
// are q, q (q - 1) - l^2 X and (q - 2) f2 - l^2 X (2 q - 1 + l).
double second_delta_factor(double l, double lx, double q) { return q * (q - 1.0) - l * lx; }
double third_delta_factor(double l, double lx, double q, double f2) {
  return (q - 2.0) * f2 - l * lx * (2.0 * q - 1.0 + l);
}

#if defined(__GNUC__)
// Two lanes of doubles: the delta factors of two terms at once, each lane exactly as the
// scalar expressions form it.
using DoublePair = double __attribute__((vector_size(16)));
DoublePair load_lanes(const double* p) {
  DoublePair v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void store_lanes(double* p, DoublePair v) { std::memcpy(p, &v, sizeof v); }
#endif

// The values T_k of the power and exponential terms from the factor tables, every E being
// inside the window; with the delta factors of the set and their sums when set is not 0.
template <unsigned Set>
double power_term_values(const Slot& slot, const TauTables& tt, int ne) {
  const FeqModelData& m = slot.m;
  const int s = slot.s;
  const FeqTermIndexes& dm = m.d_map[s];
  const FeqTermIndexes& lm = m.l_map[s];
  StateTables& e = *slot.e;
  const FactorTables& f = e.factors;
  double alphar = 0.0;
  if constexpr (Set == 0u) {
    for (int k = 0; k < ne; ++k) {
      const double v = tt.a_tau[k] * f.delta[dm[k]] * f.exp[lm[k]];
      e.term_value[k] = v;
      alphar += v;
    }
    return alphar;
  } else {
    constexpr bool third = (Set & kThird) != 0u;
    DeltaFactors& df = e.delta_factors;
    const auto one_term = [&](int k) {
      const int il = lm[k];
      e.term_value[k] = tt.a_tau[k] * f.delta[dm[k]] * f.exp[il];
      const double lk = m.dlif[s][k], lx = lk * e.g_delta_l[il], q = m.difeq[s][k] - lx;
      const double f2 = second_delta_factor(lk, lx, q);
      df.first[k] = q;
      df.second[k] = f2;
      if constexpr (third) df.third[k] = third_delta_factor(lk, lx, q, f2);
    };
    int k = 0;
#if defined(__GNUC__)
    // The values and the factors two terms at a time, each lane as the scalar expressions
    // form them; the sums then in the order of the terms, as before.
    const double* d = m.difeq[s].data();
    const double* l = m.dlif[s].data();
    const DoublePair one = {1.0, 1.0}, two = {2.0, 2.0};
    for (; k + 2 <= ne; k += 2) {
      const int l0 = lm[k], l1 = lm[k + 1];
      const DoublePair delta_power = {f.delta[dm[k]], f.delta[dm[k + 1]]};
      const DoublePair exponential = {f.exp[l0], f.exp[l1]};
      const DoublePair value = load_lanes(tt.a_tau.data() + k) * delta_power * exponential;
      store_lanes(e.term_value.data() + k, value);
      const DoublePair lk = load_lanes(l + k);
      const DoublePair lx = lk * DoublePair{e.g_delta_l[l0], e.g_delta_l[l1]};
      const DoublePair q = load_lanes(d + k) - lx;
      const DoublePair f2 = q * (q - one) - lk * lx;
      store_lanes(df.first.data() + k, q);
      store_lanes(df.second.data() + k, f2);
      if constexpr (third)
        store_lanes(df.third.data() + k, (q - two) * f2 - lk * lx * (two * q - one + lk));
    }
#endif
    for (; k < ne; ++k) one_term(k);
    double s1 = 0.0, s2 = 0.0, s3 = 0.0;
    for (int i = 0; i < ne; ++i) {
      const double v = e.term_value[i];
      alphar += v;
      s1 += v * df.first[i];
      s2 += v * df.second[i];
      if constexpr (third) s3 += v * df.third[i];
    }
    df.sum[1] = s1;
    df.sum[2] = s2;
    if constexpr (third) df.sum[3] = s3;
    e.delta_factors_ready = Set;
    return alphar;
  }
}

// The evaluations stay out of line, so that a cache hit remains a short call. The delta
// factors of the set asked for (0 for none) are formed with the term values where they can be.
[[gnu::noinline]] void refresh(int s, FeqModelData& data, FeqEvaluationCache& cache,
                               EvaluationCaches& caches, StateTables& tables, double tau,
                               double delta, bool same_tau, bool same_delta, unsigned set) {
  const Slot slot{s, data, cache, caches, &tables};
  const FeqModelData& m = slot.m;
  FeqEvaluationCache& c = slot.c;
  FactorTables& f = tables.factors;
  TauTables& tt = slot.w.tau_tables[s][tables.tau_index & 1];
  c.result_valid[s].fill('0');
  tables.refresh_tau = tau;
  tables.refresh_delta = delta;
  tables.delta_factors_ready = 0u;
  tables.third_orders_ready = false;
  tables.special_formed = 0u;
  if (!same_tau) {
    c.last_tau[s] = tau;
    const double ln_tau = std::log(tau);
    const int n = table_count(m.unique_t_count[s]);
    for (int i = 0; i < n; ++i) tt.t_ln_tau[i] = m.unique_t[s][i] * ln_tau;
    tt.finite = fill_factors(slot.w.tau_plan[s], tau, ln_tau, tt.t_ln_tau, tt.tau);
    range_of_products(slot.w.tau_plan[s], tt.t_ln_tau, n, ln_tau, tt.low, tt.high);
    const int ne = slot.normal();
    for (int k = 0; k < ne; ++k) tt.a_tau[k] = m.afeq[s][k] * tt.tau[m.t_map[s][k]];
  }
  if (!same_delta) {
    c.last_delta[s] = delta;
    const double ln_delta = std::log(delta);
    const int nd = table_count(m.unique_d_count[s]);
    for (int i = 0; i < nd; ++i) tables.d_ln_delta[i] = m.unique_d[s][i] * ln_delta;
    f.delta_finite =
        fill_factors(slot.w.delta_plan[s], delta, ln_delta, tables.d_ln_delta, f.delta);
    const int nl = table_count(m.unique_l_count[s]);
    const FeqTermIndexes& kind = slot.w.delta_power_kinds[s];
    const double delta2 = delta * delta;
    const std::array<double, 5> whole_power{0.0, delta, delta2, delta2 * delta,
                                            delta2 * delta * delta};
    for (int i = 0; i < nl; ++i) {
      const double dp = kind[i] >= 0 ? whole_power[kind[i]] : std::pow(delta, m.unique_l[s][i]);
      const double x = m.unique_g[s][i] * dp;
      tables.g_delta_l[i] = x;
      f.exp[i] = x == 0.0 ? 1.0 : checked_factor(exp_of_exponent(-x));
      f.delta_finite &= !std::isnan(f.exp[i]);
    }
    double d_low = 0.0, d_high = 0.0, g_low = 0.0, g_high = 0.0;
    range_of_products(slot.w.delta_plan[s], tables.d_ln_delta, nd, ln_delta, d_low, d_high);
    range_of(tables.g_delta_l, nl, g_low, g_high);
    f.delta_low = d_low - g_high;
    f.delta_high = d_high - g_low;
  }

  const FeqTermValues& tl = tt.t_ln_tau;
  const FeqTermValues& dl = tables.d_ln_delta;
  const FeqTermValues& gl = tables.g_delta_l;
  const FeqTermIndexes& tm = m.t_map[s];
  const FeqTermIndexes& dm = m.d_map[s];
  const FeqTermIndexes& lm = m.l_map[s];
  const FeqTermValues& a = m.afeq[s];
  FeqTermValues& value = tables.term_value;
  const int ne = slot.normal(), ns = slot.special(ne);
  double alphar = 0.0;
  // Mostly every E lies well inside the window and every factor is finite: then the products
  // alone give the values, and the delta factors come in the same pass.
  if (tt.finite && f.delta_finite && tt.low + f.delta_low > kLowestExponent + kWindowMargin &&
      tt.high + f.delta_high < kHighestExponent - kWindowMargin) {
    if (set == 0u)
      alphar = power_term_values<0u>(slot, tt, ne);
    else if (set == kFirstAndSecond)
      alphar = power_term_values<kFirstAndSecond>(slot, tt, ne);
    else
      alphar = power_term_values<kFirstAndSecond | kThird>(slot, tt, ne);
  } else {
    for (int k = 0; k < ne; ++k) {
      const int it = tm[k], id = dm[k], il = lm[k];
      const double e = tl[it] + dl[id] - gl[il];
      double v = 0.0;
      if (e > kLowestExponent && e < kHighestExponent) {
        v = tt.a_tau[k] * f.delta[id] * f.exp[il];
        if (std::isnan(v)) v = a[k] * window_exp(e);
      }
      value[k] = v;
      alphar += v;
    }
  }
  for (int j = 0; j < ns; ++j) {
    const int k = ne + j;
    const double parts = slot.gaussian(j) ? refresh_gaussian(slot, j, k, tau, delta)
                                          : refresh_non_analytic(slot, j, k, tau, delta);
    value[k] = term_from_exponent(a[k], tl[tm[k]] + dl[dm[k]] + parts);
    alphar += value[k];
  }
  tables.result[0][0] = alphar;
  c.result_valid[s][0] = '1';
}

// ---- derivatives ------------------------------------------------------------------------------
// Each term contributes T_k times a factor. Power, exponential and Gaussian terms separate in
// tau and delta, so their mixed pairs are products of single-variable factors; non-analytic
// terms do not separate and take the product rule over their parts.

// Runs f(k, lane) over k < n, lane 0 for even k and 1 for odd k: sums kept per lane do not
// wait on each other's additions.
template <class F>
void in_two_lanes(int n, F f) {
  int k = 0;
  for (; k + 2 <= n; k += 2) {
    f(k, 0);
    f(k + 1, 1);
  }
  if (k < n) f(k, 0);
}

// The delta factors of each power and exponential term, with the sums of T_k times them (the
// power terms' share of the delta orders, summed in the order of the terms), where the
// refresh has not formed them.
void form_delta_factors(const Slot& slot, unsigned set) {
  const PowerTerms p(slot);
  DeltaFactors& f = slot.e->delta_factors;
  // Several sums per term keep the additions busy without lanes.
  if (set == (kFirstAndSecond | kThird)) {
    double s1 = 0.0, s2 = 0.0, s3 = 0.0;
    for (int k = 0; k < p.count; ++k) {
      const double v = p.value[k], lk = p.l[k], lx = p.lx(k), q = p.d[k] - lx;
      const double f2 = second_delta_factor(lk, lx, q);
      const double f3 = third_delta_factor(lk, lx, q, f2);
      f.first[k] = q;
      f.second[k] = f2;
      f.third[k] = f3;
      s1 += v * q;
      s2 += v * f2;
      s3 += v * f3;
    }
    f.sum[1] = s1;
    f.sum[2] = s2;
    f.sum[3] = s3;
  } else if (set == kFirstAndSecond) {
    double s1 = 0.0, s2 = 0.0;
    for (int k = 0; k < p.count; ++k) {
      const double v = p.value[k], lk = p.l[k], lx = p.lx(k), q = p.d[k] - lx;
      const double f2 = second_delta_factor(lk, lx, q);
      f.first[k] = q;
      f.second[k] = f2;
      s1 += v * q;
      s2 += v * f2;
    }
    f.sum[1] = s1;
    f.sum[2] = s2;
  } else {
    double s3 = 0.0;
    for (int k = 0; k < p.count; ++k) {
      const double f3 = third_delta_factor(p.l[k], p.lx(k), f.first[k], f.second[k]);
      f.third[k] = f3;
      s3 += p.value[k] * f3;
    }
    f.sum[3] = s3;
  }
  slot.e->delta_factors_ready |= set;
}

// The factor of tau^i d^i/dtau^i of a power term: t, t (t - 1), t (t - 1) (t - 2).
template <int I>
double tau_factor(double t) {
  if constexpr (I == 1) return t;
  if constexpr (I == 2) return t * (t - 1.0);
  if constexpr (I == 3) return t * (t - 1.0) * (t - 2.0);
  return 1.0;
}

// Sum over the power terms of T_k f_tau f_delta in two lanes.
template <int I, int J>
double power_terms_sum(const Slot& slot) {
  const PowerTerms p(slot);
  const DeltaFactors& f = slot.e->delta_factors;
  const FeqTermValues& fd = J == 1 ? f.first : J == 2 ? f.second : f.third;
  double sum[2] = {0.0, 0.0};
  in_two_lanes(p.count, [&](int k, int lane) {
    const double vt = I == 0 ? p.value[k] : p.value[k] * tau_factor<I>(p.t[k]);
    sum[lane] += J == 0 ? vt : vt * fd[k];
  });
  return sum[0] + sum[1];
}

double power_pair(const Slot& slot, int cell) {
  const int idel = cell % 4;
  if (idel >= 1 && (slot.e->delta_factors_ready & kFirstAndSecond) == 0u)
    form_delta_factors(slot, kFirstAndSecond);
  if (idel == 3 && (slot.e->delta_factors_ready & kThird) == 0u) form_delta_factors(slot, kThird);
  switch (cell) {
    case 1: case 2: case 3: return slot.e->delta_factors.sum[idel];
    case 4: return power_terms_sum<1, 0>(slot);
    case 5: return power_terms_sum<1, 1>(slot);
    case 6: return power_terms_sum<1, 2>(slot);
    case 8: return power_terms_sum<2, 0>(slot);
    case 9: return power_terms_sum<2, 1>(slot);
    case 10: return power_terms_sum<2, 2>(slot);
    case 12: return power_terms_sum<3, 0>(slot);
    default: return power_terms_sum<0, 0>(slot);
  }
}

// The factors of orders 1..3 of a Gaussian term exp(c w^p) x^e in one variable x,
// w = x - centre, with first = p c x w^(p-1) from the refresh.
void form_gaussian_factors(std::array<double, 4>& f, double e, double first, double c, double p,
                           double x, double w) {
  const double s2 = scaled_exponent_derivative(2, c, p, x, w);
  f[1] = exp_power_factor(1, e, first, 0.0, 0.0);
  f[2] = exp_power_factor(2, e, first, s2, 0.0);
  f[3] = exp_power_factor(3, e, first, s2, scaled_exponent_derivative(3, c, p, x, w));
}

constexpr unsigned kGaussianTau = 1u << 16, kGaussianDelta = 1u << 17;

// The factors in tau (or delta) of every Gaussian term at the last refresh.
void form_gaussian_factors(const Slot& slot, bool in_tau) {
  const int s = slot.s;
  const FeqModelData& m = slot.m;
  const double tau = slot.c.last_tau[s], delta = slot.c.last_delta[s];
  const int ne = slot.normal(), ns = slot.special(ne);
  for (int j = 0; j < ns; ++j) {
    if (!slot.gaussian(j)) continue;
    const int k = ne + j;
    FeqSpecialTermState& st = slot.e->special[j];
    if (in_tau)
      form_gaussian_factors(st.gauss_tau_factors, m.tifeq[s][k], st.gauss_tau_factor,
                            m.crt3[s][j], m.crt1[s][j], tau, st.tau_difference);
    else
      form_gaussian_factors(st.gauss_delta_factors, m.difeq[s][k], st.gauss_delta_factor,
                            m.crt2[s][j], m.dlif[s][k], delta, st.delta_difference);
  }
  slot.e->special_formed |= in_tau ? kGaussianTau : kGaussianDelta;
}

// The third orders of the non-analytic factors at the last refresh that cell needs: the third
// in delta alone needs only g[3] and h[0][3], which most calls ask for without the others.
void complete_third_orders(const Slot& slot, int cell) {
  const int s = slot.s;
  const FeqModelData& m = slot.m;
  const double tau = slot.c.last_tau[s], delta = slot.c.last_delta[s];
  const int ne = slot.normal(), ns = slot.special(ne);
  const bool mixed = cell != 3;
  for (int j = 0; j < ns; ++j) {
    const int k = ne + j;
    if (slot.gaussian(j) || slot.e->term_value[k] == 0.0) continue;
    NonAnalyticFactors& x = slot.e->non_analytic[j];
    // b1..b4: the falling factorials of b.
    const double b1 = m.crt2[s][j], b2 = b1 * (b1 - 1.0), b3 = b2 * (b1 - 2.0);
    const double xt = x.xt, xtt = x.xtt, xd = x.xd, xdd = x.xdd, xtd = x.xtd, xtdd = x.xtdd;
    const double tau2 = tau * tau, delta2 = delta * delta;
    if (!x.third_in_delta) {
      x.g[3] = third_factor(delta_exponent(slot, j, k, delta), x.g_scaled);
      // d3 theta / ddelta3 and d3 (B |delta1|^(2 ae)) / ddelta3 from the second derivatives.
      const double rb = 1.0 / m.crt3[s][j], e = 2.0 * m.crt8[s][j];
      const double th3 = x.th2 * (rb - 2.0) * x.signed_inv_ad;
      const double w3 = x.w2 * (e - 2.0) * x.signed_inv_ad;
      const double xddd = (6.0 * x.th1 * x.th2 + 2.0 * x.theta * th3 + w3) * x.inv;
      const double h_ddd = b1 * xddd + 3.0 * b2 * xd * xdd + b3 * xd * xd * xd;
      x.h[0][3] = delta2 * delta * h_ddd;
      x.third_in_delta = true;
    }
    if (mixed && !x.third_mixed) {
      x.f[3] = third_factor(tau_exponent(slot, j, k, tau), x.f_scaled);
      const double b4 = b3 * (b1 - 3.0);
      const double h_ttt = 3.0 * b2 * xt * xtt + b3 * xt * xt * xt;
      const double h_tdd = b1 * xtdd + b2 * (2.0 * xtd * xd + xdd * xt) + b3 * xt * xd * xd;
      const double h_ttd = b2 * (xtt * xd + 2.0 * xtd * xt) + b3 * xt * xt * xd;
      const double h_ttdd = b2 * (xtt * xdd + 2.0 * xtd * xtd + 2.0 * xtdd * xt) +
                            b3 * (xtt * xd * xd + 4.0 * xtd * xt * xd + xdd * xt * xt) +
                            b4 * xt * xt * xd * xd;
      x.h[3][0] = tau2 * tau * h_ttt;
      x.h[1][2] = tau * delta2 * h_tdd;
      x.h[2][1] = tau2 * delta * h_ttd;
      x.h[2][2] = tau2 * delta2 * h_ttdd;
      x.third_mixed = true;
    }
  }
  slot.e->third_orders_ready = mixed;
}

// The special terms' share of a cell above (0,0). A non-analytic factor holds whether or not
// the value carries Delta^b.
template <int I, int J>
double special_terms_sum_of(const Slot& slot) {
  StateTables& e = *slot.e;
  const int ne = slot.normal(), ns = slot.special(ne);
  if (I > 0 && (e.special_formed & kGaussianTau) == 0u) form_gaussian_factors(slot, true);
  if (J > 0 && (e.special_formed & kGaussianDelta) == 0u) form_gaussian_factors(slot, false);
  double sum = 0.0;
  for (int j = 0; j < ns; ++j) {
    const double value = e.term_value[ne + j];
    if (slot.gaussian(j)) {
      const FeqSpecialTermState& st = e.special[j];
      sum += value * st.gauss_tau_factors[I] * st.gauss_delta_factors[J];
    } else if (value != 0.0) {  // else dropped, perhaps without finite factors
      // A third order once its parts are complete; each pair is asked for once per state.
      sum += value * product_rule<I, J>(e.non_analytic[j]);
    }
  }
  return sum;
}

double special_terms_sum(const Slot& slot, int itau, int idel) {
  using Sum = double (*)(const Slot&);
  static constexpr Sum kSums[16] = {
      special_terms_sum_of<0, 0>, special_terms_sum_of<0, 1>, special_terms_sum_of<0, 2>,
      special_terms_sum_of<0, 3>, special_terms_sum_of<1, 0>, special_terms_sum_of<1, 1>,
      special_terms_sum_of<1, 2>, special_terms_sum_of<0, 0>, special_terms_sum_of<2, 0>,
      special_terms_sum_of<2, 1>, special_terms_sum_of<2, 2>, special_terms_sum_of<0, 0>,
      special_terms_sum_of<3, 0>, special_terms_sum_of<0, 0>, special_terms_sum_of<0, 0>,
      special_terms_sum_of<0, 0>};
  return kSums[(4 * itau + idel) & 15](slot);
}

bool is_third_order(int cell) {
  return cell == 3 || cell == 6 || cell == 9 || cell == 10 || cell == 12;
}

// A pair above (0,0) at the state of the last refresh, summed and kept. Out of line, so that
// a cache hit remains a short call.
[[gnu::noinline]] double pair_value(int s, FeqModelData& data, FeqEvaluationCache& cache,
                                    EvaluationCaches& caches, StateTables& tables, int cell) {
  const Slot slot{s, data, cache, caches, &tables};
  const int itau = cell / 4, idel = cell % 4;
  double value = power_pair(slot, cell);
  const int ne = slot.normal();
  if (slot.special(ne) != 0) {
    if (is_third_order(cell) && !slot.e->third_orders_ready) complete_third_orders(slot, cell);
    value += special_terms_sum(slot, itau, idel);
  }
  slot.e->result[itau][idel] = value;
  slot.c.result_valid[s][cell] = '1';
  return value;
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
  evaluation_caches.tau_plan[s] = plan_of(m.unique_t[s], table_count(nt));
  evaluation_caches.delta_plan[s] = plan_of(m.unique_d[s], table_count(nd));
  for (int i = 0; i < table_count(nl); ++i)
    evaluation_caches.delta_power_kinds[s][i] = delta_power_kind(m.unique_l[s][i]);
  for (int k = 0; k < kMaxFeqTerms; ++k)
    evaluation_caches.psi_exponents[s][k] = psi_exponent(m.dlif[s][k]);
  // The kept states were formed with the tables as they were.
  clear_cache(s);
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
    int n = 0;
    if (!is_gaussian(m, s, j) && !fortran::integer_part(m.dlif[s][k], n)) {
      store_reader_failure(s);
      in.report("exponent of special term" + fortran::i4(j + 1) + " out of integer range: l =" +
                    fortran::g12_5(m.dlif[s][k]),
                ierr, herr);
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

namespace {

bool near_tau(double kept, double tau) {
  return kept != 0.0 && std::abs(tau - kept) < kTauTolerance;
}
bool near_delta(double kept, double delta) {
  return kept != 0.0 && std::abs(delta - kept) < kDeltaTolerance;
}

// Makes the other kept state of slot s the current one.
void swap_states(FeqEvaluationCache& c, int s) {
  std::swap(c.last_tau[s], c.other_tau[s]);
  std::swap(c.last_delta[s], c.other_delta[s]);
  std::swap(c.result_valid[s], c.other_valid[s]);
  c.entry[s] ^= 1;
}

// The delta part of one state's tables into another's, for a new state that shares it.
void copy_delta_tables(const FeqModelData& m, int s, const StateTables& from, StateTables& to) {
  const int nd = table_count(m.unique_d_count[s]), nl = table_count(m.unique_l_count[s]);
  std::copy_n(from.d_ln_delta.begin(), nd, to.d_ln_delta.begin());
  std::copy_n(from.factors.delta.begin(), nd, to.factors.delta.begin());
  std::copy_n(from.g_delta_l.begin(), nl, to.g_delta_l.begin());
  std::copy_n(from.factors.exp.begin(), nl, to.factors.exp.begin());
  to.factors.delta_finite = from.factors.delta_finite;
  to.factors.delta_low = from.factors.delta_low;
  to.factors.delta_high = from.factors.delta_high;
}

// Slot s at a state that is not its current one: the other kept state when it is that state,
// else a refresh in place of the other kept state, which has been used less recently. The tau
// tables are shared where the states share tau: each state's stay those made at its tau,
// because a refresh writes new ones only into the entry of the pair that the state it keeps
// does not use. A saved-state reset since the last evaluation empties every slot first.
[[gnu::noinline]] StateTables& move_to_other_state(int s, FeqModelData& m, FeqEvaluationCache& c,
                                                   EvaluationCaches& w, bool kept, double tau,
                                                   double delta, unsigned set) {
  if (!kept) [[unlikely]]
    feq_evaluation_cache.get();
  const bool tau_of_current = near_tau(c.last_tau[s], tau);
  const bool delta_of_current = near_delta(c.last_delta[s], delta);
  // A state nearer the current one than the other kept state (the same phase again, in a
  // saturation step) takes the current one's place: the other is the one asked for next.
  // The refresh starts from the current state either way, so the values are the same.
  if (c.last_delta[s] != 0.0 && c.other_delta[s] != 0.0 &&
      std::abs(delta - c.last_delta[s]) < std::abs(delta - c.other_delta[s])) {
    StateTables& tables = w.states[s][c.entry[s] & 1];
    if (!tau_of_current) tables.tau_index = (w.states[s][(c.entry[s] & 1) ^ 1].tau_index & 1) ^ 1;
    refresh(s, m, c, w, tables, tau, delta, tau_of_current, delta_of_current, set);
    return tables;
  }
  swap_states(c, s);
  StateTables& tables = w.states[s][c.entry[s] & 1];
  // The other state answers when its tables are those that a refresh from the state just
  // left would use, and its special terms were formed at this very state: then it holds what
  // that refresh would give, to the last bit.
  const bool tau_tables = tau_of_current ? c.last_tau[s] == c.other_tau[s] : c.last_tau[s] == tau;
  const bool delta_tables =
      delta_of_current ? c.last_delta[s] == c.other_delta[s] : c.last_delta[s] == delta;
  const bool special_terms = special_count(m, s, normal_count(m, s)) == 0 ||
                             (tables.refresh_tau == tau && tables.refresh_delta == delta);
  if (tau_tables && delta_tables && special_terms && c.last_tau[s] != 0.0) return tables;
  // The state just left gives what it shares with the new one, as a single kept state would;
  // the rest is made anew.
  const StateTables& kept_state = w.states[s][(c.entry[s] & 1) ^ 1];
  if (tau_of_current) {
    tables.tau_index = kept_state.tau_index;
    c.last_tau[s] = c.other_tau[s];
  } else {
    tables.tau_index = (kept_state.tau_index & 1) ^ 1;
  }
  if (delta_of_current) {
    copy_delta_tables(m, s, kept_state, tables);
    c.last_delta[s] = c.other_delta[s];
  }
  refresh(s, m, c, w, tables, tau, delta, tau_of_current, delta_of_current, set);
  return tables;
}

// Brings the cache of slot s to (tau, delta) unless it holds that state already and no
// saved-state reset came since it was stored, and binds the slot to the state's tables. set
// names the delta factors that the pairs asked for will need.
[[gnu::always_inline]] inline void move_to_state(Slot& slot, bool kept, double tau,
                                                double delta, unsigned set) {
  const int s = slot.s;
  FeqEvaluationCache& c = slot.c;
  if (kept && near_tau(c.last_tau[s], tau) && near_delta(c.last_delta[s], delta)) [[likely]]
    slot.e = &slot.w.states[s][c.entry[s] & 1];
  else
    slot.e = &move_to_other_state(s, slot.m, c, slot.w, kept, tau, delta, set);
}

// A supported cell not yet kept at the cache's state, summed and kept. A delta order whose
// power-term sum is formed is that sum when there are no special terms, as pair_value() would
// find it.
[[gnu::noinline]] double new_cell_value(const Slot& slot, int cell) {
  const int s = slot.s;
  StateTables& e = *slot.e;
  const unsigned needed = cell == 3 ? kFirstAndSecond | kThird : kFirstAndSecond;
  if (cell >= 1 && cell < 4 && slot.m.ncrt[s] <= 0 && (e.delta_factors_ready & needed) == needed) {
    const double value = e.delta_factors.sum[cell];
    e.result[0][cell] = value;
    slot.c.result_valid[s][cell] = '1';
    return value;
  }
  return pair_value(s, slot.m, slot.c, slot.w, e, cell);
}

// A supported cell at the cache's state: kept, or summed and kept.
[[gnu::always_inline]] inline double cell_value(const Slot& slot, int cell) {
  if (slot.c.result_valid[slot.s][cell] == '1') return slot.e->result[cell / 4][cell % 4];
  return new_cell_value(slot, cell);
}

bool refused(int icomp, double tau, double delta) {
  return delta <= kMinDelta || !(tau > 0.0) || !SlotArray<int>::valid(icomp);
}

}  // namespace

double FEQ_RESIDUAL_HELMHOLTZ(int icomp, int itau, int idel, double tau, double delta) {
  const int cell = cell_of(itau, idel);
  if (refused(icomp, tau, delta) || cell < 0) return 0.0;
  bool kept = false;
  Slot slot = slot_of(icomp, kept);
  move_to_state(slot, kept, tau, delta, feq::delta_factor_set(cell));
  return cell_value(slot, cell);
}

void feq_residual_cells(int icomp, double tau, double delta, const int* cells, int n,
                        unsigned set, double* out) {
  if (refused(icomp, tau, delta)) {
    for (int i = 0; i < n; ++i) out[i] = 0.0;
    return;
  }
  bool kept = false;
  Slot slot = slot_of(icomp, kept);
  move_to_state(slot, kept, tau, delta, set);
  // A third delta order among the pairs: all delta factors in one pass over the terms.
  if ((set & kThird) != 0u && slot.e->delta_factors_ready == 0u)
    form_delta_factors(slot, kFirstAndSecond | kThird);
  for (int i = 0; i < n; ++i) out[i] = cells[i] >= 0 ? cell_value(slot, cells[i]) : 0.0;
}

void feq_residual_pairs(int icomp, double tau, double delta, const int* itau, const int* idel,
                        int n, double* out) {
  // In blocks: the delta factors all the pairs need are formed with the first block's state.
  constexpr int kBlock = 16;
  std::array<int, kBlock> cells{};
  unsigned set = 0u;
  for (int i = 0; i < n; ++i) set |= feq::delta_factor_set(cell_of(itau[i], idel[i]));
  for (int start = 0; start < n; start += kBlock) {
    const int count = std::min(kBlock, n - start);
    for (int i = 0; i < count; ++i) cells[i] = cell_of(itau[start + i], idel[start + i]);
    feq_residual_cells(icomp, tau, delta, cells.data(), count, set, out + start);
  }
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
