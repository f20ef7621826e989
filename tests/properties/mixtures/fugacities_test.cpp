// Fugacities, fugacity coefficients, chemical potentials, activities and excess properties of
// blends from our fluid files and fluids/HMX.bnc, against differences of the Helmholtz energy,
// the pure-fluid and ideal-gas limits, the second virial coefficients and the identities that
// tie the routines together.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "properties/api.h"
#include "properties/mixtures/api.h"
#include "properties/mixtures/departure_cache.h"
#include "properties/storage.h"
#include "tests/properties/mixtures/mixture_support.h"

namespace vapron::mixture_test {
namespace {

using Composition = std::array<double, kMaxComponents>;

struct Blend {
  const char* name;
  std::vector<std::string_view> fluids;
  Composition x;  // mole fractions that sum to 1
};
// 50/50, 23/25/52 and 50/50 by mass. R32 has R = 8.314471, R125 8.314472; R125 and R143a share
// 8.314472, so R507A alone has a gas constant that does not vary with the composition.
const Blend kR410a{"R410A", {"r32", "r125"}, {0.697614, 0.302386}};
const Blend kR407c{
    "R407C",
    {"r32", "r125", "r134a"},
    {0.38110942 / 1.0000000001, 0.1795588887 / 1.0000000001, 0.4393316914 / 1.0000000001}};
const Blend kR507a{"R507A", {"r125", "r143a"}, {0.41185, 0.58815}};

std::string library_pairs() { return std::string(VAPRON_FLUIDS) + "/HMX.bnc"; }

void set_up(const std::vector<std::string_view>& fluids) {
  const Result r = setup(fluids, library_pairs());
  ASSERT_EQ(r.ierr, 0) << r.herr;
}

int components() { return component_selection.nc; }

double gas_constant(const Composition& x) {
  double r = 0.0;
  MIXTURE_GAS_CONSTANT(x.data(), r);
  return r;
}

double density(double t, double p, const Composition& x, int kph) {
  double d = 0.0;
  int ierr = 0;
  ErrorText herr;
  TPRHO(t, p, x.data(), kph, 0, d, ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.view();
  return d;
}

double pressure(double t, double d, const Composition& x) {
  double p = 0.0;
  PRESSURE_TDX(t, d, x.data(), p);
  return p;
}

// A(itau, idel) of the mixture model at (t, d).
double reduced(int itau, int idel, double t, double d, const Composition& x) {
  double tr = 0.0, dr = 0.0;
  REDUCING_PARAMETERS_MIXTURE(x.data(), tr, dr);
  return RESIDUAL_HELMHOLTZ_MIXTURE(itau, idel, tr / t, d / dr, x.data());
}

// The outputs of one routine of (t, d, x): up to two arrays and the error pair.
struct Out {
  Composition a, b;
  int ierr = -99;
  std::string herr;
};
constexpr double kUnset = -1.0;  // what the outputs hold before a call

Out prefilled() {
  Out o;
  o.a.fill(kUnset);
  o.b.fill(kUnset);
  return o;
}

Out fugacity(double t, double d, const Composition& x) {
  Out o = prefilled();
  ErrorText herr;
  FUGACITY_TDX(t, d, x.data(), o.a.data(), o.ierr, herr);
  o.herr = std::string(herr.message());
  return o;
}
Out numerical_fugacity(double t, double d, const Composition& x) {
  Out o = prefilled();
  NUMERICAL_FUGACITY_TDX(t, d, x.data(), o.a.data());
  o.ierr = 0;
  return o;
}
Out fugacity_coefficient(double t, double d, const Composition& x) {
  Out o = prefilled();
  ErrorText herr;
  FUGACITY_COEFFICIENT_TDX(t, d, x.data(), o.a.data(), o.ierr, herr);
  o.herr = std::string(herr.message());
  return o;
}
Out chemical_potential(double t, double d, const Composition& x) {
  Out o = prefilled();
  ErrorText herr;
  CHEMICAL_POTENTIAL_TDX(t, d, x.data(), o.a.data(), o.ierr, herr);
  o.herr = std::string(herr.message());
  return o;
}
Out activity(double t, double d, const Composition& x) {
  Out o = prefilled();
  ErrorText herr;
  ACTIVITY_TDX(t, d, x.data(), o.a.data(), o.b.data(), o.ierr, herr);
  o.herr = std::string(herr.message());
  return o;
}

struct Excess {
  double d = 0, ve = kUnset, ee = kUnset, he = kUnset, se = kUnset, ae = kUnset, ge = kUnset;
  int ierr = -99;
  std::string herr;
};
Excess excess(double t, double p, const Composition& x, int kph, double d_in = 0.0) {
  Excess e;
  e.d = d_in;
  ErrorText herr;
  EXCESS_PROPERTIES_TPX(t, p, x.data(), kph, e.d, e.ve, e.ee, e.he, e.se, e.ae, e.ge, e.ierr, herr);
  e.herr = std::string(herr.message());
  return e;
}

// The molar Helmholtz energy (J/mol, on the reference states) of the amounts x + h e_j in the
// volume of one mole of x at d, times the amount 1 + h: the total Helmholtz energy.
double total_helmholtz(double t, double d, const Composition& x, int j, double h) {
  Composition y{};
  for (int k = 0; k < components(); ++k) y[k] = x[k] / (1.0 + h);
  y[j] = (x[j] + h) / (1.0 + h);
  double a = 0.0, g = 0.0;
  HELMHOLTZ_GIBBS_TDX(t, (1.0 + h) * d, y.data(), a, g);
  return (1.0 + h) * a;
}
// mu_j = dA/dn_j at constant T and V, by a central difference.
double mu_by_differences(double t, double d, const Composition& x, int j) {
  const double h = 1e-5;
  return (total_helmholtz(t, d, x, j, h) - total_helmholtz(t, d, x, j, -h)) / (2.0 * h);
}
// d(n alphar)/dn_j at constant T and V, by a central difference.
double ln_f_by_differences(double t, double d, const Composition& x, int j) {
  const double h = 1e-5;
  const auto n_alphar = [&](double s) {
    Composition y{};
    for (int k = 0; k < components(); ++k) y[k] = x[k] / (1.0 + s);
    y[j] = (x[j] + s) / (1.0 + s);
    return (1.0 + s) * reduced(0, 0, t, (1.0 + s) * d, y);
  };
  return (n_alphar(h) - n_alphar(-h)) / (2.0 * h);
}

struct State {
  const Blend* blend;
  const char* phase;
  double t, p;
  int kph;
};
// Liquid and vapour of both blends.
const State kStates[] = {{&kR410a, "liquid", 250.0, 2000.0, 1},
                         {&kR410a, "vapour", 320.0, 500.0, 2},
                         {&kR407c, "liquid", 250.0, 2000.0, 1},
                         {&kR407c, "vapour", 330.0, 500.0, 2}};

std::string trace(const State& s) { return std::string(s.blend->name) + " " + s.phase; }

// ---- fugacities ------------------------------------------------------------------------------

TEST(Fugacity, AnalyticAgreesWithDifferencesOfTheHelmholtzEnergy) {
  for (const State& s : kStates) {
    SCOPED_TRACE(trace(s));
    set_up(s.blend->fluids);
    const Composition& x = s.blend->x;
    const double d = density(s.t, s.p, x, s.kph);
    const Out f = fugacity(s.t, d, x);
    ASSERT_EQ(f.ierr, 0) << f.herr;
    EXPECT_EQ(f.herr, "");
    const Out numeric = numerical_fugacity(s.t, d, x);
    // The total Helmholtz energy against a dilute state of the same composition, where the
    // fugacity is x_i R T D0: mu_i(D) - mu_i(D0) = R T ln(f_i / (x_i R T D0)).
    const double d0 = 1e-7;
    const double rt = gas_constant(x) * s.t;
    for (int i = 0; i < components(); ++i) {
      SCOPED_TRACE(i + 1);
      // Central differences with a step of 1e-4 mol: 5e-7 in the liquid.
      EXPECT_NEAR(numeric.a[i] / f.a[i], 1.0, 2e-6);
      const double dmu = mu_by_differences(s.t, d, x, i) - mu_by_differences(s.t, d0, x, i);
      const double from_helmholtz = x[i] * rt * d0 * std::exp(dmu / rt);
      // The gas constants of R32 and R125 differ by 1.2e-7: 3e-6 in the energies' ln D terms.
      EXPECT_NEAR(from_helmholtz / f.a[i], 1.0, 1e-5);
      // Steps of 1e-5 mol: 5e-9 in the liquid.
      EXPECT_NEAR(std::log(f.a[i] / (x[i] * rt * d)), ln_f_by_differences(s.t, d, x, i), 2e-8);
    }
    for (int i = components(); i < kMaxComponents; ++i) EXPECT_EQ(f.a[i], kUnset) << i;
  }
}

// Liquid and vapour of a pure fluid have equal fugacities at saturation, and a pure composition
// gets the pure fluid's D R T exp(A00 + A01) in its own entry only.
TEST(Fugacity, PureCompositionsTakeThePureFluidsFugacity) {
  struct Case {
    const char* name;
    std::vector<std::string_view> fluids;
    Composition x;
    int k;  // the pure component
  } cases[] = {{"R32 alone", {"r32"}, {1.0}, 1},
               {"(0, 1, 0) of R407C", kR407c.fluids, {0.0, 1.0, 0.0}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_up(c.fluids);
    const double r = gas_constant(c.x);  // the slot's own
    const double t = 250.0;
    double p = 0.0, dl = 0.0, dv = 0.0;
    Composition xl{}, xv{};
    int ierr = 0;
    ErrorText herr;
    SATT(t, c.x.data(), 1, p, dl, dv, xl.data(), xv.data(), ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.view();
    const Out liquid = fugacity(t, dl, c.x);
    const Out vapour = fugacity(t, dv, c.x);
    ASSERT_EQ(liquid.ierr, 0) << liquid.herr;
    ASSERT_EQ(vapour.ierr, 0) << vapour.herr;
    const int k = c.k - 1;
    EXPECT_NEAR(liquid.a[k] / vapour.a[k], 1.0, 1e-8);
    for (double d : {dl, dv}) {
      const Out f = fugacity(t, d, c.x);
      EXPECT_NEAR(
          f.a[k] / (d * r * t * std::exp(reduced(0, 0, t, d, c.x) + reduced(0, 1, t, d, c.x))), 1.0,
          1e-13);
      for (int i = 0; i < components(); ++i) {
        if (i != k) {
          EXPECT_EQ(f.a[i], 0.0) << i;
        }
      }
    }
  }
}

// The five routines of (T, D, x), for the tests that hold for all of them.
using Routine = Out (*)(double, double, const Composition&);
const struct {
  const char* name;
  Routine routine;
  bool two_outputs, error_pair;
} kRoutines[] = {{"FUGACITY_TDX", fugacity, false, true},
                 {"NUMERICAL_FUGACITY_TDX", numerical_fugacity, false, false},
                 {"FUGACITY_COEFFICIENT_TDX", fugacity_coefficient, false, true},
                 {"CHEMICAL_POTENTIAL_TDX", chemical_potential, false, true},
                 {"ACTIVITY_TDX", activity, true, true}};

// No state (T <= 0, D below 1e-40): every routine writes zeros into entries 1..nc and succeeds.
TEST(Fugacity, NoStateGivesZerosInEveryRoutine) {
  set_up(kR410a.fluids);
  const struct {
    double t, d;
  } states[] = {{0.0, 10.0}, {-250.0, 10.0}, {250.0, 0.0}, {250.0, 1e-41}, {250.0, -5.0}};
  for (const auto& r : kRoutines) {
    for (const auto& s : states) {
      SCOPED_TRACE(std::string(r.name) + " T = " + std::to_string(s.t) +
                   " D = " + std::to_string(s.d));
      const Out o = r.routine(s.t, s.d, kR410a.x);
      EXPECT_EQ(o.ierr, 0);
      EXPECT_EQ(o.herr, "");
      for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(o.a[i], 0.0) << i;
        EXPECT_EQ(o.b[i], r.two_outputs ? 0.0 : kUnset) << i;
      }
      EXPECT_EQ(o.a[2], kUnset);
    }
  }
}

// Numbers that describe no state: the routines with an error pair refuse them with error 1 and
// zeros, the differences give zeros. A pure fluid reads no fraction.
TEST(Fugacity, NumbersThatAreNoStateAreRefused) {
  set_up(kR410a.fluids);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Composition& x = kR410a.x;
  const struct {
    const char* name;
    double t, d;
    Composition x;
    const char* message;
  } cases[] = {
      {"T not a number", nan, 17.0, x, "temperature must be a finite number; T =         NaN K"},
      {"T infinite", inf, 17.0, x, "temperature must be a finite number; T =    Infinity K"},
      {"D not a number", 250.0, nan, x, "density must be a finite number; D =         NaN mol/L"},
      {"D infinite", 250.0, inf, x, "density must be a finite number; D =    Infinity mol/L"},
      {"x not a number",
       250.0,
       17.0,
       {nan, 0.3},
       "composition must be finite mole fractions; x(  1) =         NaN"},
      {"x infinite",
       250.0,
       17.0,
       {0.7, inf},
       "composition must be finite mole fractions; x(  2) =    Infinity"},
      {"x below zero",
       250.0,
       17.0,
       {1.2, -0.2},
       "composition must be finite mole fractions; x(  2) =-0.20000"},
  };
  for (const auto& r : kRoutines) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(r.name) + " with " + c.name);
      const Out o = r.routine(c.t, c.d, c.x);
      EXPECT_EQ(o.ierr, r.error_pair ? 1 : 0);
      EXPECT_EQ(o.herr, r.error_pair ? "[" + std::string(r.name) + " error   1] " + c.message : "");
      for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(o.a[i], 0.0) << i;
        EXPECT_EQ(o.b[i], r.two_outputs ? 0.0 : kUnset) << i;
      }
    }
  }
  set_up({"r32"});
  const Out f = fugacity(250.0, 17.0, {nan});
  EXPECT_EQ(f.ierr, 0) << f.herr;
  EXPECT_EQ(f.a[0], fugacity(250.0, 17.0, {1.0}).a[0]);
}

