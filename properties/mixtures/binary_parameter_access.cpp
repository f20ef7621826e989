// SETKTV and GETKTV: a host's view of a pair's mixing rule and parameters after setup, and
// changes to them.
#include <array>
#include <cmath>
#include <string>

#include "platform/file_units.h"
#include "platform/fortran_format.h"
#include "platform/saved_state.h"
#include "properties/mixtures/api.h"
#include "properties/mixtures/mixing_file.h"
#include "properties/mixtures/mixture_parameters.h"
#include "properties/saturation/saturation_cache.h"
#include "properties/setup/api.h"
#include "properties/setup/reference_state.h"
#include "properties/storage.h"

namespace vapron {
namespace {

using mixtures::report;

// Takes 1-based component numbers, so (1, 2) reads m[0][1]. Nothing is range-checked here: a 0
// would wrap to a huge index, so callers validate i and j first.
template <class T>
T& at(PairMatrix<T>& m, int i, int j) {
  return m[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
}

// The tolerance lies far below the spacing of doubles near 1 (about 1e-16), so this amounts to an
// exact comparison: 1.0 passes, its nearest neighbours and NaN do not.
bool is_one(double v) { return std::abs(v - 1.0) <= 1e-20; }

bool component(int i) { return i >= 1 && i <= component_selection.nc && i <= kMaxComponents; }

// Loads the departure function of `code` for (i, j) from the file; SETKTV's error pair.
void load_departure_function(int i, int j, int p, const MixingRuleCode& code, PathText& hfmix,
                             int& ierr, ErrorText& herr) {
  int unit = platform::kFirstFreeUnit;
  // The opener works on a copy, so hfmix still holds the caller's text for the message and for
  // pair_file_name.
  PathText name = hfmix;
  int open_ierr = 0;
  ErrorText open_herr;
  OPEN_MIXING_RULES_FILE(unit, name, 1, open_ierr, open_herr);
  if (open_ierr != 0) {
    return report(111,
                  "[SETKTV error 111] error in opening mixture file; filename = (" +
                      std::string(hfmix.full().substr(0, 80)) + ").",
                  ierr, herr);
  }
  std::string line;
  platform::rewind(unit);
  // The first line is read only to be skipped; the version stands in columns 1 to 2 of the second.
  // If either line or the number cannot be read, the former version stays.
  if (platform::read_line(unit, line) == platform::ReadStatus::ok &&
      platform::read_line(unit, line) == platform::ReadStatus::ok) {
    int v = 0;
    if (fortran::read_int_field(fortran::column_text(line, 1, 2), v) == platform::ReadStatus::ok)
      binary_pair_table.mixing_file_version = v;
  }
  // Entry 0 belongs to the file of the setup and pair p has entry p, unlike pair_source_text,
  // where pair p is at p - 1.
  binary_pair_table.pair_file_name[static_cast<std::size_t>(p)] = hfmix;
  VAPRON_LOCAL_TLS static thread_local DepartureFound found{};
  // A separate buffer keeps a text already in herr, such as the -114 warning, unless ierr is
  // nonzero after the read.
  ErrorText mix_herr;
  RDMIX(unit, i, j, code, found, ierr, mix_herr);
  if (ierr != 0) herr = mix_herr;
  platform::rewind(unit);
  platform::close(unit);
}

}  // namespace

void SETKTV(int icomp, int jcomp, const ModelCode& hmodij, const double* fij, PathText& hfmix,
            int& ierr, ErrorText& herr) {
  // What was remembered of calls with the old parameters goes, the critical estimate with it.
  forget_saved_state();
  saturation_call_cache->satt_cache_valid = kFalse;
  saturation_call_cache->satp_cache_valid = kFalse;
  ierr = 0;
  herr.blank();
  reference_state_cache->refstate_done = 0;
  BinaryPairTable& t = binary_pair_table;
  // This branch comes before the range checks, so icomp, jcomp and fij are ignored for a reset.
  // Only these two spellings count; "Rst" would be taken as a rule code.
  if (hmodij == "RST" || hmodij == "rst") {
    hfmix = t.pair_file_name[0];
    SETHMX(hfmix, ierr, herr);
    // Every pair goes back to the setup's file name, replacing names stored for single pairs by
    // load_departure_function.
    for (int p = 1; p <= kMaxPairs; ++p) t.pair_file_name[static_cast<std::size_t>(p)] = t.pair_file_name[0];
    return;
  }
  const int nc = component_selection.nc;
  if (icomp > nc || jcomp > nc)
    return report(-113, "[SETKTV warning -113] i > nc and/or j > nc", ierr, herr);
  if (icomp < 1 || jcomp < 1)
    return report(-113, "[SETKTV warning -113] i < 1 and/or j < 1", ierr, herr);
  if (nc <= 1 || icomp == jcomp)
    return report(-113, "[SETKTV warning -113] binary parameters for i = j cannot be changed.",
                  ierr, herr);
  const int i = icomp, j = jcomp;
  const int p = pair_number(i, j, nc);
  // Finds which table carries values 0 and 2 of a KW pair: 3 the reverse one, 2 the forward one, 1
  // neither, as all four are 1. It must run before the new values are stored, which overwrites the
  // evidence.
  int orientation = 0;
  if (hmodij.starts_with("KW")) {
    const MixingRuleValues& pv = at(t.pair_parameter, i, j);
    const MixingRuleValues& rv = at(t.pair_parameter_reverse, i, j);
    orientation = !is_one(rv[0]) || !is_one(rv[2])   ? 3
                  : !is_one(pv[0]) || !is_one(pv[2]) ? 2
                                                     : 1;
  }
  MixingRuleValues v{};
  for (std::size_t k = 0; k < v.size(); ++k) v[k] = fij[k];
  // Both (i, j) and (j, i) get the same values, so a later lookup may name the components in
  // either order.
  for (const auto& [a, b] : {std::pair{i, j}, std::pair{j, i}}) {
    at(t.pair_parameter, a, b) = v;
    // With fij[0] = 0.98 and fij[2] = 0.99, the reverse table receives 0.98 and 0.99 and the
    // forward one 1 in both places; the other four values stay forward. GETKTV undoes this split
    // when it reads.
    if (orientation == 3) {
      MixingRuleValues& pv = at(t.pair_parameter, a, b);
      MixingRuleValues& rv = at(t.pair_parameter_reverse, a, b);
      rv[0] = pv[0];
      rv[2] = pv[2];
      pv[0] = 1.0;
      pv[2] = 1.0;
    }
  }
  // Only a warning: the values are already stored in the forward table and the routine goes on.
  if (orientation == 1)
    report(-114,
           "[SETKTV warning -114] there is a possibility that the mixture parameters are set "
           "incorrectly if the fluid order is different from that in the HMX.BNC file.",
           ierr, herr);
  const SlotArray<ShortName>& names = component_header_texts.short_name;
  t.pair_source_text[static_cast<std::size_t>(p - 1)].assign(
      "The binary parameter(s) for (" + std::string(names[i].full()) + "+" +
      std::string(names[j].full()) + ") have been modified from their original values.");
  // With an unchanged rule only the numbers differ, so the file is not opened. The test has to
  // precede the assignment below, which would make it always true.
  if (hmodij == at(t.mixing_rule, i, j)) return;
  at(t.mixing_rule, i, j) = hmodij;
  at(t.mixing_rule, j, i) = hmodij;
  // Runs last, so when the file fails to open or read, the pair already holds the new values and
  // rule.
  load_departure_function(i, j, p, hmodij, hfmix, ierr, herr);
}

void GETKTV(int icomp, int jcomp, ModelCode& hmodij, double* fij, PathText& hfmix,
            std::span<FixedText<8>, 6> hfij, FixedText<255>& hbinp, FixedText<255>& hmxrul) {
  if (!component(icomp) || !component(jcomp)) {
    hmodij.blank();
    return;
  }
  BinaryPairTable& t = binary_pair_table;
  const DepartureFunctionTable& d = departure_function_table;
  const int i = icomp, j = jcomp;
  hmodij = at(t.mixing_rule, i, j);
  int model = 0;
  // The first model whose text begins with the rule code wins; model is 1-based, and 0 means none
  // matched.
  for (int m = 1; m <= d.model_count && m <= kMaxDepartureModels; ++m)
    if (d.model_text[static_cast<std::size_t>(m - 1)].starts_with(hmodij.full())) {
      model = m;
      break;
    }
  if (model == 0) {
    // The message goes to the console sink only; the routine has no error pair.
    int n = 0;
    ErrorText work;
    report(-117,
           "[GETKTV error 117] mixing rule not found for components" + fortran::i3(i) + " +" +
               fortran::i3(j) + ".",
           n, work);
    return;
  }
  const int nc = component_selection.nc;
  // Stays 0 for identical components, which makes hfmix below the setup's file name.
  int p = 0;
  if (i == j || nc < 2) {
    hbinp.assign(std::string("trivial case--identical components") + message_characters.null_char);
  } else {
    p = pair_number(i, j, nc);
    hbinp.assign(std::string(t.pair_source_text[static_cast<std::size_t>(p - 1)].full().substr(0, 251)) +
                 message_characters.null_char);
  }
  hfmix = t.pair_file_name[static_cast<std::size_t>(p)];
  const auto k = static_cast<std::size_t>(model - 1);
  // 254 characters plus the terminator fill the 255 of hmxrul exactly; a longer cut would lose the
  // terminator.
  hmxrul.assign(std::string(d.model_text[k].full().substr(0, 254)) + message_characters.null_char);
  for (std::size_t m = 0; m < 6; ++m) hfij[m] = d.model_label[k][m];
  const MixingRuleValues& pv = at(t.pair_parameter, i, j);
  const MixingRuleValues& rv = at(t.pair_parameter_reverse, i, j);
  for (std::size_t m = 0; m < 6; ++m) {
    fij[m] = pv[m];
    // Fetches a KW value that SETKTV moved to the reverse table: forward 1 and reverse 0.98 give
    // 0.98. When both are 1, the result is 1.
    if (hmodij.starts_with("KW") && is_one(pv[m]) && !is_one(rv[m])) fij[m] = rv[m];
  }
}

}  // namespace vapron
