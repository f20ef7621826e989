// The state-point table of the cycle report: layout of every line, rows and labels per cycle
// kind, the omitted rows, the settling of mixture states and qualities, and the numbers through
// the per-mass and unit conversions.
#include "reports/state_point_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "cycle/api.h"
#include "cycle/records.h"
#include "platform/file_units.h"
#include "platform/fortran_format.h"
#include "properties/api.h"
#include "properties/storage.h"
#include "reports/cycle_report.h"
#include "tests/properties/setup_support.h"

namespace vapron {
namespace {

namespace fs = std::filesystem;

// The unit texts of the report, as the report's own record holds them.
void set_labels(int flag) {
  // Flag 0 selects the Fahrenheit and psi texts. Celsius and kelvin share every text but
  // temperature and entropy. The trailing blanks keep a text as wide as its counterpart in the
  // other unit system: "Btu/lb " and "kJ/kg  " both take seven characters.
  ReportUnitLabels& u = report_unit_labels;
  if (flag == 0) {
    u.temperature.assign("F");
    u.pressure.assign("psi");
    u.specific_enthalpy.assign("Btu/lb ");
    u.specific_volume.assign("ft^3/lb");
    u.specific_entropy.assign("Btu/(lb F)");
    return;
  }
  u.temperature.assign(flag == 1 ? "C" : "K");
  u.pressure.assign("kPa");
  u.specific_enthalpy.assign("kJ/kg  ");
  u.specific_volume.assign("m^3/kg ");
  u.specific_entropy.assign(flag == 1 ? "kJ/(kg C) " : "kJ/(kg K) ");
}

// Fixture for tests that fill the shared state records, write the table to a scratch file and
// compare the lines read back. Tests that call FINISH_STATE_TABLE hand it molar states first; the
// others put report numbers straight into the records, because the writer prints them as they
// stand.
class StatePointTable : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id and test name together keep test processes running at the same time out of each
    // other's folders.
    dir_ = fs::temp_directory_path() /
           ("vapron_spt_" + std::to_string(::getpid()) + "_" + info->name());
    fs::create_directories(dir_);
    // These records outlive a single test, so they are reset here; otherwise values from an
    // earlier test could show up in the rows.
    state_point_arrays = StatePointArrays{};
    extra_state_table = ExtraStateTable{};
    stage_values = StageValues{};
    // The mixture test's fluid setup changes the component count, so the old value is kept for
    // TearDown to put back.
    saved_nc_ = component_selection.nc;
    component_selection.nc = 1;
    args_.molar_mass = 100.0;
    args_.condenser_basis = 1;
    // A plain superheated-discharge cycle: row 5 printed in every kind.
    for (std::size_t i = 0; i < 11; ++i) {
      auto& sp = state_point_arrays;
      // States 1 to 11 sit at indices 0 to 10. The values rise with the index, so state 5 starts
      // at 254 K against 253 K for state 4, which would suppress row 5 until the two assignments
      // after the loop.
      sp.temperature[i] = 250.0 + static_cast<double>(i);
      sp.pressure[i] = 100.0 + static_cast<double>(i);
      sp.enthalpy[i] = 200.0 + static_cast<double>(i);
      sp.volume[i] = 0.01;
      sp.entropy[i] = 1.0;
      sp.quality[i] = 1.0;
    }
    state_point_arrays.temperature[3] = 330.0;  // discharge above saturated vapour
    state_point_arrays.enthalpy[3] = 430.0;
  }
  void TearDown() override {
    component_selection.nc = saved_nc_;
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, so cleanup cannot end the
    // test program.
    fs::remove_all(dir_, ec);
  }

