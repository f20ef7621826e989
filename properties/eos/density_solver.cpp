// TPRHO: the density at given temperature, pressure and composition on the liquid or the
// vapour branch. The liquid branch iterates on v = ln(1/D) against the pressure, the vapour
// branch on v against ln P, both with Halley steps; the start values and the root checks keep
// the iteration on the requested branch. Every loop is bounded and ends in an error.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/fortran_format.h"
#include "platform/thread_state.h"
#include "properties/eos/api.h"
#include "properties/eos/composition_rules.h"
#include "properties/eos/densities_at_temperature.h"
#include "properties/eos/mixture_models.h"
#include "properties/eos/property_frame.h"
#include "properties/setup/api.h"
#include "properties/setup/input_checks.h"
#include "properties/storage.h"

namespace vapron {
namespace {

constexpr int kMaxIterations = 40;
constexpr int kMaxStartTrials = 9;
constexpr double kLowPressure = 1e-8;    // kPa: below it a vapour is an ideal gas
constexpr double kDensityCeiling = 1e8;  // mol/L: no liquid is denser
constexpr double kMarkerWindow = 0.10000000149011612;
constexpr double kSupercriticalVapourFactor = 0.9900000095367432;

// ---- services ---------------------------------------------------------------------------------

// The Peng-Robinson query. Only a switch of model makes saved saturation results stale, so
// the query leaves them.
bool peng_robinson_active() {
  if (mixture_models().pr_model_switch == nullptr) return false;
  int iflag = -1;
  mixture_models().pr_model_switch(iflag);
  return iflag == 1;
}

// d2P/dD2 as D2P_DRHO2_TDX gives it, 2 B r T at zero density.
double d2p_drho2(const frame::State& s, const frame::Derivatives& a) {
  return s.d > frame::kZeroDensity ? frame::k_factor(a) * s.r * s.t / s.d
                                   : 2.0 * frame::second_virial(s) * s.r * s.t;
}

// P, dP/dD and d2P/dD2 at (t, d, x), as PRESSURE_TDX, DP_DRHO_TDX and D2P_DRHO2_TDX give
// them, from one pass through the frame.
struct PressureState {
  double p = 0.0, dpdd = 0.0, d2pdd2 = 0.0;
};

[[gnu::always_inline]] inline PressureState pressure_state(const frame::State& s,
                                                          const frame::Derivatives& a) {
  return {frame::pressure(s, a), s.r * s.t * frame::y_factor(a), d2p_drho2(s, a)};
}

// With the evaluations of one caller's solutions (the Helmholtz branches only), a density
// evaluated before answers from its pairs, and a new one is kept with (0, 0) too, which every
// refresh forms: the Gibbs energy at the same density then needs no model call.
PressureState pressure_state(const frame::State& s, density::Evaluations* kept = nullptr) {
  if (frame::closed_forms(s)) {
    const frame::BwrValues b =
        frame::bwr_values(s, frame::kPressure | frame::kPressureDrho | frame::kPressureDrho2);
    return {b.p, b.pd, b.pdd};
  }
  return pressure_state(s, kept != nullptr ? kept->pairs_at(s)
                                           : frame::residual(s, {{0, 1}, {0, 2}, {0, 3}}));
}

// dP/dD, d2P/dD2 and d2P/dT dD as ALL_PROPERTIES_TDX gives them (the mixed derivative is 0 for
// the BWR closed forms), without the rest of that property set.
struct StabilityDerivatives {
  double dpdd = 0.0, d2pdd2 = 0.0, d2pdtdd = 0.0;
};

StabilityDerivatives stability_derivatives(const frame::State& s) {
  const double t = s.t;
  if (frame::closed_forms(s)) {
    const frame::BwrValues b = frame::bwr_values(s, frame::kPressureDrho | frame::kPressureDrho2);
    return {b.pd, b.pdd, 0.0};
  }
  const frame::Derivatives a = frame::residual(s, {{0, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 3}});
  return {s.r * t * frame::y_factor(a), d2p_drho2(s, a), s.r * frame::w_factor(a)};
}

// A mixed derivative that is positive, or that the property set or the model could not give
// (the marker, or no number).
bool mixed_derivative_acceptable(double d2pdtdd) {
  return !(d2pdtdd < 0.0) || std::abs(d2pdtdd - frame::kNotAvailable) < kMarkerWindow;
}

int component_count() { return std::clamp(component_selection.nc, 0, kMaxComponents); }

// -ln(dc) of the last critical density asked for: every liquid solution of a fluid needs the
// same logarithm.
struct CriticalDensityLog {
  double dc = 0.0, value = 0.0;
};
VAPRON_LOCAL_TLS constinit thread_local CriticalDensityLog critical_density_log;

double minus_log_of_critical_density(double dc) {
  CriticalDensityLog& c = thread_record(critical_density_log);
  if (dc != c.dc) {
    c.value = -std::log(dc);
    c.dc = dc;
  }
  return c.value;
}

// ---- the solver -------------------------------------------------------------------------------

enum class Outcome { converged, vapour_branch, failed };

class DensitySolver {
 public:
  DensitySolver(double t, double p, const double* x, int kph, int kguess, double& d, int& ierr,
                ErrorText& herr, density::SharedParts& shared)
      : t_(t), p_(p), x_(x), kph_(kph), kguess_(kguess), d_(d), ierr_(ierr), herr_(herr),
        shared_(shared) {}

