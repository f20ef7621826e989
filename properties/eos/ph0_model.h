// The Helmholtz-form ideal-gas model: the reduced ideal-gas Helmholtz energy of a component as
// ln delta plus five groups of terms in tau.
#pragma once

#include <array>
#include <cstddef>

#include "platform/saved_state.h"
#include "platform/thread_state.h"
#include "properties/storage.h"

namespace vapron {

inline constexpr int kMaxPh0Terms = 10;
// The cache holds the pairs (itau, 0), itau = 0..3.
inline constexpr std::size_t kPh0CachedPairs = 4;

// Terms of a slot lie in group order: n_log terms a ln(tau^b), n_power a tau^b, n_planck
// a ln(1 - exp(b tau)), n_cosh a ln cosh(b tau), n_sinh a ln sinh(b tau), then the spare terms,
// term k at index k - 1.
struct IdealGasHelmholtzData {
  SlotArray<std::array<double, kMaxPh0Terms>> ph0_coefficient;
  SlotArray<std::array<double, kMaxPh0Terms>> ph0_parameter;
  SlotArray<double> tmin, tmax;  // K, stored only
  SlotArray<double> pmax;        // kPa, stored only
  SlotArray<double> dmax;        // mol/L, stored only
  SlotArray<int> n_log, n_power, n_planck, n_cosh, n_sinh;
  SlotArray<int> n_spare_1, n_spare_2, n_spare_3;  // read and stored, never evaluated
};

// The last values of the pairs (itau, 0), itau = 0..3, with the temperature and density they
// belong to, before the PHG factor. The pairs are computed and stored together, so every
// entry of a slot holds the same temperature and density.
struct IdealGasHelmholtzCache {
  SlotArray<std::array<double, kPh0CachedPairs>> cached_phi0;
  SlotArray<std::array<double, kPh0CachedPairs>> cached_phi0_temperature;
  SlotArray<std::array<double, kPh0CachedPairs>> cached_phi0_density;
};

VAPRON_LOCAL_TLS inline constinit thread_local IdealGasHelmholtzData ideal_gas_helmholtz_data;
VAPRON_LOCAL_TLS inline constinit thread_local SavedState<IdealGasHelmholtzCache>
    ideal_gas_helmholtz_cache;

// PH0PH0(icomp, itau[i], idel[i], t, d) into out[i], i < n, the pair (0,0) at density d00,
// with one look at the thread's records.
void ph0_pairs(int icomp, double t, double d, double d00, const int* itau, const int* idel,
               int n, double* out);

}  // namespace vapron
