// Flashes at given pressure and enthalpy, entropy or internal energy. One routine bounds the
// given value, decides the phase from the saturation states at the pressure and hands the
// iteration to the single-phase or the two-phase core; the public entries only name the pair.
// The temperature of a pseudo-pure two-phase state at given pressure and quality lives here
// too.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/fortran_format.h"
#include "platform/saved_state.h"
#include "properties/eos/api.h"
#include "properties/eos/composition_rules.h"
#include "properties/flash/api.h"
#include "properties/flash/flash_support.h"
#include "properties/saturation/api.h"
#include "properties/saturation/saturation_support.h"
#include "properties/setup/api.h"
#include "properties/storage.h"

namespace vapron {
namespace {

using fortran::g12_5;
using fortran::i3;
using fortran::i4;
using saturation::Composition;

constexpr double kLowPressure = 100.0;        // kPa: where the lowest liquid is sought
constexpr double kLowestPressure = 1e-12;     // kPa: below it no saturation state is sought
constexpr double kDilute = 1e-6;              // mol/L: the vapour of the upper bound
constexpr int kLiquidSearchSteps = 2000;      // 5 K steps of the lowest-liquid search
constexpr int kMinimumSearchSteps = 2000;     // 1 K steps of the search below the bound
constexpr double kValueTolerance = 1e-8;      // relative: that of the single-phase iteration
constexpr double kTriplePointSlack = 1e-10;   // relative: a two-phase state this close to the
                                              // lowest liquid temperature is on it

// Water, carbon dioxide, ammonia and helium keep liquid below their 100 kPa limit along the
// melting line: the lowest temperature at which the entropy bound is taken there.
double melting_bound_temperature(int icomp) {
  const CasNumber& cas = component_cas_numbers.cas_number[icomp];
  if (cas == "7732-18-5") return 251.18;
  if (cas == "124-38-9") return 244.8;
  if (cas == "7664-41-7") return 200.2;
  if (cas == "7440-59-7") return 2.178;
  return 0.0;
}

// The bounds of one pure fluid that do not depend on the pressure or value given: the liquid
// at 100 kPa at the lowest temperature that has one, the dilute vapour at the top, and the
// values there, and the dew point at that lowest temperature. The reference state and the limits they were found with are kept too, since
// SETREF moves the values without resetting the saved states.
struct FluidBounds {
  bool known = false;
  int icomp = 0;
  double tmin = 0.0, tmax = 0.0;
  double ref_t = 0.0, ref_d = 0.0, ref_h = 0.0, ref_s = 0.0;
  double t_low = 0.0, d_low = 0.0, vmin = 0.0, t_top = 0.0, vmax = 0.0;
  // The dew point at t_low, which stands in for one below the triple-point pressure.
  bool low_dew_known = false;
  double low_dew_dl = 0.0, low_dew_dv = 0.0;
  Composition low_dew_x{};
  // The ideal-gas enthalpy at the top critical temperature, above which a state is one phase.
  bool top_h0_known = false;
  double top_h0 = 0.0;

  bool matches(int i, double lo, double hi) const {
    const ReferenceStates& r = reference_states;
    return known && icomp == i && tmin == lo && tmax == hi && ref_t == r.ref_temperature[i] &&
           ref_d == r.ref_density[i] && ref_h == r.ref_enthalpy[i] && ref_s == r.ref_entropy[i];
  }
};

// One record per letter of the given value: E, H, S.
struct RememberedBounds {
  std::array<FluidBounds, 3> letter;
};

VAPRON_LOCAL_TLS constinit thread_local SavedState<RememberedBounds> remembered_bounds;

FluidBounds* bounds_slot(char letter) {
  const int k = letter == 'E' ? 0 : letter == 'H' ? 1 : letter == 'S' ? 2 : -1;
  if (k < 0) return nullptr;
  return &thread_record(remembered_bounds).get().letter[static_cast<std::size_t>(k)];
}

class PressureBasedFlash : FlashOutputs {
 public:
  PressureBasedFlash(double p, double value, const double* z, const FlashCode& code, double& t,
                     double& d, double& dl, double& dv, double* x, double* y, double& q,
                     double& e, double& h, double& s, double& cv, double& cp, double& w,
                     int& ierr, ErrorText& herr)
      : FlashOutputs(dl, dv, x, y, q, e, h, s, cv, cp, w, ierr, herr), p_(p), value_(value),
        z_(z), code_(code), t_(t), d_(d) {}

