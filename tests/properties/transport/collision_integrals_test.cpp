// Collision integrals: the Lennard-Jones correlation against the published table, the fitted
// forms against values worked by hand from their coefficients, and the section readers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/file_units.h"
#include "properties/api.h"
#include "properties/setup/setup_services.h"
#include "properties/storage.h"
#include "properties/transport/collision_integrals.h"
#include "tests/properties/transport/interfacial_test_support.h"

namespace vapron {
namespace {

using interfacial_test::SectionFile;
using interfacial_test::tidied;

// The helpers, the readers and the evaluations address this one slot, so coefficients set directly
// and those read from a section end up in the same place.
constexpr int kSlot = 3;

// The coefficients live in the global collision_integral_data, which the tests overwrite freely.
// The fixture copies the whole structure before each test and puts it back afterwards, so no test
// sees terms left by another.
class CollisionIntegrals : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = collision_integral_data; }
  void TearDown() override { collision_integral_data = saved_; }

  // Each pair is a coefficient and its power of ln(T/epsk). Entries past the new count keep their
  // old values, so only the count ends the sum; an empty list sets it to 0.
  void use_ci1(std::initializer_list<std::pair<double, int>> terms) {
    CollisionIntegralData& c = collision_integral_data;
    int k = 0;
    for (const auto& [b, n] : terms) {
      c.ci1_coefficients[kSlot][static_cast<std::size_t>(k)] = b;
      c.ci1_exponents[kSlot][static_cast<std::size_t>(k++)] = n;
    }
    c.ci1_term_count[kSlot] = k;
  }
  // CI2 stores no exponents: a coefficient's position fixes its power of (epsk/T)^(1/3), falling
  // from 3 for the first through 0 for the fourth to -1 for the fifth. Unused positions before the
  // last term therefore need explicit zeros.
  void use_ci2(std::initializer_list<double> terms) {
    CollisionIntegralData& c = collision_integral_data;
    int k = 0;
    for (double a : terms) c.ci2_coefficients[kSlot][static_cast<std::size_t>(k++)] = a;
    c.ci2_term_count[kSlot] = k;
  }

  CollisionIntegralData saved_;
};

// Omega(2,2)* of the Lennard-Jones 12-6 potential as tabulated by Bird, Stewart and Lightfoot,
// Transport Phenomena, table E.2 (from Hirschfelder, Curtiss and Bird); the correlation holds
// them to 0.2 %.
TEST_F(CollisionIntegrals, LennardJonesCorrelationMatchesPublishedTable) {
  struct Case {
    double tstar, omega;
  };
  const Case cases[] = {{0.5, 2.284}, {1.0, 1.593}, {2.0, 1.175},
                        {5.0, 0.9269}, {10.0, 0.8242}};
  // The table depends on T* alone, so any positive energy parameter would serve; with 150 the
  // cases run from 75 to 1500.
  const double epsk = 150.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tstar);
    EXPECT_NEAR(COLLISION_INTEGRAL(kSlot, c.tstar * epsk, epsk, "CI0"), c.omega,
                2e-3 * c.omega);
  }
}

TEST_F(CollisionIntegrals, CodesWithoutAFormAndZeroEnergyGiveOne) {
  // With a term stored, a code wrongly taken as CI1 would give exp(0.5), about 1.65, instead of 1.
  // The lower-case "ci1" shows that codes are matched by case.
  use_ci1({{0.5, 0}});
  use_ci2({2.0});
  for (const char* code : {"NUL", "CI3", "ci1", "   "}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(COLLISION_INTEGRAL(kSlot, 300.0, 150.0, code), 1.0);
  }
  EXPECT_EQ(COLLISION_INTEGRAL(kSlot, 300.0, 0.0, "CI0"), 1.0);
}

