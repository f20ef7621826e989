// The two critical enhancements whose constants are built in: ammonia (a scaled form in
// |T - Tc| / Tc with fixed amplitudes) and methane (a fit in the reduced compressibility).
// A conductivity section names them by the codes NH3 and CH4.
#include <cmath>

#include "properties/eos/api.h"
#include "properties/setup/model_registry.h"
#include "properties/transport/api.h"
#include "properties/transport/term_dispatch.h"
#include "properties/transport/viscosity_vs1.h"

namespace vapron {

namespace {

constexpr double kZeroDistance = 1e-20;

// The viscosity the forms divide by; its error pair is not examined.
double viscosity_of(int icomp, double t, double d) {
  double eta = 0.0;
  int ierr = 0;
  ErrorText herr;
  PURE_FLUID_VISCOSITY(icomp, t, d, eta, ierr, herr);
  return eta;
}

// A value that is not finite is none.
double or_not_computed(double v) { return std::isfinite(v) ? v : kNotComputedValue; }

// The table's entry: a form that gives no value is error 47 and so no sum.
template <double (*Form)(int, double, double)>
double term(std::string_view routine, int icomp, double t, double d, int& ierr, ErrorText& herr) {
  const double v = Form(icomp, t, d);
  if (v == kNotComputedValue)
    return term_failure(routine, "critical enhancement", t, d, ierr, herr,
                        "the enhancement is infinite or undefined there");
  return v;
}

}  // namespace

double AMMONIA_ENHANCEMENT(int icomp, double t, double d) {
  if (!SlotArray<int>::valid(icomp)) return 0.0;
  const ComponentConstants& k = component_constants;
  const double rho = k.wmas[icomp] * d;
  const double dt = std::abs(t - 405.4) / 405.4;
  double f = dt;
  if (t > 404.4 && t < 406.5 && (d < 9.6 || d > 18.0)) f = 0.0020000000949949026;
  // At the critical temperature itself the form diverges: there is no value to give.
  if (std::abs(f) < kZeroDistance) return kNotComputedValue;
  const double g = std::exp(17.8 * dt);
  const double w = (2.18 - 0.12 / g) * 100000.0;
  const double sq = std::sqrt(dt);
  const double l =
      std::exp(-36.0 * dt * dt) *
      (t * t * 1.656792e-23 * w * w * 4.23e-9 * (1.0 + 1.429 * sq) / std::pow(f, 1.24)) /
      ((2.6 + 1.6 * dt) * 1e-5 * 18.84954071044922 * (1.34e-10 / std::pow(f, 0.63)) * (1.0 + sq));
  const double h = 16.5 * std::log(f) + 143.35;
  const double h2 = h * h;
  const double v = d / k.dcrit[icomp] < 0.6
                       ? l * h2 * rho * rho / (19881.0 * (7157.159999999999 + h2))
                       : l * h2 / (h2 + (rho - 225.6) * (rho - 225.6));
  return or_not_computed(v);
}

double METHANE_ENHANCEMENT(int icomp, double t, double d) {
  if (!SlotArray<int>::valid(icomp)) return 0.0;
  const ComponentConstants& k = component_constants;
  const double tc = k.tcrit[icomp], dc = k.dcrit[icomp];
  const double r = current_gas_constant.r;
  double pt = 0.0, pd = 0.0;
  DP_DT_COMPONENT(icomp, t, d, pt);
  DP_DRHO_COMPONENT(icomp, t, d, pd);
  const double eta = viscosity_of(icomp, t, d);
  if (!(eta > 0.0)) return kNotComputedValue;
  const double a = tc / t;
  const double b = std::abs(d) > 1e-12 ? pt / (r * d) : 1.0;
  // dP/dD = 0 (the critical point, a spinodal) takes the cap of an unstable state instead of
  // a division by zero.
  double s = pd != 0.0 ? d / dc * 0.28631 * a / (pd / (r * t)) : -1.0;
  if (s < 0.0) s = 1e5;
  const double p = std::pow(s, 0.4681);
  const double dd = (dc - d) / dc;
  const double e =
      std::exp(-((2.678 * dd - 0.637) * dd + 2.646 * std::sqrt(std::abs((tc - t) / tc))));
  return or_not_computed(0.001 * (91.855 * b * b * p * e) / (eta * a * a));
}

void install_fixed_enhancements() {
  TransportTermTable& table = installed::transport_term_table;
  table.enhancement[4] = [](int i, double t, double d, int& ierr, ErrorText& herr) {
    return term<AMMONIA_ENHANCEMENT>("AMMONIA_ENHANCEMENT", i, t, d, ierr, herr);
  };
  table.enhancement[5] = [](int i, double t, double d, int& ierr, ErrorText& herr) {
    return term<METHANE_ENHANCEMENT>("METHANE_ENHANCEMENT", i, t, d, ierr, herr);
  };
}

}  // namespace vapron
