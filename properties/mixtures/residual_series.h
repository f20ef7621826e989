// Truncated Taylor series in the two increments (dtau, ddelta), up to third order in all. The
// equations of state built from functions of functions (a reference fluid at a conformal
// state, logarithms of functions of tau) get every derivative up to third order exactly from
// series arithmetic, without a chain rule written out per derivative order.
#pragma once

#include <array>
#include <cstddef>

namespace vapron::residual_series {

inline constexpr int kOrder = 3;
inline constexpr int kTerms = (kOrder + 1) * (kOrder + 2) / 2;

// Coefficient of dtau^m ddelta^n, m + n <= 3, ordered by total order.
constexpr std::size_t at(int m, int n) {
  return static_cast<std::size_t>((m + n) * (m + n + 1) / 2 + n);
}

struct Series {
  std::array<double, kTerms> c{};
  double value() const { return c[0]; }
};

// The exponents (m, n) of each coefficient.
struct Exponents {
  std::array<int, kTerms> m{}, n{};
};
constexpr Exponents exponents() {
  Exponents e;
  for (int total = 0; total <= kOrder; ++total)
    for (int n = 0; n <= total; ++n) {
      e.m[at(total - n, n)] = total - n;
      e.n[at(total - n, n)] = n;
    }
  return e;
}
inline constexpr Exponents kExponents = exponents();

inline Series constant(double v) {
  Series s;
  s.c[0] = v;
  return s;
}

// A function of tau alone (of delta alone) from its value and three derivatives.
inline Series in_tau(double f0, double f1, double f2, double f3) {
  Series s;
  s.c[at(0, 0)] = f0;
  s.c[at(1, 0)] = f1;
  s.c[at(2, 0)] = f2 / 2.0;
  s.c[at(3, 0)] = f3 / 6.0;
  return s;
}
inline Series in_delta(double f0, double f1, double f2, double f3) {
  Series s;
  s.c[at(0, 0)] = f0;
  s.c[at(0, 1)] = f1;
  s.c[at(0, 2)] = f2 / 2.0;
  s.c[at(0, 3)] = f3 / 6.0;
  return s;
}

inline Series operator+(Series a, const Series& b) {
  for (int k = 0; k < kTerms; ++k) a.c[k] += b.c[k];
  return a;
}
inline Series operator-(Series a, const Series& b) {
  for (int k = 0; k < kTerms; ++k) a.c[k] -= b.c[k];
  return a;
}
inline Series operator*(double f, Series a) {
  for (double& v : a.c) v *= f;
  return a;
}
inline Series operator*(const Series& a, const Series& b) {
  Series r;
  for (int i = 0; i < kTerms; ++i) {
    if (a.c[i] == 0.0) continue;
    for (int j = 0; j < kTerms; ++j) {
      const int m = kExponents.m[i] + kExponents.m[j], n = kExponents.n[i] + kExponents.n[j];
      if (m + n <= kOrder) r.c[at(m, n)] += a.c[i] * b.c[j];
    }
  }
  return r;
}

// f(g) from f and its first three derivatives at the value of g.
inline Series apply(const Series& g, double f0, double f1, double f2, double f3) {
  Series e = g;
  e.c[0] = 0.0;
  const Series e2 = e * e, e3 = e2 * e;
  return constant(f0) + f1 * e + (f2 / 2.0) * e2 + (f3 / 6.0) * e3;
}

// k! for k = 0..3.
inline double factorial(int k) { return k == 3 ? 6.0 : k == 2 ? 2.0 : 1.0; }

// The plain derivative d^(m+n)/dtau^m ddelta^n of the series' function, m + n <= 3.
inline double derivative(const Series& s, int m, int n) {
  return s.c[at(m, n)] * factorial(m) * factorial(n);
}

}  // namespace vapron::residual_series
