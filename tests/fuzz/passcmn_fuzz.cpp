// Fuzz target: PASSCMN through the exported C entry, as a host calls it. The first byte chooses
// a fluid (set up afresh for every input); then each call takes a name (a known one, now and
// then changed, or any bytes), the read or write flag, two slots, the text, integer, real and
// array values and the lengths of the texts. Every text buffer is exactly as long as the length
// passed with it, so that a read or write past it is caught by the address sanitizer.
//
// Rules: ierr is 0, 1 (unknown name) or 2 (refused) and a non-zero one comes with a message; a
// refused write changes nothing; a value written comes back unchanged by a read; a read of a
// constant the setup took from the fluid file, before any write, gives a finite value.
// Property calls after the writes must not crash or hang (what they give for a constant the
// host has overwritten is the host's affair), and without a write they still pass the property
// checks.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exports/exports.h"
#include "properties/api.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/property_checks.h"

namespace {

using namespace vapron::fuzz;

constexpr std::array<std::string_view, 2> kFluids = {"r134a.fld", "co2.fld"};
constexpr int kMaxCalls = 8;
constexpr std::size_t kArrayValues = 100;  // what the entry lends to the engine
constexpr std::size_t kTextLength = 255;

enum class Type { text, integer, real, array };

struct Name {
  std::string_view name;
  Type type;
};

constexpr Name kNames[] = {
    {"heos", Type::text},     {"hinpnme", Type::text},  {"ntermf", Type::integer},
    {"ncrt", Type::integer},  {"ntermc", Type::integer}, {"nterme", Type::integer},
    {"accen", Type::real},    {"dcrit", Type::real},    {"deos", Type::real},
    {"dipole", Type::real},   {"pcfeq", Type::real},    {"pcrit", Type::real},
    {"peos", Type::real},     {"r", Type::real},        {"rho0feq", Type::real},
    {"rhocfeq", Type::real},  {"rhoz", Type::real},     {"t0feq", Type::real},
    {"tcfeq", Type::real},    {"tcrit", Type::real},    {"tmeos", Type::real},
    {"tnbp", Type::real},     {"ttpn", Type::real},     {"txeos", Type::real},
    {"tz", Type::real},       {"wmas", Type::real},     {"zcrit", Type::real},
    {"pcpr", Type::real},     {"rhocpr", Type::real},   {"tcpr", Type::real},
    {"acnpr", Type::real},    {"tredcp", Type::real},   {"credcp", Type::real},
    {"afeq", Type::array},    {"tifeq", Type::array},   {"difeq", Type::array},
    {"dlif", Type::array},    {"cpc0", Type::array},    {"xkc0", Type::array},
    {"prcoef", Type::array},  {"fprkij", Type::array},
};

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kSpecial[] = {std::numeric_limits<double>::quiet_NaN(), kInf, -kInf, 0.0, -0.0,
                               5e-324, 1e-300, 1e308, -1e308, 1.0, -1.0, 300.0, 1e5};
constexpr int kSpecialInts[] = {0, 1, -1, 2, 10, 20, 21, 36, 56, 57, 100, 101,
                                std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
constexpr int kSlots[] = {1, 0, -1, 2, 20, 21, -20, -21, -30, 5};
constexpr int kLengths[] = {255, 0, 3, 80, 256, 300, 1, -1};

double real(Bytes& in) {
  const std::uint8_t b = in.byte();
  if (b < 160) return kSpecial[b % std::size(kSpecial)];
  return in.raw<double>();
}

int integer(Bytes& in, const int* usual, std::size_t n) {
  const std::uint8_t b = in.byte();
  if (b < 224) return usual[b % n];
  return in.raw<std::int32_t>();
}

int slot(Bytes& in) { return integer(in, kSlots, std::size(kSlots)); }
int length(Bytes& in) {
  const std::uint8_t b = in.byte();
  if (b < 224) return kLengths[b % std::size(kLengths)];
  return static_cast<int>(in.raw<std::uint16_t>() % 600);
}

// A heap buffer of exactly n characters (none for n <= 0), filled with `fill`.
std::unique_ptr<char[]> buffer(int n, char fill) {
  const std::size_t size = n > 0 ? static_cast<std::size_t>(n) : 0;
  auto b = std::make_unique<char[]>(size);
  std::memset(b.get(), fill, size);
  return b;
}

// One call of the entry with owned buffers.
struct EntryCall {
  std::string name;
  int iset = 0, icomp = 1, jcomp = 1;
  int hstr_length = 255, herr_length = 255;
  std::string hstr;
  int ilng = 0;
  double dbl = 0.0;
  bool with_array = true;
  std::vector<double> arr = std::vector<double>(kArrayValues, 0.0);
  // The pointers the host passes as null.
  bool null_hstr = false, null_ilng = false, null_dbl = false, null_herr = false;

  int ierr = -12345;
  std::string herr;

  void run() {
    auto hvr = buffer(static_cast<int>(name.size()), ' ');
    std::memcpy(hvr.get(), name.data(), name.size());
    auto text = buffer(hstr_length, ' ');
    std::memcpy(text.get(), hstr.data(),
                std::min(hstr.size(), static_cast<std::size_t>(std::max(hstr_length, 0))));
    auto message = buffer(herr_length, '#');
    PASSCMN(hvr.get(), &iset, &icomp, &jcomp, null_hstr ? nullptr : text.get(),
            null_ilng ? nullptr : &ilng, null_dbl ? nullptr : &dbl,
            with_array ? arr.data() : nullptr, &ierr, null_herr ? nullptr : message.get(),
            static_cast<int>(name.size()), hstr_length, herr_length);
    hstr.assign(text.get(), static_cast<std::size_t>(std::max(hstr_length, 0)));
    herr.assign(message.get(), static_cast<std::size_t>(std::max(herr_length, 0)));
  }

  std::string describe() const {
    return "PASSCMN(\"" + name + "\", iset " + std::to_string(iset) + ", icomp " +
           std::to_string(icomp) + ", jcomp " + std::to_string(jcomp) + ", ilng " +
           std::to_string(ilng) + ", dbl " + number(dbl) + ", hstr length " +
           std::to_string(hstr_length) + ", herr length " + std::to_string(herr_length) +
           ") -> ierr " + std::to_string(ierr) + " \"" + herr + "\"";
  }
};

// The stored value of a known variable as a read gives it, for comparisons bit by bit.
struct Snapshot {
  int ierr = 0;
  std::string text;
  int integer = 0;
  std::uint64_t real = 0;
  std::vector<double> values;
};

Snapshot read_back(const Name& n, int icomp, int jcomp) {
  EntryCall c;
  c.name = std::string(n.name);
  c.iset = 0;
  c.icomp = icomp;
  c.jcomp = jcomp;
  const double canary = -7.25e-123;
  std::fill(c.arr.begin(), c.arr.end(), canary);
  c.run();
  Snapshot s;
  s.ierr = c.ierr;
  s.text = c.hstr.substr(0, std::min(c.hstr.size(), kTextLength));
  s.integer = c.ilng;
  s.real = std::bit_cast<std::uint64_t>(c.dbl);
  for (double v : c.arr) {
    if (std::bit_cast<std::uint64_t>(v) == std::bit_cast<std::uint64_t>(canary)) break;
    s.values.push_back(v);
  }
  return s;
}

// The first n values of a and b, bit for bit (a NaN equals itself).
bool same_bits(const double* a, const double* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i])) return false;
  return true;
}

