// States of the single-stage cycle: condenser or gas cooler, evaporator, compressor.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "cycle/api.h"
#include "cycle/repeated_calls.h"
#include "cycle/state_point_solver.h"
#include "properties/api.h"

namespace vapron {

namespace {

// Drops below this count as none, whether the drop is given as a pressure or as a temperature
// difference.
constexpr double kTinyDrop = 1e-8;
// Molar quality at which a mixture's condensing temperature is turned into its mean pressure.
constexpr double kCondensingQuality = 0.5;
constexpr double kEvaporatingQuality = 0.625;
// This is 0.001 in single precision, slightly above the double 0.001: an effectiveness of exactly
// 0.001 in double precision counts as no exchanger.
constexpr double kLlslThreshold = 0.0010000000474974513;
// Efficiency lost per unit of pressure ratio. A design run with efficiency 0.70 at ratio 3 stores
// the intercept 0.85; a rating run at ratio 4 then gets 0.85 - 0.20 = 0.65.
constexpr double kDesignSlope = 0.05000000074505806;
constexpr double kEnthalpyTolerance = 0.001;  // J/mol
constexpr int kMapMode = 2;

StatePointArrays& sp() { return state_point_arrays; }

// References into the shared state point arrays: a structured binding of this struct still writes
// to the arrays themselves, not to copies.
struct StateRows {
  StatePointArrays::Row& P;
  StatePointArrays::Row& T;
  StatePointArrays::Row& V;
  StatePointArrays::Row& H;
  StatePointArrays::Row& S;
  StatePointArrays::Row& Q;
};
StateRows rows() {
  StatePointArrays& a = sp();
  return {a.pressure, a.temperature, a.volume, a.enthalpy, a.entropy, a.quality};
}
// Cycle points count from 1, array slots from 0: point 7 is slot 6. The point must be at least 1,
// since the unsigned cast would turn -1 into a huge index.
std::size_t at(int point) { return static_cast<std::size_t>(point - 1); }

bool is_pure() { return component_selection.nc <= 1; }
bool drops_as_temperature(const CycleArguments& args) {
  return args.drops_as_temperature != kCycleFalse;
}

// Turns density into molar volume and back again, as the enthalpy calls need. A density of zero
// gives volume 0 instead of infinity.
double volume_of(double d) { return d > 0.0 ? 1.0 / d : 0.0; }

// A start volume carried from t_from to t_to as an ideal gas; unchanged without a temperature.
double gas_start(double v, double t_to, double t_from) {
  // For example, 0.020 at 250 K becomes 0.022 at 275 K.
  return t_from > 0.0 ? v * t_to / t_from : v;
}

using SaturationWrapper = void (*)(double, double*, double*, double&, double&, double&,
                                   std::int32_t, std::int32_t&);

// The saturation wrapper at value (t or p) of comp, bubble or dew; the volume of that phase.
double saturation(SaturationWrapper wrapper, SolverWork& w, double value, const double* comp,
                  bool bubble, double& v) {
  // The wrapper takes writable composition arrays, so it works on copies and comp stays as it was.
  // Whatever an earlier call left in the scratch arrays is lost.
  std::copy_n(comp, kMaxComponents, w.scratch_x.begin());
  std::copy_n(comp, kMaxComponents, w.scratch_y.begin());
  double result = 0.0, vl = 0.0, vv = 0.0;
  std::int32_t lerr = kCycleFalse;
  wrapper(value, w.scratch_x.data(), w.scratch_y.data(), result, vl, vv,
          bubble ? kCycleTrue : kCycleFalse, lerr);
  v = bubble ? vl : vv;
  return result;
}

double saturation_pressure(SolverWork& w, double t, const double* comp, bool bubble, double& v) {
  return saturation(REFRIGERANT_SAT_T, w, t, comp, bubble, v);
}

double saturation_temperature(SolverWork& w, double p, const double* comp, bool bubble,
                              double& v) {
  return saturation(REFRIGERANT_SAT_P, w, p, comp, bubble, v);
}

// Pressure of the two-phase state at (t, molar quality q).
double quality_pressure(double t, double q, const double* z) {
  double p = 0.0, d = 0.0, dl = 0.0, dv = 0.0, e = 0.0, h = 0.0, s = 0.0, cv = 0.0, cp = 0.0,
         wsp = 0.0;
  SolverComposition x{}, y{};
  int ierr = 0;
  ErrorText herr;
  remembered_quality_flash(t, q, z, 1, p, d, dl, dv, x.data(), y.data(), e, h, s, cv, cp, wsp,
                           ierr, herr);
  return p;
}

struct Flash {
  double t = 0.0, d = 0.0, q = 0.0, h = 0.0, s = 0.0;
  int ierr = 0;
  ErrorText herr;
};

// The flash at p and the given h (given_h) or s; the flash fills the other one.
Flash pressure_flash(double p, double value, const double* z, bool given_h) {
  Flash f;
  (given_h ? f.h : f.s) = value;
  // The flash writes the unknown one of h and s through this reference, so the result carries
  // both, whichever was given.
  double& other = given_h ? f.s : f.h;
  double dl = 0.0, dv = 0.0, e = 0.0, cv = 0.0, cp = 0.0, w = 0.0;
  SolverComposition x{}, y{};
  const auto flash = given_h ? remembered_ph_flash : remembered_ps_flash;
  flash(p, value, z, f.t, f.d, dl, dv, x.data(), y.data(), f.q, e, other, cv, cp, w, f.ierr,
        f.herr);
  return f;
}

Flash ph_flash(double p, double h, const double* z) { return pressure_flash(p, h, z, true); }
Flash ps_flash(double p, double s, const double* z) { return pressure_flash(p, s, z, false); }

// Quality 0 counts as two-phase and quality 1 does not; values outside 0 to 1 are single-phase.
bool two_phase(double q) { return q >= 0.0 && q < 1.0; }

// The state wrapper at (h, p) with the phase volumes and entropies.
struct PhaseState {
  double t = 0.0, q = 0.0, vl = 0.0, vv = 0.0, sl = 0.0, sv = 0.0;
  bool two_phase() const { return vapron::two_phase(q); }
  // With q = 0.25, liquid 1 and vapour 5 this gives 1.25 + 0.75 = 2.
  double weighted(double liquid, double vapour) const { return q * vapour + (1.0 - q) * liquid; }
};

PhaseState state_ph(SolverWork& w, double h, double p, const double* z) {
  PhaseState r;
  double hl = 0.0, hv = 0.0;
  REFRIGERANT_STATE_PH(h, p, z, r.t, r.q, w.scratch_x.data(), w.scratch_y.data(), r.vl, r.vv,
                       hl, hv);
  // In a two-phase mixture liquid and vapour differ in composition, so each entropy takes its own
  // phase's volume and composition, which the state call has just put into the scratch arrays.
  r.sl = REFRIGERANT_ENTROPY_TV(r.t, r.vl, w.scratch_x.data());
  r.sv = REFRIGERANT_ENTROPY_TV(r.t, r.vv, w.scratch_y.data());
  return r;
}

// The flashed phase alone at (h, p): t, q and the volume of the phase the caller reads.
struct FlashedPhase {
  double t = 0.0, q = 0.0, vl = 0.0, vv = 0.0;
};

// Leaves out the phase entropies that state_ph adds. The caller picks the volume: vl for the
// liquid at point 8, vv for the gas at points 2 and 4.
FlashedPhase flashed_ph(SolverWork& w, double h, double p, const double* z) {
  FlashedPhase r;
  flashed_state_ph(h, p, z, r.t, r.q, w.scratch_x.data(), w.scratch_y.data(), r.vl, r.vv);
  return r;
}

double enthalpy_tv(double t, double v, const double* z) {
  double h = 0.0, cv = 0.0, cp = 0.0, w = 0.0;
  REFRIGERANT_PROPERTIES_TV(1, t, v, z, h, cv, cp, w);
  return h;
}

// The molar volume of the root at (t, p) of z, from the start value v. The roots of one
// exchanger's states come again, from the same starts, while the other exchanger's loop runs.
struct RootKey {
  // Here v is the start value, not the root: the same t and p with another start are a separate
  // entry, because the start can decide where the iteration ends.
  double t = 0.0, p = 0.0, v = 0.0;
  std::int64_t liquid = 0;  // no padding: keys compare by their bytes
  SolverComposition z{};
};
// Each thread keeps its own roots, so lookups need no lock.
VAPRON_LOCAL_TLS constinit thread_local SavedState<RepeatedCalls<RootKey, double>> repeated_roots;

double root_volume(double t, double p, const double* z, bool liquid, double v) {
  // REFRIGERANT_VOLUME_TP has no composition argument and relies on the one set here. Setting it
  // before the lookup also leaves the same composition in force whether the root is found or
  // computed.
  REFRIGERANT_SET_COMPOSITION(z);
  // The key must be built before the volume call, which overwrites v with the root.
  RootKey key{t, p, v, liquid ? 1 : 0, {}};
  std::copy_n(z, kMaxComponents, key.z.begin());
  auto& repeated = *repeated_roots;
  if (const double* known = repeated.find(key)) return *known;
  std::int32_t lerr = kCycleFalse;
  REFRIGERANT_VOLUME_TP(t, p, v, liquid ? kCycleTrue : kCycleFalse, lerr);
  // A failed solution is not remembered, so the same request is computed again next time.
  if (lerr == kCycleFalse) repeated.add(key, v);
  return v;
}

void set_point(int k, double p, double t, double q, double v, double h, double s) {
  sp().pressure[at(k)] = p;
  sp().temperature[at(k)] = t;
  sp().quality[at(k)] = q;
  sp().volume[at(k)] = v;
  sp().enthalpy[at(k)] = h;
  sp().entropy[at(k)] = s;
}

void copy_point(int from, int to) {
  set_point(to, sp().pressure[at(from)], sp().temperature[at(from)], sp().quality[at(from)],
            sp().volume[at(from)], sp().enthalpy[at(from)], sp().entropy[at(from)]);
}

// Sets point 5 (dew, inlet) and point 6 (bubble, outlet) around the condensing temperature. The
// drop is split evenly between the two ends, so the condensing temperature stands for the middle
// of the condenser.
void saturated_condenser_points(CycleArguments& args, SolverWork& w) {
  const double* z = args.mole_fractions.data();
  const double tc = args.condensing_temperature;
  const double d = args.condenser_refrigerant_drop;
  auto& P = sp().pressure;
  auto& T = sp().temperature;
  auto& V = sp().volume;
  const std::size_t i5 = at(5), i6 = at(6);
  if (is_pure() && d < kTinyDrop) {
    T[i5] = T[i6] = tc;
    P[i6] = saturation_pressure(w, tc, z, true, V[i6]);
    P[i5] = P[i6];
    // Solving back from the pressure supplies the vapour volume of point 5 along with its
    // temperature.
    T[i5] = saturation_temperature(w, P[i5], z, false, V[i5]);
  } else if (drops_as_temperature(args) && is_pure()) {
    // With tc = 313 and a drop of 2, point 5 lies at 314 and point 6 at 312.
    T[i5] = tc + d / 2.0;
    T[i6] = tc - d / 2.0;
    P[i5] = saturation_pressure(w, T[i5], z, false, V[i5]);
    P[i6] = saturation_pressure(w, T[i6], z, true, V[i6]);
  } else if (drops_as_temperature(args)) {
    double v = 0.0;
    const double pm = (saturation_pressure(w, tc, z, true, v) +
                       saturation_pressure(w, tc, z, false, v)) / 2.0;
    T[i6] = saturation_temperature(w, pm - d / 2.0, z, true, v);
    T[i5] = saturation_temperature(w, pm + d / 2.0, z, false, v);
    P[i5] = saturation_pressure(w, T[i5], z, false, V[i5]);
    P[i6] = saturation_pressure(w, T[i6], z, true, V[i6]);
  } else {
    double pm = 0.0;
    if (is_pure()) {
      double v = 0.0;
      pm = (saturation_pressure(w, tc, z, true, v) + saturation_pressure(w, tc, z, false, v)) /
           2.0;
    } else {
      // A mixture's bubble and dew pressures differ at one temperature, so its mean pressure is
      // that of the half-condensed state.
      pm = quality_pressure(tc, kCondensingQuality, z);
    }
    // A mean of 1500 and a drop of 40 give 1520 at the inlet and 1480 at the outlet; the
    // temperatures then follow from these pressures.
    P[i5] = pm + d / 2.0;
    P[i6] = pm - d / 2.0;
    T[i6] = saturation_temperature(w, P[i6], z, true, V[i6]);
    T[i5] = saturation_temperature(w, P[i5], z, false, V[i5]);
  }
  sp().quality[i5] = 1.0;
  sp().quality[i6] = 0.0;
  LOG_RANGE_CHECK(T[i5], P[i5], z);
  for (const std::size_t i : {i6, i5}) {
    // The enthalpy function takes density, the entropy function volume, hence the conversion in
    // this call alone.
    sp().enthalpy[i] = remembered_caloric(ENTHALPY_TDX, T[i], volume_of(V[i]), z);
    sp().entropy[i] = REFRIGERANT_ENTROPY_TV(T[i], V[i], z);
  }
}

}  // namespace

// Sets points 5, 6 and 7. It has to run before the other two state functions, which read these
// points.
void CONDENSER_STATES(CycleArguments& args, SolverWork& w, double gas_cooler_pressure) {
  const double* z = args.mole_fractions.data();
  const bool gas_cooler = args.condenser_basis == 4 || args.condenser_basis == 5;
  double t7 = 0.0, p7 = 0.0;
  if (gas_cooler) {
    // On a gas cooler args.subcooling holds the outlet temperature itself. On a condenser it is a
    // difference: 5 below a bubble temperature of 313 gives 308.
    t7 = args.subcooling;
    p7 = gas_cooler_pressure;
  } else {
    saturated_condenser_points(args, w);
    t7 = sp().temperature[at(6)] - args.subcooling;
    p7 = sp().pressure[at(6)];
  }
  const double v7 = root_volume(t7, p7, z, true, sp().volume[at(6)]);
  set_point(7, p7, t7, 0.0, v7, enthalpy_tv(t7, v7, z), REFRIGERANT_ENTROPY_TV(t7, v7, z));
  if (gas_cooler) {
    // No condensation in a gas cooler: its ends stand in for the dew and bubble points.
    copy_point(7, 5);
    // The copies come after point 7 is complete. COMPRESSOR_STATES later reads point 5 without
    // knowing that it is a copy.
    copy_point(7, 6);
  }
}

// Works from the evaporator outlet (10, 11) through the suction line (1) and the liquid line (8)
// to the evaporator inlet (9). It needs point 7 and w.liquid, which gives the composition for all
// these points except 8.
void EVAPORATOR_STATES(CycleArguments& args, SolverWork& w) {
  const double* z = args.mole_fractions.data();
  const double* zl = w.liquid.data();
  const double te = args.evaporating_temperature;
  const double d = args.evaporator_refrigerant_drop;
  auto [P, T, V, H, S, Q] = rows();
  const std::size_t i1 = at(1), i7 = at(7), i8 = at(8), i9 = at(9), i10 = at(10), i11 = at(11);

  // Survives only when the drop leaves no positive outlet pressure; the other branches replace it.
  T[i10] = te;
  const double pm = quality_pressure(te, kEvaporatingQuality, zl);
  double v = 0.0;
  const double t_mid_dew = saturation_temperature(w, pm, zl, false, v);
  if (drops_as_temperature(args)) {
    // The drop is centred on the dew temperature at the mean pressure, so the outlet takes half of
    // it.
    T[i10] = t_mid_dew - d / 2.0;
    P[i10] = saturation_pressure(w, T[i10], zl, false, V[i10]);
  } else {
    P[i10] = pm - d / 2.0;
    if (P[i10] > 0.0) {
      T[i10] = saturation_temperature(w, P[i10], zl, false, V[i10]);
    } else {
      // A mean of 100 with a drop of 250 would give -25, so the outlet falls back to the mean
      // pressure. Only a running optimiser gets the pass marked as failed.
      P[i10] = pm;
      if (pass_flags.optimiser_running != kCycleFalse) pass_flags.pass_failed = kCycleTrue;
    }
  }

  T[i11] = T[i10] + args.evaporator_superheat;
  P[i11] = P[i10];
  // Without superheat the saturated volume is kept: on the saturation line of a pure fluid,
  // temperature and pressure alone do not fix the phase.
  V[i11] = std::abs(T[i11] - T[i10]) >= 1e-5
               ? root_volume(T[i11], P[i11], zl, false, gas_start(V[i10], T[i11], T[i10]))
               : V[i10];
  H[i11] = enthalpy_tv(T[i11], V[i11], zl);

  // The suction line drop is given as a fall in dew temperature: 1 below an outlet at 270 gives
  // the dew pressure at 269.
  P[i1] = saturation_pressure(w, T[i10] - args.suction_line_drop, zl, false, v);

  double heat = 0.0;
  if (args.llsl_effectiveness >= kLlslThreshold) {
    // A trial state: suction gas warmed right up to the liquid's temperature marks the largest
    // possible heat exchange. If that raises the enthalpy by 1000 and the effectiveness is 0.5,
    // heat is 500. Point 1 gets its real state at the end of the function.
    T[i1] = T[i7];
    V[i1] = root_volume(T[i1], P[i1], zl, false, gas_start(V[i11], T[i1], T[i11]));
    H[i1] = enthalpy_tv(T[i1], V[i1], zl);
    heat = (H[i1] - H[i11]) * args.llsl_effectiveness;
  }
  // The liquid gives up what the suction gas takes, mole for mole. Expansion from point 8 to point
  // 9 then keeps the enthalpy.
  H[i8] = H[i7] - heat;
  H[i9] = H[i8];

  if (d < kTinyDrop) {
    P[i9] = P[i10];
  } else if (!drops_as_temperature(args)) {
    P[i9] = P[i10] + d;
  } else if (is_pure()) {
    T[i9] = T[i10] + d;
    P[i9] = saturation_pressure(w, T[i9], zl, false, v);
  } else {
    T[i9] = t_mid_dew + d / 2.0;
    P[i9] = saturation_pressure(w, T[i9], zl, false, v);
    ph_flash(P[i9], H[i9], zl);
    double p = 0.0, dd = 0.0, dl = 0.0, dv = 0.0, q = 0.0, e = 0.0, s = 0.0, cv = 0.0,
           cp = 0.0, wsp = 0.0;
    SolverComposition x{}, y{};
    int ierr = 0;
    ErrorText herr;
    // At the two-phase inlet a mixture's temperature depends on quality as well as pressure, so
    // the inlet pressure is solved from temperature and enthalpy together.
    THFLSH(T[i9], H[i9], zl, 1, p, dd, dl, dv, x.data(), y.data(), q, e, s, cv, cp, wsp, ierr,
           herr);
    P[i9] = p;
  }
  // Holds the drop as a pressure difference even when it was given as a temperature.
  w.evaporator_inlet_rise = P[i9] - P[i10];

  // The inlet is flashed again at its final pressure, so temperature, quality, entropy and volume
  // belong to one state whichever branch set the pressure.
  Flash f9 = ph_flash(P[i9], H[i9], zl);
  LOG_SOLVER_ERROR(f9.ierr, f9.herr);
  T[i9] = f9.t;
  Q[i9] = f9.q;
  S[i9] = f9.s;
  V[i9] = volume_of(f9.d);

  H[i10] = enthalpy_tv(T[i10], V[i10], zl);
  S[i10] = REFRIGERANT_ENTROPY_TV(T[i10], V[i10], zl);
  Q[i10] = 1.0;
  S[i11] = REFRIGERANT_ENTROPY_TV(T[i11], V[i11], zl);
  Q[i11] = 1.0;

  P[i8] = P[i7];
  // Point 8 has the pressure of point 7 and is read as liquid: its volume is the liquid one and
  // its quality is set to 0.
  const FlashedPhase s8 = flashed_ph(w, H[i8], P[i8], z);
  T[i8] = s8.t;
  V[i8] = s8.vl;
  Q[i8] = 0.0;
  S[i8] = REFRIGERANT_ENTROPY_TV(T[i8], V[i8], z);

  // Replaces the trial state. With no heat exchanged, point 1 keeps the enthalpy of point 11 at
  // the lower suction pressure.
  H[i1] = heat + H[i11];
  const Flash f1 = ph_flash(P[i1], H[i1], zl);
  T[i1] = f1.t;
  V[i1] = volume_of(f1.d);
  S[i1] = f1.s;
  Q[i1] = 1.0;
}

namespace {

// One pass of the compressor loop on the property side: the suction state at (h2, p2) and the
// isentropic discharge enthalpy at p3, with the range check of that discharge state.
struct CompressionStep {
  double h2 = 0.0, t2 = 0.0, v2 = 0.0, s2 = 0.0, t3 = 0.0, q3 = 0.0, h3s = 0.0;
};

CompressionStep compression_step(SolverWork& w, double h2, double p2, double p3,
                                 const double* z) {
  CompressionStep c;
  // Kept so that the caller can tell whether this step still fits its current h2.
  c.h2 = h2;
  const FlashedPhase s2 = flashed_ph(w, h2, p2, z);
  c.t2 = s2.t;
  c.v2 = s2.vv;
  c.s2 = REFRIGERANT_ENTROPY_TV(c.t2, c.v2, z);
  const Flash f3 = ps_flash(p3, c.s2, z);
  c.t3 = f3.t;
  c.q3 = f3.q;
  c.h3s = f3.h;
  RECORD_RANGE_CHECK(c.t3, p3, z, pass_flags.state3_error_a, pass_flags.state3_ierr_a,
                     pass_flags.state3_herr_a);
  // If isentropic compression ends inside the two-phase region, the enthalpy is rebuilt from the
  // two phases, each at its own composition and volume, weighted by quality.
  if (c.q3 >= 0.0 && c.q3 < 1.0) {
    double t = 0.0, q = 0.0, vl = 0.0, vv = 0.0, sl = 0.0, sv = 0.0;
    REFRIGERANT_STATE_PS(c.s2, p3, z, t, q, w.scratch_x.data(), w.scratch_y.data(), vl, vv, sl,
                         sv);
    double hl = 0.0, hv = 0.0;
    ENTHALPY_TDX(c.t3, volume_of(vl), w.scratch_x.data(), hl);
    ENTHALPY_TDX(c.t3, volume_of(vv), w.scratch_y.data(), hv);
    c.h3s = c.q3 * hv + (1.0 - c.q3) * hl;
  }
  return c;
}

}  // namespace

// Needs points 1, 5 and 7. It fixes the pressures first, then repeats the compression until h2 and
// h3 agree with the efficiencies, and last follows the discharge line to point 4. In map mode it
// ends with the map step instead.
StateOutcome COMPRESSOR_STATES(CycleArguments& args, SolverWork& w) {
  const double* z = args.mole_fractions.data();
  auto [P, T, V, H, S, Q] = rows();
  const std::size_t i1 = at(1), i2 = at(2), i3 = at(3), i4 = at(4), i5 = at(5), i7 = at(7);
  const bool map_mode = args.compressor_input_mode == kMapMode;

  P[i2] = P[i1];
  P[i4] = P[i5];
  if (map_mode) {
    // With unit efficiencies the loop yields plain isentropic compression, which the map step
    // receives. The caller's values in args are overwritten.
    args.motor_efficiency = {1.0, 1.0};
    args.volumetric_efficiency = {1.0, 1.0};
    args.isentropic_efficiency = {1.0, 1.0};
  }
  if (args.condenser_basis == 4 || args.condenser_basis == 5) {
    P[i4] = P[i7];
    // The discharge line drop is added as a pressure here, whereas the condenser branch adds it to
    // the dew temperature before looking up the pressure.
    P[i3] = P[i7] + args.discharge_line_drop;
    H[i3] = H[i7];
  } else {
    double v = 0.0;
    P[i3] = saturation_pressure(w, T[i5] + args.discharge_line_drop, z, false, v);
    // Only a first value for the convergence test; the loop replaces it before anything else uses
    // it.
    H[i3] = H[i5];
  }

  // The negated comparisons also refuse NaN, and they protect the divisions by efficiency, molar
  // mass and suction pressure below.
  if (!(args.isentropic_efficiency[0] > 0.0) || !(args.motor_efficiency[0] > 0.0) ||
      !(args.molar_mass > 0.0) || !(P[i1] > 0.0)) {
    ErrorText herr("[STATE_POINT_SOLVER error 12] compressor efficiencies, molar mass and "
                   "suction pressure must be positive");
    LOG_SOLVER_ERROR(12, herr);
    return StateOutcome::failed;
  }
  H[i2] = H[i1];
  bool settled = false;
  CompressionStep step;
  for (int iteration = 0; iteration < kCompressorIterationLimit && !settled; ++iteration) {
    const double h2_before = H[i2];
    const double h3_before = H[i3];
    // Unless the motor heats the suction gas, h2 stays h1: the states of a repeat are those
    // the last pass found, and only the discharge figures below change.
    if (iteration == 0 || H[i2] != step.h2) step = compression_step(w, H[i2], P[i2], P[i3], z);
    T[i2] = step.t2;
    V[i2] = step.v2;
    S[i2] = step.s2;
    Q[i2] = 1.0;
    S[i3] = step.s2;
    T[i3] = step.t3;
    Q[i3] = step.q3;
    const double h3s = step.h3s;

    auto& design = compressor_design_record;
    if (hx_operation.ua_run_mode == 1) {
      // A design run stores the efficiency with the pressure-ratio loss added back, so that a
      // rating run can subtract the loss at its own ratio.
      design.design_efficiency_intercept =
          args.isentropic_efficiency[0] + kDesignSlope * P[i3] / P[i2];
      design.design_record_flag = 0;
      design.design_compressor_input_mode = args.compressor_input_mode;
    } else if (hx_operation.ua_run_mode == 2 && design.design_record_flag == 0 &&
               design.adjust_efficiency != kCycleFalse &&
               design.design_compressor_input_mode == 1 && args.compressor_input_mode == 1) {
      // Both pressures stay fixed during the loop, so repeated passes arrive at the same
      // efficiency.
      args.isentropic_efficiency[0] =
          design.design_efficiency_intercept - kDesignSlope * P[i3] / P[i2];
    }

    const double eta = args.isentropic_efficiency[0];
    const double em = args.motor_efficiency[0];
    const double wmm = args.molar_mass;
    if (args.motor_heat_to_evaporator != kCycleFalse) {
      H[i3] = H[i2] + (h3s - H[i2]) / eta;
      H[i2] = H[i1];
      // Motor loss per unit mass, charged to the evaporator: an enthalpy rise of 5000, efficiency
      // 0.9 and molar mass 100 give 5000 * 0.1 / 100 = 5.
      stage_values.qme = (H[i3] - H[i1]) * (1.0 - em) / wmm;
      stage_values.qmc = 0.0;
    } else if (args.motor_heat_to_condenser != kCycleFalse) {
      H[i2] = H[i1];
      H[i3] = H[i1] + (h3s - H[i1]) / eta;
      // The motor heat bypasses the suction gas in this case, so point 2 is the same state as
      // point 1.
      T[i2] = T[i1];
      V[i2] = V[i1];
      S[i2] = S[i1];
      stage_values.qmc = (1.0 - em) * (H[i3] - H[i1]) / wmm;
      stage_values.qme = 0.0;
    } else {
      H[i3] = H[i2] + (h3s - H[i2]) / eta;
      // The motor loss warms the suction gas: a rise of 3000 at efficiency 0.9 adds 3000 * 0.1 /
      // 0.9, about 333, to h1. H[i3] must be computed first, from the old h2; the new h2 then
      // calls for another compression step.
      H[i2] = H[i1] + (H[i3] - H[i2]) * (1.0 - em) / em;
      stage_values.qme = 0.0;
      stage_values.qmc = 0.0;
    }
    settled = std::abs(H[i2] - h2_before) < kEnthalpyTolerance &&
              std::abs(H[i3] - h3_before) < kEnthalpyTolerance;
  }
  // Not settling is logged but does not end the calculation, which goes on with the last values.
  if (!settled) {
    ErrorText herr("[STATE_POINT_SOLVER error 10] compressor discharge state did not settle in "
                   "15 iterations");
    LOG_SOLVER_ERROR(10, herr);
  }

  // The loop left the isentropic temperature, quality and entropy at point 3; this flash replaces
  // them with those of the real discharge enthalpy.
  const Flash f3 = ph_flash(P[i3], H[i3], z);
  T[i3] = f3.t;
  Q[i3] = f3.q;
  S[i3] = f3.s;
  V[i3] = volume_of(f3.d);
  RECORD_RANGE_CHECK(T[i3], P[i3], z, pass_flags.state3_error_b, pass_flags.state3_ierr_b,
                     pass_flags.state3_herr_b);

  if (map_mode) {
    int ierr = 0;
    ErrorText herr;
    // The map step gets the rows themselves, not copies. This path returns before the enthalpy of
    // point 4 is set below.
    COMPRESSOR_MAP_STEP(args.molar_mass, z, P.data(), T.data(), H.data(), V.data(), S.data(),
                        Q.data(), args.suction_line_drop, args.discharge_line_drop,
                        args.capacity, args.isentropic_efficiency[0], ierr, herr);
    LOG_SOLVER_ERROR(ierr, herr);
    return StateOutcome::map_computed;
  }

  if (Q[i3] >= 0.0 && Q[i3] < 1.0) {
    const PhaseState s3 = state_ph(w, H[i3], P[i3], z);
    S[i3] = s3.weighted(s3.sl, s3.sv);
    V[i3] = s3.weighted(s3.vl, s3.vv);
  }
  // The discharge line loses pressure but no heat, so point 4 keeps the enthalpy of point 3.
  H[i4] = H[i3];
  // Only a two-phase state 4 reads the phases' entropies.
  const FlashedPhase f4 = flashed_ph(w, H[i4], P[i4], z);
  T[i4] = f4.t;
  Q[i4] = f4.q;
  if (two_phase(f4.q)) {
    const PhaseState s4 = state_ph(w, H[i4], P[i4], z);
    S[i4] = s4.weighted(s4.sl, s4.sv);
    V[i4] = s4.weighted(s4.vl, s4.vv);
  } else {
    V[i4] = f4.vv;
    S[i4] = REFRIGERANT_ENTROPY_TV(T[i4], V[i4], z);
  }
  return StateOutcome::computed;
}

// The order is fixed: the evaporator reads point 7, and the compressor reads point 1 as well as
// the condenser's points. Both compositions in w equal the charge here and must be set before the
// evaporator call. A stop request is noticed only between the condenser and the evaporator.
StateOutcome SINGLE_STAGE_STATES(CycleArguments& args, SolverWork& w, double gas_cooler_pressure) {
  CONDENSER_STATES(args, w, gas_cooler_pressure);
  w.liquid = args.mole_fractions;
  w.vapour = args.mole_fractions;
  if (run_stop_requested()) return StateOutcome::stopped;
  EVAPORATOR_STATES(args, w);
  return COMPRESSOR_STATES(args, w);
}

}  // namespace vapron
