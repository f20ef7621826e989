// TPRHO: the densities of the check tables, round trips through the pressure on both branches
// and above the critical point, the low- and illegal-pressure rules, the phase choice, the
// errors with their texts, and the Peng-Robinson hand-off.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "properties/api.h"
#include "properties/eos/densities_at_temperature.h"
#include "properties/eos/mixture_models.h"
#include "properties/saturation/saturation_support.h"
#include "properties/saturation/saturation_cache.h"
#include "properties/storage.h"
#include "tests/fluids/check_values.h"
#include "tests/properties/eos/fluid_setup.h"

namespace vapron {
namespace {

using namespace eos_test;

struct Solution {
  double d = 0.0;
  int ierr = 0;
  std::string herr;  // up to the NUL
};

Solution tprho(double t, double p, int kph, int kguess = 0, double d = 0.0,
               const double* x = kPure.data()) {
  Solution s;
  s.d = d;
  ErrorText herr("not blank");
  TPRHO(t, p, x, kph, kguess, s.d, s.ierr, herr);
  s.herr = std::string(herr.message());
  return s;
}

double pressure(double t, double d) {
  double p = 0.0;
  PRESSURE_TDX(t, d, kPure.data(), p);
  return p;
}
double dp_drho(double t, double d) {
  double v = 0.0;
  DP_DRHO_TDX(t, d, kPure.data(), v);
  return v;
}

// Liquid rows with the liquid flag, all others (vapour, dilute gas and the supercritical
// states, where the flag does not choose) with the vapour flag.
TEST(DensitySolver, ReproducesTheCheckTableDensities) {
  std::string current;
  bool ready = false;
  double worst = 0.0, worst_inconsistent = 0.0;
  for (const checks::SinglePhaseRow& row : checks::kSinglePhase) {
    SCOPED_TRACE(std::string(row.fluid) + " " + row.state);
    if (current != row.fluid) {
      current = row.fluid;
      ready = set_up_fluids({current});
    }
    if (!ready) continue;
    const std::string_view state = row.state;
    const Solution s = tprho(row.T, row.p, state == "liquid" ? 1 : 2);
    ASSERT_EQ(s.ierr, 0) << s.herr;
    // What the table's 10 digits and its own density solve allow, through dP/dD: the tabled
    // pressure and density each carry 5e-10 rounding, and the tables' supercritical solves
    // agree with their pressures to 2e-9 (1e-8 for r14, r116, r142b); ammonia's tables come
    // from the 2020 equation, our file holds the 1993 one.
    const double p_over_slope = row.p / dp_drho(row.T, row.rho);
    double table = 2e-9;
    if ((current == "r14" || current == "r116" || current == "r142b" || current == "h2s") && state != "vapour" &&
        state != "dilute-gas")
      table = 1e-8;
    if (current == "ammonia") table = 5e-3;
    EXPECT_NEAR(s.d, row.rho, 1e-9 * row.rho + table * (row.rho + p_over_slope) + 5e-10 * row.rho);
    double& w = table > 2e-9 ? worst_inconsistent : worst;
    if (current != "ammonia") w = std::max(w, std::abs(s.d / row.rho - 1.0));
  }
  std::printf(
      "largest relative deviation from the tabled densities: %.1e (%.1e in the rows "
      "of r14, r116, r142b that disagree with their pressures)\n",
      worst, worst_inconsistent);
}

// Density -> pressure -> density, on both branches along the saturation rows of the check
// tables, into the compressed liquid and the thinner vapour, and over the supercritical region
// with both flags (which must not matter there).
TEST(DensitySolver, RoundTripsThroughThePressure) {
  double worst = 0.0;
  for (const char* fluid : {"r134a", "co2", "water"}) {
    SCOPED_TRACE(fluid);
    ASSERT_TRUE(set_up_fluids({fluid}));
    auto trip = [&](double t, double rho, int kph) {
      SCOPED_TRACE(std::to_string(t) + " K, " + std::to_string(rho) + " mol/L, kph " +
                   std::to_string(kph));
      const Solution s = tprho(t, pressure(t, rho), kph);
      ASSERT_EQ(s.ierr, 0) << s.herr;
      EXPECT_NEAR(s.d, rho, 1e-9 * rho);
      worst = std::max(worst, std::abs(s.d / rho - 1.0));
    };
    for (const checks::SaturationRow& row : checks::kSaturation) {
      if (row.fluid != std::string_view(fluid)) continue;
      for (double f : {1.0, 1.01, 1.05, 1.2}) trip(row.T, f * row.rho_liquid, 1);
      for (double f : {1.0, 0.5, 0.1, 0.01}) trip(row.T, f * row.rho_vapour, 2);
    }
    const double tc = component_constants.tcrit[1], dc = component_constants.dcrit[1];
    for (double tr : {1.0001, 1.02, 1.1, 1.5, 2.0})
      for (double dr : {0.01, 0.3, 0.8, 1.0, 1.3, 2.0, 2.8})
        for (int kph : {1, 2}) trip(tr * tc, dr * dc, kph);
  }
  std::printf("largest relative round-trip deviation: %.1e\n", worst);
}

// Above Tc the branch changes at P = 0.99 Pc (7 (T/Tc - 1) + 1): the vapour iteration from
// the ideal-gas start below it, the liquid one above it; both find the one root.
TEST(DensitySolver, SupercriticalBranchBoundary) {
  ASSERT_TRUE(set_up_fluids({"r134a"}));
  const double tc = component_constants.tcrit[1], pc = component_constants.pcrit[1];
  const double t = 1.1 * tc, boundary = 0.9900000095367432 * pc * 1.7;
  for (double p : {boundary * (1 - 1e-9), boundary * (1 + 1e-9)}) {
    for (int kph : {1, 2}) {
      const Solution s = tprho(t, p, kph);
      ASSERT_EQ(s.ierr, 0) << s.herr;
      EXPECT_NEAR(pressure(t, s.d), p, 1e-9 * p);
    }
  }
}

struct PressureCase {
  const char* what;
  double t, p;
  int kph;
  int ierr;          // expected
  const char* herr;  // expected for errors
};

// r134a at 250 K: below 1e-8 kPa a vapour is the ideal gas and a liquid is still iterated;
// a pressure below 0, zero pressure for a liquid and T <= 0 have no density (the unchanged
// start value 7 stands).
constexpr PressureCase kPressureCases[] = {
    {"zero pressure, vapour", 250.0, 0.0, 2, 0, ""},
    {"1e-9 kPa, vapour", 250.0, 1e-9, 2, 0, ""},
    {"1e-9 kPa, liquid", 250.0, 1e-9, 1, 0, ""},
    {"1e-9 kPa, forced liquid", 250.0, 1e-9, -1, 0, ""},
    {"zero pressure, liquid", 250.0, 0.0, 1, 201,
     "[TPRHO error 201] illegal input to TPRHO (P = 0 for a liquid)"},
    {"zero pressure, forced liquid", 250.0, 0.0, -1, 201,
     "[TPRHO error 201] illegal input to TPRHO (P = 0 for a liquid)"},
    {"negative pressure, vapour", 250.0, -5.0, 2, 201,
     "[TPRHO error 201] illegal input to TPRHO (P < 0)"},
    {"negative pressure, liquid", 250.0, -5.0, 1, 201,
     "[TPRHO error 201] illegal input to TPRHO (P < 0)"},
    {"zero temperature", 0.0, 100.0, 2, 201, "[TPRHO error 201] illegal input to TPRHO (T <= 0)"},
    {"negative temperature", -1.0, 1e-9, 2, 201,
     "[TPRHO error 201] illegal input to TPRHO (T <= 0)"},
    {"temperature not a number", std::numeric_limits<double>::quiet_NaN(), 100.0, 2, 201,
     "[TPRHO error 201] temperature must be a finite number; T =         NaN K"},
    {"infinite pressure", 250.0, std::numeric_limits<double>::infinity(), 1, 201,
     "[TPRHO error 201] pressure must be a finite number; P =    Infinity kPa"},
    // The ideal gas p / (r t) is lost below the smallest number: no density represents it.
    {"denormal pressure", 250.0, 5e-324, 2, 201,
     "[TPRHO error 201] illegal input to TPRHO (P too small for a density at T)"},
    {"1e308 K at 1e-300 kPa", 1e308, 1e-300, 2, 201,
     "[TPRHO error 201] illegal input to TPRHO (P too small for a density at T)"},
    {"1e-300 kPa, vapour", 250.0, 1e-300, 2, 0, ""},
};

TEST(DensitySolver, LowAndIllegalPressures) {
  ASSERT_TRUE(set_up_fluids({"r134a"}));
  const double r = component_constants.gas_constant[1];
  for (const PressureCase& c : kPressureCases) {
    SCOPED_TRACE(c.what);
    const Solution s = tprho(c.t, c.p, c.kph, 0, 7.0);
    EXPECT_EQ(s.ierr, c.ierr);
    EXPECT_EQ(s.herr, c.herr);
    if (c.ierr != 0) {
      EXPECT_EQ(s.d, 7.0);
    } else if (std::abs(c.kph) == 2) {
      EXPECT_EQ(s.d, c.p / (r * c.t));
    } else {
      // The liquid at its (near-zero) pressure: above the saturated liquid density of 250 K,
      // 13.3587 mol/L in the tables, by its compressibility alone.
      EXPECT_NEAR(s.d, 13.40, 0.01);
      EXPECT_NEAR(pressure(c.t, s.d), c.p, 1e-3);
    }
  }
}

// Below the critical point a flag of 0 needs a start density, whose side chooses the branch.
TEST(DensitySolver, PhaseChoiceBelowTheCriticalPoint) {
  ASSERT_TRUE(set_up_fluids({"r134a"}));
  const double t = 300.0, p = 500.0, dc = component_constants.dcrit[1];
  const Solution none = tprho(t, p, 0, 0, 3.0);
  EXPECT_EQ(none.ierr, 201);
  EXPECT_EQ(none.herr, "[TPRHO error 201] illegal input to TPRHO (kph <= 0); use TPFLSH instead");
  EXPECT_EQ(none.d, 3.0);
  const Solution liquid = tprho(t, p, 1), vapour = tprho(t, p, 2);
  ASSERT_EQ(liquid.ierr + vapour.ierr, 0);
  EXPECT_GT(liquid.d, 2 * dc);
  EXPECT_LT(vapour.d, 0.1 * dc);
  struct Choice {
    int kph, kguess;
    double start;
    const Solution& expected;
  };
  const Choice choices[] = {{0, 1, 2 * dc, liquid}, {0, 1, 0.02, vapour}, {-3, 5, 0.9 * dc, vapour},
                            {-1, 0, 0.0, liquid},   {-2, 0, 0.0, vapour}, {3, 0, 0.0, vapour}};
  for (const Choice& c : choices) {
    SCOPED_TRACE(std::to_string(c.kph) + " " + std::to_string(c.kguess));
    const Solution s = tprho(t, p, c.kph, c.kguess, c.start);
    EXPECT_EQ(s.ierr, 0) << s.herr;
    EXPECT_NEAR(s.d, c.expected.d, 1e-9 * c.expected.d);
  }
}

// The text up to the density, the density as the text gives it, and the text after it.
void expect_state_message(const Solution& s, const std::string& head, const std::string& tail) {
  ASSERT_GE(s.herr.size(), head.size() + tail.size());
  EXPECT_EQ(s.herr.substr(0, head.size()), head);
  EXPECT_EQ(s.herr.substr(s.herr.size() - tail.size()), tail);
  const std::string number = s.herr.substr(head.size(), s.herr.size() - head.size() - tail.size());
  EXPECT_NEAR(std::strtod(number.c_str(), nullptr), s.d, 5e-5 * s.d) << number;
}

// R134a (Tc = 374.21 K): at 370 K the liquid has no root below its spinodal pressure of about
// 3.6 MPa, at 300 K the vapour none above about 1.3 MPa. The density reported is the last
// mechanically stable one met.
TEST(DensitySolver, FailedIterationsReportTheState) {
  ASSERT_TRUE(set_up_fluids({"r134a"}));
  for (double p : {1000.0, 3000.0}) {
    const Solution s = tprho(370.0, p, 1);
    EXPECT_EQ(s.ierr, 202);
    expect_state_message(s,
                         "[TPRHO error 202] liquid iteration has not converged for T =  370.00 K, "
                         "P =  " +
                             std::string(p == 1000.0 ? "1.0000" : "3.0000") +
                             " MPa, rho (last guess) = ",
                         " mol/L, compositions =   1.00000");
    EXPECT_GT(dp_drho(370.0, s.d), 0.0);
  }
  const Solution v = tprho(300.0, 1500.0, 2);
  EXPECT_EQ(v.ierr, 203);
  expect_state_message(v,
                       "[TPRHO error 203] vapor iteration has not converged for T =  300.00 K, "
                       "P =  1.5000 MPa, rho (last guess) = ",
                       " mol/L, x (mol frac) = 1.00000");
  EXPECT_GT(dp_drho(300.0, v.d), 0.0);
}

// The 32-term BWR closed forms answer for the pressure of every iteration (a made-up fluid,
// Tc = 380 K, Dc = 5 mol/L).
using BwrDensities = ScratchSlot;

TEST_F(BwrDensities, RoundTripAboveTheCriticalPoint) {
  ASSERT_NO_FATAL_FAILURE(load_bwr_fluid());
  for (double t : {420.0, 480.0}) {
    for (double rho : {0.05, 1.0, 4.0, 8.0}) {
      SCOPED_TRACE(std::to_string(t) + " K, " + std::to_string(rho) + " mol/L");
      const double p = BWR_PRESSURE_COMPONENT(1, t, rho);
      ASSERT_GT(BWR_DP_DRHO_COMPONENT(1, t, rho), 0.0);
      for (int kph : {1, 2}) {
        const Solution s = tprho(t, p, kph);
        ASSERT_EQ(s.ierr, 0) << s.herr;
        EXPECT_NEAR(s.d, rho, 1e-9 * rho);
      }
    }
  }
}

// Stand-ins for the mixture models, set for one test and taken away again.
class HandOff : public testing::Test {
 protected:
  void TearDown() override { mixture_models() = saved_; }
  const MixtureModels saved_ = mixture_models();
};

TEST_F(HandOff, CriticalPointFailureIsError200) {
  ASSERT_TRUE(set_up_fluids({"r134a", "propane"}));
  mixture_models().critical_point = [](const double*, double& tc, double& pc, double& dc, int& ierr,
                                     ErrorText& herr) {
    tc = 300.0;
    pc = 0.0;
    dc = 10.0;
    ierr = 1;
    herr.assign("[CRTHMX error] sum(x)=0");
  };
  const std::array<double, kMaxComponents> x = {0.5, 0.5};
  const Solution s = tprho(300.0, 1000.0, 1, 0, 4.0, x.data());
  EXPECT_EQ(s.ierr, 200);
  EXPECT_EQ(s.herr, "[TPRHO error 200] [CRTHMX error] sum(x)= 0");
  EXPECT_EQ(s.d, 4.0);
}

struct PengRobinsonCase {
  int kph;
  double p, dl, dv;
  int ierr;
  double d;  // expected; the start value 5 when unchanged
};

TEST_F(HandOff, PengRobinsonEstimatesStandInWhileThatModelIsActive) {
  ASSERT_TRUE(set_up_fluids({"r134a"}));
  static double estimate_dl = 0.0, estimate_dv = 0.0;
  mixture_models().pr_model_switch = [](int& iflag) { iflag = iflag == -1 ? 1 : iflag; };
  mixture_models().pr_density_estimate = [](double, double, const double*, double& dl, double& dv) {
    dl = estimate_dl;
    dv = estimate_dv;
  };
  const PengRobinsonCase cases[] = {
      {2, 50.0, 12.0, 0.02, 0, 0.02},  // the estimate for the phase asked for
      {1, 50.0, 12.0, 0.02, 0, 12.0},
      {0, 50.0, 12.0, 0.02, 0, 0.02},  // the one nearer to the start value 5
      {0, 50.0, 6.0, 0.02, 0, 6.0},
      {2, 50.0, 12.0, 0.0, 0, 12.0},   // no vapour estimate
      {1, 50.0, 2e8, 0.02, 202, 5.0},  // no liquid either
      {2, 0.5, 12.0, 0.02, 0, 0.02},   // the vapour at low pressure too
  };
  for (const PengRobinsonCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.kph) + " " + std::to_string(c.dl) + " " + std::to_string(c.dv));
    estimate_dl = c.dl;
    estimate_dv = c.dv;
    const Solution s = tprho(300.0, c.p, c.kph, 0, 5.0);
    EXPECT_EQ(s.ierr, c.ierr) << s.herr;
    EXPECT_EQ(s.d, c.d);
  }
  // A liquid at 1 kPa or less is iterated from the estimate: the true liquid, not 12.
  estimate_dl = 12.0;
  const Solution liquid = tprho(250.0, 0.5, 1, 1, 5.0);
  EXPECT_EQ(liquid.ierr, 0) << liquid.herr;
  EXPECT_NEAR(pressure(250.0, liquid.d), 0.5, 1e-3);
  EXPECT_GT(liquid.d, 13.0);
}

