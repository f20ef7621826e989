#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fortran_format.h"
#include "properties/api.h"
#include "properties/eos/feq_model.h"
#include "properties/setup/fluid_file_reader.h"
#include "properties/setup/setup_services.h"
#include "properties/storage.h"
#include "tests/properties/setup_support.h"

namespace vapron {
namespace {

using setup_test::fixture;
using setup_test::opening_error;
using setup_test::OpenLog;

struct ReadResult {
  int ierr = 0;
  std::string herr;
};

// Reads `path` into `slot` as SETUP would for a pure fluid whose models are `eos`.
class ReadSlot : public testing::Test {
 protected:
  void SetUp() override {
    setup_services() = {};
    component_selection.nc = 1;
    component_selection.preset_pure_index = 0;
    eos_model_codes.heos.assign(KDV);
    for (ModelCodeTable* t : {&viscosity_codes, &conductivity_codes, &melting_codes,
                              &dv_ancillary_codes, &surface_tension_codes}) {
      t->mixture_code.assign(KDV);
      t->code.fill(ModelCode(KDV));
    }
    user_calculation_data = {};
  }
  void TearDown() override { setup_services() = installed_; }

  const SetupServices installed_ = setup_services();

  ReadResult read(int slot, const std::string& path, std::string_view eos = KDV) {
    eos_model_codes.eos_code[slot].assign(eos);
    eos_model_codes.cp0_code[slot].assign(KDV);
    names_.reset();
    names_.name[slot].assign(path);
    ReadResult r;
    ErrorText herr("not blank");
    READ_FLUID_FILE(slot, names_, r.ierr, herr);
    r.herr = std::string(herr.message());
    return r;
  }

