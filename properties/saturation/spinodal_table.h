// The spinodals of one pure component, tabulated from the triple point to the critical point
// with natural cubic splines of density over temperature. They start the spinodal
// evaluators; a setup or a change of fluid data empties them.
#pragma once

#include <array>

#include "platform/saved_state.h"
#include "platform/thread_state.h"

namespace vapron {

inline constexpr int kMaxSpinodalPoints = 1000;

struct SpinodalTable {
  using Column = std::array<double, kMaxSpinodalPoints>;
  Column liquid_density{}, liquid_temperature{}, liquid_second_derivative{};
  Column vapour_density{}, vapour_temperature{}, vapour_second_derivative{};
  int liquid_count = 0;
  int vapour_count = 0;
  // The slot each side was tabulated for (0: none).
  int liquid_component = 0;
  int vapour_component = 0;

  // Empty: the columns are read only up to the counts.
  void reset() {
    liquid_count = vapour_count = 0;
    liquid_component = vapour_component = 0;
  }
};

VAPRON_LOCAL_TLS inline constinit thread_local SavedState<SpinodalTable> spinodal_table;

}  // namespace vapron