// ---- several solutions at one temperature ----------------------------------------------------

struct Request {
  double p;
  int kph, kguess;
  double d;  // the density passed in; < 0: the last solution's
};

// Each solution of the shared context, and the Gibbs energy and pressure at each density it
// returns, are TPRHO's, saturation::gibbs_at_temperature's and PRESSURE_TDX's to the last bit,
// whether the density was evaluated before or not.
void expect_tprho_own(double t, const std::vector<Request>& requests,
                      const double* x = kPure.data()) {
  DensitiesAtTemperature at(t, x);
  double last = 0.0;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const Request& r = requests[i];
    SCOPED_TRACE(testing::Message() << "T " << t << ", request " << i << ": p " << r.p << ", kph "
                                    << r.kph << ", kguess " << r.kguess);
    const double start = r.d < 0.0 ? last : r.d;
    const Solution plain = tprho(t, r.p, r.kph, r.kguess, start, x);
    Solution shared;
    shared.d = start;
    ErrorText herr("not blank");
    at.solve(r.p, r.kph, r.kguess, shared.d, shared.ierr, herr);
    shared.herr = std::string(herr.message());
    EXPECT_EQ(shared.ierr, plain.ierr);
    EXPECT_EQ(shared.herr, plain.herr);
    EXPECT_EQ(shared.d, plain.d);
    if (plain.ierr != 0 || !(plain.d > 0.0)) continue;
    last = plain.d;
    for (double d : {plain.d, start, 1.001 * plain.d}) {
      if (!(d > 0.0)) continue;
      double p = 0.0;
      PRESSURE_TDX(t, d, x, p);
      EXPECT_EQ(at.gibbs(d), saturation::gibbs_at_temperature(t, d, x)) << d;
      EXPECT_EQ(at.pressure(d), p) << d;
    }
  }
}

