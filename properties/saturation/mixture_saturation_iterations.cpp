// The own mixture iterations of SATT and SATP. The composition of the incipient phase is found
// by successive substitution on the fugacity ratios at fixed temperature and pressure; the
// sum of the substituted fractions less 1 is the residual of an outer secant iteration on the
// pressure (SATT) or the temperature (SATP). They are slower than the Newton steps of the
// bubble/dew solver but hold up closer to the critical point of the blend, where they start
// over from a liquid and a vapour of equal pressure whenever a density root goes astray.
#include "properties/saturation/mixture_saturation_iterations.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/fortran_format.h"
#include "properties/eos/api.h"
#include "properties/saturation/api.h"
#include "properties/storage.h"

namespace vapron::saturation {
namespace {

using fortran::g12_5;
using fortran::i3;

// The density root of the given side; a "success" without a positive finite density is a
// failure (1).
int density_root(double t, double p, const double* x, int kph, int kguess, double& d,
                 ErrorText& scratch) {
  int err = 0;
  TPRHO(t, p, x, kph, kguess, d, err, scratch);
  if (err <= 0 && !(std::isfinite(d) && d > 0.0)) err = 1;
  return err;
}

void fugacities(double t, double d, const double* x, Composition& f) {
  int err = 0;
  ErrorText herr;
  FUGACITY_TDX(t, d, x, f.data(), err, herr);
}

std::string megapascal(double p_kpa) { return g12_5(p_kpa / 1000.0) + " MPa"; }

// Near the critical point the residual sum hardly moves with the pressure (or temperature)
// and the composition steps stall at states that are no equilibrium (R410A 0.006 K above its
// highest temperature, or 4.6e-5 off in pressure 0.05 K below its critical point): a result
// has equal fugacities in both phases.
constexpr double kEquilibriumTolerance = 2e-6;

bool in_equilibrium(double t, double d1, const double* x1, double d2, const double* x2, int n) {
  Composition f1{}, f2{};
  fugacities(t, d1, x1, f1);
  fugacities(t, d2, x2, f2);
  for (int k = 0; k < n; ++k) {
    const std::size_t s = static_cast<std::size_t>(k);
    if (!(x1[k] > 0.0)) continue;
    if (!(f1[s] > 0.0 && std::abs(f2[s] / f1[s] - 1.0) <= kEquilibriumTolerance)) return false;
  }
  return true;
}

// ---- at given temperature -----------------------------------------------------------------

constexpr int kPressureIterations = 25;
constexpr int kCompositionIterations = 50;
constexpr int kGivenPhaseFallbacks = 6;
constexpr int kIncipientFallbacks = 15;
constexpr int kDensityRetries = 10;
constexpr double kTrivialGap = 0.1;  // mol/L: two densities closer than this are one phase

class MixtureAtTemperature {
 public:
  MixtureAtTemperature(double t, const double* x, int kph, bool start_mode,
                       const CriticalPoint& c, double& p, double& dl, double& dv, double* xl,
                       double* xv, int& ierr, ErrorText& herr)
      : t_(t), x_(x), bubble_(kph == 1), start_mode_(start_mode), tc_(c.t), pc_(c.p),
        dc_(c.d), p_(p), dl_(dl), dv_(dv), xl_(xl), xv_(xv), ierr_(ierr), herr_(herr) {}

  void run() {
    ierr_ = 0;
    herr_.blank();
    n_ = component_count();
    if (!start()) return fail();
    tau_ = 1e-8;
    for (int n = 1; n <= kPressureIterations; ++n) {
      if (n == 8 || n == 12 || n == 15) tau_ *= 10.0;
      switch (pass(n)) {
        case Pass::converged:
          return outputs();
        case Pass::failed:
          return fail();
        case Pass::go_on:
          break;
      }
    }
    fail();
  }

 private:
  enum class Pass { go_on, converged, failed };
  enum class Inner { converged, unconverged, restart, failed };

  double& current_pressure() { return first_step_ ? p1_ : p2_; }

  // The density roots of the iteration fail often on the way: their messages stay quiet.
  static int quiet_root(double t, double p, const double* x, int kph, int kguess, double& d,
                        ErrorText& scratch) {
    const QuietMessages quiet;
    return density_root(t, p, x, kph, kguess, d, scratch);
  }

