// The further evaporating coefficients against the published correlations written out here
// over the engine's phases: Kandlikar (1990), Jung et al.'s superposition (1989), the film-flow
// and Cooper nucleate cubic sum, and the ten-point frames around the superposition and the
// flow-pattern coefficient; a blend's vapour takes its own composition.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>

#include "cycle/api.h"
#include "cycle/records.h"
#include "properties/api.h"
#include "tests/cycle/cycle_fixtures.h"

namespace vapron {
namespace {

using Comp = std::array<double, kMaxComponents>;

// The difference is scaled by the second argument, so the expected value goes there: rel(1.1, 1.0)
// is 0.1. The 1e-300 floor makes rel(0, 0) come out as 0 instead of NaN, while a nonzero result
// against an expected 0 gives a huge figure that fails the bound.
double rel(double a, double b) { return std::abs(a - b) / std::max(std::abs(b), 1e-300); }

// The saturated phases of one point (h, P): molar values as the wrappers give them, and the
// transport and heat capacity of each phase at its own composition.
struct Point {
  // Volumes, enthalpies and heat capacities are molar. ml / vl therefore gives a mass density and
  // cp * 1000 / ml a heat capacity in J/(kg K), each with the molar mass of its own phase.
  double t = 0, q = 0, vl = 0, vv = 0, hl = 0, hv = 0, ml = 0, mv = 0;
  Comp xl{}, xv{};
  double dl = 0, eta_l = 0, k_l = 0, dv = 0, eta_v = 0, k_v = 0, cp_l = 0, cp_v = 0, sigma = 0;
  // Both bounds are strict, so a point exactly at quality 0 or 1 counts as single-phase. This also
  // keeps (1 - x) / x in the correlations finite and nonzero.
  bool two_phase() const { return q > 0 && q < 1; }
};
// The overall composition z enters only the flash. Every later call takes xl or xv, which is what
// separates the phases of a blend.
Point point(double h, double p, const Comp& z) {
  Point r;
  REFRIGERANT_STATE_PH(h, p, z.data(), r.t, r.q, r.xl.data(), r.xv.data(), r.vl, r.vv, r.hl,
                       r.hv);
  r.ml = MIXTURE_MOLAR_MASS(r.xl.data());
  r.mv = MIXTURE_MOLAR_MASS(r.xv.data());
  // A single-phase point returns here with transport, heat capacities and surface tension still
  // zero, so callers test two_phase() before using them.
  if (!r.two_phase()) return r;
  // The pressure goes in as bar, 350 kPa becoming 3.5. The call also fills the phase density,
  // which the surface tension below needs, so it has to run first.
  REFRIGERANT_TRANSPORT_TP(p / 100, r.t, r.dl, r.xl.data(), r.eta_l, r.k_l, 1);
  REFRIGERANT_TRANSPORT_TP(p / 100, r.t, r.dv, r.xv.data(), r.eta_v, r.k_v, 2);
  double hh = 0, cv = 0, w = 0;
  REFRIGERANT_PROPERTIES_TV(5, r.t, r.vl, r.xl.data(), hh, cv, r.cp_l, w);
  REFRIGERANT_PROPERTIES_TV(5, r.t, r.vv, r.xv.data(), hh, cv, r.cp_v, w);
  // A copy is handed to SURFT, so r.dl keeps the density that came from the transport call.
  double dl = r.dl;
  int ierr = 0;
  ErrorText herr;
  SURFT(r.t, dl, r.xl.data(), r.sigma, ierr, herr);
  return r;
}

// Saturated liquid and vapour enthalpies of z at p (bubble and dew points).
void saturated(double p, const Comp& z, double& hl, double& hv) {
  // z stands on the liquid side for the bubble point and on the vapour side for the dew point. The
  // other array of each pair receives the equilibrium composition and is not used further.
  Comp x = z, y{}, x2{}, y2 = z;
  double t = 0, vl = 0, vv = 0, cv = 0, cp = 0, w = 0;
  std::int32_t lerr = 0;
  REFRIGERANT_SAT_P(p, x.data(), y.data(), t, vl, vv, kCycleTrue, lerr);
  REFRIGERANT_PROPERTIES_TV(1, t, vl, z.data(), hl, cv, cp, w);
  // This call overwrites t, vl and vv, so hl must already have been taken from the bubble-point
  // values.
  REFRIGERANT_SAT_P(p, x2.data(), y2.data(), t, vl, vv, kCycleFalse, lerr);
  REFRIGERANT_PROPERTIES_TV(1, t, vv, z.data(), hv, cv, cp, w);
}

// The tests work on an R134a evaporator whose inlet is point 9 and outlet point 10. SetUp fills
// the shared critical-point, geometry and operation records that the engine routines read, and the
// tests recompute each coefficient from point() or jung() to compare.
class EvaporatingCoefficients : public ::testing::Test {
 protected:
  static constexpr double kM = 102.032;
  static constexpr double kPc = 4059.28;
  Comp z{1.0};
  double p9 = 355.0, p10 = 350.0, h9 = 0, h10 = 0;

