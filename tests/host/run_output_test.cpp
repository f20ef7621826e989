#include "host/run_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vapron::host {
namespace {

struct CommandCase {
  std::vector<std::string_view> args;
  std::string error;  // a part of the refusal; empty: accepted
  std::string request;
  std::string base;
  bool stop_given;
  double stop_after;
};

TEST(RunOutput, CommandLineAcceptsTheOptionsAndRefusesTheRest) {
  const CommandCase cases[] = {
      {{"r.req"}, "", "r.req", "", false, 0.0},
      {{"--base", "/runs/a", "--stop-after", "2.5", "r.req"}, "", "r.req", "/runs/a", true, 2.5},
      {{"r.req", "--stop-after", "0"}, "", "r.req", "", true, 0.0},
      {{}, "no request file", "", "", false, 0.0},
      {{"--base", "/runs/a"}, "no request file", "", "", false, 0.0},
      {{"--frob", "r.req"}, "unknown option \"--frob\"", "", "", false, 0.0},
      {{"r.req", "--stop-after"}, "--stop-after needs a value", "", "", false, 0.0},
      {{"r.req", "--base"}, "--base needs a value", "", "", false, 0.0},
      {{"--base", "", "r.req"}, "--base needs a folder", "", "", false, 0.0},
      {{"--stop-after", "-1", "r.req"}, "seconds of 0 or more", "", "", false, 0.0},
      {{"--stop-after", "abc", "r.req"}, "seconds of 0 or more", "", "", false, 0.0},
      {{"--stop-after", "inf", "r.req"}, "seconds of 0 or more", "", "", false, 0.0},
      {{"--stop-after", "2s", "r.req"}, "seconds of 0 or more", "", "", false, 0.0},
      {{"a.req", "b.req"}, "more than one request file", "", "", false, 0.0},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : std::string(c.args.front()));
    const CommandLine line = parse_command_line(c.args);
    EXPECT_FALSE(line.help);
    if (!c.error.empty()) {
      EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
      continue;
    }
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.request, c.request);
    EXPECT_EQ(line.base, c.base);
    EXPECT_EQ(line.stop_after_given, c.stop_given);
    EXPECT_EQ(line.stop_after, c.stop_after);
  }
  EXPECT_TRUE(parse_command_line({"r.req", "--help"}).help);
  EXPECT_TRUE(parse_command_line({"-h"}).help);
  EXPECT_NE(usage_text().find("Exit status"), std::string::npos);
}

TEST(RunOutput, BaseFolderComesFromTheOptionThenTheRequestThenTheProject) {
  Request request;
  CommandLine command;
  EXPECT_EQ(choose_base(command, request, "/project"), "/project");
  request.texts.base_directory = "/from/request";
  EXPECT_EQ(choose_base(command, request, "/project"), "/from/request");
  command.base = "/from/option";
  EXPECT_EQ(choose_base(command, request, "/project"), "/from/option");
}

template <std::size_t N>
std::string text_of(const std::array<char, N>& b) {
  return std::string(b.data(), N);
}

TEST(RunOutput, HostTextsArePaddedWithBlanksAndCarryTheirLengths) {
  RequestTexts texts;
  texts.fluid_files[0] = "r134a.fld";
  texts.fluid_files[1] = "propane.fld";
  texts.name_lengths[1] = 7;  // given: kept
  texts.refrigerant_label = "R134a";
  texts.note_text = "note";
  CycleOptions options{};
  options.note_text_length = 2;  // given: kept
  HostTextBuffers b;
  std::string error;
  ASSERT_TRUE(fill_host_texts(texts, "/base/dir", b, options, error)) << error;
  EXPECT_EQ(text_of(b.component_file_names[0]), "r134a.fld" + std::string(71, ' '));
  EXPECT_EQ(text_of(b.component_file_names[4]), std::string(80, ' '));
  EXPECT_EQ(text_of(b.base_directory), "/base/dir" + std::string(231, ' '));
  EXPECT_EQ(text_of(b.note_text), "note" + std::string(236, ' '));
  EXPECT_EQ(b.name_lengths[0], 9);
  EXPECT_EQ(b.name_lengths[1], 7);
  EXPECT_EQ(b.name_lengths[2], 0);
  EXPECT_EQ(options.base_directory_length, 9);
  EXPECT_EQ(options.refrigerant_label_length, 5);
  EXPECT_EQ(options.note_text_length, 2);
  EXPECT_EQ(options.report_title_length, 0);

  EXPECT_TRUE(fill_host_texts(texts, std::string(240, 'a'), b, options, error));
  EXPECT_FALSE(fill_host_texts(texts, std::string(241, 'a'), b, options, error));
  EXPECT_NE(error.find("longer than 240"), std::string::npos) << error;
}

