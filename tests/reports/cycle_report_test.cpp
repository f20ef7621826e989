// The cycle report through whole runs of the example requests: the files in the base folder,
// the head and input-data lines against the formats, the three unit systems against each
// other, and a report that cannot be written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <utility>
#include <algorithm>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "cycle/api.h"
#include "cycle/records.h"
#include "host/request_file.h"
#include "host/run_output.h"
#include "reports/cycle_report.h"
#include "tests/cycle/cycle_fixtures.h"

namespace vapron {
namespace {

namespace fs = std::filesystem;

const std::array<const char*, 6> kRunFiles = {"VRNREP_SIK.txt", "VRNREP_SIC.txt",
                                              "VRNREP_ENG.txt", "SPREAD2.txt",
                                              "line_SIC.txt",   "line_ENG.txt"};

std::vector<std::string> lines_of(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string dashes(std::size_t n) { return std::string(n, '-'); }
std::string blanks(std::size_t n) { return std::string(n, ' '); }

// The head of a report of the examples (LMTDs imposed, motor heat to the condenser) up to
// its refrigerant line, from the formats; the title is shorter than 51 characters.
std::vector<std::string> example_head(const std::string& title, const std::string& cycle) {
  return {" ",
          " VAPRONE-TX, Version 1.0" + blanks(51 - title.size()) + " " + title,
          " " + dashes(49) + dashes(26),
          " Imposed HX LMTD and pressure drop",
          " " + dashes(34),
          " " + cycle,
          " " + dashes(cycle.size()),
          "",
          " The electric motor waste heat is applied as an extra condenser load",
          " " + dashes(33) + dashes(34),
          "",
          " ----------------------------------Input Data-----" + dashes(27),
          "",
          " Refrigerant: R134a"};
}

// Each expected line in its place from the first.
void expect_lines(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
  ASSERT_GE(lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i], expected[i]);
  }
}

// An input-table row of the exchangers: the head, then the two values after their gaps
// (8X F6.2 10X F6.2, or 9X F5.1 11X F5.1 for the drops).
std::string exchanger_row(const std::string& head, const std::string& evaporator,
                          const std::string& condenser) {
  const std::size_t gap = evaporator.size() == 6 ? 8 : 9;
  return head + blanks(gap) + evaporator + blanks(gap + 2) + condenser;
}

// A base folder of this process and test (of the suite, in a suite's set-up), with our fluid
// library as "fluids".
using BaseFolder = cycle_test::ScratchFolder;
BaseFolder* suite_folder() {
  return new BaseFolder(std::string("vapron_report_") +
                        ::testing::UnitTest::GetInstance()->current_test_suite()->name());
}

struct RunOutcome {
  std::int32_t status = 1;
  host::RunResults results;
  Request request;
};

// One example request through the entry, with the base folder given.
RunOutcome run_example(const std::string& example, const fs::path& base,
                       void (*edit)(Request&) = nullptr) {
  RunOutcome run;
  run.request = read_request_file(std::string(VAPRON_EXAMPLES) + "/" + example);
  EXPECT_EQ(run.request.ierr, 0) << run.request.herr.view();
  host::HostTextBuffers buffers;
  std::string error;
  EXPECT_TRUE(host::fill_host_texts(run.request.texts, base.string(), buffers,
                                    run.request.options, error))
      << error;
  if (edit != nullptr) edit(run.request);
  run.results.temperature.fill(std::numeric_limits<double>::quiet_NaN());
  CycleOptions options = run.request.options;
  CycleInputs inputs = run.request.inputs;
  const CycleResultArrays arrays{run.results.temperature.data(), run.results.enthalpy.data(),
                                 run.results.specific_volume.data(),
                                 run.results.pressure.data(),    run.results.entropy.data(),
                                 run.results.hx_summary.data()};
  VAPRONTX_V1(run.status, options, inputs, arrays, host::host_text_views(buffers));
  return run;
}

// True when the run's log holds a line that starts with `start` and names `name`.
bool log_has(const fs::path& base, const std::string& start, const std::string& name) {
  for (const std::string& line : lines_of(base / "KVLOG.TXT")) {
    if (line.rfind(start, 0) == 0 && line.find(name) != std::string::npos) return true;
  }
  return false;
}

bool numeric(const std::string& token, double& value) {
  char* end = nullptr;
  value = std::strtod(token.c_str(), &end);
  return end != token.c_str() && *end == '\0';
}

std::vector<std::string> tokens(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> t;
  for (std::string s; in >> s;) t.push_back(s);
  return t;
}

// The numbered rows of the state-point table: state label -> T, P, H.
struct StateRow {
  std::string state;
  double t, p, h;
};
std::vector<StateRow> state_rows(const std::vector<std::string>& lines) {
  std::vector<StateRow> rows;
  for (const std::string& line : lines) {
    const auto t = tokens(line);
    if (t.size() < 8) continue;
    const std::string& first = t[0];
    if (first.empty() || !std::isdigit(static_cast<unsigned char>(first[0])) ||
        line.find('=') != std::string::npos) {
      continue;
    }
    // T, P and H stand before the last four columns (V, S, XQ ... counted from the end).
    double tt = 0, pp = 0, hh = 0;
    const std::size_t n = t.size();
    if (numeric(t[n - 6], tt) && numeric(t[n - 5], pp) && numeric(t[n - 4], hh)) {
      rows.push_back({first, tt, pp, hh});
    }
  }
  return rows;
}

std::size_t index_of(const std::vector<std::string>& lines, const std::string& line) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == line) return i;
  }
  return lines.size();
}

