// What the saturation routines remember of their last calls. A call is answered from it when
// its inputs agree with the remembered ones; whoever changes fluid data or model codes behind
// their back invalidates it.
#pragma once

#include <array>

#include "properties/storage.h"

namespace vapron {

struct SaturationCacheEntry {
  double t = 0.0, p = 0.0, dl = 0.0, dv = 0.0;
  std::array<double, kMaxComponents> z{}, x{}, y{};
  int kph = 0;
  int pure_index = 0;
};

struct SaturationCallCache {
  Logical satt_cache_valid = kFalse;
  Logical satp_cache_valid = kFalse;
  // Re-entry guards: the saturation and flash fall-backs must not call each other back.
  int saturation_nested = 0;
  int flash_nested = 0;
  SaturationCacheEntry satt_last;
  SaturationCacheEntry satp_last;
  // Saturated densities at 0.72 Tc of the fluid in effect, the start of SATD.
  double satd_reference_liquid_density = 0.0;
  double satd_reference_vapour_density = 0.0;
  // End points remembered by the saturation routines at given enthalpy and entropy.
  std::array<double, 8> enthalpy_end_points{};
  std::array<double, 8> entropy_end_points{};

  // The clearing of the saved-state resets. Of the enthalpy end points only the first four
  // are cleared: the other four hold bounds that stay valid for the fluid.
  void reset() {
    satt_cache_valid = kFalse;
    satp_cache_valid = kFalse;
    saturation_nested = 0;
    flash_nested = 0;
    satt_last = {};
    satp_last = {};
    satd_reference_liquid_density = 0.0;
    satd_reference_vapour_density = 0.0;
    for (int k = 0; k < 4; ++k) enthalpy_end_points[static_cast<std::size_t>(k)] = 0.0;
    entropy_end_points.fill(0.0);
  }

  // A setup that loads fluids: every value remembered for the fluids it replaces goes.
  void forget_fluid() {
    reset();
    enthalpy_end_points.fill(0.0);
  }
};

inline SaturationCallCache saturation_call_cache;

}  // namespace vapron