  void run() {
    ierr_ = 0;
    herr_.blank();
    if (!shared_.gas_constant_known) {
      MIXTURE_GAS_CONSTANT(x_, shared_.r);
      shared_.gas_constant_known = true;
    }
    r_ = shared_.r;
    if (!valid_inputs() || low_pressure()) return;
    if (!shared_.peng_robinson_known) {
      shared_.peng_robinson = peng_robinson_active();
      shared_.peng_robinson_known = true;
    }
    if (shared_.peng_robinson && peng_robinson_estimate()) return;
    if (shared_.critical_point_known) {
      tc_ = shared_.tc;
      pc_ = shared_.pc;
      dc_ = shared_.dc;
      d_unstable_ = dc_;
    } else if (!critical_point()) {
      return;
    }
    if (!choose_branch()) return;
    Outcome outcome = Outcome::vapour_branch;
    if (liquid_) {
      start_value(true);
      outcome = liquid_branch();
    }
    if (outcome == Outcome::vapour_branch) {
      liquid_ = false;
      start_value(!was_liquid_);
      outcome = vapour_branch();
    }
    if (outcome == Outcome::converged) check_root();
    // Only zero pressure has no matter in it.
    checks::physical("TPRHO", liquid_ ? 202 : 203,
                     {checks::density(d_, 0, p_ > 0.0 ? checks::Need::positive
                                                      : checks::Need::not_negative)},
                     ierr_, herr_);
  }

 private:
  bool liquid_request() const { return kph_ == 1 || kph_ == -1; }

  // Inputs for which no density exists: the solver does not guess one.
  bool valid_inputs() {
    using checks::Need;
    // Once t and x have passed, only the pressure is new.
    if (shared_.inputs_accepted) {
      if (!checks::accept("TPRHO", {checks::pressure(p_, 201, Need::finite)}, ierr_, herr_))
        return false;
    } else {
      if (!checks::accept("TPRHO",
                          {checks::temperature(t_, 201, Need::finite),
                           checks::pressure(p_, 201, Need::finite)},
                          x_, 201, ierr_, herr_))
        return false;
      shared_.inputs_accepted = true;
    }
    if (!(t_ > 0.0)) return illegal_input("(T <= 0)");
    if (!(p_ >= 0.0)) return illegal_input("(P < 0)");
    if (p_ == 0.0 && liquid_request()) return illegal_input("(P = 0 for a liquid)");
    return true;
  }

  // Far below any saturation pressure the vapour is an ideal gas; a liquid is still solved.
  bool low_pressure() {
    if (p_ >= kLowPressure || liquid_request()) return false;
    const double d = p_ / (r_ * t_);
    if (p_ > 0.0 && !(d > 0.0)) return !illegal_input("(P too small for a density at T)");
    d_ = d;
    return true;
  }

