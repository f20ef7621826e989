// The request file of the host program: one table from names to fields, read line by line.
#include "host/request_file.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <system_error>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vapron {

// Turns lines of the form name = value into the fields of a request, and writes a request back in
// the same form, both through one constant table. Reading goes from file to whole text to single
// lines; each line is split, its name looked up in the table and its value parsed into the address
// the entry gives. The first refusal ends the reading and travels back inside the request. Writing
// walks the table in order and leaves out zero and empty fields, which a fresh request has anyway.
// The texts also go on to the engine in the form it takes.
CycleHostTexts RequestTexts::host_texts() const {
  CycleHostTexts t;
  for (std::size_t k = 0; k < fluid_files.size(); ++k) t.component_file_names[k] = fluid_files[k];
  t.name_lengths = name_lengths;
  t.reference_state_text = reference_state;
  t.compressor_description = compressor_description;
  t.refrigerant_label = refrigerant_label;
  t.note_text = note_text;
  t.base_directory = base_directory;
  t.report_title = report_title;
  return t;
}

namespace {

enum class Kind { integer, number, text };

// One entry of the table. A scalar has count 1, and the array flag is kept apart from the count
// because it decides whether a name must carry an index.
struct Field {
  std::string_view name;
  Kind kind;
  bool array;
  std::size_t count;
  std::size_t max_length;  // texts only
  // Gives the address of the element as an untyped pointer, to be cast by kind. It does not check
  // the index, so callers must keep it below count.
  void* (*at)(Request&, std::size_t);
};

// Ties each kind to the one type that store and value_text cast the pointer to. A mismatch would
// read or write a field through the wrong type, so it has to stop the build.
template <class T, Kind K>
constexpr bool holds = (K == Kind::integer && std::is_same_v<T, std::int32_t>) ||
                       (K == Kind::number && std::is_same_v<T, double>) ||
                       (K == Kind::text && std::is_same_v<T, std::string>);

// The lambda checks at compile time that the field's type is the one the kind reads.
#define VAPRON_SCALAR(name, kind, member, max)                                           \
  Field{name, kind, false, 1, max, [](Request& r, std::size_t) -> void* {                \
          static_assert(holds<std::remove_cvref_t<decltype(r.member)>, kind>);           \
          return &r.member;                                                               \
        }}
// The count comes from the member's own type, so a record array that changes its length changes
// the accepted index range with it.
#define VAPRON_ARRAY(name, kind, member, max)                                              \
  Field{name, kind, true, std::tuple_size_v<decltype(Request{}.member)>, max,              \
        [](Request& r, std::size_t i) -> void* {                                           \
          static_assert(holds<typename decltype(r.member)::value_type, kind>);             \
          return r.member.data() + i;                                                      \
        }}
// The member's name becomes the name in the request file, so renaming a member of the record makes
// existing request files fail with an unknown name.
#define VAPRON_OPTION(f) VAPRON_SCALAR(#f, Kind::integer, options.f, 0)
#define VAPRON_NUMBER(f) VAPRON_SCALAR(#f, Kind::number, inputs.f, 0)
#define VAPRON_NUMBERS(f) VAPRON_ARRAY(#f, Kind::number, inputs.f, 0)

// The order here is the order in which a request is written; reading accepts the names in any
// order.
constexpr Field kFields[] = {
    VAPRON_OPTION(unit_system),
    VAPRON_OPTION(cycle_type),
    VAPRON_OPTION(condenser_temperature_basis),
    VAPRON_OPTION(compressor_input_mode),
    VAPRON_OPTION(component_count),
    VAPRON_OPTION(compressor_map_type),
    VAPRON_OPTION(capacity_selector),
    VAPRON_OPTION(economizer_stages),
    VAPRON_OPTION(reserved_8),
    VAPRON_OPTION(intermediate_pressure_search),
    VAPRON_OPTION(stored_option_10),
    VAPRON_OPTION(two_tank_pressure_search),
    VAPRON_OPTION(motor_heat_destination),
    VAPRON_OPTION(drops_as_temperature),
    VAPRON_OPTION(condenser_flow_arrangement),
    VAPRON_OPTION(evaporator_flow_arrangement),
    VAPRON_OPTION(run_mode),
    VAPRON_OPTION(optimise),
    VAPRON_OPTION(optimise_target),
    VAPRON_OPTION(hx_imposed_quantity),
    VAPRON_OPTION(map_unit_system),
    VAPRON_OPTION(base_directory_length),
    VAPRON_OPTION(compressor_description_length),
    VAPRON_OPTION(refrigerant_label_length),
    VAPRON_OPTION(note_text_length),
    VAPRON_OPTION(condenser_tubes_enhanced),
    VAPRON_OPTION(evaporator_tubes_enhanced),
    VAPRON_OPTION(optimise_evaporator_circuits),
    VAPRON_OPTION(report_title_length),
    VAPRON_OPTION(adjust_efficiency_from_design),
    VAPRON_NUMBERS(mass_fraction),
    VAPRON_NUMBER(compressor_isentropic_efficiency),
    VAPRON_NUMBER(compressor_volumetric_efficiency),
    VAPRON_NUMBER(motor_efficiency),
    VAPRON_NUMBER(capacity_or_multiplier),
    VAPRON_NUMBER(evaporating_temperature),
    VAPRON_NUMBER(evaporator_superheat),
    VAPRON_NUMBER(condensing_temperature),
    VAPRON_NUMBER(subcooling_or_gas_cooler_outlet_temperature),
    VAPRON_NUMBER(llsl_effectiveness),
    VAPRON_NUMBER(indoor_fan_power),
    VAPRON_NUMBER(outdoor_fan_power),
    VAPRON_NUMBER(controls_power),
    VAPRON_NUMBER(suction_line_drop),
    VAPRON_NUMBER(discharge_line_drop),
    VAPRON_NUMBER(evaporator_refrigerant_drop),
    VAPRON_NUMBER(condenser_refrigerant_drop),
    VAPRON_NUMBER(reserved_21),
    VAPRON_NUMBER(intermediate_pressure_1),
    VAPRON_NUMBER(intermediate_pressure_2),
    VAPRON_NUMBER(stage_isentropic_efficiency_1),
    VAPRON_NUMBER(stage_isentropic_efficiency_2),
    VAPRON_NUMBER(stage_volumetric_efficiency_1),
    VAPRON_NUMBER(stage_motor_efficiency_1),
    VAPRON_NUMBER(stage_isentropic_efficiency_3),
    VAPRON_NUMBER(stage_isentropic_efficiency_4),
    VAPRON_NUMBER(stage_volumetric_efficiency_3),
    VAPRON_NUMBER(stage_motor_efficiency_3),
    VAPRON_NUMBER(evaporator_saturation_drop),
    VAPRON_NUMBER(condenser_saturation_drop),
    VAPRON_NUMBER(reserved_34),
    VAPRON_NUMBER(reserved_35),
    VAPRON_NUMBER(evaporator_htf_inlet_temperature),
    VAPRON_NUMBER(evaporator_htf_outlet_temperature),
    VAPRON_NUMBER(evaporator_ua_or_lmtd),
    VAPRON_NUMBER(evaporator_area_a),
    VAPRON_NUMBER(evaporator_area_b),
    VAPRON_NUMBER(evaporator_tube_diameter),
    VAPRON_NUMBER(evaporator_circuits),
    VAPRON_NUMBER(condenser_htf_inlet_temperature),
    VAPRON_NUMBER(condenser_htf_outlet_temperature),
    VAPRON_NUMBER(condenser_ua_or_lmtd),
    VAPRON_NUMBER(condenser_area_a),
    VAPRON_NUMBER(condenser_area_b),
    VAPRON_NUMBER(condenser_tube_diameter),
    VAPRON_NUMBER(condenser_circuits),
    VAPRON_NUMBERS(compressor_data),
    VAPRON_NUMBERS(capacity_map_coefficient),
    VAPRON_NUMBERS(power_map_coefficient),
    VAPRON_ARRAY("fluid_file", Kind::text, texts.fluid_files, 80),
    VAPRON_ARRAY("name_length", Kind::integer, texts.name_lengths, 0),
    VAPRON_SCALAR("reference_state", Kind::text, texts.reference_state, 80),
    VAPRON_SCALAR("compressor_description", Kind::text, texts.compressor_description, 80),
    VAPRON_SCALAR("refrigerant_label", Kind::text, texts.refrigerant_label, 80),
    VAPRON_SCALAR("note_text", Kind::text, texts.note_text, 240),
    VAPRON_SCALAR("base_directory", Kind::text, texts.base_directory, 240),
    VAPRON_SCALAR("report_title", Kind::text, texts.report_title, 80),
};

// Every word of the two host records has exactly one name.
constexpr std::size_t words(Kind kind, bool texts) {
  // The name_length entries are integers too, but belong to the texts and not to CycleOptions. The
  // flag selects either them or the rest, so that they do not upset the count compared below.
  std::size_t n = 0;
  for (const Field& f : kFields)
    if (f.kind == kind && f.name.starts_with("name_length") == texts) n += f.count;
  return n;
}
// The lookup keeps the last entry that matches, so a repeated name would make the earlier field
// unreachable.
constexpr bool names_unique() {
  for (std::size_t i = 0; i < std::size(kFields); ++i)
    for (std::size_t j = i + 1; j < std::size(kFields); ++j)
      if (kFields[i].name == kFields[j].name) return false;
  return true;
}
static_assert(names_unique());
// A member added to the record without an entry in the table makes the two sides differ and stops
// the build. This relies on the record being made of 32-bit words alone.
static_assert(words(Kind::integer, false) == sizeof(CycleOptions) / sizeof(std::int32_t));
static_assert(words(Kind::number, false) == sizeof(CycleInputs) / sizeof(double));

#undef VAPRON_NUMBERS
#undef VAPRON_NUMBER
#undef VAPRON_OPTION
#undef VAPRON_ARRAY
#undef VAPRON_SCALAR

// Only blanks and tabs count as space. Once a first other character is found, the search from the
// end must find one as well, so the length cannot wrap: " a b " gives "a b".
std::string_view trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

template <class T>
bool parse_whole(std::string_view s, T& value) {
  // std::from_chars takes a leading minus but no plus, so a plus is dropped first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  const auto [ptr, ec] = std::from_chars(s.data(), end, value);
  // The parse must use up the whole text: "12x" stops at the x and "1.5" read as an integer stops
  // at the point, and both are refused. A value outside the type's range fails through ec.
  return ec == std::errc{} && ptr == end;
}

// A default-made one means success, which is why the functions below return {} when all is well.
struct LineError {
  int ierr = kRequestOk;
  std::string text;
};

// Splits "name" or "name[i]" and finds its field; index is 0-based on return.
LineError locate(std::string_view key, const Field*& field, std::size_t& index) {
  // Without a bracket the position is npos, and substr then takes the whole key. The base is
  // trimmed, so a blank before the bracket does no harm.
  const std::size_t open = key.find('[');
  const std::string_view base = trim(key.substr(0, open));
  field = nullptr;
  for (const Field& f : kFields)
    if (f.name == base) field = &f;
  if (field == nullptr) return {kRequestUnknownName, "unknown name \"" + std::string(key) + "\""};
  if (open == std::string_view::npos) {
    index = 0;
    if (field->array) return {kRequestBadIndex, "\"" + std::string(base) + "\" needs an index"};
    return {};
  }
  std::size_t one_based = 0;
  // The test for the closing bracket must come before the subtraction: with both brackets present
  // the length is at least zero. "mass_fraction[2]" has 16 characters and its bracket at 13, so 16
  // - 13 - 2 = 1 character is parsed, and index 1 is returned. Empty brackets, 0 and negative
  // numbers are refused.
  if (!field->array || key.back() != ']' ||
      !parse_whole(trim(key.substr(open + 1, key.size() - open - 2)), one_based) ||
      one_based < 1 || one_based > field->count)
    return {kRequestBadIndex, "bad index in \"" + std::string(key) + "\" (1 to " +
                                  std::to_string(field->count) + ")"};
  index = one_based - 1;
  return {};
}

// The target is written only after the value has passed its checks, so a refused value leaves the
// field as it was. The target must point to the type that belongs to the field's kind.
LineError store(const Field& field, void* target, std::string_view value) {
  const auto refuse = [&](std::string_view why) {
    return LineError{kRequestBadValue, std::string(why) + " for \"" + std::string(field.name) +
                                           "\": \"" + std::string(value) + "\""};
  };
  switch (field.kind) {
    case Kind::integer: {
      std::int32_t v = 0;
      if (!parse_whole(value, v)) return refuse("not an integer of 32 bits");
      *static_cast<std::int32_t*>(target) = v;
      return {};
    }
    case Kind::number: {
      double v = 0.0;
      // std::from_chars also reads "inf" and "nan", hence the extra test.
      if (!parse_whole(value, v) || !std::isfinite(v)) return refuse("not a finite number");
      *static_cast<double*>(target) = v;
      return {};
    }
    case Kind::text: {
      std::string_view t = value;
      // One outer pair of quotes is removed, which lets a text begin or end with blanks although
      // the line was trimmed. The size test keeps a lone quote from counting as both ends. The
      // length limit applies to what remains.
      if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
      if (t.size() > field.max_length)
        return refuse("text longer than " + std::to_string(field.max_length) + " characters");
      *static_cast<std::string*>(target) = std::string(t);
      return {};
    }
  }
  return refuse("unreadable value");
}

constexpr std::string_view kNoField = "sets no field (only blank and comment lines)";

LineError read_line(std::string_view line, Request& request,
                    std::set<std::pair<const Field*, std::size_t>>& seen) {
  // The first equals sign splits the line, so a text value may contain more of them.
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos)
    return {kRequestNoEquals, "no \"=\" in \"" + std::string(line) + "\""};
  const std::string_view key = trim(line.substr(0, equals));
  const Field* field = nullptr;
  std::size_t index = 0;
  if (LineError e = locate(key, field, index); e.ierr != kRequestOk) return e;
  // The pair of field and index is compared, not the spelling, so "mass_fraction[1]" and
  // "mass_fraction[ 1 ]" count as the same name.
  if (!seen.emplace(field, index).second)
    return {kRequestRepeatedName, "\"" + std::string(key) + "\" given twice"};
  return store(*field, field->at(request, index), trim(line.substr(equals + 1)));
}

