// VS1 viscosity: R134a's published correlation in VS1 form against the check table, every term
// form against values worked by hand from its coefficients, the failures of zero divisors and
// the section reader.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "platform/fortran_format.h"
#include "properties/api.h"
#include "properties/setup/setup_services.h"
#include "properties/storage.h"
#include "properties/transport/term_dispatch.h"
#include "properties/transport/viscosity_model_data.h"
#include "tests/properties/transport/interfacial_test_support.h"
#include "tests/properties/transport/viscosity_test_support.h"

namespace vapron {
namespace {

using interfacial_test::Composition;
using interfacial_test::SectionFile;
using interfacial_test::tidied;

// Component slot the Vs1Terms tests write to. The viscosity data, the model codes and the critical
// density are global arrays indexed by component, so each test passes this same slot to the
// routine under test.
constexpr int kSlot = 3;
constexpr double kTolerance = 1e-13;  // relative, for the hand-worked forms

// Turns a signed row number into an array subscript. Rows count from 0 here, while the prose
// comments count them from 1.
std::size_t at(int k) { return static_cast<std::size_t>(k); }

// Scratch data in slot kSlot, put back after each test.
class Vs1Terms : public ::testing::Test {
 protected:
  // Starts from zero counts and zero rows, so a test sets up just the blocks it needs. Sigma and
  // the reducing values are not cleared: a test whose term divides by one has to set it itself.
  // The collision code "NUL" goes with hand values that take Omega as 1.
  void SetUp() override {
    // The copies have to come before the clearing below, or TearDown would write the cleared slot
    // back.
    saved_data_ = viscosity_model_data;
    saved_codes_ = transport_model_codes;
    saved_dcrit_ = component_constants.dcrit[kSlot];
    ViscosityModelData& v = viscosity_model_data;
    v.dilute_term_count[kSlot] = 0;
    v.initial_density_term_count[kSlot] = 0;
    v.dilute_extra_counts[kSlot] = {};
    counts({0, 0, 0, 0, 0, 0});
    v.viscosity_terms[kSlot] = {};
    v.viscosity_term_ints[kSlot] = {};
    transport_model_codes.viscosity_collision_code[kSlot].assign("NUL");
  }
  void TearDown() override {
    viscosity_model_data = saved_data_;
    transport_model_codes = saved_codes_;
    component_constants.dcrit[kSlot] = saved_dcrit_;
  }

