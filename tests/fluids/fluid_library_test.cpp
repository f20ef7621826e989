// Our fluid files against the independent check values: the pressure from the residual
// Helmholtz energy and the ideal-gas heat capacity at the tabled temperature and density.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>

#include "properties/api.h"
#include "properties/storage.h"
#include "tests/fluids/check_values.h"

namespace vapron {
namespace {

std::string file_of(std::string_view fluid) {
  const std::string name = fluid == "dodecane" ? "c12" : std::string(fluid);
  return std::string(VAPRON_FLUIDS) + "/" + name + ".fld";
}

bool set_up(std::string_view fluid) {
  std::array<PathText, kMaxComponents> files;
  files[0].assign(file_of(fluid));
  ModelCode hrf("NA");
  int ierr = 0;
  ErrorText herr;
  SETUP(1, files, PathText("HMX.bnc"), hrf, ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.message();
  return ierr == 0;
}

struct Tolerance {
  double p;    // relative, on top of what the tabled density's 10 digits allow
  double cp0;  // relative
};

// The tables print 10 significant digits, so a tabled density carries up to 5e-10 relative
// rounding; in a liquid that is worth far more pressure than 1e-9 of it.
constexpr double kDensityRounding = 5e-10;

Tolerance tolerance_for(const checks::SinglePhaseRow& row) {
  const std::string_view fluid = row.fluid, state = row.state;
  // The ammonia tables come from the 2020 equation; our file holds the 1993 one.
  if (fluid == "ammonia") return {5e-3, 3e-2};
  // In these supercritical rows the tabled pressure and density disagree with each other by
  // about 1e-8 (the table's own density solve); two independent evaluations of our
  // coefficients agree to 1e-12 there.
  if ((fluid == "r14" || fluid == "r116" || fluid == "r142b") && state != "vapour" &&
      state != "dilute-gas")
    return {1e-8, 1e-9};
  return {2e-9, 1e-9};
}

TEST(FluidLibrary, PressureAndIdealGasHeatCapacityMatchTheCheckTables) {
  std::set<std::string> fluids;
  std::string current;
  bool ready = false;
  for (const checks::SinglePhaseRow& row : checks::kSinglePhase) {
    SCOPED_TRACE(std::string(row.fluid) + " " + row.state);
    if (current != row.fluid) {
      current = row.fluid;
      fluids.insert(current);
      ready = set_up(current);
    }
    if (!ready) continue;
    double tred = 0, dred = 0;
    REDUCING_PARAMETERS_COMPONENT(1, tred, dred);
    const double r = component_constants.gas_constant[1];
    const double tau = tred / row.T, delta = row.rho / dred;
    const double a01 = RESIDUAL_HELMHOLTZ_COMPONENT(1, 0, 1, tau, delta);
    const double a02 = RESIDUAL_HELMHOLTZ_COMPONENT(1, 0, 2, tau, delta);
    const double p = row.rho * r * row.T * (1 + a01);
    const double dp_drho = r * row.T * (1 + 2 * a01 + a02);
    const Tolerance tol = tolerance_for(row);
    const double rounding = row.fluid == std::string_view("ammonia") ? 0 : kDensityRounding;
    EXPECT_NEAR(p, row.p, tol.p * (row.p + row.rho * dp_drho) + rounding * row.rho * dp_drho);
    EXPECT_NEAR(IDEAL_GAS_CP_COMPONENT(1, row.T), row.cp0, tol.cp0 * row.cp0);
  }
  EXPECT_EQ(fluids.size(), 43u) << "every fluid of the library has check rows";
}

}  // namespace
}  // namespace vapron
