// Fluids of our library in the equation-of-state tests. Other tests of the same program read
// scratch blocks into slot 1 behind the setup's back, so every setup here reads its files.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "properties/storage.h"
#include "tests/properties/eos/data_block_files.h"
#include "tests/properties/setup_support.h"

namespace vapron::eos_test {

inline constexpr std::array<double, kMaxComponents> kPure = {1.0};

// The file of a fluid as the check tables name it.
inline std::string library_file(std::string_view fluid) {
  return setup_test::fluid((fluid == "dodecane" ? std::string("c12") : std::string(fluid)) +
                           ".fld");
}

inline bool set_up_fluids(std::initializer_list<std::string_view> fluids) {
  std::array<std::string, kMaxComponents> files;
  std::size_t n = 0;
  for (std::string_view f : fluids) files[n++] = library_file(f);
  setup_cache.saved_file_names.fill(PathText("NUL"));
  setup_test::Result r;
  switch (n) {
    case 1:
      r = setup_test::setup({files[0]}, "NA");
      break;
    case 2:
      r = setup_test::setup({files[0], files[1]}, "NA");
      break;
    default:
      ADD_FAILURE() << "one or two fluids";
      return false;
  }
  EXPECT_EQ(r.ierr, 0) << files[0] << ": " << r.herr;
  return r.ierr == 0;
}

// A test that reads scratch blocks into slot 1: the next setup reads its files again, and the
// whole-fluid model is no longer the one set for the block.
class ScratchSlot : public DataBlocks {
 protected:
  void TearDown() override {
    setup_cache.saved_file_names.fill(PathText("NUL"));
    eos_model_codes.heos.assign("FEQ");
    DataBlocks::TearDown();
  }
  // The made-up 32-term BWR fluid of the fixtures (Tc = 380 K, Dc = 5 mol/L) as the whole
  // fluid.
  void load_bwr_fluid() {
    component_selection.nc = 1;
    component_selection.preset_pure_index = 0;
    component_constants.pcrit[1] = 4200.0;  // from the fluid-file header
    const ReadOutcome out = read(SETBWR, data_file("bwr_fixture.dat"), 1);
    ASSERT_EQ(out.ierr, 0) << out.message;
    eos_model_codes.heos.assign("BWR");
    eos_model_codes.eos_code[1].assign("BWR");
  }
};

}  // namespace vapron::eos_test
