// The property functions at hand-worked states of a one-term fluid, at and below the
// zero-density switch, for bad input and vanishing denominators, in the BWR branch, for
// mixtures and reference offsets, and the search, supercompressibility and curvature routines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "properties/eos/bwr_model.h"
#include "properties/eos/feq_model.h"
#include "properties/eos/mixture_models.h"
#include "tests/fluids/check_values.h"
#include "tests/properties/eos/property_support.h"

namespace vapron {
namespace {

using namespace property_test;

constexpr double kR = 8.314472;
constexpr double kMarker = -9999960.0;   // no finite value
constexpr double kNoValue = -9999990.0;  // no value

// ---- a one-term fluid worked by hand --------------------------------------------------------
// plain.fld: alphar = 0.5 tau delta with Tred = 300 K, Dred = 10 mol/L, cp0 = 4 R, M = 30.07.
// At T = 250 K and D = 2 mol/L: tau = 1.2, delta = 0.2, so phi00 = phi01 = phi10 = phi11 = 0.12
// and every other residual derivative is 0; B = 0.5 tau / Dred = 0.06 L/mol and
// T dB/dT = -B. The ideal gas starts from 300 K and 1 mol/L.
class PropertyOneTermFluid : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(set_up_fixture({"plain.fld"})); }
  static constexpr double t = 250.0, d = 2.0, phi = 0.12;
  static double ideal_h() { return 4.0 * kR * (t - 300.0); }
  static double ideal_s(double dens) {
    return 4.0 * kR * std::log(t / 300.0) - kR * std::log(t * dens / 300.0);
  }
};

TEST_F(PropertyOneTermFluid, PressureAndItsDerivatives) {
  const double rt = kR * t;
  EXPECT_NEAR(at(PRESSURE_TDX, t, d), d * rt * (1.0 + phi), 1e-12 * d * rt);
  EXPECT_NEAR(at(DP_DRHO_TDX, t, d), rt * (1.0 + 2.0 * phi), 1e-12 * rt);
  EXPECT_NEAR(at(D2P_DRHO2_TDX, t, d), 2.0 * phi * rt / d, 1e-12 * rt);
  EXPECT_NEAR(at(DP_DT_TDX, t, d), kR * d, 1e-12 * kR * d);
  // Zero density: P = 0, dP/dD = r T, d2P/dD2 = 2 B r T.
  EXPECT_EQ(at(PRESSURE_TDX, t, 0.0), 0.0);
  EXPECT_NEAR(at(DP_DRHO_TDX, t, 0.0), rt, 1e-12 * rt);
  EXPECT_NEAR(at(D2P_DRHO2_TDX, t, 0.0), 2.0 * 0.06 * rt, 1e-9 * rt);
  EXPECT_EQ(at(DP_DT_TDX, t, 0.0), 0.0);
}

TEST_F(PropertyOneTermFluid, CaloricPropertiesAndSets) {
  const double rt = kR * t, cv = 3.0 * kR, cp = cv + kR / 1.24;
  const double e = ideal_h() - rt + phi * rt, h = ideal_h() + 2.0 * phi * rt;
  const double s = ideal_s(d), a = e - t * s;
  const double w = std::sqrt(1000.0 * rt * (cp / cv) * 1.24 / 30.07);
  const double hjt = -2.0 * phi / (d * cp * 1.24);
  const Set v = properties(t, d);
  const All all = all_properties(t, d);
  struct Case {
    const char* name;
    double actual, expected;
  };
  double cv1 = 0, cp1 = 0, a1 = 0, g1 = 0;
  HEAT_CAPACITIES_TDX(t, d, kPure.data(), cv1, cp1);
  HELMHOLTZ_GIBBS_TDX(t, d, kPure.data(), a1, g1);
  const Case cases[] = {
      {"e", at(INTERNAL_ENERGY_TDX, t, d), e},
      {"h", at(ENTHALPY_TDX, t, d), h},
      {"s", at(ENTROPY_TDX, t, d), s},
      {"cv", cv1, cv},
      {"cp", cp1, cp},
      {"A", a1, a},
      {"G", g1, a + rt * (1.0 + phi)},
      {"set p", v.p, d * rt * 1.12},
      {"set e", v.e, e},
      {"set h", v.h, h},
      {"set s", v.s, s},
      {"set cv", v.cv, cv},
      {"set cp", v.cp, cp},
      {"set w", v.w, w},
      {"set hjt", v.hjt, hjt},
      {"all w", all.w, w},
      {"all A", all.a, a},
      {"all Z", all.z, 1.12},
      {"all kappa", all.kappa, 1.0 / (d * rt * 1.24)},
      {"all beta", all.beta, kR * d / (d * rt * 1.24)},
      {"all dD/dT", all.dddt, -kR * d / (rt * 1.24)},
      {"all dcv/dT", all.dcvdt, 0.0},
      {"all d2P/dT dD", all.d2pdtdd, kR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.actual, c.expected, 1e-11 * std::max(1.0, std::abs(c.expected)));
  }
  double ar = 0, gd = 0;
  RESIDUAL_HELMHOLTZ_GIBBS_TDX(t, d, kPure.data(), ar, gd);
  EXPECT_NEAR(ar, phi * rt, 1e-12 * rt);
  EXPECT_NEAR(gd, 2.0 * phi * rt + rt * std::log(d), 1e-12 * rt);
}

