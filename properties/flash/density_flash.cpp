// The flashes at given density: the saturation state at that density tells whether the
// enthalpy, entropy or energy given lies in one phase (solved for the temperature by Newton
// steps along the isochore) or in two, where a secant on the temperature runs the two-phase
// core until its overall density is the one given.
#include <algorithm>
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

using fortran::g12_5;
using fortran::i3;
using saturation::Composition;
using saturation::head;
using saturation::report;

constexpr double kNearBound = 0.0010000000474974513;  // 0.001 in single precision
// Given to mix_two_phase_properties as the value for a two-phase state, beside cv, cp and w; the
// choice of the eighth marker is made here alone.
constexpr double kTwoPhaseMarker = NotAvailableValues::nth(8);
constexpr double kDensityTolerance = 1e-10;  // relative
// Each limit counts twice in a run: once for the search for a usable first point and once for the
// secant loop. Pure fluids get more than double the steps of mixtures.
constexpr int kPureSteps = 70;
constexpr int kMixtureSteps = 30;

// The range check of the density flashes: an error ends the call, a warning only informs.
// Returns false for an error.
bool density_limits(const FlashCode& code, double t, double d, double p, const double* z,
                    int& ierr, ErrorText& herr) {
  double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
  int lerr = 0;
  ErrorText lherr;
  // The verdict goes into locals first, so that a clean check leaves the caller's ierr and herr as
  // they were. The four limits returned are not used.
  CHECK_LIMITS(ModelCode("EOS"), t, d, p, z, tmin, tmax, dmax, pmax, lerr, lherr);
  if (lerr > 0) {
    report(lerr, flash_tag(code) + " error" + i3(lerr) + "] " + head(lherr, 236), ierr, herr);
    return false;
  }
  if (lerr < 0)
    report(lerr, flash_tag(code) + " warning" + i3(lerr) + "] " + head(lherr, 234), ierr, herr);
  return true;
}

// Finds the temperature at which a two-phase state with the given value also has the given
// density. Each trial temperature goes through the temperature-first core, which writes straight
// into the caller's p, dl, dv, x, y and q; residual() then compares densities. Those outputs
// therefore belong to the last temperature tried.
class DensityTwoPhaseFlash : PhaseSplitOutputs {
 public:
  DensityTwoPhaseFlash(double d, double value, const double* z, int kq, const FlashCode& code,
                       double& t, double& p, double& dl, double& dv, double* x, double* y,
                       double& q, int& ierr, ErrorText& herr)
      : PhaseSplitOutputs(dl, dv, x, y, q, ierr, herr), d_(d), value_(value), z_(z), kq_(kq),
        code_(code), t_(t), p_(p) {
    // The core takes temperature first, so the pair is rewritten and its second letter kept: DH
    // becomes TH, DQ becomes TQ.
    inner_code_[0] = 'T';
    inner_code_[1] = code[1];
  }

