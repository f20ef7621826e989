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

#include "cycle/records.h"
#include "host/request_file.h"

namespace vapron::host {

// Exit statuses of the program.
inline constexpr int kExitResults = 0;
inline constexpr int kExitRunFailed = 1;
inline constexpr int kExitRefused = 2;  // bad command line or request

struct CommandLine {
  bool help = false;
  std::string base;  // empty: not given
  bool stop_after_given = false;
  double stop_after = 0.0;  // seconds
  std::string request;
  std::string error;  // not empty: refused
};

// args without the program name.
CommandLine parse_command_line(const std::vector<std::string_view>& args);
std::string usage_text();

// The base folder of a run: --base, else the request's base_directory, else the project.
std::string choose_base(const CommandLine& command, const Request& request,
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

// The near-critical check runs only when it was asked for (status 1) on a condenser basis
// of 3 or less.
bool critical_check_ran(std::int32_t status_in, std::int32_t basis);
std::string status_text(std::int32_t status_in, std::int32_t status_out, std::int32_t basis);

std::string state_table_text(const RunResults& results, bool multi_stage);
std::string performance_text(const CycleArguments& args);
std::string hx_summary_text(const std::array<double, 10>& summary);
// The "log:" block; empty when there are no lines.
std::string log_text(const std::vector<std::string>& lines);

// The lines of a text file without their line ends; none when it cannot be read.
std::vector<std::string> read_lines(const std::filesystem::path& path);
bool has_error_line(const std::vector<std::string>& log_lines);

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

// 1 when the log holds an "ierr = " line, when the check ran and found the condensing
// temperature near (1) or above (2) the critical region, or when no check ran and the
// status came back 0 (a failed set-up); else 0.
int exit_status(std::int32_t status_in, std::int32_t status_out, std::int32_t basis,
                bool log_has_error);

}  // namespace vapron::host
