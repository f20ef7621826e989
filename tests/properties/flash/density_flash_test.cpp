// The flashes at given density: round trips from known states of six fluids, the supercritical
// states of carbon dioxide on both sides of its critical density, helium's dense liquid, and
// the errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "properties/api.h"
#include "properties/storage.h"
#include "tests/fluids/check_values.h"
#include "tests/properties/flash/flash_test_support.h"
#include "tests/properties/flash/pressure_quality_support.h"
#include "tests/properties/flash/round_trip_states.h"
#include "tests/properties/saturation/saturation_fixture.h"

namespace vapron::flash_test {
namespace {

constexpr double kTwoPhaseMarker = -9999980.0;

// DHFLSH, DSFLSH or DEFLSH by the letter of the given property.
State density_flash(char letter, double d, double value, const Composition& z = kPure) {
  State r;
  r.d = d;
  general_flash(DHFLSH, DSFLSH, DEFLSH, letter, d, value, z, r, r.t, r.p);
  return r;
}

// DHFL2, DSFL2 or DEFL2.
State density_two_phase(char letter, double d, double value) {
  State r;
  r.d = d;
  ErrorText herr("stale");
  auto* entry = letter == 'H' ? DHFL2 : letter == 'S' ? DSFL2 : DEFL2;
  entry(d, value, kPure.data(), r.t, r.p, r.dl, r.dv, r.x.data(), r.y.data(), r.q, r.ierr,
        herr);
  r.herr = std::string(herr.message());
  return r;
}

State density_quality(double d, double q, int kq = 1) {
  State r;
  r.d = d;
  ErrorText herr("stale");
  DQFL2(d, q, kPure.data(), kq, r.t, r.p, r.dl, r.dv, r.x.data(), r.y.data(), r.ierr, herr);
  r.herr = std::string(herr.message());
  return r;
}

// Energies and entropies agree to a relative 1e-8, judged against R T (or R) where the
// reference state puts the value near zero.
void expect_caloric(const State& r, const Properties& v, double t) {
  const double r_gas = 8.314462618;
  const double energy = 1e-8 * r_gas * t;
  EXPECT_NEAR(r.e, v.e, std::max(1e-8 * std::abs(v.e), energy));
  EXPECT_NEAR(r.h, v.h, std::max(1e-8 * std::abs(v.h), energy));
  EXPECT_NEAR(r.s, v.s, std::max(1e-8 * std::abs(v.s), 1e-8 * r_gas));
}

// The three general flashes at the single-phase state (t, d) come back to it with the code q.
void expect_single_phase_round_trip(double t, double d, double q) {
  const Properties v = properties(t, d);
  for (char letter : {'H', 'S', 'E'}) {
    SCOPED_TRACE(letter);
    const State r = density_flash(letter, d, value_of(letter, v));
    ASSERT_EQ(r.ierr, 0) << r.herr;
    EXPECT_LT(relative(r.t, t), 1e-8);
    EXPECT_LT(relative(r.p, v.p), 1e-8);
    EXPECT_EQ(r.q, q);
  }
}

TEST(DensityFlash, SinglePhaseStatesComeBackToTheirTemperatureAndPressure) {
  for_each_state(single_phase_grid, [](const Critical&, const GridState& g) {
    for (char letter : {'H', 'S', 'E'}) {
      SCOPED_TRACE(letter);
      const State r = density_flash(letter, g.d, value_of(letter, g.v));
      ASSERT_EQ(r.ierr, 0) << r.herr;
      EXPECT_LT(relative(r.t, g.t), 1e-8);
      EXPECT_LT(relative(r.p, g.p), 1e-8);
      EXPECT_EQ(r.q, g.q);
      EXPECT_EQ(r.dl, 0.0);
      EXPECT_EQ(r.dv, 0.0);
      expect_caloric(r, g.v, g.t);
      EXPECT_GT(r.w, 0.0);
      int ierr = -1;
      ErrorText herr;
      double t1 = 0.0;
      auto* entry = letter == 'H' ? DHFL1 : letter == 'S' ? DSFL1 : DEFL1;
      entry(g.d, value_of(letter, g.v), kPure.data(), t1, ierr, herr);
      EXPECT_EQ(ierr, 0) << herr.message();
      EXPECT_LT(relative(t1, g.t), 1e-8);
    }
  });
}

TEST(DensityFlash, TwoPhaseStatesComeBackToTheirTemperatureAndQuality) {
  for_each_state(two_phase_grid, [](const Critical&, const GridState& g) {
    for (char letter : {'H', 'S', 'E'}) {
      SCOPED_TRACE(letter);
      const double value = value_of(letter, g.v);
      const State r = density_flash(letter, g.d, value);
      ASSERT_EQ(r.ierr, 0) << r.herr;
      EXPECT_LT(relative(r.t, g.t), 1e-8);
      EXPECT_NEAR(r.q, g.q, 1e-8);
      // The iteration closes the density to 1e-10, or 1e-8 after nine steps; a pure fluid's
      // phases share the saturation pressure.
      EXPECT_LT(relative(r.p, g.p), 2e-8);
      EXPECT_EQ(r.cv, kTwoPhaseMarker);
      EXPECT_EQ(r.cp, kTwoPhaseMarker);
      EXPECT_EQ(r.w, kTwoPhaseMarker);
      expect_caloric(r, g.v, g.t);
      const Properties l = properties(r.t, r.dl);
      const Properties v = properties(r.t, r.dv);
      EXPECT_LT(relative(1.0 / ((1.0 - r.q) / r.dl + r.q / r.dv), g.d), 2e-8);
      EXPECT_LT(relative(r.p, (1.0 - r.q) * l.p + r.q * v.p), 1e-12);

      // The two-phase entry runs the same iteration: one letter is enough.
      if (letter != 'H') continue;
      const State two = density_two_phase(letter, g.d, value);
      ASSERT_EQ(two.ierr, 0) << two.herr;
      EXPECT_EQ(two.t, r.t);
      EXPECT_EQ(two.q, r.q);
    }
    // At a fixed low quality the mixed density need not fall steadily toward the critical
    // point, and the bracket of the iteration may miss the root: the quality is tried at
    // its middle value only.
    if (g.q != 0.5) return;
    const State dq = density_quality(g.d, g.q);
    ASSERT_EQ(dq.ierr, 0) << dq.herr;
    EXPECT_LT(relative(dq.t, g.t), 1e-8);
    EXPECT_LT(relative(dq.p, g.p), 1e-8);
  });
}

// The check tables' own states, with the tables' reference states: an enthalpy at a tabled
// density gives back the tabled temperature and pressure, and a mixture of two tabled
// saturated phases their temperature and the quality mixed.
TEST(DensityFlash, CheckTableStatesFromTheirDensityAndEnthalpy) {
  for (const Fluid& f : kRoundTripFluids) {
    // The ammonia tables come from another equation of state.
    if (std::string(f.name) == "ammonia") continue;
    SCOPED_TRACE(f.name);
    if (!set_up(f)) continue;
    for (const checks::SinglePhaseRow& row : checks::kSinglePhase) {
      if (std::string(row.fluid) != f.name) continue;
      SCOPED_TRACE(row.state);
      const State r = density_flash('H', row.rho, row.h);
      ASSERT_EQ(r.ierr, 0) << r.herr;
      EXPECT_LT(relative(r.t, row.T), 1e-7);
      EXPECT_LT(relative(r.p, row.p), 1e-6);
      EXPECT_NEAR(r.s, row.s, 1e-6 * std::max(std::abs(row.s), 10.0));
    }
    for (const checks::SaturationRow& row : checks::kSaturation) {
      if (std::string(row.fluid) != f.name || row.T > 0.99 * critical().t) continue;
      SCOPED_TRACE(row.T);
      const double q = 0.4;
      const double d = 1.0 / ((1.0 - q) / row.rho_liquid + q / row.rho_vapour);
      const State r = density_flash('H', d, (1.0 - q) * row.h_liquid + q * row.h_vapour);
      ASSERT_EQ(r.ierr, 0) << r.herr;
      EXPECT_LT(relative(r.t, row.T), 1e-7);
      EXPECT_NEAR(r.q, q, 1e-6);
      EXPECT_LT(relative(r.p, row.p), 1e-6);
    }
  }
}

TEST(DensityFlash, SupercriticalCarbonDioxideOnBothSidesOfTheCriticalDensity) {
  ASSERT_TRUE(set_up("co2", "IIR"));
  const Critical c = critical();
  struct Case {
    double p;
    bool dense;
  };
  for (const Case k : {Case{7600.0, false}, Case{9000.0, true}}) {
    SCOPED_TRACE(k.p);
    const double t = 310.0;
    double d = 0.0;
    int ierr = 0;
    ErrorText herr;
    TPRHO(t, k.p, kPure.data(), 1, 0, d, ierr, herr);
    ASSERT_EQ(ierr, 0);
    ASSERT_EQ(d > c.d, k.dense);
    expect_single_phase_round_trip(t, d, 999.0);
  }
}

// Below its triple-point vapour density a fluid without a sublimation line has no saturation
// state at that density; no liquid-vapour state is that thin either, so the vapour is found.
TEST(DensityFlash, VapourThinnerThanAtTheTriplePoint) {
  ASSERT_TRUE(set_up("co2", "IIR"));
  const double t = 250.0, d = 0.1;
  int kr = 0, ierr = 0;
  double ts = 0.0, ps = 0.0, dl = 0.0, dv = 0.0;
  Composition xl{}, xv{};
  ErrorText herr;
  SATD(d, kPure.data(), 0, kr, ts, ps, dl, dv, xl.data(), xv.data(), ierr, herr);
  ASSERT_EQ(ierr, 2) << herr.message();
  expect_single_phase_round_trip(t, d, 998.0);
}

// Above 36.5 mol/L helium is solved as a single phase without a saturation state.
TEST(DensityFlash, DenseHeliumIsSinglePhase) {
  ASSERT_TRUE(set_up("helium"));
  expect_single_phase_round_trip(4.0, 37.0, -998.0);
}

TEST(DensityFlash, DensityOutsideTheModelEndsWithTheRangeCheck) {
  ASSERT_TRUE(set_up("r134a"));
  const Critical c = critical();
  for (double d : {-1.0, 1000.0}) {
    SCOPED_TRACE(d);
    double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
    int lerr = 0;
    ErrorText lherr;
    CHECK_LIMITS(ModelCode("EOS"), c.t, d, 0.0, kPure.data(), tmin, tmax, dmax, pmax, lerr,
                 lherr);
    ASSERT_EQ(lerr, 2);
    const State r = density_flash('S', d, 100.0);
    EXPECT_EQ(r.ierr, 2);
    EXPECT_EQ(r.herr, "[DSFLSH error  2] " + std::string(lherr.message()));
    EXPECT_EQ(r.t, c.t);
    EXPECT_EQ(r.q, 999.0);
  }
}

// The critical point of a mixture is not available yet: the flash cannot bound its states.
TEST(DensityFlash, MixtureWithoutACriticalPointEndsWithError210) {
  const setup_test::WithoutMixtureCriticalPoint no_estimate;
  setup_cache.saved_file_names.fill(PathText("NUL"));
  const setup_test::Result set =
      setup_test::setup({setup_test::fluid("r32.fld"), setup_test::fluid("r125.fld")}, "DEF");
  ASSERT_EQ(set.ierr, 0) << set.herr;
  const Composition z = {0.5, 0.5};
  double tc = 0.0, pc = 0.0, dc = 0.0;
  int ierr = 0;
  ErrorText herr;
  CRITICAL_PARAMETERS(z.data(), tc, pc, dc, ierr, herr);
  ASSERT_GT(ierr, 0);
  const State r = density_flash('H', 5.0, 20000.0, z);
  EXPECT_EQ(r.ierr, 210);
  EXPECT_EQ(r.herr, "[DHFLSH error 210] " + std::string(herr.message()));
  EXPECT_EQ(r.q, 999.0);
}

TEST(DensityFlash, CodeWithoutACaloricLetterIsRefused) {
  ASSERT_TRUE(set_up("r134a", "IIR"));
  State r;
  ErrorText herr;
  DENSITY_BASED_FLASH(5.0, 0.5, kPure.data(), FixedText<2>("DQ"), r.t, r.p, r.dl, r.dv,
                      r.x.data(), r.y.data(), r.q, r.e, r.h, r.s, r.cv, r.cp, r.w, r.ierr, herr);
  EXPECT_EQ(r.ierr, 1);
  EXPECT_EQ(herr.message(), "[DQFLSH error 1] illegal input code");
  EXPECT_EQ(r.q, 999.0);
}

// An enthalpy below the saturated liquid's at every temperature of the model cannot be
// two-phase: the two-phase core keeps reporting it, the general flash says so.
TEST(DensityFlash, EnthalpyBelowEverySaturatedLiquidFails) {
  ASSERT_TRUE(set_up("propane"));
  const Critical c = critical();
  const double d = 0.5 * c.d;
  const double ttp = component_constants.ttpn[1];
  const saturation_test::Saturation sat = saturation_test::satt(ttp, 1);
  ASSERT_EQ(sat.ierr, 0) << sat.herr;
  const double h = properties(ttp, sat.dl).h - 1000.0;
  const State r = density_flash('H', d, h);
  EXPECT_EQ(r.ierr, 215);
  EXPECT_EQ(r.herr, "[DHFLSH error 215] iteration did not converge:  [THFLSH error 227] input "
                    "is outside saturation bounds");
  EXPECT_EQ(r.q, 999.0);
  const State two = density_two_phase('H', d, h);
  EXPECT_EQ(two.ierr, 227);
  EXPECT_EQ(two.herr, "[THFLSH error 227] input is outside saturation bounds");
}

// No two-phase state of a quality above 1 has the density given: the iteration runs out.
TEST(DensityFlash, UnreachableQualityEndsWithAnError) {
  ASSERT_TRUE(set_up("r134a"));
  const State r = density_quality(2.0, 1.5);
  EXPECT_EQ(r.ierr, 226);
  EXPECT_EQ(r.herr.rfind("[DQFLSH error 226] 2-phase iteration did not converge, T, delta =", 0),
            0u)
      << r.herr;
}

}  // namespace
}  // namespace vapron::flash_test
