// SATTP: the bubble and dew points of a mixture at given temperature or pressure, and its
// two-phase split at given temperature and pressure, by Newton steps on the equality of the
// component fugacities in the two phases. Starts come from the stored phase envelope of the
// same composition, from the caller or from the ideal-solution estimates. A point the Newton
// steps do not find, a pure fluid and the Peng-Robinson model go to SATT, SATP or TPFLSH; the
// guards of SaturationCallCache keep those from calling back.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <utility>

#include "platform/fixed_text.h"
#include "platform/fortran_format.h"
#include "platform/thread_state.h"
#include "properties/eos/api.h"
#include "properties/eos/composition_derivatives.h"
#include "properties/flash/api.h"
#include "properties/numerics/api.h"
#include "properties/saturation/api.h"
#include "properties/saturation/mixture_saturation_services.h"
#include "properties/saturation/phase_envelope.h"
#include "properties/saturation/saturation_at_property.h"
#include "properties/saturation/saturation_cache.h"
#include "properties/saturation/saturation_support.h"
#include "properties/setup/input_checks.h"
#include "properties/setup/model_registry.h"
#include "properties/storage.h"

namespace vapron {
namespace {

using fortran::g12_5;
using saturation::Composition;

constexpr int kLeading = 50;  // leading dimension of the linear system
constexpr int kNewtonPasses = 30;
constexpr double kEnvelopeTolerance = 1e-6;  // mole fractions of "the same composition"
constexpr double kTrivialGap = 0.1;          // mol/L between the phases of a trivial solution
constexpr double kLeastStep = 1e-10;
constexpr const char* kIterationFailed = "SATTP:  Iteration failed";
constexpr const char* kIterationError = "SATTP:  Error in iteration";

using Vector = std::array<double, kMaxComponents>;
using Matrix = std::array<Vector, kMaxComponents>;

// One phase's values of the ordered components (index = place in the order), copied from
// the derivative record right after that phase's call.
struct PhaseValues {
  Vector ln_fugacity{};  // ln(x phi): differences at equal T, p are ln(f_v / f_l)
  Vector dlnf_dp{};      // 1/kPa, at T, x (the 1/p of ln f drops out of the differences)
  Vector dlnf_dt{};      // 1/K, at p, x
  Matrix dlnf_dn{};      // n d ln f_a / dn_b at T, p (without the -1 that every entry shares)
};

// Sets the re-entry guard for the duration of a hand-over.
class NestedCall {
 public:
  explicit NestedCall(SaturationCallCache& c) : cache_(c) { cache_.saturation_nested = 1; }
  ~NestedCall() { cache_.saturation_nested = 0; }
  NestedCall(const NestedCall&) = delete;
  NestedCall& operator=(const NestedCall&) = delete;

 private:
  SaturationCallCache& cache_;
};

class BubbleDewPoint {
 public:
  BubbleDewPoint(double& t, double& p, const double* x, int kph, int guess_flag, double& d,
                 double& dl, double& dv, double* xl, double* xv, double& q, int& ierr,
                 ErrorText& herr)
      : t_(t),
        p_(p),
        x_(x),
        signed_kph_(kph),
        kph_(kph < -4 ? 5 : std::abs(kph)),
        guess_(guess_flag != 0),
        d_(d),
        dl_(dl),
        dv_(dv),
        xl_(xl),
        xv_(xv),
        q_(q),
        ierr_(ierr),
        herr_(herr) {}

  void run() {
    ierr_ = 0;
    herr_.blank();
    if (!accepted_input()) return;
    prepare();
    if (kph_ >= 1 && envelope_of_x()) {
      if (!within_envelope_extremes()) return;
      if (saturation::envelope_stored()) envelope_start();
    }
    // The Peng-Robinson model has its own composition derivatives for the Newton steps; a
    // build without them ends in no_derivatives below and hands over there.
    if (pure_index_ != 0) {
      hand_over();
      return;
    }
    if (!guess_) own_start();
    const End end = newton();
    if (end == End::no_derivatives) {
      hand_over();
      return;
    }
    if (!plausible()) ierr_ = 1;
    if (ierr_ == 0) return;
    if (herr_.is_blank()) herr_.assign(kIterationFailed);
    if (ierr_ > 0 && flags_.envelope_trace_flag == 0) hand_over();
  }

