// Extended corresponding states: R143a against R134a (the published R134a viscosity stands in
// for the reference fluid's model) checked with the R143a table, the conformal-state solvers as
// identities, the TRN section reader, the psi sums, and the hard-sphere viscosity sums against
// the Enskog closed form.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "platform/file_units.h"
#include "properties/api.h"
#include "properties/storage.h"
#include "properties/transport/ecs_model.h"
#include "properties/transport/hard_sphere_viscosity.h"
#include "properties/transport/term_dispatch.h"
#include "tests/properties/setup_support.h"

namespace vapron {
namespace {

constexpr double kNotComputed = -9999990.0;

std::string transport_data(const std::string& name) {
  return std::string(VAPRON_TEST_DATA) + "/transport/" + name;
}

// ---- the reference fluid's viscosity: R134a, Ind. Eng. Chem. Res. 42 3163 (2003) ------------

namespace r134a {
constexpr double kSigma = 0.468932, kEpsk = 299.363, kMolarMass = 102.031;

// Dilute gas, uPa s.
double dilute(double t) {
  const double lt = std::log(t / kEpsk);
  const double s = std::exp(0.355404 - 0.464337 * lt + 0.0257353 * lt * lt);
  return 2.1357e-8 * 1e6 * std::sqrt(kMolarMass * t) / (kSigma * kSigma * s);
}
// Rainwater-Friend second viscosity virial coefficient, L/mol.
double initial_density(double t) {
  static constexpr double b[] = {-19.572881, 219.73999,  -1015.3226, 2471.01251, -3375.1717,
                                 2491.6597,  -787.26086, 14.085455,  -0.34664158};
  static constexpr double e[] = {0, -0.25, -0.5, -0.75, -1.0, -1.25, -1.5, -2.5, -5.5};
  double s = 0.0;
  for (int k = 0; k < 9; ++k) s += b[k] * std::pow(t / kEpsk, e[k]);
  const double sigma_m = kSigma * 1e-9;
  return 6.02214129e23 * sigma_m * sigma_m * sigma_m * s * 1000.0;
}
// Higher-order term, uPa s.
double residual(double t, double d) {
  static constexpr double a[] = {-2.06900719e-05, 3.56029549e-07, 2.11101816e-06,
                                 1.39601415e-05,  -4.5643502e-06, -3.51593275e-06};
  static constexpr double t1[] = {0, 6, 2, 0.5, -2, 0};
  static constexpr double d1[] = {1, 2, 2, 2, 2, 3};
  const double tau = 374.21 / t, delta = d * 1000.0 / 5017.053;
  double s = 0.0;
  for (int k = 0; k < 6; ++k) s += a[k] * std::pow(delta, d1[k]) * std::pow(tau, t1[k]);
  const double delta0 = 3.163695636 / (1.0 - 0.0890173375 / tau + 0.100035295 / (tau * tau));
  return (s + 0.00021476332 * (1.0 / (delta0 - delta) - 1.0 / delta0)) * 1e6;
}
}  // namespace r134a

// Installs the R134a correlation as the VS1 terms while it lives.
class ReferenceViscosity {
 public:
  ReferenceViscosity() : saved_(transport_term_table().viscosity[1]) {
    ViscosityTerms& vs1 = transport_term_table().viscosity[1];
    vs1.dilute = [](int, double t, int&, ErrorText&) { return r134a::dilute(t); };
    vs1.initial_density = [](int, double t, int&, ErrorText&) {
      return r134a::initial_density(t);
    };
    vs1.residual = [](int, double t, double d, int&, ErrorText&) {
      return r134a::residual(t, d);
    };
  }
  ~ReferenceViscosity() { transport_term_table().viscosity[1] = saved_; }
  ReferenceViscosity(const ReferenceViscosity&) = delete;
  ReferenceViscosity& operator=(const ReferenceViscosity&) = delete;