// Far outside any range R T D exp(g) overflows, or the terms do: the fugacity is too large to
// evaluate (error 2) and the chemical potential cannot be evaluated (error 2, that entry 0),
// never an infinite value or one that is not a number.
TEST(Fugacity, OverflowIsErrorTwo) {
  struct Case {
    const char* name;
    std::vector<std::string_view> fluids;
    Composition x;
    double t, d;
  } cases[] = {{"R410A at 1e308 K", kR410a.fluids, {5e-5, 0.99995}, 1e308, 1e-14},
               {"R407C at 7.6e227 mol/L", kR407c.fluids, kR407c.x, 330.0, 7.58e227},
               {"R32 alone at the largest double",
                {"r32"},
                {1.0},
                std::numeric_limits<double>::max(),
                28.34}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_up(c.fluids);
    const Out f = fugacity(c.t, c.d, c.x);
    EXPECT_EQ(f.ierr, 2);
    EXPECT_EQ(f.herr.rfind("[FUGACITY_TDX error 2] the fugacity of component #", 0), 0u) << f.herr;
    const Out numeric = numerical_fugacity(c.t, c.d, c.x);
    const Out phi = fugacity_coefficient(c.t, c.d, c.x);
    EXPECT_EQ(phi.ierr, 2);
    const Out mu = chemical_potential(c.t, c.d, c.x);
    EXPECT_EQ(mu.ierr, 2);
    EXPECT_EQ(mu.herr.rfind("[CHEMICAL_POTENTIAL_TDX error 2] the chemical potential of "
                            "component #",
                            0),
              0u)
        << mu.herr;
    for (int i = 0; i < components(); ++i) {
      for (const Out* o : {&f, &numeric, &phi, &mu}) EXPECT_TRUE(std::isfinite(o->a[i])) << i;
      EXPECT_TRUE(f.a[i] == -9999970.0 || f.a[i] == 1e100) << f.a[i];
    }
  }
}

