// Shah's condensing coefficient, in its 1979 form and with the two regimes of his 2009 form,
// against the published correlations written out here over R134a's phases, and the range
// warnings the two-regime form raises.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "cycle/api.h"
#include "cycle/records.h"
#include "tests/cycle/cycle_fixtures.h"

namespace vapron {
namespace {

using Comp = std::array<double, kMaxComponents>;
// Molar mass in g/mol. Dividing it by a molar volume in L/mol gives kg/m3 directly, and it takes
// molar heat capacities to a mass basis.
constexpr double kM = 102.032;
constexpr double kPc = 4059.28;  // kPa, R134a

// Relative to b, the reference value. The floor keeps a zero reference from dividing by zero: 0
// against 0 gives 0, anything else a huge number that fails the tolerance.
double rel(double a, double b) { return std::abs(a - b) / std::max(std::abs(b), 1e-300); }

// The saturated phases of R134a at one point, in SI per mass.
struct Point {
  // When false, the viscosities, k_l and cp_l stay 0. The correlations divide by them, so callers
  // check this flag first.
  bool two_phase;
  double x, mu_l, mu_v, k_l, cp_l, rho_l, rho_v;
};
Point point(double h, double p) {
  const Comp z{1.0};
  Comp xl{}, xv{};
  double t = 0, q = 0, vl = 0, vv = 0, hl = 0, hv = 0;
  REFRIGERANT_STATE_PH(h, p, z.data(), t, q, xl.data(), xv.data(), vl, vv, hl, hv);
  Point r{q > 0 && q < 1, q, 0, 0, 0, 0, kM / vl, kM / vv};
  if (!r.two_phase) return r;
  double d = 0, eta = 0, k = 0, hh = 0, cv = 0, cp = 0, w = 0;
  // The transport routine takes bar, hence p / 100 from kPa, and gives viscosity in micropascal
  // seconds, hence the 1e-6. Phase 1 goes with the liquid composition, phase 2 with the vapour's.
  REFRIGERANT_TRANSPORT_TP(p / 100, t, d, xl.data(), eta, k, 1);
  r.mu_l = eta * 1e-6;
  r.k_l = k;
  REFRIGERANT_TRANSPORT_TP(p / 100, t, d, xv.data(), eta, k, 2);
  r.mu_v = eta * 1e-6;
  REFRIGERANT_PROPERTIES_TV(5, t, vl, xl.data(), hh, cv, cp, w);
  // J/(mol K) over g/mol is J/(g K); the 1000 makes it J/(kg K).
  r.cp_l = cp / kM * 1000;
  return r;
}

// Shah (1979): h = h_lo [(1 - x)^0.8 + 3.8 x^0.76 (1 - x)^0.04 / pr^0.38], W/(m2 K).
double h_lo(const Point& c, double d, double g) {
  // The whole flow g is taken as liquid, with no (1 - x) factor. At x = 0 the bracket of the 1979
  // form is 1, so that form starts from this value.
  return 0.023 * std::pow(g * d / c.mu_l, 0.8) * std::pow(c.cp_l * c.mu_l / c.k_l, 0.4) * c.k_l / d;
}
double shah_1979(const Point& c, double pr, double d, double g) {
  return h_lo(c, d, g) * (std::pow(1 - c.x, 0.8) +
                          3.8 * std::pow(c.x, 0.76) * std::pow(1 - c.x, 0.04) / std::pow(pr, 0.38));
}

// Shah (2009), regimes I and II: h_I with the viscosity factor (mu_l / 14 mu_v)^n, plus the
// Nusselt term of gravity-driven condensation when J_g < 0.98 (Z + 0.263)^-0.62.
double shah_2009(const Point& c, double pr, double d, double g, bool& regime_two) {
  const double n = 0.0058 + 0.557 * pr;
  const double h1 = shah_1979(c, pr, d, g) * std::pow(c.mu_l / (14 * c.mu_v), n);
  // Needs 0 < x < 1. At 1017 kPa (pr about 0.25) z falls from about 1.74 at x = 0.2 to 0.19 at x =
  // 0.8, which raises the J_g limit from about 0.64 to 1.60.
  const double z = std::pow(1 / c.x - 1, 0.8) * std::pow(pr, 0.4);
  const double jg = c.x * g / std::sqrt(9.81 * d * c.rho_v * (c.rho_l - c.rho_v));
  regime_two = jg < 0.98 * std::pow(z + 0.263, -0.62);
  if (!regime_two) return h1;
  // Here only the liquid share of the flow counts, unlike in h_lo. It must stay above 0, as it is
  // raised to a negative power.
  const double re_ls = g * (1 - c.x) * d / c.mu_l;
  return h1 + 1.32 * std::pow(re_ls, -1.0 / 3) *
                  std::cbrt(c.rho_l * (c.rho_l - c.rho_v) * 9.81 * std::pow(c.k_l, 3) /
                            (c.mu_l * c.mu_l));
}

class CondensingCoefficients : public ::testing::Test {
 protected:
  void SetUp() override {
    cycle_test::set_up("r134a.fld");
    // The expected values use p / kPc, so the routines must see the same critical pressure.
    // Setting it before each test also undoes the zero that the refusal test stores.
    critical_point_data.critical_pressure = kPc;
  }
  // Saturated vapour and liquid enthalpies (states 5 and 6) at p.
  static void saturated(double p, double& h5, double& h6) {
    Comp x{1.0}, y{};
    double t = 0, vl = 0, vv = 0, cv = 0, cp = 0, w = 0;
    std::int32_t lerr = 0;
    REFRIGERANT_SAT_P(p, x.data(), y.data(), t, vl, vv, kCycleTrue, lerr);
    ASSERT_EQ(lerr, kCycleFalse);
    REFRIGERANT_PROPERTIES_TV(1, t, vl, x.data(), h6, cv, cp, w);
    REFRIGERANT_PROPERTIES_TV(1, t, vv, x.data(), h5, cv, cp, w);
  }
  Comp z{1.0};
};

TEST_F(CondensingCoefficients, FourPointMeansOfShahsTwoForms) {
  int regime_two_points = 0, regime_one_points = 0;
  for (double p : {700.0, 1017.0, 1600.0}) {
    double h5 = 0, h6 = 0;
    saturated(p, h5, h6);
    for (double d : {0.005, 0.008, 0.012}) {
      for (double g : {15.0, 50.0, 200.0, 600.0}) {
        SCOPED_TRACE("P " + std::to_string(p) + " D " + std::to_string(d) + " G " +
                     std::to_string(g));
        double mean79 = 0, mean09 = 0;
        for (int i = 1; i <= 4; ++i) {
          // At fixed pressure enthalpy is linear in quality, so the points fall at x = 0.2, 0.4,
          // 0.6 and 0.8, clear of both ends where the formulas break down.
          const Point c = point(h6 + 0.2 * i * (h5 - h6), p);
          ASSERT_TRUE(c.two_phase);
          EXPECT_NEAR(c.x, 0.2 * i, 1e-6);
          bool two = false;
          mean79 += 0.25 * shah_1979(c, p / kPc, d, g) / 1000;
          mean09 += 0.25 * shah_2009(c, p / kPc, d, g, two) / 1000;
          (two ? regime_two_points : regime_one_points) += 1;
        }
        // The routines return 0 in ierr on success, so it starts at -5 to show that they write it.
        int ierr = -5;
        ErrorText herr;
        EXPECT_LT(rel(CONDENSER_SHAH_HTC(z.data(), kM, h5, h6, p, p, d, g, ierr, herr), mean79),
                  2e-6);
        ASSERT_EQ(ierr, 0) << herr.view();
        ierr = -5;
        EXPECT_LT(
            rel(CONDENSING_HTC_TWO_REGIME(z.data(), kM, h5, h6, p, p, d, g, ierr, herr), mean09),
            2e-6);
        ASSERT_EQ(ierr, 0) << herr.view();
      }
    }
  }
  // The grid gives 3 x 3 x 4 x 4 = 144 points. Without these counts the comparison could pass with
  // one regime hardly visited.
  EXPECT_GT(regime_one_points, 20);
  EXPECT_GT(regime_two_points, 20);
}

TEST_F(CondensingCoefficients, PointsOutsideTheTwoPhasesRepeatTheOneBefore) {
  const double p = 1017.0;
  double h5 = 0, h6 = 0;
  saturated(p, h5, h6);
  // State 6 a subcooled liquid: 20 % of the way is still liquid (held 0), 40 % on are not.
  const double h6_sub = h6 - 0.3 * (h5 - h6);
  const double d = 0.008, g = 200.0;
  double expected = 0, held = 0;
  for (int i = 1; i <= 4; ++i) {
    const Point c = point(h6_sub + 0.2 * i * (h5 - h6_sub), p);
    // In units of h5 - h6 the points lie at -0.04, 0.22, 0.48 and 0.74 from h6. The first adds 0,
    // yet the sum is still divided by four.
    if (c.two_phase) held = shah_1979(c, p / kPc, d, g) / 1000;
    expected += 0.25 * held;
  }
  int ierr = -5;
  ErrorText herr;
  EXPECT_LT(rel(CONDENSER_SHAH_HTC(z.data(), kM, h5, h6_sub, p, p, d, g, ierr, herr), expected),
            2e-6);
  EXPECT_EQ(ierr, 0);
  // No two-phase point: 0, and the warnings stay as they were.
  pass_flags.condensation_mass_flux_warning = 2;
  // Arbitrary marks. The call below uses a mass flux of 1.0, under the 3.0 that raises code 1 in
  // the next test, so unchanged values show that the range check was not reached.
  pass_flags.condensation_mass_flux = 999.0;
  EXPECT_EQ(CONDENSING_HTC_TWO_REGIME(z.data(), kM, h6 - 3000, h6 - 4000, p, p, d, 1.0, ierr,
                                      herr),
            0.0);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(pass_flags.condensation_mass_flux_warning, 2);
  EXPECT_EQ(pass_flags.condensation_mass_flux, 999.0);
}

TEST_F(CondensingCoefficients, TwoRegimeFormSetsItsRangeWarnings) {
  const double p = 1017.0;
  double h5 = 0, h6 = 0;
  saturated(p, h5, h6);
  const double mu_l = point(h6 + 0.8 * (h5 - h6), p).mu_l;  // the last point's liquid
  struct Case {
    double g, d;
    int mass_flux_code, reynolds_code;
  };
  // The pairs bracket each limit: the mass flux code changes between 3 and 4 and between 820 and
  // 900, the Reynolds code between g d = 0.009 and 0.032 and between 10.8 and 24. The fourth case
  // raises one warning without the other.
  const Case cases[] = {{3.0, 0.003, 1, 1},    {4.0, 0.008, 0, 0},   {820.0, 0.008, 0, 0},
                        {900.0, 0.012, 2, 0},  {2000.0, 0.012, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.g);
    // -7 is none of the codes, so an in-range call has to write 0 itself.
    pass_flags.condensation_mass_flux_warning = -7;
    pass_flags.condensation_reynolds_warning = -7;
    int ierr = -5;
    ErrorText herr;
    CONDENSING_HTC_TWO_REGIME(z.data(), kM, h5, h6, p, p, c.d, c.g, ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.view();
    EXPECT_EQ(pass_flags.condensation_mass_flux_warning, c.mass_flux_code);
    EXPECT_EQ(pass_flags.condensation_mass_flux, c.mass_flux_code != 0 ? c.g : 0.0);
    EXPECT_EQ(pass_flags.condensation_reynolds_warning, c.reynolds_code);
    // Liquid-only Reynolds number, with the full mass flux and no quality factor.
    const double re = c.g * c.d / mu_l;
    if (c.reynolds_code != 0) {
      EXPECT_LT(rel(pass_flags.condensation_liquid_reynolds, re), 1e-9);
    } else {
      EXPECT_EQ(pass_flags.condensation_liquid_reynolds, 0.0);
    }
  }
}

TEST_F(CondensingCoefficients, RefuseWhatTheFormCannotTake) {
  const double p = 1017.0;
  double h5 = 0, h6 = 0;
  saturated(p, h5, h6);
  struct Bad {
    const char* what;
    double d, g, pc;
  };
  // Each case spoils one value and keeps the others usable, so the refusal can only come from that
  // one.
  const Bad bad[] = {{"no diameter", 0.0, 200.0, kPc},
                     {"no mass flux", 0.008, 0.0, kPc},
                     {"no critical pressure", 0.008, 200.0, 0.0}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    critical_point_data.critical_pressure = b.pc;
    for (auto routine : {CONDENSER_SHAH_HTC, CONDENSING_HTC_TWO_REGIME}) {
      // Starts at 0, the success value, so the 1 expected below must come from the routine.
      int ierr = 0;
      ErrorText herr;
      EXPECT_EQ(routine(z.data(), kM, h5, h6, p, p, b.d, b.g, ierr, herr), 0.0);
      EXPECT_EQ(ierr, 1);
    }
  }
}

}  // namespace
}  // namespace vapron
