// The spinodals (where dP/dD vanishes on the liquid and on the vapour side of an isotherm),
// their tables over temperature, and the critical point of the equation of state itself
// (where dP/dD and d2P/dD2 vanish together).
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "platform/fortran_format.h"
#include "properties/eos/api.h"
#include "properties/numerics/api.h"
#include "properties/saturation/api.h"
#include "properties/saturation/saturation_support.h"
#include "properties/saturation/spinodal_table.h"
#include "properties/setup/api.h"
#include "properties/setup/input_checks.h"
#include "properties/storage.h"

namespace vapron {
namespace {

using fortran::g12_5;
using saturation::Composition;

// Newton starts with this limit and multiplies it by 100 at its 10th and 15th evaluations, giving
// 1e-6 and then 1e-4; regula falsi keeps 1e-8 throughout.
constexpr double kTolerance = 1e-8;  // on dP/dD, kPa L/mol
constexpr int kNewtonEvaluations = 30;
constexpr int kBracketSteps = 100;
// A hundred steps of 2 % cover a factor of about 7.2, so the outward search ends near 7.2 Dc for
// the liquid and Dc / 7.2 for the vapour.
constexpr double kBracketFactor = 1.02;
constexpr double kVapourFallbackStart = 0.1;  // mol/L

double dp_drho(double t, double d, const double* x) {
  double g = 0.0;
  DP_DRHO_TDX(t, d, x, g);
  return g;
}

double d2p_drho2(double t, double d, const double* x) {
  double g = 0.0;
  D2P_DRHO2_TDX(t, d, x, g);
  return g;
}

// One side of the isotherm: the liquid spinodal lies above Dc, the vapour spinodal below it.
struct Side {
  bool liquid;
  const char* tag;  // "LIQSPNDL" or "VAPSPNDL"