TEST_F(CollisionIntegrals, Ci1IsTheExponentialOfAPolynomialInLnTstar) {
  // ln Omega = 0.5 + u - 0.25 u^2 with u = ln(T/epsk).
  use_ci1({{0.5, 0}, {1.0, 1}, {-0.25, 2}});
  const double epsk = 200.0;
  struct Case {
    double u, omega;
  };
  // By hand: 0.5 + 1 - 0.25 = 1.25, 0.5 - 1 - 0.25 = -0.75 and 0.5 + 2 - 1 = 1.5. The negative u
  // tells the odd power from the even one.
  const Case cases[] = {{1.0, std::exp(1.25)}, {-1.0, std::exp(-0.75)}, {2.0, std::exp(1.5)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.u);
    EXPECT_NEAR(COLLISION_INTEGRAL(kSlot, epsk * std::exp(c.u), epsk, "CI1"), c.omega,
                1e-13 * c.omega);
    // The dispatcher must add nothing to the CI1 form it selects.
    EXPECT_DOUBLE_EQ(COLLISION_INTEGRAL_CI1(kSlot, epsk * std::exp(c.u), epsk),
                     COLLISION_INTEGRAL(kSlot, epsk * std::exp(c.u), epsk, "CI1"));
  }
  // At T = epsk the logarithm is replaced by 1e-20: a constant term stays, a linear one
  // contributes 1e-20, and a negative power stays finite.
  use_ci1({{0.5, 0}, {1.0, 1}});
  // Adding 1e-20 to 0.5 is lost in double precision, so exp(0.5) is expected without a correction.
  EXPECT_DOUBLE_EQ(COLLISION_INTEGRAL(kSlot, epsk, epsk, "CI1"), std::exp(0.5));
  use_ci1({{1e-30, -1}});
  // 1e-30 / 1e-20 = 1e-10; a logarithm of exactly 0 would make this term infinite.
  EXPECT_DOUBLE_EQ(COLLISION_INTEGRAL(kSlot, epsk, epsk, "CI1"), std::exp(1e-10));
  // Without energy parameter u is 1e-20 as well.
  use_ci1({{0.5, 0}, {1.0, 1}});
  EXPECT_DOUBLE_EQ(COLLISION_INTEGRAL(kSlot, 300.0, 0.0, "CI1"), std::exp(0.5));
  use_ci1({});
  EXPECT_EQ(COLLISION_INTEGRAL(kSlot, 300.0, epsk, "CI1"), 1.0);
}

TEST_F(CollisionIntegrals, Ci2IsTheReciprocalOfASumInPowersOfTheCubeRoot) {
  const double epsk = 120.0;
  // 1/Omega = 0.3/T* + 0.7.
  use_ci2({0.3, 0.0, 0.0, 0.7});
  // At T* = 2 the sum is 0.15 + 0.7 = 0.85.
  EXPECT_NEAR(COLLISION_INTEGRAL(kSlot, 2.0 * epsk, epsk, "CI2"), 1.0 / 0.85, 1e-14);
  // The third term carries (epsk/T)^(1/3) and the fifth its inverse.
  use_ci2({0.0, 0.0, 1.0, 0.0, 1.0});
  // t is 0.5 here, so the sum is 0.5 + 2 = 2.5 and Omega 0.4; exchanging the powers of the third
  // and fourth terms, for example, would change it.
  const double t = std::cbrt(1.0 / 8.0);
  EXPECT_NEAR(COLLISION_INTEGRAL(kSlot, 8.0 * epsk, epsk, "CI2"), 1.0 / (t + 1.0 / t), 1e-14);
  EXPECT_DOUBLE_EQ(COLLISION_INTEGRAL_CI2(kSlot, 8.0 * epsk, epsk),
                   COLLISION_INTEGRAL(kSlot, 8.0 * epsk, epsk, "CI2"));
  // T <= 0 takes t = 1.
  use_ci2({0.5, 0.25, 0.25, 1.0});
  // With t = 1 the sum is just that of the coefficients, 2, whose reciprocal is 0.5.
  EXPECT_DOUBLE_EQ(COLLISION_INTEGRAL(kSlot, 0.0, epsk, "CI2"), 0.5);
  EXPECT_DOUBLE_EQ(COLLISION_INTEGRAL(kSlot, -5.0, epsk, "CI2"), 0.5);
  // A sum of zero gives 1, not an infinite value.
  use_ci2({1.0, 0.0, 0.0, -1.0});
  EXPECT_EQ(COLLISION_INTEGRAL(kSlot, epsk, epsk, "CI2"), 1.0);
  // Without terms the sum is zero too, so the same rule gives 1.
  use_ci2({});
  EXPECT_EQ(COLLISION_INTEGRAL(kSlot, 300.0, epsk, "CI2"), 1.0);
}

TEST_F(CollisionIntegrals, ReadersAreTheSetupHandOffs) {
  // Function addresses are compared, so the setup table must hold these very readers and not
  // wrappers around them.
  EXPECT_EQ(setup_services().ci1, &SETCI1);
  EXPECT_EQ(setup_services().ci2, &SETCI2);
}

