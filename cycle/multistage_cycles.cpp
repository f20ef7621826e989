// Economizer and intercooled cycles: not built yet; a run that asks for one gets a logged
// error and keeps its previous results.
#include "cycle/api.h"
#include "cycle/state_point_solver.h"

namespace vapron {

StateOutcome MULTISTAGE_CYCLE(CycleArguments&, SolverWork&) {
  ErrorText herr("[STATE_POINT_SOLVER error 9] economizer and intercooled cycles are not "
                 "available yet");
  LOG_SOLVER_ERROR(9, herr);
  return StateOutcome::failed;
}

void RESCALE_STREAM_RESULTS(CycleArguments&, SolverWork&) {}

}  // namespace vapron
