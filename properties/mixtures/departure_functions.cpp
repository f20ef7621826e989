// The mixture's residual Helmholtz energy: the components' own terms at the mixture's reduced
// state plus the departure function of each pair, with the departure terms' values saved per
// pair between calls at one state.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/saved_state.h"
#include "platform/thread_state.h"
#include "properties/eos/api.h"
#include "properties/mixtures/api.h"
#include "properties/mixtures/departure_cache.h"
#include "properties/mixtures/mixture_parameters.h"
#include "properties/setup/api.h"
#include "properties/storage.h"

namespace vapron {
namespace {

// Each derivative here is returned already multiplied by tau^itau delta^idel, so the results are
// dimensionless and can be summed directly. HMX_DEPARTURE_TERM adds the mole-fraction-weighted
// component terms, then asks pair_contribution for each pair present. That function picks by
// mixing rule between zero, the ammonia-water form and the generalised function. Only the
// generalised form uses the per-thread cache: one costly pass of logs and exponentials per state
// serves all derivative orders. A cache entry is not keyed on the coefficients, so
// clear_departure_cache must run after they change.
constexpr double kZeroDensity = 1e-10;
constexpr double kTrace = 1e-12;     // a component below this fraction takes no part
// An absolute difference, applied to tau and delta alike, within which a saved state counts as
// unchanged.
constexpr double kSameState = 1e-12;
constexpr int kMaxIndex = 55;
// Highest order in tau and, separately, in delta, so the 4 by 4 combinations fill the 16 slots of
// PairEntry.
constexpr int kMaxOrder = 3;
constexpr int kAmmoniaWaterTerms = 14;
// NaN carries through the sums, so an unusable rule or order cannot pass for a zero departure.
constexpr double kNoDeparture = std::numeric_limits<double>::quiet_NaN();

// The term values of one pair's departure function at its last state. The entry belongs to
// the pair and to the rule and term counts it was filled for: pairs that share a departure
// index may hold different terms.
struct PairEntry {
  bool filled = false;
  MixingRuleCode rule;
  int ordinary = 0, special = 0;
  double tau = 0.0, delta = 0.0;
  std::uint16_t known = 0;  // bit 4 itau + idel: value[] holds that derivative
  std::array<double, 16> value{};
  std::array<double, kMaxDepartureTerms> term{};      // T_k
  std::array<double, kMaxDepartureTerms> exponent{};  // E_k
};

struct DepartureCache {
  std::array<PairEntry, kMaxPairs> pair{};
  // Dropping the flags is enough: filled is tested first, and a refill overwrites the key, the
  // known bits and the terms in use.
  void reset() {
    for (PairEntry& e : pair) e.filled = false;
  }
};

VAPRON_LOCAL_TLS constinit thread_local SavedState<DepartureCache> departure_cache;

// The clamp keeps pair loops inside the fixed-size tables whatever count is stored.
int component_count() { return std::clamp(component_selection.nc, 0, kMaxComponents); }

// Falling factorial left by tau^itau times the itau-th derivative of tau^t, divided by tau^t. For
// t = 1.5 the orders 0 to 3 give 1, 1.5, 0.75 and -0.375. The default branch means order 3, as
// callers have already bounded itau.
double temperature_factor(int itau, double t) {
  switch (itau) {
    case 0: return 1.0;
    case 1: return t;
    case 2: return t * (t - 1.0);
    default: return t * (t - 1.0) * (t - 2.0);
  }
}

// Density factor of a term delta^d exp(-E), E = delta^l (le = l E).
double ordinary_density_factor(int idel, double d, double l, double le) {
  // Example with d = 2, l = 1, delta = 0.5: le = 0.5, so order 1 gives 1.5 and order 2 gives 4 - 2
  // - 0.5 * 3.5 = 0.25.
  switch (idel) {
    case 0: return 1.0;
    case 1: return d - le;
    case 2: return d * d - d - le * (2.0 * d - 1.0 - le + l);
    default:
      return d * d * d - 3.0 * d * d + 2.0 * d +
             le * (3.0 * l - 3.0 * l * d - 3.0 * d * d - 2.0 - l * l + 6.0 * d +
                   (3.0 * d + 3.0 * l - 3.0 - le) * le);
  }
}

// Density factor of a term delta^d exp(-eta (delta - eps)^2 - beta (delta - gamma)).
double special_density_factor(int idel, double delta, double d, double eta, double eps,
                              double beta) {
  if (idel == 0) return 1.0;
  // g is delta times the logarithmic derivative of the term, and c equals g - delta g'. Orders 2
  // and 3 follow from these two. The gamma shift only scales the term, so it appears in fill_terms
  // and not here.
  const double g = d - 2.0 * eta * delta * (delta - eps) - beta * delta;
  const double c = d + 2.0 * eta * delta * delta;
  switch (idel) {
    case 1: return g;
    case 2: return g * g - c;
    default: return g * g * g - 3.0 * g * c + 2.0 * d;
  }
}

// Needs positive tau and delta, because both logarithms are taken here; the public entry points
// return before this otherwise.
void fill_terms(PairEntry& e, const DepartureTerms& terms, double tau, double delta) {
  const double ltau = std::log(tau), ldel = std::log(delta);
  for (int k = 0; k < e.ordinary; ++k) {
    const auto& c = terms[k];
    // With l = 0 the term has no exponential. Without the test, delta^0 = 1 would wrongly scale it
    // by exp(-1).
    const double ex = std::abs(c[3]) > 1e-20 ? std::pow(delta, c[3]) : 0.0;
    e.exponent[k] = ex;
    e.term[k] = c[0] * std::exp(c[1] * ltau + c[2] * ldel - ex);
  }
  for (int k = e.ordinary; k < e.ordinary + e.special; ++k) {
    const auto& c = terms[k];
    const double ex = c[3] * (delta - c[4]) * (delta - c[4]);
    e.exponent[k] = ex;
    e.term[k] = c[0] * std::exp(c[1] * ltau + c[2] * ldel - ex - c[5] * (delta - c[6]));
  }
}

// Reuses the stored T_k and E_k, so a further derivative at the same state costs only
// multiplications and additions.
double derivative_from_terms(const PairEntry& e, const DepartureTerms& terms, int itau,
                             int idel) {
  double sum = 0.0;
  for (int k = 0; k < e.ordinary; ++k) {
    const auto& c = terms[k];
    sum += temperature_factor(itau, c[1]) *
           ordinary_density_factor(idel, c[2], c[3], c[3] * e.exponent[k]) * e.term[k];
  }
  for (int k = e.ordinary; k < e.ordinary + e.special; ++k) {
    const auto& c = terms[k];
    sum += temperature_factor(itau, c[1]) *
           special_density_factor(idel, e.delta, c[2], c[3], c[4], c[5]) * e.term[k];
  }
  return sum;
}

// alpha_ij(itau, idel) of the generalised departure function of pair (i, j), i < j.
double departure_function(int i, int j, int itau, int idel, double tau, double delta) {
  const DepartureFunctionTable& table = thread_record(departure_function_table);
  const std::size_t p = pair_index(i, j);
  const DepartureTerms& terms = table.term_value[p];
  const MixingRuleCode& rule = binary_pair_table.mixing_rule[i - 1][j - 1];
  const int ordinary = std::clamp(table.ordinary_term_count[i - 1][j - 1], 0, kMaxDepartureTerms);
  // Special terms follow the ordinary ones in the same array, so they may take only the room those
  // leave.
  const int special = std::clamp(table.special_term_count[i - 1][j - 1], 0,
                                 kMaxDepartureTerms - ordinary);
  PairEntry& e = departure_cache->pair[p];
  // A NaN tau or delta fails these comparisons and forces a refill.
  const bool same = e.filled && e.rule == rule && e.ordinary == ordinary &&
                    e.special == special && std::abs(tau - e.tau) < kSameState &&
                    std::abs(delta - e.delta) < kSameState;
  if (!same) {
    e.filled = true;
    e.rule = rule;
    e.ordinary = ordinary;
    e.special = special;
    e.tau = tau;
    e.delta = delta;
    // Values of the former state must be dropped along with its terms, or the bit test below would
    // return them for the new state.
    e.known = 0;
    fill_terms(e, terms, tau, delta);
  }
  // For itau = 2 and idel = 1 the slot is 9 and the bit 512.
  const int slot = 4 * itau + idel;
  const std::uint16_t bit = static_cast<std::uint16_t>(1u << slot);
  if ((e.known & bit) == 0) {
    e.value[slot] = derivative_from_terms(e, terms, itau, idel);
    e.known = static_cast<std::uint16_t>(e.known | bit);
  }
  return e.value[slot];
}

// The ammonia-water departure term of rule TR1; 0 when the mixture names no ammonia component.
double ammonia_water(int i, int j, int itau, int idel, double tau, double delta,
                     const double* x) {
  const int order = special_mixture_flags->ammonia_water_order;
  if (order != 1 && order != 2) return 0.0;
  // The order flag says which of the first two components supplies the fraction xa.
  const double xa = order == 1 ? x[0] : x[1];
  const double gamma = binary_pair_table.pair_parameter[i - 1][j - 1][4];
  const DepartureTerms& terms = departure_function_table.term_value[pair_index(i, j)];
  const double ltau = std::log(tau), ldel = std::log(delta);
  double sum = 0.0;
  for (int k = 0; k < kAmmoniaWaterTerms; ++k) {
    const auto& c = terms[k];
    // Terms 0 to 5 are independent of composition, 6 to 12 scale with xa, and term 13 with xa
    // squared.
    const double weight = k < 6 ? 1.0 : (k < 13 ? xa : xa * xa);
    const int l = static_cast<int>(c[3]);
    const double ex = l >= 1 ? std::pow(delta, l) : 0.0;
    const double t = c[0] * std::exp(c[1] * ltau + c[2] * ldel - ex);
    const double ll = l >= 1 ? static_cast<double>(l) : 0.0;
    sum += weight * temperature_factor(itau, c[1]) *
           ordinary_density_factor(idel, c[2], ll, ll * ex) * t;
  }
  // The prefactor is zero at xa = 0 and, whatever gamma is, at xa = 1. With gamma = 1 and xa = 0.5
  // it is 0.25.
  return xa * (1.0 - std::pow(xa, gamma)) * sum;
}

// Expects i < j and orders within 0 to 3. The departure index only selects the branch; the
// coefficients are found by pair.
double pair_contribution(int i, int j, int itau, int idel, double tau, double delta,
                         const double* x) {
  const MixingRuleCode& rule = binary_pair_table.mixing_rule[i - 1][j - 1];
  const int index = departure_index(rule);
  if (index < 0) return kNoDeparture;
  if (rule == "LIN") return 0.0;
  if (index != 0) {
    const MixingRuleValues& p = binary_pair_table.pair_parameter[i - 1][j - 1];
    const double f = rule.starts_with("KW") ? p[4] : p[2];
    // A zero factor skips the term evaluation and leaves the pair's cache entry untouched.
    if (f == 0.0) return 0.0;
    return x[i - 1] * x[j - 1] * f * departure_function(i, j, itau, idel, tau, delta);
  }
  if (rule == "TR1") return ammonia_water(i, j, itau, idel, tau, delta, x);
  return 0.0;
}

bool order_known(int itau, int idel) {
  return itau >= 0 && itau <= kMaxOrder && idel >= 0 && idel <= kMaxOrder;
}

}  // namespace

void clear_departure_cache() { departure_cache->reset(); }

int departure_index(const MixingRuleCode& rule) {
  int offset = 0;
  if (rule.starts_with("KW"))
    offset = 37;
  else if (rule.starts_with("LJ"))
    offset = 47;
  else if (rule.starts_with("LM"))
    offset = 27;
  else
    return 0;
  const int index = static_cast<unsigned char>(rule[2]) - offset;
  // LM0 gives 48 - 27 = 21; LMS would give 83 - 27 = 56, past the limit, hence -1.
  return index >= 1 && index <= kMaxIndex ? index : -1;
}

void check_departure_indexes(int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  const int nc = component_count();
  for (int i = 1; i < nc; ++i)
    for (int j = i + 1; j <= nc; ++j) {
      const MixingRuleCode& rule = binary_pair_table.mixing_rule[i - 1][j - 1];
      // Index 0 passes, since rules outside the three families are legitimate.
      if (departure_index(rule) >= 0) continue;
      ierr = 192;
      herr.assign("[HMX error 192] mixing rule " + std::string(rule.view()) + " of components " +
                  std::to_string(i) + " and " + std::to_string(j) +
                  " names no departure function");
      ERROR_MESSAGE_TIDY(ierr, herr);
      return;
    }
}

double HMX_DEPARTURE_FUNCTION_PAIR(int i, int j, int itau, int idel, double tau, double delta,
                                   const double* x) {
  // Written as negated comparisons so that NaN also ends here. This comes before the order check,
  // so at zero density even an unsupported order gives 0.
  if (!(delta > kZeroDensity) || !(tau > 0.0)) return 0.0;
  // The tables are read for i < j, so a request for (3, 1) is answered as (1, 3). The result
  // includes the fractions and the pair's factor.
  if (i > j) std::swap(i, j);
  const int nc = component_count();
  if (i == j || i < 1 || j > nc) return 0.0;
  if (!order_known(itau, idel)) return kNoDeparture;
  return pair_contribution(i, j, itau, idel, tau, delta, x);
}

double HMX_DEPARTURE_TERM(int itau, int idel, double tau, double delta, const double* x) {
  if (!(delta > kZeroDensity)) return 0.0;
  const int nc = component_count();
  double a = 0.0;
  for (int i = 1; i <= nc; ++i)
    if (x[i - 1] > kTrace) a += x[i - 1] * RESIDUAL_HELMHOLTZ_COMPONENT(i, itau, idel, tau, delta);
  // Without a positive tau the logarithms of the pair terms do not exist, so the component sum is
  // returned alone.
  if (!(tau > 0.0)) return a;
  if (!order_known(itau, idel)) return kNoDeparture;
  for (int i = 1; i < nc; ++i) {
    // Skipping trace components saves their pair evaluations and keeps an unusable rule of an
    // absent component from turning the sum into NaN.
    if (!(x[i - 1] > kTrace)) continue;
    for (int j = i + 1; j <= nc; ++j)
      if (x[j - 1] > kTrace) a += pair_contribution(i, j, itau, idel, tau, delta, x);
  }
  return a;
}

}  // namespace vapron
