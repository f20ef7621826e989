// The Helmholtz-explicit equation of state of a pure fluid: its coefficients per slot, the
// exponent tables that make its evaluation cheap, and the evaluation cache.
#pragma once

#include <array>

#include "platform/saved_state.h"
#include "platform/thread_state.h"
#include "properties/storage.h"

namespace vapron {

inline constexpr int kMaxFeqTerms = 56;         // all terms of one slot
inline constexpr int kMaxFeqSpecialTerms = 20;  // of which special terms

// Term k (1..56) of a slot sits at index k - 1, special term j (1..20) at index j - 1.
using FeqTermValues = std::array<double, kMaxFeqTerms>;
using FeqTermIndexes = std::array<int, kMaxFeqTerms>;
using FeqSpecialValues = std::array<double, kMaxFeqSpecialTerms>;

// One special term at the state of the last refresh. Gaussian terms: the differences
// u = delta - crt5 and v = tau - crt4, the exponent parts crt2 u^l and crt3 v^m, and the first
// factors l crt2 delta u^(l-1) and m crt3 tau v^(m-1). Non-analytic terms: delta - 1 and
// 1 - tau (kept at least 1e-10 from 0), the exponent parts of psi, Delta^b, and the
// derivatives of Delta^b divided by Delta^b (d/ddelta, d/dtau, d2/dtau ddelta, d2/dtau2,
// d2/ddelta2); the third orders are formed from them at the first request.
struct FeqSpecialTermState {
  double delta_difference = 0.0, tau_difference = 0.0;
  double tau_part = 0.0, delta_part = 0.0;
  double gauss_delta_factor = 0.0, gauss_tau_factor = 0.0;
  double delta_b = 1.0, delta_b_d = 0.0, delta_b_t = 0.0, delta_b_td = 0.0, delta_b_tt = 0.0,
         delta_b_dd = 0.0;
};

struct FeqModelData {
  // Counts.
  SlotArray<int> ntermf, ncfeq, unique_t_count, unique_d_count, unique_l_count, ncrt;
  SlotArray<int> reserved_count_1, reserved_count_2, reserved_count_3;
  // Terms: coefficient, exponents of tau and delta, exponent l and multiplier g of the
  // exponential factor (g = 0 for special terms); distinct exponents in order of appearance.
  SlotArray<FeqTermValues> afeq, tifeq, difeq, gfeq, unique_g, dlif;
  SlotArray<FeqSpecialValues> crt1;
  SlotArray<FeqTermValues> unique_t, unique_d, unique_l;
  // Limits and constants (mol/L, K, kPa, g/mol, J/(mol K)).
  SlotArray<double> rho0feq, t0feq, pcfeq, rhocfeq, tcfeq, wmfeq, rfeq, ptpfeq, dtpfeq;
  SlotArray<double> tminfeq, tmaxfeq, pmaxfeq;
  SlotArray<std::array<FeqSpecialTermState, kMaxFeqSpecialTerms>> special_term_state;
  SlotArray<FeqSpecialValues> crt2, crt3, crt4, crt5, crt6, crt7, crt8;
  // Index (from 0) of each term's t in unique_t, d in unique_d and (l, g) in unique_l/unique_g.
  SlotArray<FeqTermIndexes> t_map, d_map, l_map;
  // True while no special term has crt6, crt7 and crt8 all non-zero: the term values then
  // leave the distance factor Delta^b out.
  SlotArray<Logical> feq_skip_delta_factor;
};

// Per slot: the term values and power tables at (last_tau, last_delta) and the results
// A(itau, idel), itau and idel 0..3, with '1' in result_valid[4 itau + idel] while the cell
// holds the value for that state.
struct FeqEvaluationCache {
  SlotArray<FeqTermValues> term_value;
  SlotArray<double> last_delta, last_tau;
  SlotArray<FeqTermValues> t_ln_tau, d_ln_delta, g_delta_l;
  SlotArray<std::array<std::array<double, 4>, 4>> result;
  SlotArray<std::array<char, 16>> result_valid;

  // The saved-state reset: no slot holds a state, so that the next evaluation of each
  // recomputes every term and table.
  void reset() {
    last_tau.fill(0.0);
    last_delta.fill(0.0);
  }
};

VAPRON_LOCAL_TLS inline constinit thread_local FeqModelData feq_model_data;
VAPRON_LOCAL_TLS inline constinit thread_local SavedState<FeqEvaluationCache> feq_evaluation_cache;

// FEQ_RESIDUAL_HELMHOLTZ(icomp, itau[i], idel[i], tau, delta) into out[i], i < n, with one look
// at the cache for the state.
void feq_residual_pairs(int icomp, double tau, double delta, const int* itau, const int* idel,
                        int n, double* out);

}  // namespace vapron
