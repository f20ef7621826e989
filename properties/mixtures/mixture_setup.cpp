// SETHMX: the multi-fluid mixture model of the components in effect, from the mixing-parameter
// file, with estimates for the pairs it lacks; and the ammonia + water reference state.
#include <array>
#include <cmath>
#include <string>

#include "platform/file_units.h"
#include "platform/fortran_format.h"
#include "properties/eos/cpp_model.h"
#include "properties/mixtures/api.h"
#include "properties/mixtures/departure_cache.h"
#include "properties/mixtures/mixing_file.h"
#include "properties/mixtures/mixture_parameters.h"
#include "properties/mixtures/pair_estimate.h"
#include "properties/mixtures/pr_data.h"
#include "properties/setup/api.h"
#include "properties/setup/model_registry.h"
#include "properties/setup/setup_services.h"
#include "properties/storage.h"
#include "properties/transport/transport_pair_parameters.h"

namespace vapron {
namespace {

using mixtures::columns;
using mixtures::report;
using platform::ReadStatus;

// Replaces the file name in pair_file_name for a pair whose look-up gave a nonzero code, so the
// table shows where its parameters come from.
constexpr std::string_view kEstimated = "estimated by ESTBNC";

template <class T>
T& at(PairMatrix<T>& m, int i, int j) {
  return m[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
}

// Nothing of an earlier setup stays behind: a pair whose rule finds no departure block must
// not evaluate the terms a former fluid left there.
void clear_tables() {
  BinaryPairTable& t = binary_pair_table;
  // The full 20 by 20 tables are cleared, not just the components in effect, so a smaller mixture
  // leaves nothing of a larger one in the unused rows.
  for (auto* codes : {&t.mixing_rule, &t.tc_line_code, &t.vc_line_code, &t.pr_parameter_code})
    for (auto& row : *codes) row.fill(ModelCode());
  for (auto* v : {&t.pair_parameter, &t.pair_parameter_reverse})
    for (auto& row : *v) row.fill(MixingRuleValues{});
  for (auto* v : {&t.tc_line_coefficient, &t.vc_line_coefficient})
    for (auto& row : *v) row.fill(CriticalLineValues{});
  t.pair_source_text.fill(LongText());
  t.pair_file_name.fill(PathText());
  t.mixing_file_version = 0;
  DepartureFunctionTable& d = departure_function_table;
  d.model_count = 0;
  d.model_text.fill(LongText());
  for (auto& labels : d.model_label) labels.fill(LabelText());
  d.model_default_value.fill(MixingRuleValues{});
  for (auto& row : d.ordinary_term_count) row.fill(0);
  for (auto& row : d.special_term_count) row.fill(0);
  for (DepartureTerms& terms : d.term_value)
    for (auto& term : terms) term.fill(0.0);
  for (auto& row : pr_binary_parameters.fprkij)
    for (auto& v : row) v.fill(0.0);
  transport_pair_parameters.reset();
  // The departure cache goes together with the terms; results kept from the former terms would not
  // belong to the new mixture.
  clear_departure_cache();
}

// The code becomes `name`, not blank, so the line counts as present with zero coefficients. Both
// orders are changed together because the tables hold the same line for each.
void reset_critical_line(PairMatrix<ModelCode>& code, PairMatrix<CriticalLineValues>& values,
                         std::string_view name, int i, int j) {
  at(code, i, j).assign(name);
  at(code, j, i).assign(name);
  at(values, i, j).fill(0.0);
  at(values, j, i).fill(0.0);
}

// The mixing-parameter file, open for as long as this lives.
class OpenFile {
 public:
  explicit OpenFile(const PathText& name) : name_(name) {
    int ierr = 0;
    ErrorText herr;
    OPEN_MIXING_RULES_FILE(unit_, name_, 1, ierr, herr);
    open_ = ierr == 0;
  }
  // Runs on each way out of SETHMX, including its early error returns, so none of them has to
  // close the unit. A file that failed to open is left alone.
  ~OpenFile() {
    if (open_) {
      platform::rewind(unit_);
      platform::close(unit_);
    }
  }
  // A copy would close the same unit a second time.
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  bool open() const { return open_; }
  int unit() const { return unit_; }

 private:
  int unit_ = platform::kFirstFreeUnit;
  PathText name_;
  bool open_ = false;
};

// Line 1 (the model code) and line 2 (the version); false when they cannot be read.
bool read_head(int unit, std::string& model, int& version) {
  std::string line;
  if (!platform::rewind(unit) || platform::read_line(unit, line) != ReadStatus::ok) return false;
  model = std::string(columns(line, 1, 3));
  // Pads a short first line to three characters, the length the model code is compared at.
  model.resize(3, ' ');
  if (platform::read_line(unit, line) != ReadStatus::ok) return false;
  int v = 0;
  if (fortran::read_int_field(fortran::column_text(line, 1, 2), v) != ReadStatus::ok) return false;
  // Versions below 3 are all recorded as 2: a field of 0 or 1 gives 2, while 5 stays 5.
  version = v < 3 ? 2 : v;
  return true;
}

// The pair in the form the estimate leaves ("LJ6", values 3 = 0, 4 = 5 = 1) in the KW form
// of the reducing functions. False when the reducing values give no finite result.
bool estimated_pair_in_kw_form(int a, int b) {
  const ReducingParameters& rp = reducing_parameters;
  // Taken as a copy, since the new values are computed from the old ones and both orders are
  // overwritten at the end.
  const MixingRuleValues old = at(binary_pair_table.pair_parameter, a, b);
  const double ta = rp.tz[a], tb = rp.tz[b], da = rp.rhoz[a], db = rp.rhoz[b];
  const double s = std::pow(da, -0.3333333333333333) + std::pow(db, -0.3333333333333333);
  MixingRuleValues v = old;
  // Value 2 is the mean of the two reducing temperatures, with old value 1 added to their sum,
  // over their geometric mean. For 400 and 100 with old value 0 it is 0.5 * 500 / 200 = 1.25;
  // equal temperatures give 1.
  v[1] = 0.5 * (old[0] + ta + tb) / std::sqrt(ta * tb);
  // The same for volume, with old value 2 as the added term. Densities 1 and 8 and an old value of
  // 0 give s = 1 + 0.5 = 1.5, so 0.5625 / 0.421875 = 1.333; equal densities give 1.
  v[3] = 0.5 * (1.0 / da + old[1] + 1.0 / db) / (0.125 * s * s * s);
  v[0] = 1.0;
  v[2] = 1.0;
  v[4] = old[2];
  // Tested before anything is stored, so a pair that fails, for example through a zero reducing
  // temperature, keeps its LJ6 rule and values.
  if (!std::isfinite(v[1]) || !std::isfinite(v[3])) return false;
  for (const auto& [i, j] : {std::pair{a, b}, std::pair{b, a}}) {
    at(binary_pair_table.pair_parameter, i, j) = v;
    MixingRuleValues& r = at(binary_pair_table.pair_parameter_reverse, i, j);
    for (int k = 0; k < 4; ++k) r[static_cast<std::size_t>(k)] = 1.0;
    at(binary_pair_table.mixing_rule, i, j).assign("KW0");
  }
  return true;
}

bool is_one_of(const CasNumber& cas, std::initializer_list<std::string_view> list) {
  for (std::string_view c : list)
    if (cas == c) return true;
  return false;
}

}  // namespace

void HMX_RESET_TC_LINE(int i, int j, int& ierr, ErrorText& herr) {
  reset_critical_line(binary_pair_table.tc_line_code, binary_pair_table.tc_line_coefficient,
                      "TC1", i, j);
  ierr = 0;
  herr.blank();
}

void HMX_RESET_VC_LINE(int i, int j, int& ierr, ErrorText& herr) {
  reset_critical_line(binary_pair_table.vc_line_code, binary_pair_table.vc_line_coefficient,
                      "VC1", i, j);
  ierr = 0;
  herr.blank();
}

void SETHMX(const PathText& hfmix, int& ierr, ErrorText& herr) {
  // Comes before all checks, so an early return leaves empty tables and not those of the previous
  // mixture.
  clear_tables();
  BinaryPairTable& t = binary_pair_table;
  t.pair_file_name[0] = hfmix;
  ierr = 0;
  herr.blank();
  special_mixture_flags->ammonia_water_order = 0;
  const int nc = component_selection.nc;
  if (nc < 1 || nc > kMaxComponents)
    return report(118, "[SETHMX error 118] number of components must be 1..20", ierr, herr);
  for (int i = 1; i <= nc; ++i) {
    at(t.mixing_rule, i, i).assign("i=j");
    at(t.tc_line_code, i, i).assign("i=j");
    at(t.vc_line_code, i, i).assign("i=j");
  }
  if (hfmix.starts_with("BDATA") || hfmix.starts_with("bdata"))
    return report(1, "[SETHMX error] Block data option not available", ierr, herr);
  OpenFile file(hfmix);
  if (!file.open()) return report(111, "[SETHMX error] Error in opening mixture file", ierr, herr);
  const int unit = file.unit();
  std::string model;
  if (!read_head(unit, model, t.mixing_file_version))
    return report(118, "[SETHMX error 118] Error in reading the first two lines of mixture file",
                  ierr, herr);
  if (eos_model_codes.heos != model)
    return report(1, "[SETHMX error] Mixture file does not match model", ierr, herr);

  int ierr2 = 0;
  ErrorText herr2;
  // Keeps the first positive code, an error, against everything later, while a negative code, a
  // warning, gives way to the next nonzero one. After -117, then 118, then -117 again, the caller
  // gets 118.
  const auto keep = [&] {
    if (ierr <= 0 && ierr2 != 0) {
      ierr = ierr2;
      herr = herr2;
    }
  };
  int p = 0;
  for (int i = 1; i < nc; ++i) {
    for (int j = i + 1; j <= nc; ++j) {
      // Runs in step with pair_number: for three components (1,2) is 1, (1,3) is 2 and (2,3) is 3.
      ++p;
      t.pair_file_name[static_cast<std::size_t>(p)] = hfmix;
      RDBNC(unit, i, j, p, ierr2, herr2);
      if (ierr2 != 0) {
        // The look-up's code has to be kept now, as the estimate reuses ierr2. The second keep()
        // below stands before the two resets for the same reason, since they set ierr2 to 0.
        keep();
        HMX_ESTIMATE_PAIR(i, j, p, ierr2, herr2);
        t.pair_file_name[static_cast<std::size_t>(p)].assign(kEstimated);
        keep();
        // A block found without a rule may already have stored its critical-line values. The
        // resets remove them, so an estimated pair has zero coefficients in both lines.
        HMX_RESET_TC_LINE(i, j, ierr2, herr2);
        HMX_RESET_VC_LINE(i, j, ierr2, herr2);
      }
      const double f = pr_binary_parameters.fprkij[static_cast<std::size_t>(i - 1)]
                                                  [static_cast<std::size_t>(j - 1)][0];
      // RDBNC zeroes the Peng-Robinson values first, so a first value of practically zero means
      // that none were given for the pair.
      if (std::abs(f) < 1e-20) PR_ESTIMATE_BINARY_PARAMETERS(i, j, p, ierr2, herr2);
    }
  }

  DepartureFound found{};
  // Has to stand between the pair loop, which sets the rules the blocks are matched by, and the
  // conversion to KW0 below: an estimated pair gets its departure terms while it is still called
  // LJ6. The component numbers are not used with "ALL".
  RDMIX(unit, 0, 0, MixingRuleCode("ALL"), found, ierr2, herr2);
  if (ierr2 != 0) keep();
  bool every_pair_found = true;
  for (int a = 1; a < nc; ++a)
    for (int b = a + 1; b <= nc; ++b) every_pair_found = every_pair_found && at(found, a, b);

  SpecialMixtureFlags& flags = *special_mixture_flags;
  const SlotArray<CasNumber>& cas = component_cas_numbers.cas_number;
  // If several components match the second list, the one with the highest index is recorded.
  for (int i = 1; i <= nc; ++i) {
    if (cas[i] == "7732-18-5") flags.water_index = i;
    if (is_one_of(cas[i], {"67-56-1", "64-17-5", "71-23-8", "67-63-0", "71-36-3", "78-83-1",
                           "78-92-2"}))
      flags.alcohol_index = i;
  }

  for (int a = 1; a < nc; ++a) {
    for (int b = a + 1; b <= nc; ++b) {
      const MixingRuleValues& v = at(t.pair_parameter, a, b);
      // Only an LJ6 pair with exactly the values the estimate leaves is converted; an LJ6 pair
      // with other values from the file stays as it is.
      if (at(t.mixing_rule, a, b) != "LJ6" || v[3] != 1.0 || v[4] != 1.0 || v[2] != 0.0)
        continue;
      // The conversion is the left operand, so it is tried for each such pair even after one has
      // failed. The test on ierr only keeps the message from being given again.
      if (!estimated_pair_in_kw_form(a, b) && ierr != 117) {
        ierr2 = 0;
        report(117,
               "[SETHMX error 117] the reducing temperatures and densities of an estimated pair "
               "give no mixing parameters",
               ierr, herr);
      }
    }
  }

  // The order flag is 1 for ammonia first and 2 for water first. The check of the component count
  // comes last and overrides the one on the names, so three components with a wrong first pair end
  // with 107, not 106.
  if (nc >= 2 && at(t.mixing_rule, 1, 2) == "TR1") {
    if (cas[1] == "7664-41-7" && cas[2] == "7732-18-5") {
      flags.ammonia_water_order = 1;
    } else if (cas[1] == "7732-18-5" && cas[2] == "7664-41-7") {
      flags.ammonia_water_order = 2;
    } else if (flags.ammonia_water_order == 0) {
      report(106, "[SETMHX error 106] Wrong components; model TR1 valid for ammonia + water only",
             ierr, herr);
    }
    if (nc != 2)
      report(107,
             "[SETMHX error 107] Wrong number of components; model TR1 valid for binary "
             "mixtures only",
             ierr, herr);
  }
  // A warning; it must not stand in for an error of the steps before.
  if (!every_pair_found && ierr <= 0 && ierr != -117)
    report(-117, "[SETHMX error] Mixing term not found for one or more binary pair(s)", ierr,
           herr);
}

void AMMONIA_WATER_REFERENCE_STATE() {
  if (component_selection.nc != 2) return;
  const SlotArray<CasNumber>& cas = component_cas_numbers.cas_number;
  int w = 0, a = 0;
  if (cas[1] == "7732-18-5" && cas[2] == "7664-41-7") w = 1, a = 2;
  else if (cas[1] == "7664-41-7" && cas[2] == "7732-18-5") w = 2, a = 1;
  else return;
  UserDefinedReferenceStates& u = user_defined_reference_states;
  // The state is refined only if the water and ammonia values still agree with the rounded
  // defaults; a reference state set to anything else is left untouched.
  const bool defaults = std::abs(reference_states.ref_temperature[w] - 300.0) <
                            0.0010000000474974513 &&
                        std::abs(u.h0[w] - 45957.0) < 1.0 && std::abs(u.s0[w] - 164.0) < 1.0 &&
                        std::abs(u.h0[a] - 28945.0) < 1.0 && std::abs(u.s0[a] - 159.0) < 1.0;
  if (!defaults) return;
  // The finer values lie within the limits tested above (45957.744 is less than 1 from 45957), so
  // storing them does not by itself make a repeated call skip this step.
  u.h0[w] = 45957.74401972;
  u.s0[w] = 164.007259009;
  u.h0[a] = 28945.5688500127;
  u.s0[a] = 159.336684302313;
  component_constants.gas_constant[w] = 8.314471;
  ideal_gas_cp_data.credcp[w] = 8.314471;
  ModelCode hrf("DEF");
  std::array<double, kMaxComponents> x0{};
  int ierr = 0;
  ErrorText herr;
  // SETREF is passed only "DEF", zero fractions and zero values, so the constants above have to be
  // in the tables before the call.
  SETREF(hrf, 1, x0.data(), 0.0, 0.0, 0.0, 0.0, ierr, herr);
}

void install_mixture_setup() {
  // SETHMX and the reference-state step are reached through these pointers, so this must have run
  // before a setup calls through them.
  installed::setup_services.mixing_rules = SETHMX;
  installed::setup_services.ammonia_water_reference_state = AMMONIA_WATER_REFERENCE_STATE;
}

}  // namespace vapron
