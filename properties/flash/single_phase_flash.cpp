// The single-phase flash iteration that every flash ends in once it knows the state is one
// phase: a secant iteration, turned into regula falsi once a bracket is known, on the
// temperature (P- and S-first pairs) or the density (T-first pairs); D-first pairs solve for
// the temperature by Newton steps. The nested density solve of the S-first pairs runs the same
// scheme under slightly different rules, with its own state. A pure fluid at a given pressure
// on a known side of saturation takes Newton steps in temperature and density together first.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/fortran_format.h"
#include "properties/eos/api.h"
#include "properties/eos/property_frame.h"
#include "properties/flash/api.h"
#include "properties/flash/flash_support.h"
#include "properties/saturation/saturation_support.h"
#include "properties/setup/api.h"
#include "properties/storage.h"

namespace vapron {
namespace {

using fortran::g12_5;

constexpr int kMaxIterations = 200;
constexpr int kMaxNewtonSteps = 30;
constexpr double kNoResidual = 1e20;

using PropertyFunction = void (*)(double, double, const double*, double&);

// The property that the iteration matches; nullptr for a letter that names none.
PropertyFunction property_of(char letter) {
  switch (letter) {
    case 'H': return ENTHALPY_TDX;
    case 'S': return ENTROPY_TDX;
    case 'E': return INTERNAL_ENERGY_TDX;
    default: return nullptr;
  }
}

// A residual measured against the given value, or absolutely when that is small.
double relative_size(double residual, double given) {
  return std::abs(residual / (std::abs(given) > 1.0 ? given : 1.0));
}

std::string letters(const FixedText<2>& code) { return std::string(code.full()); }

void report(int number, const std::string& text, int& ierr, ErrorText& herr) {
  ierr = number;
  herr.assign(text.substr(0, ErrorText::size() - 1) + '\0');
  ERROR_MESSAGE_TIDY(ierr, herr);
}

std::string head(const ErrorText& t, std::size_t n) { return std::string(t.full().substr(0, n)); }

// tag: "FLSH", or "FL1" for the temperature at density.
void report_illegal_code(const FixedText<2>& code, std::string_view tag, int& ierr,
                         ErrorText& herr) {
  report(1, "[" + letters(code) + std::string(tag) + " error 1] illegal input code", ierr, herr);
}

using DensitySolve = void (*)(double, double, const double*, int, const FixedText<2>&, double,
                              double, double&, double&, double&, int&, ErrorText&);

// Where SINGLE_PHASE_FLASH and its nested variant part ways.
struct SchemeRules {
  bool cap_first_step;           // the first temperature step is at most 1 K
  double tolerance_factor_150;   // applied at iteration 150
  double tolerance_factor_180;   // applied at iteration 180
  bool jump_from_stalled_liquid;  // T-first with S: leave a stalled liquid-like root
  bool retry_above_critical;     // TPRHO error 203 above Pc: again from the previous density
  bool saturation_at_80;         // subcritical P-first: restart from SATP at iteration 80
  bool saturation_fallback;      // P-first: SATP when TPRHO keeps failing with 203
  bool bounds_from_saturated_entropies;  // S-first: narrow by the saturated states' entropies
  bool reduce_first_step_on_failure;     // S-first: retry with a hundredth of the first step
  DensitySolve density_solve;    // the nested density solve of the S-first pairs
};

enum class Branch { temperature_first, pressure_first, entropy_first };

class SinglePhaseIteration {
 public:
  SinglePhaseIteration(const SchemeRules& rules, double a, double b, const double* z, int kph,
                       const FixedText<2>& code, double dmin, double dmax, double& t, double& p,
                       double& d, int& ierr, ErrorText& herr)
      : rules_(rules), a_(a), b_(b), z_(z), kph_(kph), code_(code), dmin_(dmin), dmax_(dmax),
        t_(t), p_(p), d_(d), ierr_(ierr), herr_(herr) {}

