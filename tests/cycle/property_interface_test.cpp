// The cycle's property wrappers against the engine routines they wrap, for R134a, and the
// near-critical check's decisions around its thresholds.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "cycle/api.h"
#include "cycle/records.h"
#include "properties/api.h"
#include "properties/storage.h"
#include "tests/properties/setup_support.h"

namespace vapron {
namespace {

using Comp = std::array<double, kMaxComponents>;

constexpr double kSentinel = -7.0;

Comp filled(double v) {
  Comp c;
  c.fill(v);
  return c;
}

class R134aWrappers : public ::testing::Test {
 protected:
  void SetUp() override {
    setup_test::no_pending_requests();
    const setup_test::Result r = setup_test::setup({setup_test::fluid("r134a.fld")}, "IIR");
    ASSERT_EQ(r.ierr, 0) << r.herr;
    ASSERT_EQ(component_selection.nc, 1);
    double ttrp, tnbp, pc, dc, zc, acf, dip, rgas;
    COMPONENT_CONSTANTS(1, molar_mass, ttrp, tnbp, tc, pc, dc, zc, acf, dip, rgas);
    reference_state_choice.reference_option = 0;
  }
  void TearDown() override { reference_state_choice.reference_option = 0; }

  // The engine's saturation state at t (the wrappers must reproduce it).
  struct Sat {
    double p = 0, dl = 0, dv = 0;
  };
  static Sat satt(double t) {
    Sat s;
    Comp xl{}, xv{};
    int ierr = 0;
    ErrorText herr;
    SATT(t, pure.data(), 1, s.p, s.dl, s.dv, xl.data(), xv.data(), ierr, herr);
    EXPECT_EQ(ierr, 0);
    return s;
  }
  static double enthalpy(double t, double d) {
    double h = 0;
    ENTHALPY_TDX(t, d, pure.data(), h);
    return h;
  }
  static double entropy(double t, double d) {
    double s = 0;
    ENTROPY_TDX(t, d, pure.data(), s);
    return s;
  }

