// The console: where the engine prints messages when printing is switched on, and where the
// interactive dialogue talks. Tests replace the sink to read what would be printed.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vapron::platform {

using ConsoleSink = std::function<void(std::string_view line)>;

// Writes one line (a newline is added).
void console_write_line(std::string_view line);
// Installs a sink for the console lines of the calling thread and returns the one it replaces;
// an empty sink restores standard output. Each thread has its own sink.
ConsoleSink set_console_sink(ConsoleSink sink);

// The input side, for the interactive dialogue: the next line, false at the end of the input.
using ConsoleSource = std::function<bool(std::string& line)>;
// Reads one line without its line end (a carriage return before it is dropped); false, with
// line empty, when the input has ended.
bool console_read_line(std::string& line);
// Installs a source of console lines for the calling thread and returns the one it replaces;
// an empty source restores standard input.
ConsoleSource set_console_source(ConsoleSource source);

// Collects console lines for as long as it lives.
class ConsoleCapture {
 public:
  ConsoleCapture()
      : previous_(set_console_sink([this](std::string_view l) { lines_.emplace_back(l); })) {}
  ~ConsoleCapture() { set_console_sink(std::move(previous_)); }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
  ConsoleSink previous_;
};

}  // namespace vapron::platform
