// TC1 conductivity and the critical-enhancement sections: R134a's published correlation in TC1
// form against the check table, every term form and the TK1 and TK4 enhancements against values
// worked here from their coefficients, and the section readers with their refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

#include "properties/api.h"
#include "properties/setup/setup_services.h"
#include "properties/storage.h"
#include "properties/transport/conductivity_model_data.h"
#include "properties/transport/term_dispatch.h"
#include "tests/properties/transport/interfacial_test_support.h"

namespace vapron {
namespace {

using interfacial_test::Composition;
using interfacial_test::data_file;
using interfacial_test::read_section;
using interfacial_test::ReadOutcome;
using interfacial_test::Refusal;
using interfacial_test::relative;
using interfacial_test::tidied;

// Slot of the fluid that set_up loads; the tests overwrite its records in place.
constexpr int kSlot = 1;
constexpr double kTolerance = 1e-13;  // relative, for the forms worked here
constexpr const char* kAfter = "the line after the section";

// R134a from a fixture with its VS1 viscosity, TC1 conductivity and TK3 section; whatever a
// test writes into the conductivity records is put back.
class Tc1R134a : public ::testing::Test {
 protected:
  // The copies are taken after the file is loaded, so TearDown returns to R134a as read and not to
  // an empty record. A fatal failure here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(interfacial_test::set_up({data_file("r134a_tc1.fld")}));
    saved_data_ = conductivity_model_data;
    saved_codes_ = transport_model_codes;
  }
  // The whole records go back, so a test may change any of their fields without listing them.
  void TearDown() override {
    conductivity_model_data = saved_data_;
    transport_model_codes = saved_codes_;
  }

  // Term counts and the first rows of the slot's TC1 table.
  static void terms(FourCounts n, std::initializer_list<ConductivityTerm> rows) {
    // The table is cleared before the rows are copied, so no R134a coefficient can leak into a
    // worked case. Rows run in the order of the counts: dilute numerator, dilute denominator,
    // background numerator, background denominator. The copy has no bounds check, so the rows must
    // fit the table.
    ConductivityModelData& c = conductivity_model_data;
    c.term_counts[kSlot] = n;
    c.term_values[kSlot] = {};
    std::copy(rows.begin(), rows.end(), c.term_values[kSlot].begin());
  }