// Without a format or precision, std::to_chars writes the fewest digits that read back as the same
// double: 0.1 stays "0.1".
std::string shortest(double v) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc{} ? std::string(buf, end) : std::string();
}

// The value of one field as the reader takes it; empty for a field left at zero.
std::string value_text(const Field& field, Request& request, std::size_t index) {
  void* at = field.at(request, index);
  switch (field.kind) {
    case Kind::integer: {
      const auto v = *static_cast<std::int32_t*>(at);
      return v == 0 ? std::string() : std::to_string(v);
    }
    case Kind::number: {
      const double v = *static_cast<double*>(at);
      // Negative zero is written out, because a field left out would read back as positive zero.
      return v == 0.0 && !std::signbit(v) ? std::string() : shortest(v);
    }
    case Kind::text: {
      const auto& t = *static_cast<std::string*>(at);
      // Always quoted, so outer blanks and quotes in the text survive: the reader strips just the
      // one pair added here.
      return t.empty() ? std::string() : "\"" + t + "\"";
    }
  }
  return {};
}

}  // namespace

bool request_text(const Request& request, std::string& text, std::string& error) {
  Request copy = request;  // the field table lends pointers into a record it may change
  text.clear();
  error.clear();
  for (const Field& f : kFields) {
    for (std::size_t i = 0; i < f.count; ++i) {
      // A line end inside a text would split its entry into two lines when read back, so the whole
      // request is refused.
      if (f.kind == Kind::text &&
          static_cast<std::string*>(f.at(copy, i))->find_first_of("\r\n") != std::string::npos) {
        error = "the text of \"" + std::string(f.name) + "\" holds a line end";
        return false;
      }
      const std::string value = value_text(f, copy, i);
      // A request with all fields at zero therefore gives an empty text and still returns true,
      // though the reader refuses such a text as empty.
      if (value.empty()) continue;
      text += std::string(f.name);
      if (f.array) text += "[" + std::to_string(i + 1) + "]";
      text += " = " + value + "\n";
    }
  }
  return true;
}

