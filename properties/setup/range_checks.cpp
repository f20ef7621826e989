// Whether a state lies inside the validity range of the models of a composition or of one
// component. Callers in every subsystem rely on the exact limits, codes and message texts.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/fortran_format.h"
#include "properties/eos/api.h"
#include "properties/setup/api.h"
#include "properties/setup/phase_boundary_services.h"
#include "properties/storage.h"

namespace vapron {
namespace {

using fortran::g12_5;

constexpr double kEps = 1e-10;
constexpr double kNoLimit = 9.99e99;
constexpr double kNoMeltingLimit = 1e15;
constexpr int kLineNotAvailable = 1;  // MELTK error 1
constexpr double kTinyPressure = 1e-20;
constexpr double kPressureMargin = 1e-8;
constexpr double kWaterLowestMeltingTemperature = 251.165;  // ice Ih, ice III and liquid
constexpr std::string_view kWaterCas = "7732-18-5";
constexpr std::string_view kParahydrogenCas = "1333-74-0p";

struct Limits {
  double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
};

enum class Key { eos, trp, stn, tcx, eta };

// The key as CHECK_LIMITS reads it; the component check has no "TRP" row.
Key key_of(const ModelCode& htyp, bool component) {
  if (htyp == "EOS") return Key::eos;  // nearly every call
  const auto is = [&](std::string_view upper, std::string_view lower) {
    return htyp == upper || htyp == lower;
  };
  if (is("TRP", "trp")) return component ? Key::eos : Key::trp;
  if (is("STN", "stn")) return Key::stn;
  if (is("TCX", "tcx")) return Key::tcx;
  if (is("ETA", "eta")) return Key::eta;
  return Key::eos;
}

int component_count() { return std::clamp(component_selection.nc, 0, kMaxComponents); }

bool is_water(int s) { return component_cas_numbers.cas_number[s] == kWaterCas; }

// A transport model's limits; a slot whose model is extended corresponding states takes that
// model's limits where the composition check asks for it.
Limits transport_limits(const ModelLimits& own, const ModelCodeTable& codes, int s,
                        bool ecs_substitution) {
  const ModelLimits& l =
      ecs_substitution && codes.code[s] == "ECS" ? ecs_transport_limits : own;
  return {l.tmin[s], l.tmax[s], l.dmax[s], l.pmax[s]};
}

Limits slot_limits(Key key, int s, bool ecs_substitution) {
  const ComponentConstants& cc = component_constants;
  switch (key) {
    case Key::eos:
      break;
    case Key::trp: {
      const double liquid = cc.triple_point_liquid_density[s];
      return {cc.tmeos[s], cc.txeos[s], liquid > 0.1 ? liquid : cc.deos[s], cc.peos[s]};
    }
    case Key::stn:
      return {surface_tension_limits.tmin[s], surface_tension_limits.tmax[s], kNoLimit,
              kNoLimit};
    case Key::tcx:
      return transport_limits(conductivity_limits, conductivity_codes, s, ecs_substitution);
    case Key::eta:
      return transport_limits(viscosity_limits, viscosity_codes, s, ecs_substitution);
  }
  return {cc.tmeos[s], cc.txeos[s], cc.deos[s], cc.peos[s]};
}

Limits component_of_composition(Key key, int s) {
  Limits l = slot_limits(key, s, true);
  if (l.tmin == 0.0) l.tmin = 1e-10;
  return l;
}

// The solid-liquid boundary of ammonia-water, X the ammonia mole fraction.
double ammonia_water_tmin(double x) {
  if (x < 0.33367)
    return 273.16 * (1.0 - 0.3439823 * x - 1.3274271 * x * x - 274.973 * std::pow(x, 7));
  if (x < 0.58396) return 193.549 * (1.0 - 4.987368 * (x - 0.5) * (x - 0.5));
  if (x < 0.81473) {
    const double y = x - 2.0 / 3.0;
    return 194.38 * (1.0 - 4.886151 * y * y + 10.37298 * y * y * y);
  }
  const double y = 1.0 - x;
  return 195.495 * (1.0 - 0.323998 * y - 15.8756 * std::pow(y, 4));
}

struct CompositionLimits {
  Limits limits;
  int pure = 0;       // the pure component x stands for, or 0
  double tred = 0.0;  // the mixture's reducing temperature
};

CompositionLimits composition_limits(Key key, const double* x) {
  CompositionLimits result;
  result.pure = PURE_COMPONENT_INDEX(x);
  Limits& l = result.limits;
  if (result.pure != 0) {
    l = component_of_composition(key, result.pure);
    if (l.tmin > kWaterLowestMeltingTemperature && is_water(result.pure))
      l.tmin = kWaterLowestMeltingTemperature;
    return result;
  }
  double st = 0.0, su = 0.0, sd = 0.0;
  for (int i = 1; i <= component_count(); ++i) {
    const Limits c = component_of_composition(key, i);
    const double xi = x[i - 1];
    const double tz = reducing_parameters.tz[i];
    const double rhoz = reducing_parameters.rhoz[i];
    if (c.tmin > 0.0) st += xi * tz / c.tmin;
    if (c.tmax > 0.0) su += xi * tz / c.tmax;
    if (rhoz > 0.0) sd += xi * c.dmax / rhoz;
    l.pmax += xi * c.pmax;
  }
  double dred = 0.0;
  REDUCING_PARAMETERS_MIXTURE(x, result.tred, dred);
  if (st <= 0.0) st = 100.0;
  if (su <= 0.0) su = 300.0;
  l.dmax = sd * dred;
  l.tmax = result.tred / su;
  l.tmin = result.tred / st;
  if (l.tmin > 10.0) l.tmin -= 5.0;
  if (l.tmin < 0.0) l.tmin = 100.0;
  if (l.tmax < 0.0) l.tmax = 300.0;
  const int ammonia = special_mixture_flags->ammonia_water_order;
  if (ammonia == 1 || ammonia == 2) l.tmin = ammonia_water_tmin(x[ammonia - 1]);
  return result;
}

void give(const Limits& l, double& tmin, double& tmax, double& dmax, double& pmax) {
  tmin = l.tmin;
  tmax = l.tmax;
  dmax = l.dmax;
  pmax = l.pmax;
}

// ---- the phase-boundary lines -----------------------------------------------------------------

// The melting or sublimation line of a composition (x) or of one slot.
class BoundaryLine {
 public:
  enum class Kind { melting, sublimation };
  BoundaryLine(Kind kind, const double* x) : kind_(kind), x_(x) {}
  BoundaryLine(Kind kind, int icomp) : kind_(kind), icomp_(icomp) {}