bool same(const Snapshot& a, const Snapshot& b) {
  if (a.ierr != b.ierr || a.text != b.text || a.integer != b.integer || a.real != b.real ||
      a.values.size() != b.values.size())
    return false;
  return same_bits(a.values.data(), b.values.data(), a.values.size());
}

// The known variable a call names: the engine reads the name up to a NUL after its first
// character and compares it blank-padded to 255 characters.
const Name* known(std::string_view name) {
  const std::size_t nul = name.find('\0', 1);
  if (nul != std::string_view::npos) name = name.substr(0, nul);
  const std::size_t last = name.find_last_not_of(' ');
  name = last == std::string_view::npos ? std::string_view{} : name.substr(0, last + 1);
  if (name.size() > kTextLength) return nullptr;
  for (const Name& n : kNames)
    if (n.name == name) return &n;
  return nullptr;
}

EntryCall draw_call(Bytes& in) {
  EntryCall c;
  const std::uint8_t pick = in.byte();
  if (pick < 208) {
    c.name = std::string(kNames[pick % std::size(kNames)].name);
    switch (in.byte() % 8) {
      case 0: c.name += std::string(1, '\0') + "junk"; break;  // the engine stops at the NUL
      case 1: c.name += "   "; break;
      case 2: c.name[0] = static_cast<char>(c.name[0] - 'a' + 'A'); break;
      case 3: c.name.pop_back(); break;
      default: break;
    }
  } else {
    const std::size_t n = in.byte() % 300;
    for (std::size_t i = 0; i < n && !in.empty(); ++i) c.name += static_cast<char>(in.byte());
  }
  const std::uint8_t flags = in.byte();
  c.iset = (flags & 3) == 0 ? 0 : (flags & 3) == 1 ? 1 : (flags & 3) == 2 ? 2 : -1;
  c.null_hstr = (flags & 0x3c) == 0x04;
  c.null_ilng = (flags & 0x3c) == 0x08;
  c.null_dbl = (flags & 0x3c) == 0x0c;
  c.null_herr = (flags & 0x3c) == 0x10;
  c.with_array = (flags & 0xc0) != 0xc0;
  c.icomp = slot(in);
  c.jcomp = slot(in);
  c.hstr_length = length(in);
  c.herr_length = length(in);
  const std::size_t text_size = in.byte() % 8;
  for (std::size_t i = 0; i < text_size; ++i) c.hstr += static_cast<char>(in.byte());
  c.ilng = integer(in, kSpecialInts, std::size(kSpecialInts));
  c.dbl = real(in);
  const std::size_t values = in.byte() % 8;
  for (std::size_t i = 0; i < kArrayValues; ++i) c.arr[i] = i < values ? real(in) : 1.0;
  return c;
}

