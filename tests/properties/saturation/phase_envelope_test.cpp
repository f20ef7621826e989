// The envelope's splines, their root search and the extreme points, on a table filled from
// known functions of the bulk density; and what the critical estimate, MAXT and MAXP take
// from a stored envelope.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/saved_state.h"
#include "properties/api.h"
#include "properties/saturation/phase_envelope.h"
#include "properties/storage.h"
#include "tests/properties/saturation/envelope_support.h"

namespace vapron {
namespace {

using namespace envelope_test;

class PhaseEnvelope : public ::testing::Test {
 protected:
  void SetUp() override { set_up_r32_r125(); }

  // Fills the table from f at the densities and stores it as the envelope of z.
  void fill(const Envelope& f, const std::vector<double>& d, const Composition& z = kZ) {
    PhaseEnvelopeTable& e = phase_envelope_table;
    ASSERT_NE(e.storage(), nullptr);
    for (std::size_t k = 0; k < d.size(); ++k) {
      const double v = d[k];
      const double row[] = {std::log(v),
                            std::log(f.x1(v)),
                            std::log(f.x2(v)),
                            std::log(f.t(v)),
                            std::log(f.p(v)),
                            std::log(f.di(v)),
                            f.h(v),
                            f.s(v)};
      for (std::size_t j = 0; j < 8; ++j) e.columns->envelope_points[j][k] = row[j];
    }
    ASSERT_TRUE(finish_envelope(z.data(), static_cast<int>(d.size()), kTc, kPc, kDc));
  }

