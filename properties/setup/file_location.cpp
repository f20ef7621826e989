// The folder search for fluid, mixing-parameter and mixture files. The order of the candidates
// is part of the behaviour: callers and users rely on which of several copies is found first.
#include "properties/setup/file_location.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/file_units.h"
#include "properties/setup/api.h"
#include "properties/storage.h"

namespace vapron {
namespace {

// Turns a file name into an opened unit by trying candidate paths one after another until one
// opens. The entry points go through open_input_file, which cleans the name, picks a unit and runs
// a Search built for that single call. Search tries the folder set by the host first, then a
// built-in list of folders in several spellings. That folder is shared state, so it must be set
// before the open that relies on it.
constexpr std::size_t npos = std::string::npos;
constexpr int kMixtureKind = 2;

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Changes ASCII letters only, whatever the locale; other bytes pass through.
char to_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char to_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string with_case(std::string s, std::size_t from, char (*change)(char)) {
  std::transform(s.begin() + static_cast<std::ptrdiff_t>(std::min(from, s.size())), s.end(),
                 s.begin() + static_cast<std::ptrdiff_t>(std::min(from, s.size())), change);
  return s;
}

// The first occurrence of each extension in `from` becomes its form in `to`.
std::string with_extension_case(std::string s, const std::array<std::string_view, 3>& from,
                                const std::array<std::string_view, 3>& to) {
  // The match is case-sensitive and may lie anywhere in the path; a mixed form such as ".Fld"
  // stays as it is.
  for (std::size_t i = 0; i < from.size(); ++i) {
    const std::size_t k = s.find(from[i]);
    if (k != npos) s.replace(k, from[i].size(), to[i]);
  }
  return s;
}

constexpr std::array<std::string_view, 3> kUpperExtensions = {".FLD", ".BNC", ".MIX"};
constexpr std::array<std::string_view, 3> kLowerExtensions = {".fld", ".bnc", ".mix"};

class Search {
 public:
  Search(int unit, std::string_view name, int kind)
      : unit_(unit), name_(name), sub_(kind == kMixtureKind ? "mixtures" : "fluids") {
    folder_ = std::string(fluid_folder_path.fluid_folder.view());
    folder_ends_in_separator_ = !folder_.empty() && is_separator(folder_.back());
  }

  bool run() { return caller_folder_phase() || built_in_phase(); }

 private:
  // A candidate longer than a path field is not tried: cut, it would name another file.
  bool attempt(const std::string& candidate) const {
    if (candidate.size() > PathText::size()) return false;
    return platform::open_existing(unit_, candidate);
  }

  std::string joined(char sep, std::string_view tail) const {
    // Unlike joined_plain, this also drops the separator when the tail brings its own: "C:\data"
    // and "\x.fld" give "C:\data\x.fld".
    const bool no_sep = folder_ends_in_separator_ || (!tail.empty() && is_separator(tail[0]));
    return folder_ + (no_sep ? "" : std::string(1, sep)) + std::string(tail);
  }

  bool caller_folder_phase() const {
    // For folder "F" and a fluid "a.fld" the order is F\a.fld, F\fluids\a.fld, F/a.fld,
    // F/fluids/a.fld. Without a folder the bare name is tried.
    for (char sep : {'\\', '/'}) {
      if (attempt(folder_.empty() ? name_ : joined_plain(sep, name_))) return true;
      if (!folder_.empty() && attempt(joined_plain(sep, sub_ + sep + name_))) return true;
    }
    return false;
  }

  // The first phase puts a separator unless the folder ends in one, whatever the tail.
  std::string joined_plain(char sep, const std::string& tail) const {
    return folder_ + (folder_ends_in_separator_ ? "" : std::string(1, sep)) + tail;
  }

  std::array<std::string, 7> base_folders(char sep) const {
    const std::string s(1, sep);
    // The empty first entry stands for the name as given; built_in_phase treats index 0 specially,
    // so it must stay first.
    return {"",
            sub_ + s,
            s + "quentar" + s + sub_ + s,
            ".." + s + sub_ + s,
            ":" + sub_ + ":",
            "c:" + s + "Program Files" + s + "Quentar" + s + sub_ + s,
            "c:" + s + "Program Files (x86)" + s + "Quentar" + s + sub_ + s};
  }

