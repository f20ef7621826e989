// The two rules that nearly every property routine applies first, the pure-component test and
// the gas constant of a composition, and the critical and envelope points of a composition.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/thread_state.h"
#include "properties/eos/api.h"
#include "properties/eos/composition_rules.h"
#include "properties/eos/mixture_models.h"
#include "properties/mixtures/pr_data.h"
#include "properties/saturation/phase_envelope.h"
#include "properties/storage.h"

namespace vapron {
namespace {

// The least density of an envelope point that counts as located (a single-precision 0.01).
constexpr double kEnvelopeMinDensity = 0.009999999776482582;

// A slot on the Peng-Robinson equation has that equation's critical point: its Tc and Pc,
// and the compressibility factor (1 - 0.0778)/3 of the cubic's triple root, less the
// translation in effect. The saturation routines bracket their densities by it.
void peng_robinson_critical_point(const ComponentConstants& c, int icomp, double& tc,
                                  double& pc, double& dc) {
  const PrComponentData& k = pr_component_data;
  if (icomp < 0 || icomp > kMaxComponents || !(k.tcpr[icomp] > 0.0) || !(k.pcpr[icomp] > 0.0))
    return;
  tc = k.tcpr[icomp];
  pc = k.pcpr[icomp];
  const double translation = eos_model_codes.heos == "PR3"
                                 ? 0.0
                                 : k.prcoef[static_cast<std::size_t>(icomp)][0];
  const double v = (1.0 - 0.0778) / 3.0 * c.gas_constant[icomp] * tc / pc - translation;
  if (v > 0.0) dc = 1.0 / v;
}

// The stored critical point of a slot, or its model's.
void slot_critical_point(const ComponentConstants& c, int icomp, double& tc, double& pc,
                         double& dc) {
  const bool valid = SlotArray<double>::valid(icomp);
  tc = valid ? c.tcrit[icomp] : 0.0;
  pc = valid ? c.pcrit[icomp] : 0.0;
  dc = valid ? c.dcrit[icomp] : 0.0;
  if (!valid) return;
  // The two characters by hand: every density solution asks, and starts_with calls memcmp.
  const ModelCode& code = eos_model_codes.eos_code[icomp];
  if (code[0] == 'P' && code[1] == 'R') peng_robinson_critical_point(c, icomp, tc, pc, dc);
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

bool pure_critical_point(const double* x, double& tc, double& pc, double& dc) {
  const int pure = pure_component_index(thread_record(component_selection), x);
  if (pure == 0) return false;
  slot_critical_point(thread_record(component_constants), pure, tc, pc, dc);
  replace_non_positive(tc, pc, dc);
  return true;
}

void CRITICAL_PARAMETERS(const double* x, double& tc, double& pc, double& dc, int& ierr,
                         ErrorText& herr) {
  ierr = 0;
  herr.blank();
  if (pure_critical_point(x, tc, pc, dc)) return;
  if (mixture_models().critical_point != nullptr) {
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