  // Raoult's law with the 7/3 vapour-pressure rule of each component; the caller's values in
  // start-value mode where they can start anything.
  bool start() {
    double* incipient = bubble_ ? xv_ : xl_;
    if (start_mode_ && usable_start(incipient)) {
      std::copy(incipient, incipient + n_, w_.begin());
      p1_ = p_;
      dg_ = bubble_ ? dl_ : dv_;
      di_ = bubble_ ? dv_ : dl_;
      kguess_g_ = kguess_i_ = 1;
    } else {
      start_mode_ = false;
      Composition a{};
      double sum = 0.0;
      for (int k = 1; k <= n_; ++k) {
        const std::size_t s = static_cast<std::size_t>(k - 1);
        a[s] = constants_.pcrit[k] * std::pow(10.0, -2.333333 * (1.0 + constants_.accen[k]) *
                                                        (constants_.tcrit[k] / t_ - 1.0));
        if (x_[k - 1] > 0.0) sum += bubble_ ? x_[k - 1] * a[s] : x_[k - 1] / a[s];
      }
      if (!(std::isfinite(sum) && sum > 0.0)) return false;
      double p0 = bubble_ ? sum : 0.0;
      for (int k = 0; k < n_; ++k) {
        const std::size_t s = static_cast<std::size_t>(k);
        w_[s] = x_[k] > 0.0 ? (bubble_ ? x_[k] * a[s] / sum : x_[k] / a[s] / sum) : 0.0;
        if (!bubble_) p0 += w_[s] * a[s];
      }
      if (!(std::isfinite(p0) && p0 > 0.0)) return false;
      p1_ = p0 > pc_ ? 0.99 * pc_ : p0;
      dg_ = di_ = 0.0;
      kguess_g_ = kguess_i_ = 0;
    }
    std::copy(w_.begin(), w_.begin() + n_, incipient);
    w0_ = w_;
    return true;
  }

  // Start values that a failed solver left behind may be anything.
  bool usable_start(const double* incipient) const {
    if (!(std::isfinite(p_) && p_ > 0.0 && std::isfinite(dl_) && dl_ > 0.0 &&
          std::isfinite(dv_) && dv_ > 0.0))
      return false;
    double sum = 0.0;
    for (int k = 0; k < n_; ++k) {
      if (!(std::isfinite(incipient[k]) && incipient[k] >= 0.0)) return false;
      sum += incipient[k];
    }
    return std::abs(sum - 1.0) < 1e-6;
  }

  // A liquid and a vapour of equal pressure, the given phase on x and the incipient one on w:
  // the start over when a density root failed or both fell on one side.
  int equal_pressure_pair() {
    int err = 0;
    if (bubble_)
      EQUAL_PRESSURE_DENSITIES(t_, p_, dg_, di_, x_, w_.data(), err, scratch_);
    else
      EQUAL_PRESSURE_DENSITIES(t_, p_, di_, dg_, w_.data(), x_, err, scratch_);
    current_pressure() = p_;
    return err;
  }

  Pass pass(int n) {
    p_ = current_pressure();
    const int gerr = quiet_root(t_, p_, x_, bubble_ ? -1 : -2, kguess_g_, dg_, scratch_);
    kguess_g_ = 1;
    // A bubble point's liquid must be a liquid; at the very start even one near Dc is doubted.
    const bool bad = gerr > 0 || (bubble_ && (dg_ < 0.5 * dc_ ||
                                              (n == 1 && !start_mode_ && dg_ < 1.2 * dc_)));
    if (bad) {
      ++c1_;
      const bool paired = c1_ < kGivenPhaseFallbacks && equal_pressure_pair() == 0;
      if (!paired) {
        report_untidied(-125,
                        "[SATT advisory -125] density iteration in saturation routine did not "
                        "converge for pressure iteration" +
                            i3(n) + "; " + head(scratch_, 149),
                        ierr_, herr_);
        current_pressure() *= bubble_ ? 1.05 : 0.95;
        kguess_g_ = 0;
        return Pass::go_on;
      }
      kguess_i_ = 1;
    }
    fugacities(t_, dg_, x_, fg_);
    const Inner inner = composition();
    if (inner == Inner::failed) return Pass::failed;
    if (inner == Inner::restart) return Pass::go_on;
    const double e = 1.0 - sigma_;
    double dpdt = 0.0;
    DP_DT_TDX(t_, di_, w_.data(), dpdt);
    if (!(dpdt > 0.0)) return Pass::failed;
    const bool converged = inner == Inner::converged;
    // The incipient density is that of the composition before the last step: the state
    // returned takes it anew for the composition returned.
    if (converged && std::abs(e) < tau_ && incipient_of_result(di_, bubble_ ? -2 : -1)) {
      ierr_ = 0;
      herr_.blank();
      return Pass::converged;
    }
    if (converged) {
      if (e < 0.0) {
        neg_ = {p_, e, true};
      } else {
        pos_ = {p_, e, true};
      }
    }
    next_pressure(e);
    return Pass::go_on;
  }

