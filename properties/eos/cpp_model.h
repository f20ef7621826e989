// The heat-capacity ideal-gas model: cp0(T) of a component as four groups of terms, with its
// enthalpy and entropy integrals from the reference temperature and the ideal-gas Helmholtz
// derivatives that follow from them.
#pragma once

#include <array>

#include "platform/saved_state.h"
#include "platform/thread_state.h"
#include "properties/storage.h"

namespace vapron {

inline constexpr int kMaxCpTerms = 20;

using CpTermArray = SlotArray<std::array<double, kMaxCpTerms>>;

// Terms of a slot lie in group order: ntermc polynomial, nterme Planck-Einstein, ntermcosh
// cosh and ntermsinh sinh terms, term k at index k - 1.
struct IdealGasCpData {
  SlotArray<double> tmin, tmax;  // K, stored only
  SlotArray<double> pmax;        // kPa, stored only
  SlotArray<double> dmax;        // mol/L, stored only
  SlotArray<double> tredcp;      // K
  SlotArray<double> credcp;      // J/(mol K)
  CpTermArray cpc0;
  CpTermArray xkc0;  // exponent of T/Tr, or the characteristic temperature (K) of a
                     // Planck-Einstein term
  CpTermArray hyperbolic_multiplier, hyperbolic_exponent, hyperbolic_power;
  SlotArray<int> ntermc, nterme, ntermcosh, ntermsinh;
  SlotArray<int> ntermx1, ntermx2, ntermx3;  // stored only; no terms belong to them
};

// The sums of the last evaluation temperature; a temperature of 0 marks them invalid.
struct IdealGasCpCache {
  SlotArray<double> cached_cp0;
  SlotArray<double> cached_cp0_integral;
  SlotArray<double> cached_cp0_over_t_integral;
  SlotArray<double> cached_cp_temperature;
};

VAPRON_LOCAL_TLS inline constinit thread_local IdealGasCpData ideal_gas_cp_data;
VAPRON_LOCAL_TLS inline constinit thread_local SavedState<IdealGasCpCache> ideal_gas_cp_cache;

// Empties the cached sums of one slot (a slot outside the table is ignored), or of all slots.
// Whoever changes the coefficients or the reference temperature calls it.
void reset_cpp_cache(int icomp);
void reset_cpp_cache_all();

}  // namespace vapron
