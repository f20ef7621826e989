// TC2: a kinetic-theory dilute gas (collision integral and ideal-gas heat capacity) with a
// rational background in density and 1/T, and TK2, the critical enhancement that the TC2
// section carries along with a viscosity form of its own.
#include <array>
#include <cmath>
#include <string>

#include "platform/fortran_format.h"
#include "properties/eos/api.h"
#include "properties/setup/api.h"
#include "properties/setup/model_registry.h"
#include "properties/setup/setup_services.h"
#include "properties/transport/api.h"
#include "properties/transport/conductivity_model_data.h"
#include "properties/transport/density_excess_form.h"
#include "properties/transport/term_dispatch.h"
#include "properties/transport/transport_support.h"

namespace vapron {

namespace {

constexpr int kTc2Values = 13;         // a1..a13: dilute gas and background
constexpr int kTc2ValuesWithTk2 = 30;  // a14..a30 follow when an enhancement is named
constexpr int kEnhancementError = 39;
// exp(-500): the damping factor stops falling there.
constexpr double kDampingFloor = 7.124576406741286e-218;

// a(k) of slot icomp, k = 1..30.
double a(int icomp, int k) {
  return conductivity_model_data.term_values[icomp][static_cast<std::size_t>(k - 1)][0];
}

double omega(int icomp, double t) {
  return COLLISION_INTEGRAL(icomp, t, a(icomp, 2), transport_model_codes.tc2_collision_code[icomp]);
}

// The dilute-gas viscosity of the form without its unit factor: a3 sqrt(T) / (Omega a1^2).
double dilute_viscosity(int icomp, double t) {
  const double a1 = a(icomp, 1);
  return a(icomp, 3) * std::sqrt(t) / (omega(icomp, t) * a1 * a1);
}

// The TK2 viscosity (Pa s): a20..a23 initial density, a24..a30 excess, about Dc.
double tk2_viscosity(int icomp, double t, double d, double dc) {
  DensityExcessCoefficients c{};
  for (std::size_t k = 0; k < c.size(); ++k) c[k] = a(icomp, 20 + static_cast<int>(k));
  return (dilute_viscosity(icomp, t) + density_excess_terms(c, t, d, dc)) * 1e-6;
}

}  // namespace

void SETTC2(int nread, int icomp, const CasNumber& hcasno, int& ierr, ErrorText& herr) {
  SectionReader r("SETTC2", nread, hcasno, ierr, herr);
  if (!r.usable() || !SlotArray<int>::valid(icomp)) return;
  double tmin = 0.0, tmax = 0.0, pmax = 0.0, dmax = 0.0;
  ModelCode collision, enhancement;
  ConductivityTermTable terms = conductivity_model_data.term_values[icomp];
  const auto read_values = [&](int first, int last) {
    for (int k = first; k <= last; ++k)
      if (!r.values(terms[static_cast<std::size_t>(k - 1)][0])) return false;
    return true;
  };
  if (!r.limits(tmin, tmax, pmax, dmax) || !r.code(collision) || !read_values(1, kTc2Values) ||
      !r.code(enhancement))
    return;
  // Any named enhancement brings the TK2 values, whether or not TK2 is the one named.
  if (enhancement != "NUL" && !read_values(kTc2Values + 1, kTc2ValuesWithTk2)) return;
  store_limits(conductivity_limits, icomp, tmin, tmax, pmax, dmax);
  transport_model_codes.tc2_collision_code[icomp] = collision;
  transport_model_codes.conductivity_enhancement_code[icomp] = enhancement;
  conductivity_model_data.term_values[icomp] = terms;
}

double TC2_DILUTE(int icomp, double t) {
  const double cp0 = IDEAL_GAS_CP_COMPONENT(icomp, t);
  const double r = current_gas_constant.r;
  const double internal = (cp0 - 2.5 * r) * (a(icomp, 4) + a(icomp, 5) * a(icomp, 2) / t);
  return 0.001 * dilute_viscosity(icomp, t) / component_constants.wmas[icomp] *
         (3.75 * r + internal);
}

double TC2_BACKGROUND(int icomp, double t, double d) {
  const auto k = [&](int i) { return a(icomp, i); };
  const double num = k(6) + k(7) / t + k(8) / (t * t) + d * (k(9) + k(10) / t + k(11) / (t * t));
  return d * num / (1.0 + d * (k(12) + k(13) / t));
}

double TK2_ENHANCEMENT(int icomp, double t, double d, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  // Values 14 to 30 exist only in a TC2 section; another model's terms are not TK2's.
  if (conductivity_codes.code[icomp] != "TC2") {
    ierr = kEnhancementError;
    herr.assign("[TCXKC error 39] critical enhancement model TK2 needs the TC2 thermal "
                "conductivity model; icomp =" +
                fortran::i3(icomp) + message_characters.null_char);
    ERROR_MESSAGE_TIDY(ierr, herr);
    return 0.0;
  }
  if (d < 1e-6) return 0.0;
  const ComponentConstants& c = component_constants;
  const double tc = c.tcrit[icomp], pc = c.pcrit[icomp], dc = c.dcrit[icomp];
  const double tau = reducing_parameters.tz[icomp] / t;
  const double delta = d / reducing_parameters.rhoz[icomp];
  const double a1 = RESIDUAL_HELMHOLTZ_COMPONENT(icomp, 0, 1, tau, delta);
  const double a2 = RESIDUAL_HELMHOLTZ_COMPONENT(icomp, 0, 2, tau, delta);
  const double a3 = RESIDUAL_HELMHOLTZ_COMPONENT(icomp, 1, 1, tau, delta);
  const double r = current_gas_constant.r;
  const double x1 = 1000.0 * r * t * (1.0 + 2.0 * a1 + a2);
  // An unstable state (dP/dD not positive) has no enhancement.
  if (x1 <= 0.0) return 0.0;
  const double xc = std::pow(1000.0 * pc * d / (dc * dc * x1), a(icomp, 16));
  const double x2 = 1000.0 * r * t * dc * (1.0 + a1 - a3);
  const double pre = a(icomp, 17) * a(icomp, 19) * x2 * x2 * xc / (1000.0 * pc);
  const double dt = std::abs(t - tc) / tc, dd = std::abs(d - dc) / dc;
  const double z = a(icomp, 14) * std::pow(dt, 4) + a(icomp, 15) * std::pow(dd, 4);
  const double damping = z > 500.0 ? kDampingFloor : std::exp(-z);
  const double lambda =
      pre * damping / (18.849555924 * a(icomp, 18) * tk2_viscosity(icomp, t, d, dc));
  // Coefficients that leave the viscosity at 0 give no enhancement rather than an infinity.
  return std::isfinite(lambda) ? lambda : 0.0;
}

void install_conductivity_tc2() {
  installed::setup_services.conductivity[2] = SETTC2;
  TransportTermTable& table = installed::transport_term_table;
  table.conductivity[2].dilute = [](int i, double t, int&, ErrorText&) {
    return TC2_DILUTE(i, t);
  };
  table.conductivity[2].background = [](int i, double t, double d, int&, ErrorText&) {
    return TC2_BACKGROUND(i, t, d);
  };
  table.enhancement[1] = TK2_ENHANCEMENT;
}

}  // namespace vapron
