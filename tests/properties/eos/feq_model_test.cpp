#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "properties/api.h"
#include "properties/eos/feq_model.h"
#include "properties/storage.h"
#include "tests/properties/eos/data_block_files.h"

namespace vapron {
namespace {

using namespace eos_test;

double feq(int itau, int idel, double tau, double delta, int slot = 1) {
  return FEQ_RESIDUAL_HELMHOLTZ(slot, itau, idel, tau, delta);
}

// ---- the published formulas, evaluated term by term in long double ------------------------

struct BlockTerms {
  double tr = 0.0, dr = 0.0, r = 0.0;
  std::vector<std::vector<double>> normal, special;
};

// The fixture blocks keep every group on one line.
BlockTerms parse_block(const std::string& text) {
  const std::vector<std::string> lines = lines_of(text);
  BlockTerms b;
  b.tr = numbers(lines[12])[0];
  b.dr = numbers(lines[12])[1];
  b.r = numbers(lines[13])[0];
  const std::vector<double> counts = numbers(lines[14]);
  const int ne = static_cast<int>(counts[0]), ns = static_cast<int>(counts[2]);
  for (int k = 0; k < ne; ++k) b.normal.push_back(numbers(lines[15 + k]));
  for (int k = 0; k < ns; ++k) b.special.push_back(numbers(lines[15 + ne + k]));
  return b;
}

// Power and exponential terms n tau^t delta^d exp(-g delta^l) (no factor for l = 0); Gaussian
// terms n tau^t delta^d exp(-eta (delta - eps)^l - beta (tau - gamma)^m), which with
// eps = gamma = 0 and eta = beta = 1 is the exp(-delta^l - tau^m) form; non-analytic terms
// n Delta^b delta psi.
long double published_alphar(const BlockTerms& b, long double tau, long double delta) {
  long double sum = 0.0L;
  for (const std::vector<double>& v : b.normal) {
    const long double g = v.size() > 4 ? v[4] : 1.0;
    const long double e = v[3] > 0.0 ? std::exp(-g * std::pow(delta, (long double)v[3])) : 1.0L;
    sum += v[0] * std::pow(tau, (long double)v[1]) * std::pow(delta, (long double)v[2]) * e;
  }
  for (const std::vector<double>& v : b.special) {
    if (v[9] == 0.0) {
      const long double eta = -v[5], beta = -v[6], gamma = v[7], eps = v[8];
      sum += v[0] * std::pow(tau, (long double)v[1]) * std::pow(delta, (long double)v[2]) *
             std::exp(-eta * std::pow(delta - eps, (long double)v[3]) -
                      beta * std::pow(tau - gamma, (long double)v[4]));
    } else {
      const long double b_ = v[5], beta = v[6], A = v[7], C = v[8], D = v[9], B = v[10],
                        a = v[11];
      const long double dd = (delta - 1) * (delta - 1);
      const long double theta = (1 - tau) + A * std::pow(dd, 1 / (2 * beta));
      const long double big_delta = theta * theta + B * std::pow(dd, a);
      const long double psi = std::exp(-C * dd - D * (tau - 1) * (tau - 1));
      sum += v[0] * std::pow(big_delta, b_) * delta * psi;
    }
  }
  return sum;
}

struct Pair {
  int itau, idel;
};
constexpr Pair kAllPairs[] = {{0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2},
                              {2, 0}, {2, 1}, {2, 2}, {3, 0}};

const auto slot1 = [](int itau, int idel, double tau, double delta) {
  return feq(itau, idel, tau, delta);
};

class FeqEos : public DataBlocks {
 protected:
  void SetUp() override {
    DataBlocks::SetUp();
    component_selection.nc = 1;
  }
  void load(const std::string& fixture, int slot = 1) {
    const ReadOutcome out = read(SETFEQ, data_file(fixture), slot);
    ASSERT_EQ(out.ierr, 0) << out.message;
  }
};

// A made-up fluid head for the small blocks of the edge cases.
std::string small_block(const std::string& counts, const std::vector<std::string>& terms) {
  return "100.0  ! lower limit\n500.0\n10000.0\n20.0\nCPP\n50.0\n100.0\n1.0\n19.0\n200.0\n"
         "0.2\n400.0  5000.0  5.0\n400.0  5.0\n8.314\n" +
         counts + "\n" + joined(terms);
}

// A fixture block without its non-analytic terms.
std::string without_non_analytic_terms(const std::string& fixture) {
  const std::vector<std::string> lines = lines_of(read_text(data_file(fixture)));
  const std::vector<double> counts = numbers(lines[14]);
  const int ne = static_cast<int>(counts[0]), ns = static_cast<int>(counts[2]);
  std::vector<std::string> kept(lines.begin(), lines.begin() + 15 + ne);
  int gaussian = 0;
  for (int j = 0; j < ns; ++j) {
    const std::string& line = lines[15 + ne + j];
    if (numbers(line)[9] != 0.0) continue;
    kept.push_back(line);
    ++gaussian;
  }
  kept[14] = std::to_string(ne) + " 4 " + std::to_string(gaussian) + " 12 0 0";
  return joined(kept);
}

// ---- term types against the published formulas and finite differences ----------------------

// The non-analytic terms of CO2 (special terms 6..8) and water (4..5) alone, each in a block of
// its own.
std::string non_analytic_term(const std::string& fixture, int special) {
  const std::vector<std::string> lines = lines_of(read_text(data_file(fixture)));
  const int ne = static_cast<int>(numbers(lines[14])[0]);
  return small_block("0 4 1 12 0 0", {lines[15 + ne + special - 1]});
}

// The same with its exponent a, the last value of its line, replaced: |delta - 1|^(2a) is formed
// by products for a whole 2a and by pow otherwise.
std::string non_analytic_term_with_a(const std::string& fixture, int special,
                                     const std::string& a) {
  const std::vector<std::string> lines = lines_of(read_text(data_file(fixture)));
  const int ne = static_cast<int>(numbers(lines[14])[0]);
  std::string line = lines[15 + ne + special - 1];
  line.erase(line.find_last_not_of(" \t\r") + 1);
  line = line.substr(0, line.find_last_of(" \t") + 1) + a;
  return small_block("0 4 1 12 0 0", {line});
}

TEST_F(FeqEos, EveryPairOfEveryTermTypeMatchesFiniteDifferences) {
  using States = std::vector<std::pair<double, double>>;  // (tau, delta)
  struct Case {
    const char* name;
    std::string block;
    States states;
    double tau_step = 1e-4, delta_step = 1e-4;  // relative
    double tolerance = 1e-9;
  };
  const States states = {{1.25, 0.06}, {1.3, 2.4}, {0.85, 1.1}};
  const States co2 = {{1.3, 0.1}, {1.2, 2.4}, {0.9, 1.25}};
  // Within 1e-3 of the critical point the distance factor varies on that scale in tau, which
  // asks for a small step there, while the large cancelling Gaussian terms of the fluids
  // round their differences in delta, which asks for a larger one.
  const States near_critical = {{0.9995, 1.0008}, {1.0007, 0.9993}, {1.0004, 1.0009},
                                {0.9991, 0.9992}};
  // A non-analytic term alone: far from the critical point, where the delta parts of its
  // distance function weigh most, and near it.
  States one_term = {{0.9, 1.25}, {1.1, 0.7}, {1.3, 0.1}, {1.2, 2.4}};
  one_term.insert(one_term.end(), near_critical.begin(), near_critical.end());
  const Case cases[] = {
      {"r134a: polynomial and exponential", read_text(data_file("feq_r134a.dat")), states},
      {"r114: exponential with g != 1", read_text(data_file("feq_r114.dat")), states},
      {"r125: exp(-delta^l - tau^m)", read_text(data_file("feq_r125.dat")), states},
      {"co2: Gaussian", without_non_analytic_terms("feq_co2.dat"), co2},
      {"co2: Gaussian and non-analytic", read_text(data_file("feq_co2.dat")), co2},
      {"co2 near the critical point", read_text(data_file("feq_co2.dat")), near_critical, 1e-6,
       1e-4, 5e-8},
      {"water", read_text(data_file("feq_water.dat")),
       {{1.294192, 2.6025621}, {2.0, 0.01}, {0.9, 1.3}}},
      {"water near the critical point", read_text(data_file("feq_water.dat")), near_critical,
       1e-6, 1e-4, 5e-8},
      {"co2: first non-analytic term", non_analytic_term("feq_co2.dat", 6), one_term, 1e-6,
       1e-6, 1e-8},
      {"co2: second non-analytic term", non_analytic_term("feq_co2.dat", 7), one_term, 1e-6,
       1e-6, 1e-8},
      {"co2: third non-analytic term", non_analytic_term("feq_co2.dat", 8), one_term, 1e-6,
       1e-6, 1e-8},
      {"water: first non-analytic term", non_analytic_term("feq_water.dat", 4), one_term, 1e-6,
       1e-6, 1e-8},
      {"water: second non-analytic term", non_analytic_term("feq_water.dat", 5), one_term, 1e-6,
       1e-6, 1e-8},
      {"co2: first non-analytic term, a = 1.6", non_analytic_term_with_a("feq_co2.dat", 6, "1.6"),
       one_term, 1e-6, 1e-6, 1e-8},
      {"co2: first non-analytic term, a = 2.5", non_analytic_term_with_a("feq_co2.dat", 6, "2.5"),
       one_term, 1e-6, 1e-6, 1e-8},
      {"co2: first non-analytic term, a = 4", non_analytic_term_with_a("feq_co2.dat", 6, "4.0"),
       one_term, 1e-6, 1e-6, 1e-8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(read_text_block(SETFEQ, c.block, 1).ierr, 0);
    const BlockTerms terms = parse_block(c.block);
    for (auto [tau, delta] : c.states) {
      SCOPED_TRACE(testing::Message() << "tau " << tau << ", delta " << delta);
      const double expected = static_cast<double>(published_alphar(terms, tau, delta));
      EXPECT_NEAR(feq(0, 0, tau, delta), expected, 1e-13 * std::max(1.0, std::abs(expected)));
      for (Pair p : kAllPairs) {
        SCOPED_TRACE(testing::Message() << "pair " << p.itau << "," << p.idel);
        const double value = feq(p.itau, p.idel, tau, delta);
        const double step = p.idel > 0 ? c.delta_step : c.tau_step;  // the variable differenced
        const double fd = pair_from_lower(slot1, p.itau, p.idel, tau, delta, step);
        EXPECT_NEAR(value, fd, c.tolerance * std::max(1.0, std::abs(value)));
      }
    }
  }
}

// Published values at given states: alphar of water at 500 K and 838.025 kg/m3, and pressures.
TEST_F(FeqEos, ReproducesPublishedCheckValues) {
  load("feq_water.dat");
  EXPECT_NEAR(feq(0, 0, 647.096 / 500.0, 838.025 / 322.0), -3.42693206, 5e-9);

  struct Check {
    const char* fixture;
    double t, rho, p;  // K, mol/L, kPa
    double tolerance;
  };
  const Check checks[] = {
      {"feq_water.dat", 500.0, 838.025 / 18.015268, 10000.3858, 1e-4},
      {"feq_co2.dat", 304.1282, 10.6249063, 7377.298, 1e-3},
      {"feq_r134a.dat", 298.15, 11.826796, 665.380933, 1e-2},  // saturated liquid
      {"feq_r134a.dat", 298.15, 0.317056966, 665.380933, 1e-5},  // saturated vapour
      {"feq_r125.dat", 298.15, 9.90950509, 1377.92437, 1e-2},
      {"feq_r114.dat", 300.0, 8.8, 14435.06, 1e-2},
  };
  for (const Check& c : checks) {
    SCOPED_TRACE(c.fixture);
    load(c.fixture);
    double tr = 0.0, dr = 0.0;
    FEQ_REDUCING_PARAMETERS(1, tr, dr);
    const double r = component_constants.gas_constant[1];
    const double p = c.rho * r * c.t * (1.0 + feq(0, 1, tr / c.t, c.rho / dr));
    EXPECT_NEAR(p, c.p, c.tolerance);
  }
}

// ---- non-analytic terms ---------------------------------------------------------------------

// While the flag is set a non-analytic term's value leaves Delta^b out, and every pair carries
// the factor of the whole term: A(i, j) / A(0, 0) stays that of a Delta^b psi delta.
TEST_F(FeqEos, WithoutTheDistanceFactorEveryPairKeepsTheFactorOfTheWholeTerm) {
  struct Case {
    const char* fixture;
    int special;
  };
  for (const Case& c : {Case{"feq_co2.dat", 6}, Case{"feq_co2.dat", 8}, Case{"feq_water.dat", 5}}) {
    SCOPED_TRACE(testing::Message() << c.fixture << ", special term " << c.special);
    const std::string block = non_analytic_term(c.fixture, c.special);
    const std::vector<double> v = parse_block(block).special[0];
    for (auto [tau, delta] : {std::pair{0.9, 1.25}, std::pair{1.1, 0.7}, {0.9995, 1.0008}}) {
      SCOPED_TRACE(testing::Message() << "tau " << tau << ", delta " << delta);
      ASSERT_EQ(read_text_block(SETFEQ, block, 1).ierr, 0);
      ASSERT_EQ(feq_model_data.feq_skip_delta_factor[1], kFalse);
      std::vector<double> whole;
      for (Pair p : kAllPairs) whole.push_back(feq(p.itau, p.idel, tau, delta));
      const double whole_value = feq(0, 0, tau, delta);

      feq_model_data.feq_skip_delta_factor[1] = kTrue;
      forget_saved_state();
      const double value = feq(0, 0, tau, delta);
      const double psi =
          std::exp(-v[8] * (delta - 1) * (delta - 1) - v[9] * (tau - 1) * (tau - 1));
      EXPECT_NEAR(value, v[0] * delta * psi, 1e-14 * std::abs(value));
      for (std::size_t i = 0; i < std::size(kAllPairs); ++i) {
        const Pair p = kAllPairs[i];
        SCOPED_TRACE(testing::Message() << "pair " << p.itau << "," << p.idel);
        const double factor = whole[i] / whole_value;
        EXPECT_NEAR(feq(p.itau, p.idel, tau, delta) / value, factor, 1e-13 * std::abs(factor));
      }
    }
  }
}

TEST_F(FeqEos, NonAnalyticTermsStayFiniteAtTauAndDeltaOfOne) {
  load("feq_co2.dat");
  // Exactly at 1 the differences become +1e-10, where the distance factor is negligible.
  const BlockTerms terms = parse_block(read_text(data_file("feq_co2.dat")));
  EXPECT_NEAR(feq(0, 0, 1.0, 1.0), static_cast<double>(published_alphar(terms, 1.0, 1.0)), 1e-13);
  const double near = 1.0 + 1e-10;
  for (Pair p : kAllPairs) {
    SCOPED_TRACE(testing::Message() << "pair " << p.itau << "," << p.idel);
    const double at_one = feq(p.itau, p.idel, 1.0, 1.0);
    ASSERT_TRUE(std::isfinite(at_one));
    EXPECT_NEAR(at_one, feq(p.itau, p.idel, 2.0 - near, near), 1e-6 * std::abs(at_one));
  }
}

// ---- reader and exponent tables --------------------------------------------------------------

TEST_F(FeqEos, ReaderFillsTheRecordsOfTheSlot) {
  current_gas_constant.r = 1.0;
  load("feq_r134a.dat");
  const FeqModelData& m = feq_model_data;
  const ComponentConstants& cc = component_constants;
  EXPECT_EQ(m.ntermf[1], 21);
  EXPECT_EQ(m.ncrt[1], 0);
  EXPECT_EQ(m.ncfeq[1], 4);
  EXPECT_EQ(m.reserved_count_1[1], 12);
  EXPECT_DOUBLE_EQ(m.afeq[1][20], -0.0001285458);
  EXPECT_DOUBLE_EQ(m.tifeq[1][20], 50.0);
  EXPECT_DOUBLE_EQ(m.gfeq[1][20], 1.0);
  EXPECT_DOUBLE_EQ(cc.tmeos[1], 169.85);
  EXPECT_DOUBLE_EQ(cc.txeos[1], 455.0);
  EXPECT_DOUBLE_EQ(cc.peos[1], 70000.0);
  EXPECT_DOUBLE_EQ(cc.wmas[1], 102.032);
  EXPECT_DOUBLE_EQ(m.wmfeq[1], 102.032);
  EXPECT_DOUBLE_EQ(cc.pcrit[1], 4059.28);
  EXPECT_DOUBLE_EQ(cc.tnbp[1], 247.076);
  EXPECT_DOUBLE_EQ(reducing_parameters.tz[1], 374.18);
  EXPECT_DOUBLE_EQ(reducing_parameters.rhoz[1], 4.978830171);
  EXPECT_DOUBLE_EQ(cc.zcrit[1], 4059.28 / (8.314471 * 374.21 * 5.017053));
  EXPECT_DOUBLE_EQ(current_gas_constant.r, 8.314471);
  EXPECT_EQ(eos_model_codes.cp0_code[1], "PH0");
  double tc = 0, pc = 0, dc = 0;
  FEQ_CRITICAL_PARAMETERS(1, tc, pc, dc);
  EXPECT_EQ(tc, 374.21);
  EXPECT_EQ(pc, 4059.28);
  EXPECT_EQ(dc, 5.017053);

  // The second slot of a mixture leaves the gas constant of the composition alone; a blank
  // line 5 is a blank model code.
  component_selection.nc = 2;
  std::vector<std::string> lines = lines_of(read_text(data_file("feq_r134a.dat")));
  lines[4] = "";
  ASSERT_EQ(read_text_block(SETFEQ, joined(lines), 2).ierr, 0);
  EXPECT_DOUBLE_EQ(current_gas_constant.r, 8.314471);
  EXPECT_EQ(eos_model_codes.cp0_code[2].full(), "   ");
  current_gas_constant.r = 8.0;
  ASSERT_EQ(read_text_block(SETFEQ, joined(lines), 2).ierr, 0);
  EXPECT_EQ(current_gas_constant.r, 8.0);
}

TEST_F(FeqEos, ExponentTablesShareWithinTheTolerance) {
  const FeqModelData& m = feq_model_data;
  // Four values per term give g = 1, five values the fifth; t within 1e-10 shares an entry.
  ASSERT_EQ(read_text_block(SETFEQ,
                            small_block("3 4 0 0 0 0", {"0.5 0.25 2.0 1.0   0.7 ! no g here",
                                                        "0.5 0.25000000001 2.0 1.0",
                                                        "0.5 0.2500001 1.0 2.0"}),
                            1)
                .ierr,
            0);
  EXPECT_EQ(m.gfeq[1][0], 1.0);
  EXPECT_EQ(m.unique_t_count[1], 2);
  EXPECT_EQ(m.t_map[1][1], 0);
  EXPECT_EQ(m.t_map[1][2], 1);
  EXPECT_EQ(m.unique_d_count[1], 2);
  EXPECT_EQ(m.unique_l_count[1], 2);
  EXPECT_EQ(m.feq_skip_delta_factor[1], kTrue);

  // Exponential terms with l = 2 (g = 0.7, twice) and a special term with l = 2 (g = 0).
  ASSERT_EQ(read_text_block(SETFEQ,
                            small_block("2 5 1 12 0 0",
                                        {"0.5 1.0 2.0 2.0 0.7", "0.3 2.0 1.0 2.0 0.7",
                                         "0.1 1.0 3.0 2.0 2.0 -20.0 -150.0 1.2 1.0 0 0 0"}),
                            1)
                .ierr,
            0);
  EXPECT_EQ(m.gfeq[1][0], 0.7);
  EXPECT_EQ(m.gfeq[1][2], 0.0);
  EXPECT_EQ(m.unique_l_count[1], 2);
  EXPECT_EQ(m.l_map[1][1], 0);
  EXPECT_EQ(m.l_map[1][2], 1);
  EXPECT_EQ(m.unique_g[1][1], 0.0);
  EXPECT_EQ(m.feq_skip_delta_factor[1], kTrue) << "a Gaussian term keeps the flag";

  // The rebuild follows the term arrays as they stand.
  feq_model_data.tifeq[1][1] = 1.0;
  BUILD_FEQ_EXPONENT_TABLES(1);
  EXPECT_EQ(m.unique_t_count[1], 1);
  EXPECT_EQ(m.t_map[1][1], 0);

  // Without terms the tables keep one entry each.
  ASSERT_EQ(read_text_block(SETFEQ, small_block("0 4 0 0 0 0", {}), 1).ierr, 0);
  EXPECT_EQ(m.unique_t_count[1], 1);
  EXPECT_EQ(m.unique_l_count[1], 1);
  EXPECT_EQ(feq(0, 0, 1.2, 0.5), 0.0);
}

TEST_F(FeqEos, DistanceFactorFlagNeedsAllThreeNonAnalyticParameters) {
  const std::string na = "-0.66 0.0 1.0 2.0 2.0 0.875 0.3 0.7 10.0 275.0 ";
  struct Case {
    std::string b_and_a;
    Logical skip;
  };
  const Case cases[] = {{"0.3 3.5", kFalse}, {"0.0 3.5", kTrue}, {"0.3 0.0", kTrue}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.b_and_a);
    ASSERT_EQ(read_text_block(SETFEQ, small_block("0 4 1 12 0 0", {na + c.b_and_a}), 1).ierr, 0);
    EXPECT_EQ(feq_model_data.feq_skip_delta_factor[1], c.skip);
  }

  // Gaussian terms have no distance factor: the flag changes nothing.
  load("feq_r125.dat");
  ASSERT_EQ(feq_model_data.feq_skip_delta_factor[1], kTrue);
  std::vector<double> with_flag;
  for (Pair p : kAllPairs) with_flag.push_back(feq(p.itau, p.idel, 1.1, 0.8));
  feq_model_data.feq_skip_delta_factor[1] = kFalse;
  forget_saved_state();
  for (std::size_t i = 0; i < std::size(kAllPairs); ++i)
    EXPECT_EQ(feq(kAllPairs[i].itau, kAllPairs[i].idel, 1.1, 0.8), with_flag[i]);
}

// ---- evaluation cache and term window ----------------------------------------------------------

TEST_F(FeqEos, CacheAnswersRepeatedStatesUntilInvalidated) {
  load("feq_r134a.dat");
  const FeqEvaluationCache& c = *feq_evaluation_cache;
  const double tau = 1.2, delta = 0.8;
  const double a00 = feq(0, 0, tau, delta);
  EXPECT_EQ(std::string(c.result_valid[1].data(), 16), "1000000000000000");
  const double a01 = feq(0, 1, tau, delta);
  EXPECT_EQ(std::string(c.result_valid[1].data(), 16), "1100000000000000");
  feq(1, 1, tau, delta);
  feq(3, 0, tau, delta);
  EXPECT_EQ(std::string(c.result_valid[1].data(), 16), "1100010000001000");

  // Inputs the evaluator refuses change nothing.
  EXPECT_EQ(feq(0, 0, tau, 1e-10), 0.0);
  EXPECT_NE(feq(0, 0, tau, 1.0000001e-10), 0.0);
  EXPECT_EQ(feq(0, 0, 0.0, delta), 0.0);
  EXPECT_EQ(feq(0, 0, -1.0, delta), 0.0);
  EXPECT_EQ(feq(1, 3, tau, delta), 0.0);
  EXPECT_EQ(feq(-1, 0, tau, delta), 0.0);
  feq(0, 0, tau, delta);

  // A coefficient changed behind the cache shows only once the state moves or is forgotten.
  feq_model_data.afeq[1][0] *= 2.0;
  EXPECT_EQ(feq(0, 0, tau + 5e-13, delta), a00);
  EXPECT_EQ(feq(0, 1, tau + 5e-13, delta), a01);
  EXPECT_EQ(c.last_tau[1], tau);
  EXPECT_NE(feq(0, 0, tau + 2e-12, delta), a00);
  EXPECT_EQ(c.last_tau[1], tau + 2e-12);
  feq_model_data.afeq[1][0] /= 2.0;
  EXPECT_NE(feq(0, 0, tau + 2e-12, delta), a00);
  forget_saved_state();
  EXPECT_EQ(feq_evaluation_cache->last_tau[1], 0.0);
  EXPECT_EQ(feq(0, 0, tau, delta), a00);

  // A new density keeps only (0,0) valid.
  feq(1, 1, tau, delta);
  feq(0, 0, tau, 0.9);
  EXPECT_EQ(std::string(c.result_valid[1].data(), 16), "1000000000000000");

  // Reading any slot empties the cache of all slots.
  load("feq_r125.dat", 3);
  EXPECT_EQ(c.last_tau[1], 0.0);
  EXPECT_EQ(c.last_delta[1], 0.0);
}

// Every supported pair of a state, (0,0) first.
std::vector<double> all_pairs(double tau, double delta) {
  std::vector<double> v{feq(0, 0, tau, delta)};
  for (Pair p : kAllPairs) v.push_back(feq(p.itau, p.idel, tau, delta));
  return v;
}

// A state asked for (0,1) first, a Gibbs-energy request, then, where `all`, for every pair.
struct Step {
  double tau, delta;
  bool all = true;
};

// The cache's answers over the steps, each against a fresh evaluation of its state.
void expect_fresh_answers(std::span<const Step> steps) {
  std::vector<std::vector<double>> fresh;
  for (const Step& st : steps) {
    forget_saved_state();
    fresh.push_back(all_pairs(st.tau, st.delta));
  }
  forget_saved_state();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    const Step& st = steps[i];
    EXPECT_EQ(feq(0, 1, st.tau, st.delta), fresh[i][1]);
    if (st.all) {
      EXPECT_EQ(all_pairs(st.tau, st.delta), fresh[i]);
    }
  }
}

TEST_F(FeqEos, TwoKeptStatesAnswerAsAFreshEvaluation) {
  // A saturation step's pattern: liquid and vapour at one tau, then both at the next tau, with
  // returns to states already seen; the special terms of CO2 and water included.
  const Step sequence[] = {{1.2, 2.6},  {1.2, 0.05}, {1.2, 2.6},  {1.1, 2.4},  {1.1, 0.1},
                           {1.2, 0.05}, {1.1, 2.4},  {1.1, 0.1},  {1.2, 2.6},  {1.1, 0.1}};
  for (const char* fixture : {"feq_r134a.dat", "feq_co2.dat", "feq_water.dat"}) {
    SCOPED_TRACE(fixture);
    load(fixture);
    expect_fresh_answers(sequence);
  }

  // A state within the tolerance of the other kept state, with the current state's tau tables:
  // the special terms still come at the state asked for, as with one kept state.
  load("feq_co2.dat");
  const double near = 1.02 + 9e-13;
  forget_saved_state();
  feq(0, 0, 1.02, 0.05);
  const std::vector<double> after_one = all_pairs(near, 1.05);
  forget_saved_state();
  const std::vector<double> exact = all_pairs(1.02, 1.05);
  ASSERT_NE(after_one, exact);
  feq(0, 0, 1.02, 0.05);
  EXPECT_EQ(all_pairs(near, 1.05), after_one);

  // The other kept state keeps every pair it has formed.
  load("feq_r134a.dat");
  const FeqEvaluationCache& c = *feq_evaluation_cache;
  all_pairs(1.2, 2.6);
  feq(0, 0, 1.2, 0.05);
  EXPECT_EQ(std::string(c.result_valid[1].data(), 16), "1000000000000000");
  feq(0, 0, 1.2, 2.6);
  EXPECT_EQ(std::string(c.result_valid[1].data(), 16), "1111111011101000");
  EXPECT_EQ(c.last_delta[1], 2.6);
  EXPECT_EQ(c.other_delta[1], 0.05);
}

TEST_F(FeqEos, ANewStateOfTheCurrentPhaseTakesItsPlace) {
  // A state nearer the current one than the other takes the current one's place, at the
  // current tau (whose tables the other state shares) and at a new one. The other state
  // still answers, also for pairs it had not formed, and every answer is a fresh
  // evaluation's.
  const Step steps[] = {{1.2, 2.6, false},   {1.2, 0.05, false}, {1.2, 2.6, false},
                        {1.2, 2.5, false},   {1.2, 0.05, false}, {1.2, 2.5, false},
                        {1.25, 2.45, false}, {1.2, 0.05, true},  {1.2, 0.07, true},
                        {1.25, 2.45, false}, {1.25, 2.3, true},  {1.2, 0.07, true}};
  for (const char* fixture : {"feq_r134a.dat", "feq_co2.dat", "feq_water.dat"}) {
    SCOPED_TRACE(fixture);
    load(fixture);
    expect_fresh_answers(steps);
    // The vapour was kept through the liquid's moves.
    EXPECT_EQ(feq_evaluation_cache->last_delta[1], 0.07);
    EXPECT_EQ(feq_evaluation_cache->other_delta[1], 2.3);
  }
}

TEST_F(FeqEos, EveryPairIsTheSameWhicheverPairIsAskedForFirst) {
  // The parts of the special terms are formed per state as the pairs need them: a third order
  // in delta alone, the mixed ones, the Gaussian factors of either variable.
  const double states[][2] = {{1.2, 2.4}, {0.9995, 1.0008}, {1.3, 0.1}};
  for (const char* fixture : {"feq_co2.dat", "feq_water.dat"}) {
    SCOPED_TRACE(fixture);
    load(fixture);
    for (const auto& st : states) {
      SCOPED_TRACE(testing::Message() << "tau " << st[0] << ", delta " << st[1]);
      forget_saved_state();
      const std::vector<double> in_order = all_pairs(st[0], st[1]);
      for (Pair first : kAllPairs) {
        SCOPED_TRACE(testing::Message() << "first " << first.itau << "," << first.idel);
        forget_saved_state();
        feq(first.itau, first.idel, st[0], st[1]);
        std::vector<double> v{feq(0, 0, st[0], st[1])};
        for (auto it = std::rbegin(kAllPairs); it != std::rend(kAllPairs); ++it)
          v.insert(v.begin() + 1, feq(it->itau, it->idel, st[0], st[1]));
        EXPECT_EQ(v, in_order);
      }
    }
  }
}

// Doubles a1 by name, as the host writes it.
void double_first_coefficient_by_name() {
  FeqModelData& m = feq_model_data;
  const int n = m.ntermf[1] + m.ncrt[1];
  std::vector<double> a(m.afeq[1].begin(), m.afeq[1].begin() + n);
  a[0] *= 2.0;
  PathText hstr;
  int ilng = 0, ierr = 0;
  double dbl = 0.0;
  ErrorText herr;
  PASSCMN("afeq", 1, 1, 0, hstr, ilng, dbl, a, ierr, herr);
  ASSERT_EQ(ierr, 0);
}

TEST_F(FeqEos, AChangeOfTheTermsReachesBothKeptStates) {
  // The first term is a power term a tau^t delta^d; a change of it moves (0,0) by the change of
  // its value and (0,1) by d times that.
  struct Case {
    const char* name;
    void (*change)();
    double (*moves_by)(const std::vector<double>& first, double tau, double delta);
  };
  const Case cases[] = {
      {"a1 doubled, written by name", double_first_coefficient_by_name,
       [](const std::vector<double>& f, double tau, double delta) {
         return f[0] * std::pow(tau, f[1]) * std::pow(delta, f[2]);
       }},
      {"t1 raised by one behind the cache, tables rebuilt",
       [] {
         feq_model_data.tifeq[1][0] += 1.0;
         BUILD_FEQ_EXPONENT_TABLES(1);
       },
       [](const std::vector<double>& f, double tau, double delta) {
         return f[0] * std::pow(delta, f[2]) * (std::pow(tau, f[1] + 1.0) - std::pow(tau, f[1]));
       }},
  };
  const BlockTerms b = parse_block(read_text(data_file("feq_r134a.dat")));
  const std::vector<double>& first = b.normal[0];  // a t d l
  ASSERT_EQ(first[3], 0.0);
  const double tau = 1.2, liquid = 2.6, vapour = 0.05;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load("feq_r134a.dat");
    const std::vector<double> before_liquid = all_pairs(tau, liquid);
    const std::vector<double> before_vapour = all_pairs(tau, vapour);
    c.change();
    // The state that was left first is asked for first: the other kept state.
    for (double delta : {liquid, vapour}) {
      SCOPED_TRACE(delta);
      const double moves_by = c.moves_by(first, tau, delta);
      const std::vector<double>& before = delta == liquid ? before_liquid : before_vapour;
      EXPECT_NEAR(feq(0, 0, tau, delta) - before[0], moves_by, 1e-13 * std::abs(before[0]));
      EXPECT_NEAR(feq(0, 1, tau, delta) - before[1], first[2] * moves_by,
                  1e-13 * std::abs(before[1]));
    }
  }
}

