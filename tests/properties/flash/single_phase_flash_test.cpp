// The single-phase flash iteration: every input pair back to the (T, D) it was made from, the
// start and bound rules, the convergence rule and the messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/fortran_format.h"
#include "properties/api.h"
#include "properties/eos/mixture_models.h"
#include "properties/flash/flash_support.h"
#include "properties/storage.h"
#include "tests/fluids/check_values.h"
#include "tests/properties/flash/pressure_quality_support.h"

namespace vapron::flash_test {
namespace {

// The property of a code letter, the pressure included.
double code_value(char letter, const Properties& v) {
  return letter == 'P' ? v.p : value_of(letter, v);
}

struct Flash {
  double t = 0.0, p = 0.0, d = 0.0;
  int ierr = -12345;
  std::string herr;
};

using Routine = decltype(&SINGLE_PHASE_FLASH);

Flash flash(double a, double b, int kph, std::string_view code, double dmin = 0.0,
            double dmax = 0.0, double t_start = 0.0, Routine routine = SINGLE_PHASE_FLASH,
            const Composition& z = kPure) {
  Flash f;
  f.t = t_start;
  ErrorText herr("stale");
  routine(a, b, z.data(), kph, FixedText<2>(code), dmin, dmax, f.t, f.p, f.d, f.ierr, herr);
  f.herr = std::string(herr.message());
  return f;
}

// ---- round trips -----------------------------------------------------------------------------

// Density bounds of a T-first pair as the temperature-based flashes set them: the vapour up
// to its saturated density, the liquid from its saturated density up, the whole range of the
// equation above the critical temperature; an enthalpy or energy that has a minimum inside the
// range is bounded on the side of the state.
struct Bounds {
  double lo = 0.0, hi = 0.0;
};
Bounds density_bounds(char letter, double t, double d, const Critical& c) {
  double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
  MODEL_LIMITS(ModelCode("EOS"), kPure.data(), tmin, tmax, dmax, pmax);
  Bounds b{1e-4, dmax};
  if (t < c.t) {
    double psat = 0.0, dl = 0.0, dv = 0.0;
    Composition xl{}, xv{};
    int ierr = 0;
    ErrorText herr;
    SATT(t, kPure.data(), d < c.d ? 2 : 1, psat, dl, dv, xl.data(), xv.data(), ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.message();
    if (d < c.d)
      b.hi = dv;
    else
      b.lo = dl;
  }
  if (letter == 'H' || letter == 'E') {
    double dext = 0.0, fext = 0.0;
    int ierr = 0;
    ISOTHERM_EXTREMUM_SEARCH(b.lo, b.hi, 29, false, kPure.data(), t, 0.0, 0.0, letter, dext,
                             fext, ierr);
    (d < dext ? b.hi : b.lo) = dext;
  }
  return b;
}

// First derivatives of P, h, s and e along T (at constant D) and along D (at constant T), by
// central differences.
struct Slopes {
  Properties along_t, along_d;
};
Slopes slopes(double t, double d) {
  const double ht = 1e-5 * t, hd = 1e-5 * d;
  const Properties tp = properties(t + ht, d), tm = properties(t - ht, d);
  const Properties dp = properties(t, d + hd), dm = properties(t, d - hd);
  auto diff = [](const Properties& a, const Properties& b, double h) {
    return Properties{(a.p - b.p) / h, (a.e - b.e) / h, (a.h - b.h) / h, (a.s - b.s) / h};
  };
  return {diff(tp, tm, 2.0 * ht), diff(dp, dm, 2.0 * hd)};
}

// How far the returned state may lie from the true one when each given property is met only
// to the tolerance of the iteration that matches it: 1e-8 of the value (1 below a magnitude
// of 1) for the iterated property and the inner entropy solve, 1e-10 for the pressure of the
// density solver, exact for a given temperature or density. The linearised pair of conditions
// turns those into errors of T and D, and they into an error of P.
struct Allowance {
  double t = 0.0, p = 0.0, d = 0.0;
};
Allowance allowance(std::string_view code, double t, double d, const Properties& v) {
  const Slopes g = slopes(t, d);
  const bool pd = code == "PD";
  const char first = pd ? 'D' : code[0];
  const char second = pd ? 'P' : code[1];
  auto scale = [](double value) { return std::max(std::abs(value), 1.0); };
  double f_t = 0.0, f_d = 0.0, tol_f = 0.0;
  if (first == 'T') {
    f_t = 1.0;
  } else if (first == 'D') {
    f_d = 1.0;
  } else {
    f_t = code_value(first, g.along_t);
    f_d = code_value(first, g.along_d);
    tol_f = first == 'P' ? 1e-10 * v.p : 1e-8 * scale(v.s);
  }
  // Newton's last step leaves the temperature at density far inside its own tolerance.
  const double tol_g = first == 'D' ? 0.0 : 1e-8 * scale(code_value(second, v));
  const double g_t = code_value(second, g.along_t), g_d = code_value(second, g.along_d);
  const double det = std::abs(f_t * g_d - f_d * g_t);
  const double dt = (std::abs(g_d) * tol_f + std::abs(f_d) * tol_g) / det;
  const double dd = (std::abs(g_t) * tol_f + std::abs(f_t) * tol_g) / det;
  const double dp = std::abs(g.along_t.p) * dt + std::abs(g.along_d.p) * dd;
  // Twice the linear estimate, and never tighter than 1e-8.
  return {1e-8 * t + 2.0 * dt, 1e-8 * v.p + 2.0 * dp, 1e-8 * d + 2.0 * dd};
}

// The saturation temperature at p on the side of density d, where the pressure-based flashes
// start a subcritical single-phase state; 0 (the critical temperature) above Pc and where
// there is no saturation state (below the triple-point pressure).
double start_temperature(double p, double d, const Critical& c) {
  if (p >= c.p) return 0.0;
  double t = 0.0, dl = 0.0, dv = 0.0;
  Composition xl{}, xv{};
  int ierr = 0;
  ErrorText herr;
  SATP(p, kPure.data(), d < c.d ? 2 : 1, t, dl, dv, xl.data(), xv.data(), ierr, herr);
  return ierr == 0 ? t : 0.0;
}

// Every code from the properties at the (T, D) of each single-phase check row: the state comes
// back to 1e-8 in T, P and D, or as close as the tolerance of the matched property allows, and
// the matched property meets that tolerance. The nested variant, whose rules differ only on
// paths that these states do not take, does the same.
class EveryCode : public ::testing::TestWithParam<Routine> {};

TEST_P(EveryCode, RecoversTheStateItWasMadeFrom) {
  const Routine routine = GetParam();
  static constexpr std::string_view kFluids[] = {"r134a", "co2", "water", "nitrogen"};
  static constexpr std::string_view kCodes[] = {"TH", "TS", "TE", "PH", "PS", "PE", "DH",
                                                "DS", "DE", "DP", "PD", "SH", "SE"};
  for (std::string_view fluid : kFluids) {
    if (!set_up(fluid, "DEF")) continue;
    const Critical c = critical();
    double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
    MODEL_LIMITS(ModelCode("EOS"), kPure.data(), tmin, tmax, dmax, pmax);
    for (const checks::SinglePhaseRow& row : checks::kSinglePhase) {
      if (row.fluid != fluid) continue;
      const Properties v = properties(row.T, row.rho);
            const int side = row.rho < c.d ? 2 : 1;
      for (std::string_view code : kCodes) {
        SCOPED_TRACE(std::string(fluid) + " " + row.state + " " + std::string(code));
        const char first = code[0];
        const double given = code_value(code[1], v);
        Flash f;
        const Bounds range = density_bounds(code[1], row.T, row.rho, c);
        if (code == "PD") {
          f = flash(v.p, row.rho, 0, code, 0.0, 0.0, 0.0, routine);
        } else if (first == 'T') {
          f = flash(row.T, given, 0, code, range.lo, range.hi, 0.0, routine);
        } else if (first == 'P') {
          f = flash(v.p, given, side, code, 0.0, 0.0, start_temperature(v.p, row.rho, c),
                    routine);
        } else if (first == 'D') {
          f = flash(row.rho, given, 0, code, 0.0, 0.0, 0.0, routine);
        } else {
          f = flash(v.s, given, 0, code, 1e-4, dmax, 0.0, routine);
        }
        ASSERT_EQ(f.ierr, 0) << f.herr;
        EXPECT_EQ(f.herr, "");
        if (code != "PD" && first != 'D') {
          const double matched = code_value(code[1], properties(f.t, f.d));
          EXPECT_LT(std::abs(given - matched) / std::max(std::abs(given), 1.0), 1e-8);
        }
        const Allowance a = allowance(code, row.T, row.rho, v);
        EXPECT_NEAR(f.t, row.T, a.t);
        EXPECT_NEAR(f.p, v.p, a.p);
        EXPECT_NEAR(f.d, row.rho, a.d);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SinglePhaseFlash, EveryCode,
                         ::testing::Values(SINGLE_PHASE_FLASH, SINGLE_PHASE_FLASH_INNER),
                         [](const auto& param_info) {
                           return param_info.param == SINGLE_PHASE_FLASH ? "Outer" : "Inner";
                         });

// ---- starts and bounds -----------------------------------------------------------------------

// A P-first call without a start temperature (0 or less) takes the path of a call that starts
// at the critical temperature.
TEST(SinglePhaseFlash, PressureFirstWithoutStartBeginsAtTheCriticalTemperature) {
  ASSERT_TRUE(set_up("co2", "DEF"));
  const Critical c = critical();
  struct Point {
    double t, d;
  };
  // Check-table states above Pc, below and above Dc.
  for (const Point pt : {Point{364.95384, 5.251513369}, Point{319.33461, 16.5227158}}) {
    const double t = pt.t;
    const Properties v = properties(t, pt.d);
    const Flash at_tc = flash(v.p, v.h, 1, "PH", 0.0, 0.0, c.t);
    for (const double start : {0.0, -5.0}) {
      SCOPED_TRACE(start);
      const Flash f = flash(v.p, v.h, 1, "PH", 0.0, 0.0, start);
      ASSERT_EQ(f.ierr, 0) << f.herr;
      EXPECT_EQ(f.t, at_tc.t);
      EXPECT_EQ(f.d, at_tc.d);
      EXPECT_NEAR(f.t, t, 1e-8 * t);
    }
  }
}

// A T-first call evaluates the lower bound first and stops there when it already meets the
// tolerance; with equal bounds the iteration cannot move and fails after its 200 steps.
TEST(SinglePhaseFlash, TemperatureFirstBoundsAreTheFirstIterates) {
  ASSERT_TRUE(set_up("nitrogen", "DEF"));
  const double t = 151.4304, lo = 6.009528288;
  const Properties v = properties(t, lo);
  const Flash first = flash(t, v.h, 0, "TH", lo, 2.0 * lo);
  ASSERT_EQ(first.ierr, 0) << first.herr;
  EXPECT_EQ(first.t, t);
  EXPECT_EQ(first.d, lo);
  EXPECT_EQ(first.p, v.p);

  const double given = v.h + 1.0;
  const Flash stuck = flash(t, given, 0, "TH", lo, lo);
  EXPECT_EQ(stuck.ierr, 248);
  EXPECT_EQ(stuck.d, lo);
  EXPECT_EQ(stuck.herr,
            "[THFLSH error 248] single-phase iteration did not converge, D, deltaD =  6.0095"
            "      1.0000 mol/L.");
}

// The residual is measured against the given value when its magnitude exceeds 1 and
// absolutely otherwise: the call returns the lower bound itself when that meets the
// tolerance, and a density found by iteration otherwise.
TEST(SinglePhaseFlash, ResidualIsRelativeAboveOneAndAbsoluteBelow) {
  ASSERT_TRUE(set_up("nitrogen", "NBP"));
  // The saturated liquid at the normal boiling point carries h = 0 on this reference; near it
  // the given value is below 1 in magnitude.
  double psat = 0.0, dl = 0.0, dv = 0.0;
  Composition xl{}, xv{};
  int ierr = 0;
  ErrorText herr;
  const double tnbp = 77.355;
  SATT(tnbp, kPure.data(), 1, psat, dl, dv, xl.data(), xv.data(), ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.message();
  const double h_small = properties(tnbp, dl).h;
  ASSERT_LT(std::abs(h_small), 0.01);
  const double t_large = 151.4304, d_large = 6.009528288;
  const double h_large = properties(t_large, d_large).h;
  ASSERT_GT(std::abs(h_large), 1000.0);

  struct Case {
    const char* what;
    double t, d, h, offset;
    bool converged;
  };
  const Case cases[] = {
      {"small value, 7e-9 absolute", tnbp, dl, h_small, 7e-9, true},
      {"small value, 1.5e-8 absolute", tnbp, dl, h_small, 1.5e-8, false},
      {"large value, 0.7e-8 relative", t_large, d_large, h_large, 0.7e-8 * std::abs(h_large),
       true},
      {"large value, 1.3e-8 relative", t_large, d_large, h_large, 1.3e-8 * std::abs(h_large),
       false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Flash f = flash(k.t, k.h + k.offset, 0, "TH", k.d, 1.02 * k.d);
    ASSERT_EQ(f.ierr, 0) << f.herr;
    if (k.converged)
      EXPECT_EQ(f.d, k.d);
    else
      EXPECT_NE(f.d, k.d);
  }
}

// Reversed bounds put the second iterate below 0.98 times the lower bound at once; a secant
// proposal beyond 1e5 mol/L from there ends the call at that step (the message still shows
// the second bound).
TEST(SinglePhaseFlash, TemperatureFirstProposalFarOutsideTheBoundsEndsTheCall) {
  ASSERT_TRUE(set_up("nitrogen", "DEF"));
  const double t = 189.288, lo = 2e-4, hi = 1e-4;
  const double h_lo = properties(t, lo).h, h_hi = properties(t, hi).h;
  // Nearly linear in D here: aim the secant at 1e6 mol/L.
  const double given = h_hi + (h_lo - h_hi) / (lo - hi) * (1e6 - hi);
  const Flash f = flash(t, given, 0, "TH", lo, hi);
  EXPECT_EQ(f.ierr, 248);
  EXPECT_EQ(f.herr,
            "[THFLSH error 248] single-phase iteration did not converge, D, deltaD =" +
                fortran::g12_5(hi) + fortran::g12_5(given - h_hi) + " mol/L.");
}

// An unreachable entropy (argon's ideal-gas cp is constant, so s grows only as ln T) drives
// the temperature up by the 25 % step limit, from the first step on. After 200 iterations the
// message shows the last proposal and T the last temperature tried, which tell the path:
// SINGLE_PHASE_FLASH takes a first step of at most 1 K from its start (the critical
// temperature for a start of 0) and, at a subcritical pressure, restarts from the saturation
// temperature at iteration 80; the nested variant does neither.
TEST(SinglePhaseFlash, UnreachableEntropyShowsTheStepRulesInTheMessage) {
  ASSERT_TRUE(set_up("argon", "DEF"));
  const Critical c = critical();
  const double s = 1e6;
  double tsat = 0.0, dl = 0.0, dv = 0.0;
  Composition xl{}, xv{};
  int ierr = 0;
  ErrorText herr;
  SATP(500.0, kPure.data(), 2, tsat, dl, dv, xl.data(), xv.data(), ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.message();

  struct Case {
    const char* what;
    Routine routine;
    double p, start;
    double t_from;  // temperature from which 25 % steps lead to iteration 200
    int steps;      // number of those steps
  };
  const Case cases[] = {
      {"restart at 80", SINGLE_PHASE_FLASH, 500.0, 300.0, tsat, 120},
      {"above Pc, first step 1 K from Tc", SINGLE_PHASE_FLASH, 10000.0, 0.0, c.t + 1.0, 198},
      {"nested, no restart", SINGLE_PHASE_FLASH_INNER, 500.0, 300.0, 300.0, 199},
      {"nested, first step not limited", SINGLE_PHASE_FLASH_INNER, 10000.0, 0.0, c.t, 199},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    double t_last = k.t_from;
    for (int i = 0; i < k.steps; ++i) t_last *= 1.25;
    double d_last = 0.0, s_last = 0.0;
    TPRHO(t_last, k.p, kPure.data(), 2, 0, d_last, ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.message();
    ENTROPY_TDX(t_last, d_last, kPure.data(), s_last);

    const Flash f = flash(k.p, s, 2, "PS", 0.0, 0.0, k.start, k.routine);
    EXPECT_EQ(f.ierr, 248);
    EXPECT_EQ(f.herr,
              "[PSFLSH error 248] single-phase iteration did not converge, T, deltaT =" +
                  fortran::g12_5(1.25 * t_last) + fortran::g12_5(s - s_last) + " K.");
    EXPECT_DOUBLE_EQ(f.t, t_last);
  }
}

// ---- temperature at density --------------------------------------------------------------------

TEST(TemperatureAtDensity, PressureBelow1e14IsAnIdealGas) {
  ASSERT_TRUE(set_up("nitrogen", "DEF"));
  double r = 0.0;
  MIXTURE_GAS_CONSTANT(kPure.data(), r);
  const double p = 5e-15, d = 2e-18;
  for (const Flash& f : {flash(d, p, 0, "DP"), flash(p, d, 0, "PD")}) {
    ASSERT_EQ(f.ierr, 0) << f.herr;
    EXPECT_DOUBLE_EQ(f.t, p / (r * d));
    EXPECT_EQ(f.p, p);
    EXPECT_EQ(f.d, d);
  }
}

// A pressure at zero density has no temperature: an error, not an infinite T.
TEST(TemperatureAtDensity, PressureAtZeroDensityIsRefused) {
  ASSERT_TRUE(set_up("nitrogen", "DEF"));
  for (const double p : {5e-15, 100.0}) {
    SCOPED_TRACE(p);
    const Flash f = flash(0.0, p, 0, "DP");
    EXPECT_EQ(f.ierr, 2);
    EXPECT_EQ(f.t, 0.0);
    EXPECT_EQ(f.herr, "[DPFL1 error 2] density must be positive for a pressure input");
  }
}

// Above 100 Pc the Newton iteration starts at 2 Tc; the state comes back all the same.
TEST(TemperatureAtDensity, PressureAboveHundredTimesCriticalComesBack) {
  ASSERT_TRUE(set_up("nitrogen", "DEF"));
  const Critical c = critical();
  const double t = 900.0, d = 28.0;
  const double p = properties(t, d).p;
  ASSERT_GT(p, 100.0 * c.p);
  const Flash f = flash(d, p, 0, "DP");
  ASSERT_EQ(f.ierr, 0) << f.herr;
  EXPECT_NEAR(f.t, t, 1e-8 * t);
  EXPECT_NEAR(f.p, p, 1e-8 * p);
}

// An energy below any the density can reach keeps sending the Newton step below 0 K, where it
// is replaced by Tc/2: no convergence in 30 steps, T = 0 and the message with the last guess.
TEST(TemperatureAtDensity, NoConvergenceReturnsZeroTemperature) {
  ASSERT_TRUE(set_up("nitrogen", "DEF"));
  double t = 50.0, p = 0.0;
  int ierr = 0;
  ErrorText herr;
  TEMPERATURE_AT_DENSITY(1.0, -1e7, kPure.data(), FixedText<2>("DE"), t, p, ierr, herr);
  EXPECT_EQ(ierr, 203);
  EXPECT_EQ(t, 0.0);
  EXPECT_EQ(herr.message(),
            "[DEFL1 error 203] iteration has not converged for rho =  1.0000 mol/L, "
            "T (last guess) =   63.096 K, x (mol frac) = 1.00000");
}

// The critical point of a mixture comes from the mixture model; when it fails the call ends
// with error 200 and its message.
TEST(TemperatureAtDensity, UnknownCriticalPointIsError200) {
  ASSERT_TRUE(set_up_mixture("nitrogen", "argon"));
  const StandIn critical_point(
      mixture_models().critical_point, +[](const double*, double& tc, double& pc, double& dc,
                                         int& ierr, ErrorText& herr) {
        tc = pc = dc = 0.0;
        ierr = 1;
        herr.assign("[CRTHMX error 1] critical point iteration did not converge");
      });
  const Composition z = {0.5, 0.5};
  const Flash f = flash(10.0, 5000.0, 0, "DH", 0.0, 0.0, 0.0, SINGLE_PHASE_FLASH, z);
  EXPECT_EQ(f.ierr, 200);
  EXPECT_EQ(f.herr,
            "[TPRHO error 200] [CRTHMX error 1] critical point iteration did not converge");
}

// ---- messages ----------------------------------------------------------------------------------

// The density solver refuses a phase flag of 0 below the critical point, on the first
// iterate and again at 300 K.
TEST(SinglePhaseFlash, DensityFailureIsError247WithTheSolversMessage) {
  ASSERT_TRUE(set_up("r134a", "DEF"));
  const Flash f = flash(500.0, 20000.0, 0, "PH", 0.0, 0.0, 250.0);
  EXPECT_EQ(f.ierr, 247);
  EXPECT_EQ(f.t, 300.0);
  EXPECT_EQ(f.herr,
            "[PHFLSH error 247] density iteration for single-phase state did not converge:  "
            "[TPRHO error 201] illegal input to TPRHO (kph <= 0); use TPFLSH instead");
}

TEST(SinglePhaseFlash, CodesOutsideThePairsAreRefused) {
  ASSERT_TRUE(set_up("nitrogen", "DEF"));
  struct Case {
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {"XH", "[XHFLSH error 1] illegal input code"},
      {"TP", "[TPFLSH error 1] illegal input code"},
      {"PQ", "[PQFLSH error 1] illegal input code"},
      {"DQ", "[DQFL1 error 1] illegal input code"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.code);
    const Flash f = flash(10.0, 300.0, 2, k.code, 1.0, 2.0, 100.0);
    EXPECT_EQ(f.ierr, 1);
    EXPECT_EQ(f.herr, k.message);
  }
}

}  // namespace
}  // namespace vapron::flash_test
