// Small pieces shared by the saturation routines: compositions of 1..nc places, the model
// switch that the AGA8 model needs, the remembered last call and message building.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/fixed_text.h"
#include "platform/fortran_format.h"
#include "properties/eos/api.h"
#include "properties/eos/property_frame.h"
#include "properties/saturation/saturation_cache.h"
#include "properties/setup/api.h"
#include "properties/storage.h"

namespace vapron::saturation {

using Composition = std::array<double, kMaxComponents>;

inline int component_count() { return std::clamp(component_selection.nc, 0, kMaxComponents); }

// 1 at slot i, 0 elsewhere (all zero for i outside 1..20).
inline Composition unit_composition(int i) {
  Composition x{};
  if (i >= 1 && i <= kMaxComponents) x[static_cast<std::size_t>(i - 1)] = 1.0;
  return x;
}

inline void copy_composition(const double* from, double* to) {
  std::copy(from, from + component_count(), to);
}

// A slot of an ancillary or phase-boundary table holds an equation of its own.
inline bool has_equation(const ModelCodeTable& table, int slot) {
  const ModelCode& c = table.code[slot];
  return !c.is_blank() && c != KDV;
}

inline bool is_water(int slot) { return component_cas_numbers.cas_number[slot] == "7732-18-5"; }

// The critical point of a composition with the error pair of its estimate.
struct CriticalPoint {
  double t = 0.0, p = 0.0, d = 0.0;
  int ierr = 0;
  ErrorText herr;
};

inline CriticalPoint critical_point(const double* x) {
  CriticalPoint c;
  CRITICAL_PARAMETERS(x, c.t, c.p, c.d, c.ierr, c.herr);
  return c;
}

// The highest-temperature (MAXT) or highest-pressure (MAXP) point of the traced envelope of
// x; known is false when no envelope gives it.
struct EnvelopeExtreme {
  double t = 0.0, p = 0.0, d = 0.0;
  bool known = false;
};

inline EnvelopeExtreme envelope_extreme(decltype(&MAXT) routine, const double* x) {
  EnvelopeExtreme e;
  int ierr = 0;
  ErrorText herr;
  routine(x, e.t, e.p, e.d, ierr, herr);
  e.known = ierr == 0;
  return e;
}

// The saturation iterations run the AGA8 model as the multi-fluid model; the code is set back
// when the call ends, whichever way it ends.
class AgaModelSwitch {
 public:
  AgaModelSwitch() : switched_(eos_model_codes.heos == "AGA") {
    if (switched_) eos_model_codes.heos.assign("HMX");
  }
  ~AgaModelSwitch() { restore(); }
  AgaModelSwitch(const AgaModelSwitch&) = delete;
  AgaModelSwitch& operator=(const AgaModelSwitch&) = delete;

  // True when the code had been switched (and is now back).
  bool restore() {
    if (!switched_) return false;
    eos_model_codes.heos.assign("AGA");
    switched_ = false;
    return true;
  }

 private:
  bool switched_;
};

// Keeps the messages of inner calls off the console while it lives.
class QuietMessages {
 public:
  QuietMessages() : saved_(error_print_switch) { error_print_switch = 0; }
  ~QuietMessages() { error_print_switch = saved_; }
  QuietMessages(const QuietMessages&) = delete;
  QuietMessages& operator=(const QuietMessages&) = delete;

