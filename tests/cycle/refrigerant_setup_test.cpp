// The refrigerant set-up of a run: designations, fluid paths, SETUP and the critical point,
// and the refusals that must end a run before it computes on the previous fluid.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "cycle/api.h"
#include "cycle/records.h"
#include "properties/api.h"
#include "properties/storage.h"
#include "tests/properties/setup_support.h"

namespace vapron {
namespace {

// The project folder, whose "fluids" folder holds the fluid files.
std::string project_folder() {
  // The cut is at the last slash, so a macro value of "/a/vapron/fluids" gives "/a/vapron".
  // Without a slash rfind returns npos and the whole text comes back; with a trailing slash only
  // that slash is lost.
  std::string f = VAPRON_FLUIDS;
  return f.substr(0, f.rfind('/'));
}

// Fills the shared records that LOAD_REFRIGERANT reads, for one pure component. The records
// outlive a test, so each test stages before it loads, and one that wants a different length or
// count must change it after this call.
void stage(const std::string& base, const std::string& name) {
  setup_test::no_pending_requests();
  run_paths.base_directory.assign(base);
  // This is the length of the argument, not of what the field holds, so for an overlong base it
  // can exceed the field.
  run_paths.base_directory_length = static_cast<std::int32_t>(base.size());
  input_staging.component_names[0].assign(name);
  input_staging.component_name_lengths[0] = static_cast<std::int32_t>(name.size());
  // The short name takes at most 12 characters: "nosuchfluid.fld" becomes "nosuchfluid.".
  input_staging.short_names[0].assign(name.substr(0, 12));
  input_staging.reference_state_code.assign("DEF");
  // Clears fractions left by an earlier set-up, so that the single 1.0 is the whole composition.
  input_staging.mass_fractions.fill(0.0);
  input_staging.mass_fractions[0] = 1.0;
  component_selection.nc = 1;
}

TEST(RefrigerantDesignations, TranslatesInOrderAndCapitalises) {
  struct Case {
    const char* in;
    const char* fixed_in;
    const char* out;
  };
  // The input array is itself corrected: "r744.fld" must come back as "R744.fld". "R1270.x"
  // translates despite its extension, while "R7440" must not be taken for R744. A name without a
  // translation passes through with its extension's case kept.
  const Case cases[] = {{"r744.fld", "R744.fld", "CO2.FLD"},
                        {"R600a.fld", "R600a.fld", "ISOBUTAN.FLD"},
                        {"R600.fld", "R600.fld", "BUTANE.FLD"},
                        {"R50.fld", "R50.fld", "METHANE.FLD"},
                        {"R1270.x", "R1270.x", "PROPYLEN.FLD"},
                        {"r134a.fld", "R134a.fld", "R134a.fld"},
                        {"R7440", "R7440", "R7440"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::array<CycleName12, 2> in{CycleName12(c.in), CycleName12("r22")};
    std::array<CycleName12, 2> out;
    TRANSLATE_REFRIGERANT_DESIGNATIONS(1, in.data(), out.data());
    EXPECT_EQ(in[0].view(), c.fixed_in);
    EXPECT_EQ(out[0].view(), c.out);
    EXPECT_EQ(in[1].view(), "r22");  // beyond nc: untouched
    EXPECT_TRUE(out[1].is_blank());
  }
}

struct PureCase {
  const char* file;
  double tc, pc, dc, molar_mass;  // published critical points, K, kPa, mol/L; g/mol
};

class RefrigerantLoad : public ::testing::TestWithParam<PureCase> {};

TEST_P(RefrigerantLoad, StoresTheEngineCriticalPoint) {
  const PureCase& c = GetParam();
  stage(project_folder(), c.file);
  CycleArguments args;
  // Starts at a value that is neither success nor a positive error, so the zero checked below must
  // have been written by the load.
  int ierr = -5;
  ErrorText herr;
  // Stops here on failure, as the checks below would otherwise read records that no successful
  // load has filled.
  ASSERT_EQ(LOAD_REFRIGERANT(args, ierr, herr), 1) << herr.view();
  EXPECT_EQ(ierr, 0) << herr.view();
  EXPECT_EQ(input_staging.fluid_paths[0].view(), project_folder() + "/fluids/" + c.file);
  EXPECT_EQ(input_staging.mixing_path.view(), project_folder() + "/fluids/HMX.bnc");
  EXPECT_DOUBLE_EQ(input_staging.mole_fractions[0], 1.0);
  EXPECT_NEAR(args.molar_mass, c.molar_mass, 0.01);

  STORE_CRITICAL_POINT(ierr, herr);
  EXPECT_EQ(ierr, 0);
  double tc = 0, pc = 0, dc = 0;
  int e = 0;
  ErrorText h;
  // Asks the engine again at the staged composition. The stored values must equal these exactly;
  // the published ones are compared within tolerances, so for CO2 any pressure from 7375.3 to
  // 7379.3 kPa passes.
  CRITICAL_PARAMETERS(input_staging.mole_fractions.data(), tc, pc, dc, e, h);
  const CriticalPointData& cp = critical_point_data;
  EXPECT_EQ(cp.critical_temperature, tc);
  EXPECT_EQ(cp.critical_pressure, pc);
  EXPECT_EQ(cp.critical_density, dc);
  EXPECT_DOUBLE_EQ(cp.critical_volume * cp.critical_density, 1.0);
  EXPECT_NEAR(cp.critical_temperature, c.tc, 0.05);
  EXPECT_NEAR(cp.critical_pressure, c.pc, 2.0);
  EXPECT_NEAR(cp.critical_density, c.dc, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Fluids, RefrigerantLoad,
                         ::testing::Values(PureCase{"r134a.fld", 374.21, 4059.28, 5.0176, 102.032},
                                           PureCase{"co2.fld", 304.1282, 7377.3, 10.6249,
                                                    44.0098}));

// Each refusal follows a good R134a load: the run must end and find no R134a critical point.
TEST(RefrigerantLoadRefused, MissingFileAndOverlongPathEndTheRun) {
  struct Case {
    const char* what;
    std::string base, name;
  };
  const Case cases[] = {{"missing file", project_folder(), "nosuchfluid.fld"},
                        {"path over 255", project_folder() + "/" + std::string(230, 'd'),
                         "r134a.fld"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CycleArguments args;
    int ierr = 0;
    ErrorText herr;
    stage(project_folder(), "r134a.fld");
    ASSERT_EQ(LOAD_REFRIGERANT(args, ierr, herr), 1) << herr.view();
    STORE_CRITICAL_POINT(ierr, herr);
    // Shows that a real critical point is in the record (about 374 K for R134a), without which the
    // zeros expected after the refusal would prove nothing.
    ASSERT_GT(critical_point_data.critical_temperature, 300.0);

    stage(c.base, c.name);
    EXPECT_EQ(LOAD_REFRIGERANT(args, ierr, herr), 0);
    EXPECT_GT(ierr, 0);
    EXPECT_FALSE(herr.is_blank());
    // The error code must reach both the caller's argument and the shared record.
    EXPECT_EQ(input_staging.ierr, ierr);
    // STORE_CRITICAL_POINT is not called after the refusal, so the refused load itself must have
    // cleared these values.
    EXPECT_EQ(critical_point_data.critical_temperature, 0.0);
    EXPECT_EQ(critical_point_data.critical_density, 0.0);
  }
}

TEST(RefrigerantLoadRefused, OverlongPathIsNotCut) {
  // A base of the field's full 240 characters: with "/fluids/r134a.fld" the path passes 255
  // wherever the project lies.
  const std::string base = "/" + std::string(239, 'd');
  stage(base, "r134a.fld");
  CycleArguments args;
  int ierr = 0;
  ErrorText herr;
  EXPECT_EQ(LOAD_REFRIGERANT(args, ierr, herr), 0);
  // A refused path leaves the field blank rather than holding its first 255 characters, which
  // could name another file.
  EXPECT_TRUE(input_staging.fluid_paths[0].is_blank());
}

TEST(RefrigerantLoadPaths, BaseLengthsOutsideTheTextKeepTheFluidsFolderOutOfTheRoot) {
  // No folder (length 0 or below) is the current folder, never "/fluids"; a length beyond
  // the text does not bring the field's padding into the path.
  struct Case {
    std::int32_t length;
    std::string expected;
  };
  const std::string base = project_folder();
  const Case cases[] = {{0, "fluids/r134a.fld"},
                        {-3, "fluids/r134a.fld"},
                        {240, base + "/fluids/r134a.fld"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    stage(base, "r134a.fld");
    // Must follow stage, which sets the true length.
    run_paths.base_directory_length = c.length;
    CycleArguments args;
    int ierr = 0;
    ErrorText herr;
    // The result is not checked, because whether a relative path opens depends on the folder the
    // test runs in; only the path built matters here.
    LOAD_REFRIGERANT(args, ierr, herr);
    EXPECT_EQ(input_staging.fluid_paths[0].view(), c.expected);
  }
}

TEST(RefrigerantLoadRefused, ComponentCountOutsideTheHostRange) {
  for (int nc : {0, 6}) {
    SCOPED_TRACE(nc);
    stage(project_folder(), "r134a.fld");
    // Overrides the count of 1 from stage; the rest of the set-up is the one that loads, so the
    // count alone causes the refusal.
    component_selection.nc = nc;
    CycleArguments args;
    int ierr = 0;
    ErrorText herr;
    EXPECT_EQ(LOAD_REFRIGERANT(args, ierr, herr), 0);
    EXPECT_EQ(ierr, 1);
  }
}

}  // namespace
}  // namespace vapron
