// The answer readers of the console: one line per answer, a menu digit or a real number.
#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>

#include "console/api.h"
#include "console/console_io.h"
#include "cycle/api.h"
#include "platform/console.h"
#include "platform/fortran_format.h"

namespace vapron {

using console_io::next_answer;

namespace console_io {

void say(std::string_view line) { platform::console_write_line(line); }

void end_of_input(std::string_view routine, int& ierr, ErrorText& herr) {
  ierr = kConsoleEndOfInput;
  herr.assign("[" + std::string(routine) + " error " + std::to_string(kConsoleEndOfInput) +
              "] the console input ended before an answer was given");
}

bool next_answer(std::string& line, std::string_view routine, int& ierr, ErrorText& herr) {
  if (platform::console_read_line(line)) return true;
  end_of_input(routine, ierr, herr);
  return false;
}

namespace {

// One free-form value from the first non-empty line; the rest of the line is ignored. A null
// value ("," "/" "r*") sets nothing, so it counts as no number.
template <class T>
bool read_free(T& value, bool& ok, std::string_view routine, int& ierr, ErrorText& herr) {
  ok = false;
  std::string line;
  do {
    if (!next_answer(line, routine, ierr, herr)) return false;
  } while (line.find_first_not_of(" \t") == std::string::npos);
  const std::string_view first = std::string_view(line).substr(line.find_first_not_of(" \t"));
  const std::string_view token = first.substr(0, first.find_first_of(" \t,/"));
  if (token.empty() || token.find('*') != std::string_view::npos) return true;
  T v{};
  const fortran::ListItem item{&v};
  if (fortran::read_list(token, {&item, 1}) != fortran::ReadStatus::ok) return true;
  if constexpr (std::is_same_v<T, double>) {
    if (!std::isfinite(v)) return true;
  }
  value = v;
  ok = true;
  return true;
}

}  // namespace

bool read_free_integer(int& value, bool& ok, std::string_view routine, int& ierr,
                       ErrorText& herr) {
  return read_free(value, ok, routine, ierr, herr);
}
bool read_free_real(double& value, bool& ok, std::string_view routine, int& ierr,
                    ErrorText& herr) {
  return read_free(value, ok, routine, ierr, herr);
}

bool ask_yes_no(std::string_view question, bool blank_means, std::string_view routine,
                bool& yes, int& ierr, ErrorText& herr) {
  for (;;) {
    say(question);
    std::string answer;
    if (!next_answer(answer, routine, ierr, herr)) return false;
    const std::string_view first = std::string_view(answer).substr(0, 1);
    // Where a blank means no, the test is put the other way round: 1 is no.
    const int c = blank_means ? CLASSIFY_YES_NO_ANSWER(first, " ", "Y", "y", "N", "n")
                              : CLASSIFY_YES_NO_ANSWER(first, " ", "N", "n", "Y", "y");
    if (c == -1) continue;
    yes = (c == 1) == blank_means;
    return true;
  }
}

std::string f(double value, int w, int d) { return fortran::format_f(value, w, d); }
std::string i(long long value, int w) { return fortran::format_i(value, w); }

}  // namespace console_io

namespace {

// The answer's first n characters, blank-padded.
std::string leading(const std::string& line, std::size_t n) {
  std::string s = line.substr(0, n);
  s.resize(n, ' ');
  return s;
}

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

bool digit_of(char c, std::int32_t& d) {
  if (c < '0' || c > '9') return false;
  d = c - '0';
  return true;
}

// The real of a 15-character answer field; false when it is none or not finite.
bool real_of(const std::string& field, double& x) {
  double v = 0.0;
  if (fortran::read_real_field(field, 0, v) != fortran::ReadStatus::ok || !std::isfinite(v))
    return false;
  x = v;
  return true;
}

// The first steps of every field reader: the answer's leading field of the given width into
// field, true when it holds something to read; a blank field keeps the default (ok), the end
// of input is the error of routine.
template <typename T>
bool answer_field(std::string_view routine, std::size_t width, T default_value, T& value,
                  bool& ok, std::string& field, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  ok = false;
  std::string line;
  if (!next_answer(line, routine, ierr, herr)) return false;
  field = leading(line, width);
  if (!blank(field)) return true;
  value = default_value;
  ok = true;
  return false;
}

}  // namespace

void READ_DIGIT_OR_KEEP(std::int32_t default_value, std::int32_t& value, std::int32_t low,
                        std::int32_t high, bool& ok, int& ierr, ErrorText& herr) {
  std::string answer;
  if (!answer_field("READ_DIGIT_OR_KEEP", 1, default_value, value, ok, answer, ierr, herr))
    return;
  std::int32_t d = 0;
  if (digit_of(answer[0], d) && d >= low && d <= high) {
    value = d;
    ok = true;
  }
}

void READ_DIGIT_1_TO_3(std::int32_t default_value, std::int32_t& value, bool& ok, int& ierr,
                       ErrorText& herr) {
  std::string answer;
  if (!answer_field("READ_DIGIT_1_TO_3", 1, default_value, value, ok, answer, ierr, herr))
    return;
  std::int32_t d = 0;
  if (!digit_of(answer[0], d)) {
    console_io::say("     INPUT ERROR, TRY AGAIN.");
    console_io::say("");
    console_io::say("");
    return;
  }
  if (d >= 1 && d <= 3) {
    value = d;
    ok = true;
  }
}

void READ_REAL_OR_KEEP(double default_value, double& value, bool& ok, int& ierr,
                       ErrorText& herr) {
  std::string field;
  if (!answer_field("READ_REAL_OR_KEEP", 15, default_value, value, ok, field, ierr, herr))
    return;
  ok = real_of(field, value);
}

void READ_REAL_BETWEEN(double default_value, double& value, double low, double high, bool& ok,
                       int& ierr, ErrorText& herr) {
  std::string field;
  if (!answer_field("READ_REAL_BETWEEN", 15, default_value, value, ok, field, ierr, herr))
    return;
  double x = 0.0;
  if (real_of(field, x) && low < x && x < high) {
    value = x;
    ok = true;
  }
}

void ACCEPT_IN_RANGE(double& target, double candidate, double high, double low, bool& ok) {
  ok = low <= candidate && candidate <= high;
  if (ok) target = candidate;
}

}  // namespace vapron
