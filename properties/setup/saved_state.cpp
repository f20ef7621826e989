// Invalidating what the property routines remember of their last calls, for callers that
// change fluid data behind their back or need a clean start.
#include "properties/eos/feq_model.h"
#include "properties/saturation/phase_envelope.h"
#include "properties/saturation/saturation_cache.h"
#include "properties/saturation/spinodal_table.h"
#include "properties/setup/api.h"
#include "properties/setup/reference_state.h"
#include "properties/storage.h"

namespace vapron {
namespace {

void clear_saved_state() {
  saturation_call_cache.reset();
  spinodal_table.reset();
  special_mixture_flags.energy_switch = 0;
  special_mixture_flags.envelope_trace_flag = 0;
  phase_envelope_extremes.critical_point_known = 0;
  invalidate_feq_evaluation_states();
  reference_state_cache.refstate_composition.fill(0.0);
}

}  // namespace

void RESET_SAVED_STATE_ALL() {
  component_selection.preset_pure_index = 0;
  clear_saved_state();
}

void RESET_SAVED_STATE(int icomp) {
  clear_saved_state();
  component_selection.preset_pure_index = icomp >= 0 && icomp <= kMaxComponents ? icomp : 0;
}

bool SET_COMPONENT_COUNT(int n) {
  // Every composition loop runs over 1..nc of 20 places.
  if (n < 1 || n > kMaxComponents) return false;
  component_selection.nc = n;
  return true;
}

}  // namespace vapron
