// SATT: the saturation state at a given temperature. A pure fluid is solved by Newton steps
// on the vapour pressure from ancillary start values, with the coexisting densities bracketed
// between the spinodals near the critical point (and as the fall-back of the Newton steps);
// a mixture goes to the bubble/dew-point solver, and to an iteration of its own where that
// fails. Melting and sublimation lines are asked with the phase flags 3 and 4. The last
// successful call answers a repeated one.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/fortran_format.h"
#include "platform/thread_state.h"
#include "properties/eos/api.h"
#include "properties/eos/composition_rules.h"
#include "properties/eos/densities_at_temperature.h"
#include "properties/saturation/api.h"
#include "properties/saturation/mixture_saturation_iterations.h"
#include "properties/saturation/mixture_saturation_services.h"
#include "properties/saturation/saturation_cache.h"
#include "properties/saturation/saturation_curve_table.h"
#include "properties/saturation/saturation_support.h"
#include "properties/setup/api.h"
#include "properties/setup/input_checks.h"
#include "properties/storage.h"

namespace vapron {
namespace {

using fortran::g12_5;
using fortran::i3;
using saturation::Composition;

constexpr double kCriticalWindow = 1e-8;        // K around Tc that counts as Tc
constexpr double kNearCritical = 0.99;          // above this share of Tc: spinodal brackets
constexpr double kCriticalFallback = 0.9999750256538391;
constexpr int kNewtonIterations = 25;
constexpr int kSpinodalIterations = 20;
constexpr int kDensityNewtonSteps = 12;
constexpr double kDensitySettled = 1e-13;   // relative density step: converged
constexpr double kDensityRounding = 1e-9;   // below it a step that stops shrinking is noise
constexpr double kPressureCeiling = 100000.0;  // kPa: a Newton walk beyond it has gone astray
constexpr double kIdealGasPressure = 1e-5;     // kPa: below it p = r t Dv
constexpr double kWaterTriplePoint = 273.16;

// The 7/3 rule of corresponding states for the vapour pressure.
double corresponding_states_pressure(double t, double tc, double pc, double omega) {
  return pc * std::pow(10.0, -2.333333 * (1.0 + omega) * (tc / t - 1.0));
}

std::string temperature_text(double t) { return "; T =" + g12_5(t) + " K."; }

class SaturationAtTemperature {
 public:
  SaturationAtTemperature(double t, const double* x, int kph, double& p, double& dl, double& dv,
                          double* xl, double* xv, int& ierr, ErrorText& herr,
                          bool sublimation_allowed = false)
      : t_(t), x_(x), kph_(kph), p_(p), dl_(dl), dv_(dv), xl_(xl), xv_(xv), ierr_(ierr),
        herr_(herr), sublimation_allowed_(sublimation_allowed) {}

  void run() {
    i_ = pure_component_index(selection_, x_);
    SaturationCallCache& cache = cache_;
    if (cache.satt_cache_valid != kFalse &&
        saturation::answers(cache.satt_last, t_, cache.satt_last.t, kph_, i_, x_)) {
      p_ = cache.satt_last.p;
      dl_ = cache.satt_last.dl;
      dv_ = cache.satt_last.dv;
      saturation::recall(cache.satt_last, xl_, xv_);
      ierr_ = 0;
      herr_.blank();
      return;
    }
    ierr_ = 0;
    herr_.blank();
    if (kph_ < 1 || kph_ > 4) {
      saturation::report(129,
                         "[SATT error 129] phase flag out of range (1 to 4); kph =" + i3(kph_),
                         ierr_, herr_);
      return;
    }
    prepare();
    if (kph_ >= 3) {
      if (within_equation() && on_line()) finish();
      return;
    }
    bool done = false;
    if (!range_check(done)) return;
    if (done) {
      finish();
      return;
    }
    if (!maximum_temperature() || !critical_point()) return;
    if (i_ != 0 && t_ > tc_ - kCriticalWindow) {
      at_critical_point();
      return;
    }
    // A pure fluid takes these starts only where its saturation-curve table does not reach.
    if (i_ == 0) {
      start_pressure();
      start_densities();
    }
    saturation::AgaModelSwitch aga;
    if (i_ != 0) {
      pure_fluid();
    } else if (!mixture()) {
      return;
    }
    finish(&aga);
  }

 private:
  void set_compositions(const double* from) {
    saturation::copy_composition(from, xl_);
    saturation::copy_composition(from, xv_);
  }

