// The results file: layout of every kind of line against hand-written goldens, the rows of
// each cycle kind, the English-only and map-mode rows, and failures that end up in the log.
#include "reports/results_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "cycle/api.h"
#include "cycle/records.h"
#include "reports/performance_results.h"

namespace vapron {
namespace {

namespace fs = std::filesystem;

// Each test writes a results file into a scratch folder of its own, reads it back as lines and
// compares them with text written out by hand. The fixture fills the global records with numbers
// that tell their own position, so a printed value shows which state it came from. A test changes
// those records or args_ first and then writes, because the writer's arguments are built at the
// moment of the call. The small helpers find a line or cut the row labels out of a section.
// Failures are checked through a run log in the same scratch folder.
std::vector<std::string> read_lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Index of the first line equal to `line`, or -1.
int find_line(const std::vector<std::string>& lines, const std::string& line) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The whole line must match, trailing blanks included, so a number is searched for together
    // with the padding of its field.
    if (lines[i] == line) return static_cast<int>(i);
  }
  return -1;
}

// Labels of the state lines (20 characters each) after `title`.
std::vector<std::string> section_labels(const std::vector<std::string>& lines,
                                        const std::string& title) {
  std::vector<std::string> labels;
  int i = find_line(lines, title);
  // A missing title gives an empty list, which then fails the comparison with the expected labels.
  if (i < 0) return labels;
  for (std::size_t k = static_cast<std::size_t>(i) + 1; k < lines.size(); ++k) {
    // A state line is 6 characters of label, 2 blanks and 12 of number. The next title, or a
    // result line of 11 + 14 = 25 characters, has another length and ends the section.
    if (lines[k].size() != 20) break;
    labels.push_back(lines[k].substr(0, 6));
  }
  return labels;
}

class ResultsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterized tests have slashes in both names, as in Kinds/ResultsFileKindTest. Left in,
    // they would nest folders, and TearDown would remove just the innermost one.
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    // The process id keeps test processes that run side by side apart, and the test name keeps the
    // tests of one process apart.
    dir_ = fs::temp_directory_path() /
           ("vapron_results_" + std::to_string(::getpid()) + "_" + name);
    // A process that ended early may have left a folder under the same id and name, so the test
    // starts by emptying it.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    set_base(dir_.string());

    // The records are globals shared by all tests. Clearing them also makes every unset result
    // print as 0.000000, which later tests rely on to find the Work and Power,com lines.
    args_ = CycleArguments{};
    state_point_arrays = StatePointArrays{};
    extra_state_table = ExtraStateTable{};
    compressor_map_data = CompressorMapData{};
    performance_results = PerformanceFigures{};
    // Unit flag 2 leaves out the cfm rows and input mode 1 the EFFisen row, so a test sees the
    // plain layout unless it changes these. The efficiency of 0.7 shows up in map mode only.
    args_.unit_flag = 2;
    args_.compressor_input_mode = 1;
    args_.isentropic_efficiency[0] = 0.7;
    // Main states: T = 270 + i, P = 100 i, h = 10 i + 0.5, v = 0.01 i, s = i / 8, x = i / 16.
    for (std::size_t i = 0; i < 11; ++i) {
      // Eighths and sixteenths are exact in binary and those used here fit five decimals, so the
      // expected text does not hang on rounding: entropy 4 is 4 / 8 = 0.50000 and quality 1 is 1 /
      // 16 = 0.06250.
      const double n = static_cast<double>(i + 1);
      state_point_arrays.temperature[i] = 270.0 + n;
      state_point_arrays.pressure[i] = 100.0 * n;
      state_point_arrays.enthalpy[i] = 10.0 * n + 0.5;
      state_point_arrays.volume[i] = 0.01 * n;
      state_point_arrays.entropy[i] = n / 8.0;
      state_point_arrays.quality[i] = n / 16.0;
    }
    // Extra position k (1-based) holds 1000 + k in every array.
    auto& e = extra_state_table;
    for (std::size_t k = 0; k < kExtraStates; ++k) {
      const double v = 1001.0 + static_cast<double>(k);
      e.temperature[k] = e.pressure[k] = e.enthalpy[k] = v;
      e.volume[k] = e.entropy[k] = e.quality[k] = v;
    }
  }

  void TearDown() override {
    // The log lies inside the scratch folder, so it is closed before the folder goes.
    CLOSE_RUN_LOG();
    std::error_code ec;
    // With an error code the removal does not throw for file system errors, so a folder that
    // cannot be deleted does not fail the test.
    fs::remove_all(dir_, ec);
  }

  static void set_base(const std::string& base) {
    run_paths.base_directory.assign(base);
    // Text and length belong together. The clamping test changes the length alone to bring them
    // out of step.
    run_paths.base_directory_length = static_cast<std::int32_t>(base.size());
  }

  void write() {
    // Built anew for each write, so changes a test made to args_ after SetUp are taken in.
    StateTableArguments a = state_table_arguments(args_);
    CycleReportContext context{a, 7, args_.unit_flag};
    WRITE_SPREADSHEET_FILE(context);
  }

  std::vector<std::string> write_and_read() {
    write();
    return read_lines(dir_ / "SPREAD2.txt");
  }

  // Opens the run's log in the scratch folder and returns its lines after `write`.
  std::vector<std::string> log_of_write() {
    const fs::path log = dir_ / "KVLOG.TXT";
    run_paths.log_path.assign(log.string());
    int ierr = 0;
    ErrorText herr;
    CREATE_RUN_LOG(ierr, herr);
    // An ASSERT would not compile here, since it returns without a value and this function returns
    // the lines.
    EXPECT_EQ(ierr, 0);
    write();
    // Closed before it is read, so that no line can still sit in a buffer.
    CLOSE_RUN_LOG();
    return read_lines(log);
  }

  fs::path dir_;
  CycleArguments args_;
};