  // Fills one whole row, so nothing of an earlier row k survives. Besides the coefficient a, t is
  // the power of tau, d that of delta and p that of the close-packed density rho0; l > 0 damps by
  // exp(-delta^l) and l = 0 means no damping.
  static void row(int k, double a, double t, double d = 0.0, double p = 0.0, int l = 0) {
    viscosity_model_data.viscosity_terms[kSlot][at(k)] = {a, t, d, p};
    viscosity_model_data.viscosity_term_ints[kSlot][at(k)] = l;
  }
  // Takes exactly six counts in the order of the residual blocks; a shorter list would be read
  // past its end. The first may be negative: its sign chooses the close-packed form and its size
  // is the number of rows.
  static void counts(std::initializer_list<int> c) {
    ViscosityModelData& v = viscosity_model_data;
    const int* n = c.begin();
    v.close_packed_count[kSlot] = n[0];
    v.residual_power_count[kSlot] = n[1];
    v.residual_numerator_count[kSlot] = n[2];
    v.residual_denominator_count[kSlot] = n[3];
    v.residual_exp_numerator_count[kSlot] = n[4];
    v.residual_exp_denominator_count[kSlot] = n[5];
  }
  // One dilute row and one initial-density row ahead of the residual rows, which start at row
  // 3; tau = 360/300 = 1.2, delta = 5/10 = 0.5; the multiplier is 2.
  static void residual_frame(double dr = 10.0) {
    ViscosityModelData& v = viscosity_model_data;
    v.dilute_term_count[kSlot] = 1;
    v.initial_density_term_count[kSlot] = 1;
    // The coefficients of 99 stand in rows that the residual term has to skip. If it started at
    // the wrong row, they would throw the result far off.
    row(0, 99.0, 0.5);
    row(1, 99.0, 1.0);
    v.residual_reducing_temperature[kSlot] = 300.0;
    v.residual_reducing_density[kSlot] = dr;
    v.residual_reducing_viscosity[kSlot] = 2.0;
  }
  // Evaluates at the fixed 360 K that residual_frame reckons with. The error code starts at -1, so
  // a pass shows that the routine set it to 0. EXPECT is used because ASSERT needs a function that
  // returns void.
  static double residual(double d = 5.0) {
    int ierr = -1;
    ErrorText herr("junk");
    const double r = VS1_RESIDUAL(kSlot, 360.0, d, ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.message();
    return r;
  }

  ViscosityModelData saved_data_;
  TransportModelCodes saved_codes_;
  double saved_dcrit_ = 0.0;
};

// VS1 and the friction-theory model VS4, which takes the VS1 initial-density term.
TEST_F(Vs1Terms, ReadersAndTermsAreTheSetupHandOffsAndDispatchEntries) {
  struct Case {
    std::size_t model;
    // Takes the reader's function type from the setup table itself, so the test follows any change
    // of that signature.
    decltype(setup_services().viscosity)::value_type reader;
    ViscosityTerms terms;
  };
  const Case cases[] = {{1, SETVS1, {VS1_DILUTE, VS1_INITIAL_DENSITY, VS1_RESIDUAL}},
                        {4, SETVS4, {VS4_DILUTE, VS1_INITIAL_DENSITY, VS4_RESIDUAL}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    // Compares function addresses: the table has to hold this very reader, not one that merely
    // behaves alike.
    EXPECT_EQ(setup_services().viscosity[c.model], c.reader);
    const ViscosityTerms& t = transport_term_table().viscosity[c.model];
    EXPECT_EQ(t.dilute, c.terms.dilute);
    EXPECT_EQ(t.initial_density, c.terms.initial_density);
    EXPECT_EQ(t.residual, c.terms.residual);
  }
}

// eta0 = a1 sqrt(T*) f/(sigma^2 Omega) + f sum over rows 2..n of a T*^t; row 1 counts once.
TEST_F(Vs1Terms, DiluteGasCountsTheFirstRowOnce) {
  ViscosityModelData& v = viscosity_model_data;
  v.collision_sigma[kSlot] = 0.5;
  v.dilute_reducing_temperature[kSlot] = 4.0;
  v.dilute_reducing_viscosity[kSlot] = 3.0;
  // With t = 0.5 this row is the sqrt(T*) term itself. Were it also taken into the sum, n = 1
  // would give 120 + 3 * 2 * 5 = 150 instead of 120.
  row(0, 2.0, 0.5);
  row(1, 0.5, 1.0);
  row(2, -0.1, 2.0);
  struct Case {
    int n;
    double t, eta0;
  };
  // T* = 25: 2 * 5 / 0.25 = 40, + 0.5 * 25, - 0.1 * 625.
  const Case cases[] = {{1, 100.0, 120.0},
                        {2, 100.0, 3.0 * (40.0 + 12.5)},
                        {3, 100.0, 3.0 * (40.0 + 12.5 - 62.5)},
                        {0, 100.0, 0.0},
                        {3, 1e8, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    v.dilute_term_count[kSlot] = c.n;
    int ierr = -1;
    ErrorText herr("junk");
    // The tolerance is absolute, scaled by 200, because two cases expect 0 and the third row alone
    // contributes 3 * 62.5 = 187.5 before it cancels against the others.
    EXPECT_NEAR(VS1_DILUTE(kSlot, c.t, ierr, herr), c.eta0, kTolerance * 200.0);
    EXPECT_EQ(ierr, 0);
    EXPECT_TRUE(herr.is_blank());
  }
}

TEST_F(Vs1Terms, InitialDensityRowsFollowTheDiluteRows) {
  ViscosityModelData& v = viscosity_model_data;
  // One dilute row moves the initial-density rows to rows 1 and 2. Reading from row 0 would bring
  // in the coefficient 99.
  v.dilute_term_count[kSlot] = 1;
  row(0, 99.0, 0.5);
  row(1, 1.5, 0.0);
  row(2, -2.0, -1.0);
  v.initial_density_reducing_temperature[kSlot] = 200.0;
  v.initial_density_reducing_value[kSlot] = 0.1;
  int ierr = 0;
  ErrorText herr;
  // Without rows the coefficient is 0, even though the rows and reducing values are already filled
  // in.
  v.initial_density_term_count[kSlot] = 0;
  EXPECT_EQ(VS1_INITIAL_DENSITY(kSlot, 400.0, ierr, herr), 0.0);
  v.initial_density_term_count[kSlot] = 2;
  // 0.1 (1.5 - 2 (400/200)^-1)
  EXPECT_NEAR(VS1_INITIAL_DENSITY(kSlot, 400.0, ierr, herr), 0.05, 1e-16);
  EXPECT_EQ(ierr, 0);
}

// Each residual block alone, worked by hand at tau = 1.2, delta = 0.5.
TEST_F(Vs1Terms, ResidualBlocksFollowTheirForms) {
  // Fields stand in the order of the arguments of row().
  struct Row {
    double a, t, d, p;
    int l;
  };
  struct Case {
    const char* name;
    // The arrays behind these lists live as long as the cases array they are written in. A Case
    // copied out of that scope would point to dead storage.
    std::initializer_list<int> counts;
    std::initializer_list<Row> rows;
    double p;  // the sum before the multiplier
  };
  const double e05 = std::exp(-0.5);
  // The sign of the close-packed count picks the form of rho0. Count -1 gives rho0 = 3 and ignores
  // t = 7, so p = 2 yields 9; -3 gives 4 / (1 + 0.6 - 0.36); 2 gives 1 + 2 * 1.2 = 3.4. In the
  // rational block a row with l > 0 damps all that is summed so far: (0.5 + 2.4) exp(-0.5) / 2,
  // not just the 2.4. The exponential block ignores l, and without rows it adds 0, not exp(0) = 1.
  const Case cases[] = {
      {"power terms, one damped by exp(-delta^2)",
       {0, 2, 0, 0, 0, 0},
       {{1.5, 2.0, 1.0, 0.0, 0}, {-0.5, 0.0, 3.0, 0.0, 2}},
       1.5 * 1.44 * 0.5 - 0.5 * 0.125 * std::exp(-0.25)},
      {"close-packed count -1: rho0 is the first coefficient",
       {-1, 1, 0, 0, 0, 0},
       {{3.0, 7.0, 0.0, 0.0, 0}, {1.0, 0.0, 0.0, 2.0, 0}},
       9.0},
      {"close-packed count -3: a1 over one plus the other rows",
       {-3, 1, 0, 0, 0, 0},
       {{4.0, 0.0, 0.0, 0.0, 0},
        {0.5, 1.0, 0.0, 0.0, 0},
        {-0.25, 2.0, 0.0, 0.0, 0},
        {1.0, 0.0, 0.0, 1.0, 0}},
       4.0 / (1.0 + 0.5 * 1.2 - 0.25 * 1.44)},
      {"close-packed count 2: a power sum",
       {2, 1, 0, 0, 0, 0},
       {{1.0, 0.0, 0.0, 0.0, 0}, {2.0, 1.0, 0.0, 0.0, 0}, {1.0, 0.0, 0.0, 1.0, 0}},
       3.4},
      {"rational: the running numerator is damped as a whole",
       {0, 0, 2, 1, 0, 0},
       {{1.0, 0.0, 1.0, 0.0, 0}, {2.0, 1.0, 0.0, 0.0, 1}, {2.0, 0.0, 0.0, 0.0, 0}},
       (0.5 + 2.4) * e05 / 2.0},
      {"rational with denominator rows only: numerator 1",
       {0, 0, 0, 1, 0, 0},
       {{4.0, 0.0, 1.0, 0.0, 0}},
       0.5},
      {"exponential with numerator rows only divides by 1",
       {0, 0, 0, 0, 1, 0},
       {{0.3, 1.0, 1.0, 0.0, 0}},
       std::exp(0.18)},
      {"exponential of a ratio, no damping",
       {0, 0, 0, 0, 1, 1},
       {{0.3, 1.0, 1.0, 0.0, 3}, {0.5, 0.0, 0.0, 0.0, 3}},
       std::exp(0.36)},
      {"no rows", {0, 0, 0, 0, 0, 0}, {}, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    residual_frame();
    counts(c.counts);
    // The residual rows follow the two rows placed by residual_frame. Rows left from a longer case
    // do no harm, since the counts limit what is read.
    int k = 2;
    for (const Row& r : c.rows) row(k++, r.a, r.t, r.d, r.p, r.l);
    // The floor of 1 keeps a usable tolerance when the expected sum is small or 0, as in the case
    // without rows.
    EXPECT_NEAR(residual(), 2.0 * c.p, kTolerance * std::max(1.0, std::abs(c.p)));
  }
}

// Only the damping changes over to the critical density. The factor delta^1 keeps the given
// reducing density, so at 1.0009 it is still 5 / 1.0009 while the exponent is 5 / 4 = 1.25; at
// 1.0011 both use the reducing density.
TEST_F(Vs1Terms, ResidualDampingUsesTheCriticalDensityForAUnitReducingDensity) {
  component_constants.dcrit[kSlot] = 4.0;
  // Set once ahead of the loop, as residual_frame leaves the counts alone.
  counts({0, 1, 0, 0, 0, 0});
  struct Case {
    double dr, p;
  };
  // delta^1 exp(-delta_x): delta_x = D/Dc = 1.25 within 0.001 of a reducing density of 1.
  const Case cases[] = {{1.0, 5.0 * std::exp(-1.25)},
                        {1.0009, 5.0 / 1.0009 * std::exp(-1.25)},
                        {1.0011, 5.0 / 1.0011 * std::exp(-5.0 / 1.0011)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dr);
    residual_frame(c.dr);
    row(2, 1.0, 0.0, 1.0, 0.0, 1);
    EXPECT_NEAR(residual(), 2.0 * c.p, kTolerance);
  }
}

TEST_F(Vs1Terms, ResidualIsZeroBelowTheLowestDensity) {
  residual_frame();
  counts({0, 1, 0, 0, 1, 0});
  // With delta to the power -1 this row grows without limit as the density falls, and the
  // exponential row below gives e at any density. A result of exactly 0 therefore means that
  // neither block was added.
  row(2, 1.0, 0.0, -1.0, 0.0, 0);
  row(3, 1.0, 0.0, 0.0, 0.0, 0);
  EXPECT_EQ(residual(0.99e-10), 0.0);
  EXPECT_EQ(residual(0.0), 0.0);
}

// A zero divisor gives error 47 and 0, never an infinite or undefined value.
TEST_F(Vs1Terms, ZeroDivisorsAreErrors) {
  enum Term { kDilute, kInitialDensity, kResidual };
  // Built with the same number format as the message, so the comparison does not depend on how the
  // blanks fall in a hand-typed number.
  const std::string at_state = " cannot be computed at T =" + fortran::g12_5(360.0) + " K";
  const std::string reason = " (a zero divisor or a value that is not finite)";
  const std::string residual_text = "[VS1_RESIDUAL error 47] residual viscosity" + at_state +
                                    ", D =" + fortran::g12_5(5.0) + " mol/L" + reason;
  struct Case {
    const char* name;
    // A lambda without captures converts to this pointer. It can still call row() and counts(),
    // because they are static.
    void (*prepare)();
    Term term;
    std::string text;
  };
  const Case cases[] = {
      {"zero sigma",
       [] {
         viscosity_model_data.dilute_term_count[kSlot] = 1;
         viscosity_model_data.collision_sigma[kSlot] = 0.0;
         // Set to 1 so that sigma is the one zero divisor in this case.
         viscosity_model_data.dilute_reducing_temperature[kSlot] = 1.0;
         row(0, 1.0, 0.5);
       },
       kDilute, "[VS1_DILUTE error 47] dilute-gas viscosity" + at_state + reason},
      {"zero initial-density reducing temperature",
       [] {
         // The dilute count is still 0 here, so the initial-density row is row 0.
         viscosity_model_data.initial_density_term_count[kSlot] = 1;
         viscosity_model_data.initial_density_reducing_temperature[kSlot] = 0.0;
         row(0, 1.0, 0.5);
       },
       kInitialDensity,
       "[VS1_INITIAL_DENSITY error 47] initial-density viscosity coefficient" + at_state +
           reason},
      {"rational denominator of zero",
       [] {
         residual_frame();
         counts({0, 0, 1, 1, 0, 0});
         row(2, 1.0, 0.0);
         row(3, 0.0, 0.0);
       },
       kResidual, residual_text},
      {"exponential denominator of zero",
       [] {
         residual_frame();
         counts({0, 0, 0, 0, 1, 1});
         // The negative numerator matters: -1/0 is minus infinity and its exponential is a finite
         // 0. A check of the final value alone would let this pass, so the divisor itself has to
         // be tested.
         row(2, -1.0, 0.0);
         row(3, 0.0, 0.0);
       },
       kResidual, residual_text},
      {"close-packed denominator of zero",
       [] {
         residual_frame();
         // Two close-packed rows give rho0 = 1 / (1 + (-1)), a division by zero, which the power
         // row then takes up through p = 1.
         counts({-2, 1, 0, 0, 0, 0});
         row(2, 1.0, 0.0);
         row(3, -1.0, 0.0);
         row(4, 1.0, 0.0, 0.0, 1.0);
       },
       kResidual, residual_text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the case before left. A dilute count of 1 from the first case, for instance,
    // would move the second case's row out of its place.
    SetUp();
    c.prepare();
    int ierr = 0;
    ErrorText herr;
    const double v = c.term == kDilute ? VS1_DILUTE(kSlot, 360.0, ierr, herr)
                     : c.term == kInitialDensity
                         ? VS1_INITIAL_DENSITY(kSlot, 360.0, ierr, herr)
                         : VS1_RESIDUAL(kSlot, 360.0, 5.0, ierr, herr);
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(ierr, 47);
    EXPECT_EQ(std::string(herr.message()), tidied(47, c.text));
  }
}

// ---- reader ----

TEST_F(Vs1Terms, ReaderTakesItsSectionRowAfterRow) {
  SectionFile f("vs1_section.dat");
  int ierr = -1;
  ErrorText herr("junk");
  // Stale counts that the reader has to set to zero, as a VS1 section does not supply them; the
  // check below expects five zeros.
  viscosity_model_data.dilute_extra_counts[kSlot] = {1, 2, 3, 4, 5};
  SETVS1(f.unit(), kSlot, CasNumber("811-97-2"), ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.message();
  EXPECT_TRUE(herr.is_blank());
  // Shows that the reader consumed its own section to the last line and nothing beyond, so the
  // next reader on this unit would start in the right place.
  EXPECT_EQ(f.next_line(), "sentinel line after the section");

  const ViscosityModelData& v = viscosity_model_data;
  EXPECT_EQ(viscosity_limits.tmin[kSlot], 100.0);
  EXPECT_EQ(viscosity_limits.tmax[kSlot], 500.0);
  EXPECT_EQ(viscosity_limits.pmax[kSlot], 20000.0);
  EXPECT_EQ(viscosity_limits.dmax[kSlot], 15.0);
  EXPECT_EQ(v.dilute_extra_counts[kSlot], (std::array<int, 5>{}));
  EXPECT_EQ(v.dilute_term_count[kSlot], 2);
  EXPECT_EQ(transport_model_codes.viscosity_collision_code[kSlot], "CI0");
  EXPECT_EQ(v.collision_sigma[kSlot], 0.5);
  EXPECT_EQ(v.collision_epsilon_k[kSlot], 250.0);
  EXPECT_EQ(v.dilute_reducing_temperature[kSlot], 1.0);
  EXPECT_EQ(v.dilute_reducing_viscosity[kSlot], 2.0);
  EXPECT_EQ(v.initial_density_term_count[kSlot], 1);
  EXPECT_EQ(v.initial_density_reducing_temperature[kSlot], 250.0);
  EXPECT_EQ(v.initial_density_reducing_value[kSlot], 0.06);
  EXPECT_EQ(v.close_packed_count[kSlot], -1);
  EXPECT_EQ(v.residual_power_count[kSlot], 1);
  EXPECT_EQ(v.residual_exp_denominator_count[kSlot], 1);
  EXPECT_EQ(v.residual_reducing_temperature[kSlot], 300.0);
  EXPECT_EQ(v.residual_reducing_density[kSlot], 10.0);
  EXPECT_EQ(v.residual_reducing_viscosity[kSlot], 1.5);
  // Column 1 of rows 1..9 runs 0.2, 3, -1.5, 2, 1, 4, 5, 6, 7.
  const double firsts[] = {0.2, 3.0, -1.5, 2.0, 1.0, 4.0, 5.0, 6.0, 7.0};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(v.viscosity_terms[kSlot][at(k)][0], firsts[k]) << k;
  // Two dilute rows, one initial-density row and one close-packed row (count -1) come first, so
  // index 4 is the power row. Its integer column is stored apart from the four real ones.
  EXPECT_EQ(v.viscosity_terms[kSlot][at(4)], (ViscosityRow{1.0, 1.0, 2.0, 0.0}));
  EXPECT_EQ(v.viscosity_term_ints[kSlot][at(4)], 2);
  EXPECT_EQ(v.viscosity_term_ints[kSlot][at(6)], 1);
  EXPECT_EQ(transport_model_codes.viscosity_enhancement_code[kSlot], "TK1");
}

TEST_F(Vs1Terms, ReaderRefusesBuiltInDataTooManyRowsAndShortSections) {
  // The number is padded with blanks to twelve characters, as it stands in the messages before
  // they are tidied.
  const std::string cas_text = "; CAS no. = 811-97-2    ";
  // The first case has no file and hands nread = 0 straight to the reader. In the others the unit
  // of the opened file is used and the 0 is ignored.
  const viscosity_test::Refusal cases[] = {
      {nullptr, 0, 101, "[SETVS1 error 101] illegal file specified; nread =    0" + cas_text},
      {"vs1_too_many.dat", 0, 103,
       "[SETVS1 error 103] illegal number of residual terms:  41 (at most  40)" + cas_text},
      {"vs1_truncated.dat", 0, 102,
       "[SETVS1 error 102] error in file or premature end of file" + cas_text},
  };
  // The helper overwrites the dilute count of the slot with a marker of 7, so this test needs the
  // fixture around it.
  viscosity_test::expect_refusals(SETVS1, kSlot, CasNumber("811-97-2"), cases);
}

// ---- R134a ----

// Huber, Laesecke and Perkins (2003) in VS1 form on a fixture copy of our R134a file, against
// the check table (eta in uPa s); it agrees to 2e-9.
TEST(Vs1R134a, MatchesTheCheckTable) {
  // Each saturated pair shares one temperature and differs in density alone, so liquid and vapour
  // test the density dependence from both ends. The fluid goes through the full setup into slot 1,
  // not the scratch slot.
  const viscosity_test::CheckRow rows[] = {
      {"sat-liquid", 190.2861967, 15.06128565, 1097.90439},
      {"sat-vapour", 190.2861967, 0.001831344191, 7.63648718},
      {"sat-liquid", 251.5947866, 13.35868595, 355.2041367},
      {"sat-vapour", 251.5947866, 0.06237301508, 9.943090066},
      {"sat-liquid", 312.9033766, 11.24925485, 161.9579688},
      {"sat-vapour", 312.9033766, 0.4874540758, 12.36066453},
      {"sat-liquid", 363.9938683, 8.117892751, 70.8623983},
      {"sat-vapour", 363.9938683, 2.193859898, 18.30257776},
      {"sat-liquid", 373.1901568, 6.363237541, 47.22458674},
      {"sat-vapour", 373.1901568, 3.673403807, 25.5220119},
      {"vapour", 336.7907699, 0.3757651022, 13.36638846},
      {"liquid", 261.9483766, 13.05670274, 309.9278067},
      {"dense-supercritical", 449.0543599, 2.307470365, 22.97694793},
      {"supercritical", 392.9225649, 7.70908557, 64.92135925},
      {"critical-isochore", 377.9540863, 5.017495622, 34.85401482},
  };
  // The relative tolerance leaves a factor of five over the agreement stated above.
  viscosity_test::expect_check_rows("r134a_vs1.fld", "VS1", rows, 1e-8);
}

}  // namespace
}  // namespace vapron
