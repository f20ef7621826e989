/*
 * Exercises the range checks of the properties library by writing small invented fluids straight
 * into the global component records, calling the check routines, and comparing the returned code,
 * message and limits with worked-out values. The codes read as a sum of places: 1 temperature, 2
 * density, 4 pressure, 8 composition, 16 melting or solid boundary; a negative sum holds warnings
 * alone. The fixture copies the records before a test and puts them back afterwards, so a test
 * body may overwrite them freely. Phase-boundary lines come from small functions registered as
 * services, whose answers the tests steer through file-level variables set before each call.
 */
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <cmath>
#include <string>

#include "properties/api.h"
#include "properties/eos/mixture_models.h"
#include "properties/setup/phase_boundary_services.h"
#include "properties/storage.h"

namespace vapron {
namespace {

constexpr std::string_view kPrefix = "one or more inputs are out of range: ";

// The records the checks read, put back as they were after each test.
struct StoredRecords {
  // The default member initialisers do the saving: constructing the struct copies the globals as
  // they are at that moment, so it must be built before anything is overwritten.
  ComponentSelection selection = component_selection;
  ComponentConstants constants = component_constants;
  ReducingParameters reducing = reducing_parameters;
  ComponentCasNumbers cas = component_cas_numbers;
  ModelLimits ecs = ecs_transport_limits, eta = viscosity_limits, tcx = conductivity_limits,
              stn = surface_tension_limits;
  ModelCodeTable eta_codes = viscosity_codes, tcx_codes = conductivity_codes;
  // Copies the flags object itself, not the pointer, so that restore can write the old values back
  // through the same pointer.
  SpecialMixtureFlags flags = *special_mixture_flags;
  // Of the equation-of-state codes only this one is kept. A test that changes another code in that
  // record must add it here and in restore.
  ModelCode heos = eos_model_codes.heos;
  MixtureModels models = mixture_models();

