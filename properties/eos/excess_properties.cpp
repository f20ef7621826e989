// Excess properties of a mixture at given temperature and pressure: the mixture less the ideal
// solution of its pure components at the same temperature and pressure.
#include <algorithm>
#include <array>
#include <cmath>

#include "properties/eos/api.h"
#include "properties/eos/composition_rules.h"
#include "properties/flash/api.h"
#include "properties/setup/api.h"
#include "properties/storage.h"

namespace vapron {
namespace {

using Composition = std::array<double, kMaxComponents>;

struct FlashState {
  double d = 0.0, e = 0.0, h = 0.0, s = 0.0;
  int ierr = 0;
  ErrorText herr;
};

FlashState flash(double t, double p, const double* z) {
  FlashState f;
  double dl = 0.0, dv = 0.0, q = 0.0, cv = 0.0, cp = 0.0, w = 0.0;
  Composition x{}, y{};
  TPFLSH(t, p, z, f.d, dl, dv, x.data(), y.data(), q, f.e, f.h, f.s, cv, cp, w, f.ierr, f.herr);
  return f;
}

// x ln x, with its limit 0 for an absent component.
double x_ln_x(double x) { return x > 0.0 ? x * std::log(x) : 0.0; }

}  // namespace

void EXCESS_PROPERTIES_TPX(double t, double p, const double* x, int kph, double& d, double& ve,
                           double& ee, double& he, double& se, double& ae, double& ge, int& ierr,
                           ErrorText& herr) {
  ierr = 0;
  herr.blank();
  const double d_in = d;
  d = ve = ee = he = se = ae = ge = 0.0;
  const int nc = std::clamp(component_selection.nc, 0, kMaxComponents);
  if (nc == 1 || pure_component_index(component_selection, x) != 0) return;

  // The mixture's state.
  double dm = 0.0;
  if (kph == 0) {
    const FlashState m = flash(t, p, x);
    dm = m.d;
    ee = m.e;
    he = m.h;
    se = m.s;
    ierr = m.ierr;
    herr = m.herr;
  } else {
    dm = std::abs(d_in);
    TPRHO(t, p, x, kph, d_in < 0.0 ? 1 : 0, dm, ierr, herr);
    if (ierr != 0) {
      dm *= 2.0;
      TPRHO(t, p, x, kph, 1, dm, ierr, herr);
    }
    if (ierr != 0) {
      const FlashState m = flash(t, p, x);
      dm = m.d;
      ierr = m.ierr;
      herr = m.herr;
    }
    double pm = 0.0, cv = 0.0, cp = 0.0, w = 0.0, hjt = 0.0;
    PROPERTIES_TDX(t, dm, x, pm, ee, he, se, cv, cp, w, hjt);
  }
  HELMHOLTZ_GIBBS_TDX(t, dm, x, ae, ge);
  // A warning (outside the range) still has a state, and the excess values go with it.
  if (ierr > 0) return;
  d = dm;
  if (d > 0.0) ve = 1.0 / d;

  // The ideal solution. An absent component adds nothing, and its flash is not asked for; the
  // first pure-component flash that fails is reported.
  Composition unit{};
  for (int i = 0; i < nc; ++i) {
    const double xi = x[i];
    if (!(xi > 0.0)) continue;
    unit.fill(0.0);
    unit[static_cast<std::size_t>(i)] = 1.0;
    const double ri = mixture_gas_constant(component_selection, component_constants, unit.data());
    const FlashState c = flash(t, p, unit.data());
    if (c.ierr != 0 && (ierr == 0 || (ierr < 0 && c.ierr > 0))) {
      ierr = c.ierr;
      herr = c.herr;
    }
    double ai = 0.0, gi = 0.0;
    HELMHOLTZ_GIBBS_TDX(t, c.d, unit.data(), ai, gi);
    if (c.d > 0.0) ve -= xi / c.d;
    ee -= xi * c.e;
    he -= xi * c.h;
    se -= xi * c.s - ri * x_ln_x(xi);
    ae -= xi * ai + ri * t * x_ln_x(xi);
    ge -= xi * gi + ri * t * x_ln_x(xi);
  }
  // Near the smallest pressures a molar volume overflows, and with it the difference: such a
  // value is 0 and error 2 says so (after an error already met).
  bool evaluated = true;
  for (double* v : {&ve, &ee, &he, &se, &ae, &ge}) {
    if (std::isfinite(*v)) continue;
    *v = 0.0;
    evaluated = false;
  }
  if (!evaluated && ierr <= 0) {
    ierr = 2;
    herr.assign(
        "[EXCESS_PROPERTIES_TPX error 2] the excess properties are too large to evaluate at "
        "this state");
    ERROR_MESSAGE_TIDY(ierr, herr);
  }
  current_gas_constant.r = mixture_gas_constant(component_selection, component_constants, x);
}

}  // namespace vapron