// The difference steps shrink with a fraction near 0 or 1 (a step of 1e-4 would take 5e-5 of a
// component below zero, where the model drops it).
TEST(Fugacity, DifferencesNearTheEndsOfTheCompositionRange) {
  set_up(kR410a.fluids);
  const Composition compositions[] = {{5e-5, 1.0 - 5e-5}, {0.99995, 5e-5}, {0.5, 0.5}};
  for (const Composition& x : compositions) {
    for (double t : {250.0, 320.0}) {
      SCOPED_TRACE("x1 = " + std::to_string(x[0]) + " T = " + std::to_string(t));
      const double d = t < 300.0 ? 17.0 : 0.2;
      const Out f = fugacity(t, d, x);
      ASSERT_EQ(f.ierr, 0) << f.herr;
      const Out numeric = numerical_fugacity(t, d, x);
      for (int i = 0; i < 2; ++i) EXPECT_NEAR(numeric.a[i] / f.a[i], 1.0, 1e-6) << i;
    }
  }
}

// A pair whose reducing functions have no composition derivatives (LIN), and whole-fluid models
// without them: the fugacities come from the differences with the error pair cleared, the
// chemical potentials are refused with 191.
class WithoutDerivatives : public ::testing::Test {
 protected:
  void SetUp() override {
    set_up(kR410a.fluids);
    for (auto [i, j] : {std::pair{0, 1}, std::pair{1, 0}}) {
      binary_pair_table.mixing_rule[i][j].assign("LIN");
      binary_pair_table.pair_parameter[i][j] = {1.02, 0.98, 0, 0, 1, 0};
    }
    clear_departure_cache();
  }
  void TearDown() override { eos_model_codes.heos.assign("HMX"); }
};

