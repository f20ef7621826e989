// The mixture critical-point estimate.
#include <gtest/gtest.h>

#include <string>

#include "properties/api.h"
#include "properties/storage.h"
#include "tests/properties/mixtures/hmx_pair_fixture.h"

namespace vapron::hmx_test {
namespace {

struct Point {
  double t = 0.0, p = 0.0, d = 0.0;
  int ierr = 0;
  std::string herr;
};

Point estimate(const Composition& x) {
  Point c;
  ErrorText herr;
  CRTHMX(x.data(), c.t, c.p, c.d, c.ierr, herr);
  c.herr = std::string(herr.message());
  return c;
}

void set_lines(int i, int j, const char* tc, const char* vc) {
  for (auto [a, b] : {std::pair{i, j}, std::pair{j, i}}) {
    binary_pair_table.tc_line_code[a - 1][b - 1].assign(tc);
    binary_pair_table.vc_line_code[a - 1][b - 1].assign(vc);
  }
}

class CriticalEstimate : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(set_up({"r32", "r125", "r134a"}));
    set_kw(1, 2, "KW0", 1, 1.02, 1, 0.99, 0);
    set_kw(1, 3, "KW0", 1, 1.01, 1, 1.01, 0);
    set_kw(2, 3, "KW0", 1, 0.98, 1, 1.0, 0);
  }
  static double tcrit(int i) { return component_constants.tcrit[i]; }
  static double dcrit(int i) { return component_constants.dcrit[i]; }
};

// Lines whose coefficients are all 0: linear in x (in the critical volume for Dc), with the
// warning that the constant coefficient is missing; Pc from the equation of state.
TEST_F(CriticalEstimate, ZeroLinesAreLinearInX) {
  set_lines(1, 2, "TC1", "VC1");
  for (double x1 : {0.1, 0.5, 0.85}) {
    SCOPED_TRACE(x1);
    const Composition x = {x1, 1 - x1};
    const Point c = estimate(x);
    EXPECT_NEAR(c.t, x1 * tcrit(1) + (1 - x1) * tcrit(2), 1e-10);
    EXPECT_NEAR(1 / c.d, x1 / dcrit(1) + (1 - x1) / dcrit(2), 1e-14);
    EXPECT_EQ(c.ierr, -131);
    EXPECT_EQ(c.herr, "[CRTHMX error -131] coefficients not available for critical line "
                      "calculation, mixture may not be type 1");
    double p = 0.0;
    PRESSURE_TDX(c.t, c.d, x.data(), p);
    EXPECT_EQ(c.p, p);
  }
  // A line with its constant: T = x1 Tc1 + x2 Tc2 + x1 x2 (A0 + A1 x1 + A6 x2).
  binary_pair_table.tc_line_coefficient[0][1] = {-5, 2, 0, 0, 0, 0, 3};
  const Point c = estimate({0.4, 0.6});
  EXPECT_NEAR(c.t, 0.4 * tcrit(1) + 0.6 * tcrit(2) + 0.24 * (-5 + 0.8 + 1.8), 1e-10);
  EXPECT_EQ(c.ierr, 0);
}

TEST_F(CriticalEstimate, FallbacksAndErrors) {
  // A pure composition: the stored constants.
  Point c = estimate({0, 1, 0});
  EXPECT_EQ(c.t, tcrit(2));
  EXPECT_EQ(c.p, component_constants.pcrit[2]);
  EXPECT_EQ(c.d, dcrit(2));
  EXPECT_EQ(c.ierr, 0);
  // One pair of three without lines: the reducing values, whatever the others hold.
  set_lines(1, 2, "TC1", "VC1");
  set_lines(1, 3, "TC1", "VC1");
  const Composition x = {0.2, 0.3, 0.5};
  c = estimate(x);
  double tr = 0.0, rhor = 0.0;
  HMX_REDUCING_PARAMETERS(x.data(), tr, rhor);
  EXPECT_EQ(c.t, tr);
  EXPECT_EQ(c.d, rhor);
  // No pair with both fractions above 0.
  c = estimate({0.5, 0, 0});
  EXPECT_EQ(c.ierr, 1);
  EXPECT_EQ(c.herr, "[CRTHMX error] sum(x)= 0");  // as the tidy writes it
  EXPECT_EQ(c.t, 300.0);
  EXPECT_EQ(c.d, 10.0);
  // Through the property routines.
  double tc = 0.0, pc = 0.0, dc = 0.0;
  int ierr = 0;
  ErrorText herr;
  CRITICAL_PARAMETERS(Composition{0.5, 0.5, 0}.data(), tc, pc, dc, ierr, herr);
  EXPECT_EQ(ierr, -131);
  EXPECT_NEAR(tc, 0.5 * (tcrit(1) + tcrit(2)), 1e-10);
}

}  // namespace
}  // namespace vapron::hmx_test
