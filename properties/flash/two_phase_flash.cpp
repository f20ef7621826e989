// TWO_PHASE_FLASH: the two-phase state at a given temperature or pressure and one more
// property (density, enthalpy, entropy, internal energy or quality), once the caller has put
// it between the bubble and the dew point. A pure fluid follows from its saturation state by
// the lever rule; a pseudo-pure fluid weighs its bubble and dew pressures by the quality; a
// mixture iterates the free variable (pressure or temperature) over TPFL2, starting from
// phase compositions interpolated between the bubble and the dew point.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>

#include "platform/fortran_format.h"
#include "properties/eos/api.h"
#include "properties/flash/api.h"
#include "properties/flash/flash_support.h"
#include "properties/saturation/api.h"
#include "properties/saturation/saturation_support.h"
#include "properties/setup/api.h"
#include "properties/storage.h"

namespace vapron {
namespace {

using saturation::Composition;

constexpr double kNearBound = 0.0010000000474974513;  // 0.001 in single precision
constexpr int kMaxPasses = 25;
constexpr int kMaxEvaluations = 29;
constexpr int kPseudoPureSteps = 20;
// The residual at which the iteration over TPFL2 ends: the tolerance of the end points above is
// far too loose for the overall density and the caloric values (a quality off by 1e-4 moves
// the density by as much relative to the quality), while TPFL2's splits hold to 1e-11.
constexpr double kMixtureResidual = 1e-11;

enum class Given { kDensity, kEnthalpy, kEntropy, kEnergy, kQuality };

// One bubble- or dew-point calculation at the fixed temperature or pressure: `value` is the
// other of the two.
struct SaturationPoint {
  double value = 0.0, dl = 0.0, dv = 0.0;
  Composition xl{}, xv{};
  int ierr = 0;
  ErrorText herr;
};

// One end of the bracket on the iterated variable, with its residual.
struct Point {
  double x = 0.0, f = 0.0;
};

class TwoPhaseFlash : PhaseSplitOutputs {
 public:
  TwoPhaseFlash(double a, double b, const double* z, int kq, int ksat, const FlashCode& code,
                double& tbub, double& tdew, double& pbub, double& pdew, double& dlbub,
                double& dvdew, double* ybub, double* xdew, double& t, double& p, double& dl,
                double& dv, double* x, double* y, double& q, int& ierr, ErrorText& herr)
      : PhaseSplitOutputs(dl, dv, x, y, q, ierr, herr), a_(a), b_(b), z_(z), kq_(kq),
        ksat_(ksat), code_(code), tbub_(tbub), tdew_(tdew), pbub_(pbub), pdew_(pdew),
        dlbub_(dlbub), dvdew_(dvdew), ybub_(ybub), xdew_(xdew), t_(t), p_(p) {}

  void run() {
    ierr_ = 0;
    herr_.blank();
    if (!read_code()) return;
    n_ = saturation::component_count();
    icomp_ = PURE_COMPONENT_INDEX(z_);
    const Composition unit = saturation::unit_composition(icomp_);
    saturation::copy_composition(icomp_ != 0 ? unit.data() : z_, x_);
    saturation::copy_composition(icomp_ != 0 ? unit.data() : z_, y_);
    if (t_first_) {
      t_ = a_;
    } else {
      p_ = a_;
    }
    if (ksat_ != 1 && !end_points()) return;
    bracket_limits();
    if (!end_residuals()) return;
    q_ = first_estimate();
    if (icomp_ == 0 && ksat_ == 0 && end_point_result()) return;
    dl_ = dlbub_;
    dv_ = dvdew_;
    set_iterated(bubble_x_);
    previous_ = negative_ = {dew_x_, dew_f_};
    positive_ = {bubble_x_, bubble_f_};
    if (icomp_ == 0) {
      mixture();
    } else if (pseudo_pure_fluid(icomp_)) {
      pseudo_pure(unit);
    }
  }

 private:
  // ---- set-up ---------------------------------------------------------------------------

  bool read_code() {
    const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(code_[0])));
    const char second = static_cast<char>(std::toupper(static_cast<unsigned char>(code_[1])));
    t_first_ = first == 'T';
    letter_ = second;
    bool known = t_first_ || first == 'P';
    switch (second) {
      case 'D': given_ = Given::kDensity; break;
      case 'H': given_ = Given::kEnthalpy; break;
      case 'S': given_ = Given::kEntropy; break;
      case 'E': given_ = Given::kEnergy; break;
      case 'Q': given_ = Given::kQuality; break;
      default: known = false;
    }
    if (known) return true;
    q_ = 999.0;
    fail(1, "] input code is not a temperature- or pressure-first two-phase pair");
    return false;
  }