TEST_F(WithoutDerivatives, FugacitiesFallBackChemicalPotentialsAreRefused) {
  struct Case {
    const char* heos;
    const char* message;
  } cases[] = {{"HMX", "[RDXHMX error 191] Derivative not available"},
               // The AGA8 model needs a fluid of its components: methane and carbon dioxide.
               {"AGA",
                "[PARTIAL_RESIDUAL_HELMHOLTZ_TDX error 191] composition derivatives are not "
                "available for the mixture model AGA"}};
  Composition x = kR410a.x;
  for (const Case& c : cases) {
    if (std::string_view(c.heos) == "AGA") {
      set_up({"methane", "co2"});
      int ierr = 0;
      ErrorText herr;
      SETAGA(ierr, herr);
      ASSERT_EQ(ierr, 0) << herr.message();
      x = {0.6, 0.4};
    }
    for (auto [t, d] : {std::pair{250.0, 17.0}, std::pair{320.0, 0.2}}) {
      SCOPED_TRACE(std::string(c.heos) + " T = " + std::to_string(t));
      eos_model_codes.heos.assign(c.heos);
      const Out f = fugacity(t, d, x);
      EXPECT_EQ(f.ierr, 0);
      EXPECT_EQ(f.herr, "");
      const Out numeric = numerical_fugacity(t, d, x);
      const double rtd = gas_constant(x) * t * d;
      for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(f.a[i], numeric.a[i]) << i;
        EXPECT_NEAR(std::log(f.a[i] / (x[i] * rtd)), ln_f_by_differences(t, d, x, i), 1e-6) << i;
      }
      const Out phi = fugacity_coefficient(t, d, x);
      EXPECT_EQ(phi.ierr, 0);
      EXPECT_EQ(phi.herr, "");
      const Out mu = chemical_potential(t, d, x);
      EXPECT_EQ(mu.ierr, 191);
      EXPECT_EQ(mu.herr, c.message);
      EXPECT_EQ(mu.a[0], 0.0);
      EXPECT_EQ(mu.a[1], 0.0);
    }
  }
}