  // With the Peng-Robinson model active its estimates give the density, or the start value
  // of a liquid at low pressure. True when the call is done.
  bool peng_robinson_estimate() {
    if (mixture_models().pr_density_estimate == nullptr) return false;
    double dl = 0.0, dv = 0.0;
    mixture_models().pr_density_estimate(t_, p_, x_, dl, dv);
    if (dl > kDensityCeiling) {
      fail_liquid_message();
      return true;
    }
    double choice = dl;
    if (dv >= 1e-12) {
      const int k = std::abs(kph_);
      if (k == 2)
        choice = dv;
      else if (k != 1)
        choice = std::abs(dl - d_) < std::abs(dv - d_) ? dl : dv;
    }
    if (p_ > 1.0 || kph_ == 2) {
      d_ = choice;
      return true;
    }
    d_ = kph_ == 1 && choice < 1e-6 ? 0.0 : choice;
    return false;
  }

  bool critical_point() {
    // A pure fluid's critical point needs no error pair.
    if (!pure_critical_point(x_, tc_, pc_, dc_)) {
      int cierr = 0;
      ErrorText cherr;
      CRITICAL_PARAMETERS(x_, tc_, pc_, dc_, cierr, cherr);
      if (cierr > 0) {
        finish(200, "[TPRHO error 200] " + std::string(cherr.full().substr(0, 236)));
        return false;
      }
    }
    d_unstable_ = dc_;
    shared_.critical_point_known = true;
    shared_.tc = tc_;
    shared_.pc = pc_;
    shared_.dc = dc_;
    return true;
  }

  bool choose_branch() {
    if (kph_ == -1 || kph_ == -2) {
      liquid_ = kph_ == -1;
    } else if (t_ > tc_ && p_ < kSupercriticalVapourFactor * pc_ * (7.0 * (t_ / tc_ - 1.0) + 1.0)) {
      liquid_ = false;
    } else if (p_ >= pc_ || t_ >= tc_) {
      liquid_ = true;
    } else if (kph_ == 1 || kph_ >= 2) {
      liquid_ = kph_ == 1;
    } else if (kguess_ == 0) {
      finish(201, "[TPRHO error 201] illegal input to TPRHO (kph <= 0); use TPFLSH instead");
      return false;
    } else {
      liquid_ = d_ >= dc_;
    }
    was_liquid_ = liquid_;
    return true;
  }

  // v at the start of a branch; first tells whether no branch ran before.
  void start_value(bool first) {
    if (kguess_ == 1 && d_ > 0.0) {
      v_ = -std::log(d_);
      return;
    }
    if (kguess_ != 0 && kguess_ != 1) {
      if (first) v_ = 0.0;
      return;
    }
    double d0 = 0.0;
    if (p_ > pc_ && t_ > tc_)
      d0 = liquid_ ? 2.0 * dc_ : p_ / (r_ * t_);
    else if (!liquid_)
      d0 = p_ / (r_ * t_);
    else
      d0 = liquid_start();
    if (!(d0 > 0.0) || !std::isfinite(d0)) d0 = 1.0;
    v_ = -std::log(d0);
  }

  // The Rackett estimate, raised until it lies on the stable liquid side, and at least 2 Dc.
  double liquid_start() {
    const double zc = pc_ / (dc_ * r_ * tc_);
    double dr =
        pc_ / (r_ * tc_ * std::pow(zc, 1.0 + std::pow(std::abs(1.0 - t_ / tc_), 2.0 / 7.0)));
    double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
    MODEL_LIMITS(ModelCode("EOS"), x_, tmin, tmax, dmax, pmax);
    dr = std::min(dr, dmax);
    for (int trial = 1; trial <= kMaxStartTrials; ++trial) {
      const StabilityDerivatives s = stability_derivatives(state_at(dr));
      if (s.dpdd >= 0.0 && !(s.d2pdd2 < 0.0 && t_ < tc_) && mixed_derivative_acceptable(s.d2pdtdd))
        break;
      if (trial < kMaxStartTrials) dr *= 1.1;
    }
    return std::max(std::min(dr, dmax), 2.0 * dc_);
  }

  void raise_tolerance(int i) {
    if (i == 10 || i == 15) tol_ *= 10.0;
  }

  // The frame state at density d: the temperature and the composition stay for the whole call,
  // and with them the gas constant, the model branch and the reducing values.
  frame::State state_at(double d) { return shared_.state_at(t_, d, x_); }

