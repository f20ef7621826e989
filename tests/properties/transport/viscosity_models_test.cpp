// The VS2, VS3 and VS5 viscosity models read from fixture sections and evaluated against their
// formulas worked here, VS6's refusal, and the errors of these readers and of the VS0 reader.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "properties/api.h"
#include "properties/setup/setup_services.h"
#include "properties/storage.h"
#include "properties/transport/term_dispatch.h"
#include "properties/transport/viscosity_model_data.h"
#include "tests/properties/transport/interfacial_test_support.h"

namespace vapron {
namespace {

using interfacial_test::SectionFile;
using interfacial_test::tidied;

constexpr int kScratch = -30;  // a slot that no setup of these tests fills
const CasNumber kCas("74-98-6");

// Omega(2,2) of the Lennard-Jones potential by the correlation of Neufeld, Janzen and Aziz.
double lennard_jones_omega(double tstar) {
  return 1.16145 * std::pow(tstar, -0.14874) + 0.52487 * std::exp(-0.7732 * tstar) +
         2.16178 * std::exp(-2.43787 * tstar);
}

// Reads fixture sections into the scratch slot and puts back what the readers may change.
class ViscosityModel : public ::testing::Test {
 protected:
  void SetUp() override {
    mass_ = component_constants.wmas[kScratch];
    dcrit_ = component_constants.dcrit[kScratch];
    version_ = fluid_file_versions.file_version[kScratch];
    viscosity_ = viscosity_codes;
    conductivity_ = conductivity_codes;
    component_constants.wmas[kScratch] = 44.0;
    fluid_file_versions.file_version[kScratch] = 9.0;
  }
  void TearDown() override {
    component_constants.wmas[kScratch] = mass_;
    component_constants.dcrit[kScratch] = dcrit_;
    fluid_file_versions.file_version[kScratch] = version_;
    viscosity_codes = viscosity_;
    conductivity_codes = conductivity_;
  }

