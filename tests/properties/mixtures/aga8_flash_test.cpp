// AGA8 methane through the public flash and saturation routines. A pure composition keeps the
// component's own equation, so "AGA8 methane" is methane with 1e-9 nitrogen: it reaches the
// model and is methane to 1e-9. The results are compared with the method's own check values
// and with the Helmholtz equation of methane (the check table of our methane file).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "properties/api.h"
#include "properties/mixtures/api.h"
#include "properties/storage.h"
#include "tests/properties/mixtures/mixture_support.h"

namespace vapron {
namespace {

std::string mixing_file() { return std::string(VAPRON_FLUIDS) + "/HMX.bnc"; }

struct Flash {
  double t = 0, p = 0, d = 0, dl = 0, dv = 0, q = 0, e = 0, h = 0, s = 0, cv = 0, cp = 0, w = 0;
  std::array<double, kMaxComponents> x{}, y{};
  int ierr = 0;
  ErrorText herr;
};

Flash tp_flash(double t, double p, const double* z) {
  Flash f;
  f.t = t;
  f.p = p;
  TPFLSH(t, p, z, f.d, f.dl, f.dv, f.x.data(), f.y.data(), f.q, f.e, f.h, f.s, f.cv, f.cp, f.w,
         f.ierr, f.herr);
  return f;
}

Flash ph_flash(double p, double h, const double* z) {
  Flash f;
  f.p = p;
  f.h = h;
  PHFLSH(p, h, z, f.t, f.d, f.dl, f.dv, f.x.data(), f.y.data(), f.q, f.e, f.s, f.cv, f.cp, f.w,
         f.ierr, f.herr);
  return f;
}

Flash saturation(double t, const double* z) {
  Flash f;
  f.t = t;
  SATT(t, z, 1, f.p, f.dl, f.dv, f.x.data(), f.y.data(), f.ierr, f.herr);
  return f;
}

class Aga8Methane : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(set_up_aga8()); }
  static bool set_up_aga8() {
    const mixture_test::Result r = mixture_test::setup({"methane", "nitrogen"}, mixing_file());
    EXPECT_LE(r.ierr, 0) << r.herr;
    int ierr = 0;
    ErrorText herr;
    SETAGA(ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.message();
    return r.ierr <= 0 && ierr == 0;
  }
  const std::array<double, kMaxComponents> z_{1.0 - 1e-9, 1e-9};
};

// The method's check row for methane at 300 K, 5 MPa, and the Helmholtz equation of methane
// there (our methane file, the same TPFLSH).
TEST_F(Aga8Methane, TemperaturePressureAndEnthalpyFlashes) {
  constexpr double kT = 300.0, kWarm = 350.0, kP = 5000.0, kDensity = 2.17992949936644;
  const Flash tp = tp_flash(kT, kP, z_.data());
  ASSERT_EQ(tp.ierr, 0) << tp.herr.message();
  EXPECT_NEAR(tp.d, kDensity, 1e-8 * kDensity);
  // Back from the enthalpy of that state.
  const Flash ph = ph_flash(kP, tp.h, z_.data());
  ASSERT_EQ(ph.ierr, 0) << ph.herr.message();
  EXPECT_NEAR(ph.t, kT, 1e-7 * kT);
  EXPECT_NEAR(ph.d, kDensity, 1e-8 * kDensity);

  const Flash warm = tp_flash(kWarm, kP, z_.data());
  ASSERT_EQ(warm.ierr, 0) << warm.herr.message();

  const mixture_test::Result r = mixture_test::setup({"methane"}, mixing_file());
  ASSERT_EQ(r.ierr, 0) << r.herr;
  const std::array<double, kMaxComponents> pure{1.0};
  const Flash helmholtz = tp_flash(kT, kP, pure.data());
  const Flash helmholtz_warm = tp_flash(kWarm, kP, pure.data());
  ASSERT_EQ(helmholtz.ierr, 0);
  ASSERT_EQ(helmholtz_warm.ierr, 0);
  const double deviation = tp.d / helmholtz.d - 1.0;
  std::printf("AGA8 methane at 300 K, 5 MPa: D %.10g mol/L, Helmholtz %.10g (%.2e)\n", tp.d,
              helmholtz.d, deviation);
  // The detail method describes methane to within its stated 0.1 % in the gas.
  EXPECT_LT(std::abs(deviation), 1e-3);

  // The enthalpies have other reference states: the AGA8 state whose enthalpy lies the
  // Helmholtz equation's rise from 300 K to 350 K above that of 300 K.
  const double rise = helmholtz_warm.h - helmholtz.h;
  ASSERT_TRUE(set_up_aga8());
  const Flash ph_warm = ph_flash(kP, tp.h + rise, z_.data());
  ASSERT_EQ(ph_warm.ierr, 0) << ph_warm.herr.message();
  std::printf("AGA8 methane PHFLSH at 5 MPa, h(300 K) + Helmholtz rise to 350 K: T %.6f K "
              "(%.2e), D %.8g (Helmholtz at 350 K %.8g)\n",
              ph_warm.t, ph_warm.t - kWarm, ph_warm.d, helmholtz_warm.d);
  EXPECT_NEAR(ph_warm.t, kWarm, 0.1);
  EXPECT_NEAR(warm.h - tp.h, rise, 2e-3 * rise);
}

// Saturation of AGA8 methane against the Helmholtz equation's (check table of methane). SATT
// iterates with the multi-fluid model, so the pressure and the liquid are the Helmholtz
// equation's; the vapour density comes from the AGA8 model at that pressure afterwards.
TEST_F(Aga8Methane, SaturationAgainstTheHelmholtzEquation) {
  struct Row {
    double t, p, dl, dv;
  };
  constexpr Row kRows[] = {{130.6420611, 381.6801802, 24.49560826, 0.3864504578},
                           {160.6030319, 1630.932563, 20.8754862, 1.623733861}};
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.t);
    const Flash f = saturation(row.t, z_.data());
    ASSERT_EQ(f.ierr, 0) << f.herr.message();
    std::printf("AGA8 methane saturation at %.4f K: p %.8g kPa (%.2e), dl %.8g (%.2e), "
                "dv %.8g (%.2e)\n",
                row.t, f.p, f.p / row.p - 1, f.dl, f.dl / row.dl - 1, f.dv, f.dv / row.dv - 1);
    EXPECT_EQ(eos_model_codes.heos, "AGA");
    EXPECT_NEAR(f.p, row.p, 1e-7 * row.p);
    EXPECT_NEAR(f.dl, row.dl, 1e-8 * row.dl);
    double d = 0.0;
    int ierr = 0;
    ErrorText herr;
    TPRHO(row.t, f.p, f.y.data(), 2, 0, d, ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.message();
    EXPECT_NEAR(f.dv, d, 1e-10 * d);
    EXPECT_NEAR(f.dv, row.dv, 1e-3 * row.dv);
  }
}

// A saturation state remembered before the switch is not the AGA8 model's answer after it.
TEST(Aga8Switch, SaturationCallBeforeTheSwitchIsNotAnsweredAfterIt) {
  const mixture_test::Result r = mixture_test::setup({"methane", "nitrogen"}, mixing_file());
  ASSERT_LE(r.ierr, 0) << r.herr;
  const std::array<double, kMaxComponents> z{1.0 - 1e-9, 1e-9};
  const double t = 130.6420611;
  const Flash before = saturation(t, z.data());
  ASSERT_EQ(before.ierr, 0) << before.herr.message();
  int ierr = 0;
  ErrorText herr;
  SETAGA(ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.message();
  const Flash after = saturation(t, z.data());
  ASSERT_EQ(after.ierr, 0) << after.herr.message();
  double d = 0.0;
  TPRHO(t, after.p, after.y.data(), 2, 0, d, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.message();
  EXPECT_NEAR(after.dv, d, 1e-10 * d);
  EXPECT_NE(after.dv, before.dv);
}

}  // namespace
}  // namespace vapron
