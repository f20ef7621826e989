// VS2 (a collision-integral dilute gas with a residual of fixed form), VS3 (rational sums in
// reduced temperature and density) and VS6, a code that the file format accepts but that has
// no model.
#include <array>
#include <cmath>
#include <span>
#include <string>

#include "platform/file_units.h"
#include "properties/setup/api.h"
#include "properties/setup/model_registry.h"
#include "properties/setup/setup_services.h"
#include "properties/transport/api.h"
#include "properties/transport/term_dispatch.h"
#include "properties/transport/transport_support.h"
#include "properties/transport/viscosity_model_data.h"

namespace vapron {

namespace {

// Files before this version give VS2 neither the dilute exponent nor the reducing density.
constexpr double kVs2FullLayoutVersion = 6.099;
// VS2 packs its coefficients into the shared row table: row 1 holds the dilute multiplier and
// exponent, rows 2 to 12 hold G_1 to G_11 in column 1, and this row holds the reducing density.
constexpr int kVs2Rows = 13;
constexpr int kVs3UnreadableCounts = 999;

// Rows and columns count from 1 here, while the table counts from 0. The result is a reference, so
// SETVS2 reads file values straight into the slot through it.
double& cell(int i, int k, int c) {
  return viscosity_model_data.viscosity_terms[i][static_cast<std::size_t>(k - 1)]
                                             [static_cast<std::size_t>(c - 1)];
}

// k runs from 1 to 4: dilute numerator, dilute denominator, residual numerator, residual
// denominator. Their rows follow one another in that order, so counts of 3, 1, 5 and 2 put the
// residual numerator in rows 5 to 9 and its denominator in rows 10 and 11.
int vs3_count(int i, int k) {
  return viscosity_model_data.rational_counts[i][static_cast<std::size_t>(k - 1)];
}
// Values 1 and 2 are the dilute reducing temperature and multiplier; 3, 4 and 5 are the residual's
// reducing temperature, reducing density and multiplier.
double vs3_reducing(int i, int k) {
  return viscosity_model_data.vs3_reducing_values[i][static_cast<std::size_t>(k - 1)];
}

// Sum of a tau^t delta^d over `count` rows from row first+1 (delta = 1 for a two-column sum).
double power_sum(int i, int first, int count, double tau, double delta) {
  double s = 0.0;
  // With first = 3 and count = 2 this takes rows 4 and 5. pow(1, y) is 1 whatever y is, so delta =
  // 1 cancels column 3. A count of 0 gives a sum of 0, which is why callers test the count before
  // dividing by a sum.
  for (int k = first + 1; k <= first + count; ++k)
    s += cell(i, k, 1) * std::pow(tau, cell(i, k, 2)) * std::pow(delta, cell(i, k, 3));
  return s;
}

// The built-in data refusal and the section's limits, which VS2 and VS3 store as they read them.
bool read_limits(SectionReader& r, int icomp) {
  double tmin = 0.0, tmax = 0.0, pmax = 0.0, dmax = 0.0;
  // The slot is tested before the limits are read, so a slot outside the tables consumes none of
  // them and is not used as an index.
  if (!r.usable() || !SlotArray<int>::valid(icomp) || !r.limits(tmin, tmax, pmax, dmax))
    return false;
  store_limits(viscosity_limits, icomp, tmin, tmax, pmax, dmax);
  return true;
}

void no_enhancement(int icomp) {
  transport_model_codes.viscosity_enhancement_code[icomp].assign("NUL");
}

}  // namespace

void SETVS2(int nread, int icomp, const CasNumber& hcasno, int& ierr, ErrorText& herr) {
  SectionReader r("SETVS2", nread, hcasno, ierr, herr);
  if (!read_limits(r, icomp)) return;
  ViscosityModelData& v = viscosity_model_data;
  if (!r.code(transport_model_codes.viscosity_collision_code[icomp]) ||
      !r.values(v.collision_sigma[icomp]) || !r.values(v.collision_epsilon_k[icomp]) ||
      !r.values(cell(icomp, 1, 1)))
    return;
  const bool full = fluid_file_versions.file_version[icomp] >= kVs2FullLayoutVersion;
  // The default goes in first and the full layout overwrites it; an older file keeps the square
  // root of temperature.
  cell(icomp, 1, 2) = 0.5;
  if (full && !r.values(cell(icomp, 1, 2))) return;
  for (int k = 2; k <= 12; ++k)
    if (!r.values(cell(icomp, k, 1))) return;
  // Same pattern as the exponent. For an older file the slot's critical density must therefore be
  // known before this section is read.
  cell(icomp, kVs2Rows, 1) = component_constants.dcrit[icomp];
  if (full && !r.values(cell(icomp, kVs2Rows, 1))) return;
  no_enhancement(icomp);
}

double VS2_DILUTE(int icomp, double t) {
  const ViscosityModelData& v = viscosity_model_data;
  const double sigma = v.collision_sigma[icomp];
  const double omega = COLLISION_INTEGRAL(icomp, t, v.collision_epsilon_k[icomp],
                                          transport_model_codes.viscosity_collision_code[icomp]);
  return cell(icomp, 1, 1) * std::pow(t, cell(icomp, 1, 2)) / (sigma * sigma * omega);
}

double VS2_RESIDUAL(int icomp, double t, double d) {
  std::array<double, 12> g{};  // g[k] is G_k
  for (int k = 1; k <= 11; ++k) g[static_cast<std::size_t>(k)] = cell(icomp, k + 1, 1);
  const double dr = cell(icomp, kVs2Rows, 1);
  const double l = std::log(t / g[4]);
  const double eta1 = (g[1] + g[2] * (g[3] - l) * (g[3] - l)) * d;
  const double a = g[5] + g[6] / t;
  // At d = 0 both density groups vanish and x equals a, so the two exponentials below cancel and
  // the residual is 0. The group with dr also changes sign at d = dr.
  const double x = a + (g[7] + g[8] * std::pow(t, -1.5)) * std::pow(d, 0.1) +
                   (d - dr) / dr * std::sqrt(d) * (g[9] + g[10] / t + g[11] / (t * t));
  return eta1 + std::exp(x) - std::exp(a);
}

void SETVS3(int nread, int icomp, const CasNumber& hcasno, int& ierr, ErrorText& herr) {
  SectionReader r("SETVS3", nread, hcasno, ierr, herr);
  if (!read_limits(r, icomp)) return;

  // The dilute counts are the line by which an unusable section is told: the fluid then has
  // no viscosity or conductivity model.
  std::array<int, 4> n{};
  const std::array<fortran::ListItem, 2> first = {&n[0], &n[1]};
  // Read directly instead of through r, because a failure here has consequences of its own besides
  // the error code.
  if (platform::read_list(nread, first) != fortran::ReadStatus::ok) {
    for (ModelCodeTable* t : {&viscosity_codes, &conductivity_codes}) {
      // The mixture code belongs to the whole table, not to the slot, so this reaches beyond
      // icomp.
      t->mixture_code.assign("NUL");
      t->code[icomp].assign("NUL");
    }
    ierr = kVs3UnreadableCounts;
    return;
  }
  // The sum is checked as well as each count, since both blocks share one row table: two counts
  // that fit singly may not fit together.
  if (!r.count(n[0], kViscosityMaxRows, "terms") || !r.count(n[1], kViscosityMaxRows, "terms") ||
      !r.count(n[0] + n[1], kViscosityMaxRows, "terms"))
    return;
  ViscosityModelData& v = viscosity_model_data;
  std::array<double, 5>& reducing = v.vs3_reducing_values[icomp];
  ViscosityRowTable& rows = v.viscosity_terms[icomp];
  if (n[0] > 0 &&
      (!r.values(reducing[0], reducing[1]) || !read_viscosity_rows(r, rows, 0, n[0], 2)))
    return;
  // Denominator rows go right behind the n[0] numerator rows. The residual counts come after them
  // in the file, so the total can be checked only now.
  if (!read_viscosity_rows(r, rows, n[0], n[1], 2) || !r.values(n[2], n[3]) ||
      !r.count(n[2], kViscosityMaxRows, "terms") || !r.count(n[3], kViscosityMaxRows, "terms") ||
      !r.count(n[0] + n[1] + n[2] + n[3], kViscosityMaxRows, "terms"))
    return;
  if (n[2] + n[3] > 0 &&
      (!r.values(reducing[2], reducing[3], reducing[4]) ||
       !read_viscosity_rows(r, rows, n[0] + n[1], n[2] + n[3], 4)))
    return;
  // The counts are stored last, after the rows they describe; an earlier return leaves the slot's
  // previous counts in place.
  v.rational_counts[icomp] = n;
}

double VS3_DILUTE(int icomp, double t) {
  const int n1 = vs3_count(icomp, 1), n2 = vs3_count(icomp, 2);
  // Without dilute rows the reducing temperature is not divided by, as the section may not have
  // supplied one.
  const double tau = n1 + n2 > 0 ? t / vs3_reducing(icomp, 1) : 1.0;
  double s = n1 > 0 ? power_sum(icomp, 0, n1, tau, 1.0) : 0.0;
  if (n2 > 0) s /= power_sum(icomp, n1, n2, tau, 1.0);
  return s * vs3_reducing(icomp, 2);
}

double VS3_RESIDUAL(int icomp, double t, double d) {
  const int first = vs3_count(icomp, 1) + vs3_count(icomp, 2);
  const int n3 = vs3_count(icomp, 3), n4 = vs3_count(icomp, 4);
  double tau = 1.0, delta = 1.0;
  if (n3 + n4 > 0) {
    tau = t / vs3_reducing(icomp, 3);
    delta = d / vs3_reducing(icomp, 4);
  }
  double s = power_sum(icomp, first, n3, tau, delta);
  // At zero density the denominator is left out, and so is a denominator no larger than 1e-20 in
  // magnitude; the numerator sum then stands alone.
  if (n4 > 0 && delta > 0.0) {
    const double q = power_sum(icomp, first + n3, n4, tau, delta);
    if (std::abs(q) > 1e-20) s /= q;
  }
  return s * vs3_reducing(icomp, 5);
}

void SETVS6(int nread, int icomp, const CasNumber& hcasno, int& ierr, ErrorText& herr) {
  SectionReader r("SETVS6", nread, hcasno, ierr, herr);
  if (!r.usable() || !SlotArray<int>::valid(icomp)) return;
  no_enhancement(icomp);
  ierr = 49;
  herr.assign(
      "[SETUP error 49] viscosity model #6 specified in fluid file but not implemented in "
      "code.");
  ERROR_MESSAGE_TIDY(ierr, herr);
}

void install_viscosity_vs2_vs3() {
  installed::setup_services.viscosity[2] = SETVS2;
  installed::setup_services.viscosity[3] = SETVS3;
  // VS6 gets a section reader but no term functions below, since its reader ends in error 49.
  installed::setup_services.viscosity[6] = SETVS6;
  TransportTermTable& table = installed::transport_term_table;
  // The wrappers fit the table's signature. VS2 and VS3 terms report no errors, so ierr and herr
  // stay as the caller passed them.
  table.viscosity[2].dilute = [](int i, double t, int&, ErrorText&) { return VS2_DILUTE(i, t); };
  table.viscosity[2].residual = [](int i, double t, double d, int&, ErrorText&) {
    return VS2_RESIDUAL(i, t, d);
  };
  table.viscosity[3].dilute = [](int i, double t, int&, ErrorText&) { return VS3_DILUTE(i, t); };
  table.viscosity[3].residual = [](int i, double t, double d, int&, ErrorText&) {
    return VS3_RESIDUAL(i, t, d);
  };
}

}  // namespace vapron
