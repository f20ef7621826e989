// Auxiliary routines of the extended-corresponding-states model: its mixture parts on their
// own, the per-component residual, a bounds check, the Eucken factor, the dilute-gas
// conductivity, and CONFD, a second conformal solver that minimises the mismatch of both
// conformal conditions by a search in density with an inner search in temperature.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/thread_state.h"
#include "properties/eos/api.h"
#include "properties/setup/api.h"
#include "properties/transport/api.h"
#include "properties/transport/ecs_mixture.h"
#include "properties/transport/ecs_model.h"

namespace vapron {

// Hands the whole calculation to the shared mixture routine and copies back its values and error
// report together. A failed calculation therefore still overwrites tcx and flambda, so check ierr
// before using them.
void ECS_MIXTURE_CONDUCTIVITY(double t, double d, const double* x, const double* fi, double f,
                              const double* hi, double h, int ref, double& tcx, double& flambda,
                              int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  tcx = 0.0;
  ecs::MixtureConductivityResult out;
  ecs::mixture_conductivity({t, d, x, fi, f, hi, h, ref, true, true}, out);
  tcx = out.tcx;
  flambda = out.flambda;
  ierr = out.reported.ierr;
  herr = out.reported.herr;
}

double ECS_DILUTE_MIXTURE_VISCOSITY(double t, const double* x) {
  std::array<double, kMaxComponents> eta_lj{};
  return ecs::kinetic_theory_viscosity(t, x, eta_lj);
}

// Turns the mixture state into this component's conformal state before calling ECS_VISCOSITY. With
// t = 300, fi = 1.2 and f = 1 the temperature becomes 360; with d = 10, h = 1 and hi = 2 the
// density becomes 5. Components count from 1 but fi and hi from 0. An index out of range leaves
// eta_r as it was, with ierr 0.
void ECS_COMPONENT_VISCOSITY(int i, double t, double d, const double* fi, double f,
                             const double* hi, double h, double& eta_r, int& ierr,
                             ErrorText& herr) {
  ierr = 0;
  herr.blank();
  if (i < 1 || i > kMaxComponents) return;
  const auto k = static_cast<std::size_t>(i - 1);
  double tcx_r = 0.0;
  ECS_VISCOSITY(i, t * fi[k] / f, d * h / hi[k], -i, eta_r, tcx_r, ierr, herr);
}

// Writes a flag and its value only when that limit is broken, so the caller has to initialise all
// four outputs. Both limits can be reported by one call.
void ECS_BOUNDS_CHECK(double t, double d, double tmin, double /*tmax*/, double dmax,
                      int& t_flag, int& d_flag, double& t_out, double& d_out) {
  if (d > dmax) {
    d_flag = -1;
    d_out = d;
  }
  // A nitrogen reference reaches below any component's lower limit.
  const bool nitrogen_reference = component_cas_numbers.cas_number[0] == "7727-37-9";
  if (t < tmin && !(nitrogen_reference && t > 0.0)) {
    t_flag = -1;
    t_out = t;
  }
}

// There is no error argument, so an invalid slot gets a constant factor instead of a failure.
double ECS_FINT(int i, double t) {
  if (!SlotArray<int>::valid(i)) return 0.00132;
  return ecs::eucken_factor(i, t);
}

void ECS_DILUTE_CONDUCTIVITY(int i, double t, double& lambda0, double& ltr, double& y,
                             int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  if (!SlotArray<int>::valid(i)) return;
  const double r = current_gas_constant.r;
  const double m = component_constants.wmas[i];
  const double eta0 = ECS_DILUTE_VISCOSITY(i, t);
  // Translational part, 15/4 R eta0 / M, scaled by 0.001.
  ltr = 0.015 * r * eta0 / (4.0 * m);
  if (conductivity_codes.code[i].starts_with("EC")) {
    // Subtracting 2.5 R leaves the heat capacity of the internal modes. A gas with cp = 2.5 R gets
    // lambda0 = ltr, which makes the ratio below 1 and its correction term zero.
    lambda0 = (IDEAL_GAS_CP_COMPONENT(i, t) - 2.5 * r) * eta0 * ECS_FINT(i, t) / m + ltr;
  } else {
    TCXK0(i, t, lambda0, ierr, herr);
  }
  const EcsTransportData& e = ecs_transport_data;
  // Without an energy parameter tstar would divide by zero. lambda0 and ltr are already set by
  // then, but y keeps the caller's value.
  if (std::abs(e.lj_epsilon_k[i]) < 1e-20) return;
  const double tstar = t / e.lj_epsilon_k[i];
  const double ratio = lambda0 / ltr;
  const double sigma3 = e.lj_sigma[i] * e.lj_sigma[i] * e.lj_sigma[i];
  // 1.26127336 sigma^3 is 2 pi / 3 times Avogadro's number times sigma^3, in L/mol.
  y = 1.26127336 * sigma3 *
      ((0.114 * tstar + 2.9749) / (tstar - 0.04953) - 0.625 * (ratio - 1.0)) / ratio;
}

namespace {

// The last two temperatures and residuals of the temperature search.
struct ConfdMemory {
  double t1 = 0.0, t2 = 0.0, f1 = 0.0, f2 = 0.0;
};

// Each thread has its own copy. A search sets t1 and f1 at its start and t2 and f2 in its first
// pass before reading them, so nothing carries over from an earlier search.
ConfdMemory& memory() {
  VAPRON_LOCAL_TLS thread_local ConfdMemory m;
  return m;
}

double helmholtz_mismatch(int i, double ar, double t, double d) {
  return ar - RESIDUAL_HELMHOLTZ_COMPONENT(i, 0, 0, reducing_parameters.tz[i] / t,
                                           d / reducing_parameters.rhoz[i]);
}

// Secant steps on the residual Helmholtz energy at density d0, bracketed once both signs met.
double temperature_search(int i, double ar, double d0, double t0) {
  constexpr double kTolerance = 1e-11;
  ConfdMemory& m = memory();
  m.t1 = t0;
  m.f1 = helmholtz_mismatch(i, ar, m.t1, d0);
  if (std::abs(m.f1) < kTolerance) return t0;
  bool have_plus = false, have_minus = false;
  double t_plus = 0.0, t_minus = 0.0, f_plus = 0.0, f_minus = 0.0;
  // Keeps the latest point of each sign; a residual of exactly zero counts as plus.
  const auto remember = [&](double t, double f) {
    if (f >= 0.0) {
      have_plus = true;
      t_plus = t;
      f_plus = f;
    } else {
      have_minus = true;
      t_minus = t;
      f_minus = f;
    }
  };
  remember(m.t1, m.f1);
  double last = m.t1;
  for (int pass = 1; pass <= 20; ++pass) {
    // A secant needs two points, so the first pass makes the second one 0.5 % higher: 300 K gives
    // 301.5 K.
    double t_new = 1.0049999952316284 * m.t1;
    if (pass > 1) {
      const double df = m.f2 - m.f1;
      // Takes 80 % of the secant step. Residuals of 0.02 at 300 K and 0.017 at 301.5 K give a step
      // of 6.8 K instead of 8.5 K. Nearly equal residuals would blow up the quotient, so the
      // midpoint is used.
      t_new = std::abs(df) < 1e-12 ? (m.t1 + m.t2) / 2.0
                                   : m.t2 - 0.8 * m.f2 * (m.t2 - m.t1) / df;
      constexpr double kLimit = 0.6000000238418579;
      // Limits one move to 60 %, so from 300 K the next trial stays within 120 to 480 K and cannot
      // turn negative.
      if (std::abs(t_new / m.t2 - 1.0) > kLimit)
        t_new = m.t2 * (1.0 + (t_new > m.t2 ? kLimit : -kLimit));
      if (have_plus && have_minus &&
          (t_new < std::min(t_plus, t_minus) || t_new > std::max(t_plus, t_minus))) {
        // Linear interpolation between points of opposite sign falls back inside the bracket, and
        // their residuals cannot be equal.
        t_new = t_plus - f_plus * (t_minus - t_plus) / (f_minus - f_plus);
      }
      m.t1 = m.t2;
      m.f1 = m.f2;
    }
    m.t2 = t_new;
    m.f2 = helmholtz_mismatch(i, ar, m.t2, d0);
    last = m.t2;
    remember(m.t2, m.f2);
    if (std::abs(m.f2) < kTolerance || !std::isfinite(m.f2)) break;
  }
  return last;
}

// Sum of the squared mismatches in Helmholtz energy and in z - 1; it reaches zero only where both
// conditions hold.
double conformal_objective(int i, double ar, double z, double t, double d) {
  const double tau = reducing_parameters.tz[i] / t, delta = d / reducing_parameters.rhoz[i];
  const double a = ar - RESIDUAL_HELMHOLTZ_COMPONENT(i, 0, 0, tau, delta);
  const double b = z - 1.0 - RESIDUAL_HELMHOLTZ_COMPONENT(i, 0, 1, tau, delta);
  return a * a + b * b;
}

}  // namespace

void CONFD_TEMPERATURE(int i, double ar, double d0, double& t0, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  if (!SlotArray<int>::valid(i)) return;
  t0 = temperature_search(i, ar, d0, t0);
}

void CONFD(int i, double ar, double z, double& t0, double& d0, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  if (!SlotArray<int>::valid(i)) return;
  constexpr double kGolden = 0.6180340051651001;
  // The density search never leaves this interval: a guess of 10 is searched from 8 to 12.
  double a = 0.8 * d0, b = 1.2 * d0;
  double t = temperature_search(i, ar, d0, t0);
  // Holds the first temperature within 20 % of the guess; later searches start from the previous
  // result without this limit.
  if (std::abs(t / t0 - 1.0) >= 0.20000000298023224) t = t0 * (t > t0 ? 1.2 : 0.8);
  double x = d0, w = d0, v = d0;
  double fx = conformal_objective(i, ar, z, t, x), fw = fx, fv = fx;
  double step = 0.0, previous = 0.0;  // the last two steps
  for (int pass = 1; pass <= 50; ++pass) {
    const double m = (a + b) / 2.0;
    const double tol1 = 9.999999960041972e-12 * std::abs(x) + 9.999999682655225e-21;
    const double tol2 = 2.0 * tol1;
    // True once the farther end of the interval is within tol2 of x.
    if (std::abs(x - m) <= tol2 - (b - a) / 2.0) {
      t0 = t;
      d0 = x;
      return;
    }
    bool golden = true;
    if (std::abs(previous) >= tol1) {
      // Parabola through x, w and v.
      const double r = (x - w) * (fx - fv);
      double q = (x - v) * (fx - fw);
      double p = (x - v) * q - (x - w) * r;
      q = 2.0 * (q - r);
      if (q > 0.0) p = -p;
      q = std::abs(q);
      const double before_last = previous;
      previous = step;
      // Accepts the parabola only if its step is under half the step before last and lands inside
      // the interval. A zero q fails the first test, so the division is protected.
      if (std::abs(p) < std::abs(0.5 * q * before_last) && p > q * (a - x) && p < q * (b - x)) {
        step = p / q;
        const double u = x + step;
        if (u - a < tol2 || b - u < tol2) step = m > x ? tol1 : -tol1;
        golden = false;
      }
    }
    if (golden) {
      // Steps into the larger part of the interval. For x = 10 in 8 to 12, previous is -2 and the
      // step about -1.236.
      previous = x >= m ? a - x : b - x;
      step = kGolden * previous;
    }
    // Moves at least tol1, since closer points would differ by little more than rounding.
    const double u = std::abs(step) >= tol1 ? x + step : x + (step < 0.0 ? -tol1 : tol1);
    // The temperature must be solved again at u before the objective is taken there; the last
    // temperature serves as the guess.
    t = temperature_search(i, ar, u, t);
    const double fu = conformal_objective(i, ar, z, t, u);
    const auto same = [](double p1, double p2) { return std::abs(p1 - p2) < 1e-12; };
    // x holds the best density, w the second best and v the former w. A better u takes over x, and
    // the old x becomes an interval end.
    if (fu <= fx) {
      (u >= x ? a : b) = x;
      v = w;
      fv = fw;
      w = x;
      fw = fx;
      x = u;
      fx = fu;
    } else {
      (u < x ? a : b) = u;
      // A worse u becomes an interval end, and may still replace w or v to shape the next
      // parabola.
      if (fu <= fw || same(w, x)) {
        v = w;
        fv = fw;
        w = u;
        fw = fu;
      } else if (fu <= fv || same(v, x) || same(v, w)) {
        v = u;
        fv = fu;
      }
    }
  }
  // After 50 passes the latest estimates are still handed back, so ierr alone tells them from a
  // converged result.
  t0 = t;
  d0 = x;
  ierr = -58;
  herr.assign(std::string("[CONFD error 58] ECS-transport routines did not converge") +
              message_characters.null_char);
  ERROR_MESSAGE_TIDY(ierr, herr);
}

}  // namespace vapron
