// Fuzz target: a request file through the whole run, as vapron-run drives it. The input is
// written as a request file and read by the host's reader; an accepted request runs through
// the exported VAPRONTX_V1 in a scratch base folder whose fluids/ links to our library. A run
// must not write Infinity or NaN into a report, and a run that the host program would call
// complete (exit status 0) must give physical state points: T > 0, p > 0, v > 0 and finite h
// and s at every point of the cycle, pressures that fall along the suction and discharge lines
// and rise through the compressor, finite performance figures, and a compressor power, COP and
// refrigerant flow above zero.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cycle/records.h"
#include "host/request_file.h"
#include "host/run_output.h"
#include "exports/exports.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace vapron::fuzz;
namespace host = vapron::host;

constexpr std::array<std::string_view, 6> kReports = {"VRNREP_SIK.txt", "VRNREP_SIC.txt",
                                                      "VRNREP_ENG.txt", "SPREAD2.txt",
                                                      "line_SIC.txt",   "line_ENG.txt"};
// The points of every cycle; the multi-stage cycles add states in the slots after them.
constexpr std::size_t kCyclePoints = 11;

struct Folders {
  ScratchFolder scratch;
  std::filesystem::path base = scratch.path() / "base";
  std::filesystem::path request = scratch.path() / "request.req";

  Folders() { link_files(VAPRON_FLUIDS, base / "fluids"); }
};

bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Where a word "nan", "inf" or "infinity" (any case) stands in the text, or npos.
std::size_t non_finite_word(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!letter(text[i]) || (i > 0 && letter(text[i - 1]))) continue;
    std::size_t j = i;
    std::string word;
    while (j < text.size() && letter(text[j])) word += lower(text[j++]);
    if (word == "nan" || word == "inf" || word == "infinity") return i;
    i = j;
  }
  return std::string_view::npos;
}

// The request's own texts are copied into the reports: a title "NaN" is no fault of the run.
void neutralise(std::string& text) {
  for (std::size_t at = non_finite_word(text); at != std::string::npos;
       at = non_finite_word(text))
    text[at] = '_';
}

void neutralise_texts(vapron::RequestTexts& t) {
  for (std::string& name : t.fluid_files) neutralise(name);
  for (std::string* text : {&t.reference_state, &t.compressor_description, &t.refrigerant_label,
                            &t.note_text, &t.report_title})
    neutralise(*text);
}

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void clear_run_files(const std::filesystem::path& base) {
  for (std::string_view name : host::kRunFiles) {
    std::error_code ec;
    std::filesystem::remove(base / name, ec);
  }
}

void check_reports(const std::filesystem::path& base) {
  for (std::string_view name : kReports) {
    const std::string text = read_all(base / name);
    const std::size_t at = non_finite_word(text);
    if (at == std::string::npos) continue;
    const std::size_t line_start = text.rfind('\n', at) + 1;
    const std::size_t line_end = text.find('\n', at);
    violation("report " + std::string(name) + " prints a value that is not finite",
              "  " + text.substr(line_start, line_end - line_start));
  }
}

void check_state_points(const host::RunResults& r, const vapron::CycleArguments& args) {
  const auto fail = [&](std::size_t slot, const std::string& what) {
    violation("a completed run with a state point " + what,
              "point " + std::to_string(slot + 1) + ": T = " + number(r.temperature[slot]) + ", p = " + number(r.pressure[slot]) +
              ", h = " + number(r.enthalpy[slot]) + ", s = " + number(r.entropy[slot]) +
              ", v = " + number(r.specific_volume[slot]));
  };
  for (std::size_t k = 0; k < vapron::kCycleResultSlots; ++k) {
    const double values[] = {r.temperature[k], r.pressure[k], r.enthalpy[k], r.entropy[k],
                             r.specific_volume[k]};
    for (double v : values)
      if (!std::isfinite(v)) fail(k, "not finite");
    if (k >= kCyclePoints) continue;
    if (!(r.temperature[k] > 0.0)) fail(k, "at T <= 0");
    if (!(r.pressure[k] > 0.0)) fail(k, "at p <= 0");
    if (!(r.specific_volume[k] > 0.0)) fail(k, "with v <= 0");
  }
  // Refrigerant loses pressure along the suction line (11 to 1) and the discharge line (3 to
  // 4), and the compressor raises it (1 to 3). Without a drop the two ends of a line are one
  // saturation state found twice, for a blend at given pressure and then at the temperature
  // found, which agree to the closure of the bubble/dew iteration (a few 1e-12).
  const auto& p = r.pressure;
  constexpr double kRoundTrip = 1e-9;
  if (!(p[0] <= p[10] * (1.0 + kRoundTrip)) || !(p[3] <= p[2] * (1.0 + kRoundTrip)) ||
      !(p[2] > p[0]))
    violation("a completed run with pressures out of the order of the flow",
              "suction line " + number(p[10]) + " to " + number(p[0]) + " kPa, compressor to " +
                  number(p[2]) + " kPa, discharge line to " + number(p[3]) + " kPa");
  for (std::size_t k = 0; k < args.performance_table.size(); ++k)
    if (!std::isfinite(args.performance_table[k]))
      violation("a completed run with a performance figure that is not finite",
                "figure " + std::to_string(k + 1) + " = " + number(args.performance_table[k]));
  // A cycle that moves heat takes work, runs refrigerant and has a COP above zero.
  const double power = args.performance_table[2];
  if (!(power > 0.0) || !(args.performance_objective > 0.0) ||
      !(args.refrigerant_mass_flow > 0.0) || !std::isfinite(args.performance_objective) ||
      !std::isfinite(args.refrigerant_mass_flow))
    violation("a completed run with a compressor power, COP or mass flow not above zero",
              "compressor power " + number(power) + " kW, COP " +
                  number(args.performance_objective) + ", mass flow " +
                  number(args.refrigerant_mass_flow) + " kg/s");
}