 private:
  enum class End { converged, failed, no_derivatives };

  // ---- input and preparation ------------------------------------------------------------

  bool accepted_input() {
    if (kph_ > 4) {
      saturation::report(
          5,
          "[SATTP error   5] phase flag out of range (-4 to 4); kph =" + fortran::i3(signed_kph_),
          ierr_, herr_);
      return false;
    }
    const bool t_given = kph_ <= 2, p_given = kph_ == 0 || kph_ >= 3;
    if (t_given && !checks::accept("SATTP", {checks::temperature(t_, 6)}, ierr_, herr_))
      return false;
    if (p_given && !checks::accept("SATTP", {checks::pressure(p_, 7)}, ierr_, herr_)) return false;
    if (!checks::accept("SATTP", {}, x_, 8, ierr_, herr_)) return false;
    const int n = saturation::component_count();
    bool present = false;
    for (int i = 0; i < n; ++i) {
      if (x_[i] < 0.0) {
        saturation::report(8,
                           "[SATTP error   8] mole fractions must not be negative; x(" +
                               fortran::i3(i + 1) + ") =" + g12_5(x_[i]),
                           ierr_, herr_);
        return false;
      }
      present = present || x_[i] > 0.0;
    }
    if (!present) {
      saturation::report(8, "[SATTP error   8] the composition has no positive mole fraction",
                         ierr_, herr_);
      return false;
    }
    return true;
  }

  void prepare() {
    // The present components by decreasing mole fraction (ties: the lower number first); the
    // last is the reference component, whose fraction is 1 less the others'.
    const int n = saturation::component_count();
    std::array<bool, kMaxComponents> taken{};
    for (m_ = 0; m_ < n; ++m_) {
      int best = -1;
      for (int i = 0; i < n; ++i)
        if (!taken[static_cast<std::size_t>(i)] && x_[i] > 0.0 && (best < 0 || x_[i] > x_[best]))
          best = i;
      if (best < 0) break;
      taken[static_cast<std::size_t>(best)] = true;
      order_[static_cast<std::size_t>(m_)] = best;
    }
    pure_index_ = PURE_COMPONENT_INDEX(x_);
    const saturation::CriticalPoint c = saturation::critical_point(x_);
    pc_ = c.p;
    dc_ = c.d;
    cache_.saturation_nested = 0;
  }

  // ---- the stored envelope --------------------------------------------------------------

  // An envelope is stored and it was traced for x itself: one of another composition says
  // nothing about this one.
  bool envelope_of_x() const {
    if (envelope_.envelope_ready == 0) return false;
    for (int i = 0; i < saturation::component_count(); ++i)
      if (!(std::abs(x_[i] - envelope_.envelope_z[static_cast<std::size_t>(i)]) <=
            kEnvelopeTolerance))
        return false;
    return true;
  }

  // Errors 125 and 145 above the envelope's highest temperature or pressure; nothing written.
  bool within_envelope_extremes() {
    maxt_ = saturation::envelope_extreme(MAXT, x_);
    const saturation::EnvelopeExtreme maxp = saturation::envelope_extreme(MAXP, x_);
    if (kph_ <= 2 && maxt_.known && t_ > maxt_.t + 1.0) {
      saturation::report(125,
                         "[SATTP error 125] temperature greater than maxcondentherm temperature; "
                         "T =" +
                             g12_5(t_) + " K, Tmax =" + g12_5(maxt_.t) + " K",
                         ierr_, herr_);
      return false;
    }
    if (kph_ >= 3 && maxp.known && p_ > maxp.p + 10.0) {
      saturation::report(145,
                         "[SATTP error 145] pressure greater than maxcondenbar pressure; P =" +
                             g12_5(p_ / 1000.0) + " MPa, Pmax =" + g12_5(maxp.p / 1000.0) + " MPa",
                         ierr_, herr_);
      return false;
    }
    return true;
  }