  void run() {
    ierr_ = 0;
    herr_.blank();
    int cerr = 0;
    ErrorText cherr;
    CRITICAL_PARAMETERS(z_, tc_, pc_, dc_, cerr, cherr);
    const char first = code_[0];
    const char second = code_[1];
    if (first == 'T') t_ = a_;
    p_ = first == 'P' ? a_ : 0.0;

    if (first == 'D') {
      d_ = a_;
      TEMPERATURE_AT_DENSITY(a_, b_, z_, code_, t_, p_, ierr_, herr_);
      return;
    }
    if (code_ == "PD") {
      d_ = b_;
      TEMPERATURE_AT_DENSITY(b_, a_, z_, FixedText<2>("DP"), t_, p_, ierr_, herr_);
      return;
    }
    property_ = property_of(second);
    if (first == 'T') {
      branch_ = Branch::temperature_first;
    } else if (first == 'P') {
      branch_ = Branch::pressure_first;
    } else if (first == 'S') {
      branch_ = Branch::entropy_first;
    } else {
      property_ = nullptr;
    }
    if (property_ == nullptr) {
      report_illegal_code(code_, "FLSH", ierr_, herr_);
      return;
    }
    iterate();
  }

 private:
  bool temperature_iterated() const { return branch_ != Branch::temperature_first; }
  bool stall_jump_possible() const {
    return rules_.jump_from_stalled_liquid && branch_ == Branch::temperature_first &&
           code_[1] == 'S';
  }
  double& current() { return x_[step_index_]; }

  void iterate() {
    if (temperature_iterated()) {
      x_[1] = t_ > 0.0 ? t_ : tc_;
    } else {
      x_[1] = dmin_;
      x_[2] = dmax_;
    }
    if (branch_ == Branch::entropy_first || stall_jump_possible())
      ENTROPY_TDX(tc_, dc_, z_, critical_entropy_);

    for (iteration_ = 1; iteration_ <= kMaxIterations; ++iteration_) {
      bool evaluated = true;
      switch (branch_) {
        case Branch::temperature_first:
          density_state();
          break;
        case Branch::pressure_first:
          if (!pressure_state()) return;
          break;
        case Branch::entropy_first:
          evaluated = entropy_state();
          break;
      }
      if (!evaluated) continue;

      double value = 0.0;
      property_(t_, d_, z_, value);
      const double residual = b_ - value;
      last_value_ = value;
      f_[step_index_] = residual;
      if (relative_size(residual, b_) < tolerance_) {
        PRESSURE_TDX(t_, d_, z_, p_);
        ierr_ = 0;
        herr_.blank();
        return;
      }
      keep_bracket(residual);

      if (step_index_ == 1) {
        if (temperature_iterated()) first_temperature_step();
        step_index_ = 2;
      } else if (!next_proposal()) {
        return;
      }
      if (temperature_iterated()) limit_temperature_step();
    }
    fail_to_converge();
  }

  // T-first: the density is the iterate.
  void density_state() {
    if (stall_jump_possible() && iteration_ >= 6 && critical_entropy_ > last_value_ &&
        std::abs(x_[2] - x_[1]) < 1e-10 && f_[1] > 1.0)
      current() /= 10.0;
    t_ = a_;
    d_ = current();
  }

  // The density of the pressure-first state at the current temperature; false when the call
  // has ended with an error.
  bool pressure_state() {
    t_ = std::max(current(), 1e-12);
    int lerr = 0;
    ErrorText lherr;
    solve_density(lerr, lherr);
    if (lerr != 0) {
      if (iteration_ == 1) {
        current() = 300.0;
        t_ = current();
        solve_density(lerr, lherr);
      } else {
        current() = 0.5 * (x_[1] + x_[2]);
        t_ = current();
        solve_density(lerr, lherr);
        for (int retry = 0; retry < 2 && lerr == 203; ++retry) {
          t_ *= 1.001;
          current() *= 1.001;
          solve_density(lerr, lherr);
        }
        if (lerr == 203 && rules_.saturation_fallback) saturation_state(lerr, lherr);
      }
      if (lerr != 0) return fail_density(lherr);
    }
    if (rules_.saturation_at_80 && iteration_ == 80 && p_ <= pc_) {
      saturation_state(lerr, lherr);
      if (lerr != 0) return fail_density(lherr);
      current() = t_;
      forget_same_sign_ = true;
    }
    return true;
  }