struct StatusCase {
  std::int32_t in, out, basis;
  bool log_error;
  int exit;
  std::string meaning;
};

TEST(RunOutput, StatusWordAndExitRule) {
  const StatusCase cases[] = {
      {1, 0, 2, false, kExitResults, "clear of the critical region, or failed"},
      {1, 0, 2, true, kExitRunFailed, "clear of the critical region, or failed"},
      {1, 1, 3, false, kExitRunFailed, "near the critical region"},
      {1, 2, 1, false, kExitRunFailed, "above the critical region"},
      // No check on a gas cooler: 1 comes back for a complete run, 0 only after a failure.
      {1, 1, 5, false, kExitResults, "the value passed in"},
      {1, 0, 4, false, kExitRunFailed, "failed set-up or input"},
      {1, 1, 4, true, kExitRunFailed, "the value passed in"},
      {7, 7, 2, false, kExitResults, "the value passed in"},
      {7, 2, 2, false, kExitResults, "the value passed in"},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.in) + " -> " + std::to_string(c.out) + " basis " +
                 std::to_string(c.basis));
    EXPECT_EQ(exit_status(c.in, c.out, c.basis, c.log_error), c.exit);
    const std::string text = status_text(c.in, c.out, c.basis);
    EXPECT_EQ(text.rfind("status " + std::to_string(c.out) + ": ", 0), 0u) << text;
    EXPECT_NE(text.find(c.meaning), std::string::npos) << text;
  }
}

TEST(RunOutput, StateTableShowsPointsAndOnlyTheUsedExtraStates) {
  RunResults r;
  r.temperature[0] = 278.15;
  r.pressure[0] = 349.9;
  r.enthalpy[0] = 401.5;
  r.entropy[0] = 1.7245;
  r.specific_volume[0] = 0.058;
  r.temperature[13] = 300.5;  // extra state 3
  const std::string single = state_table_text(r, false);
  const std::size_t row = single.find("1 compressor suction");
  ASSERT_NE(row, std::string::npos) << single;
  const std::string line = single.substr(row, single.find('\n', row) - row);
  // G14.6 fields, in the order T, p, h, s, v.
  const std::size_t t = line.find("278.150"), p = line.find("349.900"),
                    h = line.find("401.500"), s = line.find("1.72450"),
                    v = line.find("0.580000E-01");
  ASSERT_NE(v, std::string::npos) << line;
  EXPECT_TRUE(t < p && p < h && h < s && s < v) << line;
  EXPECT_NE(single.find("11 evaporator outlet"), std::string::npos);
  EXPECT_EQ(single.find("extra"), std::string::npos);

  const std::string multi = state_table_text(r, true);
  EXPECT_NE(multi.find("extra 3"), std::string::npos) << multi;
  EXPECT_NE(multi.find("300.500"), std::string::npos);
  EXPECT_EQ(multi.find("extra 1 "), std::string::npos);
  EXPECT_EQ(multi.find("extra 12"), std::string::npos);
}

std::string line_with(const std::string& text, std::string_view label) {
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return {};
  return text.substr(at, text.find('\n', at) - at);
}

