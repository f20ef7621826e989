// SATD: the saturation state whose saturated-phase density is a given density, on the liquid
// or vapour side of the two-phase region, on the melting line or on the sublimation line;
// MAXWELL: the coexisting densities of a pure component by the equal-area rule.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/fortran_format.h"
#include "properties/eos/api.h"
#include "properties/eos/feq_model.h"
#include "properties/saturation/api.h"
#include "properties/saturation/saturation_cache.h"
#include "properties/saturation/saturation_support.h"
#include "properties/setup/api.h"
#include "properties/setup/input_checks.h"
#include "properties/storage.h"

namespace vapron {
namespace {

using fortran::g12_5;
using fortran::i3;
using saturation::Composition;

constexpr double kWaterMaximumDensity = 55.504316185;  // mol/L, liquid water near 277 K
constexpr double kWaterLowestMeltingTemperature = 251.1650000001;
constexpr double kWaterTriplePoint = 273.16;
// The single-precision values of 0.85 and 0.95 widened to double. Exact decimals would move the
// start temperatures built from them in start_points().
constexpr double k085 = 0.8500000238418579;
constexpr double k095 = 0.949999988079071;
constexpr int kSecantIterations = 20;

// The numbers matter as well as the names: 1 and 2 double as the phase flags of TPRHO and SATT,
// equal_gibbs_secant() gets the opposite phase as 3 - kr_, and 4 goes to SATT unchanged for the
// sublimation line.
enum Branch { kLiquidSide = 1, kVapourSide = 2, kMeltingLine = 3, kSublimationLine = 4 };

std::string mol_per_litre(double d) { return g12_5(d) + " mol/L"; }

// One object serves one call. The outputs are references to the caller's variables, so
// intermediate states land there directly, and a return in mid-course leaves whatever was written
// last.
class SaturationAtDensity {
 public:
  SaturationAtDensity(double d, const double* x, int kph, int& kr, double& t, double& p,
                      double& dl, double& dv, double* xl, double* xv, int& ierr, ErrorText& herr)
      : d_(d), x_(x), kph_(kph), kr_(kr), t_(t), p_(p), dl_(dl), dv_(dv), xl_(xl), xv_(xv),
        ierr_(ierr), herr_(herr) {}

  // The order is binding: range_check() supplies tmin_, critical_point() the critical state, and
  // the triple-point values must be in place before choose_branch() compares densities with them.
  // The general search runs when the fast path has found nothing.
  void run() {
    saturation_call_cache->saturation_nested = 0;
    ierr_ = 0;
    herr_.blank();
    i_ = PURE_COMPONENT_INDEX(x_);
    water_ = i_ != 0 && saturation::is_water(i_);
    if (!range_check() || !critical_point()) return;
    if (i_ != 0) {
      // Within 0.001 mol/L of the critical density the two phases are too alike to iterate on.
      // critical_point() has already put the critical state in the outputs, so setting the branch
      // is enough.
      if (std::abs(dc_ - d_) < 0.001) {
        kr_ = kLiquidSide;
        return;
      }
      triple_point_vapour_density();
      ttp_ = component_constants.ttpn[i_];
      dtl_ = component_constants.triple_point_liquid_density[i_];
    }
    // Liquid water is densest a few kelvin above its triple point, so a density between dtl_ and
    // that maximum belongs to two liquid temperatures. kph -1 asks for the colder one and is
    // refused outside this interval; kph 3 needs at least dtl_, and kph 1 at most the maximum.
    if (water_ && (((kph_ == -1 || kph_ == 3) && d_ < dtl_) ||
                   ((kph_ == -1 || kph_ == 1) && d_ > kWaterMaximumDensity))) {
      not_found();
      return;
    }
    choose_branch();
    saturation::AgaModelSwitch aga;
    if (!fast_pure_fluid_path() && line_available()) general_search();
    // The state was found under the switched model. Where restore() returns true, the vapour
    // density is solved again at the final t_ and p_, starting from the value just found.
    if (aga.restore() && ierr_ == 0) TPRHO(t_, p_, xv_, 2, 1, dv_, ierr_, herr_);
  }