// ---- the single-stage chiller in SI with kelvin -----------------------------------------

class SingleStageReports : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    base_ = suite_folder();
    run_ = new RunOutcome(run_example("r134a_single_stage_si_k.req", base_->path()));
  }
  static void TearDownTestSuite() {
    delete run_;
    delete base_;
    run_ = nullptr;
    base_ = nullptr;
  }
  static std::vector<std::string> report(const char* name) {
    return lines_of(base_->path() / name);
  }
  static BaseFolder* base_;
  static RunOutcome* run_;
};
BaseFolder* SingleStageReports::base_ = nullptr;
RunOutcome* SingleStageReports::run_ = nullptr;

TEST_F(SingleStageReports, EveryFileLandsInTheBaseFolderOnly) {
  ASSERT_FALSE(std::isnan(run_->results.temperature[0]));
  for (const char* name : kRunFiles) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(fs::is_regular_file(base_->path() / name));
    EXPECT_FALSE(fs::exists(fs::path("/") / name));
  }
  // Nothing named with a backslash, here or beside the folder.
  for (const fs::path& folder : {base_->path(), base_->path().parent_path()}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      EXPECT_EQ(entry.path().filename().string().find('\\'), std::string::npos)
          << entry.path();
    }
  }
}

TEST_F(SingleStageReports, HeadAndInputDataFollowTheFormats) {
  const auto lines = report("VRNREP_SIK.txt");
  std::vector<std::string> head =
      example_head("R134a single-stage water chiller", "Single-Stage Cycle");
  const std::vector<std::string> input = {
      " System cooling capacity (kW)     = 10.00",
      "",
      " Compressor:",
      "      Isentropic efficiency            =  0.700",
      "      Volumetric efficiency            =  0.900",
      "      Electric motor efficiency        =  0.900",
      "",
      " Heat Exchangers:                   " + std::string("             Evaporator") +
          "       Condenser",
      "      Configuration                        = " + blanks(6) + " Counter" + blanks(8) +
          " Counter",
      exchanger_row("      HTF inlet temperature            (K) = ", "285.15", "303.15"),
      exchanger_row("      HTF outlet temperature           (K) = ", "280.15", "308.15"),
      exchanger_row("      LMTD                             (K) = ", "  6.00", "  8.00"),
      exchanger_row("      Saturation pressure drop       (kPa) = ", "  0.0", "  0.0"),
  };
  head.insert(head.end(), input.begin(), input.end());
  expect_lines(lines, head);
  ASSERT_GE(lines.size(), head.size() + 12);
  // Superheat T(11) - T(10) and subcooling T(6) - T(7) of the result arrays.
  const auto& t = run_->results.temperature;
  const double superheat = t[10] - t[9];
  const double subcooling = t[5] - t[6];
  EXPECT_NEAR(superheat, 5.0, 0.01);
  EXPECT_NEAR(subcooling, 3.0, 0.01);
  const auto row = tokens(lines[head.size()]);
  ASSERT_EQ(row.size(), 5U);
  const std::string superheat_head = "      Superheat/Subcooling             (K) = ";
  EXPECT_EQ(lines[head.size()].substr(0, superheat_head.size()), superheat_head);
  EXPECT_NEAR(std::stod(row[3]), superheat, 0.005);
  EXPECT_NEAR(std::stod(row[4]), subcooling, 0.005);
  const std::vector<std::string> tail = {
      "",
      " Effectiveness of the llsl heat exchanger = 0.00",
      "",
      " Saturation temperature drop in the suction line   (K) =   0.5",
      " Saturation temperature drop in the discharge line (K) =   0.5",
      "",
      " Parasitic powers (kW): indoor fan  = 0.300      outdoor fan  = 0.500",
      " " + blanks(23) + "controls    = 0.050",
      "",
      "",
  };
  for (std::size_t i = 0; i < tail.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[head.size() + 1 + i], tail[i]);
  }
  // Simulate mode with the LMTDs imposed: the results section holds the UA row only.
  const std::size_t results =
      index_of(lines, " ----------------------------HEAT EXCHANGERS RESULTS" + dashes(26));
  ASSERT_LT(results + 3, lines.size());
  EXPECT_EQ(lines[results - 1], " ");
  EXPECT_EQ(lines[results + 2], " " + blanks(35) + "             Evaporator       Condenser");
  EXPECT_EQ(lines[results + 3].substr(0, 45),
            " UA                                 (kW/K) = ");
  EXPECT_EQ(lines.size(), results + 4);
}

