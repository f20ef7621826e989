// Quantities derived from the property set and the equation of state: compressibility and
// expansion coefficients, the supercompressibility factor of gas metering and the
// thermodynamic (Ruppeiner) curvature.
#include <cmath>
#include <string>

#include "properties/eos/api.h"
#include "properties/eos/property_frame.h"
#include "properties/setup/api.h"
#include "properties/setup/input_checks.h"

namespace vapron {
namespace {

// The standard state of gas metering: 60 F and 14.73 psia.
constexpr double kStandardTemperature = 288.705555555556;  // K
constexpr double kStandardPressure = 101.55977492837;      // kPa
// Twice Avogadro's constant (6.0221367e23 per mol).
constexpr double kTwiceAvogadro = 1.20442734e24;

// Sets only the code and the message, such as "[ROUTINE error 2] text"; both callers have zeroed
// their result before, so a failure returns 0 in it.
void fail(int number, std::string_view routine, std::string_view text, int& ierr, ErrorText& herr) {
  ierr = number;
  herr.assign("[" + std::string(routine) + " error " + std::to_string(number) + "] " +
              std::string(text) + message_characters.null_char);
}

}  // namespace

// For t > 0, kappa and beta pass straight through from ALL_PROPERTIES_TDX and the other results
// are built from values of that same call, so the whole set belongs to one state.
void EXPANSION_COEFFICIENTS_TDX(double t, double d, const double* x, double& kappa, double& beta,
                                double& ks, double& kt, double& betas, double& bulk_s,
                                double& bulk_t, double& delta_t, double& pint, double& q) {
  double p = 0.0, e = 0.0, h = 0.0, s = 0.0, cv = 0.0, cp = 0.0, w = 0.0, z = 0.0, hjt = 0.0,
         a = 0.0, g = 0.0, dpdd = 0.0, d2pdd2 = 0.0, dpdt = 0.0, dddt = 0.0, dddp = 0.0,
         d2pdt2 = 0.0, d2pdtdd = 0.0, dcvdt = 0.0, last = 0.0;
  ALL_PROPERTIES_TDX(t, d, x, p, e, h, s, cv, cp, w, z, hjt, a, g, kappa, beta, dpdd, d2pdd2, dpdt,
                     dddt, dddp, d2pdt2, d2pdtdd, dcvdt, last);
  if (!(t > 0.0)) {
    // The zero set: the ideal-gas kT and no adiabatic compressibility.
    ks = bulk_s = bulk_t = delta_t = pint = q = 0.0;
    kt = 1.0;
    betas = frame::kNotAvailable;
    return;
  }
  const double m = MIXTURE_MOLAR_MASS(x);
  const double r = current_gas_constant.r;
  if (p > 0.0) {
    kt = d * dpdd / p;
    // With d in mol/L, m in g/mol and w in m/s, the product is in Pa and 0.001 makes it kPa: w =
    // 350, d = 0.04 and m = 29 give 142.1 kPa, so ks = 1.40 at p = 101.5.
    ks = w * w * d * m * 0.001 / p;
  } else {
    // The ideal-gas forms.
    kt = 1.0;
    // For an ideal gas d / p is 1 / (r t), which stays finite as density and pressure go to zero.
    ks = w * w * m * 0.001 / (r * t);
  }
  betas = d > 0.0 && w > 0.0 ? 1000.0 / (d * w * w * m) : frame::kNotAvailable;
  bulk_s = ks * p;
  bulk_t = kt * p;
  delta_t = -hjt * cp;
  pint = t * dpdt - p;
  // The fallback is the ideal-gas limit of the first form: dpdd = r t and dpdt = d r reduce it to
  // cp t, with no division by a vanishing dpdt.
  q = std::abs(dpdt) > 1e-20 ? d * cp * dpdd / dpdt : cp * t;
}

// The result is sqrt(Zs / Z), with Zs the compressibility factor at the standard state and Z = p /
// (d r t) that of the metered state; Zs = 0.998 and Z = 0.88 give 1.065.
void SUPERCOMPRESSIBILITY_FACTOR(double t, double d, double p, const double* x, double& fpv,
                                 int& ierr, ErrorText& herr) {
  static constexpr std::string_view kRoutine = "SUPERCOMPRESSIBILITY_FACTOR";
  fpv = 0.0;
  ierr = 0;
  herr.blank();
  using checks::Need;
  // No real factor of a metered state that is no number: error 2.
  if (!checks::accept(kRoutine,
                      {checks::temperature(t, 2, Need::finite), checks::density(d, 2, Need::finite),
                       checks::pressure(p, 2, Need::finite)},
                      x, 2, ierr, herr))
    return;
  double ds = 0.0;
  int density_error = 0;
  ErrorText density_message;
  TPRHO(kStandardTemperature, kStandardPressure, x, 2, 0, ds, density_error, density_message);
  // A negative code is a warning and passes as long as the density is usable; it stays in
  // density_error and does not reach ierr.
  if (density_error > 0 || !(ds > 0.0) || !std::isfinite(ds)) {
    fail(1, kRoutine,
         "no vapour density at the standard state (60 F, 14.73 psia): " +
             std::string(density_message.message()),
         ierr, herr);
    return;
  }
  // The standard-state compressibility factor times r.
  const double zs_r = kStandardPressure / (kStandardTemperature * ds);
  // With Z = 1 the r inside zs_r no longer cancels, so this branch has to divide by it.
  if (!(p > 0.0)) {
    // The metered state taken as an ideal gas.
    fpv = std::sqrt(zs_r / current_gas_constant.r);
    return;
  }
  const double ratio = zs_r * d * t / p;
  // The sign of t needs its own test, since a negative t with a negative d would give a positive
  // ratio. A density of 0 passes and gives fpv = 0.
  if (!(t > 0.0) || !(ratio >= 0.0) || !std::isfinite(ratio)) {
    fail(2, kRoutine, "no compressibility factor of the metered state (T <= 0 or D < 0)", ierr,
         herr);
    return;
  }
  fpv = std::sqrt(ratio);
}

void THERMODYNAMIC_CURVATURE_TDX(double t, double d, const double* x, double& curv, int& ierr,
                                 ErrorText& herr) {
  curv = 0.0;
  ierr = 0;
  herr.blank();
  using checks::Need;
  if (!checks::accept("THERMODYNAMIC_CURVATURE_TDX",
                      {checks::temperature(t, 1, Need::finite),
                       checks::density(d, 1, Need::finite)},
                      x, 1, ierr, herr))
    return;
  if (d < frame::kZeroDensity || !(t > 0.0)) return;
  const frame::State s = frame::begin_dispatch(t, d, x, false);
  // Each pair that alpha() is asked for below has to be in this list, from which both derivative
  // sets are formed.
  static constexpr std::initializer_list<frame::Pair> kPairs = {{0, 1}, {0, 2}, {0, 3}, {1, 1},
                                                                {1, 2}, {2, 1}, {2, 0}, {3, 0}};
  const frame::Derivatives res = frame::residual(s, kPairs);
  const frame::Derivatives ig = frame::ideal(s, kPairs, d);
  // Plain partial derivatives of alpha0 + alphar by tau (i times) and delta (j times).
  auto alpha = [&](int i, int j) {
    // The sets hold tau^i delta^j times the derivative, so a stored 0.5 for (2, 0) at tau = 2
    // means 0.125.
    return (ig(i, j) + res(i, j)) / (std::pow(s.tau, i) * std::pow(s.delta, j));
  };
  const double dl = s.delta, dl2 = dl * dl, dl3 = dl2 * dl;
  const double a_d = alpha(0, 1), a_dd = alpha(0, 2), a_ddd = alpha(0, 3), a_td = alpha(1, 1),
               a_tdd = alpha(1, 2), a_ttd = alpha(2, 1), a_tt = alpha(2, 0), a_ttt = alpha(3, 0);
  // For an ideal gas a_d = 1 / dl and a_dd = -1 / dl2 give 1 / dl here, so dl times this value is
  // the full dP/dD over r T.
  const double stiffness = 2.0 * a_d + dl * a_dd;  // (dP/dD)_T / (r T) in reduced form
  const double denominator = kTwiceAvogadro * dl2 * s.dred * a_tt * a_tt * stiffness * stiffness;
  const double numerator =
      a_tt * (4.0 * dl * (a_td * a_td - a_d * a_ttd - a_tt * a_dd) -
              dl2 * a_ddd * (a_tt + dl * a_ttd) + a_tdd * (4.0 * dl2 * a_td + dl3 * a_tdd) -
              2.0 * a_tt * a_d - 5.0 * dl2 * a_ttd * a_dd) +
      a_ttt *
          (a_d * (4.0 * dl * a_td + 2.0 * dl2 * a_tdd) + a_dd * (2.0 * dl2 * a_td + dl3 * a_tdd)) -
      a_ttd * a_ttd * (2.0 * dl2 * a_d + dl3 * a_dd);
  const double value = numerator / denominator;
  if (denominator == 0.0 || !std::isfinite(value)) {
    fail(1, "THERMODYNAMIC_CURVATURE_TDX",
         "no curvature where d2alpha/dtau2 or dP/dD vanishes (spinodal)", ierr, herr);
    return;
  }
  curv = value;
}

}  // namespace vapron