bool write_request_file(const std::string& path, const Request& request, std::string& error) {
  std::string text;
  // The text is complete before the file is opened, so a refused request does not truncate an
  // existing file.
  if (!request_text(request, text, error)) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffer, so the test must follow it to catch a write that fails only at
  // that point, such as on a full disk.
  out.close();
  if (!out) {
    error = "request file \"" + path + "\" cannot be written";
    return false;
  }
  return true;
}

Request read_request_text(std::string_view text) {
  Request request;
  std::set<std::pair<const Field*, std::size_t>> seen;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // On a last line without a line end the position is npos, so substr takes the rest and the
    // text becomes empty, which ends the loop.
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim(line);
    // Skipped lines have been counted already, so the number reported matches the one an editor
    // shows. A # counts as a comment only at the start of a line; after a value it is part of the
    // value.
    if (line.empty() || line.front() == '#') continue;
    // Fields set by earlier lines keep their values in the returned request, so a caller must look
    // at ierr before using it.
    if (LineError e = read_line(line, request, seen); e.ierr != kRequestOk) {
      request.ierr = e.ierr;
      request.line = number;
      request.herr.assign("line " + std::to_string(number) + ": " + e.text);
      return request;
    }
  }
  // Nothing to run: every field would be zero.
  if (seen.empty()) {
    // The test is on names given, not on values: a request with the single line "run_mode = 0" is
    // not empty.
    request.ierr = kRequestEmpty;
    request.herr.assign("the request " + std::string(kNoField));
  }
  return request;
}