TEST_F(FeqEos, TermsOutsideTheExponentWindowAreDropped) {
  struct Case {
    const char* term;  // a t d l
    double tau, delta, expected;
  };
  const Case cases[] = {
      {"1.0 150.0 0.0 0.0", std::exp(1.0), 0.5, 0.0},                    // E = 150
      {"1.0 100.0 0.0 0.0", std::exp(1.005), 0.5, 0.0},                  // E = 100.5
      {"1.0 100.0 0.0 0.0", std::exp(0.995), 0.5, std::exp(99.5)},
      {"1.0 100.0 0.0 0.0", std::exp(-2.005), 0.5, 0.0},                 // E = -200.5
      {"1.0 100.0 0.0 0.0", std::exp(-1.995), 0.5, std::exp(-199.5)},
      {"2.0 0.0 1.0 0.0", 1.3, 0.5, 1.0},  // l = 0 is no exponential factor, not exp(-1)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    ASSERT_EQ(read_text_block(SETFEQ, small_block("1 4 0 0 0 0", {c.term}), 1).ierr, 0);
    EXPECT_NEAR(feq(0, 0, c.tau, c.delta), c.expected, 1e-9 * c.expected);
  }
}

// A term whose factors tau^t or delta^d exp(-g delta^l) leave the range where their product is
// safe, while E stays inside the window, takes its value from E; its pairs follow from it.
TEST_F(FeqEos, TermsWithFactorsOutOfRangeTakeTheirValueFromTheExponent) {
  struct Case {
    const char* term;  // a t d l
    double tau, delta;
    long double e;      // E = t ln tau + d ln delta - delta^l
    double delta_order;  // delta dA/ddelta / A = d - l delta^l
  };
  const long double ln_small = std::log(1e-5L);
  const Case cases[] = {
      {"1.0 290.0 0.0 1.0", std::exp(1.0), 240.0, 290.0L - 240.0L, -240.0},  // e^290, e^-240
      {"1.0 60.0 30.0 0.0", std::exp(3.0), 1e-5, 180.0L + 30.0L * ln_small, 30.0},  // 1e-150
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    ASSERT_EQ(read_text_block(SETFEQ, small_block("1 4 0 0 0 0", {c.term}), 1).ierr, 0);
    const double expected = static_cast<double>(std::exp(c.e));
    const double value = feq(0, 0, c.tau, c.delta);
    EXPECT_NEAR(value, expected, 1e-12 * expected);
    const double a01 = c.delta_order * value;
    EXPECT_NEAR(feq(0, 1, c.tau, c.delta), a01, 1e-12 * std::abs(a01));
  }
}

