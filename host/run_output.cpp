// Command line, text buffers, printed tables and exit rule of vapron-run.
#include "host/run_output.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <system_error>

#include "platform/fortran_format.h"

namespace vapron::host {

namespace {

using fortran::format_g;

bool read_seconds(std::string_view text, double& seconds) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, seconds);
  return ec == std::errc{} && ptr == end && std::isfinite(seconds) && seconds >= 0.0;
}

template <std::size_t N>
void put_text(std::string_view text, std::array<char, N>& buffer) {
  buffer.fill(' ');
  std::copy_n(text.begin(), std::min(text.size(), N), buffer.begin());
}

// A used length the request leaves at 0 is that of its text.
std::int32_t used_length(std::int32_t given, std::string_view text) {
  return given != 0 ? given : static_cast<std::int32_t>(text.size());
}

std::string pad_right(std::string_view text, std::size_t width) {
  std::string s(text);
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::string number(double v) { return format_g(v, 14, 6); }

struct Labelled {
  std::string_view label;
  double value;
};

std::string labelled_lines(const std::vector<Labelled>& rows) {
  std::size_t width = 0;
  for (const Labelled& r : rows) width = std::max(width, r.label.size());
  std::string out;
  for (const Labelled& r : rows) out += "  " + pad_right(r.label, width) + number(r.value) + "\n";
  return out;
}

constexpr std::array<std::string_view, 11> kPointLabels = {
    "compressor suction",   "compressor inlet",   "compressor discharge",
    "condenser inlet",      "condenser dew point", "condenser bubble point",
    "condenser outlet",     "expansion inlet",     "evaporator inlet",
    "evaporator dew point", "evaporator outlet"};

std::string state_row(std::string_view label, const RunResults& r, std::size_t slot) {
  return "  " + pad_right(label, 26) + number(r.temperature[slot]) + number(r.pressure[slot]) +
         number(r.enthalpy[slot]) + number(r.entropy[slot]) + number(r.specific_volume[slot]) +
         "\n";
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string_view>& args) {
  CommandLine c;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a == "--help" || a == "-h") {
      c.help = true;
      return c;
    }
    if (a == "--base" || a == "--stop-after") {
      if (i + 1 >= args.size()) {
        c.error = "option " + std::string(a) + " needs a value";
        return c;
      }
      const std::string_view value = args[++i];
      if (a == "--base") {
        if (value.empty()) {
          c.error = "option --base needs a folder";
          return c;
        }
        c.base = std::string(value);
      } else if (!read_seconds(value, c.stop_after)) {
        c.error = "option --stop-after needs a number of seconds of 0 or more, not \"" +
                  std::string(value) + "\"";
        return c;
      } else {
        c.stop_after_given = true;
      }
      continue;
    }
    if (a.size() > 1 && a.front() == '-') {
      c.error = "unknown option \"" + std::string(a) + "\"";
      return c;
    }
    if (!c.request.empty()) {
      c.error = "more than one request file: \"" + c.request + "\" and \"" + std::string(a) + "\"";
      return c;
    }
    c.request = std::string(a);
  }
  if (c.request.empty()) c.error = "no request file given";
  return c;
}

std::string usage_text() {
  return "usage: vapron-run [--base FOLDER] [--stop-after SECONDS] REQUEST\n"
         "\n"
         "Runs one cycle simulation described by the request file REQUEST (lines\n"
         "\"name = value\"; '#' starts a comment line) and prints the status, the state\n"
         "points, the performance figures, the exchanger summary, the run's log and the\n"
         "files the run wrote.\n"
         "\n"
         "  --base FOLDER        folder of the run: its fluids/ holds the fluid files and\n"
         "                       the run writes its log and reports there (default: the\n"
         "                       request's base_directory, else the project folder)\n"
         "  --stop-after SECONDS asks the running simulation to stop after that time\n"
         "  --help               this text\n"
         "\n"
         "The near-critical check is asked for (status 1 passed in).\n"
         "Exit status: 2 when the command line or the request is refused; 1 when the log\n"
         "\"KVLOG.TXT\" holds an \"ierr = \" line, when the check found the condensing\n"
         "temperature near (1) or above (2) the critical region, or when the status came\n"
         "back 0 without a check (failed set-up); 0 otherwise.\n";
}

