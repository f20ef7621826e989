// Virial coefficients: against the check tables, between the probe-density route and the
// term-by-term expansion, against hand expansions of single terms, against finite
// differences in temperature and against the closed forms of the BWR model.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "properties/api.h"
#include "properties/storage.h"
#include "tests/fluids/check_values.h"
#include "tests/properties/eos/fluid_setup.h"

namespace vapron {
namespace {

using namespace eos_test;

bool set_up(std::string_view fluid) { return set_up_fluids({fluid}); }

double b_of(double t) {
  double b = 0.0;
  SECOND_VIRIAL_TX(t, kPure.data(), b);
  return b;
}
double c_of(double t) {
  double c = 0.0;
  THIRD_VIRIAL_TX(t, kPure.data(), c);
  return c;
}

// The fluids of the check tables, in table order.
std::vector<std::string> table_fluids() {
  std::vector<std::string> fluids;
  for (const checks::SinglePhaseRow& row : checks::kSinglePhase)
    if (fluids.empty() || fluids.back() != row.fluid) fluids.emplace_back(row.fluid);
  return fluids;
}

// C from the pressure alone: (Z - 1) / D = B + C D + ... at D = k h (k = 1..9), h = 1e-3 Dc,
// fitted by least squares with a polynomial of degree 5, whose slope at zero density is C.
// From 0.6 Tc up the truncation and the rounding of Z - 1 stay below 1e-7 of C (with
// 1e-3 B^2 added where C changes sign); below it the virial series does not reach 9e-3 Dc.
double c_from_pressure(double t) {
  constexpr int kNodes = 9, kTerms = 6;
  const double h = 1e-3 * reducing_parameters.rhoz[1];
  // Normal equations in long double, in the variable k / kNodes.
  std::array<std::array<long double, kTerms + 1>, kTerms> a{};
  for (int k = 1; k <= kNodes; ++k) {
    const double d = k * h;
    double p = 0.0;
    PRESSURE_TDX(t, d, kPure.data(), p);
    const long double y = (p / (d * current_gas_constant.r * t) - 1.0) / d;
    std::array<long double, kTerms> phi{};
    long double power = 1.0L;
    for (std::size_t j = 0; j < kTerms; ++j, power *= static_cast<long double>(k) / kNodes)
      phi[j] = power;
    for (std::size_t i = 0; i < kTerms; ++i) {
      for (std::size_t j = 0; j < kTerms; ++j) a[i][j] += phi[i] * phi[j];
      a[i][kTerms] += phi[i] * y;
    }
  }
  for (std::size_t i = 0; i < kTerms; ++i)
    for (std::size_t r = i + 1; r < kTerms; ++r) {
      const long double f = a[r][i] / a[i][i];
      for (std::size_t j = i; j <= kTerms; ++j) a[r][j] -= f * a[i][j];
    }
  std::array<long double, kTerms> coef{};
  for (std::size_t i = kTerms; i-- > 0;) {
    long double sum = a[i][kTerms];
    for (std::size_t j = i + 1; j < kTerms; ++j) sum -= a[i][j] * coef[j];
    coef[i] = sum / a[i][i];
  }
  return static_cast<double>(coef[1] / (kNodes * h));
}

// The Gaussian terms of n-pentane leave the probe extrapolations below about 1.5 times less
// exact than for the other fluids; a 50-digit evaluation of its published terms agrees with
// our C and D (650 K, Tc) to all printed digits.
double probe_factor(std::string_view fluid) { return fluid == "pentane" ? 2.0 : 1.0; }

// C from the model's evaluator alone: A(0,2) / delta^2 = 2 c2 + 6 c3 delta + ... at reduced
// probes halved from 1e-3 down to the evaluator's cut-off, extrapolated to zero by Neville's
// scheme (up to degree 6); the estimate whose last correction is smallest. At low temperatures
// the series in delta reaches only 1e-9 or so (R124 at 120 K), far below any pressure route.
double c_from_evaluator(double t) {
  const double rhoz = reducing_parameters.rhoz[1], tau = reducing_parameters.tz[1] / t;
  std::vector<double> deltas;
  std::vector<std::vector<double>> table;
  double best = 0.0, smallest = 1e300;
  for (double delta = 1e-3; delta > 2e-10; delta *= 0.5) {
    deltas.push_back(delta);
    const std::size_t k = deltas.size() - 1;
    table.emplace_back(1, RESIDUAL_HELMHOLTZ_COMPONENT(1, 0, 2, tau, delta) / (delta * delta));
    for (std::size_t j = 1; j <= std::min<std::size_t>(k, 6); ++j) {
      const double lower = table[k][j - 1], upper = table[k - 1][j - 1];
      table[k].push_back(lower + (lower - upper) * deltas[k] / (deltas[k - j] - deltas[k]));
      const double correction = std::abs(table[k][j] - lower);
      if (correction < smallest) {
        smallest = correction;
        best = table[k][j];
      }
    }
  }
  return best / (rhoz * rhoz);
}

// The tabled C carries an error of up to 3e-5 B^2 from the tables' own evaluation: where they
// differ from ours by more than 1e-4 (C near its change of sign), both extrapolations agree
// with ours to 1e-7.
TEST(Virials, MatchTheCheckTables) {
  std::string current;
  bool ready = false;
  double worst_b = 0.0, worst_c = 0.0;
  for (const checks::SinglePhaseRow& row : checks::kSinglePhase) {
    SCOPED_TRACE(std::string(row.fluid) + " " + row.state);
    if (current != row.fluid) {
      current = row.fluid;
      ready = set_up(current);
    }
    if (!ready) continue;
    // The ammonia tables come from the 2020 equation, our file holds the 1993 one.
    const bool ammonia = current == "ammonia";
    const double tol_b = ammonia ? 2e-2 : 1e-6, tol_c = ammonia ? 2e-1 : 1e-4;
    const double c_table_error = 5e-5 * row.B * row.B;
    double b = 0.0, c = 0.0, d3 = 0.0;
    FEQ_VIRIAL_COEFFICIENTS(row.T, kPure.data(), b, c, d3);
    for (double bv : {b_of(row.T), b}) EXPECT_NEAR(bv, row.B, tol_b * std::abs(row.B));
    const double scale = std::abs(c) + 1e-3 * b * b;
    for (double cv : {c_of(row.T), c}) {
      EXPECT_NEAR(cv, row.C, tol_c * std::abs(row.C) + c_table_error);
      EXPECT_NEAR(cv, c_from_evaluator(row.T), 1e-7 * scale);
      if (row.T >= 0.6 * component_constants.tcrit[1]) {
        EXPECT_NEAR(cv, c_from_pressure(row.T), 1e-7 * scale);
      }
    }
    if (ammonia) continue;
    worst_b = std::max({worst_b, std::abs(b_of(row.T) / row.B - 1), std::abs(b / row.B - 1)});
    worst_c = std::max({worst_c, std::abs(c_of(row.T) / row.C - 1), std::abs(c / row.C - 1)});
  }
  std::printf("relative deviations from the tables: B %.1e, C %.1e\n", worst_b, worst_c);
}

// C of every fluid of the library over its whole temperature range against the two
// extrapolations above (the pressure from 0.6 Tc up), and its temperature derivatives against
// differences of C. Where C changes sign its digits are those of a sum of size B^2: the scale
// adds 1e-3 B^2 there.
TEST(Virials, ThirdCoefficientIsTheZeroDensityLimitForEveryFluid) {
  double worst_evaluator = 0.0, worst_pressure = 0.0, worst_dc = 0.0, worst_d2c = 0.0;
  for (const std::string& fluid : setup_test::library_fluid_names()) {
    SCOPED_TRACE(fluid);
    ASSERT_TRUE(set_up(fluid));
    double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
    MODEL_LIMITS(ModelCode("EOS"), kPure.data(), tmin, tmax, dmax, pmax);
    const double tc = component_constants.tcrit[1];
    constexpr int kTemperatures = 8;
    for (int k = 0; k < kTemperatures; ++k) {
      const double t = tmin * std::pow(tmax / tmin, k / (kTemperatures - 1.0));
      SCOPED_TRACE(t);
      const double c = c_of(t), b = b_of(t);
      const double scale = std::abs(c) + 1e-3 * b * b;
      const double c_evaluator = c_from_evaluator(t);
      EXPECT_NEAR(c, c_evaluator, probe_factor(fluid) * 1e-7 * scale);
      worst_evaluator = std::max(worst_evaluator, std::abs(c - c_evaluator) / scale);
      if (t >= 0.6 * tc) {
        const double c_pressure = c_from_pressure(t);
        EXPECT_NEAR(c, c_pressure, 1e-7 * scale);
        worst_pressure = std::max(worst_pressure, std::abs(c - c_pressure) / scale);
      }
      // Fourth-order differences of C with a step of 1e-3 T, from the temperatures beside
      // the range's ends as well.
      const double h = 1e-3 * t;
      double dc = 0.0, d2c = 0.0;
      THIRD_VIRIAL_DT_TX(t, kPure.data(), dc);
      THIRD_VIRIAL_DT2_TX(t, kPure.data(), d2c);
      const double dc_fd = central_difference(c_of, t, h);
      const double d2c_fd = (-c_of(t - 2 * h) + 16 * c_of(t - h) - 30 * c + 16 * c_of(t + h) -
                             c_of(t + 2 * h)) /
                            (12 * h * h);
      EXPECT_NEAR(dc, dc_fd, 1e-6 * (std::abs(dc_fd) + scale / t));
      EXPECT_NEAR(d2c, d2c_fd, 1e-5 * (std::abs(d2c_fd) + scale / (t * t)));
      worst_dc = std::max(worst_dc, std::abs(dc - dc_fd) / (std::abs(dc_fd) + scale / t));
      worst_d2c =
          std::max(worst_d2c, std::abs(d2c - d2c_fd) / (std::abs(d2c_fd) + scale / (t * t)));
    }
  }
  std::printf("C against the evaluator %.1e, against the pressure %.1e; dC/dT %.1e, "
              "d2C/dT2 %.1e\n",
              worst_evaluator, worst_pressure, worst_dc, worst_d2c);
}

// The expansion of every term must give what the model gives at a small density, for every
// term kind of the library: terms without a density factor (r13, r14, r114, r123, r152a,
// rc318), Gaussian terms (methane's centred away from zero density), exp(-delta^l - tau^m)
// terms (r125) and non-analytic terms (carbon dioxide, water).
TEST(Virials, TermExpansionAgreesWithTheModelAtSmallDensity) {
  for (const std::string& fluid : table_fluids()) {
    SCOPED_TRACE(fluid);
    if (!set_up(fluid)) continue;
    const double tc = component_constants.tcrit[1];
    for (double ratio : {0.55, 0.8, 1.0, 1.3, 2.5}) {
      const double t = ratio * tc;
      SCOPED_TRACE(t);
      double b = 0.0, c = 0.0, d3 = 0.0, d3_probe = 0.0;
      FEQ_VIRIAL_COEFFICIENTS(t, kPure.data(), b, c, d3);
      FOURTH_VIRIAL_TX(t, kPure.data(), d3_probe);
      // The probe route of B carries the next coefficient times the probe density (1e-8
      // mol/L; D3 is extrapolated from three probes) and the rounding of the sums.
      const double v = 1.0 / reducing_parameters.rhoz[1];
      EXPECT_NEAR(b_of(t), b, 1e-10 * std::abs(b) + 2e-8 * std::abs(c) + 1e-14 * v);
      // The evaluator has no third density derivative of non-analytic terms.
      const double non_analytic = fluid == "co2" || fluid == "water" ? 1e-3 : 0.0;
      EXPECT_NEAR(d3_probe, d3,
                  probe_factor(fluid) * 2e-5 * std::abs(d3) + (1e-6 + non_analytic) * v * v * v);
    }
  }
}

// ---- single terms, expanded by hand --------------------------------------------------------

// A small fluid block (reducing values 400 K and 5 mol/L) with the given term lines.
std::string block(int normal, int special, const std::vector<std::string>& terms) {
  return "100.0\n500.0\n10000.0\n20.0\nCPP\n50.0\n100.0\n1.0\n19.0\n200.0\n0.2\n"
         "400.0  5000.0  5.0\n400.0  5.0\n8.314\n" +
         std::to_string(normal) + "  5  " + std::to_string(special) + "  0  0  0\n" + joined(terms);
}

// The temperature factor of a special term at zero density besides a tau^t.
enum class TauFactor { none, gaussian, cubic };

struct SingleTerm {
  const char* what;
  int normal, special;
  const char* line;
  TauFactor tau_factor;
  // B rhoz, C rhoz^2 / 2 and D3 rhoz^3 / 6 (the series coefficients) over a tau^t times the
  // temperature factor.
  double c1, c2, c3;
};

constexpr double kG = 0.98, kEta = 1.5, kEps = 0.4;

// clang-format off
const SingleTerm kSingleTerms[] = {
    {"delta", 1, 0, "0.7  1.5  1  0  1", TauFactor::none, 1, 0, 0},
    {"delta e^-delta", 1, 0, "0.7  1.5  1  1  1", TauFactor::none, 1, -1, 0.5},
    {"delta^2 e^-delta", 1, 0, "0.7  1.5  2  1  1", TauFactor::none, 0, 1, -1},
    {"delta e^-delta^2", 1, 0, "0.7  1.5  1  2  1", TauFactor::none, 1, 0, -1},
    {"delta e^-g delta", 1, 0, "0.7  1.5  1  1  0.98", TauFactor::none, 1, -kG, kG * kG / 2},
    {"e^-g delta^2", 1, 0, "0.7  1.5  0  2  0.98", TauFactor::none, 0, -kG, 0},
    {"e^-g delta", 1, 0, "0.7  1.5  0  1  0.98", TauFactor::none,
     -kG, kG * kG / 2, -kG * kG * kG / 6},
    {"delta^3 e^-delta^3", 1, 0, "0.7  1.5  3  3  1", TauFactor::none, 0, 0, 1},
    // exp(-eta (delta - eps)^2 - 2 (tau - 1.1)^2) = e^(-eta eps^2) (1 + 2 eta eps delta
    // + (2 eta^2 eps^2 - eta) delta^2 + (4 eta^3 eps^3 / 3 - 2 eta^2 eps) delta^3 + ...).
    {"gaussian, delta", 0, 1, "0.7  1.5  1  2  2  -1.5  -2.0  1.1  0.4  0  0  0",
     TauFactor::gaussian, 1, 2 * kEta * kEps, 2 * kEta * kEta * kEps * kEps - kEta},
    {"gaussian, no delta", 0, 1, "0.7  1.5  0  2  2  -1.5  -2.0  1.1  0.4  0  0  0",
     TauFactor::gaussian, 2 * kEta * kEps, 2 * kEta * kEta * kEps * kEps - kEta,
     4 * kEta * kEta * kEta * kEps * kEps * kEps / 3 - 2 * kEta * kEta * kEps},
    {"e^(-delta^2 - tau^3)", 0, 1, "0.7  1.5  1  2  3  -1  -1  0  0  0  0  0",
     TauFactor::cubic, 1, 0, -1},
};
// clang-format on

using SingleTerms = ScratchSlot;

TEST_F(SingleTerms, ExpandAsWorkedByHand) {
  for (const SingleTerm& term : kSingleTerms) {
    SCOPED_TRACE(term.what);
    component_selection.nc = 1;
    component_selection.preset_pure_index = 0;
    const ReadOutcome out =
        read_text_block(SETFEQ, block(term.normal, term.special, {term.line}), 1);
    ASSERT_EQ(out.ierr, 0) << out.message;
    eos_model_codes.eos_code[1].assign("FEQ");
    eos_model_codes.heos.assign("FEQ");
    const double t = 320.0, tau = 400.0 / t, rhoz = 5.0;
    double k = 0.7 * std::pow(tau, 1.5);
    if (term.tau_factor == TauFactor::gaussian)
      k *= std::exp(-kEta * kEps * kEps - 2.0 * (tau - 1.1) * (tau - 1.1));
    if (term.tau_factor == TauFactor::cubic) k *= std::exp(-tau * tau * tau);
    double b = 0.0, c = 0.0, d3 = 0.0, d3_probe = 0.0;
    FEQ_VIRIAL_COEFFICIENTS(t, kPure.data(), b, c, d3);
    const double b_hand = k * term.c1 / rhoz, c_hand = 2 * k * term.c2 / (rhoz * rhoz),
                 d3_hand = 6 * k * term.c3 / (rhoz * rhoz * rhoz);
    EXPECT_NEAR(b, b_hand, 1e-14 * std::abs(k));
    EXPECT_NEAR(c, c_hand, 1e-14 * std::abs(k));
    EXPECT_NEAR(d3, d3_hand, 1e-14 * std::abs(k));
    // The probe route sees the same term through the evaluator.
    FOURTH_VIRIAL_TX(t, kPure.data(), d3_probe);
    EXPECT_NEAR(b_of(t), b_hand, 1e-9 * std::abs(k));
    EXPECT_NEAR(c_of(t), c_hand, 1e-14 * std::abs(k));
    EXPECT_NEAR(d3_probe, d3_hand, 1e-4 * std::abs(k));
    if (term.tau_factor != TauFactor::none) continue;
    // B and C go as tau^1.5 here: T dX/dT = -1.5 X, T^2 d2X/dT2 = 1.5 * 2.5 X; the probe adds
    // the next coefficient times 1e-8 mol/L.
    double db = 0, d2b = 0, dc = 0, d2c = 0;
    SECOND_VIRIAL_DT_TX(t, kPure.data(), db);
    SECOND_VIRIAL_DT2_TX(t, kPure.data(), d2b);
    THIRD_VIRIAL_DT_TX(t, kPure.data(), dc);
    THIRD_VIRIAL_DT2_TX(t, kPure.data(), d2c);
    EXPECT_NEAR(t * db, -1.5 * b_hand, 1e-8 * std::abs(k));
    EXPECT_NEAR(t * t * d2b, 3.75 * b_hand, 1e-8 * std::abs(k));
    EXPECT_NEAR(t * dc, -1.5 * c_hand, 1e-8 * std::abs(k));
    EXPECT_NEAR(t * t * d2c, 3.75 * c_hand, 1e-8 * std::abs(k));
  }
}

// ---- temperature derivatives, cross and acoustic coefficients --------------------------------

// What the 1e-8 mol/L probe sees, from the term expansion: B + C Dp.
double b_at_probe(double t) {
  double b = 0, c = 0, d3 = 0;
  FEQ_VIRIAL_COEFFICIENTS(t, kPure.data(), b, c, d3);
  return b + c * 1e-8;
}

TEST(Virials, TemperatureDerivativesOfBMatchFiniteDifferences) {
  for (const char* fluid : {"r134a", "co2", "water", "r13"}) {
    SCOPED_TRACE(fluid);
    ASSERT_TRUE(set_up(fluid));
    for (double ratio : {0.7, 1.2, 2.0}) {
      const double t = ratio * component_constants.tcrit[1], h = 1e-3 * t;
      SCOPED_TRACE(t);
      double db = 0, d2b = 0;
      SECOND_VIRIAL_DT_TX(t, kPure.data(), db);
      SECOND_VIRIAL_DT2_TX(t, kPure.data(), d2b);
      const double second = (-b_at_probe(t + 2 * h) + 16 * b_at_probe(t + h) - 30 * b_at_probe(t) +
                             16 * b_at_probe(t - h) - b_at_probe(t - 2 * h)) /
                            (12 * h * h);
      EXPECT_NEAR(db, central_difference(b_at_probe, t, h), 1e-9 * std::abs(db));
      EXPECT_NEAR(d2b, second, 1e-6 * std::abs(d2b));
    }
  }
}

// B of composition x from the pressure alone: (Z - 1) / D, Richardson-extrapolated to zero
// density from 1, 2 and 4 mmol/L (error of order D^3).
double b_from_pressure(double t, const std::array<double, kMaxComponents>& x) {
  double r = 0.0;
  MIXTURE_GAS_CONSTANT(x.data(), r);
  const auto f = [&](double d) {
    double p = 0.0;
    PRESSURE_TDX(t, d, x.data(), p);
    return (p / (d * r * t) - 1.0) / d;
  };
  const double h = 1e-3;
  return (8.0 * f(h) - 6.0 * f(2.0 * h) + f(4.0 * h)) / 3.0;
}

// R32/R125: B12 from B of the blend and of its components, each from the pressure; with the
// preset pure component every composition is R32, whose B12 is then its own B.
TEST(Virials, CrossCoefficientOfAPair) {
  ASSERT_TRUE(set_up_fluids({"r32", "r125"}));
  const double t = 300.0;
  const std::array<double, kMaxComponents> x = {0.3, 0.7}, first = {1.0, 0.0},
                                           second = {0.0, 1.0};
  const double b11 = b_from_pressure(t, first), b22 = b_from_pressure(t, second);
  const double expected = (b_from_pressure(t, x) - x[0] * x[0] * b11 - x[1] * x[1] * b22) /
                          (2.0 * x[0] * x[1]);
  double b12 = 0.0;
  CROSS_SECOND_VIRIAL_TX(t, x.data(), b12);
  EXPECT_NEAR(b12, expected, 1e-8 * std::abs(expected));

  double b1 = 0.0;
  component_selection.preset_pure_index = 1;
  SECOND_VIRIAL_TX(t, x.data(), b1);
  CROSS_SECOND_VIRIAL_TX(t, x.data(), b12);
  component_selection.preset_pure_index = 0;
  EXPECT_NEAR(b1, b11, 1e-8 * std::abs(b11));
  EXPECT_NEAR(b12, b1, 1e-14 * std::abs(b1));

  CROSS_SECOND_VIRIAL_TX(t, first.data(), b12);
  EXPECT_EQ(b12, 0.0);
  ASSERT_TRUE(set_up("r134a"));
  CROSS_SECOND_VIRIAL_TX(t, x.data(), b12);  // one component
  EXPECT_EQ(b12, 0.0);
}

// w^2 / w0^2 = 1 + betaa D + gammaa D^2 + ..., with w from the property set at small densities.
TEST(Virials, AcousticCoefficientsDescribeTheSpeedOfSound) {
  // Fluids of every term kind; tiny terms at the zero-density probe must keep their mixed pairs.
  for (const char* fluid : {"r1234zee", "r227ea", "r12", "argon", "water", "butane", "co2"}) {
    SCOPED_TRACE(fluid);
    ASSERT_TRUE(set_up(fluid));
    const double t = 1.1 * component_constants.tcrit[1];
    auto w2 = [&](double d) {
      double p, e, h, s, cv, cp, w, hjt;
      PROPERTIES_TDX(t, d, kPure.data(), p, e, h, s, cv, cp, w, hjt);
      return w * w;
    };
    const double w02 = w2(0.0), step = 1e-3;
    auto f = [&](double d) { return (w2(d) / w02 - 1.0) / d; };  // betaa + gammaa D + ...
    // Richardson on three densities: betaa to O(D^3), gammaa to O(D^2).
    const double f1 = f(step), f2 = f(2 * step), f3 = f(4 * step);
    const double beta_fd = (8 * f1 - 6 * f2 + f3) / 3;
    const double gamma_fd = (-4 * f1 + 5 * f2 - f3) / (2 * step);
    double betaa = 0.0, gammaa = 0.0;
    ACOUSTIC_SECOND_VIRIAL_TX(t, kPure.data(), betaa);
    ACOUSTIC_THIRD_VIRIAL_TX(t, kPure.data(), gammaa);
    EXPECT_NEAR(betaa, beta_fd, 1e-6 * std::abs(betaa));
    EXPECT_NEAR(gammaa, gamma_fd, 1e-3 * std::abs(gammaa));
  }
}

TEST(Virials, TemperatureDerivativesOfCMatchFiniteDifferences) {
  for (const char* fluid : {"water", "butane", "argon", "co2", "r134a"}) {
    SCOPED_TRACE(fluid);
    ASSERT_TRUE(set_up(fluid));
    for (double reduced : {0.8, 1.3, 2.5}) {
      // C from the term expansion; dC/dT and d2C/dT2 from the tau derivatives extrapolated
      // to zero density.
      const double t = reduced * component_constants.tcrit[1], h = 1e-2 * t;
      auto c_at = [&](double tt) {
        double c = 0.0;
        THIRD_VIRIAL_TX(tt, kPure.data(), c);
        return c;
      };
      double dc = 0.0, d2c = 0.0;
      THIRD_VIRIAL_DT_TX(t, kPure.data(), dc);
      THIRD_VIRIAL_DT2_TX(t, kPure.data(), d2c);
      const double c_m2 = c_at(t - 2 * h), c_m = c_at(t - h), c0 = c_at(t), c_p = c_at(t + h),
                   c_p2 = c_at(t + 2 * h);
      const double dc_fd = (c_m2 - 8 * c_m + 8 * c_p - c_p2) / (12 * h);
      const double d2c_fd = (-c_m2 + 16 * c_m - 30 * c0 + 16 * c_p - c_p2) / (12 * h * h);
      EXPECT_NEAR(dc, dc_fd, 1e-4 * std::abs(dc) + 1e-12);
      EXPECT_NEAR(d2c, d2c_fd, 5e-3 * std::abs(d2c) + 1e-12);
    }
  }
}

TEST(Virials, NonPositiveTemperatureGivesZerosAndKeepsTheGasConstant) {
  ASSERT_TRUE(set_up("r134a"));
  current_gas_constant.r = 1.25;
  using Routine = void (*)(double, const double*, double&);
  const Routine routines[] = {
      SECOND_VIRIAL_TX, SECOND_VIRIAL_DT_TX,       SECOND_VIRIAL_DT2_TX,
      THIRD_VIRIAL_TX,  THIRD_VIRIAL_DT_TX,        THIRD_VIRIAL_DT2_TX,
      FOURTH_VIRIAL_TX, ACOUSTIC_SECOND_VIRIAL_TX, ACOUSTIC_THIRD_VIRIAL_TX};
  for (double t : {0.0, -10.0}) {
    for (Routine f : routines) {
      double v = 99.0;
      f(t, kPure.data(), v);
      EXPECT_EQ(v, 0.0);
    }
    double b = 1, c = 1, d3 = 1;
    FEQ_VIRIAL_COEFFICIENTS(t, kPure.data(), b, c, d3);
    EXPECT_EQ(b + c + d3, 0.0);
  }
  EXPECT_EQ(current_gas_constant.r, 1.25);
}

TEST(Virials, TermExpansionIsOnlyForHelmholtzPureFluids) {
  ASSERT_TRUE(set_up_fluids({"r134a", "propane"}));
  const std::array<double, kMaxComponents> mixture = {0.5, 0.5}, second = {0.0, 1.0};
  double b = 1, c = 1, d3 = 1;
  FEQ_VIRIAL_COEFFICIENTS(300.0, mixture.data(), b, c, d3);
  EXPECT_EQ(b + c + d3, 0.0);
  FEQ_VIRIAL_COEFFICIENTS(300.0, second.data(), b, c, d3);
  const double propane_b = b;
  component_selection.preset_pure_index = 2;
  FEQ_VIRIAL_COEFFICIENTS(300.0, mixture.data(), b, c, d3);
  EXPECT_EQ(b, propane_b);
  EXPECT_LT(b, 0.0);
  eos_model_codes.eos_code[2].assign("BWR");
  FEQ_VIRIAL_COEFFICIENTS(300.0, mixture.data(), b, c, d3);
  eos_model_codes.eos_code[2].assign("FEQ");
  component_selection.preset_pure_index = 0;
  EXPECT_EQ(b + c + d3, 0.0);
}

// ---- the BWR branch --------------------------------------------------------------------------

// The 32-term form: P = rho R T + sum of a_n rho^n (n = 2..9) + exp(-(rho/gamma)^2) times
// sum of a_n rho^(2n - 17) (n = 10..15), in bar; so B = a2 / (R T) and C = (a3 + a10) / (R T).
using BwrVirials = ScratchSlot;

TEST_F(BwrVirials, ComeFromTheClosedForms) {
  const std::vector<std::string> lines = lines_of(read_text(data_file("bwr_fixture.dat")));
  std::array<double, 33> b{};
  int n = 1;
  for (int line = 16; line < 27; ++line)
    for (double v : numbers(lines[static_cast<std::size_t>(line)]))
      b[static_cast<std::size_t>(n++)] = v;
  const double r_bar = numbers(lines[14])[0];
  ASSERT_NO_FATAL_FAILURE(load_bwr_fluid());
  for (double t : {250.0, 350.0, 500.0}) {
    SCOPED_TRACE(t);
    const double a2 = b[1] * t + b[2] * std::sqrt(t) + b[3] + b[4] / t + b[5] / (t * t);
    const double a2_t = b[1] + b[2] / (2 * std::sqrt(t)) - b[4] / (t * t) - 2 * b[5] / (t * t * t);
    const double a3 = b[6] * t + b[7] + b[8] / t + b[9] / (t * t);
    const double a10 = b[20] / (t * t) + b[21] / (t * t * t);
    const double b_exact = a2 / (r_bar * t), db_exact = a2_t / (r_bar * t) - a2 / (r_bar * t * t);
    const double c_exact = (a3 + a10) / (r_bar * t);
    double v = 0.0;
    SECOND_VIRIAL_TX(t, kPure.data(), v);
    // P / (D R T) - 1 at 1e-8 mol/L keeps eight digits fewer than P.
    EXPECT_NEAR(v, b_exact, 3e-8);
    SECOND_VIRIAL_DT_TX(t, kPure.data(), v);
    EXPECT_NEAR(v, db_exact, 1e-6 * std::abs(db_exact));
    THIRD_VIRIAL_TX(t, kPure.data(), v);
    EXPECT_NEAR(v, c_exact, 1e-13 * std::abs(c_exact));
    for (auto f :
         {SECOND_VIRIAL_DT2_TX, THIRD_VIRIAL_DT_TX, THIRD_VIRIAL_DT2_TX, FOURTH_VIRIAL_TX}) {
      f(t, kPure.data(), v);
      EXPECT_EQ(v, 0.0);
    }
  }
}

}  // namespace
}  // namespace vapron