  // True once d has crossed Dc to the other side's region; Dc itself still counts as inside. A NaN
  // compares false here, so spinodal() tests for finite values separately.
  bool beyond(double d, double dc) const { return liquid ? d < dc : d > dc; }
  double away_from_critical(double d) const {
    return liquid ? d * kBracketFactor : d / kBracketFactor;
  }
  const SpinodalTable::Column& temperatures() const {
    return liquid ? spinodal_table->liquid_temperature : spinodal_table->vapour_temperature;
  }
  const SpinodalTable::Column& densities() const {
    return liquid ? spinodal_table->liquid_density : spinodal_table->vapour_density;
  }
  const SpinodalTable::Column& second_derivatives() const {
    return liquid ? spinodal_table->liquid_second_derivative
                  : spinodal_table->vapour_second_derivative;
  }
  int count() const { return liquid ? spinodal_table->liquid_count : spinodal_table->vapour_count; }
  int component() const {
    return liquid ? spinodal_table->liquid_component : spinodal_table->vapour_component;
  }
};

constexpr Side kLiquid{true, "LIQSPNDL"};
constexpr Side kVapour{false, "VAPSPNDL"};

// The start when the caller gives none: the table of this component, else a fixed density.
double table_start(const Side& side, double t, int i, const double* x) {
  const int n = side.count();
  // A composition with i = 0 has no table, and a table built for another slot would give the start
  // of a different fluid.
  if (i != 0 && side.component() == i && n > 0) {
    const auto size = static_cast<std::size_t>(n);
    double d = 0.0;
    int ierr = 0;
    ErrorText herr;
    CSPLNVAL(n, std::span(side.temperatures()).first(size), std::span(side.densities()).first(size),
             std::span(side.second_derivatives()).first(size), t, d, ierr, herr);
    // A spline error or a density at or below zero falls through to the fixed starts, so a poor
    // table costs only iterations.
    if (ierr == 0 && d > 0.0) return d;
  }
  if (!side.liquid) return kVapourFallbackStart;
  if (i != 0) return component_constants.triple_point_liquid_density[i];
  // The mixture start is the mole-fraction average of the triple-point liquid densities: x = 0.25
  // and 0.75 with 20 and 12 mol/L give 5 + 9 = 14 mol/L.
  double d = 0.0;
  for (int k = 1; k <= saturation::component_count(); ++k)
    d += x[k - 1] * component_constants.triple_point_liquid_density[k];
  return d;
}

// Regula falsi on dP/dD between a density on the stable side and one on the unstable side.
bool regula_falsi(double t, const double* x, double d1, double g1, double d2, double g2,
                  double& d) {
  for (int k = 0; k < kBracketSteps; ++k) {
    // The line through both ends is cut at zero: d1 = 10, g1 = 4 and d2 = 12, g2 = -4 give 10 - 4
    // * 2 / (-8) = 11. With almost equal slopes the division is skipped and d stays where it was.
    if (std::abs(g2 - g1) > 1e-20) d = d1 - g1 * (d2 - d1) / (g2 - g1);
    const double g = dp_drho(t, d, x);
    if (std::abs(g) <= kTolerance) return true;
    // A sign change between d1 and d puts the root there, so d replaces d2; otherwise it replaces
    // d1. The two ends thus keep slopes of opposite sign.
    if (g1 * g < 0.0) {
      d2 = d;
      g2 = g;
    } else {
      d1 = d;
      g1 = g;
    }
  }
  return false;
}

// Newton on dP/dD from the start density, then a bracketed search if Newton leaves its side or
// runs out of steps. On entry d > 0 is the start and d <= 0 asks for an automatic one. Error 121
// leaves d untouched, while error 124 returns Dc in it.
void spinodal(const Side& side, double t, const double* x, double& d, int& ierr,
              ErrorText& herr) {
  ierr = 0;
  herr.blank();
  const saturation::CriticalPoint c = saturation::critical_point(x);
  const double tc = c.t, dc = c.d;
  const int i = PURE_COMPONENT_INDEX(x);
  const std::string tag = "[" + std::string(side.tag) + " error ";
  // Only a pure component is refused above Tc. The margin of 1e-8 K absorbs rounding when a table
  // sweep computes its last temperature as Tc.
  if (i != 0 && t > tc + 1e-8) {
    saturation::report(121,
                       tag + "121] temperature input to spinodal routine is greater than "
                             "critical temperature; T =" +
                           g12_5(t) + " K, Tcrit =" + g12_5(tc) + " K.",
                       ierr, herr);
    return;
  }
  if (d <= 0.0) d = table_start(side, t, i, x);

  double tolerance = kTolerance;
  double d_old = d, g_old = 0.0;
  bool bracket = false;
  for (int k = 1; k <= kNewtonEvaluations + 1; ++k) {
    const double g = dp_drho(t, d, x);
    const double g1 = d2p_drho2(t, d, x);
    d_old = d;
    g_old = g;
    // The step is taken before the convergence test, so the density returned is one Newton step
    // beyond the one whose slope met the tolerance. A vanishing second derivative leaves d in
    // place.
    if (std::abs(g1) > 1e-20) d -= g / g1;
    if (k == 10 || k == 15) tolerance *= 100.0;
    // Tested before convergence: a step that crosses Dc could settle on the other spinodal, so it
    // goes to the bracketed search even when the previous slope was small enough.
    if (k > kNewtonEvaluations || side.beyond(d, dc) || !std::isfinite(d)) {
      bracket = true;
      break;
    }
    if (std::abs(g_old) <= tolerance) return;
  }
  if (bracket) {
    double d2 = d;
    double g2 = std::isfinite(d2) ? dp_drho(t, d2, x) : 0.0;
    // Newton's last two densities serve as the bracket if both lie on the proper side and their
    // slopes differ in sign.
    const bool pair = std::isfinite(d2) && !side.beyond(d2, dc) && !side.beyond(d_old, dc) &&
                      g2 * g_old < 0.0;
    bool found = false;
    if (pair) {
      found = regula_falsi(t, x, d_old, g_old, d2, g2, d);
    } else {
      // Otherwise the bracket grows outward from Dc until dP/dD changes sign or vanishes. With Dc
      // = 10 the liquid side tries 10.2, 10.404 and so on, the vapour side 9.804, 9.612 and so on.
      const double g1 = dp_drho(t, dc, x);
      d2 = dc;
      g2 = g1;
      bool signs = false;
      for (int k = 0; k < kBracketSteps && !signs; ++k) {
        d2 = side.away_from_critical(d2);
        g2 = dp_drho(t, d2, x);
        signs = g1 * g2 <= 0.0;
      }
      found = signs && regula_falsi(t, x, dc, g1, d2, g2, d);
    }
    if (found) return;
  }
  // A sweep carries this value on, so the point after a failed one starts from Dc.
  d = dc;
  saturation::report(124, tag + "124] iteration for spinodals did not converge; T =" +
                              g12_5(t) + " K.",
                     ierr, herr);
}

// ---- tables -----------------------------------------------------------------------------

struct SpinodalPoints {
  // Points are gathered here and not in the table itself, so a sweep with too few of them leaves
  // the existing table usable.
  std::array<double, kMaxSpinodalPoints> t{}, d{};
  int n = 0;

