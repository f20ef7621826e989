// The two developer dumps: their files, line counts and fields.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "console/api.h"
#include "tests/console/console_script.h"

namespace vapron {
namespace {

namespace fs = std::filesystem;
using console_test::WorkingFolder;

// A file that cannot be opened gives an empty list, which the callers' checks on the line count
// then catch. A final newline adds no empty line.
std::vector<std::string> file_lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST(DeveloperOutputs, InputEchoFields) {
  WorkingFolder folder("echo");
  // The temporary stream closes at the end of this statement, before the routine opens the same
  // file. Content left over from the long line would upset the checks below.
  std::ofstream("write.txt") << std::string(5000, 'x') << "\n";  // written over
  echo_label().assign("label:");
  ConsoleOptions o{1, 2, 3, 1, 2, 123456, 1, 2, 3, 1};
  ConsoleNumbers n;
  // Every position gets the same value, so the differences between the expected fields come from
  // their formats alone.
  for (int k = 0; k < 24; ++k) console_number(n, k) = 1.0;
  n.line_hx_effectiveness = 0.3;  // position 14, F10.0
  ConsoleFluidFiles texts;
  texts[0].assign("R32.fld");
  const FixedText<40> text("a compressor");
  int ierr = -1;
  ErrorText herr;
  WRITE_INPUT_ECHO(-42, o, n, texts, text, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.view();
  const std::vector<std::string> lines = file_lines("write.txt");
  // One line for the first argument, 10 options, 24 numbers, 6 fluid texts and the closing text
  // make 42. The check is fatal because the lines are indexed from here on.
  ASSERT_EQ(lines.size(), 42u);
  const std::string b14(14, ' ');
  EXPECT_EQ(lines[0], b14 + "  -42");
  EXPECT_EQ(lines[1], b14 + "    1");
  EXPECT_EQ(lines[6], b14 + "*****");  // too wide for I5
  struct Field {
    int position;
    std::string text;
  };
  const std::string label = "label:        ";
  const Field fields[] = {{1, "1."},       {5, "1."},         {6, "  1.00"},   {9, "        1."},
                          {10, " 1.0"},    {12, "        1."}, {13, " 1.0"},    {14, "        0."},
                          {19, " 1.0"},    {20, std::string(16, ' ') + "1."}, {24, std::string(16, ' ') + "1."}};
  for (const Field& f : fields) EXPECT_EQ(lines[static_cast<std::size_t>(10 + f.position)], label + f.text) << f.position;
  EXPECT_EQ(lines[35], b14 + "R32.fld" + std::string(73, ' '));
  EXPECT_EQ(lines[40], b14 + std::string(80, ' '));
  EXPECT_EQ(lines[41], " a compressor" + std::string(28, ' '));
}

TEST(DeveloperOutputs, DebugDumpFourFilesThenNothing) {
  WorkingFolder folder("dump");
  // On a thread of its own: the call count is per thread and starts at 0.
  std::thread([] {
    std::array<std::int32_t, 7> ints = {1, 2, 3, 4, 5, 6, 12};
    std::array<double, 19> n19{};
    for (std::size_t k = 0; k < n19.size(); ++k) n19[k] = static_cast<double>(k) + 0.5;
    std::array<double, 12> n12{};
    n12.fill(-1.25);
    ConsoleFluidFiles texts;
    texts[5].assign("sixth");
    std::array<ConsoleText80, 59> more;
    more[58].assign("last");
    // Two calls more than there are files: calls 5 and 6 must neither open a file5.txt nor start
    // again at file1.txt.
    for (int call = 1; call <= 6; ++call) {
      SCOPED_TRACE(call);
      int ierr = -1;
      ErrorText herr;
      WRITE_DEBUG_DUMP(call * 3, 2.0 / 3.0, ints, n19, n12, texts, more, ierr, herr);
      EXPECT_EQ(ierr, 0) << herr.view();
      if (call == 4) std::ofstream("file1.txt") << "kept\n";  // a later call must leave it
    }
  }).join();
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    const std::vector<std::string> lines = file_lines("file" + std::to_string(k) + ".txt");
    if (k == 1) {
      EXPECT_EQ(lines, std::vector<std::string>{"kept"});
      continue;
    }
    // The 77 lines are four single ones, five for the 19 reals at four a line, three for the 12
    // reals, 6 texts and 59 more.
    ASSERT_EQ(lines.size(), 77u);
    EXPECT_EQ(lines[0], std::to_string(k) + " ");
    // File 2 holds 6 and file 3 holds 9, but file 4 holds 12, which does not fit one digit and
    // prints as an asterisk.
    EXPECT_EQ(lines[1], k * 3 < 10 ? std::to_string(k * 3) + " " : "* ");  // I1
    EXPECT_EQ(lines[2], "     0.667 ");
    EXPECT_EQ(lines[3], "1 2 3 4 5 6 * ");
    EXPECT_EQ(lines[4], "     0.500      1.500      2.500      3.500 ");
    EXPECT_EQ(lines[8], "    16.500     17.500     18.500 ");
    EXPECT_EQ(lines[9], "    -1.250     -1.250     -1.250     -1.250 ");
    EXPECT_EQ(lines[12], std::string(80, ' '));
    EXPECT_EQ(lines[17], "sixth" + std::string(75, ' '));
    EXPECT_EQ(lines[76], "last" + std::string(76, ' '));
  }
  EXPECT_FALSE(fs::exists("file5.txt"));
}

}  // namespace
}  // namespace vapron