  // Bubble point, then dew point, at the given temperature or pressure.
  bool end_points() {
    bubble_ = saturation_point(a_, z_, 1);
    if (bubble_.ierr > 0) {
      saturation_failure(223, true, bubble_.herr);
      return false;
    }
    dew_ = saturation_point(a_, z_, 2);
    if (dew_.ierr > 0) {
      saturation_failure(224, true, dew_.herr);
      return false;
    }
    (t_first_ ? pbub_ : tbub_) = bubble_.value;
    (t_first_ ? pdew_ : tdew_) = dew_.value;
    dlbub_ = bubble_.dl;
    dvdew_ = dew_.dv;
    saturation::copy_composition(bubble_.xv.data(), ybub_);
    saturation::copy_composition(dew_.xl.data(), xdew_);
    return true;
  }

  // The bubble (U) and dew (S) values of the iterated variable, the saturation bounds and the
  // tolerance, which shrinks as the two-phase region widens. The given variable is both end
  // points' value of itself.
  void bracket_limits() {
    double width = 0.0;
    if (t_first_) {
      tbub_ = tdew_ = a_;
      bubble_x_ = pbub_;
      dew_x_ = pdew_;
      width = pbub_ / pdew_ - 1.0;
    } else {
      pbub_ = pdew_ = a_;
      bubble_x_ = tbub_;
      dew_x_ = tdew_;
      width = tdew_ / tbub_ - 1.0;
    }
    upper_ = std::max(bubble_x_, dew_x_);
    lower_ = std::min(bubble_x_, dew_x_);
    width = std::abs(width);
    if (!(width >= 1e-8)) width = 1e-8;
    tolerance_ = std::clamp(1e-7 / width, 5e-8, 5e-4);
  }

  // Residuals of the second property at the bubble end (W) and the dew end (V); a caloric
  // value beyond the saturated phases is an error.
  bool end_residuals() {
    switch (given_) {
      case Given::kDensity:
        bubble_f_ = 1.0 - b_ / dlbub_;
        dew_f_ = 1.0 - b_ / dvdew_;
        return true;
      case Given::kQuality:
        bubble_f_ = b_;
        dew_f_ = b_ - 1.0;
        if (kq_ == 2 && icomp_ == 0) {
          bubble_f_ = b_ - mass_quality(0.0, z_, ybub_);
          dew_f_ = b_ - mass_quality(1.0, xdew_, z_);
        }
        return true;
      default:
        break;
    }
    liquid_value_ = property(tbub_, dlbub_, z_);
    vapour_value_ = property(tdew_, dvdew_, z_);
    if (b_ < liquid_value_ || b_ > vapour_value_) {
      q_ = 999.0;
      const int number = b_ < liquid_value_ ? 227 : 228;
      fail(number, fortran::i3(number) + "] input is outside saturation bounds", false);
      return false;
    }
    scale_ = vapour_value_ - liquid_value_;
    if (std::abs(scale_) < 1.0) scale_ = 1.0;
    bubble_f_ = (b_ - liquid_value_) / scale_;
    dew_f_ = (b_ - vapour_value_) / scale_;
    return true;
  }

  // The quality by the lever rule between a liquid and a vapour state, in volume for the
  // density, in the property's values (liquid, vapour) for the caloric letters; a region of
  // no width (the critical point) gives the liquid end.
  double lever_quality(double dl, double dv, double liquid, double vapour) const {
    if (given_ == Given::kQuality) return b_;
    const bool density = given_ == Given::kDensity;
    const double above = density ? 1.0 / b_ - 1.0 / dl : b_ - liquid;
    const double across = density ? 1.0 / dv - 1.0 / dl : vapour - liquid;
    return across != 0.0 ? above / across : 0.0;
  }
  double first_estimate() const {
    return lever_quality(dlbub_, dvdew_, liquid_value_, vapour_value_);
  }

  // A mixture whose given value matches the bubble or the dew point is that point.
  bool end_point_result() {
    if (std::abs(bubble_f_) < tolerance_) {
      set_iterated(bubble_x_);
      dl_ = dlbub_;
      dv_ = bubble_.dv;
      saturation::copy_composition(bubble_.xl.data(), x_);
      saturation::copy_composition(ybub_, y_);
      return true;
    }
    if (std::abs(dew_f_) < tolerance_) {
      set_iterated(dew_x_);
      dl_ = dew_.dl;
      dv_ = dvdew_;
      saturation::copy_composition(xdew_, x_);
      saturation::copy_composition(dew_.xv.data(), y_);
      return true;
    }
    return false;
  }

