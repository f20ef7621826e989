// The critical-enhancement sections of the fluid files (TK1, TK3, TK4 for a slot's own
// conductivity model, TK6 for the corresponding-states model) and the two empirical
// enhancements TK1 and TK4. The crossover forms that use the TK3 and TK6 coefficients live
// with the crossover enhancement.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/fortran_format.h"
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

constexpr int kBlockDataError = 39;
// Columns of the term table: F1..F5 for TK1, F1 for TK3 and TK4, F6 for TK6.
constexpr std::size_t kTk6Column = 5;
// exp(-500): the damping factor stops falling there.
constexpr double kDampingFloor = 7.124576406741286e-218;
constexpr double kNoDensity = 1e-6;       // mol/L: no enhancement below it
constexpr double kZeroReduced = 1e-12;

std::size_t at(int k) { return static_cast<std::size_t>(k); }

using TermTable = std::array<EnhancementTerm, kEnhancementMaxTerms>;
using IntTable = std::array<std::array<int, kEnhancementIntColumns>, kEnhancementMaxTerms>;
enum IntColumn { kI1, kI3, kI4 };

// No enhancement section holds built-in data; TK1, TK3 and TK6 say so with error 39.
bool block_data_refused(int nread, int model, const CasNumber& hcasno, int& ierr,
                        ErrorText& herr) {
  if (nread > 0) return false;
  ierr = kBlockDataError;
  herr.assign("[SETUP error 39] block data option for t.c. crit model #" +
              std::to_string(model) + " specified for CAS # " + std::string(hcasno.full()) +
              " but not implemented in code." + message_characters.null_char);
  ERROR_MESSAGE_TIDY(ierr, herr);
  return true;
}

// What every enhancement section begins with: four limits one per line, four counts, and
// (when the first two counts are not both 0) a line of reducing values.
struct SectionHead {
  FourValues limits{};
  FourCounts counts{};
  double temperature = 0.0, density = 0.0, pressure = 0.0, conductivity = 0.0;
};

enum class ReducingLine { temperature_density_conductivity, with_pressure };

bool read_head(SectionReader& r, SectionHead& h, ReducingLine layout) {
  FourValues& l = h.limits;
  FourCounts& n = h.counts;
  if (!r.limits(l[0], l[1], l[2], l[3]) || !r.values(n[0], n[1], n[2], n[3])) return false;
  if (n[0] + n[1] <= 0) return true;
  return layout == ReducingLine::with_pressure
             ? r.values(h.temperature, h.pressure, h.density, h.conductivity)
             : r.values(h.temperature, h.density, h.conductivity);
}

// The `count` lines of one real each into one column of terms 1..count; the column's other
// terms become 0.
bool read_column(SectionReader& r, TermTable& terms, std::size_t column, int count) {
  if (!r.count(count, kEnhancementMaxTerms, "terms")) return false;
  for (EnhancementTerm& t : terms) t[column] = 0.0;
  for (int k = 0; k < count; ++k)
    if (!r.values(terms[at(k)][column])) return false;
  return true;
}

void store_head(int icomp, const SectionHead& h) {
  ConductivityModelData& c = conductivity_model_data;
  c.enhancement_limits[icomp] = h.limits;
  c.enhancement_counts[icomp] = h.counts;
  c.enhancement_reducing_temperature[icomp] = h.temperature;
  c.enhancement_reducing_density[icomp] = h.density;
  c.enhancement_reducing_pressure[icomp] = h.pressure;
  c.enhancement_reducing_conductivity[icomp] = h.conductivity;
}

// TK3 and TK4: the head and M1 single values into column F1.
void read_single_column_section(SectionReader& r, int icomp, ReducingLine layout) {
  SectionHead h;
  TermTable terms = conductivity_model_data.enhancement_terms[icomp];
  if (!read_head(r, h, layout) || !read_column(r, terms, 0, h.counts[0])) return;
  store_head(icomp, h);
  conductivity_model_data.enhancement_terms[icomp] = terms;
}

// T/R for a positive reducing temperature R, else the inverse form -R/T.
double reduced_temperature(double t, double r) { return r > 0.0 ? t / r : -r / t; }

// A non-finite enhancement (a zero viscosity or denominator in the coefficients) is none.
double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

