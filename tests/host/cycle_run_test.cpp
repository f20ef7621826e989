// Whole simulations through the entry, with the records read from the example requests: the
// unit systems agree, the R134a state table obeys the cycle's identities, the gas-cooler
// search finds the best pressure, and a stop request from another thread ends a run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <string_view>
#include <thread>

#include "cycle/api.h"
#include "cycle/records.h"
#include "host/request_file.h"
#include "host/run_output.h"
#include "properties/api.h"
#include "tests/cycle/cycle_fixtures.h"

namespace vapron {
namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(VAPRON_FLUIDS) / ".." / "examples";

// A base folder outside the repo whose "fluids" is the project's, so the run's files land
// there; removed when the program ends.
const fs::path& run_folder() {
  static const cycle_test::ScratchFolder folder("vapron_cycle_run");
  return folder.path();
}

Request example(const std::string& name) {
  Request r = read_request_file((kExamples / name).string());
  EXPECT_EQ(r.ierr, kRequestOk) << name << ": " << r.herr.view();
  return r;
}

using Row = std::array<double, kCycleResultSlots>;

struct CycleRun {
  std::int32_t status = 0;
  Row t{}, h{}, v{}, p{}, s{};  // per mass: K, kPa, kJ/kg, kJ/(kg K), m3/kg
  std::array<double, 10> summary{};
  std::array<double, 12> performance{};
  double objective = 0.0;
  double gas_cooler_pressure = 0.0;  // position 7 after the run
  bool log_has_error = false;

