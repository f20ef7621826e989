// The 32-term modified Benedict-Webb-Rubin equation of state of a pure fluid.
#pragma once

#include <array>

#include "platform/thread_state.h"
#include "properties/storage.h"

namespace vapron {

inline constexpr int kBwrCoefficients = 32;

// Per slot: b1..b32 (index 0..31) of the temperature functions, the critical point (pressure
// in 100 kPa), the gas constant in 100 J/(mol K) (so that pressures come out in bar), triple
// point, limits and the density of the exponential factor. The critical temperature and
// density are also the reducing values.
struct BwrModelData {
  SlotArray<std::array<double, kBwrCoefficients>> bwr_b;
  SlotArray<double> pc_bwr, dc_bwr, tc_bwr, r_bwr, ptp_bwr, dtp_bwr, tmin_bwr, dgamma_bwr,
      tmax_bwr, pmax_bwr;
};

VAPRON_LOCAL_TLS inline constinit thread_local BwrModelData bwr_model_data;

// The third virial coefficient of slot icomp at t (K), (L/mol)^2, from the terms in rho^3 of
// the pressure: (a3 + a10) / (R T) with the model's own gas constant.
double BWR_THIRD_VIRIAL_COMPONENT(int icomp, double t);

}  // namespace vapron
