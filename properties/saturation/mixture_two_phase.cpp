// The general two-phase equilibrium of a mixture at a given vapour fraction: a Newton iteration
// on ln K, ln T and ln P (or the logarithms of the two phase densities), with the phase split
// and the one-phase evaluation it is built on. The mixture critical point uses the evaluation
// too.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "platform/fortran_format.h"
#include "platform/thread_state.h"
#include "properties/eos/api.h"
#include "properties/eos/composition_derivatives.h"
#include "properties/numerics/api.h"
#include "properties/saturation/api.h"
#include "properties/saturation/mixture_saturation_services.h"
#include "properties/saturation/phase_envelope.h"
#include "properties/saturation/saturation_support.h"
#include "properties/setup/api.h"
#include "properties/setup/input_checks.h"
#include "properties/setup/model_registry.h"
#include "properties/storage.h"

namespace vapron {
namespace {

using saturation::component_count;
using saturation::Composition;
using saturation::report;

using Vector = CompositionDerivativeWork::Vector;
using Matrix = CompositionDerivativeWork::Matrix;

constexpr int kLeading = 50;  // leading dimension of the Newton matrix
constexpr int kMaxUnknowns = kMaxComponents + 3;
constexpr int kMaxIterations = 20;
constexpr int kMaxHalvings = 10;
constexpr double kConverged = 1e-12;
constexpr double kTrivial = 1e-6;
constexpr double kAcceptableStep = 1e-5;
// Single-precision bounds of the step check of the density formulation, used widened.
constexpr double kPressureRatioLow = 0.009999999776482582;
constexpr double kTemperatureRatioLow = 0.8999999761581421;
constexpr double kTemperatureRatioHigh = 1.100000023841858;
// The stored envelope starts a solve only for its own composition.
constexpr double kEnvelopeTolerance = 1e-6;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The liquid-side and vapour-side phase hints: 1 liquid-like, 2 vapour-like, 0 choose by Gibbs
// energy. They carry over from one call to the next.
struct PhaseHints {
  int ixphase = 0;
  int iyphase = 0;
};
VAPRON_LOCAL_TLS constinit thread_local PhaseHints phase_hints;

// ---- one phase --------------------------------------------------------------------------------

void phase_report(int number, const std::string& text, int& ierr, ErrorText& herr) {
  report(number, "[PHASE_STATE_FUGACITY error " + fortran::i3(number) + "] " + text, ierr, herr);
}

// The density at (t, p) on the side of hint (the other side when none is found there), or by
// the lower Gibbs energy of the two roots for hint 0. False with the density solver's error.
bool phase_density(int& hint, double t, double p, const double* x, double& d, int& ierr,
                   ErrorText& herr) {
  if (hint == 1 || hint == 2) {
    double dd = d;
    TPRHO(t, p, x, hint, 1, dd, ierr, herr);
    if (ierr != 0) {
      dd = d;
      TPRHO(t, p, x, 3 - hint, 0, dd, ierr, herr);
    }
    if (ierr != 0) return false;
    d = dd;
    return true;
  }
  double dl = 0.0, dv = 0.0, ar = 0.0;
  double gl = 1e36, gv = 1e36;
  int il = 0, iv = 0;
  ErrorText hl, hv;
  TPRHO(t, p, x, 1, 0, dl, il, hl);
  if (il == 0) RESIDUAL_HELMHOLTZ_GIBBS_TDX(t, dl, x, ar, gl);
  TPRHO(t, p, x, 2, 0, dv, iv, hv);
  if (iv == 0) RESIDUAL_HELMHOLTZ_GIBBS_TDX(t, dv, x, ar, gv);
  if (il != 0 && iv != 0) {
    ierr = iv;
    herr = hv;
    return false;
  }
  const bool vapour = il != 0 || (iv == 0 && gl >= gv);
  d = vapour ? dv : dl;
  return true;
}

// ---- the solver -------------------------------------------------------------------------------

// What the Newton matrix needs of one phase, copied right after its evaluation: ln(f_i/x_i),
// the temperature and pressure (or ln-density) derivatives of ln f_i, the composition matrix,
// and n dP/dn_j at constant T and density for the pressure rows of the density formulation.
struct PhaseTerms {
  double d = 0.0, p = 0.0;
  double dpdt = 0.0, dpdd = 0.0, dddt = 0.0, cp = 0.0;
  Vector lnf{}, dt{}, dp{}, n_dp_dn{};
  Matrix m{};
};

bool evaluate_phase(int mode, int& hint, double t, const double* x, PhaseTerms& e, int& ierr,
                    ErrorText& herr) {
  PHASE_STATE_FUGACITY(mode, hint, t, e.d, e.p, x, e.lnf.data(), e.dpdt, e.dpdd, e.dddt, e.cp, ierr,
                       herr);
  if (ierr > 0) return false;
  const CompositionDerivativeWork& w = thread_record(composition_derivative_work);
  const int n = component_count();
  for (int i = 0; i < n; ++i) {
    const std::size_t a = at(i);
    if (mode == 3) {
      // ln f at constant density in T, and d ln f / d ln D; the composition columns are taken
      // at constant phase density, the variables of this formulation.
      const double dlnf_dlnd = -w.dln_f_dv[a] / e.d;
      e.dt[a] = w.dln_f_dt_rho[a];
      e.dp[a] = dlnf_dlnd;
      e.n_dp_dn[a] = w.n_dp_dn[a] - e.d * e.dpdd;
      for (int j = 0; j < n; ++j) e.m[a][at(j)] = w.n_d2nalphar_dn2[a][at(j)] + 1.0 - dlnf_dlnd;
    } else {
      e.dt[a] = w.dln_phi_dt[a];
      e.dp[a] = w.dln_phi_dp[a];
      for (int j = 0; j < n; ++j) e.m[a][at(j)] = w.n_dln_phi_dn[a][at(j)];
    }
  }
  return true;
}

bool envelope_of(const double* z) {
  const MixtureSaturationServices& m = mixture_saturation_services();
  const PhaseEnvelopeTable& e = phase_envelope_table;
  if (e.envelope_ready == 0 || m.envelope_value == nullptr || m.envelope_root == nullptr)
    return false;
  for (int i = 0; i < component_count(); ++i)
    if (!(std::abs(z[i] - e.envelope_z[at(i)]) < kEnvelopeTolerance)) return false;
  return true;
}

// Divides by the sum when that is not vanishing; false when it vanishes.
bool normalise(Composition& c, double sum) {
  if (!(std::abs(sum) > 1e-10)) return false;
  for (int i = 0; i < component_count(); ++i) c[at(i)] /= sum;
  return true;
}

double sum_of(const Composition& c) {
  double s = 0.0;
  for (int i = 0; i < component_count(); ++i) s += c[at(i)];
  return s;
}

class TwoPhaseSolver {
 public:
  TwoPhaseSolver(double& t, double& p, const double* z, double vf, double value, int iform,
                 int ityp, int ispline, double& dl, double& dv, double* x, double* y, int& ierr,
                 ErrorText& herr)
      : t_out_(t),
        p_out_(p),
        z_(z),
        vf_(vf),
        value_(value),
        iform_(iform == 2 ? 2 : 1),
        ityp_(ityp),
        ispline_(ispline),
        dl_out_(dl),
        dv_out_(dv),
        x_out_(x),
        y_out_(y),
        ierr_(ierr),
        herr_(herr),
        nc_(component_count()),
        n_(iform_ == 2 ? nc_ + 3 : nc_ + 2),
        mode_(iform_ == 2 ? 3 : 2) {
    t_ = t;
    p_ = p;
    dl_ = dl;
    dv_ = dv;
    std::copy(x, x + nc_, x_.begin());
    std::copy(y, y + nc_, y_.begin());
  }

