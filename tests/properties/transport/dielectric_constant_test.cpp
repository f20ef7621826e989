// Dielectric constant: the four forms against their formulas worked by hand for given terms,
// the water form against the published value, the mixture rule, and the "DE " reader.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "properties/api.h"
#include "properties/storage.h"
#include "properties/transport/dielectric_model.h"
#include "tests/properties/transport/interfacial_test_support.h"

namespace vapron {
namespace {

using interfacial_test::Composition;
using interfacial_test::kNotComputed;
using interfacial_test::kPure;
using interfacial_test::relative;
using interfacial_test::library;
using interfacial_test::set_up;
using interfacial_test::tidied;

// Codes and coefficients of the slots, restored after each test.
class Dielectric : public ::testing::Test {
 protected:
  // Both tables are process-wide, so each is copied whole before the test touches it. TearDown
  // puts them back even when an assertion has failed, so made-up codes and terms cannot leak into
  // the next test.
  void SetUp() override {
    saved_data_ = dielectric_data;
    saved_codes_ = dielectric_codes;
  }
  void TearDown() override {
    dielectric_data = saved_data_;
    dielectric_codes = saved_codes_;
  }
  // Slot j gets the form `code` with reducing values and its groups of terms.
  static void give(int j, const char* code, double tr, double dr, double pr,
                   const std::vector<std::vector<DielectricTerm>>& groups) {
    // Slots count components from 1, while compositions count from 0. Nothing is range-checked
    // here: callers must stay within six groups and the room of the term table.
    dielectric_codes.code[j].assign(code);
    DielectricData& d = dielectric_data;
    d.de_reducing_temperature[j] = tr;
    d.de_reducing_density[j] = dr;
    d.de_reducing_pressure[j] = pr;
    // All six counts go to zero first, since a test may call this repeatedly on one slot and a
    // shorter list would otherwise leave counts of the previous call behind.
    d.de_term_counts[j] = {};
    // The index k is not reset between groups, so terms lie end to end and a group starts where
    // the counts before it add up to. kClausiusTerms gives counts 1, 1, 1, 0, 0, 0 with terms at
    // 0, 1 and 2; an empty first group puts the second group's first term at 0.
    std::size_t k = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      d.de_term_counts[j][g] = static_cast<int>(groups[g].size());
      for (const DielectricTerm& term : groups[g]) d.de_terms[j][k++] = term;
    }
  }
  static double component(int j, double t, double d, int& ierr, std::string& message) {
    // An arbitrary start value that no test expects, so a routine that returns without setting its
    // result is noticed.
    double de = 12345.0;
    ErrorText herr;
    DIELECTRIC_CONSTANT_COMPONENT(j, t, d, de, ierr, herr);
    message = std::string(herr.message());
    return de;
  }
  DielectricData saved_data_;
  ModelCodeTable saved_codes_;
};

// The terms of the forms DE3 and DE4 below: S = 0.1 theta delta + 0.02 (theta - 1)^2 delta
// + 0.03 (1/theta - 1)^0.5 delta^2 with Tr = 300 K, Dr = 10 mol/L.
const std::vector<std::vector<DielectricTerm>> kClausiusTerms = {
    {{0.1, 1.0, 1.0, 0.0}}, {{0.02, 2.0, 1.0, 0.0}}, {{0.03, 0.5, 2.0, 0.0}}};
// Valid only up to t = 300 K, because the last term takes the root of 300/t - 1. At 250 K and 5
// mol/L theta is 0.8333 and delta 0.5, so the terms are 0.04167, 0.00028 and 0.00335 and S is
// about 0.0453.
double clausius_sum(double t, double d) {
  const double theta = t / 300.0, delta = d / 10.0;
  return 0.1 * theta * delta + 0.02 * (theta - 1.0) * (theta - 1.0) * delta +
         0.03 * std::sqrt(1.0 / theta - 1.0) * delta * delta;
}

class DielectricForms : public Dielectric {
 protected:
  // The base runs first so that the saved copy predates the fluid setup, and TearDown then undoes
  // what the setup loaded as well.
  void SetUp() override {
    Dielectric::SetUp();
    ready_ = set_up({library("r134a")});
  }
  // Stays false when the setup failed. Tests then return quietly, because set_up has already
  // recorded the failure.
  bool ready_ = false;
};

TEST_F(DielectricForms, SumForms) {
  if (!ready_) return;
  const double t = 250.0, d = 5.0;
  const double s = clausius_sum(t, d);
  const struct {
    const char* code;
    double expected;
  } cases[] = {
      {"DE3", (1.0 + 2.0 * s) / (1.0 - s)},
      {"DE4", (1.0 + 9.0 * s + 3.0 * std::sqrt(1.0 + 9.0 * s * s + 2.0 * s)) / 4.0},
  };
  // Each form is evaluated twice, directly by slot and through DE with a pure composition. With S
  // near 0.0453 the two forms give about 1.1423 and 1.1418, far enough apart for the 1e-14
  // tolerance to expose a mix-up of codes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    give(1, c.code, 300.0, 10.0, 0.0, kClausiusTerms);
    int ierr = -1;
    std::string message;
    EXPECT_LT(relative(component(1, t, d, ierr, message), c.expected), 1e-14);
    EXPECT_EQ(ierr, 0);
    double de = 0.0;
    DE(t, d, kPure.data(), de);
    EXPECT_LT(relative(de, c.expected), 1e-14);
  }
}

