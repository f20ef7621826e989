// Flashes at given temperature and enthalpy, entropy or internal energy. Along an isotherm the
// given value can be met twice (enthalpy has a minimum on supercritical and near-critical
// isotherms), so the general routine bounds the density range of each root against the
// saturated states and lets the root choice kr pick one, then hands the state to the
// single-phase or the two-phase core.
#include <algorithm>
#include <string>

#include "platform/fortran_format.h"
#include "properties/eos/api.h"
#include "properties/flash/api.h"
#include "properties/flash/flash_support.h"
#include "properties/saturation/saturation_support.h"
#include "properties/setup/api.h"
#include "properties/storage.h"

namespace vapron {
namespace {

using fortran::g12_5;
using fortran::i4;
using saturation::Composition;

constexpr double kLowDensity = 1e-4;      // mol/L: the low end of every range searched
constexpr double kDiluteDensity = 1e-12;  // mol/L: the low end for very high given values
constexpr int kExtremumSteps = 29;
// Any kr other than 2, zero and negative numbers included, selects the lower density root.
constexpr int kHigherDensityRoot = 2;

// Works out one flash and is meant for a single run(). It keeps references to the caller's outputs
// and to the code, and a bare pointer to the composition, so it must not outlive the call that
// creates it. The vapour quality doubles as a phase mark: 998 for gas, -998 for compressed liquid,
// 999 for a supercritical state above the critical pressure and for several failures.
class TemperatureBasedFlash : FlashOutputs {
 public:
  TemperatureBasedFlash(double t, double value, const double* z, int kr, const FlashCode& code,
                        double& p, double& d, double& dl, double& dv, double* x, double* y,
                        double& q, double& e, double& h, double& s, double& cv, double& cp,
                        double& w, int& ierr, ErrorText& herr)
      : FlashOutputs(dl, dv, x, y, q, e, h, s, cv, cp, w, ierr, herr), t_(t), value_(value),
        z_(z), kr_(kr), code_(code), p_(p), d_(d) {}

  void run() {
    clear();
    p_ = d_ = 0.0;
    q_ = 998.0;
    // The second letter of the code names the given property: "TH" yields 'H'. It selects the
    // property in value_at and appears in the limit messages.
    letter_ = code_[1];
    tag_ = flash_tag(code_);
    if (letter_ != 'H' && letter_ != 'S' && letter_ != 'E') {
      q_ = 999.0;
      saturation::report(1, tag_ + " error 1] illegal input code", ierr_, herr_);
      return;
    }
    icomp_ = PURE_COMPONENT_INDEX(z_);
    unit_ = saturation::unit_composition(icomp_);
    bulk_phase_compositions(z_, x_, y_);
    // The order matters: the branch below needs tc_ from critical_point, and both branches use
    // dmax_, pmax_ and y_low_ from limits. Each step has already reported its error when it
    // returns false.
    if (!critical_point() || !limits()) return;
    // A temperature exactly at the critical one goes to the supercritical branch, so no saturation
    // state is sought there.
    if (t_ >= tc_)
      supercritical();
    else
      subcritical();
  }

 private:
  bool pseudo_pure() const { return pseudo_pure_fluid(icomp_); }
  double value_at(double d) const { return caloric_value(letter_, t_, d, z_); }

  // ---- bounds of the given value ----------------------------------------------------------

  bool critical_point() {
    const saturation::CriticalPoint c = saturation::critical_point(z_);
    tc_ = c.t;
    pc_ = c.p;
    // Negative codes are warnings and zero is success; a positive code alone stops the flash. The
    // same reading holds for the other calls here.
    if (c.ierr <= 0) return true;
    q_ = 999.0;
    saturation::report(230, tag_ + " error 230] " + saturation::head(c.herr, 234), ierr_,
                       herr_);
    return false;
  }

