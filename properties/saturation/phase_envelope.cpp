// The phase envelope of a mixture: the trace from the dew point at a very low pressure up the
// dew branch, through the critical region and down the bubble branch (SATSPLN), the splines of
// every traced quantity against ln of the bulk density, their evaluation (SPLNVAL) and root
// search (SPLNROOT), and the envelope's highest-temperature, highest-pressure and critical
// points.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

#include "platform/fixed_text.h"
#include "properties/eos/api.h"
#include "properties/mixtures/api.h"
#include "properties/numerics/api.h"
#include "properties/numerics/spline_cubic.h"
#include "properties/saturation/api.h"
#include "properties/saturation/mixture_saturation_services.h"
#include "properties/saturation/phase_envelope.h"
#include "properties/setup/api.h"
#include "properties/setup/model_registry.h"
#include "properties/storage.h"

namespace vapron {
namespace {

using namespace std::string_view_literals;
using Composition = std::array<double, kMaxComponents>;

constexpr int kMinPoints = 20;
constexpr double kRootTolerance = 1e-7;
constexpr int kRootIterations = 200;
constexpr double kStencil = 0.001;  // mol/L, the step of the derivative stencils
// Above it a spline of a logarithm is not taken as one (exp would overflow).
constexpr double kMaxExponent = 100.0;
// Every attempt of a trace moves the bulk density up; this bounds them also when the critical
// estimate gives no sensible stopping density.
constexpr int kMaxAttempts = 5000;
// The start pressure rises ten-fold from 0.001 kPa: this reaches 1e27 kPa.
constexpr int kMaxStartTries = 30;
constexpr double kCriticalPressureLimit = 50000.0;  // kPa

int component_count() { return std::clamp(component_selection.nc, 0, kMaxComponents); }
int temperature_column() { return component_count() + 1; }
int pressure_column() { return component_count() + 2; }
int last_column() { return component_count() + 5; }
bool logarithmic(int icol) { return icol <= component_count() + 3; }

void fail(int number, std::string_view text, int& ierr, ErrorText& herr) {
  ierr = number;
  herr.assign(text);
  ERROR_MESSAGE_TIDY(ierr, herr);
}

// ---- evaluation -------------------------------------------------------------------------------

std::span<const double> abscissas() { return phase_envelope_table.column(0); }

// The spline of column icol at u = ln D. The first and the last interval are not used: a point
// in the first one takes the cubic of the second, a point at or beyond the last interior knot
// the cubic of the interval before it. Error 192 (spline value 0) outside the table.
double spline_at(int icol, double u, int& ierr, ErrorText& herr) {
  const PhaseEnvelopeTable& e = phase_envelope_table;
  const std::span<const double> x = abscissas();
  const std::size_t n = x.size();
  if (!(u >= x[0] && u <= x[n - 1])) {
    numerics::spline_range_error(x[0], u, x[n - 1], ierr, herr);
    return 0.0;
  }
  // The first knot of 1..n-2 beyond u, else n-2; the interval ends at it.
  const auto first = x.begin() + 1, last = x.begin() + static_cast<std::ptrdiff_t>(n - 1);
  const auto k = static_cast<std::size_t>(std::upper_bound(first, last, u) - x.begin());
  const std::size_t end = std::min(k, n - 2);
  const std::size_t j = std::min<std::size_t>(std::max<std::size_t>(end, 2) - 1, n - 2);
  const auto col = static_cast<std::size_t>(icol);
  return numerics::spline_cubic(x, e.column(icol),
                                {e.columns->envelope_second_derivatives[col].data(), n}, j, u);
}

// The quantity of column icol at u: the exponential for the columns of logarithms.
double quantity_at(int icol, double u, bool& valid, int& ierr, ErrorText& herr) {
  const double s = spline_at(icol, u, ierr, herr);
  if (!logarithmic(icol)) return s;
  if (s >= kMaxExponent) valid = false;
  return valid ? std::exp(s) : s;
}

// Where a derivative stencil lies: around D, or (at the table's ends) on the side inside.
enum class Stencil { kAround, kForward, kBackward };

// SPLNVAL modes 0, 1 and 2 at density d (> 0). An end of the table is evaluated at its knot
// exactly (ln of exp of a knot need not give the knot back), with the stencil inside.
void column_value(int icol, int mode, double d, Stencil where, double exact_u, double& value,
                  int& ierr, ErrorText& herr) {
  auto u_of = [&](double dd) {
    return dd == d && where != Stencil::kAround ? exact_u : std::log(dd);
  };
  // Each point keeps its own range check; the first error is the one reported.
  auto at = [&](double dd, bool& valid) {
    int e = 0;
    ErrorText h;
    const double q = quantity_at(icol, u_of(dd), valid, e, h);
    if (e != 0 && ierr == 0) {
      ierr = e;
      herr = h;
    }
    return q;
  };
  bool valid = true;
  if (mode == 0) {
    value = at(d, valid);
    return;
  }
  std::array<double, 3> pts{d + kStencil, d, d - kStencil};  // upper, middle, lower
  if (where == Stencil::kForward || (where == Stencil::kAround && !(d - kStencil > 0.0)))
    pts = {d + 2.0 * kStencil, d + kStencil, d};
  else if (where == Stencil::kBackward)
    pts = {d, d - kStencil, d - 2.0 * kStencil};
  const double fp = at(pts[0], valid), f0 = at(pts[1], valid), fm = at(pts[2], valid);
  if (!valid) return;
  value = mode == 1 ? (fp - fm) / (2.0 * kStencil) : (fp - 2.0 * f0 + fm) / (kStencil * kStencil);
}

bool column_and_mode_valid(int icol, int mode) {
  return icol >= 1 && icol <= last_column() && mode >= 0 && mode <= 2;
}

// ---- root search --------------------------------------------------------------------------

struct RootSearch {
  int icol, mode;
  double target;
  bool failed_evaluation = false;

