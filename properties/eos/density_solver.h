// The density solver for callers that go on at the density it returns: it also tells the
// density of its last model evaluation, whose values the model still holds.
#pragma once

#include "platform/fixed_text.h"

namespace vapron {

// TPRHO, with model_density the density of the solver's last model evaluation (0 when it
// made none). It may differ from d by the last step of the iteration.
void density_with_model_state(double t, double p, const double* x, int kph, int kguess,
                              double& d, double& model_density, int& ierr, ErrorText& herr);

}  // namespace vapron