  bool limits() {
    int lerr = 0;
    ErrorText lherr;
    double tmin = 0.0, tmax = 0.0;
    CHECK_LIMITS(ModelCode("EOS"), t_, 0.0, 0.0, z_, tmin, tmax, dmax_, pmax_, lerr, lherr);
    y_low_ = value_at(kLowDensity);
    // The value can be highest at either end of the isotherm, dilute gas or densest fluid, so the
    // upper bound is the larger of the two.
    ymax_ = std::max(y_low_, value_at(dmax_));
    if (lerr > 0) {
      saturation::report(lerr, tag_ + " error" + i4(lerr) + "] " + saturation::head(lherr, 235),
                         ierr_, herr_);
      outside_limits();
      return false;
    }
    if (lerr < 0) {
      saturation::report(lerr,
                         tag_ + " warning" + i4(lerr) + "] " + saturation::head(lherr, 233),
                         ierr_, herr_);
    } else if (value_ > ymax_) {
      saturation::report(-239, outside_text(-239, "max", ymax_), ierr_, herr_);
    }
    return true;
  }

  std::string outside_text(int number, const char* bound, double limit) const {
    const std::string l(1, letter_);
    // i4 pads to four characters, so 239 prints as "error 239]" and -239 as "error-239]" without a
    // blank in the literal.
    return tag_ + " error" + i4(number) + "] Input value is outside limits; " + l + " =" +
           g12_5(value_) + ", " + l + bound + " =" + g12_5(limit);
  }

  // The state of a limits error: the dilute gas at the low end, properties not available.
  void outside_limits() {
    d_ = dl_ = dv_ = kLowDensity;
    // The gas constant depends on the composition and is shared state, so it must be set for z_
    // before it is read in the ideal-gas product below. With R = 8.314 and 300 K the pressure is
    // about 0.25 kPa.
    SET_MIXTURE_GAS_CONSTANT(z_);
    p_ = current_gas_constant.r * t_ * kLowDensity;
    const double na = NotAvailableValues::nth(7);
    q_ = e_ = h_ = s_ = cv_ = cp_ = w_ = na;
  }

  void below_minimum(double y_ext) {
    saturation::report(239, outside_text(239, "min", y_ext), ierr_, herr_);
    outside_limits();
  }

  // A warning, raised before the root is calculated. Callers must therefore have made sure that
  // both roots exist, and must then search the range that matches the wording chosen by kr_.
  void two_roots() {
    saturation::report(-238,
                       tag_ + " warning 238] two solutions exist for the input values; the " +
                           (kr_ == kHigherDensityRoot ? "higher" : "lower") +
                           " density root has been calculated",
                       ierr_, herr_);
  }

  // The minimum of the given property on the isotherm between d1 and d2.
  void isotherm_minimum(double d1, double d2, double& d_ext, double& y_ext) const {
    int xerr = 0;
    ISOTHERM_EXTREMUM_SEARCH(d1, d2, kExtremumSteps, false, z_, t_, 0.0, 0.0, letter_, d_ext,
                             y_ext, xerr);
  }

  // The density at the maximum pressure of the equation of state on the side kph asks for.
  double top_density(int kph) const {
    double d = 0.0;
    int terr = 0;
    ErrorText therr;
    TPRHO(t_, pmax_, z_, kph, 0, d, terr, therr);
    // Below Tc the liquid iteration at the highest pressures can fail; the density limit of
    // the model stands in.
    if (terr == 202 && kph == 2) d = dmax_;
    return d;
  }

  // ---- single-phase states ----------------------------------------------------------------

  // The state between the densities lo and hi; a warning set before survives its success.
  bool single_phase(double lo, double hi) {
    int serr = 0;
    ErrorText sherr;
    if (try_single_phase(lo, hi, serr, sherr)) return true;
    fail(serr, sherr);
    return false;
  }

  // Leaves the error with the caller instead of reporting it, so that vapour() can try a second
  // range first. Density and pressure are stored even on failure; on success the pressure is
  // replaced by the one that comes with the other properties.
  bool try_single_phase(double lo, double hi, int& serr, ErrorText& sherr) {
    double t = t_, p = 0.0, d = 0.0;
    SINGLE_PHASE_FLASH(t_, value_, z_, 0, code_, lo, hi, t, p, d, serr, sherr);
    d_ = dl_ = dv_ = d;
    p_ = p;
    if (serr > 0) return false;
    p_ = single_phase_properties(t_, d, z_);
    return true;
  }

