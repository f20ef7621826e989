// The built host program on good and bad requests: its verdict, exit status, what it prints,
// which files it leaves in the base folder, and runs that share a base folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/base_folder.h"
#include "host/run_output.h"

namespace {

namespace fs = std::filesystem;
namespace host = vapron::host;

const fs::path kExamples = fs::path(VAPRON_FLUIDS) / ".." / "examples";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }
std::string second_line(const std::string& text) {
  const std::size_t start = text.find('\n') + 1;
  return text.substr(start, text.find('\n', start) - start);
}

// The exit code the shell reports for a command line; -1 when a signal ended the program
// (the shell reports that as 128 plus the signal's number).
int exit_code_of(int raw) {
  if (raw == -1 || !WIFEXITED(raw) || WEXITSTATUS(raw) >= 128) return -1;
  return WEXITSTATUS(raw);
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

class VapronRun : public ::testing::Test {
 protected:
  // A fresh base folder per test whose "fluids" holds the project's fluid files and one file
  // that is no fluid file; the program's output goes to a folder beside it.
  void SetUp() override {
    base_ = fs::temp_directory_path() /
            ("vapron_run_test_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    out_ = base_.string() + "_out";
    for (const fs::path& p : {base_, out_}) {
      fs::permissions(p, fs::perms::owner_all, fs::perm_options::add, ec_);
      fs::remove_all(p);
    }
    fs::create_directories(base_ / "fluids");
    fs::create_directories(out_);
    for (const auto& entry : fs::directory_iterator(fs::absolute(VAPRON_FLUIDS)))
      fs::create_symlink(entry.path(), base_ / "fluids" / entry.path().filename());
    std::ofstream(base_ / "fluids" / "notafluid.fld") << "this is not a fluid file\n";
  }
  void TearDown() override {
    for (const fs::path& p : {base_, out_}) {
      fs::permissions(p, fs::perms::owner_all, fs::perm_options::add, ec_);
      fs::remove_all(p, ec_);
    }
  }

  struct Outcome {
    int exit_code = -1;   // -1: ended by a signal
    std::string output;   // stdout
    std::string errors;   // stderr
  };

  // The R134a example (or another) with each `from` replaced by its `to`; line gets the
  // 1-based number of the last replaced line.
  fs::path request(const std::vector<std::pair<std::string, std::string>>& edits, int& line,
                   const std::string& example = "r134a_single_stage_si_k.req",
                   const std::string& name = "request.req") const {
    std::string s = read_file(kExamples / example);
    for (const auto& [from, to] : edits) {
      const std::size_t at = s.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at == std::string::npos) continue;
      const auto end = s.begin() + static_cast<std::ptrdiff_t>(at);
      line = 1 + static_cast<int>(std::count(s.begin(), end, '\n'));
      s.replace(at, from.size(), to);
    }
    const fs::path file = out_ / name;
    std::ofstream(file) << s;
    return file;
  }
  fs::path request(const std::string& from = "", const std::string& to = "") const {
    int line = 0;
    if (from.empty()) return request({}, line);
    return request({{from, to}}, line);
  }

  // The command line of one run: prefix (another user), options before the request.
  std::string command(const fs::path& request_file, const std::string& options,
                      const std::string& tag, const std::string& prefix = "") const {
    return prefix + "'" + VAPRON_RUN + "' --base " + quoted(base_) + " " + options + " " +
           quoted(request_file) + " > " + quoted(out_ / (tag + ".out")) + " 2> " +
           quoted(out_ / (tag + ".err"));
  }
  Outcome collect(int raw, const std::string& tag) const {
    Outcome o;
    o.exit_code = exit_code_of(raw);
    o.output = read_file(out_ / (tag + ".out"));
    o.errors = read_file(out_ / (tag + ".err"));
    return o;
  }
  Outcome run(const fs::path& request_file, const std::string& options = "",
              const std::string& prefix = "") const {
    return collect(std::system(command(request_file, options, "run", prefix).c_str()), "run");
  }

  // A prefix that runs the program as a user other than the owner of the test's files, so
  // that permissions hold for it: none for an ordinary user, setpriv to "nobody" for root.
  // False when root has no setpriv.
  static bool other_user(std::string& prefix) {
    prefix.clear();
    if (::geteuid() != 0) return true;
    if (std::system("command -v setpriv > /dev/null 2>&1") != 0) return false;
    prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    return true;
  }

  std::string run_files_present() const {
    std::string found;
    for (std::string_view name : host::kRunFiles) {
      if (fs::exists(fs::symlink_status(base_ / name))) found += " " + std::string(name);
    }
    return found;
  }

  fs::path base_;
  fs::path out_;
  std::error_code ec_;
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
    for (std::string_view name : host::kRunFiles) fs::remove(base_ / name, ec_);
    int line = 0;
    const Outcome o = run(request({{c.from, c.to}}, line));
    if (c.refused_by_reader) {
      EXPECT_EQ(o.exit_code, host::kExitRefused) << o.output << o.errors;
      EXPECT_EQ(o.output, "");
      const std::string where = "vapron-run: line " + std::to_string(line) + ": ";
      EXPECT_TRUE(o.errors.starts_with(where)) << o.errors;
      EXPECT_NE(first_line(o.errors).find(c.message), std::string::npos) << o.errors;
      EXPECT_EQ(run_files_present(), "");
      continue;
    }
    EXPECT_EQ(o.exit_code, host::kExitRunFailed) << o.output << o.errors;
    // The verdict comes first and carries the log's first error, whole.
    const std::string verdict = first_line(o.output);
    EXPECT_TRUE(verdict.starts_with("run failed: ierr = ")) << o.output;
    EXPECT_NE(verdict.find(c.message), std::string::npos) << verdict;
    EXPECT_EQ(verdict.back(), '.') << verdict;
    // A refused input or a failed set-up ends the run with status 0.
    EXPECT_TRUE(second_line(o.output).starts_with("status 0: ")) << o.output;
    EXPECT_EQ(run_files_present(), " KVLOG.TXT");
  }
}

