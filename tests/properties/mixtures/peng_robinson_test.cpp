// The Peng-Robinson equation of state: published reference values of its Helmholtz energy,
// density roots and composition derivatives, the pressure identity, finite differences of
// every derivative, the model switch, the fluid-file block, and saturation and flashes of
// R134a and R410A through the public routines.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "properties/api.h"
#include "properties/eos/composition_derivatives.h"
#include "properties/mixtures/api.h"
#include "properties/mixtures/pr_data.h"
#include "properties/saturation/saturation_cache.h"
#include "properties/storage.h"
#include "tests/properties/mixtures/mixture_support.h"

namespace vapron {
namespace {

using Composition = std::array<double, kMaxComponents>;
constexpr double kR = 8.314472;
constexpr double kSqrt2 = 1.4142135623730951;

struct PrComponent {
  double tc, pc, w, c;
};

// Independent parameters of one component, as the equation defines them.
struct Cubic {
  double a, b;
};
Cubic cubic(const PrComponent& k, double t) {
  const double kappa = 0.37464 + 1.54226 * k.w - 0.26992 * k.w * k.w;
  const double alpha = std::pow(1.0 + kappa * (1.0 - std::sqrt(t / k.tc)), 2);
  return {0.45724 * kR * kR * k.tc * k.tc / k.pc * alpha, 0.0778 * kR * k.tc / k.pc};
}

// Puts components straight into the records and restores every record it touched.
class PengRobinson : public ::testing::Test {
 protected:
  void TearDown() override {
    pr_component_data = pr_saved_;
    pr_binary_parameters = kij_saved_;
    component_constants = constants_saved_;
    reducing_parameters = reducing_saved_;
    eos_model_codes = codes_saved_;
    component_selection = selection_saved_;
    current_gas_constant = r_saved_;
    forget_saved_state();
  }

  void use(std::initializer_list<PrComponent> list, const char* heos, double kij = 0.0) {
    component_selection.nc = static_cast<int>(list.size());
    component_selection.preset_pure_index = 0;
    int i = 1;
    for (const PrComponent& k : list) {
      pr_component_data.tcpr[i] = component_constants.tcrit[i] = reducing_parameters.tz[i] = k.tc;
      pr_component_data.pcpr[i] = component_constants.pcrit[i] = k.pc;
      component_constants.dcrit[i] = reducing_parameters.rhoz[i] = 5.0;
      pr_component_data.acnpr[i] = k.w;
      pr_component_data.prcoef[static_cast<std::size_t>(i)][0] = k.c;
      component_constants.gas_constant[i] = kR;
      eos_model_codes.eos_code[i].assign("PR ");
      ++i;
    }
    for (auto& row : pr_binary_parameters.fprkij)
      for (auto& pair : row) pair.fill(0.0);
    if (list.size() == 2)
      pr_binary_parameters.fprkij[0][1][0] = pr_binary_parameters.fprkij[1][0][0] = kij;
    eos_model_codes.heos.assign(heos);
    current_gas_constant.r = kR;
  }

 private:
  const PrComponentData pr_saved_ = pr_component_data;
  const PrBinaryParameters kij_saved_ = pr_binary_parameters;
  const ComponentConstants constants_saved_ = component_constants;
  const ReducingParameters reducing_saved_ = reducing_parameters;
  const EosModelCodes codes_saved_ = eos_model_codes;
  const ComponentSelection selection_saved_ = component_selection;
  const CurrentGasConstant r_saved_ = current_gas_constant;
};

const PrComponent kPropaneLike = {369.89, 4251.2, 0.1521, 0.01};

// alphar(i, j) without the factors tau^i delta^j.
double raw(int i, int j, double tau, double delta) {
  return PR_RESIDUAL_HELMHOLTZ(1, i, j, tau, delta) / (std::pow(tau, i) * std::pow(delta, j));
}

TEST_F(PengRobinson, ResidualHelmholtzReferenceValues) {
  use({kPropaneLike}, "PR ");
  const double tau = 369.89 / 300.0, delta = 2.0 / 5.0;
  struct Case {
    int i, j;
    double value;
  } cases[] = {{0, 0, -0.7174006662}, {0, 1, -0.6268240896}, {0, 2, 0.1550832788},
               {0, 3, -0.0643218084}, {1, 0, -1.2318347496}, {1, 1, -1.1022252899},
               {2, 0, -0.3155451561}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.i) + "," + std::to_string(c.j));
    EXPECT_NEAR(PR_RESIDUAL_HELMHOLTZ(1, c.i, c.j, tau, delta), c.value, 2e-10);
    Composition x{1.0};
    EXPECT_EQ(PR_RESIDUAL_HELMHOLTZ_MIXTURE(c.i, c.j, tau, delta, x.data()),
              PR_RESIDUAL_HELMHOLTZ(1, c.i, c.j, tau, delta));
  }
  EXPECT_EQ(PR_RESIDUAL_HELMHOLTZ(1, 0, 0, tau, 1e-11), 0.0);
  EXPECT_EQ(PR_RESIDUAL_HELMHOLTZ(1, 0, 0, 0.0, delta), 0.0);
  EXPECT_TRUE(std::isnan(PR_RESIDUAL_HELMHOLTZ(1, -1, 0, tau, delta)));
  EXPECT_TRUE(std::isnan(PR_RESIDUAL_HELMHOLTZ(2, 0, 0, tau, delta)));  // no slot 2
}

