// SATP: errors at the critical and triple-point pressures, the melting and sublimation lines,
// and the remembered last call.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "properties/api.h"
#include "properties/saturation/saturation_cache.h"
#include "properties/storage.h"
#include "tests/properties/saturation/saturation_fixture.h"

namespace vapron::saturation_test {
namespace {

TEST(Satp, CriticalPressureSublimationAndPhaseFlagErrors) {
  ASSERT_TRUE(set_up("r134a"));
  const double pc = 4059.28;
  const Saturation at = satp(pc, 1);
  EXPECT_EQ(at.ierr, 0);
  EXPECT_EQ(at.t, 374.21);
  EXPECT_EQ(at.dl, at.dv);
  const Saturation above = satp(1.000002 * pc, 2);
  EXPECT_EQ(above.ierr, 141);
  EXPECT_EQ(above.herr,
            "[SATP error 141] pressure input to saturation routine is greater than critical "
            "pressure; P =  4.0593 MPa, Pcrit =  4.0593 MPa.");
  const Saturation bad = satp(280.0, 7);
  EXPECT_EQ(bad.ierr, 149);
  EXPECT_EQ(bad.herr, "[SATP error 149] phase flag out of range (1 to 4); kph =  7");
  // R134a has no sublimation line: below its triple-point pressure there is no state, and
  // none at a pressure of zero or less, on any phase flag.
  const Saturation low = satp(0.1, 1);
  EXPECT_EQ(low.ierr, 2);
  EXPECT_EQ(low.t, 169.85);
  EXPECT_EQ(low.herr,
            "[SATP error 2] pressure less than triple point pressure; P = 0.10000E-03 MPa, "
            "Ptp = 0.38956E-03 MPa.");
  saturation_call_cache->satp_cache_valid = kFalse;
  for (int kph : {1, 2, 4}) {
    for (double p : {0.0, -1.0}) {
      const Saturation none = satp(p, kph);
      EXPECT_GT(none.ierr, 0) << kph;
    }
  }
  EXPECT_EQ(saturation_call_cache->satp_cache_valid, kFalse) << "no failure is remembered";
}

TEST(Satp, ARepeatedCallIsAnsweredFromTheLastOne) {
  ASSERT_TRUE(set_up("r134a"));
  const Saturation first = satp(500.0, 2);
  current_gas_constant.r = -1.0;
  const Saturation again = satp(500.0, 2);
  EXPECT_EQ(current_gas_constant.r, -1.0);
  EXPECT_EQ(again.t, first.t);
  EXPECT_EQ(again.dv, first.dv);
  satp(500.0 + 2e-9, 2);
  EXPECT_NE(current_gas_constant.r, -1.0);
}


TEST(Satp, PseudoPureFluidGivesOnePhaseAtTheAncillaryTemperature) {
  ASSERT_TRUE(set_up("r134a"));
  special_mixture_flags->pseudo_pure[1] = 1;
  saturation_call_cache->satp_cache_valid = kFalse;
  double ts = 0.0;
  int ierr = 0;
  ErrorText herr;
  TSATP(500.0, kPure.data(), ts, ierr, herr);
  for (int kph : {1, 2}) {
    const Saturation s = satp(500.0, kph);
    ASSERT_EQ(s.ierr, 0) << s.herr;
    EXPECT_EQ(s.t, ts);
    EXPECT_EQ(s.dl, s.dv);
    EXPECT_LT(relative(pressure(ts, s.dl), 500.0), 1e-9);
    EXPECT_EQ(s.dl > 5.017053, kph == 1);
  }
  special_mixture_flags->pseudo_pure[1] = 0;
  saturation_call_cache->satp_cache_valid = kFalse;
}

// Temperatures of the 2011 international melting (ice Ih) and sublimation lines of water,
// solved by bisection of the published pressures: 100 MPa, 0.3 kPa and 0.1 kPa.
TEST(SatpLines, WaterMeltsOnIceAndSublimesBelowItsTriplePointPressure) {
  ASSERT_TRUE(set_up("water"));
  const Saturation melting = satp(100000.0, 3);
  ASSERT_EQ(melting.ierr, 0) << melting.herr;
  EXPECT_NEAR(melting.t, 264.20874632404275, 1e-6);
  EXPECT_LT(relative(pressure(melting.t, melting.dl), 100000.0), 1e-9);
  EXPECT_EQ(melting.dv, 0.0);
  // Below the triple-point pressure the vapour over ice is the sublimation line's; no liquid
  // is saturated there, so a bubble or dew point is refused as for a fluid without the line.
  const Saturation s = satp(0.3, 4);
  ASSERT_EQ(s.ierr, 0) << s.herr;
  EXPECT_NEAR(s.t, 264.7772281012732, 1e-6);
  EXPECT_LT(relative(pressure(s.t, s.dv), 0.3), 1e-9);
  EXPECT_EQ(s.dl, 0.0);
  for (int kph : {1, 2}) {
    const Saturation r = satp(0.3, kph);
    EXPECT_EQ(r.ierr, 2);
    EXPECT_EQ(r.herr,
              "[SATP error 2] pressure less than triple point pressure; P = 0.30000E-03 MPa, "
              "Ptp = 0.61165E-03 MPa.");
  }
  EXPECT_NEAR(satp(0.1, 4).t, 252.81830639561764, 1e-6);
  // Above the triple-point pressure there is no sublimation temperature.
  EXPECT_EQ(satp(1.0, 4).ierr, 2);
}

}  // namespace
}  // namespace vapron::saturation_test
