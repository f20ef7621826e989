// Surface tension: the ST1 fits of our library against the check tables, the edges of STN,
// SURFT and SURTEN, the mixture rules against the rules worked by hand on a stand-in mixture
// model, and the STN section reader.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "platform/fortran_format.h"
#include "properties/api.h"
#include "properties/storage.h"
#include "properties/transport/surface_tension_model.h"
#include "tests/properties/transport/interfacial_test_support.h"

namespace vapron {
namespace {

using interfacial_test::Composition;
using interfacial_test::kNotComputed;
using interfacial_test::kPure;
using interfacial_test::relative;
using interfacial_test::StandInMixture;
using interfacial_test::library;
using interfacial_test::set_up;
using interfacial_test::tidied;

// ---- the library ----------------------------------------------------------------------

struct CheckRow {
  // The fluid test sets a fluid up whenever this name differs from the row before, so a fluid's
  // rows belong together; scattered rows would still be checked, but at the cost of a new setup
  // for every change of name.
  const char* fluid;
  double t;      // K, saturated liquid
  double sigma;  // N/m
};

// Saturated-liquid rows of the check tables.
constexpr CheckRow kCheckRows[] = {
    {"ammonia", 216.5015, 0.03944344593},
    {"ammonia", 279.521, 0.02480194045},
    {"ammonia", 342.5405, 0.0107537048},
    {"ammonia", 395.05675, 0.001209471143},
    {"ammonia", 404.509675, 6.205106168e-05},
    {"argon", 90.4941, 0.01175001917},
    {"argon", 110.5584, 0.007078227241},
    {"argon", 130.6227, 0.002976027957},
    {"argon", 147.34295, 0.0003169187568},
    {"argon", 150.352595, 1.782165137e-05},
    {"butane", 163.918, 0.02851360395},
    {"butane", 250.987, 0.01746456532},
    {"butane", 338.056, 0.007554618121},
    {"butane", 410.6135, 0.0008658200813},
    {"butane", 423.67385, 5.350910098e-05},
    {"co2", 225.34562, 0.01445298759},
    {"co2", 251.60648, 0.008692375912},
    {"co2", 277.86734, 0.00364455754},
    {"co2", 299.75139, 0.0003853207566},
    {"co2", 303.690519, 2.145845129e-05},
    {"dodecane", 303.0500027, 0.02448484787},
    {"dodecane", 421.4000107, 0.01472386618},
    {"dodecane", 539.7500188, 0.006460146751},
    {"dodecane", 638.3750255, 0.0007925243135},
    {"dodecane", 656.1275267, 5.358000558e-05},
    {"ethane", 111.8634, 0.02807024422},
    {"ethane", 176.3496, 0.01750309219},
    {"ethane", 240.8358, 0.0076122767},
    {"ethane", 294.5743, 0.0008103162344},
    {"ethane", 304.24723, 4.164162669e-05},
    {"helium", 2.478650001, 0.0002612432005},
    {"helium", 3.384200005, 0.0001743249955},
    {"helium", 4.28975001, 8.180915641e-05},
    {"helium", 5.044375013, 1.188164825e-05},
    {"helium", 5.180207514, 1.071432138e-06},
    {"hydrogen", 15.87573327, 0.002694767226},
    {"hydrogen", 21.63193308, 0.001694403507},
    {"hydrogen", 27.38813288, 0.0007382356701},
    {"hydrogen", 32.18496605, 8.296469408e-05},
    {"hydrogen", 33.04839602, 4.009945847e-05},
    {"isobutane", 143.138, 0.02822760429},
    {"isobutane", 231.362, 0.01771228446},
    {"isobutane", 319.586, 0.007658215487},
    {"isobutane", 393.106, 0.0007885678042},
    {"isobutane", 406.3396, 3.9793582e-05},
    {"methane", 100.6810903, 0.01508195603},
    {"methane", 130.6420611, 0.009285154482},
    {"methane", 160.6030319, 0.003997327653},
    {"methane", 185.5705075, 0.0004249904162},
    {"methane", 190.0646531, 1.406630283e-05},
    {"nitrogen", 69.4551, 0.0107035852},
    {"nitrogen", 88.3674, 0.006458320028},
    {"nitrogen", 107.2797, 0.002722928184},
    {"nitrogen", 123.03995, 0.0002920516937},
    {"nitrogen", 125.876795, 1.657523632e-05},
    {"oxygen", 64.38483898, 0.01986367093},
    {"oxygen", 94.45635593, 0.01208630311},
    {"oxygen", 124.5278729, 0.005168553191},
    {"oxygen", 149.5874703, 0.0005734604912},
    {"oxygen", 154.0981979, 3.277716263e-05},
    {"propane", 113.9615009, 0.03039393213},
    {"propane", 199.2710036, 0.01993448484},
    {"propane", 284.5805063, 0.008687610162},
    {"propane", 355.6717585, 0.0009533302457},
    {"propane", 368.4681839, 5.549386743e-05},
    {"propylene", 115.5788003, 0.03349747585},
    {"propylene", 198.456201, 0.02070941575},
    {"propylene", 281.3336018, 0.009102197696},
    {"propylene", 350.3981025, 0.001087073225},
    {"propylene", 362.8297126, 7.083663504e-05},
    {"r11", 193.523, 0.03211934034},
    {"r11", 286.052, 0.01937228355},
    {"r11", 378.581, 0.008161996657},
    {"r11", 455.6885, 0.0008738598851},
    {"r11", 469.56785, 4.948138001e-05},
    {"r113", 261.958, 0.0213607179},
    {"r113", 337.042, 0.01292000505},
    {"r113", 412.126, 0.005469976856},
    {"r113", 474.696, 0.0005930317402},
    {"r113", 485.9586, 3.412541474e-05},
    {"r114", 287.8957725, 0.01213326777},
    {"r114", 332.13309, 0.007223262894},
    {"r114", 376.3704075, 0.002942513423},
    {"r114", 413.2348388, 0.0002298651454},
    {"r116", 185.0929793, 0.01242605915},
    {"r116", 221.0719171, 0.007588256806},
    {"r116", 257.0508549, 0.003227573498},
    {"r116", 287.0333031, 0.0003421411143},
    {"r116", 292.4301438, 1.86664741e-05},
    {"r12", 143.0011, 0.03140430093},
    {"r12", 223.7073999, 0.01879416633},
    {"r12", 304.4136998, 0.007803434198},
    {"r12", 371.6689498, 0.0007892979752},
    {"r12", 383.7748948, 3.388792449e-05},
    {"r123", 195.0830026, 0.02819902848},
    {"r123", 282.3320103, 0.01707902545},
    {"r123", 369.5810181, 0.007247400945},
    {"r123", 442.2885245, 0.0007904467561},
    {"r123", 455.3758757, 4.586657707e-05},
    {"r1234yf", 146.225, 0.03095936255},
    {"r1234yf", 220.1, 0.01759222597},
    {"r1234yf", 293.975, 0.006693988792},
    {"r1234yf", 355.5375, 0.0005507343158},
    {"r1234yf", 366.61875, 2.223013693e-05},
    {"r1234zee", 190.0093003, 0.03502431494},
    {"r1234zee", 254.177201, 0.01587794269},
    {"r1234zee", 318.3451018, 0.006262387781},
    {"r1234zee", 371.8183525, 0.0006299128734},
    {"r1234zee", 381.4435376, 3.287551111e-05},
    {"r124", 147.5427961, 0.02958940833},
    {"r124", 230.1711843, 0.01821176088},
    {"r124", 312.7995725, 0.007943460144},
    {"r124", 381.6565627, 0.0009299712574},
    {"r124", 394.050821, 5.894709911e-05},
    {"r125", 189.1857282, 0.01914136491},
    {"r125", 239.182913, 0.01159151884},
    {"r125", 289.1800977, 0.004917487131},
    {"r125", 330.8444183, 0.0005357226301},
    {"r125", 338.343996, 3.086371141e-05},
    {"r13", 118.6399906, 0.02678341348},
    {"r13", 180.1099623, 0.01595239961},
    {"r13", 241.5799339, 0.006547135026},
    {"r13", 292.8049104, 0.0006004611037},
    {"r134a", 190.2861967, 0.02402604854},
    {"r134a", 251.5947866, 0.0145261397},
    {"r134a", 312.9033766, 0.006145586666},
    {"r134a", 363.9938683, 0.0006649533727},
    {"r134a", 373.1901568, 3.809400397e-05},
    {"r14", 130.7396228, 0.01465481625},
    {"r14", 162.9584914, 0.008870409937},
    {"r14", 195.1773599, 0.003763698341},
    {"r14", 222.0264171, 0.0004169650288},
    {"r14", 226.8592473, 2.966849886e-05},
    {"r141b", 200.4620028, 0.03089920013},
    {"r141b", 292.8080111, 0.01885679346},
    {"r141b", 385.1540194, 0.00812358273},
    {"r141b", 462.1090263, 0.0009620246976},
    {"r141b", 475.9609276, 0.0001047914322},
    {"r142b", 169.4740233, 0.02940722544},
    {"r142b", 249.7360931, 0.0178085641},
    {"r142b", 329.9981629, 0.007555340131},
    {"r142b", 396.883221, 0.0008235180805},
    {"r142b", 408.9225315, 4.770776104e-05},
    {"r143a", 179.7917001, 0.02146358145},
    {"r143a", 235.1468003, 0.0129296901},
    {"r143a", 290.5019006, 0.005436264973},
    {"r143a", 336.6311508, 0.0005789106147},
    {"r143a", 344.9344159, 3.255450005e-05},
    {"r152a", 177.7450998, 0.02753161155},
    {"r152a", 247.3003991, 0.01684601085},
    {"r152a", 316.8556984, 0.007274434619},
    {"r152a", 374.8184479, 0.000829982792},
    {"r152a", 385.2517428, 5.099997832e-05},
    {"r218", 147.4069969, 0.02184950333},
    {"r218", 213.2779876, 0.01330166205},
    {"r218", 279.1489783, 0.005694365248},
    {"r218", 334.0414706, 0.0006353154811},
    {"r218", 343.9221192, 3.793175421e-05},
    {"r22", 141.0865, 0.0339007774},
    {"r22", 217.156, 0.02073724123},
    {"r22", 293.2255, 0.008819680331},
    {"r22", 356.61675, 0.0009095174779},
    {"r22", 368.027175, 4.515664733e-05},
    {"r227ea", 169.2050103, 0.02385339541},
    {"r227ea", 237.7700414, 0.01446265087},
    {"r227ea", 306.3350724, 0.006112968902},
    {"r227ea", 363.4725983, 0.0006304255553},
    {"r227ea", 373.7573529, 2.822894841e-05},
    {"r23", 136.1473049, 0.02745771263},
    {"r23", 190.5292196, 0.01696795613},
    {"r23", 244.9111343, 0.007132413132},
    {"r23", 290.2293965, 0.0006528905997},
    {"r23", 298.3866837, 2.567261436e-05},
    {"r236ea", 259.940899, 0.01726134982},
    {"r236ea", 310.763596, 0.0103541993},
    {"r236ea", 361.586293, 0.004283466849},
    {"r236ea", 403.9385405, 0.0004069201234},
    {"r236ea", 411.5619451, 1.444651779e-05},
    {"r236fa", 201.4470052, 0.02233099534},
    {"r236fa", 266.9880206, 0.01345767474},
    {"r236fa", 332.5290361, 0.005662175802},
    {"r236fa", 387.146549, 0.000604046404},
    {"r236fa", 396.9777013, 3.404452362e-05},
    {"r245ca", 221.1569996, 0.02633178074},
    {"r245ca", 296.6279982, 0.01650635071},
    {"r245ca", 372.0989969, 0.007020633175},
    {"r245ca", 434.9914957, 0.0007173454438},
    {"r245ca", 446.3121455, 3.77061651e-05},
    {"r32", 157.8315, 0.03398354172},
    {"r32", 222.3060002, 0.02050496011},
    {"r32", 286.7805003, 0.008645210108},
    {"r32", 340.5092504, 0.0009272547718},
    {"r32", 350.1804254, 5.262582239e-05},
    {"r41", 148.5659064, 0.02304281505},
    {"r41", 204.8036255, 0.01392616983},
    {"r41", 261.0413447, 0.005887852499},
    {"r41", 307.9061107, 0.0006361184004},
    {"r41", 316.3417685, 3.647729062e-05},
    {"rc318", 248.8521022, 0.01410143147},
    {"rc318", 295.358409, 0.008495062758},
    {"rc318", 341.8647157, 0.003572164805},
    {"rc318", 380.6199713, 0.0003808605997},
    {"rc318", 387.5959173, 2.169647734e-05},
    {"water", 310.5536, 0.07009998185},
    {"water", 422.7344, 0.04873564438},
    {"water", 534.9152, 0.02306992805},
    {"water", 628.3992, 0.002700940487},
    {"water", 645.22632, 0.0001590799793},
};

// The sections reduce T by the file's critical temperature; these correlations were fitted
// with another one (co2 304.128 K against 304.1282 K, isobutane 407.81 against 407.817, r11
// 471.11 against 471.06, r1234zee 382.51 against 382.52, r13 302 against 301.88), which
// shows in the row nearest the critical point. The bounds are those deviations, rounded up.
const std::map<std::string, double> kOwnCriticalTemperature = {
    {"co2", 1e-3}, {"isobutane", 1e-2}, {"r11", 5e-2}, {"r1234zee", 2e-2}, {"r13", 2e-2}};
// A relative bound, for the fluids that are not in the map above. The tables give about ten
// significant digits, so 1e-6 leaves room for their rounding while a different coefficient or
// exponent would still show.
constexpr double kSameCorrelation = 1e-6;

// Walks the table once, keeping the current fluid set up between rows, and has SURFT find both the
// saturated liquid density and the surface tension from the temperature alone.
TEST(SurfaceTensionLibrary, SaturatedLiquidMatchesCheckTables) {
  std::string current;
  // Kept across rows: when a setup fails, the remaining rows of that fluid are skipped and the
  // loop goes on with the next fluid.
  bool ready = false;
  std::set<std::string> fluids;
  for (const CheckRow& row : kCheckRows) {
    SCOPED_TRACE(std::string(row.fluid) + " T = " + std::to_string(row.t));
    if (row.fluid != current) {
      // Stored before the setup is tried, so a fluid that fails is not set up again for its other
      // rows.
      current = row.fluid;
      ready = set_up({library(current)});
      // Inserted whether or not the setup succeeded, so the count at the end measures how complete
      // the table is and not how many setups worked.
      fluids.insert(current);
    }
    if (!ready) continue;
    const auto own = kOwnCriticalTemperature.find(current);
    // For r11 at 469.56785 K, tau is 0.003168 with the file's 471.06 K and 0.003273 with the
    // correlation's 471.11 K. Raised to 1.247 that is a difference of about 4 %, inside the 5e-2
    // of the map but far beyond 1e-6.
    const double tolerance = own == kOwnCriticalTemperature.end() ? kSameCorrelation : own->second;
    double dl = 0.0, sigma = 0.0;
    // Starts at -1 so that a call which left ierr alone would fail the check for 0.
    int ierr = -1;
    ErrorText herr("stale");
    SURFT(row.t, dl, kPure.data(), sigma, ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.message();
    EXPECT_LT(relative(sigma, row.sigma), tolerance) << sigma;
    // The density is an output here: it went in as 0, so a positive value shows that SURFT solved
    // for the saturated liquid.
    EXPECT_GT(dl, 0.0);
  }
  EXPECT_EQ(fluids.size(), 42u);  // every fluid with a correlation (r115 has none)
}

// Where the correlation's own Tc differs, the section still gives the published sum, with
// tau from the file's Tc: r11, 0.06212 tau^1.247, Tc = 471.06 K.
TEST(SurfaceTensionLibrary, FitUsesTheFilesCriticalTemperature) {
  if (!set_up({library("r11")})) return;
  // The last temperature separates the two critical temperatures best: at 470 K tau is 1.06 /
  // 471.06 = 0.00225, and with 471.11 K it would be 0.00236, which raises sigma by about 6 %. Even
  // at 200 K the difference is near 1e-4.
  for (double t : {200.0, 400.0, 470.0}) {
    SCOPED_TRACE(t);
    double dl = 0.0, sigma = 0.0;
    int ierr = 0;
    ErrorText herr;
    SURFT(t, dl, kPure.data(), sigma, ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.message();
    // The expected value is the same closed formula, so only rounding separates the two and the
    // bound can be 1e-13 instead of the tables' 1e-6.
    EXPECT_LT(relative(sigma, 0.06212 * std::pow(1.0 - t / 471.06, 1.247)), 1e-13);
  }
}

// r115 has no correlation: its slot has no ST1 model.
TEST(SurfaceTensionLibrary, FluidWithoutSectionHasNoModel) {
  if (!set_up({library("r115")})) return;
  // Preset to a plausible value, so the marker checked below must have been written by STN.
  double sigma = 1.0;
  int ierr = 0;
  ErrorText herr;
  STN(300.0, 10.0, 1.0, kPure.data(), kPure.data(), sigma, ierr, herr);
  EXPECT_EQ(ierr, 99);
  // A component without a fit gives -999, which differs from the -9999000 of an unknown mixture
  // rule and from kNotComputed; the refusal cases for mixtures further down show all three.
  EXPECT_EQ(sigma, -999.0);
  // The expected message quotes whatever code the setup left in slot 1, so the test holds without
  // fixing how a fluid without a section is marked.
  const std::string code(surface_tension_codes.code[1].full());
  EXPECT_EQ(herr.message(), tidied(99, "[STN error 99] unknown surface tension model:  (" + code + ")"));
}

// ---- entries on a pure fluid ----------------------------------------------------------

class PureSurfaceTension : public ::testing::Test {
 protected:
  // The fluid is alone in the setup and so sits in slot 1, the index the tests use in the limit
  // and coefficient tables. If the setup fails, ready_ stays false and the tests return early.
  void SetUp() override { ready_ = set_up({library("r134a")}); }
  // One-term fit in tau = 1 - t / 374.21. At 300 K tau is 0.1983 and the result about 0.00779 N/m.
  // It holds up to 374.21 K; beyond that the base is negative and std::pow returns NaN for this
  // exponent.
  static double fit(double t) { return 0.05801 * std::pow(1.0 - t / 374.21, 1.241); }
  // The range check's text as SURFT and SURTEN quote it.
  static std::string check_text(double t, int& code) {
    double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
    ErrorText text;
    // Asking the check directly yields its code and its text, so the tests compare how SURFT and
    // SURTEN wrap the text without depending on its wording. A negative code is a warning and a
    // positive one an error.
    CHECK_LIMITS(ModelCode("STN"), t, 0.0, 0.0, kPure.data(), tmin, tmax, dmax, pmax, code,
                 text);
    return std::string(text.full());
  }
  bool ready_ = false;
};

// The critical temperature itself belongs to the valid range: tau is 0 there and sigma is 0
// without an error. Any temperature above it is error 121, with sigma still 0 and not the marker.
TEST_F(PureSurfaceTension, AtAndAboveTheCriticalTemperature) {
  if (!ready_) return;
  double sigma = 1.0;
  int ierr = -1;
  ErrorText herr;
  STN(374.21, 5.0, 5.0, kPure.data(), kPure.data(), sigma, ierr, herr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(sigma, 0.0);
  // Doubles near 374 are about 6e-14 apart, so adding 1e-9 gives a distinct temperature and tests
  // that the comparison has no tolerance.
  for (double t : {374.21 + 1e-9, 400.0}) {
    SCOPED_TRACE(t);
    // Reset because the previous call left 0, the very value expected next; without this a call
    // that wrote nothing would pass.
    sigma = 1.0;
    STN(t, 5.0, 5.0, kPure.data(), kPure.data(), sigma, ierr, herr);
    EXPECT_EQ(ierr, 121);
    EXPECT_EQ(sigma, 0.0);
  }
  // Checked after the loop, so the text belongs to the last call, at 400 K. With two decimals the
  // first temperature would print the same as Tcrit.
  EXPECT_EQ(herr.message(),
            "[STN error 121] temperature input to surface tension routine is greater than "
            "critical temperature; T =  400.00 K, Tcrit =  374.21 K.");
}

// Below tmin the check only warns, and SURFT refuses with its own error 1; above 1.5 tmax the
// check's error is passed on with its text.
TEST_F(PureSurfaceTension, SurftRefusesStatesOutsideItsRange) {
  if (!ready_) return;
  int code = 0;
  const std::string text = check_text(150.0, code);
  EXPECT_LT(code, 0);
  const std::string above = check_text(600.0, code);
  // Stops the test here because this second code, which replaced the warning's, goes into the
  // expected number and message of the table below. The two check_text calls must keep their order
  // for that reason.
  ASSERT_GT(code, 0);
  // The check's text is cut to fit behind the prefix: "[SURFT error" has 12 characters, the number
  // 3 and "] " 2, so 17 + 237 = 254 characters at most.
  const struct {
    double t;
    int ierr;
    std::string message;
  } cases[] = {
      {150.0, 1, "[SURFT error 1] t<tmin"},
      {600.0, code, tidied(code, "[SURFT error" + fortran::i3(code) + "] " + above.substr(0, 237))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    double dl = -1.0, sigma = 1.0;
    int ierr = 0;
    ErrorText herr;
    SURFT(c.t, dl, kPure.data(), sigma, ierr, herr);
    EXPECT_EQ(ierr, c.ierr);
    // A refusal by SURFT leaves sigma at 0, whereas SURTEN returns the marker for the same range
    // error.
    EXPECT_EQ(sigma, 0.0);
    EXPECT_EQ(herr.message(), c.message);
  }
}

// Between tmax and 1.5 tmax the check only warns; above Tc STN refuses.
TEST_F(PureSurfaceTension, RangeWarningIsNotPassedOn) {
  if (!ready_) return;
  double sigma = 1.0;
  int ierr = 0;
  ErrorText herr;
  // Lowering tmax to 300 K puts the warning band at 300 to 450 K, so 320 K lies inside it and
  // still below the critical temperature, where the fit has a value.
  surface_tension_limits.tmax[1] = 300.0;
  double dl = 0.0;
  SURFT(320.0, dl, kPure.data(), sigma, ierr, herr);
  // The limits are global, so the file's value is put back straight after the call, before
  // anything is checked.
  surface_tension_limits.tmax[1] = 374.21;
  EXPECT_EQ(ierr, 0) << herr.message();
  EXPECT_LT(relative(sigma, fit(320.0)), 1e-13);
}

// SATT supplies the reference state; SURTEN is then called once with a state to be completed and
// once with both densities given.
TEST_F(PureSurfaceTension, SurtenComputesMissingSaturatedStates) {
  if (!ready_) return;
  double p = 0.0, dl_sat = 0.0, dv_sat = 0.0;
  Composition xl{}, yv{};
  int ierr = 0;
  ErrorText herr;
  SATT(300.0, kPure.data(), 1, p, dl_sat, dv_sat, xl.data(), yv.data(), ierr, herr);
  ASSERT_EQ(ierr, 0);
  // The vapour density of 0 marks the state as missing. The liquid density of 3.0 given with it is
  // expected to be replaced as well, so both must come back as the saturated pair.
  double dl = 3.0, dv = 0.0, sigma = 0.0;
  Composition y{};
  SURTEN(300.0, dl, dv, kPure.data(), y.data(), sigma, ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.message();
  // Exact equality: SURTEN is expected to return the very numbers SATT gives at this temperature,
  // not merely close ones.
  EXPECT_EQ(dl, dl_sat);
  EXPECT_EQ(dv, dv_sat);
  EXPECT_EQ(y[0], 1.0);
  EXPECT_LT(relative(sigma, fit(300.0)), 1e-13);
  // Densities the caller has are kept.
  dl = 11.0;
  // Neither 11.0 nor 0.2 is a saturated density at 300 K, so a recalculation would change them and
  // show up in the checks below.
  dv = 0.2;
  SURTEN(300.0, dl, dv, kPure.data(), y.data(), sigma, ierr, herr);
  EXPECT_EQ(dl, 11.0);
  EXPECT_EQ(dv, 0.2);
}

TEST_F(PureSurfaceTension, SurtenRangeErrorGivesTheMarker) {
  if (!ready_) return;
  int code = 0;
  const std::string text = check_text(600.0, code);
  // Both densities are given because no saturated state exists at 600 K, far above the critical
  // temperature; what is tested is the range error alone.
  double dl = 13.0, dv = 0.1, sigma = 0.0;
  Composition y = kPure;
  int ierr = 0;
  ErrorText herr;
  SURTEN(600.0, dl, dv, kPure.data(), y.data(), sigma, ierr, herr);
  EXPECT_EQ(ierr, code);
  EXPECT_EQ(sigma, kNotComputed);
  // The prefix is one character longer than SURFT's, 13 + 3 + 2 = 18, and the text is cut one
  // shorter, to 236, so the total is again 254.
  EXPECT_EQ(herr.message(),
            tidied(code, "[SURTEN error" + fortran::i3(code) + "] " + text.substr(0, 236)));
}

// Lets a test overwrite the coefficients in slot 1: the whole table is global and is copied before
// the test and put back after it.
class St1Fit : public PureSurfaceTension {
 protected:
  // The base setup has to come first, as it fills the table. A copy taken earlier would hold the
  // data of whatever was set up before, and TearDown would restore that.
  void SetUp() override {
    PureSurfaceTension::SetUp();
    saved_ = surface_tension_data;
  }
  void TearDown() override { surface_tension_data = saved_; }
  SurfaceTensionData saved_;
};

// The second argument of ST1_SURFACE_TENSION is tau, not a temperature, so the fit is tested here
// apart from the saturation and range logic of the entries.
TEST_F(St1Fit, Edges) {
  if (!ready_) return;
  SurfaceTensionData& d = surface_tension_data;
  double sigma = 1.0;
  int ierr = -1;
  ErrorText herr;
  // With no terms the sum is empty: the result is 0 and counts as a success, not as a missing
  // model.
  d.st1_term_count[1] = 0;
  ST1_SURFACE_TENSION(1, 0.5, sigma, ierr, herr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(sigma, 0.0);
  // Three terms, one with exponent 0.
  d.st1_term_count[1] = 3;
  d.st1_coefficients[1] = {0.05, -0.01, 0.002};
  // A zero exponent makes the third term the constant 0.002. At tau = 0.5 the sum is 0.021022 -
  // 0.0025 + 0.002 = 0.020522.
  d.st1_exponents[1] = {1.25, 2.0, 0.0};
  ST1_SURFACE_TENSION(1, 0.5, sigma, ierr, herr);
  // An absolute bound: doubles near 0.02 are about 3.5e-18 apart, so 1e-16 allows some 29 steps
  // for a different order of summing.
  EXPECT_NEAR(sigma, 0.05 * std::pow(0.5, 1.25) - 0.01 * 0.25 + 0.002, 1e-16);
  // A negative exponent at Tc has no finite value.
  d.st1_exponents[1] = {1.25, 2.0, -0.5};
  // At the critical temperature tau is 0, and 0 raised to -0.5 is infinite. STN has to turn that
  // into error 124 and the marker instead of handing the infinity on.
  STN(374.21, 5.0, 5.0, kPure.data(), kPure.data(), sigma, ierr, herr);
  EXPECT_EQ(ierr, 124);
  EXPECT_EQ(sigma, kNotComputed);
  EXPECT_EQ(herr.message(), "[STN error 124] surface tension is not finite at T =  374.21 K.");
}

// ---- mixtures -------------------------------------------------------------------------

class MixtureSurfaceTension : public ::testing::Test {
 protected:
  // Propane becomes component 1 and butane component 2; fit, tc and pc below count in the same way
  // from 1. The codes and data are copied after the setup, so that TearDown restores this
  // mixture's own values.
  void SetUp() override {
    ready_ = set_up({library("propane"), library("butane")});
    saved_codes_ = surface_tension_codes;
    saved_data_ = surface_tension_data;
  }
  void TearDown() override {
    surface_tension_codes = saved_codes_;
    surface_tension_data = saved_data_;
  }
  // The published fits of propane and butane at tau.
  static double fit(int j, double tau) {
    // The argument is the tau of the mixture, not of the component, so a fit is read at the same
    // reduced temperature for both components.
    return j == 1 ? 0.05334 * std::pow(tau, 1.235) - 0.01748 * std::pow(tau, 4.404)
                  : 0.05138 * std::pow(tau, 1.209);
  }
  static double tc(int j) { return component_constants.tcrit[j]; }
  static double pc(int j) { return component_constants.pcrit[j]; }
  // The scaling rule worked out: amplitudes A_j of the fits, weights w, mixing sum o.
  static double by_hand(double t, const Composition& x, const std::array<double, 2>& w,
                        double tcm, double pcm, bool pairs) {
    // The reduced temperature comes from the liquid composition x alone, while tcm and pcm are
    // passed in because the density-weighted rule takes them at another composition.
    const double tcx = x[0] * tc(1) + x[1] * tc(2);
    const double tau = 1.0 - t / tcx;
    // The common temperature dependence is divided out of both fits here and multiplied back in
    // the last line; what gets mixed in between are amplitudes.
    const double f = std::pow(tau, 1.26);
    // This factor divides the amplitudes and multiplies the final sum, which is linear in them, so
    // it cancels apart from rounding; it is kept so that the steps follow the rule.
    const double k = 1.2368114971102104 * std::sqrt(current_gas_constant.r);
    // Indexed from 0 like x and w, whereas fit, tc and pc take the component number from 1, hence
    // the a[j - 1] in the loop. The power 1.5 there needs a fit that is not negative.
    double a[2];
    for (int j = 1; j <= 2; ++j)
      a[j - 1] = std::pow(fit(j, tau) / f, 1.5) / (std::sqrt(tc(j)) * k * pc(j));
    double o = 0.0;
    if (pairs) {
      // The cross term is what remains of pcm after the two pure terms. For w = (1, 0) and pcm =
      // pc(1) it vanishes, o is a[0], and the rule returns the fit of component 1.
      o = w[0] * w[0] * a[0] + w[1] * w[1] * a[1] +
          (pcm - w[0] * w[0] * pc(1) - w[1] * w[1] * pc(2)) *
              std::sqrt(a[0] * a[1] / (pc(1) * pc(2)));
    } else {
      // The linear rule has the same limit: for w = (1, 0) only a[0] is left. It uses pcm only in
      // the final scaling.
      o = w[0] * a[0] + w[1] * a[1];
    }
    // The power 2/3 undoes the 1.5 of the amplitudes, so a pure component at its own critical
    // constants gets back exactly its fit, apart from rounding.
    return std::pow(std::sqrt(tcm) * k * o * pcm, 2.0 / 3.0) * f;
  }
  // Calls STN with a preset sigma that matches none of the expected results or markers, so an
  // unwritten output cannot pass. The error number and text come back through the last two
  // arguments.
  double stn(double t, double dl, double dv, const Composition& x, const Composition& y,
             int& ierr, std::string& message) {
    double sigma = 12345.0;
    ErrorText herr;
    STN(t, dl, dv, x.data(), y.data(), sigma, ierr, herr);
    message = std::string(herr.message());
    return sigma;
  }
  bool ready_ = false;
  ModelCodeTable saved_codes_;
  SurfaceTensionData saved_data_;
  // Built with the fixture, so it exists before SetUp runs and lasts until after TearDown. Its
  // gains() and swapped() are static and are set by the tests before they call STN or CRITF.
  StandInMixture model_;
};

constexpr double kT = 280.0;
// The liquid is richer in butane and the vapour in propane, so exchanging the two compositions
// would change the result. The liquid's mean critical temperature is about 403 K, which puts 280 K
// at a tau of about 0.3.
constexpr Composition kLiquid = {0.4, 0.6};
constexpr Composition kVapour = {0.7, 0.3};

// The weights are mass fractions of an overall composition z. The critical constants are taken at
// z too, but tau stays with the liquid composition.
TEST_F(MixtureSurfaceTension, DensityWeightedRule) {
  if (!ready_) return;
  EXPECT_EQ(surface_tension_codes.mixture_code, "STH");
  const double dl = 10.0, dv = 0.5;
  Composition z{};
  // Both phases are averaged by their densities: z is (4 + 0.35) / 10.5 = 0.4143 for propane and
  // (6 + 0.15) / 10.5 = 0.5857 for butane, which sum to 1.
  for (std::size_t j = 0; j < 2; ++j) z[j] = (kLiquid[j] * dl + kVapour[j] * dv) / (dl + dv);
  const double m1 = component_constants.wmas[1], m2 = component_constants.wmas[2];
  const double mass = z[0] * m1 + z[1] * m2;
  // With molar masses of about 44.1 and 58.1 the mole fractions 0.414 and 0.586 become weights of
  // about 0.35 and 0.65.
  const std::array<double, 2> w = {z[0] * m1 / mass, z[1] * m2 / mass};
  const double expected = by_hand(kT, kLiquid, w, z[0] * tc(1) + z[1] * tc(2),
                                  z[0] * pc(1) + z[1] * pc(2), false);
  int ierr = -1;
  std::string message;
  EXPECT_LT(relative(stn(kT, dl, dv, kLiquid, kVapour, ierr, message), expected), 1e-13);
  EXPECT_EQ(ierr, 0) << message;
  // With equal phase compositions the densities do not matter.
  const double a = stn(kT, 10.0, 0.5, kLiquid, kLiquid, ierr, message);
  const double b = stn(kT, 3.0, 2.0, kLiquid, kLiquid, ierr, message);
  // When both phases have the same composition z equals it for any densities, so the two results
  // may differ only by the rounding of that average.
  EXPECT_LT(relative(a, b), 1e-15);
}

// f_j = g_j z_j: the liquid's fractions are phi_j = g_j x_j / sum g x, and the composition
// whose critical point has them is x itself.
TEST_F(MixtureSurfaceTension, FugacityScaledRules) {
  if (!ready_) return;
  StandInMixture::gains() = {1.0, 3.0};
  // The sum is 0.4 + 3 * 0.6 = 2.2, which gives weights of 0.182 and 0.818 in place of the mole
  // fractions 0.4 and 0.6.
  const double gx = kLiquid[0] + 3.0 * kLiquid[1];
  const std::array<double, 2> phi = {kLiquid[0] / gx, 3.0 * kLiquid[1] / gx};
  const double tcx = kLiquid[0] * tc(1) + kLiquid[1] * tc(2);
  const double pcx = kLiquid[0] * pc(1) + kLiquid[1] * pc(2);
  for (const char* rule : {"STM", "STX"}) {
    SCOPED_TRACE(rule);
    surface_tension_codes.mixture_code.assign(rule);
    int ierr = -1;
    std::string message;
    const double sigma = stn(kT, 10.0, 0.5, kLiquid, kVapour, ierr, message);
    EXPECT_EQ(ierr, 0) << message;
    // Both rules share weights and critical constants; only the mixing sum differs, linear for STM
    // and with the cross term for STX. The vapour's density and composition do not enter the
    // expected value.
    const double expected = by_hand(kT, kLiquid, phi, tcx, pcx, rule[2] == 'X');
    EXPECT_LT(relative(sigma, expected), 1e-13);
  }
}

TEST_F(MixtureSurfaceTension, CritfFindsTheCompositionOfGivenFractions) {
  if (!ready_) return;
  StandInMixture::gains() = {1.0, 3.0};
  const double phi[kMaxComponents] = {0.25, 0.75};
  Composition z = {0.5, 0.5};
  double t = 0.0, p = 0.0, d = 0.0;
  int ierr = -1;
  ErrorText herr;
  CRITF(phi, z.data(), t, p, d, ierr, herr);
  EXPECT_EQ(ierr, 0);
  // g z / sum g z = phi: z = (0.5, 0.5).
  EXPECT_NEAR(z[0], 0.5, 1e-5);
  // Compared with the composition CRITF returned, not with the exact 0.5, so the bound can be far
  // tighter than the 1e-5 allowed on z itself.
  EXPECT_NEAR(t, z[0] * tc(1) + z[1] * tc(2), 1e-9);
  StandInMixture::swapped() = true;
  // The first call wrote to z, so it is set again before the case that must not converge.
  z = {0.3, 0.7};
  CRITF(phi, z.data(), t, p, d, ierr, herr);
  EXPECT_EQ(ierr, 160);
  EXPECT_EQ(herr.message(),
            "[SURFT error 160] CRITF (find critical parameters at a specified fugacity "
            "fraction) did not converge in the surface tension calculation");
  surface_tension_codes.mixture_code.assign("STX");
  std::string message;
  // The swapped model is still active, so this shows that a failed search inside the STX rule
  // reaches the caller of STN with its error number and the marker.
  EXPECT_EQ(stn(kT, 10.0, 0.5, kLiquid, kVapour, ierr, message), kNotComputed);
  EXPECT_EQ(ierr, 160);
}

// A case departs in one respect from a mixture that works, with rule STH, code ST1, coefficient
// 0.05138 and liquid density 10, so the error can be put down to that one change.
TEST_F(MixtureSurfaceTension, Refusals) {
  if (!ready_) return;
  struct Case {
    const char* what;
    const char* rule;
    const char* code2;     // surface-tension code of component 2
    double coefficient2;   // first coefficient of component 2
    double dl;
    int ierr;
    double sigma;
    const char* message;
  };
  const Case cases[] = {
      {"unknown rule", "XYZ", "ST1", 0.05138, 10.0, 99, -9999000.0,
       "[STN error 99] unknown surface tension model:  (XYZ)"},
      {"component without a fit", "STH", "NUL", 0.05138, 10.0, 99, -999.0,
       "[STN error 99] unknown surface tension model:  (NUL)"},
      {"negative component fit", "STH", "ST1", -0.05138, 10.0, 122, kNotComputed,
       "[STN error 122] surface tension of component #  2 is negative at T =  280.00 K"},
      {"no liquid density", "STH", "ST1", 0.05138, 0.0, 123, kNotComputed,
       "[STN error 123] phase densities out of range for the mixture rule; Dl =  0.0000 "
       "mol/L, Dv = 0.50000 mol/L"},
  };
  // The three global settings are rewritten on every pass, so nothing carries over from the case
  // before; the fixture restores them at the end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    surface_tension_codes.mixture_code.assign(c.rule);
    surface_tension_codes.code[2].assign(c.code2);
    surface_tension_data.st1_coefficients[2][0] = c.coefficient2;
    int ierr = 0;
    std::string message;
    // STN runs in this statement and fills ierr and message, so the two checks after it cannot be
    // moved ahead.
    EXPECT_EQ(stn(kT, c.dl, 0.5, kLiquid, kVapour, ierr, message), c.sigma);
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_EQ(message, c.message);
  }
}

// Without fugacities of the mixture model the scaled rules cannot weight the components.
TEST_F(MixtureSurfaceTension, ScaledRulesNeedFugacities) {
  if (!ready_) return;
  // STM weights the components by fugacity fractions and needs this service; the default rule STH
  // gets its weights from molar masses instead.
  mixture_models().fugacities = nullptr;
  surface_tension_codes.mixture_code.assign("STM");
  int ierr = 0;
  std::string message;
  EXPECT_EQ(stn(kT, 10.0, 0.5, kLiquid, kVapour, ierr, message), kNotComputed);
  EXPECT_EQ(ierr, 1);
  // The text arrives under the name of FUGACITY_TDX, not wrapped in a message of STN.
  EXPECT_EQ(message, "[FUGACITY_TDX error 1] fugacities of the mixture are not available");
}

// ---- the STN section reader -----------------------------------------------------------

class St1Reader : public ::testing::Test {
 protected:
  // Kept apart from slots 1 and 2, which the setups in these tests fill, so that a reader test
  // works on a slot of its own.
  static constexpr int kSlot = 4;
  // The reader writes the temperature limits as well as the coefficients, so both tables are saved
  // and put back.
  void SetUp() override {
    saved_ = surface_tension_data;
    saved_limits_ = surface_tension_limits;
  }
  void TearDown() override {
    surface_tension_data = saved_;
    surface_tension_limits = saved_limits_;
  }
  SurfaceTensionData saved_;
  ModelLimits saved_limits_;
};

TEST_F(St1Reader, ReadsItsSection) {
  const interfacial_test::ReadOutcome out =
      interfacial_test::read_section(SETST1, "st1_section.dat", kSlot);
  EXPECT_EQ(out.ierr, 0);
  EXPECT_EQ(out.message, "");
  const SurfaceTensionData& d = surface_tension_data;
  EXPECT_EQ(d.st1_term_count[kSlot], 2);
  EXPECT_EQ(d.st1_coefficients[kSlot][0], 0.06);
  EXPECT_EQ(d.st1_exponents[kSlot][0], 1.25);
  // Coefficient and exponent are stored term by term under the same index, so the second term
  // reads -0.01 tau^2.5; swapping the columns would show in these checks.
  EXPECT_EQ(d.st1_coefficients[kSlot][1], -0.01);
  EXPECT_EQ(d.st1_exponents[kSlot][1], 2.5);
  EXPECT_EQ(surface_tension_limits.tmin[kSlot], 150.0);
  EXPECT_EQ(surface_tension_limits.tmax[kSlot], 400.0);
  // The reader must stop right after its section: whatever reads the file next goes on from this
  // line.
  EXPECT_EQ(out.next_line, "!next line");
}

TEST_F(St1Reader, Failures) {
  // A known count put in before the failing reads, different from the 4 in the file with too many
  // terms, so that a partly stored section would be noticed at the end.
  surface_tension_data.st1_term_count[kSlot] = 1;
  // The three cases cover no usable file, a count above the limit of 3, and a file that ends too
  // early; each has its own error number.
  interfacial_test::expect_refusals(
      SETST1, kSlot,
      {{nullptr, 101, "[SETST1 error 101] illegal file specified; nread =    0"},
       {"st1_too_many.dat", 103, "[SETST1 error 103] illegal number of terms:   4 (at most   3)"},
       {"st1_truncated.dat", 102, "[SETST1 error 102] error in file or premature end of file"}});
  EXPECT_EQ(surface_tension_data.st1_term_count[kSlot], 1);  // nothing stored
}

// Through the fluid setup a refused count is the setup's error 104.
TEST(St1Setup, TooManyTermsFailTheSetup) {
  const setup_test::Result r =
      interfacial_test::set_up_files({interfacial_test::data_file("r134a_st1_four_terms.fld")});
  // The reader's own number, 103, survives only in the quoted text. The setup reports 104 and adds
  // the model, the component number and the CAS number, which tell the user which fluid file to
  // look at.
  EXPECT_EQ(r.ierr, 104);
  EXPECT_EQ(r.herr, tidied(104,
                           "[SETUP error 104] error in setup of (ST1) model for component #  "
                           "1:  [SETST1 error 103] illegal number of terms:   4 (at most   3); "
                           "CAS no. = 811-97-2"));
}

}  // namespace
}  // namespace vapron