 private:
  bool range_check() {
    int lerr = 0;
    ErrorText lherr;
    double tmax = 0.0, dmax = 0.0, pmax = 0.0;
    // Neither temperature nor pressure is known yet, so 300 and 100 are fillers. That is why codes
    // below 8 are tolerated as long as the density itself lies above 0 and up to dmax. tmin_ is
    // kept as a restart temperature for general_search().
    CHECK_LIMITS(ModelCode("EOS"), 300.0, d_, 100.0, x_, tmin_, tmax, dmax, pmax, lerr, lherr);
    if (lerr < 8 && d_ <= dmax && d_ > 0.0) return true;
    // The range check passes a density of exactly 0; there is no saturation state there.
    if (lerr <= 0) {
      lerr = 2;
      lherr.assign("one or more inputs are out of range:  density <= 0, D =" +
                   mol_per_litre(d_) + ";" + '\0');
    }
    saturation::report(lerr, "[SATD error" + i3(lerr) + "] " + saturation::head(lherr, 235),
                       ierr_, herr_);
    return false;
  }

  bool critical_point() {
    const saturation::CriticalPoint c = saturation::critical_point(x_);
    // The outputs receive the critical state along with the members, which the early return near
    // the critical density in run() relies on.
    t_ = tc_ = c.t;
    p_ = pc_ = c.p;
    dl_ = dv_ = dc_ = c.d;
    if (c.ierr <= 0) return true;
    saturation::report(160, "[SATD error 160] " + saturation::head(c.herr, 237), ierr_, herr_);
    return false;
  }

  // The vapour density at the triple point, computed once per fluid. Only a successful
  // saturation state is kept: a failure leaves it unknown for this call.
  void triple_point_vapour_density() {
    // A reference into the component record, so assigning it stores the value for later calls.
    // Anything under 1e-15 counts as not yet computed.
    double& dtv = component_constants.triple_point_vapour_density[i_];
    if (dtv >= 1e-15) {
      dtv_ = dtv;
      return;
    }
    const double ttp = component_constants.ttpn[i_];
    double p = 0.0, dl = 0.0, dv = 0.0;
    int serr = 0;
    ErrorText sherr;
    SATT(ttp, x_, 2, p, dl, dv, xl_, xv_, serr, sherr);
    // If SATT fails, a fluid with a triple point under 10 K gets 1e-10 mol/L, which is stored too.
    // For other fluids dtv_ stays 0, and as the density is positive here, choose_branch() then
    // cannot pick the sublimation line.
    if (serr <= 0 && dv > 0.0)
      dtv = dtv_ = dv;
    else if (ttp < 10.0)
      dtv = dtv_ = 1e-10;
  }

  // The tests depend on their order. With dtv_ 0.01, dc_ 10 and dtl_ 30, a pure fluid at 0.005
  // goes to the sublimation line, at 5 to the vapour side, at 20 to the liquid side and at 35 to
  // the melting line. Water's own test must precede the melting test, or its liquid between dtl_
  // and the maximum density would be sent to the melting line; kph 3 asks for just that. A mixture
  // gets one of the two sides.
  void choose_branch() {
    const bool pure = i_ != 0;
    if (pure && d_ < dtv_)
      kr_ = kSublimationLine;
    else if (d_ < dc_)
      kr_ = kVapourSide;
    else if (water_ && d_ < kWaterMaximumDensity && kph_ != 3)
      kr_ = kLiquidSide;
    else if (d_ > dtl_ && std::abs(dtl_) > 1e-20 && pure)
      kr_ = kMeltingLine;
    else
      kr_ = kLiquidSide;
  }

  // ---- the fast pure-fluid path -----------------------------------------------------------

