// Reader of the host program's request file: "name = value" lines naming the fields of the
// option and number records and the host's texts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "cycle/api.h"
#include "cycle/records.h"
#include "platform/fixed_text.h"

namespace vapron {

// The texts of a request, owned; host_texts() lends them to the cycle.
struct RequestTexts {
  std::array<std::string, kCycleComponents> fluid_files;  // fluid_file[1..5]
  std::array<std::int32_t, kCycleComponents> name_lengths{};  // name_length[1..5]
  std::string reference_state;
  std::string compressor_description;
  std::string refrigerant_label;
  std::string note_text;
  std::string base_directory;
  std::string report_title;

  // Views into this record: valid while it lives unchanged.
  CycleHostTexts host_texts() const;
};

// Error numbers of a refused request.
enum RequestError : int {
  kRequestOk = 0,
  kRequestUnreadable = 1,   // file cannot be opened
  kRequestNoEquals = 2,     // line without "="
  kRequestUnknownName = 3,
  kRequestRepeatedName = 4,
  kRequestBadValue = 5,     // not a number, not an integer, out of range, text too long
  kRequestBadIndex = 6,     // index missing, not wanted or outside the array
  kRequestEmpty = 7,        // no field set: an empty file, or only blank and comment lines
};

// Fields not named in the request stay zero (texts empty). On a refusal ierr and herr
// tell why and line is the 1-based number of the refused line (0 for an unreadable file);
// the records then hold what the lines before it set.
struct Request {
  CycleOptions options{};
  CycleInputs inputs{};
  RequestTexts texts;
  int ierr = kRequestOk;
  ErrorText herr;
  int line = 0;
};

// Lines end with "\n" (a "\r" before it is dropped). Blank lines and lines whose first
// non-blank character is "#" are skipped. Array fields are named by a 1-based index,
// "mass_fraction[1]". A text value may be put in double quotes to keep outer blanks. A text
// that sets no field is refused.
Request read_request_text(std::string_view text);
// A folder, a file that cannot be opened or read, and an empty file are refused by name.
Request read_request_file(const std::string& path);

// The request as a request file that reads back to the same records and texts: one line per
// field that is not zero (or empty), numbers in their shortest exact form, texts quoted.
// False, with error set, for a text that holds a line end.
bool request_text(const Request& request, std::string& text, std::string& error);
// The same written to path (created or replaced).
bool write_request_file(const std::string& path, const Request& request, std::string& error);

}  // namespace vapron