  void run() {
    ierr_ = 0;
    herr_.blank();
    if (!check_inputs()) return;
    if (ispline_ != 0 && envelope_of(z_) && !envelope_start()) return;
    normalise_start();
    if (!(dl_ > 0.0 && dv_ > 0.0)) {
      fail(82, std::isfinite(dl_) && std::isfinite(dv_)
                   ? "[SATGV error 82] Input density less than or equal to 0.0"
                   : "[SATGV error 82] Input density is not a finite number");
      return;
    }
    if (!set_hints()) return;
    start_vector();
    if (!iterate()) return;
    finish();
  }

 private:
  // ---- checks and start -----------------------------------------------------------------------

  bool check_inputs() {
    if (!(vf_ >= 0.0 && vf_ <= 1.0))
      return fail(80, "[SATGV error 80] vf greater than 1 or less than 0");
    double sum = 0.0;
    for (int i = 0; i < nc_; ++i) {
      if (!(z_[i] >= 0.0 && z_[i] <= 1.0))
        return fail(81, "[SATGV error 81] Feed composition must be mole fractions from 0 to 1; z(" +
                            fortran::format_i(i + 1, 2) + ") =" + fortran::e11_4(z_[i]));
      sum += z_[i];
    }
    if (!(std::abs(sum - 1.0) < 1e-8))
      return fail(81, "[SATGV error 81] Sum of feed composition not equal to 1.0");
    const bool known = ityp_ == 0 || ityp_ == 1 || ityp_ == 6 || (ityp_ == 5 && iform_ == 1);
    if (!known)
      return fail(78, "[SATGV error 78] SATGV not set up for ityp=" + fortran::format_i(ityp_, 2) +
                          " with iform=" + fortran::format_i(iform_, 1));
    if (ityp_ == 6 && iform_ == 1 && vf_ > 0.0 && vf_ < 1.0)
      return fail(81, "SATGV not set up for vf>0 and vf<1 with ityp=6");
    if (ityp_ == 6 && !(value_ > 0.0 && std::isfinite(value_)))
      return fail(82, "[SATGV error 82] Input density less than or equal to 0.0");
    if (ityp_ == 5 && !std::isfinite(value_))
      return fail(78, "[SATGV error 78] the given entropy is not a finite number");
    if (iform_ == 2 && eos_model_codes.heos.view().substr(0, 2) == "PR") {
      ierr_ = 99;
      herr_.assign("Derivatives not yet available for PR");
      return false;
    }
    return true;
  }

