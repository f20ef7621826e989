// Cross-flow exchanger model: the refrigerant path is cut into zones at the cycle's state
// points, each zone takes a share of the area, and the HTF crosses all zones side by side from
// its inlet temperature. The shares are searched until every zone needs exactly its share of
// the total conductance.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "cycle/api.h"
#include "cycle/exchanger_zones.h"
#include "cycle/records.h"
#include "platform/console.h"
#include "platform/fortran_format.h"
#include "platform/saved_state.h"
#include "platform/thread_state.h"
#include "properties/api.h"

namespace vapron {
namespace {

namespace ez = exchanger_zones;

// Also the smallest capacity that shortfalls are divided by, and the mean difference below which
// DTCR5 reports a vapour zone as taking the whole area.
constexpr double kTiny = 1e-6;          // one constant for every "equal temperatures" test
constexpr double kPinchMargin = 0.045;  // HTF outlet kept this far from the limit
// Negative on purpose of the tests that read it: a stop during the first pass then counts as a
// failed zone, and the first pass's change from it is far above an ordinary tolerance, so a second
// pass follows.
constexpr double kNoPass = -999.0;      // glide-zone value before a pass completes
// Has to stay 2 to the power kRefinementPasses, as each pass doubles the segments. The nodes then
// number 2 + (1 + 2 + ... + 128) = 257, which is kMaxNodes; raising the pass count alone would
// write past the arrays.
constexpr int kMaxSegments = 256;       // eight halvings
constexpr int kMaxNodes = kMaxSegments + 1;
constexpr int kRefinementPasses = 8;

// Zone k, counted from 1, sits at index k - 1 in the share arrays. The capacity rate is the
// enthalpy change per degree of HTF, and a zone with share x gets x times that rate.
struct HxSegmentModelState {
  ez::ExchangerZones zones;
  double htf_capacity_rate = 0.0;
  std::array<double, 3> area_fraction{};
  std::array<double, 3> area_fraction_floor{};
};

// One zone pass's results; the Newton perturbations get their own so the unperturbed pass
// stays the model's answer.
struct ZonePassResult {
  // The share of the total conductance each zone turned out to need. It is written only when the
  // whole pass succeeds, so after a failure it still holds what the caller put there.
  std::array<double, 3> implied_fraction{};
  std::array<double, 3> zone_mean_difference{};
  // Positive after a successful pass; after a failed one it is the duty-weighted sum of the
  // shortfalls, zero or negative, which tells a caller how far off the zone is.
  double mean_difference = 0.0;
  bool any_failed = false;
};

// The bracket keeps the latest x on each side of the root, a residual of exactly zero counting as
// positive. The previous point feeds the secant formula and is first written at the end of
// iteration 1.
struct SecantStepState {
  double x_previous = 0.0;
  double f_previous = 0.0;
  double x_positive = 0.0;
  double x_negative = 0.0;
  bool have_positive = false;
  bool have_negative = false;
};

// 1-based nodes and segments of one gliding zone; slot 0 unused, next_node 0 ends the list.
struct SegmentArrays {
  // Nodes are numbered in the order they are created, so their order along the path is known only
  // through next_node. Segments, in contrast, are renumbered along the path in each pass.
  std::array<double, kMaxNodes + 1> node_enthalpy{};
  std::array<double, kMaxNodes + 1> node_pressure{};
  std::array<double, kMaxNodes + 1> node_temperature{};
  std::array<int, kMaxNodes + 1> next_node{};
  std::array<int, kMaxNodes + 1> next_node_new{};
  std::array<double, kMaxSegments + 1> segment_area_fraction{};
  std::array<double, kMaxSegments + 1> segment_area_fraction_previous{};
  std::array<double, kMaxSegments + 1> segment_start_temperature{};
  std::array<double, kMaxSegments + 1> segment_end_temperature{};
  std::array<double, kMaxSegments + 1> segment_mean_difference{};
  std::array<double, kMaxSegments + 1> segment_conductance{};
};

// Working values of one DTCR5 call: every call fills them before it reads them.
VAPRON_LOCAL_TLS thread_local HxSegmentModelState model;
VAPRON_LOCAL_TLS thread_local SegmentArrays segments;
// What a secant step leaves for the next iteration of its search.
VAPRON_LOCAL_TLS constinit thread_local SavedState<SecantStepState> secant;

std::size_t ix(int i) { return static_cast<std::size_t>(i); }

// The line is dropped silently when the run's log is not open, as LOG_ERROR_LINE returns at once
// then.
void log_model_error(int ierr, const std::string& text) {
  ErrorText herr;
  herr.assign("[DTCR5 error " + std::to_string(ierr) + "] " + text);
  ERROR_MESSAGE_TIDY(ierr, herr);
  LOG_ERROR_LINE(ierr, herr.view());
}

// A zone or segment between refrigerant end temperatures t_a, t_b whose HTF leaves at
// t_htf_out: the corrected difference while the outlet keeps its margin from the limit, else
// the (negative) amount by which it overshoots.
double closed_form_difference(double t_a, double t_b, double t_in, double t_htf_out, bool hot) {
  // With a hot refrigerant and a limit of 40, an outlet of 39.9 is within 39.955 and gets the
  // corrected mean difference; an outlet of 40.1 returns 39.955 - 40.1 = -0.145. The negative sign
  // is what the callers take as failure.
  const double limit = CROSSFLOW_LIMIT_TEMPERATURE(t_a, t_b, t_in, hot ? kCycleTrue : 0);
  if (hot) {
    if (t_htf_out <= limit - kPinchMargin)
      return CROSSFLOW_MEAN_DIFFERENCE(t_a, t_b, t_htf_out, t_in);
    return (limit - kPinchMargin) - t_htf_out;
  }
  if (t_htf_out >= limit + kPinchMargin)
    return CROSSFLOW_MEAN_DIFFERENCE(t_in, t_htf_out, t_a, t_b);
  return t_htf_out - (limit + kPinchMargin);
}

// HTF outlet of a piece of area share `share` carrying enthalpy change dh; a piece without
// area cannot carry any duty, and its shortfall is the HTF change at full capacity.
bool piece_difference(double dh, double capacity, double share, double t_a, double t_b, double t_in,
                      bool hot, double& difference) {
  // Written as negated comparisons so that a NaN share or capacity also ends here.
  if (!(share > 0.0) || !(capacity > 0.0)) {
    difference = -std::fabs(dh) / std::max(capacity, kTiny);
    return false;
  }
  // The outlet follows from the heat balance, and the sign of dh sets its direction: condensing
  // with dh = -50, capacity 10, share 0.5 and an inlet of 20 gives 20 + 50 / 5 = 30.
  difference = closed_form_difference(t_a, t_b, t_in, t_in - dh / (share * capacity), hot);
  if (!std::isfinite(difference)) difference = -std::fabs(dh) / capacity;
  // A difference of exactly zero counts as a failure too, because the callers divide dh by it.
  return difference > 0.0;
}

// Only reports the failure; the glide zone goes on with whatever temperature the flash returned.
void log_flash_failure(int ierr, ErrorText& herr) {
  ERROR_MESSAGE_TIDY(ierr, herr);
  LOG_ERROR_LINE(ierr, herr.view());
}

// Zones first_zone..last_zone at the area shares x.
void CROSSFLOW_ZONE_PASS(const double* composition, double refinement_tolerance, double t_in,
                         const std::array<double, 3>& x, ZonePassResult& r) {
  const ez::ExchangerZones& z = model.zones;
  r.any_failed = false;
  std::array<double, 3> conductance{};
  double conductance_sum = 0.0;
  double inverse_sum = 0.0;
  double shortfall = 0.0;
  for (int k = z.first_zone; k <= z.last_zone; ++k) {
    const std::size_t kk = ix(k - 1);
    const double dh = z.enthalpy_change[kk];
    const double t_a = z.temperature[kk];
    const double t_b = z.temperature[kk + 1];
    // The two-phase zone is the second one in a condenser, after the vapour zone, and the first
    // one in an evaporator.
    const bool two_phase = z.condenser ? k == 2 : k == 1;
    double& lk = r.zone_mean_difference[kk];
    bool ok = false;
    // Below 0.01 of glide the end temperatures describe the zone well enough for the closed form.
    // A zone without area takes that branch as well, where piece_difference turns it into a
    // shortfall.
    if (two_phase && std::fabs(t_a - t_b) >= 0.01 && x[kk] > 0.0) {
      std::int32_t failed = 0;
      CROSSFLOW_GLIDE_ZONE(composition, z.enthalpy[kk], z.pressure[kk], t_a, z.enthalpy[kk + 1],
                           z.pressure[kk + 1], t_b, t_in, model.htf_capacity_rate * x[kk], lk,
                           failed, refinement_tolerance);
      ok = failed == 0 && lk > 0.0;
    } else {
      ok = piece_difference(dh, model.htf_capacity_rate, x[kk], t_a, t_b, t_in, z.condenser, lk);
    }
    if (!ok) r.any_failed = true;
    // Failed zones do not end the loop, so the shortfall covers all of them: a difference of -2 in
    // a zone with 0.3 of the duty adds -0.6.
    shortfall += std::min(lk, 0.0) * z.duty_fraction[kk];
    if (ok) {
      // The conductance carries the sign of dh, negative in a condenser, and the sign cancels in
      // the ratio below. Changes of -20 and -60 at a difference of 10 give -2 and -6, hence shares
      // of 0.25 and 0.75.
      conductance[kk] = dh / lk;
      conductance_sum += conductance[kk];
      inverse_sum += z.duty_fraction[kk] / lk;
    }
  }
  if (!r.any_failed && (conductance_sum == 0.0 || !std::isfinite(conductance_sum) ||
                        !(inverse_sum > 0.0) || !std::isfinite(inverse_sum))) {
    // Zones of opposite duty: no share of the conductance can be formed.
    r.any_failed = true;
  }
  if (r.any_failed) {
    r.mean_difference = shortfall;
    return;
  }
  // The zones' differences combine as a duty-weighted harmonic mean, because conductances add up:
  // 0.25 of the duty at 5 and 0.75 at 15 give 1 / (0.05 + 0.05) = 10.
  r.mean_difference = 1.0 / inverse_sum;
  for (int k = z.first_zone; k <= z.last_zone; ++k) {
    r.implied_fraction[ix(k - 1)] = conductance[ix(k - 1)] / conductance_sum;
  }
}

// Secant search on the two-phase share; the single-phase share follows as the rest.
void two_zone_iteration(const double* composition, double tol_refine, double t_in,
                        ZonePassResult& pass, std::int32_t& finished) {
  const ez::ExchangerZones& z = model.zones;
  auto& x = model.area_fraction;
  const auto& floor = model.area_fraction_floor;
  const std::size_t tp = z.condenser ? 1 : 0;  // two-phase zone
  const std::size_t sp = z.condenser ? 0 : 1;  // single-phase zone
  const double start_share = x[tp];
  constexpr double kTol = 0.001;
  double step = 0.0, lo = 0.5, hi = 1.0;
  for (int it = 1; it <= 30; ++it) {
    CROSSFLOW_ZONE_PASS(composition, tol_refine, t_in, x, pass);
    // The failed pass stays in the result, so its shortfall becomes the model's mean difference.
    if (pass.any_failed) return;
    finished = 0;
    bool settled = true;
    int pinned = 0;
    std::int32_t closed = 0;
    for (int k = z.first_zone; k <= z.last_zone; ++k) {
      const std::size_t kk = ix(k - 1);
      const double y = pass.implied_fraction[kk];
      // The single-phase zone is at its floor and the pass asks for still less area. It cannot
      // shrink further without its HTF leaving beyond the limit, so the search may end here.
      if (kk == sp && std::fabs(x[kk] - floor[kk]) < kTol && x[kk] > y) ++pinned;
      if (std::fabs(x[kk] - y) > kTol) settled = false;
      if (kk == tp) {
        if (it == 1) {
          // The opening step covers 0.3 of the gap: a share of 0.9 with an implied 0.8 gives a
          // step of -0.03, and the next share is 0.87.
          step = 0.3 * (y - x[kk]);
          // Both cases give the two-phase share that remains when the single-phase zone is at its
          // floor, which is the most it may take.
          hi = z.condenser ? 1.0 - floor[0] : start_share;
        }
        double next = x[kk];
        // The residual is share minus implied share. next is preset to the current share because
        // the step routine leaves it alone when the residual has stopped changing.
        BRACKETED_SECANT_STEP(it, step, lo, hi, x[kk], x[kk] - y, kTol, next, closed);
        x[tp] = next;
        x[sp] = 1.0 - next;
      }
    }
    const int single_zones = z.last_zone - 1;  // last point minus first point minus one
    if (closed != 0 || (pinned > 0 && pinned == single_zones)) finished = kCycleTrue;
    // A single zone leaves on the first iteration, since its implied share of its own conductance
    // is 1 and it started with the whole area.
    if (settled || finished != 0) return;
    // Raising the single-phase share to its floor has to come before the two-phase share is formed
    // from it, so that the two still sum to 1.
    x[sp] = std::max(x[sp], floor[sp]);
    x[tp] = 1.0 - x[sp];
  }
}

// Newton search on the shares of the two-phase and liquid zones of a condenser; returns the
// liquid share, or 0 when a zone failed.
double three_zone_iteration(const double* composition, double tol_refine, double t_in,
                            ZonePassResult& pass) {
  auto& x = model.area_fraction;
  constexpr double kDelta = 0.02500000037252903;
  constexpr double kConverged = 0.009999999776482582;
  constexpr int kStepHalvings = 12;
  CROSSFLOW_ZONE_PASS(composition, tol_refine, t_in, x, pass);
  if (pass.any_failed) return 0.0;
  double r2 = 0.0, r3 = 0.0;
  for (int it = 1; it <= 70; ++it) {
    // Implied minus assumed share, zero at the solution. The vapour zone has no residual of its
    // own: its share is the rest.
    r2 = pass.implied_fraction[1] - x[1];
    r3 = pass.implied_fraction[2] - x[2];
    // A failed perturbed pass leaves the unperturbed shares in place.
    ZonePassResult p2 = pass, p3 = pass;
    std::array<double, 3> xp = x;
    // Forward differences: one share is raised by kDelta while the others stay. If that pass
    // fails, p2 keeps the unperturbed implied shares, so j11 becomes -1 and j21 becomes 0; with
    // both perturbed passes failed, the step is simply d2 = r2 and d3 = r3, which moves the shares
    // to the implied ones.
    xp[1] += kDelta;
    CROSSFLOW_ZONE_PASS(composition, tol_refine, t_in, xp, p2);
    const double j11 = (p2.implied_fraction[1] - xp[1] - r2) / kDelta;
    const double j21 = (p2.implied_fraction[2] - xp[2] - r3) / kDelta;
    xp = x;
    xp[2] += kDelta;
    CROSSFLOW_ZONE_PASS(composition, tol_refine, t_in, xp, p3);
    const double j12 = (p3.implied_fraction[1] - xp[1] - r2) / kDelta;
    const double j22 = (p3.implied_fraction[2] - xp[2] - r3) / kDelta;
    const double det = j11 * j22 - j12 * j21;
    if (!std::isfinite(j11) || !std::isfinite(j12) || !std::isfinite(j21) || !std::isfinite(j22) ||
        det == 0.0 || !std::isfinite(det)) {
      log_model_error(3,
                      "the area shares' Newton step has a zero or non-finite derivative; "
                      "the shares did not converge");
      // The pass still belongs to these shares, as the perturbed passes wrote to their own
      // results.
      return x[2];
    }
    // Cramer's rule for the 2 by 2 system in which the Jacobian times (d2, d3) equals (-r2, -r3).
    const double d3 = (j21 * r2 - j11 * r3) / det;
    const double d2 = (j12 * r3 - j22 * r2) / det;
    // Decided from the step and residuals before the step is taken. The step is still applied
    // below, so the shares returned include it.
    const bool converged = (std::fabs(d2) < kConverged * std::fabs(x[1]) &&
                            std::fabs(d3) < kConverged * std::fabs(x[2])) ||
                           (std::fabs(r2) < kConverged && std::fabs(r3) < kConverged);
    // A full step can carry a zone past its limit while a solution still lies inside the
    // limits, and near them the shares swing from one side to the other; halve the step until
    // every zone carries its duty and the residuals shrink. Only a step that fails even when
    // small ends the iteration on a failed zone.
    const std::array<double, 3> from = x;
    const double residual = std::max(std::fabs(r2), std::fabs(r3));
    std::array<double, 3> fallback{};
    ZonePassResult fallback_pass;
    bool have_fallback = false;
    double scale = 1.0;
    // Thirteen tries at most, from the full step down to 1/4096 of it.
    for (int halving = 0; halving <= kStepHalvings; ++halving, scale *= 0.5) {
      x[1] = from[1] + scale * d2;
      x[2] = from[2] + scale * d3;
      x[0] = 1.0 - x[1] - x[2];
      // The answer is the pass at the shares returned, not the last perturbed one.
      CROSSFLOW_ZONE_PASS(composition, tol_refine, t_in, x, pass);
      if (pass.any_failed) continue;
      if (std::max(std::fabs(pass.implied_fraction[1] - x[1]),
                   std::fabs(pass.implied_fraction[2] - x[2])) < residual) {
        // Clears any earlier fallback, which would otherwise overwrite the accepted shares and
        // pass after the loop.
        have_fallback = false;
        break;
      }
      // Keeps the first, and so the largest, step on which all zones carry their duty although the
      // residual did not shrink. It is used when no smaller step does better.
      if (!have_fallback) {
        fallback = x;
        fallback_pass = pass;
        have_fallback = true;
      }
    }
    if (have_fallback) {
      x = fallback;
      pass = fallback_pass;
    }
    // Still failed here means that no tried step let all zones carry their duty.
    if (pass.any_failed) return 0.0;
    if (converged) return x[2];
  }
  // Running out of iterations is reported on the console only; the last shares and their pass are
  // still returned. The residuals printed are those from before the last step.
  platform::console_write_line("DTCR5, NR DID NOT CONV.-ERR.=" + fortran::g14_7(r2) +
                               fortran::g14_7(r3));
  return x[2];
}

// Start shares and their floors: each single-phase zone gets the share at which its HTF
// leaves just inside its limit; the two-phase zone the rest.
void start_shares(double t_in) {
  const ez::ExchangerZones& z = model.zones;
  auto& x = model.area_fraction;
  auto& floor = model.area_fraction_floor;
  x = {};
  floor = {};
  // The share is the duty divided by the temperature change the HTF may make and by its capacity
  // rate: a duty of 10, an allowed change of 20 and a rate of 2 give 0.25. An inlet with no room
  // to the refrigerant makes the margin negative, and the resulting negative share fails in the
  // first zone pass.
  const auto single_share = [&](int k) {
    const std::size_t kk = ix(k - 1);
    const bool hot = z.condenser;
    const double limit = CROSSFLOW_LIMIT_TEMPERATURE(z.temperature[kk], z.temperature[kk + 1], t_in,
                                                     hot ? kCycleTrue : 0);
    const double margin = hot ? limit - kPinchMargin - t_in : t_in - limit - kPinchMargin;
    const double share =
        (hot ? -z.enthalpy_change[kk] : z.enthalpy_change[kk]) / margin / model.htf_capacity_rate;
    // A zero margin makes the quotient infinite or NaN; a share of 0 is then reported by the zone
    // pass as a piece without area.
    return std::isfinite(share) ? share : 0.0;
  };
  if (z.condenser) {
    double remainder = 1.0;
    for (int k = z.first_zone; k <= z.last_zone; ++k) {
      if (k == 2) continue;
      floor[ix(k - 1)] = x[ix(k - 1)] = single_share(k);
      remainder -= x[ix(k - 1)];
    }
    x[1] = remainder;
    floor[1] = 1.0;
  } else {
    if (z.zone_count >= 2) floor[1] = x[1] = single_share(2);
    x[0] = 1.0 - x[1];
    floor[0] = 1.0;
  }
}

}  // namespace

// One step of a search for f(x) = 0, whose caller evaluates f between the calls. The memory is one
// per thread, so two searches must not be interleaved, and each must begin with iteration 1 to
// drop the old bracket.
void BRACKETED_SECANT_STEP(int iteration, double step, double lo, double hi, double x, double f,
                           double tol, double& next_x, std::int32_t& bracket_closed) {
  SecantStepState& s = *secant;
  if (iteration == 1) {
    s.have_positive = false;
    s.have_negative = false;
  }
  // Tested before the current point is recorded, so it judges the bracket of the earlier calls.
  // Bounds of 0.8004 and 0.7998 with a tolerance of 0.001 close it at 0.8001.
  if (s.have_positive && s.have_negative && std::fabs(s.x_positive - s.x_negative) < tol) {
    next_x = 0.5 * (s.x_positive + s.x_negative);
    bracket_closed = kCycleTrue;
    return;
  }
  bracket_closed = 0;
  if (f >= 0.0) {
    s.x_positive = x;
    s.have_positive = true;
  } else {
    s.x_negative = x;
    s.have_negative = true;
  }
  double x_new = 0.0;
  if (iteration == 1) {
    x_new = f >= 0.0 ? x + step : x - step;
  } else {
    // A flat residual would blow up the quotient. next_x is left unwritten and the previous point
    // is kept, so the caller has to preset next_x.
    if (std::fabs(s.f_previous - f) < 9.999999974752427e-07) return;
    // From (0.9, 0.1) to (0.87, 0.04) the line reaches zero at 0.9 - 0.1 * 0.03 / 0.06 = 0.85. A
    // result outside a known bracket is replaced by the bracket's midpoint.
    x_new = s.x_previous - s.f_previous * (s.x_previous - x) / (s.f_previous - f);
    if (s.have_positive && s.have_negative) {
      const double a = std::min(s.x_positive, s.x_negative);
      const double b = std::max(s.x_positive, s.x_negative);
      if (x_new < a || x_new > b) x_new = 0.5 * (a + b);
    }
  }
  // Stays half a tolerance inside the bounds: 0.5 to 1 with a tolerance of 0.001 allows 0.5005 to
  // 0.9995.
  next_x = std::max(lo + tol / 2.0, std::min(hi - tol / 2.0, x_new));
  s.f_previous = f;
  s.x_previous = x;
}

// The log mean difference of counterflow times a cross-flow correction. The order within each pair
// does not matter, but the hot stream must come first: crossed temperatures return a value of zero
// or less. Hot 60 to 40 against cold 25 to 35 gives a log mean of about 19.6, a correction of
// about 0.93 and a result of about 18.1.
double CROSSFLOW_MEAN_DIFFERENCE(double hot_a, double hot_b, double cold_a, double cold_b) {
  double a_hi = std::max(hot_a, hot_b);
  const double a_lo = std::min(hot_a, hot_b);
  const double b_hi = std::max(cold_a, cold_b);
  const double b_lo = std::min(cold_a, cold_b);
  const double dt1 = a_hi - b_hi;
  const double dt2 = a_lo - b_lo;
  // A zero end difference is the limit of the log mean (0), not a division by zero.
  if (dt1 <= 0.0 || dt2 <= 0.0) return std::min(dt1, dt2);
  double lmtd = 0.0;
  // Equal end differences would make the log mean 0 / 0, so their average stands in for it.
  if (std::fabs(dt1 - dt2) < kTiny) {
    lmtd = 0.5 * (dt1 + dt2);
    a_hi += kTiny;  // keeps R off 1 in the correction
  } else {
    lmtd = (dt1 - dt2) / std::log(dt1 / dt2);
  }
  // With one stream at constant temperature the correction is 1, and r or p would degenerate.
  if (std::fabs(a_hi - a_lo) <= kTiny || std::fabs(b_hi - b_lo) <= kTiny) return lmtd;
  const double r = (a_hi - a_lo) / (b_hi - b_lo);
  const double p = (b_hi - b_lo) / (a_hi - b_lo);
  // This falls to zero at the cross-flow limit; CROSSFLOW_LIMIT_TEMPERATURE solves for the outlet
  // at which it does.
  const double inner = r + std::log(std::fabs(1.0 - r * p));
  const double f =
      std::log(std::fabs((1.0 - p) / (1.0 - r * p))) / ((r - 1.0) * std::log(r / inner));
  // Past the cross-flow limit the arrangement cannot reach these temperatures.
  if (!(inner > 0.0) || !std::isfinite(f)) return 0.0;
  return lmtd * f;
}

// Finds the HTF outlet at which the term inner of CROSSFLOW_MEAN_DIFFERENCE reaches zero, by a
// guarded Newton iteration. When the inlet leaves no room to the refrigerant, the inlet itself is
// returned, so no temperature change is allowed.
double CROSSFLOW_LIMIT_TEMPERATURE(double refrigerant_a, double refrigerant_b,
                                   double htf_inlet_temperature, std::int32_t refrigerant_hot) {
  const double lo = std::min(refrigerant_a, refrigerant_b);
  const double hi = std::max(refrigerant_a, refrigerant_b);
  const double range = hi - lo;
  const double t_in = htf_inlet_temperature;
  const bool hot = refrigerant_hot != 0;
  if (hot) {
    if (t_in > lo - 0.001) return t_in;
    // A refrigerant at constant temperature needs no search: the HTF may approach it to within
    // 0.01.
    if (range < 0.001) return lo - 0.01;
  } else {
    if (t_in < hi + 0.001) return t_in;
    if (range < 0.001) return hi + 0.01;
  }
  double t = hot ? std::max(hi - 0.01, 0.5 * (hi + lo)) : std::min(lo + 0.01, 0.5 * (hi + lo));
  for (int step = 0; step < 50; ++step) {
    double g = 0.0, dg = 0.0;
    if (hot) {
      g = std::log(std::fabs(1.0 - range / (hi - t_in))) + range / (t - t_in);
      // Only a small positive g is accepted, which keeps the answer on the reachable side of the
      // limit. Close to the refrigerant's end temperature any positive g will do, because the cap
      // below does not let t go further.
      if ((t <= hi - 0.011 && g > 0.0 && g < 0.001) || (t > hi - 0.011 && g > 0.0)) break;
      dg = -range / ((t - t_in) * (t - t_in));
    } else {
      g = std::log(std::fabs(1.0 - (t_in - t) / (t_in - lo))) + (t_in - t) / range;
      if ((t >= lo + 0.011 && g > 0.0 && g < 0.001) || (t < lo + 0.011 && g > 0.0)) break;
      dg = 1.0 / (t - lo) - 1.0 / range;
    }
    // Newton aims at 1e-5 rather than 0, so that it lands inside the accepted band of 0 to 0.001.
    const double next = t + (1e-5 - g) / dg;
    if (!std::isfinite(next)) break;  // flat g: keep the last temperature
    if (hot) {
      double tn = std::min(next, hi - 0.01);
      // An overshoot past the cold end is replaced by a move of a tenth of the way towards it; the
      // evaporating branch mirrors this at the hot end.
      if (tn < lo) tn = t - (t - lo) * 0.10000000149011612;
      t = tn;
    } else {
      double tn = std::max(next, lo + 0.01);
      if (tn > hi) tn = t + (hi - t) * 0.1;
      t = tn;
    }
  }
  return t;
}

// Cuts a zone with temperature glide into 2, 4, ... up to 256 segments of equal enthalpy change,
// finds the segments' area shares in each pass, and stops when the zone's mean difference no
// longer moves. A failed zone returns a shortfall instead of a mean difference.
void CROSSFLOW_GLIDE_ZONE(const double* composition, double h_start, double p_start, double t_start,
                          double h_end, double p_end, double t_end, double htf_inlet_temperature,
                          double zone_capacity, double& zone_mean_difference,
                          std::int32_t& zone_failed, double refinement_tolerance) {
  const double t_in = htf_inlet_temperature;
  const double dh = h_end - h_start;
  const bool condensing = dh < 0.0;
  zone_failed = 0;
  if (!(zone_capacity > 0.0)) {
    zone_mean_difference = -std::fabs(dh) / std::max(zone_capacity, kTiny);
    zone_failed = kCycleTrue;
    return;
  }
  if (condensing && t_in > std::min(t_start, t_end) - 0.01) {
    // The allowed outlet less the outlet the duty needs: a coldest refrigerant of 40, an inlet of
    // 41, dh = -50 and capacity 10 give 39.99 - 5 - 41 = -6.01.
    zone_mean_difference = (std::min(t_start, t_end) - 0.01) + dh / zone_capacity - t_in;
    zone_failed = kCycleTrue;
    return;
  }
  if (!condensing && t_in < std::max(t_start, t_end) + 0.01) {
    zone_mean_difference = (t_in - 0.01) - dh / zone_capacity - std::max(t_start, t_end);
    zone_failed = kCycleTrue;
    return;
  }
  SegmentArrays& g = segments;
  zone_mean_difference = kNoPass;
  g.node_enthalpy[1] = h_start;
  g.node_pressure[1] = p_start;
  g.node_temperature[1] = t_start;
  g.node_enthalpy[2] = h_end;
  g.node_pressure[2] = p_end;
  g.node_temperature[2] = t_end;
  g.next_node[1] = 2;
  g.next_node[2] = 0;
  g.segment_area_fraction[1] = 1.0;
  int node_count = 2;
  int n = 1;
  double previous = kNoPass;
  double pass_tolerance = refinement_tolerance;
  std::array<double, kMaxComponents> xl{}, xv{};
  for (int pass = 1; pass <= kRefinementPasses; ++pass) {
    // Halve every segment; the new links and shares take over at the end of the pass.
    const double half = dh / std::ldexp(1.0, pass);
    // The halves of segment j go to 2j - 1 and 2j, which would overwrite shares not yet split, so
    // the old shares are read from a copy.
    std::copy_n(g.segment_area_fraction.begin() + 1, n,
                g.segment_area_fraction_previous.begin() + 1);
    int node = 1;
    for (int j = 1; j <= n && node != 0; ++j) {
      const int m = ++node_count;  // at most kMaxNodes after the eighth pass
      const int after = g.next_node[ix(node)];
      const double hm = g.node_enthalpy[ix(node)] + half;
      // Pressure is taken as linear in enthalpy between the zone's ends; a zone without duty would
      // divide by zero.
      const double pm =
          dh == 0.0 ? p_start : p_start - (h_start - hm) * (p_start - p_end) / (h_start - h_end);
      double tm = 0.0, d = 0.0, dl = 0.0, dv = 0.0, q = 0.0, e = 0.0, s = 0.0, cv = 0.0, cp = 0.0,
             w = 0.0;
      int ierr = 0;
      ErrorText herr;
      PHFLSH(pm, hm, composition, tm, d, dl, dv, xl.data(), xv.data(), q, e, s, cv, cp, w, ierr,
             herr);
      if (ierr != 0) log_flash_failure(ierr, herr);
      if (run_stop_requested()) {
        if (zone_mean_difference <= 0.0) zone_failed = kCycleTrue;
        return;
      }
      g.node_enthalpy[ix(m)] = hm;
      g.node_pressure[ix(m)] = pm;
      g.node_temperature[ix(m)] = tm;
      const double share = g.segment_area_fraction_previous[ix(j)];
      const double wm = tm - t_in;
      const double wi = g.node_temperature[ix(node)] - t_in;
      // The half with the larger distance to the HTF inlet needs less area. With distances of 30
      // at the start and 20 in the middle, a share of 0.5 splits into 0.5 * 20 / 50 = 0.2 and 0.3.
      double first = share * wm / (wm + wi);
      if (!std::isfinite(first)) first = 0.5 * share;
      g.segment_area_fraction[ix(2 * j - 1)] = first;
      g.segment_area_fraction[ix(2 * j)] = share - first;
      g.next_node_new[ix(node)] = m;
      g.next_node_new[ix(m)] = after;
      // Carries over the link of the following node. The next turn overwrites it unless that node
      // ends the list, whose 0 must survive the copy below.
      g.next_node_new[ix(after)] = g.next_node[ix(after)];
      node = after;
    }
    n *= 2;
    g.next_node = g.next_node_new;
    node = 1;
    for (int j = 1; j <= n && node != 0; ++j) {
      const int next = g.next_node[ix(node)];
      g.segment_start_temperature[ix(j)] = g.node_temperature[ix(node)];
      g.segment_end_temperature[ix(j)] = g.node_temperature[ix(next)];
      node = next;
    }
    auto& sh = g.segment_area_fraction;
    if (pass == 1) {
      // Two halves: keep each one's HTF outlet inside its limit when the even split cannot.
      const double t_half = t_in - (dh / 2.0) / (zone_capacity / 2.0);
      for (std::size_t j = 1; j <= 2; ++j) {
        const double limit = CROSSFLOW_LIMIT_TEMPERATURE(g.segment_start_temperature[j],
                                                         g.segment_end_temperature[j], t_in,
                                                         condensing ? kCycleTrue : 0);
        const double edge = condensing ? limit - kPinchMargin : limit + kPinchMargin;
        if (condensing ? edge < t_half : t_half < edge) {
          // The share at which this half's HTF leaves exactly at the edge. For dh = -100, capacity
          // 4 and an inlet of 20, the even split leaves at 45; an edge of 40 needs 50 / (20 * 4) =
          // 0.625, and the other half gets 0.375.
          const double sj = -(dh / 2.0) / ((edge - t_in) * zone_capacity);
          if (std::isfinite(sj)) {
            sh[j] = sj;
            sh[3 - j] = 1.0 - sj;
          }
        }
      }
      if (sh[1] * sh[2] < 0.0) sh[1] = sh[2] = 0.5;
    }
    const double dh_n = dh / n;
    double weight = 0.20000000298023224;
    bool failed = false;
    for (int sweep = 1; sweep <= 50; ++sweep) {
      double shortfall = 0.0, conductance_sum = 0.0;
      for (int j = 1; j <= n; ++j) {
        double& lj = g.segment_mean_difference[ix(j)];
        if (!piece_difference(dh_n, zone_capacity, sh[ix(j)], g.segment_start_temperature[ix(j)],
                              g.segment_end_temperature[ix(j)], t_in, condensing, lj)) {
          failed = true;
          shortfall += std::min(lj, 0.0);
        } else {
          g.segment_conductance[ix(j)] = dh_n / lj;
          conductance_sum += g.segment_conductance[ix(j)];
        }
      }
      if (failed) {
        // The average shortfall per segment, each one holding 1/n of the duty.
        zone_mean_difference = shortfall / n;
        break;
      }
      bool settled = true, close = true;
      for (int j = 1; j <= n; ++j) {
        const double y = g.segment_conductance[ix(j)] / conductance_sum;
        const double change = std::fabs(sh[ix(j)] - y);
        if (change > 0.001) settled = false;
        if (change >= 0.01) close = false;
        // Damped substitution: at a weight of 0.2 a share of 0.5 with an implied 0.6 moves to
        // 0.52. The implied shares sum to 1, so the blend keeps a sum of 1. Once all changes are
        // below 0.01 the weight drops to 0.1 for the rest of the pass.
        sh[ix(j)] = weight * y + (1.0 - weight) * sh[ix(j)];
      }
      if (close) weight = 0.1;
      if (settled) break;
    }
    zone_failed = failed ? kCycleTrue : 0;
    if (!failed) {
      double inverse_sum = 0.0;
      for (int j = 1; j <= n; ++j) inverse_sum += (1.0 / n) / g.segment_mean_difference[ix(j)];
      zone_mean_difference = 1.0 / inverse_sum;
    }
    const double value = zone_mean_difference;
    // A shortfall in the first pass is not final, as finer segments get one more try; from the
    // second pass on it ends the zone.
    if (value < 0.0 && pass >= 2) return;
    const double change = std::fabs(value - previous);
    // A zone still changing this much after three passes is held to a tolerance ten times wider
    // from here on: with 0.01 asked for, a change above 1 widens it to 0.1.
    if (pass >= 3 && change > 100.0 * refinement_tolerance) {
      pass_tolerance = 10.0 * refinement_tolerance;
    }
    if (change < pass_tolerance) return;
    previous = value;
  }
}

// Builds the zones, sets start shares, runs the search for the zone layout and reports the last
// pass. The results are zeroed first, so a return on bad points or without duty leaves zeros.
void DTCR5(const double* composition, std::int32_t first_point, std::int32_t last_point,
           const double* point_temperatures, const double* point_enthalpies,
           const double* point_pressures, double htf_inlet_temperature,
           double htf_outlet_temperature, double& mean_difference, double& liquid_zone_fraction,
           double& vapour_zone_fraction, double refinement_tolerance, std::int32_t& finished) {
  liquid_zone_fraction = 0.0;
  vapour_zone_fraction = 0.0;
  mean_difference = 0.0;
  ez::ExchangerZones& z = model.zones;
  const ez::ZoneSetup setup =
      (first_point == 4 || first_point == 9)
          ? ez::build_exchanger_zones(first_point, last_point, point_temperatures, point_enthalpies,
                                      point_pressures, z)
          : ez::ZoneSetup::bad_points;
  if (setup == ez::ZoneSetup::bad_points) {
    log_model_error(1, "the exchanger's state points " + std::to_string(first_point) + " to " +
                           std::to_string(last_point) + " do not make one to three zones");
    return;
  }
  const double t_in = htf_inlet_temperature;
  // Positive only when the HTF warms while the refrigerant gives off heat or cools while it takes
  // heat up. Equal HTF temperatures give an infinite rate or NaN, which the test below rejects.
  model.htf_capacity_rate = z.total_enthalpy_change / (t_in - htf_outlet_temperature);
  if (setup == ez::ZoneSetup::no_duty || !(model.htf_capacity_rate > 0.0) ||
      !std::isfinite(model.htf_capacity_rate)) {
    log_model_error(2,
                    "the exchanger's duty and HTF temperature change give no positive HTF "
                    "capacity rate");
    return;
  }
  start_shares(t_in);
  ZonePassResult pass;
  // Three zones have two free shares and need the Newton search; fewer leave one, for the secant
  // search. Only the latter writes finished.
  if (z.condenser && z.last_zone == 3) {
    liquid_zone_fraction = three_zone_iteration(composition, refinement_tolerance, t_in, pass);
  } else {
    two_zone_iteration(composition, refinement_tolerance, t_in, pass, finished);
  }
  // Zero or negative when the last pass failed, which is how the caller can tell.
  mean_difference = pass.mean_difference;
  const auto& x = model.area_fraction;
  if (z.condenser) {
    if (z.first_zone == 2) {
      vapour_zone_fraction = 0.0;
    } else {
      // A vapour zone without a positive difference could not carry its duty, and is reported as
      // needing the whole area.
      vapour_zone_fraction = pass.zone_mean_difference[0] < kTiny ? 1.0 : std::max(x[0], 0.0);
    }
  } else if (z.zone_count >= 2 && z.duty_fraction[1] >= ez::kNegligibleDuty) {
    // Reached only when the superheating zone has more than negligible duty; otherwise the
    // fraction stays 0.
    vapour_zone_fraction = pass.zone_mean_difference[1] < kTiny ? 1.0 : std::max(x[1], 0.0);
  }
}

}  // namespace vapron
