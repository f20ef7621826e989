// Line sizing for R134a line states: velocities and Darcy lengths recomputed from the flow
// relations with our flashes and viscosity, the length cells and markers, the pipe-flow
// routines, and the report's layout in both unit systems against hand-written lines.
#include "reports/line_sizing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cycle/api.h"
#include "cycle/records.h"
#include "platform/file_units.h"
#include "properties/api.h"
#include "properties/storage.h"
#include "tests/properties/setup_support.h"

namespace vapron {
namespace {

namespace fs = std::filesystem;
using Comp = std::array<double, kMaxComponents>;

// Pi rounded to single precision and widened to double. It is about 2.8e-8 of itself above the
// double value, a gap that the 1e-12 velocity comparison below can resolve.
constexpr double kPi = 3.1415927410125732;
constexpr double kMassFlow = 0.05;  // kg/s

// A file that cannot be opened gives an empty vector, not an error, so callers assert on the line
// count before indexing.
std::vector<std::string> read_lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Darcy friction factor as the flow relations state it.
double friction(double re) {
  // Laminar branch: Re = 1000 gives 64 / 1000 = 0.064. Exactly 2000 already takes the logarithmic
  // branch.
  if (re < 2000.0) return 64.0 / re;
  const double a = 4.0 / (1.5800000429153442 * std::log(re) - 3.2799999713897705);
  return a * a;
}

// Each test starts with R134a loaded, its own empty report directory, cleared global tables and
// the stored states below. The report routine reads those states from the global table, so a test
// changes its inputs by editing extra_state_table before calling run().
class LineSizing : public ::testing::Test {
 protected:
  void SetUp() override {
    setup_test::no_pending_requests();
    const setup_test::Result r = setup_test::setup({setup_test::fluid("r134a.fld")}, "IIR");
    // A fatal failure here leaves SetUp, and the framework then skips the test body, so no test
    // runs on a fluid that did not load.
    ASSERT_EQ(r.ierr, 0) << r.herr;
    double ttrp, tnbp, tc, pc, dc, zc, acf, dip, rgas;
    // Only the molar mass is kept. In g/mol it turns mol/L directly into kg/m3, because g/L and
    // kg/m3 are the same unit.
    COMPONENT_CONSTANTS(1, wm_, ttrp, tnbp, tc, pc, dc, zc, acf, dip, rgas);
    z_.fill(0.0);
    // Pure fluid: the whole composition sits in the first component and the unused slots stay
    // zero.
    z_[0] = 1.0;

    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterized tests carry a '/' in their names, which would otherwise add a directory level
    // to the path built below.
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    // The process id and the test name together keep tests that run at the same time out of each
    // other's report files. The removal that follows clears leftovers from an earlier process with
    // the same id.
    dir_ = fs::temp_directory_path() / ("vapron_lines_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    set_base(dir_.string());

    // These tables are globals that outlive a test, so they are cleared before the states are
    // stored. States that are not set below stay at their defaults.
    extra_state_table = ExtraStateTable{};
    line_sizing_tables = LineSizingTables{};
    // Suction 300 -> 292 kPa, discharge 1300 -> 1285 kPa, liquid 5 K subcooled and 50 kPa
    // above its bubble point.
    set_state(11, 280.0, 300.0);
    set_state(1, 279.5, 292.0);
    set_state(3, 345.0, 1300.0);
    set_state(4, 344.0, 1285.0);
    set_state(6, 315.0, 1310.0);
    set_state(7, 310.0, bubble_pressure(310.0) + 50.0);
  }
  // The log is closed before its directory is removed. The error_code overload keeps a failed
  // removal from throwing out of the teardown.
  void TearDown() override {
    CLOSE_RUN_LOG();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The path text and its used length are separate fields and have to change together.
  void set_base(const std::string& base) {
    run_paths.base_directory.assign(base);
    run_paths.base_directory_length = static_cast<std::int32_t>(base.size());
  }

  // A failed saturation call is recorded without stopping the test, and whatever pressure the call
  // left is returned.
  double bubble_pressure(double t) const {
    double p = 0, dl = 0, dv = 0;
    Comp xl{}, xv{};
    int ierr = 0;
    ErrorText herr;
    SATT(t, z_.data(), 1, p, dl, dv, xl.data(), xv.data(), ierr, herr);
    EXPECT_EQ(ierr, 0);
    return p;
  }

  // State k (1-11) of the head as the report writer stores it: K, kPa, J/mol, m3/kg.
  void set_state(int k, double t, double p) {
    Comp x{}, y{};
    double d = 0, dl = 0, dv = 0, q = 0, e = 0, h = 0, s = 0, cv = 0, cp = 0, w = 0;
    int ierr = 0;
    ErrorText herr;
    // Temperature and pressure fix the state. Only the overall density and the enthalpy are kept,
    // and the phase densities, compositions and remaining properties are discarded.
    TPFLSH(t, p, z_.data(), d, dl, dv, x.data(), y.data(), q, e, h, s, cv, cp, w, ierr, herr);
    // The fatal assertion returns from this helper only, leaving the state unstored. When called
    // from SetUp it still keeps the test body from running.
    ASSERT_EQ(ierr, 0) << herr.view();
    // State numbers start at 1 and the arrays at 0, so state 11 is index 10. The tests below use
    // the array indices.
    const auto i = static_cast<std::size_t>(k - 1);
    auto& st = extra_state_table;
    st.head_temperature[i] = t;
    st.head_pressure[i] = p;
    st.head_enthalpy[i] = h;
    // For example, 0.14 mol/L times 102 g/mol is 14.3 kg/m3, which gives 0.070 m3/kg.
    st.head_specific_volume[i] = 1.0 / (d * wm_);
  }

  struct PhState {
    double t = 0, d = 0;  // K, mol/L
  };
  // A separate pressure-enthalpy flash for the expected values, so they do not depend on
  // properties held inside the line-sizing routines.
  PhState ph_state(double p, double h) const {
    Comp x{}, y{};
    PhState r;
    double dl = 0, dv = 0, q = 0, e = 0, s = 0, cv = 0, cp = 0, w = 0;
    int ierr = 0;
    ErrorText herr;
    PHFLSH(p, h, z_.data(), r.t, r.d, dl, dv, x.data(), y.data(), q, e, s, cv, cp, w, ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.view();
    return r;
  }

  // Straight-tube length recomputed from the mean-pressure state of (p, h).
  double darcy_length(double p, double h, double dp, double d, double m) const {
    // The enthalpy is held along the line and the properties are taken halfway down the drop: 300
    // kPa with a drop of 8 kPa is evaluated at 296 kPa.
    const PhState mean = ph_state(p - dp / 2.0, h);
    const double t = mean.t, dd = mean.d;
    int ierr = 0;
    ErrorText herr;
    double eta = 0, tcx = 0;
    // The viscosity comes from temperature and density, so the flash above has to come first. The
    // conductivity is not used.
    TRNPRP(t, dd, z_.data(), eta, tcx, ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.view();
    // Mass flux in kg/(m2 s): 0.05 kg/s through a 10 mm bore, an area of 7.854e-5 m2, is about
    // 637.
    const double g = m / (kPi * d * d / 4.0);
    // The viscosity is in micropascal seconds, and the factor 1e-6 brings it to Pa s so that Re
    // has no unit.
    const double re = g * d / (eta * 1e-6);
    const double v = 1.0 / (dd * wm_);
    // dP = f (L/d) G^2 v / 2 with dP in Pa.
    return dp * 1000.0 / (friction(re) * g * g * v / (2.0 * d));
  }

  // The flag sets the unit of mass_flow as well as the file read back: lb/h with 0, kg/s with 1.
  // The composition is copied because the report routine takes a non-const pointer. If no report
  // was written, the result is empty.
  std::vector<std::string> run(std::int32_t unit_flag, double mass_flow, double llsl) {
    Comp x = z_;
    LINE_SIZING_REPORT(unit_flag, x.data(), wm_, mass_flow, llsl, block_.data());
    return read_lines(dir_ / (unit_flag == 0 ? "line_ENG.txt" : "line_SIC.txt"));
  }

  double wm_ = 0.0;
  Comp z_{};
  fs::path dir_;
  // The report text as handed back in memory. It keeps its contents between calls, so a test can
  // fill it beforehand and see what the routine overwrites.
  std::array<CycleText80, kLineReportLines> block_{};
};

TEST_F(LineSizing, VelocitiesAndDropsFollowTheLineStates) {
  run(1, kMassFlow, 0.0);
  const LineSizingTables& tb = line_sizing_tables;
  const auto& st = extra_state_table;
  EXPECT_NEAR(tb.line_pressure_drop[0], 8.0, 1e-12);
  EXPECT_NEAR(tb.line_pressure_drop[1], 15.0, 1e-12);
  // The liquid line's drop is the margin of state 7 over its bubble point, not the fall in
  // pressure from state 6. It passes through a saturation calculation, hence the wider tolerance.
  EXPECT_NEAR(tb.line_pressure_drop[2], 50.0, 1e-6);
  // Indices of states 11, 3 and 7, whose specific volumes set the suction, discharge and liquid
  // velocities.
  const std::array<std::size_t, 3> state{10, 2, 6};
  for (std::size_t j = 0; j < 3; ++j) {
    for (std::size_t k = 0; k < kTubeSizes; ++k) {
      SCOPED_TRACE("line " + std::to_string(j) + " size " + std::to_string(k + 1));
      const double d = copper_tube_sizes[k].inside_diameter_m;
      // Volume flow over bore area, times 60 for m/min. With 0.070 m3/kg and a 10 mm bore, 0.05
      // kg/s gives about 44.6 m/s, or 2674 m/min.
      const double expected = kMassFlow * st.head_specific_volume[state[j]] / (kPi * d * d / 4.0) * 60.0;
      EXPECT_NEAR(tb.velocity[k][j], expected, 1e-12 * expected);
    }
  }
}

TEST_F(LineSizing, LengthsAreTheDarcyWeisbachLengths) {
  run(1, kMassFlow, 0.0);
  const LineSizingTables& tb = line_sizing_tables;
  const auto& st = extra_state_table;
  struct Case {
    std::size_t size, line, state;
  };
  // The suction line is checked at sizes 5 and 18, the discharge and liquid lines at size 1.
  for (const Case c : {Case{4, 0, 10}, Case{0, 1, 2}, Case{0, 2, 6}, Case{17, 0, 10}}) {
    SCOPED_TRACE("line " + std::to_string(c.line) + " size " + std::to_string(c.size + 1));
    const double d = copper_tube_sizes[c.size].inside_diameter_m;
    const double expected = darcy_length(st.head_pressure[c.state], st.head_enthalpy[c.state],
                                         tb.line_pressure_drop[c.line], d, kMassFlow);
    // The engine's single-precision micro-pascal factor moves Re by 2.5e-9 of itself.
    EXPECT_NEAR(tb.length[c.size][c.line], expected, 1e-8 * expected);
  }
  // A wider tube needs a longer run for the same drop.
  for (std::size_t k = 1; k < kTubeSizes; ++k) EXPECT_GT(tb.length[k][0], tb.length[k - 1][0]);
}

// At a fixed bore and viscosity Re is proportional to the flow, so a twentyfold step in flow
// carries it from below the switch at 2000 to well above it.
TEST_F(LineSizing, LaminarAndTurbulentFrictionBranches) {
  const auto& st = extra_state_table;
  const double d = copper_tube_sizes[0].inside_diameter_m;
  // Vapour viscosity about 11 uPa s: these flows give Reynolds numbers near 1000 and 20000.
  for (const double m : {1.0e-4, 2.0e-3}) {
    SCOPED_TRACE(m);
    const double expected = darcy_length(st.head_pressure[10], st.head_enthalpy[10], 8.0, d, m);
    const double got = LINE_LENGTH_FOR_PRESSURE_DROP(st.head_pressure[10], m, d, 8.0,
                                                     st.head_enthalpy[10], wm_, z_.data());
    EXPECT_NEAR(got, expected, 1e-8 * expected);
  }
}

TEST_F(LineSizing, PressureDropInvertsTheLengthAndUsesTheFlowingPhase) {
  const auto& st = extra_state_table;
  // LINE_PRESSURE_DROP has no arguments for composition and molar mass, so both go into the shared
  // record before the call.
  line_flow_record.composition = z_;
  line_flow_record.molar_mass = wm_;
  const double d = copper_tube_sizes[2].inside_diameter_m;
  const double g = kMassFlow / (kPi * d * d / 4.0);
  struct Case {
    std::size_t state;
    double dp;
  };
  // One vapour line and one liquid line, so that a density taken from the wrong phase would show
  // in both the drop and the velocity.
  for (const Case c : {Case{10, 8.0}, Case{6, 50.0}}) {
    SCOPED_TRACE(c.state + 1);
    // The length routine takes the inlet pressure, but the drop routine is given the mean one: 300
    // - 8 / 2 = 296 kPa for the suction line.
    const double p = st.head_pressure[c.state] - c.dp / 2.0;
    const double length = LINE_LENGTH_FOR_PRESSURE_DROP(st.head_pressure[c.state], kMassFlow, d,
                                                        c.dp, st.head_enthalpy[c.state], wm_,
                                                        z_.data());
    // The mean state's temperature, from an (h, P) flash of its own.
    const PhState mean = ph_state(p, st.head_enthalpy[c.state]);
    EXPECT_NEAR(LINE_PRESSURE_DROP(mean.t, p, kMassFlow, length, d), c.dp, 1e-6 * c.dp);
    const double rho = mean.d * wm_;
    // The velocity that the call leaves in the record is mass flux over density in m/s, unlike the
    // m/min of the report tables.
    EXPECT_NEAR(line_flow_record.velocity, g / rho, 1e-6 * g / rho);
  }
}

TEST_F(LineSizing, LengthBySteps) {
  const auto& st = extra_state_table;
  line_flow_record.composition = z_;
  line_flow_record.molar_mass = wm_;
  const double t = st.head_temperature[10];
  const double p = st.head_pressure[10];
  const double d = copper_tube_sizes[0].inside_diameter_m;

  // An impossible velocity used as a marker: if it is still there after the call, no flow state
  // was evaluated for a zero drop.
  line_flow_record.velocity = -7.0;
  EXPECT_EQ(LINE_LENGTH_BY_STEPS(t, p, kMassFlow, d, 0.0), 0.0);
  EXPECT_EQ(line_flow_record.velocity, -7.0);  // no flash
  EXPECT_EQ(line_flow_record.accumulated_pressure_drop, 0.0);

  // A drop below the tolerance takes exactly the first step.
  EXPECT_DOUBLE_EQ(LINE_LENGTH_BY_STEPS(t, p, kMassFlow, d, 0.005), 0.0010000000474974513);

  // No flow never reaches the drop; the march stops instead of running on.
  EXPECT_EQ(LINE_LENGTH_BY_STEPS(t, p, 0.0, d, 5.0), kLengthNotComputed);

  // The marched length carries the accumulated drop over a straight tube.
  const double length = LINE_LENGTH_BY_STEPS(t, p, kMassFlow, d, 30.0);
  const double reached = line_flow_record.accumulated_pressure_drop;
  // The march may end up to 0.01 kPa short of the requested drop, and the next check limits the
  // overshoot to less than 1 kPa.
  EXPECT_GT(reached, 30.0 - 0.01);
  EXPECT_LT(reached, 31.0);
  // A single evaluation at the mean pressure, about 285 kPa, stands for the whole marched length,
  // so agreement is asked only to 1 %.
  EXPECT_NEAR(LINE_PRESSURE_DROP(t, p - reached / 2.0, kMassFlow, length, d), reached,
              0.01 * reached);
}

// The formatter works from its arguments alone, so this test needs no fluid and no fixture.
TEST(LineLengthCells, MarkersAndLengths) {
  LineTable length{};
  // With four significant digits 1234.6 m prints as 1.235E+03. In feet it is 4050.5, which prints
  // as 4.051E+03.
  for (auto& row : length) row = {1234.6, 1234.6, 1234.6};
  LineTable missing{};
  for (auto& row : missing) row = {kLengthNotComputed, kLengthNotComputed, kLengthNotComputed};
  struct Case {
    const char* name;
    std::int32_t unit_flag;
    const LineTable* lengths;
    double llsl;
    std::array<const char*, 3> cells;
  };
  // The threshold is 0.01 in single precision, slightly below the double 0.01, and the comparison
  // is strict: the rounded value keeps the suction length while 0.01 replaces it with (1). Once
  // (1) stands for the exchanger, lengths not computed in the other two columns are marked (2).
  const Case cases[] = {
      {"SI lengths", 1, &length, 0.0, {"1.235E+03", "1.235E+03", "1.235E+03"}},
      {"English lengths", 0, &length, 0.0, {"4.051E+03", "4.051E+03", "4.051E+03"}},
      {"at the threshold", 1, &length, 0.009999999776482582, {"1.235E+03", "1.235E+03",
                                                              "1.235E+03"}},
      {"exchanger", 1, &length, 0.01, {"   (1)   ", "1.235E+03", "1.235E+03"}},
      {"not computed", 1, &missing, 0.0, {"   (1)   ", "   (1)   ", "   (1)   "}},
      {"not computed, exchanger", 0, &missing, 0.5, {"   (1)   ", "   (2)   ", "   (2)   "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LengthCellTable cells{};
    FORMAT_LENGTH_CELLS(c.unit_flag, kTubeSizes, *c.lengths, c.llsl, cells);
    for (std::size_t k = 0; k < kTubeSizes; ++k) {
      for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(cells[k][j].full(), c.cells[j]);
    }
  }
}

const std::string kSeparator =
    " " "=============================================" "=================================";

TEST_F(LineSizing, SiReportLayout) {
  const std::vector<std::string> lines = run(1, kMassFlow, 0.0);
  // Five heading lines, 18 size rows, a separator and ten closing lines make 34. The assertion
  // stops the test before a shorter file is indexed out of range.
  ASSERT_EQ(lines.size(), 34u);
  EXPECT_EQ(lines[0], "");
  // Adjacent literals join into one string. Keeping each item and gap separate lets the column
  // widths be checked by eye.
  EXPECT_EQ(lines[1], " Outside" "    " " Length" "     " " Vapor" "     " "  Length" "    "
                      "   Vapor" "    " "  Length" "   " "  Liquid");
  EXPECT_EQ(lines[2], " Diameter" " " "Suction line" " " "Velocity" " " " Discharge line" " "
                      "Velocity" " " " Liquid line" "  Velocity");
  EXPECT_EQ(lines[3], "  " " (mm)" "       " " (m)" "     " " (m/min)" "       " " (m)"
                      "      " " (m/min)" "      " " (m)" "     " " (m/min)");
  EXPECT_EQ(kSeparator.size(), 79u);
  EXPECT_EQ(lines[4], kSeparator);
  EXPECT_EQ(lines[23], kSeparator);
  EXPECT_EQ(lines[24], " Refrigerant line length and velocity values are for straight type L "
                       "tubing for");
  EXPECT_EQ(lines[25], " the refrigerant mass flow rate and pressure drops used in the cycle "
                       "simulation.");
  EXPECT_EQ(lines[26], " For the liquid line, the line length is calculated for the pressure drop");
  EXPECT_EQ(lines[27], " that would result in bringing the subcooled refrigerant to flashing.");
  EXPECT_EQ(lines[28], " Refrigerant mass flow rate:   180.0 kg/h");  // 0.05 kg/s x 3600
  EXPECT_EQ(lines[29], " Pressure drops");
  EXPECT_EQ(lines[30], "   Suction line:      8.0 kPa");
  EXPECT_EQ(lines[31], "   Discharge line:   15.0 kPa");
  EXPECT_EQ(lines[32], "   Liquid line:      50.0 kPa");
  EXPECT_EQ(lines[33], kSeparator);

  const LineSizingTables& tb = line_sizing_tables;
  EXPECT_EQ(lines[5].substr(0, 8), "   9.520");
  EXPECT_EQ(lines[22].substr(0, 8), " 307.980");
  for (std::size_t k = 0; k < kTubeSizes; ++k) {
    SCOPED_TRACE(k + 1);
    const std::string& row = lines[5 + k];
    // The field widths add up: 8+4+9+2+9+4+9+3+9+3+9+2+9 = 80, which exactly fills a line of the
    // text block.
    ASSERT_EQ(row.size(), 80u);
    // F8.3, 4X, A9, 2X, E9.3, 4X, A9, 3X, E9.3, 3X, A9, 2X, E9.3
    const std::size_t cell_at[] = {12, 36, 60};
    // The offsets follow from the widths: the first length starts at 8 + 4 = 12, its velocity at
    // 12 + 9 + 2 = 23, and the next length at 23 + 9 + 4 = 36.
    const std::size_t velocity_at[] = {23, 48, 71};
    for (std::size_t j = 0; j < 3; ++j) {
      EXPECT_EQ(row.substr(cell_at[j], 9), tb.length_cell[k][j].full());
      // Three decimals on a leading digit round by at most 0.0005, so the relative error is
      // largest, 5e-4, when the printed number starts with 1.000.
      EXPECT_NEAR(std::stod(row.substr(velocity_at[j], 9)), tb.velocity[k][j],
                  5e-4 * tb.velocity[k][j]);
      // std::stod would throw on a marker cell, so this also requires every length in the row to
      // be a number.
      EXPECT_NEAR(std::stod(row.substr(cell_at[j], 9)), tb.length[k][j], 5e-4 * tb.length[k][j]);
    }
    EXPECT_EQ(row.substr(8, 4), "    ");
    EXPECT_EQ(row.substr(21, 2), "  ");
    EXPECT_EQ(row.substr(32, 4), "    ");
    EXPECT_EQ(row.substr(45, 3), "   ");
    EXPECT_EQ(row.substr(57, 3), "   ");
    EXPECT_EQ(row.substr(69, 2), "  ");
  }

  // The block holds the file's lines, blank-padded to 80, and blanks after them.
  for (std::size_t i = 0; i < kLineReportLines; ++i) {
    SCOPED_TRACE(i);
    // Lines past the end of the file are expected to be blank. The padding below needs every line
    // to be at most 80 characters, since the unsigned subtraction would wrap on a longer one.
    const std::string expected = i < lines.size() ? lines[i] : "";
    EXPECT_EQ(block_[i].full(), expected + std::string(80 - expected.size(), ' '));
  }
}

TEST_F(LineSizing, EnglishReportConvertsTheSiReport) {
  run(1, kMassFlow, 0.0);
  // A copy, because the second run overwrites the global tables. A reference would compare the
  // English results with themselves.
  const LineSizingTables si = line_sizing_tables;
  // One lb/h is 1.25998e-4 kg/s, so 0.05 kg/s is passed as about 396.8 lb/h.
  const std::vector<std::string> lines = run(0, kMassFlow / 1.25998e-4, 0.0);  // lb/h
  const LineSizingTables& tb = line_sizing_tables;
  ASSERT_EQ(lines.size(), 34u);
  EXPECT_EQ(lines[3], "  " " (in)" "       " "(ft)" "     " "(ft/min)" "       " "(ft)"
                      "      " "(ft/min)" "      " "(ft)" "     " "(ft/min)");
  // 180 kg/h / 0.4536 kg/lb; 8, 15 and 50 kPa / 6.894757 kPa/psi.
  EXPECT_EQ(lines[28], " Refrigerant mass flow rate:   396.8 lb/h");
  EXPECT_EQ(lines[30], "   Suction line:      1.2 psi");
  EXPECT_EQ(lines[31], "   Discharge line:    2.2 psi");
  EXPECT_EQ(lines[32], "   Liquid line:       7.3 psi");
  EXPECT_EQ(lines[5].substr(0, 8), "   0.375");   // 9.52 mm
  EXPECT_EQ(lines[22].substr(0, 8), "  12.125");  // 307.98 mm
  for (std::size_t k = 0; k < kTubeSizes; ++k) {
    SCOPED_TRACE(k + 1);
    const std::string& row = lines[5 + k];
    const std::size_t cell_at[] = {12, 36, 60};
    const std::size_t velocity_at[] = {23, 48, 71};
    for (std::size_t j = 0; j < 3; ++j) {
      // Same tables from the lb/h flow, printed in ft and ft/min.
      EXPECT_NEAR(tb.velocity[k][j], si.velocity[k][j], 1e-12 * si.velocity[k][j]);
      EXPECT_NEAR(tb.length[k][j], si.length[k][j], 1e-9 * si.length[k][j]);
      // The tables stay metric in both runs, and the foot conversion appears only in the printed
      // text: 100 m/min would print as 328.1 ft/min.
      const double ft_min = si.velocity[k][j] * 3.2808399200439453;
      const double ft = si.length[k][j] * 3.2808399200439453;
      EXPECT_NEAR(std::stod(row.substr(velocity_at[j], 9)), ft_min, 5e-4 * ft_min);
      EXPECT_NEAR(std::stod(row.substr(cell_at[j], 9)), ft, 5e-4 * ft);
    }
  }
}

TEST_F(LineSizing, MarkersAndFootnotes) {
  const std::string zero_drop =
      " (1) - Zero pressure drop or subcooling was inputted for the cycle simulation.";
  const std::string exchanger1 =
      " (1) - Calculations are not provided for a non-adiabatic suction line";
  const std::string exchanger2 = "       (liquid line/suction line heat exchanger).";
  const std::string exchanger3 =
      " (2) - Zero pressure drop or subcooling was inputted for the cycle simulation.";
  struct Case {
    const char* name;
    double llsl;
    double suction_outlet;   // kPa, state 1
    double discharge_drop;   // kPa
    double t7;               // K (state 6 at 315 K)
    std::array<const char*, 3> first_cells;  // nullptr: a computed length
    std::vector<std::string> footnotes;
  };
  // Each case departs from the base states in one or two inputs. A discharge drop of exactly 1 kPa
  // still gives a marker, and one slightly above it gives lengths. At 314.9 K state 7 is only 0.1
  // K below state 6, which marks the liquid line.
  const Case cases[] = {
      {"exchanger", 0.01, 292.0, 15.0, 310.0, {"   (1)   ", nullptr, nullptr},
       {exchanger1, exchanger2}},
      {"exchanger, no subcooling", 0.5, 292.0, 15.0, 314.9, {"   (1)   ", nullptr, "   (2)   "},
       {exchanger1, exchanger2, exchanger3}},
      {"no suction drop", 0.0, 300.0, 15.0, 310.0, {"   (1)   ", nullptr, nullptr}, {zero_drop}},
      {"discharge drop of 1 kPa", 0.0, 292.0, 1.0, 310.0, {nullptr, "   (1)   ", nullptr},
       {zero_drop}},
      {"discharge drop above 1 kPa", 0.0, 292.0, 1.0000001, 310.0, {nullptr, nullptr, nullptr},
       {}},
  };
  const double t7 = extra_state_table.head_temperature[6];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    extra_state_table.head_pressure[0] = c.suction_outlet;
    extra_state_table.head_pressure[3] = 1300.0 - c.discharge_drop;
    // Only the temperature of state 7 changes. Its pressure and enthalpy remain those stored by
    // SetUp.
    extra_state_table.head_temperature[6] = c.t7;
    const std::vector<std::string> lines = run(1, kMassFlow, c.llsl);
    // Footnotes follow the closing separator, so the first is at index 34 and the fixed part of
    // the report does not move.
    ASSERT_EQ(lines.size(), 34u + c.footnotes.size());
    for (std::size_t i = 0; i < c.footnotes.size(); ++i) EXPECT_EQ(lines[34 + i], c.footnotes[i]);
    for (std::size_t j = 0; j < 3; ++j) {
      for (std::size_t k = 0; k < kTubeSizes; ++k) {
        const std::string cell(line_sizing_tables.length_cell[k][j].full());
        if (c.first_cells[j] != nullptr) {
          EXPECT_EQ(cell, c.first_cells[j]) << "line " << j << " size " << k + 1;
        } else {
          EXPECT_GT(line_sizing_tables.length[k][j], 0.0) << "line " << j << " size " << k + 1;
        }
      }
    }
    extra_state_table.head_temperature[6] = t7;
  }
}

TEST_F(LineSizing, ReplacesAnEarlierReportAndClampsTheBaseLength) {
  {
    // Fifty old lines are more than the 34 of a new report, so a file overwritten without
    // truncation would keep a visible tail. The inner scope closes the stream before the report is
    // written.
    std::ofstream old(dir_ / "line_SIC.txt");
    for (int i = 0; i < 50; ++i) old << "old line\n";
  }
  // A used length beyond the field counts as the whole field.
  run_paths.base_directory_length = 100000;
  const std::vector<std::string> lines = run(1, kMassFlow, 0.0);
  EXPECT_EQ(lines.size(), 34u);
  // The path has neither padding nor stray characters from the oversized length between the
  // directory and the file name.
  EXPECT_EQ(line_sizing_tables.report_path.view(), (dir_ / "line_SIC.txt").string());
}

TEST_F(LineSizing, UnwritableReportIsALoggedError) {
  // The log path has to be set before the log is created. It is independent of the base directory,
  // so the log stays writable after the base moves to a folder that does not exist.
  run_paths.log_path.assign((dir_ / "KVLOG.TXT").string());
  int ierr = 0;
  ErrorText herr;
  CREATE_RUN_LOG(ierr, herr);
  ASSERT_EQ(ierr, 0);
  set_base((dir_ / "missing" / "folder").string());
  // Stale text makes the later blank check meaningful: the routine has to clear the block itself
  // when the file cannot be written.
  for (auto& line : block_) line.assign("stale");
  run(0, kMassFlow / 1.25998e-4, 0.0);
  // Closing the log completes its file before it is read back.
  CLOSE_RUN_LOG();
  for (const CycleText80& line : block_) EXPECT_TRUE(line.is_blank());
  // The tables are still filled.
  EXPECT_GT(line_sizing_tables.velocity[0][0], 0.0);
  const std::vector<std::string> log = read_lines(dir_ / "KVLOG.TXT");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], " ierr = 1 [LINE_SIZING_REPORT error 1] the line-sizing report could not be "
                    "written: " + (dir_ / "missing" / "folder" / "line_ENG.txt").string());
}

// One flash serves a line's 18 sizes; a failing one is logged with each size's length, as
// a flash per length logs it, and no size gets a length from the state it left.
TEST_F(LineSizing, AFailedMeanStateIsLoggedForEverySize) {
  run_paths.log_path.assign((dir_ / "KVLOG.TXT").string());
  int ierr = 0;
  ErrorText herr;
  CREATE_RUN_LOG(ierr, herr);
  ASSERT_EQ(ierr, 0);
  // A suction drop of 12 kPa from 2 kPa puts the mean state at a negative pressure.
  auto& st = extra_state_table;
  // The drop is 2 - (-10) = 12 kPa, so the mean pressure is 2 - 12 / 2 = -4 kPa, which the flash
  // rejects.
  st.head_pressure[10] = 2.0;
  st.head_pressure[0] = -10.0;
  run(1, kMassFlow, 0.0);
  CLOSE_RUN_LOG();
  const std::vector<std::string> log = read_lines(dir_ / "KVLOG.TXT");
  // Each of the 18 sizes leaves two log lines, 36 in all, with the flash error on the first of
  // each pair. That is why the loop looks at index 2k.
  ASSERT_EQ(log.size(), 2u * kTubeSizes);
  for (std::size_t k = 0; k < kTubeSizes; ++k) {
    SCOPED_TRACE("size " + std::to_string(k + 1));
    EXPECT_NE(log[2 * k].find("[PHFLSH error   4]"), std::string::npos);
    EXPECT_EQ(line_sizing_tables.length[k][0], kLengthNotComputed);
    // Only the suction state was spoiled, so the discharge line still gets its lengths.
    EXPECT_GT(line_sizing_tables.length[k][1], 0.0);
  }
  // Called directly with the same pressure and drop, the length routine returns the same sentinel
  // as the table holds.
  EXPECT_EQ(LINE_LENGTH_FOR_PRESSURE_DROP(2.0, kMassFlow, copper_tube_sizes[0].inside_diameter_m,
                                          12.0, st.head_enthalpy[10], wm_, z_.data()),
            kLengthNotComputed);
}

}  // namespace
}  // namespace vapron