  // Secant steps on T toward equal Gibbs energies of the given density and the other phase
  // at its pressure. True when it found the state.
  bool fast_pure_fluid_path() {
    if (i_ == 0 || kr_ > kVapourSide || kph_ == -1 ||
        special_mixture_flags->pseudo_pure[static_cast<std::size_t>(i_)] != 0)
      return false;
    SaturationCallCache& cache = *saturation_call_cache;
    // The stored pair is judged by its size and not by the fluid it came from, so it has to be
    // cleared whenever the fluid changes.
    if (cache.satd_reference_liquid_density < 1e-8 && !reference_densities()) return false;
    const double dl72 = cache.satd_reference_liquid_density;
    const double dv72 = cache.satd_reference_vapour_density;
    double t = 0.0;
    if (kr_ == kLiquidSide) {
      // The curve is scaled through two known points. At d_ = dc_, k is 0 and t is tc_; at d_ =
      // dl72, k is 0.2, the power is about 0.280 and t about 0.72 tc_, the temperature at which
      // dl72 was computed.
      const double k = d_ / dc_ - 1.0 + (1.2 - dl72 / dc_) * (d_ - dc_) / (dl72 - dc_);
      t = tc_ * (1.0 - std::pow(9.272 * std::log(1.0 + k) - 5.195 * k, 2.9673590504451037));
    } else {
      const double u = std::log(dv72 / dc_), w = std::log(d_ / dc_);
      // Scaled in the same way for the vapour: at d_ = dv72, w equals u, so y is 3.5, tau about
      // 0.703 and t about 0.721 tc_.
      const double y = (3.5 + u) * std::pow(w / u, 1.3) - w;
      const double tau = 0.5 * std::log(1.0 + y) - 0.026 * std::sqrt(y);
      // A tau below zero would make the fractional power NaN; it is cut to 0, which gives t = tc_
      // and hands the case to the general search.
      t = tc_ / (1.0 + std::pow(std::max(0.0, tau), 2.7027027027027026));
    }
    // A start outside the two-phase range leaves the search to the general path.
    if (!(t > 0.0 && t < tc_)) return false;
    return equal_gibbs_secant(t);
  }

  // SATT works on local compositions, so the caller's arrays stay untouched. Requiring the
  // densities to lie on either side of dc_ also keeps the start formulas defined: dl72 - dc_ and
  // ln(dv72 / dc_) cannot be zero.
  bool reference_densities() {
    double p = 0.0, dl = 0.0, dv = 0.0;
    int serr = 0;
    ErrorText sherr;
    Composition xl{}, xv{};
    SATT(0.72 * tc_, x_, 1, p, dl, dv, xl.data(), xv.data(), serr, sherr);
    if (serr > 0 || !(dl > dc_) || !(dv > 0.0 && dv < dc_)) return false;
    saturation_call_cache->satd_reference_liquid_density = dl;
    saturation_call_cache->satd_reference_vapour_density = dv;
    return true;
  }

  // Holds d_ fixed and varies t until the phase at d_ and the other one at the same pressure have
  // equal Gibbs energies. The outputs are written on success alone, so a false return leaves them
  // as they were for the general search.
  bool equal_gibbs_secant(double t) {
    // An invented previous point gives the first pass a slope. With f = 0.5, step is 1e-5 / 0.499
    // and t moves by about 1e-5 K, just enough for a real slope on the next pass.
    double t_previous = t + 1e-5, f_previous = 0.001, step = 0.0, f = f_previous;
    const int other = 3 - kr_;
    for (int it = 0; it < kSecantIterations; ++it) {
      double p = 0.0;
      PRESSURE_TDX(t, d_, x_, p);
      if (p < 0.0) return false;
      double d2 = 0.0;
      int serr = 0;
      ErrorText sherr;
      {
        saturation::QuietMessages quiet;
        TPRHO(t, p, x_, other, 0, d2, serr, sherr);
      }
      if (serr != 0) return false;
      // TPRHO came back with the given density itself, so there is no second phase to compare. A
      // slightly lower temperature is tried, at the cost of one pass, and the secant's previous
      // point is kept.
      if (std::abs(d_ - d2) <= 1e-11) {
        t /= 1.00001;
        continue;
      }
      const saturation::PhaseDifference diff = saturation::phase_difference(t, d_, d2, x_);
      // The Gibbs energy difference over the entropy difference is a temperature error in kelvin.
      // With practically no entropy difference the last f stands, which avoids a division by zero.
      if (std::abs(diff.s) > 1e-11) f = diff.g / diff.s;
      if (!std::isfinite(f)) return false;
      // The negative inverse slope of the secant, hence the plus sign in t += f * step. If f
      // hardly changed, the earlier slope is used again.
      if (std::abs(f - f_previous) > 1e-11) step = (t_previous - t) / (f - f_previous);
      t_previous = t;
      f_previous = f;
      if (std::abs(f) <= 1e-6) {
        t_ = t;
        p_ = p;
        dl_ = kr_ == kLiquidSide ? d_ : d2;
        dv_ = kr_ == kLiquidSide ? d2 : d_;
        return true;
      }
      const double t_old = t;
      t += f * step;
      // Written as a negation so that NaN is caught along with zero and negative temperatures.
      if (!(t > 0.0)) t = 0.95 * t_old;
    }
    return false;
  }