  // The density at the current temperature. After a solve of this call on the same side the
  // previous density starts the next one, which converges in a step or two near the answer; a
  // carried start that fails is solved again from the solver's own.
  void solve_density(int& lerr, ErrorText& lherr) {
    const double before = d_;
    if (carry_ && d_ > 0.0) {
      TPRHO(t_, p_, z_, kph_, 1, d_, lerr, lherr);
      if (lerr == 0) return;
      d_ = before;
    }
    carry_ = false;
    TPRHO(t_, p_, z_, kph_, 0, d_, lerr, lherr);
    carry_ = lerr == 0 && kph_ != 0 && d_ > 0.0;
    if (lerr == 203 && rules_.retry_above_critical && p_ > pc_) {
      d_ = before;
      TPRHO(t_, p_, z_, kph_, 1, d_, lerr, lherr);
    }
  }

  // The saturation state of the caller's side at the given pressure.
  void saturation_state(int& lerr, ErrorText& lherr) {
    double dl = 0.0, dv = 0.0;
    std::array<double, kMaxComponents> xl{}, xv{};
    // SATP knows the sides only as 1 and 2.
    const int side = std::abs(kph_);
    saturation::satp_with_sublimation(p_, z_, side, t_, dl, dv, xl.data(), xv.data(), lerr, lherr);
    if (lerr == 0) d_ = side == 2 ? dv : dl;
  }

  bool fail_density(const ErrorText& inner) {
    report(247,
           "[" + letters(code_) +
               "FLSH error 247] density iteration for single-phase state did not converge:  " +
               head(inner, 172),
           ierr_, herr_);
    return false;
  }

  // The density at the current temperature and the given entropy; false (with the iterate
  // moved) when that solve fails.
  bool entropy_state() {
    t_ = std::max(current(), 1e-12);
    double lo = dmin_, hi = dmax_;
    if (t_ < tc_) narrow_density_bounds(lo, hi);
    double ti = 0.0, pi = 0.0;
    int lerr = 0;
    ErrorText scratch;
    rules_.density_solve(t_, a_, z_, 0, FixedText<2>("TS"), lo, hi, ti, pi, d_, lerr, scratch);
    if (lerr <= 0) return true;
    if (rules_.reduce_first_step_on_failure && step_index_ == 2 && failures_ == 0) {
      first_step_ /= 100.0;
      x_[2] = first_iterate_ + first_step_;
    } else {
      current() *= 1.01;
      if (rules_.reduce_first_step_on_failure && failures_ > 10) current() *= 1.1;
    }
    ++failures_;
    return false;
  }

  void narrow_density_bounds(double& lo, double& hi) {
    const int side = a_ > critical_entropy_ ? 2 : 1;
    double psat = 0.0, dl = 0.0, dv = 0.0;
    std::array<double, kMaxComponents> xl{}, xv{};
    int lerr = 0;
    ErrorText lherr;
    saturation::satt_with_sublimation(t_, z_, side, psat, dl, dv, xl.data(), xv.data(), lerr,
                                      lherr);
    // Without a saturation state the caller's bounds stand.
    if (lerr > 0) return;
    if (rules_.bounds_from_saturated_entropies) {
      double sl = 0.0, sv = 0.0;
      ENTROPY_TDX(t_, dl, z_, sl);
      ENTROPY_TDX(t_, dv, z_, sv);
      if (a_ < sl) lo = dl;
      if (a_ > sv) hi = dv;
    } else if (a_ < critical_entropy_) {
      lo = dl;
    } else if (a_ > critical_entropy_) {
      hi = dv;
    }
  }

  void keep_bracket(double residual) {
    if (forget_same_sign_) {
      (residual < 0.0 ? f_minus_ : f_plus_) = kNoResidual;
      forget_same_sign_ = false;
    }
    const double x = current();
    if (!regula_falsi_) {
      if (residual < 0.0 && std::abs(residual) < std::abs(f_minus_)) {
        x_minus_ = x;
        f_minus_ = residual;
        has_minus_ = true;
      } else if (residual >= 0.0 && std::abs(residual) < std::abs(f_plus_)) {
        x_plus_ = x;
        f_plus_ = residual;
        has_plus_ = true;
      }
    } else if (residual > 0.0) {
      x_plus_ = x;
      f_plus_ = residual;
      x_[1] = x_minus_;
      f_[1] = f_minus_;
    } else {
      x_minus_ = x;
      f_minus_ = residual;
      x_[1] = x_plus_;
      f_[1] = f_plus_;
    }
  }