  ConductivityModelData saved_data_;
  TransportModelCodes saved_codes_;
};

// ---- R134a against the check table ----------------------------------------------------------

struct CheckRow {
  // The label goes into the failure trace together with the temperature.
  const char* state;
  double t, d, lambda;  // K, mol/L, W/(m K)
};
// r134a.tsv, transport section.
constexpr CheckRow kR134aRows[] = {
    {"sat-liquid", 190.2861967, 15.06128565, 0.1331611698},
    {"sat-vapour", 190.2861967, 0.001831344191, 0.004718188285},
    {"sat-liquid", 251.5947866, 13.35868595, 0.1017921803},
    {"sat-vapour", 251.5947866, 0.06237301508, 0.009687332986},
    {"sat-liquid", 312.9033766, 11.24925485, 0.07482427799},
    {"sat-vapour", 312.9033766, 0.4874540758, 0.01541931583},
    {"sat-liquid", 363.9938683, 8.117892751, 0.05244079084},
    {"sat-vapour", 363.9938683, 2.193859898, 0.03060392542},
    {"sat-liquid", 373.1901568, 6.363237541, 0.05912157905},
    {"sat-vapour", 373.1901568, 3.673403807, 0.05944501137},
    {"vapour", 336.7907699, 0.3757651022, 0.01693008523},
    {"liquid", 261.9483766, 13.05670274, 0.09725226688},
    {"dense-supercritical", 449.0543599, 2.307470365, 0.03077349098},
    {"supercritical", 392.9225649, 7.70908557, 0.05067162152},
    {"critical-isochore", 377.9540863, 5.017495622, 0.05646001401},
};

// The published simplified crossover enhancement of R134a, with the equation of state's
// reducing density and the critical pressure as reducing values.
double r134a_crossover(double t, double d) {
  // Works out the enhancement from the library's pressure slopes, heat capacities and viscosity,
  // but with its own constants. It stays independent of the slot's TK3 section, whose different
  // reducing density would spoil the close comparison.
  constexpr double kPr = 4059.28, kRhor = 4.978830171, kTref = 561.27;
  constexpr double kQd = 1892020000.0, kZeta0 = 1.94e-10, kGamma = 0.0496, kExponent = 1.239;
  constexpr double kR0 = 1.03, kNu = 0.63, kBoltzmann = 1.3806488e-23;
  double dpdd = 0.0, dpdd_ref = 0.0, cv = 0.0, cp = 0.0, eta = 0.0;
  DP_DRHO_COMPONENT(kSlot, t, d, dpdd);
  DP_DRHO_COMPONENT(kSlot, kTref, d, dpdd_ref);
  HEAT_CAPACITIES_COMPONENT(kSlot, t, d, cv, cp);
  int ierr = 0;
  ErrorText herr;
  PURE_FLUID_VISCOSITY(kSlot, t, d, eta, ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.message();
  // Compares the susceptibility at T with the one at the reference temperature, scaled by kTref/T.
  // The two cancel exactly at T = kTref. Zero or less means no enhancement, and leaving early also
  // keeps a negative base out of the fractional power below.
  const double dx = kPr * d / (kRhor * kRhor) * (1.0 / dpdd - kTref / (t * dpdd_ref));
  if (dx <= 0.0) return 0.0;
  // Correlation length in metres: dx = kGamma gives kZeta0 itself, and then y is about 0.367.
  const double xi = kZeta0 * std::pow(dx / kGamma, kNu / kExponent);
  const double y = kQd * xi, delta = d / kRhor;
  constexpr double k2pi = 2.0 / std::numbers::pi;
  // The two functions of y are subtracted, so that omega0 removes the part of omega that belongs
  // to the background.
  const double omega = k2pi * ((cp - cv) / cp * std::atan(y) + cv / cp * y);
  const double omega0 = k2pi * (1.0 - std::exp(-1.0 / (1.0 / y + y * y / (3.0 * delta * delta))));
  // The factors 1000 and 1e-6 bring mol/L to mol/m3 and uPa s to Pa s, which makes the result W/(m
  // K) like the two TC1 parts.
  return d * 1000.0 * cp * kR0 * kBoltzmann * t * (omega - omega0) /
         (6.0 * std::numbers::pi * eta * 1e-6 * xi);
}

TEST_F(Tc1R134a, TermsWithThePublishedEnhancementGiveTheCheckTable) {
  ASSERT_EQ(conductivity_codes.code[kSlot], "TC1");
  for (const CheckRow& r : kR134aRows) {
    SCOPED_TRACE(std::string(r.state) + " " + std::to_string(r.t));
    // Adds the three parts by hand, without TRNPRP, so a mismatch points to the TC1 terms or the
    // crossover function and not to the dispatch.
    const double lambda =
        TC1_DILUTE(kSlot, r.t) + TC1_BACKGROUND(kSlot, r.t, r.d) + r134a_crossover(r.t, r.d);
    EXPECT_LT(relative(lambda, r.lambda), 5e-9) << lambda;
  }
}

// The whole conductivity with the crossover enhancement of the slot's TK3 section. That form
// reduces by the critical density (5.017053 mol/L) where the publication takes the equation of
// state's reducing density (4.978830171 mol/L): 3e-3 near the critical point, about 1e-5 in the
// liquid below 270 K.
TEST_F(Tc1R134a, TrnprpWithTheTk3SectionGivesTheCheckTable) {
  ASSERT_EQ(transport_model_codes.conductivity_enhancement_code[kSlot], "TK3");
  for (const CheckRow& r : kR134aRows) {
    SCOPED_TRACE(std::string(r.state) + " " + std::to_string(r.t));
    double eta = 0.0, tcx = 0.0;
    int ierr = -1;
    ErrorText herr;
    TRNPRP(r.t, r.d, interfacial_test::kPure.data(), eta, tcx, ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.message();
    // The tight bound applies to the five rows below 270 K, saturated vapour included, where the
    // enhancement is too small for the different reducing density to matter.
    EXPECT_LT(relative(tcx, r.lambda), r.t < 270.0 ? 2e-5 : 3.5e-3) << tcx;
  }
}

// ---- TC1 term forms -------------------------------------------------------------------------

TEST_F(Tc1R134a, DiluteGasTermsAndTheirSpecialForms) {
  constexpr double t = 320.0;
  const double tr = t / 300.0;
  const double cp0 = IDEAL_GAS_CP_COMPONENT(kSlot, t);
  double eta0 = 0.0;
  int ierr = 0;
  ErrorText herr;
  // The special terms multiply or add the dilute viscosity and the ideal-gas heat capacity, so the
  // expected values take both from the library for the same slot.
  ETAK0(kSlot, t, eta0, ierr, herr);
  const double r = current_gas_constant.r, m = 102.032;
  // With Tr = 1.0667 this is about 1.549. It recurs in nearly all the cases, so each one shows
  // what its special row does to a known sum.
  const double p = 1.5 * std::sqrt(tr);  // the plain term (1.5, 0.5)
  struct Case {
    const char* what;
    FourCounts n;
    std::vector<ConductivityTerm> rows;
    double expected;  // before the factor Lrd = 2
  };
  // Rows are taken in order, which matters: -99 scales only what has been summed before it, and
  // eta0 added afterwards stays unscaled. For -96 the row's own 9.9 does not appear in the result.
  // The ratio case gives (1.549 - 0.284)/2.133 = 0.593, or 1.186 with the factor 2.
  const Case cases[] = {
      {"ratio of power sums", {2, 1}, {{1.5, 0.5}, {-0.25, 2.0}, {2.0, 1.0}},
       (p - 0.25 * tr * tr) / (2.0 * tr)},
      {"-99 scales the sum before it, -97 adds eta0", {3, 0},
       {{1.5, 0.5}, {0.7, -99.0}, {0.3, -97.0}},
       p * (1.0 + 0.7 * (cp0 - 2.5 * r)) + 0.3 * eta0},
      {"-98 adds eta0 (cp0 - R)", {2, 0}, {{1.5, 0.5}, {0.4, -98.0}}, p + 0.4 * eta0 * (cp0 - r)},
      {"-96 replaces the sum", {2, 0}, {{1.5, 0.5}, {9.9, -96.0}},
       r * eta0 * (p * (cp0 / r - 2.5) + 3.75) / m},
      {"-99 first scales an empty sum", {2, 0}, {{0.7, -99.0}, {1.5, 0.5}}, p},
      {"other special exponents add nothing", {2, 0}, {{1.5, 0.5}, {5.0, -95.0}}, p},
      {"a zero denominator is left out", {1, 1}, {{1.5, 0.5}, {0.0, 0.0}}, p},
      {"no terms", {0, 0}, {}, 0.0},
      {"a denominator alone", {0, 1}, {{2.0, 1.0}}, 0.0},
  };
  // With a zero viscosity the cases for -96, -97 and -98 could not tell their terms from missing
  // ones.
  ASSERT_GT(eta0, 0.0);
  conductivity_model_data.dilute_reducing_temperature[kSlot] = 300.0;
  conductivity_model_data.dilute_reducing_conductivity[kSlot] = 2.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Sets the counts and clears the table; the rows follow separately because a vector cannot be
    // passed as an initializer list.
    terms(c.n, {});
    std::copy(c.rows.begin(), c.rows.end(), conductivity_model_data.term_values[kSlot].begin());
    // Where the expected value is zero the tolerance is zero too, so those cases demand an exact
    // zero.
    EXPECT_NEAR(TC1_DILUTE(kSlot, t), 2.0 * c.expected, kTolerance * std::abs(c.expected));
  }
}

TEST_F(Tc1R134a, BackgroundTermsFollowTheDiluteTerms) {
  // One dilute row comes first, so the background rows start at row 2. Tr0 = 350 K,
  // Dr0 = 5 mol/L, Lr0 = 2.
  const auto th = [](double t) { return std::cbrt(1.0 - t / 350.0); };
  // Divisor of the -99 term, a function of the cube root of 1 - T/Tr0, about 0.441 at 320 K. Above
  // Tr0 the root is negative and the fractional powers are not numbers, so the cases use it only
  // below 350 K.
  const auto shape = [&](double t) {
    const double x = th(t);
    return std::exp(-1.880284 * std::pow(x, 1.062) - 3.000648 * std::pow(x, 4.5) -
                    5.251169 * std::pow(x, 7.5) - 13.191869 * std::pow(x, 12.5) -
                    37.553961 * std::pow(x, 23.5) - 2.8526531 * std::pow(x, 2.5));
  };
  // Sum of rows a and b below. The columns are coefficient, power of Tr, power of Dr and l; l = 0
  // means no exponential factor at all, not a factor exp(-1).
  const auto plain = [](double t, double d) {
    const double tr = t / 350.0, dr = d / 5.0;
    return 0.1 * dr * dr / tr + 0.2 * dr * std::exp(-dr * dr);
  };
  struct Case {
    const char* what;
    FourCounts n;
    std::vector<ConductivityTerm> rows;
    double t, d, expected;  // before the factor Lr0 = 2
  };
  // The -99 flag of a background row sits in the last column, not in the temperature exponent as
  // for the dilute terms.
  const ConductivityTerm a = {0.1, -1.0, 2.0, 0.0}, b = {0.2, 0.0, 1.0, 2.0};
  const ConductivityTerm scale = {0.0, 0.0, 0.0, -99.0}, den = {1.0, 0.5, 1.0, 0.0};
  // The -99 row divides the sum only when both temperature and density are below their reducing
  // values; otherwise the plain sum stays. The denominator row holds a power of Dr, so it is zero
  // at zero density and the numerator is returned undivided.
  const Case cases[] = {
      {"power terms with and without exp(-Dr^l), over a denominator", {1, 0, 2, 1},
       {a, b, den}, 320.0, 6.0, plain(320.0, 6.0) / (std::sqrt(320.0 / 350.0) * 1.2)},
      {"-99 below Tr0 and Dr0", {1, 0, 3, 0}, {a, b, scale}, 320.0, 4.0,
       plain(320.0, 4.0) / shape(320.0)},
      {"-99 at a density above Dr0", {1, 0, 3, 0}, {a, b, scale}, 320.0, 6.0, plain(320.0, 6.0)},
      {"-99 at a temperature above Tr0", {1, 0, 3, 0}, {a, b, scale}, 360.0, 4.0,
       plain(360.0, 4.0)},
      {"zero density: no denominator", {1, 0, 1, 1}, {{0.3, 1.0, 0.0, 0.0}, den}, 320.0, 0.0,
       0.3 * 320.0 / 350.0},
      {"a zero denominator is left out", {1, 0, 2, 1}, {a, b, {0.0, 0.0, 0.0, 0.0}}, 320.0, 6.0,
       plain(320.0, 6.0)},
      {"no background terms", {1, 0, 0, 0}, {}, 320.0, 6.0, 0.0},
      {"a denominator alone", {1, 0, 0, 1}, {den}, 320.0, 6.0, 0.0},
  };
  ConductivityModelData& c = conductivity_model_data;
  c.reducing_temperature[kSlot] = 350.0;
  c.reducing_density[kSlot] = 5.0;
  c.reducing_conductivity[kSlot] = 2.0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The dilute row carries a conspicuous 99: a background sum that began one row too early would
    // be far off.
    terms(k.n, {{99.0, 0.0}});
    // The offset of one skips that dilute row.
    std::copy(k.rows.begin(), k.rows.end(), c.term_values[kSlot].begin() + 1);
    EXPECT_NEAR(TC1_BACKGROUND(kSlot, k.t, k.d), 2.0 * k.expected,
                kTolerance * std::abs(k.expected));
  }
}

// The dispatchers pick a model from the slot's codes. Their results are compared for exact
// equality with the direct calls, since the same function on the same data must give the same
// bits.
TEST_F(Tc1R134a, DispatchersReachTheTc1TermsAndTheTk1AndTk4Enhancements) {
  constexpr double t = 330.0, d = 9.0;
  double value = 0.0;
  int ierr = -1;
  ErrorText herr;
  TCXK0(kSlot, t, value, ierr, herr);
  EXPECT_EQ(value, TC1_DILUTE(kSlot, t));
  TCXKB(kSlot, t, d, value, ierr, herr);
  EXPECT_EQ(value, TC1_BACKGROUND(kSlot, t, d));
  EXPECT_EQ(ierr, 0);
  // Ties a section file and its reader to the code that selects the model and to the function
  // expected behind that code.
  struct Enhancement {
    const char* file;
    interfacial_test::SectionReader reader;
    const char* code;
    double (*term)(int, double, double);
  };
  for (const Enhancement& e :
       {Enhancement{"tk1_section.dat", READ_TK1_BLOCK, "TK1", TK1_ENHANCEMENT},
        Enhancement{"tk4_section.dat", SETTK4, "TK4", TK4_ENHANCEMENT}}) {
    SCOPED_TRACE(e.code);
    ASSERT_EQ(read_section(e.reader, e.file, kSlot).ierr, 0);
    // Written by hand because the dispatcher chooses by this code, and the fixture's file had set
    // it to TK3.
    transport_model_codes.conductivity_enhancement_code[kSlot].assign(e.code);
    TCXKC(kSlot, 380.0, 5.0, value, ierr, herr);
    EXPECT_EQ(value, e.term(kSlot, 380.0, 5.0));
    // Two zeros would also be equal, so the state near the critical point must give a real
    // enhancement.
    EXPECT_NE(value, 0.0);
    EXPECT_EQ(ierr, 0);
  }
}

// ---- TC1 section reader ---------------------------------------------------------------------

TEST_F(Tc1R134a, ReaderTakesTheCountsReducingLinesAndTerms) {
  const ReadOutcome out = read_section(SETTC1, "tc1_section.dat", kSlot);
  ASSERT_EQ(out.ierr, 0) << out.message;
  EXPECT_EQ(out.message, "");
  EXPECT_EQ(out.next_line, kAfter);
  const ConductivityModelData& c = conductivity_model_data;
  // The counts give the layout checked below: 3 + 1 dilute rows, then 2 + 1 background rows, which
  // makes index 6 the last one in use.
  EXPECT_EQ(c.term_counts[kSlot], (FourCounts{3, 1, 2, 1}));
  EXPECT_EQ(c.dilute_reducing_temperature[kSlot], 300.0);
  EXPECT_EQ(c.dilute_reducing_conductivity[kSlot], 0.001);
  EXPECT_EQ(c.reducing_temperature[kSlot], 350.0);
  EXPECT_EQ(c.reducing_density[kSlot], 5.0);
  EXPECT_EQ(c.reducing_conductivity[kSlot], 0.002);
  const ConductivityTermTable& v = c.term_values[kSlot];
  EXPECT_EQ(v[2], (ConductivityTerm{0.75, -99.0, 0.0, 0.0}));
  EXPECT_EQ(v[3], (ConductivityTerm{2.0, 1.0, 0.0, 0.0}));
  EXPECT_EQ(v[4], (ConductivityTerm{0.1, -1.0, 2.0, 0.0}));
  EXPECT_EQ(v[6], (ConductivityTerm{1.0, 0.5, 0.0, 0.0}));
  // The row behind the last term is zero, so nothing of R134a's longer table remains there.
  EXPECT_EQ(v[7], (ConductivityTerm{}));
  EXPECT_EQ(conductivity_limits.tmin[kSlot], 150.0);
  EXPECT_EQ(conductivity_limits.dmax[kSlot], 14.0);
  EXPECT_EQ(transport_model_codes.conductivity_enhancement_code[kSlot], "TK1");

  // Without dilute numerator or background terms there are no reducing lines; the denominator
  // line is still read.
  const ReadOutcome bare = read_section(SETTC1, "tc1_no_reducing_lines.dat", kSlot);
  ASSERT_EQ(bare.ierr, 0) << bare.message;
  EXPECT_EQ(bare.next_line, kAfter);
  EXPECT_EQ(c.term_counts[kSlot], (FourCounts{0, 1, 0, 0}));
  // With no numerator the denominator becomes the very first row.
  EXPECT_EQ(c.term_values[kSlot][0], (ConductivityTerm{2.0, 1.0, 0.0, 0.0}));
  EXPECT_EQ(transport_model_codes.conductivity_enhancement_code[kSlot], "NUL");
  // An empty numerator gives zero for either part, whether or not a denominator row follows.
  EXPECT_EQ(TC1_DILUTE(kSlot, 300.0), 0.0);
  EXPECT_EQ(TC1_BACKGROUND(kSlot, 300.0, 5.0), 0.0);
}

TEST_F(Tc1R134a, ReaderRefusesBuiltInDataShortSectionsAndCountsOutsideTheTable) {
  const FourCounts before = conductivity_model_data.term_counts[kSlot];
  // A negative count is refused with the same code as one that is too large, and the message names
  // the limit that applied, 10 in one case and 38 in the other.
  interfacial_test::expect_refusals(
      SETTC1, kSlot,
      {{nullptr, 101, "[SETTC1 error 101] illegal file specified; nread =    0"},
       {"tc1_truncated.dat", 102, "[SETTC1 error 102] error in file or premature end of file"},
       {"tc1_too_many.dat", 103, "[SETTC1 error 103] illegal number of terms:  11 (at most  10)"},
       {"tc1_negative.dat", 103, "[SETTC1 error 103] illegal number of terms:  -1 (at most  38)"}});
  // The refused sections had counts of their own to offer; the slot must still hold the ones from
  // before.
  EXPECT_EQ(conductivity_model_data.term_counts[kSlot], before);
}

// ---- TK1 and TK4 ----------------------------------------------------------------------------

TEST_F(Tc1R134a, Tk1SumsRatioAndDampingWorkedByHand) {
  ASSERT_EQ(read_section(READ_TK1_BLOCK, "tk1_section.dat", kSlot).ierr, 0);
  // R1 = -400 K (x = 400/T), R2 = 5 mol/L, R3 = 0.002; damping R4 = 300 K, R5 = 4 mol/L.
  const auto expected = [](double x, double t, double d) {
    const double dr = d / 5.0;
    const double num = 1.5 * std::pow(x + 0.5, 2.0) * (dr + 0.1) - 0.5 * x;
    // The flagged term takes the larger of x and 3 - x as its base, and the two change places at x
    // = 1.5. At 350 K x is 1.143 and the base is 1.857; at 250 K x is 1.6 and is the base itself.
    const double den = 2.0 * std::pow(std::max(x, 3.0 - x), -1.5) * std::sqrt(dr);
    const double xd = t / 300.0, drd = d / 4.0;
    // Each damping term is a squared distance from its reducing value. At 350 K and 6 mol/L the
    // sum is -0.0556 - 0.125 = -0.181, a factor of about 0.835.
    const double s = -2.0 * (xd - 1.0) * (xd - 1.0) - 0.5 * (drd - 1.0) * (drd - 1.0);
    return num / den * std::exp(s) * 0.002;
  };
  struct Case {
    const char* what;
    double t, d, expected;
  };
  const Case inverse[] = {
      {"x = -R1/T, the flagged base 3 - x", 350.0, 6.0, expected(400.0 / 350.0, 350.0, 6.0)},
      {"x = -R1/T, the flagged base x", 250.0, 3.0, expected(400.0 / 250.0, 250.0, 3.0)},
  };
  for (const Case& c : inverse) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(TK1_ENHANCEMENT(kSlot, c.t, c.d), c.expected, kTolerance * std::abs(c.expected));
  }
  ConductivityModelData& data = conductivity_model_data;
  // The sign of the reducing temperature picks the variable: negative gives x = -R1/T, positive
  // gives x = T/R1, here 350/400 = 0.875.
  data.enhancement_reducing_temperature[kSlot] = 400.0;
  EXPECT_NEAR(TK1_ENHANCEMENT(kSlot, 350.0, 6.0), expected(350.0 / 400.0, 350.0, 6.0),
              kTolerance * std::abs(expected(350.0 / 400.0, 350.0, 6.0)));
  // Row 3 is the first damping row, after two numerator terms and one denominator term. At 350 K
  // the sum is about -2778, and the result must be exactly zero.
  data.enhancement_terms[kSlot][3][0] = -1e5;  // a damping sum far below -500
  EXPECT_EQ(TK1_ENHANCEMENT(kSlot, 350.0, 6.0), 0.0);
  data.enhancement_counts[kSlot] = {0, 0, 2, 0};
  EXPECT_EQ(TK1_ENHANCEMENT(kSlot, 350.0, 6.0), 0.0);
  // At D = 0 the denominator (Dr + 0)^0.5 vanishes: no finite value, no enhancement.
  data.enhancement_counts[kSlot] = {2, 1, 0, 0};
  EXPECT_EQ(TK1_ENHANCEMENT(kSlot, 350.0, 0.0), 0.0);
}

