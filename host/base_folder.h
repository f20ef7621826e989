// The base folder of a run, held by one run at a time: runs that share a folder would read
// each other's log and reports.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vapron::host {

inline constexpr std::string_view kLockFileName = "vapron-run.lock";

// The lock file of a folder, opened (and created) with open(); lock() takes the exclusive
// lock, which closing the file (the destructor) gives back, as does the end of the process.
class BaseFolderLock {
 public:
  BaseFolderLock() = default;
  BaseFolderLock(const BaseFolderLock&) = delete;
  BaseFolderLock& operator=(const BaseFolderLock&) = delete;
  ~BaseFolderLock();

  // False, with error naming the folder, when it is missing, no folder, cannot be written
  // or its lock file cannot be opened.
  bool open(const std::filesystem::path& folder, std::string& error);
  enum class Lock { held, busy, failed };
  // The lock of the opened file; without wait, busy at once when another holder has it. On
  // failed, error tells why.
  Lock lock(bool wait, std::string& error);

 private:
  int fd_ = -1;
};

}  // namespace vapron::host
