/*
 * Checks compressor maps at three levels: the polynomial, the cycle step that uses it, and the
 * reader that fills a map from a file. They meet in the global record compressor_map_data, where
 * the tests place a map or a file name before the call and where the reader leaves its result. The
 * fixture saves that record and puts it back, so no test sees another's map. Expected values come
 * from hand arithmetic or from direct calls of the property routines, which need the fluid set up
 * first. The file tests also change the working directory, because map files are found by relative
 * path.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>

#include "cycle/api.h"
#include "cycle/records.h"
#include "platform/console.h"
#include "properties/api.h"
#include "tests/properties/setup_support.h"

namespace vapron {
namespace {

// This is 273.15 in single precision, widened to double. Using 273.15 itself would shift the
// Celsius temperatures by about 6e-6, far more than the tolerance of the polynomial test allows.
constexpr double kIce = 273.1499938964844;

// Keeps the map record of other tests out of each case.
class CompressorMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = compressor_map_data;
    // Value initialisation zeroes the coefficients, which the failure test relies on when it
    // expects them still zero after a refused file.
    compressor_map_data = CompressorMapData{};
  }
  // Runs after a failed assertion as well, so the record is restored in that case too.
  void TearDown() override { compressor_map_data = saved_; }
  // Row 1 holds mass flow or capacity, depending on the type, and row 2 holds power. Other fields
  // of the record are left as they are.
  static void set_map(int type, int units, const std::array<double, 10>& row1,
                      const std::array<double, 10>& row2) {
    compressor_map_data.map_type = type;
    compressor_map_data.map_unit_system = units;
    compressor_map_data.map_coefficients[0] = row1;
    compressor_map_data.map_coefficients[1] = row2;
  }
  CompressorMapData saved_;
};

TEST_F(CompressorMapTest, EachFormAgainstHandWorkedValues) {
  // Type 1 takes its terms in the order 1, t, u, t², tu, u², t³, t²u, tu², u³; type 3 in the order
  // 1, u, u², t, tu, tu², t², t²u, t²u². Different coefficients and unequal t and u make an
  // exchanged term or argument change the sum.
  const std::array<double, 10> one_to_ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // With t = 10 and u = 40 (°C):
  //   type 1: 1 + 20 + 120 + 400 + 2000 + 9600 + 7000 + 32000 + 144000 + 640000 = 835141
  //   type 3: 1 + 80 + 4800 + 40 + 2000 + 96000 + 700 + 32000 + 1440000 = 1575621 (no c10)
  // Type 2 at t = 100, u = 1000 (kPa), c = 1, 2, 3, 0, 0, 4: 1 + 2000 + 300 + 400000 = 402301.
  const std::array<double, 10> type2 = {1, 2, 3, 0, 0, 4, 50, 60, 70, 80};
  // The fourth and fifth coefficients are zero in the type 2 row above, so this row covers them.
  // At pressures of 1 each power is 1, giving 5 + 7 = 12, or 0.012 after division by 1000.
  const std::array<double, 10> powers_only = {0, 0, 0, 5, 7, 0, 0, 0, 0, 0};
  const std::array<double, 10> lead_7936 = {7936.5, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Passes the first temperature straight through, so the result exposes the conversion to °F and
  // nothing else.
  const std::array<double, 10> linear_t = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  struct Case {
    const char* name;
    int type, units, row;
    std::array<double, 10> c;
    double x1, x2, expected;
  };
  // Scaling in SI depends on type and row. Type 1 leaves mass flow alone and divides power by
  // 1000, type 3 does the reverse, and type 2 divides both. An unknown type or row gives 0 rather
  // than an error, so a caller has to check for zero before dividing.
  const Case cases[] = {
      {"type 1 SI mass flow", 1, 1, 1, one_to_ten, kIce + 10, kIce + 40, 835141.0},
      {"type 1 SI power W to kW", 1, 1, 2, one_to_ten, kIce + 10, kIce + 40, 835.141},
      {"type 1 IP lb/h to kg/s", 1, 0, 1, lead_7936, kIce, kIce, 0.9999989920615917},
      // 10 °C on an IP map is 10 x 1.7999999523162842 + 32 = 49.999999523162842 °F (lb/h).
      {"type 1 IP in °F", 1, 0, 1, linear_t, kIce + 10, kIce,
       49.999999523162842 * 0.00012599999899975955},
      {"type 1 other units unscaled", 1, 7, 1, lead_7936, kIce, kIce, 7936.5},
      {"type 3 SI capacity W to kW", 3, 1, 1, one_to_ten, kIce + 10, kIce + 40, 1575.621},
      {"type 3 power as evaluated", 3, 1, 2, one_to_ten, kIce + 10, kIce + 40, 1575621.0},
      {"type 3 IP Btu/h to kW", 3, 0, 1, lead_7936, kIce, kIce, 7936.5 * 1.0549999475479126 / 3600},
      {"type 2 SI capacity", 2, 1, 1, type2, 100, 1000, 402.301},
      {"type 2 SI power", 2, 1, 2, type2, 100, 1000, 402.301},
      {"type 2 at zero pressures is c1", 2, 1, 2, type2, 0, 0, 0.001},
      {"type 2 powers of one", 2, 1, 2, powers_only, 1, 1, 0.012},
      // 68.947... kPa is 10 psi and 137.89... kPa 20 psi: 1 + 40 + 30 + 800 = 871 Btu/h.
      {"type 2 IP in psi", 2, 0, 1, type2, 10 * 6.89473295211792, 20 * 6.89473295211792,
       871.0 * 1.0549999475479126 / 3600},
      {"type 4 has no map", 4, 1, 1, one_to_ten, kIce + 10, kIce + 40, 0.0},
      {"type 0 has no map", 0, 1, 2, one_to_ten, kIce + 10, kIce + 40, 0.0},
      {"row 3 does not exist", 1, 1, 3, one_to_ten, kIce + 10, kIce + 40, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The row not under test is zero, so evaluating the wrong one cannot produce the expected
    // value. For row 3 the coefficients go into row 2.
    set_map(c.type, c.units, c.row == 1 ? c.c : std::array<double, 10>{},
            c.row == 1 ? std::array<double, 10>{} : c.c);
    // The added 1 keeps a small absolute tolerance where the expected value is 0.
    EXPECT_NEAR(MAP_POLYNOMIAL(c.x1, c.x2, c.row), c.expected, 1e-12 * (1 + std::abs(c.expected)));
  }
}

// State-point arrays as the solver keeps them (state k at index k - 1).
struct States {
  std::array<double, 12> p{}, t{}, h{}, v{}, s{}, q{};
  void fill(double value) {
    for (auto* a : {&p, &t, &h, &v, &s, &q}) a->fill(value);
  }
};

TEST_F(CompressorMapTest, StepRefusesMapsItWouldDivideByZero) {
  const std::array<double, 10> flow = {0.05, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::array<double, 10> power = {1500, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::array<double, 10> none{};
  struct Case {
    const char* name;
    int type;
    std::array<double, 10> row1, row2;
    double v1;
    int ierr;
  };
  // Each case spoils one condition, and the code tells which: 1 for the type, 2 for flow or
  // capacity, 3 for power, 4 for the suction volume.
  const Case cases[] = {
      {"type 0", 0, flow, power, 300.0, 1},
      {"type 4", 4, flow, power, 300.0, 1},
      {"no flow", 1, none, power, 300.0, 2},
      {"no power", 1, flow, none, 300.0, 3},
      {"no capacity (type 3)", 3, none, power, 300.0, 2},
      {"no suction volume", 2, flow, power, 0.0, 4},
  };
  double z[kMaxComponents] = {1.0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_map(c.type, 1, c.row1, c.row2);
    States st;
    // Nonzero values everywhere keep the states from causing a refusal themselves, except for the
    // suction volume of state 1, set next.
    st.fill(300.0);
    st.v[0] = c.v1;
    const States before = st;
    // These values cannot result from a good step, so finding them unchanged shows that a refusal
    // comes before the outputs are written.
    double capacity = -1.0, eta = -2.0;
    int ierr = 0;
    ErrorText herr;
    COMPRESSOR_MAP_STEP(102.03, z, st.p.data(), st.t.data(), st.h.data(), st.v.data(),
                        st.s.data(), st.q.data(), 0.0, 0.0, capacity, eta, ierr, herr);
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_TRUE(herr.view().starts_with("[COMPRESSOR_MAP_STEP error ")) << herr.view();
    EXPECT_EQ(capacity, -1.0);
    EXPECT_EQ(eta, -2.0);
    EXPECT_EQ(st.t, before.t);
    EXPECT_EQ(st.h, before.h);
  }
}

// A mass-flow map at rated conditions equal to the cycle's saturated states: the rated suction
// is state 1 itself, so the capacity is the mass flow times the evaporator's enthalpy rise, and
// the efficiency is the isentropic rise over the map's work per mole.
TEST_F(CompressorMapTest, StepOnSaturatedR134aCycle) {
  using setup_test::fluid;
  setup_test::no_pending_requests();
  const auto r = setup_test::setup({fluid("r134a.fld")});
  // A negative code is accepted as well; just a positive one stops the test.
  ASSERT_LE(r.ierr, 0) << r.herr;
  double z[kMaxComponents] = {1.0};
  double wmm = 0, ttrp = 0, tnbp = 0, tc = 0, pc = 0, dc = 0, zc = 0, acf = 0, dip = 0, rgas = 0;
  COMPONENT_CONSTANTS(1, wmm, ttrp, tnbp, tc, pc, dc, zc, acf, dip, rgas);

  const double te = 270.0, tcond = 320.0;
  double pe = 0, pcond = 0, dle = 0, dve = 0, dlc = 0, dvc = 0;
  double xl[kMaxComponents], xv[kMaxComponents];
  int ierr = 0;
  ErrorText herr;
  // Phase 2 asks for the dew point and phase 1 for the bubble point. The enthalpy and entropy
  // calls below take temperature and density, so these saturation calls must come first to supply
  // the vapour and liquid densities.
  SATT(te, z, 2, pe, dle, dve, xl, xv, ierr, herr);
  ASSERT_EQ(ierr, 0);
  SATT(tcond, z, 1, pcond, dlc, dvc, xl, xv, ierr, herr);
  ASSERT_EQ(ierr, 0);
  double h_vap_e = 0, h_liq_c = 0, s_vap_e = 0;
  ENTHALPY_TDX(te, dve, z, h_vap_e);
  ENTROPY_TDX(te, dve, z, s_vap_e);
  ENTHALPY_TDX(tcond, dlc, z, h_liq_c);

  // Isentropic discharge from the saturated suction, straight from the flash.
  double t3 = 0, d3 = 0, dl = 0, dv = 0, q3 = 0, e = 0, h3 = 0, cv = 0, cp = 0, w = 0;
  double xx[kMaxComponents], yy[kMaxComponents];
  PSFLSH(pcond, s_vap_e, z, t3, d3, dl, dv, xx, yy, q3, e, h3, cv, cp, w, ierr, herr);
  ASSERT_EQ(ierr, 0);

  const double mass_flow = 0.05;  // kg/s
  const double power_w = 2500.0;
  // With just the constant term set, flow and power do not depend on the operating temperatures,
  // so the expected results need no polynomial.
  set_map(1, 1, {mass_flow, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {power_w, 0, 0, 0, 0, 0, 0, 0, 0, 0});

  States st;
  st.fill(0.0);
  auto set = [](std::array<double, 12>& a, int k, double value) { a[k - 1] = value; };
  // States 1, 10 and 11 are the same saturated vapour, which leaves no superheat or suction line
  // change between evaporator and compressor.
  for (int k : {1, 10, 11}) {
    set(st.t, k, te);
    set(st.p, k, pe);
    set(st.v, k, 1.0 / dve);
    set(st.h, k, h_vap_e);
    set(st.s, k, s_vap_e);
  }
  for (int k : {5, 6}) {
    set(st.t, k, tcond);
    set(st.p, k, pcond);
  }
  set(st.v, 6, 1.0 / dlc);
  set(st.p, 3, pcond);
  set(st.p, 4, pcond);
  set(st.h, 3, h3);
  set(st.p, 9, pe);
  set(st.h, 9, h_liq_c);

  double capacity = 0, eta = 0;
  COMPRESSOR_MAP_STEP(wmm, z, st.p.data(), st.t.data(), st.h.data(), st.v.data(), st.s.data(),
                      st.q.data(), 0.0, 0.0, capacity, eta, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.view();

  // With a molar mass near 102.03 kg/kmol this is about 0.00049 kmol/s, so 2.5 kW becomes roughly
  // 5100 kJ of work per kmol, the divisor in the efficiency below.
  const double n = mass_flow / wmm;  // kmol/s
  EXPECT_NEAR(capacity, n * (h_vap_e - h_liq_c), 1e-6 * capacity);
  const double expected_eta = (h3 - h_vap_e) / (power_w / 1000.0 / n);
  EXPECT_NEAR(eta, expected_eta, 1e-6 * expected_eta);
  // The rated liquid expands into the two-phase region at the evaporating temperature.
  EXPECT_NEAR(st.t[8], te, 1e-4);

  // Actual discharge: h1 + (h3 - h1) / eta, in states 4 and 3, at the flash temperature.
  const double h4 = h_vap_e + (h3 - h_vap_e) / expected_eta;
  EXPECT_NEAR(st.h[3], h4, 1e-6 * std::abs(h4));
  // State 3 goes in with the isentropic discharge and comes out with the actual one. The step must
  // take the isentropic enthalpy before overwriting it, and a second call on the same arrays would
  // start from the wrong value.
  EXPECT_EQ(st.h[2], st.h[3]);
  double t4 = 0, d4 = 0, q4 = 0, s4 = 0;
  PHFLSH(pcond, h4, z, t4, d4, dl, dv, xx, yy, q4, e, s4, cv, cp, w, ierr, herr);
  ASSERT_EQ(ierr, 0);
  EXPECT_NEAR(st.t[3], t4, 1e-4);
  EXPECT_NEAR(st.v[3], 1.0 / d4, 1e-6 / d4);
  // The absolute part of the tolerance covers an entropy close to zero, which depends on the
  // reference state.
  EXPECT_NEAR(st.s[3], s4, 1e-6 * std::abs(s4) + 1e-6);
  EXPECT_EQ(st.t[2], st.t[3]);
  EXPECT_EQ(st.v[2], st.v[3]);
  EXPECT_EQ(st.s[2], st.s[3]);
}

// Runs in tests/data/cycle, where the map files lie in "cmp".
class MapFileTest : public CompressorMapTest {
 protected:
  // The base fixture's SetUp is overridden and does not run by itself, so it is called here;
  // TearDown undoes the two steps in reverse order.
  void SetUp() override {
    CompressorMapTest::SetUp();
    saved_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(std::string(VAPRON_TEST_DATA) + "/cycle");
  }
  void TearDown() override {
    std::filesystem::current_path(saved_dir_);
    CompressorMapTest::TearDown();
  }
  std::filesystem::path saved_dir_;
};

TEST_F(MapFileTest, ReadsEachLayout) {
  compressor_map_data.map_file_name.assign("scroll3.cmp");
  compressor_map_data.capacity_selector = 1;
  // Fills the array with a value absent from the expected results, so entries that the reader
  // should clear but does not will show.
  compressor_map_data.compressor_data.fill(7.0);
  int ierr = 9;
  ErrorText herr;
  READ_COMPRESSOR_MAP_FILE(3.5, 4.5, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.view();
  // A reference, not a copy, so the checks after the second read see the new contents.
  const CompressorMapData& m = compressor_map_data;
  EXPECT_EQ(m.compressor_description.view(), "Scroll 3 kW test compressor");
  EXPECT_EQ(m.map_unit_system, 1);
  EXPECT_EQ(m.map_type, 3);
  const std::array<double, 10> power = {-120.5, 2.25, 0.125, -3.5, 0.0625,
                                        0.001,  -0.002, 0.0005, 0.00001, 0.0};
  const std::array<double, 10> cap = {3100.75, -11.5, 0.4, 95.25, -0.5,
                                      0.003,   1.125, -0.015, 0.0002, 0.0};
  EXPECT_EQ(m.map_coefficients[1], power);
  EXPECT_EQ(m.map_coefficients[0], cap);
  // Rated subcooling and superheat in (5, 1) and (5, 2), the type in (6, 1), the rest cleared.
  for (int i = 0; i < 50; ++i) {
    SCOPED_TRACE(i);
    // Five values per row put entry (i, j) at 5(i - 1) + (j - 1): (5, 1) is index 20, (5, 2) is 21
    // and (6, 1) is 25.
    const double expected = i == 20 ? 5.0 : i == 21 ? 11.11 : i == 25 ? 3.0 : 0.0;
    EXPECT_EQ(m.compressor_data[static_cast<std::size_t>(i)], expected);
  }
  EXPECT_EQ(m.capacity, 3.5);

  // Type 2 holds one coefficient after the first five; capacity selector 2 takes capacity 2.
  compressor_map_data.map_file_name.assign("recip2.cmp");
  compressor_map_data.capacity_selector = 2;
  READ_COMPRESSOR_MAP_FILE(3.5, 4.5, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.view();
  EXPECT_EQ(m.map_type, 2);
  EXPECT_EQ(m.map_unit_system, 0);
  // The four coefficients not listed are zero. The type 3 map read before left nonzero values in
  // some of them, so this also shows that old coefficients are cleared.
  EXPECT_EQ(m.map_coefficients[1], (std::array<double, 10>{10, 0.5, -0.25, 3, -2, 1.5}));
  EXPECT_EQ(m.map_coefficients[0], (std::array<double, 10>{20, 1.5, -0.75, 6, -4, 2.5}));
  EXPECT_EQ(m.compressor_data[20], 10.0);
  EXPECT_EQ(m.compressor_data[21], 20.0);
  EXPECT_EQ(m.capacity, 4.5);
}

TEST_F(MapFileTest, FailuresReachTheCallerAndTheConsole) {
  struct Case {
    const char* file;
    int ierr;
    const char* message;
  };
  const Case cases[] = {
      {"nosuch.cmp", 1, "-- A file with a compressor map, cmp\\nosuch.cmp , does not exist. --"},
      {"short.cmp", 2, "-- End of compressor file reached.  Check the file. --"},
      {"badnum.cmp", 3, "-- Error in reading a compressor map file --"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    compressor_map_data.map_file_name.assign(c.file);
    compressor_map_data.capacity = 8.0;
    // Created anew for each case and before the read, so it holds that case's lines alone.
    platform::ConsoleCapture console;
    int ierr = 0;
    ErrorText herr;
    READ_COMPRESSOR_MAP_FILE(3.5, 4.5, ierr, herr);
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_EQ(herr.view(), c.message);
    EXPECT_EQ(console.lines(), (std::vector<std::string>{c.message, "-- Leaving VAPRONE --"}));
    // The 8.0 set above must survive: a failed read does not store the capacity argument. The
    // first coefficient row also stays zero, even for a file that ends early.
    EXPECT_EQ(compressor_map_data.capacity, 8.0);
    EXPECT_EQ(compressor_map_data.map_coefficients[0], (std::array<double, 10>{}));
  }
}

}  // namespace
}  // namespace vapron
