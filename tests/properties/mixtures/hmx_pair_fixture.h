// Pure fluids of our library set up as a mixture, with the pair tables written here directly
// (what the mixing-parameter file gave is emptied after the setup): KW pairs from betaT,
// gammaT, betaV, gammaV or from xi/zeta, and departure terms.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "properties/api.h"
#include "properties/mixtures/departure_cache.h"
#include "properties/mixtures/mixture_parameters.h"
#include "properties/storage.h"
#include "tests/properties/setup_support.h"

namespace vapron::hmx_test {

using Composition = std::array<double, kMaxComponents>;

struct Term {
  double n, t, d, l;                              // ordinary term, l = 0: no exponential
  double eta = 0, epsilon = 0, beta = 0, gamma = 0;  // special term when eta != 0
};

// Sets up the fluids (file stems) with the library's mixing-parameter file and empties the
// pair tables.
inline bool set_up(std::initializer_list<const char*> fluids) {
  setup_cache.saved_file_names.fill(PathText("NUL"));
  setup_test::no_pending_requests();
  std::array<PathText, kMaxComponents> names;
  int count = 0;
  for (const char* f : fluids)
    names[static_cast<std::size_t>(count++)].assign(setup_test::fluid(std::string(f) + ".fld"));
  int ierr = 0;
  ErrorText herr;
  ModelCode reference("DEF");
  SETUP(count, names, PathText(setup_test::mixing_file()), reference, ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.message();
  binary_pair_table = {};
  departure_function_table = {};
  const int nc = component_selection.nc;
  for (int i = 1; i <= nc; ++i) binary_pair_table.mixing_rule[i - 1][i - 1].assign("i=j");
  clear_departure_cache();
  return ierr == 0;
}

// Both orders of pair (i, j), i < j, with the rule's working values.
inline void set_pair(int i, int j, const char* rule, const MixingRuleValues& p,
                     const MixingRuleValues& reverse = {1, 1, 1, 1, 1, 1}) {
  for (auto [a, b] : {std::pair{i, j}, std::pair{j, i}}) {
    binary_pair_table.mixing_rule[a - 1][b - 1].assign(rule);
    binary_pair_table.pair_parameter[a - 1][b - 1] = p;
    binary_pair_table.pair_parameter_reverse[a - 1][b - 1] = reverse;
  }
}

inline void set_kw(int i, int j, const char* rule, double beta_t, double gamma_t, double beta_v,
                   double gamma_v, double f) {
  set_pair(i, j, rule, {beta_t, gamma_t, beta_v, gamma_v, f, 0});
}

// xi in K, zeta in m^3/mol: betas 1, gammas from the components' reducing values.
inline void set_xi_zeta(int i, int j, const char* rule, double xi, double zeta, double f) {
  const double ti = reducing_parameters.tz[i], tj = reducing_parameters.tz[j];
  const double vi = 1.0 / reducing_parameters.rhoz[i], vj = 1.0 / reducing_parameters.rhoz[j];
  const double c = std::cbrt(vi) + std::cbrt(vj);
  const double gamma_t = (ti + tj + xi) / (2.0 * std::sqrt(ti * tj));
  const double gamma_v = (vi + vj + 1000.0 * zeta) / (0.25 * c * c * c);
  set_kw(i, j, rule, 1.0, gamma_t, 1.0, gamma_v, f);
}

inline void set_terms(int i, int j, const std::vector<Term>& terms) {
  int ordinary = 0, special = 0;
  DepartureTerms& v = departure_function_table.term_value[pair_index(i, j)];
  v = {};
  for (const Term& t : terms) {
    auto& row = v[static_cast<std::size_t>(ordinary + special)];
    if (t.eta == 0.0) {
      row = {t.n, t.t, t.d, t.l, 0, 0, 0};
      ++ordinary;
    } else {
      row = {t.n, t.t, t.d, t.eta, t.epsilon, t.beta, t.gamma};
      ++special;
    }
  }
  for (auto [a, b] : {std::pair{i, j}, std::pair{j, i}}) {
    departure_function_table.ordinary_term_count[a - 1][b - 1] = ordinary;
    departure_function_table.special_term_count[a - 1][b - 1] = special;
  }
}

// R32-R125 (xi 28.95 K, zeta -6.008e-6 m^3/mol, F 1) and its departure function.
inline void set_r32_r125(int i, int j) {
  set_xi_zeta(i, j, "KW1", 28.95, -6.008e-06, 1.0);
  const double n[] = {-0.0072955, 0.078035, 0.61007, 0.64246, 0.014965, -0.34049, 0.085658,
                      -0.064429};
  const double t[] = {4.5, 0.57, 1.9, 1.2, 0.5, 2.6, 11.4, 4.5};
  const double d[] = {2, 5, 1, 3, 9, 2, 3, 6};
  const double l[] = {1, 1, 2, 2, 2, 3, 3, 3};
  std::vector<Term> terms;
  for (int k = 0; k < 8; ++k) terms.push_back({n[k], t[k], d[k], l[k]});
  set_terms(i, j, terms);
}

}  // namespace vapron::hmx_test
