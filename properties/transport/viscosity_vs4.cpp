// VS4, friction theory: a VS1 dilute gas with a rational correction, the VS1 initial-density
// term, and a residual viscosity that is a polynomial in the attractive, repulsive and ideal-gas
// parts of the pressure of the fluid's equation of state. Hydrogen has a form of its own with a
// hard-sphere repulsive pressure.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <string>

#include "platform/file_units.h"
#include "platform/fortran_format.h"
#include "properties/eos/api.h"
#include "properties/saturation/api.h"
#include "properties/setup/api.h"
#include "properties/setup/model_registry.h"
#include "properties/setup/setup_services.h"
#include "properties/transport/api.h"
#include "properties/transport/term_dispatch.h"
#include "properties/transport/viscosity_vs1.h"

namespace vapron {

namespace {

constexpr double kNoDensity = 1e-10;            // mol/L: no residual below it
constexpr double kHighestTemperature = 1e8;     // K: no dilute-gas term from it on
constexpr double kFiveValueVersion = 8.0;       // above it: five values a line and psi3 terms
constexpr double kCubicLineVersion = 9.0;       // from it on: the kaaa line
constexpr double kBarPerKpa = 0.01;
constexpr double kResultScale = 1000.0;         // mPa s per bar coefficients give uPa s
constexpr double kNotFinite = std::numeric_limits<double>::quiet_NaN();
constexpr int kCountsOnLine = 6;

enum Friction { kA, kR, kI, kAA, kRR, kII, kRRR, kAAA };
using FrictionCoefficients = std::array<std::array<double, kFrictionValues>, kFrictionArrays>;

std::size_t at(int k) { return static_cast<std::size_t>(k); }

// The counts line: as many leading integers as it holds, up to six; the rest stay 0.
bool read_counts(SectionReader& r, int nread, std::array<int, kCountsOnLine>& counts) {
  if (!r.ok()) return false;
  std::string line;
  if (platform::read_line(nread, line) == fortran::ReadStatus::ok) {
    for (int n = kCountsOnLine; n >= 1; --n) {
      std::array<int, kCountsOnLine> c{};
      std::array<fortran::ListItem, kCountsOnLine> items;
      for (int k = 0; k < n; ++k) items[at(k)] = &c[at(k)];
      if (fortran::read_list(std::string_view(line), std::span(items.data(), at(n))) ==
          fortran::ReadStatus::ok) {
        counts = c;
        return true;
      }
    }
  }
  return r.fail(kReaderBadLine, "error in file or premature end of file");
}

bool read_coefficient_line(SectionReader& r, std::array<double, kFrictionValues>& k, int n) {
  return n == kFrictionValues ? r.values(k[0], k[1], k[2], k[3], k[4])
                              : r.values(k[0], k[1], k[2]);
}

double file_version(int icomp) { return fluid_file_versions.file_version[icomp]; }

// The ideal-gas pressure (bar) with the gas constant of the slot's own equation of state, so
// that the repulsive and ideal-gas parts agree in the dilute gas.
double ideal_gas_pressure(int icomp, double t, double d) {
  return component_constants.gas_constant[icomp] * d * t * kBarPerKpa;
}

bool is_hydrogen(const CasNumber& cas) {
  return cas.view() == "1333-74-0" || cas.view() == "1333-74-0p";
}

// The slot becomes the preset pure component for the residual's property calls; the previous
// one comes back on every way out.
class PresetPureComponent {
 public:
  explicit PresetPureComponent(int icomp) : saved_(component_selection.preset_pure_index) {
    RESET_SAVED_STATE(icomp);
  }
  ~PresetPureComponent() { component_selection.preset_pure_index = saved_; }
  PresetPureComponent(const PresetPureComponent&) = delete;
  PresetPureComponent& operator=(const PresetPureComponent&) = delete;

 private:
  int saved_;
};

// The friction polynomial of the general form at one density.
struct FrictionTheory {
  const FrictionCoefficients& k;
  double gamma, psi1, psi2, psi3;
  bool five_values, extension;
  std::array<double, 6> kappa{};  // a, r, i, aa, rr, ii

  FrictionTheory(const FrictionCoefficients& coefficients, double tc, double t, bool newer,
                 bool cubic_extension)
      : k(coefficients),
        gamma(tc / t),
        psi1(std::exp(gamma) - 1.0),
        psi2(std::exp(gamma * gamma) - 1.0),
        psi3(std::pow(gamma, -0.25)),
        five_values(newer),
        extension(cubic_extension) {
    for (int a = kA; a <= kII; ++a) {
      const auto& c = k[at(a)];
      double sum = c[0] + c[1] * psi1 + c[2] * psi2;
      if (five_values) sum += c[3] * psi3;
      kappa[at(a)] = sum * (a <= kI ? gamma : gamma * gamma * gamma);
    }
  }

