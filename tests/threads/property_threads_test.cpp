// Eight threads, each with its own fluid, call the property engine at the same time: every
// thread set up its own engine state, so each gives bit for bit what the same calls give on one
// thread alone.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "properties/api.h"
#include "properties/storage.h"

namespace vapron {
namespace {

constexpr std::array<const char*, 8> kFluids = {"r134a",   "co2",      "propane", "water",
                                                "ammonia", "nitrogen", "r32",     "isobutane"};
// Enough rounds that the setups and caches of the other threads interleave with every call.
constexpr int kRounds = 25;

// Every number and error code of a call sequence, in call order.
struct Trace {
  std::vector<double> values;
  std::vector<int> codes;
  int setup_ierr = -1;
  std::string setup_herr;

  void add(int ierr, std::initializer_list<double> v) {
    codes.push_back(ierr);
    values.insert(values.end(), v);
  }
};

// SETUP of one fluid, then kRounds rounds of the same property calls around its critical
// point: saturation, the flashes from each pair of inputs, densities and transport.
Trace run_sequence(const std::string& fluid) {
  Trace tr;
  std::array<PathText, kMaxComponents> files;
  files[0].assign(std::string(VAPRON_FLUIDS) + "/" + fluid + ".fld");
  ModelCode hrf("DEF");
  ErrorText herr;
  SETUP(1, files, PathText("HMX.bnc"), hrf, tr.setup_ierr, herr);
  tr.setup_herr = std::string(herr.message());
  if (tr.setup_ierr != 0) return tr;

  std::array<double, kMaxComponents> z{};
  z[0] = 1.0;
  std::array<double, kMaxComponents> x{}, y{};
  for (int round = 0; round < kRounds; ++round) {
    int ierr = 0;
    double tc = 0, pc = 0, dc = 0;
    CRITICAL_PARAMETERS(z.data(), tc, pc, dc, ierr, herr);
    tr.add(ierr, {tc, pc, dc});

    // Saturation at 0.75 Tc, then back from its pressure and from 1.3 times it.
    double psat = 0, dl = 0, dv = 0;
    SATT(0.75 * tc, z.data(), 1, psat, dl, dv, x.data(), y.data(), ierr, herr);
    tr.add(ierr, {psat, dl, dv});
    double tsat = 0;
    SATP(psat, z.data(), 2, tsat, dl, dv, x.data(), y.data(), ierr, herr);
    tr.add(ierr, {tsat, dl, dv});
    SATP(1.3 * psat, z.data(), 1, tsat, dl, dv, x.data(), y.data(), ierr, herr);
    tr.add(ierr, {tsat, dl, dv});

    // Compressed liquid, superheated vapour, supercritical fluid.
    struct Tp {
      double t, p;
    };
    const std::array<Tp, 3> states = {
        {{0.76 * tc, 2.0 * psat}, {0.8 * tc, 0.5 * psat}, {1.2 * tc, 1.5 * pc}}};
    for (const Tp& st : states) {
      double d = 0, q = 0, e = 0, h = 0, s = 0, cv = 0, cp = 0, w = 0;
      TPFLSH(st.t, st.p, z.data(), d, dl, dv, x.data(), y.data(), q, e, h, s, cv, cp, w, ierr,
             herr);
      tr.add(ierr, {d, dl, dv, q, e, h, s, cv, cp, w});
      // The same state from (p, h) and (p, s).
      double t2 = 0, d2 = 0, s2 = 0, h2 = 0;
      PHFLSH(st.p, h, z.data(), t2, d2, dl, dv, x.data(), y.data(), q, e, s2, cv, cp, w, ierr,
             herr);
      tr.add(ierr, {t2, d2, dl, dv, q, e, s2, cv, cp, w});
      PSFLSH(st.p, s, z.data(), t2, d2, dl, dv, x.data(), y.data(), q, e, h2, cv, cp, w, ierr,
             herr);
      tr.add(ierr, {t2, d2, dl, dv, q, e, h2, cv, cp, w});
      double eta = 0, tcx = 0;
      TRNPRP(st.t, d, z.data(), eta, tcx, ierr, herr);
      tr.add(ierr, {eta, tcx});
      double dr = 0;
      TPRHO(st.t, st.p, z.data(), st.t < tc ? 1 : 2, 0, dr, ierr, herr);
      tr.add(ierr, {dr});
    }
    // A two-phase state at the saturation pressure, halfway between its liquid and vapour
    // enthalpies.
    double tt = 0, d = 0, q = 0, e = 0, h = 0, s = 0, cv = 0, cp = 0, w = 0;
    PQFLSH(psat, 0.5, z.data(), 0, tt, d, dl, dv, x.data(), y.data(), e, h, s, cv, cp, w, ierr,
           herr);
    tr.add(ierr, {tt, d, dl, dv, e, h, s});
    PHFLSH(psat, h, z.data(), tt, d, dl, dv, x.data(), y.data(), q, e, s, cv, cp, w, ierr,
           herr);
    tr.add(ierr, {tt, d, dl, dv, q, e, s});
  }
  return tr;
}

void expect_identical(const Trace& got, const Trace& want) {
  ASSERT_EQ(got.setup_ierr, want.setup_ierr) << got.setup_herr;
  ASSERT_EQ(got.codes.size(), want.codes.size());
  ASSERT_EQ(got.values.size(), want.values.size());
  int calls_differing = 0;
  for (std::size_t i = 0; i < want.codes.size(); ++i)
    calls_differing += got.codes[i] != want.codes[i];
  EXPECT_EQ(calls_differing, 0) << "calls whose error code differs";
  int values_differing = 0;
  for (std::size_t i = 0; i < want.values.size(); ++i)
    values_differing += std::memcmp(&got.values[i], &want.values[i], sizeof(double)) != 0;
  EXPECT_EQ(values_differing, 0) << "of " << want.values.size() << " values";
}

TEST(PropertyThreads, EightFluidsAtOnceGiveTheResultsOfOneThread) {
  // One thread, one fluid after another.
  std::vector<Trace> alone(kFluids.size());
  std::thread([&] {
    for (std::size_t i = 0; i < kFluids.size(); ++i) alone[i] = run_sequence(kFluids[i]);
  }).join();
  for (std::size_t i = 0; i < kFluids.size(); ++i) {
    SCOPED_TRACE(kFluids[i]);
    ASSERT_EQ(alone[i].setup_ierr, 0) << alone[i].setup_herr;
    int failed = 0;
    for (int c : alone[i].codes) failed += c > 0;
    EXPECT_EQ(failed, 0) << "calls of the sequence that fail on one thread";
  }

  if (HasFailure()) return;
  std::vector<Trace> together(kFluids.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < kFluids.size(); ++i)
    threads.emplace_back([&, i] { together[i] = run_sequence(kFluids[i]); });
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < kFluids.size(); ++i) {
    SCOPED_TRACE(kFluids[i]);
    expect_identical(together[i], alone[i]);
  }
}

}  // namespace
}  // namespace vapron
