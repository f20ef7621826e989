// vapron-run: drives one simulation of the shared library from a request file, through the
// library's exported C entry, as a host application would.
#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "console/api.h"
#include "cycle/records.h"
#include "host/base_folder.h"
#include "host/console_request.h"
#include "host/request_file.h"
#include "host/run_output.h"
#include "exports/exports.h"

#ifndef VAPRON_PROJECT_DIR
#define VAPRON_PROJECT_DIR "."
#endif
#ifndef VAPRON_INSTALLED_BASE
#define VAPRON_INSTALLED_BASE "../share/vapron"
#endif

namespace {

namespace host = vapron::host;

// Sends the stop request after the given time unless the run ends first. The entry clears
// a request made before it starts, so the request is repeated until the run returns.
class StopTimer {
 public:
  explicit StopTimer(double seconds)
      : thread_([this, seconds] {
          // seconds is at most kMaxStopAfter, which the clock's ticks hold with room.
          const auto wait = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
              std::chrono::duration<double>(seconds));
          const auto deadline = std::chrono::steady_clock::now() + wait;
          std::unique_lock lock(mutex_);
          const auto over = [this] { return run_over_; };
          if (ended_.wait_until(lock, deadline, over)) return;
          int stop = 1;
          do {
            DETECTSUB(&stop);
          } while (!ended_.wait_for(lock, kRepeat, over));
        }) {}
  StopTimer(const StopTimer&) = delete;
  StopTimer& operator=(const StopTimer&) = delete;
  ~StopTimer() {
    {
      std::lock_guard lock(mutex_);
      run_over_ = true;
    }
    ended_.notify_all();
    thread_.join();
  }

 private:
  // A matched single-stage run can pass its last check a few hundred microseconds after the
  // entry clears the request: it is made again far more often than that.
  static constexpr std::chrono::microseconds kRepeat{20};
  std::mutex mutex_;
  std::condition_variable ended_;
  bool run_over_ = false;
  std::thread thread_;  // last: starts once the members above exist
};

