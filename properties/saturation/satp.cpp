// SATP: the saturation state at a given pressure. A pure fluid is solved by Newton steps on
// the temperature toward equal Gibbs energies, from ancillary or corresponding-states start
// values, with a secant over SATT as fall-back; a mixture goes to the bubble/dew-point
// solver, and to an iteration of its own where that fails. The phase flags 3 and 4 ask for the melting and sublimation temperature. The last
// successful call answers a repeated one.
#include <cmath>
#include <string>

#include "platform/fortran_format.h"
#include "platform/thread_state.h"
#include "properties/eos/api.h"
#include "properties/eos/composition_rules.h"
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

// Single-precision constants as the iteration uses them.
constexpr double k098 = 0.9800000190734863;
constexpr double k09999 = 0.9998999834060669;
constexpr double kThreeSevenths = 0.4285709857940674;
constexpr double kCriticalShare = 0.99999999;
constexpr double kAboveCritical = 1.000001;
constexpr int kNewtonPasses = 100;
constexpr int kSecantSteps = 20;

std::string megapascal(double p_kpa) { return g12_5(p_kpa / 1000.0) + " MPa"; }

class SaturationAtPressure {
 public:
  SaturationAtPressure(double p, const double* x, int kph, double& t, double& dl, double& dv,
                       double* xl, double* xv, int& ierr, ErrorText& herr,
                       bool sublimation_allowed = false)
      : p_(p), x_(x), kph_(kph), t_(t), dl_(dl), dv_(dv), xl_(xl), xv_(xv), ierr_(ierr),
        herr_(herr), sublimation_allowed_(sublimation_allowed) {}

  void run() {
    i_ = pure_component_index(selection_, x_);
    ierr_ = 0;
    herr_.blank();
    SaturationCallCache& cache = cache_;
    if (cache.satp_cache_valid != kFalse && p_ > 1e-7 &&
        saturation::answers(cache.satp_last, p_, cache.satp_last.p, kph_, i_, x_)) {
      t_ = cache.satp_last.t;
      dl_ = cache.satp_last.dl;
      dv_ = cache.satp_last.dv;
      saturation::recall(cache.satp_last, xl_, xv_);
      return;
    }
    if (kph_ < 1 || kph_ > 4) {
      saturation::report(149,
                         "[SATP error 149] phase flag out of range (1 to 4); kph =" + i3(kph_),
                         ierr_, herr_);
      return;
    }
    unit_ = saturation::unit_composition(i_);
    t_ = 300.0;
    dl_ = dv_ = 0.0;
    saturation::copy_composition(i_ != 0 ? unit_.data() : x_, xl_);
    saturation::copy_composition(i_ != 0 ? unit_.data() : x_, xv_);
    if (kph_ >= 3) {
      if (on_line()) finish();
      return;
    }
    if (!maximum_pressure() || !critical_point() || !range_check()) return;
    if (i_ != 0 && p_ < constants_.triple_point_pressure[i_]) {
      if (below_triple_point()) finish();
      return;
    }
    if (i_ != 0 && p_ / pc_ >= kCriticalShare) {
      at_critical_point();
      return;
    }
    saturation::AgaModelSwitch aga;
    if (i_ != 0) {
      pure_fluid();
      // A triple-point pressure in the fluid file a little below the equation's own lets a
      // pressure just under the latter through to a liquid below the triple point.
      if (ierr_ == 0 && !sublimation_allowed_ &&
          t_ < component_constants.ttpn[i_] * (1.0 - 1e-6)) {
        below_triple_point();
        return;
      }
    } else if (!mixture()) {
      return;
    }
    finish(&aga);
  }

 private:
  // ---- melting and sublimation lines ----------------------------------------------------

  // The melting or sublimation temperature, with the density of the fluid phase on the line.
  bool on_line() {
    int lerr = 0;
    ErrorText lherr;
    const bool melting = kph_ == 3;
    (melting ? MELTP : SUBLP)(p_, x_, t_, lerr, lherr);
    return saturation::state_on_line(melting, t_ > 0.0, t_, p_, x_, dl_, dv_, lerr, lherr, ierr_,
                                     herr_);
  }

