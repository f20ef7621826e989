// TC3: a dilute gas from a nine-term collision sum in (epsilon/kT)^(1/3), and a background of
// an initial-density term, an exponential excess term and a critical term of its own.
#include <array>
#include <cmath>

#include "properties/eos/api.h"
#include "properties/setup/model_registry.h"
#include "properties/setup/setup_services.h"
#include "properties/transport/api.h"
#include "properties/transport/conductivity_model_data.h"
#include "properties/transport/density_excess_form.h"
#include "properties/transport/term_dispatch.h"
#include "properties/transport/transport_support.h"

namespace vapron {

namespace {

constexpr int kTc3Values = 26;
constexpr int kExponentTerm = 3;  // e3 sits in the second column of term 3

double b(int icomp, int k) {
  return conductivity_model_data.term_values[icomp][static_cast<std::size_t>(k - 1)][0];
}

// The critical term, worked in cgs units (erg, g/cm3, poise) as the correlation is.
double critical_term(int icomp, double t, double d) {
  constexpr double kBoltzmann = 1.38054e-16;  // erg/K
  constexpr double kAvogadro = 6.0225e23;
  const ComponentConstants& c = component_constants;
  const double m = c.wmas[icomp];
  double dpdd = 0.0, dpdt = 0.0, eta = 0.0;
  DP_DRHO_COMPONENT(icomp, t, d, dpdd);
  DP_DT_COMPONENT(icomp, t, d, dpdt);
  int ierr = 0;
  ErrorText herr;
  PURE_FLUID_VISCOSITY(icomp, t, d, eta, ierr, herr);
  const double pd = 1e7 * dpdd / m, pt = 1e4 * dpdt;
  const double rho = d * m / 1000.0;
  const double b26 = b(icomp, 26);
  const double den = 18.8495562 * eta / 1e5 * b(icomp, 25) *
                     std::sqrt(std::pow(b26, 5) * rho * kAvogadro * b(icomp, 2) / (m * t)) *
                     std::sqrt(kBoltzmann * t * rho * kAvogadro / m);
  // Not where dP/dD vanishes (the critical point) or turns negative (an unstable state), nor
  // where the coefficients leave no finite quotient.
  if (!(pd > 0.0)) return 0.0;
  const double lc = kBoltzmann * (t * pt) * (t * pt) / std::sqrt(rho * pd) / den;
  if (!std::isfinite(lc)) return 0.0;
  const double dr = (d - c.dcrit[icomp]) / c.dcrit[icomp];
  const double tr = (t - c.tcrit[icomp]) / c.tcrit[icomp];
  return lc * std::exp(-4.25 * std::pow(dr, 4) - 18.66 * tr * tr) / 1e5;
}

}  // namespace

void SETTC3(int nread, int icomp, const CasNumber& hcasno, int& ierr, ErrorText& herr) {
  SectionReader r("SETTC3", nread, hcasno, ierr, herr);
  if (!r.usable() || !SlotArray<int>::valid(icomp)) return;
  double tmin = 0.0, tmax = 0.0, pmax = 0.0, dmax = 0.0;
  ModelCode enhancement;
  ConductivityTermTable terms = conductivity_model_data.term_values[icomp];
  const auto value = [&](int k, int column = 0) {
    return r.values(terms[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(column)]);
  };
  if (!r.limits(tmin, tmax, pmax, dmax)) return;
  for (int k = 1; k <= kTc3Values; ++k) {
    if (!value(k)) return;
    if (k == kExponentTerm && !value(k, 1)) return;
  }
  if (!r.code(enhancement)) return;
  store_limits(conductivity_limits, icomp, tmin, tmax, pmax, dmax);
  transport_model_codes.conductivity_enhancement_code[icomp] = enhancement;
  conductivity_model_data.term_values[icomp] = terms;
}

double TC3_DILUTE(int icomp, double t) {
  const double x = std::cbrt(b(icomp, 2) / t);
  double s = 0.0;
  for (int i = 4; i <= 12; ++i) s += b(icomp, i) * std::pow(x, 7 - i);
  const double b1 = b(icomp, 1);
  const double e3 = conductivity_model_data.term_values[icomp][kExponentTerm - 1][1];
  return b(icomp, 3) * std::pow(t, e3) * s / (b1 * b1);
}

double TC3_BACKGROUND(int icomp, double t, double d) {
  if (d <= 0.0) return 0.0;
  // b13..b16 initial density, b17..b23 excess about the density b24.
  DensityExcessCoefficients c{};
  for (std::size_t k = 0; k < c.size(); ++k) c[k] = b(icomp, 13 + static_cast<int>(k));
  return density_excess_terms(c, t, d, b(icomp, 24)) + critical_term(icomp, t, d);
}

void install_conductivity_tc3() {
  installed::setup_services.conductivity[3] = SETTC3;
  TransportTermTable& table = installed::transport_term_table;
  table.conductivity[3].dilute = [](int i, double t, int&, ErrorText&) {
    return TC3_DILUTE(i, t);
  };
  table.conductivity[3].background = [](int i, double t, double d, int&, ErrorText&) {
    return TC3_BACKGROUND(i, t, d);
  };
}

}  // namespace vapron
