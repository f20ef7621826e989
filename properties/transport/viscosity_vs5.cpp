// VS5: viscosity by the corresponding-states method of Chung et al. from a size and an energy
// parameter, the acentric factor, a reduced dipole moment and an association factor, with an
// optional power-series correction of the dilute gas.
#include <array>
#include <cmath>
#include <span>

#include "properties/setup/model_registry.h"
#include "properties/setup/setup_services.h"
#include "properties/transport/api.h"
#include "properties/transport/term_dispatch.h"
#include "properties/transport/transport_support.h"
#include "properties/transport/viscosity_model_data.h"
#include "properties/transport/viscosity_vs1.h"

namespace vapron {

namespace {

// The order is also the file order of a parameter set, which SETVS5 reads by plain index; changing
// it would misassign the values.
enum Parameter : std::size_t { kSigma, kEpsilonK, kOmega, kDipole, kAssociation };

// Polarity and association correction of the dilute gas.
double chung_factor(const ChungParameters& c) {
  // With omega, dipole and association all 0 the factor is 1. An omega of 0.2 alone gives 1 -
  // 0.05512 = 0.94488.
  return 1.0 - 0.2756 * c[kOmega] + 0.059035 * std::pow(c[kDipole], 4) + c[kAssociation];
}

struct ChungCoefficients {
  double a, b, c, d;  // constant, times omega, times mu_r^4, times kappa
};

// Entry i - 1 holds the coefficients of E_i, so the order of the rows matters.
constexpr std::array<ChungCoefficients, 10> kE = {{
    {6.32402, 50.4119, -51.6801, 1189.02},
    {0.0012102, -0.0011536, -0.0062571, 0.037283},
    {5.28346, 254.209, -168.481, 3898.27},
    {6.62263, 38.0957, -8.46414, 31.4178},
    {19.7454, 7.63034, -14.3544, 31.5267},
    {-1.89992, -12.5367, 4.98529, -18.1507},
    {24.2745, 3.44945, -11.2913, 69.3466},
    {0.79716, 1.11764, 0.012348, -4.11661},
    {-0.23816, 0.067695, -0.8163, 4.02528},
    {0.068629, 0.34793, 0.59256, -0.72663},
}};

}  // namespace

// Everything is read into local copies and stored together at the end, so a section that fails
// part way leaves the slot as it was.
void SETVS5(int nread, int icomp, const CasNumber& hcasno, int& ierr, ErrorText& herr) {
  SectionReader r("SETVS5", nread, hcasno, ierr, herr);
  if (!r.usable() || !SlotArray<int>::valid(icomp)) return;
  ViscositySlot s = ViscositySlot::load(icomp);
  ViscosityModelData& v = viscosity_model_data;
  // Starting from the held values keeps the size and energy parameters when the section has no
  // dilute-gas block.
  ChungParameters c = v.chung_parameters[icomp];
  int n = 0;
  if (!r.limits(s.tmin, s.tmax, s.pmax, s.dmax) || !r.values(n) ||
      !r.count(n, kViscosityMaxRows, "terms") || !read_dilute_block(r, s, n) ||
      !read_initial_density_block(r, s) || !r.values(c[kOmega], c[kDipole], c[kAssociation]))
    return;
  // The Chung form takes its size and energy parameters from the dilute-gas block.
  if (n > 0) {
    c[kSigma] = s.collision_sigma;
    c[kEpsilonK] = s.collision_epsilon_k;
  }
  std::array<ChungParameters, kChungMaxRows> sets = v.chung_rows[icomp];
  // Set 0 defaults to the parameters just read; a count k above 0 replaces it with the first set
  // from the file. VS5_RESIDUAL uses set 0, whereas VS5_DILUTE uses c itself.
  sets[0] = c;
  int k = 0;
  if (!r.values(k) || !r.count(k, kChungMaxRows, "parameter sets")) return;
  for (ChungParameters& set : std::span(sets).first(static_cast<std::size_t>(k)))
    if (!r.values(set[0], set[1], set[2], set[3], set[4])) return;
  if (!r.code(s.enhancement_code)) return;
  s.store(icomp);
  v.chung_parameters[icomp] = c;
  v.chung_rows[icomp] = sets;
  v.chung_row_count[icomp] = k;
}

double VS5_DILUTE(int icomp, double t) {
  const ViscosityModelData& v = viscosity_model_data;
  const int n = v.dilute_term_count[icomp];
  if (n < 1 || t >= 1e8) return 0.0;
  const ChungParameters& c = v.chung_parameters[icomp];
  const double tstar = t / c[kEpsilonK];
  // This is the residual's vc scaled by 1e-6: a sigma of 0.809 gives 0.001 here and 1000 there.
  const double volume = std::pow(c[kSigma] / 8.09, 3);
  double s = 0.00040785 * std::sqrt(component_constants.wmas[icomp] * t) /
             (std::pow(volume, 0.6666666865348816) * LJ_COLLISION_INTEGRAL(2, 2, tstar));
  // Row 1 is the Chapman-Enskog row that the Chung term stands for; the corrections follow.
  const ViscosityRowTable& rows = v.viscosity_terms[icomp];
  for (int k = 1; k < n; ++k) {
    const ViscosityRow& row = rows[static_cast<std::size_t>(k)];
    s += row[0] * std::pow(tstar, row[1]);
  }
  // The polarity factor and the reducing viscosity multiply the corrections too, not just the
  // Chung term.
  return s * chung_factor(c) * v.dilute_reducing_viscosity[icomp];
}

double VS5_RESIDUAL(int icomp, double t, double d) {
  // Besides skipping a negligible term, this keeps y away from 0, by which g2 divides.
  if (d < 1e-10) return 0.0;
  const ChungParameters& c = viscosity_model_data.chung_rows[icomp][0];
  const double m = component_constants.wmas[icomp];
  const double vc = std::pow(10.0 * c[kSigma] / 0.809, 3);
  const double tstar = t / c[kEpsilonK];
  // With sigma = 0.809, vc is 1000, and d = 3 gives y = 0.5 and g1 = 0.75 / 0.125 = 6.
  const double y = d * vc / 6000.0;
  const double mu4 = std::pow(c[kDipole], 4);
  std::array<double, 11> e{};  // e[i] is E_i
  for (std::size_t i = 1; i <= kE.size(); ++i) {
    const ChungCoefficients& k = kE[i - 1];
    e[i] = k.a + k.b * c[kOmega] + k.c * mu4 + k.d * c[kAssociation];
  }
  const double g1 = (1.0 - 0.5 * y) / std::pow(1.0 - y, 3);
  // As y goes to 0, (1 - exp(-E_4 y)) / y tends to E_4 and g1 to 1, so the divisor brings g2 to 1.
  // Then eta_k tends to eta0 and the residual to 0.
  const double g2 = (e[1] * (1.0 - std::exp(-e[4] * y)) / y + e[2] * g1 * std::exp(e[5] * y) +
                     e[3] * g1) /
                    (e[1] * e[4] + e[2] + e[3]);
  const double v23 = std::pow(vc, 0.6666666666666666);
  // The Chung dilute term again, without the power-series corrections or the reducing viscosity.
  const double eta0 = 4.0785e-05 * std::sqrt(t * m) * chung_factor(c) /
                      (v23 * LJ_COLLISION_INTEGRAL(2, 2, tstar));
  const double eta_k = eta0 * (1.0 / g2 + e[6] * y);
  const double eta_p = 3.6344e-05 * std::sqrt(1.2592999935150146 * m * c[kEpsilonK]) / v23 *
                       e[7] * y * y * g2 *
                       std::exp(e[8] + e[9] / tstar + e[10] / (tstar * tstar));
  // eta0 is taken off because VS5_DILUTE supplies the dilute gas separately. The factor brings the
  // result to the scale of the Chung term there: 4.0785e-05 * 100000 = 4.0785, and 0.00040785 over
  // (1e-6)^(2/3) is 4.0785 too.
  return (eta_k + eta_p - eta0) * 100000.0;
}

void install_viscosity_vs5() {
  installed::setup_services.viscosity[5] = SETVS5;
  TransportTermTable& table = installed::transport_term_table;
  // The wrappers drop the error arguments, which the VS5 terms do not set.
  table.viscosity[5].dilute = [](int i, double t, int&, ErrorText&) { return VS5_DILUTE(i, t); };
  table.viscosity[5].residual = [](int i, double t, double d, int&, ErrorText&) {
    return VS5_RESIDUAL(i, t, d);
  };
}

}  // namespace vapron
