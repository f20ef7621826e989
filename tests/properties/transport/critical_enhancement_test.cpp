// The crossover critical enhancement (TK3 for R134a and water, TCXM1C for R143a by corresponding
// states and through the TK6 code) against the simplified Olchowy-Sengers formula worked here from
// the equation of state, and the check tables' conductivity less its published background; the
// fixed ammonia and methane enhancements against their published forms, and at their singular
// points.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "properties/api.h"
#include "properties/storage.h"
#include "properties/transport/conductivity_model_data.h"
#include "properties/transport/ecs_model.h"
#include "properties/transport/viscosity_vs0.h"
#include "tests/properties/transport/interfacial_test_support.h"

namespace vapron {
namespace {

using interfacial_test::Composition;
using interfacial_test::kPure;
using interfacial_test::relative;

constexpr int kSlot = 1;
constexpr double kNotComputed = -9999990.0;
constexpr double kBoltzmann = 1.3806488e-23;
constexpr double kAvogadro = 6.0221367e23;

struct ThermoInputs {
  double cv, cp, dpdd, dpdd_ref;
};
ThermoInputs thermo(double t, double d, double tref) {
  ThermoInputs in{};
  HEAT_CAPACITIES_COMPONENT(kSlot, t, d, in.cv, in.cp);
  DP_DRHO_COMPONENT(kSlot, t, d, in.dpdd);
  DP_DRHO_COMPONENT(kSlot, tref, d, in.dpdd_ref);
  return in;
}

// The published form in SI units: rho in mol/m3, eta in Pa s, reduced with (pr, rhor).
struct OlchowySengers {
  double qd, xi0, big_gamma, gamma, r0, tref, pr, rhor;  // rhor mol/L
  double nu = 0.63;
  double operator()(double t, double d, double eta_upas, const ThermoInputs& in,
                    double k_b = kBoltzmann) const {
    const double x = pr * d / (rhor * rhor * in.dpdd);
    const double xref = pr * d / (rhor * rhor * in.dpdd_ref) * tref / t;
    const double dx = x - xref;
    if (dx <= 0.0) return 0.0;
    const double xi = xi0 * std::pow(dx / big_gamma, nu / gamma);
    const double y = qd * xi, delta = d / rhor;
    const double two_pi = 2.0 / std::numbers::pi;
    const double om = two_pi * ((in.cp - in.cv) / in.cp * std::atan(y) + in.cv / in.cp * y);
    const double om0 = two_pi * (1.0 - std::exp(-1.0 / (1.0 / y + y * y / (3.0 * delta * delta))));
    return 1000.0 * d * in.cp * r0 * k_b * t * (om - om0) /
           (6.0 * std::numbers::pi * eta_upas * 1e-6 * xi);
  }
};

struct Row {
  const char* state;
  double t, d, eta, lambda;  // K, mol/L, uPa s, W/(m K)
};

struct State {
  const char* what;
  double t, d;
};

// The routine against the form worked here, case by case, to a relative tolerance.
template <std::size_t N, class Routine, class Form>
void expect_form(const State (&cases)[N], Routine routine, Form form, double tolerance) {
  for (const State& c : cases) {
    SCOPED_TRACE(c.what);
    const double expected = form(c.t, c.d);
    ASSERT_GT(expected, 0.0);
    EXPECT_LT(relative(routine(kSlot, c.t, c.d), expected), tolerance);
  }
}

// ---- TK3: R134a -------------------------------------------------------------------------------

// Int. J. Refrig. 23 43-63 (2000): the background of the published correlation.
double r134a_background(double t, double d) {
  const double delta = d * 102.032 / 515.249968352;
  return -0.0105248 + 8.00982e-05 * t + 0.00377406093 * delta + 0.010534223865 * delta * delta -
         0.002952794565 * std::pow(delta, 3) + 0.00128672592 * std::pow(delta, 4);
}

// checks/r134a.tsv, the near-critical rows and one off the critical region.
constexpr Row kR134aRows[] = {
    {"critical-isochore", 377.9540863, 5.017495622, 34.85401482, 0.05646001401},
    {"sat-liquid", 373.1901568, 6.363237541, 47.22458674, 0.05912157905},
    {"sat-vapour", 373.1901568, 3.673403807, 25.5220119, 0.05944501137},
    {"sat-liquid", 363.9938683, 8.117892751, 70.8623983, 0.05244079084},
    {"sat-vapour", 363.9938683, 2.193859898, 18.30257776, 0.03060392542},
    {"supercritical", 392.9225649, 7.70908557, 64.92135925, 0.05067162152},
};

class Tk3R134a : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(interfacial_test::set_up({interfacial_test::data_file("r134a_tk3.fld")}));
    ASSERT_EQ(transport_model_codes.conductivity_enhancement_code[kSlot], "TK3");
  }
  // The file's coefficients with the file's critical point, and k = R/N_A as the form has it.
  static double part_form(double t, double d, double eta) {
    const ComponentConstants& c = component_constants;
    const OlchowySengers f{
        1.0 / 5.285356391581484e-10, 1.94e-10, 0.04884711560138813, 1.239,
        1.029998118044995,           561.27,   c.pcrit[kSlot],      c.dcrit[kSlot]};
    return f(t, d, eta, thermo(t, d, 561.27), c.gas_constant[kSlot] / kAvogadro);
  }
};

