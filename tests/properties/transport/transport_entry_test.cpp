// TRNPRP and the term dispatch, with stand-in models registered in the dispatch table of a
// fluid set up from our library: the decision order, range checks, refused mixtures, markers
// and exact messages.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "properties/api.h"
#include "properties/storage.h"
#include "properties/transport/ecs_model.h"
#include "properties/transport/term_dispatch.h"
#include "properties/transport/transport_pair_parameters.h"
#include "tests/properties/setup_support.h"
#include "tests/properties/transport/interfacial_test_support.h"

namespace vapron {
namespace {

using interfacial_test::tidied;

constexpr double kNoModel = -9999910.0;
// The two markers are not interchangeable. kNoModel stands for one property whose model is missing
// while the other can still be computed; kNotComputed stands for a value dropped because of a
// range check, a refusal or a failed term.
constexpr double kNotComputed = -9999990.0;
constexpr std::array<double, kMaxComponents> kPure = {1.0};

// Stand-in terms with values worked by hand: eta = 0.05 T (1 + 0.01 D) + 2 D^2,
// tcx = 1e-4 T + 1e-3 D + 1e-5 D.
double dilute_eta(int, double t, int&, ErrorText&) { return 0.05 * t; }
// Multiplies the dilute value and the density: at 300 K and 2 mol/L it adds 15 * 0.01 * 2 = 0.3 to
// the viscosity.
double initial_eta(int, double, int&, ErrorText&) { return 0.01; }
double residual_eta(int, double, double d, int&, ErrorText&) { return 2.0 * d * d; }
double dilute_tcx(int, double t, int&, ErrorText&) { return 1e-4 * t; }
double background_tcx(int, double, double d, int&, ErrorText&) { return 1e-3 * d; }
double enhancement_tcx(int, double, double d, int&, ErrorText&) { return 1e-5 * d; }
// At 300 K and 2 mol/L this is 15 * 1.02 + 8 = 23.3, the viscosity that most state points below
// expect.
double hand_eta(double t, double d) { return 0.05 * t * (1.0 + 0.01 * d) + 2.0 * d * d; }
double hand_tcx(double t, double d) { return 1e-4 * t + 1e-3 * d + 1e-5 * d; }

// Returns a plausible 1.0 along with its error, so a sum that ignored ierr would look like a valid
// number. failing_residual does the same with a different number, which lets a test tell which of
// the two was reported.
double failing_dilute(int, double, int& ierr, ErrorText& herr) {
  ierr = 7;
  herr.assign("dilute stand-in failed");
  return 1.0;
}
double failing_residual(int, double, double, int& ierr, ErrorText& herr) {
  ierr = 8;
  herr.assign("residual stand-in failed");
  return 1.0;
}
// Large enough to outweigh the other terms: at 300 K and 2 mol/L the viscosity becomes 15.3 - 1e6,
// below zero.
double negative_residual(int, double, double, int&, ErrorText&) { return -1e6; }
// A NaN compares false with everything, so a check for sums below zero would not catch it; it
// needs a case of its own.
double nan_residual(int, double, double, int&, ErrorText&) {
  return std::numeric_limits<double>::quiet_NaN();
}
// Stands for a model that gives the complete viscosity at once, not a single term, so ETAKR has to
// take the dilute part off again.
double whole_vs0(int, double, double, int&, ErrorText&) { return 42.0; }

struct Result {
  double eta = 0.0, tcx = 0.0;
  int ierr = 0;
  std::string herr;
};

// Calls TRNPRP with the error number and text already filled with junk. A successful call must
// therefore clear both, and a test expecting 0 and an empty message fails if either is left alone.
Result trnprp(double t, double d, const double* x) {
  Result r;
  ErrorText herr("stale");
  r.ierr = 12345;
  TRNPRP(t, d, x, r.eta, r.tcx, r.ierr, herr);
  r.herr = std::string(herr.message());
  return r;
}

// Everything the tests overwrite, restored afterwards.
struct SavedState {
  // The default initializers copy the globals at the moment a SavedState is constructed, so where
  // it is created decides what restore puts back. A test that changes another global must add it
  // both here and in restore.
  ModelCodeTable viscosity = viscosity_codes, conductivity = conductivity_codes;
  TransportModelCodes codes = transport_model_codes;
  ModelLimits eta_limits = viscosity_limits, tcx_limits = conductivity_limits;
  TransportTermTable table = transport_term_table();
  SpecialMixtureFlags flags = *special_mixture_flags;
  TransportPairParameters pairs = transport_pair_parameters;
  EcsTransportData ecs = ecs_transport_data;
  void restore() const {
    viscosity_codes = viscosity;
    conductivity_codes = conductivity;
    transport_model_codes = codes;
    viscosity_limits = eta_limits;
    conductivity_limits = tcx_limits;
    transport_term_table() = table;
    *special_mixture_flags = flags;
    transport_pair_parameters = pairs;
    ecs_transport_data = ecs;
  }
};

class TransportEntry : public ::testing::Test {
 protected:
  void TearDown() override {
    // Empty when set_up stopped before taking the snapshot; there is then nothing to put back.
    if (saved_) saved_->restore();
    // The next setup reads its files again rather than trusting codes changed here.
    setup_cache.saved_file_names.fill(PathText("NUL"));
  }

