// Placeholder until the solver lands.
#include "cycle/api.h"

namespace vapron {

void STATE_POINT_SOLVER(CycleArguments&) {}

}  // namespace vapron
