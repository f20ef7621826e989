// The simulation entry: the run order and its early exits, the log, the stop request, the
// design files and the summary, and the C entry the host calls.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cycle/api.h"
#include "cycle/records.h"
#include "exports/exports.h"
#include "platform/file_units.h"
#include "tests/cycle/cycle_fixtures.h"

namespace vapron {
namespace {

namespace fs = std::filesystem;

constexpr double kUntouched = 7.25;  // sentinel of the host's arrays

using cycle_test::HostTexts;
using cycle_test::pad;

// Calls the entry once per open attempt of a file whose path ends with `suffix`.
std::string g_observed_suffix;
std::function<void()> g_on_open;
void observe(std::string_view path, bool) {
  if (g_on_open && path.size() >= g_observed_suffix.size() &&
      path.substr(path.size() - g_observed_suffix.size()) == g_observed_suffix) {
    g_on_open();
  }
}

class SimulationEntry : public ::testing::Test {
 protected:
  cycle_test::EntryCall entry{"vapron_entry"};
  const fs::path& dir = entry.dir();
  HostTexts& texts = entry.texts;
  CycleOptions& options = entry.options;
  CycleInputs& inputs = entry.inputs;
  std::int32_t& status = entry.status;
  std::array<std::array<double, kCycleResultSlots>, 5>& arrays = entry.arrays;
  std::array<double, 10>& summary = entry.summary;

  void SetUp() override {
    entry.reset();
    texts.title = pad("entry test", 80);
    for (auto& a : arrays) a.fill(kUntouched);
    summary.fill(kUntouched);
    cycle_arguments.final_pass = kCycleFalse;
  }
  void TearDown() override {
    platform::set_open_observer(nullptr);
    g_on_open = nullptr;
    stop_request.stop_flag.store(0);
  }

  void set_fluid(const std::string& name) { texts.set_fluid(name); }
  CycleResultArrays results() { return entry.results(); }
  void run() { entry.run(); }
  // Stops the run as soon as a file ending with `suffix` is opened.
  void on_open(const std::string& suffix, std::function<void()> action) {
    g_observed_suffix = suffix;
    g_on_open = std::move(action);
    platform::set_open_observer(observe);
  }