  double envelope_value(int column, int mode, double d, int& ierr, ErrorText& herr) {
    double v = 300.0;
    ierr = 0;
    herr.blank();
    mixture_saturation_services().envelope_value(column, mode, d, v, ierr, herr);
    return v;
  }

  // Start values from the stored envelope of z: the bulk-phase density where the envelope
  // has the given property, then the incipient composition, T, P and the incipient density
  // there. False when the envelope cannot be evaluated.
  bool envelope_start() {
    const MixtureSaturationServices& m = mixture_saturation_services();
    int ierr = 0;
    ErrorText herr;
    double d0 = 0.1;
    if (vf_ == 0.0) {
      const double dhi = envelope_value(0, -2, 0.0, ierr, herr);
      if (ierr == 0) d0 = 0.9 * dhi;
    }
    const int column = ityp_ == 0 ? nc_ + 2 : ityp_ == 1 ? nc_ + 1 : ityp_ == 5 ? nc_ + 5 : 0;
    const double target = ityp_ == 0 ? p_ : ityp_ == 1 ? t_ : value_;
    if (ityp_ == 6) {
      d0 = value_;
    } else {
      // A failed search leaves d0 at an end of the table, which still starts the solve.
      m.envelope_root(column, 0, target, d0, ierr, herr);
    }
    const bool dew = vf_ == 1.0, bubble = vf_ == 0.0;
    if (dew) {
      for (int i = 0; i < nc_; ++i) y_[at(i)] = z_[i];
      dv_ = d0;
    } else if (bubble) {
      for (int i = 0; i < nc_; ++i) x_[at(i)] = z_[i];
      dl_ = d0;
    }
    for (int j = 1; j <= nc_ + 3; ++j) {
      double v = std::abs(envelope_value(j, 0, d0, ierr, herr));
      if (ierr != 0) continue;
      if (j <= nc_) {
        if (v < 1e-100) v = 0.0;
        if (dew) x_[at(j - 1)] = v;
        if (bubble) y_[at(j - 1)] = v;
      } else if (j == nc_ + 1) {
        if (ityp_ != 1) t_ = v;
      } else if (j == nc_ + 2) {
        if (ityp_ != 0) p_ = v;
      } else {
        if (dew) dl_ = v;
        if (bubble) dv_ = v;
      }
    }
    if (ierr != 0) {
      ierr_ = ierr;
      herr_ = herr;
      ERROR_MESSAGE_TIDY(ierr_, herr_);
      return false;
    }
    return true;
  }

  // Both sums are taken first; a composition without matter takes the other one.
  void normalise_start() {
    const double sx = sum_of(x_), sy = sum_of(y_);
    if (!normalise(x_, sx)) x_ = y_;
    if (!normalise(y_, sy)) y_ = x_;
  }

  // Hints from the start densities where they tell the phase; otherwise the last call's.
  bool set_hints() {
    double tc = 0.0, pc = 0.0, dc = 0.0;
    int ierr = 0;
    ErrorText herr;
    CRITICAL_PARAMETERS(vf_ == 0.0 ? x_.data() : y_.data(), tc, pc, dc, ierr, herr);
    if (ierr > 0) {
      ierr_ = ierr;
      herr_ = herr;
      ERROR_MESSAGE_TIDY(ierr_, herr_);
      return false;
    }
    PhaseHints& h = thread_record(phase_hints);
    if (dl_ > 2.0 * dc || dv_ < 0.1) h.ixphase = 1;
    if (dv_ > 2.0 * dc || dl_ < 0.1) h.iyphase = 1;
    if (dl_ < dc / 5.0) h.ixphase = 2;
    if (dv_ < dc / 5.0) h.iyphase = 2;
    return true;
  }

