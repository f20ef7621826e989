// VS1, the general file-driven viscosity model: a Chapman-Enskog dilute-gas term with power
// terms, an initial-density term and a residual of power terms, a rational function and an
// exponential of a rational function in reduced temperature, reduced density and a close-packed
// density. Also the pieces that the friction-theory model shares with it.
#include "properties/setup/model_registry.h"
#include "properties/transport/viscosity_vs1.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/fortran_format.h"
#include "platform/thread_state.h"
#include "properties/setup/api.h"
#include "properties/setup/setup_services.h"
#include "properties/transport/api.h"
#include "properties/transport/term_dispatch.h"

namespace vapron {

namespace {

// Evaluates viscosity as three separately callable parts, a dilute-gas value, an initial-density
// coefficient and a residual, from one packed table of coefficient rows per slot. The reader works
// on a private slot copy, appends each block's rows behind the last and stores the copy when all
// steps have succeeded. No row offsets are stored: the evaluators rebuild them from the counts, so
// the reading order, the order of the counts and the offset sums have to agree. A result that is
// not finite becomes an error pair with value 0, while an absent part gives 0 without an error.
constexpr double kNoDensity = 1e-10;           // mol/L: no residual below it
constexpr double kHighestTemperature = 1e8;    // K: no dilute-gas term from it on
constexpr double kUnitDensityTolerance = 0.001;  // a reducing density of 1 means "use Dc"
constexpr double kNotFinite = std::numeric_limits<double>::quiet_NaN();

std::size_t at(int k) { return static_cast<std::size_t>(k); }

// Positions in the array of six residual counts, in the order the counts and their rows stand in
// the section. Loops and offset sums step through these values, so the order must not change.
enum ResidualBlock { kClosePacked, kPower, kNumerator, kDenominator, kExpNumerator,
                     kExpDenominator };

// What the residual needs at one state.
struct ResidualState {
  // References into the slot's record, so a state must not outlive the record or be kept while a
  // new section is stored.
  const ViscosityRowTable& rows;
  const std::array<int, kViscosityMaxRows>& ints;
  // tau is T over its reducing value, not the inverse. delta and delta_x are the density over two
  // divisors that can differ: delta enters the power terms, delta_x the damping.
  double tau, delta, delta_x, rho0;

