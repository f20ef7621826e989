// The built-in viscosity forms against published values and the check tables, the water form
// with our water file against the values of its international formulation, and the VS0
// section reader.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "platform/file_units.h"
#include "properties/api.h"
#include "properties/storage.h"
#include "properties/transport/viscosity_model_data.h"
#include "properties/transport/viscosity_vs0.h"
#include "tests/properties/setup_support.h"
#include "tests/properties/transport/interfacial_test_support.h"

namespace vapron {
namespace {

using interfacial_test::SectionFile;
using interfacial_test::tidied;

constexpr int kScratch = -30;  // a slot that no setup of these tests fills

// Puts a built-in form on the scratch slot and takes everything off again afterwards.
class BuiltInForm : public ::testing::Test {
 protected:
  void SetUp() override {
    mass_ = component_constants.wmas[kScratch];
    code_ = transport_model_codes.vs0_fluid_code[kScratch];
    terms_ = viscosity_model_data.viscosity_terms[kScratch];
  }
  void TearDown() override {
    component_constants.wmas[kScratch] = mass_;
    transport_model_codes.vs0_fluid_code[kScratch] = code_;
    viscosity_model_data.viscosity_terms[kScratch] = terms_;
  }
  static double eta(std::string_view code, double m, double t, double d) {
    component_constants.wmas[kScratch] = m;
    transport_model_codes.vs0_fluid_code[kScratch].assign(code);
    int ierr = -1;
    ErrorText herr;
    const double v = ETA0HC(kScratch, t, d, ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.message();
    return v;
  }

  double mass_ = 0.0;
  ModelCode code_;
  ViscosityRowTable terms_{};
};

constexpr double kHelium = 4.002602, kHydrogen = 2.01588;

// Check tables of helium (the helium-4 form) and hydrogen (its 2013 correlation, whose
// constants the form holds to single precision), and published dilute-gas values at 300 K
// (handbook tables to three figures; helium's from ab initio calculations, 19.925 uPa s).
TEST_F(BuiltInForm, MatchesCheckTablesAndPublishedValues) {
  struct Case {
    std::string_view code;
    double m, t, d, eta, tol;
  };
  const Case cases[] = {
      {"HE ", kHelium, 2.478650001, 36.22603701, 3.734355628, 1e-8},
      {"HE ", kHelium, 2.478650001, 0.5156968958, 0.6316622969, 1e-8},
      {"HE ", kHelium, 5.180207514, 20.20925893, 2.295399402, 1e-8},
      {"HE ", kHelium, 3.63671001, 34.45021994, 3.676626609, 1e-8},
      {"HE ", kHelium, 7.79295002, 1.633613296, 1.899348616, 1e-8},
      {"HE ", kHelium, 300.0, 0.0, 19.925, 3e-3},
      {"H2A", kHydrogen, 15.87573327, 37.39048174, 20.47001027, 2e-6},
      {"H2A", kHydrogen, 15.87573327, 0.1534386631, 0.7504867383, 2e-6},
      {"H2A", kHydrogen, 33.04839602, 18.32851432, 3.720129348, 2e-6},
      {"H2A", kHydrogen, 39.77319923, 9.358188335, 2.664303113, 2e-6},
      {"H2A", kHydrogen, 49.71649903, 0.2438828412, 2.394552832, 2e-6},
      {"H2A", kHydrogen, 23.20103288, 33.77600024, 11.23153791, 2e-6},
      {"NEO", 20.1797, 300.0, 0.0, 31.8, 1e-2},
      {"ETY", 28.05376, 300.0, 0.0, 10.4, 2e-2},
      {"SF6", 146.0554192, 300.0, 0.0, 15.3, 1.5e-2},
      // liquid methanol at 298.15 K and 0.1 MPa (786.5 kg/m3): 0.544 mPa s
      {"MEO", 32.04216, 298.15, 786.5 / 32.04216, 544.0, 2e-2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " T = " + std::to_string(c.t));
    EXPECT_NEAR(eta(c.code, c.m, c.t, c.d), c.eta, c.tol * c.eta);
  }
}

// HE3 is helium scaled by sqrt(3)/2, T2 hydrogen by sqrt 3; D2 scales hydrogen's dilute gas by
// sqrt 2, which is all there is at zero density.
TEST_F(BuiltInForm, IsotopesScaleTheirParentForms) {
  for (double t : {20.0, 80.0, 105.0, 400.0}) {
    SCOPED_TRACE(t);
    const double he = eta("HE ", kHelium, t, 8.0);
    EXPECT_NEAR(eta("HE3", kHelium, t, 8.0), 0.8660254037844386 * he, 1e-13 * he);
    const double h2 = eta("H2A", kHydrogen, t, 10.0);
    EXPECT_NEAR(eta("T2 ", kHydrogen, t, 10.0), std::sqrt(3.0) * h2, 1e-13 * h2);
    const double h2_dilute = eta("H2A", kHydrogen, t, 0.0);
    EXPECT_NEAR(eta("D2 ", kHydrogen, t, 0.0), std::sqrt(2.0) * h2_dilute, 1e-7 * h2_dilute);
  }
}

// The helium form switches to its high-temperature term at 100 K and blends it in up to 110 K:
// the value has no jump at either temperature.
TEST_F(BuiltInForm, HeliumIsContinuousWhereItsBranchesMeet) {
  for (double t : {100.0, 110.0}) {
    for (double d : {0.0, 5.0, 20.0}) {
      SCOPED_TRACE(std::to_string(t) + " K, " + std::to_string(d) + " mol/L");
      const double below = eta("HE ", kHelium, t - 1e-9, d);
      EXPECT_NEAR(eta("HE ", kHelium, t + 1e-9, d), below, 1e-8 * below);
    }
  }
}

// The "H2 " form with the single coefficient a_4 = 0.089: a dilute gas of 8.9 uPa s at every
// temperature, plus the density term worked by hand at 30 mol/L; above 100 K that term uses
// 100 K in place of T.
TEST_F(BuiltInForm, HydrogenFormOfNineCoefficients) {
  viscosity_model_data.viscosity_terms[kScratch] = {};
  viscosity_model_data.viscosity_terms[kScratch][3][0] = 0.089;
  EXPECT_NEAR(eta("H2 ", kHydrogen, 40.0, 0.0), 8.9, 1e-13);
  EXPECT_NEAR(eta("H2 ", kHydrogen, 50.0, 30.0), 14.707391884325201, 1e-12);
  EXPECT_NEAR(eta("H2 ", kHydrogen, 150.0, 30.0), 14.303291263725752, 1e-12);
  EXPECT_DOUBLE_EQ(eta("H2 ", kHydrogen, 250.0, 30.0), eta("H2 ", kHydrogen, 150.0, 30.0));
  // The difference routine: equal dilute sums and equal densities leave nothing.
  viscosity_model_data.viscosity_terms[kScratch][16][0] = 0.07;
  EXPECT_DOUBLE_EQ(HYDROGEN_VISCOSITY_DIFFERENCE(kScratch, 5.0, 40.0, 5.0, 60.0), 0.0);
}

TEST_F(BuiltInForm, UnknownCodeAndUndefinedStatesAreErrors) {
  struct Case {
    std::string_view code;
    double t;
    int ierr;
    std::string text;
  };
  const Case cases[] = {
      {"XYZ", 300.0, 49, "[ETA0HC error 49] unknown viscosity model specified"},
      {"he ", 300.0, 49, "[ETA0HC error 49] unknown viscosity model specified"},
      // ln T = 0 divides the helium sums by zero
      {"HE ", 1.0, 47,
       "[ETA0HC error 47] viscosity of the built-in form HE  cannot be computed at T =" +
           fortran::g12_5(1.0) + " K, D =" + fortran::g12_5(2.0) +
           " mol/L (a zero divisor or a value that is not finite)"},
      {"HE ", -4.0, 47,
       "[ETA0HC error 47] viscosity of the built-in form HE  cannot be computed at T =" +
           fortran::g12_5(-4.0) + " K, D =" + fortran::g12_5(2.0) +
           " mol/L (a zero divisor or a value that is not finite)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    component_constants.wmas[kScratch] = kHelium;
    transport_model_codes.vs0_fluid_code[kScratch].assign(c.code);
    int ierr = 0;
    ErrorText herr;
    EXPECT_EQ(ETA0HC(kScratch, c.t, 2.0, ierr, herr), 0.0);
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_EQ(herr.message(), tidied(c.ierr, c.text));
  }
}

TEST(WaterEnhancementFactor, HasNoEnhancementWithoutCorrelationLength) {
  EXPECT_EQ(WATER_ENHANCEMENT_FACTOR(0.0), 1.0);
  EXPECT_EQ(WATER_ENHANCEMENT_FACTOR(-1e-10), 1.0);
  // The series for short lengths and the closed form agree where one hands over to the other.
  const double xi = 3.734351887e-10;
  EXPECT_NEAR(WATER_ENHANCEMENT_FACTOR(xi * (1.0 + 1e-9)), WATER_ENHANCEMENT_FACTOR(xi), 1e-6);
}

// ---- the water form with our water file ----

class WaterForm : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(interfacial_test::set_up({interfacial_test::library("water")}));
    ASSERT_EQ(transport_model_codes.vs0_fluid_code[1], "H2O");
    enhancement_ = transport_model_codes.viscosity_enhancement_code[1];
  }
  void TearDown() override { transport_model_codes.viscosity_enhancement_code[1] = enhancement_; }