  // ---- the general search -----------------------------------------------------------------

  // A pure fluid beyond the triple-point densities needs its melting or sublimation line.
  bool line_available() {
    // A mixture has no triple-point densities here, so there is nothing to test.
    if (i_ == 0) return true;
    if (!saturation::has_equation(melting_codes, i_) && d_ > dtl_) {
      triple_point_error("above", dtl_);
      return false;
    }
    if (!saturation::has_equation(sublimation_codes, i_) && d_ < dtv_) {
      triple_point_error("below", dtv_);
      return false;
    }
    return true;
  }

  void triple_point_error(const char* side, double dtp) {
    saturation::report(2,
                       "[SATD error  2] density " + std::string(side) +
                           " triple-point density; D =" + mol_per_litre(d_) + "; Dtp =" +
                           mol_per_litre(dtp),
                       ierr_, herr_);
  }

  // The melting pressure at t; for water that of the high-pressure ices.
  void melting_pressure(double t, double& p, int& ierr, ErrorText& herr) {
    ierr = 0;
    herr.blank();
    if (water_) {
      double p_ih = 0.0;
      // The call returns two pressures; p_ih is dropped. No error comes back on this route, so
      // ierr stays 0.
      WATER_ICE_MELTING_PRESSURE(t, p, p_ih);
      return;
    }
    MELTING_PRESSURE_MIXTURE(t, x_, p, ierr, herr);
  }

  // The liquid density on the melting line at t.
  bool melting_liquid(double t, double& p, double& d, int& ierr, ErrorText& herr) {
    melting_pressure(t, p, ierr, herr);
    if (ierr != 0) return false;
    // TPRHO is called with a start value, and the triple-point liquid density is the nearest known
    // one on this line.
    d = dtl_;
    TPRHO(t, p, x_, 1, 1, d, ierr, herr);
    return ierr == 0;
  }

  // The saturated density of the branch at t (the state in the outputs); false on failure.
  bool saturated_density(double t, double& dsat) {
    // The pressure and densities go straight into the outputs, so at convergence general_search()
    // has just t_ left to set. A false return may come with ierr_ still 0, when the density is not
    // positive; the caller's logarithm needs that test.
    if (kr_ == kMeltingLine) {
      if (!melting_liquid(t, p_, dl_, ierr_, herr_)) return false;
      dsat = dl_;
    } else {
      SATT(t, x_, kr_ == kLiquidSide ? 1 : kr_, p_, dl_, dv_, xl_, xv_, ierr_, herr_);
      if (ierr_ != 0) return false;
      dsat = kr_ == kLiquidSide ? dl_ : dv_;
    }
    return dsat > 0.0;
  }

