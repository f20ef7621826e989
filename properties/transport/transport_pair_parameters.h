// Binary transport parameters: the nine values of a pair's TRN line in the mixing-parameter
// file, stored for both orders of the pair; 0 for pairs without a TRN line.
#pragma once

#include <array>

#include "platform/thread_state.h"
#include "properties/storage.h"

namespace vapron {

// Indexed [i - 1][j - 1] for components i, j = 1..20.
using TransportPairTable = std::array<std::array<double, kMaxComponents>, kMaxComponents>;

struct TransportPairParameters {
  // In the order of the TRN line.
  TransportPairTable sigma_kij{};
  TransportPairTable epsilon_kij{};
  TransportPairTable visc_f_kij{};
  TransportPairTable visc_h_lij{};
  TransportPairTable cond_phi_kij{};
  TransportPairTable cond_f_kij{};
  TransportPairTable cond_h_lij{};
  TransportPairTable visc_b_p{};
  TransportPairTable visc_b_q{};

  void reset() { *this = TransportPairParameters{}; }
};

VAPRON_LOCAL_TLS inline constinit thread_local TransportPairParameters transport_pair_parameters;

}  // namespace vapron