  using Reader = void (*)(int, int, const CasNumber&, int&, ErrorText&);
  // Reads the file with the reader; expects success and the unit left after the section.
  static void read(Reader reader, const std::string& file, bool sentinel = true) {
    SectionFile f(file);
    int ierr = -1;
    ErrorText herr("junk");
    reader(f.unit(), kScratch, kCas, ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.message();
    EXPECT_TRUE(herr.is_blank());
    if (sentinel) {
      EXPECT_EQ(f.next_line(), "sentinel line after the section");
    }
  }

  double mass_ = 0.0, dcrit_ = 0.0, version_ = 0.0;
  ModelCodeTable viscosity_, conductivity_;
};

// The VS2 residual with G1..G11 of the fixtures and reducing density dr.
double vs2_residual(double t, double d, double dr) {
  const double g[] = {0.0, 0.01, 0.002, 1.5, 200.0, -10.0, 500.0, 12.0, 3000.0, 1.2, -100.0,
                      -5000.0};
  const double l = std::log(t / g[4]);
  const double a = g[5] + g[6] / t;
  const double x = a + (g[7] + g[8] / std::pow(t, 1.5)) * std::pow(d, 0.1) +
                   (d - dr) / dr * std::sqrt(d) * (g[9] + g[10] / t + g[11] / (t * t));
  return (g[1] + g[2] * (g[3] - l) * (g[3] - l)) * d + std::exp(x) - std::exp(a);
}

TEST_F(ViscosityModel, Vs2DiluteGasAndResidual) {
  read(SETVS2, "vs2_section.dat");
  EXPECT_EQ(viscosity_limits.tmax[kScratch], 600.0);
  EXPECT_EQ(transport_model_codes.viscosity_collision_code[kScratch], "CI0");
  EXPECT_EQ(transport_model_codes.viscosity_enhancement_code[kScratch], "NUL");
  for (double t : {150.0, 320.0}) {
    SCOPED_TRACE(t);
    const double dilute = 0.03 * std::pow(t, 0.6) / (0.36 * 0.36 * lennard_jones_omega(t / 150.0));
    EXPECT_NEAR(VS2_DILUTE(kScratch, t), dilute, 1e-13 * dilute);
    for (double d : {0.5, 10.0, 18.0}) {
      const double r = vs2_residual(t, d, 10.0);
      EXPECT_NEAR(VS2_RESIDUAL(kScratch, t, d), r, 1e-12 * std::abs(r) + 1e-15);
    }
    EXPECT_EQ(VS2_RESIDUAL(kScratch, t, 0.0), 0.0);
  }
}

// Files before version 6.099 carry neither the exponent nor the reducing density: 0.5 and the
// critical density stand in, and no line is read for them.
TEST_F(ViscosityModel, Vs2OldLayoutTakesDefaults) {
  fluid_file_versions.file_version[kScratch] = 6.0;
  component_constants.dcrit[kScratch] = 5.0;
  read(SETVS2, "vs2_old_layout.dat");
  const double t = 250.0;
  const double dilute = 0.03 * std::sqrt(t) / (0.36 * 0.36 * lennard_jones_omega(t / 150.0));
  EXPECT_NEAR(VS2_DILUTE(kScratch, t), dilute, 1e-13 * dilute);
  const double r = vs2_residual(t, 7.0, 5.0);
  EXPECT_NEAR(VS2_RESIDUAL(kScratch, t, 7.0), r, 1e-12 * std::abs(r));
}

TEST_F(ViscosityModel, Vs3RationalSums) {
  read(SETVS3, "vs3_section.dat");
  for (double t : {200.0, 450.0}) {
    SCOPED_TRACE(t);
    const double tau = t / 300.0;
    const double dilute = (std::sqrt(tau) + 0.2 * tau) / (0.5 / tau) * 1.5;
    EXPECT_NEAR(VS3_DILUTE(kScratch, t), dilute, 1e-14 * dilute);
    const double d = 12.0, delta = d / 10.0;
    const double numerator = 0.3 * delta + 0.05 / tau * delta * delta;
    EXPECT_NEAR(VS3_RESIDUAL(kScratch, t, d), numerator / delta * 2.0, 1e-14);
    // No denominator where delta is not positive.
    EXPECT_EQ(VS3_RESIDUAL(kScratch, t, 0.0), 0.0);
    EXPECT_NEAR(VS3_RESIDUAL(kScratch, t, -d), (-0.3 * delta + 0.05 / tau * delta * delta) * 2.0,
                1e-14);
  }
  // Without denominator rows the sums stand alone (the residual rows follow the dilute ones).
  viscosity_model_data.rational_counts[kScratch][3] = 0;
  EXPECT_NEAR(VS3_RESIDUAL(kScratch, 300.0, 10.0), 0.35 * 2.0, 1e-14);
  viscosity_model_data.rational_counts[kScratch][1] = 0;
  EXPECT_NEAR(VS3_DILUTE(kScratch, 300.0), 1.2 * 1.5, 1e-14);
  viscosity_model_data.rational_counts[kScratch] = {};
  EXPECT_EQ(VS3_DILUTE(kScratch, 300.0), 0.0);
  EXPECT_EQ(VS3_RESIDUAL(kScratch, 300.0, 10.0), 0.0);
}

// The fixtures' Chung parameters: the main lines and the first parameter set.
struct Chung {
  double sigma, epsk, omega, mu, kappa;
  double factor() const { return 1.0 - 0.2756 * omega + 0.059035 * std::pow(mu, 4) + kappa; }
};
constexpr Chung kMainLines = {0.45, 300.0, 0.25, 0.5, 0.01};
constexpr Chung kFirstSet = {0.46, 310.0, 0.2, 0.4, 0.02};

// The dense-fluid viscosity of Chung et al. less its dilute-gas part, uPa s.
double chung_residual(const Chung& c, double m, double t, double d) {
  static constexpr double e[11][4] = {{},
                                      {6.32402, 50.4119, -51.6801, 1189.02},
                                      {0.0012102, -0.0011536, -0.0062571, 0.037283},
                                      {5.28346, 254.209, -168.481, 3898.27},
                                      {6.62263, 38.0957, -8.46414, 31.4178},
                                      {19.7454, 7.63034, -14.3544, 31.5267},
                                      {-1.89992, -12.5367, 4.98529, -18.1507},
                                      {24.2745, 3.44945, -11.2913, 69.3466},
                                      {0.79716, 1.11764, 0.012348, -4.11661},
                                      {-0.23816, 0.067695, -0.8163, 4.02528},
                                      {0.068629, 0.34793, 0.59256, -0.72663}};
  double E[11];
  for (int i = 1; i <= 10; ++i)
    E[i] = e[i][0] + e[i][1] * c.omega + e[i][2] * std::pow(c.mu, 4) + e[i][3] * c.kappa;
  const double vc = std::pow(c.sigma / 0.0809, 3);  // cm3/mol
  const double ts = t / c.epsk, y = d * vc / 6000.0;
  const double g1 = (1.0 - 0.5 * y) / std::pow(1.0 - y, 3);
  const double g2 = (E[1] / y * (1.0 - std::exp(-E[4] * y)) + E[2] * g1 * std::exp(E[5] * y) +
                     E[3] * g1) /
                    (E[1] * E[4] + E[2] + E[3]);
  const double v23 = std::cbrt(vc * vc);
  const double eta0 = 40.785e-6 * std::sqrt(m * t) / (v23 * lennard_jones_omega(ts)) * c.factor();
  const double eta_k = eta0 * (1.0 / g2 + E[6] * y);
  const double eta_p = 36.344e-6 * std::sqrt(m * 1.2593 * c.epsk) / v23 * E[7] * y * y * g2 *
                       std::exp(E[8] + E[9] / ts + E[10] / (ts * ts));
  return (eta_k + eta_p - eta0) * 1e5;  // poise to uPa s
}

// The Chung dilute gas, 40.785 sqrt(M T)/(Vc^(2/3) Omega) uP with Vc from sigma, in uPa s.
double chung_dilute(const Chung& c, double m, double t) {
  const double vc = std::pow(c.sigma / 0.0809, 3);
  return 4.0785 * std::sqrt(m * t) / (std::cbrt(vc * vc) * lennard_jones_omega(t / c.epsk));
}

TEST_F(ViscosityModel, Vs5ChungForm) {
  read(SETVS5, "vs5_section.dat");
  const double m = 44.0;
  for (double t : {200.0, 400.0}) {
    SCOPED_TRACE(t);
    // The Chapman-Enskog row is the Chung term itself; only row 2 adds to it.
    const double dilute =
        (chung_dilute(kMainLines, m, t) + 0.3 / (t / 300.0)) * kMainLines.factor();
    EXPECT_NEAR(VS5_DILUTE(kScratch, t), dilute, 1e-6 * dilute);
    for (double d : {0.2, 5.0, 12.0}) {
      const double r = chung_residual(kFirstSet, m, t, d);
      EXPECT_NEAR(VS5_RESIDUAL(kScratch, t, d), r, 1e-7 * std::abs(r));
    }
    EXPECT_EQ(VS5_RESIDUAL(kScratch, t, 5e-11), 0.0);
  }
}

// Without parameter sets the residual takes the main lines; one dilute row is the Chung term.
TEST_F(ViscosityModel, Vs5WithoutParameterSets) {
  read(SETVS5, "vs5_no_sets.dat", false);
  const double t = 350.0, m = 44.0;
  const double dilute = chung_dilute(kMainLines, m, t) * kMainLines.factor();
  EXPECT_NEAR(VS5_DILUTE(kScratch, t), dilute, 1e-6 * dilute);
  const double r = chung_residual(kMainLines, m, t, 8.0);
  EXPECT_NEAR(VS5_RESIDUAL(kScratch, t, 8.0), r, 1e-7 * std::abs(r));
}

// The dispatcher reaches the models' terms by the slot's code.
TEST_F(ViscosityModel, TermDispatchReachesTheModels) {
  read(SETVS5, "vs5_section.dat");
  viscosity_codes.code[kScratch].assign("VS5");
  double eta = 0.0;
  int ierr = -1;
  ErrorText herr;
  PURE_FLUID_VISCOSITY(kScratch, 300.0, 5.0, eta, ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.message();
  EXPECT_DOUBLE_EQ(eta, VS5_DILUTE(kScratch, 300.0) + VS5_RESIDUAL(kScratch, 300.0, 5.0));
  read(SETVS3, "vs3_section.dat");
  viscosity_codes.code[kScratch].assign("VS3");
  PURE_FLUID_VISCOSITY(kScratch, 300.0, 5.0, eta, ierr, herr);
  EXPECT_DOUBLE_EQ(eta, VS3_DILUTE(kScratch, 300.0) + VS3_RESIDUAL(kScratch, 300.0, 5.0));
  EXPECT_EQ(setup_services().viscosity[0], READ_VS0_BLOCK);
  EXPECT_EQ(setup_services().viscosity[2], SETVS2);
  EXPECT_EQ(setup_services().viscosity[6], SETVS6);
}

// A VS3 section without its first counts leaves the fluid with no viscosity or conductivity
// model, and no message of its own.
TEST_F(ViscosityModel, Vs3UnreadableCountsRemoveTheModels) {
  viscosity_codes.mixture_code.assign("VS3");
  viscosity_codes.code[kScratch].assign("VS3");
  conductivity_codes.code[kScratch].assign("TC1");
  SectionFile f("vs3_no_counts.dat");
  int ierr = 0;
  ErrorText herr;
  SETVS3(f.unit(), kScratch, kCas, ierr, herr);
  EXPECT_EQ(ierr, 999);
  EXPECT_TRUE(herr.is_blank());
  for (const ModelCodeTable* table : {&viscosity_codes, &conductivity_codes}) {
    EXPECT_EQ(table->mixture_code, "NUL");
    EXPECT_EQ(table->code[kScratch], "NUL");
  }
}

TEST_F(ViscosityModel, ReadersRefuseWhatTheyCannotUse) {
  const std::string cas = "; CAS no. = " + std::string(kCas.full());
  const std::string no_file = " illegal file specified; nread = " + fortran::i4(0) + cas;
  struct Case {
    Reader reader;
    std::string file;  // empty: no open unit
    int ierr;
    std::string text;
  };
  const Case cases[] = {
      {READ_VS0_BLOCK, "", 101, "[READ_VS0_BLOCK error 101]" + no_file},
      {READ_VS0_BLOCK, "vs0_too_many.dat", 103,
       "[READ_VS0_BLOCK error 103] illegal number of terms:  41 (at most  40)" + cas},
      {READ_VS0_BLOCK, "vs0_negative.dat", 103,
       "[READ_VS0_BLOCK error 103] illegal number of terms:  -2 (at most  40)" + cas},
      {READ_VS0_BLOCK, "vs0_truncated.dat", 102,
       "[READ_VS0_BLOCK error 102] error in file or premature end of file" + cas},
      {SETVS2, "", 101, "[SETVS2 error 101]" + no_file},
      {SETVS3, "", 101, "[SETVS3 error 101]" + no_file},
      {SETVS5, "", 101, "[SETVS5 error 101]" + no_file},
      {SETVS6, "", 101, "[SETVS6 error 101]" + no_file},
      {SETVS6, "vs2_section.dat", 49,
       "[SETUP error 49] viscosity model #6 specified in fluid file but not implemented in "
       "code."},
      {SETVS3, "vs3_too_many.dat", 103,
       "[SETVS3 error 103] illegal number of terms:  41 (at most  40)" + cas},
      {SETVS5, "vs5_too_many_sets.dat", 103,
       "[SETVS5 error 103] illegal number of parameter sets:  11 (at most  10)" + cas},
      {SETVS2, "vs3_no_counts.dat", 102,
       "[SETVS2 error 102] error in file or premature end of file" + cas},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int ierr = 0;
    ErrorText herr;
    if (c.file.empty()) {
      c.reader(0, kScratch, kCas, ierr, herr);
    } else {
      SectionFile f(c.file);
      c.reader(f.unit(), kScratch, kCas, ierr, herr);
      // VS6 reads nothing of its section.
      if (c.reader == SETVS6) {
        EXPECT_EQ(f.next_line().substr(0, 5), "100.0");
      }
    }
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_EQ(herr.message(), tidied(c.ierr, c.text));
  }
  EXPECT_EQ(transport_model_codes.viscosity_enhancement_code[kScratch], "NUL");
}

}  // namespace
}  // namespace vapron