  bool available() const {
    const PhaseBoundaryServices& s = phase_boundary_services();
    if (x_ != nullptr)
      return kind_ == Kind::melting ? s.melting_pressure_mixture != nullptr
                                    : s.sublimation_pressure_mixture != nullptr;
    return kind_ == Kind::melting ? s.melting_pressure_component != nullptr
                                  : s.sublimation_pressure_component != nullptr;
  }

  // The line's pressure at t; ierr non-zero when it has none there. Only when available().
  void pressure(double t, double& p, int& ierr, ErrorText& herr) const {
    const PhaseBoundaryServices& s = phase_boundary_services();
    p = 0.0;
    ierr = 0;
    herr.blank();
    if (x_ != nullptr) {
      (kind_ == Kind::melting ? s.melting_pressure_mixture
                              : s.sublimation_pressure_mixture)(t, x_, p, ierr, herr);
    } else {
      (kind_ == Kind::melting ? s.melting_pressure_component
                              : s.sublimation_pressure_component)(icomp_, t, p, ierr, herr);
    }
  }

  // True when p lies on the vapour side of the sublimation line at t (never when the line is
  // not known there).
  bool vapour_below(double t, double p) const {
    if (!available()) return false;
    double psub = 0.0;
    int ierr = 0;
    ErrorText herr;
    pressure(t, psub, ierr, herr);
    return ierr == 0 && p <= kEps + psub;
  }

 private:
  Kind kind_;
  const double* x_ = nullptr;
  int icomp_ = 0;
};

// The melting pressure against which the pressure is tested, and the evaluation's error pair,
// which is the result when no range is violated.
struct MeltingLimit {
  double pmelt = kNoMeltingLimit;
  int ierr = 0;
  ErrorText herr;