  // ---- at or above the critical temperature -------------------------------------------------

  void supercritical() {
    const double d_top = top_density(1);
    double lo = kLowDensity, hi = d_top;
    // If the densest state lies above the given value, the isotherm may cross it twice. Take 400
    // at the low end, a minimum of 250 and 350 at the top: a given 300 has two roots, 200 has none
    // and ends in error 239, and 380 has one, on the falling side, so the full range is kept.
    if (value_at(d_top) > value_) {
      double d_ext = 0.0, y_ext = 0.0;
      isotherm_minimum(kLowDensity, d_top, d_ext, y_ext);
      if (y_ext > value_) {
        below_minimum(y_ext);
        return;
      }
      two_roots();
      (kr_ == kHigherDensityRoot ? lo : hi) = d_ext;
    }
    if (!single_phase(lo, hi)) return;
    q_ = p_ > pc_ ? 999.0 : 998.0;
  }

  // ---- below the critical temperature -------------------------------------------------------

  void subcritical() {
    Composition xl{};
    int serr = 0;
    ErrorText sherr;
    saturation::satt_with_sublimation(t_, z_, 2, pdew_, dld_, dvdew_, xdew_.data(), xl.data(), serr,
                                      sherr);
    if (serr > 0) {
      saturation_failure(242, "dew", sherr, 192);
      return;
    }
    // Tested before the liquid density, because vapour is a valid answer even where the dew point
    // lies on the sublimation line.
    if (value_ >= value_at(dvdew_)) {
      vapour();
      return;
    }
    if (dld_ <= 0.0) {
      // The dew point lies on the sublimation line (water below its triple point): below the
      // vapour there is the solid.
      q_ = 999.0;
      saturation::report(250, tag_ + " error 250]; input state is solid or two-phase solid-vapor",
                         ierr_, herr_);
      return;
    }
    const double d_top = top_density(2);
    const double y_top = value_at(d_top);
    // Fills dlbub_, which the lines below read, so it cannot move further down.
    if (!bubble_point()) return;
    const double y_l = value_at(dlbub_);
    double d_ext = dlbub_, y_ext = y_l;
    // A tiny step in density shows the slope at the saturated liquid. If the value falls there,
    // the minimum lies inside the compressed liquid and is searched for; otherwise the saturated
    // liquid itself is the minimum.
    if (value_at(dlbub_ + 1e-6) < y_l) isotherm_minimum(dlbub_, d_top, d_ext, y_ext);
    if (y_ext > value_) {
      below_minimum(y_ext);
      return;
    }
    // kr chooses only where the compressed liquid holds a second root.
    const bool second_root = y_top > value_;
    if (second_root) two_roots();
    const bool dense = second_root && kr_ == kHigherDensityRoot;
    // Take 100 at saturated liquid, a minimum of 98 and 120 at the top. A given 99 is compressed
    // liquid for either kr, on one side of the minimum or the other. A given 110 is compressed
    // liquid for kr 2 and two-phase otherwise. A given 130 has no dense root and is two-phase
    // whatever kr says.
    if (value_ < y_l || dense) {
      if (!single_phase(dense ? d_ext : dlbub_, dense ? d_top : d_ext)) return;
      q_ = -998.0;
      return;
    }
    two_phase(y_l);
  }

  void saturation_failure(int number, const char* point, const ErrorText& inner,
                          std::size_t width) {
    q_ = 999.0;
    saturation::report(number,
                       tag_ + " error " + std::to_string(number) + "] " + point +
                           " point calculation did not converge:  " +
                           saturation::head(inner, width),
                       ierr_, herr_);
  }

  // Vapour: from the low end to the dew density; a value above that of the low end lies at
  // still lower densities. A dew density at or below the low end leaves only that range.
  void vapour() {
    int serr = 1;
    ErrorText sherr;
    bool found = dvdew_ > kLowDensity && try_single_phase(kLowDensity, dvdew_, serr, sherr);
    // The second range is tried when the first failed for a value above that of the low end, or
    // was skipped. With a dew density of 5e-5 the search runs from 1e-12 to 5e-5; with 0.01 it
    // runs from 1e-12 to 1e-4. If it fails too, its error is the one reported.
    if (!found && (value_ > y_low_ || dvdew_ <= kLowDensity))
      found = try_single_phase(kDiluteDensity, std::min(kLowDensity, dvdew_), serr, sherr);
    if (found)
      q_ = 998.0;
    else
      fail(serr, sherr);
  }

