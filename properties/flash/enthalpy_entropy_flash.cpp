// The flash at given enthalpy and entropy (or internal energy and entropy): the saturation
// states of the given enthalpy bound the two-phase region; a state outside it is solved by the
// single-phase iteration at given entropy, one inside it by Newton steps on the pressure over
// the flash at given pressure and entropy.
#include <algorithm>
#include <cmath>
#include <string>

#include "properties/eos/api.h"
#include "properties/flash/api.h"
#include "properties/flash/flash_support.h"
#include "properties/saturation/api.h"
#include "properties/saturation/saturation_support.h"
#include "properties/setup/api.h"
#include "properties/storage.h"

namespace vapron {
namespace {

constexpr int kPressureSteps = 25;
constexpr double kLowestDensity = 1e-4;

// Works on internal energy while it lives: SATH follows the switch.
class EnergyMode {
 public:
  explicit EnergyMode(bool on) { special_mixture_flags->energy_switch = on ? 1 : 0; }
  ~EnergyMode() { special_mixture_flags->energy_switch = 0; }
  EnergyMode(const EnergyMode&) = delete;
  EnergyMode& operator=(const EnergyMode&) = delete;
};

FlashCode single_phase_code() {
  return FlashCode(special_mixture_flags->energy_switch == 1 ? "SE" : "SH");
}

class EnthalpyEntropyFlash : FlashOutputs {
 public:
  // u is the enthalpy, or the internal energy in the energy variant, and s the entropy; the
  // outputs of the given properties are the entry's private slots.
  EnthalpyEntropyFlash(bool energy, double u, double s, const double* z, double& t, double& p,
                       double& d, double& dl, double& dv, double* x, double* y, double& q,
                       double& e, double& h, double& s_out, double& cv, double& cp, double& w,
                       int& ierr, ErrorText& herr)
      : FlashOutputs(dl, dv, x, y, q, e, h, s_out, cv, cp, w, ierr, herr), energy_(energy),
        u_(u), entropy_(s), z_(z), t_(t), p_(p), d_(d) {}

  void run() {
    const EnergyMode mode(energy_);
    bulk_phase_compositions(z_, x_, y_);
    int nroot = 0, k1 = 0, k2 = 0;
    double t1 = 0.0, p1 = 0.0, d1 = 0.0, t2 = 0.0, p2 = 0.0, d2 = 0.0;
    SATH(u_, z_, 0, nroot, k1, t1, p1, d1, k2, t2, p2, d2, ierr_, herr_);
    double tmin = 0.0, tmax = 0.0, pmax = 0.0;
    dmin_ = kLowestDensity;
    MODEL_LIMITS(ModelCode("EOS"), z_, tmin, tmax, dmax_, pmax);
    const saturation::CriticalPoint c = saturation::critical_point(z_);
    tc_ = c.t;
    pc_ = c.p;
    dc_ = c.d;
    bool liquid = false;
    if (nroot >= 1) {
      double s1 = 0.0, s2 = 0.0;
      if (t1 > 0.0) ENTROPY_TDX(t1, d1, z_, s1);
      if (d2 > 0.0) ENTROPY_TDX(t2, d2, z_, s2);
      if (s1 > entropy_) {
        liquid = true;
        q_ = -998.0;
        dmin_ = d1;
        const double u = 1.0 + std::min(0.01, std::abs((entropy_ - s1) / entropy_) / 10.0);
        t_ = t1 * u;
        d_ = d1 * u;
      } else if (entropy_ > s2 && nroot == 2) {
        q_ = 998.0;
        dmax_ = d2;
        t_ = t2;
        d_ = d2 / 1.1;
      } else {
        two_phase(p1);
        return;
      }
    } else {
      q_ = 999.0;
      t_ = 1.1 * tc_;
      d_ = dc_;
    }
    single_phase(liquid, t1, d1);
  }

 private:
  void single_phase(bool liquid, double t1, double d1) {
    SINGLE_PHASE_FLASH(entropy_, u_, z_, 0, single_phase_code(), dmin_, dmax_, t_, p_, d_, ierr_,
                       herr_);
    if (ierr_ > 0 && liquid) {
      t_ = t1;
      d_ = d1;
      SINGLE_PHASE_FLASH(entropy_, u_, z_, 0, single_phase_code(), d1, dmax_, t_, p_, d_, ierr_,
                         herr_);
    }
    single_phase_properties();
    q_ = single_phase_quality(t_, p_, d_, tc_, pc_, dc_, q_);
    if (ierr_ == 0) {
      double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
      CHECK_LIMITS(ModelCode("EOS"), t_, d_, p_, z_, tmin, tmax, dmax, pmax, ierr_, herr_);
    }
  }