std::string choose_base(const CommandLine& command, const Request& request,
                        std::string_view project) {
  if (!command.base.empty()) return command.base;
  if (!request.texts.base_directory.empty()) return request.texts.base_directory;
  return std::string(project);
}

bool fill_host_texts(const RequestTexts& texts, std::string_view base, HostTextBuffers& buffers,
                     CycleOptions& options, std::string& error) {
  if (base.size() > buffers.base_directory.size()) {
    error = "base folder longer than " + std::to_string(buffers.base_directory.size()) +
            " characters: \"" + std::string(base) + "\"";
    return false;
  }
  for (std::size_t k = 0; k < texts.fluid_files.size(); ++k) {
    put_text(texts.fluid_files[k], buffers.component_file_names[k]);
    buffers.name_lengths[k] = used_length(texts.name_lengths[k], texts.fluid_files[k]);
  }
  put_text(texts.reference_state, buffers.reference_state_text);
  put_text(texts.compressor_description, buffers.compressor_description);
  put_text(texts.refrigerant_label, buffers.refrigerant_label);
  put_text(texts.note_text, buffers.note_text);
  put_text(base, buffers.base_directory);
  put_text(texts.report_title, buffers.report_title);
  options.base_directory_length = static_cast<std::int32_t>(base.size());
  options.compressor_description_length =
      used_length(options.compressor_description_length, texts.compressor_description);
  options.refrigerant_label_length =
      used_length(options.refrigerant_label_length, texts.refrigerant_label);
  options.note_text_length = used_length(options.note_text_length, texts.note_text);
  options.report_title_length = used_length(options.report_title_length, texts.report_title);
  return true;
}

CycleHostTexts host_text_views(const HostTextBuffers& buffers) {
  const auto view = [](const auto& b) { return std::string_view(b.data(), b.size()); };
  CycleHostTexts texts;
  for (std::size_t k = 0; k < texts.component_file_names.size(); ++k)
    texts.component_file_names[k] = view(buffers.component_file_names[k]);
  texts.name_lengths = buffers.name_lengths;
  texts.reference_state_text = view(buffers.reference_state_text);
  texts.compressor_description = view(buffers.compressor_description);
  texts.refrigerant_label = view(buffers.refrigerant_label);
  texts.note_text = view(buffers.note_text);
  texts.base_directory = view(buffers.base_directory);
  texts.report_title = view(buffers.report_title);
  return texts;
}

bool critical_check_ran(std::int32_t status_in, std::int32_t basis) {
  return status_in == 1 && basis <= 3;
}

std::string status_text(std::int32_t status_in, std::int32_t status_out, std::int32_t basis) {
  std::string meaning;
  const bool checked = critical_check_ran(status_in, basis);
  if (status_out == 0) {
    meaning = checked ? "clear of the critical region, or failed set-up or input - see "
                        "\"KVLOG.TXT\""
                      : "failed set-up or input - see \"KVLOG.TXT\"";
  } else if (checked && status_out == 1) {
    meaning = "condensing temperature near the critical region: run ended";
  } else if (checked && status_out == 2) {
    meaning = "condensing temperature above the critical region: run ended";
  } else {
    meaning = "the value passed in: no check made";
  }
  return "status " + std::to_string(status_out) + ": " + meaning + "\n";
}

