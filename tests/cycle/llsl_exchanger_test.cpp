// The liquid-line/suction-line exchanger: counter-flow effectiveness-NTU against its closed
// forms (C* = 1 as the limit), design and rating of one R134a exchanger against each other and
// against the engine's heat capacities, its design file in the base folder, the truncated
// Dittus-Boelter form, and the refusals of values the formulas cannot take.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cycle/api.h"
#include "cycle/llsl_exchanger.h"
#include "cycle/records.h"
#include "tests/cycle/cycle_fixtures.h"

namespace vapron {
namespace {

using Comp = std::array<double, kMaxComponents>;

// Relative difference measured against b, so the reference value goes second. The 1e-300 floor
// keeps a zero reference from dividing by zero: two zeros give 0, while a nonzero a against b = 0
// gives a huge number that fails any limit used here. A NaN on either side stays NaN and fails
// EXPECT_LT.
double rel(double a, double b) { return std::abs(a - b) / std::max(std::abs(b), 1e-300); }

TEST(CounterflowEffectiveness, NtuAndEffectivenessMatchTheClosedForms) {
  for (double cstar : {0.0, 0.1, 0.4, 0.75, 0.95, 0.999}) {
    for (double eps : {0.0, 0.05, 0.3, 0.6, 0.85, 0.97}) {
      SCOPED_TRACE("C* " + std::to_string(cstar) + " eps " + std::to_string(eps));
      // The logarithmic closed form divides by 1 - C*, so the list of ratios stops at 0.999. For
      // C* 0.4 and eps 0.6 it is ln(0.76 / 0.4) / 0.6 = 1.070.
      const double ntu = std::log((1 - eps * cstar) / (1 - eps)) / (1 - cstar);
      // The tolerance grows with NTU and still leaves an absolute 1e-12 at eps 0, where NTU is 0
      // and a purely relative limit would allow nothing.
      EXPECT_NEAR(COUNTERFLOW_NTU(eps, cstar), ntu, 1e-12 * (1 + ntu));
      const double e = std::exp(-ntu * (1 - cstar));
      // The inverse is fed the NTU computed here, not the one COUNTERFLOW_NTU returned, so errors
      // in the two functions cannot cancel. With NTU 1.070 and C* 0.4, e is 0.5263 and the result
      // is 0.4737 / 0.7895 = 0.6 again.
      EXPECT_NEAR(COUNTERFLOW_EFFECTIVENESS(ntu, cstar), (1 - e) / (1 - cstar * e), 1e-12);
    }
  }
}

// Equal capacity rates: the closed forms are 0/0; their limits are NTU = eps/(1 - eps) and
// eps = NTU/(1 + NTU), and the values just below C* = 1 run into them.
TEST(CounterflowEffectiveness, EqualCapacityRatesTakeTheLimit) {
  for (double eps : {0.0, 0.2, 0.5, 0.9, 0.99}) {
    SCOPED_TRACE(eps);
    const double ntu = eps / (1 - eps);
    EXPECT_NEAR(COUNTERFLOW_NTU(eps, 1.0), ntu, 1e-13 * (1 + ntu));
    EXPECT_NEAR(COUNTERFLOW_EFFECTIVENESS(ntu, 1.0), eps, 1e-13);
    for (double gap : {1e-4, 1e-8, 1e-13}) {
      // With C* = 1 - gap the closed form becomes ln(1 + gap * NTU) / gap, about NTU - gap * NTU^2
      // / 2, so the limit allows four times the true first-order shift. At eps 0.99 NTU is 99, and
      // a gap of 1e-4 moves it by about 0.49 where 1.96 is allowed. At a gap of 1e-13 almost
      // nothing is allowed, which exposes cancellation in 1 - C*.
      EXPECT_NEAR(COUNTERFLOW_NTU(eps, 1.0 - gap), ntu, 2 * gap * ntu * ntu + 1e-13);
      // At fixed NTU the effectiveness moves by about gap * eps^2 / 2, well inside 2 * gap.
      EXPECT_NEAR(COUNTERFLOW_EFFECTIVENESS(ntu, 1.0 - gap), eps, 2 * gap + 1e-13);
    }
  }
}

TEST(DittusBoelter, TruncatedNusseltNumberTimesKOverD) {
  struct Case {
    double g, d, mu, cp, k;
  };
  const Case cases[] = {{300.0, 0.008, 267e-6, 1359.0, 0.0899},   // R134a liquid
                        {50.0, 0.016, 10.9e-6, 916.0, 0.0117},    // R134a vapour
                        {1500.0, 0.005, 1.0e-3, 4180.0, 0.6},     // water
                        {2.0, 0.01, 1.8e-5, 1005.0, 0.026}};      // air, Nu below 1
  for (const Case& c : cases) {
    SCOPED_TRACE(c.g);
    // The first case has a Reynolds number of about 8989 and a Prandtl number of about 4.04, so nu
    // is about 58.5. The expected coefficient uses the floor, 58, giving 58 * 0.0899 / 0.008 =
    // 652; the untruncated number would miss the tolerance by far.
    const double nu = 0.023 * std::pow(c.g * c.d / c.mu, 0.8) * std::pow(c.cp * c.mu / c.k, 0.4);
    // Starting from -5 proves that the routine itself writes the 0 on success.
    int ierr = -5;
    ErrorText herr;
    const double h = DITTUS_BOELTER_HTC(c.g, c.d, c.mu, c.cp, c.k, ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.view();
    EXPECT_NEAR(h, std::floor(nu) * c.k / c.d, 1e-9 * h);
  }
  // A correlation value of 99.9 counts as 99.
  const double pr = 1.0, d = 0.01, mu = 1e-3, k = 0.5;
  // Solves the correlation backwards for the mass flux. With a Prandtl number of 1 its factor
  // drops out, leaving 0.023 * Re^0.8 = 99.9. The target lies far enough from a whole number that
  // rounding in pow cannot change the floor, yet rounding to nearest would give 100. The expected
  // coefficient is 99 * 0.5 / 0.01 = 4950, not 4995.
  const double g = std::pow(99.9 / 0.023, 1 / 0.8) * mu / d;
  int ierr = 0;
  ErrorText herr;
  EXPECT_NEAR(DITTUS_BOELTER_HTC(g, d, mu, pr * k / mu, k, ierr, herr), 99.0 * k / d, 1e-9);
  // Each row spoils one input: zero diameter, zero viscosity, zero conductivity, negative mass
  // flux, and a NaN, which slips through a plain "less than or equal to zero" check because every
  // ordered comparison with it is false.
  for (const Case& bad : {Case{300, 0, 1e-3, 1000, 0.1}, Case{300, 0.01, 0, 1000, 0.1},
                          Case{300, 0.01, 1e-3, 1000, 0}, Case{-1, 0.01, 1e-3, 1000, 0.1},
                          Case{NAN, 0.01, 1e-3, 1000, 0.1}}) {
    ierr = 0;
    EXPECT_EQ(DITTUS_BOELTER_HTC(bad.g, bad.d, bad.mu, bad.cp, bad.k, ierr, herr), 0.0);
    EXPECT_EQ(ierr, 1);
  }
}

// One R134a exchanger: liquid at 308 K and 1017 kPa, suction gas at 278 K and 293 kPa, 0.05
// kg/s through 10 mm and 16 mm tubes.
class LlslExchanger : public ::testing::Test {
 public:
  // Molar mass that turns the 0.05 kg/s into a molar flow of about 4.9e-4 kmol/s, to match the
  // molar enthalpies and heat capacities of the property calls.
  static constexpr double kM = 102.032;
  cycle_test::ScratchFolder folder{"vapron_llsl"};
  Comp z{1.0};
  // Suffix a is the liquid side and b the suction side throughout the fixture. The design drops
  // follow from these pressures: 12 kPa on the liquid side and 5 kPa on the suction side.
  double ta = 308.15, tb = 278.15, pa_in = 1017.0, pa_out = 1005.0, pb_in = 293.0,
         pb_out = 288.0;
  double ha_in = 0.0, hb_in = 0.0, ha_out = 0.0, hb_out = 0.0, qb = 0.0;
  double cp_a = 0.0, cp_b = 0.0;
  CycleText240 saved_base;

  // The fluid must be loaded before reset(), which already calls the property routines. The base
  // folder is a global, so its old value is kept for TearDown before the scratch folder replaces
  // it and receives the design file.
  void SetUp() override {
    cycle_test::set_up("r134a.fld");
    saved_base = run_paths.base_directory;
    run_paths.base_directory.assign(folder.path().string());
    reset();
  }
  // The exchanger and its states as the tests start from them.
  void reset() {
    ta = 308.15;
    tb = 278.15;
    pa_in = 1017.0;
    pa_out = 1005.0;
    pb_in = 293.0;
    pb_out = 288.0;
    // Clearing the whole record also drops the area, length and coefficients of an earlier design;
    // the four inputs set next are the ones whose zero value is refused.
    llsl_hx_data = LlslHxData{};
    llsl_hx_data.refrigerant_flow = 0.05 / kM;
    llsl_hx_data.liquid_tube_diameter = 0.010;
    llsl_hx_data.suction_tube_diameter = 0.016;
    llsl_hx_data.liquid_side_factor = 1.0;
    double s = 0.0, cv = 0.0, w = 0.0, p = pa_in;
    REFRIGERANT_PROPERTIES_TP(1, ta, p, z.data(), ha_in, s, cv, cp_a, w);
    p = pb_in;
    REFRIGERANT_PROPERTIES_TP(2, tb, p, z.data(), hb_in, s, cv, cp_b, w);
    // Comes last because the duty needs both inlet enthalpies and both heat capacities.
    set_duty(0.5);
  }
  // The folder and the exchanger record are shared by the whole test program, so both are put back
  // for whatever test runs next.
  void TearDown() override {
    run_paths.base_directory = saved_base;
    llsl_hx_data = LlslHxData{};
  }
  // Outlets for the duty of effectiveness eps on the smaller capacity rate.
  void set_duty(double eps) {
    // The same molar flow passes both sides, so one enthalpy step dh leaves the liquid and enters
    // the gas and the balance closes. The inlets are 30 K apart, so eps 0.5 gives 15 K times the
    // smaller heat capacity.
    const double dh = eps * std::min(cp_a, cp_b) * (ta - tb);
    ha_out = ha_in - dh;
    hb_out = hb_in + dh;
    double t = 0.0, vl = 0.0, vv = 0.0, hl = 0.0, hv = 0.0;
    Comp x{}, y{};
    REFRIGERANT_STATE_PH(hb_in, pb_in, z.data(), t, qb, x.data(), y.data(), vl, vv, hl, hv);
  }
  // The effectiveness is passed on its own and is not tied to the outlet enthalpies; a test that
  // wants the two to agree calls set_duty with the same value first.
  void design(double eps, int& ierr, ErrorText& herr) {
    LLSL_HX_DESIGN(z.data(), kM, ta, 0.0, tb, 0.0, pa_in, pa_out, pb_in, pb_out, ha_in, ha_out,
                   hb_in, hb_out, qb, eps, ierr, herr);
  }
  // The last three figures go both ways: eps is an input or a result depending on the record's
  // mode, and the two drops enter as previous values and come back blended with the new ones.
  void rate(double& eps, double& dpb, double& dpa, int& ierr, ErrorText& herr) {
    LLSL_HX_RATING(z.data(), kM, ta, 0.0, tb, 0.0, pa_in, pa_out, pb_in, pb_out, ha_in, ha_out,
                   hb_in, hb_out, qb, eps, dpb, dpa, ierr, herr);
  }
};

TEST_F(LlslExchanger, DesignSizesByTheCounterflowNtuOfTheEnginesHeatCapacities) {
  for (double eps : {0.2, 0.5, 0.8}) {
    SCOPED_TRACE(eps);
    set_duty(eps);
    int ierr = -5;
    ErrorText herr;
    design(eps, ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.view();
    const LlslHxData& r = llsl_hx_data;
    const double cmin = std::min(cp_a, cp_b) * r.refrigerant_flow;
    // The flow is common to both sides and cancels, so the capacity ratio is that of the heat
    // capacities alone.
    const double cstar = std::min(cp_a, cp_b) / std::max(cp_a, cp_b);
    const double ntu = std::log((1 - eps * cstar) / (1 - eps)) / (1 - cstar);
    EXPECT_GT(r.overall_coefficient, 0.1);
    EXPECT_LT(rel(r.area * r.overall_coefficient / cmin, ntu), 1e-12);
    // The length follows from the liquid tube's circumference with 3.1415 for pi. True pi differs
    // by about 3e-5, so the 1e-6 limit tells the two apart.
    EXPECT_LT(rel(r.length, r.area / (3.1415 * 0.010)), 1e-6);
    EXPECT_GT(r.suction_dp_coefficient, 0.0);
    EXPECT_GT(r.liquid_dp_coefficient, 0.0);
  }
}

TEST_F(LlslExchanger, RatingAtTheDesignStatesGivesBackTheDesign) {
  int ierr = -5;
  ErrorText herr;
  // The outlets still belong to the 0.5 duty of reset(), so getting 0.6 back below shows that
  // rating derives it from the stored area, not from the enthalpies.
  design(0.6, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.view();
  // A copy, because the later ratings change the record itself.
  const LlslHxData designed = llsl_hx_data;
  const double dpb_design = pb_in - pb_out, dpa_design = pa_in - pa_out;

  llsl_hx_data.mode = 2;
  // A negative effectiveness shows that mode 2 overwrites it, and unequal starting drops reveal a
  // swap of the two sides.
  double eps = -1.0, dpb = 1.0, dpa = 2.0;
  rate(eps, dpb, dpa, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.view();
  EXPECT_NEAR(eps, 0.6, 1e-12);
  // 0.3 of the drop passed in and 0.7 of the drop the coefficients give.
  EXPECT_NEAR(dpb, 0.30000001192092896 * 1.0 + 0.699999988079071 * dpb_design, 1e-9);
  // Here 0.3 * 2 + 0.7 * 12 = 9.0, and on the suction side 0.3 * 1 + 0.7 * 5 = 3.8. The long
  // factors are the single-precision values of 0.3 and 0.7; the exact decimals would be off by
  // more than the 1e-9 allowed.
  EXPECT_NEAR(dpa, 0.30000001192092896 * 2.0 + 0.699999988079071 * dpa_design, 1e-9);

  llsl_hx_data.mode = 3;
  // Mode 3 takes the effectiveness as given and sizes the exchanger from it, so the cleared area
  // has to be filled in again.
  llsl_hx_data.area = 0.0;
  eps = 0.6;
  rate(eps, dpb, dpa, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.view();
  EXPECT_LT(rel(llsl_hx_data.area, designed.area), 1e-12);
  EXPECT_LT(rel(llsl_hx_data.length, designed.length), 1e-12);

  // Any other mode keeps the effectiveness and the stored length.
  llsl_hx_data.mode = 7;
  llsl_hx_data.length = 2.0 * designed.length;
  eps = 0.123;
  dpb = dpb_design;
  rate(eps, dpb, dpa, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.view();
  EXPECT_EQ(eps, 0.123);
  // The drop is proportional to the stored length: twice the length gives 10 kPa, blended with the
  // 5 kPa passed in to 0.3 * 5 + 0.7 * 10 = 8.5.
  EXPECT_NEAR(dpb, dpb_design * (0.30000001192092896 + 2.0 * 0.699999988079071), 1e-9);

  // Mode 2 with no stored area: no exchanger, no effectiveness.
  llsl_hx_data.mode = 2;
  llsl_hx_data.area = 0.0;
  rate(eps, dpb, dpa, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.view();
  EXPECT_EQ(eps, 0.0);
}

TEST_F(LlslExchanger, DesignFileHoldsTheTenValuesInTheBaseFolder) {
  const std::filesystem::path file = folder.path() / "LLSLHX.DAT";
  int ierr = -5;
  ErrorText herr;
  design(0.5, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.view();
  ASSERT_TRUE(std::filesystem::exists(file));
  std::istringstream line(cycle_test::read_file(file));
  std::vector<double> v;
  for (double d = 0.0; line >> d;) v.push_back(d);
  const LlslHxData& r = llsl_hx_data;
  // The order is the file's layout, suction before liquid in each pair. A reader of the file
  // depends on it, so a reordering has to be made on both sides.
  const std::vector<double> expected{r.suction_dp_coefficient, r.liquid_dp_coefficient,
                                     pb_in - pb_out, pa_in - pa_out, r.overall_coefficient,
                                     0.016, 0.010, r.length, r.area, 1.0};
  ASSERT_EQ(v.size(), expected.size());
  // The limit of 1e-15 is only a few units in the last place, so the file must carry practically
  // every digit of a double.
  for (std::size_t i = 0; i < v.size(); ++i) EXPECT_LT(rel(v[i], expected[i]), 1e-15) << i;

  // A base folder that cannot take the file: an error, and the run goes on.
  run_paths.base_directory.assign((folder.path() / "missing").string());
  design(0.5, ierr, herr);
  EXPECT_EQ(ierr, 8);
  EXPECT_NE(herr.view().find("LLSLHX.DAT"), std::string::npos);
}

// A wet suction inlet takes the heat capacity of its saturated vapour; h/T, which moves with
// the reference state, lies some 60 % above it for R134a's default reference.
TEST_F(LlslExchanger, WetSuctionInletTakesItsVapoursHeatCapacity) {
  double t = 0.0, q = 0.0, vl = 0.0, vv = 0.0, hl = 0.0, hv = 0.0;
  Comp x{}, y{};
  hb_in = 0.0;
  double cv = 0.0, w = 0.0, cp_sat = 0.0, h_sat = 0.0;
  // 95 % vapour by mass at 293 kPa.
  REFRIGERANT_STATE_PH(0.0, pb_in, z.data(), t, q, x.data(), y.data(), vl, vv, hl, hv);
  // The first flash serves only to get the saturated enthalpies hl and hv at this pressure; the
  // second, at the mixed enthalpy, gives the quality that the design call receives. The two
  // asserts confirm that the inlet really is wet.
  hb_in = hl + 0.95 * (hv - hl);
  REFRIGERANT_STATE_PH(hb_in, pb_in, z.data(), t, qb, x.data(), y.data(), vl, vv, hl, hv);
  ASSERT_GT(qb, 0.9);
  ASSERT_LT(qb, 1.0);
  tb = t;
  REFRIGERANT_PROPERTIES_TV(5, t, vv, y.data(), h_sat, cv, cp_sat, w);
  cp_b = cp_sat;
  // Confirms that h/T is far enough from the true heat capacity for the final comparison to tell
  // which of them the design used.
  ASSERT_GT(rel(hb_in / tb, cp_sat), 0.3);
  const double eps = 0.4;
  // An arbitrary duty of 100 on both sides, not matched to eps, since the sizing checked below
  // depends on the effectiveness passed in.
  ha_out = ha_in - 100.0;
  hb_out = hb_in + 100.0;
  int ierr = -5;
  ErrorText herr;
  design(eps, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.view();
  const LlslHxData& r = llsl_hx_data;
  const double cmin = std::min(cp_a, cp_b) * r.refrigerant_flow;
  const double cstar = std::min(cp_a, cp_b) / std::max(cp_a, cp_b);
  const double ntu = std::log((1 - eps * cstar) / (1 - eps)) / (1 - cstar);
  EXPECT_LT(rel(r.area * r.overall_coefficient / cmin, ntu), 1e-9);
}

TEST_F(LlslExchanger, RefusesWhatTheFormulasCannotTake) {
  struct Bad {
    const char* what;
    int ierr;
    void (*change)(LlslExchanger&);
  };
  // Code 1 stands for unusable call arguments, 2 for a zero in the record, 3 for a subcooled
  // suction inlet. Code 5 follows from the truncation: a Nusselt number below 1 becomes 0 and
  // leaves no heat transfer coefficient to divide by.
  const Bad bad[] = {
      {"no refrigerant flow (the record's start value)", 2,
       [](LlslExchanger&) { llsl_hx_data.refrigerant_flow = 0.0; }},
      {"no liquid tube diameter", 2,
       [](LlslExchanger&) { llsl_hx_data.liquid_tube_diameter = 0.0; }},
      {"no suction tube diameter", 2,
       [](LlslExchanger&) { llsl_hx_data.suction_tube_diameter = 0.0; }},
      {"no liquid side factor", 2, [](LlslExchanger&) { llsl_hx_data.liquid_side_factor = 0.0; }},
      {"suction inlet below its bubble point", 3, [](LlslExchanger& e) { e.qb = -0.2; }},
      {"a flow so small that a Nusselt number is below 1", 5,
       [](LlslExchanger&) { llsl_hx_data.refrigerant_flow = 1e-9; }},
      {"no molar mass", 1, [](LlslExchanger&) {}},
      {"a pressure of zero", 1, [](LlslExchanger& e) { e.pb_out = 0.0; }},
      {"an enthalpy not a number", 1, [](LlslExchanger& e) { e.ha_out = NAN; }},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    // Undoes the previous case's change, so that each refusal has a single cause.
    reset();
    b.change(*this);
    // The molar mass is a call argument that the change functions cannot reach, so this case is
    // picked by its text; the string here and in the table must stay identical.
    const double m = std::string(b.what) == "no molar mass" ? 0.0 : kM;
    int ierr = 0;
    ErrorText herr;
    LLSL_HX_DESIGN(z.data(), m, ta, 0.0, tb, 0.0, pa_in, pa_out, pb_in, pb_out, ha_in, ha_out,
                   hb_in, hb_out, qb, 0.5, ierr, herr);
    EXPECT_EQ(ierr, b.ierr) << herr.view();
    // These are still the zeros from reset(): a refused design stores no size, and as the next
    // checks show, writes no file and leaves the caller's figures alone in rating.
    EXPECT_EQ(llsl_hx_data.area, 0.0);
    EXPECT_EQ(llsl_hx_data.overall_coefficient, 0.0);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "LLSLHX.DAT"));
    double eps = 0.5, dpb = 1.0, dpa = 1.0;
    ierr = 0;
    LLSL_HX_RATING(z.data(), m, ta, 0.0, tb, 0.0, pa_in, pa_out, pb_in, pb_out, ha_in, ha_out,
                   hb_in, hb_out, qb, eps, dpb, dpa, ierr, herr);
    EXPECT_EQ(ierr, b.ierr) << herr.view();
    EXPECT_EQ(dpb, 1.0);
    EXPECT_EQ(eps, 0.5);
  }
}

TEST_F(LlslExchanger, EffectivenessOutsideWhatCounterflowReachesIsRefused) {
  // Effectiveness 1 would need an infinite NTU, as 1 - eps is the divisor inside the logarithm.
  for (double eps : {1.0, 1.2, -0.1}) {
    SCOPED_TRACE(eps);
    int ierr = 0;
    ErrorText herr;
    design(eps, ierr, herr);
    EXPECT_EQ(ierr, 6) << herr.view();
    llsl_hx_data.mode = 3;
    double e = eps, dpb = 1.0, dpa = 1.0;
    rate(e, dpb, dpa, ierr, herr);
    EXPECT_EQ(ierr, 6) << herr.view();
    EXPECT_EQ(llsl_hx_data.area, 0.0);
    llsl_hx_data.mode = 0;
  }
  // Effectiveness 0: no length, so the design drops have no coefficient.
  int ierr = 0;
  ErrorText herr;
  design(0.0, ierr, herr);
  EXPECT_EQ(ierr, 7) << herr.view();
  EXPECT_EQ(llsl_hx_data.suction_dp_coefficient, 0.0);
  // In rating mode 3 it is a zero-size exchanger with no drops.
  llsl_hx_data.mode = 3;
  // Nonzero coefficients make sure that the vanishing drop comes from the zero length. Only the
  // blended share of the old value remains, 0.3 * 1 + 0.7 * 0.
  llsl_hx_data.suction_dp_coefficient = 1.0;
  llsl_hx_data.liquid_dp_coefficient = 1.0;
  double eps = 0.0, dpb = 1.0, dpa = 1.0;
  rate(eps, dpb, dpa, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.view();
  EXPECT_EQ(llsl_hx_data.area, 0.0);
  EXPECT_EQ(llsl_hx_data.length, 0.0);
  EXPECT_NEAR(dpb, 0.30000001192092896, 1e-15);
}

}  // namespace
}  // namespace vapron
