// The built-in thermal-conductivity forms (TC0) against published values, the R23 check table
// and the forms written out again in the test, the helium and hydrogen forms, and the TC0
// section reader.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "platform/fortran_format.h"
#include "properties/api.h"
#include "properties/storage.h"
#include "properties/transport/conductivity_model_data.h"
#include "properties/transport/conductivity_tc0.h"
#include "properties/transport/viscosity_model_data.h"
#include "tests/properties/transport/interfacial_test_support.h"

namespace vapron {
namespace {

using interfacial_test::Composition;
using interfacial_test::data_file;
using interfacial_test::kPure;
using interfacial_test::relative;

// The records below are indexed with this negative number directly, so the tables per component
// must accept negative subscripts.
constexpr int kScratch = -30;  // a slot that no setup of these tests fills

// Runs the whole transport calculation for the pure fluid in slot 1 and drops the viscosity. A
// failed call is reported through EXPECT, which does not stop the caller, so the value returned
// then is whatever the call left in tcx.
double tcx_of(double t, double d) {
  double eta = 0.0, tcx = 0.0;
  // Starting at -1 makes a call that never writes its error code fail the check below.
  int ierr = -1;
  ErrorText herr;
  TRNPRP(t, d, kPure.data(), eta, tcx, ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.message();
  return tcx;
}

// Pressure in kPa from temperature in K and density in mol/L; the hydrogen tests compare it with
// 12000 for 12 MPa.
double pressure(double t, double d) {
  double p = 0.0;
  PRESSURE_TDX(t, d, kPure.data(), p);
  return p;
}
// Central differences of the pressure of slot 1.
double dp_dt(double t, double d) {
  // The step scales with the temperature: at 650 K it is 0.0065 K. The truncation and round-off of
  // these differences are why the critical terms further down are compared to 1e-5 and not to
  // machine precision.
  const double h = 1e-5 * t;
  return (pressure(t + h, d) - pressure(t - h, d)) / (2.0 * h);
}
// Slope of the pressure at constant temperature, in kPa per mol/L. The step is a fraction of the
// density (1.6e-5 mol/L at 16 mol/L), so a density of zero would give 0/0.
double dp_dd(double t, double d) {
  const double h = 1e-6 * d;
  return (pressure(t, d + h) - pressure(t, d - h)) / (2.0 * h);
}

// ---- water ----

// The 2011 international formulation without its critical enhancement: its verification
// table (T K, rho kg/m3, lambda mW/(m K)).
TEST(Tc0Water, MatchesTheFormulationsVerificationValues) {
  ASSERT_TRUE(interfacial_test::set_up({data_file("water_tc0.fld")}));
  ASSERT_EQ(conductivity_codes.code[1], "TC0");
  struct Case {
    double t, rho, lambda;
  };
  // The rows with zero density check the dilute gas part alone; the other two add the density
  // dependence at the same 298.15 K.
  constexpr Case kCases[] = {{298.15, 0.0, 18.4341883},
                             {298.15, 998.0, 607.712868},
                             {298.15, 1200.0, 799.038144},
                             {873.15, 0.0, 79.1034659}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.rho);
    // The table's units are converted on both sides: 998 kg/m3 becomes about 55.397 mol/L and
    // 607.712868 mW becomes 0.607712868 W. A relative 1e-8 leaves room for the rounding of the
    // nine printed digits.
    EXPECT_NEAR(tcx_of(c.t, c.rho / 18.015268), c.lambda / 1000.0, 1e-8 * c.lambda / 1000.0);
  }
}

// Files of version 8.1 and before add the 1985 critical term; above 8.0 its viscosity is
// divided by 0.55071.
TEST(Tc0Water, CriticalTermFollowsTheFileVersion) {
  ASSERT_TRUE(interfacial_test::set_up({data_file("water_tc0.fld")}));
  // This state gives Tr = 1.0045 and Dr = 0.895, so both damping exponents of the critical term
  // are near zero and the term is large enough to measure as a difference.
  const double t = 650.0, d = 16.0;
  const double tr = t / 647.096, dr = d / 17.87372799560906;
  // mu0 mu1 from the file's viscosity rows (4 dilute rows, then 21 residual rows).
  const ViscosityRowTable& v = viscosity_model_data.viscosity_terms[1];
  double s0 = 0.0, s1 = 0.0;
  // The dilute rows use their first column only; the power of Tr is the row's own position, 0 to
  // 3.
  for (int k = 0; k < 4; ++k) s0 += v[static_cast<std::size_t>(k)][0] / std::pow(tr, k);
  for (int k = 4; k < 25; ++k) {
    const auto& row = v[static_cast<std::size_t>(k)];
    // Column 1 is the power of 1/Tr - 1 and column 2 the power of Dr - 1. Both bases are negative
    // at this state (-0.0045 and -0.105), so std::pow gives a number only because these exponents
    // are whole.
    s1 += row[0] * std::pow(1.0 / tr - 1.0, row[1]) * std::pow(dr - 1.0, row[2]);
  }
  const double mu = std::sqrt(tr) / s0 * std::exp(dr * s1);
  // The critical term in mW/(m K), hence the factor 0.001 in the comparisons below. The slope
  // dp/dD stands in the denominator, so the term grows as the isotherm flattens near the critical
  // point.
  const double lambda2 = 0.0013848 / mu * std::pow(t / dr, 2) * std::pow(dp_dt(t, d) / 22115.0, 2) *
                         std::pow(22115.0 * dr / (17.87372799560906 * dp_dd(t, d)), 0.4678) *
                         std::sqrt(dr) *
                         std::exp(-18.66 * std::pow(tr - 1.0, 2) - std::pow(dr - 1.0, 4));
  // The term is found below by subtracting two conductivities. If it were tiny, round-off in that
  // subtraction would swamp it and the comparison would mean little.
  ASSERT_GT(lambda2, 1e-3);

  // A reference into the loaded record: assigning to it switches the version branch without
  // reading the file again. The old value is put back at the end because later tests share the
  // record.
  double& version = fluid_file_versions.file_version[1];
  const double saved = version;
  // Taken at the fixture's own version, which gives no critical term; the exact comparison at
  // 8.100001 below confirms it.
  const double without = TC0_WATER(1, t, d);
  version = 8.0;
  EXPECT_NEAR(TC0_WATER(1, t, d) - without, 0.001 * lambda2, 1e-5 * 0.001 * lambda2);
  // The second value is 8.1 rounded to single precision and widened to double. It must still count
  // as version 8.1, while 8.100001 must not, so the limit lies between these two close numbers.
  for (double divided : {8.05, 8.100000381469727}) {
    version = divided;
    EXPECT_NEAR(TC0_WATER(1, t, d) - without, 0.55071 * 0.001 * lambda2, 1e-5 * 0.001 * lambda2);
  }
  version = 8.100001;
  // Exact equality: above the limit the term is not added at all, not merely made small.
  EXPECT_EQ(TC0_WATER(1, t, d), without);
  version = saved;
}

// ---- our library's TC0 fluids against their check tables ----

struct CheckRow {
  // The label appears in failure messages; the numbers are K, mol/L and W/(m K).
  const char* state;
  double t, d, lambda;
};

// Loads a library fluid into slot 1 and compares the full conductivity with each row, with tol
// relative to the table value. It returns void because the ASSERT macros need that; they leave
// only this function, so callers should do nothing after it that depends on the setup.
void expect_check_rows(const std::string& fluid, std::span<const CheckRow> rows, double tol) {
  ASSERT_TRUE(interfacial_test::set_up({interfacial_test::library(fluid)}));
  ASSERT_EQ(conductivity_codes.code[1], "TC0");
  for (const CheckRow& r : rows) {
    SCOPED_TRACE(r.state);
    EXPECT_NEAR(tcx_of(r.t, r.d), r.lambda, tol * r.lambda);
  }
}

// The 2011 formulation with its critical enhancement as the crossover model TK3.
TEST(Tc0Library, WaterMatchesTheCheckTable) {
  // Saturated rows come in pairs at one temperature, and the density alone tells liquid from
  // vapour since the call takes no phase. The rows near 645 K and on the critical isochore are
  // where the enhancement weighs most.
  constexpr CheckRow kRows[] = {
      {"sat-liquid", 310.5536, 55.12780628, 0.6249742489},
      {"sat-vapour", 310.5536, 0.002493491431, 0.0193188789},
      {"sat-liquid", 422.7344, 50.92322766, 0.6810998644},
      {"sat-vapour", 422.7344, 0.1399623316, 0.03026542343},
      {"sat-liquid", 534.9152, 43.3432706, 0.6037331299},
      {"sat-vapour", 534.9152, 1.356289298, 0.05403120559},
      {"sat-liquid", 628.3992, 30.6392811, 0.4489035325},
      {"sat-vapour", 628.3992, 7.09605433, 0.1629780509},
      {"sat-liquid", 645.22632, 23.35705935, 0.4900473652},
      {"sat-vapour", 645.22632, 12.66160582, 0.4775481249},
      {"vapour", 582.3864, 1.15648124, 0.05424820357},
      {"liquid", 452.9672, 49.32057966, 0.6728713065},
      {"dense-supercritical", 776.5152, 7.258797959, 0.121607113},
      {"supercritical", 679.4508, 29.261343, 0.4131294413},
      {"dilute-gas", 970.644, 0.01239474066, 0.09194829803},
      {"critical-isochore", 653.56696, 17.87372794, 0.4582393775},
  };
  expect_check_rows("water", kRows, 1e-8);
}

// Covers 136 K to 449 K and densities from below 0.001 to 23.5 mol/L, with both phases close to
// the critical point and one state on the critical isochore.
TEST(Tc0Library, R23MatchesTheCheckTable) {
  constexpr CheckRow kRows[] = {
      {"sat-liquid", 136.1473049, 23.4502597, 0.2135117237},
      {"sat-vapour", 136.1473049, 0.0007856255118, 0.00477125259},
      {"sat-liquid", 190.5292196, 20.68056573, 0.1355118733},
      {"sat-vapour", 190.5292196, 0.06444943945, 0.007878979559},
      {"sat-liquid", 244.9111343, 17.30219419, 0.09694287546},
      {"sat-vapour", 244.9111343, 0.6523462357, 0.01254549143},
      {"sat-liquid", 290.2293965, 12.32044029, 0.06380702314},
      {"sat-vapour", 290.2293965, 3.250030827, 0.02334323417},
      {"sat-liquid", 298.3866837, 9.52346036, 0.05393778977},
      {"sat-vapour", 298.3866837, 5.601296839, 0.03739536509},
      {"vapour", 269.3637441, 0.5804678341, 0.01372808615},
      {"liquid", 209.5051343, 19.6386978, 0.1205973698},
      {"dense-supercritical", 359.1516588, 3.514973227, 0.02893731152},
      {"supercritical", 314.2577014, 11.75313057, 0.06271122964},
      {"dilute-gas", 448.9395735, 0.02683418801, 0.02167869183},
      {"critical-isochore", 302.2859795, 7.519973539, 0.04289041321},
  };
  // At the smallest value, 0.00477125259, this tolerance is about 1e-11, roughly one unit in the
  // last printed digit.
  expect_check_rows("r23", kRows, 2e-9);
}

// ---- forms on a scratch slot ----

class ScratchSlot : public ::testing::Test {
 protected:
  // Saves the scratch slot's share of the global records. The list must cover whatever the tests
  // of this fixture write; a test that sets another field needs it added both here and in
  // TearDown.
  void SetUp() override {
    saved_terms_ = data().term_values[kScratch];
    saved_counts_ = data().term_counts[kScratch];
    saved_code_ = transport_model_codes.tc0_fluid_code[kScratch];
    saved_mass_ = component_constants.wmas[kScratch];
    // The order temperature, density, conductivity is the one TearDown uses to put them back.
    saved_reducing_ = {data().reducing_temperature[kScratch], data().reducing_density[kScratch],
                       data().reducing_conductivity[kScratch]};
  }
  // Runs after a failed assertion in the test body too, so one failing test does not leave its
  // coefficients for the next.
  void TearDown() override {
    data().term_values[kScratch] = saved_terms_;
    data().term_counts[kScratch] = saved_counts_;
    transport_model_codes.tc0_fluid_code[kScratch] = saved_code_;
    component_constants.wmas[kScratch] = saved_mass_;
    data().reducing_temperature[kScratch] = saved_reducing_[0];
    data().reducing_density[kScratch] = saved_reducing_[1];
    data().reducing_conductivity[kScratch] = saved_reducing_[2];
  }
  // Returns the global record by reference, so writes through it reach the table the library
  // itself reads.
  static ConductivityModelData& data() { return conductivity_model_data; }
  // Fills one whole row, counting k from 1 as the forms do: set_term(5, c) writes index 4. The
  // last two columns are set to zero, so nothing from an earlier use of the row survives.
  static void set_term(int k, double c, double e1 = 0.0) {
    data().term_values[kScratch][static_cast<std::size_t>(k - 1)] = {c, e1, 0.0, 0.0};
  }

