// The pure-component and gas-constant rules of a composition, on records the caller holds: the
// composition routines and the property frame share them, and a frame that finds its thread's
// records once saves a look-up of thread-local storage per rule (each is a call in the shared
// library).
#pragma once

#include <algorithm>
#include <cmath>

#include "properties/storage.h"

namespace vapron {

// PURE_COMPONENT_INDEX on the selection s.
inline int pure_component_index(const ComponentSelection& s, const double* x) {
  constexpr double kPureTolerance = 1e-12;
  if (s.nc == 1) return 1;
  if (s.preset_pure_index > 0) return s.preset_pure_index;
  const int n = std::clamp(s.nc, 0, kMaxComponents);
  for (int i = 1; i <= n; ++i)
    if (std::abs(x[i - 1] - 1.0) < kPureTolerance) return i;
  return 0;
}

// The gas constant that MIXTURE_GAS_CONSTANT stores, from the selection s and the constants c.
inline double mixture_gas_constant(const ComponentSelection& s, const ComponentConstants& c,
                                   const double* x) {
  const int pure = pure_component_index(s, x);
  double r = 0.0;
  if (pure != 0) {
    if (SlotArray<double>::valid(pure)) r = c.gas_constant[pure];
  } else {
    const int n = std::clamp(s.nc, 0, kMaxComponents);
    for (int i = 1; i <= n; ++i) r += x[i - 1] * c.gas_constant[i];
  }
  // No setup yet, or an all-zero composition.
  return r < 1e-10 ? kDefaultGasConstant : r;
}

// The critical point CRITICAL_PARAMETERS gives a pure composition, without its error pair;
// false for a mixture, which leaves tc, pc and dc.
bool pure_critical_point(const double* x, double& tc, double& pc, double& dc);

}  // namespace vapron
