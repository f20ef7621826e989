// TC5: the Chung estimation method from five molecular parameters (size, energy, acentric
// factor, dipole and association parameters), and TC6, a code that the file format accepts but
// that has no model.
#include <array>
#include <cmath>
#include <span>
#include <string>

#include "properties/eos/api.h"
#include "properties/setup/api.h"
#include "properties/setup/model_registry.h"
#include "properties/setup/setup_services.h"
#include "properties/transport/api.h"
#include "properties/transport/conductivity_model_data.h"
#include "properties/transport/term_dispatch.h"
#include "properties/transport/transport_support.h"

namespace vapron {

namespace {

enum Parameter : std::size_t { kSize, kEnergy, kAcentric, kDipole, kAssociation };

// The method's own gas constant, whatever fluid was evaluated last.
constexpr double kR = 8.314472;

// B(i) = e0 + e1 w + e2 mu^4 + e3 k.
struct Coefficients {
  double e0, e1, e2, e3;
};
constexpr std::array<Coefficients, 7> kB = {{
    {2.41657, 0.74824, -0.91858, 121.721},
    {-0.50924, -1.50936, -49.9912, 69.9834},
    {6.61069, 5.62073, 64.7599, 27.0389},
    {14.5425, -8.91387, -5.63794, 74.3435},
    {0.79274, 0.82019, -0.69369, 6.31734},
    {-5.8634, 12.8005, 9.58926, -65.5292},
    {81.171, 114.158, -60.841, 466.775},
}};

// The correlation's constants come in two roundings, one for each term; the terms keep theirs.
struct PsiConstants {
  double temperature_factor, beta_w, alpha2, z;
};
constexpr PsiConstants kDiluteConstants = {1.2593, 0.7109, 0.2828800082206726, 0.26665};
constexpr PsiConstants kBackgroundConstants = {1.2592999935150146, 0.7109000086784363, 0.28288,
                                               0.26664999127388};

// What both terms take of the slot at T: the ideal-gas cv and the dilute-gas viscosity (Pa s),
// each evaluated with the method's gas constant in effect. The caller's gas constant is put
// back afterwards.
struct DiluteState {
  double cv0 = 0.0, eta0 = 0.0;
};
DiluteState dilute_state(int icomp, double t) {
  const double saved = current_gas_constant.r;
  current_gas_constant.r = kR;
  DiluteState s;
  double cp0 = 0.0;
  HEAT_CAPACITIES_COMPONENT(icomp, t, 0.0, s.cv0, cp0);
  int ierr = 0;
  ErrorText herr;
  ETAK0(icomp, t, s.eta0, ierr, herr);
  s.eta0 *= 1e-6;
  current_gas_constant.r = saved;
  return s;
}

// The internal-degree factor psi and the reduced temperature of parameters p.
struct Psi {
  double tr, psi;
};
Psi psi_factor(const Tc5Parameters& p, double t, double cv0, const PsiConstants& k) {
  const double tr = t / (k.temperature_factor * p[kEnergy]);
  const double alpha = cv0 / kR - 1.5;
  const double w = p[kAcentric];
  const double beta = 0.7862 - k.beta_w * w + 1.3168 * w * w;
  const double z = 2.0 + 10.5 * tr * tr;
  return {tr, 1.0 + alpha * (0.215 + k.alpha2 * alpha - 1.061 * beta + k.z * z) /
                        (0.6366 + beta * z + 1.061 * alpha * beta)};
}

double dilute(int icomp, double t, const DiluteState& s) {
  const Psi p = psi_factor(conductivity_model_data.tc5_parameters[icomp], t, s.cv0,
                           kDiluteConstants);
  return 3.75 * p.psi * s.eta0 * kR / (component_constants.wmas[icomp] / 1000.0);
}

}  // namespace

void SETTC5(int nread, int icomp, const CasNumber& hcasno, int& ierr, ErrorText& herr) {
  SectionReader r("SETTC5", nread, hcasno, ierr, herr);
  if (!r.usable() || !SlotArray<int>::valid(icomp)) return;
  ConductivityModelData& m = conductivity_model_data;
  double tmin = 0.0, tmax = 0.0, pmax = 0.0, dmax = 0.0;
  Tc5Parameters p{};
  int n = 0;
  if (!r.limits(tmin, tmax, pmax, dmax) || !r.values(p[kSize]) || !r.values(p[kEnergy]) ||
      !r.values(p[kAcentric], p[kDipole], p[kAssociation]) || !r.values(n) ||
      !r.count(n, kTc5MaxRows, "parameter sets"))
    return;
  // Row 1 is the parameters above unless the section gives rows of its own.
  std::array<Tc5Parameters, kTc5MaxRows> rows = m.tc5_rows[icomp];
  rows[0] = p;
  for (Tc5Parameters& row : std::span(rows).first(static_cast<std::size_t>(n)))
    if (!r.values(row[0], row[1], row[2], row[3], row[4])) return;
  ModelCode enhancement;
  if (!r.code(enhancement)) return;
  store_limits(conductivity_limits, icomp, tmin, tmax, pmax, dmax);
  transport_model_codes.conductivity_enhancement_code[icomp] = enhancement;
  m.tc5_parameters[icomp] = p;
  m.tc5_rows[icomp] = rows;
  m.tc5_row_count[icomp] = n;
}

double TC5_DILUTE(int icomp, double t) { return dilute(icomp, t, dilute_state(icomp, t)); }

double TC5_BACKGROUND(int icomp, double t, double d) {
  if (d <= 0.0) return 0.0;
  const Tc5Parameters& p = conductivity_model_data.tc5_rows[icomp][0];
  const double vc = std::pow(10.0 * p[kSize] / 0.809, 3);
  const double y = d * vc / 6000.0;
  std::array<double, kB.size() + 1> b{};  // b[i] is B(i)
  const double mu4 = std::pow(p[kDipole], 4);
  for (std::size_t i = 1; i <= kB.size(); ++i) {
    const Coefficients& e = kB[i - 1];
    b[i] = e.e0 + e.e1 * p[kAcentric] + e.e2 * mu4 + e.e3 * p[kAssociation];
  }
  const double g1 = (1.0 - 0.5 * y) / std::pow(1.0 - y, 3);
  const double g2 =
      (b[1] * (1.0 - std::exp(-b[4] * y)) / y + g1 * (b[2] * std::exp(b[5] * y) + b[3])) /
      (b[1] * b[4] + b[2] + b[3]);
  const DiluteState s = dilute_state(icomp, t);
  const Psi psi = psi_factor(p, t, s.cv0, kBackgroundConstants);
  const double mk = component_constants.wmas[icomp] / 1000.0;
  const double q = 0.003586 * std::sqrt(1.2593 * p[kEnergy] / mk) /
                   std::pow(vc, 0.6666666865348816);
  // The dense-fluid value less the dilute gas of this slot at this temperature, so that the
  // two terms add up to the dense-fluid value in whatever order they are called.
  return q * b[7] * y * y * std::sqrt(psi.tr) * g2 - dilute(icomp, t, s) +
         31.200000762939453 * s.eta0 * psi.psi / mk * (1.0 / g2 + b[6] * y);
}

void SETTC6(int nread, int icomp, const CasNumber& hcasno, int& ierr, ErrorText& herr) {
  SectionReader r("SETTC6", nread, hcasno, ierr, herr);
  if (!r.usable() || !SlotArray<int>::valid(icomp)) return;
  transport_model_codes.conductivity_enhancement_code[icomp].assign("NUL");
  ierr = 39;
  herr.assign(
      "[SETUP error 39] thermal conductivity model #6 specified in fluid file but not "
      "implemented in code." +
      std::string(1, message_characters.null_char));
  ERROR_MESSAGE_TIDY(ierr, herr);
}

void install_conductivity_tc5() {
  installed::setup_services.conductivity[4] = SETTC5;
  installed::setup_services.conductivity[5] = SETTC6;
  TransportTermTable& table = installed::transport_term_table;
  table.conductivity[4].dilute = [](int i, double t, int&, ErrorText&) {
    return TC5_DILUTE(i, t);
  };
  table.conductivity[4].background = [](int i, double t, double d, int&, ErrorText&) {
    return TC5_BACKGROUND(i, t, d);
  };
}

}  // namespace vapron