// A saturation step's pattern and its ways out: both phases at one pressure, both again from
// their own densities at the next, returns to densities met before, and illegal pressures among
// them, which leave the rest as they were.
std::vector<Request> saturation_requests(double psat, double dl, double dv) {
  return {{psat, 1, 1, dl},      {psat, 2, 1, dv},         {psat * (1 + 1e-9), 1, 1, -1},
          {psat, 2, 1, dv},      {psat * (1 - 1e-9), 2, 1, -1}, {-1.0, 1, 1, dl},
          {0.0, 1, 0, 0.0},      {psat, 1, 0, 0.0},        {psat, 2, 0, 0.0},
          {2.0 * psat, 1, 1, dl}, {0.5 * psat, 2, 1, dv},  {psat, -1, 1, dv}};
}

TEST(DensitiesAtTemperature, EachSolutionIsTprhoOwn) {
  for (const char* fluid : {"r134a", "co2", "water"}) {
    SCOPED_TRACE(fluid);
    ASSERT_TRUE(set_up_fluids({fluid}));
    double tc = 0.0, pc = 0.0, dc = 0.0;
    int ierr = 0;
    ErrorText herr;
    CRITICAL_PARAMETERS(kPure.data(), tc, pc, dc, ierr, herr);
    for (double share : {0.75, 0.85, 0.97, 0.995}) {
      const double t = share * tc;
      double p = 0.0, dl = 0.0, dv = 0.0;
      std::array<double, kMaxComponents> xl{}, xv{};
      SATT(t, kPure.data(), 1, p, dl, dv, xl.data(), xv.data(), ierr, herr);
      ASSERT_EQ(ierr, 0) << herr.message();
      expect_tprho_own(t, saturation_requests(p, dl, dv));
    }
    // Above Tc, where the branch follows the pressure.
    expect_tprho_own(1.1 * tc, {{0.5 * pc, 2, 0, 0.0}, {2.0 * pc, 1, 0, 0.0}, {0.5 * pc, 1, 1, -1}});
  }
}