  // For a pure fluid the bubble and dew points coincide, so the dew results are reused. Mixtures
  // and pseudo-pure fluids have separate bubble pressures and need their own saturation call.
  bool bubble_point() {
    if (icomp_ != 0 && !pseudo_pure()) {
      pbub_ = pdew_;
      dlbub_ = dld_;
      ybub_ = unit_;
      return true;
    }
    Composition xl{};
    double dv = 0.0;
    int berr = 0;
    ErrorText bherr;
    saturation::satt_with_sublimation(t_, z_, 1, pbub_, dlbub_, dv, xl.data(), ybub_.data(), berr,
                                      bherr);
    if (berr <= 0) return true;
    saturation_failure(241, "bubble", bherr, 188);
    return false;
  }

  void two_phase(double y_l) {
    if (icomp_ != 0) {
      // Lever rule: with 100 for the liquid, 300 for the vapour and 150 given, the quality is
      // 0.25. subcritical() arrives here with the value at or above y_l and below the dew value,
      // so the divisor is positive and the quality stays below 1.
      q_ = (value_ - y_l) / (value_at(dvdew_) - y_l);
      dl_ = dlbub_;
      dv_ = dvdew_;
    } else {
      int terr = 0;
      ErrorText therr;
      // In a mixture the phase compositions shift with the quality, so the split has to be solved
      // for, starting from the bubble and dew states found earlier.
      two_phase_at_temperature(code_, t_, value_, z_, 1, 0, pbub_, pdew_, dlbub_, dvdew_,
                               ybub_.data(), xdew_.data(), p_, dl_, dv_, x_, y_, q_, terr,
                               therr);
      if (terr > 0) {
        fail(terr, therr);
        return;
      }
    }
    // Needs the quality and both phase densities, so it follows the split.
    two_phase_properties(t_, q_, NotAvailableValues::nth(8), d_);
    if (icomp_ != 0 && pseudo_pure())
      p_ = (1.0 - q_) * pbub_ + q_ * pdew_;
    else
      PRESSURE_TDX(t_, dl_, x_, p_);
  }

  double t_, value_;
  const double* z_;
  int kr_;
  const FlashCode& code_;
  double& p_;
  double& d_;