TEST_F(PropertyOneTermFluid, ZeroDensityFormsSwitchAtOneHundredMillionth) {
  const double rt = kR * t, b = 0.06, cp0 = 4.0 * kR;
  // At 1e-8 mol/L and below: the virial forms; just above: the full ones, which agree to the
  // accuracy of the virial expansion (here exact in B).
  for (double dens : {0.0, 0.5e-8, 1e-8}) {
    SCOPED_TRACE(dens);
    const All all = all_properties(t, dens);
    EXPECT_NEAR(all.hjt, -2.0 * b / cp0, 1e-9 * b / cp0);
    EXPECT_EQ(all.beta, 1.0 / t);
    EXPECT_NEAR(all.d2pdd2, 2.0 * b * rt, 1e-9 * rt);
    EXPECT_NEAR(properties(t, dens).hjt, -2.0 * b / cp0, 1e-9 * b / cp0);
    double c[6];
    ENTHALPY_DERIVATIVES_TDX(t, dens, kPure.data(), c[0], c[1], c[2], c[3], c[4], c[5]);
    EXPECT_NEAR(c[2], 2.0 * b * rt, 1e-9 * rt);
    EXPECT_EQ(c[3], kMarker);
    EXPECT_EQ(c[5], kMarker);
  }
  const All at0 = all_properties(t, 0.0);
  EXPECT_EQ(at0.p, 0.0);
  EXPECT_EQ(at0.z, 1.0);
  EXPECT_EQ(at0.kappa, kNoValue);
  EXPECT_NEAR(at0.cp - at0.cv, kR, 1e-12 * kR);
  const All above = all_properties(t, 2e-8);
  EXPECT_NEAR(above.hjt, -2.0 * b / cp0, 1e-6 * b / cp0);
  EXPECT_NEAR(above.beta, 1.0 / t, 1e-6 / t);
  EXPECT_NEAR(above.kappa, 1.0 / above.p, 1e-6 / above.p);
  // Entropy and Helmholtz energy stay finite at zero density (1e-40 in the logarithm; the
  // ideal-gas set takes 1e-20).
  EXPECT_NEAR(at(ENTROPY_TDX, t, 0.0), ideal_s(1e-40), 1e-12 * ideal_s(1e-40));
  Set ig{};
  double a0 = 0, g0 = 0;
  IDEAL_GAS_PROPERTIES_TDX(t, 0.0, kPure.data(), ig.p, ig.e, ig.h, ig.s, ig.cv, ig.cp, ig.w, a0,
                           g0);
  EXPECT_EQ(ig.p, 0.0);
  EXPECT_NEAR(ig.s, ideal_s(1e-20), 1e-12 * ideal_s(1e-20));
  // (dh/dP)_T at D' = max(D, 1e-10).
  double lo[6], floor_value[6];
  ENTHALPY_DERIVATIVES_TDX(t, 1e-11, kPure.data(), lo[0], lo[1], lo[2], lo[3], lo[4], lo[5]);
  ENTHALPY_DERIVATIVES_TDX(t, 1e-10, kPure.data(), floor_value[0], floor_value[1], floor_value[2],
                           floor_value[3], floor_value[4], floor_value[5]);
  EXPECT_EQ(lo[4], floor_value[4]);
  // The expansion coefficients of the ideal gas at D = 0.
  double x[10];
  EXPANSION_COEFFICIENTS_TDX(t, 0.0, kPure.data(), x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7],
                             x[8], x[9]);
  EXPECT_EQ(x[3], 1.0);
  EXPECT_NEAR(x[2], cp0 / (cp0 - kR), 1e-12);
  EXPECT_EQ(x[4], kNoValue);
  EXPECT_NEAR(x[9], cp0 * t, 1e-12 * cp0 * t);
  // The state derivatives at D = 0.
  double v[15];
  PVT_DERIVATIVES_TDX(t, 0.0, kPure.data(), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8],
                      v[9], v[10], v[11], v[12], v[13], v[14]);
  const double expected[15] = {rt,           0.0,
                               2.0 * b * rt, 0.0,
                               kR,           1.0 / rt,
                               0.0,          -2.0 * b / (rt * rt),
                               0.0,          -1.0 / (rt * t),
                               kMarker,      kMarker,
                               kMarker,      kMarker,
                               kMarker};
  for (int k = 0; k < 15; ++k) EXPECT_NEAR(v[k], expected[k], 1e-9 * std::abs(expected[k])) << k;
}

