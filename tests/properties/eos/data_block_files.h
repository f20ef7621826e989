// Helpers of the equation-of-state tests: data blocks in scratch files read through a unit,
// a plain parser for the numbers of a block line, and finite differences of the reduced
// derivatives.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/file_units.h"
#include "platform/fixed_text.h"

namespace vapron::eos_test {

namespace fs = std::filesystem;

inline fs::path data_file(const std::string& name) { return fs::path(VAPRON_TEST_DATA) / name; }

inline std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The numbers at the start of a line, up to a "!" or the first item that is no number.
inline std::vector<double> numbers(const std::string& line) {
  std::vector<double> values;
  std::istringstream in(line.substr(0, line.find('!')));
  for (std::string item; in >> item;) {
    char* end = nullptr;
    const double v = std::strtod(item.c_str(), &end);
    if (end == item.c_str() || *end != '\0') break;
    values.push_back(v);
  }
  return values;
}

using SectionReader = void (*)(int, int, const FixedText<12>&, int&, ErrorText&);

struct ReadOutcome {
  int ierr = 0;
  std::string message;  // herr up to its NUL
};

// Scratch files of one test; the reader opens them on a free unit positioned on line 1.
class DataBlocks : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vapron_eos_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    platform::close_all();
    fs::remove_all(dir_);
  }
  fs::path write(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  static ReadOutcome read(SectionReader reader, const fs::path& file, int slot) {
    const int unit = platform::first_free_unit();
    EXPECT_TRUE(platform::open_existing(unit, file.string())) << file;
    ReadOutcome out;
    ErrorText herr("not blank");
    reader(unit, slot, FixedText<12>("811-97-2"), out.ierr, herr);
    platform::close(unit);
    out.message = std::string(herr.message());
    return out;
  }
  ReadOutcome read_text_block(SectionReader reader, const std::string& text, int slot) {
    return read(reader, write("block.dat", text), slot);
  }
  fs::path dir_;
};

// d f / dx at x by the fourth-order central difference with step h.
template <class F>
double central_difference(F f, double x, double h) {
  return (f(x - 2.0 * h) - 8.0 * f(x - h) + 8.0 * f(x + h) - f(x + 2.0 * h)) / (12.0 * h);
}

// A(i, j) from the pair below it: delta d/ddelta A(i, j-1) = (j-1) A(i, j-1) + A(i, j), and the
// same in tau for j = 0. A is any callable (itau, idel, tau, delta).
template <class Eval>
double pair_from_lower(Eval A, int i, int j, double tau, double delta, double rel_step) {
  if (j > 0) {
    auto f = [&](double d) { return A(i, j - 1, tau, d); };
    return delta * central_difference(f, delta, rel_step * delta) - (j - 1) * A(i, j - 1, tau, delta);
  }
  auto f = [&](double t) { return A(i - 1, 0, t, delta); };
  return tau * central_difference(f, tau, rel_step * tau) - (i - 1) * A(i - 1, 0, tau, delta);
}

}  // namespace vapron::eos_test
