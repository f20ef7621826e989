// TPFLSH and TPFL2: the state at given temperature, pressure and bulk composition. The phase
// is decided by a screening estimate of the vapour pressure and, where that leaves a doubt, by
// the dew and bubble points at the temperature. A mixture's two-phase split is asked of the
// bubble/dew-point solver first and otherwise found by successive substitution on the
// fugacities with a secant on the liquid fraction.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/fortran_format.h"
#include "platform/saved_state.h"
#include "properties/eos/api.h"
#include "properties/eos/composition_rules.h"
#include "properties/eos/mixture_models.h"
#include "properties/flash/api.h"
#include "properties/flash/flash_support.h"
#include "properties/saturation/api.h"
#include "properties/saturation/mixture_saturation_services.h"
#include "properties/saturation/saturation_cache.h"
#include "properties/saturation/saturation_curve_table.h"
#include "properties/saturation/saturation_support.h"
#include "properties/setup/api.h"
#include "properties/storage.h"

namespace vapron {
namespace {

using fortran::g12_5;
using fortran::i3;
using saturation::Composition;
using saturation::component_count;
using saturation::head;
using saturation::report;

constexpr double kNoFugacity = NotAvailableValues::nth(7);         // -9999970
constexpr double kTwoPhaseNotAvailable = NotAvailableValues::nth(8);  // -9999980
constexpr double kVapourCode = 998.0;
constexpr double kLiquidCode = -998.0;
constexpr double kSupercriticalCode = 999.0;
constexpr double kVacuum = 1e-14;             // kPa: below it the ideal gas is the answer
constexpr double kMixtureMargin = 1.5;        // T and P beyond it are single phase for a mixture
constexpr double kRestartFactor = 1.1;        // of Tc, where a failed mixture density restarts
constexpr double kNearCritical = 5.0;         // K below Tc where a failed saturation is Tc's
constexpr double kDistinctDensities = 1e-12;  // mol/L
// Above the vapour pressure of the saturation-curve table by this share the state is liquid
// without a saturation call: the table is good to about 1e-10.
constexpr double kTableLiquidMargin = 1e-8;
constexpr double kStiffLiquid = 1e7;          // kPa L/mol: a liquid stiffer than this is SATP's
constexpr int kOuterIterations = 80;
constexpr int kInnerEvaluations = 80;
constexpr int kPolishIterations = 100;
constexpr int kVapourFractionSteps = 200;
constexpr double kSplitFugacities = 1e-11;  // largest |fl_i / fv_i - 1| of a finished split
constexpr double kSplitBalance = 1e-13;     // largest |z_i - (1 - q) x_i - q y_i|

const char* const kInnerLoopText =
    "[TPFLSH error 218] inner iteration loop for liquid fraction in 2-phase state did not "
    "converge:  ";
const char* const kOuterLoopText =
    "[TPFLSH error 219] outer iteration loop for composition in 2-phase state did not "
    "converge:  ";

// One saturation state of SATT with its private error pair.
struct SaturationState {
  double p = 0.0, dl = 0.0, dv = 0.0;
  Composition xl{}, xv{};
  int ierr = 0;
  ErrorText herr;
};

SaturationState saturation_at(double t, const double* z, int kph) {
  SaturationState s;
  saturation::satt_with_sublimation(t, z, kph, s.p, s.dl, s.dv, s.xl.data(), s.xv.data(), s.ierr,
                                    s.herr);
  return s;
}

// The fugacities of the mixture model; all "not available" when it has none.
void fugacities(double t, double d, const double* x, Composition& f, int& ierr) {
  ierr = 0;
  const auto routine = mixture_models().fugacities;
  if (routine == nullptr) {
    f.fill(kNoFugacity);
    return;
  }
  ErrorText scratch;
  routine(t, d, x, f.data(), ierr, scratch);
}

// ---- two-phase split --------------------------------------------------------------------

// The start values, kept for a failed solver attempt.
struct SplitStart {
  double q, dl, dv;
  Composition x, y;
};

class TwoPhaseSplit : PhaseSplitOutputs {
 public:
  TwoPhaseSplit(double t, double p, const double* z, double& dl, double& dv, double* x,
                double* y, double& q, int& ierr, ErrorText& herr)
      : PhaseSplitOutputs(dl, dv, x, y, q, ierr, herr), t_(t), p_(p), z_(z),
        n_(component_count()) {}

  // ierr 0 with the split, or 216, 218 or 219; q is then 1 - the liquid fraction last tried.
  void run() {
    ierr_ = 0;
    herr_.blank();
    const SplitStart saved = start();
    if (by_solver()) {
      if (polish()) return;
      // The solver's split did not lead to an equilibrium: the own iteration from the start.
      restore(saved);
      ierr_ = 0;
      herr_.blank();
    }
    substitution();
    if (ierr_ == 0) polish();
  }

