/*
 * Tests three calculations: counting atoms in a formula text, scaling a composition to a sum of
 * one, and finding the density at which a property takes a given value. The density tests set up
 * real fluid files first, because the solver works on the globally installed model, and then check
 * its answer by evaluating the property again at the density found. Tests that change global
 * tables save them and put them back at the end.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "properties/api.h"
#include "properties/eos/mixture_models.h"
#include "properties/storage.h"
#include "tests/properties/setup_support.h"

namespace vapron {
namespace {

using setup_test::fluid;
using setup_test::setup;

// Members not named in a case stay 0, so comparing two values also proves that no other element
// was counted.
struct Atoms {
  double c = 0, h = 0, o = 0, n = 0, s = 0, he = 0, ar = 0, cl = 0, f = 0;
  bool operator==(const Atoms&) const = default;
};

// Lets the test framework print both sets of counts when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Atoms& a) {
  return os << "C" << a.c << " H" << a.h << " O" << a.o << " N" << a.n << " S" << a.s << " He"
            << a.he << " Ar" << a.ar << " Cl" << a.cl << " F" << a.f;
}

TEST(Species, CountsTheAtomsOfAFormula) {
  // "CCl2F2" and "He" need the two-letter symbols to be matched before "C" and "H". Text from "!"
  // on is ignored, and a formula in braces is taken out of the text around it. On an error the
  // atoms read so far stay: "CH4Xe" returns 2 with C1 H4.
  const struct {
    const char* formula;
    Atoms atoms;
    int ierr;
  } cases[] = {
      {"CH4", {.c = 1, .h = 4}, 0},
      {"C2H6O", {.c = 2, .h = 6, .o = 1}, 0},
      {"CCl2F2", {.c = 1, .cl = 2, .f = 2}, 0},
      {"C10H22", {.c = 10, .h = 22}, 0},
      {"He", {.he = 1}, 0},
      {"NH3", {.h = 3, .n = 1}, 0},
      {"SF6", {.s = 1, .f = 6}, 0},
      {"Ar", {.ar = 1}, 0},
      {"C3H8 ! propane", {.c = 3, .h = 8}, 0},
      {"R-134a {C2H2F4} refrigerant", {.c = 2, .h = 2, .f = 4}, 0},
      {"{CO2", {.c = 1, .o = 2}, 0},  // no closing brace: the rest is read
      {"CH3OH", {.c = 1, .h = 3, .o = 1}, 1},  // H twice; what was read stays
      {"XeF2", {}, 2},
      {"CH4Xe", {.c = 1, .h = 4}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    Atoms a;
    int ierr = -1;
    ErrorText herr("stale");
    SPECIES(1, c.formula, a.c, a.h, a.o, a.n, a.s, a.he, a.ar, a.cl, a.f, ierr, herr);
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_EQ(a, c.atoms);
    if (c.ierr == 1) {
      // This message carries a NUL right after its text, so the raw field is compared up to and
      // including that character.
      const std::string text = std::string("[SPECIES error 1] Error in chemical formula") + '\0';
      EXPECT_EQ(herr.full().substr(0, text.size()), text);
    } else if (c.ierr == 2) {
      EXPECT_EQ(herr.view(), "[SPECIES error 2] Unknown species in chemical formula");
    } else {
      EXPECT_TRUE(herr.is_blank());
    }
  }
}

TEST(Species, BlankFormulaTakesTheComponentsFormulaLine) {
  LongText& line = component_header_texts.chemical_formula[7];
  const LongText saved = line;
  line.assign("CO2");
  Atoms a;
  int ierr = -1;
  ErrorText herr;
  SPECIES(7, "   ", a.c, a.h, a.o, a.n, a.s, a.he, a.ar, a.cl, a.f, ierr, herr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(a, (Atoms{.c = 1, .o = 2}));
  // With the component's line blank as well, the result is no atoms and no error. The variables
  // still hold CO2 from the first call, so this also shows that the counts are reset.
  line.blank();
  SPECIES(7, "", a.c, a.h, a.o, a.n, a.s, a.he, a.ar, a.cl, a.f, ierr, herr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(a, Atoms{});
  line = saved;
}

TEST(NormalizeComposition, DividesByTheSumOfTheComponents) {
  const int nc = component_selection.nc;
  component_selection.nc = 2;
  // Only the first nc = 2 entries are summed: 0.2 / 0.4 = 0.5. Counting the third as well would
  // give 0.2 / 1.1.
  std::array<double, kMaxComponents> x = {0.2, 0.2, 0.7};
  NORMALIZE_COMPOSITION(x.data());
  EXPECT_EQ(x[0], 0.5);
  EXPECT_EQ(x[1], 0.5);
  EXPECT_EQ(x[2], 0.7);  // beyond nc
  // A zero sum must not be divided by: the result would be NaN, which fails the comparisons with
  // 0.
  std::array<double, kMaxComponents> zeros{};
  NORMALIZE_COMPOSITION(zeros.data());
  EXPECT_EQ(zeros[0], 0.0);
  EXPECT_EQ(zeros[1], 0.0);
  component_selection.nc = nc;
}

struct Root {
  double t = 0, p = 0, d = 0, value = 0;
  int ierr = -1;
  std::string herr;
};

// The density goes both ways: d is the solver's starting point on entry and the density found on
// return. The codes say what a and b mean: "TP" passes temperature and pressure, while "T " passes
// the temperature and the target value of hprop.
Root rootfind(double a, double b, const char* hcodes, const char* hprop, int nderiv, double d,
              const std::array<double, kMaxComponents>& x = {1.0}) {
  Root r;
  r.d = d;
  ErrorText herr;
  ROOTFIND(a, b, x.data(), 0.0, FixedText<2>(hcodes), FixedText<2>(hprop), nderiv, r.t, r.p, r.d,
           r.value, r.ierr, herr);
  r.herr = std::string(herr.message());
  return r;
}

class StateFinder : public testing::Test {
 protected:
  // A fatal failure here skips the test body, so no test runs the solver without argon set up.
  void SetUp() override { ASSERT_EQ(setup({fluid("argon.fld")}, "NA").ierr, 0); }
};

// The densities of argon's check table (published values) at their temperature and pressure.
TEST_F(StateFinder, DensityAtGivenPressure) {
  // The starts lie on the same side of the critical density (about 13.4) as the answers, for
  // example 30 for a liquid at 32.05. The lower-case codes in the vapour row must work like the
  // upper-case ones.
  const struct {
    const char* state;
    double t, rho, p, start;
    const char *hcodes, *hprop;
  } cases[] = {
      {"liquid", 105.4809, 32.05299149, 1466.272333, 30.0, "TP", "P "},
      {"vapour", 135.6183, 1.345965993, 1311.008669, 1.0, "tp", "p "},
      {"supercritical", 158.22135, 21.30954605, 9726.00109, 15.0, "TP", "P "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    const Root r = rootfind(c.t, c.p, c.hcodes, c.hprop, 0, c.start);
    EXPECT_EQ(r.ierr, 0) << r.herr;
    EXPECT_EQ(r.t, c.t);
    // The tabled density carries 5e-10 of rounding; the equation reproduces it to 1e-9.
    EXPECT_NEAR(r.d, c.rho, 2e-9 * c.rho);
    double p = 0.0;
    const std::array<double, kMaxComponents> x = {1.0};
    PRESSURE_TDX(c.t, r.d, x.data(), p);
    EXPECT_EQ(r.p, p);  // recomputed at the density found
    EXPECT_NEAR(r.p, c.p, 1e-6 * c.p);
  }
  // A negative target: a stretched liquid.
  const Root r = rootfind(100.0, -2000.0, "TP", "P ", 0, 33.0);
  EXPECT_EQ(r.ierr, 0) << r.herr;
  EXPECT_NEAR(r.p, -2000.0, 2000.0 * 1e-5);
}

// Density at a given residual Helmholtz energy of component 1 (tau = Tc/T, delta = D/Dc), and
// at a given density derivative of it.
TEST_F(StateFinder, DensityAtGivenResidualHelmholtzEnergy) {
  const double t = 200.0, tc = 150.687, dc = 13.4074296585561;
  const auto alphar = [&](double d) { return FEQ_RESIDUAL_HELMHOLTZ(1, 0, 0, tc / t, d / dc); };
  Root r = rootfind(t, -0.2, "T ", "A ", 0, 2.0);
  EXPECT_EQ(r.ierr, 0) << r.herr;
  EXPECT_NEAR(alphar(r.d), -0.2, 0.2 * 1e-5);
  EXPECT_EQ(r.p, 0.0);  // not computed for this property

  r = rootfind(t, -0.03, "T ", "a ", 1, 2.0);
  EXPECT_EQ(r.ierr, 0) << r.herr;
  const double h = 1e-5;
  // The derivative is taken with respect to the density itself, not delta; the two differ by the
  // factor dc, about 13.4. A central difference checks it without using the model's own
  // derivative.
  EXPECT_NEAR((alphar(r.d + h) - alphar(r.d - h)) / (2 * h), -0.03, 0.03 * 1e-4);
}

TEST_F(StateFinder, UnreachableTargetFailsAndKeepsTheModel) {
  // For a pure fluid the AGA8 deviation is 0 at every density: 1 % cannot be found.
  const ModelCode heos = eos_model_codes.heos;
  const Root r = rootfind(300.0, 1.0, "T ", "A8", 0, 1.0);
  EXPECT_EQ(r.ierr, 1);
  EXPECT_EQ(r.herr, "[ROOTFIND error 1] iteration failed to converge");
  // The model selected by the caller must still be selected after a failed search.
  EXPECT_EQ(eos_model_codes.heos, heos);
}

// With an ideal-gas mixture model and an AGA8 stand-in whose residual is c delta, the deviation
// is 100 c D / Dred percent.
double g_slope = 0.0;
double ideal_mixture(int, int, double, double, const double*) { return 0.0; }
double linear_aga(int itau, int idel, double, double delta, const double*) {
  // Orders 0 and 1 in delta give the same value because delta times the derivative of c delta is c
  // delta again. Higher orders are zero.
  return itau == 0 && idel <= 1 ? g_slope * delta : 0.0;
}
void fixed_reducing(const double*, double& tred, double& dred) {
  tred = 150.0;
  dred = 12.0;
}
void fixed_critical_point(const double*, double& tc, double& pc, double& dc, int& ierr,
                          ErrorText& herr) {
  tc = 150.0;
  pc = 5000.0;
  dc = 12.0;
  ierr = 0;
  herr.blank();
}

TEST(StateFinderMixture, DensityAtGivenAgaDeviation) {
  ASSERT_EQ(setup({fluid("argon.fld"), fluid("nitrogen.fld")}, "NA").ierr, 0);
  // The copy is taken after setup has succeeded, so an early exit above leaves nothing to restore.
  const MixtureModels saved = mixture_models();
  mixture_models().hmx_residual = ideal_mixture;
  mixture_models().hmx_reducing = fixed_reducing;
  mixture_models().aga_residual = linear_aga;
  mixture_models().critical_point = fixed_critical_point;
  g_slope = 0.01;
  const std::array<double, kMaxComponents> x = {0.5, 0.5};
  const Root r = rootfind(300.0, 2.0, "T ", "A8", 0, 1.0, x);
  EXPECT_EQ(r.ierr, 0) << r.herr;
  // The target of 2 % needs 100 x 0.01 x delta = 2, so delta = 2 and D = 2 x 12 = 24.
  EXPECT_NEAR(r.d, 2.0 * 12.0 / (100.0 * g_slope), 1e-9);
  EXPECT_NEAR(r.value, 2.0, 1e-9);
  EXPECT_EQ(eos_model_codes.heos, "HMX");
  double rgas = 0.0;
  MIXTURE_GAS_CONSTANT(x.data(), rgas);
  EXPECT_NEAR(r.p, r.d * rgas * 300.0, 1e-9 * r.p);
  mixture_models() = saved;
}

}  // namespace
}  // namespace vapron
