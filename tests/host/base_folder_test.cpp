/*
 * Takes a base folder's lock through two objects in one process to show that it has one holder at
 * a time and passes on when that holder is destroyed, then checks how unusable paths are refused.
 */
#include "host/base_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace vapron::host {
namespace {

namespace fs = std::filesystem;

TEST(BaseFolderLock, OneHolderAtATime) {
  // The process id keeps test processes running side by side out of each other's folder.
  const fs::path folder = fs::temp_directory_path() /
                          ("vapron_base_folder_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::string error;
  // Optional, so that reset() can destroy the holder while the second object stays open.
  std::optional<BaseFolderLock> first(std::in_place);
  ASSERT_TRUE(first->open(folder, error)) << error;
  EXPECT_TRUE(fs::is_regular_file(folder / kLockFileName));
  ASSERT_EQ(first->lock(false, error), BaseFolderLock::Lock::held) << error;
  // A second open file of the same lock, as another run holds it.
  BaseFolderLock second;
  ASSERT_TRUE(second.open(folder, error)) << error;
  EXPECT_EQ(second.lock(false, error), BaseFolderLock::Lock::busy);
  first.reset();
  EXPECT_EQ(second.lock(false, error), BaseFolderLock::Lock::held) << error;

  // Fails rather than reports busy, although second holds the folder's lock here.
  BaseFolderLock unopened;
  EXPECT_EQ(unopened.lock(true, error), BaseFolderLock::Lock::failed);

  std::ofstream(folder / "plain.txt") << "x\n";
  struct Case {
    fs::path path;
    std::string message;
  };
  for (const Case& c : {Case{folder / "missing", "does not exist"},
                        Case{folder / "plain.txt", "is not a folder"}}) {
    SCOPED_TRACE(c.path.string());
    BaseFolderLock lock;
    EXPECT_FALSE(lock.open(c.path, error));
    EXPECT_EQ(error, "the base folder \"" + c.path.string() + "\" " + c.message);
  }
  // second still has the lock file open; POSIX lets an open file be unlinked.
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vapron::host
