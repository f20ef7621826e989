// SATD against the independent saturation tables, on the melting and sublimation lines and in
// the density-maximum region of water; MAXWELL against SATT.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "properties/api.h"
#include "properties/saturation/saturation_cache.h"
#include "properties/storage.h"
#include "tests/fluids/check_values.h"
#include "tests/properties/saturation/saturation_fixture.h"

namespace vapron::saturation_test {
namespace {

struct DensityState {
  int kr = 0;
  double t = 0.0, p = 0.0, dl = 0.0, dv = 0.0;
  int ierr = 0;
  std::string herr;
};

DensityState satd(double d, int kph) {
  DensityState s;
  Composition xl{}, xv{};
  ErrorText herr;
  SATD(d, kPure.data(), kph, s.kr, s.t, s.p, s.dl, s.dv, xl.data(), xv.data(), s.ierr, herr);
  s.herr = std::string(herr.message());
  return s;
}

// Both saturated densities of every table row lead back to its temperature and pressure, by
// the fast path (kph 0) and by the general search (kph -1, which skips it).
TEST(SaturationAtDensity, FindsTheTableStatesOfEveryFluid) {
  std::string current;
  bool ready = false;
  for (const checks::SaturationRow& row : checks::kSaturation) {
    SCOPED_TRACE(std::string(row.fluid) + " T = " + std::to_string(row.T));
    if (row.fluid == std::string_view("ammonia")) continue;  // another equation (see SATT)
    if (current != row.fluid) {
      current = row.fluid;
      ready = set_up(current);
    }
    const double tc = component_constants.tcrit[1];
    if (!ready || row.T > tc) continue;  // r114 and r13 (see SATT)
    const bool near_critical = row.T > 0.995 * tc;
    for (int kph : {0, -1}) {
      if (kph == -1 && std::string_view(row.fluid) == "water") continue;
      for (const auto& [d, kr] : {std::pair{row.rho_liquid, 1}, {row.rho_vapour, 2}}) {
        const DensityState s = satd(d, kph);
        ASSERT_EQ(s.ierr, 0) << s.herr;
        EXPECT_EQ(s.kr, kr);
        // The fast path ends within 1e-6 K of equal Gibbs energies, the search at |ln(D /
        // Dsat)| < 1e-7: the liquid, whose density hardly changes with temperature, leaves T
        // to about 1e-4 K and the vapour pressure to 2e-5.
        const bool liquid = kr == 1;
        EXPECT_NEAR(s.t, row.T, 2e-6 + (near_critical ? 1e-5 : liquid ? 1e-6 : 1e-7) * row.T);
        EXPECT_LT(relative(s.p, row.p), near_critical ? 1e-4 : liquid ? 3e-5 : 5e-6);
        EXPECT_LT(relative(liquid ? s.dl : s.dv, d), 1e-6);
      }
    }
  }
}

TEST(SaturationAtDensity, CriticalDensityLimitsAndTriplePointDensities) {
  ASSERT_TRUE(set_up("r134a"));
  const DensityState critical = satd(5.0175, 0);
  EXPECT_EQ(critical.ierr, 0);
  EXPECT_EQ(critical.kr, 1);
  EXPECT_EQ(critical.t, 374.21);
  EXPECT_EQ(critical.dv, 5.017053);

  const DensityState zero = satd(0.0, 0);
  EXPECT_EQ(zero.ierr, 2);
  EXPECT_EQ(zero.herr,
            "[SATD error  2] one or more inputs are out of range:  density <= 0, D =  0.0000 "
            "mol/L;");
  const DensityState dense = satd(20.0, 0);
  EXPECT_EQ(dense.ierr, 2);
  EXPECT_EQ(dense.herr,
            "[SATD error  2] one or more inputs are out of range:   density > upper limit, D =  "
            "20.000 mol/L, Dmax =  16.260 mol/L");

  EXPECT_EQ(satd(10.0, 0).ierr, 0);
  // R134a has neither line: beyond its triple-point densities there is no state.
  const DensityState above = satd(15.8, 0);
  EXPECT_EQ(above.ierr, 2);
  EXPECT_EQ(above.herr,
            "[SATD error  2] density above triple-point density; D =  15.800 mol/L; Dtp =  "
            "15.594 mol/L");
  const double dtv = component_constants.triple_point_vapour_density[1];
  EXPECT_NEAR(dtv, satt(169.85, 2).dv, 1e-15) << "computed on the first call";
  const DensityState below = satd(0.5 * dtv, 0);
  EXPECT_EQ(below.ierr, 2);
  EXPECT_NE(below.herr.find("density below triple-point density"), std::string::npos);

  // The saved values belong to the fluid: a setup that reads files forgets them.
  EXPECT_GT(saturation_call_cache->satd_reference_liquid_density, 0.0);
  ASSERT_TRUE(set_up("propane"));
  EXPECT_EQ(saturation_call_cache->satd_reference_liquid_density, 0.0);
  EXPECT_EQ(component_constants.triple_point_vapour_density[1], 0.0);
}

TEST(SaturationAtDensity, MeltingAndSublimationLines) {
  ASSERT_TRUE(set_up("argon"));
  // Denser than the triple-point liquid: the liquid on the melting line.
  const DensityState melting = satd(37.0, 0);
  ASSERT_EQ(melting.ierr, 0) << melting.herr;
  EXPECT_EQ(melting.kr, 3);
  EXPECT_LT(relative(melting.dl, 37.0), 1e-6);
  EXPECT_LT(relative(pressure(melting.t, melting.dl), melting.p), 1e-8);
  double pm = 0.0;
  int ierr = 0;
  ErrorText herr;
  MELTK(1, melting.t, pm, ierr, herr);
  EXPECT_LT(relative(melting.p, pm), 1e-9);

  ASSERT_TRUE(set_up("water"));
  // Thinner than the triple-point vapour: the vapour over ice.
  const DensityState sublimation = satd(1e-4, 0);
  ASSERT_EQ(sublimation.ierr, 0) << sublimation.herr;
  EXPECT_EQ(sublimation.kr, 4);
  EXPECT_LT(sublimation.t, 273.16);
  EXPECT_LT(relative(sublimation.dv, 1e-4), 1e-6);
  EXPECT_LT(relative(pressure(sublimation.t, 1e-4), sublimation.p), 2e-7);
}

// Liquid water of 55.5 mol/L exists twice on the saturation line, either side of the density
// maximum near 277 K.
TEST(SaturationAtDensity, WaterAroundItsDensityMaximum) {
  ASSERT_TRUE(set_up("water"));
  const DensityState cold = satd(55.5, -1), warm = satd(55.5, 0);
  ASSERT_EQ(cold.ierr, 0) << cold.herr;
  ASSERT_EQ(warm.ierr, 0) << warm.herr;
  EXPECT_GT(cold.t, 273.16);
  EXPECT_LT(cold.t, 277.0);
  EXPECT_GT(warm.t, 277.3);
  EXPECT_LT(relative(satt(cold.t, 1).dl, 55.5), 1e-6);
  EXPECT_LT(relative(satt(warm.t, 1).dl, 55.5), 1e-6);
  // No liquid root above the maximum, nor a melting-line root below the triple-point liquid.
  for (const auto& [d, kph] : {std::pair{55.51, 1}, {55.4, 3}}) {
    const DensityState none = satd(d, kph);
    EXPECT_EQ(none.ierr, 161);
    EXPECT_EQ(none.t, 647.096);
    EXPECT_EQ(none.dl, none.dv);
  }
  EXPECT_EQ(satd(55.51, 1).herr,
            "[SATD error 161] iteration for saturation state given density did not converge "
            "for D =  55.510 mol/L");
}

// ---- MAXWELL --------------------------------------------------------------------------------

TEST(Maxwell, EqualAreasMeetTheSaturationState) {
  ASSERT_TRUE(set_up("r134a"));
  for (double t : {220.0, 300.0, 360.0}) {
    SCOPED_TRACE("T = " + std::to_string(t));
    const Saturation s = satt(t, 1);
    double spinodal = 0.0;
    int ierr = 0;
    ErrorText herr;
    LIQSPNDL(t, kPure.data(), spinodal, ierr, herr);
    // Starts 5 % off, or a liquid one on the unstable stretch of the isotherm.
    for (double dl0 : {0.95 * s.dl, 0.5 * (spinodal + 5.017053)}) {
      double p = 0.0, dl = dl0, dv = 1.05 * s.dv;
      MAXWELL(1, t, p, dl, dv, ierr, herr);
      ASSERT_EQ(ierr, 0) << herr.message();
      EXPECT_LT(relative(p, s.p), 2e-4);
      EXPECT_LT(relative(dl, s.dl), 1e-4);
      EXPECT_LT(relative(dv, s.dv), 2e-4);
    }
  }
  // Above the critical temperature the rule has nothing to close.
  double p = 0.0, dl = 10.0, dv = 1.0;
  int ierr = 0;
  ErrorText herr;
  MAXWELL(1, 400.0, p, dl, dv, ierr, herr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(p, -1.0);
  EXPECT_EQ(dl, -1.0);
  EXPECT_EQ(herr.view(), "[MAXWELL error] no convergence");
}

TEST(SaturationAtDensity, NoStateWithTheRootsSwappedNearTheCriticalPoint) {
  // Oxygen just above its critical density: the iteration once ended 9.5 mK above Tc with
  // the vapour denser than the liquid, and called that a saturation state.
  ASSERT_TRUE(set_up("oxygen"));
  const DensityState s = satd(13.64363, 2);
  if (s.ierr == 0) {
    EXPECT_GE(s.dl, s.dv);
  } else {
    EXPECT_EQ(s.ierr, 161);
  }
}

}  // namespace
}  // namespace vapron::saturation_test
