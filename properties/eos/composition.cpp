// The two rules that nearly every property routine applies first, the pure-component test and
// the gas constant of a composition, and the critical and envelope points of a composition.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/thread_state.h"
#include "properties/api.h"
#include "properties/eos/mixture_models.h"
#include "properties/saturation/phase_envelope.h"
#include "properties/storage.h"

namespace vapron {
namespace {

constexpr double kPureTolerance = 1e-12;
constexpr double kEnvelopeTolerance = 1e-6;
// The least density of an envelope point that counts as located (a single-precision 0.01).
constexpr double kEnvelopeMinDensity = 0.009999999776482582;

int component_count() { return std::clamp(component_selection.nc, 0, kMaxComponents); }

// The stored critical point of a slot.
void slot_critical_point(int icomp, double& tc, double& pc, double& dc) {
  const bool valid = SlotArray<double>::valid(icomp);
  tc = valid ? component_constants.tcrit[icomp] : 0.0;
  pc = valid ? component_constants.pcrit[icomp] : 0.0;
  dc = valid ? component_constants.dcrit[icomp] : 0.0;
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
    slot_critical_point(pure, t, p, d);
    replace_non_positive(t, p, d);
    ierr = 0;
    herr.blank();
    return;
  }
  const PhaseEnvelopeTable& envelope = phase_envelope_table;
  if (envelope.envelope_ready == 0 || failed != 0) return;
  for (int i = 0; i < component_count(); ++i)
    if (std::abs(x[i] - envelope.envelope_z[static_cast<std::size_t>(i)]) > kEnvelopeTolerance)
      return;
  t = point.t;
  p = point.p;
  d = point.d;
  if (d > kEnvelopeMinDensity) {
    ierr = 0;
    herr.blank();
  }
}

}  // namespace

int PURE_COMPONENT_INDEX(const double* x) {
  const ComponentSelection& s = thread_record(component_selection);
  if (s.nc == 1) return 1;
  if (s.preset_pure_index > 0) return s.preset_pure_index;
  const int n = std::clamp(s.nc, 0, kMaxComponents);
  for (int i = 1; i <= n; ++i)
    if (std::abs(x[i - 1] - 1.0) < kPureTolerance) return i;
  return 0;
}

void MIXTURE_GAS_CONSTANT(const double* x, double& r) {
  const SlotArray<double>& gas = thread_record(component_constants).gas_constant;
  CurrentGasConstant& current = thread_record(current_gas_constant);
  const int pure = PURE_COMPONENT_INDEX(x);
  r = 0.0;
  if (pure != 0) {
    if (SlotArray<double>::valid(pure)) r = gas[pure];
  } else {
    for (int i = 1; i <= component_count(); ++i) r += x[i - 1] * gas[i];
  }
  // No setup yet, or an all-zero composition.
  if (r < 1e-10) r = kDefaultGasConstant;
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
  const int pure = PURE_COMPONENT_INDEX(x);
  if (pure != 0) {
    slot_critical_point(pure, tc, pc, dc);
  } else if (mixture_models.critical_point != nullptr) {
    mixture_models.critical_point(x, tc, pc, dc, ierr, herr);
  } else {
    tc = pc = dc = 0.0;
    ierr = 1;
    herr.assign("[CRTHMX error] critical point of a mixture not available");
  }
  replace_non_positive(tc, pc, dc);
}

void MAXT(const double* x, double& t, double& p, double& d, int& ierr, ErrorText& herr) {
  const PhaseEnvelopeExtremes& e = phase_envelope_extremes;
  envelope_point(x, e.maxcondentherm, e.maxcondentherm_failed,
                 "[MAXT error] Maximum temperature not known", t, p, d, ierr, herr);
}

void MAXP(const double* x, double& t, double& p, double& d, int& ierr, ErrorText& herr) {
  const PhaseEnvelopeExtremes& e = phase_envelope_extremes;
  envelope_point(x, e.maxcondenbar, e.maxcondenbar_failed,
                 "[MAXP error] Maximum pressure not known", t, p, d, ierr, herr);
}

}  // namespace vapron
