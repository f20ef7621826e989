// Flow-pattern map of evaporation in a horizontal tube and its two-phase coefficient, in the
// forms of Kattan, Thome and Favrat with the Rouhani-Axelsson void fraction.
#include "cycle/flow_pattern_map.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "cycle/records.h"
#include "cycle/tube_point_properties.h"
#include "platform/console.h"
#include "platform/fortran_format.h"

namespace vapron {

namespace kattan_map {

namespace {

constexpr double kPi = 3.1415927;
// A full turn, exactly twice kPi. dry_angle returns this same literal for a wholly dry wall and
// TWO_PHASE_HTC compares with it, so the digits must stay alike in all three places.
constexpr double kTwoPi = 6.2831854;
constexpr double kPi2 = 9.86960469269329;
constexpr double kPi3 = 31.006278054450984;
constexpr double kG = 9.81;
constexpr double kBiberg = 1.6765392272938602;
constexpr double kArea = 0.785398175;  // A / D^2
// A third to single precision, about 1e-8 above 1/3. Powers taken with it differ in their last
// digits from std::cbrt, so the two cannot be swapped where results must be reproduced.
constexpr double kThird = 0.3333333432674408;

// Step of the forward difference in mist_minimum. From kMistHigh it reaches 0.999001, still below
// quality 1, where the liquid area is zero and mist_raw has no finite value.
constexpr double kSlopeStep = 1e-6;
constexpr double kMistLow = 0.001;
constexpr double kMistHigh = 0.999;
// The secant search on the slope halves its relaxation every 50 evaluations; 40 halvings
// leave steps far below any quality that matters.
constexpr int kMistEvaluations = 2000;
// Limit of the search in wavy_meets_mist. Its console message spells out the 200, so the two
// change together.
constexpr int kMaxEvaluations = 200;

// The two early returns agree with the formula's own limits: at x = 0 the numerator is zero, at x
// = 1 the slip and drift terms vanish and the ratio is 1. In between the mass flux divides the
// drift term, so f.g must be positive. With densities 1000 and 20, x = 0.5 and no drift, the
// result is 0.025 / (1.06 * 0.0255) = 0.925; drift lowers it.
double void_fraction(double x, const Fluid& f) {
  if (x <= 0.0) return 0.0;
  if (x >= 1.0) return 1.0;
  const double drift = 1.18 * (1.0 - x) *
                       std::pow(kG * f.sigma * (f.rho_l - f.rho_v), 0.25) /
                       (f.g * std::sqrt(f.rho_l));
  return (x / f.rho_v) /
         ((1.0 + 0.12 * (1.0 - x)) * (x / f.rho_v + (1.0 - x) / f.rho_l) + drift);
}

// The mist boundary before mist_boundary flattens it. Gravity and the liquid density cancel
// between the two factors under the root, so they act only through the void fraction. The quality
// must lie strictly between 0 and 1: at 0 the expression is 0 / 0, at 1 the liquid area is zero.
double mist_raw(double x, const Fluid& f) {
  const Geometry geo = geometry_at(x, f);
  const double l = 1.138 + 2.0 * std::log10(kPi / (1.5 * geo.ald));
  const double xi = 1.0 / (l * l);
  return std::sqrt(7680.0 * kG * f.d * f.rho_l * f.rho_v * geo.avd * geo.avd /
                   (x * x * kPi2 * xi) * f.sigma / (kG * f.d * f.d * f.rho_l));
}

// geo must be the geometry at this same x, which classify has at hand and passes on. The powers of
// 1 - x and the interface width divide, so x must be inside (0, 1).
double bubbly_boundary(double x, const Fluid& f, double s, const Geometry& geo) {
  return std::pow(2511.36 * s * geo.avd * geo.ald * geo.ald * f.rho_l * (f.rho_l - f.rho_v) *
                      std::pow(f.d, 1.25) /
                      (3.1227429247681573 * std::pow(1.0 - x, 1.75) * std::pow(f.mu_l, 0.25) *
                       geo.pid),
                  0.5714285969734192);
}

// The heat-flux exponents of the wavy boundary.
void wavy_exponents(const Fluid& f, double& f1, double& f2) {
  const double qcrit = 0.131 * std::sqrt(f.rho_v) * f.h_lv *
                       std::pow(kG * f.sigma * (f.rho_l - f.rho_v), 0.25);
  // Heat flux in kW/m2 over a critical flux built from kJ/kg is dimensionless without a factor of
  // 1000. A ratio of 0.1 gives f1 = 6.46 + 6.48 = 12.94 and f2 = 1.88 + 1.023 = 2.903; without
  // heat flux f1 vanishes and f2 stays 1.023.
  const double r = 0.5 * f.q / qcrit;
  f1 = 646.0 * r * r + 64.8 * r;
  f2 = 18.8 * r + 1.023;
}

struct MistMinimum {
  double x = 0.0;
  double g = 0.0;
};

// Finds where the slope of mist_raw vanishes, by a relaxed secant search on the forward
// difference. Even when it fails, m holds the last point reached, so callers can go on with a
// usable pair besides the error.
bool mist_minimum(double start, const Fluid& f, MistMinimum& m, int& ierr, ErrorText& herr) {
  const auto slope = [&f](double x) {
    return (mist_raw(x + kSlopeStep, f) - mist_raw(x, f)) / kSlopeStep;
  };
  const double d_high = slope(kMistHigh);
  double lo = start;
  // The slope must change sign between the ends for a turn to lie between them. If it does not
  // from the given start, the range is widened down to 0.001 before the search for a turn is given
  // up.
  if (slope(lo) * d_high > 0.0) lo = kMistLow;
  const double d_low = slope(lo);
  if (d_low * d_high > 0.0) {
    // No turn over the range: the smaller end is the minimum.
    const double g_low = mist_raw(lo, f);
    const double g_high = mist_raw(kMistHigh, f);
    m = g_low <= g_high ? MistMinimum{lo, g_low} : MistMinimum{kMistHigh, g_high};
    return true;
  }
  double xp = 0.5 * (lo + kMistHigh);
  double dp = slope(xp);
  double x = xp + 0.01;
  double w = 0.5;
  for (int n = 2; n <= kMistEvaluations; ++n) {
    // This pass evaluates nothing, it only halves the relaxation. An iteration that swings to and
    // fro with w = 0.5 goes on with 0.25 from n = 50, with 0.125 from n = 100, and so on.
    if (n % 50 == 0) {
      w *= 0.5;
      continue;
    }
    const double d = slope(x);
    if (std::abs(d) <= 0.001) {
      m = {x, mist_raw(x, f)};
      return true;
    }
    // Equal slopes would make the secant step divide by zero, and a slope that is not finite would
    // spoil the later qualities. Both end the search as not converged.
    if (d == dp || !std::isfinite(d)) break;
    const double next = x - w * (x - xp) * d / (d - dp);
    xp = x;
    dp = d;
    // Keeps the next quality where mist_raw is finite, however far the secant overshoots.
    x = std::clamp(next, kMistLow, kMistHigh);
  }
  m = {x, mist_raw(x, f)};
  tube_point::set_error("MIST_BOUNDARY_MINIMUM", 2,
                        "the smallest mist boundary was not found in " +
                            std::to_string(kMistEvaluations) + " evaluations; last quality " +
                            fortran::g14_7(x),
                        ierr, herr);
  return false;
}

// From the minimum on the boundary stays level at m.g instead of rising again with mist_raw, so m
// must come from mist_minimum for the same fluid.
double mist_boundary(double x, const Fluid& f, const MistMinimum& m) {
  return x >= m.x ? m.g : mist_raw(x, f);
}

// Where the wavy boundary meets the mist boundary.
double wavy_meets_mist(const Fluid& f, const MistMinimum& m) {
  // Returns the difference of the two boundaries and hands back the mist flux as well, because the
  // convergence test is relative to it. The wavy boundary is taken at scale 1, whatever scale the
  // caller of classify asked for.
  const auto residual = [&](double x, double& g_mist) {
    g_mist = mist_boundary(x, f, m);
    return wavy_boundary(x, f, 1.0) - g_mist;
  };
  double gm = 0.0;
  double xp = 0.96;
  double fp = residual(xp, gm);
  double x = 0.9601;
  for (int n = 2; n <= kMaxEvaluations; ++n) {
    const double fx = residual(x, gm);
    if (std::abs(fx / gm) <= 1e-06) return x;
    if (fx == fp || !std::isfinite(fx)) break;
    double next = x - 0.5 * (x - xp) * fx / (fx - fp);
    // Qualities outside the tube's range are pulled back just inside it, because wavy_boundary
    // divides by x * (1 - x).
    if (next > 1.0) next = 0.9999;
    if (next <= 0.0) next = 0.0001;
    xp = x;
    fp = fx;
    x = next;
  }
  // Running out of evaluations and a stalled step both end here. The last quality is still
  // returned and no error number is set, so classify goes on with it.
  platform::console_write_line("xq_max not converge within 200 attempts.");
  return x;
}

}  // namespace

Geometry geometry_at(double x, const Fluid& f) {
  Geometry geo;
  const double e = void_fraction(x, f);
  const double l = 1.0 - e;
  geo.eps = e;
  // The stratified angle is the dry part of the wall, a full turn less the wetted angle found
  // explicitly from the liquid fraction. For a half-full tube, l = e = 0.5, both correction terms
  // vanish and the angle is pi. No liquid gives a full turn, no vapour gives zero.
  geo.theta_strat =
      kTwoPi - 2.0 * (kPi * l +
                      kBiberg * (1.0 - 2.0 * l + std::pow(l, kThird) - std::pow(e, kThird)) -
                      (1.0 / 200.0) * l * e * (1.0 - 2.0 * l) * (1.0 + 4.0 * (l * l + e * e)));
  // Half of the wetted angle gives the liquid height and the interface width, both over the
  // diameter. The half-full tube has half = pi / 2, so hld = 0.5 and pid = 1. For an empty tube
  // both are zero, and the boundary formulas that divide by them cannot be used.
  const double half = (kTwoPi - geo.theta_strat) / 2.0;
  geo.hld = 0.5 * (1.0 - std::cos(half));
  geo.pid = std::sin(half);
  geo.ald = kArea * l;
  geo.avd = kArea * e;
  return geo;
}

double wavy_boundary(double x, const Fluid& f, double s) {
  const Geometry geo = geometry_at(x, f);
  double f1 = 0.0, f2 = 0.0;
  wavy_exponents(f, f1, f2);
  // a is zero at half height, so the root of 1 - a * a below is the interface width again, 1 for a
  // half-full tube.
  const double a = 2.0 * geo.hld - 1.0;
  const double bracket = kPi2 / (25.0 * geo.hld * geo.hld) * std::pow(1.0 - x, -f1) *
                             std::pow(kG * f.d * f.d * f.rho_l / f.sigma, -f2) +
                         1.0 / s;
  // The last two terms shift the boundary by between +50 and -25. At x = 0.5 the exponent is
  // -0.5184 / 0.25 = -2.07 and the shift is 50 - 9.4 = 40.6; it is lowest where x * x = 0.97 and
  // returns to +50 close to x = 1.
  return std::sqrt(156.96 * f.d * f.rho_l * f.rho_v * geo.avd * geo.avd * geo.avd /
                   (x * x * kPi2 * std::sqrt(1.0 - a * a)) * bracket) +
         50.0 - 75.0 * std::exp(-(x * x - 0.97) * (x * x - 0.97) / (x * (1.0 - x)));
}

// The scale s multiplies under the cube root, so s = 8 doubles that part while 20 * x stays as it
// is. In wavy_boundary s divides instead: a larger s raises this boundary and lowers the wavy one.
double strat_boundary(double x, const Fluid& f, double s) {
  const Geometry geo = geometry_at(x, f);
  return std::cbrt(51211.69 * kG * s * geo.ald * geo.avd * geo.avd * f.rho_v *
                   (f.rho_l - f.rho_v) * f.mu_l / (x * x * (1.0 - x) * kPi3)) +
         20.0 * x;
}

bool classify(double x, const Fluid& f, double s, Result& r, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  r = Result{};
  r.geo = geometry_at(x, f);
  // The denominator is 1 plus a positive number, so x_ia lies between 0 and 1 and can start
  // mist_minimum. A density ratio of 0.01 and a viscosity ratio of 20 give 1 / (2.64 + 1) = 0.275.
  r.x_ia = 1.0 / (0.2914 * std::pow(f.rho_v / f.rho_l, -0.5714285969734192) *
                      std::pow(f.mu_l / f.mu_v, -0.1428571492433548) +
                  1.0);
  MistMinimum m;
  const bool settled = mist_minimum(r.x_ia, f, m, ierr, herr);
  r.x_min = m.x;
  r.g_mist_min = m.g;
  r.x_max = wavy_meets_mist(f, m);
  // The transition qualities do not depend on x and are already filled. Outside (0, 1), or for
  // NaN, the boundaries stay zero and the code stays as Result sets it, because the formulas
  // divide by x and 1 - x.
  if (!(x > 0.0 && x < 1.0)) return settled;
  r.g_wavy = wavy_boundary(x, f, s);
  r.g_mist = mist_boundary(x, f, m);
  r.g_strat = strat_boundary(x, f, s);
  r.g_bubbly = bubbly_boundary(x, f, s, r.geo);
  const double g = f.g;
  const bool stratified = g > 0.0 && g < r.g_strat;
  // The order of the tests decides: stratified first, then wavy, then what lies above. With g =
  // 250, g_strat = 100 and g_wavy = 200 the pattern is "IT" left of x_ia if g_bubbly is higher,
  // and "AN" right of it if g_mist is higher. From x_max on the wavy boundary is not consulted and
  // the mist boundary alone ends "SW".
  if (x < r.x_ia) {
    r.code = stratified ? "ST" : g < r.g_wavy ? "SW" : g < r.g_bubbly ? "IT" : "BB";
  } else if (x < r.x_max) {
    r.code = stratified ? "ST" : g < r.g_wavy ? "SW" : g < r.g_mist ? "AN" : "MI";
  } else {
    r.code = stratified ? "ST" : g < r.g_mist ? "SW" : "MI";
  }
  return settled;
}

}  // namespace kattan_map

namespace {

using kattan_map::Fluid;

// The molar inputs on the mass basis of the tube record; false, with error 1, for inputs the
// map cannot take.
bool map_fluid(std::string_view routine, double g, double heat_flux, double hl, double hv,
               double dl, double dv, double eta_l, double eta_v, double sigma, Fluid& f,
               int& ierr, ErrorText& herr) {
  const double m = two_phase_tube_data.molar_mass;
  const double d = two_phase_tube_data.tube_diameter;
  if (!tube_point::all_positive(routine,
                                {{"molar mass", m}, {"tube diameter", d}, {"mass flux", g},
                                 {"heat flux", heat_flux}, {"liquid density", dl},
                                 {"vapour density", dv}, {"liquid viscosity", eta_l},
                                 {"vapour viscosity", eta_v}, {"sigma", sigma},
                                 {"latent heat", hv - hl}},
                                ierr, herr)) {
    return false;
  }
  // Written as a negation so that NaN is refused too. The boundaries take powers of rho_l - rho_v,
  // which must be positive.
  if (!(dv < dl)) {
    tube_point::set_error(routine, 1,
                          "vapour density " + fortran::g14_7(dv) + " mol/L is not below the "
                          "liquid's " + fortran::g14_7(dl),
                          ierr, herr);
    return false;
  }
  // mol/L times g/mol is kg/m3: 12 mol/L at 102 g/mol gives 1224. In the same way J/mol over g/mol
  // is kJ/kg, and the viscosities arrive in micropascal seconds. f is written after all checks
  // have passed.
  f.rho_l = dl * m;
  f.rho_v = dv * m;
  f.mu_l = eta_l * 1e-06;
  f.mu_v = eta_v * 1e-06;
  f.sigma = sigma;
  f.h_lv = (hv - hl) / m;
  f.q = heat_flux;
  f.g = g;
  f.d = d;
  return true;
}

// Dry angle of the pattern the map found.
double dry_angle(double x, const Fluid& f, const kattan_map::Result& r) {
  const std::string_view code = r.code.view();
  if (code == "ST") return r.geo.theta_strat;
  if (code == "MI") return 6.2831854;
  if (code == "SW") {
    if (x <= r.x_max) {
      // The dry angle falls linearly with the mass flux, from theta_strat at g_strat to zero at
      // g_wavy. With 100 and 200 as boundaries a flux of 150 leaves half of theta_strat dry.
      return r.geo.theta_strat * (r.g_wavy - f.g) / (r.g_wavy - r.g_strat);
    }
    // Past x_max the wall dries out along x: from the angle that the rule above gives at x_max,
    // linearly to a full turn at x = 1. With theta_max = 4 at 0.9, quality 0.95 gives 4 + 2.283 *
    // 0.5 = 5.14. Scale 1 matches the one with which x_max was found.
    const double xm = r.x_max;
    const kattan_map::Geometry gm = kattan_map::geometry_at(xm, f);
    const double gw = kattan_map::wavy_boundary(xm, f, 1.0);
    const double gs = kattan_map::strat_boundary(xm, f, 1.0);
    const double theta_max = gm.theta_strat * (gw - f.g) / (gw - gs);
    return theta_max + (6.2831854 - theta_max) * (x - xm) / (1.0 - xm);
  }
  // Annular, intermittent and bubbly flow wet the whole wall.
  return 0.0;
}

}  // namespace

void FLOW_PATTERN_MAP(double x, double g, double heat_flux, double hl, double hv, double dl,
                      double dv, double eta_l, double eta_v, double sigma, double s,
                      double& hld, double& pid, double& ald, double& avd, FlowPatternCode& code,
                      double& g_wavy, double& g_mist, double& g_strat, double& g_bubbly,
                      double& x_ia, double& x_max, double& x_min, int& ierr, ErrorText& herr) {
  constexpr std::string_view kRoutine = "FLOW_PATTERN_MAP";
  ierr = 0;
  herr.blank();
  Fluid f;
  // A refusal leaves the outputs as the caller passed them, apart from ierr and herr. Quality
  // needs only to be finite here: outside (0, 1) the call still returns geometry and transition
  // qualities.
  if (!map_fluid(kRoutine, g, heat_flux, hl, hv, dl, dv, eta_l, eta_v, sigma, f, ierr, herr) ||
      !tube_point::all_positive(kRoutine, {{"boundary scale", s}}, ierr, herr) ||
      !tube_point::all_finite(kRoutine, {{"quality", x}}, ierr, herr)) {
    return;
  }
  kattan_map::Result r;
  // The result is copied out whether or not the mist minimum settled; in that case ierr is 2 and
  // the values rest on the last point of the search.
  kattan_map::classify(x, f, s, r, ierr, herr);
  hld = r.geo.hld;
  pid = r.geo.pid;
  ald = r.geo.ald;
  avd = r.geo.avd;
  code = r.code;
  g_wavy = r.g_wavy;
  g_mist = r.g_mist;
  g_strat = r.g_strat;
  g_bubbly = r.g_bubbly;
  x_ia = r.x_ia;
  x_max = r.x_max;
  x_min = r.x_min;
}

void MIST_BOUNDARY_MINIMUM(double start, double g, double dl, double dv, double sigma,
                           double& x_min, double& g_min, int& ierr, ErrorText& herr) {
  constexpr std::string_view kRoutine = "MIST_BOUNDARY_MINIMUM";
  ierr = 0;
  herr.blank();
  Fluid f;
  // Latent heat, heat flux and viscosities do not enter the mist boundary.
  if (!map_fluid(kRoutine, g, 1.0, 0.0, 1.0, dl, dv, 1.0, 1.0, sigma, f, ierr, herr)) return;
  if (!(start > 0.0 && start < 1.0)) {
    tube_point::set_error(kRoutine, 1,
                          "start quality " + fortran::g14_7(start) + " is outside (0, 1)",
                          ierr, herr);
    return;
  }
  kattan_map::MistMinimum m;
  kattan_map::mist_minimum(start, f, m, ierr, herr);
  x_min = m.x;
  g_min = m.g;
}

void TWO_PHASE_HTC(double x, double p, const double*, const double*, double tube_mass_flow,
                   double heat_flux, double hl, double hv, double dl, double dv, double eta_l,
                   double eta_v, double k_l, double k_v, double cp_l, double cp_v, double sigma,
                   double& htc, int& ierr, ErrorText& herr) {
  constexpr std::string_view kRoutine = "TWO_PHASE_HTC";
  ierr = 0;
  herr.blank();
  const double d = two_phase_tube_data.tube_diameter;
  const double m = two_phase_tube_data.molar_mass;
  const double pc = two_phase_tube_data.critical_pressure;
  if (!tube_point::all_positive(kRoutine,
                                {{"tube diameter", d}, {"molar mass", m},
                                 {"critical pressure", pc}, {"pressure", p},
                                 {"tube mass flow", tube_mass_flow}, {"liquid conductivity", k_l},
                                 {"vapour conductivity", k_v}, {"liquid cp", cp_l},
                                 {"vapour cp", cp_v}},
                                ierr, herr)) {
    return;
  }
  // Mass flux of one tube: its flow over the bore area, pi / 4 times the diameter squared.
  const double g = tube_mass_flow / (0.785398175 * d * d);
  Fluid f;
  if (!map_fluid(kRoutine, g, heat_flux, hl, hv, dl, dv, eta_l, eta_v, sigma, f, ierr, herr)) {
    return;
  }
  // The pressure must be below the critical one because the boiling term raises -log10(p / pc) to
  // a negative power, which is infinite at the critical point and undefined above it.
  if (!(x > 0.0 && x < 1.0) || !(p < pc)) {
    tube_point::set_error(kRoutine, 1,
                          "no flow pattern at quality " + fortran::g14_7(x) + " and " +
                              fortran::g14_7(p) + " kPa (critical " + fortran::g14_7(pc) + ")",
                          ierr, herr);
    return;
  }
  kattan_map::Result r;
  // Unlike FLOW_PATTERN_MAP this stops when the mist minimum did not settle, and htc keeps the
  // caller's value.
  if (!kattan_map::classify(x, f, 1.0, r, ierr, herr)) return;
  const double theta = dry_angle(x, f, r);
  const double eps = r.geo.eps;
  const double cpl = cp_l / m * 1000.0;
  const double cpv = cp_v / m * 1000.0;
  const double pr_v = cpv * f.mu_v / k_v;
  const double re_v = g * x * d / (eps * f.mu_v);
  // The vapour's Reynolds number uses its true velocity, hence the void fraction below the line.
  // The result goes with the dry part of the wall.
  const double h_v = 0.023 * std::pow(re_v, 0.800000011920929) *
                     std::pow(pr_v, 0.4000000059604645) * k_v / d;
  double h = h_v;
  // A dry wall all round leaves no film: the vapour coefficient alone.
  if (theta < 6.2831854) {
    const double pr = p / pc;
    // Film thickness is the liquid's cross-section spread over the wetted arc. A 10 mm tube with
    // eps = 0.9 and a wholly wet wall has 0.25 mm.
    const double delta = 3.1415927 * d * (1.0 - eps) / (2.0 * (6.2831854 - theta));
    const double h_nb = 55.0 * std::pow(pr, 0.11999999731779099) *
                        std::pow(-std::log10(pr), -0.550000011920929) *
                        std::pow(1000.0 * heat_flux, 0.6700000166893005) / std::sqrt(m);
    const double re_d = 4.0 * g * (1.0 - x) * delta / ((1.0 - eps) * f.mu_l);
    const double pr_l = cpl * f.mu_l / k_l;
    const double h_cb = 0.0133 * std::pow(re_d, 0.6899999976158142) *
                        std::pow(pr_l, 0.4000000059604645) * k_l / delta;
    // The cubic sum lets the larger of boiling and convection dominate: 3000 and 4000 W/(m2 K)
    // give about 4500, not 7000. The next line weights it with the vapour coefficient by wet and
    // dry angle.
    const double h_wet = std::cbrt(h_nb * h_nb * h_nb + h_cb * h_cb * h_cb);
    h = (theta * h_v + (6.2831854 - theta) * h_wet) / 6.2831854;
  }
  if (!std::isfinite(h)) {
    tube_point::set_error(kRoutine, 3, "no finite coefficient in pattern " +
                                           std::string(r.code.view()),
                          ierr, herr);
    return;
  }
  htc = h / 1000.0;
}

}  // namespace vapron
