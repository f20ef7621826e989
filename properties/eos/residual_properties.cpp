// Residual properties and the derivatives among pressure, density, temperature and enthalpy.
// A quotient whose denominator vanishes (a spinodal, dP/dT = 0) or a derivative without a
// finite zero-density value is reported as the not-available marker, never as inf or NaN.
#include <cmath>

#include "properties/eos/api.h"
#include "properties/eos/property_frame.h"

namespace vapron {
namespace {

using frame::BwrQuantity;

constexpr double kMarker = frame::kNoZeroDensityValue;

// Catches the NaN of 0/0 as well as the infinity of 1/0, so callers can divide first and test
// afterwards.
double finite_or_marker(double v) { return std::isfinite(v) ? v : kMarker; }

}  // namespace

// Departures from the ideal gas at the same temperature and density, not the same pressure, which
// is why sr and gr carry no ln Z term.
void RESIDUAL_PROPERTIES_TDX(double t, double d, const double* x, double& pr, double& er,
                             double& hr, double& sr, double& cvr, double& cpr, double& ar,
                             double& gr) {
  pr = er = hr = sr = cvr = cpr = ar = gr = 0.0;
  // Negated so that a NaN temperature also stops here, with the zeros above as the result; t <=
  // 0.0 would let it through.
  if (!(t > 0.0)) return;
  const frame::State s = frame::begin(t, d, x, frame::BwrUse::none);
  const frame::Derivatives a = frame::residual(s, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 2}, {2, 0}});
  const double rt = s.r * t, v = frame::v_factor(a);
  pr = d * rt * a(0, 1);
  er = rt * a(1, 0);
  hr = rt * (a(1, 0) + a(0, 1));
  sr = s.r * (a(1, 0) - a(0, 0));
  cvr = -s.r * a(2, 0);
  // s.r * v * v / y is the real cp - cv; the final s.r takes off the ideal-gas difference. With v
  // = y = 1 the two cancel and cpr equals cvr.
  cpr = finite_or_marker(cvr + s.r * v * v / frame::y_factor(a) - s.r);
  ar = rt * a(0, 0);
  gr = rt * (a(0, 0) + a(0, 1));
}

void DRHO_DP_TDX(double t, double d, const double* x, double& dddp) {
  dddp = 0.0;
  if (!(t > 0.0)) return;
  const frame::State s = frame::begin(t, d, x);
  if (frame::closed_forms(s)) {
    // The BWR path inverts dP/dD directly; the general path below builds the same slope as R T Y.
    dddp = finite_or_marker(1.0 / frame::bwr_values(s, BwrQuantity::kPressureDrho).pd);
    return;
  }
  dddp = finite_or_marker(1.0 / (s.r * t * frame::y_factor(frame::residual(s, {{0, 1}, {0, 2}}))));
}

void DRHO_DT_TDX(double t, double d, const double* x, double& dddt) {
  dddt = 0.0;
  if (!(t > 0.0)) return;
  const frame::State s = frame::begin(t, d, x);
  if (frame::closed_forms(s)) {
    const frame::BwrValues b =
        frame::bwr_values(s, BwrQuantity::kPressureDt | BwrQuantity::kPressureDrho);
    // Cyclic rule at constant pressure: (dD/dT)_P = -(dP/dT)_D / (dP/dD)_T.
    dddt = finite_or_marker(-b.pt / b.pd);
    return;
  }
  const frame::Derivatives a = frame::residual(s, {{0, 1}, {0, 2}, {1, 1}});
  // The same ratio with dP/dT = R D V and dP/dD = R T Y, so the gas constant cancels.
  dddt = finite_or_marker(-frame::v_factor(a) * d / (t * frame::y_factor(a)));
}

