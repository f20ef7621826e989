// The mixture's residual Helmholtz energy: the components' terms, the departure functions and
// their saved term values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "properties/api.h"
#include "properties/mixtures/departure_cache.h"
#include "properties/storage.h"
#include "tests/properties/mixtures/hmx_pair_fixture.h"

namespace vapron::hmx_test {
namespace {

class DepartureFunctions : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(set_up({"r32", "r125", "r134a"})); }
};

double pair(int i, int j, int itau, int idel, double tau, double delta, const Composition& x) {
  return HMX_DEPARTURE_FUNCTION_PAIR(i, j, itau, idel, tau, delta, x.data());
}

// The published check of R32/R125 at 300 K and 14.5 mol/L: alphar of the whole mixture.
TEST_F(DepartureFunctions, R32R125ResidualHelmholtzEnergy) {
  set_r32_r125(1, 2);
  const Composition x = {0.5, 0.5};
  double tr = 0.0, rhor = 0.0;
  HMX_REDUCING_PARAMETERS(x.data(), tr, rhor);
  const double a = HMX_DEPARTURE_TERM(0, 0, tr / 300.0, 14.5 / rhor, x.data());
  EXPECT_NEAR(a, -2.325229374, 2.325229374 * 1e-9);
}

// Every derivative 0..3 in tau and delta of a departure function with exponential, plain and
// Gaussian terms, against central differences of the next lower order:
// A(m, n + 1) = delta dA(m, n)/d delta - n A(m, n), and likewise in tau.
TEST_F(DepartureFunctions, DerivativesAgainstDifferences) {
  set_kw(1, 2, "KW4", 1, 1, 1, 1, 0.8);
  set_terms(1, 2, {{0.3, 1.5, 1, 1}, {-0.2, 0.7, 2, 0}, {0.05, 2.2, 3, 2},
                   {0.4, 1.2, 1, 0, 0.9, 1.1, 0.6, 0.3}});
  const Composition x = {0.4, 0.6};
  const double tau = 1.1, delta = 0.8, h = 1e-6;
  const double factor = 0.4 * 0.6 * 0.8;
  for (int m = 0; m <= 3; ++m)
    for (int n = 0; n <= 3; ++n) {
      SCOPED_TRACE("orders " + std::to_string(m) + ", " + std::to_string(n));
      const double a = pair(1, 2, m, n, tau, delta, x);
      if (n > 0) {
        const double d = delta * (pair(1, 2, m, n - 1, tau, delta * (1 + h), x) -
                                  pair(1, 2, m, n - 1, tau, delta * (1 - h), x)) /
                         (2 * h * delta);
        EXPECT_NEAR(a, d - (n - 1) * pair(1, 2, m, n - 1, tau, delta, x), 1e-7 * factor);
      }
      if (m > 0) {
        const double d = tau * (pair(1, 2, m - 1, n, tau * (1 + h), delta, x) -
                                pair(1, 2, m - 1, n, tau * (1 - h), delta, x)) /
                         (2 * h * tau);
        EXPECT_NEAR(a, d - (m - 1) * pair(1, 2, m - 1, n, tau, delta, x), 1e-7 * factor);
      }
    }
  // (1,1) of one plain term: t (d - l delta^l) T.
  set_terms(1, 2, {{0.3, 1.5, 2, 1}});
  const double term = 0.3 * std::pow(tau, 1.5) * delta * delta * std::exp(-delta);
  EXPECT_NEAR(pair(1, 2, 1, 1, tau, delta, x), factor * 1.5 * (2 - delta) * term, 1e-15);
}