  // The point of the envelope at the given temperature or pressure: its incipient composition
  // and density, and the unknown pressure or temperature. A bubble point whose root has the
  // temperature (pressure) rising with the bulk density lies on the other branch: skipped.
  void envelope_start() {
    const int nc = saturation::component_count();
    const bool dew = kph_ == 2 || kph_ == 4;
    double d0 = dew ? 0.1 * dc_ : 2.0 * dc_;
    if (signed_kph_ < 0 && maxt_.d > 0.0) d0 = 0.5 * (dc_ + maxt_.d);
    bool ok = false;
    double d = d0;
    if (kph_ <= 2) {
      d = saturation::envelope_root(nc + 1, 0, t_, d0, ok);
      if (!ok) {
        double start = 0.75 * d0;
        if (start < 1e-5) start = 0.75 * dc_;
        d = saturation::envelope_root(nc + 1, 0, t_, start, ok);
        if (!ok) d = 2.0 * dc_;
      }
    } else {
      d = saturation::envelope_root(nc + 2, 0, p_, d0, ok);
    }
    const double slope = saturation::envelope_value(kph_ <= 2 ? nc + 1 : nc + 2, 1, d, ok);
    if (!dew && slope > 0.0) return;
    dl_ = dv_ = d;
    double* incipient = dew ? xl_ : xv_;
    double* bulk = dew ? xv_ : xl_;
    for (int w = 1; w <= nc + 3; ++w) {
      double v = std::abs(saturation::envelope_value(w, 0, d, ok));
      if (w <= nc) {
        const double xw = x_[w - 1];
        if (v < 1e-100) v = xw > 1e-15 ? xw : 0.0;
        incipient[w - 1] = v;
        bulk[w - 1] = xw;
      } else if (w == nc + 1) {
        if (kph_ >= 3) t_ = v;
      } else if (w == nc + 2) {
        if (kph_ <= 2) p_ = v;
      } else {
        (dew ? dl_ : dv_) = v;
      }
    }
    normalise(xl_);
    normalise(xv_);
    guess_ = true;
  }

  static void normalise(double* c) {
    const int n = saturation::component_count();
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += c[i];
    if (sum > 0.0)
      for (int i = 0; i < n; ++i) c[i] /= sum;
  }

  // ---- own start ------------------------------------------------------------------------

  void own_start() {
    dl_ = dv_ = dc_;
    if (kph_ >= 3) t_ = 300.0;
    int serr = 0;
    ErrorText sherr;
    // Their failures leave usable starts (the last iterate, or the mixture itself).
    if (kph_ != 0)
      WILSON_SATURATION_ESTIMATE(kph_, t_, p_, x_, xl_, xv_, serr, sherr);
    else
      IDEAL_SOLUTION_FLASH_ESTIMATE(t_, p_, x_, xl_, xv_, serr, sherr);
  }

  // ---- Newton iteration -----------------------------------------------------------------

  End newton() {
    ierr_ = 0;
    herr_.blank();
    const int n = kph_ == 0 ? 2 * m_ - 2 : m_;
    kguess_ = guess_ ? 1 : 0;
    dl_work_ = dl_;
    dv_work_ = dv_;
    double residual_tolerance = 1e-12, step_tolerance = 1e-10;
    for (int k = 1; k <= kNewtonPasses; ++k) {
      if (!vapour_phase()) return ierr_ == 191 ? End::no_derivatives : End::failed;
      if (!liquid_phase()) return End::failed;
      residuals();
      if (k == 8 || k == 12 || k == 16 || k == 20) {
        residual_tolerance *= 10.0;
        step_tolerance *= 10.0;
      }
      if (largest(residual_, n) < residual_tolerance) {
        complete();
        return End::converged;
      }
      jacobian();
      for (int i = 0; i < n; ++i)
        step_[static_cast<std::size_t>(i)] = -residual_[static_cast<std::size_t>(i)];
      // A failed solve leaves the negated residuals as the step; the next density call
      // clears its error unless the step test below ends the iteration first.
      ierr_ = 0;
      LUdecomp(n, kLeading, jacobian_, step_, ierr_, herr_);
      if (largest(step_, n) < step_tolerance) {
        complete();
        return End::converged;
      }
      if (!limit_step(n)) return End::failed;
      accept();
      if (!(p_ > 0.0)) return End::failed;
    }
    ierr_ = 2;
    herr_.assign("SATTP:  Maximum number of iterations exceeded");
    return End::failed;
  }

