/*
 * Checks the order in which fluid and mixture files are searched for, and the text helpers that
 * build the names. The fixture moves the process into a scratch folder and installs an observer
 * that appends the paths tried to one shared list, so a test runs a search and then reads the list
 * by position. Without a caller folder the list holds 2 opening tries plus 4 passes of 35; with
 * one it holds 4 plus the same passes. Working directory, observer, fluid folder and open units
 * belong to the whole process, so the fixture resets them after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/file_units.h"
#include "properties/api.h"
#include "properties/setup/file_location.h"
#include "properties/storage.h"

namespace vapron {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> attempts;
void record(std::string_view path, bool) { attempts.emplace_back(path); }

// Runs every search in an empty scratch folder, so that relative candidates find nothing but
// what a test puts there.
class FolderSearch : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("vapron_search_" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "work");
    old_cwd_ = fs::current_path();
    fs::current_path(dir_ / "work");
    attempts.clear();
    previous_ = platform::set_open_observer(record);
    SET_FLUID_FOLDER("");
  }
  void TearDown() override {
    platform::set_open_observer(previous_);
    // Successful searches leave their units open, so they are closed before the folder is deleted.
    // The working directory must also move out of dir_ first.
    platform::close_all();
    SET_FLUID_FOLDER("");
    fs::current_path(old_cwd_);
    fs::remove_all(dir_);
  }
  void put(const fs::path& relative) {
    fs::create_directories((dir_ / relative).parent_path());
    // The temporary stream closes at the end of this statement, so the content is on disk before a
    // search starts.
    std::ofstream(dir_ / relative) << "content\n";
  }
  int search(std::string_view name, int kind = 1, int* unit_out = nullptr) {
    // The starting values -1 and "not blank" can't pass for results: the search must set ierr and
    // blank herr itself, even when it returns 101.
    int unit = 12, ierr = -1;
    PathText n(name);
    ErrorText herr("not blank");
    OPEN_FLUID_FILE(unit, n, kind, ierr, herr);
    EXPECT_TRUE(herr.is_blank());
    if (unit_out) *unit_out = unit;
    return ierr;
  }
  fs::path dir_, old_cwd_;
  platform::OpenObserver previous_ = nullptr;
};

TEST_F(FolderSearch, OrderWithoutCallerFolder) {
  EXPECT_EQ(search("R134A.FLD"), 101);
  // 2 tries of the bare name, then 4 passes x 7 base folders x 5 spellings: 2 + 140 = 142.
  ASSERT_EQ(attempts.size(), 142u);
  // The first 13 entries are the 2 opening tries, 5 spellings in the working directory, 5 in
  // "fluids" and the first in the next base folder. Equal spellings are not merged, so an
  // upper-case name shows up several times.
  const std::vector<std::string> head = {
      "R134A.FLD", "R134A.FLD",  // the name itself, once per separator
      "R134A.FLD", "R134A.FLD", "R134A.fld", "r134a.fld", "R134A.FLD",
      "fluids\\R134A.FLD", "fluids\\R134A.FLD", "fluids\\R134A.fld", "fluids\\r134a.fld",
      "fluids\\R134A.FLD",
      "\\quentar\\fluids\\R134A.FLD"};
  EXPECT_EQ(std::vector<std::string>(attempts.begin(), attempts.begin() + 13), head);
  // Pass 1 ends with the two Program Files folders; passes 3 and 4 use "/".
  EXPECT_EQ(attempts[2 + 20], ":fluids:R134A.FLD");
  EXPECT_EQ(attempts[2 + 25], "c:\\Program Files\\Quentar\\fluids\\R134A.FLD");
  // 33 = 6 x 5 + 3: the seventh base folder and the fourth spelling, which is all lower case.
  EXPECT_EQ(attempts[2 + 33], "c:\\Program Files (x86)\\Quentar\\fluids\\r134a.fld");
  EXPECT_EQ(attempts[2 + 35], "R134A.FLD") << "pass 2 without a folder repeats pass 1";
  EXPECT_EQ(attempts[2 + 70 + 5], "fluids/R134A.FLD");
  EXPECT_EQ(attempts.back(), "c:/Program Files (x86)/Quentar/fluids/R134A.FLD");
}

TEST_F(FolderSearch, MixtureKindUsesMixtureFolders) {
  EXPECT_EQ(search("blend.mix", 2), 101);
  EXPECT_EQ(attempts[2 + 5], "mixtures\\blend.mix");
  // The fifth spelling keeps the stem as given and puts only the extension in upper case.
  EXPECT_EQ(attempts[2 + 5 + 4], "mixtures\\blend.MIX");
}

TEST_F(FolderSearch, FolderPartOfANameKeepsItsCase) {
  EXPECT_EQ(search("data\\Sub\\R32.FLD"), 101);
  const std::vector<std::string> pass1 = {"data\\Sub\\R32.FLD", "data\\Sub\\R32.FLD",
                                          "data\\Sub\\R32.fld", "data\\Sub\\r32.fld",
                                          "data\\Sub\\R32.FLD"};
  EXPECT_EQ(std::vector<std::string>(attempts.begin() + 2, attempts.begin() + 7), pass1);
  // With "/" as separator the name has no folder part, so every letter changes case.
  EXPECT_EQ(attempts[2 + 70 + 1], "DATA\\SUB\\R32.FLD");
  EXPECT_EQ(attempts[2 + 70 + 3], "data\\sub\\r32.fld");
}

TEST_F(FolderSearch, CallerFolderComesFirstAndGetsOneSeparator) {
  const std::string folder = (dir_ / "lib").string();
  // A folder that already ends in a separator gets no second one, whichever separator the pass
  // uses.
  for (const std::string& f : {folder, folder + "/"}) {
    SCOPED_TRACE(f);
    attempts.clear();
    ASSERT_TRUE(SET_FLUID_FOLDER(f));
    EXPECT_EQ(search("x.fld"), 101);
    // The 2 opening tries become 4: the folder itself and its "fluids" subfolder, once per
    // separator. The passes keep their 140 entries.
    ASSERT_EQ(attempts.size(), 144u);
    const bool ends = f.back() == '/';
    const std::string s1 = ends ? "" : "\\", s2 = ends ? "" : "/";
    EXPECT_EQ(attempts[0], f + s1 + "x.fld");
    EXPECT_EQ(attempts[1], f + s1 + "fluids\\x.fld");
    EXPECT_EQ(attempts[2], f + s2 + "x.fld");
    EXPECT_EQ(attempts[3], f + s2 + "fluids/x.fld");
    // Pass 2 puts the folder in front of every base folder; "\quentar..." brings its own
    // separator.
    EXPECT_EQ(attempts[4 + 35], f + s1 + "x.fld");
    EXPECT_EQ(attempts[4 + 35 + 10], f + "\\quentar\\fluids\\x.fld");
  }
}

TEST_F(FolderSearch, FindsALowerCaseFileInTheCallerFolder) {
  put("lib/fluids/r134a.fld");
  ASSERT_TRUE(SET_FLUID_FOLDER((dir_ / "lib").string()));
  int unit = 0;
  EXPECT_EQ(search("R134A.FLD", 1, &unit), 0);
  EXPECT_EQ(unit, 12);
  EXPECT_TRUE(platform::unit_is_open(12));
  // The search stops at the first file that opens, so the last entry is the hit. It comes from
  // pass 2, which joins the caller folder to the changed spellings; the file was created with "/"
  // and is still found through "\".
  EXPECT_EQ(attempts.back(), (dir_ / "lib").string() + "\\fluids\\r134a.fld");
}

TEST_F(FolderSearch, SkipsOpenUnitsAndStripsCarriageReturn) {
  put("work/fluids/co2.fld");
  // Units 12 and 13 are now taken, so a search that asks for 12 has to move on to 14.
  ASSERT_TRUE(platform::open_existing(12, (dir_ / "work/fluids/co2.fld").string()));
  ASSERT_TRUE(platform::open_existing(13, (dir_ / "work/fluids/co2.fld").string()));
  int unit = 12, ierr = 0;
  PathText name("co2.fld\r");
  ErrorText herr;
  OPEN_FLUID_FILE(unit, name, 1, ierr, herr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(unit, 14);
  // The carriage return is removed in the caller's own text, not just in the paths tried.
  EXPECT_EQ(name, "co2.fld");
  EXPECT_EQ(attempts.back(), "fluids\\co2.fld");
}

TEST_F(FolderSearch, NamesFromDataFilesStayInsideTheSearch) {
  // Rooted names, names with a ".." part and names with a drive letter are refused for data files,
  // "D:R404A.fld" included although it has no separator. The empty attempts list shows that the
  // refusal comes before the first open.
  const char* refused[] = {"/etc/passwd", "\\etc\\passwd", "..\\other\\x.fld",
                           "sub/../../x.fld", "c:\\fluids\\x.fld", "D:R404A.fld"};
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    attempts.clear();
    int unit = 12, ierr = 0;
    PathText n(name);
    ErrorText herr;
    open_input_file(unit, n, 1, NameOrigin::data_file, ierr, herr);
    EXPECT_EQ(ierr, 101);
    EXPECT_TRUE(attempts.empty());
    EXPECT_FALSE(file_reference_is_safe(name));
  }
  // A plain subfolder is still allowed in a name from a data file.
  put("work/sub/r32.fld");
  int unit = 12, ierr = 0;
  PathText n("sub/r32.fld");
  ErrorText herr;
  open_input_file(unit, n, 1, NameOrigin::data_file, ierr, herr);
  EXPECT_EQ(ierr, 0);
  // The host may name any file.
  EXPECT_EQ(search((dir_ / "work/sub/r32.fld").string()), 0);
}

TEST(FluidFolder, NulEndsTheTextAndLongFoldersAreRefused) {
  // The 20 characters are 12 of path, the NUL and 7 more. The explicit length is needed, because a
  // view made from the literal alone would end at the NUL and test nothing.
  ASSERT_TRUE(SET_FLUID_FOLDER(std::string_view("/data/fluids\0garbage", 20)));
  EXPECT_EQ(fluid_folder_path.fluid_folder, "/data/fluids");
  EXPECT_FALSE(SET_FLUID_FOLDER(std::string(256, 'a')));
  EXPECT_EQ(fluid_folder_path.fluid_folder, "/data/fluids") << "the folder in effect stays";
  ASSERT_TRUE(SET_FLUID_FOLDER(""));
  EXPECT_TRUE(fluid_folder_path.fluid_folder.is_blank());
}

TEST(PrefixComponentFolder, Cases) {
  struct Case {
    const char* component;
    const char* reference;
    const char* expected;
  };
  // What goes in front of the reference is the component's text up to its last separator or,
  // without one, its drive colon. A component with neither leaves the reference as it is, and the
  // call still returns true.
  const Case cases[] = {
      {"C:\\data\\fluids\\R410A.fld", "R32.fld", "C:\\data\\fluids\\R32.fld"},
      {"D:R404A.fld", "R125.fld", "D:R125.fld"},
      {"/home/u/fluids/r410a.fld", "r32.fld", "/home/u/fluids/r32.fld"},
      {"BDATA 811-97-2", "R32.fld", "R32.fld"},
      {"r410a.fld", "r32.fld", "r32.fld"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    PathText ref(c.reference);
    EXPECT_TRUE(PREFIX_COMPONENT_FOLDER(PathText(c.component), ref));
    EXPECT_EQ(ref, c.expected);
  }
  // A folder after a NUL is not the component's.
  PathText ref("r32.fld");
  EXPECT_TRUE(PREFIX_COMPONENT_FOLDER(PathText(std::string_view("a.fld\0/x/", 9)), ref));
  EXPECT_EQ(ref, "r32.fld");
  // A joined path that would not fit is refused, never cut.
  PathText long_ref(std::string(200, 'r'));
  // The folder part is 1 + 100 + 1 = 102 characters, and with the 200 of the reference that makes
  // 302, more than the 255 a path holds. The reference must come back unchanged.
  EXPECT_FALSE(PREFIX_COMPONENT_FOLDER(PathText("/" + std::string(100, 'd') + "/c.fld"), long_ref));
  EXPECT_EQ(long_ref, std::string(200, 'r'));
}

// UPPER_CASE changes the letters a-z of the first n characters and nothing else.
TEST(UPPER_CASE, UpperCasesTheFirstCharacters) {
  struct Case {
    int n;
    const char* result;
  };
  // With n = 3 only the "r" changes, since "1" and "3" have no upper case. Zero and negative
  // counts change nothing, and a count beyond the field stops at its end.
  for (const Case c : {Case{3, "R134a.fld"}, Case{255, "R134A.FLD"}, Case{0, "r134a.fld"},
                       Case{-4, "r134a.fld"}, Case{100000, "R134A.FLD"}}) {
    SCOPED_TRACE(c.n);
    const PathText upper = UPPER_CASE(PathText("r134a.fld"), c.n);
    EXPECT_EQ(upper, c.result);  // blank-padded to the full field
  }
  // "{", "`" and "@" are direct neighbours of the letter ranges in ASCII, so a range test that is
  // off by one would alter them.
  EXPECT_EQ(UPPER_CASE(PathText("a-z{}`@_9"), 255), "A-Z{}`@_9");
}

}  // namespace
}  // namespace vapron