  std::vector<std::string> log_lines() const {
    std::ifstream in(dir / "KVLOG.TXT");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  bool log_has(const std::string& fragment) const {
    for (const std::string& l : log_lines()) {
      if (l.rfind(" ierr = ", 0) == 0 && l.find(fragment) != std::string::npos) return true;
    }
    return false;
  }
  bool arrays_untouched() const {
    for (const auto& a : arrays) {
      for (double v : a) {
        if (v != kUntouched) return false;
      }
    }
    return true;
  }
  bool final_pass_ran() const { return cycle_arguments.final_pass == kCycleTrue; }
  void write_file(const std::string& name, const std::string& text) const {
    std::ofstream(dir / name) << text;
  }
};

TEST_F(SimulationEntry, CleanRunLeavesAnEmptyLogAndReachesTheFinalPass) {
  cycle_test::matched_request(options, inputs);
  run();
  ASSERT_TRUE(fs::exists(dir / "KVLOG.TXT"));
  EXPECT_TRUE(log_lines().empty());
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(final_pass_ran());
  // The matching moved the start values (fluid outlet less 20 K, fluid inlet plus 20 K) to
  // temperatures the fluids can serve.
  const double te = cycle_arguments.evaporating_temperature;
  const double tc = cycle_arguments.condensing_temperature;
  EXPECT_LT(te, inputs.evaporator_htf_outlet_temperature);
  EXPECT_GT(std::abs(te - (inputs.evaporator_htf_outlet_temperature - 20.0)), 0.5);
  EXPECT_GT(tc, inputs.condenser_htf_inlet_temperature);
  EXPECT_GT(std::abs(tc - (inputs.condenser_htf_inlet_temperature + 20.0)), 0.5);
  EXPECT_EQ(run_paths.version_text.view(), "1.0");
  // R134a: published critical temperature 374.21 K.
  EXPECT_NEAR(critical_point_data.critical_temperature, 374.21, 0.01);
}

TEST_F(SimulationEntry, StopRequestsAreHonouredOnlyForTheValueOne) {
  // A request made before the call is cleared by it.
  DETECTSUB(1);
  run();
  EXPECT_TRUE(final_pass_ran());
  EXPECT_EQ(stop_request.stop_flag.load(), 0);

  struct Case {
    std::int32_t flag;
    bool finishes;
  };
  for (const Case c : {Case{2, true}, Case{0, true}, Case{1, false}}) {
    SCOPED_TRACE(c.flag);
    cycle_arguments.final_pass = kCycleFalse;
    for (auto& a : arrays) a.fill(kUntouched);
    summary.fill(kUntouched);
    status = 0;
    // Sent while the run creates its log.
    on_open("KVLOG.TXT", [&] { DETECTSUB(c.flag); });
    run();
    EXPECT_EQ(stop_request.stop_flag.load(), c.flag);
    EXPECT_EQ(final_pass_ran(), c.finishes);
    EXPECT_EQ(arrays_untouched(), !c.finishes);
    EXPECT_EQ(summary[8] == kUntouched, !c.finishes);
    EXPECT_EQ(status, c.finishes ? 0 : kCycleStatusStopped);
  }
}

TEST_F(SimulationEntry, AStopAtAnyStageMarksTheRunStoppedAndHandsOverNothing) {
  // Stopped while the fluid file is read: before the near-critical check, whose asked-for
  // status 1 would otherwise come back as "near the critical region".
  cycle_test::matched_request(options, inputs);
  status = 1;
  on_open("r134a.fld", [] { DETECTSUB(1); });
  run();
  EXPECT_EQ(status, kCycleStatusStopped);
  EXPECT_TRUE(arrays_untouched());
  EXPECT_FALSE(final_pass_ran());
  TearDown();

  // Stopped from another thread at some moment of the run: the run either completed before
  // the request, with its figures, or it is stopped with the host's arrays as they were. The
  // delays count from the opening of the run's log, so that the request cannot come before
  // the run clears the last one; with no delay the run waits at its log until the other
  // thread has sent the request, so that one request surely lands however busy the machine.
  int stopped = 0;
  for (const int delay_us : {0, 500, 2000, 5000, 10000, 20000, 40000, 80000}) {
    SCOPED_TRACE(delay_us);
    SetUp();
    cycle_test::matched_request(options, inputs);
    status = 1;
    std::atomic<bool> log_opened{false}, sent{false};
    const auto wait_for = [](const std::atomic<bool>& flag) {
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!flag.load() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::yield();
    };
    on_open("KVLOG.TXT", [&] {
      log_opened.store(true);
      if (delay_us == 0) wait_for(sent);
    });
    std::thread stopper([&] {
      wait_for(log_opened);
      std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
      DETECTSUB(1);
      sent.store(true);
    });
    run();
    stopper.join();
    if (delay_us == 0) EXPECT_EQ(status, kCycleStatusStopped);
    if (status == kCycleStatusStopped) {
      ++stopped;
      EXPECT_TRUE(arrays_untouched());
      EXPECT_EQ(summary[8], kUntouched);
      EXPECT_NE(pass_flags.final_pass_done, kCycleTrue);
      EXPECT_FALSE(fs::exists(dir / "VRNREP_SIK.txt"));
    } else {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(pass_flags.final_pass_done, kCycleTrue);
      EXPECT_FALSE(arrays_untouched());
      // Point 1 of the matched chiller: 281.09 K in the README's table of this example.
      EXPECT_NEAR(arrays[0][0], 281.1, 0.1);
    }
    TearDown();
  }
  // At least the request sent while the run waits at its log lands in it.
  EXPECT_GT(stopped, 0);
}

TEST_F(SimulationEntry, AStopThePassRaisesAfterAFailureIsNoHostStop) {
  // An assigned flash-tank pressure above the condensing pressure aborts the solver; the pass
  // logs it and ends the run through the stop flag.
  cycle_test::matched_request(options, inputs);
  options.economizer_stages = 2;
  options.intermediate_pressure_search = 0;
  inputs.intermediate_pressure_1 = 3000.0;  // kPa, above the condensing pressure
  for (double* e : {&inputs.stage_isentropic_efficiency_1, &inputs.stage_isentropic_efficiency_2,
                    &inputs.stage_isentropic_efficiency_3, &inputs.stage_isentropic_efficiency_4})
    *e = 0.7;
  inputs.stage_volumetric_efficiency_1 = 0.9;
  inputs.stage_volumetric_efficiency_3 = 0.9;
  inputs.stage_motor_efficiency_1 = 0.9;
  inputs.stage_motor_efficiency_3 = 0.9;
  status = 1;
  run();
  EXPECT_EQ(run_abort.aborted, kCycleTrue);
  EXPECT_EQ(status, 0);  // the check's result, not a stop
  EXPECT_TRUE(arrays_untouched());
  EXPECT_FALSE(final_pass_ran());
  const std::vector<std::string> lines = log_lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      " The assigned intermediate pressure is too high."),
            lines.end());
}

TEST_F(SimulationEntry, GasCoolerBasesSkipTheNearCriticalCheckAndKeepTheirPressure) {
  cycle_test::matched_request(options, inputs);
  set_fluid("co2.fld");
  inputs.condensing_temperature = 9000.0;  // kPa
  inputs.subcooling_or_gas_cooler_outlet_temperature = 313.15;
  inputs.discharge_line_drop = 0.0;
  for (std::int32_t basis : {4, 5}) {
    SCOPED_TRACE(basis);
    options.condenser_temperature_basis = basis;
    cycle_arguments.final_pass = kCycleFalse;
    status = 1;
    run();
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(log_lines().empty());
    EXPECT_TRUE(final_pass_ran());
    const double p = cycle_arguments.condensing_temperature;
    if (basis == 4) {
      EXPECT_DOUBLE_EQ(p, 9000.0);
    } else {
      // A searched pressure: above the critical pressure of CO2 (published 7377.3 kPa), not
      // the host's value.
      EXPECT_GT(p, 7377.3);
      EXPECT_NE(p, 9000.0);
    }
    // Only the evaporator is matched: its start value (fluid outlet less 20 K) has moved.
    const double te = cycle_arguments.evaporating_temperature;
    EXPECT_LT(te, inputs.evaporator_htf_outlet_temperature);
    EXPECT_GT(std::abs(te - (inputs.evaporator_htf_outlet_temperature - 20.0)), 0.5);
  }
}

TEST_F(SimulationEntry, NearCriticalCondensingEndsTheRunWithTheCheckResult) {
  // R134a, Tc = 374.21 K; on the dew basis the check compares with Tc - 15 K and Tc.
  options.condenser_temperature_basis = 3;
  struct Case {
    double condensing;
    std::int32_t result;
  };
  for (const Case c : {Case{330.0, 0}, Case{365.0, 1}, Case{380.0, 2}}) {
    SCOPED_TRACE(c.condensing);
    inputs.condensing_temperature = c.condensing;
    cycle_arguments.final_pass = kCycleFalse;
    for (auto& a : arrays) a.fill(kUntouched);
    status = 1;
    run();
    EXPECT_EQ(status, c.result);
    EXPECT_EQ(final_pass_ran(), c.result == 0);
    if (c.result != 0) {
      EXPECT_TRUE(arrays_untouched());
    }
  }
}

TEST_F(SimulationEntry, RefusedInputsEndTheRunWithALoggedLine) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::function<void(CycleOptions&, CycleInputs&, HostTexts&)> change;
    const char* message;
  };
  const Case cases[] = {
      {"missing fluid file",
       [](CycleOptions&, CycleInputs&, HostTexts& t) {
         t.names[0] = pad("nosuch.fld", 80);
         t.lengths[0] = 10;
       },
       "[SETUP error 101]"},
      {"seven components", [](CycleOptions& o, CycleInputs&, HostTexts&) { o.component_count = 7; },
       "[UNPACK_CYCLE_INPUTS error 1]"},
      {"no components", [](CycleOptions& o, CycleInputs&, HostTexts&) { o.component_count = 0; },
       "[UNPACK_CYCLE_INPUTS error 1]"},
      {"negative capacity",
       [](CycleOptions&, CycleInputs& i, HostTexts&) { i.capacity_or_multiplier = -1.0; },
       "[VAPRONTX_V1 error 1]"},
      {"infinite capacity",
       [inf](CycleOptions&, CycleInputs& i, HostTexts&) { i.capacity_or_multiplier = inf; },
       "[VAPRONTX_V1 error 1]"},
      {"zero isentropic efficiency",
       [](CycleOptions&, CycleInputs& i, HostTexts&) { i.compressor_isentropic_efficiency = 0.0; },
       "[VAPRONTX_V1 error 2]"},
      {"motor efficiency above 1",
       [](CycleOptions&, CycleInputs& i, HostTexts&) { i.motor_efficiency = 1.0001; },
       "[VAPRONTX_V1 error 2]"},
      {"economizer stage efficiency",
       [nan](CycleOptions& o, CycleInputs& i, HostTexts&) {
         o.economizer_stages = 2;
         i.intermediate_pressure_1 = 400.0;
         i.stage_isentropic_efficiency_1 = 0.7;
         i.stage_isentropic_efficiency_2 = nan;
         i.stage_motor_efficiency_1 = 0.9;
         i.stage_motor_efficiency_3 = 0.9;
       },
       "[VAPRONTX_V1 error 2]"},
      {"not-a-number superheat",
       [nan](CycleOptions&, CycleInputs& i, HostTexts&) { i.evaporator_superheat = nan; },
       "[VAPRONTX_V1 error 9]"},
      {"infinite tube diameter of a design run",
       [inf](CycleOptions& o, CycleInputs& i, HostTexts&) {
         o.run_mode = 2;
         i.condenser_tube_diameter = inf;
       },
       "[VAPRONTX_V1 error 13]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.change(options, inputs, texts);
    cycle_arguments.performance_table.fill(kUntouched);
    status = 1;
    run();
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(log_has(c.message)) << (log_lines().empty() ? "" : log_lines().front());
    // A fluid that cannot be loaded leaves no figures of an earlier run.
    const bool setup_failed = std::string(c.message) == "[SETUP error 101]";
    EXPECT_EQ(cycle_arguments.performance_table[0], setup_failed ? 0.0 : kUntouched);
    EXPECT_TRUE(arrays_untouched());
    EXPECT_FALSE(final_pass_ran());
    TearDown();
  }
}

