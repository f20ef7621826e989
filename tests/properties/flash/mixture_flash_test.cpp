// The flashes on real blends inside their envelope: the splits of TPFLSH and TPFL2 as
// equilibria (equal fugacities of every component, the mass balance), the two-phase rows of
// the mixture check tables through PQFLSH and TQFLSH, round trips of the enthalpy and entropy
// flashes through two-phase states, and the published normal boiling range of R407C.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "properties/api.h"
#include "properties/eos/mixture_models.h"
#include "properties/saturation/saturation_cache.h"
#include "properties/storage.h"
#include "tests/properties/mixtures/check_table_convention.h"
#include "tests/properties/mixtures/mixture_support.h"

namespace vapron::mixture_flash_test {
namespace {

using Composition = std::array<double, kMaxComponents>;
using check_table::relative;

struct AtPQ {
  double p, q, t, rho, h, s;
};
struct Blend {
  const char* name;
  std::vector<std::string_view> fluids;
  Composition z;  // the table's mole fractions
  std::vector<AtPQ> rows;
};

// /work/shared/reference/mixtures/<name>.tsv: first line and [two-phase at p, q].
const Blend kBlends[] = {
    {"r410a",
     {"r32", "r125"},
     {0.6976146994, 0.3023853006},
     {{512.8171712, 0.25, 259.9238278, 1.034347122, 17466.55654, 88.93051848},
      {512.8171712, 0.75, 259.9709965, 0.3595715567, 26051.64491, 121.9568776},
      {1538.451513, 0.25, 295.4036413, 2.866407768, 20629.61824, 98.28448428},
      {1538.451513, 0.75, 295.4620589, 1.098278691, 27553.15981, 121.7198002}}},
    {"r407c",
     {"r32", "r125", "r134a"},
     {0.38110942, 0.1795588887, 0.4393316914},
     {{463.68829, 0.25, 268.5040748, 0.8919089408, 21193.82243, 109.4463995},
      {463.68829, 0.75, 271.7443862, 0.30645741, 30604.65215, 144.2874118},
      {1391.06487, 0.25, 305.292387, 2.443303275, 25063.27156, 120.8565606},
      {1391.06487, 0.75, 307.9597704, 0.9270637375, 32727.32126, 145.8520237}}},
    {"r454b",
     {"r32", "r1234yf"},
     {0.8292479218, 0.1707520782},
     {{537.3135269, 0.25, 262.6031437, 1.070753021, 16161.02177, 79.68138329},
      {537.3135269, 0.75, 263.2370706, 0.3710751742, 24769.272, 112.4271164},
      {1611.940581, 0.25, 299.0479829, 2.957836159, 19162.25705, 88.32618159},
      {1611.940581, 0.75, 299.7632403, 1.12714698, 26162.84861, 111.7103508}}},
};

constexpr double kTableTolerance = 1e-6;     // T, densities, h and s differences
constexpr double kFugacityTolerance = 1e-9;  // f_i of the two phases, relative
constexpr double kBalanceTolerance = 1e-12;  // z = (1 - q) x + q y
constexpr double kRoundTrip = 1e-8;
// The tables give T to 1e-7 K; at given T and p R410A's vapour fraction moves by 10 per K, and
// the overall density by up to four times as much relative: 2e-6 from the rounding alone.
constexpr double kSplitDensity = 5e-6;
// The vapour fraction of a narrow-glide blend moves fast with the state: R410A's by about 300
// per unit of ln p at given T, so that 1e-11 in p is 3e-9 in q.
constexpr double kRoundTripQuality = 1e-7;

int components() { return component_selection.nc; }
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// A flash result in one shape for every routine.
struct State {
  double t = 0.0, p = 0.0, d = 0.0, dl = 0.0, dv = 0.0, q = 0.0, e = 0.0, h = 0.0, s = 0.0;
  Composition x{}, y{};
  int ierr = 0;
  std::string herr;
};

State tpflsh(double t, double p, const Composition& z) {
  State r;
  r.t = t;
  r.p = p;
  double cv, cp, w;
  ErrorText herr;
  TPFLSH(r.t, p, z.data(), r.d, r.dl, r.dv, r.x.data(), r.y.data(), r.q, r.e, r.h, r.s, cv, cp,
         w, r.ierr, herr);
  r.herr = std::string(herr.message());
  return r;
}

State pqflsh(double p, double q, const Composition& z) {
  State r;
  r.p = p;
  r.q = q;
  double cv, cp, w;
  ErrorText herr;
  PQFLSH(p, q, z.data(), 1, r.t, r.d, r.dl, r.dv, r.x.data(), r.y.data(), r.e, r.h, r.s, cv, cp,
         w, r.ierr, herr);
  r.herr = std::string(herr.message());
  return r;
}

State tqflsh(double t, double q, const Composition& z) {
  State r;
  r.t = t;
  r.q = q;
  double cv, cp, w;
  ErrorText herr;
  TQFLSH(t, q, z.data(), 1, r.p, r.d, r.dl, r.dv, r.x.data(), r.y.data(), r.e, r.h, r.s, cv, cp,
         w, r.ierr, herr);
  r.herr = std::string(herr.message());
  return r;
}

// PHFLSH (h given) or PSFLSH (s given) at p.
State pressure_flash(double p, double value, bool enthalpy, const Composition& z) {
  State r;
  r.p = p;
  double cv, cp, w;
  ErrorText herr;
  if (enthalpy) {
    r.h = value;
    PHFLSH(p, value, z.data(), r.t, r.d, r.dl, r.dv, r.x.data(), r.y.data(), r.q, r.e, r.s, cv,
           cp, w, r.ierr, herr);
  } else {
    r.s = value;
    PSFLSH(p, value, z.data(), r.t, r.d, r.dl, r.dv, r.x.data(), r.y.data(), r.q, r.e, r.h, cv,
           cp, w, r.ierr, herr);
  }
  r.herr = std::string(herr.message());
  return r;
}

// THFLSH (h given) or TSFLSH (s given) at t, the root on the low-pressure side (kr 1).
State temperature_flash(double t, double value, bool enthalpy, const Composition& z) {
  State r;
  r.t = t;
  double cv, cp, w;
  ErrorText herr;
  if (enthalpy) {
    r.h = value;
    THFLSH(t, value, z.data(), 1, r.p, r.d, r.dl, r.dv, r.x.data(), r.y.data(), r.q, r.e, r.s, cv,
           cp, w, r.ierr, herr);
  } else {
    r.s = value;
    TSFLSH(t, value, z.data(), 1, r.p, r.d, r.dl, r.dv, r.x.data(), r.y.data(), r.q, r.e, r.h, cv,
           cp, w, r.ierr, herr);
  }
  r.herr = std::string(herr.message());
  return r;
}

// The largest relative difference of the component fugacities of the two phases.
double fugacity_mismatch(const State& s) {
  Composition fl{}, fv{};
  int ierr = 0;
  ErrorText herr;
  FUGACITY_TDX(s.t, s.dl, s.x.data(), fl.data(), ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.message();
  FUGACITY_TDX(s.t, s.dv, s.y.data(), fv.data(), ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.message();
  double worst = 0.0;
  for (int i = 0; i < components(); ++i) worst = std::max(worst, std::abs(fv[at(i)] / fl[at(i)] - 1.0));
  return worst;
}

// The largest |z_i - (1 - q) x_i - q y_i|, z taken as mole fractions that sum to 1 (the
// tables' five digits leave 1e-10 over in some).
double mass_balance(const Composition& z, const State& s) {
  double sum = 0.0, worst = 0.0;
  for (int i = 0; i < components(); ++i) sum += z[at(i)];
  for (int i = 0; i < components(); ++i)
    worst = std::max(worst,
                     std::abs(z[at(i)] / sum - (1.0 - s.q) * s.x[at(i)] - s.q * s.y[at(i)]));
  return worst;
}

void expect_equilibrium(const Composition& z, const State& s) {
  ASSERT_EQ(s.ierr, 0) << s.herr;
  ASSERT_GT(s.q, 0.0);
  ASSERT_LT(s.q, 1.0);
  EXPECT_LT(fugacity_mismatch(s), kFugacityTolerance);
  EXPECT_LT(mass_balance(z, s), kBalanceTolerance);
}

// h and s of a two-phase state in the tables' convention (their constants drop out of
// differences between rows).
check_table::Values in_table_convention(const State& s) {
  const int nc = components();
  const check_table::Row liquid{"liquid", s.t, s.dl, 0, 0, 0, 0, 0, 0};
  const check_table::Row vapour{"vapour", s.t, s.dv, 0, 0, 0, 0, 0, 0};
  const check_table::Values l = check_table::in_table_convention(s.x.data(), nc, liquid);
  const check_table::Values v = check_table::in_table_convention(s.y.data(), nc, vapour);
  check_table::Values m{};
  m.h = (1.0 - s.q) * l.h + s.q * v.h;
  m.s = (1.0 - s.q) * l.s + s.q * v.s;
  return m;
}

void PrintTo(const Blend& b, std::ostream* os) { *os << b.name; }

// Every component takes the tables' gas constant, as the tables form every phase with it.
class MixtureFlash : public ::testing::TestWithParam<Blend> {
 protected:
  void SetUp() override {
    const mixture_test::Result set =
        mixture_test::setup(GetParam().fluids, std::string(VAPRON_FLUIDS) + "/HMX.bnc");
    ASSERT_EQ(set.ierr, 0) << set.herr;
    for (int i = 1; i <= components(); ++i) {
      saved_r_[at(i - 1)] = component_constants.gas_constant[i];
      component_constants.gas_constant[i] = check_table::kTableGasConstant;
    }
  }
  void TearDown() override {
    for (int i = 1; i <= components(); ++i)
      component_constants.gas_constant[i] = saved_r_[at(i - 1)];
  }
  Composition saved_r_{};
};

// At the (T, p) of each row TPFLSH splits into the row's vapour fraction.
TEST_P(MixtureFlash, TemperaturePressureSplitsAreEquilibria) {
  const Blend& b = GetParam();
  for (const AtPQ& row : b.rows) {
    SCOPED_TRACE("p = " + std::to_string(row.p) + ", q = " + std::to_string(row.q));
    const State s = tpflsh(row.t, row.p, b.z);
    expect_equilibrium(b.z, s);
    EXPECT_NEAR(s.q, row.q, 1e-5);
    EXPECT_LT(relative(s.d, row.rho), kSplitDensity) << s.d;
  }
}

// PQFLSH at the rows: T and the overall density, and h and s as differences from the first
// row; TQFLSH from the row's T gives its p back.
TEST_P(MixtureFlash, QualityFlashesMeetTheTableRows) {
  const Blend& b = GetParam();
  check_table::Values first{};
  for (std::size_t k = 0; k < b.rows.size(); ++k) {
    const AtPQ& row = b.rows[k];
    SCOPED_TRACE("p = " + std::to_string(row.p) + ", q = " + std::to_string(row.q));
    const State s = pqflsh(row.p, row.q, b.z);
    expect_equilibrium(b.z, s);
    EXPECT_LT(relative(s.t, row.t), kTableTolerance) << s.t;
    EXPECT_LT(relative(s.d, row.rho), kTableTolerance) << s.d;
    const check_table::Values c = in_table_convention(s);
    if (k == 0) {
      first = c;
    } else {
      EXPECT_LT(relative(c.h - first.h, row.h - b.rows[0].h), kTableTolerance);
      EXPECT_LT(relative(c.s - first.s, row.s - b.rows[0].s), kTableTolerance);
    }
    const State tq = tqflsh(row.t, row.q, b.z);
    expect_equilibrium(b.z, tq);
    EXPECT_LT(relative(tq.p, row.p), kTableTolerance) << tq.p;
    EXPECT_LT(relative(tq.d, row.rho), kTableTolerance) << tq.d;
  }
}

// (T, p) -> h, s -> the enthalpy and entropy flashes at p and at T give the state back.
TEST_P(MixtureFlash, EnthalpyAndEntropyFlashesReturnTheTwoPhaseState) {
  const Blend& b = GetParam();
  for (const AtPQ& row : b.rows) {
    const State ref = tpflsh(row.t, row.p, b.z);
    ASSERT_EQ(ref.ierr, 0) << ref.herr;
    for (const bool enthalpy : {true, false}) {
      SCOPED_TRACE("p = " + std::to_string(row.p) + ", q = " + std::to_string(row.q) +
                   (enthalpy ? ", h" : ", s"));
      const double value = enthalpy ? ref.h : ref.s;
      const State at_p = pressure_flash(row.p, value, enthalpy, b.z);
      expect_equilibrium(b.z, at_p);
      EXPECT_LT(relative(at_p.t, row.t), kRoundTrip) << at_p.t;
      EXPECT_NEAR(at_p.q, ref.q, kRoundTripQuality);
      EXPECT_LT(relative(at_p.d, ref.d), kRoundTrip) << at_p.d;
      const State at_t = temperature_flash(row.t, value, enthalpy, b.z);
      expect_equilibrium(b.z, at_t);
      EXPECT_LT(relative(at_t.p, row.p), kRoundTrip) << at_t.p;
      EXPECT_NEAR(at_t.q, ref.q, kRoundTripQuality);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(CheckTables, MixtureFlash, ::testing::ValuesIn(kBlends),
                         [](const ::testing::TestParamInfo<Blend>& param) {
                           return std::string(param.param.name);
                         });

// Published normal bubble and dew points of R407C (101.325 kPa): -43.6 C and -36.6 C.
TEST(MixtureFlashPublished, R407cNormalBubbleAndDewPoints) {
  ASSERT_EQ(mixture_test::setup({"r32", "r125", "r134a"}, std::string(VAPRON_FLUIDS) + "/HMX.bnc")
                .ierr,
            0);
  const Composition z = kBlends[1].z;
  const State bubble = pqflsh(101.325, 0.0, z);
  const State dew = pqflsh(101.325, 1.0, z);
  ASSERT_EQ(bubble.ierr, 0) << bubble.herr;
  ASSERT_EQ(dew.ierr, 0) << dew.herr;
  EXPECT_NEAR(bubble.t, 229.55, 0.15);
  EXPECT_NEAR(dew.t, 236.55, 0.15);
}

// The split's own iteration (the one the bubble/dew-point solver hands over to) ends on equal
// fugacities of each component, not only on their y-weighted sum: at these states opposite
// deviations of 1e-6 cancelled in the sum.
TEST(MixtureFlashOwnIteration, EveryComponentMeetsItsFugacity) {
  struct Case {
    const char* label;
    std::vector<std::string_view> fluids;
    Composition z;
    double t, p;
  };
  const Case cases[] = {
      {"propane/butane 280 K 280 kPa", {"propane", "butane"}, {0.5, 0.5}, 280.0, 280.0},
      {"r407c 290 K 850 kPa", {"r32", "r125", "r134a"}, kBlends[1].z, 290.0, 850.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_EQ(mixture_test::setup(c.fluids, std::string(VAPRON_FLUIDS) + "/HMX.bnc").ierr, 0);
    const State ref = tpflsh(c.t, c.p, c.z);
    expect_equilibrium(c.z, ref);
    // From the bulk composition with the bubble/dew-point solver out of the way.
    State s;
    s.t = c.t;
    s.p = c.p;
    s.q = 0.5;
    s.x = s.y = c.z;
    s.dl = ref.dl;
    s.dv = ref.dv;
    for (int i = 0; i < components(); ++i) {
      s.x[at(i)] = ref.x[at(i)] * 0.9 + 0.1 * c.z[at(i)];
      s.y[at(i)] = ref.y[at(i)] * 0.9 + 0.1 * c.z[at(i)];
    }
    ErrorText herr;
    saturation_call_cache->saturation_nested = 1;
    TPFL2(c.t, c.p, c.z.data(), s.dl, s.dv, s.x.data(), s.y.data(), s.q, s.ierr, herr);
    saturation_call_cache->saturation_nested = 0;
    s.herr = std::string(herr.message());
    expect_equilibrium(c.z, s);
    EXPECT_NEAR(s.q, ref.q, 1e-8);
  }
}

// The fugacity routine of the model writes the components' slots only; what lies beyond (here
// the "not available" mark in slot nc + 1) is no part of the split.
decltype(MixtureModels::fugacities) model_fugacities = nullptr;
void marked_beyond_components(double t, double d, const double* x, double* f, int& ierr,
                              ErrorText& herr) {
  model_fugacities(t, d, x, f, ierr, herr);
  f[components()] = NotAvailableValues::nth(7);
}

TEST(MixtureFlashOwnIteration, ReadsNoSlotBeyondTheComponents) {
  ASSERT_EQ(mixture_test::setup({"r32", "r125"}, std::string(VAPRON_FLUIDS) + "/HMX.bnc").ierr,
            0);
  const Composition z = kBlends[0].z;
  const AtPQ& row = kBlends[0].rows[0];
  const State ref = tpflsh(row.t, row.p, z);
  ASSERT_EQ(ref.ierr, 0) << ref.herr;
  const MixtureModels saved = mixture_models();
  model_fugacities = saved.fugacities;
  mixture_models().fugacities = marked_beyond_components;
  State s;
  s.t = row.t;
  s.q = 0.5;
  s.dl = ref.dl;
  s.dv = ref.dv;
  s.x = ref.x;
  s.y = ref.y;
  s.x[0] -= 0.002;
  s.x[1] += 0.002;
  ErrorText herr;
  saturation_call_cache->saturation_nested = 1;
  TPFL2(row.t, row.p, z.data(), s.dl, s.dv, s.x.data(), s.y.data(), s.q, s.ierr, herr);
  saturation_call_cache->saturation_nested = 0;
  mixture_models() = saved;
  s.herr = std::string(herr.message());
  expect_equilibrium(z, s);
  EXPECT_NEAR(s.q, ref.q, 1e-7);
}

}  // namespace
}  // namespace vapron::mixture_flash_test