  double value(double pr, double pa, double pid) const {
    const double dr = pr - pid;
    const auto& rrr = k[kRRR];
    const auto& aaa = k[kAAA];
    double f = kappa[kA] * pa + kappa[kAA] * pa * pa + kappa[kI] * pid + kappa[kII] * pid * pid +
               kappa[kR] * dr + kappa[kRR] * dr * dr + rrr[0] * gamma * gamma * pr * pr * pr;
    if (extension)
      f += (rrr[0] + rrr[1] * psi1 + rrr[2] * psi2 + rrr[3] * psi3) * pr * pr * pr *
               std::pow(gamma, rrr[4]) +
           (aaa[0] + aaa[1] * psi1 + aaa[2] * psi2) * pa * pa * pa * std::pow(gamma, aaa[4]);
    return f;
  }
};

// The general form at (t, d) of the slot whose composition is x; p in bar.
double general_form(int icomp, double t, double d, const double* x, double p) {
  const double tc = component_constants.tcrit[icomp];
  const double version = file_version(icomp);
  const bool newer = version > kFiveValueVersion;
  // Methane's correlation predates the cubic extension.
  const bool extension =
      newer && component_cas_numbers.cas_number[icomp].view() != "74-82-8";
  const FrictionTheory f(viscosity_model_data.friction_coefficients[icomp], tc, t, newer,
                         extension);
  // At density dd with pressure pp (bar): the repulsive part from T dP/dT.
  const auto at_density = [&](double dd, double pp) {
    double dpdt = 0.0;
    DP_DT_TDX(t, dd, x, dpdt);
    const double pr = t * dpdt * kBarPerKpa;
    return f.value(pr, pp - pr, ideal_gas_pressure(icomp, t, dd));
  };
  if (t <= tc) {
    double ps = 0.0, dl = 0.0, dv = 0.0;
    std::array<double, kMaxComponents> xl{}, xv{};
    int ierr = 0;
    ErrorText herr;
    SATT(t, x, 1, ps, dl, dv, xl.data(), xv.data(), ierr, herr);
    // Inside the dome the friction value runs linearly in density between the saturated
    // phases; a failed saturation call leaves the single-phase form.
    if (ierr <= 0 && dv < d && d < dl) {
      const double fl = at_density(dl, ps * kBarPerKpa);
      const double fv = at_density(dv, ps * kBarPerKpa);
      return kResultScale * (fl - (dl - d) / (dl - dv) * (fl - fv));
    }
  }
  return kResultScale * at_density(d, p);
}

// Normal and para hydrogen: hard-sphere repulsive pressure, no two-phase handling.
double hydrogen_form(int icomp, double t, double d, double p) {
  const FrictionCoefficients& k = viscosity_model_data.friction_coefficients[icomp];
  const bool para = component_cas_numbers.cas_number[icomp].view() == "1333-74-0p";
  const double tr = t / component_constants.tcrit[icomp];
  const double phi0 = 1.0 / tr - 1.0;
  const double phi1 = std::exp(1.0 / tr - 1.0) - 1.0;
  const double phi2 = std::exp(1.0 / (tr * tr) - 1.0) - 1.0;
  const double phi3 = std::exp(1.0 / (tr * tr * tr) - 1.0) - 1.0;
  const auto sum = [&](Friction a) {
    const auto& c = k[at(a)];
    return c[0] + c[1] * phi1 + c[2] * phi2 + c[3] * phi3 + c[4] * phi0;
  };
  const double tr3 = tr * tr * tr;
  const double ka = sum(kA) / tr, kaa = sum(kAA) / tr, kr = sum(kR) / tr, krr = sum(kRR) / tr;
  const double krrr = sum(kRRR) / tr3;
  const double kaaa = (para ? 3.847822062975274e-09 : 9.750655931493327e-11) * phi2 / tr3;

  const double theta = t / 30.41;
  const double sigma = 0.925000011920929 * 2.97e-10 *
                       (1.0 + 0.43781420588493347 * theta + 0.009951897896826267 * theta * theta) /
                       (1.0 + 0.4745557904243469 * theta + 0.013387169688940048 * theta * theta);
  const double xi = 1000.0 * d * 0.5235987755982984 * 6.02214179e23 * sigma * sigma * sigma;
  const double free = 1.0 - xi;
  if (free == 0.0) return kNotFinite;
  const double pid = ideal_gas_pressure(icomp, t, d);
  const double hard_sphere = (1.0 + xi + xi * xi - xi * xi * xi) / (free * free * free);
  // Quantum correction of the hard-sphere pressure.
  const double quantum = 6.62606896e-34 / std::sqrt(2.903543832540453e-49 * t) * xi *
                         4.242640687119286 * (1.0 + xi - 0.5 * xi * xi) /
                         (free * free * free * free * 100.0 * sigma);
  const double pr = (hard_sphere + quantum) * pid;
  const double pa = p - pr;
  return ka * pa + kaa * pa * pa + kaaa * pa * pa * pa + kr * (pr - pid) + krr * pr * pr +
         krrr * pr * pr * pr;
}

}  // namespace

void SETVS4(int nread, int icomp, const CasNumber& hcasno, int& ierr, ErrorText& herr) {
  SectionReader r("SETVS4", nread, hcasno, ierr, herr);
  if (!r.usable()) return;
  ViscositySlot s = ViscositySlot::load(icomp);
  s.dilute_extra_counts = {};
  std::array<int, kCountsOnLine> c{};
  if (!r.limits(s.tmin, s.tmax, s.pmax, s.dmax) || !read_counts(r, nread, c) ||
      !read_dilute_block(r, s, c[0]))
    return;
  // Without a dilute-gas block its corrections are not read and count nothing.
  if (c[0] > 0) {
    for (int b = 1; b < kCountsOnLine; ++b) {
      if (!read_two_value_rows(r, s, c[at(b)], "dilute-gas correction terms")) return;
      s.dilute_extra_counts[at(b - 1)] = c[at(b)];
    }
  }
  if (!read_initial_density_block(r, s)) return;
  const double version = SlotArray<double>::valid(icomp) ? file_version(icomp) : 0.0;
  const int per_line = version > kFiveValueVersion ? kFrictionValues : 3;
  for (int a = kA; a <= kRRR; ++a)
    if (!read_coefficient_line(r, s.friction[at(a)], per_line)) return;
  if (version >= kCubicLineVersion) {
    if (!read_coefficient_line(r, s.friction[kAAA], kFrictionValues)) return;
  } else {
    s.friction[kAAA].fill(0.0);
  }
  if (!r.code(s.enhancement_code)) return;
  s.store(icomp);
}

double VS4_DILUTE(int icomp, double t, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  if (!SlotArray<int>::valid(icomp)) return 0.0;
  const ViscosityModelData& v = viscosity_model_data;
  const int n = v.dilute_term_count[icomp];
  if (n < 1 || t >= kHighestTemperature) return 0.0;
  const int na = v.dilute_extra_counts[icomp][0], nb = v.dilute_extra_counts[icomp][1];
  double s = 0.0;
  bool ok = dilute_sum(icomp, t, s) && na >= 0 && nb >= 0 && n + na + nb <= kViscosityMaxRows;
  if (ok) {
    const double tstar = t / v.dilute_reducing_temperature[icomp];
    const ViscosityRowTable& rows = v.viscosity_terms[icomp];
    const auto power_sum = [&](int first, int count) {
      double sum = 0.0;
      for (int k = first; k < first + count; ++k)
        sum += rows[at(k)][0] * std::pow(tstar, rows[at(k)][1]);
      return sum;
    };
    if (na > 0) s *= power_sum(n, na);
    if (nb > 0) {
      const double den = power_sum(n + na, nb);
      ok = den != 0.0;
      s /= den;
    }
  }
  const double eta0 = ok ? s * v.dilute_reducing_viscosity[icomp] : kNotFinite;
  if (!std::isfinite(eta0))
    return term_failure("VS4_DILUTE", "dilute-gas viscosity", t, -1.0, ierr, herr);
  return eta0;
}

double VS4_RESIDUAL(int icomp, double t, double d, int& ierr, ErrorText& herr) {
  constexpr std::string_view kName = "VS4_RESIDUAL", kWhat = "residual viscosity";
  ierr = 0;
  herr.blank();
  if (d < kNoDensity) return 0.0;
  // The pressures come from a composition, which names components 1..20 only.
  if (icomp < 1 || icomp > kMaxComponents)
    return term_failure(kName, kWhat, t, d, ierr, herr,
                        "friction theory needs a component of the setup; icomp =" +
                            fortran::i3(icomp));
  const PresetPureComponent preset(icomp);
  std::array<double, kMaxComponents> x{};
  x[at(icomp - 1)] = 1.0;
  double p = 0.0;
  PRESSURE_TDX(t, d, x.data(), p);
  p *= kBarPerKpa;
  const double eta = is_hydrogen(component_cas_numbers.cas_number[icomp])
                         ? hydrogen_form(icomp, t, d, p)
                         : general_form(icomp, t, d, x.data(), p);
  if (!std::isfinite(eta)) return term_failure(kName, kWhat, t, d, ierr, herr);
  return eta;
}

void install_viscosity_vs4() {
  installed::setup_services.viscosity[4] = SETVS4;
  installed::transport_term_table.viscosity[4] = {VS4_DILUTE, VS1_INITIAL_DENSITY, VS4_RESIDUAL};
}

}  // namespace vapron
