// The viscosity of every fluid of our library against the check tables, through TRNPRP. A
// fluid whose section carries the correlation the table was computed with agrees to 1e-6;
// the others (corresponding states, the other published correlation, a built-in form) agree
// within the deviation stated for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

#include "properties/api.h"
#include "properties/storage.h"
#include "tests/fluids/check_values.h"
#include "tests/properties/setup_support.h"

namespace vapron {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kNotComputed = NotAvailableValues::nth(9);

struct FluidCase {
  const char* fluid;
  const char* form;  // what our file holds
  double tolerance;  // relative
  // Rows below this temperature are outside our correlation: not computed, with a warning.
  double lowest = 0.0;
  // Corresponding states finds no conformal state for a few near-critical rows (warning 58).
  bool conformal_gaps = false;
};

constexpr double kSameCorrelation = 1e-6;

// The tolerances of the other fluids are the deviations measured, rounded up.
constexpr FluidCase kFluids[] = {
    {"ammonia", "VS1, CI + Rainwater-Friend + residual", kSameCorrelation},
    {"argon", "VS1, CI + residual", kSameCorrelation},
    {"butane", "VS1, CI + Rainwater-Friend + residual", kSameCorrelation},
    {"co2", "VS1, fitted CI + Rainwater-Friend + residual", kSameCorrelation},
    {"dodecane", "VS1, CI + Rainwater-Friend + residual", kSameCorrelation},
    {"ethane", "VS1, powers of T + rational residual", kSameCorrelation},
    {"helium", "VS0 \"HE \"", 1e-6},
    {"hydrogen", "VS0 \"H2A\" (single-precision constants)", 1e-6},
    {"isobutane", "VS1, CI + Rainwater-Friend + residual", kSameCorrelation},
    // The friction theory of the library takes R = 8.314472 J/(mol K) for the ideal-gas
    // pressure, the equation of state 8.31451.
    {"methane", "VS4, powers of Tr + friction theory", 3e-5},
    {"nitrogen", "VS1, CI + residual", kSameCorrelation},
    {"oxygen", "VS1, CI + residual", kSameCorrelation},
    {"propane", "VS1, CI + Rainwater-Friend + residual", kSameCorrelation},
    {"propylene", "ECS, propane", 0.01},
    {"r11", "ECS, R134a", 0.1},
    {"r113", "ECS, R134a, estimated", 0.05},
    {"r114", "ECS, R134a, estimated", 0.05},
    {"r115", "ECS, R134a, estimated", 0.05},
    {"r116", "ECS, R134a", 0.12, 0.0, true},
    {"r12", "ECS, R134a", 0.08},
    {"r123", "VS1, powers of T + residual", kSameCorrelation},
    {"r1234yf", "ECS, R134a (table: residual-entropy scaling)", 0.75},
    {"r1234zee", "ECS, R134a (table: residual-entropy scaling)", 0.4},
    {"r124", "ECS, propane (table: residual-entropy scaling)", 0.2},
    {"r125", "VS1, kinetic theory + Rainwater-Friend + residual", kSameCorrelation},
    {"r13", "ECS, propane", 0.005},
    {"r134a", "VS1, CI + Rainwater-Friend + residual", kSameCorrelation},
    {"r14", "ECS, nitrogen", 0.03},
    {"r141b", "ECS, propane", 0.035},
    {"r142b", "ECS, propane", 0.03},
    {"r143a", "ECS, R134a", 0.05},
    {"r152a", "VS1, CI + residual (table: residual-entropy scaling)", 0.11, 240.0},
    {"r218", "ECS, propane", 0.08},
    {"r22", "ECS, R134a (table: residual-entropy scaling)", 0.35},
    {"r227ea", "ECS, propane", 0.02},
    // The built-in form takes the gas constant of the equation of state, the table 8.31451.
    {"r23", "VS0 \"R23\"", 1e-5},
    {"r236ea", "ECS, R134a", 0.06},
    {"r236fa", "ECS, R134a", 0.04},
    {"r245ca", "ECS, R134a, estimated", 0.05},
    {"r32", "ECS, propane (table: residual-entropy scaling)", 0.26},
    {"r41", "ECS, R134a, estimated", 0.05},
    {"rc318", "ECS, propane", 0.12},
    {"water", "VS0 \"H2O\" with the I08 enhancement", 1e-6},
};

std::string file_of(std::string_view fluid) {
  return setup_test::fluid((fluid == "dodecane" ? "c12" : std::string(fluid)) + ".fld");
}

double worst_deviation(const FluidCase& c) {
  const setup_test::Result r = setup_test::setup({file_of(c.fluid)}, "NA");
  EXPECT_EQ(r.ierr, 0) << r.herr;
  if (r.ierr != 0) return kNaN;
  const double x[kMaxComponents] = {1.0};
  double worst = 0.0;
  for (const checks::TransportRow& row : checks::kTransport) {
    if (std::string_view(row.fluid) != c.fluid) continue;
    SCOPED_TRACE(std::string(row.state) + " T = " + std::to_string(row.T));
    double eta = 0.0, tcx = 0.0;
    int ierr = 0;
    ErrorText herr;
    TRNPRP(row.T, row.rho, x, eta, tcx, ierr, herr);
    if (row.T < c.lowest) {
      EXPECT_EQ(eta, kNotComputed);
      EXPECT_TRUE(ierr <= -41 && ierr >= -43) << ierr << " " << herr.message();
      continue;
    }
    // The conductivity half of TRNPRP may report (its models are not all there yet); a
    // viscosity range warning must not come in the range.
    EXPECT_FALSE(ierr <= -41 && ierr >= -43) << herr.message();
    if (c.conformal_gaps && eta == kNotComputed &&
        herr.message().find("warning 58") != std::string_view::npos)
      continue;
    if (std::isnan(row.eta)) {
      // No value in the table (no correlation, or no conformal state in its source).
      EXPECT_TRUE(eta == kNotComputed || (std::isfinite(eta) && eta > 0.0)) << eta;
      continue;
    }
    const double deviation = std::abs(eta / row.eta - 1.0);
    EXPECT_LE(deviation, c.tolerance) << "eta = " << eta << ", table " << row.eta;
    worst = std::max(worst, deviation);
  }
  return worst;
}

TEST(ViscosityValues, EveryFluidMatchesItsCheckTable) {
  for (const FluidCase& c : kFluids) {
    SCOPED_TRACE(c.fluid);
    const double worst = worst_deviation(c);
    std::printf("%-10s %-44s worst %.2e\n", c.fluid, c.form, worst);
  }
}

TEST(ViscosityValues, EveryFluidOfTheTablesHasACase) {
  for (const checks::TransportRow& row : checks::kTransport) {
    bool found = false;
    for (const FluidCase& c : kFluids) found = found || std::string_view(row.fluid) == c.fluid;
    EXPECT_TRUE(found) << row.fluid;
  }
}

}  // namespace
}  // namespace vapron
