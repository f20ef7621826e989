// The flashes at given temperature and enthalpy, entropy or internal energy: single-phase and
// two-phase states back to the pressure, density and quality they were made from, both roots
// where two states share the value, supercritical carbon dioxide, the bounds of the given
// value, the entries and the messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/fortran_format.h"
#include "properties/api.h"
#include "properties/storage.h"
#include "tests/properties/flash/flash_test_support.h"

namespace vapron {
namespace {

using namespace flash_test;
using fortran::g12_5;

constexpr char kLetters[] = {'H', 'S', 'E'};
constexpr double kNotAvailable = -9999970.0;
constexpr double kTwoPhaseMarker = -9999980.0;

// The temperature-based flash of the letter ('H', 'S' or 'E').
State temperature_flash(char letter, double t, double value, int kr, const Composition& z = kPure) {
  State r;
  r.t = t;
  ErrorText herr("stale");
  if (letter == 'H') {
    r.h = value;
    THFLSH(t, value, z.data(), kr, r.p, r.d, r.dl, r.dv, r.x.data(), r.y.data(), r.q, r.e, r.s,
           r.cv, r.cp, r.w, r.ierr, herr);
  } else if (letter == 'S') {
    r.s = value;
    TSFLSH(t, value, z.data(), kr, r.p, r.d, r.dl, r.dv, r.x.data(), r.y.data(), r.q, r.e, r.h,
           r.cv, r.cp, r.w, r.ierr, herr);
  } else {
    r.e = value;
    TEFLSH(t, value, z.data(), kr, r.p, r.d, r.dl, r.dv, r.x.data(), r.y.data(), r.q, r.h, r.s,
           r.cv, r.cp, r.w, r.ierr, herr);
  }
  r.herr = std::string(herr.message());
  return r;
}

double value_at(char letter, double t, double d) { return value_of(letter, properties(t, d)); }

// The flashes converge on the given value to 1e-8 of it: where the value hardly changes with
// density (a dilute gas) that fixes the density only so far. The density and pressure error
// that such a residual allows at (t, d), from central differences, with a floor of 1e-10.
struct Slack {
  double d = 0.0, p = 0.0;
};
Slack slack(char letter, double t, double d, double value) {
  const double step = 1e-6 * d;
  const double slope =
      (value_at(letter, t, d + step) - value_at(letter, t, d - step)) / (2.0 * step);
  const double dp_dd = (properties(t, d + step).p - properties(t, d - step).p) / (2.0 * step);
  const double dd = 1.5e-8 * std::max(std::abs(value), 1.0) / std::abs(slope) + 1e-10 * d;
  return {dd, std::abs(dp_dd) * dd + 1e-10 * properties(t, d).p};
}

std::string two_roots_text(char letter, int kr) {
  return std::string("[T") + letter + "FLSH warning 238] two solutions exist for the input " +
         "values; the " + (kr == 2 ? "higher" : "lower") + " density root has been calculated";
}

// The state of a flash that met the given value at its own density: to 1e-8 of it, or to
// 1e-6 where the single-phase iteration relaxes its tolerance after 150 steps (the steep
// compressed-liquid end of a second root).
void expect_meets_value(const State& r, char letter, double value, double tolerance = 1e-8) {
  ASSERT_GT(r.d, 0.0);
  EXPECT_LE(std::abs(value_at(letter, r.t, r.d) - value),
            tolerance * std::max(std::abs(value), 1.0));
  EXPECT_LT(relative(r.p, properties(r.t, r.d).p), 1e-12);
  EXPECT_EQ(r.dl, r.d);
  EXPECT_EQ(r.dv, r.d);
}

bool same_state(const State& r, const GridState& g, char letter) {
  const Slack s = slack(letter, g.t, g.d, value_of(letter, g.v));
  return std::abs(r.d - g.d) <= s.d && std::abs(r.p - g.p) <= s.p;
}

// Every single-phase state comes back from its (T, h), (T, s) and (T, e). Where two states
// share the value both roots are returned with warning -238, one of them the state itself.
TEST(TemperatureFlash, SinglePhaseStatesGoBackToTheirPressureAndDensity) {
  for_each_state(single_phase_grid, [](const Critical&, const GridState& g) {
    for (char letter : kLetters) {
      SCOPED_TRACE(letter);
      const double value = value_of(letter, g.v);
      const State lower = temperature_flash(letter, g.t, value, 1);
      const State higher = temperature_flash(letter, g.t, value, 2);
      ASSERT_EQ(lower.ierr, higher.ierr) << lower.herr << " / " << higher.herr;
      if (lower.ierr == 0) {
        EXPECT_EQ(lower.herr, "");
        EXPECT_EQ(higher.d, lower.d);
        expect_meets_value(lower, letter, value);
        EXPECT_TRUE(same_state(lower, g, letter)) << lower.p << " " << lower.d;
        EXPECT_EQ(lower.q, g.q);
        continue;
      }
      ASSERT_EQ(lower.ierr, -238) << lower.herr;
      EXPECT_EQ(lower.herr, two_roots_text(letter, 1));
      EXPECT_EQ(higher.herr, two_roots_text(letter, 2));
      const bool from_lower = same_state(lower, g, letter);
      const State& other = from_lower ? higher : lower;
      if (other.q < 0.0 || other.q > 1.0) expect_meets_value(other, letter, value, 1e-6);
      EXPECT_NE(from_lower, same_state(higher, g, letter)) << lower.d << " " << higher.d;
      EXPECT_GT(higher.d, 1.01 * lower.d);
      EXPECT_EQ((from_lower ? lower : higher).q, g.q);
    }
  });
}

// Two-phase states come back at the saturation pressure with their quality; only the
// enthalpy meets a second state in the compressed liquid, which kr 2 returns.
TEST(TemperatureFlash, TwoPhaseStatesGoBackToTheirQuality) {
  for_each_state(two_phase_grid, [](const Critical&, const GridState& g) {
    for (char letter : kLetters) {
      SCOPED_TRACE(letter);
      const double value = value_of(letter, g.v);
      const State r = temperature_flash(letter, g.t, value, 1);
      ASSERT_LE(r.ierr, 0) << r.herr;
      EXPECT_NEAR(r.q, g.q, 1e-10);
      EXPECT_LT(relative(r.p, g.p), 1e-8);
      EXPECT_LT(relative(r.d, g.d), 1e-10);
      EXPECT_LT(relative(r.e, g.v.e), 1e-10);
      EXPECT_LT(relative(r.h, g.v.h), 1e-10);
      EXPECT_LT(relative(r.s, g.v.s), 1e-10);
      EXPECT_LT(relative(1.0 / r.d, (1.0 - r.q) / r.dl + r.q / r.dv), 1e-14);
      EXPECT_EQ(r.cv, kTwoPhaseMarker);
      EXPECT_EQ(r.cp, kTwoPhaseMarker);
      EXPECT_EQ(r.w, kTwoPhaseMarker);

      const State dense = temperature_flash(letter, g.t, value, 2);
      EXPECT_EQ(dense.ierr, r.ierr);
      if (r.ierr == 0) {
        EXPECT_EQ(dense.q, r.q);
        continue;
      }
      EXPECT_EQ(r.herr, two_roots_text(letter, 1));
      EXPECT_EQ(dense.herr, two_roots_text(letter, 2));
      EXPECT_EQ(dense.q, -998.0);
      EXPECT_GT(dense.p, g.p);
      expect_meets_value(dense, letter, value, 1e-6);
    }
  });
}

// Above the critical temperature of carbon dioxide, on either side of the critical density,
// and on the critical isotherm itself: 999 above the critical pressure, 998 at or below it.
TEST(TemperatureFlash, SupercriticalCarbonDioxide) {
  ASSERT_TRUE(set_up("co2", "IIR"));
  const Critical c = critical();
  for (double t : {c.t, 310.0, 350.0}) {
    for (double d_ratio : {0.3, 0.8, 1.3, 2.0}) {
      GridState g;
      g.t = t;
      g.d = d_ratio * c.d;
      g.v = properties(t, g.d);
      g.p = g.v.p;
      for (char letter : kLetters) {
        SCOPED_TRACE(std::to_string(t) + " K, D/Dc " + std::to_string(d_ratio) + ", " + letter);
        const double value = value_of(letter, g.v);
        bool found = false;
        for (int kr : {1, 2}) {
          const State r = temperature_flash(letter, t, value, kr);
          ASSERT_LE(r.ierr, 0) << r.herr;
          expect_meets_value(r, letter, value);
          EXPECT_EQ(r.q, r.p > c.p ? 999.0 : 998.0);
          found = found || same_state(r, g, letter);
        }
        EXPECT_TRUE(found);
      }
    }
  }
}

// A value below the minimum along the isotherm is an error with the dilute state of the low
// end and no properties; a value above those at 1e-4 mol/L and at the density limit is a
// warning, and the state is still found.
TEST(TemperatureFlash, ValuesBeyondTheIsotherm) {
  ASSERT_TRUE(set_up("co2", "IIR"));
  const double t = 320.0;
  // The minimum of h along the isotherm, by a scan with a parabola through its lowest point.
  const int n = 4000;
  double d_low = 0.0, h_low = 1e300;
  for (int k = 1; k <= n; ++k) {
    const double d = 35.0 * k / n;
    const double h = value_at('H', t, d);
    if (h < h_low) {
      h_low = h;
      d_low = d;
    }
  }
  const double step = 35.0 / n;
  const double ha = value_at('H', t, d_low - step), hb = value_at('H', t, d_low + step);
  const double h_min = h_low - (hb - ha) * (hb - ha) / (8.0 * (ha + hb - 2.0 * h_low));

  const double given = h_min - 500.0;
  const State r = temperature_flash('H', t, given, 1);
  EXPECT_EQ(r.ierr, 239);
  const std::string head =
      "[THFLSH error 239] Input value is outside limits; H =" + g12_5(given) + ", Hmin =";
  ASSERT_EQ(r.herr.substr(0, head.size()), head);
  EXPECT_LT(relative(std::stod(r.herr.substr(head.size())), h_min), 1e-4) << r.herr;
  EXPECT_EQ(r.d, 1e-4);
  EXPECT_EQ(r.dl, 1e-4);
  EXPECT_EQ(r.dv, 1e-4);
  double rgas = 0.0;
  MIXTURE_GAS_CONSTANT(kPure.data(), rgas);
  EXPECT_LT(relative(r.p, rgas * t * 1e-4), 1e-14);
  for (double v : {r.q, r.e, r.s, r.cv, r.cp, r.w}) EXPECT_EQ(v, kNotAvailable);

  // A vapour more dilute than 1e-4 mol/L below the critical temperature.
  const double tv = 250.0, dv = 2e-5;
  double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
  MODEL_LIMITS(ModelCode("EOS"), kPure.data(), tmin, tmax, dmax, pmax);
  const double h = value_at('H', tv, dv);
  const double h_max = std::max(value_at('H', tv, 1e-4), value_at('H', tv, dmax));
  ASSERT_GT(h, h_max);
  const State w = temperature_flash('H', tv, h, 1);
  EXPECT_EQ(w.ierr, -239);
  EXPECT_EQ(w.herr, built(-239, "[THFLSH error-239] Input value is outside limits; H =" + g12_5(h) +
                                    ", Hmax =" + g12_5(h_max)));
  EXPECT_LT(std::abs(w.d - dv), slack('H', tv, dv, h).d);
  EXPECT_EQ(w.q, 998.0);
}

// A temperature outside the limits of the equation of state, an unknown letter, and a mixture
// without a critical point.
TEST(TemperatureFlash, ErrorsAndTheirMessages) {
  ASSERT_TRUE(set_up("r134a", "IIR"));
  double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
  int lerr = 0;
  ErrorText lherr;
  const double cold = 150.0;
  CHECK_LIMITS(ModelCode("EOS"), cold, 0.0, 0.0, kPure.data(), tmin, tmax, dmax, pmax, lerr, lherr);
  ASSERT_GT(lerr, 0);
  const State r = temperature_flash('S', cold, 100.0, 1);
  EXPECT_EQ(r.ierr, lerr);
  EXPECT_EQ(r.herr, built(lerr, "[TSFLSH error" + fortran::i4(lerr) + "] " + quoted(lherr, 235)));
  EXPECT_EQ(r.d, 1e-4);
  EXPECT_EQ(r.q, kNotAvailable);
  EXPECT_EQ(r.h, kNotAvailable);

  State u;
  ErrorText herr;
  TEMPERATURE_BASED_FLASH(300.0, 1.0, kPure.data(), 1, FixedText<2>("TP"), u.p, u.d, u.dl, u.dv,
                          u.x.data(), u.y.data(), u.q, u.e, u.h, u.s, u.cv, u.cp, u.w, u.ierr,
                          herr);
  EXPECT_EQ(u.ierr, 1);
  EXPECT_EQ(herr.message(), "[TPFLSH error 1] illegal input code");

  const setup_test::WithoutMixtureCriticalPoint no_estimate;
  ErrorText cherr;
  ASSERT_TRUE(set_up_mixture(cherr));
  const State mix = temperature_flash('E', 250.0, 20000.0, 1, kEquimolar);
  EXPECT_EQ(mix.ierr, 230);
  EXPECT_EQ(mix.herr, built(230, "[TEFLSH error 230] " + quoted(cherr, 234)));
  EXPECT_EQ(mix.q, 999.0);
}

// Below its triple point the dew point of water is the vapour over ice: a vapour comes back
// with the range-check warning, and a value below that of the saturated vapour is the solid.
TEST(TemperatureFlash, WaterBelowItsTriplePoint) {
  ASSERT_TRUE(set_up("water", "NBP"));
  const double t = 265.0;
  const Saturation sub = saturation_at_temperature(t, 4);
  ASSERT_LE(sub.dl, 0.0);
  double d_liquid = 0.0;
  int ierr = 0;
  ErrorText herr;
  TPRHO(t, 101.325, kPure.data(), 1, 0, d_liquid, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.message();
  for (char letter : kLetters) {
    SCOPED_TRACE(std::string(1, letter));
    const double d_vapour = 0.5 * sub.dv;
    const double value = value_at(letter, t, d_vapour);
    const State v = temperature_flash(letter, t, value, 1);
    EXPECT_EQ(v.ierr, -16) << v.herr;
    EXPECT_EQ(v.herr.substr(0, 21), std::string("[T") + letter + "FLSH warning -16] ");
    EXPECT_LT(std::abs(v.d - d_vapour), slack(letter, t, d_vapour, value).d);
    EXPECT_EQ(v.q, 998.0);
    for (int kr : {1, 2}) {
      const State s = temperature_flash(letter, t, value_at(letter, t, d_liquid), kr);
      EXPECT_EQ(s.ierr, 250);
      EXPECT_EQ(s.herr, std::string("[T") + letter +
                            "FLSH error 250]; input state is solid or two-phase solid-vapor");
      EXPECT_EQ(s.q, 999.0);
    }
  }
}

// The single-phase entries search the density between the bounds given; the two-phase entries
// return the saturation state and the quality of the lever rule.
TEST(TemperatureFlash, EntriesCallTheCores) {
  ASSERT_TRUE(set_up("propane", "NBP"));
  const double t = 300.0;
  const Saturation sat = saturation_at_temperature(t);
  using Entry1 = void (*)(double, double, const double*, double, double, double&, int&, ErrorText&);
  using Entry2 =
      void (*)(double, double, const double*, int, double&, double&, double&, double&, double*,
               double*, double&, double&, double&, double*, double*, double&, int&, ErrorText&);
  const struct {
    char letter;
    Entry1 single;
    Entry2 two;
  } entries[] = {{'H', THFL1, THFL2}, {'S', TSFL1, TSFL2}, {'E', TEFL1, TEFL2}};
  for (const auto& entry : entries) {
    SCOPED_TRACE(std::string(1, entry.letter));
    const double d_vapour = 0.5 * sat.dv;
    const double value = value_at(entry.letter, t, d_vapour);
    double d = 0.0;
    int ierr = 1;
    ErrorText herr;
    entry.single(t, value, kPure.data(), 1e-4, sat.dv, d, ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.message();
    EXPECT_LT(std::abs(d - d_vapour), slack(entry.letter, t, d_vapour, value).d);

    const double q = 0.3;
    const double given =
        (1.0 - q) * value_at(entry.letter, t, sat.dl) + q * value_at(entry.letter, t, sat.dv);
    double pbub = 0.0, pdew = 0.0, dlbub = 0.0, dvdew = 0.0, p = 0.0, dl = 0.0, dv = 0.0;
    double qq = 0.0;
    Composition ybub{}, xdew{}, x{}, y{};
    entry.two(t, given, kPure.data(), 2, pbub, pdew, dlbub, dvdew, ybub.data(), xdew.data(), p, dl,
              dv, x.data(), y.data(), qq, ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.message();
    EXPECT_NEAR(qq, q, 1e-10);
    EXPECT_LT(relative(p, sat.p), 1e-10);
    EXPECT_LT(relative(dl, sat.dl), 1e-10);
    EXPECT_LT(relative(dv, sat.dv), 1e-10);
  }
}

// A pseudo-pure blend: the two-phase pressure weighs its bubble and dew pressures by the
// quality.
TEST(TemperatureFlash, PseudoPureTwoPhasePressureIsWeighted) {
  ASSERT_TRUE(set_up_blend());
  const double t = 300.0;
  const Saturation bubble = saturation_at_temperature(t, 1), dew = saturation_at_temperature(t);
  ASSERT_GT(bubble.p, 1.04 * dew.p);
  const double q = 0.4;
  const double s = (1.0 - q) * value_at('S', t, bubble.dl) + q * value_at('S', t, dew.dv);
  const State f = temperature_flash('S', t, s, 1);
  ASSERT_EQ(f.ierr, 0) << f.herr;
  EXPECT_NEAR(f.q, q, 1e-10);
  EXPECT_LT(relative(f.p, (1.0 - q) * bubble.p + q * dew.p), 1e-12);
  EXPECT_EQ(f.dl, bubble.dl);
  EXPECT_EQ(f.dv, dew.dv);
}

}  // namespace
}  // namespace vapron