  // ---- pseudo-pure fluid ----------------------------------------------------------------

  // The pressure is the quality-weighted mean of the bubble and dew pressures at T. At a
  // given temperature that is the answer; at a given pressure a secant on T finds it.
  void pseudo_pure(const Composition& unit) {
    if (t_first_) {
      p_ = (1.0 - q_) * pbub_ + q_ * pdew_;
      return;
    }
    const double target = p_;
    double t = t_;
    double t1 = 1.001 * t;
    double p1 = 1.01 * target;
    double residual = 0.0;
    for (int step = 1; step <= kPseudoPureSteps; ++step) {
      const SaturationPoint bubble = saturation_at(true, t, unit.data(), 1);
      if (bubble.ierr > 0) return saturation_failure(223, false, bubble.herr);
      const SaturationPoint dew = saturation_at(true, t, unit.data(), 2);
      if (dew.ierr > 0) return saturation_failure(224, false, dew.herr);
      t_ = t;
      dl_ = bubble.dl;
      dv_ = dew.dv;
      q_ = pseudo_pure_quality(t);
      const double computed = (1.0 - q_) * bubble.value + q_ * dew.value;
      residual = computed - target;
      const double change = computed - p1;
      if (std::abs(change) <= 1e-5) return;
      const double next = t - residual * (t - t1) / change;
      t1 = t;
      p1 = computed;
      t = next;
    }
    not_converged(t_, residual);
  }

  double pseudo_pure_quality(double t) const {
    const bool caloric = given_ != Given::kDensity && given_ != Given::kQuality;
    return lever_quality(dl_, dv_, caloric ? property(t, dl_, x_) : 0.0,
                         caloric ? property(t, dv_, y_) : 0.0);
  }

  // ---- mixture --------------------------------------------------------------------------

  // The state the first pass started from, returned when TPFL2 keeps failing.
  struct FirstPass {
    Composition x{}, y{};
    double dl = 0.0, dv = 0.0, q = 0.0;
  };

  void mixture() {
    if (!t_first_ && std::abs(tbub_ - tdew_) < 0.001) {
      t_ = (1.0 - q_) * tbub_ + q_ * tdew_;
      saturation::copy_composition(z_, x_);
      saturation::copy_composition(z_, y_);
      return;
    }
    FirstPass first;
    bool first_pass = true;
    int passes = 0;
    double estimate = 0.0;
    for (;;) {
      if (q_ > 1.0) q_ = 0.95;
      if (q_ < 0.0) q_ = 0.05;
      interpolate_compositions();
      if (first_pass) {
        saturation::copy_composition(x_, first.x.data());
        saturation::copy_composition(y_, first.y.data());
      }
      if (!pass_estimates(estimate)) return;
      if (first_pass) {
        first.dl = dl_;
        first.dv = dv_;
        first.q = q_;
        first_pass = false;
      }
      if (given_ == Given::kDensity && passes < 5 && dv_ > b_) {
        q_ *= 20.0;
        ++passes;
        continue;
      }
      if (iterate(estimate)) return;
      if (++passes < kMaxPasses) {
        q_ = q_ < 0.5 ? std::min(q_ + 0.02, 0.5) : std::max(q_ - 0.02, 0.5);
        continue;
      }
      saturation::copy_composition(first.x.data(), x_);
      saturation::copy_composition(first.y.data(), y_);
      dl_ = first.dl;
      dv_ = first.dv;
      q_ = first.q;
      set_iterated(estimate);
      fail(225,
           "] TPFL2 did not converge in two-phase iteration; returning initial guesses based "
           "on dew and bubble points");
      return;
    }
  }

  // Phase compositions between the bulk and the incipient phases of the last bubble and dew
  // points.
  void interpolate_compositions() {
    double sx = 0.0, sy = 0.0;
    for (int k = 0; k < n_; ++k) {
      x_[k] = (1.0 - q_) * z_[k] + q_ * xdew_[k];
      y_[k] = q_ * z_[k] + (1.0 - q_) * ybub_[k];
      sx += x_[k];
      sy += y_[k];
    }
    for (int k = 0; k < n_; ++k) {
      if (sx != 0.0) x_[k] /= sx;
      if (sy != 0.0) y_[k] /= sy;
    }
  }