TEST_F(SingleStageReports, EnglishReportIsTheSiOneConverted) {
  const auto si = report("VRNREP_SIK.txt");
  const auto eng = report("VRNREP_ENG.txt");
  // Input data: capacity 10 kW / 0.29307106 = 34.121 kBtu/h; fluid temperatures (T - 273.15)
  // x 9/5 + 32; LMTDs x 1.8; line drops 0.5 K x 1.8.
  for (const std::string& line :
       {std::string(" System cooling capacity (kBtu/h)   =34.121"),
        exchanger_row("      HTF inlet temperature            (F) = ", " 53.60", " 86.00"),
        exchanger_row("      HTF outlet temperature           (F) = ", " 44.60", " 95.00"),
        exchanger_row("      LMTD                             (F) = ", " 10.80", " 14.40"),
        exchanger_row("      Saturation pressure drop       (psi) = ", "  0.0", "  0.0"),
        std::string(" Saturation temperature drop in the suction line   (F) =   0.9"),
        std::string(" Saturation temperature drop in the discharge line (F) =   0.9")}) {
    SCOPED_TRACE(line);
    EXPECT_LT(index_of(eng, line), eng.size());
  }
  // Every state row: F from K, psi from kPa, Btu/lb from kJ/kg, to the printed digits.
  const auto rows_si = state_rows(si);
  const auto rows_eng = state_rows(eng);
  ASSERT_EQ(rows_si.size(), 11U);
  ASSERT_EQ(rows_eng.size(), rows_si.size());
  for (std::size_t i = 0; i < rows_si.size(); ++i) {
    SCOPED_TRACE(rows_si[i].state);
    EXPECT_EQ(rows_eng[i].state, rows_si[i].state);
    EXPECT_NEAR(rows_eng[i].t, (rows_si[i].t - 273.15) * 1.8 + 32.0, 0.1 + 0.05 * 1.8);
    EXPECT_NEAR(rows_eng[i].p, rows_si[i].p / 6.894757, 0.05 + 0.05 / 6.89);
    EXPECT_NEAR(rows_eng[i].h, rows_si[i].h * 0.42993, 0.05 + 0.05 * 0.43);
    // And the SI rows are the result arrays.
    EXPECT_NEAR(rows_si[i].t, run_->results.temperature[i], 0.05);
    EXPECT_NEAR(rows_si[i].p, run_->results.pressure[i], 0.05);
    EXPECT_NEAR(rows_si[i].h, run_->results.enthalpy[i], 0.05);
  }
  // The computed UA: kBtu/(h F) = kW/K / 0.5275278687477112.
  const auto ua_si = tokens(si.back());
  const auto ua_eng = tokens(eng.back());
  ASSERT_EQ(ua_si.size(), 5U);
  ASSERT_EQ(ua_eng.size(), 6U);  // "kBtu/(h F)" holds a blank
  EXPECT_EQ(eng.back().substr(0, 45), " UA                           (kBtu/(h F)) = ");
  EXPECT_NEAR(std::stod(ua_eng[4]), std::stod(ua_si[3]) / 0.5275278687477112, 0.0025);
  EXPECT_NEAR(std::stod(ua_eng[5]), std::stod(ua_si[4]) / 0.5275278687477112, 0.0025);
}

