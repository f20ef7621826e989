/*
 * Passes messages through ERROR_MESSAGE_TIDY and checks first how it rewrites blanks and
 * punctuation, then what it prints to the console. The rewriting runs in a limited number of
 * passes, so some expected texts are only partly tidied and depend on the order in which patterns
 * are taken. Printing depends on the error number and on a global switch, which the print tests
 * set back to 0 when done.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "properties/api.h"
#include "properties/storage.h"

namespace vapron {
namespace {

// Error number 0 keeps the console out of the rewriting tests.
std::string tidied(std::string_view text) {
  ErrorText herr(text);
  ERROR_MESSAGE_TIDY(0, herr);
  return std::string(herr.view());
}

struct TidyCase {
  const char* what;
  std::string in;
  std::string out;
};

TEST(ErrorMessageTidy, Rewrites) {
  using namespace std::string_literals;
  // Chosen to use up the passes exactly: twenty blanks go in ten passes, two a pass, and one is
  // left before K.
  const std::string twenty_one(21, ' ');
  // Texts containing a NUL are s literals, because a string built from a plain char pointer would
  // end in front of it.
  const TidyCase cases[] = {
      {"five blanks before K leave one", "T=  300.00     K", "T=  300.00 K"},
      {"blanks before MPa, mol, J/mol", "p=   1.5   MPa d=   2   mol/L h=   3   J/mol",
       "p=   1.5 MPa d=   2 mol/L h=   3 J/mol"},
      // Every pass takes the K run first: ten passes are spent on it and the MPa run stays.
      {"K before MPa within ten passes", "a   MPa b" + twenty_one + "K", "a   MPa b K"},
      {"blank before closing parenthesis", "name = (r134a.fld" + std::string(71, ' ') + ").",
       "name = (r134a.fld)."},
      {"equals zero gets a blank", "ierr=0 and x=0.5", "ierr= 0 and x= 0.5"},
      {"first semicolon before three blanks", "a;   b;   c; d", "a   b;   c; d"},
      {"semicolon before blank and NUL", "T out of range;\0"s.insert(15, " "),
       "T out of range \0"s},
      {"semicolon before two blanks and NUL", "message;  \0"s, "message  \0"s},
      {"text without patterns", "[SATT error 124] density roots equal",
       "[SATT error 124] density roots equal"},
  };
  for (const TidyCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(tidied(c.in), c.out);
  }
}

TEST(ErrorMessageTidy, ParenthesisRunsAreCountedAcrossOccurrences) {
  // Eleven " )" pairs: all lose their blank; the count then stops "=0" after one insertion.
  std::string in;
  for (int i = 0; i < 11; ++i) in += "a )";
  in += " x=0 y=0";
  std::string out;
  for (int i = 0; i < 11; ++i) out += "a)";
  // Without the parentheses both zeros would gain a blank, as "ierr=0 and x=0.5" does in the
  // Rewrites cases.
  out += " x= 0 y=0";
  EXPECT_EQ(tidied(in), out);
}

TEST(ErrorMessageTidy, FullTextLosesItsTailWhenABlankIsInserted) {
  // 3 + 252 characters fill the text to its 255, so the inserted blank pushes the last z out and
  // 251 remain.
  std::string in = "x=0" + std::string(252, 'z');
  ErrorText herr(in);
  ERROR_MESSAGE_TIDY(0, herr);
  EXPECT_EQ(herr.full(), "x= 0" + std::string(251, 'z'));
}

struct PrintCase {
  int print_switch;
  int ierr;
  bool printed;
};

TEST(ErrorMessageTidy, PrintSwitch) {
  // Switch 0 prints nothing, 1 prints positive numbers only, and -1 prints negative ones too;
  // number 0 stays silent under 1 and -1.
  const PrintCase cases[] = {{0, 5, false},  {0, -5, false}, {1, 5, true},  {1, -5, false},
                             {-1, 5, true},  {-1, -5, true}, {1, 0, false}, {-1, 0, false}};
  for (const PrintCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "switch " << c.print_switch << " ierr " << c.ierr);
    SET_ERROR_PRINT_SWITCH(c.print_switch);
    // A new capture for each case, so the line count starts from zero.
    platform::ConsoleCapture console;
    ErrorText herr("[SATT error 124] density roots equal");
    ERROR_MESSAGE_TIDY(c.ierr, herr);
    ASSERT_EQ(console.lines().size(), c.printed ? 1u : 0u);
    if (c.printed) {
      const std::string number = c.ierr > 0 ? "   5" : "  -5";
      std::string expected = "[SATT error 124] density roots equal (ierr=" + number + ")";
      // The message is padded to 255 characters, and the blank in front makes a console line of
      // 256.
      expected.resize(255, ' ');
      EXPECT_EQ(console.lines()[0], " " + expected);
    }
  }
  SET_ERROR_PRINT_SWITCH(0);
}

TEST(ErrorMessageTidy, PrintsBlankMessageAndStopsAtNul) {
  SET_ERROR_PRINT_SWITCH(1);
  platform::ConsoleCapture console;
  ErrorText blank;
  ERROR_MESSAGE_TIDY(5, blank);
  // The length is given because the view would otherwise stop at the NUL: 16 characters of text,
  // the NUL and three blanks make 20.
  ErrorText with_nul(std::string_view("[X error 7] text\0   ", 20));
  ERROR_MESSAGE_TIDY(7, with_nul);
  SET_ERROR_PRINT_SWITCH(0);
  ASSERT_EQ(console.lines().size(), 2u);
  EXPECT_EQ(console.lines()[0].substr(0, 14), "   (ierr=   5)");
  EXPECT_EQ(console.lines()[0].size(), 256u);
  EXPECT_EQ(console.lines()[1].substr(0, 29), " [X error 7] text (ierr=   7)");
}

}  // namespace
}  // namespace vapron
