// Numerical utilities of the property engine: LU decomposition, the eigenvalue nearest a guess,
// polynomial fit and Newton interpolation, natural cubic splines, cubic roots and the parabola
// vertex.
//
// Every routine that can fail ends with the error pair (ierr, herr); none throws. Threads and
// memory: see properties/api.h, which gathers the public headers of every family.
#pragma once

#include <span>

#include "platform/fixed_text.h"

namespace vapron {

// ---- linear algebra -------------------------------------------------------------------------
// Matrices are column-major with leading dimension ndim: element (i, j), 1-based, at
// (i - 1) + (j - 1) * ndim.

// Crout LU decomposition with scaled partial pivoting and solve; b receives the solution and a
// the factors. ierr on entry -191 re-solves with the kept factors, -190 with the kept order but
// rows 1..3 in natural order. ierr = 1 for a singular matrix (zero row or zero first pivot; a
// later zero pivot becomes 1e20) and for n outside 1..ndim, spans shorter than ndim * n and n,
// or a kept order that does not fit n.
void LUdecomp(int n, int ndim, std::span<double> a, std::span<double> b, int& ierr,
              ErrorText& herr);
// Pivot step for column k (1-based): swaps into position k the row of positions k..n with the
// largest |a(o(i), k)| / s(o(i)), the first on ties. o holds row numbers counted from 1; an
// inconsistent input leaves o unchanged.
void SCALED_PIVOT(int n, int ndim, int k, std::span<int> o, std::span<const double> a,
                  std::span<const double> s);
// Eigenvalue of the symmetric matrix a (leading dimension 20, 1 <= n <= 20) nearest the guess
// lambda (the lower of two equally near), with its normalised eigenvector (first element
// non-negative); a is not changed. ierr = 1 for invalid inputs or when the Jacobi sweeps do
// not converge.
void MINEIGEN(int n, std::span<const double> a, std::span<double> v, double& lambda, int& ierr,
              ErrorText& herr);
// Value at xval of the polynomial through the n points (1 <= n <= 50, n <= ndim for n >= 3),
// and its coefficients c[m] of xval^m (written only for 3 <= n <= 50).
void FITL(int n, int ndim, std::span<const double> x, std::span<const double> y, double xval,
          double& yval, std::span<double> c, int& ierr, ErrorText& herr);

// ---- interpolation, splines and scalar solvers ----------------------------------------------

inline constexpr int kMaxSplineIntervals = 1088;

// Second derivatives of the natural cubic spline through m + 1 points. Returns false and
// writes nothing when m is outside 1..kMaxSplineIntervals or the arrays hold fewer than m + 1.
bool CUBIC_SPLINE_SETUP(int m, std::span<const double> x, std::span<const double> y,
                        std::span<double> y2);
// Tridiagonal system (no pivoting; a zero pivot contributes zero): d diagonal, u[i] in row i
// column i+1, l[i] in row i+1 column i (u and l need n - 1 entries). Returns false and writes
// nothing when n is outside 1..kMaxSplineIntervals or an array is too short.
bool TRIDIAGONAL_SOLVE(int n, std::span<const double> d, std::span<const double> u,
                       std::span<const double> l, std::span<const double> r,
                       std::span<double> x);
// Value of the spline at xval from the cubic of the interval that holds it (n >= 3 points).
// ierr = 192 outside x[0]..x[n-1], 1 for invalid inputs; yval = 0 then.
void CSPLNVAL(int n, std::span<const double> x, std::span<const double> y,
              std::span<const double> y2, double xval, double& yval, int& ierr, ErrorText& herr);
// Value at xval of the Newton polynomial through n points; n outside 1..20 gives 0 without an
// error, arrays shorter than n give ierr = 1.
void NEWTON_INTERPOLATE(int n, std::span<const double> x, std::span<const double> y, double xval,
                        double& yval, int& ierr, ErrorText& herr);
// Real roots of x^3 + a[2] x^2 + a[1] x + a[0]. One real root fills all three places;
// otherwise r[1] is the largest root, r[0] the smallest unless it is negative (then the
// largest), r[2] the third root of the trigonometric form or the double root.
void CUBIC_ROOTS(std::span<const double, 3> a, std::span<double, 3> r);
double SIGNED_CUBE_ROOT(double v);
// Vertex of the parabola through three points (n = 3) or the zero of the line through the
// first two (n = 2, or as fallback); limited to +-100000. ierr = 2 for negative curvature,
// 1 for invalid inputs.
void MINP(int n, std::span<const double> x, std::span<const double> y, double& xmin, int& ierr,
          ErrorText& herr);

}  // namespace vapron
