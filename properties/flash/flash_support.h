// Small pieces shared by the flash families.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/fixed_text.h"
#include "properties/eos/api.h"
#include "properties/eos/property_frame.h"
#include "properties/flash/api.h"
#include "properties/setup/input_checks.h"
#include "properties/storage.h"

namespace vapron {

// The two letters naming a flash's input pair ("PH", "TD", "SE", ...); only they are compared.
using FlashCode = FixedText<2>;

// The head of a general flash's messages: "[PHFLSH", "[DSFLSH", ...
inline std::string flash_tag(const FlashCode& code) {
  return "[" + std::string(code.full()) + "FLSH";
}

// What the letter of a pair names (T, P, D, H, S, E or Q), as a quantity that must be finite:
// its sign and limits are the routines' own to test.
inline checks::Quantity finite_value(char letter, double v, int code) {
  switch (letter) {
    case 'T':
      return checks::temperature(v, code, checks::Need::finite);
    case 'P':
      return checks::pressure(v, code, checks::Need::finite);
    case 'D':
      return checks::density(v, code, checks::Need::finite);
    case 'Q':
      return checks::quality(v, code);
    case 'H':
      return checks::enthalpy(v, code);
    case 'S':
      return checks::entropy(v, code);
    case 'E':
      return checks::energy(v, code);
    default:
      return checks::number("value", "value", v, code);
  }
}

// "PHFLSH" of the pair "PH", as a name for the checks' messages; no text is built.
class FlashName {
 public:
  explicit FlashName(const FlashCode& code) : chars_{code[0], code[1], 'F', 'L', 'S', 'H'} {}
  std::string_view view() const { return {chars_.data(), chars_.size()}; }

