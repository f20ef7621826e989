#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_units.h"
#include "properties/api.h"
#include "properties/setup/fluid_file_reader.h"
#include "properties/setup/model_sections.h"
#include "properties/setup/setup_services.h"
#include "properties/storage.h"
#include "tests/properties/setup_support.h"

namespace vapron {
namespace {

using setup_test::fixture;

// Stand-ins for the transport readers: each records the slot and the line it starts on.
struct ReaderCall {
  std::string reader;
  int slot;
  std::string first_line;
};
std::vector<ReaderCall> calls;

void note(const char* reader, int nread, int icomp) {
  std::string line;
  if (nread > 0) platform::read_line(nread, line);
  calls.push_back({reader, icomp, line});
}
void fake_trn(int nread, int icomp, const CasNumber&, PathText& href, ModelCode& hrefeos,
              ModelCode& hrefeta, ModelCode& hreftcx, int& ierr, ErrorText&) {
  note("SETTRN", nread, icomp);
  href.assign("ref_fluid.fld");
  hrefeos.assign("FEQ");
  hrefeta.assign("VS1");
  hreftcx.assign("TC1");
  ierr = 0;
}
void fake_vs1(int nread, int icomp, const CasNumber&, int& ierr, ErrorText&) {
  note("SETVS1", nread, icomp);
  ierr = 0;
}
void fake_st1(int nread, int icomp, const CasNumber&, int& ierr, ErrorText&) {
  note("SETST1", nread, icomp);
  ierr = 0;
}
void failing_st1(int, int, const CasNumber&, int& ierr, ErrorText& herr) {
  ierr = 1;
  herr.assign(std::string("[SETST1 error 1] bad coefficients") + '\0');
}

class ModelSections : public testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    setup_services() = {};
    setup_services().ecs_transport = fake_trn;
    setup_services().viscosity[1] = fake_vs1;
    setup_services().st1 = fake_st1;
    component_selection.nc = 1;
    for (ModelCodeTable* t : {&viscosity_codes, &conductivity_codes, &surface_tension_codes}) {
      t->mixture_code.assign(KDV);
      t->code.fill(ModelCode(KDV));
    }
    for (DescriptionKind k : {DescriptionKind::eta, DescriptionKind::tcx, DescriptionKind::stn})
      model_descriptions[k].fill(LongText(std::string("NUL") + '\0'));
  }
  void TearDown() override { setup_services() = installed_; }

  const SetupServices installed_ = setup_services();

  // One record handed to the dispatcher without a file.
  void dispatch(int slot, char marker, const char* keyword, const char* code) {
    SectionRecord r;
    r.marker = marker;
    r.keyword.assign(keyword);
    r.model_code.assign(code);
    PathText ref_name;
    ModelCode ref_code;
    SETUP_COMPONENT_MODELS(0, slot, r, names_, fallback_, ref_name, ref_code, ierr_, herr_);
  }

  FluidFileNames names_;
  TransportFallback fallback_;
  int ierr_ = 0;
  ErrorText herr_;
};

TEST_F(ModelSections, TransportFileThroughTheReader) {
  const std::string path = fixture("transport.fld");
  names_.name[1].assign(path);
  eos_model_codes.heos.assign(KDV);
  eos_model_codes.eos_code[1].assign(KDV);
  READ_FLUID_FILE(1, names_, ierr_, herr_);
  // A default surface-tension section without a model is a warning.
  EXPECT_EQ(ierr_, -103);
  EXPECT_EQ(herr_.message(),
            "[SETUP warning -103] unknown model (NUL) encountered in file for component #  1.");
  // The transport section is read wherever it is marked; its reference fluid goes to slot 0
  // and to slot -1, beside the component's file.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].first_line, "transport data (alternative)");
  EXPECT_EQ(calls[1].first_line, "transport data (default)");
  const std::string reference = fixture("ref_fluid.fld");
  EXPECT_EQ(names_.name[0].view(), reference);
  EXPECT_EQ(names_.name[-1].view(), reference);
  EXPECT_EQ(eos_model_codes.eos_code[0], "FEQ");
  EXPECT_EQ(viscosity_codes.code[0], "VS1");
  EXPECT_EQ(conductivity_codes.code[0], "TC1");
  // The default section sets the slot's and, for a pure fluid, the mixture's codes.
  EXPECT_EQ(viscosity_codes.mixture_code, "ECS");
  EXPECT_EQ(viscosity_codes.code[1], "ECS");
  EXPECT_EQ(conductivity_codes.code[1], "ECS");
  // Descriptions are set only while they read "NUL".
  EXPECT_EQ(model_descriptions[DescriptionKind::eta][1].message(),
            "ECS  alternative transport by corresponding states");
}