  void prepare() {
    unit_ = saturation::unit_composition(i_);
    if (t_ < 0.0) {
      t_ = -t_;
      start_mode_ = true;
      return;
    }
    p_ = dl_ = dv_ = 0.0;
    set_compositions(i_ != 0 ? unit_.data() : x_);
  }

  // The melting or sublimation pressure, with the density of the fluid phase on the line.
  // False when the call is over.
  bool on_line() {
    int lerr = 0;
    ErrorText lherr;
    const bool melting = kph_ == 3;
    (melting ? MELTING_PRESSURE_MIXTURE : SUBLIMATION_PRESSURE_MIXTURE)(t_, x_, p_, lerr, lherr);
    return saturation::state_on_line(melting, !melting || p_ > 1e-15, t_, p_, x_, dl_, dv_, lerr,
                                     lherr, ierr_, herr_);
  }

  // The melting and sublimation lines are evaluated wherever their forms reach, but a state
  // on them is one of the equation of state: not above its temperature range.
  bool within_equation() {
    double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
    int lerr = 0;
    ErrorText lherr;
    CHECK_LIMITS(ModelCode("EOS"), t_, 0.0, 0.0, x_, tmin, tmax, dmax, pmax, lerr, lherr);
    if (lerr <= 0 || !(t_ > tmax)) return true;
    saturation::report(lerr, "[SATT error " + i3(lerr) + "] " + saturation::head(lherr, 237),
                       ierr_, herr_);
    return false;
  }

  // The temperature against the limits of the equation of state. A dew point below them lies
  // on the sublimation line (done is then set) where the caller allows it. False when the
  // call failed.
  bool range_check(bool& done) {
    double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
    int lerr = 0;
    ErrorText lherr;
    CHECK_LIMITS(ModelCode("EOS"), t_, 0.0, 0.0, x_, tmin, tmax, dmax, pmax, lerr, lherr);
    if (lerr <= 0 && lerr != -16) return true;
    const bool below_equation = lerr == 1 && t_ < tmin;
    const bool ice = lerr == -16 && saturation::is_water(i_) && t_ < kWaterTriplePoint;
    if (sublimation_allowed_ && i_ != 0 && kph_ == 2 && (below_equation || ice)) {
      SUBLIMATION_PRESSURE_MIXTURE(t_, x_, p_, ierr_, herr_);
      if (ierr_ == 0 && t_ > 0.0 && p_ > 0.0) {
        int verr = 0;
        ErrorText vherr;
        saturation::vapour_on_line(t_, p_, x_, dv_, verr, vherr);
        done = true;
        on_sublimation_line_ = true;
        return true;
      }
    }
    const int number = std::abs(lerr);
    saturation::report(number, "[SATT error " + i3(number) + "] " + saturation::head(lherr, 237),
                       ierr_, herr_);
    return false;
  }

  bool maximum_temperature() {
    if (i_ != 0) return true;  // a pure fluid's is Tc, tested below
    const saturation::EnvelopeExtreme m = saturation::envelope_extreme(MAXT, x_);
    if (!m.known || !(t_ > m.t + 1.0)) return true;
    saturation::report(125,
                       "[SATT error " + i3(125) +
                           "] temperature greater than maxcondentherm temperature; T =" +
                           g12_5(t_) + " K, Tmax =" + g12_5(m.t) + " K",
                       ierr_, herr_);
    return false;
  }

  bool critical_point() {
    const saturation::CriticalPoint c = saturation::critical_point(x_);
    tc_ = c.t;
    pc_ = c.p;
    dc_ = c.d;
    if (c.ierr > 0) {
      p_ = dl_ = dv_ = 0.0;
      set_compositions(x_);
      saturation::report(120, "[SATT error 120] " + saturation::head(c.herr, 237), ierr_, herr_);
      return false;
    }
    if (i_ != 0) {
      omega_ = constants_.accen[i_];
    } else {
      for (int k = 1; k <= saturation::component_count(); ++k)
        omega_ += x_[k - 1] * constants_.accen[k];
    }
    return true;
  }

  // At Tc the answer is the critical point; above it the call fails with the same values.
  void at_critical_point() {
    p_ = pc_;
    dl_ = dv_ = dc_;
    set_compositions(unit_.data());
    if (t_ > tc_ + kCriticalWindow)
      saturation::report(121,
                         "[SATT error 121] temperature input to saturation routine is greater "
                         "than critical temperature; T =" +
                             g12_5(t_) + " K, Tcrit =" + g12_5(tc_) + " K.",
                         ierr_, herr_);
  }