  void start_vector() {
    for (int i = 0; i < nc_; ++i) {
      const double xi = x_[at(i)], yi = y_[at(i)];
      big_x_[at(i)] = xi > 0.0 && yi > 0.0 ? std::log(yi / xi) : 1.0;
    }
    big_x_[at(nc_)] = std::log(t_);
    if (iform_ == 1) {
      big_x_[at(nc_ + 1)] = std::log(p_);
    } else {
      big_x_[at(nc_ + 1)] = std::log(dl_);
      big_x_[at(nc_ + 2)] = std::log(dv_);
    }
    // The given property, in the form of its residual.
    switch (ityp_) {
      case 0:
        spec_ = iform_ == 1 ? std::log(p_) : p_;
        break;
      case 1:
        spec_ = std::log(t_);
        break;
      case 5:
        spec_ = value_;
        break;
      default:
        spec_ = std::log(value_);
        break;
    }
  }

  // ---- the iteration --------------------------------------------------------------------------

  // T, P or the densities of the unknowns, tested against their bounds (the last failing test
  // gives the error).
  bool take_unknowns() {
    t_ = std::exp(big_x_[at(nc_)]);
    if (iform_ == 1) {
      p_ = std::exp(big_x_[at(nc_ + 1)]);
    } else {
      dl_ = std::exp(big_x_[at(nc_ + 1)]);
      dv_ = std::exp(big_x_[at(nc_ + 2)]);
    }
    int number = 0;
    std::string text;
    for (int i = 0; i < nc_; ++i) {
      const double lnk = big_x_[at(i)];
      if (!(lnk <= 100.0 && lnk >= -200.0)) {
        number = 72;
        text = "[SATGV error 72] ln(" + fortran::format_i(i + 1, 2) +
               ") value too high: " + fortran::e11_4(lnk);
      }
    }
    const bool t_out = !(t_ <= 2000.0 && t_ >= 2.0);
    // A pressure that underflows to zero is out of bounds as well.
    if (t_out || (iform_ == 1 && !(p_ <= 500000.0 && p_ > 0.0))) {
      number = 73;
      text = "[SATGV error 73] Pressure or Temperature outside bounds.  Pressure = " +
             fortran::e11_4(p_) + " Temperature = " + fortran::e11_4(t_);
    } else if (iform_ == 2 && !(dl_ <= 100.0 && dv_ <= 100.0)) {
      number = 77;
      text = "[SATGV error 77] Density outside bounds.  Density = " +
             fortran::e11_4(dl_ <= 100.0 ? dv_ : dl_) + " Temperature = " + fortran::e11_4(t_);
    }
    if (number != 0) return fail(number, text);
    return true;
  }

  bool evaluate() {
    PHASE_SPLIT(z_, vf_, big_x_.data(), k_.data(), x_.data(), y_.data());
    PhaseHints& h = thread_record(phase_hints);
    liquid_.d = dl_;
    liquid_.p = p_;
    if (!evaluate_phase(mode_, h.ixphase, t_, x_.data(), liquid_, ierr_, herr_)) return false;
    vapour_.d = dv_;
    vapour_.p = p_;
    // The vapour side fails as the liquid side does: without a density there are no
    // fugacities to go on with.
    if (!evaluate_phase(mode_, h.iyphase, t_, y_.data(), vapour_, ierr_, herr_)) return false;
    dl_ = liquid_.d;
    dv_ = vapour_.d;
    return true;
  }

  double weight_l(int j) const {
    const double d = vf_ * k_[at(j)] + 1.0 - vf_;
    return k_[at(j)] * z_[j] / (d * d);
  }