 private:
  SplitStart start() const {
    SplitStart s{q_, dl_, dv_, {}, {}};
    saturation::copy_composition(x_, s.x.data());
    saturation::copy_composition(y_, s.y.data());
    return s;
  }

  // The bubble/dew-point solver, from the start values and then from its own; true when it
  // gave the split. Skipped while that solver is itself handing a failure over to us.
  bool by_solver() {
    const auto solver = mixture_saturation_services().bubble_dew_point;
    SaturationCallCache& cache = *saturation_call_cache;
    if (cache.saturation_nested != 0 || solver == nullptr) return false;
    const SplitStart saved = start();
    int serr = 0;
    ErrorText sherr;
    const auto attempt = [&](int guess_flag) {
      double t = t_, p = p_, d = 0.0;
      solver(t, p, z_, 0, guess_flag, d, dl_, dv_, x_, y_, q_, serr, sherr);
    };
    cache.flash_nested = 1;
    attempt(1);
    if (serr > 0) {
      q_ = saved.q;
      attempt(0);
    }
    cache.flash_nested = 0;
    if (serr == 0) return true;
    restore(saved);
    return false;
  }

  void restore(const SplitStart& saved) {
    q_ = saved.q;
    dl_ = saved.dl;
    dv_ = saved.dv;
    saturation::copy_composition(saved.x.data(), x_);
    saturation::copy_composition(saved.y.data(), y_);
  }

  // Successive substitution on the fugacities; each pass solves the liquid fraction of the
  // current K-values by a secant.
  void substitution() {
    beta1_ = beta_ = 1.0 - q_;
    saturation::copy_composition(y_, ys_.data());
    tol_ = 1e-9;
    restart_nudges();
    for (int n = 1; !pass(n);) {
      ++n;
      if (n > kOuterIterations) {
        fail(219, kOuterLoopText);
        return;
      }
      if (n == 12 || n == 24 || n == 50) tol_ *= 100.0;
    }
  }

  // Pass n; true when it ends the iteration, with the split or with an error.
  bool pass(int n) {
    int lerr = 0;
    ErrorText lherr;
    TPRHO(t_, p_, x_, 1, 1, dl_, lerr, lherr);
    stiff_liquid();
    if (lerr != 0) return !nudge_liquid(lherr);
    int status = 0;
    fugacities(t_, dl_, x_, fl_, status);
    int verr = 0;
    ErrorText vherr;
    TPRHO(t_, p_, y_, 2, 1, dv_, verr, vherr);
    if (verr != 0) {
      // Back part of the way toward the vapour that had a density.
      for (int i = 0; i < n_; ++i) y_[i] = 0.8 * y_[i] + 0.2 * ys_[index(i)];
      restart_nudges();
      return false;
    }
    fugacities(t_, dv_, y_, fv_, status);
    if (!available(fl_) || !available(fv_)) {
      fail(219, kOuterLoopText);
      return true;
    }
    for (int i = 0; i < n_; ++i) {
      const std::size_t s = index(i);
      const bool counted = z_[i] > 0.0 && x_[i] > 0.0 && fv_[s] != 0.0;
      k_[s] = counted ? fl_[s] * y_[i] / (fv_[s] * x_[i]) : 0.0;
    }
    // The sum alone lets opposite deviations of the components cancel.
    const double mismatch = fugacity_mismatch();
    saturation::copy_composition(x_, xs_.data());
    if (!liquid_fraction()) status = -218;
    const double sy = vapour_update();
    if (std::abs(1.0 - sy) < tol_ && mismatch < tol_ && n > 1) {
      if (status != 0)
        fail(218, kInnerLoopText);
      else
        q_ = 1.0 - beta_;
      return true;
    }
    if (n % 10 == 0) {
      for (int i = 0; i < n_; ++i) {
        x_[i] = 0.5 * (x_[i] + xs_[index(i)]);
        y_[i] = 0.5 * (y_[i] + ys_[index(i)]);
      }
    }
    restart_nudges();
    return false;
  }

  static std::size_t index(int i) { return static_cast<std::size_t>(i); }

  void restart_nudges() {
    nudge_sign_ = 1.0;
    nudge_step_ = 0.01;
  }

  // A liquid without a density: its first mole fraction is moved, alternately up and down
  // and further each time. False when it has left 0..1 (error 216).
  bool nudge_liquid(const ErrorText& density_message) {
    x_[0] += nudge_sign_ * nudge_step_;
    for (int i = 1; i < n_; ++i) x_[i] -= nudge_sign_ * nudge_step_ / (n_ - 1);
    nudge_sign_ = -nudge_sign_;
    nudge_step_ += 0.01;
    if (x_[0] > 0.0 && x_[0] < 1.0) return true;
    fail(216,
         "[TPFLSH error 216] liquid density iteration for 2-phase state did not converge:  " +
             head(density_message, 170));
    return false;
  }