  // Copies by value, taken before a test writes; references would follow the test's changes and
  // have nothing to restore.
  ConductivityTermTable saved_terms_{};
  FourCounts saved_counts_{};
  ModelCode saved_code_;
  double saved_mass_ = 0.0;
  std::array<double, 3> saved_reducing_{};
};

// Ethylene's dilute gas at 300 K: 20.5 mW/(m K) in the handbook tables (three figures).
TEST_F(ScratchSlot, EthyleneDiluteGasMatchesTheHandbook) {
  // The molar mass in g/mol and the fluid code are the inputs set here, and zero density leaves
  // the dilute gas. The allowance of 1 % is 0.000205 W/(m K), well above the rounding of a
  // three-figure value.
  component_constants.wmas[kScratch] = 28.05376;
  transport_model_codes.tc0_fluid_code[kScratch].assign("ETY");
  int ierr = -1;
  ErrorText herr;
  EXPECT_NEAR(TCX0HC(kScratch, 300.0, 0.0, ierr, herr), 0.0205, 0.01 * 0.0205);
  EXPECT_EQ(ierr, 0);
}

// Heavy water: the temperature and density sums and the eleven b values, written out here.
TEST_F(ScratchSlot, HeavyWaterFollowsItsForm) {
  transport_model_codes.tc0_fluid_code[kScratch].assign("D2O");
  // Two temperature terms, eleven b values and two density terms. The rows do not follow the order
  // of the counts: temperature terms are rows 1 and 2, density terms rows 3 and 4, and the b
  // values rows 5 to 15.
  data().term_counts[kScratch] = {2, 11, 2, 0};
  data().reducing_temperature[kScratch] = 643.89;
  data().reducing_density[kScratch] = 17.87;
  data().reducing_conductivity[kScratch] = 0.742128e-3;
  set_term(1, 1.0, 0.0);
  set_term(2, 6.58, 1.0);
  set_term(3, 0.9, 1.0);
  set_term(4, -0.3, 2.0);
  // Element 0 is a filler so that b[k] carries the form's own number k; b[1] goes to row 5 and
  // b[11] to row 15.
  const std::array<double, 12> b = {0.0, -2.8, -0.2, 0.3,  -0.1, -1.5,
                                    0.4, -1.2, 0.05, -3.0, 1.1,  0.01};
  for (int k = 1; k <= 11; ++k) set_term(4 + k, b[static_cast<std::size_t>(k)]);
  struct Case {
    double t, d;
  };
  // The states are a dense liquid (Dr about 3.08), one close to the reducing point and a hot thin
  // gas (Dr about 0.028), so that the switching factors below are met both on and off.
  for (const Case c : {Case{300.0, 55.0}, Case{650.0, 17.0}, Case{800.0, 0.5}}) {
    SCOPED_TRACE(c.t);
    const double tr = c.t / 643.89, dr = c.d / 17.87;
    const double s = 1.0 + 6.58 * tr + 0.9 * dr - 0.3 * dr * dr;
    const double e1 = std::exp((b[5] + b[6] * tr) * tr);
    const double f = std::exp(b[7] * (dr - 1.0) * (dr - 1.0)) +
                     b[8] * std::exp(b[9] * (dr - b[10]) * (dr - b[10]));
    // Above Tr = 1.1 the quotient is one and dt is exactly zero; below, dt is Tr/(2.2 - Tr) - 1.
    // At 300 K this gives about -0.731, so 60 dt + 20 is about -24 and its switch is fully on; at
    // 800 K the exponent is 20 and it is practically off.
    const double dt = tr / (1.1 + std::abs(tr - 1.1)) - 1.0;
    // The fifth power of q is (Dr/2.5)^10, a steep switch in density: it is about 8 at 55 mol/L,
    // where the factor 1 - exp(-q^5) is nearly one, and about 6e-5 at 17 mol/L, where it nearly
    // vanishes.
    const double q = dr * dr / 6.25;
    const double expected =
        0.742128e-3 * (s + b[2] * (1.0 - std::exp(b[1] * dr)) +
                       b[11] * std::pow(e1, 1.2) * (1.0 - std::exp(-std::pow(q, 5))) +
                       b[3] * e1 * f *
                           (1.0 + f * f *
                                      (b[4] * std::pow(e1, 4) / (1.0 + std::exp(60.0 * dt + 20.0)) +
                                       3.5 * f / (1.0 + std::exp(100.0 * dt + 15.0)))));
    int ierr = -1;
    ErrorText herr;
    // No finite differences enter here, so both sides may differ by rounding only.
    EXPECT_NEAR(TCX0HC(kScratch, c.t, c.d, ierr, herr), expected, 1e-13 * std::abs(expected));
    EXPECT_EQ(ierr, 0);
  }
}

// Codes compare exactly: lower case is no code; a form without a value is an error, not a
// number.
TEST_F(ScratchSlot, RefusesUnknownCodesAndValuesThatAreNotFinite) {
  // A refused call must return zero, set the code and write the text, so each case carries its
  // expected code and message along with the density.
  struct Case {
    const char* code;
    double d;
    int ierr;
    std::string text;
  };
  // The message of the R23 case spells out 300 K, the temperature of the call in the loop; the two
  // must be changed together.
  const Case cases[] = {
      {"He", 1.0, 39, "[TCX0HC error 39] unknown thermal conductivity model specified"},
      {"TC1", 1.0, 39, "[TCX0HC error 39] unknown thermal conductivity model specified"},
      // R23 at its liquid density g1 divides by zero.
      {"R23", 68.345, 47,
       "[TCX0HC error 47] thermal conductivity of the built-in form R23 cannot be computed at "
       "T =" +
           fortran::g12_5(300.0) + " K, D =" + fortran::g12_5(68.345) +
           " mol/L (a zero divisor or a value that is not finite)"},
  };
  // The R23 coefficients are loaded before the loop so that the third case fails because of its
  // density and not because of empty reducing values. The unknown codes run with the same data and
  // must not use it.
  data().reducing_temperature[kScratch] = 299.2793;
  data().reducing_density[kScratch] = 7.5114;
  const std::array<double, 7> g = {68.345, -2.537, 0.05366, 0.94215, 0.14914, 2508.58, 25.0};
  for (int k = 1; k <= 7; ++k) set_term(k, g[static_cast<std::size_t>(k - 1)]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    transport_model_codes.tc0_fluid_code[kScratch].assign(c.code);
    // Success code and a leftover text on entry show that the call really writes both on failure.
    int ierr = 0;
    ErrorText herr("stale");
    EXPECT_EQ(TCX0HC(kScratch, 300.0, c.d, ierr, herr), 0.0);
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_EQ(std::string(herr.message()), interfacial_test::tidied(c.ierr, c.text));
  }
}

// ---- helium ----

// The fixture's sums: lambda0 = 0.0028 T^0.7 exp(0.5/T - 0.2/T^2) and
// 1e-4 T^(1/3) Dr + 2e-5 Dr^2 ln Dr, Dr = D/4 (W/(m K)).
double helium_sums(double t, double d) {
  // Reference for helium without its critical term. The reducing density 4 mol/L and the five
  // terms are those of the fixture file, so changing that file means changing this function.
  const double dr = d / 4.0;
  const double lambda0 = 0.0028 * std::pow(t, 0.7) * std::exp(0.5 / t - 0.2 / (t * t));
  // Dr^2 ln Dr tends to zero with the density, but computed at zero it would be zero times minus
  // infinity, which is not a number; hence the guard.
  return lambda0 + 1e-4 * std::cbrt(t) * dr + (dr > 0.0 ? 2e-5 * dr * dr * std::log(dr) : 0.0);
}

// Reference for the critical term alone. It takes the compressibility from the equation of state,
// replaces it partly by the scaled form near the critical point, and combines it with the pressure
// slope and viscosity.
double helium_near_critical(double t, double d) {
  const double rho = 4.002602 * d;
  // Isothermal compressibility in 1/Pa; the 1000 turns the slope from kPa into Pa.
  double kappa = 1.0 / (1000.0 * d * dp_dd(t, d));
  const double dts = std::abs(t - 5.18992) / 5.18992, drs = std::abs(rho - 69.158) / 69.158;
  // Measures the distance from the critical point: w reaches one at 20 % in temperature or 25 % in
  // density. At 5.3 K and 15 mol/L it is about 0.289, so the scaled form has a weight of about
  // 0.71 there; at 3.5 K the plain compressibility is kept.
  const double w = std::pow(dts / 0.2, 2) + 16.0 * drs * drs;
  if (w < 1.0) {
    // Divides by a power of the density distance, so this helper has no value exactly on the
    // critical isochore.
    const double x = dts / std::pow(drs, 2.8137310073157007);
    const double y = (x + 0.392) / 0.392;
    const double p = std::pow(y, 0.7108);
    const double q = 1.0 + 0.27156 * p;
    const double s = std::pow(q, 0.24521665728756317);
    const double h = 12.2496144 * s * y -
                     x * (2.8461 * s / 0.392 + 0.1743 * 1.9716502959183673 * p * s / q) / 0.3554;
    // The weights add to one and the scaled part fades out at w = 1, so the compressibility has no
    // jump at the edge of the region.
    kappa =
        w * kappa + (1.0 - w) * std::pow(69.158 / rho, 2) / (std::pow(drs, 3.304) * h * 227460.0);
  }
  double eta = 0.0;
  int ierr = 0;
  ErrorText herr;
  // The viscosity comes from the library's own model for the slot, so an error there would enter
  // both sides of the comparison. It is in uPa s, hence the division by 1e6 below.
  PURE_FLUID_VISCOSITY(1, t, d, eta, ierr, herr);
  const double pt = 1000.0 * dp_dt(t, d);
  return 1.2924514424609265e-16 * std::exp(-18.66 * dts * dts - 4.25 * std::pow(drs, 4)) * pt * pt *
         t * t * std::sqrt(kappa) / (rho * eta / 1e6);
}

// The near-critical term from 3.5 K to 12 K, blended with the scaled form close to the
// critical point; HE3 is helium over sqrt(3)/2.
TEST(Tc0Helium, FollowsItsFormWithTheNearCriticalTermInItsRange) {
  ASSERT_TRUE(interfacial_test::set_up({data_file("helium_tc0.fld")}));
  ASSERT_EQ(transport_model_codes.tc0_fluid_code[1], "HE ");
  struct Case {
    double t, d;
    bool critical;
    double tol;  // of the finite differences in the critical term
  };
  // The rows at 3.49 K and 3.5 K straddle the lower end of the range, and 12.01 K must match the
  // sums alone to 1e-14. The looser 1e-5 is given just to the rows whose reference uses finite
  // differences.
  constexpr Case kCases[] = {
      {2.5, 36.0, false, 1e-14},  {3.49, 34.0, false, 1e-14}, {3.5, 34.0, true, 1e-5},
      {5.3, 15.0, true, 1e-5},    {6.0, 17.0, true, 1e-5},    {12.0, 5.0, true, 1e-5},
      {12.01, 5.0, false, 1e-14}, {300.0, 0.5, false, 1e-14},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.t);
    double expected = helium_sums(c.t, c.d);
    if (c.critical) {
      const double term = helium_near_critical(c.t, c.d);
      // Far from 5.19 K the term fades out (at 12 K below 1e-9 of the value).
      if (c.t < 8.0) {
        // The term has to exceed the comparison's own tolerance; otherwise a result without it
        // would pass as well.
        EXPECT_GT(term, 1e-5 * expected);
      }
      expected += term;
    }
    EXPECT_NEAR(tcx_of(c.t, c.d), expected, c.tol * expected);
    // Switching the code in place changes the isotope without a new setup. The product with
    // sqrt(3)/2 undoes the isotope's division, and HE is set again so that the next row starts
    // from helium.
    transport_model_codes.tc0_fluid_code[1].assign("HE3");
    EXPECT_NEAR(tcx_of(c.t, c.d) * 0.8660254037844386, expected, c.tol * expected);
    transport_model_codes.tc0_fluid_code[1].assign("HE");
  }
  // On the scaled form's own critical isochore the equation of state answers alone.
  const double d = 69.158 / 4.002602;
  // The density distance is zero here up to rounding, where the scaled form would divide by zero.
  // The helper has no reference value for this state, so the test asks for a finite result only.
  EXPECT_TRUE(std::isfinite(tcx_of(5.3, d)));
}

// ---- hydrogen ----

// The fixture's coefficients h(1..18).
constexpr std::array<double, 19> kH = {0.0, 0.0,  0.0,  0.0, 0.3, 0.05, 0.0,  0.0, 0.0, 0.0,
                                       0.5, -1.0, 0.01, 0.5, 0.0, 0.0,  10.0, 0.0, 30.0};

// Reference for the low-temperature form: dilute part, density part and a bump around the critical
// density, summed in mW/(m K) and returned in W/(m K). At 40 K lambda0 is about 0.471, which
// contributes 0.0471 W/(m K).
double hydrogen_low(double t, double d) {
  const double lambda0 = kH[4] + kH[5] * std::cbrt(t);
  double dl = 0.0;
  // The other branch raises the density to (D - 30)/30, which is -1 at zero density and would be
  // infinite, so very thin gas has to take this one.
  if (t > 80.0 || d < 0.001) {
    dl = 0.0015843 * d + (3.8611e-5 + 1.0664e-8 * t) * (std::exp(2.1 * std::pow(d, 0.36)) - 1.0);
  } else {
    // The exponent changes sign at h(18) = 30 mol/L: u is one there and about 1.81 at 35 mol/L.
    const double u = std::pow(d, (d - kH[18]) / kH[18]);
    const double x = kH[11] + kH[16] / t + kH[13] * std::pow(d, 0.1) + u * kH[12];
    dl = (std::exp(x) - std::exp(kH[11] + kH[16] / t)) / 10.0;
  }
  const double a =
      0.138 * (d - 15.556 - 0.008228999562561512 * std::pow(std::abs(t - 32.938), 1.5));
  // The linear factor falls to zero near 108.37 K and would turn negative above; the maximum stops
  // the bump from lowering the conductivity.
  const double r = std::max(0.0, 1000.0 * (0.00635363 - 5.863e-5 * t) * std::exp(-a * a));
  return (100.0 * lambda0 + 1000.0 * dl + r) / 1000.0;
}

// The tabulated form with the table values a and b at t (interpolated by the caller).
double hydrogen_high(double t, double d, double a, double b) {
  double rh = 0.0;
  // The upper limit lies just below the temperature where the linear factor changes sign. The
  // shift here has the opposite sign to the one in hydrogen_low, and no absolute value is needed
  // because T is above 77 K.
  if (t > 77.0 && t < 108.35658264160156) {
    const double z = 0.138 * (d - 15.556 + 0.008229 * std::pow(t - 32.938, 1.5));
    rh = (0.00635363 - 5.863e-5 * t) * std::exp(-z * z);
  }
  // The factor (h(10) - 0.25)/0.75 moves between the two tables: 0.25 gives a and 1 gives b. With
  // h(10) = 0.5 a third of b - a is added, at 80 K about 0.0016. Both density terms vanish at D =
  // 0.
  return (0.9715160001069307 + 7.058800110826269e-05 * t) * a + (kH[10] - 0.25) * (b - a) / 0.75 +
         (3.861103193e-05 + 1.066433014e-07 * t) *
             (std::exp(2.0999999046325684 * std::pow(d, 0.36000001430511475)) - 1.0) +
         rh + 0.001584312604 * d;
}

// Rounds to single precision and back. That can shift a value by up to about 6e-8 of itself, far
// more than the 1e-13 allowed below, so table values must pass through here to match.
double single(double v) { return static_cast<double>(static_cast<float>(v)); }

TEST(Tc0Hydrogen, FollowsItsLowAndHighTemperatureFormsAndTheirBlend) {
  ASSERT_TRUE(interfacial_test::set_up({data_file("hydrogen_tc0.fld")}));
  ASSERT_EQ(transport_model_codes.tc0_fluid_code[1], "H2 ");
  struct Case {
    const char* what;
    double t, d, expected;
  };
  // Table entries a and b at 80 K. The pairs for 155 K below are plain means because that
  // temperature is taken as midway between two table entries.
  const double a80 = single(0.0568), b80 = single(0.0617);
  const double a155 = (single(0.1026) + single(0.1092)) / 2.0;
  const double b155 = (single(0.1294) + single(0.1365)) / 2.0;
  // The low form holds at 70 K and the high form at 90 K; at 80 K, halfway between, each has
  // weight 0.5. The rows at and beyond the ends show where one form answers alone.
  const Case cases[] = {
      {"low, gas", 40.0, 0.5, hydrogen_low(40.0, 0.5)},
      {"low, liquid", 20.0, 35.0, hydrogen_low(20.0, 35.0)},
      {"at 70 K the low form", 70.0, 0.8, hydrogen_low(70.0, 0.8)},
      {"blend at 80 K", 80.0, 0.1,
       0.5 * hydrogen_low(80.0, 0.1) + 0.5 * hydrogen_high(80.0, 0.1, a80, b80)},
      {"at 90 K the high form", 90.0, 0.1,
       hydrogen_high(90.0, 0.1, single(0.0632), single(0.0714))},
      {"table, no density", 155.0, 0.0, hydrogen_high(155.0, 0.0, a155, b155)},
      {"table", 155.0, 2.0, hydrogen_high(155.0, 2.0, a155, b155)},
      {"beyond the table", 430.0, 1.0, hydrogen_high(430.0, 1.0, 0.247, 0.245)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Compressed states are treated differently, as the next test shows, so these references hold
    // only below 12 MPa.
    ASSERT_LT(pressure(c.t, c.d), 12000.0);
    EXPECT_NEAR(tcx_of(c.t, c.d), c.expected, 1e-13 * c.expected);
  }
}

// Above 12 MPa the low form is evaluated at the 12 MPa liquid density and shifted to the
// state's; D2 and T2 scale the hydrogen value.
TEST(Tc0Hydrogen, ShiftsCompressedStatesAndScalesTheIsotopes) {
  ASSERT_TRUE(interfacial_test::set_up({data_file("hydrogen_tc0.fld")}));
  const double t = 30.0, d = 40.0;
  ASSERT_GT(pressure(t, d), 12000.0);
  double d12 = 0.0;
  int ierr = 0;
  ErrorText herr;
  // The liquid density at 12 MPa is solved with the library's equation of state, because the shift
  // starts from it.
  TPRHO(t, 12000.0, kPure.data(), 1, 0, d12, ierr, herr);
  ASSERT_EQ(ierr, 0);
  // The factor is one at d = d12, so the value joins the unshifted form without a step; each
  // further mol/L raises it by about 4.3 %.
  EXPECT_NEAR(tcx_of(t, d), hydrogen_low(t, d12) * std::exp(0.041758537 * (d - d12)),
              1e-13 * tcx_of(t, d));

  struct Isotope {
    const char* code;
    double t, d, factor;
  };
  // Read after the setup, so it is the critical temperature of the hydrogen just loaded.
  const double tc = component_constants.tcrit[1];
  // The D2 rows cover three cases. At 40 K the density part carries (tc/T)^5; at 20 K it does not,
  // giving 0.862 at 5 mol/L. At 35 mol/L the same sum would be about 1.79, and the expected factor
  // is 0.92 instead.
  const Isotope isotopes[] = {
      {"T2", 40.0, 0.5, 1.0 / 1.7320508075688772},
      {"D2", 40.0, 0.5, 0.7071067811865475 + 0.03099999949336052 * 0.5 * std::pow(tc / 40.0, 5)},
      {"D2", 20.0, 5.0, 0.7071067811865475 + 0.03099999949336052 * 5.0},
      {"D2", 20.0, 35.0, 0.9200000166893005},
  };
  for (const Isotope& i : isotopes) {
    SCOPED_TRACE(std::string(i.code) + " " + std::to_string(i.t));
    // The previous round leaves an isotope's code behind, so hydrogen is set again before its
    // value is taken as the base.
    transport_model_codes.tc0_fluid_code[1].assign("H2");
    const double h2 = tcx_of(i.t, i.d);
    transport_model_codes.tc0_fluid_code[1].assign(i.code);
    EXPECT_NEAR(tcx_of(i.t, i.d), h2 * i.factor, 1e-15 * h2);
  }
  transport_model_codes.tc0_fluid_code[1].assign("H2");
}

// ---- the section reader ----

TEST(Tc0Reader, StoresItsSectionAndRefusesBadCountsAndLines) {
  ConductivityModelData& c = conductivity_model_data;
  // Nines in the first row show that the reader clears the table even when the section brings no
  // terms; without them the zero check below could pass on an untouched slot.
  c.term_values[kScratch][0] = {9.0, 9.0, 9.0, 9.0};
  const interfacial_test::ReadOutcome ok =
      interfacial_test::read_section(READ_TC0_BLOCK, "tc0_no_terms.dat", kScratch);
  EXPECT_EQ(ok.ierr, 0);
  EXPECT_EQ(ok.message, "");
  // The reader must stop exactly behind its section, because the next reader continues from the
  // same place in the file.
  EXPECT_EQ(ok.next_line, "sentinel line after the section");
  EXPECT_EQ(transport_model_codes.tc0_fluid_code[kScratch], "HE3");
  EXPECT_EQ(transport_model_codes.conductivity_enhancement_code[kScratch], "TK3");
  EXPECT_EQ(c.term_counts[kScratch], (FourCounts{0, 0, 0, 0}));
  EXPECT_EQ(c.term_values[kScratch][0], (ConductivityTerm{0.0, 0.0, 0.0, 0.0}));
  EXPECT_EQ(conductivity_limits.tmin[kScratch], 10.0);
  EXPECT_EQ(conductivity_limits.tmax[kScratch], 400.0);
  EXPECT_EQ(conductivity_limits.pmax[kScratch], 5000.0);
  EXPECT_EQ(conductivity_limits.dmax[kScratch], 25.0);

  // The cases are a missing file, 41 terms where 40 fit, a negative count and a section that ends
  // early. They run after the good section, so its stored values can show below whether a refusal
  // overwrote anything.
  interfacial_test::expect_refusals(
      READ_TC0_BLOCK, kScratch,
      {{nullptr, 101, "[READ_TC0_BLOCK error 101] illegal file specified; nread =    0"},
       {"tc0_too_many.dat", 103,
        "[READ_TC0_BLOCK error 103] illegal number of terms:  41 (at most  40)"},
       {"tc0_negative.dat", 103,
        "[READ_TC0_BLOCK error 103] illegal number of terms:  -1 (at most  40)"},
       {"tc0_truncated.dat", 102,
        "[READ_TC0_BLOCK error 102] error in file or premature end of file"}});
  // A refused section stores nothing.
  EXPECT_EQ(transport_model_codes.tc0_fluid_code[kScratch], "HE3");
  EXPECT_EQ(conductivity_limits.tmax[kScratch], 400.0);
}

// Term lines carry four reals and a flag; the flags are kept.
TEST(Tc0Reader, ReadsTermsWithTheirFlags) {
  ASSERT_TRUE(interfacial_test::set_up({data_file("helium_tc0.fld")}));
  const ConductivityModelData& c = conductivity_model_data;
  EXPECT_EQ(c.term_counts[1], (FourCounts{3, 0, 2, 0}));
  // Index 4 is the last of the 3 + 2 terms: coefficient, power of T, power of Dr and power of ln
  // Dr. It is the 2e-5 Dr^2 ln Dr that helium_sums writes out.
  EXPECT_EQ(c.term_values[1][4], (ConductivityTerm{2.0e-5, 0.0, 2.0, 1.0}));
  EXPECT_EQ(c.term_flags[1][4], 5);
  EXPECT_EQ(c.reducing_density[1], 4.0);
  // No separate enhancement is named, so the near-critical part seen in the helium test comes from
  // the TC0 form itself.
  EXPECT_EQ(transport_model_codes.conductivity_enhancement_code[1], "NUL");
}

}  // namespace
}  // namespace vapron
