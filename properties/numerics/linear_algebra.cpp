// Dense linear algebra of the engine: Crout LU decomposition with scaled partial pivoting (and
// re-solve with kept factors), the eigenpair of a symmetric matrix nearest a guess, and the
// polynomial through a set of points.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <string_view>
#include <vector>

#include "platform/saved_state.h"
#include "platform/thread_state.h"
#include "properties/numerics/api.h"
#include "properties/numerics/finite_arrays.h"

namespace vapron {
namespace {

using namespace std::string_view_literals;

// An exactly zero pivot after the first is replaced by this (single-precision 1e20, widened),
// so that a rank-deficient system still gives a finite answer.
constexpr double kZeroPivot = 1.0000000200408773e20;

constexpr int kSolveWithKeptOrder = -191;
constexpr int kSolveWithLeadingRowsInOrder = -190;

// Row order of the last factorisation (row numbers counted from 1), kept for the solve-only
// modes.
VAPRON_LOCAL_TLS thread_local SavedState<std::vector<int>> kept_order;

constexpr int kEigenDim = 20;           // leading dimension of the MINEIGEN matrix
constexpr int kMaxJacobiSweeps = 100;   // cyclic Jacobi converges in well under 20 sweeps
constexpr int kMaxFitPoints = 50;

// Column-major access with 1-based (row, column), as the callers' matrices are laid out.
template <typename T>
auto column_major(std::span<T> a, int ndim) {
  return [a, ndim](int i, int j) -> T& {
    return a[static_cast<std::size_t>(i - 1) +
             static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(ndim)];
  };
}

bool holds(std::size_t available, long long needed) {
  return needed >= 0 && available >= static_cast<unsigned long long>(needed);
}

bool matrix_fits(std::size_t available, int n, int ndim) {
  return n >= 1 && n <= ndim && holds(available, static_cast<long long>(ndim) * n);
}

// True when the first n entries of the order vector are row numbers of an n-row matrix.
bool order_in_range(std::span<const int> o, int n) {
  if (!holds(o.size(), n)) return false;
  return std::all_of(o.begin(), o.begin() + n, [n](int row) { return row >= 1 && row <= n; });
}

void set_singular(int& ierr, ErrorText& herr) {
  ierr = 1;
  herr.assign("[LUdecomp error 1] singular matrix\0"sv);
}

// Crout factorisation in the permuted row order kept_order; false (with the error pair set)
// for a zero row or a zero first pivot.
bool factorise(int n, int ndim, std::span<double> a, int& ierr, ErrorText& herr) {
  auto A = column_major(a, ndim);
  std::vector<int>& order = *kept_order;
  order.resize(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 1);
  auto o = [&order](int i) { return order[static_cast<std::size_t>(i - 1)]; };

  std::vector<double> scale(static_cast<std::size_t>(n), 0.0);
  for (int i = 1; i <= n; ++i) {
    double& s = scale[static_cast<std::size_t>(i - 1)];
    for (int j = 1; j <= n; ++j) s = std::max(s, std::fabs(A(i, j)));
    if (s == 0.0) {
      set_singular(ierr, herr);
      return false;
    }
  }

  // Sum over k = 1..count of L(row i, k) U(k, column).
  auto inner = [&](int i, int column, int count) {
    double sum = 0.0;
    for (int k = 1; k <= count; ++k) sum += A(o(i), k) * A(o(k), column);
    return sum;
  };

  SCALED_PIVOT(n, ndim, 1, order, a, scale);
  const double first = A(o(1), 1);
  if (first == 0.0) {
    set_singular(ierr, herr);
    return false;
  }
  for (int j = 2; j <= n; ++j) A(o(1), j) /= first;

  for (int j = 2; j <= n - 1; ++j) {
    for (int i = j; i <= n; ++i) A(o(i), j) -= inner(i, j, j - 1);
    SCALED_PIVOT(n, ndim, j, order, a, scale);
    double& pivot = A(o(j), j);
    if (pivot == 0.0) pivot = kZeroPivot;
    for (int m = j + 1; m <= n; ++m) A(o(j), m) = (A(o(j), m) - inner(j, m, j - 1)) / pivot;
  }
  if (n >= 2) {
    double& last = A(o(n), n);
    last -= inner(n, n, n - 1);
    if (last == 0.0) last = kZeroPivot;
  }
  return true;
}

// Forward and back substitution with the factors in a and the order kept_order; b receives
// the solution in natural order.
void substitute(int n, int ndim, std::span<const double> a, std::span<double> b) {
  auto A = column_major(a, ndim);
  const std::vector<int>& order = *kept_order;
  auto o = [&order](int i) { return order[static_cast<std::size_t>(i - 1)]; };
  auto bo = [&](int i) -> double& { return b[static_cast<std::size_t>(o(i) - 1)]; };

  bo(1) /= A(o(1), 1);
  for (int i = 2; i <= n; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= i - 1; ++j) sum += A(o(i), j) * bo(j);
    bo(i) = (bo(i) - sum) / A(o(i), i);
  }
  for (int i = n - 1; i >= 1; --i) {
    double sum = 0.0;
    for (int j = i + 1; j <= n; ++j) sum += A(o(i), j) * bo(j);
    bo(i) -= sum;
  }
  std::vector<double> x(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) x[static_cast<std::size_t>(i - 1)] = bo(i);
  std::copy(x.begin(), x.end(), b.begin());
}

// Cyclic Jacobi on the n x n symmetric matrix w (leading dimension n), accumulating the
// rotations in vec. Returns false when the off-diagonal part has not vanished within the bound.
bool jacobi_eigen(int n, std::span<double> w, std::span<double> vec) {
  auto W = column_major(w, n);
  auto V = column_major(vec, n);
  constexpr double kEps = std::numeric_limits<double>::epsilon();
  for (int sweep = 0; sweep < kMaxJacobiSweeps; ++sweep) {
    bool rotated = false;
    for (int p = 1; p < n; ++p) {
      for (int q = p + 1; q <= n; ++q) {
        const double apq = W(p, q);
        const double app = W(p, p);
        const double aqq = W(q, q);
        // Negligible against the diagonal: the element is rounding noise.
        if (std::fabs(apq) <= kEps * std::sqrt(std::fabs(app) * std::fabs(aqq))) {
          W(p, q) = W(q, p) = 0.0;
          continue;
        }
        rotated = true;
        const double theta = (aqq - app) / (2.0 * apq);
        const double t = std::fabs(theta) > 1e150
                             ? 0.5 / theta
                             : std::copysign(1.0, theta) /
                                   (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0);
        const double s = t * c;
        for (int k = 1; k <= n; ++k) {
          const double wkp = W(k, p);
          const double wkq = W(k, q);
          W(k, p) = c * wkp - s * wkq;
          W(k, q) = s * wkp + c * wkq;
        }
        for (int k = 1; k <= n; ++k) {
          const double wpk = W(p, k);
          const double wqk = W(q, k);
          W(p, k) = c * wpk - s * wqk;
          W(q, k) = s * wpk + c * wqk;
        }
        for (int k = 1; k <= n; ++k) {
          const double vkp = V(k, p);
          const double vkq = V(k, q);
          V(k, p) = c * vkp - s * vkq;
          V(k, q) = s * vkp + c * vkq;
        }
        // The rotated 2 x 2 block, exactly as the rotation was designed to leave it.
        W(p, p) = app - t * apq;
        W(q, q) = aqq + t * apq;
        W(p, q) = W(q, p) = 0.0;
      }
    }
    if (!rotated) return true;
  }
  return false;
}

}  // namespace

