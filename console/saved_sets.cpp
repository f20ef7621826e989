// The console input set: its defaults and the 28-line file that keeps one for later.
#include <charconv>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "console/api.h"
#include "console/console_io.h"
#include "platform/file_units.h"
#include "platform/fortran_format.h"

namespace vapron {

namespace {

using console_io::say;

constexpr double ConsoleNumbers::* kNumberFields[19] = {
    &ConsoleNumbers::isentropic_efficiency,   &ConsoleNumbers::volumetric_efficiency,
    &ConsoleNumbers::motor_efficiency,        &ConsoleNumbers::cooling_capacity,
    &ConsoleNumbers::evaporator_temperature,  &ConsoleNumbers::evaporator_superheat,
    &ConsoleNumbers::condenser_temperature,   &ConsoleNumbers::condenser_subcooling,
    &ConsoleNumbers::line_hx_effectiveness,   &ConsoleNumbers::indoor_fan_power,
    &ConsoleNumbers::outdoor_fan_power,       &ConsoleNumbers::controls_power,
    &ConsoleNumbers::suction_line_loss,       &ConsoleNumbers::discharge_line_loss,
    &ConsoleNumbers::isentropic_efficiency_2, &ConsoleNumbers::volumetric_efficiency_2,
    &ConsoleNumbers::motor_efficiency_2,      &ConsoleNumbers::intermediate_pressure,
    &ConsoleNumbers::intermediate_pressure_low};

// The options in the file, lines 1-9: all but the component count.
constexpr std::int32_t ConsoleOptions::* kFileOptions[9] = {
    &ConsoleOptions::unit_system,       &ConsoleOptions::evaporator_input,
    &ConsoleOptions::condenser_input,   &ConsoleOptions::compressor_input,
    &ConsoleOptions::compressor_choice, &ConsoleOptions::capacity_choice,
    &ConsoleOptions::cycle_type,        &ConsoleOptions::economizer_stages,
    &ConsoleOptions::intermediate_pressure_mode};

// Numbers 5-23, SI and British; single-precision values widened as the defaults were stored.
constexpr double kSiDefaults[19] = {
    0.699999988079071,   0.8199999928474426, 0.8500000238418579,  10.0, 0.0, 5.0, 40.0, 5.0,
    0.30000001192092896, 0.30000001192092896, 0.4000000059604645, 0.10000000149011612,
    2.700000047683716,   2.700000047683716,  1.0, 1.0, 1.0, 800.0, 400.0};
// The same conditions as the SI set, position by position. Temperatures convert with the offset (0
// and 40 become 32 and 104), while superheat, subcooling and line losses are differences and only
// scale (5 becomes 9, 2.7 becomes 4.86). Efficiencies do not change.
constexpr double kBritishDefaults[19] = {
    0.699999988079071,   0.8199999928474426,  0.8500000238418579, 2.8441407680511475, 32.0,
    9.0,                 104.0,               9.0,                0.30000001192092896,
    0.30000001192092896, 0.4000000059604645,  0.10000000149011612, 4.860000133514404,
    4.860000133514404,   1.0,                 1.0,                 1.0, 116.02610778808594,
    58.01305389404297};

constexpr int kSetUnit = 11;
constexpr std::size_t kNameLength = 8;

// The first 8 characters of the answer, without trailing blanks. A plain name of the working
// folder only: no folder part, no "..", nothing below a blank.
std::string name_of(const std::string& answer, bool& plain) {
  // Cut first, trimmed second, so a blank that the cut leaves at the end goes too. "condenser"
  // becomes "condense".
  std::string name = answer.substr(0, kNameLength);
  // For an empty or all-blank name the search gives npos, and adding 1 wraps to 0, so the whole
  // text is erased and the name is then refused as empty.
  name.erase(name.find_last_not_of(' ') + 1);
  plain = !name.empty() && name.find_first_of("/\\") == std::string::npos &&
          name.find("..") == std::string::npos && name != "." && name.front() != ' ';
  // The cast matters where char is signed: a byte of 0x80 or above would otherwise be negative and
  // count as a control character.
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) plain = false;
  return name;
}

// Shortest text that reads back as the same double.
std::string real_text(double v) {
  // The shortest form of a double needs at most 24 characters, so the buffer suffices. 10.0 comes
  // out as "10" and gets its ".0" back below, while the "n" in the search set keeps "inf" and
  // "nan" as they are.
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, ec == std::errc{} ? end : buf);
  // A list-directed read takes "1e-05" as well as "1.0E-05"; keep a point in whole values
  // so that the file reads as reals to any reader.
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return " " + s;
}

