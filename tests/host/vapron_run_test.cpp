// The built host program on good and bad requests: its exit status, what it prints and which
// files it leaves in the base folder.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(VAPRON_FLUIDS) / ".." / "examples";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class VapronRun : public ::testing::Test {
 protected:
  // A fresh base folder per test whose "fluids" holds the project's fluid files and one file
  // that is no fluid file.
  void SetUp() override {
    base_ = fs::temp_directory_path() /
            ("vapron_run_test_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base_);
    fs::create_directories(base_ / "fluids");
    for (const auto& entry : fs::directory_iterator(fs::absolute(VAPRON_FLUIDS)))
      fs::create_symlink(entry.path(), base_ / "fluids" / entry.path().filename());
    std::ofstream(base_ / "fluids" / "notafluid.fld") << "this is not a fluid file\n";
  }
  void TearDown() override { fs::remove_all(base_); }

  struct Outcome {
    bool exited = false;  // false: ended by a signal
    int exit_code = -1;
    std::string output;   // stdout and stderr
  };

  // The R134a example with line `from` replaced by `to` (none when from is empty); line gets
  // the 1-based number of the replaced line.
  fs::path request(const std::string& from, const std::string& to, int& line) const {
    std::string s = read_file(kExamples / "r134a_single_stage_si_k.req");
    if (!from.empty()) {
      const std::size_t at = s.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) {
        const auto end = s.begin() + static_cast<std::ptrdiff_t>(at);
        line = 1 + static_cast<int>(std::count(s.begin(), end, '\n'));
        s.replace(at, from.size(), to);
      }
    }
    const fs::path file = base_ / "request.req";
    std::ofstream(file) << s;
    return file;
  }

  Outcome run(const fs::path& request_file) const {
    const fs::path out = base_ / "output.txt";
    const std::string command = std::string("'") + VAPRON_RUN + "' --base '" + base_.string() +
                                "' '" + request_file.string() + "' > '" + out.string() +
                                "' 2>&1";
    const int raw = std::system(command.c_str());
    Outcome o;
    // The shell reports a program ended by a signal as 128 plus the signal's number.
    o.exited = raw != -1 && WIFEXITED(raw) && WEXITSTATUS(raw) < 128;
    if (o.exited) o.exit_code = WEXITSTATUS(raw);
    o.output = read_file(out);
    fs::remove(out);
    return o;
  }

  std::string reports_present() const {
    std::string found;
    for (const char* name : {"VRNREP_SIK.txt", "VRNREP_SIC.txt", "VRNREP_ENG.txt",
                             "SPREAD2.txt", "line_SIC.txt", "line_ENG.txt"}) {
      if (fs::exists(base_ / name)) found += std::string(" ") + name;
    }
    return found;
  }

  fs::path base_;
};

TEST_F(VapronRun, BadRequestsFailCleanlyWithoutReports) {
  struct Case {
    const char* what;
    std::string from, to;
    std::string message;  // part of the printed error
    bool refused_by_reader;  // else logged by the run as an "ierr = " line
  };
  const Case cases[] = {
      {"missing fluid file", "fluid_file[1] = r134a.fld", "fluid_file[1] = nosuch.fld",
       "[SETUP error", false},
      {"unknown fluid", "fluid_file[1] = r134a.fld", "fluid_file[1] = notafluid.fld",
       "[SETUP error", false},
      {"seven components", "component_count = 1", "component_count = 7",
       "number of components", false},
      {"negative capacity", "capacity_or_multiplier = 10", "capacity_or_multiplier = -10",
       "capacity", false},
      {"not a number", "capacity_or_multiplier = 10", "capacity_or_multiplier = ten",
       "capacity_or_multiplier", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int line = 0;
    const Outcome o = run(request(c.from, c.to, line));
    ASSERT_TRUE(o.exited) << "ended by a signal\n" << o.output;
    EXPECT_NE(o.exit_code, 0) << o.output;
    const std::string where =
        c.refused_by_reader ? "vapron-run: line " + std::to_string(line) + ": " : "ierr = ";
    const std::size_t at = o.output.find(where);
    ASSERT_NE(at, std::string::npos) << where << "\n" << o.output;
    const std::string error_line = o.output.substr(at, o.output.find('\n', at) - at);
    EXPECT_NE(error_line.find(c.message), std::string::npos) << error_line;
    if (!c.refused_by_reader) {
      // The messages end with a full stop: the line holds the whole of it.
      const std::size_t last = error_line.find_last_not_of(' ');
      EXPECT_TRUE(last != std::string::npos && error_line[last] == '.') << error_line;
      // A refused input or a failed set-up ends the run with status 0.
      EXPECT_EQ(o.output.rfind("status 0:", 0), 0u) << o.output;
    }
    EXPECT_EQ(reports_present(), "");
  }
}

TEST_F(VapronRun, GoodRequestPrintsTheStateTable) {
  int line = 0;
  const Outcome o = run(request("", "", line));
  ASSERT_TRUE(o.exited) << o.output;
  EXPECT_EQ(o.exit_code, 0) << o.output;
  EXPECT_NE(o.output.find("state points"), std::string::npos) << o.output;
  EXPECT_NE(o.output.find("11 evaporator outlet"), std::string::npos) << o.output;
  EXPECT_NE(o.output.find("KVLOG.TXT"), std::string::npos) << o.output;
  EXPECT_EQ(o.output.find("ierr = "), std::string::npos) << o.output;
}

}  // namespace