  void restore() const {
    component_selection = selection;
    component_constants = constants;
    reducing_parameters = reducing;
    component_cas_numbers = cas;
    ecs_transport_limits = ecs;
    viscosity_limits = eta;
    conductivity_limits = tcx;
    surface_tension_limits = stn;
    viscosity_codes = eta_codes;
    conductivity_codes = tcx_codes;
    *special_mixture_flags = flags;
    eos_model_codes.heos = heos;
    mixture_models() = models;
    // The services are not among the saved copies; they are emptied, which is also the state SetUp
    // starts from. Otherwise functions registered by one test would answer in the next.
    phase_boundary_services() = {};
  }
};

// Filled by position, so the field order must match the initialisers below. Temperatures are in K,
// densities in mol/L and pressures in kPa, while the messages print pressure in MPa: 10000 here
// appears there as 10.000 MPa.
struct Slot {
  double tmin, tmax, dmax, pmax, ttp, liquid, tz, rhoz, tc;
  const char* cas;
};

// Slots count from 1, whereas mole fractions count from 0: the component in slot 1 has its
// fraction in x[0]. Only the values listed here are written; the rest of each record keeps what it
// held.
void define(int s, const Slot& d) {
  ComponentConstants& c = component_constants;
  c.tmeos[s] = d.tmin;
  c.txeos[s] = d.tmax;
  c.deos[s] = d.dmax;
  c.peos[s] = d.pmax;
  c.ttpn[s] = d.ttp;
  c.triple_point_liquid_density[s] = d.liquid;
  c.tcrit[s] = d.tc;
  reducing_parameters.tz[s] = d.tz;
  reducing_parameters.rhoz[s] = d.rhoz;
  component_cas_numbers.cas_number[s].assign(d.cas);
}

// Limits 200 K to 500 K, 20 mol/L, 10 MPa; triple point 150 K.
constexpr Slot kFluid = {200.0, 500.0, 20.0, 10000.0, 150.0, 18.0, 300.0, 10.0, 400.0, "1-2-3"};
// Its critical temperature is 100 K above that of kFluid, far enough apart for the mixture
// allowance test to see the wider lower margin.
constexpr Slot kOther = {250.0, 600.0, 15.0, 20000.0, 150.0, 12.0, 400.0, 5.0, 500.0, "4-5-6"};

// Zero means that linear_reducing applies its mixing rule; another value replaces the reducing
// temperature outright. SetUp clears it, since StoredRecords does not cover it.
double g_tred = 0.0;

// A mixture model of linear mixing rules, ideal-gas like.
void linear_reducing(const double* x, double& tred, double& dred) {
  tred = g_tred != 0.0 ? g_tred : x[0] * kFluid.tz + x[1] * kOther.tz;
  dred = 1.0 / (x[0] / kFluid.rhoz + x[1] / kOther.rhoz);
}

struct Outcome {
  int ierr = 0;
  std::string herr;
  double tmin = 0, tmax = 0, dmax = 0, pmax = 0;
};

// The default composition is a pure first component; the remaining fractions are zero.
Outcome check(std::string_view key, double t, double d, double p,
              std::array<double, kMaxComponents> x = {1.0}) {
  Outcome o;
  // The text starts out filled so that an expected empty message proves the routine cleared it,
  // rather than just leaving it alone.
  ErrorText herr("stale text");
  CHECK_LIMITS(ModelCode(key), t, d, p, x.data(), o.tmin, o.tmax, o.dmax, o.pmax, o.ierr, herr);
  o.herr = std::string(herr.message());
  return o;
}

// Counterpart of check for a single component, chosen by its slot number instead of by a
// composition.
Outcome check_component(std::string_view key, int icomp, double t, double d, double p) {
  Outcome o;
  ErrorText herr("stale text");
  CHECK_LIMITS_COMPONENT(ModelCode(key), icomp, t, d, p, o.tmin, o.tmax, o.dmax, o.pmax, o.ierr,
                         herr);
  o.herr = std::string(herr.message());
  return o;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// GoogleTest builds a new fixture object for each test, so saved_ takes its copies in the
// constructor, before SetUp changes anything. TearDown also runs after a failed assertion, which
// keeps a failing test from leaking its fluids into others.
class RangeChecks : public testing::Test {
 protected:
  void SetUp() override {
    phase_boundary_services() = {};
    g_tred = 0.0;
    // Starts from one component although both slots are defined below, so mixture() has only to
    // switch the count and the model.
    component_selection.nc = 1;
    component_selection.preset_pure_index = 0;
    special_mixture_flags->ammonia_water_order = 0;
    define(1, kFluid);
    define(2, kOther);
  }
  void TearDown() override { saved_.restore(); }

  // Has to be called in the test body, after SetUp has set the count to 1. The model code and the
  // reducing function are set together because the expected mixture limits rest on
  // linear_reducing.
  static void mixture() {
    component_selection.nc = 2;
    eos_model_codes.heos.assign("HMX");
    mixture_models().hmx_reducing = linear_reducing;
  }

 private:
  StoredRecords saved_;
};

struct Case {
  const char* what;
  double t, d, p;
  int ierr;
  std::string herr;  // after the prefix; empty for none
};

// Runs a case on the pure first component. The prefix is added only to a non-empty expectation, so
// a message that is returned without the prefix has to be compared directly, as MeltingPressure
// does for a failed service.
void run(std::string_view key, const Case& c) {
  SCOPED_TRACE(c.what);
  const Outcome o = check(key, c.t, c.d, c.p);
  EXPECT_EQ(o.ierr, c.ierr);
  EXPECT_EQ(o.herr, c.herr.empty() ? "" : std::string(kPrefix) + c.herr);
}

// The cases straddle two thresholds. With Tmax = 500 K, 600 K lies under 1.5 * 500 = 750 K and is
// a warning (-1), while 800 K is an error (1). With Pmax = 10000 kPa, 15000 is a warning (-4) and
// 25000, above twice the limit, an error (4). The leading blanks count: each earlier place without
// a finding leaves one, so a density text starts with two blanks and a pressure text with three.
TEST_F(RangeChecks, PureFluidAgainstTheEquationOfState) {
  const Case cases[] = {
      {"inside", 300.0, 10.0, 1000.0, 0, ""},
      {"above Tmax", 600.0, 1.0, 100.0, -1,
       " temperature above upper limit, T =  600.00 K, Tmax =  500.00 K"},
      {"above 1.5 Tmax", 800.0, 1.0, 100.0, 1,
       " temperature > 1.5 x upper limit, T =  800.00 K, Tmax =  500.00 K"},
      {"below Tmin", 190.0, 1.0, 100.0, 1,
       " temperature below lower limit, T =  190.00 K, Tmin =  200.00 K"},
      {"no temperature", -1.0, 10.0, 1000.0, 0, ""},
      {"negative density", 300.0, -1.0, 1000.0, 2, "  density < 0, D = -1.0000 mol/L"},
      {"above Dmax", 300.0, 25.0, 1000.0, 2,
       "  density > upper limit, D =  25.000 mol/L, Dmax =  20.000 mol/L"},
      {"negative pressure", 300.0, 10.0, -5000.0, 4, "   pressure < 0, P = -5.0000 MPa"},
      {"above Pmax", 300.0, 10.0, 15000.0, -4,
       "   pressure above upper limit, P =  15.000 MPa, Pmax =  10.000 MPa"},
      {"at Pmax plus its margin", 300.0, 10.0, 10000.0 + 1e-8, 0, ""},
      {"above 2 Pmax", 300.0, 10.0, 25000.0, 4,
       "   pressure > 2 x upper limit, P =  25.000 MPa, Pmax =  10.000 MPa"},
      // One error makes the whole sum positive; a semicolon stays between fragments.
      {"above 1.5 Tmax and Pmax", 800.0, 10.0, 15000.0, 5,
       " temperature > 1.5 x upper limit, T =  800.00 K, Tmax =  500.00 K;  pressure above "
       "upper limit, P =  15.000 MPa, Pmax =  10.000 MPa"},
      {"every place", 600.0, -1.0, -5000.0, 7,
       " temperature above upper limit, T =  600.00 K, Tmax =  500.00 K; density < 0, D = "
       "-1.0000 mol/L; pressure < 0, P = -5.0000 MPa"},
      // NaN passes every comparison: it is a finding of its own, an error of its kind.
      {"temperature not a number", kNaN, 10.0, 1000.0, 1,
       " temperature is not a number, T =         NaN K"},
      {"density not a number", 300.0, kNaN, 1000.0, 2,
       "  density is not a number, D =         NaN mol/L"},
      {"pressure not a number", 300.0, 10.0, kNaN, 4,
       "   pressure is not a number, P =         NaN MPa"},
  };
  for (const Case& c : cases) run("EOS", c);
  // A pure fluid's mole fraction is read by nothing else, but is no number either.
  const Outcome x_nan = check("EOS", 300.0, 10.0, 1000.0, {kNaN});
  // Composition is the fourth place, hence code 8 and four leading blanks in the text.
  EXPECT_EQ(x_nan.ierr, 8);
  EXPECT_EQ(x_nan.herr,
            std::string(kPrefix) + "    composition is not a number, X(  1) =         NaN");
  const Outcome component = check_component("EOS", 1, kNaN, 10.0, kNaN);
  // Temperature and pressure both fail: 1 + 4 = 5. The density place between them leaves the
  // second blank after the semicolon.
  EXPECT_EQ(component.ierr, 5);
  EXPECT_EQ(component.herr, std::string(kPrefix) +
                                " temperature is not a number, T =         NaN K;  pressure is "
                                "not a number, P =         NaN MPa");
  // Unknown and differently cased keys must give the equation-of-state result. cases[1] is the 600
  // K warning, so reordering the table changes what is tested here.
  for (const char* key : {"eos", "XYZ", "Eos"}) {
    SCOPED_TRACE(key);
    run(key, cases[1]);
  }
  // Zero density and zero pressure count as not given and raise nothing, and the limits are still
  // returned.
  const Outcome o = check("EOS", 300.0, 0.0, 0.0);
  EXPECT_EQ(o.ierr, 0);
  EXPECT_EQ(o.herr, "");
  EXPECT_EQ(o.tmin, 200.0);
  EXPECT_EQ(o.tmax, 500.0);
  EXPECT_EQ(o.dmax, 20.0);
  EXPECT_EQ(o.pmax, 10000.0);
}

// Each record gets its own numbers, so a returned limit shows which record it was read from. The
// viscosity code is set anew for each row because it decides whether ETA reads its own limits or
// the ECS ones.
TEST_F(RangeChecks, LimitsOfEachKey) {
  ModelLimits& eta = viscosity_limits;
  eta.tmin[1] = 210.0, eta.tmax[1] = 450.0, eta.dmax[1] = 19.0, eta.pmax[1] = 50000.0;
  ModelLimits& tcx = conductivity_limits;
  tcx.tmin[1] = 0.0, tcx.tmax[1] = 480.0, tcx.dmax[1] = 17.0, tcx.pmax[1] = 40000.0;
  ModelLimits& ecs = ecs_transport_limits;
  ecs.tmin[1] = 100.0, ecs.tmax[1] = 700.0, ecs.dmax[1] = 30.0, ecs.pmax[1] = 90000.0;
  surface_tension_limits.tmin[1] = 250.0;
  surface_tension_limits.tmax[1] = 400.0;
  // A code other than ECS keeps the conductivity on its own limits, even in the row where the
  // viscosity code is ECS.
  conductivity_codes.code[1].assign("TC1");
  const struct {
    const char* key;
    const char* eta_code;
    double tmin, tmax, dmax, pmax;
  } cases[] = {
      {"EOS", "VS1", 200.0, 500.0, 20.0, 10000.0},
      {"TRP", "VS1", 200.0, 500.0, 18.0, 10000.0},  // the triple-point liquid density
      {"trp", "VS1", 200.0, 500.0, 18.0, 10000.0},
      {"STN", "VS1", 250.0, 400.0, 9.99e99, 9.99e99},
      {"ETA", "VS1", 210.0, 450.0, 19.0, 50000.0},
      {"eta", "ECS", 100.0, 700.0, 30.0, 90000.0},
      {"TCX", "ECS", 1e-10, 480.0, 17.0, 40000.0},  // a lower limit of 0 is moved off zero
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.eta_code);
    viscosity_codes.code[1].assign(c.eta_code);
    const std::array<double, kMaxComponents> x = {1.0};
    double tmin = 0, tmax = 0, dmax = 0, pmax = 0;
    MODEL_LIMITS(ModelCode(c.key), x.data(), tmin, tmax, dmax, pmax);
    EXPECT_EQ(tmin, c.tmin);
    EXPECT_EQ(tmax, c.tmax);
    EXPECT_EQ(dmax, c.dmax);
    EXPECT_EQ(pmax, c.pmax);
    // This state lies inside the range of each row, and the limits reported by the check must
    // agree with those of MODEL_LIMITS.
    const Outcome o = check(c.key, 300.0, 1.0, 100.0);
    EXPECT_EQ(o.tmin, c.tmin);
    EXPECT_EQ(o.dmax, c.dmax);
  }
  // A liquid density of 0.1 mol/L or less leaves the equation-of-state density limit.
  component_constants.triple_point_liquid_density[1] = 0.1;
  // 19 mol/L is above the triple-point liquid density of 18 used before but below the equation's
  // 20, so code 0 shows that the limit has switched.
  EXPECT_EQ(check("TRP", 300.0, 19.0, 100.0).ierr, 0);
  // Surface tension: below the limit is only a warning, and density and pressure are free.
  run("STN", {"below the surface-tension range", 240.0, 1e6, 1e9, -1,
              " temperature below lower limit, T =  240.00 K, Tmin =  250.00 K"});
  run("EOS", {"the same state for the equation of state", 190.0, 1.0, 100.0, 1,
              " temperature below lower limit, T =  190.00 K, Tmin =  200.00 K"});
}

// The limits of a mixture follow from the components' reduced limits and the mixture's
// reducing values (here Tred = 350 K, Dred = 1/(0.5/10 + 0.5/5) mol/L).
TEST_F(RangeChecks, MixtureLimitsAndComposition) {
  mixture();
  const std::array<double, kMaxComponents> x = {0.5, 0.5};
  double tmin = 0, tmax = 0, dmax = 0, pmax = 0;
  MODEL_LIMITS(ModelCode("EOS"), x.data(), tmin, tmax, dmax, pmax);
  const double tred = 350.0, dred = 1.0 / (0.05 + 0.1);
  // In numbers: 350 / (0.75 + 0.8) - 5 = 220.81 K. The final 5 K is part of the returned limit
  // itself, separate from the allowance tested further down.
  EXPECT_DOUBLE_EQ(tmin, tred / (0.5 * 300.0 / 200.0 + 0.5 * 400.0 / 250.0) - 5.0);
  // 350 / (0.3 + 0.3333) = 552.63 K; the density limit below is 6.667 * (1 + 1.5) = 16.67 mol/L.
  EXPECT_DOUBLE_EQ(tmax, tred / (0.5 * 300.0 / 500.0 + 0.5 * 400.0 / 600.0));
  EXPECT_DOUBLE_EQ(dmax, dred * (0.5 * 20.0 / 10.0 + 0.5 * 15.0 / 5.0));
  EXPECT_DOUBLE_EQ(pmax, 15000.0);

  const struct {
    const char* what;
    std::array<double, kMaxComponents> x;
    int ierr;
    std::string herr;
  } cases[] = {
      {"sums to one", {0.5, 0.5}, 0, ""},
      {"sum 0.99", {0.5, 0.49}, 8,
       "    composition(s) out of range, Xsum = 0.9900000000 mol frac, X(i) = 0.5000000000 "
       "0.4900000000"},
      {"a negative fraction", {1.01, -0.01}, 8,
       "    composition(s) out of range, Xsum = 1.0000000000 mol frac, X(i) = 1.0100000000"
       "-0.0100000000"},
      {"sum within 1e-6", {0.5, 0.5000009}, 0, ""},
      {"a fraction that is no number", {0.5, kNaN}, 8,
       "    composition is not a number, X(  2) =         NaN"},
  };
  // The state is well inside the mixture's range, so only the composition can object. A sum of 1
  // is not enough, since {1.01, -0.01} fails; a sum off by 9e-7 still passes. The limits depend on
  // x too, yet a NaN fraction must give exactly 8, with no temperature or pressure code added.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome o = check("EOS", 300.0, 1.0, 100.0, c.x);
    EXPECT_EQ(o.ierr, c.ierr);
    EXPECT_EQ(o.herr, c.herr.empty() ? "" : std::string(kPrefix) + c.herr);
  }
}

// Components whose critical temperatures lie far apart may go 25 K below the mixture's lower
// limit (5 K when the mixture's reducing temperature is below 200 K).
TEST_F(RangeChecks, MixtureAllowanceBelowTheLowerLimit) {
  mixture();
  const std::array<double, kMaxComponents> x = {0.5, 0.5};
  // At 350 K the lower limit is 220.81 K, so 196.81 K passes and 194.81 K fails. At 150 K it is
  // 150 / 1.55 - 5 = 91.77 K, so 87.77 K passes and 85.77 K fails. Testing 1 K to either side
  // avoids depending on the exact edge.
  for (const double tred : {350.0, 150.0}) {
    g_tred = tred;
    const double allowance = tred < 200.0 ? 5.0 : 25.0;
    double tmin = 0, tmax = 0, dmax = 0, pmax = 0;
    MODEL_LIMITS(ModelCode("EOS"), x.data(), tmin, tmax, dmax, pmax);
    SCOPED_TRACE(tred);
    EXPECT_EQ(check("EOS", tmin - allowance + 1.0, 1.0, 100.0, x).ierr, 0);
    EXPECT_EQ(check("EOS", tmin - allowance - 1.0, 1.0, 100.0, x).ierr, 1);
  }
  // Critical temperatures 50 K apart: no allowance.
  g_tred = 0.0;
  // Narrows the gap from 100 K to 50 K (400 K and 450 K). One kelvin below the limit is then
  // already an error.
  component_constants.tcrit[2] = component_constants.tcrit[1] + 50.0;
  double tmin = 0, tmax = 0, dmax = 0, pmax = 0;
  MODEL_LIMITS(ModelCode("EOS"), x.data(), tmin, tmax, dmax, pmax);
  EXPECT_EQ(check("EOS", tmin - 1.0, 1.0, 100.0, x).ierr, 1);
}

// The order flag tells which fraction enters the formula: x[0] for 1 and x[1] for 2. The four rows
// use four different expressions and come to about 193.55, 193.40, 188.85 and 238.90 K. Without
// the flag, the general rule would give 220.81 K for the equal mixture.
TEST_F(RangeChecks, AmmoniaWaterLowerLimitIsTheSolidBoundary) {
  mixture();
  const struct {
    int order;
    std::array<double, kMaxComponents> x;
    double tmin;
  } cases[] = {
      {1, {0.5, 0.5}, 193.549},
      {2, {0.3, 0.7}, 194.38 * (1.0 - 4.886151 * std::pow(0.7 - 2.0 / 3.0, 2) +
                                10.37298 * std::pow(0.7 - 2.0 / 3.0, 3))},
      {1, {0.9, 0.1}, 195.495 * (1.0 - 0.323998 * 0.1 - 15.8756 * 1e-4)},
      {2, {0.8, 0.2}, 273.16 * (1.0 - 0.3439823 * 0.2 - 1.3274271 * 0.04 - 274.973 * 1.28e-5)},
  };
  for (const auto& c : cases) {
    special_mixture_flags->ammonia_water_order = c.order;
    double tmin = 0, tmax = 0, dmax = 0, pmax = 0;
    MODEL_LIMITS(ModelCode("EOS"), c.x.data(), tmin, tmax, dmax, pmax);
    // A small tolerance instead of equality, because the expected values write some powers out as
    // constants, such as 1.28e-5 for 0.2 to the seventh, and may round differently.
    EXPECT_NEAR(tmin, c.tmin, 1e-10) << c.order << " " << c.x[0];
  }
}

// Stand-ins for the phase-boundary lines of the saturation routines.
double g_pmelt = 0.0, g_psub = 0.0, g_p_ih = 0.0, g_p_high = 0.0;
// Shared by the melting and sublimation functions: 0 delivers the preset pressure, anything else
// makes the evaluation fail with that code and a pressure of 0. Tests that register these
// functions set it themselves, as the fixture does not reset it.
int g_boundary_ierr = 0;

void melting_stand_in(double, const double*, double& p, int& ierr, ErrorText& herr) {
  ierr = g_boundary_ierr;
  p = ierr == 0 ? g_pmelt : 0.0;
  if (ierr == 1) herr.assign("[MELTK error 1] melting line equation not available");
  if (ierr == 2) herr.assign("[MELTK error 2] temperature below lower limit of equation");
}
void sublimation_stand_in(double, const double*, double& p, int& ierr, ErrorText& herr) {
  ierr = g_boundary_ierr;
  p = ierr == 0 ? g_psub : 0.0;
  if (ierr != 0) herr.assign("[SUBLK error 1] sublimation equation not available");
}
// Has no error code to report. The high-pressure line comes first in the parameter list, ice Ih
// second; both are plain doubles, so swapping them would compile.
void ice_stand_in(double, double& p_high, double& p_ih) {
  p_high = g_p_high;
  p_ih = g_p_ih;
}

TEST_F(RangeChecks, MeltingPressure) {
  // Raised tenfold so that the melting line at 50000 kPa lies inside the pressure limit and can be
  // tested apart from it.
  component_constants.peos[1] = 100000.0;
  g_pmelt = 50000.0;
  g_boundary_ierr = 0;
  phase_boundary_services().melting_pressure_mixture = melting_stand_in;
  const Case cases[] = {
      {"below the melting line", 300.0, 10.0, 49000.0, 0, ""},
      {"within the melting margin", 300.0, 10.0, 50020.0, 0, ""},
      {"above the melting line", 300.0, 10.0, 60000.0, 16,
       "   pressure > melting pressure, P =  60.000 MPa, Pmelt =  50.000 MPa"},
      // The melting fragment takes the place of the pressure fragment.
      {"above the line and Pmax", 300.0, 10.0, 150000.0, 16,
       "   pressure > melting pressure, P =  150.00 MPa, Pmelt =  50.000 MPa"},
  };
  // The margin lets 50020 pass against a line at 50000. At 150000 the pressure limit alone would
  // give a warning, but the result is 16 and not a sum with 4, as the melting finding replaces the
  // pressure one.
  for (const Case& c : cases) run("EOS", c);

  // A failed melting evaluation is the result when nothing else is wrong.
  g_boundary_ierr = 2;
  // The 2 here is the service's own code, not the density place, and its message comes back
  // without the prefix.
  const Outcome failed = check("EOS", 300.0, 10.0, 60000.0);
  EXPECT_EQ(failed.ierr, 2);
  EXPECT_EQ(failed.herr, "[MELTK error 2] temperature below lower limit of equation");
  // A fluid without a melting line has no melting test, and that is no failure.
  g_boundary_ierr = 1;
  // Same state, but code 1 from the service is treated as the fluid having no such line, so both
  // code and message end up empty.
  const Outcome no_line = check("EOS", 300.0, 10.0, 60000.0);
  EXPECT_EQ(no_line.ierr, 0);
  EXPECT_EQ(no_line.herr, "");
  run("EOS", {"no melting line, temperature above Tmax", 600.0, 10.0, 60000.0, -1,
              " temperature above upper limit, T =  600.00 K, Tmax =  500.00 K"});
  // Without a pressure there is no melting test.
  run("EOS", {"no pressure", 300.0, 10.0, 0.0, 0, ""});
}

// At 140 K with the triple point at 150 K, a pressure of 0.5 kPa lies under the sublimation
// pressure of 1 kPa, so the state can be vapour and the error 1 softens to the warning -16. At 2
// kPa, without a pressure, or when the line cannot be evaluated, the lower limit stands.
TEST_F(RangeChecks, BelowTheTriplePointAndTheSublimationLine) {
  component_constants.tmeos[1] = 150.0;  // the triple point
  g_psub = 1.0;
  g_boundary_ierr = 0;
  const std::string triple = " temperature less than triple point, T=  140.00 K, Ttrp=  150.00 K";
  const std::string below = " temperature below lower limit, T =  140.00 K, Tmin =  150.00 K";
  // Without a sublimation line the lower limit stands.
  run("EOS", {"no sublimation line", 140.0, 0.0, 0.5, 1, below});
  phase_boundary_services().sublimation_pressure_mixture = sublimation_stand_in;
  const Case cases[] = {
      {"vapour below the sublimation pressure", 140.0, 0.0, 0.5, -16, triple},
      {"above the sublimation pressure", 140.0, 0.0, 2.0, 1, below},
      {"no pressure", 140.0, 0.0, 0.0, 1, below},
  };
  for (const Case& c : cases) run("EOS", c);
  g_boundary_ierr = 1;
  run("EOS", {"sublimation line fails", 140.0, 0.0, 0.5, 1, below});
  // Between the lower limit and the triple point only the warning.
  component_constants.tmeos[1] = 100.0;
  g_boundary_ierr = 0;
  // Now 140 K is above the lower limit of 100 K, so the triple-point warning appears even at 1000
  // kPa, far over the sublimation pressure.
  run("EOS", {"above the lower limit", 140.0, 0.0, 1000.0, -16, triple});
}

// Water: the lower limit reaches down to the lowest melting temperature (ice Ih, ice III
// and liquid); below the triple point a state is solid only on the solid side of the ice and
// sublimation lines.
TEST_F(RangeChecks, WaterBelowItsTriplePoint) {
  // The CAS number is what marks the slot as water. The density and pressure limits are wide
  // enough that the states below, up to 450000 kPa, raise no density or pressure finding.
  define(1, {273.16, 2000.0, 73.0, 1000000.0, 273.16, 55.5, 647.096, 17.87, 647.096,
             "7732-18-5"});
  // At 260 K: ice Ih melts at 100 MPa, ice V at 400 MPa; ice sublimes at 0.2 kPa.
  g_p_ih = 100000.0;
  g_p_high = 400000.0;
  g_psub = 0.2;
  g_boundary_ierr = 0;
  phase_boundary_services().water_ice_melting_pressure = ice_stand_in;
  phase_boundary_services().sublimation_pressure_mixture = sublimation_stand_in;
  const std::string triple = " temperature less than triple point, T=  260.00 K, Ttrp=  273.16 K";
  const std::string solid = " inputs are within the solid phase";
  const Case cases[] = {
      {"liquid between ice Ih and ice V", 260.0, 55.0, 200000.0, -16, triple},
      {"ice Ih", 260.0, 55.0, 100.0, 16, solid},
      {"within the margin of the ice Ih line", 260.0, 55.0, 99995.0, -16, triple},
      {"ice V", 260.0, 55.0, 450000.0, 16, solid},
      {"vapour below the sublimation line", 260.0, 0.0001, 0.1, -16, triple},
  };
  // Liquid lies between 100000 and 400000 kPa, so 200000 only warns. 100 kPa is under the ice Ih
  // line and above the 0.2 kPa sublimation line, hence solid; 450000 is past the upper line, hence
  // solid too. 99995 is short of the ice Ih line by 5 kPa, which the margin forgives, and 0.1 kPa
  // is vapour.
  for (const Case& c : cases) run("EOS", c);
  const Outcome o = check("EOS", 260.0, 55.0, 200000.0);
  // The limit returned is the lowest melting temperature, not the 273.16 K stored in the record.
  EXPECT_EQ(o.tmin, 251.165);
  // Below the lowest melting temperature there is no liquid: solid unless a vapour.
  g_p_ih = g_p_high = 0.0;
  // 250 K is under 251.165 K, and both ice pressures are 0 there. 0.01 kPa is below the
  // sublimation pressure and stays a warning; the 100 kPa of the next line is not and becomes an
  // error.
  EXPECT_EQ(check("EOS", 250.0, 0.0001, 0.01).ierr, -16);
  EXPECT_EQ(check("EOS", 250.0, 55.0, 100.0).ierr, 1);  // below Tmin, above sublimation
  // Without the sublimation line a vapour cannot be told from ice.
  g_p_ih = 100000.0;
  g_p_high = 400000.0;
  phase_boundary_services().sublimation_pressure_mixture = nullptr;
  run("EOS", {"low pressure, no sublimation line", 260.0, 0.0001, 0.1, 16, solid});
  // Without the ice lines no solid test is made.
  phase_boundary_services().water_ice_melting_pressure = nullptr;
  // The same 100 kPa state was solid with the ice lines registered; without them only the
  // triple-point warning remains.
  run("EOS", {"no ice lines", 260.0, 55.0, 100.0, -16, triple});
}

TEST_F(RangeChecks, OneComponent) {
  surface_tension_limits.tmin[1] = 250.0;
  surface_tension_limits.tmax[1] = 400.0;
  component_constants.peos[1] = 100000.0;
  g_pmelt = 50000.0;
  g_psub = 1.0;
  g_boundary_ierr = 0;
  // A lambda without captures reads the file-level g_pmelt when it is called, so it follows later
  // changes. It cannot fail, unlike the mixture functions above.
  phase_boundary_services().melting_pressure_component = [](int, double, double& p, int& ierr,
                                                           ErrorText&) {
    p = g_pmelt;
    ierr = 0;
  };
  phase_boundary_services().sublimation_pressure_component = [](int, double, double& p, int& ierr,
                                                               ErrorText&) {
    p = g_psub;
    ierr = 0;
  };
  const struct {
    const char* what;
    const char* key;
    double t, d, p;
    int ierr;
  } cases[] = {
      {"inside", "EOS", 300.0, 10.0, 1000.0, 0},
      {"surface tension tests only the temperature", "STN", 300.0, 1e6, 1e9, 0},
      {"below the surface-tension range", "STN", 240.0, 1.0, 100.0, -1},
      {"TRP is the equation of state here", "TRP", 300.0, 19.0, 100.0, 0},
      {"above the melting line", "EOS", 300.0, 19.0, 60000.0, 16},
      {"melting only for dense states", "EOS", 300.0, 10.0, 60000.0, 0},
      {"melting only with the key EOS", "XYZ", 300.0, 19.0, 60000.0, 0},
      {"T = 0 skips the lower test", "EOS", 0.0, 10.0, 1000.0, 0},
      {"below Tmin above the sublimation line", "EOS", 190.0, 1.0, 100.0, 1},
      {"below Tmin under the sublimation line", "EOS", 190.0, 0.0, 0.5, 0},
      {"above Pmax", "EOS", 300.0, 10.0, 150000.0, -4},
  };
  // Rows work in pairs that differ in one input. At 60000 kPa, over the melting line, 19 mol/L
  // gives 16 but 10 mol/L gives 0, and the key XYZ drops the test altogether. At 190 K, below
  // Tmin, 0.5 kPa is under the sublimation line and passes, while 100 kPa is an error. TRP accepts
  // 19 mol/L because the limit is 20 here, not the 18 of the triple-point liquid.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome o = check_component(c.key, 1, c.t, c.d, c.p);
    EXPECT_EQ(o.ierr, c.ierr) << o.herr;
  }
  // No composition place: one blank stands for it.
  EXPECT_EQ(check_component("EOS", 1, 600.0, 1.0, 100.0).herr,
            std::string(kPrefix) +
                " temperature above upper limit, T =  600.00 K, Tmax =  500.00 K");
  // The extended-corresponding-states limits are not taken for one component.
  viscosity_codes.code[1].assign("ECS");
  viscosity_limits.tmax[1] = 450.0;
  ecs_transport_limits.tmax[1] = 700.0;
  // With the ECS code set, 450 K must still come from the viscosity record and not the 700 K of
  // the ECS record, which MODEL_LIMITS would pick for this key.
  EXPECT_EQ(check_component("ETA", 1, 300.0, 1.0, 100.0).tmax, 450.0);
  // Parahydrogen above its pressure limit is out of range.
  component_cas_numbers.cas_number[1].assign("1333-74-0p");
  // The same temperature, density and pressure gave only the warning -4 in the table above, being
  // 1.5 times the limit; with this CAS number the excess is an error.
  EXPECT_EQ(check_component("EOS", 1, 300.0, 10.0, 150000.0).ierr, 4);
}

}  // namespace
}  // namespace vapron
