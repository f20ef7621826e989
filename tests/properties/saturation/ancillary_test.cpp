// The ancillary saturation equations: every form digit of each kind on a hand-made section,
// the readers' refusals, derivatives against differences, sums, inverses, and every fluid of
// our library against the independent saturation tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "properties/api.h"
#include "properties/saturation/ancillary_equations.h"
#include "properties/storage.h"
#include "tests/fluids/check_values.h"
#include "tests/properties/saturation/boundary_support.h"
#include "tests/properties/saturation/saturation_tables.h"

namespace vapron {
namespace {

using boundary_test::call;
using boundary_test::Outcome;
using boundary_test::SectionFile;

// Two terms a theta^t: -2 theta + 0.5 theta^2 (theta, or its square or cube root for the even
// digits), Tred 400 K, Z 5000. At 300 K theta is 1/4.
constexpr std::string_view kTwoTerms =
    "300.0                 !lower temperature limit [K]\n"
    "450.0                 !upper temperature limit [K]\n"
    "0.0                   !not read\n"
    "not read either\n"
    "400.0  5000.0         !reducing temperature [K], reducing value\n"
    "2  0  0  0  0  0      !terms\n"
    "-2.0  1.0             !a, t\n"
    "0.5  2.0\n"
    "next line\n";

// All six counts are zero, so every sum is empty. Forms 1 to 6 then reduce to the reducing value
// itself (1 + 0, or exp 0), and forms 7 to 9 reduce to 0.
constexpr std::string_view kNoTerms = "300.0\n450.0\n0.0\n0.0\n400.0  5000.0\n0  0  0  0  0  0\n";

using Reader = void (*)(int, int, int&, ErrorText&);
using Evaluator = void (*)(int, double, double&, int&, ErrorText&);

// Ties a two-letter code prefix to its reader, its evaluator and the global table that holds its
// codes. The table is reached by pointer because the tests overwrite its entries to choose a form.
struct KindCase {
  const char* prefix;
  Reader reader;
  Evaluator evaluate;
  ModelCodeTable* codes;
};

const KindCase kKinds[] = {
    {"PS", READ_PS_ANCILLARY_BLOCK, PSATK, &ps_ancillary_codes},
    {"PL", READ_PL_ANCILLARY_BLOCK, PLSATK, &pl_ancillary_codes},
    {"DL", READ_DL_ANCILLARY_BLOCK, DLSATK, &dl_ancillary_codes},
    {"DV", READ_DV_ANCILLARY_BLOCK, DVSATK, &dv_ancillary_codes},
};

// A prefix that matches no entry falls back to the PS entry instead of failing. The lower-case
// "ps5" case relies on this to reach PSATK, so a mistyped prefix in a new case would also exercise
// PS.
const KindCase& kind(std::string_view prefix) {
  for (const KindCase& k : kKinds)
    if (prefix == k.prefix) return k;
  return kKinds[0];
}

// The tests work on global tables, so SetUp loads the two-term section into the slot again for all
// four kinds. The readers do not store a code; each test must assign one before it evaluates.
class AncillaryEquations : public boundary_test::HandMadeSlots {
 protected:
  static constexpr int kSlot = 2;

  void SetUp() override {
    HandMadeSlots::SetUp();
    // The critical point is 450 K, 6000 kPa and 8 mol/L, with the triple point at 250 K and 20
    // mol/L of liquid; the error tests expect these numbers back. Tc lies above the section's Tred
    // of 400 K on purpose of coverage: it opens the range where 1 - T/Tred is negative.
    boundary_test::define_slot(kSlot, {450.0, 6000.0, 8.0, 250.0, 0.5, 20.0});
    for (const KindCase& k : kKinds) load(k, kSlot, kTwoTerms);
  }

  // A failed ASSERT here returns from this helper only, so the calling test still runs on with
  // whatever the slot then holds.
  static void load(const KindCase& k, int slot, std::string_view body) {
    SectionFile file(body);
    ASSERT_TRUE(file.opened());
    const Outcome o =
        call([&](int& ierr, ErrorText& herr) { k.reader(file.unit(), slot, ierr, herr); });
    ASSERT_EQ(o.ierr, 0) << o.herr;
  }

