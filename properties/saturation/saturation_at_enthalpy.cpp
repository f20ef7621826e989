// SATH and SATE: the saturation states whose enthalpy (or internal energy) is a given value, on
// the liquid side, on the vapour side (two roots between the critical value and the maximum of
// the dew-line enthalpy), or for a pure fluid on the melting or sublimation line;
// SATURATED_VAPOUR_ENTHALPY_MAXIMUM: that maximum.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/fortran_format.h"
#include "properties/eos/api.h"
#include "properties/saturation/api.h"
#include "properties/saturation/saturation_at_property.h"
#include "properties/saturation/saturation_cache.h"
#include "properties/saturation/saturation_support.h"
#include "properties/setup/input_checks.h"
#include "properties/storage.h"

namespace vapron {
namespace {

using fortran::g12_5;
using saturation::Bracket;
using saturation::ParabolaPoints;
using saturation::Property;

constexpr double kWaterTriplePoint = 273.16;
constexpr double kUnset = 1e-15;  // a saved value below this is not known yet
constexpr int kMaximumIterations = 50;

// The routine's name and words in its messages.
struct Naming {
  const char* tag;     // "SATH"
  const char* symbol;  // "h"
  const char* word;    // "enthalpy"
};
constexpr Naming kEnthalpyNames{"SATH", "h", "enthalpy"};
constexpr Naming kEnergyNames{"SATE", "e", "energy"};

Property property_of_mode(bool energy) { return energy ? Property::energy : Property::enthalpy; }

// The saved maximum of the dew-line enthalpy (or energy).
struct SavedMaximum {
  double& value;
  double& temperature;
};
SavedMaximum saved_maximum(bool energy) {
  SaturationCallCache& c = *saturation_call_cache;
  return energy ? SavedMaximum{c.sath_emax, c.sath_emax_temperature}
                : SavedMaximum{c.sath_hmax, c.sath_hmax_temperature};
}

// The low end of the saturation boundary: water's triple point, else the equation's limit.
double boundary_low_end(const double* x) {
  const int i = PURE_COMPONENT_INDEX(x);
  return i != 0 && saturation::is_water(i) ? kWaterTriplePoint
                                           : saturation::lower_temperature_limit(x);
}

struct Maximum {
  double value = 0.0, t = 0.0;
};

// The maximum of the property along the dew line by parabola steps through three points. It
// is saved for the fluid only when the saturation call of its last vertex succeeded.
Maximum dew_line_maximum(bool energy, const double* x, double tc, double dc, double tmin) {
  const Property kind = property_of_mode(energy);
  const saturation::EnvelopeExtreme top = saturation::envelope_extreme(MAXT, x);
  bool ok = true, vertex_ok = false;
  double step = tc / 10.0, t1 = tc - step;
  if (saturation::envelope_stored()) {
    bool root_ok = false, value_ok = false;
    const double d =
        saturation::envelope_root(saturation::envelope_enthalpy_column(), 1, 0.0, dc, root_ok);
    t1 =
        saturation::envelope_value(saturation::envelope_temperature_column(), 0, d, value_ok) + 1.0;
    step = 1.0;
  }
  ParabolaPoints pts;
  auto place = [&](double top_t) {
    for (std::size_t k = 0; k < 3; ++k) {
      pts.t[k] = top_t - static_cast<double>(k) * step;
      pts.f[k] = saturation::line_property(kind, pts.t[k], x, 2, ok);
    }
  };
  place(t1);
  // Still rising at the top point: the maximum lies above it.
  if (pts.f[0] > pts.f[1] && pts.f[1] > pts.f[2]) place(tc - tc / 100.0);

  const double limit = component_selection.nc == 1 || top.d == 0.0 ? tc : top.t;
  Maximum m;
  double previous = 0.0, last_change = 1.0;
  auto evaluate = [&](double t) { return saturation::line_property(kind, t, x, 2, ok); };
  for (int vertex = 1; vertex <= kMaximumIterations; ++vertex) {
    double v = pts.vertex();
    if (!std::isfinite(v)) break;
    if (v > limit) v = 0.5 * (limit + pts.t[0]);
    const double tn = v < tmin ? 0.5 * (pts.t[0] + tmin) : v;
    const double fn = evaluate(tn);
    m = {fn, tn};
    vertex_ok = ok;
    if (saturation::take_vertex(pts, tn, fn, vertex, previous, last_change, evaluate) <= 1e-9)
      break;
  }
  if (vertex_ok) {
    const SavedMaximum saved = saved_maximum(energy);
    saved.value = m.value;
    saved.temperature = m.t;
  }
  return m;
}

using Root = saturation::SaturationRoot;

class SaturationAtEnthalpy {
 public:
  SaturationAtEnthalpy(double h, const double* x, int kph, const Naming& names, int& ierr,
                       ErrorText& herr)
      : h_(h), x_(x), kph_(kph), names_(names), ierr_(ierr), herr_(herr) {}