  // The pressure state at d. Near the critical temperature the iterations can swing between
  // the same two densities; the last two states answer again, as the model's inputs do not
  // change within one call.
  PressureState pressure_at(double d) {
    for (const Remembered& r : remembered_)
      if (r.known && r.d == d) return r.state;
    Remembered& r = remembered_[next_remembered_];
    next_remembered_ = 1 - next_remembered_;
    r = {true, d, pressure_state(state_at(d), shared_.evaluations)};
    return r.state;
  }

  Outcome liquid_branch() {
    const double ln_inv_dc = dc_ > 0.0 ? minus_log_of_critical_density(dc_) : 0.0;
    d_stable_ = 100.0;
    double last_good_v = v_, previous_d = 0.0, d = 0.0;  // d is set before it is read
    for (int i = 1; i <= kMaxIterations; ++i) {
      if (i == 12 || i == 18) v_ = -std::log(1.3 * d);
      d = std::exp(-v_);
      d_ = d;
      if (d > kDensityCeiling) return fail_liquid();
      const PressureState s = pressure_at(d);
      if (s.dpdd <= 0.0) {
        d_unstable_ = std::max(d_unstable_, d);
        v_ = v_ - 0.1 > last_good_v ? 0.5 * (v_ + last_good_v) : v_ - 0.1;
        continue;
      }
      if (d < d_stable_ && d > d_unstable_) d_stable_ = d;
      last_good_v = v_;
      const double l = p_ - s.p;
      double j = l / (d * (s.dpdd + 0.5 * l * (s.d2pdd2 + s.dpdd / d) / s.dpdd));
      if (std::abs(j) > 100.0) j = l / (s.dpdd * d);
      raise_tolerance(i);
      if ((1e-4 * tol_ > std::abs(j / p_) || std::abs(d - previous_d) < 1e-11) &&
          std::abs(l) < 0.001) {
        d_ = std::exp(-(v_ - j));
        return Outcome::converged;
      }
      double v_new = v_ - j;
      if (std::abs(v_new - v_) > 0.1 && t_ < 1.5 * tc_) v_new = v_new < v_ ? v_ - 0.11 : v_ + 0.11;
      if (v_new > ln_inv_dc && t_ < tc_) v_new = 0.5 * (v_ + ln_inv_dc);
      v_ = v_new;
      if (v_ < -5.0 && t_ >= tc_) return Outcome::vapour_branch;
      previous_d = d;
    }
    d_ = std::exp(-v_);
    if (t_ >= tc_) return Outcome::vapour_branch;
    return fail_liquid();
  }

  Outcome vapour_branch() {
    const double ln_p = std::log(p_);
    for (int i = 1; i <= kMaxIterations; ++i) {
      const double d = std::exp(-v_);
      d_ = d;
      const PressureState s = pressure_at(d);
      if (s.dpdd <= 0.0) d_unstable_ = std::min(d_unstable_, d);
      if (s.dpdd > 0.0 && d > d_stable_ && d < d_unstable_) d_stable_ = d;
      if (s.dpdd <= 0.0 || s.p <= 0.0) {
        v_ += 0.1;
        continue;
      }
      const double l = ln_p - std::log(s.p);
      const double q = s.dpdd / s.p;
      const double b = s.d2pdd2 / s.p - q * q + q / d;
      double u = l / (d * (q + 0.5 * s.p * l * b / s.dpdd));
      if (std::abs(u) > 1.0) u = s.p * l / (s.dpdd * d);
      if (std::abs(u) > 25.0) u = 1e-6;
      raise_tolerance(i);
      if (std::abs(u) < 1e-4 * tol_) return Outcome::converged;
      v_ -= u;
    }
    d_ = std::exp(-v_);
    return fail_vapour();
  }