  // Takes one to three fluid names without the extension; the order of the names gives the
  // component slots, counted from 1.
  void set_up(std::initializer_list<std::string> fluids) {
    setup_test::no_pending_requests();
    // Clearing the remembered names makes this setup read the fluid files even if an earlier test
    // asked for the same ones.
    setup_cache.saved_file_names.fill(PathText("NUL"));
    std::array<std::string, 3> files;
    std::size_t n = 0;
    for (const std::string& f : fluids) files[n++] = setup_test::fluid(f + ".fld");
    setup_test::Result r;
    if (n == 1) r = setup_test::setup({files[0]}, "NA");
    if (n == 2) r = setup_test::setup({files[0], files[1]}, "NA");
    if (n == 3) r = setup_test::setup({files[0], files[1], files[2]}, "NA");
    // Negative numbers are warnings and are accepted; only a positive one stops the preparation.
    ASSERT_LE(r.ierr, 0) << r.herr;
    saved_.emplace();
    // With an empty table, a term can be reached only if the test registered it, so no library
    // model can slip into a sum.
    transport_term_table() = TransportTermTable{};
    // Pair data and mixture flags that setup may have filled are cleared, so a mixture is refused
    // only for the reason a test sets itself.
    transport_pair_parameters.reset();
    special_mixture_flags->ammonia_water_order = 0;
    special_mixture_flags->alcohol_index = 0;
    special_mixture_flags->water_index = 0;
    for (int k = 1; k <= component_selection.nc; ++k) use_models(k, "VS1", "TC1");
  }

  // Slot k gets the stand-in models (VS1 and TC1 rows, no enhancement) and a range of
  // 100..400 K up to 20 mol/L.
  void use_models(int k, std::string_view cv, std::string_view cc) {
    viscosity_codes.code[k].assign(cv);
    conductivity_codes.code[k].assign(cc);
    transport_model_codes.conductivity_enhancement_code[k].assign("NUL");
    // Viscosity and conductivity get equal limits, so a state outside one is outside both until a
    // test moves one of them.
    for (ModelLimits* l : {&viscosity_limits, &conductivity_limits}) {
      l->tmin[k] = 100.0;
      l->tmax[k] = 400.0;
      l->dmax[k] = 20.0;
      l->pmax[k] = 1e5;
    }
    TransportTermTable& t = transport_term_table();
    // Row 1 serves the codes VS1 and TC1: the digit of the code is the row number.
    t.viscosity[1] = {dilute_eta, initial_eta, residual_eta};
    t.conductivity[1] = {dilute_tcx, background_tcx};
  }

