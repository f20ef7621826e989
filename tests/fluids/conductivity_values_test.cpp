// The thermal conductivity of every fluid of our library against the check tables, through
// TRNPRP, near-critical rows (which carry the enhancement) included. A fluid whose sections
// carry the correlation the table was computed with agrees to 1e-6; the others (corresponding
// states, a correlation that needs a viscosity our file holds in another form) agree within
// the deviation stated for them.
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
  // Corresponding states finds no conformal state for a few near-critical rows (warning 58).
  bool conformal_gaps = false;
  // No conductivity model in our file: every row answers "no model".
  bool no_model = false;
};

constexpr double kSameCorrelation = 1e-6;

// The tolerances of the other fluids are the deviations measured, rounded up.
constexpr FluidCase kFluids[] = {
    // The fixed ammonia form holds its constants as the library has them (k_B, a_chi).
    {"ammonia", "TC1 + NH3", 3e-5},
    {"argon", "TC1 (eta0 row) + TK3", kSameCorrelation},
    {"butane", "TC1 + TK3", kSameCorrelation},
    {"co", "ECS, R134a, estimated (no table values)", 0.0},
    {"co2", "TC1 + TK3", kSameCorrelation},
    {"decane", "TC1 + TK3", kSameCorrelation},
    {"dodecane", "TC1 + TK3", kSameCorrelation},
    {"ethane", "TC1 (internal-energy rows) + TK3", kSameCorrelation},
    {"h2s", "ECS, R134a, estimated (no table values)", 0.0},
    {"helium", "none (the 1981 correlation is not in our data)", 0.0, false, true},
    {"heptane", "TC1 + TK3 (viscosity: ECS, table another form)", 0.045},
    {"hexane", "TC1 + TK3 (viscosity: ECS, table another form)", 0.03},
    {"hydrogen", "TC1 + TK3", kSameCorrelation},
    {"isobutane", "TC1 + TK3", kSameCorrelation},
    {"isopentane", "TC1 + TK3 (viscosity: ECS, table another form)", 0.02},
    {"methane", "ECS, propane (table: the 1989 correlation)", 0.26},
    {"nitrogen", "TC1 (eta0 row) + TK3", kSameCorrelation},
    {"nonane", "TC1 + TK3", kSameCorrelation},
    {"octane", "TC1 + TK3", kSameCorrelation},
    {"oxygen", "TC1 (eta0 row) + TK3", kSameCorrelation},
    // Omega0 with the critical density, the publication with the reducing one (0.2 % apart).
    {"pentane", "TC1 + TK3", 2e-4},
    {"propane", "TC1 + TK3", kSameCorrelation},
    {"propylene", "ECS, propane", 0.004},
    {"r11", "ECS, R134a", 0.02},
    {"r113", "ECS, R134a, estimated (no table values)", 0.0},
    {"r114", "ECS, R134a, estimated (no table values)", 0.0},
    {"r115", "ECS, R134a, estimated (no table values)", 0.0},
    {"r116", "ECS, R134a", 0.035, true},
    {"r12", "ECS, R134a", 0.07},
    {"r123", "TC1 + TK1", kSameCorrelation},
    // The enhancement divides by the viscosity, which our file holds in another form.
    {"r1234yf", "TC1 + TK3 (viscosity: ECS, table another form)", 0.22},
    {"r1234zee", "TC1 + TK3 (viscosity: ECS, table another form)", 0.08},
    {"r124", "ECS, propane", 0.11},
    {"r125", "TC1 + TK3", kSameCorrelation},
    {"r13", "ECS, propane", 0.007},
    // The form's Omega0 reduces the density with the critical density, the publication with
    // the reducing density (0.8 % apart).
    {"r134a", "TC1 + TK3", 7e-4},
    {"r14", "ECS, nitrogen", 0.16},
    {"r141b", "ECS, propane", 0.022},
    {"r142b", "ECS, propane", 0.013},
    {"r143a", "ECS, R134a", 0.06},
    {"r152a", "TC1 + TK3 (viscosity: VS1, table another form)", 0.052},
    {"r218", "ECS, propane", 0.04},
    {"r22", "ECS, R134a", 0.11},
    {"r227ea", "ECS, propane", 0.005},
    {"r23", "TC0 \"R23\"", kSameCorrelation},
    {"r236ea", "ECS, R134a", 0.1},
    {"r236fa", "ECS, R134a", 0.04},
    {"r245ca", "ECS, R134a, estimated (no table values)", 0.0},
    {"r32", "ECS, propane", 0.12},
    {"r41", "ECS, R134a, estimated (no table values)", 0.0},
    {"rc318", "ECS, propane", 0.03},
    {"water", "TC0 \"H2O\" + TK3 (water branch)", kSameCorrelation},
};

