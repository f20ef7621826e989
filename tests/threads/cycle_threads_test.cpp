// Two whole simulations at once on two threads, each with its own fluid and base folder, give
// what the same runs give one after the other: every run works on its thread's records and
// file units.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cycle/api.h"
#include "cycle/records.h"
#include "host/request_file.h"
#include "host/run_output.h"
#include "tests/cycle/cycle_fixtures.h"

namespace vapron {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  std::int32_t status = 0;
  std::array<double, kCycleResultSlots> t{}, h{}, v{}, p{}, s{};
  std::array<double, 10> summary{};
  std::array<double, 12> performance{};
  double objective = 0.0;
  std::string log;     // the run log, as written
  std::string error;   // a refused request, else empty
};

// The request's run with its files in folder, as the host program makes it. A thread that
// does two runs keeps the solver's start values of the first for the second, as one host does.
Outcome run(const std::string& request_name, const fs::path& folder,
            void (*change)(Request&) = nullptr) {
  Outcome out;
  Request r = read_request_file(std::string(VAPRON_EXAMPLES) + "/" + request_name);
  if (r.ierr != kRequestOk) {
    out.error = std::string(r.herr.view());
    return out;
  }
  if (change != nullptr) change(r);
  host::HostTextBuffers buf;
  if (!host::fill_host_texts(r.texts, folder.string(), buf, r.options, out.error)) return out;
  const CycleHostTexts texts = host::host_text_views(buf);
  const CycleResultArrays arrays{out.t.data(), out.h.data(), out.v.data(),
                                 out.p.data(), out.s.data(), out.summary.data()};
  out.status = 1;
  VAPRONTX_V1(out.status, r.options, r.inputs, arrays, texts);
  out.performance = cycle_arguments.performance_table;
  out.objective = cycle_arguments.performance_objective;
  out.log = cycle_test::read_file(folder / "KVLOG.TXT");
  return out;
}

template <std::size_t N>
int differing(const std::array<double, N>& a, const std::array<double, N>& b) {
  int n = 0;
  for (std::size_t i = 0; i < N; ++i) n += std::memcmp(&a[i], &b[i], sizeof(double)) != 0;
  return n;
}

void expect_identical(const Outcome& got, const Outcome& want) {
  ASSERT_EQ(got.error, "");
  EXPECT_EQ(got.status, want.status);
  EXPECT_EQ(differing(got.t, want.t), 0) << "temperatures";
  EXPECT_EQ(differing(got.p, want.p), 0) << "pressures";
  EXPECT_EQ(differing(got.h, want.h), 0) << "enthalpies";
  EXPECT_EQ(differing(got.s, want.s), 0) << "entropies";
  EXPECT_EQ(differing(got.v, want.v), 0) << "specific volumes";
  EXPECT_EQ(differing(got.summary, want.summary), 0) << "exchanger summary";
  EXPECT_EQ(differing(got.performance, want.performance), 0) << "performance table";
  EXPECT_EQ(std::memcmp(&got.objective, &want.objective, sizeof(double)), 0) << "objective";
  EXPECT_EQ(got.log, want.log) << "run log";
}

// Each thread runs its request twice, so the second run starts from what the first left.
constexpr std::array<const char*, 2> kRequests = {"r134a_single_stage_si_k.req",
                                                  "ammonia_intercooled_si_k.req"};
constexpr int kRunsPerThread = 2;

using Runs = std::array<Outcome, kRunsPerThread>;

Runs runs_of(const char* request, const fs::path& folder) {
  Runs r;
  for (Outcome& o : r) o = run(request, folder);
  return r;
}

TEST(CycleThreads, TwoRunsAtOnceGiveTheResultsOfRunsOneAfterTheOther) {
  std::vector<std::unique_ptr<cycle_test::ScratchFolder>> folders;
  for (const char* request : kRequests)
    folders.push_back(std::make_unique<cycle_test::ScratchFolder>(std::string("vapron_") +
                                                                  request));

  // One after the other, each on a thread of its own as the concurrent runs are.
  std::array<Runs, kRequests.size()> alone;
  for (std::size_t i = 0; i < kRequests.size(); ++i)
    std::thread([&, i] { alone[i] = runs_of(kRequests[i], folders[i]->path()); }).join();
  for (std::size_t i = 0; i < kRequests.size(); ++i) {
    SCOPED_TRACE(kRequests[i]);
    for (const Outcome& o : alone[i]) {
      ASSERT_EQ(o.error, "");
      ASSERT_GT(o.objective, 0.0);
      ASSERT_EQ(o.log.find(" ierr = "), std::string::npos) << o.log;
    }
  }

  std::array<Runs, kRequests.size()> together;
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < kRequests.size(); ++i)
    threads.emplace_back([&, i] { together[i] = runs_of(kRequests[i], folders[i]->path()); });
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < kRequests.size(); ++i) {
    SCOPED_TRACE(kRequests[i]);
    for (int k = 0; k < kRunsPerThread; ++k) {
      SCOPED_TRACE(k);
      expect_identical(together[i][k], alone[i][k]);
    }
  }
}

// The economizer run with its flash-tank pressure assigned above the condensing pressure: the
// solver gives up and the run ends early, on its own thread only.
void intermediate_pressure_too_high(Request& r) {
  r.options.intermediate_pressure_search = 0;
  r.inputs.intermediate_pressure_1 = 3000.0;  // kPa: above the condensing pressure, below the critical
}

TEST(CycleThreads, ARunThatGivesUpStopsNoRunOfAnotherThread) {
  const cycle_test::ScratchFolder failing_folder("vapron_failing");
  const cycle_test::ScratchFolder good_folder("vapron_good");
  const char* good = kRequests[0];
  Outcome alone;
  std::thread([&] { alone = run(good, good_folder.path()); }).join();
  Outcome failing;
  std::thread([&] {
    failing = run("r134a_economizer_si_k.req", failing_folder.path(),
                  intermediate_pressure_too_high);
  }).join();
  ASSERT_NE(failing.log.find("The assigned intermediate pressure is too high."),
            std::string::npos)
      << failing.log;

  // The failing runs go on, one after the other, for as long as the good run takes.
  std::atomic<bool> done{false};
  std::thread failing_runs([&] {
    while (!done.load())
      run("r134a_economizer_si_k.req", failing_folder.path(), intermediate_pressure_too_high);
  });
  Outcome together;
  std::thread([&] { together = run(good, good_folder.path()); }).join();
  done.store(true);
  failing_runs.join();
  expect_identical(together, alone);
}

}  // namespace
}  // namespace vapron
