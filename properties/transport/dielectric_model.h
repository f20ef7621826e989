// Coefficients of the dielectric-constant forms DE1 to DE4 of each slot.
#pragma once

#include <array>

#include "platform/thread_state.h"
#include "properties/storage.h"

namespace vapron {

inline constexpr int kDielectricMaxTerms = 15;
inline constexpr int kDielectricCountFields = 6;

// c1 .. c4 of one term.
using DielectricTerm = std::array<double, 4>;

struct DielectricData {
  SlotArray<double> tmin, tmax;                 // K, kept but not used by the forms
  SlotArray<double> de_reducing_temperature;    // K
  SlotArray<double> de_reducing_density;        // mol/L
  SlotArray<double> de_reducing_pressure;       // MPa
  // Terms of groups 1, 2 and 3 (the other three counts are kept, never used).
  SlotArray<std::array<int, kDielectricCountFields>> de_term_counts;
  SlotArray<std::array<DielectricTerm, kDielectricMaxTerms>> de_terms;
};

VAPRON_LOCAL_TLS inline constinit thread_local DielectricData dielectric_data;

}  // namespace vapron
