// The flash at given enthalpy (or internal energy) and entropy: round trips from known states
// of six fluids, the enthalpies with two saturation roots, supercritical carbon dioxide, and
// the error of the two-phase iteration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "properties/api.h"
#include "properties/storage.h"
#include "tests/properties/flash/flash_test_support.h"
#include "tests/properties/flash/pressure_quality_support.h"
#include "tests/properties/flash/round_trip_states.h"
#include "tests/properties/saturation/saturation_fixture.h"

namespace vapron::flash_test {
namespace {

constexpr double kTwoPhaseMarker = -9999980.0;

// HSFLSH, or its energy variant when energy is set; the given energy is u.
State hs_flash(double u, double s, bool energy = false) {
  State r;
  r.s = s;
  ErrorText herr("stale");
  if (energy) {
    r.e = u;
    ENERGY_ENTROPY_FLASH(u, s, kPure.data(), r.t, r.p, r.d, r.dl, r.dv, r.x.data(), r.y.data(),
                         r.q, r.h, r.cv, r.cp, r.w, r.ierr, herr);
  } else {
    r.h = u;
    HSFLSH(u, s, kPure.data(), r.t, r.p, r.d, r.dl, r.dv, r.x.data(), r.y.data(), r.q, r.e,
           r.cv, r.cp, r.w, r.ierr, herr);
  }
  r.herr = std::string(herr.message());
  return r;
}

// A single-phase result holds the given energy and entropy to the 1e-8 of the iteration at
// given entropy. That fixes T and D to a few 1e-7, but a liquid's pressure, on which its
// energy and entropy hardly depend, only to about 1e-4.
void expect_single_phase(const State& r, double t, double d, double p, double u, double s,
                         bool energy) {
  const Properties at = properties(r.t, r.d);
  EXPECT_NEAR(energy ? at.e : at.h, u, 1e-8 * std::max(std::abs(u), 1.0));
  EXPECT_NEAR(at.s, s, 1e-8 * std::max(std::abs(s), 1.0));
  EXPECT_LT(relative(r.t, t), 1e-6);
  EXPECT_LT(relative(r.d, d), 1e-6);
  EXPECT_LT(relative(r.p, p), d > critical().d ? 2e-4 : 1e-6);
  EXPECT_EQ(r.p, at.p);
  EXPECT_EQ(r.dl, r.d);
  EXPECT_EQ(r.dv, r.d);
  EXPECT_EQ(energy ? r.h : r.e, energy ? at.h : at.e);
}

int saturation_roots(double h) {
  int nroot = 0, k1 = 0, k2 = 0, ierr = 0;
  double t1 = 0.0, p1 = 0.0, d1 = 0.0, t2 = 0.0, p2 = 0.0, d2 = 0.0;
  ErrorText herr;
  SATH(h, kPure.data(), 0, nroot, k1, t1, p1, d1, k2, t2, p2, d2, ierr, herr);
  return nroot;
}

TEST(EnthalpyEntropyFlash, SinglePhaseStatesComeBackToTheirState) {
  for_each_state(single_phase_grid, [](const Critical&, const GridState& g) {
    for (bool energy : {false, true}) {
      SCOPED_TRACE(energy ? "e, s" : "h, s");
      const double u = energy ? g.v.e : g.v.h;
      const State r = hs_flash(u, g.v.s, energy);
      ASSERT_EQ(r.ierr, 0) << r.herr;
      expect_single_phase(r, g.t, g.d, g.p, u, g.v.s, energy);
      EXPECT_EQ(r.q, g.q);
      EXPECT_GT(r.w, 0.0);
      EXPECT_EQ(special_mixture_flags->energy_switch, 0);
    }
  });
}

TEST(EnthalpyEntropyFlash, TwoPhaseStatesComeBackToTheirTemperatureAndQuality) {
  for_each_state(two_phase_grid, [](const Critical&, const GridState& g) {
    for (bool energy : {false, true}) {
      SCOPED_TRACE(energy ? "e, s" : "h, s");
      const State r = hs_flash(energy ? g.v.e : g.v.h, g.v.s, energy);
      ASSERT_EQ(r.ierr, 0) << r.herr;
      // The pressure iteration stops within 1e-5 J/mol of the energy given: at a low quality
      // that leaves the pressure a few 1e-8 and the quality 2e-8 from the state.
      EXPECT_LT(relative(r.t, g.t), 1e-8);
      EXPECT_NEAR(r.q, g.q, 3e-8);
      EXPECT_LT(relative(r.p, g.p), 1e-7);
      EXPECT_LT(relative(r.d, g.d), 2e-7);
      EXPECT_EQ(r.cv, kTwoPhaseMarker);
      EXPECT_EQ(special_mixture_flags->energy_switch, 0);
    }
  });
}

// Between the critical enthalpy and the maximum of the saturated vapour's, an enthalpy meets
// the dew line twice: below the entropy of the hotter root the state is dense, between the
// two roots two-phase, above the colder root's a vapour. Above that maximum there is no root.
TEST(EnthalpyEntropyFlash, EnthalpiesWithTwoSaturationRootsOrNone) {
  ASSERT_TRUE(set_up("r134a", "IIR"));
  const Critical c = critical();
  const saturation_test::Saturation dew = saturation_test::satt(0.97 * c.t, 2);
  ASSERT_EQ(dew.ierr, 0) << dew.herr;
  const double h = properties(0.97 * c.t, dew.dv).h;
  ASSERT_EQ(saturation_roots(h), 2);

  // The temperature at a density where the enthalpy is h, for the dense and the vapour state.
  auto at_density = [&](double d) {
    double t = 0.0;
    int lerr = 0;
    ErrorText lherr;
    DHFL1(d, h, kPure.data(), t, lerr, lherr);
    EXPECT_EQ(lerr, 0) << lherr.message();
    return t;
  };
  for (const double d : {1.5 * c.d, 0.2 * dew.dv}) {
    SCOPED_TRACE(d > c.d ? "dense" : "vapour");
    const double t = at_density(d);
    const Properties v = properties(t, d);
    const State r = hs_flash(v.h, v.s);
    ASSERT_EQ(r.ierr, 0) << r.herr;
    expect_single_phase(r, t, d, v.p, v.h, v.s, false);
    if (v.p > c.p)
      EXPECT_EQ(r.q, t > c.t ? 999.0 : -998.0);
    else
      EXPECT_EQ(r.q, t > c.t || d < c.d ? 998.0 : -998.0);
  }
  {
    SCOPED_TRACE("two-phase");
    const double t = 0.9 * c.t;
    const saturation_test::Saturation sat = saturation_test::satt(t, 1);
    ASSERT_EQ(sat.ierr, 0) << sat.herr;
    const Properties l = properties(t, sat.dl), v = properties(t, sat.dv);
    const double q = (h - l.h) / (v.h - l.h);
    ASSERT_GT(q, 0.0);
    ASSERT_LT(q, 1.0);
    const State r = hs_flash(h, (1.0 - q) * l.s + q * v.s);
    ASSERT_EQ(r.ierr, 0) << r.herr;
    EXPECT_LT(relative(r.t, t), 1e-8);
    EXPECT_NEAR(r.q, q, 3e-8);
    EXPECT_LT(relative(r.p, sat.p), 1e-7);
  }

  // Far above the maximum: no root, the iteration starts above the critical point.
  const double t_hot = 1.2 * c.t, d_hot = 0.5 * c.d;
  const Properties hot = properties(t_hot, d_hot);
  ASSERT_EQ(saturation_roots(hot.h), 0);
  const State r = hs_flash(hot.h, hot.s);
  ASSERT_EQ(r.ierr, 0) << r.herr;
  expect_single_phase(r, t_hot, d_hot, hot.p, hot.h, hot.s, false);
  EXPECT_EQ(r.q, hot.p > c.p ? 999.0 : 998.0);
}

TEST(EnthalpyEntropyFlash, SupercriticalCarbonDioxideOnBothSidesOfTheCriticalDensity) {
  ASSERT_TRUE(set_up("co2", "IIR"));
  const Critical c = critical();
  for (double d : {0.6 * c.d, 1.4 * c.d}) {
    SCOPED_TRACE(d);
    const double t = 310.0;
    const Properties v = properties(t, d);
    ASSERT_GT(v.p, c.p);
    for (bool energy : {false, true}) {
      SCOPED_TRACE(energy ? "e, s" : "h, s");
      const double u = energy ? v.e : v.h;
      const State r = hs_flash(u, v.s, energy);
      ASSERT_EQ(r.ierr, 0) << r.herr;
      expect_single_phase(r, t, d, v.p, u, v.s, energy);
      EXPECT_EQ(r.q, 999.0);
    }
  }
}

TEST(EnthalpyEntropyFlash, UnreachableEntropyEndsWithError200) {
  ASSERT_TRUE(set_up("propane"));
  const Critical c = critical();
  const Properties liquid = properties(0.6 * c.t, 13.0);
  const Properties at_critical = properties(c.t, c.d);
  for (bool energy : {false, true}) {
    SCOPED_TRACE(energy ? "e, s" : "h, s");
    const State r = hs_flash(energy ? liquid.e : liquid.h, liquid.s + 500.0, energy);
    EXPECT_EQ(r.ierr, 200);
    EXPECT_EQ(r.herr,
              "[HSFLSH error 200] h-s inputs are two-phase or out of bounds, iterative routine "
              "is not available to find a solution.");
    EXPECT_EQ(r.t, c.t);
    EXPECT_EQ(r.d, c.d);
    EXPECT_EQ(r.dl, c.d);
    EXPECT_EQ(r.dv, c.d);
    EXPECT_EQ(r.p, at_critical.p);
    EXPECT_EQ(energy ? r.h : r.e, energy ? at_critical.h : at_critical.e);
    EXPECT_EQ(r.q, 999.0);
    EXPECT_EQ(special_mixture_flags->energy_switch, 0);
  }
}

TEST(EnthalpyEntropyFlash, SinglePhaseEntryFromAStartTemperature) {
  ASSERT_TRUE(set_up("nitrogen"));
  const Critical c = critical();
  const double t = 1.3 * c.t, d = 0.4 * c.d;
  const Properties v = properties(t, d);
  double tr = 1.1 * c.t, dr = 0.0;
  int ierr = -1;
  ErrorText herr;
  HSFL1(v.h, v.s, kPure.data(), 1e-4, 3.0 * c.d, tr, dr, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.message();
  const Properties at = properties(tr, dr);
  EXPECT_NEAR(at.h, v.h, 1e-8 * std::abs(v.h));
  EXPECT_NEAR(at.s, v.s, 1e-8 * std::abs(v.s));
  EXPECT_LT(relative(tr, t), 1e-6);
  EXPECT_LT(relative(dr, d), 1e-6);
}

}  // namespace
}  // namespace vapron::flash_test
