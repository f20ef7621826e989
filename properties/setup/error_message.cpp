// The shared message tidy: fixed-width number fields leave runs of blanks in messages; this
// closes them up before a message is returned, and echoes it when printing is switched on.
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/fortran_format.h"
#include "properties/setup/api.h"
#include "properties/storage.h"

namespace vapron {
namespace {

constexpr std::size_t npos = std::string::npos;

// herr as a working string. Every pattern holds a character other than a blank, and at most
// three blanks follow it, so the text beyond its last non-blank character plus three needs no
// search (searching runs of blanks is what costs). Edits never make it longer than herr.
class MessageEditor {
 public:
  explicit MessageEditor(const ErrorText& t)
      : s_(t.full().substr(0, std::min(ErrorText::size(), t.trimmed_length() + 3))) {}
  std::size_t find(std::string_view pattern) const { return s_.find(pattern); }
  void remove(std::size_t pos, std::size_t count = 1) {
    s_.erase(pos, count);
    s_.append(count, ' ');
  }
  void insert_blank(std::size_t pos) {
    s_.insert(pos, 1, ' ');
    if (s_.size() > ErrorText::size()) s_.resize(ErrorText::size());
  }
  void store(ErrorText& t) const { t.assign(s_); }
  const std::string& text() const { return s_; }

 private:
  std::string s_;
};

// One blank stays in front of a unit.
void close_blanks_before_units(MessageEditor& m) {
  static constexpr std::string_view kUnits[] = {"   K", "   MPa", "   mol", "   J/mol"};
  for (int pass = 0; pass < 10; ++pass) {
    std::size_t k = npos;
    for (std::string_view unit : kUnits) {
      k = m.find(unit);
      if (k != npos) break;
    }
    if (k == npos) return;
    m.remove(k + 1, 2);
  }
}

void remove_semicolon_before(MessageEditor& m, std::string_view pattern) {
  const std::size_t k = m.find(pattern);
  if (k != npos) m.remove(k);
}

}  // namespace

void ERROR_MESSAGE_TIDY(int ierr, ErrorText& herr) {
  MessageEditor m(herr);
  close_blanks_before_units(m);

  int count = 0;
  for (std::size_t k = m.find(" )"); k != npos && count < 100; k = m.find(" )")) {
    m.remove(k);
    ++count;
  }
  for (std::size_t k = m.find("=0"); k != npos; k = m.find("=0")) {
    m.insert_blank(k + 1);
    if (++count >= 10) break;
  }

  using namespace std::string_view_literals;
  remove_semicolon_before(m, ";   "sv);
  remove_semicolon_before(m, "; \0"sv);
  remove_semicolon_before(m, ";  \0"sv);
  m.store(herr);

  const bool print =
      ierr != 0 && error_print_switch != 0 && (ierr > 0 || error_print_switch < 0);
  if (!print) return;
  const std::string_view text = herr.full();
  const std::size_t last = text.find_last_not_of(std::string_view(" \0", 2));
  const std::size_t length = last == npos ? 1 : last + 1;
  std::string line(text.substr(0, length));
  line += " (ierr=" + fortran::i4(ierr) + ")";
  if (line.size() < ErrorText::size()) line.resize(ErrorText::size(), ' ');
  platform::console_write_line(" " + line);
}

void SET_ERROR_PRINT_SWITCH(int value) { error_print_switch = value; }

}  // namespace vapron