  // Writes the table for the unit flag and returns its lines.
  std::vector<std::string> table(int flag) {
    // The arguments are rebuilt from args_ on each call, so a test can change args_ between two
    // tables. They need a name because table_of takes a non-const reference.
    StateTableArguments a = state_table_arguments(args_);
    return table_of(a, flag);
  }
  std::vector<std::string> table_of(StateTableArguments& a, int flag) {
    // The context built below carries only the flag, not the unit texts, so the label record has
    // to match that flag before the table is written.
    set_labels(flag);
    const std::string path = (dir_ / "table.txt").string();
    const int unit = platform::first_free_unit();
    // Tests that loop over cases write to this same path repeatedly. Opening must therefore
    // succeed on an existing file and drop its old lines, or the line counts checked by the
    // callers would grow.
    EXPECT_TRUE(platform::open_new(unit, path));
    CycleReportContext context{a, unit, flag};
    WRITE_STATE_POINT_TABLE(context);
    // The unit is closed before the file is read back, so that no output is still waiting in a
    // buffer.
    platform::close(unit);
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The row lines: what follows the head of five lines.
  std::vector<std::string> rows(int flag = 2) {
    std::vector<std::string> all = table(flag);
    // The clamp gives an empty result when the table has fewer than five lines, where a plain
    // offset of five would run past the end. Callers then fail on their size check.
    return {all.begin() + std::min<std::ptrdiff_t>(5, std::ssize(all)), all.end()};
  }

  CycleArguments args_;
  fs::path dir_;
  int saved_nc_ = 0;
};

TEST_F(StatePointTable, HeadLinesFollowTheFormat) {
  const std::string title =
      " ----------------------THERMODYNAMIC CYCLE RESULTS---------------------------";
  const std::string heads =
      "     STATE                T        P       H         V         S        XQ";
  const std::string pad(25, ' ');
  const std::array<std::pair<int, std::string>, 3> cases{{
      {0, pad + "(F)     (psi)  (Btu/lb) (ft^3/lb)  Btu/(lb F)"},
      {1, pad + "(C)     (kPa)  (kJ/kg)  (m^3/kg)  kJ/(kg C) "},
      {2, pad + "(K)     (kPa)  (kJ/kg)  (m^3/kg)  kJ/(kg K) "},
  }};
  for (const auto& [flag, units] : cases) {
    SCOPED_TRACE(flag);
    const std::vector<std::string> lines = table(flag);
    // Five head lines, then the eleven states of the single-stage cycle, with row 5 present thanks
    // to the discharge state from SetUp.
    ASSERT_EQ(lines.size(), 5u + 11u);
    EXPECT_EQ(lines[0], title);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], heads);
    EXPECT_EQ(lines[3], units);
    EXPECT_EQ(lines[4], "");
  }
}

// (' ',I2,2X,A18,F6.1,2X,F7.1,2X,F7.1,3X,1P,E7.2E1,3X,0P,F7.5,3X,F6.3), A2 for a further state.
TEST_F(StatePointTable, RowsFollowTheFormat) {
  auto& sp = state_point_arrays;
  sp.temperature[0] = 10.5;
  sp.pressure[0] = 300.24;
  sp.enthalpy[0] = 400.0;
  sp.volume[0] = 0.0678;
  sp.entropy[0] = 1.72345;
  sp.quality[0] = 1.0;
  sp.temperature[1] = -40.25;  // ties of the binary value round away from zero
  // Rounds to 12345.7, which fills all seven places of the pressure field without overflowing.
  sp.pressure[1] = 12345.67;
  sp.enthalpy[1] = -123.44;
  sp.volume[1] = 1.5e10;       // a two-digit exponent fills the field with stars
  sp.entropy[1] = -0.5;  // the optional zero goes
  sp.quality[1] = 0.0;
  sp.volume[2] = 0.0;
  sp.volume[3] = 9.996;        // rounds up into the next decade
  sp.volume[4] = 2.5e-9;
  // With its decimal the number needs seven characters, one more than the field has, so stars are
  // expected.
  sp.temperature[5] = 12345.0;  // too wide for F6.1
  args_.economizer = kCycleTrue;  // two-stage economizer: 2a is the third row
  auto& e = extra_state_table;
  // Prints as 55.5, not 55.6: the nearest binary value lies just below the decimal tie, unlike
  // -40.25 above, which is an exact tie.
  e.temperature[0] = 55.55;
  e.pressure[0] = 800.0;
  e.enthalpy[0] = 420.5;
  e.volume[0] = 0.123;
  e.entropy[0] = 1.8;
  e.quality[0] = 0.25;
  const std::vector<std::string> r = rows();
  // Eleven main states plus 2a, 2b, 8a and 8b. The two rows after state 2 shift the later ones, so
  // state 3 is r[4] and state 6 is r[7].
  ASSERT_EQ(r.size(), 15u);
  EXPECT_EQ(r[0], "  1  Compr. shell inlet  10.5    300.2    400.0   6.78E-2   1.72345    1.000");
  EXPECT_EQ(r[1], "  2  Cylinder inlet     -40.3  12345.7   -123.4   *******   -.50000    0.000");
  EXPECT_EQ(r[2], " 2a  Intermediate comp.  55.5    800.0    420.5   1.23E-1   1.80000    0.250");
  // Column 50 follows from the format: 1+2+2+18 puts the temperature at 23, then 6+2 puts the
  // pressure at 31, 7+2 the enthalpy at 40, and 7+3 the volume at 50.
  EXPECT_EQ(r[4].substr(50, 7), "0.00E+0");  // state 3
  EXPECT_EQ(r[5].substr(50, 7), "1.00E+1");  // state 4
  EXPECT_EQ(r[6].substr(50, 7), "2.50E-9");  // state 5
  EXPECT_EQ(r[7].substr(23, 6), "******");   // state 6
  for (const std::string& line : r) EXPECT_EQ(line.size(), 76u) << line;
}

