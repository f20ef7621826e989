// VS4 friction theory: methane's published correlation on a fixture copy of our methane file
// against the check table, the two-phase interpolation, the version and fluid rules of the
// coefficients, the hydrogen form, the dilute-gas correction and the section reader.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "platform/fortran_format.h"
#include "properties/api.h"
#include "properties/storage.h"
#include "properties/transport/viscosity_model_data.h"
#include "tests/properties/transport/interfacial_test_support.h"
#include "tests/properties/transport/viscosity_test_support.h"

namespace vapron {
namespace {

using interfacial_test::Composition;
using interfacial_test::SectionFile;
using interfacial_test::tidied;

constexpr int kSlot = 3;
const Composition kPure = {1.0};

std::size_t at(int k) { return static_cast<std::size_t>(k); }

// Puts back the records a test writes into.
class Vs4 : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_data_ = viscosity_model_data;
    saved_codes_ = transport_model_codes;
    saved_cas_ = component_cas_numbers;
    saved_versions_ = fluid_file_versions;
  }
  void TearDown() override {
    viscosity_model_data = saved_data_;
    transport_model_codes = saved_codes_;
    component_cas_numbers = saved_cas_;
    fluid_file_versions = saved_versions_;
  }

  static double residual(int icomp, double t, double d) {
    int ierr = -1;
    ErrorText herr("junk");
    const double r = VS4_RESIDUAL(icomp, t, d, ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.message();
    EXPECT_TRUE(herr.is_blank());
    return r;
  }

  // Reads a section file of the given file version into kSlot; it must be read to its end.
  static void read_section(const char* file, double version) {
    fluid_file_versions.file_version[kSlot] = version;
    SectionFile f(file);
    int ierr = -1;
    ErrorText herr("junk");
    SETVS4(f.unit(), kSlot, CasNumber("74-82-8"), ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.message();
    EXPECT_TRUE(herr.is_blank());
    EXPECT_EQ(f.next_line(), "sentinel line after the section");
  }

  ViscosityModelData saved_data_;
  TransportModelCodes saved_codes_;
  ComponentCasNumbers saved_cas_;
  FluidFileVersions saved_versions_;
};

// Quinones-Cisneros and Deiters (2006) on a fixture copy of our methane file, against the check
// table (eta in uPa s); it agrees to 6e-10.
TEST_F(Vs4, MethaneMatchesTheCheckTable) {
  const viscosity_test::CheckRow rows[] = {
      {"sat-liquid", 100.6810903, 27.29854033, 152.7973231},
      {"sat-vapour", 100.6810903, 0.04485355597, 3.790546367},
      {"sat-liquid", 130.6420611, 24.49560826, 80.26474932},
      {"sat-vapour", 130.6420611, 0.3864504578, 5.014029985},
      {"sat-liquid", 160.6030319, 20.8754862, 47.55820999},
      {"sat-vapour", 160.6030319, 1.623733861, 6.518938635},
      {"sat-liquid", 185.5705075, 15.44507808, 25.77633427},
      {"sat-vapour", 185.5705075, 5.19542313, 10.12548123},
      {"sat-liquid", 190.0646531, 12.41378371, 19.25899482},
      {"sat-vapour", 190.0646531, 7.899840251, 13.28979897},
      {"vapour", 171.5076024, 0.9973553116, 6.883654646},
      {"liquid", 133.3948019, 24.29246079, 77.35991238},
      {"dense-supercritical", 228.6768032, 5.446463684, 11.93642547},
      {"supercritical", 200.0922028, 16.08892195, 27.84119055},
      {"dilute-gas", 285.846004, 0.04216053099, 10.80239439},
      {"critical-isochore", 192.4696427, 10.13913765, 16.05230882},
  };
  viscosity_test::expect_check_rows("methane_vs4.fld", "VS4", rows, 1e-8);
}

// Inside the dome the residual runs linearly in density between its saturated values; the
// preset pure component is put back.
TEST_F(Vs4, TwoPhaseResidualIsLinearInDensity) {
  ASSERT_TRUE(interfacial_test::set_up({interfacial_test::data_file("methane_vs4.fld")}));
  const double t = 150.0;
  double p = 0.0, dl = 0.0, dv = 0.0;
  Composition xl{}, xv{};
  int ierr = 0;
  ErrorText herr;
  SATT(t, kPure.data(), 1, p, dl, dv, xl.data(), xv.data(), ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.message();
  component_selection.preset_pure_index = 0;
  const double rl = residual(1, t, dl), rv = residual(1, t, dv);
  EXPECT_EQ(component_selection.preset_pure_index, 0);
  for (double w : {0.25, 0.5, 0.9}) {
    SCOPED_TRACE(w);
    const double d = dv + w * (dl - dv);
    EXPECT_NEAR(residual(1, t, d), rv + w * (rl - rv), 1e-8 * rl);
  }
  EXPECT_EQ(residual(1, t, 0.99e-10), 0.0);
}

// Which coefficients count: the fourth value of a line only above version 8.0, the cubic
// extension only above 8.0 and never for methane; krrr0 Gamma^2 pr^3 always.
TEST_F(Vs4, VersionAndFluidSelectTheExtensionTerms) {
  ASSERT_TRUE(interfacial_test::set_up({interfacial_test::data_file("methane_vs4.fld")}));
  const double t = 200.0, d = 16.0;
  const double base = residual(1, t, d);
  struct Case {
    const char* name;
    double version;
    const char* cas;
    int array, value;
    bool changes;
  };
  const Case cases[] = {
      {"k3 of ka, version 8", 8.0, "74-82-8", 0, 3, false},
      {"k3 of ka, version 9", 9.0, "74-82-8", 0, 3, true},
      {"krrr1, methane", 9.0, "74-82-8", 6, 1, false},
      {"krrr1, another fluid", 9.0, "74-84-0", 6, 1, true},
      {"krrr1, another fluid at version 8", 8.0, "74-84-0", 6, 1, false},
      {"kaaa0, another fluid", 9.0, "74-84-0", 7, 0, true},
      {"krrr0, methane", 8.0, "74-82-8", 6, 0, true},
  };
  const auto coefficients = viscosity_model_data.friction_coefficients[1];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    viscosity_model_data.friction_coefficients[1] = coefficients;
    fluid_file_versions.file_version[1] = c.version;
    component_cas_numbers.cas_number[1].assign(c.cas);
    viscosity_model_data.friction_coefficients[1][at(c.array)][at(c.value)] = 1e-10;
    const double r = residual(1, t, d);
    if (c.changes)
      EXPECT_GT(std::abs(r - base), 1e-9 * std::abs(base));
    else
      EXPECT_EQ(r, base);
  }
}

// With every coefficient 0 the hydrogen form is kaaa pa^3, whose constant alone tells normal
// from para hydrogen.
TEST_F(Vs4, ParaHydrogenDiffersOnlyInTheCubicAttractiveConstant) {
  ASSERT_TRUE(interfacial_test::set_up({interfacial_test::library("hydrogen")}));
  viscosity_model_data.friction_coefficients[1] = {};
  const double t = 25.0, d = 30.0;
  component_cas_numbers.cas_number[1].assign("1333-74-0");
  const double normal = residual(1, t, d);
  component_cas_numbers.cas_number[1].assign("1333-74-0p");
  const double para = residual(1, t, d);
  ASSERT_NE(normal, 0.0);
  EXPECT_NEAR(para / normal, 3.847822062975274e-09 / 9.750655931493327e-11, 1e-12 * 40.0);
}

TEST_F(Vs4, ResidualNeedsAComponentOfTheSetup) {
  int ierr = 0;
  ErrorText herr;
  EXPECT_EQ(VS4_RESIDUAL(0, 200.0, 10.0, ierr, herr), 0.0);
  EXPECT_EQ(ierr, 47);
  EXPECT_EQ(std::string(herr.message()),
            tidied(47, "[VS4_RESIDUAL error 47] residual viscosity cannot be computed at T =" +
                           fortran::g12_5(200.0) + " K, D =" + fortran::g12_5(10.0) +
                           " mol/L (friction theory needs a component of the setup; icomp =  0)"));
}

// eta0 = f (a1 sqrt(T*)/(sigma^2 Omega)) (sum of the numerator rows) / (sum of the denominator
// rows); the initial-density rows come after all dilute blocks.
TEST_F(Vs4, DiluteGasCorrectionAndRowOffsets) {
  ViscosityModelData& v = viscosity_model_data;
  transport_model_codes.viscosity_collision_code[kSlot].assign("NUL");
  v.dilute_term_count[kSlot] = 1;
  v.dilute_extra_counts[kSlot] = {1, 1, 1, 0, 0};
  v.collision_sigma[kSlot] = 0.5;
  v.dilute_reducing_temperature[kSlot] = 4.0;
  v.dilute_reducing_viscosity[kSlot] = 3.0;
  auto& rows = v.viscosity_terms[kSlot];
  rows[0] = {2.0, 0.5, 0.0, 0.0};
  rows[1] = {0.5, 1.0, 0.0, 0.0};   // numerator
  rows[2] = {2.0, 0.5, 0.0, 0.0};   // denominator
  rows[3] = {99.0, 0.0, 0.0, 0.0};  // spare block
  rows[4] = {0.25, 0.0, 0.0, 0.0};  // initial density
  v.initial_density_term_count[kSlot] = 1;
  v.initial_density_reducing_temperature[kSlot] = 1.0;
  v.initial_density_reducing_value[kSlot] = 2.0;
  int ierr = -1;
  ErrorText herr;
  // T* = 25: 40 * 12.5 / 10 * 3.
  EXPECT_NEAR(VS4_DILUTE(kSlot, 100.0, ierr, herr), 150.0, 1e-12);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(VS1_INITIAL_DENSITY(kSlot, 100.0, ierr, herr), 0.5);

  rows[2][0] = 0.0;
  EXPECT_EQ(VS4_DILUTE(kSlot, 100.0, ierr, herr), 0.0);
  EXPECT_EQ(ierr, 47);
  EXPECT_EQ(std::string(herr.message()),
            tidied(47, "[VS4_DILUTE error 47] dilute-gas viscosity cannot be computed at T =" +
                           fortran::g12_5(100.0) +
                           " K (a zero divisor or a value that is not finite)"));
}

// ---- reader ----

TEST_F(Vs4, ReaderFollowsTheFileVersion) {
  ViscosityModelData& v = viscosity_model_data;
  using Line = std::array<double, kFrictionValues>;
  {
    // Version 8.0: three values a line; k3 and k4 keep what the slot held; no kaaa line.
    v.friction_coefficients[kSlot][0] = {0.0, 0.0, 0.0, -3.0, -4.0};
    v.friction_coefficients[kSlot][7] = {9.0, 9.0, 9.0, 9.0, 9.0};
    read_section("vs4_version8.dat", 8.0);
    EXPECT_EQ(v.dilute_term_count[kSlot], 2);
    EXPECT_EQ(v.dilute_extra_counts[kSlot], (std::array<int, 5>{1, 1, 1, 0, 0}));
    EXPECT_EQ(v.initial_density_term_count[kSlot], 1);
    const double firsts[] = {1.0, 2.0, 3.0, 4.0, 5.0, -2.0};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(v.viscosity_terms[kSlot][at(k)][0], firsts[k]) << k;
    EXPECT_EQ(v.friction_coefficients[kSlot][0], (Line{1.0, 2.0, 3.0, -3.0, -4.0}));
    EXPECT_EQ(v.friction_coefficients[kSlot][6], (Line{19.0, 20.0, 21.0, 0.0, 0.0}));
    EXPECT_EQ(v.friction_coefficients[kSlot][7], Line{});
    EXPECT_EQ(viscosity_limits.tmax[kSlot], 500.0);
    EXPECT_EQ(viscosity_limits.dmax[kSlot], 15.0);
  }
  {
    // Version 9.0: five values and the kaaa line; without a dilute-gas block its corrections
    // count nothing.
    read_section("vs4_version9.dat", 9.0);
    EXPECT_EQ(v.dilute_term_count[kSlot], 0);
    EXPECT_EQ(v.dilute_extra_counts[kSlot], (std::array<int, 5>{}));
    EXPECT_EQ(v.friction_coefficients[kSlot][0], (Line{1.0, 2.0, 3.0, 4.0, 5.0}));
    EXPECT_EQ(v.friction_coefficients[kSlot][7], (Line{36.0, 37.0, 38.0, 39.0, 40.0}));
    EXPECT_EQ(transport_model_codes.viscosity_enhancement_code[kSlot], "TK3");
  }
  {
    // A counts line with one integer: the others are 0.
    read_section("vs4_short_counts.dat", 8.0);
    EXPECT_EQ(v.dilute_term_count[kSlot], 1);
    EXPECT_EQ(v.dilute_extra_counts[kSlot], (std::array<int, 5>{}));
  }
}

TEST_F(Vs4, ReaderRefusesBuiltInDataMissingCountsAndTooManyRows) {
  const std::string cas_text = "; CAS no. = 74-82-8     ";
  const viscosity_test::Refusal cases[] = {
      {nullptr, -2, 101, "[SETVS4 error 101] illegal file specified; nread =   -2" + cas_text},
      {"vs4_no_counts.dat", 0, 102,
       "[SETVS4 error 102] error in file or premature end of file" + cas_text},
      {"vs4_too_many.dat", 0, 103,
       "[SETVS4 error 103] illegal number of dilute-gas correction terms:  40 (at most  39)" +
           cas_text},
  };
  fluid_file_versions.file_version[kSlot] = 9.0;
  viscosity_test::expect_refusals(SETVS4, kSlot, CasNumber("74-82-8"), cases);
}

}  // namespace
}  // namespace vapron