// Every line of a single-stage SI file, written from the formats: one blank, A5, 2X, F12.5 for
// the states; A11 (or A24) and G14.7 for the results.
TEST_F(ResultsFileTest, SingleStageFileMatchesTheLayoutLineByLine) {
  // Replaces the 271 from SetUp, so that the first line shows a value with decimals.
  state_point_arrays.temperature[0] = 273.15;
  auto& f = performance_results;
  f.work = 3.5;
  f.printed_evaporator_heat = 150.25;
  // G14.7 prints seven significant digits and four blanks from 0.1 up to below 10 million, and an
  // exponent outside that range: 0.05 becomes 0.5000000E-01, while 1234567 still prints as
  // 1234567. with its point.
  f.printed_condenser_heat = 0.05;
  // Both COP values are expected twice, in the cycle part as COPc and COPh and in the compressor
  // part as COPcomp,c and COPcomp,h.
  f.cooling_cop = 42.0;
  f.heating_cop = 1234567.0;
  f.evaporator_glide = 0.00005;  // prints as zero
  f.condenser_glide = -2.5;
  f.condenser_superheat = 12.0;
  f.pressure_ratio = 2.0;
  f.llsl_subcooling = -0.00009;  // prints as zero
  f.llsl_superheat = 0.25;
  f.cooling_volumetric_capacity = 2500.0;
  f.heating_volumetric_capacity = 0.001;
  f.compressor_power = 1.5;
  f.evaporator_mass_flow = 0.0625;
  f.total_power = 2.0;
  f.evaporator_heat_flow = 5.0;
  f.system_cooling = 4.75;
  // The Qheat,cd row is the sum of this and the motor heat below: 6.0 + 0.5 = 6.500000.
  f.condenser_heat_flow = 6.0;
  f.condenser_motor_heat_flow = 0.5;
  f.system_heating = 7.0;
  f.system_cooling_cop = 2.375;
  f.system_heating_cop = 3.5;

  // An earlier, longer file leaves nothing behind.
  {
    std::ofstream old(dir_ / "SPREAD2.txt");
    // These are 300 lines of 9 bytes, 2700 in all, more than the new file needs. Writing over them
    // without truncating would leave old lines at the end and break the line count checked below.
    for (int i = 0; i < 300; ++i) old << "old line\n";
  }
  const std::vector<std::string> lines = write_and_read();

  std::vector<std::string> expected = {" THERMODYNAMIC CYCLE RESULTS", " Temperatures",
                                       " T1  =     273.15000", " T2  =     272.00000",
                                       " T3  =     273.00000", " T4  =     274.00000",
                                       " T5  =     275.00000", " T6  =     276.00000",
                                       " T7  =     277.00000", " T8  =     278.00000",
                                       " T9  =     279.00000", " T10 =     280.00000",
                                       " T11 =     281.00000", " Pressures"};
  const char* p_values[] = {"   100.00000", "   200.00000", "   300.00000", "   400.00000",
                            "   500.00000", "   600.00000", "   700.00000", "   800.00000",
                            "   900.00000", "  1000.00000", "  1100.00000"};
  const char* p_labels[] = {" P1  =", " P2  =", " P3  =", " P4  =", " P5  =", " P6  =",
                            " P7  =", " P8  =", " P9  =", " P10 =", " P11 ="};
  // The label has 6 characters, then come the two blanks of 2X and a number already padded to the
  // 12 of F12.5.
  for (int i = 0; i < 11; ++i) expected.push_back(std::string(p_labels[i]) + "  " + p_values[i]);
  expected.insert(expected.end(), {" Enthalpies", " H1  =      10.50000", " H2  =      20.50000"});
  // Stops the test on a short file, since the loop indexes lines without a check of its own.
  ASSERT_GE(lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i], expected[i]);
  }
  // One sample each from the volume and entropy sections, which neither the opening lines nor the
  // tail cover: V10 is 0.01 * 10 and S4 is 4 / 8.
  EXPECT_NE(find_line(lines, " V10 =       0.10000"), -1);
  EXPECT_NE(find_line(lines, " S4  =       0.50000"), -1);
  EXPECT_NE(find_line(lines, " X8  =       0.50000"), -1);

  const std::vector<std::string> tail = {
      " Qualities",
      " X1  =       0.06250",
      " X2  =       0.12500",
      " X3  =       0.18750",
      " X4  =       0.25000",
      " X5  =       0.31250",
      " X6  =       0.37500",
      " X7  =       0.43750",
      " X8  =       0.50000",
      " X9  =       0.56250",
      " X10 =       0.62500",
      " X11 =       0.68750",
      "     Work =  3.500000    ",
      "    Qevap =  150.2500    ",
      "    Qcond = 0.5000000E-01",
      "     COPc =  42.00000    ",
      "     COPh =  1234567.    ",
      " Glide,ev =  0.000000    ",
      " Glide,cd = -2.500000    ",
      "  Tsup,cd =  12.00000    ",
      "P(3)/P(2) =  2.000000    ",
      "Liq.l.sub =  0.000000    ",
      "Suc.v.sup = 0.2500000    ",
      "   Qvol,c =  2500.000    ",
      "   Qvol,h = 0.1000000E-02",
      "",
      " COMPRESSOR AND SYSTEM RESULTS",
      "Power,com =  1.500000    ",
      "COPcomp,c =  42.00000    ",
      "COPcomp,h =  1234567.    ",
      "Flow_rate = 0.6250000E-01",
      "Power,tot =  2.000000    ",
      " Qcool,ev =  5.000000    ",
      "Qcool,sys =  4.750000    ",
      " Qheat,cd =  6.500000    ",
      "Qheat,sys =  7.000000    ",
      " COPc,sys =  2.375000    ",
      " COPh,sys =  3.500000    ",
  };
  // 1 head line, 6 sections of a title and 11 states, then the tail after the qualities.
  ASSERT_EQ(lines.size(), 1u + 6u * 12u + tail.size() - 12u);
  // The 12 quality lines are counted in the six sections and again in the tail, hence the
  // subtraction: 1 + 72 + 38 - 12 = 99 lines. The tail then starts at index 99 - 38 = 61, the
  // title of the qualities.
  const std::size_t first = lines.size() - tail.size();
  for (std::size_t i = 0; i < tail.size(); ++i) {
    SCOPED_TRACE(tail[i]);
    EXPECT_EQ(lines[first + i], tail[i]);
  }
}