 private:
  ViscosityTerms saved_;
};

struct ViscosityRow {
  const char* state;
  double t, d, eta;
};

TEST(EcsReference, PublishedR134aViscosityMatchesItsTable) {
  // checks/r134a.tsv
  static constexpr ViscosityRow rows[] = {
      {"sat-liquid", 251.5947866, 13.35868595, 355.2041367},
      {"sat-vapour", 312.9033766, 0.4874540758, 12.36066453},
      {"supercritical", 392.9225649, 7.70908557, 64.92135925},
      {"README", 300.0, 12.5, 244.273},
  };
  for (const ViscosityRow& r : rows) {
    SCOPED_TRACE(r.state);
    const double eta = r134a::dilute(r.t) * (1.0 + r134a::initial_density(r.t) * r.d) +
                       r134a::residual(r.t, r.d);
    EXPECT_NEAR(eta / r.eta - 1.0, 0.0, 2e-6);
  }
}

// ---- R143a by ECS --------------------------------------------------------------------------

class EcsR143a : public ::testing::Test {
 protected:
  void SetUp() override {
    setup_test::no_pending_requests();
    const setup_test::Result r = setup_test::setup({transport_data("ecs_r143a.fld")});
    ASSERT_EQ(r.ierr, 0) << r.herr;
    // The reference file carries no viscosity section of its own here.
    viscosity_codes.code[0].assign("VS1");
  }
  std::array<double, kMaxComponents> x_{1.0};
  ReferenceViscosity reference_;
};

TEST_F(EcsR143a, SetupTakesTheSectionAndItsReferenceFluid) {
  EXPECT_EQ(viscosity_codes.code[1], "ECS");
  EXPECT_EQ(component_cas_numbers.cas_number[0], "811-97-2");  // R134a in the reference slot
  const EcsTransportData& e = ecs_transport_data;
  EXPECT_EQ(e.lj_flag[1], 1);
  EXPECT_DOUBLE_EQ(e.lj_sigma[1], 0.5025);
  EXPECT_EQ(e.fint_count[1], 2);
  EXPECT_EQ(e.psi_counts[1][0], 2);
  EXPECT_EQ(e.chi_counts[1][0], 4);
  EXPECT_DOUBLE_EQ(e.chi_coefficients[1][3][0], -0.006473);
  EXPECT_EQ(transport_model_codes.ecs_enhancement_code[1], "TK3");
  EXPECT_DOUBLE_EQ(ecs_transport_limits.dmax[1], 17.44);
}

TEST_F(EcsR143a, ViscosityMatchesTheCheckTable) {
  // checks/r143a.tsv and the README row (6 digits). The table solved the conformal state
  // everywhere; in dilute vapour this model takes the critical ratios instead (measured: -2.5 %
  // and -1.7 % in the vapour rows, 3e-4 in the dilute gas, below 1e-8 elsewhere).
  struct Row {
    ViscosityRow row;
    double tolerance;
  };
  static constexpr Row rows[] = {
      {{"sat-liquid 180 K", 179.7917001, 15.29678674, 369.7065492}, 1e-7},
      {{"sat-liquid 235 K", 235.1468003, 13.57420092, 199.8098117}, 1e-7},
      {{"sat-liquid 291 K", 290.5019006, 11.43821809, 120.6554197}, 1e-7},
      {{"sat-liquid 337 K", 336.6311508, 8.273247225, 64.44207894}, 1e-7},
      {{"liquid", 242.0999006, 13.35489977, 188.1748002}, 1e-7},
      {{"supercritical", 363.1498509, 7.989895225, 61.09730617}, 1e-7},
      {{"critical isochore", 349.3155709, 5.128454284, 34.09647456}, 1e-7},
      {{"README", 300.0, 11.0, 110.088}, 2e-6},
      {{"sat-vapour 291 K", 290.5019006, 0.5491221684, 11.10599918}, 3e-2},
      {{"vapour", 311.2713008, 0.392076064, 11.85883769}, 2e-2},
      {{"dilute gas", 518.7855013, 0.02323247187, 18.61479233}, 1e-3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.row.state);
    double eta = 0.0, tcx = 0.0;
    int ierr = 0;
    ErrorText herr;
    TRNECS(r.row.t, r.row.d, x_.data(), eta, tcx, ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.message();
    EXPECT_NEAR(eta / r.row.eta - 1.0, 0.0, r.tolerance);
  }
}

TEST_F(EcsR143a, TemperatureOutsideTheSectionLimitsIsRefused) {
  struct Case {
    double t, d;
    int ierr;
  };
  static constexpr Case cases[] = {
      {161.33, 15.0, -1},       // below tmin
      {975.0, 0.1, 0},          // exactly 1.5 tmax passes
      {975.01, 0.1, -1},        // above it
      {300.0, 17.44, 0},        // dmax passes
      {300.0, 17.45, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    double eta = 0.0, tcx = 0.0;
    int ierr = 0;
    ErrorText herr;
    TRNECS(c.t, c.d, x_.data(), eta, tcx, ierr, herr);
    if (c.ierr == -1) {
      EXPECT_EQ(ierr, -1);
      EXPECT_EQ(herr.message(), "[TRNECS error -1] one or more inputs are out of bounds");
      EXPECT_EQ(eta, kNotComputed);
      EXPECT_EQ(tcx, kNotComputed);
    } else {
      EXPECT_NE(ierr, -1) << herr.message();
      EXPECT_GT(eta, 0.0);
    }
  }
}

// The conformal state reproduces the reference fluid's residual Helmholtz energy and
// compressibility factor; both solvers find the same state.
TEST_F(EcsR143a, ConformalStateReproducesHelmholtzEnergyAndCompressibility) {
  struct State {
    double t, d;
  };
  static constexpr State states[] = {{300.0, 11.0}, {200.0, 14.5}, {400.0, 6.0}, {360.0, 3.0}};
  for (const State& s : states) {
    SCOPED_TRACE(s.t);
    const double tau = component_constants.tcrit[1] / s.t, delta = s.d / 5.12845;
    const double ar = RESIDUAL_HELMHOLTZ_COMPONENT(1, 0, 0, tau, delta);
    const double z = 1.0 + RESIDUAL_HELMHOLTZ_COMPONENT(1, 0, 1, tau, delta);
    const auto mismatch = [&](double t0, double d0) {
      const double tau0 = reducing_parameters.tz[0] / t0, delta0 = d0 / reducing_parameters.rhoz[0];
      return std::array<double, 2>{RESIDUAL_HELMHOLTZ_COMPONENT(0, 0, 0, tau0, delta0) - ar,
                                   1.0 + RESIDUAL_HELMHOLTZ_COMPONENT(0, 0, 1, tau0, delta0) - z};
    };
    double t0 = s.t * component_constants.tcrit[0] / component_constants.tcrit[1];
    double d0 = s.d * component_constants.dcrit[0] / component_constants.dcrit[1];
    int ierr = 0;
    ErrorText herr;
    ECS_EQUIVALENT_STATE(0, ar, z, t0, d0, ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.message();
    const auto m = mismatch(t0, d0);
    EXPECT_LT(std::abs(m[0]) + std::abs(m[1]), 1e-7);

    // CONFD from a start 3 % off. In the liquid the two conditions can hold at more than one
    // state (at 200 K CONFD finds 214 K, 11.9 mol/L), so only the conditions are compared.
    double t1 = t0 * 1.03, d1 = d0 * 0.97;
    CONFD(0, ar, z, t1, d1, ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.message();
    const auto m1 = mismatch(t1, d1);
    EXPECT_LT(std::abs(m1[0]) + std::abs(m1[1]), 1e-9);
  }
}

TEST_F(EcsR143a, TemperatureSearchKeepsAConvergedStart) {
  const double t = 250.0, d = 10.0;
  const double ar = RESIDUAL_HELMHOLTZ_COMPONENT(0, 0, 0, reducing_parameters.tz[0] / t,
                                                 d / reducing_parameters.rhoz[0]);
  double t0 = t;
  int ierr = 0;
  ErrorText herr;
  CONFD_TEMPERATURE(0, ar, d, t0, ierr, herr);
  EXPECT_EQ(t0, t);
  t0 = 0.9 * t;
  CONFD_TEMPERATURE(0, ar, d, t0, ierr, herr);
  EXPECT_NEAR(t0, t, 1e-6);
}

// ---- the TRN section reader --------------------------------------------------------------

constexpr int kSlot = 7;

class TrnSection {
 public:
  explicit TrnSection(const std::string& name, double version = 9.0)
      : unit_(platform::first_free_unit()) {
    EXPECT_TRUE(platform::open_existing(unit_, transport_data(name))) << name;
    fluid_file_versions.file_version[kSlot] = version;
    SETTRN(unit_, kSlot, CasNumber("123-45-6"), href, eos, eta, tcx, ierr, herr);
  }
  ~TrnSection() { platform::close(unit_); }
  TrnSection(const TrnSection&) = delete;
  TrnSection& operator=(const TrnSection&) = delete;

  PathText href;
  ModelCode eos, eta, tcx;
  int ierr = 0;
  ErrorText herr;

 private:
  int unit_;
};

TEST(SetTrn, ReadsEveryItemOfTheSection) {
  const TrnSection s("trn_section.dat");
  ASSERT_EQ(s.ierr, 0) << s.herr.message();
  EXPECT_EQ(s.href.view(), "reference.fld");
  EXPECT_EQ(s.eos, "FEQ");
  EXPECT_EQ(s.eta, "VS1");
  EXPECT_EQ(s.tcx, "TC1");
  const EcsTransportData& e = ecs_transport_data;
  EXPECT_EQ(ecs_transport_limits.tmax[kSlot], 500.0);
  EXPECT_EQ(e.lj_flag[kSlot], 0);
  EXPECT_EQ(e.lj_epsilon_k[kSlot], 250.0);
  EXPECT_EQ(e.fint_count[kSlot], 1);
  EXPECT_EQ(e.psi_counts[kSlot], (EcsTermCounts{2, 3, 0}));
  EXPECT_EQ(e.chi_counts[kSlot][0], 0);
  EXPECT_EQ(transport_model_codes.ecs_enhancement_code[kSlot], "TK6");
  EXPECT_DOUBLE_EQ(ECS_FINT(kSlot, 300.0), 0.0012);

  // psi = 1.1 - 0.05 Dr above both switch limits (0.5, 0.2); below either of them the second
  // set 0.9 Tr + 0.02 Tr^2 Dr; x2 <= 0 drops the density factor of the main set.
  struct Case {
    double x1, x2, psi;
  };
  static constexpr Case cases[] = {
      {0.8, 1.5, 1.1 - 0.05 * 1.5},
      {0.4, 1.5, 0.9 * 0.4 + 0.02 * 0.16 * 1.5},
      {0.8, 0.1, 0.9 * 0.8 + 0.02 * 0.64 * 0.1},
      {0.8, -1.0, 0.9 * 0.8 + 0.02 * 0.64 * -1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x1);
    EXPECT_NEAR(ECS_PSI(kSlot, c.x1, c.x2), c.psi, 1e-14);
  }
  EXPECT_EQ(ECS_CHI(kSlot, 0.8, 1.5), 1.0);  // no terms
}

TEST(SetTrn, OldFilesHaveNoEuckenBlock) {
  const TrnSection s("trn_old_version.dat", 6.0);
  ASSERT_EQ(s.ierr, 0) << s.herr.message();
  EXPECT_EQ(ecs_transport_data.fint_count[kSlot], 0);
  EXPECT_EQ(ECS_FINT(kSlot, 300.0), 0.00132);
  EXPECT_DOUBLE_EQ(ECS_PSI(kSlot, 0.8, -1.0), 1.05);
  EXPECT_DOUBLE_EQ(ECS_CHI(kSlot, 0.8, 1.5), 0.97);
  EXPECT_EQ(transport_model_codes.ecs_enhancement_code[kSlot], "NUL");
}

TEST(SetTrn, Failures) {
  {
    int ierr = 0;
    ErrorText herr;
    PathText href;
    ModelCode eos, eta, tcx;
    SETTRN(0, kSlot, CasNumber("123-45-6"), href, eos, eta, tcx, ierr, herr);
    EXPECT_EQ(ierr, 101);
    EXPECT_EQ(herr.message(),
              "[SETTRN error 101] illegal file specified; nread =    0; CAS no. = 123-45-6");
  }
  {
    // Eleven psi terms do not fit the table of ten.
    const TrnSection s("trn_too_many.dat");
    EXPECT_EQ(s.ierr, 103);
    EXPECT_NE(s.herr.message().find("[SETTRN error 103]"), std::string_view::npos);
    EXPECT_EQ(ecs_transport_data.psi_counts[kSlot][0], 0);
  }
  {
    // No Lennard-Jones flag: neither property has a model.
    viscosity_codes.code[kSlot].assign("ECS");
    const TrnSection s("trn_no_flag.dat");
    EXPECT_EQ(s.ierr, 999);
    EXPECT_EQ(viscosity_codes.code[kSlot], "NUL");
    EXPECT_EQ(conductivity_codes.code[kSlot], "NUL");
    EXPECT_EQ(viscosity_codes.mixture_code, "NUL");
  }
}

// ---- hard spheres -------------------------------------------------------------------------

// For one sphere of diameter 1 and mass 1, the sums are Enskog's reduced viscosity
// 1/g + 0.8 b rho + (0.16 + 48/(25 pi)) (b rho)^2 g, with b rho = (2 pi/3) rho* and the
// Carnahan-Starling contact value g = (1 - xi/2)/(1 - xi)^3, xi = (pi/6) rho*.
TEST(HardSphere, SingleSumIsTheEnskogViscosity) {
  for (double rho : {0.05, 0.3, 0.7}) {
    SCOPED_TRACE(rho);
    const double pi = 3.14159265358979;
    const double xi = pi / 6.0 * rho, brho = 2.0 * pi / 3.0 * rho;
    const double g = (1.0 - xi / 2.0) / std::pow(1.0 - xi, 3.0);
    const double enskog = 1.0 / g + 0.8 * brho + (0.16 + 48.0 / (25.0 * pi)) * brho * brho * g;
    double result = 0.0;
    ASSERT_TRUE(HS_SINGLE_SUM(1.0, rho, 1.0, 1.0, result));
    EXPECT_NEAR(result / enskog - 1.0, 0.0, 1e-8);
    // Two equal spheres are one.
    std::array<double, kMaxComponents * kMaxComponents> sigma{};
    sigma[0] = sigma[1] = sigma[kMaxComponents] = sigma[kMaxComponents + 1] = 1.0;
    const double m[] = {1.0, 1.0}, y[] = {0.3, 0.7};
    double mixture = 0.0;
    ASSERT_TRUE(HS_MIXTURE_SUM(2, rho, sigma.data(), m, y, mixture));
    EXPECT_NEAR(mixture / result - 1.0, 0.0, 1e-12);
  }
  double result = 7.0;
  EXPECT_FALSE(HS_SINGLE_SUM(1.0, 0.0, 1.0, 1.0, result));  // zero density divides by zero
  EXPECT_EQ(result, 7.0);
}

TEST(HardSphere, DeviationOfOneComponentIsZeroAndZeroDensityIsAnError) {
  setup_test::no_pending_requests();
  ASSERT_EQ(setup_test::setup({setup_test::fluid("r134a.fld")}).ierr, 0);
  const std::array<double, kMaxComponents> x{1.0}, v{0.9};
  int ierr = 0;
  ErrorText herr;
  const double dev = HS_VISCOSITY_DEVIATION(300.0, 10.0, x.data(), v.data(), 1, ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.message();
  EXPECT_NEAR(dev, 0.0, 1e-9);
  EXPECT_EQ(HS_VISCOSITY_DEVIATION(300.0, 0.0, x.data(), v.data(), 1, ierr, herr), 0.0);
  EXPECT_EQ(ierr, 1);
}

}  // namespace
}  // namespace vapron