// What the host's arrays hold before the run: a NaN no computation makes, so that the
// arrays tell whether the entry handed over a final pass.
const double kNotGiven = std::bit_cast<double>(std::uint64_t{0x7ff8'5eed'0000'0001});

bool given(const std::array<double, vapron::kCycleResultSlots>& a) {
  return std::any_of(a.begin(), a.end(), [](double v) {
    return std::bit_cast<std::uint64_t>(v) != std::bit_cast<std::uint64_t>(kNotGiven);
  });
}

// Takes the base folder for this run; the exit status when the run must not go on.
std::optional<int> take_folder(host::BaseFolderLock& folder_lock,
                               const std::filesystem::path& folder, bool no_wait) {
  std::string error;
  if (!folder_lock.open(folder, error)) {
    std::cerr << "vapron-run: " << error << "\n";
    return host::kExitRefused;
  }
  const std::string name = "the base folder \"" + folder.string() + "\"";
  auto lock = folder_lock.lock(false, error);
  if (lock == host::BaseFolderLock::Lock::busy) {
    if (no_wait) {
      std::cerr << "vapron-run: " << name << " is in use by another run (--no-wait given)\n";
      return host::kExitBusy;
    }
    std::cerr << "vapron-run: waiting for the other run in " << name << "\n";
    lock = folder_lock.lock(true, error);
  }
  if (lock != host::BaseFolderLock::Lock::held) {
    std::cerr << "vapron-run: " << name << " cannot be locked: " << error << "\n";
    return host::kExitRefused;
  }
  return std::nullopt;
}

// The console dialogue on the terminal, and the request of its answers; the exit status
// when there is none to run.
std::optional<int> console_dialogue(const host::CommandLine& command, vapron::Request& request) {
  host::ConsoleAnswers a;
  std::array<std::int32_t, 5> entries{};
  std::array<double, 5> entered{};
  int ierr = 0;
  vapron::ErrorText herr;
  vapron::SELECT_CONSOLE_REFRIGERANT(a.options, a.fractions, a.fluid_files, entries, entered,
                                     ierr, herr);
  if (ierr == 0) vapron::RUN_CONSOLE_DIALOGUE(a.options, a.numbers, ierr, herr);
  if (ierr != 0) {
    std::cerr << "vapron-run: the console dialogue ended without a request: " << herr.view()
              << "\n";
    return host::kExitRefused;
  }
  std::vector<std::string> defaults;
  std::string error;
  if (!host::console_request(a, request, defaults, error)) {
    std::cerr << "vapron-run: " << error << "\n";
    return host::kExitRefused;
  }
  std::cout << "\nthe request takes these fields, which the dialogue does not ask, from the "
               "program's defaults:\n";
  for (const std::string& line : defaults) std::cout << line << "\n";
  if (!command.save_request.empty()) {
    if (!vapron::write_request_file(command.save_request, request, error)) {
      std::cerr << "vapron-run: " << error << "\n";
      return host::kExitRefused;
    }
    std::cout << "request written to " << command.save_request << "\n";
  }
  std::cout << "\n";
  return std::nullopt;
}

int run(const host::CommandLine& command) {
  vapron::Request request;
  if (command.console) {
    if (const auto refused = console_dialogue(command, request)) return *refused;
  } else {
    request = vapron::read_request_file(command.request);
    if (request.ierr != vapron::kRequestOk) {
      std::cerr << "vapron-run: " << request.herr.view() << "\n";
      return host::kExitRefused;
    }
  }
  // The program's own file, not argv[0]: that may be a bare name found on the path.
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::string base = host::choose_base(
      command, request, host::default_base(program, VAPRON_INSTALLED_BASE, VAPRON_PROJECT_DIR));
  host::HostTextBuffers texts;
  std::string error;
  if (!host::fill_host_texts(request.texts, base, texts, request.options, error)) {
    std::cerr << "vapron-run: " << error << "\n";
    return host::kExitRefused;
  }
  // Held until the program ends: the log and reports read below are this run's.
  const std::filesystem::path folder(base);
  host::BaseFolderLock folder_lock;
  if (const auto refused = take_folder(folder_lock, folder, command.no_wait)) return *refused;

  // The entry takes the two records as the host's flat int32[30] and double[120].
  std::array<int, 30> options{};
  std::array<double, 120> inputs{};
  static_assert(sizeof(options) == sizeof(vapron::CycleOptions));
  static_assert(sizeof(inputs) == sizeof(vapron::CycleInputs));
  std::memcpy(options.data(), &request.options, sizeof(options));
  std::memcpy(inputs.data(), &request.inputs, sizeof(inputs));

  const std::int32_t status_in = 1;  // ask for the near-critical check
  int status = status_in;
  host::RunResults r;
  for (auto* a : {&r.temperature, &r.enthalpy, &r.specific_volume, &r.pressure, &r.entropy})
    a->fill(kNotGiven);
  const host::RunFileTimes before = host::run_file_times(folder);
  {
    std::optional<StopTimer> timer;
    if (command.stop_after_given) timer.emplace(command.stop_after);
    VAPRONTX_V1(&status, options.data(), inputs.data(), texts.name_lengths.data(),
                r.temperature.data(), r.enthalpy.data(), r.specific_volume.data(),
                r.pressure.data(), r.entropy.data(), r.hx_summary.data(),
                texts.component_file_names[0].data(), texts.component_file_names[1].data(),
                texts.component_file_names[2].data(), texts.component_file_names[3].data(),
                texts.component_file_names[4].data(), texts.reference_state_text.data(),
                texts.compressor_description.data(), texts.refrigerant_label.data(),
                texts.note_text.data(), texts.base_directory.data(), texts.report_title.data());
  }
  // The records as the run gave them back: in IP, its intermediate pressures are in kPa.
  vapron::CycleOptions options_after;
  vapron::CycleInputs inputs_after;
  std::memcpy(&options_after, options.data(), sizeof(options_after));
  std::memcpy(&inputs_after, inputs.data(), sizeof(inputs_after));

  const std::vector<std::string> files = host::files_written_since(folder, before);
  host::RunFacts facts;
  facts.status_in = status_in;
  facts.status_out = status;
  facts.basis = request.options.condenser_temperature_basis;
  facts.log_created = std::find(files.begin(), files.end(), "KVLOG.TXT") != files.end() &&
                      std::filesystem::is_regular_file(folder / "KVLOG.TXT");
  facts.results = given(r.temperature);
  if (facts.log_created) facts.log = host::read_lines(folder / "KVLOG.TXT");
  if (facts.results) {
    facts.unsound = host::unsound_figure(
        r, host::used_result_slots(options_after, inputs_after), vapron::cycle_arguments);
  }
  const host::Verdict verdict = host::judge_run(facts);

  std::cout << verdict.line << "\n" << host::status_text(facts) << "\n";
  if (!facts.log_created) {
    std::cerr << "vapron-run: the run could not create its log \"KVLOG.TXT\" in the base "
                 "folder \""
              << base << "\"\n";
  }
  const bool multi_stage =
      request.options.economizer_stages == 2 || request.options.economizer_stages == 3;
  if (facts.results) {
    std::cout << host::state_table_text(r, multi_stage) << "\n"
              << host::performance_text(vapron::cycle_arguments) << "\n"
              << host::hx_summary_text(r.hx_summary) << "\n";
  } else {
    std::cout << "no results: the run did not finish its final pass\n\n";
  }
  if (const std::string block = host::log_text(facts.log); !block.empty()) {
    std::cout << block << "\n";
  }
  std::cout << "files written in " << base << ":";
  if (files.empty()) std::cout << " none";
  for (const std::string& name : files) std::cout << " " << name;
  std::cout << "\n";
  return verdict.exit_code;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const host::CommandLine command = host::parse_command_line(args);
    if (command.help) {
      std::cout << host::usage_text();
      return host::kExitResults;
    }
    if (!command.error.empty()) {
      std::cerr << "vapron-run: " << command.error << "\n\n" << host::usage_text();
      return host::kExitRefused;
    }
    return run(command);
  } catch (const std::exception& e) {
    std::cerr << "vapron-run: " << e.what() << "\n";
    return host::kExitRunFailed;
  }
}