TEST_F(SingleStageReports, KelvinAndCelsiusDifferInTemperaturesOnly) {
  const auto k = report("VRNREP_SIK.txt");
  const auto c = report("VRNREP_SIC.txt");
  ASSERT_EQ(k.size(), c.size());
  int temperatures = 0;
  for (std::size_t i = 0; i < k.size(); ++i) {
    SCOPED_TRACE(k[i]);
    if (k[i] == c[i]) continue;
    const auto tk = tokens(k[i]);
    const auto tc = tokens(c[i]);
    ASSERT_EQ(tk.size(), tc.size());
    for (std::size_t j = 0; j < tk.size(); ++j) {
      if (tk[j] == tc[j]) continue;
      double vk = 0, vc = 0;
      if (numeric(tk[j], vk) && numeric(tc[j], vc)) {
        EXPECT_NEAR(vk - vc, 273.15, 0.051);
        ++temperatures;
        continue;
      }
      std::string swapped = tk[j];
      for (char& ch : swapped) {
        if (ch == 'K') ch = 'C';
      }
      EXPECT_EQ(swapped, tc[j]);
    }
  }
  // Four fluid temperatures and the eleven states at least.
  EXPECT_GE(temperatures, 15);
}

// Rating mode on a solved run: the molar states put back from the result arrays (pure
// refrigerant), the exchanger records set by hand, one report written directly. Gives the
// exchanger results' rows after their column header and the SI mass flows of the report.
struct RatingReport {
  std::vector<std::string> rows;
  double evaporator_flow = 0.0;  // kg/s
  double total_flow = 0.0;
};
RatingReport write_rating_report(const RunOutcome& run, const fs::path& base,
                                 std::int32_t unit_flag) {
  const double m = cycle_arguments.molar_mass;
  const auto& r = run.results;
  auto& sp = state_point_arrays;
  for (std::size_t i = 0; i < 11; ++i) {
    sp.temperature[i] = r.temperature[i];
    sp.pressure[i] = r.pressure[i];
    sp.enthalpy[i] = r.enthalpy[i] * m;
    sp.volume[i] = r.specific_volume[i] * m;
    sp.entropy[i] = r.entropy[i] * m;
  }
  auto& op = hx_operation;
  auto& geo = hx_geometry;
  op.ua_run_mode = 2;
  op.evaporator_ua = 2.5;
  op.condenser_ua = 1.75;
  op.evaporator_lmtd = 6.25;
  op.condenser_lmtd = 7.5;
  geo.evaporator_thermal_resistance = 0.125;
  geo.condenser_thermal_resistance = 0.0625;
  geo.evaporator_tube_diameter = 0.01;
  geo.condenser_tube_diameter = 0.008;
  geo.evaporator_circuits = 4.0;
  geo.condenser_circuits = 2.0;
  compressor_map_data.optimise_tube_diameters = kCycleTrue;
  compressor_map_data.optimise_evaporator_circuits = kCycleTrue;
  // The flows of the SI report, as the run's record keeps them.
  RatingReport out;
  out.evaporator_flow = cycle_arguments.evaporator_mass_flow;
  out.total_flow = cycle_arguments.refrigerant_mass_flow;
  CycleArguments copy = cycle_arguments;
  copy.unit_flag = unit_flag;
  StateTableArguments a = state_table_arguments(copy);
  WRITE_CYCLE_REPORT(a);
  op.ua_run_mode = 0;
  compressor_map_data.optimise_tube_diameters = kCycleFalse;
  compressor_map_data.optimise_evaporator_circuits = kCycleFalse;
  const char* names[] = {"VRNREP_ENG.txt", "VRNREP_SIC.txt", "VRNREP_SIK.txt"};
  const auto lines = lines_of(base / names[unit_flag]);
  const std::size_t at =
      index_of(lines, " ----------------------------HEAT EXCHANGERS RESULTS" + dashes(26));
  EXPECT_LT(at, lines.size());
  out.rows.assign(lines.begin() + static_cast<std::ptrdiff_t>(std::min(at + 3, lines.size())),
                  lines.end());
  return out;
}

