// One-dimensional searches that wrap the solution pass: the circuit counts of the evaporator
// and the condenser, or their tube diameters, for the best coefficient of performance.
#include "cycle/optimisers.h"

#include <array>
#include <cmath>

#include "cycle/api.h"
#include "cycle/records.h"
#include "platform/fortran_format.h"
#include "properties/api.h"

namespace vapron {

namespace {

constexpr int kPasses = 18;
constexpr double kStartOffset = 20.0;  // K between the fluid and the start values

// Factors as the host's single precision held them.
constexpr double kDiameterStart = 0.9800000190734863;
constexpr double kStep105 = 1.0499999523162842;
constexpr double kStep110 = 1.100000023841858;
constexpr double kStep095 = 0.949999988079071;
constexpr double kDiameterMin = 0.007000000216066837;
constexpr double kDiameterMax = 0.014000000432133675;
constexpr int kClampLimit = 3;
constexpr double kCondenserCircuitStep = 1.0800000429153442;
constexpr double kCircuitGrow = 1.2000000476837158;
constexpr double kCircuitShrink = 1.149999976158142;
constexpr double kBlendCurrent = 0.30000001192092896;
constexpr double kBlendSecond = 0.699999988079071;
constexpr double kTemperatureNudge = 0.0020000000949949026;
constexpr double kRestartCircuits = 2.0;
constexpr double kNeighbourTolerance = 1e-6;
constexpr double kChoiceTolerance = 1e-6;
constexpr double kLoopTolerance = 1e-8;
constexpr double kMinimumGap = 0.5;

// On a gas cooler position 7 is a pressure, which no temperature rule may touch.
bool condensing_is_temperature(const CycleArguments& args) { return args.condenser_basis <= 3; }

// The objective and the varied value of every pass of one loop, pass k at index k.
struct OptimiserHistory {
  std::array<double, kPasses + 1> objective{};
  std::array<double, kPasses + 1> value{};
  int passes = 0;

  void record(double h, double v) {
    ++passes;
    objective[passes] = h;
    value[passes] = v;
  }
  double h(int i) const { return objective[i]; }
  double v(int i) const { return value[i]; }

