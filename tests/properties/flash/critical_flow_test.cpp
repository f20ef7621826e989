// CSTAR and MASSFLUX: the ideal-gas limit of the critical flow factor, the balances of energy,
// entropy and mass at the states they return (checked through TPFLSH), and their errors.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <tuple>

#include "properties/api.h"
#include "properties/saturation/saturation_cache.h"
#include "properties/storage.h"
#include "tests/properties/setup_support.h"

namespace vapron {
namespace {

using Composition = std::array<double, kMaxComponents>;
constexpr Composition kPure = {1.0};

void set_up(std::string_view fluid, std::string_view hrf = "DEF") {
  setup_cache.saved_file_names.fill(PathText("NUL"));
  *saturation_call_cache = {};
  setup_test::no_pending_requests();
  const setup_test::Result r = setup_test::setup({setup_test::fluid(fluid)}, hrf);
  ASSERT_EQ(r.ierr, 0) << r.herr;
}

struct State {
  double d = 0, h = 0, s = 0, w = 0;
  int ierr = 0;
};

State tp_state(double t, double p) {
  State st;
  Composition x{}, y{};
  double dl = 0, dv = 0, q = 0, e = 0, cv = 0, cp = 0;
  ErrorText herr;
  TPFLSH(t, p, kPure.data(), st.d, dl, dv, x.data(), y.data(), q, e, st.h, st.s, cv, cp, st.w,
         st.ierr, herr);
  EXPECT_EQ(st.ierr, 0) << herr.message();
  return st;
}

struct Sonic {
  double cf = -1, ts = -1, ds = -1, ps = -1, ws = -1;
  int ierr = -1;
  std::string herr;
};

Sonic cstar(double t0, double p0, double v = 0.0) {
  Sonic c;
  ErrorText herr("stale");
  CSTAR(t0, p0, v, kPure.data(), c.cf, c.ts, c.ds, c.ps, c.ws, c.ierr, herr);
  c.herr = std::string(herr.message());
  return c;
}

// C* = sqrt(g) (2 / (g + 1))^((g + 1) / (2 (g - 1))) of the ideal gas of constant g = cp/cv.
double ideal_gas_flow_factor(double g) {
  return std::sqrt(g) * std::pow(2.0 / (g + 1.0), (g + 1.0) / (2.0 * (g - 1.0)));
}
double dilute_gamma(double t) {
  double p = 0, e = 0, h = 0, s = 0, cv = 0, cp = 0, w = 0, hjt = 0;
  PROPERTIES_TDX(t, 1e-7, kPure.data(), p, e, h, s, cv, cp, w, hjt);
  return cp / cv;
}

// Nitrogen at 1 kPa is an ideal gas to about 1e-6; its cp/cv changes by 2e-4 between the
// throat and the stagnation temperature, so C* lies between the closed forms at the two, and
// the throat pressure ratio is (2 / (g + 1))^(g / (g - 1)) to the same degree.
TEST(CriticalFlow, NitrogenAtLowPressureIsTheIdealGas) {
  set_up("nitrogen.fld");
  const double t0 = 300.0, p0 = 1.0;
  const Sonic c = cstar(t0, p0);
  ASSERT_EQ(c.ierr, 0) << c.herr;
  const double g0 = dilute_gamma(t0), gs = dilute_gamma(c.ts);
  const double at_stagnation = ideal_gas_flow_factor(g0), at_throat = ideal_gas_flow_factor(gs);
  EXPECT_GT(c.cf, std::min(at_stagnation, at_throat) - 1e-6);
  EXPECT_LT(c.cf, std::max(at_stagnation, at_throat) + 1e-6);
  const double g = 0.5 * (g0 + gs);
  EXPECT_NEAR(c.ts / t0, 2.0 / (g + 1.0), 1e-4);
  EXPECT_NEAR(c.ps / p0, std::pow(2.0 / (g + 1.0), g / (g - 1.0)), 1e-4);
}

// On the isentrope through the stagnation state, the throat moves at its own speed of sound
// and carries the stagnation enthalpy: h0 = h + (w^2 - v^2)/2 per unit mass.
TEST(CriticalFlow, ThroatStateClosesTheBalances) {
  struct Case {
    const char* fluid;
    double t0, p0, v;
  };
  const Case cases[] = {
      {"nitrogen.fld", 300.0, 10000.0, 0.0},  // dense gas, C* well above the ideal value
      {"nitrogen.fld", 300.0, 2000.0, 60.0},  // with an approach velocity
      {"co2.fld", 400.0, 5000.0, 0.0},
      {"co2.fld", 350.0, 20000.0, 0.0},  // supercritical, above the critical density
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.fluid) + " T0 = " + std::to_string(k.t0) +
                 " P0 = " + std::to_string(k.p0));
    set_up(k.fluid);
    const Sonic c = cstar(k.t0, k.p0, k.v);
    ASSERT_EQ(c.ierr, 0) << c.herr;
    const State stagnation = tp_state(k.t0, k.p0);
    const State throat = tp_state(c.ts, c.ps);
    const double m = component_constants.wmas[1], r = component_constants.gas_constant[1];
    EXPECT_NEAR(throat.d, c.ds, 1e-8 * c.ds);
    EXPECT_NEAR(throat.w, c.ws, 1e-8 * c.ws);
    // The isentrope is solved to 1e-8 of the entropy.
    EXPECT_NEAR(throat.s, stagnation.s, 2e-8 * std::abs(stagnation.s));
    const double kinetic = (c.ws * c.ws - k.v * k.v) * m / 2000.0;  // J/mol
    EXPECT_NEAR(throat.h + kinetic, stagnation.h, 2e-8 * std::abs(stagnation.h));
    EXPECT_NEAR(c.cf, std::sqrt(r * k.t0 * m / 1000.0) * c.ds * c.ws / k.p0, 1e-12 * c.cf);
  }
}

