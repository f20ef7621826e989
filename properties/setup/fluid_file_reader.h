// Reading the fluid file of one component slot: the header into the component records, then
// every model section handed to the reader of its model.
#pragma once

#include "platform/fixed_text.h"
#include "properties/setup/fluid_file_names.h"
#include "properties/storage.h"

namespace vapron {

// Reads slot icomp from names.name[icomp] (".fld" is added to a name without extension).
// ierr is not reset on entry: a warning of an earlier call stays unless this one reports;
// herr is blanked. Errors 101, 102, 104, 105, 106 and warning -103, under the tag SETUP.
void READ_FLUID_FILE(int icomp, FluidFileNames& names, int& ierr, ErrorText& herr);

}  // namespace vapron
