// What SETREF remembers of its last completed call, so that a repeated call returns at once.
#pragma once

#include <array>

#include "platform/saved_state.h"
#include "platform/thread_state.h"
#include "properties/storage.h"

namespace vapron {

struct ReferenceStateCache {
  int refstate_ixflag = 0;  // mode of the last completed call: 1 components, 2 mixture
  int refstate_done = 0;    // 1 after a completed call; 0 when setup loads fluids
  std::array<double, kMaxComponents> refstate_composition{};  // x0 of the last mode-2 call
  std::array<double, 4> refstate_user_values{};  // h0, s0, T0, P0 of the last "OT" call

  // The saved-state reset forgets the composition, so that the next mixture reference state
  // is computed again; the mode and completion flag belong to the offsets in effect and stay.
  void reset() { refstate_composition.fill(0.0); }
};

VAPRON_LOCAL_TLS inline constinit thread_local SavedState<ReferenceStateCache>
    reference_state_cache;

}  // namespace vapron
