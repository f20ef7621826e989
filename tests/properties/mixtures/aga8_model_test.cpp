// The AGA8 detail model against the check values of the report's reference implementation, its
// setup (SETAGA, AGA8_RESTORE_MODEL_STATE), the derivatives against finite differences, and
// the faults its hooks must not have.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "properties/api.h"
#include "properties/mixtures/api.h"
#include "properties/mixtures/aga8_model.h"
#include "properties/storage.h"
#include "tests/properties/mixtures/aga8_check_values.h"
#include "tests/properties/mixtures/mixture_support.h"

namespace vapron {
namespace {

using aga8_checks::Gas;
using aga8_checks::Row;

constexpr double kR = 8.31451;
// Relative tolerance of the table comparisons; expect_row adds an absolute floor for some columns.
constexpr double kTol = 1e-9;

std::string mixing_file() { return std::string(VAPRON_FLUIDS) + "/HMX.bnc"; }

// Fills x in the order of the gas's composition list and loads the fluids in that same order, so
// index i means the same component in both. The switch comes after the setup because SETAGA acts
// on the fluid already loaded. Failures are recorded with EXPECT and also returned, so a caller
// can skip this gas and go on to the next.
bool set_up_gas(const Gas& gas, std::array<double, kMaxComponents>& x) {
  std::vector<std::string_view> fluids;
  x.fill(0.0);
  for (int i = 0; i < gas.n; ++i) {
    fluids.push_back(gas.composition[i].id);
    x[i] = gas.composition[i].x;
  }
  const mixture_test::Result r = mixture_test::setup(fluids, mixing_file());
  EXPECT_LE(r.ierr, 0) << r.herr;
  int ierr = 0;
  ErrorText herr;
  SETAGA(ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.message();
  return r.ierr <= 0 && ierr == 0;
}

// The method's own ideal gas (the one of the check table), for the same composition.
struct IdealParts {
  double u, s, cv;
};
// Sums the reduced ideal Helmholtz energy, u/R and cp/R of each component, weighted by mole
// fraction, and turns the sums into u, s and cv at the end. With R in J/(mol K) and T in K, u is
// in J/mol, and s and cv are in J/(mol K).
IdealParts ideal_gas_2017(const Gas& gas, double t, double d) {
  // Ideal-gas density at 101.325 kPa and 298.15 K: 101.325 / (8.31451 * 298.15) = 0.0408738 mol/L,
  // the same number the setup test expects as reference density.
  const double d0 = 101.325 / (kR * 298.15);
  IdealParts r{0, 0, 0};
  double alpha = 0.0, u = 0.0, cp = 0.0;
  for (int i = 0; i < gas.n; ++i) {
    const double xi = gas.composition[i].x;
    // An absent component would give log(0), and zero times minus infinity is NaN, which would
    // spoil the whole sum.
    if (xi <= 0) continue;
    const aga8_checks::IdealGas* g = nullptr;
    for (const auto& c : aga8_checks::kIdealGas)
      if (c.id == gas.composition[i].id) g = &c;
    EXPECT_NE(g, nullptr);
    const auto& n = g->n0;
    double a = std::log(xi * d / d0) + n[0] + n[1] / t - (n[2] - 1) * std::log(t);
    // ui is u/R in kelvin, which is -T^2 times the temperature derivative of a. That turns n[1] /
    // t into n[1], and -(n[2] - 1) ln t into (n[2] - 1) t.
    double ui = n[1] + (n[2] - 1) * t;
    double ci = n[2];
    for (int k = 0; k < 4; ++k) {
      const double v = g->v0[k];
      // A zero v0 marks an unused term. Evaluating it would take log(sinh(0)) and 0/0.
      if (v == 0.0) continue;
      const double y = v / t;
      const double nk = n[3 + k];
      // The terms alternate: k = 0 and 2 use sinh and are added to a and ui, k = 1 and 3 use cosh
      // and are subtracted there. The heat capacity contribution has a plus sign in both, since
      // the derivative of -v tanh(v/t) with respect to t is (y / cosh y)^2.
      if (k % 2 == 0) {
        a += nk * std::log(std::sinh(y));
        ui += nk * v / std::tanh(y);
        ci += nk * std::pow(y / std::sinh(y), 2);
      } else {
        a -= nk * std::log(std::cosh(y));
        ui -= nk * v * std::tanh(y);
        ci += nk * std::pow(y / std::cosh(y), 2);
      }
    }
    alpha += xi * a;
    u += xi * ui;
    cp += xi * ci;
  }
  r.u = kR * u;
  // From a = u - T s with a = R T alpha. r.u must already be set here.
  r.s = -kR * alpha + r.u / t;
  // cp - cv = R for an ideal gas, hence the 1 taken off the sum of cp/R.
  r.cv = kR * (cp - 1.0);
  return r;
}

// Every column of a row from the pressure derivatives and the residual energies at (T, D).
struct Computed {
  double p, z, dpdd, d2pdd2, d2pdtd, dpdt, u, h, s, cv, cp, w, g, jt, kappa;
};
// Adds the ideal parts to the residual u, s and cv, then derives the remaining columns by
// thermodynamic identities. The statement order matters: h needs u, g needs h and s, and w, jt and
// kappa need cp. Both the direct model test and the engine test pass through here, so their
// columns are formed in the same way.
Computed complete(const Gas& gas, const Row& row, double p, double dpdd, double d2pdd2,
                  double dpdt, double d2pdtd, double ur, double sr, double cvr) {
  const double t = row.T, d = row.D;
  const IdealParts ig = ideal_gas_2017(gas, t, d);
  Computed c{};
  c.p = p;
  c.z = p / (d * kR * t);
  c.dpdd = dpdd;
  c.d2pdd2 = d2pdd2;
  c.dpdt = dpdt;
  c.d2pdtd = d2pdtd;
  c.u = ig.u + ur;
  c.s = ig.s + sr;
  c.cv = ig.cv + cvr;
  c.h = c.u + p / d;
  c.g = c.h - t * c.s;
  c.cp = c.cv + t * dpdt * dpdt / (d * d * dpdd);
  // dpdd is in kPa per mol/L, which equals J/mol. Divided by M in g/mol it gives J/g, and the
  // factor 1000 makes that m^2/s^2.
  c.w = std::sqrt(1000.0 * c.cp / c.cv * dpdd / row.M);
  c.jt = (t * dpdt / (d * dpdd) - 1.0) / (d * c.cp);
  c.kappa = c.cp / c.cv * d / p * dpdd;
  return c;
}

// Each column must agree within kTol of its expected value plus its floor. The floors serve
// columns that can pass close to zero, where a purely relative tolerance would demand more digits
// than rounding leaves: the energies and entropy, which depend on a reference state, and d2PdD2,
// whose floor is scaled from dPdD / D.
void expect_row(const Row& row, const Computed& c) {
  struct Column {
    const char* name;
    double got, expected, floor;
  };
  const Column columns[] = {
      {"p", c.p, row.p, 0},           {"Z", c.z, row.Z, 0},
      {"dPdD", c.dpdd, row.dPdD, 0},  {"d2PdD2", c.d2pdd2, row.d2PdD2, 1e-9 * row.dPdD / row.D},
      {"d2PdTD", c.d2pdtd, row.d2PdTD, 0}, {"dPdT", c.dpdt, row.dPdT, 0},
      {"U", c.u, row.U, 1e-8},        {"H", c.h, row.H, 1e-8},
      {"S", c.s, row.S, 1e-10},       {"Cv", c.cv, row.Cv, 0},
      {"Cp", c.cp, row.Cp, 0},        {"W", c.w, row.W, 0},
      {"G", c.g, row.G, 1e-8},        {"JT", c.jt, row.JT, 0},
      {"Kappa", c.kappa, row.Kappa, 0},
  };
  for (const Column& col : columns)
    EXPECT_NEAR(col.got, col.expected, kTol * std::abs(col.expected) + col.floor) << col.name;
}

// The model's derivatives, reduced with the reducing values the dispatch uses for x.
struct Model {
  // Only the pointer is kept, so the array must outlive the Model. The reducing values are read
  // once, in the constructor, so the fluid has to be set up before a Model is built.
  const double* x;
  double tred = 0, dred = 0;
  explicit Model(const double* xs) : x(xs) { REDUCING_PARAMETERS_MIXTURE(x, tred, dred); }
  // Returns the derivative already multiplied by tau^itau * delta^idel, with tau = tred / t and
  // delta = d / dred.
  double a(int itau, int idel, double t, double d) const {
    return AGA8_RESIDUAL_HELMHOLTZ(itau, idel, tred / t, d / dred, x);
  }
};

TEST(Aga8Checks, ModelGivesEveryColumnOfEveryRow) {
  for (const Gas& gas : aga8_checks::kGases) {
    SCOPED_TRACE(std::string(gas.label));
    std::array<double, kMaxComponents> x{};
    if (!set_up_gas(gas, x)) continue;
    const Model m(x.data());
    for (const Row& row : gas.rows) {
      SCOPED_TRACE(row.T);
      SCOPED_TRACE(row.p);
      const double t = row.T, d = row.D, rt = kR * t;
      const double a00 = m.a(0, 0, t, d), a01 = m.a(0, 1, t, d), a02 = m.a(0, 2, t, d),
                   a03 = m.a(0, 3, t, d), a10 = m.a(1, 0, t, d), a11 = m.a(1, 1, t, d),
                   a12 = m.a(1, 2, t, d), a20 = m.a(2, 0, t, d);
      // The pressure follows from p = D R T (1 + a01), and the other pressure arguments are its
      // derivatives in D and T. a11 and a12 enter with a minus sign because tau falls as T rises.
      // With every residual term zero these reduce to the ideal gas, p = D R T and dP/dD = R T.
      const Computed c = complete(
          gas, row, d * rt * (1 + a01), rt * (1 + 2 * a01 + a02),
          rt * (2 * a01 + 4 * a02 + a03) / d, d * kR * (1 + a01 - a11),
          kR * (1 + 2 * a01 + a02 - 2 * a11 - a12), rt * a10, kR * (a10 - a00), -kR * a20);
      expect_row(row, c);
    }
  }
}

// Through the engine: the density solver and the property routines of the mixture dispatch
// (a pure composition keeps the component's own equation, so methane is left out here).
TEST(Aga8Checks, EnginePropertyRoutinesGiveEveryRow) {
  for (const Gas& gas : aga8_checks::kGases) {
    if (gas.n < 2) continue;
    SCOPED_TRACE(std::string(gas.label));
    std::array<double, kMaxComponents> x{};
    if (!set_up_gas(gas, x)) continue;
    for (const Row& row : gas.rows) {
      SCOPED_TRACE(row.T);
      SCOPED_TRACE(row.p);
      double d = 0.0;
      int ierr = 0;
      ErrorText herr;
      TPRHO(row.T, row.p, x.data(), 2, 0, d, ierr, herr);
      EXPECT_EQ(ierr, 0) << herr.message();
      // Checks the density solver alone. The properties below are evaluated at the table's
      // density, so the solver's remaining error does not enter them.
      EXPECT_NEAR(d, row.D, kTol * row.D);
      double p, e, h, s, cv, cp, w, z, hjt, a, g, kappa, beta, dpdd, d2pdd2, dpdt, dddt, dddp,
          d2pdt2, d2pdtdd, dcvdt, last;
      // Only the pressure and its derivatives are taken from this call. The energies come from the
      // residual routine below, because complete() adds the ideal gas that belongs to the check
      // table.
      ALL_PROPERTIES_TDX(row.T, row.D, x.data(), p, e, h, s, cv, cp, w, z, hjt, a, g, kappa, beta,
                         dpdd, d2pdd2, dpdt, dddt, dddp, d2pdt2, d2pdtdd, dcvdt, last);
      double pr, er, hr, sr, cvr, cpr, ar, gr;
      RESIDUAL_PROPERTIES_TDX(row.T, row.D, x.data(), pr, er, hr, sr, cvr, cpr, ar, gr);
      expect_row(row, complete(gas, row, p, dpdd, d2pdd2, dpdt, d2pdtdd, er, sr, cvr));
    }
  }
}

class Aga8Setup : public ::testing::Test {
 protected:
  void set_up(const std::vector<std::string_view>& fluids) {
    const mixture_test::Result r = mixture_test::setup(fluids, mixing_file());
    ASSERT_LE(r.ierr, 0) << r.herr;
  }
  // Returns the error number and keeps the message in herr_, so a test can check both or print the
  // text on failure.
  int setaga() {
    int ierr = 0;
    ErrorText herr;
    SETAGA(ierr, herr);
    herr_ = std::string(herr.message());
    return ierr;
  }
  std::string herr_;
};

TEST_F(Aga8Setup, SwitchesTheFluidToTheStandardsConstants) {
  set_up({"methane", "nitrogen", "co2"});
  ASSERT_EQ(setaga(), 0) << herr_;
  EXPECT_EQ(eos_model_codes.heos, "AGA");
  EXPECT_EQ(current_gas_constant.r, 8.31451);
  const int expected_index[] = {1, 2, 3};
  const double molar_mass[] = {16.043, 28.0135, 44.01};
  // i counts components from 1, as component_constants and reference_states do, while aga_index
  // and the two expected arrays start at 0.
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(aga_component_map.aga_index[i - 1], expected_index[i - 1]);
    EXPECT_EQ(component_constants.gas_constant[i], 8.31451);
    EXPECT_EQ(component_constants.wmas[i], molar_mass[i - 1]);
    EXPECT_EQ(reference_states.ref_temperature[i], 298.15);
    EXPECT_NEAR(reference_states.ref_density[i], 0.0408738, 5e-8);
    EXPECT_EQ(reference_states.ref_enthalpy[i], 0.0);
    EXPECT_EQ(reference_states.ref_entropy[i], 0.0);
  }
  // 4.184 times the standard's cp0 at 300 K, evaluated apart from the engine.
  EXPECT_NEAR(IDEAL_GAS_CP_COMPONENT(1, 300.0), 35.7754578134285, 1e-11);
  EXPECT_NEAR(IDEAL_GAS_CP_COMPONENT(1, 300.0), 35.775, 5e-4);
}

// A substance the standard does not cover takes the component that stands in for it.
TEST_F(Aga8Setup, PropyleneIsDescribedAsPropane) {
  set_up({"methane", "propylene"});
  ASSERT_EQ(setaga(), 0) << herr_;
  EXPECT_EQ(aga_component_map.aga_index[0], 1);
  EXPECT_EQ(aga_component_map.aga_index[1], 5);
  EXPECT_EQ(component_constants.wmas[2], 44.097);
}

TEST_F(Aga8Setup, RestoreBringsBackTheValuesOfBeforeTheFirstSwitch) {
  set_up({"methane", "nitrogen"});
  const ModelCode heos = eos_model_codes.heos;
  const double r = current_gas_constant.r, wmas = component_constants.wmas[1],
               cp0 = IDEAL_GAS_CP_COMPONENT(1, 300.0);
  const ModelCode cp0_code = eos_model_codes.cp0_code[1];
  ASSERT_EQ(setaga(), 0);
  // The second switch must not save the AGA8 values as the ones to return to. If it did, the
  // restore below would leave the fluid switched.
  ASSERT_EQ(setaga(), 0);
  // Shows that the switch really changed cp0; otherwise the equality after the restore would prove
  // nothing.
  EXPECT_NE(IDEAL_GAS_CP_COMPONENT(1, 300.0), cp0);
  AGA8_RESTORE_MODEL_STATE();
  EXPECT_EQ(eos_model_codes.heos, heos);
  EXPECT_EQ(current_gas_constant.r, r);
  EXPECT_EQ(component_constants.wmas[1], wmas);
  EXPECT_EQ(eos_model_codes.cp0_code[1], cp0_code);
  EXPECT_EQ(IDEAL_GAS_CP_COMPONENT(1, 300.0), cp0);
  // Nothing switched: the restore changes nothing.
  AGA8_RESTORE_MODEL_STATE();
  EXPECT_EQ(eos_model_codes.heos, heos);
  EXPECT_EQ(current_gas_constant.r, r);
}

// A later SETUP of the same fluid reads it afresh: the switch ends with the fluid files' data.
TEST_F(Aga8Setup, ALaterSetupEndsTheSwitch) {
  set_up({"methane", "nitrogen"});
  const double r = current_gas_constant.r, cp0 = IDEAL_GAS_CP_COMPONENT(1, 300.0);
  ASSERT_EQ(setaga(), 0);
  std::array<PathText, kMaxComponents> names;
  names[0].assign(mixture_test::fluid("methane"));
  names[1].assign(mixture_test::fluid("nitrogen"));
  ModelCode hrf("DEF");
  int ierr = 0;
  ErrorText herr;
  SETUP(2, names, PathText(mixing_file()), hrf, ierr, herr);
  ASSERT_LE(ierr, 0) << herr.message();
  EXPECT_EQ(eos_model_codes.heos, "HMX");
  EXPECT_EQ(current_gas_constant.r, r);
  EXPECT_EQ(IDEAL_GAS_CP_COMPONENT(1, 300.0), cp0);
}

// methane-like success for co2 alone must not leave a half-switched fluid: r134a has no
// counterpart, so the call fails and the model code and gas constant stay as they were.
TEST_F(Aga8Setup, AComponentOutsideTheStandardIsRefusedAndChangesNothing) {
  set_up({"co2", "r134a"});
  const ModelCode heos = eos_model_codes.heos;
  const double r = current_gas_constant.r;
  EXPECT_EQ(setaga(), 1);
  EXPECT_NE(herr_.find("[SETAGA error 1] Not all requested fluids are available in AGA8, 811-97-2"),
            std::string::npos)
      << herr_;
  EXPECT_EQ(eos_model_codes.heos, heos);
  EXPECT_EQ(current_gas_constant.r, r);
}

// A named-variable write of "AGA" prepares the model (it used to leave it without tables) or
// is refused when a component has no AGA8 counterpart.
TEST_F(Aga8Setup, NamedVariableWriteOfTheModelPreparesItOrIsRefused) {
  const std::array<double, kMaxComponents> x{0.9, 0.1};
  struct Case {
    std::vector<std::string_view> fluids;
    int ierr;
  };
  const Case cases[] = {{{"methane", "nitrogen"}, 0}, {{"co2", "r134a"}, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ierr);
    set_up(c.fluids);
    const ModelCode before = eos_model_codes.heos;
    PathText hstr("AGA");
    // ierr starts at -1 so that a call which never sets it cannot pass for success.
    int ilng = 0, ierr = -1;
    double dbl = 0.0;
    std::array<double, 1> arr{};
    ErrorText herr;
    PASSCMN("heos", 1, 0, 0, hstr, ilng, dbl, arr, ierr, herr);
    EXPECT_EQ(ierr, c.ierr) << herr.message();
    if (c.ierr != 0) {
      EXPECT_EQ(eos_model_codes.heos, before);
      EXPECT_NE(std::string(herr.message()).find("811-97-2"), std::string::npos);
      continue;
    }
    EXPECT_EQ(eos_model_codes.heos, "AGA");
    const Model m(x.data());
    const double via_passcmn = m.a(0, 1, 300.0, 5.0);
    EXPECT_TRUE(std::isfinite(via_passcmn));
    ASSERT_EQ(setaga(), 0);
    // Exact equality is intended: m keeps its reducing values, so both calls get the same
    // arguments, and an explicit SETAGA must lead to the same model as the named write.
    EXPECT_EQ(m.a(0, 1, 300.0, 5.0), via_passcmn);
  }
}

TEST_F(Aga8Setup, FractionsThatSumToZeroOrLessAreAnError) {
  set_up({"methane", "nitrogen"});
  ASSERT_EQ(setaga(), 0);
  const std::array<double, kMaxComponents> good{0.9, 0.1};
  const Model m(good.data());
  // Evaluates a valid composition first, so that a remembered result exists which the bad
  // fractions below could wrongly be given.
  ASSERT_TRUE(std::isfinite(m.a(0, 0, 300.0, 5.0)));
  // The sums are 0, -0.3 and NaN. The last needs its own case because a comparison such as sum <=
  // 0 is false for NaN.
  const std::array<std::array<double, kMaxComponents>, 3> bad = {
      {{0.0, 0.0}, {-0.5, 0.2}, {NAN, 0.5}}};
  for (const auto& x : bad) {
    SCOPED_TRACE(x[0]);
    int ierr = 0;
    ErrorText herr;
    AGA8_COMPOSITION_PARAMETERS(x.data(), ierr, herr);
    EXPECT_EQ(ierr, 1);
    // Not the previous composition's value.
    EXPECT_TRUE(std::isnan(AGA8_RESIDUAL_HELMHOLTZ(0, 1, 1.0, 1.0, x.data())));
  }
}

TEST_F(Aga8Setup, UnnormalisedFractionsGiveTheSameState) {
  set_up({"methane", "co2"});
  ASSERT_EQ(setaga(), 0);
  // The second set is ten times the first and sums to 10. Each Model takes reducing values from
  // its own fractions, yet at equal T and D the results must agree to rounding.
  const std::array<double, kMaxComponents> x{0.9, 0.1}, scaled{9.0, 1.0};
  const Model a(x.data()), b(scaled.data());
  for (int idel = 0; idel <= 2; ++idel)
    EXPECT_NEAR(a.a(0, idel, 320.0, 6.0), b.a(0, idel, 320.0, 6.0),
                1e-13 * std::abs(a.a(0, idel, 320.0, 6.0)));
}

// Every order up to the third in tau and in delta against a central difference of the order
// below it (itau = 3 included, which used to come back without its temperature factor).
TEST_F(Aga8Setup, DerivativesAgreeWithFiniteDifferences) {
  set_up({"methane", "ethane", "co2", "water"});
  ASSERT_EQ(setaga(), 0);
  const std::array<double, kMaxComponents> x{0.8, 0.1, 0.08, 0.02};
  double tred = 0, dred = 0;
  REDUCING_PARAMETERS_MIXTURE(x.data(), tred, dred);
  const double tau = tred / 300.0, delta = 8.0 / dred;
  // alpha_r's pure derivative of order (i, j), from the scaled value.
  auto plain = [&](int i, int j, double ta, double de) {
    // Dividing by tau^i * delta^j removes the scaling. Without this the difference quotient would
    // also differentiate those powers and not match the next order.
    return AGA8_RESIDUAL_HELMHOLTZ(i, j, ta, de, x.data()) / (std::pow(ta, i) * std::pow(de, j));
  };
  struct Case {
    int itau, idel;
    bool in_tau;  // differentiate the order below in tau (else in delta)
  };
  // The cases build on each other: (3,1) is differenced in delta from (3,0), which is itself
  // checked in tau from (2,0), and so on down to (0,0).
  const Case cases[] = {{1, 0, true},  {2, 0, true},  {3, 0, true},  {0, 1, false},
                        {0, 2, false}, {0, 3, false}, {1, 1, true},  {1, 2, true},
                        {2, 1, true},  {2, 2, true},  {1, 3, true},  {3, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.itau) + "," + std::to_string(c.idel));
    // A relative step. The truncation error of a central difference goes with h^2, about 1e-8, and
    // rounding with roughly 1e-16 / h, about 1e-12, both well below the 1e-6 allowed.
    const double h = 1e-4;
    double fd;
    if (c.in_tau)
      fd = (plain(c.itau - 1, c.idel, tau * (1 + h), delta) -
            plain(c.itau - 1, c.idel, tau * (1 - h), delta)) /
           (2 * h * tau);
    else
      fd = (plain(c.itau, c.idel - 1, tau, delta * (1 + h)) -
            plain(c.itau, c.idel - 1, tau, delta * (1 - h))) /
           (2 * h * delta);
    const double exact = plain(c.itau, c.idel, tau, delta);
    EXPECT_NEAR(exact, fd, 1e-6 * std::abs(exact) + 1e-10);
  }
  // Fourth order in tau is not provided, and the answer is NaN rather than a plausible number.
  EXPECT_TRUE(std::isnan(AGA8_RESIDUAL_HELMHOLTZ(4, 0, tau, delta, x.data())));
}

}  // namespace
}  // namespace vapron