  void run() {
    letter_ = code_[1];
    tag_ = flash_tag(code_);
    icomp_ = PURE_COMPONENT_INDEX(z_);
    ierr_ = 0;
    herr_.blank();
    d_ = dl_ = dv_ = 0.0;
    bulk_phase_compositions(z_, x_, y_);
    if (!critical_point() || !bounds()) return;
    if (direct_single_phase()) {
      if (single_phase()) finish();
      return;
    }
    if (from_saturation()) finish();
  }

 private:
  bool pseudo_pure() const { return pseudo_pure_fluid(icomp_); }

  // The given property at (t, d) of the bulk composition.
  double value_at(double t, double d) const { return caloric_value(letter_, t, d, z_); }

  // ---- critical point and bounds of the given value ---------------------------------------

  bool critical_point() {
    // A pure fluid's critical point has no failure, and its envelope ends there: MAXT gives
    // the same point.
    if (pure_critical_point(z_, tc_, pc_, dc_)) {
      t_ = tc_top_ = tc_;
      pc_top_ = pc_;
      return true;
    }
    const saturation::CriticalPoint c = saturation::critical_point(z_);
    tc_ = c.t;
    pc_ = c.p;
    dc_ = c.d;
    const saturation::EnvelopeExtreme m = saturation::envelope_extreme(MAXT, z_);
    tc_top_ = m.known ? std::max(tc_, m.t) : tc_;
    pc_top_ = m.known ? std::max(pc_, m.p) : pc_;
    t_ = tc_top_;
    if (c.ierr <= 0) return true;
    saturation::report(240, tag_ + " error 240] " + saturation::head(c.herr, 234), ierr_,
                       herr_);
    q_ = 999.0;
    return false;
  }

  // The liquid density at 100 kPa and t; false when the density solver fails.
  bool low_pressure_liquid(double t, double& d, int kguess) const {
    int lerr = 0;
    ErrorText lherr;
    TPRHO(t, kLowPressure, z_, 1, kguess, d, lerr, lherr);
    return lerr == 0;
  }

  // vmin from the liquid at 100 kPa at the lowest temperature that has one, vmax from the
  // dilute vapour at 1.5 times the upper limit; the range check of the pressure with them.
  bool bounds() {
    double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
    int status = 0;
    ErrorText limits;
    CHECK_LIMITS(ModelCode("EOS"), -1.0, 0.0, p_, z_, tmin, tmax, dmax, pmax, status, limits);
    ierr_ = status;
    double d_low = 0.0;
    FluidBounds* kept = icomp_ != 0 ? bounds_slot(letter_) : nullptr;
    if (kept != nullptr && kept->matches(icomp_, tmin, tmax)) {
      t_low_ = kept->t_low;
      d_low = kept->d_low;
      vmin_ = kept->vmin;
      t_top_ = kept->t_top;
      vmax_ = kept->vmax;
      kept_ = kept;
      return pressure_bounds(d_low, t_top_, status, limits);
    }
    if (!fluid_bounds(tmin, tmax, d_low)) return false;
    if (kept != nullptr) {
      const ReferenceStates& r = reference_states;
      *kept = {true,
               icomp_,
               tmin,
               tmax,
               r.ref_temperature[icomp_],
               r.ref_density[icomp_],
               r.ref_enthalpy[icomp_],
               r.ref_entropy[icomp_],
               t_low_,
               d_low,
               vmin_,
               t_top_,
               vmax_};
      kept_ = kept;
    }
    return pressure_bounds(d_low, t_top_, status, limits);
  }

  // The bounds that depend on the fluid alone; false (error 243) without a liquid at 100 kPa.
  bool fluid_bounds(double tmin, double tmax, double& d_low) {
    t_low_ = tmin;
    for (int n = 0; !low_pressure_liquid(t_low_, d_low, 0); ++n) {
      // The density solver finds a root at any temperature above the critical one, so only
      // a damaged model gets here; it must not walk without end.
      if (n >= kLiquidSearchSteps || !(t_low_ + 5.0 <= tmax)) {
        out_of_limits(243, tag_ + " error 243] no liquid state at 100 kPa up to the upper "
                                  "temperature limit; Tmax =" +
                               g12_5(tmax) + " K");
        return false;
      }
      t_low_ += 5.0;
    }
    vmin_ = value_at(t_low_, d_low);
    if (letter_ == 'S' && icomp_ != 0) melting_line_bound();
    tmax *= 1.5;
    t_top_ = tmax;
    vmax_ = value_at(tmax, kDilute);
    if (vmin_ > vmax_) {
      t_low_ += 20.0;
      low_pressure_liquid(t_low_, d_low, 0);
      vmin_ = value_at(t_low_, d_low);
    }
    return true;
  }

