// The steps that every property function of temperature, density and composition shares: the
// gas constant of the composition, the model branch (the BWR closed forms of slot 1, or the
// reduced residual derivatives of a component or of the mixture), the ideal-gas part, the
// reference offsets and the zero-density forms. The formulas in the reduced derivatives that
// several functions use live here once.
#pragma once

#include <cmath>
#include <initializer_list>

#include "properties/eos/model_dispatch.h"
#include "properties/storage.h"

namespace vapron::frame {

// At or below this density (mol/L) the zero-density forms replace the full ones.
inline constexpr double kZeroDensity = 1e-8;
// Marker of an output that has no value.
inline constexpr double kNotAvailable = NotAvailableValues::nth(9);  // -9999990
// Marker of a derivative without a finite zero-density value, and of a division that has none.
inline constexpr double kNoZeroDensityValue = NotAvailableValues::nth(6);  // -9999960

// Where the model quantities come from.
enum class Branch {
  bwr_closed_forms,  // BWR_*_COMPONENT of `slot`
  bwr_evaluator,     // BWR_RESIDUAL_HELMHOLTZ of slot 1
  component,         // RESIDUAL_HELMHOLTZ_COMPONENT of `slot`
  mixture,           // RESIDUAL_HELMHOLTZ_MIXTURE of x
};

// What a function does when heos is "BWR".
enum class BwrUse { closed_forms, evaluator, none };

struct State {
  double t = 0.0, d = 0.0;
  const double* x = nullptr;  // nullptr for the per-component functions
  double r = 0.0;             // gas constant in effect
  Branch branch = Branch::mixture;
  int slot = 0;  // the component of the BWR and component branches
  bool helmholtz = false;  // a component branch whose slot has the Helmholtz evaluator
  double tred = 1.0, dred = 1.0, tau = 0.0, delta = 0.0;
};

// Step F3: the gas constant of x, stored before any model is called.
State start(double t, double d, const double* x);
// Steps F4 and F5 for a state from start (T > 0).
void select_branch(State& s, BwrUse bwr = BwrUse::closed_forms);
// start and select_branch together.
State begin(double t, double d, const double* x, BwrUse bwr = BwrUse::closed_forms);
// A state from begin at another density: as begin(s.t, d, s.x) gives it, since nothing of the
// branch depends on the density.
inline State at_density(State s, double d) {
  s.d = d;
  if (s.branch != Branch::bwr_closed_forms) s.delta = d / s.dred;
  return s;
}
// Every composition through REDUCING_PARAMETERS_MIXTURE and RESIDUAL_HELMHOLTZ_MIXTURE (which
// route a pure composition to its component model); the gas constant is stored only when asked.
State begin_dispatch(double t, double d, const double* x, bool store_gas_constant);
// Slot icomp alone, with the gas constant in effect (nothing stored): its BWR closed forms when
// its eos_code is "BWR", its residual evaluator otherwise.
State begin_component(int icomp, double t, double d);

inline bool closed_forms(const State& s) { return s.branch == Branch::bwr_closed_forms; }

// ---- reduced derivatives --------------------------------------------------------------------

struct Pair {
  int itau, idel;
};

// phi_ij = tau^i delta^j d^(i+j) alpha / d tau^i d delta^j of the pairs asked for; 0 elsewhere.
class Derivatives {
 public:
  double operator()(int itau, int idel) const { return v_[itau][idel]; }
  double& at(int itau, int idel) { return v_[itau][idel]; }

