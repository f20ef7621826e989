// RDBNC and RDMIX: the readers of the mixing-parameter file. The file holds one block per pair
// of fluids, named by their CAS numbers, and one departure block per mixing rule; every call
// rescans it from its first line.
#include "properties/mixtures/mixing_file.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "platform/file_units.h"
#include "platform/fortran_format.h"
#include "properties/mixtures/pr_data.h"
#include "properties/setup/api.h"
#include "properties/storage.h"
#include "properties/transport/transport_pair_parameters.h"

namespace vapron {

namespace mixtures {

// Stores the number first because ERROR_MESSAGE_TIDY is given both outputs. Being void, it can be
// used as `return report(...)`, so a reader sets both outputs and leaves in one statement.
// Whatever code and text the caller held before are replaced.
void report(int number, std::string_view text, int& ierr, ErrorText& herr) {
  ierr = number;
  herr.assign(std::string(text) + message_characters.null_char);
  ERROR_MESSAGE_TIDY(ierr, herr);
}

// The result is a view into `line`, so it is good only until that string is read into again. It
// ends where the line ends: asking for columns 27 to 29 of a 28-character line gives two
// characters, and a start past the end gives an empty view.
std::string_view columns(std::string_view line, int first, int width) {
  const auto from = static_cast<std::size_t>(first - 1);
  if (from >= line.size()) return {};
  return line.substr(from, static_cast<std::size_t>(width));
}

}  // namespace mixtures

namespace {

using mixtures::columns;
using mixtures::report;
using platform::ReadStatus;

// The scan gives up after this many lines outside the blocks it looks for.
constexpr int kScanLimit = 20000;
// Bounds the "?" lines after a section marker. These are read by skip_section_head and do not
// count towards kScanLimit, so they need a limit of their own.
constexpr int kCommentLimit = 1000;

constexpr std::string_view kRdbncRead = "[RDBNC error 118] Error in reading mixture file in RDBNC";
constexpr std::string_view kRdmixRead = "[RDMIX error 118] Error in reading mixture file in RDMIX";

// An empty view counts as blank, so a line that ends before the tested columns is treated like one
// padded with spaces.
bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Reads exactly n reals from a value text; false when it holds fewer.
bool values_of(std::string_view text, std::span<double> v) {
  // Nine items suffice for the longest value text, the TRN line; `v` must not be larger. Callers
  // pass a local array and copy it to the tables only on success, so a text short of numbers
  // leaves no half-read values behind.
  std::array<fortran::ListItem, 9> items;
  for (std::size_t k = 0; k < v.size(); ++k) items[k] = &v[k];
  return fortran::read_list(text, std::span(items.data(), v.size())) == ReadStatus::ok;
}

// After a section marker: the model line's code, then the "?" lines and the one line after
// them. False on a read error or end of file.
bool skip_section_head(int unit, std::string& model_code, std::string& model_line) {
  std::string line;
  if (platform::read_line(unit, model_line) != ReadStatus::ok) return false;
  model_code = std::string(columns(model_line, 1, 3));
  for (int n = 0; n <= kCommentLimit; ++n) {
    if (platform::read_line(unit, line) != ReadStatus::ok) return false;
    // The first line without "?" is consumed here and its content dropped, so the caller's next
    // read starts on the line after it.
    if (!line.starts_with('?')) return true;
  }
  return false;
}

// ---- pair blocks ----------------------------------------------------------------------------

struct PairBlock {
  // What one block has given so far. Nothing goes to the tables until the closing "!" shows the
  // block complete and its names match the pair looked for.
  CasNumber first, second;
  ModelCode rule, tc, vc, pr;
  std::string rule_text, tc_text, vc_text, pr_text, trn_text;
  bool has_trn = false;
  LongText source;
};

// Joins the "?" lines of a block into one text with a backslash between them. The first run of 21
// blanks is taken as the end of the text so far, and one of those blanks is kept: "ABC" followed
// by the line "?DEF" becomes "ABC \DEF".
void add_source_line(LongText& source, std::string_view line) {
  const std::string_view rest = line.substr(1);
  if (source.is_blank()) {
    source.assign(rest);
    return;
  }
  const std::size_t run = source.full().find(std::string(21, ' '));
  const std::string head =
      run == std::string_view::npos ? std::string() : std::string(source.full().substr(0, run + 1));
  source.assign(head + "\\" + std::string(rest));
}

// Sorts a line by the code in columns 27 to 29 and keeps its numbers as text, to be parsed only if
// the block turns out to be the wanted one. A later line of the same kind replaces an earlier one,
// and a code that fits no branch is ignored.
void keep_code_line(PairBlock& b, std::string_view line) {
  const ModelCode code(columns(line, 27, 3));
  const std::string text(columns(line, 30, 226));
  const std::string_view two = code.full().substr(0, 2);
  // TR1 is compared as a whole code because TRN shares its first two letters but carries transport
  // values, not a mixing rule.
  if (two == "KW" || two == "GE" || two == "LJ" || two == "LM" || code == "TR1") {
    b.rule = code;
    b.rule_text = text;
  } else if (two == "TC") {
    if (code == "TC1") b.tc = code, b.tc_text = text;
  } else if (two == "VC") {
    if (code == "VC1") b.vc = code, b.vc_text = text;
  } else if (two == "PR") {
    if (code == "PR1") b.pr = code, b.pr_text = text;
  } else if (code == "TRN") {
    b.trn_text = text;
    b.has_trn = true;
  }
}

template <class T>
T& at(PairMatrix<T>& m, int i, int j) {
  return m[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
}

// The order of this list is the order of the nine numbers on a TRN line: number k goes to table k.
// Reordering the entries would put values into the wrong tables without any error.
std::array<TransportPairTable*, 9> transport_tables() {
  TransportPairParameters& t = transport_pair_parameters;
  return {&t.sigma_kij,   &t.epsilon_kij, &t.visc_f_kij, &t.visc_h_lij, &t.cond_phi_kij,
          &t.cond_f_kij,  &t.cond_h_lij,  &t.visc_b_p,   &t.visc_b_q};
}

double& transport_value(int k, int i, int j) {
  return (*transport_tables()[static_cast<std::size_t>(k)])[static_cast<std::size_t>(i - 1)]
                                                           [static_cast<std::size_t>(j - 1)];
}

// Zeroes the numbers of both orders before a look-up, so a line the block lacks leaves zeros
// rather than values of an earlier pair. SETHMX relies on this: a zero first Peng-Robinson value
// tells it to estimate them. The codes are not touched here; store_block overwrites them when the
// pair is found.
void clear_pair(int i, int j) {
  BinaryPairTable& t = binary_pair_table;
  for (const auto& [a, b] : {std::pair{i, j}, std::pair{j, i}}) {
    at(t.pair_parameter, a, b).fill(0.0);
    at(t.pair_parameter_reverse, a, b).fill(0.0);
    at(t.tc_line_coefficient, a, b).fill(0.0);
    at(t.vc_line_coefficient, a, b).fill(0.0);
    pr_binary_parameters.fprkij[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(b - 1)]
        .fill(0.0);
    for (int k = 0; k < 9; ++k) transport_value(k, a, b) = 0.0;
  }
}

// Both orders take the same critical-line values 1-6; 7-11 zero.
bool store_critical_line(std::string_view text, PairMatrix<CriticalLineValues>& m, int i, int j) {
  CriticalLineValues v{};
  if (!values_of(text, std::span(v.data(), 6))) return false;
  at(m, i, j) = v;
  at(m, j, i) = v;
  return true;
}

// A line given for the pair in the other order: coefficient 1 stays, 2-6 move to 7-11.
void reverse_critical_line(PairMatrix<CriticalLineValues>& m, int i, int j) {
  for (const auto& [a, b] : {std::pair{i, j}, std::pair{j, i}}) {
    CriticalLineValues& c = at(m, a, b);
    for (int k = 1; k < 6; ++k) {
      c[static_cast<std::size_t>(k + 5)] = c[static_cast<std::size_t>(k)];
      c[static_cast<std::size_t>(k)] = 0.0;
    }
  }
}

std::string pair_names(const CasNumber& a, const CasNumber& b) {
  return std::string(a.full()) + std::string(b.full());
}

// Stores a block that names the pair (i, j); false on a value text short of numbers.
bool store_block(const PairBlock& b, int i, int j, int p, bool reverse, int& ierr,
                 ErrorText& herr) {
  BinaryPairTable& t = binary_pair_table;
  // The source text and the four codes are stored before any number is parsed, so they are already
  // in the tables if a value text then proves too short and the function returns false.
  t.pair_source_text[static_cast<std::size_t>(p - 1)] = b.source;
  for (const auto& [a, c] : {std::pair{i, j}, std::pair{j, i}}) {
    at(t.mixing_rule, a, c) = b.rule;
    at(t.tc_line_code, a, c) = b.tc;
    at(t.vc_line_code, a, c) = b.vc;
    at(t.pr_parameter_code, a, c) = b.pr;
  }
  // A missing rule does not stop the store: critical-line, Peng-Robinson and transport values are
  // still taken, and the function returns true with ierr -118. SETHMX treats that code like a pair
  // not found and estimates the mixing parameters.
  if (b.rule.is_blank()) {
    report(-118,
           "[RDBNC error] Binary pair found, but equilibrium interaction parameters are not "
           "available:  " + pair_names(b.first, b.second),
           ierr, herr);
  } else {
    MixingRuleValues v{};
    if (!values_of(b.rule_text, v)) return false;
    for (const auto& [a, c] : {std::pair{i, j}, std::pair{j, i}}) {
      at(t.pair_parameter, a, c) = v;
      // Ones are the starting state of the reverse table; only a KW or GE block given in the other
      // order puts file values there.
      at(t.pair_parameter_reverse, a, c).fill(1.0);
    }
  }
  if (b.tc == "TC1" && !store_critical_line(b.tc_text, t.tc_line_coefficient, i, j)) return false;
  if (b.vc == "VC1" && !store_critical_line(b.vc_text, t.vc_line_coefficient, i, j)) return false;
  if (b.pr == "PR1") {
    std::array<double, kPrBinaryValues> v{};
    if (!values_of(b.pr_text, v)) return false;
    auto& f = pr_binary_parameters.fprkij;
    f[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] = v;
    if (i != j) f[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(i - 1)] = v;
  }
  if (b.has_trn) {
    std::array<double, 9> v{};
    if (!values_of(b.trn_text, v)) return false;
    for (int k = 0; k < 9; ++k)
      transport_value(k, i, j) = transport_value(k, j, i) = v[static_cast<std::size_t>(k)];
  }
  // Both orders (i, j) and (j, i) hold identical numbers, so the file's order of the names is
  // recorded by position instead. For KW and GE, values 1 and 3 move to the reverse table: 0.99,
  // 1.02, 1.03, 0.98 becomes 1, 1.02, 1, 0.98 with 0.99 and 1.03 at places 1 and 3 of the reverse
  // table. For LM and LJ, values 4 and 5 change places.
  if (reverse) {
    const std::string_view two = b.rule.full().substr(0, 2);
    for (const auto& [a, c] : {std::pair{i, j}, std::pair{j, i}}) {
      MixingRuleValues& pv = at(t.pair_parameter, a, c);
      MixingRuleValues& rv = at(t.pair_parameter_reverse, a, c);
      if (two == "LM" || two == "LJ") {
        std::swap(pv[3], pv[4]);
      } else if (two == "KW" || two == "GE") {
        rv[0] = pv[0];
        rv[2] = pv[2];
        pv[0] = 1.0;
        pv[2] = 1.0;
      }
    }
    if (b.tc == "TC1") reverse_critical_line(t.tc_line_coefficient, i, j);
    if (b.vc == "VC1") reverse_critical_line(t.vc_line_coefficient, i, j);
  }
  return true;
}

// The scan of one pair look-up.
class PairScan {
 public:
  PairScan(int unit, int i, int j, int p) : unit_(unit), i_(i), j_(j), p_(p) {
    cas_i_ = component_cas_numbers.cas_number[i];
    cas_j_ = component_cas_numbers.cas_number[j];
  }

  void run(int& ierr, ErrorText& herr) {
    if (!platform::rewind(unit_)) return report(118, kRdbncRead, ierr, herr);
    int count = 1;
    std::string line;
    while (true) {
      // Running out of lines here is a read error, 118. Only the end marker tested below gives
      // -117, the code for a pair that is not in the file.
      if (platform::read_line(unit_, line) != ReadStatus::ok)
        return report(118, kRdbncRead, ierr, herr);
      const char marker = line.empty() ? ' ' : line[0];
      const std::string_view keyword = columns(line, 2, 3);
      // Tested before the general "@" case, which would otherwise try to read a section head
      // beyond the end marker and turn "not found" into a read error.
      if (marker == '@' && (keyword == "END" || keyword == "end")) {
        return report(-117,
                      "[RDBNC error] Binary pair not found (end of file):  " +
                          pair_names(cas_i_, cas_j_),
                      ierr, herr);
      }
      if (marker == '#' || marker == '@') {
        // The head is read into a separate string because `keyword` still points into `line` and
        // is compared after the call.
        std::string model_line;
        if (!skip_section_head(unit_, section_code_, model_line))
          return report(118, kRdbncRead, ierr, herr);
        // Both the marker's keyword and the code on the line after it must be BNC. For other
        // sections only the head is skipped here, and their remaining lines pass through the loop
        // as ordinary lines.
        if (keyword == "BNC" && section_code_ == "BNC") {
          const Outcome o = read_pair_section(ierr, herr);
          if (o == Outcome::done) return;
          // The section ended; the scan goes on after its last line.
        }
      }
      // Counts only the lines this loop reads itself. The count starts at 1, so the scan gives up
      // after the 20000th such line; lines inside pair sections and section heads are not
      // included.
      if (++count > kScanLimit) {
        return report(118,
                      "[RDBNC error 118] no end of the pair search within 20000 lines of the "
                      "mixture file",
                      ierr, herr);
      }
    }
  }

 private:
  enum class Outcome { done, section_ended };

  // Collects lines into a block, and compares and stores it when a "!" line closes it. `done`
  // means that ierr and herr already hold the final answer, good or bad; `section_ended` means
  // that the pair was not settled and the outer scan must go on.
  Outcome read_pair_section(int& ierr, ErrorText& herr) {
    PairBlock b;
    std::string line;
    while (true) {
      if (platform::read_line(unit_, line) != ReadStatus::ok) {
        report(118, kRdbncRead, ierr, herr);
        return Outcome::done;
      }
      if (line.starts_with('?')) {
        add_source_line(b.source, line);
        continue;
      }
      if (line.starts_with('!')) {
        const bool in_order = b.first == cas_i_ && b.second == cas_j_;
        const bool reverse = b.first == cas_j_ && b.second == cas_i_;
        if (in_order || reverse) {
          if (!store_block(b, i_, j_, p_, reverse, ierr, herr)) {
            report(118, kRdbncRead, ierr, herr);
            return Outcome::done;
          }
          // A "GE" block gives way to a later block of the same pair, unless the FEK model
          // asks for it.
          if (!b.rule.starts_with("GE")) return Outcome::done;
          // The pair is entered under KW in place of GE, which is the code RDMIX will look for
          // among the departure blocks. If fek_selection is 0 the scan continues, and a later
          // block of the pair overwrites the entry; without one the scan reaches the end marker
          // and reports -117.
          for (const auto& [a, c] : {std::pair{i_, j_}, std::pair{j_, i_}})
            at(binary_pair_table.mixing_rule, a, c)
                .assign(std::string("KW") + b.rule[2]);
          if (special_mixture_flags->fek_selection != 0) return Outcome::done;
        }
        // Starts the next block empty, so names, codes and source text of the block just closed
        // cannot carry over to it.
        b = PairBlock{};
        continue;
      }
      // A line without a code ends the section. The test comes after those for "?" and "!", since
      // such lines need not have anything in these columns.
      if (blank(columns(line, 27, 2))) return Outcome::section_ended;
      const std::string_view names = columns(line, 1, 26);
      // Blank name columns mean that the line belongs to the pair named earlier in the block.
      // Otherwise the names are split at the slash: "7732-18-5/7664-41-7" has it at position 9,
      // giving "7732-18-5" and "7664-41-7".
      if (!blank(names)) {
        const std::size_t slash = names.find('/');
        if (slash == std::string_view::npos) {
          report(118, kRdbncRead, ierr, herr);
          return Outcome::done;
        }
        b.first.assign(names.substr(0, std::min<std::size_t>(slash, 12)));
        b.second.assign(names.substr(slash + 1, 12));
      }
      keep_code_line(b, line);
    }
  }

  int unit_, i_, j_, p_;
  CasNumber cas_i_, cas_j_;
  std::string section_code_;
};

// ---- departure blocks -----------------------------------------------------------------------

struct DepartureBlock {
  // Ordinary terms fill the first rows of `terms` and special terms follow directly, so row
  // `ordinary` is the first special one. Values a row does not receive stay 0.
  LongText text;
  std::array<LabelText, kMixingRuleValues> labels;
  MixingRuleValues defaults{};
  int ordinary = 0;
  int special = 0;
  DepartureTerms terms{};
};

bool read_values(int unit, std::span<double> v) {
  std::array<fortran::ListItem, kDepartureTermValues> items;
  if (v.size() > items.size()) return false;
  for (std::size_t k = 0; k < v.size(); ++k) items[k] = &v[k];
  return platform::read_list(unit, std::span(items.data(), v.size())) == ReadStatus::ok;
}

// Reads a block after its marker line. 0, or the message of a block that cannot be read or
// does not fit the table.
std::string read_departure_block(int unit, DepartureBlock& b) {
  std::string code, model_line, line;
  if (!skip_section_head(unit, code, model_line)) return std::string(kRdmixRead);
  // The text has to begin with the three-character code: RDMIX takes the block's code from there
  // and finds an already stored model by it.
  b.text.assign(code + std::string(columns(model_line, 4, 251)));
  if (platform::read_line(unit, line) != ReadStatus::ok) return std::string(kRdmixRead);
  // Six labels of 8 columns, one column apart, starting at columns 1, 10, 19, 28, 37 and 46.
  for (std::size_t k = 0; k < kMixingRuleValues; ++k)
    b.labels[k].assign(columns(line, 1 + 9 * static_cast<int>(k), 8));
  if (!read_values(unit, std::span(b.defaults.data(), 6))) return std::string(kRdmixRead);
  if (platform::read_line(unit, line) != ReadStatus::ok) return std::string(kRdmixRead);
  // Rereads the line asking for one number more each time and stops at the first failure. A line
  // "5 4 0" thus gives 5, 4, 0, 0, 0: five ordinary terms of four values and no special ones.
  std::array<int, 5> counts{};
  for (std::size_t k = 0; k < counts.size(); ++k) {
    // Counts that are not there are 0.
    std::array<int, 5> got{};
    std::array<fortran::ListItem, 5> items;
    for (std::size_t m = 0; m <= k; ++m) items[m] = &got[m];
    if (fortran::read_list(line, std::span(items.data(), k + 1)) != ReadStatus::ok) break;
    counts[k] = got[k];
  }
  b.ordinary = counts[0];
  // A third count of 1 adds one value to each ordinary term. Counts "10 4 1 2 4" mean ten terms of
  // five values, then two special terms of four.
  const int ordinary_values = counts[1] + (counts[2] == 1 ? 1 : 0);
  b.special = counts[3];
  const int special_values = counts[4];
  const std::string name(code);
  // These checks must precede the reading of the terms, because the counts index the fixed 15 by 7
  // table. A width is checked only when there are terms of its kind.
  if (b.ordinary < 0 || b.special < 0 || b.ordinary + b.special > kMaxDepartureTerms)
    return "[RDMIX error 118] departure function " + name + " has more than 15 terms";
  if ((b.ordinary > 0 && (ordinary_values < 0 || ordinary_values > kDepartureTermValues)) ||
      (b.special > 0 && (special_values < 0 || special_values > kDepartureTermValues)))
    return "[RDMIX error 118] departure function " + name + " has more than 7 values per term";
  for (int t = 0; t < b.ordinary + b.special; ++t) {
    const int n = t < b.ordinary ? ordinary_values : special_values;
    auto& row = b.terms[static_cast<std::size_t>(t)];
    if (!read_values(unit, std::span(row.data(), static_cast<std::size_t>(n))))
      return std::string(kRdmixRead);
  }
  return {};
}

// The counts are set for the order (a, c) alone, while the terms go to the one place both orders
// share. Rows beyond the new counts keep what they held, so a reader must go by the counts.
void give_terms(const DepartureBlock& b, int a, int c) {
  DepartureFunctionTable& d = departure_function_table;
  at(d.ordinary_term_count, a, c) = b.ordinary;
  at(d.special_term_count, a, c) = b.special;
  DepartureTerms& terms = d.term_value[pair_index(a, c)];
  for (int t = 0; t < b.ordinary + b.special; ++t)
    terms[static_cast<std::size_t>(t)] = b.terms[static_cast<std::size_t>(t)];
}

void store_model(const DepartureBlock& b, int model) {
  DepartureFunctionTable& d = departure_function_table;
  const auto m = static_cast<std::size_t>(model - 1);
  d.model_text[m] = b.text;
  d.model_label[m] = b.labels;
  d.model_default_value[m] = b.defaults;
}

}  // namespace

void RDBNC(int unit, int i, int j, int p, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  if (i < 1 || j < 1 || i > kMaxComponents || j > kMaxComponents || i == j || p < 1 ||
      p > kMaxPairs) {
    return report(118, "[RDBNC error 118] component numbers must name a pair of 1..20", ierr,
                  herr);
  }
  // Done before the unit is checked, so the pair's old numbers are gone even when no file can be
  // read.
  clear_pair(i, j);
  if (unit < 1) return report(1, "[RDBNC error] Block data option not available", ierr, herr);
  PairScan(unit, i, j, p).run(ierr, herr);
}

void RDMIX(int unit, int i, int j, const MixingRuleCode& code, DepartureFound& found, int& ierr,
           ErrorText& herr) {
  ierr = 0;
  DepartureFunctionTable& d = departure_function_table;
  const int nc = std::clamp(component_selection.nc, 0, kMaxComponents);
  const bool all = code == "ALL";
  int model = 0;
  if (all) {
    for (int a = 1; a <= nc; ++a)
      for (int c = a + 1; c <= nc; ++c) at(found, a, c) = false;
    d.model_count = 0;
  } else {
    if (i < 1 || j < 1 || i > kMaxComponents || j > kMaxComponents || i == j)
      return report(118, "[RDMIX error 118] component numbers must name a pair of 1..20", ierr,
                    herr);
    // A code that is already stored keeps its model number and is overwritten; a new one takes the
    // next number. With 40 models stored that number is 41, which is refused below before anything
    // is written.
    model = d.model_count + 1;
    for (int m = 1; m <= d.model_count; ++m)
      if (d.model_text[static_cast<std::size_t>(m - 1)].starts_with(code.full())) {
        model = m;
        break;
      }
  }
  if (!platform::rewind(unit)) return report(118, kRdmixRead, ierr, herr);
  std::string line;
  for (int count = 1;; ++count) {
    if (platform::read_line(unit, line) != ReadStatus::ok)
      return report(118, kRdmixRead, ierr, herr);
    const char marker = line.empty() ? ' ' : line[0];
    const std::string_view keyword = columns(line, 2, 3);
    if ((marker == '#' || marker == '@') && keyword == "MXM") {
      DepartureBlock b;
      if (const std::string error = read_departure_block(unit, b); !error.empty())
        return report(118, error, ierr, herr);
      const ModelCode block_code(b.text.full().substr(0, 3));
      if (all) {
        // Here `model` is the last number used, so 40 is already too many; in the single-code case
        // it is the target number itself, and only 41 is refused.
        if (model >= kMaxDepartureModels)
          return report(118, "[RDMIX error 118] more than 40 departure functions in the file",
                        ierr, herr);
        store_model(b, ++model);
        d.model_count = model;
        // Gives the block to every pair whose rule carries its code, so the rules must be in the
        // table before this call. If two blocks have the same code, the later one wins.
        for (int a = 1; a <= nc; ++a)
          for (int c = a + 1; c <= nc; ++c)
            if (at(binary_pair_table.mixing_rule, a, c) == block_code) {
              give_terms(b, a, c);
              at(found, a, c) = true;
            }
      } else if (block_code == code) {
        if (model > kMaxDepartureModels)
          return report(118, "[RDMIX error 118] more than 40 departure functions in the file",
                        ierr, herr);
        store_model(b, model);
        give_terms(b, i, j);
        give_terms(b, j, i);
        at(found, i, j) = true;
      }
    } else if (keyword == "END") {
      // Reaching the end is a success even if no block matched. A caller learns of a pair without
      // a departure function from `found`, not from ierr.
      return;
    }
    if (count >= kScanLimit)
      return report(118,
                    "[RDMIX error 118] no end of the departure functions within 20000 lines of "
                    "the mixture file",
                    ierr, herr);
  }
}

}  // namespace vapron