  double residual(double d, Stencil where = Stencil::kAround, double exact_u = 0.0) {
    double v = 300.0;
    int ierr = 0;
    ErrorText herr;
    if (!(d > 0.0) || !std::isfinite(d)) {
      failed_evaluation = true;
      return 0.0;
    }
    column_value(icol, mode, d, where, exact_u, v, ierr, herr);
    failed_evaluation = ierr != 0;
    return v - target;
  }
};

// Where the secant step may go: the full step when it stays in the table, else the first of
// its fractions that does, else a thousandth of it.
double secant_target(double d1, double dx, double lo, double hi) {
  for (double f : {1.0, 2.0, 5.0, 10.0, 25.0, 100.0}) {
    const double d = d1 + dx / f;
    if (d >= lo && d <= hi) return d;
  }
  return d1 + dx / 1000.0;
}

// The root of the search from d_start between the table's densities lo and hi; false when it
// does not converge. d_last is the secant's last density.
bool find_root(RootSearch& f, double d_start, double lo, double hi, double& root, double& d_last) {
  const std::span<const double> x = abscissas();
  double d0 = d_start, d1 = d0 + 0.1;
  double r0 = f.residual(d0);
  double a = lo, b = hi;
  // An end whose value is not available brackets nothing.
  auto end_residual = [&](double d, Stencil where, double u) {
    const double r = f.residual(d, where, u);
    return f.failed_evaluation ? std::nan("") : r;
  };
  double ra = end_residual(lo, Stencil::kForward, x.front());
  double rb = end_residual(hi, Stencil::kBackward, x.back());
  if (ra * rb < 0.0 && ra > rb) {
    std::swap(a, b);
    std::swap(ra, rb);
  }
  // Secant steps, tightening the bracket on the way.
  d_last = d1;
  for (int it = 1;; ++it) {
    const double r1 = f.residual(d1);
    d_last = d1;
    if (f.failed_evaluation) {
      // nothing to learn from this density
    } else if (ra < r1 && r1 < 0.0) {
      a = d1;
      ra = r1;
    } else if (0.0 < r1 && r1 < rb) {
      b = d1;
      rb = r1;
    }
    if (!f.failed_evaluation && std::abs(r1) <= kRootTolerance) {
      root = d1;
      return true;
    }
    if (f.failed_evaluation || it > kRootIterations || std::abs(r0 - r1) < 1e-20) break;
    double dx = -r1 * (d0 - d1) / (r0 - r1);
    const double m = std::abs(d1) / 10.0;
    if (std::abs(dx) > m) dx /= 10.0;
    if (std::abs(dx) > m && d1 > 0.1) {
      dx /= 10.0;
      if (std::abs(dx) > m) dx /= 10.0;
    }
    d0 = d1;
    r0 = r1;
    d1 = secant_target(d1, dx, lo, hi);
  }
  // No root on the secant's way: regula falsi on a bracket with a sign change.
  if (!(ra * rb < 0.0)) {
    const double d = b / 4.0;
    const double r = f.residual(d);
    if (f.failed_evaluation) return false;
    if (d > d_start) {
      b = d;
      rb = r;
    } else {
      a = d;
      ra = r;
    }
    if (!(ra * rb < 0.0)) return false;
  }
  if (std::abs(rb) <= kRootTolerance) {
    root = b;
    return true;
  }
  // Every point replaces the end of its own sign, so the bracket always holds a root; the end
  // kept twice in a row has its residual halved (the Illinois rule), so neither end sticks.
  double dm = (a + b) / 2.0;
  int kept = 0;  // -1: a was replaced last, 1: b
  for (int j = 0; j <= kRootIterations; ++j) {
    const double rm = f.residual(dm);
    if (f.failed_evaluation || !std::isfinite(rm)) return false;
    if (std::abs(rm) <= kRootTolerance) {
      root = dm;
      return true;
    }
    if ((rm < 0.0) == (ra < 0.0)) {
      a = dm;
      ra = rm;
      if (kept == -1) rb /= 2.0;
      kept = -1;
    } else {
      b = dm;
      rb = rm;
      if (kept == 1) ra /= 2.0;
      kept = 1;
    }
    dm = (a * rb - b * ra) / (rb - ra);
  }
  return false;
}

// ---- extremes -----------------------------------------------------------------------------

// The root of SPLNROOT from each start in turn, with t and p there; false when none converges
// or the values are not available.
bool envelope_point_at(int icol, int mode, double target, std::initializer_list<double> starts,
                       EnvelopePoint& point) {
  for (double start : starts) {
    double d = start;
    int ierr = 0;
    ErrorText herr;
    SPLNROOT(icol, mode, target, d, ierr, herr);
    if (ierr != 0) continue;
    int it = 0, ip = 0;
    SPLNVAL(temperature_column(), 0, d, point.t, it, herr);
    SPLNVAL(pressure_column(), 0, d, point.p, ip, herr);
    if (it != 0 || ip != 0) continue;
    point.d = d;
    return true;
  }
  return false;
}

void find_extremes(const double* z, double tc, double pc, double dc) {
  PhaseEnvelopeExtremes& e = *phase_envelope_extremes;
  constexpr EnvelopePoint kNotFound{300.0, 0.0, 0.0};
  e.maxcondentherm_failed =
      envelope_point_at(temperature_column(), 1, 0.0, {0.25 * dc}, e.maxcondentherm) ? 0 : 1;
  if (e.maxcondentherm_failed != 0) e.maxcondentherm = kNotFound;
  e.maxcondenbar_failed =
      envelope_point_at(pressure_column(), 1, 0.0, {dc, 0.5 * dc}, e.maxcondenbar) ? 0 : 1;
  if (e.maxcondenbar_failed != 0) e.maxcondenbar = kNotFound;
  // The critical point: where the incipient phase has the bulk composition, on the fraction of
  // the most abundant component (the first of equals).
  const int nc = component_count();
  int imax = 1;
  for (int i = 2; i <= nc; ++i)
    if (z[i - 1] > z[imax - 1]) imax = i;
  EnvelopePoint c;
  const bool found =
      envelope_point_at(imax, 0, z[imax - 1], {dc, 0.5 * dc}, c) && c.p <= kCriticalPressureLimit;
  e.envelope_critical_point = found ? c : EnvelopePoint{tc, pc, dc};
  e.critical_point_known = found ? 1 : 0;
  e.critical_point_not_found = found ? 0 : 1;
}

// ---- trace --------------------------------------------------------------------------------

// One saturation state of the trace: bulk phase of composition y = z at density db, incipient
// phase of composition x at di.
struct TraceState {
  double t = 0.0, p = 0.0, db = 0.0, di = 0.0;
  Composition x{}, y{};
};

bool physical(const TraceState& s) {
  const auto positive = [](double v) { return v > 0.0 && std::isfinite(v); };
  if (!positive(s.t) || !positive(s.p) || !positive(s.db) || !positive(s.di)) return false;
  for (int i = 0; i < component_count(); ++i)
    if (!std::isfinite(s.x[static_cast<std::size_t>(i)])) return false;
  return true;
}

// The dew point of z at s.p (SATTP with kph 4), its own start.
int dew_point_at_pressure(const double* z, TraceState& s) {
  const auto solver = mixture_saturation_services().bubble_dew_point;
  if (solver == nullptr) return 1;
  double d = 0.0, q = 0.0;
  int ierr = 0;
  ErrorText herr;
  s.y = {};
  std::copy(z, z + kMaxComponents, s.y.begin());
  solver(s.t, s.p, z, 4, 0, d, s.di, s.db, s.x.data(), s.y.data(), q, ierr, herr);
  return ierr;
}

// The saturation state of bulk density dg (SATGV with the bulk density given) in formulation
// iform, from the start in s.
int state_at_bulk_density(const double* z, double dg, int iform, TraceState& s) {
  const auto solver = mixture_saturation_services().two_phase_state;
  if (solver == nullptr) return 1;
  int ierr = 0;
  ErrorText herr;
  solver(s.t, s.p, z, 1.0, dg, iform, 6, 0, s.di, s.db, s.x.data(), s.y.data(), ierr, herr);
  return ierr;
}

class EnvelopeTrace {
 public:
  EnvelopeTrace(const double* z, double tmin, double dc) : z_(z), tmin_(tmin), dc_(dc) {}

