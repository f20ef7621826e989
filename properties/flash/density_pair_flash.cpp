// Flashes at given density with temperature (TDFLSH) or pressure (PDFLSH). The saturated
// densities at the given temperature or pressure decide the phase; between them the density
// fixes the vapour fraction through the volumes of the phases.
#include <cmath>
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

using fortran::i3;
using saturation::Composition;

// Codes stored in q when no volume or enthalpy ratio is computed. 999 also marks a failed range
// check or saturation solve in the temperature flash, so q alone doesn't prove a supercritical
// state; ierr has to be read with it.
constexpr double kVapourCode = 998.0;
constexpr double kLiquidCode = -998.0;
constexpr double kSupercriticalCode = 999.0;

// The vapour fraction of overall density d between the saturated densities dl and dv.
double volume_quality(double d, double dl, double dv) {
  // Linear in the volume 1/d: 0 at dl, 1 at dv. With dl = 10 and dv = 1, d = 2 gives (0.5 - 0.1) /
  // 0.9 = 0.44, d = 0.5 gives 2.11 and d = 20 gives -0.06, so single-phase states fall outside 0
  // to 1. Equal densities would divide by zero.
  return (1.0 / d - 1.0 / dl) / (1.0 / dv - 1.0 / dl);
}

// What the two flashes share: the pure or bulk phase compositions, the range checks and the
// properties of the states they find.
class DensityPairFlash : protected FlashOutputs {
 protected:
  DensityPairFlash(const char* name, double d, const double* z, double& dl, double& dv,
                   double* x, double* y, double& q, double& e, double& h, double& s,
                   double& cv, double& cp, double& w, int& ierr, ErrorText& herr)
      : FlashOutputs(dl, dv, x, y, q, e, h, s, cv, cp, w, ierr, herr), name_(name), d_(d),
        z_(z) {}

  // Has to run before any phase decision, since the branches test icomp_. The single-phase and
  // pure two-phase paths never write x_ or y_ again, so what is stored here is their final
  // composition.
  void start() {
    clear();
    icomp_ = PURE_COMPONENT_INDEX(z_);
    unit_ = saturation::unit_composition(icomp_);
    bulk_phase_compositions(z_, x_, y_);
  }

  bool pseudo_pure() const { return pseudo_pure_fluid(icomp_); }
  // A pure fluid whose bubble point is its dew point.
  bool plain_pure() const { return icomp_ != 0 && !pseudo_pure(); }

  // The range check of (t, d, p); false for an error. A warning is kept in the pair with its
  // number (keep_number) or with 0.
  bool range_check(double t, double p, bool keep_number) {
    // lerr is positive for an error, negative for a warning and 0 for a state within range. The
    // limits that come back with it are not used.
    int lerr = 0;
    ErrorText lherr;
    double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
    CHECK_LIMITS(ModelCode("EOS"), t, d_, p, z_, tmin, tmax, dmax, pmax, lerr, lherr);
    if (lerr > 0) {
      // The cut of 236 belongs to the prefix length: 18 characters for a six-letter name and a
      // three-character number make 254 in total. The warning prefix is two longer and its cut two
      // shorter.
      saturation::report(lerr, tag(" error", lerr) + saturation::head(lherr, 236), ierr_, herr_);
      return false;
    }
    if (lerr < 0) {
      saturation::report(lerr, tag(" warning", lerr) + saturation::head(lherr, 234), ierr_,
                         herr_);
      // The warning text stays in herr_ while the number is cleared, so a provisional check made
      // before the state is known leaves no warning code behind.
      if (!keep_number) ierr_ = 0;
    }
    return true;
  }

  std::string tag(const char* kind, int number) const {
    return "[" + std::string(name_) + kind + i3(number) + "] ";
  }

  // The quoted failure of an inner routine.
  void failure(int number, const std::string& text, const ErrorText& inner, std::size_t width) {
    // Callers pick the width to suit their text, because the prefix takes 19 characters: the dew
    // message has 19 + 41 + 193 = 253 and the bubble message 19 + 44 + 190 = 253. Changing a text
    // means changing its width too.
    saturation::report(number,
                       "[" + std::string(name_) + " error " + std::to_string(number) + "] " +
                           text + saturation::head(inner, width),
                       ierr_, herr_);
  }

  // One phase at (t, d); its pressure.
  double single_phase_properties(double t) {
    return FlashOutputs::single_phase_properties(t, d_, z_);
  }