  void residuals() {
    f_.fill(0.0);
    double rr = 0.0;
    for (int i = 0; i < nc_; ++i) {
      const std::size_t a = at(i);
      f_[a] = vapour_.lnf[a] - liquid_.lnf[a] + big_x_[a];
      const double d = vf_ * k_[a] + 1.0 - vf_;
      rr += (k_[a] - 1.0) * z_[i] / d;
    }
    f_[at(nc_)] = rr;
    if (iform_ == 2) f_[at(nc_ + 1)] = (liquid_.p - vapour_.p) / 1000.0;
    double& spec = f_[at(n_ - 1)];
    // The rows are scaled by a constant against the given value's form: the Newton step does
    // not depend on the scale of a row, and a given value of 0 is then no division.
    switch (ityp_) {
      case 0:
        spec = iform_ == 1 ? big_x_[at(nc_ + 1)] - spec_
                           : spec_ - (vf_ * liquid_.p + (1.0 - vf_) * vapour_.p);
        break;
      case 1:
        spec = big_x_[at(nc_)] - spec_;
        break;
      case 5: {
        double sl = 0.0, sv = 0.0;
        ENTROPY_TDX(t_, dl_, x_.data(), sl);
        ENTROPY_TDX(t_, dv_, y_.data(), sv);
        spec = ((1.0 - vf_) * sl + vf_ * sv - spec_) / entropy_scale();
        break;
      }
      default:
        spec = std::log((1.0 - vf_) * dl_ + vf_ * dv_) - spec_;
        break;
    }
  }

  double entropy_scale() const { return std::max(std::abs(spec_), 1.0); }

  double& a(int i, int j) { return a_[at(i + j * kLeading)]; }

  void newton_matrix() {
    a_.fill(0.0);
    const double t = t_;
    for (int j = 0; j < nc_; ++j) {
      const double w = weight_l(j);
      for (int i = 0; i < nc_; ++i)
        a(i, j) = (i == j ? 1.0 : 0.0) +
                  w * ((1.0 - vf_) * vapour_.m[at(i)][at(j)] + vf_ * liquid_.m[at(i)][at(j)]);
      a(nc_, j) = w;
    }
    for (int i = 0; i < nc_; ++i) {
      const std::size_t k = at(i);
      a(i, nc_) = t * (vapour_.dt[k] - liquid_.dt[k]);
      if (iform_ == 1) {
        a(i, nc_ + 1) = p_ * (vapour_.dp[k] - liquid_.dp[k]);
      } else {
        a(i, nc_ + 1) = -liquid_.dp[k];
        a(i, nc_ + 2) = vapour_.dp[k];
      }
    }
    if (iform_ == 2) {
      a(nc_ + 1, nc_) = t * (liquid_.dpdt - vapour_.dpdt) / 1000.0;
      a(nc_ + 1, nc_ + 1) = dl_ * liquid_.dpdd / 1000.0;
      a(nc_ + 1, nc_ + 2) = -dv_ * vapour_.dpdd / 1000.0;
      // The phase pressures change with the compositions at constant density.
      for (int j = 0; j < nc_; ++j)
        a(nc_ + 1, j) = -weight_l(j) *
                        (vf_ * liquid_.n_dp_dn[at(j)] + (1.0 - vf_) * vapour_.n_dp_dn[at(j)]) /
                        1000.0;
    }
    const int row = n_ - 1;
    switch (ityp_) {
      case 0:
        if (iform_ == 1) {
          a(row, nc_ + 1) = 1.0;
        } else {
          a(row, nc_) = -t * ((1.0 - vf_) * vapour_.dpdt + vf_ * liquid_.dpdt);
          a(row, nc_ + 1) = -vf_ * dl_ * liquid_.dpdd;
          a(row, nc_ + 2) = -(1.0 - vf_) * dv_ * vapour_.dpdd;
          for (int j = 0; j < nc_; ++j)
            a(row, j) = weight_l(j) * (vf_ * vf_ * liquid_.n_dp_dn[at(j)] -
                                       (1.0 - vf_) * (1.0 - vf_) * vapour_.n_dp_dn[at(j)]);
        }
        break;
      case 1:
        a(row, nc_) = 1.0;
        break;
      case 5: {
        const double scale = entropy_scale();
        a(row, nc_) = ((1.0 - vf_) * liquid_.cp + vf_ * vapour_.cp) / scale;
        a(row, nc_ + 1) =
            p_ * ((1.0 - vf_) * liquid_.dddt / (dl_ * dl_) + vf_ * vapour_.dddt / (dv_ * dv_)) /
            scale;
        if (vf_ > 0.0 && vf_ < 1.0) {
          const double r = current_gas_constant.r;
          for (int j = 0; j < nc_; ++j) {
            const std::size_t k = at(j);
            if (!(x_[k] > 0.0 && y_[k] > 0.0)) continue;
            const double liquid = std::log(x_[k]) + liquid_.lnf[k] + t * liquid_.dt[k];
            const double vapour = std::log(y_[k]) + vapour_.lnf[k] + t * vapour_.dt[k];
            a(row, j) = weight_l(j) * vf_ * (1.0 - vf_) * r * (liquid - vapour) / scale;
          }
        }
        break;
      }
      default:
        if (iform_ == 1) {
          const double d = (1.0 - vf_) * dl_ + vf_ * dv_;
          a(row, nc_) = t * ((1.0 - vf_) * liquid_.dddt + vf_ * vapour_.dddt) / d;
          a(row, nc_ + 1) = p_ * ((1.0 - vf_) / liquid_.dpdd + vf_ / vapour_.dpdd) / d;
        } else {
          const double d = (1.0 - vf_) * dl_ + vf_ * dv_;
          a(row, nc_ + 1) = (1.0 - vf_) * dl_ / d;
          a(row, nc_ + 2) = vf_ * dv_ / d;
        }
        break;
    }
  }

