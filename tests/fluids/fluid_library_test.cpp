// Our fluid files against the independent check values: the pressure from the residual
// Helmholtz energy and the ideal-gas heat capacity at the tabled temperature and density, and
// the enthalpy and entropy of every row in the reference state of its table.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "properties/api.h"
#include "properties/storage.h"
#include "tests/fluids/check_values.h"

namespace vapron {
namespace {

std::string file_of(std::string_view fluid) {
  const std::string name = fluid == "dodecane" ? "c12" : std::string(fluid);
  return std::string(VAPRON_FLUIDS) + "/" + name + ".fld";
}

bool set_up(std::string_view fluid, std::string_view reference_state = "NA") {
  std::array<PathText, kMaxComponents> files;
  files[0].assign(file_of(fluid));
  ModelCode hrf(reference_state);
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
  if ((fluid == "r14" || fluid == "r116" || fluid == "r142b" || fluid == "h2s") && state != "vapour" &&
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
  EXPECT_EQ(fluids.size(), 52u) << "every fluid of the library has check rows";
}

// The reference state named in the first line of each table.
const std::map<std::string_view, std::string_view> kTableReferenceState = {
    {"ammonia", "IIR"},  {"argon", "NBP"},    {"butane", "IIR"},   {"co2", "IIR"},
    {"dodecane", "NBP"}, {"ethane", "IIR"},   {"helium", "NBP"},   {"hydrogen", "NBP"},
    {"isobutane", "NBP"}, {"methane", "NBP"}, {"nitrogen", "NBP"}, {"oxygen", "NBP"},
    {"propane", "NBP"},  {"propylene", "IIR"}, {"r11", "IIR"},     {"r113", "IIR"},
    {"r114", "NBP"},     {"r115", "IIR"},     {"r116", "IIR"},     {"r12", "IIR"},
    {"r123", "IIR"},     {"r1234yf", "IIR"},  {"r1234zee", "IIR"}, {"r124", "IIR"},
    {"r125", "IIR"},     {"r13", "IIR"},      {"r134a", "IIR"},    {"r14", "NBP"},
    {"r141b", "IIR"},    {"r142b", "IIR"},    {"r143a", "IIR"},    {"r152a", "IIR"},
    {"r218", "IIR"},     {"r22", "IIR"},      {"r227ea", "IIR"},   {"r23", "IIR"},
    {"r236ea", "IIR"},   {"r236fa", "IIR"},   {"r245ca", "IIR"},   {"r32", "IIR"},
    {"r41", "IIR"},      {"rc318", "IIR"},    {"water", "NBP"},
    {"co", "NBP"},       {"decane", "NBP"},   {"h2s", "NBP"},      {"heptane", "NBP"},
    {"hexane", "NBP"},   {"isopentane", "NBP"}, {"nonane", "NBP"}, {"octane", "NBP"},
    {"pentane", "NBP"},
};

// Relative to the tabled value, with a floor where the value passes near zero (close to the
// reference state itself).
constexpr double kRelative = 1e-6;
constexpr double kEnthalpyFloor = 1e-3;  // J/mol
constexpr double kEntropyFloor = 1e-5;   // J/(mol K)

// The ammonia tables come from the 2020 equation; our file holds the 1993 one. Measured worst
// deviations, with a margin.
double relative_tolerance(std::string_view fluid) {
  return fluid == "ammonia" ? 1.2e-2 : kRelative;
}

struct Worst {
  double h = 0, s = 0;
};

double deviation(double value, double reference, double floor) {
  return std::abs(value - reference) / std::max(std::abs(reference), floor / kRelative);
}

struct Point {
  const char* fluid;
  const char* state;
  double t, rho, h, s;
};

TEST(ReferenceStateValues, EnthalpyAndEntropyOfEveryCheckRow) {
  std::vector<Point> points;
  for (const checks::SinglePhaseRow& r : checks::kSinglePhase)
    points.push_back({r.fluid, r.state, r.T, r.rho, r.h, r.s});
  for (const checks::SaturationRow& r : checks::kSaturation) {
    points.push_back({r.fluid, "saturated liquid", r.T, r.rho_liquid, r.h_liquid, r.s_liquid});
    points.push_back({r.fluid, "saturated vapour", r.T, r.rho_vapour, r.h_vapour, r.s_vapour});
  }
  std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) {
    return std::string_view(a.fluid) < std::string_view(b.fluid);
  });

  std::map<std::string, Worst> worst;
  std::string current;
  bool ready = false;
  const std::array<double, kMaxComponents> x{1.0};
  for (const Point& pt : points) {
    SCOPED_TRACE(std::string(pt.fluid) + " " + pt.state + " T = " + std::to_string(pt.t));
    if (current != pt.fluid) {
      current = pt.fluid;
      ready = set_up(current, kTableReferenceState.at(current));
    }
    if (!ready) continue;
    double p = 0, e = 0, h = 0, s = 0, cv = 0, cp = 0, w = 0, hjt = 0;
    PROPERTIES_TDX(pt.t, pt.rho, x.data(), p, e, h, s, cv, cp, w, hjt);
    const double dh = deviation(h, pt.h, kEnthalpyFloor), ds = deviation(s, pt.s, kEntropyFloor);
    const double tol = relative_tolerance(pt.fluid);
    EXPECT_LE(dh, tol) << h << " / " << pt.h;
    EXPECT_LE(ds, tol) << s << " / " << pt.s;
    Worst& wst = worst[current];
    wst.h = std::max(wst.h, dh);
    wst.s = std::max(wst.s, ds);
  }
  EXPECT_EQ(worst.size(), kTableReferenceState.size()) << "every fluid has check rows";
  for (const auto& [fluid, wst] : worst)
    std::printf("%-10s %s  h %.2e  s %.2e\n", fluid.c_str(),
                std::string(kTableReferenceState.at(fluid)).c_str(), wst.h, wst.s);
}

}  // namespace
}  // namespace vapron
