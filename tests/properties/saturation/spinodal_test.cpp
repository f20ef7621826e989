// Spinodals, their tables, the critical point of the equation of state, MAXWELL and the
// saturation-line heat capacities.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>

#include "properties/api.h"
#include "properties/saturation/spinodal_table.h"
#include "properties/storage.h"
#include "tests/properties/saturation/saturation_fixture.h"

namespace vapron::saturation_test {
namespace {

struct Spinodal {
  double d = 0.0;
  int ierr = 0;
  std::string herr;
};

Spinodal spinodal(bool liquid, double t, double start = 0.0) {
  Spinodal s;
  s.d = start;
  ErrorText herr;
  (liquid ? LIQSPNDL : VAPSPNDL)(t, kPure.data(), s.d, s.ierr, herr);
  s.herr = std::string(herr.message());
  return s;
}

double d2p_drho2(double t, double d) {
  double g = 0.0;
  D2P_DRHO2_TDX(t, d, kPure.data(), g);
  return g;
}

constexpr double kTc = 374.21, kDc = 5.017053;  // R134a

class Spinodals : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(set_up("r134a")); }
};

// dP/dD vanishes, as a minimum of the pressure on the liquid side and a maximum on the vapour
// side, between the coexisting densities.
TEST_F(Spinodals, LieWhereTheIsothermTurnsBetweenTheSaturatedDensities) {
  for (double t : {180.0, 250.0, 320.0, 370.0, 374.0}) {
    SCOPED_TRACE("T = " + std::to_string(t));
    const Spinodal l = spinodal(true, t), v = spinodal(false, t);
    ASSERT_EQ(l.ierr, 0) << l.herr;
    ASSERT_EQ(v.ierr, 0) << v.herr;
    const Saturation s = satt(t, 1);
    EXPECT_GT(s.dl, l.d);
    EXPECT_GT(l.d, kDc);
    EXPECT_GT(kDc, v.d);
    EXPECT_GT(v.d, s.dv);
    const double scale = dp_drho(t, s.dl);
    EXPECT_LT(std::abs(dp_drho(t, l.d)), 1e-9 * scale);
    EXPECT_LT(std::abs(dp_drho(t, v.d)), 1e-9 * scale);
    EXPECT_GT(d2p_drho2(t, l.d), 0.0);
    EXPECT_LT(d2p_drho2(t, v.d), 0.0);
  }
}

TEST_F(Spinodals, AboveTheCriticalTemperatureError121) {
  const Spinodal at = spinodal(true, kTc);
  EXPECT_EQ(at.ierr, 0) << at.herr;
  EXPECT_NEAR(at.d, kDc, 0.1);
  const Spinodal above = spinodal(false, kTc + 1e-6, 1.25);
  EXPECT_EQ(above.ierr, 121);
  EXPECT_EQ(above.d, 1.25) << "the density is left as it came";
  EXPECT_EQ(above.herr,
            "[VAPSPNDL error 121] temperature input to spinodal routine is greater than "
            "critical temperature; T =  374.21 K, Tcrit =  374.21 K.");
}

TEST_F(Spinodals, TablesRunFromTheTriplePointToTheCriticalPointAndSetupEmptiesThem) {
  int ierr = 0;
  ErrorText herr;
  SETLSPNDL(1, ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.message();
  SETVSPNDL(1, ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.message();
  const SpinodalTable& table = *spinodal_table;
  EXPECT_EQ(table.liquid_count, 1000);
  EXPECT_GT(table.vapour_count, 990);
  EXPECT_EQ(table.liquid_temperature[0], 169.85);
  EXPECT_NEAR(table.liquid_temperature[999], kTc, 1e-9);
  for (int k = 1; k < table.vapour_count; ++k)
    ASSERT_GT(table.vapour_temperature[k], table.vapour_temperature[k - 1]);
  // Between the points the spline stands for the spinodal.
  for (const auto& [t, liquid] : {std::pair{260.1234, true}, {300.4321, false}}) {
    const auto n = static_cast<std::size_t>(liquid ? table.liquid_count : table.vapour_count);
    const auto& tt = liquid ? table.liquid_temperature : table.vapour_temperature;
    const auto& dd = liquid ? table.liquid_density : table.vapour_density;
    const auto& y2 = liquid ? table.liquid_second_derivative : table.vapour_second_derivative;
    double d = 0.0;
    CSPLNVAL(static_cast<int>(n), std::span(tt).first(n), std::span(dd).first(n),
             std::span(y2).first(n), t, d, ierr, herr);
    EXPECT_LT(relative(d, spinodal(liquid, t).d), 1e-7);
  }

  SETLSPNDL(0, ierr, herr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(herr.message(), "[SETLSPNDL error 1] SETLSPNDL can handle pure fluids only");
  SETVSPNDL(2, ierr, herr);
  EXPECT_EQ(ierr, 1);

  // A named-variable write may change the equation: the tables go, as with a new setup.
  PathText hstr;
  int ilng = 0;
  double tc = 0.0;
  PASSCMN("tcrit", 0, 1, 0, hstr, ilng, tc, {}, ierr, herr);
  PASSCMN("tcrit", 1, 1, 0, hstr, ilng, tc, {}, ierr, herr);
  // The reset shows at the next use of the table.
  EXPECT_EQ(spinodal_table->liquid_count, 0);
  SETLSPNDL(1, ierr, herr);
  ASSERT_TRUE(set_up("propane"));
  EXPECT_EQ(spinodal_table->liquid_count, 0);
  EXPECT_EQ(spinodal_table->vapour_count, 0);
  EXPECT_EQ(spinodal(true, 300.0).ierr, 0);
}

TEST_F(Spinodals, TheCriticalPointOfTheEquationHasFlatAndInflectedIsotherm) {
  double d = 0.0, p = 0.0, t = 0.0;
  int ierr = 0;
  ErrorText herr;
  EOS_CRITICAL_POINT(kPure.data(), d, p, t, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.message();
  EXPECT_NEAR(t, kTc, 0.02);
  EXPECT_NEAR(d, kDc, 0.05);
  EXPECT_LT(std::abs(dp_drho(t, d)), 1e-6);
  EXPECT_LT(std::abs(d2p_drho2(t, d)), 1e-4);
  double pc = 0.0;
  PRESSURE_TDX(t, d, kPure.data(), pc);
  EXPECT_EQ(p, pc);

  double dd = 5.5;
  const double inflection = INFLECTION_DENSITY(kPure.data(), 380.0, dd);
  EXPECT_LT(std::abs(d2p_drho2(380.0, inflection)), 1e-6);
  EXPECT_EQ(dd, inflection);

  // The r114 file states 418.83 K; its equation, and the check tables that come from it, put
  // the critical point near 420.61 K (their last saturated state lies at 420.5877 K).
  ASSERT_TRUE(set_up("r114"));
  EOS_CRITICAL_POINT(kPure.data(), d, p, t, ierr, herr);
  EXPECT_EQ(ierr, 0);
  EXPECT_NEAR(t, 420.61, 0.01);
}

}  // namespace
}  // namespace vapron::saturation_test
