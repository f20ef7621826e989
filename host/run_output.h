// The parts of vapron-run that do not need a running simulation: its command line, the
// host's fixed-length text buffers, the printed tables and the exit rule.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cycle/api.h"
#include "cycle/records.h"
#include "host/request_file.h"

namespace vapron::host {

// Exit statuses of the program.
inline constexpr int kExitResults = 0;
inline constexpr int kExitRunFailed = 1;
inline constexpr int kExitRefused = 2;  // bad command line, request or base folder: no run
inline constexpr int kExitStopped = 3;  // the stop request ended the run before its final pass
inline constexpr int kExitBusy = 4;     // --no-wait, and another run holds the base folder

// The longest --stop-after the timer can wait, with room to spare on its clock.
inline constexpr double kMaxStopAfter = 1e9;  // s

struct CommandLine {
  bool help = false;
  std::string base;  // empty: not given
  bool stop_after_given = false;
  double stop_after = 0.0;  // seconds, 0 to kMaxStopAfter
  bool no_wait = false;     // refuse, rather than wait for, a base folder in use
  bool console = false;     // the request comes from the console dialogue
  std::string save_request;  // --console: where to write the request it built (empty: not)
  std::string request;
  std::string error;  // not empty: refused
};

// args without the program name.
CommandLine parse_command_line(const std::vector<std::string_view>& args);
std::string usage_text();

// The base folder of a run: --base, else the request's base_directory, else the default.
std::string choose_base(const CommandLine& command, const Request& request,
                        std::string_view fallback);
// The default base folder: the installed data folder, installed_relative to the program's
// folder, when its fluids/ is there (an installed program), else the project folder.
std::string default_base(const std::filesystem::path& program, std::string_view installed_relative,
                         std::string_view project);

// The texts as the exported entry takes them: blank-padded, 80 characters, note and base 240.
struct HostTextBuffers {
  std::array<std::array<char, 80>, kCycleComponents> component_file_names{};
  std::array<std::int32_t, kCycleComponents> name_lengths{};
  std::array<char, 80> reference_state_text{};
  std::array<char, 80> compressor_description{};
  std::array<char, 80> refrigerant_label{};
  std::array<char, 240> note_text{};
  std::array<char, 240> base_directory{};
  std::array<char, 80> report_title{};
};

// Fills the buffers from the request's texts and the base folder. Lengths the request leaves
// at 0 become those of the texts; the base folder's length is always its own. False, with
// error set, when the base folder does not fit its 240 characters.
bool fill_host_texts(const RequestTexts& texts, std::string_view base, HostTextBuffers& buffers,
                     CycleOptions& options, std::string& error);

// The buffers as the C++ entry takes them, each viewed over its full fixed length.
CycleHostTexts host_text_views(const HostTextBuffers& buffers);

// What the entry gives back besides its records.
struct RunResults {
  std::array<double, kCycleResultSlots> temperature{};
  std::array<double, kCycleResultSlots> enthalpy{};
  std::array<double, kCycleResultSlots> specific_volume{};
  std::array<double, kCycleResultSlots> pressure{};
  std::array<double, kCycleResultSlots> entropy{};
  std::array<double, 10> hx_summary{};
};

// The near-critical check is made only when it was asked for (status 1) on a condenser basis
// of 3 or less, and only for a run whose set-up succeeded.
bool critical_check_asked(std::int32_t status_in, std::int32_t basis);

// The result slots the cycle of a run fills, as its state table shows them: points 1-11 at
// slots 0-10 (a gas cooler's points 5 and 6 only repeat point 7) and the further states Ek of
// the multi-stage cycles at slot 10 + k. The inputs are those the run gave back, with its
// intermediate pressures in kPa.
std::vector<std::size_t> used_result_slots(const CycleOptions& options, const CycleInputs& inputs);
// The first figure of a finished run that no real cycle has, as a sentence; none when all are
// sound: a used state point needs T > 0, p > 0, v > 0 and finite h and s, and every
// performance figure shown must be finite.
std::optional<std::string> unsound_figure(const RunResults& results,
                                          const std::vector<std::size_t>& used_slots,
                                          const CycleArguments& args);

// ---- the run's log ------------------------------------------------------------------------

// Each entry of the log is an error (the run's figures cannot be trusted) or an advisory
// (they stand, with a remark on their range). The one table of the texts is in run_output.cpp.
enum class LogKind { error, advisory };
struct LogEntry {
  LogKind kind;
  std::string text;  // its lines joined, without the leading blank
};
// The entries of the log's lines: a " ierr = " line (an advisory when its number is
// negative, the engine's warnings), or a group of text lines that starts with a known
// heading and runs to an empty line, the next heading or the next " ierr = " line. A line
// that starts no known group is an error entry of its own.
std::vector<LogEntry> log_entries(const std::vector<std::string>& log_lines);
// The first error entry; none when the log holds advisories only.
std::optional<std::string> first_log_error(const std::vector<std::string>& log_lines);

// ---- the verdict ---------------------------------------------------------------------------

enum class Outcome { completed, failed, stopped };

// What the program knows after a run.
struct RunFacts {
  std::int32_t status_in = 1;
  std::int32_t status_out = 0;
  std::int32_t basis = 0;            // condenser temperature basis
  bool log_created = true;           // the run's log is there to read
  bool results = false;              // the host's arrays hold the final pass
  std::vector<std::string> log;
  std::optional<std::string> unsound;  // from unsound_figure, for a run with results
};

struct Verdict {
  Outcome outcome;
  std::string line;  // the first line the program prints
  int exit_code;
};
// Exit 0 only for a run that finished its final pass with sound figures, no error in its
// log and no near-critical finding.
Verdict judge_run(const RunFacts& facts);
// "status N: " and what the status word means for this run.
std::string status_text(const RunFacts& facts);

std::string state_table_text(const RunResults& results, bool multi_stage);
std::string performance_text(const CycleArguments& args);
std::string hx_summary_text(const std::array<double, 10>& summary);
// The "log:" block; empty when there are no lines.
std::string log_text(const std::vector<std::string>& lines);

// The lines of a text file without their line ends; none when it cannot be read.
std::vector<std::string> read_lines(const std::filesystem::path& path);

// The files a run may write, in the order they are listed.
inline constexpr std::array<std::string_view, 10> kRunFiles = {
    "KVLOG.TXT",   "VRNREP_SIK.txt", "VRNREP_SIC.txt", "VRNREP_ENG.txt", "SPREAD2.txt",
    "line_SIC.txt", "line_ENG.txt",  "DPD.dat",        "DUA.dat",        "CompCoeff.dat"};
// The run files of a folder as they stand before a run: their times of last writing (none
// for a missing file) and the time of the snapshot.
struct RunFileTimes {
  std::array<std::optional<std::filesystem::file_time_type>, kRunFiles.size()> written;
  std::filesystem::file_time_type taken;
};
RunFileTimes run_file_times(const std::filesystem::path& folder);
// Those of kRunFiles in folder written since the snapshot: new, rewritten, or stamped at or
// after it. The file system's clock may run a little behind, so a time alone is not enough.
std::vector<std::string> files_written_since(const std::filesystem::path& folder,
                                             const RunFileTimes& before);

}  // namespace vapron::host