  static double largest(std::span<const double> v, int n) {
    double m = 0.0;
    for (int i = 0; i < n; ++i) {
      const double a = std::abs(v[static_cast<std::size_t>(i)]);
      if (!std::isfinite(a)) return HUGE_VAL;  // no number: never small, never a step
      m = std::max(m, a);
    }
    return m;
  }

  bool vapour_phase() {
    TPRHO(t_, p_, xv_, 2, kguess_, dv_work_, ierr_, herr_);
    if (ierr_ != 0) TPRHO(t_, p_, xv_, 1, 0, dv_work_, ierr_, herr_);
    if (ierr_ != 0) return false;
    return derivatives(dv_work_, xv_, vapour_);
  }

  // The liquid density; a bubble point first tries lower temperatures (at given pressure), a
  // bubble or dew point at given temperature higher pressures, and keeps the state where one
  // succeeds. (A dew point's incipient liquid that has no liquid root lies below its bubble
  // pressure; its vapour root in place of the liquid would make a trivial pair whose Newton
  // step in pressure is meaningless.)
  bool liquid_phase() {
    const double start = dl_work_;
    const auto liquid = [&] {
      dl_work_ = start;
      TPRHO(t_, p_, xl_, 1, kguess_, dl_work_, ierr_, herr_);
      return ierr_ == 0;
    };
    bool found = liquid();
    if (!found && kph_ == 3) {
      const double t0 = t_;
      for (int r = 1; r <= 2 && !found; ++r) {
        t_ -= 5.0;
        found = liquid();
      }
      if (!found) t_ = t0;
    } else if (!found && (kph_ == 1 || kph_ == 2)) {
      const double p0 = p_;
      for (const double f : {1.2, 1.5, 1.5}) {
        p_ *= f;
        if ((found = liquid())) break;
      }
      if (!found) p_ = p0;
    }
    if (!found) {
      TPRHO(t_, p_, xl_, 2, 0, dl_work_, ierr_, herr_);
      if (ierr_ != 0) return false;
    }
    return derivatives(dl_work_, xl_, liquid_);
  }

  bool derivatives(double d, const double* c, PhaseValues& v) {
    Vector a{}, b{};
    LN_FUGACITY_DERIVATIVES_TDX(2, t_, d, c, a.data(), b.data(), ierr_, herr_);
    if (ierr_ != 0) return false;
    const CompositionDerivativeWork& w = derivative_work_;
    for (int i = 0; i < m_; ++i) {
      const auto s = static_cast<std::size_t>(i);
      const auto o = static_cast<std::size_t>(order_[s]);
      v.ln_fugacity[s] = w.ln_x_phi[o];
      v.dlnf_dp[s] = w.dln_phi_dp[o];
      v.dlnf_dt[s] = w.dln_phi_dt[o];
      for (int j = 0; j < m_; ++j) {
        const auto u = static_cast<std::size_t>(j);
        v.dlnf_dn[s][u] =
            w.n_dln_phi_dn[o][static_cast<std::size_t>(order_[u])] + (i == j ? 1.0 / c[o] : 0.0);
      }
    }
    return true;
  }

  // (u_r - x_r) / (u_c - x_c): the direction of the tie line through x in phase u, 0 where
  // the phase has x's fraction of c.
  double tie_ratio(const double* u, int c, int r) const {
    const double den = u[c] - x_[c];
    return den != 0.0 ? (u[r] - x_[r]) / den : 0.0;
  }

