// The property functions of every fluid of our library against the independent check tables:
// p, cv, cp and w at the tabled states, h and s as differences between the states of one table
// (their reference states differ from ours by constants).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fluids/check_values.h"
#include "tests/properties/eos/property_support.h"

namespace vapron {
namespace {

using namespace property_test;

// The tables print 10 significant digits: every tabled number, T and rho included, carries up
// to 5e-10 relative rounding, which reaches the results through their derivatives.
constexpr double kRounding = 5e-10;

struct Tolerance {
  double p, cv, cp, w;  // relative
  double h, s;          // relative to the tabled difference
  double h_scale;       // and relative to the larger tabled value
  double density;       // relative uncertainty of the tabled density
  bool derivatives;     // whether cv, cp and w are compared
};

Tolerance tolerance_for(std::string_view fluid, std::string_view state) {
  // The ammonia tables come from the 2020 equation; our file holds the 1993 one. Close to the
  // critical point the two equations differ by tens of per cent in cv, cp and w.
  if (fluid == "ammonia")
    return {5e-3, 3e-2, 2.5e-2, 1e-2, 1e-2, 2e-3, 2e-3, 0.0, state != "critical-isochore"};
  // In these supercritical rows the tabled pressure and density disagree with each other by
  // about 1e-8 (the table's own density solve), so the density is that uncertain.
  const bool loose_density = (fluid == "r14" || fluid == "r116" || fluid == "r142b" || fluid == "h2s") &&
                             state != "vapour" && state != "dilute-gas";
  return {1e-9, 1e-9, 1e-9, 1e-9, 1e-8, 1e-8, 0.0, loose_density ? 2e-8 : kRounding, true};
}

// A state of a table with its h and s.
struct CaloricPoint {
  std::string label;
  double t, rho, h, s;
};

// What the rounding of the tabled T and rho is worth in a result: |dX/dT| dT + |dX/drho| drho.
template <class F>
double rounding_allowance(F f, double t, double rho, double density_uncertainty) {
  const double dx_dt = central([&](double v) { return f(v, rho); }, t, 1e-6 * t);
  const double dx_drho = central([&](double v) { return f(t, v); }, rho, 1e-6 * rho);
  return std::abs(dx_dt) * kRounding * t + std::abs(dx_drho) * density_uncertainty * rho;
}

TEST(PropertyTables, PressureHeatCapacitiesAndSoundSpeedAtTheTabledStates) {
  int rows = 0;
  for_each_row(checks::kSinglePhase, [&](const checks::SinglePhaseRow& row) {
    SCOPED_TRACE(row.state);
    const Tolerance tol = tolerance_for(row.fluid, row.state);
    const Set v = properties(row.T, row.rho);
    struct Quantity {
      const char* name;
      double Set::*field;
      double expected, rel;
    };
    const Quantity quantities[] = {{"p", &Set::p, row.p, tol.p},
                                   {"cv", &Set::cv, row.cv, tol.cv},
                                   {"cp", &Set::cp, row.cp, tol.cp},
                                   {"w", &Set::w, row.w, tol.w}};
    for (const Quantity& q : quantities) {
      SCOPED_TRACE(q.name);
      if (q.field != &Set::p && !tol.derivatives) continue;
      auto f = [&](double t, double rho) { return properties(t, rho).*q.field; };
      double allowed = q.rel * std::abs(q.expected) +
                       rounding_allowance(f, row.T, row.rho, tol.density) +
                       kRounding * std::abs(q.expected);
      // Another equation of state: its pressure error is its density error times rho dp/drho.
      if (std::string_view(row.fluid) == "ammonia" && q.field == &Set::p)
        allowed += q.rel * row.rho *
                   central([&](double d) { return f(row.T, d); }, row.rho, 1e-6 * row.rho);
      EXPECT_NEAR(v.*q.field, q.expected, allowed);
    }
    ++rows;
  });
  EXPECT_GT(rows, 200);
}

struct FluidPoints {
  std::string fluid;
  std::vector<CaloricPoint> points;
};

// The single-phase and saturated states of each table, fluid by fluid.
std::vector<FluidPoints> caloric_points() {
  std::vector<FluidPoints> fluids;
  for (const checks::SinglePhaseRow& row : checks::kSinglePhase) {
    if (fluids.empty() || fluids.back().fluid != row.fluid) fluids.push_back({row.fluid, {}});
    fluids.back().points.push_back({row.state, row.T, row.rho, row.h, row.s});
  }
  for (const checks::SaturationRow& row : checks::kSaturation) {
    for (FluidPoints& f : fluids) {
      if (f.fluid != row.fluid) continue;
      const std::string at = " saturated at " + std::to_string(row.T);
      f.points.push_back({"liquid" + at, row.T, row.rho_liquid, row.h_liquid, row.s_liquid});
      f.points.push_back({"vapour" + at, row.T, row.rho_vapour, row.h_vapour, row.s_vapour});
    }
  }
  return fluids;
}

TEST(PropertyTables, EnthalpyAndEntropyDifferencesWithinEachTable) {
  const std::vector<FluidPoints> fluids = caloric_points();
  ASSERT_EQ(fluids.size(), 52u);
  for (const FluidPoints& f : fluids) {
    SCOPED_TRACE(f.fluid);
    if (!set_up(f.fluid)) continue;
    const CaloricPoint& base = f.points[0];
    const Set base_value = properties(base.t, base.rho);
    auto h = [](double t, double rho) { return properties(t, rho).h; };
    auto s = [](double t, double rho) { return properties(t, rho).s; };
    for (const CaloricPoint& point : f.points) {
      SCOPED_TRACE(point.label);
      const Tolerance tol = tolerance_for(f.fluid, point.label);
      const Set v = properties(point.t, point.rho);
      // The tabled difference, its rounding (in the values and through T and rho of both
      // states) and, for ammonia, the other equation.
      auto allowed = [&](auto property, double tabled, double rel, double point_value,
                         double base_value_tabled) {
        return rel * std::abs(tabled) +
               (kRounding + tol.h_scale) * (std::abs(point_value) + std::abs(base_value_tabled)) +
               rounding_allowance(property, point.t, point.rho, tol.density) +
               rounding_allowance(property, base.t, base.rho, tol.density);
      };
      const double dh = point.h - base.h, ds = point.s - base.s;
      EXPECT_NEAR(v.h - base_value.h, dh, allowed(h, dh, tol.h, point.h, base.h));
      EXPECT_NEAR(v.s - base_value.s, ds, allowed(s, ds, tol.s, point.s, base.s));
    }
  }
}

}  // namespace
}  // namespace vapron