  // Bubble point of the liquid, dew point of the vapour, and from them the start densities
  // and the start value of the iterated variable.
  bool pass_estimates(double& estimate) {
    const SaturationPoint bubble = saturation_point(a_, x_, 1);
    if (bubble.ierr > 0) {
      saturation_failure(223, false, bubble.herr);
      return false;
    }
    const SaturationPoint dew = saturation_point(a_, y_, 2);
    if (dew.ierr > 0) {
      saturation_failure(224, false, dew.herr);
      return false;
    }
    saturation::copy_composition(bubble.xv.data(), ybub_);
    saturation::copy_composition(dew.xl.data(), xdew_);
    dl_ = 1.0 / ((1.0 - q_) / bubble.dl + q_ / dew.dl);
    dv_ = 1.0 / ((1.0 - q_) / bubble.dv + q_ / dew.dv);
    estimate = (1.0 - q_) * bubble.value + q_ * dew.value;
    return true;
  }

  // Secant steps on the iterated variable over TPFL2, guarded by the bracket, the saturation
  // bounds and a step limit, with spells of regula falsi. True when the call is over
  // (converged or error 226); false when TPFL2 failed.
  bool iterate(double x) {
    double tolerance = kMixtureResidual;
    double r = 0.0;
    int falsi_steps = 0;
    for (int n = 1; n <= kMaxEvaluations; ++n) {
      set_iterated(x);
      const double q_start = q_;
      int terr = 0;
      ErrorText therr;
      TPFL2(t_, p_, z_, dl_, dv_, x_, y_, q_, terr, therr);
      if (terr > 0) {
        q_ = q_start;
        return false;
      }
      r = mixture_residual();
      if (std::abs(r) < tolerance) {
        if (given_ == Given::kQuality && kq_ != 2) balance_at_given_quality();
        if (qmass_ierr_ != 0) {
          ierr_ = qmass_ierr_;
          herr_ = qmass_herr_;
        }
        return true;
      }
      if (falsi_) {
        ++falsi_steps;
        if (r > 0.0) {
          positive_ = {x, r};
          previous_ = negative_;
        } else {
          negative_ = {x, r};
          previous_ = positive_;
        }
      } else if (r < 0.0) {
        negative_ = {x, r};
      } else {
        positive_ = {x, r};
      }
      double next = std::abs(r - previous_.f) > 1e-12
                        ? x - (x - previous_.x) * r / (r - previous_.f)
                        : x + 0.5 * (x - previous_.x);
      const double high = std::max(negative_.x, positive_.x);
      const double low = std::min(negative_.x, positive_.x);
      if ((next > 1.2 * high || next < 0.8 * low) && high - low > 0.01) {
        falsi_ = true;
        falsi_steps = 0;
        const double df = positive_.f - negative_.f;
        next = df != 0.0 ? positive_.x - (positive_.x - negative_.x) * positive_.f / df
                         : 0.5 * (high + low);
      }
      if (next > upper_)
        next = std::abs(high - upper_) < kNearBound ? 0.5 * (high + low) : 0.5 * (high + upper_);
      if (next < lower_)
        next = std::abs(low - lower_) < kNearBound ? 0.5 * (high + low) : 0.5 * (low + lower_);
      if (!falsi_) {
        previous_ = {x, r};
        next = std::clamp(next, x - 0.25 * std::abs(x), x + 0.25 * std::abs(x));
      } else if (falsi_steps > 3) {
        falsi_ = false;
        falsi_steps = 0;
      }
      x = next;
      if (n == 5 || n == 8 || n == 13) tolerance *= 10.0;
    }
    set_iterated(x);
    not_converged(x, r);
    return true;
  }

  // The split returned belongs to the given molar quality, off TPFL2's by the residual: the
  // mass balance of the given quality is restored by moving both phases alike.
  void balance_at_given_quality() {
    double zsum = 0.0;
    for (int k = 0; k < n_; ++k) zsum += z_[k];
    if (!(zsum > 0.0)) return;
    for (int k = 0; k < n_; ++k) {
      const double r = z_[k] / zsum - (1.0 - b_) * x_[k] - b_ * y_[k];
      if (x_[k] + r > 0.0 && y_[k] + r > 0.0) {
        x_[k] += r;
        y_[k] += r;
      }
    }
    q_ = b_;
  }

