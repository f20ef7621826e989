// Dense hard-sphere viscosity of a mixture and of one equivalent hard-sphere fluid (Enskog
// theory in reduced form), and the difference of the two. Sphere diameters come from critical
// volumes scaled per component.
#include <array>
#include <cmath>
#include <string>

#include "properties/numerics/api.h"
#include "properties/setup/api.h"
#include "properties/storage.h"
#include "properties/transport/api.h"
#include "properties/transport/hard_sphere_viscosity.h"

namespace vapron {
namespace {

constexpr int kLd = kMaxComponents;  // leading dimension of the pair tables
constexpr double kPiOver6 = 0.523598776;
constexpr double kTwoPiOver3 = 2.094395104;
constexpr double k25PiOver6 = 13.089969400000001;
constexpr double kViscosityConstant = 0.026692;
// A density in mol/L times a cubed reduced diameter gives the reduced number density.
constexpr double kNumberDensity = 0.0006023;
constexpr double kVolumeUnit = 1.6322329999999998;

// Column-major packing: the first index runs fastest, so column n of a table with kLd + 1 columns
// can hold a right-hand side.
std::size_t at(int i, int j) { return static_cast<std::size_t>(i + j * kLd); }

// NaN compares unequal to zero, so the finiteness test is what stops it. Negative divisors pass.
bool usable(double divisor) { return divisor != 0.0 && std::isfinite(divisor); }

}  // namespace

// Forms the pair terms of all spheres, solves one linear system for b, and returns the pair total
// times 8 / k25PiOver6 plus the product of b and r. The result is written after the last check, so
// a caller keeps its old value on false.
bool HS_MIXTURE_SUM(int n, double rho, const double* sigma, const double* m, const double* y,
                    double& result) {
  if (n < 1 || n > kMaxComponents) return false;
  const auto u = [](int i) { return static_cast<std::size_t>(i); };
  double s2 = 0.0, s3 = 0.0;
  for (int i = 0; i < n; ++i) {
    const double sii = sigma[at(i, i)];
    s2 += y[i] * sii * sii;
    s3 += y[i] * sii * sii * sii;
  }
  // With n = 1, sigma = 1, y = 1 and rho = 0.5, xi3 is 0.2618 and free is 0.7382. A filled volume
  // (xi3 = 1) makes free zero, and the pair terms divide by its cube.
  const double xi2 = kPiOver6 * rho * s2, xi3 = kPiOver6 * rho * s3;
  const double free = 1.0 - xi3;
  if (!usable(free)) return false;
  std::array<double, kLd * kLd> t{}, a{}, dm{};
  std::array<double, kLd> r{};
  double total = 0.0;
  for (int i = 0; i < n; ++i) {
    double sum = 0.0;
    for (int j = 0; j < n; ++j) {
      const double sii = sigma[at(i, i)], sjj = sigma[at(j, j)], sij = sigma[at(i, j)];
      if (!usable(sii + sjj) || !usable(m[i] + m[j]) || !usable(sij)) return false;
      // For equal spheres this is half the diameter.
      const double v = sii * sjj / (sii + sjj);
      const double w = kTwoPiOver3 * rho * sij * sij * sij;
      // The bracket over free cubed is the contact value of the pair distribution over a common
      // denominator. For equal unit spheres xi2 = xi3 = xi and v = 1/2, and it reduces to (1 -
      // xi/2) / (1 - xi)^3.
      const double tij =
          w * (free * free + 3.0 * xi2 * free * v + 2.0 * xi2 * xi2 * v * v) / (free * free * free);
      const double d = m[j] / (m[i] + m[j]);
      // w carries the density, so a zero density makes c zero and is refused just below, before c
      // becomes a divisor.
      const double c = std::sqrt(2.0 * m[i] * d) * w / (sij * sij);
      if (!usable(c)) return false;
      t[at(i, j)] = tij;
      dm[at(i, j)] = d;
      a[at(i, j)] = tij * d * d * y[j] / c;
      sum += y[j] * d * tij;
      total += y[i] * tij * c * y[j];
    }
    // r serves twice: as the right-hand side of the system and as the weights of its solution in
    // the final sum.
    r[u(i)] = (0.8 * sum + 1.0) * y[i];
  }
  // H b = r, with H_ik = 2 y_i sum_j A_ij ((5 e_ij + 1) delta_ik - 2 e_ij delta_jk).
  std::array<double, kLd * (kLd + 1)> h{};
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < n; ++k) {
      double s = 0.0;
      for (int j = 0; j < n; ++j) {
        if (!usable(m[j])) return false;
        // For a single component e is 1/3, the bracket is 8/3 - 2/3 = 2, and H becomes 4 y A.
        const double e = m[i] / (3.0 * m[j]);
        const double dik = i == k ? 1.0 : 0.0, djk = j == k ? 1.0 : 0.0;
        s += a[at(i, j)] * ((5.0 * e + 1.0) * dik - 2.0 * e * djk);
      }
      h[at(i, k)] = 2.0 * y[i] * s;
    }
    h[at(i, n)] = r[u(i)];
  }
  // Gauss-Jordan elimination without row exchange, so a zero pivot is a failure. Each column is
  // cleared above and below its pivot, which leaves the solution b in column n.
  for (int k = 0; k < n; ++k) {
    const double pivot = h[at(k, k)];
    if (!usable(pivot)) return false;
    for (int c = k; c <= n; ++c) h[at(k, c)] /= pivot;
    for (int i = 0; i < n; ++i) {
      if (i == k) continue;
      // Copied out first, because the inner loop starts at c = k and overwrites this very element.
      const double factor = h[at(i, k)];
      for (int c = k; c <= n; ++c) h[at(i, c)] -= factor * h[at(k, c)];
    }
  }
  double value = total * 8.0 / k25PiOver6;
  for (int i = 0; i < n; ++i) value += h[at(i, n)] * r[u(i)];
  if (!std::isfinite(value)) return false;
  result = value;
  return true;
}

