// File units: the engine opens, reads, writes and closes text files by unit number, as its
// file formats were laid out for. A table per thread maps each open unit to its stream, so the
// units of one thread are unknown to the others. Opening never ends the process; every failure
// comes back to the caller.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/fortran_format.h"

namespace vapron::platform {

using fortran::ReadStatus;

inline constexpr int kFirstFreeUnit = 12;

// A host or file path as the platform opens it: the text up to a NUL without trailing blanks,
// with "\" read as "/". Empty when the path names a drive-letter folder ("c:\..."), which
// never exists here.
std::string native_path(std::string_view path);

bool unit_is_open(int unit);
// The first unit from `from` on that is not open.
int first_free_unit(int from = kFirstFreeUnit);

// Opens an existing regular file for reading. False when it does not exist, is no regular file
// or the unit is in use.
bool open_existing(int unit, std::string_view path);
// Creates (or empties) a file for writing.
bool open_new(int unit, std::string_view path);
// Opens a file for writing at its end, creating it when missing.
bool open_append(int unit, std::string_view path);
// Deletes the file at path, so that it can be created afresh. A folder (or a link to one)
// is never removed. True when nothing is left by that name.
bool remove_file(std::string_view path);

// Reads the next whole line, with a trailing carriage return removed.
ReadStatus read_line(int unit, std::string& line);
// List-directed read from the unit's next records.
ReadStatus read_list(int unit, std::span<const fortran::ListItem> items);
bool write_line(int unit, std::string_view line);

bool rewind(int unit);
// True at end of file: the next read_line would report end_of_file.
bool at_end(int unit);
bool close(int unit);
void close_all();

// Observes every open attempt of the calling thread (tests use it to see the order of a
// search); returns the previous observer.
using OpenObserver = void (*)(std::string_view path, bool opened);
OpenObserver set_open_observer(OpenObserver observer);

}  // namespace vapron::platform
