// The phase envelope of the current mixture as the tracer left it: the traced points, the
// second derivatives of their splines, the composition it was traced for and its extreme
// points. Setup marks the table empty; the saved-state resets forget whether the critical
// point was found.
#pragma once

#include <array>
#include <cmath>
#include <memory>
#include <new>
#include <span>

#include "platform/saved_state.h"
#include "platform/thread_state.h"
#include "properties/storage.h"

namespace vapron {

inline constexpr int kEnvelopeMaxPoints = 1000;
// Column 0 holds ln of the bulk-phase density, the abscissa of every spline. With nc
// components, columns 1..nc hold ln x_i of the incipient phase (-500 for x_i <= 0), nc+1 ln T,
// nc+2 ln P, nc+3 ln of the incipient density, nc+4 and nc+5 the bulk enthalpy and entropy.
inline constexpr int kEnvelopeColumns = 26;
inline constexpr double kEnvelopeNoFraction = -500.0;

// The traced points by column, point k (0-based) of column j at [j][k], so that each spline
// reads its abscissas and ordinates as one run. Points beyond the count are stale.
struct EnvelopeColumns {
  using Column = std::array<double, kEnvelopeMaxPoints>;
  std::array<Column, kEnvelopeColumns> envelope_points{};
  // The spline second derivatives of columns 1..25 against column 0 ([0] is not used).
  std::array<Column, kEnvelopeColumns> envelope_second_derivatives{};
};

// The thread's columns (400 kB), taken from the heap by its first trace rather than being
// thread-local storage, which glibc takes from every thread's stack.
VAPRON_LOCAL_TLS inline constinit thread_local std::unique_ptr<EnvelopeColumns>
    envelope_columns_block;

struct PhaseEnvelopeTable {
  int envelope_ready = 0;  // non-zero once an envelope with its splines is stored
  std::array<double, kMaxComponents> envelope_z{};  // the composition it belongs to
  int envelope_point_count = 0;
  EnvelopeColumns* columns = nullptr;  // the thread's block once a trace has taken it

  // The columns, taken on first use; nullptr when no memory is left.
  EnvelopeColumns* storage() {
    if (columns == nullptr) {
      if (!envelope_columns_block) envelope_columns_block.reset(new (std::nothrow) EnvelopeColumns);
      columns = envelope_columns_block.get();
    }
    return columns;
  }
  // The stored points of column j (none before the first trace).
  std::span<const double> column(int j) const {
    if (columns == nullptr) return {};
    return {columns->envelope_points[static_cast<std::size_t>(j)].data(),
            static_cast<std::size_t>(envelope_point_count)};
  }
};

struct EnvelopePoint {
  double t = 0.0;  // K
  double p = 0.0;  // kPa
  double d = 0.0;  // mol/L, the bulk density
};

// Each triple is the envelope's own point when its flag says it was located; otherwise it
// holds the fallback (300 K, 0, 0 for the two maxima, the critical estimate for the critical
// point). The critical point has two flags, so that a reset leaves it neither located nor
// missed: the critical estimate then neither takes the stored point nor warns.
struct PhaseEnvelopeExtremes {
  EnvelopePoint maxcondentherm;    // highest temperature
  int maxcondentherm_failed = 0;   // 1: the tracer did not locate it
  EnvelopePoint maxcondenbar;      // highest pressure
  int maxcondenbar_failed = 0;
  EnvelopePoint envelope_critical_point;
  int critical_point_known = 0;      // the envelope's mixture critical point was located
  int critical_point_not_found = 0;  // its search failed

  void reset() { critical_point_known = critical_point_not_found = 0; }
};

VAPRON_LOCAL_TLS inline constinit thread_local PhaseEnvelopeTable phase_envelope_table;
VAPRON_LOCAL_TLS inline constinit thread_local SavedState<PhaseEnvelopeExtremes>
    phase_envelope_extremes;

// Whether a stored envelope belongs to x: every mole fraction of the nc components within
// 1e-6 of the traced composition.
inline bool envelope_matches(const double* x) {
  const PhaseEnvelopeTable& e = phase_envelope_table;
  if (e.envelope_ready == 0) return false;
  const int nc = component_selection.nc < kMaxComponents ? component_selection.nc : kMaxComponents;
  for (int i = 0; i < nc; ++i)
    if (!(std::abs(x[i] - e.envelope_z[static_cast<std::size_t>(i)]) <= 1e-6)) return false;
  return true;
}

// The last steps of a trace on the first `count` points already in the table (count >= 3):
// fits the splines, marks the envelope stored for z and searches its extremes; tc, pc and dc
// are the critical estimate of z, the critical point's fallback and the start of the
// searches. Returns false (nothing stored) for a count outside 3..1000 or without columns.
bool finish_envelope(const double* z, int count, double tc, double pc, double dc);

}  // namespace vapron