// Every derivative up to order 4 (each variable up to 3) against central differences of the
// next lower one, in tau and in delta, for a dense liquid, a gas and the untranslated form.
TEST_F(PengRobinson, DerivativesMatchFiniteDifferences) {
  struct State {
    const char* heos;
    double t, d;
  } states[] = {{"PR ", 300.0, 2.0}, {"PR ", 250.0, 12.0}, {"PR3", 420.0, 0.3}};
  for (const State& st : states) {
    use({kPropaneLike}, st.heos);
    const double tau = 369.89 / st.t, delta = st.d / 5.0;
    for (int i = 0; i <= 3; ++i)
      for (int j = 0; j <= 3; ++j) {
        if (i + j == 0 || i + j > 4) continue;
        SCOPED_TRACE(std::string(st.heos) + " T " + std::to_string(st.t) + " (" +
                     std::to_string(i) + "," + std::to_string(j) + ")");
        const double exact = raw(i, j, tau, delta);
        const double scale = std::max(1.0, std::abs(exact));
        if (i > 0) {
          const double h = 1e-4 * tau;
          const double fd = (raw(i - 1, j, tau + h, delta) - raw(i - 1, j, tau - h, delta)) /
                            (2.0 * h);
          EXPECT_NEAR(fd, exact, 2e-6 * scale);
        }
        if (j > 0) {
          const double h = 1e-4 * delta;
          const double fd = (raw(i, j - 1, tau, delta + h) - raw(i, j - 1, tau, delta - h)) /
                            (2.0 * h);
          EXPECT_NEAR(fd, exact, 2e-6 * scale);
        }
      }
  }
}

// p = rho R T (1 + alphar01) = R T / (v + c - b) - a / W, W = y^2 + 2 b y - b^2, y = v + c.
TEST_F(PengRobinson, PressureIdentity) {
  for (const char* heos : {"PR ", "PR3"}) {
    use({kPropaneLike}, heos);
    const double c = std::string(heos) == "PR3" ? 0.0 : kPropaneLike.c;
    for (auto [t, d] : {std::pair{300.0, 2.0}, std::pair{250.0, 12.0}, std::pair{500.0, 0.05}}) {
      SCOPED_TRACE(std::string(heos) + " " + std::to_string(t));
      const Cubic k = cubic(kPropaneLike, t);
      const double v = 1.0 / d, y = v + c, w = y * y + 2.0 * k.b * y - k.b * k.b;
      const double p = kR * t / (y - k.b) - k.a / w;
      const double a01 = PR_RESIDUAL_HELMHOLTZ(1, 0, 1, 369.89 / t, d / 5.0);
      EXPECT_NEAR(d * kR * t * (1.0 + a01), p, 1e-9 * std::abs(p));
      Composition x{1.0};
      double pressure = 0.0;
      PRESSURE_TDX(t, d, x.data(), pressure);
      EXPECT_NEAR(pressure, p, 1e-9 * std::abs(p));
    }
  }
}

TEST_F(PengRobinson, DensityRoots) {
  Composition x{1.0};
  double dl = 0.0, dv = 0.0;
  use({kPropaneLike}, "PR3");
  PR_DENSITY_ESTIMATE(300.0, 1000.0, x.data(), dl, dv);
  EXPECT_NEAR(dl, 11.53457711, 1e-8);
  EXPECT_NEAR(dv, 0.4921027783, 1e-10);
  // The translated roots: the same compressibility factors, v less c.
  use({kPropaneLike}, "PR ");
  double tl = 0.0, tv = 0.0;
  PR_DENSITY_ESTIMATE(300.0, 1000.0, x.data(), tl, tv);
  EXPECT_NEAR(1.0 / tl, 1.0 / 11.53457711 - 0.01, 1e-10);
  EXPECT_NEAR(1.0 / tv, 1.0 / 0.4921027783 - 0.01, 1e-9);
  // One real root above the critical temperature.
  PR_DENSITY_ESTIMATE(450.0, 1000.0, x.data(), dl, dv);
  EXPECT_EQ(dl, dv);
  EXPECT_GT(dl, 0.0);
  // No density for what has none.
  for (auto [t, p] : {std::pair{0.0, 1000.0}, std::pair{300.0, 0.0}, std::pair{std::nan(""), 1.0}}) {
    PR_DENSITY_ESTIMATE(t, p, x.data(), dl, dv);
    EXPECT_GT(dl, 1e8);
  }
}