  // A failure of the two-phase core ends the flash with its error pair.
  bool core_failed(int terr, const ErrorText& therr) {
    // Zero and negative codes let the flash go on; a negative one is not passed to the caller.
    if (terr <= 0) return false;
    fail(terr, therr);
    return true;
  }

  // The overall density is the one given; the mixed one only repeats it.
  void two_phase_properties(double t) {
    double d = 0.0;
    FlashOutputs::two_phase_properties(t, q_, NotAvailableValues::nth(8), d);
  }

  const char* name_;
  double d_;
  const double* z_;

  // 0 for a mixture, otherwise the index into the component_constants arrays; test it for 0 before
  // using it as one.
  int icomp_ = 0;
  Composition unit_{};
  // Bubble and dew points: temperature or pressure, the liquid and vapour densities, the
  // incipient compositions.
  double tb_ = 0.0, pb_ = 0.0, dlb_ = 0.0, dvb_ = 0.0;
  double td_ = 0.0, pd_ = 0.0, dld_ = 0.0, dvd_ = 0.0;
  // xd_ is the liquid at the dew point and yb_ the vapour at the bubble point; the other phase of
  // each solve goes to a scratch array.
  Composition xd_{}, yb_{};
};

class TemperatureDensityFlash : DensityPairFlash {
 public:
  TemperatureDensityFlash(double t, double d, const double* z, double& p, double& dl,
                          double& dv, double* x, double* y, double& q, double& e, double& h,
                          double& s, double& cv, double& cp, double& w, int& ierr,
                          ErrorText& herr)
      : DensityPairFlash("TDFLSH", d, z, dl, dv, x, y, q, e, h, s, cv, cp, w, ierr, herr), t_(t),
        p_(p) {}

  // The pressure is unknown at first, so the range is checked with 0 in its place, then again once
  // phase_state has found it. An error in the second check changes q to 999 but leaves the
  // computed pressure and properties in place.
  void run() {
    start();
    p_ = 0.0;
    q_ = kVapourCode;
    if (d_ < 1e-14) {
      // The dilute gas, outside any range check.
      single_phase_properties(t_);
      // Ideal gas law, which replaces the pressure returned by the property call above; d = 0
      // gives p = 0 without a division.
      p_ = current_gas_constant.r * t_ * d_;
      return;
    }
    if (!range_check(t_, 0.0, false)) {
      q_ = kSupercriticalCode;
      return;
    }
    if (!phase_state()) return;
    if (!range_check(t_, p_, true)) q_ = kSupercriticalCode;
  }

 private:
  bool phase_state() {
    double tm = 0.0, pm = 0.0, dm = 0.0;
    int merr = 0;
    ErrorText mherr;
    // tm is the temperature from which no saturation solve is tried. If MAXT returns any nonzero
    // code, even a warning, the critical parameters take its place.
    MAXT(z_, tm, pm, dm, merr, mherr);
    if (merr != 0) CRITICAL_PARAMETERS(z_, tm, pm, dm, merr, mherr);
    if (icomp_ != 0 && t_ < component_constants.ttpn[icomp_]) {
      // Below the triple point: the state of the equation of state, labelled by its side of
      // the critical density.
      p_ = single_phase_properties(t_);
      q_ = d_ < component_constants.dcrit[icomp_] ? kVapourCode : kLiquidCode;
      return true;
    }
    // No saturation solve is needed here. The label depends on pressure: with pm = 5000, p = 3000
    // gives 998 and p = 6000 gives 999.
    if (t_ >= tm || d_ < 1e-10) {
      p_ = single_phase_properties(t_);
      q_ = pm >= p_ ? kVapourCode : kSupercriticalCode;
      return true;
    }
    if (!saturation_points()) return false;
    // Both boundaries count as single phase, so two_phase sees densities strictly between dew
    // vapour and bubble liquid.
    if (d_ <= dvd_ || d_ >= dlb_) {
      p_ = single_phase_properties(t_);
      // Near the critical point the two densities merge and the volume ratio would divide by
      // almost zero, hence the plain codes.
      if (std::abs(dvd_ - dlb_) > 1e-12)
        q_ = volume_quality(d_, dlb_, dvd_);
      else
        q_ = d_ > dlb_ ? kLiquidCode : kVapourCode;  // at the critical point itself
      return true;
    }
    return two_phase();
  }

