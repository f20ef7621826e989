// Counter-flow effectiveness-NTU relations of the liquid-line/suction-line exchanger.
#pragma once

namespace vapron {

// NTU for an effectiveness in [0, 1) and a capacity ratio C* in [0, 1]; C* = 1 is the limit
// eps / (1 - eps), reached smoothly.
double COUNTERFLOW_NTU(double effectiveness, double cstar);
// Effectiveness for NTU >= 0 and C* in [0, 1]; C* = 1 gives NTU / (1 + NTU).
double COUNTERFLOW_EFFECTIVENESS(double ntu, double cstar);

}  // namespace vapron
