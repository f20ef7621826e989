// Friedel's and Mueller-Steinhagen-Heck's frictional gradients and the enhanced-surface factor
// against the published forms written out here, and the MSH gradient integrated along a tube.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cycle/api.h"
#include "cycle/records.h"

namespace vapron {
namespace {

struct Flow {
  double g, d, x, rho_l, rho_v, mu_l, mu_v, sigma;
};

// R134a near 5 C and near 40 C, R410A near 5 C; tubes of 5 to 12 mm; qualities across (0, 1).
const Flow kFlows[] = {
    {300.0, 0.008, 0.0, 1278.0, 17.1, 267e-6, 10.9e-6, 0.0107},
    {300.0, 0.008, 0.05, 1278.0, 17.1, 267e-6, 10.9e-6, 0.0107},
    {300.0, 0.008, 0.5, 1278.0, 17.1, 267e-6, 10.9e-6, 0.0107},
    {300.0, 0.008, 0.95, 1278.0, 17.1, 267e-6, 10.9e-6, 0.0107},
    {300.0, 0.008, 1.0, 1278.0, 17.1, 267e-6, 10.9e-6, 0.0107},
    {80.0, 0.012, 0.3, 1147.0, 50.1, 162e-6, 12.4e-6, 0.0061},
    {600.0, 0.005, 0.7, 1147.0, 50.1, 162e-6, 12.4e-6, 0.0061},
    {400.0, 0.0065, 0.4, 1170.0, 35.0, 167e-6, 12.3e-6, 0.0063},
    // Liquid-only Reynolds number 2000 exactly: the turbulent friction factor.
    {2000.0 * 267e-6 / 0.008, 0.008, 0.2, 1278.0, 17.1, 267e-6, 10.9e-6, 0.0107},
    // Laminar liquid-only flow.
    {30.0, 0.005, 0.2, 1278.0, 17.1, 267e-6, 10.9e-6, 0.0107},
};

double rel(double a, double b) { return std::abs(a - b) / std::max(std::abs(b), 1e-300); }

// Darcy friction factor of the Friedel gradient: 64/Re laminar, Filonenko turbulent.
double darcy(double re) {
  if (re < 2000.0) return 64.0 / re;
  return std::pow(1.82 * std::log10(re) - 1.64, -2.0);
}

double homogeneous_density(const Flow& f) {
  return 1.0 / (f.x / f.rho_v + (1.0 - f.x) / f.rho_l);
}

// Friedel (1979): phi_lo^2 = E + 3.24 F H / (Fr^0.045 We^0.035) on the liquid-only gradient;
// c is the constant of the second term.
double friedel(const Flow& f, double c) {
  const double flo = darcy(f.g * f.d / f.mu_l);
  const double fgo = darcy(f.g * f.d / f.mu_v);
  const double rho_h = homogeneous_density(f);
  const double e = std::pow(1 - f.x, 2) + f.x * f.x * f.rho_l * fgo / (f.rho_v * flo);
  const double ff = std::pow(f.x, 0.78) * std::pow(1 - f.x, 0.224);
  const double h = std::pow(f.rho_l / f.rho_v, 0.91) * std::pow(f.mu_v / f.mu_l, 0.19) *
                   std::pow(1 - f.mu_v / f.mu_l, 0.7);
  const double fr = f.g * f.g / (9.80665 * f.d * rho_h * rho_h);
  const double we = f.g * f.g * f.d / (f.sigma * rho_h);
  const double phi2 = e + c * ff * h / (std::pow(fr, 0.045) * std::pow(we, 0.035));
  return phi2 * flo * f.g * f.g / (2 * f.rho_l * f.d);
}

// Mueller-Steinhagen and Heck (1986) with Blasius' Fanning factor 0.079 Re^-0.25.
struct MshEnds {
  double a, b;
};
MshEnds msh_ends(const Flow& f) {
  const double fl = 0.079 * std::pow(f.g * f.d / f.mu_l, -0.25);
  const double fv = 0.079 * std::pow(f.g * f.d / f.mu_v, -0.25);
  return {2 * fl * f.g * f.g / (f.rho_l * f.d), 2 * fv * f.g * f.g / (f.rho_v * f.d)};
}
double msh(const Flow& f, double x) {
  const MshEnds e = msh_ends(f);
  return (e.a + 2 * (e.b - e.a) * x) * std::cbrt(1 - x) + e.b * x * x * x;
}

// (D / D_eff)^1.25 with the enhanced tube's effective diameter (D + 0.2 mm) 0.629 - 0.162 mm.
double enhanced_factor(double d) {
  const double d_mm = d * 1000.0;
  return std::pow(d_mm / ((d_mm + 0.2) * 0.629 - 0.162), 1.25);
}

TEST(FrictionalGradients, FriedelAgainstItsPublishedForm) {
  for (const Flow& f : kFlows) {
    SCOPED_TRACE("G " + std::to_string(f.g) + " D " + std::to_string(f.d) + " x " +
                 std::to_string(f.x));
    for (std::int32_t enhanced : {kCycleFalse, kCycleTrue}) {
      double grad = 0.0;
      int ierr = -5;
      ErrorText herr;
      FRIEDEL_PRESSURE_GRADIENT(f.g, f.d, f.x, homogeneous_density(f), f.rho_l, f.rho_v, f.mu_l,
                                f.mu_v, f.sigma, enhanced, grad, ierr, herr);
      ASSERT_EQ(ierr, 0) << herr.view();
      // The library keeps 3.23 where Friedel printed 3.24; otherwise the published form.
      const double factor = enhanced != kCycleFalse ? enhanced_factor(f.d) : 1.0;
      EXPECT_LT(rel(grad, friedel(f, 3.23) * factor), 2e-6);
      EXPECT_LT(rel(grad, friedel(f, 3.24) * factor), 3.1e-3);
    }
  }
}

TEST(FrictionalGradients, BothReduceToTheLiquidOnlyGradientAtZeroQuality) {
  const Flow f = kFlows[0];
  double friedel_grad = 0.0, msh_grad = 0.0;
  int ierr = 0;
  ErrorText herr;
  FRIEDEL_PRESSURE_GRADIENT(f.g, f.d, 0.0, f.rho_l, f.rho_l, f.rho_v, f.mu_l, f.mu_v, f.sigma,
                            kCycleFalse, friedel_grad, ierr, herr);
  ASSERT_EQ(ierr, 0);
  MSH_PRESSURE_GRADIENT(f.g, f.d, 0.0, f.rho_l, f.rho_v, f.mu_l, f.mu_v, kCycleFalse, msh_grad,
                        ierr, herr);
  ASSERT_EQ(ierr, 0);
  const double re = f.g * f.d / f.mu_l;
  EXPECT_LT(rel(friedel_grad, darcy(re) * f.g * f.g / (2 * f.rho_l * f.d)), 1e-6);
  EXPECT_LT(rel(msh_grad, 4 * 0.079 * std::pow(re, -0.25) * f.g * f.g / (2 * f.rho_l * f.d)),
            1e-6);
}

TEST(FrictionalGradients, MshAgainstItsPublishedForm) {
  for (const Flow& f : kFlows) {
    SCOPED_TRACE("G " + std::to_string(f.g) + " x " + std::to_string(f.x));
    for (std::int32_t enhanced : {kCycleFalse, kCycleTrue}) {
      double grad = 0.0;
      int ierr = -5;
      ErrorText herr;
      MSH_PRESSURE_GRADIENT(f.g, f.d, f.x, f.rho_l, f.rho_v, f.mu_l, f.mu_v, enhanced, grad,
                            ierr, herr);
      ASSERT_EQ(ierr, 0) << herr.view();
      const double factor = enhanced != kCycleFalse ? enhanced_factor(f.d) : 1.0;
      EXPECT_LT(rel(grad, msh(f, f.x) * factor), 2e-6);
    }
  }
}

// The pressure drop over a tube whose quality rises linearly from x1 to x2 is L/(x2 - x1) times
// the integral of the gradient over x, which for MSH is closed:
// F(x) = -(3/4)(2B - A)(1 - x)^(4/3) + (6/7)(B - A)(1 - x)^(7/3) + B x^4 / 4.
TEST(FrictionalGradients, MshIntegratedAlongATubeMatchesItsClosedIntegral) {
  struct Tube {
    Flow f;
    double x1, x2, length;
  };
  const Tube tubes[] = {{kFlows[2], 0.2, 0.9, 12.0},
                        {kFlows[5], 0.0, 1.0, 30.0},
                        {kFlows[6], 0.6, 0.99, 4.0}};
  for (const Tube& t : tubes) {
    SCOPED_TRACE(std::to_string(t.x1) + " to " + std::to_string(t.x2));
    const MshEnds e = msh_ends(t.f);
    const auto big_f = [&e](double x) {
      return -0.75 * (2 * e.b - e.a) * std::pow(1 - x, 4.0 / 3.0) +
             6.0 / 7.0 * (e.b - e.a) * std::pow(1 - x, 7.0 / 3.0) + e.b * std::pow(x, 4) / 4;
    };
    const double closed = t.length / (t.x2 - t.x1) * (big_f(t.x2) - big_f(t.x1));
    // Composite Simpson over the length on the routine's own gradient; fine enough for the
    // (1 - x)^(1/3) cusp at x = 1.
    const int n = 200000;
    double sum = 0.0;
    for (int i = 0; i <= n; ++i) {
      const double x = t.x1 + (t.x2 - t.x1) * i / n;
      double grad = 0.0;
      int ierr = 0;
      ErrorText herr;
      MSH_PRESSURE_GRADIENT(t.f.g, t.f.d, x, t.f.rho_l, t.f.rho_v, t.f.mu_l, t.f.mu_v,
                            kCycleFalse, grad, ierr, herr);
      ASSERT_EQ(ierr, 0) << herr.view();
      sum += grad * (i == 0 || i == n ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0));
    }
    const double numeric = sum * t.length / n / 3.0;
    EXPECT_LT(rel(numeric, closed), 1e-6);
  }
}

TEST(FrictionalGradients, RefuseWhatTheirFormsCannotTake) {
  const Flow f = kFlows[2];
  struct Bad {
    const char* what;
    Flow f;
    std::int32_t enhanced;
  };
  Flow x_high = f, no_flow = f, thin = f;
  x_high.x = 1.2;
  no_flow.g = 0.0;
  thin.d = 5e-5;
  const Bad bad[] = {{"quality above 1", x_high, kCycleFalse},
                     {"no mass flux", no_flow, kCycleFalse},
                     {"tube too thin for the enhanced factor", thin, kCycleTrue}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    double grad = -7.0;
    int ierr = 0;
    ErrorText herr;
    MSH_PRESSURE_GRADIENT(b.f.g, b.f.d, b.f.x, b.f.rho_l, b.f.rho_v, b.f.mu_l, b.f.mu_v,
                          b.enhanced, grad, ierr, herr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(grad, -7.0);
    ierr = 0;
    FRIEDEL_PRESSURE_GRADIENT(b.f.g, b.f.d, b.f.x, 100.0, b.f.rho_l, b.f.rho_v, b.f.mu_l,
                              b.f.mu_v, b.f.sigma, b.enhanced, grad, ierr, herr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(grad, -7.0);
  }
  // Friedel's (1 - mu_v/mu_l)^0.7 has no value for a vapour more viscous than the liquid.
  double grad = -7.0;
  int ierr = 0;
  ErrorText herr;
  FRIEDEL_PRESSURE_GRADIENT(f.g, f.d, f.x, 100.0, f.rho_l, f.rho_v, f.mu_l, 2 * f.mu_l, f.sigma,
                            kCycleFalse, grad, ierr, herr);
  EXPECT_EQ(ierr, 1);
  EXPECT_NE(herr.view().find("vapour viscosity"), std::string::npos) << herr.view();
  EXPECT_EQ(grad, -7.0);
}

TEST(TubeEnhancementFactor, FallsLinearlyFromItsValueAt200ToOne) {
  struct Case {
    std::int32_t evaporator;
    double g, factor;
  };
  const Case cases[] = {{kCycleTrue, 100.0, 1.746},  {kCycleFalse, 100.0, 1.7077},
                        {kCycleTrue, 200.0, 1.746},  {kCycleFalse, 200.0, 1.7077},
                        {kCycleTrue, 500.0, 1.566},  {kCycleFalse, 500.0, 1.4677},
                        {kCycleTrue, 2000.0, 1.0},   {kCycleFalse, 2000.0, 1.0},
                        {kCycleTrue, 1443.0, 1.0002}, {kCycleFalse, 1084.0, 1.0005}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.g));
    EXPECT_NEAR(TUBE_ENHANCEMENT_FACTOR(c.evaporator, c.g), c.factor, 2e-7 * c.g + 1e-7);
  }
}

}  // namespace
}  // namespace vapron