void PVT_DERIVATIVES_TDX(double t, double d, const double* x, double& dpdd, double& dpdt,
                         double& d2pdd2, double& d2pdt2, double& d2pdtdd, double& dddp,
                         double& dddt, double& d2ddp2, double& d2ddt2, double& d2ddpdt,
                         double& dtdp, double& dtdd, double& d2tdp2, double& d2tdd2,
                         double& d2tdpdd) {
  if (!(t > 0.0)) return;
  const frame::State s = frame::begin_dispatch(t, d, x, true);
  const frame::Derivatives a = frame::residual(s, {{0, 1}, {1, 1}, {1, 2}, {2, 1}, {0, 2}, {0, 3}});
  const double r = s.r, rt = r * t;
  const double y = frame::y_factor(a), v = frame::v_factor(a), k = frame::k_factor(a),
               w = frame::w_factor(a), a21 = a(2, 1);
  dpdd = rt * y;
  dpdt = r * d * v;
  d2pdt2 = r * d * a21 / t;
  d2pdtdd = r * w;
  dddp = finite_or_marker(1.0 / (rt * y));
  dddt = finite_or_marker(-d * v / (t * y));
  // Multiplied through by V (and below by Y), so that a vanishing dP/dT (dP/dD) leaves the
  // finite limit rather than 0 times infinity.
  d2ddt2 = finite_or_marker(d / (t * t * y * y) * (2.0 * w * v - y * a21 - v * v * k / y));
  // Temperature derivative of 1 / (dP/dD) at constant pressure; the v * k / y part is the
  // density's own response to temperature.
  d2ddpdt = finite_or_marker(-(w - v * k / y) / (r * t * t * y * y));
  // k / d has no usable value at zero density, so the curvature comes from P = R T (D + B D^2).
  // With B = -0.1 and rt = 2.5, d2pdd2 is -0.5 and d2ddp2 is 0.2 / 6.25 = 0.032.
  if (!(d > frame::kZeroDensity)) {
    const double b = frame::second_virial(s);
    d2pdd2 = 2.0 * b * rt;
    d2ddp2 = -2.0 * b / (rt * rt);
    // dP/dT is proportional to D, so its reciprocal and the derivatives built on it have no finite
    // limit here.
    dtdp = dtdd = d2tdp2 = d2tdd2 = d2tdpdd = kMarker;
    return;
  }
  d2pdd2 = rt * k / d;
  d2ddp2 = finite_or_marker(-k / (d * rt * rt * y * y * y));
  dtdp = finite_or_marker(1.0 / (r * d * v));
  dtdd = finite_or_marker(-t * y / (d * v));
  d2tdp2 = finite_or_marker(-a21 / (r * r * t * d * d * v * v * v));
  d2tdd2 = finite_or_marker(t / (d * d * v * v) * (2.0 * w * y - y * y * a21 / v - v * k));
  d2tdpdd = finite_or_marker(-(w - y * a21 / v) / (r * d * d * v * v));
}

void ENTHALPY_DERIVATIVES_TDX(double t, double d, const double* x, double& dhdt_d, double& dhdt_p,
                              double& dhdd_t, double& dhdd_p, double& dhdp_t, double& dhdp_d) {
  dhdt_d = dhdt_p = dhdd_t = dhdd_p = dhdp_t = dhdp_d = 0.0;
  if (!(t > 0.0)) return;
  const frame::State s = frame::begin(t, d, x, frame::BwrUse::evaluator);
  // Both terms of at_constant_t grow as 1 / D and nearly cancel, so they need a nonzero density,
  // and dddt must be taken at that same floored value.
  const double d_floor = d > 1e-10 ? d : 1e-10;
  const frame::Derivatives a = frame::residual(s, {{0, 1}, {1, 1}, {2, 0}, {0, 2}});
  const frame::Derivatives i = frame::ideal(s, {{2, 0}, {1, 1}}, d);
  double p = 0.0, e = 0.0, h = 0.0, en = 0.0, cv = 0.0, cp = 0.0, w = 0.0, z = 0.0, hjt = 0.0,
         af = 0.0, g = 0.0, kappa = 0.0, beta = 0.0, dpdd = 0.0, d2pdd2 = 0.0, dpdt = 0.0,
         dddt = 0.0, dddp = 0.0, d2pdt2 = 0.0, d2pdtdd = 0.0, dcvdt = 0.0, last = 0.0;
  // Only cp, dpdt and dddt are used from this call; the other outputs just fill the argument list.
  ALL_PROPERTIES_TDX(t, d_floor, x, p, e, h, en, cv, cp, w, z, hjt, af, g, kappa, beta, dpdd,
                     d2pdd2, dpdt, dddt, dddp, d2pdt2, d2pdtdd, dcvdt, last);
  const double r = s.r;
  // cv / R plus (dP/dT)_D / (R D). An ideal gas with i(2, 0) = -1.5 and zero residual terms gives
  // 2.5 R.
  const double at_constant_d = r * (1.0 - i(2, 0) + a(0, 1) - a(1, 1) - a(2, 0));
  const double at_constant_t = 1.0 / d_floor + t * dddt / (d_floor * d_floor);
  dhdt_d = finite_or_marker(at_constant_d);
  dhdt_p = finite_or_marker(cp);
  dhdp_t = finite_or_marker(at_constant_t);
  if (d > frame::kZeroDensity) {
    const double by_density = (a(0, 1) + a(1, 1) + a(0, 2) + i(1, 1)) * r * t / d;
    // (dh/dT)_D / (dP/dT)_D, which equals cp / (dP/dT)_D + (dh/dP)_T without the difference of
    // two infinities at a spinodal.
    dhdp_d = finite_or_marker(at_constant_d / dpdt);
    dhdd_t = finite_or_marker(by_density);
    // Chain rule along an isobar, where 1 / dddt is (dT/dD)_P. For an ideal gas by_density is 0
    // and dddt is -d / t, leaving -cp t / d.
    dhdd_p = finite_or_marker(by_density + at_constant_d / dddt);
  } else {
    // Limit of by_density, whose bracket vanishes along with d. The other two derivatives divide
    // by dddt or dpdt, which go to zero with density.
    dhdd_t = (frame::second_virial(s) - t * frame::second_virial_dt(s)) * t * r;
    dhdd_p = dhdp_d = kMarker;
  }
}

}  // namespace vapron