// Every function at a temperature that is no temperature: zeros (the set of all properties
// with its marker last), no gas constant stored except by PROPERTIES_TDX, and the state
// derivatives leave the caller's values.
TEST_F(PropertyOneTermFluid, NonPositiveTemperatureGivesZeros) {
  using Outputs = std::vector<double>;
  struct Function {
    const char* name;
    std::function<Outputs(double)> call;
  };
  const double* x = kPure.data();
  const Function functions[] = {
      {"PRESSURE_TDX", [&](double tt) { return Outputs{at(PRESSURE_TDX, tt, d)}; }},
      {"DP_DRHO_TDX", [&](double tt) { return Outputs{at(DP_DRHO_TDX, tt, d)}; }},
      {"D2P_DRHO2_TDX", [&](double tt) { return Outputs{at(D2P_DRHO2_TDX, tt, 0.0)}; }},
      {"DP_DT_TDX", [&](double tt) { return Outputs{at(DP_DT_TDX, tt, d)}; }},
      {"ENTROPY_TDX", [&](double tt) { return Outputs{at(ENTROPY_TDX, tt, d)}; }},
      {"INTERNAL_ENERGY_TDX", [&](double tt) { return Outputs{at(INTERNAL_ENERGY_TDX, tt, d)}; }},
      {"ENTHALPY_TDX", [&](double tt) { return Outputs{at(ENTHALPY_TDX, tt, d)}; }},
      {"DRHO_DP_TDX", [&](double tt) { return Outputs{at(DRHO_DP_TDX, tt, d)}; }},
      {"DRHO_DT_TDX", [&](double tt) { return Outputs{at(DRHO_DT_TDX, tt, d)}; }},
      {"HEAT_CAPACITIES_TDX",
       [&](double tt) {
         Outputs o(2);
         HEAT_CAPACITIES_TDX(tt, d, x, o[0], o[1]);
         return o;
       }},
      {"HEAT_CAPACITIES_COMPONENT",
       [&](double tt) {
         Outputs o(2);
         HEAT_CAPACITIES_COMPONENT(1, tt, d, o[0], o[1]);
         return o;
       }},
      {"DP_DRHO_COMPONENT",
       [&](double tt) {
         Outputs o(2);
         DP_DRHO_COMPONENT(1, tt, d, o[0]);
         DP_DT_COMPONENT(1, tt, d, o[1]);
         return o;
       }},
      {"HELMHOLTZ_GIBBS_TDX",
       [&](double tt) {
         Outputs o(4);
         HELMHOLTZ_GIBBS_TDX(tt, d, x, o[0], o[1]);
         RESIDUAL_HELMHOLTZ_GIBBS_TDX(tt, d, x, o[2], o[3]);
         return o;
       }},
      {"IDEAL_GAS_PROPERTIES_TDX",
       [&](double tt) {
         Outputs o(9);
         IDEAL_GAS_PROPERTIES_TDX(tt, d, x, o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8]);
         return o;
       }},
      {"ALL_PROPERTIES_TDX", [&](double tt) { return values_of(all_properties(tt, d)); }},
      {"EXPANSION_COEFFICIENTS_TDX",
       [&](double tt) {
         Outputs o(10);
         EXPANSION_COEFFICIENTS_TDX(tt, d, x, o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8],
                                    o[9]);
         return o;
       }},
      {"RESIDUAL_PROPERTIES_TDX",
       [&](double tt) {
         Outputs o(8);
         RESIDUAL_PROPERTIES_TDX(tt, d, x, o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7]);
         return o;
       }},
      {"ENTHALPY_DERIVATIVES_TDX",
       [&](double tt) {
         Outputs o(6);
         ENTHALPY_DERIVATIVES_TDX(tt, d, x, o[0], o[1], o[2], o[3], o[4], o[5]);
         return o;
       }},
      {"THERMODYNAMIC_CURVATURE_TDX",
       [&](double tt) {
         Outputs o(2);
         int ierr = 0;
         ErrorText herr;
         THERMODYNAMIC_CURVATURE_TDX(tt, d, x, o[0], ierr, herr);
         o[1] = ierr;
         return o;
       }},
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double tt : {0.0, -10.0, nan}) {
    for (const Function& f : functions) {
      SCOPED_TRACE(std::string(f.name) + " at " + std::to_string(tt));
      current_gas_constant.r = 1.0;
      Outputs o = f.call(tt);
      const std::string_view name = f.name;
      if (name == "ALL_PROPERTIES_TDX") {
        EXPECT_EQ(o.back(), kNoValue);
        o.pop_back();
      }
      if (name == "THERMODYNAMIC_CURVATURE_TDX" && std::isnan(tt)) {
        // With an error pair, a temperature that is no number is refused.
        EXPECT_EQ(o[1], 1.0);
        o[1] = 0.0;
      }
      if (name == "EXPANSION_COEFFICIENTS_TDX") {
        // From the zero set: the ideal-gas kT = 1 and no adiabatic compressibility.
        EXPECT_EQ(o[3], 1.0);
        EXPECT_EQ(o[4], kNoValue);
        o[3] = o[4] = 0.0;
      }
      for (double v : o) EXPECT_EQ(v, 0.0);
      EXPECT_EQ(current_gas_constant.r, 1.0);
    }
    SCOPED_TRACE(tt);
    current_gas_constant.r = 1.0;
    const Set v = properties(tt, d);
    for (double q : {v.p, v.e, v.h, v.s, v.cv, v.cp, v.w, v.hjt}) EXPECT_EQ(q, 0.0);
    EXPECT_EQ(current_gas_constant.r, kR);
    double pvt[15];
    for (double& q : pvt) q = 7.0;
    PVT_DERIVATIVES_TDX(tt, d, x, pvt[0], pvt[1], pvt[2], pvt[3], pvt[4], pvt[5], pvt[6], pvt[7],
                        pvt[8], pvt[9], pvt[10], pvt[11], pvt[12], pvt[13], pvt[14]);
    for (double q : pvt) EXPECT_EQ(q, 7.0);
  }
}

// Negative densities are evaluated as they stand (the residual part vanishes there); nothing
// comes back as NaN.
TEST_F(PropertyOneTermFluid, NegativeDensityGivesNumbers) {
  const double dens = -1.0;
  EXPECT_NEAR(at(PRESSURE_TDX, t, dens), dens * kR * t, 1e-12 * kR * t);
  const Set v = properties(t, dens);
  const All all = all_properties(t, dens);
  for (double q : values_of(v)) EXPECT_TRUE(std::isfinite(q));
  for (double q : values_of(all)) EXPECT_TRUE(std::isfinite(q));
  EXPECT_EQ(all.kappa, kNoValue);  // zero-density form without a positive pressure
  double ar = 0, gd = 0;
  RESIDUAL_HELMHOLTZ_GIBBS_TDX(t, dens, kPure.data(), ar, gd);
  EXPECT_EQ(gd, kMarker);
  RESIDUAL_HELMHOLTZ_GIBBS_TDX(t, 0.0, kPure.data(), ar, gd);
  EXPECT_EQ(gd, kMarker);
  double pvt[15], hd[6], c[10];
  PVT_DERIVATIVES_TDX(t, dens, kPure.data(), pvt[0], pvt[1], pvt[2], pvt[3], pvt[4], pvt[5], pvt[6],
                      pvt[7], pvt[8], pvt[9], pvt[10], pvt[11], pvt[12], pvt[13], pvt[14]);
  ENTHALPY_DERIVATIVES_TDX(t, dens, kPure.data(), hd[0], hd[1], hd[2], hd[3], hd[4], hd[5]);
  EXPANSION_COEFFICIENTS_TDX(t, dens, kPure.data(), c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7],
                             c[8], c[9]);
  for (double q : pvt) EXPECT_TRUE(std::isfinite(q));
  for (double q : hd) EXPECT_TRUE(std::isfinite(q));
  for (double q : c) EXPECT_TRUE(std::isfinite(q));
}