// The term counts of the slot, kept inside the table whatever was stored.
FourCounts counts_of(int icomp) {
  FourCounts n = conductivity_model_data.enhancement_counts[icomp];
  int used = 0;
  for (int k = 0; k < 3; ++k) {
    n[at(k)] = std::clamp(n[at(k)], 0, kEnhancementMaxTerms - used);
    used += n[at(k)];
  }
  return n;
}

}  // namespace

void READ_TK1_BLOCK(int nread, int icomp, const CasNumber& hcasno, int& ierr, ErrorText& herr) {
  SectionReader r("READ_TK1_BLOCK", nread, hcasno, ierr, herr);
  if (block_data_refused(nread, 1, hcasno, ierr, herr) || !SlotArray<int>::valid(icomp)) return;
  ConductivityModelData& c = conductivity_model_data;
  SectionHead h;
  double damping_t = 0.0, damping_d = 0.0;
  // Columns F1..F5 are this section's; F6 belongs to a TK6 section of the slot.
  TermTable terms = c.enhancement_terms[icomp];
  for (EnhancementTerm& t : terms) std::fill(t.begin(), t.begin() + 5, 0.0);
  IntTable ints{};
  if (!read_head(r, h, ReducingLine::temperature_density_conductivity)) return;
  int used = 0;
  for (int k = 0; k < 3; ++k) {
    if (!r.count(h.counts[at(k)], kEnhancementMaxTerms - used, "terms")) return;
    used += h.counts[at(k)];
  }
  const int m12 = h.counts[0] + h.counts[1];
  for (int k = 0; k < m12; ++k) {
    EnhancementTerm& f = terms[at(k)];
    if (!r.values(f[0], f[1], f[2], f[3], f[4], ints[at(k)][kI1])) return;
  }
  if (h.counts[2] > 0 && !r.values(damping_t, damping_d)) return;
  for (int k = m12; k < used; ++k) {
    EnhancementTerm& f = terms[at(k)];
    std::array<int, kEnhancementIntColumns>& i = ints[at(k)];
    if (!r.values(f[0], f[1], i[kI3], f[2], i[kI4], i[kI1])) return;
  }
  store_head(icomp, h);
  c.damping_reducing_temperature[icomp] = damping_t;
  c.damping_reducing_density[icomp] = damping_d;
  c.enhancement_terms[icomp] = terms;
  c.enhancement_term_ints[icomp] = ints;
}

void READ_TK3_BLOCK(int nread, int icomp, const CasNumber& hcasno, int& ierr, ErrorText& herr) {
  SectionReader r("READ_TK3_BLOCK", nread, hcasno, ierr, herr);
  if (block_data_refused(nread, 3, hcasno, ierr, herr) || !SlotArray<int>::valid(icomp)) return;
  read_single_column_section(r, icomp, ReducingLine::temperature_density_conductivity);
}

void SETTK4(int nread, int icomp, const CasNumber& hcasno, int& ierr, ErrorText& herr) {
  SectionReader r("SETTK4", nread, hcasno, ierr, herr);
  if (nread <= 0) {
    r.fail(kReaderNoFile, "illegal file specified for icomp =" + fortran::i3(icomp) +
                              "; nread = " + fortran::i4(nread));
    return;
  }
  if (!SlotArray<int>::valid(icomp)) return;
  read_single_column_section(r, icomp, ReducingLine::with_pressure);
}

void READ_TK6_BLOCK(int nread, int icomp, const CasNumber& hcasno, int& ierr, ErrorText& herr) {
  SectionReader r("READ_TK6_BLOCK", nread, hcasno, ierr, herr);
  if (block_data_refused(nread, 6, hcasno, ierr, herr) || !SlotArray<int>::valid(icomp)) return;
  ConductivityModelData& c = conductivity_model_data;
  SectionHead h;
  TermTable terms = c.enhancement_terms[icomp];
  if (!read_head(r, h, ReducingLine::temperature_density_conductivity) ||
      !read_column(r, terms, kTk6Column, h.counts[0]))
    return;
  c.tk6_limits[icomp] = h.limits;
  c.tk6_counts[icomp] = h.counts;
  c.tk6_reducing[icomp] = {h.temperature, h.density, h.conductivity};
  c.enhancement_terms[icomp] = terms;
}