  bool trivial() const {
    for (int i = 0; i < nc_; ++i)
      if (std::abs(big_x_[at(i)]) > kTrivial) return false;
    return true;
  }

  std::string trivial_text() const {
    std::string text = "[SATGV error 74] Trivial solution.  ln(ki) = ";
    for (int i = 0; i < nc_; ++i) text += fortran::format_e(big_x_[at(i)], 9, 2) + " ";
    return text;
  }

  std::string convergence_text(int k, double m) const {
    return "[SATGV error 71] Routine did not converge in " + fortran::format_i(k, 2) +
           " iterations.  Sum = " + fortran::e11_4(m);
  }

  // The step check of the density formulation: a step that takes the mean pressure out of
  // (0.01, 100) times the last one, or the temperature out of (0.9, 1.1) times it, is halved.
  bool limit_step(const std::array<double, kMaxUnknowns>& old, int k, double m) {
    Composition kn{}, xn{}, yn{};
    const double po = (1.0 - vf_) * vapour_.p + vf_ * liquid_.p;
    for (int h = 0;; ++h) {
      const double lt = big_x_[at(nc_)], ll = big_x_[at(nc_ + 1)], lv = big_x_[at(nc_ + 2)];
      if (!(lt <= 100.0 && ll <= 100.0 && lv <= 100.0)) return fail(71, convergence_text(k, m));
      if (h == kMaxHalvings) return true;
      const double tn = std::exp(lt);
      PHASE_SPLIT(z_, vf_, big_x_.data(), kn.data(), xn.data(), yn.data());
      double pl = 0.0, pv = 0.0;
      PRESSURE_TDX(tn, std::exp(ll), xn.data(), pl);
      PRESSURE_TDX(tn, std::exp(lv), yn.data(), pv);
      const double pn = (1.0 - vf_) * pv + vf_ * pl;
      const double rp = pn / po, rt = tn / t_;
      if (pn > 0.0 && rp <= 100.0 && rp >= kPressureRatioLow && rt >= kTemperatureRatioLow &&
          rt <= kTemperatureRatioHigh)
        return true;
      for (int i = 0; i < n_; ++i) {
        dx_[at(i)] /= 2.0;
        big_x_[at(i)] = old[at(i)] + dx_[at(i)];
      }
    }
  }

  bool iterate() {
    for (int k = 1;; ++k) {
      if (!take_unknowns()) return false;
      if (!evaluate()) return false;
      residuals();
      newton_matrix();
      if (trivial()) return fail(74, trivial_text());
      for (int i = 0; i < n_; ++i) dx_[at(i)] = -f_[at(i)];
      int ierr = 0;
      ErrorText herr;
      LUdecomp(n_, kLeading, a_, dx_, ierr, herr);
      if (ierr != 0) {
        ierr_ = ierr;
        herr_ = herr;
        ERROR_MESSAGE_TIDY(ierr_, herr_);
        return false;
      }
      const std::array<double, kMaxUnknowns> old = big_x_;
      double m = 0.0;
      for (int i = 0; i < n_; ++i) {
        big_x_[at(i)] = old[at(i)] + dx_[at(i)];
        m += dx_[at(i)] * dx_[at(i)];
      }
      m /= n_;
      if (!std::isfinite(m)) return fail(71, convergence_text(k, m));
      iterations_ = k;
      if (iform_ == 2 && !limit_step(old, k, m)) return false;
      if (m <= kConverged && k > 1) return true;
      if (m > kConverged && k >= kMaxIterations) return fail(71, convergence_text(k, m));
    }
  }

  // ---- the result -----------------------------------------------------------------------------