void check_call(EntryCall& c, bool& written, bool& real_written) {
  const Name* n = known(c.name);
  const bool whole = !c.null_hstr && !c.null_ilng && !c.null_dbl && c.with_array &&
                     c.hstr_length >= static_cast<int>(kTextLength);
  const bool in_slots = c.icomp >= -20 && c.icomp <= 20 && c.jcomp >= -20 && c.jcomp <= 20;
  std::optional<Snapshot> before;
  if (n != nullptr && in_slots) before = read_back(*n, c.icomp, c.jcomp);
  c.run();
  const std::string call = c.describe();
  if (c.ierr != 0 && c.ierr != 1 && c.ierr != 2) violation("PASSCMN: ierr outside 0, 1, 2", call);
  if (c.ierr != 0 && !c.null_herr && c.herr_length > 0 && c.herr.find_first_not_of(' ') == std::string::npos)
    violation("PASSCMN: an error without a message", call);
  if (n == nullptr && c.ierr == 0 && in_slots && whole)
    violation("PASSCMN: a name that is no variable accepted", call);
  if (c.iset == 1 && c.ierr == 0) {
    written = true;
    real_written = real_written || (n != nullptr && n->type == Type::real);
  }
  if (n == nullptr || !before) return;
  const Snapshot after = read_back(*n, c.icomp, c.jcomp);
  if (c.ierr == 2 && !same(*before, after))
    violation("PASSCMN: a refused call changed the variable", call);
  if (c.iset == 1 && c.ierr == 0 && whole) {
    // What was written must read back, bit for bit.
    bool kept = true;
    switch (n->type) {
      case Type::integer: kept = after.integer == c.ilng; break;
      case Type::real: kept = after.real == std::bit_cast<std::uint64_t>(c.dbl); break;
      case Type::array:
        kept = same_bits(after.values.data(), c.arr.data(), after.values.size());
        break;
      case Type::text: break;  // the fields are shorter than the host's text
    }
    if (!kept) violation("PASSCMN: a value written does not read back", call);
  }
  // The constants that a setup reads from the fluid file for slot 1; other slots and variables
  // keep what earlier inputs wrote.
  static constexpr std::string_view kFromFile[] = {
      "accen", "dcrit", "pcfeq", "pcrit", "r", "rho0feq", "rhocfeq", "rhoz", "t0feq",
      "tcfeq", "tcrit", "tnbp", "ttpn", "tz", "wmas", "zcrit"};
  const bool from_file = c.icomp == 1 && std::find(std::begin(kFromFile), std::end(kFromFile),
                                                   n->name) != std::end(kFromFile);
  if (from_file && c.iset != 1 && c.ierr == 0 && !real_written &&
      !std::isfinite(std::bit_cast<double>(after.real)))
    violation("PASSCMN: a constant of the fluid is not finite",
              call + ": " + number(std::bit_cast<double>(after.real)));
}

struct Engine {
  LibraryFluids fluids;
  std::array<FluidFacts, kFluids.size()> facts{};
  std::array<bool, kFluids.size()> known{};

  const FluidFacts& setup(std::size_t k) {
    if (!known[k]) {
      fluids.setup(kFluids[k]);
      facts[k] = fluid_facts();
      known[k] = true;
    }
    fluids.setup(kFluids[k]);
    return facts[k];
  }
};

int run_input(const std::uint8_t* data, std::size_t size) {
  static Engine engine;
  Bytes in(data, size);
  const FluidFacts& f = engine.setup(in.byte() % kFluids.size());
  bool written = false;
  bool real_written = false;
  for (int k = 0; k < kMaxCalls && !in.empty(); ++k) {
    EntryCall c = draw_call(in);
    check_call(c, written, real_written);
  }
  if (!written) {
    // Reads alone leave the engine as it was.
    tp_flash(f, 0.5 * (f.tnbp + f.tc), 0.5 * f.pc);
    sat_t(f, 0.5 * (f.tnbp + f.tc), 1);
    return 0;
  }
  // After writes: any outcome but a crash or a hang.
  vapron::ErrorText herr;
  int ierr = 0;
  double d = 0, dl = 0, dv = 0, q = 0, e = 0, h = 0, s = 0, cv = 0, cp = 0, w = 0, p = 0;
  std::array<double, vapron::kMaxComponents> x{}, y{};
  vapron::TPFLSH(0.5 * (f.tnbp + f.tc), 0.5 * f.pc, kPure.data(), d, dl, dv, x.data(), y.data(),
                 q, e, h, s, cv, cp, w, ierr, herr);
  vapron::SATT(0.5 * (f.tnbp + f.tc), kPure.data(), 1, p, dl, dv, x.data(), y.data(), ierr, herr);
  vapron::PHFLSH(0.5 * f.pc, h, kPure.data(), p, d, dl, dv, x.data(), y.data(), q, e, s, cv, cp,
                 w, ierr, herr);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vapron::fuzz::fuzz_entry(run_input, data, size);
}