  // The Newton step from the first temperature by the heat capacity of the second property.
  void first_temperature_step() {
    double p = 0.0, e = 0.0, h = 0.0, s = 0.0, cv = 0.0, cp = 0.0, w = 0.0, hjt = 0.0;
    PROPERTIES_TDX(x_[1], d_, z_, p, e, h, s, cv, cp, w, hjt);
    double step = f_[1] / (code_[1] == 'H' ? cp : cv);
    const double least = 5e-4 * x_[1];
    if (std::abs(step) < least) step = std::copysign(least, step);
    if (rules_.cap_first_step && std::abs(step) > 1.0) step = std::copysign(1.0, step);
    first_step_ = step;
    first_iterate_ = x_[1];
    x_[2] = x_[1] + step;
  }

  // The secant proposal, held inside a known bracket; false when the call has ended.
  bool next_proposal() {
    double proposal = 0.0;
    if (std::abs(f_[2] - f_[1]) > 1e-12)
      proposal = x_[2] - (x_[2] - x_[1]) * f_[2] / (f_[2] - f_[1]);
    else
      proposal = x_[2] + 0.5 * (x_[2] - x_[1]);

    const double slack = iteration_ <= 100 ? 1.01 : 1.0;
    if (iteration_ == 150) tolerance_ *= rules_.tolerance_factor_150;
    if (iteration_ == 180) tolerance_ *= rules_.tolerance_factor_180;

    if (has_plus_ && has_minus_ &&
        (proposal > slack * std::max(x_plus_, x_minus_) ||
         proposal < std::min(x_plus_, x_minus_) / slack)) {
      regula_falsi_ = true;
      proposal = x_plus_ - (x_plus_ - x_minus_) * f_plus_ / (f_plus_ - f_minus_);
    }

    if (branch_ == Branch::temperature_first && (d_ < 0.98 * dmin_ || d_ > 1.02 * dmax_)) {
      if (std::abs(proposal) > 1e5) {
        fail_to_converge();
        return false;
      }
      if (x_[1] != x_[2]) {
        if (d_ < dmin_) proposal = 0.5 * (dmin_ + std::max(x_[1], x_[2]));
        if (d_ > dmax_) proposal = 0.5 * (dmax_ + std::min(x_[1], x_[2]));
      }
    }

    if (!regula_falsi_) {
      x_[1] = x_[2];
      f_[1] = f_[2];
    }
    x_[2] = proposal;
    return true;
  }

  void limit_temperature_step() {
    const double limit = 0.25 * x_[1];
    if (std::abs(x_[2] - x_[1]) > std::abs(limit))
      x_[2] = x_[1] + std::copysign(limit, x_[2] - x_[1]);
  }

  void fail_to_converge() {
    const std::string what = temperature_iterated() ? "T, deltaT =" : "D, deltaD =";
    const std::string unit = temperature_iterated() ? " K." : " mol/L.";
    report(248,
           "[" + letters(code_) + "FLSH error 248] single-phase iteration did not converge, " +
               what + g12_5(x_[step_index_]) + g12_5(f_[step_index_]) + unit,
           ierr_, herr_);
  }

  const SchemeRules& rules_;
  double a_, b_;
  const double* z_;
  int kph_;
  FixedText<2> code_;
  double dmin_, dmax_;
  double& t_;
  double& p_;
  double& d_;
  int& ierr_;
  ErrorText& herr_;

  Branch branch_ = Branch::temperature_first;
  PropertyFunction property_ = nullptr;
  double tc_ = 0.0, pc_ = 0.0, dc_ = 0.0;
  double critical_entropy_ = 0.0;

