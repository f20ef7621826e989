// R410A through the model dispatch with our fluid files and the published R32/R125 pair, at
// the single-phase rows of the mixture check table.
#include <gtest/gtest.h>

#include <cmath>

#include "properties/api.h"
#include "properties/storage.h"
#include "tests/properties/mixtures/hmx_pair_fixture.h"

namespace vapron::hmx_test {
namespace {

// The check table's gas constant; ours is the mole-fraction mean of the components' values.
constexpr double kTableGasConstant = 8.31446261815324;

struct Row {
  const char* state;
  double t, rho, p, h, s, cv, cp, w;
};

// ../shared/reference/mixtures/r410a.tsv, [single-phase].
constexpr Row kRows[] = {
    {"vapour", 382.3631637, 0.3, 907.8788559, 38339.3425, 159.2315314, 60.98878953,
     71.69740735, 215.8894015},
    {"liquid", 243.3220132, 18.15216765, 14219.94848, 11759.66518, 63.68924487, 62.42016434,
     98.64610115, 809.2700954},
    {"supercritical", 417.1234513, 4, 8962.619489, 35920.70887, 137.2886685, 72.8834418,
     125.5651843, 189.2285764},
    {"dilute-gas", 556.1646017, 0.01, 46.21838041, 52185.42021, 213.5203944, 75.95184904,
     84.3006174, 265.7770677},
};

const Composition kR410A = {0.6976146994, 0.3023853006};

struct Values {
  double p, h, s, cv, cp, w;
};

Values at(const Row& r) {
  Values v{};
  double e = 0.0, hjt = 0.0;
  PROPERTIES_TDX(r.t, r.rho, kR410A.data(), v.p, e, v.h, v.s, v.cv, v.cp, v.w, hjt);
  return v;
}

double relative(double ours, double table) { return std::abs(ours / table - 1.0); }

// p is the residual model's alone once the gas constant is allowed for, and meets the table
// to 1e-9. cv, cp, w and the differences of h and s also carry the ideal-gas part, whose gas
// constant convention differs from the table's in a way that a single ratio does not take out:
// they agree to about 1e-6 (the ratio of the two gas constants less 1 is 1.04e-6).
TEST(MixtureModelCheck, R410ASinglePhaseRows) {
  ASSERT_TRUE(set_up({"r32", "r125"}));
  ASSERT_EQ(eos_model_codes.heos, "HMX");
  set_r32_r125(1, 2);
  double r = 0.0;
  MIXTURE_GAS_CONSTANT(kR410A.data(), r);
  const double ratio = r / kTableGasConstant;
  constexpr double kCaloric = 1.5e-6;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.state);
    const Values v = at(row);
    double p = 0.0;
    PRESSURE_TDX(row.t, row.rho, kR410A.data(), p);
    EXPECT_EQ(p, v.p);
    EXPECT_LT(relative(p / ratio, row.p), 1e-9);
    EXPECT_LT(relative(v.cv, row.cv), kCaloric);
    EXPECT_LT(relative(v.cp, row.cp), kCaloric);
    EXPECT_LT(relative(v.w, row.w), kCaloric);
  }
  // Differences of h and s between rows (each reference state drops out).
  const Values first = at(kRows[0]);
  for (const Row& row : kRows) {
    if (&row == &kRows[0]) continue;
    SCOPED_TRACE(row.state);
    const Values v = at(row);
    EXPECT_LT(relative(v.h - first.h, row.h - kRows[0].h), 2 * kCaloric);
    EXPECT_LT(relative(v.s - first.s, row.s - kRows[0].s), 2 * kCaloric);
  }
}

}  // namespace
}  // namespace vapron::hmx_test