TEST_F(Tk3R134a, MatchesTheFormulaWithTheTablesViscosity) {
  for (const Row& r : kR134aRows) {
    SCOPED_TRACE(r.state);
    // The only input not taken from the table: the enhancement's own viscosity agrees with it.
    double eta = 0.0;
    int ierr = 0;
    ErrorText herr;
    PURE_FLUID_VISCOSITY(kSlot, r.t, r.d, eta, ierr, herr);
    ASSERT_LT(relative(eta, r.eta), 1e-6);
    const double expected = part_form(r.t, r.d, r.eta);
    ASSERT_GT(expected, 0.0);
    EXPECT_LT(relative(TK3_ENHANCEMENT(kSlot, r.t, r.d), expected), 2e-6);
  }
}

TEST_F(Tk3R134a, IsTheCheckTablesConductivityLessItsBackground) {
  // The published form reduces with 4.97883 mol/L, the form here with the file's critical
  // density; the file's Gamma makes up for that in the correlation length, and what is left,
  // in yD, was measured at up to 0.35 % of the enhancement (3e-4 of the conductivity).
  const OlchowySengers form{1.89202e9, 1.94e-10, 0.0496, 1.239, 1.03, 561.27, 4059.28, 4.978830171};
  for (const Row& r : kR134aRows) {
    SCOPED_TRACE(r.state);
    const double published = r.lambda - r134a_background(r.t, r.d);
    ASSERT_LT(relative(form(r.t, r.d, r.eta, thermo(r.t, r.d, 561.27)), published), 1e-5);
    EXPECT_NEAR(TK3_ENHANCEMENT(kSlot, r.t, r.d), published, 4e-3 * published);
    double eta = 0.0, tcx = 0.0;
    int ierr = -1;
    ErrorText herr;
    TRNPRP(r.t, r.d, kPure.data(), eta, tcx, ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.message();
    EXPECT_NEAR(tcx, r.lambda, 4e-3 * published);
  }
}

TEST_F(Tk3R134a, NoEnhancementFromTheReferenceTemperatureOnOrAtZeroDensity) {
  static constexpr State cases[] = {
      {"above Tref", 561.3, 5.0},
      {"below 1e-6 mol/L", 380.0, 9e-7},
      {"at Tref: no susceptibility excess", 561.27, 5.0},
  };
  for (const State& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TK3_ENHANCEMENT(kSlot, c.t, c.d), 0.0);
  }
}

TEST_F(Tk3R134a, AViscosityThatFailsGivesNoNegativeEnhancement) {
  // No viscosity model and no corresponding-states data to fall back on.
  viscosity_codes.code[kSlot].assign("XYZ");
  const double v = TK3_ENHANCEMENT(kSlot, 377.9540863, 5.017495622);
  EXPECT_TRUE(std::isfinite(v));
  EXPECT_GE(v, 0.0);
}

// ---- TK3: water branch -------------------------------------------------------------------------