// Writes the 28 lines, 9 options and then 19 numbers, to a unit the caller has opened, and closes
// it whether or not a line failed. Each call stands to the left of "&& ok" so that it still runs
// after an earlier failure.
bool write_set(const ConsoleOptions& options, const ConsoleNumbers& numbers, int unit) {
  bool ok = true;
  for (const auto field : kFileOptions)
    ok = platform::write_line(unit, " " + std::to_string(options.*field)) && ok;
  for (const auto field : kNumberFields)
    ok = platform::write_line(unit, real_text(numbers.*field)) && ok;
  ok = platform::close(unit) && ok;
  return ok;
}

void file_error(std::string_view routine, int code, const std::string& what, int& ierr,
                ErrorText& herr) {
  ierr = code;
  herr.assign("[" + std::string(routine) + " error " + std::to_string(code) + "] " + what);
}

}  // namespace

// Numbers 0 to 4 are the mass fractions and 5 to 23 the named fields: 9 is the evaporator
// temperature. Nothing checks k, so the caller must keep it within 0 to 23.
double& console_number(ConsoleNumbers& numbers, int k) {
  if (k >= 0 && k < 5) return numbers.mass_fraction[static_cast<std::size_t>(k)];
  return numbers.*kNumberFields[k - 5];
}
// Must keep the same numbering as the overload above; it returns a copy of the value.
double console_number(const ConsoleNumbers& numbers, int k) {
  if (k >= 0 && k < 5) return numbers.mass_fraction[static_cast<std::size_t>(k)];
  return numbers.*kNumberFields[k - 5];
}

// Reads unit_system, so that has to be set first; any value other than 1 selects the British
// table. Mass fractions, cycle type and the remaining options keep their values.
void SET_CONSOLE_DEFAULTS(ConsoleOptions& options, ConsoleNumbers& numbers) {
  options.evaporator_input = 1;
  options.condenser_input = 1;
  options.compressor_input = 1;
  options.intermediate_pressure_mode = 1;
  const double* values = options.unit_system == 1 ? kSiDefaults : kBritishDefaults;
  for (int k = 0; k < 19; ++k) numbers.*kNumberFields[k] = values[k];
}

// Repeats the question for anything the user can put right, such as a bad name or a declined
// overwrite. Failing to create a new file or to write the set ends the routine with
// kConsoleFileFailed instead.
void SAVE_CONSOLE_INPUT_SET(const ConsoleOptions& options, const ConsoleNumbers& numbers,
                            int& ierr, ErrorText& herr) {
  static constexpr std::string_view kRoutine = "SAVE_CONSOLE_INPUT_SET";
  ierr = 0;
  herr.blank();
  for (;;) {
    say(" Please give the name of the file name to be stored (max. 8 characters !)");
    say("");
    std::string answer;
    if (!console_io::next_answer(answer, kRoutine, ierr, herr)) return;
    bool plain = false;
    const std::string name = name_of(answer, plain);
    const auto illegal = [] {
      say(" You used an illegal file name. Please try again.");
      say("");
    };
    if (!plain) {
      illegal();
      continue;
    }
    std::error_code ec;
    // Looks at a link itself rather than its target, so a link that points nowhere still counts as
    // existing and leads to the overwrite question. The error code form keeps the call from
    // throwing on a file system error.
    const bool exists = std::filesystem::exists(std::filesystem::symlink_status(name, ec));
    const int unit = platform::first_free_unit(kSetUnit);
    if (!exists) {
      // Nothing of that name, and it cannot be made: the working folder takes no files.
      if (!platform::open_new(unit, name)) {
        file_error(kRoutine, kConsoleFileFailed,
                   "the file \"" + name + "\" cannot be created in the working folder", ierr,
                   herr);
        return;
      }
    } else {
      say(" The file name : " + name + " already exists or you used an illegal file name !");
      say("");
      bool overwrite = false;
      if (!console_io::ask_yes_no(" Do you want to overwrite the existing file ? (Y/N) [N] ",
                                  false, kRoutine, overwrite, ierr, herr))
        return;
      if (!overwrite) continue;
      // A folder or device with that name is turned away before the open is tried, and the user is
      // asked for another name.
      if (!std::filesystem::is_regular_file(name, ec) || !platform::open_new(unit, name)) {
        illegal();
        continue;
      }
    }
    if (!write_set(options, numbers, unit)) {
      file_error(kRoutine, kConsoleFileFailed, "the file \"" + name + "\" could not be written",
                 ierr, herr);
      return;
    }
    say(" The file has been stored as : " + name);
    say("");
    say("");
    return;
  }
}