  // The term a * tau^b * delta^c * rho0^e of row k, counted from 0. A zero exponent drops its
  // factor, since pow(x, 0) is 1.
  double value(int k) const {
    const ViscosityRow& r = rows[at(k)];
    return r[0] * std::pow(tau, r[1]) * std::pow(delta, r[2]) * std::pow(rho0, r[3]);
  }
  // exp(-delta_x^l) for a positive row integer l, else 1.
  double damping(int k) const {
    // At delta_x = 1 a row integer of 2 gives exp(-1), about 0.368.
    const int l = ints[at(k)];
    return l > 0 ? std::exp(-std::pow(delta_x, l)) : 1.0;
  }
};

// Close-packed density of rows first..first+|ne|-1: a power sum (ne > 0), a_1 over one plus
// the power sum of the other rows (ne < 0), or 1.
double close_packed_density(const ViscosityRowTable& rows, int first, int ne, double tau) {
  if (ne == 0) return 1.0;
  const int n = std::abs(ne);
  // For a negative ne the first row is the numerator and still counts as one of the |ne| rows:
  // first = 10 and ne = -3 give row 10 over 1 plus the terms of rows 11 and 12.
  const int from = ne > 0 ? first : first + 1;
  double sum = 0.0;
  for (int k = from; k < first + n; ++k) sum += rows[at(k)][0] * std::pow(tau, rows[at(k)][1]);
  return ne > 0 ? sum : rows[at(first)][0] / (1.0 + sum);
}

// A running sum of rows first..first+n-1 that is damped as a whole after each row; `empty` when
// the block has no rows.
double damped_running_sum(const ResidualState& s, int first, int n, double empty) {
  if (n == 0) return empty;
  double sum = 0.0;
  // A row is damped by its own factor and by those of the rows after it. Values 2 and 3 with
  // factors of 0.5 give (2 * 0.5 + 3) * 0.5 = 2, not 2.5, so the row order matters.
  for (int k = first; k < first + n; ++k) sum = (sum + s.value(k)) * s.damping(k);
  return sum;
}

// Undamped counterpart used inside the exponential; the row integers are not looked at. `empty`
// again stands in for a block without rows.
double plain_sum(const ResidualState& s, int first, int n, double empty) {
  if (n == 0) return empty;
  double sum = 0.0;
  for (int k = first; k < first + n; ++k) sum += s.value(k);
  return sum;
}

// The residual sum P, NaN for a zero divisor.
double residual_sum(const ResidualState& s, const std::array<int, 6>& c, int first) {
  std::array<int, 6> start{};
  // The sign of the close-packed count selects a form and does not change how many rows it takes.
  // With first = 5 and counts -3, 4, 2, 1, 0, 0 the power rows start at 8, the numerator at 12 and
  // the denominator at 14.
  start[kPower] = first + std::abs(c[kClosePacked]);
  for (int b = kNumerator; b <= kExpDenominator; ++b) start[at(b)] = start[at(b - 1)] + c[at(b - 1)];

  double p = 0.0;
  for (int k = start[kPower]; k < start[kPower] + c[kPower]; ++k) p += s.value(k) * s.damping(k);

  if (c[kNumerator] > 0 || c[kDenominator] > 0) {
    const double num = damped_running_sum(s, start[kNumerator], c[kNumerator], 1.0);
    const double den = damped_running_sum(s, start[kDenominator], c[kDenominator], 1.0);
    if (den == 0.0) return kNotFinite;
    p += num / den;
  }
  // Skipped when both blocks are absent, because exp(1 / 1) would add about 2.718 to a residual
  // that has no such term.
  if (c[kExpNumerator] > 0 || c[kExpDenominator] > 0) {
    const double num = plain_sum(s, start[kExpNumerator], c[kExpNumerator], 1.0);
    const double den = plain_sum(s, start[kExpDenominator], c[kExpDenominator], 1.0);
    if (den == 0.0) return kNotFinite;
    p += std::exp(num / den);
  }
  return p;
}

// Reads n rows of `columns` values (and, for four, the row integer) into the next rows.
bool read_rows(SectionReader& r, ViscositySlot& s, int n, int columns, std::string_view what) {
  // The check against the rows still free has to come before the read, which does not test its
  // indices. With 35 rows used, a count of 6 is refused because 5 are left.
  if (!r.count(n, kViscosityMaxRows - s.rows_used, what) ||
      !read_viscosity_rows(r, s.terms, s.rows_used, n, columns,
                           columns == 4 ? &s.term_ints : nullptr))
    return false;
  // Moves the position on so the next block follows directly, which is the packing the evaluators
  // assume.
  s.rows_used += n;
  return true;
}

}  // namespace

// ---- shared with VS4 ----

ViscositySlot ViscositySlot::load(int icomp) {
  ViscositySlot s;
  // An invalid slot yields a record with its initial values, so a reader can still go through its
  // section; store then ignores that slot.
  if (!SlotArray<int>::valid(icomp)) return s;
  const ViscosityModelData& v = viscosity_model_data;
  s.tmin = viscosity_limits.tmin[icomp];
  s.tmax = viscosity_limits.tmax[icomp];
  s.pmax = viscosity_limits.pmax[icomp];
  s.dmax = viscosity_limits.dmax[icomp];
  s.dilute_term_count = v.dilute_term_count[icomp];
  s.initial_density_term_count = v.initial_density_term_count[icomp];
  // Listed in ResidualBlock order; store takes them apart by the same names.
  s.residual_counts = {v.close_packed_count[icomp],           v.residual_power_count[icomp],
                       v.residual_numerator_count[icomp],     v.residual_denominator_count[icomp],
                       v.residual_exp_numerator_count[icomp],
                       v.residual_exp_denominator_count[icomp]};
  s.dilute_extra_counts = v.dilute_extra_counts[icomp];
  s.collision_sigma = v.collision_sigma[icomp];
  s.collision_epsilon_k = v.collision_epsilon_k[icomp];
  s.dilute_reducing_temperature = v.dilute_reducing_temperature[icomp];
  s.dilute_reducing_viscosity = v.dilute_reducing_viscosity[icomp];
  s.initial_density_reducing_temperature = v.initial_density_reducing_temperature[icomp];
  s.initial_density_reducing_value = v.initial_density_reducing_value[icomp];
  s.residual_reducing_temperature = v.residual_reducing_temperature[icomp];
  s.residual_reducing_density = v.residual_reducing_density[icomp];
  s.residual_reducing_viscosity = v.residual_reducing_viscosity[icomp];
  // The whole table is copied, so rows beyond those a new section supplies keep their earlier
  // contents. The counts decide which rows are used.
  s.terms = v.viscosity_terms[icomp];
  s.term_ints = v.viscosity_term_ints[icomp];
  s.friction = v.friction_coefficients[icomp];
  s.collision_code = transport_model_codes.viscosity_collision_code[icomp];
  s.enhancement_code = transport_model_codes.viscosity_enhancement_code[icomp];
  return s;
}

// Writes back each value that load takes, so a value added to one must be added to the other.
// Readers call it as their last step, which keeps a half-read section out of the shared record.
void ViscositySlot::store(int icomp) const {
  if (!SlotArray<int>::valid(icomp)) return;
  ViscosityModelData& v = viscosity_model_data;
  store_limits(viscosity_limits, icomp, tmin, tmax, pmax, dmax);
  v.dilute_term_count[icomp] = dilute_term_count;
  v.initial_density_term_count[icomp] = initial_density_term_count;
  v.close_packed_count[icomp] = residual_counts[kClosePacked];
  v.residual_power_count[icomp] = residual_counts[kPower];
  v.residual_numerator_count[icomp] = residual_counts[kNumerator];
  v.residual_denominator_count[icomp] = residual_counts[kDenominator];
  v.residual_exp_numerator_count[icomp] = residual_counts[kExpNumerator];
  v.residual_exp_denominator_count[icomp] = residual_counts[kExpDenominator];
  v.dilute_extra_counts[icomp] = dilute_extra_counts;
  v.collision_sigma[icomp] = collision_sigma;
  v.collision_epsilon_k[icomp] = collision_epsilon_k;
  v.dilute_reducing_temperature[icomp] = dilute_reducing_temperature;
  v.dilute_reducing_viscosity[icomp] = dilute_reducing_viscosity;
  v.initial_density_reducing_temperature[icomp] = initial_density_reducing_temperature;
  v.initial_density_reducing_value[icomp] = initial_density_reducing_value;
  v.residual_reducing_temperature[icomp] = residual_reducing_temperature;
  v.residual_reducing_density[icomp] = residual_reducing_density;
  v.residual_reducing_viscosity[icomp] = residual_reducing_viscosity;
  v.viscosity_terms[icomp] = terms;
  v.viscosity_term_ints[icomp] = term_ints;
  v.friction_coefficients[icomp] = friction;
  transport_model_codes.viscosity_collision_code[icomp] = collision_code;
  transport_model_codes.viscosity_enhancement_code[icomp] = enhancement_code;
}

// Reads the collision code, sigma, epsilon/k, the two reducing values and then n two-column rows,
// stopping at the first failure. For n <= 0 nothing is read, the count is kept as given and the
// result is the reader's state so far.
bool read_dilute_block(SectionReader& r, ViscositySlot& s, int n) {
  s.dilute_term_count = n;
  if (n <= 0) return r.ok();
  return r.code(s.collision_code) && r.values(s.collision_sigma) &&
         r.values(s.collision_epsilon_k) &&
         r.values(s.dilute_reducing_temperature, s.dilute_reducing_viscosity) &&
         read_rows(r, s, n, 2, "dilute-gas terms");
}

// Gives callers outside this unit access to the row reader, with the same capacity check and the
// same advance of the row position.
bool read_two_value_rows(SectionReader& r, ViscositySlot& s, int n, std::string_view what) {
  return read_rows(r, s, n, 2, what);
}

// The line with the count is read in any case; the reducing values and rows follow only for a
// positive count. Called after the dilute block, so its rows land behind the dilute ones.
bool read_initial_density_block(SectionReader& r, ViscositySlot& s) {
  int m = 0;
  if (!r.values(m)) return false;
  s.initial_density_term_count = m;
  if (m <= 0) return true;
  return r.values(s.initial_density_reducing_temperature, s.initial_density_reducing_value) &&
         read_rows(r, s, m, 2, "initial-density terms");
}

// Leaves the sum in units of the reducing viscosity, which the caller multiplies in. False means
// the sum cannot be formed; no rows or a very high temperature is a valid sum of 0.
bool dilute_sum(int icomp, double t, double& s) {
  s = 0.0;
  const ViscosityModelData& v = viscosity_model_data;
  const int n = v.dilute_term_count[icomp];
  if (n < 1 || t >= kHighestTemperature) return true;
  if (n > kViscosityMaxRows) return false;
  const double tr = v.dilute_reducing_temperature[icomp];
  const double sigma = v.collision_sigma[icomp];
  const double omega =
      COLLISION_INTEGRAL(icomp, t, v.collision_epsilon_k[icomp],
                         transport_model_codes.viscosity_collision_code[icomp]);
  const double divisor = sigma * sigma * omega;
  // Tested before the divisions by the reducing temperature and by sigma^2 times the collision
  // integral.
  if (tr == 0.0 || divisor == 0.0) return false;
  const double tstar = t / tr;
  const ViscosityRowTable& rows = v.viscosity_terms[icomp];
  // The exponent of row 1 is fixed at one half here, so its second column is not used.
  s = rows[0][0] * std::sqrt(tstar) / divisor;
  // Row 1's coefficient is the Chapman-Enskog term's alone; the power terms start at row 2.
  for (int k = 1; k < n; ++k) s += rows[at(k)][0] * std::pow(tstar, rows[at(k)][1]);
  return true;
}

namespace {
// Index of the row after the dilute rows and the extra dilute rows. Negative counts take no rows:
// 3 dilute rows with extras 2, 0, -1, 0, 0 give 5, the sixth row of the table.
int first_row(const ViscosityModelData& v, int icomp) {
  int first = std::max(v.dilute_term_count[icomp], 0);
  for (int n : v.dilute_extra_counts[icomp]) first += std::max(n, 0);
  return first;
}
}  // namespace

int initial_density_first_row(int icomp) { return first_row(viscosity_model_data, icomp); }

// Builds the message, sets the error number and returns 0, so a caller can report and return in
// one statement. A negative d leaves the density out of the text, which is why the
// temperature-only terms pass -1.
double term_failure(std::string_view routine, std::string_view what, double t, double d,
                    int& ierr, ErrorText& herr, std::string_view reason) {
  ierr = kViscosityTermError;
  std::string text = "[" + std::string(routine) + " error " + std::to_string(ierr) + "] " +
                     std::string(what) + " cannot be computed at T =" + fortran::g12_5(t) + " K";
  if (d >= 0.0) text += ", D =" + fortran::g12_5(d) + " mol/L";
  herr.assign(text + " (" + std::string(reason) + ")" + message_characters.null_char);
  ERROR_MESSAGE_TIDY(ierr, herr);
  return 0.0;
}

// ---- VS1 ----

void SETVS1(int nread, int icomp, const CasNumber& hcasno, int& ierr, ErrorText& herr) {
  SectionReader r("SETVS1", nread, hcasno, ierr, herr);
  if (!r.usable()) return;
  ViscositySlot s = ViscositySlot::load(icomp);
  // The slot may still hold extra dilute counts from an earlier model. They would shift the
  // offsets from first_row and make the evaluators read the wrong rows.
  s.dilute_extra_counts = {};
  int n = 0;
  // A reference, so the six counts are read straight into the slot copy.
  std::array<int, 6>& c = s.residual_counts;
  if (!r.limits(s.tmin, s.tmax, s.pmax, s.dmax) || !r.values(n) ||
      !read_dilute_block(r, s, n) || !read_initial_density_block(r, s) ||
      !r.values(c[0], c[1], c[2], c[3], c[4], c[5]))
    return;
  // The close-packed count alone may be negative, so it enters the total by its size and is not
  // put through the check in the loop.
  int total = std::abs(c[kClosePacked]);
  for (int b = kPower; b <= kExpDenominator; ++b) {
    if (!r.count(c[at(b)], kViscosityMaxRows, "residual terms")) return;
    total += c[at(b)];
  }
  if (total > 0) {
    // The close-packed rows have two columns and the other residual rows four columns and an
    // integer, so they are read in two runs. Each run checks the space left in the table.
    if (!r.values(s.residual_reducing_temperature, s.residual_reducing_density,
                  s.residual_reducing_viscosity) ||
        !read_rows(r, s, std::abs(c[kClosePacked]), 2, "close-packed density terms") ||
        !read_rows(r, s, total - std::abs(c[kClosePacked]), 4, "residual terms"))
      return;
  }
  if (!r.code(s.enhancement_code)) return;
  s.store(icomp);
}

// An invalid slot gives 0 without an error. The R23 form of VS0 also calls this function, through
// the term table.
double VS1_DILUTE(int icomp, double t, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  if (!SlotArray<int>::valid(icomp)) return 0.0;
  double s = 0.0;
  // A sum that cannot be formed becomes NaN, so the one test below covers it together with
  // overflow.
  const double eta0 =
      dilute_sum(icomp, t, s) ? s * viscosity_model_data.dilute_reducing_viscosity[icomp]
                              : kNotFinite;
  if (!std::isfinite(eta0))
    return term_failure("VS1_DILUTE", "dilute-gas viscosity", t, -1.0, ierr, herr);
  return eta0;
}

// Returns a coefficient that depends on temperature alone; neither the density nor the dilute
// viscosity is multiplied in here. No rows means 0 without an error.
double VS1_INITIAL_DENSITY(int icomp, double t, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  if (!SlotArray<int>::valid(icomp)) return 0.0;
  const ViscosityModelData& v = thread_record(viscosity_model_data);
  const int m = v.initial_density_term_count[icomp];
  if (m <= 0) return 0.0;
  const int first = first_row(v, icomp);
  const double tr = v.initial_density_reducing_temperature[icomp];
  double eta1 = kNotFinite;
  // Both conditions guard the loop: the rows must lie inside the table and the temperature divisor
  // must not be 0. If either fails eta1 stays NaN and is reported.
  if (first + m <= kViscosityMaxRows && tr != 0.0) {
    const ViscosityRowTable& rows = v.viscosity_terms[icomp];
    double sum = 0.0;
    for (int k = first; k < first + m; ++k) sum += rows[at(k)][0] * std::pow(t / tr, rows[at(k)][1]);
    eta1 = v.initial_density_reducing_value[icomp] * sum;
  }
  if (!std::isfinite(eta1))
    return term_failure("VS1_INITIAL_DENSITY", "initial-density viscosity coefficient", t, -1.0,
                        ierr, herr);
  return eta1;
}

// Computes the residual in three steps: locate and check the rows, form the reduced variables and
// the close-packed density, then sum the blocks and scale by the reducing viscosity. Densities
// below 1e-10 mol/L and invalid slots give 0 without an error.
double VS1_RESIDUAL(int icomp, double t, double d, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  if (!SlotArray<int>::valid(icomp) || d < kNoDensity) return 0.0;
  const ViscosityModelData& v = thread_record(viscosity_model_data);
  const ComponentConstants& constants = thread_record(component_constants);
  const std::array<int, 6> c = {v.close_packed_count[icomp],
                                v.residual_power_count[icomp],
                                v.residual_numerator_count[icomp],
                                v.residual_denominator_count[icomp],
                                v.residual_exp_numerator_count[icomp],
                                v.residual_exp_denominator_count[icomp]};
  // Has to match the order in which SETVS1 packs the rows. With 3 dilute, no extra and 2
  // initial-density rows the residual starts at index 5.
  const int first = first_row(v, icomp) + std::max(v.initial_density_term_count[icomp], 0);
  int rows = std::abs(c[kClosePacked]);
  bool counts_ok = true;
  for (int b = kPower; b <= kExpDenominator; ++b) {
    // A negative count would lower the row total and could let an out-of-range block pass the
    // capacity test, so it is ruled out separately.
    counts_ok = counts_ok && c[at(b)] >= 0;
    rows += c[at(b)];
  }
  double eta = kNotFinite;
  if (counts_ok && first + rows <= kViscosityMaxRows) {
    double tau = 1.0, delta = 1.0, delta_x = 1.0;
    const double tr = v.residual_reducing_temperature[icomp];
    const double dr = v.residual_reducing_density[icomp];
    // A reducing density of 1 leaves the damping factors to the critical density.
    const double dx = std::abs(dr - 1.0) < kUnitDensityTolerance ? constants.dcrit[icomp] : dr;
    const bool reduced = rows > 0;
    // A slot without residual rows may have no reducing values, so it skips the divisions and
    // keeps the variables at 1. With all counts 0 the sum is 0 and so is the residual.
    if (!reduced || (tr != 0.0 && dr != 0.0 && dx != 0.0)) {
      if (reduced) {
        tau = t / tr;
        delta = d / dr;
        // With dr = 1 the power terms use the density itself, while the damping uses d over the
        // critical density.
        delta_x = d / dx;
      }
      const double rho0 =
          close_packed_density(v.viscosity_terms[icomp], first, c[kClosePacked], tau);
      const ResidualState s{v.viscosity_terms[icomp], v.viscosity_term_ints[icomp], tau, delta,
                            delta_x, rho0};
      eta = residual_sum(s, c, first) * v.residual_reducing_viscosity[icomp];
    }
  }
  if (!std::isfinite(eta))
    return term_failure("VS1_RESIDUAL", "residual viscosity", t, d, ierr, herr);
  return eta;
}

// The three functions fill the term entry in the order dilute, initial density, residual.
void install_viscosity_vs1() {
  installed::setup_services.viscosity[1] = SETVS1;
  installed::transport_term_table.viscosity[1] = {VS1_DILUTE, VS1_INITIAL_DENSITY, VS1_RESIDUAL};
}

}  // namespace vapron