  // y_i fl_i / fv_i, normalised; returns the sum before normalising.
  double vapour_update() {
    double sy = 0.0;
    for (int i = 0; i < n_; ++i) {
      const std::size_t s = index(i);
      ys_[s] = y_[i];
      if (fv_[s] != 0.0) y_[i] = fl_[s] * y_[i] / fv_[s];
      sy += y_[i];
    }
    if (sy != 0.0)
      for (int i = 0; i < n_; ++i) y_[i] /= sy;
    return sy;
  }

  // A liquid too stiff for the density solver takes the bubble-point liquid density of its
  // composition, where one is found.
  void stiff_liquid() {
    double dpdd = 0.0;
    DP_DRHO_TDX(t_, dl_, x_, dpdd);
    if (!(std::abs(dpdd) > kStiffLiquid)) return;
    double t = 0.0, dl = 0.0, dv = 0.0;
    Composition xl{}, xv{};
    int serr = 0;
    ErrorText sherr;
    saturation::satp_with_sublimation(p_, x_, 1, t, dl, dv, xl.data(), xv.data(), serr, sherr);
    if (dl > 0.0) dl_ = dl;
  }

  // The largest |fl_i / fv_i - 1| of the components present; infinite where one cannot be
  // formed.
  double fugacity_mismatch() const {
    double worst = 0.0;
    for (int i = 0; i < n_; ++i) {
      if (!(z_[i] > 0.0)) continue;
      const std::size_t s = index(i);
      const double r = std::abs(fl_[s] / fv_[s] - 1.0);
      if (!(r <= worst)) worst = std::isnan(r) ? HUGE_VAL : r;
    }
    return worst;
  }

  // The finished split: successive substitution on K = y / x from the split found, the vapour
  // fraction of each K-set solved to rounding, until every component's fugacities agree and
  // the mass balance holds. The bubble/dew-point solver and the loose tolerances of the late
  // passes above leave deviations of 1e-6 and more.
  // False (error 219) when it does not get there.
  bool polish() {
    double zsum = 0.0;
    for (int i = 0; i < n_; ++i) zsum += z_[i] > 0.0 ? z_[i] : 0.0;
    if (!(zsum > 0.0)) {
      fail(219, kOuterLoopText);
      return false;
    }
    for (int i = 0; i < n_; ++i) zn_[index(i)] = z_[i] > 0.0 ? z_[i] / zsum : 0.0;
    beta_ = 1.0 - q_;
    for (int it = 0; it < kPolishIterations; ++it) {
      int lerr = 0, verr = 0, status = 0;
      ErrorText lherr, vherr;
      TPRHO(t_, p_, x_, 1, 1, dl_, lerr, lherr);
      TPRHO(t_, p_, y_, 2, 1, dv_, verr, vherr);
      if (lerr != 0 || verr != 0 || !(dl_ > 0.0) || !(dv_ > 0.0)) break;
      fugacities(t_, dl_, x_, fl_, status);
      fugacities(t_, dv_, y_, fv_, status);
      if (!available(fl_) || !available(fv_)) break;
      if (fugacity_mismatch() < kSplitFugacities && balanced() && q_ > 0.0 && q_ < 1.0)
        return true;
      for (int i = 0; i < n_; ++i) {
        const std::size_t s = index(i);
        k_[s] = zn_[s] > 0.0 && x_[i] > 0.0 && fv_[s] > 0.0 ? y_[i] / x_[i] * fl_[s] / fv_[s]
                                                              : 1.0;
        if (!(k_[s] > 0.0 && std::isfinite(k_[s]))) k_[s] = 1.0;
      }
      if (!split_of_k_values()) break;
    }
    fail(219, kOuterLoopText);
    return false;
  }

  bool balanced() const {
    for (int i = 0; i < n_; ++i) {
      const std::size_t s = index(i);
      if (!(std::abs(zn_[s] - (1.0 - q_) * x_[i] - q_ * y_[i]) < kSplitBalance)) return false;
    }
    return true;
  }