  void run() {
    ierr_ = 0;
    herr_.blank();
    bulk_phase_compositions(z_, x_, y_);
    const int steps = PURE_COMPONENT_INDEX(z_) != 0 ? kPureSteps : kMixtureSteps;
    // Must come before the starting points, which are thirds of the range from tmin_ to tsat_.
    // With bounds of 200 and 290 K they are 230 and 260 K.
    temperature_range();
    double t1 = tmin_ + (tsat_ - tmin_) / 3.0;
    double t2 = tmin_ + 2.0 * (tsat_ - tmin_) / 3.0;
    double upper = tsat_;  // the latest temperature with a negative residual
    double lower = tmin_;  // the latest one with a residual of 0 or more

    // Move the first point inside the saturation bounds of the given value.
    int outside = two_phase_at(t1);
    // Codes 227 and 228 from the core move the point in opposite directions. From 230 and 260 K in
    // a range of 200 to 290 K, 227 takes t1 down to 215 K, while 228 takes t2 up to 275 K and then
    // t1 to 252.5 K. Any other result ends the search.
    for (int n = 1; outside == 227 || outside == 228; ++n) {
      // On giving up, ierr_ still holds the core's 227 or 228, so the caller sees a failure.
      if (n >= steps) {
        t_ = t1;
        return;
      }
      if (outside == 227) {
        t1 = 0.5 * (t1 + tmin_);
      } else {
        t2 = 0.5 * (t2 + tsat_);
        t1 = 0.5 * (t1 + t2);
      }
      outside = two_phase_at(t1);
    }
    // Must be taken before the core runs again, since residual() reads the phase densities and
    // quality of the latest run.
    double f1 = residual();
    double f2 = 0.0;
    // Relative to the density given: two-phase states of a few micromoles per litre exist.
    double tolerance = kDensityTolerance * d_;
    for (int i = 2; i <= steps; ++i) {
      // From the tenth step on a relative error of 1e-8 in density is enough, in place of 1e-10.
      if (i == 10) tolerance *= 100.0;
      // No residual is taken at such a temperature: the point goes halfway back towards t1 and the
      // step is spent. The bracket and f1 stay as they are.
      if (two_phase_at(t2) == 227) {
        t2 = 0.5 * (t2 + t1);
        continue;
      }
      f2 = residual();
      // A matching density alone is not enough: the core must also have ended with a code of 0.
      if (std::abs(f2) < tolerance && ierr_ == 0) {
        t_ = t2;
        return;
      }
      if (f2 < 0.0) {
        upper = t2;
      } else {
        lower = t2;
      }
      // Secant step: residuals of 2 at 230 K and -1 at 260 K give 260 - 30 * (-1) / (-3) = 250 K.
      // When the two residuals are nearly equal the quotient has no meaning, and the point moves
      // on by half the last step.
      double next = std::abs(f2 - f1) > 1e-12 ? t2 - (t2 - t1) * f2 / (f2 - f1)
                                              : t2 + 0.5 * (t2 - t1);
      // The names upper and lower follow the sign of the residual, not the temperature, so the two
      // are sorted before use as bounds.
      const double high = std::max(upper, lower);
      const double low = std::min(upper, lower);
      // A step past the saturation temperature is cut to halfway between the bracket and that
      // bound: 275 K for a high end of 260 K and a bound of 290 K. If the bracket already reaches
      // the bound, that midpoint would hardly move, so the bracket itself is halved. The lower
      // bound is treated the same way.
      if (next > tsat_) {
        next = std::abs(high - tsat_) < kNearBound ? 0.5 * (upper + lower) : 0.5 * (high + tsat_);
      } else if (next < tmin_) {
        next = std::abs(low - tmin_) < kNearBound ? 0.5 * (upper + lower) : 0.5 * (low + tmin_);
      }
      // Bisection takes over when the step is not finite or leaves the bracket by more than 0.1
      // percent, and on even steps from the eighth, which keeps a slow secant moving. A NaN passes
      // both comparisons above unchanged and is caught here.
      if (!std::isfinite(next) || next > 1.001 * high || next < 0.999 * low ||
          (i > 7 && i % 2 == 0))
        next = 0.5 * (upper + lower);
      t1 = t2;
      t2 = next;
      f1 = f2;
    }
    t_ = t2;
    // A code left by the last core run is passed on with its own number; 226 is kept for runs
    // where the core worked but the density was not met.
    if (ierr_ != 0) {
      // The core's message names the temperature-first pair; the caller gave the density.
      herr_[1] = 'D';
      return;
    }
    report(226, flash_tag(code_) + " error 226] 2-phase iteration did not converge, T, delta =" +
                    g12_5(t2) + g12_5(f2),
           ierr_, herr_);
  }

 private:
  // The lowest temperature of the model and the saturation temperature of the density, which
  // bound every two-phase state of that density.
  void temperature_range() {
    double tmax = 0.0, dmax = 0.0, pmax = 0.0;
    int lerr = 0;
    ErrorText lherr;
    // Called only to learn tmin_: the 300 K and the zeros are placeholders, and the verdict in
    // lerr is overwritten by the SATD call below.
    CHECK_LIMITS(ModelCode("EOS"), 300.0, 0.0, 0.0, z_, tmin_, tmax, dmax, pmax, lerr, lherr);
    int kr = 0;
    double dl = 0.0, dv = 0.0;
    Composition xl{}, xv{};
    SATD(d_, z_, 1, kr, tsat_, p_, dl, dv, xl.data(), xv.data(), lerr, lherr);
    // Without a clean saturation state, the critical temperature serves as the upper bound.
    if (lerr != 0) tsat_ = saturation::critical_point(z_).t;
  }

