// Helpers of the property-function tests: setups with the reference state "NA" complete, the
// multi-result functions as structs, and central differences.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "properties/api.h"
#include "properties/eos/cpp_model.h"
#include "properties/storage.h"
#include "tests/properties/eos/fluid_setup.h"
#include "tests/properties/setup_support.h"

namespace vapron::property_test {

using Composition = std::array<double, kMaxComponents>;
using eos_test::kPure;

// "NA": no offsets, and the ideal-gas parts start from 300 K and 1 mol/L (the reference-state
// setup does not write T0 and D0 yet).
inline void no_reference_offsets() {
  ReferenceStates& ref = reference_states;
  for (int i = 1; i <= component_selection.nc; ++i) {
    ref.ref_temperature[i] = 300.0;
    ref.ref_density[i] = 1.0;
    ref.ref_enthalpy[i] = 0.0;
    ref.ref_entropy[i] = 0.0;
  }
  reset_cpp_cache_all();
}

inline bool set_up(std::string_view fluid) {
  if (!eos_test::set_up_fluids({fluid})) return false;
  no_reference_offsets();
  return true;
}

// Fixture fluid files of tests/data/setup, read afresh.
inline bool set_up_fixture(std::initializer_list<std::string> names) {
  std::array<std::string, kMaxComponents> paths;
  std::size_t n = 0;
  for (const std::string& name : names) paths[n++] = setup_test::fixture(name);
  setup_cache.saved_file_names.fill(PathText("NUL"));
  setup_test::no_pending_requests();
  const setup_test::Result r =
      n == 1 ? setup_test::setup({paths[0]}, "NA") : setup_test::setup({paths[0], paths[1]}, "NA");
  EXPECT_EQ(r.ierr, 0) << r.herr;
  if (r.ierr != 0) return false;
  no_reference_offsets();
  return true;
}

// Calls f(row) for every single-phase row of the check tables whose fluid sets up, each fluid
// set up once before its first row.
template <class Row, std::size_t N, class F>
void for_each_row(const Row (&rows)[N], F f) {
  std::string current;
  bool ready = false;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fluid);
    if (current != row.fluid) {
      current = row.fluid;
      ready = set_up(current);
    }
    if (ready) f(row);
  }
}

struct Set {
  double p, e, h, s, cv, cp, w, hjt;
};
inline Set properties(double t, double d, const double* x = kPure.data()) {
  Set v{};
  PROPERTIES_TDX(t, d, x, v.p, v.e, v.h, v.s, v.cv, v.cp, v.w, v.hjt);
  return v;
}

struct All {
  double p, e, h, s, cv, cp, w, z, hjt, a, g, kappa, beta, dpdd, d2pdd2, dpdt, dddt, dddp, d2pdt2,
      d2pdtdd, dcvdt, last;
};
inline All all_properties(double t, double d, const double* x = kPure.data()) {
  All v{};
  ALL_PROPERTIES_TDX(t, d, x, v.p, v.e, v.h, v.s, v.cv, v.cp, v.w, v.z, v.hjt, v.a, v.g, v.kappa,
                     v.beta, v.dpdd, v.d2pdd2, v.dpdt, v.dddt, v.dddp, v.d2pdt2, v.d2pdtdd, v.dcvdt,
                     v.last);
  return v;
}

// The results of a set in their order.
template <class Results>
std::vector<double> values_of(const Results& r) {
  static_assert(sizeof(Results) % sizeof(double) == 0);
  std::vector<double> v(sizeof(Results) / sizeof(double));
  std::memcpy(v.data(), &r, sizeof(Results));
  return v;
}

// A one-result function of (t, d, x) at the pure composition.
using Scalar = void (*)(double, double, const double*, double&);
inline double at(Scalar f, double t, double d, const double* x = kPure.data()) {
  double v = 0.0;
  f(t, d, x, v);
  return v;
}

// Derivative of f at x by the five-point central difference with step h (error of order h^4).
template <class F>
double central(F f, double x, double h) {
  return (8.0 * (f(x + h) - f(x - h)) - (f(x + 2.0 * h) - f(x - 2.0 * h))) / (12.0 * h);
}

// |actual - expected| within rel of the larger of |expected| and scale.
inline testing::AssertionResult close(double actual, double expected, double rel,
                                      double scale = 0.0) {
  const double tol = rel * std::max(std::abs(expected), scale);
  if (std::abs(actual - expected) <= tol) return testing::AssertionSuccess();
  return testing::AssertionFailure() << actual << " differs from " << expected << " by "
                                     << actual - expected << " (tolerance " << tol << ")";
}

}  // namespace vapron::property_test
