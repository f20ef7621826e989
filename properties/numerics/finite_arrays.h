// The test that the numerical utilities make of their arrays: an array that holds a value that
// is not finite is invalid input.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

namespace vapron::checks {

// Whether the first n values (the n x n matrix of leading dimension ndim, column-major) are
// finite.
inline bool all_finite(std::span<const double> v, std::size_t n) {
  n = std::min(n, v.size());
  for (std::size_t i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}
inline bool finite_matrix(std::span<const double> a, int n, int ndim) {
  for (int j = 0; j < n; ++j) {
    const auto first = static_cast<std::size_t>(j) * static_cast<std::size_t>(ndim);
    if (first >= a.size() || !all_finite(a.subspan(first), static_cast<std::size_t>(n)))
      return false;
  }
  return true;
}

}  // namespace vapron::checks
