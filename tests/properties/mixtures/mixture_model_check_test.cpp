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

// The table's convention: the residual part takes the fixed gas constant, each component's
// ideal-gas part its own gas constant. Ours takes the mole-fraction mean r for both; these are
// our values converted to the table's convention.
struct Converted {
  double cv, cp, w, h, s;
};
Converted in_table_convention(const Row& row, const Values& v, double r) {
  double pr, er, hr, sr, cvr, cpr, ar, gr;
  RESIDUAL_PROPERTIES_TDX(row.t, row.rho, kR410A.data(), pr, er, hr, sr, cvr, cpr, ar, gr);
  const double ratio = r / kTableGasConstant;
  double ideal = 0.0;  // sum of x_i (r - R_i) tau^2 d2alpha0_i/dtau2
  for (int i = 1; i <= 2; ++i)
    ideal += kR410A[i - 1] * (r - component_constants.gas_constant[i]) *
             IDEAL_HELMHOLTZ_COMPONENT(i, 2, 0, row.t, row.rho);
  // h and s up to constants, which drop out of differences between rows.
  double ideal_h = 0.0, ideal_s = 0.0;
  for (int i = 1; i <= 2; ++i) {
    const double dr = kR410A[i - 1] * (component_constants.gas_constant[i] - r);
    const double a10 = IDEAL_HELMHOLTZ_COMPONENT(i, 1, 0, row.t, row.rho);
    ideal_h += dr * row.t * a10;
    ideal_s += dr * (a10 - IDEAL_HELMHOLTZ_COMPONENT(i, 0, 0, row.t, row.rho));
  }
  Converted c;
  // p / rho, the 1 of h / RT included, takes the fixed gas constant.
  c.h = v.h - hr + hr / ratio + ideal_h + (kTableGasConstant - r) * row.t;
  c.s = v.s - sr + sr / ratio + ideal_s;
  c.cv = v.cv - cvr + cvr / ratio + ideal;
  c.cp = c.cv + (v.cp - v.cv) / ratio;
  c.w = v.w * std::sqrt(c.cp / c.cv / (v.cp / v.cv) / ratio);
  return c;
}

// Once the gas constants are allowed for, p, cv, cp and w meet the table to 1e-9 and the
// differences of h and s between rows to 1e-8, the table's rounding (as they come they differ
// by up to 2e-6).
TEST(MixtureModelCheck, R410ASinglePhaseRows) {
  ASSERT_TRUE(set_up({"r32", "r125"}));
  ASSERT_EQ(eos_model_codes.heos, "HMX");
  set_r32_r125(1, 2);
  double r = 0.0;
  MIXTURE_GAS_CONSTANT(kR410A.data(), r);
  const double ratio = r / kTableGasConstant;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.state);
    const Values v = at(row);
    double p = 0.0;
    PRESSURE_TDX(row.t, row.rho, kR410A.data(), p);
    EXPECT_EQ(p, v.p);
    const Converted c = in_table_convention(row, v, r);
    EXPECT_LT(relative(p / ratio, row.p), 1e-9);
    EXPECT_LT(relative(c.cv, row.cv), 1e-9);
    EXPECT_LT(relative(c.cp, row.cp), 1e-9);
    EXPECT_LT(relative(c.w, row.w), 1e-9);
  }
  // Differences of h and s between rows (each reference state drops out).
  const Converted first = in_table_convention(kRows[0], at(kRows[0]), r);
  for (const Row& row : kRows) {
    if (&row == &kRows[0]) continue;
    SCOPED_TRACE(row.state);
    const Converted c = in_table_convention(row, at(row), r);
    EXPECT_LT(relative(c.h - first.h, row.h - kRows[0].h), 1e-8);
    EXPECT_LT(relative(c.s - first.s, row.s - kRows[0].s), 1e-8);
  }
}

}  // namespace
}  // namespace vapron::hmx_test
