// Until the report files exist, the final pass's report call computes the figures of its unit
// system and writes no file.
#include "cycle/api.h"

namespace vapron {

void WRITE_CYCLE_REPORT(StateTableArguments& a) { FINISH_STATE_TABLE(a); }

void LINE_SIZING_REPORT(std::int32_t, int, const double*, const double*, double, double*, double,
                        CycleText80&) {}

}  // namespace vapron