// ---- refused blocks -----------------------------------------------------------------------

TEST_F(FeqEos, RefusesCountsBeyondTheTablesAndBrokenBlocks) {
  const std::string term = "0.5 1.0 2.0 1.0";
  const std::string special = "0.1 1.0 3.0 2.0 2.0 -20.0 -150.0 1.2 1.0 0 0 0";
  struct Case {
    std::string counts;
    std::vector<std::string> lines;
    std::string message;
  };
  const Case cases[] = {
      {"57 4 0 0 0 0", std::vector<std::string>(57, term),
       "[SETFEQ error 1] term counts out of range: ntermf =  57, ncrt =   0 (ntermf + ncrt <= "
       "56, ncrt <= 20)"},
      {"50 4 7 0 0 0", std::vector<std::string>(57, term),
       "[SETFEQ error 1] term counts out of range: ntermf =  50, ncrt =   7 (ntermf + ncrt <= "
       "56, ncrt <= 20)"},
      {"30 4 21 0 0 0", std::vector<std::string>(51, special),
       "[SETFEQ error 1] term counts out of range: ntermf =  30, ncrt =  21 (ntermf + ncrt <= "
       "56, ncrt <= 20)"},
      {"-1 4 0 0 0 0", {},
       "[SETFEQ error 1] term counts out of range: ntermf =  -1, ncrt =   0 (ntermf + ncrt <= "
       "56, ncrt <= 20)"},
      {"1 4 -3 0 0 0", {term},
       "[SETFEQ error 1] term counts out of range: ntermf =   1, ncrt =  -3 (ntermf + ncrt <= "
       "56, ncrt <= 20)"},
      {"3 4 0 0 0 0", {term, term},
       "[SETFEQ error 1] end of file in data line  18 of the EOS data block"},
      {"2 4 1 0 0 0", {term, term, "0.1 1.0 3.0 2.0 2.0 -20.0 x -150.0 1.2 1.0 0 0"},
       "[SETFEQ error 1] unreadable value in data line  18 of the EOS data block"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counts);
    load("feq_r134a.dat");
    const ReadOutcome out = read_text_block(SETFEQ, small_block(c.counts, c.lines), 1);
    EXPECT_EQ(out.ierr, 1);
    EXPECT_EQ(out.message, c.message);
    EXPECT_EQ(feq_model_data.ntermf[1], 0);
    EXPECT_EQ(feq_model_data.ncrt[1], 0);
    EXPECT_EQ(feq(2, 2, 1.2, 0.8), 0.0);
  }

  std::vector<std::string> lines = lines_of(small_block("1 4 0 0 0 0", {term}));
  lines[6] = "abc   ! triple-point temperature";
  EXPECT_EQ(read_text_block(SETFEQ, joined(lines), 1).message,
            "[SETFEQ error 1] unreadable value in data line   7 of the EOS data block");

  int ierr = 0;
  ErrorText herr;
  SETFEQ(0, 1, FixedText<12>(" "), ierr, herr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(herr.message(), "[SETFEQ error] fluid input to SETFEQ not found");
  SETFEQ(12, 21, FixedText<12>(" "), ierr, herr);
  EXPECT_EQ(ierr, 1);
}

}  // namespace
}  // namespace vapron