// Pairs whose rules share a departure index (KW7 and LJA both give 18) keep their own terms:
// a value saved for one pair is never returned for the other.
TEST_F(DepartureFunctions, RulesSharingAnIndexKeepTheirOwnTerms) {
  ASSERT_EQ(departure_index(MixingRuleCode("KW7")), departure_index(MixingRuleCode("LJA")));
  set_kw(1, 2, "KW7", 1, 1, 1, 1, 1);
  set_terms(1, 2, {{1, 1, 1, 0}});  // tau delta
  set_pair(1, 3, "LJA", {0, 0, 1, 1, 1, 0});
  set_terms(1, 3, {{2, 2, 1, 1}});  // 2 tau^2 delta exp(-delta)
  const Composition x = {0.5, 0.25, 0.25};
  const double tau = 1.2, delta = 0.7;
  const double t12 = tau * delta, t13 = 2 * tau * tau * delta * std::exp(-delta);
  struct Case {
    int j, itau, idel;
    double expected;
  } cases[] = {
      {2, 0, 0, t12}, {3, 0, 0, t13}, {2, 1, 1, t12}, {3, 1, 1, 2 * (1 - delta) * t13},
      {3, 0, 1, (1 - delta) * t13}, {2, 0, 1, t12}, {3, 2, 0, 2 * t13}, {2, 2, 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("pair 1," + std::to_string(c.j) + " orders " + std::to_string(c.itau) + "," +
                 std::to_string(c.idel));
    EXPECT_NEAR(pair(1, c.j, c.itau, c.idel, tau, delta, x), 0.5 * 0.25 * c.expected, 1e-15);
    EXPECT_NEAR(pair(c.j, 1, c.itau, c.idel, tau, delta, x), 0.5 * 0.25 * c.expected, 1e-15);
  }
}

// What the sum leaves out, and the saved values forgotten when the tables change.
TEST_F(DepartureFunctions, EdgesAndSavedValues) {
  const Composition x = {0.3, 0.3, 0.4};
  const double tau = 1.1, delta = 0.9;
  auto components = [&](int itau, int idel, const Composition& y) {
    double a = 0.0;
    for (int i = 1; i <= 3; ++i)
      if (y[i - 1] > 1e-12)
        a += y[i - 1] * RESIDUAL_HELMHOLTZ_COMPONENT(i, itau, idel, tau, delta);
    return a;
  };
  // All pairs LIN: exactly the components' sum.
  set_pair(1, 2, "LIN", {1, 1, 0, 0, 0, 0});
  set_pair(1, 3, "LIN", {1, 1, 0, 0, 0, 0});
  set_pair(2, 3, "LIN", {1, 1, 0, 0, 0, 0});
  EXPECT_EQ(HMX_DEPARTURE_TERM(0, 1, tau, delta, x.data()), components(0, 1, x));
  // A KW pair with F = 0, and a component at 1e-13 with its pairs, contribute nothing.
  set_kw(1, 2, "KW1", 1, 1, 1, 1, 0);
  set_terms(1, 2, {{5, 1, 1, 0}});
  EXPECT_EQ(HMX_DEPARTURE_TERM(1, 0, tau, delta, x.data()), components(1, 0, x));
  set_kw(1, 3, "KW2", 1, 1, 1, 1, 1);
  set_terms(1, 3, {{5, 1, 1, 0}});
  const Composition trace = {0.6, 0.4, 1e-13};
  EXPECT_EQ(HMX_DEPARTURE_TERM(0, 0, tau, delta, trace.data()), components(0, 0, trace));
  EXPECT_EQ(HMX_DEPARTURE_TERM(0, 0, tau, 1e-10, x.data()), 0.0);
  EXPECT_EQ(pair(1, 3, 0, 0, 0.0, delta, x), 0.0);
  EXPECT_EQ(pair(1, 1, 0, 0, tau, delta, x), 0.0);
  // (0,1) then (0,2) at one state as at fresh states.
  const double d1 = pair(1, 3, 0, 1, tau, delta, x), d2 = pair(1, 3, 0, 2, tau, delta, x);
  clear_departure_cache();
  EXPECT_EQ(pair(1, 3, 0, 2, tau, delta, x), d2);
  EXPECT_EQ(pair(1, 3, 0, 1, tau, delta, x), d1);
  EXPECT_NEAR(d1, 0.3 * 0.4 * 5 * tau * delta, 1e-14);
  // New terms at the same state: the mixture setup clears the saved values, and so does SETUP.
  set_terms(1, 3, {{7, 1, 1, 0}});
  clear_departure_cache();
  EXPECT_NEAR(pair(1, 3, 0, 0, tau, delta, x), 0.3 * 0.4 * 7 * tau * delta, 1e-14);
  const BinaryPairTable pairs = binary_pair_table;
  set_terms(1, 3, {{9, 1, 1, 0}});
  const DepartureFunctionTable changed = departure_function_table;
  setup_cache.saved_file_names.fill(PathText("NUL"));
  const setup_test::Result again = setup_test::setup(
      {setup_test::fluid("r32.fld"), setup_test::fluid("r125.fld"), setup_test::fluid("r134a.fld")});
  ASSERT_EQ(again.ierr, 0) << again.herr;
  binary_pair_table = pairs;
  departure_function_table = changed;
  EXPECT_NEAR(pair(1, 3, 0, 0, tau, delta, x), 0.3 * 0.4 * 9 * tau * delta, 1e-14);
}

// A rule whose third character leads outside the departure indexes has no departure function:
// the evaluation gives NaN (never a finite contribution such as 1e20) and the check that the
// routines setting rules use reports error 192.
TEST_F(DepartureFunctions, RuleWithoutADepartureIndex) {
  struct Case {
    const char* rule;
    int index;
  } cases[] = {{"KW0", 11}, {"KW9", 20}, {"LJ0", 1}, {"LM9", 30}, {"LJA", 18}, {"LIN", 0},
               {"TR1", 0},  {"KWa", -1}, {"KW ", -1}, {"LMz", -1}, {"LJ/", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    EXPECT_EQ(departure_index(MixingRuleCode(c.rule)), c.index);
  }
  set_kw(1, 2, "KW1", 1, 1, 1, 1, 1);
  set_kw(1, 3, "KW1", 1, 1, 1, 1, 1);
  set_kw(2, 3, "KWa", 1, 1, 1, 1, 1);
  set_terms(2, 3, {{1, 1, 1, 0}});
  int ierr = 0;
  ErrorText herr;
  check_departure_indexes(ierr, herr);
  EXPECT_EQ(ierr, 192);
  EXPECT_EQ(herr.view(), "[HMX error 192] mixing rule KWa of components 2 and 3 names no "
                         "departure function");
  const Composition x = {0.3, 0.3, 0.4};
  EXPECT_TRUE(std::isnan(pair(2, 3, 0, 0, 1.0, 0.5, x)));
  EXPECT_TRUE(std::isnan(HMX_DEPARTURE_TERM(0, 0, 1.0, 0.5, x.data())));
  set_kw(2, 3, "KW3", 1, 1, 1, 1, 1);
  check_departure_indexes(ierr, herr);
  EXPECT_EQ(ierr, 0);
  EXPECT_TRUE(std::isfinite(HMX_DEPARTURE_TERM(0, 0, 1.0, 0.5, x.data())));
}

}  // namespace
}  // namespace vapron::hmx_test