  // The vapour fraction v of the K-values: sum z_i (K_i - 1) / (1 + v (K_i - 1)) = 0, by
  // Newton steps kept inside the bracket of the poles; x and y from it. False when the
  // K-values are all on one side of 1 (no split).
  bool split_of_k_values() {
    double kmin = HUGE_VAL, kmax = 0.0;
    for (int i = 0; i < n_; ++i) {
      const std::size_t s = index(i);
      if (zn_[s] <= 0.0) continue;
      kmin = std::min(kmin, k_[s]);
      kmax = std::max(kmax, k_[s]);
    }
    if (!(kmin < 1.0 && kmax > 1.0)) return false;
    double lo = 1.0 / (1.0 - kmax), hi = 1.0 / (1.0 - kmin);
    double v = std::clamp(q_, lo, hi);
    if (!(v > lo && v < hi)) v = 0.5 * (lo + hi);
    for (int step = 0; step < kVapourFractionSteps; ++step) {
      double f = 0.0, df = 0.0;
      for (int i = 0; i < n_; ++i) {
        const std::size_t s = index(i);
        if (zn_[s] <= 0.0) continue;
        const double c = k_[s] - 1.0, den = 1.0 + v * c;
        f += zn_[s] * c / den;
        df -= zn_[s] * c * c / (den * den);
      }
      if (f > 0.0) lo = v; else hi = v;
      if (f == 0.0 || !(hi - lo > 1e-15 * std::max(1.0, std::abs(v)))) break;
      double next = df < 0.0 ? v - f / df : 0.5 * (lo + hi);
      if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
      if (next == v) break;
      v = next;
    }
    double sx = 0.0, sy = 0.0;
    for (int i = 0; i < n_; ++i) {
      const std::size_t s = index(i);
      x_[i] = zn_[s] > 0.0 ? zn_[s] / (1.0 + v * (k_[s] - 1.0)) : 0.0;
      y_[i] = k_[s] * x_[i];
      sx += x_[i];
      sy += y_[i];
    }
    for (int i = 0; i < n_; ++i) {
      x_[i] /= sx;
      y_[i] /= sy;
    }
    q_ = v;
    beta_ = 1.0 - v;
    return std::isfinite(v);
  }

  bool available(const Composition& f) const {
    for (int i = 0; i < n_; ++i)
      if (f[index(i)] == kNoFugacity) return false;
    return true;
  }

  // The liquid fraction beta at which the liquid composition z / (beta + (1 - beta) K) sums
  // to one; it starts from the first point of the last pass. False after kInnerEvaluations.
  bool liquid_fraction() {
    const double tol = tol_, tol_inner = 0.01 * tol;
    bool first = true;
    for (int e = 1; e <= kInnerEvaluations; ++e) {
      beta_ = first ? beta1_ : beta2_;
      double sum = 0.0;
      for (int i = 0; i < n_; ++i) {
        x_[i] = z_[i] > 0.0 ? z_[i] / (beta_ + (1.0 - beta_) * k_[index(i)]) : 0.0;
        sum += x_[i];
      }
      if (sum != 0.0)
        for (int i = 0; i < n_; ++i) x_[i] /= sum;
      const double g = 1.0 - sum;
      if (std::abs(g) < tol_inner) return true;
      if (first) {
        g1_ = g;
        beta2_ = beta1_ > 0.5 ? beta1_ - 0.05 : beta1_ + 0.05;
        first = false;
        continue;
      }
      double next = std::abs(g - g1_) > tol_inner ? beta2_ - (beta2_ - beta1_) * g / (g - g1_)
                    : beta1_ > 0.5               ? beta1_ - tol
                                                 : beta1_ + tol;
      if (next > 1.0 + 100.0 * tol || next < -100.0 * tol) next = 0.5 * beta2_;
      beta1_ = beta2_;
      g1_ = g;
      beta2_ = next;
    }
    return false;
  }

  void fail(int number, const std::string& text) {
    q_ = 1.0 - beta_;
    report(number, text, ierr_, herr_);
  }

  const double t_, p_;
  const double* z_;
  const int n_;
  Composition fl_{}, fv_{}, k_{}, xs_{}, ys_{}, zn_{};
  double tol_ = 0.0, nudge_sign_ = 1.0, nudge_step_ = 0.01;
  double beta_ = 0.0, beta1_ = 0.0, beta2_ = 0.0, g1_ = 0.0;
};

// ---- the vapour bound on a grid ---------------------------------------------------------------

// ln p of a pure fluid's vapour-pressure equation on a grid uniform in 1/T from its triple point
// to Tc, so that a state far from the bound that the equation gives is placed without
// evaluating it: ln p is nearly linear in 1/T. The margin is ten times the largest deviation of
// the interpolation at the midpoints of the grid, plus 0.5 %; no grid where the equation has no
// value at one of its points.
constexpr int kGridIntervals = 160;

struct VapourPressureGrid {
  bool known = false;
  int component = 0;
  bool usable = false;
  double x_low = 0.0, step = 0.0, margin = 0.0;  // x = 1/T
  std::array<double, kGridIntervals + 1> lnp{};

