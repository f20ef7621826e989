// Drives the console routines from a script of answer lines and collects what they print;
// a working folder of its own for the files they write.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/console.h"

namespace vapron::console_test {

class ScriptedConsole {
 public:
  explicit ScriptedConsole(std::vector<std::string> answers)
      : answers_(std::move(answers)),
        previous_(platform::set_console_source([this](std::string& line) {
          if (next_ >= answers_.size()) {
            ++reads_after_end_;
            return false;
          }
          line = answers_[next_++];
          return true;
        })) {}
  ~ScriptedConsole() { platform::set_console_source(std::move(previous_)); }
  ScriptedConsole(const ScriptedConsole&) = delete;
  ScriptedConsole& operator=(const ScriptedConsole&) = delete;

  const std::vector<std::string>& lines() const { return capture_.lines(); }
  std::size_t answers_used() const { return next_; }
  // Reads made once the script had ended: a routine that stops at the end makes one.
  int reads_after_end() const { return reads_after_end_; }
  bool printed(const std::string& line) const {
    for (const std::string& l : lines())
      if (l == line) return true;
    return false;
  }
  int count(const std::string& line) const {
    int n = 0;
    for (const std::string& l : lines()) n += l == line ? 1 : 0;
    return n;
  }

 private:
  std::vector<std::string> answers_;
  std::size_t next_ = 0;
  int reads_after_end_ = 0;
  platform::ConsoleCapture capture_;
  platform::ConsoleSource previous_;
};

// A fresh folder made the working folder while the object lives.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::string& tag)
      : saved_(std::filesystem::current_path()),
        path_(std::filesystem::temp_directory_path() /
              ("vapron_console_" + tag + "_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~WorkingFolder() {
    std::error_code ec;
    std::filesystem::current_path(saved_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path saved_;
  std::filesystem::path path_;
};

}  // namespace vapron::console_test