class Tk3Water : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(interfacial_test::set_up({interfacial_test::library("water")}));
    ASSERT_EQ(transport_model_codes.conductivity_enhancement_code[kSlot], "TK3");
  }
  // J. Phys. Chem. Ref. Data 41 033102 (2012), lambda2 in W/(m K), with the correlation length
  // of the viscosity's enhancement and qD = 1/(0.4 nm). In extended precision: the closed
  // form cancels at small y.
  static double published(double t, double d) {
    const long double xi = WATER_CORRELATION_LENGTH(t, d, kSlot);
    if (xi <= 0.0L) return 0.0;
    double cv = 0.0, cp = 0.0, eta = 0.0;
    HEAT_CAPACITIES_COMPONENT(kSlot, t, d, cv, cp);
    int ierr = 0;
    ErrorText herr;
    PURE_FLUID_VISCOSITY(kSlot, t, d, eta, ierr, herr);
    const long double rr = d * 18.015268L / 322.0L, y = xi / 4e-10L, k = cp / cv;
    const long double z = 2.0L / (std::numbers::pi_v<long double> * y) *
                          ((1.0L - 1.0L / k) * std::atan(y) + y / k -
                           (1.0L - std::exp(-1.0L / (1.0L / y + y * y / (3.0L * rr * rr)))));
    const long double cp_r = cp / 18.015268L / 0.46151805L;
    return static_cast<double>(1e-3L * 177.8514L * rr * cp_r * (t / 647.096L) * z / eta);
  }
};

TEST_F(Tk3Water, MatchesThePublishedEnhancement) {
  static constexpr State cases[] = {{"647.35 K, 122 kg/m3", 647.35, 122.0 / 18.015268},
                                    {"647.35 K, 322 kg/m3", 647.35, 322.0 / 18.015268},
                                    {"647.35 K, 422 kg/m3", 647.35, 422.0 / 18.015268},
                                    {"700 K", 700.0, 15.0},
                                    {"900 K", 900.0, 10.0}};
  expect_form(cases, TK3_ENHANCEMENT, published, 1e-9);
  EXPECT_EQ(TK3_ENHANCEMENT(kSlot, 971.0, 10.0), 0.0);  // above Tref 970.644 K
}

TEST_F(Tk3Water, SmallCorrelationLengthsTakeTheSeries) {
  // Along the 800 K isotherm the correlation length falls to 0 between 40 and 50 mol/L, where
  // the susceptibility excess turns negative; bisect for one of 1e-12 m.
  const double t = 800.0;
  double pos = 40.0, zero = 50.0;  // above and below 1e-12 m
  ASSERT_GT(WATER_CORRELATION_LENGTH(t, pos, kSlot), 1.5e-12);
  ASSERT_EQ(WATER_CORRELATION_LENGTH(t, zero, kSlot), 0.0);
  for (int k = 0; k < 100; ++k) {
    const double mid = 0.5 * (pos + zero);
    (WATER_CORRELATION_LENGTH(t, mid, kSlot) >= 1e-12 ? pos : zero) = mid;
  }
  const double d = pos;
  const double xi = WATER_CORRELATION_LENGTH(t, d, kSlot);
  ASSERT_GT(xi, 0.0);
  ASSERT_LE(xi, 1.5e-12);
  const double expected = published(t, d);
  EXPECT_GT(expected, 0.0);
  EXPECT_LT(relative(WATER_CROSSOVER_ENHANCEMENT(t, d, 2.5e9), expected), 1e-6);
  EXPECT_EQ(TK3_ENHANCEMENT(kSlot, t, 50.0), 0.0);
}

// ---- TCXM1C -----------------------------------------------------------------------------------

// The generic coefficients: qD 2e9 1/m, Tref 1.5 Tc, and the file's critical point.
double generic_form(double t, double d, double eta) {
  const ComponentConstants& c = component_constants;
  const double tref = 1.5 * c.tcrit[kSlot];
  const OlchowySengers f{2e9, 1.94e-10, 0.0496, 1.239, 1.03, tref, c.pcrit[kSlot], c.dcrit[kSlot]};
  return f(t, d, eta, thermo(t, d, tref), c.gas_constant[kSlot] / kAvogadro);
}

TEST(Tcxm1c, R143aByCorrespondingStatesUsesTheGenericFormWithItsViscosity) {
  ASSERT_TRUE(interfacial_test::set_up({interfacial_test::data_file("ecs_r143a.fld")}));
  // An ECS fluid whose enhancement code is not TK6: the generic coefficients.
  ASSERT_EQ(transport_model_codes.ecs_enhancement_code[kSlot], "TK3");
  ASSERT_EQ(viscosity_codes.code[kSlot], "ECS");
  // checks/r143a.tsv states; the viscosity is the one the model left, whatever its value.
  static constexpr Row rows[] = {
      {"critical-isochore", 349.3155709, 5.128454284, 34.09647456, 0.0},
      {"sat-vapour", 344.9344159, 3.797971429, 25.15521547, 0.0},
      {"supercritical", 363.1498509, 7.989895225, 61.09730617, 0.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.state);
    ecs_transport_state->last_viscosity = r.eta;
    int ierr = 0;
    ErrorText herr;
    const double v = TCXM1C(kPure.data(), r.t, r.d, ierr, herr);
    EXPECT_EQ(ierr, 0);
    const double expected = generic_form(r.t, r.d, r.eta);
    ASSERT_GT(expected, 0.0);
    EXPECT_LT(relative(v, expected), 2e-6);
  }
}

