// The installed package, as package_install left it under the build folder: what it holds, and
// the consumer project built against it, whose programs set up r134a from the installed fluid
// library through the shared library, the static one and the pkg-config file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kPrefix = VAPRON_PACKAGE_PREFIX;
const fs::path kConsumers = VAPRON_CONSUMER_BUILD;
const fs::path kBin = kPrefix / VAPRON_INSTALL_BINDIR;
const fs::path kLib = kPrefix / VAPRON_INSTALL_LIBDIR;
const fs::path kInclude = kPrefix / VAPRON_INSTALL_INCLUDEDIR / "vapron";
const fs::path kData = kPrefix / VAPRON_INSTALL_DATADIR / "vapron";
const fs::path kFluids = kData / "fluids";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

struct Output {
  int status = -1;  // exit status; -1 when the program did not end normally
  std::string text;
};

// Runs a shell command line and takes its standard output.
Output run(const std::string& command) {
  Output out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.text.append(buffer, n);
  const int raw = ::pclose(pipe);
  if (raw != -1 && WIFEXITED(raw)) out.status = WEXITSTATUS(raw);
  return out;
}

TEST(Package, InstallsLibrariesPackageFilesHeadersFluidsAndTheHostProgram) {
  const fs::path expected[] = {
      kLib / "libvapron.so",
      kLib / "libvapron_static.a",
      kLib / "cmake/vapron/vapronConfig.cmake",
      kLib / "cmake/vapron/vapronConfigVersion.cmake",
      kLib / "cmake/vapron/vapronTargets.cmake",
      kLib / "pkgconfig/vapron.pc",
      kInclude / "properties/api.h",
      kInclude / "cycle/api.h",
      kInclude / "exports/exports.h",
      kBin / "vapron-run",
  };
  for (const fs::path& p : expected) EXPECT_TRUE(fs::is_regular_file(p)) << p;
}

// The fluid library is installed whole: every fluid file, blend file and the mixing-parameter
// file of the project, as they are.
TEST(Package, InstallsTheFluidLibraryAsItIs) {
  std::set<std::string> project, installed;
  for (const auto& entry : fs::directory_iterator(VAPRON_FLUIDS)) {
    const std::string name = entry.path().filename().string();
    const fs::path ext = entry.path().extension();
    if (ext == ".fld" || ext == ".mix" || name == "HMX.bnc") project.insert(name);
  }
  for (const auto& entry : fs::directory_iterator(kFluids))
    installed.insert(entry.path().filename().string());
  EXPECT_EQ(installed, project);
  for (const std::string& name : project) {
    SCOPED_TRACE(name);
    EXPECT_EQ(read_file(kFluids / name), read_file(fs::path(VAPRON_FLUIDS) / name));
  }
}

// The headers a consumer includes, and every header they include in turn, are installed; no
// other header is.
TEST(Package, InstallsThePublicHeadersAndWhatTheyIncludeOnly) {
  std::set<std::string> installed;
  for (const auto& entry : fs::recursive_directory_iterator(kInclude))
    if (entry.is_regular_file())
      installed.insert(entry.path().lexically_relative(kInclude).string());
  const std::regex quoted_include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::set<std::string> reached;
  std::vector<std::string> todo = {"properties/api.h", "cycle/api.h", "exports/exports.h"};
  while (!todo.empty()) {
    const std::string header = todo.back();
    todo.pop_back();
    if (!reached.insert(header).second) continue;
    EXPECT_TRUE(installed.count(header)) << header << " is included but not installed";
    std::istringstream text(read_file(kInclude / header));
    std::smatch m;
    for (std::string line; std::getline(text, line);)
      if (std::regex_search(line, m, quoted_include)) todo.push_back(m[1]);
  }
  for (const std::string& header : installed)
    EXPECT_TRUE(reached.count(header)) << header << " is installed but no public header needs it";
}

// The package must work wherever the tree is installed and moved: no file of it names the
// project's folders, where the build tree and the sources are.
TEST(Package, PackageFilesNameNoFolderOfTheBuild) {
  const fs::path files[] = {kLib / "pkgconfig/vapron.pc"};
  std::vector<fs::path> all(std::begin(files), std::end(files));
  for (const auto& entry : fs::directory_iterator(kLib / "cmake/vapron"))
    all.push_back(entry.path());
  for (const fs::path& p : all) {
    SCOPED_TRACE(p.string());
    EXPECT_EQ(read_file(p).find(VAPRON_SOURCE_DIR), std::string::npos);
  }
}

// The liquid row of r134a.tsv: T K, p kPa, rho mol/L, h J/mol (IIR), eta uPa s, lambda W/(m K).
struct CheckRow {
  double t, p, rho, h, eta, lambda;
};
constexpr CheckRow kLiquid = {261.9483766, 573.7841768, 13.05670274,
                              18898.66109, 309.9278067, 0.09725226688};

// Relative tolerances: the table prints 10 digits. Density and enthalpy come from the same
// equation of state and reference state, the viscosity from the same correlation (3e-10,
// 4e-11, 3e-11 here). The conductivity's enhancement reduces Omega0 with the critical density
// where the publication takes the reducing density: 1.4e-7 here.
constexpr double kDensityTolerance = 1e-9;
constexpr double kEnthalpyTolerance = 1e-9;
constexpr double kViscosityTolerance = 1e-9;
constexpr double kConductivityTolerance = 5e-7;