// The two-component reference state and the model's own mole-number derivatives.
class PrBinary : public PengRobinson {
 protected:
  void SetUp() override {
    use({{369.89, 4251.2, 0.1521, 0.004}, {190.56, 4599.2, 0.011, -0.002}}, "PR ", 0.02);
  }
  // n alphar at T, V and mole numbers n (2 values).
  static double n_alphar(double t, double v, const std::array<double, 2>& n) {
    const double sum = n[0] + n[1];
    Composition x{n[0] / sum, n[1] / sum};
    double tr = 0.0, dr = 0.0;
    PR_MIXTURE_REDUCING_PARAMETERS(x.data(), tr, dr);
    return sum * PR_RESIDUAL_HELMHOLTZ_MIXTURE(0, 0, tr / t, sum / v / dr, x.data());
  }
  struct Out {
    Composition first{}, second{};
    int ierr = 0;
  };
  static Out derivatives(int mode, double t, double d, const Composition& x) {
    Out o;
    ErrorText herr;
    PR_COMPOSITION_DERIVATIVES(mode, t, d, x.data(), o.first.data(), o.second.data(), o.ierr,
                               herr);
    return o;
  }
  // ln phi_i at T, p for composition x, the density from the density solver.
  static double ln_phi(double t, double p, const Composition& x, int i) {
    double d = 0.0;
    int ierr = 0;
    ErrorText herr;
    TPRHO(t, p, x.data(), 1, 0, d, ierr, herr);
    const Out o = derivatives(0, t, d, x);
    return o.second[static_cast<std::size_t>(i)] - std::log(p / (d * kR * t));
  }
  const Composition x_ = {0.6, 0.4};
};

// Reference values of the equation at 250 K, 16 mol/L. The published mole-number derivatives
// hold the translation C = n c_m fixed; the model's translation is sum n_i c_i, so its
// derivatives add c_i dF/dC = c_i [-n/(y - B) + A/(R T W)], with A and B from the equation.
TEST_F(PrBinary, ReferenceValues) {
  const double t = 250.0, d = 16.0;
  double tr = 0.0, dr = 0.0;
  PR_MIXTURE_REDUCING_PARAMETERS(x_.data(), tr, dr);
  EXPECT_NEAR(PR_RESIDUAL_HELMHOLTZ_MIXTURE(0, 0, tr / t, d / dr, x_.data()), -2.543822043,
              1e-9);
  double p = 0.0;
  PRESSURE_TDX(t, d, x_.data(), p);
  EXPECT_NEAR(p, 12547.63144, 1e-5);

  const Cubic k1 = cubic({369.89, 4251.2, 0.1521, 0}, t), k2 = cubic({190.56, 4599.2, 0.011, 0}, t);
  const double a = 0.36 * k1.a + 0.16 * k2.a + 2 * 0.24 * std::sqrt(k1.a * k2.a) * 0.98;
  const double b = 0.6 * k1.b + 0.4 * k2.b, y = 1.0 / d + 0.6 * 0.004 - 0.4 * 0.002;
  const double df_dc = -1.0 / (y - b) + a / (kR * t * (y * y + 2 * b * y - b * b));
  const std::array<double, 2> c = {0.004, -0.002};
  const std::array<double, 2> first = {-2.045831955, 1.536101212},
                              second = {-4.589653999, -1.007720831};
  const Out o = derivatives(1, t, d, x_);
  ASSERT_EQ(o.ierr, 0);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(o.first[i], first[i] + c[i] * df_dc, 2e-9) << i;
    EXPECT_NEAR(o.second[i], second[i] + c[i] * df_dc, 2e-9) << i;
  }
}

