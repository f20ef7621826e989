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
  SlotArray<FeqSpecialValues> crt2, crt3, crt4, crt5, crt6, crt7, crt8;
  // Index (from 0) of each term's t in unique_t, d in unique_d and (l, g) in unique_l/unique_g.
  SlotArray<FeqTermIndexes> t_map, d_map, l_map;
  // True while no special term has crt6, crt7 and crt8 all non-zero: the term values then
  // leave the distance factor Delta^b out.
  SlotArray<Logical> feq_skip_delta_factor;
};

// Per slot, two evaluated states: a saturation step moves between a liquid and a vapour
// density at one temperature, so that one kept state would be lost at every step. The current
// state is (last_tau, last_delta), with '1' in result_valid[4 itau + idel] while the result
// A(itau, idel), itau and idel 0..3, is held for it; the other kept state is (other_tau,
// other_delta) with other_valid. A state whose tau is 0 is empty. The results and term tables
// of the two states sit with the evaluator, entry naming those of the current state.
struct FeqEvaluationCache {
  using Results = std::array<std::array<double, 4>, 4>;
  using Valid = std::array<char, 16>;
  SlotArray<double> last_delta, last_tau;
  SlotArray<Valid> result_valid;
  SlotArray<double> other_delta, other_tau;
  SlotArray<Valid> other_valid;
  SlotArray<int> entry;

  // The saved-state reset: no slot holds a state, so that the next evaluation of each
  // recomputes every term and table.
  void reset() {
    last_tau.fill(0.0);
    last_delta.fill(0.0);
    other_tau.fill(0.0);
    other_delta.fill(0.0);
  }
};

VAPRON_LOCAL_TLS inline constinit thread_local FeqModelData feq_model_data;
VAPRON_LOCAL_TLS inline constinit thread_local SavedState<FeqEvaluationCache> feq_evaluation_cache;

namespace feq {

// Cells of the supported pairs (itau, idel), cell = 4 itau + idel.
inline constexpr unsigned kSupportedCells = 0x177Fu;
// The delta factors of the terms that pairs need: the first and second orders together, the
// third alone or with them.
enum DeltaFactorSet : unsigned { kFirstAndSecond = 1u, kThird = 2u };

// The cell of a pair, -1 where none is supported: one unsigned test per order.
constexpr int cell_of(int itau, int idel) {
  const bool in_table = static_cast<unsigned>(itau) <= 3u && static_cast<unsigned>(idel) <= 3u;
  return in_table && ((kSupportedCells >> (4 * itau + idel)) & 1u) != 0 ? 4 * itau + idel : -1;
}

// The delta factors that the delta order of a cell (-1: none) is formed from.
constexpr unsigned delta_factor_set(int cell) {
  return cell < 0 ? 0u
         : (cell & 3) == 3 ? kFirstAndSecond | kThird
         : (cell & 3) >= 1 ? kFirstAndSecond
                           : 0u;
}

}  // namespace feq

// FEQ_RESIDUAL_HELMHOLTZ(icomp, itau[i], idel[i], tau, delta) into out[i], i < n, with one look
// at the cache for the state.
void feq_residual_pairs(int icomp, double tau, double delta, const int* itau, const int* idel,
                        int n, double* out);
// The same for the cells of the pairs (feq::cell_of) and the union of their delta_factor_set:
// for callers whose pairs are known where they are compiled.
void feq_residual_cells(int icomp, double tau, double delta, const int* cells, int n,
                        unsigned set, double* out);

}  // namespace vapron
