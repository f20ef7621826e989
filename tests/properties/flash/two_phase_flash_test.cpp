// The two-phase flash cores: pure fluids against states built by the lever rule from their
// saturation states and from the check tables, supplied end points, a pseudo-pure blend
// against its ancillary pressures, and the messages.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "properties/api.h"
#include "properties/saturation/mixture_saturation_services.h"
#include "properties/saturation/saturation_cache.h"
#include "properties/storage.h"
#include "tests/fluids/check_values.h"
#include "tests/properties/setup_support.h"

namespace vapron {
namespace {

using Composition = std::array<double, kMaxComponents>;
constexpr Composition kPure = {1.0};

bool set_up(const std::string& file) {
  // Other tests of this program may have changed slot 1 behind the setup's back.
  setup_cache.saved_file_names.fill(PathText("NUL"));
  const setup_test::Result r = setup_test::setup({file}, "DEF");
  EXPECT_EQ(r.ierr, 0) << file << ": " << r.herr;
  return r.ierr == 0;
}
bool set_up_fluid(std::string_view fluid) {
  return set_up(setup_test::fluid(std::string(fluid) + ".fld"));
}

double relative(double value, double reference) {
  return std::abs(value - reference) / std::abs(reference);
}

// The bubble and dew states in the order of the arguments.
struct Ends {
  double tbub = 0.0, tdew = 0.0, pbub = 0.0, pdew = 0.0, dlbub = 0.0, dvdew = 0.0;
  Composition ybub{}, xdew{};
};

struct Flash {
  double t = 0.0, p = 0.0, dl = 0.0, dv = 0.0, q = 0.0;
  Composition x{}, y{};
  Ends ends;
  int ierr = 0;
  std::string herr;  // up to its NUL
};

// ksat 2: the end points are computed, without the end-point shortcuts.
Flash flash(std::string_view code, double a, double b, const Composition& z = kPure, int kq = 1,
            int ksat = 2, const Ends& supplied = {}) {
  Flash f;
  f.ends = supplied;
  Ends& e = f.ends;
  ErrorText herr;
  TWO_PHASE_FLASH(a, b, z.data(), kq, ksat, FixedText<2>(code), e.tbub, e.tdew, e.pbub, e.pdew,
                  e.dlbub, e.dvdew, e.ybub.data(), e.xdew.data(), f.t, f.p, f.dl, f.dv,
                  f.x.data(), f.y.data(), f.q, f.ierr, herr);
  f.herr = std::string(herr.message());
  return f;
}

struct Saturation {
  double t = 0.0, p = 0.0, dl = 0.0, dv = 0.0;
  int ierr = 0;
  std::string herr;
};
// Bypasses the remembered calls: they answer within 1e-9 of a stored temperature or pressure
// with that call's state.
void forget_saturation() {
  saturation_call_cache->satt_cache_valid = kFalse;
  saturation_call_cache->satp_cache_valid = kFalse;
}

Saturation saturation(bool at_temperature, double value) {
  forget_saturation();
  Saturation s;
  Composition xl{}, xv{};
  ErrorText herr;
  if (at_temperature) {
    s.t = value;
    SATT(value, kPure.data(), 1, s.p, s.dl, s.dv, xl.data(), xv.data(), s.ierr, herr);
  } else {
    s.p = value;
    SATP(value, kPure.data(), 1, s.t, s.dl, s.dv, xl.data(), xv.data(), s.ierr, herr);
  }
  s.herr = std::string(herr.message());
  return s;
}

// The property of the code's second letter of the pure fluid at (t, d); D gives d itself.
double property(char letter, double t, double d, const double* x = kPure.data()) {
  double v = d;
  if (letter == 'H') ENTHALPY_TDX(t, d, x, v);
  if (letter == 'S') ENTROPY_TDX(t, d, x, v);
  if (letter == 'E') INTERNAL_ENERGY_TDX(t, d, x, v);
  return v;
}

// The value of the letter for the two-phase state of quality q between (t, dl) and (t, dv):
// the lever rule, in volume for the density.
double lever(char letter, double q, double t, double dl, double dv) {
  if (letter == 'Q') return q;
  if (letter == 'D') return 1.0 / ((1.0 - q) / dl + q / dv);
  return (1.0 - q) * property(letter, t, dl) + q * property(letter, t, dv);
}

constexpr const char* kPureFluids[] = {"r134a", "co2", "propane", "water"};
constexpr char kLetters[] = {'D', 'H', 'S', 'E', 'Q'};

// Every letter at given temperature and at given pressure, molar and mass quality, from near
// the triple point to near the critical point and at four qualities, back to the quality it
// was built from.
TEST(TwoPhaseFlash, PureFluidsReturnTheSaturationStateAndTheLeverRuleQuality) {
  for (const char* fluid : kPureFluids) {
    SCOPED_TRACE(fluid);
    ASSERT_TRUE(set_up_fluid(fluid));
    const double tc = component_constants.tcrit[1], ttp = component_constants.ttpn[1];
    for (double share : {0.1, 0.6, 0.95}) {
      const double t = ttp + share * (tc - ttp);
      const double p = saturation(true, t).p;
      for (bool t_first : {true, false}) {
        const Saturation s = saturation(t_first, t_first ? t : p);
        ASSERT_EQ(s.ierr, 0) << s.herr;
        for (char letter : kLetters) {
          for (int kq : {1, 2}) {
            if (kq == 2 && letter != 'Q') continue;
            for (double q : {0.0, 0.3, 0.85, 1.0}) {
              const std::string code = std::string(1, t_first ? 'T' : 'P') + letter;
              SCOPED_TRACE(code + " at " + std::to_string(t) + " K, q = " +
                           std::to_string(q) + ", kq = " + std::to_string(kq));
              const double given = lever(letter, q, s.t, s.dl, s.dv);
              const Flash f = flash(code, t_first ? s.t : s.p, given, kPure, kq);
              ASSERT_EQ(f.ierr, 0) << f.herr;
              EXPECT_EQ(f.t, s.t);
              EXPECT_EQ(f.p, s.p);
              EXPECT_EQ(f.dl, s.dl);
              EXPECT_EQ(f.dv, s.dv);
              EXPECT_NEAR(f.q, q, 1e-9);
              EXPECT_EQ(f.x[0], 1.0);
              EXPECT_EQ(f.y[0], 1.0);
              EXPECT_EQ(f.ends.tbub, s.t);
              EXPECT_EQ(f.ends.tdew, s.t);
              EXPECT_EQ(f.ends.pbub, s.p);
              EXPECT_EQ(f.ends.pdew, s.p);
            }
          }
        }
      }
    }
  }
}

// The published saturation states: the lever rule on their densities gives back the table's
// pressure (temperature) and the quality, to the agreement of the equation with its table.
TEST(TwoPhaseFlash, PureFluidsAgreeWithTheCheckTables) {
  for (const char* fluid : kPureFluids) {
    SCOPED_TRACE(fluid);
    ASSERT_TRUE(set_up_fluid(fluid));
    const double tc = component_constants.tcrit[1];
    for (const checks::SaturationRow& row : checks::kSaturation) {
      if (std::string_view(row.fluid) != fluid) continue;
      SCOPED_TRACE(row.T);
      const double tol = row.T > 0.995 * tc ? 1e-4 : 1e-6;
      const double d = 1.0 / (0.6 / row.rho_liquid + 0.4 / row.rho_vapour);
      const Flash by_t = flash("TD", row.T, d);
      ASSERT_EQ(by_t.ierr, 0) << by_t.herr;
      EXPECT_LT(relative(by_t.p, row.p), tol);
      EXPECT_LT(relative(by_t.dl, row.rho_liquid), tol);
      EXPECT_LT(relative(by_t.dv, row.rho_vapour), tol);
      EXPECT_NEAR(by_t.q, 0.4, 10 * tol);
      const Flash by_p = flash("PD", row.p, d);
      ASSERT_EQ(by_p.ierr, 0) << by_p.herr;
      EXPECT_LT(relative(by_p.t, row.T), tol);
      EXPECT_NEAR(by_p.q, 0.4, 10 * tol);
      // The enthalpy of vaporisation of the table fixes the quality of a given enthalpy.
      const double hl = property('H', by_t.t, by_t.dl);
      const Flash by_h = flash("TH", row.T, hl + 0.25 * (row.h_vapour - row.h_liquid));
      ASSERT_EQ(by_h.ierr, 0) << by_h.herr;
      EXPECT_NEAR(by_h.q, 0.25, 10 * tol);
    }
  }
}

// A density outside the saturated ones keeps the lever-rule quality, below 0 or above 1.
TEST(TwoPhaseFlash, PureFluidDensityQualityIsNotLimited) {
  ASSERT_TRUE(set_up_fluid("r134a"));
  const Saturation s = saturation(true, 280.0);
  for (double d : {1.02 * s.dl, 0.9 * s.dv}) {
    SCOPED_TRACE(d);
    const Flash f = flash("TD", 280.0, d);
    ASSERT_EQ(f.ierr, 0) << f.herr;
    EXPECT_NEAR(f.q, (1.0 / d - 1.0 / s.dl) / (1.0 / s.dv - 1.0 / s.dl), 1e-12);
    EXPECT_TRUE(f.q < 0.0 || f.q > 1.0);
  }
}

// ksat 1 takes the end points from the arguments, whatever the fluid's saturation state.
TEST(TwoPhaseFlash, SuppliedEndPointsAreUsedAsGiven) {
  ASSERT_TRUE(set_up_fluid("propane"));
  Ends e;
  e.tbub = e.tdew = 250.0;
  e.pbub = e.pdew = 1000.0;
  e.dlbub = 10.0;
  e.dvdew = 0.5;
  const double d = 1.0 / (0.6 / 10.0 + 0.4 / 0.5);
  const Flash at_p = flash("PD", 1000.0, d, kPure, 1, 1, e);
  ASSERT_EQ(at_p.ierr, 0) << at_p.herr;
  EXPECT_EQ(at_p.t, 250.0);
  EXPECT_EQ(at_p.p, 1000.0);
  EXPECT_EQ(at_p.dl, 10.0);
  EXPECT_EQ(at_p.dv, 0.5);
  EXPECT_NEAR(at_p.q, 0.4, 1e-14);

  e.tbub = e.tdew = 0.0;  // T-first codes set both to the given temperature
  const Flash at_t = flash("TD", 260.0, d, kPure, 1, 1, e);
  ASSERT_EQ(at_t.ierr, 0) << at_t.herr;
  EXPECT_EQ(at_t.ends.tbub, 260.0);
  EXPECT_EQ(at_t.ends.tdew, 260.0);
  EXPECT_EQ(at_t.t, 260.0);
  EXPECT_EQ(at_t.p, 1000.0);
  EXPECT_NEAR(at_t.q, 0.4, 1e-14);

  // The caloric bounds are those of the supplied states.
  const double hl = property('H', 260.0, 10.0), hv = property('H', 260.0, 0.5);
  const Flash by_h = flash("TH", 260.0, 0.7 * hl + 0.3 * hv, kPure, 1, 1, e);
  ASSERT_EQ(by_h.ierr, 0) << by_h.herr;
  EXPECT_NEAR(by_h.q, 0.3, 1e-12);

  // The same call with computed end points answers from the fluid's own saturation state.
  const Saturation s = saturation(true, 260.0);
  const Flash computed = flash("TD", 260.0, d);
  ASSERT_EQ(computed.ierr, 0) << computed.herr;
  EXPECT_EQ(computed.p, s.p);
  EXPECT_EQ(computed.ends.dlbub, s.dl);
  EXPECT_EQ(computed.ends.dvdew, s.dv);
}

// Caloric values beyond the saturated phases, a failed saturation state and a code without a
// two-phase meaning: the numbered message and q = 999.
TEST(TwoPhaseFlash, ErrorsOfPureFluids) {
  ASSERT_TRUE(set_up_fluid("co2"));
  const Saturation by_t = saturation(true, 260.0);
  const Saturation by_p = saturation(false, 2500.0);
  const Saturation above = saturation(true, 310.0);
  ASSERT_EQ(above.ierr, 121);
  const Saturation over = saturation(false, 8000.0);
  ASSERT_EQ(over.ierr, 141);
  struct Case {
    const char* code;
    double a, b;
    int ierr;
    std::string herr;
  };
  const Case cases[] = {
      {"TH", 260.0, property('H', 260.0, by_t.dl) - 1.0, 227,
       "[THFLSH error 227] input is outside saturation bounds"},
      {"TE", 260.0, property('E', 260.0, by_t.dv) + 1.0, 228,
       "[TEFLSH error 228] input is outside saturation bounds"},
      {"PS", 2500.0, property('S', by_p.t, by_p.dl) - 0.01, 227,
       "[PSFLSH error 227] input is outside saturation bounds"},
      {"PH", 2500.0, property('H', by_p.t, by_p.dv) + 1.0, 228,
       "[PHFLSH error 228] input is outside saturation bounds"},
      {"TD", 310.0, 10.0, 223,
       "[TDFLSH error 223] bubble point calculation did not converge (2-phase initial "
       "guess):  " + above.herr},
      {"PQ", 8000.0, 0.5, 223,
       "[PQFLSH error 223] bubble point calculation did not converge (2-phase initial "
       "guess):  " + over.herr},
      {"TP", 260.0, 2000.0, 1,
       "[TPFLSH error 1] input code is not a temperature- or pressure-first two-phase pair"},
      {"DH", 10.0, 1000.0, 1,
       "[DHFLSH error 1] input code is not a temperature- or pressure-first two-phase pair"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const Flash f = flash(c.code, c.a, c.b);
    EXPECT_EQ(f.ierr, c.ierr);
    EXPECT_EQ(f.herr, c.herr);
    EXPECT_EQ(f.q, 999.0);
  }
}

// ---- pseudo-pure fluid ---------------------------------------------------------------------

// The blend of the fixture: the R134a equation with a liquid pressure 5 % above its vapour
// pressure. Its two-phase pressure is the quality-weighted mean of the two at T, with the
// liquid density at the liquid pressure and the vapour density at the vapour pressure.
struct BlendState {
  double pb = 0.0, pd = 0.0, dl = 0.0, dv = 0.0;
};
BlendState blend_state(double t) {
  BlendState b;
  int ierr = 0;
  ErrorText herr;
  PLSATK(1, t, b.pb, ierr, herr);
  EXPECT_EQ(ierr, 0);
  PSATK(1, t, b.pd, ierr, herr);
  EXPECT_EQ(ierr, 0);
  TPRHO(t, b.pb, kPure.data(), 1, 0, b.dl, ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.message();
  TPRHO(t, b.pd, kPure.data(), 2, 0, b.dv, ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.message();
  return b;
}

TEST(TwoPhaseFlash, PseudoPureBlendWeighsItsBubbleAndDewPressures) {
  ASSERT_TRUE(set_up(std::string(VAPRON_TEST_DATA) + "/flash/r134a_ppf.fld"));
  ASSERT_EQ(special_mixture_flags->pseudo_pure[1], 1);
  for (double t : {250.0, 300.0, 340.0}) {
    const BlendState b = blend_state(t);
    ASSERT_LT(relative(b.pb, 1.05 * b.pd), 1e-12);
    for (char letter : kLetters) {
      for (double q : {0.2, 0.65}) {
        SCOPED_TRACE(std::string(1, letter) + " at " + std::to_string(t) + " K, q = " +
                     std::to_string(q));
        const double given = lever(letter, q, t, b.dl, b.dv);
        const double p = (1.0 - q) * b.pb + q * b.pd;
        const Flash at_t = flash(std::string("T") + letter, t, given);
        ASSERT_EQ(at_t.ierr, 0) << at_t.herr;
        EXPECT_LT(relative(at_t.p, p), 1e-12);
        EXPECT_LT(relative(at_t.dl, b.dl), 1e-10);
        EXPECT_LT(relative(at_t.dv, b.dv), 1e-10);
        EXPECT_NEAR(at_t.q, q, 1e-10);
        const Flash at_p = flash(std::string("P") + letter, p, given);
        ASSERT_EQ(at_p.ierr, 0) << at_p.herr;
        EXPECT_LT(relative(at_p.t, t), 1e-8);
        EXPECT_EQ(at_p.p, p);
        EXPECT_NEAR(at_p.q, q, 1e-8);
        EXPECT_LT(relative(at_p.dl, b.dl), 1e-8);
        EXPECT_LT(relative(at_p.dv, b.dv), 1e-8);
      }
    }
  }
}

// Remembers a bubble point of the pure fluid at t as if the saturation routine had given it,
// so that only the dew point at t is computed (and fails above the critical temperature).
void remember_bubble_point(double t, double p, double d) {
  SaturationCacheEntry& e = saturation_call_cache->satt_last;
  e = {};
  e.t = t;
  e.p = p;
  e.dl = e.dv = d;
  e.kph = 1;
  e.pure_index = 1;
  e.z[0] = e.x[0] = e.y[0] = 1.0;
  saturation_call_cache->satt_cache_valid = kTrue;
}

const std::string kDewStart =
    "FLSH error 224] dew point calculation did not converge (2-phase initial guess):  ";
const std::string kBubbleWithin =
    "FLSH error 223] bubble point calculation did not converge within 2-phase iteration:  ";
const std::string kDewWithin =
    "FLSH error 224] dew point calculation did not converge within 2-phase iteration:  ";

// A dew point that fails after its bubble point, at the start and in the loop of the blend:
// the message quotes the saturation routine, q = 999.
TEST(TwoPhaseFlash, FailedSaturationPointsOfPureFluids) {
  ASSERT_TRUE(set_up_fluid("co2"));
  const std::string above_co2 = saturation(true, 310.0).herr;
  forget_saturation();
  remember_bubble_point(310.0, 7400.0, 10.6);
  const Flash dew = flash("TD", 310.0, 10.0);
  EXPECT_EQ(dew.ierr, 224);
  EXPECT_EQ(dew.herr, "[TD" + kDewStart + above_co2);
  EXPECT_EQ(dew.q, 999.0);

  // The loop of the blend starts from the supplied bubble temperature, here above Tc.
  ASSERT_TRUE(set_up(std::string(VAPRON_TEST_DATA) + "/flash/r134a_ppf.fld"));
  const std::string above_blend = saturation(true, 380.0).herr;
  ASSERT_FALSE(above_blend.empty());
  Ends supplied;
  supplied.tbub = supplied.tdew = 380.0;
  supplied.dlbub = 6.0;
  supplied.dvdew = 4.0;
  for (bool bubble_known : {false, true}) {
    SCOPED_TRACE(bubble_known);
    forget_saturation();
    if (bubble_known) remember_bubble_point(380.0, 4500.0, 6.0);
    const Flash f = flash("PD", 4200.0, 5.0, kPure, 1, 1, supplied);
    EXPECT_EQ(f.ierr, bubble_known ? 224 : 223);
    EXPECT_EQ(f.herr, "[PD" + (bubble_known ? kDewWithin : kBubbleWithin) + above_blend);
    EXPECT_EQ(f.q, 999.0);
  }
  forget_saturation();
}

// ---- mixtures ------------------------------------------------------------------------------

// A mixture whose bubble/dew solver is taken out while the test runs: SATT and SATP find the
// bubble point by their own iteration, so the two-phase states are those that the flash finds
// with the solver, from its own start and from supplied end points; enthalpies outside the
// supplied bulk phases are outside the saturation bounds.
TEST(TwoPhaseFlash, MixtureWithoutTheBubbleDewSolver) {
  setup_cache.saved_file_names.fill(PathText("NUL"));
  const setup_test::Result r =
      setup_test::setup({setup_test::fluid("r32.fld"), setup_test::fluid("r125.fld")});
  ASSERT_EQ(r.ierr, 0) << r.herr;
  const Composition z = {0.5, 0.5};
  Ends supplied;
  supplied.pbub = 500.0;
  supplied.pdew = 300.0;
  supplied.dlbub = 12.0;
  supplied.dvdew = 0.4;
  supplied.ybub = {0.8, 0.2};
  supplied.xdew = {0.3, 0.7};
  struct Case {
    const char* code;
    double a, b;
    int ksat;
  };
  const Case cases[] = {{"TQ", 255.0, 0.4, 0}, {"PH", 400.0, 20000.0, 2}, {"TQ", 255.0, 0.4, 1}};
  std::vector<Flash> with_solver;
  for (const Case& c : cases) {
    forget_saturation();
    with_solver.push_back(flash(c.code, c.a, c.b, z, 1, c.ksat, supplied));
  }
  struct WithoutBubbleDewSolver {
    decltype(MixtureSaturationServices::bubble_dew_point) saved =
        mixture_saturation_services().bubble_dew_point;
    WithoutBubbleDewSolver() { mixture_saturation_services().bubble_dew_point = nullptr; }
    ~WithoutBubbleDewSolver() { mixture_saturation_services().bubble_dew_point = saved; }
  } without_solver;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(std::string(c.code) + " ksat " + std::to_string(c.ksat));
    const Flash& expected = with_solver[k];
    ASSERT_EQ(expected.ierr, 0) << expected.herr;
    forget_saturation();
    const Flash f = flash(c.code, c.a, c.b, z, 1, c.ksat, supplied);
    ASSERT_EQ(f.ierr, 0) << f.herr;
    EXPECT_NEAR(f.t / expected.t, 1.0, 1e-7);
    EXPECT_NEAR(f.p / expected.p, 1.0, 1e-6);
    EXPECT_NEAR(f.q, expected.q, 1e-6);
  }
  const double hl = property('H', 255.0, 12.0, z.data());
  const double hv = property('H', 255.0, 0.4, z.data());
  const Case outside[] = {{"TH", 255.0, hl - 1.0, 1}, {"TH", 255.0, hv + 1.0, 1}};
  const int numbers[] = {227, 228};
  for (std::size_t k = 0; k < std::size(outside); ++k) {
    const Case& c = outside[k];
    SCOPED_TRACE(numbers[k]);
    forget_saturation();
    const Flash f = flash(c.code, c.a, c.b, z, 1, c.ksat, supplied);
    EXPECT_EQ(f.ierr, numbers[k]);
    EXPECT_EQ(f.herr, "[THFLSH error " + std::to_string(numbers[k]) +
                          "] input is outside saturation bounds");
    EXPECT_EQ(f.q, 999.0);
  }
}

}  // namespace
}  // namespace vapron