  void residuals() {
    residual_.fill(0.0);
    for (int i = 0; i < m_; ++i) {
      const auto s = static_cast<std::size_t>(i);
      residual_[s] = vapour_.ln_fugacity[s] - liquid_.ln_fugacity[s];
    }
    if (kph_ != 0) return;
    const int r = order_[static_cast<std::size_t>(m_ - 2)];
    for (int i = 0; i < m_ - 2; ++i) {
      const int c = order_[static_cast<std::size_t>(i)];
      residual_[static_cast<std::size_t>(m_ + i)] = tie_ratio(xv_, c, r) - tie_ratio(xl_, c, r);
    }
  }

  double& jac(int row, int col) {
    return jacobian_[static_cast<std::size_t>(row + col * kLeading)];
  }

  // d F_a / d x_b of one phase, the reference component taking up the change.
  static double composition_slope(const PhaseValues& v, int a, int b, int reference) {
    const auto s = static_cast<std::size_t>(a);
    return v.dlnf_dn[s][static_cast<std::size_t>(b)] -
           v.dlnf_dn[s][static_cast<std::size_t>(reference)];
  }

  void jacobian() {
    const int n = kph_ == 0 ? 2 * m_ - 2 : m_;
    std::fill_n(jacobian_.begin(), static_cast<std::size_t>(n * kLeading), 0.0);
    const int ref = m_ - 1;
    for (int a = 0; a < m_; ++a) {
      const auto s = static_cast<std::size_t>(a);
      for (int b = 0; b < m_ - 1; ++b) {
        if (kph_ == 0) {
          jac(a, b) = composition_slope(vapour_, a, b, ref);
          jac(a, b + m_ - 1) = -composition_slope(liquid_, a, b, ref);
        } else if (kph_ == 1 || kph_ == 3) {
          jac(a, b) = composition_slope(vapour_, a, b, ref);
        } else {
          jac(a, b) = -composition_slope(liquid_, a, b, ref);
        }
      }
      if (kph_ == 1 || kph_ == 2)
        jac(a, m_ - 1) = vapour_.dlnf_dp[s] - liquid_.dlnf_dp[s];
      else if (kph_ != 0)
        jac(a, m_ - 1) = vapour_.dlnf_dt[s] - liquid_.dlnf_dt[s];
    }
    if (kph_ != 0) return;
    const int r = order_[static_cast<std::size_t>(m_ - 2)];
    for (int i = 0; i < m_ - 2; ++i) {
      const int c = order_[static_cast<std::size_t>(i)];
      const int row = m_ + i;
      const double dv = xv_[c] - x_[c];
      if (dv != 0.0) {
        jac(row, i) = -(xv_[r] - x_[r]) / (dv * dv);
        jac(row, m_ - 2) = 1.0 / dv;
      }
      const double dl = xl_[c] - x_[c];
      if (dl != 0.0) {
        jac(row, i + m_ - 1) = (xl_[r] - x_[r]) / (dl * dl);
        jac(row, 2 * m_ - 3) = -1.0 / dl;
      }
    }
  }

  // Halves the step until the trial compositions are mole fractions (on opposite sides of x
  // for a split, unless the step is small) and the unknown temperature or pressure stays
  // above zero. False with error 3 when the step vanishes (or is no number).
  bool limit_step(int n) {
    double biggest = largest(step_, n);
    const int shift = kph_ == 0 ? m_ - 1 : 0;
    const auto inside = [](double v) { return v > 0.0 && v < 1.0; };
    while (std::isfinite(biggest)) {
      bool rejected = false;
      double sum_v = 0.0, sum_l = 0.0;
      for (int a = 0; a < m_ && !rejected; ++a) {
        const auto o = static_cast<std::size_t>(order_[static_cast<std::size_t>(a)]);
        double v = 0.0, l = 0.0;
        if (a < m_ - 1) {
          v = xv_[o] + step_[static_cast<std::size_t>(a)];
          l = xl_[o] + step_[static_cast<std::size_t>(a + shift)];
          sum_v += v;
          sum_l += l;
        } else {
          v = 1.0 - sum_v;
          l = 1.0 - sum_l;
        }
        trial_vapour_[o] = v;
        trial_liquid_[o] = l;
        if (kph_ == 1 || kph_ == 3)
          rejected = !inside(v);
        else if (kph_ == 2 || kph_ == 4)
          rejected = !inside(l);
        else
          rejected =
              !inside(v) || !inside(l) || ((v - x_[o]) * (l - x_[o]) > 0.0 && biggest > 0.01);
        if (!rejected && a == m_ - 1 && kph_ != 0) {
          const double unknown = (kph_ <= 2 ? p_ : t_) + step_[static_cast<std::size_t>(m_ - 1)];
          rejected = !(unknown > 0.0);
        }
      }
      if (!rejected) return true;
      for (int i = 0; i < n; ++i) step_[static_cast<std::size_t>(i)] *= 0.5;
      biggest *= 0.5;
      if (biggest < kLeastStep) break;
    }
    ierr_ = 3;
    herr_.assign(kIterationError);
    return false;
  }

