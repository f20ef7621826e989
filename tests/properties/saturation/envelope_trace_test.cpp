// The envelope trace: its start, its steps and the states it keeps or rejects, with stand-ins
// for the mixture solvers that answer from a made-up envelope of known functions.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "properties/api.h"
#include "properties/saturation/mixture_saturation_services.h"
#include "properties/saturation/phase_envelope.h"
#include "properties/storage.h"
#include "tests/properties/saturation/envelope_support.h"

namespace vapron {
namespace {

using namespace envelope_test;

// What the stand-ins answer. The dew point at a pressure has the bulk density start_density
// (below 1 kPa the temperature cold_start instead of the envelope's, when that is set); the state
// at a bulk density D is the made-up envelope's, with the changes below.
struct Scenario {
  Envelope f;
  bool dew_fails = false;
  double cold_start = 0.0;  // K; 0: none
  double start_density = 4e-7;
  double fail_above = 1e9;  // the two-phase solver fails above this bulk density
  // Bulk densities [from, to) where the solver answers with something else.
  double nan_from = -1.0, nan_to = -1.0;      // ierr 0 and T not a number
  double near_from = -1.0, near_to = -1.0;    // the incipient density 0.5 % above the bulk one
  double jump_from = -1.0, jump_to = -1.0;    // the incipient density on another branch
  double lower_from = -1.0, lower_to = -1.0;  // a bulk density below the one asked for
  std::vector<double> dew_pressures;          // every dew-point call
  std::vector<double> bulk_densities;         // every two-phase call
  int flag_seen = -1;                         // the trace flag during the two-phase calls
};
Scenario* scenario = nullptr;

bool within(double d, double from, double to) { return d >= from && d < to; }

void fill_incipient(const Envelope& f, double d, double* x) {
  x[0] = f.x1(d);
  x[1] = f.x2(d);
}

void dew_stand_in(double& t, double& p, const double* z, int kph, int, double& d, double& dl,
                  double& dv, double* xl, double* xv, double& q, int& ierr, ErrorText& herr) {
  Scenario& s = *scenario;
  s.dew_pressures.push_back(p);
  ierr = s.dew_fails || kph != 4 ? 1 : 0;
  herr.assign(ierr != 0 ? "stand-in failed" : "");
  dv = d = s.start_density;
  t = s.cold_start > 0.0 && p < 1.0 ? s.cold_start : s.f.t(dv);
  dl = s.f.di(dv);
  fill_incipient(s.f, dv, xl);
  xv[0] = z[0];
  xv[1] = z[1];
  q = 1.0;
}

void state_stand_in(double& t, double& p, const double* z, double vf, double value, int,
                    int ityp, int, double& dl, double& dv, double* x, double* y, int& ierr,
                    ErrorText& herr) {
  Scenario& s = *scenario;
  s.bulk_densities.push_back(value);
  s.flag_seen = special_mixture_flags->envelope_trace_flag;
  ierr = 0;
  herr.blank();
  if (ityp != 6 || vf != 1.0 || value > s.fail_above || s.f.di(value) <= 0.0) {
    ierr = 1;
    herr.assign("stand-in failed");
    return;
  }
  dv = within(value, s.lower_from, s.lower_to) ? value - 0.5 : value;
  t = within(value, s.nan_from, s.nan_to) ? std::numeric_limits<double>::quiet_NaN()
                                          : s.f.t(value);
  p = s.f.p(value);
  dl = s.f.di(value);
  if (within(value, s.near_from, s.near_to)) dl = 1.005 * value;
  if (within(value, s.jump_from, s.jump_to)) dl = 3.0 * value;
  fill_incipient(s.f, value, x);
  y[0] = z[0];
  y[1] = z[1];
}

class EnvelopeTrace : public ::testing::Test {
 protected:
  void SetUp() override {
    set_up_r32_r125();
    MixtureSaturationServices& m = mixture_saturation_services();
    saved_ = m;
    m.bubble_dew_point = dew_stand_in;
    m.two_phase_state = state_stand_in;
    scenario = &s_;
    int ierr = 0;
    ErrorText herr;
    CRITICAL_PARAMETERS(kZ.data(), tc_, pc_, dc_, ierr, herr);
    double tmax = 0.0, dmax = 0.0;
    MODEL_LIMITS(ModelCode("EOS"), kZ.data(), tmin_, tmax, dmax, pmax_);
  }
  void TearDown() override {
    mixture_saturation_services() = saved_;
    scenario = nullptr;
    phase_envelope_table.envelope_ready = 0;
  }