  void reset() { known = false; }

  // ln p at x by the grid, for x within it.
  double at(double x) const {
    const double position = (x - x_low) / step;
    const int k = std::clamp(static_cast<int>(position), 0, kGridIntervals - 1);
    const double f = position - k;
    const std::size_t j = static_cast<std::size_t>(k);
    return (1.0 - f) * lnp[j] + f * lnp[j + 1];
  }
};

VAPRON_LOCAL_TLS constinit thread_local SavedState<VapourPressureGrid> vapour_pressure_grid;

// ln of the vapour-pressure equation at t; false without a value.
bool ln_ancillary(double t, const double* z, double& lnp) {
  double pa = 0.0;
  int aerr = 0;
  ErrorText aherr;
  VAPOR_PRESSURE_ANCILLARY_MIXTURE(t, z, pa, aerr, aherr);
  if (aerr != 0 || !(pa > 0.0) || !std::isfinite(pa)) return false;
  lnp = std::log(pa);
  return true;
}

void fill_grid(VapourPressureGrid& g, double t_low, double tc, const double* z) {
  g.x_low = 1.0 / tc;
  g.step = (1.0 / t_low - g.x_low) / kGridIntervals;
  const auto x_of = [&](double k) {
    return k == kGridIntervals ? 1.0 / t_low : g.x_low + k * g.step;
  };
  for (int k = 0; k <= kGridIntervals; ++k) {
    const double t = k == 0 ? tc : 1.0 / x_of(k);
    if (!ln_ancillary(t, z, g.lnp[static_cast<std::size_t>(k)])) return;
  }
  double worst = 0.0;
  for (int k = 0; k < kGridIntervals; ++k) {
    const double x = x_of(k + 0.5);
    double lnp = 0.0;
    if (!ln_ancillary(1.0 / x, z, lnp) || !std::isfinite(g.at(x))) return;
    worst = std::max(worst, std::abs(g.at(x) - lnp));
  }
  g.margin = 10.0 * worst + 0.005;
  g.usable = true;
}

const VapourPressureGrid& vapour_pressure_grid_of(int icomp, double tc, const double* z) {
  VapourPressureGrid& g = thread_record(vapour_pressure_grid).get();
  if (g.known && g.component == icomp) return g;
  g = {};
  g.known = true;
  g.component = icomp;
  const double t_low = component_constants.ttpn[icomp];
  if (t_low > 0.0 && t_low < tc) fill_grid(g, t_low, tc, z);
  return g;
}

// ---- temperature-pressure flash -----------------------------------------------------------

class TemperaturePressureFlash : FlashOutputs {
 public:
  TemperaturePressureFlash(double t, double p, const double* z, double& d, double& dl,
                           double& dv, double* x, double* y, double& q, double& e, double& h,
                           double& s, double& cv, double& cp, double& w, int& ierr,
                           ErrorText& herr)
      : FlashOutputs(dl, dv, x, y, q, e, h, s, cv, cp, w, ierr, herr), t_(t), p_(p), z_(z),
        d_(d) {}

  void run() {
    begin();
    if (!range_check() || !critical_point()) return;
    if (solid_side_vapour()) {
      if (vapour_below_triple_point()) finish();
      return;
    }
    margin_ = pure_ != 0 ? 1.0 : kMixtureMargin;
    // A mixture whose density fails below 1.1 Tc is tried once more at 1.1 Tc; the state
    // found there still carries the failure, since it is not the state asked for.
    for (bool restarted = false;; restarted = true) {
      if (t_ < margin_ * tc_ && !below_saturation_bound() && p_ <= margin_ * pc_) {
        if (!saturation_path()) return;
        break;
      }
      if (direct()) break;
      restart_ierr_ = ierr_;
      restart_herr_ = herr_;
      if (pure_ != 0 || restarted || !(t_ < kRestartFactor * tc_)) return;
      t_ = kRestartFactor * tc_;
      table_state_ = 0;
    }
    finish();
  }

 private:
  // Step 1 and the vacuum: outputs written on every path, phase compositions of the bulk.
  void begin() {
    pure_ = PURE_COMPONENT_INDEX(z_);
    clear();
    q_ = kSupercriticalCode;
    d_ = 0.0;
    bulk_phase_compositions(z_, x_, y_);
    if (p_ < kVacuum && t_ > 0.0) {
      SET_MIXTURE_GAS_CONSTANT(z_);
      single_phase(p_ / (current_gas_constant.r * t_));
    }
  }

  void properties(double d) { set_properties(phase_properties(t_, d, z_)); }

  void single_phase(double d) {
    d_ = d;
    single_phase_properties(t_, d, z_);
  }

  bool failure(int number, const std::string& text) {
    report(number, text, ierr_, herr_);
    return false;
  }

