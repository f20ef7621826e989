// The cycle's way to the property engine: saturation, flash and property calls in cycle units
// (K, kPa, L/mol, J/mol), each on a private copy of the composition.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "cycle/api.h"
#include "cycle/records.h"
#include "cycle/repeated_calls.h"
#include "platform/saved_state.h"
#include "platform/thread_state.h"
#include "properties/api.h"
#include "properties/saturation/mixture_saturation_services.h"
#include "properties/storage.h"

namespace vapron {

namespace {

using Composition = std::array<double, kMaxComponents>;

// Private working storage of one wrapper; the error pair stays here.
struct PropertyWrapperSave {
  // Input composition as load prepared it. x and y receive the engine's phase compositions, so a
  // caller's arrays change only when copy_back runs.
  Composition z{};
  Composition x{};
  Composition y{};
  ErrorText herr;
  int ierr = 0;
};

// One save per wrapper and thread, so a wrapper's composition and error pair are not overwritten
// by another wrapper's call. The exception is state_ph_save, which REFRIGERANT_STATE_PH and
// flashed_state_ph share.
VAPRON_LOCAL_TLS thread_local PropertyWrapperSave sat_t_save, sat_p_save, properties_tv_save,
    properties_tp_save, entropy_tv_save, pressure_tv_save, state_ph_save, state_ps_save,
    transport_tp_save, density_tp_save, flash_tp_save, volume_tp_save, critical_point_save;

// The clamp bounds each copy by the array size; a negative nc copies nothing.
int used_components() { return std::clamp(component_selection.nc, 0, kMaxComponents); }

// The first min(nc, 20) entries of z; a pure fluid as 1.0 where the wrapper asks for it.
const double* load(PropertyWrapperSave& save, const double* z, bool pure_as_one) {
  // Clears what an earlier call with more components left: going from three components to two, the
  // third entry would otherwise survive.
  save.z.fill(0.0);
  // On this branch the caller's z is not read at all, so its first entry need not be 1.
  if (pure_as_one && component_selection.nc <= 1) {
    save.z[0] = 1.0;
  } else {
    std::copy_n(z, used_components(), save.z.begin());
  }
  return save.z.data();
}

// Writes only the used entries: with nc = 2 the caller's third and later entries keep their old
// values.
void copy_back(const Composition& from, double* to) {
  std::copy_n(from.begin(), used_components(), to);
}

// A failed call may leave a zero density: no volume rather than an infinite one.
double volume_of(double d) { return d > 1e-20 ? 1.0 / d : 0.0; }
// A zero volume, which volume_of returns for an unusable density, maps back to zero density here
// instead of a division by zero.
double density_of(double v) { return v > 0.0 ? 1.0 / v : 0.0; }

std::int32_t logical(bool b) { return b ? kCycleTrue : kCycleFalse; }

// Holds densities, not volumes, so a repeated call runs the same volume_of conversion as the first
// one.
struct PressureStateResult {
  double t = 0.0, q = 0.0, dl = 0.0, dv = 0.0, fl = 0.0, fv = 0.0;
  Composition x{}, y{};
};
// One store serves both the enthalpy and the entropy flash. The flash's address is part of the
// key, so an enthalpy cannot match an entropy of the same number.
VAPRON_LOCAL_TLS constinit thread_local SavedState<RepeatedCalls<CallKey, PressureStateResult>>
    repeated_pressure_state;

// SAT_T and SAT_P: bubble point of x or dew point of y at the given value.
void saturation(SaturationRoutine routine, PropertyWrapperSave& save, double value, double* x,
                double* y, double& result, double& vl, double& vv, std::int32_t lbubble,
                std::int32_t& lerr) {
  const bool bubble = lbubble != kCycleFalse;
  // The input is x for a bubble point and y for a dew point. It is copied before the call because
  // both arrays are overwritten at the end, the input one included.
  const double* z = load(save, bubble ? x : y, true);
  double dl = 0.0;
  double dv = 0.0;
  save.x.fill(0.0);
  save.y.fill(0.0);
  save.ierr = 0;
  save.herr.blank();
  // Phase 1 asks for the bubble point and 2 for the dew point. result receives whichever of
  // pressure and temperature was not given.
  remembered_saturation(routine, value, z, bubble ? 1 : 2, result, dl, dv, save.x.data(),
                        save.y.data(), save.ierr, save.herr);
  vl = volume_of(dl);
  vv = volume_of(dv);
  copy_back(save.x, x);
  copy_back(save.y, y);
  // The caller learns only that the call failed; the error number and text stay in save.
  lerr = logical(save.ierr != 0);
}

using PressureFlash = void (*)(double, double, const double*, double&, double&, double&,
                               double&, double*, double*, double&, double&, double&, double&,
                               double&, double&, int&, ErrorText&);
using StateFunction = void (*)(double, double, const double*, double&);

// STATE_PH and STATE_PS: the flash, then a single-phase state gets its missing phase from the
// saturation state at p, and both phases get the flashed property at the flash temperature.
void pressure_state(PressureFlash flash, StateFunction phase_value, PropertyWrapperSave& save,
                    double value, double p, const double* z_in, double& t, double& q, double* x,
                    double* y, double& vl, double& vv, double& fl, double& fv) {
  const double* z = load(save, z_in, true);
  auto& repeated = *repeated_pressure_state;
  // The key is built from the padded copy, so whatever the caller's array holds beyond the used
  // components cannot prevent a match.
  const CallKey key = call_key(reinterpret_cast<const void*>(flash), z, value, p, 0);
  if (const PressureStateResult* r = repeated.find(key)) {
    t = r->t;
    q = r->q;
    fl = r->fl;
    fv = r->fv;
    vl = volume_of(r->dl);
    vv = volume_of(r->dv);
    // Only error-free flashes are stored, so a hit also clears the error pair of an earlier failed
    // call.
    save.ierr = 0;
    save.herr.blank();
    copy_back(r->x, x);
    copy_back(r->y, y);
    return;
  }
  double d = 0.0;
  double dl = 0.0;
  double dv = 0.0;
  double e = 0.0;
  double other = 0.0;
  double cv = 0.0;
  double cp = 0.0;
  double w = 0.0;
  save.x.fill(0.0);
  save.y.fill(0.0);
  save.ierr = 0;
  save.herr.blank();
  // The flash takes the pressure first and the enthalpy or entropy second, the reverse of this
  // function's own order. d, e, other, cv, cp and w are not handed back.
  flash(p, value, z, t, d, dl, dv, save.x.data(), save.y.data(), q, e, other, cv, cp, w,
        save.ierr, save.herr);

  // A quality of -0.2 counts as subcooled and 1.3 as superheated. A two-phase 0.4 is neither, and
  // so are values at or beyond -998 and 999: these keep both phase densities exactly as the flash
  // returned them.
  const bool subcooled = q > -998.0 && q < 0.0;
  const bool superheated = q > 1.0 && q < 999.0;
  if (subcooled || superheated) {
    Composition xs{};
    Composition ys{};
    double ts = 0.0;
    double dls = 0.0;
    double dvs = 0.0;
    // A separate error pair, so save.ierr still holds the flash's own status when it decides below
    // whether the result is stored.
    int ierr = 0;
    ErrorText herr;
    // Subcooled liquid takes the bubble point, whose vapour is the first to form; superheated
    // vapour takes the dew point, whose liquid is the first to condense.
    remembered_saturation(SATP, p, z, subcooled ? 1 : 2, ts, dls, dvs, xs.data(), ys.data(),
                          ierr, herr);
    // Only the absent phase is replaced; the density and composition of the phase that exists stay
    // those of the flash.
    if (subcooled) {
      dv = dvs;
      save.y = ys;
    } else {
      dl = dls;
      save.x = xs;
    }
  }
  // Must follow the replacement above, since each phase is evaluated with its own density and
  // composition, not with the overall z.
  phase_value(t, dl, save.x.data(), fl);
  phase_value(t, dv, save.y.data(), fv);
  vl = volume_of(dl);
  vv = volume_of(dv);
  copy_back(save.x, x);
  copy_back(save.y, y);
  // A failed flash is not stored, so the same inputs run the flash again next time.
  if (save.ierr == 0) repeated.add(key, {t, q, dl, dv, fl, fv, save.x, save.y});
}

// TPFLSH at (t, p) with the outputs the wrappers do not hand back kept local.
struct FlashResult {
  double d = 0.0, dl = 0.0, dv = 0.0, q = 0.0, e = 0.0, h = 0.0, s = 0.0, cv = 0.0, cp = 0.0,
         w = 0.0;
};
// The phase compositions and the error status are left in save, where the wrappers pick them up
// after the call.
FlashResult tp_flash(PropertyWrapperSave& save, double t, double p, const double* z) {
  FlashResult r;
  save.x.fill(0.0);
  save.y.fill(0.0);
  save.ierr = 0;
  save.herr.blank();
  TPFLSH(t, p, z, r.d, r.dl, r.dv, save.x.data(), save.y.data(), r.q, r.e, r.h, r.s, r.cv, r.cp,
         r.w, save.ierr, save.herr);
  return r;
}

// d comes in as the start value, used when kguess is 1, and goes out as the solved density. It is
// passed by value, so the caller's variable changes only by assignment.
double phase_density(PropertyWrapperSave& save, double t, double p, const double* z, int kph,
                     int kguess, double d) {
  save.ierr = 0;
  save.herr.blank();
  TPRHO(t, p, z, kph, kguess, d, save.ierr, save.herr);
  return d;
}

// Phase 1 is liquid and 2 vapour, and the wrappers then solve directly for that density. With
// another value they run a full flash, which finds the phase itself.
bool is_phase_flag(int kph) { return kph == 1 || kph == 2; }

// What REFRIGERANT_SET_COMPOSITION leaves for the volume calls.
VAPRON_LOCAL_TLS constinit thread_local SavedState<Composition> stored_volume_composition;

}  // namespace

void REFRIGERANT_SAT_T(double t, double* x, double* y, double& p, double& vl, double& vv,
                       std::int32_t lbubble, std::int32_t& lerr) {
  saturation(SATT, sat_t_save, t, x, y, p, vl, vv, lbubble, lerr);
}

void REFRIGERANT_SAT_P(double p, double* x, double* y, double& t, double& vl, double& vv,
                       std::int32_t lbubble, std::int32_t& lerr) {
  saturation(SATP, sat_p_save, p, x, y, t, vl, vv, lbubble, lerr);
}

void REFRIGERANT_PROPERTIES_TV(int mode, double t, double v, const double* z, double& h,
                               double& cv, double& cp, double& w) {
  const double* zc = load(properties_tv_save, z, true);
  const double d = density_of(v);
  // Mode 1 is the short way for callers that need only the enthalpy: the other outputs are set to
  // zero, not computed.
  if (mode == 1) {
    h = remembered_caloric(ENTHALPY_TDX, t, d, zc);
    cv = 0.0;
    cp = 0.0;
    w = 0.0;
    return;
  }
  double p = 0.0;
  double e = 0.0;
  double s = 0.0;
  double hjt = 0.0;
  PROPERTIES_TDX(t, d, zc, p, e, h, s, cv, cp, w, hjt);
}

void REFRIGERANT_PROPERTIES_TP(int kph, double t, double& p, const double* z, double& h,
                               double& s, double& cv, double& cp, double& w) {
  const double* zc = load(properties_tp_save, z, true);
  if (is_phase_flag(kph)) {
    const double d = phase_density(properties_tp_save, t, p, zc, kph, 0, 0.0);
    double e = 0.0;
    double hjt = 0.0;
    // p is passed on by reference as the pressure result, so the caller's p can change on this
    // path. The flash path takes it by value and leaves it alone.
    PROPERTIES_TDX(t, d, zc, p, e, h, s, cv, cp, w, hjt);
    return;
  }
  const FlashResult r = tp_flash(properties_tp_save, t, p, zc);
  h = r.h;
  s = r.s;
  cv = r.cv;
  cp = r.cp;
  w = r.w;
}

double REFRIGERANT_ENTROPY_TV(double t, double v, const double* z) {
  // Here z is used as given even for a pure fluid, so the caller must supply 1.0 itself.
  return remembered_caloric(ENTROPY_TDX, t, density_of(v), load(entropy_tv_save, z, false));
}

double REFRIGERANT_PRESSURE_TV(double t, double v, const double* z) {
  double p = 0.0;
  PRESSURE_TDX(t, density_of(v), load(pressure_tv_save, z, false), p);
  return p;
}

void REFRIGERANT_STATE_PH(double h, double p, const double* z, double& t, double& q, double* x,
                          double* y, double& vl, double& vv, double& hl, double& hv) {
  pressure_state(remembered_ph_flash, ENTHALPY_TDX, state_ph_save, h, p, z, t, q, x, y, vl, vv,
                 hl, hv);
}

// The same flash as REFRIGERANT_STATE_PH, but without the saturation call for a missing phase and
// without phase enthalpies. For a single-phase state vl, vv, x and y are therefore just what the
// flash returned.
void flashed_state_ph(double h, double p, const double* z_in, double& t, double& q, double* x,
                      double* y, double& vl, double& vv) {
  PropertyWrapperSave& save = state_ph_save;
  const double* z = load(save, z_in, true);
  double d = 0.0, dl = 0.0, dv = 0.0, e = 0.0, s = 0.0, cv = 0.0, cp = 0.0, w = 0.0;
  save.x.fill(0.0);
  save.y.fill(0.0);
  save.ierr = 0;
  save.herr.blank();
  remembered_ph_flash(p, h, z, t, d, dl, dv, save.x.data(), save.y.data(), q, e, s, cv, cp, w,
                      save.ierr, save.herr);
  vl = volume_of(dl);
  vv = volume_of(dv);
  copy_back(save.x, x);
  copy_back(save.y, y);
}

void REFRIGERANT_STATE_PS(double s, double p, const double* z, double& t, double& q, double* x,
                          double* y, double& vl, double& vv, double& sl, double& sv) {
  pressure_state(remembered_ps_flash, ENTROPY_TDX, state_ps_save, s, p, z, t, q, x, y, vl, vv,
                 sl, sv);
}

void REFRIGERANT_TRANSPORT_TP(double p, double t, double& d, const double* z, double& eta,
                              double& tcx, int kph) {
  const double* zc = load(transport_tp_save, z, false);
  // p arrives here in bar, unlike the kPa of the other wrappers: 12.5 becomes 1250 kPa.
  const double pk = 100.0 * p;
  if (is_phase_flag(kph)) {
    d = phase_density(transport_tp_save, t, pk, zc, kph, 0, d);
  } else {
    const FlashResult r = tp_flash(transport_tp_save, t, pk, zc);
    d = r.d;
    // A two-phase mixture has no single viscosity or conductivity, so both come back as zero while
    // d still holds the overall density. At exactly 0 or 1 the state counts as one phase and is
    // evaluated.
    if (r.q > 0.0 && r.q < 1.0) {
      eta = 0.0;
      tcx = 0.0;
      return;
    }
  }
  transport_tp_save.ierr = 0;
  transport_tp_save.herr.blank();
  TRNPRP(t, d, zc, eta, tcx, transport_tp_save.ierr, transport_tp_save.herr);
}

void REFRIGERANT_DENSITY_TP(double p, double& d, double t, const double* z, int kph, int& ierr) {
  const double* zc = load(density_tp_save, z, false);
  const double pk = 100.0 * p;
  if (is_phase_flag(kph)) {
    d = phase_density(density_tp_save, t, pk, zc, kph, 0, d);
  } else {
    d = tp_flash(density_tp_save, t, pk, zc).d;
  }
  // Both branches above leave their status in this save, so one read covers either path.
  ierr = density_tp_save.ierr;
}

void REFRIGERANT_FLASH_TP(double p, double t, const double* z, double* x, double* y, double& q,
                          int& n, double& vl, double& vv) {
  const FlashResult r = tp_flash(flash_tp_save, t, p, load(flash_tp_save, z, false));
  q = r.q;
  n = component_selection.nc;
  vl = volume_of(r.dl);
  vv = volume_of(r.dv);
  copy_back(flash_tp_save.x, x);
  copy_back(flash_tp_save.y, y);
}

// Must run on the same thread before REFRIGERANT_VOLUME_TP, which takes no composition of its own.
// The value stays in force until the next call.
void REFRIGERANT_SET_COMPOSITION(const double* z) {
  Composition& stored = *stored_volume_composition;
  stored.fill(0.0);
  if (component_selection.nc <= 1) {
    stored[0] = 1.0;
  } else {
    std::copy_n(z, used_components(), stored.begin());
  }
}

void REFRIGERANT_VOLUME_TP(double t, double p, double& v, std::int32_t lliquid,
                           std::int32_t& lerr) {
  const int n = used_components();
  const Composition& stored = *stored_volume_composition;
  double sum = 0.0;
  bool in_range = true;
  for (int i = 0; i < n; ++i) {
    const double zi = stored[static_cast<std::size_t>(i)];
    // A NaN fraction fails these comparisons and is rejected along with negative ones.
    in_range = in_range && zi >= -1e-8 && zi <= 1.00000001;
    sum += zi;
  }
  // Fractions of 0.5 and 0.4999 sum to 0.9999 and are refused. An all-zero composition, or nc = 0,
  // gives a sum of 0 and is refused too, before the engine is called.
  if (!in_range || !(std::abs(sum - 1.0) <= 1e-8)) {
    lerr = kCycleTrue;
    v = 0.0;
    return;
  }
  volume_tp_save.z = stored;
  const int kph = lliquid != kCycleFalse ? 1 : 2;
  // v is both input and output: a positive value on entry is the start guess, so 0.05 L/mol starts
  // the solution at 20 mol/L. Callers without a guess must pass zero.
  const int kguess = v > 0.0 ? 1 : 0;
  double d = phase_density(volume_tp_save, t, p, volume_tp_save.z.data(), kph, kguess,
                           density_of(v));
  // A start value comes from an earlier state and may lie outside the fluid's range: it
  // must not decide the root, so a failed guess is solved again without one.
  if (kguess == 1 && volume_tp_save.ierr != 0)
    d = phase_density(volume_tp_save, t, p, volume_tp_save.z.data(), kph, 0, 0.0);
  // Without a usable density v keeps its entry value instead of becoming zero, so lerr has to be
  // checked before v is used.
  if (d > 1e-20) v = 1.0 / d;
  lerr = logical(volume_tp_save.ierr != 0);
}

void REFRIGERANT_CRITICAL_POINT(const double* z, double& tc, double& pc, double& vc) {
  const double* zc = load(critical_point_save, z, true);
  critical_point_save.ierr = 0;
  critical_point_save.herr.blank();
  // The envelope only matters for a mixture; a pure fluid needs no tracing.
  if (PURE_COMPONENT_INDEX(zc) == 0 && mixture_saturation_services().trace_envelope != nullptr) {
    // Runs ahead of CRITICAL_PARAMETERS, and only if a tracing service is installed; without one
    // the call below still gives the result.
    mixture_saturation_services().trace_envelope(zc, critical_point_save.ierr,
                                               critical_point_save.herr);
  }
  double dc = 0.0;
  CRITICAL_PARAMETERS(zc, tc, pc, dc, critical_point_save.ierr, critical_point_save.herr);
  vc = volume_of(dc);
}

void FILL_COMPONENT_TABLE(int n, std::int32_t* index_list, const CycleName12* names) {
  // Bounds the loop by the table size, as index_list, names and the component table are all
  // written or read up to count.
  const int count = std::clamp(n, 0, kMaxComponents);
  const int option = reference_state_choice.reference_option;
  for (int i = 1; i <= count; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    index_list[k] = i;
    component_table.index[k] = i;
    const std::string_view file = names[k].full();
    const std::size_t dot = file.find('.');
    // "R134A.FLD" gives the name "R134A"; a file name without a dot leaves the earlier name in
    // place.
    if (dot != std::string_view::npos) component_table.name[k].assign(file.substr(0, dot));
    // Takes the first five characters, dot included: "R32.FLD" becomes "R32.F".
    component_table.short_code[k].assign(file.substr(0, 5));

    double wmm = 0.0, ttrp = 0.0, tnbp = 0.0, tc = 0.0, pc = 0.0, dc = 0.0, zc = 0.0,
           acf = 0.0, dip = 0.0, rgas = 0.0;
    COMPONENT_CONSTANTS(i, wmm, ttrp, tnbp, tc, pc, dc, zc, acf, dip, rgas);
    component_table.molar_mass[k] = wmm;
    component_table.critical_temperature[k] = tc;
    // Option 1 uses the normal boiling point, options 2 and 4 use -40 °C, and the rest, including
    // the default 0, use 0 °C.
    component_table.reference_temperature[k] =
        option == 1 ? tnbp : (option == 2 || option == 4 ? 233.15 : 273.15);
  }
}

void SET_CYCLE_REFERENCE_STATE(const double* z) {
  const int option = reference_state_choice.reference_option;
  // Any other option leaves the engine's reference state as it is.
  if (option != 4 && option != 5) return;
  ModelCode code(option == 4 ? "ASH" : "IIR");
  Composition x0{};
  std::copy_n(z, used_components(), x0.begin());
  int ierr = 0;
  ErrorText herr;
  SETREF(code, 2, x0.data(), 0.0, 0.0, 0.0, 0.0, ierr, herr);
}

void ZERO_PAIR_MATRICES(PairMatrix& a, PairMatrix& b) {
  for (auto& row : a) row.fill(0.0);
  for (auto& row : b) row.fill(0.0);
}

// Unlike the overload above, this one returns the critical density, hands the error pair to the
// caller and passes x on without padding it.
void REFRIGERANT_CRITICAL_POINT(const double* x, double& tc, double& pc, double& dc, int& ierr,
                                ErrorText& herr) {
  CRITICAL_PARAMETERS(x, tc, pc, dc, ierr, herr);
  if (PURE_COMPONENT_INDEX(x) != 0) return;
  // A blend's estimate can lie some kelvin off its true critical point.
  double t = tc, p = pc, d = dc;
  int refine_ierr = 0;
  ErrorText refine_herr;
  MIXTURE_CRITICAL_POINT(x, t, p, d, refine_ierr, refine_herr);
  // The three refined values are accepted together or not at all; one infinite or NaN value makes
  // the sum non-finite. A rejected refinement does not touch the caller's ierr, because the
  // estimate still stands.
  if (refine_ierr != 0 || !(t > 0.0 && p > 0.0 && d > 0.0) || !std::isfinite(t + p + d)) return;
  tc = t;
  pc = p;
  dc = d;
}

void CLEAR_RESULT_VALUE(double& r) { r = 0.0; }

}  // namespace vapron
