// Evaluators of the mixture subsystem that the model dispatch and the composition services
// call: the extended-corresponding-states, "QUI" and Peng-Robinson equations of state, the
// multi-fluid and AGA8 mixture models, and the mixture critical point. The installation
// (model_registry.h) fills them; an entry of a model that this build does not have stays empty
// and its codes dispatch as codes that match no model.
#pragma once

#include "platform/fixed_text.h"
#include "properties/setup/model_registry.h"

namespace vapron {

// A(itau, idel) of slot icomp, or of composition x (20 mole fractions).
using ComponentResidual = double (*)(int icomp, int itau, int idel, double tau, double delta);
using MixtureResidual = double (*)(int itau, int idel, double tau, double delta,
                                   const double* x);
// Reducing values; the three-output form also gives a reducing pressure.
using ComponentReducing = void (*)(int icomp, double& tred, double& dred);
using ComponentReducingWithPressure = void (*)(int icomp, double& tred, double& pred,
                                               double& dred);
using MixtureReducing = void (*)(const double* x, double& tred, double& dred);

struct MixtureModels {
  ComponentResidual qui_residual = nullptr;       // QUI_RESIDUAL_HELMHOLTZ
  ComponentReducing qui_reducing = nullptr;       // QUI_REDUCING_PARAMETERS
  ComponentResidual ecs_residual = nullptr;       // ECS_RESIDUAL_HELMHOLTZ
  ComponentReducingWithPressure ecs_reducing = nullptr;  // ECS_REDUCING_PARAMETERS
  ComponentResidual pr_residual = nullptr;        // PR_RESIDUAL_HELMHOLTZ
  ComponentReducingWithPressure pr_reducing = nullptr;   // PR_REDUCING_PARAMETERS
  MixtureResidual pr_mixture_residual = nullptr;  // PR_RESIDUAL_HELMHOLTZ_MIXTURE
  MixtureReducing pr_mixture_reducing = nullptr;  // PR_MIXTURE_REDUCING_PARAMETERS
  MixtureResidual hmx_residual = nullptr;         // HMX_DEPARTURE_TERM
  MixtureReducing hmx_reducing = nullptr;         // HMX_REDUCING_PARAMETERS
  MixtureResidual aga_residual = nullptr;         // AGA8_RESIDUAL_HELMHOLTZ
  // Prepares the AGA8 model for the fluid in effect (ierr, herr); false when it cannot.
  bool (*aga_prepare)(int& ierr, ErrorText& herr) = nullptr;
  // PR_MODEL_SWITCH (iflag): iflag -1 asks whether the Peng-Robinson model is in effect and
  // receives 1 or 0.
  void (*pr_model_switch)(int& iflag) = nullptr;
  // PR_DENSITY_ESTIMATE (T, P, x; Dl, Dv): the liquid and vapour densities of the equation.
  void (*pr_density_estimate)(double t, double p, const double* x, double& dl,
                              double& dv) = nullptr;
  // CRTHMX (x; Tc, Pc, Dc, ierr, herr).
  void (*critical_point)(const double* x, double& tc, double& pc, double& dc, int& ierr,
                         ErrorText& herr) = nullptr;
  // PR_COMPOSITION_DERIVATIVES (flag, T, D, x; dalphar_dn, dnalphar_dn, ierr, herr): the
  // Peng-Robinson model's composition derivatives, into composition_derivative_work as well.
  void (*pr_composition_derivatives)(int flag, double t, double d, const double* x,
                                     double* dalphar_dn, double* dnalphar_dn, int& ierr,
                                     ErrorText& herr) = nullptr;
  // FUGACITY_TDX (T, D, x; f, ierr, herr): the fugacity (kPa) of components 1..nc. Empty: no
  // fugacity is available, and the phase-equilibrium iterations that need one stop.
  void (*fugacities)(double t, double d, const double* x, double* f, int& ierr,
                     ErrorText& herr) = nullptr;
};

// One table for every thread, filled by the installation and only read after it.
namespace installed {
inline constinit MixtureModels mixture_models;
}
inline MixtureModels& mixture_models() {
  install_models();
  return installed::mixture_models;
}

}  // namespace vapron