double worst_deviation(const FluidCase& c) {
  return transport_values::worst_deviation(c.fluid, [&](const checks::TransportRow& row,
                                                        const Answer& a) -> std::optional<double> {
    // Every row lies inside the conductivity correlation's range.
    EXPECT_FALSE(a.ierr <= -31 && a.ierr >= -33) << a.herr.message();
    EXPECT_LE(a.ierr, 0) << a.herr.message();
    if (c.no_model) {
      EXPECT_EQ(a.tcx, NotAvailableValues::nth(1));
      return std::nullopt;
    }
    return compare(a.tcx, row.lambda, c.tolerance, c.conformal_gaps, a);
  });
}

TEST(ConductivityValues, EveryFluidMatchesItsCheckTable) {
  for (const FluidCase& c : kFluids) {
    SCOPED_TRACE(c.fluid);
    const double worst = worst_deviation(c);
    std::printf("%-10s %-52s worst %.2e\n", c.fluid, c.form, worst);
  }
}

TEST(ConductivityValues, EveryFluidOfTheTablesHasACase) { expect_every_fluid_has_a_case(kFluids); }

// The conductivity model a pure fluid settles on. The mixture reference fluids also carry a
// corresponding-states section, and R1234yf and R1234ze(E) one for their viscosity: their own
// conductivity section must still win, so that TRNPRP evaluates it without a warning.
TEST(ConductivityValues, OwnSectionsWinOverCorrespondingStates) {
  struct Case {
    const char* fluid;
    const char* viscosity;
    const char* conductivity;
    const char* enhancement;
    double T, rho;
  };
  constexpr Case kCases[] = {
      {"r134a", "VS1", "TC1", "TK3", 300.0, 12.5},
      {"propane", "VS1", "TC1", "TK3", 300.0, 12.0},
      {"nitrogen", "VS1", "TC1", "TK3", 300.0, 5.0},
      {"dodecane", "VS1", "TC1", "TK3", 300.0, 4.4},
      {"r1234yf", "ECS", "TC1", "TK3", 300.0, 9.6},
      {"r1234zee", "ECS", "TC1", "TK3", 300.0, 10.5},
      {"r123", "VS1", "TC1", "TK1", 300.0, 9.6},
      {"ammonia", "VS1", "TC1", "NH3", 300.0, 36.0},
      {"water", "VS0", "TC0", "TK3", 500.0, 46.5},
      {"methane", "VS4", "ECS", "NUL", 300.0, 0.05},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.fluid);
    const setup_test::Result r = setup_test::setup({file_of(c.fluid)}, "NA");
    ASSERT_EQ(r.ierr, 0) << r.herr;
    EXPECT_EQ(viscosity_codes.code[1].view(), c.viscosity);
    EXPECT_EQ(conductivity_codes.code[1].view(), c.conductivity);
    EXPECT_EQ(transport_model_codes.conductivity_enhancement_code[1].view(), c.enhancement);
    const double x[kMaxComponents] = {1.0};
    double eta = 0.0, tcx = 0.0;
    int ierr = 0;
    ErrorText herr;
    TRNPRP(c.T, c.rho, x, eta, tcx, ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.message();
    EXPECT_GT(tcx, 0.0);
  }
}

}  // namespace
}  // namespace vapron
