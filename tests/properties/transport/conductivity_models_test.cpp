// The TC2 (with TK2), TC3 and TC5 conductivity models read from fixture sections into propane's
// slot and evaluated against their formulas worked here from propane's equation of state, the
// order-independence of the TC5 terms, TC6's refusal and the errors of these readers.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "properties/api.h"
#include "properties/storage.h"
#include "properties/transport/conductivity_model_data.h"
#include "tests/properties/transport/interfacial_test_support.h"

namespace vapron {
namespace {

using interfacial_test::SectionFile;
using interfacial_test::tidied;

constexpr int kSlot = 1;
const CasNumber kCas("74-98-6");
constexpr double kTight = 1e-11;  // the same arithmetic in another order

// Omega(2,2) of the Lennard-Jones potential by the correlation of Neufeld, Janzen and Aziz.
double lennard_jones_omega(double tstar) {
  return 1.16145 * std::pow(tstar, -0.14874) + 0.52487 * std::exp(-0.7732 * tstar) +
         2.16178 * std::exp(-2.43787 * tstar);
}

double dp_drho(double t, double d) {
  double v = 0.0;
  DP_DRHO_COMPONENT(kSlot, t, d, v);
  return v;
}
double dp_dt(double t, double d) {
  double v = 0.0;
  DP_DT_COMPONENT(kSlot, t, d, v);
  return v;
}
double dilute_viscosity(double t) {
  double eta0 = 0.0;
  int ierr = 0;
  ErrorText herr;
  ETAK0(kSlot, t, eta0, ierr, herr);
  return eta0;
}

// Propane from our library; the tests read their sections into its slot.
class ConductivityModel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(interfacial_test::set_up({interfacial_test::library("propane")}));
    r_ = current_gas_constant.r;
  }
  void TearDown() override { current_gas_constant.r = r_; }

