// The circuit-count and tube-diameter searches over any solution pass, so that a pass with a
// known objective can stand in for the real one.
#pragma once

#include <functional>

#include "cycle/records.h"

namespace vapron {

using SolutionPassFunction = std::function<void(CycleArguments&)>;

// Failed evaporator passes restart its search with two more circuits at most this often.
inline constexpr int kCircuitRestartLimit = 20;

void optimise_circuit_counts(CycleArguments& args, const SolutionPassFunction& pass);
void optimise_tube_diameters(CycleArguments& args, const SolutionPassFunction& pass);

}  // namespace vapron
