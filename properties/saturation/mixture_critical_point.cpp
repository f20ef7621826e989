// The true critical point of a mixture, where the smallest eigenvalue of the stability matrix
// at constant T and P and the cubic term along its eigenvector both vanish; and a saturation
// state read off the stored phase envelope.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>

#include "platform/fortran_format.h"
#include "platform/thread_state.h"
#include "properties/eos/api.h"
#include "properties/eos/composition_derivatives.h"
#include "properties/numerics/api.h"
#include "properties/saturation/api.h"
#include "properties/saturation/mixture_saturation_services.h"
#include "properties/saturation/phase_envelope.h"
#include "properties/saturation/saturation_support.h"
#include "properties/setup/api.h"
#include "properties/setup/input_checks.h"
#include "properties/storage.h"

namespace vapron {
namespace {

using saturation::component_count;
using saturation::Composition;
using saturation::report;

constexpr int kEigenDim = 20;  // leading dimension of the eigenvalue problem
constexpr int kMaxSteps = 20;
constexpr int kMaxDampings = 25;
constexpr double kFirstStep = 1e-4;
constexpr double kLastStep = 0.099;  // the difference step grows tenfold up to 0.1

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// ln(f_i / x_i) of one phase at (t, p) with the temperature and pressure derivatives of ln phi.
struct Evaluation {
  Composition lnf{}, dt{}, dp{};
};

bool evaluate(int& hint, double t, double& d, double p, const double* x, Evaluation& e, int& ierr,
              ErrorText& herr) {
  double pp = p, dpdt = 0.0, dpdd = 0.0, dddt = 0.0, cp = 0.0;
  PHASE_STATE_FUGACITY(2, hint, t, d, pp, x, e.lnf.data(), dpdt, dpdd, dddt, cp, ierr, herr);
  if (ierr > 0) return false;
  const CompositionDerivativeWork& w = thread_record(composition_derivative_work);
  for (int i = 0; i < component_count(); ++i) {
    e.dt[at(i)] = w.dln_phi_dt[at(i)];
    e.dp[at(i)] = w.dln_phi_dp[at(i)];
  }
  return true;
}

// One Newton iteration in T and P from (t, p, d) with the difference step eps. The phase
// evaluation's error (ierr > 0) or a vanishing Newton determinant (ierr 1, singular true) ends
// it; false when it does not converge.
class CriticalAttempt {
 public:
  CriticalAttempt(const double* x, double eps) : x_(x), eps_(eps), nc_(component_count()) {
    for (int i = 0; i < nc_; ++i) r_[at(i)] = std::sqrt(std::max(x[i], 0.0));
  }

  bool run(double& t, double& p, double& d, int& ierr, ErrorText& herr) {
    p = std::abs(p);
    double tolerance = 1e-8;
    int hint = 1;
    double lambda = 0.0, kappa = 0.0;
    for (int k = 1;; ++k) {
      Evaluation base;
      if (!evaluate(hint, t, d, p, x_, base, ierr, herr)) return false;
      if (k > 1 && std::abs(lambda / 2.0) + std::abs(kappa) < tolerance) {
        lambda_ = lambda;
        kappa_ = kappa;
        return true;
      }
      // Q_ij = delta_ij + r_i r_j n d(ln phi_i)/dn_j at constant T, P.
      const CompositionDerivativeWork& w = thread_record(composition_derivative_work);
      std::array<double, kEigenDim * kEigenDim> q{};
      for (int i = 0; i < nc_; ++i)
        for (int j = 0; j < nc_; ++j)
          q[at(i + j * kEigenDim)] =
              (i == j ? 1.0 : 0.0) + r_[at(i)] * r_[at(j)] * w.n_dln_phi_dn[at(i)][at(j)];
      std::array<double, kEigenDim> u{};
      lambda = 0.0;
      int ie = 0;
      ErrorText he;
      MINEIGEN(nc_, q, u, lambda, ie, he);
      if (k == 10) tolerance *= 100.0;
      double b[2] = {}, ct[2] = {}, cp[2] = {};
      for (int side = 0; side < 2; ++side) {
        const double sigma = side == 0 ? -eps_ : eps_;
        Composition n{}, xp{};
        double sum = 0.0;
        for (int i = 0; i < nc_; ++i) {
          n[at(i)] = std::abs(x_[i] + sigma * u[at(i)] * r_[at(i)]);
          sum += n[at(i)];
        }
        if (std::abs(sum) > 1e-10)
          for (int i = 0; i < nc_; ++i) xp[at(i)] = n[at(i)] / sum;
        // The perturbed states' errors are not looked at: their terms only steer the step.
        Evaluation shifted;
        double ds = d;
        int is = 0;
        ErrorText hs;
        evaluate(hint, t, ds, p, xp.data(), shifted, is, hs);
        for (int i = 0; i < nc_; ++i) {
          if (!(x_[i] > 0.0)) continue;
          const std::size_t a = at(i);
          const double ru = r_[a] * u[a];
          b[side] += ru * (std::log(n[a] / x_[i]) + shifted.lnf[a] - base.lnf[a]);
          ct[side] += ru * (base.dt[a] - shifted.dt[a]);
          cp[side] += ru * (base.dp[a] - shifted.dp[a]);
        }
      }
      const double dt = (ct[1] - ct[0]) / (4.0 * eps_), dp = (cp[1] - cp[0]) / (4.0 * eps_);
      const double e2 = 6.0 * eps_ * eps_;
      const double et = (ct[0] + ct[1]) / e2, ep = (cp[0] + cp[1]) / e2;
      kappa = (b[0] + b[1]) / e2;
      const double l = dp * et - dt * ep;
      if (!(std::abs(l) >= 1e-20)) {
        ierr = 1;
        herr.assign("dp, dt -> infinity. Provide better p, t guess values");
        singular_ = true;
        return false;
      }
      double step_p = (dt * kappa - et * lambda / 2.0) / l;
      double step_t = (ep * lambda / 2.0 - dp * kappa) / l;
      for (int m = 0; m < kMaxDampings && (std::abs(step_t) > 2.0 || std::abs(step_p) > 1000.0);
           ++m) {
        step_t /= 10.0;
        step_p /= 2.0;
      }
      t -= step_t;
      p -= step_p;
      if (k >= kMaxSteps || !(p >= 0.0 && t >= 0.0 && p <= 100000.0 && t <= 1000.0)) return false;
    }
  }

