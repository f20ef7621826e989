// TRNECS: viscosity and thermal conductivity by extended corresponding states. The fluid (or
// each component of a mixture) is mapped by shape factors f, h onto a conformal state of a
// reference fluid whose own models are known; the reference values are scaled back and the
// dilute-gas parts added.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/fortran_format.h"
#include "platform/thread_state.h"
#include "properties/eos/api.h"
#include "properties/setup/api.h"
#include "properties/setup/input_checks.h"
#include "properties/transport/api.h"
#include "properties/transport/ecs_mixture.h"
#include "properties/transport/ecs_model.h"
#include "properties/transport/term_dispatch.h"
#include "properties/transport/transport_pair_parameters.h"

namespace vapron {

namespace ecs {

// Predicts viscosity and thermal conductivity by matching the residual Helmholtz energy and
// compressibility of the fluid on a reference fluid. TRNECS finds the shape factors of the whole
// composition first; a pure composition then goes to pure_fluid, while a mixture takes component
// factors, Lennard-Jones estimates, mixture_viscosity and mixture_conductivity in that order. The
// critical enhancement comes last, because it needs the finished viscosity. Component factors pass
// between the steps through the thread-local work record, and critical constants through
// ecs_transport_state, which ECS_VISCOSITY overwrites with those of a single component. Slot 0
// holds the common reference fluid and slot -i the reference of component i.
double lennard_jones_viscosity(double m, double t, double sigma, double epsk) {
  return 0.026692 * std::sqrt(m * t) / (sigma * sigma * LJ_COLLISION_INTEGRAL(2, 2, t / epsk));
}

// The ideal pressure is an estimate at the start state, set against 1.1 times the critical
// pressure. With z = 0.98, r = 8.314, d0 = 0.1 and t0 = 300 it is about 244 kPa, so a fluid with
// pc = 4000 kPa passes if its dc is above 0.1. Passing spares the caller the iterative solve.
bool dilute_state(const ConformalTest& test) {
  const double ideal_pressure = test.z * test.r * test.d0 * test.t0;
  return test.z > kDiluteZ && kCriticalPressureFactor * test.pc > ideal_pressure &&
         test.dc > test.d0;
}

// The callers ask this after the solver has failed to converge: a result near the critical ratios
// is still used, and one far off counts as a failure. f = 1.15 against a ratio of 1.0 is 15 % off
// and fails.
bool far_from_critical_ratios(double f, double f_ratio, double h, double h_ratio, double t0) {
  return std::abs(f - f_ratio) * 100.0 / f_ratio > 10.0 ||
         std::abs(h - h_ratio) * 100.0 / h_ratio > 10.0 || t0 < 1.0;
}

// Component 0 stands for the composition as a whole, and a negative number is the slot of a
// component's own reference fluid.
void conformal_warning(std::string_view tag, int component, int& ierr, ErrorText& herr) {
  ierr = -58;
  herr.assign(std::string(tag) +
              " 2-D Newton-Raphson method for conformal temperature and density did not "
              "converge for component" +
              fortran::i3(component) + message_characters.null_char);
  ERROR_MESSAGE_TIDY(ierr, herr);
}

void fluid_state(const double* x, double t, double d, FluidState& s) {
  double tred = 0.0, dred = 0.0;
  REDUCING_PARAMETERS_MIXTURE(x, tred, dred);
  const double tau = tred / t, delta = d / dred;
  s.ar = RESIDUAL_HELMHOLTZ_MIXTURE(0, 0, tau, delta, x);
  // The term with orders (0, 1) is delta times the density derivative of the residual energy,
  // which is z - 1. At zero density it vanishes and z is 1.
  s.z = 1.0 + RESIDUAL_HELMHOLTZ_MIXTURE(0, 1, tau, delta, x);
}

double reference_density_part(int slot, double t, double d, Recorded& error) {
  int ierr = 0;
  ErrorText herr;
  double eta = 0.0;
  VISCOSITY_DENSITY_PART(slot, t, d, eta, ierr, herr);
  if (eta <= -1000.0) {
    error.ierr = -48;
    error.herr.assign("[TRNECS warning -48] invalid region for viscosity of reference fluid 1 ");
    ERROR_MESSAGE_TIDY(error.ierr, error.herr);
    eta = 0.0;
  }
  // A code set by the viscosity routine itself replaces the -48 recorded above; a code of 0 leaves
  // that record standing, since take ignores it.
  error.take(ierr, herr);
  return eta;
}

double eucken_factor(int i, double t) {
  const int n = ecs_transport_data.fint_count[i];
  // Without fitted terms the factor is the constant 0.00132; otherwise it is a sum of c T^n, cut
  // off at the table size.
  if (n <= 0) return 0.00132;
  const EcsTermTable& c = ecs_transport_data.fint_coefficients[i];
  double s = 0.0;
  for (int k = 0; k < std::min(n, kEcsMaxTerms); ++k)
    s += c[static_cast<std::size_t>(k)][0] * std::pow(t, c[static_cast<std::size_t>(k)][1]);
  return s;
}

// The CAS numbers are those of helium, of hydrogen with its marked p variant, and of deuterium.
bool light_quantum_gas(int i) {
  const CasNumber& cas = component_cas_numbers.cas_number[i];
  return cas == "7440-59-7" || cas == "1333-74-0" || cas == "1333-74-0p" || cas == "7782-39-0";
}

double quantum_correction(int i, double factor, double d) {
  const double rho = d / component_constants.dcrit[i];
  if (!light_quantum_gas(i) || rho > 1.0) return factor;
  // Fades the factor in with density: 1 at zero density, the full factor at the critical density,
  // where it joins the branch above without a step. For a factor of 1.2 at rho = 0.1 the weight is
  // 1 - 0.9^5.86 = 0.46, giving 1.09.
  return (factor - 1.0) * (1.0 - std::pow(1.0 - rho, 5.860000133514404)) + 1.0;
}

// The kinetic-theory matrix of the components present, solved by Gauss-Jordan elimination in
// component order. A zero or non-finite pivot leaves the mixture without a value.
double kinetic_theory_viscosity(double t, const double* x,
                                std::array<double, kMaxComponents>& eta_lj) {
  const int nc = component_selection.nc;
  const TransportPairParameters& p = transport_pair_parameters;
  const EcsTransportData& e = ecs_transport_data;
  // Positions in x and in the matrices count from 0 while the component records count from 1,
  // hence the i + 1 throughout.
  const auto present = [&](int i) { return x[i] > 0.0; };
  const auto mass = [](int i) { return component_constants.wmas[i + 1]; };
  const auto u = [](int i) { return static_cast<std::size_t>(i); };
  std::array<std::array<double, kMaxComponents>, kMaxComponents> a{}, eta{}, q{};
  for (int i = 0; i < nc; ++i) {
    if (!present(i)) continue;
    for (int j = 0; j < nc; ++j) {
      const double ei = e.lj_epsilon_k[i + 1], ej = e.lj_epsilon_k[j + 1];
      const double si = e.lj_sigma[i + 1], sj = e.lj_sigma[j + 1];
      // The diagonal takes the component's own parameters, without interaction corrections; unlike
      // pairs use the geometric mean for epsilon/k and the arithmetic mean for sigma.
      const double epsk =
          i == j ? std::abs(ei) : std::sqrt(ei * ej) * (1.0 - p.epsilon_kij[u(i)][u(j)]);
      const double sigma = i == j ? si : (si + sj) / 2.0 * (1.0 - p.sigma_kij[u(i)][u(j)]);
      // Twice the reduced mass of the pair, which on the diagonal is simply the mass of the
      // component.
      a[u(i)][u(j)] = 2.0 * mass(i) * mass(j) / (mass(i) + mass(j));
      if (!present(j)) continue;
      // The reduced temperature divides by epsk. The 0 returned here makes mixture_viscosity give
      // up, and TRNECS then reports warning -59.
      if (std::abs(epsk) < 1e-20) return 0.0;
      const double tstar = t / epsk;
      const double c = std::sqrt(t * a[u(i)][u(j)]) / (sigma * sigma);
      eta[u(i)][u(j)] = 0.026692 * c / LJ_COLLISION_INTEGRAL(2, 2, tstar);
      q[u(i)][u(j)] = 0.3203 * c * mass(j) / LJ_COLLISION_INTEGRAL(1, 1, tstar);
    }
  }
  // H has nc rows and nc + 1 columns; the last column is the right-hand side.
  std::array<std::array<double, kMaxComponents + 1>, kMaxComponents> h{};
  // Filling with ones sets the right-hand column, so the system solved is H b = 1. For a single
  // component H is x / eta, b comes out as eta / x, and the final sum x b gives eta back.
  for (auto& row : h) row.fill(1.0);
  for (int i = 0; i < nc; ++i) {
    if (!present(i)) continue;
    eta_lj[u(i)] = eta[u(i)][u(i)];
    for (int j = 0; j < nc; ++j) {
      if (!present(j)) continue;
      double s = 0.0;
      for (int k = 0; k < nc; ++k) {
        if (!present(k)) continue;
        const double dij = i == j ? 1.0 : 0.0, dkj = k == j ? 1.0 : 0.0;
        const double aik = a[u(i)][u(k)];
        s += x[k] * aik * aik *
             (a[u(j)][u(j)] / q[u(i)][u(k)] * (dij - dkj) + 0.5 * (dij + dkj) / eta[u(i)][u(k)]);
      }
      h[u(i)][u(j)] = s / (a[u(i)][u(i)] * a[u(j)][u(j)]);
    }
  }
  const auto rhs = u(nc);
  for (int k = 0; k < nc; ++k) {
    if (!present(k)) continue;
    const double pivot = h[u(k)][u(k)];
    // Rows are not exchanged, so a pivot that vanishes cannot be replaced by another row. Rows and
    // columns of absent components are skipped here as they were in the assembly, and their filler
    // ones never enter the solution.
    if (pivot == 0.0 || !std::isfinite(pivot)) return 0.0;
    for (std::size_t c = u(k) + 1; c <= rhs; ++c) h[u(k)][c] /= pivot;
    h[u(k)][u(k)] = 1.0;
    for (int i = 0; i < nc; ++i) {
      if (i == k || !present(i)) continue;
      const double factor = h[u(i)][u(k)];
      for (std::size_t c = u(k) + 1; c <= rhs; ++c) h[u(i)][c] -= factor * h[u(k)][c];
      h[u(i)][u(k)] = 0.0;
    }
  }
  double eta_mix = 0.0;
  for (int i = 0; i < nc; ++i) {
    if (!present(i)) continue;
    double b = h[u(i)][rhs];
    for (int j = 0; j < nc; ++j) {
      if (j == i || !present(j)) continue;
      const double s = x[i] + x[j], r = x[i] / s;
      const double bp = p.visc_b_p[u(i)][u(j)], bq = p.visc_b_q[u(i)][u(j)];
      // The cubic in the pair fraction r is 1 at r = 0 and at r = 1, so the correction disappears
      // when either partner does. With bp = 0.2, bq = 0 and r = 0.5 it is 1.05; in a mixture where
      // the pair makes up half of the moles (s = 0.5) this is diluted to 1.025.
      b *= (1.0 + bp * r - (bp + bq) * r * r + bq * r * r * r) * s + 1.0 - s;
    }
    int ierr = 0;
    ErrorText herr;
    double eta0 = 0.0;
    ETAK0(i + 1, t, eta0, ierr, herr);
    // Carries the component's own dilute-gas viscosity into the mixture by its ratio to the
    // Lennard-Jones value. Where ETAK0 fails or that value is 0, the kinetic-theory result stays
    // as it is.
    const double g = ierr == 0 && eta_lj[u(i)] != 0.0 ? eta0 / eta_lj[u(i)] : 1.0;
    eta_mix += x[i] * b * g;
  }
  return std::isfinite(eta_mix) ? eta_mix : 0.0;
}

// Step 11 of the mixture model: the reference background conductivity scaled by the
// components' conductivity shape factors, plus the dilute-gas sum.
void mixture_conductivity(const MixtureConductivityInput& in, MixtureConductivityResult& out) {
  const int nc = component_selection.nc;
  // That of the composition: the one the last property call left may belong to another.
  double r = 0.0;
  MIXTURE_GAS_CONSTANT(in.x, r);
  const TransportPairParameters& p = transport_pair_parameters;
  const auto u = [](int i) { return static_cast<std::size_t>(i); };
  const double* x = in.x;
  out = {};
  int ierr = 0;
  ErrorText herr;
  double lambda_ref = 0.0;
  TCXKB(in.ref, in.t / in.f, in.h * in.d, lambda_ref, ierr, herr);
  out.errors.take(ierr, herr);
  if (in.reference_error_reported) out.reported.take(ierr, herr);
  // The floor keeps the effective masses below from becoming 0, since the pair sum divides by
  // them.
  lambda_ref = std::max(lambda_ref, 1e-16);
  const double m0 = component_constants.wmas[in.ref];
  std::array<double, kMaxComponents> eta_lj{}, internal{}, translational{}, mass{};
  std::array<double, kMaxComponents> fi{}, hi{};
  for (int k = 0; k < nc; ++k) {
    if (x[k] <= 0.0) continue;
    const int i = k + 1;
    const double mi = component_constants.wmas[i];
    // The state of component i conformal with the mixture: its shape factors relative to those of
    // the mixture scale temperature up and density down.
    const double ti = in.t * in.fi[k] / in.f, di = in.h * in.d / in.hi[k];
    eta_lj[u(k)] = ECS_DILUTE_VISCOSITY(i, in.t);
    const double cp0 = IDEAL_GAS_CP_COMPONENT(i, in.t);
    // The share of internal motion: 2.5 r is the translational part of the ideal-gas cp, so a
    // monatomic gas with cp0 = 2.5 r gets 0.
    internal[u(k)] = (cp0 - 2.5 * r) * eucken_factor(i, in.t) * eta_lj[u(k)] / mi;
    double lambda_i = 0.0;
    if (!conductivity_codes.code[i].starts_with("EC")) {
      if (in.check_component_limits) {
        double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
        int lerr = 0;
        ErrorText lherr;
        CHECK_LIMITS_COMPONENT("TCX", i, ti, di, 0.0, tmin, tmax, dmax, pmax, lerr, lherr);
        out.reported.ierr = lerr;
        out.reported.herr = lherr;
      }
      double tcx0 = 0.0;
      int e0 = 0, eb = 0;
      ErrorText h0, hb;
      TCXK0(i, in.t, tcx0, e0, h0);
      TCXKB(i, ti, di, lambda_i, eb, hb);
      out.errors.take(e0, h0);
      out.errors.take(eb, hb);
      // A component with its own correlation gets the translational part as a remainder, so that
      // the two parts add up to exactly tcx0 in the dilute sum.
      translational[u(k)] = tcx0 - internal[u(k)];
      lambda_i = std::max(lambda_i, 1e-16);
    } else {
      translational[u(k)] = 0.015 * r * eta_lj[u(k)] / (4.0 * mi);
      double eta_r = 0.0;
      int ev = 0;
      ErrorText hv;
      // Only the conductivity is wanted here; the viscosity result is dropped. The call replaces
      // the critical constants in ecs_transport_state by those of component i.
      ECS_VISCOSITY(i, ti, di, -i, eta_r, lambda_i, ev, hv);
      out.errors.take(ev, hv);
      out.reported.take(ev, hv);
    }
    lambda_i = std::max(lambda_i, 1e-16);
    // The effective mass is chosen so that the mixing rule returns the component's own background:
    // for x = 1 the scale factor below reduces to lambda_i / lambda_ref. For helium and hydrogen
    // the factor is drawn towards 1 at low density.
    const double g = quantum_correction(
        i, std::sqrt(in.fi[k]) * lambda_ref / (lambda_i * std::pow(in.hi[k], 2.0 / 3.0)), di);
    mass[u(k)] = m0 * g * g;
    fi[u(k)] = in.fi[k];
    hi[u(k)] = in.hi[k];
  }
  double s_lambda = 0.0, dilute = 0.0;
  for (int i = 0; i < nc; ++i) {
    if (x[i] <= 0.0) continue;
    double phi_sum = 0.0;
    for (int j = 0; j < nc; ++j) {
      if (x[j] <= 0.0) continue;
      double mij = mass[u(i)], fij = fi[u(i)], hij = hi[u(i)], phi = 1.0;
      if (i != j) {
        mij = 2.0 * mass[u(i)] * mass[u(j)] / (mass[u(i)] + mass[u(j)]);
        fij = std::sqrt(fi[u(i)] * fi[u(j)]) * (1.0 - p.cond_f_kij[u(i)][u(j)]);
        // The mean is taken over the cube roots, that is over lengths: h of 1 and 8 combine to (1
        // + 2)^3 / 8 = 3.375 before the interaction correction.
        hij = (1.0 - p.cond_h_lij[u(i)][u(j)]) *
              std::pow(std::cbrt(hi[u(i)]) + std::cbrt(hi[u(j)]), 3.0) / 8.0;
        const double mi = component_constants.wmas[i + 1], mj = component_constants.wmas[j + 1];
        const double root = 1.0 + std::sqrt(eta_lj[u(i)] / eta_lj[u(j)]) * std::pow(mi / mj, 0.25);
        phi = (1.0 - p.cond_phi_kij[u(i)][u(j)]) * root * root / std::sqrt(8.0 * (1.0 + mi / mj));
      }
      s_lambda += x[i] * x[j] * std::pow(hij, 4.0 / 3.0) * std::sqrt(fij / mij);
      phi_sum += x[j] * phi;
    }
    // The term j = i has phi = 1 and contributes x[i] to the divisor, so a pure component keeps
    // its whole dilute value.
    dilute += x[i] * (internal[u(i)] + translational[u(i)]) / phi_sum;
  }
  out.flambda = s_lambda * std::sqrt(m0) / (in.h * in.h);
  out.tcx = lambda_ref * out.flambda + dilute;
}

}  // namespace ecs

namespace {

using ecs::ConformalTest;
using ecs::Recorded;

// critical_enhancement compares against this marker for exact equality, so it must be assigned
// unchanged and never be computed with.
constexpr double kNotComputed = -9999990.0;

// Per component of the call: the shape factors of the mixture solve, and those that
// ECS_VISCOSITY finds.
struct EcsTransportWork {
  std::array<double, kMaxComponents> f{}, h{};
  std::array<double, kMaxComponents> f_own{}, h_own{};
};

EcsTransportWork& work() {
  // The record is not cleared between calls. Entries of absent components may date from an earlier
  // composition, so a reader must skip components with x of 0 or less.
  VAPRON_LOCAL_TLS thread_local EcsTransportWork w;
  return w;
}

// Component numbers count from 1 and arrays from 0. Slot 0 and the negative slots have no entry
// here.
std::size_t at(int i) { return static_cast<std::size_t>(i - 1); }

// Lennard-Jones values of component i that its flag asks to estimate (kept in the record).
void estimate_lennard_jones(int i, int ref) {
  EcsTransportData& e = ecs_transport_data;
  const ComponentConstants& c = component_constants;
  // Flag 0 scales the reference parameters by the critical ratios; flag 2 uses the shape factors
  // of the current state, so these must already be in the work record. With h = 8, sigma is twice
  // that of the reference. Other flags leave the stored values alone.
  if (e.lj_flag[i] == 0) {
    e.lj_epsilon_k[i] = c.tcrit[i] / c.tcrit[ref] * e.lj_epsilon_k[ref];
    e.lj_sigma[i] = std::cbrt(c.dcrit[ref] / c.dcrit[i]) * e.lj_sigma[ref];
  } else if (e.lj_flag[i] == 2) {
    e.lj_epsilon_k[i] = e.lj_epsilon_k[ref] * work().f[at(i)];
    e.lj_sigma[i] = std::cbrt(work().h[at(i)]) * e.lj_sigma[ref];
  }
}

double term_sum(const EcsTermCounts& n, const EcsTermTable& c, double x1, double x2) {
  const int a = n[0], b = n[1];
  // No terms means no correction, and the neutral value of a factor on the density is 1.
  if (a <= 0) return 1.0;
  const auto row = [&](int k) -> const std::array<double, kEcsTermColumns>& {
    return c[static_cast<std::size_t>(std::clamp(k, 1, kEcsMaxTerms) - 1)];
  };
  double s = 0.0;
  // The second block is optional. Its first row holds two bounds instead of a term, and its terms
  // replace the first block when either variable lies below its bound. With a = 3 and b = 4, row 4
  // holds the bounds and rows 5 to 7 the terms, which is why b must be at least 2.
  if (b >= 2 && a + b <= kEcsMaxTerms && (x1 < row(a + 1)[0] || x2 < row(a + 1)[1])) {
    for (int k = a + 2; k <= a + b; ++k)
      s += row(k)[0] * std::pow(x1, row(k)[1]) * std::pow(x2, row(k)[2]);
    return s;
  }
  // At zero density the density power is left out, since a negative exponent would make it
  // infinite.
  for (int k = 1; k <= std::min(a, kEcsMaxTerms); ++k)
    s += row(k)[0] * std::pow(x1, row(k)[1]) * (x2 > 0.0 ? std::pow(x2, row(k)[2]) : 1.0);
  return s;
}

// The shape factors of a fluid of critical point (tc, dc) and conformal properties (ar, z)
// against slot k, from the start (t0, d0) = (t tck/tc, d dck/dc): the critical ratios for a
// dilute state, else the solved conformal state (warned: the solver did not converge).
struct ShapeFactors {
  double f = 0.0, h = 0.0, t0 = 0.0, d0 = 0.0;
  double f_ratio = 0.0, h_ratio = 0.0;
  bool warned = false;
  // Missing convergence alone is no failure: the factors must also be far from the critical
  // ratios.
  bool conformal_failed() const {
    return warned && ecs::far_from_critical_ratios(f, f_ratio, h, h_ratio, t0);
  }
};

ShapeFactors shape_factors(int k, double t, double d, double tc, double dc, double pck,
                           const ecs::FluidState& s) {
  const ComponentConstants& c = component_constants;
  ShapeFactors out;
  out.t0 = t * c.tcrit[k] / tc;
  out.d0 = d * c.dcrit[k] / dc;
  out.f_ratio = tc / c.tcrit[k];
  out.h_ratio = c.dcrit[k] / dc;
  // The gas constant is shared state, which TRNECS sets for its composition before it comes here.
  const ConformalTest test{s.z, pck, current_gas_constant.r, out.t0, out.d0, c.dcrit[k]};
  if (ecs::dilute_state(test)) {
    out.f = out.f_ratio;
    out.h = out.h_ratio;
    return out;
  }
  int ierr = 0;
  ErrorText herr;
  ECS_EQUIVALENT_STATE(k, s.ar, s.z, out.t0, out.d0, ierr, herr);
  // The solver has overwritten the start state, so these ratios are the solved factors: T = 300
  // against t0 = 250 gives f = 1.2. At zero density z is 1 and d0 is 0, so with positive critical
  // constants the dilute branch returns before the division by d.
  out.f = t / out.t0;
  out.h = out.d0 / d;
  out.warned = ierr != 0;
  return out;
}

struct Outcome {
  double eta = kNotComputed, tcx = kNotComputed;
  Recorded viscosity, conductivity, critical;
  bool conformal_failed = false;
  ErrorText conformal_text;
};

void pure_fluid(int i, int s, double t, double d, const double* x, const ShapeFactors& sf,
                Outcome& out) {
  const ComponentConstants& c = component_constants;
  // The fluid's own: the one the last property call left may belong to another.
  double r = 0.0;
  MIXTURE_GAS_CONSTANT(x, r);
  const double mi = c.wmas[i], m0 = c.wmas[s];
  const double tr = t / c.tcrit[i], dr = d / c.dcrit[i];
  // h is a ratio of molar volumes, so this power stands for an inverse area: h = 8 gives 0.25.
  const double scale = std::pow(sf.h, -2.0 / 3.0);
  const double eta_ref =
      ecs::reference_density_part(s, sf.t0, d * sf.h * ECS_PSI(i, tr, dr), out.viscosity);
  const double eta0 = ECS_DILUTE_VISCOSITY(i, t);
  // The mass ratio enters as mi / m0 here and inverted in the conductivity below. The reference
  // supplies the density part alone; the dilute part is the component's own.
  out.eta = eta_ref * std::sqrt(sf.f * mi / m0) * scale + eta0;

  int ierr = 0;
  ErrorText herr;
  double lambda_ref = 0.0;
  TCXKB(s, sf.t0, d * sf.h * ECS_CHI(i, tr, dr), lambda_ref, ierr, herr);
  out.conductivity.take(ierr, herr);
  const double lambda_trans = 0.015 * r * eta0 / (4.0 * mi);
  const double cp0 = IDEAL_GAS_CP_COMPONENT(i, t);
  out.tcx = lambda_ref * std::sqrt(sf.f * m0 / mi) * scale + lambda_trans +
            (cp0 - 2.5 * r) * eta0 * ecs::eucken_factor(i, t) / mi;
}

// Step 9: returns false when a mixture term is zero (warning -59).
bool mixture_viscosity(double t, double d, const double* x, const ShapeFactors& mix,
                       Outcome& out, int& ierr, ErrorText& herr) {
  const int nc = component_selection.nc;
  const ComponentConstants& c = component_constants;
  const ModelLimits& lim = ecs_transport_limits;
  const TransportPairParameters& p = transport_pair_parameters;
  EcsTransportWork& w = work();
  double eta_ref = ecs::reference_density_part(0, mix.t0, mix.d0, out.viscosity);
  std::array<double, kMaxComponents> e{}, di{};
  for (int i = 1; i <= nc; ++i) {
    if (x[at(i)] <= 0.0) continue;
    double ti = t * w.f[at(i)] / mix.f;
    di[at(i)] = mix.h * d / w.h[at(i)];
    if (!viscosity_codes.code[i].starts_with("EC")) {
      double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
      int lerr = 0;
      ErrorText lherr;
      CHECK_LIMITS_COMPONENT("ETA", i, ti, di[at(i)], 0.0, tmin, tmax, dmax, pmax, lerr, lherr);
      // A component's own correlation is evaluated inside its limits: a conformal state colder or
      // denser than allowed is moved to the bound.
      ti = std::max(ti, tmin);
      di[at(i)] = std::min(di[at(i)], dmax);
      e[at(i)] = ecs::reference_density_part(i, ti, di[at(i)], out.viscosity);
    } else {
      const double psi = ECS_PSI(i, ti / c.tcrit[i], di[at(i)] / c.dcrit[i]);
      Recorded probe;
      // The value of this call is discarded. It tests whether the reference viscosity is valid at
      // the state held within both sets of limits, and a failure there replaces the viscosity
      // error recorded so far.
      ecs::reference_density_part(0, std::max(mix.t0, std::max(lim.tmin[i], lim.tmin[0])),
                                  std::min(d * mix.h * psi, std::min(lim.dmax[i], lim.dmax[0])),
                                  probe);
      if (probe.ierr != 0) out.viscosity = probe;
      ierr = 0;
      herr.blank();
      double tcx_r = 0.0;
      // This replaces tc, pc and dc in ecs_transport_state by those of component i, so
      // component_shape_factors, which reads them as the mixture's, has to run before this
      // function.
      ECS_VISCOSITY(i, ti, di[at(i)], -i, e[at(i)], tcx_r, ierr, herr);
    }
  }
  if (std::abs(eta_ref) < 1e-20) return false;
  std::array<double, kMaxComponents> mass{};
  for (int i = 1; i <= nc; ++i) {
    if (x[at(i)] <= 0.0) continue;
    // The floors keep the quotient below finite and positive. eta_ref is raised for good, so the
    // final viscosity uses the raised value too.
    if (e[at(i)] <= 1e-12 || eta_ref <= 1e-6) {
      e[at(i)] = std::max(e[at(i)], 1e-12);
      eta_ref = std::max(eta_ref, 1e-6);
    }
    const double factor = ecs::quantum_correction(
        i, e[at(i)] / eta_ref * std::pow(w.h[at(i)], 2.0 / 3.0) / std::sqrt(w.f[at(i)]),
        di[at(i)]);
    // As in the conductivity, the mass is fitted to the component's own value: for x = 1 the scale
    // factor f_eta becomes e / eta_ref, and the product with eta_ref gives e back.
    mass[at(i)] = c.wmas[0] * factor * factor;
  }
  double s = 0.0;
  for (int i = 1; i <= nc; ++i) {
    if (x[at(i)] <= 0.0) continue;
    for (int j = 1; j <= nc; ++j) {
      if (x[at(j)] <= 0.0) continue;
      double mij = mass[at(i)], fij = w.f[at(i)], hij = w.h[at(i)];
      if (i != j) {
        mij = 2.0 * mass[at(i)] * mass[at(j)] / (mass[at(i)] + mass[at(j)]);
        fij = std::sqrt(w.f[at(i)] * w.f[at(j)]) * (1.0 - p.visc_f_kij[at(i)][at(j)]);
        hij = (1.0 - p.visc_h_lij[at(i)][at(j)]) *
              std::pow(std::cbrt(w.h[at(i)]) + std::cbrt(w.h[at(j)]), 3.0) / 8.0;
      }
      s += x[at(i)] * x[at(j)] * std::sqrt(mij * fij) * std::pow(hij, 4.0 / 3.0);
    }
  }
  const double f_eta = s / (mix.h * mix.h * std::sqrt(c.wmas[0]));
  std::array<double, kMaxComponents> eta_lj{};
  const double eta0 = ecs::kinetic_theory_viscosity(t, x, eta_lj);
  if (std::abs(eta0) < 1e-20) return false;
  out.eta = eta_ref * f_eta + eta0;
  return true;
}

// Step 6: the shape factors of each component present, conformal with the mixture.
void component_shape_factors(double t, double d, const double* x, const ShapeFactors& mix,
                             const ecs::FluidState& s, Outcome& out) {
  const ComponentConstants& c = component_constants;
  const EcsTransportState& st = *ecs_transport_state;
  EcsTransportWork& w = work();
  for (int i = 1; i <= component_selection.nc; ++i) {
    if (x[at(i)] <= 0.0) continue;
    // The factors that critical ratios alone would give. They serve as the answer for a dilute
    // state, as the yardstick for a solve that did not converge, and as the high-temperature limit
    // below.
    const double fs = mix.f * c.tcrit[i] / st.tc, hs = mix.h * st.dc / c.dcrit[i];
    double ti = t * c.tcrit[i] / st.tc, di = d * c.dcrit[i] / st.dc;
    double fi = fs, hi = hs;
    if (!(s.z > ecs::kDiluteZ && c.dcrit[i] > di)) {
      int ierr = 0;
      ErrorText herr;
      ECS_EQUIVALENT_STATE(i, s.ar, s.z, ti, di, ierr, herr);
      // The solve compares component i with the mixture, so the factors of the mixture are
      // multiplied in to refer the result to the reference fluid.
      fi = mix.f * ti / t;
      hi = mix.h * d / di;
      if (ierr != 0 && ecs::far_from_critical_ratios(fi, fs, hi, hs, ti)) {
        out.conformal_failed = true;
        int werr = 0;
        ecs::conformal_warning("[TRNECS warning 58]", i, werr, out.conformal_text);
      } else if (ierr != 0) {
        out.conformal_failed = false;
      }
    }
    if (t > st.tc && s.z > ecs::kDiluteZ) {
      if (t > 1000.0) {
        fi = fs;
        hi = hs;
      } else {
        // Moves linearly from the solved factors at the mixture's critical temperature to the
        // critical ratios at 1000 K. With a critical temperature of 400 K and T = 700 K the
        // quotient is -0.5 and the result lies halfway. A critical temperature of 1000 K or more
        // never gets here, so the divisor stays positive.
        fi = fs + (fs - fi) * (t - 1000.0) / (1000.0 - st.tc);
        hi = hs + (hs - hi) * (t - 1000.0) / (1000.0 - st.tc);
      }
      out.conformal_failed = false;
    }
    w.f[at(i)] = fi;
    w.h[at(i)] = hi;
  }
}

// Step 12: the critical enhancement, capped by the background value.
void critical_enhancement(double t, double d, const double* x, Outcome& out, int& ierr,
                          ErrorText& herr) {
  const CompositionTerm crossover = transport_term_table().crossover_enhancement;
  // TCXM1C reads the viscosity from this shared field and does not receive it as an argument, so
  // it has to be stored before the call.
  ecs_transport_state->last_viscosity = out.eta;
  // Without the crossover form the ECS conductivity has no value.
  if (crossover == nullptr) {
    out.tcx = kNotComputed;
    return;
  }
  double lambda_c = crossover(x, t, d, ierr, herr);
  if (ierr == -60) out.tcx = kNotComputed;
  for (int i = 1; i <= component_selection.nc; ++i) {
    const ModelCode& code = transport_model_codes.conductivity_enhancement_code[i];
    const double xi = x[at(i)];
    // In a mixture that is more than 99 % one component, that component's own enhancement is
    // blended in, unless its code is TK3, TK6 or NUL.
    if (component_selection.nc < 2 || xi <= 0.99 || code == "TK3" || code == "NUL" ||
        code == "TK6")
      continue;
    int cerr = 0;
    ErrorText cherr;
    double own = 0.0;
    TCXKC(i, t, d, own, cerr, cherr);
    out.conductivity.take(cerr, cherr);
    // Linear in the mole fraction: at 0.99 the own value cancels and the crossover result remains,
    // at 1 the result is the own value. This avoids a step between a nearly pure mixture and the
    // pure fluid.
    if (cerr == 0) lambda_c = 100.0 * ((own - lambda_c) * xi + lambda_c) - 99.0 * own;
  }
  // The enhancement can at most double a positive background.
  if (out.tcx != kNotComputed) out.tcx += std::min(out.tcx, lambda_c);
}

}  // namespace

void TRNECS(double t, double d, const double* x, double& eta, double& tcx, int& ierr,
            ErrorText& herr) {
  ierr = 0;
  herr.blank();
  eta = kNotComputed;
  tcx = kNotComputed;
  // Not a number is out of every bound: the error of a mixture's state out of range.
  if (!checks::accept("TRNECS",
                      {checks::temperature(t, 1, checks::Need::finite),
                       checks::density(d, 1, checks::Need::finite)},
                      x, 1, ierr, herr))
    return;
  // The conformal tests read the gas constant of the composition, not the last call's.
  SET_MIXTURE_GAS_CONSTANT(x);
  const int icomp = PURE_COMPONENT_INDEX(x);
  const ModelLimits& lim = ecs_transport_limits;
  // These bounds apply to a pure composition; the temperature may exceed the upper limit by half.
  // Both results keep the not-computed marker on this exit.
  if (icomp > 0 && (t < lim.tmin[icomp] || t > 1.5 * lim.tmax[icomp] || d > lim.dmax[icomp])) {
    ierr = -1;
    herr.assign(std::string("[TRNECS error -1] one or more inputs are out of bounds") +
                message_characters.null_char);
    ERROR_MESSAGE_TIDY(ierr, herr);
    return;
  }
  // In a setup of several components, a composition that is pure in one of them uses that
  // component's own reference slot. A mixture, or a setup of one component, uses slot 0.
  const int ref = icomp > 0 && component_selection.nc > 1 ? -icomp : 0;
  Outcome out;
  EcsTransportState& st = *ecs_transport_state;
  {
    int cerr = 0;
    ErrorText cherr;
    CRITICAL_PARAMETERS(x, st.tc, st.pc, st.dc, cerr, cherr);
    if (cerr > 0) out.critical = {cerr, cherr};
  }
  // Without a critical density from the routine, the mole-fraction average of the components takes
  // its place, because the start state divides by it.
  if (st.dc <= 0.0) {
    st.dc = 0.0;
    for (int i = 1; i <= component_selection.nc; ++i)
      st.dc += x[at(i)] * component_constants.dcrit[i];
  }
  ecs::FluidState s;
  ecs::fluid_state(x, t, d, s);
  const ShapeFactors mix =
      shape_factors(ref, t, d, st.tc, st.dc, component_constants.pcrit[ref], s);
  if (mix.conformal_failed()) {
    out.conformal_failed = true;
    int werr = 0;
    ecs::conformal_warning("[TRNECS warning 58]", 0, werr, out.conformal_text);
  }
  EcsTransportWork& w = work();
  if (icomp > 0) {
    // Stored before the Lennard-Jones estimate, which reads them under flag 2.
    w.f[at(icomp)] = mix.f;
    w.h[at(icomp)] = mix.h;
    estimate_lennard_jones(icomp, ref);
    pure_fluid(icomp, ref, t, d, x, mix, out);
  } else {
    component_shape_factors(t, d, x, mix, s, out);
    // The estimates need the component factors found just above, and the dilute-gas sums of both
    // mixture steps need the estimates.
    for (int i = 1; i <= component_selection.nc; ++i)
      if (x[at(i)] > 0.0) estimate_lennard_jones(i, ref);
    if (!mixture_viscosity(t, d, x, mix, out, ierr, herr)) {
      ierr = -59;
      herr.assign(std::string("[TRNECS warning -59] zero reference or dilute-gas viscosity in "
                              "the ECS mixture model") +
                  message_characters.null_char);
      ERROR_MESSAGE_TIDY(ierr, herr);
      return;
    }
    ecs::MixtureConductivityResult mc;
    ecs::mixture_conductivity({t, d, x, w.f.data(), mix.f, w.h.data(), mix.h, ref, false, false},
                              mc);
    out.tcx = mc.tcx;
    if (mc.errors.ierr != 0) out.conductivity = mc.errors;
  }
  critical_enhancement(t, d, x, out, ierr, herr);

  // From here on a later report replaces an earlier one: a conformal failure outranks a
  // critical-point error, which outranks a viscosity error. A viscosity error withdraws the
  // viscosity alone, a critical-point error leaves both values, and a conformal failure withdraws
  // both.
  if (out.viscosity.ierr != 0) {
    ierr = out.viscosity.ierr;
    herr = out.viscosity.herr;
    out.eta = kNotComputed;
  }
  if (out.critical.ierr > 0) {
    ierr = out.critical.ierr;
    herr = out.critical.herr;
  }
  if (out.conformal_failed) {
    ierr = -58;
    herr = out.conformal_text;
    out.eta = kNotComputed;
    out.tcx = kNotComputed;
  }
  // A conductivity whose reference or component terms failed has no value. The failure is not
  // reported: it would mark a good viscosity as failed.
  if (out.conductivity.ierr > 0) out.tcx = kNotComputed;
  if (ierr != 0) ERROR_MESSAGE_TIDY(ierr, herr);
  eta = out.eta;
  tcx = out.tcx;
}

void ECS_EQUIVALENT_STATE(int k, double ar, double z, double& t0, double& d0, int& ierr,
                          ErrorText& herr) {
  const ReducingParameters& red = reducing_parameters;
  const double ceiling = ecs::kCriticalPressureFactor * ecs_transport_limits.tmax[k];
  double tau = red.tz[k] / t0, delta = d0 / red.rhoz[k];
  bool found = false;
  // Newton iteration in tau and delta for two conditions on slot k: equal residual Helmholtz
  // energy and equal z. t0 and d0 carry the start state in and the last state out, converged or
  // not. ierr is written on a warning and not cleared, so callers pass in 0.
  for (int pass = 0; pass <= 200 && !found; ++pass) {
    const double a = RESIDUAL_HELMHOLTZ_COMPONENT(k, 0, 0, tau, delta);
    const double b = RESIDUAL_HELMHOLTZ_COMPONENT(k, 0, 1, tau, delta);
    const double c = RESIDUAL_HELMHOLTZ_COMPONENT(k, 0, 2, tau, delta);
    // This sum is dP/dD divided by RT. Where it is negative, a dense state is compressed by 4 %
    // and a thin one is heated, because a smaller tau means a higher temperature.
    if (1.0 + 2.0 * b + c < 0.0) {
      // Mechanically unstable: move out of the spinodal region.
      if (delta * red.rhoz[k] > component_constants.dcrit[k]) delta *= 1.04;
      else tau *= 0.96;
      continue;
    }
    const double f1 = ar - a, f2 = z - 1.0 - b;
    if (std::abs(f1) + std::abs(f2) < 1e-7) {
      found = true;
      break;
    }
    // The energy routine returns derivatives already multiplied by tau or delta, so dividing
    // restores the plain ones. For z the product rule gives (b + c) / delta, as b itself contains
    // a factor delta.
    const double at = RESIDUAL_HELMHOLTZ_COMPONENT(k, 1, 0, tau, delta) / tau;
    const double bt = RESIDUAL_HELMHOLTZ_COMPONENT(k, 1, 1, tau, delta) / tau;
    const double ad = b / delta, bd = (b + c) / delta;
    const double det = at * bd - ad * bt;
    // Fixed steps of 5 % for a determinant too small to divide by; otherwise Cramer's rule below
    // replaces them.
    double dtau = 0.05 * tau, ddelta = -0.05 * delta;
    if (std::abs(det) >= 1e-16) {
      dtau = (bd * f1 - ad * f2) / det;
      ddelta = (at * f2 - bt * f1) / det;
    }
    const auto limited = [](double step, double value) {
      // A step changes a variable by at most 20 %, so tau and delta keep their sign: a step of -3
      // at tau = 1 becomes -0.2.
      return (step < 0.0 ? -1.0 : 1.0) * std::min(std::abs(step), 0.2 * value);
    };
    const double tau_before = tau, delta_before = delta;
    tau += limited(dtau, tau_before);
    delta += limited(ddelta, delta_before);
    // Judges the step before limiting. A step this small counts as convergence even if the
    // residual test has not been met.
    if (std::abs(dtau) + std::abs(ddelta) < 1e-12) found = true;
    // A state that is not finite cannot come back.
    if (!std::isfinite(tau) || !std::isfinite(delta)) {
      tau = tau_before;
      delta = delta_before;
      break;
    }
  }
  if (!found) ecs::conformal_warning("[TRNECS warning 58]", k, ierr, herr);
  t0 = red.tz[k] / tau;
  d0 = delta * red.rhoz[k];
  // ceiling already contains the factor 1.1, so the warning starts above 2.2 times the upper
  // temperature limit of the slot, for a converged state too.
  if (t0 > 2.0 * ceiling) ecs::conformal_warning("[TRNECS warning 58]", k, ierr, herr);
}

double ECS_PSI(int i, double x1, double x2) {
  if (!SlotArray<int>::valid(i)) return 1.0;
  return term_sum(ecs_transport_data.psi_counts[i], ecs_transport_data.psi_coefficients[i], x1,
                  x2);
}

double ECS_CHI(int i, double x1, double x2) {
  if (!SlotArray<int>::valid(i)) return 1.0;
  return term_sum(ecs_transport_data.chi_counts[i], ecs_transport_data.chi_coefficients[i], x1,
                  x2);
}

// Gives the density part of the viscosity and the background conductivity of component i from its
// own reference in slot -i; the dilute-gas parts are left to the caller. The mixture steps use it
// for components whose model code starts with EC.
void ECS_VISCOSITY(int i, double t, double d, int ref, double& eta_r, double& tcx_r, int& ierr,
                   ErrorText& herr) {
  ierr = 0;
  herr.blank();
  eta_r = 0.0;
  tcx_r = 0.0;
  if (!checks::accept("TRNECS",
                      {checks::temperature(t, 1, checks::Need::finite),
                       checks::density(d, 1, checks::Need::finite)},
                      ierr, herr))
    return;
  if (i < 1 || i > kMaxComponents || !SlotArray<int>::valid(ref)) return;
  const ComponentConstants& c = component_constants;
  EcsTransportState& st = *ecs_transport_state;
  std::array<double, kMaxComponents> x{};
  x[at(i)] = 1.0;
  Recorded critical;
  {
    int cerr = 0;
    ErrorText cherr;
    CRITICAL_PARAMETERS(x.data(), st.tc, st.pc, st.dc, cerr, cherr);
    if (cerr > 0) critical = {cerr, cherr};
  }
  ecs::FluidState s;
  ecs::fluid_state(x.data(), t, d, s);
  bool conformal_failed = false;
  int failed_component = 0;
  const ShapeFactors against_ref = shape_factors(ref, t, d, st.tc, st.dc, c.pcrit[ref], s);
  conformal_failed = against_ref.conformal_failed();
  // Mapping the component onto itself should give factors of 1. Dividing by what the solver really
  // finds there takes its deviation out of the factors against the reference.
  const double f1 = against_ref.f, h1 = against_ref.h;
  // Against the component itself, judged on the combined factors.
  const ShapeFactors own = shape_factors(i, t, d, st.tc, st.dc, c.pcrit[i], s);
  const double f_own = f1 / own.f, h_own = h1 / own.h;
  if (own.warned && ecs::far_from_critical_ratios(f_own, f1 / own.f_ratio, h_own,
                                                  h1 / own.h_ratio, own.t0)) {
    conformal_failed = true;
    failed_component = i;
  }
  work().f_own[at(i)] = f_own;
  work().h_own[at(i)] = h_own;

  double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
  // Called for the limits it returns, not for the state: tmin and dmax bound the viscosity call
  // below.
  CHECK_LIMITS_COMPONENT("ETA", ref, 300.0, 0.0, 0.0, tmin, tmax, dmax, pmax, ierr, herr);
  const double x1 = t / f_own, x2 = h1 * d / (c.dcrit[i] * h_own);
  const double scale = std::pow(h_own, -2.0 / 3.0);
  const double m_ref = c.wmas[-i], mi = c.wmas[i];
  int e1 = 0;
  ErrorText h1text;
  double tcxb = 0.0, eta = 0.0;
  TCXKB(-i, t / f_own, h1 * d * ECS_CHI(i, x1, x2), tcxb, e1, h1text);
  tcx_r = tcxb * std::sqrt(f_own * m_ref / mi) * scale;
  VISCOSITY_DENSITY_PART(-i, std::max(tmin, t / f_own),
                         std::min(dmax, h1 * d * ECS_PSI(i, x1, x2)), eta, e1, h1text);
  eta_r = eta * std::sqrt(f_own * mi / m_ref) * scale;

  if (critical.ierr > 0) {
    ierr = critical.ierr;
    herr = critical.herr;
  }
  if (conformal_failed) ecs::conformal_warning("[pTRNEC warning 58]", failed_component, ierr, herr);
  if (ierr != 0) ERROR_MESSAGE_TIDY(ierr, herr);
}

double ECS_DILUTE_VISCOSITY(int i, double t) {
  if (!SlotArray<int>::valid(i)) return 0.0;
  const EcsTransportData& e = ecs_transport_data;
  // Without Lennard-Jones parameters there is no dilute value, and the division by sigma squared
  // and epsilon/k is avoided.
  if (std::abs(e.lj_epsilon_k[i]) < 1e-20 || std::abs(e.lj_sigma[i]) <= 1e-20) return 0.0;
  return ecs::lennard_jones_viscosity(component_constants.wmas[i], t, e.lj_sigma[i],
                                      e.lj_epsilon_k[i]);
}

double LJ_COLLISION_INTEGRAL(int l, int s, double tstar) {
  // Orders other than (1, 1) get the (2, 2) fit, which is about 1.593 at tstar = 1. tstar must be
  // positive, as it is raised to fractional powers.
  if (l == 1 && s == 1)
    return 1.06036 / std::pow(tstar, 0.1561) + 0.193 * std::exp(-0.47635 * tstar) +
           1.03587 * std::exp(-1.52996 * tstar) + 1.76474 * std::exp(-3.89411 * tstar);
  return 1.16145 / std::pow(tstar, 0.14874) + 0.52487 * std::exp(-0.7732 * tstar) +
         2.16178 * std::exp(-2.43787 * tstar);
}


}  // namespace vapron