// What one cycle kind must print, as labels in file order. The three lists cover the state rows,
// the end of the cycle results and the rows after the compressor lines; the rows common to the
// kinds are put together in the test.
struct KindCase {
  const char* name;
  ReportCycleKind kind;
  bool transcritical;
  std::vector<std::string> temperature_labels;  // first 6 characters of each state line
  std::vector<std::string> kind_lines;          // labels after Tsup,cd (or Glide,ev)
  std::vector<std::string> flow_labels;         // labels after the compressor lines
};

// GoogleTest finds this by argument lookup and shows the name in a failure message; without it the
// parameter would appear as raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

const std::vector<std::string> kMain = {" T1  =", " T2  =", " T3  =", " T4  =",
                                        " T5  =", " T6  =", " T7  =", " T8  =",
                                        " T9  =", " T10 =", " T11 ="};

// The first list is taken by value, so appending to it leaves kMain untouched.
std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<std::string> kMultiTotals = {
    "Power,tot              =", " Qcool,ev              =", "Qcool,sys              =",
    " Qheat,cd              =", "Qheat,sys              =", " COPc,sys              =",
    " COPh,sys              ="};

// Adds the parameter to the same scratch folder and records, while the tests without a parameter
// stay on the base fixture.
class ResultsFileKindTest : public ResultsFileTest,
                            public ::testing::WithParamInterface<KindCase> {};