// Models made so that a denominator vanishes exactly at T = 300 K: alphar = -0.5 tau delta
// gives dP/dD = 0 at D = 10 mol/L (a spinodal), alphar = 0.5 tau^2 delta gives dP/dT = 0 at
// D = 20 mol/L. The quotients that have no value there give the marker.
TEST_F(PropertyOneTermFluid, VanishingDenominatorsGiveTheMarker) {
  struct Case {
    const char* name;
    double a, t_exponent, dens;
    std::vector<int> pvt_markers;  // positions among the 15 state derivatives
    std::vector<int> enthalpy_markers;
    bool density_derivative_markers;
  };
  const Case cases[] = {
      {"dP/dD = 0", -0.5, 1.0, 10.0, {5, 6, 7, 8, 9}, {1, 4}, true},
      {"dP/dT = 0", 0.5, 2.0, 20.0, {10, 11, 12, 13, 14}, {3, 5}, false},
  };
  FeqModelData& m = feq_model_data;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m.afeq[1][0] = c.a;
    m.tifeq[1][0] = c.t_exponent;
    BUILD_FEQ_EXPONENT_TABLES(1);
    forget_saved_state();
    const double tt = 300.0;
    const bool spinodal = c.density_derivative_markers;
    ASSERT_EQ(spinodal ? at(DP_DRHO_TDX, tt, c.dens) : at(DP_DT_TDX, tt, c.dens), 0.0);
    double v[15];
    PVT_DERIVATIVES_TDX(tt, c.dens, kPure.data(), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7],
                        v[8], v[9], v[10], v[11], v[12], v[13], v[14]);
    for (int k = 0; k < 15; ++k) {
      const bool marked =
          std::find(c.pvt_markers.begin(), c.pvt_markers.end(), k) != c.pvt_markers.end();
      EXPECT_EQ(v[k] == kMarker, marked) << "state derivative " << k << ": " << v[k];
      EXPECT_TRUE(std::isfinite(v[k]));
    }
    double hd[6];
    ENTHALPY_DERIVATIVES_TDX(tt, c.dens, kPure.data(), hd[0], hd[1], hd[2], hd[3], hd[4], hd[5]);
    for (int k = 0; k < 6; ++k) {
      const bool marked = std::find(c.enthalpy_markers.begin(), c.enthalpy_markers.end(), k) !=
                          c.enthalpy_markers.end();
      EXPECT_EQ(hd[k] == kMarker, marked) << "enthalpy derivative " << k << ": " << hd[k];
    }
    double r[8];
    RESIDUAL_PROPERTIES_TDX(tt, c.dens, kPure.data(), r[0], r[1], r[2], r[3], r[4], r[5], r[6],
                            r[7]);
    EXPECT_EQ(r[5] == kMarker, spinodal);  // cpr
    EXPECT_EQ(at(DRHO_DP_TDX, tt, c.dens) == kMarker, spinodal);
    EXPECT_EQ(at(DRHO_DT_TDX, tt, c.dens) == kMarker, spinodal);
  }
}