  // The first point of the secant and the second temperature.
  bool start_points(double& t1, double& f1, double& t2) {
    switch (kr_) {
      case kLiquidSide:
        // Starting at the triple point and stepping to 275 K keeps the search on the cold side of
        // water's density maximum. From the critical point it would approach the warmer root.
        if (water_ && kph_ == -1 && d_ >= dtl_) {
          t1 = ttp_;
          f1 = std::log(d_ / dtl_);
          t2 = 275.0;
        } else {
          t1 = tc_;
          f1 = std::log(d_ / dc_);
          t2 = k085 * tc_;
        }
        return true;
      case kVapourSide: {
        t1 = tc_;
        f1 = std::log(d_ / dc_);
        t2 = 0.75 * tc_;
        // For a mixture the critical density need not be the dew density at tc_, so f1 is taken
        // from SATT's vapour density there when that call succeeds.
        if (component_selection.nc > 1) {
          double p = 0.0, dl = 0.0, dv = 0.0;
          int serr = 0;
          ErrorText sherr;
          Composition xl{}, xv{};
          SATT(tc_, x_, 2, p, dl, dv, xl.data(), xv.data(), serr, sherr);
          if (serr == 0 && dv > 0.0) f1 = std::log(d_ / dv);
        }
        return true;
      }
      case kMeltingLine: {
        t1 = water_ ? kWaterLowestMeltingTemperature : ttp_;
        t2 = water_ ? kWaterTriplePoint : k085 * tc_;
        double p = 0.0, dl = 0.0;
        int merr = 0;
        ErrorText mherr;
        // Local results keep a trial at t1 out of the outputs. Without a density at t1 there is no
        // first point, and the search ends as not found.
        if (!melting_liquid(t1, p, dl, merr, mherr) || !(dl > 0.0)) return false;
        f1 = std::log(d_ / dl);
        return true;
      }
      default:
        t1 = ttp_;
        f1 = std::log(d_ / dtv_);
        // The sublimation line runs downward from the triple point, so the second temperature lies
        // below ttp_.
        t2 = k095 * ttp_;
        return true;
    }
  }

  // Secant steps on ln(D / Dsat(T)), kept inside the bracket once both sides are known.
  void general_search() {
    double t1 = 0.0, f1 = 0.0, t2 = 0.0;
    if (!start_points(t1, f1, t2)) {
      not_found();
      return;
    }
    // The first point settles one side of the bracket. Both ends start at t1, so lo and hi mean
    // nothing until the other flag is set as well.
    bool negative_known = f1 < 0.0, positive_known = !negative_known;
    double t_negative = t1, t_positive = t1;
    bool lifted_to_triple_point = false;
    double tn = t2;
    for (int it = 0; it < kSecantIterations; ++it) {
      // Clears the code of a failed earlier pass, which would otherwise survive into a converged
      // result.
      ierr_ = 0;
      double dsat = 0.0;
      if (!saturated_density(t2, dsat)) {
        // Code 1 restarts from the lower temperature limit; other failures step down by 0.1
        // percent. Either way a pass is used up and the secant's previous point stays.
        t2 = ierr_ == 1 ? tmin_ : 0.999 * t2;
        continue;
      }
      const double f2 = std::log(d_ / dsat);
      t_ = t2;
      // For so small a logarithm this is a relative density error of about 1e-7.
      if (std::abs(f2) < 1e-7) return;
      if (f2 < 0.0) {
        t_negative = t2;
        negative_known = true;
      } else {
        t_positive = t2;
        positive_known = true;
      }
      // With equal function values the slope is undefined, and tn keeps its last value.
      if (std::abs(f2 - f1) > 1e-20) tn = t2 - (t2 - t1) * f2 / (f2 - f1);
      const double lo = std::min(t_negative, t_positive), hi = std::max(t_negative, t_positive);
      // With both signs seen, a step out of the bracket is replaced by its midpoint: ends at 280
      // and 300 and a tn of 310 give 290.
      if (negative_known && positive_known && (tn < lo || tn > hi)) {
        tn = 0.5 * (t_negative + t_positive);
      } else if (i_ != 0 && !water_ && tn < ttp_) {
        // The first step under the triple point is lifted back to it. Later ones may pass, because
        // the sublimation line lies there; from then on a tn that is not positive is replaced by
        // half of t2.
        if (!lifted_to_triple_point) {
          tn = ttp_;
          lifted_to_triple_point = true;
        } else if (!(tn > 0.0)) {
          tn = 0.5 * t2;
        }
      }
      t1 = t2;
      f1 = f2;
      t2 = tn;
    }
    not_found();
  }

  // The critical state is a placeholder here, so callers must look at ierr_ before using the
  // outputs. kr_ is left alone, and has not been set yet when run() refuses a water density.
  void not_found() {
    t_ = tc_;
    p_ = pc_;
    dl_ = dv_ = dc_;
    saturation::report(161,
                       "[SATD error 161] iteration for saturation state given density did not "
                       "converge for D =" +
                           mol_per_litre(d_),
                       ierr_, herr_);
  }