// DE1 with the fluid's own pressure: S = 0.05 delta + 0.01 delta pi^0.5 / theta
// + ln(1 + 1/theta) 0.002 delta^2, Tr = 300 K, Dr = 10 mol/L, Pr = 1 MPa.
TEST_F(DielectricForms, PressureForm) {
  if (!ready_) return;
  // A term lists its coefficient, then the exponents of theta, delta and pi. The second group has
  // the same layout but is multiplied by the logarithm.
  give(1, "DE1", 300.0, 10.0, 1.0,
       {{{0.05, 0.0, 1.0, 0.0}, {0.01, -1.0, 1.0, 0.5}}, {{0.002, 0.0, 2.0, 0.0}}});
  const double t = 320.0, d = 12.0;
  double p = 0.0;
  PRESSURE_TDX(t, d, kPure.data(), p);
  // The expected sum takes the root of the pressure, so a value that is not positive has to stop
  // the test here.
  ASSERT_GT(p, 0.0);
  // PRESSURE_TDX gives kPa and the reducing pressure is in MPa, hence the division by 1000.
  const double theta = t / 300.0, delta = d / 10.0, pi = p / 1000.0;
  const double s = 0.05 * delta + 0.01 * delta * std::sqrt(pi) / theta +
                   std::log(1.0 + 1.0 / theta) * 0.002 * delta * delta;
  int ierr = -1;
  std::string message;
  EXPECT_LT(relative(component(1, t, d, ierr, message), (1.0 + 2.0 * s) / (1.0 - s)), 1e-14);
  EXPECT_EQ(ierr, 0);
  // A negative reduced pressure gives 0 without an error.
  dielectric_data.de_reducing_pressure[1] = -1.0;
  EXPECT_EQ(component(1, t, d, ierr, message), 0.0);
  EXPECT_EQ(ierr, 0);
}

