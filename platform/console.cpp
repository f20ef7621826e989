/*
 * Sends each console line to the calling thread's sink, or takes it from that thread's source, and
 * falls back to standard output or input while that slot is empty, so replacing one on a thread
 * leaves the other threads' console alone.
 */
#include "platform/console.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <utility>

#include "platform/thread_state.h"

namespace vapron::platform {
namespace {
ConsoleSink& sink() {
  VAPRON_LOCAL_TLS thread_local ConsoleSink s;
  return s;
}
ConsoleSource& source() {
  VAPRON_LOCAL_TLS thread_local ConsoleSource s;
  return s;
}
}  // namespace

void console_write_line(std::string_view line) {
  if (sink()) {
    sink()(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

ConsoleSink set_console_sink(ConsoleSink s) { return std::exchange(sink(), std::move(s)); }

bool console_read_line(std::string& line) {
  line.clear();
  bool got = false;
  if (source()) {
    got = source()(line);
  } else {
    got = static_cast<bool>(std::getline(std::cin, line));
  }
  if (!got) {
    // A source may have put text in line before reporting the end.
    line.clear();
    return false;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

ConsoleSource set_console_source(ConsoleSource s) {
  return std::exchange(source(), std::move(s));
}

}  // namespace vapron::platform
