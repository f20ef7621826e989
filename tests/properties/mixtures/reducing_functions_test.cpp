// Reducing temperature and density of the multi-fluid model and their composition
// derivatives.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "properties/api.h"
#include "properties/storage.h"
#include "tests/properties/mixtures/hmx_pair_fixture.h"

namespace vapron::hmx_test {
namespace {

struct Reduced {
  double t = 0.0, rho = 0.0;
  int ierr = 0;
  std::string herr;
};

Reduced reduced(int order, const Composition& x, int k = 0, int l = 0) {
  Reduced r;
  ErrorText herr;
  RDXHMX(order, k, l, x.data(), r.t, r.rho, r.ierr, herr);
  r.herr = std::string(herr.view());
  return r;
}

double tz(int i) { return reducing_parameters.tz[i]; }
double vz(int i) { return 1.0 / reducing_parameters.rhoz[i]; }

class ReducingFunctions : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(set_up({"r32", "r125", "r134a"})); }
  void TearDown() override { eos_model_codes.heos.assign("HMX"); }
};

// The published check of R32/R125 at equal fractions: T_r and rho_r from xi/zeta.
TEST_F(ReducingFunctions, R32R125FromXiAndZeta) {
  set_r32_r125(1, 2);
  const Reduced r = reduced(0, {0.5, 0.5});
  EXPECT_NEAR(r.t, 352.4515, 352.4515 * 1e-12);
  EXPECT_NEAR(r.rho, 6.080082413, 6.080082413 * 2e-10);
  EXPECT_EQ(r.ierr, 0);
  // The same pair with the components the other way round.
  set_r32_r125(2, 1);
  std::swap(binary_pair_table.pair_parameter[0][1], binary_pair_table.pair_parameter[1][0]);
  double t = 0.0, rho = 0.0;
  HMX_REDUCING_PARAMETERS(Composition{0.5, 0.5}.data(), t, rho);
  EXPECT_NEAR(t, 352.4515, 352.4515 * 1e-12);
}

TEST_F(ReducingFunctions, ZeroOrderForms) {
  const double t12 = std::sqrt(tz(1) * tz(2));
  const double c = std::cbrt(vz(1)) + std::cbrt(vz(2));
  const double c12 = 0.25 * c * c * c;
  const double x1 = 0.3, x2 = 0.7;
  // KW with every parameter 1: Lorentz-Berthelot.
  set_kw(1, 2, "KW0", 1, 1, 1, 1, 0);
  Reduced r = reduced(0, {x1, x2});
  EXPECT_NEAR(r.t, x1 * tz(1) + x2 * tz(2) + x1 * x2 * (2 * t12 - tz(1) - tz(2)), 1e-10);
  EXPECT_NEAR(1 / r.rho, x1 * vz(1) + x2 * vz(2) + x1 * x2 * (c12 - vz(1) - vz(2)), 1e-14);
  // Beta on the second component (reverse values) with the components swapped: the same.
  set_kw(1, 2, "KW0", 1.07, 0.98, 0.95, 1.02, 0);
  const Reduced forward = reduced(0, {x1, x2});
  set_pair(1, 2, "KW0", {1, 0.98, 1, 1.02, 0, 0}, {1 / 1.07, 1, 1 / 0.95, 1, 1, 1});
  // Written in the other order the pair carries 1/beta for the first component.
  const Reduced swapped = reduced(0, {x1, x2});
  EXPECT_NEAR(swapped.t, forward.t, 1e-10);
  EXPECT_NEAR(swapped.rho, forward.rho, 1e-12);
  // A pure composition gives the component's values; all zero the fixed values.
  r = reduced(0, {0, 1});
  EXPECT_DOUBLE_EQ(r.t, tz(2));
  EXPECT_DOUBLE_EQ(r.rho, 1 / vz(2));
  r = reduced(0, {});
  EXPECT_EQ(r.t, 100.0);
  EXPECT_EQ(r.rho, 10.0);
  // LIN: (k - 1) times the sums.
  set_pair(1, 2, "LIN", {1.1, 0.9, 0, 0, 0, 0});
  r = reduced(0, {x1, x2});
  EXPECT_NEAR(r.t, x1 * tz(1) + x2 * tz(2) + 0.1 * (tz(1) + tz(2)) * x1 * x2, 1e-10);
  EXPECT_NEAR(1 / r.rho, x1 * vz(1) + x2 * vz(2) - 0.1 * (vz(1) + vz(2)) * x1 * x2, 1e-14);
}

// Without pair data (a mixture set up before its mixing parameters): linear in x, error 190;
// the Peng-Robinson model evaluates only LIN and LM pairs.
TEST_F(ReducingFunctions, PairsWithoutAnEvaluatedRule) {
  const Composition x = {0.2, 0.3, 0.5};
  Reduced r = reduced(0, x);
  EXPECT_EQ(r.ierr, 190);
  EXPECT_EQ(r.herr, "[RDXHMX error 190] Mixing rule not found for i,j");
  EXPECT_NEAR(r.t, 0.2 * tz(1) + 0.3 * tz(2) + 0.5 * tz(3), 1e-10);
  EXPECT_NEAR(1 / r.rho, 0.2 * vz(1) + 0.3 * vz(2) + 0.5 * vz(3), 1e-14);
  set_kw(1, 2, "KW0", 1, 1.1, 1, 1, 0);
  set_kw(1, 3, "KW0", 1, 1.1, 1, 1, 0);
  set_pair(2, 3, "LIN", {1, 1, 0, 0, 0, 0});
  EXPECT_EQ(reduced(0, x).ierr, 0);
  eos_model_codes.heos.assign("PR ");
  r = reduced(0, x);
  EXPECT_EQ(r.ierr, 190);
  EXPECT_NEAR(r.t, 0.2 * tz(1) + 0.3 * tz(2) + 0.5 * tz(3), 1e-10);
  EXPECT_EQ(reduced(1, x, 1).ierr, 191);
}

