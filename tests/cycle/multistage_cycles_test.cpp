// Economizer (one and two flash tanks) and intercooled cycles on pure fluids: flash-tank
// balances, stage efficiencies against the engine's isentropic flash, the bounds of the
// intermediate pressures and their searches, and the state-table finish's figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "cycle/api.h"
#include "cycle/records.h"
#include "cycle/state_point_solver.h"
#include "properties/api.h"
#include "properties/storage.h"
#include "tests/properties/setup_support.h"

namespace vapron {
namespace {

using Composition = std::array<double, kMaxComponents>;

void set_up(const char* file) {
  setup_test::no_pending_requests();
  const auto r = setup_test::setup({setup_test::fluid(file)});
  ASSERT_EQ(r.ierr, 0) << r.herr;
}

// An R134a economizer cycle, motor heat to the suction gas, no drops; one tank at 400 kPa.
CycleArguments r134a_economizer() {
  CycleArguments a;
  a.mass_fractions[0] = 1.0;
  a.mole_fractions[0] = 1.0;
  a.molar_mass = 102.032;
  a.evaporating_temperature = 263.15;
  a.cycle_type = 2;
  a.evaporator_superheat = 5.0;
  a.condensing_temperature = 313.15;
  a.condenser_basis = 1;
  a.subcooling = 3.0;
  a.llsl_effectiveness = 0.5;
  a.compressor_input_mode = 1;
  a.isentropic_efficiency = {0.7, 0.7};
  a.volumetric_efficiency = {0.9, 0.9};
  a.motor_efficiency = {0.9, 0.9};
  a.stage_isentropic_efficiency = {0.7, 0.75, 0.8, 0.65};
  a.stage_volumetric_efficiency = {0.9, 0.9, 0.9, 0.9};
  a.stage_motor_efficiency = {0.9, 0.9, 0.85, 0.85};
  a.capacity = 10.0;
  a.indoor_fan_power = 0.3;
  a.unit_flag = 2;
  a.motor_heat_to_suction = kCycleTrue;
  a.economizer = kCycleTrue;
  a.intermediate_pressure_1 = 400.0;
  return a;
}

// Molar values from the result arrays; a pure fluid carries one molar mass in every stream.
const CycleArguments* run = nullptr;
std::size_t slot(int k) { return static_cast<std::size_t>(k - 1); }
std::size_t extra(int k) { return static_cast<std::size_t>(10 + k); }
double P(int k) { return run->pressure_results[slot(k)]; }
double H(int k) { return run->enthalpy_results[slot(k)] * run->molar_mass; }
double S(int k) { return run->entropy_results[slot(k)] * run->molar_mass; }
double PX(int k) { return run->pressure_results[extra(k)]; }
double TX(int k) { return run->temperature_results[extra(k)]; }
double HX(int k) { return run->enthalpy_results[extra(k)] * run->molar_mass; }
double SX(int k) { return run->entropy_results[extra(k)] * run->molar_mass; }
void solve(CycleArguments& a) {
  STATE_POINT_SOLVER(a);
  run = &a;
}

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
  ENTHALPY_TDX(s.t, kph == 1 ? dl : dv, z.data(), s.h);
  return s;
}

double isentropic_enthalpy(double p, double s) {
  Composition z{1.0}, x{}, y{};
  double t = 0.0, d = 0.0, dl = 0.0, dv = 0.0, q = 0.0, e = 0.0, h = 0.0, cv = 0.0, cp = 0.0,
         w = 0.0;
  int ierr = 0;
  ErrorText herr;
  PSFLSH(p, s, z.data(), t, d, dl, dv, x.data(), y.data(), q, e, h, cv, cp, w, ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.view();
  return h;
}

// The efficiency of a stage from (h, s) at its inlet to h at its outlet pressure.
double stage_efficiency(double h_in, double s_in, double p_out, double h_out) {
  return (isentropic_enthalpy(p_out, s_in) - h_in) / (h_out - h_in);
}

double lever(double h, double hv, double hl) { return (h - hl) / (hv - hl); }

double one_tank_ratio() {
  const double x1 = stage_values.x1;
  return (H(11) - H(9)) * (1.0 - x1) / ((1.0 - x1) * (HX(1) - H(1)) - HX(2) + H(3));
}

class R134aEconomizer : public ::testing::Test {
 protected:
  void SetUp() override {
    set_up("r134a.fld");
    stop_request.stop_flag.store(0);
  }
};

TEST_F(R134aEconomizer, OneTankBalancesAndStages) {
  CycleArguments a = r134a_economizer();
  solve(a);
  EXPECT_EQ(a.llsl_effectiveness, 0.0);
  EXPECT_EQ(pass_flags.solver_abort, 0);
  for (int k : {1, 2, 7, 8}) EXPECT_EQ(PX(k), 400.0) << k;
  const Saturation liquid = saturation(400.0, 1), vapour = saturation(400.0, 2);
  EXPECT_NEAR(HX(7), vapour.h, 1e-3);
  EXPECT_NEAR(HX(8), liquid.h, 1e-3);
  EXPECT_NEAR(TX(7), vapour.t, 1e-6);
  const double x1 = lever(H(7), HX(7), HX(8));
  EXPECT_NEAR(stage_values.x1, x1, 1e-9);
  EXPECT_GT(x1, 0.05);
  EXPECT_LT(x1, 0.5);
  EXPECT_NEAR(H(9), HX(8), 1e-6);  // the evaporator is fed with the tank's liquid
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
  auto hx = [&a](int k) { return a.enthalpy_results[extra(k)]; };
  const double x1 = stage_values.x1;
  const double re = h[10] - h[8];
  const double w = ((hx(1) - h[1]) + (h[2] - hx(2)) / (1.0 - x1)) / 0.9;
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
  const double x2 = lever(H(7), HX(7), HX(8));
  const double x3 = lever(HX(9), HX(10), HX(11));
  EXPECT_NEAR(stage_values.x2, x2, 1e-9);
  EXPECT_NEAR(stage_values.x3, x3, 1e-9);
  EXPECT_NEAR(HX(8), saturation(600.0, 1).h, 1e-3);
  EXPECT_NEAR(HX(10), saturation(350.0, 2).h, 1e-3);
  EXPECT_NEAR(HX(9), HX(8), 1e-6);
  EXPECT_NEAR(H(9), HX(11), 1e-6);
  EXPECT_NEAR(PX(3), std::sqrt(P(3) * P(1)), 1e-3 * PX(3));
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
  EXPECT_LT(solver_work.intermediate.step, 5.0);
  const double p8 = PX(7);
  EXPECT_EQ(a.intermediate_pressure_1, p8);
  const double searched = one_tank_ratio();
  double best_p = 0.0, best = -1.0;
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
  EXPECT_GT(best_p, 224.0);  // an inner maximum
  EXPECT_LT(best_p, 896.0);
  EXPECT_LE(std::abs(best_p - p8), 10.0);
  EXPECT_GE(searched, best * (1.0 - 1e-4));
}

TEST_F(R134aEconomizer, TwoTankSearchEnds) {
  CycleArguments a = r134a_economizer();
  a.intermediate_pressure_2 = 1.0;
  a.two_tank_pressure_search = 2.0;
  a.temperature_results.fill(-5.0);
  solve(a);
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
  EXPECT_EQ(solver_work.composition_iterations, 1);
  EXPECT_EQ(a.mole_fractions, z_before);
  EXPECT_EQ(a.llsl_effectiveness, 0.0);
  const Saturation vapour = saturation(500.0, 2);
  EXPECT_EQ(PX(2), 500.0);
  EXPECT_NEAR(TX(2), vapour.t, 1e-6);
  EXPECT_NEAR(HX(2), vapour.h, 1e-3);
  EXPECT_EQ(HX(3), HX(2));  // the motor heat goes to the evaporator
  EXPECT_NEAR(H(2), H(1), 1e-9);
  EXPECT_NEAR(stage_values.qme, (HX(1) - H(1)) * 0.1 / a.molar_mass, 1e-9);
  EXPECT_NEAR(stage_efficiency(H(2), S(2), 500.0, HX(1)), 0.7, 1e-5);
  EXPECT_NEAR(stage_efficiency(HX(3), SX(3), P(3), H(3)), 0.8, 1e-5);
  EXPECT_NEAR(H(9), H(7), 1e-6);
  // A second pass starts from the run's composition and gives the same states.
  const auto t_first = a.temperature_results;
  solve(a);
  EXPECT_EQ(a.temperature_results, t_first);

  // Motor heat to the suction gas warms both stages' suction.
  a.motor_heat_to_evaporator = kCycleFalse;
  a.motor_heat_to_suction = kCycleTrue;
  solve(a);
  EXPECT_NEAR(H(2) - H(1), (HX(1) - H(2)) * 0.1 / 0.9, 1e-4);
  EXPECT_NEAR(HX(3) - HX(2), (H(3) - HX(3)) * 0.15 / 0.85, 1e-4);
  EXPECT_NEAR(stage_efficiency(H(2), S(2), 500.0, HX(1)), 0.7, 1e-5);
  EXPECT_NEAR(stage_efficiency(HX(3), SX(3), P(3), H(3)), 0.8, 1e-5);
}

// The log lines that a block of work writes.
template <class Work>
std::string logged(Work work) {
  // One file per process: the test programs run side by side.
  const auto path = std::filesystem::temp_directory_path() /
                    ("vapron_multistage_log_" + std::to_string(::getpid()) + ".txt");
  const auto saved = run_paths.log_path;
  run_paths.log_path.assign(path.string());
  int ierr = 0;
  ErrorText herr;
  CREATE_RUN_LOG(ierr, herr);
  EXPECT_EQ(ierr, 0);
  work();
  CLOSE_RUN_LOG();
  run_paths.log_path = saved;
  std::ifstream in(path);
  std::string text, line;
  while (std::getline(in, line)) text += line + "\n";
  return text;
}

// A CO2 one-tank economizer with a gas cooler at 9000 kPa, outlet 308.15 K.
CycleArguments co2_economizer(double p25) {
  CycleArguments a = r134a_economizer();
  a.molar_mass = 44.0098;
  a.evaporating_temperature = 268.15;
  a.condenser_basis = 4;
  a.condensing_temperature = 9000.0;
  a.subcooling = 308.15;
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
  EXPECT_NE(log.find(" ierr = 16 [STATE_POINT_SOLVER error 16]"), std::string::npos) << log;
  for (double v : a.temperature_results) EXPECT_EQ(v, -5.0);
}

}  // namespace
}  // namespace vapron
