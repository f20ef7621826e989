// The Kattan-Thome-Favrat flow-pattern map and its coefficient against the published forms
// written out here: void fraction, Biberg's stratified angle, the transition boundaries, the
// pattern rules and the dry-angle weighting of the film and vapour coefficients.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <set>
#include <string>

#include "cycle/api.h"
#include "cycle/records.h"
#include "platform/console.h"

namespace vapron {
namespace {

// Recomputes flow-pattern boundaries, pattern codes and the two-phase heat transfer coefficient
// from mass-based properties, and compares them with what the library entries return. Void
// fraction feeds the stratified geometry, the geometry feeds each boundary formula, and the
// boundaries decide the expected pattern and its dry angle. The run helpers first write the tube
// record that the entries share, then convert the phases to molar units and make the call. Where
// the library searches for a minimum or a crossing, a fine scan or the residual of the two curves
// serves as the check.
constexpr double kPi = std::numbers::pi;
constexpr double kG = 9.81;

// Saturated phases, mass based: kg/m3, Pa s, N/m, kJ/kg, W/(m K), J/(kg K).
struct Phases {
  const char* name;
  // Links the two unit systems: a density in kg/m3 divided by g/mol gives mol/L (1278 / 102.03 =
  // 12.53), and a latent heat in kJ/kg times g/mol gives J/mol.
  double m;  // g/mol
  double rho_l, rho_v, mu_l, mu_v, sigma, h_lv, k_l, k_v, cp_l, cp_v;
  double p, pc;  // kPa
};

// R134a at 5 C and at 30 C, R410A at 5 C (rounded property values).
const Phases kFluids[] = {
    {"R134a 5 C", 102.03, 1278.0, 17.1, 267e-6, 10.9e-6, 0.0107, 194.7, 0.0899, 0.0117, 1359.0,
     916.0, 349.6, 4059.3},
    {"R134a 30 C", 102.03, 1188.0, 37.5, 183e-6, 11.9e-6, 0.0074, 173.1, 0.0790, 0.0138, 1447.0,
     1066.0, 770.2, 4059.3},
    {"R410A 5 C", 72.59, 1170.0, 35.0, 167e-6, 12.3e-6, 0.0063, 214.0, 0.1030, 0.0125, 1530.0,
     1230.0, 933.0, 4901.0},
};

// Diameter in metres. The heat flux is in kW/m2, so it compares directly with the critical flux in
// g_wavy, but Cooper's correlation needs it times 1000.
struct Tube {
  double d = 0.008;
  double q = 10.0;  // kW/m2
};

// Drift-flux form of Rouhani and Axelsson. The mass flux enters only through the drift term, so
// the fraction rises with G. For R134a at 5 C, G = 200 and x = 0.5 the slip part is 0.03141 and
// the drift part 0.00028, so the result is 0.02924 / 0.03169 = 0.923. The ends return early, which
// also gives qualities outside 0 to 1 a defined value.
double void_fraction(const Phases& f, double g, double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  return x / f.rho_v /
         ((1 + 0.12 * (1 - x)) * (x / f.rho_v + (1 - x) / f.rho_l) +
          1.18 * (1 - x) * std::pow(kG * f.sigma * (f.rho_l - f.rho_v), 0.25) /
              (g * std::sqrt(f.rho_l)));
}

// Dimensionless geometry of the stratified cross-section: lengths are divided by the diameter and
// areas by its square, so ald and avd always add up to pi/4. theta is the dry angle, 0 for a full
// tube and 2 pi for an empty one.
struct Geo {
  double eps, theta, hld, pid, ald, avd;
};
// Biberg's approximation of the stratified angle.
Geo geometry(const Phases& f, double g, double x) {
  const double e = void_fraction(f, g, x);
  const double l = 1 - e;
  // The bracket is half the wetted angle. With l = 1 it is pi, so theta is 0; with l = 0 it
  // vanishes and theta is 2 pi; with l = e = 0.5 the correction terms cancel and theta is pi.
  const double theta = 2 * kPi - 2 * (kPi * l + std::cbrt(1.5 * kPi) *
                                                    (1 - 2 * l + std::cbrt(l) - std::cbrt(e)) -
                                      l * e * (1 - 2 * l) * (1 + 4 * (l * l + e * e)) / 200);
  // Half the wetted angle, measured from the tube bottom. For a half-full tube it is pi/2, which
  // gives a liquid height of 0.5 and an interface as wide as the diameter.
  const double half = (2 * kPi - theta) / 2;
  return {e, theta, 0.5 * (1 - std::cos(half)), std::sin(half), kPi / 4 * l, kPi / 4 * e};
}

// Quality at which the turbulent Martinelli parameter equals 0.34, solved for x; 0.2914 is 0.34 to
// the power 1/0.875. It depends on the fluid alone, not on G or the tube. R134a at 5 C gives 1 /
// (2.17 + 1) = 0.315.
double x_ia(const Phases& f) {
  return 1 / (0.2914 * std::pow(f.rho_v / f.rho_l, -1 / 1.75) * std::pow(f.mu_l / f.mu_v, -1 / 7.0) +
              1);
}

// The tube goes unnamed because neither diameter nor heat flux enters this boundary. G acts
// through the void fraction only. The divisor x * x * (1 - x) is zero at both ends, so x must lie
// strictly between 0 and 1.
double g_strat(const Phases& f, const Tube&, double g, double x) {
  const Geo a = geometry(f, g, x);
  return std::cbrt(226.3 * 226.3 * a.ald * a.avd * a.avd * f.rho_v * (f.rho_l - f.rho_v) *
                   f.mu_l * kG / (x * x * (1 - x) * std::pow(kPi, 3))) +
         20 * x;
}

double g_wavy(const Phases& f, const Tube& t, double g, double x) {
  const Geo a = geometry(f, g, x);
  // Comes out in kW/m2 because the latent heat is in kJ/kg, which matches the unit of t.q. R134a
  // at 5 C gives about 358 kW/m2, so 10 kW/m2 makes r = 0.014, f1 = 1.03 and f2 = 1.29.
  const double qcrit = 0.131 * std::sqrt(f.rho_v) * f.h_lv *
                       std::pow(kG * f.sigma * (f.rho_l - f.rho_v), 0.25);
  const double r = t.q / qcrit / 2;
  const double f1 = 646 * r * r + 64.8 * r;
  const double f2 = 18.8 * r + 1.023;
  // Ratio of the liquid Weber and Froude numbers, in which the mass flux cancels. It is about 75
  // for R134a at 5 C in the 8 mm tube.
  const double we_fr = kG * t.d * t.d * f.rho_l / f.sigma;
  // The inner root over 2 * hld - 1 equals the interface width pid. The last two terms shift the
  // curve by up to +50, but near x = 0.985, where x * x is 0.97, the exponential is 1 and the
  // shift becomes 50 - 75 = -25.
  return std::sqrt(16 * std::pow(a.avd, 3) * kG * t.d * f.rho_l * f.rho_v /
                   (x * x * kPi * kPi * std::sqrt(1 - std::pow(2 * a.hld - 1, 2))) *
                   (kPi * kPi / (25 * a.hld * a.hld) * std::pow(1 - x, -f1) *
                        std::pow(we_fr, -f2) +
                    1)) +
         50 - 75 * std::exp(-std::pow(x * x - 0.97, 2) / (x * (1 - x)));
}

// The mist boundary as the formula gives it, without holding it at its minimum for higher
// qualities; callers apply that rule themselves. The heat flux does not enter.
double g_mist_raw(const Phases& f, const Tube& t, double g, double x) {
  const Geo a = geometry(f, g, x);
  const double xi = std::pow(1.138 + 2 * std::log10(kPi / (1.5 * a.ald)), -2);
  // The inverse of we_fr in g_wavy. Multiplied into the root below, it cancels gravity and one
  // liquid density and leaves sigma * rho_v / d.
  const double fr_we = f.sigma / (kG * t.d * t.d * f.rho_l);
  return std::sqrt(7680 * a.avd * a.avd * kG * t.d * f.rho_l * f.rho_v / (x * x * kPi * kPi * xi) *
                   fr_we);
}

// Upper limit of intermittent flow, used only below x_ia. The factor (1 - x) in the divisor rules
// out x = 1.
double g_bubbly(const Phases& f, const Tube& t, double g, double x) {
  const Geo a = geometry(f, g, x);
  return std::pow(256 * a.avd * a.ald * a.ald * std::pow(t.d, 1.25) * f.rho_l *
                      (f.rho_l - f.rho_v) * kG /
                      (0.3164 * std::pow(1 - x, 1.75) * kPi * kPi * a.pid *
                       std::pow(f.mu_l, 0.25)),
                  1 / 1.75);
}

// The mist boundary's minimum over [x_ia, 0.999] by a fine scan.
struct Minimum {
  double x, g;
};
// Brute-force reference for the library's search. The step is about 3.4e-6 in quality for R134a at
// 5 C, and the strict comparison keeps the first of equal values.
Minimum scanned_mist_minimum(const Phases& f, const Tube& t, double g) {
  Minimum best{0, 1e300};
  const double lo = x_ia(f);
  for (int i = 0; i <= 200000; ++i) {
    const double x = lo + (0.999 - lo) * i / 200000.0;
    const double v = g_mist_raw(f, t, g, x);
    if (v < best.g) best = {x, v};
  }
  return best;
}

// What the map takes and gives, with the molar inputs made from the mass-based phases.
struct MapOut {
  // Starting values for the outputs. ierr begins at -5, a value no test accepts, so a check
  // against 0 also proves that the call has set it.
  double hld = 0, pid = 0, ald = 0, avd = 0;
  FlowPatternCode code;
  double wavy = 0, mist = 0, strat = 0, bubbly = 0, xia = 0, xmax = 0, xmin = 0;
  int ierr = -5;
  ErrorText herr;
};

// The map and the minimum search take molar mass, diameter and critical pressure from this shared
// record and not as arguments. It must be filled before each change of fluid or tube, or a call
// works with the previous case's values.
void set_tube(const Phases& f, const Tube& t) {
  two_phase_tube_data.molar_mass = f.m;
  two_phase_tube_data.tube_diameter = t.d;
  two_phase_tube_data.critical_pressure = f.pc;
}

MapOut run_map(const Phases& f, const Tube& t, double g, double x) {
  set_tube(f, t);
  MapOut o;
  const double hl = 50.0 * f.m;  // J/mol; only the difference enters
  // Viscosities go in as micropascal seconds, so 267e-6 Pa s becomes 267; densities in mol/L and
  // enthalpies in J/mol.
  FLOW_PATTERN_MAP(x, g, t.q, hl, hl + f.h_lv * f.m, f.rho_l / f.m, f.rho_v / f.m, f.mu_l * 1e6,
                   f.mu_v * 1e6, f.sigma, 1.0, o.hld, o.pid, o.ald, o.avd, o.code, o.wavy,
                   o.mist, o.strat, o.bubbly, o.xia, o.xmax, o.xmin, o.ierr, o.herr);
  return o;
}

// Error relative to b, the reference value. The tiny floor makes two zeros compare as 0 instead of
// 0/0, and a NaN on either side fails the EXPECT_LT around it.
double rel(double a, double b) { return std::abs(a - b) / std::max(std::abs(b), 1e-300); }

const double kQualities[] = {0.02, 0.1, 0.25, 0.4, 0.55, 0.7, 0.85, 0.95, 0.985};
// Spread widely enough for the pattern tests to meet all six codes, which they demand at their
// end.
const double kFluxes[] = {20, 50, 100, 200, 300, 500, 800, 1200, 2500};

TEST(FlowPatternMap, BoundariesAndGeometryFollowThePublishedForms) {
  const Tube t;
  for (const Phases& f : kFluids) {
    for (double g : {100.0, 400.0}) {
      // One scan serves all qualities, since the minimum depends on the fluid, the tube and G but
      // not on the state's own x.
      const Minimum m = scanned_mist_minimum(f, t, g);
      for (double x : kQualities) {
        SCOPED_TRACE(std::string(f.name) + " G " + std::to_string(g) + " x " + std::to_string(x));
        const MapOut o = run_map(f, t, g, x);
        ASSERT_EQ(o.ierr, 0) << o.herr.view();
        const Geo a = geometry(f, g, x);
        EXPECT_LT(rel(o.hld, a.hld), 1e-6);
        EXPECT_LT(rel(o.pid, a.pid), 1e-6);
        EXPECT_LT(rel(o.ald, a.ald), 1e-6);
        EXPECT_LT(rel(o.avd, a.avd), 1e-6);
        EXPECT_LT(rel(o.xia, x_ia(f)), 1e-6);
        EXPECT_LT(rel(o.strat, g_strat(f, t, g, x)), 1e-6);
        EXPECT_LT(rel(o.wavy, g_wavy(f, t, g, x)), 1e-6);
        EXPECT_LT(rel(o.bubbly, g_bubbly(f, t, g, x)), 1e-6);
        // At and beyond its minimum the mist boundary stays at the smallest value.
        const double mist = x >= o.xmin ? m.g : g_mist_raw(f, t, g, x);
        EXPECT_LT(rel(o.mist, mist), 1e-6);
      }
    }
  }
}

TEST(FlowPatternMap, MistMinimumAndWavyMistCrossingAgreeWithIndependentSearches) {
  const Tube t;
  for (const Phases& f : kFluids) {
    for (double g : {50.0, 150.0, 400.0, 1000.0}) {
      SCOPED_TRACE(std::string(f.name) + " G " + std::to_string(g));
      const MapOut o = run_map(f, t, g, 0.5);
      ASSERT_EQ(o.ierr, 0) << o.herr.view();
      const Minimum m = scanned_mist_minimum(f, t, g);
      // The value is held to 1e-7 but the position only to 2e-3: near a flat minimum an error in x
      // changes the boundary merely by its square.
      EXPECT_LT(rel(g_mist_raw(f, t, g, o.xmin), m.g), 1e-7);
      EXPECT_NEAR(o.xmin, m.x, 2e-3);
      // x_max: where the wavy boundary meets the (flattened) mist boundary.
      const double mist = o.xmax >= o.xmin ? m.g : g_mist_raw(f, t, g, o.xmax);
      // At the crossing both boundaries must give the same flux, so the residual is checked
      // without searching for the crossing a second time.
      EXPECT_LT(std::abs(g_wavy(f, t, g, o.xmax) - mist) / mist, 1e-5);

      double x_min = 0, g_min = 0;
      int ierr = -5;
      ErrorText herr;
      // Relies on the tube record that run_map filled for this fluid a few lines earlier.
      MIST_BOUNDARY_MINIMUM(x_ia(f), g, f.rho_l / f.m, f.rho_v / f.m, f.sigma, x_min, g_min,
                            ierr, herr);
      ASSERT_EQ(ierr, 0) << herr.view();
      EXPECT_NEAR(x_min, o.xmin, 1e-4);
      EXPECT_LT(rel(g_min, m.g), 1e-7);
    }
  }
}

// The pattern rules of the map, with every boundary at the state's own mass flux.
std::string expected_code(const Phases& f, const Tube& t, double g, double x, double x_max,
                          double x_min, double g_mist_min) {
  // The order of the decisions matters. Stratified flow wins at any quality; only then does x
  // choose the left, middle or right part of the map, and each part compares G with different
  // boundaries.
  const double s = g_strat(f, t, g, x);
  const double w = g_wavy(f, t, g, x);
  const double mist = x >= x_min ? g_mist_min : g_mist_raw(f, t, g, x);
  if (g < s) return "ST";
  // Left of x_ia the mist boundary plays no part, and bubbly flow lies above intermittent flow.
  // For R134a at 5 C this covers x = 0.25 but not x = 0.4.
  if (x < x_ia(f)) return g < w ? "SW" : g < g_bubbly(f, t, g, x) ? "IT" : "BB";
  if (x < x_max) return g < w ? "SW" : g < mist ? "AN" : "MI";
  // Beyond x_max there is no annular region left: flow goes from stratified-wavy straight to mist.
  return g < mist ? "SW" : "MI";
}

TEST(FlowPatternMap, PatternCodesFollowTheTransitionsEverywhere) {
  const Tube t;
  std::set<std::string> seen;
  for (const Phases& f : kFluids) {
    for (double g : kFluxes) {
      const Minimum m = scanned_mist_minimum(f, t, g);
      for (double x : {0.02, 0.1, 0.25, 0.4, 0.55, 0.7, 0.85, 0.95, 0.97, 0.985, 0.995}) {
        SCOPED_TRACE(std::string(f.name) + " G " + std::to_string(g) + " x " + std::to_string(x));
        const MapOut o = run_map(f, t, g, x);
        ASSERT_EQ(o.ierr, 0) << o.herr.view();
        // Away from a boundary by more than the tolerance of the searches.
        const std::string code = expected_code(f, t, g, x, o.xmax, m.x, m.g);
        EXPECT_EQ(std::string(o.code.view()), code);
        seen.insert(code);
        // expected_code tests x_ia before x_max, so "IT" here would mean that the map had put
        // x_max below x_ia.
        if (x >= o.xmax) {
          EXPECT_NE(code, "IT");
          EXPECT_NE(code, "AN");
        }
      }
    }
  }
  // Guards the grid itself: if a pattern were no longer met, the comparison above would pass
  // without testing it.
  for (const char* c : {"ST", "SW", "IT", "BB", "AN", "MI"}) EXPECT_TRUE(seen.count(c)) << c;
}

// Such qualities are no error for the map: ierr stays 0, the code is blank and the wavy and mist
// boundaries are 0, while the vapour area still takes its limit, pi/4 from x = 1 upwards and 0
// from x = 0 downwards.
TEST(FlowPatternMap, QualitiesOutsideTheTwoPhasesGetNoCode) {
  const Tube t;
  for (double x : {0.0, 1.0, 1.2, -0.1}) {
    SCOPED_TRACE(x);
    const MapOut o = run_map(kFluids[0], t, 300.0, x);
    ASSERT_EQ(o.ierr, 0) << o.herr.view();
    EXPECT_EQ(std::string(o.code.view()), "");
    EXPECT_EQ(o.wavy, 0.0);
    EXPECT_EQ(o.mist, 0.0);
    EXPECT_NEAR(o.avd, x >= 1.0 ? kPi / 4 : 0.0, 1e-7);
  }
}

// Kattan-Thome-Favrat coefficient for a dry angle theta: Cooper's nucleate boiling and the
// film's convection summed as cubes on the wet arc, Dittus-Boelter vapour on the dry arc.
double ktf_coefficient(const Phases& f, const Tube& t, double g, double x, double theta) {
  const Geo a = geometry(f, g, x);
  const double pr = f.p / f.pc;
  // Uses the true vapour velocity, G x over the void fraction, not the velocity in an empty tube.
  const double rev = g * x * t.d / (a.eps * f.mu_v);
  const double hv = 0.023 * std::pow(rev, 0.8) * std::pow(f.cp_v * f.mu_v / f.k_v, 0.4) * f.k_v / t.d;
  // A fully dry wall returns here, before the film thickness divides by the wetted angle. The
  // division by 1000 gives kW/(m2 K).
  if (theta >= 2 * kPi) return hv / 1000;
  // The liquid area spread evenly over the wetted arc. With theta = 0 it reduces to d (1 - eps) /
  // 4, so 8 mm and a void fraction of 0.9 give 0.2 mm.
  const double delta = kPi * t.d * (1 - a.eps) / (2 * (2 * kPi - theta));
  // Needs a reduced pressure below 1, as the negative logarithm is raised to a fractional power.
  // Molar mass is in g/mol and the flux in W/m2.
  const double hnb = 55 * std::pow(pr, 0.12) * std::pow(-std::log10(pr), -0.55) *
                     std::pow(t.q * 1000, 0.67) / std::sqrt(f.m);
  const double red = 4 * g * (1 - x) * delta / ((1 - a.eps) * f.mu_l);
  const double hcb = 0.0133 * std::pow(red, 0.69) * std::pow(f.cp_l * f.mu_l / f.k_l, 0.4) * f.k_l / delta;
  const double hwet = std::cbrt(hnb * hnb * hnb + hcb * hcb * hcb);
  return (theta * hv + (2 * kPi - theta) * hwet) / (2 * kPi) / 1000;
}

double run_htc(const Phases& f, const Tube& t, double g, double x, int& ierr, ErrorText& herr) {
  set_tube(f, t);
  const double hl = 50.0 * f.m;
  const std::array<double, kMaxComponents> comp{1.0};
  // A marker that no real coefficient can equal; the refusal test expects to find it unchanged.
  double h = -1.0;
  // The entry takes a mass flow, not a flux: 300 kg/(m2 s) in the 8 mm tube is 0.0151 kg/s. Heat
  // capacities become J/(mol K), 1359 * 102.03 / 1000 = 138.7.
  TWO_PHASE_HTC(x, f.p, comp.data(), comp.data(), g * kPi / 4 * t.d * t.d, t.q, hl,
                hl + f.h_lv * f.m, f.rho_l / f.m, f.rho_v / f.m, f.mu_l * 1e6, f.mu_v * 1e6,
                f.k_l, f.k_v, f.cp_l * f.m / 1000, f.cp_v * f.m / 1000, f.sigma, h, ierr, herr);
  return h;
}

TEST(TwoPhaseHtc, DryAngleOfEachPatternWeightsFilmAndVapourCoefficients) {
  const Tube t;
  std::set<std::string> seen;
  for (const Phases& f : kFluids) {
    for (double g : kFluxes) {
      for (double x : {0.02, 0.1, 0.25, 0.4, 0.55, 0.7, 0.85, 0.95, 0.985}) {
        SCOPED_TRACE(std::string(f.name) + " G " + std::to_string(g) + " x " + std::to_string(x));
        const MapOut o = run_map(f, t, g, x);
        ASSERT_EQ(o.ierr, 0);
        const std::string code(o.code.view());
        const Geo a = geometry(f, g, x);
        double theta = 0.0;  // annular, intermittent and bubbly flow: the wall is wet
        if (code == "ST") theta = a.theta;
        if (code == "MI") theta = 2 * kPi;
        if (code == "SW" && x <= o.xmax) {
          // Linear in G: the full stratified angle at the stratified boundary, falling to 0 at the
          // wavy boundary, so it joins the neighbouring patterns without a jump.
          theta = a.theta * (g_wavy(f, t, g, x) - g) / (g_wavy(f, t, g, x) - g_strat(f, t, g, x));
        } else if (code == "SW") {
          seen.insert("SW beyond x_max");
          const double xm = o.xmax;
          // Beyond x_max the wavy formula is evaluated at x_max, and the angle then grows linearly
          // with x until the wall is fully dry at x = 1.
          const double tm = geometry(f, g, xm).theta * (g_wavy(f, t, g, xm) - g) /
                            (g_wavy(f, t, g, xm) - g_strat(f, t, g, xm));
          theta = tm + (2 * kPi - tm) * (x - xm) / (1 - xm);
        }
        int ierr = -5;
        ErrorText herr;
        const double h = run_htc(f, t, g, x, ierr, herr);
        ASSERT_EQ(ierr, 0) << herr.view();
        EXPECT_TRUE(std::isfinite(h));
        EXPECT_GT(h, 0.0);
        EXPECT_LT(rel(h, ktf_coefficient(f, t, g, x, theta)), 1e-6);
        seen.insert(code);
      }
    }
  }
  for (const char* c : {"ST", "SW", "IT", "BB", "AN", "MI", "SW beyond x_max"}) {
    EXPECT_TRUE(seen.count(c)) << c;
  }
}

// Single-phase qualities and a pressure above the critical one both give ierr = 1 and leave h as
// the caller had it.
TEST(TwoPhaseHtc, RefusesStatesWithoutAPattern) {
  const Tube t;
  for (double x : {0.0, 1.0, 1.5}) {
    SCOPED_TRACE(x);
    int ierr = 0;
    ErrorText herr;
    const double h = run_htc(kFluids[0], t, 300.0, x, ierr, herr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(h, -1.0);
  }
  Phases above = kFluids[0];
  above.p = above.pc * 1.01;
  int ierr = 0;
  ErrorText herr;
  EXPECT_EQ(run_htc(above, t, 300.0, 0.5, ierr, herr), -1.0);
  EXPECT_EQ(ierr, 1);
}

// At a mass flux of a few kg/(m2 s) the mist boundary rises over the whole range: its slope has
// the same sign at 0.001 as at 0.999, where the unbounded search never ended. The minimum is
// the low end.
TEST(MistBoundaryMinimum, BoundaryRisingOverTheWholeRangeHasItsMinimumAtTheLowEnd) {
  const Tube t;
  const Phases& f = kFluids[0];
  set_tube(f, t);
  for (double g : {0.01, 0.3, 1.0}) {
    SCOPED_TRACE(g);
    // Confirms the premise on the reference formula before testing the search: steps of 0.001 from
    // 0.001 up to 0.999, each strictly higher.
    for (int i = 1; i <= 998; ++i) {
      const double x = i / 1000.0;
      ASSERT_GT(g_mist_raw(f, t, g, x + 0.001), g_mist_raw(f, t, g, x)) << x;
    }
    double x_min = -3.0, g_min = -3.0;
    int ierr = -5;
    ErrorText herr;
    MIST_BOUNDARY_MINIMUM(0.5, g, f.rho_l / f.m, f.rho_v / f.m, f.sigma, x_min, g_min, ierr,
                          herr);
    ASSERT_EQ(ierr, 0) << herr.view();
    // Exact equality, because the answer must be the low end itself and not a point the search
    // came near to.
    EXPECT_EQ(x_min, 0.001);
    EXPECT_LT(rel(g_min, g_mist_raw(f, t, g, 0.001)), 1e-6);
  }
}

TEST(MistBoundaryMinimum, EndsOnInputsItsSearchCannotUse) {
  // The record is valid, so a refusal can come only from the arguments.
  set_tube(kFluids[0], Tube{});
  struct Bad {
    const char* what;
    double start, g, dl, dv, sigma;
  };
  const double dl = 1278.0 / 102.03, dv = 17.1 / 102.03;
  // Each row spoils one condition of an otherwise usable set: start 0.3, G 300, R134a densities
  // and surface tension 0.0107. The second swaps the densities, which makes their difference
  // negative.
  const Bad bad[] = {{"negative surface tension", 0.3, 300.0, dl, dv, -0.01},
                     {"vapour denser than liquid", 0.3, 300.0, dv, dl, 0.0107},
                     {"no mass flux", 0.3, 0.0, dl, dv, 0.0107},
                     {"start at 1", 1.0, 300.0, dl, dv, 0.0107},
                     {"start not a number", std::nan(""), 300.0, dl, dv, 0.0107}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    double x = -3.0, g = -3.0;
    int ierr = 0;
    ErrorText herr;
    MIST_BOUNDARY_MINIMUM(b.start, b.g, b.dl, b.dv, b.sigma, x, g, ierr, herr);
    EXPECT_EQ(ierr, 1) << herr.view();
    // A refused search must leave both results at the caller's values.
    EXPECT_EQ(x, -3.0);
    EXPECT_EQ(g, -3.0);
  }
}

}  // namespace
}  // namespace vapron