TEST_F(Tc1R134a, Tk4WorkedByHandAndNoneInAnUnstableState) {
  ASSERT_EQ(read_section(SETTK4, "tk4_section.dat", kSlot).ierr, 0);
  // Sets the first coefficient to the constant used in the expression below; the two must stay
  // equal.
  conductivity_model_data.enhancement_terms[kSlot][0][0] = 1.380658e-23;
  const auto expected = [](double t, double d) {
    double pd = 0.0, pt = 0.0, eta = 0.0;
    DP_DRHO_COMPONENT(kSlot, t, d, pd);
    DP_DT_COMPONENT(kSlot, t, d, pt);
    int ierr = 0;
    ErrorText herr;
    PURE_FLUID_VISCOSITY(kSlot, t, d, eta, ierr, herr);
    // Reduced compressibility. It carries the sign of the pressure slope, so its square root
    // exists only where the slope is positive.
    const double chi = 4059.28 * d / (5.017053 * 5.017053 * pd);
    const double x = t * 5.017053 * pt / d;
    const double dt = std::abs(t - 374.21) / 374.21, dd = std::abs(d - 5.017053) / 5.017053;
    // Damping falls off fast: at 300 K and 12.5 mol/L the exponent is about -16.4, a factor near
    // 7e-8. The comparison is relative, so it still tests such a tiny term. The viscosity enters
    // in uPa s.
    return 1e21 * 1.380658e-23 * 0.8 * x * x * std::pow(chi, 0.5) / 4059.28 *
           std::exp(-(40.0 * dt * dt + 3.0 * std::pow(dd, 4))) / (18.849555924 * 1.1 * eta) *
           0.5;
  };
  for (const auto& [t, d] :
       {std::pair{380.0, 5.0}, std::pair{300.0, 12.5}, std::pair{420.0, 2.0}}) {
    SCOPED_TRACE(t);
    const double e = expected(t, d);
    EXPECT_GT(e, 0.0);
    EXPECT_NEAR(TK4_ENHANCEMENT(kSlot, t, d), e, kTolerance * e);
  }
  double pd = 0.0;
  DP_DRHO_COMPONENT(kSlot, 300.0, 5.0, pd);
  // Makes sure the state chosen is really unstable; with a positive slope the zero expected next
  // would not follow.
  ASSERT_LT(pd, 0.0);  // inside the spinodal
  EXPECT_EQ(TK4_ENHANCEMENT(kSlot, 300.0, 5.0), 0.0);
  // A vanishing density also gives exactly zero, at a temperature where 5 mol/L gave a positive
  // term.
  EXPECT_EQ(TK4_ENHANCEMENT(kSlot, 380.0, 9.9e-7), 0.0);
}