  int nroot = 0;
  Root roots[2];

  void run() {
    saturation_call_cache->saturation_nested = 0;
    ierr_ = 0;
    herr_.blank();
    energy_ = special_mixture_flags->energy_switch != 0;
    kind_ = property_of_mode(energy_);
    i_ = PURE_COMPONENT_INDEX(x_);
    pure_ = i_ != 0;
    dm_ = saturation::envelope_extreme(MAXT, x_).d;
    const saturation::CriticalPoint c = saturation::critical_point(x_);
    if (c.ierr > 0) {
      report(160, std::string("[") + names_.tag + " error 160] " + saturation::head(c.herr, 237));
      return;
    }
    tc_ = c.t;
    dc_ = c.d;
    tmin_ = boundary_low_end(x_);
    low_end_values();
    hc_ = saturation::property_at(kind_, tc_, dc_, x_);
    const SavedMaximum saved = saved_maximum(energy_);
    if (std::abs(saved.value) < kUnset) {
      const Maximum m = dew_line_maximum(energy_, x_, tc_, dc_, tmin_);
      hmax_ = m.value;
      tx_ = m.t;
    } else {
      hmax_ = saved.value;
      tx_ = saved.temperature;
    }

    int kr = kph_ == 3 && pure_ ? 3 : kph_ == 4 && pure_ ? 4 : h_ < hc_ ? 1 : 2;
    if (!in_range(kr)) return;
    limit_ = pure_ ? 30 : 20;
    tolerance_ = 1e-6;

    // First root: from the critical point, or from the ends of the melting and sublimation
    // lines at the low end.
    double tref = tc_, f0 = hc_ - h_;
    if (kr == 3) {
      tref = tmin_;
      f0 = hl_ - h_;
    } else if (kr == 4) {
      tref = tmin_;
      f0 = hv_ - h_;
    }
    bool from_envelope = false;
    if ((kr == 1 || kr == 2) && saturation::envelope_stored() && !energy_) {
      const saturation::EnvelopeStart e = saturation::envelope_start(
          saturation::envelope_enthalpy_column(), h_, dc_, dc_, dm_, 0.0, 0, x_);
      tref = e.t;
      f0 = saturation::property_at(kind_, e.t, e.d, x_) - h_;
      if (e.kph == -2) kr = -2;
      from_envelope = true;
    }
    search_and_store(0, kr, tref, f0, from_envelope);

    // Second root: the vapour side below the temperature of the maximum.
    if (!(hv_ < h_ && h_ < hmax_ && (kph_ == 0 || kph_ == 2))) return;
    tref = tmin_;
    f0 = hv_ - h_;
    from_envelope = false;
    if (saturation::envelope_stored() && !energy_) {
      const saturation::EnvelopeStart e = saturation::envelope_start(
          saturation::envelope_enthalpy_column(), h_, 0.01, dc_, dm_, 0.0, 2, x_);
      tref = e.t;
      f0 = saturation::property_at(kind_, e.t, e.d, x_) - h_;
      from_envelope = true;
    }
    // A failure of the first root stays in the error pair unless this one fails too.
    search_and_store(1, 2, tref, f0, from_envelope);
  }

