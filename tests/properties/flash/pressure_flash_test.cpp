// The flashes at given pressure and enthalpy, entropy or internal energy: single-phase states
// back to the temperature they were made from, the check tables, the phase codes, the bounds
// of the given value, the single- and two-phase entries and the messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fortran_format.h"
#include "properties/api.h"
#include "properties/eos/mixture_models.h"
#include "properties/flash/flash_support.h"
#include "properties/saturation/mixture_saturation_services.h"
#include "properties/saturation/saturation_cache.h"
#include "properties/storage.h"
#include "tests/fluids/check_values.h"
#include "tests/properties/flash/pressure_quality_support.h"
#include "tests/properties/saturation/saturation_fixture.h"

namespace vapron {
namespace {

using namespace flash_test;
using fortran::g12_5;

constexpr char kLetters[] = {'H', 'S', 'E'};

double density(double t, double p, int kph) {
  double d = 0.0;
  int ierr = 0;
  ErrorText herr;
  TPRHO(t, p, kPure.data(), kph, 0, d, ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.message();
  return d;
}

// The flash stops once the given value is matched to 1e-8 of itself (absolutely below 1), so
// the temperature is known to that residual over the slope of the value along the isobar: cp
// for h, cp/T for s and, for e, at least cv. Relative; never looser than needed, never below
// 1e-8.
double temperature_tolerance(char letter, double t, double d, double value) {
  double cv = 0.0, cp = 0.0;
  HEAT_CAPACITIES_TDX(t, d, kPure.data(), cv, cp);
  const double slope = letter == 'H' ? cp : letter == 'S' ? cp / t : cv;
  return std::max(1e-8, 1.5e-8 * std::max(1.0, std::abs(value)) / (slope * t));
}

struct Sample {
  std::string label;
  double t, d;
};

// The single-phase rows of a fluid's check table, and beside each saturation row but the
// near-critical one a compressed liquid and a superheated vapour.
std::vector<Sample> single_phase_samples(std::string_view fluid) {
  std::vector<Sample> samples;
  for (const checks::SinglePhaseRow& row : checks::kSinglePhase)
    if (std::string_view(row.fluid) == fluid) samples.push_back({row.state, row.T, row.rho});
  std::vector<const checks::SaturationRow*> rows;
  for (const checks::SaturationRow& row : checks::kSaturation)
    if (std::string_view(row.fluid) == fluid) rows.push_back(&row);
  if (!rows.empty()) rows.pop_back();
  for (const checks::SaturationRow* row : rows) {
    const std::string at = " at " + std::to_string(row->T);
    samples.push_back({"liquid" + at, row->T, density(row->T, 2.0 * row->p + 500.0, 1)});
    samples.push_back({"vapour" + at, row->T, density(row->T, 0.5 * row->p, 2)});
  }
  return samples;
}

// The lower temperature limit of the pure fluid's equation of state.
double lowest_temperature() {
  double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
  MODEL_LIMITS(ModelCode("EOS"), kPure.data(), tmin, tmax, dmax, pmax);
  return tmin;
}

// States remade from their (T, rho) by our equation of state: every pressure-based flash must
// return that temperature and density.
TEST(PressureFlash, SinglePhaseStatesGoBackToTheirTemperature) {
  for (const Fluid& f : kRoundTripFluids) {
    ASSERT_TRUE(set_up(f));
    for (const Sample& sample : single_phase_samples(f.name)) {
      const Properties v = properties(sample.t, sample.d);
      for (char letter : kLetters) {
        SCOPED_TRACE(std::string(f.name) + " " + sample.label + " " + letter);
        const double value = value_of(letter, v);
        const State r = pressure_flash(letter, v.p, value);
        ASSERT_EQ(r.ierr, 0) << r.herr;
        const double tol = temperature_tolerance(letter, sample.t, sample.d, value);
        EXPECT_LT(relative(r.t, sample.t), tol) << r.t;
        // Near the critical point the density moves with the temperature many times over.
        EXPECT_LT(relative(r.d, sample.d), 200.0 * tol) << r.d;
        EXPECT_EQ(r.dl, r.d);
        EXPECT_EQ(r.dv, r.d);
        // The other two properties are those of the state returned; the given one is
        // matched to the flash's tolerance.
        const Properties back = properties(r.t, r.d);
        for (char other : kLetters) {
          const double returned = value_of(other, Properties{0.0, r.e, r.h, r.s});
          if (other == letter)
            EXPECT_NEAR(value_of(other, back), value, 1e-8 * std::max(1.0, std::abs(value)));
          else
            EXPECT_EQ(value_of(other, back), returned) << other;
        }
      }
    }
  }
}

// States a little and a step beside the saturation line, made from (T, D) so that p and the
// value belong to them exactly, come back on their own side of the line at their temperature
// and density. Below the critical temperature the flash carries the density from the
// saturation state and ends at rounding; a state past the critical temperature keeps the
// temperature iteration's tolerance.
TEST(PressureFlash, StatesBesideSaturationComeBackOnTheirSide) {
  struct Offset {
    double kelvin;
    int kph;
  };
  constexpr Offset kOffsets[] = {{1e-3, 1}, {0.1, 1}, {5.0, 1},  {1e-3, 2},
                                 {0.1, 2},  {5.0, 2}, {40.0, 2}};
  for (const Fluid& f : kRoundTripFluids) {
    ASSERT_TRUE(set_up(f));
    double tc = 0.0, pc = 0.0, dc = 0.0;
    int ierr = 0;
    ErrorText herr;
    CRITICAL_PARAMETERS(kPure.data(), tc, pc, dc, ierr, herr);
    for (const checks::SaturationRow& row : checks::kSaturation) {
      if (std::string_view(row.fluid) != f.name) continue;
      Composition xl{}, xv{};
      double psat = 0.0, dl = 0.0, dv = 0.0;
      SATT(row.T, kPure.data(), 1, psat, dl, dv, xl.data(), xv.data(), ierr, herr);
      ASSERT_EQ(ierr, 0) << herr.message();
      for (const Offset& o : kOffsets) {
        const double t = o.kph == 2 ? row.T + o.kelvin : row.T - o.kelvin;
        const double d = density(t, psat, o.kph);
        const Properties v = properties(t, d);
        for (char letter : kLetters) {
          SCOPED_TRACE(std::string(f.name) + " T =" + g12_5(t) + " kph" + std::to_string(o.kph) +
                       " " + letter);
          const double value = value_of(letter, v);
          const State r = pressure_flash(letter, v.p, value);
          ASSERT_EQ(r.ierr, 0) << r.herr;
          if (o.kph == 2) {
            EXPECT_GT(r.t, row.T) << r.t;
            EXPECT_LT(r.d, dv) << r.d;
          } else {
            EXPECT_LT(r.t, row.T) << r.t;
            EXPECT_GT(r.d, dl) << r.d;
          }
          const double tol =
              t < tc - 1.0 ? 1e-11 : temperature_tolerance(letter, t, d, value);
          EXPECT_LT(relative(r.t, t), tol) << r.t;
          EXPECT_LT(relative(r.d, d), t < tc - 1.0 ? 1e-10 : 200.0 * tol) << r.d;
        }
      }
    }
  }
}

// A TPFLSH state of the range of a fluid of the library and what one pressure-based flash
// makes of its value.
struct RangeState {
  double t = 0.0, p = 0.0, d = 0.0, h = 0.0, s = 0.0;
  int ierr = 0;
};
RangeState tp_flash(double t, double p) {
  RangeState r{t, p};
  double dl = 0.0, dv = 0.0, q = 0.0, e = 0.0, cv = 0.0, cp = 0.0, w = 0.0;
  Composition x{}, y{};
  ErrorText herr;
  TPFLSH(t, p, kPure.data(), r.d, dl, dv, x.data(), y.data(), q, e, r.h, r.s, cv, cp, w, r.ierr,
         herr);
  if (q > 0.0 && q < 1.0) r.ierr = -99999;  // two-phase: no single state to come back to
  return r;
}

// The flash stops once the given value is matched to 1e-8 of itself (absolutely below 1);
// over every grid below that puts T and D within 5e-8 of the state (1e-7 allowed) and never
// outside the range: a state on its edge comes back on it.
void expect_back(const RangeState& state) {
  for (char letter : {'S', 'H'}) {
    SCOPED_TRACE(letter);
    const double value = letter == 'H' ? state.h : state.s;
    const State r = pressure_flash(letter, state.p, value);
    ASSERT_EQ(r.ierr, 0) << r.herr;
    EXPECT_LT(relative(r.t, state.t), 1e-7) << r.t;
    EXPECT_LT(relative(r.d, state.d), 1e-7) << r.d;
    EXPECT_NEAR(value_of(letter, properties(r.t, r.d)), value,
                1.5e-8 * std::max(1.0, std::abs(value)));
  }
}

// Every state that TPFLSH gives inside the range of each fluid of the library comes back
// through PSFLSH and PHFLSH: 8 temperatures from the lower to the upper limit and 8 pressures
// from 1 kPa to the upper limit, corners included. Compression lowers the entropy below that
// of the liquid at 100 kPa; below 100 kPa the enthalpy lies below it; at the highest
// pressures the enthalpy of hot gas lies above that of the dilute gas.
TEST(PressureFlash, EveryStateOfTheRangeComesBack) {
  int states = 0;
  for (const std::string& fluid : setup_test::library_fluid_names()) {
    ASSERT_TRUE(set_up(fluid, "DEF"));
    double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
    MODEL_LIMITS(ModelCode("EOS"), kPure.data(), tmin, tmax, dmax, pmax);
    constexpr int kSteps = 7;
    for (int i = 0; i <= kSteps; ++i) {
      for (int j = 0; j <= kSteps; ++j) {
        const double t = tmin + (tmax - tmin) * i / kSteps;
        const double p = std::pow(pmax, static_cast<double>(j) / kSteps);
        const RangeState state = tp_flash(t, p);
        if (state.ierr != 0) continue;
        SCOPED_TRACE(fluid + " at " + std::to_string(t) + " K, " + std::to_string(p) + " kPa");
        expect_back(state);
        ++states;
      }
    }
  }
  EXPECT_GT(states, 2500);
}

// The compressed liquids that PSFLSH refused with 249, and the bound that stands: an entropy
// below that of the liquid at the lowest temperature of the given pressure (the lower limit,
// or the melting line where that lies higher).
TEST(PressureFlash, CompressedLiquidOfLowEntropy) {
  struct Case {
    const char* fluid;
    double t, p;
  };
  for (const Case& c : {Case{"r113", 243.6, 100000.0}, Case{"r143a", 172.9, 75000.0}}) {
    SCOPED_TRACE(c.fluid);
    ASSERT_TRUE(set_up(c.fluid));
    const RangeState state = tp_flash(c.t, c.p);
    ASSERT_EQ(state.ierr, 0);
    expect_back(state);
    double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0, tm = 0.0;
    MODEL_LIMITS(ModelCode("EOS"), kPure.data(), tmin, tmax, dmax, pmax);
    int ierr = 0;
    ErrorText herr;
    MELTP(c.p, kPure.data(), tm, ierr, herr);
    const double lowest = ierr == 0 ? std::max(tmin, tm) : tmin;
    const double s_lowest = properties(lowest, density(lowest, c.p, 1)).s;
    ASSERT_LT(s_lowest, properties(tmin, density(tmin, 100.0, 1)).s);
    const State below = pressure_flash('S', c.p, s_lowest - 0.5);
    EXPECT_EQ(below.ierr, 249);
    EXPECT_NE(below.herr.find(", min,max =" + g12_5(s_lowest)), std::string::npos) << below.herr;
  }
}

// The published (p, h) and (p, s) of the check tables give their temperature and density; the
// tables carry their own reference state, which the setup takes. Ammonia's table comes from
// another equation and is left out.
TEST(PressureFlash, CheckTableStatesFromPressureAndEnthalpyOrEntropy) {
  for (const Fluid& f : kRoundTripFluids) {
    if (std::string_view(f.name) == "ammonia") continue;
    ASSERT_TRUE(set_up(f));
    for (const checks::SinglePhaseRow& row : checks::kSinglePhase) {
      if (std::string_view(row.fluid) != f.name) continue;
      for (char letter : {'H', 'S'}) {
        SCOPED_TRACE(std::string(f.name) + " " + row.state + " " + letter);
        const State r = pressure_flash(letter, row.p, letter == 'H' ? row.h : row.s);
        ASSERT_EQ(r.ierr, 0) << r.herr;
        EXPECT_LT(relative(r.t, row.T), 1e-7) << r.t;
        EXPECT_LT(relative(r.d, row.rho), 1e-5) << r.d;
        EXPECT_LT(relative(r.cp, row.cp), 1e-5) << r.cp;
        EXPECT_LT(relative(r.w, row.w), 1e-5) << r.w;
      }
    }
  }
}

// Supercritical carbon dioxide on both sides of the critical density, and the phase codes of
// states beyond the critical temperature or pressure.
TEST(PressureFlash, SupercriticalCarbonDioxide) {
  ASSERT_TRUE(set_up("co2", "IIR"));
  const Critical c = critical();
  struct Case {
    double t, d, q;
  };
  const Case cases[] = {
      {310.0, 1.6 * c.d, 999.0},   // above Tc and Pc, liquid-like
      {310.0, 0.7 * c.d, 999.0},   // above Tc and Pc, gas-like
      {400.0, 0.3 * c.d, 999.0},   // far above both
      {290.0, 2.2 * c.d, -998.0},  // compressed liquid above Pc below Tc
  };
  for (const Case& k : cases) {
    const Properties v = properties(k.t, k.d);
    ASSERT_GT(v.p, c.p);
    for (char letter : kLetters) {
      SCOPED_TRACE(std::to_string(k.t) + " K " + std::to_string(k.d) + " mol/L " + letter);
      const State r = pressure_flash(letter, v.p, value_of(letter, v));
      ASSERT_EQ(r.ierr, 0) << r.herr;
      EXPECT_LT(relative(r.t, k.t), temperature_tolerance(letter, k.t, k.d, value_of(letter, v)));
      EXPECT_LT(relative(r.d, k.d), 1e-6);
      EXPECT_EQ(r.q, k.q);
    }
  }
}

// Below the critical pressure the saturation states decide: a subcooled liquid and a
// superheated vapour keep the quality of the given value against the saturated ones; a value
// beyond the ideal gas at Tc is a single phase found without any saturation call.
TEST(PressureFlash, QualityOfSinglePhaseStates) {
  ASSERT_TRUE(set_up("r134a", "IIR"));
  const double p = 500.0;
  struct {
    double t = 0.0, dl = 0.0, dv = 0.0;
  } sat;
  {
    int ierr = 0;
    ErrorText herr;
    Composition xl{}, xv{};
    SATP(p, kPure.data(), 2, sat.t, sat.dl, sat.dv, xl.data(), xv.data(), ierr, herr);
    ASSERT_EQ(ierr, 0);
  }
  const Properties l = properties(sat.t, sat.dl);
  const Properties g = properties(sat.t, sat.dv);
  for (const double t : {sat.t - 30.0, sat.t + 40.0}) {
    const Properties v = properties(t, density(t, p, t < sat.t ? 1 : 2));
    for (char letter : kLetters) {
      SCOPED_TRACE(std::to_string(t) + " K " + letter);
      const State r = pressure_flash(letter, p, value_of(letter, v));
      ASSERT_EQ(r.ierr, 0) << r.herr;
      const double vl = value_of(letter, l), vv = value_of(letter, g);
      EXPECT_NEAR(r.q, (value_of(letter, v) - vl) / (vv - vl), 1e-9);
      EXPECT_TRUE(t < sat.t ? r.q < 0.0 : r.q > 1.0) << r.q;
    }
  }

  // Well above the ideal-gas enthalpy at Tc: vapour code, and no saturation state touched.
  const Critical c = critical();
  double h0 = 0.0;
  ENTHALPY_TDX(c.t, 0.0, kPure.data(), h0);
  *saturation_call_cache = {};
  const State r = pressure_flash('H', p, h0 + 5000.0);
  ASSERT_EQ(r.ierr, 0) << r.herr;
  EXPECT_EQ(r.q, 998.0);
  EXPECT_GT(r.t, c.t);
  EXPECT_EQ(saturation_call_cache->satp_cache_valid, kFalse);
  EXPECT_EQ(saturation_call_cache->satt_cache_valid, kFalse);
}

// Outside the bounds of the given value: error 249 with the critical-point state.
TEST(PressureFlash, ValueOutsideTheBoundsIsError249) {
  ASSERT_TRUE(set_up("r134a", "IIR"));
  double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
  MODEL_LIMITS(ModelCode("EOS"), kPure.data(), tmin, tmax, dmax, pmax);
  // The bounds at 100 kPa: the liquid at the lower limit and the dilute vapour at 1.5 times
  // the upper one.
  const double hmin = properties(tmin, density(tmin, 100.0, 1)).h;
  const double hmax = properties(1.5 * tmax, 1e-6).h;
  const Critical c = critical();
  const Properties at_critical = properties(c.t, c.d);
  struct Case {
    double h;
    const char* shown;
  };
  for (const Case& k : {Case{-1e6, "-0.10000E+07"}, Case{1e6, " 0.10000E+07"}}) {
    SCOPED_TRACE(k.h);
    const State r = pressure_flash('H', 100.0, k.h);
    EXPECT_EQ(r.ierr, 249);
    std::string expected = std::string("[PHFLSH error 249] Input value is outside limits; H =") +
                           k.shown + ", min,max =" + g12_5(hmin) + g12_5(hmax);
    expected.erase(expected.find_last_not_of(' ') + 1);
    EXPECT_EQ(r.herr, expected);
    EXPECT_EQ(r.q, 999.0);
    EXPECT_EQ(r.t, c.t);
    EXPECT_EQ(r.d, c.d);
    EXPECT_EQ(r.dl, c.d);
    EXPECT_EQ(r.dv, c.d);
    EXPECT_EQ(r.e, at_critical.e);
    EXPECT_EQ(r.s, at_critical.s);
  }
}

// The bounds of a fluid are remembered between calls: a new reference state or a new fluid
// must move them, as the message of error 249 shows.
TEST(PressureFlash, BoundsFollowTheReferenceStateAndTheFluid) {
  struct Case {
    const char* fluid;
    const char* reference;  // after the first call; empty for none
  };
  for (const Case& k : {Case{"r134a", "NBP"}, Case{"r134a", "ASH"}, Case{"propane", ""}}) {
    SCOPED_TRACE(std::string(k.fluid) + " " + k.reference);
    ASSERT_TRUE(set_up("r134a", "IIR"));
    EXPECT_EQ(pressure_flash('H', 100.0, 1e6).ierr, 249);
    if (std::string_view(k.reference).empty()) {
      ASSERT_TRUE(set_up(k.fluid, "IIR"));
    } else {
      ModelCode hrf(k.reference);
      int ierr = 0;
      ErrorText herr;
      SETREF(hrf, 1, kPure.data(), 0.0, 0.0, 0.0, 0.0, ierr, herr);
      ASSERT_EQ(ierr, 0) << herr.message();
    }
    double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
    MODEL_LIMITS(ModelCode("EOS"), kPure.data(), tmin, tmax, dmax, pmax);
    const double hmin = properties(tmin, density(tmin, 100.0, 1)).h;
    const double hmax = properties(1.5 * tmax, 1e-6).h;
    const State r = pressure_flash('H', 100.0, 1e6);
    EXPECT_EQ(r.ierr, 249);
    std::string expected = "[PHFLSH error 249] Input value is outside limits; H = 0.10000E+07, "
                           "min,max =" + g12_5(hmin) + g12_5(hmax);
    expected.erase(expected.find_last_not_of(' ') + 1);
    EXPECT_EQ(r.herr, expected);
  }
}

// Above the ideal-gas enthalpy at the critical temperature a state is taken as one phase
// without a saturation call; that enthalpy is remembered per fluid, so a reference state that
// lifts the values must move it too, or a wet vapour would be taken as single phase.
TEST(PressureFlash, SinglePhaseDecisionFollowsTheReferenceState) {
  struct Case {
    const char* first;
    const char* then;
  };
  for (const Case& k : {Case{"NBP", "IIR"}, Case{"ASH", "IIR"}}) {
    SCOPED_TRACE(std::string(k.first) + " then " + k.then);
    ASSERT_TRUE(set_up("r134a", k.first));
    const double p = 1000.0;
    EXPECT_EQ(pressure_flash('H', p, properties(350.0, density(350.0, p, 2)).h).ierr, 0);
    ModelCode hrf(k.then);
    int ierr = 0;
    ErrorText herr;
    SETREF(hrf, 1, kPure.data(), 0.0, 0.0, 0.0, 0.0, ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.message();
    double t = 0.0, dl = 0.0, dv = 0.0;
    Composition xl{}, xv{};
    SATP(p, kPure.data(), 2, t, dl, dv, xl.data(), xv.data(), ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.message();
    for (const double q : {0.5, 0.95}) {
      SCOPED_TRACE(q);
      const double h = (1.0 - q) * properties(t, dl).h + q * properties(t, dv).h;
      const State r = pressure_flash('H', p, h);
      ASSERT_EQ(r.ierr, 0) << r.herr;
      EXPECT_NEAR(r.q, q, 1e-9);
      EXPECT_NEAR(r.t, t, 1e-9 * t);
    }
  }
}

// Below the triple-point pressure of a fluid without a sublimation line the dew point at the
// lowest liquid temperature decides the phase and gives the quality from the values; it is
// remembered after the first call, and a call that finds it remembered returns what a call
// without it does.
TEST(PressureFlash, VapourBelowTheTriplePointPressure) {
  ASSERT_TRUE(set_up("r134a", "IIR"));
  const double p = 0.2;  // kPa; the triple point is at 0.39 kPa
  for (const double t : {180.0, 250.0, 320.0}) {
    const double d = density(t, p, 2);
    const Properties v = properties(t, d);
    for (char letter : kLetters) {
      SCOPED_TRACE(std::string(1, letter) + " at " + std::to_string(t));
      const double value = letter == 'H' ? v.h : letter == 'S' ? v.s : v.e;
      forget_saved_state();
      const State fresh = pressure_flash(letter, p, value);
      const State remembered = pressure_flash(letter, p, value);
      for (const State& r : {fresh, remembered}) {
        EXPECT_EQ(r.ierr, 0) << r.herr;
        EXPECT_NEAR(r.t, t, t * temperature_tolerance(letter, t, d, value));
        EXPECT_GT(r.q, 1.0);  // beyond the dew point
      }
      EXPECT_NEAR(remembered.q, fresh.q, 1e-9 * fresh.q);
    }
  }
}

// Carbon dioxide keeps liquid down the melting line below its 100 kPa limit: an entropy
// between the liquid on the melting line at 244.8 K and the 100 kPa bound is accepted, one
// below the melting-line value is not.
TEST(PressureFlash, EntropyBoundOnTheMeltingLine) {
  ASSERT_TRUE(set_up("co2", "IIR"));
  double pm = 0.0;
  int ierr = 0;
  ErrorText herr;
  MELTING_PRESSURE_MIXTURE(244.8, kPure.data(), pm, ierr, herr);
  ASSERT_EQ(ierr, 0);
  const double sm = properties(244.8, density(244.8, pm, 1)).s;
  double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
  MODEL_LIMITS(ModelCode("EOS"), kPure.data(), tmin, tmax, dmax, pmax);
  ASSERT_LT(sm, properties(tmin, density(tmin, 100.0, 1)).s);

  const State inside = pressure_flash('S', pm, sm + 0.01);
  EXPECT_EQ(inside.ierr, 0) << inside.herr;
  EXPECT_NEAR(inside.t, 244.8, 0.1);
  EXPECT_NEAR(properties(inside.t, inside.d).s, sm + 0.01, 1e-7);

  const State below = pressure_flash('S', pm, sm - 0.5);
  EXPECT_EQ(below.ierr, 249);
  EXPECT_NE(below.herr.find(", min,max =" + g12_5(sm)), std::string::npos) << below.herr;
}

// A pressure beyond the range check's error limit ends with its code and message and the
// critical-point state; a state found outside the limits keeps its results with the check's
// status.
TEST(PressureFlash, RangeChecks) {
  ASSERT_TRUE(set_up("r134a", "IIR"));
  const Critical c = critical();
  double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
  int status = 0;
  ErrorText limits;
  CHECK_LIMITS(ModelCode("EOS"), -1.0, 0.0, 1e6, kPure.data(), tmin, tmax, dmax, pmax, status,
               limits);
  ASSERT_EQ(status, 4);
  const State high = pressure_flash('S', 1e6, 100.0);
  EXPECT_EQ(high.ierr, 4);
  EXPECT_EQ(high.herr, "[PSFLSH error   4] " + std::string(limits.message()));
  EXPECT_EQ(high.q, 999.0);
  EXPECT_EQ(high.t, c.t);
  EXPECT_EQ(high.d, c.d);

  // 500 K lies above the upper temperature limit of 455 K, below the bound at 1.5 times it.
  const double d = density(500.0, 100.0, 2);
  const State hot = pressure_flash('H', 100.0, properties(500.0, d).h);
  CHECK_LIMITS(ModelCode("EOS"), hot.t, hot.d, 100.0, kPure.data(), tmin, tmax, dmax, pmax,
               status, limits);
  ASSERT_NE(status, 0);
  EXPECT_EQ(hot.ierr, status);
  EXPECT_EQ(hot.herr, "[PHFLSH error" + fortran::i3(status) + "]; " +
                          std::string(limits.message()));
  EXPECT_LT(relative(hot.t, 500.0), 1e-8);
  EXPECT_EQ(hot.q, 998.0);
}

// A limit table that leaves no liquid at 100 kPa anywhere up to the upper limit: the search
// for the lowest liquid stops there with error 243 instead of walking on.
TEST(PressureFlash, SearchForTheLowestLiquidIsBounded) {
  ASSERT_TRUE(set_up("r134a", "IIR"));
  // The density solver finds no liquid at 2 K, and 4 K is made the upper limit.
  component_constants.tmeos[1] = 2.0;
  component_constants.txeos[1] = 4.0;
  const Critical c = critical();
  const State r = pressure_flash('H', 500.0, 30000.0);
  EXPECT_EQ(r.ierr, 243);
  EXPECT_EQ(r.herr,
            "[PHFLSH error 243] no liquid state at 100 kPa up to the upper temperature limit; "
            "Tmax =  4.0000 K");
  EXPECT_EQ(r.q, 999.0);
  EXPECT_EQ(r.t, c.t);
  EXPECT_EQ(r.d, c.d);
  setup_cache.saved_file_names.fill(PathText("NUL"));  // the next setup reads the file again
}

// Far below the triple-point pressure the vapour over ice is colder than the lowest liquid:
// an enthalpy below that saturated vapour is solid or solid-vapour.
TEST(PressureFlash, SolidStateIsError250) {
  ASSERT_TRUE(set_up("water", "NBP"));
  const double p = 0.01;  // kPa; the triple point is at 0.6117 kPa
  const saturation_test::Saturation ice = saturation_test::satp(p, 4);
  ASSERT_EQ(ice.ierr, 0) << ice.herr;
  ASSERT_LT(ice.t, lowest_temperature());
  const State r = pressure_flash('H', p, properties(ice.t, ice.dv).h - 2000.0);
  EXPECT_EQ(r.ierr, 250);
  EXPECT_EQ(r.herr, "[PHFLSH error 250]; input state is solid or two-phase solid-vapor");
  EXPECT_EQ(r.q, 999.0);
}

// At the triple-point pressure the two-phase states lie on the lowest liquid temperature:
// a dew temperature that rounds a few units in the last place below it is no solid.
TEST(PressureFlash, TwoPhaseStatesAtTheTriplePointPressureAreNotSolid) {
  for (const char* fluid : {"co2", "propane", "r134a", "nitrogen"}) {
    ASSERT_TRUE(set_up(fluid, "DEF"));
    const double tmin = lowest_temperature();
    const saturation_test::Saturation low = saturation_test::satt(tmin, 1);
    ASSERT_EQ(low.ierr, 0) << low.herr;
    const Properties liquid = properties(tmin, low.dl), vapour = properties(tmin, low.dv);
    for (int ulps = 0; ulps <= 6; ++ulps) {
      const double p = low.p * (1.0 + ulps * 2.2e-16);
      for (char letter : {'H', 'S'}) {
        for (const double q : {0.25, 0.5, 0.75}) {
          SCOPED_TRACE(std::string(fluid) + " " + letter + " q " + std::to_string(q) +
                       " ulps " + std::to_string(ulps));
          const double value = (1.0 - q) * value_of(letter, liquid) + q * value_of(letter, vapour);
          const State r = pressure_flash(letter, p, value);
          EXPECT_EQ(r.ierr, 0) << r.herr;
          EXPECT_NEAR(r.t, tmin, 1e-9 * tmin);
          EXPECT_NEAR(r.q, q, 1e-6);
        }
      }
    }
  }
}

// The entries for a known phase: the single-phase core from a start temperature, and the
// two-phase core between the saturated states of a pure fluid.
TEST(PressureFlash, SingleAndTwoPhaseEntries) {
  ASSERT_TRUE(set_up("propane", "NBP"));
  using SingleEntry = void (*)(double, double, const double*, int, double&, double&, int&,
                               ErrorText&);
  using TwoPhaseEntry = void (*)(double, double, const double*, int, double&, double&, double&,
                                 double&, double*, double*, double&, double&, double&, double*,
                                 double*, double&, int&, ErrorText&);
  struct Entry {
    char letter;
    SingleEntry single;
    TwoPhaseEntry two_phase;
  };
  const Entry entries[] = {{'H', PHFL1, PHFL2}, {'S', PSFL1, PSFL2}, {'E', PEFL1, PEFL2}};

  const double t_liquid = 250.0, p = 1500.0;
  const double d_liquid = density(t_liquid, p, 1);
  const Properties liquid = properties(t_liquid, d_liquid);
  const State wet = tq_flash(260.0, 0.35);
  ASSERT_EQ(wet.ierr, 0) << wet.herr;
  const double wet_value[] = {wet.h, wet.s, wet.e};
  for (std::size_t k = 0; k < 3; ++k) {
    const Entry& entry = entries[k];
    SCOPED_TRACE(entry.letter);
    double t = 240.0, d = 0.0;
    int ierr = -1;
    ErrorText herr;
    entry.single(p, value_of(entry.letter, liquid), kPure.data(), 1, t, d, ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.message();
    EXPECT_LT(relative(t, t_liquid), 1e-8);
    EXPECT_LT(relative(d, d_liquid), 1e-8);

    double tbub = 0.0, tdew = 0.0, dlbub = 0.0, dvdew = 0.0, dl = 0.0, dv = 0.0, q = 0.0;
    Composition ybub{}, xdew{}, x{}, y{};
    entry.two_phase(wet.p, wet_value[k], kPure.data(), 0, tbub, tdew, dlbub, dvdew, ybub.data(),
                    xdew.data(), t, dl, dv, x.data(), y.data(), q, ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.message();
    EXPECT_LT(relative(t, 260.0), 1e-8);
    EXPECT_NEAR(q, 0.35, 1e-8);
    EXPECT_LT(relative(dl, wet.dl), 1e-8);
    EXPECT_LT(relative(dv, wet.dv), 1e-8);
  }
}

// The temperature of a two-phase state at given pressure and quality by the secant over the
// saturation pressures: at q = 0 the bubble temperature; with a given enthalpy the quality
// follows by the lever rule.
TEST(PressureFlash, TemperatureAtPressureAndQuality) {
  ASSERT_TRUE(set_up("r134a", "IIR"));
  const double p = 800.0;
  const State sat = pq_flash(p, 0.0);
  ASSERT_EQ(sat.ierr, 0) << sat.herr;
  // 1e-5 kPa on a slope of about 25 kPa/K.
  double t = sat.t - 3.0, q = 0.0, dl = 0.0, dv = 0.0;
  TEMPERATURE_AT_PRESSURE_QUALITY(t, p, q, 0.0, 'Q', dl, dv);
  EXPECT_NEAR(t, sat.t, 1e-6);
  EXPECT_EQ(q, 0.0);
  EXPECT_LT(relative(dl, sat.dl), 1e-6);

  const State wet = pq_flash(p, 0.4);
  ASSERT_EQ(wet.ierr, 0) << wet.herr;
  t = sat.t + 2.0;
  TEMPERATURE_AT_PRESSURE_QUALITY(t, p, q, wet.h, 'H', dl, dv);
  EXPECT_NEAR(t, sat.t, 1e-6);
  EXPECT_NEAR(q, 0.4, 1e-6);
  EXPECT_LT(relative(dv, wet.dv), 1e-6);
}

// Mixtures: a critical point that is not known ends with error 240 and the estimate's text, a
// failed dew point with error 242 and the saturation routine's text.
class PressureFlashMixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(set_up_mixture("r134a", "propane")); }
  static constexpr Composition kBlend = {0.4, 0.6};
};

TEST_F(PressureFlashMixture, UnknownCriticalPointIsError240) {
  StandIn critical(mixture_models().critical_point, &no_critical_point);
  const State r = pressure_flash('H', 500.0, 20000.0, kBlend);
  EXPECT_EQ(r.ierr, 240);
  EXPECT_EQ(r.herr, "[PHFLSH error 240] [CRTHMX error 1] no critical point for this mixture");
  EXPECT_EQ(r.q, 999.0);
  EXPECT_EQ(r.t, 100.0);  // the estimate's temperature of 0, replaced
  EXPECT_EQ(r.d, 0.0);
}

// A bubble/dew solver that fails: SATP finds the missing points by its own iteration, and the
// flash the state that it finds with the solver, a vapour and a two-phase state.
TEST_F(PressureFlashMixture, FailedSolverIsCoveredBySatp) {
  using Solver = decltype(mixture_saturation_services().bubble_dew_point);
  const State wet = pq_flash(700.0, 0.5, 1, kBlend);
  ASSERT_EQ(wet.ierr, 0) << wet.herr;
  struct Case {
    const char* what;
    Solver solver;
    double p, h;
  };
  const Case cases[] = {{"no points, vapour", &solver_fails, 500.0, 25000.0},
                        {"no points, two phases", &solver_fails, 700.0, wet.h},
                        {"no bubble point, two phases", &bubble_point_fails, 700.0, wet.h}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    *saturation_call_cache = {};
    const State expected = pressure_flash('H', c.p, c.h, kBlend);
    ASSERT_EQ(expected.ierr, 0) << expected.herr;
    *saturation_call_cache = {};
    StandIn solver(mixture_saturation_services().bubble_dew_point, c.solver);
    const State r = pressure_flash('H', c.p, c.h, kBlend);
    ASSERT_EQ(r.ierr, 0) << r.herr;
    EXPECT_LT(relative(r.t, expected.t), 1e-7);
    EXPECT_LT(relative(r.d, expected.d), 1e-6);
    EXPECT_NEAR(r.q, expected.q, 1e-6);
  }
}

}  // namespace
}  // namespace vapron