void SCALED_PIVOT(int n, int ndim, int k, std::span<int> o, std::span<const double> a,
                  std::span<const double> s) {
  if (k < 1 || k >= n || !matrix_fits(a.size(), n, ndim) || !holds(s.size(), n) ||
      !order_in_range(o, n))
    return;
  auto A = column_major(a, ndim);
  auto ratio = [&](int i) {
    const int row = o[static_cast<std::size_t>(i - 1)];
    return std::fabs(A(row, k)) / s[static_cast<std::size_t>(row - 1)];
  };
  int best = k;
  double best_ratio = ratio(k);
  for (int i = k + 1; i <= n; ++i) {
    const double r = ratio(i);
    if (r > best_ratio) {
      best_ratio = r;
      best = i;
    }
  }
  std::swap(o[static_cast<std::size_t>(best - 1)], o[static_cast<std::size_t>(k - 1)]);
}

void LUdecomp(int n, int ndim, std::span<double> a, std::span<double> b, int& ierr,
              ErrorText& herr) {
  const int mode = ierr;
  const bool solve_only = mode == kSolveWithKeptOrder || mode == kSolveWithLeadingRowsInOrder;
  auto refuse = [&] {
    ierr = 1;
    herr.assign("[LUdecomp error 1] invalid inputs\0"sv);
  };
  if (!matrix_fits(a.size(), n, ndim) || !holds(b.size(), n) ||
      !checks::finite_matrix(a, n, ndim) || !checks::all_finite(b, static_cast<std::size_t>(n)))
    return refuse();

  if (solve_only) {
    std::vector<int>& order = *kept_order;
    if (mode == kSolveWithLeadingRowsInOrder) {
      const auto leading = static_cast<std::size_t>(std::min(n, 3));
      if (order.size() < leading) order.resize(leading);
      std::iota(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(leading), 1);
    }
    // The kept order must belong to a system of this size.
    if (!order_in_range(order, n)) return refuse();
  } else {
    ierr = 0;
    herr.blank();
    if (!factorise(n, ndim, a, ierr, herr)) return;
  }
  ierr = 0;
  substitute(n, ndim, a, b);
}