  // The points stored from the start state s; their count.
  int run(TraceState s);

 private:
  void store(const TraceState& s);
  void extrapolate(double dg, const TraceState& last, TraceState& s) const;
  bool solve(double& dg, TraceState& s) const;
  bool slope_accepted(const TraceState& s);

  const double* z_;
  double tmin_, dc_;
  int n_ = 0;     // points stored
  int back_ = 0;  // how many points the extrapolation reaches further back
  int near_ = 0;  // consecutive attempts with the two densities within 1 %
  double tiny_ = 1e-12;
  double last_slope_ = 0.0;
  std::array<double, 20> slopes_{};  // [0] the newest
  double db_prev_ = 0.0, di_prev_ = 0.0;
};

// Stores s as the next point; below the first real dew density up to five ideal-gas points at
// densities 1e-10, 1e-8, ... mol/L come first, each at the state's temperature and composition.
void EnvelopeTrace::store(const TraceState& s) {
  EnvelopeColumns& e = *phase_envelope_table.columns;
  const int nc = component_count();
  while (n_ < kEnvelopeMaxPoints) {
    double p = 0.0, en = 0.0, h = 0.0, sv = 0.0, cv = 0.0, cp = 0.0, w = 0.0, hjt = 0.0;
    PROPERTIES_TDX(s.t, s.db, s.y.data(), p, en, h, sv, cv, cp, w, hjt);
    const auto k = static_cast<std::size_t>(n_++);
    auto put = [&](int col, double v) { e.envelope_points[static_cast<std::size_t>(col)][k] = v; };
    put(0, std::log(s.db));
    for (int i = 1; i <= nc; ++i) {
      const double xi = s.x[static_cast<std::size_t>(i - 1)];
      put(i, xi > 0.0 ? std::log(xi) : kEnvelopeNoFraction);
    }
    put(nc + 1, std::log(s.t));
    put(nc + 3, std::log(s.di));
    put(nc + 4, h);
    put(nc + 5, sv);
    if (n_ <= 5) {
      tiny_ *= 100.0;
      if (s.db > tiny_) {
        put(0, std::log(tiny_));
        put(nc + 2, std::log(current_gas_constant.r * s.t * tiny_));
        continue;
      }
    }
    put(nc + 2, std::log(s.p));
    break;
  }
  std::copy_backward(slopes_.begin(), slopes_.end() - 1, slopes_.end());
  db_prev_ = s.db;
  di_prev_ = s.di;
  back_ = 0;
}

// The start of the attempt at dg: the last stored state for the first points, later the
// quadratic through three stored points (back_ further back) in ln of the bulk density.
void EnvelopeTrace::extrapolate(double dg, const TraceState& last, TraceState& s) const {
  s = last;
  s.db = dg;
  std::copy(z_, z_ + kMaxComponents, s.y.begin());
  if (n_ <= 3) return;
  const EnvelopeColumns& e = *phase_envelope_table.columns;
  const int nc = component_count();
  const auto first = static_cast<std::size_t>(n_ - back_ - 3);
  const std::span<const double> u{e.envelope_points[0].data() + first, 3};
  const double ug = std::log(dg);
  auto at = [&](int col) {
    double v = 0.0;
    int ierr = 0;
    ErrorText herr;
    NEWTON_INTERPOLATE(3, u, {e.envelope_points[static_cast<std::size_t>(col)].data() + first, 3},
                       ug, v, ierr, herr);
    return std::exp(v);
  };
  s.di = at(nc + 3);
  s.t = at(nc + 1);
  s.p = at(nc + 2);
  double sum = 0.0;
  for (int i = 1; i <= nc; ++i) {
    const double xi = at(i);
    if (xi != 0.0) s.x[static_cast<std::size_t>(i - 1)] = xi;
    sum += s.x[static_cast<std::size_t>(i - 1)];
  }
  if (std::abs(sum) > 1e-10 && std::isfinite(sum)) {
    for (int i = 0; i < nc; ++i) s.x[static_cast<std::size_t>(i)] /= sum;
  } else {
    s.x = s.y;
  }
}

// SATGV in both formulations, then (on the dew branch) the dew point at a ten times higher
// pressure, which may move dg. True when the last call did not fail.
bool EnvelopeTrace::solve(double& dg, TraceState& s) const {
  const TraceState start = s;
  if (state_at_bulk_density(z_, dg, 1, s) <= 0) return true;
  s = start;
  if (state_at_bulk_density(z_, dg, 2, s) <= 0) return true;
  if (!(dg < 1.0)) return false;
  s = start;
  s.p *= 10.0;
  if (dew_point_at_pressure(z_, s) != 0) return false;
  if (s.db > db_prev_ && std::isfinite(s.db)) dg = s.db;
  return true;
}

// The bulk density steps upward; near the critical density a jump of the slope dDi/dDb
// against the slopes before it means the solver has jumped to another branch.
bool EnvelopeTrace::slope_accepted(const TraceState& s) {
  const double slope = s.db == db_prev_ ? last_slope_ : (di_prev_ - s.di) / (db_prev_ - s.db);
  last_slope_ = slope;
  slopes_[0] = slope;
  if (n_ <= 10 || !(std::abs(slope) > 0.1) || !(s.db > 0.7 * dc_ && s.db < 1.3 * dc_)) return true;
  double mean = 0.0;
  for (std::size_t k = 1; k < 10; ++k) mean += slopes_[k];
  mean /= 9.0;
  const double before = slopes_[1];
  const bool off_trend = slope * mean <= 0.0 || std::abs(mean) <= std::abs(slope);
  return !(off_trend && std::abs(before) > 0.1 && std::abs((slope - before) / before) > 5.0);
}

int EnvelopeTrace::run(TraceState s) {
  store(s);
  TraceState last = s;
  double dg = s.db;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    dg = dg < 0.01 ? 10.0 * dg : dg + 0.1;
    if (!std::isfinite(dg)) break;
    extrapolate(dg, last, s);
    bool ok = solve(dg, s);
    // A state must have matter and lie above the last one: the splines need rising abscissas.
    if (ok && (!physical(s) || !(s.db > db_prev_))) ok = false;
    if (ok && !slope_accepted(s)) ok = false;
    if (std::abs(s.di - s.db) / s.di < 0.01) {
      if (++near_ > 3) ok = false;
    } else {
      near_ = 0;
    }
    if (ok) {
      if (!(s.t > 0.999 * tmin_) || n_ >= kEnvelopeMaxPoints) break;
      store(s);
      last = s;
      continue;
    }
    back_ = back_ < 15 && n_ > 20 ? back_ + 1 : 0;
    if (dg > 4.0 * dc_ || s.t <= 0.999 * tmin_ || n_ >= kEnvelopeMaxPoints) break;
  }
  return n_;
}

// Clears the trace flag on every way out of SATSPLN.
struct TraceFlag {
  ~TraceFlag() { special_mixture_flags->envelope_trace_flag = 0; }
};

bool composition_valid(const double* z) {
  double sum = 0.0;
  for (int i = 0; i < component_count(); ++i) {
    if (!std::isfinite(z[i]) || z[i] < 0.0) return false;
    sum += z[i];
  }
  return std::abs(sum - 1.0) <= 1e-8;
}

}  // namespace