 private:
  std::array<char, 6> chars_;
};

// The given pair of a general flash ("PH": P with code a, h with code b) and the composition
// (its range-check code 8), finite; signs and limits are the range check's, and a result
// without matter is refused on the way out.
inline bool flash_inputs_accepted(const FlashCode& code, double a, int code_a, double b,
                                  int code_b, const double* z, int& ierr, ErrorText& herr) {
  return checks::accept(FlashName(code).view(),
                        {finite_value(code[0], a, code_a), finite_value(code[1], b, code_b)}, z,
                        8, ierr, herr);
}

// The end of a general flash: a success or warning whose state is not a physical one becomes
// error `number`. Two-phase markers of cv, cp and w are finite; Dl and Dv of a single phase
// may be 0.
inline void check_flash_state(std::string_view routine, int number, double t, double p,
                              double d, double dl, double dv, double q, double e, double h,
                              double s, double cv, double cp, double w, int& ierr,
                              ErrorText& herr) {
  using checks::Need;
  // The usual state passes on one test: a sum of finite numbers is finite only if each is.
  if (std::isfinite(t + p + d + dl + dv + q + e + h + s + cv + cp + w) && t > 0.0 && d > 0.0 &&
      dl >= 0.0 && dv >= 0.0)
    return;
  checks::physical(
      routine, number,
      {checks::temperature(t), checks::pressure(p, 0, Need::finite), checks::density(d),
       checks::density(dl, 0, Need::not_negative), checks::density(dv, 0, Need::not_negative),
       checks::quality(q), checks::energy(e), checks::enthalpy(h), checks::entropy(s),
       checks::number("cv", "cv", cv), checks::number("cp", "cp", cp),
       checks::number("speed of sound", "w", w)},
      ierr, herr);
}

// The end of a two-phase core: both phases with matter at a temperature and pressure.
inline void check_two_phase_state(std::string_view routine, int number, double t, double p,
                                  double dl, double dv, double q, int& ierr, ErrorText& herr) {
  checks::physical(routine, number,
                   {checks::temperature(t), checks::pressure(p), checks::density(dl),
                    checks::density(dv), checks::quality(q)},
                   ierr, herr);
}

// The property set of one phase at (t, d, x).
struct PhaseProperties {
  double p = 0.0, e = 0.0, h = 0.0, s = 0.0, cv = 0.0, cp = 0.0, w = 0.0;
};

inline PhaseProperties phase_properties(double t, double d, const double* x) {
  PhaseProperties r;
  double hjt = 0.0;
  PROPERTIES_TDX(t, d, x, r.p, r.e, r.h, r.s, r.cv, r.cp, r.w, hjt);
  return r;
}

// e, h and s of one phase at (t, d, x) from one evaluation of the model, as PROPERTIES_TDX
// gives them; p, cv, cp and w are left 0. A two-phase mix needs no more.
inline PhaseProperties caloric_properties(double t, double d, const double* x) {
  PhaseProperties r;
  frame::State st = frame::start(t, d, x);
  if (!(t > 0.0)) return r;
  frame::select_branch(st);
  if (frame::closed_forms(st)) {
    const PhaseProperties all = phase_properties(t, d, x);
    r.e = all.e;
    r.h = all.h;
    r.s = all.s;
    return r;
  }
  const frame::Offsets off = frame::offsets(st);
  const frame::Derivatives a = frame::residual(st, {{0, 0}, {0, 1}, {1, 0}});
  const frame::Derivatives i = frame::ideal(st, {{0, 0}, {1, 0}}, frame::floor_at_1e40(d));
  r.e = frame::internal_energy(st, a, i, off);
  r.h = frame::enthalpy(st, a, r.e);
  r.s = frame::entropy(st, a, i, off);
  return r;
}

// A two-phase state of molar vapour fraction u from the caloric properties l and v of its
// phases of densities dl and dv: the density from the mixed volumes, e, h and s mixed, and cv,
// cp and w, which a two-phase state has not, set to the marker of the calling family.
inline void mix_phases(const PhaseProperties& l, const PhaseProperties& v, double dl, double dv,
                       double u, double marker, double& d, double& e, double& h, double& s,
                       double& cv, double& cp, double& w) {
  d = 1.0 / ((1.0 - u) / dl + u / dv);
  e = (1.0 - u) * l.e + u * v.e;
  h = (1.0 - u) * l.h + u * v.h;
  s = (1.0 - u) * l.s + u * v.s;
  cv = cp = w = marker;
}

// The same from the phases (t, dl, x) and (t, dv, y).
inline void mix_two_phase_properties(double t, double dl, double dv, const double* x,
                                     const double* y, double u, double marker, double& d,
                                     double& e, double& h, double& s, double& cv, double& cp,
                                     double& w) {
  mix_phases(caloric_properties(t, dl, x), caloric_properties(t, dv, y), dl, dv, u, marker, d, e,
             h, s, cv, cp, w);
}

// The property of a code's second letter at (t, d, x): enthalpy (H), entropy (S) or internal
// energy (E).
inline double caloric_value(char letter, double t, double d, const double* x) {
  double v = 0.0;
  if (letter == 'H')
    ENTHALPY_TDX(t, d, x, v);
  else if (letter == 'S')
    ENTROPY_TDX(t, d, x, v);
  else
    INTERNAL_ENERGY_TDX(t, d, x, v);
  return v;
}

// TWO_PHASE_FLASH at a given temperature or pressure, the quality on the basis kq: the given
// variable and its bubble and dew values go in private copies, so that only the other variable
// comes back.
inline void two_phase_at_temperature(const FlashCode& code, double t, double value,
                                     const double* z, int kq, int ksat, double& pbub,
                                     double& pdew, double& dlbub, double& dvdew, double* ybub,
                                     double* xdew, double& p, double& dl, double& dv, double* x,
                                     double* y, double& q, int& ierr, ErrorText& herr) {
  double tbub = t, tdew = t, t_out = t;
  TWO_PHASE_FLASH(t, value, z, kq, ksat, code, tbub, tdew, pbub, pdew, dlbub, dvdew, ybub, xdew,
                  t_out, p, dl, dv, x, y, q, ierr, herr);
}
inline void two_phase_at_pressure(const FlashCode& code, double p, double value,
                                  const double* z, int kq, int ksat, double& tbub, double& tdew,
                                  double& dlbub, double& dvdew, double* ybub, double* xdew,
                                  double& t, double& dl, double& dv, double* x, double* y,
                                  double& q, int& ierr, ErrorText& herr) {
  double pbub = p, pdew = p, p_out = p;
  TWO_PHASE_FLASH(p, value, z, kq, ksat, code, tbub, tdew, pbub, pdew, dlbub, dvdew, ybub, xdew,
                  t, p_out, dl, dv, x, y, q, ierr, herr);
}

// Whether slot icomp (0 for a mixture) holds a pseudo-pure fluid, whose bubble and dew points
// differ.
inline bool pseudo_pure_fluid(int icomp) {
  return special_mixture_flags->pseudo_pure[static_cast<std::size_t>(icomp)] != 0;
}

// The phases of a flash before its state is known: the unit composition of the component
// that z stands for, else z itself (places 1..nc).
inline void bulk_phase_compositions(const double* z, double* x, double* y) {
  const int icomp = PURE_COMPONENT_INDEX(z);
  const int n = std::clamp(component_selection.nc, 0, kMaxComponents);
  for (int k = 0; k < n; ++k) x[k] = y[k] = icomp != 0 ? (k + 1 == icomp ? 1.0 : 0.0) : z[k];
}

// The quality code of a single-phase state from its place against the critical point: 999
// supercritical, -998 liquid, 998 vapour; at_critical_density where the subcritical density
// is exactly the critical one.
inline double single_phase_quality(double t, double p, double d, double tc, double pc,
                                   double dc, double at_critical_density) {
  if (p > pc) return t > tc ? 999.0 : -998.0;
  if (t > tc) return 998.0;
  if (d > dc) return -998.0;
  if (d < dc) return 998.0;
  return at_critical_density;
}

// The outputs of a two-phase split, held by reference: the phase densities and compositions,
// the vapour fraction and the error pair.
class PhaseSplitOutputs {
 protected:
  PhaseSplitOutputs(double& dl, double& dv, double* x, double* y, double& q, int& ierr,
                    ErrorText& herr)
      : dl_(dl), dv_(dv), x_(x), y_(y), q_(q), ierr_(ierr), herr_(herr) {}

