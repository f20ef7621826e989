// Static dielectric constant: the component forms DE1 to DE4, the mixture at a common reduced
// density, and the reader of the "DE " section.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/fortran_format.h"
#include "properties/eos/api.h"
#include "properties/setup/api.h"
#include "properties/setup/input_checks.h"
#include "properties/setup/model_registry.h"
#include "properties/setup/setup_services.h"
#include "properties/transport/api.h"
#include "properties/transport/dielectric_model.h"
#include "properties/transport/transport_support.h"

namespace vapron {
namespace {

// Computes static dielectric constants from term tables kept per slot in thread-local storage.
// SETDE fills a slot from its data section; DIELECTRIC_CONSTANT_COMPONENT then picks a form by the
// slot's model code and evaluates the stored term groups. DE hands a pure composition straight to
// that routine, but for a mixture it evaluates the components at one common reduced density and
// combines the results by volume fraction. DE has no error argument, so its callers see a failure
// in the value alone: a marker constant, or 0 where a form or the mixture rule gives no result.
constexpr double kNotComputed = NotAvailableValues::nth(9);
constexpr double kUnknownMixtureRule = -9999000.0;
constexpr double kZeroDensity = 1e-12;
constexpr double kExponentTolerance = 1e-20;
constexpr int kGroups = 3;
constexpr int kSkippedLines = 2;

// The molecular constants of the water form: N_A mu^2 1000, eps0 k, N_A alpha 1000, 3 eps0.
constexpr double kDipoleTerm = 2.268842651465148e-32;
constexpr double kPermittivityBoltzmann = 1.2224605243043588e-34;
constexpr double kPolarisabilityTerm = 9.852215641199998e-14;
constexpr double kThreePermittivity = 2.6562563451e-11;

std::size_t at(int k) { return static_cast<std::size_t>(k); }

void set_error(int number, const std::string& text, int& ierr, ErrorText& herr) {
  ierr = number;
  herr.assign(text + message_characters.null_char);
  ERROR_MESSAGE_TIDY(ierr, herr);
}

// Sum over one term group of slot icomp of term(c1, c2, c3, c4).
template <class Term>
double group_sum(int icomp, int group, Term term) {
  const DielectricData& dd = dielectric_data;
  const auto& counts = dd.de_term_counts[icomp];
  // The groups lie one after another in a single row, so a group starts after the counts before
  // it: with counts 4, 2, 3, group 1 covers indices 4 and 5. A negative count adds nothing, and
  // the cap on the end index keeps the sum inside the table.
  int first = 0;
  for (int g = 0; g < group; ++g) first += std::max(counts[at(g)], 0);
  const int last = std::min(first + std::max(counts[at(group)], 0), kDielectricMaxTerms);
  double s = 0.0;
  for (int k = first; k < last; ++k) {
    const DielectricTerm& c = dd.de_terms[icomp][at(k)];
    s += term(c[0], c[1], c[2], c[3]);
  }
  return s;
}

// The Clausius-Mossotti ratio S turned into the dielectric constant.
double from_ratio(double s) { return (1.0 + 2.0 * s) / (1.0 - s); }
// The same for the Kirkwood-type sum of DE4 and of the mixture rule.
double from_kirkwood(double s) { return (1.0 + 9.0 * s + 3.0 * std::sqrt(1.0 + 9.0 * s * s + 2.0 * s)) / 4.0; }

double form_de1(int icomp, double t, double d, double theta, double delta) {
  std::array<double, kMaxComponents> z{};
  z[at(icomp - 1)] = 1.0;
  double p = 0.0;
  PRESSURE_TDX(t, d, z.data(), p);
  // The factor 1000 brings the pressure to the MPa of the reducing pressure. A negative pressure
  // has no real power for a fractional c4, so the form ends with 0, which DE takes as no value.
  const double pi = p / 1000.0 / dielectric_data.de_reducing_pressure[icomp];
  if (pi < 0.0) return 0.0;
  const auto term = [&](double c1, double c2, double c3, double c4) {
    return c1 * std::pow(theta, c2) * std::pow(delta, c3) * std::pow(pi, c4);
  };
  const double s =
      group_sum(icomp, 0, term) + std::log(1.0 + 1.0 / theta) * group_sum(icomp, 1, term);
  return from_ratio(s);
}

double form_de2(int icomp, double t, double d, double delta) {
  const double tau = dielectric_data.de_reducing_temperature[icomp] / t;
  double g = 1.0 + group_sum(icomp, 0, [&](double c1, double c2, double c3, double) {
               return c1 * std::pow(tau, c2) * std::pow(delta, c3);
             });
  bool below = false;
  // A term divides by (T/c2 - 1)^c4 and needs T above its c2: T = 200 with c2 = 250 gives a base
  // of -0.2. Once raised, the flag stays set, later terms add nothing and the form returns 0.
  g += group_sum(icomp, 1, [&](double c1, double c2, double c3, double c4) {
    const double v = t / c2 - 1.0;
    below = below || v <= 0.0;
    return below ? 0.0 : c1 * std::pow(delta, c3) / std::pow(v, c4);
  });
  if (below) return 0.0;
  const double a = kDipoleTerm * d * g / (kPermittivityBoltzmann * t);
  const double b = kPolarisabilityTerm * d / kThreePermittivity;
  return (1.0 + a + 5.0 * b + std::sqrt((10.0 * a + 18.0 + 9.0 * b) * b + 9.0 + 2.0 * a + a * a)) /
         (4.0 - 4.0 * b);
}

// c1 base^c2 delta^c3, with exponents 0 and 1 taken without raising to a power.
double shifted_term(double c1, double base, double c2, double c3, double delta) {
  if (std::abs(c2) < kExponentTolerance) return c1 * std::pow(delta, c3);
  if (std::abs(c2 - 1.0) < kExponentTolerance) return c1 * base * std::pow(delta, c3);
  // Both shifted bases change sign at the reducing temperature: theta = 0.8 makes theta - 1 equal
  // to -0.2. A fractional c2 then yields not a number, which ends as error 98.
  return c1 * std::pow(base, c2) * std::pow(delta, c3);
}

double sum_de34(int icomp, double theta, double delta) {
  double s = group_sum(icomp, 0, [&](double c1, double c2, double c3, double) {
    return c1 * std::pow(theta, c2) * std::pow(delta, c3);
  });
  s += group_sum(icomp, 1, [&](double c1, double c2, double c3, double) {
    return shifted_term(c1, theta - 1.0, c2, c3, delta);
  });
  s += group_sum(icomp, 2, [&](double c1, double c2, double c3, double) {
    return shifted_term(c1, 1.0 / theta - 1.0, c2, c3, delta);
  });
  return s;
}

}  // namespace

void install_dielectric_constant() {
  installed::setup_services.dielectric = SETDE;
}

void DIELECTRIC_CONSTANT_COMPONENT(int icomp, double t, double d, double& de, int& ierr,
                                   ErrorText& herr) {
  de = 0.0;
  ierr = 0;
  herr.blank();
  // The message heads of the component forms are those of DE.
  if (!checks::accept("DE",
                      {checks::temperature(t, 98, checks::Need::finite),
                       checks::density(d, 98, checks::Need::finite)},
                      ierr, herr)) {
    de = kNotComputed;
    return;
  }
  // The vacuum value. This test comes before the model code is looked at, so a slot without a
  // known model also gives 1 here.
  if (d < kZeroDensity) {
    de = 1.0;
    return;
  }
  // A slot number out of range gets a blank code and never indexes the tables; it falls through to
  // error 99.
  const bool component = icomp >= 1 && icomp <= kMaxComponents;
  const ModelCode code = component ? dielectric_codes.code[icomp] : ModelCode("   ");
  const DielectricData& dd = dielectric_data;
  const double theta = component ? t / dd.de_reducing_temperature[icomp] : 0.0;
  const double delta = component ? d / dd.de_reducing_density[icomp] : 0.0;
  if (code == "DE1") {
    de = form_de1(icomp, t, d, theta, delta);
  } else if (code == "DE2") {
    de = form_de2(icomp, t, d, delta);
  } else if (code == "DE3") {
    de = from_ratio(sum_de34(icomp, theta, delta));
  } else if (code == "DE4") {
    de = from_kirkwood(sum_de34(icomp, theta, delta));
  } else {
    de = kNotComputed;
    set_error(99,
              "[DE error 99] unknown dielectric constant model:  (" + std::string(code.full()) +
                  ")",
              ierr, herr);
    return;
  }
  // A vanishing denominator or a negative base under a fractional power.
  if (!std::isfinite(de)) {
    de = kNotComputed;
    set_error(98,
              "[DE error 98] dielectric constant cannot be computed at T =" +
                  fortran::g12_5(t) + " K, D =" + fortran::g12_5(d) + " mol/L",
              ierr, herr);
  }
}

void DE(double t, double d, const double* x, double& de) {
  int ierr = 0;
  ErrorText herr;
  const int i = PURE_COMPONENT_INDEX(x);
  if (i != 0) {
    DIELECTRIC_CONSTANT_COMPONENT(i, t, d, de, ierr, herr);
    return;
  }
  const ModelCode& rule = dielectric_codes.mixture_code;
  if (rule != "DEX" && rule != "DEM") {
    de = kUnknownMixtureRule;
    return;
  }
  const int nc = std::min(component_selection.nc, kMaxComponents);
  const ReducingParameters& rp = reducing_parameters;
  double v = 0.0;
  for (int j = 1; j <= nc; ++j) v += x[j - 1] / rp.rhoz[j];
  // A composition without a reduced volume, or a component that gives no value (0 from DE1
  // and DE2), has no mixture value either.
  de = 0.0;
  if (!(v > 0.0) || !std::isfinite(v)) return;
  double f = 0.0;
  for (int j = 1; j <= nc; ++j) {
    double ej = 0.0;
    // With x = 0.5 each and reducing densities 10 and 20, v is 0.05 + 0.025 = 0.075. At d = 4 the
    // components are taken at 3 and 6 mol/L, both at the reduced density 0.3.
    DIELECTRIC_CONSTANT_COMPONENT(j, t, rp.rhoz[j] * v * d, ej, ierr, herr);
    if (ierr != 0 || !(ej > 0.0)) return;
    // The weight x / (rhoz v) is a volume fraction, 2/3 and 1/3 in that example, and the weights
    // add up to 1. Dividing by ej is why a value of 0 or less has to leave before this line.
    f += x[j - 1] / (rp.rhoz[j] * v) * (ej - 1.0) * (1.0 + 2.0 * ej) / (9.0 * ej);
  }
  const double value = from_kirkwood(f);
  if (std::isfinite(value)) de = value;
}

void SETDE(int nread, int icomp, const CasNumber& hcasno, int& ierr, ErrorText& herr) {
  SectionReader r("SETDE", nread, hcasno, ierr, herr);
  double tmin = 0.0, tmax = 0.0, tr = 0.0, dr = 0.0, pr = 0.0;
  std::array<int, kDielectricCountFields> n{};
  if (!r.usable() || !r.values(tmin) || !r.values(tmax) || !r.skip(kSkippedLines) ||
      !r.values(tr, dr, pr) || !r.values(n[0], n[1], n[2], n[3], n[4], n[5]))
    return;
  for (int g = 0; g < kGroups; ++g)
    if (!r.count(n[at(g)], kDielectricMaxTerms, "terms")) return;
  const int total = n[0] + n[1] + n[2];
  if (!r.count(total, kDielectricMaxTerms, "terms")) return;
  // The section is collected in locals and stored after its last line has been read, so a section
  // that fails halfway leaves the slot's earlier coefficients whole. The count checks above keep
  // this loop within the array.
  std::array<DielectricTerm, kDielectricMaxTerms> terms{};
  for (int k = 0; k < total; ++k) {
    DielectricTerm& c = terms[at(k)];
    if (!r.values(c[0], c[1], c[2], c[3])) return;
  }
  if (!SlotArray<int>::valid(icomp)) return;
  DielectricData& dd = dielectric_data;
  dd.tmin[icomp] = tmin;
  dd.tmax[icomp] = tmax;
  dd.de_reducing_temperature[icomp] = tr;
  dd.de_reducing_density[icomp] = dr;
  dd.de_reducing_pressure[icomp] = pr;
  dd.de_term_counts[icomp] = n;
  dd.de_terms[icomp] = terms;
}

}  // namespace vapron