  // Runs the core at t and returns its code. The bubble and dew pressures and densities are
  // dropped, while ybub_ and xdew_ are members and carry over from step to step.
  int two_phase_at(double t) {
    double pbub = 0.0, pdew = 0.0, dlbub = 0.0, dvdew = 0.0;
    two_phase_at_temperature(inner_code_, t, value_, z_, kq_, 0, pbub, pdew, dlbub, dvdew,
                             ybub_.data(), xdew_.data(), p_, dl_, dv_, x_, y_, q_, ierr_, herr_);
    return ierr_;
  }

  // The given density less that of the two phases found, mol/L.
  double residual() const {
    // Volumes, not densities, add by quality. With dl = 8, dv = 0.5 and q = 0.2 the volume is 0.1
    // + 0.4 = 0.5, a density of 2, so a given density of 3 leaves a residual of 1. If a phase
    // density is missing, the whole given density is returned, too large to count as converged.
    if (dl_ > 0.0 && dv_ > 0.0) return d_ - 1.0 / ((1.0 - q_) / dl_ + q_ / dv_);
    return d_;
  }

  double d_, value_;
  const double* z_;
  int kq_;
  // Held by reference, like the outputs, so the object must not outlive the call that made it.
  const FlashCode& code_;
  FlashCode inner_code_;
  double& t_;
  double& p_;
  double tmin_ = 0.0, tsat_ = 0.0;
  Composition ybub_{}, xdew_{};
};

// Runs the full flash on the caller's outputs: it checks the limits, picks the phase from the
// saturation state, solves for the temperature and fills in the properties. A quality of 999 marks
// a call that found no state.
class DensityBasedFlash : FlashOutputs {
 public:
  DensityBasedFlash(double d, double value, const double* z, const FlashCode& code, double& t,
                    double& p, double& dl, double& dv, double* x, double* y, double& q,
                    double& e, double& h, double& s, double& cv, double& cp, double& w,
                    int& ierr, ErrorText& herr)
      : FlashOutputs(dl, dv, x, y, q, e, h, s, cv, cp, w, ierr, herr), d_(d), value_(value),
        z_(z), code_(code), letter_(code[1]), t_(t), p_(p) {}

  void run() {
    clear();
    t_ = p_ = 0.0;
    q_ = 999.0;
    bulk_phase_compositions(z_, x_, y_);
    // A quality is refused here, as the phase decision needs a property that rises with
    // temperature; the DQ pair goes directly to the two-phase search.
    if (letter_ != 'H' && letter_ != 'S' && letter_ != 'E') {
      report(1, flash_tag(code_) + " error 1] illegal input code", ierr_, herr_);
      return;
    }
    icomp_ = PURE_COMPONENT_INDEX(z_);
    const saturation::CriticalPoint c = saturation::critical_point(z_);
    if (c.ierr > 0) {
      report(210, flash_tag(code_) + " error 210] " + head(c.herr, 235), ierr_, herr_);
      return;
    }
    tc_ = c.t;
    pc_ = c.p;
    dc_ = c.d;
    t_ = tc_;
    // The temperature is not known yet, so the density is tried at the critical temperature with
    // zero pressure, and an error stops the call before any iteration.
    if (!density_limits(code_, tc_, d_, 0.0, z_, ierr_, herr_)) return;
    if (!(single_phase_without_saturation() ? single_phase() : by_saturation())) {
      q_ = 999.0;
      return;
    }
    // Repeats the check on the state found. It is also what brings back a warning, since both
    // solvers clear ierr_ and herr_ on success.
    density_limits(code_, t_, d_, p_, z_, ierr_, herr_);
  }

 private:
  // Helium above 36.5 mol/L lies beyond its saturated liquid: no saturation state to compare.
  bool single_phase_without_saturation() const {
    // A pure fluid is recognised as helium by its critical temperature alone.
    return tc_ > 5.0 && tc_ < 6.0 && icomp_ != 0 && d_ > 36.5;
  }

  // The saturated state of the given density decides the phase: h, s and e rise with the
  // temperature along an isochore, through the two-phase region and beyond it.
  bool by_saturation() {
    int kr = 0;
    double dlsat = 0.0, dvsat = 0.0;
    SATD(d_, z_, 0, kr, t_, p_, dlsat, dvsat, x_, y_, ierr_, herr_);
    // Beyond either triple-point density a pure fluid has no liquid-vapour state below its
    // triple point: the triple point bounds the two-phase region there.
    if (ierr_ > 0 && icomp_ != 0 &&
        (d_ > component_constants.triple_point_liquid_density[icomp_] ||
         d_ < component_constants.triple_point_vapour_density[icomp_]))
      t_ = component_constants.ttpn[icomp_];
    // Needs t_ from the saturation call or the triple point. If the enthalpy there is 12000, a
    // given 15000 is single-phase and 9000 two-phase; equality counts as single-phase.
    if (value_ >= caloric_value(letter_, t_, d_, z_)) return single_phase();
    return two_phase();
  }

