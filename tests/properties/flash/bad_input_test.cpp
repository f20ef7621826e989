// Inputs that are not numbers, and states without matter, through every flash family: each is
// refused with the family's number and a message that names the value, never returned as a
// success; the edge states next to them still succeed.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "properties/api.h"
#include "tests/properties/saturation/saturation_fixture.h"

namespace vapron {
namespace {

using saturation_test::Composition;
using saturation_test::kPure;
using saturation_test::set_up;

// A NaN makes every ordered comparison false, so a range test written as "below the minimum or
// above the maximum" lets it pass. An infinity is caught by such a test on one side but is not a
// NaN, so the cases below use both values.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The part of a flash result that the tests look at, in one form for all the wrappers. A field
// that a wrapper neither sets as input nor hands to its flash stays at zero, so zero in t, p, d or
// s can mean "not reported" as well as a computed zero.
struct Outcome {
  // Zero is the success code. A flash that left ierr untouched would therefore fail a refusal
  // case, since each of those expects a nonzero number.
  int ierr = 0;
  std::string herr;
  double t = 0.0, p = 0.0, d = 0.0, s = 0.0;
};

// The general flashes with every output in one place.
struct Outputs {
  // All start at zero, so a refused call leaves no indeterminate value to be copied into the
  // Outcome.
  double t = 0.0, p = 0.0, d = 0.0, dl = 0.0, dv = 0.0, q = 0.0, e = 0.0, h = 0.0, s = 0.0,
         cv = 0.0, cp = 0.0, w = 0.0;
  Composition x{}, y{};
  int ierr = 0;
  ErrorText herr;
  // Copies the message into a string of its own, because the Outputs object is a local of the
  // wrapper and is gone once the Outcome is returned. The phase densities, compositions, quality,
  // energies, heat capacities and speed of sound are dropped here.
  Outcome outcome() const { return {ierr, std::string(herr.message()), t, p, d, s}; }
};

// The inputs go into o.t and o.p as well as into the call, so that the Outcome describes the whole
// state; the other wrappers with a t, p or d field among their inputs mostly do the same. The
// composition is a parameter here because one case needs a mole fraction that is not a number.
Outcome tp(double t, double p, const Composition& z = kPure) {
  Outputs o;
  o.t = t;
  o.p = p;
  TPFLSH(t, p, z.data(), o.d, o.dl, o.dv, o.x.data(), o.y.data(), o.q, o.e, o.h, o.s, o.cv, o.cp,
         o.w, o.ierr, o.herr);
  return o.outcome();
}
Outcome td(double t, double d) {
  Outputs o;
  o.t = t;
  o.d = d;
  TDFLSH(t, d, kPure.data(), o.p, o.dl, o.dv, o.x.data(), o.y.data(), o.q, o.e, o.h, o.s, o.cv,
         o.cp, o.w, o.ierr, o.herr);
  return o.outcome();
}
Outcome pd(double p, double d) {
  Outputs o;
  o.p = p;
  o.d = d;
  PDFLSH(p, d, kPure.data(), o.t, o.dl, o.dv, o.x.data(), o.y.data(), o.q, o.e, o.h, o.s, o.cv,
         o.cp, o.w, o.ierr, o.herr);
  return o.outcome();
}
// One entry point serves several pairs of inputs: the two-letter code says what value is, and it
// also shows in the error text, where "PH" gives a message from PHFLSH and "PS" one from PSFLSH.
Outcome p_first(const char* code, double p, double value) {
  Outputs o;
  o.p = p;
  PRESSURE_BASED_FLASH(p, value, kPure.data(), FixedText<2>(code), o.t, o.d, o.dl, o.dv,
                       o.x.data(), o.y.data(), o.q, o.e, o.h, o.s, o.cv, o.cp, o.w, o.ierr,
                       o.herr);
  return o.outcome();
}
// The temperature counterpart of p_first: value is an enthalpy, entropy or energy according to the
// code, and p and d come back from the flash.
Outcome t_first(const char* code, double t, double value) {
  Outputs o;
  o.t = t;
  TEMPERATURE_BASED_FLASH(t, value, kPure.data(), 1, FixedText<2>(code), o.p, o.d, o.dl, o.dv,
                          o.x.data(), o.y.data(), o.q, o.e, o.h, o.s, o.cv, o.cp, o.w, o.ierr,
                          o.herr);
  return o.outcome();
}
// As p_first, with the density given; t and p are the results.
Outcome d_first(const char* code, double d, double value) {
  Outputs o;
  o.d = d;
  DENSITY_BASED_FLASH(d, value, kPure.data(), FixedText<2>(code), o.t, o.p, o.dl, o.dv,
                      o.x.data(), o.y.data(), o.q, o.e, o.h, o.s, o.cv, o.cp, o.w, o.ierr,
                      o.herr);
  return o.outcome();
}
// The entropy is an input that is not copied into Outputs, so Outcome::s stays zero here and in
// es. Read t, p and d from these two.
Outcome hs(double h, double s) {
  Outputs o;
  HSFLSH(h, s, kPure.data(), o.t, o.p, o.d, o.dl, o.dv, o.x.data(), o.y.data(), o.q, o.e, o.cv,
         o.cp, o.w, o.ierr, o.herr);
  return o.outcome();
}
// Takes energy and entropy, but its refusals carry the name HSFLSH and that family's number 200,
// as the energy-entropy case expects.
Outcome es(double e, double s) {
  Outputs o;
  ENERGY_ENTROPY_FLASH(e, s, kPure.data(), o.t, o.p, o.d, o.dl, o.dv, o.x.data(), o.y.data(),
                       o.q, o.h, o.cv, o.cp, o.w, o.ierr, o.herr);
  return o.outcome();
}
// The quality is an input with no output of its own, so o.q keeps its zero and p, d and s are what
// the flash adds.
Outcome tq(double t, double q) {
  Outputs o;
  o.t = t;
  TQFLSH(t, q, kPure.data(), 1, o.p, o.d, o.dl, o.dv, o.x.data(), o.y.data(), o.e, o.h, o.s,
         o.cv, o.cp, o.w, o.ierr, o.herr);
  return o.outcome();
}
Outcome pq(double p, double q) {
  Outputs o;
  o.p = p;
  PQFLSH(p, q, kPure.data(), 1, o.t, o.d, o.dl, o.dv, o.x.data(), o.y.data(), o.e, o.h, o.s,
         o.cv, o.cp, o.w, o.ierr, o.herr);
  return o.outcome();
}
// The quality is given a value of 0.5 before the call instead of the usual zero. Neither t, p, d
// nor s is filled in, so a caller can judge this Outcome by ierr and herr alone.
Outcome split(double t, double p) {
  Outputs o;
  o.q = 0.5;
  TPFL2(t, p, kPure.data(), o.dl, o.dv, o.x.data(), o.y.data(), o.q, o.ierr, o.herr);
  return o.outcome();
}
// o.t holds 300 K on entry, where the other wrappers that receive a temperature from their flash
// start from zero. The meaning of a and b follows the code: with "PH" they are pressure and
// enthalpy.
Outcome single_phase(const char* code, double a, double b) {
  Outputs o;
  o.t = 300.0;
  SINGLE_PHASE_FLASH(a, b, kPure.data(), 2, FixedText<2>(code), 0.0, 0.0, o.t, o.p, o.d, o.ierr,
                     o.herr);
  return o.outcome();
}
// The code is fixed to "DP", so the second input is always a pressure; o.p is a separate argument
// and does not hold that input beforehand.
Outcome at_density(double d, double p) {
  Outputs o;
  TEMPERATURE_AT_DENSITY(d, p, kPure.data(), FixedText<2>("DP"), o.t, o.p, o.ierr, o.herr);
  return o.outcome();
}
// The locals exist to complete the argument list and are discarded. No overall density or entropy
// is requested, so d and s stay zero.
Outcome two_phase(const char* code, double a, double b) {
  Outputs o;
  double tb = 0.0, tdew = 0.0, pb = 0.0, pdew = 0.0, dlb = 0.0, dvd = 0.0;
  Composition yb{}, xd{};
  TWO_PHASE_FLASH(a, b, kPure.data(), 1, 0, FixedText<2>(code), tb, tdew, pb, pdew, dlb, dvd,
                  yb.data(), xd.data(), o.t, o.p, o.dl, o.dv, o.x.data(), o.y.data(), o.q,
                  o.ierr, o.herr);
  return o.outcome();
}
Outcome cstar(double t0, double p0, double v) {
  Outputs o;
  double cf = 0.0, ws = 0.0;
  CSTAR(t0, p0, v, kPure.data(), cf, o.t, o.d, o.p, ws, o.ierr, o.herr);
  return o.outcome();
}
// None of the results is stored in Outputs except the error number and text, so t, p, d and s of
// this Outcome are zero whatever the call finds.
Outcome massflux(double tm, double ps, double beta, double r) {
  Outputs o;
  double g = 0.0, cf = 0.0, t0 = 0.0, p0 = 0.0, ma = 0.0, v = 0.0, tstar = 0.0, pstar = 0.0;
  MASSFLUX(tm, ps, kPure.data(), beta, r, g, cf, t0, p0, ma, v, tstar, pstar, o.ierr, o.herr);
  return o.outcome();
}

// The call is a std::function rather than a plain function pointer because the composition case
// captures a local array. It captures by reference, so a table must not outlive the test that
// builds it.
struct Case {
  const char* what;
  std::function<Outcome()> call;
  int ierr;
  std::string herr_start;  // the message up to the value
};

// Runs one case and checks both number and text. The checks do not abort, so the remaining cases
// still run after a failure. A message shorter than the expected start is compared whole and fails
// as a mismatch, since substr shortens its count to the length available.
void expect_refused(const Case& c) {
  SCOPED_TRACE(c.what);
  const Outcome r = c.call();
  EXPECT_EQ(r.ierr, c.ierr) << r.herr;
  EXPECT_EQ(r.herr.substr(0, c.herr_start.size()), c.herr_start);
}

// R134a at 280 K and 200 kPa is a vapour of h = 41530 J/mol and s = 182.3 J/(mol K).
TEST(BadFlashInput, NotANumberIsTheFamilysInputError) {
  ASSERT_TRUE(set_up("r134a"));
  Composition z_nan = kPure;
  // Spoils the first mole fraction, the one that the expected message names as x(  1).
  z_nan[0] = kNaN;
  // Each case spoils one input and keeps the others finite, so the message can name one culprit.
  // In the TP, TD, PD and coded flashes, T, D, P and x give 1, 2, 4 and 8, while a bad second
  // property takes a number of its family: 249 beside a pressure, 239 beside a temperature, 215
  // beside a density.
  const Case cases[] = {
      {"TPFLSH T", [] { return tp(kNaN, 200.0); }, 1,
       "[TPFLSH error   1] temperature must be a finite number; T =         NaN K"},
      {"TPFLSH P", [] { return tp(280.0, kInf); }, 4,
       "[TPFLSH error   4] pressure must be a finite number; P =    Infinity kPa"},
      {"TPFLSH x", [&] { return tp(280.0, 200.0, z_nan); }, 8,
       "[TPFLSH error   8] composition must be finite mole fractions; x(  1) =         NaN"},
      {"TDFLSH D", [] { return td(280.0, kNaN); }, 2,
       "[TDFLSH error   2] density must be a finite number"},
      {"PDFLSH P", [] { return pd(-kInf, 1.0); }, 4,
       "[PDFLSH error   4] pressure must be a finite number"},
      {"PHFLSH h", [] { return p_first("PH", 200.0, kNaN); }, 249,
       "[PHFLSH error 249] enthalpy must be a finite number; h =         NaN J/mol"},
      {"PSFLSH s", [] { return p_first("PS", 200.0, kNaN); }, 249,
       "[PSFLSH error 249] entropy must be a finite number"},
      {"PEFLSH P", [] { return p_first("PE", kNaN, 39000.0); }, 4,
       "[PEFLSH error   4] pressure must be a finite number"},
      {"THFLSH h", [] { return t_first("TH", 280.0, kNaN); }, 239,
       "[THFLSH error 239] enthalpy must be a finite number"},
      {"TSFLSH s", [] { return t_first("TS", 280.0, kInf); }, 239,
       "[TSFLSH error 239] entropy must be a finite number"},
      {"TEFLSH T", [] { return t_first("TE", -kInf, 39000.0); }, 1,
       "[TEFLSH error   1] temperature must be a finite number"},
      {"DHFLSH D", [] { return d_first("DH", kNaN, 41530.0); }, 2,
       "[DHFLSH error   2] density must be a finite number"},
      {"DSFLSH s", [] { return d_first("DS", 0.09, kNaN); }, 215,
       "[DSFLSH error 215] entropy must be a finite number"},
      {"HSFLSH h", [] { return hs(kNaN, 182.0); }, 200,
       "[HSFLSH error 200] enthalpy must be a finite number"},
      {"energy-entropy s", [] { return es(39000.0, -kInf); }, 200,
       "[HSFLSH error 200] entropy must be a finite number"},
      {"TQFLSH q", [] { return tq(280.0, kNaN); }, 275,
       "[TQFLSH error 275] quality must be a finite number; q =         NaN"},
      {"TQFLSH T", [] { return tq(kNaN, 0.5); }, 1,
       "[TQFLSH error   1] temperature must be a finite number"},
      {"PQFLSH q", [] { return pq(200.0, kNaN); }, 295,
       "[PQFLSH error 295] quality must be a finite number"},
      {"TPFL2 T", [] { return split(kNaN, 200.0); }, 1,
       "[TPFL2 error   1] temperature must be a finite number"},
      {"SINGLE_PHASE_FLASH h", [] { return single_phase("PH", 200.0, kNaN); }, 1,
       "[SINGLE_PHASE_FLASH error   1] enthalpy must be a finite number"},
      {"TEMPERATURE_AT_DENSITY D", [] { return at_density(kNaN, 100.0); }, 1,
       "[TEMPERATURE_AT_DENSITY error   1] density must be a finite number"},
      {"TWO_PHASE_FLASH T", [] { return two_phase("TQ", kNaN, 0.5); }, 1,
       "[TWO_PHASE_FLASH error   1] temperature must be a finite number"},
      {"CSTAR T", [] { return cstar(kNaN, 200.0, 1.0); }, 1,
       "[CSTAR error   1] temperature must be a finite number"},
      {"CSTAR v", [] { return cstar(300.0, 200.0, kInf); }, 1,
       "[CSTAR error   1] approach velocity must be a finite number; v =    Infinity"},
      {"MASSFLUX P", [] { return massflux(300.0, kNaN, 0.5, 0.8); }, 210,
       "[MASSFLUX error 210] pressure must be a finite number"},
  };
  for (const Case& c : cases) expect_refused(c);
}

// Each of these returned ierr 0 with a zero or negative density or temperature, or an infinite
// entropy; a state without matter, or one that no density represents, is no state.
TEST(BadFlashInput, StatesWithoutMatterAreErrors) {
  ASSERT_TRUE(set_up("r134a"));
  // These inputs are all finite, so a finiteness check does not stop them. The denormal 5e-324 is
  // the smallest positive double: as a pressure at 250 K its ideal-gas density, P / (R T) with R T
  // near 2079 J/mol, underflows to zero; as a density at 100 kPa, P / (R D) overflows, hence the
  // infinite T in the message. The negative-pressure case stops at "T =" and leaves the value
  // open.
  const Case cases[] = {
      {"TPFLSH P denormal", [] { return tp(250.0, 5e-324); }, 215,
       "[TPFLSH error 215] supercritical or vapor density iteration did not converge:  [TPRHO "
       "error 201] illegal input to TPRHO (P too small for a density at T)"},
      {"TPFLSH vacuum", [] { return tp(250.0, 0.0); }, 215,
       "[TPFLSH error 215] no physical state found; D =  0.0000 mol/L"},
      {"TDFLSH T = -1", [] { return td(-1.0, 1.0); }, 215,
       "[TDFLSH error 215] no physical state found; T = -1.0000 K"},
      {"TDFLSH D < 0", [] { return td(280.0, -1.0); }, 215,
       "[TDFLSH error 215] no physical state found; D = -1.0000 mol/L"},
      {"PDFLSH P < 0", [] { return pd(-1.0, 1.0); }, 215,
       "[PDFLSH error 215] no physical state found; T ="},
      {"PDFLSH P = 0", [] { return pd(0.0, 1.0); }, 215,
       "[PDFLSH error 215] no physical state found; T =  0.0000 K"},
      {"PDFLSH D denormal", [] { return pd(100.0, 5e-324); }, 215,
       "[PDFLSH error 215] no physical state found; T =    Infinity K"},
      {"PHFLSH P = 0", [] { return p_first("PH", 0.0, 41530.0); }, 247,
       "[PHFLSH error 247] density iteration for single-phase state did not converge"},
      {"PHFLSH P denormal", [] { return p_first("PH", 5e-324, 41530.0); }, 247,
       "[PHFLSH error 247] density iteration for single-phase state did not converge"},
      {"PEFLSH P = 0", [] { return p_first("PE", 0.0, 39000.0); }, 247,
       "[PEFLSH error 247] density iteration for single-phase state did not converge"},
      {"TEMPERATURE_AT_DENSITY P = 0", [] { return at_density(1.0, 0.0); }, 203,
       "[TEMPERATURE_AT_DENSITY error 203] no physical state found; T =  0.0000 K"},
  };
  for (const Case& c : cases) expect_refused(c);
}

// Below the triple point of water no liquid is saturated: the quality flashes fail with the
// saturation routines' errors, and the vapour over ice is still found by the other flashes.
TEST(BadFlashInput, WaterBelowItsTriplePoint) {
  ASSERT_TRUE(set_up("water"));
  // Quality 0 asks for the saturated liquid, which needs a state on the liquid-vapour line; 265 K
  // and 0.3 kPa both lie below the triple point (273.16 K, about 0.61 kPa). The quality flash
  // passes on the number of the saturation routine, 16 or 2, and puts its own name before that
  // routine's message.
  const Case cases[] = {
      {"TQFLSH", [] { return tq(265.0, 0.0); }, 16,
       "[TQFLSH error] (sat liquid):  [SATT error  16] one or more inputs are out of range:  "
       "temperature less than triple point"},
      {"PQFLSH", [] { return pq(0.3, 0.0); }, 2,
       "[PQFLSH error] (sat liquid):  [SATP error 2] pressure less than triple point pressure"},
  };
  for (const Case& c : cases) expect_refused(c);
  // The vapour over ice at 265 K and 0.1 kPa (sublimation pressure 0.1891 kPa): its pressure,
  // and the ideal gas to within its second virial coefficient.
  const Outcome v = tp(265.0, 0.1);
  // A negative number is a warning that comes with a usable state, here the 16 of the refused
  // liquid case with its sign reversed. The checks below therefore go on to use v.d and v.s.
  EXPECT_EQ(v.ierr, -16) << v.herr;
  EXPECT_LT(saturation_test::relative(saturation_test::pressure(265.0, v.d), 0.1), 1e-9);
  double r = 0.0;
  MIXTURE_GAS_CONSTANT(kPure.data(), r);
  // The ideal density is 0.1 / (8.314 * 265), about 4.5e-5 mol/L. A relative tolerance of 3e-4
  // then leaves room for a second virial coefficient of up to about 6.6 L/mol in size.
  EXPECT_NEAR(v.d, 0.1 / (r * 265.0), 3e-4 * v.d);
  // Closes the loop through another family: the entropy found from T and P must lead back to 265
  // K, with the same warning.
  const Outcome back = p_first("PS", 0.1, v.s);
  EXPECT_EQ(back.ierr, -16) << back.herr;
  EXPECT_NEAR(back.t, 265.0, 1e-5);
}

// The states next to the refused ones: dilute, and ordinary.
TEST(BadFlashInput, EdgeStatesStillSucceed) {
  ASSERT_TRUE(set_up("r134a"));
  double r = 0.0;
  MIXTURE_GAS_CONSTANT(kPure.data(), r);
  // Even 1e-300 kPa gives a density near 4e-304 mol/L, still a normal double, unlike the denormal
  // pressure that is refused.
  for (const double p : {1e-300, 1e-15, 200.0}) {
    SCOPED_TRACE(p);
    const Outcome s = tp(280.0, p);
    EXPECT_EQ(s.ierr, 0) << s.herr;
    EXPECT_GT(s.d, 0.0);
    // At these two pressures D is at most about 4e-19 mol/L, so the real-gas correction B D
    // vanishes in the rounding of a double and the ideal-gas law must hold to the last few bits.
    // At 200 kPa it does not, and a positive density is all that is asked.
    if (p < 1e-10) {
      EXPECT_DOUBLE_EQ(s.d, p / (r * 280.0));
    }
  }
  const Outcome dilute = td(280.0, 1e-300);
  EXPECT_EQ(dilute.ierr, 0) << dilute.herr;
  EXPECT_DOUBLE_EQ(dilute.p, 1e-300 * r * 280.0);
  // Right at the limits of the equation: a success, or the range check's warning (1.5 Tmax).
  double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
  MODEL_LIMITS(ModelCode("EOS"), kPure.data(), tmin, tmax, dmax, pmax);
  // Each state comes with its exact code, so a warning at the corners of the range fails as surely
  // as a missing one at 1.5 Tmax.
  const struct {
    double t, p;
    int ierr;
  } limits[] = {{tmin, pmax, 0}, {tmax, pmax, 0}, {tmax, 1.0, 0}, {1.5 * tmax, 1.0, -1}};
  for (const auto& l : limits) {
    SCOPED_TRACE(std::to_string(l.t) + " K, " + std::to_string(l.p) + " kPa");
    const Outcome s = tp(l.t, l.p);
    EXPECT_EQ(s.ierr, l.ierr) << s.herr;
    // Applies to the extrapolated state too: despite its warning, the returned density must
    // reproduce the requested pressure.
    EXPECT_LT(saturation_test::relative(saturation_test::pressure(l.t, s.d), l.p), 1e-9);
  }
}

}  // namespace
}  // namespace vapron