  // The bounds at the given pressure and the range check of the pressure.
  bool pressure_bounds(double d_low, double tmax, int status, const ErrorText& limits) {
    // The states at the given pressure only where the bounds above would refuse the value.
    if (vmin_ > value_) liquid_at_pressure_bound();
    if (vmin_ > value_) lowest_liquid_value(d_low, tmax);
    if (value_ > vmax_) fluid_at_pressure_bound(tmax);

    if (status < -1) {
      saturation::report(status, tag_ + " warning" + i4(status) + "] " +
                                     saturation::head(limits, 233),
                         ierr_, herr_);
      return true;
    }
    if (status >= 2) {
      out_of_limits(status, tag_ + " error" + i4(status) + "] " + saturation::head(limits, 235));
      return false;
    }
    // A state on a bound must pass whatever the rounding of the value given.
    const double slack = kValueTolerance * std::max(std::abs(value_), 1.0);
    if (vmin_ > value_ + slack || value_ > vmax_ + slack) {
      out_of_limits(249, tag_ + " error" + i4(249) + "] Input value is outside limits; " +
                             letter_ + " =" + g12_5(value_) + ", min,max =" + g12_5(vmin_) +
                             g12_5(vmax_));
      return false;
    }
    return true;
  }

  // At a given pressure the lowest value lies at the lowest temperature, and the pressure moves
  // it away from that at 100 kPa: compression lowers the entropy (and the energy), and below
  // 100 kPa the enthalpy lies lower. The liquid at the lowest temperature of the given
  // pressure, on the melting line where that lies higher, bounds too (a metastable root below
  // the vapour pressure only widens the bound).
  void liquid_at_pressure_bound() {
    if (p_ == kLowPressure) return;
    double t = t_low_, tm = 0.0;
    int merr = 0;
    ErrorText mherr;
    MELTP(p_, z_, tm, merr, mherr);
    if (merr == 0 && tm > t) t = tm;
    double d = 0.0;
    if (density_at_pressure(t, 1, d)) vmin_ = std::min(vmin_, value_at(t, d));
  }

  // The highest value lies at the highest temperature; at high pressures (dh/dP)_T > 0 there
  // lifts the enthalpy above that of the dilute gas.
  void fluid_at_pressure_bound(double t_top) {
    double d = 0.0;
    if (density_at_pressure(t_top, 2, d)) vmax_ = std::max(vmax_, value_at(t_top, d));
  }

  // The density at t and the given pressure on the side kph; false when the solver fails.
  bool density_at_pressure(double t, int kph, double& d) const {
    if (!(p_ > 0.0)) return false;
    int lerr = 0;
    ErrorText lherr;
    TPRHO(t, p_, z_, kph, 0, d, lerr, lherr);
    return lerr == 0 && d > 0.0;
  }

  // Below the liquid at 100 kPa the melting line holds liquid of lower entropy.
  void melting_line_bound() {
    const double tt = melting_bound_temperature(icomp_);
    if (tt <= 0.0) return;
    int merr = 0;
    ErrorText mherr;
    double pm = 0.0, dm = 0.0;
    MELTING_PRESSURE_MIXTURE(tt, z_, pm, merr, mherr);
    if (merr != 0) return;
    TPRHO(tt, pm, z_, 1, 0, dm, merr, mherr);
    if (merr != 0) return;
    const double sm = value_at(tt, dm);
    if (std::abs(sm) > 1e-20) vmin_ = std::min(vmin_, sm);
  }

  // A value below vmin: the liquid at 100 kPa may still fall as the temperature rises from
  // the lowest one; follow it in 1 K steps, no further than the upper bound's temperature.
  void lowest_liquid_value(double d, double t_top) {
    double t = t_low_ + 1.0;
    double v = 0.0;
    for (int n = 0; n < kMinimumSearchSteps && t <= t_top; ++n) {
      const bool found = low_pressure_liquid(t, d, 1);
      v = value_at(t, d);
      if (!(v < vmin_ && found)) break;
      vmin_ = v;
      t += 1.0;
    }
    if (t > t_low_ + 1.1) vmin_ -= 2.0 * (v - vmin_);
  }