  void finish() {
    // The given one of T and P is returned as it came, not as the exponential of its log.
    t_ = ityp_ == 1 ? t_out_ : std::exp(big_x_[at(nc_)]);
    if (ityp_ == 0) p_ = p_out_;
    PHASE_SPLIT(z_, vf_, big_x_.data(), k_.data(), x_.data(), y_.data());
    PhaseHints& h = thread_record(phase_hints);
    if (iform_ == 2) {
      dl_ = std::exp(big_x_[at(nc_ + 1)]);
      dv_ = std::exp(big_x_[at(nc_ + 2)]);
      if (ityp_ != 0) {
        double pl = 0.0, pv = 0.0;
        PRESSURE_TDX(t_, dl_, x_.data(), pl);
        PRESSURE_TDX(t_, dv_, y_.data(), pv);
        p_ = 0.5 * (pl + pv);
      }
    } else {
      if (ityp_ != 0) p_ = std::exp(big_x_[at(nc_ + 1)]);
      if (!refine(h.ixphase, x_.data(), dl_) || !refine(h.iyphase, y_.data(), dv_)) return;
    }
    for (int i = 0; i < nc_; ++i) {
      if (std::abs(dx_[at(i)]) > kAcceptableStep) {
        std::string text = "[SATGV error 75] Converged in " + fortran::format_i(iterations_, 2) +
                           " iterations.  But F < acceptable. ";
        for (int j = 0; j < n_; ++j) text += fortran::format_e(dx_[at(j)], 9, 2) + " ";
        fail(75, text);
        break;
      }
    }
    if (h.ixphase == 2 && h.iyphase == 2) {
      fail(76, "[SATGV error 76] False roots. ixphase=iyphase=2");
      return;
    }
    if (ierr_ > 0) return;
    if (trivial()) {
      fail(74, trivial_text());
      return;
    }
    for (int i = 0; i < nc_; ++i)
      if (!(std::isfinite(x_[at(i)]) && std::isfinite(y_[at(i)]))) {
        fail(75, "[SATGV error 75] no physical state found; x(" + fortran::format_i(i + 1, 2) +
                     ") =" + fortran::e11_4(x_[at(i)]) + " y =" + fortran::e11_4(y_[at(i)]));
        return;
      }
    checks::physical(
        "SATGV", 75,
        {checks::temperature(t_), checks::pressure(p_), checks::density(dl_), checks::density(dv_)},
        ierr_, herr_);
    if (ierr_ > 0) return;
    // Only a success writes the outputs: a failure leaves the caller's values as they came.
    t_out_ = t_;
    p_out_ = p_;
    dl_out_ = dl_;
    dv_out_ = dv_;
    std::copy(x_.begin(), x_.begin() + nc_, x_out_);
    std::copy(y_.begin(), y_.begin() + nc_, y_out_);
  }

  // The phase density at the converged T and P, on the side of its hint (the other side when
  // none is found there). The density of the last evaluation starts it; a root that is not the
  // one the iteration converged on is refused.
  bool refine(int hint, const double* x, double& d) {
    const double last = d;
    double dd = d;
    int ierr = 0;
    ErrorText herr;
    TPRHO(t_, p_, x, hint, 1, dd, ierr, herr);
    if (ierr != 0) {
      dd = d;
      TPRHO(t_, p_, x, 3 - hint, 0, dd, ierr, herr);
    }
    if (ierr != 0) {
      ierr_ = ierr;
      herr_ = herr;
      ERROR_MESSAGE_TIDY(ierr_, herr_);
      return false;
    }
    if (!(std::abs(dd / last - 1.0) < 1e-2))
      return fail(75, "[SATGV error 75] Converged in " + fortran::format_i(iterations_, 2) +
                          " iterations.  But the phase density moved to another root: D =" +
                          fortran::e11_4(dd) + " from" + fortran::e11_4(last));
    d = dd;
    return true;
  }

  bool fail(int number, const std::string& text) {
    report(number, text, ierr_, herr_);
    return false;
  }

  double& t_out_;
  double& p_out_;
  const double* z_;
  const double vf_;
  const double value_;
  const int iform_;
  const int ityp_;
  const int ispline_;
  double& dl_out_;
  double& dv_out_;
  double* x_out_;
  double* y_out_;
  int& ierr_;
  ErrorText& herr_;
  const int nc_;
  const int n_;
  const int mode_;