  // The latest pass within `tolerance` of the best pass run (pass `excluded` left out);
  // `previous` when no pass has a number for an objective.
  int best_index(double tolerance, int previous, int excluded = 0) const {
    bool found = false;
    double best = 0.0;
    for (int i = 1; i <= passes; ++i) {
      if (i == excluded || !std::isfinite(objective[i])) continue;
      if (!found || objective[i] > best) best = objective[i];
      found = true;
    }
    if (!found) return previous;
    for (int i = passes; i >= 1; --i) {
      if (i != excluded && std::abs(objective[i] - best) < tolerance) return i;
    }
    return previous;
  }
  // Ties go to the earlier pass.
  int better_neighbour(int b) const {
    return objective[b + 1] - objective[b - 1] >= kNeighbourTolerance ? b + 1 : b - 1;
  }
};

enum class LoopEnd { finished, stopped, pass_failed };

// ---- tube diameters ------------------------------------------------------------------------

struct DiameterLoop {
  double& diameter;
  bool evaporator;
};

void reset_start_temperature(CycleArguments& args, bool evaporator) {
  if (evaporator) {
    args.evaporating_temperature = hx_operation.evaporator_htf_outlet_temperature - kStartOffset;
  } else if (condensing_is_temperature(args)) {
    args.condensing_temperature = hx_operation.condenser_htf_inlet_temperature + kStartOffset;
  }
}

struct Clamp {
  int upper = 0;
  int lower = 0;
  // True when the diameter has hit the same bound kClampLimit passes in a row.
  bool apply(double& d) {
    if (d > kDiameterMax) {
      d = kDiameterMax;
      ++upper;
      lower = 0;
    } else if (d < kDiameterMin) {
      d = kDiameterMin;
      ++lower;
      upper = 0;
    } else {
      upper = 0;
      lower = 0;
    }
    return upper >= kClampLimit || lower >= kClampLimit;
  }
};

// The diameter for the pass after pass k; false when the search has bracketed its best.
bool next_diameter(const OptimiserHistory& hist, int k, int& b, bool& decreasing, bool evaporator,
                   double& d) {
  const double tolerance = evaporator ? kNeighbourTolerance : kLoopTolerance;
  if (k == 1) {
    d *= kStep105;
    return true;
  }
  if (k == 2) {
    decreasing = !(hist.h(2) > hist.h(1));
    d = decreasing ? d / kStep105 * kStep095 : d * kStep110;
    return true;
  }
  b = hist.best_index(tolerance, b);
  if (b == k) {
    d = decreasing ? d / kStep105 : d * (evaporator ? kStep110 : kStep105);
  } else if (b == k - 1) {
    d = (hist.v(b) + hist.v(hist.better_neighbour(b))) / 2.0;
  } else if (b == k - 2) {
    if (b == 1) {
      d = (hist.v(1) + hist.v(3)) / 2.0;
    } else {
      const int j = hist.h(k) - hist.h(b - 1) >= kNeighbourTolerance ? k : b - 1;
      d = (hist.v(b) + hist.v(j)) / 2.0;
    }
  } else {
    return false;
  }
  return true;
}

LoopEnd diameter_loop(CycleArguments& args, const SolutionPassFunction& pass,
                      const DiameterLoop& loop) {
  const double tolerance = loop.evaporator ? kNeighbourTolerance : kLoopTolerance;
  OptimiserHistory hist;
  Clamp clamp;
  bool decreasing = false;
  int b = 0;
  for (int k = 1; k <= kPasses; ++k) {
    reset_start_temperature(args, loop.evaporator);
    pass(args);
    if (run_stop_requested()) return LoopEnd::stopped;
    hist.record(args.performance_objective, loop.diameter);
    if (!next_diameter(hist, k, b, decreasing, loop.evaporator, loop.diameter)) break;
    if (clamp.apply(loop.diameter)) break;
  }
  // The last move went to a diameter that no pass has tried; keep the best one that ran (the
  // first when no pass gave a number).
  loop.diameter = hist.v(hist.best_index(tolerance, 1));
  return LoopEnd::finished;
}

// ---- circuit counts ------------------------------------------------------------------------

struct CircuitLoop {
  double& circuits;
  double first_step;
  double second_increase;
  double second_decrease;
  int decrease_steps;
  bool watch_failures;
};

void nudge_temperatures(CycleArguments& args) {
  args.evaporating_temperature += kTemperatureNudge;
  if (condensing_is_temperature(args)) args.condensing_temperature += kTemperatureNudge;
}

// The count for the pass after pass k; false when the search has bracketed its best.
bool next_circuits(const OptimiserHistory& hist, int k, const CircuitLoop& loop, int& b, int& s,
                   bool& decreasing, bool& bisecting, double& n) {
  if (k == 1) {
    n *= loop.first_step;
    return true;
  }
  if (k == 2) {
    decreasing = !(hist.h(2) > hist.h(1));
    if (decreasing) {
      for (int i = 0; i < loop.decrease_steps; ++i) n /= loop.second_decrease;
    } else {
      n *= loop.second_increase;
    }
    return true;
  }
  b = hist.best_index(kLoopTolerance, b);
  s = hist.best_index(kLoopTolerance, s, b);
  if (b == k) {
    if (bisecting) {
      n = (hist.v(b) + hist.v(s > 0 ? s : b)) / 2.0;
    } else {
      n = decreasing ? n / kCircuitShrink : n * kCircuitGrow;
    }
    return true;
  }
  if (b == k - 1) {
    n = (hist.v(b) + hist.v(hist.better_neighbour(b))) / 2.0;
    return !bisecting;
  }
  if (k == 3) {
    n = kBlendCurrent * n + kBlendSecond * hist.v(2);
    bisecting = true;
    return true;
  }
  if (b == k - 2 && std::abs(hist.v(b) - n) >= kMinimumGap) {
    n = (hist.v(b) + n) / 2.0;
    return !bisecting;
  }
  return false;
}

LoopEnd circuit_loop(CycleArguments& args, const SolutionPassFunction& pass,
                     const CircuitLoop& loop) {
  OptimiserHistory hist;
  bool decreasing = false;
  bool bisecting = false;
  int b = 0;
  int s = 0;
  for (int k = 1; k <= kPasses; ++k) {
    // The log keeps only the lines of the newest pass.
    int ierr = 0;
    ErrorText herr;
    CREATE_RUN_LOG(ierr, herr);  // a log that cannot be made leaves nowhere to report to
    pass(args);
    if (run_stop_requested()) return LoopEnd::stopped;
    if (loop.watch_failures && pass_flags.pass_failed == kCycleTrue) return LoopEnd::pass_failed;
    hist.record(args.performance_objective, loop.circuits);
    if (!next_circuits(hist, k, loop, b, s, decreasing, bisecting, loop.circuits)) break;
    nudge_temperatures(args);
  }
  loop.circuits = hist.v(hist.best_index(kChoiceTolerance, 1));
  return LoopEnd::finished;
}

// What a failed evaporator pass puts back before the search starts again.
struct SearchStart {
  double evaporating_temperature;
  double condensing_temperature;
  double evaporator_ua;
  double condenser_ua;
  double evaporator_refrigerant_drop;
  double condenser_refrigerant_drop;