  // An input outside the bounds: the critical-point state with the error.
  void out_of_limits(int number, const std::string& text) {
    saturation::report(number, text, ierr_, herr_);
    t_ = tc_top_;
    d_ = dc_;
    single_phase_properties(t_, dc_, z_);
    q_ = 999.0;
  }

  // ---- single phase -------------------------------------------------------------------------

  bool direct_single_phase() const {
    if (p_ >= pc_top_ || p_ < kLowestPressure) return true;
    if (letter_ == 'H') return value_ > top_ideal_gas_enthalpy();
    if (letter_ == 'S') {
      double dv = 0.0;
      int verr = 0;
      ErrorText vherr;
      // The critical isotherm of a pure fluid has one root at every pressure; the ideal gas
      // below it starts the solve, which reaches it in a few steps where its own start
      // takes many.
      int kguess = 0;
      if (icomp_ != 0 && !pseudo_pure()) {
        double r = 0.0;
        MIXTURE_GAS_CONSTANT(x_, r);
        dv = p_ / (r * tc_top_);
        kguess = std::isfinite(dv) && dv > 0.0 ? 1 : 0;
      }
      TPRHO(tc_top_, p_, x_, 2, kguess, dv, verr, vherr);
      if (verr != 0) return false;
      double sv = 0.0;
      ENTROPY_TDX(tc_top_, dv, x_, sv);
      return value_ > sv;
    }
    return false;
  }

  // Of the bulk composition, once per fluid.
  double top_ideal_gas_enthalpy() const {
    if (kept_ != nullptr && kept_->top_h0_known) return kept_->top_h0;
    double h0 = 0.0;
    ENTHALPY_TDX(tc_top_, 0.0, x_, h0);
    if (kept_ != nullptr) {
      kept_->top_h0_known = true;
      kept_->top_h0 = h0;
    }
    return h0;
  }

  bool core(int kph, int& ierr, ErrorText& herr) {
    double p = 0.0;
    SINGLE_PHASE_FLASH(p_, value_, z_, kph, code_, 0.0, 0.0, t_, p, d_, ierr, herr);
    return ierr == 0;
  }

  // A state known to be single-phase: the core from a start above the critical temperature,
  // then from further starts, last on the liquid side below the critical pressure.
  bool single_phase() {
    const bool above = p_ >= pc_top_;
    t_ = tc_top_ + 10.0;
    d_ = above ? 2.0 * dc_ : 0.0;
    double hc = 0.0, ec = 0.0;
    ENTHALPY_TDX(tc_top_, dc_, z_, hc);
    INTERNAL_ENERGY_TDX(tc_top_, dc_, z_, ec);
    if ((letter_ == 'H' && 0.5 * hc > value_) || (letter_ == 'E' && 0.5 * ec > value_))
      t_ = 0.8 * tc_top_;
    bool solved = core(2, ierr_, herr_);
    if (!solved) {
      t_ = 1.2 * tc_top_;
      solved = core(2, ierr_, herr_);
    }
    if (!solved) {
      t_ = tc_top_;
      solved = core(2, ierr_, herr_);
    }
    if (!solved && !above) solved = core(1, ierr_, herr_);
    if (!solved || outside_model()) solved = from_the_top() || solved;
    if (!solved) {
      q_ = 999.0;
      return false;
    }
    single_phase_properties(t_, d_, z_);
    // Exactly Dc counts as liquid, as in the density solver.
    q_ = single_phase_quality(t_, p_, d_, tc_top_, pc_top_, dc_, -998.0);
    return true;
  }

  // Beyond the model's densities the equation may repeat a value at a temperature far below
  // the state sought (hydrogen at 2 GPa and 1000 K has the entropy of 14 K there).
  bool outside_model() const {
    double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
    MODEL_LIMITS(ModelCode("EOS"), z_, tmin, tmax, dmax, pmax);
    return t_ < tmin || d_ > dmax;
  }