  // Iteration state; index 0 of x_ and f_ is not used, as the step index counts from 1.
  std::array<double, 3> x_{};
  std::array<double, 3> f_{};
  double x_plus_ = 0.0, f_plus_ = kNoResidual;
  double x_minus_ = 0.0, f_minus_ = kNoResidual;
  bool has_plus_ = false, has_minus_ = false;
  bool regula_falsi_ = false;
  bool forget_same_sign_ = false;
  double tolerance_ = 1e-8;
  std::size_t step_index_ = 1;
  int iteration_ = 0;
  int failures_ = 0;
  bool carry_ = false;  // d_ is a density this call solved, a start for the next solve
  double first_step_ = 0.0, first_iterate_ = 0.0;
  double last_value_ = 0.0;
};

const SchemeRules kOuterRules{
    .cap_first_step = true,
    .tolerance_factor_150 = 100.0,
    .tolerance_factor_180 = 10.0,
    .jump_from_stalled_liquid = false,
    .retry_above_critical = true,
    .saturation_at_80 = true,
    .saturation_fallback = true,
    .bounds_from_saturated_entropies = true,
    .reduce_first_step_on_failure = true,
    .density_solve = SINGLE_PHASE_FLASH_INNER,
};

const SchemeRules kInnerRules{
    .cap_first_step = false,
    .tolerance_factor_150 = 2.0,
    .tolerance_factor_180 = 1.0,
    .jump_from_stalled_liquid = true,
    .retry_above_critical = false,
    .saturation_at_80 = false,
    .saturation_fallback = false,
    .bounds_from_saturated_entropies = false,
    .reduce_first_step_on_failure = false,
    .density_solve = SINGLE_PHASE_FLASH,
};

// The property of the second letter and its temperature derivative at constant density.
void property_and_slope(char letter, double t, double d, const double* z, double& value,
                        double& slope) {
  double dpdt = 0.0, cv = 0.0, cp = 0.0;
  switch (letter) {
    case 'P':
      PRESSURE_TDX(t, d, z, value);
      DP_DT_TDX(t, d, z, slope);
      break;
    case 'H':
      ENTHALPY_TDX(t, d, z, value);
      HEAT_CAPACITIES_TDX(t, d, z, cv, cp);
      DP_DT_TDX(t, d, z, dpdt);
      slope = cv + dpdt / d;
      break;
    case 'E':
      INTERNAL_ENERGY_TDX(t, d, z, value);
      HEAT_CAPACITIES_TDX(t, d, z, cv, cp);
      slope = cv;
      break;
    default:
      ENTROPY_TDX(t, d, z, value);
      HEAT_CAPACITIES_TDX(t, d, z, cv, cp);
      slope = cv / t;
      break;
  }
}

}  // namespace

namespace {

// The pair, the density bounds and the start temperature, finite; the iteration tests the
// rest.
bool single_phase_inputs(std::string_view routine, double a, double b, const double* z,
                         const FixedText<2>& code, double dmin, double dmax, double t, int& ierr,
                         ErrorText& herr) {
  return checks::accept(routine,
                        {finite_value(code[0], a, 1), finite_value(code[1], b, 1),
                         checks::number("lower density bound", "Dmin", dmin, 1),
                         checks::number("upper density bound", "Dmax", dmax, 1),
                         checks::temperature(t, 1, checks::Need::finite)},
                        z, 1, ierr, herr);
}

void temperature_at_density(double d, double value, const double* z, const FixedText<2>& code,
                            double& t, double& p, int& ierr, ErrorText& herr);

void check_single_phase(std::string_view routine, double t, double p, double d, int& ierr,
                        ErrorText& herr) {
  checks::physical(routine, 248,
                   {checks::temperature(t), checks::pressure(p, 0, checks::Need::finite),
                    checks::density(d)},
                   ierr, herr);
}

}  // namespace

void SINGLE_PHASE_FLASH(double a, double b, const double* z, int kph, const FixedText<2>& code,
                        double dmin, double dmax, double& t, double& p, double& d, int& ierr,
                        ErrorText& herr) {
  if (!single_phase_inputs("SINGLE_PHASE_FLASH", a, b, z, code, dmin, dmax, t, ierr, herr))
    return;
  SinglePhaseIteration(kOuterRules, a, b, z, kph, code, dmin, dmax, t, p, d, ierr, herr).run();
  check_single_phase("SINGLE_PHASE_FLASH", t, p, d, ierr, herr);
}

void SINGLE_PHASE_FLASH_INNER(double a, double b, const double* z, int kph,
                              const FixedText<2>& code, double dmin, double dmax, double& t,
                              double& p, double& d, int& ierr, ErrorText& herr) {
  if (!single_phase_inputs("SINGLE_PHASE_FLASH_INNER", a, b, z, code, dmin, dmax, t, ierr, herr))
    return;
  SinglePhaseIteration(kInnerRules, a, b, z, kph, code, dmin, dmax, t, p, d, ierr, herr).run();
  check_single_phase("SINGLE_PHASE_FLASH_INNER", t, p, d, ierr, herr);
}

namespace {

constexpr int kMaxPairSteps = 20;
// The iteration ends where the error left after a step, step^3 / previous^2 while the steps
// converge quadratically, is below kPairErrorLeft of T and of D, for a step no longer than
// kPairStepTolerance; near rounding the steps stop shrinking, so a step at the floor ends it
// too.
constexpr double kPairStepTolerance = 1e-6;
constexpr double kPairErrorLeft = 1e-12;
constexpr double kPairStepFloor = 1e-10;
// The rounding of the saturation state the side is measured from.
constexpr double kSideSlack = 1e-9;
// Below this density (mol/L) the temperature iteration answers.
constexpr double kLeastCarriedDensity = 1e-7;

// The residuals of p and of the given value at (t, d) and the Newton step that removes both;
// false where the model has no reduced derivatives or the state is not mechanically stable.
bool pair_step(double p, double b, char letter, const double* z, double t, double d,
               double& dt, double& dd) {
  const frame::State s = frame::begin(t, d, z);
  if (frame::closed_forms(s)) return false;
  const frame::Offsets off = frame::offsets(s);
  const frame::Derivatives a =
      frame::residual(s, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 2}, {2, 0}});
  const frame::Derivatives i =
      frame::ideal(s, {{0, 0}, {1, 0}, {2, 0}}, frame::floor_at_1e40(d));
  const double y = frame::y_factor(a);
  if (!(y > 0.0)) return false;
  const double rt = s.r * t;
  const double pd = rt * y;                          // (dP/dD)_T
  const double pt = s.r * d * frame::v_factor(a);    // (dP/dT)_D
  const double cv = frame::isochoric_heat_capacity(s, a, i);
  const double fp = frame::pressure(s, a) - p;
  double fv = 0.0, vt = 0.0, vd = 0.0;
  const double e = frame::internal_energy(s, a, i, off);
  switch (letter) {
    case 'H':
      fv = frame::enthalpy(s, a, e) - b;
      vt = cv + pt / d;
      vd = rt * (a(0, 1) + a(0, 2) + a(1, 1)) / d;
      break;
    case 'S':
      fv = frame::entropy(s, a, i, off) - b;
      vt = cv / t;
      vd = -pt / (d * d);
      break;
    case 'E':
      fv = e - b;
      vt = cv;
      vd = rt * a(1, 1) / d;
      break;
    default:
      return false;
  }
  const double det = pt * vd - pd * vt;
  if (!(std::abs(det) > 0.0) || !std::isfinite(det)) return false;
  dt = (pd * fv - vd * fp) / det;
  dd = (vt * fp - pt * fv) / det;
  return std::isfinite(dt) && std::isfinite(dd);
}

