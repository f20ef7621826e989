// Characteristic curves: at the temperature returned the curve's defining condition holds,
// checked by finite differences of the pressure; and the cylinder filling ratio of a library
// fluid whose file is given a user-calculation section.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "properties/api.h"
#include "properties/storage.h"
#include "tests/properties/setup_support.h"

namespace vapron {
namespace {

using Composition = std::array<double, kMaxComponents>;
constexpr Composition kPure = {1.0};

double pressure(double t, double d) {
  double p = 0;
  PRESSURE_TDX(t, d, kPure.data(), p);
  return p;
}

// Central differences of the pressure, with steps small against the curvature of P.
double dp_dt(double t, double d) {
  const double h = 1e-4 * t;
  return (pressure(t + h, d) - pressure(t - h, d)) / (2 * h);
}
double dp_dd(double t, double d) {
  const double h = 1e-5 * d;
  return (pressure(t, d + h) - pressure(t, d - h)) / (2 * h);
}
double z_factor(double t, double d) {
  return pressure(t, d) / (d * component_constants.gas_constant[1] * t);
}

using CurveRoutine = void (*)(double, const double*, double&, int&, ErrorText&);

struct CurveCase {
  const char* name;
  CurveRoutine routine;
};

const CurveCase kCurves[] = {
    {"ideal", IDEAL_CURVE_TEMPERATURE},
    {"Boyle", BOYLE_CURVE_TEMPERATURE},
    {"Joule-Thomson inversion", JOULE_THOMSON_INVERSION_TEMPERATURE},
    {"Joule inversion", JOULE_INVERSION_TEMPERATURE},
};

// Each curve's condition as a residual relative to its natural scale; zero on the curve.
double condition(const std::string& curve, double t, double d) {
  const double p = pressure(t, d), rt = component_constants.gas_constant[1] * t;
  if (curve == "ideal") return z_factor(t, d) - 1.0;
  if (curve == "Boyle") {
    const double h = 1e-4 * d;
    return d * (z_factor(t, d + h) - z_factor(t, d - h)) / (2 * h);
  }
  // T (dP/dT)_D = D (dP/dD)_T: the Joule-Thomson coefficient vanishes.
  if (curve == "Joule-Thomson inversion") return (t * dp_dt(t, d) - d * dp_dd(t, d)) / (d * rt);
  // (dP/dT)_D = P/T: (du/dv)_T = T (dP/dT)_v - P vanishes.
  return (t * dp_dt(t, d) - p) / (d * rt);
}

TEST(CharacteristicCurves, ConditionHoldsAtTheReturnedTemperature) {
  struct Fluid {
    const char* file;
    double densities[3];  // mol/L
  };
  const Fluid fluids[] = {{"nitrogen.fld", {1.0, 5.0, 12.0}}, {"co2.fld", {1.0, 6.0, 12.0}}};
  for (const Fluid& f : fluids) {
    setup_test::no_pending_requests();
    const setup_test::Result r = setup_test::setup({setup_test::fluid(f.file)}, "NA");
    ASSERT_EQ(r.ierr, 0) << r.herr;
    for (const CurveCase& c : kCurves) {
      for (const double d : f.densities) {
        SCOPED_TRACE(std::string(f.file) + " " + c.name + " D = " + std::to_string(d));
        double t = 0;
        int ierr = 7;
        ErrorText herr("left over");
        c.routine(d, kPure.data(), t, ierr, herr);
        EXPECT_EQ(ierr, 0);
        EXPECT_TRUE(herr.is_blank());
        ASSERT_GT(t, 0.0);
        // Finite differences carry about 1e-8 of the pressure scale.
        EXPECT_NEAR(condition(c.name, t, d), 0.0, 1e-6);
      }
    }
  }
}

// The Joule-Thomson coefficient of the property set vanishes on the inversion curve.
TEST(CharacteristicCurves, JouleThomsonCoefficientVanishesOnTheInversionCurve) {
  setup_test::no_pending_requests();
  ASSERT_EQ(setup_test::setup({setup_test::fluid("nitrogen.fld")}, "NA").ierr, 0);
  for (const double d : {2.0, 8.0}) {
    SCOPED_TRACE(d);
    double t = 0;
    int ierr = 0;
    ErrorText herr;
    JOULE_THOMSON_INVERSION_TEMPERATURE(d, kPure.data(), t, ierr, herr);
    ASSERT_GT(t, 0.0);
    double p = 0, e = 0, h = 0, s = 0, cv = 0, cp = 0, w = 0, hjt = 0;
    PROPERTIES_TDX(t, d, kPure.data(), p, e, h, s, cv, cp, w, hjt);
    // 1e-9 K/kPa against about 2e-3 K/kPa of the gas away from the curve.
    EXPECT_NEAR(hjt, 0.0, 1e-9);
  }
}

// Start values: 0 asks for the automatic start in every routine; a negative start is replaced
// by the Boyle and Joule routines, kept as given by the other two (the Joule-Thomson routine
// returns it unchanged; the ideal curve finds no derivative at a negative tau and fails).
// A failure returns 0.
TEST(CharacteristicCurves, StartValuesAndFailures) {
  setup_test::no_pending_requests();
  ASSERT_EQ(setup_test::setup({setup_test::fluid("nitrogen.fld")}, "NA").ierr, 0);
  const double d = 5.0;
  for (const CurveCase& c : kCurves) {
    SCOPED_TRACE(c.name);
    double automatic = 0, from_negative = -5.0;
    int ierr = 0;
    ErrorText herr;
    c.routine(d, kPure.data(), automatic, ierr, herr);
    c.routine(d, kPure.data(), from_negative, ierr, herr);
    const std::string name = c.name;
    if (name == "Boyle" || name == "Joule inversion")
      EXPECT_NEAR(from_negative, automatic, 1e-9 * automatic);
    else if (name == "Joule-Thomson inversion")
      EXPECT_EQ(from_negative, -5.0);
    else
      EXPECT_EQ(from_negative, 0.0);
    // No state at zero density.
    double t = 300.0;
    c.routine(0.0, kPure.data(), t, ierr, herr);
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(ierr, 0);
  }
}

// ---- cylinder filling ratio ----

// A copy of a library fluid file with a user-calculation section before its end mark.
std::string with_user_section(const std::string& fluid, int enabled, double factor) {
  std::ifstream in(setup_test::fluid(fluid));
  std::stringstream text;
  text << in.rdbuf();
  std::string content = text.str();
  const std::string section =
      "#AUX               !user-defined calculation\n"
      "UNF  cylinder filling ratio\n"
      "?three unused values, the first coefficient, the switch, the count, the coefficients\n"
      "!end of info\n"
      "0.0\n0.0\n0.0\n1.0\n" +
      std::to_string(enabled) + "\n1\n" + std::to_string(factor) +
      "\n!-------------------------------------------------------------------------------\n";
  const std::size_t end = content.find("@END");
  EXPECT_NE(end, std::string::npos);
  content.insert(end, section);
  const std::string path =
      testing::TempDir() + "/filling_" + std::to_string(enabled) + "_" + fluid;
  std::ofstream(path) << content;
  return path;
}

constexpr double kWater = 999.10262;  // kg/m3, the divisor of the ratio

double liquid_density(double t) {
  Composition xl{}, xv{};
  double p = 0, dl = 0, dv = 0;
  int ierr = 0;
  ErrorText herr;
  SATT(t, kPure.data(), 1, p, dl, dv, xl.data(), xv.data(), ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.message();
  return dl;
}

struct Filling {
  double p, ratio;
  int ierr;
  std::string herr;
};

Filling filling_ratio(double p) {
  Filling f{p, 0.0, 0, ""};
  ErrorText herr;
  CYLINDER_FILLING_RATIO(kPure.data(), f.p, f.ratio, f.ierr, herr);
  f.herr = std::string(herr.message());
  return f;
}

// R134a (Tc = 101 C): the smaller of the liquid at 60 C and 0.95 of the liquid at 50 C, times
// the file's factor; the test pressure is replaced by the vapour pressure at 65 C.
TEST(CylinderFillingRatio, FluidAboveSixtyFiveCelsiusUsesTheSaturatedLiquid) {
  setup_test::no_pending_requests();
  const std::string file = with_user_section("r134a.fld", 1, 0.5);
  ASSERT_EQ(setup_test::setup({file}, "NA").ierr, 0);
  const double m = component_constants.wmas[1];
  const Filling f = filling_ratio(1.0);
  EXPECT_EQ(f.ierr, 0) << f.herr;
  Composition xl{}, xv{};
  double p65 = 0, dl = 0, dv = 0;
  int ierr = 0;
  ErrorText herr;
  SATT(338.15, kPure.data(), 1, p65, dl, dv, xl.data(), xv.data(), ierr, herr);
  EXPECT_NEAR(f.p, p65, 1e-9 * p65);
  const double expected =
      0.5 * m * std::min(liquid_density(333.15), 0.95 * liquid_density(323.15)) / kWater;
  EXPECT_NEAR(f.ratio, expected, 1e-12 * expected);
  // About 1.05 kg of R134a per litre, 0.95 of the liquid at 50 C, halved by the factor.
  EXPECT_NEAR(f.ratio, 0.5 * 1.05, 0.02);
}

// CO2 (Tc = 31 C): the density at 65 C and the test pressure, which must exceed the pressure
// the saturation routine gives at 65 C (its critical pressure there).
TEST(CylinderFillingRatio, FluidBelowSixtyFiveCelsiusUsesTheTestPressure) {
  setup_test::no_pending_requests();
  const std::string file = with_user_section("co2.fld", 1, 1.0);
  ASSERT_EQ(setup_test::setup({file}, "NA").ierr, 0);
  const double m = component_constants.wmas[1], pc = component_constants.pcrit[1];

  const Filling above = filling_ratio(25000.0);
  EXPECT_GE(above.ierr, 0) << above.herr;
  EXPECT_EQ(above.p, 25000.0);
  Composition x{}, y{};
  double d = 0, dl = 0, dv = 0, q = 0, e = 0, h = 0, s = 0, cv = 0, cp = 0, w = 0;
  int ierr = 0;
  ErrorText herr;
  TPFLSH(338.15, 25000.0, kPure.data(), d, dl, dv, x.data(), y.data(), q, e, h, s, cv, cp, w,
         ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.message();
  EXPECT_NEAR(pressure(338.15, d), 25000.0, 1e-7 * 25000.0);
  EXPECT_NEAR(above.ratio, m * d / kWater, 1e-12 * above.ratio);

  const Filling below = filling_ratio(5000.0);
  EXPECT_EQ(below.ierr, -1);
  EXPECT_EQ(below.herr, "Test pressure must exceed saturation pressure at 65 C");
  EXPECT_EQ(below.ratio, -999.0);
  EXPECT_NEAR(below.p, pc, 1e-12 * pc);
}

TEST(CylinderFillingRatio, FileWithoutPermissionIsRefused) {
  for (const std::string& file :
       {setup_test::fluid("r134a.fld"), with_user_section("r134a.fld", 0, 1.0)}) {
    SCOPED_TRACE(file);
    setup_test::no_pending_requests();
    ASSERT_EQ(setup_test::setup({file}, "NA").ierr, 0);
    const Filling f = filling_ratio(5000.0);
    EXPECT_EQ(f.ierr, 1);
    EXPECT_EQ(f.herr, "User defined calculations not permitted for this fluid");
    EXPECT_EQ(f.ratio, 0.0);
    EXPECT_EQ(f.p, 0.0);
  }
}

}  // namespace
}  // namespace vapron
