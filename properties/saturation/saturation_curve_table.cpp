// The saturation-curve table of the pure fluid in effect: its pieces, their fit to the
// equation's equilibrium states and the start values read from it.
#include "properties/saturation/saturation_curve_table.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "properties/saturation/saturation_cache.h"
#include "properties/saturation/saturation_support.h"
#include "properties/setup/api.h"
#include "properties/storage.h"

namespace vapron::saturation {
namespace {

using Piece = SaturationCurvePiece;
using Table = SaturationCurveTable;

// The table ends at 0.99 Tc (s = 0.1), where SATT leaves its Newton steps on the pressure for
// the spinodal brackets, which need no start values.
constexpr double kTopShare = 1e-2;
// Each piece stays four half-widths away from the singular points of the curve in s, s = 0
// (Tc) and s = 1 (T = 0): the series then gains a factor of about 8 per term.
constexpr double kClearance = 4.0;

// The series sum c0 + c1 T1(x) + ... and its derivative in x, on [-1, 1].
struct SeriesValue {
  double f = 0.0, df = 0.0;
};

SeriesValue series(const std::array<double, kSaturationCurveTerms>& c, double x) {
  double t0 = 1.0, t1 = x, u0 = 1.0, u1 = 2.0 * x;
  SeriesValue v{c[0] + c[1] * x, c[1]};
  for (int j = 2; j < kSaturationCurveTerms; ++j) {
    const double t2 = 2.0 * x * t1 - t0;
    v.f += c[static_cast<std::size_t>(j)] * t2;
    v.df += c[static_cast<std::size_t>(j)] * j * u1;  // T_j' = j U_(j-1)
    const double u2 = 2.0 * x * u1 - u0;
    t0 = t1;
    t1 = t2;
    u0 = u1;
    u1 = u2;
  }
  return v;
}

double sum(const std::array<double, kSaturationCurveTerms>& c, double x) {
  // Clenshaw's recurrence.
  double b1 = 0.0, b2 = 0.0;
  for (int j = kSaturationCurveTerms - 1; j >= 1; --j) {
    const double b0 = 2.0 * x * b1 - b2 + c[static_cast<std::size_t>(j)];
    b2 = b1;
    b1 = b0;
  }
  return x * b1 - b2 + c[0];
}

double piece_x(const Piece& q, double s) {
  return (2.0 * s - q.s_low - q.s_high) / (q.s_high - q.s_low);
}

// The three series of [a, b] from the equilibrium states at its Chebyshev nodes.
bool fit_piece(int i, double tc, double a, double b, Piece& q) {
  constexpr int n = kSaturationCurveTerms;
  std::array<double, n> lnp{}, lndl{}, lndv{};
  for (int k = 0; k < n; ++k) {
    const double x = std::cos(std::numbers::pi * (k + 0.5) / n);
    const double s = 0.5 * (a + b) + 0.5 * (b - a) * x;
    double p = 0.0, dl = 0.0, dv = 0.0;
    if (!equilibrium_at_temperature(i, tc * (1.0 - s * s), p, dl, dv)) return false;
    if (!(p > 0.0 && dl > dv && dv > 0.0)) return false;
    const double tr = 1.0 - s * s;
    lnp[static_cast<std::size_t>(k)] = tr * std::log(p);
    lndl[static_cast<std::size_t>(k)] = std::log(dl);
    lndv[static_cast<std::size_t>(k)] = tr * std::log(dv);
  }
  for (int j = 0; j < n; ++j) {
    double cp = 0.0, cl = 0.0, cv = 0.0;
    for (int k = 0; k < n; ++k) {
      const double w = std::cos(std::numbers::pi * j * (k + 0.5) / n);
      cp += lnp[static_cast<std::size_t>(k)] * w;
      cl += lndl[static_cast<std::size_t>(k)] * w;
      cv += lndv[static_cast<std::size_t>(k)] * w;
    }
    const double scale = (j == 0 ? 1.0 : 2.0) / n;
    q.lnp[static_cast<std::size_t>(j)] = scale * cp;
    q.lndl[static_cast<std::size_t>(j)] = scale * cl;
    q.lndv[static_cast<std::size_t>(j)] = scale * cv;
  }
  q.s_low = a;
  q.s_high = b;
  q.lnp_low_s = sum(q.lnp, -1.0) / (1.0 - a * a);
  q.lnp_high_s = sum(q.lnp, 1.0) / (1.0 - b * b);
  // The vapour pressure falls with s.
  return q.lnp_low_s > q.lnp_high_s;
}

bool build(Table& table, int i) {
  const Composition x = unit_composition(i);
  const CriticalPoint c = critical_point(x.data());
  if (c.ierr > 0 || !(c.t > 0.0)) return false;
  double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
  int lerr = 0;
  ErrorText lherr;
  CHECK_LIMITS(ModelCode("EOS"), 0.8 * c.t, 0.0, 0.0, x.data(), tmin, tmax, dmax, pmax, lerr,
               lherr);
  const double t_low = std::max(tmin, component_constants.ttpn[i]);
  if (!(t_low > 0.0 && t_low < c.t * (1.0 - 2.0 * kTopShare))) return false;
  const double s_top = std::sqrt(kTopShare);
  const double s_end = std::sqrt(1.0 - t_low / c.t);
  table.tc = c.t;
  table.pieces = 0;
  for (double a = s_top; a < s_end;) {
    // Half-width (b - a) / 2 at most a / kClearance and (1 - b) / kClearance.
    double b = a + std::min(2.0 * a / kClearance, 2.0 * (1.0 - a) / (kClearance + 2.0));
    // No sliver at the end: the last two pieces share what is left.
    if (b >= s_end)
      b = s_end;
    else if (s_end - b < 0.3 * (b - a))
      b = 0.5 * (a + s_end);
    if (table.pieces == kSaturationCurvePieces) return false;
    if (!fit_piece(i, c.t, a, b, table.piece[static_cast<std::size_t>(table.pieces)])) return false;
    ++table.pieces;
    a = b;
  }
  return table.pieces > 0;
}

// The table for slot i, built where it is due; null where there is none.
const Table* table_for(int i) {
  // A pseudo-pure fluid has no coexisting phases of its own; its flag can be set after the
  // table was built.
  if (i < 1 || i > kMaxComponents ||
      special_mixture_flags->pseudo_pure[static_cast<std::size_t>(i)] != 0)
    return nullptr;
  Table& table = saturation_curve_table.get();
  if (table.status == Table::Status::ready && table.component == i) return &table;
  if (table.status == Table::Status::building) return nullptr;
  if (table.status == Table::Status::unavailable && table.component == i) return nullptr;
  // Only a fluid set up as one pure fluid gets a table.
  const ComponentSelection& sel = component_selection;
  if (sel.nc != 1 && sel.preset_pure_index != i) return nullptr;
  table.status = Table::Status::building;
  table.component = i;
  // The equilibrium states of the build are no calls of the caller's: what SATT and SATP
  // remember of those stays as it was.
  SaturationCallCache& calls = saturation_call_cache.get();
  const SaturationCallCache kept = calls;
  const bool built = build(table, i);
  calls = kept;
  table.status = built ? Table::Status::ready : Table::Status::unavailable;
  return built ? &table : nullptr;
}

// The three series at x in one pass: each recurrence as sum() runs it, side by side.
struct ThreeSums {
  double lnp = 0.0, lndl = 0.0, lndv = 0.0;
};

ThreeSums sums(const Piece& q, double x) {
  double p1 = 0.0, p2 = 0.0, l1 = 0.0, l2 = 0.0, v1 = 0.0, v2 = 0.0;
  // Unrolled whole: the shifts of the recurrence then become renamed registers.
#pragma GCC unroll 16
  for (int j = kSaturationCurveTerms - 1; j >= 1; --j) {
    const std::size_t k = static_cast<std::size_t>(j);
    const double p0 = 2.0 * x * p1 - p2 + q.lnp[k];
    const double l0 = 2.0 * x * l1 - l2 + q.lndl[k];
    const double v0 = 2.0 * x * v1 - v2 + q.lndv[k];
    p2 = p1;
    p1 = p0;
    l2 = l1;
    l1 = l0;
    v2 = v1;
    v1 = v0;
  }
  return {x * p1 - p2 + q.lnp[0], x * l1 - l2 + q.lndl[0], x * v1 - v2 + q.lndv[0]};
}

// The densities at s, and the pressure where it is not the given one.
void read(const Piece& q, double s, bool pressure, CurveStart& start) {
  const double x = piece_x(q, s);
  const double tr = 1.0 - s * s;
  const ThreeSums f = sums(q, x);
  if (pressure) start.p = std::exp(f.lnp / tr);
  start.dl = std::exp(f.lndl);
  start.dv = std::exp(f.lndv / tr);
}

}  // namespace

bool curve_start_at_temperature(int i, double t, CurveStart& start) {
  const Table* table = table_for(i);
  if (table == nullptr || !(t > 0.0)) return false;
  const double share = 1.0 - t / table->tc;
  const Piece& first = table->piece[0];
  const Piece& last = table->piece[static_cast<std::size_t>(table->pieces - 1)];
  if (!(share >= first.s_low * first.s_low && share <= last.s_high * last.s_high)) return false;
  const double s = std::sqrt(share);
  int k = 0;
  while (k < table->pieces - 1 && s > table->piece[static_cast<std::size_t>(k)].s_high) ++k;
  read(table->piece[static_cast<std::size_t>(k)], s, true, start);
  start.t = t;
  return true;
}

bool curve_start_at_pressure(int i, double p, CurveStart& start) {
  const Table* table = table_for(i);
  if (table == nullptr || !(p > 0.0)) return false;
  const double lnp = std::log(p);
  const Piece& first = table->piece[0];
  const Piece& last = table->piece[static_cast<std::size_t>(table->pieces - 1)];
  if (!(lnp <= first.lnp_low_s && lnp >= last.lnp_high_s)) return false;
  int k = 0;
  while (k < table->pieces - 1 && lnp < table->piece[static_cast<std::size_t>(k)].lnp_high_s) ++k;
  const Piece& q = table->piece[static_cast<std::size_t>(k)];
  // Newton steps on ln p = F(x) / (1 - s^2) from the chord of the piece.
  const double mid = 0.5 * (q.s_low + q.s_high), half = 0.5 * (q.s_high - q.s_low);
  double x = 2.0 * (lnp - q.lnp_low_s) / (q.lnp_high_s - q.lnp_low_s) - 1.0;
  for (int it = 0; it < 12; ++it) {
    const SeriesValue v = series(q.lnp, x);
    const double s = mid + half * x, tr = 1.0 - s * s;
    const double slope = (v.df * tr + 2.0 * s * half * v.f) / (tr * tr);
    if (!(slope < 0.0)) return false;
    const double dx = (v.f / tr - lnp) / slope;
    x = std::clamp(x - dx, -1.0, 1.0);
    // Quadratic steps: after one of 1e-11 the rest is far below the table's own accuracy.
    if (std::abs(dx) < 1e-11) break;
  }
  const double s = mid + half * x;
  read(q, s, false, start);
  start.t = table->tc * (1.0 - s * s);
  start.p = p;
  return true;
}

}  // namespace vapron::saturation