TEST(DensitiesAtTemperature, InputsRefusedAsByTprho) {
  ASSERT_TRUE(set_up_fluids({"r134a"}));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The temperature refused at every solution, not only at the first.
  for (double t : {nan, -5.0, 0.0})
    expect_tprho_own(t, {{100.0, 1, 0, 0.0}, {100.0, 2, 0, 0.0}});
  // A pressure that is no number, between good ones.
  expect_tprho_own(250.0, {{100.0, 2, 0, 0.0}, {nan, 2, 1, -1}, {100.0, 1, 0, 0.0}});
  // A composition that is no number.
  std::array<double, kMaxComponents> x = {nan};
  expect_tprho_own(250.0, {{100.0, 2, 0, 0.0}, {100.0, 1, 0, 0.0}}, x.data());
}

TEST(DensitiesAtTemperature, MixtureSolutionsAreTprhoOwn) {
  ASSERT_TRUE(set_up_fluids({"r134a", "propane"}));
  const std::array<double, kMaxComponents> x = {0.5, 0.5};
  expect_tprho_own(280.0, {{2000.0, 1, 0, 0.0}, {200.0, 2, 0, 0.0}, {2000.0, 1, 1, -1},
                           {210.0, 2, 1, -1}},
                   x.data());
}

TEST_F(BwrDensities, SolutionsAtOneTemperatureAreTprhoOwn) {
  ASSERT_NO_FATAL_FAILURE(load_bwr_fluid());
  // The closed forms have no residual pairs to keep: each answer is the routines' own.
  expect_tprho_own(420.0, {{BWR_PRESSURE_COMPONENT(1, 420.0, 1.0), 2, 0, 0.0},
                           {BWR_PRESSURE_COMPONENT(1, 420.0, 8.0), 1, 0, 0.0},
                           {BWR_PRESSURE_COMPONENT(1, 420.0, 1.0), 2, 1, -1}});
}