  bool range_check() {
    CHECK_LIMITS(ModelCode("EOS"), t_, 0.0, p_, z_, tmin_, tmax_, dmax_, pmax_, limits_ierr_,
                 limits_herr_);
    if (limits_ierr_ <= 0) return true;
    d_ = dl_ = dv_ = 0.0;
    if (t_ > 0.0) properties(0.0);
    q_ = kSupercriticalCode;
    return failure(limits_ierr_,
                "[TPFLSH error" + i3(limits_ierr_) + "] " + head(limits_herr_, 236));
  }

  bool critical_point() {
    // A pure fluid's has no failure.
    if (pure_critical_point(z_, tc_, pc_, dc_)) return true;
    const saturation::CriticalPoint c = saturation::critical_point(z_);
    tc_ = c.t;
    pc_ = c.p;
    dc_ = c.d;
    if (c.ierr == 0) return true;
    q_ = kSupercriticalCode;
    return failure(210, "[TPFLSH error 210] " + head(c.herr, 235));
  }

  bool pseudo_pure() const { return pseudo_pure_fluid(pure_); }

  // Below the vapour pressure by this bound the state is vapour without a saturation call:
  // 95 % of the fluid's own vapour-pressure equation, else a generic estimate, shrunk at low
  // temperatures where it runs high, and far smaller for a mixture.
  double lower_saturation_bound() const {
    double ps = 0.0;
    if (t_ <= tc_) {
      static constexpr double kShares[] = {0.7, 0.6, 0.5, 0.4};
      static constexpr double kDivisors[] = {10.0, 100.0, 100.0, 100.0};
      ps = pc_ * std::exp(13.85 * t_ / tc_ - 14.073);
      for (std::size_t k = 0; k < 4 && t_ <= kShares[k] * tc_; ++k) ps /= kDivisors[k];
    }
    if (pure_ == 0) return ps / 1000.0;
    if (t_ <= tc_ && saturation::has_equation(ps_ancillary_codes, pure_)) {
      double pa = 0.0;
      int aerr = 0;
      ErrorText aherr;
      VAPOR_PRESSURE_ANCILLARY_MIXTURE(t_, z_, pa, aerr, aherr);
      if (aerr == 0) return 0.95 * pa;
    }
    return ps;
  }

  // Whether the state lies below the bound above. A pure fluid's state far enough from 95 % of
  // its vapour-pressure equation is placed by the grid of that equation.
  bool below_saturation_bound() const {
    if (pure_ != 0 && !pseudo_pure() && t_ <= tc_ &&
        saturation::has_equation(ps_ancillary_codes, pure_)) {
      const VapourPressureGrid& g = vapour_pressure_grid_of(pure_, tc_, z_);
      const double x = 1.0 / t_;
      if (g.usable && x >= g.x_low && x <= g.x_low + kGridIntervals * g.step && p_ > 0.0) {
        const double gap = std::log(p_ / 0.95) - g.at(x);
        if (gap < -g.margin) return true;
        if (gap > g.margin) return false;
      }
    }
    return p_ < lower_saturation_bound();
  }

  // The saturation-curve table's state at t_ of a pure fluid, found once per flash; nullptr
  // where the table does not give one.
  const saturation::CurveStart* table_start() {
    if (table_state_ == 0)
      table_state_ = pure_ != 0 && !pseudo_pure() &&
                             saturation::curve_start_at_temperature(pure_, t_, table_)
                         ? 1
                         : -1;
    return table_state_ > 0 ? &table_ : nullptr;
  }

  bool solid_side_vapour() const {
    return pure_ != 0 && t_ < component_constants.ttpn[pure_] && t_ < tmin_;
  }

  // The vapour over the solid: from the ideal gas.
  bool vapour_below_triple_point() {
    SET_MIXTURE_GAS_CONSTANT(z_);
    double d = p_ / (current_gas_constant.r * t_);
    return vapour(d);
  }

  // TPRHO for the vapour from the start density d; error 214 when it fails.
  bool vapour(double d) {
    int verr = 0;
    ErrorText vherr;
    TPRHO(t_, p_, z_, 2, 1, d, verr, vherr);
    d_ = dl_ = dv_ = d;
    if (verr != 0) {
      q_ = kSupercriticalCode;
      return failure(214, "[TPFLSH error 214] vapor density iteration did not converge:  " +
                           head(vherr, 190));
    }
    properties(d);
    return true;
  }

