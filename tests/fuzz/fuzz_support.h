// Pieces the fuzz targets share: the trap that reports a broken invariant, a reader that turns
// the input bytes into values, and a scratch folder that lives as long as the process.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <signal.h>  // kill
#include <stdlib.h>  // mkdtemp
#include <unistd.h>  // getpid

namespace vapron::fuzz {

// Thrown in place of the trap for a rule named in VAPRON_FUZZ_KNOWN, so that a fuzzing session
// that has found a fault goes on to find others; each target catches it and ends the input.
struct KnownFinding {};

// Whether `rule` holds one of the parts, separated by ";", of VAPRON_FUZZ_KNOWN.
inline bool known_finding(const std::string& rule) {
  const char* list = std::getenv("VAPRON_FUZZ_KNOWN");
  if (list == nullptr) return false;
  const std::string_view all(list);
  for (std::size_t from = 0; from <= all.size();) {
    const std::size_t end = std::min(all.find(';', from), all.size());
    const std::string_view part = all.substr(from, end - from);
    if (!part.empty() && rule.find(part) != std::string::npos) return true;
    from = end + 1;
  }
  return false;
}

// A target's run as the fuzzer's entry: a finding named in VAPRON_FUZZ_KNOWN ends the input.
template <class Run>
int fuzz_entry(Run run, const std::uint8_t* data, std::size_t size) {
  try {
    return run(data, size);
  } catch (const KnownFinding&) {
    return 0;
  }
}

// A broken invariant: the rule (short, without numbers, the same for every input that breaks
// it) and the details of this input; then a stop as a crash stops, so that the fuzzer keeps the
// input and the replay fails. The rule is also added to the file VAPRON_FUZZ_RULES names, if
// any: libFuzzer's fork mode keeps the output of its workers to itself.
[[noreturn]] inline void violation(const std::string& rule, const std::string& details = "") {
  if (known_finding(rule)) throw KnownFinding{};
  std::fprintf(stderr, "\n==vapron-fuzz== invariant broken: %s\n%s\n", rule.c_str(),
               details.c_str());
  std::fflush(stderr);
  if (const char* rules = std::getenv("VAPRON_FUZZ_RULES")) {
    if (std::FILE* f = std::fopen(rules, "a")) {
      std::fprintf(f, "%s\n", rule.c_str());
      std::fclose(f);
    }
  }
  __builtin_trap();
}

// Every digit, so that a report can be turned back into the call.
inline std::string number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// Reads values off the front of the input; past its end every read gives zeros.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return size_ == 0; }
  std::size_t left() const { return size_; }

  std::uint8_t byte() {
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
  }
  // Two bytes as a fraction in [0, 1].
  double fraction() {
    const unsigned hi = byte();
    const unsigned lo = byte();
    return static_cast<double>((hi << 8) | lo) / 65535.0;
  }
  template <class T>
  T raw() {
    unsigned char buffer[sizeof(T)] = {};
    for (unsigned char& b : buffer) b = byte();
    T value;
    std::memcpy(&value, buffer, sizeof(T));
    return value;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// A fresh folder under the temporary directory's "vapron-fuzz", removed with everything in it
// at the end. A process stopped by a trap leaves its folder behind, so each new one first
// removes the folders of processes that are gone (the folder names begin with the process id).
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    const std::filesystem::path parent = base / "vapron-fuzz";
    std::filesystem::create_directories(parent, ec);
    remove_abandoned(parent);
    std::string pattern = (parent / (std::to_string(getpid()) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("vapron-fuzz: cannot make a scratch folder");
      std::abort();
    }
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  static void remove_abandoned(const std::filesystem::path& parent) {
    std::error_code ec;
    std::vector<std::filesystem::path> gone;
    for (const auto& entry : std::filesystem::directory_iterator(parent, ec)) {
      const long pid = std::strtol(entry.path().filename().c_str(), nullptr, 10);
      if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        gone.push_back(entry.path());
    }
    for (const auto& folder : gone) std::filesystem::remove_all(folder, ec);
  }

  std::filesystem::path path_;
};

// Links every file of `from` into `into` (made if missing), so that a fluid file in a scratch
// folder finds the reference fluids and the mixing-parameter file beside it.
inline void link_files(const std::filesystem::path& from, const std::filesystem::path& into) {
  std::filesystem::create_directories(into);
  for (const auto& entry : std::filesystem::directory_iterator(from)) {
    if (!entry.is_regular_file()) continue;
    std::error_code ec;
    std::filesystem::create_symlink(std::filesystem::absolute(entry.path()),
                                    into / entry.path().filename(), ec);
  }
}

}  // namespace vapron::fuzz