  // A hot state at a high pressure from a start at the upper bound's temperature; the earlier
  // result (and error) stays unless this one is solved inside the model.
  bool from_the_top() {
    const double t = t_, d = d_;
    const int ierr = ierr_;
    const ErrorText herr = herr_;
    t_ = t_top_;
    d_ = 0.0;
    int lerr = 0;
    ErrorText lherr;
    if (core(2, lerr, lherr) && !outside_model()) {
      ierr_ = 0;
      herr_.blank();
      return true;
    }
    t_ = t;
    d_ = d;
    ierr_ = ierr;
    herr_ = herr;
    return false;
  }

  // ---- decision from the saturation states --------------------------------------------------

  bool from_saturation() {
    int derr = 0;
    ErrorText dherr;
    Composition incipient{};
    saturation::satp_with_sublimation(p_, z_, 2, td_, dld_, dvd_, xd_.data(), incipient.data(),
                                      derr, dherr);
    saturation_sides_ = derr == 0 && dld_ > 0.0 && dvd_ > 0.0 && td_ > 0.0;
    if (dld_ <= 0.0) {
      // Below the triple-point pressure the dew point lies on the sublimation line; without
      // that line (error 2) SATP gives no dew point to compare with.
      if (letter_ == 'H' && derr == 0 && t_low_ > td_ && value_at(td_, dvd_) > value_) {
        solid();
        return false;
      }
      dld_ = dvd_;
    }
    if (derr == 2) {
      td_ = t_low_;
      low_dew_point(incipient);
    } else if (derr != 0) {
      return without_dew_point(dherr);
    }
    return decide();
  }

  // The dew point at the lowest liquid temperature, once per fluid.
  void low_dew_point(Composition& incipient) {
    if (kept_ != nullptr && kept_->low_dew_known) {
      dld_ = kept_->low_dew_dl;
      dvd_ = kept_->low_dew_dv;
      xd_ = kept_->low_dew_x;
      return;
    }
    double ps = 0.0;
    int serr = 0;
    ErrorText sherr;
    saturation::satt_with_sublimation(t_low_, z_, 2, ps, dld_, dvd_, xd_.data(), incipient.data(),
                                      serr, sherr);
    if (kept_ == nullptr) return;
    kept_->low_dew_known = true;
    kept_->low_dew_dl = dld_;
    kept_->low_dew_dv = dvd_;
    kept_->low_dew_x = xd_;
  }

  // No dew point: a liquid below the bubble point is still solved; near the critical pressure
  // a pure fluid is taken as single phase.
  bool without_dew_point(const ErrorText& dherr) {
    int berr = 0;
    ErrorText bherr;
    saturation::satp_with_sublimation(p_, z_, 1, tb_, dlb_, dvb_, scratch_.data(), yb_.data(), berr,
                                      bherr);
    if (berr == 0 && value_at(tb_, dlb_) >= value_) {
      t_ = tb_;
      d_ = dlb_;
      if (core(1, berr, bherr)) {
        single_phase_properties(t_, d_, z_);
        q_ = -998.0;
        return true;
      }
    }
    if (icomp_ != 0 && p_ > 0.995 * pc_top_) return single_phase();
    saturation::report(242,
                       tag_ + " error 242] dew point calculation did not converge:  " +
                           saturation::head(dherr, 192),
                       ierr_, herr_);
    q_ = 999.0;
    return false;
  }

  void solid() {
    saturation::report(250, tag_ + " error" + i4(250) +
                                "]; input state is solid or two-phase solid-vapor",
                       ierr_, herr_);
    q_ = 999.0;
  }

  // The given property of a phase set from caloric_properties.
  double value_of(const PhaseProperties& r) const {
    return letter_ == 'H' ? r.h : letter_ == 'S' ? r.s : r.e;
  }

