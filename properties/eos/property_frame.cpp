// The shared steps of the property functions of temperature, density and composition.
#include "properties/eos/property_frame.h"

#include <algorithm>
#include <cmath>

#include "platform/thread_state.h"
#include "properties/eos/api.h"
#include "properties/eos/composition_rules.h"
#include "properties/eos/ideal_gas.h"
#include "properties/eos/model_dispatch.h"

namespace vapron::frame {
namespace {

constexpr ModelCode kBwr("BWR");

// code == kBwr, character by character: every property call asks, and the compiler would
// call memcmp for the three characters.
bool is_bwr(const ModelCode& code) {
  return code[0] == kBwr[0] && code[1] == kBwr[1] && code[2] == kBwr[2];
}

// Keeps the loop in offsets within kMaxComponents, and skips it for a negative count.
int component_count() { return std::clamp(component_selection.nc, 0, kMaxComponents); }

// Needs T, tred and dred already set, with T and dred not 0. T at half of tred gives tau = 2, and
// D at half of dred gives delta = 0.5.
void reduce(State& s) {
  s.tau = s.tred / s.t;
  s.delta = s.d / s.dred;
}

// The pairs of one request as the pair routines of the models take them, and their values.
struct PairList {
  static constexpr std::size_t kMost = 16;
  // Does not check the length: a list of more than kMost pairs would run past the arrays, so the
  // caller tests the size first, as ideal does.
  explicit PairList(std::initializer_list<Pair> pairs) {
    for (const Pair& p : pairs) {
      itau[n] = p.itau;
      idel[n] = p.idel;
      ++n;
    }
  }
  void store(Derivatives& a) const {
    for (int k = 0; k < n; ++k) a.at(itau[k], idel[k]) = v[k];
  }
  // Only the first n entries are written and read.
  int itau[kMost], idel[kMost];
  double v[kMost];
  int n = 0;
};

// The thread's records that steps F3 to F5 read, found once.
struct Records {
  // References, not copies: a write to gas_constant.r in start changes the thread's own record.
  const ComponentSelection& selection;
  const ComponentConstants& constants;
  CurrentGasConstant& gas_constant;
  const ReducingParameters& reducing;
  const EosModelCodes& codes;
};

Records records() {
  return {thread_record(component_selection), thread_record(component_constants),
          thread_record(current_gas_constant), thread_record(reducing_parameters),
          thread_record(eos_model_codes)};
}

// Step F3, as MIXTURE_GAS_CONSTANT.
State start(const Records& r, double t, double d, const double* x) {
  State s;
  s.t = t;
  s.d = d;
  s.x = x;
  s.r = mixture_gas_constant(r.selection, r.constants, x);
  // begin_component takes its gas constant from this record, so a later per-component call works
  // with the composition last started here.
  r.gas_constant.r = s.r;
  return s;
}

// Settles the branch in a fixed order: the BWR test on heos comes first and uses slot 1 whatever x
// holds, then a pure composition, then the mixture. With BwrUse::none the BWR test is skipped.
// Except for the closed forms, the reducing values must be in place before reduce turns them into
// tau and delta.
void select_branch(const Records& r, State& s, BwrUse bwr) {
  const ReducingParameters& reducing = r.reducing;
  if (bwr != BwrUse::none && is_bwr(r.codes.heos)) {
    s.slot = 1;
    if (bwr == BwrUse::closed_forms) {
      s.branch = Branch::bwr_closed_forms;
      // The closed forms take T and D themselves, so tred, dred, tau and delta keep their start
      // values; at_density leaves delta alone for the same reason.
      return;
    }
    s.branch = Branch::bwr_evaluator;
    s.tred = reducing.tz[1];
    s.dred = reducing.rhoz[1];
    reduce(s);
    return;
  }
  const int pure = pure_component_index(r.selection, s.x);
  // An index of 0 means that the composition is not a single component.
  if (pure != 0) {
    s.branch = Branch::component;
    s.slot = pure;
    s.helmholtz = helmholtz_component(r.codes, pure);
    // The tables are read directly only for an index they cover; any other goes through the
    // routine.
    if (SlotArray<double>::valid(pure)) {
      s.tred = reducing.tz[pure];
      s.dred = reducing.rhoz[pure];
    } else {
      REDUCING_PARAMETERS_COMPONENT(pure, s.tred, s.dred);
    }
  } else {
    s.branch = Branch::mixture;
    // A whole-fluid model without reducing functions leaves the start values, and its
    // residual is 0 whatever they are.
    REDUCING_PARAMETERS_MIXTURE(s.x, s.tred, s.dred);
  }
  reduce(s);
}

}  // namespace

State start(double t, double d, const double* x) { return start(records(), t, d, x); }

void select_branch(State& s, BwrUse bwr) { select_branch(records(), s, bwr); }

State begin(double t, double d, const double* x, BwrUse bwr) {
  const Records r = records();
  State s = start(r, t, d, x);
  select_branch(r, s, bwr);
  return s;
}

// The branch is mixture even for a pure composition, and slot stays 0. Without store_gas_constant
// s.r also stays 0, so formulas that multiply by r give nothing useful from such a state.
State begin_dispatch(double t, double d, const double* x, bool store_gas_constant) {
  State s;
  s.t = t;
  s.d = d;
  s.x = x;
  if (store_gas_constant) MIXTURE_GAS_CONSTANT(x, s.r);
  s.branch = Branch::mixture;
  REDUCING_PARAMETERS_MIXTURE(x, s.tred, s.dred);
  reduce(s);
  return s;
}

// Leaves s.x at nullptr, which ideal and ideal_gas_cp take as the sign to work on the slot instead
// of a composition.
State begin_component(int icomp, double t, double d) {
  State s;
  s.t = t;
  s.d = d;
  const ReducingParameters& reducing = thread_record(reducing_parameters);
  s.r = thread_record(current_gas_constant).r;
  s.slot = icomp;
  const EosModelCodes& codes = thread_record(eos_model_codes);
  if (SlotArray<ModelCode>::valid(icomp) && is_bwr(codes.eos_code[icomp])) {
    s.branch = Branch::bwr_closed_forms;
    return s;
  }
  s.branch = Branch::component;
  s.helmholtz = helmholtz_component(codes, icomp);
  if (SlotArray<double>::valid(icomp)) {
    s.tred = reducing.tz[icomp];
    s.dred = reducing.rhoz[icomp];
  } else {
    // For a slot outside the tables these huge values make delta all but vanish: D = 10 gives
    // about 1e-99, while tau becomes enormous.
    s.tred = s.dred = 9.99e99;
  }
  reduce(s);
  return s;
}

Derivatives residual_by_branch(const State& s, std::initializer_list<Pair> pairs) {
  Derivatives a;
  for (const Pair& p : pairs) {
    // The reference points into the zeroed table, so a branch that assigns nothing leaves the pair
    // at 0.
    double& v = a.at(p.itau, p.idel);
    switch (s.branch) {
      case Branch::component:
        v = RESIDUAL_HELMHOLTZ_COMPONENT(s.slot, p.itau, p.idel, s.tau, s.delta);
        break;
      case Branch::mixture:
        v = RESIDUAL_HELMHOLTZ_MIXTURE(p.itau, p.idel, s.tau, s.delta, s.x);
        break;
      case Branch::bwr_evaluator:
        v = BWR_RESIDUAL_HELMHOLTZ(s.slot, p.itau, p.idel, s.tau, s.delta);
        break;
      case Branch::bwr_closed_forms:
        break;  // the closed forms have no reduced derivatives
    }
  }
  return a;
}

Derivatives ideal(const State& s, std::initializer_list<Pair> pairs, double d00) {
  Derivatives i;
  // A pure composition is its component's ideal gas: no weighting, no mixing term.
  const bool component = s.x == nullptr || s.branch == Branch::component;
  // A component request of up to 16 pairs goes to the model in one call; a longer one falls
  // through to the pair-by-pair loop below, which also serves mixtures.
  if (component && pairs.size() <= PairList::kMost) {
    PairList l(pairs);
    ideal_gas::component_pairs(s.slot, s.t, s.d, d00, l.itau, l.idel, l.n, l.v);
    l.store(i);
    return i;
  }
  for (const Pair& p : pairs) {
    // Only (0,0) contains the logarithm of the density, so it alone takes d00, which callers floor
    // above 0.
    const double d = p.itau == 0 && p.idel == 0 ? d00 : s.d;
    i.at(p.itau, p.idel) = component ? IDEAL_HELMHOLTZ_COMPONENT(s.slot, p.itau, p.idel, s.t, d)
                                     : IDEAL_HELMHOLTZ_MIXTURE(p.itau, p.idel, s.t, d, s.x);
  }
  return i;
}

Offsets offsets(const State& s) {
  const ReferenceStates& ref = reference_states;
  Offsets off;
  if (s.branch == Branch::mixture) {
    for (int i = 1; i <= component_count(); ++i) {
      // Fractions count from 0 and reference slots from 1. With x = {0.25, 0.75} and enthalpies
      // 100 and 200 the offset is 25 + 150 = 175. The other branches take their slot's values
      // whole, or 0 if the slot is not valid.
      off.h += s.x[i - 1] * ref.ref_enthalpy[i];
      off.s += s.x[i - 1] * ref.ref_entropy[i];
    }
  } else if (SlotArray<double>::valid(s.slot)) {
    off.h = ref.ref_enthalpy[s.slot];
    off.s = ref.ref_entropy[s.slot];
  }
  return off;
}

// Each bit of which triggers one model call. A quantity not asked for stays 0 without any sign of
// it, so a caller must name every field it will read.
BwrValues bwr_values(const State& s, unsigned which) {
  BwrValues b;
  const int i = s.slot;
  if (which & kPressure) b.p = BWR_PRESSURE_COMPONENT(i, s.t, s.d);
  if (which & kHelmholtz) b.ar = BWR_HELMHOLTZ_COMPONENT(i, s.t, s.d);
  if (which & kHelmholtzDt) b.at = BWR_DA_DT_COMPONENT(i, s.t, s.d);
  if (which & kHelmholtzDt2) b.att = BWR_D2A_DT2_COMPONENT(i, s.t, s.d);
  if (which & kPressureDrho) b.pd = BWR_DP_DRHO_COMPONENT(i, s.t, s.d);
  if (which & kPressureDrho2) b.pdd = BWR_D2P_DRHO2_COMPONENT(i, s.t, s.d);
  if (which & kPressureDt) b.pt = BWR_DP_DT_COMPONENT(i, s.t, s.d);
  return b;
}

double ideal_gas_cp(const State& s) {
  return s.x == nullptr ? IDEAL_GAS_CP_COMPONENT(s.slot, s.t) : IDEAL_GAS_CP_MIXTURE(s.t, s.x);
}

double ideal_gas_enthalpy_integral(const State& s) {
  return IDEAL_GAS_CP_INTEGRAL_MIXTURE(s.t, s.x);
}

// d_floor must be above 0, as it divides inside the logarithm. At T = T0 and D' = D0 both
// logarithms vanish and only the integral remains; a tenth of D0 adds r ln 10, about 2.303 r.
double bwr_ideal_entropy(const State& s, double d_floor) {
  const double t0 = reference_states.ref_temperature[s.slot];
  const double d0 = reference_states.ref_density[s.slot];
  return s.r * (std::log(d0 / d_floor) - std::log(s.t / t0)) +
         IDEAL_GAS_CP_OVER_T_INTEGRAL_MIXTURE(s.t, s.x);
}

double second_virial(const State& s) {
  double b = 0.0;
  SECOND_VIRIAL_TX(s.t, s.x, b);
  return b;
}

double second_virial_dt(const State& s) {
  double dbdt = 0.0;
  SECOND_VIRIAL_DT_TX(s.t, s.x, dbdt);
  return dbdt;
}

// The limit of joule_thomson: for small D, phi01 tends to B D, phi11 to -T (dB/dT) D, and phi02
// falls off as D^2, so the density cancels.
double zero_density_joule_thomson(const State& s, double cp) {
  return (s.t * second_virial_dt(s) - second_virial(s)) / cp;
}

double sound_speed(double w_molar, double molar_mass) {
  // The factor 1000 turns g/mol into kg/mol. W = 2000 J/mol with M = 20 g/mol gives w2 = 100000
  // and a speed of about 316 m/s.
  const double w2 = 1000.0 * w_molar / molar_mass;
  // A NaN fails the first test and an infinity the second, so both return 0, as a negative square
  // does.
  return w2 > 0.0 && std::isfinite(w2) ? std::sqrt(w2) : 0.0;
}

}  // namespace vapron::frame