// What one consumer program printed, by name.
std::map<std::string, std::string> run_consumer(const std::string& program, Output& out) {
  char row[96];
  std::snprintf(row, sizeof row, " %.17g %.17g", kLiquid.t, kLiquid.p);
  out = run(quoted(kConsumers / program) + " " + quoted(kFluids) + row);
  std::map<std::string, std::string> values;
  std::istringstream text(out.text);
  for (std::string line; std::getline(text, line);) {
    const std::size_t space = line.find(' ');
    values[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
  }
  return values;
}

double number(const std::map<std::string, std::string>& values, const std::string& name) {
  const auto it = values.find(name);
  return it == values.end() ? std::nan("") : std::strtod(it->second.c_str(), nullptr);
}

class Consumer : public ::testing::TestWithParam<const char*> {};

TEST_P(Consumer, SetupFlashAndTransportOfR134aMatchTheCheckRow) {
  Output out;
  const auto v = run_consumer(GetParam(), out);
  SCOPED_TRACE(out.text);
  ASSERT_EQ(out.status, 0);
  ASSERT_EQ(v.at("setup.ierr"), "0");
  ASSERT_EQ(v.at("tpflsh.ierr"), "0");
  EXPECT_NEAR(number(v, "tpflsh.d"), kLiquid.rho, kDensityTolerance * kLiquid.rho);
  EXPECT_NEAR(number(v, "tpflsh.h"), kLiquid.h, kEnthalpyTolerance * kLiquid.h);
  ASSERT_EQ(v.at("trnprp.ierr"), "0") << v.at("trnprp.herr");
  EXPECT_NEAR(number(v, "trnprp.eta"), kLiquid.eta, kViscosityTolerance * kLiquid.eta);
  EXPECT_NEAR(number(v, "trnprp.tcx"), kLiquid.lambda, kConductivityTolerance * kLiquid.lambda);
}

INSTANTIATE_TEST_SUITE_P(Package, Consumer,
                         ::testing::Values("consumer_shared", "consumer_static",
                                           "consumer_pkgconfig"));

// One engine, however it is linked: the three programs print the same digits.
TEST(Package, SharedStaticAndPkgConfigProgramsPrintTheSameValues) {
  Output shared, other;
  const auto reference = run_consumer("consumer_shared", shared);
  for (const char* program : {"consumer_static", "consumer_pkgconfig"}) {
    SCOPED_TRACE(program);
    EXPECT_EQ(run_consumer(program, other), reference);
  }
}

// Linked the ordinary way, the static program still holds the readers of r134a's transport
// sections.
TEST(Package, StaticProgramHoldsTheTransportSectionReaders) {
  const Output symbols = run("nm -C " + quoted(kConsumers / "consumer_static"));
  ASSERT_EQ(symbols.status, 0);
  for (const char* reader :
       {"vapron::SETVS1(", "vapron::SETCI1(", "vapron::SETTC1(", "vapron::READ_TK3_BLOCK("}) {
    EXPECT_TRUE(symbols.text.find(reader) != std::string::npos) << reader << " is not linked in";
  }
}

// The library that ldd finds for a program's libvapron.so; empty when it needs none.
fs::path loaded_library(const fs::path& program) {
  const Output libraries = run("env -u LD_LIBRARY_PATH ldd " + quoted(program));
  EXPECT_EQ(libraries.status, 0) << libraries.text;
  const std::regex line(R"re(libvapron[^ ]* => ([^ ]+) \()re");
  std::smatch m;
  if (!std::regex_search(libraries.text, m, line)) {
    EXPECT_EQ(libraries.text.find("libvapron"), std::string::npos) << libraries.text;
    return {};
  }
  return m[1].str();
}

// The programs that load the shared library load the installed one; the static program
// loads none.
TEST(Package, ProgramsLoadTheInstalledSharedLibrary) {
  struct Case {
    fs::path program;
    bool loads;
  };
  const Case cases[] = {{kConsumers / "consumer_shared", true},
                        {kConsumers / "consumer_pkgconfig", true},
                        {kBin / "vapron-run", true},
                        {kConsumers / "consumer_static", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program.string());
    const fs::path library = loaded_library(c.program);
    std::error_code ec;
    if (c.loads)
      EXPECT_TRUE(fs::equivalent(library, kLib / "libvapron.so", ec)) << library;
    else
      EXPECT_TRUE(library.empty()) << library;
  }
}

// The installed host program runs in share/vapron of its prefix, where the fluid library is.
TEST(Package, InstalledHostProgramRunsOnTheInstalledFluidLibrary) {
  const fs::path request = fs::path(VAPRON_SOURCE_DIR) / "examples/r134a_single_stage_si_k.req";
  const Output out = run("env -u LD_LIBRARY_PATH " + quoted(kBin / "vapron-run") + " " +
                         quoted(request) + " 2>&1");
  SCOPED_TRACE(out.text);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.text.substr(0, out.text.find('\n')), "run completed");
  EXPECT_NE(out.text.find("files written in " + kData.string() + ":"), std::string::npos);
  EXPECT_TRUE(fs::is_regular_file(kData / "KVLOG.TXT"));
}

}  // namespace