  bool saturation_points() {
    Composition scratch{};
    int serr = 0;
    ErrorText sherr;
    // The dew point goes first because a plain pure fluid reuses it as its bubble point and skips
    // the second solve. Only positive codes stop the flash.
    saturation::satt_with_sublimation(t_, z_, 2, pd_, dld_, dvd_, xd_.data(), scratch.data(), serr,
                                      sherr);
    if (serr > 0) return saturation_failure(222, "dew", sherr, 193);
    if (plain_pure()) {
      pb_ = pd_;
      dlb_ = dld_;
      dvb_ = dvd_;
      yb_ = unit_;
      return true;
    }
    saturation::satt_with_sublimation(t_, z_, 1, pb_, dlb_, dvb_, scratch.data(), yb_.data(), serr,
                                      sherr);
    if (serr > 0) return saturation_failure(221, "bubble", sherr, 190);
    return true;
  }

  bool saturation_failure(int number, const char* point, const ErrorText& inner,
                          std::size_t width) {
    // p keeps the 0 set in run, since no branch before this one has stored a pressure.
    failure(number, std::string(point) + " point calculation did not converge:  ", inner,
            width);
    dl_ = dv_ = 0.0;
    q_ = kSupercriticalCode;
    return false;
  }

  bool two_phase() {
    if (icomp_ != 0) {
      q_ = volume_quality(d_, dlb_, dvd_);
      // For a plain pure fluid both pressures are equal and this is the saturation pressure. For a
      // pseudo-pure one it interpolates: pb = 1000, pd = 990 and q = 0.25 give 997.5.
      p_ = q_ * pd_ + (1.0 - q_) * pb_;
      dl_ = dlb_;
      dv_ = dvd_;
    } else {
      int terr = 0;
      ErrorText therr;
      // The bubble and dew states already found are handed over; the core returns pressure,
      // densities, compositions and vapour fraction.
      two_phase_at_temperature(FlashCode("TD"), t_, d_, z_, 1, 1, pb_, pd_, dlb_, dvd_, yb_.data(),
                               xd_.data(), p_, dl_, dv_, x_, y_, q_, terr, therr);
      if (core_failed(terr, therr)) return false;
    }
    two_phase_properties(t_);
    // Replaces the pressure found above with that of the vapour phase at its own density and
    // composition. With a single component loaded the earlier value stands.
    if (component_selection.nc >= 2) PRESSURE_TDX(t_, dv_, y_, p_);
    return true;
  }

  double t_;
  double& p_;
};

class PressureDensityFlash : DensityPairFlash {
 public:
  PressureDensityFlash(double p, double d, const double* z, double& t, double& dl, double& dv,
                       double* x, double* y, double& q, double& e, double& h, double& s,
                       double& cv, double& cp, double& w, int& ierr, ErrorText& herr)
      : DensityPairFlash("PDFLSH", d, z, dl, dv, x, y, q, e, h, s, cv, cp, w, ierr, herr), p_(p),
        t_(t) {}

  // Mirrors the temperature flash, with one more step: the critical point is needed before the
  // phase can be decided. q starts at 999 and stays so on failures and for supercritical states.
  void run() {
    start();
    q_ = kSupercriticalCode;
    if (p_ < 1e-14 || d_ < 1e-14) {
      // The dilute gas, outside any range check; its properties are those of the state found.
      SET_MIXTURE_GAS_CONSTANT(z_);
      // Ideal gas law solved for T. Zero density gives T = 0 instead of a division by zero, and
      // the property call is then skipped.
      t_ = d_ > 0.0 ? p_ / (current_gas_constant.r * d_) : 0.0;
      if (t_ > 0.0) single_phase_properties(t_);
      return;
    }
    t_ = 0.0;
    const saturation::CriticalPoint c = saturation::critical_point(z_);
    if (c.ierr > 0) {
      failure(210, "", c.herr, 235);
      return;
    }
    tc_ = c.t;
    pc_ = c.p;
    dc_ = c.d;
    // T is still unknown, so the first check runs with -1 in its place; if it fails, the caller
    // gets T = -1.
    t_ = -1.0;
    if (!range_check(t_, p_, false)) return;
    if (!phase_state()) return;
    range_check(t_, p_, true);
  }