  double& dl_;
  double& dv_;
  double* x_;
  double* y_;
  double& q_;
  int& ierr_;
  ErrorText& herr_;
};

// The outputs that the general flashes share, held by reference, with the steps that every one
// of them takes on them.
class FlashOutputs : protected PhaseSplitOutputs {
 protected:
  FlashOutputs(double& dl, double& dv, double* x, double* y, double& q, double& e, double& h,
               double& s, double& cv, double& cp, double& w, int& ierr, ErrorText& herr)
      : PhaseSplitOutputs(dl, dv, x, y, q, ierr, herr), e_(e), h_(h), s_(s), cv_(cv), cp_(cp),
        w_(w) {}

  // A blank error pair, no densities and no properties yet.
  void clear() {
    ierr_ = 0;
    herr_.blank();
    dl_ = dv_ = e_ = h_ = s_ = cv_ = cp_ = w_ = 0.0;
  }

  // A core that failed ends the flash with its error pair and the quality 999.
  void fail(int number, const ErrorText& text) {
    q_ = 999.0;
    ierr_ = number;
    herr_ = text;
  }

  // e, h, s, cv, cp and w of one phase.
  void set_properties(const PhaseProperties& r) {
    e_ = r.e;
    h_ = r.h;
    s_ = r.s;
    cv_ = r.cv;
    cp_ = r.cp;
    w_ = r.w;
  }

  // The single phase (t, d, z): both phase densities d, the properties; returns the pressure.
  double single_phase_properties(double t, double d, const double* z) {
    dl_ = dv_ = d;
    const PhaseProperties r = phase_properties(t, d, z);
    set_properties(r);
    return r.p;
  }

  // The two-phase state of molar vapour fraction u from the phases held; d receives its
  // overall density.
  void two_phase_properties(double t, double u, double marker, double& d) {
    mix_two_phase_properties(t, dl_, dv_, x_, y_, u, marker, d, e_, h_, s_, cv_, cp_, w_);
  }
  // The same from the caloric properties of the phases held, found already.
  void two_phase_properties(const PhaseProperties& l, const PhaseProperties& v, double u,
                            double marker, double& d) {
    mix_phases(l, v, dl_, dv_, u, marker, d, e_, h_, s_, cv_, cp_, w_);
  }

  double& e_;
  double& h_;
  double& s_;
  double& cv_;
  double& cp_;
  double& w_;
};

// The steps of SINGLE_PHASE_FLASH that its S-first pairs take for their nested density solve:
// the same scheme with its own iteration state, a first step without upper limit, no saturation
// fall-backs, a jump toward the vapour from a stalled liquid-like root.
void SINGLE_PHASE_FLASH_INNER(double a, double b, const double* z, int kph,
                              const FixedText<2>& code, double dmin, double dmax, double& t,
                              double& p, double& d, int& ierr, ErrorText& herr);
// The side of the saturation line that a single-phase state at a given pressure lies on, with
// the saturated state of that side at the pressure: a vapour (kph 2) at or above t and at or
// below d, a liquid (kph 1) at or below t and at or above d.
struct SaturationSide {
  int kph = 0;
  double t = 0.0, d = 0.0;
};
// The single phase of a pure fluid at pressure p and value b of letter H, S or E by Newton
// steps in (T, D) from (t, d), which carries the density instead of solving it at every step.
// True with (t, d) converged, mechanically stable and on the given side; false (t and d as
// given) when a step fails, stalls or the state leaves the side, so that the caller falls back
// to the temperature iteration.
bool PRESSURE_VALUE_NEWTON(double p, double b, char letter, const double* z,
                           const SaturationSide& side, double& t, double& d);
// The two-phase temperature of a pseudo-pure fluid (slot 1) at pressure p by a secant over its
// bubble and dew pressures, at most 20 steps, to 1e-5 kPa; t is the start on entry. The quality
// q is kept for letter 'Q', else follows from value by the lever rule ('D' density, 'H', 'S',
// 'E'); t, q, dl and dv are those of the last state evaluated. Reports nothing.
void TEMPERATURE_AT_PRESSURE_QUALITY(double& t, double p, double& q, double value, char letter,
                                     double& dl, double& dv);

}  // namespace vapron
