// Opening the engine's input files by the folder search.
#pragma once

#include <string_view>

#include "platform/fixed_text.h"

namespace vapron {

// Where a file name came from: the host names its files itself (opening them is the job); a
// name written inside a fluid or mixture file must stay within the searched folders.
enum class NameOrigin { host, data_file };

// A name from inside a data file: not absolute, no drive letter, no "..".
bool file_reference_is_safe(std::string_view name);

// The folder search behind OPEN_FLUID_FILE; a data-file name that is not safe is refused with
// ierr = 101 before any attempt.
void open_input_file(int& unit, PathText& name, int kind, NameOrigin origin, int& ierr,
                     ErrorText& herr);

}  // namespace vapron