  bool incipient_of_result(double& di, int incipient_kph) {
    double d = di;
    if (quiet_root(t_, p_, w_.data(), incipient_kph, 1, d, scratch_) > 0 ||
        std::abs(d - dg_) < kTrivialGap || !in_equilibrium(t_, dg_, x_, d, w_.data(), n_))
      return false;
    di = d;
    return true;
  }

  // Successive substitution on the incipient composition at (t, p).
  Inner composition() {
    const double tau_in = 100.0 * tau_;
    double d_previous = 2.0;
    const int incipient_kph = bubble_ ? -2 : -1;
    for (int j = 1; j <= kCompositionIterations; ++j) {
      const Composition w_old = w_;
      int ierr_i = quiet_root(t_, p_, w_.data(), incipient_kph, kguess_i_, di_, scratch_);
      // A root at Dc beside a given phase far from it: try the other side of the loop.
      if (j >= 2 && std::abs(di_ - dc_) < 1.0 && std::abs(dg_ - dc_) > 10.0) {
        double d = 0.5 * di_;
        ErrorText other;
        if (quiet_root(t_, p_, w_.data(), incipient_kph, 1, d, other) <= 0 &&
            std::abs(d - dg_) >= kTrivialGap) {
          di_ = d;
          ierr_i = 0;
        }
      }
      kguess_i_ = 1;
      Composition w_new{};
      for (int r = 0;;) {
        if (ierr_i > 0 || std::abs(dg_ - di_) < kTrivialGap) {
          const Inner start_over = incipient_fallback(ierr_i, j);
          if (start_over != Inner::converged) return start_over;
        }
        Composition fi{};
        fugacities(t_, di_, w_.data(), fi);
        bool retry = false;
        for (int k = 0; k < n_; ++k) {
          const std::size_t s = static_cast<std::size_t>(k);
          if (fi[s] > 1e-20 && fg_[s] > 0.0) {
            w_new[s] = w_[s] * fg_[s] / fi[s];
          } else if (x_[k] > 0.0 && r + 1 < kDensityRetries) {
            retry = true;
            break;
          } else {
            w_new[s] = 0.0;
          }
        }
        if (!retry) break;
        // A present component without a fugacity: the incipient density is no use.
        ++r;
        di_ = dg_;
        ierr_i = 0;
      }
      sigma_ = 0.0;
      for (int k = 0; k < n_; ++k) sigma_ += w_new[static_cast<std::size_t>(k)];
      if (!(std::isfinite(sigma_) && sigma_ > 0.0 && sigma_ <= 1e6)) return Inner::failed;
      double d = 0.0;
      for (int k = 0; k < n_; ++k) {
        const std::size_t s = static_cast<std::size_t>(k);
        const double next = w_new[s] / sigma_;
        d += std::abs(w_[s] - next);
        w_[s] = next;
      }
      if (d < tau_ || std::abs(d - d_previous) < tau_in) return Inner::converged;
      d_previous = d;
      if (j % 10 == 0)
        for (int k = 0; k < n_; ++k) {
          const std::size_t s = static_cast<std::size_t>(k);
          w_[s] = 0.5 * (w_[s] + w_old[s]);
        }
      if (j == kCompositionIterations)
        report(-127,
               "[SATT advisory -127] iteration for composition in saturation routine did not "
               "converge; T =" +
                   g12_5(t_) + " K; deltaX =" + g12_5(d) + " mol frac.",
               ierr_, herr_);
    }
    return Inner::unconverged;
  }