bool on_side(const SaturationSide& side, double t, double d) {
  if (side.kph == 2) return t >= side.t * (1.0 - kSideSlack) && d <= side.d * (1.0 + kSideSlack);
  return t <= side.t * (1.0 + kSideSlack) && d >= side.d * (1.0 - kSideSlack);
}

}  // namespace

bool PRESSURE_VALUE_NEWTON(double p, double b, char letter, const double* z,
                           const SaturationSide& side, double& t, double& d) {
  if (side.kph != 1 && side.kph != 2) return false;
  if (!(p > 0.0) || !std::isfinite(b) || !(t > 0.0) || !(d > kLeastCarriedDensity) ||
      !std::isfinite(t) || !std::isfinite(d))
    return false;
  double tn = t, dn = d;
  double last_step = 0.0;
  for (int n = 0; n < kMaxPairSteps; ++n) {
    double dt = 0.0, dd = 0.0;
    if (!pair_step(p, b, letter, z, tn, dn, dt, dd)) return false;
    const double step = std::max(std::abs(dt) / tn, std::abs(dd) / dn);
    const bool converged = step <= kPairStepFloor ||
                           (n > 0 && step <= kPairStepTolerance &&
                            step * step * step <= kPairErrorLeft * last_step * last_step);
    last_step = step;
    // Far steps are shortened to a quarter of T and half of D, in the same direction.
    double scale = 1.0;
    if (std::abs(dt) > 0.25 * tn) scale = 0.25 * tn / std::abs(dt);
    if (std::abs(dd) * scale > 0.5 * dn) scale = 0.5 * dn / std::abs(dd);
    tn += scale * dt;
    dn += scale * dd;
    if (!(dn > kLeastCarriedDensity)) return false;
    if (converged) {
      if (!on_side(side, tn, dn)) return false;
      t = tn;
      d = dn;
      return true;
    }
  }
  return false;
}