// Every output against differences of the model's own Helmholtz energy and densities: the
// fugacities belong to the equation that the flashes evaluate.
TEST_F(PrBinary, DerivativesMatchTheHelmholtzEnergy) {
  for (const char* heos : {"PR ", "PR3"}) {
    eos_model_codes.heos.assign(heos);
    const double t = 250.0, d = 16.0, v = 1.0 / d;
    SCOPED_TRACE(heos);
    CompositionDerivativeWork& w = composition_derivative_work;
    const Out o = derivatives(1, t, d, x_);
    ASSERT_EQ(o.ierr, 0);
    double p = 0.0;
    PRESSURE_TDX(t, d, x_.data(), p);
    const double f = n_alphar(t, v, {0.6, 0.4});
    for (int i = 0; i < 2; ++i) {
      const auto ui = static_cast<std::size_t>(i);
      SCOPED_TRACE(i);
      const double h = 1e-5;
      std::array<double, 2> up = {0.6, 0.4}, down = up;
      up[ui] += h;
      down[ui] -= h;
      const double fi = (n_alphar(t, v, up) - n_alphar(t, v, down)) / (2 * h);
      EXPECT_NEAR(o.second[ui], fi, 1e-8);
      EXPECT_NEAR(o.first[ui], fi - f, 1e-8);
      // ln f_i = ln(x_i R T / v) + F_i at T, V; and at V, T.
      auto ln_f = [&](double tt, double vv) {
        const Out q = derivatives(0, tt, 1.0 / vv, x_);
        return std::log(x_[ui] * kR * tt / vv) + q.second[ui];
      };
      const double hv = 1e-6 * v, ht = 1e-3;
      EXPECT_NEAR(w.dln_f_dv[ui], (ln_f(t, v + hv) - ln_f(t, v - hv)) / (2 * hv),
                  1e-6 * std::abs(w.dln_f_dv[ui]));
      EXPECT_NEAR(w.dln_f_dt_rho[ui], (ln_f(t + ht, v) - ln_f(t - ht, v)) / (2 * ht), 1e-8);
      // ln phi_i at T, p.
      const double hp = 1e-4 * p;
      EXPECT_NEAR(w.dln_phi_dp[ui], (ln_phi(t, p + hp, x_, i) - ln_phi(t, p - hp, x_, i)) / (2 * hp),
                  1e-6 * std::abs(w.dln_phi_dp[ui]));
      EXPECT_NEAR(w.dln_phi_dt[ui], (ln_phi(t + ht, p, x_, i) - ln_phi(t - ht, p, x_, i)) / (2 * ht),
                  1e-8);
      // n d(ln phi_i)/dn_j at T, p: symmetric, Gibbs-Duhem, and differences in n_j.
      double gibbs_duhem = 0.0;
      for (int j = 0; j < 2; ++j) {
        const auto uj = static_cast<std::size_t>(j);
        EXPECT_NEAR(w.n_dln_phi_dn[ui][uj], w.n_dln_phi_dn[uj][ui], 1e-12);
        gibbs_duhem += x_[uj] * w.n_dln_phi_dn[ui][uj];
        const double hn = 1e-5;
        Composition nu = x_, nd = x_;
        nu[uj] += hn;
        nd[uj] -= hn;
        for (Composition* c : {&nu, &nd}) {
          const double s = (*c)[0] + (*c)[1];
          (*c)[0] /= s;
          (*c)[1] /= s;
        }
        EXPECT_NEAR(w.n_dln_phi_dn[ui][uj],
                    (ln_phi(t, p, nu, i) - ln_phi(t, p, nd, i)) / (2 * hn), 1e-6);
      }
      EXPECT_NEAR(gibbs_duhem, 0.0, 1e-12);
    }
  }
}

TEST_F(PrBinary, ModeZeroLeavesTheRecordAndBadInputIsRefused) {
  CompositionDerivativeWork& w = composition_derivative_work;
  w.dln_phi_dp.fill(7.0);
  derivatives(0, 250.0, 16.0, x_);
  EXPECT_EQ(w.dln_phi_dp[0], 7.0);
  for (auto [t, d] : {std::pair{0.0, 16.0}, std::pair{250.0, -1.0}, std::pair{std::nan(""), 1.0}}) {
    const Out o = derivatives(1, t, d, x_);
    EXPECT_EQ(o.ierr, 193);
  }
  EXPECT_EQ(derivatives(1, 250.0, 1.0, Composition{}).ierr, 193);
}

// ---- the model on our fluid files -----------------------------------------------------------

struct Saturation {
  double p = 0, dl = 0, dv = 0;
  int ierr = 0;
  std::string herr;
};
Saturation satt(double t, const Composition& z) {
  Saturation s;
  Composition xl{}, xv{};
  ErrorText herr;
  SATT(t, z.data(), 1, s.p, s.dl, s.dv, xl.data(), xv.data(), s.ierr, herr);
  s.herr = std::string(herr.message());
  return s;
}

