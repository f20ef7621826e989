// The property functions against each other: thermodynamic identities, and every derivative
// against central differences of the function it differentiates, over a grid of states of
// R134a, carbon dioxide and water (vapour, liquid, supercritical, dilute and near-critical).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fluids/check_values.h"
#include "tests/properties/eos/property_support.h"

namespace vapron {
namespace {

using namespace property_test;

// Five-point differences with steps of 1e-5 of the variable: truncation and rounding stay near
// 1e-8 of the derivative, also close to the critical point.
constexpr double kStep = 1e-5;
constexpr double kDifference = 1e-7;  // relative agreement with one difference
constexpr double kChained = 1e-6;     // with a combination of several
constexpr double kIdentity = 1e-12;   // relative agreement of two exact forms

struct GridState {
  std::string label;
  double t, d;
};

// The tabled single-phase states, a compressed liquid and a supercritical grid. The critical
// density itself is left out: the non-analytic terms of carbon dioxide and water are not smooth
// across it, so no central difference may straddle it.
std::vector<GridState> states_of(std::string_view fluid) {
  std::vector<GridState> states;
  for (const checks::SinglePhaseRow& row : checks::kSinglePhase) {
    const bool on_critical_isochore = std::string_view(row.state) == "critical-isochore";
    if (fluid == row.fluid)
      states.push_back({row.state, row.T, on_critical_isochore ? 1.02 * row.rho : row.rho});
  }
  int n = 0;
  for (const checks::SaturationRow& row : checks::kSaturation)
    if (fluid == row.fluid && ++n == 3)
      states.push_back({"compressed liquid", row.T, 1.01 * row.rho_liquid});
  const double tc = component_constants.tcrit[1], dc = component_constants.dcrit[1];
  for (double tr : {1.1, 1.6})
    for (double dr : {0.01, 0.3, 0.95, 2.0})
      states.push_back(
          {"T/Tc " + std::to_string(tr) + " D/Dc " + std::to_string(dr), tr * tc, dr * dc});
  return states;
}

template <class F>
void for_each_state(F check) {
  for (const char* fluid : {"r134a", "co2", "water"}) {
    SCOPED_TRACE(fluid);
    if (!set_up(fluid)) continue;
    for (const GridState& s : states_of(fluid)) {
      SCOPED_TRACE(s.label);
      check(s.t, s.d);
    }
  }
}

// Central differences of a one-result function at (t, d) in t and in d.
double by_t(Scalar f, double t, double d) {
  return central([&](double v) { return at(f, v, d); }, t, kStep * t);
}
double by_d(Scalar f, double t, double d) {
  return central([&](double v) { return at(f, t, v); }, d, kStep * d);
}

// One of the two results of HEAT_CAPACITIES_TDX or HELMHOLTZ_GIBBS_TDX as a Scalar.
using TwoResults = void (*)(double, double, const double*, double&, double&);
template <TwoResults F, int K>
void one_of(double t, double d, const double* x, double& v) {
  double r[2] = {0.0, 0.0};
  F(t, d, x, r[0], r[1]);
  v = r[K];
}
constexpr Scalar cv_of = one_of<HEAT_CAPACITIES_TDX, 0>;
constexpr Scalar cp_of = one_of<HEAT_CAPACITIES_TDX, 1>;
constexpr Scalar helmholtz_of = one_of<HELMHOLTZ_GIBBS_TDX, 0>;
constexpr Scalar gibbs_of = one_of<HELMHOLTZ_GIBBS_TDX, 1>;

TEST(PropertyIdentities, PressureDerivativesMatchCentralDifferences) {
  for_each_state([](double t, double d) {
    const double p_t = at(DP_DT_TDX, t, d), p_d = at(DP_DRHO_TDX, t, d);
    EXPECT_TRUE(close(p_t, by_t(PRESSURE_TDX, t, d), kDifference));
    EXPECT_TRUE(close(p_d, by_d(PRESSURE_TDX, t, d), kDifference));
    EXPECT_TRUE(
        close(at(D2P_DRHO2_TDX, t, d), by_d(DP_DRHO_TDX, t, d), kDifference, std::abs(p_d) / d));
    const All all = all_properties(t, d);
    EXPECT_TRUE(close(all.d2pdt2, by_t(DP_DT_TDX, t, d), kDifference, std::abs(p_t) / t));
    EXPECT_TRUE(close(all.d2pdtdd, by_d(DP_DT_TDX, t, d), kDifference, std::abs(p_t) / d));
    // The per-component forms of a pure fluid are the same functions.
    double dpdd = 0.0, dpdt = 0.0;
    DP_DRHO_COMPONENT(1, t, d, dpdd);
    DP_DT_COMPONENT(1, t, d, dpdt);
    EXPECT_EQ(dpdd, p_d);
    EXPECT_EQ(dpdt, p_t);
  });
}

TEST(PropertyIdentities, CaloricPropertiesAndTheirDerivatives) {
  for_each_state([](double t, double d) {
    const double p = at(PRESSURE_TDX, t, d), e = at(INTERNAL_ENERGY_TDX, t, d),
                 h = at(ENTHALPY_TDX, t, d), s = at(ENTROPY_TDX, t, d);
    const double p_t = at(DP_DT_TDX, t, d), p_d = at(DP_DRHO_TDX, t, d);
    const double cv = at(cv_of, t, d), cp = at(cp_of, t, d);
    EXPECT_TRUE(close(h, e + p / d, kIdentity, std::abs(e) + p / d));
    EXPECT_TRUE(close(cp - cv, t * p_t * p_t / (d * d * p_d), kIdentity, cp));
    EXPECT_TRUE(close(cv, by_t(INTERNAL_ENERGY_TDX, t, d), kDifference));
    EXPECT_TRUE(close(cv / t, by_t(ENTROPY_TDX, t, d), kDifference));
    EXPECT_TRUE(close(-p_t / (d * d), by_d(ENTROPY_TDX, t, d), kDifference));
    // cp = (dh/dT)_p, the isobar leaving (t, d) with dD/dT = -p_T/p_D.
    const double h_t = by_t(ENTHALPY_TDX, t, d), h_d = by_d(ENTHALPY_TDX, t, d);
    EXPECT_TRUE(close(cp, h_t - h_d * p_t / p_d, kDifference));
    const double a = at(helmholtz_of, t, d), g = at(gibbs_of, t, d);
    EXPECT_TRUE(close(a, e - t * s, kIdentity, std::abs(e) + std::abs(t * s)));
    EXPECT_TRUE(close(g, a + p / d, kIdentity, std::abs(a) + p / d));
    EXPECT_TRUE(close(-s, by_t(helmholtz_of, t, d), kDifference, std::abs(a) / t));
    // Gd differs from G by terms of T and x alone.
    double ar = 0.0, gd = 0.0, ar2 = 0.0, gd2 = 0.0;
    RESIDUAL_HELMHOLTZ_GIBBS_TDX(t, d, kPure.data(), ar, gd);
    RESIDUAL_HELMHOLTZ_GIBBS_TDX(t, 1.1 * d, kPure.data(), ar2, gd2);
    EXPECT_TRUE(close(gd2 - gd, at(gibbs_of, t, 1.1 * d) - g, 1e-10, std::abs(g)));
    double cv1 = 0.0, cp1 = 0.0;
    HEAT_CAPACITIES_COMPONENT(1, t, d, cv1, cp1);
    EXPECT_EQ(cv1, cv);
    EXPECT_EQ(cp1, cp);
  });
}

TEST(PropertyIdentities, PropertySetsAgreeWithTheSingleFunctions) {
  for_each_state([](double t, double d) {
    const Set v = properties(t, d);
    const All all = all_properties(t, d);
    const double p_t = at(DP_DT_TDX, t, d), p_d = at(DP_DRHO_TDX, t, d);
    const double cv = at(cv_of, t, d), cp = at(cp_of, t, d);
    const double r = component_constants.gas_constant[1];
    const double m = MIXTURE_MOLAR_MASS(kPure.data());
    struct Pair {
      double set, single;
    };
    for (const Pair& q : {Pair{v.p, at(PRESSURE_TDX, t, d)},
                          {v.e, at(INTERNAL_ENERGY_TDX, t, d)},
                          {v.h, at(ENTHALPY_TDX, t, d)},
                          {v.s, at(ENTROPY_TDX, t, d)},
                          {v.cv, cv},
                          {v.cp, cp},
                          {all.p, v.p},
                          {all.e, v.e},
                          {all.h, v.h},
                          {all.s, v.s},
                          {all.cv, cv},
                          {all.cp, cp},
                          {all.w, v.w},
                          {all.hjt, v.hjt},
                          {all.a, at(helmholtz_of, t, d)},
                          {all.g, at(gibbs_of, t, d)},
                          {all.dpdd, p_d},
                          {all.dpdt, p_t},
                          {all.d2pdd2, at(D2P_DRHO2_TDX, t, d)}})
      EXPECT_TRUE(close(q.set, q.single, kIdentity, std::abs(v.e) + std::abs(t * v.s)));
    EXPECT_TRUE(close(v.w * v.w, 1000.0 * cp * p_d / (cv * m), kIdentity));
    // (dT/dp)_h = -(dh/dp)_T / cp with (dh/dp)_T = (dh/dD)_T / p_D.
    EXPECT_TRUE(close(v.hjt, -by_d(ENTHALPY_TDX, t, d) / (p_d * cp), kDifference,
                      1e-2 * std::abs(v.h) / (d * p_d * cp)));
    EXPECT_TRUE(close(all.z, v.p / (d * r * t), kIdentity));
    EXPECT_TRUE(close(all.kappa, 1.0 / (d * p_d), kIdentity));
    EXPECT_TRUE(close(all.beta, p_t / (d * p_d), kIdentity));
    EXPECT_TRUE(close(all.dddt, -p_t / p_d, kIdentity));
    EXPECT_TRUE(close(all.dddp, 1.0 / p_d, kIdentity));
    EXPECT_TRUE(close(all.dcvdt, by_t(cv_of, t, d), kDifference, cv / t));
    EXPECT_EQ(all.last, -9999990.0);
  });
}

TEST(PropertyIdentities, ResidualPropertiesAreTheFluidLessTheIdealGas) {
  for_each_state([](double t, double d) {
    const Set v = properties(t, d);
    Set ideal{};
    double a0 = 0.0, g0 = 0.0;
    IDEAL_GAS_PROPERTIES_TDX(t, d, kPure.data(), ideal.p, ideal.e, ideal.h, ideal.s, ideal.cv,
                             ideal.cp, ideal.w, a0, g0);
    const double r = component_constants.gas_constant[1];
    EXPECT_TRUE(close(ideal.p, d * r * t, kIdentity));
    EXPECT_TRUE(close(ideal.h, ideal.e + r * t, kIdentity));
    EXPECT_TRUE(close(ideal.cp, ideal.cv + r, kIdentity));
    EXPECT_TRUE(close(g0, a0 + r * t, kIdentity, std::abs(a0)));
    EXPECT_TRUE(close(ideal.cp, IDEAL_GAS_CP_MIXTURE(t, kPure.data()), kIdentity));
    double pr, er, hr, sr, cvr, cpr, ar, gr;
    RESIDUAL_PROPERTIES_TDX(t, d, kPure.data(), pr, er, hr, sr, cvr, cpr, ar, gr);
    const double scale = std::abs(v.e) + std::abs(t * v.s);
    EXPECT_TRUE(close(pr, v.p - ideal.p, kIdentity, v.p));
    EXPECT_TRUE(close(er, v.e - ideal.e, kIdentity, scale));
    EXPECT_TRUE(close(hr, v.h - ideal.h, kIdentity, scale));
    EXPECT_TRUE(close(sr, v.s - ideal.s, kIdentity, scale / t));
    EXPECT_TRUE(close(cvr, v.cv - ideal.cv, kIdentity, v.cp));
    EXPECT_TRUE(close(cpr, v.cp - ideal.cp, kIdentity, v.cp));
    EXPECT_TRUE(close(ar, at(helmholtz_of, t, d) - a0, kIdentity, scale));
    EXPECT_TRUE(close(gr, at(gibbs_of, t, d) - g0, kIdentity, scale));
  });
}

TEST(PropertyIdentities, StateDerivativesFollowFromThePressureSurface) {
  for_each_state([](double t, double d) {
    const double p_d = at(DP_DRHO_TDX, t, d), p_t = at(DP_DT_TDX, t, d);
    const double p_dd = by_d(DP_DRHO_TDX, t, d), p_tt = by_t(DP_DT_TDX, t, d),
                 p_td = by_d(DP_DT_TDX, t, d);
    double v[15];
    PVT_DERIVATIVES_TDX(t, d, kPure.data(), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8],
                        v[9], v[10], v[11], v[12], v[13], v[14]);
    // Along the isobar through (t, d): D' = dD/dT, and along the isochore T' = dT/dD at
    // constant p; the second derivatives from differentiating p(T, D) = const twice.
    const double dd_dt = -p_t / p_d, dt_dd = -p_d / p_t;
    const double expected[15] = {p_d,
                                 p_t,
                                 p_dd,
                                 p_tt,
                                 p_td,
                                 1.0 / p_d,
                                 dd_dt,
                                 -p_dd / (p_d * p_d * p_d),
                                 -(p_tt + 2.0 * p_td * dd_dt + p_dd * dd_dt * dd_dt) / p_d,
                                 -(p_td + p_dd * dd_dt) / (p_d * p_d),
                                 1.0 / p_t,
                                 dt_dd,
                                 -p_tt / (p_t * p_t * p_t),
                                 -(p_dd + 2.0 * p_td * dt_dd + p_tt * dt_dd * dt_dd) / p_t,
                                 -(p_td + p_tt * dt_dd) / (p_t * p_t)};
    // Scales: each second derivative against the size of the terms it is made of.
    const double scales[15] = {0,
                               0,
                               p_d / d,
                               p_t / t,
                               p_t / d,
                               0,
                               0,
                               1.0 / (p_d * p_d * d),
                               std::abs(dd_dt) / t,
                               1.0 / (p_d * t),
                               0,
                               0,
                               1.0 / (p_t * p_t * t),
                               std::abs(dt_dd) / d,
                               1.0 / (p_t * d)};
    for (int k = 0; k < 15; ++k) {
      SCOPED_TRACE(k);
      EXPECT_TRUE(close(v[k], expected[k], kChained, std::abs(scales[k])));
    }
    EXPECT_TRUE(close(at(DRHO_DP_TDX, t, d), 1.0 / p_d, kIdentity));
    EXPECT_TRUE(close(at(DRHO_DT_TDX, t, d), dd_dt, kIdentity));

    // Enthalpy: (dh/dT)_D, cp, (dh/dD)_T, cp / (dD/dT)_p, (dh/dD)_T / p_D, (dh/dT)_D / p_T.
    const double h_t = by_t(ENTHALPY_TDX, t, d), h_d = by_d(ENTHALPY_TDX, t, d);
    double hd[6];
    ENTHALPY_DERIVATIVES_TDX(t, d, kPure.data(), hd[0], hd[1], hd[2], hd[3], hd[4], hd[5]);
    const double cp = at(cp_of, t, d);
    const double h_expected[6] = {h_t, cp, h_d, h_d + h_t / dd_dt, h_d / p_d, h_t / p_t};
    const double h_scales[6] = {0, 0, cp * t / d, cp / std::abs(dd_dt), 1.0 / d, cp / p_t};
    for (int k = 0; k < 6; ++k) {
      SCOPED_TRACE(k);
      EXPECT_TRUE(close(hd[k], h_expected[k], kChained, std::abs(h_scales[k])));
    }
  });
}

TEST(PropertyIdentities, ExpansionCoefficientsFollowTheirDefinitions) {
  for_each_state([](double t, double d) {
    const Set v = properties(t, d);
    const All all = all_properties(t, d);
    double c[10];
    EXPANSION_COEFFICIENTS_TDX(t, d, kPure.data(), c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7],
                               c[8], c[9]);
    const double dp_ds = (v.cp / v.cv) * all.dpdd;  // (dp/dD) at constant s
    const double ks = d * dp_ds / v.p, kt = d * all.dpdd / v.p;
    const double expected[10] = {all.kappa,
                                 all.beta,
                                 ks,
                                 kt,
                                 1.0 / (d * dp_ds),
                                 ks * v.p,
                                 kt * v.p,
                                 by_d(ENTHALPY_TDX, t, d) / all.dpdd,  // (dh/dp)_T
                                 t * all.dpdt - v.p,
                                 -d * v.cp / all.dddt};  // v (dh/dv)_p = -D (dh/dD)_p
    // The difference quotient of h loses 1e-10 of |h| / D to rounding; the internal pressure
    // is the difference of two larger terms.
    const double scales[10] = {
        0, 0, 0, 0, 0, 0, 0, 1e-2 * std::abs(v.h) / (d * all.dpdd), t * std::abs(all.dpdt), 0};
    for (int k = 0; k < 10; ++k) {
      SCOPED_TRACE(k);
      EXPECT_TRUE(close(c[k], expected[k], k == 7 ? kDifference : 1e-10, scales[k]));
    }
  });
}

