// The flashes at given density with temperature or pressure: single-phase and two-phase states
// back to the pressure, temperature and quality they were made from, the qualities of
// single-phase states, a pure fluid below its triple-point pressure, a pseudo-pure blend, the
// entries, the edges and the messages.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/fortran_format.h"
#include "properties/api.h"
#include "properties/storage.h"
#include "tests/properties/flash/flash_test_support.h"

namespace vapron {
namespace {

using namespace flash_test;

constexpr double kTwoPhaseMarker = -9999980.0;
constexpr double kStale = 12345.0;

// TDFLSH or PDFLSH at density d: the given temperature or pressure, the other one found; it
// and the quality start stale.
State density_pair_flash(decltype(&TDFLSH) routine, bool at_temperature, double given, double d,
                         const Composition& z) {
  State r;
  (at_temperature ? r.t : r.p) = given;
  double& found = at_temperature ? r.p : r.t;
  found = kStale;
  r.d = d;
  r.q = kStale;
  ErrorText herr("stale");
  routine(given, d, z.data(), found, r.dl, r.dv, r.x.data(), r.y.data(), r.q, r.e, r.h, r.s,
          r.cv, r.cp, r.w, r.ierr, herr);
  r.herr = std::string(herr.message());
  return r;
}
State td_flash(double t, double d, const Composition& z = kPure) {
  return density_pair_flash(TDFLSH, true, t, d, z);
}
State pd_flash(double p, double d, const Composition& z = kPure) {
  return density_pair_flash(PDFLSH, false, p, d, z);
}

double volume_quality(double d, const Saturation& s) {
  return (1.0 / d - 1.0 / s.dl) / (1.0 / s.dv - 1.0 / s.dl);
}

void expect_single_phase(const State& r, const GridState& g) {
  EXPECT_LT(relative(r.e, properties(r.t, g.d).e), 1e-12);
  EXPECT_LT(relative(r.h, properties(r.t, g.d).h), 1e-12);
  EXPECT_LT(relative(r.s, properties(r.t, g.d).s), 1e-12);
  EXPECT_EQ(r.dl, g.d);
  EXPECT_EQ(r.dv, g.d);
  EXPECT_GT(r.cv, 0.0);
  EXPECT_GT(r.w, 0.0);
}

void expect_two_phase(const State& r, const GridState& g) {
  EXPECT_NEAR(r.q, g.q, 1e-8);
  EXPECT_LT(relative(r.e, g.v.e), 1e-8);
  EXPECT_LT(relative(r.h, g.v.h), 1e-8);
  EXPECT_LT(relative(r.s, g.v.s), 1e-8);
  EXPECT_EQ(r.cv, kTwoPhaseMarker);
  EXPECT_EQ(r.cp, kTwoPhaseMarker);
  EXPECT_EQ(r.w, kTwoPhaseMarker);
}

// Below the critical temperature a single-phase state carries the quality from its volume
// between the saturated densities (below 0 for a liquid, above 1 for a vapour); above it 998
// up to the critical pressure and 999 beyond.
TEST(TemperatureDensityFlash, SinglePhaseStatesKeepTheirPressure) {
  for_each_state(single_phase_grid, [](const Critical& c, const GridState& g) {
    const State r = td_flash(g.t, g.d);
    ASSERT_EQ(r.ierr, 0) << r.herr;
    EXPECT_LT(relative(r.p, g.p), 1e-8);
    expect_single_phase(r, g);
    if (g.t < c.t) {
      const double q = volume_quality(g.d, saturation_at_temperature(g.t));
      EXPECT_NEAR(r.q, q, 1e-12 * std::abs(q));
      EXPECT_TRUE(g.q < 0.0 ? r.q < 0.0 : r.q > 1.0) << r.q;
    } else {
      EXPECT_EQ(r.q, g.p > c.p ? 999.0 : 998.0);
    }
  });
}

TEST(TemperatureDensityFlash, TwoPhaseStatesGoBackToTheirQuality) {
  for_each_state(two_phase_grid, [](const Critical&, const GridState& g) {
    const State r = td_flash(g.t, g.d);
    ASSERT_EQ(r.ierr, 0) << r.herr;
    EXPECT_LT(relative(r.p, g.p), 1e-14);
    const Saturation s = saturation_at_temperature(g.t);
    EXPECT_EQ(r.dl, s.dl);
    EXPECT_EQ(r.dv, s.dv);
    expect_two_phase(r, g);
  });
}

// Above the critical temperature of carbon dioxide, on either side of the critical density,
// and on the critical isotherm itself.
TEST(TemperatureDensityFlash, SupercriticalCarbonDioxide) {
  ASSERT_TRUE(set_up("co2", "IIR"));
  const Critical c = critical();
  for (double t : {c.t, 310.0}) {
    for (double d_ratio : {0.5, 0.99, 1.0, 1.01, 2.0}) {
      SCOPED_TRACE(std::to_string(t) + " K, D/Dc " + std::to_string(d_ratio));
      const State r = td_flash(t, d_ratio * c.d);
      ASSERT_EQ(r.ierr, 0) << r.herr;
      EXPECT_EQ(r.p, properties(t, d_ratio * c.d).p);
      EXPECT_EQ(r.q, r.p > c.p ? 999.0 : 998.0);
    }
  }
}

// The dilute gas without a range check (none at zero density), water vapour below the triple
// point and a density beyond the limit: the quality is written on every path.
TEST(TemperatureDensityFlash, Edges) {
  ASSERT_TRUE(set_up("water", "NBP"));
  const double d_dilute = 1e-15;
  const State ideal = td_flash(5000.0, d_dilute);
  EXPECT_EQ(ideal.ierr, 0) << ideal.herr;
  EXPECT_EQ(ideal.p, properties(5000.0, d_dilute).p);
  EXPECT_EQ(ideal.q, 998.0);
  double hi = 0.0;
  ENTHALPY_TDX(5000.0, d_dilute, kPure.data(), hi);
  EXPECT_EQ(ideal.h, hi);
  const State vacuum = td_flash(5000.0, 0.0);
  EXPECT_EQ(vacuum.ierr, 215);
  EXPECT_EQ(vacuum.herr, "[TDFLSH error 215] no physical state found; D =  0.0000 mol/L");

  // Vapour over ice.
  const double t = 265.0, d = 1e-5;
  const State vapour = td_flash(t, d);
  EXPECT_EQ(vapour.ierr, -16) << vapour.herr;
  EXPECT_EQ(vapour.herr.substr(0, 20), "[TDFLSH warning-16] ");
  EXPECT_EQ(vapour.p, properties(t, d).p);
  EXPECT_EQ(vapour.q, 998.0);

  double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
  int lerr = 0;
  ErrorText lherr;
  const double dense = 1.2 * [] {
    double a = 0.0, b = 0.0, dm = 0.0, c = 0.0;
    MODEL_LIMITS(ModelCode("EOS"), kPure.data(), a, b, dm, c);
    return dm;
  }();
  CHECK_LIMITS(ModelCode("EOS"), 400.0, dense, 0.0, kPure.data(), tmin, tmax, dmax, pmax, lerr,
               lherr);
  ASSERT_GT(lerr, 0);
  const State over = td_flash(400.0, dense);
  EXPECT_EQ(over.ierr, lerr);
  EXPECT_EQ(over.herr,
            built(lerr, "[TDFLSH error" + fortran::i3(lerr) + "] " + quoted(lherr, 236)));
  EXPECT_EQ(over.q, 999.0);
}

// Every single-phase state comes back to its temperature. The quality of a liquid follows
// from its volume, that of a vapour from its enthalpy between the saturated enthalpies; above
// the critical pressure it is -998 up to the critical temperature and 999 beyond.
TEST(PressureDensityFlash, SinglePhaseStatesGoBackToTheirTemperature) {
  for_each_state(single_phase_grid, [](const Critical& c, const GridState& g) {
    const State r = pd_flash(g.p, g.d);
    ASSERT_EQ(r.ierr, 0) << r.herr;
    EXPECT_LT(relative(r.t, g.t), 1e-10);
    expect_single_phase(r, g);
    if (g.p >= c.p) {
      EXPECT_EQ(r.q, g.t > c.t ? 999.0 : -998.0);
      return;
    }
    if (g.p <= component_constants.triple_point_pressure[1]) {
      EXPECT_EQ(r.q, g.d > c.d ? -998.0 : 998.0);
      return;
    }
    const Saturation s = saturation_at_pressure(g.p);
    if (g.d > s.dl) {
      EXPECT_NEAR(r.q, volume_quality(g.d, s), 1e-12 * std::abs(r.q));
      EXPECT_LT(r.q, 0.0);
    } else {
      const double hl = properties(s.t, s.dl).h, hv = properties(s.t, s.dv).h;
      const double q = (properties(g.t, g.d).h - hl) / (hv - hl);
      EXPECT_NEAR(r.q, q, 1e-10 * q);
      EXPECT_GT(r.q, 1.0);
    }
  });
}

TEST(PressureDensityFlash, TwoPhaseStatesGoBackToTheirTemperatureAndQuality) {
  for_each_state(two_phase_grid, [](const Critical&, const GridState& g) {
    const State r = pd_flash(g.p, g.d);
    ASSERT_EQ(r.ierr, 0) << r.herr;
    EXPECT_LT(relative(r.t, g.t), 1e-8);
    expect_two_phase(r, g);
    EXPECT_LT(relative(r.dl, saturation_at_temperature(g.t).dl), 1e-8);
    EXPECT_LT(relative(r.dv, saturation_at_temperature(g.t).dv), 1e-8);
  });
}

// Below the triple-point pressure there is no saturation state; the density decides: a liquid
// above the critical density, a vapour below it.
TEST(PressureDensityFlash, BelowTheTriplePointPressureTheDensityDecidesThePhase) {
  const struct {
    const char* fluid;
    const char* reference;
    double p, t_liquid, t_vapour;
  } cases[] = {{"water", "NBP", 0.5, 300.0, 300.0}, {"co2", "IIR", 400.0, 230.0, 250.0}};
  for (const auto& c : cases) {
    ASSERT_TRUE(set_up(c.fluid, c.reference));
    ASSERT_LT(c.p, component_constants.triple_point_pressure[1]);
    for (int kph : {1, 2}) {
      SCOPED_TRACE(std::string(c.fluid) + (kph == 1 ? " liquid" : " vapour"));
      const double t = kph == 1 ? c.t_liquid : c.t_vapour;
      double d = 0.0;
      int ierr = 0;
      ErrorText herr;
      TPRHO(t, c.p, kPure.data(), kph, 0, d, ierr, herr);
      ASSERT_EQ(ierr, 0) << herr.message();
      const State r = pd_flash(c.p, d);
      ASSERT_EQ(r.ierr, 0) << r.herr;
      EXPECT_LT(relative(r.t, t), 1e-10);
      EXPECT_EQ(r.q, kph == 1 ? -998.0 : 998.0);
    }
  }
}

// A zero density or pressure returns at once; a density beyond the limit is the range
// check's error with T = -1; a mixture without a critical point is error 210 with T = 0.
TEST(PressureDensityFlash, EdgesAndErrors) {
  ASSERT_TRUE(set_up("nitrogen", "NBP"));
  EXPECT_EQ(pd_flash(100.0, 0.0).t, 0.0);
  EXPECT_EQ(pd_flash(0.0, 10.0).t, 0.0);
  const State tiny = pd_flash(1e-15, 2.0);
  EXPECT_EQ(tiny.ierr, 0);
  double r = 0.0;
  MIXTURE_GAS_CONSTANT(kPure.data(), r);
  EXPECT_DOUBLE_EQ(tiny.t, 1e-15 / (r * 2.0));
  EXPECT_EQ(tiny.q, 999.0);
  // The dilute gas answers with the properties of its state, not with zeros.
  const double p_dilute = 6.4523398935182794e-20, d_dilute = 1.0429023750629077e-23;
  const State dilute = pd_flash(p_dilute, d_dilute);
  ASSERT_EQ(dilute.ierr, 0) << dilute.herr;
  EXPECT_DOUBLE_EQ(dilute.t, p_dilute / (r * d_dilute));
  EXPECT_EQ(dilute.e, properties(dilute.t, d_dilute).e);
  EXPECT_EQ(dilute.h, properties(dilute.t, d_dilute).h);
  EXPECT_EQ(dilute.s, properties(dilute.t, d_dilute).s);
  EXPECT_GT(dilute.cv, 0.0);
  EXPECT_GT(dilute.w, 0.0);

  double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
  MODEL_LIMITS(ModelCode("EOS"), kPure.data(), tmin, tmax, dmax, pmax);
  int lerr = 0;
  ErrorText lherr;
  CHECK_LIMITS(ModelCode("EOS"), -1.0, 1.2 * dmax, 1000.0, kPure.data(), tmin, tmax, dmax, pmax,
               lerr, lherr);
  ASSERT_GT(lerr, 0);
  const State over = pd_flash(1000.0, 1.2 * dmax);
  EXPECT_EQ(over.ierr, lerr);
  EXPECT_EQ(over.herr,
            built(lerr, "[PDFLSH error" + fortran::i3(lerr) + "] " + quoted(lherr, 236)));
  EXPECT_EQ(over.t, -1.0);

  const setup_test::WithoutMixtureCriticalPoint no_estimate;
  ErrorText cherr;
  ASSERT_TRUE(set_up_mixture(cherr));
  const State mix = pd_flash(1000.0, 5.0, kEquimolar);
  EXPECT_EQ(mix.ierr, 210);
  EXPECT_EQ(mix.herr, built(210, "[PDFLSH error 210] " + quoted(cherr, 235)));
  EXPECT_EQ(mix.t, 0.0);
}

// The entries: the two-phase ones give the saturation state and the quality of the volumes,
// the single-phase one the temperature at (P, D).
TEST(DensityPairFlash, EntriesCallTheCores) {
  ASSERT_TRUE(set_up("r134a", "IIR"));
  const Saturation s = saturation_at_temperature(280.0);
  const double q = 0.35;
  const double d = 1.0 / ((1.0 - q) / s.dl + q / s.dv);
  double pbub = 0.0, pdew = 0.0, tbub = 0.0, tdew = 0.0, dlbub = 0.0, dvdew = 0.0;
  double p = 0.0, t = 0.0, dl = 0.0, dv = 0.0, qq = 0.0;
  Composition ybub{}, xdew{}, x{}, y{};
  int ierr = 1;
  ErrorText herr;
  TDFL2(s.t, d, kPure.data(), 2, pbub, pdew, dlbub, dvdew, ybub.data(), xdew.data(), p, dl, dv,
        x.data(), y.data(), qq, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.message();
  EXPECT_LT(relative(p, s.p), 1e-10);
  EXPECT_NEAR(qq, q, 1e-10);

  PDFL2(s.p, d, kPure.data(), 2, tbub, tdew, dlbub, dvdew, ybub.data(), xdew.data(), t, dl, dv,
        x.data(), y.data(), qq, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.message();
  EXPECT_LT(relative(t, s.t), 1e-8);
  EXPECT_NEAR(qq, q, 1e-8);

  const double dvap = 0.5 * s.dv;
  const double pvap = properties(s.t, dvap).p;
  t = 0.0;
  PDFL1(pvap, dvap, kPure.data(), t, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.message();
  EXPECT_LT(relative(t, s.t), 1e-10);
}

// A pseudo-pure blend: between the saturated densities TDFLSH weighs the bubble and dew
// pressures by the quality; PDFLSH moves the temperature until that weighted pressure is the
// given one.
TEST(DensityPairFlash, PseudoPureBlend) {
  ASSERT_TRUE(set_up_blend());
  // The bubble pressure with the liquid density and the dew pressure with the vapour density.
  struct Ends {
    double pb = 0.0, pd = 0.0, dl = 0.0, dv = 0.0;
  };
  const auto ends = [](double t) {
    const Saturation b = saturation_at_temperature(t, 1), d = saturation_at_temperature(t);
    return Ends{b.p, d.p, b.dl, d.dv};
  };
  const double t = 300.0, q = 0.6;
  const Ends e = ends(t);
  ASSERT_GT(e.pb, 1.04 * e.pd);
  const double d = 1.0 / ((1.0 - q) / e.dl + q / e.dv);
  const State at_t = td_flash(t, d);
  ASSERT_EQ(at_t.ierr, 0) << at_t.herr;
  EXPECT_NEAR(at_t.q, q, 1e-12);
  EXPECT_LT(relative(at_t.p, q * e.pd + (1.0 - q) * e.pb), 1e-12);

  const double p = 0.5 * (e.pb + e.pd);
  const State at_p = pd_flash(p, d);
  ASSERT_EQ(at_p.ierr, 0) << at_p.herr;
  const Ends f = ends(at_p.t);
  const double qf = (1.0 / d - 1.0 / f.dl) / (1.0 / f.dv - 1.0 / f.dl);
  EXPECT_NEAR(at_p.q, qf, 1e-10);
  EXPECT_LT(std::abs((1.0 - qf) * f.pb + qf * f.pd - p), 1e-7);
  EXPECT_EQ(at_p.dl, f.dl);
  EXPECT_EQ(at_p.dv, f.dv);
}

}  // namespace
}  // namespace vapron
