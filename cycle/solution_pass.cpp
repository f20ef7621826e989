// One solution of the cycle with both exchangers matched: the evaporating and then the
// condensing temperature are corrected until each exchanger model's mean temperature
// difference equals its target, sweep after sweep until neither temperature moves; then the
// feasibility checks, the log lines and, in design runs, the design files.
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "cycle/api.h"
#include "cycle/repeated_calls.h"
#include "cycle/solution_pass_messages.h"
#include "platform/fortran_format.h"
#include "properties/api.h"

namespace vapron {

namespace {

constexpr int kSweeps = 10;
constexpr int kLoopPasses = 60;
constexpr int kFlashCalls = 51;
constexpr int kCriticalTries = 400;
constexpr int kRatingMode = 2;
constexpr int kDesignMode = 1;
constexpr int kParallelFlow = 2;
constexpr int kCrossFlow = 3;

constexpr double kModelTolerance = 0.0005000000237487257;
constexpr double kUnsetSweepTemperature = 1000000.0;
constexpr double kLargeMismatch = 0.10000000149011612;
constexpr double kRelaxLarge = 0.699999988079071;
constexpr double kRelaxSmall = 0.6000000238418579;
constexpr double kMatched = 1e-5;  // K
constexpr double kStalled = 9.999999974752427e-07;
constexpr double kSweepSettled = 0.0010000000474974513;
constexpr double kLateSweepSettled = 0.009999999776482582;
constexpr int kLateSweep = 5;
constexpr double kCriticalFraction = 0.9599999785423279;
constexpr double kEvaporatorQuality = 0.625;
constexpr double kCondenserQuality = 0.5;
constexpr double kStepUp = 1.0199999809265137;
constexpr double kStepDown = 0.9800000190734863;
// A model that returns no number could not reach the states; it counts as falling short by
// this much, so the temperature moves on and the end check reports what remains.
constexpr double kFailedModelDifference = -1.0;  // K

constexpr std::size_t slot(int point) { return static_cast<std::size_t>(point - 1); }

// The solver's pressure search gave up: every further pass would match an exchanger to the
// states of an unfinished search (the solver has logged it), so the matching ends here.
bool search_failed() { return pass_flags.search_failed != kCycleFalse; }

// Ends this thread's run after a failure the pass has logged; the entry tells it from a
// host's stop, and the shared stop request of the other threads' runs stays untouched.
void end_run_on_failure() { run_abort.aborted = kCycleTrue; }

// The per-cent mismatch of a target; a target that is not positive never counts as met.
double percent_of(double mismatch, double target) {
  if (!(target > 0.0)) return std::numeric_limits<double>::infinity();
  return 100.0 * mismatch / target;
}

// One exchanger's loop values, kept across the sweeps of a call.
struct Loop {
  double t_cur = 0.0;
  double t_prev = 0.0;
  double d_prev = 0.0;
  double relaxation = 0.0;
  double step = 0.0;            // unrelaxed secant step
  double last_mismatch = 0.0;   // |d| of the last pass
  double glide_share = 0.0;     // 0.375 ge (evaporator) or 0.4 gc (condenser)
  double outlet_glide_share = 0.0;  // 0.525 ge
  double drop_temperature = 0.0;    // half the refrigerant drop as a temperature
};

// What the loops read and write of one exchanger.
struct Side {
  double& temperature;  // argument 4 or 7
  const double& duty;
  double& ua;
  double& lmtd;
  double htf_inlet;
  double htf_outlet;
  std::int32_t arrangement;
  int first_point;
  int last_point;
  double quality;
  const double& drop;
  Loop& loop;
};

struct PassWork {
  Loop evaporator;
  Loop condenser;
  double tmin = 0.0;
  std::array<double, kCycleResultSlots> molar_enthalpy{};
};

enum class Flow { loop_done, to_end, to_messages, stop };

bool gas_cooler(const CycleArguments& args) {
  return args.condenser_basis == 4 || args.condenser_basis == 5;
}

Side evaporator_side(CycleArguments& args, PassWork& w) {
  auto& op = hx_operation;
  return {args.evaporating_temperature,
          args.evaporator_load,
          op.evaporator_ua,
          op.evaporator_lmtd,
          op.evaporator_htf_inlet_temperature,
          op.evaporator_htf_outlet_temperature,
          args.evaporator_flow_arrangement,
          9,
          11,
          kEvaporatorQuality,
          args.evaporator_refrigerant_drop,
          w.evaporator};
}

Side condenser_side(CycleArguments& args, PassWork& w) {
  auto& op = hx_operation;
  return {args.condensing_temperature,
          args.condenser_load,
          op.condenser_ua,
          op.condenser_lmtd,
          op.condenser_htf_inlet_temperature,
          op.condenser_htf_outlet_temperature,
          args.condenser_flow_arrangement,
          4,
          7,
          kCondenserQuality,
          args.condenser_refrigerant_drop,
          w.condenser};
}

void fill_molar_enthalpies(const CycleArguments& args, PassWork& w) {
  for (std::size_t i = 0; i < w.molar_enthalpy.size(); ++i) {
    w.molar_enthalpy[i] = args.enthalpy_results[i] * args.molar_mass;
  }
}

// ---- steps shared by both loops -----------------------------------------------------------

void set_target(Side& s) {
  const auto& op = hx_operation;
  if (op.ua_imposed == kCycleTrue) s.lmtd = s.ua > 0.0 ? s.duty / s.ua : 0.0;
  if (op.lmtd_imposed == kCycleTrue) s.ua = s.duty / s.lmtd;
}

// The model's mean temperature difference for the last solver states.
double model_difference(CycleArguments& args, Side& s, PassWork& w) {
  fill_molar_enthalpies(args, w);
  double lm = 0.0, liquid_fraction = 0.0, vapour_fraction = 0.0;
  const double* z = args.mole_fractions.data();
  if (s.arrangement == kCrossFlow) {
    std::int32_t finished = 0;
    DTCR5(z, s.first_point, s.last_point, args.temperature_results.data(),
          w.molar_enthalpy.data(), args.pressure_results.data(), s.htf_inlet, s.htf_outlet, lm,
          liquid_fraction, vapour_fraction, kModelTolerance, finished);
  } else {
    FLOWPATH_EXCHANGER_MODEL(s.lmtd, z, s.first_point, s.last_point,
                             args.temperature_results.data(), w.molar_enthalpy.data(),
                             args.pressure_results.data(), s.htf_inlet, s.htf_outlet, lm,
                             liquid_fraction, vapour_fraction, kModelTolerance,
                             s.arrangement == kParallelFlow ? kParallelFlow : 1);
  }
  return std::isfinite(lm) ? lm : kFailedModelDifference;
}

// Relaxation and the last mismatch of the pass; true when the loop may end here.
bool judge_mismatch(Loop& l, double d, double target, int pass) {
  l.relaxation = std::abs(d) > kLargeMismatch ? kRelaxLarge : kRelaxSmall;
  l.last_mismatch = std::abs(d);
  // Rating runs let the tube routines settle for three passes first.
  const bool early_exit = !(hx_operation.ua_run_mode == kRatingMode && pass <= 3);
  const double pct = percent_of(std::abs(d), target);
  if (early_exit && (std::abs(d) < kMatched || pct < 0.01)) return true;
  return pct < 0.1 && pass > 40;
}

// The relaxed secant step from the previous pass; false, with t kept, when the mismatch no
// longer moves.
bool secant_step(Loop& l, double d, double& t) {
  if (std::abs(d - l.d_prev) < kStalled) return false;
  const double step = (l.t_cur - l.t_prev) * l.d_prev / (d - l.d_prev);
  const double next = l.t_prev - l.relaxation * step;
  if (!std::isfinite(next)) return false;
  l.step = step;
  t = next;
  return true;
}

double quality_flash_pressure(double t, double q, const double* z, int& ierr) {
  double p = 0.0, d = 0.0, dl = 0.0, dv = 0.0, e = 0.0, h = 0.0, s = 0.0, cv = 0.0, cp = 0.0,
         w = 0.0;
  std::array<double, kMaxComponents> x{}, y{};
  ErrorText herr;
  remembered_quality_flash(t, q, z, 1, p, d, dl, dv, x.data(), y.data(), e, h, s, cv, cp, w, ierr,
                           herr);
  return p;
}

// The saturation pressure of the new temperature; a failing flash moves the temperature 2 %
// from the previous pass's, at most kFlashCalls calls in all.
double flash_check(double& t, const Loop& l, double q, const double* z) {
  double p = 0.0;
  for (int call = 1; call <= kFlashCalls; ++call) {
    int ierr = 0;
    p = quality_flash_pressure(t, q, z, ierr);
    if (ierr == 0) break;
    if (call < kFlashCalls) t = t > l.t_prev ? kStepUp * l.t_prev : kStepDown * l.t_prev;
  }
  return p;
}

double saturation_temperature(double p, const double* z, int kph) {
  double t = 0.0, dl = 0.0, dv = 0.0;
  std::array<double, kMaxComponents> x{}, y{};
  int ierr = 0;
  ErrorText herr;
  remembered_saturation(SATP, p, z, kph, t, dl, dv, x.data(), y.data(), ierr, herr);
  return t;
}

double glide_at(double p, const double* z) {
  return saturation_temperature(p, z, 2) - saturation_temperature(p, z, 1);
}

// An exchanger's glide at the mean pressure of its two-phase end states as last solved (the
// quality flash's pressure when there is a drop). The call's most recent flash may be the
// other exchanger's: a loop that settles in its first pass runs none.
double exchanger_glide(const CycleArguments& args, int first, int second) {
  const auto& p = args.pressure_results;
  return glide_at(0.5 * (p[slot(first)] + p[slot(second)]), args.mole_fractions.data());
}

void end_of_pass(Loop& l, double d, double t) {
  l.d_prev = d;
  l.t_prev = l.t_cur;
  l.t_cur = t;
}

// ---- tube routines ---------------------------------------------------------------------------

void rating_pressure_drop(CycleArguments& args, PassWork& w) {
  fill_molar_enthalpies(args, w);
  const auto& p = args.pressure_results;
  const auto& h = w.molar_enthalpy;
  RATING_TUBE_PRESSURE_DROP(args.mole_fractions.data(), args.molar_mass, p[slot(5)], p[slot(6)],
                            p[slot(9)], p[slot(10)], h[slot(5)], h[slot(6)], h[slot(9)],
                            h[slot(10)], args.evaporator_refrigerant_drop,
                            args.condenser_refrigerant_drop, args.evaporator_mass_flow,
                            args.refrigerant_mass_flow, args.economizer, args.intercooled);
}

void rating_ua(CycleArguments& args, PassWork& w, bool evaporator, int index) {
  fill_molar_enthalpies(args, w);
  const auto& p = args.pressure_results;
  const auto& h = w.molar_enthalpy;
  RATING_UA(args.mole_fractions.data(), args.molar_mass, p[slot(5)], p[slot(6)], p[slot(9)],
            p[slot(10)], h[slot(5)], h[slot(6)], h[slot(9)], h[slot(10)],
            args.evaporator_mass_flow, args.refrigerant_mass_flow, args.economizer,
            args.intercooled, evaporator ? kCycleTrue : kCycleFalse, index);
}

// ---- the two loops -------------------------------------------------------------------------

void evaporator_first_step(double d, double& t) {
  const double limit = hx_operation.evaporator_htf_outlet_temperature;
  if (d > 0.0) {
    t *= kStepDown;
  } else if (1.0499999523162842 * t <= limit) {
    t *= 1.0499999523162842;
  } else if (1.0099999904632568 * t <= limit) {
    t *= 1.0099999904632568;
  } else {
    t -= 6.0;
  }
}

void evaporator_shortfall(const CycleArguments& args, Loop& l, double pe, double lm,
                          double& t) {
  const double* z = args.mole_fractions.data();
  const double dew = saturation_temperature(pe, z, 2);
  const double glide = dew - saturation_temperature(pe, z, 1);
  pass_flags.evaporator_glide = glide;
  l.glide_share = 0.375 * glide;
  l.outlet_glide_share = 0.5249999761581421 * glide;
  const double half_drop = 0.5 * args.evaporator_refrigerant_drop;
  l.drop_temperature = args.drops_as_temperature != kCycleFalse
                           ? half_drop
                           : saturation_temperature(pe + half_drop, z, 2) - dew;
  t -= std::abs(lm);
}

void condenser_shortfall(const CycleArguments& args, Loop& l, double pc, double lm, double& t) {
  const double* z = args.mole_fractions.data();
  pass_flags.condenser_glide = glide_at(pc, z);
  l.glide_share = 0.4000000059604645 * pass_flags.condenser_glide;
  const double half_drop = 0.5 * args.condenser_refrigerant_drop;
  l.drop_temperature = args.drops_as_temperature != kCycleFalse
                           ? half_drop
                           : t - saturation_temperature(pc - half_drop, z, 2);
  t += std::abs(lm);
}

// Pulls a condensing temperature above 0.96 Tc back along the secant step.
void critical_cap(const Loop& l, double flashed, double& t) {
  const double tc = critical_point_data.critical_temperature;
  if (!(tc > 0.0)) return;
  const double cap = kCriticalFraction * tc;
  if (t <= cap) return;
  for (int n = 1; n <= kCriticalTries; ++n) {
    t = l.t_prev - (l.relaxation / n) * l.step;
    if (t <= cap) return;
  }
  t = 0.5 * (cap + flashed);
}

// The rating conductance before the solver call of a pass; false when a stop was requested.
bool refresh_conductance(CycleArguments& args, PassWork& w, bool evaporator, int pass) {
  if (hx_operation.ua_run_mode == kRatingMode && pass >= 4) {
    rating_ua(args, w, evaporator, pass - 3);
  }
  return !run_stop_requested();
}

// The target and the model's difference for the solver's states, and their mismatch; false
// when a stop was requested.
bool compare_with_model(CycleArguments& args, Side& s, PassWork& w, double& lm, double& d) {
  set_target(s);
  lm = model_difference(args, s, w);
  d = s.lmtd - lm;
  return !run_stop_requested();
}

Flow evaporator_loop(CycleArguments& args, PassWork& w, Side& s) {
  const auto& op = hx_operation;
  Loop& l = s.loop;
  double& t = s.temperature;
  l.t_cur = t;
  for (int j = 1; j <= kLoopPasses; ++j) {
    if (run_stop_requested()) return Flow::stop;
    if (op.dp_run_mode == kRatingMode && j >= 3 && pass_flags.optimiser_running != kCycleFalse) {
      if (t < w.tmin) {
        pass_flags.pass_failed = kCycleTrue;
        return Flow::to_end;
      }
      rating_pressure_drop(args, w);
      if (run_stop_requested()) return Flow::stop;
    }
    if (!refresh_conductance(args, w, true, j)) return Flow::stop;
    STATE_POINT_SOLVER(args);
    if (op.dp_run_mode == kRatingMode && pass_flags.pass_failed != kCycleFalse &&
        pass_flags.optimiser_running != kCycleFalse) {
      return Flow::to_end;
    }
    if (run_stop_requested()) return Flow::stop;
    if (search_failed()) return Flow::to_end;
    if (pass_flags.solver_abort == 1) {
      end_run_on_failure();
      return Flow::to_messages;
    }
    double lm = 0.0, d = 0.0;
    if (!compare_with_model(args, s, w, lm, d)) return Flow::stop;
    if (judge_mismatch(l, d, s.lmtd, j)) break;
    if (j == 1) {
      evaporator_first_step(d, t);
    } else {
      if (!secant_step(l, d, t)) break;
      const double pe = flash_check(t, l, s.quality, args.mole_fractions.data());
      if (lm < 0.0) evaporator_shortfall(args, l, pe, lm, t);
    }
    end_of_pass(l, d, t);
  }
  pass_flags.evaporator_glide = exchanger_glide(args, 9, 10);
  return Flow::loop_done;
}

Flow condenser_loop(CycleArguments& args, PassWork& w, Side& s) {
  const auto& op = hx_operation;
  Loop& l = s.loop;
  double& t = s.temperature;
  l.t_cur = t;
  for (int k = 1; k <= kLoopPasses; ++k) {
    if (run_stop_requested()) return Flow::stop;
    if (!refresh_conductance(args, w, false, k)) return Flow::stop;
    STATE_POINT_SOLVER(args);
    if (run_stop_requested()) return Flow::stop;
    if (search_failed()) return Flow::to_end;
    double lm = 0.0, d = 0.0;
    if (!compare_with_model(args, s, w, lm, d)) return Flow::stop;
    if (judge_mismatch(l, d, s.lmtd, k)) break;
    if (k == 1) {
      t *= d <= 0.0 ? kStepDown : kStepUp;
    } else {
      if (!secant_step(l, d, t)) break;
      const double pc = flash_check(t, l, s.quality, args.mole_fractions.data());
      const double flashed = t;
      if (lm <= 0.0) condenser_shortfall(args, l, pc, lm, t);
      critical_cap(l, flashed, t);
    }
    end_of_pass(l, d, t);
    if (k < kLoopPasses && op.dp_run_mode == kRatingMode && k + 1 > 2) {
      rating_pressure_drop(args, w);
      if (run_stop_requested()) return Flow::stop;
    }
  }
  return Flow::loop_done;
}

// ---- end checks and messages ---------------------------------------------------------------

void end_checks(CycleArguments& args, PassWork& w) {
  const auto& op = hx_operation;
  const Loop& e = w.evaporator;
  const double te = args.evaporating_temperature;
  const std::int32_t ea = args.evaporator_flow_arrangement;
  const bool evaporator_outlet_too_warm =
      te + e.drop_temperature - e.outlet_glide_share > op.evaporator_htf_outlet_temperature &&
      ea != kParallelFlow;
  const double evaporator_htf =
      ea == kParallelFlow ? op.evaporator_htf_outlet_temperature
                          : op.evaporator_htf_inlet_temperature;
  const bool evaporator_inlet_too_warm =
      te + args.evaporator_superheat - e.drop_temperature + 0.8999999761581421 * e.glide_share >
      evaporator_htf;
  if (evaporator_outlet_too_warm || evaporator_inlet_too_warm ||
      percent_of(e.last_mismatch, op.evaporator_lmtd) > 0.01) {
    LOG_EXCHANGER_MISMATCH(Exchanger::evaporator);
  }

  // A gas cooler has no condensation and no condenser loop.
  if (gas_cooler(args)) {
    pass_flags.condenser_glide = 0.0;
    return;
  }
  const double tc = args.condensing_temperature;
  pass_flags.condenser_glide = exchanger_glide(args, 5, 6);
  const Loop& c = w.condenser;
  const double condenser_htf = args.condenser_flow_arrangement == kParallelFlow
                                   ? op.condenser_htf_outlet_temperature
                                   : op.condenser_htf_inlet_temperature;
  if (condenser_htf > tc - args.subcooling - c.glide_share - c.drop_temperature ||
      percent_of(c.last_mismatch, op.condenser_lmtd) > 0.01) {
    LOG_EXCHANGER_MISMATCH(Exchanger::condenser);
  }
}

void design_files(CycleArguments& args, PassWork& w) {
  const auto& op = hx_operation;
  fill_molar_enthalpies(args, w);
  const auto& p = args.pressure_results;
  const auto& h = w.molar_enthalpy;
  const double* z = args.mole_fractions.data();
  if (op.dp_run_mode == kDesignMode) {
    DESIGN_TUBE_PRESSURE_DROP(z, args.molar_mass, p[slot(4)], p[slot(5)], p[slot(6)], p[slot(9)],
                              p[slot(10)], p[slot(11)], h[slot(5)], h[slot(6)], h[slot(9)],
                              h[slot(10)], args.evaporator_mass_flow, args.refrigerant_mass_flow,
                              args.economizer, args.intercooled);
    if (run_stop_requested()) return;
  }
  if (op.ua_run_mode == kDesignMode) {
    DESIGN_UA(z, args.molar_mass, p[slot(5)], p[slot(6)], p[slot(9)], p[slot(10)], h[slot(5)],
              h[slot(6)], h[slot(9)], h[slot(10)], args.evaporator_mass_flow,
              args.refrigerant_mass_flow, args.economizer, args.intercooled);
  }
}

void messages(CycleArguments& args, PassWork& w) {
  LOG_INTERMEDIATE_PRESSURE();
  if (args.intercooled != kCycleFalse &&
      LOG_INTERCOOLING_PRESSURE(args.intermediate_pressure_1, args.pressure_results[slot(10)],
                                args.pressure_results[slot(7)])) {
    return;
  }
  LOG_STATE3_ERRORS();
  LOG_CORRELATION_WARNINGS();
  if (run_stop_requested()) return;
  design_files(args, w);
  if (run_stop_requested()) return;
  LOG_CIRCUIT_ADVICE();
}

// ---- start of a call -----------------------------------------------------------------------

double eos_lower_limit(const double* z) {
  double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
  int ierr = 0;
  ErrorText herr;
  CHECK_LIMITS(ModelCode("EOS"), 300.0, 0.0, 0.0, z, tmin, tmax, dmax, pmax, ierr, herr);
  return tmin;
}

void log_pass_error(int number, const std::string& text) {
  ErrorText herr("[SOLUTION_PASS error " + std::to_string(number) + "] " + text);
  ERROR_MESSAGE_TIDY(number, herr);
  LOG_ERROR_LINE(number, herr.full());
}

// A target of zero or less can never be met and its per-cent mismatch divides by it: such a
// run is refused before any pass.
bool targets_usable(const CycleArguments& args) {
  const auto& op = hx_operation;
  const bool ua = op.ua_imposed == kCycleTrue;
  struct Target {
    const char* name;
    double value;
  };
  const std::array<Target, 2> targets{{
      {"evaporator", ua ? op.evaporator_ua : op.evaporator_lmtd},
      {"condenser", ua ? op.condenser_ua : op.condenser_lmtd},
  }};
  const std::size_t n = gas_cooler(args) ? 1 : 2;
  for (std::size_t i = 0; i < n; ++i) {
    if (!(targets[i].value > 0.0) || !std::isfinite(targets[i].value)) {
      log_pass_error(1, std::string("the ") + targets[i].name + (ua ? " UA (" : " LMTD (") +
                            fortran::g14_7(targets[i].value) +
                            ") is not above 0; the exchanger cannot be matched.");
      return false;
    }
  }
  return true;
}

}  // namespace

void SOLUTION_PASS(CycleArguments& args) {
  auto& flags = pass_flags;
  flags.converged = 0;
  flags.pass_failed = kCycleFalse;
  flags.condensation_mass_flux_warning = 0;
  flags.condensation_reynolds_warning = 0;
  flags.evaporation_mass_flux_warning = 0;
  flags.evaporation_heat_flux_warning = 0;
  if (!targets_usable(args)) {
    end_run_on_failure();
    return;
  }

  PassWork w;
  w.tmin = eos_lower_limit(args.mole_fractions.data());
  if (args.evaporating_temperature < w.tmin) {
    args.evaporating_temperature =
        0.5 * (w.tmin + hx_operation.evaporator_htf_outlet_temperature);
  }
  const bool match_condenser = !gas_cooler(args);
  double te_sweep = kUnsetSweepTemperature;
  double tc_sweep = kUnsetSweepTemperature;
  Side evaporator = evaporator_side(args, w);
  Side condenser = condenser_side(args, w);
  Flow flow = Flow::loop_done;
  for (int sweep = 1; sweep <= kSweeps && flow == Flow::loop_done; ++sweep) {
    flow = evaporator_loop(args, w, evaporator);
    if (flow != Flow::loop_done) break;
    if (match_condenser) flow = condenser_loop(args, w, condenser);
    if (flow != Flow::loop_done) break;
    const double settled = sweep >= kLateSweep ? kLateSweepSettled : kSweepSettled;
    const bool evaporator_settled = std::abs(args.evaporating_temperature - te_sweep) < settled;
    const bool condenser_settled =
        !match_condenser || std::abs(args.condensing_temperature - tc_sweep) < settled;
    if (evaporator_settled && condenser_settled) break;
    te_sweep = args.evaporating_temperature;
    tc_sweep = args.condensing_temperature;
  }
  if (flow == Flow::stop) return;
  if (flow != Flow::to_messages) end_checks(args, w);
  messages(args, w);
}

}  // namespace vapron
