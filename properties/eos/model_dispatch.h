// Model dispatch services for the property frame.
#pragma once

#include "properties/eos/feq_model.h"
#include "properties/storage.h"

namespace vapron {

// At or below this reduced density a component's residual is 0.
inline constexpr double kResidualZeroDelta = 1e-10;

// Whether slot icomp takes its residual from the Helmholtz evaluator, by the codes given (the
// caller's thread's eos_model_codes).
bool helmholtz_component(const EosModelCodes& codes, int icomp);
// RESIDUAL_HELMHOLTZ_COMPONENT(icomp, itau[i], idel[i], tau, delta) into out[i], i < n, with
// one dispatch for all the pairs of a state; helmholtz is helmholtz_component of icomp.
// Inline, so that the frame reaches the Helmholtz evaluator in one call, with the cells of
// pairs known where it is compiled found as it is compiled.
void residual_component_pairs_by_model(int icomp, double tau, double delta, const int* itau,
                                       const int* idel, int n, double* out);
// cells and set are those of feq_residual_cells for the pairs.
inline void residual_component_pairs(int icomp, bool helmholtz, double tau, double delta,
                                     const int* itau, const int* idel, const int* cells,
                                     unsigned set, int n, double* out) {
  if (delta > kResidualZeroDelta && helmholtz)
    feq_residual_cells(icomp, tau, delta, cells, n, set, out);
  else
    residual_component_pairs_by_model(icomp, tau, delta, itau, idel, n, out);
}

}  // namespace vapron
