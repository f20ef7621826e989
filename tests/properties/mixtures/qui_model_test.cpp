#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <string>

#include "platform/file_units.h"
#include "properties/api.h"
#include "properties/mixtures/api.h"
#include "properties/storage.h"
#include "tests/properties/mixtures/eos_model_support.h"
#include "tests/properties/setup_support.h"

namespace vapron {
namespace {

using eos_model_test::check_derivatives;
using eos_model_test::State;
using Composition = std::array<double, kMaxComponents>;

std::string data_file(const std::string& name) {
  return std::string(VAPRON_TEST_DATA) + "/eos_models/" + name;
}

// The groups of qui_fluid.fld, written out.
double q(int g, double tau) {
  switch (g) {
    case 1: return 0.25 + 0.01 * std::pow(tau, 1.5);
    case 2: return 1.9 * tau + 0.05 * tau * tau;
    case 3: return 0.25 + 0.005 / std::sqrt(tau);
    case 4: return 0.6 + 0.01 * std::sqrt(tau);
    default: return 0.1;
  }
}
double alphar(double tau, double delta) {
  return -q(2, tau) * std::log((1.0 + q(4, tau) * delta) / (1.0 - q(5, tau) * delta)) +
         q(1, tau) * (delta - std::log(1.0 - q(3, tau) * delta) / q(3, tau));
}

class QuiModel : public testing::Test {
 protected:
  void SetUp() override {
    setup_test::no_pending_requests();
    const setup_test::Result r = setup_test::setup({data_file("qui_fluid.fld")}, "DEF");
    ASSERT_EQ(r.ierr, 0) << r.herr;
  }
};

const State kStates[] = {{150.0, 0.55}, {150.0, 26.2}, {213.0, 8.7}, {300.0, 15.0},
                         {450.0, 2.0},  {120.0, 30.0}};

// Every group enters the function value, so that every derivative is exact.
TEST_F(QuiModel, FunctionValueHoldsEveryGroup) {
  EXPECT_EQ(eos_model_codes.eos_code[1], "QUI");
  for (const State& s : kStates) {
    SCOPED_TRACE(testing::Message() << "T " << s.t << " D " << s.d);
    const double tau = 300.0 / s.t, delta = s.d / 10.0;
    EXPECT_NEAR(RESIDUAL_HELMHOLTZ_COMPONENT(1, 0, 0, tau, delta), alphar(tau, delta),
                1e-14 * std::max(1.0, std::abs(alphar(tau, delta))));
  }
}

TEST_F(QuiModel, DerivativesAgreeWithFiniteDifferences) {
  for (const State& s : kStates) {
    SCOPED_TRACE(testing::Message() << "T " << s.t << " D " << s.d);
    check_derivatives(
        [](int m, int n, double tau, double delta) {
          return RESIDUAL_HELMHOLTZ_COMPONENT(1, m, n, tau, delta);
        },
        300.0 / s.t, s.d / 10.0, 1e-7);
  }
}

// Q3 delta near and at 0, where -ln(1 - x)/x has no closed form that keeps its digits.
TEST_F(QuiModel, SmallRepulsionProductKeepsItsDerivatives) {
  for (double delta : {1e-6, 1e-3, 0.4, 0.9}) {
    SCOPED_TRACE(delta);
    check_derivatives(
        [](int m, int n, double tau, double d) {
          return RESIDUAL_HELMHOLTZ_COMPONENT(1, m, n, tau, d);
        },
        1.5, delta, 1e-7);
  }
}

// Results depend on the state alone, not on what was asked before; a state within 1e-12 in
// tau and 1e-16 in delta is the remembered one.
TEST_F(QuiModel, RemembersOneStatePerSlot) {
  const double tau = 1.7, delta = 1.3;
  const double a01 = RESIDUAL_HELMHOLTZ_COMPONENT(1, 0, 1, tau, delta);
  const double a10 = RESIDUAL_HELMHOLTZ_COMPONENT(1, 1, 0, tau, delta);
  RESIDUAL_HELMHOLTZ_COMPONENT(1, 0, 0, 0.9, 0.2);
  EXPECT_EQ(RESIDUAL_HELMHOLTZ_COMPONENT(1, 1, 0, tau, delta), a10);
  EXPECT_EQ(RESIDUAL_HELMHOLTZ_COMPONENT(1, 0, 1, tau, delta), a01);
  EXPECT_EQ(RESIDUAL_HELMHOLTZ_COMPONENT(1, 0, 1, tau + 5e-13, delta), a01);
  EXPECT_NE(RESIDUAL_HELMHOLTZ_COMPONENT(1, 0, 1, tau + 1e-9, delta), a01);
  struct Case {
    int m, n;
    double tau, delta, expected;
  };
  const Case zero[] = {{0, 0, 1.0, 1e-10, 0.0}, {1, 1, 0.0, 1.0, 0.0}, {0, 1, -1.0, 1.0, 0.0}};
  for (const Case& c : zero)
    EXPECT_EQ(RESIDUAL_HELMHOLTZ_COMPONENT(1, c.m, c.n, c.tau, c.delta), c.expected);
  // Fourth orders are not computed: no number, rather than 0 as if it were the derivative.
  EXPECT_TRUE(std::isnan(QUI_RESIDUAL_HELMHOLTZ(1, 2, 2, tau, delta)));
}

// Saturation of the made-up fluid through the public routines, against the equal-pressure,
// equal-Gibbs-energy solution of the closed form (computed apart, by bisection).
TEST_F(QuiModel, SaturationAndPressureThroughThePublicRoutines) {
  const Composition x{1.0};
  struct Row {
    double t, p, dl, dv;
  };
  const Row rows[] = {{150.0, 605.156159444786, 26.228186503163244, 0.5530509454571932},
                      {180.0, 1871.2320416735215, 21.110054293777573, 1.7362749582569523}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.t);
    double p = 0.0, dl = 0.0, dv = 0.0;
    Composition xl{}, xv{};
    int ierr = 0;
    ErrorText herr;
    SATT(row.t, x.data(), 1, p, dl, dv, xl.data(), xv.data(), ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.message();
    EXPECT_NEAR(p, row.p, 1e-7 * row.p);
    EXPECT_NEAR(dl, row.dl, 1e-7 * row.dl);
    EXPECT_NEAR(dv, row.dv, 1e-7 * row.dv);
    // p = D R T (1 + delta alphar_delta), the derivative taken from the closed form.
    const double tau = 300.0 / row.t, delta = row.dl / 10.0, h = 1e-6;
    const double a01 = (alphar(tau, delta + h) - alphar(tau, delta - h)) / (2.0 * h);
    double pl = 0.0;
    PRESSURE_TDX(row.t, row.dl, x.data(), pl);
    EXPECT_NEAR(pl, row.dl * 8.314472 * row.t * (1.0 + delta * a01), 1e-6 * row.p);
    double d = 0.0;
    TPRHO(row.t, 2.0 * row.p, x.data(), 1, 0, d, ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.message();
    PRESSURE_TDX(row.t, d, x.data(), pl);
    EXPECT_NEAR(pl, 2.0 * row.p, 1e-8 * row.p);
  }
}

// A file of its own open on a unit while it lives.
class Unit {
 public:
  explicit Unit(const std::string& path) : unit_(platform::first_free_unit()) {
    EXPECT_TRUE(platform::open_existing(unit_, path)) << path;
  }
  ~Unit() { platform::close(unit_); }
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;
  int unit() const { return unit_; }

 private:
  int unit_;
};

// One term in each of groups 2, 4 and 5: Q2 = -2 tau, Q4 = 0.5, Q5 = 0.25 give
// alphar(1, 1) = 2 ln(1.5/0.75) = 2 ln 2; the reader stops after the last term line.
TEST_F(QuiModel, SectionWithoutGroupOne) {
  {
    Unit u(data_file("qui_example.dat"));
    int ierr = 0;
    ErrorText herr;
    SETQUI(u.unit(), 2, CasNumber("999-41-2"), ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.message();
    std::string line;
    platform::read_line(u.unit(), line);
    EXPECT_EQ(line, "the line after the section");
  }
  EXPECT_NEAR(QUI_RESIDUAL_HELMHOLTZ(2, 0, 0, 1.0, 1.0), 2.0 * std::log(2.0), 1e-15);
  double tred = 0.0, dred = 0.0;
  QUI_REDUCING_PARAMETERS(2, tred, dred);
  EXPECT_EQ(tred, 300.0);
  EXPECT_EQ(dred, 10.0);
  EXPECT_DOUBLE_EQ(component_constants.zcrit[2], 4000.0 / (8.314472 * 200.0 * 9.0));
  check_derivatives(
      [](int m, int n, double tau, double delta) {
        return QUI_RESIDUAL_HELMHOLTZ(2, m, n, tau, delta);
      },
      1.2, 0.8, 1e-7);
}

TEST_F(QuiModel, BadInputIsRefused) {
  int ierr = 0;
  ErrorText herr;
  SETQUI(0, 2, CasNumber("999-41-2"), ierr, herr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(herr.message(), "[SETQUI error] fluid input to SETQUI not found");
  {
    Unit u(data_file("qui_example.dat"));
    SETQUI(u.unit(), 2, CasNumber(""), ierr, herr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(herr.message(), "[SETQUI error] fluid input to SETQUI not found");
  }
  struct Case {
    const char* what;
    std::string counts;
    const char* message;
  };
  const Case cases[] = {
      {"more than 56 terms", "20 20 20 0 0",
       "[SETQUI error 1] term counts out of range: each at least 0, at most 56 in all"},
      {"a negative count", "0 1 -1 1 1",
       "[SETQUI error 1] term counts out of range: each at least 0, at most 56 in all"},
      {"more terms than lines", "0 2 0 1 1",
       "[SETQUI error 1] unreadable value in data line  19 of the EOS data block"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = ::testing::TempDir() + "qui_counts.dat";
    {
      std::ifstream in(data_file("qui_example.dat"));
      std::ofstream out(path);
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) out << (n == 15 ? c.counts : line) << '\n';
    }
    Unit u(path);
    SETQUI(u.unit(), 2, CasNumber("999-41-2"), ierr, herr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(herr.message(), c.message);
  }
}

}  // namespace
}  // namespace vapron