  using Reader = void (*)(int, int, const CasNumber&, int&, ErrorText&);
  // Reads the fixture into the slot; expects success and the unit left after the section.
  static void read(Reader reader, const std::string& file, const char* code) {
    SectionFile f(file);
    int ierr = -1;
    ErrorText herr("junk");
    reader(f.unit(), kSlot, kCas, ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.message();
    EXPECT_TRUE(herr.is_blank());
    EXPECT_EQ(f.next_line(), "sentinel line after the section");
    conductivity_codes.code[kSlot].assign(code);
  }
  static double term(int k, int column = 0) {
    return conductivity_model_data
        .term_values[kSlot][static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(column)];
  }

  double r_ = 0.0;
};

struct State {
  const char* what;
  double t, d;  // K, mol/L
};

// ---- TC2 and TK2 ----

// The coefficients of tc2_section.dat.
constexpr std::array<double, 31> kA = {
    0.0,  0.49748, 263.88, 1.7727, 1.0,  0.3,    0.002,        0.5,    -20.0, 1.0e-4, 0.01,
    1.0,  0.01,    2.0,    39.8,   5.45, 0.4678, 1.380658e-23, 1.0e-9, 1.0,   0.1,    -0.05,
    1.0,  300.0,   -10.0,  500.0,  6.0,  300.0,  1.2,          -100.0, -5000.0};

double tc2_eta0(double t) {
  return kA[3] * std::sqrt(t) / (lennard_jones_omega(t / kA[2]) * kA[1] * kA[1]);
}

double tc2_dilute(double t) {
  const double r = current_gas_constant.r;
  const double cp0 = IDEAL_GAS_CP_COMPONENT(kSlot, t);
  return 0.001 * tc2_eta0(t) / component_constants.wmas[kSlot] *
         (3.75 * r + (cp0 - 2.5 * r) * (kA[4] + kA[5] * kA[2] / t));
}

double tc2_background(double t, double d) {
  return d * (kA[6] + kA[7] / t + kA[8] / (t * t) + d * (kA[9] + kA[10] / t + kA[11] / (t * t))) /
         (1.0 + d * (kA[12] + kA[13] / t));
}

// TK2 with the equation-of-state derivatives from dP/dD and dP/dT:
// 1 + 2 A1 + A2 = (dP/dD) / RT and 1 + A1 - A3 = (dP/dT) / (R D).
double tk2(double t, double d, double floor = 0.0) {
  const ComponentConstants& c = component_constants;
  const double tc = c.tcrit[kSlot], pc = c.pcrit[kSlot], dc = c.dcrit[kSlot];
  const double x1 = 1000.0 * dp_drho(t, d);
  const double xc = x1 > 0.0 ? std::pow(1000.0 * pc * d / (dc * dc * x1), kA[16]) : 0.0;
  const double x2 = 1000.0 * t * dc * dp_dt(t, d) / d;
  const double pre = kA[17] * kA[19] * x2 * x2 * xc / (1000.0 * pc);
  const double z = kA[14] * std::pow((t - tc) / tc, 4) + kA[15] * std::pow((d - dc) / dc, 4);
  const double damping = z > 500.0 ? floor : std::exp(-z);
  const double eta1 = d * (kA[20] + kA[21] * std::pow(kA[22] - std::log(t / kA[23]), 2));
  const double base = kA[24] + kA[25] / t;
  const double etax = std::exp(base + (kA[26] + kA[27] / std::pow(t, 1.5)) * std::pow(d, 0.1) +
                               (kA[28] + kA[29] / t + kA[30] / (t * t)) * std::sqrt(d) *
                                   (d - dc) / dc) -
                      std::exp(base);
  const double eta = (tc2_eta0(t) + eta1 + etax) * 1e-6;
  return pre * damping / (6.0 * std::numbers::pi * kA[18] * eta);
}

// Each term by its dispatcher, with the error numbers added up.
struct Terms {
  double dilute = 0.0, background = 0.0, enhancement = 0.0;
  int ierr = 0;
};
Terms terms_at(double t, double d) {
  Terms out;
  std::array<int, 3> e{};
  std::array<ErrorText, 3> h;
  TCXK0(kSlot, t, out.dilute, e[0], h[0]);
  TCXKB(kSlot, t, d, out.background, e[1], h[1]);
  TCXKC(kSlot, t, d, out.enhancement, e[2], h[2]);
  out.ierr = std::abs(e[0]) + std::abs(e[1]) + std::abs(e[2]);
  return out;
}

TEST_F(ConductivityModel, Tc2TermsFollowTheirFormulas) {
  read(SETTC2, "tc2_section.dat", "TC2");
  EXPECT_EQ(transport_model_codes.tc2_collision_code[kSlot], "CI0");
  EXPECT_EQ(transport_model_codes.conductivity_enhancement_code[kSlot], "TK2");
  EXPECT_DOUBLE_EQ(conductivity_limits.tmin[kSlot], 85.0);
  EXPECT_DOUBLE_EQ(conductivity_limits.tmax[kSlot], 1600.0);
  EXPECT_DOUBLE_EQ(conductivity_limits.pmax[kSlot], 100000.0);
  EXPECT_DOUBLE_EQ(conductivity_limits.dmax[kSlot], 17.0);
  ASSERT_DOUBLE_EQ(current_gas_constant.r, component_constants.gas_constant[kSlot]);
  // By hand at 300 K and 10 mol/L: (11/225) / (7/6).
  EXPECT_NEAR(TC2_BACKGROUND(kSlot, 300.0, 10.0), 22.0 / 525.0, 1e-16);
  const State states[] = {{"dilute gas", 300.0, 0.0},      {"gas", 400.0, 1.0},
                          {"liquid", 250.0, 12.0},         {"near critical", 375.0, 5.0},
                          {"supercritical", 500.0, 8.0}};
  for (const State& s : states) {
    SCOPED_TRACE(s.what);
    const Terms k = terms_at(s.t, s.d);
    EXPECT_EQ(k.ierr, 0);
    EXPECT_NEAR(k.dilute, tc2_dilute(s.t), kTight * k.dilute);
    EXPECT_NEAR(k.background, tc2_background(s.t, s.d), kTight * std::abs(k.background));
    // Below 1e-6 mol/L the enhancement is exactly 0.
    if (s.d == 0.0) EXPECT_EQ(k.enhancement, 0.0);
    else EXPECT_NEAR(k.enhancement, tk2(s.t, s.d), 1e-9 * k.enhancement);
  }
  // Near the critical point the enhancement is a sizable part of the conductivity.
  EXPECT_GT(terms_at(375.0, 5.0).enhancement, 0.1 * terms_at(375.0, 5.0).background);
}

TEST_F(ConductivityModel, Tk2EdgeStates) {
  read(SETTC2, "tc2_section.dat", "TC2");
  int ierr = -1;
  ErrorText herr;
  EXPECT_EQ(TK2_ENHANCEMENT(kSlot, 375.0, 0.99e-6, ierr, herr), 0.0);
  // Inside the spinodal dP/dD < 0: no enhancement.
  ASSERT_LT(dp_drho(300.0, 3.0), 0.0);
  EXPECT_EQ(TK2_ENHANCEMENT(kSlot, 300.0, 3.0, ierr, herr), 0.0);
  // Far from the critical point Z = 39.8 dT^4 exceeds 500 and the damping factor stays at
  // exp(-500) instead of vanishing.
  const double far = TK2_ENHANCEMENT(kSlot, 1500.0, 1e-3, ierr, herr);
  EXPECT_EQ(ierr, 0);
  EXPECT_GT(far, 0.0);
  EXPECT_NEAR(far, tk2(1500.0, 1e-3, std::exp(-500.0)), 1e-9 * far);
}

// TK2 reads values 14 to 30 of a TC2 section; a slot with another model has none.
TEST_F(ConductivityModel, Tk2RefusesASlotWithoutTc2) {
  read(SETTC3, "tc3_section.dat", "TC3");
  transport_model_codes.conductivity_enhancement_code[kSlot].assign("TK2");
  double tcxc = 1.0;
  int ierr = 0;
  ErrorText herr;
  TCXKC(kSlot, 375.0, 5.0, tcxc, ierr, herr);
  EXPECT_EQ(ierr, 39);
  EXPECT_EQ(tcxc, 0.0);
  EXPECT_EQ(std::string(herr.message()),
            tidied(39, "[TCXKC error 39] critical enhancement model TK2 needs the TC2 thermal "
                       "conductivity model; icomp =  1"));
}

// The seventeen TK2 values follow any enhancement code but NUL.
TEST_F(ConductivityModel, Tc2SectionLengthDependsOnTheEnhancementCode) {
  conductivity_model_data.term_values[kSlot][13][0] = 123.0;
  read(SETTC2, "tc2_no_enhancement.dat", "TC2");
  EXPECT_EQ(transport_model_codes.conductivity_enhancement_code[kSlot], "NUL");
  EXPECT_EQ(term(13), 2.0);
  EXPECT_EQ(term(14), 123.0);
  read(SETTC2, "tc2_other_enhancement.dat", "TC2");
  EXPECT_EQ(transport_model_codes.conductivity_enhancement_code[kSlot], "TK3");
  EXPECT_EQ(term(14), 39.8);
  EXPECT_EQ(term(30), -5000.0);
}

// Through the fluid setup and TRNPRP: a propane file whose TCX section is TC2 with TK2.
TEST_F(ConductivityModel, Tc2FluidFileThroughTrnprp) {
  ASSERT_TRUE(interfacial_test::set_up({interfacial_test::data_file("propane_tc2.fld")}));
  ASSERT_EQ(conductivity_codes.code[kSlot], "TC2");
  EXPECT_EQ(transport_model_codes.conductivity_enhancement_code[kSlot], "TK2");
  EXPECT_DOUBLE_EQ(conductivity_limits.tmax[kSlot], 600.0);
  for (const State& s : {State{"gas", 400.0, 1.0}, State{"near critical", 375.0, 5.0}}) {
    SCOPED_TRACE(s.what);
    double eta = 0.0, tcx = 0.0;
    int ierr = -1;
    ErrorText herr;
    TRNPRP(s.t, s.d, interfacial_test::kPure.data(), eta, tcx, ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.message();
    const double expected = tc2_dilute(s.t) + tc2_background(s.t, s.d) + tk2(s.t, s.d);
    EXPECT_NEAR(tcx, expected, 1e-9 * expected);
  }
}

// ---- TC3 ----

// The coefficients b1..b26 of tc3_section.dat and the exponent e3.
constexpr std::array<double, 27> kB = {
    0.0,  0.49748, 263.88, 2.0e-4, 0.01,  -0.02, 0.05, 1.0,  -0.1,  0.02,   -0.003, 2.0e-4, -1.0e-5,
    1.0e-3, -2.0e-4, 1.0,  300.0,  -6.0,  100.0, 3.0,  50.0, 0.1,   -10.0,  500.0,  5.0,    1.0,
    4.0e-8};
constexpr double kE3 = 0.5;

double tc3_dilute(double t) {
  const double x = std::cbrt(kB[2] / t);
  double s = 0.0;
  for (int i = 4; i <= 12; ++i) s += kB[static_cast<std::size_t>(i)] * std::pow(x, 7 - i);
  return kB[3] * std::pow(t, kE3) * s / (kB[1] * kB[1]);
}

// Pressure derivatives by central differences of the pressure.
double pressure(double t, double d) {
  double p = 0.0;
  PRESSURE_TDX(t, d, interfacial_test::kPure.data(), p);
  return p;
}
double fd_dp_drho(double t, double d) {
  const double h = 1e-5 * d;
  return (pressure(t, d + h) - pressure(t, d - h)) / (2.0 * h);
}
double fd_dp_dt(double t, double d) {
  const double h = 1e-5 * t;
  return (pressure(t + h, d) - pressure(t - h, d)) / (2.0 * h);
}

double tc3_critical(double t, double d) {
  const ComponentConstants& c = component_constants;
  const double m = c.wmas[kSlot];
  double eta = 0.0;
  int ierr = 0;
  ErrorText herr;
  PURE_FLUID_VISCOSITY(kSlot, t, d, eta, ierr, herr);
  const double pd = 1e7 * fd_dp_drho(t, d) / m, pt = 1e4 * fd_dp_dt(t, d);
  if (pd < 0.0) return 0.0;
  const double rho = d * m / 1000.0;
  const double den = 18.8495562 * eta / 1e5 * kB[25] *
                     std::sqrt(std::pow(kB[26], 5) * rho * 6.0225e23 * kB[2] / (m * t)) *
                     std::sqrt(1.38054e-16 * t * rho * 6.0225e23 / m);
  const double lc = 1.38054e-16 * std::pow(t * pt, 2) / std::sqrt(rho * pd) / den;
  const double f = std::exp(-4.25 * std::pow((d - c.dcrit[kSlot]) / c.dcrit[kSlot], 4) -
                            18.66 * std::pow((t - c.tcrit[kSlot]) / c.tcrit[kSlot], 2));
  return lc * f / 1e5;
}

double tc3_initial_and_excess(double t, double d) {
  const double l1 = d * (kB[13] + kB[14] * std::pow(kB[15] - std::log(t / kB[16]), 2));
  const double a0 = kB[17] + kB[18] / t;
  const double e1 = std::exp(a0 + (kB[19] + kB[20] * std::pow(t, -1.5)) * std::pow(d, 0.1) +
                             (kB[21] + kB[22] / t + kB[23] / (t * t)) * std::sqrt(d) *
                                 (d - kB[24]) / kB[24]);
  return l1 + e1 - std::exp(a0);
}

TEST_F(ConductivityModel, Tc3TermsFollowTheirFormulas) {
  read(SETTC3, "tc3_section.dat", "TC3");
  EXPECT_EQ(transport_model_codes.conductivity_enhancement_code[kSlot], "NUL");
  EXPECT_EQ(term(3, 1), kE3);
  EXPECT_EQ(term(4), 0.01);
  EXPECT_EQ(term(26), 4.0e-8);
  // At T = b2 every power of x is 1: lambda0 = b3 sqrt(b2) (sum of b4..b12) / b1^2.
  EXPECT_NEAR(TC3_DILUTE(kSlot, 263.88), 2.0e-4 * std::sqrt(263.88) * 0.95719 / 0.2474863504,
              1e-15);
  const State states[] = {{"gas", 400.0, 1.0},
                          {"liquid", 250.0, 12.0},
                          {"near critical", 375.0, 5.0},
                          {"supercritical", 500.0, 8.0}};
  for (const State& s : states) {
    SCOPED_TRACE(s.what);
    const Terms k = terms_at(s.t, s.d);
    EXPECT_EQ(k.ierr, 0);
    EXPECT_NEAR(k.dilute, tc3_dilute(s.t), kTight * k.dilute);
    const double critical = tc3_critical(s.t, s.d);
    // The critical term takes its pressure derivatives from differences here.
    EXPECT_NEAR(k.background, tc3_initial_and_excess(s.t, s.d) + critical,
                1e-12 + 1e-6 * critical);
    EXPECT_EQ(k.enhancement, 0.0);
  }
  // The near-critical state has a critical term that matters; far away it vanishes.
  EXPECT_GT(tc3_critical(375.0, 5.0), 1e-3);
  EXPECT_LT(tc3_critical(250.0, 12.0), 1e-6 * tc3_critical(375.0, 5.0));
}

TEST_F(ConductivityModel, Tc3BackgroundEdgeStates) {
  read(SETTC3, "tc3_section.dat", "TC3");
  // No background at zero or negative density.
  EXPECT_EQ(TC3_BACKGROUND(kSlot, 300.0, 0.0), 0.0);
  EXPECT_EQ(TC3_BACKGROUND(kSlot, 300.0, -1.0), 0.0);
  // An unstable state has no critical term.
  ASSERT_LT(dp_drho(300.0, 3.0), 0.0);
  EXPECT_NEAR(TC3_BACKGROUND(kSlot, 300.0, 3.0), tc3_initial_and_excess(300.0, 3.0), 1e-15);
  // A density just above 0 and the critical point itself, where dP/dD vanishes, give finite
  // values.
  const ComponentConstants& c = component_constants;
  for (const State& s : {State{"tiny density", 300.0, 1e-300},
                         State{"critical point", c.tcrit[kSlot], c.dcrit[kSlot]}}) {
    SCOPED_TRACE(s.what);
    EXPECT_TRUE(std::isfinite(TC3_BACKGROUND(kSlot, s.t, s.d)));
  }
}

// ---- TC5 ----

using Parameters = std::array<double, 5>;  // s, ek, w, mu, k
constexpr Parameters kLines5To7 = {0.4975, 263.88, 0.1521, 0.0, 0.0};
constexpr Parameters kRow1 = {0.51, 270.0, 0.16, 0.1, 0.01};
constexpr double kR = 8.314472;

double cv0(double t) {
  return IDEAL_GAS_CP_COMPONENT(kSlot, t) - component_constants.gas_constant[kSlot];
}

double tc5_dilute(double t, const Parameters& p) {
  const double tr = t / (1.2593 * p[1]);
  const double alpha = cv0(t) / kR - 1.5;
  const double beta = 0.7862 - 0.7109 * p[2] + 1.3168 * p[2] * p[2];
  const double z = 2.0 + 10.5 * tr * tr;
  const double psi = 1.0 + alpha * (0.215 + 0.28288 * alpha - 1.061 * beta + 0.26665 * z) /
                               (0.6366 + beta * z + 1.061 * alpha * beta);
  return 3.75 * psi * dilute_viscosity(t) * 1e-6 * kR / (component_constants.wmas[kSlot] / 1000.0);
}

// The dense-fluid conductivity, dilute gas included.
double tc5_dense(double t, double d, const Parameters& p) {
  constexpr double e[7][4] = {{2.41657, 0.74824, -0.91858, 121.721},
                              {-0.50924, -1.50936, -49.9912, 69.9834},
                              {6.61069, 5.62073, 64.7599, 27.0389},
                              {14.5425, -8.91387, -5.63794, 74.3435},
                              {0.79274, 0.82019, -0.69369, 6.31734},
                              {-5.8634, 12.8005, 9.58926, -65.5292},
                              {81.171, 114.158, -60.841, 466.775}};
  double b[8];
  for (int i = 0; i < 7; ++i)
    b[i + 1] = e[i][0] + e[i][1] * p[2] + e[i][2] * std::pow(p[3], 4) + e[i][3] * p[4];
  const double vc = std::pow(10.0 * p[0] / 0.809, 3);
  const double y = d * vc / 6000.0;
  const double g1 = (1.0 - 0.5 * y) / std::pow(1.0 - y, 3);
  const double g2 = (b[1] * (1.0 - std::exp(-b[4] * y)) / y + g1 * (b[2] * std::exp(b[5] * y) + b[3])) /
                    (b[1] * b[4] + b[2] + b[3]);
  const double tr = t / (1.2593 * p[1]);
  const double alpha = cv0(t) / kR - 1.5;
  const double beta = 0.7862 - 0.7109 * p[2] + 1.3168 * p[2] * p[2];
  const double z = 2.0 + 10.5 * tr * tr;
  const double psi = 1.0 + alpha * (0.215 + 0.28288 * alpha - 1.061 * beta + 0.26665 * z) /
                               (0.6366 + beta * z + 1.061 * alpha * beta);
  const double mk = component_constants.wmas[kSlot] / 1000.0;
  const double eta0 = dilute_viscosity(t) * 1e-6;
  const double q = 0.003586 * std::sqrt(1.2593 * p[1] / mk) / std::pow(vc, 2.0 / 3.0);
  return q * b[7] * y * y * std::sqrt(tr) * g2 + 31.2 * eta0 * psi / mk * (1.0 / g2 + b[6] * y);
}

// The single-precision forms of the constants in the background agree to about 1e-7.
constexpr double kSingle = 1e-6;

TEST_F(ConductivityModel, Tc5TermsFollowTheirFormulas) {
  struct Case {
    const char* file;
    int rows;
    Parameters background;  // the parameters row 1 holds
  };
  for (const Case& c : {Case{"tc5_section.dat", 1, kRow1}, Case{"tc5_no_sets.dat", 0, kLines5To7}}) {
    SCOPED_TRACE(c.file);
    read(SETTC5, c.file, "TC5");
    EXPECT_EQ(conductivity_model_data.tc5_row_count[kSlot], c.rows);
    EXPECT_EQ(conductivity_model_data.tc5_parameters[kSlot][0], kLines5To7[0]);
    EXPECT_EQ(conductivity_model_data.tc5_rows[kSlot][0][1], c.background[1]);
    EXPECT_EQ(transport_model_codes.conductivity_enhancement_code[kSlot], "NUL");
    const State states[] = {{"gas", 400.0, 1.0}, {"liquid", 250.0, 12.0}, {"dense gas", 500.0, 6.0}};
    for (const State& s : states) {
      SCOPED_TRACE(s.what);
      const Terms k = terms_at(s.t, s.d);
      EXPECT_EQ(k.ierr, 0);
      // The dilute gas from lines 5 to 7; dilute and background together the dense fluid of
      // row 1.
      EXPECT_NEAR(k.dilute, tc5_dilute(s.t, kLines5To7), kSingle * k.dilute);
      const double dense = tc5_dense(s.t, s.d, c.background);
      EXPECT_NEAR(k.dilute + k.background, dense, kSingle * dense);
    }
    // At zero density the conductivity is the dilute gas alone.
    const Terms zero = terms_at(300.0, 0.0);
    EXPECT_EQ(zero.background, 0.0);
    EXPECT_GT(zero.dilute, 0.0);
  }
}

// The background subtracts the dilute gas of its own slot and temperature, whatever was
// evaluated before it; and both terms leave the current gas constant alone.
TEST_F(ConductivityModel, Tc5BackgroundDoesNotDependOnTheOrderOfCalls) {
  read(SETTC5, "tc5_section.dat", "TC5");
  const double in_order = TC5_DILUTE(kSlot, 400.0) + TC5_BACKGROUND(kSlot, 400.0, 8.0);
  current_gas_constant.r = 7.5;
  // As the ECS model calls them: the dilute gas at one temperature, the background at another.
  const double dilute_elsewhere = TC5_DILUTE(kSlot, 300.0);
  const double background = TC5_BACKGROUND(kSlot, 400.0, 8.0);
  EXPECT_EQ(current_gas_constant.r, 7.5);
  current_gas_constant.r = r_;
  EXPECT_GT(std::abs(dilute_elsewhere - TC5_DILUTE(kSlot, 400.0)), 1e-4);
  EXPECT_DOUBLE_EQ(background + TC5_DILUTE(kSlot, 400.0), in_order);
  EXPECT_NEAR(in_order, tc5_dense(400.0, 8.0, kRow1), kSingle * in_order);
}

// ---- TC6 and reader errors ----

TEST_F(ConductivityModel, Tc6IsRefusedWithoutReading) {
  transport_model_codes.conductivity_enhancement_code[kSlot].assign("TK1");
  SectionFile f("tc5_section.dat");
  int ierr = 0;
  ErrorText herr;
  SETTC6(f.unit(), kSlot, kCas, ierr, herr);
  EXPECT_EQ(ierr, 39);
  EXPECT_EQ(std::string(herr.message()),
            tidied(39, "[SETUP error 39] thermal conductivity model #6 specified in fluid file "
                       "but not implemented in code."));
  EXPECT_EQ(transport_model_codes.conductivity_enhancement_code[kSlot], "NUL");
  EXPECT_EQ(f.next_line().substr(0, 4), "85.0");
}

TEST_F(ConductivityModel, ReadersRefuseAndStoreNothing) {
  struct Case {
    interfacial_test::SectionReader reader;
    interfacial_test::Refusal refusal;
  };
  const Case cases[] = {
      {SETTC2, {nullptr, 101, "[SETTC2 error 101] illegal file specified; nread =    0"}},
      {SETTC3, {nullptr, 101, "[SETTC3 error 101] illegal file specified; nread =    0"}},
      {SETTC5, {nullptr, 101, "[SETTC5 error 101] illegal file specified; nread =    0"}},
      {SETTC6, {nullptr, 101, "[SETTC6 error 101] illegal file specified; nread =    0"}},
      {SETTC2, {"tc2_truncated.dat", 102,
                "[SETTC2 error 102] error in file or premature end of file"}},
      {SETTC5, {"tc5_too_many_sets.dat", 103,
                "[SETTC5 error 103] illegal number of parameter sets:  11 (at most  10)"}},
  };
  for (const Case& c : cases) {
    conductivity_limits.tmax[kSlot] = 77.0;
    conductivity_model_data.term_values[kSlot][0][0] = 77.0;
    conductivity_model_data.tc5_row_count[kSlot] = 7;
    transport_model_codes.conductivity_enhancement_code[kSlot].assign("TK1");
    interfacial_test::expect_refusals(c.reader, kSlot, {c.refusal});
    EXPECT_EQ(conductivity_limits.tmax[kSlot], 77.0);
    EXPECT_EQ(conductivity_model_data.term_values[kSlot][0][0], 77.0);
    EXPECT_EQ(conductivity_model_data.tc5_row_count[kSlot], 7);
    EXPECT_EQ(transport_model_codes.conductivity_enhancement_code[kSlot], "TK1");
  }
}

}  // namespace
}  // namespace vapron
