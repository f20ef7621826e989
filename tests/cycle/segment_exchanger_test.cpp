// The cross-flow exchanger model against closed-form cross-flow results: effectiveness-NTU
// relations solved for the conductance, isothermal zones, and hand-worked formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "cycle/api.h"
#include "cycle/records.h"
#include "properties/api.h"
#include "tests/properties/setup_support.h"

namespace vapron {
namespace {

using Comp = std::array<double, kMaxComponents>;
using Points = std::array<double, kStatePoints>;
const Comp pure{1.0};
constexpr double kRefinement = 0.0005000000237487257;

struct Sat {
  double p = 0.0, hl = 0.0, hv = 0.0, sv = 0.0;
};
Sat saturation(double t) {
  Sat s;
  Comp xl{}, xv{};
  double dl = 0.0, dv = 0.0;
  int ierr = 0;
  ErrorText herr;
  SATT(t, pure.data(), 1, s.p, dl, dv, xl.data(), xv.data(), ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.view();
  ENTHALPY_TDX(t, dl, pure.data(), s.hl);
  ENTHALPY_TDX(t, dv, pure.data(), s.hv);
  ENTROPY_TDX(t, dv, pure.data(), s.sv);
  return s;
}
double tp_enthalpy(double t, double p) {
  Comp x{}, y{};
  double d = 0, dl = 0, dv = 0, q = 0, e = 0, h = 0, s = 0, cv = 0, cp = 0, w = 0;
  int ierr = 0;
  ErrorText herr;
  TPFLSH(t, p, pure.data(), d, dl, dv, x.data(), y.data(), q, e, h, s, cv, cp, w, ierr, herr);
  EXPECT_LE(ierr, 0) << herr.view();
  return h;
}
double ph_temperature(double p, double h) {
  Comp x{}, y{};
  double t = 0, d = 0, dl = 0, dv = 0, q = 0, e = 0, s = 0, cv = 0, cp = 0, w = 0;
  int ierr = 0;
  ErrorText herr;
  PHFLSH(p, h, pure.data(), t, d, dl, dv, x.data(), y.data(), q, e, s, cv, cp, w, ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.view();
  return t;
}

struct Exchanger {
  int first = 0, last = 0;
  Points t{}, h{}, p{};
  void set(int k, double tk, double hk, double pk) {
    t[static_cast<std::size_t>(k - 1)] = tk;
    h[static_cast<std::size_t>(k - 1)] = hk;
    p[static_cast<std::size_t>(k - 1)] = pk;
  }
};
struct Result {
  double mean = 0.0, liquid = -1.0, vapour = -1.0;
  std::int32_t finished = 0;
};
Result run(const Exchanger& x, double t_in, double t_out) {
  Result r;
  DTCR5(pure.data(), x.first, x.last, x.t.data(), x.h.data(), x.p.data(), t_in, t_out, r.mean,
        r.liquid, r.vapour, kRefinement, r.finished);
  return r;
}

// R134a evaporator at tr: inlet quality 0.25, superheat dt_sh (0: saturated outlet).
Exchanger evaporator(double tr, double dt_sh) {
  const Sat s = saturation(tr);
  Exchanger x{9, 11};
  x.set(9, tr, s.hl + 0.25 * (s.hv - s.hl), s.p);
  x.set(10, tr, s.hv, s.p);
  x.set(11, tr + dt_sh, dt_sh > 0.0 ? tp_enthalpy(tr + dt_sh, s.p) : s.hv, s.p);
  return x;
}
// R134a condenser at tc: inlet superheat and outlet subcooling (0: saturated).
Exchanger condenser(double tc, double dt_sh, double dt_sc) {
  const Sat s = saturation(tc);
  Exchanger x{4, 7};
  x.set(4, tc + dt_sh, dt_sh > 0.0 ? tp_enthalpy(tc + dt_sh, s.p) : s.hv, s.p);
  x.set(5, tc, s.hv, s.p);
  x.set(6, tc, s.hl, s.p);
  x.set(7, tc - dt_sc, dt_sc > 0.0 ? tp_enthalpy(tc - dt_sc, s.p) : s.hl, s.p);
  return x;
}

double lmtd(double a, double b) { return (a - b) / std::log(a / b); }

// Conductance of a cross-flow zone whose stream of capacity c_mixed is mixed and changes by
// the fraction p_mixed of the inlet difference, from the effectiveness-NTU relation
// p = (1/R)(1 - exp(-R (1 - exp(-NTU)))), R = c_mixed / c_other.
double ua_mixed_stream(double c_mixed, double c_other, double p_mixed) {
  const double r = c_mixed / c_other;
  return -c_mixed * std::log(1.0 + std::log(1.0 - r * p_mixed) / r);
}
// A zone at one refrigerant temperature: p = 1 - exp(-NTU) of the HTF in any arrangement.
double ua_isothermal(double c_htf, double p_htf) { return -c_htf * std::log(1.0 - p_htf); }

class SegmentExchanger : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setup_test::no_pending_requests();
    const setup_test::Result r = setup_test::setup({setup_test::fluid("r134a.fld")}, "IIR");
    ASSERT_EQ(r.ierr, 0) << r.herr;
  }
  void SetUp() override { stop_request.stop_flag.store(0); }
};

TEST(SecantStep, FindsTheRootOfASquareAndKeepsItsRules) {
  // Root of x^2 - 2 from x = 1.
  double x = 1.0;
  std::int32_t closed = 0;
  for (int it = 1; it <= 60 && closed == 0; ++it) {
    const double f = x * x - 2.0;
    if (std::fabs(f) < 1e-12) break;
    double next = x;
    BRACKETED_SECANT_STEP(it, 0.3, 0.0, 3.0, x, f, 1e-9, next, closed);
    if (next == x) break;  // the residual stopped moving
    x = next;
  }
  EXPECT_NEAR(x, std::sqrt(2.0), 1e-6);

  // The model's first step -0.3 f lowers the argument whatever the sign of f.
  for (const double f : {0.2, -0.2}) {
    SCOPED_TRACE(f);
    double next = 0.0;
    BRACKETED_SECANT_STEP(1, -0.3 * f, 0.0, 1.0, 0.8, f, 0.001, next, closed);
    EXPECT_NEAR(next, 0.8 - 0.3 * std::fabs(f), 1e-15);
    EXPECT_EQ(closed, 0);
  }
  // The next argument stays half a tolerance inside the bounds.
  double next = 0.0;
  BRACKETED_SECANT_STEP(1, 5.0, 0.0, 1.0, 0.8, 1.0, 0.001, next, closed);
  EXPECT_DOUBLE_EQ(next, 1.0 - 0.0005);
  // A residual that did not move leaves the output alone.
  next = 0.8;
  BRACKETED_SECANT_STEP(2, 0.0, 0.0, 1.0, 0.7, 1.0, 0.001, next, closed);
  EXPECT_EQ(next, 0.8);
  // Bracket ends within the tolerance: their mean, and the bracket is closed.
  BRACKETED_SECANT_STEP(1, 0.0, 0.0, 1.0, 0.5, 0.1, 0.001, next, closed);
  BRACKETED_SECANT_STEP(2, 0.0, 0.0, 1.0, 0.5004, -0.1, 0.001, next, closed);
  BRACKETED_SECANT_STEP(3, 0.0, 0.0, 1.0, 0.5002, 0.0, 0.001, next, closed);
  EXPECT_EQ(closed, kCycleTrue);
  EXPECT_DOUBLE_EQ(next, 0.5002);
}

TEST(CrossflowFormulas, MeanDifferenceOnHandWorkedStreams) {
  // Counter-flow NTU of the cold stream over its cross-flow NTU (cold stream mixed) is the
  // correction; R = cold/hot capacity ratio, P the cold stream's effectiveness.
  const auto correction = [](double r, double p) {
    const double counter = std::fabs(r - 1.0) < 1e-12
                               ? p / (1.0 - p)
                               : std::log((1.0 - r * p) / (1.0 - p)) / (1.0 - r);
    return counter / -std::log(1.0 + std::log(1.0 - r * p) / r);
  };
  struct Case {
    double a1, a2, b1, b2, expected, tol;
  };
  const Case cases[] = {
      {80, 60, 20, 20, lmtd(60, 40), 1e-12},  // isothermal cold stream
      {60, 40, 20, 35, lmtd(25, 20) * correction(4.0 / 3.0, 0.375), 1e-9},
      {60, 40, 20, 50, 0.0, 1e-12},  // beyond what cross-flow reaches
      {90, 50, 40, 20, lmtd(50, 30) * correction(2.0, 2.0 / 7.0), 1e-9},
      {50, 90, 20, 40, lmtd(50, 30) * correction(2.0, 2.0 / 7.0), 1e-9},  // order in a pair
      {80, 60, 40, 20, 40.0 * correction(1.0, 1.0 / 3.0), 1e-5},          // equal end differences
      {50, 40, 55, 30, -5.0, 1e-12},                                      // crossing ends
      {50, 40, 50, 30, 0.0, 1e-12},                                       // touching ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a1 << " " << c.a2 << " " << c.b1 << " " << c.b2);
    EXPECT_NEAR(CROSSFLOW_MEAN_DIFFERENCE(c.a1, c.a2, c.b1, c.b2), c.expected, c.tol);
  }
}

TEST(CrossflowFormulas, LimitTemperatureOnHandWorkedZones) {
  // Hot 40..60 from 20: ln(20/40) + 20/(T - 20) = 0 gives T = 20 + 20/ln 2 = 48.8539; the
  // search stops at most 0.001/|g'| = 0.042 below it. Cold 10..30 from 50:
  // ln((T - 10)/40) + (50 - T)/20 = 0 gives T = 18.128; it stops at most 0.014 above.
  struct Case {
    double a, b, t_in;
    std::int32_t hot;
    double lo, hi;
  };
  const Case cases[] = {
      {60, 40, 20, kCycleTrue, 48.812, 48.8540},
      {40, 60, 20, kCycleTrue, 48.812, 48.8540},
      {10, 30, 50, 0, 18.127, 18.143},
      {60, 40, 39.9995, kCycleTrue, 39.9995, 39.9995},  // HTF enters at the refrigerant
      {40, 40.0005, 20, kCycleTrue, 39.99, 39.99},      // no range
      {10, 30, 30.0005, 0, 30.0005, 30.0005},
      {30, 30.0005, 50, 0, 30.0105, 30.0105},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.t_in);
    const double t = CROSSFLOW_LIMIT_TEMPERATURE(c.a, c.b, c.t_in, c.hot);
    EXPECT_GE(t, c.lo - 1e-9);
    EXPECT_LE(t, c.hi + 1e-9);
  }
}

// With an isothermal refrigerant the effectiveness is 1 - exp(-NTU) in any arrangement, so the
// mean difference is the log mean of the end differences.
TEST_F(SegmentExchanger, IsothermalEvaporatorGivesTheLogMean) {
  const double tr = 273.15;
  const Exchanger x = evaporator(tr, 0.0);
  struct Case {
    double t_in, t_out;
  };
  for (const Case& c : {Case{285.15, 278.15}, Case{283.15, 273.5}, Case{300.0, 299.0}}) {
    SCOPED_TRACE(c.t_out);
    const Result r = run(x, c.t_in, c.t_out);
    EXPECT_NEAR(r.mean, lmtd(c.t_in - tr, c.t_out - tr), 1e-9);
    EXPECT_EQ(r.vapour, 0.0);
    EXPECT_EQ(r.liquid, 0.0);
  }
}

TEST_F(SegmentExchanger, UnreachableStatesGiveNoPositiveDifference) {
  struct Case {
    const char* name;
    Exchanger x;
    double t_in, t_out;
  };
  const Case cases[] = {
      {"evaporator HTF leaving below the refrigerant", evaporator(273.15, 5.0), 285.15, 272.0},
      {"evaporator HTF entering below the superheat", evaporator(273.15, 15.0), 285.15, 280.0},
      {"condenser HTF leaving above the refrigerant", condenser(313.15, 20.0, 5.0), 298.15, 314.0},
      {"HTF without temperature change", evaporator(273.15, 5.0), 285.15, 285.15},
      {"HTF warming in an evaporator", evaporator(273.15, 5.0), 285.15, 290.0},
      {"points that make no exchanger",
       [] {
         Exchanger e = evaporator(273.15, 5.0);
         e.last = 3;
         return e;
       }(),
       285.15, 280.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = run(c.x, c.t_in, c.t_out);
    EXPECT_LE(r.mean, 0.0);
    EXPECT_TRUE(std::isfinite(r.mean));
  }
}

// At the solution every zone's share of the conductance is its share of the area. The test
// rebuilds each zone's conductance from the returned shares by effectiveness-NTU, with the HTF
// capacity rate from the energy balance Q = C (T_in - T_out).
TEST_F(SegmentExchanger, ZoneConductanceSharesMatchTheirAreaShares) {
  struct Case {
    const char* name;
    Exchanger x;
    double t_in, t_out;
    double share_tol;  // the iteration's own: secant steps of 0.001, Newton residuals of 0.01
  };
  const Case cases[] = {
      {"evaporator with superheat", evaporator(273.15, 5.0), 285.15, 278.15, 0.003},
      {"condenser, three zones", condenser(313.15, 20.0, 5.0), 298.15, 306.15, 0.01},
      {"condenser without subcooling", condenser(313.15, 20.0, 0.0), 298.15, 306.15, 0.003},
      {"condenser with saturated inlet", condenser(313.15, 0.0, 5.0), 298.15, 306.15, 0.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = run(c.x, c.t_in, c.t_out);
    const bool cond = c.x.first == 4;
    const int zones = c.x.last - c.x.first;
    std::vector<double> share(static_cast<std::size_t>(zones), 0.0);
    if (cond) {
      share[0] = r.vapour;
      share[2] = r.liquid;
      share[1] = 1.0 - share[0] - share[2];
    } else {
      share[1] = r.vapour;
      share[0] = 1.0 - share[1];
    }
    const auto at = [&](const Points& a, int j) {
      return a[static_cast<std::size_t>(c.x.first - 1 + j)];
    };
    const double q = at(c.x.h, zones) - at(c.x.h, 0);
    const double c_htf = q / (c.t_in - c.t_out);
    std::vector<double> ua(share.size(), 0.0);
    double ua_sum = 0.0;
    for (std::size_t k = 0; k < share.size(); ++k) {
      const int j = static_cast<int>(k);
      const double dh = at(c.x.h, j + 1) - at(c.x.h, j);
      if (std::fabs(dh / q) < 1e-4) {
        EXPECT_EQ(share[k], 0.0) << k;  // a zone without duty gets no area
        continue;
      }
      ASSERT_GT(share[k], 0.0) << k;
      const double ck = c_htf * share[k];
      const double t_htf_out = c.t_in - dh / ck;
      const double ta = at(c.x.t, j), tb = at(c.x.t, j + 1);
      if (std::fabs(ta - tb) < 1e-9) {
        ua[k] = ua_isothermal(ck, (t_htf_out - c.t_in) / (ta - c.t_in));
      } else if (cond) {  // HTF mixed
        ua[k] =
            ua_mixed_stream(ck, std::fabs(dh / (ta - tb)), (t_htf_out - c.t_in) / (ta - c.t_in));
      } else {  // superheating refrigerant mixed
        ua[k] = ua_mixed_stream(dh / (tb - ta), ck, (tb - ta) / (c.t_in - ta));
      }
      ua_sum += ua[k];
    }
    for (std::size_t k = 0; k < share.size(); ++k) {
      SCOPED_TRACE(k + 1);
      EXPECT_NEAR(ua[k] / ua_sum, share[k], c.share_tol);
    }
    // The mean difference carries the duty on the total conductance at the returned shares.
    EXPECT_NEAR(r.mean, std::fabs(q) / ua_sum, 1e-5 * r.mean);
  }
}

// R134a condenser of a cycle evaporating at 270 K (saturated suction, compressor of
// isentropic efficiency 0.7) condensing at tc with 5 K of subcooling.
Exchanger cycle_condenser(double tc) {
  const Sat e = saturation(270.0), c = saturation(tc);
  Comp x{}, y{};
  double t = 0, d = 0, dl = 0, dv = 0, q = 0, u = 0, h_isentropic = 0, cv = 0, cp = 0, w = 0;
  int ierr = 0;
  ErrorText herr;
  PSFLSH(c.p, e.sv, pure.data(), t, d, dl, dv, x.data(), y.data(), q, u, h_isentropic, cv, cp,
         w, ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.view();
  const double h4 = e.hv + (h_isentropic - e.hv) / 0.7;
  Exchanger ex{4, 7};
  ex.set(4, ph_temperature(c.p, h4), h4, c.p);
  ex.set(5, tc, c.hv, c.p);
  ex.set(6, tc, c.hl, c.p);
  ex.set(7, tc - 5.0, tp_enthalpy(tc - 5.0, c.p), c.p);
  return ex;
}

// With unbounded area a cross-flow zone whose HTF (mixed) enters at t_in and whose refrigerant
// falls from hi to lo reaches p = (1 - exp(-R))/R, R = (hi - lo)/(T_out - t_in): its HTF can
// warm by at most D = -(hi - lo)/ln(1 - (hi - lo)/(hi - t_in)); an isothermal zone by hi - t_in.
// The mixed HTF must still warm by t_out - t_in, so the zones (duty fractions q_k) need
// sum q_k/D_k <= 1/(t_out - t_in). Below the condensing temperature where equality holds no
// exchanger of any size does the duty.
double condenser_feasibility(const Exchanger& ex, double t_in, double t_out) {
  const double q = ex.h[6] - ex.h[3];
  double sum = 0.0;
  for (std::size_t k = 3; k < 6; ++k) {
    const double hi = std::max(ex.t[k], ex.t[k + 1]), lo = std::min(ex.t[k], ex.t[k + 1]);
    const double range = hi - lo;
    const double warming =
        range < 1e-9 ? hi - t_in : -range / std::log(1.0 - range / (hi - t_in));
    sum += (ex.h[k + 1] - ex.h[k]) / q / warming;
  }
  return sum * (t_out - t_in) - 1.0;  // <= 0 where feasible
}

// The mean difference falls smoothly with the condensing temperature until the zones' HTF
// outlets reach their limits, and only there turns non-positive; the solution pass needs every
// value in between to match an imposed mean difference.
TEST_F(SegmentExchanger, CondenserMeanDifferenceIsContinuousDownToItsCrossflowLimit) {
  const double t_in = 300.0, t_out = 310.0, step = 0.05;
  double lo = 305.0, hi = 315.0;  // bisection on the feasibility limit
  ASSERT_GT(condenser_feasibility(cycle_condenser(lo), t_in, t_out), 0.0);
  ASSERT_LT(condenser_feasibility(cycle_condenser(hi), t_in, t_out), 0.0);
  while (hi - lo > 1e-4) {
    const double mid = 0.5 * (lo + hi);
    (condenser_feasibility(cycle_condenser(mid), t_in, t_out) > 0.0 ? lo : hi) = mid;
  }
  const double t_limit = 0.5 * (lo + hi);
  // The model keeps each zone's HTF outlet 0.045 K inside its limit (0.055 K for the two-phase
  // zone), which moves its end up by about as much; 0.15 K allows for that and the grid.
  const double band = 0.15;

  double previous = 0.0, previous_drop = 0.0, first_non_positive = 0.0;
  int n = 0;
  for (double tc = 320.0; tc > t_limit - 0.5; tc -= step, ++n) {
    SCOPED_TRACE(testing::Message() << "Tc " << tc << " limit " << t_limit);
    const double mean = run(cycle_condenser(tc), t_in, t_out).mean;
    ASSERT_TRUE(std::isfinite(mean));
    if (mean <= 0.0) {
      if (first_non_positive == 0.0) first_non_positive = tc;
      continue;
    }
    EXPECT_EQ(first_non_positive, 0.0) << "positive again below the limit";
    if (n > 0) {
      // Falling, and by no more than a little over the step before (the slope steepens
      // slowly towards the limit).
      const double drop = previous - mean;
      EXPECT_GT(drop, 0.0);
      if (n > 1) {
        EXPECT_LT(drop, 1.5 * previous_drop + 0.01);
      }
      previous_drop = drop;
    }
    previous = mean;
  }
  EXPECT_GE(first_non_positive, t_limit - 1e-9);
  EXPECT_LE(first_non_positive, t_limit + band);
}

// A two-phase zone that glides by its pressure drop: in the limit of many segments each strip
// of HTF meets one refrigerant temperature, so with NTU per unit area constant
// 1 = integral dh / (C eps (T_in - T_r(h))) and eps = 1 - exp(-UA/C).
TEST_F(SegmentExchanger, GlidingZoneMatchesTheStripIntegral) {
  const double ta = 273.15, tb = 271.15, t_in = 285.15, t_out = 279.15;
  const Sat a = saturation(ta), b = saturation(tb);
  const double ha = a.hl + 0.2 * (a.hv - a.hl), hb = b.hl + 0.9 * (b.hv - b.hl);
  const double c = (hb - ha) / (t_in - t_out);
  // Simpson's rule over T_r(h) at the linearly falling pressure.
  const int n = 200;
  double integral = 0.0;
  for (int i = 0; i <= n; ++i) {
    const double h = ha + (hb - ha) * i / n;
    const double p = a.p + (b.p - a.p) * i / n;
    const double weight = (i == 0 || i == n) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
    integral += weight / (t_in - ph_temperature(p, h));
  }
  integral *= (hb - ha) / n / 3.0;
  const double eps = integral / c;
  const double expected = (hb - ha) / (-c * std::log(1.0 - eps));

  double value = 0.0;
  std::int32_t failed = 0;
  CROSSFLOW_GLIDE_ZONE(pure.data(), ha, a.p, ta, hb, b.p, tb, t_in, c, value, failed, kRefinement);
  // Within the pass tolerance (ten times the refinement tolerance).
  EXPECT_EQ(failed, 0);
  EXPECT_NEAR(value, expected, 0.005);
  // No tolerance: all eight halvings run (256 segments) and the value closes in.
  double finest = 0.0;
  CROSSFLOW_GLIDE_ZONE(pure.data(), ha, a.p, ta, hb, b.p, tb, t_in, c, finest, failed, 0.0);
  EXPECT_EQ(failed, 0);
  EXPECT_NEAR(finest, expected, 0.001);

  // The same zone inside the model (the evaporator's two-phase zone, saturated outlet).
  Exchanger x{9, 11};
  x.set(9, ta, ha, a.p);
  x.set(10, tb, hb, b.p);
  x.set(11, tb, hb, b.p);
  EXPECT_NEAR(run(x, t_in, t_out).mean, expected, 0.005);

  // HTF entering inside the glide fails at once with a negative value.
  CROSSFLOW_GLIDE_ZONE(pure.data(), ha, a.p, ta, hb, b.p, tb, 273.0, c, value, failed, kRefinement);
  EXPECT_EQ(failed, kCycleTrue);
  EXPECT_LT(value, 0.0);

  // A stop request ends the zone before its first pass completes.
  stop_request.stop_flag.store(1);
  CROSSFLOW_GLIDE_ZONE(pure.data(), ha, a.p, ta, hb, b.p, tb, t_in, c, value, failed, kRefinement);
  EXPECT_EQ(value, -999.0);
  EXPECT_EQ(failed, kCycleTrue);
  stop_request.stop_flag.store(0);
}

}  // namespace
}  // namespace vapron
