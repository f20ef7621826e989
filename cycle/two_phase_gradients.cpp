// Local frictional pressure gradients of two-phase flow in a tube: Friedel's multiplier and
// the Mueller-Steinhagen-Heck interpolation between the liquid-only and vapour-only gradients.
#include <cmath>
#include <string>
#include <string_view>

#include "cycle/api.h"
#include "cycle/records.h"
#include "cycle/tube_point_properties.h"
#include "platform/fortran_format.h"

namespace vapron {

namespace {

// The enhanced tube's diameter factor of the design pressure drop; 0 when the tube is too
// small for the form to give an effective diameter.
double enhanced_tube_factor(double d) {
  // The same effective diameter as in tube::enhanced_tube_factor, with 629 written as 0.629 *
  // 1000. It turns positive only above roughly 0.058 mm; at or below that the function returns 0,
  // which common_checks reads as a refusal.
  const double effective =
      ((d + 0.00020000000298023225) * 0.6290000081062317 * 1000.0 - 0.16200000047683716) /
      1000.0;
  return effective > 0.0 ? std::pow(d / effective, 1.25) : 0.0;
}

// Fanning factor of friction-factor code 501, the one the design pressure drop shares.
double fanning_code_501(double re) { return 0.079 * std::pow(re, -0.25); }

// Darcy factor: laminar below Re 2000, Filonenko's smooth-tube form above.
double darcy_factor(double re) {
  // The two forms do not join: at Re 2000 the laminar one gives 0.032 and the other about 0.052,
  // so a gradient steps there. This is four times a Fanning factor and must not be swapped with
  // fanning_code_501.
  if (re < 2000.0) return 64.0 / re;
  const double a = 1.8200000524520874 * std::log10(re) - 1.6399999856948853;
  return 1.0 / (a * a);
}

// Clears ierr and herr before testing, so it has to run ahead of a routine's own checks. The
// gradient routines return at once on false, leaving their gradient argument as the caller set it.
bool common_checks(std::string_view routine, double g, double d, double x, double rho_l,
                   double rho_v, double mu_l, double mu_v, std::int32_t enhanced, int& ierr,
                   ErrorText& herr) {
  ierr = 0;
  herr.blank();
  if (!tube_point::all_positive(routine,
                                {{"mass flux", g}, {"diameter", d}, {"liquid density", rho_l},
                                 {"vapour density", rho_v}, {"liquid viscosity", mu_l},
                                 {"vapour viscosity", mu_v}},
                                ierr, herr)) {
    return false;
  }
  // Written as a negated range so that NaN is refused too; the end points 0 and 1 are accepted.
  if (!(x >= 0.0 && x <= 1.0)) {
    tube_point::set_error(routine, 1, "mass quality " + fortran::g14_7(x) + " is outside [0, 1]",
                          ierr, herr);
    return false;
  }
  // An exact comparison works because the helper returns a literal 0.0 for a tube that is too
  // small. Plain tubes skip this limit.
  if (enhanced != kCycleFalse && enhanced_tube_factor(d) == 0.0) {
    tube_point::set_error(routine, 1,
                          "diameter " + fortran::g14_7(d) + " m is too small for the enhanced "
                          "tube's factor",
                          ierr, herr);
    return false;
  }
  return true;
}

}  // namespace

void FRIEDEL_PRESSURE_GRADIENT(double g, double d, double x, double rho_h, double rho_l,
                               double rho_v, double mu_l, double mu_v, double sigma,
                               std::int32_t enhanced, double& gradient, int& ierr,
                               ErrorText& herr) {
  constexpr std::string_view kRoutine = "FRIEDEL_PRESSURE_GRADIENT";
  // The short circuit keeps the first error: the second group of checks runs only once the shared
  // ones have passed.
  if (!common_checks(kRoutine, g, d, x, rho_l, rho_v, mu_l, mu_v, enhanced, ierr, herr) ||
      !tube_point::all_positive(kRoutine, {{"homogeneous density", rho_h}, {"sigma", sigma}},
                                ierr, herr)) {
    return;
  }
  // The ratio enters below as 1 - mu_v / mu_l to the power 0.7, which has no real value when the
  // vapour is the more viscous and drops the whole h term when the two are equal.
  if (!(mu_v < mu_l)) {
    tube_point::set_error(kRoutine, 1,
                          "vapour viscosity " + fortran::g14_7(mu_v) +
                              " Pa s is not below the liquid's " + fortran::g14_7(mu_l),
                          ierr, herr);
    return;
  }
  const double flo = darcy_factor(g * d / mu_l);
  const double fgo = darcy_factor(g * d / mu_v);
  // At x = 0 this is 1 and at x = 1 it is the ratio of the vapour-only to the liquid-only
  // gradient. As f is zero at both ends, the gradient there reduces to the single-phase one.
  const double e = (1.0 - x) * (1.0 - x) + x * x * rho_l * fgo / (rho_v * flo);
  const double f = std::pow(x, 0.7799999713897705) * std::pow(1.0 - x, 0.2240000069141388);
  const double h = std::pow(rho_l / rho_v, 0.9100000262260437) *
                   std::pow(mu_v / mu_l, 0.1899999976158142) *
                   std::pow(1.0 - mu_v / mu_l, 0.699999988079071);
  // Froude and Weber numbers both use the homogeneous density. With g = 300, d = 0.01, rho_h = 100
  // and sigma = 0.01 they are about 91.8 and 900; their small exponents turn that into a divisor
  // of only about 1.56.
  const double fr = g * g / (9.806650161743164 * d * rho_h * rho_h);
  const double we = g * g * d / (sigma * rho_h);
  const double phi2 = e + 3.2300000190734863 * f * h /
                              (std::pow(fr, 0.04500000178813934) *
                               std::pow(we, 0.03500000014901161));
  // phi2 scales the gradient of the whole flow as liquid, hence rho_l alone. The 2 sits in the
  // divisor because flo is a Darcy factor.
  gradient = phi2 * flo * g * g / (2.0 * rho_l * d);
  if (enhanced != kCycleFalse) gradient *= enhanced_tube_factor(d);
}

void MSH_PRESSURE_GRADIENT(double g, double d, double x, double rho_l, double rho_v,
                           double mu_l, double mu_v, std::int32_t enhanced, double& gradient,
                           int& ierr, ErrorText& herr) {
  if (!common_checks("MSH_PRESSURE_GRADIENT", g, d, x, rho_l, rho_v, mu_l, mu_v, enhanced,
                     ierr, herr)) {
    return;
  }
  // Viscosities arrive in Pa s here, so the Reynolds numbers need no 1e-6 as they do in
  // TWO_PHASE_TUBE_PRESSURE_DROP.
  const double a = 2.0 * fanning_code_501(g * d / mu_l) * g * g / (rho_l * d);
  const double b = 2.0 * fanning_code_501(g * d / mu_v) * g * g / (rho_v * d);
  // The same formula as tube::separated_flow_gradient, so a change to one must be made in the
  // other for the local gradient and the design drop to agree.
  gradient = std::pow(1.0 - x, 0.3333333432674408) * (a + 2.0 * x * (b - a)) + x * x * x * b;
  if (enhanced != kCycleFalse) gradient *= enhanced_tube_factor(d);
}

}  // namespace vapron