  // The incipient density failed or coincides with the given one: start over from a pair of
  // equal pressure (on a composition drawn toward x when the components lie far apart), a
  // limited number of times. converged: go on with the new pair.
  Inner incipient_fallback(int ierr_i, int j) {
    ++c2_;
    int last = ierr_i;
    if (c2_ < kIncipientFallbacks) {
      if (std::abs(dg_ - di_) < kTrivialGap && n_ >= 2 &&
          std::abs(constants_.tcrit[1] - constants_.tcrit[2]) > 100.0) {
        for (int k = 0; k < n_; ++k) {
          const std::size_t s = static_cast<std::size_t>(k);
          w_[s] = (lambda_ * x_[k] + w0_[s]) / (1.0 + lambda_);
        }
        lambda_ += 0.2;
      }
      last = equal_pressure_pair();
      fugacities(t_, dg_, x_, fg_);
    }
    if (!(std::abs(fg_[0]) <= 1e10)) return Inner::failed;
    if (last > 0 || std::abs(dg_ - di_) < kTrivialGap) {
      report_untidied(-126,
                      "[SATT advisory -126] density iteration in saturation routine did not "
                      "converge for composition iteration" +
                          i3(j) + "; " + head(scratch_, 146),
                      ierr_, herr_);
      w_ = w0_;
      current_pressure() /= bubble_ ? 1.02 : 0.98;
      kguess_i_ = 0;
      return Inner::restart;
    }
    return Inner::converged;
  }

  // Secant steps on the residual, kept inside the bracket once both signs are known.
  void next_pressure(double e) {
    if (first_step_) {
      const double f = std::min(5.0, sigma_);
      p2_ = bubble_ ? p1_ * f : p1_ / f;
      e1_ = e;
      first_step_ = false;
      return;
    }
    const double e2 = e;
    double p3 = std::abs(e2 - e1_) > 1e-12 ? p2_ - (p2_ - p1_) * e2 / (e2 - e1_) : p2_;
    if (neg_.set && pos_.set &&
        (p3 > 1.001 * std::max(neg_.p, pos_.p) || p3 < 0.99 * std::min(neg_.p, pos_.p)))
      p3 = pos_.p - (pos_.p - neg_.p) * pos_.e / (pos_.e - neg_.e);
    // A secant through two far residuals may overshoot below zero.
    if (!(std::isfinite(p3) && p3 > 0.0)) p3 = 0.5 * p2_;
    p1_ = p2_;
    p2_ = p3;
    e1_ = e2;
  }

  void outputs() {
    if (bubble_) {
      std::copy(x_, x_ + n_, xl_);
      std::copy(w_.begin(), w_.begin() + n_, xv_);
      dl_ = dg_;
      dv_ = di_;
    } else {
      std::copy(w_.begin(), w_.begin() + n_, xl_);
      std::copy(x_, x_ + n_, xv_);
      dl_ = di_;
      dv_ = dg_;
    }
    // Phases that did not separate: the critical point, or no saturation state above it.
    if (dv_ > 0.99 * dl_ && std::abs(xl_[0] - xv_[0]) < 0.1) {
      p_ = pc_;
      dl_ = dv_ = dc_;
      if (t_ < tc_)
        not_converged();
      else
        report(121,
               "[SATT error 121] temperature input to saturation routine is greater than "
               "critical temperature; T =" +
                   g12_5(t_) + " K, Tcrit =" + g12_5(tc_) + " K.",
               ierr_, herr_);
    }
  }

  void not_converged() {
    report(128,
           "[SATT error 128] iteration for saturation state did not converge; T =" + g12_5(t_) +
               " K.",
           ierr_, herr_);
  }

  void fail() {
    not_converged();
    p_ = pc_;
    dg_ = di_ = dc_;
    outputs();
  }

  struct Bracket {
    double p = 0.0, e = 0.0;
    bool set = false;
  };