std::string state_table_text(const RunResults& results, bool multi_stage) {
  std::string out = "state points (SI):\n  " + pad_right("point", 26) +
                    "           T K         p kPa       h kJ/kg   s kJ/(kg K)       v m3/kg\n";
  for (std::size_t k = 0; k < kPointLabels.size(); ++k)
    out += state_row(std::to_string(k + 1) + " " + std::string(kPointLabels[k]), results, k);
  if (!multi_stage) return out;
  std::string extra;
  for (std::size_t slot = 11; slot < kCycleResultSlots; ++slot) {
    const bool used = results.temperature[slot] != 0.0 || results.pressure[slot] != 0.0 ||
                      results.enthalpy[slot] != 0.0 || results.entropy[slot] != 0.0 ||
                      results.specific_volume[slot] != 0.0;
    if (used) extra += state_row("extra " + std::to_string(slot - 10), results, slot);
  }
  if (!extra.empty()) out += "extra states (SI):\n" + extra;
  return out;
}

std::string performance_text(const CycleArguments& args) {
  const auto& t = args.performance_table;
  return "performance:\n" +
         labelled_lines({{"evaporator mass flow, kg/s", t[0]},
                         {"volume flow at compressor inlet, L/s", t[1]},
                         {"compressor power, kW", t[2]},
                         {"total power, kW", t[3]},
                         {"total evaporator load, kW", t[4]},
                         {"net cooling capacity, kW", t[5]},
                         {"system COP", t[6]},
                         {"condenser heat, kW", t[7]},
                         {"total condenser load, kW", t[8]},
                         {"heating COP", t[9]},
                         {"cycle COP", args.performance_objective},
                         {"refrigerant mass flow, kg/s", args.refrigerant_mass_flow}});
}

std::string hx_summary_text(const std::array<double, 10>& s) {
  return "exchanger summary:\n" +
         labelled_lines({{"condenser mass flux, kg/(m2 s)", s[0]},
                         {"condenser thermal resistance, K/kW", s[1]},
                         {"condenser UA reference, K/kW", s[2]},
                         {"condenser dp reference", s[3]},
                         {"evaporator mass flux, kg/(m2 s)", s[4]},
                         {"evaporator thermal resistance, K/kW", s[5]},
                         {"evaporator UA reference, K/kW", s[6]},
                         {"evaporator dp reference", s[7]},
                         {"condenser glide, K", s[8]},
                         {"evaporator glide, K", s[9]}});
}

std::string log_text(const std::vector<std::string>& lines) {
  if (lines.empty()) return {};
  std::string out = "log:\n";
  for (const std::string& line : lines) out += "  " + line + "\n";
  return out;
}

std::vector<std::string> read_lines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

bool has_error_line(const std::vector<std::string>& log_lines) {
  return std::any_of(log_lines.begin(), log_lines.end(), [](const std::string& line) {
    return line.find("ierr = ") != std::string::npos;
  });
}

RunFileTimes run_file_times(const std::filesystem::path& folder) {
  RunFileTimes times;
  times.taken = std::filesystem::file_time_type::clock::now();
  for (std::size_t k = 0; k < kRunFiles.size(); ++k) {
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(folder / kRunFiles[k], ec);
    if (!ec) times.written[k] = written;
  }
  return times;
}

std::vector<std::string> files_written_since(const std::filesystem::path& folder,
                                             const RunFileTimes& before) {
  std::vector<std::string> found;
  for (std::size_t k = 0; k < kRunFiles.size(); ++k) {
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(folder / kRunFiles[k], ec);
    if (ec) continue;
    if (!before.written[k] || *before.written[k] != written || written >= before.taken)
      found.emplace_back(kRunFiles[k]);
  }
  return found;
}

int exit_status(std::int32_t status_in, std::int32_t status_out, std::int32_t basis,
                bool log_has_error) {
  if (log_has_error) return kExitRunFailed;
  if (critical_check_ran(status_in, basis))
    return status_out == 1 || status_out == 2 ? kExitRunFailed : kExitResults;
  return status_out == 0 ? kExitRunFailed : kExitResults;
}

}  // namespace vapron::host