// Far above the range (250 K and 32 mol/L, about 5 GPa) the repulsive terms give R125
// ln(f / (x D R T)) = 112 but R32 66: R125 has no representable fugacity, R32 keeps its value.
// A pure fluid's limit lies at 500: R32 alone at 50 mol/L gives 598.
TEST(Fugacity, TooLargeToEvaluateIsErrorTwo) {
  struct Case {
    const char* name;
    std::vector<std::string_view> fluids;
    Composition x;
    double d;
    int k;          // the component without a fugacity
    double marker;  // what its entry holds
  } cases[] = {{"R410A", kR410a.fluids, kR410a.x, 32.0, 2, -9999970.0},
               {"R32 alone", {"r32"}, {1.0}, 50.0, 1, 1e100}};
  const double t = 250.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_up(c.fluids);
    const int nc = components();
    Composition dadn{}, dnadn{};
    int ierr = 0;
    ErrorText herr;
    PARTIAL_RESIDUAL_HELMHOLTZ_TDX(1, t, c.d, c.x.data(), dadn.data(), dnadn.data(), ierr, herr);
    const double limit = nc == 1 ? 500.0 : 100.0;
    ASSERT_GE(dnadn[c.k - 1], limit);
    const std::string message = "[FUGACITY_TDX error 2] the fugacity of component #  " +
                                std::to_string(c.k) + " is too large to evaluate at this state";
    const Out f = fugacity(t, c.d, c.x);
    EXPECT_EQ(f.ierr, 2);
    EXPECT_EQ(f.herr, message);
    EXPECT_EQ(f.a[c.k - 1], c.marker);
    const Out numeric = numerical_fugacity(t, c.d, c.x);
    EXPECT_EQ(numeric.a[c.k - 1], c.marker);
    const Out phi = fugacity_coefficient(t, c.d, c.x);
    EXPECT_EQ(phi.ierr, 2);
    EXPECT_EQ(phi.herr, message);
    EXPECT_EQ(phi.a[c.k - 1], 0.0);
    const double p = pressure(t, c.d, c.x);
    for (int i = 0; i < nc; ++i) {
      if (i == c.k - 1) continue;
      ASSERT_LT(dnadn[i], limit);
      EXPECT_GT(f.a[i], 0.0);
      EXPECT_DOUBLE_EQ(phi.a[i], f.a[i] / (c.x[i] * p));
    }
    if (nc > 1) {
      // The pure components' flashes at 5 GPa fail too; the fugacity's error comes first.
      const Out a = activity(t, c.d, c.x);
      EXPECT_EQ(a.ierr, 2);
      EXPECT_EQ(a.herr, message);
      EXPECT_EQ(a.a[c.k - 1], 0.0);
      EXPECT_EQ(a.b[c.k - 1], 0.0);
    }
  }
}

// ---- fugacity coefficients -------------------------------------------------------------------

TEST(FugacityCoefficient, MeanLogarithmAndDefinition) {
  for (const State& s : kStates) {
    SCOPED_TRACE(trace(s));
    set_up(s.blend->fluids);
    const Composition& x = s.blend->x;
    const double d = density(s.t, s.p, x, s.kph);
    const Out phi = fugacity_coefficient(s.t, d, x);
    ASSERT_EQ(phi.ierr, 0) << phi.herr;
    const Out f = fugacity(s.t, d, x);
    double mean = 0.0;
    for (int i = 0; i < components(); ++i) {
      mean += x[i] * std::log(phi.a[i]);
      // TPRHO's density gives back its pressure.
      EXPECT_NEAR(phi.a[i] / (f.a[i] / (x[i] * s.p)), 1.0, 1e-9) << i;
    }
    const double a00 = reduced(0, 0, s.t, d, x), a01 = reduced(0, 1, s.t, d, x);
    EXPECT_NEAR(mean, a00 + a01 - std::log1p(a01), 1e-12 * (1.0 + std::abs(a00)));
  }
}

// ---- chemical potentials ---------------------------------------------------------------------

TEST(ChemicalPotential, MeanIsTheGibbsEnergy) {
  for (const State& s : kStates) {
    SCOPED_TRACE(trace(s));
    set_up(s.blend->fluids);
    const Composition& x = s.blend->x;
    const double d = density(s.t, s.p, x, s.kph);
    const Out mu = chemical_potential(s.t, d, x);
    ASSERT_EQ(mu.ierr, 0) << mu.herr;
    double mean = 0.0;
    for (int i = 0; i < components(); ++i) mean += x[i] * mu.a[i];
    double a = 0.0, g = 0.0;
    HELMHOLTZ_GIBBS_TDX(s.t, d, x.data(), a, g);
    EXPECT_NEAR(mean, g, 1e-9 * std::abs(g));
    // And each against the difference of the total Helmholtz energy, which also takes the
    // change of the gas constant with the composition (1.2e-7 from R32 to R125): 2e-3 J/mol in
    // the vapour.
    for (int i = 0; i < components(); ++i)
      EXPECT_NEAR(mu.a[i], mu_by_differences(s.t, d, x, i), 5e-3) << i;
  }
}

TEST(ChemicalPotential, PureAndAbsentComponents) {
  set_up(kR407c.fluids);
  const double t = 250.0;
  {
    SCOPED_TRACE("(0, 1, 0)");
    const Composition x{0.0, 1.0, 0.0};
    const double d = density(t, 2000.0, x, 1);
    const Out mu = chemical_potential(t, d, x);
    ASSERT_EQ(mu.ierr, 0) << mu.herr;
    double a = 0.0, g = 0.0;
    HELMHOLTZ_GIBBS_TDX(t, d, x.data(), a, g);
    EXPECT_EQ(mu.a[0], 0.0);
    EXPECT_EQ(mu.a[1], g);
    EXPECT_EQ(mu.a[2], 0.0);
  }
  // R134a absent: minus infinity for it, and for the others the values of R32/R125 set up alone.
  const Composition x{0.7, 0.3, 0.0};
  const double d = density(t, 2000.0, x, 1);
  const Out mu = chemical_potential(t, d, x);
  ASSERT_EQ(mu.ierr, 0) << mu.herr;
  EXPECT_EQ(mu.a[2], -std::numeric_limits<double>::infinity());
  set_up(kR410a.fluids);
  EXPECT_EQ(density(t, 2000.0, x, 1), d);
  const Out binary = chemical_potential(t, d, x);
  ASSERT_EQ(binary.ierr, 0) << binary.herr;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(std::isfinite(mu.a[i])) << i;
    EXPECT_NEAR(mu.a[i], binary.a[i], 1e-9 * std::abs(binary.a[i])) << i;
  }
}