  char letter_ = 'H';
  std::string tag_;
  int icomp_ = 0;
  Composition unit_{};
  double tc_ = 0.0, pc_ = 0.0, dmax_ = 0.0, pmax_ = 0.0;
  double y_low_ = 0.0, ymax_ = 0.0;
  double pdew_ = 0.0, dld_ = 0.0, dvdew_ = 0.0, pbub_ = 0.0, dlbub_ = 0.0;
  Composition xdew_{}, ybub_{};
};

// Passes the caller's density range straight on, with no saturation test and no root choice, so
// dmin and dmax decide which root can be found. The pressure and temperature that come back are
// dropped.
void single_phase_entry(const char* pair, double t, double value, const double* z, double dmin,
                        double dmax, double& d, int& ierr, ErrorText& herr) {
  double t_out = t, p = 0.0;
  SINGLE_PHASE_FLASH(t, value, z, 0, FlashCode(pair), dmin, dmax, t_out, p, d, ierr, herr);
}

}  // namespace

void TEMPERATURE_BASED_FLASH(double t, double value, const double* z, int kr,
                             const FlashCode& code, double& p, double& d, double& dl,
                             double& dv, double* x, double* y, double& q, double& e, double& h,
                             double& s, double& cv, double& cp, double& w, int& ierr,
                             ErrorText& herr) {
  // Rejected input returns before the flash object exists, so neither the flash nor the closing
  // state check runs.
  if (!flash_inputs_accepted(code, t, 1, value, 239, z, ierr, herr)) return;
  TemperatureBasedFlash(t, value, z, kr, code, p, d, dl, dv, x, y, q, e, h, s, cv, cp, w, ierr,
                        herr)
      .run();
  // Runs after failed flashes too, and is handed ierr to tell them apart.
  check_flash_state(FlashName(code).view(), 248, t, p, d, dl, dv, q, e, h, s, cv, cp, w, ierr,
                    herr);
}

void THFLSH(double t, double h, const double* z, int kr, double& p, double& d, double& dl,
            double& dv, double* x, double* y, double& q, double& e, double& s, double& cv,
            double& cp, double& w, int& ierr, ErrorText& herr) {
  // The general routine writes all properties, the given one included. This copy takes that write,
  // so the caller does not see it.
  double given = h;
  TEMPERATURE_BASED_FLASH(t, h, z, kr, FlashCode("TH"), p, d, dl, dv, x, y, q, e, given, s, cv,
                          cp, w, ierr, herr);
}

void TSFLSH(double t, double s, const double* z, int kr, double& p, double& d, double& dl,
            double& dv, double* x, double* y, double& q, double& e, double& h, double& cv,
            double& cp, double& w, int& ierr, ErrorText& herr) {
  double given = s;
  TEMPERATURE_BASED_FLASH(t, s, z, kr, FlashCode("TS"), p, d, dl, dv, x, y, q, e, h, given, cv,
                          cp, w, ierr, herr);
}

void TEFLSH(double t, double e, const double* z, int kr, double& p, double& d, double& dl,
            double& dv, double* x, double* y, double& q, double& h, double& s, double& cv,
            double& cp, double& w, int& ierr, ErrorText& herr) {
  double given = e;
  TEMPERATURE_BASED_FLASH(t, e, z, kr, FlashCode("TE"), p, d, dl, dv, x, y, q, given, h, s, cv,
                          cp, w, ierr, herr);
}

void THFL1(double t, double h, const double* z, double dmin, double dmax, double& d, int& ierr,
           ErrorText& herr) {
  single_phase_entry("TH", t, h, z, dmin, dmax, d, ierr, herr);
}

void TSFL1(double t, double s, const double* z, double dmin, double dmax, double& d, int& ierr,
           ErrorText& herr) {
  single_phase_entry("TS", t, s, z, dmin, dmax, d, ierr, herr);
}

void TEFL1(double t, double e, const double* z, double dmin, double dmax, double& d, int& ierr,
           ErrorText& herr) {
  single_phase_entry("TE", t, e, z, dmin, dmax, d, ierr, herr);
}

// Goes directly to the two-phase core with the caller's ksat and saturation arrays. The class
// above passes 0 there, along with bubble and dew states it has already computed.
void THFL2(double t, double h, const double* z, int ksat, double& pbub, double& pdew,
           double& dlbub, double& dvdew, double* ybub, double* xdew, double& p, double& dl,
           double& dv, double* x, double* y, double& q, int& ierr, ErrorText& herr) {
  two_phase_at_temperature(FlashCode("TH"), t, h, z, 1, ksat, pbub, pdew, dlbub, dvdew, ybub, xdew,
                           p, dl, dv, x, y, q, ierr, herr);
}

void TSFL2(double t, double s, const double* z, int ksat, double& pbub, double& pdew,
           double& dlbub, double& dvdew, double* ybub, double* xdew, double& p, double& dl,
           double& dv, double* x, double* y, double& q, int& ierr, ErrorText& herr) {
  two_phase_at_temperature(FlashCode("TS"), t, s, z, 1, ksat, pbub, pdew, dlbub, dvdew, ybub, xdew,
                           p, dl, dv, x, y, q, ierr, herr);
}

void TEFL2(double t, double e, const double* z, int ksat, double& pbub, double& pdew,
           double& dlbub, double& dvdew, double* ybub, double* xdew, double& p, double& dl,
           double& dv, double* x, double* y, double& q, int& ierr, ErrorText& herr) {
  two_phase_at_temperature(FlashCode("TE"), t, e, z, 1, ksat, pbub, pdew, dlbub, dvdew, ybub, xdew,
                           p, dl, dv, x, y, q, ierr, herr);
}

}  // namespace vapron
