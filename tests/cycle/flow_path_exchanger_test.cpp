// The counter-flow and parallel-flow exchanger model on hand-built R134a states, against an
// independent recomputation of the HTF profile and the zones' log means, hand-worked values
// and a fine quadrature of a gliding zone.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "cycle/api.h"
#include "cycle/records.h"
#include "properties/api.h"
#include "tests/cycle/cycle_fixtures.h"

namespace vapron {
namespace {

using Comp = std::array<double, kMaxComponents>;
using Row = std::array<double, kStatePoints>;
constexpr double kTolerance = 0.0005000000237487257;
constexpr Comp kPure = {1.0};

struct States {
  Row t{}, h{}, p{};
  void set(int k, double tk, double hk, double pk) {
    const auto i = static_cast<std::size_t>(k - 1);
    t[i] = tk;
    h[i] = hk;
    p[i] = pk;
  }
};

struct Result {
  double mean = -1.0, liquid = -1.0, vapour = -1.0;
};

Result run(const States& s, int first, int last, double t_in, double t_out, int arrangement,
           double imposed = 5.0, const Comp& z = kPure) {
  Result r;
  FLOWPATH_EXCHANGER_MODEL(imposed, z.data(), first, last, s.t.data(), s.h.data(), s.p.data(),
                           t_in, t_out, r.mean, r.liquid, r.vapour, kTolerance, arrangement);
  return r;
}

// The independent figures: HTF linear in refrigerant enthalpy, zone log means, and the
// conductance shares of the vapour and liquid zones.
struct Expected {
  double mean = 0.0;
  std::vector<double> zone_mean, zone_duty;
};

Expected recompute(const States& s, int first, int last, double t_in, double t_out,
                   bool parallel) {
  const auto at = [](const Row& r, int k) { return r[static_cast<std::size_t>(k - 1)]; };
  const double t_start = parallel ? t_in : t_out;
  const double t_end = parallel ? t_out : t_in;
  const double q = at(s.h, last) - at(s.h, first);
  const double sign = first == 4 ? -1.0 : 1.0;
  const auto htf = [&](int k) { return t_start + (t_end - t_start) * (at(s.h, k) - at(s.h, first)) / q; };
  Expected e;
  double sum = 0.0;
  for (int k = first; k < last; ++k) {
    const double a = sign * (htf(k) - at(s.t, k));
    const double b = sign * (htf(k + 1) - at(s.t, k + 1));
    const double lmtd = (a - b) / std::log(a / b);
    const double duty = (at(s.h, k + 1) - at(s.h, k)) / q;
    e.zone_mean.push_back(lmtd);
    e.zone_duty.push_back(duty);
    sum += duty / lmtd;
  }
  e.mean = 1.0 / sum;
  return e;
}

class FlowPathExchanger : public ::testing::Test {
 protected:
  void SetUp() override {
    setup_test::no_pending_requests();
    const setup_test::Result r = setup_test::setup({setup_test::fluid("r134a.fld")});
    ASSERT_EQ(r.ierr, 0) << r.herr;
    // Evaporator at 275 K: inlet from liquid at 315 K, saturated vapour, 3 K superheat.
    pe_ = saturation(te_, 2).p;
    const Sat liquid_315 = saturation(315.0, 1);
    evaporator_.set(9, te_, enthalpy(315.0, liquid_315.dl), pe_);
    evaporator_.set(10, te_, enthalpy(te_, saturation(te_, 2).dv), pe_);
    evaporator_.set(11, te_ + 3.0, flash_enthalpy(te_ + 3.0, pe_), pe_);
    // Condenser at 315 K: 20 K superheat, both saturated states, 5 K subcooling.
    const double pc = liquid_315.p;
    condenser_.set(4, 335.0, flash_enthalpy(335.0, pc), pc);
    condenser_.set(5, 315.0, enthalpy(315.0, liquid_315.dv), pc);
    condenser_.set(6, 315.0, enthalpy(315.0, liquid_315.dl), pc);
    condenser_.set(7, 310.0, flash_enthalpy(310.0, pc), pc);
  }

