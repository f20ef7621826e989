// The base folder's lock: flock on a file in the folder, which the system gives back however
// the holding process ends.
#include "host/base_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace vapron::host {

BaseFolderLock::~BaseFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool BaseFolderLock::open(const std::filesystem::path& folder, std::string& error) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  const std::string name = "the base folder \"" + folder.string() + "\"";
  std::error_code ec;
  const auto status = std::filesystem::status(folder, ec);
  if (!std::filesystem::exists(status)) {
    error = name + " does not exist";
    return false;
  }
  if (!std::filesystem::is_directory(status)) {
    error = name + " is not a folder";
    return false;
  }
  // The run writes its log and reports there; the lock file alone could already exist.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    error = name + " cannot be written: " + std::strerror(errno);
    return false;
  }
  // Read-only is enough for the lock, and lets a run open the file another user created.
  const std::filesystem::path path = folder / kLockFileName;
  fd_ = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    error = name + ": its lock file \"" + std::string(kLockFileName) +
            "\" cannot be opened: " + std::strerror(errno);
    return false;
  }
  return true;
}

BaseFolderLock::Lock BaseFolderLock::lock(bool wait, std::string& error) {
  if (fd_ < 0) {
    error = "no lock file is open";
    return Lock::failed;
  }
  const int operation = LOCK_EX | (wait ? 0 : LOCK_NB);
  int result = 0;
  do {
    result = ::flock(fd_, operation);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return Lock::held;
  if (errno == EWOULDBLOCK) return Lock::busy;
  error = std::strerror(errno);
  return Lock::failed;
}

}  // namespace vapron::host
