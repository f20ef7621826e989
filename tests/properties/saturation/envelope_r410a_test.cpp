// The traced phase envelope of R410A against the check table's bubble and dew points, its
// extreme points against the published critical region, and what the critical estimate, MAXT
// and MAXP return from it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "properties/api.h"
#include "properties/saturation/mixture_saturation_services.h"
#include "properties/saturation/phase_envelope.h"
#include "properties/storage.h"
#include "tests/properties/saturation/envelope_support.h"

namespace vapron {
namespace {

using namespace envelope_test;

constexpr double kTableGasConstant = 8.31446261815324;

// reference/mixtures/r410a.tsv, [bubble-dew at T]: T, p_bubble, p_dew, rho_liquid_bubble,
// rho_vapour_dew; and the agreement the envelope's spacing allows at the dew point. The trace
// steps the bulk density ten-fold up to 0.01 mol/L and by 0.1 mol/L after that, so the first
// two dew points lie between knots 1.25 to 2.3 apart in ln D (0.004, 0.04 and 0.14 mol/L): there
// the spline, not the traced states, limits the agreement.
struct BubbleDewRow {
  double t, p_bubble, p_dew, d_bubble, d_dew;
  double dew_tolerance;  // relative, T and p
};
constexpr BubbleDewRow kRows[] = {
    {191.1815818, 15.97725863, 15.87619541, 19.8701982, 0.01012081363, 3e-4},
    {243.3220132, 272.2160212, 271.2627015, 17.62346374, 0.1463028652, 3e-5},
    {278.0823009, 934.287152, 931.2143176, 15.84168691, 0.4930247954, 1e-6},
    {312.8425885, 2407.617486, 2400.703971, 13.46318897, 1.409600024, 1e-6},
};
// [bubble-dew at p]: p, T_bubble, T_dew.
struct AtPressureRow {
  double p, t_bubble, t_dew;
};
constexpr AtPressureRow kPressureRows[] = {
    {512.8171712, 259.903192, 259.9980546},
    {1538.451513, 295.3774242, 295.4946856},
    {3076.903027, 323.2400044, 323.3495106},
};

class R410aEnvelope : public ::testing::Test {
 protected:
  void SetUp() override {
    set_up_r32_r125();
    const MixtureSaturationServices& m = mixture_saturation_services();
    if (m.bubble_dew_point == nullptr || m.two_phase_state == nullptr)
      GTEST_SKIP() << "no mixture solvers in this build";
    double r = 0.0;
    MIXTURE_GAS_CONSTANT(kZ.data(), r);
    ratio_ = r / kTableGasConstant;
    int ierr = 0;
    ErrorText herr;
    SATSPLN(kZ.data(), ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.message();
    ASSERT_EQ(phase_envelope_table.envelope_ready, 1);
  }
  void TearDown() override { phase_envelope_table.envelope_ready = 0; }

  double ratio_ = 1.0;
};

// At the bulk density of each bubble and dew point of the table the splines give its
// temperature and (with the gas-constant ratio) its pressure.
TEST_F(R410aEnvelope, CheckTablePointsLieOnTheEnvelope) {
  for (const BubbleDewRow& row : kRows) {
    SCOPED_TRACE(row.t);
    struct Point {
      const char* what;
      double d, p, tolerance;
    };
    for (const Point& pt : {Point{"dew", row.d_dew, row.p_dew, row.dew_tolerance},
                            Point{"bubble", row.d_bubble, row.p_bubble, 1e-6}}) {
      SCOPED_TRACE(pt.what);
      const Value t = splnval(kT, 0, pt.d), p = splnval(kP, 0, pt.d);
      ASSERT_EQ(t.ierr, 0) << t.herr;
      ASSERT_EQ(p.ierr, 0) << p.herr;
      EXPECT_NEAR(t.v, row.t, pt.tolerance * row.t);
      EXPECT_NEAR(p.v / ratio_, pt.p, pt.tolerance * pt.p);
    }
  }
  // The points at given pressure: the density of that pressure on each branch, and its
  // temperature.
  for (const AtPressureRow& row : kPressureRows) {
    SCOPED_TRACE(row.p);
    const Value dew = splnroot(kP, 0, row.p * ratio_, 0.1);
    const Value bubble = splnroot(kP, 0, row.p * ratio_, 15.0);
    ASSERT_EQ(dew.ierr, 0) << dew.herr;
    ASSERT_EQ(bubble.ierr, 0) << bubble.herr;
    EXPECT_NEAR(splnval(kT, 0, dew.v).v, row.t_dew, 1e-6 * row.t_dew);
    EXPECT_NEAR(splnval(kT, 0, bubble.v).v, row.t_bubble, 1e-6 * row.t_bubble);
  }
}

// The critical region of R410A: published 344.494 K and 4901.2 kPa (Lemmon, Int. J.
// Thermophys. 24 (2003) 991). For this near-azeotrope the cricondentherm, the cricondenbar and
// the critical point lie within hundredths of a kelvin and a few kPa of each other.
TEST_F(R410aEnvelope, ExtremesInTheCriticalRegion) {
  const PhaseEnvelopeExtremes& e = *phase_envelope_extremes;
  ASSERT_EQ(e.maxcondentherm_failed, 0);
  ASSERT_EQ(e.maxcondenbar_failed, 0);
  ASSERT_EQ(e.critical_point_known, 1);
  const EnvelopePoint& tmax = e.maxcondentherm;
  const EnvelopePoint& pmax = e.maxcondenbar;
  const EnvelopePoint& c = e.envelope_critical_point;
  for (const EnvelopePoint* pt : {&tmax, &pmax, &c}) {
    EXPECT_NEAR(pt->t, 344.494, 0.05);
    EXPECT_NEAR(pt->p / ratio_, 4901.2, 5.0);
  }
  // Each maximum is the envelope's highest value, not lower than the other points found.
  EXPECT_GE(tmax.t, c.t);
  EXPECT_GE(tmax.t, pmax.t);
  EXPECT_GE(pmax.p, c.p);
  EXPECT_GE(pmax.p, tmax.p);
  // The incipient phase has the bulk composition there, and both densities agree.
  EXPECT_NEAR(splnval(1, 0, c.d).v, kZ[0], 1e-7);
  EXPECT_NEAR(splnval(kDi, 0, c.d).v, c.d, 1e-3 * c.d);
  std::printf(
      "R410A envelope: cricondentherm %.4f K %.3f kPa %.4f mol/L; cricondenbar %.4f K "
      "%.3f kPa %.4f mol/L; critical point %.4f K %.3f kPa %.4f mol/L (table gas constant; "
      "%d points)\n",
      tmax.t, tmax.p / ratio_, tmax.d, pmax.t, pmax.p / ratio_, pmax.d, c.t, c.p / ratio_, c.d,
      phase_envelope_table.envelope_point_count);
}

// CRTHMX, MAXT and MAXP return the stored points for the traced composition only.
TEST_F(R410aEnvelope, StoredPointsServeTheirCompositionOnly) {
  const PhaseEnvelopeExtremes& e = *phase_envelope_extremes;
  Composition other = kZ;
  other[0] += 2e-6;
  other[1] -= 2e-6;
  struct Reader {
    const char* what;
    void (*routine)(const double*, double&, double&, double&, int&, ErrorText&);
    const EnvelopePoint& stored;
    int other_ierr;
  };
  const Reader readers[] = {{"CRTHMX", CRTHMX, e.envelope_critical_point, 0},
                            {"MAXT", MAXT, e.maxcondentherm, 1},
                            {"MAXP", MAXP, e.maxcondenbar, 1}};
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.what);
    double t = 0.0, p = 0.0, d = 0.0;
    int ierr = -1;
    ErrorText herr;
    r.routine(kZ.data(), t, p, d, ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.message();
    EXPECT_EQ(t, r.stored.t);
    EXPECT_EQ(p, r.stored.p);
    EXPECT_EQ(d, r.stored.d);
    r.routine(other.data(), t, p, d, ierr, herr);
    EXPECT_EQ(ierr, r.other_ierr);
    if (r.other_ierr == 0) {
      EXPECT_NE(t, r.stored.t);
    }
  }
  // A new setup forgets the envelope.
  set_up_r32_r125();
  double t = 0.0, p = 0.0, d = 0.0;
  int ierr = 0;
  ErrorText herr;
  MAXT(kZ.data(), t, p, d, ierr, herr);
  EXPECT_EQ(ierr, 1);
  CRTHMX(kZ.data(), t, p, d, ierr, herr);
  EXPECT_NE(t, e.envelope_critical_point.t);
}

}  // namespace
}  // namespace vapron