  // A pure fluid below its triple-point pressure is a vapour over the solid: no liquid to be
  // saturated. Where the caller asks for it, the state is that vapour on the sublimation line;
  // without a sublimation temperature (none either at a pressure of zero or less) there is none.
  bool below_triple_point() {
    if (sublimation_allowed_) SUBLP(p_, x_, t_, ierr_, herr_);
    if (!sublimation_allowed_ || ierr_ > 0 || !(t_ > 0.0)) {
      t_ = constants_.ttpn[i_];
      saturation::report(2,
                         "[SATP error 2] pressure less than triple point pressure; P =" +
                             megapascal(p_) + ", Ptp =" +
                             megapascal(constants_.triple_point_pressure[i_]) + ".",
                         ierr_, herr_);
      return false;
    }
    int verr = 0;
    ErrorText vherr;
    saturation::vapour_on_line(t_, p_, x_, dv_, verr, vherr);
    on_sublimation_line_ = true;
    return true;
  }

  // ---- checks before the iteration ------------------------------------------------------

  bool maximum_pressure() {
    if (i_ != 0) return true;  // a pure fluid's is Pc, tested below
    const saturation::EnvelopeExtreme m = saturation::envelope_extreme(MAXP, x_);
    if (!m.known || !(p_ > m.p + 10.0)) return true;
    saturation::report(145,
                       "[SATP error 145] pressure greater than maxcondenbar pressure; P =" +
                           megapascal(p_) + ", Pmax =" + megapascal(m.p),
                       ierr_, herr_);
    return false;
  }

  bool critical_point() {
    const saturation::CriticalPoint c = saturation::critical_point(x_);
    tc_ = c.t;
    pc_ = c.p;
    dc_ = c.d;
    if (c.ierr <= 0) return true;
    saturation::report(140, "[SATP error 140] " + saturation::head(c.herr, 237), ierr_, herr_);
    return false;
  }

  // Anything but a temperature violation (which the start temperature 0.8 Tc may cause)
  // ends the call.
  bool range_check() {
    double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
    int lerr = 0;
    ErrorText lherr;
    CHECK_LIMITS(ModelCode("EOS"), 0.8 * tc_, 0.0, p_, x_, tmin, tmax, dmax, pmax, lerr, lherr);
    dmax_ = dmax;
    if (lerr <= 1) return true;
    t_ = 0.8 * tc_;
    saturation::report(lerr, "[SATP error" + i3(lerr) + "] " + saturation::head(lherr, 238),
                       ierr_, herr_);
    return false;
  }

  void at_critical_point() {
    t_ = tc_;
    dl_ = dv_ = dc_;
    if (p_ / pc_ > kAboveCritical)
      saturation::report(141,
                         "[SATP error 141] pressure input to saturation routine is greater "
                         "than critical pressure; P =" +
                             megapascal(p_) + ", Pcrit =" + megapascal(pc_) + ".",
                         ierr_, herr_);
  }

  // ---- pure fluid -----------------------------------------------------------------------

  void pure_fluid() {
    int kguess = start_values();
    if (flags_.pseudo_pure[static_cast<std::size_t>(i_)] != 0) {
      if (kph_ == 2) {
        TPRHO(t_, p_, x_, 2, kguess, dv_, ierr_, herr_);
        dl_ = dv_;
      } else {
        TPRHO(t_, p_, x_, 1, kguess, dl_, ierr_, herr_);
        dv_ = dl_;
      }
      return;
    }
    if (!newton(kguess)) secant_over_satt();
  }

