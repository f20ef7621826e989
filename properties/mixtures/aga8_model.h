// The AGA8 detail model's records and the step that prepares it for the fluid in effect,
// shared by its evaluator and its setup routines.
#pragma once

#include <array>

#include "platform/fixed_text.h"
#include "platform/thread_state.h"
#include "properties/mixtures/aga8_constants.h"
#include "properties/storage.h"

namespace vapron {

// The composition-independent parts of the mixing rules, for the 21 AGA8 components (index
// a-1 for AGA8 number a). Built once per thread; they depend on the standard's constants only.
struct AgaModelTables {
  bool built = false;
  std::array<double, aga8::kComponents> size_power{};    // K_i^(5/2)
  std::array<double, aga8::kComponents> energy_power{};  // E_i^(5/2)
  using PairTable = std::array<std::array<double, aga8::kComponents>, aga8::kComponents>;
  PairTable size_pair{};         // 2 (K_ij^5 - 1) (K_i K_j)^(5/2), 0 on the diagonal
  PairTable energy_pair{};       // 2 (U_ij^5 - 1) (E_i E_j)^(5/2)
  PairTable orientation_pair{};  // (G*_ij - 1) (G_i + G_j)
  // (K_i K_j)^(3/2) E_ij^u_n B*_nij, doubled off the diagonal: [n-1][i][j]
  std::array<PairTable, aga8::kVirialTerms> virial_pair{};
};

// The AGA8 component of each component of the fluid, and the fluid it was found for.
struct AgaComponentMap {
  int nc = 0;
  std::array<int, kMaxComponents> aga_index{};
  std::array<CasNumber, kMaxComponents> cas{};
};

// The composition step's results of the last evaluation.
struct AgaMixtureState {
  bool valid = false;
  double mixture_size = 0.0;  // K, (L/mol)^(1/3)
  std::array<double, aga8::kVirialTerms> b_coefficients{};
  std::array<double, aga8::kTerms> c_coefficients{};  // terms 13..58 at [n-1]
  std::array<double, kMaxComponents> x_normalized{};
};

VAPRON_LOCAL_TLS inline constinit thread_local AgaModelTables aga_model_tables;
VAPRON_LOCAL_TLS inline constinit thread_local AgaComponentMap aga_component_map;
VAPRON_LOCAL_TLS inline constinit thread_local AgaMixtureState aga_mixture_state;

// Builds the tables (once) and maps every component 1..nc of the fluid in effect to its AGA8
// component. False, with "[SETAGA error 1] ..." and nothing mapped, when one has none or no
// fluid is set up.
bool prepare_aga8_model(int& ierr, ErrorText& herr);

// Whether the map belongs to the fluid now set up.
bool aga8_model_prepared();

}  // namespace vapron
