// Fugacities, fugacity coefficients, chemical potentials and activities of temperature, density
// and composition. A mixture takes the analytic partial terms of the mixture model and falls
// back on central differences of n alphar where the model has none; a pure composition takes
// the pure fluid's closed form.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "platform/fortran_format.h"
#include "properties/eos/api.h"
#include "properties/eos/composition_rules.h"
#include "properties/flash/api.h"
#include "properties/setup/api.h"
#include "properties/setup/input_checks.h"
#include "properties/storage.h"

namespace vapron {
namespace {

using Composition = std::array<double, kMaxComponents>;

// A logarithmic term this large has no representable fugacity.
constexpr double kNoFugacity = NotAvailableValues::nth(7);  // -9999970
constexpr double kMixtureExponentLimit = 100.0;
constexpr double kPureExponentLimit = 500.0;
constexpr double kHugeFugacity = 1e100;
constexpr double kDensityFloor = 1e-40;

int component_count() { return std::clamp(component_selection.nc, 0, kMaxComponents); }

double gas_constant_for(const double* x) {
  const double r = mixture_gas_constant(component_selection, component_constants, x);
  current_gas_constant.r = r;
  return r;
}

// The fugacity of pure component k at (t, d) from its own model; 1e100 where it has no value
// (the exponent too large, or T and D so large that R T D exp(E) overflows).
double pure_fugacity(int k, double t, double d, double r) {
  const double rtd = r * t * d;
  double f = kHugeFugacity;
  if (eos_model_codes.heos == "BWR") {
    const double ar = BWR_HELMHOLTZ_COMPONENT(k, t, d);
    const double p = BWR_PRESSURE_COMPONENT(k, t, d);
    f = rtd * std::exp(ar / (r * t) - 1.0 + p / rtd);
  } else {
    const double tau = reducing_parameters.tz[k] / t;
    const double delta = d / reducing_parameters.rhoz[k];
    const double e = RESIDUAL_HELMHOLTZ_COMPONENT(k, 0, 0, tau, delta) +
                     RESIDUAL_HELMHOLTZ_COMPONENT(k, 0, 1, tau, delta);
    if (std::abs(e) < kPureExponentLimit) f = rtd * std::exp(e);
  }
  return std::isfinite(f) ? f : kHugeFugacity;
}

// x_i R T D exp(g), or the marker when g is too large (or not a number) or the product
// overflows.
double mixture_fugacity(double x, double rtd, double g) {
  if (!(std::abs(g) < kMixtureExponentLimit)) return kNoFugacity;
  const double f = x * rtd * std::exp(g);
  return std::isfinite(f) ? f : kNoFugacity;
}

// n alphar of 1 + h moles, h of them component i added, in the volume of one mole of x.
double total_alphar(int i, double h, double t, double d, const double* x) {
  Composition y{};
  const int nc = component_count();
  for (int k = 0; k < nc; ++k) y[static_cast<std::size_t>(k)] = x[k] / (1.0 + h);
  y[static_cast<std::size_t>(i)] = (x[i] + h) / (1.0 + h);
  double tr = 0.0, dr = 0.0;
  REDUCING_PARAMETERS_MIXTURE(y.data(), tr, dr);
  return (1.0 + h) * RESIDUAL_HELMHOLTZ_MIXTURE(0, 0, tr / t, (1.0 + h) * d / dr, y.data());
}

// The step of the central difference for component fraction x: no step may empty or
// overfill the component.
double difference_step(double x) {
  if (x < 1e-4) return 0.5 * x;
  if (x > 0.9999) return 0.5 * (1.0 - x);
  return 1e-4;
}

// A component whose fugacity holds a marker instead of a value.
bool out_of_range(double f) { return f == kNoFugacity || f == kHugeFugacity; }

// Error 2 for the first component of f (entries 1..nc) without a representable fugacity.
void check_range(const double* f, int& ierr, ErrorText& herr) {
  const int nc = component_count();
  for (int i = 0; i < nc; ++i)
    if (out_of_range(f[i])) {
      ierr = 2;
      herr.assign("[FUGACITY_TDX error 2] the fugacity of component #" + fortran::i3(i + 1) +
                  " is too large to evaluate at this state");
      ERROR_MESSAGE_TIDY(ierr, herr);
      return;
    }
}

// FUGACITY_TDX without the argument checks: the analytic path for a mixture, else the
// differences (whose error pair is cleared); markers then become error 2.
void fugacities_of(double t, double d, const double* x, double* f, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  const double r = gas_constant_for(x);
  if (pure_component_index(component_selection, x) == 0) {
    Composition dadn{}, dnadn{};
    PARTIAL_RESIDUAL_HELMHOLTZ_TDX(1, t, d, x, dadn.data(), dnadn.data(), ierr, herr);
    if (ierr == 0) {
      const int nc = component_count();
      const double rtd = r * t * d;
      for (int i = 0; i < nc; ++i)
        f[i] = x[i] > 0.0 ? mixture_fugacity(x[i], rtd, dnadn[static_cast<std::size_t>(i)]) : 0.0;
      check_range(f, ierr, herr);
      return;
    }
  }
  NUMERICAL_FUGACITY_TDX(t, d, x, f);
  ierr = 0;
  herr.blank();
  check_range(f, ierr, herr);
}

bool no_state(double t, double d) { return !(t > 0.0) || !(d >= kDensityFloor); }

// Numbers that describe no state: T or D not finite, or, for a mixture, a fraction that is not
// finite or lies below zero (the model drops such a component and ln x has no value). A pure
// composition reads no fraction. Error 1.
bool refused(std::string_view routine, double t, double d, const double* x, int& ierr,
             ErrorText& herr) {
  using checks::Need;
  if (!checks::accept(
          routine, {checks::temperature(t, 1, Need::finite), checks::density(d, 1, Need::finite)},
          ierr, herr))
    return true;
  if (pure_component_index(component_selection, x) != 0) return false;
  const int nc = component_count();
  for (int i = 0; i < nc; ++i)
    if (!(x[i] >= 0.0) || !std::isfinite(x[i]))
      return !checks::refuse_composition(routine, x, i, 1, ierr, herr);
  return false;
}

}  // namespace

void NUMERICAL_FUGACITY_TDX(double t, double d, const double* x, double* f) {
  const int nc = component_count();
  const int k = pure_component_index(component_selection, x);
  std::fill_n(f, nc, 0.0);
  // Without an error pair, numbers that describe no state get the zeros of no state.
  int ierr = 0;
  ErrorText herr;
  if (!(t > 0.0) || refused("NUMERICAL_FUGACITY_TDX", t, d, x, ierr, herr)) return;
  const double r = gas_constant_for(x);
  if (!(d >= kDensityFloor)) return;
  if (k != 0) {
    if (k <= nc) f[k - 1] = pure_fugacity(k, t, d, r);
    return;
  }
  const double rtd = r * t * d;
  for (int i = 0; i < nc; ++i) {
    if (!(x[i] > 0.0)) continue;
    const double h = difference_step(x[i]);
    const double g = (total_alphar(i, h, t, d, x) - total_alphar(i, -h, t, d, x)) / (2.0 * h);
    f[i] = mixture_fugacity(x[i], rtd, g);
  }
}

void FUGACITY_TDX(double t, double d, const double* x, double* f, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  gas_constant_for(x);
  std::fill_n(f, component_count(), 0.0);
  if (refused("FUGACITY_TDX", t, d, x, ierr, herr) || no_state(t, d)) return;
  fugacities_of(t, d, x, f, ierr, herr);
}

void FUGACITY_COEFFICIENT_TDX(double t, double d, const double* x, double* phi, int& ierr,
                              ErrorText& herr) {
  ierr = 0;
  herr.blank();
  const int nc = component_count();
  std::fill_n(phi, nc, 0.0);
  if (refused("FUGACITY_COEFFICIENT_TDX", t, d, x, ierr, herr) || no_state(t, d)) return;
  Composition f{};
  fugacities_of(t, d, x, f.data(), ierr, herr);
  double p = 0.0;
  PRESSURE_TDX(t, d, x, p);
  if (!(p > 0.0)) return;
  const int k = pure_component_index(component_selection, x);
  for (int i = 0; i < nc; ++i) {
    const double fi = f[static_cast<std::size_t>(i)];
    if (out_of_range(fi)) continue;  // error 2 says which
    if (k != 0) {
      if (i == k - 1) phi[i] = fi / p;
    } else if (x[i] > 0.0) {
      phi[i] = fi / p / x[i];
    }
  }
}

void CHEMICAL_POTENTIAL_TDX(double t, double d, const double* x, double* mu, int& ierr,
                            ErrorText& herr) {
  ierr = 0;
  herr.blank();
  const int nc = component_count();
  std::fill_n(mu, nc, 0.0);
  if (refused("CHEMICAL_POTENTIAL_TDX", t, d, x, ierr, herr) || no_state(t, d)) return;
  const double rt = gas_constant_for(x) * t;
  const int k = pure_component_index(component_selection, x);
  if (k != 0) {
    double a = 0.0, g = 0.0;
    HELMHOLTZ_GIBBS_TDX(t, d, x, a, g);
    if (k <= nc) mu[k - 1] = g;
  } else {
    Composition dadn{}, dnadn{};
    PARTIAL_RESIDUAL_HELMHOLTZ_TDX(1, t, d, x, dadn.data(), dnadn.data(), ierr, herr);
    if (ierr > 0) return;
    for (int i = 0; i < nc; ++i) {
      const int slot = i + 1;
      const double a0 = IDEAL_HELMHOLTZ_COMPONENT(slot, 0, 0, t, d);
      mu[i] = rt * (a0 + 1.0 + std::log(x[i]) + dnadn[static_cast<std::size_t>(i)]) -
              reference_states.ref_enthalpy[slot] + t * reference_states.ref_entropy[slot];
    }
  }
  // Far outside any range the terms overflow: such a component keeps 0 and error 2 names the
  // first. An absent component's minus infinity (ln 0) is its value.
  for (int i = 0; i < nc; ++i) {
    const bool absent = k == 0 && x[i] == 0.0;
    if (std::isfinite(mu[i]) || (absent && mu[i] == -std::numeric_limits<double>::infinity()))
      continue;
    mu[i] = 0.0;
    if (ierr == 0) {
      ierr = 2;
      herr.assign("[CHEMICAL_POTENTIAL_TDX error 2] the chemical potential of component #" +
                  fortran::i3(i + 1) + " cannot be evaluated at this state");
      ERROR_MESSAGE_TIDY(ierr, herr);
    }
  }
}

void ACTIVITY_TDX(double t, double d, const double* x, double* a, double* gamma, int& ierr,
                  ErrorText& herr) {
  ierr = 0;
  herr.blank();
  const int nc = component_count();
  std::fill_n(a, nc, 0.0);
  std::fill_n(gamma, nc, 0.0);
  if (refused("ACTIVITY_TDX", t, d, x, ierr, herr) || no_state(t, d) || nc == 1 ||
      pure_component_index(component_selection, x) != 0)
    return;
  Composition f{};
  fugacities_of(t, d, x, f.data(), ierr, herr);
  double p = 0.0;
  PRESSURE_TDX(t, d, x, p);

  // Each pure component at the system's t and p; the first flash that fails is reported,
  // after the fugacity's own error.
  const int preset = component_selection.preset_pure_index;
  for (int i = 0; i < nc; ++i) {
    if (!(x[i] > 0.0)) continue;
    const int slot = i + 1;
    component_selection.preset_pure_index = slot;
    const double r = gas_constant_for(x);
    double d0 = 0.0, dl = 0.0, dv = 0.0, q = 0.0, e = 0.0, h = 0.0, s = 0.0, cv = 0.0, cp = 0.0,
           w = 0.0;
    Composition xl{}, xv{};
    int flash_ierr = 0;
    ErrorText flash_herr;
    TPFLSH(t, p, x, d0, dl, dv, xl.data(), xv.data(), q, e, h, s, cv, cp, w, flash_ierr,
           flash_herr);
    if (flash_ierr > 0) {
      if (ierr == 0) {
        ierr = flash_ierr;
        herr = flash_herr;
      }
      continue;
    }
    const double f0 = d0 >= kDensityFloor ? pure_fugacity(slot, t, d0, r) : 0.0;
    const double fi = f[static_cast<std::size_t>(i)];
    if (f0 > 0.0 && f0 != kHugeFugacity && !out_of_range(fi)) {
      a[i] = fi / f0;
      gamma[i] = a[i] / x[i];
    }
  }
  component_selection.preset_pure_index = preset;
  gas_constant_for(x);
}

}  // namespace vapron
