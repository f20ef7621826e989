// The pair data of the multi-fluid mixture model as the mixing-parameter file gives them: the
// mixing rule and parameters of every ordered pair of components, the critical-line
// coefficients, the source texts, and the departure-function blocks with the terms each pair
// takes from them. The mixture setup fills them; the reducing and departure functions, the
// critical-point estimate and the parameter access read them.
#pragma once

#include <array>

#include "platform/fixed_text.h"
#include "platform/thread_state.h"
#include "properties/storage.h"

namespace vapron {

inline constexpr int kMixingRuleValues = 6;
inline constexpr int kCriticalLineValues = 11;
// Pairs i < j of 20 components, numbered 1..190 in the order (1,2), (1,3) .. (1,nc), (2,3) ..
inline constexpr int kMaxPairs = kMaxComponents * (kMaxComponents - 1) / 2;
inline constexpr int kMaxDepartureModels = 40;
inline constexpr int kMaxDepartureTerms = 15;
inline constexpr int kDepartureTermValues = 7;

using MixingRuleCode = ModelCode;
using LabelText = FixedText<8>;

// Ordered-pair arrays: components i, j = 1..20 at [i - 1][j - 1].
template <class T>
using PairMatrix = std::array<std::array<T, kMaxComponents>, kMaxComponents>;

using MixingRuleValues = std::array<double, kMixingRuleValues>;
using CriticalLineValues = std::array<double, kCriticalLineValues>;
using DepartureTerms =
    std::array<std::array<double, kDepartureTermValues>, kMaxDepartureTerms>;

struct BinaryPairTable {
  PairMatrix<MixingRuleCode> mixing_rule;  // "i=j" on the diagonal
  PairMatrix<MixingRuleValues> pair_parameter{};
  PairMatrix<MixingRuleValues> pair_parameter_reverse{};
  PairMatrix<ModelCode> tc_line_code;  // "TC1" or blank; "i=j" on the diagonal
  PairMatrix<ModelCode> vc_line_code;  // "VC1" or blank; "i=j" on the diagonal
  PairMatrix<CriticalLineValues> tc_line_coefficient{};
  PairMatrix<CriticalLineValues> vc_line_coefficient{};
  PairMatrix<ModelCode> pr_parameter_code;  // "PR1" or blank; kept for reference only
  // Pair number p = 1..190 at [p - 1].
  std::array<LongText, kMaxPairs> pair_source_text;
  // [0] the file given to the mixture setup; [p] the file pair p was read from, or the
  // estimate's mark.
  std::array<PathText, kMaxPairs + 1> pair_file_name;
  int mixing_file_version = 0;
};

struct DepartureFunctionTable {
  int model_count = 0;  // at most kMaxDepartureModels
  // Model m = 1..40 at [m - 1]: the block's code followed by its description.
  std::array<LongText, kMaxDepartureModels> model_text;
  std::array<std::array<LabelText, kMixingRuleValues>, kMaxDepartureModels> model_label;
  std::array<MixingRuleValues, kMaxDepartureModels> model_default_value{};
  PairMatrix<int> ordinary_term_count{};
  PairMatrix<int> special_term_count{};
  // Both orders of a pair take the same block, so the terms are kept once per unordered pair,
  // at pair_index(i, j): 190 pairs of 15 x 7 values rather than 400.
  std::array<DepartureTerms, kMaxPairs> term_value{};
};

// Pair number of components i != j (1..nc), the same for (i, j) and (j, i): 1..190.
constexpr int pair_number(int i, int j, int nc) {
  if (i > j) return pair_number(j, i, nc);
  // Pairs (1, *) .. (i - 1, *) come first: sum over k < i of (nc - k).
  return (i - 1) * nc - (i - 1) * i / 2 + (j - i);
}

// Where the terms of (i, j) are kept; independent of the component count.
constexpr std::size_t pair_index(int i, int j) {
  return static_cast<std::size_t>(pair_number(i, j, kMaxComponents) - 1);
}

VAPRON_LOCAL_TLS inline constinit thread_local BinaryPairTable binary_pair_table;
VAPRON_LOCAL_TLS inline constinit thread_local DepartureFunctionTable departure_function_table;

}  // namespace vapron