 private:
  int saved_;
};

// Whether the remembered call answers this one: same key (temperature or pressure), phase
// flag and pure component and, for a mixture, the same composition.
inline bool answers(const SaturationCacheEntry& e, double key, double stored_key, int kph,
                    int pure_index, const double* x) {
  if (!(std::abs(key - stored_key) < 1e-9) || kph != e.kph || pure_index != e.pure_index)
    return false;
  if (pure_index != 0) return true;
  for (int k = 0; k < component_count(); ++k)
    if (!(std::abs(x[k] - e.z[static_cast<std::size_t>(k)]) <= 1e-9)) return false;
  return true;
}

// The state of a successful call; a pure fluid keeps its unit composition in all three.
inline void remember(SaturationCacheEntry& e, double t, double p, double dl, double dv, int kph,
                     int pure_index, const double* x, const double* xl, const double* xv) {
  e.t = t;
  e.p = p;
  e.dl = dl;
  e.dv = dv;
  e.kph = kph;
  e.pure_index = pure_index;
  const int n = component_count();
  for (int k = 0; k < n; ++k) {
    const std::size_t s = static_cast<std::size_t>(k);
    const double unit = k + 1 == pure_index ? 1.0 : 0.0;
    e.z[s] = pure_index != 0 ? unit : x[k];
    e.x[s] = pure_index != 0 ? unit : xl[k];
    e.y[s] = pure_index != 0 ? unit : xv[k];
  }
}

inline void recall(const SaturationCacheEntry& e, double* xl, double* xv) {
  std::copy(e.x.begin(), e.x.begin() + component_count(), xl);
  std::copy(e.y.begin(), e.y.begin() + component_count(), xv);
}

// The vapour density on a sublimation line at (t, p): the ideal gas, refined by the density
// solver. False, with the ideal-gas density and the solver's error, when the solver fails.
inline bool vapour_on_line(double t, double p, const double* x, double& dv, int& ierr,
                           ErrorText& herr) {
  if (!(t > 0.0)) return true;
  SET_MIXTURE_GAS_CONSTANT(x);
  const double ideal = p / (current_gas_constant.r * t);
  dv = ideal;
  if (!(dv < 1e10)) return true;
  TPRHO(t, p, x, 2, 1, dv, ierr, herr);
  if (ierr == 0) return true;
  dv = ideal;
  return false;
}

// A state on the melting or sublimation line, once the line routine has given t and p with its
// error pair: the density of the fluid phase, the liquid from the triple-point liquid density
// of slot 1, the vapour from the ideal gas (with_state false: the routine gave no state).
// False with the density solver's error when it fails; else the line routine's error pair.
inline bool state_on_line(bool melting, bool with_state, double t, double p, const double* x,
                          double& dl, double& dv, int line_ierr, const ErrorText& line_herr,
                          int& ierr, ErrorText& herr) {
  if (melting) {
    dl = component_constants.triple_point_liquid_density[1];
    if (with_state) {
      TPRHO(t, p, x, 1, 1, dl, ierr, herr);
      if (ierr != 0) return false;
    }
  } else if (with_state && !vapour_on_line(t, p, x, dv, ierr, herr)) {
    return false;
  }
  ierr = line_ierr;
  herr = line_herr;
  return true;
}

// The Gibbs energy at (t, d) less a term of t alone, and the Helmholtz energy likewise (p the
// pressure at (t, d)): differences between two densities of one temperature are exact, and
// the ideal-gas integrals and reference offsets do not enter them.
inline double gibbs_at_temperature(double t, double d, const double* x) {
  double ar = 0.0, gd = 0.0;
  RESIDUAL_HELMHOLTZ_GIBBS_TDX(t, d, x, ar, gd);
  return gd;
}
inline double helmholtz_at_temperature(double t, double d, double p, const double* x) {
  const double g = gibbs_at_temperature(t, d, x);
  return g - p / d + current_gas_constant.r * t;
}

// Gibbs energy, enthalpy and entropy of density d1 less those of d2 at one temperature, from
// the residual parts and the density term of the ideal gas: the terms of T alone cancel, so
// neither the ideal-gas integrals nor the reference offsets enter.
struct PhaseDifference {
  double g = 0.0, h = 0.0, s = 0.0;
};

// The residual G, H and S of RESIDUAL_PROPERTIES_TDX at (t, d), from only the pairs they take.
struct ResidualGhs {
  double g = 0.0, h = 0.0, s = 0.0;
};

inline ResidualGhs residual_ghs(double t, double d, const double* x) {
  if (!(t > 0.0)) return {};
  const frame::State st = frame::begin(t, d, x, frame::BwrUse::none);
  const frame::Derivatives a = frame::residual(st, {{0, 0}, {0, 1}, {1, 0}});
  const double rt = st.r * t;
  return {rt * (a(0, 0) + a(0, 1)), rt * (a(1, 0) + a(0, 1)), st.r * (a(1, 0) - a(0, 0))};
}

// The same from the residual parts p1 and p2 at d1 and d2.
inline PhaseDifference phase_difference(double t, double d1, double d2, const ResidualGhs& p1,
                                        const ResidualGhs& p2) {
  const double r = current_gas_constant.r;
  const double ln_ratio = std::log(d1 / d2);
  return {p1.g - p2.g + r * t * ln_ratio, p1.h - p2.h, p1.s - p2.s - r * ln_ratio};
}

inline PhaseDifference phase_difference(double t, double d1, double d2, const double* x) {
  const ResidualGhs p1 = residual_ghs(t, d1, x);
  const ResidualGhs p2 = residual_ghs(t, d2, x);
  return phase_difference(t, d1, d2, p1, p2);
}


// The first n characters of a message field, blanks included, as the messages quote them.
// SATT and SATP as the flashes use them to place a state below the triple point of a pure
// fluid: there the saturation state of kph 1 and 2 is the vapour on the sublimation line, with
// Dl = 0, where SATT and SATP refuse the call (no liquid coexists). Such a state is not
// remembered for a later call.
void satt_with_sublimation(double t, const double* x, int kph, double& p, double& dl,
                           double& dv, double* xl, double* xv, int& ierr, ErrorText& herr);
void satp_with_sublimation(double p, const double* x, int kph, double& t, double& dl,
                           double& dv, double* xl, double* xv, int& ierr, ErrorText& herr);

inline std::string head(const ErrorText& t, std::size_t n) {
  return std::string(t.full().substr(0, std::min(n, ErrorText::size())));
}

// "[SATT error 122] liquid density iteration in saturation routine did not converge for
// pressure iteration  7; " and the first `width` characters of the inner message.
inline std::string density_failure_text(std::string_view tag, std::string_view phase,
                                        std::string_view variable, int iteration,
                                        const ErrorText& inner, std::size_t width) {
  return std::string(tag) + " " + std::string(phase) +
         " density iteration in saturation routine did not converge for " +
         std::string(variable) + " iteration" + fortran::i3(iteration) + "; " +
         head(inner, width);
}

// A built message: the text with its closing NUL, through the tidy.
inline void report(int number, const std::string& text, int& ierr, ErrorText& herr) {
  ierr = number;
  herr.assign(text + '\0');
  ERROR_MESSAGE_TIDY(ierr, herr);
}

// The same without the tidy, for the messages that quote an inner message as it stands.
inline void report_untidied(int number, const std::string& text, int& ierr, ErrorText& herr) {
  ierr = number;
  herr.assign(text + '\0');
}

}  // namespace vapron::saturation
