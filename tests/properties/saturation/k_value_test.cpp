// Raoult's-law estimates of mixture bubble and dew points with 7/3-rule vapour pressures,
// against hand-worked values and against each other.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "properties/api.h"
#include "properties/storage.h"
#include "tests/properties/saturation/boundary_support.h"

namespace vapron {
namespace {

using boundary_test::call;
using boundary_test::Outcome;
using Composition = std::array<double, kMaxComponents>;

struct Component {
  double tc, pc, omega;
};

class KValueEstimates : public boundary_test::HandMadeSlots {
 protected:
  void define(std::initializer_list<Component> components) {
    int i = 0;
    for (const Component& c : components) {
      ++i;
      component_constants.tcrit[i] = c.tc;
      component_constants.pcrit[i] = c.pc;
      component_constants.accen[i] = c.omega;
    }
    component_selection.nc = i;
  }

  static Outcome pressure(double t, const Composition& x, int kph, double& p, Composition& y) {
    return call([&](int& ierr, ErrorText& herr) {
      RAOULT_SATURATION_PRESSURE(t, x.data(), kph, p, y.data(), ierr, herr);
    });
  }
  static Outcome temperature(double p, const Composition& x, int kph, double& t, Composition& y) {
    return call([&](int& ierr, ErrorText& herr) {
      RAOULT_SATURATION_TEMPERATURE(p, x.data(), kph, t, y.data(), ierr, herr);
    });
  }
};

// 300 K, 4000 kPa, omega 0 and 400 K, 3000 kPa, omega 0.2; at 250 K the 7/3 rule gives
// Psat1 = 4000 10^(-2.333333 * 0.2) and Psat2 = 3000 10^(-1.2 * 2.333333 * 0.6).
TEST_F(KValueEstimates, PressuresAndIncipientPhasesByHand) {
  define({{300.0, 4000.0, 0.0}, {400.0, 3000.0, 0.2}});
  const double p1 = 4000.0 * std::pow(10.0, -2.333333 * 0.2);        // 1365.77 kPa
  const double p2 = 3000.0 * std::pow(10.0, -1.2 * 2.333333 * 0.6);  // 62.70 kPa
  const Composition x = {0.4, 0.6};
  Composition y{};
  double p = 0.0;
  Outcome o = pressure(250.0, x, 1, p, y);
  EXPECT_EQ(o.ierr, 0);
  const double bubble = 0.4 * p1 + 0.6 * p2;
  EXPECT_NEAR(p, bubble, 1e-10 * bubble);
  EXPECT_NEAR(y[0], 0.4 * p1 / bubble, 1e-13);
  EXPECT_NEAR(y[1], 0.6 * p2 / bubble, 1e-13);
  o = pressure(250.0, x, 2, p, y);
  const double dew = 1.0 / (0.4 / p1 + 0.6 / p2);
  EXPECT_NEAR(p, dew, 1e-10 * dew);
  EXPECT_NEAR(y[0], 0.4 / p1 * dew, 1e-13);
  EXPECT_NEAR(y[0] + y[1], 1.0, 1e-14);
  // Between the two critical temperatures the supercritical component is extrapolated.
  o = pressure(350.0, x, 1, p, y);
  EXPECT_EQ(o.ierr, 0);
  EXPECT_NEAR(p,
              0.4 * 4000.0 * std::pow(10.0, 2.333333 / 7.0) +
                  0.6 * 3000.0 * std::pow(10.0, -1.2 * 2.333333 / 7.0),
              1e-9);
  // A pure composition: its own 7/3-rule pressure, and y = x.
  const Composition pure = {0.0, 1.0};
  o = pressure(250.0, pure, 2, p, y);
  EXPECT_NEAR(p, p2, 1e-10 * p2);
  EXPECT_EQ(y[0], 0.0);
  EXPECT_EQ(y[1], 1.0);
}

TEST_F(KValueEstimates, PressureEstimateRefusesWhatItCannotDivideBy) {
  define({{300.0, 4000.0, 0.0}, {400.0, 3000.0, 0.2}});
  const Composition x = {0.4, 0.6};
  struct Case {
    double t;
    int kph, ierr;
    const char* herr;
  };
  const Case cases[] = {
      {0.0, 1, 1,
       "[RAOULT_SATURATION_PRESSURE error 1] temperature less than or equal to zero; T =  0.0000 "
       "K"},
      {-5.0, 2, 1,
       "[RAOULT_SATURATION_PRESSURE error 1] temperature less than or equal to zero; T = -5.0000 "
       "K"},
      // Tc/T of 400: 10^-1000 underflows for both components.
      {1.0, 1, 2,
       "[RAOULT_SATURATION_PRESSURE error 2] vapor pressure estimate is zero; T =  1.0000 K"},
      {1.0, 2, 2,
       "[RAOULT_SATURATION_PRESSURE error 2] vapor pressure estimate is zero; T =  1.0000 K"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.herr);
    Composition y{};
    double p = -1.0;
    const Outcome o = pressure(k.t, x, k.kph, p, y);
    EXPECT_EQ(o.ierr, k.ierr);
    EXPECT_EQ(o.herr, k.herr);
    EXPECT_EQ(p, 0.0);
    EXPECT_EQ(y, x);
  }
  // A component that is absent does not need an estimate.
  const Composition first = {1.0, 0.0};
  define({{300.0, 4000.0, 0.0}, {40000.0, 3000.0, 0.2}});
  Composition y{};
  double p = 0.0;
  EXPECT_EQ(pressure(100.0, first, 2, p, y).ierr, 0);
  EXPECT_NEAR(p, 4000.0 * std::pow(10.0, -2.333333 * 2.0), 1e-12);
}

// A pure component: the start value Tc / (1 - (3/7) log10(P/Pc) / (1 + omega)) inverts the
// 7/3 rule; with the single-precision 3/7 and 7/3 the rule's pressure there is 2.4e-6 above P,
// within the dew tolerance (1e-3) but not the bubble one (1e-6), which goes on to the
// temperature of the rule itself.
TEST_F(KValueEstimates, PureTemperatureIsTheInverseOfTheRule) {
  define({{300.0, 4000.0, 0.1}, {400.0, 3000.0, 0.2}});
  const Composition pure = {1.0, 0.0};
  const double lg = std::log10(500.0 / 4000.0);
  const double expected[] = {300.0 / (1.0 - lg / (1.1 * 2.3333330154418945)),
                             300.0 / (1.0 - 0.4285709857940674 * lg / 1.1)};
  for (int kph : {1, 2}) {
    double t = 0.0;
    Composition y{};
    const Outcome o = temperature(500.0, pure, kph, t, y);
    EXPECT_EQ(o.ierr, 0) << o.herr;
    // |f| < 1e-6 of the bubble point is 3e-5 K here.
    EXPECT_NEAR(t, expected[kph - 1], kph == 1 ? 3e-5 : 1e-9) << kph;
    EXPECT_EQ(y[0], 1.0);
  }
}

// The temperature estimate meets the pressure estimate: at the returned temperature the bubble
// pressure is the given one to 1e-6, the dew pressure to 1e-3, and the incipient phases agree.
TEST_F(KValueEstimates, TemperaturesInvertThePressureEstimate) {
  define({{300.0, 4000.0, 0.0}, {400.0, 3000.0, 0.2}, {500.0, 2500.0, 0.3}});
  struct Case {
    Composition x;
    int kph;
    double p, tolerance;
  };
  const Case cases[] = {
      {{0.4, 0.6}, 1, 500.0, 2e-6},         {{0.4, 0.6}, 2, 500.0, 2e-3},
      {{0.2, 0.3, 0.5}, 1, 100.0, 2e-6},    {{0.2, 0.3, 0.5}, 2, 100.0, 2e-3},
      {{0.9, 0.05, 0.05}, 2, 2000.0, 2e-3}, {{0.01, 0.01, 0.98}, 1, 10.0, 2e-6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.kph) + " at " + std::to_string(k.p));
    double t = 0.0;
    Composition y{};
    Outcome o = temperature(k.p, k.x, k.kph, t, y);
    EXPECT_EQ(o.ierr, 0) << o.herr;
    double p = 0.0;
    Composition y_at_t{};
    o = pressure(t, k.x, k.kph, p, y_at_t);
    EXPECT_NEAR(p, k.p, k.tolerance * k.p);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(y[i], y_at_t[i], 2.0 * k.tolerance);
  }
}

// A wide-boiling bubble point whose first step would reach below 0 K: the estimate comes back
// positive and on the bubble line.
TEST_F(KValueEstimates, NoStepLeavesPositiveTemperatures) {
  define({{50.0, 5000.0, 0.0}, {600.0, 3000.0, 0.0}});
  const Composition x = {0.5, 0.5};
  double t = 0.0;
  Composition y{};
  Outcome o = temperature(100.0, x, 1, t, y);
  EXPECT_EQ(o.ierr, 0) << o.herr;
  EXPECT_GT(t, 0.0);
  double p = 0.0;
  o = pressure(t, x, 1, p, y);
  EXPECT_NEAR(p, 100.0, 1e-4);
}

TEST_F(KValueEstimates, TemperatureEstimateRefusesWhatItCannotDivideBy) {
  define({{300.0, 4000.0, 0.0}, {400.0, 3000.0, 0.2}});
  const Composition x = {0.4, 0.6};
  double t = -1.0;
  Composition y{};
  Outcome o = temperature(0.0, x, 2, t, y);
  EXPECT_EQ(o.ierr, 1);
  EXPECT_EQ(o.herr,
            "[RAOULT_SATURATION_TEMPERATURE error 1] pressure less than or equal to zero; P =  "
            "0.0000 MPa");
  EXPECT_EQ(t, 0.0);
  EXPECT_EQ(y, x);
  // The last of 20 slots, which no other estimate here has used: a trace of a component far
  // above its critical point puts its exponent out of range from the first pass, so it has no
  // estimate to divide the dew sum by.
  component_selection.nc = 20;
  component_constants.tcrit[20] = 30000.0;
  component_constants.pcrit[20] = 3000.0;
  component_constants.accen[20] = 0.0;
  for (int i = 3; i < 20; ++i) component_constants.tcrit[i] = component_constants.pcrit[i] = 0.0;
  Composition far{};
  far[0] = 0.999;
  far[19] = 0.001;
  o = temperature(100.0, far, 2, t, y);
  EXPECT_EQ(o.ierr, 2);
  EXPECT_TRUE(o.herr.starts_with(
      "[RAOULT_SATURATION_TEMPERATURE error 2] vapor pressure estimate is zero; T ="))
      << o.herr;
  EXPECT_GT(t, 0.0);
  EXPECT_EQ(y, far);
}

}  // namespace
}  // namespace vapron
