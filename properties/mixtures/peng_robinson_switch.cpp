// PR_MODEL_SWITCH: the whole fluid to the Peng-Robinson model and back, and the query whether
// it is in effect. Only a switch that changes a code makes the saved results of the former
// model stale; the query, which the density solver asks on every call, changes nothing.
#include <algorithm>
#include <array>

#include "platform/saved_state.h"
#include "properties/mixtures/api.h"
#include "properties/saturation/saturation_cache.h"
#include "properties/setup/api.h"
#include "properties/storage.h"

namespace vapron {
namespace {

// The table is all NUL characters until SETMOD first blanks it.
bool saved(const ModelCode& code) { return !code.is_blank() && code.full()[0] != '\0'; }

void forget_results() {
  forget_saved_state();
  saturation_call_cache->satt_cache_valid = kFalse;
  saturation_call_cache->satp_cache_valid = kFalse;
}

// The reference state again for the model now in effect.
void reference_state_again() {
  reference_states.last_reference_code.blank();
  ModelCode hrf("DEF");
  std::array<double, kMaxComponents> x0{};
  int ierr = 0;
  ErrorText herr;
  SETREF(hrf, 1, x0.data(), 0.0, 0.0, 0.0, 0.0, ierr, herr);
}

bool assign(ModelCode& code, const ModelCode& value) {
  if (code == value) return false;
  code = value;
  return true;
}

void switch_to(const ModelCode& pr) {
  EosModelCodes& m = eos_model_codes;
  if (!m.heos.starts_with("PR")) pr_codes.mixture_code = m.heos;
  bool changed = false;
  for (int i = 1; i <= kMaxComponents; ++i) {
    if (!m.eos_code[i].starts_with("PR")) pr_codes.code[i] = m.eos_code[i];
    changed = assign(m.eos_code[i], pr) || changed;
  }
  changed = assign(m.heos, pr) || changed;
  if (changed) forget_results();
  reference_state_again();
}

void switch_back() {
  if (!saved(pr_codes.mixture_code)) return;
  EosModelCodes& m = eos_model_codes;
  bool changed = false;
  for (int i = 1; i <= kMaxComponents; ++i)
    if (saved(pr_codes.code[i])) changed = assign(m.eos_code[i], pr_codes.code[i]) || changed;
  changed = assign(m.heos, pr_codes.mixture_code) || changed;
  pr_codes.mixture_code.blank();
  if (changed) forget_results();
  reference_state_again();
}

// The whole fluid and every component on the equation: only then are its density roots those
// of every composition (a pure composition is evaluated by its component's own model).
bool in_effect() {
  const EosModelCodes& m = eos_model_codes;
  if (!m.heos.starts_with("PR")) return false;
  const int nc = std::clamp(component_selection.nc, 0, kMaxComponents);
  for (int i = 1; i <= nc; ++i)
    if (!m.eos_code[i].starts_with("PR")) return false;
  return true;
}

}  // namespace

void PR_MODEL_SWITCH(int& mode) {
  switch (mode) {
    case -1:
      mode = in_effect() ? 1 : 0;
      return;
    case 1:
    case 2:
      switch_to(ModelCode("PR "));
      return;
    case 3:
      switch_to(ModelCode("PR3"));
      return;
    default:
      switch_back();
      return;
  }
}

}  // namespace vapron
