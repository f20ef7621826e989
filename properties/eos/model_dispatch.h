// Model dispatch services for the property frame.
#pragma once

namespace vapron {

// RESIDUAL_HELMHOLTZ_COMPONENT(icomp, itau[i], idel[i], tau, delta) into out[i], i < n, with
// one dispatch for all the pairs of a state.
void residual_component_pairs(int icomp, double tau, double delta, const int* itau,
                              const int* idel, int n, double* out);

}  // namespace vapron
