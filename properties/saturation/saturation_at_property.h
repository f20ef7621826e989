// What the saturation routines at given enthalpy, internal energy and entropy share: the
// property of a saturated state, the saturated state of one branch, the low-temperature end of
// the saturation boundary, starts from a stored phase envelope, the bracket of a root search
// and the three-point parabola of the extremum searches.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/fixed_text.h"
#include "properties/eos/api.h"
#include "properties/saturation/api.h"
#include "properties/saturation/mixture_saturation_services.h"
#include "properties/saturation/phase_envelope.h"
#include "properties/saturation/saturation_support.h"
#include "properties/setup/api.h"
#include "properties/setup/input_checks.h"
#include "properties/storage.h"

namespace vapron::saturation {

// Single-precision factors of the start temperatures.
inline constexpr double k085 = 0.8500000238418579;
inline constexpr double k095 = 0.949999988079071;
inline constexpr double k105 = 1.0499999523162842;

enum class Property { enthalpy, energy, entropy };

inline double property_at(Property kind, double t, double d, const double* x) {
  double v = 0.0;
  switch (kind) {
    case Property::enthalpy:
      ENTHALPY_TDX(t, d, x, v);
      break;
    case Property::energy:
      INTERNAL_ENERGY_TDX(t, d, x, v);
      break;
    case Property::entropy:
      ENTROPY_TDX(t, d, x, v);
      break;
  }
  return v;
}

// The lower temperature limit of the equation of state for x.
inline double lower_temperature_limit(const double* x) {
  double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
  MODEL_LIMITS(ModelCode("EOS"), x, tmin, tmax, dmax, pmax);
  return tmin;
}

// The saturated state of a root branch at t: 1 the liquid side, 2 the vapour side, 3 the
// melting line, 4 the sublimation line, -2 the dew point straight from the mixture solver. d is
// the density of the phase that carries the property: the vapour for 2, -2 and 4, else the
// liquid.
struct BranchState {
  double p = 0.0, d = 0.0;
  int ierr = 0;
};

inline BranchState branch_state(double t, const double* x, int kr) {
  BranchState s;
  double dl = 0.0, dv = 0.0;
  Composition xl{}, xv{};
  ErrorText herr;
  if (kr == -2) {
    const auto solver = mixture_saturation_services().bubble_dew_point;
    s.ierr = 1;
    if (solver != nullptr) {
      double tt = t, q = 0.0;
      solver(tt, s.p, x, -2, 0, s.d, dl, dv, xl.data(), xv.data(), q, s.ierr, herr);
    }
    return s;
  }
  SATT(t, x, kr, s.p, dl, dv, xl.data(), xv.data(), s.ierr, herr);
  s.d = kr == 2 || kr == 4 ? dv : dl;
  return s;
}

// The saturated liquid and vapour at the low-temperature end. A mixture or a pseudo-pure
// fluid takes its vapour from a dew point of its own, moved up in steps of 5 K while that
// fails below Tc. ok: every saturation call that gave a value succeeded.
struct LowEnd {
  double t_liquid = 0.0, dl = 0.0, t_vapour = 0.0, dv = 0.0;
  bool ok = false;
};

inline LowEnd low_end(double tlow, double tc, const double* x, int pure_index) {
  LowEnd e;
  e.t_liquid = e.t_vapour = tlow;
  double p = 0.0;
  Composition xl{}, xv{};
  int ierr = 0;
  ErrorText herr;
  SATT(tlow, x, 1, p, e.dl, e.dv, xl.data(), xv.data(), ierr, herr);
  e.ok = ierr <= 0;
  const bool own_dew_point =
      pure_index == 0 ||
      special_mixture_flags->pseudo_pure[static_cast<std::size_t>(pure_index)] == 1;
  if (!own_dew_point) return e;
  double dl = 0.0;
  SATT(e.t_vapour, x, 2, p, dl, e.dv, xl.data(), xv.data(), ierr, herr);
  while (ierr > 0 && e.t_vapour < tc) {
    e.t_vapour += 5.0;
    SATT(e.t_vapour, x, 2, p, dl, e.dv, xl.data(), xv.data(), ierr, herr);
  }
  e.ok = e.ok && ierr <= 0;
  return e;
}

// One root of the routines at given enthalpy, energy or entropy: its phase code, temperature,
// pressure and density; all zero in a slot without a root.
struct SaturationRoot {
  int k = 0;
  double t = 0.0, p = 0.0, d = 0.0;
};

inline void put_root(const SaturationRoot& r, int& k, double& t, double& p, double& d) {
  k = r.k;
  t = r.t;
  p = r.p;
  d = r.d;
}

// A root returned (phase code k not 0) is a state with matter.
inline void check_root(std::string_view routine, int number, int k, double t, double p, double d,
                       int& ierr, ErrorText& herr) {
  if (k == 0) return;
  checks::physical(routine, number,
                   {checks::temperature(t), checks::pressure(p), checks::density(d)}, ierr, herr);
}

// ---- the stored phase envelope ----------------------------------------------------------------

inline bool envelope_stored() {
  const MixtureSaturationServices& m = mixture_saturation_services();
  return phase_envelope_table.envelope_ready != 0 && m.envelope_value != nullptr &&
         m.envelope_root != nullptr;
}

// The spline columns of the envelope: temperature, bulk enthalpy, bulk entropy.
inline int envelope_temperature_column() { return component_count() + 1; }
inline int envelope_enthalpy_column() { return component_count() + 4; }
inline int envelope_entropy_column() { return component_count() + 5; }

// SPLNVAL and SPLNROOT; ok is false when the envelope reports an error.
inline double envelope_value(int column, int mode, double d, bool& ok) {
  double v = 0.0;
  int ierr = 0;
  ErrorText herr;
  mixture_saturation_services().envelope_value(column, mode, d, v, ierr, herr);
  ok = ierr == 0;
  return v;
}
inline double envelope_root(int column, int mode, double target, double start, bool& ok) {
  double d = start;
  int ierr = 0;
  ErrorText herr;
  mixture_saturation_services().envelope_root(column, mode, target, d, ierr, herr);
  ok = ierr == 0;
  return d;
}

// The saturation state of the envelope whose bulk property in `column` equals target (searched
// from the density start), solved by the mixture solver at the envelope's temperature. kph is
// 1 (bubble point) when the envelope density is at least Dc, else -2 (the dew point on the
// dense side of the maximum-temperature point, of density dm) or 2; force_kph, when not 0,
// replaces that choice. A dew point (2) is asked dew_shift kelvin lower. d is the bulk
// density; ok tells whether the envelope and the solver both answered.
struct EnvelopeStart {
  double t = 0.0, d = 0.0;
  int kph = 0;
  bool ok = false;
};

inline EnvelopeStart envelope_start(int column, double target, double start, double dc, double dm,
                                    double dew_shift, int force_kph, const double* x) {
  EnvelopeStart e;
  bool root_ok = false, value_ok = false;
  e.d = envelope_root(column, 0, target, start, root_ok);
  e.t = envelope_value(envelope_temperature_column(), 0, e.d, value_ok);
  e.kph = force_kph != 0 ? force_kph : e.d >= dc ? 1 : (e.d > dm && dm != 0.0) ? -2 : 2;
  if (force_kph == 0 && e.kph == 2) e.t -= dew_shift;
  double p = 0.0, dl = 0.0, dv = 0.0, q = 0.0;
  Composition xl{}, xv{};
  int ierr = 1;
  ErrorText herr;
  if (const auto solver = mixture_saturation_services().bubble_dew_point; solver != nullptr)
    solver(e.t, p, x, e.kph, 0, e.d, dl, dv, xl.data(), xv.data(), q, ierr, herr);
  e.ok = root_ok && value_ok && ierr == 0;
  return e;
}

// ---- root bracket -------------------------------------------------------------------------

struct BracketEnd {
  bool known = false;
  double t = 0.0, f = 0.0;
};

// The temperatures at which the residual was last seen negative and positive.
struct Bracket {
  BracketEnd negative, positive;

