// SATT and SATP: the independent saturation tables of every fluid of our library, the
// identities of coexistence, the remembered last call and the messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "properties/api.h"
#include "properties/saturation/saturation_cache.h"
#include "properties/storage.h"
#include "tests/fluids/check_values.h"
#include "tests/properties/saturation/saturation_fixture.h"

namespace vapron::saturation_test {
namespace {

struct Worst {
  double satt = 0.0;  // largest relative deviation of p, rho_liquid, rho_vapour
  double satp = 0.0;  // largest relative deviation of T
};

bool is_ammonia(const checks::SaturationRow& row) {
  return row.fluid == std::string_view("ammonia");
}

// The ammonia tables come from the 2020 equation, our file holds the 1993 one.
double tolerance(const checks::SaturationRow& row, double tc) {
  if (is_ammonia(row)) return 2e-2;
  return row.T > 0.995 * tc ? 1e-4 : 1e-6;
}

TEST(SaturationTables, SattAndSatpReproduceEveryFluid) {
  std::map<std::string, Worst> worst;
  std::string current;
  bool ready = false;
  for (const checks::SaturationRow& row : checks::kSaturation) {
    SCOPED_TRACE(std::string(row.fluid) + " T = " + std::to_string(row.T));
    if (current != row.fluid) {
      current = row.fluid;
      ready = set_up(current);
    }
    if (!ready) continue;
    const double tc = component_constants.tcrit[1];
    const Saturation s = satt(row.T, 1);
    // The r114 and r13 files state critical temperatures below those of their equations,
    // and the tables reach beyond them.
    if (row.T > tc) {
      EXPECT_EQ(s.ierr, 121);
      continue;
    }
    ASSERT_EQ(s.ierr, 0) << s.herr;
    Worst& w = worst[current];
    for (const auto& [value, reference] :
         {std::pair{s.p, row.p}, {s.dl, row.rho_liquid}, {s.dv, row.rho_vapour}}) {
      EXPECT_LT(relative(value, reference), tolerance(row, tc)) << value << " / " << reference;
      w.satt = std::max(w.satt, relative(value, reference));
    }
    for (int kph : {1, 2}) {
      const Saturation back = satp(row.p, kph);
      ASSERT_EQ(back.ierr, 0) << back.herr;
      EXPECT_LT(relative(back.t, row.T), is_ammonia(row) ? 2e-3 : 1e-6);
      w.satp = std::max(w.satp, relative(back.t, row.T));
    }
  }
  EXPECT_EQ(worst.size(), 52u);
  for (const auto& [fluid, w] : worst)
    std::printf("%-10s SATT %.2e  SATP %.2e\n", fluid.c_str(), w.satt, w.satp);
}

// ---- identities of coexistence ------------------------------------------------------------

double gibbs(double t, double d) {
  double a = 0.0, g = 0.0;
  HELMHOLTZ_GIBBS_TDX(t, d, kPure.data(), a, g);
  return g;
}

double enthalpy(double t, double d) {
  double h = 0.0;
  ENTHALPY_TDX(t, d, kPure.data(), h);
  return h;
}

class Coexistence : public testing::TestWithParam<const char*> {};

// From just above the triple point to 0.999 Tc, where the spinodals bracket the densities.
TEST_P(Coexistence, PhasesAgreeAndTheClapeyronSlopeMatchesTheVapourPressureCurve) {
  ASSERT_TRUE(set_up(GetParam()));
  const double tc = component_constants.tcrit[1];
  const double t0 = std::max(component_constants.ttpn[1], component_constants.tmeos[1]) + 0.5;
  const double r = component_constants.gas_constant[1];
  for (int k = 0; k < 30; ++k) {
    const double t = t0 + (0.999 * tc - t0) * k / 29.0;
    SCOPED_TRACE("T = " + std::to_string(t));
    const Saturation s = satt(t, 1);
    ASSERT_EQ(s.ierr, 0) << s.herr;
    ASSERT_GT(s.dl, s.dv);
    // The liquid is stiff: its pressure carries the last digits of its density.
    EXPECT_NEAR(pressure(t, s.dl), s.p, 1e-7 * s.p + 1e-11 * s.dl * dp_drho(t, s.dl));
    EXPECT_LT(relative(pressure(t, s.dv), s.p), 1e-7);
    EXPECT_LT(std::abs(gibbs(t, s.dl) - gibbs(t, s.dv)), 1e-7 * r * t);

    // Clapeyron against the central difference of the vapour pressure (h = 5 mK).
    const double h = 0.005;
    const double slope = (enthalpy(t, s.dv) - enthalpy(t, s.dl)) / (t * (1 / s.dv - 1 / s.dl));
    const double difference = (satt(t + h, 1).p - satt(t - h, 1).p) / (2 * h);
    EXPECT_LT(relative(slope, difference), t < 0.99 * tc ? 1e-6 : 1e-4);

    for (int kph : {1, 2}) {
      const Saturation back = satp(s.p, kph);
      ASSERT_EQ(back.ierr, 0) << back.herr;
      EXPECT_LT(relative(back.t, t), 1e-8);
      EXPECT_LT(relative(back.dl, s.dl), 1e-6);
      EXPECT_LT(relative(back.dv, s.dv), 1e-6);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fluids, Coexistence,
                         testing::Values("r134a", "co2", "propane", "water"));

// ---- near the critical point --------------------------------------------------------------

double second_derivative(double t, double d) {
  double v = 0.0;
  D2P_DRHO2_TDX(t, d, kPure.data(), v);
  return v;
}

// The critical temperature of the equation itself: dP/dD = d2P/dD2 = 0, by Newton steps
// from the file's critical point with the temperature derivatives by central differences.
// Several files state a critical point that their equation misses by up to 1.8 K.
double equation_critical_temperature() {
  double t = component_constants.tcrit[1], d = component_constants.dcrit[1];
  for (int it = 0; it < 40; ++it) {
    const double ht = 1e-6 * t, hd = 1e-6 * d;
    const double f1 = dp_drho(t, d), f2 = second_derivative(t, d);
    const double a = (dp_drho(t + ht, d) - dp_drho(t - ht, d)) / (2 * ht);
    const double b = (dp_drho(t, d + hd) - dp_drho(t, d - hd)) / (2 * hd);
    const double c = (second_derivative(t + ht, d) - second_derivative(t - ht, d)) / (2 * ht);
    const double e = (second_derivative(t, d + hd) - second_derivative(t, d - hd)) / (2 * hd);
    const double det = a * e - b * c;
    const double step_t = (f1 * e - b * f2) / det, step_d = (a * f2 - c * f1) / det;
    t -= step_t;
    d -= step_d;
    if (std::abs(step_t) < 1e-12 * t && std::abs(step_d) < 1e-12 * d) break;
  }
  return t;
}

// The coexisting densities at t by the Maxwell criterion: Newton steps in both densities on
// P(Dl) = P(Dv) and G(Dl) = G(Dv), from (dl, dv). The pressure and Gibbs energy differences
// round to about 1e-13 of themselves, which 0.01 K below Tc leaves the densities known to
// 3e-10: the iterate of the smallest step is kept, and that step is returned.
double maxwell_densities(double t, double& dl, double& dv) {
  double smallest = 1e300, best_l = dl, best_v = dv;
  for (int it = 0; it < 40; ++it) {
    const double f1 = pressure(t, dl) - pressure(t, dv);
    const double f2 = residual_gibbs(t, dl) - residual_gibbs(t, dv);
    const double a = dp_drho(t, dl), b = -dp_drho(t, dv), c = a / dl, d = b / dv;
    const double det = a * d - b * c;
    const double step_l = (f1 * d - b * f2) / det, step_v = (a * f2 - c * f1) / det;
    const double step = std::max(std::abs(step_l) / dl, std::abs(step_v) / dv);
    if (step < smallest) {
      smallest = step;
      best_l = dl;
      best_v = dv;
    }
    dl -= step_l;
    dv -= step_v;
  }
  dl = best_l;
  dv = best_v;
  return smallest;
}

// Within 0.1 K of the critical point of every fluid of the library (of its file or of its
// equation, whichever is lower) the densities agree with the Maxwell criterion to 1e-8, the
// pressure with that of both densities and the Gibbs energies with each other.
TEST(Satt, NearTheCriticalPointTheDensitiesMeetTheMaxwellCriterion) {
  double worst_density = 0.0, worst_pressure = 0.0, worst_gibbs = 0.0;
  for (const std::string& fluid : setup_test::library_fluid_names()) {
    SCOPED_TRACE(fluid);
    ASSERT_TRUE(set_up(fluid));
    const double tc = std::min(component_constants.tcrit[1], equation_critical_temperature());
    const double r = component_constants.gas_constant[1];
    for (double below : {1.0, 0.1, 0.03, 0.01}) {
      const double t = tc - below;
      SCOPED_TRACE("T = Tc - " + std::to_string(below));
      for (int kph : {1, 2}) {
        const Saturation s = satt(t, kph);
        ASSERT_EQ(s.ierr, 0) << s.herr;
        double dl = s.dl, dv = s.dv;
        ASSERT_LT(maxwell_densities(t, dl, dv), 1e-9);
        ASSERT_GT(dl, dv);
        EXPECT_LT(relative(s.dl, dl), 1e-8) << s.dl << " / " << dl;
        EXPECT_LT(relative(s.dv, dv), 1e-8) << s.dv << " / " << dv;
        EXPECT_LT(relative(pressure(t, s.dv), s.p), 1e-12);
        EXPECT_LT(relative(pressure(t, s.dl), s.p), 1e-11);
        EXPECT_LT(std::abs(residual_gibbs(t, s.dl) - residual_gibbs(t, s.dv)), 1e-12 * r * t);
        worst_density = std::max({worst_density, relative(s.dl, dl), relative(s.dv, dv)});
        worst_pressure = std::max(worst_pressure, relative(pressure(t, s.dl), s.p));
        worst_gibbs = std::max(worst_gibbs, std::abs(residual_gibbs(t, s.dl) -
                                                     residual_gibbs(t, s.dv)) / (r * t));
      }
    }
  }
  std::printf("within 1 K of Tc: densities %.1e, pressure of the liquid %.1e, Gibbs %.1e RT\n",
              worst_density, worst_pressure, worst_gibbs);
}

// ---- the remembered last call ------------------------------------------------------------

class SattCache : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(set_up("r134a")); }
  // Every property evaluation stores the gas constant; a call that evaluates nothing leaves
  // this marker in place.
  static void mark() { current_gas_constant.r = -1.0; }
  static bool evaluated() { return current_gas_constant.r != -1.0; }
};

TEST_F(SattCache, ARepeatedCallIsAnsweredWithoutEvaluation) {
  for (int kph : {1, 2}) {
    const Saturation first = satt(280.0, kph);
    ASSERT_EQ(first.ierr, 0);
    mark();
    const Saturation again = satt(280.0, kph);
    EXPECT_FALSE(evaluated());
    EXPECT_EQ(again.ierr, 0);
    EXPECT_EQ(again.p, first.p);
    EXPECT_EQ(again.dl, first.dl);
    EXPECT_EQ(again.dv, first.dv);
    EXPECT_EQ(again.xl[0], 1.0);
    EXPECT_EQ(again.xv[0], 1.0);
    mark();
    satt(280.0 + 2e-9, kph);
    EXPECT_TRUE(evaluated()) << "a new temperature";
    satt(280.0, kph);
    mark();
    satt(280.0, 3 - kph);
    EXPECT_TRUE(evaluated()) << "another phase flag";
  }
}

TEST_F(SattCache, SetupAndNamedVariableWritesForgetIt) {
  const Saturation r134a = satt(280.0, 1);
  ASSERT_TRUE(set_up("propane"));
  const Saturation propane = satt(280.0, 1);
  ASSERT_EQ(propane.ierr, 0);
  EXPECT_GT(relative(propane.p, r134a.p), 0.5) << "the other fluid's vapour pressure";

  PathText hstr;
  int ilng = 0, ierr = 0;
  double tc = 0.0;
  ErrorText herr;
  PASSCMN("tcrit", 0, 1, 0, hstr, ilng, tc, {}, ierr, herr);
  PASSCMN("tcrit", 1, 1, 0, hstr, ilng, tc, {}, ierr, herr);
  ASSERT_EQ(ierr, 0);
  mark();
  EXPECT_EQ(satt(280.0, 1).p, propane.p);
  EXPECT_TRUE(evaluated());
}

TEST_F(SattCache, AFailedCallLeavesTheLastSuccessInPlace) {
  const Saturation good = satt(300.0, 1);
  EXPECT_EQ(satt(400.0, 1).ierr, 121);
  EXPECT_EQ(satt(100.0, 1).ierr, 1);
  EXPECT_EQ(saturation_call_cache->satt_cache_valid, kTrue);
  EXPECT_EQ(saturation_call_cache->satt_last.t, 300.0);
  mark();
  EXPECT_EQ(satt(300.0, 1).p, good.p);
  EXPECT_FALSE(evaluated());
}

// ---- critical point, start values and messages ----------------------------------------------

TEST(Satt, AtTheCriticalTemperatureTheCriticalPointAndAboveItError121) {
  ASSERT_TRUE(set_up("r134a"));
  const double tc = 374.21, pc = 4059.28, dc = 5.017053;
  const Saturation at = satt(tc, 2);
  EXPECT_EQ(at.ierr, 0);
  EXPECT_EQ(at.p, pc);
  EXPECT_EQ(at.dl, dc);
  EXPECT_EQ(at.dv, dc);
  const Saturation above = satt(tc + 0.001, 1);
  EXPECT_EQ(above.ierr, 121);
  EXPECT_EQ(above.p, pc);
  EXPECT_EQ(above.dv, dc);
  EXPECT_EQ(satt(380.0, 1).herr,
            "[SATT error 121] temperature input to saturation routine is greater than critical "
            "temperature; T =  380.00 K, Tcrit =  374.21 K.");
}

TEST(Satt, RefusesTemperaturesBelowTheEquationAndPhaseFlagsOutsideOneToFour) {
  ASSERT_TRUE(set_up("r134a"));
  const Saturation low = satt(150.0, 1);
  EXPECT_EQ(low.ierr, 1);
  EXPECT_EQ(low.herr,
            "[SATT error   1] one or more inputs are out of range:  temperature below lower "
            "limit, T =  150.00 K, Tmin =  169.85 K");
  for (int kph : {0, 5, -1}) {
    const Saturation bad = satt(280.0, kph);
    EXPECT_EQ(bad.ierr, 129);
    EXPECT_EQ(bad.herr, "[SATT error 129] phase flag out of range (1 to 4); kph =" +
                            std::string(kph < 0 ? " -1" : kph == 0 ? "  0" : "  5"));
  }
}

TEST(Satt, NegativeTemperatureTakesTheGivenStateAsStart) {
  ASSERT_TRUE(set_up("r134a"));
  const Saturation plain = satt(250.0, 1);
  // Without the vapour-pressure equation the start pressure is used: good and poor ones (a
  // pressure of 0 is no start) end in the same state.
  ps_ancillary_codes.code[1].assign(KDV);
  for (double p0 : {plain.p, 0.0, 5.0 * plain.p}) {
    Saturation s;
    s.p = p0;
    s.dl = plain.dl;
    s.dv = plain.dv;
    ErrorText herr;
    SATT(-250.0, kPure.data(), 1, s.p, s.dl, s.dv, s.xl.data(), s.xv.data(), s.ierr, herr);
    EXPECT_EQ(s.ierr, 0) << herr.message();
    EXPECT_LT(relative(s.p, plain.p), 1e-9);
    EXPECT_LT(relative(s.dv, plain.dv), 1e-9);
  }
  ps_ancillary_codes.code[1].assign("PS5");
}

// ---- melting and sublimation lines ---------------------------------------------------------

// The published argon melting line (J. Phys. Chem. Ref. Data 28 779 (1999)) and the 2011
// international sublimation line of water, kPa.
double argon_melting_pressure(double t) {
  const double tr = t / 83.8058;
  return 68.891 * (1 - 7476.2665 * (std::pow(tr, 1.05) - 1) + 9959.0613 * (std::pow(tr, 1.275) - 1));
}

double water_sublimation_pressure(double t) {
  const double th = t / 273.16;
  return 0.611657 * std::exp((-21.2144006 * std::pow(th, 0.00333333333) +
                              27.3203819 * std::pow(th, 1.20666667) -
                              6.1059813 * std::pow(th, 1.70333333)) /
                             th);
}

TEST(SattLines, MeltingAndSublimationPressuresWithTheDensityOfTheFluidPhase) {
  ASSERT_TRUE(set_up("argon"));
  const Saturation melting = satt(100.0, 3);
  ASSERT_EQ(melting.ierr, 0) << melting.herr;
  EXPECT_LT(relative(melting.p, argon_melting_pressure(100.0)), 1e-12);
  EXPECT_LT(relative(pressure(100.0, melting.dl), melting.p), 1e-9);
  EXPECT_EQ(melting.dv, 0.0);
  // No sublimation line in the argon file.
  EXPECT_EQ(satt(80.0, 4).ierr, 1);

  ASSERT_TRUE(set_up("water"));
  // Below the triple point, and below the equation's lower limit (251.165 K), the vapour over
  // ice is the sublimation line's.
  for (double t : {260.0, 240.0}) {
    SCOPED_TRACE("T = " + std::to_string(t));
    const Saturation s = satt(t, 4);
    ASSERT_EQ(s.ierr, 0) << s.herr;
    EXPECT_LT(relative(s.p, water_sublimation_pressure(t)), 1e-12);
    EXPECT_LT(relative(pressure(t, s.dv), s.p), 1e-9);
    EXPECT_EQ(s.dl, 0.0);
  }
  // No liquid is saturated there: a bubble or dew point fails with the range check, as for a
  // fluid without a sublimation line.
  for (int kph : {1, 2}) {
    SCOPED_TRACE("kph " + std::to_string(kph));
    const Saturation ice = satt(260.0, kph);
    EXPECT_EQ(ice.ierr, 16);
    EXPECT_EQ(ice.herr,
              "[SATT error  16] one or more inputs are out of range:  temperature less than "
              "triple point, T=  260.00 K, Ttrp=  273.16 K");
    const Saturation cold = satt(240.0, kph);
    EXPECT_EQ(cold.ierr, 1);
    EXPECT_EQ(cold.herr,
              "[SATT error   1] one or more inputs are out of range:  temperature below lower "
              "limit, T =  240.00 K, Tmin =  251.16 K");
  }
  // Below the ice lines there is no melting pressure; nothing is remembered of it.
  const double remembered = saturation_call_cache->satt_last.t;
  EXPECT_EQ(satt(250.0, 3).ierr, 2);
  EXPECT_EQ(saturation_call_cache->satt_last.t, remembered);
}

// ---- saturation-line heat capacities ------------------------------------------------------

// T ds/dT along each saturation line, and of a two-phase state at fixed overall density, by
// central differences of SATT states (h = 1 mK).
TEST(SaturationHeatCapacities, AreTdsdtAlongTheLinesAndInTheTwoPhaseRegion) {
  ASSERT_TRUE(set_up("r134a"));
  const double h = 0.001;
  for (double t : {230.0, 300.0, 350.0}) {
    SCOPED_TRACE("T = " + std::to_string(t));
    const Saturation up = satt(t + h, 1), down = satt(t - h, 1), s = satt(t, 1);
    for (int kph : {1, 2}) {
      double p = 0.0, d = 0.0, csat = 0.0, dpdt = 0.0;
      int ierr = 0;
      ErrorText herr;
      SATURATION_HEAT_CAPACITY_SLOPE(1, t, kph, p, d, csat, dpdt, ierr, herr);
      ASSERT_EQ(ierr, 0);
      EXPECT_EQ(d, kph == 1 ? s.dl : s.dv);
      const double ds = kph == 1 ? entropy(t + h, up.dl) - entropy(t - h, down.dl)
                                 : entropy(t + h, up.dv) - entropy(t - h, down.dv);
      EXPECT_NEAR(csat, t * ds / (2 * h), 1e-5 * std::abs(csat) + 1e-3);
      EXPECT_LT(relative(dpdt, (up.p - down.p) / (2 * h)), 1e-6);
    }
    // A two-phase state of a fixed overall volume.
    const double v = 0.5 * (1 / s.dl + 1 / s.dv);
    const auto two_phase_entropy = [&](double tt, const Saturation& st) {
      const double q = (v - 1 / st.dl) / (1 / st.dv - 1 / st.dl);
      return (1 - q) * entropy(tt, st.dl) + q * entropy(tt, st.dv);
    };
    double d = 1 / v, cv2 = 0.0, csat_l = 0.0;
    int ierr = 0;
    ErrorText herr;
    TWO_PHASE_HEAT_CAPACITY(1, t, d, cv2, csat_l, ierr, herr);
    ASSERT_EQ(ierr, 0);
    const double reference = t * (two_phase_entropy(t + h, up) - two_phase_entropy(t - h, down)) /
                             (2 * h);
    EXPECT_LT(relative(cv2, reference), 1e-4);
  }
}

TEST(SaturationHeatCapacities, FailWithSattAndKeepThePresetComponent) {
  ASSERT_TRUE(set_up("r134a"));
  component_selection.preset_pure_index = 0;
  double p = 1.0, d = 1.0, csat = 1.0, dpdt = 1.0;
  int ierr = 0;
  ErrorText herr;
  SATURATION_HEAT_CAPACITY_SLOPE(1, 380.0, 1, p, d, csat, dpdt, ierr, herr);
  EXPECT_EQ(ierr, 121);
  EXPECT_EQ(p, 0.0);
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(csat, 0.0);
  EXPECT_EQ(dpdt, 0.0);
  EXPECT_EQ(component_selection.preset_pure_index, 0);
  double cv2 = 1.0, csat_l = 0.0;
  d = 0.0;
  TWO_PHASE_HEAT_CAPACITY(1, 374.205, d, cv2, csat_l, ierr, herr);
  EXPECT_EQ(ierr, 121) << "the state 0.01 K above fails";
  EXPECT_EQ(cv2, 0.0);
}

// A pseudo-pure fluid has no coexisting phases of its own: the asked phase at the pressure of
// its vapour-pressure equation.
TEST(Satt, PseudoPureFluidGivesOnePhaseAtTheAncillaryPressure) {
  ASSERT_TRUE(set_up("r134a"));
  special_mixture_flags->pseudo_pure[1] = 1;
  saturation_call_cache->satt_cache_valid = kFalse;
  double ps = 0.0;
  int ierr = 0;
  ErrorText herr;
  PSATK(1, 280.0, ps, ierr, herr);
  for (int kph : {1, 2}) {
    const Saturation s = satt(280.0, kph);
    ASSERT_EQ(s.ierr, 0) << s.herr;
    EXPECT_EQ(s.p, ps);
    EXPECT_EQ(s.dl, s.dv);
    EXPECT_LT(relative(pressure(280.0, s.dl), ps), 1e-9);
    EXPECT_EQ(s.dl > 5.017053, kph == 1);
  }
  special_mixture_flags->pseudo_pure[1] = 0;
  saturation_call_cache->satt_cache_valid = kFalse;
}

TEST(EqualPressureDensities, GiveALiquidAndAVapourOfOnePressure) {
  ASSERT_TRUE(set_up("r134a"));
  for (double t : {250.0, 320.0, 360.0}) {
    double p = 0.0, dl = 0.0, dv = 0.0;
    int ierr = 0;
    ErrorText herr;
    EQUAL_PRESSURE_DENSITIES(t, p, dl, dv, kPure.data(), kPure.data(), ierr, herr);
    ASSERT_EQ(ierr, 0);
    EXPECT_GT(dl, 5.017053);
    EXPECT_LT(dv, 5.017053);
    EXPECT_NEAR(pressure(t, dl), p, 1e-6);
    EXPECT_NEAR(pressure(t, dv), p, 1e-6);
    EXPECT_GT(dp_drho(t, dl), 0.0);
    EXPECT_GT(dp_drho(t, dv), 0.0);
  }
}

}  // namespace
}  // namespace vapron::saturation_test
