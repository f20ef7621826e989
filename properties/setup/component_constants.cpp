// Constants and names of one component, the molar mass of a composition, and the conversions
// between mole and mass fractions and between molar and mass qualities. A composition that is
// one pure component converts exactly to its unit vector.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "properties/eos/api.h"
#include "properties/setup/api.h"
#include "properties/setup/input_checks.h"
#include "properties/storage.h"

namespace vapron {
namespace {

constexpr double kZeroSum = 1e-10;
constexpr double kQualityLow = -1e-8;
constexpr double kQualityHigh = 1.00000001;

int component_count() { return std::clamp(component_selection.nc, 0, kMaxComponents); }

// The slot of a component or reference fluid of the setup in effect, or none.
bool in_setup(int icomp) {
  return std::abs(icomp) <= component_selection.nc && SlotArray<double>::valid(icomp);
}

double molar_mass(int i) { return component_constants.wmas[i]; }

// from[i] * molar mass (to mass) or from[i] / molar mass (to mole), normalised to sum 1 when
// the sum is not zero. Returns the molar mass of the composition; a pure composition gives
// its unit vector.
double convert(const double* from, double* to, bool to_mass) {
  const int n = component_count();
  const int pure = PURE_COMPONENT_INDEX(from);
  if (pure != 0) {
    for (int i = 0; i < n; ++i) to[i] = 0.0;
    if (pure >= 1 && pure <= kMaxComponents) to[pure - 1] = 1.0;
    return SlotArray<double>::valid(pure) ? molar_mass(pure) : 0.0;
  }
  std::array<double, kMaxComponents> t{};
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const double m = molar_mass(i + 1);
    // A slot without a molar mass (no fluid read) adds nothing.
    t[static_cast<std::size_t>(i)] = to_mass ? from[i] * m : (m > 0.0 ? from[i] / m : 0.0);
    sum += t[static_cast<std::size_t>(i)];
  }
  const double scale = std::abs(sum) > kZeroSum ? 1.0 / sum : 1.0;
  double wmix = 0.0;
  for (int i = 0; i < n; ++i) {
    to[i] = scale * t[static_cast<std::size_t>(i)];
    wmix += molar_mass(i + 1) * to[i];
  }
  return to_mass ? sum : wmix;
}

// QMASS (to mass basis) and QMOLE: the phase compositions and molar masses first, so that
// they are valid with the warning too.
void convert_quality(bool to_mass, double q, const double* liquid, const double* vapour,
                     double& q_out, double* liquid_out, double* vapour_out, double& wliq,
                     double& wvap, int& ierr, ErrorText& herr) {
  // A quality out of range passes as the warning 19; one that is no number is its error.
  const std::string_view routine = to_mass ? "QMASS" : "QMOLE";
  if (!checks::accept(routine, {checks::quality(q, 19)}, liquid, 19, ierr, herr) ||
      !checks::accept(routine, {}, vapour, 19, ierr, herr))
    return;
  wliq = convert(liquid, liquid_out, to_mass);
  wvap = convert(vapour, vapour_out, to_mass);
  if (q < kQualityLow || q > kQualityHigh) {
    ierr = -19;
    herr.assign(std::string(to_mass ? "[QMASS" : "[QMOLE") +
                " warning 19] input quality out of range" + message_characters.null_char);
    ERROR_MESSAGE_TIDY(ierr, herr);
    q_out = q;
    return;
  }
  ierr = 0;
  herr.blank();
  q_out = to_mass ? wvap * q / ((1.0 - q) * wliq + wvap * q)
                  : (q / wvap) / ((1.0 - q) / wliq + q / wvap);
}

}  // namespace

void COMPONENT_CONSTANTS(int icomp, double& wmm, double& ttrp, double& tnbp, double& tc,
                         double& pc, double& dc, double& zc, double& acf, double& dip,
                         double& rgas) {
  const ComponentConstants& c = component_constants;
  const bool known = in_setup(icomp);
  const auto value = [&](const SlotArray<double>& field) { return known ? field[icomp] : 0.0; };
  wmm = value(c.wmas);
  ttrp = value(c.ttpn);
  tnbp = value(c.tnbp);
  tc = value(c.tcrit);
  pc = value(c.pcrit);
  dc = value(c.dcrit);
  zc = value(c.zcrit);
  acf = value(c.accen);
  dip = value(c.dipole);
  // The gas constant in effect (of the composition last evaluated), not the slot's own.
  rgas = current_gas_constant.r;
}

void COMPONENT_NAMES(int icomp, ShortName& hnam, FixedText<80>& hn80, CasNumber& hcasn) {
  if (!in_setup(icomp)) {
    hnam.assign("not defined");
    hn80.assign("not defined");
    hcasn.assign("not defined");
    return;
  }
  hnam = component_header_texts.short_name[icomp];
  hn80.assign(component_header_texts.long_name[icomp].full().substr(0, 80));
  hcasn = component_cas_numbers.cas_number[icomp];
  if (icomp >= 0) return;
  // Slot -i answers with the bare file name of component i, the fluid that uses the reference.
  hnam.blank();
  hcasn.blank();
  const std::string_view file = component_header_texts.hinpnme[-icomp].full();
  const std::size_t d = file.find_last_of("\\/");
  if (d == std::string_view::npos) {
    hn80.assign(file.substr(0, 80));
  } else {
    hn80.assign(file.substr(d + 1, 79));
  }
}

double MIXTURE_MOLAR_MASS(const double* x) {
  const int pure = PURE_COMPONENT_INDEX(x);
  if (pure != 0) return SlotArray<double>::valid(pure) ? molar_mass(pure) : 0.0;
  double sum = 0.0;
  for (int i = 1; i <= component_count(); ++i) sum += x[i - 1] * molar_mass(i);
  return sum;
}

void MOLE_TO_MASS_FRACTIONS(const double* x, double* w, double& wmix) {
  wmix = convert(x, w, true);
}

void MASS_TO_MOLE_FRACTIONS(const double* w, double* x, double& wmix) {
  wmix = convert(w, x, false);
}

void QMASS(double qmol, const double* xl, const double* xv, double& qkg, double* xlkg,
           double* xvkg, double& wliq, double& wvap, int& ierr, ErrorText& herr) {
  convert_quality(true, qmol, xl, xv, qkg, xlkg, xvkg, wliq, wvap, ierr, herr);
}

void QMOLE(double qkg, const double* xlkg, const double* xvkg, double& qmol, double* xl,
           double* xv, double& wliq, double& wvap, int& ierr, ErrorText& herr) {
  convert_quality(false, qkg, xlkg, xvkg, qmol, xl, xv, wliq, wvap, ierr, herr);
}

}  // namespace vapron