  bool single_phase() {
    int lerr = 0;
    ErrorText lherr;
    double d = 0.0;
    // The density returned in d is ignored, because the given one is exact; the pressure is
    // recomputed below from it and the temperature found.
    SINGLE_PHASE_FLASH(d_, value_, z_, 0, code_, 0.0, 0.0, t_, p_, d, lerr, lherr);
    if (lerr > 0) return failed(lherr);
    // Dl and Dv stay 0: a single phase has no phase densities here.
    const PhaseProperties r = phase_properties(t_, d_, z_);
    p_ = r.p;
    set_properties(r);
    q_ = single_phase_quality(t_, p_, d_, tc_, pc_, dc_, 999.0);
    ierr_ = 0;
    herr_.blank();
    return true;
  }

  bool two_phase() {
    int lerr = 0;
    ErrorText lherr;
    DensityTwoPhaseFlash(d_, value_, z_, 1, code_, t_, p_, dl_, dv_, x_, y_, q_, lerr, lherr)
        .run();
    // A quality of exactly 0 or 1 is also refused: this branch accepts only states with both
    // phases present.
    if (lerr > 0 || q_ >= 1.0 || q_ <= 0.0) return failed(lherr);
    double d = 0.0, e = 0.0, h = 0.0, s = 0.0, pl = 0.0, pv = 0.0;
    mix_two_phase_properties(t_, dl_, dv_, x_, y_, q_, kTwoPhaseMarker, d, e, h, s, cv_, cp_,
                             w_);
    PRESSURE_TDX(t_, dl_, x_, pl);
    PRESSURE_TDX(t_, dv_, y_, pv);
    // At equilibrium both phases have the same pressure; what difference the iteration leaves is
    // shared by quality, so q = 0.25 weights the liquid pressure by 0.75.
    p_ = (1.0 - q_) * pl + q_ * pv;
    // The property that was given is not written back from the mixture; only the other two are.
    if (letter_ != 'E') e_ = e;
    if (letter_ != 'H') h_ = h;
    if (letter_ != 'S') s_ = s;
    ierr_ = 0;
    herr_.blank();
    return true;
  }

  // Gives every solver failure the number 215, keeping the inner message in the text, and returns
  // false so that callers can return it directly.
  bool failed(const ErrorText& inner) {
    report(215, flash_tag(code_) + " error 215] iteration did not converge:  " + head(inner, 183),
           ierr_, herr_);
    return false;
  }

  double d_, value_;
  const double* z_;
  const FlashCode& code_;
  char letter_;
  double& t_;
  double& p_;
  int icomp_ = 0;
  double tc_ = 0.0, pc_ = 0.0, dc_ = 0.0;
};

// Trusts the caller that the state is single-phase: no saturation state is consulted, and the
// pressure and density found are dropped.
void single_phase_entry(const char* pair, double d, double value, const double* z, double& t,
                        int& ierr, ErrorText& herr) {
  double p = 0.0, dout = 0.0;
  SINGLE_PHASE_FLASH(d, value, z, 0, FlashCode(pair), 0.0, 0.0, t, p, dout, ierr, herr);
}

}  // namespace

void DENSITY_BASED_FLASH(double d, double value, const double* z, const FlashCode& code,
                         double& t, double& p, double& dl, double& dv, double* x, double* y,
                         double& q, double& e, double& h, double& s, double& cv, double& cp,
                         double& w, int& ierr, ErrorText& herr) {
  // Refused input returns before the solver is built, so the outputs keep what the caller had in
  // them.
  if (!flash_inputs_accepted(code, d, 2, value, 215, z, ierr, herr)) return;
  DensityBasedFlash(d, value, z, code, t, p, dl, dv, x, y, q, e, h, s, cv, cp, w, ierr, herr)
      .run();
  check_flash_state(FlashName(code).view(), 215, t, p, d, dl, dv, q, e, h, s, cv, cp, w, ierr,
                    herr);
}

