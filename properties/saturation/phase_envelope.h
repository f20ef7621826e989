// The phase envelope of the current mixture as the tracer left it: the composition it was
// traced for and its extreme points. Setup marks the table empty; the saved-state resets
// forget whether the critical point was found.
#pragma once

#include <array>

#include "platform/saved_state.h"
#include "platform/thread_state.h"
#include "properties/storage.h"

namespace vapron {

struct PhaseEnvelopeTable {
  int envelope_ready = 0;  // non-zero once an envelope is stored
  std::array<double, kMaxComponents> envelope_z{};  // the composition it belongs to
};

struct EnvelopePoint {
  double t = 0.0;  // K
  double p = 0.0;  // kPa
  double d = 0.0;  // mol/L
};

struct PhaseEnvelopeExtremes {
  EnvelopePoint maxcondentherm;    // highest temperature
  int maxcondentherm_failed = 0;   // 1: the tracer did not locate it
  EnvelopePoint maxcondenbar;      // highest pressure
  int maxcondenbar_failed = 0;
  int critical_point_known = 0;    // the envelope's mixture critical point was located

  void reset() { critical_point_known = 0; }
};

VAPRON_LOCAL_TLS inline constinit thread_local PhaseEnvelopeTable phase_envelope_table;
VAPRON_LOCAL_TLS inline constinit thread_local SavedState<PhaseEnvelopeExtremes>
    phase_envelope_extremes;

}  // namespace vapron
