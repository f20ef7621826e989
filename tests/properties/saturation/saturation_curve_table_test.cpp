// The saturation-curve table: its start values against the equation's own equilibrium states
// over the whole curve, its inversion at a pressure, and its reset with a new setup.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "properties/api.h"
#include "properties/saturation/saturation_curve_table.h"
#include "properties/storage.h"
#include "tests/properties/saturation/saturation_fixture.h"
#include "tests/properties/setup_support.h"

namespace vapron::saturation_test {
namespace {

double rel(double a, double b) { return std::abs(a / b - 1.0); }

// Every fluid of the library: at temperatures between the table's nodes from the triple point
// to 0.99 Tc the start values are within 1e-10 of the equilibrium (3e-9 at the lowest
// pressures, below 1e-6 kPa near the triple points of propane and isopentane), and so is the
// temperature of a vapour pressure.
TEST(SaturationCurveTable, StartsMatchTheEquilibriumOfEveryFluid) {
  for (const std::string& fluid : setup_test::library_fluid_names()) {
    SCOPED_TRACE(fluid);
    if (!set_up(fluid)) continue;
    const double tc = component_constants.tcrit[1];
    const double t_low = std::max(component_constants.ttpn[1], component_constants.tmeos[1]);
    saturation::CurveStart mid;
    const bool reached = saturation::curve_start_at_temperature(1, 0.5 * (t_low + tc), mid);
    const SaturationCurveTable& table = saturation_curve_table.get();
    EXPECT_EQ(reached, table.status == SaturationCurveTable::Status::ready);
    if (special_mixture_flags->pseudo_pure[1] != 0) {
      EXPECT_NE(table.status, SaturationCurveTable::Status::ready);
      continue;
    }
    ASSERT_EQ(table.status, SaturationCurveTable::Status::ready);
    const double s_low = table.piece[0].s_low;
    const double s_high = table.piece[static_cast<std::size_t>(table.pieces - 1)].s_high;
    EXPECT_NEAR(tc * (1.0 - s_high * s_high), t_low, 1e-9 * t_low);
    EXPECT_NEAR(tc * (1.0 - s_low * s_low), 0.99 * tc, 1e-9 * tc);
    double worst_t = 0.0, worst_p = 0.0;
    for (int k = 0; k < 60; ++k) {
      const double s = s_low + (s_high - s_low) * (k + 0.31) / 60.0;
      const double t = tc * (1.0 - s * s);
      SCOPED_TRACE("T = " + std::to_string(t));
      double p = 0.0, dl = 0.0, dv = 0.0;
      ASSERT_TRUE(saturation::equilibrium_at_temperature(1, t, p, dl, dv));
      saturation::CurveStart at_t, at_p;
      ASSERT_TRUE(saturation::curve_start_at_temperature(1, t, at_t));
      ASSERT_TRUE(saturation::curve_start_at_pressure(1, p, at_p));
      worst_p = std::max({worst_p, rel(at_t.p, p), rel(at_t.dl, dl), rel(at_t.dv, dv)});
      worst_t = std::max(worst_t, rel(at_p.t, t));
    }
    EXPECT_LT(worst_p, fluid == "propane" || fluid == "isopentane" ? 1e-8 : 1e-10);
    EXPECT_LT(worst_t, 1e-10);
  }
}

// Outside the table there are no start values, and the callers' own stand.
TEST(SaturationCurveTable, NoStartsBeyondItsEnds) {
  ASSERT_TRUE(set_up("r134a"));
  const double tc = component_constants.tcrit[1];
  saturation::CurveStart c;
  EXPECT_FALSE(saturation::curve_start_at_temperature(1, 0.995 * tc, c));
  EXPECT_FALSE(saturation::curve_start_at_temperature(1, component_constants.ttpn[1] - 1.0, c));
  EXPECT_FALSE(saturation::curve_start_at_pressure(1, 0.99 * component_constants.pcrit[1], c));
  EXPECT_FALSE(saturation::curve_start_at_pressure(1, -1.0, c));
  EXPECT_FALSE(saturation::curve_start_at_temperature(1, std::nan(""), c));
  // The saturated states just inside and beyond the table's ends are still those of the
  // equation (the triple point of R134a, 169.85 K, 0.38956 kPa).
  const Saturation low = satt(169.85, 1);
  ASSERT_EQ(low.ierr, 0) << low.herr;
  EXPECT_NEAR(low.p, 0.38956, 1e-4);
  EXPECT_EQ(satt(0.995 * tc, 1).ierr, 0);
  EXPECT_EQ(satp(0.99 * component_constants.pcrit[1], 1).ierr, 0);
}

// A new setup throws the table away: the next fluid's starts are its own.
TEST(SaturationCurveTable, NewSetupBuildsTheNewFluidsTable) {
  struct Case {
    const char* fluid;
    double t, p;  // a saturation state of the check tables, K and kPa
  } cases[] = {{"r134a", 251.5947866, 124.0485399},
               {"propane", 284.5805063, 662.7664459},
               {"r134a", 312.9033766, 1009.885751}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fluid);
    ASSERT_TRUE(set_up(c.fluid));
    saturation::CurveStart s;
    ASSERT_TRUE(saturation::curve_start_at_temperature(1, c.t, s));
    EXPECT_NEAR(s.p, c.p, 1e-6 * c.p);
    ASSERT_TRUE(saturation::curve_start_at_pressure(1, c.p, s));
    EXPECT_NEAR(s.t, c.t, 1e-6 * c.t);
  }
}

// A coefficient written through PASSCMN changes the equation: the table is thrown away, and
// SATT's start and result follow the new equation.
TEST(SaturationCurveTable, AWrittenCoefficientBuildsTheTableAgain) {
  ASSERT_TRUE(set_up("r134a"));
  const double t = 280.0;
  saturation::CurveStart before;
  ASSERT_TRUE(saturation::curve_start_at_temperature(1, t, before));
  std::array<double, 200> arr{};
  PathText hstr;
  int ilng = 0, ierr = 0;
  double dbl = 0.0;
  ErrorText herr;
  PASSCMN("afeq", 0, 1, 0, hstr, ilng, dbl, arr, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.message();
  arr[0] *= 1.001;
  PASSCMN("afeq", 1, 1, 0, hstr, ilng, dbl, arr, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.message();
  EXPECT_NE(saturation_curve_table->status, SaturationCurveTable::Status::ready);

  // The equal-Gibbs state of the changed equation, from SATT's own iteration.
  saturation::CurveStart after;
  ASSERT_TRUE(saturation::curve_start_at_temperature(1, t, after));
  EXPECT_GT(rel(after.p, before.p), 1e-5);
  double p = 0.0, dl = 0.0, dv = 0.0;
  ASSERT_TRUE(saturation::equilibrium_at_temperature(1, t, p, dl, dv));
  EXPECT_LT(rel(after.p, p), 1e-9);
  double a = 0.0, gl = 0.0, gv = 0.0, pl = 0.0, pv = 0.0;
  HELMHOLTZ_GIBBS_TDX(t, dl, kPure.data(), a, gl);
  HELMHOLTZ_GIBBS_TDX(t, dv, kPure.data(), a, gv);
  PRESSURE_TDX(t, dl, kPure.data(), pl);
  PRESSURE_TDX(t, dv, kPure.data(), pv);
  EXPECT_LT(std::abs(gl - gv), 1e-6);
  EXPECT_LT(rel(pl, p), 1e-8);
  EXPECT_LT(rel(pv, p), 1e-8);
  ASSERT_TRUE(set_up("r134a"));  // the file's coefficients again
}

}  // namespace
}  // namespace vapron::saturation_test
