// The file names of a setup by slot, as the fluid-file reader and the section dispatcher
// fill them in.
#pragma once

#include "platform/fixed_text.h"
#include "properties/storage.h"

namespace vapron {

// The file names of a setup by slot. A name that a fluid file gives for a reference fluid is
// refused when it could leave the searched folders (absolute, a drive, "..") or no longer
// fits its field once the component's folder is put in front: loading it fails as a file that
// cannot be opened.
struct FluidFileNames {
  SlotArray<PathText> name{PathText("NUL")};
  SlotArray<bool> refused{false};

  void reset() {
    name.fill(PathText("NUL"));
    refused.fill(false);
  }
};

// Stores in `slot` the reference-fluid name `raw` as a fluid file gave it, with the folder of
// `component_path` in front.
void set_reference_fluid_name(FluidFileNames& names, int slot, const PathText& component_path,
                              const PathText& raw);

}  // namespace vapron