// One cycle kind: the switches that select it and the rows expected from them, in print order.
struct KindCase {
  const char* name;
  int economizer;
  int intercooled;
  // Separates the economizer layouts: the cases below expect two stages at 0.99 and three at 1.0.
  double second_intermediate_pressure;
  // In the single-stage layout a 4 brings the gas cooler labels and drops rows 5 and 6. The
  // three-stage case also uses 4 and expects the condenser labels and both rows unchanged.
  int condenser_basis;
  std::vector<std::string> rows;  // number column and label, " nn  label"
};

TEST_F(StatePointTable, RowsAndLabelsPerCycleKind) {
  const std::vector<KindCase> cases{
      {"single stage", kCycleFalse, kCycleFalse, 0.0, 3,
       {" 1  Compr. shell inlet", " 2  Cylinder inlet    ", " 3  Cylinder outlet   ",
        " 4  Condenser inlet   ", " 5  Cond. sat. vapor  ", " 6  Cond. sat. liquid ",
        " 7  Condenser outlet  ", " 8  Exp. device inlet ", " 9  Evaporator inlet  ",
        "10  Evap. sat. vapor  ", "11  Evaporator outlet "}},
      {"transcritical", kCycleFalse, kCycleFalse, 0.0, 4,
       {" 1  Compr. shell inlet", " 2  Cylinder inlet    ", " 3  Cylinder outlet   ",
        " 4  Gas Cooler inlet  ", " 7  Gas Cooler outlet ", " 8  Exp. device inlet ",
        " 9  Evaporator inlet  ", "10  Evap. sat. vapor  ", "11  Evaporator outlet "}},
      {"intercooled", kCycleFalse, kCycleTrue, 0.0, 3,
       {" 1  Comp 1 shell inlet", " 2  Cylinder 1 inlet  ", "2a  Cylinder 1 outlet ",
        "2b  Comp 2 shell inlet", "2c  Cylinder 2 inlet  ", " 3  Cylinder 2 outlet ",
        " 4  Condenser inlet   ", " 5  Cond. sat. vapor  ", " 6  Cond. sat. liquid ",
        " 7  Condenser outlet  ", " 8  Inlet to exp devs ", "8a  Inlet to intercool",
        " 9  Evaporator inlet  ", "10  Evap. sat. vapor  ", "11  Evaporator outlet "}},
      {"two-stage economizer", kCycleTrue, kCycleFalse, 0.99, 3,
       {" 1  Compr. shell inlet", " 2  Cylinder inlet    ", "2a  Intermediate comp.",
        "2b  Intermediate mixed", " 3  Cylinder outlet   ", " 4  Condenser inlet   ",
        " 5  Cond. sat. vapor  ", " 6  Cond. sat. liquid ", " 7  Condenser outlet  ",
        " 8  Separator inlet   ", "8a  Sat. vap. out sep.", "8b  Sat. liq. out sep.",
        " 9  Evaporator inlet  ", "10  Evap. sat. vapor  ", "11  Evaporator oulet  "}},
      {"three-stage economizer", kCycleTrue, kCycleFalse, 1.0, 4,
       {" 1  Comp 1 shell inlet", " 2  Cylinder 1 inlet  ", "2a  Intermed 1 comp.  ",
        "2b  Intermed 1 mixed  ", "2c  Cylinder 1 outlet ", "2d  Cylinder 2 inlet  ",
        "2e  Intermed 2 comp.  ", "2f  Intermed 2 mixed  ", " 3  Cylinder 2 oulet  ",
        " 4  Condenser inlet   ", " 5  Cond. sat. vapor  ", " 6  Cond. sat. liquid ",
        " 7  Condenser outlet  ", " 8  Separator 1 inlet ", "8a  Sat vap out sep 1 ",
        "8b  Sat liq out sep 1 ", "8c  Separator 2 inlet ", "8d  Sat vap out sep 2 ",
        "8e  Sat liq out sep 2 ", " 9  Evaporator inlet  ", "10  Evap. sat. vapor  ",
        "11  Evaporator oulet  "}},
  };
  // Each state's temperature tells its source: main k 300 + k, further k 400 + k.
  for (std::size_t i = 0; i < 11; ++i) {
    state_point_arrays.temperature[i] = 300.0 + static_cast<double>(i + 1);
    extra_state_table.temperature[i] = 400.0 + static_cast<double>(i + 1);
  }
  // By the numbering rule state 5 would be hotter than state 4, 305 against 304, and its row would
  // be left out of the single-stage table. 330 keeps it.
  state_point_arrays.temperature[3] = 330.0;
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    args_.economizer = c.economizer;
    args_.intercooled = c.intercooled;
    args_.intermediate_pressure_2 = c.second_intermediate_pressure;
    args_.condenser_basis = c.condenser_basis;
    const std::vector<std::string> r = rows();
    ASSERT_EQ(r.size(), c.rows.size());
    for (std::size_t i = 0; i < r.size(); ++i) {
      // Skips the leading blank and takes two characters of number, two blanks and the eighteen of
      // the label.
      EXPECT_EQ(r[i].substr(1, 22), c.rows[i]);
      const std::string number = c.rows[i].substr(0, 2);
      const bool further = number[1] >= 'a';
      // Maps a row number to its one-based slot. 2a to 2f are slots 1 to 6 and 8a to 8e are slots
      // 7 to 11, so "8c" gives 7 + 2 = 9 and must print 409.0. For a main state stoi skips the
      // leading blank.
      const int k = further ? (number[0] == '2' ? 1 : 7) + (number[1] - 'a') : std::stoi(number);
      const double t = k == 4 && !further ? 330.0 : (further ? 400.0 : 300.0) + k;
      EXPECT_EQ(r[i].substr(23, 6), fortran::format_f(t, 6, 1)) << c.rows[i];
    }
  }
}

