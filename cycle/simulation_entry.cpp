// One simulation per call: the run's files and records, the refrigerant set-up, the passes of
// the cycle, the final pass and the summary; and the host's stop request.
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "cycle/api.h"
#include "cycle/input_checks.h"
#include "cycle/records.h"
#include "cycle/tube_support.h"
#include "platform/file_units.h"
#include "platform/fortran_format.h"
#include "properties/api.h"

namespace vapron {

namespace {

constexpr double kQuarterPi = 0.7853981256484985;  // as the host's single precision held it

// The input refusals (1-3, 7 on) are those of cycle/input_checks.h.
enum EntryError {
  kDesignFileUnreadable = 4,
  kDesignFileUnwritable = 5,
};

// True when a stop request ends the run here. The host's own request marks the run stopped,
// whatever an earlier step put into the status; a run that gave up itself after a logged
// failure leaves the status alone.
bool ended_by_stop(std::int32_t& status) {
  if (!run_stop_requested()) return false;
  if (run_abort.aborted == kCycleFalse) status = kCycleStatusStopped;
  return true;
}

void log_pair(int ierr, ErrorText& herr) {
  ERROR_MESSAGE_TIDY(ierr, herr);
  LOG_ERROR_LINE(ierr, herr.full());
}

void log_entry_error(int number, const std::string& text) { LOG_ENTRY_ERROR(number, text); }

// The result arrays of the argument list stand for the host's: every pass writes into them,
// and the host's arrays get them only from a run whose final pass completed, so that a
// stopped or failed run never hands over the figures of an unfinished pass.
using ResultRow = std::array<double, kCycleResultSlots>;
struct ResultLink {
  double* host;
  ResultRow& args;
};
std::array<ResultLink, 5> result_links(const CycleResultArrays& r, CycleArguments& a) {
  return {{{r.temperature, a.temperature_results},
           {r.enthalpy, a.enthalpy_results},
           {r.specific_volume, a.specific_volume_results},
           {r.pressure, a.pressure_results},
           {r.entropy, a.entropy_results}}};
}

// ---- design files ------------------------------------------------------------------------

// Reads the values of `items` from the file, list-directed, one read per group (each group
// starts on a new line); false, logged, when the file is missing or a value unreadable.
bool read_design_file(const PathText& path, std::string_view name,
                      std::initializer_list<std::span<const fortran::ListItem>> groups) {
  const int unit = platform::first_free_unit();
  if (!platform::open_existing(unit, platform::native_path(path.full()))) {
    log_entry_error(kDesignFileUnreadable,
                    "the design file " + std::string(name) + " is missing: " +
                        std::string(path.view()));
    return false;
  }
  bool ok = true;
  for (const auto& items : groups) {
    if (platform::read_list(unit, items) != platform::ReadStatus::ok) {
      ok = false;
      break;
    }
  }
  platform::close(unit);
  if (!ok) {
    log_entry_error(kDesignFileUnreadable, "the design file " + std::string(name) +
                                               " could not be read: " + std::string(path.view()));
  }
  return ok;
}

template <std::size_t N>
std::array<fortran::ListItem, N> list_of(std::array<double, N>& values) {
  std::array<fortran::ListItem, N> items;
  for (std::size_t i = 0; i < N; ++i) items[i] = &values[i];
  return items;
}

// Values 3-6 and 9-12 of both exchanger design files: areas, circuits, diameters, mass fluxes.
void store_exchanger_design(const double* v) {
  auto& geo = hx_geometry;
  auto& op = hx_operation;
  geo.evaporator_refrigerant_area = v[2];
  geo.condenser_refrigerant_area = v[3];
  geo.evaporator_circuits = v[4];
  geo.condenser_circuits = v[5];
  geo.evaporator_tube_diameter = v[8];
  geo.condenser_tube_diameter = v[9];
  op.evaporator_mass_flux = v[10];
  op.condenser_mass_flux = v[11];
}

// The design run's files, read before the first pass of a rating run. Values land in the
// records only when the whole file was read.
bool read_rating_files() {
  auto& geo = hx_geometry;
  auto& op = hx_operation;
  if (op.dp_run_mode == 2) {
    std::array<double, 12> v{};
    const auto items = list_of(v);
    if (!read_design_file(run_paths.dpd_path, "DPD.dat", {items})) return false;
    // v[6] and v[7], the design run's refrigerant drops, are not needed here.
    geo.evaporator_dp_reference = v[0];
    geo.condenser_dp_reference = v[1];
    store_exchanger_design(v.data());
  }
  if (op.ua_run_mode == 2) {
    std::array<double, 14> v{};
    const auto items = list_of(v);
    if (!read_design_file(run_paths.dua_path, "DUA.dat", {items})) return false;
    geo.evaporator_ua_reference = v[0];
    geo.condenser_ua_reference = v[1];
    store_exchanger_design(v.data());
    op.evaporator_ua = v[6];
    op.condenser_ua = v[7];
    op.evaporator_lmtd = v[12];
    op.condenser_lmtd = v[13];

    CompressorDesignRecord r = compressor_design_record;
    const std::array<fortran::ListItem, 4> line1{&r.design_efficiency_intercept,
                                                  &r.reserved_value_1, &r.reserved_value_2,
                                                  &r.design_record_flag};
    const std::array<fortran::ListItem, 1> line2{&r.design_compressor_input_mode};
    if (!read_design_file(run_paths.compressor_coefficients_path, "CompCoeff.dat",
                          {line1, line2})) {
      return false;
    }
    compressor_design_record = r;
  }
  return true;
}

void write_compressor_design_file() {
  const CompressorDesignRecord& r = compressor_design_record;
  const PathText& path = run_paths.compressor_coefficients_path;
  const int unit = platform::first_free_unit();
  bool ok = platform::open_new(unit, platform::native_path(path.full()));
  if (ok) {
    ok = platform::write_line(unit, tube::design_number(r.design_efficiency_intercept) +
                                        tube::design_number(r.reserved_value_1) +
                                        tube::design_number(r.reserved_value_2) +
                                        fortran::format_i(r.design_record_flag, 6));
    ok = platform::write_line(unit, fortran::format_i(r.design_compressor_input_mode, 6)) && ok;
    ok = platform::close(unit) && ok;
  }
  if (!ok) {
    log_entry_error(kDesignFileUnwritable,
                    "the design file CompCoeff.dat could not be written: " +
                        std::string(path.view()));
  }
}

// ---- run steps ---------------------------------------------------------------------------

void copy_compressor_inputs(const CycleInputs& in) {
  auto& map = compressor_map_data;
  map.compressor_data = in.compressor_data;
  map.map_coefficients[0] = in.capacity_map_coefficient;
  map.map_coefficients[1] = in.power_map_coefficient;
}

void clear_staging_tables() {
  auto& st = input_staging;
  for (auto& t : st.short_names) t.blank();
  for (auto& t : st.translated_names) t.blank();
  st.mass_fractions.fill(0.0);
  st.mole_fractions.fill(0.0);
  st.component_index.fill(0);
  auto& tab = component_table;
  for (auto& t : tab.short_code) t.blank();
  tab.molar_mass.fill(0.0);
  tab.critical_temperature.fill(0.0);
}

// What the host sees of a run whose refrigerant could not be loaded.
void clear_result_table(CycleArguments& args) {
  args.performance_table.fill(0.0);
  for (auto& t : args.result_texts) t.blank();
  for (auto& t : input_staging.extra_result_texts) t.blank();
}

void set_map_capacity(const CycleOptions& opt, const CycleArguments& args) {
  const bool selected = opt.capacity_selector == 1 || opt.capacity_selector == 2;
  compressor_map_data.capacity =
      opt.compressor_input_mode == 2 && selected ? args.capacity : 0.0;
}

void set_start_temperatures(CycleArguments& args) {
  args.evaporating_temperature = hx_operation.evaporator_htf_outlet_temperature - kStartTemperatureOffset;
  // On a gas cooler (bases 4 and 5) position 7 is the host's gas-cooler pressure in kPa.
  if (args.condenser_basis <= 3) {
    args.condensing_temperature = hx_operation.condenser_htf_inlet_temperature + kStartTemperatureOffset;
  }
}

// Step 17: the solution passes of the run; the optimisers take their place when asked for.
void run_solution_passes(CycleArguments& args) {
  const auto& map = compressor_map_data;
  if (map.optimise_condenser_circuits == kCycleTrue ||
      map.optimise_evaporator_circuits == kCycleTrue) {
    OPTIMISE_CIRCUIT_COUNTS(args);
  } else if (map.optimise_tube_diameters == kCycleTrue) {
    OPTIMISE_TUBE_DIAMETERS(args);
  } else {
    SOLUTION_PASS(args);
  }
}

double mass_flux(double mass_flow, double diameter, double circuits) {
  // An exchanger without tubes (simulate runs) has no mass flux.
  if (!(diameter > 0.0) || !(circuits > 0.0)) return 0.0;
  return mass_flow / (kQuarterPi * diameter * diameter) / circuits;
}

void fill_summary(double* s, bool run_modes_known) {
  auto& geo = hx_geometry;
  auto& op = hx_operation;
  // The evaporator of an economizer or intercooled cycle carries less than the condenser.
  const double flow = cycle_arguments.refrigerant_mass_flow;
  op.evaporator_computed_mass_flux = mass_flux(cycle_arguments.evaporator_mass_flow,
                                               geo.evaporator_tube_diameter,
                                               geo.evaporator_circuits);
  op.condenser_computed_mass_flux =
      mass_flux(flow, geo.condenser_tube_diameter, geo.condenser_circuits);
  if (s == nullptr) return;
  const int mode = op.ua_run_mode;
  if (run_modes_known && (mode == 1 || mode == 2)) {
    s[0] = mode == 1 ? op.condenser_mass_flux : op.condenser_computed_mass_flux;
    s[1] = geo.condenser_thermal_resistance;
    s[2] = geo.condenser_ua_reference;
    s[3] = geo.condenser_dp_reference;
    s[4] = mode == 1 ? op.evaporator_mass_flux : op.evaporator_computed_mass_flux;
    s[5] = geo.evaporator_thermal_resistance;
    s[6] = geo.evaporator_ua_reference;
    s[7] = geo.evaporator_dp_reference;
  }
  s[8] = pass_flags.condenser_glide;
  s[9] = pass_flags.evaporator_glide;
}

struct RunState {
  bool unpacked = false;   // this call's run modes are in the records
  bool refused = false;    // its inputs were refused: it writes nothing but its log
  bool completed = false;  // the final pass filled the result arrays
  bool modes_known() const { return unpacked && !refused; }
};

// Steps 1-18; returning is the exit.
void run_sequence(std::int32_t& status, CycleOptions& options, CycleInputs& inputs,
                  const CycleHostTexts& texts, RunState& run) {
  CycleArguments& args = cycle_arguments;
  int ierr = 0;
  ErrorText herr;

  copy_compressor_inputs(inputs);
  STORE_RUN_TEXTS(texts, options);
  stop_request.stop_flag.store(0);
  run_abort.aborted = kCycleFalse;
  pass_flags.converged = 0;
  pass_flags.final_pass_done = kCycleFalse;
  args.final_pass = kCycleFalse;
  args.refrigerant_mass_flow = 0.0;  // no pass yet
  args.evaporator_mass_flow = 0.0;
  clear_staging_tables();

  // Without the paths and the log there is no place to report to.
  BUILD_RUN_PATHS(ierr, herr);
  if (ierr == 0) CREATE_RUN_LOG(ierr, herr);
  if (ierr != 0) {
    status = 0;
    return;
  }

  UNPACK_CYCLE_INPUTS(options, inputs, args, ierr, herr);
  if (ierr != 0) {
    log_pair(ierr, herr);
    status = 0;
    return;
  }
  run.unpacked = true;
  if (ended_by_stop(status)) return;
  if (!CHECK_RUN_INPUTS(options, inputs, args, status == 1)) {
    status = 0;
    run.refused = true;
    return;
  }

  const int loaded = LOAD_REFRIGERANT(args, ierr, herr);
  if (ended_by_stop(status)) return;
  if (ierr != 0) log_pair(ierr, herr);
  if (loaded == 0) {
    status = 0;
    clear_result_table(args);
    return;
  }

  if (status == 1 && options.condenser_temperature_basis <= 3) {
    std::int32_t result = 0;
    double tc_display = 0.0;
    NEAR_CRITICAL_CHECK(args.mole_fractions.data(), options.unit_system,
                        options.condenser_temperature_basis, args.condensing_temperature, result,
                        tc_display);
    status = result;
    if (result == 1 || result == 2) return;
  }

  set_map_capacity(options, args);
  STORE_CRITICAL_POINT(ierr, herr);
  run_paths.version_text.assign("1.0");
  if (!CHECK_REFRIGERANT_LIMITS(options, inputs, args)) {
    status = 0;
    run.refused = true;
    return;
  }

  set_start_temperatures(args);
  if (ended_by_stop(status)) return;

  if (!read_rating_files()) {
    status = 0;
    return;
  }
  if (ended_by_stop(status)) return;
  if (!CHECK_DESIGN_FILE_VALUES(options, inputs, args)) {
    status = 0;
    run.refused = true;
    return;
  }

  run_solution_passes(args);
  if (ended_by_stop(status)) return;

  args.final_pass = kCycleTrue;
  STATE_POINT_SOLVER(args);
  run.completed = pass_flags.final_pass_done == kCycleTrue;
  // The solver returns early on a stop request: the final pass is then not done.
  if (!run.completed) ended_by_stop(status);
}

}  // namespace

void VAPRONTX_V1(std::int32_t& status, CycleOptions& options, CycleInputs& inputs,
                 const CycleResultArrays& results, const CycleHostTexts& texts) {
  RunState run;
  const auto links = result_links(results, cycle_arguments);
  try {
    for (const ResultLink& l : links) {
      if (l.host != nullptr) std::copy_n(l.host, kCycleResultSlots, l.args.begin());
    }
    run_sequence(status, options, inputs, texts, run);
  } catch (...) {
    // Nothing reaches the host; the run counts as failed.
    status = 0;
    run.completed = false;
  }
  try {
    // Only a design run that finished has design values: an early exit keeps the old file.
    if (run.completed && hx_operation.ua_run_mode == 1) write_compressor_design_file();
  } catch (...) {
    status = 0;
  }
  CLOSE_RUN_LOG();
  if (run.completed) {
    for (const ResultLink& l : links) {
      if (l.host != nullptr) std::copy_n(l.args.begin(), kCycleResultSlots, l.host);
    }
  }
  fill_summary(run.completed ? results.hx_summary : nullptr, run.modes_known());
}

void DETECTSUB(std::int32_t flag) { stop_request.stop_flag.store(flag); }

}  // namespace vapron
