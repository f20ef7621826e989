// The property sets of temperature, density and composition: PROPERTIES_TDX, the eight
// properties that flash, saturation, transport and cycle code need, and ALL_PROPERTIES_TDX with
// the further energies, coefficients and pressure derivatives. Both evaluate each derivative of
// the model once.
#include "properties/eos/api.h"
#include "properties/eos/property_frame.h"
#include "properties/setup/api.h"

namespace vapron {
namespace {

using frame::BwrQuantity;

// What both sets hold.
struct CoreSet {
  double p = 0.0, e = 0.0, h = 0.0, s = 0.0, cv = 0.0, cp = 0.0, hjt = 0.0;
};

// The order matters: h is built on e, cp on cv, and hjt on cp. The caller must have requested
// residual pairs (0,0), (0,1), (1,0), (1,1), (0,2), (2,0) and ideal pairs (0,0), (1,0), (2,0); one
// left out would count as 0.
CoreSet helmholtz_core(const frame::State& s, const frame::Derivatives& a,
                       const frame::Derivatives& i, const frame::Offsets& off) {
  CoreSet c;
  c.p = frame::pressure(s, a);
  c.e = frame::internal_energy(s, a, i, off);
  c.h = frame::enthalpy(s, a, c.e);
  c.s = frame::entropy(s, a, i, off);
  c.cv = frame::isochoric_heat_capacity(s, a, i);
  c.cp = frame::isobaric_heat_capacity(s, a, c.cv);
  // The full formula divides by D, so the virial limit takes over at low density.
  c.hjt = s.d > frame::kZeroDensity ? frame::joule_thomson(s, a, c.cp)
                                    : frame::zero_density_joule_thomson(s, c.cp);
  return c;
}

// Must cover every field that bwr_core and bwr_sound_speed read. The second density derivative is
// absent because only ALL_PROPERTIES_TDX uses it, and adds it there.
constexpr unsigned kBwrCoreQuantities = BwrQuantity::kPressure | BwrQuantity::kHelmholtz |
                                        BwrQuantity::kHelmholtzDt | BwrQuantity::kHelmholtzDt2 |
                                        BwrQuantity::kPressureDrho | BwrQuantity::kPressureDt;

CoreSet bwr_core(const frame::State& s, const frame::BwrValues& b, double d_floor,
                 const frame::Offsets& off) {
  CoreSet c;
  const double cp0 = frame::ideal_gas_cp(s);
  c.p = b.p;
  c.e = frame::bwr_internal_energy(s, b, frame::ideal_gas_enthalpy_integral(s), off);
  c.s = frame::bwr_entropy(s, b, d_floor, off);
  c.cv = frame::bwr_isochoric_heat_capacity(s, b, cp0);
  if (s.d > frame::kZeroDensity) {
    c.cp = frame::bwr_isobaric_heat_capacity(s, b, c.cv);
    // kPa divided by mol/L is J/mol, so no factor is needed: 100 kPa at 0.04 mol/L adds 2500
    // J/mol.
    c.h = b.p / s.d + c.e;
    c.hjt = frame::bwr_joule_thomson(s, b, c.cp);
  } else {
    // Below the threshold the quotients by D are replaced by their ideal-gas limits: cp becomes
    // cp0 and P / D becomes r T.
    c.cp = cp0;
    c.h = c.e + s.r * s.t;
    c.hjt = frame::zero_density_joule_thomson(s, c.cp);
  }
  return c;
}

// The BWR speed of sound, with the molar mass of slot 1.
double bwr_sound_speed(const frame::BwrValues& b, const CoreSet& c) {
  return frame::sound_speed(b.pd * c.cp / c.cv, component_constants.wmas[1]);
}

void copy_core(const CoreSet& c, double& p, double& e, double& h, double& s, double& cv, double& cp,
               double& hjt) {
  p = c.p;
  e = c.e;
  h = c.h;
  s = c.s;
  cv = c.cv;
  cp = c.cp;
  hjt = c.hjt;
}

}  // namespace

void PROPERTIES_TDX(double t, double d, const double* x, double& p, double& e, double& h, double& s,
                    double& cv, double& cp, double& w, double& hjt) {
  // The gas constant is stored before the temperature is looked at.
  frame::State st = frame::start(t, d, x);
  p = e = h = s = cv = cp = w = hjt = 0.0;
  // select_branch has to wait for this test, because reduce divides by T. A temperature that is
  // not positive, NaN included, leaves all outputs at 0.
  if (!(t > 0.0)) return;
  frame::select_branch(st);
  const frame::Offsets off = frame::offsets(st);
  // Used only inside the logarithm of the ideal-gas part; the state itself keeps the density as
  // given.
  const double d_floor = frame::floor_at_1e40(d);
  if (frame::closed_forms(st)) {
    const frame::BwrValues b = frame::bwr_values(st, kBwrCoreQuantities);
    const CoreSet c = bwr_core(st, b, d_floor, off);
    copy_core(c, p, e, h, s, cv, cp, hjt);
    w = bwr_sound_speed(b, c);
    return;
  }
  const frame::Derivatives a =
      frame::residual(st, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 2}, {2, 0}});
  const frame::Derivatives i = frame::ideal(st, {{0, 0}, {1, 0}, {2, 0}}, d_floor);
  const CoreSet c = helmholtz_core(st, a, i, off);
  copy_core(c, p, e, h, s, cv, cp, hjt);
  // A cv that is not positive would make the ratio meaningless, so W is set to 0 and the speed
  // comes out as 0.
  const double w_molar = c.cv > 0.0 ? st.r * t * (c.cp / c.cv) * frame::y_factor(a) : 0.0;
  w = frame::sound_speed(w_molar, MIXTURE_MOLAR_MASS(x));
}