  bool singular() const { return singular_; }
  double lambda() const { return lambda_; }
  double kappa() const { return kappa_; }

 private:
  const double* x_;
  const double eps_;
  const int nc_;
  Composition r_{};
  bool singular_ = false;
  double lambda_ = 0.0, kappa_ = 0.0;
};

// ---- the Helmholtz formulation -----------------------------------------------------------------

// Near an azeotrope the stability matrix at constant T and P stays far from singular until a
// hair's breadth from the critical point (the partial molar volumes of the components are
// nearly equal), and the Newton steps in T and P above never come close. At constant T and V
// the matrix B_ij = delta_ij + r_i r_j n d2(n alphar)/dn_i dn_j is smooth in T and the
// density: its smallest eigenvalue and the cubic term along the eigenvector vanish at the
// critical point, solved here by Newton steps in T and ln D with difference derivatives.
constexpr int kHelmholtzSteps = 50;
constexpr double kHelmholtzEps = 1e-3;

struct Criticality {
  double lambda = 0.0, cubic = 0.0;
  bool ok = false;
};

// ln f_i (f in MPa) of the amounts n at (t, total volume 1/d for n summing to 1).
bool ln_fugacities(double t, double d, const double* x, const Composition& n, Composition& lnf) {
  const int nc = component_count();
  double sum = 0.0;
  for (int i = 0; i < nc; ++i) {
    if (x[i] > 0.0 && !(n[at(i)] > 0.0)) return false;
    sum += n[at(i)];
  }
  Composition xs{};
  for (int i = 0; i < nc; ++i) xs[at(i)] = n[at(i)] / sum;
  double dd = d * sum, p = 0.0, dpdt = 0.0, dpdd = 0.0, dddt = 0.0, cp = 0.0;
  int hint = 0, ierr = 0;
  ErrorText herr;
  PHASE_STATE_FUGACITY(3, hint, t, dd, p, xs.data(), lnf.data(), dpdt, dpdd, dddt, cp, ierr, herr);
  if (ierr > 0) return false;
  for (int i = 0; i < nc; ++i)
    if (x[i] > 0.0) lnf[at(i)] += std::log(xs[at(i)]);
  return true;
}

Criticality helmholtz_criticality(double t, double d, const double* x) {
  Criticality c;
  const int nc = component_count();
  Composition r{}, n{}, lnf0{};
  for (int i = 0; i < nc; ++i) {
    r[at(i)] = std::sqrt(std::max(x[i], 0.0));
    n[at(i)] = x[i];
  }
  if (!ln_fugacities(t, d, x, n, lnf0)) return c;
  const CompositionDerivativeWork& w = thread_record(composition_derivative_work);
  std::array<double, kEigenDim * kEigenDim> b{};
  for (int i = 0; i < nc; ++i)
    for (int j = 0; j < nc; ++j)
      b[at(i + j * kEigenDim)] =
          (i == j ? 1.0 : 0.0) + r[at(i)] * r[at(j)] * w.n_d2nalphar_dn2[at(i)][at(j)];
  std::array<double, kEigenDim> u{};
  int ierr = 0;
  ErrorText herr;
  MINEIGEN(nc, b, u, c.lambda, ierr, herr);
  if (ierr != 0) return c;
  // The second difference along the eigenvector of the slope sum dn_i ln f_i.
  double g[3] = {};
  for (int side = 0; side < 3; ++side) {
    const double sigma = (side - 1) * kHelmholtzEps;
    Composition ns{}, lnf{};
    for (int i = 0; i < nc; ++i) ns[at(i)] = x[i] + sigma * r[at(i)] * u[at(i)];
    if (side != 1 && !ln_fugacities(t, d, x, ns, lnf)) return c;
    const Composition& l = side == 1 ? lnf0 : lnf;
    for (int i = 0; i < nc; ++i)
      if (x[i] > 0.0) g[side] += r[at(i)] * u[at(i)] * l[at(i)];
  }
  c.cubic = (g[0] - 2.0 * g[1] + g[2]) / (kHelmholtzEps * kHelmholtzEps);
  c.ok = std::isfinite(c.lambda) && std::isfinite(c.cubic);
  return c;
}

bool helmholtz_critical_point(const double* x, double& t, double& d) {
  for (int k = 0; k < kHelmholtzSteps; ++k) {
    const Criticality c = helmholtz_criticality(t, d, x);
    if (!c.ok) return false;
    const double dt = 1e-3, dl = 1e-4;
    const Criticality ct = helmholtz_criticality(t + dt, d, x);
    const Criticality cd = helmholtz_criticality(t, d * std::exp(dl), x);
    if (!ct.ok || !cd.ok) return false;
    const double a11 = (ct.lambda - c.lambda) / dt, a12 = (cd.lambda - c.lambda) / dl;
    const double a21 = (ct.cubic - c.cubic) / dt, a22 = (cd.cubic - c.cubic) / dl;
    const double det = a11 * a22 - a12 * a21;
    if (!(std::abs(det) > 0.0) || !std::isfinite(det)) return false;
    double step_t = (c.lambda * a22 - c.cubic * a12) / det;
    double step_l = (a11 * c.cubic - a21 * c.lambda) / det;
    const double scale = std::max({1.0, std::abs(step_t) / 5.0, std::abs(step_l) / 0.2});
    step_t /= scale;
    step_l /= scale;
    t -= step_t;
    d *= std::exp(-step_l);
    if (!(t > 0.0 && t <= 1000.0 && d > 0.0 && d < 100.0)) return false;
    if (std::abs(step_t) < 1e-9 * t && std::abs(step_l) < 1e-9) return true;
  }
  return false;
}

void critical_report(int number, const std::string& text, int& ierr, ErrorText& herr) {
  report(number, "[MIXTURE_CRITICAL_POINT error " + fortran::i3(number) + "] " + text, ierr, herr);
}

// ---- the stored envelope
// --------------------------------------------------------------------------

void envelope_report(int number, const std::string& text, int& ierr, ErrorText& herr) {
  report(number, "[ENVELOPE_SATURATION_STATE error " + fortran::i3(number) + "] " + text, ierr,
         herr);
}

}  // namespace

void MIXTURE_CRITICAL_POINT(const double* x, double& t, double& p, double& d, int& ierr,
                            ErrorText& herr) {
  ierr = 0;
  herr.blank();
  const int nc = component_count();
  double sum = 0.0;
  for (int i = 0; i < nc; ++i) {
    if (!(x[i] >= 0.0 && x[i] <= 1.0))
      return critical_report(3,
                             "composition must be mole fractions from 0 to 1; x(" +
                                 fortran::i3(i + 1) + ") =" + fortran::g12_5(x[i]),
                             ierr, herr);
    sum += x[i];
  }
  if (!(std::abs(sum - 1.0) < 1e-8))
    return critical_report(3, "mole fractions do not sum to 1; sum =" + fortran::g12_5(sum), ierr,
                           herr);
  if (PURE_COMPONENT_INDEX(x) != 0) {
    CRITICAL_PARAMETERS(x, t, p, d, ierr, herr);
    return;
  }
  double tc = 0.0, pc = 0.0, dc = 0.0;
  int ic = 0;
  ErrorText hc;
  CRITICAL_PARAMETERS(x, tc, pc, dc, ic, hc);
  // A guess that is no state starts from the estimate.
  double tt = t, pp = p, dd = d;
  if (!(std::isfinite(tt) && tt > 0.0 && std::isfinite(pp) && std::isfinite(dd) && dd > 0.0)) {
    tt = tc;
    pp = pc;
    dd = dc;
  }
  int last_ierr = 0;
  ErrorText last_herr;
  for (double eps = kFirstStep;; eps *= 10.0) {
    CriticalAttempt attempt(x, eps);
    last_ierr = 0;
    last_herr.blank();
    if (attempt.run(tt, pp, dd, last_ierr, last_herr)) {
      checks::physical("MIXTURE_CRITICAL_POINT", 4,
                       {checks::temperature(tt), checks::pressure(pp), checks::density(dd)},
                       last_ierr, last_herr);
      if (last_ierr <= 0) {
        t = tt;
        p = pp;
        d = dd;
        return;
      }
    }
    if (attempt.singular() || !(eps < kLastStep)) break;
    // A failed attempt starts again from the estimate with a larger difference step; a
    // failing phase evaluation is such a failure too, so that a poor guess reaches it.
    tt = tc;
    pp = pc;
    dd = dc;
  }
  // The pressure formulation failed: the Helmholtz formulation from the estimate.
  tt = tc;
  dd = dc;
  if (helmholtz_critical_point(x, tt, dd)) {
    PRESSURE_TDX(tt, dd, x, pp);
    last_ierr = 0;
    last_herr.blank();
    checks::physical("MIXTURE_CRITICAL_POINT", 4,
                     {checks::temperature(tt), checks::pressure(pp), checks::density(dd)},
                     last_ierr, last_herr);
    if (last_ierr <= 0 && pp <= 100000.0) {
      t = tt;
      p = pp;
      d = dd;
      return;
    }
  }
  // The caller's guess stays as it came.
  if (last_ierr > 0) {
    ierr = last_ierr;
    herr = last_herr;
    return;
  }
  ierr = 1;
  herr.assign("No convergence. Provide better p, t guess values");
}

void ENVELOPE_SATURATION_STATE(int kph, int icode, int /*spare*/, double& t, double& p, double& d,
                               double& h, double& s, double& di, double* xi, int& ierr,
                               ErrorText& herr) {
  ierr = 0;
  herr.blank();
  if (kph != 1 && kph != 2)
    return envelope_report(
        2, "kph must be 1 (bubble side) or 2 (dew side); kph =" + fortran::i3(kph), ierr, herr);
  if (icode < 1 || icode > 5)
    return envelope_report(2, "icode must be 1 to 5 (T, P, D, h, s); icode =" + fortran::i3(icode),
                           ierr, herr);
  const MixtureSaturationServices& m = mixture_saturation_services();
  if (phase_envelope_table.envelope_ready == 0 || m.envelope_value == nullptr ||
      m.envelope_root == nullptr)
    return envelope_report(3, "no phase envelope is stored", ierr, herr);
  const double given = icode == 1 ? t : icode == 2 ? p : icode == 3 ? d : icode == 4 ? h : s;
  const checks::Quantity q = icode == 1   ? checks::temperature(given, 4)
                             : icode == 2 ? checks::pressure(given, 4)
                             : icode == 3 ? checks::density(given, 4)
                             : icode == 4 ? checks::enthalpy(given, 4)
                                          : checks::entropy(given, 4);
  if (!checks::accept("ENVELOPE_SATURATION_STATE", {q}, ierr, herr)) return;
  const int nc = component_count();
  const int column = nc + icode;
  double density = d;
  if (icode != 3) {
    double dhi = 300.0;
    m.envelope_value(0, -2, 0.0, dhi, ierr, herr);
    // The extremum of the given quantity splits the two sides.
    double dx = 0.5 * dhi;
    m.envelope_root(column, 1, 0.0, dx, ierr, herr);
    const bool extremum = ierr == 0 && dx > 0.0;
    if (!extremum) dx = 1.0;
    double start = std::min(kph == 1 ? 2.0 * dx : dx / 10.0, dhi);
    m.envelope_root(column, 0, given, start, ierr, herr);
    if (ierr != 0) return;
    if (extremum && ((kph == 1 && start < dx) || (kph == 2 && start > dx))) {
      start = kph == 1 ? 1.1 * dx : 0.9 * dx;
      m.envelope_root(column, 0, given, start, ierr, herr);
    }
    density = start;
  }
  ierr = 0;
  herr.blank();
  const auto value = [&](int col, double& out) {
    double v = 0.0;
    int ie = 0;
    ErrorText he;
    m.envelope_value(col, 0, density, v, ie, he);
    out = v;
    if (ie != 0) {
      ierr = ie;
      herr = he;
    }
  };
  d = density;
  if (icode != 1) value(nc + 1, t);
  if (icode != 2) value(nc + 2, p);
  if (icode != 4) value(nc + 4, h);
  if (icode != 5) value(nc + 5, s);
  value(nc + 3, di);
  for (int k = 1; k <= nc; ++k) value(k, xi[k - 1]);
}

}  // namespace vapron