// ---- enhancement section readers ------------------------------------------------------------

TEST_F(Tc1R134a, EnhancementReadersStoreTheirSectionsAndKeepEachOthersColumns) {
  const ConductivityModelData& c = conductivity_model_data;
  // A reference into the live table, so it shows the effect of each reader in turn. The order of
  // the reads matters: every later check relies on what the earlier sections left in the columns
  // they do not own.
  const auto& f = c.enhancement_terms[kSlot];
  ReadOutcome out = read_section(READ_TK1_BLOCK, "tk1_section.dat", kSlot);
  ASSERT_EQ(out.ierr, 0) << out.message;
  EXPECT_EQ(out.next_line, kAfter);
  EXPECT_EQ(c.enhancement_limits[kSlot], (FourValues{100.0, 500.0, 20000.0, 15.0}));
  EXPECT_EQ(c.enhancement_counts[kSlot], (FourCounts{2, 1, 2, 7}));
  // Negative as in the file; the sign is kept because it selects x = -R1/T when the term is
  // evaluated.
  EXPECT_EQ(c.enhancement_reducing_temperature[kSlot], -400.0);
  EXPECT_EQ(c.enhancement_reducing_density[kSlot], 5.0);
  EXPECT_EQ(c.enhancement_reducing_conductivity[kSlot], 0.002);
  EXPECT_EQ(c.damping_reducing_temperature[kSlot], 300.0);
  EXPECT_EQ(c.damping_reducing_density[kSlot], 4.0);
  EXPECT_EQ(f[2], (EnhancementTerm{2.0, 3.0, -1.5, 0.0, 0.5, 0.0}));
  // The 99 marks the denominator term whose base is the larger of x and 3 - x.
  EXPECT_EQ(c.enhancement_term_ints[kSlot][2][0], 99);
  // Damping lines: F1, F2, I3, F3, I4, I1.
  EXPECT_EQ(f[4], (EnhancementTerm{-0.5, 0.0, -1.0, 0.0, 0.0, 0.0}));
  EXPECT_EQ(c.enhancement_term_ints[kSlot][4], (std::array<int, 3>{0, 0, 2}));
  // The integers hold the powers of the two damping distances: row 3 squares the temperature
  // distance and row 4 the density distance.
  EXPECT_EQ(c.enhancement_term_ints[kSlot][3], (std::array<int, 3>{0, 2, 0}));

  // TK6 writes its sixth column only, a missing cutoff as read.
  out = read_section(READ_TK6_BLOCK, "tk6_section.dat", kSlot);
  ASSERT_EQ(out.ierr, 0) << out.message;
  EXPECT_EQ(out.next_line, kAfter);
  EXPECT_EQ(c.tk6_counts[kSlot], (FourCounts{9, 0, 0, 0}));
  EXPECT_EQ(c.tk6_reducing[kSlot], (std::array<double, 3>{374.21, 5.017053, 1.0}));
  // TK6 keeps its counts in a record of its own, so the TK1 counts are still there after it.
  EXPECT_EQ(c.enhancement_counts[kSlot], (FourCounts{2, 1, 2, 7}));
  EXPECT_EQ(f[0][5], 0.63);
  EXPECT_EQ(f[5][5], 1.94e-10);
  EXPECT_EQ(f[7][5], 0.0);
  EXPECT_EQ(f[8][5], 561.27);
  // Still the value from the TK1 section, which shows that TK6 left the other columns alone.
  EXPECT_EQ(f[2][1], 3.0);

  // TK3 and TK4 write the first column and leave the sixth.
  out = read_section(READ_TK3_BLOCK, "tk3_section.dat", kSlot);
  ASSERT_EQ(out.ierr, 0) << out.message;
  EXPECT_EQ(out.next_line, kAfter);
  EXPECT_EQ(c.enhancement_counts[kSlot], (FourCounts{3, 0, 0, 0}));
  EXPECT_EQ(c.enhancement_reducing_density[kSlot], 5.017053);
  EXPECT_EQ(c.enhancement_reducing_conductivity[kSlot], 0.5);
  EXPECT_EQ(f[2][0], 1.03);
  // This held a TK1 damping coefficient until now. TK3 has three terms and clears the first column
  // behind them.
  EXPECT_EQ(f[3][0], 0.0);
  EXPECT_EQ(f[7][5], 0.0);
  out = read_section(SETTK4, "tk4_section.dat", kSlot);
  ASSERT_EQ(out.ierr, 0) << out.message;
  EXPECT_EQ(out.next_line, kAfter);
  EXPECT_EQ(c.enhancement_reducing_temperature[kSlot], 374.21);
  EXPECT_EQ(c.enhancement_reducing_pressure[kSlot], 4059.28);
  EXPECT_EQ(c.enhancement_reducing_density[kSlot], 5.017053);
  EXPECT_EQ(c.enhancement_reducing_conductivity[kSlot], 0.5);
  EXPECT_EQ(f[5][0], 1.1);
  // The sixth column has outlived both the TK3 and the TK4 section, so TK6 data can stand beside
  // another model's.
  EXPECT_EQ(f[8][5], 561.27);
}