TEST_F(SimulationEntry, SimulateModeChangesOnlyTheGlidesOfTheSummary) {
  pass_flags.condenser_glide = 1.5;
  pass_flags.evaporator_glide = 2.5;
  run();
  for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(summary[k], kUntouched) << k;
  EXPECT_EQ(summary[8], pass_flags.condenser_glide);
  EXPECT_EQ(summary[9], pass_flags.evaporator_glide);
  // Without tubes there is no mass flux to compute.
  EXPECT_EQ(hx_operation.condenser_computed_mass_flux, 0.0);
  EXPECT_EQ(hx_operation.evaporator_computed_mass_flux, 0.0);
}

TEST_F(SimulationEntry, RatingRunReadsTheDesignFilesInFileOrder) {
  // Design run: writes "CompCoeff.dat" from the record at exit.
  options.run_mode = 2;
  cycle_test::design_tubes(inputs);
  compressor_design_record.design_efficiency_intercept = 0.91234567890123456;
  compressor_design_record.reserved_value_1 = 0.25;
  compressor_design_record.reserved_value_2 = -3.5e-7;
  compressor_design_record.design_record_flag = 0;
  compressor_design_record.design_compressor_input_mode = 1;
  run();
  ASSERT_TRUE(fs::exists(dir / "CompCoeff.dat"));
  const CompressorDesignRecord designed = compressor_design_record;
  EXPECT_EQ(summary[0], hx_operation.condenser_mass_flux);
  EXPECT_EQ(summary[2], hx_geometry.condenser_ua_reference);
  EXPECT_EQ(summary[3], hx_geometry.condenser_dp_reference);
  EXPECT_EQ(summary[4], hx_operation.evaporator_mass_flux);
  EXPECT_EQ(summary[6], hx_geometry.evaporator_ua_reference);
  EXPECT_EQ(summary[7], hx_geometry.evaporator_dp_reference);
  compressor_design_record = CompressorDesignRecord{};

  // Rating run on hand-written exchanger files; DUA.dat overrides DPD.dat where both give a
  // value. The run is stopped once the files are read, so no pass touches the records.
  write_file("DPD.dat", " 1.1 1.2 1.3, 1.4\n 11 12 99.0 98.0 0.011 0.012 301.0 302.0\n");
  write_file("DUA.dat", "2.1 2.2 2.3 2.4 21 22 2.7 2.8 0.021 0.022 401 402 2.13 2.14\n");
  options.run_mode = 3;
  on_open("CompCoeff.dat", [] { DETECTSUB(1); });
  for (auto& a : arrays) a.fill(kUntouched);
  summary.fill(kUntouched);
  run();
  EXPECT_TRUE(log_lines().empty());
  const HxGeometry& g = hx_geometry;
  const HxOperation& o = hx_operation;
  EXPECT_EQ(g.evaporator_dp_reference, 1.1);
  EXPECT_EQ(g.condenser_dp_reference, 1.2);
  EXPECT_EQ(g.evaporator_ua_reference, 2.1);
  EXPECT_EQ(g.condenser_ua_reference, 2.2);
  EXPECT_EQ(g.evaporator_refrigerant_area, 2.3);
  EXPECT_EQ(g.condenser_refrigerant_area, 2.4);
  EXPECT_EQ(g.evaporator_circuits, 21.0);
  EXPECT_EQ(g.condenser_circuits, 22.0);
  EXPECT_EQ(o.evaporator_ua, 2.7);
  EXPECT_EQ(o.condenser_ua, 2.8);
  EXPECT_EQ(g.evaporator_tube_diameter, 0.021);
  EXPECT_EQ(g.condenser_tube_diameter, 0.022);
  EXPECT_EQ(o.evaporator_mass_flux, 401.0);
  EXPECT_EQ(o.condenser_mass_flux, 402.0);
  EXPECT_EQ(o.evaporator_lmtd, 2.13);
  EXPECT_EQ(o.condenser_lmtd, 2.14);
  const CompressorDesignRecord& r = compressor_design_record;
  EXPECT_EQ(r.design_efficiency_intercept, designed.design_efficiency_intercept);
  EXPECT_EQ(r.reserved_value_1, designed.reserved_value_1);
  EXPECT_EQ(r.reserved_value_2, designed.reserved_value_2);
  EXPECT_EQ(r.design_record_flag, designed.design_record_flag);
  EXPECT_EQ(r.design_compressor_input_mode, designed.design_compressor_input_mode);
  // A stopped run hands the host nothing, the summary included.
  EXPECT_EQ(status, kCycleStatusStopped);
  for (double v : summary) EXPECT_EQ(v, kUntouched);
  EXPECT_TRUE(arrays_untouched());
}

