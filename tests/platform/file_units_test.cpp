/*
 * Checks the numbered file units: opening paths on unit numbers, reading and writing lines, list
 * reads and removal, all on files made in a scratch folder under the temporary directory. Open
 * units belong to the process, not to a fixture object, yet the tests use fixed numbers such as 12
 * and 13. Each test therefore depends on the teardown before it, which closes the units and then
 * deletes the folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/file_units.h"

namespace vapron::platform {
namespace {

namespace fs = std::filesystem;

class FileUnits : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps apart test programs that run at the same time. Tests within one process
    // get the same folder name in turn.
    dir_ = fs::temp_directory_path() / ("vapron_units_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // A unit left open would carry over into the next test, where opening 12 is refused and
    // first_free_unit no longer gives 12.
    close_all();
    fs::remove_all(dir_);
  }
  std::string write(const std::string& name, const std::string& content) {
    const fs::path p = dir_ / name;
    // The temporary stream closes at the end of this statement, so the content is on disk before a
    // unit opens the path. Binary mode keeps "\r\n" as given.
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  fs::path dir_;
};

TEST_F(FileUnits, ReadsWholeLinesWithoutCarriageReturns) {
  const std::string path = write("a.txt", "first\r\nsecond line\n\r\nlast");
  ASSERT_TRUE(open_existing(12, path));
  std::string line;
  const char* expected[] = {"first", "second line", "", "last"};
  for (const char* e : expected) {
    ASSERT_EQ(read_line(12, line), ReadStatus::ok);
    EXPECT_EQ(line, e);
  }
  // True as soon as the last record is taken, before a read has failed, although "last" has no
  // newline.
  EXPECT_TRUE(at_end(12));
  EXPECT_EQ(read_line(12, line), ReadStatus::end_of_file);
  ASSERT_TRUE(rewind(12));
  ASSERT_EQ(read_line(12, line), ReadStatus::ok);
  EXPECT_EQ(line, "first");
  EXPECT_TRUE(close(12));
  EXPECT_FALSE(unit_is_open(12));
  EXPECT_EQ(read_line(12, line), ReadStatus::error);
}

TEST_F(FileUnits, OpensOnlyExistingRegularFiles) {
  EXPECT_FALSE(open_existing(12, (dir_ / "missing.txt").string()));
  EXPECT_FALSE(open_existing(12, dir_.string()));  // a folder
  EXPECT_FALSE(open_existing(12, "c:\\Program Files\\x.fld"));
  const std::string path = write("b.txt", "x\n");
  ASSERT_TRUE(open_existing(12, path));
  EXPECT_FALSE(open_existing(12, path)) << "a unit in use is not opened again";
}

TEST_F(FileUnits, FirstFreeUnitSkipsOpenOnes) {
  const std::string path = write("c.txt", "x\n");
  EXPECT_EQ(first_free_unit(), 12);
  ASSERT_TRUE(open_existing(12, path));
  // Only the unit number is exclusive: one file may be open on two units at once.
  ASSERT_TRUE(open_existing(13, path));
  EXPECT_EQ(first_free_unit(), 14);
  EXPECT_EQ(first_free_unit(20), 20);
}

TEST_F(FileUnits, BackslashIsASeparator) {
  fs::create_directories(dir_ / "sub");
  write("sub/d.txt", "x\n");
  std::string p = dir_.string() + "\\sub\\d.txt";
  EXPECT_TRUE(open_existing(12, p));
  EXPECT_EQ(native_path("a\\b/c  "), "a/b/c");
  // The explicit length, 10, keeps the NUL inside the view; the name must end there.
  EXPECT_EQ(native_path(std::string_view("x.fld\0junk", 10)), "x.fld");
  EXPECT_EQ(native_path("D:R404A.fld"), "");
}

TEST_F(FileUnits, ListReadContinuesOnTheNextRecord) {
  const std::string path = write("e.txt", "1.5 2\n3.0d1 ! comment\nnext\n");
  ASSERT_TRUE(open_existing(12, path));
  double a = 0, c = 0;
  int b = 0;
  const fortran::ListItem items[] = {&a, &b, &c};
  ASSERT_EQ(read_list(12, items), ReadStatus::ok);
  EXPECT_EQ(a, 1.5);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 30.0);
  std::string line;
  ASSERT_EQ(read_line(12, line), ReadStatus::ok);
  EXPECT_EQ(line, "next") << "the rest of the last record used is skipped";
}

TEST_F(FileUnits, WritesCreateAndAppend) {
  const std::string path = (dir_ / "out.txt").string();
  ASSERT_TRUE(open_new(12, path));
  EXPECT_TRUE(write_line(12, "one"));
  std::string line;
  EXPECT_EQ(read_line(12, line), ReadStatus::error) << "a write unit is not read";
  ASSERT_TRUE(close(12));
  ASSERT_TRUE(open_append(12, path));
  EXPECT_TRUE(write_line(12, "two"));
  ASSERT_TRUE(close(12));
  ASSERT_TRUE(open_existing(12, path));
  ASSERT_EQ(read_line(12, line), ReadStatus::ok);
  EXPECT_EQ(line, "one");
  ASSERT_EQ(read_line(12, line), ReadStatus::ok);
  EXPECT_EQ(line, "two");
  // Unit 12 is still open, so 13 is used to make the folder the reason for the refusal.
  EXPECT_FALSE(open_new(13, dir_.string())) << "a folder is never replaced";
}

TEST_F(FileUnits, RemovesFilesAndLinksButNeverAFolder) {
  fs::create_directories(dir_ / "full" / "inside");
  fs::create_directory(dir_ / "empty");
  fs::create_directory_symlink(dir_ / "empty", dir_ / "link_to_folder");
  write("file.txt", "x\n");
  fs::create_symlink(dir_ / "file.txt", dir_ / "link_to_file");
  struct Case {
    const char* name;
    bool removed;
  };
  for (const Case c : {Case{"missing.txt", true}, Case{"file.txt", true},
                       Case{"link_to_file", true}, Case{"empty", false}, Case{"full", false},
                       Case{"link_to_folder", false}}) {
    SCOPED_TRACE(c.name);
    const fs::path p = dir_ / c.name;
    // symlink_status looks at the link itself. By the time link_to_file is tried, file.txt is gone
    // and the link dangles, so a plain exists would call it missing.
    const bool existed = fs::exists(fs::symlink_status(p));
    EXPECT_EQ(remove_file(p.string()), c.removed);
    EXPECT_EQ(fs::exists(fs::symlink_status(p)), existed && !c.removed);
  }
  EXPECT_TRUE(fs::exists(dir_ / "full" / "inside"));
  EXPECT_TRUE(fs::is_directory(dir_ / "empty"));
  EXPECT_FALSE(remove_file(""));
}

}  // namespace
}  // namespace vapron::platform