  void write_ordered(const Vector& from, double* to) const {
    for (int a = 0; a < m_; ++a) {
      const auto o = static_cast<std::size_t>(order_[static_cast<std::size_t>(a)]);
      to[o] = from[o];
    }
  }

  void accept() {
    const double step = step_[static_cast<std::size_t>(m_ - 1)];
    switch (kph_) {
      case 1:
      case 3:
        write_ordered(trial_vapour_, xv_);
        (kph_ == 1 ? p_ : t_) += step;
        break;
      case 2:
      case 4:
        write_ordered(trial_liquid_, xl_);
        (kph_ == 2 ? p_ : t_) += step;
        break;
      default:
        write_ordered(trial_vapour_, xv_);
        write_ordered(trial_liquid_, xl_);
        break;
    }
    complete();
  }

  // The results of the pass: its densities, the vapour fraction and the overall density; a
  // split reports the denser phase as the liquid.
  void complete() {
    dl_ = dl_work_;
    dv_ = dv_work_;
    if (kph_ == 1 || kph_ == 3) {
      q_ = 0.0;
      d_ = dl_;
      return;
    }
    if (kph_ == 2 || kph_ == 4) {
      q_ = 1.0;
      d_ = dv_;
      return;
    }
    if (dv_ > dl_) {
      std::swap(dl_, dv_);
      std::swap(dl_work_, dv_work_);
      std::swap_ranges(xl_, xl_ + saturation::component_count(), xv_);
    }
    const int c = order_[0];
    if (xv_[c] != xl_[c]) q_ = (x_[c] - xl_[c]) / (xv_[c] - xl_[c]);
    d_ = 1.0 / ((1.0 - q_) / dl_ + q_ / dv_);
  }

  // Two distinct phases with matter, at a pressure the mixture can have.
  bool plausible() const {
    const bool numbers = std::isfinite(t_) && std::isfinite(p_) && std::isfinite(dl_) &&
                         std::isfinite(dv_) && std::isfinite(d_) && std::isfinite(q_);
    if (!numbers || !(t_ > 0.0) || !(dl_ > 0.0) || !(dv_ > 0.0)) return false;
    if (std::abs(dl_ - dv_) < kTrivialGap && std::abs(dl_ - dc_) > kTrivialGap) return false;
    if (p_ > 10.0 * pc_ || !(p_ > 0.0)) return false;
    for (int a = 0; a < m_; ++a) {
      const int o = order_[static_cast<std::size_t>(a)];
      if (!std::isfinite(xl_[o]) || !std::isfinite(xv_[o])) return false;
    }
    return true;
  }

  // ---- hand-over ------------------------------------------------------------------------

  // Below the temperature minimum of the envelope's bubble branch no bubble point exists.
  bool below_bubble_branch() const {
    if (!(envelope_of_x() && saturation::envelope_stored())) return false;
    const int column = saturation::component_count() + 1;
    bool ok = false;
    double d = saturation::envelope_value(column, -2, 0.0, ok);
    d = saturation::envelope_root(column, 1, 0.0, 0.5 * (dc_ + d), ok);
    if (!ok || !(d > 1.5 * dc_)) return false;
    const double tx = saturation::envelope_value(column, 0, d, ok);
    const double c2 = saturation::envelope_value(column, 2, d, ok);
    return tx > t_ && c2 > 0.0;
  }