  // The temperature and densities of the fluid's saturation-curve table; elsewhere the
  // temperature from the corresponding-states rule (with densities near the critical point),
  // replaced by the ancillary equations where the fluid has them. kguess 1 when densities
  // were estimated.
  int start_values() {
    // The fluid's own saturation curve, where its table reaches, is a far closer start.
    saturation::CurveStart start;
    if (saturation::curve_start_at_pressure(i_, p_, start)) {
      t_ = start.t;
      dl_ = start.dl;
      dv_ = start.dv;
      return 1;
    }
    const double omega = constants_.accen[i_];
    const double pr = p_ / pc_;
    t_ = tc_ / (1.0 - kThreeSevenths * std::log10(pr) / (1.0 + omega));
    int kguess = 0;
    if (p_ > k098 * pc_) {
      const double u = (1.6 - omega) * (1.0 - pr);
      t_ = tc_ * (1.0 - 0.103947 * u - 0.04108265 * u * u);
      const double v = (3.0 + omega) * std::cbrt(1.0 - pr);
      dv_ = dc_ * (1.0 - 0.290039 * v - 0.007120197 * v * v);
      dl_ = dc_ * (1.0 + 0.298544 * v + 0.01870808 * v * v);
      kguess = 1;
    }
    int aerr = 0;
    ErrorText aherr;
    double value = 0.0;
    const auto temperature_from = [&](auto routine) {
      routine(p_, x_, value, aerr, aherr);
      if (value > 0.0) t_ = value;
    };
    if (saturation::has_equation(ps_codes_, i_)) temperature_from(TSATP);
    if (kph_ == 1 && saturation::has_equation(pl_codes_, i_)) temperature_from(TSATPL);
    const auto density_from = [&](auto routine, double& d) {
      kguess = 1;
      routine(i_, t_, value, aerr, aherr);
      d = value;
    };
    if (saturation::has_equation(dl_codes_, i_)) density_from(DLSATK, dl_);
    if (saturation::has_equation(dv_codes_, i_)) density_from(DVSATK, dv_);
    return kguess;
  }

  // Newton steps on the temperature; true when both densities hold at the result.
  bool newton(int kguess) {
    ErrorText scratch;
    int serr = 0;
    double backoff = 1.0002;
    for (int pass = 1; pass <= kNewtonPasses; ++pass) {
      TPRHO(t_, p_, x_, 1, kguess, dl_, serr, scratch);
      if (serr != 0 || dl_ < dc_) {
        t_ /= backoff;
        backoff = 1.0 + (backoff - 1.0) / 1.2;
        continue;
      }
      TPRHO(t_, p_, x_, 2, kguess, dv_, serr, scratch);
      if (serr != 0 || dv_ > dc_) {
        t_ = 1.001 * t_ > tc_ ? 1.00005 * t_ : 1.001 * t_;
        if (dv_ > dc_) dv_ = 0.5 * dc_;
        continue;
      }
      kguess = 1;
      // (G1 - G2) / (s1 - s2) toward equal Gibbs energies; the vapour first, while the model
      // still holds its state.
      const saturation::ResidualGhs vapour = saturation::residual_ghs(t_, dv_, x_);
      const saturation::PhaseDifference diff = saturation::phase_difference(
          t_, dl_, dv_, saturation::residual_ghs(t_, dl_, x_), vapour);
      double dt = diff.g / diff.s;
      if (std::abs(dt) < 1e-6) {
        t_ += dt;
        return densities_at_result(kguess, pass);
      }
      for (int k = 0; k < 100 && dt > 0.5 * t_; ++k) dt *= 0.25;
      t_ += dt;
    }
    return false;
  }

  bool densities_at_result(int kguess, int pass) {
    ErrorText scratch;
    int serr = 0;
    TPRHO(t_, p_, x_, 1, kguess, dl_, serr, scratch);
    if (serr != 0 || t_ > tc_ || dl_ < dc_) {
      saturation::report(142,
                         saturation::density_failure_text("[SATP error 142]", "liquid",
                                                          "temperature", pass, scratch, 142),
                         ierr_, herr_);
      return false;
    }
    TPRHO(t_, p_, x_, 2, kguess, dv_, serr, scratch);
    if (serr != 0 || dv_ > dc_) {
      saturation::report(143,
                         saturation::density_failure_text("[SATP error 143]", "vapor",
                                                          "temperature", pass, scratch, 143),
                         ierr_, herr_);
      return false;
    }
    ierr_ = 0;
    herr_.blank();
    return true;
  }

