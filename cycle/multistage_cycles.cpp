// Economizer cycles with one or two flash tanks and the intercooled two-stage cycle: the
// flash-tank and intercooler states, the compressor stages, and the result slots of the
// streams that carry a phase composition.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>

#include "cycle/api.h"
#include "cycle/state_point_solver.h"
#include "properties/api.h"

namespace vapron {

namespace {

// Absolute, not relative, tolerance. The iterated enthalpies are molar, so it is far tighter than
// any visible change in a result.
constexpr double kSettled = 1e-8;            // J/mol, and g/mol for the composition loop
// First guess of the discharge enthalpy as a multiple of h1. The loops replace it, so it affects
// the number of passes.
constexpr double kStartDischarge = 1.2000000476837158;
constexpr double kTwoTankPressure = 1.0;     // kPa, second intermediate pressure
constexpr int kOneTankLoops = 30;
constexpr int kTwoTankLoops = 35;
constexpr int kIntercooledLoops = 50;
constexpr int kCompositionLoops = 50;

enum class Kind { one_tank, two_tanks, intercooled };

// The economizer flag is decided first, so an intercooled cycle ignores the second pressure. With
// the flag set, a second pressure below 1 kPa counts as "no second tank".
Kind kind_of(const CycleArguments& args) {
  if (args.economizer == kCycleFalse) return Kind::intercooled;
  return args.intermediate_pressure_2 >= kTwoTankPressure ? Kind::two_tanks : Kind::one_tank;
}

// Points are numbered from 1 as in the cycle diagram, while the arrays start at 0. k must be at
// least 1, or the subtraction wraps to a huge index.
std::size_t at(int k) { return static_cast<std::size_t>(k - 1); }
// Works in both directions, density to volume and volume to density. A value that is zero,
// negative or NaN gives 0 rather than infinity.
double volume_of(double d) { return d > 0.0 ? 1.0 / d : 0.0; }
// Zero stands for "no value" on a zero divisor or a result that is not finite, so callers that
// need to tell the two apart must test the divisor themselves.
double quotient(double a, double b) {
  if (b == 0.0) return 0.0;
  const double r = a / b;
  return std::isfinite(r) ? r : 0.0;
}

void log_error(int ierr, const char* text) {
  ErrorText herr(text);
  LOG_SOLVER_ERROR(ierr, herr);
}

// One state: pressure, temperature, quality, molar volume, enthalpy, entropy.
struct State {
  // The member order matters: point() and the tank states fill this struct by position in braces.
  double p = 0.0, t = 0.0, q = 0.0, v = 0.0, h = 0.0, s = 0.0;
};

// The state tables of the points and of the extra states share their row names.
template <class Table>
void put_state(Table& table, int k, const State& st) {
  table.pressure[at(k)] = st.p;
  table.temperature[at(k)] = st.t;
  table.quality[at(k)] = st.q;
  table.volume[at(k)] = st.v;
  table.enthalpy[at(k)] = st.h;
  table.entropy[at(k)] = st.s;
}

void put_point(int k, const State& st) { put_state(state_point_arrays, k, st); }
void put_extra(int k, const State& st) { put_state(extra_state_table, k, st); }

// Returns a copy of the row, so later writes to the tables do not change a State already taken.
State point(int k) {
  const auto& a = state_point_arrays;
  return {a.pressure[at(k)], a.temperature[at(k)], a.quality[at(k)],
          a.volume[at(k)],   a.enthalpy[at(k)],    a.entropy[at(k)]};
}

double extra_s(int k) { return extra_state_table.entropy[at(k)]; }

// PHFLSH at (p, h) of comp with its phase compositions; a failure is logged.
struct FlashResult {
  // x is the liquid composition and y the vapour one; dl and dv are the phase densities, which the
  // one-tank cycle turns into volumes.
  State st;
  double dl = 0.0, dv = 0.0;
  SolverComposition x{}, y{};
};

FlashResult flash_ph(double p, double h, const double* comp) {
  FlashResult f;
  f.st.p = p;
  f.st.h = h;
  double d = 0.0, e = 0.0, cv = 0.0, cp = 0.0, w = 0.0;
  int ierr = 0;
  ErrorText herr;
  PHFLSH(p, h, comp, f.st.t, d, f.dl, f.dv, f.x.data(), f.y.data(), f.st.q, e, f.st.s, cv, cp, w,
         ierr, herr);
  LOG_SOLVER_ERROR(ierr, herr);
  // The flash returns density while the tables hold volume; a flash that leaves d at 0 gives
  // volume 0.
  f.st.v = volume_of(d);
  return f;
}

// The state at (h, p) of comp by the state wrapper: a two-phase state takes its volume and
// entropy as quality-weighted phase values, a single-phase one those of its own phase.
State state_ph(SolverWork& w, double h, double p, const double* comp) {
  State st;
  st.p = p;
  st.h = h;
  double vl = 0.0, vv = 0.0, hl = 0.0, hv = 0.0;
  // Overwrites w.scratch_x and w.scratch_y with the phase compositions, so comp must not point
  // into either of them.
  REFRIGERANT_STATE_PH(h, p, comp, st.t, st.q, w.scratch_x.data(), w.scratch_y.data(), vl, vv,
                       hl, hv);
  // Each phase's entropy is taken at that phase's own volume and composition; the overall
  // composition would be wrong for a mixture inside the two-phase region.
  const double sl = REFRIGERANT_ENTROPY_TV(st.t, vl, w.scratch_x.data());
  const double sv = REFRIGERANT_ENTROPY_TV(st.t, vv, w.scratch_y.data());
  if (st.q <= 0.0 || st.q >= 1.0) {
    const bool liquid = st.q <= 0.0;
    st.v = liquid ? vl : vv;
    st.s = liquid ? sl : sv;
  } else {
    // Molar quality weights molar values: q = 0.25, vv = 20 and vl = 0.1 give 5 + 0.075 = 5.075.
    st.v = st.q * vv + (1.0 - st.q) * vl;
    st.s = st.q * sv + (1.0 - st.q) * sl;
  }
  return st;
}

// The isentropic enthalpy at p from entropy s of comp.
double isentropic_h(SolverWork& w, double s, double p, const double* comp) {
  // Finds the state at (s, p) first, then the enthalpy of each phase from its temperature, density
  // and composition. The scratch compositions are overwritten, as in state_ph.
  double t = 0.0, q = 0.0, vl = 0.0, vv = 0.0, sl = 0.0, sv = 0.0;
  REFRIGERANT_STATE_PS(s, p, comp, t, q, w.scratch_x.data(), w.scratch_y.data(), vl, vv, sl, sv);
  double hl = 0.0, hv = 0.0;
  ENTHALPY_TDX(t, volume_of(vl), w.scratch_x.data(), hl);
  ENTHALPY_TDX(t, volume_of(vv), w.scratch_y.data(), hv);
  if (q <= 0.0) return hl;
  if (q >= 1.0) return hv;
  return q * hv + (1.0 - q) * hl;
}

// The saturated liquid (bubble) or vapour (dew) of comp at p, with enthalpy and entropy.
State saturated(SolverWork& w, double p, const double* comp, bool bubble) {
  std::copy_n(comp, kMaxComponents, w.scratch_x.begin());
  std::copy_n(comp, kMaxComponents, w.scratch_y.begin());
  State st;
  st.p = p;
  st.q = bubble ? 0.0 : 1.0;
  double vl = 0.0, vv = 0.0;
  std::int32_t lerr = kCycleFalse;
  REFRIGERANT_SAT_P(p, w.scratch_x.data(), w.scratch_y.data(), st.t, vl, vv,
                    bubble ? kCycleTrue : kCycleFalse, lerr);
  st.v = bubble ? vl : vv;
  // A saturated phase at its bubble or dew point has the overall composition, so enthalpy and
  // entropy use comp and not the scratch arrays.
  ENTHALPY_TDX(st.t, volume_of(st.v), comp, st.h);
  st.s = REFRIGERANT_ENTROPY_TV(st.t, st.v, comp);
  return st;
}

// Lever rule of a flash tank on per-mass enthalpies; false (logged) for equal phase enthalpies.
bool vapour_fraction(double h_in, double w_in, double hv, double wv, double hl, double wl,
                     double& x) {
  // The molar enthalpies belong to three different compositions and can be compared only after
  // division by their own molar masses.
  const double span = quotient(hv, wv) - quotient(hl, wl);
  if (span == 0.0 || !std::isfinite(span)) {
    log_error(16, "[STATE_POINT_SOLVER error 16] flash-tank vapour and liquid enthalpies are "
                  "equal; no vapour fraction");
    return false;
  }
  // For feed, vapour and liquid enthalpies of 250, 400 and 200 per mass, x is 50 / 200 = 0.25, a
  // mass fraction. The value is not clamped to the range 0 to 1.
  x = (quotient(h_in, w_in) - quotient(hl, wl)) / span;
  return std::isfinite(x);
}

// Discharge pressure P3 and condenser inlet pressure P4: the condenser's dew point plus the
// discharge-line drop, or the gas-cooler pressure plus the drop in kPa.
void discharge_pressures(CycleArguments& args, SolverWork& w) {
  auto& P = state_point_arrays.pressure;
  // With a gas cooler the line drop is a pressure added to P7. In the other branch it is a
  // temperature: T5 = 320 K and a drop of 1 K make P3 the dew pressure at 321 K.
  if (args.condenser_basis == 4 || args.condenser_basis == 5) {
    P[at(4)] = P[at(7)];
    P[at(3)] = P[at(7)] + args.discharge_line_drop;
    return;
  }
  P[at(4)] = P[at(5)];
  P[at(3)] = DEW_PRESSURE(w, state_point_arrays.temperature[at(5)] + args.discharge_line_drop,
                          args.mole_fractions.data());
}

// Points 3 and 4 (h4 = h3) of comp by the state wrapper.
void discharge_points(SolverWork& w, double h3, const double* comp) {
  const auto& P = state_point_arrays.pressure;
  // Both pressures must be in the table already, so discharge_pressures has to run first. The line
  // between the points loses pressure but no enthalpy.
  put_point(3, state_ph(w, h3, P[at(3)], comp));
  put_point(4, state_ph(w, h3, P[at(4)], comp));
}

// The loops divide by these values, so the check must come before them. A NaN fails the comparison
// and is refused as well.
bool efficiencies_usable(const CycleArguments& args, std::initializer_list<double> values) {
  bool usable = args.molar_mass > 0.0;
  for (double v : values) usable = usable && v > 0.0;
  if (!usable) {
    log_error(12, "[STATE_POINT_SOLVER error 12] stage efficiencies and molar masses must be "
                  "positive");
  }
  return usable;
}

// Logs and nothing more: the callers still return "computed" with the states of the last pass.
void not_settled(int limit) {
  ErrorText herr;
  herr.assign("[STATE_POINT_SOLVER error 14] multi-stage compressor states did not settle in " +
              std::to_string(limit) + " iterations");
  LOG_SOLVER_ERROR(14, herr);
}

// The negation makes a NaN count as moved, so a loop that has gone bad ends through its limit and
// is logged instead of passing as settled.
bool moved(double before, double after) { return !(std::abs(after - before) < kSettled); }

// The evaporator side with comp as its liquid and h_in as the evaporator inlet enthalpy:
// the evaporator states take h9 from point 7, which keeps its own value.
void evaporator_with_inlet(CycleArguments& args, SolverWork& w, double h_in) {
  auto& H = state_point_arrays.enthalpy;
  // h_in is molar on the tank liquid's composition while h7 is molar on the overall one, so the
  // borrowed slot must be put back before anything reads point 7 again.
  const double h7 = H[at(7)];
  H[at(7)] = h_in;
  EVAPORATOR_STATES(args, w);
  H[at(7)] = h7;
}

// Ends a call on an intermediate pressure out of bounds; while a search runs, without flags.
StateOutcome out_of_bounds(const CycleArguments& args, const SolverWork& w,
                           std::int32_t& flag) {
  const bool gas_cooler = args.condenser_basis == 4 || args.condenser_basis == 5;
  // The search switches in w count only outside bases 4 and 5, because MULTISTAGE_CYCLE never
  // starts a tank search for a gas cooler.
  const bool searching = !gas_cooler && (w.one_tank_search || w.two_tank_search);
  if (!searching) {
    flag = kCycleTrue;
    pass_flags.solver_abort = 1;
  }
  return StateOutcome::failed;
}

// ---- one flash tank ------------------------------------------------------------------------

StateOutcome one_tank(CycleArguments& args, SolverWork& w) {
  // The flow splits at P8: the tank's vapour waits at that pressure, while its liquid feeds the
  // evaporator and stage 1. Stage 1's discharge mixes with the vapour, which restores the overall
  // composition z for stage 2. Enthalpies per mole therefore change basis along the way, and each
  // balance goes through molar masses w1 (vapour), w2 (liquid) and m (whole).
  const double* z = args.mole_fractions.data();
  const double m = args.molar_mass;
  const double p8 = args.intermediate_pressure_1;
  const double h7 = point(7).h;
  auto& tbl = extra_state_table;

  const FlashResult f = flash_ph(p8, h7, z);
  State s8 = f.st;
  put_point(8, s8);
  // The tank is fed by expansion from point 7, so its pressure cannot be above that point's.
  if (p8 > point(7).p) return out_of_bounds(args, w, pass_flags.intermediate_pressure_too_high);
  const double w1 = MIXTURE_MOLAR_MASS(f.y.data());
  const double w2 = MIXTURE_MOLAR_MASS(f.x.data());
  // Slot 0 is the tank vapour and slot 1 the tank liquid; RESCALE_STREAM_RESULTS relies on this
  // order.
  tbl.phase_molar_mass[0] = w1;
  tbl.phase_molar_mass[1] = w2;
  State e7{p8, s8.t, 1.0, volume_of(f.dv), 0.0, 0.0};
  ENTHALPY_TDX(s8.t, f.dv, f.y.data(), e7.h);
  e7.s = REFRIGERANT_ENTROPY_TV(s8.t, e7.v, f.y.data());
  State e8{p8, s8.t, 0.0, volume_of(f.dl), 0.0, 0.0};
  ENTHALPY_TDX(s8.t, f.dl, f.x.data(), e8.h);
  e8.s = REFRIGERANT_ENTROPY_TV(s8.t, e8.v, f.x.data());
  put_extra(7, e7);
  put_extra(8, e8);
  double x1 = 0.0;
  if (!vapour_fraction(h7, m, e7.h, w1, e8.h, w2, x1)) return StateOutcome::failed;
  stage_values.x1 = x1;

  // The evaporator states and stage 1 run on the tank's liquid composition, so it has to be in w
  // before evaporator_with_inlet is called.
  w.liquid = f.x;
  w.vapour = f.y;
  if (run_stop_requested()) return StateOutcome::stopped;
  evaporator_with_inlet(args, w, e8.h);
  // Stored a second time so that point 8 holds the tank inlet whatever the evaporator calculation
  // left in that row.
  put_point(8, s8);
  // The lower bound can be tested only now, since the pressure of point 10 comes from the
  // evaporator calculation.
  if (p8 < point(10).p) return out_of_bounds(args, w, pass_flags.intermediate_pressure_too_low);

  const double e1 = args.stage_isentropic_efficiency[0];
  const double e2 = args.stage_isentropic_efficiency[1];
  const double m1 = args.stage_motor_efficiency[0];
  if (!efficiencies_usable(args, {e1, e2, m1, w1, w2})) return StateOutcome::failed;
  const double* xl = w.liquid.data();
  auto& H = state_point_arrays.enthalpy;
  const double h1 = point(1).h;
  put_point(2, point(1));
  // h2 and h3 depend on one another when motor heat goes to the suction gas, so the loop needs a
  // starting h3.
  H[at(3)] = kStartDischarge * h1;
  state_point_arrays.pressure[at(3)] = point(6).p;
  bool settled = false;
  double solved_h2 = 0.0;
  for (int i = 0; i < kOneTankLoops && !settled; ++i) {
    const double h2_before = H[at(2)];
    const double h3_before = H[at(3)];
    const double motor_heat = (1.0 - m1) * (H[at(3)] / m - h1 / w2);
    if (args.motor_heat_to_suction != kCycleFalse) {
      // Shaft work divided by m1 is the motor's input, so the loss is work times (1 - m1) / m1: 45
      // per mass at 0.9 warms the gas by 5. The h2 on the right is the previous pass's value.
      H[at(2)] = w2 * (h1 / w2 + (H[at(3)] / m - H[at(2)] / w2) * (1.0 - m1) / m1);
      stage_values.qme = stage_values.qmc = 0.0;
    } else {
      H[at(2)] = h1;
      // Heat is reported for the evaporator or condenser in this branch only. Heat sent to the
      // suction gas is already inside h2, and reporting it too would count it twice.
      stage_values.qme = args.motor_heat_to_evaporator != kCycleFalse ? motor_heat : 0.0;
      stage_values.qmc = args.motor_heat_to_condenser != kCycleFalse ? motor_heat : 0.0;
    }
    // The states depend on h2 alone: a repeat with the same h2 finds what the tables hold.
    if (i > 0 && H[at(2)] == solved_h2) {
      settled = !moved(h2_before, H[at(2)]) && !moved(h3_before, H[at(3)]);
      continue;
    }
    solved_h2 = H[at(2)];
    State s2 = state_ph(w, H[at(2)], point(1).p, xl);
    // The compressor inlet is recorded as vapour whatever quality the state call returned; its
    // volume and entropy stay as computed.
    s2.q = 1.0;
    put_point(2, s2);
    const double h1s = isentropic_h(w, s2.s, p8, xl);
    // The ideal rise divided by the efficiency is the real one: a rise of 30 at 0.75 becomes 40.
    const double he1 = s2.h + (h1s - s2.h) / e1;
    // Mass balance of the mixing point: a share x1 of tank vapour and 1 - x1 of stage 1 gas, each
    // per mass, and the sum turned back to molar with m.
    const double he2 = (e7.h * x1 / w1 + he1 * (1.0 - x1) / w2) * m;
    put_extra(1, state_ph(w, he1, p8, xl));
    put_extra(2, state_ph(w, he2, p8, z));
    // Must come before the stage 2 step, which reads P3 from the table.
    discharge_pressures(args, w);
    const double h2s = isentropic_h(w, extra_s(2), point(3).p, z);
    discharge_points(w, he2 + (h2s - he2) / e2, z);
    settled = !moved(h2_before, H[at(2)]) && !moved(h3_before, H[at(3)]);
  }
  if (!settled) not_settled(kOneTankLoops);
  return StateOutcome::computed;
}

// ---- two flash tanks -----------------------------------------------------------------------

StateOutcome two_tanks(CycleArguments& args, SolverWork& w) {
  const double* z = args.mole_fractions.data();
  const double m = args.molar_mass;
  const double p25 = args.intermediate_pressure_1;
  const double p26 = args.intermediate_pressure_2;
  const double h7 = point(7).h;
  auto& wm = extra_state_table.phase_molar_mass;

  // The first tank works at the higher pressure P25 and the second at P26. The first tank's liquid
  // feeds the second, whose liquid goes to the evaporator. Four stages on two motors bring the gas
  // back up, with the tank vapours joining at P26 and P25.
  const FlashResult first = flash_ph(p25, h7, z);
  put_point(8, first.st);
  if (point(7).p < p25) return out_of_bounds(args, w, pass_flags.intermediate_pressure_too_high);
  // Tanks in the wrong pressure order end the call without raising a flag or logging a message.
  if (p25 < p26) return StateOutcome::failed;
  const SolverComposition xa = first.x, ya = first.y;  // first tank: liquid x', vapour y'
  const State e7 = saturated(w, p25, ya.data(), false);
  const State e8 = saturated(w, p25, xa.data(), true);
  put_extra(7, e7);
  put_extra(8, e8);
  wm[0] = MIXTURE_MOLAR_MASS(ya.data());
  wm[1] = MIXTURE_MOLAR_MASS(xa.data());
  double x2 = 0.0;
  if (!vapour_fraction(h7, m, e7.h, wm[0], e8.h, wm[1], x2)) return StateOutcome::failed;

  const FlashResult second = flash_ph(p26, e8.h, xa.data());
  put_extra(9, second.st);
  const State e10 = saturated(w, p26, second.y.data(), false);
  const State e11 = saturated(w, p26, second.x.data(), true);
  put_extra(10, e10);
  put_extra(11, e11);
  // Slots: 0 first vapour, 1 and 2 first liquid, 3 second vapour, 4 and 5 second liquid. The first
  // liquid's mass also serves the gas between the tank pressures.
  wm[2] = wm[1];
  wm[3] = MIXTURE_MOLAR_MASS(second.y.data());
  wm[4] = wm[5] = MIXTURE_MOLAR_MASS(second.x.data());
  double x3 = 0.0;
  if (!vapour_fraction(e8.h, wm[2], e10.h, wm[3], e11.h, wm[4], x3)) {
    return StateOutcome::failed;
  }
  stage_values.x2 = x2;
  stage_values.x3 = x3;

  w.liquid = second.x;
  w.vapour = second.y;
  if (run_stop_requested()) return StateOutcome::stopped;
  evaporator_with_inlet(args, w, e11.h);
  put_point(8, first.st);
  if (p26 < point(10).p) return out_of_bounds(args, w, pass_flags.intermediate_pressure_too_low);

  const auto& e = args.stage_isentropic_efficiency;
  const double m1 = args.stage_motor_efficiency[0];
  const double m3 = args.stage_motor_efficiency[2];
  const double w3 = wm[2], w4 = wm[3], w5 = wm[4], w1 = wm[0];
  if (!efficiencies_usable(args, {e[0], e[1], e[2], e[3], m1, m3, w1, w3, w4, w5})) {
    return StateOutcome::failed;
  }
  // 1 - x2 is the share that goes on to the second tank, and the mixing balance divides by it. The
  // negated form also stops a NaN.
  if (!(x2 < 1.0)) {
    log_error(16, "[STATE_POINT_SOLVER error 16] the first flash tank passes no liquid on");
    return StateOutcome::failed;
  }
  const double* xl = w.liquid.data();
  auto& H = state_point_arrays.enthalpy;
  const double h1 = point(1).h;
  const double p1 = point(1).p;
  put_point(2, point(1));
  // The pressure between stages 2 and 3 is the geometric mean of suction and discharge, which
  // gives equal pressure ratios: 100 and 1600 kPa give 400. P5 stands in until P3 is known.
  double pg = std::sqrt(point(5).p * p1);
  H[at(3)] = kStartDischarge * h1;
  double he3 = H[at(3)];
  double he4 = he3;
  const bool to_suction = args.motor_heat_to_suction != kCycleFalse;
  bool settled = false;
  double solved_h2 = 0.0, solved_pg = 0.0;
  for (int i = 0; i < kTwoTankLoops && !settled; ++i) {
    const double h2_before = H[at(2)];
    const double h3_before = H[at(3)];
    const double he4_before = he4;
    // Stage 1 (motor 1) from point 2 to P26.
    H[at(2)] = to_suction ? w5 * (h1 / w5 + (he3 / w3 - H[at(2)] / w5) * (1.0 - m1) / m1) : h1;
    // Without motor heat in the suction gas the states depend on h2 and Pg alone: a repeat
    // with both unchanged finds what the tables hold.
    if (i > 0 && !to_suction && H[at(2)] == solved_h2 && pg == solved_pg) {
      settled = !moved(h2_before, H[at(2)]) && !moved(h3_before, H[at(3)]);
      continue;
    }
    solved_h2 = H[at(2)];
    solved_pg = pg;
    State s2 = state_ph(w, H[at(2)], p1, xl);
    s2.q = 1.0;
    put_point(2, s2);
    const double he1 = s2.h + (isentropic_h(w, s2.s, p26, xl) - s2.h) / e[0];
    const double he2 = ((e10.h * x3 / w4 + (1.0 - x2 - x3) * he1 / w5) / (1.0 - x2)) * w3;
    put_extra(1, state_ph(w, he1, p26, xl));
    put_extra(2, state_ph(w, he2, p26, xl));
    // Stage 2 (motor 1) to Pg, stage 3 (motor 2) from Pg to P25.
    he3 = he2 + (isentropic_h(w, extra_s(2), pg, xl) - he2) / e[1];
    // Motor 2's loss is added to the gas between stages 2 and 3. It uses h3 and he4 from the pass
    // before, which is why he4 takes part in the settling test.
    he4 = to_suction ? (he3 / w3 + (1.0 - m3) * (H[at(3)] / m - he4 / w3) / m3) * w3 : he3;
    put_extra(3, state_ph(w, he3, pg, xl));
    put_extra(4, state_ph(w, he4, pg, xa.data()));
    const double he5 = he4 + (isentropic_h(w, extra_s(4), p25, xa.data()) - he4) / e[2];
    // First-tank vapour, a share x2 of the total mass, joins the stage 3 discharge. The mixture
    // has the overall composition, hence the factor m.
    const double he6 = (e7.h * x2 / w1 + (1.0 - x2) * he5 / w3) * m;
    put_extra(5, state_ph(w, he5, p25, xa.data()));
    put_extra(6, state_ph(w, he6, p25, z));
    // Stage 4 (motor 2) to the discharge pressure.
    discharge_pressures(args, w);
    const double h3 = he6 + (isentropic_h(w, extra_s(6), point(3).p, z) - he6) / e[3];
    // Both motors' losses, per mass of the evaporator-side liquid.
    const double motor_heat =
        ((1.0 - m1) * w5 * (he3 / w3 - h1 / w5) + (1.0 - m3) * (h3 / m - he3 / w3) * w3) / w5;
    stage_values.qme = !to_suction && args.motor_heat_to_evaporator != kCycleFalse ? motor_heat
                                                                                     : 0.0;
    stage_values.qmc = !to_suction && args.motor_heat_to_condenser != kCycleFalse ? motor_heat
                                                                                    : 0.0;
    discharge_points(w, h3, z);
    // Takes effect in the next pass; discharge_pressures has to have set P3 before this.
    pg = std::sqrt(point(3).p * p1);
    settled = !moved(h2_before, H[at(2)]) && !moved(h3_before, H[at(3)]) &&
              !moved(he4_before, he4);
  }
  if (!settled) not_settled(kTwoTankLoops);
  return StateOutcome::computed;
}

// ---- intercooled two-stage -----------------------------------------------------------------

// The two compressor stages of comp with the intercooler between them.
StateOutcome intercooled_compression(CycleArguments& args, SolverWork& w, const double* comp,
                                     double wc) {
  // One composition runs through both stages, so enthalpies are compared per mole without
  // conversion. Efficiencies are taken from slots 0 and 2, the first stage of each motor in the
  // two-tank numbering.
  const double p25 = args.intermediate_pressure_1;
  const double e1 = args.stage_isentropic_efficiency[0];
  const double e3 = args.stage_isentropic_efficiency[2];
  const double m1 = args.stage_motor_efficiency[0];
  const double m3 = args.stage_motor_efficiency[2];
  if (!efficiencies_usable(args, {e1, e3, m1, m3, wc})) return StateOutcome::failed;
  auto& H = state_point_arrays.enthalpy;
  const double h1 = point(1).h;
  const double p1 = point(1).p;
  const bool to_suction = args.motor_heat_to_suction != kCycleFalse;
  put_point(2, point(1));
  H[at(3)] = kStartDischarge * h1;
  double he1 = kStartDischarge * h1, he2 = h1, he3 = h1;
  bool settled = false;
  for (int i = 0; i < kIntercooledLoops && !settled; ++i) {
    // All five iterated enthalpies are kept, because he2 and he3 can still shift while h2 and h3
    // seem at rest.
    const double before[] = {H[at(2)], he1, he2, he3, H[at(3)]};
    const double motor_heat = (he1 - h1) * (1.0 - m1) / wc;
    if (to_suction) {
      H[at(2)] = h1 + (he1 - H[at(2)]) * (1.0 - m1) / m1;
    } else {
      H[at(2)] = h1;
    }
    stage_values.qme = !to_suction && args.motor_heat_to_evaporator != kCycleFalse ? motor_heat
                                                                                     : 0.0;
    stage_values.qmc = !to_suction && args.motor_heat_to_condenser != kCycleFalse ? motor_heat
                                                                                    : 0.0;
    State s2 = state_ph(w, H[at(2)], p1, comp);
    s2.q = 1.0;
    put_point(2, s2);
    he1 = s2.h + (isentropic_h(w, s2.s, p25, comp) - s2.h) / e1;
    put_extra(1, state_ph(w, he1, p25, comp));

    State e2;
    e2.p = p25;
    e2.q = 1.0;
    double d = 0.0, dl = 0.0, dv = 0.0, e = 0.0, cv = 0.0, cp = 0.0, wsp = 0.0;
    SolverComposition x{}, y{};
    int ierr = 0;
    ErrorText herr;
    // The intercooler cools the gas to its dew point at P25, so its outlet is a flash at quality 1
    // and does not depend on he1. Negative codes do not stop the cycle; only positive ones do.
    PQFLSH(p25, 1.0, comp, 1, e2.t, d, dl, dv, x.data(), y.data(), e, e2.h, e2.s, cv, cp, wsp,
           ierr, herr);
    if (ierr > 0) {
      LOG_SOLVER_ERROR(ierr, herr);
      return StateOutcome::failed;  // no saturated vapour at P25: nothing to compress
    }
    e2.v = volume_of(dv);
    put_extra(2, e2);
    he2 = e2.h;
    // Motor 2 warms the gas after the intercooler, using the stage 2 work of the previous pass.
    // Without suction heating he3 equals he2 exactly.
    he3 = to_suction ? he2 + (H[at(3)] - he3) * (1.0 - m3) / m3 : he2;
    // The exact comparison is intended: with no heat added, state 3 is the dew point just found,
    // and it is copied instead of flashed again.
    put_extra(3, he3 == he2 ? e2 : state_ph(w, he3, p25, comp));

    discharge_pressures(args, w);
    const double h3 = he3 + (isentropic_h(w, extra_s(3), point(3).p, comp) - he3) / e3;
    // h3 is the same at both points; only the pressure differs, as in discharge_points.
    for (int k : {3, 4}) {
      const FlashResult f = flash_ph(point(k).p, h3, comp);
      put_point(k, f.st);
    }
    const double after[] = {H[at(2)], he1, he2, he3, H[at(3)]};
    settled = true;
    for (std::size_t j = 0; j < 5; ++j) settled = settled && !moved(before[j], after[j]);
  }
  if (!settled) not_settled(kIntercooledLoops);
  return StateOutcome::computed;
}

// The circulating composition is the vapour of the condenser liquid flashed to P25; it is the
// solver's own copy, the run's composition stays as the host gave it.
StateOutcome intercooled(CycleArguments& args, SolverWork& w) {
  // Limits the count to the array size, so the copy below cannot run past the composition arrays.
  const int nc = std::min(std::max(component_selection.nc, 1), kMaxComponents);
  SolverComposition comp = args.mole_fractions;
  const double p25 = args.intermediate_pressure_1;
  const double h7 = point(7).h;
  bool settled = false;
  w.composition_iterations = 0;
  for (int i = 0; i < kCompositionLoops && !settled; ++i) {
    ++w.composition_iterations;
    // Fixed-point iteration: each pass flashes the present composition and goes on with the vapour
    // that results. The whole evaporator and compressor calculation is repeated in every pass.
    const FlashResult f = flash_ph(p25, h7, comp.data());
    put_extra(7, f.st);
    const double m0 = MIXTURE_MOLAR_MASS(comp.data());
    const double w1 = MIXTURE_MOLAR_MASS(f.y.data());
    extra_state_table.phase_molar_mass[0] = w1;
    // The first nc entries are replaced; entries beyond them keep the values copied from args.
    std::copy_n(f.y.begin(), nc, comp.begin());
    w.liquid = comp;
    w.vapour = comp;
    if (run_stop_requested()) return StateOutcome::stopped;
    EVAPORATOR_STATES(args, w);
    const StateOutcome outcome = intercooled_compression(args, w, comp.data(), w1);
    if (outcome != StateOutcome::computed) return outcome;
    // Judged by the molar mass before and after the flash. A pure fluid's vapour has the feed's
    // composition, so it settles in the first pass.
    settled = std::abs(w1 - m0) < kSettled;
  }
  if (!settled) {
    log_error(15, "[STATE_POINT_SOLVER error 15] intercooler composition did not settle in 50 "
                  "iterations");
  }
  return StateOutcome::computed;
}

}  // namespace

// Both scratch compositions start as z and are overwritten by the call. The kCycleFalse argument
// selects the dew point, as in saturated().
double DEW_PRESSURE(SolverWork& w, double t, const double* z) {
  std::copy_n(z, kMaxComponents, w.scratch_x.begin());
  std::copy_n(z, kMaxComponents, w.scratch_y.begin());
  double p = 0.0, vl = 0.0, vv = 0.0;
  std::int32_t lerr = kCycleFalse;
  REFRIGERANT_SAT_T(t, w.scratch_x.data(), w.scratch_y.data(), p, vl, vv, kCycleFalse, lerr);
  return p;
}

StateOutcome MULTISTAGE_STATES(CycleArguments& args, SolverWork& w, double gas_cooler_pressure) {
  // These cycles run without a liquid-line/suction-line exchanger, so its effectiveness is set to
  // zero before the states are formed.
  args.llsl_effectiveness = 0.0;
  auto& e = extra_state_table;
  for (auto* row : {&e.enthalpy, &e.entropy, &e.volume, &e.pressure, &e.temperature,
                    &e.quality}) {
    // Cleared on each call, since the three cycles fill different rows and a value from an earlier
    // kind or trial would otherwise remain.
    row->fill(0.0);
  }
  e.phase_molar_mass.fill(0.0);
  // Must come first: all three cycles start from the enthalpy and pressure of point 7.
  CONDENSER_STATES(args, w, gas_cooler_pressure);
  if (run_stop_requested()) return StateOutcome::stopped;
  switch (kind_of(args)) {
    case Kind::one_tank:
      return one_tank(args, w);
    case Kind::two_tanks:
      return two_tanks(args, w);
    case Kind::intercooled:
      break;
  }
  return intercooled(args, w);
}

StateOutcome MULTISTAGE_CYCLE(CycleArguments& args, SolverWork& w) {
  args.llsl_effectiveness = 0.0;
  switch (args.condenser_basis) {
    case 4:
      // For basis 4 the condensing-temperature argument carries the gas-cooler pressure.
      return MULTISTAGE_STATES(args, w, args.condensing_temperature);
    case 5: {
      // The gas-cooler search weighs the work by the stages' own mass flows.
      const Kind k = kind_of(args);
      const CycleRatio ratio = k == Kind::one_tank    ? ONE_TANK_RATIO
                               : k == Kind::two_tanks ? TWO_TANK_RATIO
                                                      : INTERCOOLED_RATIO;
      // The search is handed MULTISTAGE_STATES as the function to evaluate, which is why that
      // function takes the pressure as a parameter.
      return GAS_COOLER_SEARCH(args, w, MULTISTAGE_STATES, ratio);
    }
    default:
      break;
  }
  const Kind kind = kind_of(args);
  // A search runs only when its own switch in w is set and the cycle kind matches; otherwise the
  // given intermediate pressures are used in a single evaluation.
  if (kind == Kind::one_tank && w.one_tank_search) return ONE_TANK_SEARCH(args, w);
  if (kind == Kind::two_tanks && w.two_tank_search) return TWO_TANK_SEARCH(args, w);
  return MULTISTAGE_STATES(args, w, 0.0);
}

// The solver filled points 1-11 per mass of z and the extras molar; the streams of a phase
// composition go per mass of that composition, as the state-table finish forms them.
void RESCALE_STREAM_RESULTS(CycleArguments& args, SolverWork&) {
  // Reads the phase masses left by the last MULTISTAGE_STATES call and changes the results in
  // place, so it must run once per solution; a second call would scale them again.
  const auto& wm = extra_state_table.phase_molar_mass;
  const double m = args.molar_mass;
  // Zero marks an extra state that the present cycle does not use; those slots are skipped below.
  std::array<double, kExtraStates> extra_mass{};
  double evaporator_mass = m;
  bool all_points = false;  // the intercooled cycle circulates one composition throughout
  auto assign = [&extra_mass](std::initializer_list<std::pair<int, double>> list) {
    for (const auto& [k, mass] : list) extra_mass[at(k)] = mass;
  };
  switch (kind_of(args)) {
    case Kind::one_tank:
      evaporator_mass = wm[1];
      assign({{1, wm[1]}, {2, m}, {7, wm[0]}, {8, wm[1]}});
      break;
    case Kind::two_tanks:
      evaporator_mass = wm[4];
      assign({{1, wm[4]}, {2, wm[2]}, {3, wm[2]}, {4, wm[2]}, {5, wm[2]}, {6, m}, {7, wm[0]},
              {8, wm[1]}, {9, wm[1]}, {10, wm[3]}, {11, wm[4]}});
      break;
    case Kind::intercooled:
      evaporator_mass = wm[0];
      all_points = true;
      assign({{1, wm[0]}, {2, wm[0]}, {3, wm[0]}, {7, wm[0]}});
      break;
  }
  // The points were divided by m, so m over the stream's mass moves them to the right basis: 27000
  // / 90 = 300, times 90 / 100 is 270, the same as 27000 / 100.
  const double scale = quotient(m, evaporator_mass);
  for (int k = 1; k <= 11; ++k) {
    // With flash tanks, points 3 to 8 carry the overall composition and are already right. Points
    // 1, 2 and 9 to 11 belong to the evaporator's liquid.
    if (!all_points && k > 2 && k < 9) continue;
    args.specific_volume_results[at(k)] *= scale;
    args.enthalpy_results[at(k)] *= scale;
    args.entropy_results[at(k)] *= scale;
  }
  for (std::size_t j = 0; j < static_cast<std::size_t>(kExtraStates); ++j) {
    if (extra_mass[j] == 0.0) continue;
    // The extra states follow the eleven points in the result arrays, so extra state 1 is at index
    // 11. They are still molar and need a plain division.
    args.specific_volume_results[11 + j] = quotient(args.specific_volume_results[11 + j],
                                                    extra_mass[j]);
    args.enthalpy_results[11 + j] = quotient(args.enthalpy_results[11 + j], extra_mass[j]);
    args.entropy_results[11 + j] = quotient(args.entropy_results[11 + j], extra_mass[j]);
  }
}

}  // namespace vapron
