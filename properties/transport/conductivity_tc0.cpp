// TC0: thermal-conductivity correlations built into the library, chosen by the fluid code of
// the section (which also supplies limits, reducing values and coefficient lines for most
// codes), with the section reader.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "properties/eos/api.h"
#include "properties/setup/api.h"
#include "properties/setup/model_registry.h"
#include "properties/setup/setup_services.h"
#include "properties/transport/api.h"
#include "properties/transport/conductivity_model_data.h"
#include "properties/transport/conductivity_tc0.h"
#include "properties/transport/term_dispatch.h"
#include "properties/transport/transport_support.h"
#include "properties/transport/viscosity_model_data.h"
#include "properties/transport/viscosity_vs1.h"

namespace vapron {

namespace {

// Evaluates conductivity forms built into the code, picked by a three-character fluid code, and
// reads the section that supplies that code and the coefficients. The reader parses a whole
// section into locals and only then stores it in per-slot records; the coefficient record is
// thread-local, so a section read on one thread fills only that thread's copy. TCX0HC later
// matches the stored code against a table, runs the form and turns a non-finite result into an
// error. The water form also draws on the slot's viscosity rows. The install function at the end
// registers both entry points.
constexpr int kUnknownModel = 39;

std::size_t at(int k) { return static_cast<std::size_t>(k); }

const ConductivityModelData& data() { return conductivity_model_data; }

// Column c of term k of slot i, both counted from 1.
double term(int i, int k, int c) { return data().term_values[i][at(k - 1)][at(c - 1)]; }

// Count n of slot i (1..4) as a form may use it after `first` terms: none past the table.
int terms_from(int i, int n, int first) {
  // With 30 terms already used, a stored count of 15 gives 10; a negative count gives 0.
  return std::clamp(data().term_counts[i][at(n - 1)], 0, kConductivityMaxTerms - first);
}

// A reduced difference that the integer powers of the water forms may raise to the power 0.
double away_from_zero(double v) {
  // The sign is lost: -1e-13 becomes +1e-12. To the power 0 the result is 1, and a negative power
  // stays finite.
  constexpr double kSmall = 1e-12;
  return std::abs(v) < kSmall ? kSmall : v;
}

// The reduced form sqrt(Tr) / S0 and the exponent sum S1 shared by the water conductivity and
// the water viscosity it needs: S0 = sum c Tr^-e over rows 1..n0, S1 = sum c a^int(e) b^int(f)
// over the next n1 rows, a = 1/Tr - 1 and b = Dr - 1 kept off zero.
struct WaterSums {
  double dilute = 0.0;    // sqrt(Tr) / S0
  double exponent = 0.0;  // S1
};
WaterSums water_sums(const ConductivityTermTable& rows, int n0, int n1, double tr, double dr) {
  const double a = away_from_zero(1.0 / tr - 1.0), b = away_from_zero(dr - 1.0);
  double s0 = 0.0;
  for (int k = 0; k < n0; ++k) s0 += rows[at(k)][0] / std::pow(tr, rows[at(k)][1]);
  double s1 = 0.0;
  // Exponents are truncated to whole numbers because a is negative above Tr = 1 (Tr = 2 gives
  // -0.5) and b below Dr = 1, where a fractional power would not be a number.
  for (int k = n0; k < n0 + n1; ++k)
    s1 += rows[at(k)][0] * std::pow(a, std::trunc(rows[at(k)][1])) *
          std::pow(b, std::trunc(rows[at(k)][2]));
  return {std::sqrt(tr) / s0, s1};
}

// The 1985 critical term of the water form, with the slot's own viscosity rows.
double water_critical_term(int i, double t, double d, double tr, double dr) {
  // Needs viscosity rows for the same slot, reduced by that section's own temperature and density,
  // not by those of the conductivity section.
  const ViscosityModelData& v = viscosity_model_data;
  const int nv1 = std::clamp(v.close_packed_count[i], 0, kViscosityMaxRows);
  const int nv2 = std::clamp(v.residual_power_count[i], 0, kViscosityMaxRows - nv1);
  const double dv = v.residual_reducing_density[i];
  const WaterSums mu =
      water_sums(v.viscosity_terms[i], nv1, nv2, t / v.residual_reducing_temperature[i], d / dv);
  double mu0 = mu.dilute;
  // TC0_WATER calls this only for file versions up to 8.1, so the division takes effect just for
  // versions above 8.0 and up to that limit.
  if (fluid_file_versions.file_version[i] > 8.0) mu0 /= 0.55071;
  const double mu1 = std::exp(d / dv * mu.exponent);
  double dpdt = 0.0, dpdd = 0.0;
  DP_DT_COMPONENT(i, t, d, dpdt);
  DP_DRHO_COMPONENT(i, t, d, dpdd);
  // A zero, negative or NaN derivative cannot go under the fractional power below, so the critical
  // term is dropped.
  if (!(dpdd > 0.0)) return 0.0;
  const double b = away_from_zero(dr - 1.0);
  const double dr0 = data().reducing_density[i];
  // The last factor fades the term away from Tr = 1 and Dr = 1: Tr = 1.1 alone leaves about 0.83
  // of it, Dr = 2 alone about 0.37.
  return 0.0013848 / (mu0 * mu1) * std::pow(t / dr, 2) * std::pow(dpdt / 22115.0, 2) *
         std::pow(22115.0 * dr / (dr0 * dpdd), 0.4678) * std::sqrt(dr) *
         std::exp(-18.66 * std::pow(tr - 1.0, 2) - std::pow(b, 4));
}

// ---- the fluid forms ----

// The hydrogen-isotope factor of "D2 ": single-precision constants as the form has them.
double deuterium_factor(int i, double t, double d) {
  const double tc = component_constants.tcrit[i];
  double f = 0.7071067811865475 + 0.03099999949336052 * d;
  // The ratio is 1 at the critical temperature, so the two branches meet there. Below it the 0.92
  // cap is reached near 6.87 mol/L.
  if (t >= tc) f = 0.7071067811865475 + 0.03099999949336052 * d * std::pow(tc / t, 5);
  return std::min(0.9200000166893005, f);
}

using Form = double (*)(int i, double t, double d);

struct FluidForm {
  std::string_view code;
  Form form;
};

// Isotope entries run the hydrogen or helium form on their own slot's coefficients and then scale
// the result, so their sections must use that form's term layout.
const std::array<FluidForm, 9> kForms = {{
    {"ETY", TC0_ETHYLENE},
    {"R23", TC0_R23},
    {"D2O", TC0_HEAVY_WATER},
    {"H2O", TC0_WATER},
    {"HE ", HELIUM_CONDUCTIVITY},
    {"H2 ", HYDROGEN_CONDUCTIVITY},
    {"D2 ", [](int i, double t,
               double d) { return HYDROGEN_CONDUCTIVITY(i, t, d) * deuterium_factor(i, t, d); }},
    {"T2 ",
     [](int i, double t, double d) { return HYDROGEN_CONDUCTIVITY(i, t, d) / 1.7320508075688772; }},
    {"HE3",
     [](int i, double t, double d) { return HELIUM_CONDUCTIVITY(i, t, d) / 0.8660254037844386; }},
}};

}  // namespace

double TCX0HC(int icomp, double t, double d, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  const FluidForm* found = nullptr;
  // The slot is checked before it is used as an index; an invalid slot therefore ends in the same
  // error 39 as an unknown code.
  if (SlotArray<int>::valid(icomp))
    for (const FluidForm& f : kForms)
      if (found == nullptr && transport_model_codes.tc0_fluid_code[icomp] == f.code) found = &f;
  if (found == nullptr) {
    ierr = kUnknownModel;
    herr.assign(std::string("[TCX0HC error 39] unknown thermal conductivity model specified") +
                message_characters.null_char);
    ERROR_MESSAGE_TIDY(ierr, herr);
    return 0.0;
  }
  const double tcx = found->form(icomp, t, d);
  // This also catches the NaN that the helium form returns when its near-critical term finds no
  // viscosity.
  if (!std::isfinite(tcx))
    return term_failure("TCX0HC",
                        "thermal conductivity of the built-in form " + std::string(found->code), t,
                        d, ierr, herr);
  return tcx;
}

// Takes only the molar mass from the slot, since its coefficients are in the code. The dilute sum
// runs over powers of T from -1 (k = 1) through 0 (k = 4) to 5/3 (k = 9).
double TC0_ETHYLENE(int icomp, double t, double d) {
  static constexpr std::array<double, 9> g = {-290342.3528,  468062.4952,   -189547.83215,
                                              -4826.2235392, 22434.09372,   -6620.6354818,
                                              899.37717078,  -60.559143718, 1.6370306422};
  const double rho = d * component_constants.wmas[icomp] / 1000.0;
  const double x = std::cbrt(t);
  double lambda0 = 0.0;
  for (int k = 1; k <= 9; ++k) lambda0 += g[at(k - 1)] * std::pow(x, k - 4);
  const double e = std::exp(-13.04503323 + 742.0521631 / t);
  // At zero density h is 0, so exp(h) - 1 vanishes and only the dilute sum remains.
  const double h = std::pow(rho, 0.1) * (18.214616599 - 9903.022496 * std::pow(t, -1.5)) +
                   (rho - 0.221) / 0.221 * std::sqrt(rho) *
                       (-0.30083271933 + 96.456068829 / t + 13502.56962 / (t * t));
  return (lambda0 + e * (std::exp(h) - 1.0)) / 1000.0;
}

// Coefficients sit in column 1 of terms 1 to 7. The density must stay below g1, which is both a
// divisor and the limit of g1 - d.
double TC0_R23(int icomp, double t, double d) {
  const double g1 = term(icomp, 1, 1), g2 = term(icomp, 2, 1), g3 = term(icomp, 3, 1),
               g4 = term(icomp, 4, 1), g5 = term(icomp, 5, 1), g6 = term(icomp, 6, 1),
               g7 = term(icomp, 7, 1);
  const double dd = d - data().reducing_density[icomp];
  const double dt = t - data().reducing_temperature[icomp];
  const double r = current_gas_constant.r;
  // The peak equals g7 where both differences are 0 and falls off with plain differences in mol/L
  // and K: 1 K away leaves about 0.65 of it.
  const double peak = 4.0 * g7 / ((std::exp(dd) + std::exp(-dd)) * (std::exp(dt) + std::exp(-dt)));
  return (peak + std::pow((g1 - d) / g1, g4) * (g2 + g3 * t) +
          std::pow(d / g1, g4) * g1 * g1 * g5 / (g1 - d) * std::sqrt(t) *
              std::exp(g6 * d / ((g1 - d) * r * t))) /
         1000.0;
}

double TC0_WATER(int icomp, double t, double d) {
  const double tr = t / data().reducing_temperature[icomp];
  const double dr = d / data().reducing_density[icomp];
  const int n1 = terms_from(icomp, 1, 0);
  // Only counts 1 and 3 are used, and group 3 is taken to start right after group 1, which matches
  // the stored order when count 2 is 0.
  const int n3 = terms_from(icomp, 3, n1);
  const WaterSums s = water_sums(data().term_values[icomp], n1, n3, tr, dr);
  const double x = dr * s.exponent;
  // From x = 100 on, a fixed 1e10 replaces the exponential, so a large exponent cannot overflow.
  const double l1 = x < 100.0 ? std::exp(x) : 1e10;
  double lambda2 = 0.0;
  // The density test protects the critical term, which divides by Dr.
  if (fluid_file_versions.file_version[icomp] <= 8.100000381469727 && dr > 0.0)
    lambda2 = water_critical_term(icomp, t, d, tr, dr);
  return (s.dilute * l1 + lambda2) * data().reducing_conductivity[icomp];
}

double TC0_HEAVY_WATER(int icomp, double t, double d) {
  const double tr = t / data().reducing_temperature[icomp];
  const double dr = d / data().reducing_density[icomp];
  const int n1 = terms_from(icomp, 1, 0);
  const int n3 = terms_from(icomp, 3, n1);
  double s = 0.0;
  for (int k = 1; k <= n1; ++k) s += term(icomp, k, 1) * std::pow(tr, term(icomp, k, 2));
  for (int k = n1 + 1; k <= n1 + n3; ++k) s += term(icomp, k, 1) * std::pow(dr, term(icomp, k, 2));
  // b1..b11 follow the two sums; past the table they are 0.
  std::array<double, 12> b{};
  // The array has 12 places so that b[k] keeps its number from 1. With 32 terms in the two sums,
  // only b1 to b8 fit in the table.
  for (int k = 1; k <= 11 && n1 + n3 + k <= kConductivityMaxTerms; ++k)
    b[at(k)] = term(icomp, n1 + n3 + k, 1);
  const double e1 = std::exp((b[5] + b[6] * tr) * tr);
  const double f =
      std::exp(b[7] * std::pow(dr - 1.0, 2)) + b[8] * std::exp(b[9] * std::pow(dr - b[10], 2));
  const double e2 = std::exp(b[1] * dr);
  // Is 0 from Tr = 1.1 upward and negative below, about -0.167 at Tr = 1. It drives the two smooth
  // switches in the result, which are half on near Tr = 0.88 and Tr = 1.01 and almost off above
  // 1.1.
  const double dt = tr / (1.1 + std::abs(tr - 1.1)) - 1.0;
  // Its fifth power is (Dr / 2.5)^10, so the b11 term is negligible at Dr = 1 and reaches 63 % of
  // its full size at Dr = 2.5.
  const double q = std::pow(dr / 2.5, 2);
  return data().reducing_conductivity[icomp] *
         (s + b[2] * (1.0 - e2) + b[11] * std::pow(e1, 1.2) * (1.0 - std::exp(-std::pow(q, 5))) +
          b[3] * e1 * f *
              (1.0 + f * f *
                         (b[4] * std::pow(e1, 4) / (1.0 + std::exp(60.0 * dt + 20.0)) +
                          3.5 * f / (1.0 + std::exp(100.0 * dt + 15.0)))));
}

void READ_TC0_BLOCK(int nread, int icomp, const CasNumber& hcasno, int& ierr, ErrorText& herr) {
  SectionReader r("READ_TC0_BLOCK", nread, hcasno, ierr, herr);
  if (!r.usable() || !SlotArray<int>::valid(icomp)) return;
  double tmin = 0.0, tmax = 0.0, pmax = 0.0, dmax = 0.0;
  double tr0 = 0.0, dr0 = 0.0, lr0 = 0.0;
  ModelCode fluid, enhancement;
  FourCounts n{};
  // Terms the section does not give are 0, not what an earlier section left.
  ConductivityTermTable terms{};
  std::array<int, kConductivityMaxTerms> flags{};
  if (!r.limits(tmin, tmax, pmax, dmax) || !r.code(fluid) || !r.values(n[0], n[1], n[2], n[3]))
    return;
  int m = 0;
  // Each count is checked before it is added, and the total again afterwards: 25 and 25 pass
  // singly, but their sum of 50 does not fit the 40 rows.
  for (int k : n) {
    if (!r.count(k, kConductivityMaxTerms, "terms")) return;
    m += k;
  }
  if (!r.count(m, kConductivityMaxTerms, "terms")) return;
  // A section without terms has no reducing line, and its reducing values are stored as 0.
  if (m > 0 && (!r.values(tr0, dr0, lr0) || !read_conductivity_terms(r, terms, 0, m, 4, &flags)))
    return;
  if (!r.code(enhancement)) return;

  // Nothing is stored before this point, so a section that fails to parse leaves the slot's
  // earlier model whole.
  ConductivityModelData& c = conductivity_model_data;
  store_limits(conductivity_limits, icomp, tmin, tmax, pmax, dmax);
  c.term_counts[icomp] = n;
  c.reducing_temperature[icomp] = tr0;
  c.reducing_density[icomp] = dr0;
  c.reducing_conductivity[icomp] = lr0;
  c.term_values[icomp] = terms;
  c.term_flags[icomp] = flags;
  transport_model_codes.tc0_fluid_code[icomp] = fluid;
  transport_model_codes.conductivity_enhancement_code[icomp] = enhancement;
}

void install_conductivity_tc0() {
  // Index 0 is the TC0 reader. The evaluator is registered as one whole conductivity, unlike TC1,
  // which registers dilute and background parts separately.
  installed::setup_services.conductivity[0] = READ_TC0_BLOCK;
  installed::transport_term_table.tc0_whole = TCX0HC;
}

}  // namespace vapron