TEST_P(ResultsFileKindTest, RowsFollowTheCycleKind) {
  const KindCase& c = GetParam();
  performance_results.kind = c.kind;
  performance_results.transcritical = c.transcritical;
  // The values all differ, so a row that took the wrong ratio or flow would print a recognizable
  // number.
  performance_results.low_stage_pressure_ratio = 3.0;
  performance_results.high_stage_pressure_ratio = 4.0;
  performance_results.evaporator_mass_flow = 0.5;
  performance_results.low_stage_mass_flow = 0.75;
  performance_results.total_mass_flow = 1.25;
  const std::vector<std::string> lines = write_and_read();

  EXPECT_EQ(section_labels(lines, " Temperatures"), c.temperature_labels);
  // The other sections have the same rows under their own letter.
  std::vector<std::string> quality = c.temperature_labels;
  // The letter stands after the leading blank, so " T2a =" becomes " X2a =".
  for (std::string& l : quality) l[1] = 'X';
  EXPECT_EQ(section_labels(lines, " Qualities"), quality);

  const int first_result = find_line(lines, "     Work =  0.000000    ");
  ASSERT_GE(first_result, 0);
  const int heading = find_line(lines, " COMPRESSOR AND SYSTEM RESULTS");
  ASSERT_GT(heading, first_result);
  std::vector<std::string> cycle_labels;
  // The line just before the heading is blank and not a result, so the loop stops one short of it.
  for (int i = first_result; i < heading - 1; ++i) cycle_labels.push_back(lines[i].substr(0, 11));
  // A transcritical run names the heat Qgc instead of Qcond and has no condenser glide or
  // superheat row. Its state sections also skip points 5 and 6.
  const std::vector<std::string> common =
      c.transcritical
          ? std::vector<std::string>{"     Work =", "    Qevap =", "    Qgc   =", "     COPc =",
                                     "     COPh =", " Glide,ev ="}
          : std::vector<std::string>{"     Work =", "    Qevap =", "    Qcond =", "     COPc =",
                                     "     COPh =", " Glide,ev =", " Glide,cd =", "  Tsup,cd ="};
  EXPECT_EQ(cycle_labels, with(common, c.kind_lines));

  std::vector<std::string> flow_labels;
  // Only the rows after the compressor lines widen to 24 characters for the kinds with several
  // stages; the cycle results above keep 11 for every kind.
  const std::size_t width = c.kind == ReportCycleKind::single_stage ? 11 : 24;
  // Skips the heading and the three compressor rows, Power,com, COPcomp,c and COPcomp,h.
  for (std::size_t i = static_cast<std::size_t>(heading) + 4; i < lines.size(); ++i) {
    flow_labels.push_back(lines[i].substr(0, width));
  }
  EXPECT_EQ(flow_labels, c.flow_labels);

  // Extra values come from their own positions: 2c is position 3, 8a position 7.
  if (c.kind == ReportCycleKind::three_stage_economizer) {
    EXPECT_NE(find_line(lines, " P2c =    1003.00000"), -1);
    EXPECT_NE(find_line(lines, " H8e =    1011.00000"), -1);
    EXPECT_NE(find_line(lines, "P2c/P(2)  =  3.000000    "), -1);
    EXPECT_NE(find_line(lines, "Flow_rate thru low p   = 0.7500000    "), -1);
  }
  if (c.kind == ReportCycleKind::intercooled) {
    // Position 7 belongs to 8a even though this kind prints just 2a to 2c before it, so the value
    // is 1007 and not 1004.
    EXPECT_NE(find_line(lines, " V8a =    1007.00000"), -1);
    EXPECT_NE(find_line(lines, "P(3)/P2c  =  4.000000    "), -1);
    EXPECT_NE(find_line(lines, "Flow_rate total        =  1.250000    "), -1);
    EXPECT_NE(find_line(lines, "Flow_rate through evap = 0.5000000    "), -1);
  }
}

