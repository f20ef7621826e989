// Small numerical utilities: natural cubic spline (set-up, tridiagonal solve, evaluation),
// Newton interpolation, real roots of a cubic, signed cube root and parabola-vertex step.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <string_view>

#include "platform/fortran_format.h"
#include "platform/thread_state.h"
#include "properties/numerics/api.h"
#include "properties/numerics/finite_arrays.h"
#include "properties/numerics/spline_cubic.h"
#include "properties/setup/api.h"

namespace vapron {
namespace {

using namespace std::string_view_literals;

// Supplies small numerical kernels that work on caller-owned arrays. A spline takes two stages:
// CUBIC_SPLINE_SETUP turns the knots into second derivatives, and CSPLNVAL later needs that result
// together with the same x and y. The set-up and TRIDIAGONAL_SOLVE share one elimination, whose
// buffers belong to the thread and carry nothing from one call to the next. The Newton, cubic and
// parabola routines keep no state at all. Array sizes are tested before elements are read; a
// failure shows as false from the two system solvers and as ierr = 1 from the evaluators.
constexpr auto kMaxSpline = static_cast<std::size_t>(kMaxSplineIntervals);
constexpr int kMaxNewtonPoints = 20;
constexpr double kMinpLimit = 100000.0;

// A negative need is refused before the cast, which would turn -1 into a huge count. A need of 0
// accepts an empty span, so TRIDIAGONAL_SOLVE with n = 1 can do without off-diagonals.
bool holds(std::size_t available, int needed) {
  return needed >= 0 && available >= static_cast<std::size_t>(needed);
}

// Work arrays of the spline routines; overwritten by every call, too large for the stack.
struct SplineWork {
  // CUBIC_SPLINE_SETUP fills this first group and passes it to solve_tridiagonal, which writes the
  // second group as it reads the first; the two must not share storage.
  std::array<double, kMaxSpline> h, dy, diagonal, off_diagonal, rhs, second;
  std::array<double, kMaxSpline> beta, gamma, z;
};
VAPRON_LOCAL_TLS thread_local SplineWork work;

// 0 where the divisor is 0: a zero pivot or width contributes nothing.
double quotient(double num, double den) { return den == 0.0 ? 0.0 : num / den; }

// Elimination without pivoting on an already checked system of n >= 1 equations; u and l need
// n - 1 entries.
void solve_tridiagonal(int n, std::span<const double> d, std::span<const double> u,
                       std::span<const double> l, std::span<const double> r,
                       std::span<double> x) {
  const auto last = static_cast<std::size_t>(n - 1);
  auto& beta = work.beta;
  auto& gamma = work.gamma;
  auto& z = work.z;
  // The forward pass keeps the pivots in beta, the scaled upper diagonal in gamma and the reduced
  // right-hand side in z. The inputs are read in this pass alone, before x is written, so x may be
  // the same array as r.
  beta[0] = d[0];
  z[0] = quotient(r[0], beta[0]);
  for (std::size_t i = 1; i <= last; ++i) {
    gamma[i - 1] = quotient(u[i - 1], beta[i - 1]);
    beta[i] = d[i] - l[i - 1] * gamma[i - 1];
    z[i] = quotient(r[i] - l[i - 1] * z[i - 1], beta[i]);
  }
  x[last] = z[last];
  // The unsigned index is tested before it is decremented, so it runs from last - 1 down to 0 and
  // the loop is skipped for a single equation.
  for (std::size_t i = last; i-- > 0;) x[i] = z[i] - gamma[i] * x[i + 1];
}

void refuse(int& ierr, ErrorText& herr, std::string_view text) {
  ierr = 1;
  herr.assign(text);
}

}  // namespace

bool CUBIC_SPLINE_SETUP(int m, std::span<const double> x, std::span<const double> y,
                        std::span<double> y2) {
  if (m < 1 || m > kMaxSplineIntervals || !holds(x.size(), m + 1) || !holds(y.size(), m + 1) ||
      !holds(y2.size(), m + 1))
    return false;
  const auto intervals = static_cast<std::size_t>(m);
  for (std::size_t i = 0; i < intervals; ++i) {
    work.h[i] = x[i + 1] - x[i];
    work.dy[i] = y[i + 1] - y[i];
  }
  // One equation per interior point; the matrix is symmetric, so one array serves both
  // off-diagonals.
  const std::size_t equations = intervals - 1;
  // Equation e belongs to knot e + 1. For x = 0, 1, 2 and y = 0, 1, 0 the diagonal is 4 and the
  // right-hand side 6 * (-1 - 1) = -12, so y2 becomes 0, -3, 0.
  for (std::size_t e = 0; e < equations; ++e) {
    const double left = work.h[e];
    const double right = work.h[e + 1];
    work.diagonal[e] = 2.0 * (left + right);
    work.off_diagonal[e] = right;
    work.rhs[e] = (left == 0.0 || right == 0.0)
                      ? 0.0
                      : 6.0 * (work.dy[e + 1] / right - work.dy[e] / left);
  }
  // With m = 1 there is no interior knot, and the solver must not be entered with n = 0. Both end
  // values are then 0 and the spline is a straight line.
  if (equations > 0)
    solve_tridiagonal(static_cast<int>(equations), work.diagonal, work.off_diagonal,
                      work.off_diagonal, work.rhs, work.second);
  y2[0] = 0.0;
  y2[intervals] = 0.0;
  std::copy_n(work.second.begin(), equations, y2.begin() + 1);
  return true;
}

bool TRIDIAGONAL_SOLVE(int n, std::span<const double> d, std::span<const double> u,
                       std::span<const double> l, std::span<const double> r,
                       std::span<double> x) {
  if (n < 1 || n > kMaxSplineIntervals || !holds(d.size(), n) || !holds(u.size(), n - 1) ||
      !holds(l.size(), n - 1) || !holds(r.size(), n) || !holds(x.size(), n))
    return false;
  solve_tridiagonal(n, d, u, l, r, x);
  return true;
}

void CSPLNVAL(int n, std::span<const double> x, std::span<const double> y,
              std::span<const double> y2, double xval, double& yval, int& ierr,
              ErrorText& herr) {
  ierr = 0;
  herr.blank();
  yval = 0.0;
  const auto count = static_cast<std::size_t>(std::max(n, 0));
  if (n < 3 || !holds(x.size(), n) || !holds(y.size(), n) || !holds(y2.size(), n) ||
      !std::isfinite(xval) || !checks::all_finite(x, count) || !checks::all_finite(y, count) ||
      !checks::all_finite(y2, count)) {
    refuse(ierr, herr, "[CSPLNVAL error 1] invalid inputs\0"sv);
    ERROR_MESSAGE_TIDY(ierr, herr);
    return;
  }
  const auto last = static_cast<std::size_t>(n - 1);
  if (xval < x[0] || xval > x[last])
    return numerics::spline_range_error(x[0], xval, x[last], ierr, herr);
  // The interval that holds xval: the last one whose left knot is not beyond it.
  std::size_t j = last - 1;
  while (j > 0 && x[j] > xval) --j;
  // A knot belongs to the interval on its right: with x = 0, 1, 2 the abscissa 1 gives j = 1. The
  // last knot has no such interval and uses the one on its left.
  yval = numerics::spline_cubic(x, y, y2, j, xval);
}

void NEWTON_INTERPOLATE(int n, std::span<const double> x, std::span<const double> y,
                        double xval, double& yval, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  yval = 0.0;
  // This exit comes before the array tests, so a count out of range returns 0 with ierr = 0 even
  // when the arrays are too short.
  if (n < 1 || n > kMaxNewtonPoints) return;
  const auto count = static_cast<std::size_t>(n);
  if (!holds(x.size(), n) || !holds(y.size(), n) || !std::isfinite(xval) ||
      !checks::all_finite(x, count) || !checks::all_finite(y, count))
    return refuse(ierr, herr, "[NEWTON_INTERPOLATE error 1] invalid inputs\0"sv);

  // Divided differences in place: after level k, diff[i] holds T(i, k); its first entry is
  // the coefficient of level k.
  std::array<double, kMaxNewtonPoints> diff{};
  std::copy_n(y.begin(), count, diff.begin());
  yval = diff[0];
  double product = 1.0;
  for (std::size_t k = 1; k < count; ++k) {
    // Ascending i leaves diff[i + 1] at level k - 1 until it has been used. For x = 0, 1, 2 and y
    // = 0, 1, 4 the leading entries are 0, 1, 1, which at xval = 3 add up to 0 + 1 * 3 + 1 * 6 =
    // 9.
    for (std::size_t i = 0; i + k < count; ++i) {
      const double width = x[i + k] - x[i];
      diff[i] = std::fabs(width) > 1e-20 ? (diff[i + 1] - diff[i]) / width : 0.0;
    }
    product *= xval - x[k - 1];
    yval += diff[0] * product;
  }
}

void CUBIC_ROOTS(std::span<const double, 3> a, std::span<double, 3> r) {
  // Substituting x = y - b removes the square term and leaves y^3 + 3 q y - 2 p = 0. The sign of
  // disc then separates three distinct real roots (negative) from a single one (positive) or a
  // repeated one (zero).
  const double b = a[2] / 3.0;
  const double q = a[1] / 3.0 - b * b;
  const double p = (a[1] * b - a[0]) / 2.0 - b * b * b;
  const double disc = q * q * q + p * p;

  double largest = 0.0;
  double smallest = 0.0;
  if (disc < 0.0) {
    const double s = 2.0 * std::cbrt(std::sqrt(p * p - disc));
    // The arctangent is negative for p < 0; adding pi moves theta into the range 0 to pi that the
    // cosine form needs. For roots 1, 2, 3 p is 0, so theta is pi / 2 and r becomes 1, 3, 2.
    double theta = std::fabs(p) > 1e-20 ? std::atan(std::sqrt(-disc) / p) : std::numbers::pi / 2.0;
    if (theta < 0.0) theta += std::numbers::pi;
    const double t = theta / 3.0;
    const std::array<double, 3> roots{s * std::cos(t) - b,
                                      s * std::cos(t + 2.0943951023931953) - b,
                                      s * std::cos(t + 4.1887902047863905) - b};
    r[2] = roots[2];
    largest = std::max({roots[0], roots[1], roots[2]});
    smallest = std::min({roots[0], roots[1], roots[2]});
  } else {
    const double root_of_disc = std::sqrt(disc);
    const double u = SIGNED_CUBE_ROOT(p + root_of_disc);
    const double v = SIGNED_CUBE_ROOT(p - root_of_disc);
    const double single = u + v - b;
    // Zero here means a repeated root. For x^3 - 6 x^2 + 9 x - 4 both cube roots are 1 and b is
    // -2, so the single root is 4, the double root 1 and r ends as 1, 4, 1.
    if (root_of_disc > 0.0) {
      r[0] = r[1] = r[2] = single;
      return;
    }
    const double twice = -(u + v) / 2.0 - b;
    r[2] = twice;
    largest = std::max(single, twice);
    smallest = std::min(single, twice);
  }
  r[1] = largest;
  r[0] = smallest >= 0.0 ? smallest : largest;
}

double SIGNED_CUBE_ROOT(double v) {
  const double root = std::cbrt(std::fabs(v));
  return v < 0.0 ? -root : root;
}

void MINP(int n, std::span<const double> x, std::span<const double> y, double& xmin, int& ierr,
          ErrorText& herr) {
  ierr = 0;
  herr.blank();
  xmin = 0.0;
  if ((n != 2 && n != 3) || !holds(x.size(), n) || !holds(y.size(), n) ||
      !checks::all_finite(x, static_cast<std::size_t>(n)) ||
      !checks::all_finite(y, static_cast<std::size_t>(n)))
    return refuse(ierr, herr, "[MINP error 1] invalid inputs\0"sv);

  const double x1 = x[0];
  const double x2 = x[1];
  const double y1 = y[0];
  const double y2 = y[1];
  if (n == 3) {
    const double x3 = x[2];
    const double y3 = y[2];
    const double h = (x3 - x1) * (x1 - x2) * (x2 - x3);
    // c is the coefficient of x^2. Two equal abscissas make h zero, and c = 0 then sends the call
    // on to the secant step without an error.
    const double c = h != 0.0 ? (y3 * (x1 - x2) + y1 * (x2 - x3) + y2 * (x3 - x1)) / -h : 0.0;
    if (h != 0.0 && x1 != x2 && c != 0.0) {
      // The chord slope equals the linear coefficient plus (x1 + x2) * c, which gives the vertex.
      // For x = 0, 1, 2 and y = 4, 1, 0 c is 1, the slope -3 and xmin = 4 / 2 = 2.
      xmin = -((y1 - y2) / (x1 - x2) - (x1 + x2) * c) / (2.0 * c);
      if (c > 0.0) {
        xmin = std::clamp(xmin, -kMinpLimit, kMinpLimit);
        return;
      }
      // There is no return here: the error stays set while the secant step below still replaces or
      // halves xmin.
      ierr = 2;
      herr.assign("[MINP error 2] curvature of parabola is negative\0"sv);
    }
  }
  // Secant step on the first two points; a flat line leaves half of what xmin holds.
  if (y1 == y2) {
    xmin /= 2.0;
    return;
  }
  xmin = std::clamp(x1 - y1 * (x1 - x2) / (y1 - y2), -kMinpLimit, kMinpLimit);
}

}  // namespace vapron