  std::optional<SavedState> saved_;
};

TEST_F(TransportEntry, PureFluidSumsTheTermsOfItsModels) {
  set_up({"propane"});
  // Expected by hand: viscosity 23.3, and conductivity 0.03 + 0.002 = 0.032.
  const Result r = trnprp(300.0, 2.0, kPure.data());
  EXPECT_EQ(r.ierr, 0);
  EXPECT_EQ(r.herr, "");
  EXPECT_NEAR(r.eta, hand_eta(300.0, 2.0), 1e-12);
  EXPECT_NEAR(r.tcx, 1e-4 * 300.0 + 1e-3 * 2.0, 1e-15);
  // The enhancement joins the sum.
  transport_term_table().enhancement[0] = enhancement_tcx;
  // Registering the term is not enough, since use_models left the enhancement code at NUL. TK1
  // reaches entry 0, unlike VS1 and TC1, which use row 1. The sum grows by 1e-5 * 2 to 0.03202.
  transport_model_codes.conductivity_enhancement_code[1].assign("TK1");
  EXPECT_NEAR(trnprp(300.0, 2.0, kPure.data()).tcx, hand_tcx(300.0, 2.0), 1e-15);
}

TEST_F(TransportEntry, MissingModelsGiveTheirMarkers) {
  set_up({"propane"});
  const std::string error40 =
      tidied(40,
             "[TRNPRP error 40] transport equations are not available for one or more of the "
             "fluids");
  struct Case {
    const char* cv;
    const char* cc;
    double eta, tcx;
    int ierr;
  };
  const double eta = hand_eta(300.0, 2.0), tcx = 1e-4 * 300.0 + 1e-3 * 2.0;
  // One missing model leaves ierr at 0 and marks only its own property; error 40 needs both to be
  // missing. Blank codes count as missing, and so does one that merely starts with a blank, such
  // as " S1".
  const Case cases[] = {
      {"NUL", "TC1", kNoModel, tcx, 0},  {"   ", "TC1", kNoModel, tcx, 0},
      {"VS1", "NUL", eta, kNoModel, 0},  {" S1", "TC1", kNoModel, tcx, 0},
      {"NUL", "NUL", kNotComputed, kNotComputed, 40},
      {"   ", "NUL", kNotComputed, kNotComputed, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cv) + "/" + c.cc);
    viscosity_codes.code[1].assign(c.cv);
    conductivity_codes.code[1].assign(c.cc);
    const Result r = trnprp(300.0, 2.0, kPure.data());
    EXPECT_EQ(r.ierr, c.ierr);
    EXPECT_EQ(r.herr, c.ierr == 40 ? error40 : "");
    EXPECT_NEAR(r.eta, c.eta, 1e-12);
    EXPECT_NEAR(r.tcx, c.tcx, 1e-15);
  }
}

// Conductivity models are not built yet: a known code without its model is not available.
TEST_F(TransportEntry, ConductivityModelNotBuiltIsNotAvailable) {
  set_up({"propane"});
  // set_up emptied the other rows already, so clearing row 1 leaves every code in the loop without
  // terms. TC4 and TC6 are not in the list because the dispatcher answers them with error 39, as
  // DispatcherErrors shows.
  transport_term_table().conductivity[1] = {};
  for (const char* cc : {"TC0", "TC1", "TC2", "TC3", "TC5"}) {
    SCOPED_TRACE(cc);
    conductivity_codes.code[1].assign(cc);
    const Result r = trnprp(300.0, 2.0, kPure.data());
    EXPECT_EQ(r.ierr, 0);
    EXPECT_EQ(r.tcx, kNoModel);
    EXPECT_NEAR(r.eta, hand_eta(300.0, 2.0), 1e-12);
  }
  conductivity_codes.code[1].assign("TC1");
  transport_term_table().conductivity[1] = {dilute_tcx, background_tcx};
  // The dilute and background terms are back, but no term is registered for TK3. One missing part
  // makes the whole conductivity unavailable; it is not summed without the enhancement.
  transport_model_codes.conductivity_enhancement_code[1].assign("TK3");
  EXPECT_EQ(trnprp(300.0, 2.0, kPure.data()).tcx, kNoModel);
}

TEST_F(TransportEntry, RangeChecks) {
  set_up({"propane"});
  const std::string eta_lead =
      "] one or more inputs to the viscosity correlation are out of range; viscosity not "
      "computed; ";
  // A warning of the check alone (T between Tmax and 1.5 Tmax) evaluates the correlations.
  Result r = trnprp(450.0, 2.0, kPure.data());
  EXPECT_EQ(r.ierr, 0);
  EXPECT_EQ(r.herr, "");
  EXPECT_NEAR(r.eta, hand_eta(450.0, 2.0), 1e-12);

  struct Case {
    double t, d;
    double tcx_dmax;  // the conductivity's own density limit
    int ierr;
    std::string lead;  // the message starts with it
    bool eta_computed, tcx_computed;
  };
  const Case cases[] = {
      {700.0, 2.0, 20.0, -51,
       "[TRNPRP warning -51] one or more inputs to the thermal conductivity and viscosity "
       "correlations are out of range; neither is computed; temperature > 1.5 x upper limit",
       false, false},
      {50.0, 2.0, 20.0, -51, "[TRNPRP warning -51]", false, false},
      {300.0, 25.0, 30.0, -42, "[TRNPRP warning -42" + eta_lead + "density > upper limit",
       false, true},
      {300.0, 25.0, 20.0, -52,
       "[TRNPRP warning -52] the density input to the thermal conductivity and viscosity "
       "correlations are out of range; neither is computed.",
       false, false},
      {700.0, 25.0, 20.0, -53,
       "[TRNPRP warning -53] temperature and/or density input to the thermal conductivity "
       "and/or viscosity correlations are out of range; neither is computed.",
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lead);
    // The viscosity limit stays at 20, so at 25 mol/L a conductivity limit of 30 leaves only the
    // viscosity out of range, while 20 puts both out.
    conductivity_limits.dmax[1] = c.tcx_dmax;
    r = trnprp(c.t, c.d, kPure.data());
    EXPECT_EQ(r.ierr, c.ierr);
    // Compares up to the first 60 characters of the lead at the start of the message.
    EXPECT_TRUE(r.herr.starts_with(c.lead.substr(0, std::min<std::size_t>(c.lead.size(), 60))))
        << r.herr;
    // Looks for up to 40 characters of the text after the bracket anywhere in the message. A lead
    // that ends at its bracket leaves an empty string, which is always found, so the 50 K row
    // checks only the number.
    EXPECT_NE(r.herr.find(c.lead.substr(c.lead.find(']') + 1, 40)), std::string::npos)
        << r.herr;
    EXPECT_EQ(r.eta, c.eta_computed ? hand_eta(c.t, c.d) : kNotComputed);
    if (c.tcx_computed)
      EXPECT_NEAR(r.tcx, 1e-4 * c.t + 1e-3 * c.d, 1e-15);
    else
      EXPECT_EQ(r.tcx, kNotComputed);
  }
  // The conductivity alone out of range.
  conductivity_limits.dmax[1] = 20.0;
  // The conductivity cut drops to 1.5 * 200 = 300 K, below the 350 K used here, while the
  // viscosity still allows 400 K.
  conductivity_limits.tmax[1] = 200.0;
  r = trnprp(350.0, 2.0, kPure.data());
  EXPECT_EQ(r.ierr, -31);
  EXPECT_TRUE(r.herr.starts_with("[TRNPRP warning -31] one or more inputs to the thermal "
                                 "conductivity correlation are out of range; thermal "
                                 "conductivity not computed; temperature > 1.5 x upper limit"))
      << r.herr;
  EXPECT_NEAR(r.eta, hand_eta(350.0, 2.0), 1e-12);
  EXPECT_EQ(r.tcx, kNotComputed);
}

TEST_F(TransportEntry, ExactlyAtTheCriticalPoint) {
  set_up({"propane"});
  const double tc = component_constants.tcrit[1], dc = component_constants.dcrit[1];
  Result r = trnprp(tc, dc, kPure.data());
  // The number is positive although the text says warning, and the viscosity is still returned;
  // only the conductivity is withheld.
  EXPECT_EQ(r.ierr, 51);
  EXPECT_EQ(r.herr,
            tidied(51, "[TRNPRP warning  51] pure fluid property is infinite at exactly Tc, rhoc"));
  EXPECT_NEAR(r.eta, hand_eta(tc, dc), 1e-12);
  EXPECT_EQ(r.tcx, kNotComputed);
  // Doubles near propane's critical temperature, about 370 K, lie some 6e-14 apart, so adding
  // 1e-12 gives a different number. The check is thus an exact comparison, and the nearest
  // neighbours of the point are evaluated normally.
  r = trnprp(tc + 1e-12, dc, kPure.data());
  EXPECT_EQ(r.ierr, 0);
  EXPECT_NEAR(r.tcx, 1e-4 * (tc + 1e-12) + 1e-3 * dc, 1e-15);
}

// A term without a value, or sums below zero, are not computed, and that is an error of the
// term routines (47, a value that is not one), not a success.
TEST_F(TransportEntry, NegativeOrNonFiniteValuesAreNotComputed) {
  set_up({"propane"});
  for (StateTerm bad : {negative_residual, nan_residual}) {
    // Only one member of each row is replaced; the dilute terms stay good, so it is the bad part
    // of the sum that decides the result.
    transport_term_table().viscosity[1].residual = bad;
    transport_term_table().conductivity[1].background = bad;
    const Result r = trnprp(300.0, 2.0, kPure.data());
    EXPECT_EQ(r.ierr, 47);
    EXPECT_TRUE(r.herr.find("error  47] no physical state found; value =") != std::string::npos)
        << r.herr;
    EXPECT_EQ(r.eta, kNotComputed);
    EXPECT_EQ(r.tcx, kNotComputed);
  }
}

TEST_F(TransportEntry, Vs0GivesBackTheWholeHardCodedValue) {
  set_up({"propane"});
  viscosity_codes.code[1].assign("VS0");
  transport_term_table().vs0_whole = whole_vs0;
  // The dilute part of VS0 comes from these two Lennard-Jones parameters, not from whole_vs0.
  ecs_transport_data.lj_sigma[1] = 0.49;
  ecs_transport_data.lj_epsilon_k[1] = 263.0;
  // eta1 starts at 1 so that the zero expected below must have been written by ETAK1.
  double eta0 = 0.0, eta1 = 1.0, etar = 0.0;
  int ierr = 0;
  ErrorText herr;
  ETAK0(1, 300.0, eta0, ierr, herr);
  EXPECT_GT(eta0, 1.0);  // the Lennard-Jones dilute gas
  ETAK1(1, 300.0, eta1, ierr, herr);
  EXPECT_EQ(eta1, 0.0);
  // The residual is the whole value less the dilute part, 42 - eta0, so adding the stages up again
  // gives 42 and does not count the dilute gas twice.
  ETAKR(1, 300.0, 2.0, etar, ierr, herr);
  EXPECT_DOUBLE_EQ(eta0 + etar, 42.0);
  EXPECT_DOUBLE_EQ(trnprp(300.0, 2.0, kPure.data()).eta, 42.0);
  // Without the hard-coded model the viscosity is not available.
  transport_term_table().vs0_whole = nullptr;
  EXPECT_EQ(trnprp(300.0, 2.0, kPure.data()).eta, kNoModel);
}

TEST_F(TransportEntry, DispatcherErrors) {
  set_up({"propane"});
  using Dispatch = void (*)(double&, int&, ErrorText&);
  struct Case {
    const char* eta_code;
    const char* tcx_code;
    const char* enhancement;
    Dispatch call;
    int ierr;
    std::string text;
    bool nul;  // the text ends with a NUL
  };
  // The wrappers fix component 1, 300 K and, where needed, 2 mol/L, which gives dispatchers with
  // different argument lists one signature for the table.
  static const Dispatch k0 = [](double& v, int& e, ErrorText& h) { ETAK0(1, 300.0, v, e, h); };
  static const Dispatch k1 = [](double& v, int& e, ErrorText& h) { ETAK1(1, 300.0, v, e, h); };
  static const Dispatch kr = [](double& v, int& e, ErrorText& h) {
    ETAKR(1, 300.0, 2.0, v, e, h);
  };
  static const Dispatch c0 = [](double& v, int& e, ErrorText& h) { TCXK0(1, 300.0, v, e, h); };
  static const Dispatch cb = [](double& v, int& e, ErrorText& h) {
    TCXKB(1, 300.0, 2.0, v, e, h);
  };
  static const Dispatch cc = [](double& v, int& e, ErrorText& h) {
    TCXKC(1, 300.0, 2.0, v, e, h);
  };
  // The same number covers two texts: a code that is known but has no model (VS6, TC6) is named as
  // unimplemented, while others are unknown. ECS is unknown here too, as the term dispatchers do
  // not serve it.
  const Case cases[] = {
      {"VS6", "TC1", "NUL", k0, 49, "[ETAK0 error 49] call to unimplemented model (VS6)", false},
      {"VS6", "TC1", "NUL", kr, 49, "[ETAKR error 49] call to unimplemented model (VS6)", false},
      {"XYZ", "TC1", "NUL", k0, 49, "[ETAK0 error 49] unknown viscosity model specified", true},
      {"ECS", "TC1", "NUL", k1, 49, "[ETAK1 error 49] unknown viscosity model specified", true},
      {"ECS", "TC1", "NUL", kr, 49, "[ETAKR error 49] unknown viscosity model specified", true},
      {"VS1", "TC6", "NUL", c0, 39, "[TCXK0 error 39] call to unimplemented model (TC6)", false},
      {"VS1", "TC6", "NUL", cb, 39, "[TCXKB error 39] call to unimplemented model (TC6)", false},
      {"VS1", "ECS", "NUL", c0, 39,
       "[TCXK0 error 39] unknown thermal conductivity model specified", true},
      {"VS1", "TC4", "NUL", cb, 39,
       "[TCXKB error 39] unknown thermal conductivity model specified", true},
      {"VS1", "TC1", "TK9", cc, 39,
       "[TCXKC error 39] unknown thermal conductivity critical enhancement model specified: TK9",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    viscosity_codes.code[1].assign(c.eta_code);
    conductivity_codes.code[1].assign(c.tcx_code);
    transport_model_codes.conductivity_enhancement_code[1].assign(c.enhancement);
    // Value and text start out wrong, so the dispatcher must overwrite both. It gives 0 on an
    // error, not a marker; the markers appear only in the results of the routines that sum the
    // terms.
    double v = 5.0;
    int ierr = 0;
    ErrorText herr("stale");
    c.call(v, ierr, herr);
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_EQ(v, 0.0);
    // The NUL is appended to the std::string because one written inside a literal would end the
    // text there. Tidying then treats the expected text just as the dispatcher's message was
    // treated.
    ErrorText expected(c.nul ? c.text + '\0' : c.text);
    ERROR_MESSAGE_TIDY(c.ierr, expected);
    EXPECT_EQ(herr, expected);
  }
}

TEST_F(TransportEntry, SumsReportTheLastTermThatFailed) {
  set_up({"propane"});
  TransportTermTable& t = transport_term_table();
  t.viscosity[1].dilute = failing_dilute;
  Result r = trnprp(300.0, 2.0, kPure.data());
  EXPECT_EQ(r.ierr, 7);
  EXPECT_EQ(r.herr, "dilute stand-in failed");
  // Both terms fail now. Getting 8 shows that the sum goes on after the first failure and that the
  // later error replaces the earlier one.
  t.viscosity[1].residual = failing_residual;
  r = trnprp(300.0, 2.0, kPure.data());
  EXPECT_EQ(r.ierr, 8);
  EXPECT_EQ(r.herr, "residual stand-in failed");
  double eta = 0.0;
  int ierr = 0;
  ErrorText herr;
  VISCOSITY_DENSITY_PART(1, 300.0, 2.0, eta, ierr, herr);
  EXPECT_EQ(ierr, 8);
  // A sum with a failed term is not a value.
  EXPECT_EQ(eta, -9999990.0);
  EXPECT_EQ(r.eta, -9999990.0);
  // A failed conductivity stage replaces the viscosity's message, whatever later stages do.
  t.viscosity[1] = {dilute_eta, initial_eta, residual_eta};
  // TCXK0 refuses TC6 as well, but the message names TCXKB, the later stage, by the same rule that
  // the last failure is kept.
  conductivity_codes.code[1].assign("TC6");
  r = trnprp(300.0, 2.0, kPure.data());
  EXPECT_EQ(r.ierr, 39);
  EXPECT_EQ(r.herr, tidied(39, "[TCXKB error 39] call to unimplemented model (TC6)"));
  EXPECT_NEAR(r.eta, hand_eta(300.0, 2.0), 1e-12);
  EXPECT_EQ(r.tcx, -9999990.0);
  CONDUCTIVITY_SUM(1, 300.0, 2.0, eta, ierr, herr);
  EXPECT_EQ(ierr, 39);
  // ierr still holds 39 from the call above, so the 0 expected next shows that the routine clears
  // it itself.
  PURE_FLUID_VISCOSITY(1, 300.0, 2.0, eta, ierr, herr);
  EXPECT_EQ(ierr, 0);
  EXPECT_NEAR(eta, hand_eta(300.0, 2.0), 1e-12);
}

TEST_F(TransportEntry, CompositionOfOneComponentTakesThePureFluidPath) {
  set_up({"propane", "butane"});
  // With no models in slot 2, any path that looks at the second component ends in error 40, which
  // makes the choice of path visible.
  use_models(2, "NUL", "NUL");
  // A trace of 1e-13 does not make a mixture: the result is that of pure component 1, and the
  // missing models of component 2 do not matter.
  const std::array<double, kMaxComponents> first = {1.0 - 1e-13, 1e-13};
  Result r = trnprp(300.0, 2.0, first.data());
  EXPECT_EQ(r.ierr, 0);
  EXPECT_NEAR(r.eta, hand_eta(300.0, 2.0), 1e-12);
  const std::array<double, kMaxComponents> second = {0.0, 1.0};
  r = trnprp(300.0, 2.0, second.data());
  EXPECT_EQ(r.ierr, 40);
  // A mixture with a component without models is refused as well.
  const std::array<double, kMaxComponents> both = {0.5, 0.5};
  r = trnprp(300.0, 2.0, both.data());
  EXPECT_EQ(r.ierr, 40);
  EXPECT_EQ(r.eta, kNotComputed);
  EXPECT_EQ(r.tcx, kNotComputed);
}

TEST_F(TransportEntry, MixturesWithoutPairDataAreRefused) {
  set_up({"propane", "butane"});
  const std::string lead = "[TRNPRP error 50] transport equations are not available for ";
  struct Case {
    int ammonia_water, alcohol, water;
    double x2;
    const char* ending;  // nullptr: not refused
  };
  // No pair data is set in these rows. The ammonia/water refusal comes first, even with the
  // alcohol and water flags set, and applies to order 1 but not 2. The water limit is strict: a
  // fraction of 0.05 passes and 0.0500001 is refused.
  const Case cases[] = {
      {1, 0, 0, 0.5, "the ammonia/water mixture"},
      {1, 2, 2, 0.5, "the ammonia/water mixture"},
      {2, 0, 0, 0.5, nullptr},
      {0, 2, 0, 0.5, "mixtures with alcohols"},
      {0, 0, 2, 0.5, "mixtures with water at molar concentrations greater than 5%"},
      {0, 0, 2, 0.0500001, "mixtures with water at molar concentrations greater than 5%"},
      {0, 0, 2, 0.05, nullptr},
      {0, 0, 0, 0.5, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ending == nullptr ? "accepted" : c.ending);
    special_mixture_flags->ammonia_water_order = c.ammonia_water;
    special_mixture_flags->alcohol_index = c.alcohol;
    special_mixture_flags->water_index = c.water;
    const std::array<double, kMaxComponents> x = {1.0 - c.x2, c.x2};
    const Result r = trnprp(300.0, 2.0, x.data());
    if (c.ending != nullptr) {
      EXPECT_EQ(r.ierr, 50);
      EXPECT_EQ(r.herr, tidied(50, lead + c.ending));
      EXPECT_EQ(r.eta, kNotComputed);
      EXPECT_EQ(r.tcx, kNotComputed);
    } else {
      // Acceptance means only that neither refusal was given; what the mixture model then returns
      // is not checked.
      EXPECT_NE(r.ierr, 50) << r.herr;
      EXPECT_NE(r.ierr, 40) << r.herr;
    }
  }
  // With transport data for the pair the mixture goes on to the ECS model.
  special_mixture_flags->alcohol_index = 2;
  // Pair arrays count components from 0 while the flags and codes count from 1, so [0][1] is the
  // pair of slots 1 and 2. Both halves are set to keep the matrix symmetric.
  transport_pair_parameters.sigma_kij[0][1] = transport_pair_parameters.sigma_kij[1][0] = 0.01;
  const std::array<double, kMaxComponents> x = {0.5, 0.5};
  EXPECT_NE(trnprp(300.0, 2.0, x.data()).ierr, 50);
  // A field that the check does not count is no transport data.
  transport_pair_parameters.reset();
  // The alcohol flag is still set, so once the counted value is gone the refusal returns.
  transport_pair_parameters.visc_h_lij[0][1] = transport_pair_parameters.visc_h_lij[1][0] = 0.1;
  EXPECT_EQ(trnprp(300.0, 2.0, x.data()).ierr, 50);
}

TEST_F(TransportEntry, APresentComponentWithoutPartnerAfterItNeedsNoPairData) {
  set_up({"propane", "butane", "isobutane"});
  // The flag brings the pair check into play by itself: the first composition below holds none of
  // component 3 and is still refused.
  special_mixture_flags->alcohol_index = 3;
  TransportPairParameters& p = transport_pair_parameters;
  p.cond_f_kij[0][1] = p.cond_f_kij[1][0] = 0.02;
  // Component 2 is present and has no present component after it: the product is 0.
  const std::array<double, kMaxComponents> two = {0.5, 0.5, 0.0};
  EXPECT_EQ(trnprp(300.0, 2.0, two.data()).ierr, 50);
  // With all three present, 1 and 2 each have a partner with data after them.
  p.cond_h_lij[1][2] = p.cond_h_lij[2][1] = 0.03;
  const std::array<double, kMaxComponents> three = {0.4, 0.3, 0.3};
  EXPECT_NE(trnprp(300.0, 2.0, three.data()).ierr, 50);
  // Pair 2-3 keeps its data and 1-3 never had any, so component 1 is left without a partner and
  // the mixture is refused: data for one pair does not make up for another component's lack.
  p.cond_f_kij[0][1] = p.cond_f_kij[1][0] = 0.0;
  EXPECT_EQ(trnprp(300.0, 2.0, three.data()).ierr, 50);
}

}  // namespace
}  // namespace vapron
