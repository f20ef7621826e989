// What the routines keep from earlier calls (a remembered state, a kept order, a secant step, a
// stored composition) does not reach past a setup of another fluid or a saved-state reset: the
// calls after either give bit for bit what they give on a fresh thread that only set the
// fluid up.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "cycle/api.h"
#include "properties/api.h"
#include "properties/storage.h"
#include "tests/properties/setup_support.h"

namespace vapron {
namespace {

using Comp = std::array<double, kMaxComponents>;
const Comp kPure{1.0};
constexpr const char* kFluid = "r134a";
constexpr const char* kOtherFluid = "propane";

// Every number and error code of a call sequence, by probe.
struct Trace {
  struct Entry {
    std::string probe;
    std::vector<double> values;
    std::vector<int> codes;
  };
  std::vector<Entry> entries;
  void add(const char* probe, std::initializer_list<double> v, std::initializer_list<int> c) {
    entries.push_back({probe, v, c});
  }
};

bool set_up(const std::string& fluid) {
  const setup_test::Result r = setup_test::setup({setup_test::fluid(fluid + ".fld")});
  EXPECT_EQ(r.ierr, 0) << fluid << ": " << r.herr;
  return r.ierr == 0;
}

// A 3 x 3 system that pivots (column-major) and its right-hand side.
struct System {
  std::array<double, 9> a = {1.0, 4.0, 2.0, 2.0, 1.0, 5.0, 3.0, 2.0, 1.0};
  std::array<double, 3> b = {1.0, 2.0, 3.0};
};

// An evaporator of the fluid at 270 K: inlet quality 0.25, 5 K superheat.
struct Evaporator {
  std::array<double, kStatePoints> t{}, h{}, p{};
};
Evaporator evaporator() {
  Evaporator e;
  Comp x{}, y{};
  double p = 0.0, dl = 0.0, dv = 0.0, hl = 0.0, hv = 0.0;
  int ierr = 0;
  ErrorText herr;
  SATT(270.0, kPure.data(), 1, p, dl, dv, x.data(), y.data(), ierr, herr);
  ENTHALPY_TDX(270.0, dl, kPure.data(), hl);
  ENTHALPY_TDX(270.0, dv, kPure.data(), hv);
  double d = 0, q = 0, en = 0, h11 = 0, s = 0, cv = 0, cp = 0, w = 0;
  TPFLSH(275.0, p, kPure.data(), d, dl, dv, x.data(), y.data(), q, en, h11, s, cv, cp, w, ierr,
         herr);
  const auto set = [&e](int k, double tk, double hk, double pk) {
    e.t[static_cast<std::size_t>(k - 1)] = tk;
    e.h[static_cast<std::size_t>(k - 1)] = hk;
    e.p[static_cast<std::size_t>(k - 1)] = pk;
  };
  set(9, 270.0, hl + 0.25 * (hv - hl), p);
  set(10, 270.0, hv, p);
  set(11, 275.0, h11, p);
  return e;
}

void exchanger(Trace* trace) {
  const Evaporator e = evaporator();
  double mean = 0.0, liquid = 0.0, vapour = 0.0;
  std::int32_t finished = 0;
  DTCR5(kPure.data(), 9, 11, e.t.data(), e.h.data(), e.p.data(), 285.0, 278.0, mean, liquid,
        vapour, 0.0005000000237487257, finished);
  if (trace != nullptr) trace->add("DTCR5", {mean, liquid, vapour}, {finished});
}

// Calls that leave behind what each routine keeps: an exchanger run, a secant step, a stored
// composition, an LU row order, the Raoult estimates, the saturation state at 250 K, and last
// the ideal-gas sums and Helmholtz terms at 300 K (each routine keeps only its last state, and
// the density solver forgets saturation states).
void warm_up() {
  exchanger(nullptr);
  double next = 0.0;
  std::int32_t closed = 0;
  BRACKETED_SECANT_STEP(1, 0.1, 0.0, 1.0, 0.8, 0.3, 0.001, next, closed);
  REFRIGERANT_SET_COMPOSITION(kPure.data());
  double v = 0.0;
  std::int32_t lerr = 0;
  REFRIGERANT_VOLUME_TP(280.0, 100.0, v, 0, lerr);

  Comp x{}, y{};
  double p = 0.0, dl = 0.0, dv = 0.0, h = 0.0, t = 0.0;
  int ierr = 0;
  ErrorText herr;
  System s;
  LUdecomp(3, 3, s.a, s.b, ierr, herr);
  RAOULT_SATURATION_TEMPERATURE(100.0, kPure.data(), 1, t, y.data(), ierr, herr);
  SATT(250.0, kPure.data(), 1, p, dl, dv, x.data(), y.data(), ierr, herr);
  ENTHALPY_TDX(300.0, 0.01, kPure.data(), h);
  PRESSURE_TDX(300.0, 0.01, kPure.data(), p);
}

// Each call where a routine would answer from what an earlier call kept: just inside the
// tolerance of a warm-up state, or a mode that works on a kept value.
Trace probe() {
  Trace tr;
  Comp x{}, y{};
  int ierr = 0;
  ErrorText herr;
  double p = 0.0, dl = 0.0, dv = 0.0;
  SATT(250.0 + 5e-10, kPure.data(), 1, p, dl, dv, x.data(), y.data(), ierr, herr);
  tr.add("SATT", {p, dl, dv}, {ierr});
  PRESSURE_TDX(300.0 + 1e-11, 0.01, kPure.data(), p);
  tr.add("PRESSURE_TDX", {p}, {});
  double h = 0.0;
  ENTHALPY_TDX(300.0 + 5e-9, 0.01, kPure.data(), h);
  tr.add("ENTHALPY_TDX", {h}, {});
  double t = 0.0;
  RAOULT_SATURATION_TEMPERATURE(1e-48, kPure.data(), 1, t, y.data(), ierr, herr);
  tr.add("RAOULT_SATURATION_TEMPERATURE", {t}, {ierr});
  System s;
  ierr = -191;
  LUdecomp(3, 3, s.a, s.b, ierr, herr);
  tr.add("LUdecomp -191", {s.b[0], s.b[1], s.b[2]}, {ierr});

  double v = 0.0;
  std::int32_t lerr = 0;
  REFRIGERANT_VOLUME_TP(280.0, 100.0, v, 0, lerr);
  tr.add("REFRIGERANT_VOLUME_TP", {v}, {lerr});
  double next = 0.5;
  std::int32_t closed = 0;
  BRACKETED_SECANT_STEP(2, 0.1, 0.0, 1.0, 0.7, -0.2, 0.001, next, closed);
  tr.add("BRACKETED_SECANT_STEP", {next}, {closed});
  exchanger(&tr);
  return tr;
}

// The probe on a new thread that set the fluid up and then ran `before`.
template <class F>
Trace probe_on_new_thread(F before) {
  Trace tr;
  std::thread th([&] {
    if (!set_up(kFluid)) return;
    before();
    tr = probe();
  });
  th.join();
  return tr;
}

Trace fresh_probe() {
  return probe_on_new_thread([] {});
}

// The same codes and the same values bit for bit.
bool same(const Trace::Entry& a, const Trace::Entry& b) {
  return a.codes == b.codes && a.values.size() == b.values.size() &&
         std::memcmp(a.values.data(), b.values.data(), a.values.size() * sizeof(double)) == 0;
}

std::string shown(const Trace::Entry& e) {
  std::string text;
  for (int c : e.codes) text += " code " + std::to_string(c);
  for (double v : e.values) {
    char number[32];
    std::snprintf(number, sizeof number, " %.17g", v);
    text += number;
  }
  return text;
}

void expect_same(const Trace& fresh, const Trace& other) {
  ASSERT_EQ(fresh.entries.size(), other.entries.size());
  for (std::size_t i = 0; i < fresh.entries.size(); ++i)
    EXPECT_TRUE(same(fresh.entries[i], other.entries[i]))
        << fresh.entries[i].probe << ": fresh thread" << shown(fresh.entries[i]) << ", here"
        << shown(other.entries[i]);
}

TEST(SavedStates, ASetupOfAnotherFluidLeavesTheThreadAsFresh) {
  expect_same(fresh_probe(), probe_on_new_thread([] {
                warm_up();
                set_up(kOtherFluid);
                warm_up();
                set_up(kFluid);
              }));
}

TEST(SavedStates, AResetLeavesTheThreadAsFresh) {
  const Trace fresh = fresh_probe();
  expect_same(fresh, probe_on_new_thread([] {
                warm_up();
                RESET_SAVED_STATE_ALL();
              }));
  expect_same(fresh, probe_on_new_thread([] {
                warm_up();
                RESET_SAVED_STATE(0);
              }));
}

// Without a reset the same calls answer from what the warm-up kept: each probe above can see
// a remembered value, but for the exchanger run, which keeps nothing for the next.
TEST(SavedStates, WithoutAResetTheProbesSeeWhatWasKept) {
  const Trace fresh = fresh_probe();
  const Trace kept = probe_on_new_thread(warm_up);
  ASSERT_EQ(fresh.entries.size(), kept.entries.size());
  for (std::size_t i = 0; i < fresh.entries.size(); ++i) {
    const std::string& probe = fresh.entries[i].probe;
    EXPECT_EQ(same(fresh.entries[i], kept.entries[i]), probe == "DTCR5") << probe;
  }
}

}  // namespace
}  // namespace vapron
