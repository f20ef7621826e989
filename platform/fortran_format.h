// Fortran-style number editing. Messages, logs and reports of the engine are laid out in the
// fixed fields of Fortran edit descriptors; every number that the system writes goes through
// these routines, and every number read from a fluid or data file comes through the readers.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace vapron::fortran {

// ---- output -------------------------------------------------------------------------------
// Each writer returns exactly w characters, right-aligned; a value that does not fit is w
// asterisks, as a Fortran run-time writes it. Digits are rounded to nearest from the exact
// binary value, an exact decimal tie away from zero; an exact zero has no sign.

std::string format_i(long long value, int w);                 // Iw
std::string format_f(double value, int w, int d);             // Fw.d
// [kP]Ew.d, or [kP]Ew.dEe with exponent_digits e > 0 (stars when the exponent needs more).
std::string format_e(double value, int w, int d, int scale = 0, int exponent_digits = 0);
std::string format_g(double value, int w, int d);             // Gw.d
// Aw: the first w characters of a longer text, a shorter one right-aligned.
std::string format_a(std::string_view text, int w);

// The fields in use across the system.
inline std::string g12_5(double v) { return format_g(v, 12, 5); }
inline std::string g14_7(double v) { return format_g(v, 14, 7); }
inline std::string e11_4(double v) { return format_e(v, 11, 4); }
inline std::string f12_5(double v) { return format_f(v, 12, 5); }
inline std::string e9_3_1p(double v) { return format_e(v, 9, 3, 1); }  // 1PE9.3
inline std::string i3(long long v) { return format_i(v, 3); }
inline std::string i4(long long v) { return format_i(v, 4); }

// ---- input --------------------------------------------------------------------------------

enum class ReadStatus { ok, end_of_file, error };

// One list-directed item: where the value goes. A null value (",,") or a "/" leaves the
// target as it was.
using ListItem = std::variant<double*, int*>;

// Supplies the next record of a sequential read: ok with the record, or end_of_file / error.
class RecordSource {
 public:
  virtual ~RecordSource() = default;
  virtual ReadStatus next(std::string& record) = 0;
};

// List-directed read: values are separated by blanks, tabs or one comma; "r*v" repeats,
// "r*" repeats a null; "/" ends the read; "!" ends the items of a record (the rest is a
// comment). Reals accept E, D or Q exponents in either case. The read continues onto further
// records while items remain; the rest of the last record used is ignored.
ReadStatus read_list(RecordSource& source, std::span<const ListItem> items);
// The same on a single text (an internal read; each line is a record): running out of text is
// end_of_file.
ReadStatus read_list(std::string_view text, std::span<const ListItem> items);

// Characters first_col..first_col+width-1 (1-based) of a record, blank-padded to width when
// the record is shorter.
std::string column_text(std::string_view record, int first_col, int width);

// Formatted numeric fields (Iw, Fw.d) with blanks ignored; an empty field reads as 0; a real
// field without a decimal point has d implied decimals. Anything else is an error.
ReadStatus read_int_field(std::string_view field, int& value);
ReadStatus read_real_field(std::string_view field, int d, double& value);

// The integer part of a real that a file gives where an integer is meant (an exponent, a
// count, a code): false, n unchanged, when the value is not finite or its integer part does
// not fit an int. Every such conversion goes through here; a bare cast would be undefined.
bool integer_part(double value, int& n);

}  // namespace vapron::fortran
