// What every fluid-file section reader of the transport models shares: the refusal of the
// built-in data option, one item per line read from the open file, checks of the term counts
// against the capacity of the tables, and the error texts of these failures.
#pragma once

#include <array>
#include <initializer_list>
#include <string_view>

#include "platform/fixed_text.h"
#include "platform/fortran_format.h"
#include "properties/storage.h"

namespace vapron {

// Error numbers of a section reader (the fluid setup reports any of them as its error 104).
inline constexpr int kReaderNoFile = 101;     // nread <= 0: no built-in data
inline constexpr int kReaderBadLine = 102;    // a value that does not convert, or end of file
inline constexpr int kReaderBadCount = 103;   // a term count outside its table

// One reader's pass over its section. The first failure sets the error pair (tidied) and
// every later step then returns false without reading, so a reader can chain its steps and
// store its data only when all of them succeeded.
class SectionReader {
 public:
  // `routine` names the reader in its messages ("SETCI1").
  SectionReader(std::string_view routine, int nread, const CasNumber& hcasno, int& ierr,
                ErrorText& herr);

  // False with error 101 for nread <= 0. Leaves ierr = 0 and herr blank otherwise.
  bool usable();
  // Skips n whole lines.
  bool skip(int n = 1);
  // The items of one read: values from the next line, continued on further lines when it holds
  // too few; the rest of the last line is dropped.
  bool items(std::initializer_list<fortran::ListItem> list);
  template <class... T>
  bool values(T&... v) {
    return items({fortran::ListItem(&v)...});
  }
  // The first three characters of the next line.
  bool code(ModelCode& c);
  // tmin, tmax, pmax, dmax, one per line.
  bool limits(double& tmin, double& tmax, double& pmax, double& dmax);
  // Refuses a count below 0 or above capacity with error 103; `what` names it ("terms").
  bool count(int n, int capacity, std::string_view what);

  bool ok() const { return ierr_ <= 0; }
  // Reports a failure of the reader's own (number, text without tag); the tag and the CAS
  // number are added.
  bool fail(int number, std::string_view text);

 private:
  bool read_failed();

  std::string_view routine_;
  int nread_;
  const CasNumber& hcasno_;
  int& ierr_;
  ErrorText& herr_;
};

// Stores a section's four limits into slot icomp of a limits record.
void store_limits(ModelLimits& limits, int icomp, double tmin, double tmax, double pmax,
                  double dmax);

}  // namespace vapron