// DE2 with the terms of the international formulation for water (1997): 78.41 at 25 C and
// 997.047 kg/m3.
TEST_F(DielectricForms, WaterForm) {
  if (!ready_) return;
  const double n[] = {0.978224486826,    -0.957771379375,  0.237511794148,
                      0.714692244396,    -0.298217036956,  -0.108863472196,
                      0.949327488264e-1, -0.980469816509e-2, 0.165167634970e-4,
                      0.937359795772e-4, -0.123179218720e-9};
  const double i[] = {1, 1, 1, 2, 3, 3, 4, 5, 6, 7, 10};
  const double j[] = {0.25, 1, 2.5, 1.5, 1.5, 2.5, 2, 2, 5, 0.5, 10};
  std::vector<DielectricTerm> first;
  // The temperature exponent goes before the density exponent in a term, so j is passed ahead of
  // i.
  for (int k = 0; k < 11; ++k) first.push_back({n[k], j[k], i[k], 0.0});
  // Dividing kg/m3 by the molar mass in g/mol gives mol/L: 322 becomes about 17.87.
  const double dr = 322.0 / 18.015268;
  // In the second group the second number is a temperature, 228 K, not an exponent, and the fourth
  // is an exponent stored without its minus sign.
  give(1, "DE2", 647.096, dr, 0.0, {first, {{0.196096504426e-2, 228.0, 1.0, 1.2}}});
  const double t = 298.15, d = 997.047 / 18.015268;
  double g = 1.0;
  // The temperature ratio is Tr/t here, 2.170 at 298.15 K, the inverse of the theta used by the
  // other forms.
  for (int k = 0; k < 11; ++k) g += n[k] * std::pow(d / dr, i[k]) * std::pow(647.096 / t, j[k]);
  // At 228 K the base is zero and the negative power has no finite value; below it the base is
  // negative and the power is not real. The zero result expected at the end of this test comes
  // from this term.
  g += 0.196096504426e-2 * (d / dr) * std::pow(t / 228.0 - 1.0, -1.2);
  const double a = 2.268842651465148e-32 * d * g / (1.2224605243043588e-34 * t);
  const double b = 9.852215641199998e-14 * d / 2.6562563451e-11;
  const double expected =
      (1.0 + a + 5.0 * b + std::sqrt(9.0 + 2.0 * a + 18.0 * b + a * a + 10.0 * a * b + 9.0 * b * b)) /
      (4.0 - 4.0 * b);
  int ierr = -1;
  std::string message;
  const double de = component(1, t, d, ierr, message);
  EXPECT_EQ(ierr, 0);
  EXPECT_LT(relative(de, expected), 1e-13);
  // The tight check above only compares two codings of one formula. This one would also catch a
  // wrong coefficient or constant shared by both.
  EXPECT_NEAR(de, 78.41, 0.01);
  // At or below the temperature of the second group there is no value (and no error).
  EXPECT_EQ(component(1, 228.0, d, ierr, message), 0.0);
  EXPECT_EQ(ierr, 0);
}

TEST_F(DielectricForms, EdgesAndRefusals) {
  if (!ready_) return;
  int ierr = 0;
  std::string message;
  // A vanishing density gives 1 whatever the code.
  for (const char* code : {"DE1", "DE2", "DE3", "DE4", "XYZ"}) {
    SCOPED_TRACE(code);
    give(1, code, 300.0, 10.0, 1.0, kClausiusTerms);
    // The density is tiny but not zero, so this exercises a cutoff rather than an exact
    // comparison. That "XYZ" passes too shows the density is tested before the code is looked up.
    EXPECT_EQ(component(1, 250.0, 5e-13, ierr, message), 1.0);
    EXPECT_EQ(ierr, 0);
  }
  const struct {
    const char* what;
    const char* code;
    std::vector<std::vector<DielectricTerm>> terms;
    double t, d;
    int ierr;
    const char* message;
  } cases[] = {
      {"unknown code", "XYZ", kClausiusTerms, 250.0, 5.0, 99,
       "[DE error 99] unknown dielectric constant model:  (XYZ)"},
      {"S = 1", "DE3", {{{1.0, 0.0, 1.0, 0.0}}}, 250.0, 10.0, 98,
       "[DE error 98] dielectric constant cannot be computed at T =  250.00 K, D =  10.000 mol/L"},
      {"negative base", "DE4", {{}, {{0.02, 0.5, 1.0, 0.0}}}, 250.0, 5.0, 98,
       "[DE error 98] dielectric constant cannot be computed at T =  250.00 K, D =  5.0000 mol/L"},
  };
  // In the "S = 1" case delta is 10/10, so S is exactly 1 and the divisor 1 - S vanishes. In the
  // "negative base" case theta - 1 is -0.167, which has no real square root; the empty first group
  // is what moves that term into the second.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    give(1, c.code, 300.0, 10.0, 1.0, c.terms);
    EXPECT_EQ(component(1, c.t, c.d, ierr, message), kNotComputed);
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_EQ(message, c.message);
    double de = 0.0;
    DE(c.t, c.d, kPure.data(), de);
    // DE has no error argument, so a refusal can be recognised only by this value.
    EXPECT_EQ(de, kNotComputed);
  }
}