  // Secant steps on the vapour pressure of SATT from just below the critical point.
  void secant_over_satt() {
    double t1 = 0.999 * tc_, p1 = 0.0, p2 = 0.0;
    SATT(t1, x_, kph_, p1, dl_, dv_, xl_, xv_, ierr_, herr_);
    double t2 = 0.9995 * tc_;
    for (int n = 0;;) {
      SATT(t2, x_, kph_, p2, dl_, dv_, xl_, xv_, ierr_, herr_);
      if (std::abs(p2 - p_) < 1e-6 && ierr_ == 0) {
        t_ = t2;
        return;
      }
      ++n;
      if (std::abs(p2 - p1) < 1e-12 || n > kSecantSteps) {
        t_ = t2;
        saturation::report(
            144,
            "[SATP error 144] iteration for saturation state did not converge; P =" +
                megapascal(p_) + ".",
            ierr_, herr_);
        if (p_ > k09999 * pc_) {
          t_ = tc_;
          dl_ = dv_ = dc_;
        }
        return;
      }
      double tn = t1 - (p1 - p_) * (t2 - t1) / (p2 - p1);
      if (tn > tc_) tn = 0.5 * (tc_ + std::max(t1, t2));
      t_ = tn;
      t1 = t2;
      p1 = p2;
      t2 = tn;
    }
  }

  // ---- mixture --------------------------------------------------------------------------

  // The bubble or dew point from the mixture solver, and from our own iteration where that
  // fails or is the one asking.
  bool mixture() {
    const MixtureSaturationServices& m = mixture_saturation_services();
    if (cache_.saturation_nested == 0 && m.bubble_dew_point != nullptr) {
      double d = 0.0, q = 0.0;
      double p = p_;
      m.bubble_dew_point(t_, p, x_, kph_ + 2, 0, d, dl_, dv_, xl_, xv_, q, ierr_, herr_);
      if (ierr_ == 0) return true;
    }
    saturation::mixture_saturation_at_pressure(p_, x_, kph_, {tc_, pc_, dc_, 0, {}}, dmax_, t_,
                                               dl_, dv_, xl_, xv_, ierr_, herr_);
    return ierr_ == 0;
  }

  // ---- end of a call --------------------------------------------------------------------

  void finish(saturation::AgaModelSwitch* aga = nullptr) {
    if (aga != nullptr && aga->restore() && ierr_ == 0)
      TPRHO(t_, p_, xv_, 2, 1, dv_, ierr_, herr_);
    if (ierr_ != 0 || on_sublimation_line_) return;
    SaturationCallCache& cache = cache_;
    saturation::remember(cache.satp_last, t_, p_, dl_, dv_, kph_, i_, x_, xl_, xv_);
    cache.satp_cache_valid = kTrue;
  }

  const double p_;
  const double* x_;
  const int kph_;
  double& t_;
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
  const SpecialMixtureFlags& flags_ = thread_record(special_mixture_flags).get();
  const ModelCodeTable& ps_codes_ = thread_record(ps_ancillary_codes);
  const ModelCodeTable& pl_codes_ = thread_record(pl_ancillary_codes);
  const ModelCodeTable& dl_codes_ = thread_record(dl_ancillary_codes);
  const ModelCodeTable& dv_codes_ = thread_record(dv_ancillary_codes);
  SaturationCallCache& cache_ = thread_record(saturation_call_cache).get();

  int i_ = 0;
  Composition unit_{};
  double tc_ = 0.0, pc_ = 0.0, dc_ = 0.0;
  double dmax_ = 0.0;
};

}  // namespace

void SATP(double p, const double* x, int kph, double& t, double& dl, double& dv, double* xl,
          double* xv, int& ierr, ErrorText& herr) {
  using checks::Need;
  // P <= 0 is below the triple point: error 2 of the iteration's own tests.
  if (!checks::accept("SATP", {checks::pressure(p, 4, Need::finite)}, x, 8, ierr, herr)) return;
  SaturationAtPressure(p, x, kph, t, dl, dv, xl, xv, ierr, herr).run();
  // The melting line has no vapour density (kph 3), the sublimation line no liquid density.
  checks::physical("SATP", 144,
                   {checks::temperature(t),
                    checks::density(dl, 0, kph == 4 ? Need::not_negative : Need::positive),
                    checks::density(dv, 0, kph == 3 ? Need::not_negative : Need::positive)},
                   ierr, herr);
}

void saturation::satp_with_sublimation(double p, const double* x, int kph, double& t, double& dl,
                                       double& dv, double* xl, double* xv, int& ierr,
                                       ErrorText& herr) {
  SaturationAtPressure(p, x, kph, t, dl, dv, xl, xv, ierr, herr, true).run();
}

}  // namespace vapron
