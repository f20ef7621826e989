// What the cycle tests share: fluid set-up, scratch folders and run logs of their own, the host's
// texts and arrays for a call of the entry, complete requests and hand-filled cycle records.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "cycle/api.h"
#include "cycle/records.h"
#include "tests/properties/setup_support.h"

namespace vapron::cycle_test {

namespace fs = std::filesystem;

// Sets one of our fluid files up ("r134a.fld"); a refusal fails the calling test.
inline void set_up(const char* file) {
  setup_test::no_pending_requests();
  const setup_test::Result r = setup_test::setup({setup_test::fluid(file)});
  ASSERT_EQ(r.ierr, 0) << r.herr;
}

inline std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A temp-directory name of this process and of the running test: the programs run side by side
// and a test must not meet a file that another test left.
inline fs::path unique_temp_path(std::string_view prefix) {
  std::string name(prefix);
  if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
    name += std::string("_") + info->test_suite_name() + "_" + info->name();
  }
  name += "_" + std::to_string(::getpid());
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return fs::temp_directory_path() / name;
}

// A base folder whose "fluids" is our fluid library; removed with the object.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view prefix) : path_(unique_temp_path(prefix)) { clear(); }
  // Leaves the folder with its "fluids" only.
  void clear() const {
    fs::remove_all(path_);
    fs::create_directories(path_);
    fs::create_directory_symlink(fs::absolute(VAPRON_FLUIDS), path_ / "fluids");
  }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The run log at a file of its own while the object lives; the log path is restored after.