void MINEIGEN(int n, std::span<const double> a, std::span<double> v, double& lambda, int& ierr,
              ErrorText& herr) {
  ierr = 0;
  herr.blank();
  if (n < 1 || n > kEigenDim || !matrix_fits(a.size(), n, kEigenDim) || !holds(v.size(), n) ||
      !std::isfinite(lambda)) {
    ierr = 1;
    herr.assign("[MINEIGEN error 1] invalid inputs\0"sv);
    return;
  }
  const double guess = lambda;
  auto A = column_major(a, kEigenDim);
  std::array<double, kEigenDim * kEigenDim> work{};
  std::array<double, kEigenDim * kEigenDim> vectors{};
  const auto size = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  auto W = column_major(std::span<double>(work.data(), size), n);
  auto V = column_major(std::span<double>(vectors.data(), size), n);
  // The symmetric part, so that rounding asymmetry of the caller's matrix does not matter.
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) W(i, j) = 0.5 * A(i, j) + 0.5 * A(j, i);
    V(j, j) = 1.0;
  }
  const bool converged = jacobi_eigen(n, std::span<double>(work.data(), size),
                                      std::span<double>(vectors.data(), size));

  // Nearest the guess; between two equally near, the lower.
  int pick = 1;
  for (int k = 2; k <= n; ++k) {
    const double d = std::fabs(W(k, k) - guess);
    const double best = std::fabs(W(pick, pick) - guess);
    if (d < best || (d == best && W(k, k) < W(pick, pick))) pick = k;
  }
  lambda = W(pick, pick);
  double norm = 0.0;
  for (int i = 1; i <= n; ++i) norm += V(i, pick) * V(i, pick);
  norm = std::sqrt(norm);
  const double sign = V(1, pick) < 0.0 ? -1.0 : 1.0;
  for (int i = 1; i <= n; ++i)
    v[static_cast<std::size_t>(i - 1)] = norm > 0.0 ? sign * V(i, pick) / norm : V(i, pick);

  if (!converged) {
    ierr = 1;
    herr.assign("[MINEIGEN error 1] routine did not converge");
  }
}

void FITL(int n, int ndim, std::span<const double> x, std::span<const double> y, double xval,
          double& yval, std::span<double> c, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  auto refuse = [&] {
    yval = 0.0;
    ierr = 1;
    herr.assign("[FITL error 1] invalid inputs\0"sv);
  };
  // Values that are no number are invalid inputs as much as short arrays.
  const auto given = static_cast<std::size_t>(std::max(n, 0));
  if (!std::isfinite(xval) || !checks::all_finite(x, given) || !checks::all_finite(y, given))
    return refuse();
  if (n == 1) {
    if (y.empty()) return refuse();
    yval = y[0];
    return;
  }
  if (n == 2) {
    if (!holds(x.size(), 2) || !holds(y.size(), 2)) return refuse();
    yval = y[0] + (xval - x[0]) * (y[0] - y[1]) / (x[0] - x[1]);
    return;
  }
  yval = 0.0;
  if (n < 3 || n > kMaxFitPoints || n > ndim || !holds(x.size(), n) || !holds(y.size(), n) ||
      !holds(c.size(), n))
    return refuse();

  // Vandermonde system; its first column of ones means LUdecomp cannot refuse it, and repeated
  // abscissas are absorbed by its zero-pivot rule.
  const auto count = static_cast<std::size_t>(n);
  std::array<double, kMaxFitPoints * kMaxFitPoints> matrix{};
  const std::span<double> m(matrix.data(), count * count);
  auto M = column_major(m, n);
  for (int i = 1; i <= n; ++i) {
    double power = 1.0;
    for (int col = 1; col <= n; ++col) {
      M(i, col) = power;
      power *= x[static_cast<std::size_t>(i - 1)];
    }
  }
  const std::span<double> coefficients = c.first(count);
  std::copy_n(y.begin(), count, coefficients.begin());
  LUdecomp(n, n, m, coefficients, ierr, herr);

  double power = 1.0;
  for (const double cm : coefficients) {
    yval += cm * power;
    power *= xval;
  }
}

}  // namespace vapron