TEST(CriticalFlow, Errors) {
  set_up("nitrogen.fld");
  for (const double p0 : {0.0, -5.0}) {
    SCOPED_TRACE(p0);
    const Sonic c = cstar(300.0, p0);
    EXPECT_EQ(c.ierr, 1);
    EXPECT_EQ(c.herr, "[CSTAR error 1] stagnation pressure must be positive");
    for (const double out : {c.cf, c.ts, c.ds, c.ps, c.ws}) EXPECT_EQ(out, 0.0);
  }
  // Steam a little above saturation, and CO2 just above its critical temperature, condense on
  // their way to sonic speed.
  for (const auto& [fluid, t0, p0] : {std::tuple{"water.fld", 450.0, 900.0},
                                      std::tuple{"co2.fld", 320.0, 9000.0}}) {
    SCOPED_TRACE(fluid);
    set_up(fluid);
    const Sonic wet = cstar(t0, p0);
    EXPECT_EQ(wet.ierr, 201);
    EXPECT_EQ(wet.herr, "[CSTAR error 201] final state may be 2-phase");
  }
  // The energy balance is scaled by the stagnation enthalpy, which a reference state can set
  // to zero.
  set_up("nitrogen.fld");
  ModelCode oth("OTH");
  int ierr = 0;
  ErrorText herr;
  SETREF(oth, 1, kPure.data(), 0.0, 100.0, 300.0, 500.0, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.message();
  const Sonic zero = cstar(300.0, 500.0);
  EXPECT_EQ(zero.ierr, 2);
  EXPECT_EQ(zero.herr,
            "[CSTAR error 2] stagnation enthalpy is zero; the energy balance cannot be scaled by "
            "it");
  for (const double out : {zero.cf, zero.ts, zero.ds, zero.ps, zero.ws}) EXPECT_EQ(out, 0.0);
}

struct Flux {
  double ps = 0, g = -1, cf = -1, t0 = -1, p0 = -1, ma = -1, v = -1, t_star = -1, p_star = -1;
  int ierr = -1;
  std::string herr;
};

Flux massflux(double tm, double ps, double beta, double r) {
  Flux f;
  f.ps = ps;
  ErrorText herr("stale");
  MASSFLUX(tm, f.ps, kPure.data(), beta, r, f.g, f.cf, f.t0, f.p0, f.ma, f.v, f.t_star,
           f.p_star, f.ierr, herr);
  f.herr = std::string(herr.message());
  return f;
}

// The pipe section (static temperature from the recovery factor, measured pressure), the
// stagnation state and the throat lie on one isentrope with one total enthalpy; the mass flux
// is that of the throat, the pipe velocity follows from continuity, and CSTAR at the
// stagnation state gives the same flow factor.
TEST(MassFlux, StatesLieOnOneIsentropeWithOneTotalEnthalpy) {
  struct Case {
    const char* fluid;
    double tm, ps, beta, r;
  };
  const Case cases[] = {
      {"nitrogen.fld", 300.0, 500.0, 0.5, 0.0},  // r = 0: the measured T is the static one
      {"nitrogen.fld", 300.0, 500.0, 0.5, 0.9},
      {"nitrogen.fld", 250.0, 5000.0, 0.7, 0.5},
      {"co2.fld", 350.0, 2000.0, 0.6, 0.8},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.fluid) + " r = " + std::to_string(k.r));
    set_up(k.fluid);
    const Flux f = massflux(k.tm, k.ps, k.beta, k.r);
    ASSERT_EQ(f.ierr, 0) << f.herr;
    const double m = component_constants.wmas[1], rg = component_constants.gas_constant[1];
    const double ts = (k.tm - k.r * f.t0) / (1.0 - k.r);
    const State pipe = tp_state(ts, f.ps);
    const State stagnation = tp_state(f.t0, f.p0);
    const State throat = tp_state(f.t_star, f.p_star);
    const double h_scale = std::abs(stagnation.h) + rg * f.t0;
    EXPECT_NEAR(f.ps, k.ps, 1e-8 * k.ps);
    EXPECT_NEAR(stagnation.s, pipe.s, 2e-8 * std::abs(pipe.s));
    EXPECT_NEAR(throat.s, pipe.s, 2e-8 * std::abs(pipe.s));
    EXPECT_NEAR(pipe.h + f.v * f.v * m / 2000.0, stagnation.h, 1e-8 * h_scale);
    EXPECT_NEAR(throat.h + throat.w * throat.w * m / 2000.0, stagnation.h, 1e-8 * h_scale);
    EXPECT_NEAR(f.g, m * throat.d * throat.w, 1e-7 * f.g);  // kg/(m2 s)
    // The velocity is taken from the throat of the pass before the last throat update.
    EXPECT_NEAR(f.v, throat.d * k.beta * k.beta * throat.w / pipe.d, 1e-6 * f.v);
    EXPECT_NEAR(f.ma, f.v / pipe.w, 1e-7 * f.ma);
    const Sonic c = cstar(f.t0, f.p0);
    ASSERT_EQ(c.ierr, 0) << c.herr;
    EXPECT_NEAR(f.cf, c.cf, 1e-6 * c.cf);
  }
}

TEST(MassFlux, Errors) {
  set_up("nitrogen.fld");
  const Flux one = massflux(300.0, 500.0, 0.5, 1.0);
  EXPECT_EQ(one.ierr, 211);
  EXPECT_EQ(one.herr,
            "[MASSFLUX error 211] a recovery factor of 1 leaves the static temperature "
            "undefined");
  for (const double out : {one.g, one.cf, one.t0, one.p0, one.ma, one.v, one.t_star, one.p_star})
    EXPECT_EQ(out, 0.0);
  // No gas at a negative pressure: the balances cannot close.
  const Flux none = massflux(300.0, -10.0, 0.5, 0.5);
  EXPECT_EQ(none.ierr, 210);
  EXPECT_EQ(none.herr, "[MASSFLUX error 210] iteration failed to converge");
  for (const double out : {none.g, none.cf, none.ma, none.v}) EXPECT_EQ(out, 0.0);
}

}  // namespace
}  // namespace vapron
