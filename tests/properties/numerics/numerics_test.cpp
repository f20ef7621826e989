// Linear solvers, fitting, splines, interpolation and the scalar solvers: hand-worked values,
// identities (residuals, polynomial roots, knot reproduction) and the refusal of bad input.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "properties/api.h"

namespace vapron {
namespace {

using namespace std::string_view_literals;

// The single-precision number nearest 1e20, widened to double. LUdecomp puts it in place of a last
// pivot that is exactly 0, so comparisons with plain 1e20 would miss by about 2e12.
constexpr double kWidenedZeroPivot = 1.0000000200408773e20;

// The text before the first NUL, and whether a NUL ends it.
void expect_message(const ErrorText& herr, std::string_view text, bool nul_ended) {
  EXPECT_EQ(herr.message(), text);
  // The text compares equal whether a NUL or other padding follows it, so the ending needs a check
  // of its own: either the character just past the text is a NUL, or none occurs anywhere in the
  // buffer.
  if (nul_ended) {
    EXPECT_EQ(herr[text.size()], '\0') << "message should end with a NUL";
  } else {
    EXPECT_EQ(herr.full().find('\0'), std::string_view::npos);
  }
}

// Column-major n x n matrix with leading dimension ndim from rows.
std::vector<double> column_major(const std::vector<std::vector<double>>& rows, int ndim) {
  const std::size_t n = rows.size();
  // Rows n to ndim - 1 of each column keep the filler -777, so a routine that mixes up n and ndim
  // reads or overwrites a value that shows. With ndim = 9, row 1 of column 2 (from 0) lies at 1 +
  // 2 * 9 = 19.
  std::vector<double> a(static_cast<std::size_t>(ndim) * n, -777.0);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) a[i + j * static_cast<std::size_t>(ndim)] = rows[i][j];
  return a;
}

// ---- LUdecomp -------------------------------------------------------------------------------

// One LUdecomp call with ierr = mode on entry; returns ierr.
int lu(int n, int ndim, std::vector<double>& a, std::vector<double>& b, int mode = 0,
       ErrorText* herr = nullptr) {
  ErrorText local;
  // LUdecomp reads ierr before it writes it: 0 factors and solves, -191 solves with the factors
  // and row order kept from the last factorization, -190 solves with the factors in natural row
  // order. On return the same variable holds the status.
  int ierr = mode;
  LUdecomp(n, ndim, a, b, ierr, herr ? *herr : local);
  return ierr;
}

// One system A x = b, with A written by rows as on paper; column_major turns it into the layout
// LUdecomp takes.
struct LuCase {
  const char* name;
  std::vector<std::vector<double>> rows;
  std::vector<double> b;
  std::vector<double> x;
};

// The solution replaces b in place. In the rank deficient case elimination leaves 0 * x2 = -1;
// with the pivot replaced, x2 is about -1e-20 and x1 = 1 - 2 * x2 rounds to 1.
TEST(LUdecomp, SolvesHandWorkedSystems) {
  const LuCase cases[] = {
      // Scaled pivot takes the second row first (3/4 > 1/2).
      {"pivoted 2x2", {{1, 2}, {3, 4}}, {5, 6}, {-4, 4.5}},
      // Rank deficient: the last pivot is exactly 0 and becomes 1e20.
      {"rank deficient", {{1, 2}, {2, 4}}, {1, 1}, {1, -1.0 / kWidenedZeroPivot}},
      {"1x1", {{4}}, {2}, {0.5}},
      {"3x3", {{2, 1, 1}, {4, -6, 0}, {-2, 7, 2}}, {5, -2, 9}, {1, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.rows.size());
    auto a = column_major(c.rows, n);
    auto b = c.b;
    // Starts with text in it, so that a blank result shows that a successful factor-and-solve
    // clears the message.
    ErrorText herr("left over");
    EXPECT_EQ(lu(n, n, a, b, 0, &herr), 0);
    EXPECT_TRUE(herr.is_blank());
    for (int i = 0; i < n; ++i) EXPECT_NEAR(b[i], c.x[i], 1e-14 * (1 + std::fabs(c.x[i])));
  }
}

TEST(LUdecomp, ZeroPivotIsStoredAsWidenedSinglePrecision) {
  auto a = column_major({{1, 2}, {2, 4}}, 2);
  std::vector<double> b{1, 1};
  ASSERT_EQ(lu(2, 2, a, b), 0);
  EXPECT_EQ(a[3], kWidenedZeroPivot);  // a(2, 2): the second pivot row is row 2
  // Exact equality holds because 1 + 2e-20 rounds to 1 in double precision.
  EXPECT_EQ(b[0], 1.0);
  EXPECT_EQ(b[1], -1.0 / kWidenedZeroPivot);
}

// Both matrices fail before the last pivot is reached: one has a row with no scale to divide by,
// the other has no nonzero entry to choose in column 1. This differs from a zero in the last pivot
// alone, which is replaced and solved. A refusal leaves b as it was.
TEST(LUdecomp, SingularMatricesAreRefusedWithTheSameText) {
  const std::vector<std::vector<double>> zero_row{{1, 2}, {0, 0}};
  const std::vector<std::vector<double>> zero_first_column{{0, 2}, {0, 4}};
  for (const auto* rows : {&zero_row, &zero_first_column}) {
    SCOPED_TRACE(rows == &zero_row ? "zero row" : "zero first column");
    auto a = column_major(*rows, 2);
    std::vector<double> b{3, 7};
    ErrorText herr;
    EXPECT_EQ(lu(2, 2, a, b, 0, &herr), 1);
    expect_message(herr, "[LUdecomp error 1] singular matrix", true);
    EXPECT_EQ(b, (std::vector<double>{3, 7}));
  }
}

// The row order is not part of the arguments: LUdecomp remembers it from the factoring call, so a
// -191 call must follow the factorization it belongs to, with no other factorization in between.
TEST(LUdecomp, ResolvesWithKeptFactors) {
  auto a = column_major({{1, 2}, {3, 4}}, 2);
  std::vector<double> b{5, 6};
  ASSERT_EQ(lu(2, 2, a, b), 0);
  // The factors overwrite the matrix, so this copy is what shows that later solves only read them.
  const auto factors = a;

  // Columns of the inverse, 1/(-2) [[4, -2], [-3, 1]].
  const std::array<std::array<double, 2>, 2> rhs{{{1, 0}, {0, 1}}};
  // Each inner pair is a column of the inverse, not a row, since solving for unit vector k yields
  // column k.
  const std::array<std::array<double, 2>, 2> inverse_columns{{{-2, 1.5}, {1, -0.5}}};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    std::vector<double> e(rhs[k].begin(), rhs[k].end());
    ErrorText herr("kept");
    EXPECT_EQ(lu(2, 2, a, e, -191, &herr), 0);
    EXPECT_EQ(herr, "kept");  // the solve-only mode leaves the text alone
    EXPECT_NEAR(e[0], inverse_columns[k][0], 1e-15);
    EXPECT_NEAR(e[1], inverse_columns[k][1], 1e-15);
    EXPECT_EQ(a, factors);
  }
}

TEST(LUdecomp, NaturalOrderModeUsesFactorsAsGiven) {
  // L = [[2, 0], [4, 3]], unit-diagonal U = [[1, 0.5], [0, 1]]: L U = [[2, 1], [4, 5]].
  std::vector<double> a{2, 4, 0.5, 3};
  std::vector<double> b{3, 9};
  // Traced by hand: forward, y1 = 3 / 2 = 1.5 and y2 = (9 - 4 * 1.5) / 3 = 1; backward, x2 = 1 and
  // x1 = 1.5 - 0.5 * 1 = 1. The unit diagonal of U is implied, which lets both factors share one
  // array.
  EXPECT_EQ(lu(2, 2, a, b, -190), 0);
  EXPECT_DOUBLE_EQ(b[0], 1.0);
  EXPECT_DOUBLE_EQ(b[1], 1.0);
}

TEST(LUdecomp, SixBySixResidualWithWiderLeadingDimension) {
  constexpr int n = 6;
  constexpr int ndim = 9;
  std::vector<std::vector<double>> rows(n, std::vector<double>(n));
  // The added 1.5 sits off the diagonal, at row (j + 2) mod 6 of column j: column 0 has it in row
  // 2, column 5 in row 1.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      rows[i][j] = std::sin(1.7 * i + 0.9 * j * j) + (i == (j + 2) % n ? 1.5 : 0.0);
  auto a = column_major(rows, ndim);
  const std::vector<std::vector<double>> rhs{{1, -2, 3, 0.5, 7, -1}, {0, 0, 1, 0, 0, 0}};
  for (std::size_t k = 0; k < rhs.size(); ++k) {
    SCOPED_TRACE(k);
    std::vector<double> b = rhs[k];
    // The first right-hand side factors the matrix and the second reuses the result, so the loop
    // order matters: a now holds factors, and factoring it again would solve a different system.
    ASSERT_EQ(lu(n, ndim, a, b, k == 0 ? 0 : -191), 0);
    for (int i = 0; i < n; ++i) {
      double row_sum = 0.0;
      // The residual is formed from rows, because a no longer holds the matrix.
      for (int j = 0; j < n; ++j) row_sum += rows[i][j] * b[j];
      EXPECT_NEAR(row_sum, rhs[k][i], 1e-12);
    }
  }
  // Indexes 6 to 8 are the padding below the first column, still at the filler from column_major.
  for (int i = n; i < ndim; ++i) EXPECT_EQ(a[i], -777.0) << "padding row " << i << " touched";
}

// A refused call must return 1 and leave both arrays unchanged. The two re-solve cases have arrays
// that are large enough; what rules them out is the order 5 against the kept order 2.
TEST(LUdecomp, RefusesCountsOutsideItsArrays) {
  struct Case {
    const char* name;
    int n, ndim;
    std::size_t a_size, b_size;
    int mode;
  };
  const Case cases[] = {
      {"n = 0", 0, 2, 4, 2, 0},
      {"n > ndim", 3, 2, 9, 3, 0},
      {"short a", 2, 2, 3, 2, 0},
      {"short b", 2, 2, 4, 1, 0},
      {"negative ndim", 1, -1, 4, 2, 0},
      {"re-solve larger than the kept order", 5, 5, 25, 5, -191},
      {"natural order larger than the kept order", 5, 5, 25, 5, -190},
  };
  // Leave a small kept order behind.
  auto small = column_major({{1, 2}, {3, 4}}, 2);
  std::vector<double> small_b{5, 6};
  // This has to be the last successful factorization before the loop, as it sets the kept order to
  // 2.
  ASSERT_EQ(lu(2, 2, small, small_b), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> a(c.a_size, 1.0);
    // In a 5 x 5 matrix a step of 6 walks the diagonal (0, 6, 12, 18, 24). Threes there over ones
    // elsewhere give a matrix that is not singular, so singularity cannot be the cause of the
    // refusal.
    for (std::size_t i = 0; i < c.a_size; i += 6) a[i] = 3.0;
    std::vector<double> b(c.b_size, 2.0);
    const auto a0 = a;
    const auto b0 = b;
    ErrorText herr;
    EXPECT_EQ(lu(c.n, c.ndim, a, b, c.mode, &herr), 1);
    expect_message(herr, "[LUdecomp error 1] invalid inputs", true);
    EXPECT_EQ(a, a0);
    EXPECT_EQ(b, b0);
  }
}

// The order o holds row numbers counted from 1, and s holds the largest magnitude in each row. The
// pivot search swaps entries of o and never moves the matrix rows, so one swap turns {1, 2, 3}
// into {2, 1, 3}.
TEST(ScaledPivot, PicksLargestScaledEntryFirstOnTies) {
  // Column 1 of rows (1, 2), (3, 4), (3, 4): scaled 1/2, 3/4, 3/4; the first 3/4 wins.
  const auto a = column_major({{1, 2, 0}, {3, 4, 0}, {3, 4, 0}}, 3);
  const std::vector<double> s{2, 4, 4};
  std::vector<int> o{1, 2, 3};
  SCALED_PIVOT(3, 3, 1, o, a, s);
  EXPECT_EQ(o, (std::vector<int>{2, 1, 3}));
  // Last column: nothing to choose.
  SCALED_PIVOT(3, 3, 3, o, a, s);
  EXPECT_EQ(o, (std::vector<int>{2, 1, 3}));
  // A row number outside the matrix leaves the order alone.
  std::vector<int> bad{1, 7, 3};
  // Row 7 has no entry in the three scales, so the call has to stop before using it as an index.
  SCALED_PIVOT(3, 3, 1, bad, a, s);
  EXPECT_EQ(bad, (std::vector<int>{1, 7, 3}));
}

// ---- MINEIGEN -------------------------------------------------------------------------------

struct EigenCase {
  const char* name;
  std::vector<std::vector<double>> rows;
  // Passed in through lambda, which the routine then overwrites with the eigenvalue nearest to it.
  double guess;
  double lambda;
  std::vector<double> v;
};

// Runs MINEIGEN on a matrix stored with its fixed leading dimension of 20 and checks that the
// matrix comes back unchanged. lambda carries the guess in and the eigenvalue out.
void run_mineigen(const std::vector<std::vector<double>>& rows, double& lambda,
                  std::vector<double>& v, int& ierr, ErrorText& herr) {
  const auto a = column_major(rows, 20);
  // The full 20 x 20 storage. Below the first n rows the used columns still hold -777, so reading
  // past row n would spoil the eigenvalue; the unused columns are 0.
  std::vector<double> padded(400, 0.0);
  std::copy(a.begin(), a.end(), padded.begin());
  const auto before = padded;
  v.assign(rows.size(), 0.0);
  MINEIGEN(static_cast<int>(rows.size()), padded, v, lambda, ierr, herr);
  EXPECT_EQ(padded, before);
}

// Eigenvectors are compared with their sign, so the expected ones have unit length and a positive
// first nonzero component. The second difference matrix has eigenvalues 2 - sqrt(2), 2 and 2 +
// sqrt(2); a guess of 2.2 is nearest the middle one.
TEST(MINEIGEN, ReturnsEigenpairNearestTheGuess) {
  const double r = std::sqrt(0.5);
  const double s2 = std::sqrt(2.0);
  const EigenCase cases[] = {
      {"[[2,1],[1,2]]", {{2, 1}, {1, 2}}, 0.0, 1.0, {r, -r}},
      {"[[2,1],[1,2]] near 3", {{2, 1}, {1, 2}}, 2.9, 3.0, {r, r}},
      {"diag(1,3)", {{1, 0}, {0, 3}}, 0.0, 1.0, {1, 0}},
      // The first unit vector is the eigenvector of the other eigenvalue.
      {"diag(3,1)", {{3, 0}, {0, 1}}, 0.0, 1.0, {0, 1}},
      {"tie goes to the lower", {{1, 0}, {0, -1}}, 0.0, -1.0, {0, 1}},
      {"1x1", {{-4}}, 10.0, -4.0, {1}},
      {"second difference", {{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}}, 0.0, 2 - s2, {0.5, r, 0.5}},
      {"second difference mid", {{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}}, 2.2, 2.0, {r, 0, -r}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double lambda = c.guess;
    std::vector<double> v;
    // Stale values in ierr and herr show that success resets both.
    int ierr = 5;
    ErrorText herr("x");
    run_mineigen(c.rows, lambda, v, ierr, herr);
    EXPECT_EQ(ierr, 0);
    EXPECT_TRUE(herr.is_blank());
    EXPECT_NEAR(lambda, c.lambda, 1e-14);
    for (std::size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i], c.v[i], 1e-14);
  }
}

TEST(MINEIGEN, SixBySixWithKnownSpectrum) {
  // Q diag(d) Q with the reflection Q = I - 2 w w^T / (w . w): eigenvectors are Q's columns.
  const std::vector<double> d{5, -3, 0.25, 7, 1.5, -0.5};
  const std::vector<double> w{1, -2, 0.5, 3, 1, -1};
  constexpr int n = 6;
  double ww = 0.0;
  for (double wi : w) ww += wi * wi;
  std::vector<std::vector<double>> q(n, std::vector<double>(n)), rows(n, std::vector<double>(n));
  // A reflection is symmetric and orthogonal, so Q diag(d) Q has exactly the eigenvalues d. Here w
  // . w = 16.25.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) q[i][j] = (i == j ? 1.0 : 0.0) - 2.0 * w[i] * w[j] / ww;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k) rows[i][j] += q[i][k] * d[k] * q[j][k];

  struct Pick {
    double guess;
    int index;  // of d
  };
  // Nearest means by distance, not by size: from 0 the value 0.25 beats -0.5, from -2 the value -3
  // (distance 1) beats -0.5 (distance 1.5), and a guess of 100 far outside the spectrum picks 7.
  for (const Pick p : {Pick{0.0, 2}, Pick{1.2, 4}, Pick{-2.0, 1}, Pick{100.0, 3}}) {
    SCOPED_TRACE(p.guess);
    double lambda = p.guess;
    std::vector<double> v;
    int ierr = 0;
    ErrorText herr;
    run_mineigen(rows, lambda, v, ierr, herr);
    ASSERT_EQ(ierr, 0);
    EXPECT_NEAR(lambda, d[p.index], 1e-13);
    // MINEIGEN returns the first component nonnegative, while a column of Q may start below 0. For
    // index 2, q[0][2] = -2 * 1 * 0.5 / 16.25, about -0.06, so the whole column is negated before
    // comparing.
    const double sign = q[0][p.index] < 0 ? -1.0 : 1.0;
    EXPECT_GE(v[0], 0.0);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(v[i], sign * q[i][p.index], 1e-13);
  }
}

TEST(MINEIGEN, ReportsInvalidInputsAndNonConvergence) {
  std::vector<double> a(400, 0.0);
  std::vector<double> v(20, 0.0);
  // The values just outside the accepted orders 1 to 20.
  for (int n : {0, 21}) {
    SCOPED_TRACE(n);
    double lambda = 0.0;
    int ierr = 0;
    ErrorText herr;
    MINEIGEN(n, a, v, lambda, ierr, herr);
    EXPECT_EQ(ierr, 1);
    expect_message(herr, "[MINEIGEN error 1] invalid inputs", true);
  }
  {
    SCOPED_TRACE("short matrix");
    double lambda = 0.0;
    int ierr = 0;
    ErrorText herr;
    // Order 3 needs three columns of 20, which is 60 entries; 59 is one short.
    MINEIGEN(3, std::span<const double>(a).first(59), v, lambda, ierr, herr);
    EXPECT_EQ(ierr, 1);
  }
  {
    SCOPED_TRACE("NaN");
    // With leading dimension 20 the 2 x 2 matrix occupies indexes 0, 1, 20 and 21. NaN off the
    // diagonal passes the input check and ends as non-convergence, whereas a NaN guess counts as
    // invalid input.
    a[0] = a[21] = 1.0;
    a[1] = a[20] = std::nan("");
    double lambda = 0.0;
    int ierr = 0;
    ErrorText herr;
    MINEIGEN(2, a, v, lambda, ierr, herr);
    EXPECT_EQ(ierr, 1);
    // This message carries no NUL, unlike the invalid-input one.
    expect_message(herr, "[MINEIGEN error 1] routine did not converge", false);
  }
}

// ---- FITL -----------------------------------------------------------------------------------

TEST(FITL, PolynomialThroughThePoints) {
  struct Case {
    const char* name;
    std::vector<double> x, y;
    double xval, yval;
    std::vector<double> c;  // empty: not written
  };
  const Case cases[] = {
      {"one point", {4}, {7}, 10, 7, {}},
      {"two points", {1, 3}, {2, 6}, 2, 4, {}},
      {"three points", {0, 1, 2}, {1, 2, 5}, 3, 10, {1, 0, 1}},
      // Repeated abscissa: the zero last pivot becomes 1e20 and the top coefficient vanishes.
      {"repeated abscissa", {0, 1, 1}, {1, 2, 2}, 2, 3, {1, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.x.size());
    // The filler -5 shows whether coefficients were written: for one and two points they are not,
    // from three points on they come back in ascending powers. The points (0, 1), (1, 2), (2, 5)
    // give {1, 0, 1}, that is 1 + x^2, and 10 at x = 3.
    std::vector<double> coefficients(n, -5.0);
    double yval = 0.0;
    int ierr = 3;
    ErrorText herr("x");
    FITL(n, 50, c.x, c.y, c.xval, yval, coefficients, ierr, herr);
    EXPECT_EQ(ierr, 0);
    EXPECT_TRUE(herr.is_blank());
    EXPECT_NEAR(yval, c.yval, 1e-13);
    for (int m = 0; m < n; ++m)
      EXPECT_NEAR(coefficients[m], c.c.empty() ? -5.0 : c.c[m], 1e-13);
  }
}

// Five distinct points fix a quartic uniquely, so the fit must return p itself, lowest power
// first, and match the polynomial between the points.
TEST(FITL, RecoversQuarticCoefficients) {
  const std::vector<double> p{2, -1, 0.5, 3, -1};
  auto poly = [&](double x) { return p[0] + x * (p[1] + x * (p[2] + x * (p[3] + x * p[4]))); };
  const std::vector<double> x{-1, 0, 1, 2, 3};
  std::vector<double> y;
  for (double xi : x) y.push_back(poly(xi));
  std::vector<double> c(5);
  double yval = 0.0;
  int ierr = 0;
  ErrorText herr;
  FITL(5, 50, x, y, 1.5, yval, c, ierr, herr);
  ASSERT_EQ(ierr, 0);
  EXPECT_NEAR(yval, poly(1.5), 1e-12);
  for (int m = 0; m < 5; ++m) EXPECT_NEAR(c[m], p[m], 1e-12);
}

// Accepted counts run from 1 to 50, may not exceed ndim, and need that many entries in x and y. A
// refusal sets yval to 0 but leaves the coefficients untouched.
TEST(FITL, RefusesInvalidCounts) {
  struct Case {
    const char* name;
    int n, ndim;
    std::size_t size, c_size;
  };
  const Case cases[] = {
      {"n = 51", 51, 60, 60, 60}, {"n = 0", 0, 50, 3, 3},   {"n > ndim", 4, 3, 4, 4},
      {"short x and y", 4, 50, 3, 4}, {"short c", 4, 50, 4, 3}, {"n = 2, short", 2, 50, 1, 0},
      {"n = 1, empty", 1, 50, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> x(c.size), y(c.size, 1.0), coefficients(c.c_size, -5.0);
    // Distinct abscissas, so that a refusal comes from the counts and not from repeated points.
    for (std::size_t i = 0; i < c.size; ++i) x[i] = static_cast<double>(i);
    double yval = 9.0;
    int ierr = 0;
    ErrorText herr;
    FITL(c.n, c.ndim, x, y, 0.5, yval, coefficients, ierr, herr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(yval, 0.0);
    expect_message(herr, "[FITL error 1] invalid inputs", true);
    for (double cm : coefficients) EXPECT_EQ(cm, -5.0);
  }
}

// ---- splines ------------------------------------------------------------------------------

const std::vector<double> kCubeX{0, 1, 2, 3};
const std::vector<double> kCubeY{0, 1, 8, 27};
// Second derivatives of the natural spline through the cubes, not of x^3 (0, 6, 12, 18), because
// both ends are held at 0. The inner two solve 4a + b = 36 and a + 4b = 72, giving a = 4.8 and b =
// 16.8.
const std::vector<double> kCubeY2{0, 4.8, 16.8, 0};

TEST(CubicSpline, SecondDerivativesOfTheNaturalSpline) {
  struct Case {
    const char* name;
    std::vector<double> x, y, y2;
  };
  const Case cases[] = {
      {"cubes", kCubeX, kCubeY, kCubeY2},
      {"one interval", {0, 2}, {1, 5}, {0, 0}},
      // Zero widths give zero right-hand sides instead of a division by zero.
      {"repeated knot", {0, 1, 1, 2}, {0, 1, 1, 0}, {0, 0, 0, 0}},
      // Linear data: a natural spline is the line itself.
      {"line", {-1, 0.5, 2, 6}, {-2, 1, 4, 12}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> y2(c.x.size(), -9.0);
    // The setup routine counts intervals, one fewer than the points; CSPLNVAL takes the number of
    // points.
    ASSERT_TRUE(CUBIC_SPLINE_SETUP(static_cast<int>(c.x.size()) - 1, c.x, c.y, y2));
    for (std::size_t i = 0; i < y2.size(); ++i) EXPECT_NEAR(y2[i], c.y2[i], 1e-14);
  }
}

// The data lie on a parabola with second derivative -1.5, but the ends are held at 0, so the
// spline is not that parabola. What must hold is that it passes through the knots and has no jump
// in slope.
TEST(CubicSpline, InterpolatesWithContinuousSlopeOnUnevenKnots) {
  const std::vector<double> x{0.0, 0.3, 1.1, 1.5, 2.7, 3.0, 4.2};
  std::vector<double> y;
  for (double xi : x) y.push_back(1.0 + 0.5 * xi - 0.75 * xi * xi);
  std::vector<double> y2(x.size());
  ASSERT_TRUE(CUBIC_SPLINE_SETUP(static_cast<int>(x.size()) - 1, x, y, y2));
  EXPECT_EQ(y2.front(), 0.0);
  EXPECT_EQ(y2.back(), 0.0);
  const int n = static_cast<int>(x.size());
  auto value = [&](double xv) {
    double yv = 0.0;
    int ierr = 0;
    ErrorText herr;
    CSPLNVAL(n, x, y, y2, xv, yv, ierr, herr);
    EXPECT_EQ(ierr, 0);
    return yv;
  };
  for (std::size_t i = 0; i < x.size(); ++i) {
    SCOPED_TRACE(x[i]);
    EXPECT_NEAR(value(x[i]), y[i], 1e-13);
  }
  // One-sided slopes agree at every interior knot.
  const double h = 1e-6;
  // The end knots are left out, as a step of h beyond them falls outside the table and would give
  // error 192.
  for (std::size_t i = 1; i + 1 < x.size(); ++i) {
    SCOPED_TRACE(x[i]);
    const double left = (value(x[i]) - value(x[i] - h)) / h;
    const double right = (value(x[i] + h) - value(x[i])) / h;
    // Even on a smooth curve the two quotients differ by about h times the second derivative, here
    // a few 1e-6, so the tolerance cannot be much tighter.
    EXPECT_NEAR(left, right, 1e-5);
  }
}

TEST(CubicSpline, RefusesCountsOutsideItsArrays) {
  // Holds enough points for one interval more than the limit, so that case is refused for the
  // limit alone and not for short arrays.
  const std::vector<double> big(kMaxSplineIntervals + 2, 1.0);
  struct Case {
    const char* name;
    int m;
    std::size_t size;
  };
  for (const Case c : {Case{"m = 0", 0, 4}, Case{"m = 1089", kMaxSplineIntervals + 1, big.size()},
                       Case{"short arrays", 4, 4}}) {
    SCOPED_TRACE(c.name);
    std::vector<double> y2(c.size, -9.0);
    const std::span<const double> x(big.data(), c.size);
    EXPECT_FALSE(CUBIC_SPLINE_SETUP(c.m, x, x, y2));
    for (double v : y2) EXPECT_EQ(v, -9.0);
  }
}

// Diagonal d, upper u, lower l and right-hand side r; u and l hold one entry fewer than d. Row i
// uses l[i-1], d[i] and u[i]. In the zero pivot case {0, 1} satisfies both equations, x2 = 1 and
// x1 + x2 = 1.
TEST(TridiagonalSolve, HandWorkedSystems) {
  struct Case {
    const char* name;
    std::vector<double> d, u, l, r, x;
  };
  const Case cases[] = {
      {"symmetric", {2, 2, 2}, {1, 1}, {1, 1}, {3, 4, 3}, {1, 1, 1}},
      // Row 1: 4 x1 + 2 x2; row 2: 1 x1 + 3 x2 + 1 x3; row 3: 2 x2 + 5 x3 (l below, u above).
      {"unsymmetric", {4, 3, 5}, {2, 1}, {1, 2}, {8, 10, 19}, {1, 2, 3}},
      {"one equation", {4}, {}, {}, {2}, {0.5}},
      // A zero pivot contributes zero instead of dividing.
      {"zero pivot", {0, 1}, {1}, {1}, {1, 1}, {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> x(c.d.size(), -9.0);
    ASSERT_TRUE(TRIDIAGONAL_SOLVE(static_cast<int>(c.d.size()), c.d, c.u, c.l, c.r, x));
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], c.x[i], 1e-14);
  }
}

TEST(TridiagonalSolve, RefusesShortArrays) {
  const std::vector<double> three{1, 1, 1};
  const std::vector<double> one{1};
  std::vector<double> x(3, -9.0);
  EXPECT_FALSE(TRIDIAGONAL_SOLVE(0, three, three, three, three, x));
  // Three equations need two entries above the diagonal, and one is given.
  EXPECT_FALSE(TRIDIAGONAL_SOLVE(3, three, one, three, three, x));
  EXPECT_FALSE(TRIDIAGONAL_SOLVE(3, three, three, three, one, x));
  // Three entries are enough for the off-diagonals of four equations, but not for the diagonal,
  // the right-hand side or the result.
  EXPECT_FALSE(TRIDIAGONAL_SOLVE(4, three, three, three, three, x));
  EXPECT_FALSE(TRIDIAGONAL_SOLVE(kMaxSplineIntervals + 1, three, three, three, three, x));
  for (double v : x) EXPECT_EQ(v, -9.0);
}

// Both ends of the table belong to the range. At 0.5 the straight line gives 0.5 and the curvature
// term (0.125 - 0.5) * 4.8 / 6 = -0.3, hence 0.2; at 1.5 it is 4.5 - 0.375 * 21.6 / 6 = 3.15.
TEST(CSPLNVAL, UsesTheIntervalThatHoldsTheArgument) {
  struct Case {
    double xval, yval;
  };
  // Hand-evaluated cubics of the table (0,0), (1,1), (2,8), (3,27), y2 = (0, 4.8, 16.8, 0).
  const Case cases[] = {{0, 0}, {0.5, 0.2}, {1, 1}, {1.5, 3.15}, {2, 8}, {2.5, 16.45}, {3, 27}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xval);
    double yval = -1.0;
    int ierr = 7;
    ErrorText herr("x");
    CSPLNVAL(4, kCubeX, kCubeY, kCubeY2, c.xval, yval, ierr, herr);
    EXPECT_EQ(ierr, 0);
    EXPECT_TRUE(herr.is_blank());
    EXPECT_NEAR(yval, c.yval, 1e-14);
  }
}

// An argument below or above the table is refused, not extrapolated: yval becomes 0 and the text
// quotes both ends and the argument in fixed-width fields, which is why the spaces count.
TEST(CSPLNVAL, OutOfRangeMessage) {
  const std::vector<double> x{1, 2, 4};
  const std::vector<double> y{1, 2, 3};
  const std::vector<double> y2{0, 0, 0};
  struct Case {
    double xval;
    std::string_view text;
  };
  const Case cases[] = {
      {5.0,
       "[CSPLNVAL error 192] x is out of range! xi(1)=  1.0000     x=  5.0000     "
       "xi(n) =  4.0000"},
      {0.5,
       "[CSPLNVAL error 192] x is out of range! xi(1)=  1.0000     x= 0.50000     "
       "xi(n) =  4.0000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xval);
    double yval = -1.0;
    int ierr = 0;
    ErrorText herr;
    CSPLNVAL(3, x, y, y2, c.xval, yval, ierr, herr);
    EXPECT_EQ(ierr, 192);
    EXPECT_EQ(yval, 0.0);
    EXPECT_EQ(herr.message(), c.text);
    EXPECT_NE(herr.full().find('\0'), std::string_view::npos);
  }
}

TEST(CSPLNVAL, RefusesTooFewPointsAndShortArrays) {
  struct Case {
    const char* name;
    int n;
    std::size_t y2_size;
  };
  // Evaluation needs at least three points, although the setup accepts a single interval. With n =
  // 2 the argument 1.5 also lies beyond x = 1, so error 1 instead of 192 shows which check takes
  // precedence.
  for (const Case c : {Case{"two points", 2, 4}, Case{"n beyond y2", 4, 3},
                       Case{"n beyond all", 5, 4}}) {
    SCOPED_TRACE(c.name);
    const std::vector<double> y2(kCubeY2.begin(), kCubeY2.begin() + c.y2_size);
    double yval = -1.0;
    int ierr = 0;
    ErrorText herr;
    CSPLNVAL(c.n, kCubeX, kCubeY, y2, 1.5, yval, ierr, herr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(yval, 0.0);
    EXPECT_EQ(herr.message(), "[CSPLNVAL error 1] invalid inputs");
  }
}

// ---- NEWTON_INTERPOLATE ---------------------------------------------------------------------

TEST(NEWTON_INTERPOLATE, HandWorkedValues) {
  struct Case {
    const char* name;
    int n;
    std::vector<double> x, y;
    double xval, yval;
  };
  // All ordinates are 1, so the 0 expected for n = 21 cannot come from interpolating them. An n of
  // 0 or 21 gives 0 with ierr 0 here, unlike FITL, which reports its bad counts.
  const std::vector<double> many(21, 1.0);
  const Case cases[] = {
      {"parabola", 3, {0, 1, 2}, {1, 2, 5}, 3, 10},
      {"one point", 1, {2}, {4}, 9, 4},
      // x(1) = x(2): T(1,1) = 0, T(2,1) = 2, T(1,2) = 2, so p = 1 + 2 x^2.
      {"repeated abscissa", 3, {0, 0, 1}, {1, 1, 3}, 2, 9},
      {"n = 21", 21, many, many, 0.5, 0},
      {"n = 0", 0, {}, {}, 0.5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double yval = -1.0;
    int ierr = 4;
    ErrorText herr("x");
    NEWTON_INTERPOLATE(c.n, c.x, c.y, c.xval, yval, ierr, herr);
    EXPECT_EQ(ierr, 0);
    EXPECT_TRUE(herr.is_blank());
    EXPECT_NEAR(yval, c.yval, 1e-14);
  }
}

// Six points on a cubic: divided differences above the third order vanish up to rounding, so the
// cubic comes back. The argument -2 lies outside the points, and no range error applies as it does
// in CSPLNVAL.
TEST(NEWTON_INTERPOLATE, ReproducesAPolynomialOfLowerDegree) {
  auto poly = [](double x) { return 1.0 - 2.0 * x + 0.5 * x * x * x; };
  const std::vector<double> x{-1.5, -0.2, 0.4, 1.3, 2.0, 3.1};
  std::vector<double> y;
  for (double xi : x) y.push_back(poly(xi));
  for (double xval : {0.7, -2.0, 2.5}) {
    SCOPED_TRACE(xval);
    double yval = 0.0;
    int ierr = 0;
    ErrorText herr;
    NEWTON_INTERPOLATE(6, x, y, xval, yval, ierr, herr);
    EXPECT_NEAR(yval, poly(xval), 1e-13);
  }
}

TEST(NEWTON_INTERPOLATE, RefusesShortArrays) {
  const std::vector<double> x{0, 1};
  double yval = -1.0;
  int ierr = 0;
  ErrorText herr;
  // A count within the limit but larger than the arrays is an error, in contrast to n = 0 or 21.
  NEWTON_INTERPOLATE(3, x, x, 0.5, yval, ierr, herr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(yval, 0.0);
  expect_message(herr, "[NEWTON_INTERPOLATE error 1] invalid inputs", true);
}

// ---- CUBIC_ROOTS, SIGNED_CUBE_ROOT ----------------------------------------------------------

TEST(CUBIC_ROOTS, OrderingRules) {
  struct Case {
    const char* name;
    // Expected order in r: smallest, largest, middle. A negative smallest root is replaced by the
    // largest, so the roots -1, 2, 3 come back as {3, 3, 2}. A single real root fills all three
    // places.
    std::array<double, 3> a, r;
  };
  const Case cases[] = {
      {"(x-1)(x-2)(x-3), p = 0", {-6, 11, -6}, {1, 3, 2}},
      {"x^3 - 1, one real root", {-1, 0, 0}, {1, 1, 1}},
      {"(x+1)(x-2)(x-3), smallest negative", {6, 1, -4}, {3, 3, 2}},
      {"(x-1)^2 (x-4), double root", {-4, 9, -6}, {1, 4, 1}},
      {"(x+1)^2 (x-2), negative double root", {-2, -3, 0}, {2, 2, -1}},
      {"(x-1)^3", {-1, 3, -3}, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<double, 3> r{};
    CUBIC_ROOTS(c.a, r);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[i], c.r[i], 1e-12);
  }
}

TEST(CUBIC_ROOTS, RootsSatisfyThePolynomial) {
  const std::array<double, 3> cases[] = {
      {0.3, -2.1, 0.7}, {-5.0, 0.25, 3.0}, {1, 1, 1}, {12.0, -7.0, -0.4}, {-0.001, -0.5, 0.02}};
  for (const auto& a : cases) {
    SCOPED_TRACE(testing::Message() << a[0] << " " << a[1] << " " << a[2]);
    std::array<double, 3> r{};
    CUBIC_ROOTS(a, r);
    for (double x : r) {
      const double p = ((x + a[2]) * x + a[1]) * x + a[0];
      // Near a root the terms cancel, so rounding error follows the size of the terms, not their
      // sum; the tolerance is scaled by the sum of their magnitudes.
      const double scale = std::fabs(x * x * x) + std::fabs(a[2] * x * x) +
                           std::fabs(a[1] * x) + std::fabs(a[0]);
      EXPECT_NEAR(p, 0.0, 1e-13 * scale) << "root " << x;
    }
  }
}

TEST(SIGNED_CUBE_ROOT, KeepsTheSign) {
  const std::array<std::array<double, 2>, 5> cases{
      {{-8, -2}, {27, 3}, {0, 0}, {-0.001, -0.1}, {1e-300, 1e-100}}};
  for (const auto& [v, root] : cases) {
    SCOPED_TRACE(v);
    // For an argument of 0 the tolerance is 0, so the result must be exact.
    EXPECT_NEAR(SIGNED_CUBE_ROOT(v), root, 1e-15 * std::fabs(root));
  }
  // Negative zero comes back as positive zero, whereas std::cbrt would keep the sign.
  EXPECT_FALSE(std::signbit(SIGNED_CUBE_ROOT(-0.0)));
}

// ---- MINP -----------------------------------------------------------------------------------

TEST(MINP, VertexSecantAndLimits) {
  struct Case {
    const char* name;
    int n;
    std::vector<double> x, y;
    double xmin;
    int ierr;
    std::string_view text;
  };
  constexpr std::string_view kNegative = "[MINP error 2] curvature of parabola is negative";
  constexpr std::string_view kInvalid = "[MINP error 1] invalid inputs";
  // Results are held within -1e5 and 1e5: the vertex at 200000 is cut to 1e5, and the line through
  // (0, 1) and (1, 1.000001), with its root near -1e6, to -1e5. Negative curvature returns error 2
  // together with a usable xmin from the root of the line through the first two points.
  const Case cases[] = {
      {"vertex", 3, {0, 1, 2}, {1, 0, 1}, 1, 0, ""},
      {"negative curvature, secant", 3, {0, 1, 2}, {0, 1, 0}, 0, 2, kNegative},
      // Vertex at 1, then the flat secant halves it.
      {"negative curvature, flat secant", 3, {0, 2, 1}, {0, 0, 1}, 0.5, 2, kNegative},
      {"collinear, secant root", 3, {0, 1, 2}, {1, 2, 3}, -1, 0, ""},
      {"two points", 2, {0, 1}, {2, 1}, 2, 0, ""},
      {"two points, flat", 2, {0, 1}, {2, 2}, 0, 0, ""},
      // (x - 200000)^2 sampled at 0, 1, 2 (all exact in double).
      {"vertex beyond the limit", 3, {0, 1, 2}, {4e10, 39999600001.0, 39999200004.0}, 1e5, 0, ""},
      {"secant beyond the limit", 2, {0, 1}, {1, 1.000001}, -1e5, 0, ""},
      {"n = 4", 4, {0, 1, 2, 3}, {1, 0, 1, 2}, 0, 1, kInvalid},
      {"n = 3, short arrays", 3, {0, 1}, {1, 0}, 0, 1, kInvalid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Differs from every expected result, so a case in which xmin was not written would fail.
    double xmin = -3.0;
    int ierr = 9;
    ErrorText herr("x");
    MINP(c.n, c.x, c.y, xmin, ierr, herr);
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_NEAR(xmin, c.xmin, 1e-9);
    if (c.ierr == 0) {
      EXPECT_TRUE(herr.is_blank());
    } else {
      expect_message(herr, c.text, true);
    }
  }
}

// A value that is no number, anywhere the routine reads, is invalid input: it gave NaN or
// infinite results with ierr 0.
TEST(Numerics, ValuesThatAreNoNumberAreInvalidInputs) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> x = {1, 2, 3, 4}, y = {1, 4, 9, 16}, y_bad = {1, nan, 9, 16};
  std::vector<double> y2(4), c(4);
  // The second derivatives come from the good ordinates, so in the CSPLNVAL cases the sole bad
  // number is the one each case names.
  ASSERT_TRUE(CUBIC_SPLINE_SETUP(3, x, y, y2));
  struct Case {
    const char* what;
    // Wraps one call with its own arguments, so that routines with different signatures share the
    // same two checks on ierr and herr.
    std::function<void(int&, ErrorText&)> call;
    const char* herr;
  };
  const Case cases[] = {
      {"CSPLNVAL argument",
       [&](int& ierr, ErrorText& herr) {
         double v = 0.0;
         CSPLNVAL(4, x, y, y2, nan, v, ierr, herr);
       },
       "[CSPLNVAL error 1] invalid inputs"},
      {"CSPLNVAL values",
       [&](int& ierr, ErrorText& herr) {
         double v = 0.0;
         // The argument 2.5 lies between x = 2 and x = 3, so the NaN stored at x = 2 is a value
         // the evaluation uses.
         CSPLNVAL(4, x, y_bad, y2, 2.5, v, ierr, herr);
       },
       "[CSPLNVAL error 1] invalid inputs"},
      {"NEWTON_INTERPOLATE argument",
       [&](int& ierr, ErrorText& herr) {
         double v = 0.0;
         NEWTON_INTERPOLATE(4, x, y, inf, v, ierr, herr);
       },
       "[NEWTON_INTERPOLATE error 1] invalid inputs"},
      {"FITL values",
       [&](int& ierr, ErrorText& herr) {
         double v = 0.0;
         FITL(4, 4, x, y_bad, 2.5, v, c, ierr, herr);
       },
       "[FITL error 1] invalid inputs"},
      {"MINP values",
       [&](int& ierr, ErrorText& herr) {
         double v = 0.0;
         MINP(3, x, std::vector<double>{1, -inf, 1}, v, ierr, herr);
       },
       "[MINP error 1] invalid inputs"},
      {"LUdecomp right-hand side",
       [&](int& ierr, ErrorText& herr) {
         std::vector<double> a = {2, 1, 1, 3}, b = {1, nan};
         // Zero selects factor-and-solve. The matrix has determinant 5, so the NaN in b is the one
         // reason to refuse.
         ierr = 0;
         LUdecomp(2, 2, a, b, ierr, herr);
       },
       "[LUdecomp error 1] invalid inputs"},
      {"MINEIGEN guess",
       [&](int& ierr, ErrorText& herr) {
         std::vector<double> a(400, 0.0), v(20);
         a[0] = 1.0;
         double lambda = nan;
         MINEIGEN(1, a, v, lambda, ierr, herr);
       },
       "[MINEIGEN error 1] invalid inputs"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    int ierr = 0;
    ErrorText herr;
    k.call(ierr, herr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(herr.message(), k.herr);
  }
}

}  // namespace
}  // namespace vapron
