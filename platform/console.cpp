#include "platform/console.h"

#include <cstdio>
#include <utility>

#include "platform/thread_state.h"

namespace vapron::platform {
namespace {
ConsoleSink& sink() {
  VAPRON_LOCAL_TLS thread_local ConsoleSink s;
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

}  // namespace vapron::platform
