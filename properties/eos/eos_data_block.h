// Reading the data block of an equation-of-state section. The pure-fluid models share the
// first twelve groups of their blocks; every group starts on a new line, and whatever follows
// its last value is a comment.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/fixed_text.h"
#include "platform/fortran_format.h"

namespace vapron {

// Groups 1 to 12: limits, ideal-gas model code, molar mass, triple point, normal boiling
// point, acentric factor and the critical point.
struct EosBlockHead {
  double tmin = 0.0, tmax = 0.0, pmax = 0.0, dmax = 0.0;
  ModelCode cp0_code;
  double molar_mass = 0.0, ttp = 0.0, ptp = 0.0, dtp = 0.0, tnbp = 0.0, accen = 0.0;
  double tc = 0.0, pc = 0.0, dc = 0.0;
};

// Reads the groups of one block in order from an open unit and remembers the first failure,
// so that the reader can report where its block ended or held something that is no number.
class EosBlockReader {
 public:
  EosBlockReader(int unit, std::string_view routine) : unit_(unit), routine_(routine) {}

  // The values of the next group; targets keep their values on a failure.
  bool values(std::initializer_list<fortran::ListItem> items);
  // The first three characters of the next line, blank-padded.
  bool code(ModelCode& code);
  // The whole next line (false, text unchanged, when it does not fit).
  bool line(PathText& text);
  bool head(EosBlockHead& head);

  // ierr = 1 and the failure, as "[ROUTINE error 1] <what> in data line N of the EOS data
  // block", tidied.
  void report_failure(int& ierr, ErrorText& herr) const;
  // ierr = 1 and "[ROUTINE error 1] " + text, tidied.
  void report(std::string_view text, int& ierr, ErrorText& herr) const;

 private:
  bool next_group(fortran::ReadStatus status);

  int unit_;
  std::string routine_;
  int group_ = 0;
  fortran::ReadStatus failure_ = fortran::ReadStatus::ok;
};

}  // namespace vapron