// The mass fluxes of the rating geometry above: evaporator 4 circuits of 10 mm, condenser 2 of
// 8 mm.
double evaporator_flux(double kg_per_s) {
  return kg_per_s / (0.7853981256484985 * 0.01 * 0.01) / 4.0;
}
double condenser_flux(double kg_per_s) {
  return kg_per_s / (0.7853981256484985 * 0.008 * 0.008) / 2.0;
}

// The last two numbers of a row.
double value(const std::string& line, std::size_t from_end) {
  const auto t = tokens(line);
  return std::stod(t[t.size() - from_end]);
}

using RatingResults = SingleStageReports;

TEST_F(RatingResults, RowsFollowTheFormatsInBothSystems) {
  const RatingReport si_report = write_rating_report(*run_, base_->path(), 2);
  const RatingReport eng_report = write_rating_report(*run_, base_->path(), 0);
  const auto& si = si_report.rows;
  const auto& eng = eng_report.rows;
  ASSERT_GT(si_report.evaporator_flow, 0.0);
  // Single stage: the evaporator and the condenser carry the same flow.
  EXPECT_EQ(si_report.total_flow, si_report.evaporator_flow);
  const double g_evap = evaporator_flux(si_report.evaporator_flow);
  const double g_cond = condenser_flux(si_report.total_flow);
  const auto& p = run_->results.pressure;
  ASSERT_EQ(si.size(), 8U);
  ASSERT_EQ(eng.size(), 8U);
  struct Row {
    std::string head;
    double evaporator, condenser, tolerance;
  };
  const std::vector<Row> si_rows = {
      {" Refrigerant mass flux         (kg/(m^2 s) = ", g_evap, g_cond, 0.05},
      {" LMTD                                  (K) = ", 6.25, 7.5, 0.005},
      {" UA                                 (kW/K) = ", 2.5, 1.75, 0.0005},
      {" Ref.-side therm. resistance        (K/kW) = ", 0.125, 0.0625, 0.00051},
      {" Saturation pressure drop            (kPa) = ", p[8] - p[10], p[3] - p[6], 0.05},
  };
  const std::vector<Row> eng_rows = {
      {" Refrigerant mass flux         (lb(ft^2 h) = ", g_evap * 737.338134765625,
       g_cond * 737.338134765625, 0.05 + g_cond * 1e-5},
      {" LMTD                                  (F) = ", 6.25 * 1.8, 7.5 * 1.8, 0.005},
      {" UA                           (kBtu/(h F)) = ", 2.5 / 0.5275278687477112,
       1.75 / 0.5275278687477112, 0.0005},
      {" Ref.-side therm. resistance  ((F h)/kBtu) = ", 0.125 * 0.5275279879570007,
       0.0625 * 0.5275279879570007, 0.00051},
      {" Saturation pressure drop            (psi) = ", (p[8] - p[10]) / 6.894757,
       (p[3] - p[6]) / 6.894757, 0.05},
  };
  for (const auto& [lines, table] :
       {std::pair{&si, &si_rows}, std::pair{&eng, &eng_rows}}) {
    for (std::size_t i = 0; i < table->size(); ++i) {
      const Row& row = (*table)[i];
      const std::string& line = (*lines)[i];
      SCOPED_TRACE(line);
      EXPECT_EQ(line.substr(0, row.head.size()), row.head);
      EXPECT_NEAR(value(line, 2), row.evaporator, row.tolerance);
      EXPECT_NEAR(value(line, 1), row.condenser, row.tolerance);
    }
  }
  EXPECT_EQ(si[5], "      Evaporator tube diameter               (m) = " + blanks(7) + "0.01000");
  EXPECT_EQ(si[6], "      Condenser tube diameter                (m) = " + blanks(7) + "0.00800");
  EXPECT_EQ(eng[5], "      Evaporator tube diameter              (in) = " + blanks(7) + "0.39370");
  EXPECT_EQ(eng[6], "      Condenser tube diameter               (in) = " + blanks(7) + "0.31496");
  const std::string circuits = " Number of refrigerant circuits" + blanks(10) + "  = " + blanks(5) +
                               "    4.000" + blanks(7) + "    2.000";
  EXPECT_EQ(si[7], circuits);
  EXPECT_EQ(eng[7], circuits);
}