  const double d_;
  const double* x_;
  const int kph_;
  int& kr_;
  double& t_;
  double& p_;
  double& dl_;
  double& dv_;
  double* xl_;
  double* xv_;
  int& ierr_;
  ErrorText& herr_;

  // Zero stands for a mixture; a pure fluid has its component number here, which also indexes the
  // component tables.
  int i_ = 0;
  bool water_ = false;
  double tc_ = 0.0, pc_ = 0.0, dc_ = 0.0, tmin_ = 0.0;
  // These stay 0 for a mixture, and dtv_ also when the triple-point vapour density could not be
  // found.
  double ttp_ = 0.0, dtl_ = 0.0, dtv_ = 0.0;
};

// ---- MAXWELL --------------------------------------------------------------------------------

struct VolumePoint {
  // State at one molar volume. A positive dpdv marks an unstable state, since pressure must fall
  // as volume grows.
  double p = 0.0, a = 0.0, dpdv = 0.0;
};

// Finds two volumes with equal pressure whose Helmholtz energy difference equals that pressure
// times the volume difference. Both conditions are solved together by Newton-like steps, with
// volumes on the unstable stretch first moved out by way of the spinodals.
class EqualAreaRule {
 public:
  EqualAreaRule(int icomp, double t) : i_(icomp), t_(t), x_(saturation::unit_composition(icomp)) {}

  // dl and dv are inputs too: they must hold positive start densities. They are overwritten on
  // each pass, so after a false return they are neither the start values nor a solution.
  bool solve(double& p, double& dl, double& dv) {
    const ComponentConstants& cc = component_constants;
    const FeqModelData& m = feq_model_data;
    // A positive critical temperature in the feq record makes its own limits apply, so that tc, dc
    // and the lower bound come from one model.
    const bool feq = m.tcfeq[i_] > 0.0;
    const double tlo = feq ? m.tminfeq[i_] : cc.tmeos[i_];
    const double tc = feq ? m.tcfeq[i_] : cc.tcrit[i_];
    const double dc = feq ? m.rhocfeq[i_] : cc.dcrit[i_];
    const double ttp = cc.ttpn[i_], dtl = cc.triple_point_liquid_density[i_];
    const double tbase = std::max(ttp, tlo);
    // Position between the base temperature, 0, and the critical one, 1. With a base of 200 K and
    // tc of 400 K, 380 K gives 0.9, the value at which the step rules change.
    const double theta = (t_ - tbase) / (tc - tbase);
    // No two phases at or above Tc: the volumes, held apart at vc, would meet a false
    // equality of pressures there.
    if (!(dl > 0.0 && dv > 0.0 && dtl > 0.0 && dc > 0.0 && t_ < tc)) return false;
    // Has to come before r is read, as the constant depends on the composition.
    SET_MIXTURE_GAS_CONSTANT(x_.data());
    const double r = current_gas_constant.r;
    double vl = 1.0 / dl, vv = 1.0 / dv;
    const double vl0 = vl, vv0 = vv;
    // Smallest liquid volume allowed. For dtl = 20 it is 0.0475; a start volume of 0.04 is smaller
    // and lowers it to 0.038, so the start stays inside the range.
    double vl_min = 0.95 / dtl;
    if (vl_min > vl0) vl_min = 0.95 * vl0;
    // The ideal-gas volume at the triple point plus 20 percent. The negated test below also
    // replaces a NaN.
    double vv_max = 1.2 / (cc.triple_point_pressure[i_] / (r * ttp));
    if (!(vv_max >= vv0)) vv_max = 1.05 * vv0;
    const double vc = 1.0 / dc;

    for (int it = 1;; ++it) {
      VolumePoint l = at(vl), v = at(vv);
      if (l.dpdv > 0.0 && !stabilise_liquid(vl, vl_min, l)) return false;
      if (v.dpdv > 0.0 && !stabilise_vapour(vv, vv0, theta, v)) return false;
      const double dvol = vv - vl;
      if (std::abs(dvol) < 1e-12 || it > 50) return false;
      // The pressure of the equal-area rule: the mean slope of the Helmholtz energy between the
      // two volumes. It becomes the result once l.p and v.p agree to 1e-4 of the vapour pressure.
      const double pm = (l.a - v.a) / dvol;
      dl = 1.0 / vl;
      dv = 1.0 / vv;
      if (std::abs(l.p - v.p) / v.p < 1e-4) {
        p = pm;
        return true;
      }
      const double dp = l.p - v.p;
      // Expanding both conditions about the present volumes and eliminating the vapour step leaves
      // z x^2 + a x + q z = 0 for the liquid step x. b is the discriminant of that equation
      // divided by z.
      const double z = 0.5 * l.dpdv * (l.dpdv - v.dpdv);
      const double a = l.dpdv * (l.p + dvol * v.dpdv - v.p);
      const double q = (0.5 * dp * dp - dvol * v.dpdv * (pm - l.p)) / z;
      const double b = a * a / (4.0 * z * z) - q;
      // A slightly negative b would make the square root NaN, so its absolute value is used: b =
      // -4e-10 gives 2e-5.
      const double root = b <= 1e-10 ? std::sqrt(std::abs(1e12 * b)) * 1e-6 : std::sqrt(b);
      // Picks the root by comparing the slopes. Neither is positive by now, so a liquid slope of
      // -1000 against a vapour slope of -1 gives 999 and the plus sign.
      const double sign = (l.dpdv - v.dpdv) / v.dpdv >= 0.0 ? 1.0 : -1.0;
      const double dvl = sign * root - a / (2.0 * z);
      // Follows from equal pressures after the step, so it needs the finished dvl.
      const double dvv = (dp + dvl * l.dpdv) / v.dpdv;
      vl += dvl;
      // The limits keep the liquid below vc and the vapour above it; otherwise both could settle
      // on one volume, where the pressures agree trivially.
      if (vl > vc) vl = 0.9999 * vc;
      if (vl < vl_min) vl = vl_min;
      vv += dvv;
      if (vv < vc) vv = 1.0001 * vc;
      if (vv > vv_max) vv = vv_max;
      // Away from the critical point a liquid volume grown by more than 20 percent has left its
      // branch, and the search resumes nearer the dense end.
      if (theta < 0.9 && vl > 1.2 * vl0) vl = 0.5 * (vl0 + vl_min);
      // NaN slips through the comparisons above, since each of them is false for it.
      if (!std::isfinite(vl) || !std::isfinite(vv)) return false;
    }
  }