TEST_F(ModelSections, TransportSectionNotReadWithoutTransportMixtureCodes) {
  viscosity_codes.mixture_code.assign("NUL");
  conductivity_codes.mixture_code.assign("NUL");
  dispatch(1, '#', "TRN", "ECS");
  EXPECT_TRUE(calls.empty());
}

// An alternative transport section met before any default one is the slot's fallback; a
// default section makes the slot's own codes count and ends the fallback.
TEST_F(ModelSections, FallbackTransportCodes) {
  dispatch(1, '@', "TRN", "ECS");
  EXPECT_EQ(fallback_.default_viscosity_code, "ECS");
  EXPECT_EQ(fallback_.default_conductivity_code, "ECS");
  EXPECT_FALSE(fallback_.viscosity_found);
  dispatch(1, '#', "TRN", "ECS");
  EXPECT_TRUE(fallback_.viscosity_found);
  dispatch(1, '@', "TRN", "XYZ");
  EXPECT_EQ(fallback_.default_viscosity_code, "ECS");
  EXPECT_EQ(ierr_, -103);
}

// A reference fluid takes the default viscosity section, but not the default surface-tension
// section; a default viscosity section without a model does nothing.
TEST_F(ModelSections, ReferenceFluidSlots) {
  dispatch(-2, '#', "ETA", "NUL");
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(ierr_, 0);
  dispatch(-1, '#', "VIS", "VS1");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].reader, "SETVS1");
  EXPECT_EQ(viscosity_codes.code[-1], "VS1");
  EXPECT_TRUE(fallback_.viscosity_found);
  dispatch(-1, '#', "STN", "ST1");
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(surface_tension_codes.code[-1], KDV);
  dispatch(1, '#', "STN", "ST1");
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(surface_tension_codes.code[1], "ST1");
}

TEST_F(ModelSections, ReaderFailureNamesTheSlotCode) {
  setup_services().st1 = failing_st1;
  dispatch(2, '#', "stn", "ST1");
  EXPECT_EQ(ierr_, 104);
  EXPECT_EQ(herr_.message(),
            "[SETUP error 104] error in setup of (ST1) model for component #  2:  "
            "[SETST1 error 1] bad coefficients");
}

TEST_F(ModelSections, ModelDescriptionByKeyword) {
  model_descriptions[DescriptionKind::eos][1].assign("FEQ  Helmholtz equation");
  model_descriptions[DescriptionKind::cp0][1].assign("CPP  heat capacity");
  model_descriptions[DescriptionKind::pl][1].assign("PL5  liquid pressure");
  model_descriptions[DescriptionKind::dv][1].assign("DV3  vapour density");
  struct Case {
    const char* htype;
    const char* model;
    const char* description;
  };
  const Case cases[] = {
      {"EOS", "FEQ", "FEQ  Helmholtz equation"},
      {"eos", "FEQ", "FEQ  Helmholtz equation"},
      {"Cp0", "CPP", "CPP  heat capacity"},
      {"PL ", "PL5", "PL5  liquid pressure"},
      {"dV ", "DV3", "DV3  vapour density"},
      // Not a key: the caller's text stays.
      {"dv ", "abc", "abcdef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.htype);
    LongText hdesc("abcdef");
    ModelCode hmodel;
    GET_MODEL_DESCRIPTION(1, ModelCode(c.htype), hmodel, hdesc);
    EXPECT_EQ(hmodel, c.model);
    EXPECT_EQ(hdesc.view(), c.description);
  }
}

}  // namespace
}  // namespace vapron