TEST(Tcxm1c, R143aOfTheLibraryMatchesItsCheckTableNearCritical) {
  // Through TRNPRP and the corresponding-states model: the enhancement is 40 % of the
  // conductivity on the critical isochore.
  ASSERT_TRUE(interfacial_test::set_up({interfacial_test::library("r143a")}));
  static constexpr Row rows[] = {
      {"critical-isochore", 349.3155709, 5.128454284, 0.0, 0.05757292392},
      {"sat-liquid", 344.9344159, 6.508576347, 0.0, 0.06058377351},
      {"supercritical", 363.1498509, 7.989895225, 0.0, 0.05388149798},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.state);
    double eta = 0.0, tcx = 0.0;
    int ierr = -1;
    ErrorText herr;
    TRNPRP(r.t, r.d, kPure.data(), eta, tcx, ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.message();
    EXPECT_LT(relative(tcx, r.lambda), 1e-8);
  }
}

TEST(Tcxm1c, ExactCriticalPointWarnsAndAddsNothing) {
  ASSERT_TRUE(interfacial_test::set_up({interfacial_test::data_file("ecs_r143a.fld")}));
  ecs_transport_state->last_viscosity = 30.0;
  const ComponentConstants& c = component_constants;
  int ierr = -7;
  ErrorText herr;
  EXPECT_EQ(TCXM1C(kPure.data(), c.tcrit[kSlot], c.dcrit[kSlot], ierr, herr), 0.0);
  EXPECT_EQ(ierr, -60);
  EXPECT_EQ(std::string(herr.message()),
            interfacial_test::tidied(-60,
                                     "[TCXM1C error-60] pure fluid is exactly at the critical "
                                     "point; thermal conductivity is infinite"));
  // A state off it is evaluated, and the pair is not cleared on entry.
  ierr = -7;
  EXPECT_GT(TCXM1C(kPure.data(), c.tcrit[kSlot] + 1.0, c.dcrit[kSlot], ierr, herr), 0.0);
  EXPECT_EQ(ierr, -7);
  EXPECT_EQ(TCXM1C(kPure.data(), 350.0, 9e-7, ierr, herr), 0.0);
}

