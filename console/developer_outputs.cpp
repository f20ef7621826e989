// Two dumps for the developer: an input set echoed to "write.txt" and numbered dumps of
// numbers and texts to "file1.txt" .. "file4.txt".
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/api.h"
#include "platform/file_units.h"
#include "platform/fortran_format.h"
#include "platform/thread_state.h"

namespace vapron {

namespace {

using fortran::format_f;
using fortran::format_i;

// Builds each dump as a list of text lines in memory and then hands the list to write_file, which
// opens, fills and closes the file and turns a failure into kConsoleFileFailed. WRITE_INPUT_ECHO
// puts the label in front of its 24 numbers, and WRITE_DEBUG_DUMP takes its file name from a call
// counter. Label and counter are thread_local, so a label set through echo_label on one thread
// does not show in another thread's echo.
VAPRON_LOCAL_TLS thread_local FixedText<14> label;
// Goes up on each WRITE_DEBUG_DUMP call before the file is written, so a dump that fails still
// uses up its file number.
VAPRON_LOCAL_TLS thread_local std::int32_t dump_call_count = 0;

// Writes the lines to a fresh file of the working folder, the unit closed on every path.
bool write_file(std::string_view routine, const std::string& name,
                const std::vector<std::string>& lines, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  const int unit = platform::first_free_unit();
  bool ok = platform::open_new(unit, name);
  if (ok) {
    // The write stands before && ok, so one failed line does not stop the later ones; the same
    // order lets close run after a failure.
    for (const std::string& line : lines) ok = platform::write_line(unit, line) && ok;
    ok = platform::close(unit) && ok;
  }
  if (!ok) {
    ierr = kConsoleFileFailed;
    herr.assign("[" + std::string(routine) + " error " + std::to_string(kConsoleFileFailed) +
                "] the file \"" + name + "\" cannot be written in the working folder");
  }
  return ok;
}

// The field of echoed number k (1-24): width and decimals.
std::pair<int, int> echo_field(int k) {
  // The tests depend on their order: 9, 12 and 14 must be caught before k <= 19 takes them. So k =
  // 12, the condenser temperature, gets F10.0, while k = 13 falls through to F4.1.
  if (k <= 5) return {2, 0};
  if (k <= 8) return {6, 2};
  if (k == 9 || k == 12 || k == 14) return {10, 0};
  if (k <= 19) return {4, 1};
  return {18, 0};
}

}  // namespace

FixedText<14>& echo_label() { return label; }

void WRITE_INPUT_ECHO(const std::int32_t& value, const ConsoleOptions& options,
                      const ConsoleNumbers& numbers, const ConsoleFluidFiles& texts,
                      const FixedText<40>& text, int& ierr, ErrorText& herr) {
  const std::string blanks(14, ' ');
  std::vector<std::string> lines;
  const std::int32_t ints[10] = {options.unit_system,       options.evaporator_input,
                                 options.condenser_input,   options.compressor_input,
                                 options.component_count,   options.compressor_choice,
                                 options.capacity_choice,   options.cycle_type,
                                 options.economizer_stages, options.intermediate_pressure_mode};
  // One value, 10 options, 24 numbers, 6 texts and the closing text make the 42 lines.
  lines.push_back(blanks + format_i(value, 5));
  for (const std::int32_t v : ints) lines.push_back(blanks + format_i(v, 5));
  for (int k = 1; k <= 24; ++k) {
    const auto [w, d] = echo_field(k);
    lines.push_back(std::string(label.full()) + format_f(console_number(numbers, k - 1), w, d));
  }
  for (const ConsoleText80& t : texts) lines.push_back(blanks + std::string(t.full()));
  lines.push_back(" " + std::string(text.full()));
  write_file("WRITE_INPUT_ECHO", "write.txt", lines, ierr, herr);
}

void WRITE_DEBUG_DUMP(const std::int32_t& value, const double& number,
                      const std::array<std::int32_t, 7>& integers,
                      const std::array<double, 19>& numbers_19,
                      const std::array<double, 12>& numbers_12, const ConsoleFluidFiles& texts,
                      const std::array<ConsoleText80, 59>& lines_59, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  // Counted after ierr is cleared and before the test, so a fifth call returns with ierr 0 and
  // writes no file.
  const std::int32_t n = ++dump_call_count;
  if (n > 4) return;
  const auto i1 = [](std::int32_t v) { return format_i(v, 1) + " "; };
  const auto f10 = [](double v) { return format_f(v, 10, 3) + " "; };
  std::vector<std::string> lines = {i1(n), i1(value), f10(number)};
  std::string line;
  for (const std::int32_t v : integers) line += i1(v);
  lines.push_back(line);
  // Rows of four, the last one shorter.
  const auto rows = [&](const auto& values) {
    // 19 values give five rows, the last with three numbers; 12 values give three full rows.
    for (std::size_t k = 0; k < values.size(); k += 4) {
      std::string row;
      for (std::size_t j = k; j < k + 4 && j < values.size(); ++j) row += f10(values[j]);
      lines.push_back(row);
    }
  };
  rows(numbers_19);
  rows(numbers_12);
  for (const ConsoleText80& t : texts) lines.emplace_back(t.full());
  for (const ConsoleText80& t : lines_59) lines.emplace_back(t.full());
  const std::string name = "file" + std::to_string(n) + ".txt";
  // Made afresh, never through what stands in its place.
  platform::remove_file(name);
  write_file("WRITE_DEBUG_DUMP", name, lines, ierr, herr);
}

}  // namespace vapron
