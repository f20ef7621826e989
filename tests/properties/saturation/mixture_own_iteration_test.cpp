// The own mixture iterations of SATT and SATP (successive substitution on the incipient
// composition inside a secant on pressure or temperature): run directly with the re-entry
// guard set as the bubble/dew solver sets it around a hand-over, against the bubble and dew
// rows of the mixture check tables; near the critical point, where the bubble/dew solver
// fails, through SATT and SATP themselves; and their failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "properties/api.h"
#include "properties/saturation/saturation_cache.h"
#include "properties/storage.h"
#include "tests/properties/saturation/mixture_bubble_dew_support.h"

namespace vapron::bubble_dew_test {
namespace {

// The iterations close the composition to 1e-8 (SATT) and 1e-6 (SATP) and the residual sum
// likewise; the tables close theirs to 1e-7 or better.
constexpr double kRowTolerance = 1e-6;
// The fugacities of the two phases, which the iterations require of a result.
constexpr double kEquilibriumTolerance = 2e-6;

// SATT (kph 1, 2 at given t) or SATP (kph 3, 4 at given p as their bubble and dew points)
// with nothing remembered; `nested` as while the bubble/dew solver hands a point over, which
// makes them run their own iteration.
Point saturation(const Composition& x, int kph, double given, bool nested) {
  Point s;
  ErrorText herr;
  saturation_call_cache->satt_cache_valid = kFalse;
  saturation_call_cache->satp_cache_valid = kFalse;
  saturation_call_cache->saturation_nested = nested ? 1 : 0;
  if (kph <= 2) {
    s.t = given;
    SATT(given, x.data(), kph, s.p, s.dl, s.dv, s.xl.data(), s.xv.data(), s.ierr, herr);
  } else {
    s.p = given;
    SATP(given, x.data(), kph - 2, s.t, s.dl, s.dv, s.xl.data(), s.xv.data(), s.ierr, herr);
  }
  EXPECT_EQ(saturation_call_cache->saturation_nested, nested ? 1 : 0);
  saturation_call_cache->saturation_nested = 0;
  s.herr = std::string(herr.message());
  return s;
}

Point own(const Composition& x, int kph, double given) { return saturation(x, kph, given, true); }

// Two phases in equilibrium: the fugacities of FUGACITY_TDX agree to `tolerance`, both
// densities give the state's pressure, the bulk phase is x, the incipient one sums to 1, and
// the liquid is the denser phase.
void expect_equilibrium(const Point& s, const Composition& x, bool bulk_liquid, int nc,
                        double tolerance) {
  std::array<double, kMaxComponents> fl{}, fv{};
  int ierr = 0;
  ErrorText herr;
  FUGACITY_TDX(s.t, s.dl, s.xl.data(), fl.data(), ierr, herr);
  ASSERT_EQ(ierr, 0);
  FUGACITY_TDX(s.t, s.dv, s.xv.data(), fv.data(), ierr, herr);
  ASSERT_EQ(ierr, 0);
  double sum = 0.0;
  for (int i = 0; i < nc; ++i) {
    const auto k = static_cast<std::size_t>(i);
    EXPECT_NEAR(fv[k] / fl[k], 1.0, tolerance) << "component " << i + 1;
    sum += bulk_liquid ? s.xv[k] : s.xl[k];
  }
  EXPECT_NEAR(sum, 1.0, 1e-12);
  EXPECT_EQ(bulk_liquid ? s.xl : s.xv, x);
  // Each density is the root of the state's pressure: to `tolerance` of the density (the
  // pressure of a cold liquid moves a million times as much) or of the pressure (which near
  // the critical point hardly moves with the density).
  for (const auto& [d, phase] : {std::pair{s.dl, s.xl.data()}, std::pair{s.dv, s.xv.data()}}) {
    double pd = 0.0, dpdd = 0.0;
    PRESSURE_TDX(s.t, d, phase, pd);
    DP_DRHO_TDX(s.t, d, phase, dpdd);
    const double off = std::abs(pd - s.p);
    EXPECT_TRUE(off / (d * dpdd) < tolerance || off / s.p < tolerance)
        << "density " << d << ": p " << pd << " against " << s.p;
  }
  EXPECT_GT(s.dl, s.dv);
}

// ---- the check tables ---------------------------------------------------------------------

class OwnIterationRows : public testing::TestWithParam<const char*> {};

// In the tables' gas constant our mixture is the tables' model, so pressures, temperatures
// and densities compare directly.
TEST_P(OwnIterationRows, BubbleAndDewPointsOfTheTables) {
  const Blend& b = blend(GetParam());
  ASSERT_TRUE(set_up(b));
  const TableGasConstant fixed;
  const int nc = static_cast<int>(b.fluids.size());
  double worst_p = 0.0, worst_d = 0.0, worst_t = 0.0;
  for (const AtTemperature& row : b.at_t) {
    SCOPED_TRACE("T = " + std::to_string(row.t));
    const Point bubble = own(b.x, 1, row.t);
    ASSERT_EQ(bubble.ierr, 0) << bubble.herr;
    worst_p = std::max(worst_p, relative(bubble.p, row.p_bubble));
    worst_d = std::max(worst_d, relative(bubble.dl, row.rho_liquid_bubble));
    expect_equilibrium(bubble, b.x, true, nc, kEquilibriumTolerance);
    const Point dew = own(b.x, 2, row.t);
    ASSERT_EQ(dew.ierr, 0) << dew.herr;
    worst_p = std::max(worst_p, relative(dew.p, row.p_dew));
    worst_d = std::max(worst_d, relative(dew.dv, row.rho_vapour_dew));
    expect_equilibrium(dew, b.x, false, nc, kEquilibriumTolerance);
  }
  for (const AtPressure& row : b.at_p) {
    SCOPED_TRACE("p = " + std::to_string(row.p));
    const Point bubble = own(b.x, 3, row.p);
    ASSERT_EQ(bubble.ierr, 0) << bubble.herr;
    worst_t = std::max(worst_t, relative(bubble.t, row.t_bubble));
    expect_equilibrium(bubble, b.x, true, nc, kEquilibriumTolerance);
    const Point dew = own(b.x, 4, row.p);
    ASSERT_EQ(dew.ierr, 0) << dew.herr;
    worst_t = std::max(worst_t, relative(dew.t, row.t_dew));
    expect_equilibrium(dew, b.x, false, nc, kEquilibriumTolerance);
  }
  EXPECT_LT(worst_p, kRowTolerance);
  EXPECT_LT(worst_d, kRowTolerance);
  EXPECT_LT(worst_t, kRowTolerance);
  std::printf("[ worst    ] own SATT/SATP %-6s p %.1e  rho %.1e  T %.1e\n", b.name, worst_p,
              worst_d, worst_t);
}

// With our own gas constants the pressures are the tables' times our r over theirs.
TEST_P(OwnIterationRows, WithOurGasConstantsAndTheRatioTakenOut) {
  const Blend& b = blend(GetParam());
  ASSERT_TRUE(set_up(b));
  const double ratio = gas_constant_ratio(b.x);
  double worst = 0.0;
  for (const AtTemperature& row : b.at_t) {
    SCOPED_TRACE("T = " + std::to_string(row.t));
    worst = std::max(worst, relative(own(b.x, 1, row.t).p / ratio, row.p_bubble));
    worst = std::max(worst, relative(own(b.x, 2, row.t).p / ratio, row.p_dew));
  }
  for (const AtPressure& row : b.at_p) {
    SCOPED_TRACE("p = " + std::to_string(row.p));
    worst = std::max(worst, relative(own(b.x, 3, row.p * ratio).t, row.t_bubble));
    worst = std::max(worst, relative(own(b.x, 4, row.p * ratio).t, row.t_dew));
  }
  EXPECT_LT(worst, 1e-6);
  std::printf("[ worst    ] own, ratio    %-6s %.1e\n", b.name, worst);
}

INSTANTIATE_TEST_SUITE_P(Blends, OwnIterationRows, testing::Values("r410a", "r407c", "r454b"),
                         [](const testing::TestParamInfo<const char*>& i) {
                           return std::string(i.param);
                         });

// ---- near the critical point ----------------------------------------------------------------

// R410A (critical point 344.494 K, cricondenbar 4901 kPa): the bubble/dew solver's Newton
// steps fail on these points (seen with the envelope-trace flag, which keeps its hand-over
// off); SATT and SATP answer them through their own iteration, and each answer is the other
// routine's: the temperature SATP finds at p gives p back from SATT. With the envelope traced
// the solver starts from it and finds the points at given temperature too.
TEST(OwnIterationNearCritical, AnswersWhereTheBubbleDewSolverFails) {
  const Blend& b = blend("r410a");
  ASSERT_TRUE(set_up(b));
  struct Case {
    int kph;       // 1, 2 at given T; 3, 4 at given p
    double given;  // K or kPa
  };
  const Case cases[] = {{2, 344.0}, {2, 344.3}, {2, 344.4}, {1, 344.3}, {1, 344.4},
                        {3, 4600.0}, {3, 4750.0}, {4, 4750.0}, {4, 4850.0}};
  std::vector<Point> found;
  for (const Case& c : cases) {
    SCOPED_TRACE("kph " + std::to_string(c.kph) + " at " + std::to_string(c.given));
    special_mixture_flags->envelope_trace_flag = 1;
    const Point solver =
        c.kph <= 2 ? sattp(c.given, 0.0, b.x, c.kph) : sattp(0.0, c.given, b.x, c.kph);
    special_mixture_flags->envelope_trace_flag = 0;
    EXPECT_GT(solver.ierr, 0);
    const Point s = saturation(b.x, c.kph, c.given, false);
    ASSERT_EQ(s.ierr, 0) << s.herr;
    EXPECT_EQ(saturation_call_cache->saturation_nested, 0);
    const bool bubble = c.kph % 2 == 1;
    expect_equilibrium(s, b.x, bubble, 2, kEquilibriumTolerance);
    EXPECT_GT(s.dl - s.dv, 0.1);
    // Below the critical point of the table's blend.
    EXPECT_LT(s.t, 344.494 + 0.01);
    EXPECT_LT(s.p, 4901.0 + 1.0);
    if (c.kph >= 3) {
      const Point back = own(b.x, c.kph - 2, s.t);
      ASSERT_EQ(back.ierr, 0) << back.herr;
      EXPECT_NEAR(back.p / c.given, 1.0, 1e-5);
    }
    found.push_back(s);
  }
  int ierr = 0;
  ErrorText herr;
  SATSPLN(b.x.data(), ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.message();
  for (std::size_t k = 0; k < found.size(); ++k) {
    const Case& c = cases[k];
    if (c.kph >= 3) continue;
    SCOPED_TRACE("kph " + std::to_string(c.kph) + " at " + std::to_string(c.given));
    const Point solver = sattp(c.given, 0.0, b.x, c.kph);
    ASSERT_EQ(solver.ierr, 0) << solver.herr;
    EXPECT_NEAR(found[k].p / solver.p, 1.0, 5e-6);
  }
}

// ---- failures -----------------------------------------------------------------------------

// No two phases: above the critical temperature estimate (353.7 K) the iteration ends in 121;
// between the blend's highest temperature (344.494 K) and that estimate, and above its
// highest pressure, in 128 and 148; each with the critical values (SATT) and without
// remembering anything.
TEST(OwnIterationFailures, NoSeparationEndsInItsError) {
  const Blend& b = blend("r410a");
  ASSERT_TRUE(set_up(b));
  double tc = 0.0, pc = 0.0, dc = 0.0;
  int ierr = 0;
  ErrorText herr;
  CRITICAL_PARAMETERS(b.x.data(), tc, pc, dc, ierr, herr);
  ASSERT_EQ(ierr, 0);
  struct Case {
    int kph;
    double given;
    int ierr;
    std::string herr;
  };
  const Case cases[] = {
      {1, 360.0, 121, "[SATT error 121] temperature input to saturation routine is greater than"},
      {2, 400.0, 121, "[SATT error 121] temperature input to saturation routine is greater than"},
      {1, 346.0, 128, "[SATT error 128] iteration for saturation state did not converge; T ="},
      // 0.006 K above the highest temperature of the envelope (344.4943 K): the composition
      // steps stall at a state of unequal fugacities.
      {1, 344.5, 128, "[SATT error 128] iteration for saturation state did not converge; T ="},
      {2, 350.0, 128, "[SATT error 128] iteration for saturation state did not converge; T ="},
      {3, 6000.0, 148, "[SATP error 148] iteration for saturation state did not converge; P ="},
      {4, 6000.0, 148, "[SATP error 148] iteration for saturation state did not converge; P ="},
      {4, 20000.0, 148, "[SATP error 148] iteration for saturation state did not converge; P ="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kph " + std::to_string(c.kph) + " at " + std::to_string(c.given));
    const Point s = own(b.x, c.kph, c.given);
    EXPECT_EQ(s.ierr, c.ierr);
    EXPECT_EQ(s.herr.substr(0, c.herr.size()), c.herr);
    EXPECT_EQ(saturation_call_cache->satt_cache_valid, kFalse);
    EXPECT_EQ(saturation_call_cache->satp_cache_valid, kFalse);
    EXPECT_TRUE(std::isfinite(s.t) && std::isfinite(s.p) && std::isfinite(s.dl) &&
                std::isfinite(s.dv));
    if (c.kph <= 2) {
      EXPECT_EQ(s.p, pc);
      EXPECT_EQ(s.dl, dc);
      EXPECT_EQ(s.dv, dc);
    }
  }
}

// Start values that are no state (what a failed solver may leave) do not start the iteration:
// it starts from Raoult's law and finds the point it finds without them.
TEST(OwnIterationFailures, UnusableStartValuesAreNotUsed) {
  const Blend& b = blend("r410a");
  ASSERT_TRUE(set_up(b));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double t = 278.0823009;
  for (int kph : {1, 2}) {
    SCOPED_TRACE(kph);
    const Point plain = own(b.x, kph, t);
    ASSERT_EQ(plain.ierr, 0) << plain.herr;
    struct Start {
      const char* what;
      double p, dl, dv, w0;
    };
    const Start starts[] = {{"pressure NaN", nan, 15.0, 0.5, 0.6},
                            {"pressure negative", -5.0, 15.0, 0.5, 0.6},
                            {"density zero", 900.0, 0.0, 0.5, 0.6},
                            {"composition NaN", 900.0, 15.0, 0.5, nan},
                            {"composition not summing to 1", 900.0, 15.0, 0.5, 3.0}};
    for (const Start& st : starts) {
      SCOPED_TRACE(st.what);
      Point s;
      s.p = st.p;
      s.dl = st.dl;
      s.dv = st.dv;
      s.xl = s.xv = {st.w0, 1.0 - 0.6};
      ErrorText herr;
      saturation_call_cache->satt_cache_valid = kFalse;
      saturation_call_cache->saturation_nested = 1;
      SATT(-t, b.x.data(), kph, s.p, s.dl, s.dv, s.xl.data(), s.xv.data(), s.ierr, herr);
      saturation_call_cache->saturation_nested = 0;
      ASSERT_EQ(s.ierr, 0) << herr.message();
      EXPECT_NEAR(s.p / plain.p, 1.0, 1e-8);
      EXPECT_NEAR(s.dl / plain.dl, 1.0, 1e-8);
      EXPECT_NEAR(s.dv / plain.dv, 1.0, 1e-8);
    }
  }
}

// Good start values start it: the point of the table row from the neighbourhood of its answer.
TEST(OwnIterationFailures, StartValuesNearTheAnswerGiveTheSamePoint) {
  const Blend& b = blend("r410a");
  ASSERT_TRUE(set_up(b));
  const double t = 278.0823009;
  for (int kph : {1, 2}) {
    SCOPED_TRACE(kph);
    const Point plain = own(b.x, kph, t);
    ASSERT_EQ(plain.ierr, 0) << plain.herr;
    Point s = plain;
    s.p *= 1.02;
    s.dl *= 0.99;
    s.dv *= 1.02;
    ErrorText herr;
    saturation_call_cache->satt_cache_valid = kFalse;
    saturation_call_cache->saturation_nested = 1;
    SATT(-t, b.x.data(), kph, s.p, s.dl, s.dv, s.xl.data(), s.xv.data(), s.ierr, herr);
    saturation_call_cache->saturation_nested = 0;
    ASSERT_EQ(s.ierr, 0) << herr.message();
    EXPECT_NEAR(s.p / plain.p, 1.0, 1e-7);
  }
}

// A successful own iteration is remembered like any other call and answers the repeated one.
TEST(OwnIterationFailures, SuccessIsRemembered) {
  const Blend& b = blend("r454b");
  ASSERT_TRUE(set_up(b));
  const Point first = own(b.x, 2, 283.2709049);
  ASSERT_EQ(first.ierr, 0) << first.herr;
  EXPECT_EQ(saturation_call_cache->satt_cache_valid, kTrue);
  EXPECT_EQ(saturation_call_cache->satt_last.p, first.p);
  EXPECT_EQ(saturation_call_cache->satt_last.x[0], first.xl[0]);
  const Point at_p = own(b.x, 4, 1000.0);
  ASSERT_EQ(at_p.ierr, 0) << at_p.herr;
  EXPECT_EQ(saturation_call_cache->satp_cache_valid, kTrue);
  EXPECT_EQ(saturation_call_cache->satp_last.t, at_p.t);
}

}  // namespace
}  // namespace vapron::bubble_dew_test
