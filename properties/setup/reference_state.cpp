// SETREF: the reference state of every component. Each slot gets a reference temperature and
// density and the enthalpy and entropy offsets that give the chosen values there; in mode 2 one
// common correction of all offsets gives a mixture of composition x0 the chosen values.
#include "properties/setup/reference_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/fortran_format.h"
#include "platform/thread_state.h"
#include "properties/eos/api.h"
#include "properties/eos/cpp_model.h"
#include "properties/flash/api.h"
#include "properties/saturation/api.h"
#include "properties/setup/api.h"
#include "properties/setup/input_checks.h"
#include "properties/storage.h"

namespace vapron {
namespace {

constexpr double kIirTemperature = 273.15;
constexpr double kAshraeTemperature = 233.15;
constexpr double kAtmosphere = 101.325;  // kPa
// Absolute tolerance for treating a repeated user value or mole fraction as unchanged.
constexpr double kSame = 1e-10;

// Kept between calls: the code applied to each slot and its reference pressure (negative:
// saturated liquid, below -1.99 saturated vapour).
struct SetrefWork {
  SlotArray<ModelCode> effective_code{ModelCode::zeros()};
  SlotArray<double> reference_pressure;
  // A warning is parked here because the component searches reuse ierr and herr; SETREF hands it
  // out at its end if nothing else was raised.
  int saved_ierr = 0;
  ErrorText saved_herr;
};

// Each thread has its own copy. It must outlive the call, since a repeated call may skip the
// component loops and rely on what they stored.
SetrefWork& work() {
  VAPRON_LOCAL_TLS thread_local SetrefWork w;
  return w;
}

void report(int number, const std::string& text, int& ierr, ErrorText& herr) {
  ierr = number;
  herr.assign(text + '\0');
  ERROR_MESSAGE_TIDY(ierr, herr);
}

bool is_def(const ModelCode& c) { return c == "DEF" || c == "def"; }
// Matches by prefix, so "OTH" and "OT0" both count; they differ only in how the reference density
// and the properties are found.
bool is_other(const ModelCode& c) { return c.starts_with("OT"); }

struct Targets {
  double t0, p0, h0, s0;
};

// The inputs of an "OT" code, taken from the call or from the fluid file.
Targets user_targets(int slot, bool from_call, const Targets& call) {
  if (from_call) return call;
  const UserDefinedReferenceStates& u = user_defined_reference_states;
  return {u.t0[slot], u.p0[slot], u.h0[slot], u.s0[slot]};
}

// Temperature, reference pressure and h, s targets of a code; false for an unknown code,
// which is given the normal-boiling-point state.
bool targets_of(int slot, const ModelCode& code, bool from_call, const Targets& call,
                Targets& out) {
  // The offsets are molar, so the mass-based IIR values are scaled by the molar mass: wmas = 18
  // gives h = 200 * 18 = 3600 J/mol and s = 18 J/(mol K). The pressure -1.0 is not a pressure but
  // the mark for saturated liquid.
  const double wmas = component_constants.wmas[slot];
  const double tnbp = component_constants.tnbp[slot];
  if (code == "IIR") {
    out = {kIirTemperature, -1.0, 200.0 * wmas, wmas};
  } else if (code == "ASH") {
    out = {kAshraeTemperature, -1.0, 0.0, 0.0};
  } else if (code == "NBP") {
    out = {tnbp, -1.0, 0.0, 0.0};
  } else if (is_other(code)) {
    out = user_targets(slot, from_call, call);
  } else if (code == "NUL" || code == "NA") {
    out = {300.0, 1e-6, 0.0, 0.0};
  } else {
    // The state is filled in even though the result is false, so a caller can report the unknown
    // code and still store usable targets.
    out = {tnbp, -1.0, 0.0, 0.0};
    return false;
  }
  return true;
}

// The offset fields first hold the targets themselves. component_offsets evaluates the properties
// with them in place and then overwrites them with the final offsets.
void store_targets(int slot, const Targets& t) {
  ReferenceStates& r = reference_states;
  r.ref_temperature[slot] = t.t0;
  work().reference_pressure[slot] = t.p0;
  r.ref_enthalpy[slot] = t.h0;
  r.ref_entropy[slot] = t.s0;
}

// A code other than "OT" fixes its own targets, so h0, s0, t0 and p0 are ignored for it. For "OT"
// the order h0, s0, t0, p0 must match the order in which SETREF fills refstate_user_values.
bool same_inputs(const ModelCode& hrf, const Targets& call) {
  const ReferenceStateCache& cache = *reference_state_cache;
  if (reference_states.last_reference_code != hrf) return false;
  if (!is_other(hrf)) return true;
  const double given[] = {call.h0, call.s0, call.t0, call.p0};
  for (std::size_t i = 0; i < 4; ++i)
    if (std::abs(given[i] - cache.refstate_user_values[i]) > kSame) return false;
  return true;
}

// The cached flag is the mode that was applied, not the one asked for. A request for 2 that fell
// back to 1 therefore does not match when repeated, and goes on to the later tests in SETREF.
bool same_mode(int ixflag, const double* x0, int nc) {
  const ReferenceStateCache& cache = *reference_state_cache;
  if (ixflag != cache.refstate_ixflag) return false;
  if (ixflag != 2) return true;
  for (int i = 0; i < nc; ++i)
    if (std::abs(x0[i] - cache.refstate_composition[static_cast<std::size_t>(i)]) > kSame)
      return false;
  return true;
}

// Equal "OT" codes still count as different, because each fluid has its own user values in its
// file and no single target would serve the mixture.
bool mixed_defaults(int nc) {
  const ReferenceStates& r = reference_states;
  for (int i = 1; i <= nc; ++i)
    if (r.reference_code[i] != r.reference_code[1] || is_other(r.reference_code[i])) return true;
  return false;
}

// Warnings 22-26: the state asked for lies outside the component's equation.
bool range_check(int j, ModelCode& code, int& ierr, ErrorText& herr) {
  const ComponentConstants& c = component_constants;
  const double t0 = reference_states.ref_temperature[j];
  double tmin = 0, tmax = 0, dmax = 0, pmax = 0;
  int check_ierr = 0;
  ErrorText check_herr;
  // Called only for the limits it returns, of which tmin is used. Its findings about t0 are
  // dropped, since the tests below choose their own numbers and texts.
  CHECK_LIMITS_COMPONENT(ModelCode("EOS"), j, t0, 0.0, 0.0, tmin, tmax, dmax, pmax, check_ierr,
                         check_herr);
  const ModelCode fallback = reference_states.reference_code[j];
  const std::string number_text = fortran::i3(j);
  const std::string tail = "will use default (" + std::string(fallback.full()) + "). ";
  struct Check {
    const char* code;
    double tref;
    int low, critical;
    const char* name;
    const char* tref_text;
    const char* low_separator;
  };
  static constexpr Check kChecks[] = {
      {"IIR", kIirTemperature, 22, 23, "IIR", "273.15", " K.; "},
      {"ASH", kAshraeTemperature, 24, 25, "ASHRAE", "233.15", " K; "},
  };
  int number = 0;
  std::string text;
  for (const Check& k : kChecks) {
    if (code != k.code) continue;
    const std::string against = " than " + std::string(k.name) + " reference temperature; ";
    // The lower limit is tested first and hides the critical test. For "IIR", tmin = 273.16
    // exceeds 273.15 and gives 22; with a low enough tmin, tcrit = 190 is below 274.15 and gives
    // 23. The extra 1 K keeps the saturated state clear of the critical point.
    if (tmin > k.tref) {
      number = k.low;
      text = "minimum temperature for component " + number_text + " is greater" + against +
             "Tmin =" + fortran::g12_5(tmin) + " K, Tref = " + k.tref_text + k.low_separator;
    } else if (c.tcrit[j] < k.tref + 1.0) {
      number = k.critical;
      text = "critical temperature for component " + number_text + " is less" + against +
             "Tcrit =" + fortran::g12_5(c.tcrit[j]) + " K, Tref = " + k.tref_text + " K; ";
    }
  }
  if (code == "NBP" && tmin > c.tnbp[j]) {
    number = 26;
    text = "minimum temperature for component " + number_text +
           " is greater than boiling point temperature; Tmin =" + fortran::g12_5(tmin) +
           " K, Tnbp =" + fortran::g12_5(c.tnbp[j]) + " K; ";
  }
  if (number != 0) text = "[SETUP warning " + std::to_string(number) + "] " + text + tail;
  // Without a finding, ierr and herr are left alone, so a warning that the caller already holds in
  // them survives this call.
  if (number == 0) return false;
  report(number, text, ierr, herr);
  const Targets unused{};
  Targets t{};
  // targets_of must run first, because it fills t. A default that is unknown or defines no real
  // state is replaced by saturated liquid at 0.8 of the critical temperature, with zero h and s.
  if (!targets_of(j, fallback, false, unused, t) || fallback == "NUL" || fallback == "NA")
    t = {0.8 * c.tcrit[j], -1.0, 0.0, 0.0};
  store_targets(j, t);
  // The caller's code changes too, because the density search that follows picks its method by
  // code and must agree with the targets just stored.
  code = fallback;
  return true;
}

struct Saturation {
  double t = 0, d = 0;
  int ierr = 0;
  ErrorText herr;
};

// Gives the overall density of the flash, also when the state is two-phase; the other results are
// discarded.
double flash_density(double t, double p, const double* x, int& ierr, ErrorText& herr) {
  std::array<double, kMaxComponents> xl{}, xv{};
  double d = 0, dl = 0, dv = 0, q = 0, e = 0, h = 0, s = 0, cv = 0, cp = 0, w = 0;
  TPFLSH(t, p, x, d, dl, dv, xl.data(), xv.data(), q, e, h, s, cv, cp, w, ierr, herr);
  return d;
}

// The density on the saturation line at t: the liquid side, or the vapour side for a reference
// pressure below -1.99.
double saturated_density(double t, double p0, const double* x, int& ierr, ErrorText& herr) {
  std::array<double, kMaxComponents> xl{}, xv{};
  double p = 0, dl = 0, dv = 0;
  // The threshold sits just above -2 so that a mark of -2.0 selects vapour despite rounding, while
  // -1.0 selects liquid.
  const bool vapour = p0 < -1.99;
  SATT(t, x, vapour ? 2 : 1, p, dl, dv, xl.data(), xv.data(), ierr, herr);
  return vapour ? dv : dl;
}

// The density of component j's reference state (and for "NBP" its temperature).
Saturation reference_density(int j, const ModelCode& code, const double* x, const double* x0) {
  const double t0 = reference_states.ref_temperature[j];
  const double p0 = work().reference_pressure[j];
  // Density 1.0 is the starting value and remains for a code that no branch handles, such as "NUL"
  // with its positive reference pressure.
  Saturation s{t0, 1.0, 0, ErrorText()};
  // "NBP" must come before the test on p0, since it also carries -1.0. It solves for the
  // temperature at one atmosphere, where the other saturated states solve at a given temperature.
  if (code == "NBP") {
    std::array<double, kMaxComponents> xl{}, xv{};
    double t = 0, dl = 0, dv = 0;
    SATP(kAtmosphere, x, 1, t, dl, dv, xl.data(), xv.data(), s.ierr, s.herr);
    // A failed search leaves the file's boiling point, not a zero temperature.
    if (s.ierr <= 0) s.t = t;
    if (dl > 0) s.d = dl;
  } else if (p0 < 0) {
    s.d = saturated_density(t0, p0, x, s.ierr, s.herr);
  } else if (code == "OTH") {
    s.d = flash_density(t0, p0, x, s.ierr, s.herr);
  } else if (code == "OT0") {
    // The ideal-gas density uses the gas constant of x0, not of the pure component. With p0 =
    // 101.325 kPa, t0 = 298.15 K and r near 8.3145, d is about 0.0409 mol/L.
    double r = 0;
    MIXTURE_GAS_CONSTANT(x0, r);
    s.d = p0 / (r * t0);
  }
  return s;
}

// h and s at the reference state of component j, less the targets held as offsets.
void component_offsets(int j, const ModelCode& code, bool keep_targets, const double* x0,
                       int& ierr, ErrorText& herr, int& failed, ErrorText& failed_herr) {
  ReferenceStates& r = reference_states;
  std::array<double, kMaxComponents> x{};
  x[static_cast<std::size_t>(j - 1)] = 1.0;
  Saturation s = reference_density(j, code, x.data(), x0);
  ierr = s.ierr;
  herr = s.herr;
  // Only a positive code is a failure. The critical density then stands in so that the evaluation
  // can go on, and error 119 goes to a separate pair that the next component's search does not
  // overwrite.
  if (s.ierr > 0) {
    s.d = component_constants.dcrit[j];
    const std::string cause(s.herr.message().substr(0, 162));
    report(119,
           "[SETREF error 119] convergence failure in calculating reference state for "
           "component #" + fortran::i3(j) + ":  " + cause,
           failed, failed_herr);
  }
  r.ref_temperature[j] = s.t;
  r.ref_density[j] = s.d;
  reset_cpp_cache(j);
  double p = 0, e = 0, h = 0, en = 0, cv = 0, cp = 0, w = 0, hjt = 0, a = 0, g = 0;
  if (code == "OT0")
    IDEAL_GAS_PROPERTIES_TDX(s.t, s.d, x.data(), p, e, h, en, cv, cp, w, a, g);
  else
    PROPERTIES_TDX(s.t, s.d, x.data(), p, e, h, en, cv, cp, w, hjt);
  // Properties come out reduced by the stored offsets. If the unshifted h is 5000 and the target
  // 3600, h is 1400 here; stored as the offset, it later gives 5000 - 1400 = 3600. With
  // keep_targets the targets stay as offsets and mixture_correction supplies the shift.
  if (!keep_targets) {
    r.ref_enthalpy[j] = h;
    r.ref_entropy[j] = en;
  }
  reset_cpp_cache(j);
}

// The common shift of every component's offsets that gives the mixture x0 the targets at its
// reference state. A failed state search leaves the offsets as they are, with that search's
// error in the pair. False for a state outside the equation (error 27), which ends SETREF.
bool mixture_correction(const ModelCode& hrf, const double* x0, const Targets& call, int& ierr,
                        ErrorText& herr) {
  const int nc = std::clamp(component_selection.nc, 0, kMaxComponents);
  ReferenceStates& r = reference_states;
  double tmin = 0, tmax = 0, dmax = 0, pmax = 0;
  int check_ierr = 0;
  ErrorText check_herr;
  Targets t = call;
  if (!is_other(hrf)) {
    const ModelCode code = is_def(hrf) ? r.reference_code[1] : hrf;
    // "NA" asks for no offsets at all, also for a mixture.
    if (code == "NA") return true;
    const double m = MIXTURE_MOLAR_MASS(x0);
    if (code == "IIR") {
      t = {kIirTemperature, -1.0, 200.0 * m, m};
    } else if (code == "ASH") {
      t = {kAshraeTemperature, -1.0, 0.0, 0.0};
    } else {
      // Every remaining code, "NUL" included, takes the mixture's bubble point at one atmosphere,
      // with zero h and s.
      t = {0.0, -1.0, 0.0, 0.0};
      std::array<double, kMaxComponents> xl{}, xv{};
      double dl = 0, dv = 0;
      SATP(kAtmosphere, x0, 1, t.t0, dl, dv, xl.data(), xv.data(), ierr, herr);
      if (ierr > 0) return true;
    }
    CHECK_LIMITS(ModelCode("EOS"), t.t0, 0.0, 0.0, x0, tmin, tmax, dmax, pmax, check_ierr,
                 check_herr);
    if (t.t0 < tmin || t.t0 > tmax) {
      t.t0 = 0.0;
      // Outside the limits, the mole-fraction average of the component reference temperatures is
      // used instead. The h and s targets stay as they are.
      for (int i = 1; i <= nc; ++i) t.t0 += x0[i - 1] * r.ref_temperature[i];
    }
  }
  double d = 0;
  if (t.p0 < 0) {
    d = saturated_density(t.t0, t.p0, x0, ierr, herr);
  } else {
    CHECK_LIMITS(ModelCode("EOS"), t.t0, 0.0, t.p0, x0, tmin, tmax, dmax, pmax, check_ierr,
                 check_herr);
    // Warnings are negative and pass. With tmax = 500 and nothing else out of range, t0 = 600
    // gives -1 and is accepted, while 800 exceeds 1.5 * 500 and ends in error 27.
    if (check_ierr > 0) {
      report(27,
             "[SETREF error 27] specified reference state for mixture is outside equation "
             "limits: " + std::string(check_herr.message().substr(0, 170)),
             ierr, herr);
      return false;
    }
    d = flash_density(t.t0, t.p0, x0, ierr, herr);
  }
  if (ierr > 0) return true;
  double p = 0, e = 0, h = 0, s = 0, cv = 0, cp = 0, w = 0, hjt = 0;
  PROPERTIES_TDX(t.t0, d, x0, p, e, h, s, cv, cp, w, hjt);
  // The same shift goes to every component, so their differences are kept. As the mole fractions
  // sum to 1, the mixture moves by the full shift: h = 500 with target 300 raises each offset by
  // 200 and brings h to 300.
  for (int i = 1; i <= nc; ++i) {
    r.ref_enthalpy[i] += h - t.h0;
    r.ref_entropy[i] += s - t.s0;
  }
  return true;
}

}  // namespace

void SETREF(ModelCode& hrf, int ixflag, const double* x0, double h0, double s0, double t0,
            double p0, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  SetrefWork& wk = work();
  wk.saved_ierr = 0;
  wk.saved_herr.blank();
  wk.saved_herr[0] = '\0';
  ReferenceStates& r = reference_states;
  // A query: it returns the default code of slot 1 and changes no reference state.
  if (hrf == "???") {
    hrf = r.reference_code[1];
    return;
  }
  // The state of a user reference is read from these values; a value that is no number would
  // become every offset.
  if (hrf.starts_with("OT") &&
      !checks::accept("SETREF",
                      {checks::enthalpy(h0, 119), checks::entropy(s0, 119),
                       checks::temperature(t0, 119, checks::Need::finite),
                       checks::pressure(p0, 119, checks::Need::finite)},
                      ierr, herr))
    return;
  if (ixflag == 2 && !checks::accept("SETREF", {}, x0, 119, ierr, herr)) return;
  ReferenceStateCache& cache = *reference_state_cache;
  const int nc = std::clamp(component_selection.nc, 0, kMaxComponents);
  const Targets call{t0, p0, h0, s0};
  const bool inputs_same = same_inputs(hrf, call);
  // Nothing is recomputed for a repeated request, and ierr stays 0 even if the first call ended
  // with a warning.
  if (inputs_same && same_mode(ixflag, x0, nc) && cache.refstate_done == 1) return;

  int mode = ixflag == 2 && nc > 1 ? 2 : 1;
  if (is_def(hrf) && mode == 2 && mixed_defaults(nc)) {
    report(-28,
           "[SETREF warning -28] cannot apply reference state (DEF) at a specified mixture "
           "composition when components have different default reference states; will apply "
           "defaults to each pure component",
           wk.saved_ierr, wk.saved_herr);
    mode = 1;
  }

  int failed = 0;
  ErrorText failed_herr;
  // Offsets from mode 1 can serve mode 2, which only adds a shift, and a new x0 in mode 2 just
  // shifts them again. Going from 2 to 1 fails the test (1 >= 2 is false), because the mixture
  // shift has to be removed by rebuilding.
  const bool components_stand =
      inputs_same && cache.refstate_done == 1 && mode >= cache.refstate_ixflag;
  if (!components_stand) {
    r.ref_density.fill(kMinSlot, nc, 1.0);
    const bool code_given =
        hrf == "IIR" || hrf == "ASH" || hrf == "NBP" || hrf == "NA" || is_other(hrf);
    // Slots below 1 are given targets as well, unless they have no equation, but the loops after
    // this one compute offsets only for slots 1 to nc.
    for (int slot = -nc; slot <= nc; ++slot) {
      if (slot < 1 && eos_model_codes.eos_code[slot] == "NUL") continue;
      ModelCode& code = wk.effective_code[slot];
      code = code_given ? hrf : r.reference_code[slot];
      if (!code_given && !is_def(hrf)) {
        report(-29, "[SETREF warning -29] reference state not found, using default reference state",
               ierr, herr);
        mode = 1;
      }
      Targets t{};
      if (!targets_of(slot, code, code_given, call, t))
        report(-29,
               "[SETREF warning -29] reference state (" + std::string(code.full()) +
                   ") for component " + fortran::i3(slot) + " not found; will use NBP reference "
                   "state. ",
               ierr, herr);
      store_targets(slot, t);
    }

    // All range checks finish before any offsets are computed: a fallback in the last component
    // sets mode to 1, which changes keep_targets for the first one too.
    for (int j = 1; j <= nc; ++j) {
      if (range_check(j, wk.effective_code[j], ierr, herr)) mode = 1;
      // At j = 1 this also collects a warning left by the slot loop above. A later warning
      // replaces an earlier one, so only the last is kept.
      if (ierr != 0) {
        wk.saved_ierr = ierr;
        wk.saved_herr = herr;
        ierr = 0;
        herr.blank();
      }
    }

    for (int j = 1; j <= nc; ++j) {
      const ModelCode& code = wk.effective_code[j];
      // Its zero targets are already stored as offsets, so no state search is needed.
      if (code == "NA") continue;
      const bool keep_targets = mode == 2 && nc > 1 && is_other(code);
      component_offsets(j, code, keep_targets, x0, ierr, herr, failed, failed_herr);
    }
    // ierr holds only the outcome of the last component here, so an earlier failure has to be put
    // back from its own pair.
    if (failed != 0) {
      ierr = failed;
      herr = failed_herr;
    }
  }
  if (mode == 2) {
    int mix_ierr = 0;
    ErrorText mix_herr;
    if (!mixture_correction(hrf, x0, call, mix_ierr, mix_herr)) {
      ierr = mix_ierr;
      herr = mix_herr;
      return;
    }
    // Error 119 of a component takes precedence over the result of the mixture search.
    if (failed == 0) {
      ierr = mix_ierr;
      herr = mix_herr;
    }
  }

  // A failed state leaves offsets that no repeated call may take from the cache.
  cache.refstate_done = ierr > 0 ? 0 : 1;
  r.last_reference_code = hrf;
  cache.refstate_ixflag = mode;
  if (is_other(hrf)) cache.refstate_user_values = {h0, s0, t0, p0};
  if (mode == 2) std::copy(x0, x0 + nc, cache.refstate_composition.begin());
  if (ierr == 0 && wk.saved_ierr != 0) {
    ierr = wk.saved_ierr;
    herr = wk.saved_herr;
  }
}

}  // namespace vapron
