// The property set of R410A (R32/R125, the multi-fluid model with the pair of fluids/HMX.bnc)
// at a new state every iteration over 250-450 K and 0.05-14 mol/L, so that no saved value
// answers; against the same set of one pure fluid in properties_bench. And the trace of its
// phase envelope.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "properties/api.h"
#include "properties/storage.h"

namespace {

using namespace vapron;

// fluids/r410a.mix, by mole.
constexpr std::array<double, kMaxComponents> kR410A = {0.6976146994, 0.3023853006};

bool set_up_r410a(benchmark::State& state) {
  std::array<PathText, kMaxComponents> files;
  files[0].assign(std::string(VAPRON_FLUIDS) + "/r32.fld");
  files[1].assign(std::string(VAPRON_FLUIDS) + "/r125.fld");
  ModelCode hrf("NA");
  int ierr = 0;
  ErrorText herr;
  SETUP(2, files, PathText(std::string(VAPRON_FLUIDS) + "/HMX.bnc"), hrf, ierr, herr);
  if (ierr != 0) state.SkipWithError(std::string(herr.message()).c_str());
  return ierr == 0;
}

void BM_PropertiesTdxR410a(benchmark::State& state) {
  if (!set_up_r410a(state)) return;
  long i = 0;
  for (auto _ : state) {
    const double t = 250.0 + 2e-4 * static_cast<double>(i % 1000003);
    const double d = 0.05 + 1.4e-5 * static_cast<double>(i % 999983);
    ++i;
    double p, e, h, s, cv, cp, w, hjt;
    PROPERTIES_TDX(t, d, kR410A.data(), p, e, h, s, cv, cp, w, hjt);
    benchmark::DoNotOptimize(p + e + h + s + cv + cp + w + hjt);
  }
}
BENCHMARK(BM_PropertiesTdxR410a);

// The fugacities over the same states: the analytic path of the multi-fluid model.
void BM_FugacityTdxR410a(benchmark::State& state) {
  if (!set_up_r410a(state)) return;
  long i = 0;
  std::array<double, kMaxComponents> f{};
  for (auto _ : state) {
    const double t = 250.0 + 2e-4 * static_cast<double>(i % 1000003);
    const double d = 0.05 + 1.4e-5 * static_cast<double>(i % 999983);
    ++i;
    int ierr = 0;
    ErrorText herr;
    FUGACITY_TDX(t, d, kR410A.data(), f.data(), ierr, herr);
    benchmark::DoNotOptimize(f[0] + f[1] + ierr);
  }
}
BENCHMARK(BM_FugacityTdxR410a);

// The full set of ln-fugacity derivatives that one Newton step of the phase-equilibrium
// solvers asks for.
void BM_LnFugacityDerivativesR410a(benchmark::State& state) {
  if (!set_up_r410a(state)) return;
  long i = 0;
  std::array<double, kMaxComponents> dadn{}, dnadn{};
  for (auto _ : state) {
    const double t = 250.0 + 2e-4 * static_cast<double>(i % 1000003);
    const double d = 0.05 + 1.4e-5 * static_cast<double>(i % 999983);
    ++i;
    int ierr = 0;
    ErrorText herr;
    LN_FUGACITY_DERIVATIVES_TDX(2, t, d, kR410A.data(), dadn.data(), dnadn.data(), ierr, herr);
    benchmark::DoNotOptimize(dnadn[0] + dnadn[1] + ierr);
  }
}
BENCHMARK(BM_LnFugacityDerivativesR410a);

// The whole phase-envelope trace of R410A (the dew point at 0.001 kPa, some 220 saturation
// states up the dew and down the bubble branch, the splines and the extreme points): one
// SATSPLN call per iteration.
void BM_EnvelopeTraceR410a(benchmark::State& state) {
  if (!set_up_r410a(state)) return;
  for (auto _ : state) {
    int ierr = 0;
    ErrorText herr;
    SATSPLN(kR410A.data(), ierr, herr);
    if (ierr != 0) {
      state.SkipWithError(std::string(herr.message()).c_str());
      break;
    }
    benchmark::DoNotOptimize(ierr);
  }
}
BENCHMARK(BM_EnvelopeTraceR410a)->Unit(benchmark::kMillisecond);

// Two-phase states of R410A made before the timing: T over 250-300 K, p between the bubble and
// dew pressures at T (the glide is 0.35 % in p), h of the state. The loops run through them, a
// new state every call.
struct TwoPhaseState {
  double t, p, h;
};
const std::vector<TwoPhaseState>& r410a_two_phase_states() {
  static const std::vector<TwoPhaseState> states = [] {
    std::vector<TwoPhaseState> v;
    std::array<double, kMaxComponents> x{}, y{};
    for (int k = 0; k < 1024; ++k) {
      const double t = 250.0 + 50.0 * (k + 0.5) / 1024.0;
      const double share = 0.1 + 0.8 * static_cast<double>((k * 389) % 1024) / 1024.0;
      double pb, pd, dl, dv;
      int ierr = 0;
      ErrorText herr;
      SATT(t, kR410A.data(), 1, pb, dl, dv, x.data(), y.data(), ierr, herr);
      if (ierr != 0) continue;
      SATT(t, kR410A.data(), 2, pd, dl, dv, x.data(), y.data(), ierr, herr);
      if (ierr != 0) continue;
      const double p = pd + share * (pb - pd);
      double d, q, e, h, s, cv, cp, w;
      TPFLSH(t, p, kR410A.data(), d, dl, dv, x.data(), y.data(), q, e, h, s, cv, cp, w, ierr,
             herr);
      if (ierr == 0 && q > 0.0 && q < 1.0) v.push_back({t, p, h});
    }
    return v;
  }();
  return states;
}

// TPFLSH inside the envelope of R410A: every call splits.
void BM_TpFlashTwoPhaseR410a(benchmark::State& state) {
  if (!set_up_r410a(state)) return;
  const std::vector<TwoPhaseState>& states = r410a_two_phase_states();
  if (states.empty()) return state.SkipWithError("no two-phase states");
  std::size_t i = 0;
  std::array<double, kMaxComponents> x{}, y{};
  for (auto _ : state) {
    const TwoPhaseState& st = states[i++ % states.size()];
    double d, dl, dv, q, e, h, s, cv, cp, w;
    int ierr = 0;
    ErrorText herr;
    TPFLSH(st.t, st.p, kR410A.data(), d, dl, dv, x.data(), y.data(), q, e, h, s, cv, cp, w,
           ierr, herr);
    benchmark::DoNotOptimize(d + q + h + ierr);
  }
}
BENCHMARK(BM_TpFlashTwoPhaseR410a);

// PHFLSH at the same two-phase states, from their p and h.
void BM_PhFlashTwoPhaseR410a(benchmark::State& state) {
  if (!set_up_r410a(state)) return;
  const std::vector<TwoPhaseState>& states = r410a_two_phase_states();
  if (states.empty()) return state.SkipWithError("no two-phase states");
  std::size_t i = 0;
  std::array<double, kMaxComponents> x{}, y{};
  for (auto _ : state) {
    const TwoPhaseState& st = states[i++ % states.size()];
    double t, d, dl, dv, q, e, s, cv, cp, w;
    int ierr = 0;
    ErrorText herr;
    PHFLSH(st.p, st.h, kR410A.data(), t, d, dl, dv, x.data(), y.data(), q, e, s, cv, cp, w,
           ierr, herr);
    benchmark::DoNotOptimize(t + d + q + ierr);
  }
}
BENCHMARK(BM_PhFlashTwoPhaseR410a);

}  // namespace

// The bubble point of R410A at a new pressure every iteration (100-3000 kPa): SATP hands the
// blend to the mixture bubble/dew solver, whose Newton steps start from the ideal solution.
void BM_SatpBubblePointR410a(benchmark::State& state) {
  if (!set_up_r410a(state)) return;
  long i = 0;
  std::array<double, kMaxComponents> xl{}, xv{};
  for (auto _ : state) {
    const double p = 100.0 + 2.9e-3 * static_cast<double>(i % 1000003);
    ++i;
    double t = 0.0, dl = 0.0, dv = 0.0;
    int ierr = 0;
    ErrorText herr;
    SATP(p, kR410A.data(), 1, t, dl, dv, xl.data(), xv.data(), ierr, herr);
    if (ierr != 0) {
      state.SkipWithError(std::string(herr.message()).c_str());
      break;
    }
    benchmark::DoNotOptimize(t + dl + dv + xv[0]);
  }
}
BENCHMARK(BM_SatpBubblePointR410a);