bool finish_envelope(const double* z, int count, double tc, double pc, double dc) {
  if (count < 3 || count > kEnvelopeMaxPoints) return false;
  PhaseEnvelopeTable& e = phase_envelope_table;
  if (!e.columns) return false;
  e.envelope_point_count = count;
  EnvelopeColumns& c = *e.columns;
  for (int j = 1; j <= last_column(); ++j) {
    const auto col = static_cast<std::size_t>(j);
    CUBIC_SPLINE_SETUP(count - 1, c.envelope_points[0], c.envelope_points[col],
                       c.envelope_second_derivatives[col]);
  }
  e.envelope_ready = 1;
  std::copy(z, z + kMaxComponents, e.envelope_z.begin());
  find_extremes(z, tc, pc, dc);
  return true;
}

void SATSPLN(const double* z, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  phase_envelope_table.envelope_ready = 0;
  const TraceFlag clear_flag_on_return;
  if (!composition_valid(z))
    return fail(3, "[SATSPLN error 3] mole fractions not finite, negative or not summing to 1"sv,
                ierr, herr);
  if (component_count() < 2 || PURE_COMPONENT_INDEX(z) != 0) return;
  if (phase_envelope_table.storage() == nullptr)
    return fail(4, "[SATSPLN error 4] no memory for the envelope table"sv, ierr, herr);

  double tc = 0.0, pc = 0.0, dc = 0.0;
  CRITICAL_PARAMETERS(z, tc, pc, dc, ierr, herr);
  double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
  MODEL_LIMITS(ModelCode("EOS"), z, tmin, tmax, dmax, pmax);
  // The trace needs the composition derivatives of the reducing functions.
  double tr = 0.0, vr = 0.0;
  RDXHMX(1, 1, 0, z, tr, vr, ierr, herr);
  if (ierr > 0 && !eos_model_codes.heos.view().starts_with("PR")) return;
  ierr = 0;
  herr.blank();

  // The first dew point: from 0.001 kPa up by factors of ten until it lies in the model's range.
  TraceState s;
  bool started = false;
  s.p = 0.001;
  for (int k = 0; k < kMaxStartTries && s.p < pmax; ++k, s.p *= 10.0) {
    s.t = 300.0;
    const double p = s.p;
    if (dew_point_at_pressure(z, s) <= 0 && physical(s) && s.t >= 0.95 * tmin) {
      started = true;
      break;
    }
    s.p = p;
  }
  if (!started)
    return fail(1, "[SATSPLN error 1] saturation routine failed in calculating initial state"sv,
                ierr, herr);
  tmin = std::min(tmin, s.t);
  special_mixture_flags->envelope_trace_flag = 1;

  EnvelopeTrace trace(z, tmin, dc);
  const int n = trace.run(s);
  phase_envelope_table.envelope_point_count = n;
  if (n < kMinPoints) {
    phase_envelope_table.envelope_point_count = 0;
    return fail(2, "[SATSPLN error 2] saturation routine failed"sv, ierr, herr);
  }
  finish_envelope(z, n, tc, pc, dc);
  ierr = 0;
  herr.blank();
}

