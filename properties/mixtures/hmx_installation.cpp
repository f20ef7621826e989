// The multi-fluid mixture model's entries in the model dispatch.
#include "properties/eos/api.h"
#include "properties/eos/mixture_models.h"
#include "properties/mixtures/api.h"
#include "properties/setup/model_registry.h"

namespace vapron {

void install_mixture_functions() {
  MixtureModels& m = installed::mixture_models;
  m.hmx_residual = HMX_DEPARTURE_TERM;
  m.hmx_reducing = HMX_REDUCING_PARAMETERS;
  m.critical_point = CRTHMX;
  m.fugacities = FUGACITY_TDX;
}

}  // namespace vapron
