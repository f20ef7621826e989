// Coefficients of the fitted collision-integral forms (AUX sections CI1 and CI2).
#pragma once

#include <array>

#include "platform/thread_state.h"
#include "properties/storage.h"

namespace vapron {

inline constexpr int kCollisionMaxTerms = 15;

struct CollisionIntegralData {
  // CI1: Omega = exp(sum b_k ln(T*)^n_k).
  SlotArray<int> ci1_term_count;
  SlotArray<std::array<double, kCollisionMaxTerms>> ci1_coefficients;
  SlotArray<std::array<int, kCollisionMaxTerms>> ci1_exponents;
  // CI2: Omega = 1 / sum a_k (1/T*)^((4-k)/3).
  SlotArray<int> ci2_term_count;
  SlotArray<std::array<double, kCollisionMaxTerms>> ci2_coefficients;
  SlotArray<std::array<double, kCollisionMaxTerms>> ci2_spare;
};

VAPRON_LOCAL_TLS inline constinit thread_local CollisionIntegralData collision_integral_data;

}  // namespace vapron