 private:
  VolumePoint at(double v) const {
    const double d = 1.0 / v;
    VolumePoint s;
    double dpdd = 0.0;
    PRESSURE_TDX(t_, d, x_.data(), s.p);
    s.a = saturation::helmholtz_at_temperature(t_, d, s.p, x_.data());
    DP_DRHO_TDX(t_, d, x_.data(), dpdd);
    // Chain rule with d = 1/v: for d = 2 and dpdd = 3 the slope is -12.
    s.dpdv = -d * d * dpdd;
    return s;
  }

  // The spinodal density of one side, evaluated once; false when the evaluation failed.
  bool spinodal(bool liquid, double& known) const {
    // A negative value means not evaluated yet. Failures are not stored, so a later pass tries
    // again.
    if (known >= 0.0) return true;
    double d = 0.0;
    int serr = 0;
    ErrorText sherr;
    (liquid ? LIQSPNDL : VAPSPNDL)(t_, x_.data(), d, serr, sherr);
    if (serr != 0) return false;
    known = d;
    return true;
  }

  // A liquid volume on the unstable stretch moves to just inside its spinodal.
  bool stabilise_liquid(double& vl, double vl_min, VolumePoint& l) {
    // Without a spinodal the volume is halved toward vl_min instead, until the slope is no longer
    // positive or ten tries are spent.
    const bool failed = !spinodal(true, liquid_spinodal_);
    for (int k = 0; k < 10; ++k) {
      vl = failed ? 0.5 * (vl + vl_min) : 0.995 / liquid_spinodal_;
      l = at(vl);
      if (l.dpdv <= 0.0) return true;
    }
    return false;
  }

