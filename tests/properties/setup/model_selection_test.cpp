/*
 * Exercises SETMOD and SELECT_FEK_MODELS by calling them and then reading the global code tables
 * they fill. Those tables outlive a test, and a request adds to what earlier requests left unless
 * a setup has run in between. Tests that look at reset values therefore call after_a_setup first,
 * while the others check just the fields their own request sets. Refused component counts are
 * covered too, including what changes in spite of the refusal.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "properties/api.h"
#include "properties/saturation/saturation_cache.h"
#include "properties/storage.h"
#include "tests/properties/setup_support.h"

namespace vapron {
namespace {

using Codes = std::array<ModelCode, kMaxComponents>;

// Entries beyond the list hold "---", so a test can tell which ones SETMOD overwrote:
// codes({"BWR"}) gives "BWR" at index 0 and "---" after it. Index 0 here is component 1 in the
// tables. The list must not be longer than kMaxComponents.
Codes codes(std::initializer_list<const char*> list) {
  Codes c;
  c.fill(ModelCode("---"));
  std::size_t i = 0;
  for (const char* code : list) c[i++].assign(code);
  return c;
}

// The error number starts at -1, so a result of 0 shows that SETMOD set it. hcomp is passed by
// reference because a "kdv" request writes into it.
int setmod(int nc, const char* htype, const char* hmix, Codes& hcomp) {
  int ierr = -1;
  ErrorText herr;
  SETMOD(nc, ModelCode(htype), ModelCode(hmix), hcomp, ierr, herr);
  return ierr;
}

// A setup in effect makes the next SETMOD reset every code first.
void after_a_setup() {
  // Requests left by earlier tests are dropped first, as they would otherwise apply to this setup.
  setup_test::no_pending_requests();
  ASSERT_EQ(setup_test::setup({setup_test::fixture("plain.fld")}).ierr, 0);
}

TEST(ModelSelection, FirstRequestAfterASetupResetsEveryCode) {
  after_a_setup();
  // Two planted codes show how far the reset reaches: "PR1" must turn blank, while "TK6" must
  // survive.
  transport_model_codes.ecs_enhancement_code[3].assign("TK6");
  pr_codes.code[1].assign("PR1");
  Codes hcomp = codes({"BWR", "FEQ"});
  ASSERT_EQ(setmod(2, "EOS", "HMX", hcomp), 0);
  const EosModelCodes& m = eos_model_codes;
  EXPECT_EQ(m.heos, "HMX");
  EXPECT_EQ(m.eos_code[1], "BWR");
  EXPECT_EQ(m.eos_code[2], "FEQ");
  EXPECT_EQ(m.eos_code[3], KDV);
  // Slots outside the request are reset as well, both the unused slot 3 and the negative ones.
  EXPECT_EQ(m.eos_code[-30], KDV);
  EXPECT_EQ(m.cp0_code[1], KDV);
  EXPECT_EQ(m.aux_mixture_code, KDV);
  for (const ModelCodeTable* t : {&viscosity_codes, &conductivity_codes, &surface_tension_codes,
                                  &dielectric_codes, &melting_codes, &dv_ancillary_codes}) {
    EXPECT_EQ(t->mixture_code, KDV);
    EXPECT_EQ(t->code[-30], KDV);
    EXPECT_EQ(t->code[20], KDV);
  }
  const TransportModelCodes& t = transport_model_codes;
  EXPECT_EQ(t.viscosity_collision_code[0], "NUL");
  EXPECT_EQ(t.tc2_collision_code[5], "NUL");
  EXPECT_EQ(t.viscosity_enhancement_code[-2], "NUL");
  EXPECT_EQ(t.conductivity_enhancement_code[1], "NUL");
  EXPECT_EQ(t.ecs_enhancement_code[3], "TK6");
  EXPECT_TRUE(pr_codes.code[1].is_blank());
  EXPECT_TRUE(pr_codes.mixture_code.is_blank());
  // The request itself is left as given.
  EXPECT_EQ(hcomp[0], "BWR");

  // A second request before the next setup adds to the first.
  Codes eta = codes({"VS1", "VS2"});
  // No setup came in between, so the tables are not reset and the "EOS" codes stay beside the new
  // "ETA" ones.
  ASSERT_EQ(setmod(2, "ETA", "ECS", eta), 0);
  EXPECT_EQ(m.eos_code[1], "BWR");
  EXPECT_EQ(viscosity_codes.mixture_code, "ECS");
  EXPECT_EQ(viscosity_codes.code[2], "VS2");
}

TEST(ModelSelection, WholeFluidModelOfAnEquationOfStateRequest) {
  struct Case {
    int nc;
    const char* hmix;
    const char* first;
    const char* heos;
  };
  // FEK and FEX both become FEQ and QUX becomes QUI, whereas ECS and PR are kept. Only the
  // whole-fluid code is translated: in the second case heos reads FEQ but eos_code[1] still reads
  // FEK.
  const Case cases[] = {
      {1, "HMX", "BWR", "BWR"},  // a pure fluid takes its component's code
      {1, "FEK", "FEK", "FEQ"},
      {2, "FEX", "FEQ", "FEQ"},
      {2, "ECS", "FEQ", "ECS"},
      {2, "QUX", "FEQ", "QUI"},
      {2, "PR ", "FEQ", "PR "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hmix) + "/" + c.first);
    Codes hcomp = codes({c.first, "FEQ"});
    ASSERT_EQ(setmod(c.nc, "EOS", c.hmix, hcomp), 0);
    EXPECT_EQ(eos_model_codes.heos, c.heos);
    EXPECT_EQ(eos_model_codes.eos_code[1], c.first);
  }
}

TEST(ModelSelection, DefaultsOverwriteTheRequestArray) {
  Codes hcomp = codes({"BWR"});
  ASSERT_EQ(setmod(1, "kdv", "HMX", hcomp), 0);
  for (const ModelCode& c : hcomp) EXPECT_EQ(c, KDV);
  EXPECT_EQ(setup_control.setmod_nc, 1);
  EXPECT_EQ(setup_control.setmod_defaults_pending, kFalse);
}

// A dielectric request is not possible: beyond the reset it changes nothing.
TEST(ModelSelection, UnknownKindChangesNothingBeyondTheReset) {
  after_a_setup();
  Codes hcomp = codes({"DE3"});
  ASSERT_EQ(setmod(1, "DE ", "DE3", hcomp), 0);
  EXPECT_EQ(dielectric_codes.mixture_code, KDV);
  EXPECT_EQ(dielectric_codes.code[1], KDV);
  EXPECT_EQ(eos_model_codes.heos, KDV);
}

TEST(ModelSelection, ComponentCountOutOfBounds) {
  for (int nc : {0, 21}) {
    SCOPED_TRACE(nc);
    // The remembered saturation results and the user calculation flag are cleared even when the
    // count is refused; the model codes and setmod_nc are not touched.
    saturation_call_cache->satt_cache_valid = kTrue;
    saturation_call_cache->satp_cache_valid = kTrue;
    user_calculation_data.user_calc_enabled[0] = 1;
    eos_model_codes.eos_code[1].assign("BWR");
    const int before_nc = setup_control.setmod_nc;
    Codes hcomp = codes({"FEQ"});
    int ierr = 0;
    ErrorText herr;
    SETMOD(nc, ModelCode("EOS"), ModelCode("HMX"), hcomp, ierr, herr);
    EXPECT_EQ(ierr, 113);
    EXPECT_EQ(herr.message(), "[SETUP error 113] number of components out of bounds");
    EXPECT_EQ(saturation_call_cache->satt_cache_valid, kFalse);
    EXPECT_EQ(saturation_call_cache->satp_cache_valid, kFalse);
    EXPECT_EQ(user_calculation_data.user_calc_enabled[0], 0);
    EXPECT_EQ(eos_model_codes.eos_code[1], "BWR");
    EXPECT_EQ(setup_control.setmod_nc, before_nc);
  }
}

TEST(ModelSelection, FekModelsForEveryComponent) {
  int ierr = -1;
  ErrorText herr;
  // The second argument switches the choice: 1 gives both components FEK, and 0 puts them back to
  // KDV.
  SELECT_FEK_MODELS(2, 1, ierr, herr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(eos_model_codes.eos_code[1], "FEK");
  EXPECT_EQ(eos_model_codes.eos_code[2], "FEK");
  EXPECT_EQ(eos_model_codes.heos, "HMX");
  EXPECT_EQ(special_mixture_flags->fek_selection, 1);
  SELECT_FEK_MODELS(2, 0, ierr, herr);
  EXPECT_EQ(eos_model_codes.eos_code[1], KDV);
  EXPECT_EQ(special_mixture_flags->fek_selection, 0);
  // The flag is kept even when the request fails.
  SELECT_FEK_MODELS(25, 1, ierr, herr);
  EXPECT_EQ(ierr, 113);
  EXPECT_EQ(special_mixture_flags->fek_selection, 1);
}

}  // namespace
}  // namespace vapron