TEST_F(StatePointTable, SaturatedVapourRowLeftOutWhenDischargeIsNotSuperheated) {
  struct Case {
    const char* name;
    int economizer;
    int intercooled;
    double t5, t4, h5, h4;
    bool printed;
  };
  // The single-stage cycle compares temperatures, the other two kinds enthalpies, and only a
  // strictly greater state 5 loses its row. Several cases set the quantity that is not compared
  // the opposite way, so a test on the wrong one would fail.
  const std::array<Case, 6> cases{{
      {"single, T5 above T4", kCycleFalse, kCycleFalse, 320.0, 319.9, 400.0, 430.0, false},
      {"single, T5 equal to T4", kCycleFalse, kCycleFalse, 320.0, 320.0, 440.0, 430.0, true},
      {"single, h5 above h4 only", kCycleFalse, kCycleFalse, 310.0, 320.0, 440.0, 430.0, true},
      {"intercooled, h5 above h4", kCycleFalse, kCycleTrue, 310.0, 320.0, 430.1, 430.0, false},
      {"economizer, h5 equal to h4", kCycleTrue, kCycleFalse, 330.0, 320.0, 430.0, 430.0, true},
      {"economizer, h5 above h4", kCycleTrue, kCycleFalse, 310.0, 320.0, 431.0, 430.0, false},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    args_.economizer = c.economizer;
    args_.intercooled = c.intercooled;
    auto& sp = state_point_arrays;
    sp.temperature[4] = c.t5;
    sp.temperature[3] = c.t4;
    sp.enthalpy[4] = c.h5;
    sp.enthalpy[3] = c.h4;
    const std::vector<std::string> r = rows();
    // Both the intercooled and the two-stage economizer layouts have four further rows, hence 15.
    const std::size_t full = c.economizer == kCycleFalse && c.intercooled == kCycleFalse ? 11 : 15;
    ASSERT_EQ(r.size(), c.printed ? full : full - 1);
    bool found = false;
    for (const std::string& line : r) found = found || line.substr(0, 3) == "  5";
    EXPECT_EQ(found, c.printed);
    // The rows after it keep their labels.
    EXPECT_EQ(r[r.size() - 3].substr(1, 2), " 9");
    // Counting from the end finds state 9 whether or not row 5 was printed, since 9, 10 and 11
    // close all three layouts.
    EXPECT_EQ(r[r.size() - 3].substr(5, 16), "Evaporator inlet");
  }
}

TEST_F(StatePointTable, QualityLimits) {
  // The state-table finish settles the states the table prints: the single-phase codes and
  // every other quality to 0..1, and a pure refrigerant keeps the solver's temperature, also
  // inside the two-phase region.
  args_.unit_flag = 2;
  StateTableArguments a = state_table_arguments(args_);
  auto& sp = state_point_arrays;
  // The expected results are 1, 0, 1 and an unchanged 0.3. The last belongs to state 4, whose
  // temperature is checked after the finish.
  const std::array<double, 4> qualities{998.0, -998.0, 999.0, 0.3};
  for (std::size_t i = 0; i < qualities.size(); ++i) sp.quality[i] = qualities[i];
  sp.quality[11] = 998.0;
  FINISH_STATE_TABLE(a);
  // Exact equality is possible because unit flag 2 leaves temperatures in kelvin.
  EXPECT_EQ(sp.temperature[3], 330.0);
  const std::vector<std::string> r = table_of(a, 2);
  ASSERT_EQ(r.size(), 16u);
  EXPECT_EQ(r[5].substr(70), " 1.000");
  EXPECT_EQ(r[6].substr(70), " 0.000");
  EXPECT_EQ(r[7].substr(70), " 1.000");
  EXPECT_EQ(r[8].substr(70), " 0.300");
  // Point 12 is no state of the table and is not touched.
  EXPECT_EQ(sp.quality[11], 998.0);
}

// An R32/R134a blend: a two-phase state takes the temperature of the flash at its enthalpy and
// pressure; the limits of the two-phase test are strict.
TEST_F(StatePointTable, MixtureTwoPhaseStatesAreRecomputed) {
  setup_test::no_pending_requests();
  // Loads two fluids and so raises the component count to 2, which is what makes the finish treat
  // the states as a mixture.
  ASSERT_EQ(setup_test::setup({setup_test::fluid("r32.fld"), setup_test::fluid("r134a.fld")})
                .ierr,
            0);
  ASSERT_EQ(component_selection.nc, 2);
  args_.mole_fractions = {};
  args_.mole_fractions[0] = 0.5;
  args_.mole_fractions[1] = 0.5;
  const double p = 400.0;
  args_.unit_flag = 2;
  StateTableArguments a = state_table_arguments(args_);
  auto& sp = state_point_arrays;
  // The limits are single-precision constants widened to double. Writing 0.001 as a double would
  // give a slightly different number and miss the exact boundary.
  const std::array<double, 2> limits{static_cast<double>(0.001f), static_cast<double>(0.999f)};
  for (std::size_t i = 0; i < limits.size(); ++i) {
    // An arbitrary temperature not tied to the enthalpy and pressure, so a recomputation of states
    // 10 and 11 would show as a change.
    sp.temperature[9 + i] = 271.0;
    sp.pressure[9 + i] = p;
    sp.enthalpy[9 + i] = 30000.0;
    sp.quality[9 + i] = limits[i];
  }
  for (std::size_t i = 0; i < 9; ++i) sp.quality[i] = 998.0;  // single-phase: not recomputed
  FINISH_STATE_TABLE(a);
  for (std::size_t i = 0; i < limits.size(); ++i) {
    EXPECT_EQ(sp.temperature[9 + i], 271.0);
    EXPECT_EQ(sp.quality[9 + i], limits[i]);
  }

  struct Flash {
    double t = 0.0;
    double h = 0.0;
    int ierr = 0;
  };
  // Gives the reference temperature and enthalpy from pressure and quality, the opposite direction
  // to the finish, which starts from enthalpy and pressure.
  auto flash = [&](double q) {
    std::array<double, kMaxComponents> x{}, y{};
    double d = 0, dl = 0, dv = 0, e = 0, s = 0, cv = 0, cp = 0, w = 0;
    ErrorText herr;
    Flash f;
    // Molar quality, as the table holds it.
    PQFLSH(p, q, args_.mole_fractions.data(), 1, f.t, d, dl, dv, x.data(), y.data(), e, f.h, s,
           cv, cp, w, f.ierr, herr);
    return f;
  };
  const Flash inlet = flash(0.3);
  const Flash dew = flash(1.0);
  ASSERT_EQ(inlet.ierr, 0);
  ASSERT_EQ(dew.ierr, 0);
  // State 9 is started at the dew temperature below. Without a glide of more than 1 K that wrong
  // start would be too close to the right answer to prove a recomputation.
  ASSERT_LT(inlet.t, dew.t - 1.0);  // a gliding blend
  sp.temperature[8] = dew.t;
  sp.pressure[8] = p;
  // State 9 is filled afresh in molar units, because the first finish has already converted the
  // records in place.
  sp.enthalpy[8] = inlet.h;
  sp.quality[8] = 0.3;
  FINISH_STATE_TABLE(a);
  EXPECT_NEAR(sp.temperature[8], inlet.t, 1e-3);
  EXPECT_NEAR(sp.quality[8], 0.3, 1e-4);
}

// Molar SI states through the state-table finish in each unit system: the printed numbers are
// the molar values over M in the report's units.
TEST_F(StatePointTable, NumbersArePerMassInTheReportUnits) {
  args_.molar_mass = 102.03;
  auto& sp = state_point_arrays;
  for (std::size_t i = 0; i < 11; ++i) {
    const double k = static_cast<double>(i);
    sp.temperature[i] = 260.0 + 3.0 * k;
    sp.pressure[i] = 290.0 + 60.0 * k;
    sp.enthalpy[i] = 25000.0 + 1500.0 * k;  // J/mol
    sp.volume[i] = 5.0 + 0.5 * k;           // L/mol
    sp.entropy[i] = 110.0 + 2.0 * k;        // J/(mol K)
    // Only state 9 is two-phase; with one component its temperature still stays as given. The 998
    // codes are expected to print as 1.000.
    sp.quality[i] = i == 8 ? 0.25 : 998.0;
  }
  // Keeps state 4 above state 5, which has 272 K and 31000 J/mol, so that all eleven rows are
  // printed.
  sp.temperature[3] = 340.0;
  sp.enthalpy[3] = 45000.0;
  const StatePointArrays molar = sp;
  const double m = args_.molar_mass;
  const double ice = 273.1499938964844;
  for (int flag : {2, 1, 0}) {
    SCOPED_TRACE(flag);
    // The finish overwrites the records, so each unit system starts again from the molar copy;
    // otherwise the values would be converted twice.
    sp = molar;
    StateTableArguments a = state_table_arguments(args_);
    // The finish converts by this flag, while table_of picks the labels by its own parameter, so
    // both must be given the same value.
    a.unit_flag = flag;
    FINISH_STATE_TABLE(a);
    const std::vector<std::string> lines = table_of(a, flag);
    ASSERT_EQ(lines.size(), 16u);
    for (std::size_t i = 0; i < 11; ++i) {
      const std::string& line = lines[5 + i];
      double t = molar.temperature[i];
      double p = molar.pressure[i];
      double h = molar.enthalpy[i] / m;
      double v = molar.volume[i] / m;
      double s = molar.entropy[i] / m;
      if (flag == 1) t -= ice;
      if (flag == 0) {
        // The constants are single-precision values written out as doubles, as 273.15 becomes
        // 273.1499938964844. For state 1, 260 K gives 8.3 F, 290 kPa gives 42.1 psi and 25000
        // J/mol gives 105.3 Btu/lb.
        t = (t - ice) * 9.0 / 5.0 + 32.0;
        p /= 6.894999980926514;
        h *= 0.4299300014972687;
        v /= 0.0624300017952919;
        s *= 0.2388399988412857;
      }
      const double q = i == 8 ? 0.25 : 1.0;
      const std::string expected = fortran::format_f(t, 6, 1) + "  " +
                                   fortran::format_f(p, 7, 1) + "  " +
                                   fortran::format_f(h, 7, 1) + "   " +
                                   fortran::format_e(v, 7, 2, 1, 1) + "   " +
                                   fortran::format_f(s, 7, 5) + "   " +
                                   fortran::format_f(q, 6, 3);
      // Without a length, substr runs to the end of the line, so stray characters after the
      // quality would fail too.
      EXPECT_EQ(line.substr(23), expected) << line;
    }
  }
}

}  // namespace
}  // namespace vapron