  void start_pressure() {
    // A start pressure of zero or less would hold the Newton steps at zero.
    if (!start_mode_ || !(p_ > 0.0)) p_ = corresponding_states_pressure(t_, tc_, pc_, omega_);
  }

  void start_densities() {
    if (densities_known_) return;
    densities_known_ = true;
    const double theta = std::cbrt(std::abs(1.0 - t_ / tc_));
    const double s = (omega_ + 1.5) * theta;
    dl_start_ = dc_ * (1.0 + 1.113614 * s + 0.0804 * s * s);
    dv_start_ = dc_ * (1.0 - 1.078683 * s + 0.05014057 * s * s);
    if (dv_start_ < 0.0) dv_start_ = 1e-6;
  }

  // ---- pure fluid -----------------------------------------------------------------------

  void pure_fluid() {
    set_compositions(unit_.data());
    const bool pseudo_pure = flags_.pseudo_pure[static_cast<std::size_t>(i_)] != 0;
    if (t_ <= kNearCritical * tc_ || pseudo_pure) {
      int kguess = ancillary_start();
      if (pseudo_pure) {
        pseudo_pure_density(kguess);
        return;
      }
      if (newton(kguess)) return;
    } else {
      start_pressure();
    }
    spinodal_brackets();
  }

  // Pressure and densities from the fluid's saturation-curve table, else from its ancillary
  // equations where it has them; kguess 1 when a density came from one.
  int ancillary_start() {
    // The fluid's own saturation curve, where its table reaches, is a far closer start.
    saturation::CurveStart start;
    if (saturation::curve_start_at_temperature(i_, t_, start)) {
      p_ = start.p;
      dl_ = start.dl;
      dv_ = start.dv;
      return 1;
    }
    start_pressure();
    start_densities();
    dl_ = dl_start_;
    dv_ = dv_start_;
    int kguess = 0;
    int aerr = 0;
    ErrorText aherr;
    double value = 0.0;
    // A failed pressure equation leaves the corresponding-states pressure in place.
    const auto pressure_from = [&](auto routine) {
      routine(i_, t_, value, aerr, aherr);
      if (aerr <= 0 && value > 0.0) p_ = value;
    };
    if (saturation::has_equation(ps_codes_, i_)) pressure_from(PSATK);
    if (kph_ == 1 && saturation::has_equation(pl_codes_, i_)) pressure_from(PLSATK);
    const auto density_from = [&](auto routine, double& d) {
      routine(i_, t_, value, aerr, aherr);
      if (aerr < 1) {
        d = value;
        kguess = 1;
      }
    };
    if (saturation::has_equation(dl_codes_, i_)) density_from(DLSATK, dl_);
    if (saturation::has_equation(dv_codes_, i_)) density_from(DVSATK, dv_);
    return kguess;
  }

  // A pseudo-pure fluid has no coexisting phases of its own: the density of the asked side at
  // the ancillary pressure.
  void pseudo_pure_density(int kguess) {
    if (kph_ == 2) {
      TPRHO(t_, p_, x_, 2, kguess, dv_, ierr_, herr_);
      dl_ = dv_;
    } else {
      TPRHO(t_, p_, x_, 1, kguess, dl_, ierr_, herr_);
      dv_ = dl_;
    }
  }

  // Newton steps on the pressure toward equal Gibbs energies. True on success.
  bool newton(int kguess) {
    double previous = 1e6;
    ErrorText scratch;
    int serr = 0;
    DensitiesAtTemperature at(t_, x_);
    for (int it = 1; it <= kNewtonIterations; ++it) {
      at.solve(p_, 1, kguess, dl_, serr, scratch);
      if (serr != 0 || dl_ <= 0.0) {
        p_ *= 1.005;
        kguess = 0;
        continue;
      }
      at.solve(p_, 2, kguess, dv_, serr, scratch);
      if (serr != 0 || dv_ <= 0.0) {
        p_ *= 0.95;
        continue;
      }
      kguess = 1;
      const double dvol = 1.0 / dl_ - 1.0 / dv_;
      if (std::abs(dl_ - dv_) < 1e-8 || (std::abs(dvol) < 0.1 && t_ < tc_ - 1.0)) {
        saturation::report(124, "[SATT error 124] density roots equal", ierr_, herr_);
        return false;
      }
      // The vapour first, while the model still holds its state; the liquid's state then
      // starts the next liquid density.
      const double gv = at.gibbs(dv_);
      double delta = (at.gibbs(dl_) - gv) / dvol;
      if (std::abs(delta / p_) < 1e-6 || std::abs((delta - previous) / previous) < 1e-11)
        return converged(at, delta, kguess, it, scratch);
      previous = delta;
      for (int h = 0; h < 10 && std::abs(delta) > 0.4 * p_; ++h) delta *= 0.5;
      p_ -= delta;
      if (p_ > kPressureCeiling) break;
    }
    not_converged();
    if (t_ > kCriticalFallback * tc_) {
      p_ = pc_;
      dl_ = dv_ = dc_;
    }
    return false;
  }

