// Densities that the saturation iterations find on a stable stretch of an isotherm: the root
// of a given pressure between two densities, and a liquid and a vapour of equal pressure.
#include <algorithm>
#include <cmath>

#include "properties/eos/api.h"
#include "properties/saturation/api.h"
#include "properties/saturation/saturation_support.h"
#include "properties/setup/input_checks.h"

namespace vapron {
namespace {

constexpr int kBoundedEvaluations = 24;
constexpr int kEqualPressurePasses = 50;
constexpr int kSideCorrections = 100;
constexpr int kStepReductions = 60;

struct IsothermPoint {
  double p = 0.0, dpdd = 0.0, d2pdd2 = 0.0;
};

IsothermPoint isotherm_point(double t, double d, const double* x) {
  IsothermPoint s;
  PRESSURE_TDX(t, d, x, s.p);
  DP_DRHO_TDX(t, d, x, s.dpdd);
  D2P_DRHO2_TDX(t, d, x, s.d2pdd2);
  return s;
}

// Halley step of one side toward the pressure pm; h is the previous step, halved when the
// side gives no step of its own.
double halley_step(const IsothermPoint& s, double pm, double h) {
  if (std::abs(s.p - pm) > 1e-10 && std::abs(s.dpdd) > 1e-10)
    return 1.0 / (s.dpdd / (pm - s.p) + 0.5 * s.d2pdd2 / s.dpdd);
  return 0.5 * h;
}

// The step shortened by tenths until it moves d by at most `share` of itself.
double limited(double h, double d, double share) {
  for (int k = 0; k < kStepReductions && std::abs(h / d) > share; ++k) h /= 10.0;
  return h;
}

}  // namespace

void DENSITY_BETWEEN_BOUNDS(double t, double p, double da, double db, const double* x,
                            double& d, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  if (!checks::accept("DENSITY_BETWEEN_BOUNDS",
                      {checks::temperature(t, 1, checks::Need::finite),
                       checks::pressure(p, 1, checks::Need::finite),
                       checks::density(da, 1, checks::Need::finite),
                       checks::density(db, 1, checks::Need::finite)},
                      x, 1, ierr, herr))
    return;
  const double lo = std::min(da, db), hi = std::max(da, db);
  d = 0.5 * (lo + hi);
  double tolerance = 1e-9;
  for (int k = 1; k <= kBoundedEvaluations; ++k) {
    double pk = 0.0, dpdd = 0.0;
    PRESSURE_TDX(t, d, x, pk);
    DP_DRHO_TDX(t, d, x, dpdd);
    const double dp = pk - p;
    double d_new = std::abs(dpdd) > 1e-20 ? d - dp / dpdd : d;
    if (d_new < lo) d_new = 0.5 * (lo + d);
    if (d_new > hi) d_new = 0.5 * (d + hi);
    d = d_new;
    if (std::abs(dp) < tolerance) return;
    if (k == 9 || k == 14) tolerance *= 100.0;
  }
  ierr = 1;
}

void EQUAL_PRESSURE_DENSITIES(double t, double& p, double& dl, double& dv, const double* xl,
                              const double* xv, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  if (!checks::accept("EQUAL_PRESSURE_DENSITIES",
                      {checks::temperature(t, 1, checks::Need::finite)}, xl, 1, ierr, herr) ||
      !checks::accept("EQUAL_PRESSURE_DENSITIES", {}, xv, 1, ierr, herr))
    return;
  const saturation::CriticalPoint c = saturation::critical_point(xl);
  const double pc = c.p, dc = c.d;
  dl = 1.1 * dc;
  dv = dc;
  double h = 1.0;
  for (int pass = 1; pass <= kEqualPressurePasses; ++pass) {
    IsothermPoint liquid = isotherm_point(t, dl, xl);
    for (int k = 0; k < kSideCorrections; ++k) {
      if (std::abs(dl) > 1e6 || !std::isfinite(dl)) {
        ierr = 1;
        return;
      }
      if (liquid.d2pdd2 < 0.0 || liquid.dpdd < 0.0 || liquid.p < 0.0)
        dl *= 1.05;
      else if (liquid.dpdd > 1e4 && std::abs(liquid.p) > 1.5 * pc && dl - dc < 5.0)
        dl *= 1.5;
      else
        break;
      liquid = isotherm_point(t, dl, xl);
    }
    IsothermPoint vapour = isotherm_point(t, dv, xv);
    for (int k = 0; k < kSideCorrections; ++k) {
      if (std::abs(vapour.dpdd) > 1e5 && std::abs(vapour.p) > 1.5 * pc)
        dv *= 0.5;
      else if (vapour.d2pdd2 > 0.0 || vapour.dpdd < 0.0)
        dv *= 0.95;
      else
        break;
      vapour = isotherm_point(t, dv, xv);
    }
    if (pass == 1) {
      dv *= 0.95;
      vapour = isotherm_point(t, dv, xv);
    }
    p = 0.5 * (liquid.p + vapour.p);
    if (std::abs(liquid.p - vapour.p) <= 1e-6) return;
    h = limited(halley_step(vapour, p, h), dv, 0.5);
    dv += h;
    h = limited(halley_step(liquid, p, h), dl, 1.0);
    dl += h;
  }
  // Fifty passes without equal pressures: the pair is no answer.
  ierr = 1;
}

}  // namespace vapron