  struct Sat {
    double p = 0, dl = 0, dv = 0;
  };
  static Sat saturation(double t, int kph) {
    Sat s;
    Comp xl{}, xv{};
    int ierr = 0;
    ErrorText herr;
    SATT(t, kPure.data(), kph, s.p, s.dl, s.dv, xl.data(), xv.data(), ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.view();
    return s;
  }
  static double enthalpy(double t, double d) {
    double h = 0;
    ENTHALPY_TDX(t, d, kPure.data(), h);
    return h;
  }
  static double flash_enthalpy(double t, double p) {
    Comp x{}, y{};
    double d, dl, dv, q, e, h, s, cv, cp, w;
    int ierr = 0;
    ErrorText herr;
    TPFLSH(t, p, kPure.data(), d, dl, dv, x.data(), y.data(), q, e, h, s, cv, cp, w, ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.view();
    return h;
  }

  const double te_ = 275.0;
  double pe_ = 0.0;
  States evaporator_, condenser_;
};

TEST_F(FlowPathExchanger, MeanDifferenceAndSharesMatchRecomputation) {
  struct Case {
    const char* name;
    bool condenser;
    double t_in, t_out;
    int arrangement;
    bool glide;
  };
  // A pure fluid set up takes the plain log mean whatever composition array it is handed.
  const Case cases[] = {
      {"evaporator counter-flow", false, 285.0, 280.0, 1, false},
      {"evaporator parallel flow", false, 285.0, 280.0, 2, false},
      {"condenser counter-flow", true, 300.0, 308.0, 1, false},
      {"condenser parallel flow", true, 300.0, 308.0, 2, false},
      {"condenser, code 0 is counter-flow", true, 300.0, 308.0, 0, false},
      {"evaporator counter-flow, segmented", false, 285.0, 280.0, 1, true},
      {"condenser parallel flow, segmented", true, 300.0, 308.0, 2, true},
  };
  const Comp mixture = {0.5, 0.5};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const States& s = c.condenser ? condenser_ : evaporator_;
    const int first = c.condenser ? 4 : 9;
    const int last = c.condenser ? 7 : 11;
    const Result r =
        run(s, first, last, c.t_in, c.t_out, c.arrangement, 5.0, c.glide ? mixture : kPure);
    const Expected e = recompute(s, first, last, c.t_in, c.t_out, c.arrangement == 2);
    // The segmented zone takes its inner temperatures from flashes.
    const double tolerance = c.glide ? 1e-6 : 1e-9;
    EXPECT_NEAR(r.mean, e.mean, tolerance * e.mean);
    // The vapour zone is zone 1 of the condenser, zone 2 of the evaporator.
    const std::size_t v = c.condenser ? 0 : 1;
    EXPECT_NEAR(r.vapour, e.zone_duty[v] * e.mean / e.zone_mean[v], tolerance);
    EXPECT_NEAR(r.liquid, c.condenser ? e.zone_duty[2] * e.mean / e.zone_mean[2] : 0.0,
                tolerance);
  }
  // The arrangement exchanges the HTF ends, so the two figures must differ.
  EXPECT_GT(std::fabs(run(evaporator_, 9, 11, 285.0, 280.0, 1).mean -
                      run(evaporator_, 9, 11, 285.0, 280.0, 2).mean),
            0.05);
}

TEST_F(FlowPathExchanger, IsothermalZoneGivesPlainLogMean) {
  // Saturated outlet: the vapour zone carries no duty and takes no part.
  States s = evaporator_;
  s.set(11, s.t[9], s.h[9], pe_);
  struct Case {
    double t_in, t_out, expected;
  };
  const Case cases[] = {
      {285.0, 280.0, 5.0 / std::log(2.0)},  // end differences 10 K and 5 K
      {285.0, 285.0, 10.0},                  // no HTF change: equal end differences
  };
  for (const Case& c : cases) {
    for (int arrangement : {1, 2}) {
      SCOPED_TRACE(std::to_string(c.t_out) + " arrangement " + std::to_string(arrangement));
      const Result r = run(s, 9, 11, c.t_in, c.t_out, arrangement);
      EXPECT_NEAR(r.mean, c.expected, 1e-9);
      EXPECT_EQ(r.vapour, 0.0);
    }
  }
}

TEST_F(FlowPathExchanger, TemperatureCrossGivesNoPositiveMean) {
  struct Case {
    const char* name;
    bool condenser;
    double t_in, t_out;
  };
  const Case cases[] = {
      {"evaporator HTF leaving below the evaporating temperature", false, 285.0, 274.0},
      {"condenser HTF leaving above the condensing temperature", true, 300.0, 318.0},
  };
  for (const Case& c : cases) {
    for (int arrangement : {1, 2}) {
      SCOPED_TRACE(std::string(c.name) + " arrangement " + std::to_string(arrangement));
      const Result r = c.condenser ? run(condenser_, 4, 7, c.t_in, c.t_out, arrangement)
                                   : run(evaporator_, 9, 11, c.t_in, c.t_out, arrangement);
      EXPECT_LE(r.mean, 0.0);
      EXPECT_TRUE(std::isfinite(r.vapour));
      EXPECT_TRUE(std::isfinite(r.liquid));
    }
  }
}

TEST_F(FlowPathExchanger, CondenserVapourShareEdgeCases) {
  // Saturated inlet: zone 1 is dropped and has no share.
  States saturated = condenser_;
  saturated.set(4, saturated.t[4], saturated.h[4], saturated.p[4]);
  EXPECT_EQ(run(saturated, 4, 7, 300.0, 308.0, 1).vapour, 0.0);
  // HTF leaving at the inlet temperature in counter-flow: zone 1's mean difference is 0, so the
  // share is the desuperheating duty fraction.
  const Result r = run(condenser_, 4, 7, 300.0, 335.0, 1);
  const Row& h = condenser_.h;
  EXPECT_NEAR(r.vapour, (h[3] - h[4]) / (h[3] - h[6]), 1e-12);
  EXPECT_LE(r.mean, 0.0);
}

// A pressure drop along the zone makes the refrigerant temperature glide; with no tolerance the
// refinement runs its seven passes (128 segments) and meets a fine quadrature of the zone.
TEST_F(FlowPathExchanger, GlideZoneRefinesToItsBoundAndMeetsQuadrature) {
  const Row& h = evaporator_.h;
  const double p_end = pe_ - 40.0;
  double t_end = 0.0, dl = 0.0, dv = 0.0;
  Comp xl{}, xv{};
  int ierr = 0;
  ErrorText herr;
  SATP(p_end, kPure.data(), 2, t_end, dl, dv, xl.data(), xv.data(), ierr, herr);
  ASSERT_EQ(ierr, 0);
  // Ends short of saturated vapour, so that the whole zone stays two-phase at either pressure.
  const double h_end = h[8] + 0.8 * (h[9] - h[8]);
  const double htf_start = 285.0, htf_end = 280.0;
  double value = 0.0;
  std::int32_t failed = kCycleFalse;
  FLOWPATH_GLIDE_ZONE(5.0, kPure.data(), h[8], pe_, te_, h_end, p_end, t_end, htf_end, htf_start,
                      value, failed, 0.0);
  ASSERT_EQ(failed, kCycleFalse);
  // Simpson's rule on 1/difference over the zone's fraction u.
  constexpr int n = 2048;
  double integral = 0.0;
  for (int i = 0; i <= n; ++i) {
    const double u = static_cast<double>(i) / n;
    double t = 0.0;
    SATP(pe_ + u * (p_end - pe_), kPure.data(), 2, t, dl, dv, xl.data(), xv.data(), ierr, herr);
    const double weight = i == 0 || i == n ? 1.0 : i % 2 == 1 ? 4.0 : 2.0;
    integral += weight / (htf_start + u * (htf_end - htf_start) - t);
  }
  integral /= 3.0 * n;
  EXPECT_NEAR(value, 1.0 / integral, 1e-5);
  EXPECT_GT(std::fabs(value - 5.0 / std::log(2.0)), 0.05);  // the glide does matter
}

// Two-phase zones at constant pressure in the gliding evaluation. With the HTF linear in
// enthalpy the segments' harmonic mean of log means is exactly the plain log mean. HTF crossing
// the refrigerant halfway ends the refinement in pass 2 with end differences 5, 3, 1, -1, -3 K,
// so two failed segments give (-1 - 3) / 4. A flag already set by an earlier zone stays set and
// leaves only the (here absent) shortfalls.
TEST_F(FlowPathExchanger, GlideZoneAtConstantPressure) {
  struct Case {
    const char* name;
    double htf_end, htf_start;
    std::int32_t failed_before;
    double expected;
  };
  const Case cases[] = {
      {"plain log mean", 280.0, 285.0, kCycleFalse, 5.0 / std::log(2.0)},
      {"crossing halfway", 272.0, 280.0, kCycleFalse, -1.0},
      {"earlier zone failed", 280.0, 285.0, kCycleTrue, 0.0},
  };
  const Row& h = evaporator_.h;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double value = 0.0;
    std::int32_t failed = c.failed_before;
    FLOWPATH_GLIDE_ZONE(5.0, kPure.data(), h[8], pe_, te_, h[9], pe_, te_, c.htf_end,
                        c.htf_start, value, failed, kTolerance);
    EXPECT_EQ(failed, c.expected > 0.0 ? kCycleFalse : kCycleTrue);
    EXPECT_NEAR(value, c.expected, 1e-6);
  }
}

class FlowPathErrors : public FlowPathExchanger {
 protected:
  cycle_test::TemporaryLog log_;
  std::string log_text() { return log_.text(); }
};

TEST_F(FlowPathErrors, UnusableExchangerIsLoggedAndCannotReachTheStates) {
  States flat = evaporator_;
  flat.set(11, flat.t[8], flat.h[8], pe_);
  flat.set(10, flat.t[8], flat.h[8], pe_);
  States nan_state = evaporator_;
  nan_state.set(10, std::nan(""), nan_state.h[9], pe_);
  struct Case {
    const char* name;
    const States* s;
    int first, last;
    const char* message;
  };
  const Case cases[] = {
      {"no enthalpy change", &flat, 9, 11, "[FLOWPATH error 2]"},
      {"five points", &evaporator_, 9, 13, "[FLOWPATH error 1]"},
      {"one point", &evaporator_, 9, 9, "[FLOWPATH error 1]"},
      {"point 0", &evaporator_, 0, 2, "[FLOWPATH error 1]"},
      {"not finite", &nan_state, 9, 11, "[FLOWPATH error 1]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.recreate();
    const Result r = run(*c.s, c.first, c.last, 285.0, 280.0, 1);
    EXPECT_EQ(r.mean, 0.0);
    EXPECT_EQ(r.vapour, 0.0);
    EXPECT_EQ(r.liquid, 0.0);
    EXPECT_NE(log_text().find(c.message), std::string::npos);
  }
}

TEST_F(FlowPathErrors, EntropyGeneration) {
  // 60 J released by the refrigerant while its entropy falls by 0.2 J/K; HTF 300 K -> 310 K.
  const double htf_k = 6.0 * std::log(310.0 / 300.0);
  struct Case {
    std::int32_t units;
    double t_in, t_out, htf_change;
  };
  const Case cases[] = {
      {2, 300.0, 310.0, htf_k},
      {1, 26.85, 36.85, htf_k},
      {0, 80.33, 98.33, 60.0 / 18.0 * std::log(310.0 / 300.0)},
      {2, 300.0, 300.0, 60.0 / 300.0},  // no HTF change: heat over the HTF temperature
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    double generation = 0.0, htf = 0.0;
    EXCHANGER_ENTROPY_GENERATION(c.units, 100.0, 40.0, 0.5, 0.3, c.t_in, c.t_out, generation,
                                 htf);
    EXPECT_NEAR(htf, c.htf_change, 1e-12);
    EXPECT_NEAR(generation, c.htf_change - 0.2, 1e-12);
  }
  double generation = 1.0, htf = 1.0;
  EXCHANGER_ENTROPY_GENERATION(2, 100.0, 40.0, 0.5, 0.3, 0.0, 310.0, generation, htf);
  EXPECT_EQ(generation, 0.0);
  EXPECT_EQ(htf, 0.0);
  EXPECT_NE(log_text().find("[FLOWPATH error 4]"), std::string::npos);
}

namespace blend_glide {

// Two-phase temperature of the blend set up at (p, h).
double flash_temperature(double p, double h, const Comp& z) {
  Comp x{}, y{};
  double t = 0, d = 0, dl = 0, dv = 0, q = 0, e = 0, s = 0, cv = 0, cp = 0, w = 0;
  int ierr = 0;
  ErrorText herr;
  PHFLSH(p, h, z.data(), t, d, dl, dv, x.data(), y.data(), q, e, s, cv, cp, w, ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.view();
  return t;
}

}  // namespace blend_glide

// Blends of R32/R125/R134a whose R125 and R134a make a glide of several kelvin: the two-phase
// zone must take the gliding evaluation whatever the first fraction is (a near-zero first
// fraction once sent it to the plain log mean of its end temperatures). The model's mean
// difference is checked against a Simpson quadrature of the two-phase zone at constant
// pressure plus the closed-form vapour zone.
TEST(FlowPathBlend, TwoPhaseZoneGlidesWhateverTheFirstFraction) {
  setup_test::no_pending_requests();
  const setup_test::Result r = setup_test::setup(
      {setup_test::fluid("r32.fld"), setup_test::fluid("r125.fld"), setup_test::fluid("r134a.fld")});
  ASSERT_EQ(r.ierr, 0) << r.herr;
  const Comp cases[] = {{0.0005, 0.4995, 0.5}, {1e-9, 0.5, 0.5 - 1e-9}, {0.3, 0.3, 0.4}};
  const double p = 350.0, htf_in = 285.0, htf_out = 280.0;
  for (const Comp& z : cases) {
    SCOPED_TRACE(z[0]);
    Comp x{}, y{};
    double t = 0, d = 0, dl = 0, dv = 0, e = 0, h = 0, s = 0, cv = 0, cp = 0, w = 0;
    int ierr = 0;
    ErrorText herr;
    States st;
    PQFLSH(p, 0.2, z.data(), 1, t, d, dl, dv, x.data(), y.data(), e, h, s, cv, cp, w, ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.view();
    st.set(9, t, h, p);
    PQFLSH(p, 1.0, z.data(), 1, t, d, dl, dv, x.data(), y.data(), e, h, s, cv, cp, w, ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.view();
    st.set(10, t, h, p);
    const double t11 = t + 3.0;
    double q = 0;
    TPFLSH(t11, p, z.data(), d, dl, dv, x.data(), y.data(), q, e, h, s, cv, cp, w, ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.view();
    st.set(11, t11, h, p);
    ASSERT_GT(st.t[9] - st.t[8], 2.0);  // a real glide across the zone

    Result m;
    FLOWPATH_EXCHANGER_MODEL(5.0, z.data(), 9, 11, st.t.data(), st.h.data(), st.p.data(),
                             htf_in, htf_out, m.mean, m.liquid, m.vapour, 0.0, 1);
    // Counter-flow: HTF outlet at point 9, inlet at point 11, linear in enthalpy.
    const double q_total = st.h[10] - st.h[8];
    const auto htf = [&](double hk) { return htf_out + (htf_in - htf_out) * (hk - st.h[8]) / q_total; };
    constexpr int n = 256;
    double integral = 0.0;
    for (int i = 0; i <= n; ++i) {
      const double hk = st.h[8] + (st.h[9] - st.h[8]) * i / n;
      const double weight = i == 0 || i == n ? 1.0 : i % 2 == 1 ? 4.0 : 2.0;
      integral += weight / (htf(hk) - blend_glide::flash_temperature(p, hk, z));
    }
    integral /= 3.0 * n;
    const double duty1 = (st.h[9] - st.h[8]) / q_total, duty2 = 1.0 - duty1;
    const double a = htf(st.h[9]) - st.t[9], b = htf(st.h[10]) - st.t[10];
    const double vapour_mean = (a - b) / std::log(a / b);
    const double expected = 1.0 / (duty1 * integral + duty2 / vapour_mean);
    EXPECT_NEAR(m.mean, expected, 1e-4 * expected);
    // The plain log mean of the zone's end temperatures is measurably off.
    const double a1 = htf(st.h[8]) - st.t[8];
    const double plain = 1.0 / (duty1 * std::log(a1 / a) / (a1 - a) + duty2 / vapour_mean);
    EXPECT_GT(std::fabs(plain - expected), 1e-3 * expected);
  }
}

}  // namespace
}  // namespace vapron