TEST_F(SimulationEntry, RatingRunWithoutUsableDesignFilesIsRefused) {
  const std::string dpd = "1 2 3 4 5 6 7 8 0.01 0.01 100 100\n";
  const std::string dua = "1 2 3 4 5 6 7 8 0.01 0.01 100 100 3 3\n";
  const std::string comp = "0.9 0 0 0\n1\n";
  struct Case {
    const char* name;
    const char* dpd;
    const char* dua;
    const char* comp;
    const char* file;
  };
  const Case cases[] = {{"no DPD.dat", nullptr, "x", "x", "DPD.dat"},
                        {"unreadable DPD.dat", "1 2 three\n", "x", "x", "DPD.dat"},
                        {"short DPD.dat", "1 2 3\n", "x", "x", "DPD.dat"},
                        {"no DUA.dat", "x", nullptr, "x", "DUA.dat"},
                        {"no CompCoeff.dat", "x", "x", nullptr, "CompCoeff.dat"},
                        {"CompCoeff.dat without line 2", "x", "x", "0.9 0 0 0\n", "CompCoeff.dat"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    auto put = [&](const char* name, const char* text, const std::string& good) {
      if (text != nullptr) write_file(name, std::string(text) == "x" ? good : text);
    };
    put("DPD.dat", c.dpd, dpd);
    put("DUA.dat", c.dua, dua);
    put("CompCoeff.dat", c.comp, comp);
    options.run_mode = 3;
    run();
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(log_has(std::string("[VAPRONTX_V1 error 4] the design file ") + c.file));
    EXPECT_FALSE(final_pass_ran());
    EXPECT_TRUE(arrays_untouched());
    TearDown();
  }
}

TEST_F(SimulationEntry, UnwritableCompressorDesignFileIsLogged) {
  fs::create_directory(dir / "CompCoeff.dat");  // a folder in the file's place
  options.run_mode = 2;
  cycle_test::design_tubes(inputs);
  run();
  EXPECT_TRUE(log_has("[VAPRONTX_V1 error 5] the design file CompCoeff.dat"));
}

TEST_F(SimulationEntry, TheCEntryForwardsFixedLengthTexts) {
  std::array<std::string, 5> names = texts.names;
  std::string reference = texts.reference, compressor = texts.compressor, label = texts.label,
              note = texts.note, base = texts.base, title = texts.title;
  std::array<int, 5> lengths{};
  for (std::size_t k = 0; k < 5; ++k) lengths[k] = texts.lengths[k];
  std::array<int, 30> opts{};
  std::array<double, 120> in{};
  std::memcpy(opts.data(), &options, sizeof options);
  std::memcpy(in.data(), &inputs, sizeof inputs);
  auto call = [&](int* st, char* second_name) {
    ::VAPRONTX_V1(st, opts.data(), in.data(), lengths.data(), arrays[0].data(),
                  arrays[1].data(), arrays[2].data(), arrays[3].data(), arrays[4].data(),
                  summary.data(), names[0].data(), second_name, names[2].data(),
                  names[3].data(), names[4].data(), reference.data(), compressor.data(),
                  label.data(), note.data(), base.data(), title.data());
  };
  int st = 1;
  opts[2] = 3;
  in[11] = 380.0;  // above R134a's critical temperature
  call(&st, names[1].data());
  EXPECT_EQ(st, 2);
  EXPECT_TRUE(fs::exists(dir / "KVLOG.TXT"));
  EXPECT_TRUE(arrays_untouched());

  st = 0;
  in[11] = 318.0;
  call(&st, names[1].data());
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(final_pass_ran());
  EXPECT_EQ(run_texts.report_title.view(), "entry test");

  // A missing pointer is refused without a run.
  cycle_arguments.final_pass = kCycleFalse;
  st = 1;
  call(&st, nullptr);
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(final_pass_ran());
  call(nullptr, names[1].data());

  int flag = 2;
  ::DETECTSUB(&flag);
  EXPECT_EQ(stop_request.stop_flag.load(), 2);
  ::DETECTSUB(nullptr);
}

}  // namespace
}  // namespace vapron
