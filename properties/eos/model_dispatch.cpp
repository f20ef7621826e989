// The one place where a model code becomes a call of its evaluator: the residual Helmholtz
// energy and the reducing values of a component slot or of a composition.
#include "properties/eos/model_dispatch.h"

#include "properties/eos/api.h"
#include "properties/eos/feq_model.h"
#include "properties/eos/mixture_models.h"
#include "properties/storage.h"

namespace vapron {
namespace {

constexpr double kNoResidual = -9.99e99;   // a slot whose code names no model
// Stored in both reducing values when no evaluator was found for a component slot.
constexpr double kNoReducing = 9.99e99;

// The value none covers both a slot number out of range and a code that matches no test.
enum class ComponentModel { helmholtz, qui, bwr, ecs, peng_robinson, none };

// The tests run in this order; the first match wins.
ComponentModel component_model(const EosModelCodes& codes, int icomp) {
  // Must come before the lookup, since icomp indexes the code table directly.
  if (!SlotArray<ModelCode>::valid(icomp)) return ComponentModel::none;
  const ModelCode& code = codes.eos_code[icomp];
  // "FE" and "PR" are prefixes that admit a whole family of codes, whereas "QUI", "BWR" and "ECS"
  // must match in full.
  if (code.starts_with("FE")) return ComponentModel::helmholtz;
  if (code == "QUI") return ComponentModel::qui;
  if (code == "BWR") return ComponentModel::bwr;
  if (code == "ECS") return ComponentModel::ecs;
  if (code.starts_with("PR")) return ComponentModel::peng_robinson;
  return ComponentModel::none;
}

// Convenience form on the current eos_model_codes; the two-argument form lets a caller that
// already holds the record pass it in.
ComponentModel component_model(int icomp) { return component_model(eos_model_codes, icomp); }

enum class MixtureModel { hmx, aga, peng_robinson, none };

// Classifies the code for the fluid as a whole, which is separate from the codes of the component
// slots and is consulted only when the composition is not a pure component.
MixtureModel mixture_model() {
  const ModelCode& heos = eos_model_codes.heos;
  if (heos == "HMX") return MixtureModel::hmx;
  if (heos == "AGA") return MixtureModel::aga;
  if (heos.starts_with("PR")) return MixtureModel::peng_robinson;
  return MixtureModel::none;
}

// Reducing values of a model whose routine also gives a reducing pressure, which is dropped.
bool with_pressure(ComponentReducingWithPressure reducing, int icomp, double& tred,
                   double& dred) {
  // False leaves tred and dred untouched, and the caller then fills in the no-value markers.
  if (reducing == nullptr) return false;
  double pred = 0.0;
  reducing(icomp, tred, pred, dred);
  return true;
}

}  // namespace

double RESIDUAL_HELMHOLTZ_COMPONENT(int icomp, int itau, int idel, double tau, double delta) {
  // The residual vanishes at zero density, as do its scaled derivatives. Because this test
  // precedes the dispatch, even a slot with an unknown code gives 0 here and not kNoResidual.
  if (delta <= kResidualZeroDelta) return 0.0;
  // Stays null both for an unknown code and for a known model whose table entry is empty, so the
  // two cases end in the same marker.
  ComponentResidual residual = nullptr;
  switch (component_model(icomp)) {
    case ComponentModel::helmholtz:
      return FEQ_RESIDUAL_HELMHOLTZ(icomp, itau, idel, tau, delta);
    case ComponentModel::bwr:
      return BWR_RESIDUAL_HELMHOLTZ(icomp, itau, idel, tau, delta);
    case ComponentModel::qui:
      // mixture_models() runs the installation before handing out the table, so entries must be
      // reached through it and not through the installed object. The Helmholtz and BWR branches
      // return without needing the table.
      residual = mixture_models().qui_residual;
      break;
    case ComponentModel::ecs:
      residual = mixture_models().ecs_residual;
      break;
    case ComponentModel::peng_robinson:
      residual = mixture_models().pr_residual;
      break;
    case ComponentModel::none:
      break;
  }
  return residual != nullptr ? residual(icomp, itau, idel, tau, delta) : kNoResidual;
}

// Shares component_model with the dispatch above, so the direct route in residual_component_pairs
// is taken for exactly the slots that would reach FEQ_RESIDUAL_HELMHOLTZ here.
bool helmholtz_component(const EosModelCodes& codes, int icomp) {
  return component_model(codes, icomp) == ComponentModel::helmholtz;
}

// The general route, for slots of other models and for densities at or below kResidualZeroDelta,
// where each output becomes 0.
void residual_component_pairs_by_model(int icomp, double tau, double delta, const int* itau,
                                       const int* idel, int n, double* out) {
  for (int i = 0; i < n; ++i)
    out[i] = RESIDUAL_HELMHOLTZ_COMPONENT(icomp, itau[i], idel[i], tau, delta);
}

double RESIDUAL_HELMHOLTZ_MIXTURE(int itau, int idel, double tau, double delta, const double* x) {
  if (delta <= kResidualZeroDelta) return 0.0;
  // A pure composition is evaluated with its component's own equation, whatever mixture model is
  // in effect.
  const int pure = PURE_COMPONENT_INDEX(x);
  if (pure != 0) return RESIDUAL_HELMHOLTZ_COMPONENT(pure, itau, idel, tau, delta);
  const MixtureModels& m = mixture_models();
  MixtureResidual residual = nullptr;
  switch (mixture_model()) {
    case MixtureModel::hmx:
      residual = m.hmx_residual;
      break;
    case MixtureModel::aga:
      residual = m.aga_residual;
      break;
    case MixtureModel::peng_robinson:
      residual = m.pr_mixture_residual;
      break;
    case MixtureModel::none:
      break;
  }
  // Without a mixture evaluator the residual is 0, so the mixture behaves as an ideal gas; the
  // component function returns kNoResidual in the same situation.
  return residual != nullptr ? residual(itau, idel, tau, delta, x) : 0.0;
}

void REDUCING_PARAMETERS_COMPONENT(int icomp, double& tred, double& dred) {
  // Set only once an evaluator has actually been called, so a known code with an empty table entry
  // is treated like an unknown one.
  bool found = false;
  switch (component_model(icomp)) {
    case ComponentModel::helmholtz:
      FEQ_REDUCING_PARAMETERS(icomp, tred, dred);
      found = true;
      break;
    case ComponentModel::bwr: {
      // Receives the reducing pressure that this routine also returns and that is not passed on.
      double pred = 0.0;
      BWR_REDUCING_PARAMETERS(icomp, tred, pred, dred);
      found = true;
      break;
    }
    case ComponentModel::qui:
      if (const ComponentReducing qui = mixture_models().qui_reducing; qui != nullptr) {
        qui(icomp, tred, dred);
        found = true;
      }
      break;
    case ComponentModel::ecs:
      found = with_pressure(mixture_models().ecs_reducing, icomp, tred, dred);
      break;
    case ComponentModel::peng_robinson:
      found = with_pressure(mixture_models().pr_reducing, icomp, tred, dred);
      break;
    case ComponentModel::none:
      break;
  }
  if (!found) {
    tred = kNoReducing;
    dred = kNoReducing;
  }
}

void REDUCING_PARAMETERS_MIXTURE(const double* x, double& tred, double& dred) {
  const int pure = PURE_COMPONENT_INDEX(x);
  if (pure != 0) {
    REDUCING_PARAMETERS_COMPONENT(pure, tred, dred);
    return;
  }
  const MixtureModels& m = mixture_models();
  MixtureReducing reducing = nullptr;
  switch (mixture_model()) {
    // Both codes take their reducing values from the same function; the two models differ only in
    // the residual.
    case MixtureModel::hmx:
    case MixtureModel::aga:
      reducing = m.hmx_reducing;
      break;
    case MixtureModel::peng_robinson:
      reducing = m.pr_mixture_reducing;
      break;
    case MixtureModel::none:
      break;
  }
  // Any other whole-fluid model leaves the caller's values.
  if (reducing != nullptr) reducing(x, tred, dred);
}

}  // namespace vapron
