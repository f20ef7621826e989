// Model dispatch services for the property frame.
#pragma once

#include "properties/storage.h"

namespace vapron {

// Whether slot icomp takes its residual from the Helmholtz evaluator, by the codes given (the
// caller's thread's eos_model_codes).
bool helmholtz_component(const EosModelCodes& codes, int icomp);
// RESIDUAL_HELMHOLTZ_COMPONENT(icomp, itau[i], idel[i], tau, delta) into out[i], i < n, with
// one dispatch for all the pairs of a state; helmholtz is helmholtz_component of icomp.
void residual_component_pairs(int icomp, bool helmholtz, double tau, double delta,
                              const int* itau, const int* idel, int n, double* out);

}  // namespace vapron