double TK1_ENHANCEMENT(int icomp, double t, double d) {
  const ConductivityModelData& c = conductivity_model_data;
  const FourCounts n = counts_of(icomp);
  if (n[0] + n[1] <= 0) return 0.0;
  const TermTable& f = c.enhancement_terms[icomp];
  const IntTable& ints = c.enhancement_term_ints[icomp];
  const double x = reduced_temperature(t, c.enhancement_reducing_temperature[icomp]);
  const double dr = d / c.enhancement_reducing_density[icomp];
  double num = 0.0;
  for (int j = 0; j < n[0]; ++j) {
    const EnhancementTerm& k = f[at(j)];
    const double p = std::abs(dr) <= kZeroReduced && std::abs(k[4]) <= kZeroReduced
                         ? 1.0
                         : std::pow(dr + k[3], k[4]);
    num += k[0] * std::pow(x + k[1], k[2]) * p;
  }
  if (n[1] > 0) {
    double den = 0.0;
    for (int j = n[0]; j < n[0] + n[1]; ++j) {
      const EnhancementTerm& k = f[at(j)];
      const double base = ints[at(j)][kI1] == 99 ? std::max(x, k[1] - x) : x + k[1];
      den += k[0] * std::pow(base, k[2]) * std::pow(dr + k[3], k[4]);
    }
    num /= den;
  }
  if (n[2] > 0) {
    const double xd = reduced_temperature(t, c.damping_reducing_temperature[icomp]);
    const double drd = d / c.damping_reducing_density[icomp];
    double s = 0.0;
    for (int j = n[0] + n[1]; j < n[0] + n[1] + n[2]; ++j) {
      const EnhancementTerm& k = f[at(j)];
      const int i4 = ints[at(j)][kI4];
      const double u = std::abs(drd) <= kZeroReduced && i4 == 0 ? 1.0 : std::pow(drd + k[2], i4);
      s += k[0] * std::pow(xd + k[1], ints[at(j)][kI3]) * u;
    }
    if (s < -500.0) return 0.0;
    num *= std::exp(s);
  }
  return finite_or_zero(num * c.enhancement_reducing_conductivity[icomp]);
}

double TK4_ENHANCEMENT(int icomp, double t, double d) {
  if (d < kNoDensity) return 0.0;
  const ConductivityModelData& c = conductivity_model_data;
  const TermTable& terms = c.enhancement_terms[icomp];
  const auto f = [&](int k) { return terms[at(k - 1)][0]; };
  const double tc = c.enhancement_reducing_temperature[icomp];
  const double dc = c.enhancement_reducing_density[icomp];
  const double pc = c.enhancement_reducing_pressure[icomp];
  double pd = 0.0, pt = 0.0;
  DP_DRHO_COMPONENT(icomp, t, d, pd);
  DP_DT_COMPONENT(icomp, t, d, pt);
  const double chi = pc * d / (dc * dc * pd);
  // An unstable state (dP/dD not positive) has no enhancement, rather than one of the
  // opposite sign.
  if (!(pd > 0.0) || !(chi >= 0.0)) return 0.0;
  const double x = t * dc * pt / d;
  const double pre = 1e21 * f(1) * f(2) * x * x * std::pow(chi, f(3)) / pc;
  const double dt = std::abs(t - tc) / tc, dd = std::abs(d - dc) / dc;
  const double z = f(4) * dt * dt + f(5) * std::pow(dd, 4);
  const double damping = z > 500.0 ? kDampingFloor : std::exp(-z);
  double eta = 0.0;
  int ierr = 0;
  ErrorText herr;  // not examined: the term has no error of its own
  PURE_FLUID_VISCOSITY(icomp, t, d, eta, ierr, herr);
  return finite_or_zero(pre * damping / (18.849555924 * f(6) * eta) *
                        c.enhancement_reducing_conductivity[icomp]);
}

void install_critical_enhancement_sections() {
  SetupServices& s = installed::setup_services;
  s.tk1 = READ_TK1_BLOCK;
  s.tk3 = READ_TK3_BLOCK;
  s.tk4 = SETTK4;
  s.tk6 = READ_TK6_BLOCK;
  TransportTermTable& table = installed::transport_term_table;
  table.enhancement[0] = [](int i, double t, double d, int&, ErrorText&) {
    return TK1_ENHANCEMENT(i, t, d);
  };
  table.enhancement[3] = [](int i, double t, double d, int&, ErrorText&) {
    return TK4_ENHANCEMENT(i, t, d);
  };
}

}  // namespace vapron
