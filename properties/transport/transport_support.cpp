// The shared steps of the transport section readers.
#include "properties/transport/transport_support.h"

#include <string>

#include "platform/file_units.h"
#include "properties/setup/api.h"

namespace vapron {

// Reads a model section from a file unit in small steps and reports failures through the caller's
// ierr and herr, which are cleared on construction. The steps return whether reading may go on, so
// callers can chain them, and they test ok() before touching the file. Failures pass through
// fail(), which adds the routine name and CAS number to the text.
SectionReader::SectionReader(std::string_view routine, int nread, const CasNumber& hcasno,
                             int& ierr, ErrorText& herr)
    : routine_(routine), nread_(nread), hcasno_(hcasno), ierr_(ierr), herr_(herr) {
  ierr_ = 0;
  herr_.blank();
}

// Returns false in every case, so a step can report and leave in one statement.
bool SectionReader::fail(int number, std::string_view text) {
  ierr_ = number;
  herr_.assign("[" + std::string(routine_) + " error " + std::to_string(number) + "] " +
               std::string(text) + "; CAS no. = " + std::string(hcasno_.full()) +
               message_characters.null_char);
  ERROR_MESSAGE_TIDY(ierr_, herr_);
  return false;
}

// Unit numbers must be positive; zero or a negative number gives kReaderNoFile.
bool SectionReader::usable() {
  if (!ok()) return false;
  if (nread_ > 0) return true;
  return fail(kReaderNoFile, "illegal file specified; nread = " + fortran::i4(nread_));
}

bool SectionReader::read_failed() {
  return fail(kReaderBadLine, "error in file or premature end of file");
}

// A count of zero or less reads nothing.
bool SectionReader::skip(int n) {
  std::string line;
  for (int k = 0; k < n && ok(); ++k)
    if (platform::read_line(nread_, line) != fortran::ReadStatus::ok) return read_failed();
  return ok();
}

bool SectionReader::items(std::initializer_list<fortran::ListItem> list) {
  if (!ok()) return false;
  if (platform::read_list(nread_, std::span(list.begin(), list.size())) !=
      fortran::ReadStatus::ok)
    return read_failed();
  return true;
}

// Takes columns 1 to 3 of the next line; c is unchanged if the read fails.
bool SectionReader::code(ModelCode& c) {
  if (!ok()) return false;
  std::string line;
  if (platform::read_line(nread_, line) != fortran::ReadStatus::ok) return read_failed();
  c.assign(fortran::column_text(line, 1, 3));
  return true;
}

// The file order is tmin, tmax, pmax, dmax, and the chain stops at the first failure.
bool SectionReader::limits(double& tmin, double& tmax, double& pmax, double& dmax) {
  return values(tmin) && values(tmax) && values(pmax) && values(dmax);
}

// Both 0 and capacity itself are accepted.
bool SectionReader::count(int n, int capacity, std::string_view what) {
  if (!ok()) return false;
  if (n >= 0 && n <= capacity) return true;
  return fail(kReaderBadCount, "illegal number of " + std::string(what) + ":" +
                                   fortran::i4(n) + " (at most" + fortran::i4(capacity) + ")");
}

// icomp is used as the index directly, without a range check, so the caller must pass a valid
// slot.
void store_limits(ModelLimits& limits, int icomp, double tmin, double tmax, double pmax,
                  double dmax) {
  limits.tmin[icomp] = tmin;
  limits.tmax[icomp] = tmax;
  limits.pmax[icomp] = pmax;
  limits.dmax[icomp] = dmax;
}

}  // namespace vapron
