// The critical point of a mixture as an estimate: the one located on the traced phase envelope
// of the same composition, else from the pairs' critical lines, or the reducing values where a
// pair has none. No critical-point conditions are solved here.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/saved_state.h"
#include "platform/thread_state.h"
#include "properties/eos/api.h"
#include "properties/mixtures/api.h"
#include "properties/mixtures/mixture_parameters.h"
#include "properties/saturation/phase_envelope.h"
#include "properties/setup/api.h"
#include "properties/storage.h"

namespace vapron {
namespace {

constexpr double kNoPairs = 1e-12;
constexpr double kNoConstant = 1e-12;

// c0 + c1 v + .. + c5 v^5 + c6 w + .. + c10 w^5 of a critical line.
double line_polynomial(const CriticalLineValues& c, double v, double w) {
  double pv = 0.0, pw = 0.0;
  for (int k = 5; k >= 1; --k) pv = (pv + c[k]) * v;
  for (int k = 10; k >= 6; --k) pw = (pw + c[k]) * w;
  return c[0] + pv + pw;
}

// Tc and Dc from the lines TC1 and VC1; false when a pair lacks one of them or the estimate
// is not positive. With no pair of two present components, ierr 1.
bool from_critical_lines(const double* x, double& tc, double& dc, int& ierr, ErrorText& herr) {
  const BinaryPairTable& pairs = thread_record(binary_pair_table);
  const ComponentConstants& cc = thread_record(component_constants);
  const int nc = std::clamp(component_selection.nc, 0, kMaxComponents);
  double h = 0.0, st = 0.0, sv = 0.0;
  for (int i = 1; i < nc; ++i) {
    const double xi = x[i - 1];
    if (!(xi > 0.0)) continue;
    for (int j = i + 1; j <= nc; ++j) {
      const double xj = x[j - 1];
      if (!(xj > 0.0)) continue;
      const double xx = xi * xj;
      h += xx;
      const double v = (1.0 + xi - xj) / 2.0, w = (1.0 - xi + xj) / 2.0;
      if (pairs.tc_line_code[i - 1][j - 1] != "TC1") return false;
      const CriticalLineValues& a = pairs.tc_line_coefficient[i - 1][j - 1];
      if (std::abs(a[0]) < kNoConstant && ierr == 0) {
        ierr = -131;
        herr.assign(
            "[CRTHMX error -131] coefficients not available for critical line calculation, "
            "mixture may not be type 1");
      }
      st += xx * (cc.tcrit[i] * v + cc.tcrit[j] * w + v * w * line_polynomial(a, v, w));
      if (pairs.vc_line_code[i - 1][j - 1] != "VC1") return false;
      const CriticalLineValues& b = pairs.vc_line_coefficient[i - 1][j - 1];
      sv += xx * (v / cc.dcrit[i] + w / cc.dcrit[j] + v * w * line_polynomial(b, v, w));
    }
  }
  if (!(h > kNoPairs)) {
    tc = 300.0;
    dc = 10.0;
    ierr = 1;
    herr.assign("[CRTHMX error] sum(x)=0");
    ERROR_MESSAGE_TIDY(ierr, herr);
    return true;
  }
  // A line that gives no positive temperature or volume cannot serve.
  if (!(st > 0.0) || !(sv > 0.0)) return false;
  tc = st / h;
  dc = h / sv;
  return true;
}

// The last estimates off the envelope: the density solver asks for one on every call, mostly
// for the few phase compositions of an iteration, and each answer costs a pressure
// evaluation. Mixing parameters change only through calls that forget the saved states.
struct Estimate {
  bool known = false;
  int nc = 0;
  bool traced = false, critical_point_not_found = false;
  std::array<double, kMaxComponents> x{};
  double tc = 0.0, pc = 0.0, dc = 0.0;
  int ierr = 0;
  ErrorText herr;
};
struct LastEstimates {
  std::array<Estimate, 4> entry;
  std::size_t next = 0;
  void reset() {
    for (Estimate& e : entry) e.known = false;
    next = 0;
  }
};
VAPRON_LOCAL_TLS constinit thread_local SavedState<LastEstimates> last_estimates;

}  // namespace

void CRTHMX(const double* x, double& tc, double& pc, double& dc, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  const ComponentConstants& cc = thread_record(component_constants);
  if (const int pure = PURE_COMPONENT_INDEX(x); pure != 0) {
    tc = cc.tcrit[pure];
    pc = cc.pcrit[pure];
    dc = cc.dcrit[pure];
    return;
  }
  const bool traced = envelope_matches(x);
  const PhaseEnvelopeExtremes& envelope = *phase_envelope_extremes;
  if (traced && envelope.critical_point_known != 0) {
    tc = envelope.envelope_critical_point.t;
    pc = envelope.envelope_critical_point.p;
    dc = envelope.envelope_critical_point.d;
    return;
  }
  const int nc = std::clamp(component_selection.nc, 0, kMaxComponents);
  const bool not_found = envelope.critical_point_not_found != 0;
  LastEstimates& kept = thread_record(last_estimates).get();
  for (const Estimate& e : kept.entry) {
    if (e.known && e.nc == nc && e.traced == traced && e.critical_point_not_found == not_found &&
        std::equal(x, x + nc, e.x.begin())) {
      tc = e.tc;
      pc = e.pc;
      dc = e.dc;
      ierr = e.ierr;
      herr = e.herr;
      return;
    }
  }
  if (!from_critical_lines(x, tc, dc, ierr, herr)) {
    // The fallback's own errors are not the caller's; a warning of the lines stays.
    HMX_REDUCING_PARAMETERS(x, tc, dc);
  }
  PRESSURE_TDX(tc, dc, x, pc);
  if (pc < 0.0) pc = cc.pcrit[1];
  if (traced && not_found && ierr == 0) {
    ierr = -132;
    herr.assign(
        "[CRTHMX error -132] Failed to find critical point from splines, values given here used "
        "TC1 and VC1 coefficients");
  }
  Estimate& last = kept.entry[kept.next];
  kept.next = (kept.next + 1) % kept.entry.size();
  last = {true, nc, traced, not_found, {}, tc, pc, dc, ierr, herr};
  std::copy(x, x + nc, last.x.begin());
}

}  // namespace vapron
