// The local coefficient of flow boiling in a horizontal tube: the state is placed on a
// flow-pattern map (stratified, slug, stratified-wavy, annular, dryout, mist), the dry arc of
// the wall follows from the pattern, and a film plus nucleate-boiling coefficient on the wet
// arc is combined with a vapour coefficient on the dry arc. Constants as the program stored
// them in single precision.
#include <algorithm>
#include <cmath>

#include "cycle/api.h"

namespace vapron {

namespace {

constexpr double kPi = 3.1415998935699463;
constexpr double kTwoPi = 6.283199787139893;
// Slightly below kTwoPi, so a wall clamped to this angle still gives the wet coefficient a weight
// of 0.0032 / 6.2832, about 0.05 %.
constexpr double kFullArc = 6.28000020980835;  // the film's limit of the dry angle
constexpr double kPiSquared = 9.869649887084961;
constexpr double kGravity = 9.8100004196167;
constexpr double kOneThird = 0.3333333432674408;
constexpr double kViscosityScale = 9.999999974752427e-07;  // Pa s per uPa s
constexpr double kQuarterPi = 0.785398006439209;
constexpr double kAlmostOne = 1.0000000116860974e-07;   // taken off a quality of 1
constexpr double kVoidLimit = 0.9999899864196777;       // at the state and at x_IA
constexpr double kTrialVoidLimit = 0.9998999834060669;  // in the searches and dryout
constexpr double kDryoutEnd = 0.9754999876022339;       // no dryout boundary above
constexpr double kSearchStart = 0.8999999761581421;
constexpr double kSearchFirstStep = 0.05000000074505806;
constexpr double kSearchDamping = 0.800000011920929;
constexpr double kAngleExponent = 0.6100000143051147;

// The phase properties per mass and the tube, fixed for a call.
struct Fluid {
  // Held in kg, J, W and Pa s; g is the mass flux that the map boundaries are compared with, pr
  // the reduced pressure and q the heat flux.
  double rho_l, rho_v, mu_l, mu_v, k_l, k_v, pr_l, pr_v, sigma, h_lv, q, d, area, g, m, pr;
};

// Drift-flux void fraction. The limit replaces only results of 1 or more, as at x = 1, so that 1 -
// eps stays above zero for the film Reynolds number that divides by it.
double void_fraction(const Fluid& f, double x, double limit) {
  const double e =
      (x / f.rho_v) /
      ((1.0 + 0.11999999731779099 * (1.0 - x)) * (x / f.rho_v + (1.0 - x) / f.rho_l) +
       1.1799999475479126 * (1.0 - x) * std::pow(kGravity * f.sigma * (f.rho_l - f.rho_v), 0.25) /
           (f.g * std::sqrt(f.rho_l)));
  return e >= 1.0 ? limit : e;
}

struct Geometry {
  double eps, theta_strat, h_ld, a_ld, a_vd;
};

Geometry geometry_at(const Fluid& f, double x, double limit) {
  Geometry geo{};
  geo.eps = void_fraction(f, x, limit);
  STRATIFIED_GEOMETRY(geo.eps, f.area, f.d, geo.theta_strat, geo.h_ld, geo.a_ld, geo.a_vd);
  return geo;
}

// The constant already contains gravity (226.3 squared times 9.81). The divisor x * x * (1 - x)
// vanishes at both ends of the quality range, so x must lie strictly between 0 and 1.
double stratified_boundary(const Fluid& f, double x, const Geometry& geo) {
  return std::cbrt(502386.7141845934 * geo.a_ld * geo.a_vd * geo.a_vd * f.mu_l * f.rho_v *
                   (f.rho_l - f.rho_v) / (x * x * (1.0 - x) * 31.00649070739746));
}

// The liquid height h must lie strictly between 0 and 1, since both the square root in the divisor
// and h * h vanish at an end. The 50 added outside the root is a floor for the boundary, which the
// search tolerance relies on.
double wavy_boundary(const Fluid& f, double x, const Geometry& geo) {
  const double h = geo.h_ld;
  const double inner =
      156.9600067138672 * f.d * f.rho_l * f.rho_v * std::pow(geo.a_vd, 3) /
      (x * x * kPiSquared * std::sqrt(1.0 - std::pow(2.0 * h - 1.0, 2))) *
      (kPiSquared / (25.0 * h * h) * f.sigma / (kGravity * f.d * f.d * f.rho_l) + 1.0);
  return std::sqrt(inner) + 50.0;
}

// Serves only to scale the heat flux in the dryout and mist boundaries; its negative exponents
// there make both boundaries fall as heat flux rises.
double critical_heat_flux(const Fluid& f) {
  return 0.13099999725818634 * std::sqrt(f.rho_v) * f.h_lv *
         std::pow(kGravity * f.sigma * (f.rho_l - f.rho_v), 0.25);
}

double dryout_boundary(const Fluid& f, double x) {
  // The bracket below reaches zero at x = 0.58 * exp(0.52), about 0.9756. Beyond that a negative
  // base under a fractional power would give no number, so the boundary is set to 0 just before
  // it.
  if (x >= kDryoutEnd) return 0.0;
  return std::pow(
      4.255319118499756 * (std::log(0.5799999833106995 / x) + 0.5199999809265137) *
          std::pow(f.d / (f.sigma * f.rho_v), -0.17000000178813934) *
          std::pow(1.0 / (kGravity * f.d * f.rho_v * (f.rho_l - f.rho_v)), -0.3700000047683716) *
          std::pow(f.rho_v / f.rho_l, -0.25) *
          std::pow(f.q / critical_heat_flux(f), -0.699999988079071),
      0.9259999990463257);
}

// Needs no cut-off like the dryout boundary: its bracket reaches zero only at 0.61 * exp(0.57),
// about 1.08, beyond any real quality.
double mist_boundary(const Fluid& f, double x) {
  return std::pow(
      172.41378784179688 * (std::log(0.6100000143051147 / x) + 0.5699999928474426) *
          std::pow(f.d / (f.sigma * f.rho_v), -0.3799999952316284) *
          std::pow(1.0 / (kGravity * f.d * f.rho_v * (f.rho_l - f.rho_v)), -0.15000000596046448) *
          std::pow(f.rho_v / f.rho_l, 0.09000000357627869) *
          std::pow(f.q / critical_heat_flux(f), -0.27000001072883606),
      0.9430000185966492);
}

// The quality where f changes sign: damped secant steps from 0.9, at most 31 evaluations,
// each step shortened (at most 100 times) to stay inside (0, 0.9999).
template <class F>
double intersection(F f, double tolerance) {
  double x = kSearchStart;
  double x_prev = x;
  double f_prev = 0.0;
  for (int k = 1;; ++k) {
    const double fx = f(x);
    if (std::abs(fx) < tolerance) break;
    // From the 16th evaluation twice the tolerance is enough, and the 31st ends the search
    // whatever the residual. Callers get no sign of which exit was taken, so the result may be
    // only an approximate root.
    if (k >= 16 && (std::abs(fx) < 2.0 * tolerance || k > 30)) break;
    // Two equal values would make the secant divisor below zero.
    if (k > 1 && fx == f_prev) break;
    double next = 0.0;
    if (k == 1) {
      // The first step assumes a difference that falls with quality: a positive value puts the
      // root higher, so 0.95 is tried, otherwise 0.85.
      next = fx > 0.0 ? x + kSearchFirstStep : x - kSearchFirstStep;
    } else {
      const double step = (x - x_prev) * f_prev / (fx - f_prev);
      bool inside = false;
      for (int n = 1; n <= 100 && !inside; ++n) {
        // Steps start from the older point x_prev, not from x. With f = 100 at 0.9 and 75 at 0.95,
        // step is -0.2: n = 1 gives 0.9 + 0.16 = 1.06, outside, and n = 2 gives 0.98, which is
        // accepted.
        next = x_prev - kSearchDamping / n * step;
        inside = next < kTrialVoidLimit && next > 0.0;
      }
      // No quality inside the range (or no number): the last quality evaluated stands.
      if (!inside) break;
    }
    x_prev = x;
    f_prev = fx;
    x = next;
  }
  return x;
}

// The coefficient of the wetted patterns at quality x with the dry angle theta (W/(m2 K)).
double wetted_coefficient(const Fluid& f, double x, const Geometry& geo, double theta) {
  const double r = f.d / 2.0;
  double delta = 0.0;
  if (theta >= kFullArc) {
    theta = kFullArc;
  } else if (theta / kFullArc > geo.eps) {
    // The dry share of the wall exceeds the void fraction, so the film is taken as thick as the
    // tube radius instead of being solved for.
    delta = r;
  } else {
    // Solves for the thickness of a ring that covers the wet arc and holds the liquid area a_ld *
    // d * d. With theta = 0 and eps = 0.75, t is 0.0625 d² and delta about 0.067 d. When t reaches
    // r² the liquid would fill the ring to the centre, and the root would have no real value.
    const double t = 2.0 * f.d * f.d * geo.a_ld / (kFullArc - theta);
    delta = t < r * r ? r - std::sqrt(r * r - t) : r;
  }
  double h_cb = 0.0;
  // The exact comparison works because the clamp above assigns this same constant. In that case
  // delta is still 0 and the film term would divide by it.
  if (theta != kFullArc) {
    const double re_delta = 4.0 * f.g * (1.0 - x) * delta / (f.mu_l * (1.0 - geo.eps));
    h_cb = 0.013299999758601189 * std::pow(re_delta, 0.6899999976158142) *
           std::pow(f.pr_l, 0.4000000059604645) * f.k_l / delta;
  }
  // Pool-boiling term in reduced pressure, molar mass and heat flux; the logarithm requires a
  // reduced pressure strictly between 0 and 1.
  const double h_nb = 55.0 / std::sqrt(f.m) * std::pow(f.pr, 0.11999999731779099) *
                      std::pow(-std::log10(f.pr), -0.550000011920929) *
                      std::pow(f.q, 0.6700000166893005);
  // The cubic sum lets the larger mechanism dominate: contributions of 1000 and 2000 combine to
  // about 2080, not 3000.
  const double h_wet = std::cbrt(std::pow(0.800000011920929 * h_nb, 3) + std::pow(h_cb, 3));
  const double re_v = x * f.g * f.d / (f.mu_v * geo.eps);
  const double h_v = 0.023000000044703484 * std::pow(re_v, 0.800000011920929) *
                     std::pow(f.pr_v, 0.4000000059604645) * f.k_v / f.d;
  return (theta * h_v + (kTwoPi - theta) * h_wet) / kTwoPi;
}

double mist_coefficient(const Fluid& f, double x) {
  const double re_h = f.g * f.d / f.mu_v * (x + f.rho_v / f.rho_l * (1.0 - x));
  // Correction for the liquid still carried by the vapour. It becomes 1 at x = 1; with a density
  // ratio of 30 and x = 0.9 it is 1 - 0.1 * 2.9^0.4, about 0.85, and its negative exponent then
  // raises the coefficient.
  const double y = 1.0 - 0.10000000149011612 *
                             std::pow((f.rho_l / f.rho_v - 1.0) * (1.0 - x), 0.4000000059604645);
  return 0.011699999682605267 * std::pow(re_h, 0.7900000214576721) *
         std::pow(f.pr_v, 1.059999942779541) * std::pow(y, -1.8300000429153442) * f.k_v / f.d;
}

// (upper - G) / (upper - lower), kept within [0, 1].
double share(double upper, double g, double lower) {
  // Gives 1 at the lower boundary and 0 at the upper one; for 300, 150 and 100 it is 0.75.
  // Coinciding boundaries give no finite ratio and count as 0, which callers turn into a fully wet
  // wall.
  const double r = (upper - g) / (upper - lower);
  return std::clamp(std::isfinite(r) ? r : 0.0, 0.0, 1.0);
}

}  // namespace

void STRATIFIED_GEOMETRY(double eps, double area, double d, double& theta_strat, double& h_ld,
                         double& a_ld, double& a_vd) {
  const double l = 1.0 - eps;
  // Half the angle wetted by the stratified liquid, from an explicit approximation that spares an
  // iteration on the circular-segment equation. At eps = 0.5 the correction terms cancel, leaving
  // pi / 2, so theta_strat is pi and h_ld is 0.5.
  const double half =
      kPi * l +
      1.6765405069307096 * (1.0 - 2.0 * l + std::pow(l, kOneThird) - std::pow(eps, kOneThird)) -
      0.004999999888241291 * l * eps * (1.0 - 2.0 * l) * (1.0 + 4.0 * (l * l + eps * eps));
  theta_strat = std::min(kTwoPi - 2.0 * half, kTwoPi);
  h_ld = 0.5 * (1.0 - std::cos((kTwoPi - theta_strat) / 2.0));
  // Areas are divided by the diameter squared, so for a circular area the two add up to pi / 4.
  a_ld = area * l / (d * d);
  a_vd = area * eps / (d * d);
}

// Drops the sign, so -2 and 2 both give 0.693; zero gets the logarithm of about 0.01 instead of
// minus infinity.
double SIGNED_LOG(double v) {
  if (v == 0.0) return -4.605170208339834;
  return std::log(std::abs(v));
}

// Takes molar properties, viscosities in uPa s and heat flux in kW/m2. Diameter, molar mass and
// critical pressure come from the shared two_phase_tube_data, which must be filled before the
// call.
void FLOW_BOILING_HTC(double quality, double pressure, const double*, const double*,
                      double tube_mass_flow, double heat_flux, double liquid_enthalpy,
                      double vapour_enthalpy, double liquid_density, double vapour_density,
                      double liquid_viscosity, double vapour_viscosity, double liquid_conductivity,
                      double vapour_conductivity, double liquid_heat_capacity,
                      double vapour_heat_capacity, double surface_tension,
                      double& heat_transfer_coefficient) {
  const TwoPhaseTubeData& tube = two_phase_tube_data;
  const double m = tube.molar_mass;
  Fluid f{};
  f.rho_l = liquid_density * m;
  f.rho_v = vapour_density * m;
  f.mu_l = liquid_viscosity * kViscosityScale;
  f.mu_v = vapour_viscosity * kViscosityScale;
  f.k_l = liquid_conductivity;
  f.k_v = vapour_conductivity;
  f.pr_l = liquid_heat_capacity / m * 1000.0 * f.mu_l / f.k_l;
  f.pr_v = vapour_heat_capacity / m * 1000.0 * f.mu_v / f.k_v;
  f.sigma = surface_tension;
  f.h_lv = (vapour_enthalpy - liquid_enthalpy) / m * 1000.0;
  f.q = heat_flux * 1000.0;
  f.d = tube.tube_diameter;
  f.area = kQuarterPi * f.d * f.d;
  f.g = tube_mass_flow / f.area;
  f.m = m;
  f.pr = pressure / tube.critical_pressure;
  // Exactly 1 would zero the (1 - x) divisor of the stratified boundary.
  const double x = quality == 1.0 ? 1.0 - kAlmostOne : quality;
  const double g = f.g;

  const Geometry at_x = geometry_at(f, x, kVoidLimit);
  // Quality at the change from intermittent to annular flow, set by phase properties alone. A
  // density ratio of 0.04 and a viscosity ratio of 15 give 1 / (1.245 + 1), about 0.45.
  const double x_ia = 1.0 / (0.2914387583732605 * std::pow(f.rho_v / f.rho_l, -0.5714285969734192) *
                                 std::pow(f.mu_l / f.mu_v, -0.1428571492433548) +
                             1.0);
  const Geometry at_ia = geometry_at(f, x_ia, kVoidLimit);
  // Below x_ia the stratified boundary is held flat at its value there.
  const double g_strat =
      x > x_ia ? stratified_boundary(f, x, at_x) : stratified_boundary(f, x_ia, at_ia);
  const double g_wavy_ia = wavy_boundary(f, x_ia, at_ia);
  const double tolerance = g_wavy_ia / 50.0;

  // Beyond x_a the dryout curve cuts into the wavy region; x_b is where it meets the stratified
  // boundary. Both mark how dry the wall already is when dryout begins.
  const double x_a = intersection(
      [&](double xt) {
        return dryout_boundary(f, xt) - wavy_boundary(f, xt, geometry_at(f, xt, kTrialVoidLimit));
      },
      tolerance);
  const double x_b = intersection(
      [&](double xt) {
        return dryout_boundary(f, xt) -
               stratified_boundary(f, xt, geometry_at(f, xt, kTrialVoidLimit));
      },
      tolerance);
  const double g_dryout_a = dryout_boundary(f, x_a);
  const double g_dryout_b = dryout_boundary(f, x_b);

  const double g_wavy = wavy_boundary(f, x, at_x);
  const double g_dryout = dryout_boundary(f, x);
  const double g_mist = mist_boundary(f, x);
  const double g_ds = std::max(g_strat, g_dryout);
  const double g_w = std::min(g_ds, g_wavy);
  const double theta = at_x.theta_strat;

  // The order of the tests matters: each pattern assumes that those before it were ruled out, and
  // mist takes what is left.
  double h = 0.0;
  if (g <= g_strat) {  // stratified
    h = wetted_coefficient(f, x, at_x, theta);
  } else if (g <= g_wavy_ia && x <= x_ia) {  // slug with stratified-wavy
    // The factor x / x_ia brings the dry angle in linearly, to join the stratified-wavy value at
    // x_ia. A flux above g_w has share 0 and so a fully wet wall, as in slug flow.
    const double dry = x / x_ia * theta * std::pow(share(g_w, g, g_strat), kAngleExponent);
    h = wetted_coefficient(f, x, at_x, dry);
  } else if (g <= g_w && x < x_ia) {  // slug
    h = wetted_coefficient(f, x, at_x, 0.0);
  } else if (g <= g_w) {  // stratified-wavy
    // Past x_a, g_w may be the dryout curve; measuring against g_wavy keeps part of the wall dry
    // there, matching the angle that the dryout branch computes at x_di.
    const double upper = x < x_a ? g_w : g_wavy;
    h = wetted_coefficient(f, x, at_x, theta * std::pow(share(upper, g, g_strat), kAngleExponent));
  } else if (g <= std::min(g_mist, g_ds)) {  // annular
    h = wetted_coefficient(f, x, at_x, 0.0);
  } else if (g <= g_mist) {  // dryout: from the wetted wall at its start to mist at its end
    const double x_di =
        intersection([&](double xt) { return dryout_boundary(f, xt) - g; }, tolerance);
    double x_de = intersection([&](double xt) { return mist_boundary(f, xt) - g; }, tolerance);
    if (!(x_de < 1.0)) x_de = 0.9990000128746033;
    const Geometry at_di = geometry_at(f, x_di, kTrialVoidLimit);
    // Dry angle where dryout starts: zero above g_dryout_a, where the flow arrives annular; the
    // full stratified angle up to g_dryout_b; the stratified-wavy interpolation in between.
    double dry = 0.0;
    if (g <= g_dryout_b) {
      dry = at_di.theta_strat;
    } else if (!(g > g_dryout_a)) {
      const double ratio =
          share(wavy_boundary(f, x_di, at_di), g, stratified_boundary(f, x_di, at_di));
      dry = at_di.theta_strat * std::pow(ratio, kAngleExponent);
    }
    const double h_di = wetted_coefficient(f, x_di, at_di, dry);
    const double h_de = mist_coefficient(f, x_de);
    // Linear in quality: with x_di = 0.8, x_de = 0.9 and coefficients of 6000 and 1000, x = 0.85
    // gives 3500.
    h = h_di - (x - x_di) / (x_de - x_di) * (h_di - h_de);
  } else {  // mist
    h = mist_coefficient(f, x);
  }
  // Returned in kW/(m2 K), in keeping with the heat flux passed in.
  heat_transfer_coefficient = h / 1000.0;
}

}  // namespace vapron
