// The helium and hydrogen forms of the TC0 model: helium from the section's sums with a
// scaled near-critical term, hydrogen from a low-temperature form with the section's
// coefficients and a built-in table above 70 K, blended between 70 and 90 K.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "properties/eos/api.h"
#include "properties/transport/api.h"
#include "properties/transport/conductivity_model_data.h"
#include "properties/transport/conductivity_tc0.h"

namespace vapron {

namespace {

constexpr double kSmall = 1e-12;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::size_t at(int k) { return static_cast<std::size_t>(k); }

const ConductivityModelData& data() { return conductivity_model_data; }

// Column c of term k of slot i, both counted from 1.
double term(int i, int k, int c) { return data().term_values[i][at(k - 1)][at(c - 1)]; }

int count(int i, int n, int first) {
  return std::clamp(data().term_counts[i][at(n - 1)], 0, kConductivityMaxTerms - first);
}

// ---- helium ----

// kappa of the scaled equation near the critical point of helium-4, blended with the equation
// of state's value over the ellipse w < 1.
double helium_compressibility(double kappa, double dts, double drs, double w, double rho) {
  // On the critical isochore the scaled form has no value; the equation of state answers.
  if (drs == 0.0) return kappa;
  const double x = dts / std::pow(drs, 2.8137310073157007);
  const double y = (x + 0.392) / 0.392;
  const double p = std::pow(y, 0.7108);
  const double q = 1.0 + 0.27156 * p;
  const double s = std::pow(q, 0.24521665728756317);
  const double h =
      12.2496144 * s * y -
      x * (2.8461 * s / 0.392 + 0.1742999999999999 * (1.9716502959183673 * p * s / q)) / 0.3554;
  return w * kappa +
         (1.0 - w) * std::pow(69.158 / rho, 2) / (std::pow(drs, 3.3040000000000003) * h * 227460.0);
}

double helium_critical_term(int i, double t, double d) {
  const double rho = component_constants.wmas[i] * d;
  double dpdd = 0.0;
  DP_DRHO_COMPONENT(i, t, d, dpdd);
  double kappa = d > 0.0 ? 1.0 / (1000.0 * d * dpdd) : 0.0;
  const double dts = std::abs(t - 5.18992) / 5.18992;
  const double drs = std::abs(rho - 69.158) / 69.158;
  const double w = std::pow(dts / 0.2, 2) + std::pow(4.0 * drs, 2);
  if (w < 1.0 && d > 0.0) kappa = helium_compressibility(kappa, dts, drs, w, rho);
  if (!(kappa >= 0.0) || !(rho > 0.0)) return 0.0;
  double eta = 0.0;
  int ierr = 0;
  ErrorText herr;
  PURE_FLUID_VISCOSITY(i, t, d, eta, ierr, herr);
  // Without a viscosity the term has no value, and the caller reports it.
  if (!(eta > 0.0)) return kNaN;
  eta /= 1e6;
  double dpdt = 0.0;
  DP_DT_COMPONENT(i, t, d, dpdt);
  const double pt = 1000.0 * dpdt;
  return 1.2924514424609265e-16 * std::exp(-18.66 * dts * dts - 4.25 * std::pow(drs, 4)) * pt * pt *
         t * t * std::sqrt(kappa) / (rho * eta);
}

// ---- hydrogen: the slot's pressure and its liquid density at a pressure ----

// Slot i as a composition of the setup (slots 1..20 only).
std::array<double, kMaxComponents> slot_alone(int i) {
  std::array<double, kMaxComponents> z{};
  z[at(i - 1)] = 1.0;
  return z;
}

// The pressure of slot i's fluid; a reference-fluid slot (0 or below) by its own equation.
double slot_pressure(int i, double t, double d) {
  if (i >= 1) {
    double p = 0.0;
    PRESSURE_TDX(t, d, slot_alone(i).data(), p);
    return p;
  }
  double tred = 0.0, dred = 0.0;
  REDUCING_PARAMETERS_COMPONENT(i, tred, dred);
  const double r = component_constants.gas_constant[i] > 0.0 ? component_constants.gas_constant[i]
                                                             : current_gas_constant.r;
  return d * r * t * (1.0 + RESIDUAL_HELMHOLTZ_COMPONENT(i, 0, 1, tred / t, d / dred));
}

// The liquid density of slot i at (t, p), for a state at density d whose pressure is at least
// p. Where no density is found the state's own density stays.
double slot_liquid_density(int i, double t, double p, double d) {
  double dl = d;
  if (i >= 1) {
    int ierr = 0;
    ErrorText herr;
    TPRHO(t, p, slot_alone(i).data(), 1, 0, dl, ierr, herr);
    return ierr == 0 && dl > 0.0 ? dl : d;
  }
  // Newton from the denser side: the liquid isotherm is convex, so the steps stay above the
  // root.
  constexpr int kMaxSteps = 100;
  for (int k = 0; k < kMaxSteps; ++k) {
    double dpdd = 0.0;
    DP_DRHO_COMPONENT(i, t, dl, dpdd);
    if (!(dpdd > 0.0)) return d;
    const double step = (slot_pressure(i, t, dl) - p) / dpdd;
    dl -= step;
    if (!(dl > 0.0) || !std::isfinite(dl)) return d;
    if (std::abs(step) <= 1e-12 * dl) return dl;
  }
  return d;
}

// The density at which a hydrogen form is evaluated: the state's, or the liquid density at a
// cap when the state's pressure reaches it.
double capped_density(int i, double t, double d, double cap_kpa) {
  return slot_pressure(i, t, d) >= cap_kpa ? slot_liquid_density(i, t, cap_kpa, d) : d;
}

// The built-in table: T(k) = 70 + 10 (k - 1) K, conductivities A and B in W/(m K), held as
// the single-precision numbers they were published as.
constexpr int kTableRows = 35;
constexpr std::array<float, kTableRows> kTableA = {
    0.0505f, 0.0568f, 0.0632f, 0.0695f, 0.0763f, 0.0829f, 0.0896f, 0.0962f, 0.1026f,
    0.1092f, 0.1157f, 0.1220f, 0.1282f, 0.1342f, 0.1401f, 0.1458f, 0.1514f, 0.1569f,
    0.1622f, 0.1674f, 0.1725f, 0.1774f, 0.1823f, 0.1870f, 0.1917f, 0.1962f, 0.2012f,
    0.2061f, 0.2110f, 0.2158f, 0.2203f, 0.2250f, 0.2295f, 0.2340f, 0.2380f};
constexpr std::array<float, kTableRows> kTableB = {
    0.0529f, 0.0617f, 0.0714f, 0.0816f, 0.0924f, 0.1028f, 0.1125f, 0.1213f, 0.1294f,
    0.1365f, 0.1427f, 0.1482f, 0.1530f, 0.1574f, 0.1614f, 0.1651f, 0.1687f, 0.1723f,
    0.1758f, 0.1793f, 0.1828f, 0.1863f, 0.1899f, 0.1935f, 0.1972f, 0.2010f, 0.2048f,
    0.2088f, 0.2129f, 0.2169f, 0.2208f, 0.2249f, 0.2290f, 0.2330f, 0.2370f};

double table_temperature(int k) { return 70.0 + 10.0 * k; }  // k counted from 0

}  // namespace

double HELIUM_CONDUCTIVITY(int icomp, double t, double d) {
  const int n1 = count(icomp, 1, 0);
  const int n3 = count(icomp, 3, n1);
  const double tr = t / data().reducing_temperature[icomp];
  double s = 0.0;
  for (int k = 2; k <= n1; ++k) s += term(icomp, k, 1) * std::pow(tr, term(icomp, k, 2));
  const double lambda0 = term(icomp, 1, 1) * std::pow(tr, term(icomp, 1, 2)) * std::exp(s);
  const double tau = std::cbrt(tr);
  const double dr = d / data().reducing_density[icomp];
  double dlambda = 0.0;
  for (int k = n1 + 1; k <= n1 + n3; ++k) {
    const double t4 = term(icomp, k, 4);
    const double g = std::abs(t4) >= kSmall && std::abs(dr) >= kSmall ? t4 * std::log(dr) : 1.0;
    dlambda +=
        term(icomp, k, 1) * std::pow(tau, term(icomp, k, 2)) * std::pow(dr, term(icomp, k, 3)) * g;
  }
  const double lambdac = t >= 3.5 && t <= 12.0 ? helium_critical_term(icomp, t, d) : 0.0;
  return (lambda0 + dlambda + lambdac) * data().reducing_conductivity[icomp];
}

double HYDROGEN_DILUTE(int icomp, double t) {
  double s = 0.0;
  for (int k = 1; k <= 9; ++k) s += term(icomp, k, 1) * std::pow(t, (k - 4) / 3.0);
  return 100.0 * s;
}

double HYDROGEN_HIGH_T_EXCESS(double d, double t) {
  return 0.0015843 * d + (3.8611e-5 + 1.0664e-8 * t) * (std::exp(2.1 * std::pow(d, 0.36)) - 1.0);
}

double HYDROGEN_LOW_T_EXCESS(int icomp, double d, double t) {
  if (d <= 0.0) return 0.0;
  if (t > 80.0 || d < 0.001) return HYDROGEN_HIGH_T_EXCESS(d, t);
  const auto h = [icomp](int k) { return term(icomp, k, 1); };
  const double th = (d - h(18)) / h(18);
  const double u = th < 1000.0 ? std::pow(d, th) : 0.0;
  const double base = h(11) + h(16) / t;
  const double x = base + (h(13) + h(15) * std::pow(t, -1.5)) * std::pow(d, 0.1) +
                   u * (h(12) + h(17) / t + h(14) / (t * t));
  return x < 3000.0 ? (std::exp(x) - std::exp(base)) / 10.0 : 0.0;
}

double HYDROGEN_LOW_T_RIDGE(double d, double t) {
  const double a =
      0.138 * (d - 15.556 - 0.008228999562561512 * std::pow(std::abs(t - 32.938), 1.5));
  return std::max(0.0, 1000.0 * (0.00635363 - 5.863e-5 * t) * std::exp(-a * a));
}

double HYDROGEN_DENSITY_SHIFT(double d, double d_eval, double lambda) {
  return lambda * std::exp(0.041758537 * (d - d_eval));
}

double HYDROGEN_HIGH_T_RIDGE(double d, double t) {
  if (!(t > 77.0 && t < 108.35658264160156)) return 0.0;
  const double a = 0.138 * (d - 15.556 + 0.008229 * std::pow(t - 32.938, 1.5));
  return (0.00635363 - 5.863e-5 * t) * std::exp(-a * a);
}

double HYDROGEN_HIGH_T_FORM(int icomp, double d, double t) {
  int row = 0;
  while (row < kTableRows && table_temperature(row) <= t) ++row;
  double a = 0.0, b = 0.0;
  if (row == kTableRows) {
    a = 0.238 + 0.0045 * (t - 410.0) / 10.0;
    b = 0.237 + 0.004 * (t - 410.0) / 10.0;
  } else {
    // Below the first row (not reached from the form) the first interval is extended.
    const int lo = std::max(row - 1, 0), hi = lo + 1;
    const double f = (t - table_temperature(lo)) / 10.0;
    a = kTableA[at(lo)] + f * (double{kTableA[at(hi)]} - double{kTableA[at(lo)]});
    b = kTableB[at(lo)] + f * (double{kTableB[at(hi)]} - double{kTableB[at(lo)]});
  }
  return (0.9715160001069307 + 7.058800110826269e-05 * t) * a +
         (term(icomp, 10, 1) - 0.25) * (b - a) / 0.75 +
         (3.861103193e-05 + 1.066433014e-07 * t) *
             (std::exp(2.0999999046325684 * std::pow(d, 0.36000001430511475)) - 1.0) +
         HYDROGEN_HIGH_T_RIDGE(d, t) + 0.001584312604 * d;
}

double HYDROGEN_CONDUCTIVITY(int icomp, double t, double d) {
  const auto shifted = [d](double d_eval, double lambda) {
    return d > 0.0 ? HYDROGEN_DENSITY_SHIFT(d, d_eval, lambda) : lambda;
  };
  double low = 0.0;
  if (t <= 90.0) {
    const double dl = capped_density(icomp, t, d, 12000.0);
    low = shifted(dl, HYDROGEN_DILUTE(icomp, t) + 1000.0 * HYDROGEN_LOW_T_EXCESS(icomp, dl, t) +
                          HYDROGEN_LOW_T_RIDGE(dl, t)) /
          1000.0;
    if (t < 70.0) return low;
  }
  const double dh = capped_density(icomp, t, d, 60000.0);
  const double high = shifted(dh, HYDROGEN_HIGH_T_FORM(icomp, dh, t));
  if (t > 90.0) return high;
  const double w = (t - 70.0) / 20.0;
  return w * high + (1.0 - w) * low;
}

}  // namespace vapron