// ---- mixtures -------------------------------------------------------------------------

class DielectricMixture : public Dielectric {
 protected:
  void SetUp() override {
    Dielectric::SetUp();
    ready_ = set_up({library("propane"), library("butane")});
    if (!ready_) return;
    // The components differ in both form and reducing density, so swapping them would change the
    // mixture's result.
    give(1, "DE3", 300.0, 10.0, 0.0, kClausiusTerms);
    give(2, "DE4", 300.0, 8.0, 0.0, kClausiusTerms);
  }
  static double de(double t, double d, const Composition& x) {
    double value = 12345.0;
    DE(t, d, x.data(), value);
    return value;
  }
  bool ready_ = false;
};

constexpr Composition kMixture = {0.3, 0.7};

TEST_F(DielectricMixture, CommonReducedDensity) {
  if (!ready_) return;
  EXPECT_EQ(dielectric_codes.mixture_code, "DEM");
  const double t = 250.0, d = 6.0;
  const double r1 = reducing_parameters.rhoz[1], r2 = reducing_parameters.rhoz[2];
  // The mole-fraction mean of the reciprocal reducing densities. Each component is then evaluated
  // at r_j v d, which is its own density at the shared reduced density v d.
  const double v = kMixture[0] / r1 + kMixture[1] / r2;
  // Both components at the mixture's reduced density v d.
  const double s1 = clausius_sum(t, r1 * v * d);
  // clausius_sum divides by 10 mol/L but slot 2 reduces by 8, so the factor 10/8 turns the
  // quotient into r2 v d / 8.
  const double s2 = clausius_sum(t, r2 * v * d * 10.0 / 8.0);
  const double e1 = (1.0 + 2.0 * s1) / (1.0 - s1);
  const double e2 = (1.0 + 9.0 * s2 + 3.0 * std::sqrt(1.0 + 9.0 * s2 * s2 + 2.0 * s2)) / 4.0;
  // Each component's constant e becomes (e - 1)(2e + 1)/(9e), weighted by x_j/(r_j v); the two
  // weights add up to 1.
  const double f = kMixture[0] / (r1 * v) * (e1 - 1.0) * (1.0 + 2.0 * e1) / (9.0 * e1) +
                   kMixture[1] / (r2 * v) * (e2 - 1.0) * (1.0 + 2.0 * e2) / (9.0 * e2);
  // Solves (e - 1)(2e + 1) = 9 e f for its positive root, the same expression as DE4 with f in
  // place of S. For f = 0 it gives (1 + 3)/4 = 1.
  const double expected = (1.0 + 9.0 * f + 3.0 * std::sqrt(1.0 + 9.0 * f * f + 2.0 * f)) / 4.0;
  const double dem = de(t, d, kMixture);
  EXPECT_LT(relative(dem, expected), 1e-14);
  dielectric_codes.mixture_code.assign("DEX");
  // Compared exactly, since both mixture codes have to lead to the same arithmetic.
  EXPECT_EQ(de(t, d, kMixture), dem);
  // Components without terms are at 1, and so is the mixture.
  give(1, "DE3", 300.0, 10.0, 0.0, {});
  give(2, "DE4", 300.0, 8.0, 0.0, {});
  EXPECT_DOUBLE_EQ(de(t, d, kMixture), 1.0);
}