 private:
  bool phase_state() {
    // At or above the critical pressure no saturation solve is made. With tc = 300, a result of T
    // = 280 is labelled -998, while T = 320 keeps 999.
    if (p_ >= pc_) {
      if (!single_phase(215, "supercritical density iteration did not converge:  ", 183, false))
        return false;
      single_phase_properties(t_);
      if (tc_ >= t_) q_ = kLiquidCode;
      return true;
    }
    // For a mixture this returns true even when the dew solve failed; two_phase reports that
    // failure if the state turns out to need the dew point.
    if (!dew_point()) return false;
    if (below_triple_point()) {
      // No saturation state exists; the side of the critical density decides the phase.
      const bool liquid = d_ > dc_;
      if (!single_phase(liquid ? 213 : 214, liquid ? liquid_text : vapour_text,
                        liquid ? 189 : 190, true))
        return false;
      single_phase_properties(t_);
      q_ = liquid ? kLiquidCode : kVapourCode;
      return true;
    }
    // The small margin puts a density equal to the dew density on the vapour side, so the bubble
    // point is not solved for it.
    if (d_ <= dvd_ + 1e-12) return vapour();
    if (!bubble_point()) return false;
    if (d_ > dlb_) return liquid();
    return two_phase();
  }

  bool below_triple_point() const {
    return plain_pure() && p_ <= component_constants.triple_point_pressure[icomp_];
  }

  // SINGLE_PHASE_FLASH at (D, P); a failure is the error number with the iteration's message,
  // and T = 0 when reset_t.
  bool single_phase(int number, const char* text, std::size_t width, bool reset_t) {
    // The pressure and density returned merely repeat the inputs and are dropped; T is the result.
    // The "DP" code matches the argument order, density before pressure.
    double p = 0.0, d = 0.0;
    int serr = 0;
    ErrorText sherr;
    SINGLE_PHASE_FLASH(d_, p_, z_, 0, FlashCode("DP"), 0.0, 0.0, t_, p, d, serr, sherr);
    if (serr <= 0) return true;
    failure(number, text, sherr, width);
    if (reset_t) t_ = 0.0;
    return false;
  }

  bool dew_point() {
    // Starting values that also serve below the triple point, where no solve follows. td_ = 0
    // tells vapour() that there is no dew temperature to work with.
    dld_ = dvd_ = d_;
    td_ = 0.0;
    if (below_triple_point()) return true;
    int serr = 0;
    ErrorText sherr;
    {
      // The enclosing block ends this object's life right after the dew solve, so later solves are
      // not affected by it.
      saturation::QuietMessages quiet;
      Composition scratch{};
      saturation::satp_with_sublimation(p_, z_, 2, td_, dld_, dvd_, xd_.data(), scratch.data(),
                                        serr, sherr);
    }
    // Kept for mixtures, whose vapour and liquid branches can go on without a dew error. A pure
    // fluid fails at once, with T = -1.
    dew_failed_ = serr > 0;
    dew_herr_ = sherr;
    if (!dew_failed_ || icomp_ == 0) return true;
    failure(212, dew_text, sherr, 193);
    t_ = -1.0;
    return false;
  }

  bool bubble_point() {
    if (plain_pure()) {
      tb_ = td_;
      dlb_ = dld_;
      dvb_ = dvd_;
      return true;
    }
    Composition scratch{};
    int serr = 0;
    ErrorText sherr;
    saturation::satp_with_sublimation(p_, z_, 1, tb_, dlb_, dvb_, scratch.data(), yb_.data(), serr,
                                      sherr);
    if (serr <= 0) return true;
    failure(211, "bubble point calculation did not converge:  ", sherr, 190);
    t_ = -1.0;
    return false;
  }

  bool vapour() {
    if (!single_phase(214, vapour_text, 190, true)) return false;
    single_phase_properties(t_);
    q_ = kVapourCode;
    // With a dew temperature, the code is replaced by a ratio of enthalpies, which needs h_ from
    // the property call above. With hl = 100, hv = 300 and h = 340, q is 1.2, above 1 for
    // superheated vapour. Pseudo-pure fluids keep 998.
    if (td_ > 0.0 && !pseudo_pure()) {
      double hl = 0.0, hv = 0.0;
      ENTHALPY_TDX(td_, dld_, xd_.data(), hl);
      ENTHALPY_TDX(td_, dvd_, z_, hv);
      q_ = (h_ - hl) / (hv - hl);
    }
    return true;
  }

  bool liquid() {
    if (!single_phase(213, liquid_text, 189, true)) return false;
    single_phase_properties(t_);
    // The density exceeds dlb_ here, so the ratio comes out negative, marking subcooled liquid.
    q_ = volume_quality(d_, dlb_, dvd_);
    return true;
  }