void DENSITY_TWO_PHASE_FLASH(double d, double value, const double* z, int kq,
                             const FlashCode& code, double& t, double& p, double& dl,
                             double& dv, double* x, double* y, double& q, int& ierr,
                             ErrorText& herr) {
  // The second letter of the code names the value in the check, so one entry serves enthalpy,
  // entropy, energy and quality.
  if (!checks::accept("DENSITY_TWO_PHASE_FLASH",
                      {finite_value('D', d, 1), finite_value(code[1], value, 1)}, z, 1, ierr,
                      herr))
    return;
  DensityTwoPhaseFlash(d, value, z, kq, code, t, p, dl, dv, x, y, q, ierr, herr).run();
  check_two_phase_state("DENSITY_TWO_PHASE_FLASH", 226, t, p, dl, dv, q, ierr, herr);
}

void DHFLSH(double d, double h, const double* z, double& t, double& p, double& dl, double& dv,
            double* x, double* y, double& q, double& e, double& s, double& cv, double& cp,
            double& w, int& ierr, ErrorText& herr) {
  // Fills the enthalpy slot of the general flash, as the caller already has that value.
  double given = 0.0;
  DENSITY_BASED_FLASH(d, h, z, FlashCode("DH"), t, p, dl, dv, x, y, q, e, given, s, cv, cp, w,
                      ierr, herr);
}

void DSFLSH(double d, double s, const double* z, double& t, double& p, double& dl, double& dv,
            double* x, double* y, double& q, double& e, double& h, double& cv, double& cp,
            double& w, int& ierr, ErrorText& herr) {
  double given = 0.0;
  DENSITY_BASED_FLASH(d, s, z, FlashCode("DS"), t, p, dl, dv, x, y, q, e, h, given, cv, cp, w,
                      ierr, herr);
}

void DEFLSH(double d, double e, const double* z, double& t, double& p, double& dl, double& dv,
            double* x, double* y, double& q, double& h, double& s, double& cv, double& cp,
            double& w, int& ierr, ErrorText& herr) {
  // The energy slot comes before h and s in the general call, so the placeholder stands earlier
  // here than in the other two.
  double given = 0.0;
  DENSITY_BASED_FLASH(d, e, z, FlashCode("DE"), t, p, dl, dv, x, y, q, given, h, s, cv, cp, w,
                      ierr, herr);
}

void DHFL1(double d, double h, const double* z, double& t, int& ierr, ErrorText& herr) {
  single_phase_entry("DH", d, h, z, t, ierr, herr);
}

void DSFL1(double d, double s, const double* z, double& t, int& ierr, ErrorText& herr) {
  single_phase_entry("DS", d, s, z, t, ierr, herr);
}

void DEFL1(double d, double e, const double* z, double& t, int& ierr, ErrorText& herr) {
  single_phase_entry("DE", d, e, z, t, ierr, herr);
}

void DHFL2(double d, double h, const double* z, double& t, double& p, double& dl, double& dv,
           double* x, double* y, double& q, int& ierr, ErrorText& herr) {
  DENSITY_TWO_PHASE_FLASH(d, h, z, 1, FlashCode("DH"), t, p, dl, dv, x, y, q, ierr, herr);
}

void DSFL2(double d, double s, const double* z, double& t, double& p, double& dl, double& dv,
           double* x, double* y, double& q, int& ierr, ErrorText& herr) {
  DENSITY_TWO_PHASE_FLASH(d, s, z, 1, FlashCode("DS"), t, p, dl, dv, x, y, q, ierr, herr);
}

void DEFL2(double d, double e, const double* z, double& t, double& p, double& dl, double& dv,
           double* x, double* y, double& q, int& ierr, ErrorText& herr) {
  DENSITY_TWO_PHASE_FLASH(d, e, z, 1, FlashCode("DE"), t, p, dl, dv, x, y, q, ierr, herr);
}

void DQFL2(double d, double q, const double* z, int kq, double& t, double& p, double& dl,
           double& dv, double* x, double* y, int& ierr, ErrorText& herr) {
  // The core writes a quality back, so it gets a copy; the result is dropped and the caller's q
  // stands.
  double found = q;
  DENSITY_TWO_PHASE_FLASH(d, q, z, kq, FlashCode("DQ"), t, p, dl, dv, x, y, found, ierr, herr);
}

}  // namespace vapron