Request read_request_file(const std::string& path) {
  const auto refused = [&path](int ierr, std::string_view why) {
    Request request;
    request.ierr = ierr;
    request.herr.assign("request file \"" + path + "\" " + std::string(why));
    return request;
  };
  std::error_code ec;
  // On some systems a stream opens a folder without complaint and fails only when read. An error
  // of this test itself is ignored, so a missing path goes on to the open below.
  if (std::filesystem::is_directory(path, ec)) return refused(kRequestUnreadable, "is a folder");
  // A failed open need not set errno, so it is cleared first; otherwise the message could give the
  // reason of some earlier failure.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // Saved at once, because building the message may change errno.
    const int why = errno;
    return refused(kRequestUnreadable, std::string("cannot be opened") +
                                           (why != 0 ? ": " + std::string(std::strerror(why)) : ""));
  }
  std::ostringstream content;
  // An empty file gives no characters to copy, which sets the failure bit of the copy alone.
  if (in.peek() != std::ifstream::traits_type::eof()) content << in.rdbuf();
  if (in.bad() || !content) return refused(kRequestUnreadable, "cannot be read");
  const std::string text = content.str();
  if (text.empty()) return refused(kRequestEmpty, "is empty");
  Request request = read_request_text(text);
  // The same refusal is made again here so that its message names the file.
  if (request.ierr == kRequestEmpty) return refused(kRequestEmpty, kNoField);
  return request;
}

}  // namespace vapron
