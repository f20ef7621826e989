// Estimates of a pair's mixing parameters from the pure-fluid constants, for pairs that the
// mixing-parameter file does not give.
#pragma once

#include "platform/fixed_text.h"

namespace vapron {

// The mixture-model parameters of the pair (i, j) under the rule "LJ6"; p is its pair number.
// ierr -117 after an estimate; 117 for a refused fluid, constants that allow no estimate
// (zero acentric factors, critical pressures or temperatures), or an estimate out of range.
void HMX_ESTIMATE_PAIR(int i, int j, int p, int& ierr, ErrorText& herr);

// The first Peng-Robinson interaction value of (i, j) by the fluid families; ierr 0, or -117
// (value 0, ideal solution) when no rule applies; herr is written only with -117.
void PR_ESTIMATE_BINARY_PARAMETERS(int i, int j, int p, int& ierr, ErrorText& herr);

}  // namespace vapron