 private:
  // The saturated liquid and vapour property at the low end, computed once per fluid.
  void low_end_values() {
    SaturationCallCache& c = *saturation_call_cache;
    double& liquid = energy_ ? c.sath_liquid_e_low : c.sath_liquid_h_low;
    if (std::abs(liquid) < kUnset) {
      const saturation::LowEnd e = saturation::low_end(tmin_, tc_, x_, i_);
      const double hl = saturation::property_at(Property::enthalpy, e.t_liquid, e.dl, x_);
      const double el = saturation::property_at(Property::energy, e.t_liquid, e.dl, x_);
      const double hv = saturation::property_at(Property::enthalpy, e.t_vapour, e.dv, x_);
      const double ev = saturation::property_at(Property::energy, e.t_vapour, e.dv, x_);
      // Values of a failed saturation call serve this call only.
      if (e.ok) {
        c.sath_liquid_h_low = hl;
        c.sath_liquid_e_low = el;
        c.sath_vapour_h_low = hv;
        c.sath_vapour_e_low = ev;
      }
      hl_ = energy_ ? el : hl;
      hv_ = energy_ ? ev : hv;
      return;
    }
    hl_ = liquid;
    hv_ = energy_ ? c.sath_vapour_e_low : c.sath_vapour_h_low;
  }

  std::string value_text(double v) const { return g12_5(v) + " J/mol"; }

  bool in_range(int kr) {
    const std::string given = std::string("; ") + names_.symbol + " =" + value_text(h_);
    const std::string head = std::string("[") + names_.tag + " error  ";
    if (kr == 4 && h_ > hv_) {
      report(8, head + "8] " + names_.word + " greater than triple point value" + given +
                    ", max =" + value_text(hv_));
      return false;
    }
    if (h_ < hl_ && kr != 4) {
      report(2, head + "2] " + names_.word + " below triple-point value" + given +
                    ", min =" + value_text(hl_));
      return false;
    }
    if (h_ > hmax_ && kr != 3) {
      report(4, head + "4] " + names_.word + " greater than maximum value" + given +
                    ", max =" + value_text(hmax_));
      return false;
    }
    return true;
  }

  // One root pass; the root (zeros when it failed) is returned when kph asks for its phase.
  void search_and_store(int pass, int kr, double tref, double f0, bool from_envelope) {
    Root r{std::abs(kr)};
    if (!search(kr, tref, f0, from_envelope, r)) {
      r.t = r.p = r.d = 0.0;
      if (ierr_ == 161)
        report(162, std::string("[") + names_.tag +
                        " error 162] iteration for saturation state did not converge for both "
                        "roots; " +
                        names_.symbol + " =" + value_text(h_));
      else
        report(161, std::string("[") + names_.tag +
                        " error 161] iteration for saturation state did not converge for " +
                        names_.symbol + " =" + value_text(h_) +
                        "; root = " + fortran::format_i(nroot + 1, 1));
    }
    if (kph_ == std::abs(kr) || kph_ == 0) {
      ++nroot;
      roots[pass] = r;
    }
  }

  // Secant steps on the temperature, held inside the bracket of the residuals seen so far.
  bool search(int kr, double tref, double f0, bool from_envelope, Root& r) {
    const bool vapour = std::abs(kr) == 2, vapour_or_liquid = vapour || kr == 1;
    Bracket b;
    if (f0 < 0.0) {
      b.negative = {true, tref, f0};
      if (vapour) b.positive = {true, tx_, hmax_ - h_};
    } else {
      b.positive = {true, tref, f0};
    }
    double t2 = from_envelope ? tref - 0.1
                : kr == 1     ? saturation::k095 * tc_
                : vapour      ? 0.5 * (tref + tx_)
                : kr == 3     ? saturation::k085 * tc_
                              : saturation::k095 * tmin_;
    double t1 = tref, f1 = f0, tn = t2;
    double p = 0.0, d = 0.0;
    // The nearest state evaluated: within microkelvins of Tc the saturated densities are
    // noisy, the residual no longer falls below the tolerance, and the search ends on it.
    Root nearest{r.k};
    double nearest_f = HUGE_VAL;
    for (int n = 1; n <= limit_; ++n) {
      // The saturation boundary ends at Tc; the melting line goes on above it.
      if (pure_ && kr != 3) t2 = std::min(tc_, t2);
      const saturation::BranchState s = saturation::branch_state(t2, x_, kr);
      p = s.p;
      d = s.d;
      const double f = saturation::property_at(kind_, t2, d, x_) - h_;
      if (n == 10 || n == 15 || n == 18) tolerance_ *= 10.0;
      if (std::abs(f) < tolerance_) {
        r.t = t2;
        r.p = p;
        r.d = d;
        return true;
      }
      if (std::abs(f) < nearest_f) {
        nearest_f = std::abs(f);
        nearest.t = t2;
        nearest.p = p;
        nearest.d = d;
      }
      b.take_if_nearer(t2, f);
      tn = saturation::secant_step(t1, f1, t2, f, tn);
      if (b.both() && (0.998 * tn > b.high() || b.low() > 1.002 * tn)) {
        tn = b.middle();
      } else if (tn < tmin_ && kr != 4) {
        tn = tmin_;
      } else if (pure_ && tn <= tmin_ / 10.0) {
        // Far below the line's end (also on the first sublimation-line step): no root.
        break;
      }
      if (!std::isfinite(tn)) break;
      t1 = t2;
      f1 = f;
      t2 = tn;
    }
    // A search that closes in on Tc ends on the nearest state it evaluated.
    if (vapour_or_liquid && component_selection.nc == 1 && b.both() && b.high() - b.low() < 0.1 &&
        std::abs(t2 - tc_) < 0.1 && nearest_f < HUGE_VAL) {
      r = nearest;
      return true;
    }
    return false;
  }