TEST_F(VapronRun, VerdictAndStatusComeFirst) {
  struct Case {
    const char* what;
    std::string example;
    std::vector<std::pair<std::string, std::string>> edits;
    int exit_code;
    std::string verdict;
    std::string status;  // part of the second line
    std::string figure;  // a line of the output; empty: no state table
  };
  const Case cases[] = {
      {"R134a", "r134a_single_stage_si_k.req", {}, host::kExitResults, "run completed",
       "status 0: checked: clear of the critical region",
       "  system COP                             2.83887"},
      {"CO2 with a searched gas-cooler pressure", "co2_transcritical_si_k.req", {},
       host::kExitResults, "run completed",
       "status 1: not checked: a gas cooler (condenser basis 5) has no condensing temperature",
       "  1 compressor suction"},
      // The exchangers cannot reach an LMTD of 0.1 K: the pass logs it and the run fails,
      // though the final pass wrote its figures (this exited 0 before).
      {"evaporator cannot be matched",
       "r134a_single_stage_si_k.req",
       {{"evaporator_ua_or_lmtd = 6", "evaporator_ua_or_lmtd = 0.1"}},
       host::kExitRunFailed,
       "run failed: The program encountered an error while attempting to match the specified "
       "evaporator UA-LMTD value; please change the input conditions and try again.",
       "status 0: checked: clear of the critical region", "  1 compressor suction"},
      // A blend runs through the mixture bubble and dew points.
      {"mixture", "r134a_single_stage_si_k.req",
       {{"component_count = 1", "component_count = 2"},
        {"mass_fraction[1] = 1", "mass_fraction[1] = 0.5\nmass_fraction[2] = 0.5\n"
                                 "fluid_file[2] = propane.fld"}},
       host::kExitResults, "run completed", "status 0: checked: clear of the critical region",
       "  5 condenser dew point"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int line = 0;
    const Outcome o = run(request(c.edits, line, c.example));
    EXPECT_EQ(o.exit_code, c.exit_code) << o.output << o.errors;
    EXPECT_EQ(first_line(o.output), c.verdict) << o.output;
    EXPECT_TRUE(second_line(o.output).starts_with("status ")) << o.output;
    EXPECT_NE(second_line(o.output).find(c.status), std::string::npos) << o.output;
    if (c.figure.empty()) {
      EXPECT_EQ(o.output.find("state points"), std::string::npos) << o.output;
    } else {
      EXPECT_NE(o.output.find("\n" + c.figure), std::string::npos) << o.output;
    }
  }
}

TEST_F(VapronRun, AStoppedRunSaysSoAndShowsNoUnfinishedPass) {
  // At once: the entry clears a request made before it starts, and the timer makes it again
  // every 20 us until the run returns. A matched run can pass its last check within a few
  // hundred microseconds of its start, so on a busy machine the timer's thread may wake too
  // late and a run finish; it must then show the example's figures, and a stopped one none
  // (18 of 20 such runs once exited 0 with the figures of an unfinished pass, COP 1.55-2.24
  // against 2.839).
  const fs::path file = request();
  int stopped = 0;
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const Outcome o = run(file, "--stop-after 0");
    if (o.exit_code == host::kExitStopped) {
      ++stopped;
      EXPECT_EQ(first_line(o.output), "run stopped before its final pass");
      EXPECT_EQ(second_line(o.output), "status -1: stopped before the final pass");
      EXPECT_EQ(o.output.find("state points"), std::string::npos) << o.output;
      // Only the log is written by a stopped run (a finished one before it left reports).
      EXPECT_NE(o.output.find(": KVLOG.TXT\n"), std::string::npos) << o.output;
    } else {
      EXPECT_EQ(o.exit_code, host::kExitResults) << o.output << o.errors;
      EXPECT_NE(o.output.find("\n  system COP                             2.83887"),
                std::string::npos)
          << o.output;
    }
  }
  EXPECT_GE(stopped, 1);
  // During the run, at whatever stage: stopped without figures, or completed with the
  // example's figures, never in between.
  for (const char* after : {"0.002", "0.005", "0.01", "0.02", "0.04", "1e9"}) {
    SCOPED_TRACE(after);
    const Outcome o = run(file, std::string("--stop-after ") + after);
    if (o.exit_code == host::kExitStopped) {
      EXPECT_EQ(first_line(o.output), "run stopped before its final pass");
      EXPECT_EQ(o.output.find("state points"), std::string::npos) << o.output;
    } else {
      EXPECT_EQ(o.exit_code, host::kExitResults) << o.output << o.errors;
      EXPECT_EQ(first_line(o.output), "run completed");
      EXPECT_NE(o.output.find("\n  system COP                             2.83887"),
                std::string::npos)
          << o.output;
    }
  }
}

