/*
 * Checks the BWR closed forms against a second evaluation in long double that starts from the same
 * fixture block. The reference writes out only the pressure; it integrates that for the residual
 * Helmholtz energy and takes finite differences of the two for the derivatives. Before each test
 * the fixture class reads the block into slot 1 of the global records for the routines under test,
 * while the reference keeps its own parsed copy. The other tests cover the stored records, the
 * limits at vanishing density, and the codes and texts for faulty blocks.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "properties/api.h"
#include "properties/eos/bwr_model.h"
#include "properties/storage.h"
#include "tests/properties/eos/data_block_files.h"

namespace vapron {
namespace {

using namespace eos_test;
using Real = long double;

// ---- the 32-term form written out, in long double ------------------------------------------

struct Coefficients {
  // Element 0 stays zero and unused, so the subscripts match those of the written equation.
  std::array<Real, 33> b{};  // b1..b32
  Real r = 0.0, gamma = 0.0;
};

// Line indices are 0-based: 13 gives gamma, 14 the gas constant and 16 to 26 the coefficients in
// order, while 15, the term counts, is skipped. The coefficient lines may hold at most 32 numbers
// together, the last going to b[32].
Coefficients parse_fixture() {
  const std::vector<std::string> lines = lines_of(read_text(data_file("bwr_fixture.dat")));
  Coefficients c;
  c.gamma = numbers(lines[13])[0];
  c.r = numbers(lines[14])[0];
  int i = 1;
  for (int line = 16; line < 27; ++line)
    for (double v : numbers(lines[line])) c.b[i++] = v;
  return c;
}

// Elements 2 to 9 multiply rho^n and elements 10 to 15 the odd powers under the exponential;
// element 1 is the ideal-gas R T and element 0 a filler. T must be positive, because of its root
// and the divisions by it.
std::array<Real, 16> temperature_functions(const Coefficients& c, Real t) {
  const auto& b = c.b;
  const Real t2 = t * t, t3 = t2 * t, t4 = t3 * t;
  return {0.0L,
          c.r * t,
          b[1] * t + b[2] * std::sqrt(t) + b[3] + b[4] / t + b[5] / t2,
          b[6] * t + b[7] + b[8] / t + b[9] / t2,
          b[10] * t + b[11] + b[12] / t,
          b[13],
          b[14] / t + b[15] / t2,
          b[16] / t,
          b[17] / t + b[18] / t2,
          b[19] / t2,
          b[20] / t2 + b[21] / t3,
          b[22] / t2 + b[23] / t4,
          b[24] / t2 + b[25] / t3,
          b[26] / t2 + b[27] / t4,
          b[28] / t2 + b[29] / t3,
          b[30] / t2 + b[31] / t3 + b[32] / t4};
}

// kPa: the pressure less its ideal-gas part rho R T, which is the bracket without a1.
Real residual_pressure(const Coefficients& c, Real t, Real rho) {
  const std::array<Real, 16> a = temperature_functions(c, t);
  std::array<Real, 14> powers{1.0L};  // rho^0 .. rho^13
  for (int n = 1; n < 14; ++n) powers[n] = powers[n - 1] * rho;
  Real sum = 0.0L;
  for (int n = 2; n <= 9; ++n) sum += a[n] * powers[n];
  Real tail = 0.0L;
  // 2n - 17 turns n = 10..15 into the exponents 3, 5, ..., 13, so the table of powers has to reach
  // rho^13.
  for (int n = 10; n <= 15; ++n) tail += a[n] * powers[2 * n - 17];
  // Only the tail is damped: at rho = gamma its factor is exp(-1), about 0.368.
  return 100.0L * (sum + std::exp(-(rho / c.gamma) * (rho / c.gamma)) * tail);
}

Real pressure(const Coefficients& c, Real t, Real rho) {
  return 100.0L * c.r * t * rho + residual_pressure(c, t, rho);
}

// J/mol: the integral of (P - rho R T) / rho^2 over density from 0, by Simpson's rule.
Real residual_helmholtz(const Coefficients& c, Real t, Real rho) {
  // At zero density the quotient would be 0/0. The lowest term of the residual pressure is 100 a2
  // rho^2, so the integrand tends to 100 a2.
  auto f = [&](Real s) {
    return s == 0.0L ? 100.0L * temperature_functions(c, t)[2]
                     : residual_pressure(c, t, s) / (s * s);
  };
  // Simpson's rule needs an even number of intervals; the inner points then take the weights 4, 2,
  // ..., 4.
  const int n = 4000;
  const Real h = rho / n;
  Real sum = f(0.0L) + f(rho);
  for (int i = 1; i < n; ++i) sum += (i % 2 ? 4.0L : 2.0L) * f(i * h);
  return sum * h / 3.0L;
}

// The error of both difference formulas falls as h^4: a step of 1e-3 of the variable brings a
// factor of 1e-12, against the 1e-9 allowed below. Rounding grows as 1/h here and as 1/h^2 in the
// second derivative, so a much smaller step would not help.
template <class F>
Real first_derivative(F f, Real x, Real h) {
  return (f(x - 2 * h) - 8 * f(x - h) + 8 * f(x + h) - f(x + 2 * h)) / (12 * h);
}
template <class F>
Real second_derivative(F f, Real x, Real h) {
  return (-f(x + 2 * h) + 16 * f(x + h) - 30 * f(x) + 16 * f(x - h) - f(x - 2 * h)) / (12 * h * h);
}

class BwrEos : public DataBlocks {
 protected:
  // The critical pressure has to be in place before the read, which leaves it alone and derives
  // zcrit from it. A failed ASSERT here keeps the test body from running on a half-filled slot.
  void SetUp() override {
    DataBlocks::SetUp();
    component_selection.nc = 1;
    component_constants.pcrit[1] = 4100.0;  // from the fluid-file header
    const ReadOutcome out = read(SETBWR, data_file("bwr_fixture.dat"), 1);
    ASSERT_EQ(out.ierr, 0) << out.message;
    ASSERT_EQ(out.message, "");
  }
  // Parsed anew for each test object, before SetUp runs, so nothing a test does to the global
  // records reaches the reference.
  const Coefficients c_ = parse_fixture();
};

TEST_F(BwrEos, ReaderFillsTheRecordsOfTheSlot) {
  const BwrModelData& m = bwr_model_data;
  const ComponentConstants& cc = component_constants;
  // The second index is 0-based: [29] is b30 and [31] is b32.
  EXPECT_EQ(m.bwr_b[1][0], 1.0e-3);
  EXPECT_EQ(m.bwr_b[1][29], -4.0e-8);
  EXPECT_EQ(m.bwr_b[1][31], -2.0e-3);
  EXPECT_EQ(m.pc_bwr[1], 42.0);
  EXPECT_EQ(m.dgamma_bwr[1], 5.0);
  EXPECT_EQ(m.ptp_bwr[1], 0.5);
  EXPECT_EQ(cc.tmeos[1], 200.0);
  EXPECT_EQ(cc.txeos[1], 500.0);
  EXPECT_EQ(cc.peos[1], 30000.0);
  EXPECT_EQ(cc.deos[1], 14.0);
  EXPECT_EQ(cc.wmas[1], 100.0);
  EXPECT_EQ(cc.tnbp[1], 250.0);
  EXPECT_EQ(cc.tcrit[1], 380.0);
  EXPECT_EQ(cc.pcrit[1], 4100.0) << "the header's critical pressure stays";
  // The header's pressure enters here, giving about 0.2595; the block's own 4200 kPa would give
  // about 0.2659.
  EXPECT_DOUBLE_EQ(cc.zcrit[1], 4100.0 / (8.314472 * 380.0 * 5.0));
  EXPECT_DOUBLE_EQ(cc.gas_constant[1], 8.314472);
  EXPECT_DOUBLE_EQ(current_gas_constant.r, 8.314472);
  EXPECT_EQ(reducing_parameters.tz[1], 380.0);
  EXPECT_EQ(reducing_parameters.rhoz[1], 5.0);
  EXPECT_EQ(eos_model_codes.cp0_code[1], "CPP");
  double tr = 0, pr = 0, dr = 0;
  BWR_REDUCING_PARAMETERS(1, tr, pr, dr);
  EXPECT_EQ(tr, 380.0);
  // This is the block's 42.0 times 100, not the header's 4100.
  EXPECT_EQ(pr, 4200.0);
  EXPECT_EQ(dr, 5.0);
}

TEST_F(BwrEos, ClosedFormsMatchTheThirtyTwoTermForm) {
  struct State {
    double t, rho;
  };
  // The states lie on both sides of the critical 380 K and 5 mol/L.
  for (State s : {State{300.0, 0.5}, State{300.0, 8.0}, State{420.0, 12.0}, State{250.0, 3.0}}) {
    SCOPED_TRACE(testing::Message() << s.t << " K, " << s.rho << " mol/L");
    const Real t = s.t, rho = s.rho;
    auto p_of_rho = [&](Real d) { return pressure(c_, t, d); };
    auto p_of_t = [&](Real x) { return pressure(c_, x, rho); };
    auto a_of_t = [&](Real x) { return residual_helmholtz(c_, x, rho); };
    struct Form {
      const char* name;
      double value;
      Real expected;
    };
    const Form forms[] = {
        {"P", BWR_PRESSURE_COMPONENT(1, s.t, s.rho), pressure(c_, t, rho)},
        {"dP/drho", BWR_DP_DRHO_COMPONENT(1, s.t, s.rho), first_derivative(p_of_rho, rho, 1e-3L * rho)},
        {"d2P/drho2", BWR_D2P_DRHO2_COMPONENT(1, s.t, s.rho),
         second_derivative(p_of_rho, rho, 1e-3L * rho)},
        {"dP/dT", BWR_DP_DT_COMPONENT(1, s.t, s.rho), first_derivative(p_of_t, t, 1e-3L * t)},
        {"Ar", BWR_HELMHOLTZ_COMPONENT(1, s.t, s.rho), residual_helmholtz(c_, t, rho)},
        {"dAr/dT", BWR_DA_DT_COMPONENT(1, s.t, s.rho), first_derivative(a_of_t, t, 1e-3L * t)},
        {"d2Ar/dT2", BWR_D2A_DT2_COMPONENT(1, s.t, s.rho),
         second_derivative(a_of_t, t, 1e-3L * t)},
    };
    for (const Form& f : forms) {
      SCOPED_TRACE(f.name);
      // The tolerance is purely relative, so a new state where an expected value passes through
      // zero would demand near-exact agreement.
      EXPECT_NEAR(f.value, static_cast<double>(f.expected), 1e-9 * std::abs(static_cast<double>(f.expected)));
    }
  }
}

// Pairs (0,0) and (0,1) are tied to the reference; each higher pair is then checked by
// differencing the one below it, such as (0,3) from (0,2) and (1,1) from (1,0). An error therefore
// shows at the pair where it enters.
TEST_F(BwrEos, ResidualHelmholtzPairsAreTheReducedDerivatives) {
  auto bwr = [](int itau, int idel, double tau, double delta) {
    return BWR_RESIDUAL_HELMHOLTZ(1, itau, idel, tau, delta);
  };
  struct Pair {
    int itau, idel;
  };
  for (auto [tau, delta] :
       {std::pair{1.2, 1e-7}, std::pair{1.27, 0.1}, std::pair{1.2, 1.6}, std::pair{0.9, 2.4}}) {
    SCOPED_TRACE(testing::Message() << "tau " << tau << ", delta " << delta);
    const Real t = 380.0L / tau, rho = 5.0L * delta, rt = 100.0L * c_.r * t;
    const double a00 = static_cast<double>(residual_helmholtz(c_, t, rho) / rt);
    const double a01 = static_cast<double>(residual_pressure(c_, t, rho) / (rho * rt));
    // At delta = 1e-7 the exponent (rho/gamma)^2 is (5e-7/5)^2 = 1e-14, where 1 - exp(-x) formed
    // directly in double keeps about two digits. The relative tolerance demands full accuracy even
    // there.
    EXPECT_NEAR(bwr(0, 0, tau, delta), a00, 1e-13 * std::abs(a00));
    EXPECT_NEAR(bwr(0, 1, tau, delta), a01, 1e-13 * std::abs(a01));
    for (Pair p : {Pair{0, 1}, Pair{0, 2}, Pair{0, 3}, Pair{1, 0}, Pair{1, 1}, Pair{2, 0}}) {
      SCOPED_TRACE(testing::Message() << "pair " << p.itau << "," << p.idel);
      const double value = bwr(p.itau, p.idel, tau, delta);
      // Below a magnitude of 1 the tolerance is an absolute 2e-9, above it a relative one.
      EXPECT_NEAR(value, pair_from_lower(bwr, p.itau, p.idel, tau, delta, 1e-4),
                  2e-9 * std::max(1.0, std::abs(value)));
    }
    // For these orders the routine answers with an exact zero.
    for (Pair p : {Pair{1, 2}, Pair{2, 1}, Pair{2, 2}, Pair{3, 0}})
      EXPECT_EQ(bwr(p.itau, p.idel, tau, delta), 0.0);
  }
}

TEST_F(BwrEos, ZeroDensityLimits) {
  // The expected values use the block's constant. Taking 8.0 instead would shift them by about 4%,
  // far outside the 1e-5 allowed.
  current_gas_constant.r = 8.0;  // a mixture's value: the model keeps its own
  for (double delta : {1e-6, 1e-9}) {
    const double a01 = BWR_RESIDUAL_HELMHOLTZ(1, 0, 1, 1.2, delta);
    const double a00 = BWR_RESIDUAL_HELMHOLTZ(1, 0, 0, 1.2, delta);
    // Both go as B rho, the second virial term: 100 a2 rho / (R T).
    const double b_rho = static_cast<double>(100.0L * temperature_functions(c_, 380.0L / 1.2L)[2] *
                                             5.0L * delta / (100.0L * c_.r * 380.0L / 1.2L));
    EXPECT_NEAR(a01, b_rho, 1e-5 * std::abs(b_rho));
    EXPECT_NEAR(a00, b_rho, 1e-5 * std::abs(b_rho));
  }
  // The cut-off here is in delta: 1e-10 means 5e-10 mol/L and gives exactly 0, while 1e-9 above
  // still has to give the virial term.
  EXPECT_EQ(BWR_RESIDUAL_HELMHOLTZ(1, 0, 1, 1.2, 1e-10), 0.0);
  // dP/drho tends to the model's R T, on both sides of the cut-off at 1e-10 mol/L.
  const double rt = static_cast<double>(100.0L * c_.r * 300.0L);
  for (double rho : {0.0, 5e-11, 1e-9}) {
    SCOPED_TRACE(rho);
    EXPECT_NEAR(BWR_DP_DRHO_COMPONENT(1, 300.0, rho), rt, 1e-7 * rt);
  }
  EXPECT_EQ(BWR_D2P_DRHO2_COMPONENT(1, 300.0, 0.0), 0.0);
  // The temperature functions divide by T and take its root, so a T of zero or less is answered
  // with 0.
  EXPECT_EQ(BWR_PRESSURE_COMPONENT(1, 0.0, 1.0), 0.0);
  EXPECT_EQ(BWR_HELMHOLTZ_COMPONENT(1, -1.0, 1.0), 0.0);
}

TEST_F(BwrEos, RefusesInconsistentAndBrokenBlocks) {
  const std::vector<std::string> good = lines_of(read_text(data_file("bwr_fixture.dat")));
  const std::string tag = "[SETUP warning 104] error in the BWR model data:  ";
  // The two temperatures differ by 0.0002 K, which three decimals don't show, so the text prints
  // the same number twice.
  const std::string temperature = tag +
      "reducing temperature not equal to critical temperature; T_red =    380.000 K; T_crit =  "
      "  380.000 K.";
  const std::string counts = tag + "Nterm =  20 (must be 32); Ncoef =   1(must be 1).";
  struct Case {
    int line;  // 0-based line replaced
    std::string text;
    int ierr;
    std::string message;
  };
  const Case cases[] = {
      {12, "380.0002  5.0", 104, temperature},
      {12, "380.0  5.000002", 104,
       tag + "reducing density not equal to critical density; D_red =    5.00000 mol/L; "
             "D_crit =    5.00000 mol/L."},
      {15, "32  2", 104, tag + "Nterm =  32 (must be 32); Ncoef =   2(must be 1)."},
      {15, "20  1", 104, counts},
      {13, "abc", 1, "[SETBWR error 1] unreadable value in data line  14 of the EOS data block"},
      {21, "", 1, "[SETBWR error 1] end of file in data line  22 of the EOS data block"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> lines = good;
    lines[c.line] = c.text;
    if (c.text.empty()) lines.resize(21);
    const ReadOutcome out = read_text_block(SETBWR, joined(lines), 2);
    EXPECT_EQ(out.ierr, c.ierr);
    EXPECT_EQ(out.message, c.message);
  }

  // Every failed check is reported; the last one stays.
  std::vector<std::string> lines = good;
  // Both the temperature and the count check fail here, and the text of the later one, the counts,
  // is what remains.
  lines[12] = "380.0002  5.0";
  lines[15] = "20  1";
  const ReadOutcome out = read_text_block(SETBWR, joined(lines), 2);
  EXPECT_EQ(out.ierr, 104);
  EXPECT_EQ(out.message, counts);

  int ierr = 0;
  ErrorText herr;
  // Called directly, since the read helper would open a file on a unit first.
  SETBWR(0, 2, FixedText<12>("811-97-2"), ierr, herr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(herr.message(), "[SETBWR error] Fluid input to SETBWR not found");
}

}  // namespace
}  // namespace vapron
