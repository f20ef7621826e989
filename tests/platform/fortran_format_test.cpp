/*
 * Checks Fortran-style number output and input with tables of cases, each row pairing an input
 * with the exact text or value due. The writers come first, then list-directed reads, which take
 * either a text or a RecordSource, played here by Records, and last the fixed-column fields. Reads
 * return a status and must leave a target alone when they have no value for it. The tests
 * therefore preload targets with a marker value and check both the status and what the targets
 * hold afterwards.
 */
#include "platform/fortran_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vapron::fortran {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

// ---- writers ------------------------------------------------------------------------------
// Expected fields are worked out by hand from the edit-descriptor rules. Exact decimal ties
// (1234.5 to four digits, 0.125 to two decimals) round away from zero.

TEST(FortranWrite, IntegerFields) {
  struct Case {
    long long v;
    int w;
    const char* expected;
  };
  // The width counts the sign, and a number that does not fit fills the field with asterisks: -100
  // needs four columns, so width 3 gives "***". LLONG_MIN needs 20, 19 digits and the sign; it
  // also has no positive counterpart in long long, so a writer cannot simply negate it. Width 0
  // gives an empty string.
  const Case cases[] = {
      {0, 3, "  0"},
      {7, 3, "  7"},
      {-12, 3, "-12"},
      {999, 3, "999"},
      {1000, 3, "***"},
      {-100, 3, "***"},
      {-999, 4, "-999"},
      {1234, 4, "1234"},
      {12345, 4, "****"},
      {LLONG_MIN, 20, "-9223372036854775808"},
      {LLONG_MIN, 19, "*******************"},
      {5, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("I" + std::to_string(c.w) + " of " + std::to_string(c.v));
    EXPECT_EQ(format_i(c.v, c.w), c.expected);
  }
}

TEST(FortranWrite, FixedFields) {
  struct Case {
    double v;
    int w, d;
    const char* expected;
  };
  // The width covers sign, digits, point and decimals: 123456.78900 fills 12 columns exactly, so
  // its negative overflows. The point stays even with no decimals. A negative zero prints without
  // a sign, unlike a small negative number that rounds to zero. 0.4 in F1.0 overflows because
  // dropping its leading zero would leave a point and no digit. Infinity is spelled out from 8
  // columns up, 9 with a minus, and shortened to Inf below that.
  const Case cases[] = {
      // F12.5
      {0.0, 12, 5, "     0.00000"},
      {-0.0, 12, 5, "     0.00000"},
      {1.0, 12, 5, "     1.00000"},
      {-273.15, 12, 5, "  -273.15000"},
      {123456.789, 12, 5, "123456.78900"},
      {-123456.789, 12, 5, "************"},
      {1234567.0, 12, 5, "************"},
      {0.000004, 12, 5, "     0.00000"},
      {-0.000004, 12, 5, "    -0.00000"},  // rounds to zero, keeps its sign
      {0.000005, 12, 5, "     0.00001"},   // the double lies just above the half
      // correct rounding of values just below a half: 0.1499999..., 2.67499999...
      {0.15, 4, 1, " 0.1"},
      {2.675, 5, 2, " 2.67"},
      // exact ties round away from zero
      {0.125, 5, 2, " 0.13"},
      {0.375, 5, 2, " 0.38"},
      {1.25, 5, 1, "  1.3"},
      {2.5, 4, 0, "  3."},
      {-2.5, 4, 0, " -3."},
      {0.5, 3, 0, " 1."},
      {9.5, 4, 0, " 10."},
      // the leading zero goes only when the field needs the room
      {0.5, 5, 3, "0.500"},
      {0.5, 4, 3, ".500"},
      {-0.5, 6, 3, "-0.500"},
      {-0.5, 5, 3, "-.500"},
      {-0.5, 4, 3, "****"},
      {0.4, 2, 0, "0."},
      {0.4, 1, 0, "*"},
      {123.456, 6, 0, "  123."},
      {1e20, 25, 2, " 100000000000000000000.00"},
      {1.0, 0, 2, ""},
      // non-finite values
      {kNaN, 12, 5, "         NaN"},
      {kNaN, 2, 0, "**"},
      {kInf, 12, 5, "    Infinity"},
      {kInf, 8, 3, "Infinity"},
      {kInf, 7, 3, "    Inf"},
      {kInf, 2, 0, "**"},
      {-kInf, 9, 3, "-Infinity"},
      {-kInf, 8, 3, "    -Inf"},
      {-kInf, 4, 3, "-Inf"},
      {-kInf, 3, 3, "***"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("F" + std::to_string(c.w) + "." + std::to_string(c.d) + " of " +
                 std::to_string(c.v));
    EXPECT_EQ(format_f(c.v, c.w, c.d), c.expected);
  }
}

TEST(FortranWrite, ExponentFields) {
  struct Case {
    double v;
    int w, d, scale;
    const char* expected;
  };
  // With scale 0 the digits follow "0.": 1234.5 is 0.12345 times 10 to the 4th, and the tie rounds
  // up to 0.1235E+04. A scale k moves the point k places right and lowers the exponent by k, so
  // the value stays the same. A positive scale shows d+1 significant digits, as in 12.35E+02 for
  // scale 2 and d 3; a negative one shows d+k, as in 0.0123E+05 for scale -1 and d 4. In 1PE9.3
  // the digit before the point is significant and cannot be dropped, so -1234.5 overflows.
  const Case cases[] = {
      // E11.4
      {1234.5, 11, 4, 0, " 0.1235E+04"},
      {-1234.5, 11, 4, 0, "-0.1235E+04"},
      {1234.4, 11, 4, 0, " 0.1234E+04"},
      {0.0, 11, 4, 0, " 0.0000E+00"},
      {-0.0, 11, 4, 0, " 0.0000E+00"},
      {1.0, 11, 4, 0, " 0.1000E+01"},
      {0.05, 11, 4, 0, " 0.5000E-01"},
      {9.99996, 11, 4, 0, " 0.1000E+02"},  // rounding carries into the exponent
      {1e100, 11, 4, 0, " 0.1000+101"},    // three exponent digits replace the E
      {-1e100, 11, 4, 0, "-0.1000+101"},
      {-1e-100, 11, 4, 0, "-0.1000E-99"},
      {1e-101, 11, 4, 0, " 0.1000-100"},
      {1e300, 11, 4, 0, " 0.1000+301"},
      {1e-310, 11, 4, 0, " 0.1000-309"},  // subnormal
      {kNaN, 11, 4, 0, "        NaN"},
      {kInf, 11, 4, 0, "   Infinity"},
      {-kInf, 11, 4, 0, "  -Infinity"},
      // narrow fields: the leading zero goes first, then the field overflows
      {1234.6, 10, 4, 0, "0.1235E+04"},
      {-1234.6, 10, 4, 0, "-.1235E+04"},
      {-1234.6, 9, 4, 0, "*********"},
      // 1PE9.3
      {1234.5, 9, 3, 1, "1.235E+03"},
      {-1234.5, 9, 3, 1, "*********"},
      {-1234.5, 10, 3, 1, "-1.235E+03"},
      {0.0, 9, 3, 1, "0.000E+00"},
      {9.9996, 9, 3, 1, "1.000E+01"},
      {0.000123456, 9, 3, 1, "1.235E-04"},
      {6.02214076e23, 9, 3, 1, "6.022E+23"},
      {1e99, 9, 3, 1, "1.000E+99"},
      {1e100, 9, 3, 1, "1.000+100"},
      {-1.0, 9, 3, 1, "*********"},
      // 1PE11.4 and other scale factors
      {1234.5, 11, 4, 1, " 1.2345E+03"},
      {1234.5, 10, 3, 2, " 12.35E+02"},
      {1234.5, 11, 4, -1, " 0.0123E+05"},
      {1234.5, 11, 4, 6, "***********"},  // scale factor out of range for d
      {1.0, 6, 0, 0, "******"},
  };
  for (const Case& c : cases) {
    // std::to_string prints six decimals, so 1e-101 appears as 0.000000 in the trace; the expected
    // field tells such rows apart.
    SCOPED_TRACE(std::to_string(c.scale) + "PE" + std::to_string(c.w) + "." +
                 std::to_string(c.d) + " of " + std::to_string(c.v));
    EXPECT_EQ(format_e(c.v, c.w, c.d, c.scale), c.expected);
  }
}

TEST(FortranWrite, GeneralFields) {
  struct Case {
    double v;
    int w, d;
    const char* expected;
  };
  // The F form keeps d significant digits, not d decimals, and ends in four blanks where an
  // exponent would stand. For 300.0 in G12.5 that leaves 8 columns for "  300.00". The form is
  // chosen by the rounded value: 99999.49 rounds to 99999 and stays in F form, while 99999.5
  // becomes 100000, a sixth digit, and goes to E form. The four reserved columns also explain the
  // overflows: -1.2345 needs 7 columns, but G10.5 leaves 6.
  const Case cases[] = {
      // G12.5: F form for 0.0999995 <= |v| < 99999.5, else E
      {0.0, 12, 5, "  0.0000    "},
      {-0.0, 12, 5, "  0.0000    "},
      {300.0, 12, 5, "  300.00    "},
      {1.0, 12, 5, "  1.0000    "},
      {3.14159265, 12, 5, "  3.1416    "},
      {-273.15, 12, 5, " -273.15    "},
      {12345.6, 12, 5, "  12346.    "},
      {99999.4, 12, 5, "  99999.    "},
      {99999.49, 12, 5, "  99999.    "},
      {-99999.4, 12, 5, " -99999.    "},
      {99999.5, 12, 5, " 0.10000E+06"},
      {99999.6, 12, 5, " 0.10000E+06"},
      {123456.0, 12, 5, " 0.12346E+06"},
      {-123456.0, 12, 5, "-0.12346E+06"},
      {0.1, 12, 5, " 0.10000    "},
      {-0.1, 12, 5, "-0.10000    "},
      {0.099999999, 12, 5, " 0.10000    "},
      {0.0999994, 12, 5, " 0.99999E-01"},
      {0.05, 12, 5, " 0.50000E-01"},
      {-0.05, 12, 5, "-0.50000E-01"},
      {1e-5, 12, 5, " 0.10000E-04"},
      {1e100, 12, 5, " 0.10000+101"},
      {kNaN, 12, 5, "         NaN"},
      {kInf, 12, 5, "    Infinity"},
      {-kInf, 12, 5, "   -Infinity"},
      // G14.7: F form for 0.099999995 <= |v| < 9999999.5
      {0.0, 14, 7, "  0.000000    "},
      {3.5, 14, 7, "  3.500000    "},
      {101.325, 14, 7, "  101.3250    "},
      {-1234.5678, 14, 7, " -1234.568    "},
      {9999999.4, 14, 7, "  9999999.    "},
      {9999999.5, 14, 7, " 0.1000000E+08"},
      {10000000.0, 14, 7, " 0.1000000E+08"},
      {12345678.9, 14, 7, " 0.1234568E+08"},
      {0.0999999951, 14, 7, " 0.1000000    "},
      {0.0999999949, 14, 7, " 0.9999999E-01"},
      {0.05, 14, 7, " 0.5000000E-01"},
      // an exact tie inside the F form, and fields too narrow for the F part
      {0.125, 10, 2, "  0.13    "},
      {-1.2345, 10, 5, "**********"},
      {-1.2345, 8, 5, "********"},
      {1.0, 3, 1, "***"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("G" + std::to_string(c.w) + "." + std::to_string(c.d) + " of " +
                 std::to_string(c.v));
    EXPECT_EQ(format_g(c.v, c.w, c.d), c.expected);
  }
}

TEST(FortranWrite, NamedFields) {
  struct Case {
    // A plain function pointer is enough because these writers fix width, decimals and scale
    // themselves and take only the value.
    std::string (*write)(double);
    double v;
    const char* expected;
  };
  // Each text here also appears in the tables above for the same value, so a failure in this test
  // alone points to the numbers a named writer passes on.
  const Case cases[] = {
      {g12_5, 300.0, "  300.00    "},  {g14_7, 0.05, " 0.5000000E-01"},
      {e11_4, -1234.5, "-0.1235E+04"}, {f12_5, -273.15, "  -273.15000"},
      {e9_3_1p, 1234.5, "1.235E+03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.write(c.v), c.expected);
  }
  EXPECT_EQ(i3(-5), " -5");
  EXPECT_EQ(i3(1000), "***");
  EXPECT_EQ(i4(1234), "1234");
  EXPECT_EQ(i4(-1234), "****");
}

// ---- list-directed input ------------------------------------------------------------------

class Records final : public RecordSource {
 public:
  // at_end is the status given once the records run out; passing error instead of the default
  // makes a source that fails partway.
  Records(std::vector<std::string> records, ReadStatus at_end = ReadStatus::end_of_file)
      : records_(std::move(records)), at_end_(at_end) {}
  ReadStatus next(std::string& record) override {
    // A request past the end leaves both the record and the count alone, so used() counts only
    // records really handed over.
    if (next_ >= records_.size()) return at_end_;
    record = records_[next_++];
    return ReadStatus::ok;
  }
  std::size_t used() const { return next_; }

 private:
  std::vector<std::string> records_;
  ReadStatus at_end_;
  std::size_t next_ = 0;
};

// No case reads this number, so a target that still holds it was never written. NaN would not
// serve, since the vectors are compared with == and NaN differs from itself.
constexpr double kUnset = -999.0;

// The length of expected also sets how many targets the read is given: "1 2 3 4" with two expected
// values asks for two.
struct RealsCase {
  const char* text;
  ReadStatus status;
  std::vector<double> expected;  // kUnset: left as it was
};

void expect_reals(const RealsCase& c) {
  SCOPED_TRACE(std::string("text \"") + c.text + "\"");
  std::vector<double> values(c.expected.size(), kUnset);
  std::vector<ListItem> items;
  // The loop variable must be a reference, as each item keeps the address of an element. For the
  // same reason values must not grow after this point.
  for (double& v : values) items.emplace_back(&v);
  EXPECT_EQ(read_list(c.text, items), c.status);
  // Checked after failed reads too: values stored before the bad item stay, and the targets from
  // it onward are untouched.
  EXPECT_EQ(values, c.expected);
}

TEST(FortranListRead, SeparatorsNullsRepeatsAndSlash) {
  // A null value counts as served, running out of text does not: "1,,3" is ok with its middle
  // target untouched, while "1" for two targets gives end_of_file. A slash ends the read with ok
  // and leaves the remaining targets as they were. In "3*2.5 2*" the first group fills three
  // targets and the second skips two. "1 2!3" is ok because both targets are filled before the
  // comment begins.
  const RealsCase cases[] = {
      {"1.5 2.5,3.5 , 4.5\t5.5", ReadStatus::ok, {1.5, 2.5, 3.5, 4.5, 5.5}},
      {"  1,2  ", ReadStatus::ok, {1, 2}},
      {"1,,3", ReadStatus::ok, {1, kUnset, 3}},
      {"1, ,3", ReadStatus::ok, {1, kUnset, 3}},
      {"1 , , 3", ReadStatus::ok, {1, kUnset, 3}},
      {",5", ReadStatus::ok, {kUnset, 5}},
      {" , 5", ReadStatus::ok, {kUnset, 5}},
      {"3*2.5 2*", ReadStatus::ok, {2.5, 2.5, 2.5, kUnset, kUnset}},
      {"2*,7", ReadStatus::ok, {kUnset, kUnset, 7}},
      {"5*1", ReadStatus::ok, {1, 1}},
      {"1 2 / 3", ReadStatus::ok, {1, 2, kUnset, kUnset}},
      {"1,/", ReadStatus::ok, {1, kUnset}},
      {"1/", ReadStatus::ok, {1, kUnset}},
      {"/ 1", ReadStatus::ok, {kUnset}},
      {"2*3/4", ReadStatus::ok, {3, 3, kUnset}},
      {"1 2 ! 3", ReadStatus::end_of_file, {1, 2, kUnset}},
      {"1 2!3", ReadStatus::ok, {1, 2}},
      {"1 2 3 4", ReadStatus::ok, {1, 2}},  // the rest of the record is ignored
      {"", ReadStatus::end_of_file, {kUnset}},
      {"   ", ReadStatus::end_of_file, {kUnset}},
      {"1", ReadStatus::end_of_file, {1, kUnset}},
      {"1\n2", ReadStatus::ok, {1, 2}},  // each line of a text is a record
  };
  for (const RealsCase& c : cases) expect_reals(c);
}

TEST(FortranListRead, RealSyntax) {
  // E, D and Q mark an exponent alike, and a sign alone will do: "1.5+3" is 1500 and "-3-1" is
  // -0.3. Too small a number becomes 0, too large a one is an error. 9007199254740993 is 2^53+1,
  // halfway between two doubles, and goes to the even one, ...992. A repeat count must be a
  // positive integer without a sign, so "0*5" and "-2*5" are refused.
  const RealsCase cases[] = {
      {"1.0D3 2.5d-2 1E2 1e+2 3Q1 -4.5q-1", ReadStatus::ok, {1000, 0.025, 100, 100, 30, -0.45}},
      {"1.5+3 2.0-2 -3-1", ReadStatus::ok, {1500, 0.02, -0.3}},
      {"7 +7 .5 5. -0.125", ReadStatus::ok, {7, 7, 0.5, 5, -0.125}},
      // correctly rounded: the nearest doubles, not a product of digits and powers of ten
      {"0.1 1.7976931348623157D308 2.2250738585072014e-308", ReadStatus::ok,
       {0.1, DBL_MAX, DBL_MIN}},
      {"9007199254740993 123456789012345678901234567890E-29", ReadStatus::ok,
       {9007199254740992.0, 1.23456789012345678901234567890}},
      {"1e-999", ReadStatus::ok, {0.0}},
      {"1e999", ReadStatus::error, {kUnset}},
      {"abc", ReadStatus::error, {kUnset}},
      {"1.2.3", ReadStatus::error, {kUnset}},
      {"1.5e", ReadStatus::error, {kUnset}},
      {"1.0E+", ReadStatus::error, {kUnset}},
      {"1.5x", ReadStatus::error, {kUnset}},
      {"+", ReadStatus::error, {kUnset}},
      {".", ReadStatus::error, {kUnset}},
      {"--1", ReadStatus::error, {kUnset}},
      {"1e5 2 T", ReadStatus::error, {1e5, 2, kUnset}},
      {"0*5", ReadStatus::error, {kUnset}},
      {"x*5", ReadStatus::error, {kUnset}},
      {"-2*5", ReadStatus::error, {kUnset}},
      {"2*3*4", ReadStatus::error, {kUnset}},
  };
  for (const RealsCase& c : cases) expect_reals(c);
}

TEST(FortranListRead, IntegerTargets) {
  struct Case {
    const char* text;
    ReadStatus status;
    int expected;
  };
  // Integer targets refuse real notation even when the value is whole, as in "3.0" and "1e3". The
  // range is checked to the last unit: 2147483647 is read and 2147483648 is an error. A lone comma
  // is a null value, so the status is ok and -1 stays.
  const Case cases[] = {
      {"12", ReadStatus::ok, 12},
      {"+7", ReadStatus::ok, 7},
      {"-2147483648", ReadStatus::ok, INT_MIN},
      {"2147483647", ReadStatus::ok, INT_MAX},
      {"2147483648", ReadStatus::error, -1},
      {"99999999999999999999", ReadStatus::error, -1},
      {"3.0", ReadStatus::error, -1},
      {"1e3", ReadStatus::error, -1},
      {"-", ReadStatus::error, -1},
      {",", ReadStatus::ok, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int v = -1;
    const ListItem items[] = {&v};
    EXPECT_EQ(read_list(c.text, items), c.status);
    EXPECT_EQ(v, c.expected);
  }

  // Mixed targets; a repeated constant is read for each target's type.
  int n = 0, m = 0;
  double x = 0, y = 0;
  const ListItem mixed[] = {&n, &x, &m, &y};
  EXPECT_EQ(read_list("12 3.5 2*-7", mixed), ReadStatus::ok);
  EXPECT_EQ(n, 12);
  EXPECT_EQ(x, 3.5);
  EXPECT_EQ(m, -7);
  EXPECT_EQ(y, -7.0);
  const ListItem real_then_int[] = {&x, &n};
  // The first copy of 4.5 suits the double and is stored; the second meets an int and fails. n
  // therefore keeps the 12 from the read above.
  EXPECT_EQ(read_list("2*4.5", real_then_int), ReadStatus::error);
  EXPECT_EQ(x, 4.5);
  EXPECT_EQ(n, 12);
}

TEST(FortranListRead, ContinuesOntoNextRecords) {
  struct Case {
    std::vector<std::string> records;
    ReadStatus status;
    std::vector<double> expected;
    // Blank and comment records passed over count as well: "1 2", "", "   ", "3" takes four
    // records for three values. Records after the one that completes the list must stay in the
    // source.
    std::size_t records_used;
  };
  const Case cases[] = {
      {{"1 2", "3", "4"}, ReadStatus::ok, {1, 2, 3}, 2},
      {{"1 2", "", "   ", "3"}, ReadStatus::ok, {1, 2, 3}, 4},
      // "!" ends the items of a record; what follows is a comment
      {{"1 2 ! 3 (comment)", "4"}, ReadStatus::ok, {1, 2, 4}, 2},
      {{"! heading only", "5"}, ReadStatus::ok, {5}, 2},
      // a record end counts as blanks: a comma opening the next record is its separator...
      {{"1 2", ",3 4"}, ReadStatus::ok, {1, 2, 3, 4}, 2},
      // ...but after a comma it is a second one, so a null value
      {{"5,", ",6 7"}, ReadStatus::ok, {5, kUnset, 6}, 2},
      {{"1", "2*", "3"}, ReadStatus::ok, {1, kUnset, kUnset, 3}, 3},
      {{"1", "/", "3"}, ReadStatus::ok, {1, kUnset}, 2},
      {{"1 2"}, ReadStatus::end_of_file, {1, 2, kUnset}, 1},
      {{}, ReadStatus::end_of_file, {kUnset}, 0},
  };
  for (const Case& c : cases) {
    // The last case has no records, and front() on an empty vector is undefined.
    SCOPED_TRACE("records from \"" + (c.records.empty() ? "" : c.records.front()) + "\"");
    Records source(c.records);
    std::vector<double> values(c.expected.size(), kUnset);
    std::vector<ListItem> items;
    for (double& v : values) items.emplace_back(&v);
    EXPECT_EQ(read_list(source, items), c.status);
    EXPECT_EQ(values, c.expected);
    // Taking one record too many would not show in the values, but the next read from the same
    // source would start a line late.
    EXPECT_EQ(source.used(), c.records_used);
  }
}

TEST(FortranListRead, EachReadStartsOnAFreshRecord) {
  Records source({"1 2 3", "4 5", "6"});
  double a = 0, b = 0;
  const ListItem two[] = {&a, &b};
  const ListItem one[] = {&a};
  ASSERT_EQ(read_list(source, two), ReadStatus::ok);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  ASSERT_EQ(read_list(source, one), ReadStatus::ok);  // "3" is not read
  EXPECT_EQ(a, 4);
  ASSERT_EQ(read_list(source, {}), ReadStatus::ok);  // an empty list skips "6"
  // Only this read shows that the empty list took "6"; had it taken nothing, the result would be
  // ok with a = 6.
  EXPECT_EQ(read_list(source, one), ReadStatus::end_of_file);
}

TEST(FortranListRead, SourceErrorIsPassedOn) {
  // The second target needs a second record, and asking for it meets the error. The status must
  // come through as error, not as end_of_file, with the value already read kept.
  Records source({"1"}, ReadStatus::error);
  double a = 0, b = kUnset;
  const ListItem items[] = {&a, &b};
  EXPECT_EQ(read_list(source, items), ReadStatus::error);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, kUnset);
}

// ---- fixed columns ------------------------------------------------------------------------

TEST(FortranFieldRead, ColumnText) {
  struct Case {
    const char* record;
    int first_col, width;
    const char* expected;
  };
  // Columns count from 1, and those outside the record read as blanks on either side: "abc" from
  // column 2, width 5, gives "bc" and three blanks, and column 0 gives a blank before "a". The
  // result thus has the full width asked for.
  const Case cases[] = {
      {"abcdef", 1, 3, "abc"}, {"abcdef", 2, 3, "bcd"}, {"abc", 2, 5, "bc   "},
      {"abc", 5, 2, "  "},     {"abc", 1, 0, ""},       {"abc", 0, 2, " a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.record) + " from " + std::to_string(c.first_col));
    EXPECT_EQ(column_text(c.record, c.first_col, c.width), c.expected);
  }
}

TEST(FortranFieldRead, IntegerFields) {
  struct Case {
    const char* field;
    ReadStatus status;
    int expected;
  };
  // Blanks are dropped wherever they stand, so "1 2" is 12 and "- 2147483648" is INT_MIN. An empty
  // or blank field is 0 with status ok, whereas a blank text in a list read supplies no value.
  const Case cases[] = {
      {"  42", ReadStatus::ok, 42},          {" -7 ", ReadStatus::ok, -7},
      {"1 2", ReadStatus::ok, 12},           {"+5", ReadStatus::ok, 5},
      {"", ReadStatus::ok, 0},               {"    ", ReadStatus::ok, 0},
      {"-", ReadStatus::error, -1},          {"4.0", ReadStatus::error, -1},
      {"12a", ReadStatus::error, -1},        {"99999999999", ReadStatus::error, -1},
      {"- 2147483648", ReadStatus::ok, INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.field + "\"");
    // No field in the table stands for -1, so finding it afterwards shows that a refused field
    // left the target alone.
    int v = -1;
    EXPECT_EQ(read_int_field(c.field, v), c.status);
    EXPECT_EQ(v, c.expected);
  }
}

TEST(FortranFieldRead, RealFields) {
  struct Case {
    const char* field;
    int d;
    ReadStatus status;
    double expected;
  };
  // d applies only when the field has no point: "12345" with d=2 is 123.45, but "1.5" stays 1.5.
  // For "123E1" the point goes in first, giving 1.23, and the exponent then makes it 12.3.
  const Case cases[] = {
      {"12345", 2, ReadStatus::ok, 123.45},  // d implied decimals
      {"-25", 1, ReadStatus::ok, -2.5},
      {"123E1", 2, ReadStatus::ok, 12.3},  // implied decimals apply before the exponent
      {"1.5", 2, ReadStatus::ok, 1.5},
      {"  1.5E3", 2, ReadStatus::ok, 1500},
      {"1.0D-2", 3, ReadStatus::ok, 0.01},
      {"1.5+3", 2, ReadStatus::ok, 1500},
      {" 1 2 . 5 ", 1, ReadStatus::ok, 12.5},
      {"", 3, ReadStatus::ok, 0},
      {"     ", 3, ReadStatus::ok, 0},
      {"abc", 2, ReadStatus::error, kUnset},
      {"1.2.3", 0, ReadStatus::error, kUnset},
      {"1e", 0, ReadStatus::error, kUnset},
      {"-", 0, ReadStatus::error, kUnset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.field + "\" d=" + std::to_string(c.d));
    double v = kUnset;
    EXPECT_EQ(read_real_field(c.field, c.d, v), c.status);
    // The comparison is exact: "12345" with d=2 must give the very double that the literal 123.45
    // denotes, so a result one rounding step away fails.
    EXPECT_EQ(v, c.expected);
  }
}

// A real where the file means an integer: its integer part when that fits an int, else a
// refusal that leaves the target alone (a bare cast of 1e11 would be undefined).
TEST(FortranFieldRead, IntegerPartOfReals) {
  struct Case {
    double value;
    bool ok;
    int expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The fraction is cut toward zero before the range matters, so the limits lie beyond INT_MAX and
  // INT_MIN: 2147483647.9 still gives INT_MAX, while 2147483648.0 is refused. NaN is false in
  // every ordered comparison, so a check that only rejects values too small or too large would let
  // it through to the cast.
  const Case cases[] = {
      {2.0, true, 2},
      {2.9, true, 2},
      {-2.9, true, -2},
      {-0.5, true, 0},
      {2147483647.0, true, INT_MAX},
      {2147483647.9, true, INT_MAX},
      {-2147483648.0, true, INT_MIN},
      {-2147483648.9, true, INT_MIN},
      {2147483648.0, false, -1},
      {-2147483649.0, false, -1},
      {1e11, false, -1},
      {-1e308, false, -1},
      {inf, false, -1},
      {-inf, false, -1},
      {std::numeric_limits<double>::quiet_NaN(), false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    int n = -1;
    EXPECT_EQ(integer_part(c.value, n), c.ok);
    EXPECT_EQ(n, c.expected);
  }
}

}  // namespace
}  // namespace vapron::fortran
