// The state-point solver on pure fluids: single-stage states against the engine's own
// saturation and flash routines, the transcritical gas-cooler pressure, and the pattern search.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include "cycle/api.h"
#include "cycle/records.h"
#include "cycle/state_point_solver.h"
#include "properties/api.h"
#include "properties/storage.h"
#include "tests/cycle/cycle_fixtures.h"

namespace vapron {
namespace {

using Composition = std::array<double, kMaxComponents>;

using namespace cycle_test;

// Starts from the R134a arguments and lets the shared fixture turn them into a CO2 cycle. The
// tests pass basis 4 to hold the given gas-cooler pressure (kPa) and basis 5 to have it searched.
CycleArguments co2_cycle(int basis, double gas_cooler_pressure) {
  return cycle_test::co2_cycle(r134a_cycle(), basis, gas_cooler_pressure);
}

// Relative to b, so the reference value belongs in the second argument. The 1e-12 floor avoids a
// division by zero when b is 0, and any real difference then gives a huge ratio and a failed
// check.
double rel(double a, double b) { return std::abs(a - b) / std::max(std::abs(b), 1e-12); }

// The tests pass kph 1 (bubble point) for point 6 and kph 2 (dew point) for points 5 and 10. An
// engine error is recorded as a non-fatal failure, so the caller still gets p back and goes on.
double saturation_pressure(double t, int kph) {
  Composition z{1.0}, x{}, y{};
  double p = 0.0, dl = 0.0, dv = 0.0;
  int ierr = 0;
  ErrorText herr;
  SATT(t, z.data(), kph, p, dl, dv, x.data(), y.data(), ierr, herr);
  EXPECT_EQ(ierr, 0);
  return p;
}

// The enthalpy of the engine's flash at (t, p).
double tp_enthalpy(double t, double p) {
  Composition z{1.0}, x{}, y{};
  double d = 0.0, dl = 0.0, dv = 0.0, q = 0.0, e = 0.0, h = 0.0, s = 0.0, cv = 0.0, cp = 0.0,
         w = 0.0;
  int ierr = 0;
  ErrorText herr;
  TPFLSH(t, p, z.data(), d, dl, dv, x.data(), y.data(), q, e, h, s, cv, cp, w, ierr, herr);
  // Negative codes pass here, while saturation_pressure accepts only 0.
  EXPECT_LE(ierr, 0) << herr.view();
  return h;
}

// Evaporator effect over the enthalpy rise from point 1 to point 3, which includes motor heat
// given to the suction gas. It reads the accessors, so it describes the most recent solve.
double cop() { return (H(11) - H(9)) / (H(3) - H(1)); }

class R134aSolver : public ::testing::Test {
 protected:
  void SetUp() override {
    set_up("r134a.fld");
    // The flag is global and a set flag makes the solver leave its results unwritten, so it is
    // cleared before each test.
    stop_request.stop_flag.store(0);
  }
};

TEST_F(R134aSolver, SingleStageStatesCloseTheCycle) {
  CycleArguments a = r134a_cycle();
  solve(a);
  // The discharge line and the expansion from point 8 to point 9 exchange no heat, so enthalpy
  // carries over unchanged.
  EXPECT_LT(rel(H(4), H(3)), 1e-6);
  EXPECT_LT(rel(H(9), H(8)), 1e-6);
  EXPECT_LT(rel(H(8), H(7)), 1e-6);  // no liquid-line exchanger
  EXPECT_NEAR(T(11) - T(10), 5.0, 1e-6);
  EXPECT_NEAR(T(6) - T(7), 3.0, 1e-6);
  EXPECT_NEAR(T(5), 313.15, 1e-6);
  EXPECT_LT(rel(P(6), saturation_pressure(313.15, 1)), 1e-6);
  EXPECT_LT(rel(P(5), saturation_pressure(313.15, 2)), 1e-6);
  EXPECT_LT(rel(P(10), saturation_pressure(T(10), 2)), 1e-6);
  EXPECT_NEAR(T(10), 263.15, 1e-5);
  EXPECT_LT(rel(P(3), P(5)), 1e-6);
  EXPECT_LT(rel(P(1), P(10)), 1e-6);
  // Motor heat to the suction gas: h2 - h1 is the motor loss of the compression work.
  EXPECT_LT(rel(H(2) - H(1), (H(3) - H(2)) * (1.0 - 0.9) / 0.9), 1e-5);
  // Compression starts at point 2, after the motor heat has been added, so the isentropic
  // reference takes its entropy there.
  EXPECT_LT(rel((isentropic_enthalpy(P(3), S(2)) - H(2)) / (H(3) - H(2)), 0.7), 1e-6);
  // Result slots: point k at k - 1, per mass by the molar mass.
  EXPECT_GT(cop(), 2.0);
  // Carnot limit between 263.15 K and 313.15 K: 263.15 / 50 = 5.26.
  EXPECT_LT(cop(), 263.15 / 50.0);  // below Carnot
}

TEST_F(R134aSolver, MotorHeatGoesWhereTheFlagsSay) {
  struct Case {
    const char* name;
    int destination;  // 0 suction, 1 evaporator, 2 condenser
  };
  // Suction has no row here because SingleStageStatesCloseTheCycle covers it.
  const Case cases[] = {{"evaporator", 1}, {"condenser", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CycleArguments a = r134a_cycle();
    a.motor_heat_to_suction = kCycleFalse;
    a.motor_heat_to_evaporator = c.destination == 1 ? kCycleTrue : kCycleFalse;
    a.motor_heat_to_condenser = c.destination == 2 ? kCycleTrue : kCycleFalse;
    solve(a);
    EXPECT_DOUBLE_EQ(H(2), H(1));
    // H is molar, and J/mol divided by g/mol gives kJ/kg, the basis on which qme and qmc are
    // compared.
    const double loss = (H(3) - H(1)) * (1.0 - 0.9) / 102.032;
    EXPECT_LT(rel(c.destination == 1 ? stage_values.qme : stage_values.qmc, loss), 1e-9);
    EXPECT_EQ(c.destination == 1 ? stage_values.qmc : stage_values.qme, 0.0);
    // No motor heat reaches the suction gas here, so the 0.7 isentropic efficiency is measured
    // from point 1 instead of point 2.
    EXPECT_LT(rel((isentropic_enthalpy(P(3), S(1)) - H(1)) / (H(3) - H(1)), 0.7), 1e-6);
  }
}

TEST_F(R134aSolver, LiquidLineExchangerMovesTheSameHeatBothWays) {
  CycleArguments a = r134a_cycle();
  a.llsl_effectiveness = 0.5;
  solve(a);
  // The most the exchanger could move is the heat that warms the vapour of point 11 to the liquid
  // temperature T(7) at suction pressure. The effectiveness of 0.5 takes half of it.
  const double q = 0.5 * (tp_enthalpy(T(7), P(1)) - H(11));
  EXPECT_GT(q, 0.0);
  EXPECT_LT(rel(H(1) - H(11), q), 1e-6);
  EXPECT_LT(rel(H(7) - H(8), q), 1e-6);

  a.llsl_effectiveness = 0.0005;  // below the threshold: off
  solve(a);
  EXPECT_LT(rel(H(1), H(11)), 1e-9);
}

TEST_F(R134aSolver, StopRequestLeavesResultsUntouched) {
  CycleArguments a = r134a_cycle();
  // Negative fill values cannot be mistaken for kelvin temperatures, so one overwritten slot is
  // enough to fail the test.
  a.temperature_results.fill(-5.0);
  a.enthalpy_results.fill(-6.0);
  stop_request.stop_flag.store(1);
  STATE_POINT_SOLVER(a);
  stop_request.stop_flag.store(0);
  for (double v : a.temperature_results) EXPECT_EQ(v, -5.0);
  for (double v : a.enthalpy_results) EXPECT_EQ(v, -6.0);
}

TEST_F(R134aSolver, FinalPassKeepsTheRunsSiFigures) {
  CycleArguments a = r134a_cycle();
  STATE_POINT_SOLVER(a);
  // Both the arguments and the global state arrays are copied, because the second solve works on
  // the same objects.
  const CycleArguments before = a;
  const StatePointArrays states = state_point_arrays;
  // The final pass writes its reports into the run's base folder.
  const ScratchFolder folder("vapron_final_pass");
  // The report folder is global state, so it is saved here and put back right after the solve,
  // before any check runs.
  const auto saved_base = run_paths.base_directory;
  const auto saved_length = run_paths.base_directory_length;
  run_paths.base_directory.assign(folder.path().string());
  run_paths.base_directory_length = static_cast<std::int32_t>(folder.path().string().size());
  a.final_pass = kCycleTrue;
  STATE_POINT_SOLVER(a);
  run_paths.base_directory = saved_base;
  run_paths.base_directory_length = saved_length;
  for (const char* name : {"VRNREP_SIK.txt", "VRNREP_SIC.txt", "VRNREP_ENG.txt", "SPREAD2.txt",
                           "line_SIC.txt", "line_ENG.txt"})
    EXPECT_TRUE(std::filesystem::exists(folder.path() / name)) << name;
  // The reports cover several unit systems, yet the arguments must come back with unit flag 2 and
  // SI figures. The plain EXPECT_EQ checks below leave no room for round-off from converting there
  // and back.
  EXPECT_EQ(a.unit_flag, 2);
  expect_same_figures(a.temperature_results, before.temperature_results);
  expect_same_figures(a.enthalpy_results, before.enthalpy_results);
  EXPECT_EQ(a.evaporating_temperature, before.evaporating_temperature);
  EXPECT_EQ(a.condensing_temperature, before.condensing_temperature);
  EXPECT_EQ(a.refrigerant_mass_flow, before.refrigerant_mass_flow);
  EXPECT_EQ(a.evaporator_load, before.evaporator_load);
  EXPECT_EQ(a.performance_objective, before.performance_objective);
  EXPECT_EQ(a.performance_table, before.performance_table);
  expect_same_figures(state_point_arrays.temperature, states.temperature);
}

class Co2Solver : public ::testing::Test {
 protected:
  void SetUp() override {
    set_up("co2.fld");
    stop_request.stop_flag.store(0);
  }
  // Points 5 and 6 stand for the gas-cooler outlet.
  static void expect_outlet_ends() {
      for (int k : {5, 6}) {
      SCOPED_TRACE(k);
      // Exact equality is meant: points 5 and 6 must hold the very values of point 7, not nearby
      // ones.
      EXPECT_EQ(P(k), P(7));
      EXPECT_EQ(T(k), T(7));
      EXPECT_EQ(H(k), H(7));
    }
  }
};

TEST_F(Co2Solver, FixedGasCoolerPressureIsKept) {
  CycleArguments a = co2_cycle(4, 9000.0);
  a.discharge_line_drop = 50.0;
  solve(a);
  // With basis 4 this field carries the gas-cooler pressure in kPa, not a temperature.
  EXPECT_EQ(a.condensing_temperature, 9000.0);
  EXPECT_EQ(P(7), 9000.0);
  EXPECT_NEAR(T(7), 308.15, 1e-6);
  // The line drop is added upstream of the gas cooler: 9000 + 50 = 9050 kPa at the compressor
  // outlet.
  EXPECT_DOUBLE_EQ(P(3), 9050.0);
  EXPECT_DOUBLE_EQ(P(4), 9000.0);
  EXPECT_LT(rel(H(4), H(3)), 1e-6);
  expect_outlet_ends();
  EXPECT_GT(cop(), 1.5);
}

TEST_F(Co2Solver, SearchedGasCoolerPressureIsTheBestOfASweep) {
  // 1234 kPa is far below the critical pressure of CO2, so a start value that survived the search
  // would show at once.
  CycleArguments a = co2_cycle(5, 1234.0);
  solve(a);
  const double searched = a.condensing_temperature;
  EXPECT_EQ(P(7), searched);
  expect_outlet_ends();
  const double searched_cop = cop();
  double best_p = 0.0, best_cop = -1.0;
  // The sweep re-solves with fixed pressures 5 kPa apart, so the agreement of 15 kPa asked for
  // below is three sweep steps.
  for (double p = searched - 300.0; p <= searched + 300.0; p += 5.0) {
    CycleArguments b = co2_cycle(4, p);
    solve(b);
    if (cop() > best_cop) {
      best_cop = cop();
      best_p = p;
    }
  }
  // The sweep's b objects no longer exist here, so solved is pointed back at a, which is still
  // alive.
  solved = &a;
  EXPECT_GT(best_p, searched - 295.0);  // an inner maximum, not the sweep's edge
  EXPECT_LT(best_p, searched + 295.0);
  EXPECT_LE(std::abs(best_p - searched), 15.0);
  // COP is flat near its maximum, so the two values are compared by ratio even where the pressures
  // differ by a few kPa.
  EXPECT_GE(searched_cop, best_cop * (1.0 - 1e-4));
}

// One call per row, each from a hand-set state. With three ratios known, a best or tied oldest
// point becomes the new centre and the step halves; a better middle or newest point moves the
// search one step beyond it.
TEST(ThreePointStep, MovesAndHalvesAsTheRatiosSay) {
  struct Case {
    const char* name;
    int k;
    double r1, r2, r;
    double p_after;
    double step_after;
    int k_after;
    int f_after;
    bool halved;
  };
  // Stored pressures P1 = 100, P2 = 90; the current p is 110; step 10.
  const Case cases[] = {
      {"first move down", 1, 0, 0, 1.0, 100.0, 10.0, 2, 0, false},
      {"second move up by twice", 2, 0, 0, 1.0, 130.0, 10.0, 3, 0, false},
      {"oldest best halves", 3, 5.0, 1.0, 2.0, 100.0, 5.0, 2, 0, true},
      {"all equal halves", 3, 2.0, 2.0, 2.0, 100.0, 5.0, 2, 0, true},
      {"middle best moves below it", 3, 1.0, 5.0, 2.0, 80.0, 10.0, 4, 1, false},
      {"newest best moves above it", 3, 1.0, 2.0, 5.0, 120.0, 10.0, 4, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThreePointSearch s;
    s.start(10.0);
    // Set after start(), which prepares the search; only the fields a row depends on are replaced.
    s.k = c.k;
    s.p[1] = 100.0;
    s.r[1] = c.r1;
    s.p[2] = 90.0;
    s.r[2] = c.r2;
    double p = 110.0;
    const bool halved = THREE_POINT_STEP(s, p, c.r);
    EXPECT_EQ(p, c.p_after);
    EXPECT_EQ(s.step, c.step_after);
    EXPECT_EQ(s.k, c.k_after);
    EXPECT_EQ(s.f, c.f_after);
    EXPECT_EQ(halved, c.halved);
  }
}

TEST(ThreePointStep, FindsTheMaximumOfAParabola) {
  ThreePointSearch s;
  // From 100 with step 8 the trials are 100, 92 and 108. The middle one is nearest 83.3, so the
  // next trial is 92 - 8 = 84.
  s.start(8.0);
  double p = 100.0;
  int steps = 0;
  // The loop ends once the step has halved from 8 to 0.0625. The count limit keeps a search that
  // never narrows from hanging the test.
  while (s.step >= 0.1 && steps < 200) {
    THREE_POINT_STEP(s, p, -(p - 83.3) * (p - 83.3));
    ++steps;
  }
  EXPECT_LT(steps, 200);
  // The last step actually tried is 0.125, which the tolerance of 0.2 covers.
  EXPECT_NEAR(p, 83.3, 0.2);
}

}  // namespace
}  // namespace vapron
