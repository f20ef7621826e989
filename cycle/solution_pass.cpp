// The solution pass without exchanger matching: one solver pass at the run's start
// temperatures.
#include "cycle/api.h"

namespace vapron {

void SOLUTION_PASS(CycleArguments& args) {
  if (stop_request.stop_flag.load() == 1) return;
  STATE_POINT_SOLVER(args);
}

}  // namespace vapron