  void SetUp() override {
    cycle_test::set_up("r134a.fld");
    critical_point_data.critical_pressure = kPc;
    // These records are global. Resetting them stops a UA reference or a zero diameter left by one
    // test from reaching the next.
    hx_geometry = HxGeometry{};
    hx_operation = HxOperation{};
    hx_geometry.evaporator_tube_diameter = 0.008;
    hx_geometry.evaporator_refrigerant_area = 2.0;
    hx_geometry.evaporator_circuits = 4.0;
    double hl = 0, hv = 0;
    saturated(p9, z, hl, hv);
    // A quarter of the way from bubble to dew enthalpy at p9, which for a pure fluid is quality
    // 0.25. The fluid must be set up before this, because saturated() calls the property routines.
    h9 = hl + 0.25 * (hv - hl);
    saturated(p10, z, hl, hv);
    h10 = hv;
  }
};

// Kandlikar (1990): h / h_lo = C1 Co^C2 (25 Fr_lo)^C5 + C3 Bo^C4 F_fl, convective and nucleate
// constants, the larger of the two; F_fl = 2.2; (25 Fr)^0.3 only for Fr <= 0.04.
double kandlikar(const Point& c, double m, double d, double g, double q, int& branch,
                 bool& froude) {
  // Turns the molar quality into a mass quality. For a pure fluid mv equals m and the two agree.
  const double x = c.q * c.mv / m;
  const double mu = c.eta_l * 1e-6;
  const double cp = c.cp_l * 1000 / c.ml;
  const double rho_l = c.ml / c.vl, rho_v = c.mv / c.vv;
  // Only the liquid share g * (1 - x) enters this Reynolds number, so the base coefficient falls
  // as the tube dries.
  const double hlo = 0.023 * std::pow(g * (1 - x) * d / mu, 0.8) *
                     std::pow(mu * cp / c.k_l, 0.4) * c.k_l / d;
  const double co = std::pow((1 - x) / x, 0.8) * std::sqrt(rho_v / rho_l);
  // Heat flux in kW/m2 and latent heat in kJ/kg both go to SI. For q = 15, G = 150 and a latent
  // heat of 195 kJ/kg, Bo is 15000 / (150 * 195000), about 5.1e-4.
  const double bo = q * 1000 / (g * (c.hv - c.hl) / m * 1000);
  const double fr = g * g / (9.81 * rho_l * rho_l * d);
  froude = fr <= 0.04;
  // At the limit 25 * 0.04 is 1, so the factor meets 1.0 without a jump. With a liquid density
  // near 1280 kg/m3 and d = 0.008, G = 40 gives Fr of about 0.012 and a factor near 0.70, while G
  // = 150 gives about 0.17 and no correction.
  const double f = froude ? std::pow(25 * fr, 0.3) : 1.0;
  const double conv = 1.136 * std::pow(co, -0.9) * f + 667.2 * std::pow(bo, 0.7) * 2.2;
  const double nucl = 0.6683 * std::pow(co, -0.2) * f + 1058.0 * std::pow(bo, 0.7) * 2.2;
  branch = conv >= nucl ? 1 : 2;
  return hlo * std::max(conv, nucl);
}

TEST_F(EvaporatingCoefficients, KandlikarTenPointMean) {
  // The two sets record which side of each choice the sweep reached. The size checks at the end
  // fail if a changed range of G or q stops exercising one of them.
  std::set<int> branches;
  std::set<bool> froude_branches;
  for (double g : {40.0, 150.0, 400.0}) {
    for (double q : {2.0, 15.0, 60.0}) {
      SCOPED_TRACE("G " + std::to_string(g) + " q " + std::to_string(q));
      const double d = 0.008;
      // held outlives the loop step, so a single-phase point repeats the last two-phase
      // coefficient. Before the first two-phase point it contributes 0.
      double held = 0, sum = 0;
      // The points start at the inlet and stop a tenth short of the outlet, with k = 9 at 0.9 of
      // the span. pattern_mean runs from 1 to 10 instead.
      for (int k = 0; k <= 9; ++k) {
        const Point c = point(h9 + k * (h10 - h9) / 10, p9 - k * (p9 - p10) / 10, z);
        if (c.two_phase()) {
          int branch = 0;
          bool froude = false;
          held = kandlikar(c, kM, d, g, q, branch, froude);
          branches.insert(branch);
          froude_branches.insert(froude);
        }
        sum += held;
      }
      // Starting from -5 means a zero afterwards can only have been written by the call.
      int ierr = -5;
      ErrorText herr;
      const double h =
          KANDLIKAR_BOILING_HTC(z.data(), kM, h9, h10, p9, p10, 0.0, d, g, q, ierr, herr);
      ASSERT_EQ(ierr, 0) << herr.view();
      EXPECT_LT(rel(h, sum / 10 / 1000), 2e-6);
    }
  }
  EXPECT_EQ(branches.size(), 2u);
  EXPECT_EQ(froude_branches.size(), 2u);
}

TEST_F(EvaporatingCoefficients, KandlikarSetsOnlyUnsetUaReferences) {
  hx_operation.evaporator_ua = 4.0;
  hx_operation.condenser_ua = 5.0;
  // Zero marks a reference as unset. The condenser's 0.3 counts as set and must come back exactly
  // unchanged, while the evaporator's becomes 0.8 / 4.0 = 0.2.
  hx_geometry.evaporator_ua_reference = 0.0;
  hx_geometry.condenser_ua_reference = 0.3;
  int ierr = -5;
  ErrorText herr;
  KANDLIKAR_BOILING_HTC(z.data(), kM, h9, h10, p9, p10, 0.0, 0.008, 200.0, 10.0, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.view();
  EXPECT_NEAR(hx_geometry.evaporator_ua_reference, 0.8 / 4.0, 1e-8);
  EXPECT_EQ(hx_geometry.condenser_ua_reference, 0.3);
  // No operating UA to take 80 % of: the reference stays unset, not infinite.
  hx_geometry.evaporator_ua_reference = 0.0;
  hx_operation.evaporator_ua = 0.0;
  KANDLIKAR_BOILING_HTC(z.data(), kM, h9, h10, p9, p10, 0.0, 0.008, 200.0, 10.0, ierr, herr);
  EXPECT_EQ(hx_geometry.evaporator_ua_reference, 0.0);
}

// Film-flow convection on the annular film and Cooper's nucleate boiling, summed as cubes.
// Fm is Thome's mixture factor on the nucleate term (1 for a pure fluid).
double film_nucleate(const Point& c, double m, double p, double pc, double d, double g,
                     double qw, double fm = 1.0) {
  const double x = c.q * c.mv / m;
  const double mu = c.eta_l * 1e-6;
  const double cp = c.cp_l * 1000 / c.ml;
  const double rho_l = c.ml / c.vl, rho_v = c.mv / c.vv;
  // Void fraction from a drift-flux form. The surface tension term stands for vapour slip and
  // shrinks as g grows.
  const double eps = x / rho_v /
                     ((1 + 0.12 * (1 - x)) * (x / rho_v + (1 - x) / rho_l) +
                      1.18 * (1 - x) * std::pow(9.80665 * c.sigma * (rho_l - rho_v), 0.25) /
                          (g * std::sqrt(rho_l)));
  const double delta = (1 - eps) * d / 4;
  // With delta = (1 - eps) * d / 4 the void fraction cancels, leaving g * (1 - x) * d / mu. It
  // therefore acts on the convective term only through k_l / delta.
  const double re = 4 * g * (1 - x) * delta / ((1 - eps) * mu);
  const double hcb = 0.0133 * std::pow(re, 0.69) * std::pow(cp * mu / c.k_l, 0.4) * c.k_l / delta;
  const double pr = p / pc;
  // Needs p below pc: at pr = 1 the logarithm is 0 and its negative power infinite, and above that
  // the result is NaN. qw is in W/m2 here, unlike the kW/m2 of kandlikar().
  const double hnb = 55 * std::pow(pr, 0.12) * std::pow(-std::log10(pr), -0.55) *
                     std::pow(qw, 0.67) / std::sqrt(m);
  // Cubing lets the larger term dominate: 3 and 4 combine to about 4.5, not 7. fm sits inside the
  // cube, so it scales the nucleate coefficient itself.
  return std::cbrt(std::pow(hcb, 3) + std::pow(fm * hnb, 3)) / 1000;
}

// Thome's factor: 1 / (1 + (h_nb / q) (T_dew - T_bubble) (1 - exp(-q / (rho_l h_lv beta_l)))),
// beta_l = 0.0003 m/s.
double mixture_factor(const Point& c, double m, double p, double pc, double qw, const Comp& z) {
  const double pr = p / pc;
  // Must stay the same expression as in film_nucleate(), since the factor corrects that very term.
  const double hnb = 55 * std::pow(pr, 0.12) * std::pow(-std::log10(pr), -0.55) *
                     std::pow(qw, 0.67) / std::sqrt(m);
  double tb = 0, td = 0;
  // Code 1 gives the bubble temperature and 2 the dew temperature, both at composition z. For a
  // pure fluid they coincide and the factor is 1; a wider glide pushes it towards 0.
  for (int kph : {1, 2}) {
    double t = 0, dl = 0, dv = 0;
    Comp x{}, y{};
    int ierr = 0;
    ErrorText herr;
    SATP(p, z.data(), kph, t, dl, dv, x.data(), y.data(), ierr, herr);
    (kph == 1 ? tb : td) = t;
  }
  const double h_lv = (c.hv - c.hl) / m * 1000;
  return 1 / (1 + hnb / qw * (td - tb) * (1 - std::exp(-qw / (c.ml / c.vl * h_lv * 0.0003))));
}

TEST_F(EvaporatingCoefficients, FilmNucleateFourPointMean) {
  const double d = 0.008, area = 2.0, circuits = 4.0;
  for (double xa : {0.25, 0.5, 0.8}) {
    for (double g : {100.0, 300.0}) {
      SCOPED_TRACE("xa " + std::to_string(xa) + " G " + std::to_string(g));
      double hl = 0, hv = 0;
      saturated(p9, z, hl, hv);
      const double ha = hl + xa * (hv - hl);
      const double hb = hv;
      // The share of the enthalpy run that ends at quality 0.8. For xa = 0.25 it is 1 - 0.2 / 0.75
      // = 0.733, and 0.25 + 0.75 * 0.733 = 0.8. For xa = 0.8 it is 0, so all four points fall on
      // the inlet.
      const double span = 1 - 0.2 / (1 - xa);
      // Heat taken up by one circuit over that circuit's area, in W/m2. At G = 100 the flow is
      // about 0.00503 kg/s over 2.0 / 4.0 = 0.5 m2.
      const double qw = (hb - ha) / kM * 1000 * 3.14159265 / 4 * g * d * d / (area / circuits);
      double expected = 0;
      for (int i = 1; i <= 4; ++i) {
        // The half steps are divided by 3.5, so the fourth point lands exactly on the end of the
        // span. Pressure and enthalpy advance by the same fraction.
        const double p = p9 - (i - 0.5) * (p9 - p10) * span / 3.5;
        const Point c = point(ha + (i - 0.5) * (hb - ha) * span / 3.5, p, z);
        ASSERT_TRUE(c.two_phase());
        expected += 0.25 * film_nucleate(c, kM, p, kPc, d, g, qw);
      }
      int ierr = -5;
      ErrorText herr;
      const double h = FILM_NUCLEATE_BOILING_HTC(z.data(), kM, ha, hb, p9, p10, xa, d, g, area,
                                                 circuits, ierr, herr);
      ASSERT_EQ(ierr, 0) << herr.view();
      EXPECT_LT(rel(h, expected), 2e-6);
    }
  }
  // Past quality 0.8 the span turns negative (-1 for 0.9), and 1.0 would divide by zero. Both
  // inlets must be refused with a zero result and error 1.
  for (double xa : {0.9, 1.0}) {
    int ierr = 0;
    ErrorText herr;
    EXPECT_EQ(FILM_NUCLEATE_BOILING_HTC(z.data(), kM, h9, h10, p9, p10, xa, d, 200.0, area,
                                        circuits, ierr, herr),
              0.0);
    EXPECT_EQ(ierr, 1);
  }
}

// Jung, McLinden, Radermacher and Didion (1989): h = N h_SA + F h_l, with Stephan and
// Abdelsalam's nucleate coefficient for a bubble of contact angle 35 degrees.
struct Jung {
  double h, xtt;
};
Jung jung(const Comp& z, double p, double x1, double x2, double mdot, double d, double length,
          int surface) {
  const double xm = (x1 + x2) / 2;
  Comp xl{}, xv{};
  double t = 0, dd = 0, dl = 0, dv = 0, e = 0, h = 0, s = 0, cv = 0, cp = 0, w = 0;
  int ierr = 0;
  ErrorText herr;
  PQFLSH(p, xm, z.data(), 2, t, dd, dl, dv, xl.data(), xv.data(), e, h, s, cv, cp, w, ierr, herr);
  double pp = 0, hl = 0, hv = 0, cpl = 0, jt = 0;
  PROPERTIES_TDX(t, dl, xl.data(), pp, e, hl, s, cv, cpl, w, jt);
  PROPERTIES_TDX(t, dv, xv.data(), pp, e, hv, s, cv, cp, w, jt);
  const double ml = MIXTURE_MOLAR_MASS(xl.data()), mv = MIXTURE_MOLAR_MASS(xv.data());
  const double rho_l = dl * ml, rho_v = dv * mv;
  // Each molar enthalpy is divided by its own phase's molar mass before subtracting, as liquid and
  // vapour of a blend weigh differently.
  const double h_lv = (hv / mv - hl / ml) * 1000;
  double d1 = 0, eta_l = 0, k_l = 0, d2 = 0, eta_v = 0, k_v = 0;
  REFRIGERANT_TRANSPORT_TP(p / 100, t, d1, xl.data(), eta_l, k_l, 1);
  REFRIGERANT_TRANSPORT_TP(p / 100, t, d2, xv.data(), eta_v, k_v, 2);
  double sigma = 0;
  SURFT(t, d1, xl.data(), sigma, ierr, herr);
  const double mu_l = eta_l * 1e-6, mu_v = eta_v * 1e-6;
  const double pr = mu_l * cpl / ml * 1000 / k_l;
  const double g = mdot / (std::numbers::pi / 4 * d * d);
  // The absolute value makes the direction irrelevant, so the case 0.4 to 0.3 gives the same
  // figures as 0.3 to 0.4.
  const double dx = std::abs(x2 - x1);
  // Flow and latent heat cancel between q = mdot * h_lv * dx / (pi * d * length) and G * h_lv. For
  // dx = 0.1, d = 0.008 and length 1.5 it is about 1.33e-4.
  const double bo = d * dx / (4 * length);  // q / (G h_lv) of the segment
  const double xtt = std::pow((1 - xm) / xm, 0.9) * std::pow(mu_l / mu_v, 0.1) *
                     std::sqrt(rho_v / rho_l);
  double result = 0;
  // With almost no quality change there is almost no heat flux, and at dx = 0 the power bo^-0.33
  // below would be infinite. This form uses the whole flow g, not the liquid share.
  if (dx < 0.001) {
    result = 3.22 * 0.023 * k_l / d * std::pow(g * d / mu_l, 0.8) * std::pow(pr, 0.4) /
             std::pow(xtt, 0.3);
  } else {
    const double db = 0.0146 * 35 * std::sqrt(2 * sigma / (9.81 * (rho_l - rho_v)));
    const double q = mdot * h_lv * dx / (std::numbers::pi * d * length);
    const double h_sa = 207 * k_l / db * std::pow(q * db / (k_l * t), 0.745) *
                        std::pow(rho_v / rho_l, 0.581) * std::pow(pr, 0.533);
    // Xtt below 1 means higher quality, where convection suppresses boiling and N follows a power
    // law. The other form covers the low-quality side.
    const double n = xtt < 1 ? 4048 * std::pow(xtt, 1.22) * std::pow(bo, 1.13)
                             : 2.0 - 0.1 * std::pow(xtt, -0.28) * std::pow(bo, -0.33);
    const double f = 2.37 * std::pow(0.29 + 1 / xtt, 0.85);
    const double h_l = 0.023 * k_l / d * std::pow(g * (1 - xm) * d / mu_l, 0.8) * std::pow(pr, 0.4);
    result = n * h_sa + f * h_l;
  }
  // The enhancement weakens with mass flux: at G = 200 it is 1.9 * (200 / 350)^-0.32, about 2.27,
  // and at 350 it is 1.9.
  if (surface == 2) result *= 1.9 * std::pow(g / 350, -0.32);
  return {result / 1000, xtt};
}

TEST_F(EvaporatingCoefficients, SuperpositionAgainstJungsCorrelation) {
  struct Case {
    double x1, x2;
    int surface;
  };
  // Mean qualities with Xtt above and below 1; an interval below 0.001 (convection alone); an
  // enhanced surface.
  const Case cases[] = {{0.02, 0.1, 1},  {0.3, 0.4, 1},   {0.6, 0.9, 1},
                        {0.5, 0.5004, 1}, {0.3, 0.4, 2}, {0.4, 0.3, 1}};
  // The flow is chosen so that jung() gets back a mass flux of exactly 200 kg/(m2 s) for this
  // diameter.
  const double d = 0.008, mdot = 200.0 * std::numbers::pi / 4 * d * d, length = 1.5;
  std::set<bool> xtt_below_one;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x1) + " " + std::to_string(c.x2));
    const Point s = point(0.5 * (h9 + h10), p10, z);
    double xtt = 0, h = 0;
    int ierr = -5;
    ErrorText herr;
    SUPERPOSITION_BOILING_HTC(z.data(), s.t, p10, c.x1, c.x2, mdot, d, length, xtt, c.surface, h,
                              ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.view();
    const Jung j = jung(z, p10, c.x1, c.x2, mdot, d, length, c.surface);
    EXPECT_LT(rel(xtt, j.xtt), 2e-6);
    EXPECT_LT(rel(h, j.h), 2e-6);
    xtt_below_one.insert(j.xtt < 1);
  }
  EXPECT_EQ(xtt_below_one.size(), 2u);
}

// The frame: ten segments from each point's mass quality to the next's, a tenth of the
// circuit's length each, summed and divided by 10.
TEST_F(EvaporatingCoefficients, SuperpositionFrameSumsItsSegments) {
  const double d = hx_geometry.evaporator_tube_diameter;
  // Tube length per circuit from area over circumference and circuits, here about 19.9 m. Each
  // segment gets a tenth of it.
  const double length = 2.0 / (3.14159 * 4.0 * d);
  for (double g : {100.0, 300.0}) {
    SCOPED_TRACE(g);
    const double mdot = g * 3.14159265 / 4 * d * d;
    // Qualities outside 0 to 1 are clamped, so a segment that crosses a phase boundary counts only
    // its two-phase part.
    double x1 = std::clamp(point(h9, p9, z).q, 0.0, 1.0);
    double expected = 0;
    for (int k = 1; k <= 10; ++k) {
      const double p = p9 - k * (p9 - p10) / 10;
      const double x2 = std::clamp(point(h9 + k * (h10 - h9) / 10, p, z).q, 0.0, 1.0);
      // A segment wholly at quality 0 or 1 has no finite, nonzero Xtt. It adds nothing, yet the
      // sum is still divided by 10.
      if ((x1 + x2) / 2 > 0 && (x1 + x2) / 2 < 1) {
        expected += jung(z, p, x1, x2, mdot, d, length / 10, 1).h;
      }
      x1 = x2;
    }
    int ierr = -5;
    ErrorText herr;
    const double h =
        EVAPORATOR_SUPERPOSITION_HTC(z.data(), kM, h9, h10, p9, p10, 0.0, 0.0, g, ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.view();
    EXPECT_LT(rel(h, expected / 10), 1e-5);
  }
}

// The pattern frame: the mean of TWO_PHASE_HTC at the ten points, each phase's properties at
// its own composition and the quality on a mass basis.
double pattern_mean(const Comp& z, double m, double h9, double h10, double p9, double p10,
                    double g, double q) {
  // Diameter comes from the shared geometry record, so that must be filled before calling.
  const double d = hx_geometry.evaporator_tube_diameter;
  double held = 0, sum = 0;
  for (int k = 1; k <= 10; ++k) {
    const double p = p9 - k * (p9 - p10) / 10;
    const Point c = point(h9 + k * (h10 - h9) / 10, p, z);
    if (c.two_phase()) {
      int ierr = 0;
      ErrorText herr;
      // The factor is a rounded pi / 4 and must stay as written: the exact value would shift the
      // flow by about 8e-7, far beyond the 1e-12 the callers allow.
      TWO_PHASE_HTC(c.q * c.mv / m, p, c.xl.data(), c.xv.data(), 0.7853975296020508 * g * d * d,
                    q, c.hl, c.hv, c.dl, c.dv, c.eta_l, c.eta_v, c.k_l, c.k_v, c.cp_l, c.cp_v,
                    c.sigma, held, ierr, herr);
      // A non-fatal check, since the fatal ASSERT forms need a function returning void.
      EXPECT_EQ(ierr, 0) << herr.view();
    }
    sum += held;
  }
  return sum / 10;
}

TEST_F(EvaporatingCoefficients, PatternFrameAveragesTheMapCoefficient) {
  for (double g : {80.0, 300.0}) {
    SCOPED_TRACE(g);
    int ierr = -5;
    ErrorText herr;
    const double h =
        EVAPORATOR_PATTERN_HTC(z.data(), kM, h9, h10, p9, p10, 0.0, 0.0, g, 10.0, ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.view();
    // pattern_mean() passes none of these three values to TWO_PHASE_HTC, so the frame is called
    // first and the record is checked before the comparison.
    EXPECT_EQ(two_phase_tube_data.tube_diameter, 0.008);
    EXPECT_EQ(two_phase_tube_data.molar_mass, kM);
    EXPECT_EQ(two_phase_tube_data.critical_pressure, kPc);
    // Keeps the comparison from passing on two zero results.
    EXPECT_GT(h, 0.5);
    EXPECT_LT(rel(h, pattern_mean(z, kM, h9, h10, p9, p10, g, 10.0)), 1e-12);
  }
  // A superheated span has no two-phase point.
  int ierr = -5;
  ErrorText herr;
  // No two-phase point is an ordinary outcome: the coefficient is 0 and the error code stays 0,
  // unlike the refused inputs in the next test.
  EXPECT_EQ(EVAPORATOR_PATTERN_HTC(z.data(), kM, h10 + 2000, h10 + 3000, p9, p10, 0, 0, 200.0,
                                   10.0, ierr, herr),
            0.0);
  EXPECT_EQ(ierr, 0);
}

TEST_F(EvaporatingCoefficients, RefuseWhatTheFormsCannotTake) {
  int ierr = 0;
  ErrorText herr;
  EXPECT_EQ(KANDLIKAR_BOILING_HTC(z.data(), kM, h9, h10, p9, p10, 0, 0.0, 200, 10, ierr, herr),
            0.0);
  EXPECT_EQ(ierr, 1);
  hx_geometry.evaporator_tube_diameter = 0.0;
  ierr = 0;
  EXPECT_EQ(EVAPORATOR_PATTERN_HTC(z.data(), kM, h9, h10, p9, p10, 0, 0, 200, 10, ierr, herr),
            0.0);
  EXPECT_EQ(ierr, 1);
  // Cleared before each call, so that the 1 left by the previous refusal cannot satisfy the check.
  ierr = 0;
  EXPECT_EQ(EVAPORATOR_SUPERPOSITION_HTC(z.data(), kM, h9, h10, p9, p10, 0, 0, 200, ierr, herr),
            0.0);
  EXPECT_EQ(ierr, 1);
  // The -1 start shows that a refused call leaves h untouched. Qualities 1.0 and 1.2 average 1.1,
  // which would make the base (1 - xm) / xm negative.
  double xtt = -1, h = -1;
  ierr = 0;
  SUPERPOSITION_BOILING_HTC(z.data(), 280, p10, 1.0, 1.2, 0.01, 0.008, 1.0, xtt, 1, h, ierr, herr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(h, -1);
}

// R407C (R32/R125/R134a 23/25/52 by mass) glides some 5 K: its vapour is richer in R32 and
// R125 than the blend, and the vapour viscosity and conductivity of the pattern coefficient
// are those of the vapour.
TEST(EvaporatingCoefficientsBlend, VapourTakesItsOwnComposition) {
  setup_test::no_pending_requests();
  const auto r = setup_test::setup({setup_test::fluid("r32.fld"), setup_test::fluid("r125.fld"),
                                    setup_test::fluid("r134a.fld")});
  ASSERT_EQ(r.ierr, 0) << r.herr;
  const double mass[] = {0.23, 0.25, 0.52};
  Comp z{};
  double sum = 0;
  for (int i = 0; i < 3; ++i) {
    // A composition of one pure component yields that component's molar mass. Mass fraction over
    // molar mass, then normalised, turns 0.23/0.25/0.52 into mole fractions of about
    // 0.381/0.180/0.439.
    Comp one{};
    one[static_cast<std::size_t>(i)] = 1.0;
    z[static_cast<std::size_t>(i)] = mass[i] / MIXTURE_MOLAR_MASS(one.data());
    sum += z[static_cast<std::size_t>(i)];
  }
  for (double& v : z) v /= sum;
  const double m = MIXTURE_MOLAR_MASS(z.data());
  double tc = 0, pc = 0, dc = 0;
  int ierr = 0;
  ErrorText herr;
  REFRIGERANT_CRITICAL_POINT(z.data(), tc, pc, dc, ierr, herr);
  // The record has to hold the blend's own critical pressure, because the engine calls below
  // receive none as an argument.
  critical_point_data.critical_pressure = pc;
  hx_geometry = HxGeometry{};
  hx_geometry.evaporator_tube_diameter = 0.008;
  double hl = 0, hv = 0;
  saturated(500.0, z, hl, hv);
  const double h9 = hl + 0.25 * (hv - hl);
  const double h10 = hv;

  const Point c = point(0.5 * (h9 + h10), 500.0, z);
  ASSERT_TRUE(c.two_phase());
  double d = 0, eta_z = 0, k_z = 0;
  // Vapour transport at the overall composition, at 500 kPa given as 5.0 bar. If it matched
  // c.eta_v, the comparison below could not tell which composition the engine used.
  REFRIGERANT_TRANSPORT_TP(5.0, c.t, d, z.data(), eta_z, k_z, 2);
  EXPECT_GT(rel(c.eta_v, eta_z), 1e-3);  // the two compositions differ in what they give

  const double h = EVAPORATOR_PATTERN_HTC(z.data(), m, h9, h10, 500.0, 500.0, 0, 0, 250.0, 10.0,
                                          ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.view();
  EXPECT_LT(rel(h, pattern_mean(z, m, h9, h10, 500.0, 500.0, 250.0, 10.0)), 1e-12);

  // The film/nucleate sum with the mixture factor of the blend's glide.
  const double xa = 0.25, dd = 0.008, g = 250.0, area = 2.0, circuits = 4.0;
  const double qw = (h10 - h9) / m * 1000 * 3.14159265 / 4 * g * dd * dd / (area / circuits);
  const double span = 1 - 0.2 / (1 - xa);
  double expected = 0;
  // Keeps the smallest factor of the four points, to prove that the mixture correction was really
  // at work in the compared sum.
  double fm_seen = 1.0;
  for (int i = 1; i <= 4; ++i) {
    // Pressure is 500 at both ends, so only the enthalpy moves and the temperature change along
    // the points is the blend's glide alone.
    const Point pt = point(h9 + (i - 0.5) * (h10 - h9) * span / 3.5, 500.0, z);
    ASSERT_TRUE(pt.two_phase());
    const double fm = mixture_factor(pt, m, 500.0, pc, qw, z);
    fm_seen = std::min(fm_seen, fm);
    expected += 0.25 * film_nucleate(pt, m, 500.0, pc, dd, g, qw, fm);
  }
  EXPECT_LT(fm_seen, 0.95);  // the glide takes a tenth off the nucleate term
  const double hf = FILM_NUCLEATE_BOILING_HTC(z.data(), m, h9, h10, 500.0, 500.0, xa, dd, g, area,
                                              circuits, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.view();
  EXPECT_LT(rel(hf, expected), 2e-6);
}

}  // namespace
}  // namespace vapron