// Gibbs-Duhem: sum x_i dmu_i = 0 for a change of composition at constant T and p.
TEST(ChemicalPotential, GibbsDuhemAtConstantTemperatureAndPressure) {
  for (const State& s : kStates) {
    SCOPED_TRACE(trace(s));
    set_up(s.blend->fluids);
    const Composition& x = s.blend->x;
    const double h = 1e-4;
    Composition up = x, down = x;
    up[0] += h;
    up[1] -= h;
    down[0] -= h;
    down[1] += h;
    const Out mu_up = chemical_potential(s.t, density(s.t, s.p, up, s.kph), up);
    const Out mu_down = chemical_potential(s.t, density(s.t, s.p, down, s.kph), down);
    double sum = 0.0, scale = 0.0;
    for (int i = 0; i < components(); ++i) {
      const double term = x[i] * (mu_up.a[i] - mu_down.a[i]);
      sum += term;
      scale += std::abs(term);
    }
    EXPECT_GT(scale, 0.1);  // J/mol: R T h / x
    EXPECT_NEAR(sum, 0.0, 5e-6 * scale);
  }
}

// ---- activities ------------------------------------------------------------------------------

// The pure components' fugacities at T and p in phase kph, each from its unit composition.
Composition pure_fugacities(double t, double p, int kph) {
  Composition f0{};
  for (int i = 0; i < components(); ++i) {
    Composition unit{};
    unit[i] = 1.0;
    f0[i] = fugacity(t, density(t, p, unit, kph), unit).a[i];
  }
  return f0;
}

TEST(Activity, LiquidAgainstPureFugacitiesAndTheExcessGibbsEnergy) {
  for (const Blend* b : {&kR410a, &kR507a}) {
    SCOPED_TRACE(b->name);
    set_up(b->fluids);
    const Composition& x = b->x;
    const double t = 250.0, p = 2000.0;
    const double d = density(t, p, x, 1);
    const double r = gas_constant(x);
    component_selection.preset_pure_index = 0;
    const Out a = activity(t, d, x);
    ASSERT_EQ(a.ierr, 0) << a.herr;
    EXPECT_EQ(component_selection.preset_pure_index, 0);
    EXPECT_EQ(current_gas_constant.r, r);
    const Out f = fugacity(t, d, x);
    const Composition f0 = pure_fugacities(t, pressure(t, d, x), 1);
    double mean = 0.0;
    for (int i = 0; i < components(); ++i) {
      SCOPED_TRACE(i + 1);
      EXPECT_NEAR(a.a[i], f.a[i] / f0[i], 1e-9 * a.a[i]);
      EXPECT_EQ(a.b[i], a.a[i] / x[i]);
      mean += x[i] * std::log(a.b[i]);
    }
    // GE = R T sum x_i ln gamma_i when the pure liquids are the reference (R410A: 1e-4 J/mol
    // from the two gas constants).
    const Excess e = excess(t, p, x, 1);
    ASSERT_EQ(e.ierr, 0) << e.herr;
    EXPECT_GT(std::abs(e.ge), 10.0);
    EXPECT_NEAR(r * t * mean, e.ge, 1e-3);
  }
}

// In the ideal-gas limit every activity coefficient is 1.
TEST(Activity, IdealGasLimit) {
  set_up(kR507a.fluids);
  for (double t : {250.0, 300.0, 400.0}) {
    SCOPED_TRACE(t);
    const Out a = activity(t, 1e-6, kR507a.x);
    ASSERT_EQ(a.ierr, 0) << a.herr;
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(a.b[i], 1.0, 1e-7) << i;
  }
}