  void report(int number, const std::string& text) {
    saturation::report(number, text, ierr_, herr_);
  }

  const double h_;
  const double* x_;
  const int kph_;
  const Naming& names_;
  int& ierr_;
  ErrorText& herr_;

  bool energy_ = false, pure_ = false;
  Property kind_ = Property::enthalpy;
  int i_ = 0, limit_ = 30;
  double tolerance_ = 1e-6;
  double dm_ = 0.0, tc_ = 0.0, dc_ = 0.0, tmin_ = 0.0;
  double hl_ = 0.0, hv_ = 0.0, hc_ = 0.0, hmax_ = 0.0, tx_ = 0.0;
};

void saturation_at_enthalpy(double h, const double* x, int kph, const Naming& names, int& nroot,
                            int& k1, double& t1, double& p1, double& d1, int& k2, double& t2,
                            double& p2, double& d2, int& ierr, ErrorText& herr) {
  SaturationAtEnthalpy s(h, x, kph, names, ierr, herr);
  s.run();
  nroot = s.nroot;
  saturation::put_root(s.roots[0], k1, t1, p1, d1);
  saturation::put_root(s.roots[1], k2, t2, p2, d2);
}

}  // namespace

void SATH(double h, const double* x, int kph, int& nroot, int& k1, double& t1, double& p1,
          double& d1, int& k2, double& t2, double& p2, double& d2, int& ierr, ErrorText& herr) {
  // Not finite is as far below the low-end liquid as a value can be: its error 2.
  if (!checks::accept("SATH", {checks::enthalpy(h, 2)}, x, 2, ierr, herr)) return;
  saturation_at_enthalpy(h, x, kph, kEnthalpyNames, nroot, k1, t1, p1, d1, k2, t2, p2, d2, ierr,
                         herr);
  saturation::check_root("SATH", 161, k1, t1, p1, d1, ierr, herr);
  saturation::check_root("SATH", 161, k2, t2, p2, d2, ierr, herr);
}

void SATE(double e, const double* x, int kph, int& nroot, int& k1, double& t1, double& p1,
          double& d1, int& k2, double& t2, double& p2, double& d2, int& ierr, ErrorText& herr) {
  if (!checks::accept("SATE", {checks::energy(e, 2)}, x, 2, ierr, herr)) return;
  special_mixture_flags->energy_switch = 1;
  saturation_at_enthalpy(e, x, kph, kEnergyNames, nroot, k1, t1, p1, d1, k2, t2, p2, d2, ierr,
                         herr);
  special_mixture_flags->energy_switch = 0;
  saturation::check_root("SATE", 161, k1, t1, p1, d1, ierr, herr);
  saturation::check_root("SATE", 161, k2, t2, p2, d2, ierr, herr);
}

void SATURATED_VAPOUR_ENTHALPY_MAXIMUM(const double* x, int mode, double& value, double& t,
                                       int& ierr, ErrorText& herr) {
  value = t = 0.0;
  const saturation::CriticalPoint c = saturation::critical_point(x);
  if (c.ierr > 0) {
    ierr = c.ierr;
    herr = c.herr;
    return;
  }
  ierr = 0;
  herr.blank();
  const Maximum m = dew_line_maximum(mode == 1, x, c.t, c.d, boundary_low_end(x));
  value = m.value;
  t = m.t;
}

}  // namespace vapron
