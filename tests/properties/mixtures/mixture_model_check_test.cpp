// R410A through the model dispatch with our fluid files and the published R32/R125 pair, at
// the single-phase rows of the mixture check table.
#include <gtest/gtest.h>

#include <cmath>

#include "properties/api.h"
#include "properties/storage.h"
#include "tests/properties/mixtures/check_table_convention.h"
#include "tests/properties/mixtures/hmx_pair_fixture.h"

namespace vapron::hmx_test {
namespace {

using check_table::in_table_convention;
using check_table::relative;
using check_table::Row;
using check_table::Values;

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

// Once the gas constants are allowed for, p, cv, cp and w meet the table to 1e-9 and the
// differences of h and s between rows to 1e-8, the table's rounding (as they come they differ
// by up to 2e-6).
TEST(MixtureModelCheck, R410ASinglePhaseRows) {
  ASSERT_TRUE(set_up({"r32", "r125"}));
  ASSERT_EQ(eos_model_codes.heos, "HMX");
  set_r32_r125(1, 2);
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.state);
    // The pressure of the property set is the innermost one's.
    double p = 0.0, pressure = 0.0, e, h, s, cv, cp, w, hjt;
    PROPERTIES_TDX(row.t, row.rho, kR410A.data(), p, e, h, s, cv, cp, w, hjt);
    PRESSURE_TDX(row.t, row.rho, kR410A.data(), pressure);
    EXPECT_EQ(pressure, p);
    const Values c = in_table_convention(kR410A.data(), 2, row);
    EXPECT_LT(relative(c.p, row.p), 1e-9);
    EXPECT_LT(relative(c.cv, row.cv), 1e-9);
    EXPECT_LT(relative(c.cp, row.cp), 1e-9);
    EXPECT_LT(relative(c.w, row.w), 1e-9);
  }
  // Differences of h and s between rows (each reference state drops out).
  const Values first = in_table_convention(kR410A.data(), 2, kRows[0]);
  for (const Row& row : kRows) {
    if (&row == &kRows[0]) continue;
    SCOPED_TRACE(row.state);
    const Values c = in_table_convention(kR410A.data(), 2, row);
    EXPECT_LT(relative(c.h - first.h, row.h - kRows[0].h), 1e-8);
    EXPECT_LT(relative(c.s - first.s, row.s - kRows[0].s), 1e-8);
  }
}

}  // namespace
}  // namespace vapron::hmx_test