TEST_F(RatingResults, BaseLengthsOutsideTheTextAreClamped) {
  // The whole field: its trailing blanks are no part of the folder. Negative: no folder, the
  // report goes to the current one (here the base folder itself).
  const std::int32_t saved = run_paths.base_directory_length;
  const fs::path cwd = fs::current_path();
  const fs::path in_base = base_->path() / "VRNREP_SIC.txt";
  for (const auto& [length, path] :
       {std::pair{240, in_base.string()}, std::pair{-3, std::string("VRNREP_SIC.txt")}}) {
    SCOPED_TRACE(length);
    fs::remove(in_base);
    fs::current_path(base_->path());
    run_paths.base_directory_length = length;
    const RatingReport report = write_rating_report(*run_, base_->path(), 1);
    run_paths.base_directory_length = saved;
    fs::current_path(cwd);
    EXPECT_EQ(report.rows.size(), 8U);
    EXPECT_EQ(report_unit_labels.report_path.view(), path);
  }
}

// ---- the economizer cycle -----------------------------------------------------------------

TEST(EconomizerReport, HeadInputDataAndMassFlows) {
  const BaseFolder base("vapron_report");
  const RunOutcome run = run_example("r134a_economizer_si_k.req", base.path());
  ASSERT_FALSE(std::isnan(run.results.temperature[0]));
  for (const char* name : kRunFiles) EXPECT_TRUE(fs::is_regular_file(base.path() / name)) << name;
  const auto lines = lines_of(base.path() / "VRNREP_SIK.txt");
  std::vector<std::string> head =
      example_head("R134a economizer cycle, one flash tank", "Two-Stage Economizer Cycle");
  const std::vector<std::string> input = {
      " System cooling capacity (kW)            = 10.00",
      "",
      " Compressor:",
      "      Isentropic efficiency 1st stage  =  0.700",
      "      Isentropic efficiency 2nd stage  =  0.700",
      "      Volumetric efficiency            =  0.900",
      "      Electric motor efficiency        =  0.900",
      "",
  };
  head.insert(head.end(), input.begin(), input.end());
  expect_lines(lines, head);
  // Multi-stage cycles have no llsl line: two empty lines before the line drops.
  const std::size_t drops = index_of(
      lines, " Saturation temperature drop in the suction line   (K) =   0.5");
  ASSERT_LT(drops, lines.size());
  EXPECT_EQ(lines[drops - 1], "");
  EXPECT_EQ(lines[drops - 2], "");
  // The evaporator's mass flux from its own flow, the condenser's from the total, both from
  // kg/s in every report.
  for (std::int32_t unit_flag : {2, 0}) {
    SCOPED_TRACE(unit_flag);
    const RatingReport report = write_rating_report(run, base.path(), unit_flag);
    EXPECT_GT(report.total_flow, report.evaporator_flow * 1.01);
    const double scale = unit_flag == 0 ? 737.338134765625 : 1.0;
    ASSERT_FALSE(report.rows.empty());
    EXPECT_NEAR(value(report.rows[0], 2), evaporator_flux(report.evaporator_flow) * scale, 0.051);
    EXPECT_NEAR(value(report.rows[0], 1), condenser_flux(report.total_flow) * scale, 0.051);
  }
}