  FluidFileNames names_;
};

TEST_F(ReadSlot, StoresTheHeaderAndItsTags) {
  const std::string path = fixture("toy.fld");
  const ReadResult r = read(1, path);
  ASSERT_EQ(r.ierr, 0) << r.herr;
  const ComponentHeaderTexts& h = component_header_texts;
  // Everything from the first "!" of line 1 on is blanked; the short name keeps 12 characters.
  EXPECT_EQ(h.short_name[1].full(), "Toy gas     ");
  EXPECT_EQ(component_cas_numbers.cas_number[1].full(), "123-45-6    ");
  EXPECT_EQ(h.long_name[1].view(), "toy gas for the reader tests");
  EXPECT_EQ(h.chemical_formula[1].view(), "C2H6");
  EXPECT_EQ(h.hinpnme[1].view(), path);
  EXPECT_EQ(h.family_text[1].view(), "light hydrocarbons");
  EXPECT_EQ(h.heat_of_formation[1], -84.0);
  EXPECT_EQ(component_constants.dipole[1], 0.07);
  EXPECT_EQ(fluid_file_versions.file_version[1], 8.1);
  // "OTH" is followed by its state, which may run over two lines.
  EXPECT_EQ(reference_states.reference_code[1], "OTH");
  const UserDefinedReferenceStates& u = user_defined_reference_states;
  EXPECT_EQ(u.t0[1], 298.15);
  EXPECT_EQ(u.p0[1], 101.325);
  EXPECT_EQ(u.h0[1], 1500.0);
  EXPECT_EQ(u.s0[1], 12.5);
  // The user-defined calculation block.
  const UserCalculationData& c = user_calculation_data;
  EXPECT_EQ(c.user_calc_enabled[1], 1);
  ASSERT_EQ(c.user_coefficient_count[1], 2);
  EXPECT_EQ(c.user_coefficients[1][0], 4.5);
  EXPECT_EQ(c.user_coefficients[1][1], 6.5);
  EXPECT_EQ(c.user_coefficients[1][2], 7.5);
  // Descriptions are the model code followed by the text of the model line.
  EXPECT_EQ(model_descriptions[DescriptionKind::eos][1].message(),
            "FEQ  one-term Helmholtz equation (reducing temperature 300.0 K)");
  EXPECT_EQ(model_descriptions[DescriptionKind::cp0][1].message(),
            "CPP  constant ideal-gas heat capacity");
}

TEST_F(ReadSlot, FileWithoutTagsHasNoFamilyAndNoHeatOfFormation) {
  component_header_texts.family_text[1].assign("left over");
  component_header_texts.heat_of_formation[1] = 5.0;
  ASSERT_EQ(read(1, fixture("plain.fld")).ierr, 0);
  EXPECT_TRUE(component_header_texts.family_text[1].is_blank());
  EXPECT_EQ(component_header_texts.heat_of_formation[1], -1.0);
}

// The default section ("#") serves a slot that asks for the default; an alternative ("@") only
// a slot that names its code; a second default section is never read; a slot that asks for
// FEK in a file without one is read again with FEQ.
TEST_F(ReadSlot, EquationOfStateSectionBySlotRequest) {
  struct Case {
    const char* file;
    const char* requested;
    const char* installed;
    double reducing_temperature;
    int opens;
  };
  const Case cases[] = {
      {"toy.fld", "KDV", "FEQ", 300.0, 1},
      {"toy.fld", "FEK", "FEK", 310.0, 1},
      {"plain.fld", "FEK", "FEQ", 300.0, 2},
      {"plain.fld", "FEQ", "FEQ", 300.0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " with " + c.requested);
    reducing_parameters.tz[1] = 0.0;
    OpenLog log;
    const ReadResult r = read(1, fixture(c.file), c.requested);
    EXPECT_EQ(r.ierr, 0) << r.herr;
    EXPECT_EQ(eos_model_codes.eos_code[1], c.installed);
    EXPECT_EQ(eos_model_codes.heos, "FEQ");
    EXPECT_EQ(reducing_parameters.tz[1], c.reducing_temperature);
    EXPECT_EQ(log.opened(c.file), c.opens);
  }
}

// Phase-boundary and ancillary sections are read from default sections only, in either case
// of the keyword; a reader starts on the section's first data line.
struct BoundaryCall {
  int slot;
  std::string first_line;
};
std::vector<BoundaryCall> melting_calls, dv_calls;

void record_call(std::vector<BoundaryCall>& calls, int nread, int icomp, int& ierr) {
  std::string line;
  platform::read_line(nread, line);
  calls.push_back({icomp, line});
  ierr = 0;
}
void fake_melting(int nread, int icomp, int& ierr, ErrorText&) {
  record_call(melting_calls, nread, icomp, ierr);
}
void fake_dv(int nread, int icomp, int& ierr, ErrorText&) {
  record_call(dv_calls, nread, icomp, ierr);
}

TEST_F(ReadSlot, BoundarySectionsComeFromDefaultSections) {
  melting_calls.clear();
  dv_calls.clear();
  setup_services().melting_line = fake_melting;
  setup_services().dv_ancillary = fake_dv;
  ASSERT_EQ(read(1, fixture("toy.fld")).ierr, 0);
  ASSERT_EQ(melting_calls.size(), 1u);
  EXPECT_EQ(melting_calls[0].slot, 1);
  EXPECT_EQ(melting_calls[0].first_line, "melting line data (default section)");
  EXPECT_EQ(melting_codes.mixture_code, "ML1");
  EXPECT_EQ(melting_codes.code[1], "ML1");
  EXPECT_EQ(model_descriptions[DescriptionKind::mlt][1].message(), "ML1  default melting line");
  ASSERT_EQ(dv_calls.size(), 1u);
  EXPECT_EQ(dv_calls[0].first_line, "vapour density data");
  EXPECT_EQ(dv_ancillary_codes.code[1], "DV3");
}

TEST_F(ReadSlot, SectionsOfModelsNotBuiltArePassedOver) {
  model_descriptions[DescriptionKind::mlt][1].assign("NUL");
  const ReadResult r = read(1, fixture("toy.fld"));
  EXPECT_EQ(r.ierr, 0) << r.herr;
  EXPECT_EQ(melting_codes.code[1], KDV);
  EXPECT_EQ(dv_ancillary_codes.code[1], KDV);
  EXPECT_EQ(model_descriptions[DescriptionKind::mlt][1].view(), "NUL");
}

TEST_F(ReadSlot, ReportsBadFiles) {
  struct Case {
    const char* file;
    int slot;
    int ierr;
    std::string herr;  // whole message, or its beginning when `prefix`
    bool prefix = false;
  };
  const std::string no_eos = fixture("no_eos.fld");
  const Case cases[] = {
      {"missing.fld", 1, 101, opening_error(1, fixture("missing.fld"))},
      {"no_end.fld", 1, 102,
       "[SETUP error 102] error in file or premature end of file for component #  1."},
      {"truncated.fld", 1, 102,
       "[SETUP error 102] error in file or premature end of file for component #  1."},
      {"unknown_model.fld", 1, -103,
       "[SETUP warning -103] unknown model (XYZ) encountered in file for component #  1."},
      {"bad_feq.fld", 1, 104,
       "[SETUP error 104] Error in setup of (FEQ) model for component #  1:  [SETFEQ error", true},
      {"no_eos.fld", 1, 105,
       "[SETUP error 105] selected equation of state not found for component #  1:  " + no_eos},
      {"feq_only.fld", -21, 106,
       "[SETUP error 106] ideal gas heat capacity equation not found for component #-21."},
      // Only the mixture's reference fluids need their ideal-gas section here.
      {"feq_only.fld", 1, 0, ""},
      // An exponent that no int holds is refused, not cast.
      {"feq_exponent.fld", 1, 104,
       "[SETUP error 104] Error in setup of (FEQ) model for component #  1:  [SETFEQ error 1] "
       "exponent of special term   1 out of integer range: l = 0.10000E+12"},
      // Ideal-gas terms without a value at any temperature are refused at setup.
      {"ph0_planck_sign.fld", 1, 104,
       "[SETUP error 104] Error in setup of (PH0) model for component #  1:  [SETPH0 error 101] "
       "Planck-Einstein exponent of term   4 gives no value at any temperature:  2.5000"},
      {"cpp_planck_zero.fld", 1, 104,
       "[SETUP error 104] Error in setup of (CPP) model for component #  1:  [SETCPP error 101] "
       "Planck-Einstein temperature of term   2 gives no value at any temperature:  0.0000"},
      // A count beyond the table is refused, never stored.
      {"un_many.fld", 1, 104,
       "[SETUP error 104] Error in setup of (UNI) model for component #  1:  illegal number of "
       "coefficients in user-defined calculation block; n =  11 (at most 10)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const ReadResult r = read(c.slot, fixture(c.file));
    EXPECT_EQ(r.ierr, c.ierr);
    if (c.prefix)
      EXPECT_TRUE(r.herr.starts_with(c.herr)) << r.herr;
    else
      EXPECT_EQ(r.herr, c.herr);
  }
  EXPECT_EQ(user_calculation_data.user_coefficient_count[1], 0);
}

// The built-in data set holds no fluid: a requested model's reader refuses the name, and a
// slot that no reader looked at has no equation of state.
TEST_F(ReadSlot, BuiltInDataHoldNoFluid) {
  struct Case {
    const char* requested;
    int ierr;
    std::string herr;
  };
  const Case cases[] = {
      {"FEQ", 104,
       "[SETUP error 104] Error in setup of (FEQ) model for component #  1:  [SETFEQ error] "
       "fluid input to SETFEQ not found"},
      {"KDV", 105,
       "[SETUP error 105] selected equation of state not found for component #  1:  "
       "BDATA:000074-84-0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    eos_model_codes.heos.assign(c.requested);
    const ReadResult r = read(1, "BDATA:000074-84-0", c.requested);
    EXPECT_EQ(r.ierr, c.ierr);
    EXPECT_EQ(r.herr, c.herr);
    EXPECT_EQ(component_cas_numbers.cas_number[1].full(), "000074-84-0 ");
  }
}

// ".fld" goes after a name without any "."; a name without room for it in its 255 characters
// is refused before any open is tried.
TEST_F(ReadSlot, ExtensionIsAddedOnlyWhereItFits) {
  struct Case {
    std::string name;
    int ierr;
    bool attempted;
    std::string first_attempt_ends_with;
  };
  const Case cases[] = {
      {fixture("plain"), 0, true, "setup/plain.fld"},
      {fixture("./plain"), 101, true, "/plain"},
      {std::string(251, 'a'), 101, true, std::string(251, 'a') + ".fld"},
      {std::string(252, 'a'), 101, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 60));
    OpenLog log;
    const ReadResult r = read(1, c.name);
    EXPECT_EQ(r.ierr, c.ierr);
    EXPECT_EQ(!log.attempts().empty(), c.attempted);
    if (c.attempted) {
      EXPECT_TRUE(log.attempts().front().path.ends_with(c.first_attempt_ends_with))
          << log.attempts().front().path;
    }
  }
}

}  // namespace
}  // namespace vapron
