// TC1, the general file-driven conductivity form: a dilute gas as a ratio of power sums in
// reduced temperature, with special terms that bring in the ideal-gas heat capacity and the
// dilute-gas viscosity, and a background as a ratio of power sums in reduced temperature and
// density with optional exponential factors.
#include <algorithm>
#include <cmath>

#include "properties/eos/api.h"
#include "properties/setup/model_registry.h"
#include "properties/setup/setup_services.h"
#include "properties/transport/api.h"
#include "properties/transport/conductivity_model_data.h"
#include "properties/transport/term_dispatch.h"
#include "properties/transport/transport_support.h"

namespace vapron {

namespace {

// Term exponents at or below this mark a special term.
constexpr double kSpecialTerm = -90.0;
constexpr double kSpecialTolerance = 1e-6;
constexpr double kTinyDenominator = 1e-20;

std::size_t at(int k) { return static_cast<std::size_t>(k); }

bool is_special(double e, double code) { return std::abs(e - code) < kSpecialTolerance; }

// The four term counts of the slot, kept inside the table whatever was stored.
FourCounts counts_of(int icomp) {
  FourCounts n = conductivity_model_data.term_counts[icomp];
  int used = 0;
  for (int& k : n) {
    k = std::clamp(k, 0, kConductivityMaxTerms - used);
    used += k;
  }
  return n;
}

// A denominator too close to 0 to divide by is left out.
double divided(double num, double den) {
  return std::abs(den) > kTinyDenominator ? num / den : num;
}

// What the dilute-gas special terms need, worked out only when a term asks for it.
class DiluteGasInputs {
 public:
  DiluteGasInputs(int icomp, double t) : icomp_(icomp), t_(t) {}
  double cp0() {
    if (!have_cp0_) cp0_ = IDEAL_GAS_CP_COMPONENT(icomp_, t_);
    have_cp0_ = true;
    return cp0_;
  }
  double eta0() {
    if (!have_eta0_) {
      int ierr = 0;
      ErrorText herr;  // not examined: the term has no error of its own
      ETAK0(icomp_, t_, eta0_, ierr, herr);
    }
    have_eta0_ = true;
    return eta0_;
  }