void ALL_PROPERTIES_TDX(double t, double d, const double* x, double& p, double& e, double& h,
                        double& s, double& cv, double& cp, double& w, double& z, double& hjt,
                        double& a, double& g, double& kappa, double& beta, double& dpdd,
                        double& d2pdd2, double& dpdt, double& dddt, double& dddp, double& d2pdt2,
                        double& d2pdtdd, double& dcvdt, double& last) {
  p = e = h = s = cv = cp = w = z = hjt = a = g = kappa = beta = dpdd = d2pdd2 = dpdt = dddt =
      dddp = d2pdt2 = d2pdtdd = dcvdt = 0.0;
  // Holds the marker on every path; nothing below assigns it again.
  last = frame::kNotAvailable;
  if (!(t > 0.0)) return;
  // Comes after the temperature test, so here, unlike in PROPERTIES_TDX, a rejected temperature
  // leaves the stored gas constant untouched.
  const frame::State st = frame::begin(t, d, x);
  const frame::Offsets off = frame::offsets(st);
  // A density below 1e-40 becomes 1e-20 here but 1e-40 in PROPERTIES_TDX. At D = 0 the logarithms
  // therefore differ by ln(1e20), about 46.05, and the entropies of the two sets by that times r.
  const double d_floor = frame::floor_to_1e20(d);
  // Negated so that a NaN density counts as dilute.
  const bool dilute = !(d > frame::kZeroDensity);
  // On this branch d2pdt2, d2pdtdd and dcvdt keep the 0 set on entry.
  if (frame::closed_forms(st)) {
    const frame::BwrValues b =
        frame::bwr_values(st, kBwrCoreQuantities | BwrQuantity::kPressureDrho2);
    const CoreSet c = bwr_core(st, b, d_floor, off);
    copy_core(c, p, e, h, s, cv, cp, hjt);
    w = bwr_sound_speed(b, c);
    a = c.e - t * c.s;
    g = dilute ? a + st.r * t : a + c.p / d;
    dpdd = b.pd;
    d2pdd2 = b.pdd;
    dpdt = b.pt;
    // At constant pressure dD/dT = -(dP/dT) / (dP/dD): slopes of 4 and 2 give -2.
    dddt = -b.pt / b.pd;
    dddp = 1.0 / b.pd;
  } else {
    const frame::Derivatives res = frame::residual(
        st, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {2, 1}, {3, 0}, {0, 2}, {2, 0}, {0, 3}});
    const frame::Derivatives i = frame::ideal(st, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, d_floor);
    const CoreSet c = helmholtz_core(st, res, i, off);
    copy_core(c, p, e, h, s, cv, cp, hjt);
    const double y = frame::y_factor(res), v = frame::v_factor(res), rt = st.r * t;
    w = frame::sound_speed(rt * (c.cp / c.cv) * y, MIXTURE_MOLAR_MASS(x));
    a = frame::helmholtz_energy(st, res, i, off);
    g = a + rt * (1.0 + res(0, 1));
    dpdt = st.r * d * v;
    // Differentiating r D V by T leaves only phi21, since the phi11 terms cancel.
    d2pdt2 = st.r * d * res(2, 1) / t;
    dddt = -d * v / (y * t);
    dpdd = rt * y;
    d2pdtdd = st.r * frame::w_factor(res);
    dddp = 1.0 / (rt * y);
    // From cv = -r phi20: tau d/dtau of phi20 is 2 phi20 + phi30, and dtau/dT = -tau / T turns the
    // sign positive.
    dcvdt = st.r * (res(3, 0) + 2.0 * (res(2, 0) + i(2, 0)) + i(3, 0)) / t;
    // The 0 avoids dividing by a vanishing D and is replaced by the virial form in the dilute
    // block below.
    d2pdd2 = dilute ? 0.0 : frame::k_factor(res) * rt / d;
  }
  if (dilute) {
    beta = 1.0 / t;
    // Ideal-gas limits: beta is 1/T, or 0.004 at 250 K, and kappa is 1/P, which has no value at
    // zero pressure and then gets the marker.
    kappa = p > 0.0 ? 1.0 / p : frame::kNotAvailable;
    if (!frame::closed_forms(st)) d2pdd2 = 2.0 * frame::second_virial(st) * st.r * t;
  } else {
    beta = -dddt / d;
    kappa = dddp / d;
  }
  // Tests a far lower limit than dilute, so D = 1e-10 still uses the quotient; only below 1e-40 is
  // the limit 1 put in place of 0 / 0.
  z = d >= 1e-40 ? p / (st.r * t * d) : 1.0;
}

}  // namespace vapron