  // The last step, and both densities at the pressure it gives. The liquid is solved first,
  // from the state the model still holds, and the vapour pressure taken while it holds the
  // vapour; a failed vapour is still the one reported, with the liquid density as it was.
  // lscratch is the steps' own, which TPRHO rewrites.
  bool converged(DensitiesAtTemperature& at, double delta, int kguess, int it,
                 ErrorText& lscratch) {
    ErrorText vscratch;
    int lerr = 0, verr = 0;
    p_ -= delta;
    const double dl_before = dl_;
    at.solve(p_, 1, kguess, dl_, lerr, lscratch);
    at.solve(p_, 2, kguess, dv_, verr, vscratch);
    if (verr != 0 || p_ > pc_ || dv_ > dc_) {
      dl_ = dl_before;
      saturation::report_untidied(
          123,
          saturation::density_failure_text("[SATT error 123]", "vapor", "pressure", it,
                                           vscratch, 147),
          ierr_, herr_);
      return false;
    }
    // The pressure of the vapour density: the liquid, far stiffer, would turn the last digits
    // of its density into a noisy pressure.
    p_ = at.pressure(dv_);
    if (lerr != 0 || p_ > pc_ || dl_ < dc_) {
      saturation::report_untidied(
          122,
          saturation::density_failure_text("[SATT error 122]", "liquid", "pressure", it,
                                           lscratch, 146),
          ierr_, herr_);
      return false;
    }
    // The error pair is still the blank one of the call's start: the steps use their own.
    return true;
  }

  void not_converged() {
    saturation::report(
        124, "[SATT error 124] iteration for saturation state did not converge" +
                 temperature_text(t_),
        ierr_, herr_);
  }

  // Near the critical point: both densities between their spinodal and the density of the
  // other spinodal's pressure, the pressure by Newton steps toward equal Gibbs energies.
  void spinodal_brackets() {
    start_densities();
    if (!(dl_start_ > 0.0 && dv_start_ > 0.0)) return;
    double dls = 0.0, dvs = 0.0;
    int lerr = 0, verr = 0;
    ErrorText scratch;
    LIQSPNDL(t_, x_, dls, lerr, scratch);
    VAPSPNDL(t_, x_, dvs, verr, scratch);
    if (lerr <= 0 && verr <= 0 && spinodal_iteration(dls, dvs)) {
      equal_gibbs_densities(dls, dvs);
      ierr_ = 0;
      herr_.blank();
      return;
    }
    not_converged();
    p_ = pc_;
    dl_ = dv_ = dc_;
  }

  bool spinodal_iteration(double dls, double dvs) {
    double pls = 0.0, pvs = 0.0;
    PRESSURE_TDX(t_, dls, x_, pls);
    PRESSURE_TDX(t_, dvs, x_, pvs);
    int berr = 0;
    ErrorText scratch;
    double d_high = 0.0, d_low = 0.0;
    DENSITY_BETWEEN_BOUNDS(t_, pvs, dls, 2.0 * dls, x_, d_high, berr, scratch);
    if (pls > 0.0) DENSITY_BETWEEN_BOUNDS(t_, pls, 0.0, dvs, x_, d_low, berr, scratch);
    p_ = 0.5 * (pls + pvs);
    if (p_ < 0.0) p_ = 0.5 * pvs;
    for (int it = 1; it <= kSpinodalIterations; ++it) {
      DENSITY_BETWEEN_BOUNDS(t_, p_, dvs, d_low, x_, dv_, berr, scratch);
      if (berr != 0) {
        p_ *= 1.001;
        continue;
      }
      DENSITY_BETWEEN_BOUNDS(t_, p_, dls, d_high, x_, dl_, berr, scratch);
      if (berr != 0) {
        p_ *= 0.999;
        continue;
      }
      const double delta =
          (saturation::gibbs_at_temperature(t_, dl_, x_) - saturation::gibbs_at_temperature(t_, dv_, x_)) / (1.0 / dl_ - 1.0 / dv_);
      double p_new = p_ - delta;
      if (p_new < 0.0) p_new = 0.5 * p_;
      p_ = p_new;
      if (100.0 * std::abs(delta / p_new) < 1e-6) return true;
    }
    return false;
  }