int run_input(const std::uint8_t* data, std::size_t size) {
  static Folders folders;
  {
    std::ofstream out(folders.request, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  vapron::Request request = vapron::read_request_file(folders.request.string());
  if (request.ierr != vapron::kRequestOk) {
    if (request.herr.message().empty()) violation("a refused request without a message");
    return 0;
  }
  neutralise_texts(request.texts);

  // The run goes into the scratch base folder whatever the request names, as with --base.
  host::CommandLine command;
  command.base = folders.base.string();
  command.request = folders.request.string();
  const std::string base = host::choose_base(command, request, ".");
  host::HostTextBuffers texts;
  std::string error;
  if (!host::fill_host_texts(request.texts, base, texts, request.options, error)) return 0;

  std::array<int, 30> options{};
  std::array<double, 120> inputs{};
  static_assert(sizeof(options) == sizeof(vapron::CycleOptions));
  static_assert(sizeof(inputs) == sizeof(vapron::CycleInputs));
  std::memcpy(options.data(), &request.options, sizeof(options));
  std::memcpy(inputs.data(), &request.inputs, sizeof(inputs));

  clear_run_files(folders.base);
  const std::int32_t status_in = 1;
  int status = status_in;
  host::RunResults r;
  r.temperature.fill(std::numeric_limits<double>::quiet_NaN());
  VAPRONTX_V1(&status, options.data(), inputs.data(), texts.name_lengths.data(),
              r.temperature.data(), r.enthalpy.data(), r.specific_volume.data(),
              r.pressure.data(), r.entropy.data(), r.hx_summary.data(),
              texts.component_file_names[0].data(), texts.component_file_names[1].data(),
              texts.component_file_names[2].data(), texts.component_file_names[3].data(),
              texts.component_file_names[4].data(), texts.reference_state_text.data(),
              texts.compressor_description.data(), texts.refrigerant_label.data(),
              texts.note_text.data(), texts.base_directory.data(), texts.report_title.data());

  check_reports(folders.base);
  // The host program's own verdict: a run it calls completed must hold physical states.
  host::RunFacts facts;
  facts.status_in = status_in;
  facts.status_out = status;
  facts.basis = request.options.condenser_temperature_basis;
  facts.log_created = std::filesystem::is_regular_file(folders.base / "KVLOG.TXT");
  facts.results = !std::isnan(r.temperature[0]);
  if (facts.log_created) facts.log = host::read_lines(folders.base / "KVLOG.TXT");
  if (facts.results) {
    vapron::CycleOptions options_after{};
    vapron::CycleInputs inputs_after{};
    std::memcpy(&options_after, options.data(), sizeof(options_after));
    std::memcpy(&inputs_after, inputs.data(), sizeof(inputs_after));
    facts.unsound = host::unsound_figure(
        r, host::used_result_slots(options_after, inputs_after), vapron::cycle_arguments);
  }
  if (facts.results && host::judge_run(facts).exit_code == host::kExitResults)
    check_state_points(r, vapron::cycle_arguments);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vapron::fuzz::fuzz_entry(run_input, data, size);
}