  const double t_;
  const double* x_;
  const bool bubble_;
  bool start_mode_;
  const double tc_, pc_, dc_;
  double& p_;
  double& dl_;
  double& dv_;
  double* xl_;
  double* xv_;
  int& ierr_;
  ErrorText& herr_;
  const ComponentConstants& constants_ = component_constants;

  int n_ = 0;
  Composition w_{}, w0_{}, fg_{};
  double dg_ = 0.0, di_ = 0.0;  // given and incipient phase
  int kguess_g_ = 0, kguess_i_ = 0;
  double p1_ = 0.0, p2_ = 0.0, e1_ = 0.0;
  bool first_step_ = true;
  Bracket neg_, pos_;
  int c1_ = 0, c2_ = 0;
  double lambda_ = 0.0;
  double sigma_ = 0.0;
  double tau_ = 1e-8;
  ErrorText scratch_;
};

// ---- at given pressure --------------------------------------------------------------------

constexpr int kDensityStartPasses = 100;
constexpr int kTemperaturePasses = 100;
constexpr int kSubstitutionSteps = 200;

class MixtureAtPressure {
 public:
  MixtureAtPressure(double p, const double* x, int kph, const CriticalPoint& c, double dmax,
                    double& t, double& dl, double& dv, double* xl, double* xv, int& ierr,
                    ErrorText& herr)
      : p_(p), x_(x), bubble_(kph == 1), tc_(c.t), pc_(c.p), dc_(c.d), dmax_(dmax), t_(t),
        dl_(dl), dv_(dv), xl_(xl), xv_(xv), ierr_(ierr), herr_(herr) {}

  void run() {
    n_ = component_count();
    incipient_kph_ = bubble_ ? 2 : 1;
    a_ = bubble_ ? 0.995 : 1.005;
    b_ = bubble_ ? 0.998 : 1.002;
    RAOULT_SATURATION_TEMPERATURE(p_, x_, bubble_ ? 1 : 2, t_, y_.data(), ierr_, herr_);
    if (!(t_ > 0.0 && t_ <= 0.998 * tc_)) t_ = 0.998 * tc_;
    if (special_mixture_flags->ammonia_water_order != 0) t_ *= 1.05;
    density_start();
    iterate();
  }

 private:
  // Temperatures where both phases have a density root.
  void density_start() {
    int kguess_p = 0;
    for (int pass = 1; pass <= kDensityStartPasses; ++pass) {
      if (density_root(t_, p_, x_, bubble_ ? 1 : 2, kguess_p, dp_, scratch_) > 0) {
        kguess_p = 0;
        report(-145,
               "[SATP advisory -145] density iteration in saturation routine did not converge "
               "for the parent phase; " +
                   head(scratch_, 146),
               ierr_, herr_);
        t_ *= t_ > 0.8 * tc_ && bubble_ ? 0.995 : 1.005;
        continue;
      }
      kguess_p = 1;
      if (density_root(t_, p_, y_.data(), incipient_kph_, 0, dinc_, scratch_) <= 0) return;
      report(-146,
             "[SATP advisory -146] density iteration in saturation routine did not converge "
             "for the incipient phase; " +
                 head(scratch_, 146),
             ierr_, herr_);
      t_ *= t_ > 0.8 * tc_ && incipient_kph_ == 1 ? 0.995 : 1.005;
    }
  }

  double& current_temperature() { return first_step_ ? t1_ : t2_; }

  void iterate() {
    std::copy(y_.begin(), y_.begin() + n_, bubble_ ? xv_ : xl_);
    y_old_ = y_;
    t1_ = t_;
    for (int k = 1; k <= kTemperaturePasses; ++k) {
      if (k % 10 == 0 && k > 30) {
        a_ *= a_;
        b_ *= b_;
      }
      if (pass(k)) return outputs();
    }
    not_converged();
    outputs();
  }

