// The figures that the final pass hands to the reports, judged before any report is written:
// a number that is not finite, or a state point at or below 0 K or 0 kPa, means that the run
// failed, and its log says so in place of a report.
#pragma once

#include <cstddef>

#include "cycle/api.h"
#include "cycle/records.h"
#include "reports/line_sizing.h"
#include "reports/performance_results.h"

namespace vapron {

// The SI states of points 1-11 (and the extra states of a multi-stage cycle), the numbers of
// the argument list and the exchanger records that the reports print. False, with one log
// line naming the first figure that no report can show.
bool REPORTABLE_RUN(const CycleArguments& args);

// The figures that one report formed from them, in its units: the performance table and the
// performance figures. False, logged, as above.
bool REPORTABLE_FIGURES(const StateTableArguments& a, const PerformanceFigures& f);

// The same for the mass flow and the tables of the line-sizing report.
bool REPORTABLE_LINE_SIZES(double mass_flow, const LineTable& velocity, const LineTable& length);

}  // namespace vapron
