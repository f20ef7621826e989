#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "properties/api.h"
#include "properties/saturation/phase_envelope.h"
#include "properties/saturation/saturation_cache.h"
#include "properties/setup/reference_state.h"
#include "properties/setup/setup_services.h"
#include "properties/storage.h"
#include "tests/properties/setup_support.h"

namespace vapron {
namespace {

using setup_test::fixture;
using setup_test::fluid;
using setup_test::OpenLog;
using setup_test::opening_error;
using setup_test::setup;

class Setup : public testing::Test {
 protected:
  void SetUp() override {
    setup_services() = setup_test::readers_that_skip();
    SET_FLUID_FOLDER("");
    component_selection.preset_pure_index = 0;
    setup_test::no_pending_requests();
  }
  // The next test program step finds the tables as installed.
  void TearDown() override { setup_services() = installed_; }

  const SetupServices installed_ = setup_services();
};

// A section reader that is missing from the tables is an error of its own, not a section
// passed over in silence (which left a fluid without its transport equations).
TEST_F(Setup, MissingSectionReaderIsRefused) {
  setup_services() = installed_;
  EXPECT_TRUE(missing_model_reader().empty());
  ASSERT_EQ(setup({fluid("r134a.fld")}).ierr, 0);
  setup_services().viscosity[1] = nullptr;
  const setup_test::Result r = setup({fluid("r32.fld")});
  EXPECT_EQ(r.ierr, 107);
  EXPECT_EQ(r.herr,
            "[SETUP error 107] the reader of VS1 viscosity sections is not installed in this "
            "build of the library");
  setup_services().viscosity[1] = installed_.viscosity[1];
  EXPECT_EQ(setup({fluid("r32.fld")}).ierr, 0);
}

// An equation of state whose reader a build lacks: a file whose slot asks for it is refused
// with that reason, not with "not found".
TEST_F(Setup, EquationWithoutReaderIsRefused) {
  setup_services().ecs_eos = nullptr;
  const setup_test::Result r = setup({fixture("ecs.fld")});
  EXPECT_EQ(r.ierr, 107);
  EXPECT_EQ(r.herr,
            "[SETUP error 107] the reader of ECS equation-of-state sections is not installed in "
            "this build of the library (component #  1).");
}

TEST_F(Setup, VersionQuery) {
  ModelCode hrf("DEF");
  int ierr = 0;
  ErrorText herr;
  std::array<PathText, kMaxComponents> names;
  SETUP(-1, names, PathText("anything"), hrf, ierr, herr);
  EXPECT_EQ(ierr, 91112);
  EXPECT_EQ(herr.full(), ErrorText("9.1.1.12").full());
}

// A call for the setup in effect opens no file and keeps what the routines remember; any change
// of the arguments reads again.
TEST_F(Setup, RepeatedSetupReadsNoFile) {
  const std::string plain = fixture("plain.fld");
  ASSERT_EQ(setup({plain}).ierr, 0);
  struct Case {
    const char* change;
    std::string file, hrf, hfmix;
    bool reads;
  };
  const Case cases[] = {
      {"nothing", plain, "DEF", setup_test::mixing_file(), false},
      {"reference state", plain, "NA", setup_test::mixing_file(), true},
      {"mixing-parameter file", plain, "NA", "other.bnc", true},
      {"fluid file", fixture("toy.fld"), "NA", "other.bnc", true},
      {"nothing again", fixture("toy.fld"), "NA", "other.bnc", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    OpenLog log;
    saturation_call_cache->satt_cache_valid = kTrue;
    const setup_test::Result r = setup({c.file}, c.hrf, c.hfmix);
    EXPECT_EQ(r.ierr, 0) << r.herr;
    EXPECT_EQ(r.herr, "");
    EXPECT_EQ(log.opened() > 0, c.reads);
    EXPECT_EQ(saturation_call_cache->satt_cache_valid == kTrue, !c.reads);
  }
}

// A caller may set the component count itself (the cycle does, before its SETUP). A setup
// of fewer components in between leaves the file names of the upper slots from the one
// before; with the count set by hand they must not pass for loaded fluids.
TEST_F(Setup, FewerComponentsInBetweenAreReadAgain) {
  const std::string r32 = fluid("r32.fld"), r125 = fluid("r125.fld"), r134a = fluid("r134a.fld");
  ASSERT_EQ(setup({r125, fluid("r143a.fld"), r134a}).ierr, 0);
  ASSERT_EQ(setup({r32, r125}).ierr, 0);
  ASSERT_TRUE(SET_COMPONENT_COUNT(3));
  OpenLog log;
  const setup_test::Result r = setup({r32, r125, r134a});
  EXPECT_EQ(r.ierr, 0) << r.herr;
  EXPECT_GT(log.opened(), 0);
  EXPECT_EQ(eos_model_codes.eos_code[3], "FEQ");
}

// A SETMOD request applies to the next setup; the one after it reads again with the
// defaults; only the third identical call stands.
TEST_F(Setup, ModelRequestAppliesToTheNextSetupOnly) {
  const std::string toy = fixture("toy.fld");
  ASSERT_EQ(setup({toy}).ierr, 0);
  std::array<ModelCode, kMaxComponents> hcomp;
  hcomp.fill(ModelCode("FEK"));
  int ierr = 0;
  ErrorText herr;
  SETMOD(1, ModelCode("EOS"), ModelCode("HMX"), hcomp, ierr, herr);
  ASSERT_EQ(ierr, 0);
  const struct {
    bool reads;
    const char* eos;
    double tz;
  } expected[] = {{true, "FEK", 310.0}, {true, "FEQ", 300.0}, {false, "FEQ", 300.0}};
  for (const auto& e : expected) {
    OpenLog log;
    EXPECT_EQ(setup({toy}).ierr, 0);
    EXPECT_EQ(log.opened() > 0, e.reads);
    EXPECT_EQ(eos_model_codes.eos_code[1], e.eos);
    EXPECT_EQ(reducing_parameters.tz[1], e.tz);
  }
}

// A setup that failed part-way is never taken for the setup in effect.
TEST_F(Setup, FailedSetupIsReadAgain) {
  struct Case {
    std::vector<std::string> files;
    int ierr;
  };
  const Case cases[] = {
      {{fixture("bad_feq.fld")}, 104},
      // The mixture's reference fluids are missing from the first component's folder.
      {{fixture("plain.fld"), fixture("toy.fld")}, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files[0]);
    ASSERT_EQ(setup({fixture("plain.fld")}).ierr, 0);
    for (int attempt = 0; attempt < 2; ++attempt) {
      OpenLog log;
      const setup_test::Result r =
          c.files.size() == 1 ? setup({c.files[0]}) : setup({c.files[0], c.files[1]});
      EXPECT_EQ(r.ierr, c.ierr) << r.herr;
      EXPECT_GT(log.opened(), 0);
    }
    // The records no longer hold the earlier setup either.
    OpenLog log;
    EXPECT_EQ(setup({fixture("plain.fld")}).ierr, 0);
    EXPECT_GT(log.opened(), 0);
  }
}

TEST_F(Setup, MixtureReferenceFluidsComeFromTheFirstComponentsFolder) {
  const setup_test::Result r = setup({fluid("r32.fld"), fluid("r125.fld")});
  ASSERT_EQ(r.ierr, 0) << r.herr;
  EXPECT_EQ(component_selection.nc, 2);
  EXPECT_EQ(eos_model_codes.heos, "HMX");
  EXPECT_EQ(viscosity_codes.mixture_code, "ECS");
  EXPECT_EQ(surface_tension_codes.mixture_code, "STH");
  EXPECT_EQ(dielectric_codes.mixture_code, "DEM");
  const std::pair<int, const char*> references[] = {
      {0, "nitrogen.fld"}, {-21, "propane.fld"}, {-22, "c12.fld"}, {-23, "r134a.fld"}};
  for (const auto& [slot, file] : references)
    EXPECT_EQ(component_header_texts.hinpnme[slot].view(), fluid(file)) << slot;

  const setup_test::Result missing = setup({fixture("plain.fld"), fixture("toy.fld")});
  EXPECT_EQ(missing.ierr, 101);
  EXPECT_EQ(missing.herr, opening_error(0, fixture("nitrogen.fld")));
}

// Every slot that a setup may read starts from the presets; slots above nc keep what an
// earlier setup left.
TEST_F(Setup, PresetsOfTheSlots) {
  ASSERT_EQ(setup({fluid("r32.fld"), fluid("r125.fld")}).ierr, 0);
  const CasNumber second = component_cas_numbers.cas_number[2];
  ASSERT_EQ(setup({fixture("plain.fld")}).ierr, 0);
  EXPECT_EQ(component_cas_numbers.cas_number[2], second);
  EXPECT_EQ(component_cas_numbers.cas_number[1].view(), "111-11-1");
  for (int s : {-30, -23, -1, 0}) {
    SCOPED_TRACE(s);
    EXPECT_EQ(component_cas_numbers.cas_number[s].full(), "not_defined ");
    EXPECT_EQ(component_header_texts.short_name[s].full(), "not_defined ");
  }
  for (int s : {-30, 0, 1}) {
    SCOPED_TRACE(s);
    for (const ModelLimits* l : {&ecs_transport_limits, &viscosity_limits, &conductivity_limits,
                                 &surface_tension_limits}) {
      EXPECT_EQ(l->tmin[s], 300.0);
      EXPECT_EQ(l->tmax[s], 300.0);
      EXPECT_EQ(l->pmax[s], 0.0);
      EXPECT_EQ(l->dmax[s], 0.0);
    }
    for (DescriptionKind k : {DescriptionKind::eta, DescriptionKind::vsk, DescriptionKind::dv}) {
      const LongText& d = model_descriptions[k][s];
      EXPECT_EQ(d.full().substr(0, 4), std::string_view("NUL\0", 4));
    }
  }
  EXPECT_EQ(model_descriptions[DescriptionKind::eos][1].message().substr(0, 3), "FEQ");
  EXPECT_EQ(current_gas_constant.r, 8.314472);
}

// A setup that loads fluids forgets the saturation states and the envelope of the fluid it
// replaces, and the reference state it had.
TEST_F(Setup, LoadingFluidsInvalidatesWhatWasRemembered) {
  ASSERT_EQ(setup({fixture("plain.fld")}).ierr, 0);
  saturation_call_cache->satt_cache_valid = kTrue;
  saturation_call_cache->satp_cache_valid = kTrue;
  phase_envelope_table.envelope_ready = 1;
  special_mixture_flags->water_index = 2;
  ASSERT_EQ(setup({fixture("toy.fld")}).ierr, 0);
  EXPECT_EQ(saturation_call_cache->satt_cache_valid, kFalse);
  EXPECT_EQ(saturation_call_cache->satp_cache_valid, kFalse);
  EXPECT_EQ(phase_envelope_table.envelope_ready, 0);
  EXPECT_EQ(special_mixture_flags->water_index, 0);
  EXPECT_EQ(reference_state_cache->refstate_done, 1);
  EXPECT_EQ(reference_states.last_reference_code, "DEF");
}

TEST_F(Setup, ComponentCountMustMatchTheModelRequest) {
  std::array<ModelCode, kMaxComponents> hcomp;
  hcomp.fill(ModelCode(KDV));
  int ierr = 0;
  ErrorText herr;
  SETMOD(2, ModelCode(KDV), ModelCode(KDV), hcomp, ierr, herr);
  ASSERT_EQ(ierr, 0);
  const std::string p = fixture("plain.fld");
  const setup_test::Result r = setup({p, p, p});
  EXPECT_EQ(r.ierr, 114);
  EXPECT_EQ(r.herr, "[SETUP error 114] number of components does not match value sent to SETMOD");
  const setup_test::Result none = setup({});
  EXPECT_EQ(none.ierr, 113);
  EXPECT_EQ(none.herr, "[SETUP error 113] number of components out of bounds");
}

TEST_F(Setup, OtherReferenceStateFallsBackToTheDefault) {
  std::array<PathText, kMaxComponents> names;
  names[0].assign(fixture("plain.fld"));
  ModelCode hrf("OTH");
  int ierr = 0;
  ErrorText herr;
  SETUP(1, names, PathText(setup_test::mixing_file()), hrf, ierr, herr);
  EXPECT_EQ(ierr, -105);
  EXPECT_EQ(herr.message(),
            "[SETUP warning -105] must use routine SETREF for (OTH) reference state choice; "
            "will use default (DEF) choice");
  EXPECT_EQ(hrf, "DEF");
}

TEST_F(Setup, PseudoPureFluidsByName) {
  ASSERT_EQ(setup({fixture("pure_ppf.fld")}).ierr, 0);
  EXPECT_EQ(special_mixture_flags->pseudo_pure[1], 1);
  ASSERT_EQ(setup({fixture("plain.fld")}).ierr, 0);
  EXPECT_EQ(special_mixture_flags->pseudo_pure[1], 0);
}

TEST_F(Setup, NamesInOneLine) {
  const std::string two = fluid("r32.fld") + "|" + fluid("r125.fld");
  struct Case {
    int nc;
    std::string line;
    int ierr;
    std::string herr;
  };
  const Case cases[] = {
      {2, two, 0, ""},
      {1, fixture("plain.fld") + "|ignored.fld", 0, ""},
      {3, two, 1, "[SETUP0 error 1] not enough fluid names on input line"},
      {1, std::string(256, 'a'), 2,
       "[SETUP0 error 2] fluid name longer than 255 characters on input line"},
      // More names than the 20 places: SETUP refuses the count.
      {21, two, 113, "[SETUP error 113] number of components out of bounds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nc);
    ModelCode hrf("DEF");
    int ierr = -1;
    ErrorText herr;
    SETUP0(c.nc, c.line, PathText(setup_test::mixing_file()), hrf, ierr, herr);
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_EQ(herr.view(), c.herr);
    if (c.ierr == 0) {
      EXPECT_EQ(component_selection.nc, c.nc);
    }
  }
  EXPECT_EQ(component_header_texts.hinpnme[1].view(), fixture("plain.fld"));
}

// A reference fluid that a file names is looked for beside that file, and only there.
PathText reference_name;
void fake_ecs(int, int, const CasNumber&, PathText& href, ModelCode& hrefeos, int& ierr,
              ErrorText&) {
  href = reference_name;
  hrefeos.assign("FEQ");
  ierr = 0;
}

TEST_F(Setup, ReferenceFluidNamesFromFilesStayInTheirFolder) {
  setup_services().ecs_eos = fake_ecs;
  const std::string folder = std::string(VAPRON_TEST_DATA) + "/setup/";
  // A component path whose folder leaves no room for "plain.fld" in 255 characters.
  std::string long_folder = folder;
  while (long_folder.size() + 2 <= 248) long_folder += "./";
  struct Case {
    const char* what;
    std::string component, reference;
    int ierr;
  };
  const Case cases[] = {
      {"bare name", folder + "ecs.fld", "plain.fld", 0},
      {"relative upward", folder + "ecs.fld", "../setup/plain.fld", 101},
      {"absolute", folder + "ecs.fld", folder + "plain.fld", 101},
      {"drive", folder + "ecs.fld", "c:plain.fld", 101},
      {"too long with the folder", long_folder + "ecs.fld", "plain.fld", 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reference_name.assign(c.reference);
    // The name comes from inside the file, so only another setup in between makes the same
    // arguments read it again.
    ASSERT_EQ(setup({folder + "plain.fld"}).ierr, 0);
    const setup_test::Result r = setup({c.component});
    EXPECT_EQ(r.ierr, c.ierr) << r.herr;
    if (c.ierr == 0) {
      EXPECT_EQ(component_header_texts.hinpnme[-1].view(), folder + "plain.fld");
      EXPECT_EQ(eos_model_codes.eos_code[1], "ECS");
    } else {
      EXPECT_EQ(r.herr, opening_error(-1, c.reference));
    }
  }
}

// Every file of our fluid library sets up on its own.
TEST_F(Setup, EveryFluidOfTheLibrary) {
  setup_services() = installed_;
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(VAPRON_FLUIDS))
    if (e.path().extension() == ".fld") files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  EXPECT_GE(files.size(), 43u);
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    const setup_test::Result r = setup({f});
    EXPECT_EQ(r.ierr, 0) << r.herr;
    EXPECT_EQ(eos_model_codes.heos, "FEQ");
    EXPECT_TRUE(eos_model_codes.eos_code[1].starts_with("FE"));
    EXPECT_NE(component_header_texts.short_name[1].full(), "not_defined ");
    EXPECT_GT(component_constants.wmas[1], 0.0);
    EXPECT_NE(model_descriptions[DescriptionKind::cp0][1].message(), "NUL");
  }
}

}  // namespace
}  // namespace vapron