  // The liquid from the start density d; error 213 when it fails or when it lands in the
  // gap between the dew-point vapour and the bubble-point liquid.
  bool liquid(double d, double gap_low, double gap_high) {
    int lerr = 0;
    ErrorText lherr;
    TPRHO(t_, p_, z_, 1, 1, d, lerr, lherr);
    d_ = dl_ = dv_ = d;
    if (lerr != 0 || (d > gap_low && d < gap_high)) {
      q_ = kSupercriticalCode;
      return failure(213, "[TPFLSH error 213] liquid density iteration did not converge:  " +
                           head(lherr, 189));
    }
    properties(d);
    return true;
  }

  // Far from saturation: one density on the side that T and P name.
  bool direct() {
    const bool compressed = t_ < tc_ && p_ > pc_;
    double d = 0.0;
    int derr = 0;
    ErrorText dherr;
    TPRHO(t_, p_, z_, compressed ? 1 : 2, 0, d, derr, dherr);
    single_phase(d);
    q_ = p_ <= pc_ ? kVapourCode : compressed ? kLiquidCode : kSupercriticalCode;
    if (derr == 0) return true;
    return failure(215,
                "[TPFLSH error 215] supercritical or vapor density iteration did not "
                "converge:  " +
                    head(dherr, 175));
  }

  // Volume-based quality of a single-phase state relative to the saturated densities; the
  // flash code stays when they coincide.
  void volume_quality(double liquid_density, double vapour_density) {
    if (std::abs(vapour_density - liquid_density) > kDistinctDensities && vapour_density > 0.0 &&
        liquid_density > 0.0)
      q_ = (1.0 / d_ - 1.0 / liquid_density) / (1.0 / vapour_density - 1.0 / liquid_density);
  }

  // Near the saturation line: the dew point decides vapour, the bubble point liquid; between
  // them the state is two-phase.
  bool saturation_path() {
    if (compressed_liquid_from_table()) return true;
    if (ierr_ != 0) return false;
    SaturationState dew;
    {
      saturation::QuietMessages quiet;
      dew = saturation_at(t_, z_, 2);
    }
    bool dew_failed = false;
    if (dew.ierr != 0) {
      if (t_ > tc_ - kNearCritical) {
        dew.p = pc_;
        dew.dl = dew.dv = dc_;
      } else if (pure_ != 0) {
        return dew_point_failure(dew.herr);
      } else {
        dew_failed = true;
        dew.p = 0.0;
      }
    }
    if (dew.p > p_) return vapour_near_dew_point(dew);
    if (pure_ != 0 && !pseudo_pure()) {
      if (!liquid(dew.dl, 0.0, 0.0)) return false;
      volume_quality(dew.dl, dew.dv);
      return true;
    }
    SaturationState bubble = saturation_at(t_, z_, 1);
    if (bubble.ierr != 0) {
      if (!(t_ > tc_ - kNearCritical)) {
        d_ = dl_ = dv_ = 0.0;
        q_ = kSupercriticalCode;
        return failure(211, "[TPFLSH error 211] bubble point calculation did not converge:  " +
                             head(bubble.herr, 190));
      }
      bubble.p = pc_;
      bubble.dl = bubble.dv = dc_;
    }
    if (p_ >= bubble.p) {
      if (!liquid(bubble.dl, dew.dv, bubble.dl)) return false;
      volume_quality(bubble.dl, dew.dv);
      return true;
    }
    if (dew_failed) return dew_point_failure(dew.herr);
    return two_phase(dew, bubble);
  }

  // A pure fluid's compressed liquid, where the saturation-curve table settles the side: its
  // saturated densities start the liquid and give its quality. False when the table does not
  // settle it, or when the liquid failed (then with its error).
  bool compressed_liquid_from_table() {
    const saturation::CurveStart* sat = table_start();
    if (sat == nullptr || !(p_ > sat->p * (1.0 + kTableLiquidMargin))) return false;
    if (!liquid(sat->dl, 0.0, 0.0)) return false;
    volume_quality(sat->dl, sat->dv);
    return true;
  }

  bool dew_point_failure(const ErrorText& satt_herr) {
    d_ = dl_ = dv_ = 0.0;
    q_ = kSupercriticalCode;
    return failure(212, "[TPFLSH error 212] dew point calculation did not converge:  " +
                         head(satt_herr, 193));
  }

  // Vapour below the dew pressure; below Tc its quality from the enthalpies of the dew point
  // where that lies outside 0..1.
  bool vapour_near_dew_point(const SaturationState& dew) {
    if (!vapour(dew.dv * p_ / dew.p)) return false;
    q_ = kVapourCode;
    if (pseudo_pure() || !(t_ < tc_) || !(std::abs(dew.dv - dew.dl) > kDistinctDensities))
      return true;
    double hl = 0.0, hv = 0.0;
    ENTHALPY_TDX(t_, dew.dl, dew.xl.data(), hl);
    ENTHALPY_TDX(t_, dew.dv, z_, hv);
    const double qe = (h_ - hl) / (hv - hl);
    if (!(qe > 0.0 && qe < 1.0)) q_ = qe;
    return true;
  }