TEST_F(HandOff, SolutionsAtOneTemperatureTakeThePengRobinsonEstimates) {
  ASSERT_TRUE(set_up_fluids({"r134a"}));
  mixture_models().pr_model_switch = [](int& iflag) { iflag = iflag == -1 ? 1 : iflag; };
  mixture_models().pr_density_estimate = [](double, double, const double*, double& dl,
                                            double& dv) {
    dl = 12.0;
    dv = 0.02;
  };
  expect_tprho_own(300.0, {{50.0, 2, 0, 5.0}, {50.0, 1, 0, 5.0}, {0.5, 1, 1, 5.0}});
}

// Asking whether the Peng-Robinson model is in effect changes nothing: a density call keeps the
// saved saturation results, with that model in effect or not.
TEST(DensitySolver, DensityCallsKeepTheSaturationResults) {
  ASSERT_TRUE(set_up_fluids({"r134a"}));
  SaturationCallCache& cache = *saturation_call_cache;
  for (const char* heos : {"FEQ", "PR "}) {
    SCOPED_TRACE(heos);
    eos_model_codes.heos.assign(heos);
    cache.satt_cache_valid = cache.satp_cache_valid = kTrue;
    tprho(250.0, 1e-9, 2);
    tprho(250.0, 100.0, 2);
    tprho(250.0, 100.0, 1);
    EXPECT_EQ(cache.satt_cache_valid, kTrue);
    EXPECT_EQ(cache.satp_cache_valid, kTrue);
  }
  eos_model_codes.heos.assign("FEQ");
}

}  // namespace
}  // namespace vapron