  // The first two characters of the code choose both the table and the evaluator, so this helper
  // cannot put a code of one kind into the table of another. The code stays in the slot after the
  // call.
  static Outcome evaluate(std::string_view code, double t, double& value, int slot = kSlot) {
    const KindCase& k = kind(code.substr(0, 2));
    k.codes->code[slot].assign(code);
    return call([&](int& ierr, ErrorText& herr) { k.evaluate(slot, t, value, ierr, herr); });
  }
};

TEST_F(AncillaryEquations, EveryFormDigitOfEveryKind) {
  // At 300 K: theta = 1/4, its square root 1/2, its cube root c.
  const double c = std::cbrt(0.25);
  const double s_theta = -2.0 * 0.25 + 0.5 * 0.0625;  // -0.46875
  const double s_sqrt = -2.0 * 0.5 + 0.5 * 0.25;      // -0.875
  const double s_cbrt = -2.0 * c + 0.5 * c * c;
  // Tred/T = 4/3 multiplies the sum inside the exponential of forms 5 and 6. For PL5 that gives
  // -0.46875 * 4/3 = -0.625.
  const double ratio = 400.0 / 300.0;
  struct Case {
    const char* code;
    double t, expected;
  };
  // Digits 1 and 2 give N (1 + sum), 3 and 4 N exp(sum), 5 and 6 N exp(sum Tred/T), and 7 to 9 N
  // sum, where N is the reducing value. PS9 uses plain theta like PS7, hence the same -2343.75. At
  // 420 K PS1 gives 5000 * 0.90125 = 4506.25.
  const Case cases[] = {
      {"PS1", 300.0, 5000.0 * (1.0 + s_theta)},  // 2656.25
      {"PS2", 300.0, 5000.0 * (1.0 + s_sqrt)},   // 625
      {"PS3", 300.0, 5000.0 * std::exp(s_theta)},
      {"PS4", 300.0, 5000.0 * std::exp(s_sqrt)},
      {"PS5", 300.0, 5000.0 * std::exp(s_theta * ratio)},
      {"PS6", 300.0, 5000.0 * std::exp(s_sqrt * ratio)},
      {"PS7", 300.0, -2343.75},
      {"PS8", 300.0, -4375.0},
      {"PS9", 300.0, -2343.75},
      {"PL2", 300.0, 625.0},
      {"PL5", 300.0, 5000.0 * std::exp(-0.625)},
      {"DL1", 300.0, 2656.25},
      {"DL2", 300.0, 5000.0 * (1.0 + s_cbrt)},  // the cube root for densities
      {"DL4", 300.0, 5000.0 * std::exp(s_cbrt)},
      {"DV3", 300.0, 5000.0 * std::exp(s_theta)},
      {"DV6", 300.0, 5000.0 * std::exp(s_cbrt * ratio)},
      {"DV8", 300.0, 5000.0 * s_cbrt},
      // Between Tred and Tc theta is |1 - T/Tred| = 0.05; at Tc it is 0.125.
      {"PS1", 420.0, 5000.0 * (1.0 - 0.1 + 0.5 * 0.0025)},
      {"PS1", 450.0, 5000.0 * (1.0 - 0.25 + 0.5 * 0.015625)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.code) + " at " + std::to_string(k.t));
    double value = 0.0;
    const Outcome o = evaluate(k.code, k.t, value);
    EXPECT_EQ(o.ierr, 0) << o.herr;
    EXPECT_EQ(o.herr, "");
    // The tolerance is relative. It needs the absolute value because forms 7 to 9 expect negative
    // numbers here, and a negative tolerance could never be met.
    EXPECT_NEAR(value, k.expected, 1e-12 * std::abs(k.expected));
  }
}

// Exact equality is justified: an empty sum is exactly 0 and exp(0) is exactly 1, so no rounding
// enters on either branch.
TEST_F(AncillaryEquations, ASectionWithoutTermsGivesTheReducingValueOrZero) {
  for (const KindCase& k : kKinds) load(k, kSlot, kNoTerms);
  for (const char* code : {"PS1", "PS2", "PS3", "PS4", "PS5", "PS6", "DV5", "DL2"}) {
    double value = 0.0;
    EXPECT_EQ(evaluate(code, 300.0, value).ierr, 0);
    EXPECT_EQ(value, 5000.0) << code;
  }
  for (const char* code : {"PS7", "PS8", "PS9", "DL7"}) {
    // Starting from 1 shows that the evaluator really writes the 0.
    double value = 1.0;
    EXPECT_EQ(evaluate(code, 300.0, value).ierr, 0);
    EXPECT_EQ(value, 0.0) << code;
  }
}

// Errors 1 to 3 leave the critical pressure (6000) for PS and PL and the critical density (8) for
// DL and DV, so a caller gets a finite number. An unknown code, error 105, leaves 0 instead.
TEST_F(AncillaryEquations, ErrorsAndTheValuesTheyLeave) {
  struct Case {
    const char* code;
    double t;
    int ierr;
    double value;
    const char* herr;
  };
  // The first temperature exceeds Tc by only 1e-6 K, so the comparison is strict although both
  // numbers print as 450.00 in the message.
  const Case cases[] = {
      {"PS5", 450.000001, 3, 6000.0,
       "[PSATK error 3] temperature greater than critical temperature; T =  450.00 K, Tc =  450.00 "
       "K."},
      {"DL1", 460.0, 3, 8.0,
       "[DLSATK error 3] temperature greater than critical temperature; T =  460.00 K, Tc =  "
       "450.00 K."},
      // The temperature is tested before the code.
      {"KDV", 460.0, 3, 6000.0,
       "[PSATK error 3] temperature greater than critical temperature; T =  460.00 K, Tc =  450.00 "
       "K."},
      {"PS5", 0.0, 2, 6000.0,
       "[PSATK error 2] temperature less than or equal to zero; T =  0.0000 K"},
      {"KDV", 300.0, 1, 6000.0, "[PSATK error 1] vapor pressure equation not available"},
      {"PL", 300.0, 1, 6000.0, "[PLSATK error 1] liquid pressure equation not available"},
      {"DV", 300.0, 1, 8.0, "[DVSATK error 1] vapor density equation not available"},
      {"PS0", 300.0, 105, 0.0, "[PSATK error 105] unknown vapor pressure equation:  (PS0)"},
      {"PSx", 300.0, 105, 0.0, "[PSATK error 105] unknown vapor pressure equation:  (PSx)"},
      {"ps5", 300.0, 105, 0.0, "[PSATK error 105] unknown vapor pressure equation:  (ps5)"},
      {"DL0", 300.0, 105, 0.0,
       "[DLSATK error 105] unknown saturated liquid density equation:  (DL0)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.code);
    double value = -1.0;
    // "KDV" and the bare prefixes stand for a slot without the section of that kind.
    const std::string_view code = k.code;
    // KDV carries no kind prefix and is sent to PS explicitly. For "ps5" the lookup finds no match
    // and kind() returns PS, where the lower-case code is then refused, so codes are
    // case-sensitive.
    const KindCase& kd = kind(code == "KDV" ? "PS" : code.substr(0, 2));
    kd.codes->code[kSlot].assign(code.size() == 2 ? std::string_view(KDV) : code);
    const Outcome o =
        call([&](int& ierr, ErrorText& herr) { kd.evaluate(kSlot, k.t, value, ierr, herr); });
    EXPECT_EQ(o.ierr, k.ierr);
    EXPECT_EQ(o.herr, k.herr);
    EXPECT_EQ(value, k.value);
  }
  // A code of another kind in the PS table is no PS equation.
  ps_ancillary_codes.code[kSlot].assign("DL5");
  double value = 0.0;
  const Outcome o =
      call([&](int& ierr, ErrorText& herr) { PSATK(kSlot, 300.0, value, ierr, herr); });
  EXPECT_EQ(o.ierr, 105);
  EXPECT_EQ(o.herr, "[PSATK error 105] unknown vapor pressure equation:  (DL5)");
}

// Two parts: a good section is checked field by field, then a set of good and refused bodies is
// read into the same slot to see what each leaves behind.
TEST_F(AncillaryEquations, ReadersTakeTheBodyAndRefuseCountsBeyondTheTable) {
  {
    SectionFile file(kTwoTerms);
    const Outcome o = call([&](int& ierr, ErrorText& herr) {
      READ_DV_ANCILLARY_BLOCK(file.unit(), kSlot, ierr, herr);
    });
    EXPECT_EQ(o.ierr, 0);
    EXPECT_EQ(file.next_line(), "next line");  // the reader stops after its terms
    const AncillaryEquationData& d = dv_ancillary_data;
    EXPECT_EQ(d.tmin[kSlot], 300.0);
    EXPECT_EQ(d.tmax[kSlot], 450.0);
    EXPECT_EQ(d.tred[kSlot], 400.0);
    EXPECT_EQ(d.reducing_value[kSlot], 5000.0);
    // The section has six counts, but only the first is non-zero. Terms are stored from index 0,
    // so index 1 below is the second line, 0.5 and 2.0.
    EXPECT_EQ(d.term_counts[kSlot][0], 2);
    EXPECT_EQ(d.coefficients[kSlot][1], 0.5);
    EXPECT_EQ(d.exponents[kSlot][1], 2.0);
  }
  // Fifteen terms are the most the table takes, so this body sits exactly on the limit and must be
  // accepted.
  std::string fifteen = "1.0\n2.0\n0.0\n0.0\n400.0 5000.0\n15 0 0 0 0 0\n";
  for (int k = 0; k < 15; ++k) fifteen += "0.1 1.0\n";
  const std::string head = "1.0\n2.0\n0.0\n0.0\n400.0 5000.0\n";
  struct Case {
    std::string body;
    int ierr;
    const char* herr;
  };
  // The count line "15 0 0 0 0 0" with its newline is 13 characters, so the substr keeps just the
  // fifteen term lines. The body that claims 16 is therefore one line short, yet the error names
  // the count: it is tested before any term is read.
  const Case cases[] = {
      {fifteen, 0, ""},
      {head + "16 0 0 0 0 0\n" + fifteen.substr(head.size() + 13), 104,
       "[READ_PS_ANCILLARY_BLOCK error 104] illegal term counts  16; at most  15 terms in all"},
      {head + "-1 0 0 0 0 0\n", 104,
       "[READ_PS_ANCILLARY_BLOCK error 104] illegal term counts  -1; at most  15 terms in all"},
      {"1.0\n2.0\n0.0\n0.0\n0.0 5000.0\n1 0 0 0 0 0\n1.0 1.0\n", 104,
       "[READ_PS_ANCILLARY_BLOCK error 104] reducing temperature not positive; Tred =  0.0000 K"},
      {head + "2 0 0 0 0 0\n-2.0 1.0\n", 104,
       "[READ_PS_ANCILLARY_BLOCK error 104] error in file or premature end of file reading the "
       "term   2"},
      {"1.0\n2.0\n0.0\n0.0\nfour hundred 5000.0\n", 104,
       "[READ_PS_ANCILLARY_BLOCK error 104] error in file or premature end of file reading the "
       "reducing parameters"},
      {"1.0\n2.0\n0.0\n", 104,
       "[READ_PS_ANCILLARY_BLOCK error 104] error in file or premature end of file reading the "
       "lines after the temperature limits"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.herr);
    // The code is set anew for each case because a refusal replaces it with KDV; otherwise a later
    // case could pass on the leftover of an earlier one.
    ps_ancillary_codes.code[kSlot].assign("PS5");
    SectionFile file(k.body);
    const Outcome o = call([&](int& ierr, ErrorText& herr) {
      READ_PS_ANCILLARY_BLOCK(file.unit(), kSlot, ierr, herr);
    });
    EXPECT_EQ(o.ierr, k.ierr);
    EXPECT_EQ(o.herr, k.herr);
    // The slot held terms from the fixture or from the case before, so a count of 0 proves that a
    // refusal clears it. This includes the body whose count of 2 was valid but whose second term
    // was missing.
    const int terms = ps_ancillary_data.term_counts[kSlot][0];
    if (k.ierr == 0) {
      EXPECT_EQ(terms, 15);
      EXPECT_EQ(ps_ancillary_codes.code[kSlot], "PS5");
    } else {
      // A refused section leaves the slot without the equation.
      EXPECT_EQ(terms, 0);
      EXPECT_EQ(ps_ancillary_codes.code[kSlot], KDV);
      // With the code back at KDV, evaluation reports the equation as not available instead of
      // computing from a half-read section.
      double p = 0.0;
      EXPECT_EQ(call([&](int& ierr, ErrorText& herr) { PSATK(kSlot, 300.0, p, ierr, herr); }).ierr,
                1);
    }
  }
}

// The derivatives of every form against central differences of the value (first) and of the
// first derivative (second), below Tred and between Tred and Tc, where theta turns back.
TEST_F(AncillaryEquations, VapourPressureDerivativesMatchDifferences) {
  // The step is far smaller than the distance of 300 K and 420 K from Tred, so neither stencil
  // straddles 400 K, where the absolute value in theta has a kink.
  const double h = 1e-4;
  for (const char* code : {"PS1", "PS2", "PS3", "PS4", "PS5", "PS6", "PS7", "PS8", "PS9"}) {
    ps_ancillary_codes.code[kSlot].assign(code);
    // At 300 K theta falls with temperature, at 420 K it rises (0.05, slope +1/400). A derivative
    // that ignored the change of sign would pass the first point and fail the second.
    for (double t : {300.0, 420.0}) {
      SCOPED_TRACE(std::string(code) + " at " + std::to_string(t));
      const auto value = [&](Evaluator f, double temperature) {
        double v = 0.0;
        int ierr = 0;
        ErrorText herr;
        f(kSlot, temperature, v, ierr, herr);
        EXPECT_EQ(ierr, 0);
        return v;
      };
      const double d1 = value(DPSATK, t), d2 = value(D2PSTK, t);
      const double fd1 = (value(PSATK, t + h) - value(PSATK, t - h)) / (2.0 * h);
      // The second derivative is compared with differences of DPSATK, not with second differences
      // of PSATK, which would divide rounding errors by h squared. It therefore leans on the
      // first-derivative check just before it.
      const double fd2 = (value(DPSATK, t + h) - value(DPSATK, t - h)) / (2.0 * h);
      EXPECT_NEAR(d1, fd1, 1e-7 * std::abs(fd1) + 1e-9);
      EXPECT_NEAR(d2, fd2, 1e-7 * std::abs(fd2) + 1e-9);
      EXPECT_NE(d1, value(PSATK, t)) << "a derivative, not the value";
    }
  }
  // Errors leave 0.
  for (Evaluator f : {DPSATK, D2PSTK}) {
    const std::string tag = f == DPSATK ? "DPSATK" : "D2PSTK";
    double v = 1.0;
    ps_ancillary_codes.code[kSlot].assign(KDV);
    Outcome o = call([&](int& ierr, ErrorText& herr) { f(kSlot, 300.0, v, ierr, herr); });
    EXPECT_EQ(o.ierr, 1);
    EXPECT_EQ(o.herr, "[" + tag + " error 1] vapor pressure equation not available");
    EXPECT_EQ(v, 0.0);
    ps_ancillary_codes.code[kSlot].assign("PS5");
    o = call([&](int& ierr, ErrorText& herr) { f(kSlot, 451.0, v, ierr, herr); });
    EXPECT_EQ(o.ierr, 3);
    // The bracketed part is the tag plus ten characters: the opening bracket and " error 3]". The
    // temperatures in the rest of the message are not compared.
    EXPECT_EQ(o.herr.substr(0, tag.size() + 10), "[" + tag + " error 3]");
    EXPECT_EQ(v, 0.0);
  }
}

// Component i sits in slot i and its mole fraction in x[i - 1]. So x gives slot 1 nothing, slot 2
// 0.3 and slot 3 0.7.
TEST_F(AncillaryEquations, MixtureSumsWeighTheComponents) {
  constexpr int kOther = 3;
  component_selection.nc = 3;
  boundary_test::define_slot(kOther, {350.0, 4000.0, 6.0, 200.0, 0.5, 20.0});
  // Slot 1 is absent from the mixture, but every component is evaluated.
  boundary_test::define_slot(1, {450.0, 6000.0, 8.0, 250.0, 0.5, 20.0});
  for (const KindCase& k : kKinds) {
    load(k, kOther, kTwoTerms);
    load(k, 1, kTwoTerms);
    // Slot 1 needs valid codes of each kind despite its zero fraction, since a KDV there would end
    // the sum with error 1.
    k.codes->code[1].assign(std::string(k.prefix) + "1");
  }
  ps_ancillary_codes.code[kSlot].assign("PS1");
  ps_ancillary_codes.code[kOther].assign("PS7");
  const double x[kMaxComponents] = {0.0, 0.3, 0.7};
  double p = 0.0;
  Outcome o = call([&](int& ierr, ErrorText& herr) {
    VAPOR_PRESSURE_ANCILLARY_MIXTURE(300.0, x, p, ierr, herr);
  });
  EXPECT_EQ(o.ierr, 0);
  // 796.875 - 1640.625 = -843.75. The negative pressure has no physical meaning; PS7 is used so
  // that the two components differ clearly and a swapped weight shows.
  EXPECT_NEAR(p, 0.3 * 2656.25 + 0.7 * -2343.75, 1e-9);
  // A pure composition in a mixture array is that component.
  const auto x2 = boundary_test::pure(kSlot);
  o = call([&](int& ierr, ErrorText& herr) {
    VAPOR_PRESSURE_ANCILLARY_MIXTURE(300.0, x2.data(), p, ierr, herr);
  });
  EXPECT_EQ(p, 2656.25);
  // A component above its own critical temperature ends the sum with its error and value.
  o = call([&](int& ierr, ErrorText& herr) {
    // 400 K is below Tc of slots 1 and 2 but above the 350 K of slot 3. The result is the critical
    // pressure of slot 3, 4000, not a partial or weighted sum.
    VAPOR_PRESSURE_ANCILLARY_MIXTURE(400.0, x, p, ierr, herr);
  });
  EXPECT_EQ(o.ierr, 3);
  EXPECT_EQ(p, 4000.0);
  dl_ancillary_codes.code[kSlot].assign("DL1");
  // Here slot 3 lacks its equation, and the sum likewise returns that component's error together
  // with its critical density of 6.
  dl_ancillary_codes.code[kOther].assign(KDV);
  o = call([&](int& ierr, ErrorText& herr) {
    LIQUID_DENSITY_ANCILLARY_MIXTURE(300.0, x, p, ierr, herr);
  });
  EXPECT_EQ(o.ierr, 1);
  EXPECT_EQ(p, 6.0);
}

// First a round trip through PLSATK and TSATPL at 320 K, then the refusals of the inverses with
// the temperature each one leaves.
TEST_F(AncillaryEquations, InversesOfAHandMadeComponent) {
  component_selection.nc = 2;
  const auto x = boundary_test::pure(kSlot);
  pl_ancillary_codes.code[kSlot].assign("PL5");
  double p = 0.0, t = 0.0;
  int ierr = 0;
  ErrorText herr;
  PLSATK(kSlot, 320.0, p, ierr, herr);
  TSATPL(p, x.data(), t, ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.message();
  EXPECT_NEAR(t, 320.0, 1e-7);

  struct Case {
    const char* what;
    // Plain function pointers suffice because the lambdas capture nothing; they reach the slot
    // through globals.
    Outcome (*run)(const double* x, double& t);
    int ierr;
    double t;
    const char* herr;
  };
  ps_ancillary_codes.code[kSlot].assign("PS5");
  dl_ancillary_codes.code[kSlot].assign("DL1");
  dv_ancillary_codes.code[kSlot].assign("DV5");
  // Failed pressure inverses leave Tc (450), failed density inverses the triple-point temperature
  // (250), and an unknown mode -9999990. Two cases set a code to KDV and do not restore it, so a
  // case added after them must set the codes it needs. Pressures go in as kPa, while the message
  // prints MPa: 7000 becomes 7.0000.
  const Case cases[] = {
      {"above the critical pressure",
       [](const double* z, double& tz) {
         return call([&](int& ie, ErrorText& he) { TSATP(7000.0, z, tz, ie, he); });
       },
       3, 450.0,
       "[TSATP error 3] pressure greater than critical pressure; P =  7.0000 MPa, Pc =  6.0000 "
       "MPa."},
      {"no liquid pressure equation",
       [](const double* z, double& tz) {
         pl_ancillary_codes.code[kSlot].assign(KDV);
         return call([&](int& ie, ErrorText& he) { TSATPL(1000.0, z, tz, ie, he); });
       },
       1, 450.0, "[TSATPL error 1] liquid pressure equation not available"},
      {"above the triple-point liquid density",
       [](const double* z, double& tz) {
         return call([&](int& ie, ErrorText& he) { TSATD(21.0, z, tz, ie, he); });
       },
       3, 250.0,
       "[TSATD error 3] density greater than triple point density; d=  21.000 mol/L, dtp =  "
       "20.000 mol/L."},
      {"no vapour density equation",
       [](const double* z, double& tz) {
         // 1 mol/L lies below the critical 8 mol/L, so TSATD needs the vapour equation. The liquid
         // one is still set to DL1 and does not stand in for it.
         dv_ancillary_codes.code[kSlot].assign(KDV);
         return call([&](int& ie, ErrorText& he) { TSATD(1.0, z, tz, ie, he); });
       },
       1, 250.0, "[TSATD error 1] Ancillary equation not available"},
      {"an unknown mode",
       [](const double* z, double& tz) {
         return call([&](int& ie, ErrorText& he) { SOLVEA(3, 1000.0, z, tz, ie, he); });
       },
       2, -9999990.0, "[SOLVEA error 2] illegal mode; mode =   3"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    double tk = 0.0;
    const Outcome o = k.run(x.data(), tk);
    EXPECT_EQ(o.ierr, k.ierr);
    EXPECT_EQ(o.herr, k.herr);
    EXPECT_EQ(tk, k.t);
  }
}

// ---- our fluid library ---------------------------------------------------------------------

// The largest deviations the publications state for the ancillaries between their lower limit
// and 0.995 of their upper one: 0.1 % for the vapour pressure, 1 % for the densities, except
// these. Our fit for r1234yf is held to the common 0.1 %.
struct Accuracy {
  // Relative deviations as fractions, so 1e-3 is 0.1 %.
  double ps = 1e-3, dl = 1e-2, dv = 1e-2;
};

// Each exception lists all three figures, including those that equal the common ones, because the
// entry replaces the defaults as a whole. A name that does not match a key exactly gets the
// defaults.
Accuracy published_accuracy(std::string_view fluid) {
  static const std::map<std::string_view, Accuracy> kExceptions = {
      {"helium", {3.1e-3, 2.5e-2, 6.2e-2}}, {"r13", {2.8e-3, 2.4e-2, 3.5e-2}},
      {"r152a", {3.5e-3, 1.1e-2, 1.2e-2}},  {"r41", {1.2e-3, 1e-2, 1e-2}},
      {"r134a", {1e-3, 3.1e-2, 2.4e-2}},    {"r114", {1e-3, 1e-2, 3.4e-2}},
      {"r236ea", {1e-3, 1.3e-2, 2.3e-2}},   {"dodecane", {1e-3, 1e-2, 1.2e-2}},
      {"butane", {1e-3, 1e-2, 1.2e-2}},     {"propane", {1e-3, 1e-2, 1.2e-2}},
      {"heptane", {1e-3, 2.6e-2, 1.2e-2}},
  };
  const auto it = kExceptions.find(fluid);
  return it == kExceptions.end() ? Accuracy{} : it->second;
}

// The stated figures carry two digits and come from another sampling of the equation; close to
// the critical point the dense tables find up to 1.4 times them (r236ea liquid density).
constexpr double kMargin = 1.5;

struct SaturationPoint {
  double t, p, dl, dv;
};

// Rows from both tables are appended under the fluid's name, so a fluid found in both counts once
// and is checked against both sets of points.
std::map<std::string, std::vector<SaturationPoint>> library_points() {
  std::map<std::string, std::vector<SaturationPoint>> points;
  for (const saturation_tables::Row& r : saturation_tables::kRows)
    points[r.fluid].push_back({r.T, r.p, r.rho_liquid, r.rho_vapour});
  for (const checks::SaturationRow& r : checks::kSaturation)
    points[r.fluid].push_back({r.T, r.p, r.rho_liquid, r.rho_vapour});
  return points;
}

// Evaluates in slot 1, where the library tests set up their pure fluid. It uses EXPECT because
// gtest's ASSERT cannot be used in a function that returns a value; on an error the value left by
// the evaluator is still returned.
double ancillary(Evaluator f, double t) {
  double v = 0.0;
  int ierr = 0;
  ErrorText herr;
  f(1, t, v, ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.message();
  return v;
}

TEST(AncillaryLibrary, EveryFluidMeetsThePublishedAccuracy) {
  const auto points = library_points();
  // Pins the number of distinct fluids, so a table that loses one is noticed. Adding a fluid to
  // either table means changing this number.
  EXPECT_EQ(points.size(), 52u);
  for (const auto& [fluid, rows] : points) {
    SCOPED_TRACE(fluid);
    if (!boundary_test::set_up_fluid(fluid)) continue;
    EXPECT_EQ(ps_ancillary_codes.code[1], "PS5");
    EXPECT_EQ(dl_ancillary_codes.code[1], "DL1");
    EXPECT_TRUE(dv_ancillary_codes.code[1] == "DV5" || dv_ancillary_codes.code[1] == "DV3");
    const Accuracy a = published_accuracy(fluid);
    const double tc = component_constants.tcrit[1];
    const double tmin = ps_ancillary_data.tmin[1];
    // The densities are checked only up to this temperature, while the vapour pressure is checked
    // up to Tc; this is why the loop below skips in two steps.
    const double t_dense = 0.995 * dl_ancillary_data.tmax[1];
    for (const SaturationPoint& s : rows) {
      // Some tables reach past the critical temperature of our file.
      if (s.t > tc || s.t < tmin) continue;
      SCOPED_TRACE(s.t);
      // For a fluid without an exception this allows 1.5 * 0.1 % = 0.15 % of the tabulated
      // pressure; for helium it is 0.465 %.
      EXPECT_NEAR(ancillary(PSATK, s.t), s.p, kMargin * a.ps * s.p);
      if (s.t > t_dense) continue;
      EXPECT_NEAR(ancillary(DLSATK, s.t), s.dl, kMargin * a.dl * s.dl);
      EXPECT_NEAR(ancillary(DVSATK, s.t), s.dv, kMargin * a.dv * s.dv);
    }
  }
}

// Inverses give back the temperature, and the vapour-pressure derivatives of the published
// forms agree with differences, across the range of every fluid.
TEST(AncillaryLibrary, InversesRoundTripAndDerivativesMatch) {
  std::set<std::string> fluids;
  for (const saturation_tables::Row& r : saturation_tables::kRows) fluids.insert(r.fluid);
  const auto x = boundary_test::pure(1);
  for (const std::string& fluid : fluids) {
    SCOPED_TRACE(fluid);
    if (!boundary_test::set_up_fluid(fluid)) continue;
    const double tc = component_constants.tcrit[1];
    // The equation's lower limit may lie below the triple point, so the larger of the two starts
    // the range.
    const double tmin = std::max(ps_ancillary_data.tmin[1], component_constants.ttpn[1]);
    // The fractions stay clear of both ends, leaving room for the difference step on either side.
    for (double f : {0.05, 0.5, 0.95}) {
      const double t = tmin + f * (tc - tmin);
      SCOPED_TRACE(t);
      struct Inverse {
        Evaluator value;
        void (*inverse)(double, const double*, double&, int&, ErrorText&);
      };
      // TSATD appears twice because it serves both phases: it has to find from the density alone
      // whether the liquid or the vapour equation applies.
      for (const Inverse& inv :
           {Inverse{PSATK, TSATP}, Inverse{DLSATK, TSATD}, Inverse{DVSATK, TSATD}}) {
        double back = 0.0;
        const Outcome o = call([&](int& ierr, ErrorText& herr) {
          inv.inverse(ancillary(inv.value, t), x.data(), back, ierr, herr);
        });
        EXPECT_EQ(o.ierr, 0) << o.herr;
        EXPECT_NEAR(back, t, 1e-6);
      }
      const double h = 1e-3;
      const double fd = (ancillary(PSATK, t + h) - ancillary(PSATK, t - h)) / (2.0 * h);
      // The tolerance takes fd without an absolute value, which also demands that the pressure
      // rises with temperature; a negative slope would fail. The second derivative below makes no
      // such demand on its sign.
      EXPECT_NEAR(ancillary(DPSATK, t), fd, 1e-6 * fd);
      const double fd2 = (ancillary(DPSATK, t + h) - ancillary(DPSATK, t - h)) / (2.0 * h);
      EXPECT_NEAR(ancillary(D2PSTK, t), fd2, 1e-5 * std::abs(fd2));
    }
  }
}

// The fluid-file reader hands the sections to the readers; a refused section fails the setup.
TEST(AncillarySections, ReachTheReadersThroughSetup) {
  setup_test::no_pending_requests();
  auto r = setup_test::setup({std::string(VAPRON_TEST_DATA) + "/saturation/sections.fld"}, "NA");
  // Must stop the test here, since the checks that follow read slot 1 as this setup filled it.
  ASSERT_EQ(r.ierr, 0) << r.herr;
  EXPECT_EQ(ps_ancillary_codes.code[1], "PS5");  // the "@" section is not read
  EXPECT_EQ(dl_ancillary_codes.code[1], "DL1");  // "#dl" in lower case
  EXPECT_EQ(dv_ancillary_codes.code[1], KDV);
  ModelCode hmodel;
  FixedText<255> hdesc;
  // The model is asked for by its prefix padded to three characters, and the answer is the full
  // code with its form digit.
  GET_MODEL_DESCRIPTION(1, ModelCode("PS "), hmodel, hdesc);
  EXPECT_EQ(hmodel, "PS5");
  // 5000 exp((300/T)(-6 theta)) and 7 (1 + 2 theta^(1/3)) at 200 K, theta = 1/3.
  EXPECT_NEAR(ancillary(PSATK, 200.0), 5000.0 * std::exp(-3.0), 1e-10);
  // With Tred 300 K the exponent above is 1.5 * (-6/3) = -3. DL1 works on plain theta, so the cube
  // root here comes from the exponent of the term in the section; the density is about 16.71
  // mol/L.
  EXPECT_NEAR(ancillary(DLSATK, 200.0), 7.0 * (1.0 + 2.0 * std::cbrt(1.0 / 3.0)), 1e-12);

  setup_test::no_pending_requests();
  r = setup_test::setup({std::string(VAPRON_TEST_DATA) + "/saturation/refused_count.fld"}, "NA");
  // Setup passes on the reader's own error number and wraps the reader's whole message in its own,
  // naming the kind and the component.
  EXPECT_EQ(r.ierr, 104);
  EXPECT_EQ(r.herr,
            "[SETUP error 104] Error in setup of (PS) model for component #  1:  "
            "[READ_PS_ANCILLARY_BLOCK error 104] illegal term counts  16; at most  15 terms in "
            "all");
}

}  // namespace
}  // namespace vapron
