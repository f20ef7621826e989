// SETREF: the reference state of every component. The offsets themselves need the saturation
// and flash routines, which are not there yet: until they are, a call records the code and the
// mode it was given, as a completed call does, and leaves every offset at zero.
#include "properties/setup/reference_state.h"

#include <algorithm>

#include "properties/api.h"
#include "properties/storage.h"

namespace vapron {

void SETREF(ModelCode& hrf, int ixflag, const double* x0, double /*h0*/, double /*s0*/,
            double /*t0*/, double /*p0*/, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  ReferenceStateCache& cache = reference_state_cache;
  const int nc = std::clamp(component_selection.nc, 0, kMaxComponents);
  const int mode = ixflag == 2 && nc > 1 ? 2 : 1;
  cache.refstate_done = 1;
  cache.refstate_ixflag = mode;
  reference_states.last_reference_code = hrf;
  if (mode == 2) std::copy(x0, x0 + nc, cache.refstate_composition.begin());
}

}  // namespace vapron