  static double eta(double t, double rho_mass) {
    int ierr = -1;
    ErrorText herr;
    const double v = ETA0HC(1, t, rho_mass / 18.015268, ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.message();
    return v;
  }
  ModelCode enhancement_;
};

// The check values of the 2008 formulation: without the critical enhancement at states away
// from the critical point (its table 4), with it at 647.35 K (its table 5).
TEST_F(WaterForm, MatchesTheInternationalFormulation) {
  struct Case {
    double t, rho, eta;  // K, kg/m3, uPa s
  };
  const Case plain[] = {{298.15, 998.0, 889.735100},  {298.15, 1200.0, 1437.649467},
                        {373.15, 1000.0, 307.883622}, {433.15, 1.0, 14.538324},
                        {433.15, 1000.0, 217.685358}, {873.15, 1.0, 32.619287},
                        {873.15, 100.0, 35.802262},   {873.15, 600.0, 77.430195},
                        {1173.15, 1.0, 44.217245},    {1173.15, 100.0, 47.640433},
                        {1173.15, 400.0, 64.154608}};
  transport_model_codes.viscosity_enhancement_code[1].assign("NUL");
  for (const Case& c : plain) {
    SCOPED_TRACE(std::to_string(c.t) + " K, " + std::to_string(c.rho) + " kg/m3");
    EXPECT_NEAR(eta(c.t, c.rho), c.eta, 1e-6);
  }
  const Case enhanced[] = {{647.35, 122.0, 25.520677}, {647.35, 222.0, 31.337589},
                           {647.35, 272.0, 36.228143}, {647.35, 322.0, 42.961579},
                           {647.35, 372.0, 45.688204}, {647.35, 422.0, 49.436256}};
  transport_model_codes.viscosity_enhancement_code[1].assign("I08");
  for (const Case& c : enhanced) {
    SCOPED_TRACE(std::to_string(c.rho) + " kg/m3");
    EXPECT_NEAR(eta(c.t, c.rho), c.eta, 2e-6);
  }
}

TEST_F(WaterForm, CorrelationLengthVanishesAtTheReferenceTemperature) {
  EXPECT_GT(WATER_CORRELATION_LENGTH(647.35, 322.0 / 18.015268, 1), 1e-9);
  EXPECT_EQ(WATER_CORRELATION_LENGTH(970.644, 17.0, 1), 0.0);
  EXPECT_EQ(WATER_CORRELATION_LENGTH(1200.0, 17.0, 1), 0.0);
  EXPECT_EQ(WATER_CORRELATION_LENGTH(700.0, 0.0, 1), 0.0);
}

// R23's whole correlation on our R23 file (dilute row with its CI1 collision integral, five
// constants), against its check table.
TEST(R23Form, MatchesTheCheckTable) {
  ASSERT_TRUE(interfacial_test::set_up({interfacial_test::library("r23")}));
  ASSERT_EQ(transport_model_codes.vs0_fluid_code[1], "R23");
  struct Case {
    double t, d, eta;
  };
  const Case cases[] = {{136.1473049, 23.4502597, 1045.388324},
                        {136.1473049, 0.0007856255118, 6.395531576},
                        {298.3866837, 9.52346036, 43.33300405},
                        {302.2859795, 7.519973539, 32.71386198},
                        {448.9395735, 0.02683418801, 21.57804977}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    int ierr = -1;
    ErrorText herr;
    EXPECT_NEAR(ETA0HC(1, c.t, c.d, ierr, herr), c.eta, 1e-5 * c.eta);
    EXPECT_EQ(ierr, 0) << herr.message();
  }
}

// ---- the section reader ----

const CasNumber kCas("75-46-7");

TEST(ReadVs0Block, StoresTheSectionAndStopsAfterIt) {
  SectionFile f("vs0_section.dat");
  int ierr = -1;
  ErrorText herr("junk");
  READ_VS0_BLOCK(f.unit(), kScratch, kCas, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.message();
  EXPECT_TRUE(herr.is_blank());
  const ViscosityModelData& v = viscosity_model_data;
  EXPECT_EQ(viscosity_limits.tmin[kScratch], 100.0);
  EXPECT_EQ(viscosity_limits.tmax[kScratch], 500.0);
  EXPECT_EQ(viscosity_limits.pmax[kScratch], 20000.0);
  EXPECT_EQ(viscosity_limits.dmax[kScratch], 30.0);
  EXPECT_EQ(transport_model_codes.vs0_fluid_code[kScratch], "R23");
  EXPECT_EQ(transport_model_codes.viscosity_collision_code[kScratch], "CI1");
  EXPECT_EQ(transport_model_codes.viscosity_enhancement_code[kScratch], "I08");
  EXPECT_EQ(v.dilute_term_count[kScratch], 1);
  EXPECT_EQ(v.residual_power_count[kScratch], 5);
  EXPECT_EQ(v.collision_sigma[kScratch], 0.4278);
  EXPECT_EQ(v.collision_epsilon_k[kScratch], 243.91);
  EXPECT_EQ(v.dilute_reducing_temperature[kScratch], 1.0);
  EXPECT_EQ(v.dilute_reducing_viscosity[kScratch], 2.0);
  EXPECT_EQ(v.residual_reducing_temperature[kScratch], 299.0);
  EXPECT_EQ(v.residual_reducing_density[kScratch], 7.5);
  EXPECT_EQ(v.residual_reducing_viscosity[kScratch], 1.0);
  const ViscosityRowTable& rows = v.viscosity_terms[kScratch];
  EXPECT_EQ(rows[0], (ViscosityRow{0.25, 0.5, 0.0, 0.0}));
  EXPECT_EQ(rows[1][0], 32.0);
  EXPECT_EQ(rows[2], (ViscosityRow{1.5, 1.0, 2.0, 3.0}));
  EXPECT_EQ(v.viscosity_term_ints[kScratch][2], 4);
  EXPECT_EQ(rows[3][0], 0.2);
  EXPECT_EQ(rows[5][0], 4.0);
  EXPECT_EQ(f.next_line(), "sentinel line after the section");
}

}  // namespace
}  // namespace vapron