TEST_F(PropertyOneTermFluid, CurvatureOfAnIdealGasAndWhereItHasNone) {
  int ierr = 0;
  ErrorText herr;
  double curv = 1.0;
  THERMODYNAMIC_CURVATURE_TDX(t, 0.9e-8, kPure.data(), curv, ierr, herr);
  EXPECT_EQ(curv, 0.0);
  THERMODYNAMIC_CURVATURE_TDX(t, 1e-8, kPure.data(), curv, ierr, herr);
  EXPECT_NE(curv, 0.0);
  EXPECT_EQ(ierr, 0);
  // Without the residual term the fluid is an ideal gas: no curvature.
  feq_model_data.afeq[1][0] = 0.0;
  forget_saved_state();
  THERMODYNAMIC_CURVATURE_TDX(t, d, kPure.data(), curv, ierr, herr);
  EXPECT_EQ(ierr, 0);
  EXPECT_NEAR(curv, 0.0, 1e-30);
  // With cp0 = R as well, cv = 0: d2alpha/dtau2 vanishes and there is no curvature.
  ideal_gas_cp_data.cpc0[1][0] = 1.0;
  reset_cpp_cache_all();
  THERMODYNAMIC_CURVATURE_TDX(t, d, kPure.data(), curv, ierr, herr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(curv, 0.0);
  EXPECT_EQ(herr.message().substr(0, 37), "[THERMODYNAMIC_CURVATURE_TDX error 1]");
}

TEST_F(PropertyOneTermFluid, IsothermExtremumSearch) {
  double dopt = 0, fopt = 0;
  int ierr = 1;
  // The entropy falls with density: its maximum on [1, 5] is at the lower end.
  ISOTHERM_EXTREMUM_SEARCH(1.0, 5.0, 60, true, kPure.data(), t, 0.0, 0.0, 'S', dopt, fopt, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_NEAR(dopt, 1.0, 1e-9);
  EXPECT_NEAR(fopt, at(ENTROPY_TDX, t, 1.0), 1e-8);
  // The enthalpy rises with density: its minimum is at the lower end too.
  ISOTHERM_EXTREMUM_SEARCH(1.0, 5.0, 60, false, kPure.data(), t, 0.0, 0.0, 'H', dopt, fopt, ierr);
  EXPECT_NEAR(dopt, 1.0, 1e-9);
  EXPECT_NEAR(fopt, at(ENTHALPY_TDX, t, 1.0), 1e-6);
  // Without steps: the middle of the interval, and the value at its 0.618 point.
  const double p = 1.0 + 0.61803398875 * 4.0;
  for (char kind : {'H', 'E', 'S'}) {
    for (bool lmax : {true, false}) {
      SCOPED_TRACE(std::string(1, kind) + (lmax ? " max" : " min"));
      ISOTHERM_EXTREMUM_SEARCH(1.0, 5.0, 0, lmax, kPure.data(), t, 0.0, 0.0, kind, dopt, fopt,
                               ierr);
      EXPECT_EQ(dopt, 3.0);
      const Scalar f = kind == 'H' ? ENTHALPY_TDX : kind == 'E' ? INTERNAL_ENERGY_TDX : ENTROPY_TDX;
      EXPECT_EQ(fopt, at(f, t, p));
    }
  }
  ISOTHERM_EXTREMUM_SEARCH(1.0, 5.0, 10, true, kPure.data(), t, 0.0, 0.0, 'X', dopt, fopt, ierr);
  EXPECT_EQ(fopt, 0.0);
}

// A supercritical isotherm of carbon dioxide: h has its minimum where the Joule-Thomson
// coefficient changes sign.
TEST(PropertySearch, EnthalpyMinimumAlongAnIsothermIsOnTheInversionCurve) {
  ASSERT_TRUE(set_up("co2"));
  const double t = 320.0;
  double dopt = 0, fopt = 0;
  int ierr = 1;
  ISOTHERM_EXTREMUM_SEARCH(5.0, 25.0, 80, false, kPure.data(), t, 0.0, 0.0, 'H', dopt, fopt, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_LT(std::abs(properties(t, dopt).hjt), 1e-6 * std::abs(properties(t, 5.0).hjt));
  EXPECT_NEAR(fopt, at(ENTHALPY_TDX, t, dopt), 1e-8 * std::abs(fopt));
}

// ---- the 32-term BWR branch -----------------------------------------------------------------

// bwr.fld: a made-up 32-term BWR fluid with cp0 = R (4 + 0.001 T/K). The branch of the closed
// forms must give what the reduced derivatives of the same model give through the component
// dispatch (the branch any other whole-fluid code takes).
TEST(PropertyBwr, ClosedFormsAgreeWithTheReducedDerivatives) {
  ASSERT_TRUE(set_up_fixture({"bwr.fld"}));
  ASSERT_EQ(eos_model_codes.heos, "BWR");
  const double* x = kPure.data();
  struct Values {
    Set set;
    All all;
    std::vector<double> single;
  };
  auto evaluate = [&](double t, double d) {
    Values v{properties(t, d), all_properties(t, d), {}};
    double cv, cp, a, g, ar, gd;
    HEAT_CAPACITIES_TDX(t, d, x, cv, cp);
    HELMHOLTZ_GIBBS_TDX(t, d, x, a, g);
    RESIDUAL_HELMHOLTZ_GIBBS_TDX(t, d, x, ar, gd);
    v.single = {at(PRESSURE_TDX, t, d),
                at(DP_DRHO_TDX, t, d),
                at(D2P_DRHO2_TDX, t, d),
                at(DP_DT_TDX, t, d),
                at(ENTROPY_TDX, t, d),
                at(INTERNAL_ENERGY_TDX, t, d),
                at(ENTHALPY_TDX, t, d),
                at(DRHO_DP_TDX, t, d),
                at(DRHO_DT_TDX, t, d),
                cv,
                cp,
                a,
                g,
                ar,
                gd};
    return v;
  };
  for (double t : {250.0, 380.0, 480.0}) {
    for (double d : {2e-8, 0.5, 5.0, 12.0}) {
      SCOPED_TRACE(std::to_string(t) + " K, " + std::to_string(d) + " mol/L");
      eos_model_codes.heos.assign("BWR");
      const Values closed = evaluate(t, d);
      eos_model_codes.heos.assign("FEQ");  // not "BWR": slot 1 through the dispatch
      const Values reduced = evaluate(t, d);
      const double scale = std::abs(closed.set.e) + std::abs(t * closed.set.s) + kR * t;
      auto same = [&](double a, double b, double own_scale) {
        EXPECT_NEAR(a, b, 1e-10 * std::max(std::abs(b), own_scale));
      };
      for (std::size_t k = 0; k < closed.single.size(); ++k) {
        SCOPED_TRACE(k);
        same(closed.single[k], reduced.single[k], k >= 4 ? scale : 0.0);
      }
      const std::vector<double> a = values_of(closed.set), b = values_of(reduced.set);
      for (int k = 0; k < 8; ++k) same(a[k], b[k], scale);
      const All& ca = closed.all;
      const All& ra = reduced.all;
      for (double All::*f : {&All::z, &All::a, &All::g, &All::kappa, &All::beta, &All::dpdd,
                             &All::d2pdd2, &All::dpdt, &All::dddt, &All::dddp})
        same(ca.*f, ra.*f, scale);
      // The closed forms give no third derivatives.
      EXPECT_EQ(ca.d2pdt2, 0.0);
      EXPECT_EQ(ca.d2pdtdd, 0.0);
      EXPECT_EQ(ca.dcvdt, 0.0);
      EXPECT_EQ(ca.last, kNoValue);
    }
  }
  eos_model_codes.heos.assign("BWR");
}

TEST(PropertyBwr, ZeroDensityFormsOfTheBranch) {
  ASSERT_TRUE(set_up_fixture({"bwr.fld"}));
  const double* x = kPure.data();
  const double t = 300.0, cp0 = kR * (4.0 + 0.001 * t);
  for (double d : {0.0, 0.9e-8, 1e-8}) {
    SCOPED_TRACE(d);
    double cv, cp;
    HEAT_CAPACITIES_TDX(t, d, x, cv, cp);
    EXPECT_NEAR(cp - cv, kR, 1e-12 * kR);
    HEAT_CAPACITIES_COMPONENT(1, t, d, cv, cp);
    EXPECT_NEAR(cp, cp0, 1e-12 * cp0);
    EXPECT_NEAR(cv, cp0 - kR, 1e-12 * cp0);
    EXPECT_NEAR(properties(t, d).cp, cp0, 1e-12 * cp0);
  }
  // Below 1e-8 mol/L the enthalpy leaves out P/D - r T; from 1e-8 on it has it.
  const double e_low = at(INTERNAL_ENERGY_TDX, t, 0.9e-8);
  EXPECT_NEAR(at(ENTHALPY_TDX, t, 0.9e-8), e_low + kR * t, 1e-12 * kR * t);
  const double e = at(INTERNAL_ENERGY_TDX, t, 1e-8);
  EXPECT_NEAR(at(ENTHALPY_TDX, t, 1e-8), e + BWR_PRESSURE_COMPONENT(1, t, 1e-8) / 1e-8,
              1e-9 * kR * t);
  EXPECT_NEAR(at(ENTHALPY_TDX, t, 1e-8), e_low + kR * t, 1e-6 * kR * t);
  EXPECT_NEAR(at(D2P_DRHO2_TDX, t, 0.0), BWR_D2P_DRHO2_COMPONENT(1, t, 0.0), 1e-300);
}

// A two-component setup with the BWR fluid in slot 1 and heos set to "BWR": the model of slot
// 1 answers for any composition, even when the preset pure component is slot 2; the offsets are
// those of slot 1, the ideal-gas part that of the composition and the molar mass that of slot 1.
// The made-up fluid has no pair in the mixing-parameter file: SETUP estimates it.
TEST(PropertyBwr, SlotOneAnswersForEveryComposition) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("vapron_bwr_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::copy_file(setup_test::fixture("bwr.fld"), dir / "bwr.fld",
                fs::copy_options::overwrite_existing);
  for (const char* f : {"nitrogen.fld", "propane.fld", "c12.fld", "r134a.fld"})
    fs::copy_file(setup_test::fluid(f), dir / f, fs::copy_options::overwrite_existing);
  setup_cache.saved_file_names.fill(PathText("NUL"));
  setup_test::no_pending_requests();
  const setup_test::Result r =
      setup_test::setup({(dir / "bwr.fld").string(), (dir / "r134a.fld").string()}, "NA");
  fs::remove_all(dir);
  ASSERT_EQ(r.ierr, -117) << r.herr;
  EXPECT_EQ(r.herr,
            "[SETUP warning -117] No mixture data are available for one or more binary pairs in "
            "the specified mixture. The mixing parameters have been estimated.");
  no_reference_offsets();
  eos_model_codes.heos.assign("BWR");
  component_selection.preset_pure_index = 2;
  const Composition second = {0.0, 1.0};
  const double t = 400.0, d = 5.0;
  EXPECT_EQ(at(PRESSURE_TDX, t, d, second.data()), BWR_PRESSURE_COMPONENT(1, t, d));
  EXPECT_EQ(at(DP_DRHO_TDX, t, d, second.data()), BWR_DP_DRHO_COMPONENT(1, t, d));
  EXPECT_EQ(at(D2P_DRHO2_TDX, t, d, second.data()), BWR_D2P_DRHO2_COMPONENT(1, t, d));
  EXPECT_EQ(at(DP_DT_TDX, t, d, second.data()), BWR_DP_DT_COMPONENT(1, t, d));
  const double h = at(ENTHALPY_TDX, t, d, second.data());
  reference_states.ref_enthalpy[1] = 1000.0;
  reference_states.ref_enthalpy[2] = 3000.0;
  EXPECT_NEAR(at(ENTHALPY_TDX, t, d, second.data()), h - 1000.0, 1e-9 * std::abs(h));
  const Set v = properties(t, d, second.data());
  // cp0 of slot 2 (R134a) in the heat capacities, with its gas constant: cv = cp0 - r - T A_TT.
  const double r2 = component_constants.gas_constant[2];
  EXPECT_NEAR(v.cv, IDEAL_GAS_CP_COMPONENT(2, t) - r2 - t * BWR_D2A_DT2_COMPONENT(1, t, d),
              1e-10 * v.cv);
  EXPECT_NEAR(v.w * v.w, 1000.0 * BWR_DP_DRHO_COMPONENT(1, t, d) * v.cp / (v.cv * 100.0),
              1e-10 * v.w * v.w);
  component_selection.preset_pure_index = 0;
}

// ---- mixtures and reference offsets ---------------------------------------------------------

// A stand-in mixture model for R32/R134a: each component's residual at its own reduced state
// of the mixture's (T, D), summed by mole fraction (A(itau, idel) keeps its value when tau and
// delta are scaled). The blend is then the ideal solution of its components at equal T and D:
// its Helmholtz energy is their mole-fraction sum plus r T sum x ln x, with the one gas
// constant of both fluid files.
int mixture_calls = 0;
double ideal_solution_residual(int itau, int idel, double tau, double delta, const double* x) {
  ++mixture_calls;
  double t1 = 0.0, d1 = 0.0;
  REDUCING_PARAMETERS_COMPONENT(1, t1, d1);
  double a = 0.0;
  for (int i = 1; i <= 2; ++i) {
    double ti = 0.0, di = 0.0;
    REDUCING_PARAMETERS_COMPONENT(i, ti, di);
    a += x[i - 1] * RESIDUAL_HELMHOLTZ_COMPONENT(i, itau, idel, tau * ti / t1, delta * d1 / di);
  }
  return a;
}
void slot_one_reducing(const double*, double& tred, double& dred) {
  REDUCING_PARAMETERS_COMPONENT(1, tred, dred);
}

class PropertyMixture : public testing::Test {
 protected:
  void SetUp() override {
    setup_cache.saved_file_names.fill(PathText("NUL"));
    setup_test::no_pending_requests();
    ASSERT_EQ(
        setup_test::setup({setup_test::fluid("r32.fld"), setup_test::fluid("r134a.fld")}, "NA")
            .ierr,
        0);
    ASSERT_EQ(component_constants.gas_constant[1], component_constants.gas_constant[2]);
    no_reference_offsets();
    component_selection.preset_pure_index = 0;
    mixture_models().hmx_residual = ideal_solution_residual;
    mixture_models().hmx_reducing = slot_one_reducing;
    mixture_calls = 0;
  }
  void TearDown() override { mixture_models() = installed_; }
  const MixtureModels installed_ = mixture_models();
  // Above both critical temperatures.
  static constexpr double t = 400.0, d = 5.0;
};

// p, e, h, cv, dP/dD and dP/dT are the mole-fraction sums of the components' values at (T, D),
// s, a and g add the mixing term; cp and w follow from those.
TEST_F(PropertyMixture, AnIdealSolutionDiffersFromItsComponentsOnlyByTheMixingTerm) {
  const Composition first = {1.0, 0.0}, second = {0.0, 1.0};
  const Set p1 = properties(t, d, first.data()), p2 = properties(t, d, second.data());
  const All a1 = all_properties(t, d, first.data()), a2 = all_properties(t, d, second.data());
  EXPECT_EQ(mixture_calls, 0);  // (1, 0) and (0, 1) are the slots by their own models
  const double r = component_constants.gas_constant[1], rt = r * t;
  for (double x1 : {0.5, 0.2}) {
    SCOPED_TRACE(x1);
    const double x2 = 1.0 - x1;
    const Composition x = {x1, x2};
    const auto sum = [&](double v1, double v2) { return x1 * v1 + x2 * v2; };
    const double mixing = x1 * std::log(x1) + x2 * std::log(x2);
    mixture_calls = 0;
    const Set m = properties(t, d, x.data());
    const All am = all_properties(t, d, x.data());
    EXPECT_GT(mixture_calls, 0);
    EXPECT_TRUE(close(m.p, sum(p1.p, p2.p), 1e-12));
    EXPECT_TRUE(close(m.e, sum(p1.e, p2.e), 1e-12, rt));
    EXPECT_TRUE(close(m.h, sum(p1.h, p2.h), 1e-12, rt));
    EXPECT_TRUE(close(m.s, sum(p1.s, p2.s) - r * mixing, 1e-12, r));
    const double cv = sum(p1.cv, p2.cv);
    EXPECT_TRUE(close(m.cv, cv, 1e-12));
    const double dpdd = sum(a1.dpdd, a2.dpdd), dpdt = sum(a1.dpdt, a2.dpdt);
    EXPECT_TRUE(close(am.dpdd, dpdd, 1e-12));
    EXPECT_TRUE(close(am.dpdt, dpdt, 1e-12));
    const double cp = cv + t * dpdt * dpdt / (d * d * dpdd);
    EXPECT_TRUE(close(m.cp, cp, 1e-11));
    const double molar_mass = sum(component_constants.wmas[1], component_constants.wmas[2]);
    EXPECT_TRUE(close(m.w, std::sqrt(1000.0 * cp / cv * dpdd / molar_mass), 1e-11));
    EXPECT_TRUE(close(am.a, sum(a1.a, a2.a) + rt * mixing, 1e-12, rt));
    EXPECT_TRUE(close(am.g, sum(a1.g, a2.g) + rt * mixing, 1e-12, rt));
    double a = 0.0, g = 0.0;
    HELMHOLTZ_GIBBS_TDX(t, d, x.data(), a, g);
    EXPECT_TRUE(close(a, am.a, 1e-12, rt));
    EXPECT_TRUE(close(g, am.g, 1e-12, rt));
  }
  // A fraction 1e-9 from one is a mixture.
  mixture_calls = 0;
  const Composition near_pure = {1.0 - 1e-9, 1e-9};
  properties(t, d, near_pure.data());
  EXPECT_GT(mixture_calls, 0);
}

TEST_F(PropertyMixture, ReferenceOffsetsAreThoseOfTheComponentOrTheirMoleFractionSum) {
  struct Case {
    Composition x;
    double h_off, s_off;
  };
  const Case cases[] = {
      {{1.0, 0.0}, 1000.0, 2.0}, {{0.0, 1.0}, 3000.0, 4.0}, {{0.25, 0.75}, 2500.0, 3.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h_off);
    no_reference_offsets();
    const Set raw = properties(t, d, c.x.data());
    const All raw_all = all_properties(t, d, c.x.data());
    Set raw_ideal{};
    double a0, g0;
    IDEAL_GAS_PROPERTIES_TDX(t, d, c.x.data(), raw_ideal.p, raw_ideal.e, raw_ideal.h, raw_ideal.s,
                             raw_ideal.cv, raw_ideal.cp, raw_ideal.w, a0, g0);
    double rr[8];
    RESIDUAL_PROPERTIES_TDX(t, d, c.x.data(), rr[0], rr[1], rr[2], rr[3], rr[4], rr[5], rr[6],
                            rr[7]);
    reference_states.ref_enthalpy[1] = 1000.0;
    reference_states.ref_entropy[1] = 2.0;
    reference_states.ref_enthalpy[2] = 3000.0;
    reference_states.ref_entropy[2] = 4.0;
    const Set v = properties(t, d, c.x.data());
    const All all = all_properties(t, d, c.x.data());
    const double a_off = c.h_off - t * c.s_off, tol = 1e-9;
    EXPECT_NEAR(v.h, raw.h - c.h_off, tol);
    EXPECT_NEAR(v.e, raw.e - c.h_off, tol);
    EXPECT_NEAR(v.s, raw.s - c.s_off, tol);
    EXPECT_EQ(v.cp, raw.cp);
    EXPECT_NEAR(at(ENTHALPY_TDX, t, d, c.x.data()), raw.h - c.h_off, tol);
    EXPECT_NEAR(at(INTERNAL_ENERGY_TDX, t, d, c.x.data()), raw.e - c.h_off, tol);
    EXPECT_NEAR(at(ENTROPY_TDX, t, d, c.x.data()), raw.s - c.s_off, tol);
    EXPECT_NEAR(all.a, raw_all.a - a_off, tol);
    EXPECT_NEAR(all.g, raw_all.g - a_off, tol);
    Set ideal{};
    IDEAL_GAS_PROPERTIES_TDX(t, d, c.x.data(), ideal.p, ideal.e, ideal.h, ideal.s, ideal.cv,
                             ideal.cp, ideal.w, a0, g0);
    EXPECT_NEAR(ideal.h, raw_ideal.h - c.h_off, tol);
    EXPECT_NEAR(ideal.s, raw_ideal.s - c.s_off, tol);
    double r[8];
    RESIDUAL_PROPERTIES_TDX(t, d, c.x.data(), r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(r[k], rr[k]) << k;
  }
}

// ---- supercompressibility ---------------------------------------------------------------------

TEST(PropertySupercompressibility, AgainstTheStandardState) {
  ASSERT_TRUE(set_up("methane"));
  const double ts = 288.705555555556, ps = 101.55977492837;
  // The standard density by Newton's method on the pressure.
  double ds = ps / (kR * ts);
  for (int i = 0; i < 20; ++i) ds -= (at(PRESSURE_TDX, ts, ds) - ps) / at(DP_DRHO_TDX, ts, ds);
  const double r = component_constants.gas_constant[1];
  const double zs = ps / (ds * r * ts);
  struct Case {
    double t, d, p, expected;
  };
  const double t = 300.0, d = 2.0, p = at(PRESSURE_TDX, t, d);
  const Case cases[] = {
      {ts, ds, ps, 1.0},
      {t, d, p, std::sqrt(zs / (p / (d * r * t)))},
      {t, d, 0.0, std::sqrt(zs)},
      {t, d, -5.0, std::sqrt(zs)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p);
    double fpv = 0.0;
    int ierr = 1;
    ErrorText herr("x");
    SUPERCOMPRESSIBILITY_FACTOR(c.t, c.d, c.p, kPure.data(), fpv, ierr, herr);
    EXPECT_EQ(ierr, 0);
    EXPECT_TRUE(herr.is_blank());
    EXPECT_NEAR(fpv, c.expected, 1e-9);
  }
  // A metered state with a positive pressure but no temperature or a negative density.
  for (const Case& c : {Case{0.0, d, p, 0.0}, Case{t, -1.0, p, 0.0}}) {
    double fpv = 1.0;
    int ierr = 0;
    ErrorText herr;
    SUPERCOMPRESSIBILITY_FACTOR(c.t, c.d, c.p, kPure.data(), fpv, ierr, herr);
    EXPECT_EQ(ierr, 2);
    EXPECT_EQ(fpv, 0.0);
    EXPECT_EQ(herr.message().substr(0, 37), "[SUPERCOMPRESSIBILITY_FACTOR error 2]");
  }
}

TEST(PropertySupercompressibility, NoVapourAtTheStandardStateIsAnError) {
  // Water is a liquid at 60 F and 14.73 psia: the vapour iteration fails.
  ASSERT_TRUE(set_up("water"));
  double fpv = 1.0;
  int ierr = 0;
  ErrorText herr;
  SUPERCOMPRESSIBILITY_FACTOR(400.0, 0.1, 300.0, kPure.data(), fpv, ierr, herr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(fpv, 0.0);
  EXPECT_NE(herr.message().find("[SUPERCOMPRESSIBILITY_FACTOR error 1]"), std::string_view::npos);
  EXPECT_NE(herr.message().find("[TPRHO error 203]"), std::string_view::npos);
}

// ---- the zero-density limit against the check tables ------------------------------------------

TEST(PropertyZeroDensity, SecondDensityDerivativeAndJouleThomsonFromTheTabledB) {
  ASSERT_TRUE(set_up("r134a"));
  for (const checks::SinglePhaseRow& row : checks::kSinglePhase) {
    if (std::string_view(row.fluid) != "r134a") continue;
    SCOPED_TRACE(row.state);
    const double r = component_constants.gas_constant[1];
    EXPECT_NEAR(at(D2P_DRHO2_TDX, row.T, 1e-8), 2.0 * row.B * r * row.T,
                1e-7 * std::abs(2.0 * row.B * r * row.T));
    EXPECT_NEAR(at(D2P_DRHO2_TDX, row.T, 1.1e-8), 2.0 * row.B * r * row.T,
                1e-7 * std::abs(2.0 * row.B * r * row.T));
    EXPECT_NEAR(properties(row.T, 1e-8).hjt, properties(row.T, 2e-8).hjt,
                1e-6 * std::abs(properties(row.T, 2e-8).hjt));
    EXPECT_NEAR(properties(row.T, 0.0).cp, row.cp0, 1e-9 * row.cp0);
  }
}

}  // namespace
}  // namespace vapron
