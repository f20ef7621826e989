// SATH, SATE and SATS: saturated states of SATT found again from their enthalpy, internal
// energy or entropy, with the root counts, slots and phase codes that the shape of the
// saturation boundary calls for; the extrema against scans of the dew and melting lines; the
// range errors and their messages.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "platform/fortran_format.h"
#include "properties/api.h"
#include "properties/saturation/saturation_cache.h"
#include "properties/storage.h"
#include "tests/properties/saturation/saturation_fixture.h"

namespace vapron::saturation_test {
namespace {

enum class Kind { h, e, s };

double property(Kind kind, double t, double d) {
  double v = 0.0;
  if (kind == Kind::h)
    ENTHALPY_TDX(t, d, kPure.data(), v);
  else if (kind == Kind::e)
    INTERNAL_ENERGY_TDX(t, d, kPure.data(), v);
  else
    ENTROPY_TDX(t, d, kPure.data(), v);
  return v;
}

struct Roots {
  int nroot = 0;
  std::array<int, 3> k{};
  std::array<double, 3> t{}, p{}, d{};
  int ierr = 0;
  std::string herr;
};

Roots find_roots(Kind kind, double value, int kph, const Composition& x = kPure) {
  Roots r;
  ErrorText herr;
  if (kind == Kind::s) {
    SATS(value, x.data(), kph, r.nroot, r.k[0], r.t[0], r.p[0], r.d[0], r.k[1], r.t[1], r.p[1],
         r.d[1], r.k[2], r.t[2], r.p[2], r.d[2], r.ierr, herr);
  } else {
    (kind == Kind::h ? SATH : SATE)(value, x.data(), kph, r.nroot, r.k[0], r.t[0], r.p[0], r.d[0],
                                    r.k[1], r.t[1], r.p[1], r.d[1], r.ierr, herr);
  }
  r.herr = std::string(herr.message());
  return r;
}

// The saturated state of a phase code at t: pressure and the density of the phase that
// carries the property (the liquid for 1 and 3, the vapour for 2 and 4).
struct LineState {
  double p = 0.0, d = 0.0;
};
LineState line_state(double t, int k) {
  const Saturation s = satt(t, k);
  EXPECT_EQ(s.ierr, 0) << s.herr;
  return {s.p, k == 1 || k == 3 ? s.dl : s.dv};
}

// Every root returned is a saturated state of its phase with the given property; a search
// of the saturation boundary that closes in on the critical point within 0.1 K ends there.
void expect_saturated_roots(Kind kind, double value, const Roots& r) {
  const double tc = component_constants.tcrit[1];
  for (std::size_t i = 0; i < 3; ++i) {
    if (r.k[i] == 0) continue;
    SCOPED_TRACE("slot " + std::to_string(i + 1));
    ASSERT_GT(r.t[i], 0.0);
    if (r.k[i] <= 2 && r.t[i] > tc - 0.1) {
      EXPECT_LE(r.t[i], tc);
      continue;
    }
    const LineState s = line_state(r.t[i], r.k[i]);
    EXPECT_LT(relative(r.p[i], s.p), 1e-9);
    EXPECT_LT(relative(r.d[i], s.d), 1e-9);
    // The searches stop within 1e-6 of the value, 1e-5 after ten steps.
    EXPECT_NEAR(property(kind, r.t[i], r.d[i]), value, 1e-5);
  }
}

// How far from t a root may lie whose property is within 1e-5 of the value at t (the
// searches' widest tolerance), from the slope of the property along the line.
double temperature_tolerance(Kind kind, int k, double t) {
  const double dt = 1e-3;
  const double slope = (property(kind, t + dt, line_state(t + dt, k).d) -
                        property(kind, t - dt, line_state(t - dt, k).d)) /
                       (2.0 * dt);
  return 1e-8 * t + 1e-5 / std::abs(slope);
}

// The extremum of the property along a line by a scan of step dt over [t0, t1].
struct ScanExtremum {
  double t = 0.0, value = 0.0;
};
ScanExtremum scan(Kind kind, int k, double t0, double t1, double dt, bool maximum) {
  ScanExtremum best{t0, maximum ? -1e300 : 1e300};
  for (double t = t0; t <= t1; t += dt) {
    const double v = property(kind, t, line_state(t, k).d);
    if (maximum ? v > best.value : v < best.value) best = {t, v};
  }
  return best;
}

struct FluidShape {
  double tc = 0.0, tlow = 0.0;
  double critical = 0.0, liquid_low = 0.0, vapour_low = 0.0;
  double maximum = 0.0, t_maximum = 0.0;
};

FluidShape enthalpy_shape(Kind kind) {
  FluidShape f;
  f.tc = component_constants.tcrit[1];
  // Water's boundary starts at its triple point, every other at the equation's lower limit.
  double tmax = 0.0, dmax = 0.0, pmax = 0.0;
  MODEL_LIMITS(ModelCode("EOS"), kPure.data(), f.tlow, tmax, dmax, pmax);
  if (component_cas_numbers.cas_number[1] == "7732-18-5") f.tlow = 273.16;
  f.critical = property(kind, f.tc, component_constants.dcrit[1]);
  const Saturation low = satt(f.tlow, 1);
  f.liquid_low = property(kind, f.tlow, low.dl);
  f.vapour_low = property(kind, f.tlow, low.dv);
  int ierr = 0;
  ErrorText herr;
  SATURATED_VAPOUR_ENTHALPY_MAXIMUM(kPure.data(), kind == Kind::e ? 1 : 0, f.maximum, f.t_maximum,
                                    ierr, herr);
  EXPECT_EQ(ierr, 0);
  return f;
}

constexpr const char* kFluids[] = {"r134a", "co2", "propane", "water", "nitrogen"};

// States on the melting (k 3) and sublimation (k 4) lines.
struct LinePoint {
  const char* fluid;
  int k;
  double t;
};
constexpr LinePoint kLinePoints[] = {
    {"nitrogen", 3, 70.0}, {"nitrogen", 3, 150.0}, {"propane", 3, 120.0}, {"co2", 3, 230.0},
    {"co2", 3, 300.0},     {"co2", 3, 400.0},      {"water", 4, 250.0},   {"water", 4, 270.0}};

// ---- SATH and SATE --------------------------------------------------------------------------

// check(kind, shape) for every fluid of kFluids, with its enthalpy and its energy.
template <class Check>
void for_each_enthalpy_shape(Check&& check) {
  for (const char* fluid : kFluids) {
    ASSERT_TRUE(set_up(fluid));
    for (Kind kind : {Kind::h, Kind::e}) {
      SCOPED_TRACE(std::string(fluid) + (kind == Kind::h ? " enthalpy" : " energy"));
      check(kind, enthalpy_shape(kind));
    }
  }
}

// Liquid states, vapour states below and above the temperature of the dew-line maximum: the
// state comes back in its slot with its phase code, and the other roots the boundary has at
// that value come with it.
TEST(SaturationAtEnthalpy, SattStatesComeBackInTheirSlots) {
  for_each_enthalpy_shape([](Kind kind, const FluidShape& f) {
    ASSERT_GT(f.t_maximum, f.tlow);
    ASSERT_LT(f.t_maximum, f.tc);
    struct Case {
      double t;
      int k;
    };
    const double tx = f.t_maximum;
    const Case cases[] = {{f.tlow + 0.1 * (f.tc - f.tlow), 1}, {f.tlow + 0.6 * (f.tc - f.tlow), 1},
                          {f.tc - 0.02 * (f.tc - f.tlow), 1},  {f.tlow + 0.5 * (tx - f.tlow), 2},
                          {tx - 0.2 * (tx - f.tlow), 2},       {tx + 0.5 * (f.tc - tx), 2}};
    for (const Case& c : cases) {
      SCOPED_TRACE("T = " + std::to_string(c.t) + ", k = " + std::to_string(c.k));
      const double value = property(kind, c.t, line_state(c.t, c.k).d);
      const bool below_maximum = c.k == 2 && c.t < tx;
      const bool second_root = f.vapour_low < value && value < f.maximum;
      const Roots all = find_roots(kind, value, 0);
      ASSERT_EQ(all.ierr, 0) << all.herr;
      EXPECT_EQ(all.nroot, second_root ? 2 : 1);
      EXPECT_EQ(all.k[0], value < f.critical ? 1 : 2);
      EXPECT_EQ(all.k[1], second_root ? 2 : 0);
      const std::size_t slot = below_maximum ? 1 : 0;
      EXPECT_EQ(all.k[slot], c.k);
      EXPECT_NEAR(all.t[slot], c.t, 1e-8 * c.t);
      expect_saturated_roots(kind, value, all);
      // Two vapour roots lie on either side of the maximum.
      if (all.k[0] == 2 && all.k[1] == 2) {
        EXPECT_GT(all.t[0], tx);
        EXPECT_LT(all.t[1], tx);
      }
      // Asked for its phase alone, the state keeps its slot.
      const Roots one = find_roots(kind, value, c.k);
      ASSERT_EQ(one.ierr, 0) << one.herr;
      EXPECT_EQ(one.nroot, c.k == 1 ? 1 : second_root && value >= f.critical ? 2 : 1);
      EXPECT_EQ(one.k[slot], c.k);
      EXPECT_NEAR(one.t[slot], c.t, 1e-8 * c.t);
    }
  });
}

// The maximum of the dew-line enthalpy and energy against a scan at 0.01 K, and the values
// SATH saves for the fluid.
TEST(SaturationAtEnthalpy, DewLineMaximumMatchesAScan) {
  for_each_enthalpy_shape([](Kind kind, const FluidShape& f) {
    const ScanExtremum best = scan(kind, 2, f.t_maximum - 0.25, f.t_maximum + 0.25, 0.01, true);
    EXPECT_NEAR(f.t_maximum, best.t, 0.011);
    EXPECT_GE(f.maximum, best.value - 1e-7 * std::abs(best.value));
    EXPECT_LE(f.maximum, best.value + 1e-6);
    const SaturationCallCache& c = *saturation_call_cache;
    EXPECT_EQ(kind == Kind::h ? c.sath_hmax : c.sath_emax, f.maximum);
    find_roots(kind, f.maximum - 1.0, 0);
    EXPECT_LT(relative(kind == Kind::h ? c.sath_liquid_h_low : c.sath_liquid_e_low, f.liquid_low),
              1e-12);
  });
  // A setup that loads fluids forgets them.
  ASSERT_TRUE(set_up("r134a"));
  EXPECT_EQ(saturation_call_cache->sath_hmax, 0.0);
}

TEST(SaturationAtEnthalpy, NoRootOfThePhaseAskedForIsNotAnError) {
  ASSERT_TRUE(set_up("r134a"));
  const FluidShape f = enthalpy_shape(Kind::h);
  // Between the critical enthalpy and the maximum there are vapour roots only.
  const Roots r = find_roots(Kind::h, 0.5 * (f.critical + f.maximum), 1);
  EXPECT_EQ(r.ierr, 0) << r.herr;
  EXPECT_EQ(r.nroot, 0);
  EXPECT_EQ(r.k[0], 0);
  EXPECT_EQ(r.t[0], 0.0);
  // The critical enthalpy itself starts on the vapour side and ends at the critical point.
  const Roots c = find_roots(Kind::h, f.critical, 2);
  ASSERT_EQ(c.ierr, 0) << c.herr;
  EXPECT_EQ(c.k[0], 2);
  EXPECT_NEAR(c.t[0], f.tc, 0.1);
}

// Just above water's critical enthalpy the dew-line root lies microkelvins below Tc, where the
// saturated vapour density is noisy and the residual stalls above the tolerance: the search
// then ends on the nearest state it evaluated, one state in t, p and d (within the noise, a
// few J/mol, of the enthalpy asked for).
TEST(SaturationAtEnthalpy, RootsNextToTheCriticalPointAreOneState) {
  ASSERT_TRUE(set_up("water"));
  const FluidShape f = enthalpy_shape(Kind::h);
  for (double above : {0.5, 3.0, 8.7, 30.0}) {
    SCOPED_TRACE("hc + " + std::to_string(above));
    const double h = f.critical + above;
    const Roots r = find_roots(Kind::h, h, 2);
    ASSERT_EQ(r.ierr, 0) << r.herr;
    ASSERT_EQ(r.k[0], 2);
    EXPECT_LE(r.t[0], f.tc);
    EXPECT_GT(r.t[0], f.tc - 0.01);
    EXPECT_NEAR(property(Kind::h, r.t[0], r.d[0]), h, 2.0);
    double p = 0.0;
    PRESSURE_TDX(r.t[0], r.d[0], kPure.data(), p);
    EXPECT_LT(relative(p, r.p[0]), 1e-6);
  }
}

// A saved temperature of the maximum below both roots leaves each search without a bracket
// around its root: the failed root keeps its slot with zeros, and its error stands.
TEST(SaturationAtEnthalpy, FailedRootsKeepTheirSlotsAndTheFirstErrorStands) {
  ASSERT_TRUE(set_up("r134a"));
  const Roots good = find_roots(Kind::h, 42000.0, 0);
  ASSERT_EQ(good.ierr, 0) << good.herr;
  ASSERT_EQ(good.nroot, 2);
  SaturationCallCache& c = *saturation_call_cache;
  const double tx = c.sath_hmax_temperature;
  ASSERT_LT(good.t[1], tx);

  struct Case {
    double tx;
    int ierr;
    const char* herr;
    bool lower_found;
  } const cases[] = {
      // Just above the lower root only the upper search is misled.
      {good.t[1] + 3.2, 161,
       "[SATH error 161] iteration for saturation state did not converge for h =  42000. "
       "J/mol; root = 1",
       true},
      {250.0, 162,
       "[SATH error 162] iteration for saturation state did not converge for both roots; h "
       "=  42000. J/mol",
       false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.herr);
    c.sath_hmax_temperature = k.tx;
    const Roots r = find_roots(Kind::h, 42000.0, 0);
    EXPECT_EQ(r.ierr, k.ierr);
    EXPECT_EQ(r.herr, k.herr);
    EXPECT_EQ(r.nroot, 2);
    EXPECT_EQ(r.k, (std::array<int, 3>{2, 2, 0}));
    EXPECT_EQ(r.t[0], 0.0);
    EXPECT_EQ(r.d[0], 0.0);
    // The failed search left its tolerance a thousand times wider (1e-3 J/mol).
    if (k.lower_found) {
      EXPECT_NEAR(r.t[1], good.t[1], 1e-4);
    } else {
      EXPECT_EQ(r.t[1], 0.0);
    }
  }
  c.sath_hmax_temperature = tx;
}

TEST(SaturationAtEnthalpy, MeltingAndSublimationLines) {
  for (const LinePoint& c : kLinePoints) {
    SCOPED_TRACE(std::string(c.fluid) + " T = " + std::to_string(c.t));
    ASSERT_TRUE(set_up(c.fluid));
    const LineState s = line_state(c.t, c.k);
    for (Kind kind : {Kind::h, Kind::e}) {
      const double value = property(kind, c.t, s.d);
      const Roots r = find_roots(kind, value, c.k);
      // On the CO2 melting line the liquid energy falls below its triple-point value, where
      // the range check of the saturation boundary refuses it.
      if (c.k == 3 && value < enthalpy_shape(kind).liquid_low) {
        EXPECT_EQ(r.ierr, 2);
        continue;
      }
      ASSERT_EQ(r.ierr, 0) << r.herr;
      EXPECT_EQ(r.nroot, 1);
      EXPECT_EQ(r.k[0], c.k);
      EXPECT_NEAR(r.t[0], c.t, temperature_tolerance(kind, c.k, c.t));
      EXPECT_EQ(r.k[1], 0);
      expect_saturated_roots(kind, value, r);
    }
  }
}

TEST(SaturationAtEnthalpy, ValuesBeyondTheBoundaryAndTheirMessages) {
  ASSERT_TRUE(set_up("r134a"));
  const FluidShape h = enthalpy_shape(Kind::h);
  const FluidShape e = enthalpy_shape(Kind::e);
  // The ends quoted in the messages, to the five digits of G12.5.
  ASSERT_NEAR(h.liquid_low, 7290.7, 0.05);
  ASSERT_NEAR(h.maximum, 43776.0, 0.5);
  ASSERT_NEAR(e.maximum, 42024.0, 0.5);
  struct Case {
    Kind kind;
    double value;
    int kph, ierr;
    const char* herr;
  } const cases[] = {
      {Kind::h, 7000.0, 0, 2,
       "[SATH error  2] enthalpy below triple-point value; h =  7000.0 J/mol, min =  7290.7 "
       "J/mol"},
      {Kind::h, 45000.0, 2, 4,
       "[SATH error  4] enthalpy greater than maximum value; h =  45000. J/mol, max =  43776. "
       "J/mol"},
      {Kind::e, 45000.0, 0, 4,
       "[SATE error  4] energy greater than maximum value; e =  45000. J/mol, max =  42024. "
       "J/mol"},
      {Kind::e, -100.0, 1, 2,
       "[SATE error  2] energy below triple-point value; e = -100.00 J/mol, min =  7290.7 "
       "J/mol"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.herr);
    const Roots r = find_roots(c.kind, c.value, c.kph);
    EXPECT_EQ(r.ierr, c.ierr);
    EXPECT_EQ(r.herr, c.herr);
    EXPECT_EQ(r.nroot, 0);
  }
  // SATE leaves the energy switch as it found it.
  EXPECT_EQ(special_mixture_flags->energy_switch, 0);

  // Above the vapour over ice at the triple point no sublimation state exists.
  ASSERT_TRUE(set_up("water"));
  const FluidShape w = enthalpy_shape(Kind::h);
  ASSERT_NEAR(w.vapour_low, 45055.0, 0.5);
  const Roots over = find_roots(Kind::h, 46000.0, 4);
  EXPECT_EQ(over.ierr, 8);
  EXPECT_EQ(over.herr,
            "[SATH error  8] enthalpy greater than triple point value; h =  46000. J/mol, max =  "
            "45055. J/mol");
}

// ---- SATS -----------------------------------------------------------------------------------

struct EntropyExtrema {
  double smax = 0.0, tsmax = 0.0, smin = 0.0, tsmin = 0.0, smelt = 0.0, tsmelt = 0.0;
};

// The extrema as SATS keeps them, after a first call has set the fluid's values up.
EntropyExtrema entropy_extrema() {
  find_roots(Kind::s, 0.0, 0);
  const SaturationCallCache& c = *saturation_call_cache;
  return {c.sats_smax,  c.sats_smax_temperature, c.sats_smin, c.sats_smin_temperature,
          c.sats_smelt, c.sats_smelt_temperature};
}

double low_end_temperature() { return component_constants.ttpn[1]; }

// Fluids whose dew-line entropy falls all the way to the critical point: each value has one
// root, the liquid or the vapour, in slot 1.
TEST(SaturationAtEntropy, WithoutALocalMaximumEachStateIsTheOnlyRoot) {
  for (const char* fluid : kFluids) {
    ASSERT_TRUE(set_up(fluid));
    SCOPED_TRACE(fluid);
    EXPECT_EQ(entropy_extrema().tsmax, -1.0);
    const double tc = component_constants.tcrit[1], tlow = low_end_temperature();
    for (int k : {1, 2}) {
      for (double share : {0.05, 0.4, 0.8, 0.98}) {
        const double t = tlow + share * (tc - tlow);
        SCOPED_TRACE("k = " + std::to_string(k) + ", T = " + std::to_string(t));
        const double s = property(Kind::s, t, line_state(t, k).d);
        for (int kph : {0, k}) {
          const Roots r = find_roots(Kind::s, s, kph);
          ASSERT_EQ(r.ierr, 0) << r.herr;
          EXPECT_EQ(r.nroot, 1);
          EXPECT_EQ(r.k[0], k);
          EXPECT_NEAR(r.t[0], t, 1e-8 * t);
          expect_saturated_roots(Kind::s, s, r);
        }
      }
    }
  }
}

// Butane: between the low-end minimum and the maximum of its dew-line entropy three vapour
// roots, in decreasing order of temperature; R245ca: above its maximum but below the low-end
// vapour, one root in slot 3.
TEST(SaturationAtEntropy, DryFluidsHaveUpToThreeVapourRoots) {
  ASSERT_TRUE(set_up("butane"));
  EntropyExtrema x = entropy_extrema();
  ASSERT_GT(x.tsmin, 0.0);
  ASSERT_GT(x.tsmax, x.tsmin);
  for (double t : {0.5 * (x.tsmin + x.tsmax), x.tsmax + 0.5 * (425.125 - x.tsmax),
                   x.tsmin - 0.45 * (x.tsmin - low_end_temperature())}) {
    SCOPED_TRACE("T = " + std::to_string(t));
    const double s = property(Kind::s, t, line_state(t, 2).d);
    ASSERT_GT(s, x.smin);
    ASSERT_LT(s, x.smax);
    const Roots r = find_roots(Kind::s, s, 0);
    ASSERT_EQ(r.ierr, 0) << r.herr;
    EXPECT_EQ(r.nroot, 3);
    EXPECT_EQ(r.k, (std::array<int, 3>{2, 2, 2}));
    EXPECT_GT(r.t[0], x.tsmax);
    EXPECT_GT(r.t[1], x.tsmin);
    EXPECT_LT(r.t[1], x.tsmax);
    EXPECT_LT(r.t[2], x.tsmin);
    const std::size_t slot = t > x.tsmax ? 0 : t > x.tsmin ? 1 : 2;
    EXPECT_NEAR(r.t[slot], t, 1e-8 * t);
    expect_saturated_roots(Kind::s, s, r);
  }

  ASSERT_TRUE(set_up("r245ca"));
  x = entropy_extrema();
  const double t = low_end_temperature() + 2.0;
  const double s = property(Kind::s, t, line_state(t, 2).d);
  ASSERT_GT(s, x.smax);
  const Roots r = find_roots(Kind::s, s, 2);
  ASSERT_EQ(r.ierr, 0) << r.herr;
  EXPECT_EQ(r.nroot, 1);
  EXPECT_EQ(r.k, (std::array<int, 3>{0, 0, 2}));
  EXPECT_NEAR(r.t[2], t, 1e-8 * t);
}

// A saved minimum temperature above the lowest root leaves slot 3 without a bracket around
// it: that slot holds zeros, the others are searched as before.
TEST(SaturationAtEntropy, AFailedSlotHoldsZerosAndTheOthersAreStillSearched) {
  ASSERT_TRUE(set_up("butane"));
  const Roots good = find_roots(Kind::s, -6.0, 0);
  ASSERT_EQ(good.ierr, 0) << good.herr;
  ASSERT_EQ(good.nroot, 3);
  SaturationCallCache& c = *saturation_call_cache;
  const double tsmin = c.sats_smin_temperature;
  ASSERT_LT(good.t[2], tsmin);
  c.sats_smin_temperature = 0.5 * (low_end_temperature() + good.t[2]);
  const Roots r = find_roots(Kind::s, -6.0, 0);
  c.sats_smin_temperature = tsmin;
  EXPECT_EQ(r.ierr, 163);
  EXPECT_EQ(r.herr,
            "[SATS error 163] iteration for saturation state given entropy did not converge for "
            "all roots; s = -6.0000 J/mol-K");
  EXPECT_EQ(r.nroot, 3);
  EXPECT_EQ(r.k, (std::array<int, 3>{2, 2, 2}));
  EXPECT_EQ(r.t[0], good.t[0]);
  EXPECT_NEAR(r.t[1], good.t[1], 1e-4);
  EXPECT_EQ(r.t[2], 0.0);
  EXPECT_EQ(r.p[2], 0.0);
}

// RC318 has a maximum but no minimum above its low end: below the maximum one further root,
// in slot 2, with a liquid root (below the critical entropy) or a vapour root above the
// maximum in slot 1.
TEST(SaturationAtEntropy, WithoutALowEndMinimumTheRootBelowTheMaximumTakesSlotTwo) {
  ASSERT_TRUE(set_up("rc318"));
  const EntropyExtrema x = entropy_extrema();
  ASSERT_GT(x.tsmax, 0.0);
  ASSERT_EQ(x.tsmin, -1.0);
  const double tlow = low_end_temperature();
  const double sc = property(Kind::s, component_constants.tcrit[1], component_constants.dcrit[1]);
  for (double t : {0.5 * (tlow + x.tsmax), x.tsmax - 0.2 * (x.tsmax - tlow)}) {
    SCOPED_TRACE("T = " + std::to_string(t));
    const double s = property(Kind::s, t, line_state(t, 2).d);
    const Roots r = find_roots(Kind::s, s, 0);
    ASSERT_EQ(r.ierr, 0) << r.herr;
    EXPECT_EQ(r.nroot, 2);
    EXPECT_EQ(r.k, (std::array<int, 3>{s < sc ? 1 : 2, 2, 0}));
    if (s >= sc) {
      EXPECT_GT(r.t[0], x.tsmax);
    }
    EXPECT_NEAR(r.t[1], t, 1e-8 * t);
    expect_saturated_roots(Kind::s, s, r);
  }
}

// Each extremum is where a scan of its line at 0.01 K finds it.
TEST(SaturationAtEntropy, ExtremaMatchScansOfTheirLines) {
  struct Case {
    const char* fluid;
    int which;  // 0 melting-line minimum, 1 dew-line maximum, 2 dew-line minimum
  };
  const Case cases[] = {{"co2", 0}, {"butane", 1}, {"butane", 2}, {"r245ca", 1}, {"r245ca", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fluid) + " extremum " + std::to_string(c.which));
    ASSERT_TRUE(set_up(c.fluid));
    const EntropyExtrema x = entropy_extrema();
    const double t = c.which == 0 ? x.tsmelt : c.which == 1 ? x.tsmax : x.tsmin;
    const double v = c.which == 0 ? x.smelt : c.which == 1 ? x.smax : x.smin;
    ASSERT_GT(t, 0.0);
    const ScanExtremum best =
        scan(Kind::s, c.which == 0 ? 3 : 2, t - 0.5, t + 0.5, 0.01, c.which == 1);
    EXPECT_NEAR(t, best.t, 0.011);
    EXPECT_NEAR(v, best.value, 1e-8 * std::abs(best.value) + 1e-9);
    // The routine of its own finds the same from the saved low-end values.
    double e[6] = {};
    int ierr = 0;
    ErrorText herr;
    SATURATION_ENTROPY_EXTREMA(kPure.data(), e[0], e[1], e[2], e[3], e[4], e[5], ierr, herr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(e[1], x.tsmax);
    EXPECT_EQ(e[3], x.tsmin);
    EXPECT_EQ(e[5], x.tsmelt);
  }
}

// The melting line of CO2 passes a minimum of its liquid entropy: between it and the triple
// point two roots; nitrogen's rises from the triple point: one.
TEST(SaturationAtEntropy, MeltingAndSublimationLines) {
  for (const LinePoint& c : kLinePoints) {
    SCOPED_TRACE(std::string(c.fluid) + " T = " + std::to_string(c.t));
    ASSERT_TRUE(set_up(c.fluid));
    const EntropyExtrema x = entropy_extrema();
    const double s = property(Kind::s, c.t, line_state(c.t, c.k).d);
    const double sl = saturation_call_cache->sats_liquid_s_low;
    const bool two = c.k == 3 && x.tsmelt > 0.0 && x.smelt < s && s < sl;
    const Roots r = find_roots(Kind::s, s, c.k);
    // A single melting-line root comes with the range check of its state.
    if (!two && c.k == 3) {
      int ierr = 0;
      double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
      ErrorText herr;
      CHECK_LIMITS(ModelCode("EOS"), r.t[0], r.d[0], r.p[0], kPure.data(), tmin, tmax, dmax, pmax,
                   ierr, herr);
      EXPECT_EQ(r.ierr, ierr) << r.herr;
      // CO2 at 400 K melts beyond the equation's density and twice its pressure limit.
      if (c.t == 400.0) {
        EXPECT_EQ(r.ierr, 6);
      }
    } else {
      ASSERT_EQ(r.ierr, 0) << r.herr;
    }
    EXPECT_EQ(r.nroot, two ? 2 : 1);
    EXPECT_EQ(r.k[0], c.k);
    EXPECT_EQ(r.k[1], two ? c.k : 0);
    const std::size_t slot = two && c.t < x.tsmelt ? 1 : 0;
    EXPECT_NEAR(r.t[slot], c.t, temperature_tolerance(Kind::s, c.k, c.t));
    expect_saturated_roots(Kind::s, s, r);
    if (two) {
      EXPECT_GT(r.t[0], x.tsmelt);
    }
  }
}

TEST(SaturationAtEntropy, ValuesBeyondTheBoundaryAndTheirMessages) {
  ASSERT_TRUE(set_up("r134a"));
  const SaturationCallCache& c = *saturation_call_cache;
  entropy_extrema();
  const double tlow = low_end_temperature();
  const Saturation low = satt(tlow, 1);
  // The ends quoted in the messages, to the five digits of G12.5.
  ASSERT_NEAR(property(Kind::s, tlow, low.dl), 42.100, 5e-4);
  ASSERT_NEAR(property(Kind::s, tlow, low.dv), 200.38, 5e-3);
  ASSERT_EQ(c.sats_liquid_s_low, property(Kind::s, tlow, low.dl));
  struct Case {
    double s;
    int kph, ierr;
    const char* herr;
  } const cases[] = {
      {40.0, 0, 2,
       "[SATS error  2] entropy below minimum entropy; s =  40.000 J/mol-K, smin =  42.100 "
       "J/mol-K"},
      {210.0, 2, 4,
       "[SATS error  4] entropy greater than maximum entropy; s =  210.00 J/mol-K, smax =  "
       "200.38 J/mol-K"},
      {180.0, 1, 1, "[SATS error  1] no roots found for specified phase; s =  180.00 J/mol-K"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.herr);
    const Roots r = find_roots(Kind::s, k.s, k.kph);
    EXPECT_EQ(r.ierr, k.ierr);
    EXPECT_EQ(r.herr, k.herr);
    EXPECT_EQ(r.nroot, 0);
  }

  // Below the vapour over ice at the triple point no sublimation state exists.
  ASSERT_TRUE(set_up("water"));
  entropy_extrema();
  ASSERT_NEAR(c.sats_vapour_s_low, 164.94, 5e-3);
  const Roots under = find_roots(Kind::s, 160.0, 4);
  EXPECT_EQ(under.ierr, 8);
  EXPECT_EQ(under.herr,
            "[SATS error  8] entropy less than triple point entropy; s =  160.00 J/mol-K, smin "
            "=  164.94 J/mol-K");
}

// ---- mixtures -------------------------------------------------------------------------------

// Without the mixture critical point a mixture has no saturation boundary to search.
TEST(SaturationAtEnthalpyAndEntropy, AMixtureFailsWithTheCriticalPointError) {
  const setup_test::WithoutMixtureCriticalPoint no_estimate;
  const setup_test::Result setup =
      setup_test::setup({library_file("r134a"), library_file("propane")}, "NA");
  ASSERT_EQ(setup.ierr, 0) << setup.herr;
  const Composition x = {0.5, 0.5};
  for (Kind kind : {Kind::h, Kind::e, Kind::s}) {
    const Roots r = find_roots(kind, 100.0, 0, x);
    EXPECT_EQ(r.ierr, 160);
    const std::string tag = kind == Kind::h ? "SATH" : kind == Kind::e ? "SATE" : "SATS";
    EXPECT_EQ(r.herr, "[" + tag +
                          " error 160] [CRTHMX error] critical point of a mixture not "
                          "available");
    EXPECT_EQ(r.nroot, 0);
  }
}

}  // namespace
}  // namespace vapron::saturation_test
