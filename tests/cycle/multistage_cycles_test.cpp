// Economizer (one and two flash tanks) and intercooled cycles on pure fluids: flash-tank
// balances, stage efficiencies against the engine's isentropic flash, the bounds of the
// intermediate pressures and their searches, and the state-table finish's figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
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

// Saturated liquid (kph 1) or vapour (kph 2) at p: temperature and molar enthalpy by SATP.
struct Saturation {
  double t = 0.0, h = 0.0;
};
Saturation saturation(double p, int kph) {
  Composition z{1.0}, x{}, y{};
  Saturation s;
  double dl = 0.0, dv = 0.0;
  int ierr = 0;
  ErrorText herr;
  SATP(p, z.data(), kph, s.t, dl, dv, x.data(), y.data(), ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.view();
  // SATP returns densities, not enthalpies, so the enthalpy is evaluated at the density of the
  // wanted phase. Using z for both phases holds because the fluids here are pure.
  ENTHALPY_TDX(s.t, kph == 1 ? dl : dv, z.data(), s.h);
  return s;
}

// The efficiency of a stage from (h, s) at its inlet to h at its outlet pressure.
double stage_efficiency(double h_in, double s_in, double p_out, double h_out) {
  // Ideal enthalpy rise over actual rise: an ideal 700 against an actual 1000 gives 0.7. The
  // outlet enthalpy must differ from the inlet's.
  return (isentropic_enthalpy(p_out, s_in) - h_in) / (h_out - h_in);
}

// Vapour fraction of a two-phase state, with the vapour enthalpy passed before the liquid's: h 250
// between hl 200 and hv 400 gives 0.25.
double lever(double h, double hv, double hl) { return (h - hl) / (hv - hl); }

double one_tank_ratio() {
  // Cooling over compression work per mole through stage 2, of which only 1 - x1 also passes the
  // evaporator and stage 1. It reads the shared state table and stage values, so it describes the
  // most recent solve and must be called before the next one.
  const double x1 = stage_values.x1;
  return (H(11) - H(9)) * (1.0 - x1) / ((1.0 - x1) * (HX(1) - H(1)) - HX(2) + H(3));
}

class R134aEconomizer : public ::testing::Test {
 protected:
  void SetUp() override {
    set_up("r134a.fld");
    // The flag is shared by the whole program; clearing it keeps a stop request from an earlier
    // test out of these runs.
    stop_request.stop_flag.store(0);
  }
};

TEST_F(R134aEconomizer, OneTankBalancesAndStages) {
  CycleArguments a = r134a_economizer();
  solve(a);
  EXPECT_EQ(a.llsl_effectiveness, 0.0);
  EXPECT_EQ(pass_flags.solver_abort, 0);
  // Stage-1 discharge, stage-2 suction and both tank outlets share the tank pressure.
  for (int k : {1, 2, 7, 8}) EXPECT_EQ(PX(k), 400.0) << k;
  const Saturation liquid = saturation(400.0, 1), vapour = saturation(400.0, 2);
  EXPECT_NEAR(HX(7), vapour.h, 1e-3);
  EXPECT_NEAR(HX(8), liquid.h, 1e-3);
  EXPECT_NEAR(TX(7), vapour.t, 1e-6);
  // State 7 is throttled into the tank at constant enthalpy, so its enthalpy against the tank's
  // saturated values gives the vapour share x1.
  const double x1 = lever(H(7), HX(7), HX(8));
  EXPECT_NEAR(stage_values.x1, x1, 1e-9);
  EXPECT_GT(x1, 0.05);
  EXPECT_LT(x1, 0.5);
  EXPECT_NEAR(H(9), HX(8), 1e-6);  // the evaporator is fed with the tank's liquid
  // Stage 2 draws the tank's vapour mixed with the stage-1 discharge, weighted x1 and 1 - x1, so
  // its efficiency below is measured from the mixed state.
  EXPECT_NEAR(HX(2), x1 * HX(7) + (1.0 - x1) * HX(1), 1e-6);
  EXPECT_NEAR(stage_efficiency(H(2), S(2), 400.0, HX(1)), 0.7, 1e-5);
  EXPECT_NEAR(stage_efficiency(HX(2), SX(2), P(3), H(3)), 0.75, 1e-5);
  // Motor heat to the suction gas: h2 - h1 = (1 - m1)/m1 of the stage-2 work term.
  EXPECT_NEAR(H(2) - H(1), (H(3) - H(2)) * (0.1 / 0.9), 1e-4);
}

TEST_F(R134aEconomizer, OneTankFinishFiguresFollowTheResultArrays) {
  CycleArguments a = r134a_economizer();
  solve(a);
  // Per-mass kJ/kg from the result arrays.
  const auto& h = a.enthalpy_results;
  // The result arrays count from zero, so h[10] is state 11; extra(k) gives the place of the
  // additional state k in the same array.
  auto hx = [&a](int k) { return a.enthalpy_results[extra(k)]; };
  const double x1 = stage_values.x1;
  const double re = h[10] - h[8];
  // Work per kilogram through the evaporator. Stage 2 moves 1 / (1 - x1) kilograms for each of
  // those, so at x1 = 0.2 its rise counts 1.25 times. Dividing by 0.9 adds the motor's 10 % loss.
  const double w = ((hx(1) - h[1]) + (h[2] - hx(2)) / (1.0 - x1)) / 0.9;
  // The 0.3 counts twice in the figures: here as extra load on the evaporator, and in
  // performance_table[6] as extra power beside the compressor's, where only the 10.0 remains as
  // useful cooling.
  const double qe = 10.0 + 0.3;
  const double m = qe / re;
  EXPECT_NEAR(a.evaporator_mass_flow, m, 1e-9);
  EXPECT_NEAR(a.refrigerant_mass_flow, m / (1.0 - x1), 1e-9);
  EXPECT_NEAR(a.performance_objective, re / w, 1e-9);
  EXPECT_NEAR(a.performance_table[2], w * m, 1e-9);
  EXPECT_NEAR(a.condenser_load, (h[3] - h[6]) / (1.0 - x1) * qe / re, 1e-9);
  EXPECT_NEAR(a.performance_table[6], 10.0 / (w * m + 0.3), 1e-9);
}

TEST_F(R134aEconomizer, IntermediatePressureOutOfBoundsEndsTheCall) {
  struct Case {
    double p25;
    bool too_high;
  };
  for (const Case c : {Case{2000.0, true}, Case{50.0, false}}) {
    SCOPED_TRACE(c.p25);
    CycleArguments a = r134a_economizer();
    a.intermediate_pressure_1 = c.p25;
    // The fill value marks the arrays, so that any write by an aborted call would show.
    a.temperature_results.fill(-5.0);
    a.enthalpy_results.fill(-5.0);
    STATE_POINT_SOLVER(a);
    EXPECT_EQ(pass_flags.intermediate_pressure_too_high, c.too_high ? kCycleTrue : kCycleFalse);
    EXPECT_EQ(pass_flags.intermediate_pressure_too_low, c.too_high ? kCycleFalse : kCycleTrue);
    EXPECT_EQ(pass_flags.solver_abort, 1);
    for (double v : a.temperature_results) EXPECT_EQ(v, -5.0);
    for (double v : a.enthalpy_results) EXPECT_EQ(v, -5.0);
  }
  // The flags of one call do not outlive the next good call.
  CycleArguments a = r134a_economizer();
  // Runs straight after the too-low case, whose flag and abort mark are still set at this point.
  STATE_POINT_SOLVER(a);
  EXPECT_EQ(pass_flags.solver_abort, 0);
  EXPECT_EQ(pass_flags.intermediate_pressure_too_low, kCycleFalse);
}

TEST_F(R134aEconomizer, TwoTanksBalancesAndStages) {
  CycleArguments a = r134a_economizer();
  a.intermediate_pressure_1 = 600.0;
  a.intermediate_pressure_2 = 350.0;
  solve(a);
  EXPECT_EQ(a.llsl_effectiveness, 0.0);
  // Each tank has its own lever: x2 for the condenser liquid entering the first tank at 600 kPa,
  // x3 for that tank's liquid entering the second at 350 kPa. Both throttlings keep the enthalpy,
  // hence HX(9) equals HX(8).
  const double x2 = lever(H(7), HX(7), HX(8));
  const double x3 = lever(HX(9), HX(10), HX(11));
  EXPECT_NEAR(stage_values.x2, x2, 1e-9);
  EXPECT_NEAR(stage_values.x3, x3, 1e-9);
  EXPECT_NEAR(HX(8), saturation(600.0, 1).h, 1e-3);
  EXPECT_NEAR(HX(10), saturation(350.0, 2).h, 1e-3);
  EXPECT_NEAR(HX(9), HX(8), 1e-6);
  EXPECT_NEAR(H(9), HX(11), 1e-6);
  // The pressure between stages 2 and 3 is not an input but the geometric mean of the overall
  // suction and discharge pressures; 250 and 1000 kPa, for example, would give 500.
  EXPECT_NEAR(PX(3), std::sqrt(P(3) * P(1)), 1e-3 * PX(3));
  // The four stages have four different efficiencies, so a mix-up of stages or of their inlet
  // states cannot pass.
  EXPECT_NEAR(stage_efficiency(H(2), S(2), 350.0, HX(1)), 0.7, 1e-5);
  EXPECT_NEAR(stage_efficiency(HX(2), SX(2), PX(3), HX(3)), 0.75, 1e-5);
  EXPECT_NEAR(stage_efficiency(HX(4), SX(4), 600.0, HX(5)), 0.8, 1e-5);
  EXPECT_NEAR(stage_efficiency(HX(6), SX(6), P(3), H(3)), 0.65, 1e-5);
  // Stage-4 suction: the first tank's vapour mixed with the stage-3 discharge.
  EXPECT_NEAR(HX(6), x2 * HX(7) + (1.0 - x2) * HX(5), 1e-6);
}

TEST_F(R134aEconomizer, TwoTankBoundsEndTheCall) {
  struct Case {
    double p25, p26;
    std::int32_t too_high, too_low, abort;
  };
  // The middle row puts the first tank below the second. It raises neither bound flag nor the
  // abort mark, yet the results stay unwritten, so the flags alone do not tell whether a call
  // produced states.
  const Case cases[] = {{2000.0, 350.0, kCycleTrue, kCycleFalse, 1},
                        {350.0, 600.0, kCycleFalse, kCycleFalse, 0},
                        {600.0, 50.0, kCycleFalse, kCycleTrue, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p25);
    CycleArguments a = r134a_economizer();
    a.intermediate_pressure_1 = c.p25;
    a.intermediate_pressure_2 = c.p26;
    a.pressure_results.fill(-5.0);
    STATE_POINT_SOLVER(a);
    EXPECT_EQ(pass_flags.intermediate_pressure_too_high, c.too_high);
    EXPECT_EQ(pass_flags.intermediate_pressure_too_low, c.too_low);
    EXPECT_EQ(pass_flags.solver_abort, c.abort);
    for (double v : a.pressure_results) EXPECT_EQ(v, -5.0);
  }
}

TEST_F(R134aEconomizer, OneTankSearchFindsTheBestRatio) {
  CycleArguments a = r134a_economizer();
  a.one_tank_pressure_search = 2.0;
  solve(a);
  // A small final step shows that the search had narrowed down on its pressure.
  EXPECT_LT(solver_work.intermediate.step, 5.0);
  const double p8 = PX(7);
  EXPECT_EQ(a.intermediate_pressure_1, p8);
  // Taken before the scan, because each solve in the loop overwrites the table this figure is read
  // from.
  const double searched = one_tank_ratio();
  double best_p = 0.0, best = -1.0;
  // A brute-force scan in 4 kPa steps gives a maximum that owes nothing to the search's own logic.
  for (double p = 220.0; p <= 900.0; p += 4.0) {
    CycleArguments b = r134a_economizer();
    b.intermediate_pressure_1 = p;
    solve(b);
    const double r = one_tank_ratio();
    if (r > best) {
      best = r;
      best_p = p;
    }
  }
  // A best value at either end of the scan would only mean that the range was cut off, and the
  // comparison with the search would prove nothing.
  EXPECT_GT(best_p, 224.0);  // an inner maximum
  EXPECT_LT(best_p, 896.0);
  // The ratio is flat near its maximum, so the pressure may be off by 10 kPa, while the ratio
  // itself must come within 1e-4 of the best one scanned.
  EXPECT_LE(std::abs(best_p - p8), 10.0);
  EXPECT_GE(searched, best * (1.0 - 1e-4));
}

TEST_F(R134aEconomizer, TwoTankSearchEnds) {
  CycleArguments a = r134a_economizer();
  // Not a usable pressure, since even 50 kPa is refused as too low above; the search has to
  // replace it with one above P(10).
  a.intermediate_pressure_2 = 1.0;
  a.two_tank_pressure_search = 2.0;
  a.temperature_results.fill(-5.0);
  solve(a);
  // Both halves of the search must report their end and the count must stay within its limit. The
  // checks after that require the order evaporator, second tank, first tank, condenser in rising
  // pressure.
  EXPECT_EQ(solver_work.upper_halved, 1);
  EXPECT_EQ(solver_work.lower_finished, 1);
  EXPECT_LE(solver_work.search_iterations, kSearchIterationLimit);
  EXPECT_GT(a.intermediate_pressure_1, a.intermediate_pressure_2);
  EXPECT_GT(a.intermediate_pressure_2, P(10));
  EXPECT_LT(a.intermediate_pressure_1, P(7));
  EXPECT_EQ(PX(7), a.intermediate_pressure_1);
  EXPECT_EQ(PX(10), a.intermediate_pressure_2);
  EXPECT_NE(a.temperature_results[0], -5.0);
}

TEST(AmmoniaIntercooled, SaturatedVapourBetweenTheStages) {
  set_up("ammonia.fld");
  stop_request.stop_flag.store(0);
  // The R134a arguments serve as a template; the molar mass, temperatures, cycle type and motor
  // heat routing are replaced for ammonia.
  CycleArguments a = r134a_economizer();
  a.molar_mass = 17.03052;
  a.evaporating_temperature = 253.15;
  a.condensing_temperature = 308.15;
  a.economizer = kCycleFalse;
  a.intercooled = kCycleTrue;
  a.intermediate_pressure_1 = 500.0;
  a.motor_heat_to_suction = kCycleFalse;
  a.motor_heat_to_evaporator = kCycleTrue;
  const auto z_before = a.mole_fractions;
  solve(a);
  // A pure fluid has no composition to adjust, so one pass is enough and the mole fractions must
  // come back unchanged.
  EXPECT_EQ(solver_work.composition_iterations, 1);
  EXPECT_EQ(a.mole_fractions, z_before);
  EXPECT_EQ(a.llsl_effectiveness, 0.0);
  const Saturation vapour = saturation(500.0, 2);
  EXPECT_EQ(PX(2), 500.0);
  EXPECT_NEAR(TX(2), vapour.t, 1e-6);
  EXPECT_NEAR(HX(2), vapour.h, 1e-3);
  EXPECT_EQ(HX(3), HX(2));  // the motor heat goes to the evaporator
  EXPECT_NEAR(H(2), H(1), 1e-9);
  // The stage-1 motor loss, 10 % of that stage's rise, divided by the molar mass to give heat per
  // kilogram. With the heat sent to the evaporator, neither stage's suction is warmed.
  EXPECT_NEAR(stage_values.qme, (HX(1) - H(1)) * 0.1 / a.molar_mass, 1e-9);
  EXPECT_NEAR(stage_efficiency(H(2), S(2), 500.0, HX(1)), 0.7, 1e-5);
  EXPECT_NEAR(stage_efficiency(HX(3), SX(3), P(3), H(3)), 0.8, 1e-5);
  EXPECT_NEAR(H(9), H(7), 1e-6);
  // A second pass starts from the run's composition and gives the same states.
  const auto t_first = a.temperature_results;
  // Reuses the same arguments on purpose, so anything the first pass left in them or in the shared
  // work data would shift the second result.
  solve(a);
  expect_same_figures(a.temperature_results, t_first);

  // Motor heat to the suction gas warms both stages' suction.
  a.motor_heat_to_evaporator = kCycleFalse;
  a.motor_heat_to_suction = kCycleTrue;
  solve(a);
  // Each stage has its own motor loss, 0.1 and 0.15. The heat is stated relative to the gas's
  // rise, which is the remaining share: a stage-1 rise of 900 brings 100 of heat, a stage-2 rise
  // of 850 brings 150.
  EXPECT_NEAR(H(2) - H(1), (HX(1) - H(2)) * 0.1 / 0.9, 1e-4);
  EXPECT_NEAR(HX(3) - HX(2), (H(3) - HX(3)) * 0.15 / 0.85, 1e-4);
  EXPECT_NEAR(stage_efficiency(H(2), S(2), 500.0, HX(1)), 0.7, 1e-5);
  EXPECT_NEAR(stage_efficiency(HX(3), SX(3), P(3), H(3)), 0.8, 1e-5);
}

// A CO2 one-tank economizer with a gas cooler at 9000 kPa, outlet 308.15 K.
CycleArguments co2_economizer(double p25) {
  CycleArguments a = co2_cycle(r134a_economizer(), 4, 9000.0);
  a.discharge_line_drop = 50.0;
  a.intermediate_pressure_1 = p25;
  return a;
}

class Co2Economizer : public ::testing::Test {
 protected:
  void SetUp() override {
    set_up("co2.fld");
    stop_request.stop_flag.store(0);
  }
};

TEST_F(Co2Economizer, GasCoolerSetsTheDischargePressures) {
  for (int basis : {4, 5}) {
    SCOPED_TRACE(basis);
    CycleArguments a = co2_economizer(4000.0);
    // Basis 4 keeps the given 9000 kPa, while basis 5 searches for the pressure and returns it in
    // condensing_temperature. The checks below therefore use p7 and hold for both; only the fixed
    // basis must also leave the log empty.
    a.condenser_basis = basis;
    const std::string log = logged([&a] { solve(a); });
    if (basis == 4) {
      EXPECT_EQ(log, "");
    }
    const double p7 = a.condensing_temperature;  // fixed, or the searched result
    if (basis == 4) {
      EXPECT_EQ(p7, 9000.0);
    }
    EXPECT_EQ(P(7), p7);
    // The discharge line drop lies between states 3 and 4, so the compressor works against 9050
    // kPa when the cooler is at 9000.
    EXPECT_DOUBLE_EQ(P(3), p7 + 50.0);
    EXPECT_DOUBLE_EQ(P(4), p7);
    for (int k : {5, 6}) EXPECT_EQ(H(k), H(7)) << k;
    EXPECT_NEAR(stage_efficiency(HX(2), SX(2), p7 + 50.0, H(3)), 0.75, 1e-5);
    EXPECT_GT(a.performance_objective, 1.0);
  }
}

TEST_F(Co2Economizer, SupercriticalFlashTankIsALoggedFailure) {
  CycleArguments a = co2_economizer(8000.0);  // above the critical pressure: no two phases
  a.temperature_results.fill(-5.0);
  const std::string log = logged([&a] { STATE_POINT_SOLVER(a); });
  // Failure shows here as a log entry with its code and as untouched results, not through the
  // pressure-bound flags tested for R134a.
  EXPECT_NE(log.find(" ierr = 16 [STATE_POINT_SOLVER error 16]"), std::string::npos) << log;
  for (double v : a.temperature_results) EXPECT_EQ(v, -5.0);
}

}  // namespace
}  // namespace vapron
