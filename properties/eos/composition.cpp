// The two rules that nearly every property routine applies first, the pure-component test and
// the gas constant of a composition, and the critical and envelope points of a composition.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/thread_state.h"
#include "properties/eos/api.h"
#include "properties/eos/composition_rules.h"
#include "properties/eos/mixture_models.h"
#include "properties/saturation/phase_envelope.h"
#include "properties/storage.h"

namespace vapron {
namespace {

// The least density of an envelope point that counts as located (a single-precision 0.01).
constexpr double kEnvelopeMinDensity = 0.009999999776482582;

// The stored critical point of a slot.
void slot_critical_point(const ComponentConstants& c, int icomp, double& tc, double& pc,
                         double& dc) {
  const bool valid = SlotArray<double>::valid(icomp);
  tc = valid ? c.tcrit[icomp] : 0.0;
  pc = valid ? c.pcrit[icomp] : 0.0;
  dc = valid ? c.dcrit[icomp] : 0.0;
}

void replace_non_positive(double& tc, double& pc, double& dc) {
  if (tc <= 0.0) tc = 100.0;
  if (pc <= 0.0) pc = 0.0;
  if (dc <= 0.0) dc = 0.0;
}

// MAXT and MAXP: a pure fluid's critical point, or the envelope point the tracer located for
// this very composition.
void envelope_point(const double* x, const EnvelopePoint& point, int failed,
                    std::string_view message, double& t, double& p, double& d, int& ierr,
                    ErrorText& herr) {
  t = 300.0;
  p = 0.0;
  d = 0.0;
  ierr = 1;
  herr.assign(message);
  const int pure = PURE_COMPONENT_INDEX(x);
  if (pure != 0) {
    slot_critical_point(component_constants, pure, t, p, d);
    replace_non_positive(t, p, d);
    ierr = 0;
    herr.blank();
    return;
  }
  if (failed != 0 || !envelope_matches(x)) return;
  t = point.t;
  p = point.p;
  d = point.d;
  if (d > kEnvelopeMinDensity) {
    ierr = 0;
    herr.blank();
  }
}

}  // namespace

int PURE_COMPONENT_INDEX(const double* x) { return pure_component_index(component_selection, x); }

void MIXTURE_GAS_CONSTANT(const double* x, double& r) {
  const ComponentSelection& s = thread_record(component_selection);
  const ComponentConstants& c = thread_record(component_constants);
  CurrentGasConstant& current = thread_record(current_gas_constant);
  r = mixture_gas_constant(s, c, x);
  current.r = r;
}

void SET_MIXTURE_GAS_CONSTANT(const double* x) {
  double r = 0.0;
  MIXTURE_GAS_CONSTANT(x, r);
}

void CRITICAL_PARAMETERS(const double* x, double& tc, double& pc, double& dc, int& ierr,
                         ErrorText& herr) {
  ierr = 0;
  herr.blank();
  const ComponentSelection& selection = thread_record(component_selection);
  const ComponentConstants& constants = thread_record(component_constants);
  const int pure = pure_component_index(selection, x);
  if (pure != 0) {
    slot_critical_point(constants, pure, tc, pc, dc);
  } else if (mixture_models().critical_point != nullptr) {
    mixture_models().critical_point(x, tc, pc, dc, ierr, herr);
  } else {
    tc = pc = dc = 0.0;
    ierr = 1;
    herr.assign("[CRTHMX error] critical point of a mixture not available");
  }
  replace_non_positive(tc, pc, dc);
}

void MAXT(const double* x, double& t, double& p, double& d, int& ierr, ErrorText& herr) {
  const PhaseEnvelopeExtremes& e = *phase_envelope_extremes;
  envelope_point(x, e.maxcondentherm, e.maxcondentherm_failed,
                 "[MAXT error] Maximum temperature not known", t, p, d, ierr, herr);
}

void MAXP(const double* x, double& t, double& p, double& d, int& ierr, ErrorText& herr) {
  const PhaseEnvelopeExtremes& e = *phase_envelope_extremes;
  envelope_point(x, e.maxcondenbar, e.maxcondenbar_failed,
                 "[MAXP error] Maximum pressure not known", t, p, d, ierr, herr);
}

}  // namespace vapron