// A pure fluid or a pure composition has no activities; the preset pure component stays.
TEST(Activity, PureCompositionsGiveZeros) {
  struct Case {
    const char* name;
    std::vector<std::string_view> fluids;
    Composition x;
    int preset;
  } cases[] = {{"R32 alone", {"r32"}, {1.0}, 0},
               {"R410A with (1, 0)", kR410a.fluids, {1.0, 0.0}, 0},
               {"R410A with component 2 preset", kR410a.fluids, kR410a.x, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_up(c.fluids);
    component_selection.preset_pure_index = c.preset;
    const Out a = activity(250.0, 17.0, c.x);
    EXPECT_EQ(component_selection.preset_pure_index, c.preset);
    component_selection.preset_pure_index = 0;
    EXPECT_EQ(a.ierr, 0);
    EXPECT_EQ(a.herr, "");
    for (int i = 0; i < components(); ++i) {
      EXPECT_EQ(a.a[i], 0.0) << i;
      EXPECT_EQ(a.b[i], 0.0) << i;
    }
  }
}

// At 150 K R410A is a liquid (R32's range begins at 136.34 K), but R125's begins at 172.52 K:
// its flash fails, its activity stays 0 and the error comes back; R32's activity stands.
TEST(Activity, FailingPureFlashReportsItsError) {
  set_up(kR410a.fluids);
  const Composition& x = kR410a.x;
  const double t = 150.0;
  const double d = density(t, 1000.0, x, 1);
  const double r = gas_constant(x);
  const Out a = activity(t, d, x);
  EXPECT_EQ(a.ierr, 1);
  EXPECT_EQ(a.herr.rfind("[TPFLSH error  1] one or more inputs are out of range:", 0), 0u)
      << a.herr;
  EXPECT_NE(a.herr.find("Tmin =  172.52 K"), std::string::npos) << a.herr;
  EXPECT_EQ(a.a[1], 0.0);
  EXPECT_EQ(a.b[1], 0.0);
  EXPECT_EQ(component_selection.preset_pure_index, 0);
  EXPECT_EQ(current_gas_constant.r, r);
  const Out f = fugacity(t, d, x);
  Composition unit{1.0};
  const double f0 = fugacity(t, density(t, pressure(t, d, x), unit, 1), unit).a[0];
  EXPECT_NEAR(a.a[0], f.a[0] / f0, 1e-9);
  EXPECT_EQ(a.b[0], a.a[0] / x[0]);
}

// ---- excess properties -----------------------------------------------------------------------

// GE = HE - T SE and AE = EE - T SE, and vE from the densities of TPRHO.
TEST(Excess, IdentitiesAndExcessVolume) {
  for (const State& s : kStates) {
    SCOPED_TRACE(trace(s));
    set_up(s.blend->fluids);
    const Composition& x = s.blend->x;
    const Excess e = excess(s.t, s.p, x, s.kph);
    ASSERT_EQ(e.ierr, 0) << e.herr;
    const double d = density(s.t, s.p, x, s.kph);
    EXPECT_NEAR(e.d, d, 1e-12 * d);
    double ve = 1.0 / d;
    for (int i = 0; i < components(); ++i) {
      Composition unit{};
      unit[i] = 1.0;
      ve -= x[i] / density(s.t, s.p, unit, s.kph);
    }
    EXPECT_NEAR(e.ve, ve, 1e-10 / d);
    EXPECT_NEAR(e.ge, e.he - s.t * e.se, 1e-7);
    EXPECT_NEAR(e.ae, e.ee - s.t * e.se, 1e-7);
    // Not a mixing term left over: R T sum x ln x is about -1500 J/mol here.
    EXPECT_LT(std::abs(e.ge), 200.0);
    EXPECT_LT(std::abs(e.se), 1.0);
  }
}

// A dilute gas whose components share a gas constant: the excess values are those of the
// second virial coefficients, B(x) - sum x_i B_i to first order in p, and the mixing terms of
// s, A and G cancel.
TEST(Excess, LowPressureGasFollowsTheSecondVirialCoefficients) {
  set_up(kR507a.fluids);
  const Composition& x = kR507a.x;
  for (double t : {250.0, 300.0, 400.0}) {
    SCOPED_TRACE(t);
    const double p = 1.0;
    const Excess e = excess(t, p, x, 2);
    ASSERT_EQ(e.ierr, 0) << e.herr;
    double db = 0.0, dbdt = 0.0;
    SECOND_VIRIAL_TX(t, x.data(), db);
    SECOND_VIRIAL_DT_TX(t, x.data(), dbdt);
    for (int i = 0; i < 2; ++i) {
      Composition unit{};
      unit[i] = 1.0;
      double b = 0.0, bt = 0.0;
      SECOND_VIRIAL_TX(t, unit.data(), b);
      SECOND_VIRIAL_DT_TX(t, unit.data(), bt);
      db -= x[i] * b;
      dbdt -= x[i] * bt;
    }
    // Second-order terms in p and the densities' last digits: 1e-3 relative at 1 kPa.
    const auto near = [](double got, double want) {
      EXPECT_NEAR(got, want, 1e-3 * std::abs(want) + 1e-6);
    };
    near(e.ve, db);
    near(e.ge, p * db);
    near(e.he, p * (db - t * dbdt));
    near(e.ee, -p * t * dbdt);
    near(e.se, -p * dbdt);
    EXPECT_NEAR(e.ae, 0.0, 1e-3 * std::abs(p * db) + 1e-6);
  }
}

// D < 0 on entry starts the liquid's TPRHO from |D|; D > 0 gives no starting value. The two
// starts converge to different last digits at 300 K and 500 kPa, which tells them apart.
TEST(Excess, NegativeDensityIsTheStartingValue) {
  set_up(kR410a.fluids);
  const Composition& x = kR410a.x;
  const double t = 300.0, p = 500.0;
  double started = 20.0, unstarted = 20.0;
  int ierr = 0;
  ErrorText herr;
  TPRHO(t, p, x.data(), 1, 1, started, ierr, herr);
  ASSERT_EQ(ierr, 0);
  TPRHO(t, p, x.data(), 1, 0, unstarted, ierr, herr);
  ASSERT_EQ(ierr, 0);
  ASSERT_NE(started, unstarted);
  EXPECT_EQ(excess(t, p, x, 1, -20.0).d, started);
  EXPECT_EQ(excess(t, p, x, 1, 20.0).d, unstarted);
}

TEST(Excess, PureCompositionsGiveZeros) {
  struct Case {
    const char* name;
    std::vector<std::string_view> fluids;
    Composition x;
  } cases[] = {{"R32 alone", {"r32"}, {1.0}}, {"R410A with (1, 0)", kR410a.fluids, {1.0, 0.0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_up(c.fluids);
    for (int kph : {0, 1}) {
      const Excess e = excess(250.0, 2000.0, c.x, kph, -20.0);
      EXPECT_EQ(e.ierr, 0);
      EXPECT_EQ(e.herr, "");
      for (double v : {e.d, e.ve, e.ee, e.he, e.se, e.ae, e.ge}) EXPECT_EQ(v, 0.0);
    }
  }
}

// An absent component adds nothing: R407C without R134a is R32/R125 set up alone.
TEST(Excess, AbsentComponentGivesTheSmallerMixture) {
  const Composition x{0.7, 0.3, 0.0};
  for (auto [t, p, kph] : {std::tuple{250.0, 2000.0, 1}, std::tuple{320.0, 500.0, 2}}) {
    SCOPED_TRACE(kph);
    set_up(kR407c.fluids);
    const Excess three = excess(t, p, x, kph);
    ASSERT_EQ(three.ierr, 0) << three.herr;
    set_up(kR410a.fluids);
    const Excess two = excess(t, p, x, kph);
    ASSERT_EQ(two.ierr, 0) << two.herr;
    const auto same = [](double a, double b) { EXPECT_NEAR(a, b, 1e-9 * std::abs(b) + 1e-12); };
    same(three.d, two.d);
    same(three.ve, two.ve);
    same(three.ee, two.ee);
    same(three.he, two.he);
    same(three.se, two.se);
    same(three.ae, two.ae);
    same(three.ge, two.ge);
  }
}

// A warning has a state: above R410A's upper temperature (460.3 K) the flash of the mixture
// warns, and it gives the vapour that TPRHO gives; at 65 MPa only R125's flash warns (its
// upper pressure is 60 MPa, the mixture's 67 MPa). Either way the excess values come back.
TEST(Excess, WarningsKeepTheExcessValues) {
  set_up(kR410a.fluids);
  const Composition& x = kR410a.x;
  struct Case {
    double t, p;
    int kph, warning;
  } cases[] = {{600.0, 1000.0, 2, -1}, {250.0, 65000.0, 1, -4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const Excess by_density = excess(c.t, c.p, x, c.kph);
    const Excess by_flash = excess(c.t, c.p, x, 0);
    for (const Excess& e : {by_density, by_flash}) {
      EXPECT_EQ(e.ierr, c.warning) << e.herr;
      EXPECT_GT(e.d, 0.0);
      EXPECT_NEAR(e.ge, e.he - c.t * e.se, 1e-7);
      EXPECT_LT(std::abs(e.he), 100.0);
    }
    const auto same = [](double a, double b) { EXPECT_NEAR(a, b, 1e-6 * std::abs(b) + 1e-9); };
    same(by_flash.d, by_density.d);
    same(by_flash.ve, by_density.ve);
    same(by_flash.he, by_density.he);
    same(by_flash.se, by_density.se);
    same(by_flash.ge, by_density.ge);
  }
}

// At pressures near the smallest doubles a pure component's vapour volume overflows, and the
// excess volume with it: error 2 with vE = 0, the other values stand.
TEST(Excess, VolumeTooLargeToEvaluateIsErrorTwo) {
  set_up(kR410a.fluids);
  const struct {
    double t, p;
    int kph;
    double d_in;
  } cases[] = {{250.0, 9.726373930289116e-319, 1, -320.0}, {552.08, 2.5565282720165754e-313, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kph);
    const Excess e = excess(c.t, c.p, kR410a.x, c.kph, c.d_in);
    EXPECT_EQ(e.ierr, 2);
    EXPECT_EQ(e.herr,
              "[EXCESS_PROPERTIES_TPX error 2] the excess properties are too large to evaluate at "
              "this state");
    EXPECT_EQ(e.ve, 0.0);
    EXPECT_GT(e.d, 0.0);
    for (double v : {e.ee, e.he, e.se, e.ae, e.ge}) EXPECT_TRUE(std::isfinite(v));
  }
}

// A mixture without a state returns its error with D = vE = 0; a pure component without one
// (R125 below its range at 150 K) returns its flash's error after the mixture's density.
TEST(Excess, FailingStatesReturnTheirError) {
  set_up(kR410a.fluids);
  const Composition& x = kR410a.x;
  for (int kph : {0, 1, 2}) {
    SCOPED_TRACE(kph);
    const Excess e = excess(300.0, -5.0, x, kph);
    EXPECT_EQ(e.ierr, 4);
    EXPECT_EQ(e.herr.rfind("[TPFLSH error  4]", 0), 0u) << e.herr;
    EXPECT_EQ(e.d, 0.0);
    EXPECT_EQ(e.ve, 0.0);
  }
  const Excess e = excess(150.0, 1000.0, x, 1);
  EXPECT_EQ(e.ierr, 1);
  EXPECT_NE(e.herr.find("Tmin =  172.52 K"), std::string::npos) << e.herr;
  EXPECT_EQ(e.d, density(150.0, 1000.0, x, 1));
}

}  // namespace
}  // namespace vapron::mixture_test