  double t_ = 0.0, p_ = 0.0, dl_ = 0.0, dv_ = 0.0, spec_ = 0.0;
  int iterations_ = 0;
  Composition x_{}, y_{}, k_{};
  std::array<double, kMaxUnknowns> big_x_{}, f_{}, dx_{};
  std::array<double, kLeading * kLeading> a_{};
  PhaseTerms liquid_, vapour_;
};

}  // namespace

void PHASE_SPLIT(const double* z, double vf, const double* lnk, double* k, double* x, double* y) {
  const int n = component_count();
  double sx = 0.0, sy = 0.0;
  for (int i = 0; i < n; ++i) {
    k[i] = lnk[i] > 20.0 ? 1e10 : std::exp(lnk[i]);
    const double d = vf * k[i] + 1.0 - vf;
    if (std::abs(d) > 1e-10 && d < 1e10) {
      x[i] = z[i] / d;
      y[i] = k[i] * x[i];
    } else {
      x[i] = z[i];
      y[i] = z[i];
    }
    sx += x[i];
    sy += y[i];
  }
  for (int i = 0; i < n; ++i) {
    if (std::abs(sx) > 1e-10) x[i] /= sx;
    if (std::abs(sy) > 1e-10) y[i] /= sy;
  }
}

void PHASE_STATE_FUGACITY(int mode, int& hint, double t, double& d, double& p, const double* x,
                          double* lnf, double& dpdt, double& dpdd, double& dddt, double& cp,
                          int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  if (mode < 1 || mode > 3)
    return phase_report(2, "mode must be 1, 2 or 3; mode =" + fortran::i3(mode), ierr, herr);
  const checks::Quantity given = mode == 3 ? checks::density(d, 3) : checks::pressure(p, 3);
  if (!checks::accept("PHASE_STATE_FUGACITY", {checks::temperature(t, 3), given}, x, 3, ierr, herr))
    return;
  double tc = 0.0, pc = 0.0, dc = 0.0;
  {
    int ic = 0;
    ErrorText hc;
    CRITICAL_PARAMETERS(x, tc, pc, dc, ic, hc);
  }
  double dd = d;
  if (mode == 3) {
    PRESSURE_TDX(t, dd, x, p);
  } else {
    if (hint != 1 && hint != 2) hint = 0;
    if (!phase_density(hint, t, p, x, dd, ierr, herr)) return;
    if (dd == 0.0) dd = 1e-20;
    if (dd < 0.0) dd = dc + 1e-20;
  }
  d = dd;
  double pp, e, h, s, cv, w, z, hjt, a, g, kappa, beta, d2pdd2, dddp, d2pdt2, d2pdtdd, dcvdt, last;
  ALL_PROPERTIES_TDX(t, d, x, pp, e, h, s, cv, cp, w, z, hjt, a, g, kappa, beta, dpdd, d2pdd2, dpdt,
                     dddt, dddp, d2pdt2, d2pdtdd, dcvdt, last);
  if (!(std::abs(z) <= 100.0))
    return phase_report(
        1, "no fugacities: the compressibility factor is out of range; Z =" + fortran::e11_4(z),
        ierr, herr);
  std::array<double, kMaxComponents> dalphar{}, dnalphar{};
  LN_FUGACITY_DERIVATIVES_TDX(mode, t, d, x, dalphar.data(), dnalphar.data(), ierr, herr);
  if (ierr != 0) {
    if (herr.is_blank())
      phase_report(
          1, "no fugacities: the compressibility factor is not above zero; Z =" + fortran::e11_4(z),
          ierr, herr);
    return;
  }
  const int n = component_count();
  const double ideal = std::log(current_gas_constant.r * t * d / 1000.0);
  for (int i = 0; i < n; ++i) {
    const double term = dnalphar[at(i)];
    if (mode == 1)
      lnf[i] = term - std::log(z);
    else
      lnf[i] = std::abs(term) >= 100.0 ? 1.0 : term + ideal;
  }
  const double pip = dpdt != 0.0 && dpdd != 0.0 ? 2.0 - d * (d2pdtdd / dpdt - d2pdd2 / dpdd) : 0.0;
  hint = d > 2.0 * dc || pip > 1.0 ? 1 : 2;
}

void SATGV(double& t, double& p, const double* z, double vf, double value, int iform, int ityp,
           int ispline, double& dl, double& dv, double* x, double* y, int& ierr, ErrorText& herr) {
  TwoPhaseSolver(t, p, z, vf, value, iform, ityp, ispline, dl, dv, x, y, ierr, herr).run();
}

void install_mixture_two_phase() { installed::mixture_saturation_services.two_phase_state = SATGV; }

}  // namespace vapron