  struct Outcome {
    int ierr = 0;
    std::string herr;
  };
  static Outcome trace(const Composition& z = kZ) {
    Outcome o;
    ErrorText herr;
    SATSPLN(z.data(), o.ierr, herr);
    o.herr = std::string(herr.message());
    return o;
  }
  static std::vector<double> stored_densities() {
    std::vector<double> d;
    const PhaseEnvelopeTable& e = phase_envelope_table;
    for (int k = 0; k < e.envelope_point_count; ++k)
      d.push_back(std::exp(e.columns->envelope_points[0][static_cast<std::size_t>(k)]));
    return d;
  }
  static bool stored_between(double from, double to) {
    for (double d : stored_densities())
      if (d > from && d < to) return true;
    return false;
  }

  Scenario s_;
  MixtureSaturationServices saved_;
  double tc_ = 0.0, pc_ = 0.0, dc_ = 0.0, tmin_ = 0.0, pmax_ = 0.0;
};

// Ideal-gas points at 1e-10 and 1e-8 mol/L below the first dew point, ten-fold steps to
// 0.01 mol/L, then steps of 0.1 mol/L, each point the solver's state; the trace stops where the
// solver gives no state and beyond four times the critical density.
TEST_F(EnvelopeTrace, StoresTheSolversStatesAlongRisingDensities) {
  const Outcome o = trace();
  ASSERT_EQ(o.ierr, 0) << o.herr;
  EXPECT_EQ(s_.flag_seen, 1);
  EXPECT_EQ(special_mixture_flags->envelope_trace_flag, 0);
  ASSERT_EQ(phase_envelope_table.envelope_ready, 1);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(phase_envelope_table.envelope_z[i], kZ[i]);
  const std::vector<double> expected = trace_densities(19.99);
  const std::vector<double> d = stored_densities();
  ASSERT_EQ(d.size(), expected.size());
  for (std::size_t k = 0; k < d.size(); ++k) EXPECT_NEAR(d[k], expected[k], 1e-12 * d[k]) << k;
  // Beyond the last state the solver fails up to 4 Dc.
  EXPECT_GT(s_.bulk_densities.back(), 4.0 * dc_);
  EXPECT_LT(s_.bulk_densities.back(), 4.0 * dc_ + 0.2);

  const PhaseEnvelopeTable& e = phase_envelope_table;
  auto at = [&](int col, std::size_t k) { return e.columns->envelope_points[col][k]; };
  double r = 0.0;
  MIXTURE_GAS_CONSTANT(kZ.data(), r);
  const double t0 = s_.f.t(4e-7);
  for (std::size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    EXPECT_DOUBLE_EQ(at(kT, k), std::log(t0));
    EXPECT_DOUBLE_EQ(at(kP, k), std::log(r * t0 * expected[k]));
    EXPECT_DOUBLE_EQ(at(kDi, k), std::log(s_.f.di(4e-7)));
  }
  EXPECT_DOUBLE_EQ(at(kP, 2), std::log(0.001));  // the start pressure of the first dew point
  for (std::size_t k = 8; k < d.size(); k += 37) {
    SCOPED_TRACE(d[k]);
    EXPECT_DOUBLE_EQ(at(kT, k), std::log(s_.f.t(d[k])));
    EXPECT_DOUBLE_EQ(at(kP, k), std::log(s_.f.p(d[k])));
    EXPECT_DOUBLE_EQ(at(1, k), std::log(s_.f.x1(d[k])));
    double h = 0.0, sv = 0.0;
    ENTHALPY_TDX(s_.f.t(d[k]), d[k], kZ.data(), h);
    ENTROPY_TDX(s_.f.t(d[k]), d[k], kZ.data(), sv);
    EXPECT_NEAR(at(kH, k), h, 1e-12 * std::abs(h));
    EXPECT_NEAR(at(kS, k), sv, 1e-12 * std::abs(sv));
  }
  // The extremes of the made-up envelope, found on the traced splines.
  const PhaseEnvelopeExtremes& x = *phase_envelope_extremes;
  EXPECT_EQ(x.maxcondentherm_failed, 0);
  EXPECT_NEAR(x.maxcondentherm.d, 4.0, 1e-5);
  EXPECT_NEAR(x.maxcondentherm.t, 344.5, 1e-6);
  EXPECT_NEAR(x.maxcondenbar.d, 6.0, 1e-5);
  EXPECT_NEAR(x.maxcondenbar.p, 4900.0, 1e-6 * 4900.0);
  EXPECT_EQ(x.critical_point_known, 1);
  EXPECT_NEAR(x.envelope_critical_point.d, 5.5, 1e-5);
}

// The start pressure rises ten-fold while the dew point lies below 0.95 of the model's lowest
// temperature; without any dew point below the model's highest pressure the trace fails.
TEST_F(EnvelopeTrace, StartPressureRisesUntilTheDewPointIsInRange) {
  s_.cold_start = 0.9 * tmin_;
  Outcome o = trace();
  ASSERT_EQ(o.ierr, 0) << o.herr;
  const std::vector<double> tries = {0.001, 0.01, 0.1, 1.0};
  ASSERT_GE(s_.dew_pressures.size(), tries.size());
  for (std::size_t k = 0; k < tries.size(); ++k)
    EXPECT_NEAR(s_.dew_pressures[k], tries[k], 1e-12 * tries[k]);
  EXPECT_NEAR(phase_envelope_table.columns->envelope_points[kP][2], std::log(1.0), 1e-12);

  s_ = Scenario{};
  s_.dew_fails = true;
  o = trace();
  EXPECT_EQ(o.ierr, 1);
  EXPECT_EQ(o.herr, "[SATSPLN error 1] saturation routine failed in calculating initial state");
  EXPECT_EQ(phase_envelope_table.envelope_ready, 0);
  EXPECT_EQ(special_mixture_flags->envelope_trace_flag, 0);
  ASSERT_FALSE(s_.dew_pressures.empty());
  EXPECT_LT(s_.dew_pressures.back(), pmax_);
  EXPECT_GE(10.0 * s_.dew_pressures.back(), pmax_);
  EXPECT_TRUE(s_.bulk_densities.empty());
}

// Twenty points make an envelope, nineteen do not.
TEST_F(EnvelopeTrace, TwentyPointsAtLeast) {
  struct Case {
    double fail_above;
    int ierr, count, ready;
  };
  // 2 ideal-gas points, 4e-7 .. 0.04 (6), then 0.14, 0.24, ...
  const Case cases[] = {{1.15, 2, 0, 0}, {1.25, 0, 20, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fail_above);
    s_ = Scenario{};
    s_.fail_above = c.fail_above;
    const Outcome o = trace();
    EXPECT_EQ(o.ierr, c.ierr);
    if (c.ierr != 0) {
      EXPECT_EQ(o.herr, "[SATSPLN error 2] saturation routine failed");
    }
    EXPECT_EQ(phase_envelope_table.envelope_point_count, c.count);
    EXPECT_EQ(phase_envelope_table.envelope_ready, c.ready);
  }
}

// States the trace does not keep: not a number, a bulk density below the last point's, more
// than three in a row whose two densities lie within 1 %, and near the critical density a jump
// of the incipient density against the slope of the points before.
TEST_F(EnvelopeTrace, RejectsStatesOffTheEnvelope) {
  s_.nan_from = 1.0;
  s_.nan_to = 1.3;
  s_.lower_from = 1.7;
  s_.lower_to = 1.9;
  s_.near_from = 2.0;
  s_.near_to = 3.0;
  s_.jump_from = dc_;
  s_.jump_to = dc_ + 0.3;
  const Outcome o = trace();
  ASSERT_EQ(o.ierr, 0) << o.herr;
  const PhaseEnvelopeTable& e = phase_envelope_table;
  for (int j = 0; j <= kS; ++j)
    for (int k = 0; k < e.envelope_point_count; ++k)
      ASSERT_TRUE(std::isfinite(e.columns->envelope_points[j][static_cast<std::size_t>(k)]))
          << j << k;
  const std::vector<double> d = stored_densities();
  for (std::size_t k = 1; k < d.size(); ++k) ASSERT_GT(d[k], d[k - 1]);
  EXPECT_FALSE(stored_between(1.0, 1.3));
  EXPECT_FALSE(stored_between(1.7, 1.9));
  EXPECT_TRUE(stored_between(2.0, 2.3));  // three of them
  EXPECT_FALSE(stored_between(2.3, 3.0));
  EXPECT_TRUE(stored_between(3.0, 3.1));
  EXPECT_FALSE(stored_between(dc_, dc_ + 0.3));
  EXPECT_TRUE(stored_between(dc_ + 0.3, dc_ + 0.45));
}

// Compositions that are no mixture state: refused before any solver call; a pure fluid has no
// envelope and is no error. Either way no envelope is left stored.
TEST_F(EnvelopeTrace, CompositionsWithoutAnEnvelope) {
  struct Case {
    const char* what;
    Composition z;
    int ierr;
  };
  const Case cases[] = {
      {"not a number", {std::nan(""), 0.5}, 3},
      {"negative", {1.2, -0.2}, 3},
      {"sum 0.9", {0.6, 0.3}, 3},
      {"pure second component", {0.0, 1.0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    phase_envelope_table.envelope_ready = 1;
    s_ = Scenario{};
    const Outcome o = trace(c.z);
    EXPECT_EQ(o.ierr, c.ierr);
    if (c.ierr == 3) {
      EXPECT_EQ(o.herr,
                "[SATSPLN error 3] mole fractions not finite, negative or not summing to 1");
    }
    EXPECT_EQ(phase_envelope_table.envelope_ready, 0);
    EXPECT_TRUE(s_.dew_pressures.empty());
    EXPECT_EQ(special_mixture_flags->envelope_trace_flag, 0);
  }
}

}  // namespace
}  // namespace vapron