  bool decide() {
    // A pure fluid's two saturated phases share the temperature: their caloric sets give the
    // value bounds here and the mix of a two-phase state, each found once. A value at or above
    // the dew point's is a vapour, which needs the liquid's value alone.
    const bool sets = icomp_ != 0 && !pseudo_pure();
    if (sets) vapour_set_ = caloric_properties(td_, dvd_, z_);
    const double vd = sets ? value_of(vapour_set_) : value_at(td_, dvd_);
    liquid_set_known_ = sets && value_ < vd;
    if (liquid_set_known_) liquid_set_ = caloric_properties(td_, dld_, z_);
    q_ = 998.0;
    tb_ = td_;
    dlb_ = dld_;
    if (vd > value_ && (icomp_ == 0 || pseudo_pure())) {
      int berr = 0;
      ErrorText bherr;
      saturation::satp_with_sublimation(p_, z_, 1, tb_, dlb_, dvb_, scratch_.data(), yb_.data(),
                                        berr, bherr);
      if (berr != 0) {
        if (!(p_ > 0.9 * pc_top_)) {
          saturation::report(241,
                             tag_ + " error 241] bubble point calculation did not converge:  " +
                                 saturation::head(bherr, 188),
                             ierr_, herr_);
          return false;
        }
        tb_ = tc_top_;
        dlb_ = dc_;
      }
    }
    const double vb = liquid_set_known_ ? value_of(liquid_set_) : value_at(tb_, dlb_);
    if (std::abs(vd - vb) > 1e-20) q_ = (value_ - vb) / (vd - vb);

    // A quality from the given value outside 0..1 is kept; inside it the phase code stands.
    int kph = 0;
    if (vb >= value_ && q_ < 0.99 && vd > value_) {
      kph = 1;
      t_ = tb_;
      d_ = dlb_;
      if (q_ > 0.0) q_ = -998.0;
    } else if (vb >= value_ || value_ >= vd) {
      kph = 2;
      t_ = td_;
      d_ = dvd_;
      if (q_ < 1.0) q_ = 998.0;
    }
    if (kph != 0) {
      if (carried_single_phase(kph)) return true;
      if (!core(kph, ierr_, herr_)) {
        q_ = 999.0;
        return false;
      }
      single_phase_properties(t_, d_, z_);
      return true;
    }
    return two_phase();
  }

  // A pure fluid beside its saturation state at the pressure: Newton steps in (T, D) from that
  // state, kept only when they end on its side and match the value as the temperature
  // iteration would (the pressure is matched by the steps themselves: a liquid at a low
  // pressure has it only to the rounding of its small compressibility factor); false leaves
  // the start for that iteration.
  bool carried_single_phase(int kph) {
    if (!saturation_sides_ || icomp_ == 0 || pseudo_pure()) return false;
    const SaturationSide side = kph == 1 ? SaturationSide{1, tb_, dlb_}
                                         : SaturationSide{2, td_, dvd_};
    double t = t_, d = d_;
    if (!PRESSURE_VALUE_NEWTON(p_, value_, letter_, z_, side, t, d)) return false;
    const PhaseProperties r = phase_properties(t, d, z_);
    const double v = value_of(r);
    if (!(std::abs(v - value_) <= kValueTolerance * std::max(std::abs(value_), 1.0)))
      return false;
    t_ = t;
    d_ = dl_ = dv_ = d;
    set_properties(r);
    ierr_ = 0;
    herr_.blank();
    return true;
  }

  bool two_phase() {
    if (icomp_ != 0) {
      t_ = (1.0 - q_) * tb_ + q_ * td_;
      dl_ = dlb_;
      dv_ = dvd_;
      if (pseudo_pure()) TEMPERATURE_AT_PRESSURE_QUALITY(t_, p_, q_, value_, letter_, dl_, dv_);
      // SATP converges its temperature to rounding, so at the triple-point pressure it can
      // land a few units in the last place below the lowest liquid: that state is on it.
      if (t_ < t_low_ && t_ >= t_low_ * (1.0 - kTriplePointSlack)) t_ = t_low_;
      if (t_ < t_low_) {
        solid();
        return false;
      }
    } else {
      two_phase_at_pressure(code_, p_, value_, z_, 1, 1, tb_, td_, dlb_, dvd_, yb_.data(),
                            xd_.data(), t_, dl_, dv_, x_, y_, q_, ierr_, herr_);
      if (ierr_ != 0) {
        q_ = 999.0;
        return false;
      }
    }
    if (liquid_set_known_)
      two_phase_properties(liquid_set_, vapour_set_, q_, NotAvailableValues::nth(8), d_);
    else
      two_phase_properties(t_, q_, NotAvailableValues::nth(8), d_);
    return true;
  }

