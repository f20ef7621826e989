// The run's log "KVLOG.TXT": re-created at the start of every simulation and open until its
// end; every failure the cycle code logs is one line of it.
#include <string>

#include "cycle/api.h"
#include "cycle/state_point_solver.h"
#include "platform/file_units.h"
#include "platform/thread_state.h"

namespace vapron {

namespace {

VAPRON_LOCAL_TLS constinit thread_local std::uint64_t lines_written = 0;

}  // namespace

std::uint64_t run_log_lines_written() { return lines_written; }

void CREATE_RUN_LOG(int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  if (platform::unit_is_open(kRunLogUnit)) platform::close(kRunLogUnit);
  const std::string path = platform::native_path(run_paths.log_path.full());
  // A folder by the log's name stays, and the log then cannot be opened.
  if (!path.empty()) platform::remove_file(path);
  if (path.empty() || !platform::open_new(kRunLogUnit, path)) {
    ierr = 1;
    herr.assign("[KVLOG error 1] the log could not be created: " + path);
  }
}

void LOG_TEXT_LINE(std::string_view text) {
  if (!platform::unit_is_open(kRunLogUnit)) return;
  ++lines_written;
  platform::write_line(kRunLogUnit, text.empty() ? std::string() : " " + std::string(text));
}

void LOG_ERROR_LINE(int ierr, std::string_view herr) {
  if (!platform::unit_is_open(kRunLogUnit)) return;
  ++lines_written;
  // The message is written whole; only its trailing padding is left off.
  const auto end = herr.find_last_not_of(" \0", std::string_view::npos, 2);
  const std::string_view message = end == std::string_view::npos ? "" : herr.substr(0, end + 1);
  platform::write_line(kRunLogUnit,
                       " ierr = " + std::to_string(ierr) + " " + std::string(message));
}

void CLOSE_RUN_LOG() {
  if (platform::unit_is_open(kRunLogUnit)) platform::close(kRunLogUnit);
}

}  // namespace vapron