  // Newton steps on the pressure: along an isentrope dh/dP = 1/D. The internal energy has no
  // such slope (de/dP = -P dv/dP there), so the energy variant takes it from its last two
  // points once it has them.
  void two_phase(double p) {
    bool converged = false;
    double p_last = 0.0, residual_last = 0.0;
    for (int n = 1; n <= kPressureSteps; ++n) {
      PSFLSH(p, entropy_, z_, t_, d_, dl_, dv_, x_, y_, q_, e_, h_, cv_, cp_, w_, ierr_, herr_);
      const double residual = (energy_ ? e_ : h_) - u_;
      if (ierr_ > 0) break;
      if (std::abs(residual) <= 1e-5) {
        converged = true;
        break;
      }
      double slope = 1.0 / d_;
      if (energy_ && n > 1 && p != p_last) {
        const double secant = (residual - residual_last) / (p - p_last);
        if (secant > 0.0) slope = secant;
      }
      p_last = p;
      residual_last = residual;
      p = std::max(p - residual / slope, 0.2 * (p + 0.001));
    }
    if (converged) {
      p_ = p;
      return;
    }
    not_available();
  }

  // P and the properties of the single phase (t, d); Dl = Dv = D.
  void single_phase_properties() { p_ = FlashOutputs::single_phase_properties(t_, d_, z_); }

  void not_available() {
    t_ = tc_;
    d_ = dc_;
    q_ = 999.0;
    bulk_phase_compositions(z_, x_, y_);
    single_phase_properties();
    saturation::report(200,
                       "[HSFLSH error 200] h-s inputs are two-phase or out of bounds, iterative"
                       " routine is not available to find a solution.",
                       ierr_, herr_);
  }

  bool energy_;
  double u_, entropy_;
  const double* z_;
  double& t_;
  double& p_;
  double& d_;
  double dmin_ = kLowestDensity, dmax_ = 0.0;
  double tc_ = 0.0, pc_ = 0.0, dc_ = 0.0;
};

}  // namespace

void HSFLSH(double h, double s, const double* z, double& t, double& p, double& d, double& dl,
            double& dv, double* x, double* y, double& q, double& e, double& cv, double& cp,
            double& w, int& ierr, ErrorText& herr) {
  if (!checks::accept("HSFLSH", {checks::enthalpy(h, 200), checks::entropy(s, 200)}, z, 8, ierr,
                      herr))
    return;
  double h_out = 0.0, s_out = 0.0;
  EnthalpyEntropyFlash(false, h, s, z, t, p, d, dl, dv, x, y, q, e, h_out, s_out, cv, cp, w, ierr,
                       herr)
      .run();
  check_flash_state("HSFLSH", 200, t, p, d, dl, dv, q, e, h, s, cv, cp, w, ierr, herr);
}

void ENERGY_ENTROPY_FLASH(double e, double s, const double* z, double& t, double& p, double& d,
                          double& dl, double& dv, double* x, double* y, double& q, double& h,
                          double& cv, double& cp, double& w, int& ierr, ErrorText& herr) {
  // The messages are those of HSFLSH.
  if (!checks::accept("HSFLSH", {checks::energy(e, 200), checks::entropy(s, 200)}, z, 8, ierr,
                      herr))
    return;
  double e_out = 0.0, s_out = 0.0;
  EnthalpyEntropyFlash(true, e, s, z, t, p, d, dl, dv, x, y, q, e_out, h, s_out, cv, cp, w, ierr,
                       herr)
      .run();
  check_flash_state("HSFLSH", 200, t, p, d, dl, dv, q, e, h, s, cv, cp, w, ierr, herr);
}

void HSFL1(double h, double s, const double* z, double dmin, double dmax, double& t, double& d,
           int& ierr, ErrorText& herr) {
  double p = 0.0;
  SINGLE_PHASE_FLASH(s, h, z, 0, single_phase_code(), dmin, dmax, t, p, d, ierr, herr);
}

}  // namespace vapron