  static constexpr double kTc = 345.0, kPc = 4900.0, kDc = 6.0;  // a critical estimate
};

// Every column between the knots against its function: above 1 mol/L the steps of 0.1 mol/L
// are at most 0.1 in ln D, where a cubic spline's error (5/384 h^4 times the fourth derivative
// in ln D) is below 1e-6 of these functions; at the interior knots the stored values
// themselves.
TEST_F(PhaseEnvelope, SplinesFollowTheirColumns) {
  const Envelope f;
  const std::vector<double> d = trace_densities(15.0);
  fill(f, d);
  EXPECT_EQ(phase_envelope_table.envelope_point_count, static_cast<int>(d.size()));
  struct Column {
    int icol;
    double (Envelope::*of)(double) const;
  };
  const Column columns[] = {{1, &Envelope::x1}, {2, &Envelope::x2},   {kT, &Envelope::t},
                            {kP, &Envelope::p}, {kDi, &Envelope::di}, {kH, &Envelope::h},
                            {kS, &Envelope::s}};
  for (const Column& c : columns) {
    SCOPED_TRACE(c.icol);
    for (std::size_t k = 1; k + 1 < d.size(); ++k) {
      const Value at = splnval(c.icol, 0, d[k]);
      ASSERT_EQ(at.ierr, 0) << at.herr;
      EXPECT_NEAR(at.v, (f.*c.of)(d[k]), 1e-12 * std::abs((f.*c.of)(d[k])));
    }
    for (double v = 1.03; v < 14.4; v += 0.37) {
      const Value mid = splnval(c.icol, 0, v);
      ASSERT_EQ(mid.ierr, 0) << mid.herr;
      EXPECT_NEAR(mid.v, (f.*c.of)(v), 3e-7 * std::abs((f.*c.of)(v))) << v;
    }
  }
}

// Modes 1 and 2: differences over 0.001 mol/L of the returned quantity, against the analytic
// derivatives; at or below 0.001 mol/L the stencil runs forward (D, D+0.001, D+0.002).
TEST_F(PhaseEnvelope, DerivativesOfTheReturnedQuantity) {
  const Envelope f;
  fill(f, trace_densities(15.0));
  for (double v : {0.8, 2.5, 4.0, 6.3, 11.0}) {
    SCOPED_TRACE(v);
    const Value d1 = splnval(kT, 1, v), d2 = splnval(kT, 2, v);
    ASSERT_EQ(d1.ierr, 0) << d1.herr;
    ASSERT_EQ(d2.ierr, 0) << d2.herr;
    // A spline's slope is one order and its curvature two orders less accurate than its value.
    EXPECT_NEAR(d1.v, f.dt(v), 1e-5 * std::max(1.0, std::abs(f.dt(v))));
    EXPECT_NEAR(d2.v, f.d2t(v), 3e-3 * std::abs(f.d2t(v)));
  }
  // The plain columns: h = 1000 D, s = 10 + D^2.
  EXPECT_NEAR(splnval(kH, 1, 3.0).v, 1000.0, 1e-6 * 1000.0);
  EXPECT_NEAR(splnval(kS, 2, 3.0).v, 2.0, 3e-3 * 2.0);
  // Forward stencil near zero density: the difference of the values at D and D + 0.002.
  const double v = 0.0005;
  const Value fwd = splnval(kT, 1, v);
  ASSERT_EQ(fwd.ierr, 0) << fwd.herr;
  EXPECT_DOUBLE_EQ(fwd.v, (splnval(kT, 0, v + 0.002).v - splnval(kT, 0, v).v) / 0.002);
}

TEST_F(PhaseEnvelope, TableRangeAndBadArguments) {
  const Envelope f;
  const std::vector<double> d = trace_densities(15.0);
  fill(f, d);
  EXPECT_NEAR(splnval(0, -1, 0.0).v, 1e-10, 1e-24);
  EXPECT_NEAR(splnval(0, -2, 0.0).v, d.back(), 1e-14 * d.back());
  struct Case {
    const char* what;
    int icol, mode;
    double d;
    int ierr;
    double value;
    const char* herr;
  };
  const Case cases[] = {
      {"above the table, ln T", kT, 0, 16.0, 192, 1.0, "[CSPLNVAL error 192] x is out of range"},
      {"above the table, h", kH, 0, 16.0, 192, 0.0, "[CSPLNVAL error 192] x is out of range"},
      {"below the table", kT, 0, 1e-11, 192, 1.0, "[CSPLNVAL error 192] x is out of range"},
      {"stencil beyond the top", kT, 1, d.back(), 192, -1.0, "[CSPLNVAL error 192]"},
      {"zero density", kT, 0, 0.0, 3, 300.0, "[SPLNVAL error 3] density not positive"},
      {"negative density", kT, 1, -1.0, 3, 300.0, "[SPLNVAL error 3] density not positive"},
      {"NaN density", kT, 0, std::nan(""), 3, 300.0, "[SPLNVAL error 3] density not positive"},
      {"column 0", 0, 0, 1.0, 2, 300.0, "[SPLNVAL error 2] column or mode out of range"},
      {"column past s", kS + 1, 0, 1.0, 2, 300.0, "[SPLNVAL error 2] column or mode"},
      {"mode 3", kT, 3, 1.0, 2, 300.0, "[SPLNVAL error 2] column or mode out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Value r = splnval(c.icol, c.mode, c.d);
    EXPECT_EQ(r.ierr, c.ierr);
    if (c.value >= 0.0) {
      EXPECT_EQ(r.v, c.value);
    }
    EXPECT_EQ(r.herr.rfind(c.herr, 0), 0u) << r.herr;
  }
  // No envelope (a setup since the trace) or no table: both routines say so, and the root
  // search leaves the density alone.
  phase_envelope_table.envelope_ready = 0;
  const Value not_ready = splnval(kT, 0, 1.0);
  EXPECT_EQ(not_ready.ierr, 1);
  EXPECT_EQ(not_ready.herr, "[SPLNVAL error 1] no phase envelope stored");
  phase_envelope_table.envelope_ready = 1;
  phase_envelope_table.envelope_point_count = 1;
  const Value none = splnval(kT, 0, 1.0);
  EXPECT_EQ(none.ierr, 1);
  EXPECT_EQ(none.herr, "[SPLNVAL error 1] number of points set to zero");
  const Value root = splnroot(kT, 0, 300.0, 2.0);
  EXPECT_EQ(root.ierr, 1);
  EXPECT_EQ(root.v, 2.0);
  EXPECT_EQ(root.herr, "[SPLNVAL error 1] number of points set to zero");
  phase_envelope_table.envelope_ready = 0;
}

// Roots of a value on either branch and of a slope, from starts on both sides; a target that
// the envelope never reaches fails and leaves the density at an end of the table.
TEST_F(PhaseEnvelope, RootsOfValuesAndSlopes) {
  const Envelope f;
  const std::vector<double> d = trace_densities(15.0);
  fill(f, d);
  const double w = 4.0 * std::sqrt(std::log(84.5 / 40.0));  // T = 300 K at 4 -+ w
  struct Case {
    const char* what;
    int icol, mode;
    double target, start, root;
  };
  const Case cases[] = {
      {"300 K on the dew side", kT, 0, 300.0, 1.0, 4.0 - w},
      {"300 K on the bubble side", kT, 0, 300.0, 9.0, 4.0 + w},
      {"highest temperature", kT, 1, 0.0, 1.5, 4.0},
      {"highest pressure", kP, 1, 0.0, 6.0, 6.0},
      {"highest pressure from below", kP, 1, 0.0, 3.0, 6.0},
      {"enthalpy", kH, 0, 7777.0, 1.0, 7.777},
      {"incipient fraction", 1, 0, kZ[0], 6.0, 5.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Value r = splnroot(c.icol, c.mode, c.target, c.start);
    ASSERT_EQ(r.ierr, 0) << r.herr;
    EXPECT_NEAR(r.v, c.root, 2e-6 * c.root);
    EXPECT_NEAR(splnval(c.icol, c.mode, r.v).v, c.target, 1e-7);
  }
  const Value none = splnroot(kT, 0, 400.0, 2.0);
  EXPECT_EQ(none.ierr, 1);
  EXPECT_EQ(none.herr, "[SPLNROOT error 1] routine did not converge");
  EXPECT_TRUE(none.v == splnval(0, -1, 0.0).v || none.v == splnval(0, -2, 0.0).v) << none.v;
  struct Bad {
    const char* what;
    int icol, mode;
    double target;
  };
  const Bad bad[] = {{"mode 2", kT, 2, 0.0},
                     {"mode -1", kT, -1, 0.0},
                     {"column 0", 0, 0, 1.0},
                     {"NaN target", kT, 0, std::nan("")}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    const Value r = splnroot(b.icol, b.mode, b.target, 2.0);
    EXPECT_EQ(r.ierr, 2);
    EXPECT_EQ(r.v, 2.0);
    EXPECT_EQ(r.herr, "[SPLNROOT error 2] column, mode or target out of range");
  }
  phase_envelope_table.envelope_ready = 0;
}

// The three points of the stored envelope, and what MAXT, MAXP and the critical estimate return
// for its composition and for one 2e-6 away.
TEST_F(PhaseEnvelope, ExtremesBelongToTheirComposition) {
  const Envelope f;
  fill(f, trace_densities(15.0));
  const PhaseEnvelopeExtremes& e = *phase_envelope_extremes;
  struct Point {
    const char* what;
    const EnvelopePoint& stored;
    int flag;
    double d;
  };
  const Point points[] = {
      {"maxcondentherm", e.maxcondentherm, e.maxcondentherm_failed, 4.0},
      {"maxcondenbar", e.maxcondenbar, e.maxcondenbar_failed, 6.0},
      {"critical point", e.envelope_critical_point, 1 - e.critical_point_known, 5.5}};
  for (const Point& p : points) {
    SCOPED_TRACE(p.what);
    EXPECT_EQ(p.flag, 0);
    EXPECT_NEAR(p.stored.d, p.d, 2e-6 * p.d);
    EXPECT_NEAR(p.stored.t, f.t(p.d), 1e-6 * f.t(p.d));
    EXPECT_NEAR(p.stored.p, f.p(p.d), 1e-6 * f.p(p.d));
  }
  EXPECT_EQ(e.critical_point_not_found, 0);
  EXPECT_NEAR(e.maxcondentherm.t, 344.5, 1e-6);
  EXPECT_NEAR(e.maxcondenbar.p, 4900.0, 1e-6 * 4900.0);

  struct Reader {
    const char* what;
    void (*routine)(const double*, double&, double&, double&, int&, ErrorText&);
    const EnvelopePoint& stored;
  };
  const Reader readers[] = {{"MAXT", MAXT, e.maxcondentherm},
                            {"MAXP", MAXP, e.maxcondenbar},
                            {"CRTHMX", CRTHMX, e.envelope_critical_point}};
  Composition other = kZ;
  other[0] += 2e-6;
  other[1] -= 2e-6;
  double tc = 0.0, pc = 0.0, dc = 0.0;
  int ierr = 0;
  ErrorText herr;
  CRTHMX(other.data(), tc, pc, dc, ierr, herr);
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.what);
    double t = 0.0, p = 0.0, d = 0.0;
    r.routine(kZ.data(), t, p, d, ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.message();
    EXPECT_EQ(t, r.stored.t);
    EXPECT_EQ(p, r.stored.p);
    EXPECT_EQ(d, r.stored.d);
    r.routine(other.data(), t, p, d, ierr, herr);
    if (r.routine == CRTHMX) {
      // The critical lines' estimate, not the envelope's point.
      EXPECT_EQ(ierr, 0);
      EXPECT_GT(std::abs(t - r.stored.t), 0.1);
    } else {
      EXPECT_EQ(ierr, 1);
    }
  }
  phase_envelope_table.envelope_ready = 0;
}

// Points the search does not locate: their fallbacks and flags, and the warning of the critical
// estimate for the traced composition only; after a saved-state reset it no longer warns.
TEST_F(PhaseEnvelope, PointsNotLocated) {
  struct Case {
    const char* what;
    Envelope f;
    bool tmax_found, pmax_found, critical_found;
  };
  Envelope no_peak, no_crossing, high, tie;
  no_peak.t_peak = false;
  no_crossing.crossing = false;
  high.p_scale = 20.0;  // the critical point at 55 MPa
  tie.z1 = tie.z2 = 0.5;
  const Case cases[] = {{"no temperature maximum", no_peak, false, true, true},
                        {"no composition crossing", no_crossing, true, true, false},
                        {"critical pressure above 50 MPa", high, true, true, false},
                        {"tied fractions: the first", tie, true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Composition z = {c.f.z1, c.f.z2};
    fill(c.f, trace_densities(15.0), z);
    const PhaseEnvelopeExtremes& e = *phase_envelope_extremes;
    EXPECT_EQ(e.maxcondentherm_failed, c.tmax_found ? 0 : 1);
    EXPECT_EQ(e.maxcondenbar_failed, c.pmax_found ? 0 : 1);
    EXPECT_EQ(e.critical_point_known, c.critical_found ? 1 : 0);
    EXPECT_EQ(e.critical_point_not_found, c.critical_found ? 0 : 1);
    double t = 0.0, p = 0.0, d = 0.0;
    int ierr = 0;
    ErrorText herr;
    if (!c.tmax_found) {
      EXPECT_EQ(e.maxcondentherm.t, 300.0);
      EXPECT_EQ(e.maxcondentherm.p, 0.0);
      EXPECT_EQ(e.maxcondentherm.d, 0.0);
      MAXT(z.data(), t, p, d, ierr, herr);
      EXPECT_EQ(ierr, 1);
    }
    if (c.critical_found) {
      // Component 1 decides (its fraction crosses at 5.5, component 2's at 3).
      EXPECT_NEAR(e.envelope_critical_point.d, 5.5, 1e-5);
      continue;
    }
    EXPECT_EQ(e.envelope_critical_point.t, kTc);
    EXPECT_EQ(e.envelope_critical_point.p, kPc);
    EXPECT_EQ(e.envelope_critical_point.d, kDc);
    CRTHMX(z.data(), t, p, d, ierr, herr);
    EXPECT_EQ(ierr, -132);
    EXPECT_EQ(herr.view(),
              "[CRTHMX error -132] Failed to find critical point from splines, values given here "
              "used TC1 and VC1 coefficients");
    const double t_estimate = t;
    Composition other = z;
    other[0] += 2e-6;
    other[1] -= 2e-6;
    CRTHMX(other.data(), t, p, d, ierr, herr);
    EXPECT_EQ(ierr, 0);
    forget_saved_state();
    CRTHMX(z.data(), t, p, d, ierr, herr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(t, t_estimate);
  }
  phase_envelope_table.envelope_ready = 0;
}

}  // namespace
}  // namespace vapron