  static SearchStart of(const CycleArguments& args) {
    return {args.evaporating_temperature,     args.condensing_temperature,
            hx_operation.evaporator_ua,       hx_operation.condenser_ua,
            args.evaporator_refrigerant_drop, args.condenser_refrigerant_drop};
  }
  void restore(CycleArguments& args) const {
    args.evaporating_temperature = evaporating_temperature;
    args.condensing_temperature = condensing_temperature;
    hx_operation.evaporator_ua = evaporator_ua;
    hx_operation.condenser_ua = condenser_ua;
    args.evaporator_refrigerant_drop = evaporator_refrigerant_drop;
    args.condenser_refrigerant_drop = condenser_refrigerant_drop;
  }
};

void log_restart_limit(double host_circuits) {
  ErrorText herr("[OPTIMISE_CIRCUIT_COUNTS error 1] the evaporator could not be matched after" +
                 fortran::i3(kCircuitRestartLimit) +
                 " restarts with 2 more circuits each; the search ends with the given circuit "
                 "counts (evaporator" +
                 fortran::g12_5(host_circuits) + ").");
  ERROR_MESSAGE_TIDY(1, herr);
  LOG_ERROR_LINE(1, herr.full());
}

// The evaporator loop with its restarts; pass_failed when the restarts ran out.
LoopEnd evaporator_circuit_search(CycleArguments& args, const SolutionPassFunction& pass,
                                  const SearchStart& start) {
  auto& geo = hx_geometry;
  const double host_circuits = geo.evaporator_circuits;
  double kept_circuits = host_circuits;
  const CircuitLoop loop{geo.evaporator_circuits, kStep105, 1.2, 1.15, 2, true};
  pass_flags.optimiser_running = kCycleTrue;
  LoopEnd end = LoopEnd::finished;
  for (int restarts = 0;; ++restarts) {
    end = circuit_loop(args, pass, loop);
    if (end != LoopEnd::pass_failed) break;
    start.restore(args);
    pass_flags.pass_failed = kCycleFalse;
    if (restarts == kCircuitRestartLimit) {
      geo.evaporator_circuits = host_circuits;
      log_restart_limit(host_circuits);
      break;
    }
    kept_circuits += kRestartCircuits;
    geo.evaporator_circuits = kept_circuits;
  }
  // Later runs must not see their failures flagged as the optimiser's.
  pass_flags.optimiser_running = kCycleFalse;
  return end;
}

}  // namespace

void optimise_tube_diameters(CycleArguments& args, const SolutionPassFunction& pass) {
  auto& geo = hx_geometry;
  geo.evaporator_tube_diameter *= kDiameterStart;
  geo.condenser_tube_diameter *= kDiameterStart;
  pass_flags.converged = 0;
  if (diameter_loop(args, pass, {geo.evaporator_tube_diameter, true}) == LoopEnd::stopped) return;
  diameter_loop(args, pass, {geo.condenser_tube_diameter, false});
}

void optimise_circuit_counts(CycleArguments& args, const SolutionPassFunction& pass) {
  auto& geo = hx_geometry;
  const SearchStart start = SearchStart::of(args);
  pass_flags.converged = 0;
  pass_flags.pass_failed = kCycleFalse;
  if (compressor_map_data.optimise_evaporator_circuits == kCycleTrue) {
    const LoopEnd end = evaporator_circuit_search(args, pass, start);
    // A search that could not match the evaporator leaves every count as given.
    if (end != LoopEnd::finished) return;
  }
  if (compressor_map_data.optimise_condenser_circuits == kCycleTrue) {
    const CircuitLoop loop{geo.condenser_circuits, kCondenserCircuitStep, 1.1, 1.1, 1, false};
    if (circuit_loop(args, pass, loop) == LoopEnd::stopped) return;
  }
  pass(args);
}

void OPTIMISE_CIRCUIT_COUNTS(CycleArguments& args) { optimise_circuit_counts(args, SOLUTION_PASS); }

void OPTIMISE_TUBE_DIAMETERS(CycleArguments& args) { optimise_tube_diameters(args, SOLUTION_PASS); }

}  // namespace vapron