// One sphere is the mixture sum with n = 1, where just the first element of the pair table is
// read.
bool HS_SINGLE_SUM(double sigma, double rho, double m, double y, double& result) {
  std::array<double, kLd * kLd> s{};
  s[0] = sigma;
  return HS_MIXTURE_SUM(1, rho, s.data(), &m, &y, result);
}

// Scales masses and diameters by those of the last component, evaluates the mixture and an
// equivalent single fluid at the same t and d, and returns 100 times their difference. Slot ref
// supplies the critical density that scales the volumes v. On failure the return is 0 with ierr =
// 1, so callers must test ierr to tell it from a true zero.
double HS_VISCOSITY_DEVIATION(double t, double d, const double* x, const double* v, int ref,
                              int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  const int nc = component_selection.nc;
  const ComponentConstants& c = component_constants;
  const auto fail = [&](std::string_view what) {
    ierr = 1;
    herr.assign("[HS_VISCOSITY_DEVIATION error 1] " + std::string(what) +
                message_characters.null_char);
    ERROR_MESSAGE_TIDY(ierr, herr);
    return 0.0;
  };
  if (nc < 1 || nc > kMaxComponents || !SlotArray<int>::valid(ref))
    return fail("no components set up");
  const double mr = c.wmas[nc];
  if (!usable(mr) || !usable(c.dcrit[ref])) return fail("zero molar mass or critical density");
  std::array<double, kLd> m{}, y{}, s{};
  const auto u = [](int i) { return static_cast<std::size_t>(i); };
  for (int i = 0; i < nc; ++i) {
    m[u(i)] = c.wmas[i + 1] / mr;
    // A fraction of zero would make the component's whole row of H zero and its pivot unusable;
    // the small floor keeps the system solvable.
    y[u(i)] = x[i] > 0.0 ? x[i] : 1e-8;
    s[u(i)] = SIGNED_CUBE_ROOT(1000.0 * v[i] / (c.dcrit[ref] * kVolumeUnit));
  }
  const double sr = s[u(nc - 1)];
  if (!usable(sr)) return fail("zero sphere diameter");
  for (int i = 0; i < nc; ++i) s[u(i)] /= sr;
  // Diameters are now in units of sr, so its cube moves into the density.
  const double rho = kNumberDensity * d * sr * sr * sr;
  std::array<double, kLd * kLd> sigma{};
  double s3 = 0.0, s4 = 0.0;
  for (int i = 0; i < nc; ++i) {
    for (int j = 0; j < nc; ++j) {
      const double sij = (s[u(i)] + s[u(j)]) / 2.0;
      sigma[at(i, j)] = sij;
      const double yy = y[u(i)] * y[u(j)];
      s3 += yy * sij * sij * sij;
      s4 += yy * sij * sij * sij * sij * std::sqrt(m[u(i)] * m[u(j)] / (m[u(i)] + m[u(j)]));
    }
  }
  const double sx = SIGNED_CUBE_ROOT(s3);
  if (!usable(sx)) return fail("zero mean sphere diameter");
  // Two identical components with fractions summing to one give s3 = 1, s4 = 0.7071 and mux =
  // 0.7071. Then 2 mux^2 = 1, both prefactors below agree, and the deviation vanishes but for
  // rounding.
  const double mux = s4 / (s3 * sx);
  const double rhox = kNumberDensity * d * std::pow(sx * sr, 3.0);
  double mixture = 0.0, single = 0.0;
  if (!HS_MIXTURE_SUM(nc, rho, sigma.data(), m.data(), y.data(), mixture) ||
      !HS_SINGLE_SUM(1.0, rhox, 1.0, 1.0, single))
    return fail("hard-sphere sums cannot be formed at this density");
  const double eta_mix = kViscosityConstant * std::sqrt(t * mr) / (sr * sr) * mixture;
  const double eta_1 =
      kViscosityConstant * std::sqrt(2.0 * mr * t * mux * mux) / ((sx * sr) * (sx * sr)) * single;
  const double result = 100.0 * (eta_mix - eta_1);
  // t is not checked on entry; a negative product under a square root arrives here as NaN.
  if (!std::isfinite(result)) return fail("result is not finite");
  return result;
}

}  // namespace vapron
