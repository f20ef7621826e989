// What the saturation routines remember of their last calls. A call is answered from it when
// its inputs agree with the remembered ones; whoever changes fluid data or model codes behind
// their back invalidates it. A setup and the saved-state resets clear the whole record.
#pragma once

#include <array>

#include "platform/saved_state.h"
#include "platform/thread_state.h"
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
  // Values that SATD, SATH/SATE and SATS compute once for the fluid in effect (zero: not yet
  // known). They do not depend on the composition passed in.
  double satd_reference_liquid_density = 0.0;  // saturated liquid at 0.72 Tc, mol/L
  double satd_reference_vapour_density = 0.0;  // saturated vapour at 0.72 Tc, mol/L
  double sath_hmax_temperature = 0.0;  // maximum of the dew-line enthalpy, K
  double sath_hmax = 0.0;              // J/mol
  double sath_liquid_h_low = 0.0;      // saturated liquid and vapour at the low end, J/mol
  double sath_vapour_h_low = 0.0;
  double sath_emax_temperature = 0.0;  // the same for the internal energy
  double sath_emax = 0.0;
  double sath_liquid_e_low = 0.0;
  double sath_vapour_e_low = 0.0;
  double sats_smax_temperature = 0.0;  // local maximum of the dew-line entropy; -1: none
  double sats_smax = 0.0;              // J/(mol K)
  double sats_liquid_s_low = 0.0;      // saturated liquid and vapour at the low end
  double sats_vapour_s_low = 0.0;
  double sats_smin = 0.0;              // local minimum of the dew-line entropy near the low end
  double sats_smelt = 0.0;             // extremum of the liquid entropy on the melting line
  double sats_smin_temperature = 0.0;  // K; -1: none
  double sats_smelt_temperature = 0.0;  // K; -1: none

};

VAPRON_LOCAL_TLS inline constinit thread_local SavedState<SaturationCallCache>
    saturation_call_cache;

}  // namespace vapron