  // One temperature of the iteration; true when it is the saturation temperature.
  bool pass(int k) {
    double& t = current_temperature();
    t_ = t;
    int err = density_root(t, p_, x_, bubble_ ? 1 : 2, kg_, dp_, scratch_);
    // A parent root at Dc beside an incipient phase far from it: look above it.
    if (k >= 2 && err <= 0 && std::abs(dp_ - dc_) < 1.0 && std::abs(dinc_ - dc_) > 4.0) {
      dp_ *= 1.5;
      err = density_root(t, p_, x_, bubble_ ? 1 : 2, 1, dp_, scratch_);
    }
    // A parent density beyond the equation's range is no state: move away.
    if (err > 0 || dp_ > 1.1 * dmax_) {
      if (dp_ > 1.1 * dmax_) dp_ = dmax_;
      report_untidied(-145,
                      "[SATP advisory -145] density iteration in saturation routine did not "
                      "converge for temperature iteration" +
                          i3(k) + "; " + head(scratch_, 146),
                      ierr_, herr_);
      t *= a_;
      return false;
    }
    Composition fp{};
    fugacities(t, dp_, x_, fp);
    err = density_root(t, p_, y_.data(), incipient_kph_, kg_, dinc_, scratch_);
    bool converged = false, clipped = false;
    double s = 0.0;
    for (int n = 1;;) {
      if (err > 0 || std::abs(dinc_ - dp_) < 0.01 || (dinc_ < 0.01 && incipient_kph_ == 1)) {
        report_untidied(-146,
                        "[SATP advisory -146] density iteration in saturation routine did not "
                        "converge for composition iteration" +
                            i3(n) + "; " + head(scratch_, 146),
                        ierr_, herr_);
        y_ = y_old_;
        t /= b_;
        kg_ = 0;
        return false;
      }
      if (dinc_ > 1.2 * dmax_) {
        dinc_ = dmax_;
        clipped = true;
        report_untidied(-146,
                        "[SATP advisory -146] density iteration in saturation routine did not "
                        "converge for composition iteration" +
                            i3(k) + "; " + head(scratch_, 146),
                        ierr_, herr_);
        if (n > 10) break;
      }
      Composition finc{};
      fugacities(t, dinc_, y_.data(), finc);
      s = substitute(fp, finc);
      if (!std::isfinite(s)) break;
      double delta = 0.0;
      for (int i = 0; i < n_; ++i) {
        const std::size_t c = static_cast<std::size_t>(i);
        if (!(y_[c] > 0.0)) continue;
        const double next = y_new_[c] / s;
        delta += std::abs(y_[c] - next);
        y_[c] = next;
      }
      if (delta < 1e-6) {
        converged = true;
        break;
      }
      if (++n > kSubstitutionSteps) {
        report(-147,
               "[SATP advisory -147] iteration for composition in saturation routine did not "
               "converge; P =" +
                   megapascal(p_) + "; deltaX =" + g12_5(delta) + " mol frac.",
               ierr_, herr_);
        break;
      }
      err = density_root(t, p_, y_.data(), incipient_kph_, kg_, dinc_, scratch_);
    }
    // Only a composition that settled at a density of the equation is a residual to trust.
    const bool trusted = converged && !clipped;
    const double g = 1.0 - s;
    // As in SATT, the incipient density of the composition returned.
    double d = dinc_;
    if (trusted && std::abs(g) < 1e-6 &&
        density_root(t, p_, y_.data(), incipient_kph_, 1, d, scratch_) <= 0 &&
        std::abs(d - dp_) >= 0.01 && in_equilibrium(t, dp_, x_, d, y_.data(), n_)) {
      dinc_ = d;
      ierr_ = 0;
      herr_.blank();
      return true;
    }
    if (trusted) {
      if (g < 0.0) {
        neg_ = {t, g, true};
      } else {
        pos_ = {t, g, true};
      }
    }
    next_temperature(s, std::isfinite(g) ? g : 0.0);
    return false;
  }

  // y_i fp_i / finc_i for the present components (the sum returned); a component without a
  // fugacity is nudged up.
  double substitute(const Composition& fp, const Composition& finc) {
    double s = 0.0;
    for (int i = 0; i < n_; ++i) {
      const std::size_t c = static_cast<std::size_t>(i);
      if (!(y_[c] > 0.0)) continue;
      y_new_[c] = finc[c] > 1e-20 && fp[c] > 0.0 ? y_[c] * fp[c] / finc[c] : y_[c] + 1e-4;
      s += y_new_[c];
    }
    return s > 0.0 ? s : std::nan("");
  }

