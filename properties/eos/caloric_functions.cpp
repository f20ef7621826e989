// Energies, entropy and heat capacities of temperature, density and composition, and their
// ideal-gas counterparts. Flash iterations call these in every step, so each asks the model
// for the derivatives its own formula needs.
#include <cmath>

#include "properties/eos/api.h"
#include "properties/eos/property_frame.h"
#include "properties/setup/api.h"

namespace vapron {
namespace {

using frame::BwrQuantity;

// Both callers have already rejected temperatures that are not above 0, so nothing here checks
// again. cv comes first in either branch because cp is built on top of it.
void heat_capacities(const frame::State& s, double& cv, double& cp) {
  if (frame::closed_forms(s)) {
    const frame::BwrValues b = frame::bwr_values(
        s, BwrQuantity::kHelmholtzDt2 | BwrQuantity::kPressureDt | BwrQuantity::kPressureDrho);
    cv = frame::bwr_isochoric_heat_capacity(s, b, frame::ideal_gas_cp(s));
    // The general difference cp - cv, T (dP/dT)^2 / (d^2 dP/dd), runs to 0/0 as the density
    // vanishes, so at or below the threshold its ideal-gas limit R is added instead.
    cp = s.d > frame::kZeroDensity ? frame::bwr_isobaric_heat_capacity(s, b, cv) : cv + s.r;
    return;
  }
  // Each pair gives the orders in tau and delta. cv needs (2,0), while (0,1), (0,2) and (1,1)
  // serve the pressure derivatives in cp.
  const frame::Derivatives a = frame::residual(s, {{0, 1}, {0, 2}, {1, 1}, {2, 0}});
  cv = frame::isochoric_heat_capacity(s, a, frame::ideal(s, {{2, 0}}, s.d));
  cp = frame::isobaric_heat_capacity(s, a, cv);
}

}  // namespace

void ENTROPY_TDX(double t, double d, const double* x, double& s) {
  s = 0.0;
  // Written as a negation so that a NaN temperature also leaves here, with the result still 0.
  if (!(t > 0.0)) return;
  const frame::State st = frame::begin(t, d, x);
  const frame::Offsets off = frame::offsets(st);
  // The ideal part contains ln d, which has no finite value at zero density. Only that part gets
  // the floored density; the residual terms keep the state's own d.
  const double d_floor = frame::floor_at_1e40(d);
  if (frame::closed_forms(st)) {
    s = frame::bwr_entropy(st, frame::bwr_values(st, BwrQuantity::kHelmholtzDt), d_floor, off);
    return;
  }
  s = frame::entropy(st, frame::residual(st, {{0, 0}, {1, 0}}),
                     frame::ideal(st, {{0, 0}, {1, 0}}, d_floor), off);
}

void INTERNAL_ENERGY_TDX(double t, double d, const double* x, double& e) {
  e = 0.0;
  if (!(t > 0.0)) return;
  const frame::State s = frame::begin(t, d, x);
  const frame::Offsets off = frame::offsets(s);
  if (frame::closed_forms(s)) {
    const frame::BwrValues b =
        frame::bwr_values(s, BwrQuantity::kHelmholtz | BwrQuantity::kHelmholtzDt);
    e = frame::bwr_internal_energy(s, b, frame::ideal_gas_enthalpy_integral(s), off);
    return;
  }
  // The ln d term drops out of the tau derivative, so d needs no floor here as it does for the
  // entropy.
  e = frame::internal_energy(s, frame::residual(s, {{1, 0}}), frame::ideal(s, {{1, 0}}, d), off);
}

void ENTHALPY_TDX(double t, double d, const double* x, double& h) {
  h = 0.0;
  if (!(t > 0.0)) return;
  const frame::State s = frame::begin(t, d, x);
  const frame::Offsets off = frame::offsets(s);
  if (frame::closed_forms(s)) {
    // Below 1e-8 mol/L the pressure term P/D - r T has vanished and P is not evaluated.
    const bool dilute = d < frame::kZeroDensity;
    // In the dilute case b.p is not requested and must not be read; the choice of h below tests
    // the same flag.
    const frame::BwrValues b =
        frame::bwr_values(s, BwrQuantity::kHelmholtz | BwrQuantity::kHelmholtzDt |
                                 (dilute ? 0u : static_cast<unsigned>(BwrQuantity::kPressure)));
    const double e = frame::bwr_internal_energy(s, b, frame::ideal_gas_enthalpy_integral(s), off);
    h = dilute ? e + s.r * t : e + b.p / d;
    return;
  }
  // One set of derivatives serves twice: (1,0) for the internal energy and (0,1) for the P/d term
  // that turns it into enthalpy.
  const frame::Derivatives a = frame::residual(s, {{0, 1}, {1, 0}});
  h = frame::enthalpy(s, a, frame::internal_energy(s, a, frame::ideal(s, {{1, 0}}, d), off));
}

void HEAT_CAPACITIES_TDX(double t, double d, const double* x, double& cv, double& cp) {
  cv = cp = 0.0;
  if (!(t > 0.0)) return;
  heat_capacities(frame::begin(t, d, x), cv, cp);
}

void HEAT_CAPACITIES_COMPONENT(int icomp, double t, double d, double& cv, double& cp) {
  cv = cp = 0.0;
  if (!(t > 0.0)) return;
  const frame::State s = frame::begin_component(icomp, t, d);
  // The negated test also sends a NaN density to the ideal-gas limit. Models without closed forms
  // go on to heat_capacities at every density.
  if (frame::closed_forms(s) && !(d > frame::kZeroDensity)) {
    // The zero-density limit of the component: its ideal-gas heat capacities.
    cp = frame::ideal_gas_cp(s);
    cv = cp - s.r;
    return;
  }
  heat_capacities(s, cv, cp);
}

void HELMHOLTZ_GIBBS_TDX(double t, double d, const double* x, double& a, double& g) {
  a = g = 0.0;
  if (!(t > 0.0)) return;
  const frame::State s = frame::begin(t, d, x);
  const frame::Offsets off = frame::offsets(s);
  const double d_floor = frame::floor_at_1e40(d);
  if (frame::closed_forms(s)) {
    const frame::BwrValues b =
        frame::bwr_values(s, BwrQuantity::kHelmholtz | BwrQuantity::kPressure);
    // This is u - T s: the extra s.r inside the bracket supplies the -r T that turns the ideal
    // enthalpy into internal energy.
    a = b.ar + frame::ideal_gas_enthalpy_integral(s) - off.h -
        t * (frame::bwr_ideal_entropy(s, d_floor) + s.r - off.s);
    g = d > 0.0 ? a + b.p / d : a + s.r * t;
    return;
  }
  const frame::Derivatives ar = frame::residual(s, {{0, 0}, {0, 1}});
  a = frame::helmholtz_energy(s, ar, frame::ideal(s, {{0, 0}}, d_floor), off);
  // P/d equals r T (1 + ar(0,1)), so no division by d is needed and d = 0 is no special case. With
  // ar(0,1) = -0.1, g is a + 0.9 r T.
  g = a + s.r * t * (1.0 + ar(0, 1));
}

void RESIDUAL_HELMHOLTZ_GIBBS_TDX(double t, double d, const double* x, double& ar, double& gd) {
  ar = gd = 0.0;
  if (!(t > 0.0)) return;
  frame::residual_helmholtz_gibbs(frame::begin(t, d, x), ar, gd);
}

// The caller must ensure t > 0. gd leaves out the ideal terms that depend on temperature alone, so
// at one temperature and composition, differences in gd between densities equal those in g. An
// ideal gas at d = 1 gives 0 + r T + r T (0 - 1) = 0.
void frame::residual_helmholtz_gibbs(const State& s, double& ar, double& gd) {
  const double t = s.t, d = s.d;
  if (frame::closed_forms(s)) {
    const frame::BwrValues b =
        frame::bwr_values(s, BwrQuantity::kHelmholtz | BwrQuantity::kPressure);
    ar = b.ar;
    // ln D has no value at D <= 0: no density root lies there.
    gd = d > 0.0 ? b.ar + b.p / d + s.r * t * (std::log(d) - 1.0) : frame::kNoZeroDensityValue;
    return;
  }
  const frame::Derivatives a = frame::residual(s, {{0, 0}, {0, 1}});
  ar = s.r * t * a(0, 0);
  gd = frame::residual_gibbs(s, a(0, 0), a(0, 1));
}

void IDEAL_GAS_PROPERTIES_TDX(double t, double d, const double* x, double& p, double& e, double& h,
                              double& s, double& cv, double& cp, double& w, double& a, double& g) {
  p = e = h = s = cv = cp = w = a = g = 0.0;
  if (!(t > 0.0)) return;
  frame::State st = frame::start(t, d, x);
  frame::select_branch(st, frame::BwrUse::none);
  const frame::Offsets off = frame::offsets(st);
  // The floor protects only the logarithm; p below uses d as given and is 0 at d = 0.
  const frame::Derivatives i = frame::ideal(st, {{0, 0}, {1, 0}, {2, 0}}, frame::floor_to_1e20(d));
  const double rt = st.r * t;
  p = d * rt;
  e = rt * i(1, 0) - off.h;
  h = e + rt;
  s = st.r * (i(1, 0) - i(0, 0)) - off.s;
  a = rt * i(0, 0) - off.a(t);
  g = a + rt;
  // i(2,0) is negative for a positive cv. A value of -2.5 gives cv = 2.5 r, cp = 3.5 r and a ratio
  // of 1.4 for the sound speed.
  cv = -st.r * i(2, 0);
  cp = cv + st.r;
  w = cv > 0.0 ? frame::sound_speed(rt * cp / cv, MIXTURE_MOLAR_MASS(x)) : 0.0;
}

}  // namespace vapron