TEST(Tcxm1c, Tk6CoefficientsThroughTheDispatcherAndAZeroCutoff) {
  // R134a with its TK3 data moved to the TK6 column, reached by the code TK6.
  ASSERT_TRUE(interfacial_test::set_up({interfacial_test::data_file("r134a_tk3.fld")}));
  ConductivityModelData& c = conductivity_model_data;
  auto& terms = c.enhancement_terms[kSlot];
  for (auto& term : terms) term[5] = term[0];
  c.enhancement_reducing_conductivity[kSlot] = 1.0;
  transport_model_codes.conductivity_enhancement_code[kSlot].assign("TK6");
  transport_model_codes.ecs_enhancement_code[kSlot].assign("TK6");
  const double t = 377.9540863, d = 5.017495622;
  const double tk3 = TK3_ENHANCEMENT(kSlot, t, d);
  double v = 0.0;
  int ierr = -1;
  ErrorText herr;
  TCXKC(kSlot, t, d, v, ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.message();
  // The same form with the other constants of 1/pi and 2/pi.
  EXPECT_LT(relative(v, tk3), 1e-9);
  // A cutoff of 0 is the generic 5e-10 m, and the evaluation leaves the table alone.
  terms[7][5] = 0.0;
  const double zero_cutoff = TCXM1C(kPure.data(), t, d, ierr, herr);
  EXPECT_EQ(terms[7][5], 0.0);
  terms[7][5] = 5e-10;
  EXPECT_DOUBLE_EQ(zero_cutoff, TCXM1C(kPure.data(), t, d, ierr, herr));
  EXPECT_NE(zero_cutoff, v);
}

// ---- the fixed forms: ammonia -------------------------------------------------------------------

// Ber. Bunsenges. Phys. Chem. 88 422-427 (1984) as the reference notes write it, W/(m K).
double ammonia_published(double t, double d) {
  const double tc = 405.4, rc = 235.0, rho = 17.03052 * d;
  const double dt = std::abs(t - tc) / tc;
  const double eta_b = (2.60 + 1.6 * dt) * 1e-5;
  const double dpdt = (2.18 - 0.12 / std::exp(17.8 * dt)) * 1e5;
  // The library's form holds the distance at 0.002 near Tc away from the critical densities.
  const double f = t > 404.4 && t < 406.5 && (d < 9.6 || d > 18.0) ? 0.002 : dt;
  const double xt = 0.61 * rc + 16.5 * std::log(f);
  const double li =
      1.2 * 1.3806504e-23 * t * t /
      (6.0 * std::numbers::pi * eta_b * 1.34e-10 * std::pow(f, -0.63) * (1.0 + std::sqrt(dt))) *
      dpdt * dpdt * 0.423e-8 * std::pow(f, -1.24) * (1.0 + std::sqrt(dt) / 0.7);
  const double lid = li * std::exp(-36.0 * dt * dt);
  const double x2 = xt * xt;
  if (d / component_constants.dcrit[kSlot] < 0.6)
    return lid * x2 / (x2 + std::pow(0.6 * rc - 0.96 * rc, 2)) * rho * rho / std::pow(0.6 * rc, 2);
  return lid * x2 / (x2 + std::pow(rho - 0.96 * rc, 2));
}

double ammonia_background(double t, double d) {
  const double delta = d * 17.03052 / 235.0;
  return 0.03589 - 0.000175 * t + 4.551e-07 * t * t + 1.685e-10 * std::pow(t, 3) -
         4.828e-13 * std::pow(t, 4) + 0.03808645 * delta + 0.06647986 * delta * delta -
         0.0300295 * std::pow(delta, 3) + 0.00998779 * std::pow(delta, 4);
}

class FixedForms : public ::testing::Test {
 protected:
  void set_up(const char* fluid) {
    ASSERT_TRUE(interfacial_test::set_up({interfacial_test::library(fluid)}));
  }
  static double dispatched(const char* code, double t, double d, int& ierr, ErrorText& herr) {
    transport_model_codes.conductivity_enhancement_code[kSlot].assign(code);
    double v = 0.0;
    TCXKC(kSlot, t, d, v, ierr, herr);
    return v;
  }
};

TEST_F(FixedForms, AmmoniaIsTheCheckTablesConductivityLessItsBackground) {
  set_up("ammonia");
  // checks/ammonia.tsv; the form does not depend on the equation of state.
  static constexpr Row rows[] = {
      {"critical-isochore", 409.6156, 13.69599965, 0.0, 0.2497768987},
      {"sat-liquid (f = dT near Tc)", 404.509675, 17.11949149, 0.0, 0.2462181314},
      {"sat-vapour", 404.509675, 10.36514963, 0.0, 0.2296414196},
      {"sat-vapour (rho^2 branch)", 395.05675, 6.271641659, 0.0, 0.08482268629},
      {"supercritical", 425.838, 21.92202564, 0.0, 0.2275135519},
      {"dense-supercritical", 486.672, 6.181046424, 0.0, 0.08172281792},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.state);
    const double published = r.lambda - ammonia_background(r.t, r.d);
    ASSERT_LT(relative(ammonia_published(r.t, r.d), published), 1e-6);
    // The form's rounded amplitudes (1.429 for 1/0.7 among them): measured up to 1.3e-4.
    EXPECT_LT(relative(AMMONIA_ENHANCEMENT(kSlot, r.t, r.d), published), 2e-4);
  }
}

TEST_F(FixedForms, AmmoniaBranchesFollowThePublishedForm) {
  set_up("ammonia");
  // The amplitudes of the form are those of the publication rounded (1.429 for 1/0.7 among
  // them): 2e-4 relative.
  static constexpr State cases[] = {
      {"held distance, low density (rho^2 form)", 405.0, 5.0},
      {"held distance, high density", 406.0, 20.0},
      {"held distance at Tc itself", 405.4, 9.0},
      {"either side of D/Dc = 0.6", 420.0, 0.6 * 13.2117771543124 * (1.0 - 1e-9)},
      {"either side of D/Dc = 0.6", 420.0, 0.6 * 13.2117771543124 * (1.0 + 1e-9)},
      {"far above Tc", 600.0, 12.0},
  };
  expect_form(cases, AMMONIA_ENHANCEMENT, ammonia_published, 2e-4);
}