struct Flash {
  double t = 0, d = 0, dl = 0, dv = 0, q = 0, h = 0;
  Composition x{}, y{};
  int ierr = 0;
  std::string herr;
};
Flash tpflsh(double t, double p, const Composition& z) {
  Flash f;
  f.t = t;
  double e = 0, s = 0, cv = 0, cp = 0, w = 0;
  ErrorText herr;
  TPFLSH(t, p, z.data(), f.d, f.dl, f.dv, f.x.data(), f.y.data(), f.q, e, f.h, s, cv, cp, w,
         f.ierr, herr);
  f.herr = std::string(herr.message());
  return f;
}
Flash phflsh(double p, double h, const Composition& z) {
  Flash f;
  f.h = h;
  double e = 0, s = 0, cv = 0, cp = 0, w = 0;
  ErrorText herr;
  PHFLSH(p, h, z.data(), f.t, f.d, f.dl, f.dv, f.x.data(), f.y.data(), f.q, e, s, cv, cp, w,
         f.ierr, herr);
  f.herr = std::string(herr.message());
  return f;
}

double gibbs(double t, double d, const Composition& x) {
  double a = 0, g = 0;
  HELMHOLTZ_GIBBS_TDX(t, d, x.data(), a, g);
  return g;
}
double pressure(double t, double d, const Composition& x) {
  double p = 0;
  PRESSURE_TDX(t, d, x.data(), p);
  return p;
}

std::string hmx_file() { return std::string(VAPRON_FLUIDS) + "/HMX.bnc"; }

class PrFluids : public ::testing::Test {
 protected:
  void TearDown() override {
    int off = 0;
    PR_MODEL_SWITCH(off);
  }
  void switch_to(int mode) { PR_MODEL_SWITCH(mode); }
};

// R134a on the Peng-Robinson equation through the public routines: the saturation state has
// equal pressures and Gibbs energies, the flashes return the equation's own roots and invert
// each other; the deviations from the Helmholtz equation of R134a are recorded.
TEST_F(PrFluids, R134a) {
  ASSERT_EQ(mixture_test::setup({"r134a"}, hmx_file()).ierr, 0);
  const Composition z{1.0};
  const Saturation feq = satt(273.15, z);
  ASSERT_EQ(feq.ierr, 0) << feq.herr;
  const Flash feq_gas = tpflsh(300.0, 500.0, z);
  switch_to(1);
  ASSERT_EQ(eos_model_codes.heos, "PR ");
  ASSERT_EQ(eos_model_codes.eos_code[1], "PR ");

  const Saturation s = satt(273.15, z);
  ASSERT_EQ(s.ierr, 0) << s.herr;
  EXPECT_NEAR(pressure(273.15, s.dl, z), s.p, 1e-6 * s.p);
  EXPECT_NEAR(pressure(273.15, s.dv, z), s.p, 1e-6 * s.p);
  EXPECT_NEAR(gibbs(273.15, s.dl, z), gibbs(273.15, s.dv, z), 1e-4);
  double dl = 0, dv = 0;
  PR_DENSITY_ESTIMATE(273.15, s.p, z.data(), dl, dv);
  EXPECT_NEAR(s.dl, dl, 1e-6 * dl);
  EXPECT_NEAR(s.dv, dv, 1e-6 * dv);
  // Within the known reach of a cubic equation for this fluid.
  EXPECT_NEAR(s.p / feq.p, 1.0, 0.05);
  EXPECT_NEAR(s.dl / feq.dl, 1.0, 0.1);
  EXPECT_NEAR(s.dv / feq.dv, 1.0, 0.05);

  const Flash gas = tpflsh(300.0, 500.0, z);
  ASSERT_EQ(gas.ierr, 0) << gas.herr;
  PR_DENSITY_ESTIMATE(300.0, 500.0, z.data(), dl, dv);
  EXPECT_NEAR(gas.d, dv, 1e-9 * dv);
  const Flash back = phflsh(500.0, gas.h, z);
  ASSERT_EQ(back.ierr, 0) << back.herr;
  EXPECT_NEAR(back.t, 300.0, 1e-6);
  // Two-phase: the enthalpy of a quality 0.4 at the saturation pressure of 273.15 K.
  double hl = 0, hv = 0;
  ENTHALPY_TDX(273.15, s.dl, z.data(), hl);
  ENTHALPY_TDX(273.15, s.dv, z.data(), hv);
  const Flash wet = phflsh(s.p, 0.6 * hl + 0.4 * hv, z);
  ASSERT_EQ(wet.ierr, 0) << wet.herr;
  EXPECT_NEAR(wet.t, 273.15, 1e-5);
  EXPECT_NEAR(wet.q, 0.4, 1e-6);

  RecordProperty("satt_p_pr", std::to_string(s.p));
  RecordProperty("satt_p_feq", std::to_string(feq.p));
  RecordProperty("satt_dl_pr", std::to_string(s.dl));
  RecordProperty("satt_dl_feq", std::to_string(feq.dl));
  RecordProperty("satt_dv_pr", std::to_string(s.dv));
  RecordProperty("satt_dv_feq", std::to_string(feq.dv));
  RecordProperty("tp_d_pr", std::to_string(gas.d));
  RecordProperty("tp_d_feq", std::to_string(feq_gas.d));
  RecordProperty("tp_h_pr", std::to_string(gas.h));
  RecordProperty("tp_h_feq", std::to_string(feq_gas.h));
  const Flash feq_back = [&] {
    switch_to(0);
    return phflsh(500.0, gas.h, z);
  }();
  RecordProperty("ph_t_feq_at_pr_h", std::to_string(feq_back.t));
}