  // Between the dew and bubble pressures: the split from compositions interpolated between
  // the incipient phases, then the phase densities and the mixed properties.
  bool two_phase(const SaturationState& dew, const SaturationState& bubble) {
    q_ = std::abs(1.0 - bubble.p / dew.p) < 1e-6 && !pseudo_pure()
             ? 0.5
             : 1.0 - (p_ - dew.p) / (bubble.p - dew.p);
    dl_ = bubble.dl;
    dv_ = dew.dv;
    if (pure_ == 0) {
      const int n = component_count();
      double sx = 0.0, sy = 0.0;
      for (int i = 0; i < n; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        x_[i] = (1.0 - q_) * z_[i] + q_ * dew.xl[k];
        y_[i] = q_ * z_[i] + (1.0 - q_) * bubble.xv[k];
        sx += x_[i];
        sy += y_[i];
      }
      for (int i = 0; i < n; ++i) {
        if (sx != 0.0) x_[i] /= sx;
        if (sy != 0.0) y_[i] /= sy;
      }
      TwoPhaseSplit(t_, p_, z_, dl_, dv_, x_, y_, q_, ierr_, herr_).run();
      if (ierr_ != 0) {
        q_ = kSupercriticalCode;
        d_ = dc_;
        return false;
      }
      if (!phase_density(1, x_, dl_) || !phase_density(2, y_, dv_)) return false;
    }
    two_phase_properties(t_, q_, kTwoPhaseNotAvailable, d_);
    return true;
  }

  // The density of one phase of the split at its own composition; the first failure is the
  // one reported.
  bool phase_density(int kph, const double* composition, double& d) {
    int derr = 0;
    ErrorText dherr;
    TPRHO(t_, p_, composition, kph, 1, d, derr, dherr);
    if (derr == 0) return true;
    d_ = dc_;
    return failure(derr, "[TPFLSH error] (mix, 2-phase):  " + head(dherr, 223));
  }

  // Step 16: the warning of the range check, the density limit, and a restart's failure.
  void finish() {
    if (limits_ierr_ < 0)
      report(limits_ierr_,
             "[TPFLSH warning" + i3(std::abs(limits_ierr_)) + "] " + head(limits_herr_, 234),
             ierr_, herr_);
    if (d_ > dmax_)
      report(2,
             "[TPFLSH error" + i3(2) +
                 "]; input T,p correspond to a density above the limit of the EOS; T =" +
                 g12_5(t_) + " K, p =" + g12_5(p_ / 1000.0) + " MPa.",
             ierr_, herr_);
    if (restart_ierr_ != 0 && ierr_ <= 0) {
      ierr_ = restart_ierr_;
      herr_ = restart_herr_;
    }
  }

  double t_;
  const double p_;
  const double* z_;
  double& d_;

  int pure_ = 0;
  double tmin_ = 0.0, tmax_ = 0.0, dmax_ = 0.0, pmax_ = 0.0;
  int limits_ierr_ = 0;
  ErrorText limits_herr_;
  double tc_ = 0.0, pc_ = 0.0, dc_ = 0.0;
  double margin_ = 1.0;
  int restart_ierr_ = 0;
  ErrorText restart_herr_;
  saturation::CurveStart table_{};
  int table_state_ = 0;  // table_: 0 not sought yet, 1 found, -1 none
};

}  // namespace

void TPFLSH(double t, double p, const double* z, double& d, double& dl, double& dv, double* x,
            double* y, double& q, double& e, double& h, double& s, double& cv, double& cp,
            double& w, int& ierr, ErrorText& herr) {
  if (!flash_inputs_accepted(FlashCode("TP"), t, 1, p, 4, z, ierr, herr)) return;
  TemperaturePressureFlash(t, p, z, d, dl, dv, x, y, q, e, h, s, cv, cp, w, ierr, herr).run();
  check_flash_state("TPFLSH", 215, t, p, d, dl, dv, q, e, h, s, cv, cp, w, ierr, herr);
}

void TPFL2(double t, double p, const double* z, double& dl, double& dv, double* x, double* y,
           double& q, int& ierr, ErrorText& herr) {
  if (!checks::accept("TPFL2", {finite_value('T', t, 1), finite_value('P', p, 4)}, z, 8, ierr,
                      herr))
    return;
  TwoPhaseSplit(t, p, z, dl, dv, x, y, q, ierr, herr).run();
  checks::physical("TPFL2", 219, {checks::density(dl), checks::density(dv), checks::quality(q)},
                   ierr, herr);
}

}  // namespace vapron
