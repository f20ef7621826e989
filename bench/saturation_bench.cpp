// SATT and SATP of five pure fluids over 1,000 states each, drawn over the fluid's range from
// the triple point (or the equation's lower limit) to 0.98 Tc, in a shuffled order so that the
// remembered last call never answers. SATP asks at the vapour pressures of the same
// temperatures. The first call after a setup, which builds what the fluid's saturation keeps,
// has a row of its own; the memory row sets up every fluid of the library one after the other.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/fluid_setup.h"
#include "properties/saturation/saturation_curve_table.h"

namespace {

using namespace vapron;
using bench::kPure;

constexpr int kStates = 1000;

struct States {
  std::vector<double> t, p;
};

// Temperatures spread evenly over [Tlow, 0.98 Tc], shuffled, with their vapour pressures.
bool draw_states(benchmark::State& state, States& s) {
  const double tlow = std::max(component_constants.ttpn[1], component_constants.tmeos[1]);
  const double thigh = 0.98 * component_constants.tcrit[1];
  s.t.resize(kStates);
  s.p.resize(kStates);
  for (int k = 0; k < kStates; ++k) s.t[static_cast<std::size_t>(k)] =
      tlow + 0.5 + (thigh - tlow - 0.5) * (k + 0.5) / kStates;
  unsigned seed = 12345u;
  for (int k = kStates - 1; k > 0; --k) {
    seed = seed * 1103515245u + 12345u;
    std::swap(s.t[static_cast<std::size_t>(k)], s.t[(seed >> 8) % static_cast<unsigned>(k + 1)]);
  }
  std::array<double, kMaxComponents> xl{}, xv{};
  double dl = 0.0, dv = 0.0;
  int ierr = 0;
  ErrorText herr;
  for (int k = 0; k < kStates; ++k) {
    SATT(s.t[static_cast<std::size_t>(k)], kPure.data(), 1, s.p[static_cast<std::size_t>(k)], dl,
         dv, xl.data(), xv.data(), ierr, herr);
    if (ierr != 0) {
      state.SkipWithError("saturation failed while drawing the states");
      return false;
    }
  }
  return true;
}

template <bool AtTemperature>
void saturate(benchmark::State& state, const std::string& fluid) {
  if (!bench::set_up_fluid(state, fluid)) return;
  States s;
  if (!draw_states(state, s)) return;
  const std::vector<double>& in = AtTemperature ? s.t : s.p;
  std::array<double, kMaxComponents> xl{}, xv{};
  double a = 0.0, dl = 0.0, dv = 0.0;
  int ierr = 0;
  ErrorText herr;
  std::size_t i = 0;
  for (auto _ : state) {
    const double v = in[i];
    i = i + 1 == in.size() ? 0 : i + 1;
    if constexpr (AtTemperature)
      SATT(v, kPure.data(), 1, a, dl, dv, xl.data(), xv.data(), ierr, herr);
    else
      SATP(v, kPure.data(), 1, a, dl, dv, xl.data(), xv.data(), ierr, herr);
    benchmark::DoNotOptimize(a);
    if (ierr != 0) {
      state.SkipWithError("saturation failed");
      return;
    }
  }
}

// The first saturation call after a setup, which builds what the fluid's saturation keeps.
void first_call(benchmark::State& state, const std::string& fluid) {
  std::array<double, kMaxComponents> xl{}, xv{};
  double p = 0.0, dl = 0.0, dv = 0.0;
  int ierr = 0;
  ErrorText herr;
  if (!bench::set_up_fluid(state, fluid)) return;
  const double t = 0.5 * (component_constants.tcrit[1] +
                          std::max(component_constants.ttpn[1], component_constants.tmeos[1]));
  for (auto _ : state) {
    state.PauseTiming();
    RESET_SAVED_STATE_ALL();  // as a setup leaves them
    state.ResumeTiming();
    SATT(t, kPure.data(), 1, p, dl, dv, xl.data(), xv.data(), ierr, herr);
    benchmark::DoNotOptimize(p);
  }
}

// The resident memory of the process in bytes, from the kernel's count of its pages.
double resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  double pages = 0.0, resident = 0.0;
  statm >> pages >> resident;
  return resident * 4096.0;
}

// Every fluid of the library set up in turn, each with a saturation call that builds its
// table: the table's size and the growth of the resident memory over the whole walk.
void BM_TablesOfEveryFluid(benchmark::State& state) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(VAPRON_FLUIDS))
    if (e.path().extension() == ".fld") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  std::array<double, kMaxComponents> xl{}, xv{};
  double p = 0.0, dl = 0.0, dv = 0.0, growth = 0.0;
  int ierr = 0, built = 0;
  ErrorText herr;
  for (auto _ : state) {
    const double before = resident_bytes();
    built = 0;
    for (const std::string& name : names) {
      if (!bench::set_up_fluid(state, name)) return;
      const double t = 0.5 * (component_constants.tcrit[1] +
                              std::max(component_constants.ttpn[1], component_constants.tmeos[1]));
      SATT(t, kPure.data(), 1, p, dl, dv, xl.data(), xv.data(), ierr, herr);
      if (saturation_curve_table->status == SaturationCurveTable::Status::ready) ++built;
    }
    growth = resident_bytes() - before;
  }
  state.counters["fluids"] = static_cast<double>(names.size());
  state.counters["tables_built"] = built;
  state.counters["table_bytes"] = sizeof(SaturationCurveTable);
  state.counters["rss_growth_per_fluid"] = growth / static_cast<double>(names.size());
}
BENCHMARK(BM_TablesOfEveryFluid)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Satt(benchmark::State& state, const char* fluid) { saturate<true>(state, fluid); }
void BM_Satp(benchmark::State& state, const char* fluid) { saturate<false>(state, fluid); }
void BM_FirstSatt(benchmark::State& state, const char* fluid) { first_call(state, fluid); }

#define SATURATION_ROWS(name, file)                 \
  BENCHMARK_CAPTURE(BM_Satt, name, file);           \
  BENCHMARK_CAPTURE(BM_Satp, name, file);           \
  BENCHMARK_CAPTURE(BM_FirstSatt, name, file)->Unit(benchmark::kMicrosecond)

SATURATION_ROWS(r134a, "r134a");
SATURATION_ROWS(co2, "co2");
SATURATION_ROWS(propane, "propane");
SATURATION_ROWS(water, "water");
SATURATION_ROWS(nitrogen, "nitrogen");

}  // namespace