// Near the critical point of fluids whose own critical density lies far from the cubic's
// (Zc 0.23 to 0.26 against 0.3074): the saturation routines bracket by the equation's critical
// density, 1 / ((1 - 0.0778)/3 R Tc / Pc - c).
TEST_F(PrFluids, NearCriticalSaturation) {
  for (const char* name : {"water", "ammonia", "r41", "r134a"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(mixture_test::setup({name}, hmx_file()).ierr, 0);
    switch_to(1);
    const Composition z{1.0};
    double tc = 0, pc = 0, dc = 0;
    int ierr = 0;
    ErrorText herr;
    CRITICAL_PARAMETERS(z.data(), tc, pc, dc, ierr, herr);
    const double c = pr_component_data.prcoef[1][0];
    EXPECT_NEAR(dc, 1.0 / ((1.0 - 0.0778) / 3.0 * component_constants.gas_constant[1] * tc / pc - c),
                1e-12 * dc);
    for (double f : {0.99, 0.999}) {
      const Saturation s = satt(f * tc, z);
      ASSERT_EQ(s.ierr, 0) << f << " " << s.herr;
      EXPECT_LT(s.dv, dc);
      EXPECT_GT(s.dl, dc);
      EXPECT_NEAR(pressure(f * tc, s.dl, z), s.p, 1e-6 * s.p);
      EXPECT_NEAR(gibbs(f * tc, s.dl, z), gibbs(f * tc, s.dv, z), 1e-3);
    }
    switch_to(0);
  }
}

// The whole-fluid code alone (a PASSCMN write) does not make the density solver take the
// cubic's roots for a component on its own model: the density is that model's.
TEST_F(PrFluids, WholeFluidCodeAloneKeepsTheComponentsDensities) {
  ASSERT_EQ(mixture_test::setup({"r134a"}, hmx_file()).ierr, 0);
  PathText code("PR ");
  int ilng = 0, ierr = 0;
  double dbl = 0.0;
  ErrorText herr;
  PASSCMN("heos", 1, 0, 0, code, ilng, dbl, {}, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.message();
  ASSERT_EQ(eos_model_codes.heos, "PR ");
  int mode = -1;
  PR_MODEL_SWITCH(mode);
  EXPECT_EQ(mode, 0);
  const Composition z{1.0};
  double d = 0.0;
  TPRHO(250.0, 1000.0, z.data(), 1, 0, d, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.message();
  EXPECT_NEAR(pressure(250.0, d, z), 1000.0, 1e-6);
  eos_model_codes.heos.assign("FEQ");
}

// A blend: R410A on the Peng-Robinson equation has bubble and dew points, and its split between
// them has equal fugacities in both phases and closes the mass balance.
TEST_F(PrFluids, R410aTwoPhaseSplit) {
  ASSERT_EQ(mixture_test::setup({"r32", "r125"}, hmx_file()).ierr, 0);
  switch_to(1);
  const Composition z{0.697614699375863, 0.302385300624137};
  // Its bubble and dew points, and the split halfway between them.
  Saturation sat[2];
  for (int kph : {1, 2}) {
    Composition xl{}, xv{};
    ErrorText herr;
    Saturation& s = sat[kph - 1];
    SATT(273.15, z.data(), kph, s.p, s.dl, s.dv, xl.data(), xv.data(), s.ierr, herr);
    ASSERT_EQ(s.ierr, 0) << herr.message();
  }
  ASSERT_GT(sat[0].p, sat[1].p);
  const double p = 0.5 * (sat[0].p + sat[1].p);
  const Flash f = tpflsh(273.15, p, z);
  ASSERT_EQ(f.ierr, 0) << f.herr;
  ASSERT_GT(f.q, 0.0);
  ASSERT_LT(f.q, 1.0);
  Composition phil{}, phiv{};
  int ierr = 0;
  ErrorText herr;
  FUGACITY_COEFFICIENT_TDX(273.15, f.dl, f.x.data(), phil.data(), ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.message();
  FUGACITY_COEFFICIENT_TDX(273.15, f.dv, f.y.data(), phiv.data(), ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.message();
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(f.x[i] * phil[i] / (f.y[i] * phiv[i]), 1.0, 1e-6) << i;
    EXPECT_NEAR((1 - f.q) * f.x[i] + f.q * f.y[i], z[i], 1e-8) << i;
  }
  EXPECT_NEAR(pressure(273.15, f.dl, f.x), p, 1e-4);
  EXPECT_NEAR(pressure(273.15, f.dv, f.y), p, 1e-4);
  RecordProperty("r410a_bubble_p_pr", std::to_string(sat[0].p));
  RecordProperty("r410a_dew_p_pr", std::to_string(sat[1].p));
}

// The switch: the query changes nothing; a switch keeps the former codes, and switching back
// restores them (a code that began "PR" was not kept); SETMOD forgets what was kept.
TEST_F(PrFluids, ModelSwitch) {
  ASSERT_EQ(mixture_test::setup({"r32", "r125"}, hmx_file()).ierr, 0);
  const ModelCode heos = eos_model_codes.heos, first = eos_model_codes.eos_code[1];
  ASSERT_EQ(heos, "HMX");
  SaturationCallCache& cache = *saturation_call_cache;
  int mode = 0;
  switch_to(0);  // nothing kept: nothing changes
  EXPECT_EQ(eos_model_codes.heos, heos);
  cache.satt_cache_valid = cache.satp_cache_valid = kTrue;
  cache.satd_reference_liquid_density = 123.0;  // a value of the former model
  mode = -1;
  PR_MODEL_SWITCH(mode);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(cache.satt_cache_valid, kTrue);
  EXPECT_EQ(cache.satp_cache_valid, kTrue);
  EXPECT_EQ(cache.satd_reference_liquid_density, 123.0);

  eos_model_codes.eos_code[2].assign("PR3");
  switch_to(3);
  EXPECT_EQ(eos_model_codes.heos, "PR3");
  EXPECT_NE(saturation_call_cache->satd_reference_liquid_density, 123.0);
  for (const char* expect : {"PR3", "PR "}) {
    mode = -1;
    PR_MODEL_SWITCH(mode);
    EXPECT_EQ(mode, 1) << expect;
  }
  switch_to(1);
  EXPECT_EQ(eos_model_codes.heos, "PR ");
  switch_to(0);
  EXPECT_EQ(eos_model_codes.heos, heos);
  EXPECT_EQ(eos_model_codes.eos_code[1], first);
  EXPECT_EQ(eos_model_codes.eos_code[2], "PR ");
  eos_model_codes.eos_code[2] = first;

  switch_to(1);
  std::array<ModelCode, kMaxComponents> codes;
  codes.fill(ModelCode(KDV));
  int ierr = 0;
  ErrorText herr;
  SETMOD(2, ModelCode("EOS"), ModelCode("HMX"), codes, ierr, herr);
  EXPECT_TRUE(pr_codes.mixture_code.is_blank());
  switch_to(0);  // nothing kept any more
  EXPECT_EQ(eos_model_codes.heos, "HMX");
}

// ---- the fluid-file data block --------------------------------------------------------------

// R134a's file with a Peng-Robinson section of its own constants (Tc 374.3 K marks them) and
// a translation; `lines` cuts the block short, `garbled` (1-based) makes a line unreadable.
std::string r134a_with_block(int lines = 14, int garbled = 0) {
  std::ifstream in(mixture_test::fluid("r134a"));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const char* block[] = {"170.0  !lower temperature limit", "450.0", "60000.0", "16.0", "PH0",
                         "102.032", "0.32684", "374.3", "4059.28", "5.017053", "8.314471", "1",
                         "0.001  !translation [L/mol]"};
  std::string section = "@EOS    !equation of state\nPR   Peng-Robinson equation\n?a test\n"
                        "!end of info\n";
  for (int i = 0; i < lines - 1; ++i)
    section += std::string(i + 1 == garbled ? "x" : "") + block[i] + "\n";
  text.insert(text.find("@END"), section + "\n");
  return text;
}

struct SetupResult {
  int ierr = 0;
  std::string herr;
};
SetupResult set_up_file(const std::string& path, const char* code) {
  std::array<PathText, kMaxComponents> names;
  names[0].assign(path);
  std::array<ModelCode, kMaxComponents> codes;
  codes.fill(ModelCode(KDV));
  codes[0].assign(code);
  SetupResult r;
  ErrorText herr;
  SETMOD(1, ModelCode("EOS"), ModelCode("HMX"), codes, r.ierr, herr);
  ModelCode hrf("DEF");
  SETUP(1, names, PathText(hmx_file()), hrf, r.ierr, herr);
  r.herr = std::string(herr.message());
  return r;
}

class PrBlock : public ::testing::Test {
 protected:
  void TearDown() override {
    std::array<ModelCode, kMaxComponents> codes;
    codes.fill(ModelCode(KDV));
    int ierr = 0;
    ErrorText herr;
    SETMOD(1, ModelCode(KDV), ModelCode("HMX"), codes, ierr, herr);
  }
};

// Asked for by SETMOD ("PR " or the untranslated "PR3") the block becomes R134a's model;
// otherwise it fills only the
// Peng-Robinson record, and a file without a block gets its own constants and an estimated
// translation.
TEST_F(PrBlock, DefinesTheModelOrOnlyItsRecord) {
  const mixture_test::TempFile file("r134a_pr.fld", r134a_with_block());
  SetupResult r = set_up_file(file.path(), "PR ");
  ASSERT_EQ(r.ierr, 0) << r.herr;
  EXPECT_EQ(eos_model_codes.heos, "PR ");
  EXPECT_EQ(eos_model_codes.eos_code[1], "PR ");
  EXPECT_EQ(component_constants.tcrit[1], 374.3);
  EXPECT_EQ(reducing_parameters.tz[1], 374.3);
  EXPECT_EQ(component_constants.tmeos[1], 170.0);
  EXPECT_EQ(component_constants.triple_point_pressure[1], 0.0);
  EXPECT_NEAR(component_constants.zcrit[1], 4059.28 / (8.314471 * 374.3 * 5.017053), 1e-15);
  EXPECT_EQ(pr_component_data.prcoef[1][0], 0.001);
  EXPECT_EQ(pr_component_data.nprcoef[1], 1);
  const Composition z{1.0};
  const Saturation s = satt(273.15, z);
  ASSERT_EQ(s.ierr, 0) << s.herr;
  EXPECT_NEAR(pressure(273.15, s.dl, z), s.p, 1e-6 * s.p);
  EXPECT_NEAR(gibbs(273.15, s.dl, z), gibbs(273.15, s.dv, z), 1e-4);

  // The untranslated form: the same liquid volume less the translation.
  double d = 0.0, d3 = 0.0;
  ErrorText herr;
  TPRHO(250.0, 1000.0, z.data(), 1, 0, d, r.ierr, herr);
  r = set_up_file(file.path(), "PR3");
  ASSERT_EQ(r.ierr, 0) << r.herr;
  EXPECT_EQ(eos_model_codes.heos, "PR3");
  TPRHO(250.0, 1000.0, z.data(), 1, 0, d3, r.ierr, herr);
  EXPECT_NEAR(1.0 / d3 - 1.0 / d, 0.001, 1e-12);

  r = set_up_file(file.path(), "KDV");
  ASSERT_EQ(r.ierr, 0) << r.herr;
  EXPECT_EQ(eos_model_codes.eos_code[1], "FEQ");
  EXPECT_EQ(component_constants.tcrit[1], 374.21);
  EXPECT_EQ(reducing_parameters.tz[1], 374.18);
  EXPECT_EQ(pr_component_data.tcpr[1], 374.3);
  EXPECT_EQ(pr_component_data.prcoef[1][0], 0.001);

  r = set_up_file(mixture_test::fluid("r134a"), "KDV");
  ASSERT_EQ(r.ierr, 0) << r.herr;
  EXPECT_EQ(pr_component_data.tcpr[1], 374.21);
  EXPECT_EQ(pr_component_data.acnpr[1], 0.32684);
  EXPECT_EQ(pr_component_data.nprcoef[1], 0);
  const double w = 0.32684;
  const double c = 8.314471 * 374.21 / 4059.28 *
                   (-0.014471 + 0.067498 * w - 0.084852 * w * w + 0.067298 * w * w * w -
                    0.017366 * w * w * w * w);
  EXPECT_NEAR(pr_component_data.prcoef[1][0], c, 1e-15);
}

// A block that ends early or holds an unreadable value is an error of the setup, not a
// model of whatever it held.
TEST_F(PrBlock, BadBlockIsRefused) {
  struct Case {
    int lines, garbled;
    int ierr;
    const char* text;
  } cases[] = {
      {14, 8, 104, "PR_SETUP_COMPONENT error 1] unreadable value in data line   8"},
      {14, 13, 104, "PR_SETUP_COMPONENT error 1] unreadable value in data line  13"},
      // At the end of the file the reader's own end-of-file error follows.
      {12, 0, 102, "[SETUP error 102]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines) + " " + std::to_string(c.garbled));
    const mixture_test::TempFile file("r134a_bad.fld", r134a_with_block(c.lines, c.garbled));
    const SetupResult r = set_up_file(file.path(), "PR ");
    EXPECT_EQ(r.ierr, c.ierr) << r.herr;
    EXPECT_NE(r.herr.find(c.text), std::string::npos) << r.herr;
  }
}

}  // namespace
}  // namespace vapron