  void add(double tk, double dk) {
    // Both tabulators ask for at most 1000 points, exactly the capacity; a finer sweep would lose
    // its last points here without an error.
    if (n >= kMaxSpinodalPoints) return;
    t[static_cast<std::size_t>(n)] = tk;
    d[static_cast<std::size_t>(n)] = dk;
    ++n;
  }
};

// The spinodal of one side at each temperature of a sweep, the density carried from point to
// point as the evaluator leaves it; failed points are left out.
void sweep(const Side& side, const Composition& x, double t0, double step, int count, double& d,
           SpinodalPoints& points) {
  for (int k = 0; k < count; ++k) {
    const double t = t0 + k * step;
    // Each point has its own error pair, so a failed temperature never shows in the tabulator's
    // result. A negative step sweeps downwards.
    int ierr = 0;
    ErrorText herr;
    spinodal(side, t, x.data(), d, ierr, herr);
    if (ierr == 0) points.add(t, d);
  }
}

// Stores the points and their spline as the table of one side.
bool store(const Side& side, int i, const SpinodalPoints& points) {
  // Returning before any write keeps the old columns, counts and component together.
  if (points.n < 5) return false;
  SpinodalTable& s = *spinodal_table;
  auto& t = side.liquid ? s.liquid_temperature : s.vapour_temperature;
  auto& d = side.liquid ? s.liquid_density : s.vapour_density;
  auto& y2 = side.liquid ? s.liquid_second_derivative : s.vapour_second_derivative;
  const auto n = static_cast<std::size_t>(points.n);
  std::copy(points.t.begin(), points.t.begin() + points.n, t.begin());
  std::copy(points.d.begin(), points.d.begin() + points.n, d.begin());
  // The setup receives n - 1 with spans of n values, whereas table_start passes the full count n
  // to CSPLNVAL.
  CUBIC_SPLINE_SETUP(points.n - 1, std::span(t).first(n), std::span(d).first(n),
                     std::span(y2).first(n));
  (side.liquid ? s.liquid_count : s.vapour_count) = points.n;
  (side.liquid ? s.liquid_component : s.vapour_component) = i;
  return true;
}

// Slots count from 1; 0 means no component and negative slots are reference fluids, so both are
// refused.
bool valid_component(int i) { return i >= 1 && i <= saturation::component_count(); }

// The start of a table: the component's triple-point and critical temperatures, or error 1
// (named after the tabulator) when icomp is no component of the setup.
bool begin_table(std::string_view name, int icomp, double& ttrp, double& tc, int& ierr,
                 ErrorText& herr) {
  ierr = 0;
  herr.blank();
  if (!valid_component(icomp)) {
    saturation::report(1, "[" + std::string(name) + " error 1] " + std::string(name) +
                              " can handle pure fluids only",
                       ierr, herr);
    return false;
  }
  double wmm = 0.0, tnbp = 0.0, tcc = 0.0, pc = 0.0, dc = 0.0, zc = 0.0, acf = 0.0, dip = 0.0,
         rgas = 0.0;
  COMPONENT_CONSTANTS(icomp, wmm, ttrp, tnbp, tcc, pc, dc, zc, acf, dip, rgas);
  // Tc comes from the same function that spinodal() uses for its limit, not from tcc, so the end
  // of a sweep agrees with that limit.
  tc = saturation::critical_point(saturation::unit_composition(icomp).data()).t;
  return true;
}

void end_table(std::string_view name, const Side& side, int icomp, const SpinodalPoints& points,
               int& ierr, ErrorText& herr) {
  if (!store(side, icomp, points))
    saturation::report(2, "[" + std::string(name) + " error 2] Less then 5 points converged in " +
                              side.tag,
                       ierr, herr);
}

// Halley steps toward d2P/dD2 = 0 at t from d; keep_last_positive stops at a step that would
// leave positive densities. The density of the last step.
double inflection(const double* x, double t, double& d, bool keep_last_positive) {
  // There is no convergence flag: the loop also ends quietly after 30 steps or at a step that is
  // not finite, and the caller has to judge the density.
  double last_positive = d;
  for (int k = 0; k < 30; ++k) {
    const double f = d2p_drho2(t, d, x);
    if (std::abs(f) < 1e-12) break;
    const double fp = d2p_drho2(t, d + 1e-4, x);
    const double fm = d2p_drho2(t, d - 1e-4, x);
    // Central differences with a spacing of 1e-4 mol/L: the first derivative divides by twice the
    // spacing, the second by its square, 1e-8.
    const double f1 = (fp - fm) / 2e-4;
    const double f2 = (fp - 2.0 * f + fm) / 1e-8;
    // Halley's formula in reciprocal form. With f2 = 0 it is a Newton step: f = 1 and f1 = -2 move
    // d by +0.5.
    const double d_new = d + 1.0 / (0.5 * f2 / f1 - f1 / f);
    if (!std::isfinite(d_new)) break;
    if (d_new <= 0.0) {
      if (!keep_last_positive) d = d_new;
      break;
    }
    d = last_positive = d_new;
  }
  return last_positive;
}

}  // namespace

namespace {

// A temperature and start density that are numbers, and a density above zero found.
void checked_spinodal(const Side& side, double t, const double* x, double& d, int& ierr,
                      ErrorText& herr) {
  // Refused input returns before the solver runs, leaving d as given. The table sweeps call
  // spinodal() directly and bypass these checks.
  if (!checks::accept(side.tag,
                      {checks::temperature(t, 124, checks::Need::finite),
                       checks::density(d, 124, checks::Need::finite)},
                      x, 124, ierr, herr))
    return;
  spinodal(side, t, x, d, ierr, herr);
  checks::physical(side.tag, 124, {checks::density(d)}, ierr, herr);
}

}  // namespace

void LIQSPNDL(double t, const double* x, double& d, int& ierr, ErrorText& herr) {
  checked_spinodal(kLiquid, t, x, d, ierr, herr);
}

void VAPSPNDL(double t, const double* x, double& d, int& ierr, ErrorText& herr) {
  checked_spinodal(kVapour, t, x, d, ierr, herr);
}

void SETLSPNDL(int icomp, int& ierr, ErrorText& herr) {
  double ttrp = 0.0, tc = 0.0;
  if (!begin_table("SETLSPNDL", icomp, ttrp, tc, ierr, herr)) return;
  const Composition x = saturation::unit_composition(icomp);
  double d = component_constants.triple_point_liquid_density[icomp];
  SpinodalPoints points;
  // The first 990 points cover 85 % of the range and the last ten the rest up to Tc. For 100 K to
  // 200 K the step is about 0.086 K up to 185 K, then about 1.66 K from 185.09 K to 200 K.
  const double h = 0.85 * (tc - ttrp) / 989.0;
  sweep(kLiquid, x, ttrp, h, 990, d, points);
  const double t0 = ttrp + 990.0 * h;
  sweep(kLiquid, x, t0, (tc - t0) / 9.0, 10, d, points);
  end_table("SETLSPNDL", kLiquid, icomp, points, ierr, herr);
}

void SETVSPNDL(int icomp, int& ierr, ErrorText& herr) {
  double ttrp = 0.0, tc = 0.0;
  if (!begin_table("SETVSPNDL", icomp, ttrp, tc, ierr, herr)) return;
  const Composition x = saturation::unit_composition(icomp);
  // Must precede the next statement, which reads the gas constant in effect.
  SET_MIXTURE_GAS_CONSTANT(x.data());
  const double ideal = component_constants.triple_point_pressure[icomp] /
                       (current_gas_constant.r * ttrp);
  // The ideal-gas density P / (R T) at the triple point starts the sweep; a value above 200 mol/L
  // or not finite is replaced by a tiny positive density.
  double d = ideal > 200.0 || !std::isfinite(ideal) ? 1e-10 : ideal;
  // Below the triple point, downwards, then in increasing temperature.
  SpinodalPoints low;
  // Ten points from the triple point down to three quarters of it: 180 K gives 180, 175 and so on
  // to 135 K. They are reversed below because the table runs upwards in temperature.
  sweep(kVapour, x, ttrp, -ttrp / 36.0, 10, d, low);
  SpinodalPoints points;
  for (int k = low.n - 1; k >= 0; --k)
    points.add(low.t[static_cast<std::size_t>(k)], low.d[static_cast<std::size_t>(k)]);
  double t0 = ttrp;
  d = ideal > 200.0 || !std::isfinite(ideal) ? 1e-10 : ideal;
  if (points.n > 0) {
    // The upward sweep resumes one step above the warmest point found, with that point's density,
    // since d was last left at the cold end. If no point converged, it starts at the triple point
    // from the ideal-gas density.
    t0 = points.t[static_cast<std::size_t>(points.n - 1)] + ttrp / 36.0;
    d = points.d[static_cast<std::size_t>(points.n - 1)];
  }
  const double h = 0.85 * (tc - t0) / 979.0;
  sweep(kVapour, x, t0, h, 980, d, points);
  const double t1 = t0 + 980.0 * h;
  sweep(kVapour, x, t1, (tc - t1) / 9.0, 10, d, points);
  end_table("SETVSPNDL", kVapour, icomp, points, ierr, herr);
}

// The result is the last positive density, whereas d itself can come back at or below zero when a
// step leaves the positive range.
double INFLECTION_DENSITY(const double* x, double t, double& d) {
  return inflection(x, t, d, false);
}

// Secant iteration in temperature on dP/dD, taken at the density where d2P/dD2 vanishes, so that
// both are zero at the end. On failure t and d hold the last iterate and p still the value from
// CRITICAL_PARAMETERS.
void EOS_CRITICAL_POINT(const double* x, double& d, double& p, double& t, int& ierr,
                        ErrorText& herr) {
  CRITICAL_PARAMETERS(x, t, p, d, ierr, herr);
  // A warning (negative ierr) does not stop the search and remains in the pair on success.
  if (ierr > 0) return;
  // The secant needs two temperatures; the second is taken 0.1 K above the starting one.
  double t1 = t + 0.1;
  inflection(x, t1, d, true);
  double g1 = dp_drho(t1, d, x) / 1000.0;
  for (int k = 0; k < 20 && d > 0.0; ++k) {
    inflection(x, t, d, true);
    if (d <= 0.0) break;
    const double g = dp_drho(t, d, x) / 1000.0;
    if (std::abs(g) < 1e-10) {
      PRESSURE_TDX(t, d, x, p);
      return;
    }
    // Equal slopes would make the secant step divide by zero.
    if (g == g1) break;
    // Example: g = 0.2 at 300 K and g1 = 0.3 at 300.1 K give 300 - 0.1 * 0.2 / 0.1 = 299.8 K.
    const double t_new = t - (t1 - t) * g / (g1 - g);
    t1 = t;
    g1 = g;
    t = t_new;
    // Written as a negation so that a NaN temperature also ends the loop.
    if (!(t_new > 0.0)) break;
  }
  saturation::report(1,
                     "[EOS_CRITICAL_POINT error 1] iteration for the critical point did not "
                     "converge; T =" +
                         g12_5(t) + " K.",
                     ierr, herr);
}

}  // namespace vapron
