// The tube-side formulas against their published forms, written out again here with the
// published constants: smooth-tube friction factors, Biberg's stratified angle against the
// exact circle geometry, and the flow-boiling map of Wojtan, Ursenbacher and Thome.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>

#include "cycle/api.h"
#include "cycle/records.h"
#include "properties/api.h"
#include "tests/cycle/cycle_fixtures.h"

namespace vapron {
namespace {

constexpr double kPi = std::numbers::pi;

// ---- friction factors ------------------------------------------------------------------------

// Fanning factors are a quarter of the Darcy factors of the published correlations.
double blasius_fanning(double re) { return 0.079 * std::pow(re, -0.25); }
double haaland_darcy(double re) { return std::pow(-1.8 * std::log10(6.9 / re), -2.0); }
double filonenko_darcy(double re) { return std::pow(0.79 * std::log(re) - 1.64, -2.0); }
double blasius_darcy(double re) { return 0.3164 * std::pow(re, -0.25); }
double nikuradse_darcy(double re) { return 0.0032 + 0.221 * std::pow(re, -0.237); }

TEST(TubeFrictionFactor, EachCodeGivesItsPublishedCorrelation) {
  struct Case {
    const char* regime;
    double re;
  };
  // Laminar numbers too: the smooth-tube forms are what the code evaluates there.
  const Case cases[] = {{"laminar", 500.0},      {"laminar", 2000.0},    {"transition", 3000.0},
                        {"transition", 8000.0},  {"turbulent", 20000.0}, {"turbulent", 99999.0},
                        {"turbulent", 100000.0}, {"turbulent", 1.0e6},   {"turbulent", 1.0e7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.regime) + " Re = " + std::to_string(c.re));
    EXPECT_NEAR(TUBE_FRICTION_FACTOR(c.re, 501), blasius_fanning(c.re), 1e-12);
    EXPECT_NEAR(TUBE_FRICTION_FACTOR(c.re, 0), blasius_fanning(c.re), 1e-12);
    EXPECT_NEAR(TUBE_FRICTION_FACTOR(c.re, 777), blasius_fanning(c.re), 1e-12);
    EXPECT_NEAR(TUBE_FRICTION_FACTOR(c.re, 502), haaland_darcy(c.re) / 4.0, 1e-12);
    EXPECT_NEAR(TUBE_FRICTION_FACTOR(c.re, 503), filonenko_darcy(c.re) / 4.0, 1e-12);
    const double darcy_504 = c.re < 1e5 ? blasius_darcy(c.re) : nikuradse_darcy(c.re);
    // The program stores 0.221 and 0.237 in single precision.
    EXPECT_NEAR(TUBE_FRICTION_FACTOR(c.re, 504), darcy_504 / 4.0, 1e-7 * darcy_504);
  }
}

TEST(TubeFrictionFactor, Code504IsContinuousWhereItsBranchesMeet) {
  // Both branches of the Darcy form give 0.0178 at Re = 1e5; the Fanning factor is 0.00445.
  const double below = TUBE_FRICTION_FACTOR(std::nextafter(1e5, 0.0), 504);
  const double at = TUBE_FRICTION_FACTOR(1e5, 504);
  EXPECT_NEAR(below, 0.25 * 0.3164 * std::pow(1e5, -0.25), 1e-12);
  EXPECT_NEAR(at, 0.25 * (0.0032 + 0.221 * std::pow(1e5, -0.237)), 1e-9);
  EXPECT_NEAR(at / below, 1.0, 0.01);
}

TEST(TubeFrictionFactor, CodeZeroStandsForTheDefaultWithoutChangingTheCaller) {
  std::int32_t code = 0;
  EXPECT_EQ(TUBE_FRICTION_FACTOR(1e4, code), blasius_fanning(1e4));
  EXPECT_EQ(code, 0);
}

TEST(TubeFrictionFactor, ReynoldsNumbersWithoutAValueAreLoggedErrors) {
  struct Case {
    const char* name;
    double re;
    std::int32_t code;
    const char* message;
  };
  const Case cases[] = {
      {"502 at 6.9", 6.9, 502, "error 2] Reynolds number"},
      {"502 below 6.9", 3.0, 502, "not above 6.9"},
      {"503 at its pole", std::exp(1.64 / 0.79), 503, "error 3]"},
      {"zero", 0.0, 501, "error 1]"},
      {"negative", -100.0, 504, "error 1]"},
      {"not a number", std::nan(""), 502, "error 1]"},
      {"infinite", INFINITY, 501, "error 1]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double f = 0.0;
    const std::string log = cycle_test::logged([&] { f = TUBE_FRICTION_FACTOR(c.re, c.code); });
    EXPECT_TRUE(std::isnan(f)) << f;
    EXPECT_NE(log.find("[TUBE_FRICTION_FACTOR error"), std::string::npos);
    EXPECT_NE(log.find(c.message), std::string::npos) << log;
  }
  // Just above the bound there is a value again.
  EXPECT_TRUE(std::isfinite(TUBE_FRICTION_FACTOR(7.0, 502)));
}

TEST(SignedLog, LogarithmOfTheMagnitudeAndOfAHundredthAtZero) {
  EXPECT_DOUBLE_EQ(SIGNED_LOG(std::exp(2.5)), 2.5);
  EXPECT_DOUBLE_EQ(SIGNED_LOG(-std::exp(-1.5)), -1.5);
  EXPECT_NEAR(SIGNED_LOG(0.0), std::log(0.01), 1e-7);
}

// ---- two-phase drop and dot product ----------------------------------------------------------

class R134aTube : public ::testing::Test {
 protected:
  void SetUp() override { cycle_test::set_up("r134a.fld"); }
};

TEST_F(R134aTube, TwoPhaseDropIsTheSeparatedFlowGradientOverTheLength) {
  // Saturated R134a at 280 K: phase volumes and viscosities from the engine.
  const std::array<double, kMaxComponents> z{1.0}, masses{102.032};
  double p = 0.0, dl = 0.0, dv = 0.0;
  std::array<double, kMaxComponents> x{}, y{};
  int ierr = 0;
  ErrorText herr;
  SATT(280.0, z.data(), 1, p, dl, dv, x.data(), y.data(), ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.view();
  double eta_l = 0.0, eta_v = 0.0, tcx = 0.0;
  TRNPRP(280.0, dl, z.data(), eta_l, tcx, ierr, herr);
  TRNPRP(280.0, dv, z.data(), eta_v, tcx, ierr, herr);
  const double g = 300.0, d = 0.008, length = 12.0;
  for (const double quality : {0.05, 0.3, 0.7, 0.95}) {
    SCOPED_TRACE(quality);
    const double rho_l = 102.032 * dl, rho_v = 102.032 * dv;
    const double a = 2.0 * blasius_fanning(g * d / (eta_l * 1e-6)) * g * g / (rho_l * d);
    const double b = 2.0 * blasius_fanning(g * d / (eta_v * 1e-6)) * g * g / (rho_v * d);
    const double gradient =
        std::cbrt(1.0 - quality) * (a + 2.0 * quality * (b - a)) + std::pow(quality, 3) * b;
    double drop = 0.0;
    TWO_PHASE_TUBE_PRESSURE_DROP(110, g, masses.data(), z.data(), z.data(), p, 280.0,
                                 quality - 0.01, quality + 0.01, 1.0 / dl, 1.0 / dv, d, length, 1,
                                 drop);
    EXPECT_NEAR(drop, gradient * length / 1000.0, 2e-4 * drop);
    // The enhanced tube of 8 mm multiplies it by (D / D_e)^1.25, D_e = 629 (D + 0.2 mm) - 0.162 mm.
    double enhanced = 0.0;
    TWO_PHASE_TUBE_PRESSURE_DROP(110, g, masses.data(), z.data(), z.data(), p, 280.0,
                                 quality - 0.01, quality + 0.01, 1.0 / dl, 1.0 / dv, d, length, 2,
                                 enhanced);
    EXPECT_NEAR(enhanced / drop, std::pow(d / ((629.0 * (d + 0.0002) - 0.162) / 1000.0), 1.25),
                1e-5);
    double other = -1.0;
    TWO_PHASE_TUBE_PRESSURE_DROP(111, g, masses.data(), z.data(), z.data(), p, 280.0, quality,
                                 quality, 1.0 / dl, 1.0 / dv, d, length, 2, other);
    EXPECT_EQ(other, 0.0);
  }
}

TEST_F(R134aTube, DotProductCountsTheFluidsComponentsOnly) {
  const std::array<double, kMaxComponents> a{2.0, 3.0, 4.0}, b{5.0, 7.0, 11.0};
  double r = -1.0;
  COMPONENT_DOT_PRODUCT(a.data(), b.data(), r);
  EXPECT_EQ(r, 10.0);  // one component
  const int saved = component_selection.nc;
  component_selection.nc = 3;
  COMPONENT_DOT_PRODUCT(a.data(), b.data(), r);
  EXPECT_EQ(r, 10.0 + 21.0 + 44.0);
  component_selection.nc = 0;
  COMPONENT_DOT_PRODUCT(a.data(), b.data(), r);
  EXPECT_EQ(r, 0.0);
  component_selection.nc = saved;
}

// ---- stratified geometry ---------------------------------------------------------------------

// The exact stratified layer: the liquid fills the circular segment of wet angle w, so
// 2 pi (1 - eps) = w - sin w; the dry angle is 2 pi - w.
double exact_dry_angle(double eps) {
  double lo = 0.0, hi = 2.0 * kPi;
  for (int i = 0; i < 200; ++i) {
    const double w = 0.5 * (lo + hi);
    (w - std::sin(w) < 2.0 * kPi * (1.0 - eps) ? lo : hi) = w;
  }
  return 2.0 * kPi - 0.5 * (lo + hi);
}

TEST(StratifiedGeometry, BibergAngleFollowsTheExactLayerAndItsHeight) {
  const double d = 0.008;
  const double area = kPi / 4.0 * d * d;
  for (const double eps : {0.05, 0.2, 0.5, 0.8, 0.95, 0.999}) {
    SCOPED_TRACE(eps);
    double theta = 0.0, h_ld = 0.0, a_ld = 0.0, a_vd = 0.0;
    STRATIFIED_GEOMETRY(eps, area, d, theta, h_ld, a_ld, a_vd);
    const double l = 1.0 - eps;
    const double biberg =
        2.0 * kPi -
        2.0 * (kPi * l + std::cbrt(1.5 * kPi) * (1.0 - 2.0 * l + std::cbrt(l) - std::cbrt(eps)) -
               l * eps * (1.0 - 2.0 * l) * (1.0 + 4.0 * (l * l + eps * eps)) / 200.0);
    // pi is stored as 3.1416 in single precision.
    EXPECT_NEAR(theta, biberg, 3e-5);
    // Biberg's approximation is within 0.002 rad of the exact layer.
    EXPECT_NEAR(theta, exact_dry_angle(eps), 0.003);
    // Liquid height over the diameter of a segment of wet angle 2 pi - theta.
    EXPECT_NEAR(h_ld, 0.5 * (1.0 - std::cos((2.0 * kPi - theta) / 2.0)), 1e-5);
    EXPECT_NEAR(a_ld, kPi / 4.0 * l, 1e-6);
    EXPECT_NEAR(a_vd, kPi / 4.0 * eps, 1e-6);
  }
}

// ---- flow boiling --------------------------------------------------------------------------

// R134a near 5 °C in an 8 mm tube at 10 kW/m2, per mass.
struct Props {
  double m = 102.032;  // g/mol
  double p = 349.6;    // kPa
  double pc = 4059.28;
  double rho_l = 1278.0, rho_v = 17.13;
  double mu_l = 250e-6, mu_v = 11.0e-6;
  double k_l = 0.0876, k_v = 0.0120;
  double cp_l = 1355.0, cp_v = 920.0;
  double h_lv = 194.8e3;
  double sigma = 0.0107;
  double d = 0.008;
  double q = 10.0e3;  // W/m2
};

// The published map and model, with their own constants.
struct WojtanMap {
  Props f;
  double g;  // kg/(m2 s)
  static constexpr double grav = 9.81;

  double eps(double x) const {
    return (x / f.rho_v) /
           ((1.0 + 0.12 * (1.0 - x)) * (x / f.rho_v + (1.0 - x) / f.rho_l) +
            1.18 * (1.0 - x) * std::pow(grav * f.sigma * (f.rho_l - f.rho_v), 0.25) /
                (g * std::sqrt(f.rho_l)));
  }
  struct Geo {
    double eps, theta, h_ld, a_ld, a_vd;
  };
  Geo geo(double x) const {
    const double e = std::min(eps(x), 0.99999);
    const double l = 1.0 - e;
    double th =
        2.0 * kPi -
        2.0 * (kPi * l + std::cbrt(1.5 * kPi) * (1.0 - 2.0 * l + std::cbrt(l) - std::cbrt(e)) -
               l * e * (1.0 - 2.0 * l) * (1.0 + 4.0 * (l * l + e * e)) / 200.0);
    th = std::min(th, 2.0 * kPi);
    return {e, th, 0.5 * (1.0 - std::cos((2.0 * kPi - th) / 2.0)), kPi / 4.0 * l, kPi / 4.0 * e};
  }
  double x_ia() const {
    return 1.0 / (std::pow(0.34, 1.0 / 0.875) * std::pow(f.rho_v / f.rho_l, -1.0 / 1.75) *
                      std::pow(f.mu_l / f.mu_v, -1.0 / 7.0) +
                  1.0);
  }
  double strat(double x) const {
    const Geo a = geo(x);
    return std::cbrt(226.3 * 226.3 * a.a_ld * a.a_vd * a.a_vd * f.rho_v * (f.rho_l - f.rho_v) *
                     f.mu_l * grav / (x * x * (1.0 - x) * std::pow(kPi, 3)));
  }
  double wavy(double x) const {
    const Geo a = geo(x);
    const double we_fr = f.sigma / (grav * f.d * f.d * f.rho_l);
    return std::sqrt(16.0 * std::pow(a.a_vd, 3) * grav * f.d * f.rho_l * f.rho_v /
                     (x * x * kPi * kPi * std::sqrt(1.0 - std::pow(2.0 * a.h_ld - 1.0, 2))) *
                     (kPi * kPi / (25.0 * a.h_ld * a.h_ld) * we_fr + 1.0)) +
           50.0;
  }
  double q_crit() const {
    return 0.131 * std::sqrt(f.rho_v) * f.h_lv *
           std::pow(grav * f.sigma * (f.rho_l - f.rho_v), 0.25);
  }
  double dryout(double x) const {
    if (x >= 0.9755) return 0.0;
    return std::pow(1.0 / 0.235 * (std::log(0.58 / x) + 0.52) *
                        std::pow(f.d / (f.rho_v * f.sigma), -0.17) *
                        std::pow(1.0 / (grav * f.d * f.rho_v * (f.rho_l - f.rho_v)), -0.37) *
                        std::pow(f.rho_v / f.rho_l, -0.25) * std::pow(f.q / q_crit(), -0.70),
                    0.926);
  }
  double mist(double x) const {
    return std::pow(1.0 / 0.0058 * (std::log(0.61 / x) + 0.57) *
                        std::pow(f.d / (f.rho_v * f.sigma), -0.38) *
                        std::pow(1.0 / (grav * f.d * f.rho_v * (f.rho_l - f.rho_v)), -0.15) *
                        std::pow(f.rho_v / f.rho_l, 0.09) * std::pow(f.q / q_crit(), -0.27),
                    0.943);
  }
  // Film, Cooper nucleate boiling and Dittus-Boelter vapour on their arcs (W/(m2 K)).
  double wetted(double x, double theta) const {
    const Geo a = geo(x);
    const double r = f.d / 2.0;
    const double delta = r - std::sqrt(r * r - 2.0 * a.a_ld * f.d * f.d / (2.0 * kPi - theta));
    const double re_d = 4.0 * g * (1.0 - x) * delta / (f.mu_l * (1.0 - a.eps));
    const double pr_l = f.cp_l * f.mu_l / f.k_l;
    const double h_cb = 0.0133 * std::pow(re_d, 0.69) * std::pow(pr_l, 0.4) * f.k_l / delta;
    const double pr = f.p / f.pc;
    const double h_nb = 55.0 * std::pow(pr, 0.12) * std::pow(-std::log10(pr), -0.55) *
                        std::pow(f.m, -0.5) * std::pow(f.q, 0.67);
    const double h_wet = std::cbrt(std::pow(0.8 * h_nb, 3) + std::pow(h_cb, 3));
    const double pr_v = f.cp_v * f.mu_v / f.k_v;
    const double h_v =
        0.023 * std::pow(x * g * f.d / (f.mu_v * a.eps), 0.8) * std::pow(pr_v, 0.4) * f.k_v / f.d;
    return (theta * h_v + (2.0 * kPi - theta) * h_wet) / (2.0 * kPi);
  }
  double mist_htc(double x) const {
    const double re_h = g * f.d / f.mu_v * (x + f.rho_v / f.rho_l * (1.0 - x));
    const double y = 1.0 - 0.1 * std::pow((f.rho_l / f.rho_v - 1.0) * (1.0 - x), 0.4);
    const double pr_v = f.cp_v * f.mu_v / f.k_v;
    return 0.0117 * std::pow(re_h, 0.79) * std::pow(pr_v, 1.06) * std::pow(y, -1.83) * f.k_v / f.d;
  }
  // The quality in (lo, hi) where fn changes sign, by bisection.
  static double root(const std::function<double(double)>& fn, double lo, double hi) {
    for (int i = 0; i < 200; ++i) {
      const double mid = 0.5 * (lo + hi);
      ((fn(lo) > 0.0) == (fn(mid) > 0.0) ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
  }
};

double routine_htc(const Props& f, double x, double g) {
  auto& tube = two_phase_tube_data;
  tube.molar_mass = f.m;
  tube.critical_pressure = f.pc;
  tube.tube_diameter = f.d;
  const std::array<double, kMaxComponents> z{1.0};
  const double m = f.m;
  double h = 0.0;
  FLOW_BOILING_HTC(x, f.p, z.data(), z.data(), g * kPi / 4.0 * f.d * f.d, f.q / 1000.0, 0.0,
                   f.h_lv * m / 1000.0, f.rho_l / m, f.rho_v / m, f.mu_l * 1e6, f.mu_v * 1e6, f.k_l,
                   f.k_v, f.cp_l * m / 1000.0, f.cp_v * m / 1000.0, f.sigma, h);
  return h;
}

enum class Pattern { stratified, slug_wavy, slug, wavy, annular, dryout, mist };

TEST(FlowBoilingHtc, EachPatternOfTheMapGivesItsPublishedCoefficient) {
  struct Case {
    const char* name;
    Pattern pattern;
    double x, g;
  };
  const Case cases[] = {
      {"stratified, low quality", Pattern::stratified, 0.2, 30.0},
      {"stratified, high quality", Pattern::stratified, 0.8, 18.0},
      {"slug with stratified-wavy", Pattern::slug_wavy, 0.2, 100.0},
      {"slug", Pattern::slug, 0.1, 300.0},
      {"stratified-wavy", Pattern::wavy, 0.6, 100.0},
      {"annular", Pattern::annular, 0.4, 300.0},
      {"annular, high flux", Pattern::annular, 0.5, 800.0},
      {"dryout", Pattern::dryout, 0.9, 300.0},
      {"mist", Pattern::mist, 0.95, 500.0},
  };
  const Props f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WojtanMap map{f, c.g};
    const double x = c.x;
    const double x_ia = map.x_ia();
    const double g_strat = x > x_ia ? map.strat(x) : map.strat(x_ia);
    const double g_ds = std::max(g_strat, map.dryout(x));
    const double g_w = std::min(g_ds, map.wavy(x));
    const WojtanMap::Geo a = map.geo(x);
    double expected = 0.0;
    // The case table names the pattern; the boundaries must agree that it is met.
    switch (c.pattern) {
      case Pattern::stratified:
        ASSERT_LE(c.g, g_strat);
        expected = map.wetted(x, a.theta);
        break;
      case Pattern::slug_wavy:
        ASSERT_GT(c.g, g_strat);
        ASSERT_LE(c.g, map.wavy(x_ia));
        ASSERT_LE(x, x_ia);
        expected =
            map.wetted(x, x / x_ia * a.theta * std::pow((g_w - c.g) / (g_w - g_strat), 0.61));
        break;
      case Pattern::slug:
        ASSERT_GT(c.g, map.wavy(x_ia));
        ASSERT_LE(c.g, g_w);
        ASSERT_LT(x, x_ia);
        expected = map.wetted(x, 0.0);
        break;
      case Pattern::wavy: {
        ASSERT_GT(c.g, g_strat);
        ASSERT_LE(c.g, g_w);
        ASSERT_GE(x, x_ia);
        // Below the quality where dryout meets the wavy boundary.
        const double x_a =
            WojtanMap::root([&](double xt) { return map.dryout(xt) - map.wavy(xt); }, 0.5, 0.97);
        ASSERT_LT(x, x_a);
        expected = map.wetted(x, a.theta * std::pow((g_w - c.g) / (g_w - g_strat), 0.61));
        break;
      }
      case Pattern::annular:
        ASSERT_GT(c.g, g_w);
        ASSERT_LE(c.g, std::min(map.mist(x), g_ds));
        expected = map.wetted(x, 0.0);
        break;
      case Pattern::dryout: {
        ASSERT_GT(c.g, g_w);
        ASSERT_GT(c.g, map.dryout(x));
        ASSERT_LE(c.g, map.mist(x));
        const double x_di =
            WojtanMap::root([&](double xt) { return map.dryout(xt) - c.g; }, 0.3, 0.975);
        const double x_de =
            WojtanMap::root([&](double xt) { return map.mist(xt) - c.g; }, 0.3, 0.9999);
        const double x_a =
            WojtanMap::root([&](double xt) { return map.dryout(xt) - map.wavy(xt); }, 0.5, 0.97);
        ASSERT_GT(c.g, map.dryout(x_a));  // annular where dryout starts
        const double h_di = map.wetted(x_di, 0.0);
        expected = h_di - (x - x_di) / (x_de - x_di) * (h_di - map.mist_htc(x_de));
        break;
      }
      case Pattern::mist:
        ASSERT_GT(c.g, map.mist(x));
        expected = map.mist_htc(x);
        break;
    }
    const double h = routine_htc(f, x, c.g);
    // The searches of the dryout qualities end within 1/50 of the wavy boundary at x_IA; the
    // film of the other patterns takes the full arc as 6.28 rad (2e-4 of the coefficient).
    const double tolerance = c.pattern == Pattern::dryout ? 0.02 : 3e-4;
    EXPECT_NEAR(h * 1000.0 / expected, 1.0, tolerance) << "h = " << h * 1000.0 << " W/(m2 K)";
  }
}

TEST(FlowBoilingHtc, TransitionsBetweenPatternsAreWhereTheBoundariesLie) {
  // Across the stratified boundary at x = 0.2 (below x_IA, the boundary at x_IA) the dry
  // angle falls from the stratified angle towards the slug one; across the wavy boundary at
  // x = 0.4 the wall becomes wet all round and the coefficient is the annular one.
  const Props f;
  struct Crossing {
    const char* name;
    double x;
    std::function<double(const WojtanMap&)> boundary;
  };
  const Crossing crossings[] = {
      {"stratified to slug-wavy", 0.2, [](const WojtanMap& m) { return m.strat(m.x_ia()); }},
      {"stratified-wavy to annular", 0.4, [](const WojtanMap& m) { return m.wavy(0.4); }},
      {"annular to dryout", 0.8, [](const WojtanMap& m) { return m.dryout(0.8); }},
      {"dryout to mist", 0.9, [](const WojtanMap& m) { return m.mist(0.9); }},
  };
  for (const Crossing& c : crossings) {
    SCOPED_TRACE(c.name);
    // The boundary depends on G through the void fraction: find the G on it.
    double lo = 5.0, hi = 3000.0;
    for (int i = 0; i < 100; ++i) {
      const double mid = 0.5 * (lo + hi);
      (mid < c.boundary(WojtanMap{f, mid}) ? lo : hi) = mid;
    }
    const double g_b = 0.5 * (lo + hi);
    const WojtanMap below{f, g_b * 0.999};
    const WojtanMap above{f, g_b * 1.001};
    const double h_below = routine_htc(f, c.x, g_b * 0.999) * 1000.0;
    const double h_above = routine_htc(f, c.x, g_b * 1.001) * 1000.0;
    if (std::string(c.name) == "stratified to slug-wavy") {
      EXPECT_NEAR(h_below / below.wetted(c.x, below.geo(c.x).theta), 1.0, 3e-4);
      EXPECT_GT(h_above, h_below);  // a wetter wall
    } else if (std::string(c.name) == "stratified-wavy to annular") {
      EXPECT_NEAR(h_above / above.wetted(c.x, 0.0), 1.0, 3e-4);
      EXPECT_LT(h_below, h_above * 1.001);
    } else if (std::string(c.name) == "annular to dryout") {
      EXPECT_NEAR(h_below / below.wetted(c.x, 0.0), 1.0, 3e-4);
      // Dryout starts from the annular coefficient, to within its quality search.
      EXPECT_NEAR(h_above / h_below, 1.0, 0.02);
    } else {
      EXPECT_NEAR(h_above / above.mist_htc(c.x), 1.0, 1e-4);
      // Dryout ends on the mist coefficient: no step at the boundary.
      EXPECT_NEAR(h_below / h_above, 1.0, 0.03);
    }
  }
}

TEST(FlowBoilingHtc, QualityOfOneIsTakenJustBelowIt) {
  const Props f;
  EXPECT_EQ(routine_htc(f, 1.0, 300.0), routine_htc(f, 1.0 - 1.0000000116860974e-07, 300.0));
  EXPECT_TRUE(std::isfinite(routine_htc(f, 1.0, 300.0)));
}

}  // namespace
}  // namespace vapron
