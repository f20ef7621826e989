// Coefficients of the ST1 surface-tension fit of each slot: sigma = sum of s_k tau^n_k with
// tau = 1 - T/Tc.
#pragma once

#include <array>

#include "platform/thread_state.h"
#include "properties/storage.h"

namespace vapron {

inline constexpr int kSurfaceTensionMaxTerms = 3;

struct SurfaceTensionData {
  SlotArray<int> st1_term_count;
  SlotArray<std::array<double, kSurfaceTensionMaxTerms>> st1_coefficients;  // N/m
  SlotArray<std::array<double, kSurfaceTensionMaxTerms>> st1_exponents;
};

VAPRON_LOCAL_TLS inline constinit thread_local SurfaceTensionData surface_tension_data;

}  // namespace vapron