  bool two_phase() {
    if (icomp_ != 0) {
      dl_ = dlb_;
      dv_ = dvd_;
      q_ = volume_quality(d_, dlb_, dvd_);
      // Exact for a plain pure fluid, where both temperatures agree. For a pseudo-pure one, tb =
      // 300, td = 302 and q = 0.25 give 300.5, which is passed on to the call below.
      t_ = (1.0 - q_) * tb_ + q_ * td_;
      if (pseudo_pure()) TEMPERATURE_AT_PRESSURE_QUALITY(t_, p_, q_, d_, 'D', dl_, dv_);
    } else {
      // The deferred dew failure is reported here, because the mixture core takes the dew
      // temperature and composition as input.
      if (dew_failed_) {
        failure(212, dew_text, dew_herr_, 193);
        t_ = 0.0;
        return false;
      }
      int terr = 0;
      ErrorText therr;
      two_phase_at_pressure(FlashCode("PD"), p_, d_, z_, 1, 1, tb_, td_, dlb_, dvd_, yb_.data(),
                            xd_.data(), t_, dl_, dv_, x_, y_, q_, terr, therr);
      if (core_failed(terr, therr)) return false;
    }
    two_phase_properties(t_);
    return true;
  }

  static constexpr const char* liquid_text = "liquid density iteration did not converge:  ";
  static constexpr const char* vapour_text = "vapor density iteration did not converge:  ";
  static constexpr const char* dew_text = "dew point calculation did not converge:  ";

  double p_;
  double& t_;
  double tc_ = 0.0, pc_ = 0.0, dc_ = 0.0;
  bool dew_failed_ = false;
  ErrorText dew_herr_;
};

}  // namespace

void TDFLSH(double t, double d, const double* z, double& p, double& dl, double& dv, double* x,
            double* y, double& q, double& e, double& h, double& s, double& cv, double& cp,
            double& w, int& ierr, ErrorText& herr) {
  // Rejected inputs return before the flash object exists, so start() has not cleared the outputs.
  // The object holds references to the caller's variables and lives for this one statement; the
  // state check then reads those variables.
  if (!flash_inputs_accepted(FlashCode("TD"), t, 1, d, 2, z, ierr, herr)) return;
  TemperatureDensityFlash(t, d, z, p, dl, dv, x, y, q, e, h, s, cv, cp, w, ierr, herr).run();
  check_flash_state("TDFLSH", 215, t, p, d, dl, dv, q, e, h, s, cv, cp, w, ierr, herr);
}

void PDFLSH(double p, double d, const double* z, double& t, double& dl, double& dv, double* x,
            double* y, double& q, double& e, double& h, double& s, double& cv, double& cp,
            double& w, int& ierr, ErrorText& herr) {
  if (!flash_inputs_accepted(FlashCode("PD"), p, 4, d, 2, z, ierr, herr)) return;
  PressureDensityFlash(p, d, z, t, dl, dv, x, y, q, e, h, s, cv, cp, w, ierr, herr).run();
  check_flash_state("PDFLSH", 215, t, p, d, dl, dv, q, e, h, s, cv, cp, w, ierr, herr);
}

// Direct entry to the two-phase core, without the input check, clearing, phase decision or
// property calculation of TDFLSH. ksat and the saturation states pass straight through.
void TDFL2(double t, double d, const double* z, int ksat, double& pbub, double& pdew,
           double& dlbub, double& dvdew, double* ybub, double* xdew, double& p, double& dl,
           double& dv, double* x, double* y, double& q, int& ierr, ErrorText& herr) {
  two_phase_at_temperature(FlashCode("TD"), t, d, z, 1, ksat, pbub, pdew, dlbub, dvdew, ybub, xdew,
                           p, dl, dv, x, y, q, ierr, herr);
}

// The counterpart at given pressure, under the same conditions: the caller must already know that
// the state is two-phase.
void PDFL2(double p, double d, const double* z, int ksat, double& tbub, double& tdew,
           double& dlbub, double& dvdew, double* ybub, double* xdew, double& t, double& dl,
           double& dv, double* x, double* y, double& q, int& ierr, ErrorText& herr) {
  two_phase_at_pressure(FlashCode("PD"), p, d, z, 1, ksat, tbub, tdew, dlbub, dvdew, ybub, xdew, t,
                        dl, dv, x, y, q, ierr, herr);
}

// Single-phase iteration alone, for a caller that knows the phase. No saturation test is made, and
// the iteration's own error pair is returned without the PDFLSH prefix.
void PDFL1(double p, double d, const double* z, double& t, int& ierr, ErrorText& herr) {
  double p_out = 0.0, d_out = 0.0;
  SINGLE_PHASE_FLASH(d, p, z, 0, FlashCode("DP"), 0.0, 0.0, t, p_out, d_out, ierr, herr);
}

}  // namespace vapron
