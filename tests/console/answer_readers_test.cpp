// The answer readers on scripted lines: what a blank, a digit, a real and a refused answer
// give, and that each reader stops at the end of the input with an error.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/api.h"
#include "tests/console/console_script.h"

namespace vapron {
namespace {

using console_test::ScriptedConsole;

TEST(AnswerReaders, DigitReaders) {
  struct Case {
    const char* answer;
    bool one_to_three;  // READ_DIGIT_1_TO_3, else READ_DIGIT_OR_KEEP with low..high
    int default_value, start, low, high;
    int value;  // after the read
    bool ok;
    bool message;  // the input-error lines
  };
  const Case cases[] = {
      {"", false, 2, 5, 1, 3, 2, true, false},     // blank: the default
      {"", false, 7, 5, 1, 3, 7, true, false},     // a default outside the range too
      {"12", false, 2, 5, 1, 3, 1, true, false},   // only the first character counts
      {" 2", false, 2, 5, 1, 3, 2, true, false},   // a leading blank is a blank answer
      {"9", false, 2, 4, 1, 5, 4, false, false},   // out of range: value kept
      {"x", false, 2, 4, 1, 5, 4, false, false},   // no digit, no message
      {"0", false, 1, 1, 0, 1, 0, true, false},
      {"", true, 3, 1, 0, 0, 3, true, false},
      {"2", true, 3, 1, 0, 0, 2, true, false},
      {"4", true, 3, 1, 0, 0, 1, false, false},    // silent
      {"x", true, 3, 1, 0, 0, 1, false, true},     // the message
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.one_to_three ? "1_TO_3 \"" : "OR_KEEP \"") + c.answer + "\"");
    ScriptedConsole console({c.answer});
    std::int32_t value = c.start;
    bool ok = !c.ok;
    int ierr = -1;
    ErrorText herr;
    if (c.one_to_three) {
      READ_DIGIT_1_TO_3(c.default_value, value, ok, ierr, herr);
    } else {
      READ_DIGIT_OR_KEEP(c.default_value, value, c.low, c.high, ok, ierr, herr);
    }
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(value, c.value);
    const std::vector<std::string> message = {"     INPUT ERROR, TRY AGAIN.", "", ""};
    EXPECT_EQ(console.lines(), c.message ? message : std::vector<std::string>{});
  }
}

TEST(AnswerReaders, RealReaders) {
  struct Case {
    const char* answer;
    bool between;  // READ_REAL_BETWEEN(low, high), else READ_REAL_OR_KEEP
    double value;
    bool ok;
  };
  const double kStart = -3.25, kDefault = 8.5, kLow = 1.0, kHigh = 100.0;
  const Case cases[] = {
      {"25", false, 25.0, true},
      {"1.5E3", false, 1500.0, true},
      {"1.5d3", false, 1500.0, true},
      {"-2.5e-1", false, -0.25, true},
      {"1 2.5", false, 12.5, true},            // blanks inside the field are ignored
      {"               ", false, kDefault, true},  // fifteen blanks keep the default
      {"", false, kDefault, true},
      {"               7", false, kDefault, true},  // beyond the fifteen characters
      {"abc", false, kStart, false},
      {"1e999", false, kStart, false},         // not finite
      {"nan", false, kStart, false},
      {"50", true, 50.0, true},
      {"1", true, kStart, false},              // the bounds are excluded
      {"100", true, kStart, false},
      {"", true, kDefault, true},              // a blank is taken unchecked
      {"x", true, kStart, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.between ? "BETWEEN \"" : "OR_KEEP \"") + c.answer + "\"");
    ScriptedConsole console({c.answer});
    double value = kStart;
    bool ok = !c.ok;
    int ierr = -1;
    ErrorText herr;
    if (c.between) {
      READ_REAL_BETWEEN(kDefault, value, kLow, kHigh, ok, ierr, herr);
    } else {
      READ_REAL_OR_KEEP(kDefault, value, ok, ierr, herr);
    }
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    } else if (c.between) {
      EXPECT_EQ(value, kStart);  // a refusal changes nothing
    }
    EXPECT_TRUE(console.lines().empty());
  }
}

TEST(AnswerReaders, AcceptInRangeTakesBothBounds) {
  struct Case {
    double candidate;
    bool ok;
  };
  const Case cases[] = {{0.1, true},  {1.000001, true}, {0.5, true},
                        {0.05, false}, {1.5, false},    {std::nan(""), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.candidate);
    double target = -1.0;
    bool ok = !c.ok;
    ACCEPT_IN_RANGE(target, c.candidate, 1.000001, 0.1, ok);  // high before low
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(target, c.ok ? c.candidate : -1.0);
  }
}

// Each reader at the end of the input: an error, no success, the value as it was, and a
// single read.
TEST(AnswerReaders, EndOfInputIsAnError) {
  const char* const routines[] = {"READ_DIGIT_OR_KEEP", "READ_DIGIT_1_TO_3", "READ_REAL_OR_KEEP",
                                  "READ_REAL_BETWEEN"};
  for (const char* routine : routines) {
    SCOPED_TRACE(routine);
    ScriptedConsole console({});
    bool ok = true;
    int ierr = 0;
    ErrorText herr;
    std::int32_t digit = 4;
    double real = 4.5;
    const std::string name = routine;
    if (name == "READ_DIGIT_OR_KEEP") READ_DIGIT_OR_KEEP(2, digit, 1, 5, ok, ierr, herr);
    if (name == "READ_DIGIT_1_TO_3") READ_DIGIT_1_TO_3(2, digit, ok, ierr, herr);
    if (name == "READ_REAL_OR_KEEP") READ_REAL_OR_KEEP(2.0, real, ok, ierr, herr);
    if (name == "READ_REAL_BETWEEN") READ_REAL_BETWEEN(2.0, real, 0.0, 9.0, ok, ierr, herr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ierr, kConsoleEndOfInput);
    EXPECT_EQ(herr.view(), "[" + name + " error 1] the console input ended before an answer was given");
    EXPECT_EQ(digit, 4);
    EXPECT_EQ(real, 4.5);
    EXPECT_EQ(console.reads_after_end(), 1);
  }
}

}  // namespace
}  // namespace vapron