// Each case name becomes part of a test name, so it must be unique and made of letters, digits and
// underscores. The gas cooler shares the single-stage kind and differs by the transcritical flag
// alone.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ResultsFileKindTest,
    ::testing::Values(
        KindCase{"single_stage", ReportCycleKind::single_stage, false, kMain,
                 {"P(3)/P(2) =", "Liq.l.sub =", "Suc.v.sup =", "   Qvol,c =", "   Qvol,h ="},
                 {"Flow_rate =", "Power,tot =", " Qcool,ev =", "Qcool,sys =", " Qheat,cd =",
                  "Qheat,sys =", " COPc,sys =", " COPh,sys ="}},
        KindCase{"gas_cooler", ReportCycleKind::single_stage, true,
                 {" T1  =", " T2  =", " T3  =", " T4  =", " T7  =", " T8  =", " T9  =",
                  " T10 =", " T11 ="},
                 {"P(3)/P(2) =", "Liq.l.sub =", "Suc.v.sup =", "   Qvol,c =", "   Qvol,h ="},
                 {"Flow_rate =", "Power,tot =", " Qcool,ev =", "Qcool,sys =", " Qheat,cd =",
                  "Qheat,sys =", " COPc,sys =", " COPh,sys ="}},
        KindCase{"two_stage_economizer", ReportCycleKind::two_stage_economizer, false,
                 with(kMain, {" T2a =", " T2b =", " T8a =", " T8b ="}),
                 {"P(3)/P(2) =", "   Qvol,c =", "   Qvol,h ="},
                 with({"Flow_rate through evap =", "Flow_rate total        ="}, kMultiTotals)},
        KindCase{"three_stage_economizer", ReportCycleKind::three_stage_economizer, false,
                 with(kMain, {" T2a =", " T2b =", " T2c =", " T2d =", " T2e =", " T2f =",
                              " T8a =", " T8b =", " T8c =", " T8d =", " T8e ="}),
                 {"P2c/P(2)  =", "P(3)/P2d  ="},
                 with({"Flow_rate through evap =", "Flow_rate thru low p   =",
                       "Flow_rate total        ="},
                      kMultiTotals)},
        KindCase{"intercooled", ReportCycleKind::intercooled, false,
                 with(kMain, {" T2a =", " T2b =", " T2c =", " T8a ="}),
                 {"P2a/P(2)  =", "P(3)/P2c  ="},
                 with({"Flow_rate through evap =", "Flow_rate total        ="}, kMultiTotals)}),
    [](const ::testing::TestParamInfo<KindCase>& p) { return std::string(p.param.name); });