// The Ruppeiner curvature is -2 times the Gaussian curvature of ds^2 = E dT^2 + G dD^2 with
// E = N_A D cv / (r T^2) and G = N_A (dp/dD)_T / (r T D); for this diagonal metric
// K = -(d/dT (G_T / sqrt(EG)) + d/dD (E_D / sqrt(EG))) / (2 sqrt(EG)).
TEST(PropertyIdentities, CurvatureIsThatOfTheFluctuationMetric) {
  for_each_state([](double t, double d) {
    if (d < 1e-3 * component_constants.dcrit[1]) return;  // dilute: R is only rounding there
    const double r = component_constants.gas_constant[1], na = 6.0221367e23;
    auto e_metric = [&](double tt, double dd) {
      return na * dd * at(cv_of, tt, dd) / (r * tt * tt);
    };
    auto g_metric = [&](double tt, double dd) {
      return na * at(DP_DRHO_TDX, tt, dd) / (r * tt * dd);
    };
    const double ht = 1e-4 * t, hd = 1e-4 * d;
    auto g_t_term = [&](double tt, double dd) {
      const double gt = central([&](double v) { return g_metric(v, dd); }, tt, ht);
      return gt / std::sqrt(e_metric(tt, dd) * g_metric(tt, dd));
    };
    auto e_d_term = [&](double tt, double dd) {
      const double ed = central([&](double v) { return e_metric(tt, v); }, dd, hd);
      return ed / std::sqrt(e_metric(tt, dd) * g_metric(tt, dd));
    };
    const double outer = central([&](double v) { return g_t_term(v, d); }, t, ht) +
                         central([&](double v) { return e_d_term(t, v); }, d, hd);
    const double gaussian = -outer / (2.0 * std::sqrt(e_metric(t, d) * g_metric(t, d)));
    double curv = 0.0;
    int ierr = 0;
    ErrorText herr;
    THERMODYNAMIC_CURVATURE_TDX(t, d, kPure.data(), curv, ierr, herr);
    EXPECT_EQ(ierr, 0);
    // Nested differences: 1e-4 near the critical point.
    EXPECT_TRUE(close(curv, -2.0 * gaussian, 1e-4));
  });
}

}  // namespace
}  // namespace vapron
