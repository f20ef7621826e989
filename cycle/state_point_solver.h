// Working values of the state-point solver, shared by its families: the single-stage states,
// the multi-stage cycles and the pressure searches.
#pragma once

#include <array>
#include <cstdint>

#include "cycle/records.h"
#include "platform/fixed_text.h"
#include "platform/thread_state.h"

namespace vapron {

using SolverComposition = std::array<double, kMaxComponents>;

inline constexpr int kSearchTableSize = 64;
inline constexpr int kSearchIterationLimit = 50;
inline constexpr int kCompressorIterationLimit = 15;

// The three-point pattern search with step halving: pressure and ratio tables indexed by the
// iteration index k (from 1), the step and the last-move flag f (0 none, 1 down, 2 up).
struct ThreePointSearch {
  double step = 0.0;
  int k = 1;
  int f = 0;
  std::array<double, kSearchTableSize + 1> p{};
  std::array<double, kSearchTableSize + 1> r{};
  void start(double first_step) {
    step = first_step;
    k = 1;
    f = 0;
  }
};

// Stores (p, r) at index k and moves p; true when the step was halved. An index beyond the
// table restarts the pattern at the best of the last three entries.
bool THREE_POINT_STEP(ThreePointSearch& search, double& p, double r);

// Lines written to the run's log by this thread so far: a repeat of a computation that logged
// nothing may be skipped without the log changing.
std::uint64_t run_log_lines_written();

struct SolverWork {
  SolverComposition liquid{};   // evaporator side
  SolverComposition vapour{};
  SolverComposition scratch_x{};
  SolverComposition scratch_y{};
  double evaporator_inlet_rise = 0.0;  // P9 - P10, kPa
  ThreePointSearch gas_cooler;
  ThreePointSearch intermediate;       // P8 or position 25
  ThreePointSearch lower_intermediate; // position 26
  std::int32_t upper_halved = 0;       // S1
  std::int32_t lower_finished = 0;     // S2
  std::int32_t third_flag = 0;
  bool one_tank_search = false;
  bool two_tank_search = false;
  int search_iterations = 0;
  int composition_iterations = 0;     // intercooler composition loop of the last call
};

VAPRON_LOCAL_TLS inline constinit thread_local SolverWork solver_work;

enum class StateOutcome { computed, map_computed, stopped, failed };

// Range check "EOS" at (t, 0.1 mol/L, p) of z; a failure is tidied and logged.
void LOG_RANGE_CHECK(double t, double p, const double* z);
// Range check "EOS" at (t, 0.1 mol/L, p) of z into one discharge-state record of PassFlags.
void RECORD_RANGE_CHECK(double t, double p, const double* z, std::int32_t& flag,
                        std::int32_t& ierr, ErrorText& herr);
// Tidies and logs a non-zero error pair.
void LOG_SOLVER_ERROR(int ierr, ErrorText& herr);

// ---- single-stage states (single_stage_states.cpp) -----------------------------------------

// Points 5, 6, 7 of the condenser (basis 1-3) or point 7 of the gas cooler at P7 (basis 4, 5;
// points 5 and 6 then take point 7's state).
void CONDENSER_STATES(CycleArguments& args, SolverWork& work, double gas_cooler_pressure);
// Points 8-11 and the suction pressure P1 with point 1.
void EVAPORATOR_STATES(CycleArguments& args, SolverWork& work);
// Points 2, 3 and 4 (map mode: the map step instead of point 4).
StateOutcome COMPRESSOR_STATES(CycleArguments& args, SolverWork& work);
// Condenser, stop test, evaporator and compressor of the single-stage cycle at P7 (basis 4, 5).
StateOutcome SINGLE_STAGE_STATES(CycleArguments& args, SolverWork& work,
                                 double gas_cooler_pressure);

// ---- pressure searches (pressure_searches.cpp) ----------------------------------------------

// The single-stage cycle with its gas-cooler pressure: fixed (basis 4), searched (basis 5),
// or none (basis 1-3).
StateOutcome SINGLE_STAGE_CYCLE(CycleArguments& args, SolverWork& work);

// The states of one cycle at gas-cooler pressure P7 (ignored for basis 1-3).
using CycleStates = StateOutcome (*)(CycleArguments&, SolverWork&, double);
// The figure a search maximises, from the molar states of the last computation.
using CycleRatio = double (*)();
// The searched gas-cooler pressure (basis 5) of a cycle; the result goes to position 7.
StateOutcome GAS_COOLER_SEARCH(CycleArguments& args, SolverWork& work, CycleStates states,
                               CycleRatio ratio);
// Cooling per unit of compressor work of the multi-stage cycles, per evaporator mass flow.
double ONE_TANK_RATIO();
double TWO_TANK_RATIO();
double INTERCOOLED_RATIO();
// The searched intermediate pressure of the one-flash-tank cycle (position 25).
StateOutcome ONE_TANK_SEARCH(CycleArguments& args, SolverWork& work);
// The searched intermediate pressures of the two-flash-tank cycle (positions 25, 26).
StateOutcome TWO_TANK_SEARCH(CycleArguments& args, SolverWork& work);

// ---- economizer and intercooled cycles (multistage_cycles.cpp) ------------------------------

// The economizer (one or two flash tanks) or intercooled cycle with its intermediate-pressure
// searches; the result arrays' extra slots are rescaled by RESCALE_STREAM_RESULTS.
StateOutcome MULTISTAGE_CYCLE(CycleArguments& args, SolverWork& work);
// The states of the multi-stage cycle at the intermediate pressures of positions 25 and 26.
StateOutcome MULTISTAGE_STATES(CycleArguments& args, SolverWork& work,
                               double gas_cooler_pressure);
// Dew pressure of z at t.
double DEW_PRESSURE(SolverWork& work, double t, const double* z);
// Rescales the result slots of the streams that carry flash-tank compositions.
void RESCALE_STREAM_RESULTS(CycleArguments& args, SolverWork& work);

}  // namespace vapron