// cfm rows in English units only; EFFisen and the capacity multiplier in map mode only.
TEST_F(ResultsFileTest, UnitAndModeRows) {
  performance_results.suction_volume_flow = 12.5;
  performance_results.suction_volume_flow_per_ton = 0.05;
  performance_results.capacity_multiplier = 1.25;
  struct Case {
    std::int32_t unit_flag;
    std::int32_t input_mode;
    std::int32_t selector;
    bool cfm, efficiency, multiplier;
  };
  // The cfm rows depend on unit flag 0 and EFFisen on input mode 2. The multiplier needs mode 2
  // and selector 1 together: mode 1 with selector 1 has none, nor has mode 2 with selector 0.
  const Case cases[] = {{0, 1, 1, true, false, false},  {1, 1, 1, false, false, false},
                        {2, 1, 1, false, false, false}, {0, 2, 0, true, true, false},
                        {2, 2, 1, false, true, true},   {0, 2, 1, true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flag " << c.unit_flag << " mode " << c.input_mode
                                    << " selector " << c.selector);
    args_.unit_flag = c.unit_flag;
    args_.compressor_input_mode = c.input_mode;
    compressor_map_data.capacity_selector = c.selector;
    const std::vector<std::string> lines = write_and_read();
    const int power = find_line(lines, "Power,com =  0.000000    ");
    ASSERT_GE(power, 0);
    // Past the end it gives an empty string, so a file that is too short fails a comparison
    // instead of reading outside the vector.
    const auto at = [&](int offset) {
      const auto k = static_cast<std::size_t>(power + offset);
      return k < lines.size() ? lines[k] : std::string();
    };
    // Offset 0 is Power,com and offsets 1 and 2 are the COPcomp rows, so optional rows begin at 3.
    // Flag 0 in mode 2 puts cfm at 3 and 4, EFFisen at 5 and Flow_rate at 6; flag 2 in mode 2 has
    // EFFisen at 3 and Flow_rate at 4.
    int next = 3;
    if (c.cfm) {
      EXPECT_EQ(at(next++), "      cfm =  12.50000    ");
      EXPECT_EQ(at(next++), "  cfm/ton = 0.5000000E-01");
    }
    if (c.efficiency) {
      EXPECT_EQ(at(next++), "EFFisen   = 0.7000000    ");
    }
    EXPECT_EQ(at(next).substr(0, 11), "Flow_rate =");
    // Searches the whole file, so a cfm row in an unexpected place is noticed too.
    EXPECT_EQ(find_line(lines, "      cfm =  12.50000    ") >= 0, c.cfm);
    // The multiplier must be the very last line. The file is known not to be empty here, because
    // Power,com was found in it.
    EXPECT_EQ(lines.back() == " Syscapmul =   1.250000    ", c.multiplier) << lines.back();
  }
}

// A base length beyond the field counts as the whole folder, without the field's padding; a
// negative one as no folder, which puts the file in the working folder, never in the root.
TEST_F(ResultsFileTest, BaseLengthIsClamped) {
  run_paths.base_directory_length = 100000;
  EXPECT_FALSE(write_and_read().empty());

  fs::create_directories(dir_ / "work");
  const fs::path previous = fs::current_path();
  // A scratch folder as working folder keeps the file of the next write out of the place the tests
  // were started from.
  fs::current_path(dir_ / "work");
  // The base text still names dir_, where the first write left a file, so only a file in work
  // proves that the text was ignored.
  run_paths.base_directory_length = -5;
  write();
  // Restored at once, because TearDown deletes the folder that is now the working folder.
  fs::current_path(previous);
  EXPECT_TRUE(fs::is_regular_file(dir_ / "work" / "SPREAD2.txt"));
}

TEST_F(ResultsFileTest, BackslashesSeparateFolders) {
  fs::create_directories(dir_ / "sub");
  // On this platform a backslash is an ordinary character in a file name, so the file lands in sub
  // only if the writer turns it into a separator. The trailing one must do no harm.
  set_base(dir_.string() + "\\sub\\");
  write();
  EXPECT_TRUE(fs::is_regular_file(dir_ / "sub" / "SPREAD2.txt"));
}

// A folder that cannot hold the file is a logged error, not a silent success.
TEST_F(ResultsFileTest, UnwritableFileIsALoggedError) {
  {
    // A plain file in the place of a folder makes creation fail whatever rights the user has,
    // which taking away write permission would not do for root.
    std::ofstream blocker(dir_ / "not_a_folder");
  }
  set_base((dir_ / "not_a_folder").string());
  // The log path is set apart from the base folder, so the log can still be written while the base
  // is unusable.
  const std::vector<std::string> log = log_of_write();
  // Exactly one message is expected, and the check also guards the access to the first line.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], " ierr = 1 [WRITE_SPREADSHEET_FILE error 1] cannot create the results file " +
                        (dir_ / "not_a_folder" / "SPREAD2.txt").string());
}

}  // namespace
}  // namespace vapron