// Two tries are allowed for a name that does not open. A file that opens but holds a bad value
// ends the routine at once with kConsoleBadSavedSet, and the caller's options and numbers change
// only after all 28 values have been read.
void LOAD_CONSOLE_INPUT_SET(ConsoleOptions& options, ConsoleNumbers& numbers, int& ierr,
                            ErrorText& herr) {
  static constexpr std::string_view kRoutine = "LOAD_CONSOLE_INPUT_SET";
  ierr = 0;
  herr.blank();
  for (int attempt = 1; attempt <= 2; ++attempt) {
    say(" Please give the file name to be retrieved  (max. 8 characters !)");
    say("");
    std::string answer;
    if (!console_io::next_answer(answer, kRoutine, ierr, herr)) return;
    bool plain = false;
    const std::string name = name_of(answer, plain);
    const int unit = platform::first_free_unit(kSetUnit);
    if (plain && platform::open_existing(unit, name)) {
      // Read into a copy: a file that fails half way changes nothing.
      ConsoleOptions o = options;
      ConsoleNumbers n = numbers;
      // Counts the value being read, so that the message can name it: options are 1 to 9 and
      // number k is k + 10, which makes a bad evaporator temperature value 14.
      int line = 0;
      bool ok = true;
      for (const auto field : kFileOptions) {
        ++line;
        int v = 0;
        const fortran::ListItem item{&v};
        ok = platform::read_list(unit, {&item, 1}) == fortran::ReadStatus::ok;
        if (!ok) break;
        o.*field = v;
      }
      // Skipped when an option failed, which leaves the counter on the failing value.
      for (int k = 0; ok && k < 19; ++k) {
        ++line;
        double v = 0.0;
        const fortran::ListItem item{&v};
        // An infinity or NaN can read without error, so it is refused separately.
        ok = platform::read_list(unit, {&item, 1}) == fortran::ReadStatus::ok && std::isfinite(v);
        if (ok) n.*kNumberFields[k] = v;
      }
      // Closed before the result is examined, so both outcomes release the unit.
      platform::close(unit);
      if (!ok) {
        file_error(kRoutine, kConsoleBadSavedSet,
                   "the saved set \"" + name + "\" has no readable value " + std::to_string(line) +
                       " of 28",
                   ierr, herr);
        return;
      }
      // The file holds neither the component count nor the mass fractions, so a loaded set is
      // combined with those the caller already has.
      o.component_count = options.component_count;
      options = o;
      numbers = n;
      return;
    }
    // Also reached for a name that is not plain, for which no open is tried; both cases use up one
    // of the two tries.
    say("      The file name : " + name + " does not exist !");
    if (attempt == 1) {
      say("     Make a second try !");
      console_io::say_blank();
    }
  }
  say(" >>>>>>>>>>>>>>>>> You are leaving VAPRONE !");
  file_error(kRoutine, kConsoleLoadFailed,
             "no saved input set found in two tries: the console run ends", ierr, herr);
}

}  // namespace vapron