  BracketEnd& side(double f) { return f < 0.0 ? negative : positive; }
  void take(double t, double f) { side(f) = {true, t, f}; }
  // Only a residual nearer zero than the end's own moves it.
  void take_if_nearer(double t, double f) {
    BracketEnd& e = side(f);
    if (!e.known || std::abs(f) < std::abs(e.f)) e = {true, t, f};
  }
  bool both() const { return negative.known && positive.known; }
  double low() const { return std::min(negative.t, positive.t); }
  double high() const { return std::max(negative.t, positive.t); }
  double middle() const { return 0.5 * (negative.t + positive.t); }
};

// The secant through (t1, f1) and (t2, f2); `previous` when the residuals do not differ.
inline double secant_step(double t1, double f1, double t2, double f2, double previous) {
  return std::abs(f2 - f1) > 1e-20 ? t2 - (t2 - t1) * f2 / (f2 - f1) : previous;
}

// ---- extremum searches ----------------------------------------------------------------------

// Three points of a property along a saturation line, t[0] > t[1] > t[2].
struct ParabolaPoints {
  std::array<double, 3> t{}, f{};

  double slope() const { return (f[1] - f[0]) / (t[1] - t[0]); }
  // The temperature of the vertex of the parabola through the points; not finite when they
  // lie on a line.
  double vertex() const {
    const double z = slope();
    const double u = ((f[2] - f[1]) / (t[2] - t[1]) - z) / (t[2] - t[0]);
    return 0.5 * (t[0] + t[1]) - z / (2.0 * u);
  }