TEST_F(VapronRun, StopTimesBeyondTheTimerAreRefusedBeforeAnyRun) {
  const fs::path file = request();
  for (const char* after : {"1e10", "1e300", "-1", "nan", "inf"}) {
    SCOPED_TRACE(after);
    const Outcome o = run(file, std::string("--stop-after ") + after);
    EXPECT_EQ(o.exit_code, host::kExitRefused) << o.output << o.errors;
    EXPECT_NE(o.errors.find("seconds from 0 to 1e9"), std::string::npos) << o.errors;
    EXPECT_NE(o.errors.find("usage: vapron-run"), std::string::npos) << o.errors;
    EXPECT_EQ(run_files_present(), "");
  }
}

TEST_F(VapronRun, RunsInOneBaseFolderTakeTurns) {
  const fs::path good = request();
  {
    // Another holder of the folder: --no-wait refuses, a plain run waits for it.
    std::optional<host::BaseFolderLock> holder(std::in_place);
    std::string error;
    ASSERT_TRUE(holder->open(base_, error)) << error;
    ASSERT_EQ(holder->lock(false, error), host::BaseFolderLock::Lock::held) << error;
    const Outcome refused = run(good, "--no-wait");
    EXPECT_EQ(refused.exit_code, host::kExitBusy) << refused.output << refused.errors;
    EXPECT_NE(refused.errors.find("\"" + base_.string() + "\" is in use by another run"),
              std::string::npos)
        << refused.errors;
    EXPECT_EQ(run_files_present(), "");

    std::atomic<bool> done{false};
    int raw = 0;
    std::thread waiting([&] {
      raw = std::system(command(good, "", "waiting").c_str());
      done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(done.load()) << "the run did not wait";
    EXPECT_EQ(run_files_present(), "");
    holder.reset();  // gives the folder back
    waiting.join();
    const Outcome o = collect(raw, "waiting");
    EXPECT_EQ(o.exit_code, host::kExitResults) << o.output << o.errors;
    EXPECT_NE(o.errors.find("waiting for the other run"), std::string::npos) << o.errors;
  }

  // Ten good and ten failing runs at once in one folder: each prints its own outcome (157
  // of 200 good runs once printed a failing neighbour's error).
  int line = 0;
  const fs::path bad =
      request({{"fluid_file[1] = r134a.fld", "fluid_file[1] = nosuch.fld"}}, line,
              "r134a_single_stage_si_k.req", "bad.req");
  std::string all;
  for (int i = 0; i < 10; ++i) {
    for (const auto& [file, kind] : {std::pair{good, "good"}, std::pair{bad, "bad"}}) {
      const std::string tag = std::string(kind) + std::to_string(i);
      all += "(" + command(file, "", tag) + "; echo $? > " + quoted(out_ / (tag + ".rc")) +
             ") & ";
    }
  }
  ASSERT_EQ(std::system((all + "wait").c_str()), 0);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    for (const char* kind : {"good", "bad"}) {
      const std::string tag = std::string(kind) + std::to_string(i);
      const std::string out = read_file(out_ / (tag + ".out"));
      const int rc = std::atoi(read_file(out_ / (tag + ".rc")).c_str());
      if (std::string(kind) == "good") {
        EXPECT_EQ(rc, host::kExitResults) << out;
        EXPECT_EQ(first_line(out), "run completed");
        EXPECT_EQ(out.find("ierr = "), std::string::npos) << out;
        EXPECT_NE(out.find("\n  system COP                             2.83887"),
                  std::string::npos)
            << out;
      } else {
        EXPECT_EQ(rc, host::kExitRunFailed) << out;
        EXPECT_TRUE(first_line(out).starts_with("run failed: ierr = 101 [SETUP error 101]"))
            << out;
        EXPECT_EQ(out.find("state points"), std::string::npos) << out;
      }
    }
  }
}

TEST_F(VapronRun, AnUnwritableBaseFolderIsNamed) {
  std::string prefix;
  if (!other_user(prefix)) GTEST_SKIP() << "root without setpriv: no user to lack the right";
  const fs::path file = request();
  fs::permissions(base_, fs::perms::owner_write, fs::perm_options::remove);
  const Outcome o = run(file, "", prefix);
  fs::permissions(base_, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(o.exit_code, host::kExitRefused) << o.output << o.errors;
  EXPECT_EQ(o.output, "");
  EXPECT_NE(o.errors.find("the base folder \"" + base_.string() + "\" cannot be written"),
            std::string::npos)
      << o.errors;
  EXPECT_EQ(run_files_present(), "");
}

TEST_F(VapronRun, AFolderThatCarriesARunFileNameIsKept) {
  const fs::path file = request();
  struct Case {
    const char* name;
    std::string verdict;  // its start
  };
  const Case cases[] = {
      {"KVLOG.TXT", "run failed: its log \"KVLOG.TXT\" could not be created"},
      {"VRNREP_SIK.txt", "run failed: ierr = 1 [WRITE_CYCLE_REPORT error 1] cannot create the "
                         "report " + (base_ / "VRNREP_SIK.txt").string()},
      {"SPREAD2.txt", "run failed: ierr = 1 [WRITE_SPREADSHEET_FILE error 1] cannot create the "
                      "results file " + (base_ / "SPREAD2.txt").string()},
      // The line-sizing reports are deleted before they are written: an empty folder by
      // their name once went with them.
      {"line_SIC.txt", "run failed: ierr = 1 [LINE_SIZING_REPORT error 1] the line-sizing "
                       "report could not be written: " + (base_ / "line_SIC.txt").string()},
      {"line_ENG.txt", "run failed: ierr = 1 [LINE_SIZING_REPORT error 1]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::string_view name : host::kRunFiles) fs::remove(base_ / name, ec_);
    fs::create_directory(base_ / c.name);
    const Outcome o = run(file);
    EXPECT_EQ(o.exit_code, host::kExitRunFailed) << o.output << o.errors;
    EXPECT_TRUE(first_line(o.output).starts_with(c.verdict)) << o.output;
    EXPECT_TRUE(fs::is_directory(base_ / c.name));
    if (std::string(c.name) == "KVLOG.TXT") {
      EXPECT_NE(o.errors.find("in the base folder \"" + base_.string() + "\""),
                std::string::npos)
          << o.errors;
    }
    fs::remove(base_ / c.name);
  }
}

TEST_F(VapronRun, RequestsThatAreNoRequestAreRefusedBeforeAnyRun) {
  fs::create_directory(out_ / "folder.req");
  std::ofstream(out_ / "empty.req");
  std::ofstream(out_ / "comments.req") << "# unit_system = 2\n\n   \n";
  int line = 0;
  const fs::path unreadable =
      request({}, line, "r134a_single_stage_si_k.req", "unreadable.req");
  fs::permissions(unreadable, fs::perms::none);
  std::string prefix;
  const bool can_lack_rights = other_user(prefix);
  struct Case {
    const char* file;
    std::string message;
  };
  const Case cases[] = {{"folder.req", "is a folder"},
                        {"empty.req", "is empty"},
                        {"comments.req", "sets no field"},
                        {"unreadable.req", "cannot be opened: Permission denied"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (std::string(c.file) == "unreadable.req" && !can_lack_rights) continue;
    const Outcome o = run(out_ / c.file, "", prefix);
    EXPECT_EQ(o.exit_code, host::kExitRefused) << o.output << o.errors;
    EXPECT_TRUE(o.errors.starts_with("vapron-run: request file \"" + (out_ / c.file).string() +
                                     "\" " + c.message))
        << o.errors;
    EXPECT_EQ(o.output, "");
    EXPECT_EQ(run_files_present(), "");
  }
}

}  // namespace