  void evaluate(const BoundaryLine& line, double t) {
    if (!line.available()) return;
    line.pressure(t, pmelt, ierr, herr);
    // Error 1 with no pressure is a fluid without a melting line: no test, and no failure.
    if (ierr == kLineNotAvailable && pmelt == 0.0) {
      ierr = 0;
      herr.blank();
    }
  }
};

// ---- findings and their message ---------------------------------------------------------------

struct Finding {
  int code = 0;  // signed: negative for a warning
  std::string text;
  void set(int c, std::string t) {
    code = c;
    text = std::move(t);
  }
};

struct Findings {
  Finding temperature, density, pressure, composition;

  bool any() const {
    return temperature.code != 0 || density.code != 0 || pressure.code != 0 ||
           composition.code != 0;
  }

  // Out of line: its message is built only where a finding is.
  [[gnu::noinline]] void report(int& ierr, ErrorText& herr) const {
    std::string message = "one or more inputs are out of range: ";
    int sum = 0;
    bool error = false;
    for (const Finding* f : {&temperature, &density, &pressure, &composition}) {
      message += f->code != 0 ? f->text : " ";
      sum += std::abs(f->code);
      error = error || f->code > 0;
    }
    ierr = error ? sum : -sum;
    herr.assign(message + '\0');
    ERROR_MESSAGE_TIDY(ierr, herr);
  }
};

std::string kelvin(double t) { return g12_5(t) + " K"; }
std::string megapascal(double p_kpa) { return g12_5(p_kpa / 1000.0) + " MPa"; }
std::string mol_per_litre(double d) { return g12_5(d) + " mol/L"; }

void low_temperature(Findings& f, Key key, double t, double tmin) {
  f.temperature.set(key == Key::stn ? -1 : 1, " temperature below lower limit, T =" +
                                                  kelvin(t) + ", Tmin =" + kelvin(tmin) + ";");
}

// A finding's text, "<head><value>[<limit head><limit>];", built out of line: the tests
// that call it run in every iteration and mostly find nothing.
[[gnu::noinline]] void set_finding(Finding& f, int code, std::string_view head,
                                   std::string (*shown)(double), double value,
                                   std::string_view limit_head = {}, double limit = 0.0) {
  std::string text = std::string(head) + shown(value);
  if (!limit_head.empty()) text += std::string(limit_head) + shown(limit);
  f.set(code, text + ";");
}

// Only reached when the lower test did not apply.
void high_temperature(Findings& f, double t, double tmax) {
  if (t > 1.5 * tmax)
    set_finding(f.temperature, 1, " temperature > 1.5 x upper limit, T =", kelvin, t, ", Tmax =",
                tmax);
  else if (t > tmax)
    set_finding(f.temperature, -1, " temperature above upper limit, T =", kelvin, t, ", Tmax =",
                tmax);
}

// A state below the lower limit that lies under the sublimation line is a vapour, and valid.
bool below_lower_limit_reported(double p, double psub, int sub_ierr) {
  return sub_ierr != 0 || p > kEps + psub || p < kTinyPressure;
}

void density_tests(Findings& f, double d, double dmax) {
  if (d < 0.0)
    set_finding(f.density, 2, " density < 0, D =", mol_per_litre, d);
  else if (d > dmax)
    set_finding(f.density, 2, " density > upper limit, D =", mol_per_litre, d, ", Dmax =", dmax);
}

void pressure_tests(Findings& f, double p, double pmax, bool above_limit_is_error,
                    double pmelt) {
  if (p < 0.0)
    set_finding(f.pressure, 4, " pressure < 0, P =", megapascal, p);
  else if (p > 2.0 * pmax)
    set_finding(f.pressure, 4, " pressure > 2 x upper limit, P =", megapascal, p, ", Pmax =",
                pmax);
  else if (p > pmax + kPressureMargin)
    set_finding(f.pressure, above_limit_is_error ? 4 : -4, " pressure above upper limit, P =",
                megapascal, p, ", Pmax =", pmax);
  if (0.9995 * p > pmelt && std::abs(pmelt) > kTinyPressure)
    set_finding(f.pressure, 16, " pressure > melting pressure, P =", megapascal, p,
                ", Pmelt =", pmelt);
}

// Water below its triple point is solid on the solid side of its ice lines, unless the state
// is a vapour under the sublimation line; `margin` widens the liquid range between the lines.
[[gnu::noinline]] void water_solid_test(Findings& f, int s, double t, double p, double margin,
                                        const BoundaryLine& sublimation) {
  const auto ice_lines = phase_boundary_services().water_ice_melting_pressure;
  if (!is_water(s) || !(std::abs(p) > kTinyPressure) || ice_lines == nullptr) return;
  double p_high = 0.0, p_ih = 0.0;
  ice_lines(t, p_high, p_ih);
  const bool ice_side = margin * p_ih > p || p > p_high / margin;
  if (ice_side && !sublimation.vapour_below(t, p))
    f.temperature.set(16, " inputs are within the solid phase;");
}

// Below the triple point of slot s (no temperature finding yet, t > 0).
void triple_point_tests(Findings& f, int s, double t, double p, double margin,
                        const BoundaryLine& sublimation) {
  const double ttp = component_constants.ttpn[s];
  if (!(t < ttp - kEps)) return;
  set_finding(f.temperature, -16, " temperature less than triple point, T=", kelvin, t,
              ", Ttrp=", ttp);
  water_solid_test(f, s, t, p, margin, sublimation);
}

std::string fraction(double v) { return fortran::format_f(v, 13, 10); }

// NaN passes every comparison below: it is reported by itself, with the code of its kind. The
// text is built only then: the checks run inside every iteration.
template <class Shown>
bool not_a_number(Finding& f, double v, int code, std::string_view what, Shown shown) {
  if (!std::isnan(v)) return false;
  f.set(code, " " + std::string(what) + " is not a number, " + shown() + ";");
  return true;
}

// The last place of the message: no separator after it.
bool composition_not_a_number(Findings& f, const double* x) {
  for (int i = 0; i < component_count(); ++i) {
    if (!std::isnan(x[i])) continue;
    f.composition.set(8, " composition is not a number, X(" + fortran::i3(i + 1) +
                             ") =" + g12_5(x[i]));
    return true;
  }
  return false;
}

void composition_tests(Findings& f, const double* x) {
  const int n = component_count();
  double sum = 0.0;
  bool out = false;
  for (int i = 0; i < n; ++i) {
    sum += x[i];
    out = out || x[i] < -1e-10 || x[i] > 1.0000000001;
  }
  if (!out && sum >= 0.999999 && sum <= 1.000001) return;
  std::string text = " composition(s) out of range, Xsum =" + fraction(sum) + " mol frac, X(i) =";
  for (int i = 0; i < std::min(n, 5); ++i) text += fraction(x[i]);
  f.composition.set(8, std::move(text));
}

// 25 K below the limit are allowed for a mixture of components far apart in critical
// temperature (5 K when the mixture is cold); none otherwise.
double mixture_allowance(double tred) {
  const int n = component_count();
  const SlotArray<double>& tc = component_constants.tcrit;
  bool far_apart = false;
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) far_apart = far_apart || std::abs(tc[i] - tc[j]) > 50.0;
  if (!far_apart) return 0.0;
  return tred < 200.0 ? 5.0 : 25.0;
}

// The result: the findings, else the failure of the melting-line evaluation, else success.
void conclude(const Findings& f, const MeltingLimit& melting, int& ierr, ErrorText& herr) {
  if (f.any()) {
    f.report(ierr, herr);
  } else if (melting.ierr != 0) {
    ierr = melting.ierr;
    herr = melting.herr;
  }
}

}  // namespace

