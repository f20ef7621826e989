// The coefficient records of the melting and sublimation lines. Three groups of terms follow
// each other in the arrays: in T/Tred, in T/Tred - 1 (1 - T/Tred for sublimation) and in
// ln(T/Tred).
#pragma once

#include <array>

#include "platform/thread_state.h"
#include "properties/saturation/ancillary_equations.h"
#include "properties/storage.h"

namespace vapron {

inline constexpr int kMaxBoundaryLineTerms = 8;

struct BoundaryLineData {
  SlotArray<double> tmin, tmax;               // K, as read; not tested
  SlotArray<BoundaryTermCounts> term_counts;  // N1, N2, N3 and three unused counts
  SlotArray<double> tred;                     // K
  SlotArray<double> reducing_pressure;        // kPa
  SlotArray<std::array<double, kMaxBoundaryLineTerms>> coefficients, exponents;
};

struct MeltingLineData : BoundaryLineData {};
struct SublimationLineData : BoundaryLineData {};

VAPRON_LOCAL_TLS inline constinit thread_local MeltingLineData melting_line_data;
VAPRON_LOCAL_TLS inline constinit thread_local SublimationLineData sublimation_line_data;

// The "MLP" form of slot icomp alone: terms 1 and 2 above 22 K, 3 and 4 at and below.
void MELTING_PRESSURE_MLP(int icomp, double t, double& p);

}  // namespace vapron