// The derivatives of the quadratic form (order -1) against central differences, each mole
// fraction independent (their sum is not 1), betas on both sides of the pairs.
TEST_F(ReducingFunctions, DerivativesAgainstDifferences) {
  set_pair(1, 2, "KW1", {1.06, 0.97, 0.93, 1.04, 1, 0}, {1, 1, 1, 1, 1, 1});
  set_pair(1, 3, "KW2", {1, 1.02, 1, 0.99, 1, 0}, {0.95, 1, 1.08, 1, 1, 1});
  set_pair(2, 3, "KW3", {0.98, 1.01, 1.03, 0.97, 1, 0}, {1.02, 1, 0.96, 1, 1, 1});
  const Composition x = {0.25, 0.45, 0.4};
  auto form = [](const Composition& y) {
    const Reduced r = reduced(-1, y);
    return std::pair{r.t, 1 / r.rho};
  };
  constexpr double h = 1e-4;
  for (int k = 1; k <= 3; ++k) {
    Composition up = x, down = x;
    up[k - 1] += h;
    down[k - 1] -= h;
    const auto [tu, vu] = form(up);
    const auto [td, vd] = form(down);
    const auto [t0, v0] = form(x);
    SCOPED_TRACE("k = " + std::to_string(k));
    Reduced d1 = reduced(1, x, k);
    ASSERT_EQ(d1.ierr, 0) << d1.herr;
    EXPECT_NEAR(d1.t, (tu - td) / (2 * h), 1e-6 * std::abs(d1.t));
    EXPECT_NEAR(d1.rho, (vu - vd) / (2 * h), 1e-8 * std::abs(d1.rho));
    const Reduced d2 = reduced(2, x, k);
    EXPECT_NEAR(d2.t, (tu - 2 * t0 + td) / (h * h), 1e-5 * std::abs(d2.t) + 1e-6);
    EXPECT_NEAR(d2.rho, (vu - 2 * v0 + vd) / (h * h), 1e-5 * std::abs(d2.rho) + 1e-9);
    for (int l = 1; l <= 3; ++l) {
      if (l == k) {
        const Reduced same = reduced(11, x, k, l);
        EXPECT_EQ(same.t, 0.0);
        EXPECT_EQ(same.rho, 0.0);
        continue;
      }
      Composition uu = up, ud = up, du = down, dd = down;
      uu[l - 1] += h, ud[l - 1] -= h, du[l - 1] += h, dd[l - 1] -= h;
      const double dt = (form(uu).first - form(ud).first - form(du).first + form(dd).first) /
                        (4 * h * h);
      const double dv = (form(uu).second - form(ud).second - form(du).second +
                         form(dd).second) / (4 * h * h);
      const Reduced m = reduced(11, x, k, l);
      SCOPED_TRACE("l = " + std::to_string(l));
      EXPECT_NEAR(m.t, dt, 1e-5 * std::abs(m.t) + 1e-6);
      EXPECT_NEAR(m.rho, dv, 1e-5 * std::abs(m.rho) + 1e-9);
    }
  }
  // A component at fraction 0 has derivative 0.
  const Reduced zero = reduced(1, {0.5, 0.5, 0.0}, 3);
  EXPECT_EQ(zero.t, 0.0);
  EXPECT_EQ(zero.rho, 0.0);
}

// Only KW pairs have derivatives: another rule, the Peng-Robinson model, an unknown order or a
// component outside 1..nc give error 191 and leave the results; none is taken from another
// form.
TEST_F(ReducingFunctions, DerivativesOnlyForKwPairs) {
  set_kw(1, 2, "KW0", 1, 1, 1, 1, 0);
  set_pair(1, 3, "LJ0", {5, 0.01, 1, 1, 1, 0});
  set_kw(2, 3, "KW0", 1, 1, 1, 1, 0);
  const Composition x = {0.2, 0.3, 0.5};
  struct Case {
    const char* name;
    int order, k, l;
    const char* heos;
    int ierr;
  } cases[] = {
      {"LJ pair of component 1", 1, 1, 0, "HMX", 191},
      {"LJ pair of component 3", 2, 3, 0, "HMX", 191},
      {"KW pairs only", 1, 2, 0, "HMX", 0},
      {"mixed through the LJ pair", 11, 1, 3, "HMX", 191},
      {"Peng-Robinson", 1, 2, 0, "PR ", 191},
      {"order 3", 3, 2, 0, "HMX", 191},
      {"component 4 of 3", 1, 4, 0, "HMX", 191},
      {"component 0", 11, 0, 2, "HMX", 191},
      {"second component 21", 11, 2, 21, "HMX", 191},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eos_model_codes.heos.assign(c.heos);
    double t = -7.0, v = -7.0;
    int ierr = 0;
    ErrorText herr;
    RDXHMX(c.order, c.k, c.l, x.data(), t, v, ierr, herr);
    EXPECT_EQ(ierr, c.ierr);
    if (c.ierr != 0) {
      EXPECT_EQ(herr.view(), "[RDXHMX error 191] Derivative not available");
      EXPECT_EQ(t, -7.0);
      EXPECT_EQ(v, -7.0);
    }
  }
  eos_model_codes.heos.assign("HMX");
  EXPECT_EQ(reduced(0, x).ierr, 0);
}

}  // namespace
}  // namespace vapron::hmx_test