  // The densities from the pressure steps above carry the pressure's last step (1e-8 of it),
  // which near Tc moves them thousands of times as much: Newton steps in both densities on
  // equal pressure and equal Gibbs energy finish them, each density kept beyond its spinodal.
  // They stop at the rounding of the two differences (about 1e-10 of the densities 0.01 K
  // below Tc). Should they leave their sides, the state of the pressure steps stands.
  void equal_gibbs_densities(double dls, double dvs) {
    const double p = p_, dl = dl_, dv = dv_;
    if (!equal_gibbs_newton(dls, dvs)) {
      p_ = p;
      dl_ = dl;
      dv_ = dv;
    }
  }

  bool equal_gibbs_newton(double dls, double dvs) {
    double previous = 1.0;
    for (int it = 1; it <= kDensityNewtonSteps; ++it) {
      double pl = 0.0, pv = 0.0, dpl = 0.0, dpv = 0.0;
      PRESSURE_TDX(t_, dl_, x_, pl);
      PRESSURE_TDX(t_, dv_, x_, pv);
      DP_DRHO_TDX(t_, dl_, x_, dpl);
      DP_DRHO_TDX(t_, dv_, x_, dpv);
      const double dp = pl - pv;
      const double dg = saturation::gibbs_at_temperature(t_, dl_, x_) -
                        saturation::gibbs_at_temperature(t_, dv_, x_);
      // dg/dD = (dP/dD) / D on each side.
      const double det = dpl * dpv * (1.0 / dl_ - 1.0 / dv_);
      if (!(std::abs(det) > 0.0) || !std::isfinite(det)) return false;
      double step_l = (dpv * dg - dp * dpv / dv_) / det;
      double step_v = (dpl * dg - dp * dpl / dl_) / det;
      const double change = std::max(std::abs(step_l / dl_), std::abs(step_v / dv_));
      if (!std::isfinite(change)) return false;
      // Settled at the rounding: the step no longer shrinks.
      if (change < kDensityRounding && change > 0.5 * previous) break;
      for (int h = 0; h < 30 && (dl_ - step_l <= dls || dv_ - step_v >= dvs); ++h) {
        step_l *= 0.5;
        step_v *= 0.5;
      }
      dl_ -= step_l;
      dv_ -= step_v;
      if (!(dl_ > dls && dv_ < dvs && dv_ > 0.0)) return false;
      if (change < kDensitySettled) break;
      previous = change;
    }
    PRESSURE_TDX(t_, dv_, x_, p_);
    return true;
  }

  // ---- mixture --------------------------------------------------------------------------

  // The bubble or dew point from the mixture solver, and from our own iteration where that
  // fails or is the one asking. False when the call is over without a state to remember.
  bool mixture() {
    const MixtureSaturationServices& m = mixture_saturation_services();
    if (cache_.saturation_nested == 0 && m.bubble_dew_point != nullptr) {
      double d = 0.0, q = 0.0;
      m.bubble_dew_point(t_, p_, x_, kph_, 0, d, dl_, dv_, xl_, xv_, q, ierr_, herr_);
      if (ierr_ == 4) return false;
      if (ierr_ == 0 && (kph_ != 2 || dl_ >= 0.8 * dv_)) return true;
      // A "dew point" whose liquid is no denser than its vapour: the general solver again.
      if (ierr_ == 0 && m.two_phase_state != nullptr) {
        m.two_phase_state(t_, p_, x_, 1.0, d, 1, 1, 1, dl_, dv_, xl_, xv_, ierr_, herr_);
        if (ierr_ == 0) return true;
      }
    }
    saturation::mixture_saturation_at_temperature(t_, x_, kph_, start_mode_,
                                                  {tc_, pc_, dc_, 0, {}}, p_, dl_, dv_, xl_,
                                                  xv_, ierr_, herr_);
    return ierr_ == 0;
  }