  enum class Replaced { below, above, upper, lower };

  // Takes the new point in, keeping the order: one beyond an end pushes the far end out, one
  // inside replaces the end of its half.
  Replaced insert(double tn, double fn) {
    if (tn < t[2]) {
      t = {t[1], t[2], tn};
      f = {f[1], f[2], fn};
      return Replaced::below;
    }
    if (tn > t[0]) {
      t = {tn, t[0], t[1]};
      f = {fn, f[0], f[1]};
      return Replaced::above;
    }
    const std::size_t k = tn > t[1] ? 0 : 2;
    t[k] = tn;
    f[k] = fn;
    return k == 0 ? Replaced::upper : Replaced::lower;
  }
};

// One vertex step of an extremum search: the property fn at the vertex tn of the points
// replaces one of them. Were that the whole rule, a far point that is never replaced would
// hold the vertex off the extremum; so when the values have stopped changing (last_change
// below 1e-5, from the second vertex on) while the slope between the upper two points stays
// off zero, the points are drawn in about tn and evaluated again. Returns the change of the
// value against `previous`, which it then replaces.
template <class Evaluate>
double take_vertex(ParabolaPoints& pts, double tn, double fn, int vertex, double& previous,
                   double& last_change, Evaluate&& evaluate) {
  const double z = pts.slope();
  const ParabolaPoints::Replaced replaced = pts.insert(tn, fn);
  const double change = std::abs(previous - fn);
  previous = fn;
  const bool drawn_in =
      replaced == ParabolaPoints::Replaced::upper || replaced == ParabolaPoints::Replaced::lower;
  if (change > 1e-9 && drawn_in && vertex >= 2 && std::abs(z) > 1e-5 && last_change < 1e-5) {
    if (replaced == ParabolaPoints::Replaced::upper)
      pts.t[2] = 0.5 * (pts.t[2] + tn);
    else
      pts.t[0] = 0.5 * (pts.t[0] + tn);
    pts.t[1] = 0.5 * (tn + pts.t[1]);
    for (std::size_t k = 0; k < 3; ++k) pts.f[k] = evaluate(pts.t[k]);
  }
  last_change = change;
  return change;
}

// The property along one line at t: the vapour of the dew line (kph 2) or the liquid of the
// melting line (kph 3). ok tells whether the saturation call succeeded.
inline double line_property(Property kind, double t, const double* x, int kph, bool& ok) {
  const BranchState s = branch_state(t, x, kph);
  ok = s.ierr <= 0;
  return property_at(kind, t, s.d, x);
}

}  // namespace vapron::saturation
