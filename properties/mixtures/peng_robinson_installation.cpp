// The Peng-Robinson model's entries in the model dispatch and the fluid setup.
#include "properties/eos/mixture_models.h"
#include "properties/mixtures/api.h"
#include "properties/setup/model_registry.h"
#include "properties/setup/setup_services.h"

namespace vapron {

void install_peng_robinson() {
  MixtureModels& m = installed::mixture_models;
  m.pr_residual = PR_RESIDUAL_HELMHOLTZ;
  m.pr_reducing = PR_REDUCING_PARAMETERS;
  m.pr_mixture_residual = PR_RESIDUAL_HELMHOLTZ_MIXTURE;
  m.pr_mixture_reducing = PR_MIXTURE_REDUCING_PARAMETERS;
  m.pr_model_switch = PR_MODEL_SWITCH;
  m.pr_density_estimate = PR_DENSITY_ESTIMATE;
  m.pr_composition_derivatives = PR_COMPOSITION_DERIVATIVES;
  SetupServices& s = installed::setup_services;
  s.peng_robinson = PR_SETUP_COMPONENT;
  s.pr_estimate_component_constant = PR_ESTIMATE_COMPONENT_CONSTANT;
}

}  // namespace vapron