TEST(EconomizerReport, SecondPressureFromOneToTwoKpaIsRefused) {
  const BaseFolder base("vapron_report");
  static double p2 = 0.0;
  for (double value : {1.0, 1.5, 1.999}) {
    SCOPED_TRACE(value);
    p2 = value;
    const RunOutcome run = run_example("r134a_economizer_si_k.req", base.path(),
                                       [](Request& r) { r.inputs.intermediate_pressure_2 = p2; });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(std::isnan(run.results.temperature[0]));  // no pass ran
    EXPECT_TRUE(log_has(base.path(), " ierr = 6 ", "intermediate_pressure_2"));
  }
}

// ---- unit systems and failures ------------------------------------------------------------

TEST(CycleReportRuns, EveryUnitSystemWritesAllSixFiles) {
  for (const char* example : {"r134a_single_stage_ip.req", "r134a_single_stage_si_c.req",
                              "r134a_single_stage_si_k.req"}) {
    SCOPED_TRACE(example);
    const BaseFolder base("vapron_report");
    const RunOutcome run = run_example(example, base.path());
    ASSERT_FALSE(std::isnan(run.results.temperature[0]));
    for (const char* name : kRunFiles) {
      EXPECT_TRUE(fs::is_regular_file(base.path() / name)) << name;
      EXPECT_GT(fs::file_size(base.path() / name), 0U) << name;
    }
  }
}

TEST(CycleReportRuns, AReportThatCannotBeWrittenIsALoggedError) {
  const BaseFolder base("vapron_report");
  // A folder where a report would go: the file cannot be created, whoever runs the test.
  fs::create_directory(base.path() / "VRNREP_SIC.txt");
  const RunOutcome run = run_example("r134a_single_stage_si_k.req", base.path());
  ASSERT_FALSE(std::isnan(run.results.temperature[0]));
  EXPECT_NEAR(run.results.temperature[10] - run.results.temperature[9], 5.0, 0.01);
  EXPECT_TRUE(fs::is_directory(base.path() / "VRNREP_SIC.txt"));
  for (const char* name : {"VRNREP_SIK.txt", "VRNREP_ENG.txt", "SPREAD2.txt", "line_SIC.txt"}) {
    EXPECT_TRUE(fs::is_regular_file(base.path() / name)) << name;
  }
  EXPECT_TRUE(log_has(base.path(), " ierr = 1 [WRITE_CYCLE_REPORT error 1]", "VRNREP_SIC.txt"));
}

TEST(CycleReportLabels, UnitTextsKeepTheOtherSystemsFields) {
  compressor_map_data.hx_configuration_evaporator = 2;
  compressor_map_data.hx_configuration_condenser = 3;
  SET_REPORT_UNIT_LABELS(0);
  compressor_map_data.hx_configuration_evaporator = 7;  // unknown: keeps "Parallel"
  SET_REPORT_UNIT_LABELS(1);
  const ReportUnitLabels& u = report_unit_labels;
  EXPECT_EQ(u.english_mass_flux.full(), "lb(ft^2 h)");
  EXPECT_EQ(u.si_mass_flux.full(), "kg/(m^2 s)");
  EXPECT_EQ(u.si_conductance.full(), "kW/C");
  EXPECT_EQ(u.specific_entropy.full(), "kJ/(kg C) ");
  EXPECT_EQ(u.heat_flow.full(), "kW    ");
  EXPECT_EQ(u.evaporator_flow_arrangement.full(), "Parallel");
  EXPECT_EQ(u.condenser_flow_arrangement.full(), "   Cross");
  SET_REPORT_UNIT_LABELS(2);
  EXPECT_EQ(u.si_resistance.full(), "K/kW");
  EXPECT_EQ(u.temperature.full(), "K");
  compressor_map_data.hx_configuration_evaporator = 3;
}

}  // namespace
}  // namespace vapron
