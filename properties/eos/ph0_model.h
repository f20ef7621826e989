// The Helmholtz-form ideal-gas model: the reduced ideal-gas Helmholtz energy of a component as
// ln delta plus five groups of terms in tau.
#pragma once

#include <array>

#include "properties/storage.h"

namespace vapron {

inline constexpr int kMaxPh0Terms = 10;

// Terms of a slot lie in group order: n_log terms a ln(tau^b), n_power a tau^b, n_planck
// a ln(1 - exp(b tau)), n_cosh a ln cosh(b tau), n_sinh a ln sinh(b tau), then the spare terms,
// term k at index k - 1.
struct IdealGasHelmholtzData {
  SlotArray<std::array<double, kMaxPh0Terms>> ph0_coefficient;
  SlotArray<std::array<double, kMaxPh0Terms>> ph0_parameter;
  SlotArray<double> tmin, tmax;  // K, stored only
  SlotArray<double> pmax;        // kPa, stored only
  SlotArray<double> dmax;        // mol/L, stored only
  // The last values of the pairs (0,0), (1,0), (2,0) with the temperature and density they
  // belong to, before the PHG factor.
  SlotArray<std::array<double, 3>> cached_phi0;
  SlotArray<std::array<double, 3>> cached_phi0_temperature;
  SlotArray<std::array<double, 3>> cached_phi0_density;
  SlotArray<int> n_log, n_power, n_planck, n_cosh, n_sinh;
  SlotArray<int> n_spare_1, n_spare_2, n_spare_3;  // read and stored, never evaluated
};

inline IdealGasHelmholtzData ideal_gas_helmholtz_data;

}  // namespace vapron