void MODEL_LIMITS(const ModelCode& htyp, const double* x, double& tmin, double& tmax,
                  double& dmax, double& pmax) {
  give(composition_limits(key_of(htyp, false), x).limits, tmin, tmax, dmax, pmax);
}

void CHECK_LIMITS(const ModelCode& htyp, double t, double d, double p, const double* x,
                  double& tmin, double& tmax, double& dmax, double& pmax, int& ierr,
                  ErrorText& herr) {
  ierr = 0;
  herr.blank();
  const Key key = key_of(htyp, false);
  const CompositionLimits c = composition_limits(key, x);
  const Limits& l = c.limits;
  give(l, tmin, tmax, dmax, pmax);
  const BoundaryLine sublimation(BoundaryLine::Kind::sublimation, x);
  MeltingLimit melting;
  if (std::abs(p) > kEps && t > 0.0)
    melting.evaluate(BoundaryLine(BoundaryLine::Kind::melting, x), t);

  Findings f;
  if (!composition_not_a_number(f, x) && c.pure == 0) composition_tests(f, x);

  if (not_a_number(f.temperature, t, 1, "temperature", [&] { return "T =" + kelvin(t); })) {
    // no further temperature test
  } else if (t < l.tmin - kEps && std::abs(t + 1.0) > 1e-15) {
    double psub = 0.0;
    int sub_ierr = 0;
    double allowance = 0.0;
    if (c.pure != 0) {
      if (t < component_constants.ttpn[c.pure]) {
        sub_ierr = 1;  // no sublimation line: the limit stands
        if (sublimation.available()) sublimation.pressure(t, psub, sub_ierr, herr);
      }
    } else {
      allowance = mixture_allowance(c.tred);
    }
    if (below_lower_limit_reported(p, psub, sub_ierr) &&
        (c.pure != 0 || t < l.tmin - allowance))
      low_temperature(f, key, t, l.tmin);
  } else {
    high_temperature(f, t, l.tmax);
  }
  if (!not_a_number(f.density, d, 2, "density", [&] { return "D =" + mol_per_litre(d); }))
    density_tests(f, d, l.dmax);
  if (!not_a_number(f.pressure, p, 4, "pressure", [&] { return "P =" + megapascal(p); }))
    pressure_tests(f, p, l.pmax, false, melting.pmelt);
  if (c.pure != 0 && f.temperature.code == 0 && t > 0.0)
    triple_point_tests(f, c.pure, t, p, 0.9999, sublimation);
  conclude(f, melting, ierr, herr);
}

