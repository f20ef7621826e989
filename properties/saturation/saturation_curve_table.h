// The saturation curve of the pure fluid in effect, fitted to the equation's own equilibrium
// states: (T/Tc) ln p, ln D' and (T/Tc) ln D'' (the factor takes out the pole of T = 0) as
// Chebyshev series in s = sqrt(1 - T/Tc) on pieces from the triple point (or the equation's
// lower limit) to 0.99 Tc. It gives SATT and SATP their
// start values, so that their Newton steps settle in one or two; their results remain the
// equilibrium of the equation. Built at the first saturation call after a setup and emptied
// with the other saved states.
#pragma once

#include <array>

#include "platform/saved_state.h"
#include "platform/thread_state.h"

namespace vapron {

inline constexpr int kSaturationCurvePieces = 24;
inline constexpr int kSaturationCurveTerms = 16;

struct SaturationCurvePiece {
  double s_low = 0.0, s_high = 0.0;        // the piece in s
  double lnp_low_s = 0.0, lnp_high_s = 0.0;  // ln p at its two ends
  std::array<double, kSaturationCurveTerms> lnp{}, lndl{}, lndv{};  // the series above
};

struct SaturationCurveTable {
  enum class Status { unknown, building, ready, unavailable };
  Status status = Status::unknown;
  int component = 0;  // the slot it was built for
  double tc = 0.0;
  int pieces = 0;
  std::array<SaturationCurvePiece, kSaturationCurvePieces> piece{};

  // Empty: the pieces are read only up to the count.
  void reset() {
    status = Status::unknown;
    component = 0;
    pieces = 0;
  }
};

VAPRON_LOCAL_TLS inline constinit thread_local SavedState<SaturationCurveTable>
    saturation_curve_table;

namespace saturation {

// Start values of a saturation state of the pure fluid in slot i.
struct CurveStart {
  double t = 0.0, p = 0.0, dl = 0.0, dv = 0.0;
};

// The equilibrium state of SATT at t for the pure fluid in slot i, solved without the table:
// the points the table is fitted to. False when it fails.
bool equilibrium_at_temperature(int i, double t, double& p, double& dl, double& dv);

// The start values at temperature t (at pressure p) for slot i, from the table, which is built
// first where the set-up fluid is that pure fluid and has none yet. False where the table does
// not reach the state or cannot be built: the callers' own start values stand.
bool curve_start_at_temperature(int i, double t, CurveStart& start);
bool curve_start_at_pressure(int i, double p, CurveStart& start);

}  // namespace saturation
}  // namespace vapron
