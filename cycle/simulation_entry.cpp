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
#include "cycle/records.h"
#include "platform/file_units.h"
#include "platform/fortran_format.h"
#include "properties/api.h"

namespace vapron {

namespace {

constexpr double kQuarterPi = 0.7853981256484985;  // as the host's single precision held it
constexpr double kStartOffset = 20.0;              // K between the fluid and the start values

enum EntryError {
  kBadCapacity = 1,
  kBadEfficiency = 2,
  kNotFinite = 3,
  kDesignFileUnreadable = 4,
  kDesignFileUnwritable = 5,
  kAmbiguousSecondPressure = 6,
};

void log_pair(int ierr, ErrorText& herr) {
  ERROR_MESSAGE_TIDY(ierr, herr);
  LOG_ERROR_LINE(ierr, herr.full());
}

void log_entry_error(int number, const std::string& text) {
  ErrorText herr("[VAPRONTX_V1 error " + std::to_string(number) + "] " + text);
  log_pair(number, herr);
}

// The result arrays of the argument list stand for the host's: a pass writes into them as
// into the host's arrays, which get them back only after a pass has run.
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

// ---- input refusals ----------------------------------------------------------------------

bool efficiency_ok(double e) { return std::isfinite(e) && e > 0.0 && e <= 1.0; }

bool multi_stage(const CycleArguments& a) {
  return a.economizer == kCycleTrue || a.intercooled == kCycleTrue;
}

// The numbers of CycleInputs that this run reads, by field number.
bool run_fields_finite(const CycleOptions& opt, const CycleInputs& in, const CycleArguments& a) {
  const auto* field = reinterpret_cast<const double*>(&in);
  auto finite = [field](int first, int last) {
    for (int i = first; i <= last; ++i) {
      if (!std::isfinite(field[i])) return false;
    }
    return true;
  };
  bool ok = finite(0, opt.component_count - 1) && finite(5, 20) && finite(32, 33) &&
            finite(36, 49);
  if (multi_stage(a)) ok = ok && finite(22, 31);
  if (opt.compressor_input_mode == 2) ok = ok && finite(50, 119);
  return ok;
}

// Refuses, with a logged line, the inputs that would only give garbage; true when they pass.
bool inputs_acceptable(const CycleOptions& opt, const CycleInputs& in, const CycleArguments& a) {
  if (!std::isfinite(in.capacity_or_multiplier) || in.capacity_or_multiplier < 0.0) {
    log_entry_error(kBadCapacity, "the capacity (" + fortran::g14_7(in.capacity_or_multiplier) +
                                      ") is negative or not a number.");
    return false;
  }
  struct Word {
    const char* name;
    double value;
  };
  std::array<Word, 8> words{};
  std::size_t n = 0;
  if (!multi_stage(a)) {
    // A compressor map gives the isentropic efficiency itself.
    if (opt.compressor_input_mode != 2) {
      words[n++] = {"isentropic efficiency", in.compressor_isentropic_efficiency};
    }
    words[n++] = {"motor efficiency", in.motor_efficiency};
  } else {
    words[n++] = {"stage 1 isentropic efficiency", in.stage_isentropic_efficiency_1};
    words[n++] = {"stage 2 isentropic efficiency", in.stage_isentropic_efficiency_2};
    words[n++] = {"stage 1 motor efficiency", in.stage_motor_efficiency_1};
    words[n++] = {"stage 3 motor efficiency", in.stage_motor_efficiency_3};
    if (a.economizer == kCycleTrue && a.intermediate_pressure_2 >= 1.0) {
      words[n++] = {"stage 3 isentropic efficiency", in.stage_isentropic_efficiency_3};
      words[n++] = {"stage 4 isentropic efficiency", in.stage_isentropic_efficiency_4};
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!efficiency_ok(words[i].value)) {
      log_entry_error(kBadEfficiency, std::string("the ") + words[i].name + " (" +
                                          fortran::g14_7(words[i].value) +
                                          ") is not above 0 and at most 1.");
      return false;
    }
  }
  if (!run_fields_finite(opt, in, a)) {
    log_entry_error(kNotFinite, "an input of the run is not a finite number.");
    return false;
  }
  // From 1 to below 2 kPa the two- and three-tank branches of the economizer cycle disagree
  // on the cycle kind; no real second tank runs that low.
  if (a.economizer == kCycleTrue && a.intermediate_pressure_2 >= 1.0 &&
      a.intermediate_pressure_2 < 2.0) {
    log_entry_error(kAmbiguousSecondPressure,
                    "the second intermediate pressure (" +
                        fortran::g14_7(a.intermediate_pressure_2) +
                        " kPa) is from 1 to below 2 kPa.");
    return false;
  }
  return true;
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

// Full precision, so that a rating run reads back what the design run found.
std::string design_number(double v) { return fortran::format_e(v, 24, 16, 1); }

void write_compressor_design_file() {
  const CompressorDesignRecord& r = compressor_design_record;
  const PathText& path = run_paths.compressor_coefficients_path;
  const int unit = platform::first_free_unit();
  bool ok = platform::open_new(unit, platform::native_path(path.full()));
  if (ok) {
    ok = platform::write_line(unit, design_number(r.design_efficiency_intercept) +
                                        design_number(r.reserved_value_1) +
                                        design_number(r.reserved_value_2) +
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
  args.evaporating_temperature = hx_operation.evaporator_htf_outlet_temperature - kStartOffset;
  // On a gas cooler (bases 4 and 5) position 7 is the host's gas-cooler pressure in kPa.
  if (args.condenser_basis <= 3) {
    args.condensing_temperature = hx_operation.condenser_htf_inlet_temperature + kStartOffset;
  }
}

// Step 17: the solution passes of the run; the optimisers take their place when asked for.
// Returns false when a stop request ends the run.
bool run_solution_passes(CycleArguments& args) {
  const auto& map = compressor_map_data;
  if (map.optimise_condenser_circuits == kCycleTrue ||
      map.optimise_evaporator_circuits == kCycleTrue) {
    OPTIMISE_CIRCUIT_COUNTS(args);
  } else if (map.optimise_tube_diameters == kCycleTrue) {
    OPTIMISE_TUBE_DIAMETERS(args);
  } else {
    SOLUTION_PASS(args);
  }
  return !run_stop_requested();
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
  bool pass_ran = false;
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
  if (run_stop_requested()) return;
  if (!inputs_acceptable(options, inputs, args)) {
    status = 0;
    return;
  }

  const int loaded = LOAD_REFRIGERANT(args, ierr, herr);
  if (run_stop_requested()) return;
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

  set_start_temperatures(args);
  if (run_stop_requested()) return;

  if (!read_rating_files()) {
    status = 0;
    return;
  }
  if (run_stop_requested()) return;

  run.pass_ran = true;
  if (!run_solution_passes(args)) return;

  args.final_pass = kCycleTrue;
  STATE_POINT_SOLVER(args);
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
    run.pass_ran = false;
  }
  try {
    if (run.unpacked && hx_operation.ua_run_mode == 1) write_compressor_design_file();
  } catch (...) {
    status = 0;
  }
  CLOSE_RUN_LOG();
  if (run.pass_ran) {
    for (const ResultLink& l : links) {
      if (l.host != nullptr) std::copy_n(l.args.begin(), kCycleResultSlots, l.host);
    }
  }
  fill_summary(results.hx_summary, run.unpacked);
}

void DETECTSUB(std::int32_t flag) { stop_request.stop_flag.store(flag); }

}  // namespace vapron
