// One simulation through VAPRONTX_V1 from an example request (R134a and the R410A blend single-
// stage, the R134a economizer and the CO2 transcritical cycle), in a scratch base folder that
// links our fluid files (so the run's log does not land in the project folder).
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>

#include "cycle/api.h"
#include "host/request_file.h"
#include "host/run_output.h"

namespace {

using namespace vapron;

void run_example(benchmark::State& state, const char* example) {
  Request request = read_request_file(std::string(VAPRON_EXAMPLES) + "/" + example);
  if (request.ierr != 0) {
    state.SkipWithError("example request unreadable");
    return;
  }
  // One scratch folder per fluid folder, whose link is renewed when it points elsewhere: a
  // link left by a build of another tree may dangle.
  const auto base = std::filesystem::temp_directory_path() / "vapron_cycle_bench" /
                    std::to_string(std::hash<std::string>{}(VAPRON_FLUIDS));
  const auto fluids = base / "fluids";
  std::error_code ec;
  std::filesystem::create_directories(base, ec);
  if (std::filesystem::read_symlink(fluids, ec) != std::filesystem::path(VAPRON_FLUIDS)) {
    std::filesystem::remove(fluids, ec);
    std::filesystem::create_directory_symlink(VAPRON_FLUIDS, fluids, ec);
  }
  host::HostTextBuffers buffers;
  std::string error;
  if (!host::fill_host_texts(request.texts, base.string(), buffers, request.options, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const CycleHostTexts texts = host::host_text_views(buffers);
  std::array<std::array<double, kCycleResultSlots>, 5> results{};
  std::array<double, 10> summary{};
  const CycleResultArrays arrays{results[0].data(), results[1].data(), results[2].data(),
                                 results[3].data(), results[4].data(), summary.data()};
  for (auto _ : state) {
    CycleOptions options = request.options;
    CycleInputs inputs = request.inputs;
    std::int32_t status = 0;
    VAPRONTX_V1(status, options, inputs, arrays, texts);
    benchmark::DoNotOptimize(results);
    if (status == 0 && cycle_arguments.performance_objective <= 0.0) {
      state.SkipWithError("simulation failed");
      return;
    }
  }
}

void BM_CycleR134aSingleStage(benchmark::State& state) {
  run_example(state, "r134a_single_stage_si_k.req");
}
BENCHMARK(BM_CycleR134aSingleStage)->Unit(benchmark::kMillisecond);

void BM_CycleR410aSingleStage(benchmark::State& state) {
  run_example(state, "r410a_single_stage_si_k.req");
}
BENCHMARK(BM_CycleR410aSingleStage)->Unit(benchmark::kMillisecond);

void BM_CycleR134aEconomizer(benchmark::State& state) {
  run_example(state, "r134a_economizer_si_k.req");
}
BENCHMARK(BM_CycleR134aEconomizer)->Unit(benchmark::kMillisecond);

void BM_CycleCo2Transcritical(benchmark::State& state) {
  run_example(state, "co2_transcritical_si_k.req");
}
BENCHMARK(BM_CycleCo2Transcritical)->Unit(benchmark::kMillisecond);

}  // namespace