  bool built_in_phase() const {
    // At most 4 passes x 7 bases x 5 spellings = 140 attempts. All spellings in one base come
    // before the next base.
    constexpr struct { char sep; bool with_folder; } kPasses[] = {
        {'\\', false}, {'\\', true}, {'/', false}, {'/', true}};
    for (const auto& pass : kPasses) {
      const auto bases = base_folders(pass.sep);
      for (std::size_t b = 0; b < bases.size(); ++b) {
        const std::string candidate = bases[b] + name_;
        // Case changes start here, so that folder parts keep their spelling. For "sub\Water.FLD"
        // in a backslash pass, from = 4 and the upper form is "sub\WATER.FLD"; a slash pass finds
        // no separator and changes the whole name.
        std::size_t from = bases[b].size();
        if (b == 0) {
          const std::size_t last = name_.rfind(pass.sep);
          from = last == npos ? 0 : last + 1;
        }
        const std::array<std::string, 5> variants = {
            candidate, with_case(candidate, from, to_upper),
            with_extension_case(candidate, kUpperExtensions, kLowerExtensions),
            with_case(candidate, from, to_lower),
            with_extension_case(candidate, kLowerExtensions, kUpperExtensions)};
        for (const std::string& v : variants) {
          const bool prefixed = pass.with_folder && !folder_.empty();
          if (attempt(prefixed ? joined(pass.sep, v) : v)) return true;
        }
      }
    }
    return false;
  }

  int unit_;
  std::string name_;
  std::string sub_;
  std::string folder_;
  bool folder_ends_in_separator_ = false;
};

void remove_first_carriage_return(PathText& name) {
  const std::size_t cr = name.find("\r");
  if (cr == npos) return;
  std::string s(name.full());
  s.erase(cr, 1);
  name.assign(s);
}

}  // namespace

bool file_reference_is_safe(std::string_view name) {
  const std::size_t nul = name.find('\0');
  if (nul != npos) name = name.substr(0, nul);
  const std::size_t first = name.find_first_not_of(' ');
  // A blank name is accepted here; leading blanks are skipped below so that they cannot hide a
  // separator or a drive letter.
  if (first == npos) return true;
  name = name.substr(first);
  if (is_separator(name[0])) return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  // Two adjacent dots anywhere refuse the name, even "a..b.fld".
  return name.find("..") == npos;
}

void open_input_file(int& unit, PathText& name, int kind, NameOrigin origin, int& ierr,
                     ErrorText& herr) {
  herr.blank();
  ierr = 0;
  // Must precede the check below: ".\r./x" becomes "../x" only once the carriage return is gone.
  // The caller's name is changed too.
  remove_first_carriage_return(name);
  unit = platform::first_free_unit(unit);
  if (origin == NameOrigin::data_file && !file_reference_is_safe(name.full())) {
    // herr stays blank with 101; FluidFileRead, for one, writes its own message.
    ierr = 101;
    return;
  }
  if (!Search(unit, name.view(), kind).run()) ierr = 101;
}

void OPEN_FLUID_FILE(int& unit, PathText& name, int kind, int& ierr, ErrorText& herr) {
  open_input_file(unit, name, kind, NameOrigin::host, ierr, herr);
}

void OPEN_MIXING_RULES_FILE(int& unit, PathText& name, int kind, int& ierr, ErrorText& herr) {
  open_input_file(unit, name, kind, NameOrigin::host, ierr, herr);
}

bool SET_FLUID_FOLDER(std::string_view path) {
  const std::size_t nul = path.find('\0');
  if (nul != npos) path = path.substr(0, nul);
  // A path that is too long leaves the previous folder in effect.
  if (!PathText::fits(path)) return false;
  fluid_folder_path.fluid_folder.assign(path);
  return true;
}

// Puts the component's folder before the reference name: "C:\data\a.fld" and "b.fld" give
// "C:\data\b.fld". True can also mean that nothing needed adding; false means the result does not
// fit, and the name is unchanged. set_reference_fluid_name checks the raw name first, because the
// joined one may rightly hold a drive.
bool PREFIX_COMPONENT_FOLDER(const PathText& component_path, PathText& reference_name) {
  if (component_path.starts_with("BDATA") || component_path.starts_with("bdata")) return true;
  std::string_view path = component_path.full();
  const std::size_t nul = path.find('\0');
  if (nul != npos) path = path.substr(0, nul + 1);
  const std::size_t p = path.find_last_of("/\\:");
  if (p == npos) return true;
  const std::string joined = std::string(path.substr(0, p + 1)) + std::string(reference_name.view());
  if (!PathText::fits(joined)) return false;
  reference_name.assign(joined);
  return true;
}

PathText UPPER_CASE(const PathText& text, int n) {
  PathText upper = text;
  // A negative n changes nothing, and one beyond the field stops at its end.
  const auto count = static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(PathText::kSize)));
  for (std::size_t i = 0; i < count; ++i) upper[i] = to_upper(upper[i]);
  return upper;
}

}  // namespace vapron
