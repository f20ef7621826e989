// vapron-run: drives one simulation of the shared library from a request file, through the
// library's exported C entry, as a host application would.
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cycle/records.h"
#include "host/request_file.h"
#include "host/run_output.h"
#include "platform/exports.h"

#ifndef VAPRON_PROJECT_DIR
#define VAPRON_PROJECT_DIR "."
#endif

namespace {

namespace host = vapron::host;

// Sends the stop request after the given time unless the run ends first.
class StopTimer {
 public:
  explicit StopTimer(double seconds)
      : thread_([this, seconds] {
          std::unique_lock lock(mutex_);
          const auto wait = std::chrono::duration<double>(seconds);
          if (!ended_.wait_for(lock, wait, [this] { return run_over_; })) {
            int stop = 1;
            DETECTSUB(&stop);
          }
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
  std::mutex mutex_;
  std::condition_variable ended_;
  bool run_over_ = false;
  std::thread thread_;  // last: starts once the members above exist
};

int run(const host::CommandLine& command) {
  vapron::Request request = vapron::read_request_file(command.request);
  if (request.ierr != vapron::kRequestOk) {
    std::cerr << "vapron-run: " << request.herr.view() << "\n";
    return host::kExitRefused;
  }
  const std::string base = host::choose_base(command, request, VAPRON_PROJECT_DIR);
  host::HostTextBuffers texts;
  std::string error;
  if (!host::fill_host_texts(request.texts, base, texts, request.options, error)) {
    std::cerr << "vapron-run: " << error << "\n";
    return host::kExitRefused;
  }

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
  // A run that ends before its final pass leaves the arrays as they were given.
  r.temperature.fill(std::numeric_limits<double>::quiet_NaN());
  const std::filesystem::path folder(base);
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

  const std::int32_t basis = request.options.condenser_temperature_basis;
  const bool multi_stage =
      request.options.economizer_stages == 2 || request.options.economizer_stages == 3;
  const std::vector<std::string> log = host::read_lines(folder / "KVLOG.TXT");
  const bool results = !std::isnan(r.temperature[0]);
  std::cout << host::status_text(status_in, status, basis) << "\n";
  if (results) {
    std::cout << host::state_table_text(r, multi_stage) << "\n"
              << host::performance_text(vapron::cycle_arguments) << "\n";
  } else {
    std::cout << "no results: the run ended before its final pass\n\n";
  }
  std::cout << host::hx_summary_text(r.hx_summary) << "\n";
  if (const std::string block = host::log_text(log); !block.empty()) std::cout << block << "\n";
  std::cout << "files written in " << base << ":";
  const std::vector<std::string> files = host::files_written_since(folder, before);
  if (files.empty()) std::cout << " none";
  for (const std::string& name : files) std::cout << " " << name;
  std::cout << "\n";
  if (!results) return host::kExitRunFailed;
  return host::exit_status(status_in, status, basis, host::has_error_line(log));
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
