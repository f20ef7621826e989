// Data of the extended-corresponding-states transport model: the coefficients of each slot's
// TRN section, and what the model leaves behind for the critical enhancement.
#pragma once

#include <array>

#include "platform/fixed_text.h"
#include "platform/saved_state.h"
#include "platform/thread_state.h"
#include "properties/storage.h"

namespace vapron {

inline constexpr int kEcsMaxTerms = 10;
inline constexpr int kEcsTermColumns = 4;

using EcsTermTable = std::array<std::array<double, kEcsTermColumns>, kEcsMaxTerms>;
// Main-set terms, second-set terms (the first of them holds the switch limits), spare.
using EcsTermCounts = std::array<int, 3>;

struct EcsTransportData {
  // 0: Lennard-Jones values from the critical ratios, 1: as given, 2: from the shape factors.
  SlotArray<int> lj_flag;
  SlotArray<double> lj_sigma;      // nm
  SlotArray<double> lj_epsilon_k;  // K
  SlotArray<int> fint_count;
  SlotArray<EcsTermTable> fint_coefficients;
  SlotArray<EcsTermCounts> psi_counts;
  SlotArray<EcsTermTable> psi_coefficients;
  SlotArray<EcsTermCounts> chi_counts;
  SlotArray<EcsTermTable> chi_coefficients;
};

struct EcsTransportState {
  double tc = 0.0, pc = 0.0, dc = 0.0;  // of the composition handled last
  double last_viscosity = 0.0;          // for the critical enhancement of that call

  // The critical parameters are found again by every call; the viscosity is what a later
  // enhancement call would take from an earlier one.
  void reset() { last_viscosity = 0.0; }
};

VAPRON_LOCAL_TLS inline constinit thread_local EcsTransportData ecs_transport_data;
VAPRON_LOCAL_TLS inline constinit thread_local SavedState<EcsTransportState> ecs_transport_state;

}  // namespace vapron
