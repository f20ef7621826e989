// The state-point solver: entry checks, the cycle's states, the result arrays and the
// state-table finish or, in the final pass, the three reports.
#include "cycle/state_point_solver.h"

#include <cstddef>

#include "cycle/api.h"
#include "cycle/repeated_calls.h"
#include "properties/api.h"
#include "reports/line_sizing.h"
#include "reports/reportable_figures.h"

namespace vapron {

namespace {

// Both are the single-precision 0.1 widened to double, so they sit about 1.5e-9 above 0.1.
constexpr double kCheckDensity = 0.10000000149011612;  // mol/L
constexpr double kCheckPressure = 0.10000000149011612; // kPa

// The verdict of a range check; a pass checks the same states again as its loops come back.
struct LimitVerdict {
  int ierr = 0;
  ErrorText herr;
};
VAPRON_LOCAL_TLS constinit thread_local SavedState<RepeatedCalls<CallKey, LimitVerdict>>
    repeated_checks;

void check_limits(double t, double p, const double* z, int& ierr, ErrorText& herr) {
  auto& repeated = *repeated_checks;
  // The check density is left out of the key because every check made here uses the same constant;
  // a second density would have to enter the key.
  const CallKey key = call_key(nullptr, z, t, p, 0);
  if (const LimitVerdict* v = repeated.find(key)) {
    // A repeat returns the stored text as well as the code, so LOG_RANGE_CHECK writes its line
    // again each time a failed check comes back.
    ierr = v->ierr;
    herr = v->herr;
    return;
  }
  double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
  ierr = 0;
  herr.blank();
  CHECK_LIMITS(ModelCode("EOS"), t, kCheckDensity, p, z, tmin, tmax, dmax, pmax, ierr, herr);
  repeated.add(key, {ierr, herr});
}

// Slots 0 to 10 take points 1 to 11, whose molar values are divided by the run's molar mass: 20000
// J/mol at 80 g/mol becomes 250 kJ/kg. Slots from 11 on take the extra states undivided, and
// RESCALE_STREAM_RESULTS then treats the streams of a multi-stage cycle.
void fill_result_arrays(CycleArguments& args, SolverWork& work) {
  const auto& sp = state_point_arrays;
  const auto& ex = extra_state_table;
  const double wmm = args.molar_mass;
  // A zero, negative or NaN molar mass gives 0 instead of an infinite or undefined figure.
  auto per_mass = [wmm](double v) { return wmm > 0.0 ? v / wmm : 0.0; };
  for (std::size_t i = 0; i < 11; ++i) {
    args.temperature_results[i] = sp.temperature[i];
    args.pressure_results[i] = sp.pressure[i];
    args.specific_volume_results[i] = per_mass(sp.volume[i]);
    args.enthalpy_results[i] = per_mass(sp.enthalpy[i]);
    args.entropy_results[i] = per_mass(sp.entropy[i]);
  }
  for (std::size_t j = 0; j < static_cast<std::size_t>(kExtraStates); ++j) {
    args.temperature_results[11 + j] = ex.temperature[j];
    args.pressure_results[11 + j] = ex.pressure[j];
    args.specific_volume_results[11 + j] = ex.volume[j];
    args.enthalpy_results[11 + j] = ex.enthalpy[j];
    args.entropy_results[11 + j] = ex.entropy[j];
  }
  if (args.economizer != kCycleFalse || args.intercooled != kCycleFalse) {
    RESCALE_STREAM_RESULTS(args, work);
  }
}

// The figures the reports convert in place; each report after the first gets them fresh.
struct ReportSnapshot {
  StatePointArrays states;
  ExtraStateTable extras;
  StageValues stages;
  void take() {
    states = state_point_arrays;
    extras = extra_state_table;
    stages = stage_values;
  }
  void put() const {
    state_point_arrays = states;
    extra_state_table = extras;
    stage_values = stages;
  }
};

// One report on a copy of the argument list, so the run's record keeps its SI figures.
void report_on_copy(const CycleArguments& args, std::int32_t unit_flag) {
  // The copy shields only the argument list. The table arguments also point into the shared state
  // arrays, so the caller must restore those before each report.
  CycleArguments copy = args;
  copy.unit_flag = unit_flag;
  StateTableArguments a = state_table_arguments(copy);
  WRITE_CYCLE_REPORT(a);
  LINE_SIZING_REPORT(unit_flag, copy.mole_fractions.data(), copy.molar_mass,
                     copy.performance_table[0], copy.llsl_effectiveness,
                     line_sizing_tables.report_lines.data());
}

void final_pass_reports(CycleArguments& args) {
  if (!REPORTABLE_RUN(args)) return;
  // The first snapshot holds the solver's molar values, the second what the SI report left. Each
  // further report starts from the first; the second goes back last, so the shared records end in
  // SI whatever the other reports did.
  ReportSnapshot before;
  before.take();
  args.unit_flag = 2;
  StateTableArguments si = state_table_arguments(args);
  WRITE_CYCLE_REPORT(si);
  ReportSnapshot after;
  after.take();
  before.put();
  report_on_copy(args, 1);
  before.put();
  report_on_copy(args, 0);
  after.put();
  args.unit_flag = 2;
}

}  // namespace

void LOG_SOLVER_ERROR(int ierr, ErrorText& herr) {
  if (ierr == 0) return;
  ERROR_MESSAGE_TIDY(ierr, herr);
  LOG_ERROR_LINE(ierr, herr.full());
}

void LOG_RANGE_CHECK(double t, double p, const double* z) {
  int ierr = 0;
  ErrorText herr;
  check_limits(t, p, z, ierr, herr);
  LOG_SOLVER_ERROR(ierr, herr);
}

void RECORD_RANGE_CHECK(double t, double p, const double* z, std::int32_t& flag,
                        std::int32_t& ierr, ErrorText& herr) {
  int code = 0;
  ErrorText text;
  check_limits(t, p, z, code, text);
  if (code == 0) {
    // Success writes only the flag. The code and text keep their earlier contents, so they mean
    // something only while the flag is kCycleTrue.
    flag = kCycleFalse;
    return;
  }
  ERROR_MESSAGE_TIDY(code, text);
  flag = kCycleTrue;
  ierr = code;
  herr = text;
}

void STATE_POINT_SOLVER(CycleArguments& args) {
  SolverWork& work = solver_work;
  work.upper_halved = 0;
  work.lower_finished = 0;
  work.third_flag = 0;
  work.search_iterations = 0;
  pass_flags.intermediate_pressure_too_high = kCycleFalse;
  pass_flags.intermediate_pressure_too_low = kCycleFalse;
  pass_flags.solver_abort = 0;
  pass_flags.search_failed = kCycleFalse;
  // Set again only on the last line of this function, so a final pass that stops or fails early
  // leaves it false.
  if (args.final_pass == kCycleTrue) pass_flags.final_pass_done = kCycleFalse;
  const double search34 = args.two_tank_pressure_search;
  work.one_tank_search = args.one_tank_pressure_search == 2.0 &&
                         args.intermediate_pressure_2 < 1.0 && search34 != 1.0 && search34 != 2.0;
  work.two_tank_search = search34 == 2.0;

  const double* z = args.mole_fractions.data();
  LOG_RANGE_CHECK(args.evaporating_temperature, kCheckPressure, z);
  // For these bases position 7 holds a temperature. With a gas cooler it holds a pressure, which
  // must not be checked as a temperature.
  if (args.condenser_basis >= 1 && args.condenser_basis <= 3) {
    LOG_RANGE_CHECK(args.condensing_temperature, kCheckPressure, z);
  }
  // Cleared before the stop test, so a run stopped here does not keep the phase compositions of
  // the previous pass.
  work.liquid.fill(0.0);
  work.vapour.fill(0.0);
  if (run_stop_requested()) return;

  const bool multistage = args.economizer != kCycleFalse || args.intercooled != kCycleFalse;
  const StateOutcome outcome =
      multistage ? MULTISTAGE_CYCLE(args, work) : SINGLE_STAGE_CYCLE(args, work);
  if (outcome == StateOutcome::stopped || outcome == StateOutcome::failed) return;

  // This must come before the table finish or the reports: FINISH_STATE_TABLE divides the same
  // shared arrays by molar mass in place, and filling afterwards would divide the points twice.
  fill_result_arrays(args, work);
  if (args.final_pass != kCycleTrue) {
    args.unit_flag = 2;
    StateTableArguments a = state_table_arguments(args);
    FINISH_STATE_TABLE(a);
    return;
  }
  final_pass_reports(args);
  pass_flags.final_pass_done = kCycleTrue;
}

}  // namespace vapron
