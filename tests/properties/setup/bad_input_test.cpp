// Inputs that are not numbers through the reference state, the quality conversions and the
// characteristic curves: refused with the family's number (the curves by their T = 0), and
// nothing of the engine changed by them.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>

#include "properties/api.h"
#include "properties/storage.h"
#include "tests/properties/setup_support.h"

namespace vapron {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
using Composition = std::array<double, kMaxComponents>;
constexpr Composition kPure = {1.0};

double enthalpy(double t, double d) {
  double h = 0.0;
  ENTHALPY_TDX(t, d, kPure.data(), h);
  return h;
}

// A user reference state ("OTH") takes h0 and s0 at (t0, p0) into every offset: a value that
// is no number made every enthalpy and entropy NaN with ierr 0.
TEST(BadSetupInput, ReferenceStateRefusesValuesThatAreNoNumber) {
  const setup_test::Result r = setup_test::setup({setup_test::fluid("r134a.fld")}, "IIR");
  ASSERT_EQ(r.ierr, 0) << r.herr;
  const double before = enthalpy(300.0, 1.0);
  struct Case {
    const char* what;
    double h0, s0, t0, p0;
    std::string herr;
  };
  const Case cases[] = {
      {"h0", kNaN, 0.0, 273.15, -1.0,
       "[SETREF error 119] enthalpy must be a finite number; h =         NaN J/mol"},
      {"s0", 0.0, kInf, 273.15, -1.0,
       "[SETREF error 119] entropy must be a finite number; s =    Infinity J/(mol K)"},
      {"t0", 0.0, 0.0, kNaN, -1.0,
       "[SETREF error 119] temperature must be a finite number; T =         NaN K"},
      {"p0", 0.0, 0.0, 273.15, -kInf,
       "[SETREF error 119] pressure must be a finite number; P =   -Infinity kPa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelCode hrf("OTH");
    int ierr = 0;
    ErrorText herr;
    SETREF(hrf, 1, kPure.data(), c.h0, c.s0, c.t0, c.p0, ierr, herr);
    EXPECT_EQ(ierr, 119);
    EXPECT_EQ(std::string(herr.message()), c.herr);
    EXPECT_EQ(enthalpy(300.0, 1.0), before);
  }
}

// A quality out of range passes unconverted with warning -19; one that is no number, or a
// phase composition that is none, is its error.
TEST(BadSetupInput, QualityConversionsRefuseValuesThatAreNoNumber) {
  const setup_test::Result r = setup_test::setup({setup_test::fluid("r134a.fld")});
  ASSERT_EQ(r.ierr, 0) << r.herr;
  Composition z_nan = kPure;
  z_nan[0] = kNaN;
  struct Case {
    const char* what;
    bool to_mass;
    double q;
    const Composition* vapour;
    int ierr;
    std::string herr;
  };
  const Case cases[] = {
      {"QMASS q", true, kNaN, &kPure, 19,
       "[QMASS error  19] quality must be a finite number; q =         NaN"},
      {"QMOLE q", false, kInf, &kPure, 19,
       "[QMOLE error  19] quality must be a finite number; q =    Infinity"},
      {"QMASS vapour", true, 0.5, &z_nan, 19,
       "[QMASS error  19] composition must be finite mole fractions; x(  1) =         NaN"},
      {"QMASS out of range", true, 1.5, &kPure, -19,
       "[QMASS warning 19] input quality out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Composition a{}, b{};
    double q_out = 0.0, wl = 0.0, wv = 0.0;
    int ierr = 0;
    ErrorText herr;
    (c.to_mass ? QMASS : QMOLE)(c.q, kPure.data(), c.vapour->data(), q_out, a.data(), b.data(),
                                wl, wv, ierr, herr);
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_EQ(std::string(herr.message()), c.herr);
  }
}

// The curves report every failure by T = 0 with a clear pair; a density or composition that is
// no number is one, and so is a Newton step to T <= 0.
TEST(BadSetupInput, CharacteristicCurvesGiveZeroForValuesThatAreNoNumber) {
  const setup_test::Result r = setup_test::setup({setup_test::fluid("r134a.fld")});
  ASSERT_EQ(r.ierr, 0) << r.herr;
  using Curve = void (*)(double, const double*, double&, int&, ErrorText&);
  const Curve curves[] = {IDEAL_CURVE_TEMPERATURE, BOYLE_CURVE_TEMPERATURE,
                          JOULE_THOMSON_INVERSION_TEMPERATURE, JOULE_INVERSION_TEMPERATURE};
  Composition z_nan = kPure;
  z_nan[0] = kNaN;
  for (const Curve curve : curves) {
    for (const double d : {kNaN, kInf, -kInf}) {
      double t = 0.0;
      int ierr = 5;
      ErrorText herr("stale");
      curve(d, kPure.data(), t, ierr, herr);
      EXPECT_EQ(t, 0.0);
      EXPECT_EQ(ierr, 0);
      EXPECT_TRUE(herr.is_blank());
    }
    double t = 0.0;
    int ierr = 0;
    ErrorText herr;
    curve(1.0, z_nan.data(), t, ierr, herr);
    EXPECT_EQ(t, 0.0);
    t = kNaN;
    curve(1.0, kPure.data(), t, ierr, herr);
    EXPECT_EQ(t, 0.0);
  }
}

}  // namespace
}  // namespace vapron