void TEMPERATURE_AT_DENSITY(double d, double value, const double* z, const FixedText<2>& code,
                            double& t, double& p, int& ierr, ErrorText& herr) {
  if (!checks::accept("TEMPERATURE_AT_DENSITY",
                      {finite_value('D', d, 1), finite_value(code[1], value, 1)}, z, 1, ierr,
                      herr))
    return;
  temperature_at_density(d, value, z, code, t, p, ierr, herr);
  checks::physical("TEMPERATURE_AT_DENSITY", 203,
                   {checks::temperature(t), checks::pressure(p, 0, checks::Need::finite)}, ierr,
                   herr);
}

namespace {

void temperature_at_density(double d, double value, const double* z, const FixedText<2>& code,
                            double& t, double& p, int& ierr, ErrorText& herr) {
  p = value;
  ierr = 0;
  herr.blank();
  SET_MIXTURE_GAS_CONSTANT(z);
  const char letter = code[1];
  if (letter != 'P' && letter != 'H' && letter != 'E' && letter != 'S') {
    report_illegal_code(code, "FL1", ierr, herr);
    return;
  }
  // A pressure fixes no temperature at zero density (P = R T D has no root there).
  if (letter == 'P' && !(d > 0.0)) {
    report(2, "[" + letters(code) + "FL1 error 2] density must be positive for a pressure input",
           ierr, herr);
    t = 0.0;
    return;
  }
  if (letter == 'P' && value < 1e-14) {
    t = value / (current_gas_constant.r * d);
    return;
  }
  double tc = 0.0, pc = 0.0, dc = 0.0;
  int cerr = 0;
  ErrorText cherr;
  CRITICAL_PARAMETERS(z, tc, pc, dc, cerr, cherr);
  if (cerr > 0) {
    report(200, "[TPRHO error 200] " + head(cherr, 236), ierr, herr);
    return;
  }
  t = letter == 'P' && value > 100.0 * pc ? 2.0 * tc : tc;
  for (int step = 1; step <= kMaxNewtonSteps; ++step) {
    double current = 0.0, slope = 0.0;
    property_and_slope(letter, t, d, z, current, slope);
    const double residual = value - current;
    double next = t + residual / slope;
    if (next <= 0.0) next = 0.5 * tc;
    const bool converged = relative_size(residual, value) < 1e-6;
    t = next;
    if (converged) {
      PRESSURE_TDX(t, d, z, p);
      return;
    }
  }
  std::string text = "[" + letters(code) + "FL1 error 203] iteration has not converged for rho =" +
                     g12_5(d) + " mol/L, T (last guess) = " + g12_5(t) + " K, x (mol frac) =";
  const int shown = std::min(5, std::clamp(component_selection.nc, 0, kMaxComponents));
  for (int i = 0; i < shown; ++i) text += fortran::format_f(z[i], 8, 5);
  report(203, text.substr(0, 254), ierr, herr);
  t = 0.0;
}

}  // namespace

}  // namespace vapron