  void next_temperature(double s, double g) {
    if (first_step_) {
      kg_ = 1;
      const double f = std::isfinite(s) ? 1.0 + 0.1 * (s - 1.0) : 1.0;
      t2_ = bubble_ ? t1_ / f : t1_ * f;
      if (!(std::isfinite(t2_) && t2_ > 0.0)) t2_ = t1_ * (bubble_ ? 0.95 : 1.05);
      g1_ = g;
      first_step_ = false;
      return;
    }
    const double g2 = g;
    double t3 = std::abs(g2 - g1_) < 1e-10 ? 0.5 * (t1_ + t2_) : t2_ - g2 * (t2_ - t1_) / (g2 - g1_);
    if (neg_.set && pos_.set &&
        (t3 < std::min(neg_.t, pos_.t) || t3 > std::max(neg_.t, pos_.t)))
      t3 = pos_.t - pos_.g * (pos_.t - neg_.t) / (pos_.g - neg_.g);
    if (!std::isfinite(t3)) t3 = 0.5 * (t1_ + t2_);
    if (t3 < 0.0) t3 = 0.95 * t2_;
    if (t3 > 1.5 * tc_) t3 = 1.05 * t2_;
    t1_ = t2_;
    t2_ = t3;
    g1_ = g2;
  }

  void outputs() {
    if (bubble_) {
      dl_ = dp_;
      dv_ = dinc_;
      std::copy(x_, x_ + n_, xl_);
      std::copy(y_.begin(), y_.begin() + n_, xv_);
    } else {
      dl_ = dinc_;
      dv_ = dp_;
      std::copy(y_.begin(), y_.begin() + n_, xl_);
      std::copy(x_, x_ + n_, xv_);
    }
    if (ierr_ != 0) return;
    double dpl = 0.0, dpv = 0.0;
    DP_DRHO_TDX(t_, dl_, xl_, dpl);
    DP_DRHO_TDX(t_, dv_, xv_, dpv);
    const bool stiff = !(dpl <= 1e6 && dpv <= 1e6);
    // Both on one side of Dc is one phase, save a bubble point close to the critical pressure.
    const bool one_side = (dl_ > dc_) == (dv_ > dc_) && !(bubble_ && p_ >= 0.95 * pc_);
    if (stiff || one_side) not_converged();
  }

  void not_converged() {
    report(148,
           "[SATP error 148] iteration for saturation state did not converge; P =" +
               megapascal(p_) + ".",
           ierr_, herr_);
  }

  struct Bracket {
    double t = 0.0, g = 0.0;
    bool set = false;
  };

  const double p_;
  const double* x_;
  const bool bubble_;
  const double tc_, pc_, dc_, dmax_;
  double& t_;
  double& dl_;
  double& dv_;
  double* xl_;
  double* xv_;
  int& ierr_;
  ErrorText& herr_;

  int n_ = 0;
  int incipient_kph_ = 2;
  double a_ = 1.0, b_ = 1.0;
  Composition y_{}, y_old_{}, y_new_{};
  double dp_ = 0.0, dinc_ = 0.0;  // parent and incipient phase
  int kg_ = 0;
  double t1_ = 0.0, t2_ = 0.0, g1_ = 0.0;
  bool first_step_ = true;
  Bracket neg_, pos_;
  ErrorText scratch_;
};

}  // namespace

void mixture_saturation_at_temperature(double t, const double* x, int kph, bool start_mode,
                                       const CriticalPoint& c, double& p, double& dl, double& dv,
                                       double* xl, double* xv, int& ierr, ErrorText& herr) {
  MixtureAtTemperature(t, x, kph, start_mode, c, p, dl, dv, xl, xv, ierr, herr).run();
}

void mixture_saturation_at_pressure(double p, const double* x, int kph, const CriticalPoint& c,
                                    double dmax, double& t, double& dl, double& dv, double* xl,
                                    double* xv, int& ierr, ErrorText& herr) {
  MixtureAtPressure(p, x, kph, c, dmax, t, dl, dv, xl, xv, ierr, herr).run();
}

}  // namespace vapron::saturation