  // ---- end of a call --------------------------------------------------------------------

  // A successful state is remembered; with the AGA8 model the vapour density is that model's.
  void finish(saturation::AgaModelSwitch* aga = nullptr) {
    if (ierr_ == 0 && i_ != 0 && p_ < kIdealGasPressure)
      p_ = gas_constant_.r * t_ * dv_;
    if (aga != nullptr && aga->restore() && ierr_ == 0)
      TPRHO(t_, p_, xv_, 2, 1, dv_, ierr_, herr_);
    if (ierr_ != 0 || on_sublimation_line_) return;
    SaturationCallCache& cache = cache_;
    saturation::remember(cache.satt_last, t_, p_, dl_, dv_, kph_, i_, x_, xl_, xv_);
    cache.satt_cache_valid = kTrue;
  }

  double t_;
  const double* x_;
  const int kph_;
  double& p_;
  double& dl_;
  double& dv_;
  double* xl_;
  double* xv_;
  int& ierr_;
  ErrorText& herr_;

  const bool sublimation_allowed_;
  bool on_sublimation_line_ = false;
  // The calling thread's records, found once for the call.
  const ComponentSelection& selection_ = thread_record(component_selection);
  const ComponentConstants& constants_ = thread_record(component_constants);
  const CurrentGasConstant& gas_constant_ = thread_record(current_gas_constant);
  const SpecialMixtureFlags& flags_ = thread_record(special_mixture_flags).get();
  const ModelCodeTable& ps_codes_ = thread_record(ps_ancillary_codes);
  const ModelCodeTable& pl_codes_ = thread_record(pl_ancillary_codes);
  const ModelCodeTable& dl_codes_ = thread_record(dl_ancillary_codes);
  const ModelCodeTable& dv_codes_ = thread_record(dv_ancillary_codes);
  SaturationCallCache& cache_ = thread_record(saturation_call_cache).get();

  int i_ = 0;
  bool start_mode_ = false;
  Composition unit_{};
  double tc_ = 0.0, pc_ = 0.0, dc_ = 0.0, omega_ = 0.0;
  double dl_start_ = 0.0, dv_start_ = 0.0;
  bool densities_known_ = false;
};

// A state returned as a success has matter on both sides of the line: the melting line has
// no vapour density (kph 3), the sublimation line no liquid density (kph 4).
void check_state(int kph, double p, double dl, double dv, int& ierr, ErrorText& herr) {
  using checks::Need;
  checks::physical("SATT", 124,
                   {checks::pressure(p), checks::density(dl, 0, kph == 4 ? Need::not_negative
                                                                         : Need::positive),
                    checks::density(dv, 0, kph == 3 ? Need::not_negative : Need::positive)},
                   ierr, herr);
}

}  // namespace

void SATT(double t, const double* x, int kph, double& p, double& dl, double& dv, double* xl,
          double* xv, int& ierr, ErrorText& herr) {
  // A negative T asks for |T| from start values.
  if (!checks::accept("SATT", {checks::temperature(t, 1, checks::Need::finite)}, x, 8, ierr,
                      herr))
    return;
  SaturationAtTemperature(t, x, kph, p, dl, dv, xl, xv, ierr, herr).run();
  check_state(kph, p, dl, dv, ierr, herr);
}

void saturation::satt_with_sublimation(double t, const double* x, int kph, double& p, double& dl,
                                       double& dv, double* xl, double* xv, int& ierr,
                                       ErrorText& herr) {
  SaturationAtTemperature(t, x, kph, p, dl, dv, xl, xv, ierr, herr, true).run();
}

bool saturation::equilibrium_at_temperature(int i, double t, double& p, double& dl, double& dv) {
  const Composition x = saturation::unit_composition(i);
  Composition xl{}, xv{};
  int ierr = 0;
  ErrorText herr;
  SaturationAtTemperature(t, x.data(), 1, p, dl, dv, xl.data(), xv.data(), ierr, herr).run();
  // The pressure of the equilibrium itself, not the ideal gas of the result at low pressures:
  // the curve stays smooth where the result switches.
  if (ierr == 0 && p < kIdealGasPressure) PRESSURE_TDX(t, dv, x.data(), p);
  return ierr == 0;
}

}  // namespace vapron