TEST_F(DielectricMixture, Refusals) {
  if (!ready_) return;
  dielectric_codes.mixture_code.assign("XYZ");
  // Differs from kNotComputed, so an unknown mixture code can be told from a pure-fluid refusal.
  EXPECT_EQ(de(250.0, 6.0, kMixture), -9999000.0);
  dielectric_codes.mixture_code.assign("DEM");
  // A component without a model, and one whose form gives 0 (a negative reduced pressure).
  give(2, "XYZ", 300.0, 8.0, 0.0, kClausiusTerms);
  // Alone, a component with this code yields kNotComputed; the mixture must report 0 instead of
  // blending that number in.
  EXPECT_EQ(de(250.0, 6.0, kMixture), 0.0);
  give(2, "DE1", 300.0, 8.0, -1.0, kClausiusTerms);
  EXPECT_EQ(de(250.0, 6.0, kMixture), 0.0);
  // A composition without a reduced volume.
  give(2, "DE4", 300.0, 8.0, 0.0, kClausiusTerms);
  // With all mole fractions zero the sum v is 0, which leaves nothing to reduce the density with.
  EXPECT_EQ(de(250.0, 6.0, Composition{}), 0.0);
}

// ---- the "DE " section reader ---------------------------------------------------------

class DeReader : public Dielectric {
 protected:
  static constexpr int kSlot = 5;
};

TEST_F(DeReader, ReadsItsSection) {
  const interfacial_test::ReadOutcome out =
      interfacial_test::read_section(SETDE, "de_section.dat", kSlot);
  EXPECT_EQ(out.ierr, 0);
  EXPECT_EQ(out.message, "");
  const DielectricData& d = dielectric_data;
  EXPECT_EQ(d.tmin[kSlot], 200.0);
  EXPECT_EQ(d.tmax[kSlot], 500.0);
  EXPECT_EQ(d.de_reducing_temperature[kSlot], 300.0);
  EXPECT_EQ(d.de_reducing_density[kSlot], 10.0);
  EXPECT_EQ(d.de_reducing_pressure[kSlot], 1.5);
  // All six counts are stored as read. They add up to 28, above the limit of 15 tested in
  // Failures, yet the section is accepted, so the limit is not on the sum of all six.
  EXPECT_EQ(d.de_term_counts[kSlot], (std::array<int, 6>{2, 1, 1, 7, 8, 9}));
  EXPECT_EQ(d.de_terms[kSlot][1], (DielectricTerm{0.05, -1.0, 2.0, 0.5}));
  // Index 3 follows two terms of the first group and one of the second, so it is the third group's
  // only term.
  EXPECT_EQ(d.de_terms[kSlot][3], (DielectricTerm{0.03, 0.5, 2.0, 0.0}));
  // Shows that the reader stops right after its section, neither leaving a line behind nor taking
  // one too many.
  EXPECT_EQ(out.next_line, "!next line");
}

TEST_F(DeReader, Failures) {
  // A non-zero count is planted first; otherwise the final check could not tell an untouched slot
  // from a cleared one.
  dielectric_data.de_term_counts[kSlot] = {1, 0, 0, 0, 0, 0};
  interfacial_test::expect_refusals(
      SETDE, kSlot,
      {{nullptr, 101, "[SETDE error 101] illegal file specified; nread =    0"},
       {"de_too_many.dat", 103, "[SETDE error 103] illegal number of terms:  16 (at most  15)"}});
  EXPECT_EQ(dielectric_data.de_term_counts[kSlot][0], 1);  // nothing stored
}

// A fluid file's "DE " section reaches the reader through the fluid setup.
TEST_F(Dielectric, SectionOfAFluidFile) {
  if (!set_up({interfacial_test::data_file("r134a_dielectric.fld")})) return;
  EXPECT_EQ(dielectric_codes.code[1], "DE3");
  // Usable as the expected value only while the fixture file carries the terms of kClausiusTerms
  // with 300 K and 10 mol/L.
  const double s = clausius_sum(250.0, 5.0);
  double de = 0.0;
  DE(250.0, 5.0, kPure.data(), de);
  EXPECT_LT(relative(de, (1.0 + 2.0 * s) / (1.0 - s)), 1e-14);
}

}  // namespace
}  // namespace vapron
