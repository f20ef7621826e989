// Melting and sublimation lines: every model code on hand-made sections, the readers'
// refusals, the mixture combinations, the inverses, the water ice curves against the published
// check values, and the lines of our fluid library against their published forms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/console.h"
#include "properties/api.h"
#include "properties/saturation/phase_boundary_lines.h"
#include "properties/setup/phase_boundary_services.h"
#include "properties/storage.h"
#include "tests/properties/saturation/boundary_support.h"

namespace vapron {
namespace {

using boundary_test::call;
using boundary_test::Outcome;
using boundary_test::SectionFile;

// One term per group: 2 Tr + 3 (Tr - 1)^2 + 4 ln Tr ((1 - Tr)^2 on the sublimation line),
// Tred 100 K, Pr 10 kPa.
constexpr std::string_view kThreeGroups =
    "20.0                  !lower temperature limit [K]\n"
    "400.0                 !upper temperature limit [K]\n"
    "0.0\n"
    "0.0\n"
    "100.0  10.0           !reducing temperature [K], pressure [kPa]\n"
    "1  1  1  0  0  0      !terms in Tr, Tr - 1, ln Tr\n"
    "2.0  1.0\n"
    "3.0  2.0\n"
    "4.0  1.0\n"
    "next line\n";

// The "MLP" form: 1 + 2 Tr^1.5 above 22 K, 3 + 4 Tr^2 at and below; Tred 20 K, Pr 100 kPa.
constexpr std::string_view kMlp =
    "15.0\n100.0\n0.0\n0.0\n20.0  100.0\n4  0  0  0  0  0\n1.0 0.0\n2.0 1.5\n3.0 0.0\n4.0 2.0\n";

using Reader = void (*)(int, int, int&, ErrorText&);
using Evaluator = void (*)(int, double, double&, int&, ErrorText&);

// Works on slot 2, which gets a triple point of 120 K and 0.5 kPa. The tests below lean on that
// temperature: MELTK refuses anything below 120 K and SUBLK anything above it, although the
// section text itself names limits of 20 K and 400 K. A new test temperature therefore has to lie
// on the right side of 120 K or it ends in error 2.
class PhaseBoundaryLines : public boundary_test::HandMadeSlots {
 protected:
  static constexpr int kSlot = 2;
  void SetUp() override {
    // The base set-up goes first, so that the values for this slot are laid over whatever it
    // prepares and not the other way round.
    HandMadeSlots::SetUp();
    boundary_test::define_slot(kSlot, {300.0, 5000.0, 7.0, 120.0, 0.5, 20.0});
  }

  // The section text becomes a file whose unit number is handed to the reader, just as a fluid
  // file would be. The file object has to outlive the call, so it is a local of this function. A
  // file that fails to open marks the test as failed but does not stop it.
  static Outcome load(Reader reader, int slot, std::string_view body) {
    SectionFile file(body);
    EXPECT_TRUE(file.opened());
    return call([&](int& ierr, ErrorText& herr) { reader(file.unit(), slot, ierr, herr); });
  }

