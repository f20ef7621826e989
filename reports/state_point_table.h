// The state-point table of the cycle report. The main states are settled (mixture
// temperatures inside the two-phase region, qualities limited to 0..1) by the state-table
// finish before the report converts them.
#pragma once

#include "cycle/api.h"
#include "reports/cycle_report.h"

namespace vapron {

// WRITE_STATE_POINT_TABLE (reports/cycle_report.h) writes the table from the converted main
// states of the argument list and the further states of extra_state_table.

}  // namespace vapron
