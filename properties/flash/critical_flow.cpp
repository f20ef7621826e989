// Choked flow through a nozzle by isentropic expansion: the critical flow factor from a
// stagnation state (CSTAR) and the mass flux from a measured pipe state (MASSFLUX).
#include <array>
#include <cmath>
#include <string>

#include "properties/eos/api.h"
#include "properties/flash/api.h"
#include "properties/flash/flash_support.h"
#include "properties/saturation/api.h"
#include "properties/setup/api.h"
#include "properties/storage.h"

namespace vapron {
namespace {

using Composition = std::array<double, kMaxComponents>;

constexpr double kBalanceTolerance = 1e-8;  // CSTAR's relative energy balance
constexpr int kCstarSteps = 20;
constexpr double kZeroEnthalpy = 1e-9;  // times R T0
// 0.95 held in single precision.
constexpr double kLiquidSide = 0.949999988079071;

void report(int number, const std::string& text, int& ierr, ErrorText& herr) {
  ierr = number;
  herr.assign(text);
  ERROR_MESSAGE_TIDY(ierr, herr);
}

// The state of a temperature-entropy flash that the expansions read.
struct IsentropeState {
  double p = 0, d = 0, q = 998, h = 0, w = 0;
  int ierr = 0;
  ErrorText herr;
};

IsentropeState temperature_entropy_flash(double t, double s, const double* z, int kr) {
  IsentropeState st;
  Composition x{}, y{};
  double dl = 0, dv = 0, e = 0, s_out = 0, cv = 0, cp = 0;
  TEMPERATURE_BASED_FLASH(t, s, z, kr, FlashCode("TS"), st.p, st.d, dl, dv, x.data(), y.data(),
                          st.q, e, st.h, s_out, cv, cp, st.w, st.ierr, st.herr);
  return st;
}

double vapour_density(double t, double p, const double* z) {
  double d = 0;
  int ierr = 0;
  ErrorText herr;
  TPRHO(t, p, z, 2, 0, d, ierr, herr);
  return d;
}

// Whether density d at t lies between the saturated vapour and the saturated liquid: a
// single-phase solution there is metastable, not the state of the fluid. No verdict when the
// saturation states are not found.
bool inside_saturation_dome(double t, double d, const double* z) {
  Composition xl{}, xv{};
  double p = 0, dl = 0, dv = 0;
  int ierr = 0;
  ErrorText herr;
  SATT(t, z, 2, p, dl, dv, xl.data(), xv.data(), ierr, herr);
  if (ierr > 0) return false;
  const double dew_vapour = dv;
  const int pure = PURE_COMPONENT_INDEX(z);
  if (pure == 0 || pseudo_pure_fluid(pure)) {
    SATT(t, z, 1, p, dl, dv, xl.data(), xv.data(), ierr, herr);
    if (ierr > 0) return false;
  }
  return d > dew_vapour && d < dl;
}

// Density range of the isentrope search at ts, from the side of the last density found.
void isentrope_range(double ts, double ds, double tc, double dc, double& lower, double& upper) {
  if (ts < tc && ds > dc) {
    lower = ts < kLiquidSide * tc ? 2.0 * dc : dc;
    upper = 4.0 * dc;
    return;
  }
  lower = 0.0;
  if (ts > tc)
    upper = 4.0 * dc;
  else if (ts < kLiquidSide * tc && ds < dc)
    upper = 0.5 * dc;
  else
    upper = dc;
}

// Secant on one variable until |residual| <= 1e-10, with at least 2 and at most 20
// evaluations; a first step (or a flat secant) moves by 0.1. The variable is left at the
// last state evaluated.
template <class Residual>
double secant(double& x, Residual residual) {
  double x_prev = 0, r_prev = 0, r = 0;
  for (int n = 1; n <= 20; ++n) {
    r = residual(x);
    if (!std::isfinite(r)) return r;
    if (n >= 2 && std::abs(r) <= 1e-10) return r;
    if (n == 20) return r;
    const double next =
        n == 1 || std::abs(r_prev - r) <= 1e-20 ? x + 0.1 : x - (x_prev - x) * r / (r_prev - r);
    x_prev = x;
    r_prev = r;
    x = next;
  }
  return r;
}

}  // namespace

void CSTAR(double t0, double p0, double v, const double* z, double& cf, double& ts, double& ds,
           double& ps, double& ws, int& ierr, ErrorText& herr) {
  cf = ts = ds = ps = ws = 0.0;
  ierr = 0;
  herr.blank();
  if (!checks::accept("CSTAR",
                      {finite_value('T', t0, 1), finite_value('P', p0, 1),
                       checks::number("approach velocity", "v", v, 1)},
                      z, 1, ierr, herr))
    return;
  if (p0 <= 0.0) {
    report(1, "[CSTAR error 1] stagnation pressure must be positive", ierr, herr);
    return;
  }
  const double molar_mass = MIXTURE_MOLAR_MASS(z);
  double tc = 0, pc = 0, dc = 0;
  CRITICAL_PARAMETERS(z, tc, pc, dc, ierr, herr);

  Composition x{}, y{};
  double dl = 0, dv = 0, q = 0, e = 0, h0 = 0, s0 = 0, cv = 0, cp = 0;
  TPFLSH(t0, p0, z, ds, dl, dv, x.data(), y.data(), q, e, h0, s0, cv, cp, ws, ierr, herr);
  // Without the stagnation state there is no isentrope to follow; and an enthalpy that is zero
  // to its own precision gives the relative balance below no scale.
  const bool no_scale = ierr <= 0 && std::abs(h0) <= kZeroEnthalpy * current_gas_constant.r * t0;
  if (ierr > 0 || no_scale) {
    ds = ws = 0.0;
    if (no_scale)
      report(2,
             "[CSTAR error 2] stagnation enthalpy is zero; the energy balance cannot be scaled "
             "by it",
             ierr, herr);
    return;
  }

  ts = t0;
  double step = -1.0, b = 0.0;
  for (int i = 1;; ++i) {
    const double t_prev = ts, b_prev = b;
    ts += step;
    double lower = 0, upper = 0;
    isentrope_range(ts, ds, tc, dc, lower, upper);
    double t_iter = ts, h = 0;
    q = 998.0;
    SINGLE_PHASE_FLASH(ts, s0, z, 0, FlashCode("TS"), lower, upper, t_iter, ps, ds, ierr, herr);
    if (ierr == 0) {
      const PhaseProperties st = phase_properties(ts, ds, z);
      ps = st.p;
      h = st.h;
      ws = st.w;
      if (ts < tc && inside_saturation_dome(ts, ds, z)) q = 0.5;
    } else {
      const IsentropeState st = temperature_entropy_flash(ts, s0, z, 1);
      ierr = st.ierr;
      herr = st.herr;
      if (ierr > 0) return;
      ps = st.p;
      ds = st.d;
      q = st.q;
      h = st.h;
      ws = st.w;
    }
    if ((q > 0.0 && q < 1.0) || ws <= 0.0 || ps <= 0.0) {
      report(201, "[CSTAR error 201] final state may be 2-phase", ierr, herr);
      return;
    }
    b = (h + (ws * ws - v * v) * molar_mass / 2000.0) / h0 - 1.0;
    // A flat secant keeps the last step.
    if (i > 1 && b_prev != b) step = -b * (t_prev - ts) / (b_prev - b);
    if (std::abs(b) < kBalanceTolerance) {
      cf = std::sqrt(current_gas_constant.r * t0 * molar_mass / 1000.0) * ds * ws / p0;
      checks::physical("CSTAR", 200,
                       {checks::number("critical flow factor", "cf", cf), checks::temperature(ts),
                        checks::density(ds), checks::pressure(ps),
                        checks::number("speed of sound", "w", ws)},
                       ierr, herr);
      return;
    }
    if (i >= kCstarSteps) {
      report(200, "[CSTAR error 200] iteration failed to converge", ierr, herr);
      return;
    }
  }
}

void MASSFLUX(double tm, double& ps, const double* z, double beta, double r, double& g,
              double& cf, double& t0, double& p0, double& ma, double& v, double& tstar,
              double& pstar, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  g = cf = ma = v = 0.0;
  if (!checks::accept("MASSFLUX",
                      {finite_value('T', tm, 210), finite_value('P', ps, 210),
                       checks::number("diameter ratio", "beta", beta, 210),
                       checks::number("recovery factor", "r", r, 210)},
                      z, 210, ierr, herr))
    return;
  if (r == 1.0) {
    t0 = p0 = tstar = pstar = 0.0;
    report(211,
           "[MASSFLUX error 211] a recovery factor of 1 leaves the static temperature undefined",
           ierr, herr);
    return;
  }
  ma = 0.05;
  const double dm = vapour_density(tm, ps, z);
  double kappa = 0, beta_v = 0, k = 0, kt = 0, betas = 0, bulk_s = 0, bulk_t = 0, delta_t = 0,
         pint = 0, qv = 0;
  EXPANSION_COEFFICIENTS_TDX(tm, dm, z, kappa, beta_v, k, kt, betas, bulk_s, bulk_t, delta_t,
                             pint, qv);
  const double f = 0.5 * ma * ma * (k - 1.0);
  p0 = ps * std::pow(1.0 + f, k / (k - 1.0));
  t0 = tm * (1.0 + f) / (1.0 + r * f);
  tstar = 2.0 * t0 / (k + 1.0);
  const double molar_mass = MIXTURE_MOLAR_MASS(z);

  double h0 = 0, dstar = 0, wstar = 0, ws = 0, throat = 0, pipe = 0;
  // The throat at temperature t on the isentrope of entropy s: P*, D*, w* and the residual of
  // the energy balance against the stagnation enthalpy.
  const auto throat_at = [&](double t, double s) {
    const IsentropeState st = temperature_entropy_flash(t, s, z, 2);
    pstar = st.p;
    dstar = st.d;
    wstar = st.w;
    return (st.h - h0) / molar_mass + 0.5 * wstar * wstar / 1000.0;
  };
  for (int pass = 1; pass <= 20; ++pass) {
    const PhaseProperties stagnation = phase_properties(t0, vapour_density(t0, p0, z), z);
    h0 = stagnation.h;
    const double s0 = stagnation.s;
    secant(tstar, [&](double t) { return throat_at(t, s0); });
    double ss = 0;
    pipe = secant(t0, [&](double t) {
      const double t_static = (tm - r * t) / (1.0 - r);
      const double d_static = vapour_density(t_static, ps, z);
      const PhaseProperties st = phase_properties(t_static, d_static, z);
      ps = st.p;
      ss = st.s;
      ws = st.w;
      const IsentropeState up = temperature_entropy_flash(t, ss, z, 2);
      p0 = up.p;
      h0 = up.h;
      v = dstar * beta * beta * wstar / d_static;
      const double kinetic = v * v / 2000.0;
      return ((st.h - h0) / molar_mass + kinetic) / (kinetic + st.h / molar_mass);
    });
    throat = std::abs(throat_at(tstar, ss));
    if (pass >= 2 && throat <= 1e-10) break;
  }

  if (std::abs(pipe) + throat < 1e-5) {
    ierr = 0;
    herr.blank();
    const double rgas = current_gas_constant.r;
    cf = dstar * wstar * std::sqrt(molar_mass * t0 * rgas / 1000.0) / p0;
    g = std::sqrt(1000.0 * molar_mass) * p0 * cf / std::sqrt(t0 * rgas);
    ma = v / ws;
    if (checks::physical("MASSFLUX", 210,
                         {checks::pressure(ps), checks::number("mass flux", "g", g),
                          checks::number("critical flow factor", "cf", cf),
                          checks::temperature(t0), checks::pressure(p0),
                          checks::number("Mach number", "Ma", ma),
                          checks::number("velocity", "v", v), checks::temperature(tstar),
                          checks::pressure(pstar)},
                         ierr, herr))
      return;
  }
  g = cf = ma = v = 0.0;
  report(210, "[MASSFLUX error 210] iteration failed to converge", ierr, herr);
}

}  // namespace vapron
