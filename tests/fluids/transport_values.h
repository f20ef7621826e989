// The check-table rows of one fluid through TRNPRP, shared by the viscosity and conductivity
// value tests: each test says what one row must show and returns its deviation, if any.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "properties/api.h"
#include "properties/storage.h"
#include "tests/fluids/check_values.h"
#include "tests/properties/setup_support.h"

namespace vapron::transport_values {

inline constexpr double kNotComputed = NotAvailableValues::nth(9);

struct Answer {
  double eta = 0.0;
  double tcx = 0.0;
  int ierr = 0;
  ErrorText herr;
};

inline std::string file_of(std::string_view fluid) {
  return setup_test::fluid((fluid == "dodecane" ? "c12" : std::string(fluid)) + ".fld");
}

// The worst deviation over the fluid's rows (NaN when it cannot be set up).
template <class Check>
double worst_deviation(std::string_view fluid, Check check) {
  const setup_test::Result r = setup_test::setup({file_of(fluid)}, "NA");
  EXPECT_EQ(r.ierr, 0) << r.herr;
  if (r.ierr != 0) return std::numeric_limits<double>::quiet_NaN();
  const double x[kMaxComponents] = {1.0};
  double worst = 0.0;
  for (const checks::TransportRow& row : checks::kTransport) {
    if (std::string_view(row.fluid) != fluid) continue;
    SCOPED_TRACE(std::string(row.state) + " T = " + std::to_string(row.T));
    Answer a;
    TRNPRP(row.T, row.rho, x, a.eta, a.tcx, a.ierr, a.herr);
    const std::optional<double> deviation = check(row, a);
    if (deviation) worst = std::max(worst, *deviation);
  }
  return worst;
}

// A value against its table entry: empty when there is nothing to compare.
inline std::optional<double> compare(double value, double table, double tolerance,
                                     bool conformal_gaps, const Answer& a) {
  if (conformal_gaps && value == kNotComputed &&
      a.herr.message().find("warning 58") != std::string_view::npos)
    return std::nullopt;
  if (std::isnan(table)) {
    // No value in the table (no correlation, or no conformal state in its source).
    EXPECT_TRUE(value == kNotComputed || (std::isfinite(value) && value > 0.0)) << value;
    return std::nullopt;
  }
  const double deviation = std::abs(value / table - 1.0);
  EXPECT_LE(deviation, tolerance) << "value = " << value << ", table " << table;
  return deviation;
}

template <class Case, std::size_t N>
void expect_every_fluid_has_a_case(const Case (&cases)[N]) {
  for (const checks::TransportRow& row : checks::kTransport) {
    bool found = false;
    for (const Case& c : cases) found = found || std::string_view(row.fluid) == c.fluid;
    EXPECT_TRUE(found) << row.fluid;
  }
}

}  // namespace vapron::transport_values