  // Near the critical region a root may lie on the unstable or the wrong side of the loop.
  void check_root() {
    if (t_ >= 1.2 * tc_ || d_ <= 0.2 * dc_ || d_ >= 2.0 * dc_) return;
    const StabilityDerivatives s = stability_derivatives(state_at(d_));
    if (s.dpdd >= 0.0 && mixed_derivative_acceptable(s.d2pdtdd)) return;
    if (component_selection.nc == 1) {
      const CasNumber& cas = component_cas_numbers.cas_number[1];
      if (cas == "124-38-9" && s.d2pdtdd > -23.0) return;  // carbon dioxide
      if (cas == "7440-59-7" && d_ > 32.0) return;         // helium
    }
    if (kph_ == 1)
      fail_liquid();
    else
      fail_vapour();
  }

  // ---- errors ----

  bool illegal_input(const char* what) {
    finish(201, std::string("[TPRHO error 201] illegal input to TPRHO ") + what);
    return false;
  }

  Outcome fail_liquid() {
    if (d_stable_ > 0.0) d_ = d_stable_;
    fail_liquid_message();
    return Outcome::failed;
  }

  void fail_liquid_message() {
    std::string text = state_text("[TPRHO error 202] liquid iteration has not converged") +
                       " mol/L, compositions = ";
    for (int i = 0; i < std::min(component_count(), 5); ++i) text += fortran::format_f(x_[i], 9, 5);
    finish(202, text.substr(0, 196));
  }

  Outcome fail_vapour() {
    if (d_stable_ > 0.0) d_ = d_stable_;
    std::string text = state_text("[TPRHO error 203] vapor iteration has not converged") +
                       " mol/L, x (mol frac) =";
    for (int i = 0; i < std::min(component_count(), 5); ++i) text += fortran::format_f(x_[i], 8, 5);
    finish(203, text.substr(0, 254));
    return Outcome::failed;
  }

  std::string state_text(const char* head) const {
    return std::string(head) + " for T =" + fortran::g12_5(t_) +
           " K, P =" + fortran::g12_5(p_ / 1000.0) +
           " MPa, rho (last guess) = " + fortran::g12_5(d_);
  }

  void finish(int ierr, const std::string& text) {
    ierr_ = ierr;
    herr_.assign(text + message_characters.null_char);
    ERROR_MESSAGE_TIDY(ierr_, herr_);
  }

  const double t_, p_;
  const double* const x_;
  const int kph_, kguess_;
  double& d_;
  int& ierr_;
  ErrorText& herr_;

  double r_ = 0.0;
  double tc_ = 0.0, pc_ = 0.0, dc_ = 0.0;
  bool liquid_ = false, was_liquid_ = false;
  double v_ = 0.0;
  double tol_ = 1e-8;
  double d_stable_ = 0.0, d_unstable_ = 0.0;
  struct Remembered {
    bool known = false;
    double d = 0.0;
    PressureState state;
  };
  std::array<Remembered, 2> remembered_{};
  int next_remembered_ = 0;
  density::SharedParts& shared_;
};

}  // namespace

void TPRHO(double t, double p, const double* x, int kph, int kguess, double& d, int& ierr,
           ErrorText& herr) {
  density::SharedParts shared;
  DensitySolver(t, p, x, kph, kguess, d, ierr, herr, shared).run();
}

frame::State density::SharedParts::first_state(double t, double d, const double* x) {
  frame = frame::begin(t, d, x);
  return *frame;
}

void DensitiesAtTemperature::solve(double p, int kph, int kguess, double& d, int& ierr,
                                   ErrorText& herr) {
  DensitySolver(t_, p, x_, kph, kguess, d, ierr, herr, shared_).run();
}


double DensitiesAtTemperature::gibbs(double d) {
  if (!(t_ > 0.0)) return 0.0;
  const frame::State s = shared_.state_at(t_, d, x_);
  if (!frame::closed_forms(s)) {
    const frame::Derivatives a = evaluations_.pairs_at(s);
    return frame::residual_gibbs(s, a(0, 0), a(0, 1));
  }
  double ar = 0.0, gd = 0.0;
  frame::residual_helmholtz_gibbs(s, ar, gd);
  return gd;
}

double DensitiesAtTemperature::pressure(double d) {
  if (!(t_ > 0.0)) return 0.0;
  const frame::State s = shared_.state_at(t_, d, x_);
  return frame::closed_forms(s) ? frame::pressure_of(s)
                                : frame::pressure(s, evaluations_.pairs_at(s));
}

}  // namespace vapron