TEST_F(CollisionIntegrals, Ci1ReaderTakesExactlyItsTermLines) {
  SectionFile f("ci1_section.dat");
  // Both outputs start with leftovers of an earlier error, since a successful read has to clear
  // them itself.
  int ierr = 5;
  ErrorText herr("stale");
  SETCI1(f.unit(), kSlot, CasNumber("74-98-6"), ierr, herr);
  EXPECT_EQ(ierr, 0);
  EXPECT_TRUE(herr.is_blank());
  const CollisionIntegralData& c = collision_integral_data;
  EXPECT_EQ(c.ci1_term_count[kSlot], 3);
  EXPECT_EQ(c.ci1_coefficients[kSlot][0], 0.5);
  EXPECT_EQ(c.ci1_coefficients[kSlot][1], 1.0);
  EXPECT_EQ(c.ci1_coefficients[kSlot][2], -0.25);
  EXPECT_EQ(c.ci1_exponents[kSlot][0], 0);
  EXPECT_EQ(c.ci1_exponents[kSlot][1], 1);
  EXPECT_EQ(c.ci1_exponents[kSlot][2], 2);
  // The reader must stop right after its last term, or whatever reads the unit next would start in
  // the wrong place.
  EXPECT_EQ(f.next_line(), "sentinel line after the section");
  // The terms read are those of the polynomial worked above, so u = 1 gives exp(1.25) again and
  // ties storage to evaluation.
  EXPECT_NEAR(COLLISION_INTEGRAL(kSlot, 200.0 * std::exp(1.0), 200.0, "CI1"), std::exp(1.25),
              1e-13);
}

TEST_F(CollisionIntegrals, Ci2ReaderTakesExactlyItsTermLines) {
  // Nonzero values beforehand make the zeros checked below proof that the reader writes the spare
  // entries.
  collision_integral_data.ci2_spare[kSlot].fill(9.0);
  SectionFile f("ci2_section.dat");
  int ierr = 0;
  ErrorText herr;
  SETCI2(f.unit(), kSlot, CasNumber("74-98-6"), ierr, herr);
  EXPECT_EQ(ierr, 0);
  const CollisionIntegralData& c = collision_integral_data;
  EXPECT_EQ(c.ci2_term_count[kSlot], 4);
  EXPECT_EQ(c.ci2_coefficients[kSlot][0], 0.3);
  EXPECT_EQ(c.ci2_coefficients[kSlot][3], 0.7);
  for (double s : c.ci2_spare[kSlot]) EXPECT_EQ(s, 0.0);
  EXPECT_EQ(f.next_line(), "sentinel line after the section");
}

TEST_F(CollisionIntegrals, ReadersRefuseBuiltInDataBadCountsAndShortSections) {
  const CasNumber cas("74-98-6");
  const std::string cas_text = "; CAS no. = 74-98-6     ";
  // Known contents give the refusals something to damage.
  use_ci1({{0.5, 0}});
  const CollisionIntegralData before = collision_integral_data;
  struct Case {
    const char* file;  // nullptr: nread 0
    void (*reader)(int, int, const CasNumber&, int&, ErrorText&);
    int ierr;
    std::string text;
  };
  // One file with 16 terms serves both readers: each must refuse the count with 103 before a term
  // line in the other's format could cause a read error.
  const Case cases[] = {
      {nullptr, SETCI1, 101, "[SETCI1 error 101] illegal file specified; nread =    0" + cas_text},
      {nullptr, SETCI2, 101, "[SETCI2 error 101] illegal file specified; nread =    0" + cas_text},
      {"ci1_too_many.dat", SETCI1, 103,
       "[SETCI1 error 103] illegal number of terms:  16 (at most  15)" + cas_text},
      {"ci1_too_many.dat", SETCI2, 103,
       "[SETCI2 error 103] illegal number of terms:  16 (at most  15)" + cas_text},
      {"ci1_truncated.dat", SETCI1, 102,
       "[SETCI1 error 102] error in file or premature end of file" + cas_text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int ierr = 0;
    ErrorText herr;
    if (c.file == nullptr) {
      c.reader(0, kSlot, cas, ierr, herr);
    } else {
      SectionFile f(c.file);
      c.reader(f.unit(), kSlot, cas, ierr, herr);
    }
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_EQ(std::string(herr.message()), tidied(c.ierr, c.text));
    // A refused section leaves the slot's coefficients as they were.
    EXPECT_EQ(collision_integral_data.ci1_term_count[kSlot], before.ci1_term_count[kSlot]);
    // The truncated section matters most here: its count is acceptable and the failure comes
    // later, so terms may reach the slot only once the whole section has been read.
    EXPECT_EQ(collision_integral_data.ci1_coefficients[kSlot],
              before.ci1_coefficients[kSlot]);
  }
}

}  // namespace
}  // namespace vapron
