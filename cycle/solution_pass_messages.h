// The lines the solution pass writes to the run's log, one routine per group.
#pragma once

namespace vapron {

enum class Exchanger { evaporator, condenser };

// The exchanger could not be matched to its UA or LMTD.
void LOG_EXCHANGER_MISMATCH(Exchanger exchanger);
// At most one line, from the solver's intermediate-pressure flags.
void LOG_INTERMEDIATE_PRESSURE();
// The intercooling pressure against the pressures of states 10 and 7; true when it was too
// low, after which the pass writes nothing more.
bool LOG_INTERCOOLING_PRESSURE(double assigned_pressure, double p10, double p7);
// The solver's two discharge-state error records.
void LOG_STATE3_ERRORS();
// The four correlation warnings of PassFlags, in their order.
void LOG_CORRELATION_WARNINGS();
// The advice of the first set circuit-count flag; at most one per call.
void LOG_CIRCUIT_ADVICE();

}  // namespace vapron
