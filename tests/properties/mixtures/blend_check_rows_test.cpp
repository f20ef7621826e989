// The blends of the mixture check tables set up from our fluid files and the mixing-parameter
// file fluids/HMX.bnc, at the single-phase rows of each table.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "properties/api.h"
#include "properties/storage.h"
#include "tests/properties/mixtures/check_table_convention.h"
#include "tests/properties/mixtures/mixture_support.h"
#include "tests/properties/setup_support.h"

namespace vapron::mixture_test {
namespace {

using check_table::in_table_convention;
using check_table::relative;
using check_table::Row;
using check_table::Values;

struct Blend {
  const char* name;
  // The order fixes the component numbers 1 to nc, so x must follow it entry by entry; reordering
  // one list alone gives a fluid another's fraction.
  std::vector<std::string_view> fluids;
  // Entries past the last fluid are zero. The fractions go in as printed, without normalising:
  // those of r407c sum to 1.0000000001, an excess a hundred times smaller than the 1e-8 limit.
  std::array<double, kMaxComponents> x;  // the table's mole fractions
  // rows[0] is the base for the h and s differences, so it has to be a real state. The loop visits
  // all four entries; a blend given fewer would leave zero-filled rows, with T = 0 and table
  // values of 0 to divide by.
  std::array<Row, 4> rows;
};

// ../shared/reference/mixtures/<name>.tsv: first line and [single-phase].
const Blend kBlends[] = {
    {"r410a",
     {"r32", "r125"},
     {0.6976146994, 0.3023853006},
     {{{"vapour", 382.3631637, 0.3, 907.8788559, 38339.3425, 159.2315314, 60.98878953, 71.69740735,
        215.8894015},
       {"liquid", 243.3220132, 18.15216765, 14219.94848, 11759.66518, 63.68924487, 62.42016434,
        98.64610115, 809.2700954},
       {"supercritical", 417.1234513, 4, 8962.619489, 35920.70887, 137.2886685, 72.8834418,
        125.5651843, 189.2285764},
       {"dilute-gas", 556.1646017, 0.01, 46.21838041, 52185.42021, 213.5203944, 75.95184904,
        84.3006174, 265.7770677}}}},
    {"r407c",
     {"r32", "r125", "r134a"},
     {0.38110942, 0.1795588887, 0.4393316914},
     {{{"vapour", 395.0892677, 0.3, 932.5137553, 44937.25674, 185.2407936, 77.4213689, 88.48182562,
        197.3238572},
       {"liquid", 251.4204431, 15.66727219, 14289.97837, 15102.36392, 83.00232806, 73.88657726,
        112.7327893, 788.7657218},
       {"supercritical", 431.0064739, 4, 8899.305962, 42467.18616, 163.9195018, 90.81062995,
        152.0576763, 171.1287174},
       {"dilute-gas", 574.6752985, 0.01, 47.75402922, 62671.42933, 246.5623751, 97.12584604,
        105.4786218, 245.2074931}}}},
    {"r404a",
     {"r125", "r143a", "r134a"},
     {0.357816784, 0.6039192209, 0.03826399504},
     {{{"vapour", 379.0070458, 0.3, 884.8840796, 45538.65516, 191.0744469, 91.15813981, 102.6623378,
        178.2957243},
       {"liquid", 241.1863018, 13.31118128, 12304.31956, 15621.18505, 85.67339326, 82.10778767,
        121.249334, 735.6149665},
       {"supercritical", 413.4622317, 4, 8007.159914, 43015.45692, 170.2345171, 103.9718772,
        174.0368012, 154.4922665},
       {"dilute-gas", 551.2829756, 0.01, 45.80320886, 65147.916, 257.9072762, 111.8344363,
        120.1948564, 224.4985048}}}},
    {"r507a",
     {"r125", "r143a"},
     {0.4118397118, 0.5881602882},
     {{{"vapour", 377.4166303, 0.3, 881.1763106, 45562.19993, 190.8982573, 91.55583668, 103.0551327,
        176.741221},
       {"liquid", 240.1742193, 13.26254118, 12307.6897, 15705.26144, 85.26771947, 82.39455146,
        121.7081368, 732.7251709},
       {"supercritical", 411.7272331, 4, 7974.018083, 43056.95636, 170.0782152, 104.3563729,
        174.5903898, 153.3052223},
       {"dilute-gas", 548.9696441, 0.01, 45.61089063, 65150.2261, 257.8654779, 112.1148647,
        120.4752404, 222.5800708}}}},
    {"r454b",
     {"r32", "r1234yf"},
     {0.8292479218, 0.1707520782},
     {{{"vapour", 389.4974942, 0.3, 925.9951351, 36603.92343, 147.8740028, 55.25629282, 65.86456839,
        236.5404256},
       {"liquid", 247.8620418, 19.15618518, 14378.99612, 10742.87487, 55.99589041, 57.04165185,
        91.66829119, 856.711066},
       {"supercritical", 424.9063573, 4, 9175.730196, 34110.04458, 125.770757, 66.13869109,
        115.5071324, 207.1166076},
       {"dilute-gas", 566.5418098, 0.01, 47.08192364, 49644.1549, 199.9299788, 69.74999859,
        78.09871197, 290.0924914}}}},
    {"r513a",
     {"r1234yf", "r134a"},
     {0.5324257402, 0.4675742598},
     {{{"vapour", 407.907161, 0.3, 950.7644463, 54777.02516, 216.9209164, 107.4512521, 119.1820512,
        173.845041},
       {"liquid", 259.5772843, 12.00853863, 12235.9755, 20468.10968, 105.3084622, 93.06322188,
        134.4120712, 725.227165},
       {"supercritical", 444.9896302, 4, 8676.935558, 52303.58219, 196.6804721, 121.4731977,
        193.8675441, 155.2894254},
       {"dilute-gas", 593.3195069, 0.01, 49.29835416, 79310.209, 290.627706, 132.0824088,
        140.446424, 219.804633}}}},
    {"r448a",
     {"r32", "r125", "r1234yf", "r134a", "r1234zee"},
     {0.4312182047, 0.1869141326, 0.1513192479, 0.1775866747, 0.0529617401},
     {{{"vapour", 392.9650742, 0.3, 928.1509212, 44537.12, 187.5193437, 78.19801888, 89.2034665,
        196.6578679},
       {"liquid", 250.0686836, 15.23449123, 13481.54569, 15164.54186, 86.11540899, 73.57294515,
        112.1837075, 775.0821326},
       {"supercritical", 428.6891719, 4, 8912.506172, 42147.7914, 166.2907833, 90.92125609,
        150.9865917, 171.8904914},
       {"dilute-gas", 571.5855625, 0.01, 47.49835697, 62254.22732, 249.024005, 96.93257221,
        105.2861229, 244.4600314}}}},
    {"propane-isobutane",
     {"propane", "isobutane"},
     {0.5686112265, 0.4313887735},
     {{{"vapour", 424.8730941, 0.3, 991.1743285, 42624.96048, 154.5202314, 105.2270472, 116.4326475,
        260.7817994},
       {"liquid", 270.3737872, 11.45553061, 11620.09332, 10151.62242, 52.6176392, 79.06269363,
        114.4294395, 1056.931372},
       {"supercritical", 463.4979209, 4, 8724.934502, 40413.75649, 135.3854608, 119.5874437,
        190.5913278, 223.7062393},
       {"dilute-gas", 617.9972278, 0.01, 51.34064543, 68833.25027, 229.348317, 141.1507272,
        149.5104854, 329.1735706}}}},
    {"methane-ethane",
     {"methane", "ethane"},
     {0.8, 0.2},
     {{{"vapour", 234.8671623, 0.3, 567.1799973, 13151.25992, 86.4999385, 28.29787905, 37.78982066,
        359.988337},
       {"liquid", 149.4609215, 23.09709966, 10466.99678, 1492.784943, 12.48932872, 34.1364681,
        59.17433719, 1223.759739},
       {"supercritical", 256.2187225, 4, 6036.767269, 11948.56273, 64.34916081, 32.83489317,
        65.72703225, 331.7576644},
       {"dilute-gas", 341.6249634, 0.01, 28.39153726, 17466.34254, 126.3682056, 33.31626131,
        41.6513569, 433.8606757}}}},
    {"nitrogen-methane",
     {"nitrogen", "methane"},
     {0.2, 0.8},
     {{{"vapour", 195.4585623, 0.3, 474.2555134, 9871.334895, 100.8217085, 24.58625284, 33.89049305,
        338.9927952},
       {"liquid", 124.3827215, 25.17105006, 8769.068542, 707.3076395, 28.88810023, 30.96771387,
        55.99111852, 1089.904091},
       {"supercritical", 213.2275225, 4, 5281.506939, 9032.23899, 78.81002753, 27.3239342,
        54.48843361, 322.3611509},
       {"dilute-gas", 284.3033634, 0.01, 23.62923572, 12948.34077, 138.622962, 25.69114113,
        34.02336921, 411.9022696}}}},
};

// Every pair of each blend is in the file (SETUP reports no estimated or missing pair), and
// with the conventions taken out, p, cv, cp and w meet the tables to 1e-8, and so do the
// differences of h and s between rows (the reference states drop out); measured: at most
// 1.3e-9 in p, 2.9e-9 in cv and cp, 6.2e-10 in w and 4.6e-9 in the differences.
TEST(BlendCheckRows, SinglePhaseRowsThroughTheMixingFile) {
  const std::string hmx = setup_test::mixing_file();
  for (const Blend& b : kBlends) {
    SCOPED_TRACE(b.name);
    // Setup fills the shared storage that in_table_convention reads (gas constants, critical and
    // reducing states), so it has to run for each blend before any value is taken.
    const Result set = setup(b.fluids, hmx);
    // A failed setup ends the whole test here, later blends included, since values taken after it
    // would not belong to this blend.
    ASSERT_EQ(set.ierr, 0) << set.herr;
    // The property calls take no model argument; the mixture model is chosen by this shared code,
    // so it is checked before any number is compared.
    ASSERT_EQ(eos_model_codes.heos, "HMX");
    // PROPERTIES_TDX is given no component count, while in_table_convention loops to the nc passed
    // to it; the two agree only if the stored count equals the list's length.
    ASSERT_EQ(component_selection.nc, static_cast<int>(b.fluids.size()));
    const int nc = static_cast<int>(b.fluids.size());
    // Our own h and s at the base row, to be subtracted from those of the later rows just as the
    // table's base row is.
    const Values first = in_table_convention(b.x.data(), nc, b.rows[0]);
    for (const Row& row : b.rows) {
      SCOPED_TRACE(row.state);
      const Values c = in_table_convention(b.x.data(), nc, row);
      // The limit is relative: for the r410a vapour it allows 9.1e-6 kPa on 907.88. The table's
      // ten digits round by at most 5e-10, well inside it.
      EXPECT_LT(relative(c.p, row.p), 1e-8);
      EXPECT_LT(relative(c.cv, row.cv), 1e-8);
      // The converted cp is the converted cv plus the rescaled cp - cv, and w uses their ratio, so
      // an error in the ideal-gas cv can show in all three checks.
      EXPECT_LT(relative(c.cp, row.cp), 1e-8);
      EXPECT_LT(relative(c.w, row.w), 1e-8);
      // The base row less itself would give 0/0, and a NaN fails EXPECT_LT. The test is by
      // address, so row must stay a reference; a copy would never match.
      if (&row == &b.rows[0]) continue;
      // Differences may be negative, as both signs cancel in the ratio. For r410a, supercritical
      // less vapour is 35920.70887 - 38339.3425 = -2418.63; rounding of up to 5e-6 in each table
      // value can alone make 4.1e-9 of that, so the limit has little room to shrink.
      EXPECT_LT(relative(c.h - first.h, row.h - b.rows[0].h), 1e-8);
      // The constants in s depend on the composition, so they cancel only because all rows of a
      // blend share x; rows of different blends can't be subtracted this way.
      EXPECT_LT(relative(c.s - first.s, row.s - b.rows[0].s), 1e-8);
    }
  }
}

}  // namespace
}  // namespace vapron::mixture_test
