// Invalidating what the property routines remember of their last calls, for callers that
// change fluid data behind their back or need a clean start.
#include "platform/saved_state.h"
#include "properties/setup/api.h"
#include "properties/storage.h"

namespace vapron {

void RESET_SAVED_STATE_ALL() {
  component_selection.preset_pure_index = 0;
  forget_saved_state();
}

void RESET_SAVED_STATE(int icomp) {
  forget_saved_state();
  component_selection.preset_pure_index = icomp >= 0 && icomp <= kMaxComponents ? icomp : 0;
}

bool SET_COMPONENT_COUNT(int n) {
  // Every composition loop runs over 1..nc of 20 places.
  if (n < 1 || n > kMaxComponents) return false;
  component_selection.nc = n;
  return true;
}

}  // namespace vapron
