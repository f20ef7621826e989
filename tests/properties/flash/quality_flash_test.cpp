// The flashes at given temperature or pressure and quality: the saturated states against the
// saturation routines and the check tables, two-phase states back through the pressure-based
// flashes, the quality bases, the markers of a two-phase state and the messages.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fortran_format.h"
#include "properties/api.h"
#include "properties/eos/mixture_models.h"
#include "properties/saturation/mixture_saturation_services.h"
#include "properties/saturation/saturation_cache.h"
#include "properties/storage.h"
#include "tests/fluids/check_values.h"
#include "tests/properties/flash/pressure_quality_support.h"
#include "tests/properties/saturation/saturation_fixture.h"

namespace vapron {
namespace {

using namespace flash_test;

constexpr double kTwoPhaseMarker = -9999920.0;       // cv, cp, w of the quality flashes
constexpr double kGeneralTwoPhaseMarker = -9999980.0;  // and of the other flashes

std::vector<const checks::SaturationRow*> saturation_rows(std::string_view fluid) {
  std::vector<const checks::SaturationRow*> rows;
  for (const checks::SaturationRow& row : checks::kSaturation)
    if (std::string_view(row.fluid) == fluid) rows.push_back(&row);
  return rows;
}

// The saturation state of SATT at t or SATP at p.
using Sat = saturation_test::Saturation;
using saturation_test::satp;
using saturation_test::satt;

// Quality 0 and 1 are the saturated states: those of SATT and SATP, with the pressure (given
// temperature) of the equation of state at the phase density, and the check tables' values.
TEST(QualityFlash, SaturatedStatesAgreeWithSaturationRoutinesAndTables) {
  for (const Fluid& f : kRoundTripFluids) {
    ASSERT_TRUE(set_up(f));
    // Ammonia's table comes from another equation (about 0.5 %, some per cent near Tc).
    const bool own_equation = std::string_view(f.name) != "ammonia";
    const double table_tol = own_equation ? 1e-6 : 3e-2;
    for (const checks::SaturationRow* row : saturation_rows(f.name)) {
      for (int kph : {1, 2}) {
        SCOPED_TRACE(std::string(f.name) + " " + std::to_string(row->T) + " kph " +
                     std::to_string(kph));
        const double q = kph == 1 ? 0.0 : 1.0;
        const State a = tq_flash(row->T, q);
        ASSERT_EQ(a.ierr, 0) << a.herr;
        const Sat s = satt(row->T, kph);
        const double d = kph == 1 ? s.dl : s.dv;
        EXPECT_EQ(a.d, d);
        EXPECT_EQ(a.dl, s.dl);
        EXPECT_EQ(a.dv, s.dv);
        const Properties v = properties(row->T, d);
        EXPECT_EQ(a.p, v.p);
        EXPECT_EQ(a.h, v.h);
        EXPECT_GT(a.cv, 0.0);
        EXPECT_GT(a.w, 0.0);
        EXPECT_LT(relative(a.p, row->p), table_tol);
        EXPECT_LT(relative(a.d, kph == 1 ? row->rho_liquid : row->rho_vapour), table_tol);
        if (own_equation) {
          EXPECT_NEAR(a.h, kph == 1 ? row->h_liquid : row->h_vapour, 1e-3);
          EXPECT_NEAR(a.s, kph == 1 ? row->s_liquid : row->s_vapour, 1e-5);
        }

        const State b = pq_flash(row->p, q);
        ASSERT_EQ(b.ierr, 0) << b.herr;
        const Sat sp = satp(row->p, kph);
        EXPECT_EQ(b.t, sp.t);
        EXPECT_EQ(b.d, kph == 1 ? sp.dl : sp.dv);
        EXPECT_EQ(b.h, properties(sp.t, b.d).h);
        EXPECT_LT(relative(b.t, row->T), own_equation ? 1e-8 : 1e-3);
      }
    }
  }
}

// Two-phase states from the quality at given temperature, back through the pressure-based
// flashes and the quality at given pressure to their temperature and quality. For a pure
// fluid a mass quality is the same state.
TEST(QualityFlash, TwoPhaseStatesGoBackToTheirTemperatureAndQuality) {
  for (const Fluid& f : kRoundTripFluids) {
    ASSERT_TRUE(set_up(f));
    std::vector<const checks::SaturationRow*> rows = saturation_rows(f.name);
    rows.pop_back();  // the row within 0.5 % of Tc
    for (const checks::SaturationRow* row : rows) {
      for (const double q : {0.1, 0.5, 0.9}) {
        SCOPED_TRACE(std::string(f.name) + " " + std::to_string(row->T) + " q " +
                     std::to_string(q));
        const State a = tq_flash(row->T, q);
        ASSERT_EQ(a.ierr, 0) << a.herr;
        // The lever rule between the saturated states.
        const Sat s = satt(row->T, 1);
        const Properties l = properties(row->T, s.dl);
        const Properties g = properties(row->T, s.dv);
        EXPECT_NEAR(a.p, s.p, 1e-13 * s.p);
        EXPECT_NEAR(a.h, (1.0 - q) * l.h + q * g.h, 1e-12 * std::abs(g.h));
        EXPECT_NEAR(a.s, (1.0 - q) * l.s + q * g.s, 1e-12 * std::abs(g.s));
        EXPECT_NEAR(1.0 / a.d, (1.0 - q) / s.dl + q / s.dv, 1e-12 / a.d);
        EXPECT_EQ(a.cv, kTwoPhaseMarker);
        EXPECT_EQ(a.cp, kTwoPhaseMarker);
        EXPECT_EQ(a.w, kTwoPhaseMarker);

        const State mass = tq_flash(row->T, q, 2);
        ASSERT_EQ(mass.ierr, 0) << mass.herr;
        EXPECT_EQ(mass.d, a.d);
        EXPECT_EQ(mass.h, a.h);

        const State b = pq_flash(a.p, q);
        ASSERT_EQ(b.ierr, 0) << b.herr;
        EXPECT_LT(relative(b.t, row->T), 1e-8);
        EXPECT_LT(relative(b.h, a.h), 1e-8);

        for (char letter : {'H', 'S', 'E'}) {
          SCOPED_TRACE(letter);
          const double value = letter == 'H' ? a.h : letter == 'S' ? a.s : a.e;
          const State c = pressure_flash(letter, a.p, value);
          ASSERT_EQ(c.ierr, 0) << c.herr;
          EXPECT_LT(relative(c.t, row->T), 1e-8);
          EXPECT_NEAR(c.q, q, 1e-8);
          EXPECT_LT(relative(c.d, a.d), 1e-7);
          EXPECT_EQ(c.cv, kGeneralTwoPhaseMarker);
          EXPECT_EQ(c.w, kGeneralTwoPhaseMarker);
        }
      }
    }
  }
}

// A quality within 1e-8 of 0 or 1 is the saturated phase; just beyond 0..1 it is an error.
TEST(QualityFlash, EndsOfTheQualityRange) {
  ASSERT_TRUE(set_up("r134a", "IIR"));
  const double t = 280.0;
  const Sat liquid = satt(t, 1);
  const Sat vapour = satt(t, 2);
  const State l = tq_flash(t, 1e-9);
  ASSERT_EQ(l.ierr, 0) << l.herr;
  EXPECT_EQ(l.d, liquid.dl);
  EXPECT_EQ(l.p, properties(t, liquid.dl).p);
  EXPECT_GT(l.cp, 0.0);
  const State v = tq_flash(t, 1.0 - 1e-9);
  ASSERT_EQ(v.ierr, 0) << v.herr;
  EXPECT_EQ(v.d, vapour.dv);
  EXPECT_EQ(v.p, properties(t, vapour.dv).p);

  const State pl = pq_flash(liquid.p, 1e-9);
  ASSERT_EQ(pl.ierr, 0) << pl.herr;
  EXPECT_EQ(pl.d, pl.dl);
  EXPECT_GT(pl.cp, 0.0);

  struct Case {
    double q;
    const char* shown;
  };
  for (const Case& k : {Case{-1e-7, "-0.10000E-06"}, Case{1.0000001, "  1.0000    "},
                        Case{1.5, "  1.5000    "}}) {
    SCOPED_TRACE(k.q);
    const State a = tq_flash(t, k.q);
    EXPECT_EQ(a.ierr, 275);
    EXPECT_EQ(a.herr, std::string("[TQFLSH error 275] input quality is out of range; q =") +
                          k.shown + "; quality must be between 0 and 1");
    EXPECT_EQ(a.p, 0.0);
    const State b = pq_flash(liquid.p, k.q);
    EXPECT_EQ(b.ierr, 295);
    EXPECT_EQ(b.herr, std::string("[PQFLSH error 295] input quality is out of range; q =") +
                          k.shown + "; quality must be between 0 and 1");
    EXPECT_EQ(b.t, 0.0);
  }
}

// No two-phase state at or beyond the critical point of a pure fluid, and the range check of
// the given temperature or (at 0.8 Tc) pressure.
TEST(QualityFlash, CriticalPointAndRangeErrors) {
  ASSERT_TRUE(set_up("r134a", "IIR"));  // Tc = 374.21 K, Pc = 4059.28 kPa
  const State at_tc = tq_flash(374.21, 0.5);
  EXPECT_EQ(at_tc.ierr, 271);
  EXPECT_EQ(at_tc.herr,
            "[TQFLSH error 271] temperature input to temperature-quality flash is greater than "
            "critical temperature; T =  374.21 K, Tcrit =  374.21 K.");
  const State above_pc = pq_flash(5000.0, 0.5);
  EXPECT_EQ(above_pc.ierr, 291);
  EXPECT_EQ(above_pc.herr,
            "[PQFLSH error 291] pressure input to pressure-quality flash is greater than "
            "critical pressure; P =  5.0000 MPa, Pcrit =  4.0593 MPa.");
  EXPECT_EQ(above_pc.t, 374.21);

  double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
  int status = 0;
  ErrorText limits;
  CHECK_LIMITS(ModelCode("EOS"), 100.0, 0.0, 0.0, kPure.data(), tmin, tmax, dmax, pmax, status,
               limits);
  ASSERT_GT(status, 0);
  const State cold = tq_flash(100.0, 0.5);
  EXPECT_EQ(cold.ierr, status);
  EXPECT_EQ(cold.herr, "[TQFLSH error" + fortran::i3(status) + "] " +
                           std::string(limits.message()));
  EXPECT_EQ(cold.p, 0.0);

  CHECK_LIMITS(ModelCode("EOS"), 0.8 * 374.21, 0.0, 1e6, kPure.data(), tmin, tmax, dmax, pmax,
               status, limits);
  ASSERT_GT(status, 0);
  // The range check comes before the critical pressure.
  const State high = pq_flash(1e6, 0.5);
  EXPECT_EQ(high.ierr, status);
  EXPECT_EQ(high.herr, "[PQFLSH error" + fortran::i3(status) + "] " +
                           std::string(limits.message()));
  EXPECT_EQ(high.t, 0.8 * 374.21);
}

// The two-phase entries: the two-phase core with the bubble and dew states computed (ksat 0).
TEST(QualityFlash, TwoPhaseEntries) {
  ASSERT_TRUE(set_up("nitrogen", "NBP"));
  const State wet = tq_flash(100.0, 0.3);
  ASSERT_EQ(wet.ierr, 0) << wet.herr;
  double pbub = 0.0, pdew = 0.0, tbub = 0.0, tdew = 0.0, dlbub = 0.0, dvdew = 0.0;
  double p = 0.0, t = 0.0, dl = 0.0, dv = 0.0;
  Composition ybub{}, xdew{}, x{}, y{};
  int ierr = -1;
  ErrorText herr;
  TQFL2(100.0, 0.3, kPure.data(), 1, 0, pbub, pdew, dlbub, dvdew, ybub.data(), xdew.data(), p,
        dl, dv, x.data(), y.data(), ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.message();
  EXPECT_LT(relative(p, wet.p), 1e-9);
  EXPECT_LT(relative(dl, wet.dl), 1e-9);
  EXPECT_LT(relative(dv, wet.dv), 1e-9);
  PQFL2(wet.p, 0.3, kPure.data(), 1, 0, tbub, tdew, dlbub, dvdew, ybub.data(), xdew.data(), t,
        dl, dv, x.data(), y.data(), ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.message();
  EXPECT_LT(relative(t, 100.0), 1e-8);
  EXPECT_LT(relative(dv, wet.dv), 1e-7);
}

// A pseudo-pure fluid: both saturation states at the pressure of its vapour-pressure
// equation; at given pressure its temperature comes from the secant over that pressure.
TEST(QualityFlash, PseudoPureFluid) {
  ASSERT_TRUE(set_up("r134a", "IIR"));
  StandIn pseudo_pure(special_mixture_flags->pseudo_pure[1], 1);
  *saturation_call_cache = {};
  const double t = 280.0, q = 0.3;
  double ps = 0.0;
  int ierr = 0;
  ErrorText herr;
  PSATK(1, t, ps, ierr, herr);
  const State a = tq_flash(t, q);
  EXPECT_EQ(a.ierr, 0) << a.herr;
  EXPECT_EQ(a.p, ps);
  EXPECT_LT(relative(properties(t, a.dl).p, ps), 1e-9);
  EXPECT_LT(relative(properties(t, a.dv).p, ps), 1e-9);
  EXPECT_GT(a.dl, 5.017053);
  EXPECT_LT(a.dv, 5.017053);
  const State l = tq_flash(t, 0.0);
  EXPECT_EQ(l.ierr, 0) << l.herr;
  EXPECT_EQ(l.d, a.dl);
  EXPECT_EQ(l.dv, a.dv);  // the other phase from the other saturation line

  // About 1e-5 kPa of the weighted pressure on a slope of 14 kPa/K.
  const State b = pq_flash(ps, q);
  EXPECT_EQ(b.ierr, 0) << b.herr;
  EXPECT_NEAR(b.t, t, 1e-5);
  EXPECT_LT(relative(b.h, a.h), 1e-7);
  const State c = pressure_flash('H', ps, a.h);
  EXPECT_EQ(c.ierr, 0) << c.herr;
  EXPECT_NEAR(c.t, t, 1e-5);
  EXPECT_NEAR(c.q, q, 1e-6);
  *saturation_call_cache = {};  // no state of the pseudo-pure fluid is remembered after it
}

// Mixtures: the critical-point estimate's failure, and a bubble point that fails while the
// dew point after it succeeds: the bubble point's failure is what the flash returns.
class QualityFlashMixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(set_up_mixture("r134a", "propane")); }
  void TearDown() override { *saturation_call_cache = {}; }
  static constexpr Composition kBlend = {0.4, 0.6};
};

TEST_F(QualityFlashMixture, UnknownCriticalPointIsError270Or290) {
  StandIn critical(mixture_models().critical_point, &no_critical_point);
  const State a = tq_flash(300.0, 0.5, 1, kBlend);
  EXPECT_EQ(a.ierr, 270);
  EXPECT_EQ(a.herr, "[TQFLSH error 270] [CRTHMX error 1] no critical point for this mixture");
  const State b = pq_flash(1000.0, 0.5, 1, kBlend);
  EXPECT_EQ(b.ierr, 290);
  EXPECT_EQ(b.herr, "[PQFLSH error 290] [CRTHMX error 1] no critical point for this mixture");
  EXPECT_EQ(b.t, 300.0);
}

TEST_F(QualityFlashMixture, FailedBubblePointAtTemperatureIsReturned) {
  StandIn solver(mixture_saturation_services().bubble_dew_point, &bubble_fails);
  const State a = tq_flash(280.0, 0.5, 1, kBlend);
  EXPECT_EQ(a.ierr, 4);
  EXPECT_EQ(a.herr,
            "[TQFLSH error] (2-phase):  [SATTP error 4] no bubble point at this temperature");
}

// At given pressure the missing bubble point comes from SATP's own iteration: the state is the
// one found with the solver.
TEST_F(QualityFlashMixture, MissingBubblePointAtPressureComesFromSatp) {
  *saturation_call_cache = {};
  const State expected = pq_flash(700.0, 0.5, 1, kBlend);
  ASSERT_EQ(expected.ierr, 0) << expected.herr;
  *saturation_call_cache = {};
  StandIn solver(mixture_saturation_services().bubble_dew_point, &bubble_point_fails);
  const State b = pq_flash(700.0, 0.5, 1, kBlend);
  ASSERT_EQ(b.ierr, 0) << b.herr;
  EXPECT_LT(std::abs(b.t / expected.t - 1.0), 1e-7);
  EXPECT_LT(std::abs(b.d / expected.d - 1.0), 1e-6);
}

}  // namespace
}  // namespace vapron