class TemporaryLog {
 public:
  TemporaryLog()
      : path_(unique_temp_path("vapron_log").string() + ".txt"), saved_(run_paths.log_path) {
    run_paths.log_path.assign(path_.string());
    int ierr = 0;
    ErrorText herr;
    CREATE_RUN_LOG(ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.view();
  }
  ~TemporaryLog() {
    CLOSE_RUN_LOG();
    run_paths.log_path = saved_;
    std::error_code ec;
    fs::remove(path_, ec);
  }
  TemporaryLog(const TemporaryLog&) = delete;
  TemporaryLog& operator=(const TemporaryLog&) = delete;
  // Closes the log and gives what it holds.
  std::string text() const {
    CLOSE_RUN_LOG();
    return read_file(path_);
  }
  // Starts the log again, empty.
  void recreate() const {
    int ierr = 0;
    ErrorText herr;
    CREATE_RUN_LOG(ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.view();
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  PathText saved_;
};

// The log lines that a block of work writes.
template <class Work>
std::string logged(Work work) {
  const TemporaryLog log;
  work();
  return log.text();
}

// The host's texts as fixed-length buffers.
struct HostTexts {
  std::array<std::string, kCycleComponents> names;
  std::array<std::int32_t, kCycleComponents> lengths{};
  std::string reference = pad("DEF", 80);
  std::string compressor = pad("", 80);
  std::string label = pad("R134a", 80);
  std::string note = pad("", 240);
  std::string base = pad("", 240);
  std::string title = pad("cycle test", 80);

  HostTexts() { set_fluid("r134a.fld"); }
  void set_fluid(const std::string& name) {
    names[0] = pad(name, 80);
    for (std::size_t k = 1; k < names.size(); ++k) names[k] = pad("", 80);
    lengths = {static_cast<std::int32_t>(name.size()), 0, 0, 0, 0};
  }
  CycleHostTexts view() const {
    CycleHostTexts t;
    for (std::size_t k = 0; k < names.size(); ++k) t.component_file_names[k] = names[k];
    t.name_lengths = lengths;
    t.reference_state_text = reference;
    t.compressor_description = compressor;
    t.refrigerant_label = label;
    t.note_text = note;
    t.base_directory = base;
    t.report_title = title;
    return t;
  }
};

// R134a, single stage, SI with kelvin, simulate mode; fluid outlets 290 K and 310 K. Fields it
// does not name keep their values.
inline void simulate_request(CycleOptions& o, CycleInputs& i) {
  o.unit_system = 2;
  o.cycle_type = 1;
  o.condenser_temperature_basis = 1;
  o.compressor_input_mode = 1;
  o.component_count = 1;
  o.run_mode = 1;
  o.report_title_length = 10;
  o.refrigerant_label_length = 5;
  i.mass_fraction[0] = 1.0;
  i.compressor_isentropic_efficiency = 0.7;
  i.compressor_volumetric_efficiency = 0.9;
  i.motor_efficiency = 0.9;
  i.capacity_or_multiplier = 10.0;
  i.evaporating_temperature = 275.0;
  i.evaporator_superheat = 5.0;
  i.condensing_temperature = 318.0;
  i.subcooling_or_gas_cooler_outlet_temperature = 5.0;
  i.evaporator_htf_inlet_temperature = 300.0;
  i.evaporator_htf_outlet_temperature = 290.0;
  i.condenser_htf_inlet_temperature = 300.0;
  i.condenser_htf_outlet_temperature = 310.0;
  i.evaporator_ua_or_lmtd = 5.0;
  i.condenser_ua_or_lmtd = 5.0;
}

// The example R134a chiller that the exchanger matching meets: LMTDs imposed, counter-flow,
// evaporator fluid 285.15 K -> 280.15 K, condenser fluid 303.15 K -> 308.15 K.
inline void matched_request(CycleOptions& o, CycleInputs& i) {
  simulate_request(o, i);
  o.cycle_type = 2;
  o.condenser_temperature_basis = 2;
  o.hx_imposed_quantity = 2;
  o.motor_heat_destination = 3;
  o.condenser_flow_arrangement = 1;
  o.evaporator_flow_arrangement = 1;
  i.indoor_fan_power = 0.3;
  i.outdoor_fan_power = 0.5;
  i.controls_power = 0.05;
  i.evaporating_temperature = 275.15;
  i.condensing_temperature = 318.15;
  i.subcooling_or_gas_cooler_outlet_temperature = 3.0;
  i.suction_line_drop = 0.5;
  i.discharge_line_drop = 0.5;
  i.evaporator_htf_inlet_temperature = 285.15;
  i.evaporator_htf_outlet_temperature = 280.15;
  i.evaporator_ua_or_lmtd = 6.0;
  i.condenser_htf_inlet_temperature = 303.15;
  i.condenser_htf_outlet_temperature = 308.15;
  i.condenser_ua_or_lmtd = 8.0;
}

// The tubes of the matched chiller in SI units, as a design run needs them: 2 m2 of
// refrigerant-side area in 4 circuits of 8 mm tube (evaporator), 1.5 m2 in 3 (condenser).
inline void design_tubes(CycleInputs& i) {
  i.evaporator_area_a = 2.2;
  i.evaporator_area_b = 2.0;
  i.evaporator_tube_diameter = 0.008;
  i.evaporator_circuits = 4.0;
  i.condenser_area_a = 1.65;
  i.condenser_area_b = 1.5;
  i.condenser_tube_diameter = 0.008;
  i.condenser_circuits = 3.0;
}

// One call of the entry as a host makes it, in a scratch folder of its own.
struct EntryCall {
  ScratchFolder folder;
  HostTexts texts;
  CycleOptions options{};
  CycleInputs inputs{};
  std::int32_t status = 0;
  std::array<std::array<double, kCycleResultSlots>, 5> arrays{};
  std::array<double, 10> summary{};

  explicit EntryCall(std::string_view prefix) : folder(prefix) { reset(); }
  // The simulate-mode request in an empty folder.
  void reset() {
    folder.clear();
    texts = HostTexts{};
    options = CycleOptions{};
    inputs = CycleInputs{};
    simulate_request(options, inputs);
    texts.base = pad(dir().string(), 240);
    options.base_directory_length = static_cast<std::int32_t>(dir().string().size());
  }
  const fs::path& dir() const { return folder.path(); }
  CycleResultArrays results() {
    return {arrays[0].data(), arrays[1].data(), arrays[2].data(),
            arrays[3].data(), arrays[4].data(), summary.data()};
  }
  void run() {
    VAPRONTX_V1(status, options, inputs, results(), texts.view());
  }
  std::string log() const { return read_file(dir() / "KVLOG.TXT"); }
};

// Hand-filled records for the solver: an R134a single-stage cycle in efficiency mode, motor heat
// to the suction gas, no drops.
inline CycleArguments r134a_cycle() {
  CycleArguments a;
  a.mass_fractions[0] = 1.0;
  a.mole_fractions[0] = 1.0;
  a.molar_mass = 102.032;
  a.evaporating_temperature = 263.15;
  a.cycle_type = 2;
  a.evaporator_superheat = 5.0;
  a.condensing_temperature = 313.15;
  a.condenser_basis = 1;
  a.subcooling = 3.0;
  a.compressor_input_mode = 1;
  a.isentropic_efficiency = {0.7, 0.7};
  a.volumetric_efficiency = {0.9, 0.9};
  a.motor_efficiency = {0.9, 0.9};
  a.capacity = 10.0;
  a.unit_flag = 2;
  a.motor_heat_to_suction = kCycleTrue;
  return a;
}

// The same cycle with a liquid-suction exchanger and one flash tank at 400 kPa.
inline CycleArguments r134a_economizer() {
  CycleArguments a = r134a_cycle();
  a.llsl_effectiveness = 0.5;
  a.stage_isentropic_efficiency = {0.7, 0.75, 0.8, 0.65};
  a.stage_volumetric_efficiency = {0.9, 0.9, 0.9, 0.9};
  a.stage_motor_efficiency = {0.9, 0.9, 0.85, 0.85};
  a.indoor_fan_power = 0.3;
  a.economizer = kCycleTrue;
  a.intermediate_pressure_1 = 400.0;
  return a;
}

// CO2 with a gas cooler (basis 4 fixed, 5 searched): outlet 308.15 K, evaporating at 268.15 K.
inline CycleArguments co2_cycle(CycleArguments a, int basis, double gas_cooler_pressure) {
  a.molar_mass = 44.0098;
  a.evaporating_temperature = 268.15;
  a.condenser_basis = basis;
  a.condensing_temperature = gas_cooler_pressure;
  a.subcooling = 308.15;
  return a;
}

// The cycle that solve() ran last, and its states as the result arrays give them, back in molar
// units (a pure fluid carries one molar mass in every stream); extra point k follows point 11.
inline const CycleArguments* solved = nullptr;
inline void solve(CycleArguments& a) {
  STATE_POINT_SOLVER(a);
  solved = &a;
}
inline std::size_t slot(int k) { return static_cast<std::size_t>(k - 1); }
inline std::size_t extra(int k) { return static_cast<std::size_t>(10 + k); }
inline double P(int k) { return solved->pressure_results[slot(k)]; }
inline double T(int k) { return solved->temperature_results[slot(k)]; }
inline double H(int k) { return solved->enthalpy_results[slot(k)] * solved->molar_mass; }
inline double S(int k) { return solved->entropy_results[slot(k)] * solved->molar_mass; }
inline double PX(int k) { return solved->pressure_results[extra(k)]; }
inline double TX(int k) { return solved->temperature_results[extra(k)]; }
inline double HX(int k) { return solved->enthalpy_results[extra(k)] * solved->molar_mass; }
inline double SX(int k) { return solved->entropy_results[extra(k)] * solved->molar_mass; }

// The engine's enthalpy at (p, s) of a pure fluid, J/mol.
inline double isentropic_enthalpy(double p, double s) {
  std::array<double, kMaxComponents> z{1.0}, x{}, y{};
  double t = 0.0, d = 0.0, dl = 0.0, dv = 0.0, q = 0.0, e = 0.0, h = 0.0, cv = 0.0, cp = 0.0,
         w = 0.0;
  int ierr = 0;
  ErrorText herr;
  PSFLSH(p, s, z.data(), t, d, dl, dv, x.data(), y.data(), q, e, h, cv, cp, w, ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.view();
  return h;
}

// The figures of two passes of the same run. The saturation routines answer a repeated call
// from their last result, which a pass may have reached from a state a rounding error away:
// the figures agree to the last few digits, not bit for bit.
template <class Array>
void expect_same_figures(const Array& a, const Array& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t k = 0; k < a.size(); ++k)
    EXPECT_NEAR(a[k], b[k], 1e-12 * std::max(1.0, std::abs(b[k]))) << "entry " << k;
}

}  // namespace vapron::cycle_test
