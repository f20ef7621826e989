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
#include "tests/fluids/transport_values.h"

namespace vapron {
namespace {

using namespace transport_values;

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
    {"co", "ECS, R134a, estimated (no table values)", 0.0},
    {"co2", "VS1, fitted CI + Rainwater-Friend + residual", kSameCorrelation},
    {"decane", "VS1, CI + residual", kSameCorrelation},
    {"dodecane", "VS1, CI + Rainwater-Friend + residual", kSameCorrelation},
    {"ethane", "VS1, powers of T + rational residual", kSameCorrelation},
    {"h2s", "ECS, propane, estimated (table: friction theory)", 0.14},
    {"helium", "VS0 \"HE \"", 1e-6},
    {"heptane", "ECS, propane, estimated (table: own residual form)", 0.11},
    {"hexane", "ECS, propane, estimated (table: own residual form)", 0.09},
    {"hydrogen", "VS0 \"H2A\" (single-precision constants)", 1e-6},
    {"isobutane", "VS1, CI + Rainwater-Friend + residual", kSameCorrelation},
    // 0.62 in the liquid at the triple point, 0.11 elsewhere.
    {"isopentane", "ECS, propane, estimated (table: generalized correlation)", 0.62},
    // The friction theory of the library takes R = 8.314472 J/(mol K) for the ideal-gas
    // pressure, the equation of state 8.31451.
    {"methane", "VS4, powers of Tr + friction theory", 3e-5},
    {"nitrogen", "VS1, CI + residual", kSameCorrelation},
    {"nonane", "VS1, CI + residual", kSameCorrelation},
    {"octane", "VS1, CI + residual", kSameCorrelation},
    {"oxygen", "VS1, CI + residual", kSameCorrelation},
    {"pentane", "VS4, powers of Tr + friction theory", kSameCorrelation},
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

double worst_deviation(const FluidCase& c) {
  return transport_values::worst_deviation(c.fluid, [&](const checks::TransportRow& row,
                                                        const Answer& a) -> std::optional<double> {
    if (row.T < c.lowest) {
      EXPECT_EQ(a.eta, kNotComputed);
      EXPECT_TRUE(a.ierr <= -41 && a.ierr >= -43) << a.ierr << " " << a.herr.message();
      return std::nullopt;
    }
    // A viscosity range warning must not come in the range.
    EXPECT_FALSE(a.ierr <= -41 && a.ierr >= -43) << a.herr.message();
    return compare(a.eta, row.eta, c.tolerance, c.conformal_gaps, a);
  });
}

TEST(ViscosityValues, EveryFluidMatchesItsCheckTable) {
  for (const FluidCase& c : kFluids) {
    SCOPED_TRACE(c.fluid);
    const double worst = worst_deviation(c);
    std::printf("%-10s %-44s worst %.2e\n", c.fluid, c.form, worst);
  }
}

TEST(ViscosityValues, EveryFluidOfTheTablesHasACase) { expect_every_fluid_has_a_case(kFluids); }

}  // namespace
}  // namespace vapron