TEST(RunOutput, PerformanceAndSummaryFiguresStandByTheirLabels) {
  CycleArguments args;
  for (std::size_t k = 0; k < 10; ++k) args.performance_table[k] = 1.0 + static_cast<double>(k);
  args.performance_table[10] = 99.0;  // not shown
  args.performance_objective = 4.25;
  args.refrigerant_mass_flow = 0.0625;
  const std::string perf = performance_text(args);
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"evaporator mass flow, kg/s", "1.00000"},
      {"volume flow at compressor inlet, L/s", "2.00000"},
      {"compressor power, kW", "3.00000"},
      {"total power, kW", "4.00000"},
      {"total evaporator load, kW", "5.00000"},
      {"net cooling capacity, kW", "6.00000"},
      {"system COP", "7.00000"},
      {"condenser heat, kW", "8.00000"},
      {"total condenser load, kW", "9.00000"},
      {"heating COP", "10.0000"},
      {"cycle COP", "4.25000"},
      {"refrigerant mass flow, kg/s", "0.625000E-01"},
  };
  for (const auto& [label, value] : rows) {
    SCOPED_TRACE(std::string(label));
    EXPECT_NE(line_with(perf, label).find(value), std::string::npos) << perf;
  }
  EXPECT_EQ(perf.find("99.0"), std::string::npos);

  std::array<double, 10> summary{};
  summary[0] = 350.0;
  summary[9] = 0.5;
  const std::string hx = hx_summary_text(summary);
  EXPECT_NE(line_with(hx, "condenser mass flux").find("350.000"), std::string::npos) << hx;
  EXPECT_NE(line_with(hx, "evaporator glide, K").find("0.500000"), std::string::npos) << hx;
  EXPECT_NE(line_with(hx, "evaporator dp reference").find("0.00000"), std::string::npos) << hx;
}

class RunFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("vapron_run_output_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  void write(std::string_view name, std::string_view content) {
    std::ofstream(folder_ / name, std::ios::binary) << content;
  }
  std::filesystem::path folder_;
};

TEST_F(RunFolder, LogLinesAndTheirErrorLine) {
  write("KVLOG.TXT", " first\r\n ierr = 117 [SETUP error 117] file not found\r\n");
  const std::vector<std::string> lines = read_lines(folder_ / "KVLOG.TXT");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], " first");
  EXPECT_TRUE(has_error_line(lines));
  EXPECT_FALSE(has_error_line({" warning only", "ierr=3"}));
  EXPECT_EQ(log_text(lines), "log:\n   first\n   ierr = 117 [SETUP error 117] file not found\n");
  EXPECT_EQ(log_text({}), "");
  EXPECT_TRUE(read_lines(folder_ / "missing.txt").empty());
}

TEST_F(RunFolder, OnlyTheRunFilesWrittenSinceTheSnapshotAreListed) {
  const auto an_hour_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  for (std::string_view name : {"DPD.dat", "DUA.dat", "VRNREP_SIK.txt"}) {
    write(name, "old");
    std::filesystem::last_write_time(folder_ / name, an_hour_ago);
  }
  const RunFileTimes before = run_file_times(folder_);
  EXPECT_TRUE(before.written[7].has_value());  // DPD.dat
  EXPECT_FALSE(before.written[0].has_value());  // KVLOG.TXT
  write("KVLOG.TXT", "new");  // created
  write("SPREAD2.txt", "new");
  // Rewritten but stamped before the snapshot, as a coarse file-system clock can do.
  write("DUA.dat", "rewritten");
  std::filesystem::last_write_time(folder_ / "DUA.dat", an_hour_ago + std::chrono::seconds(1));
  std::filesystem::remove(folder_ / "VRNREP_SIK.txt");
  write("other.txt", "new");
  EXPECT_EQ(files_written_since(folder_, before),
            (std::vector<std::string>{"KVLOG.TXT", "SPREAD2.txt", "DUA.dat"}));
  EXPECT_TRUE(files_written_since(folder_ / "none", run_file_times(folder_ / "none")).empty());
}

}  // namespace
}  // namespace vapron::host