  explicit CycleRun(double sentinel = 0.0) {
    for (Row* r : {&t, &h, &v, &p, &s}) r->fill(sentinel);
  }
  // Point k of the cycle, 1-11.
  static std::size_t at(int k) { return static_cast<std::size_t>(k - 1); }
};

// One call of the entry as the host program makes it. A status other than 1 asks for no
// near-critical check and comes back unchanged unless the set-up fails.
void run_entry(Request r, CycleRun& out) {
  host::HostTextBuffers buf;
  std::string error;
  ASSERT_TRUE(host::fill_host_texts(r.texts, run_folder().string(), buf, r.options, error))
      << error;
  const CycleHostTexts texts = host::host_text_views(buf);

  const CycleResultArrays arrays{out.t.data(), out.h.data(), out.v.data(),
                                 out.p.data(), out.s.data(), out.summary.data()};
  out.status = 3;
  VAPRONTX_V1(out.status, r.options, r.inputs, arrays, texts);
  out.performance = cycle_arguments.performance_table;
  out.objective = cycle_arguments.performance_objective;
  out.gas_cooler_pressure = cycle_arguments.condensing_temperature;
  out.log_has_error =
      host::first_log_error(host::read_lines(run_folder() / "KVLOG.TXT")).has_value();
}

CycleRun run_example(const std::string& name) {
  CycleRun r;
  run_entry(example(name), r);
  return r;
}

double rel(double a, double b) {
  const double scale = std::max(std::abs(a), std::abs(b));
  return scale == 0.0 ? 0.0 : std::abs(a - b) / scale;
}

// Every point of the cycle computed: no unset or non-finite value, no zero.
void expect_defined_states(const CycleRun& r) {
  for (int k = 1; k <= 11; ++k) {
    for (const Row* row : {&r.t, &r.p, &r.h, &r.s, &r.v}) {
      const double x = (*row)[CycleRun::at(k)];
      EXPECT_TRUE(std::isfinite(x) && x != kUnsetStateValue && x != 0.0)
          << "point " << k << ": " << x;
    }
  }
}

// ---- the design example and the rating example that reads its files -------------------------

TEST(DesignToRating, TheRatingExampleGivesTheDesignExamplesCycleBack) {
  for (const char* file : {"DPD.dat", "DUA.dat", "CompCoeff.dat"}) fs::remove(run_folder() / file);
  const CycleRun design = run_example("r134a_design_si_k.req");
  ASSERT_FALSE(design.log_has_error);
  for (const char* file : {"DPD.dat", "DUA.dat", "CompCoeff.dat"}) {
    EXPECT_TRUE(fs::exists(run_folder() / file)) << file;
  }
  const CycleRun rating = run_example("r134a_rating_si_k.req");
  ASSERT_FALSE(rating.log_has_error);
  expect_defined_states(rating);
  for (int k = 1; k <= 11; ++k) {
    SCOPED_TRACE(k);
    const std::size_t i = CycleRun::at(k);
    EXPECT_LT(rel(rating.t[i], design.t[i]), 1e-4);
    EXPECT_LT(rel(rating.p[i], design.p[i]), 1e-4);
    EXPECT_LT(rel(rating.h[i], design.h[i]), 1e-4);
  }
  EXPECT_LT(rel(rating.objective, design.objective), 1e-4);
  // The rating run reports the design run's tube references.
  for (const std::size_t k : {2u, 3u, 6u, 7u}) {
    EXPECT_LT(rel(rating.summary[k], design.summary[k]), 1e-12) << k;
  }
}

// ---- 1. the three unit systems -------------------------------------------------------------

class UnitSystems : public ::testing::TestWithParam<std::string> {};

TEST_P(UnitSystems, GiveTheSameSiResults) {
  const std::string stem = GetParam();
  const CycleRun k = run_example(stem + "_si_k.req");
  ASSERT_NE(k.status, 0) << cycle_test::read_file(run_folder() / "KVLOG.TXT");
  ASSERT_FALSE(k.log_has_error);
  EXPECT_GT(k.objective, 0.0);
  // The states the host program holds to be physical are the ones this cycle computed.
  const Request request = example(stem + "_si_k.req");
  const auto used = host::used_result_slots(request.options, request.inputs);
  for (std::size_t slot : used) {
    EXPECT_NE(k.t[slot], 0.0) << "slot " << slot + 1 << " is not written";
    EXPECT_NE(k.p[slot], 0.0) << "slot " << slot + 1 << " is not written";
  }
  const host::RunResults results{k.t, k.h, k.v, k.p, k.s, k.summary};
  const auto unsound = host::unsound_figure(results, used, cycle_arguments);
  EXPECT_FALSE(unsound.has_value()) << *unsound;
  // The unit conversions use constants held in single precision (the ice point
  // 273.1499938964844, 1.8 and the kPa-per-psi factors): an input converted with one is off by
  // up to some 6e-8 relative. The examples are written on those constants so that they unpack
  // alike, and 1e-7 is the bound one such rounding could reach in a result.
  constexpr double kTolerance = 1e-7;
  for (const char* units : {"_si_c.req", "_ip.req"}) {
    SCOPED_TRACE(units);
    const CycleRun o = run_example(stem + units);
    ASSERT_NE(o.status, 0);
    ASSERT_FALSE(o.log_has_error);
    const std::array<std::pair<const char*, std::pair<const Row*, const Row*>>, 5> rows = {{
        {"T", {&k.t, &o.t}},
        {"p", {&k.p, &o.p}},
        {"h", {&k.h, &o.h}},
        {"s", {&k.s, &o.s}},
        {"v", {&k.v, &o.v}},
    }};
    for (const auto& [name, pair] : rows) {
      const Row& a = *pair.first;
      const Row& b = *pair.second;
      // Enthalpy and entropy may cross zero at the reference state: their size is that of
      // the row.
      double scale = 0.0;
      for (double x : a) scale = std::max(scale, std::abs(x));
      for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_LE(std::abs(a[i] - b[i]), kTolerance * scale)
            << name << " slot " << i + 1 << ": " << b[i] << " vs " << a[i];
    }
    for (std::size_t i = 0; i < 10; ++i)
      EXPECT_LE(rel(o.performance[i], k.performance[i]), kTolerance)
          << "performance slot " << i << ": " << o.performance[i] << " vs " << k.performance[i];
    EXPECT_LE(rel(o.objective, k.objective), kTolerance);
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, UnitSystems,
                         ::testing::Values("r134a_single_stage", "co2_transcritical",
                                           "r134a_economizer", "ammonia_intercooled",
                                           "r410a_single_stage", "r407c_single_stage",
                                           "r454b_single_stage"),
                         [](const auto& test) { return test.param; });

// ---- 2. the R134a single-stage identities --------------------------------------------------

TEST(R134aRun, StateTableObeysTheCycleIdentities) {
  const Request request = example("r134a_single_stage_si_k.req");
  CycleRun r;
  run_entry(request, r);
  ASSERT_NE(r.status, 0);
  ASSERT_FALSE(r.log_has_error);
  const auto T = [&r](int k) { return r.t[CycleRun::at(k)]; };
  const auto P = [&r](int k) { return r.p[CycleRun::at(k)]; };
  const auto H = [&r](int k) { return r.h[CycleRun::at(k)]; };
  const auto S = [&r](int k) { return r.s[CycleRun::at(k)]; };
  constexpr double kTol = 1e-6;
  expect_defined_states(r);

  // Adiabatic discharge line and throttle.
  EXPECT_LE(rel(H(4), H(3)), kTol);
  EXPECT_LE(rel(H(9), H(8)), kTol);
  EXPECT_LE(rel(T(11) - T(10), request.inputs.evaporator_superheat), kTol);
  EXPECT_LE(rel(T(6) - T(7), request.inputs.subcooling_or_gas_cooler_outlet_temperature), kTol);

  // The engine is still set up as the run left it: R134a with the run's reference state.
  std::array<double, kMaxComponents> z{};
  z[0] = 1.0;
  const double m = cycle_arguments.molar_mass;  // g/mol: J/mol = m * kJ/kg
  ASSERT_GT(m, 100.0);
  struct SatCase {
    int point;
    int kph;  // 1 bubble, 2 dew
  };
  for (const SatCase c : {SatCase{5, 2}, SatCase{6, 1}, SatCase{10, 2}}) {
    SCOPED_TRACE(c.point);
    double p = 0.0, dl = 0.0, dv = 0.0;
    std::array<double, kMaxComponents> x{}, y{};
    int ierr = 0;
    ErrorText herr;
    SATT(T(c.point), z.data(), c.kph, p, dl, dv, x.data(), y.data(), ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.view();
    EXPECT_LE(rel(P(c.point), p), kTol) << P(c.point) << " vs " << p;
  }

  // No suction-line exchanger: the compressor inlet is the suction state.
  EXPECT_LE(rel(H(2), H(1)), kTol);
  EXPECT_LE(rel(S(2), S(1)), kTol);
  auto h_at_ps = [&z, m](double p, double s_mass) {
    double t = 0, d = 0, dl = 0, dv = 0, q = 0, e = 0, h = 0, cv = 0, cp = 0, w = 0;
    std::array<double, kMaxComponents> x{}, y{};
    int ierr = 0;
    ErrorText herr;
    PSFLSH(p, s_mass * m, z.data(), t, d, dl, dv, x.data(), y.data(), q, e, h, cv, cp, w, ierr,
           herr);
    EXPECT_EQ(ierr, 0) << herr.view();
    return h / m;
  };
  // The flash at the inlet's (p, s) gives back its enthalpy: same reference state.
  const double h2 = h_at_ps(P(2), S(2));
  EXPECT_LE(rel(h2, H(2)), kTol);
  const double h3s = h_at_ps(P(3), S(2));
  EXPECT_LE(rel((h3s - h2) / (H(3) - H(2)), request.inputs.compressor_isentropic_efficiency),
            kTol);

  // Motor heat goes to the condenser here, so none is taken from the refrigerating effect.
  EXPECT_EQ(stage_values.qme, 0.0);
  const double cop = (H(11) - H(9)) / (H(3) - H(2)) * request.inputs.motor_efficiency;
  EXPECT_LE(rel(r.objective, cop), kTol) << r.objective << " vs " << cop;
}

// ---- 3. the gas-cooler search --------------------------------------------------------------

TEST(Co2Run, SearchedGasCoolerPressureIsTheBestOfASweep) {
  const CycleRun searched = run_example("co2_transcritical_si_k.req");
  ASSERT_NE(searched.status, 0);
  ASSERT_FALSE(searched.log_has_error);
  expect_defined_states(searched);

  Request fixed = example("co2_transcritical_si_k.req");
  fixed.options.condenser_temperature_basis = 4;
  double best_p = 0.0;
  double best_cop = -1.0;
  auto sweep = [&](double from, double step, int steps) {
    for (int i = 0; i <= steps; ++i) {
      const double p = from + step * i;
      SCOPED_TRACE(p);
      Request r = fixed;
      r.inputs.condensing_temperature = p;
      CycleRun run;
      run_entry(r, run);
      ASSERT_NE(run.status, 0);
      ASSERT_FALSE(run.log_has_error);
      // The host's pressure is the gas cooler's, not replaced by a start temperature.
      ASSERT_LE(rel(run.p[CycleRun::at(4)], p), 1e-12);
      expect_defined_states(run);
      const double cop = (run.h[CycleRun::at(11)] - run.h[CycleRun::at(9)]) /
                         (run.h[CycleRun::at(3)] - run.h[CycleRun::at(1)]);
      if (cop > best_cop) {
        best_cop = cop;
        best_p = p;
      }
    }
  };
  // 7500-12000 kPa by 100 kPa; the COP has one smooth peak there, so 10 kPa steps within
  // 150 kPa of the coarse best find the best of a 10 kPa sweep of the whole range.
  sweep(7500.0, 100.0, 45);
  ASSERT_GT(best_p, 7500.0);  // a peak inside the sweep, not at its ends
  ASSERT_LT(best_p, 12000.0);
  sweep(best_p - 150.0, 10.0, 30);
  // The search ends on a step below 15 kPa, so it lies within 15 kPa of the true best; the
  // sweep's best lies within half its 10 kPa step of that.
  EXPECT_LE(std::abs(searched.gas_cooler_pressure - best_p), 15.0 + 5.0)
      << "searched " << searched.gas_cooler_pressure << " kPa, sweep best " << best_p << " kPa";
  EXPECT_LE(rel(searched.p[CycleRun::at(4)], searched.gas_cooler_pressure), 1e-12);
}

// ---- 4. the stop request from another thread -----------------------------------------------

constexpr double kSentinel = -123.25;

struct StopCase {
  std::int32_t flag;
  bool stops;
};

class StopFromThread : public ::testing::TestWithParam<StopCase> {
 protected:
  void TearDown() override { stop_request.stop_flag.store(0); }
};

TEST_P(StopFromThread, EndsASearchRunOnlyForFlagOne) {
  const StopCase c = GetParam();
  const Request request = example("co2_transcritical_si_k.req");
  CycleRun r(kSentinel);
  std::atomic<bool> done{false};
  // The entry clears the flag at its start, so one call could be lost to that clearing;
  // calling until the run returns sets it again right after, and the run's checks after the
  // set-up and in every search step then see it.
  std::thread stopper([&] {
    while (!done.load()) DETECTSUB(c.flag);
  });
  run_entry(request, r);
  done.store(true);
  stopper.join();

  for (const Row* row : {&r.t, &r.p, &r.h, &r.s, &r.v}) {
    for (std::size_t i = 0; i < CycleRun::at(12); ++i) {
      if (c.stops)
        EXPECT_EQ((*row)[i], kSentinel) << "slot " << i + 1;
      else
        EXPECT_NE((*row)[i], kSentinel) << "slot " << i + 1;
    }
  }
  if (!c.stops) {
    expect_defined_states(r);
    EXPECT_FALSE(r.log_has_error);
    EXPECT_GT(r.objective, 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Flags, StopFromThread,
                         ::testing::Values(StopCase{1, true}, StopCase{2, false}),
                         [](const auto& test) {
                           return "Flag" + std::to_string(test.param.flag);
                         });

TEST(Co2Run, SolverStopsAGasCoolerSearchBeforeItsFirstState) {
  ASSERT_NE(run_example("co2_transcritical_si_k.req").status, 0);
  CycleArguments a = cycle_arguments;
  ASSERT_EQ(a.condenser_basis, 5);
  for (Row* row : {&a.temperature_results, &a.pressure_results, &a.enthalpy_results,
                   &a.entropy_results, &a.specific_volume_results})
    row->fill(kSentinel);
  const double pressure = a.condensing_temperature;
  stop_request.stop_flag.store(1);
  STATE_POINT_SOLVER(a);
  stop_request.stop_flag.store(0);
  for (const Row* row : {&a.temperature_results, &a.pressure_results, &a.enthalpy_results,
                         &a.entropy_results, &a.specific_volume_results})
    for (double x : *row) EXPECT_EQ(x, kSentinel);
  EXPECT_EQ(a.condensing_temperature, pressure);
}

}  // namespace
}  // namespace vapron