void SPLNVAL(int icol, int mode, double d, double& value, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  value = 300.0;
  const std::span<const double> x = abscissas();
  if (x.size() < 2) return fail(1, "[SPLNVAL error 1] number of points set to zero"sv, ierr, herr);
  // A table left from an earlier fluid or a failed trace is no envelope.
  if (phase_envelope_table.envelope_ready == 0)
    return fail(1, "[SPLNVAL error 1] no phase envelope stored"sv, ierr, herr);
  if (mode == -1 || mode == -2) {
    const double u = mode == -1 ? x.front() : x.back();
    if (u < kMaxExponent) value = std::exp(u);
    return;
  }
  if (!column_and_mode_valid(icol, mode))
    return fail(2, "[SPLNVAL error 2] column or mode out of range"sv, ierr, herr);
  if (!(d > 0.0) || !std::isfinite(d))
    return fail(3, "[SPLNVAL error 3] density not positive"sv, ierr, herr);
  column_value(icol, mode, d, Stencil::kAround, 0.0, value, ierr, herr);
}

void SPLNROOT(int icol, int mode, double target, double& d, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  double lo = 0.0, hi = 0.0;
  SPLNVAL(0, -1, 0.0, lo, ierr, herr);
  SPLNVAL(0, -2, 0.0, hi, ierr, herr);
  if (ierr != 0) return;
  if (!(mode == 0 || mode == 1) || !column_and_mode_valid(icol, mode) || !std::isfinite(target))
    return fail(2, "[SPLNROOT error 2] column, mode or target out of range"sv, ierr, herr);
  RootSearch f{icol, mode, target};
  double root = d, d_last = d;
  if (find_root(f, d, lo, hi, root, d_last)) {
    d = root;
    return;
  }
  d = d_last > hi ? hi : lo;
  fail(1, "[SPLNROOT error 1] routine did not converge"sv, ierr, herr);
}

void install_phase_envelope() {
  MixtureSaturationServices& m = installed::mixture_saturation_services;
  m.trace_envelope = SATSPLN;
  m.envelope_value = SPLNVAL;
  m.envelope_root = SPLNROOT;
}

}  // namespace vapron