  bool stabilise_vapour(double& vv, double vv0, double theta, VolumePoint& v) {
    const bool failed = !spinodal(false, vapour_spinodal_);
    // Without a spinodal the first ten tries widen the volume, by 0.5 percent capped at vv0 close
    // to the critical point and by 20 percent elsewhere; from the eleventh on, the start volume is
    // used.
    for (int k = 1; k <= 20; ++k) {
      if (!failed)
        vv = 1.005 / vapour_spinodal_;
      else if (k >= 11)
        vv = vv0;
      else
        vv = theta > 0.9 ? std::min(vv0, 1.005 * vv) : 1.2 * vv;
      v = at(vv);
      if (v.dpdv <= 0.0) return true;
    }
    return false;
  }

  const int i_;
  const double t_;
  const Composition x_;
  double liquid_spinodal_ = -1.0, vapour_spinodal_ = -1.0;
};

}  // namespace

// Wraps the search with input checks before it and plausibility checks after it. The later checks
// set the error but leave t, p and the densities as the search wrote them.
void SATD(double d, const double* x, int kph, int& kr, double& t, double& p, double& dl,
          double& dv, double* xl, double* xv, int& ierr, ErrorText& herr) {
  using checks::Need;
  // A density at or below zero is the range check's to refuse.
  if (!checks::accept("SATD", {checks::density(d, 2, Need::finite)}, x, 8, ierr, herr)) return;
  SaturationAtDensity(d, x, kph, kr, t, p, dl, dv, xl, xv, ierr, herr).run();
  // Close to the critical point the iteration can end on the far side of it, with the two
  // roots swapped: that is no saturation state.
  if (ierr == 0 && (kr == 1 || kr == 2) && dl < dv) {
    saturation::report(161,
                       "[SATD error 161] no saturation state for D =" + mol_per_litre(d) +
                           ": the liquid came out less dense than the vapour",
                       ierr, herr);
    return;
  }
  // A vapour too dilute for any liquid to coexist with it leads the iteration below the
  // triple point, where the liquid is no state.
  if (const int i = PURE_COMPONENT_INDEX(x); ierr == 0 && (kr == 1 || kr == 2) && i > 0) {
    // The lower of the triple point and the equation's own limit counts, so an equation valid
    // below the triple point keeps its states. The sublimation line, kr 4, is exempt because it
    // lies there by nature.
    const double low = std::min(component_constants.ttpn[i], component_constants.tmeos[i]);
    if (low > 0.0 && t < low * (1.0 - 1e-9)) {
      saturation::report(161,
                         "[SATD error 161] no saturation state for D =" + mol_per_litre(d) +
                             ": it lies below the triple point",
                         ierr, herr);
      return;
    }
    // Nor is a state found above the critical temperature one.
    const double tc = component_constants.tcrit[i];
    // The margin of one part in a million lets through a result that rounding has put just above
    // tc.
    if (tc > 0.0 && t > tc * (1.0 + 1e-6)) {
      saturation::report(161,
                         "[SATD error 161] no saturation state for D =" + mol_per_litre(d) +
                             ": it lies above the critical temperature",
                         ierr, herr);
      return;
    }
  }
  // The melting line has no vapour density (kr 3), the sublimation line no liquid density.
  checks::physical("SATD", 161,
                   {checks::temperature(t), checks::pressure(p),
                    checks::density(dl, 0, kr == 4 ? Need::not_negative : Need::positive),
                    checks::density(dv, 0, kr == 3 ? Need::not_negative : Need::positive)},
                   ierr, herr);
}

// dl and dv carry the start densities in and the solution out. On failure p, dl and dv all come
// back as -1 with ierr 1.
void MAXWELL(int icomp, double t, double& p, double& dl, double& dv, int& ierr,
             ErrorText& herr) {
  ierr = 0;
  herr.blank();
  // The order of the conditions matters: the component number must be known to be in range before
  // EqualAreaRule uses it as a table index.
  if (icomp >= 1 && icomp <= saturation::component_count() && std::isfinite(t) &&
      EqualAreaRule(icomp, t).solve(p, dl, dv) &&
      checks::physical("MAXWELL", 1,
                       {checks::pressure(p), checks::density(dl), checks::density(dv)}, ierr,
                       herr))
    return;
  p = dl = dv = -1.0;
  ierr = 1;
  herr.assign("[MAXWELL error] no convergence");
}

}  // namespace vapron