TEST_F(Tc1R134a, EnhancementReadersRefuseBuiltInDataShortSectionsAndTooManyTerms) {
  using Reader = interfacial_test::SectionReader;
  // Pairs a reader with the model number that its message must name.
  struct BlockData {
    Reader reader;
    int model;
  };
  for (const BlockData& b : {BlockData{READ_TK1_BLOCK, 1}, BlockData{READ_TK3_BLOCK, 3},
                             BlockData{READ_TK6_BLOCK, 6}}) {
    SCOPED_TRACE(b.model);
    // Without a file these three readers answer with code 39 and the fluid's CAS number, whereas
    // SETTK4 below reports 101.
    const ReadOutcome out = read_section(b.reader, nullptr, kSlot);
    EXPECT_EQ(out.ierr, 39);
    EXPECT_EQ(out.message, tidied(39, "[SETUP error 39] block data option for t.c. crit model #" +
                                          std::to_string(b.model) +
                                          " specified for CAS # 811-97-2     but not "
                                          "implemented in code."));
  }
  // The counts of the fixture's own section, compared again at the end: none of the refusals in
  // between may have changed them.
  const FourCounts before = conductivity_model_data.enhancement_counts[kSlot];
  interfacial_test::expect_refusals(
      SETTK4, kSlot,
      {{nullptr, 101, "[SETTK4 error 101] illegal file specified for icomp =  1; nread =    0"},
       {"tk_too_many.dat", 103, "[SETTK4 error 103] illegal number of terms:  41 (at most  40)"}});
  // TK1 meets two limits, 5 for one of its counts and 40 for the other file, and the message has
  // to name the right one.
  interfacial_test::expect_refusals(
      READ_TK1_BLOCK, kSlot,
      {{"tk1_truncated.dat", 102,
        "[READ_TK1_BLOCK error 102] error in file or premature end of file"},
       {"tk1_too_many.dat", 103,
        "[READ_TK1_BLOCK error 103] illegal number of terms:  10 (at most   5)"},
       {"tk_too_many.dat", 103,
        "[READ_TK1_BLOCK error 103] illegal number of terms:  41 (at most  40)"}});
  using Named = std::pair<Reader, std::string>;
  // These two readers add the CAS number to the text on too many terms, so their messages are put
  // together here with the reader's name.
  for (const auto& [reader, name] :
       {Named{READ_TK3_BLOCK, "READ_TK3_BLOCK"}, Named{READ_TK6_BLOCK, "READ_TK6_BLOCK"}}) {
    SCOPED_TRACE(name);
    const ReadOutcome out = read_section(reader, "tk_too_many.dat", kSlot);
    EXPECT_EQ(out.ierr, 103);
    EXPECT_EQ(out.message, tidied(103, "[" + name +
                                           " error 103] illegal number of terms:  41 (at most  "
                                           "40); CAS no. = 811-97-2   "));
  }
  EXPECT_EQ(conductivity_model_data.enhancement_counts[kSlot], before);
}

}  // namespace
}  // namespace vapron
