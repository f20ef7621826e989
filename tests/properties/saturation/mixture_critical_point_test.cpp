// The true critical point of a mixture: R410A against its published value, a composition close
// to pure R32, both checked against the criticality conditions at constant T and V formed here
// from numerical derivatives of the fugacities, and where the bubble and dew lines meet; the
// pure fluid; the errors. The envelope state routine's refusals (the stored envelope itself
// comes from the tracer).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "properties/api.h"
#include "properties/saturation/phase_envelope.h"
#include "properties/storage.h"
#include "tests/properties/mixtures/mixture_support.h"
#include "tests/properties/saturation/mixture_two_phase_support.h"

namespace vapron {
namespace {

using Composition = std::array<double, kMaxComponents>;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Critical {
  double t = 0.0, p = 0.0, d = 0.0;
  int ierr = 0;
  std::string herr;
};

Critical critical_point(const Composition& x, double t, double p, double d) {
  Critical c;
  c.t = t;
  c.p = p;
  c.d = d;
  ErrorText herr;
  MIXTURE_CRITICAL_POINT(x.data(), c.t, c.p, c.d, c.ierr, herr);
  c.herr = std::string(herr.message());
  return c;
}

// ln f_i (kPa) of a binary at t for the amounts n in the volume v.
std::array<double, 2> ln_f(double t, double v, double n1, double n2) {
  const double n = n1 + n2;
  Composition x{n1 / n, n2 / n};
  std::array<double, kMaxComponents> f{};
  int ierr = 0;
  ErrorText herr;
  FUGACITY_TDX(t, n / v, x.data(), f.data(), ierr, herr);
  return {std::log(f[0]), std::log(f[1])};
}

// The criticality conditions of a binary at constant T and V (one mole in 1/d): the smaller
// eigenvalue of the matrix sqrt(x_i x_j) d ln f_i / dn_j, and the third derivative of the
// Helmholtz energy (over RT) along its eigenvector, both from central differences of FUGACITY_TDX.
struct Conditions {
  double lambda, cubic;
};

Conditions binary_conditions(const Composition& x, double t, double d) {
  const double v = 1.0 / d, h = 1e-5;
  const auto q_at = [&](double n1, double n2) {
    std::array<std::array<double, 2>, 2> q{};
    for (int j = 0; j < 2; ++j) {
      const auto up = ln_f(t, v, n1 + (j == 0 ? h : 0.0), n2 + (j == 1 ? h : 0.0));
      const auto dn = ln_f(t, v, n1 - (j == 0 ? h : 0.0), n2 - (j == 1 ? h : 0.0));
      for (int i = 0; i < 2; ++i) q[i][j] = (up[i] - dn[i]) / (2.0 * h);
    }
    return q;
  };
  const double r1 = std::sqrt(x[0]), r2 = std::sqrt(x[1]);
  const auto q = q_at(x[0], x[1]);
  const double b11 = x[0] * q[0][0], b22 = x[1] * q[1][1];
  const double b12 = 0.5 * r1 * r2 * (q[0][1] + q[1][0]);
  const double mean = 0.5 * (b11 + b22);
  const double lambda = mean - std::sqrt(0.25 * (b11 - b22) * (b11 - b22) + b12 * b12);
  // Eigenvector of the smaller eigenvalue, and the amounts' direction dn_i = r_i u_i.
  double u1 = b12, u2 = lambda - b11;
  const double norm = std::hypot(u1, u2);
  u1 /= norm;
  u2 /= norm;
  const double dn1 = r1 * u1, dn2 = r2 * u2, s = 1e-3;
  const auto form = [&](double sigma) {
    const auto qs = q_at(x[0] + sigma * dn1, x[1] + sigma * dn2);
    return dn1 * dn1 * qs[0][0] + dn1 * dn2 * (qs[0][1] + qs[1][0]) + dn2 * dn2 * qs[1][1];
  };
  return {lambda, (form(s) - form(-s)) / (2.0 * s)};
}

class CriticalPoint : public ::testing::Test {
 protected:
  void SetUp() override {
    const mixture_test::Result set =
        mixture_test::setup({"r32", "r125"}, std::string(VAPRON_FLUIDS) + "/HMX.bnc");
    ASSERT_EQ(set.ierr, 0) << set.herr;
  }
  static Critical from_estimate(const Composition& x) {
    double tc = 0.0, pc = 0.0, dc = 0.0;
    int ierr = 0;
    ErrorText herr;
    CRITICAL_PARAMETERS(x.data(), tc, pc, dc, ierr, herr);
    return critical_point(x, tc, pc, dc);
  }
};

// R410A (50/50 by mass, the check table's mole fractions): published 344.5 K and 4.90 MPa. The
// conditions vanish there; 0.2 K off the temperature they do not.
TEST_F(CriticalPoint, R410aAgainstThePublishedValue) {
  const Composition x = {0.6976146994, 0.3023853006};
  const Critical c = from_estimate(x);
  ASSERT_EQ(c.ierr, 0) << c.herr;
  EXPECT_NEAR(c.t, 344.5, 0.05);
  EXPECT_NEAR(c.p, 4900.0, 5.0);
  const Conditions at = binary_conditions(x, c.t, c.d);
  const Conditions off = binary_conditions(x, c.t + 0.2, c.d);
  // Measured: 1.2e-9 and 4.4e-7 at the point (the differences' noise), 8.8e-4 and 2.1e-3 off.
  EXPECT_LT(std::abs(at.lambda), 1e-6);
  EXPECT_LT(std::abs(at.cubic), 1e-5);
  EXPECT_GT(std::abs(off.lambda), 5e-4);
  EXPECT_GT(std::abs(off.cubic), 1e-3);
  // From a guess close by, the steps in T and P come to the same point.
  const Critical near = critical_point(x, c.t + 0.01, c.p + 1.0, c.d);
  ASSERT_EQ(near.ierr, 0) << near.herr;
  EXPECT_NEAR(near.t, c.t, 1e-4);
  EXPECT_NEAR(near.p, c.p, 0.01);
}

// The bubble and dew lines of R410A, followed with the density formulation of the two-phase
// solver from 330 K up to 0.005 K below the critical temperature, meet at the critical
// pressure: both pressures within 1 kPa of it, with equal fugacities all along.
TEST_F(CriticalPoint, BubbleAndDewLinesMeetThere) {
  const Composition x = {0.6976146994, 0.3023853006};
  const Critical c = from_estimate(x);
  ASSERT_EQ(c.ierr, 0) << c.herr;
  for (const double vf : {0.0, 1.0}) {
    SCOPED_TRACE(vf);
    two_phase_test::TwoPhase s = two_phase_test::solve(x, vf, 1, 330.0, 0.0, 2);
    ASSERT_EQ(s.ierr, 0) << s.herr;
    for (const double below : {10.0, 5.0, 2.0, 1.0, 0.5, 0.2, 0.05, 0.005}) {
      SCOPED_TRACE(below);
      two_phase_test::TwoPhase start = s;
      start.t = c.t - below;
      s = two_phase_test::satgv(x, vf, 0.0, 2, 1, 0, start);
      ASSERT_EQ(s.ierr, 0) << s.herr;
      EXPECT_LT(two_phase_test::fugacity_mismatch(s), 1e-9);
      EXPECT_LT(two_phase_test::mass_balance(x, vf, s), 1e-12);
      EXPECT_GT(s.dl, s.dv);
      EXPECT_LT(s.p, c.p);
    }
    EXPECT_NEAR(s.p, c.p, 1.0);
  }
}

// Close to pure R32 (351.255 K, 5782 kPa in our file) and to pure R125 (339.173 K, 3617.7 kPa)
// the critical line leaves the pure fluid's point with the mixture's slope; the pure
// composition returns the stored constants.
TEST_F(CriticalPoint, NearAndAtAPureFluid) {
  struct Case {
    const char* name;
    Composition x;
    int pure;
  };
  const Case cases[] = {{"0.999 R32", {0.999, 0.001}, 1}, {"0.999 R125", {0.001, 0.999}, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const Critical c = from_estimate(k.x);
    ASSERT_EQ(c.ierr, 0) << c.herr;
    EXPECT_NEAR(c.t, component_constants.tcrit[k.pure], 0.1);
    EXPECT_NEAR(c.p, component_constants.pcrit[k.pure], 10.0);
    const Conditions at = binary_conditions(k.x, c.t, c.d);
    EXPECT_LT(std::abs(at.lambda), 1e-6);
    EXPECT_LT(std::abs(at.cubic), 1e-5);
  }
  const Critical pure = critical_point({1.0, 0.0}, 300.0, 3000.0, 5.0);
  EXPECT_EQ(pure.ierr, 0);
  EXPECT_EQ(pure.t, component_constants.tcrit[1]);
  EXPECT_EQ(pure.p, component_constants.pcrit[1]);
  EXPECT_EQ(pure.d, component_constants.dcrit[1]);
}

// A far or unusable guess still reaches the point (the later attempts start from the
// estimate); bad compositions and a model without composition derivatives are refused, with
// the guess left as it came.
TEST_F(CriticalPoint, GuessesAndErrors) {
  const Composition x = {0.6976146994, 0.3023853006};
  const Critical reference = from_estimate(x);
  ASSERT_EQ(reference.ierr, 0) << reference.herr;
  struct Guess {
    double t, p, d;
  };
  for (const Guess& guess : {Guess{300.0, 3000.0, 5.0}, Guess{kNaN, kNaN, kNaN},
                             Guess{-1.0, 0.0, 0.0}, Guess{900.0, 90000.0, 30.0}}) {
    SCOPED_TRACE(guess.t);
    const Critical c = critical_point(x, guess.t, guess.p, guess.d);
    ASSERT_EQ(c.ierr, 0) << c.herr;
    EXPECT_NEAR(c.t, reference.t, 1e-4);
  }
  struct Case {
    const char* name;
    Composition x;
    int ierr;
    std::string message;
  };
  const Case cases[] = {
      {"sum 0.99999",
       {0.7, 0.29999},
       3,
       "[MIXTURE_CRITICAL_POINT error   3] mole fractions do not sum to 1"},
      {"not a number",
       {kNaN, 0.3},
       3,
       "[MIXTURE_CRITICAL_POINT error   3] composition must be mole fractions from 0 to 1"},
      {"negative",
       {1.2, -0.2},
       3,
       "[MIXTURE_CRITICAL_POINT error   3] composition must be mole fractions from 0 to 1"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const Critical c = critical_point(k.x, 340.0, 4800.0, 6.0);
    EXPECT_EQ(c.ierr, k.ierr);
    EXPECT_EQ(c.herr.substr(0, k.message.size()), k.message) << c.herr;
    EXPECT_EQ(c.t, 340.0);
    EXPECT_EQ(c.p, 4800.0);
    EXPECT_EQ(c.d, 6.0);
  }
  // A whole-fluid model without composition derivatives: every attempt ends in the phase
  // evaluation's error, which is returned.
  const ModelCode saved = eos_model_codes.heos;
  eos_model_codes.heos.assign("XYZ");
  const Critical c = critical_point(x, 340.0, 4800.0, 6.0);
  eos_model_codes.heos = saved;
  EXPECT_GT(c.ierr, 0);
  EXPECT_EQ(c.t, 340.0);
  EXPECT_EQ(c.p, 4800.0);
  EXPECT_EQ(c.d, 6.0);
}

// The envelope state routine refuses a side or given quantity it does not know and, without a
// stored envelope, any call.
TEST_F(CriticalPoint, EnvelopeStateRefusals) {
  struct Case {
    const char* name;
    int kph, icode, ready;
    double t;
    int ierr;
    std::string message;
  };
  const Case cases[] = {
      {"kph 3", 3, 1, 1, 300.0, 2, "[ENVELOPE_SATURATION_STATE error   2] kph must be 1"},
      {"icode 0", 1, 0, 1, 300.0, 2, "[ENVELOPE_SATURATION_STATE error   2] icode must be 1 to 5"},
      {"icode 6", 2, 6, 1, 300.0, 2, "[ENVELOPE_SATURATION_STATE error   2] icode must be 1 to 5"},
      {"no envelope", 1, 1, 0, 300.0, 3,
       "[ENVELOPE_SATURATION_STATE error   3] no phase envelope is stored"},
  };
  const PhaseEnvelopeTable saved = phase_envelope_table;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    phase_envelope_table.envelope_ready = k.ready;
    double t = k.t, p = 0.0, d = 0.0, h = 0.0, s = 0.0, di = 0.0;
    Composition xi{};
    int ierr = 0;
    ErrorText herr;
    ENVELOPE_SATURATION_STATE(k.kph, k.icode, 0, t, p, d, h, s, di, xi.data(), ierr, herr);
    EXPECT_EQ(ierr, k.ierr);
    EXPECT_EQ(std::string(herr.message()).substr(0, k.message.size()), k.message) << herr.message();
  }
  phase_envelope_table = saved;
}

}  // namespace
}  // namespace vapron
