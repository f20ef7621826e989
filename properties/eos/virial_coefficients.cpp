// Virial coefficients of the model in effect: the reduced residual derivatives at small probe
// densities, divided by the matching power of that density. Temperature derivatives come
// from the tau-derivatives of the model, never from differences in temperature. B and C of a
// Helmholtz-explicit pure fluid, and C of a BWR one, come from its terms; elsewhere B and the
// coefficients of C are extrapolated to zero density from a sequence of probes.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/thread_state.h"
#include "properties/eos/api.h"
#include "properties/eos/bwr_model.h"
#include "properties/storage.h"

namespace vapron {
namespace {

// Probe densities (mol/L): low enough that the next virial term is below the rounding of the
// one sought, high enough that delta stays above the dispatch's 1e-10 cut-off.
constexpr double kProbe = 1e-8;
constexpr double kFourthProbe = 1e-4;

// The extrapolated coefficients of C: reduced probes halved from kFirstProbe down to the
// dispatch's cut-off, a Richardson table of up to kRichardsonOrder orders on them. At low
// temperatures the next virial terms outgrow C within 1e-8 of the reduced density (R124 at
// 120 K: D3 / C = 5e8 L/mol), so no single probe serves every state.
constexpr double kFirstProbe = 1e-3;
constexpr double kLastProbe = 2e-10;
constexpr int kRichardsonOrder = 6;
constexpr double kRichardsonSettled = 1e-14;

// Entries 1 and 2 take the unit compositions of the cross coefficient; the others stay 0.
VAPRON_LOCAL_TLS thread_local std::array<double, kMaxComponents> cross_virial_work_composition{};

// T <= 0 has no coefficients and leaves the gas constant alone.
bool start(double t, const double* x) {
  if (t <= 0.0) return false;
  SET_MIXTURE_GAS_CONSTANT(x);
  return true;
}

bool bwr_fluid() { return eos_model_codes.heos == "BWR"; }

// phi^r(itau, idel) of x at t and the probe density dp.
double probe_residual(double t, const double* x, int itau, int idel, double dp) {
  const int i = PURE_COMPONENT_INDEX(x);
  if (i > 0) {
    const double dred = reducing_parameters.rhoz[i];
    if (dred <= 0.0) return 0.0;
    return RESIDUAL_HELMHOLTZ_COMPONENT(i, itau, idel, reducing_parameters.tz[i] / t, dp / dred);
  }
  double tred = 0.0, dred = 0.0;
  REDUCING_PARAMETERS_MIXTURE(x, tred, dred);
  if (dred <= 0.0) return 0.0;
  return RESIDUAL_HELMHOLTZ_MIXTURE(itau, idel, tred / t, dp / dred, x);
}

double r() { return current_gas_constant.r; }

// The reducing density of x (of its pure component where it stands for one); 0 when unknown.
double reducing_density(const double* x) {
  const int i = PURE_COMPONENT_INDEX(x);
  if (i > 0) return reducing_parameters.rhoz[i];
  double tred = 0.0, dred = 0.0;
  REDUCING_PARAMETERS_MIXTURE(x, tred, dred);
  return dred;
}

// The zero-density limit of phi^r(itau, idel) / D^idel, (L/mol)^idel: the quotient is a power
// series in D, so the probes are halved and the series' leading terms removed by Richardson
// steps; the estimate with the smallest last correction is the result.
double zero_density_limit(double t, const double* x, int itau, int idel) {
  const double dred = reducing_density(x);
  if (dred <= 0.0) return 0.0;
  std::array<std::array<double, kRichardsonOrder + 1>, 2> rows{};
  double best = 0.0, smallest = -1.0;
  int k = 0;
  for (double delta = kFirstProbe; delta >= kLastProbe; delta *= 0.5, ++k) {
    std::array<double, kRichardsonOrder + 1>& row = rows[k % 2];
    const std::array<double, kRichardsonOrder + 1>& above = rows[(k + 1) % 2];
    const double dp = delta * dred;
    row[0] = probe_residual(t, x, itau, idel, dp) / std::pow(dp, idel);
    if (k == 0) best = row[0];
    double factor = 1.0;
    for (int j = 1; j <= std::min(k, kRichardsonOrder); ++j) {
      factor *= 2.0;
      row[j] = row[j - 1] + (row[j - 1] - above[j - 1]) / (factor - 1.0);
      const double correction = std::abs(row[j] - row[j - 1]);
      if (smallest < 0.0 || correction < smallest) {
        smallest = correction;
        best = row[j];
      }
    }
    if (k > 0 && smallest <= kRichardsonSettled * std::abs(best)) break;
  }
  return best;
}

// B and C of a Helmholtz-explicit pure fluid from the expansion of its terms; false for any
// other model, which has no such expansion.
bool term_series(double t, const double* x, double& b, double& c) {
  const int i = PURE_COMPONENT_INDEX(x);
  if (i <= 0 || !eos_model_codes.eos_code[i].starts_with("FE")) return false;
  double d3 = 0.0;
  FEQ_VIRIAL_COEFFICIENTS(t, x, b, c, d3);
  return true;
}

// d2/dT2 of a term tau-derivatives of which are a1 = tau d/dtau and a2 = tau^2 d2/dtau2.
double second_temperature_derivative(double a2, double a1, double t) {
  return (a2 + 2.0 * a1) / (t * t);
}

}  // namespace

void SECOND_VIRIAL_TX(double t, const double* x, double& b) {
  b = 0.0;
  if (!start(t, x)) return;
  if (bwr_fluid()) {
    b = (BWR_PRESSURE_COMPONENT(1, t, kProbe) / (kProbe * r() * t) - 1.0) / kProbe;
    return;
  }
  // At one probe the result carries C Dp, which at low temperatures is above 1e-6 of B.
  double c = 0.0;
  if (!term_series(t, x, b, c)) b = zero_density_limit(t, x, 0, 1);
}

void SECOND_VIRIAL_DT_TX(double t, const double* x, double& dbdt) {
  dbdt = 0.0;
  if (!start(t, x)) return;
  if (bwr_fluid()) {
    const double p = BWR_PRESSURE_COMPONENT(1, t, kProbe);
    const double dpdt = BWR_DP_DT_COMPONENT(1, t, kProbe);
    dbdt = (dpdt - p / t) / (kProbe * kProbe * t * r());
    return;
  }
  dbdt = -probe_residual(t, x, 1, 1, kProbe) / (kProbe * t);
}

void SECOND_VIRIAL_DT2_TX(double t, const double* x, double& d2bdt2) {
  d2bdt2 = 0.0;
  if (!start(t, x) || bwr_fluid()) return;
  d2bdt2 = second_temperature_derivative(probe_residual(t, x, 2, 1, kProbe),
                                         probe_residual(t, x, 1, 1, kProbe), t) /
           kProbe;
}

void THIRD_VIRIAL_TX(double t, const double* x, double& c) {
  c = 0.0;
  if (!start(t, x)) return;
  if (bwr_fluid()) {
    c = BWR_THIRD_VIRIAL_COMPONENT(1, t);
    return;
  }
  double b = 0.0;
  if (!term_series(t, x, b, c)) c = zero_density_limit(t, x, 0, 2);
}

void THIRD_VIRIAL_DT_TX(double t, const double* x, double& dcdt) {
  dcdt = 0.0;
  if (!start(t, x) || bwr_fluid()) return;
  dcdt = -zero_density_limit(t, x, 1, 2) / t;
}

void THIRD_VIRIAL_DT2_TX(double t, const double* x, double& d2cdt2) {
  d2cdt2 = 0.0;
  if (!start(t, x) || bwr_fluid()) return;
  d2cdt2 = second_temperature_derivative(zero_density_limit(t, x, 2, 2),
                                         zero_density_limit(t, x, 1, 2), t);
}

// At one probe the result would carry 6 B5 Dp, which at low temperatures exceeds the
// coefficient itself; a smaller probe loses the third-order sums of Gaussian terms to rounding.
// Three probes and Richardson extrapolation remove the terms in Dp and Dp^2.
void FOURTH_VIRIAL_TX(double t, const double* x, double& d3) {
  d3 = 0.0;
  if (!start(t, x) || bwr_fluid()) return;
  auto at = [&](double dp) { return probe_residual(t, x, 0, 3, dp) / (dp * dp * dp); };
  d3 = (8.0 * at(kFourthProbe) - 6.0 * at(2.0 * kFourthProbe) + at(4.0 * kFourthProbe)) / 3.0;
}

void CROSS_SECOND_VIRIAL_TX(double t, const double* x, double& b12) {
  b12 = 0.0;
  if (component_selection.nc != 2 || x[0] <= 0.0 || x[1] <= 0.0) return;
  double bmix = 0.0, b1 = 0.0, b2 = 0.0;
  SECOND_VIRIAL_TX(t, x, bmix);
  std::array<double, kMaxComponents>& w = cross_virial_work_composition;
  w[0] = 1.0;
  w[1] = 0.0;
  SECOND_VIRIAL_TX(t, w.data(), b1);
  w[0] = 0.0;
  w[1] = 1.0;
  SECOND_VIRIAL_TX(t, w.data(), b2);
  b12 = (bmix - x[1] * x[1] * b2 - x[0] * x[0] * b1) * 0.5 / x[0] / x[1];
}

namespace {

// B, dB/dT, d2B/dT2 and gamma0 = cp0 / (cp0 - R) of x at t.
struct AcousticInputs {
  double b = 0.0, b1 = 0.0, b2 = 0.0, g = 0.0;
};

AcousticInputs acoustic_inputs(double t, const double* x) {
  AcousticInputs a;
  SECOND_VIRIAL_TX(t, x, a.b);
  SECOND_VIRIAL_DT_TX(t, x, a.b1);
  SECOND_VIRIAL_DT2_TX(t, x, a.b2);
  const double cp0 = IDEAL_GAS_CP_MIXTURE(t, x);
  a.g = cp0 / (cp0 - r());
  return a;
}

}  // namespace

void ACOUSTIC_SECOND_VIRIAL_TX(double t, const double* x, double& betaa) {
  betaa = 0.0;
  if (!start(t, x)) return;
  const AcousticInputs a = acoustic_inputs(t, x);
  const double g = a.g;
  betaa = 2.0 * a.b + t * (2.0 * (g - 1.0) * a.b1 + t * ((g - 1.0) * (g - 1.0) / g) * a.b2);
}

void ACOUSTIC_THIRD_VIRIAL_TX(double t, const double* x, double& gammaa) {
  gammaa = 0.0;
  if (!start(t, x)) return;
  double c = 0.0, c1 = 0.0, c2 = 0.0;
  THIRD_VIRIAL_TX(t, x, c);
  THIRD_VIRIAL_DT_TX(t, x, c1);
  THIRD_VIRIAL_DT2_TX(t, x, c2);
  const AcousticInputs a = acoustic_inputs(t, x);
  const double g = a.g;
  const double q = a.b + (2.0 * g - 1.0) * t * a.b1 + (g - 1.0) * t * t * a.b2;
  gammaa = ((1.0 + 2.0 * g) * c + (g * g - 1.0) * t * c1 +
            0.5 * (g - 1.0) * (g - 1.0) * t * t * c2 + (g - 1.0) * q * q) /
           g;
}

}  // namespace vapron
