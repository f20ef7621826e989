// The ideal-solution estimates (Raoult's law with Wilson vapour pressures) against values
// worked by hand from the formulas, with the critical constants of our R32 and R125 files for
// the estimates that read the setup.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "properties/api.h"
#include "properties/storage.h"
#include "tests/properties/saturation/mixture_bubble_dew_support.h"

namespace vapron::bubble_dew_test {
namespace {

using Values = std::array<double, kMaxComponents>;

// Three made-up components (nc = 3 from an R407C setup): Tc (K), Pc (kPa), omega.
const Values kTc = {300.0, 400.0, 500.0};
const Values kPc = {4000.0, 3000.0, 2000.0};
const Values kOmega = {0.1, 0.2, 0.3};

struct Function {
  double result = -1.0;
  Values composition{};
  int ierr = -1;
  std::string herr;
};

Function wilson(int mode, double t, double p, double beta, const Values& z) {
  Function f;
  f.composition.fill(-1.0);
  ErrorText herr;
  WILSON_RAOULT_FUNCTIONS(mode, t, p, beta, z.data(), kTc.data(), kPc.data(), kOmega.data(),
                          f.result, f.composition.data(), f.ierr, herr);
  f.herr = std::string(herr.message());
  return f;
}

// Ps_i = Pc_i exp(5.373 (1 + omega_i)(1 - Tc_i/T)) at 250 K: 1226.5855446278215,
// 62.665274800203505 and 1.8515113862499357 kPa; at 500 kPa, beta = 0.4 unless said.
TEST(IdealSolutionEstimates, RaoultFunctionsByHand) {
  ASSERT_TRUE(set_up(blend("r407c")));
  const Values z = {0.5, 0.3, 0.2};
  struct Case {
    int mode;
    double beta;
    double result;
  };
  const Case results[] = {
      {1, 0.4, 632.4626570312217},     // sum z Ps
      {2, 0.4, 8.83276466751516},      // 1 / sum z / Ps
      {3, 0.4, 0.20943949110450433},   // 1 - p / sum z Ps
      {4, 0.4, -0.11015890958416907},  // 1 - sum z / (K beta + 1 - beta)
      // beta = 2: the terms of components 2 and 3 have d < 0 and are left out.
      {4, 2.0, 0.8720030204341825},
  };
  for (const Case& c : results) {
    SCOPED_TRACE(std::to_string(c.mode) + " beta " + std::to_string(c.beta));
    const Function f = wilson(c.mode, 250.0, 500.0, c.beta, z);
    EXPECT_EQ(f.ierr, 0);
    EXPECT_NEAR(f.result / c.result, 1.0, 1e-14);
    EXPECT_EQ(f.composition[0], -1.0);
  }
  struct Fractions {
    int mode;
    Values z;
    Values expected;
  };
  const Fractions fractions[] = {
      // z K normalised: the vapour of a bubble point.
      {5, z, {0.9630758563066921, 0.03621088460506764, 0.0007132590882401271}},
      // z / d normalised: the liquid of the split at beta.
      {6, z, {0.2848257526809731, 0.4156563467969232, 0.29951790052210375}},
      // 2.45 is limited to 0.999999 and 1.25e-10 raised to 1e-6; an absent component stays 0.
      {5, {0.999999, 1e-9, 0.0}, {0.9999989999999892, 1.0000000107542066e-06, 0.0}},
  };
  for (const Fractions& c : fractions) {
    SCOPED_TRACE(c.mode);
    const Function f = wilson(c.mode, 250.0, 500.0, 0.4, c.z);
    EXPECT_EQ(f.ierr, 0);
    EXPECT_EQ(f.result, -1.0);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(f.composition[static_cast<std::size_t>(i)],
                  c.expected[static_cast<std::size_t>(i)], 1e-15);
    EXPECT_EQ(f.composition[3], -1.0);  // beyond nc
  }
  // Nothing is written at T <= 0 or for another mode.
  for (const auto& [mode, t] : {std::pair{1, 0.0}, std::pair{5, -3.0}, std::pair{7, 250.0}}) {
    const Function f = wilson(mode, t, 500.0, 0.4, z);
    EXPECT_EQ(f.ierr, 0);
    EXPECT_EQ(f.result, -1.0);
    EXPECT_EQ(f.composition[0], -1.0);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Function bad = wilson(1, nan, 500.0, 0.4, z);
  EXPECT_EQ(bad.ierr, 2);
  EXPECT_EQ(bad.result, -1.0);
}

struct Estimate {
  double t = 0.0, p = 0.0;
  Values xl{}, xv{};
  int ierr = -1;
};

Estimate saturation_estimate(int kph, double t, double p, const Composition& z) {
  Estimate e;
  e.t = t;
  e.p = p;
  e.xl.fill(-1.0);
  e.xv.fill(-1.0);
  ErrorText herr;
  WILSON_SATURATION_ESTIMATE(kph, e.t, e.p, z.data(), e.xl.data(), e.xv.data(), e.ierr, herr);
  return e;
}

void expect_fractions(const Values& v, double a, double b, double tolerance) {
  EXPECT_NEAR(v[0], a, tolerance);
  EXPECT_NEAR(v[1], b, tolerance);
}

// R410A from our files: R32 351.255 K, 5782 kPa, 0.2769; R125 339.173 K, 3617.7 kPa, 0.3052.
// At 250 K the Wilson pressures are 359.1536291979445 and 296.5363754429437 kPa.
TEST(IdealSolutionEstimates, BubbleAndDewPointsOfR410aByHand) {
  const Blend& b = blend("r410a");
  ASSERT_TRUE(set_up(b));
  const double expected_tc[] = {351.255, 339.173}, expected_pc[] = {5782.0, 3617.7},
               expected_omega[] = {0.2769, 0.3052};
  for (int i = 1; i <= 2; ++i) {
    double wmm, ttrp, tnbp, tc, pc, dc, zc, acf, dip, r;
    COMPONENT_CONSTANTS(i, wmm, ttrp, tnbp, tc, pc, dc, zc, acf, dip, r);
    ASSERT_EQ(tc, expected_tc[i - 1]);
    ASSERT_EQ(pc, expected_pc[i - 1]);
    ASSERT_EQ(acf, expected_omega[i - 1]);
  }
  // Bubble: p = sum z Ps, the vapour z Ps / p.
  Estimate e = saturation_estimate(1, 250.0, 0.0, b.x);
  EXPECT_EQ(e.ierr, 0);
  EXPECT_NEAR(e.p / 340.2190920984921, 1.0, 1e-14);
  expect_fractions(e.xv, 0.7364397145554947, 0.2635602854445052, 1e-15);
  expect_fractions(e.xl, b.x[0], b.x[1], 0.0);
  // Dew: 1/p = sum z / Ps, the liquid z p / Ps.
  e = saturation_estimate(2, 250.0, 0.0, b.x);
  EXPECT_EQ(e.ierr, 0);
  EXPECT_NEAR(e.p / 337.59725919334846, 1.0, 1e-14);
  expect_fractions(e.xl, 0.6557439250060613, 0.3442560749939387, 1e-15);
  expect_fractions(e.xv, b.x[0], b.x[1], 0.0);
  // The temperatures at 1000 kPa where those hold, from T = 0 (the flash estimate's start)
  // and from a start far off; the steps stop at a residual of 1e-8, some 3e-7 K.
  for (double start : {0.0, 150.0}) {
    SCOPED_TRACE(start);
    e = saturation_estimate(3, start, 1000.0, b.x);
    EXPECT_EQ(e.ierr, 0);
    EXPECT_NEAR(e.t, 281.60468354546254, 5e-7);
    EXPECT_EQ(e.p, 1000.0);
    e = saturation_estimate(4, start, 1000.0, b.x);
    EXPECT_EQ(e.ierr, 0);
    EXPECT_NEAR(e.t, 281.8995927779516, 5e-7);
  }
  // The incipient phase of the temperature estimates is that of the pressure estimates there.
  e = saturation_estimate(3, 0.0, 1000.0, b.x);
  const Estimate back = saturation_estimate(1, e.t, 0.0, b.x);
  EXPECT_NEAR(back.p, 1000.0, 1e-5);
  EXPECT_NEAR(e.xv[0], back.xv[0], 1e-9);
  // At T = 0 the pressure estimates change nothing but the compositions (to z); a temperature
  // estimate needs a pressure above zero; any other kph copies z.
  e = saturation_estimate(1, 0.0, 77.0, b.x);
  EXPECT_EQ(e.ierr, 0);
  EXPECT_EQ(e.p, 77.0);
  expect_fractions(e.xv, b.x[0], b.x[1], 0.0);
  e = saturation_estimate(2, 0.0, -1.0, b.x);
  EXPECT_EQ(e.ierr, 1);
  e = saturation_estimate(3, 250.0, 0.0, b.x);
  EXPECT_EQ(e.ierr, 1);
  EXPECT_EQ(e.t, 250.0);
  e = saturation_estimate(9, 250.0, 500.0, b.x);
  EXPECT_EQ(e.ierr, 0);
  expect_fractions(e.xl, b.x[0], b.x[1], 0.0);
  expect_fractions(e.xv, b.x[0], b.x[1], 0.0);
  EXPECT_EQ(e.p, 500.0);
  e = saturation_estimate(1, std::numeric_limits<double>::infinity(), 500.0, b.x);
  EXPECT_EQ(e.ierr, 2);
}

// The split of R410A at 250 K and the mean of its ideal bubble and dew pressures: the vapour
// fraction 0.5179080165660372 solves 1 = sum z / (1 + beta (K - 1)) with K = Ps / p. Outside the
// ideal two-phase region both phases start as the mixture, each a composition of sum 1.
TEST(IdealSolutionEstimates, SplitOfR410aByHand) {
  const Blend& b = blend("r410a");
  ASSERT_TRUE(set_up(b));
  Values xl{}, xv{};
  int ierr = -1;
  ErrorText herr;
  IDEAL_SOLUTION_FLASH_ESTIMATE(250.0, 338.9081756459203, b.x.data(), xl.data(), xv.data(), ierr,
                                herr);
  EXPECT_EQ(ierr, 0);
  // The steps stop at a residual of 1e-5 in sum z / (1 + beta (K - 1)), here within 2e-6 of
  // the fractions.
  expect_fractions(xl, 0.6766793122030318, 0.32332068779696826, 2e-6);
  expect_fractions(xv, 0.7171022956814093, 0.2828977043185907, 2e-6);
  // The vapour is the rest of z: a composition too.
  EXPECT_NEAR(xl[0] + xl[1], 1.0, 1e-15);
  EXPECT_NEAR(xv[0] + xv[1], 1.0, 1e-14);
  const Composition unnormalised = {0.6, 0.3};
  for (double p : {500.0, 100.0}) {
    SCOPED_TRACE(p);
    IDEAL_SOLUTION_FLASH_ESTIMATE(250.0, p, unnormalised.data(), xl.data(), xv.data(), ierr, herr);
    EXPECT_EQ(ierr, 0);
    expect_fractions(xl, 0.6, 0.3, 0.0);
    expect_fractions(xv, 2.0 / 3.0, 1.0 / 3.0, 1e-15);
  }
  xl.fill(-1.0);
  IDEAL_SOLUTION_FLASH_ESTIMATE(250.0, 0.0, b.x.data(), xl.data(), xv.data(), ierr, herr);
  EXPECT_EQ(ierr, 2);
  EXPECT_EQ(xl[0], -1.0);
}

}  // namespace
}  // namespace vapron::bubble_dew_test