  // A single-phase state on the edge of the temperature range converges to within the
  // iteration's tolerance of it, on either side: where the edge itself meets that tolerance,
  // the edge is the answer, so that a state on the edge comes back inside the range.
  void onto_range_edge() {
    if (q_ > 0.0 && q_ < 1.0) return;
    double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
    MODEL_LIMITS(ModelCode("EOS"), z_, tmin, tmax, dmax, pmax);
    // Limits written through PASSCMN need not make a range.
    if (!(tmin <= tmax) || !std::isfinite(t_)) return;
    const double edge = std::clamp(t_, tmin, tmax);
    if (edge == t_) return;
    double d = d_;
    int lerr = 0;
    ErrorText lherr;
    TPRHO(edge, p_, z_, d_ > dc_ ? 1 : 2, 1, d, lerr, lherr);
    if (lerr != 0 || !(d > 0.0) ||
        std::abs(value_at(edge, d) - value_) >
            kValueTolerance * std::max(std::abs(value_), 1.0))
      return;
    t_ = edge;
    d_ = d;
    single_phase_properties(t_, d_, z_);
  }

  // The range check of the state found.
  void finish() {
    onto_range_edge();
    double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
    int status = 0;
    ErrorText limits;
    CHECK_LIMITS(ModelCode("EOS"), t_, d_, p_, z_, tmin, tmax, dmax, pmax, status, limits);
    if (status == 0) {
      ierr_ = 0;
      herr_.blank();
      return;
    }
    ierr_ = status;
    herr_.assign(tag_ + " error" + i3(status) + "]; " + saturation::head(limits, 235));
    ERROR_MESSAGE_TIDY(ierr_, herr_);
  }

  const double p_, value_;
  const double* z_;
  const FlashCode& code_;
  double& t_;
  double& d_;