  void hand_over() {
    {
      const NestedCall nested(cache_);
      if (kph_ == 1 || kph_ == 2) {
        if (kph_ == 1 && below_bubble_branch()) {
          ierr_ = 4;
          herr_.assign(kIterationError);
          return;
        }
        SATT(t_, x_, kph_, p_, dl_, dv_, xl_, xv_, ierr_, herr_);
      } else if (kph_ >= 3) {
        SATP(p_, x_, kph_ - 2, t_, dl_, dv_, xl_, xv_, ierr_, herr_);
      } else if (cache_.flash_nested == 0) {
        double e = 0.0, h = 0.0, s = 0.0, cv = 0.0, cp = 0.0, w = 0.0;
        TPFLSH(t_, p_, x_, d_, dl_, dv_, xl_, xv_, q_, e, h, s, cv, cp, w, ierr_, herr_);
      } else if (ierr_ == 0) {
        // The flash asked for the split itself: without an iteration of our own (a pure
        // fluid, the Peng-Robinson model) there is no result to return.
        ierr_ = 1;
        herr_.assign(kIterationFailed);
      }
      if (kph_ == 1 || kph_ == 3) {
        q_ = 0.0;
        d_ = dl_;
      } else if (kph_ == 2 || kph_ == 4) {
        q_ = 1.0;
        d_ = dv_;
      }
    }
    if (ierr_ != 0) return;
    if (flags_.pseudo_pure[static_cast<std::size_t>(std::clamp(pure_index_, 0, kMaxComponents))] !=
        0)
      return;
    // A single phase, or two that did not separate away from the critical point.
    if ((std::abs(dl_ - dv_) < kTrivialGap && std::abs(dl_ - dc_) > kTrivialGap) ||
        dc_ > dl_ + dv_) {
      ierr_ = 1;
      if (herr_.is_blank()) herr_.assign(kIterationFailed);
    }
  }

  double& t_;
  double& p_;
  const double* x_;
  const int signed_kph_;
  const int kph_;
  bool guess_;
  double& d_;
  double& dl_;
  double& dv_;
  double* xl_;
  double* xv_;
  double& q_;
  int& ierr_;
  ErrorText& herr_;

  // The calling thread's records, found once for the call.
  SaturationCallCache& cache_ = thread_record(saturation_call_cache).get();
  const PhaseEnvelopeTable& envelope_ = thread_record(phase_envelope_table);
  const SpecialMixtureFlags& flags_ = thread_record(special_mixture_flags).get();
  const CompositionDerivativeWork& derivative_work_ = thread_record(composition_derivative_work);

  int m_ = 0;
  std::array<int, kMaxComponents> order_{};  // component index - 1, by decreasing fraction
  int pure_index_ = 0;
  double pc_ = 0.0, dc_ = 0.0;
  saturation::EnvelopeExtreme maxt_;
  int kguess_ = 0;
  double dl_work_ = 0.0, dv_work_ = 0.0;
  PhaseValues vapour_, liquid_;
  Vector trial_vapour_{}, trial_liquid_{};
  std::array<double, kLeading> residual_{}, step_{};
  std::array<double, kLeading * kLeading> jacobian_{};
};

}  // namespace

void SATTP(double& t, double& p, const double* x, int kph, int guess_flag, double& d, double& dl,
           double& dv, double* xl, double* xv, double& q, int& ierr, ErrorText& herr) {
  BubbleDewPoint(t, p, x, kph, guess_flag, d, dl, dv, xl, xv, q, ierr, herr).run();
  if (kph == 0)
    checks::physical("SATTP", 1, {checks::number("vapour fraction", "q", q)}, ierr, herr);
  checks::physical(
      "SATTP", 1,
      {checks::temperature(t), checks::pressure(p), checks::density(dl), checks::density(dv)}, ierr,
      herr);
}

void install_mixture_bubble_dew() {
  installed::mixture_saturation_services.bubble_dew_point = SATTP;
}

}  // namespace vapron
