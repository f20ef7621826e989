// Helpers of the tests of the single-fluid equations of state: the derivative pairs that the
// property routines ask for, and their check against central differences.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace vapron::eos_model_test {

struct State {
  double t, d;  // K, mol/L
};

// (itau, idel) of every request of the property routines.
inline constexpr std::array<std::pair<int, int>, 10> kPairs = {
    {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {3, 0}}};

// Each plain derivative of order 1..highest_order against the central difference of the orders
// below it, in tau and in delta where both lead to it. a(m, n, tau, delta) returns
// tau^m delta^n times the derivative. The tolerance is relative to the larger of the value and
// 1 % of the largest derivative at the state.
template <class Alpha>
void check_derivatives(Alpha a, double tau, double delta, double tolerance,
                       int highest_order = 3) {
  const auto plain = [&](int m, int n, double t, double d) {
    return a(m, n, t, d) / (std::pow(t, m) * std::pow(d, n));
  };
  double largest = 0.0;
  for (const auto& [m, n] : kPairs) largest = std::max(largest, std::abs(plain(m, n, tau, delta)));
  // Steps of the size of the variable, but not below what rounding allows near delta = 0.
  const double ht = 1e-5 * tau, hd = std::min(1e-5 * std::max(delta, 1e-2), 0.5 * delta);
  for (const auto& [m, n] : kPairs) {
    if (m + n == 0 || m + n > highest_order) continue;
    SCOPED_TRACE(testing::Message() << "(" << m << "," << n << ")");
    const double exact = plain(m, n, tau, delta);
    const double scale = tolerance * std::max(std::abs(exact), 1e-2 * largest);
    if (m > 0) {
      const double fd =
          (plain(m - 1, n, tau + ht, delta) - plain(m - 1, n, tau - ht, delta)) / (2.0 * ht);
      EXPECT_NEAR(exact, fd, scale) << "in tau";
    }
    if (n > 0) {
      const double fd =
          (plain(m, n - 1, tau, delta + hd) - plain(m, n - 1, tau, delta - hd)) / (2.0 * hd);
      EXPECT_NEAR(exact, fd, scale) << "in delta";
    }
  }
}

}  // namespace vapron::eos_model_test