  double mixture_residual() {
    switch (given_) {
      case Given::kDensity:
        return 1.0 - b_ * ((1.0 - q_) / dl_ + q_ / dv_);
      case Given::kQuality:
        return b_ - (kq_ == 2 ? mass_quality(q_, x_, y_) : q_);
      default:
        return (b_ - (1.0 - q_) * property(t_, dl_, x_) - q_ * property(t_, dv_, y_)) / scale_;
    }
  }

  // ---- shared steps ---------------------------------------------------------------------

  SaturationPoint saturation_at(bool at_temperature, double value, const double* x, int kph) {
    SaturationPoint s;
    (at_temperature ? SATT : SATP)(value, x, kph, s.value, s.dl, s.dv, s.xl.data(), s.xv.data(),
                                   s.ierr, s.herr);
    return s;
  }
  SaturationPoint saturation_point(double value, const double* x, int kph) {
    return saturation_at(t_first_, value, x, kph);
  }

  // Only asked of the caloric letters.
  double property(double t, double d, const double* x) const {
    return caloric_value(letter_, t, d, x);
  }

  // The mass quality of a molar one; its warning is kept for the converged state.
  double mass_quality(double q, const double* xl, const double* xv) {
    Composition wl{}, wv{};
    double qkg = 0.0, ml = 0.0, mv = 0.0;
    qmass_herr_.blank();
    QMASS(q, xl, xv, qkg, wl.data(), wv.data(), ml, mv, qmass_ierr_, qmass_herr_);
    return qkg;
  }

  void set_iterated(double x) { (t_first_ ? p_ : t_) = x; }

  std::string tag() const { return flash_tag(code_) + " error "; }

  // The message: tag, then `text` (which starts with the number's closing bracket unless
  // numbered is false), then the NUL.
  void fail(int number, const std::string& text, bool numbered = true) {
    saturation::report(number, tag() + (numbered ? std::to_string(number) : "") + text, ierr_,
                       herr_);
  }

  void saturation_failure(int number, bool initial, const ErrorText& inner) {
    q_ = 999.0;
    const bool bubble = number == 223;
    fail(number, std::string("] ") + (bubble ? "bubble" : "dew") +
                     " point calculation did not converge " +
                     (initial ? "(2-phase initial guess):  " : "within 2-phase iteration:  ") +
                     saturation::head(inner, bubble ? 164 : 167));
  }

  void not_converged(double x, double residual) {
    fail(226, "] 2-phase iteration did not converge, X, delta =" + fortran::g12_5(x / 1000.0) +
                  fortran::g12_5(residual));
  }

  const double a_, b_;
  const double* z_;
  const int kq_, ksat_;
  const FlashCode& code_;
  double &tbub_, &tdew_, &pbub_, &pdew_, &dlbub_, &dvdew_;
  double* ybub_;
  double* xdew_;
  double &t_, &p_;

  bool t_first_ = true;
  char letter_ = 'D';
  Given given_ = Given::kDensity;
  int n_ = 0;
  int icomp_ = 0;
  SaturationPoint bubble_, dew_;
  double bubble_x_ = 0.0, dew_x_ = 0.0, upper_ = 0.0, lower_ = 0.0, tolerance_ = 0.0;
  double bubble_f_ = 0.0, dew_f_ = 0.0;
  double liquid_value_ = 0.0, vapour_value_ = 0.0, scale_ = 1.0;
  Point previous_, negative_, positive_;
  bool falsi_ = false;
  int qmass_ierr_ = 0;
  ErrorText qmass_herr_;
};

}  // namespace

void TWO_PHASE_FLASH(double a, double b, const double* z, int kq, int ksat,
                     const FixedText<2>& code, double& tbub, double& tdew, double& pbub,
                     double& pdew, double& dlbub, double& dvdew, double* ybub, double* xdew,
                     double& t, double& p, double& dl, double& dv, double* x, double* y,
                     double& q, int& ierr, ErrorText& herr) {
  if (!checks::accept("TWO_PHASE_FLASH",
                      {finite_value(code[0], a, 1), finite_value(code[1], b, 1)}, z, 1, ierr,
                      herr))
    return;
  TwoPhaseFlash(a, b, z, kq, ksat, code, tbub, tdew, pbub, pdew, dlbub, dvdew, ybub, xdew, t, p,
                dl, dv, x, y, q, ierr, herr)
      .run();
  check_two_phase_state("TWO_PHASE_FLASH", 226, t, p, dl, dv, q, ierr, herr);
}

}  // namespace vapron
