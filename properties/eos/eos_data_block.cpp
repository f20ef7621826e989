/*
 * Reads an equation-of-state data block group by group from an open unit. Each read passes its
 * status through one counter, which numbers the group and keeps the kind of failure for a later
 * message. A caller therefore stops at the first false result and then asks for the report.
 */
#include "properties/eos/eos_data_block.h"

#include <span>

#include "platform/file_units.h"
#include "properties/setup/api.h"
#include "properties/storage.h"

namespace vapron {

bool EosBlockReader::next_group(fortran::ReadStatus status) {
  ++group_;
  // group_ has already moved on, so it numbers the group that failed; another read after a failure
  // would shift it.
  if (status != fortran::ReadStatus::ok) failure_ = status;
  return status == fortran::ReadStatus::ok;
}

bool EosBlockReader::values(std::initializer_list<fortran::ListItem> items) {
  return next_group(platform::read_list(unit_, std::span(items.begin(), items.size())));
}

bool EosBlockReader::code(ModelCode& code) {
  std::string line;
  const fortran::ReadStatus status = platform::read_line(unit_, line);
  if (status == fortran::ReadStatus::ok) code.assign(fortran::column_text(line, 1, 3));
  return next_group(status);
}

bool EosBlockReader::line(PathText& text) {
  std::string line;
  fortran::ReadStatus status = platform::read_line(unit_, line);
  if (status == fortran::ReadStatus::ok && !PathText::fits(line))
    status = fortran::ReadStatus::error;
  if (status == fortran::ReadStatus::ok) text.assign(line);
  return next_group(status);
}

// The && chain fixes the file order and stops at the first failure: an unreadable ttp leaves
// group_ at 7.
bool EosBlockReader::head(EosBlockHead& h) {
  return values({&h.tmin}) && values({&h.tmax}) && values({&h.pmax}) && values({&h.dmax}) &&
         code(h.cp0_code) && values({&h.molar_mass}) && values({&h.ttp}) && values({&h.ptp}) &&
         values({&h.dtp}) && values({&h.tnbp}) && values({&h.accen}) &&
         values({&h.tc, &h.pc, &h.dc});
}

void EosBlockReader::report(std::string_view text, int& ierr, ErrorText& herr) const {
  ierr = 1;
  herr.assign("[" + routine_ + " error 1] " + std::string(text) + message_characters.null_char);
  ERROR_MESSAGE_TIDY(ierr, herr);
}

void EosBlockReader::report_failure(int& ierr, ErrorText& herr) const {
  const char* what =
      failure_ == fortran::ReadStatus::end_of_file ? "end of file" : "unreadable value";
  // The text has no blank before the number because the four-character field brings its own, as in
  // "line   7".
  report(std::string(what) + " in data line" + fortran::i4(group_) + " of the EOS data block", ierr,
         herr);
}

}  // namespace vapron