TEST_F(FixedForms, AmmoniaAtItsCriticalTemperatureHasNoValue) {
  set_up("ammonia");
  for (double d : {9.6, 12.0, 18.0}) {
    SCOPED_TRACE(d);
    EXPECT_EQ(AMMONIA_ENHANCEMENT(kSlot, 405.4, d), kNotComputed);
    int ierr = 0;
    ErrorText herr;
    EXPECT_EQ(dispatched("NH3", 405.4, d, ierr, herr), 0.0);
    EXPECT_EQ(ierr, 47);
    EXPECT_NE(std::string(herr.message()).find("[AMMONIA_ENHANCEMENT error 47]"),
              std::string::npos);
    double tcx = 0.0;
    CONDUCTIVITY_SUM(kSlot, 405.4, d, tcx, ierr, herr);
    EXPECT_EQ(tcx, kNotComputed);
  }
  // Next to it the form is large and finite.
  const double near = AMMONIA_ENHANCEMENT(kSlot, 405.4 + 1e-9, 12.0);
  EXPECT_TRUE(std::isfinite(near));
  EXPECT_GT(near, AMMONIA_ENHANCEMENT(kSlot, 405.5, 12.0));
  EXPECT_LT(near, 1e6);
}

// ---- the fixed forms: methane -------------------------------------------------------------------

// Int. J. Thermophys. (the methane correlation of 1989, doi:10.1063/1.555828) in the library's
// form, with the pressure derivatives by central differences.
double methane_published(double t, double d) {
  const double tc = component_constants.tcrit[kSlot], dc = component_constants.dcrit[kSlot];
  double p1 = 0.0, p2 = 0.0;
  const double ht = 1e-4 * t, hd = 1e-5 * std::max(d, 1.0);
  PRESSURE_TDX(t + ht, d, kPure.data(), p1);
  PRESSURE_TDX(t - ht, d, kPure.data(), p2);
  const double pt = (p1 - p2) / (2.0 * ht);
  PRESSURE_TDX(t, d + hd, kPure.data(), p1);
  PRESSURE_TDX(t, d - hd, kPure.data(), p2);
  const double pd = (p1 - p2) / (2.0 * hd);
  const double r = current_gas_constant.r;
  double eta = 0.0;
  int ierr = 0;
  ErrorText herr;
  PURE_FLUID_VISCOSITY(kSlot, t, d, eta, ierr, herr);
  const double a = tc / t, b = d > 0.0 ? pt / (r * d) : 1.0;
  double s = d / dc * 0.28631 * a * r * t / pd;
  if (s < 0.0) s = 1e5;
  const double dd = (dc - d) / dc;
  const double e =
      std::exp(-((2.678 * dd - 0.637) * dd + 2.646 * std::sqrt(std::abs(1.0 - t / tc))));
  return 0.001 * 91.855 * b * b * std::pow(s, 0.4681) * e / (eta * a * a);
}

TEST_F(FixedForms, MethaneFollowsItsForm) {
  set_up("methane");
  static constexpr State cases[] = {
      {"near-critical vapour", 195.0, 8.0},
      {"near-critical liquid", 192.0, 14.0},
      {"supercritical", 250.0, 10.0},
      {"unstable: dP/dD < 0 takes s = 1e5", 185.0, 8.0},
  };
  expect_form(cases, METHANE_ENHANCEMENT, methane_published, 1e-5);
  double pd = 0.0;
  DP_DRHO_COMPONENT(kSlot, 185.0, 8.0, pd);
  EXPECT_LT(pd, 0.0);
  // Zero density: b = 1 and the compressibility term vanishes.
  EXPECT_EQ(METHANE_ENHANCEMENT(kSlot, 250.0, 0.0), 0.0);
  // The exact critical point of the file is finite and reached through the dispatcher.
  const ComponentConstants& k = component_constants;
  int ierr = -1;
  ErrorText herr;
  const double at_critical = dispatched("CH4", k.tcrit[kSlot], k.dcrit[kSlot], ierr, herr);
  EXPECT_EQ(ierr, 0);
  EXPECT_TRUE(std::isfinite(at_critical));
  EXPECT_GT(at_critical, 0.0);
}

}  // namespace
}  // namespace vapron