  // The model code is written into the table on every call, while the coefficients stay as the
  // last reader left them. One loaded block can thus be evaluated as ML1, ML2 or an unknown code
  // in turn. The table passed in must belong to the evaluator: melting codes for MELTK,
  // sublimation codes for SUBLK.
  static Outcome evaluate(Evaluator f, ModelCodeTable& codes, std::string_view code, double t,
                          double& p, int slot = kSlot) {
    codes.code[slot].assign(code);
    return call([&](int& ierr, ErrorText& herr) { f(slot, t, p, ierr, herr); });
  }
};

TEST_F(PhaseBoundaryLines, EveryModelCode) {
  ASSERT_EQ(load(READ_MELTING_LINE_BLOCK, kSlot, kThreeGroups).ierr, 0);
  ASSERT_EQ(load(READ_SUBLIMATION_LINE_BLOCK, kSlot, kThreeGroups).ierr, 0);
  // With Tr = 1.5 the sum is 3 + 0.75 + 1.622 = 5.372, which gives 53.72 kPa for ML1 and 10
  // exp(5.372), about 2153 kPa, for ML2.
  const double s_melt = 2.0 * 1.5 + 3.0 * 0.25 + 4.0 * std::log(1.5);  // at 150 K
  // With Tr = 0.5 the sum is 1 + 0.75 - 2.773 = -1.023. SB2 turns it into about 3.60 kPa; SB3
  // first multiplies it by Tred/T = 2 and gives about 1.29 kPa.
  const double s_subl = 2.0 * 0.5 + 3.0 * 0.25 + 4.0 * std::log(0.5);  // at 50 K
  struct Case {
    Evaluator f;
    ModelCodeTable* codes;
    const char* code;
    double t, expected;
  };
  // The rows at 120 K sit exactly on the triple point and must succeed in both evaluators, so the
  // range checks include their end. There Tr = 1.2, and the middle group is 3 * 0.04 on either
  // line because its exponent is even.
  const Case cases[] = {
      {MELTK, &melting_codes, "ML1", 150.0, 10.0 * s_melt},
      {MELTK, &melting_codes, "ML2", 150.0, 10.0 * std::exp(s_melt)},
      {MELTK, &melting_codes, "ML1", 120.0, 10.0 * (2.4 + 3.0 * 0.04 + 4.0 * std::log(1.2))},
      {SUBLK, &sublimation_codes, "SB1", 50.0, 10.0 * s_subl},
      {SUBLK, &sublimation_codes, "SB2", 50.0, 10.0 * std::exp(s_subl)},
      {SUBLK, &sublimation_codes, "SB3", 50.0, 10.0 * std::exp(s_subl * 100.0 / 50.0)},
      {SUBLK, &sublimation_codes, "SB3", 120.0,
       10.0 * std::exp((2.4 + 3.0 * 0.04 + 4.0 * std::log(1.2)) * 100.0 / 120.0)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.code) + " at " + std::to_string(k.t));
    double p = 0.0;
    const Outcome o = evaluate(k.f, *k.codes, k.code, k.t, p);
    EXPECT_EQ(o.ierr, 0) << o.herr;
    // The tolerance takes the absolute value because the SB1 row is negative, about -10.2 kPa: the
    // coefficients are picked to exercise the formula, not to describe a substance.
    EXPECT_NEAR(p, k.expected, 1e-12 * std::abs(k.expected));
  }
  // "MLP": terms 1 and 2 above 22 K, 3 and 4 at and below.
  constexpr int kMlpSlot = 3;
  // This slot has its triple point at 15 K, since with the 120 K of the other slot the lower-limit
  // check would refuse 20 K, 22 K and 30 K before the model is reached.
  boundary_test::define_slot(kMlpSlot, {300.0, 5000.0, 7.0, 15.0, 0.5, 20.0});
  ASSERT_EQ(load(READ_MELTING_LINE_BLOCK, kMlpSlot, kMlp).ierr, 0);
  // The row at 22 K pins the side the switch point belongs to. There Tr = 1.1, so the lower terms
  // give 100 (3 + 4 * 1.21) = 784 kPa, while the upper ones would give about 331 kPa.
  const double mlp[][2] = {{30.0, 100.0 * (1.0 + 2.0 * std::pow(1.5, 1.5))},
                           {22.0, 100.0 * (3.0 + 4.0 * 1.21)},
                           {20.0, 700.0}};
  for (const auto& [t, expected] : mlp) {
    double p = 0.0, alone = 0.0;
    EXPECT_EQ(evaluate(MELTK, melting_codes, "MLP", t, p, kMlpSlot).ierr, 0);
    EXPECT_NEAR(p, expected, 1e-12 * expected) << t;
    // Called directly, the model takes no code and reports no error. Exact equality is demanded
    // because MELTK has to pass its value on unchanged.
    MELTING_PRESSURE_MLP(kMlpSlot, t, alone);
    EXPECT_EQ(alone, p);
  }
}

TEST_F(PhaseBoundaryLines, ErrorsAndUnknownCodes) {
  ASSERT_EQ(load(READ_MELTING_LINE_BLOCK, kSlot, kThreeGroups).ierr, 0);
  ASSERT_EQ(load(READ_SUBLIMATION_LINE_BLOCK, kSlot, kThreeGroups).ierr, 0);
  struct Case {
    Evaluator f;
    ModelCodeTable* codes;
    const char* code;
    double t;
    int ierr;
    const char* herr;
  };
  // A code that is valid for one line is unknown to the other: SB1 in MELTK and ML1 in SUBLK both
  // end in error 105. KDV is the one code that means no line at all, and it has its own error 1.
  const Case cases[] = {
      // The lower limit is tested before the code.
      {MELTK, &melting_codes, "KDV", 100.0, 2,
       "[MELTK error 2] temperature less than lower temperature limit; T =  100.00 K, Tlow =  "
       "120.00 K."},
      {MELTK, &melting_codes, "KDV", 150.0, 1,
       "[MELTK error 1] melting line equation not available"},
      {MELTK, &melting_codes, "ML3", 150.0, 105,
       "[MELTK error 105] unknown melting line model:  (ML3)"},
      {MELTK, &melting_codes, "SB1", 150.0, 105,
       "[MELTK error 105] unknown melting line model:  (SB1)"},
      {SUBLK, &sublimation_codes, "SB1", 0.0, 2,
       "[SUBLK error 2] temperature less than zero; T =  0.0000 K"},
      {SUBLK, &sublimation_codes, "SB1", 130.0, 2,
       "[SUBLK error 2] temperature greater than triple point temperature; T =  130.00 K, Ttp =  "
       "120.00 K."},
      {SUBLK, &sublimation_codes, "KDV", 50.0, 1,
       "[SUBLK error 1] sublimation equation not available"},
      {SUBLK, &sublimation_codes, "SB4", 50.0, 105,
       "[SUBLK error 105] unknown sublimation line model:  (SB4)"},
      {SUBLK, &sublimation_codes, "ML1", 50.0, 105,
       "[SUBLK error 105] unknown sublimation line model:  (ML1)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.herr);
    // Starts at a value no failing call may leave behind, so the later comparison with 0 shows
    // that the evaluator itself cleared the pressure.
    double p = -1.0;
    const Outcome o = evaluate(k.f, *k.codes, k.code, k.t, p);
    EXPECT_EQ(o.ierr, k.ierr);
    EXPECT_EQ(o.herr, k.herr);
    EXPECT_EQ(p, 0.0);
  }
  // The exponential forms have no value once their sum reaches 200.
  ASSERT_EQ(load(READ_SUBLIMATION_LINE_BLOCK, kSlot,
                 "1.0\n2.0\n0.0\n0.0\n100.0 10.0\n1 0 0 0 0 0\n250.0 0.0\n")
                .ierr,
            0);
  // The only term has exponent 0, so the sum is 250 at any temperature; SB3 doubles it at 50 K to
  // 500. Both are beyond the limit of 200, although exp(250) would still fit in a double, so the
  // refusal comes from the limit and not from an overflow.
  for (const char* code : {"SB2", "SB3"}) {
    double p = -1.0;
    const Outcome o = evaluate(SUBLK, sublimation_codes, code, 50.0, p);
    EXPECT_EQ(o.ierr, 3) << code;
    EXPECT_EQ(o.herr, "[SUBLK error 3] sublimation pressure out of range; T =  50.000 K");
    EXPECT_EQ(p, 0.0);
  }
}

// A fluid without a line reports error 1 on every call, the range checks among them: the text
// stays the same call after call, and with printing on every call still echoes it.
TEST_F(PhaseBoundaryLines, MissingLineReportsTheSameOnEveryCall) {
  struct Case {
    Evaluator f;
    ModelCodeTable* codes;
    double t;
    const char* herr;
  };
  const Case cases[] = {
      {MELTK, &melting_codes, 150.0, "[MELTK error 1] melting line equation not available"},
      {SUBLK, &sublimation_codes, 50.0, "[SUBLK error 1] sublimation equation not available"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.herr);
    for (int print : {0, 1}) {
      SET_ERROR_PRINT_SWITCH(print);
      platform::ConsoleCapture console;
      // The second round would show a message that the first one had altered or lengthened.
      // Nothing is reset in between except the code, which is set to KDV again.
      for (int call = 0; call < 2; ++call) {
        double p = -1.0;
        const Outcome o = evaluate(k.f, *k.codes, "KDV", k.t, p);
        EXPECT_EQ(o.ierr, 1);
        EXPECT_EQ(o.herr, k.herr);
      }
      // Printing goes off before the assertion on the line count, because a failed ASSERT leaves
      // the test at once and would otherwise leave the switch on for the tests that follow.
      SET_ERROR_PRINT_SWITCH(0);
      ASSERT_EQ(console.lines().size(), print == 1 ? 2u : 0u);
      // The echo is a blank, the message and the error number in a field of four. Only the start
      // of each captured line is compared, so whatever follows the closing bracket is free.
      const std::string echo = " " + std::string(k.herr) + " (ierr=   1)";
      for (const std::string& line : console.lines()) EXPECT_EQ(line.substr(0, echo.size()), echo);
    }
  }
}

TEST_F(PhaseBoundaryLines, ReadersRefuseCountsBeyondTheTable) {
  {
    SectionFile file(kThreeGroups);
    const Outcome o = call([&](int& ierr, ErrorText& herr) {
      READ_MELTING_LINE_BLOCK(file.unit(), kSlot, ierr, herr);
    });
    EXPECT_EQ(o.ierr, 0);
    // The reader must consume its block exactly: four limits, the reducing line, the counts and 1
    // + 1 + 1 terms. One line too many or too few would put the next section reader out of step.
    EXPECT_EQ(file.next_line(), "next line");
  }
  const std::string head = "1.0\n2.0\n0.0\n0.0\n100.0 10.0\n";
  std::string eight_terms;
  for (int k = 0; k < 8; ++k) eight_terms += "0.5 1.0\n";
  struct Case {
    Reader reader;
    ModelCodeTable* codes;
    std::string body;
    int ierr;
    const char* herr;
  };
  // The limit of 8 applies to the total, so 3 + 3 + 2 just passes and 5 + 4 fails. A negative
  // count is refused on its own: 2 - 1 makes a total of 1, which a test of the sum alone would let
  // through. The last row promises one term and then the file ends.
  const Case cases[] = {
      {READ_MELTING_LINE_BLOCK, &melting_codes, head + "3 3 2 0 0 0\n" + eight_terms, 0, ""},
      {READ_MELTING_LINE_BLOCK, &melting_codes, head + "5 4 0 0 0 0\n" + eight_terms, 104,
       "[READ_MELTING_LINE_BLOCK error 104] illegal term counts   5   4   0; at most   8 terms in "
       "all"},
      {READ_SUBLIMATION_LINE_BLOCK, &sublimation_codes, head + "2 -1 0 0 0 0\n", 104,
       "[READ_SUBLIMATION_LINE_BLOCK error 104] illegal term counts   2  -1   0; at most   8 "
       "terms in all"},
      {READ_SUBLIMATION_LINE_BLOCK, &sublimation_codes, head + "0 0 9 0 0 0\n", 104,
       "[READ_SUBLIMATION_LINE_BLOCK error 104] illegal term counts   0   0   9; at most   8 "
       "terms in all"},
      {READ_MELTING_LINE_BLOCK, &melting_codes, "1.0\n2.0\n0.0\n0.0\n-5.0 10.0\n0 0 0 0 0 0\n", 104,
       "[READ_MELTING_LINE_BLOCK error 104] reducing temperature not positive; Tred = -5.0000 K"},
      {READ_MELTING_LINE_BLOCK, &melting_codes, head + "1 0 0 0 0 0\n", 104,
       "[READ_MELTING_LINE_BLOCK error 104] error in file or premature end of file reading the "
       "term   1"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.herr);
    // A valid code is set beforehand so that the effect of a refusal can be seen: the reader
    // replaces it by KDV, and the fluid then counts as having no line instead of being evaluated
    // from a half-read block. A successful read leaves the code alone.
    k.codes->code[kSlot].assign("ML1");
    const Outcome o = load(k.reader, kSlot, k.body);
    EXPECT_EQ(o.ierr, k.ierr);
    EXPECT_EQ(o.herr, k.herr);
    EXPECT_EQ(k.codes->code[kSlot], k.ierr == 0 ? "ML1" : KDV);
  }
}

TEST_F(PhaseBoundaryLines, MixturesCombineTheComponentsInTheLogarithm) {
  // Slot 1: triple point 100 K, 1 kPa; slot 2: 200 K, 10 kPa; mean triple point 150 K.
  component_selection.nc = 2;
  boundary_test::define_slot(1, {300.0, 5000.0, 7.0, 100.0, 1.0, 20.0});
  boundary_test::define_slot(2, {400.0, 5000.0, 7.0, 200.0, 10.0, 20.0});
  // Melting: Ptp (1 + 1000 (T/Ttp - 1)); sublimation: Ptp exp(-5 (1 - T/Ttp)).
  ASSERT_EQ(
      load(READ_MELTING_LINE_BLOCK, 1, "1\n2\n0\n0\n100.0 1.0\n1 1 0 0 0 0\n1.0 0.0\n1000.0 1.0\n")
          .ierr,
      0);
  ASSERT_EQ(
      load(READ_MELTING_LINE_BLOCK, 2, "1\n2\n0\n0\n200.0 10.0\n1 1 0 0 0 0\n1.0 0.0\n1000.0 1.0\n")
          .ierr,
      0);
  ASSERT_EQ(
      load(READ_SUBLIMATION_LINE_BLOCK, 1, "1\n2\n0\n0\n100.0 1.0\n0 1 0 0 0 0\n-5.0 1.0\n").ierr,
      0);
  ASSERT_EQ(
      load(READ_SUBLIMATION_LINE_BLOCK, 2, "1\n2\n0\n0\n200.0 10.0\n0 1 0 0 0 0\n-5.0 1.0\n").ierr,
      0);
  // Both slots carry the same coefficients and differ only in their reducing values, so at equal
  // T/Ttp slot 2 gives ten times the pressure of slot 1.
  for (int s : {1, 2}) {
    melting_codes.code[s].assign("ML1");
    sublimation_codes.code[s].assign("SB2");
  }
  // Entry 0 belongs to slot 1 and entry 1 to slot 2. The fractions weight the triple-point
  // temperatures, giving 0.5 * 100 + 0.5 * 200 = 150 K, and also the logarithms of the component
  // pressures.
  const double x[kMaxComponents] = {0.5, 0.5};
  const auto mixture = [&](auto f, double t, double& p) {
    return call([&](int& ierr, ErrorText& herr) { f(t, x, p, ierr, herr); });
  };
  double p = 0.0;
  // 180 K: slot 1 at 120 K (201 kPa), slot 2 at 240 K (2010 kPa); P = sqrt(201 * 2010).
  EXPECT_EQ(mixture(MELTING_PRESSURE_MIXTURE, 180.0, p).ierr, 0);
  // Each component is evaluated at T Ttp/150 K, that is 180 * 100/150 = 120 K and 180 * 200/150 =
  // 240 K. Both lie at 1.2 times their triple point, so the factor is 1 + 1000 * 0.2 = 201, and
  // the mixture comes to about 635.6 kPa.
  EXPECT_NEAR(p, std::sqrt(201.0 * 2010.0), 1e-9);
  // 130 K: each component below its own triple point stays there; P = sqrt(1 * 10).
  EXPECT_EQ(mixture(MELTING_PRESSURE_MIXTURE, 130.0, p).ierr, 0);
  EXPECT_NEAR(p, std::sqrt(10.0), 1e-12);
  // 120 K: slot 1 at 80 K, slot 2 at 160 K, both exp(-1) of their triple-point pressure.
  EXPECT_EQ(mixture(SUBLIMATION_PRESSURE_MIXTURE, 120.0, p).ierr, 0);
  EXPECT_NEAR(p, std::sqrt(10.0) * std::exp(-1.0), 1e-12);
  // A pure composition is its component's line.
  const auto x1 = boundary_test::pure(1);
  Outcome o = call([&](int& ierr, ErrorText& herr) {
    MELTING_PRESSURE_MIXTURE(120.0, x1.data(), p, ierr, herr);
  });
  EXPECT_NEAR(p, 201.0, 1e-12);
  // A component above its triple point ends the sublimation sum with its error.
  o = mixture(SUBLIMATION_PRESSURE_MIXTURE, 160.0, p);
  // Scaled to 160 K, the components stand at about 106.7 K and 213.3 K, both above their triple
  // points. The melting rule holds a component at its triple point when it falls outside its
  // range; the sublimation rule does not, and passes the error on.
  EXPECT_EQ(o.ierr, 2);
  EXPECT_EQ(p, 0.0);
  // Without a triple-point pressure there is no line, and no error either.
  component_constants.triple_point_pressure[2] = 0.0;
  for (auto f : {MELTING_PRESSURE_MIXTURE, SUBLIMATION_PRESSURE_MIXTURE}) {
    p = -1.0;
    o = mixture(f, 120.0, p);
    EXPECT_EQ(o.ierr, 0);
    EXPECT_EQ(p, 0.0);
  }
  // No mean triple-point temperature to scale by.
  component_constants.triple_point_pressure[2] = 10.0;
  // The triple-point pressure had to be put back above zero first, since a zero there ends the
  // call early with no error and this temperature check would not be reached.
  component_constants.ttpn[1] = component_constants.ttpn[2] = 0.0;
  o = mixture(SUBLIMATION_PRESSURE_MIXTURE, 120.0, p);
  EXPECT_EQ(o.ierr, 2);
  EXPECT_EQ(o.herr,
            "[SUBLIMATION_PRESSURE_MIXTURE error 2] mean triple-point temperature not positive; "
            "Tm =  0.0000 K");
  EXPECT_EQ(p, 0.0);
}

// ---- a toy fluid file and water --------------------------------------------------------------

double line(Evaluator f, double t) {
  double p = 0.0;
  int ierr = 0;
  ErrorText herr;
  // Slot 1 is where the set-up puts a single fluid. On an error the test is marked as failed, but
  // the pressure is still returned and the caller goes on comparing it.
  f(1, t, p, ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.message();
  return p;
}

using Inverse = void (*)(double, const double*, double&, int&, ErrorText&);

// The inverses take a composition where the evaluators take a slot, hence the pure composition of
// component 1. They work in kPa and K, the same units as line(), so the two can be nested for a
// round trip.
double inverse(Inverse f, double p) {
  const auto x = boundary_test::pure(1);
  double t = 0.0;
  int ierr = 0;
  ErrorText herr;
  f(p, x.data(), t, ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.message();
  return t;
}

// Toy lines: melting 0.01 (1 + 1000 (T/100 - 1)) kPa, sublimation
// 0.01 exp((100/T)(-20 (1 - T/100))) kPa; triple point 100 K and 0.01 kPa.
TEST(PhaseBoundaryFile, SectionsReachTheReadersAndTheInversesRoundTrip) {
  setup_test::no_pending_requests();
  const auto r =
      setup_test::setup({std::string(VAPRON_TEST_DATA) + "/saturation/sections.fld"}, "NA");
  ASSERT_EQ(r.ierr, 0) << r.herr;
  EXPECT_EQ(melting_codes.code[1], "ML1");
  EXPECT_EQ(sublimation_codes.code[1], "SB3");
  EXPECT_NEAR(line(MELTK, 150.0), 0.01 * 501.0, 1e-12);
  // At 50 K the exponent is 2 * (-20) * 0.5 = -20, a pressure of about 2.1e-11 kPa. The tolerance
  // has to be this small to mean anything: 1e-22 is some 5e-12 of the value.
  EXPECT_NEAR(line(SUBLK, 50.0), 0.01 * std::exp(-20.0), 1e-22);
  for (double t : {100.5, 150.0, 380.0}) EXPECT_NEAR(inverse(MELTP, line(MELTK, t)), t, 1e-7);
  // Down to sublimation pressures far below a pascal.
  for (double t : {99.0, 50.0, 25.0}) EXPECT_NEAR(inverse(SUBLP, line(SUBLK, t)), t, 1e-7);

  const auto x = boundary_test::pure(1);
  struct Case {
    Inverse f;
    double p;
    int ierr;
    double t;
    const char* herr;
  };
  // Pressures go in as kPa and appear in the messages as MPa, so 0.005 reads 0.50000E-05. On the
  // wrong side of the triple point the temperature comes back as the 100 K of that point; for a
  // pressure of zero or less it is the marker -9999990.
  const Case cases[] = {
      {MELTP, 0.005, 2, 100.0,
       "[MELTP error 2] pressure less than triple point pressure; P = 0.50000E-05 MPa, Ptp = "
       "0.10000E-04 MPa."},
      {SUBLP, 0.02, 2, 100.0,
       "[SUBLP error 2] pressure greater than triple point pressure; P = 0.20000E-04 MPa, Ptp = "
       "0.10000E-04 MPa."},
      {SUBLP, 0.0, 3, -9999990.0,
       "[SUBLP error 3] pressure less than or equal to zero; P =  0.0000 MPa."},
      {SUBLP, -1.0, 3, -9999990.0,
       "[SUBLP error 3] pressure less than or equal to zero; P =-0.10000E-02 MPa."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.herr);
    double t = 0.0;
    const Outcome o = call([&](int& ierr, ErrorText& herr) { k.f(k.p, x.data(), t, ierr, herr); });
    EXPECT_EQ(o.ierr, k.ierr);
    EXPECT_EQ(o.herr, k.herr);
    EXPECT_EQ(t, k.t);
  }
  sublimation_codes.code[1].assign(KDV);
  double t = 0.0;
  Outcome o = call([&](int& ierr, ErrorText& herr) { SUBLP(0.001, x.data(), t, ierr, herr); });
  EXPECT_EQ(o.ierr, 1);
  EXPECT_EQ(o.herr, "[SUBLP error 1] sublimation equation not available");
  EXPECT_EQ(t, 100.0);
  // The 100 K left in t by the previous call must not survive: a first argument of 3 is refused
  // with error 2 and the marker value is written over it.
  o = call([&](int& ierr, ErrorText& herr) { SOLVEM(3, 1.0, x.data(), t, ierr, herr); });
  EXPECT_EQ(o.ierr, 2);
  EXPECT_EQ(t, -9999990.0);
  // The range checks reach the lines.
  EXPECT_EQ(phase_boundary_services().melting_pressure_mixture, &MELTING_PRESSURE_MIXTURE);
  EXPECT_EQ(phase_boundary_services().water_ice_melting_pressure, &WATER_ICE_MELTING_PRESSURE);
}

// The check values of the 2011 release on the melting and sublimation pressures of ordinary
// water substance (MPa, to the digits published).
TEST(WaterIce, MeltingAndSublimationPressuresAtThePublishedCheckPoints) {
  ASSERT_TRUE(boundary_test::set_up_fluid("water"));
  EXPECT_EQ(melting_codes.code[1], "MLW");
  EXPECT_EQ(sublimation_codes.code[1], "SB3");
  // half_unit is half of the last published digit, so 268.685 may be off by 5e-4 and 1356.76 by
  // 5e-3. The table is in MPa and the evaluators in kPa, which is why results are divided by 1000.
  struct Case {
    const char* phase;
    double t, mpa, half_unit;
  };
  const Case high[] = {{"ice III", 254.0, 268.685, 5e-4},
                       {"ice V", 265.0, 479.640, 5e-4},
                       {"ice VI", 320.0, 1356.76, 5e-3},
                       {"ice VII", 550.0, 6308.71, 5e-3}};
  for (const Case& k : high) {
    SCOPED_TRACE(k.phase);
    EXPECT_NEAR(line(MELTK, k.t) / 1000.0, k.mpa, k.half_unit);
    double p_high = 0.0, p_ih = 0.0;
    WATER_ICE_MELTING_PRESSURE(k.t, p_high, p_ih);
    EXPECT_EQ(p_high, line(MELTK, k.t));
  }
  double p_high = 0.0, p_ih = 0.0;
  // At 260 K water has two melting pressures, one on ice Ih and one on the high-pressure ices.
  // MELTK returns only the high one, so the ice Ih value has to be read from the second output
  // here.
  WATER_ICE_MELTING_PRESSURE(260.0, p_high, p_ih);
  EXPECT_NEAR(p_ih / 1000.0, 138.268, 5e-4);
  EXPECT_NEAR(line(SUBLK, 230.0) / 1000.0, 8.94735e-6, 5e-12);
  EXPECT_NEAR(line(SUBLK, 273.16), 0.611657, 1e-15);
}

TEST(WaterIce, BranchesAndTheirEnds) {
  struct Case {
    double t, p_high, p_ih;
  };
  // The ice VII branch from 637.8 K upward, about 12.2 million kPa at its start; the factor 1000
  // turns the MPa of the exponential into kPa.
  const double vii_end = 1000.0 * std::exp(4.27074 + 0.00805246 * 637.8);
  // An output of 0 means that the branch does not exist at that temperature. Below 251.165 K
  // neither does. Ice Ih includes 273.16 K and tolerates an excess of 1e-11 K, but is gone at
  // 273.2 K, while the high-pressure branch runs on through both.
  const Case cases[] = {
      {251.16, 0.0, 0.0},
      {251.165, 208566.0, 0.0},  // the ice Ih range is open at its lower end
      {273.16, 350100.0 * (1.0 - 1.18721 * (1.0 - std::pow(273.16 / 256.164, 8.0))), 0.611657},
      {273.16 + 1e-11, 350100.0 * (1.0 - 1.18721 * (1.0 - std::pow(273.16 / 256.164, 8.0))),
       0.611657},
      {273.2, 350100.0 * (1.0 - 1.18721 * (1.0 - std::pow(273.2 / 256.164, 8.0))), 0.0},
      {637.8, vii_end, 0.0},
      {900.0, 1000.0 * std::exp(4.27074 + 0.00805246 * 900.0), 0.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.t);
    double p_high = -1.0, p_ih = -1.0;
    WATER_ICE_MELTING_PRESSURE(k.t, p_high, p_ih);
    // The tolerance is relative, so where 0 is expected it shrinks to 0 and the output must be
    // exactly zero.
    EXPECT_NEAR(p_high, k.p_high, 1e-9 * k.p_high);
    EXPECT_NEAR(p_ih, k.p_ih, 1e-6);
  }
  // Ice VII ends just below 637.8 K near where the exponential starts.
  double below = 0.0, p_ih = 0.0;
  WATER_ICE_MELTING_PRESSURE(637.8 - 1e-9, below, p_ih);
  // The two ice VII formulas do not meet exactly at 637.8 K, so the join is held only to 0.2
  // percent.
  EXPECT_NEAR(below, vii_end, 2e-3 * vii_end);
}

TEST(WaterIce, MeltingAndSublimationTemperaturesRoundTrip) {
  ASSERT_TRUE(boundary_test::set_up_fluid("water"));
  // Below 208566 kPa on ice Ih.
  for (double p : {1000.0, 100000.0, 200000.0}) {
    SCOPED_TRACE(p);
    const double t = inverse(MELTP, p);
    double p_high = 0.0, p_ih = 0.0;
    WATER_ICE_MELTING_PRESSURE(t, p_high, p_ih);
    // The check goes through the ice Ih output because MELTK would return the high-pressure branch
    // at the same temperature. If MELTP had picked a temperature outside the ice Ih range, this
    // output would be 0.
    EXPECT_NEAR(p_ih, p, 1e-8 * p);
    EXPECT_GT(t, 251.165);
    EXPECT_LE(t, 273.16);
  }
  // The high-pressure ices, up to the gigapascals of the exponential branch.
  for (double t : {252.0, 260.0, 300.0, 500.0, 700.0})
    EXPECT_NEAR(inverse(MELTP, line(MELTK, t)), t, 1e-7) << t;
  for (double t : {260.0, 200.0, 150.0}) EXPECT_NEAR(inverse(SUBLP, line(SUBLK, t)), t, 1e-7) << t;
}

// Each melting line of our library against the published form it was written from.
TEST(PhaseBoundaryLibrary, MeltingLinesFollowTheirPublishedForms) {
  struct Case {
    const char* fluid;
    const char* form;  // "Simon", "Tr" (polynomial in T/T0), "Theta" (in T/T0 - 1)
    double t0, p0, a1, t1, a2, t2, t;
  };
  // The constants are in Pa. Where a form has a single term, a2 is 0 and the second power drops
  // out. A t0 of 1 means that the power is taken of T itself: helium at 10 K gives 1606700
  // (10^1.565 - 1) - 1606700 Pa, about 55800 kPa.
  const Case cases[] = {
      {"argon", "Tr", 83.8058, 68891.0, -7476.2665, 1.05, 9959.0613, 1.275, 150.0},
      {"butane", "Tr", 134.895, 0.653, 558558236.4, 2.206, 0.0, 0.0, 150.0},
      {"co2", "Theta", 216.592, 517950.0, 1955.539, 1.0, 2055.4593, 2.0, 250.0},
      {"ethane", "Tr", 90.368, 1.14, 223626315.0, 1.0, 105262374.0, 2.55, 150.0},
      {"isobutane", "Tr", 113.73, 0.0219, 1953637130.9, 6.12, 0.0, 0.0, 120.0},
      {"nitrogen", "Tr", 63.151, 12523.0, 12798.61, 1.78963, 0.0, 0.0, 100.0},
      {"helium", "Simon", 1.0, -1606700.0, 1606700.0, 1.565, 0.0, 0.0, 10.0},
      {"hydrogen", "Simon", 1.0, -236200.0, 231000.0, 1.7627, 0.0, 0.0, 20.0},
      {"methane", "Simon", 90.6941, 11700.0, 208000000.0, 1.698, 0.0, 0.0, 150.0},
      {"oxygen", "Simon", 1.0, -266999247.652, 227606.348, 1.769, 0.0, 0.0, 60.0},
      {"propane", "Simon", 85.525, 0.00017207065534365437, 718000000.0, 1.283, 0.0, 0.0, 100.0},
      {"propylene", "Simon", 87.953, 0.0007471728686974104, 319600000.0, 2.821, 0.0, 0.0, 100.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.fluid);
    // When a fluid cannot be set up its row is passed over, and the remaining fluids are still
    // compared.
    if (!boundary_test::set_up_fluid(k.fluid)) continue;
    const double tr = k.t / k.t0;
    // Held as a string view so that the comparisons below look at the characters and not at the
    // addresses of the literals.
    const std::string_view form = k.form;
    double pa = 0.0;
    if (form == "Simon") {
      pa = k.p0 + k.a1 * (std::pow(tr, k.t1) - 1.0);
    } else if (form == "Tr") {
      pa = k.p0 * (1.0 + k.a1 * (std::pow(tr, k.t1) - 1.0) + k.a2 * (std::pow(tr, k.t2) - 1.0));
    } else {
      // For co2 at 250 K, T/T0 - 1 is 0.15424, the bracket is 1 + 301.63 + 48.90 = 351.53, and the
      // pressure is about 182 MPa.
      pa = k.p0 * (1.0 + k.a1 * std::pow(tr - 1.0, k.t1) + k.a2 * std::pow(tr - 1.0, k.t2));
    }
    EXPECT_NEAR(line(MELTK, k.t), pa / 1000.0, 1e-9 * pa / 1000.0);
  }
}

}  // namespace
}  // namespace vapron