  static inline const Comp pure = [] {
    Comp c{};
    c[0] = 1.0;
    return c;
  }();
  double molar_mass = 0.0;
  double tc = 0.0;
};

TEST_F(R134aWrappers, SaturationWrappersMatchSattAndSatpAndUseThePureComposition) {
  for (double t : {230.0, 273.15, 320.0, 360.0}) {
    for (std::int32_t bubble : {kCycleTrue, kCycleFalse}) {
      SCOPED_TRACE(::testing::Message() << "T=" << t << " bubble=" << bubble);
      const Sat ref = satt(t);
      // Whatever the caller's arrays hold, a pure fluid is evaluated as 1.0; only entry 0 is
      // written back.
      Comp x = filled(kSentinel), y = filled(kSentinel);
      x[0] = y[0] = 0.3;
      double p = 0, vl = 0, vv = 0;
      std::int32_t lerr = 1;
      REFRIGERANT_SAT_T(t, x.data(), y.data(), p, vl, vv, bubble, lerr);
      EXPECT_EQ(lerr, kCycleFalse);
      EXPECT_NEAR(p, ref.p, 1e-9 * ref.p);
      EXPECT_NEAR(vl, 1.0 / ref.dl, 1e-9 / ref.dl);
      EXPECT_NEAR(vv, 1.0 / ref.dv, 1e-9 / ref.dv);
      EXPECT_DOUBLE_EQ(x[0], 1.0);
      EXPECT_DOUBLE_EQ(y[0], 1.0);
      EXPECT_EQ(x[1], kSentinel);
      EXPECT_EQ(y[1], kSentinel);

      // Back through SAT_P at that pressure.
      double tp = 0;
      REFRIGERANT_SAT_P(p, x.data(), y.data(), tp, vl, vv, bubble, lerr);
      EXPECT_EQ(lerr, kCycleFalse);
      EXPECT_NEAR(tp, t, 1e-6);
      EXPECT_NEAR(vl, 1.0 / ref.dl, 1e-6 / ref.dl);
    }
  }
  // IIR: 200 kJ/kg for the saturated liquid at 0 °C.
  EXPECT_NEAR(enthalpy(273.15, satt(273.15).dl) / molar_mass, 200.0, 1e-6);
}

TEST_F(R134aWrappers, SaturationWrappersFlagBadStates) {
  // Below the triple point, above the critical temperature, a negative pressure.
  for (double t : {100.0, tc + 10.0}) {
    SCOPED_TRACE(t);
    Comp x = pure, y = pure;
    double p = 0, vl = 0, vv = 0;
    std::int32_t lerr = kCycleFalse;
    REFRIGERANT_SAT_T(t, x.data(), y.data(), p, vl, vv, kCycleTrue, lerr);
    EXPECT_EQ(lerr, kCycleTrue);
    EXPECT_TRUE(std::isfinite(vl) && std::isfinite(vv));
  }
  Comp x = pure, y = pure;
  double t = 0, vl = 0, vv = 0;
  std::int32_t lerr = kCycleFalse;
  REFRIGERANT_SAT_P(-5.0, x.data(), y.data(), t, vl, vv, kCycleFalse, lerr);
  EXPECT_EQ(lerr, kCycleTrue);
  EXPECT_TRUE(std::isfinite(vl) && std::isfinite(vv));
}

// Flash-based state wrappers: the phase values at the flash temperature, a single phase
// completed from the saturation state at P.
TEST_F(R134aWrappers, StatePhAndPsCompleteTheMissingPhase) {
  const double t = 300.0;
  const Sat s = satt(t);
  const double hl = enthalpy(t, s.dl), hv = enthalpy(t, s.dv);
  const double sl = entropy(t, s.dl), sv = entropy(t, s.dv);
  struct Case {
    const char* name;
    double fraction;  // of the way from the saturated liquid to the vapour
  } cases[] = {{"two-phase", 0.4}, {"subcooled", -0.3}, {"superheated", 1.4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double h = hl + c.fraction * (hv - hl);
    Comp x = filled(kSentinel), y = filled(kSentinel);
    double tf = 0, q = 0, vl = 0, vv = 0, hl_out = 0, hv_out = 0;
    REFRIGERANT_STATE_PH(h, s.p, pure.data(), tf, q, x.data(), y.data(), vl, vv, hl_out, hv_out);
    EXPECT_EQ(x[1], kSentinel);

    // The flash itself at the same state, in the same units.
    double te = 0, d = 0, dl = 0, dv = 0, qe = 0, e = 0, se = 0, cv = 0, cp = 0, w = 0;
    Comp xe{}, ye{};
    int ierr = 0;
    ErrorText herr;
    PHFLSH(s.p, h, pure.data(), te, d, dl, dv, xe.data(), ye.data(), qe, e, se, cv, cp, w, ierr,
           herr);
    ASSERT_EQ(ierr, 0) << herr.message();
    // The flash again after the wrapper's saturation call: that call's remembered state can
    // start the next one, which settles within rounding of the first.
    EXPECT_NEAR(tf, te, 1e-12 * te);
    EXPECT_NEAR(q, qe, 1e-12);

    if (c.fraction > 0 && c.fraction < 1) {
      EXPECT_NEAR(tf, t, 1e-6);
      EXPECT_NEAR(q, c.fraction, 1e-6);
      EXPECT_NEAR(hl_out, hl, 1e-3);
      EXPECT_NEAR(hv_out, hv, 1e-3);
      EXPECT_NEAR(vl, 1 / s.dl, 1e-6 / s.dl);
      EXPECT_NEAR(vv, 1 / s.dv, 1e-6 / s.dv);
    } else if (c.fraction < 0) {
      // The liquid is the state itself; the vapour is the bubble point's at P.
      EXPECT_LT(tf, t);
      EXPECT_NEAR(hl_out, h, 1e-6 * std::abs(h) + 1e-6);
      EXPECT_NEAR(vv, 1 / s.dv, 1e-6 / s.dv);
      EXPECT_NEAR(hv_out, enthalpy(tf, s.dv), 1e-6 * std::abs(hv));
    } else {
      // The vapour is the state itself; the liquid is the dew point's at P.
      EXPECT_GT(tf, t);
      EXPECT_NEAR(hv_out, h, 1e-6 * std::abs(h));
      EXPECT_NEAR(vl, 1 / s.dl, 1e-6 / s.dl);
      EXPECT_NEAR(hl_out, enthalpy(tf, s.dl), 1e-6 * std::abs(hl) + 1e-6);
    }

    // The same state by entropy.
    const double st = c.fraction > 0 && c.fraction < 1 ? sl + c.fraction * (sv - sl) : se;
    double ts = 0, qs = 0, sl_out = 0, sv_out = 0;
    REFRIGERANT_STATE_PS(st, s.p, pure.data(), ts, qs, x.data(), y.data(), vl, vv, sl_out,
                         sv_out);
    EXPECT_NEAR(ts, tf, 1e-5);
    if (c.fraction > 0 && c.fraction < 1) {
      EXPECT_NEAR(sl_out, sl, 1e-6);
      EXPECT_NEAR(sv_out, sv, 1e-6);
    } else {
      EXPECT_NEAR(c.fraction < 0 ? sl_out : sv_out, st, 1e-5);  // flash tolerance
    }
  }
}

TEST_F(R134aWrappers, PropertyWrappersMatchFlashAndDensityRoutines) {
  struct Case {
    double t, p;
    int kph;
  } cases[] = {{280.0, 1000.0, 1}, {330.0, 500.0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "T=" << c.t << " P=" << c.p);
    double d = 0, dl = 0, dv = 0, q = 0, e = 0, h = 0, s = 0, cv = 0, cp = 0, w = 0;
    Comp x{}, y{};
    int ierr = 0;
    ErrorText herr;
    TPFLSH(c.t, c.p, pure.data(), d, dl, dv, x.data(), y.data(), q, e, h, s, cv, cp, w, ierr,
           herr);
    ASSERT_EQ(ierr, 0) << herr.message();

    for (int kph : {c.kph, 0}) {
      SCOPED_TRACE(kph);
      double p = c.p, hw = 0, sw = 0, cvw = 0, cpw = 0, ww = 0;
      REFRIGERANT_PROPERTIES_TP(kph, c.t, p, pure.data(), hw, sw, cvw, cpw, ww);
      EXPECT_NEAR(p, c.p, 1e-6 * c.p);
      EXPECT_NEAR(hw, h, 1e-6 * std::abs(h));
      EXPECT_NEAR(sw, s, 1e-6 * std::abs(s) + 1e-9);
      EXPECT_NEAR(cpw, cp, 1e-6 * cp);
      EXPECT_NEAR(ww, w, 1e-6 * w);
    }

    const double v = 1.0 / d;
    double hv = 0, cvv = 0, cpv = 0, wv = 0;
    REFRIGERANT_PROPERTIES_TV(5, c.t, v, pure.data(), hv, cvv, cpv, wv);
    EXPECT_NEAR(hv, h, 1e-6 * std::abs(h));
    EXPECT_NEAR(cvv, cv, 1e-6 * cv);
    EXPECT_NEAR(cpv, cp, 1e-6 * cp);
    EXPECT_NEAR(wv, w, 1e-6 * w);
    REFRIGERANT_PROPERTIES_TV(1, c.t, v, pure.data(), hv, cvv, cpv, wv);
    EXPECT_NEAR(hv, h, 1e-6 * std::abs(h));
    EXPECT_EQ(cvv, 0.0);
    EXPECT_EQ(cpv, 0.0);
    EXPECT_EQ(wv, 0.0);

    EXPECT_NEAR(REFRIGERANT_PRESSURE_TV(c.t, v, pure.data()), c.p, 1e-6 * c.p);
    EXPECT_NEAR(REFRIGERANT_ENTROPY_TV(c.t, v, pure.data()), s, 1e-6 * std::abs(s) + 1e-9);

    // Transport and density take the pressure in 100 kPa.
    double dt = 0, eta = 0, tcx = 0;
    REFRIGERANT_TRANSPORT_TP(c.p / 100.0, c.t, dt, pure.data(), eta, tcx, c.kph);
    EXPECT_NEAR(dt, d, 1e-8 * d);
    double eta_ref = 0, tcx_ref = 0;
    TRNPRP(c.t, d, pure.data(), eta_ref, tcx_ref, ierr, herr);
    EXPECT_NEAR(eta, eta_ref, 1e-6 * eta_ref);
    EXPECT_NEAR(tcx, tcx_ref, 1e-6 * tcx_ref);
    EXPECT_GT(eta, 0.0);

    double dd = 0;
    int derr = -1;
    for (int kph : {c.kph, 0}) {
      REFRIGERANT_DENSITY_TP(c.p / 100.0, dd, c.t, pure.data(), kph, derr);
      EXPECT_EQ(derr, 0);
      EXPECT_NEAR(dd, d, 1e-8 * d);
    }

    double qf = 0, vl = 0, vv = 0;
    int n = 0;
    Comp xf = filled(kSentinel), yf = filled(kSentinel);
    REFRIGERANT_FLASH_TP(c.p, c.t, pure.data(), xf.data(), yf.data(), qf, n, vl, vv);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(qf, q);
    EXPECT_EQ(xf[1], kSentinel);
    EXPECT_DOUBLE_EQ(vl, dl > 1e-20 ? 1 / dl : 0.0);
    EXPECT_DOUBLE_EQ(vv, dv > 1e-20 ? 1 / dv : 0.0);
    EXPECT_TRUE(std::isfinite(vv));
  }
}

TEST_F(R134aWrappers, DensityWrapperReportsTheEngineError) {
  double d = 0;
  int ierr = 0;
  REFRIGERANT_DENSITY_TP(5.0, d, -10.0, pure.data(), 1, ierr);
  EXPECT_NE(ierr, 0);
}

TEST_F(R134aWrappers, VolumeWrapperSolvesWithAndWithoutStartAndRefusesBadCompositions) {
  const Sat s = satt(300.0);
  double d_ref = 0;
  int ierr = 0;
  ErrorText herr;
  TPRHO(290.0, s.p, pure.data(), 1, 0, d_ref, ierr, herr);
  ASSERT_EQ(ierr, 0);

  Comp junk = filled(0.5);  // a pure fluid stores 1.0 whatever it is given
  REFRIGERANT_SET_COMPOSITION(junk.data());
  // The last start value lies beyond the fluid's densest state: it is solved without it.
  for (double v0 : {0.0, 1.0 / s.dl, 1e-4}) {
    SCOPED_TRACE(v0);
    double v = v0;
    std::int32_t lerr = kCycleTrue;
    REFRIGERANT_VOLUME_TP(290.0, s.p, v, kCycleTrue, lerr);
    EXPECT_EQ(lerr, kCycleFalse);
    EXPECT_NEAR(v, 1.0 / d_ref, 1e-9 / d_ref);
  }
  double v = 0;
  std::int32_t lerr = kCycleTrue;
  REFRIGERANT_VOLUME_TP(310.0, s.p, v, kCycleFalse, lerr);
  EXPECT_EQ(lerr, kCycleFalse);
  EXPECT_GT(v, 1.0 / s.dl);

  // A two-component composition that is not normalised, or has an entry out of range, is
  // refused before the engine is asked.
  const int saved_nc = component_selection.nc;
  component_selection.nc = 2;
  const Comp bad[] = {{0.5, 0.5000001}, {1.1, -0.1}};
  for (const Comp& z : bad) {
    REFRIGERANT_SET_COMPOSITION(z.data());
    double vb = 3.0;
    std::int32_t eb = kCycleFalse;
    REFRIGERANT_VOLUME_TP(290.0, s.p, vb, kCycleTrue, eb);
    EXPECT_EQ(eb, kCycleTrue);
    EXPECT_EQ(vb, 0.0);
  }
  component_selection.nc = saved_nc;
}

TEST_F(R134aWrappers, CriticalPointAndComponentTable) {
  double tcw = 0, pcw = 0, vcw = 0;
  Comp junk = filled(0.2);
  REFRIGERANT_CRITICAL_POINT(junk.data(), tcw, pcw, vcw);
  // Published critical point of R134a.
  EXPECT_NEAR(tcw, 374.21, 0.01);
  EXPECT_NEAR(pcw, 4059.28, 1.0);
  EXPECT_NEAR(vcw, 1.0 / 5.017053, 1e-4);

  struct Case {
    int option;
    double reference_temperature;
  } cases[] = {{0, 273.15}, {1, 247.076}, {2, 233.15}, {4, 233.15}, {3, 273.15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    reference_state_choice.reference_option = c.option;
    component_table.name[0].assign("keep");
    std::array<std::int32_t, kMaxComponents> index{};
    const CycleName12 names[] = {CycleName12("R134A.FLD")};
    FILL_COMPONENT_TABLE(1, index.data(), names);
    EXPECT_EQ(index[0], 1);
    EXPECT_EQ(component_table.name[0].view(), "R134A");
    EXPECT_EQ(component_table.short_code[0].view(), "R134A");
    EXPECT_NEAR(component_table.molar_mass[0], 102.032, 1e-3);
    EXPECT_NEAR(component_table.critical_temperature[0], 374.21, 0.01);
    EXPECT_NEAR(component_table.reference_temperature[0], c.reference_temperature, 0.01);
  }
  // A name without "." leaves the table's name as it was; a count beyond 20 stays in bounds.
  component_table.name[0].assign("keep");
  std::array<std::int32_t, kMaxComponents> index{};
  std::array<CycleName12, kMaxComponents> names;
  names[0].assign("R134A");
  FILL_COMPONENT_TABLE(99, index.data(), names.data());
  EXPECT_EQ(component_table.name[0].view(), "keep");
  EXPECT_EQ(index[19], 20);
}

TEST_F(R134aWrappers, CycleReferenceStateFollowsTheOption) {
  auto liquid_h = [&](double t) { return enthalpy(t, satt(t).dl) / molar_mass; };
  const double iir = liquid_h(273.15);
  ASSERT_NEAR(iir, 200.0, 1e-6);
  for (int option : {0, 1, 3}) {
    reference_state_choice.reference_option = option;
    SET_CYCLE_REFERENCE_STATE(pure.data());
    EXPECT_NEAR(liquid_h(273.15), iir, 1e-9) << option;
  }
  // ASHRAE: 0 for the saturated liquid at -40 °C; back to IIR with option 5.
  reference_state_choice.reference_option = 4;
  SET_CYCLE_REFERENCE_STATE(pure.data());
  EXPECT_NEAR(liquid_h(233.15), 0.0, 1e-6);
  reference_state_choice.reference_option = 5;
  SET_CYCLE_REFERENCE_STATE(pure.data());
  EXPECT_NEAR(liquid_h(273.15), 200.0, 1e-6);
}

// The wrappers give a repeated call its earlier answer: a moved reference state and another
// fluid must still get the engine's own answer, not the one kept from before.
TEST_F(R134aWrappers, RepeatedCallsFollowTheReferenceStateAndTheFluid) {
  const double t = 280.0;
  const Sat s = satt(t);
  const double h = enthalpy(t, s.dl) + 0.5 * (enthalpy(t, s.dv) - enthalpy(t, s.dl));
  auto wrapped = [&] {
    Comp x{}, y{};
    double tf = 0, q = 0, vl = 0, vv = 0, hl_out = 0, hv_out = 0;
    REFRIGERANT_STATE_PH(h, s.p, pure.data(), tf, q, x.data(), y.data(), vl, vv, hl_out, hv_out);
    return tf;
  };
  auto flashed = [&] {
    double tf = 0, d = 0, dl = 0, dv = 0, q = 0, e = 0, se = 0, cv = 0, cp = 0, w = 0;
    Comp x{}, y{};
    int ierr = 0;
    ErrorText herr;
    PHFLSH(s.p, h, pure.data(), tf, d, dl, dv, x.data(), y.data(), q, e, se, cv, cp, w, ierr,
           herr);
    EXPECT_EQ(ierr, 0) << herr.message();
    return tf;
  };
  auto sat_p = [&](double t_sat) {
    Comp x = pure, y = pure;
    double p = 0, vl = 0, vv = 0;
    std::int32_t lerr = kCycleFalse;
    REFRIGERANT_SAT_T(t_sat, x.data(), y.data(), p, vl, vv, kCycleTrue, lerr);
    EXPECT_EQ(lerr, kCycleFalse);
    return p;
  };
  const double t_iir = wrapped();
  ASSERT_NEAR(t_iir, t, 1e-6);
  ASSERT_NEAR(sat_p(t), s.p, 1e-9 * s.p);

  // ASHRAE moves every enthalpy by the same offset; the same call now sits elsewhere.
  reference_state_choice.reference_option = 4;
  SET_CYCLE_REFERENCE_STATE(pure.data());
  const double t_ash = wrapped();
  EXPECT_DOUBLE_EQ(t_ash, flashed());
  EXPECT_GT(std::abs(t_ash - t_iir), 1.0);

  // Another fluid at the same temperature.
  setup_test::no_pending_requests();
  const setup_test::Result r = setup_test::setup({setup_test::fluid("propane.fld")}, "IIR");
  ASSERT_EQ(r.ierr, 0) << r.herr;
  EXPECT_NEAR(sat_p(t), satt(t).p, 1e-9 * satt(t).p);
  EXPECT_GT(std::abs(sat_p(t) - s.p), 0.1 * s.p);
}

// The caloric wrappers and the (s, P) state keep their last answers too: after the reference
// state moves, each must give the engine's own value at the same inputs again.
TEST_F(R134aWrappers, RememberedCaloricValuesAndEntropyStatesFollowTheReferenceState) {
  const double t = 300.0, p = 200.0;
  double d = 0;
  int ierr = 0;
  ErrorText herr;
  TPRHO(t, p, pure.data(), 2, 0, d, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.message();
  const double v = 1.0 / d;
  // An entropy halfway between the state's under either reference state: the (s, P) state
  // then lies within the fluid's range under both.
  const double s_iir = entropy(t, d);
  reference_state_choice.reference_option = 4;
  SET_CYCLE_REFERENCE_STATE(pure.data());
  const double s_given = 0.5 * (s_iir + entropy(t, d));
  reference_state_choice.reference_option = 5;
  SET_CYCLE_REFERENCE_STATE(pure.data());
  ASSERT_DOUBLE_EQ(entropy(t, d), s_iir);
  struct Case {
    const char* name;
    double (*wrapped)(double t, double v, double s, double p);
    double (*engine)(double t, double v, double s, double p);
  };
  const Case cases[] = {
      {"entropy at (T, v)",
       [](double t, double v, double, double) {
         return REFRIGERANT_ENTROPY_TV(t, v, pure.data());
       },
       [](double t, double v, double, double) { return entropy(t, 1.0 / v); }},
      {"enthalpy at (T, v)",
       [](double t, double v, double, double) {
         double h = 0, cv = 0, cp = 0, w = 0;
         REFRIGERANT_PROPERTIES_TV(1, t, v, pure.data(), h, cv, cp, w);
         return h;
       },
       [](double t, double v, double, double) { return enthalpy(t, 1.0 / v); }},
      {"temperature at (s, P)",
       [](double, double, double s, double p) {
         Comp x{}, y{};
         double tf = 0, q = 0, vl = 0, vv = 0, sl = 0, sv = 0;
         REFRIGERANT_STATE_PS(s, p, pure.data(), tf, q, x.data(), y.data(), vl, vv, sl, sv);
         return tf;
       },
       [](double, double, double s, double p) {
         double tf = 0, dd = 0, dl = 0, dv = 0, q = 0, e = 0, h = 0, cv = 0, cp = 0, w = 0;
         Comp x{}, y{};
         int ierr = 0;
         ErrorText herr;
         PSFLSH(p, s, pure.data(), tf, dd, dl, dv, x.data(), y.data(), q, e, h, cv, cp, w, ierr,
                herr);
         EXPECT_EQ(ierr, 0) << herr.message();
         return tf;
       }},
  };
  std::array<double, std::size(cases)> before{};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    before[i] = cases[i].wrapped(t, v, s_given, p);
    EXPECT_DOUBLE_EQ(before[i], cases[i].engine(t, v, s_given, p)) << cases[i].name;
  }
  // ASHRAE moves every enthalpy and entropy by its offset.
  reference_state_choice.reference_option = 4;
  SET_CYCLE_REFERENCE_STATE(pure.data());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const double after = cases[i].wrapped(t, v, s_given, p);
    EXPECT_DOUBLE_EQ(after, cases[i].engine(t, v, s_given, p));
    EXPECT_GT(std::abs(after - before[i]), 1e-3 * std::abs(before[i]));
  }
}

// For a pure fluid the bubble and dew temperatures at Tc - 15 K coincide, so every basis
// gives the same decisions about Tc - 15 K and Tc.
TEST_F(R134aWrappers, NearCriticalCheckThresholds) {
  struct Case {
    double offset;  // from Tc, K
    std::int32_t result;
  } cases[] = {{-15.0001, 0}, {-15.0, 1}, {-5.0, 1}, {0.0, 1}, {0.001, 2}, {30.0, 2}};
  for (std::int32_t basis : {1, 2, 3}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "basis " << basis << " offset " << c.offset);
      std::int32_t result = -1;
      double display = 0;
      NEAR_CRITICAL_CHECK(pure.data(), 2, basis, tc + c.offset, result, display);
      EXPECT_EQ(result, c.result);
      EXPECT_NEAR(display, tc - 273.15, 1e-12);
    }
  }
  std::int32_t result = -1;
  double display = 0;
  NEAR_CRITICAL_CHECK(pure.data(), 0, 3, 300.0, result, display);
  EXPECT_EQ(result, 0);
  // The single-precision ice point of the English-unit conversions.
  EXPECT_NEAR(display, (tc - 273.1499938964844) * 1.8 + 32.0, 1e-9);
  EXPECT_NEAR(display, 213.908, 0.02);
}

}  // namespace
}  // namespace vapron