 private:
  double v_[4][4] = {};
};

// The residual pairs of the state's model, each evaluated once, in the order given.
Derivatives residual_by_branch(const State& s, std::initializer_list<Pair> pairs);
// The same. Inline, so that the pairs of a component, mostly constants at the call, reach its
// model with one dispatch and come back without a loop over a copied list.
[[gnu::always_inline]] inline Derivatives residual(const State& s,
                                                   std::initializer_list<Pair> pairs) {
  constexpr std::size_t kMost = 16;
  if (s.branch != Branch::component || pairs.size() > kMost) return residual_by_branch(s, pairs);
  int itau[kMost], idel[kMost], cells[kMost];
  double v[kMost];
  unsigned set = 0u;
  int n = 0;
#pragma GCC unroll 16
  for (const Pair& p : pairs) {
    itau[n] = p.itau;
    idel[n] = p.idel;
    cells[n] = feq::cell_of(p.itau, p.idel);
    set |= feq::delta_factor_set(cells[n]);
    ++n;
  }
  residual_component_pairs(s.slot, s.helmholtz, s.tau, s.delta, itau, idel, cells, set, n, v);
  Derivatives a;
#pragma GCC unroll 16
  for (int k = 0; k < n; ++k) a.at(itau[k], idel[k]) = v[k];
  return a;
}
// The ideal-gas pairs; (0,0) at density d00, the others at the state's density.
Derivatives ideal(const State& s, std::initializer_list<Pair> pairs, double d00);

// Y = 1 + 2 phi01 + phi02, so that (dP/dD)_T = r T Y.
inline double y_factor(const Derivatives& a) { return 1.0 + 2.0 * a(0, 1) + a(0, 2); }
// V = 1 + phi01 - phi11, so that (dP/dT)_D = r D V.
inline double v_factor(const Derivatives& a) { return 1.0 + a(0, 1) - a(1, 1); }
// K = 2 phi01 + 4 phi02 + phi03, so that (d2P/dD2)_T = r T K / D.
inline double k_factor(const Derivatives& a) { return 2.0 * a(0, 1) + 4.0 * a(0, 2) + a(0, 3); }
// W = 1 + 2 phi01 + phi02 - 2 phi11 - phi12, so that d2P/dT dD = r W.
inline double w_factor(const Derivatives& a) {
  return 1.0 + 2.0 * a(0, 1) + a(0, 2) - 2.0 * a(1, 1) - a(1, 2);
}

// ---- reference offsets ----------------------------------------------------------------------

// Step F7: what energies and entropies lose (Helmholtz and Gibbs energy lose h - T s).
struct Offsets {
  double h = 0.0, s = 0.0;
  double a(double t) const { return h - t * s; }
};
Offsets offsets(const State& s);

// ---- Helmholtz-branch formulas (a residual, i ideal-gas derivatives) -----------------------

inline double pressure(const State& s, const Derivatives& a) {
  return s.d * s.r * s.t * (1.0 + a(0, 1));
}
inline double internal_energy(const State& s, const Derivatives& a, const Derivatives& i,
                              const Offsets& off) {
  return s.r * s.t * (i(1, 0) + a(1, 0)) - off.h;
}
// h from e: the pressure term r T (1 + phi01) added.
inline double enthalpy(const State& s, const Derivatives& a, double e) {
  return s.r * s.t * (1.0 + a(0, 1)) + e;
}
inline double entropy(const State& s, const Derivatives& a, const Derivatives& i,
                      const Offsets& off) {
  return s.r * (i(1, 0) + a(1, 0) - i(0, 0) - a(0, 0)) - off.s;
}
inline double isochoric_heat_capacity(const State& s, const Derivatives& a, const Derivatives& i) {
  return -s.r * (i(2, 0) + a(2, 0));
}
inline double isobaric_heat_capacity(const State& s, const Derivatives& a, double cv) {
  const double v = v_factor(a);
  return cv + s.r * v * v / y_factor(a);
}
inline double helmholtz_energy(const State& s, const Derivatives& a, const Derivatives& i,
                               const Offsets& off) {
  return s.r * s.t * (i(0, 0) + a(0, 0)) - off.a(s.t);
}
// -(phi01 + phi11 + phi02) / (D cp Y): the Joule-Thomson coefficient above zero density.
inline double joule_thomson(const State& s, const Derivatives& a, double cp) {
  return -(a(0, 1) + a(1, 1) + a(0, 2)) / (s.d * cp * y_factor(a));
}

// The residual Gibbs energy of RESIDUAL_HELMHOLTZ_GIBBS_TDX from the pairs (0, 0) and (0, 1)
// of a Helmholtz branch state.
inline double residual_gibbs(const State& s, double a00, double a01) {
  const double ar = s.r * s.t * a00;
  return s.d > 0.0 ? ar + s.r * s.t * a01 + s.r * s.t * std::log(s.d) : kNoZeroDensityValue;
}

// PRESSURE_TDX and RESIDUAL_HELMHOLTZ_GIBBS_TDX of a state from begin (T > 0), for callers that
// keep a frame.
double pressure_of(const State& s);
void residual_helmholtz_gibbs(const State& s, double& ar, double& gd);

// ---- BWR branch -----------------------------------------------------------------------------

// The closed forms of the branch's slot at the state; only those asked for are evaluated.
struct BwrValues {
  double p = 0.0;    // kPa
  double ar = 0.0;   // residual Helmholtz energy, J/mol
  double at = 0.0;   // dA_r/dT
  double att = 0.0;  // d2A_r/dT2
  double pd = 0.0;   // dP/dD
  double pdd = 0.0;  // d2P/dD2
  double pt = 0.0;   // dP/dT
};
enum BwrQuantity : unsigned {
  kPressure = 1u << 0,
  kHelmholtz = 1u << 1,
  kHelmholtzDt = 1u << 2,
  kHelmholtzDt2 = 1u << 3,
  kPressureDrho = 1u << 4,
  kPressureDrho2 = 1u << 5,
  kPressureDt = 1u << 6,
};
BwrValues bwr_values(const State& s, unsigned which);

// Ideal-gas heat capacity of the state's composition (of its slot for a component state).
double ideal_gas_cp(const State& s);
// The integral of cp0 dT (J/mol) from the reference temperatures.
double ideal_gas_enthalpy_integral(const State& s);

// e = A_r - T A_T - r T + I_h - h_off.
inline double bwr_internal_energy(const State& s, const BwrValues& b, double ih,
                                  const Offsets& off) {
  return b.ar - s.t * b.at - s.r * s.t + ih - off.h;
}
// The ideal-gas entropy r (ln(D0/D') - ln(T/T0)) + I_s, D' the floored density, T0 and D0
// the reference state of the slot.
double bwr_ideal_entropy(const State& s, double d_floor);
inline double bwr_entropy(const State& s, const BwrValues& b, double d_floor, const Offsets& off) {
  return bwr_ideal_entropy(s, d_floor) - b.at - off.s;
}
inline double bwr_isochoric_heat_capacity(const State& s, const BwrValues& b, double cp0) {
  return cp0 - s.r - s.t * b.att;
}
// cp = cv + T P_T^2 / (D^2 P_D), above zero density.
inline double bwr_isobaric_heat_capacity(const State& s, const BwrValues& b, double cv) {
  return cv + s.t * b.pt * b.pt / (s.d * s.d * b.pd);
}
inline double bwr_joule_thomson(const State& s, const BwrValues& b, double cp) {
  return ((b.pt * s.t / s.d) / b.pd - 1.0) / (s.d * cp);
}

// ---- zero density and shared results --------------------------------------------------------

// B (L/mol) and dB/dT of the state's temperature and composition, as the virial routines give
// them (they store the same gas constant again).
double second_virial(const State& s);
double second_virial_dt(const State& s);
// (T dB/dT - B) / cp, the Joule-Thomson coefficient at zero density.
double zero_density_joule_thomson(const State& s, double cp);

// Speed of sound (m/s) from W = w^2 M / 1000 (J/mol) and the molar mass M (g/mol); 0 where
// W / M gives no positive finite square.
double sound_speed(double w_molar, double molar_mass);

// The floors of the density in the logarithm of the ideal-gas part.
inline double floor_at_1e40(double d) { return d > 1e-40 ? d : 1e-40; }
inline double floor_to_1e20(double d) { return d < 1e-40 ? 1e-20 : d; }

}  // namespace vapron::frame