  char letter_ = 'H';
  std::string tag_;
  int icomp_ = 0;
  double tc_ = 0.0, pc_ = 0.0, dc_ = 0.0, tc_top_ = 0.0, pc_top_ = 0.0;
  double t_low_ = 0.0, t_top_ = 0.0, vmin_ = 0.0, vmax_ = 0.0;
  double td_ = 0.0, dld_ = 0.0, dvd_ = 0.0;  // dew point
  double tb_ = 0.0, dlb_ = 0.0, dvb_ = 0.0;  // bubble point
  Composition xd_{}, yb_{}, scratch_{};
  FluidBounds* kept_ = nullptr;  // the remembered bounds of this fluid, when they stand
  bool saturation_sides_ = false;  // td_, dld_ and dvd_ are the saturation states at p_
  // Of a pure fluid's phases at td_, from decide(); the liquid's only where it is known.
  PhaseProperties liquid_set_{}, vapour_set_{};
  bool liquid_set_known_ = false;
};

// The single-phase entry of one pair.
void single_phase_entry(const char* pair, double p, double value, const double* z, int kph,
                        double& t, double& d, int& ierr, ErrorText& herr) {
  double p_out = 0.0;
  SINGLE_PHASE_FLASH(p, value, z, kph, FlashCode(pair), 0.0, 0.0, t, p_out, d, ierr, herr);
}

}  // namespace

void PRESSURE_BASED_FLASH(double p, double value, const double* z, const FlashCode& code,
                          double& t, double& d, double& dl, double& dv, double* x, double* y,
                          double& q, double& e, double& h, double& s, double& cv, double& cp,
                          double& w, int& ierr, ErrorText& herr) {
  if (!flash_inputs_accepted(code, p, 4, value, 249, z, ierr, herr)) return;
  PressureBasedFlash(p, value, z, code, t, d, dl, dv, x, y, q, e, h, s, cv, cp, w, ierr, herr)
      .run();
  check_flash_state(FlashName(code).view(), 248, t, p, d, dl, dv, q, e, h, s, cv, cp, w, ierr,
                    herr);
}

void PHFLSH(double p, double h, const double* z, double& t, double& d, double& dl, double& dv,
            double* x, double* y, double& q, double& e, double& s, double& cv, double& cp,
            double& w, int& ierr, ErrorText& herr) {
  double h_out = 0.0;
  PRESSURE_BASED_FLASH(p, h, z, FlashCode("PH"), t, d, dl, dv, x, y, q, e, h_out, s, cv, cp, w,
                       ierr, herr);
}

void PSFLSH(double p, double s, const double* z, double& t, double& d, double& dl, double& dv,
            double* x, double* y, double& q, double& e, double& h, double& cv, double& cp,
            double& w, int& ierr, ErrorText& herr) {
  double s_out = 0.0;
  PRESSURE_BASED_FLASH(p, s, z, FlashCode("PS"), t, d, dl, dv, x, y, q, e, h, s_out, cv, cp, w,
                       ierr, herr);
}

void PEFLSH(double p, double e, const double* z, double& t, double& d, double& dl, double& dv,
            double* x, double* y, double& q, double& h, double& s, double& cv, double& cp,
            double& w, int& ierr, ErrorText& herr) {
  double e_out = 0.0;
  PRESSURE_BASED_FLASH(p, e, z, FlashCode("PE"), t, d, dl, dv, x, y, q, e_out, h, s, cv, cp, w,
                       ierr, herr);
}

void PHFL1(double p, double h, const double* z, int kph, double& t, double& d, int& ierr,
           ErrorText& herr) {
  single_phase_entry("PH", p, h, z, kph, t, d, ierr, herr);
}
void PSFL1(double p, double s, const double* z, int kph, double& t, double& d, int& ierr,
           ErrorText& herr) {
  single_phase_entry("PS", p, s, z, kph, t, d, ierr, herr);
}
void PEFL1(double p, double e, const double* z, int kph, double& t, double& d, int& ierr,
           ErrorText& herr) {
  single_phase_entry("PE", p, e, z, kph, t, d, ierr, herr);
}

void PHFL2(double p, double h, const double* z, int ksat, double& tbub, double& tdew,
           double& dlbub, double& dvdew, double* ybub, double* xdew, double& t, double& dl,
           double& dv, double* x, double* y, double& q, int& ierr, ErrorText& herr) {
  two_phase_at_pressure(FlashCode("PH"), p, h, z, 1, ksat, tbub, tdew, dlbub, dvdew, ybub, xdew,
                        t, dl, dv, x, y, q, ierr, herr);
}
void PSFL2(double p, double s, const double* z, int ksat, double& tbub, double& tdew,
           double& dlbub, double& dvdew, double* ybub, double* xdew, double& t, double& dl,
           double& dv, double* x, double* y, double& q, int& ierr, ErrorText& herr) {
  two_phase_at_pressure(FlashCode("PS"), p, s, z, 1, ksat, tbub, tdew, dlbub, dvdew, ybub, xdew,
                        t, dl, dv, x, y, q, ierr, herr);
}
void PEFL2(double p, double e, const double* z, int ksat, double& tbub, double& tdew,
           double& dlbub, double& dvdew, double* ybub, double* xdew, double& t, double& dl,
           double& dv, double* x, double* y, double& q, int& ierr, ErrorText& herr) {
  two_phase_at_pressure(FlashCode("PE"), p, e, z, 1, ksat, tbub, tdew, dlbub, dvdew, ybub, xdew,
                        t, dl, dv, x, y, q, ierr, herr);
}

void TEMPERATURE_AT_PRESSURE_QUALITY(double& t, double p, double& q, double value, char letter,
                                     double& dl, double& dv) {
  const Composition first = saturation::unit_composition(1);
  Composition xl{}, xv{};
  double t1 = 1.001 * t, p1 = 1.01 * p;
  constexpr int kSteps = 20;
  for (int n = 0; n < kSteps; ++n) {
    double pb = 0.0, pd = 0.0, scratch = 0.0;
    int serr = 0;
    ErrorText sherr;
    saturation::satt_with_sublimation(t, first.data(), 1, pb, dl, scratch, xl.data(), xv.data(),
                                      serr, sherr);
    saturation::satt_with_sublimation(t, first.data(), 2, pd, scratch, dv, xl.data(), xv.data(),
                                      serr, sherr);
    if (letter == 'D') {
      q = (1.0 / value - 1.0 / dl) / (1.0 / dv - 1.0 / dl);
    } else if (letter == 'E' || letter == 'H' || letter == 'S') {
      const PhaseProperties l = phase_properties(t, dl, first.data());
      const PhaseProperties v = phase_properties(t, dv, first.data());
      const double vl = letter == 'E' ? l.e : letter == 'H' ? l.h : l.s;
      const double vv = letter == 'E' ? v.e : letter == 'H' ? v.h : v.s;
      q = (value - vl) / (vv - vl);
    }
    const double pq = (1.0 - q) * pb + q * pd;
    const double change = std::abs(p1 - pq);
    // Converged, or out of steps: the state just evaluated is the answer, so that t, q, dl
    // and dv belong together.
    if (change <= 1e-5 || n + 1 == kSteps) return;
    const double t_old = t;
    if (change > 1e-20) t += (p - pq) * (t1 - t) / (p1 - pq);
    t1 = t_old;
    p1 = pq;
  }
}

}  // namespace vapron