void CHECK_LIMITS_COMPONENT(const ModelCode& htyp, int icomp, double t, double d, double p,
                            double& tmin, double& tmax, double& dmax, double& pmax, int& ierr,
                            ErrorText& herr) {
  ierr = 0;
  herr.blank();
  tmin = tmax = dmax = pmax = 0.0;
  if (!SlotArray<double>::valid(icomp)) return;
  const Key key = key_of(htyp, true);
  const Limits l = slot_limits(key, icomp, false);
  give(l, tmin, tmax, dmax, pmax);
  const BoundaryLine sublimation(BoundaryLine::Kind::sublimation, icomp);
  MeltingLimit melting;
  melting.pmelt = 0.0;
  const double liquid = component_constants.triple_point_liquid_density[icomp];
  if ((htyp == "EOS" || htyp == "eos") && (d > liquid || std::abs(d) < 1e-10) && t > l.tmin &&
      std::abs(p) > 1e-10)
    melting.evaluate(BoundaryLine(BoundaryLine::Kind::melting, icomp), t);

  Findings f;
  if (not_a_number(f.temperature, t, 1, "temperature", [&] { return "T =" + kelvin(t); })) {
    // no further temperature test
  } else if (t < l.tmin - kEps && std::abs(t) > 1e-20) {
    double psub = 0.0;
    int sub_ierr = 0;
    if (icomp != 0) {
      sub_ierr = 1;
      if (sublimation.available()) sublimation.pressure(t, psub, sub_ierr, herr);
    }
    if (below_lower_limit_reported(p, psub, sub_ierr)) low_temperature(f, key, t, l.tmin);
  } else {
    high_temperature(f, t, l.tmax);
  }
  if (!not_a_number(f.density, d, 2, "density", [&] { return "D =" + mol_per_litre(d); }))
    density_tests(f, d, l.dmax);
  const bool parahydrogen = component_cas_numbers.cas_number[icomp] == kParahydrogenCas;
  if (!not_a_number(f.pressure, p, 4, "pressure", [&] { return "P =" + megapascal(p); }))
    pressure_tests(f, p, l.pmax, parahydrogen, melting.pmelt);
  if (f.temperature.code == 0 && t > 0.0) triple_point_tests(f, icomp, t, p, 1.0, sublimation);
  conclude(f, melting, ierr, herr);
}

}  // namespace vapron