 private:
  int icomp_;
  double t_;
  bool have_cp0_ = false, have_eta0_ = false;
  double cp0_ = 0.0, eta0_ = 0.0;
};

}  // namespace

void SETTC1(int nread, int icomp, const CasNumber& hcasno, int& ierr, ErrorText& herr) {
  SectionReader r("SETTC1", nread, hcasno, ierr, herr);
  if (!r.usable() || !SlotArray<int>::valid(icomp)) return;
  double tmin = 0.0, tmax = 0.0, pmax = 0.0, dmax = 0.0;
  double trd = 0.0, lrd = 0.0, tr0 = 0.0, dr0 = 0.0, lr0 = 0.0;
  FourCounts n{};
  ModelCode enhancement;
  // Terms the section does not give are 0, not what an earlier section left.
  ConductivityTermTable terms{};
  int used = 0;
  const auto block = [&](int k, int columns) {
    if (!r.count(n[at(k)], kConductivityMaxTerms - used, "terms") ||
        !read_conductivity_terms(r, terms, used, n[at(k)], columns))
      return false;
    used += n[at(k)];
    return true;
  };
  if (!r.limits(tmin, tmax, pmax, dmax) || !r.values(n[0], n[1])) return;
  if (n[0] > 0 && !r.values(trd, lrd)) return;
  if (!block(0, 2) || !block(1, 2) || !r.values(n[2], n[3])) return;
  if (n[2] + n[3] > 0 && !r.values(tr0, dr0, lr0)) return;
  if (!block(2, 4) || !block(3, 4) || !r.code(enhancement)) return;

  ConductivityModelData& c = conductivity_model_data;
  store_limits(conductivity_limits, icomp, tmin, tmax, pmax, dmax);
  c.term_counts[icomp] = n;
  c.dilute_reducing_temperature[icomp] = trd;
  c.dilute_reducing_conductivity[icomp] = lrd;
  c.reducing_temperature[icomp] = tr0;
  c.reducing_density[icomp] = dr0;
  c.reducing_conductivity[icomp] = lr0;
  c.term_values[icomp] = terms;
  transport_model_codes.conductivity_enhancement_code[icomp] = enhancement;
}

double TC1_DILUTE(int icomp, double t) {
  const ConductivityModelData& c = conductivity_model_data;
  const FourCounts n = counts_of(icomp);
  // An empty numerator is 0 whatever the denominator (and its reducing line is not read).
  if (n[0] == 0) return 0.0;
  const ConductivityTermTable& terms = c.term_values[icomp];
  const double tr = t / c.dilute_reducing_temperature[icomp];
  const double r = current_gas_constant.r;
  DiluteGasInputs in(icomp, t);
  // The special terms act on the sum built so far: their place among the lines matters.
  double num = 0.0;
  for (int j = 0; j < n[0]; ++j) {
    const double a = terms[at(j)][0], e = terms[at(j)][1];
    if (e >= kSpecialTerm) {
      num += a * std::pow(tr, e);
    } else if (is_special(e, -99.0)) {
      num *= 1.0 + a * (in.cp0() - 2.5 * r);
    } else if (is_special(e, -98.0)) {
      num += a * in.eta0() * (in.cp0() - r);
    } else if (is_special(e, -97.0)) {
      num += a * in.eta0();
    } else if (is_special(e, -96.0)) {
      num = r * in.eta0() * (num * (in.cp0() / r - 2.5) + 3.75) / component_constants.wmas[icomp];
    }
  }
  if (n[1] > 0) {
    double den = 0.0;
    for (int j = n[0]; j < n[0] + n[1]; ++j)
      den += terms[at(j)][0] * std::pow(tr, terms[at(j)][1]);
    num = divided(num, den);
  }
  return num * c.dilute_reducing_conductivity[icomp];
}

double TC1_BACKGROUND(int icomp, double t, double d) {
  const ConductivityModelData& c = conductivity_model_data;
  const FourCounts n = counts_of(icomp);
  if (n[2] == 0) return 0.0;
  const ConductivityTermTable& terms = c.term_values[icomp];
  const double trd = c.reducing_temperature[icomp], drd = c.reducing_density[icomp];
  const double tr = t / trd, dr = d / drd;
  const int first = n[0] + n[1];
  double num = 0.0;
  for (int j = first; j < first + n[2]; ++j) {
    const ConductivityTerm& k = terms[at(j)];
    const double l = k[3];
    if (l >= kSpecialTerm) {
      const double f = std::abs(l) > kTinyDenominator ? std::exp(-std::pow(dr, l)) : 1.0;
      num += k[0] * std::pow(tr, k[1]) * std::pow(dr, k[2]) * f;
    } else if (is_special(l, -99.0) && t < trd && d < drd) {
      // Acts only below both the reducing temperature and the reducing density.
      const double th = std::cbrt(1.0 - t / trd);
      num /= std::exp(-1.880284 * std::pow(th, 1.062) - 3.000648 * std::pow(th, 4.5) -
                      5.251169 * std::pow(th, 7.5) - 13.191869 * std::pow(th, 12.5) -
                      37.553961 * std::pow(th, 23.5) - 2.8526531 * std::pow(th, 2.5));
    }
  }
  if (n[3] > 0 && dr > 0.0) {
    double den = 0.0;
    for (int j = first + n[2]; j < first + n[2] + n[3]; ++j) {
      const ConductivityTerm& k = terms[at(j)];
      den += k[0] * std::pow(tr, k[1]) * std::pow(dr, k[2]);
    }
    num = divided(num, den);
  }
  return num * c.reducing_conductivity[icomp];
}

void install_conductivity_tc1() {
  installed::setup_services.conductivity[1] = SETTC1;
  ConductivityTerms& terms = installed::transport_term_table.conductivity[1];
  terms.dilute = [](int i, double t, int&, ErrorText&) { return TC1_DILUTE(i, t); };
  terms.background = [](int i, double t, double d, int&, ErrorText&) {
    return TC1_BACKGROUND(i, t, d);
  };
}

}  // namespace vapron
