// The Peng-Robinson model's data: per-component constants and coefficients, and the binary
// parameters of each ordered pair of components. The host may read and write them by name.
#pragma once

#include <array>

#include "platform/thread_state.h"
#include "properties/storage.h"

namespace vapron {

inline constexpr int kPrCoefficients = 20;
inline constexpr int kPrBinaryValues = 6;

struct PrComponentData {
  SlotArray<double> pcpr;    // kPa
  SlotArray<double> rhocpr;  // mol/L
  SlotArray<double> tcpr;    // K
  SlotArray<double> acnpr;   // acentric factor
  SlotArray<double> wmpr;    // g/mol, kept as the data block gave it
  SlotArray<double> rpr;     // J/(mol K), kept as the data block gave it
  // Slots 0..20 only, slot s at index s. Coefficient 1 is the volume translation (L/mol).
  std::array<std::array<double, kPrCoefficients>, kMaxComponents + 1> prcoef{};
  // 1 when the slot's data block gave coefficients, so the translation is not estimated.
  std::array<int, kMaxComponents + 1> nprcoef{};
};

struct PrBinaryParameters {
  // Pair (i, j), each 1..20, at [i - 1][j - 1].
  std::array<std::array<std::array<double, kPrBinaryValues>, kMaxComponents>, kMaxComponents>
      fprkij{};
};

VAPRON_LOCAL_TLS inline constinit thread_local PrComponentData pr_component_data;
VAPRON_LOCAL_TLS inline constinit thread_local PrBinaryParameters pr_binary_parameters;

}  // namespace vapron
