#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/file_units.h"
#include "properties/api.h"
#include "properties/eos/cpp_model.h"
#include "properties/eos/ph0_model.h"
#include "properties/storage.h"

namespace vapron {
namespace {

// ---- fixture: section blocks read from files ------------------------------------------------

constexpr std::string_view kAfterBlock = "@END-OF-BLOCK";

std::string num(double v) {
  std::ostringstream s;
  s.precision(17);
  s << v;
  return s.str();
}

struct ReadResult {
  int ierr = -1;
  ErrorText herr;
  std::string next_line;  // the line the reader left the unit on
};

// Writes a section as the fluid file holds it (model line, comment block, body), positions the
// unit on the body's first line like the fluid-file reader does and calls the section reader.
ReadResult read_block(void (*reader)(int, int, const FixedText<12>&, int&, ErrorText&), int slot,
                      const std::string& body, double version) {
  static int serial = 0;
  // Test cases run as parallel processes: the name carries the process.
  const std::string path = ::testing::TempDir() + "ideal_gas_block_" + std::to_string(::getpid()) +
                           "_" + std::to_string(++serial);
  {
    std::ofstream f(path);
    f << "CPP  model line of the section\n?comment\n!end of comments\n"
      << body << kAfterBlock << "\n";
  }
  fluid_file_versions.file_version[slot] = version;
  const int unit = platform::first_free_unit();
  EXPECT_TRUE(platform::open_existing(unit, path));
  std::string line;
  for (int k = 0; k < 3; ++k) platform::read_line(unit, line);
  ReadResult r;
  reader(unit, slot, "811-97-2", r.ierr, r.herr);
  platform::read_line(unit, r.next_line);
  platform::close(unit);
  std::remove(path.c_str());
  return r;
}

ReadResult read_cpp(int slot, const std::string& body, double version = 9.0) {
  return read_block(SETCPP, slot, body, version);
}
ReadResult read_ph0(int slot, const std::string& body, double version = 9.0) {
  return read_block(SETPH0, slot, body, version);
}

const std::string kLimits = "100.0   !tmin\n5000.0  !tmax\n0.0     !pmax\n0.0     !dmax\n";

// ---- published ideal-gas parts --------------------------------------------------------------

// R134a (J. Phys. Chem. Ref. Data 23 657 (1994)): alpha0 = ln delta + a1 + a2 tau + a ln tau
// + n1 tau^-0.5 + n2 tau^-0.75.
struct R134a {
  static constexpr double tr = 374.18, rhor = 4.978830171000001, r = 8.314471;
  static constexpr double a1 = -1.019535, a2 = 9.047135, a = -1.629789;
  static constexpr double n[2] = {-9.723916, -3.92717}, t[2] = {-0.5, -0.75};
  // tau^k d^k alpha0 / d tau^k.
  static double phi(int k, double tau, double delta) {
    double v = 0;
    switch (k) {
      case 0:
        v = std::log(delta) + a1 + a2 * tau + a * std::log(tau);
        break;
      case 1:
        v = a2 * tau + a;
        break;
      case 2:
        v = -a;
        break;
      case 3:
        v = 2 * a;
        break;
    }
    for (int i = 0; i < 2; ++i) {
      double f = 1;
      for (int j = 0; j < k; ++j) f *= t[i] - j;
      v += n[i] * f * std::pow(tau, t[i]);
    }
    return v;
  }
  static std::string ph0_block() {
    return kLimits + "1 4 0 0 0 0 0 0\n" + num(a) + " 1\n" + num(a1) + " 0\n" + num(a2) + " 1\n" +
           num(n[0]) + " " + num(t[0]) + "\n" + num(n[1]) + " " + num(t[1]) + "\n";
  }
  // cp0/R = 1 + a - sum n t (t - 1) tau^t, as powers of T/Tr.
  static std::string cpp_block() {
    return kLimits + num(tr) + " " + num(r) + "\n3 0 0 0 0 0 0\n-0.629789 0\n7.292937 0.5\n" +
           "5.154410625 0.75\n";
  }
};

// IAPWS-95 water: alpha0 = ln delta + n1 + n2 tau + n3 ln tau + sum n ln(1 - exp(-g tau)).
struct Water {
  static constexpr double tr = 647.096, rhor = 17.87372799560906, r = 8.314371357587;
  static constexpr double n1 = -8.3204464837497, n2 = 6.6832105275932, n3 = 3.00632;
  static constexpr double n[5] = {0.012436, 0.97315, 1.2795, 0.96956, 0.24873};
  static constexpr double g[5] = {1.28728967, 3.53734222, 7.74073708, 9.24437796, 27.5075105};
  static std::string ph0_block() {
    std::string s =
        kLimits + "1 2 5 0 0 0 0 0\n" + num(n3) + " 1\n" + num(n1) + " 0\n" + num(n2) + " 1\n";
    for (int i = 0; i < 5; ++i) s += num(n[i]) + ", " + num(-g[i]) + "\n";
    return s;
  }
  static std::string cpp_block() {
    std::string s = kLimits + num(tr) + " " + num(r) + "\n1 5 0 0 0 0 0\n4.00632 0\n";
    for (int i = 0; i < 5; ++i) s += num(n[i]) + " " + num(g[i] * tr) + "\n";
    return s;
  }
};

// R22 (Int. J. Thermophys. 16 1155 (1995)): cp0/R = 4.00526140446 + 0.000120662553 T + nine
// Planck-Einstein terms.
std::string r22_cpp_block() {
  constexpr double tr = 369.295;
  const double g[9] = {11.78545471777306, 5.240144329059424, 5.111575732138263,
                       4.589509308276581, 4.34795618678834,  3.147982615524174,
                       2.322026780757931, 1.640223615266927, 1.437630674663887};
  std::string s = kLimits + num(tr) + " 8.31451\n2 9 0 0 0 0 0\n4.00526140446 0\n" +
                  num(0.000120662553 * tr) + " 1\n";
  for (double gi : g) s += "1 " + num(gi * tr) + "\n";
  return s;
}

// Every group of the heat-capacity model, with Tr = 1 K so that the hyperbolic terms (t = -2,
// e = -1, p = -2) are the ones the integrals are exact for.
const std::string kAllGroupsCpp = kLimits +
                                  "1.0 8.314472\n"
                                  "4 2 1 1 0 0 0\n"
                                  "2.5 0\n1.2e-2 1\n-3.0e-6 2\n150 -1\n"
                                  "1.1 800\n0.7 2200\n"
                                  "135000 -2 300 -1 -2\n"
                                  "2.88e6 -2 1200 -1 -2\n";

class IdealGas : public ::testing::Test {
 public:
  // Each test starts from empty records; the records of the process come back after it, so
  // that the next test's setup finds them as the library leaves them.
  void SetUp() override {
    saved_ = {component_selection, eos_model_codes, reducing_parameters, reference_states,
              fluid_file_versions, current_gas_constant, ideal_gas_cp_data,
              ideal_gas_helmholtz_data};
    component_selection = {};
    eos_model_codes = {};
    reducing_parameters = {};
    reference_states = {};
    fluid_file_versions = {};
    current_gas_constant = {};
    ideal_gas_cp_data = {};
    ideal_gas_helmholtz_data = {};
    SET_ERROR_PRINT_SWITCH(0);
  }
  void TearDown() override {
    component_selection = saved_.selection;
    eos_model_codes = saved_.codes;
    reducing_parameters = saved_.reducing;
    reference_states = saved_.reference;
    fluid_file_versions = saved_.versions;
    current_gas_constant = saved_.gas_constant;
    ideal_gas_cp_data = saved_.cp;
    ideal_gas_helmholtz_data = saved_.helmholtz;
    SET_ERROR_PRINT_SWITCH(0);
  }

  // A slot with the given code, reducing values and reference state.
  void prepare(int slot, std::string_view code, double tr, double rhor, double r) {
    eos_model_codes.cp0_code[slot] = ModelCode(code);
    reducing_parameters.tz[slot] = tr;
    reducing_parameters.rhoz[slot] = rhor;
    reference_states.ref_temperature[slot] = 273.15;
    reference_states.ref_density[slot] = 0.5;
    current_gas_constant.r = r;
  }
  void load_cpp(int slot, const std::string& block, double tr, double rhor, double r) {
    prepare(slot, "CPP", tr, rhor, r);
    ASSERT_EQ(read_cpp(slot, block).ierr, 0);
  }
  void load_ph0(int slot, const std::string& block, double tr, double rhor, double r,
                std::string_view code = "PH0") {
    prepare(slot, code, tr, rhor, r);
    ASSERT_EQ(read_ph0(slot, block).ierr, 0);
  }

 private:
  struct Saved {
    ComponentSelection selection;
    EosModelCodes codes;
    ReducingParameters reducing;
    ReferenceStates reference;
    FluidFileVersions versions;
    CurrentGasConstant gas_constant;
    IdealGasCpData cp;
    IdealGasHelmholtzData helmholtz;
  };
  // Large records: kept off the stack.
  static inline Saved saved_;
};

double phi(int slot, int itau, int idel, double t, double d) {
  return IDEAL_HELMHOLTZ_COMPONENT(slot, itau, idel, t, d);
}

// ---- published values -----------------------------------------------------------------------

TEST_F(IdealGas, Cp0MatchesPublishedTables) {
  // cp0 column of the single-phase check rows (and the README value at 298.15 K or 300 K).
  struct Row {
    double t, cp0;
  };
  const std::vector<Row> r134a = {{336.7907699, 91.89388918}, {261.9483766, 78.29761752},
                                  {449.0543599, 110.3300077}, {392.9225649, 101.3569505},
                                  {377.9540863, 98.8855697},  {300.0, 85.3698329}};
  const std::vector<Row> water = {{582.3864, 36.12536907}, {452.9672, 34.74859408},
                                  {776.5152, 38.42918735}, {679.4508, 37.25002422},
                                  {970.644, 40.8914104},   {653.56696, 36.94435213}};
  const std::vector<Row> r22 = {{332.3655, 59.59290662},  {258.5065, 52.04750885},
                                {443.154, 69.38659661},   {387.75975, 64.76011534},
                                {372.98795, 63.43242806}, {298.15, 56.1721293}};
  struct Case {
    const char* what;
    std::function<void(IdealGas&)> load;
    double r;
    const std::vector<Row>& rows;
  };
  const Case cases[] = {
      {"r134a PH0",
       [](IdealGas& f) { f.load_ph0(1, R134a::ph0_block(), R134a::tr, R134a::rhor, R134a::r); },
       R134a::r, r134a},
      {"r134a CPP",
       [](IdealGas& f) { f.load_cpp(1, R134a::cpp_block(), R134a::tr, R134a::rhor, R134a::r); },
       R134a::r, r134a},
      {"water PH0",
       [](IdealGas& f) { f.load_ph0(1, Water::ph0_block(), Water::tr, Water::rhor, Water::r); },
       Water::r, water},
      {"water CPP",
       [](IdealGas& f) { f.load_cpp(1, Water::cpp_block(), Water::tr, Water::rhor, Water::r); },
       Water::r, water},
      {"r22 CPP", [](IdealGas& f) { f.load_cpp(1, r22_cpp_block(), 369.295, 6.05822, 8.31451); },
       8.31451, r22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    c.load(*this);
    component_selection.nc = 1;
    const double x[kMaxComponents] = {1.0};
    for (const Row& row : c.rows) {
      SCOPED_TRACE(row.t);
      // The tables print 10 digits; their temperatures limit the agreement to about 1e-9.
      EXPECT_NEAR(IDEAL_GAS_CP_COMPONENT(1, row.t), row.cp0, 2e-9 * row.cp0);
      EXPECT_NEAR(IDEAL_GAS_CP_MIXTURE(row.t, x), row.cp0, 2e-9 * row.cp0);
      // cv0 = cp0 - R.
      EXPECT_NEAR(-c.r * phi(1, 2, 0, row.t, 1.0), row.cp0 - c.r, 2e-9 * row.cp0);
    }
  }
}

TEST_F(IdealGas, HelmholtzFormMatchesPublishedValues) {
  // IAPWS-95 check values at 500 K, 838.025 kg/m3: phi0, phi0_tau, phi0_tautau.
  load_ph0(1, Water::ph0_block(), Water::tr, Water::rhor, Water::r);
  const double t = 500.0, d = 838.025 / 18.015268, tau = Water::tr / t;
  EXPECT_NEAR(phi(1, 0, 0, t, d), 2.04797733, 5e-9);
  EXPECT_NEAR(phi(1, 1, 0, t, d), tau * 9.04611106, 5e-8);
  EXPECT_NEAR(phi(1, 2, 0, t, d), tau * tau * -1.93249185, 5e-8);
  // The heat-capacity form of the same gas has the same tau-derivatives beyond the first.
  load_cpp(2, Water::cpp_block(), Water::tr, Water::rhor, Water::r);
  EXPECT_NEAR(phi(2, 2, 0, t, d), tau * tau * -1.93249185, 5e-8);

  // R134a against the published terms evaluated here, all four tau pairs.
  load_ph0(3, R134a::ph0_block(), R134a::tr, R134a::rhor, R134a::r);
  for (double tk : {180.0, 300.0, 374.18, 455.0}) {
    for (double dk : {0.01, 5.0, 15.0}) {
      for (int k = 0; k <= 3; ++k) {
        SCOPED_TRACE(::testing::Message() << "T " << tk << " D " << dk << " itau " << k);
        const double expected = R134a::phi(k, R134a::tr / tk, dk / R134a::rhor);
        EXPECT_NEAR(phi(3, k, 0, tk, dk), expected, 1e-13 * (1 + std::abs(expected)));
      }
    }
  }
}

// ---- identities -----------------------------------------------------------------------------

TEST_F(IdealGas, DerivativesAndPropertiesAreConsistent) {
  struct Block {
    const char* what;
    bool cpp;
    std::string text;
    double tr, rhor, r;
    std::vector<double> temperatures;
  };
  const Block blocks[] = {
      {"r134a CPP", true, R134a::cpp_block(), R134a::tr, R134a::rhor, R134a::r, {200, 350, 450}},
      {"r134a PH0", false, R134a::ph0_block(), R134a::tr, R134a::rhor, R134a::r, {200, 350, 450}},
      {"water CPP", true, Water::cpp_block(), Water::tr, Water::rhor, Water::r, {300, 650, 1200}},
      {"water PH0", false, Water::ph0_block(), Water::tr, Water::rhor, Water::r, {300, 650, 1200}},
      {"all groups CPP", true, kAllGroupsCpp, 1.0, 1.0, 8.314472, {150, 273.15, 400, 900}},
  };
  const double d = 2.5;
  for (const Block& b : blocks) {
    TearDown();
    if (b.cpp)
      load_cpp(1, b.text, b.tr, b.rhor, b.r);
    else
      load_ph0(1, b.text, b.tr, b.rhor, b.r);
    const double r = b.r;
    auto p = [](int itau, double t, double dd) { return phi(1, itau, 0, t, dd); };
    auto h0 = [&](double t) { return r * t * (1 + p(1, t, d)); };
    // Entropy along the isobar through (T, d).
    auto s0 = [&](double t, double tp) { return r * (p(1, t, d) - p(0, t, d * tp / t)); };
    for (double t : b.temperatures) {
      SCOPED_TRACE(::testing::Message() << b.what << " at " << t << " K");
      const double dt = 1e-5 * t;
      // Central differences in T: tau d/dtau = -T d/dT.
      auto deriv = [&](auto f) { return (f(t + dt) - f(t - dt)) / (2 * dt); };
      const double p1 = p(1, t, d), p2 = p(2, t, d), p3 = p(3, t, d);
      EXPECT_NEAR(p1, -t * deriv([&](double x) { return p(0, x, d); }), 1e-8 * (1 + std::abs(p1)));
      EXPECT_NEAR(p2, -t * deriv([&](double x) { return p(1, x, d); }) - p1,
                  1e-8 * (1 + std::abs(p2)));
      EXPECT_NEAR(p3, -t * deriv([&](double x) { return p(2, x, d); }) - 2 * p2,
                  1e-8 * (1 + std::abs(p3)));
      const double dd = 1e-4 * d;
      EXPECT_NEAR(d * (p(0, t, d + dd) - p(0, t, d - dd)) / (2 * dd), 1.0, 1e-8);
      EXPECT_EQ(phi(1, 0, 1, t, d), 1.0);
      EXPECT_EQ(phi(1, 0, 2, t, d), -1.0);
      EXPECT_EQ(phi(1, 0, 3, t, d), 2.0);
      EXPECT_EQ(phi(1, 1, 1, t, d), 0.0);

      current_gas_constant.r = r;
      const double cp0 = IDEAL_GAS_CP_COMPONENT(1, t);
      EXPECT_NEAR(cp0, deriv(h0), 1e-8 * cp0);
      EXPECT_NEAR(cp0 / t, deriv([&](double x) { return s0(x, t); }), 1e-8 * cp0 / t);
      EXPECT_NEAR(-r * p2, cp0 - r, 1e-12 * cp0);
    }
  }
}

// Composite 5-point Gauss-Legendre rule.
double integrate(const std::function<double(double)>& f, double a, double b, int n = 400) {
  static const double xg[5] = {0.0, 0.5384693101056831, -0.5384693101056831, 0.9061798459386640,
                               -0.9061798459386640};
  static const double wg[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                               0.2369268850561891, 0.2369268850561891};
  const double h = (b - a) / n;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const double mid = a + (i + 0.5) * h;
    for (int k = 0; k < 5; ++k) sum += wg[k] * f(mid + 0.5 * h * xg[k]);
  }
  return 0.5 * h * sum;
}

TEST_F(IdealGas, IntegralsAreThoseOfTheHeatCapacity) {
  load_cpp(1, kAllGroupsCpp, 1.0, 1.0, 8.314472);
  const double t0 = reference_states.ref_temperature[1];
  for (double t : {120.0, 273.15, 500.0, 1500.0}) {
    SCOPED_TRACE(t);
    const double h = integrate([](double x) { return CPP_CP0(1, x); }, t0, t);
    const double s = integrate([](double x) { return CPP_CP0(1, x) / x; }, t0, t);
    EXPECT_NEAR(CPP_CP0_INTEGRAL(1, t), h, 1e-9 * (1 + std::abs(h)));
    EXPECT_NEAR(CPP_CP0_OVER_T_INTEGRAL(1, t), s, 1e-11 * (1 + std::abs(s)));
  }
  // At the reference state the integrals vanish and phi0 is -1 + ln(D/D0).
  EXPECT_EQ(CPP_CP0_INTEGRAL(1, t0), 0.0);
  EXPECT_EQ(CPP_CP0_OVER_T_INTEGRAL(1, t0), 0.0);
  EXPECT_NEAR(PH0CPP(1, 0, 0, t0, 2.0), -1.0 + std::log(2.0 / 0.5), 1e-15);
  EXPECT_EQ(PH0CPP(1, 0, 0, 300.0, 0.0), 0.0);
}

TEST_F(IdealGas, IntegralEdgeForms) {
  // Single-term blocks with Tr = 2 K, Cred = 1, T0 = 273.15 K, evaluated at 400 K.
  const double t = 400.0, t0 = 273.15, lr = std::log(t / t0);
  struct Case {
    const char* what;
    const char* terms;  // counts line and term lines
    double temp, cp0, h, s;
  };
  const Case cases[] = {
      {"t = -1", "1 0 0 0 0 0 0\n3 -1\n", t, 3 * 2 / t, 3 * 2 * lr, 3 * 2 * (1 / t0 - 1 / t)},
      {"t = 0", "1 0 0 0 0 0 0\n3 0\n", t, 3, 3 * (t - t0), 3 * lr},
      // A tiny exponent takes the logarithmic entropy form.
      {"t = 1e-7", "1 0 0 0 0 0 0\n3 1e-7\n", t, 3 * std::pow(t / 2, 1e-7),
       3 * (std::pow(t, 1 + 1e-7) - std::pow(t0, 1 + 1e-7)) / ((1 + 1e-7) * std::pow(2, 1e-7)),
       3 * lr},
      // theta/T >= 200: the term is left out whole, its T0 part included.
      {"Planck-Einstein beyond its limit", "0 1 0 0 0 0 0\n5 250\n", 1.0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    load_cpp(1, kLimits + "2 1\n" + c.terms, 2.0, 1.0, 8.314472);
    EXPECT_NEAR(CPP_CP0(1, c.temp), c.cp0, 1e-14 * (1 + std::abs(c.cp0)));
    EXPECT_NEAR(CPP_CP0_INTEGRAL(1, c.temp), c.h, 1e-12 * (1 + std::abs(c.h)));
    EXPECT_NEAR(CPP_CP0_OVER_T_INTEGRAL(1, c.temp), c.s, 1e-14 * (1 + std::abs(c.s)));
  }
}

TEST_F(IdealGas, NonPositiveTemperatureGivesZero) {
  load_cpp(1, kAllGroupsCpp, 1.0, 1.0, 8.314472);
  load_ph0(2, Water::ph0_block(), Water::tr, Water::rhor, Water::r, "PHG");
  for (double t : {0.0, -5.0}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(CPP_CP0(1, t), 0.0);
    EXPECT_EQ(CPP_CP0_INTEGRAL(1, t), 0.0);
    EXPECT_EQ(CPP_CP0_OVER_T_INTEGRAL(1, t), 0.0);
    for (int slot : {1, 2}) {
      for (int itau = 0; itau <= 3; ++itau) EXPECT_EQ(phi(slot, itau, 0, t, 1.0), 0.0);
      EXPECT_EQ(phi(slot, 0, 1, t, 1.0), 0.0);
    }
  }
  EXPECT_EQ(ideal_gas_cp_cache->cached_cp_temperature[1], 0.0);  // the cache stays untouched
}

// ---- the two models and the PHG factor ------------------------------------------------------

TEST_F(IdealGas, HeatCapacityAndHelmholtzFormsOfOneGasAgree) {
  struct Gas {
    const char* what;
    std::string cpp, ph0;
    double tr, rhor, r;
  };
  const Gas gases[] = {
      {"r134a", R134a::cpp_block(), R134a::ph0_block(), R134a::tr, R134a::rhor, R134a::r},
      {"water", Water::cpp_block(), Water::ph0_block(), Water::tr, Water::rhor, Water::r},
  };
  for (const Gas& g : gases) {
    SCOPED_TRACE(g.what);
    TearDown();
    load_cpp(1, g.cpp, g.tr, g.rhor, g.r);
    load_ph0(2, g.ph0, g.tr, g.rhor, g.r);
    auto h = [&](int slot, double t) { return g.r * t * (1 + phi(slot, 1, 0, t, 1.0)); };
    auto s = [&](int slot, double t, double d) {
      return g.r * (phi(slot, 1, 0, t, d) - phi(slot, 0, 0, t, d));
    };
    for (double t : {250.0, 400.0, 700.0}) {
      SCOPED_TRACE(t);
      for (int itau : {2, 3}) EXPECT_NEAR(phi(1, itau, 0, t, 1.0), phi(2, itau, 0, t, 1.0), 1e-12);
      // Energies and entropies differ only by the reference constants.
      const double t2 = t + 37.0;
      EXPECT_NEAR(h(1, t2) - h(1, t), h(2, t2) - h(2, t), 1e-8 * h(2, t2));
      EXPECT_NEAR(s(1, t2, 3.0) - s(1, t, 0.2), s(2, t2, 3.0) - s(2, t, 0.2), 1e-10 * 100);
    }
  }
}

TEST_F(IdealGas, PhgScalesEveryResult) {
  load_ph0(1, Water::ph0_block(), Water::tr, Water::rhor, Water::r, "PH0");
  load_ph0(2, Water::ph0_block(), Water::tr, Water::rhor, Water::r, "PHG");
  constexpr double factor = 1.0000045703443345;  // 8.31451 / 8.314472
  const int pairs[][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {0, 2}, {0, 3}};
  for (int repeat = 0; repeat < 2; ++repeat) {  // the second round comes from the caches
    for (const auto& pr : pairs) {
      SCOPED_TRACE(::testing::Message() << pr[0] << "," << pr[1] << " round " << repeat);
      const double plain = PH0PH0(1, pr[0], pr[1], 450.0, 20.0);
      EXPECT_NE(plain, 0.0);
      EXPECT_DOUBLE_EQ(PH0PH0(2, pr[0], pr[1], 450.0, 20.0), factor * plain);
    }
  }
  EXPECT_EQ(PH0PH0(2, 0, 1, 450.0, 20.0), factor);
  EXPECT_EQ(PH0PH0(2, 1, 1, 450.0, 20.0), 0.0);
}

// ---- caches ---------------------------------------------------------------------------------

TEST_F(IdealGas, HeatCapacityCacheFollowsTemperatureAndResets) {
  load_cpp(1, R134a::cpp_block(), R134a::tr, R134a::rhor, R134a::r);
  load_cpp(2, R134a::cpp_block(), R134a::tr, R134a::rhor, R134a::r);
  // phi0(2,0) from the data as they are now, past any cache.
  auto fresh = [](int slot, double t) { return 1 - CPP_CP0(slot, t) / R134a::r; };
  const double t = 300.0;
  const double before = PH0CPP(1, 2, 0, t, 1.0);
  EXPECT_EQ(PH0CPP(2, 2, 0, t, 1.0), before);
  // A coefficient written behind the cache's back (as a named-variable write does).
  ideal_gas_cp_data.credcp[1] *= 2;
  ideal_gas_cp_data.credcp[2] *= 2;
  EXPECT_EQ(PH0CPP(1, 2, 0, t + 5e-9, 1.0), before);
  EXPECT_NE(fresh(1, t + 2e-8), before);
  EXPECT_EQ(PH0CPP(1, 2, 0, t + 2e-8, 1.0), fresh(1, t + 2e-8));
  EXPECT_EQ(ideal_gas_cp_cache->cached_cp_temperature[1], t + 2e-8);

  // Resetting one slot leaves the other's cache alone.
  ideal_gas_cp_data.credcp[1] /= 2;
  reset_cpp_cache(1);
  EXPECT_EQ(ideal_gas_cp_cache->cached_cp_temperature[1], 0.0);
  EXPECT_EQ(PH0CPP(1, 2, 0, t + 2e-8, 1.0), fresh(1, t + 2e-8));
  EXPECT_EQ(PH0CPP(2, 2, 0, t, 1.0), before);
  reset_cpp_cache(99);  // outside the table: ignored
  reset_cpp_cache_all();
  EXPECT_EQ(PH0CPP(2, 2, 0, t, 1.0), fresh(2, t));

  // Every SETCPP call empties all slots.
  ideal_gas_cp_data.credcp[2] /= 2;
  load_cpp(1, R134a::cpp_block(), R134a::tr, R134a::rhor, R134a::r);
  for (int s = kMinSlot; s <= kMaxSlot; ++s)
    EXPECT_EQ(ideal_gas_cp_cache->cached_cp_temperature[s], 0.0);
  EXPECT_EQ(PH0CPP(2, 2, 0, t, 1.0), fresh(2, t));
}

TEST_F(IdealGas, HelmholtzCacheIsKeyedByTemperatureAndDensity) {
  load_ph0(1, R134a::ph0_block(), R134a::tr, R134a::rhor, R134a::r);
  load_ph0(2, R134a::ph0_block(), R134a::tr, R134a::rhor, R134a::r);
  const double t = 300.0;
  const double p1 = PH0PH0(1, 1, 0, t, 1.0), p2 = PH0PH0(1, 2, 0, t, 1.0);
  const double p3 = PH0PH0(1, 3, 0, t, 1.0);
  PH0PH0(2, 1, 0, t, 1.0);
  // Doubling every coefficient doubles every tau-derivative.
  for (int slot : {1, 2})
    for (double& a : ideal_gas_helmholtz_data.ph0_coefficient[slot]) a *= 2;
  EXPECT_EQ(PH0PH0(1, 1, 0, t + 5e-9, 1.0), p1);
  EXPECT_EQ(PH0PH0(1, 2, 0, t, 1.0 + 5e-11), p2);
  EXPECT_NEAR(PH0PH0(1, 1, 0, t, 2.0), 2 * p1, 1e-12);        // another density
  EXPECT_NEAR(PH0PH0(1, 2, 0, t + 2e-8, 1.0), 2 * p2, 1e-8);  // another temperature
  EXPECT_NEAR(PH0PH0(1, 3, 0, t, 1.0), 2 * p3, 1e-12);        // back at t: evaluated anew
  // Every SETPH0 call empties all slots.
  load_ph0(3, R134a::ph0_block(), R134a::tr, R134a::rhor, R134a::r);
  EXPECT_NEAR(PH0PH0(2, 1, 0, t, 1.0), 2 * p1, 1e-12);
}

// alpha0 = ln(delta) + f(tau): two dilute densities of one temperature differ by the
// logarithm of their ratio, however close they are in mol/L.
TEST_F(IdealGas, HelmholtzCacheKeepsDiluteDensitiesApart) {
  load_ph0(1, R134a::ph0_block(), R134a::tr, R134a::rhor, R134a::r);
  const double t = 300.0;
  const double at_zero = PH0PH0(1, 0, 0, t, 0.0);
  EXPECT_TRUE(std::isinf(at_zero) && at_zero < 0.0);
  const double first = PH0PH0(1, 0, 0, t, 1e-12);
  EXPECT_NEAR(PH0PH0(1, 0, 0, t, 2e-12) - first, std::log(2.0), 1e-12);
  EXPECT_NEAR(PH0PH0(1, 0, 0, t, 1e-15) - first, std::log(1e-3), 1e-12);
}

TEST_F(IdealGas, HelmholtzPairsOfAStateAreEvaluatedTogether) {
  // Whichever pair a new state asks for first, the four (itau, 0) pairs come from one
  // evaluation: the others are then answered from the cache, and the values do not depend on
  // the order.
  const double t = 420.0, d = 3.0;
  const double tau = R134a::tr / t, delta = d / R134a::rhor;
  for (int first = 0; first < 4; ++first) {
    SCOPED_TRACE(::testing::Message() << "first " << first);
    load_ph0(1, R134a::ph0_block(), R134a::tr, R134a::rhor, R134a::r);  // empties the caches
    double v[4];
    v[first] = PH0PH0(1, first, 0, t, d);
    // Coefficients changed behind the cache's back would show in a pair still computed.
    for (double& a : ideal_gas_helmholtz_data.ph0_coefficient[1]) a *= 2;
    for (int k = 0; k < 4; ++k) {
      if (k != first) v[k] = PH0PH0(1, k, 0, t + 5e-9, d);
      EXPECT_NEAR(v[k], R134a::phi(k, tau, delta), 2e-14 * std::abs(R134a::phi(k, tau, delta)));
    }
    // Another density gives a new evaluation, whose ln delta follows the density.
    EXPECT_NEAR(PH0PH0(1, 0, 0, t, 2 * d),
                2 * (R134a::phi(0, tau, delta) - std::log(delta)) + std::log(2 * delta), 1e-13);
  }
}

TEST_F(IdealGas, InvalidPairsWarnThroughTheMessageTidy) {
  load_cpp(1, R134a::cpp_block(), R134a::tr, R134a::rhor, R134a::r);
  load_ph0(2, R134a::ph0_block(), R134a::tr, R134a::rhor, R134a::r);
  SET_ERROR_PRINT_SWITCH(1);
  struct Case {
    int slot, itau, idel;
    const char* line;  // empty: no warning
  };
  const Case cases[] = {
      {1, 4, 0, "[PH0CPP warning] invalid input; itau =   4; idel =   0 (ierr=  99)"},
      {1, 0, 4, "[PH0CPP warning] invalid input; itau =   0; idel =   4 (ierr=  99)"},
      {2, 5, 0, "[PH0PH0 warning] invalid input; itau =   5; idel =   0 (ierr=  99)"},
      {2, 0, -1, "[PH0PH0 warning] invalid input; itau =   0; idel =  -1 (ierr=  99)"},
      {1, 1, 1, ""},
      {1, 2, 1, ""},
      {2, 1, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.slot << ": " << c.itau << "," << c.idel);
    platform::ConsoleCapture console;
    EXPECT_EQ(phi(c.slot, c.itau, c.idel, 300.0, 1.0), 0.0);
    if (*c.line == '\0') {
      EXPECT_TRUE(console.lines().empty());
    } else {
      ASSERT_EQ(console.lines().size(), 1u);
      EXPECT_NE(console.lines()[0].find(c.line), std::string::npos) << console.lines()[0];
    }
  }
}

// ---- dispatch -------------------------------------------------------------------------------

TEST_F(IdealGas, ModelIsChosenByTheFirstTwoCharacters) {
  load_cpp(1, R134a::cpp_block(), R134a::tr, R134a::rhor, R134a::r);
  load_ph0(2, R134a::ph0_block(), R134a::tr, R134a::rhor, R134a::r);
  const double t = 320.0;
  const double cp_cpp = CPP_CP0(1, t);
  const double phi_ph0 = PH0PH0(2, 2, 0, t, 0.0);
  struct Case {
    const char* code;
    int slot;  // whose data the code is given to
    double cp0;
  };
  const Case cases[] = {
      {"CPP", 1, cp_cpp},
      {"CPX", 1, cp_cpp},  // only "CP" is compared
      {"PH0", 2, R134a::r * (1 - phi_ph0)},
      {"PHX", 2, R134a::r * (1 - phi_ph0)},
      {"cpp", 1, 0.0},  // case-sensitive
      {"KDV", 1, 0.0},
      {"", 2, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    eos_model_codes.cp0_code[c.slot] = ModelCode(c.code);
    EXPECT_NEAR(IDEAL_GAS_CP_COMPONENT(c.slot, t), c.cp0, 1e-12 * std::abs(c.cp0));
    if (c.cp0 == 0.0) {
      EXPECT_EQ(IDEAL_HELMHOLTZ_COMPONENT(c.slot, 1, 0, t, 1.0), 0.0);
      EXPECT_EQ(IDEAL_HELMHOLTZ_COMPONENT(c.slot, 0, 1, t, 1.0), 0.0);
    }
  }
  eos_model_codes.cp0_code[1] = ModelCode::zeros();  // before any setup
  EXPECT_EQ(IDEAL_GAS_CP_COMPONENT(1, t), 0.0);
  // The Helmholtz form takes the gas constant in effect at the call.
  eos_model_codes.cp0_code[2] = ModelCode("PH0");
  current_gas_constant.r = 8.0;
  EXPECT_NEAR(IDEAL_GAS_CP_COMPONENT(2, t), 8.0 * (1 - phi_ph0), 1e-12);
  EXPECT_EQ(IDEAL_GAS_CP_COMPONENT(99, t), 0.0);  // outside the table
}

TEST_F(IdealGas, MixturesWeightTheComponents) {
  // Slots 1 and 2 hold the same gas in the two forms, slot 3 the same PH0 data as slot 2, and
  // slot 4 has no ideal-gas model.
  load_cpp(1, R134a::cpp_block(), R134a::tr, R134a::rhor, R134a::r);
  load_ph0(2, R134a::ph0_block(), R134a::tr, R134a::rhor, R134a::r);
  load_ph0(3, R134a::ph0_block(), R134a::tr, R134a::rhor, R134a::r);
  prepare(4, "KDV", R134a::tr, R134a::rhor, R134a::r);
  component_selection.nc = 4;
  const double t = 330.0, d = 2.0;
  auto comp = [&](int slot, int itau, int idel) { return phi(slot, itau, idel, t, d); };
  auto cp = [&](int slot) { return IDEAL_GAS_CP_COMPONENT(slot, t); };
  auto mix = [&](int itau, int idel, std::vector<double> x) {
    x.resize(kMaxComponents);
    return IDEAL_HELMHOLTZ_MIXTURE(itau, idel, t, d, x.data());
  };
  auto cp_mix = [&](std::vector<double> x) {
    x.resize(kMaxComponents);
    return IDEAL_GAS_CP_MIXTURE(t, x.data());
  };
  auto integrals = [&](std::vector<double> x) {
    x.resize(kMaxComponents);
    return std::pair(IDEAL_GAS_CP_INTEGRAL_MIXTURE(t, x.data()),
                     IDEAL_GAS_CP_OVER_T_INTEGRAL_MIXTURE(t, x.data()));
  };
  const double ln_half = std::log(0.5);

  // Two identical halves: the component value plus the mixing term at (0,0) only.
  EXPECT_NEAR(mix(0, 0, {0, 0.5, 0.5}), comp(2, 0, 0) + ln_half, 1e-13);
  for (auto [itau, idel] : {std::pair(1, 0), std::pair(2, 0), std::pair(3, 0), std::pair(0, 1)})
    EXPECT_NEAR(mix(itau, idel, {0, 0.5, 0.5}), comp(2, itau, idel), 1e-13);
  EXPECT_EQ(mix(1, 1, {0, 0.5, 0.5}), 0.0);
  // A slot without a model adds nothing but its mixing term.
  EXPECT_NEAR(mix(0, 0, {0, 0.5, 0, 0.5}), 0.5 * comp(2, 0, 0) + ln_half, 1e-13);
  EXPECT_NEAR(mix(2, 0, {0, 0.5, 0, 0.5}), 0.5 * comp(2, 2, 0), 1e-13);
  // A pure composition is that component alone.
  EXPECT_EQ(mix(0, 0, {1, 0, 0, 0}), comp(1, 0, 0));
  EXPECT_EQ(mix(0, 0, {0, 0, 0, 1}), 0.0);
  // Fractions at 1e-10 and above 1.0000000001 take no part in the Helmholtz sum; cp0 keeps them.
  EXPECT_NEAR(mix(0, 0, {0, 0.6, 1e-10, 0}), 0.6 * comp(2, 0, 0) + 0.6 * std::log(0.6), 1e-13);
  EXPECT_NEAR(mix(0, 0, {0, 0.6, 2e-10, 0}),
              0.6 * comp(2, 0, 0) + 0.6 * std::log(0.6) + 2e-10 * (comp(3, 0, 0) + std::log(2e-10)),
              1e-13);
  EXPECT_NEAR(mix(2, 0, {0, 1.0000000002, 0.4, 0}), 0.4 * comp(3, 2, 0), 1e-13);
  EXPECT_NEAR(cp_mix({0, 0.6, 1e-10, 0}), 0.6 * cp(2) + 1e-10 * cp(3), 1e-12);

  EXPECT_NEAR(cp_mix({0.25, 0.25, 0.25, 0.25}), 0.25 * (cp(1) + cp(2) + cp(3)), 1e-11);
  // Only the heat-capacity slot has integrals.
  const auto [h, s] = integrals({0.25, 0.25, 0.25, 0.25});
  EXPECT_NEAR(h, 0.25 * CPP_CP0_INTEGRAL(1, t), 1e-12 * std::abs(h));
  EXPECT_NEAR(s, 0.25 * CPP_CP0_OVER_T_INTEGRAL(1, t), 1e-12 * std::abs(s));
  EXPECT_NE(h, 0.0);
  EXPECT_EQ(integrals({0, 1, 0, 0}).first, 0.0);
  EXPECT_EQ(integrals({0, 1, 0, 0}).second, 0.0);
  EXPECT_EQ(integrals({1, 0, 0, 0}).first, CPP_CP0_INTEGRAL(1, t));

  // A preset pure slot overrides the composition; one component is always pure.
  component_selection.preset_pure_index = 3;
  EXPECT_EQ(mix(0, 0, {0.5, 0.5, 0, 0}), comp(3, 0, 0));
  EXPECT_EQ(cp_mix({0.5, 0.5, 0, 0}), cp(3));
  component_selection.preset_pure_index = 0;
  component_selection.nc = 1;
  EXPECT_EQ(mix(0, 0, {0.3}), comp(1, 0, 0));
  EXPECT_EQ(cp_mix({0.3}), cp(1));
}

// ---- readers --------------------------------------------------------------------------------

TEST_F(IdealGas, ReadersFollowTheFileVersion) {
  struct Case {
    const char* what;
    bool cpp;
    double version;
    std::string body;
    std::vector<int> counts;  // as stored, in field order
  };
  const Case cases[] = {
      {"CPP version 6: two counts",
       true,
       6.0,
       kLimits + "1 8.314\n2 1\n1 0\n2 1\n3 500\n",
       {2, 1, 0, 0, 0, 0, 0}},
      {"CPP version 7: seven counts",
       true,
       7.0,
       kLimits + "1 8.314\n3 0 1 0 0 0 0\n1 0\n2 1\n3 2\n4 -2 300 -1 -2\n",
       {3, 0, 1, 0, 0, 0, 0}},
      {"CPP values continue over lines, commas",
       true,
       9.0,
       kLimits + "1,\n8.314 !Cred\n1 0 0 1\n0 0 0\n1 0\n4 -2 300\n -1 -2\n",
       {1, 0, 0, 1, 0, 0, 0}},
      {"PH0 version 7: three counts",
       false,
       7.0,
       kLimits + "1 2 1\n1 1\n2 0\n3 1\n4 -2\n",
       {1, 2, 1, 0, 0, 0, 0, 0}},
      {"PH0 version 8: eight counts",
       false,
       8.0,
       kLimits + "1 0 0 1 1 1 0 0\n1 1\n2 3\n3 4\n9 9\n",
       {1, 0, 0, 1, 1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    const ReadResult r = c.cpp ? read_cpp(1, c.body, c.version) : read_ph0(1, c.body, c.version);
    EXPECT_EQ(r.ierr, 0);
    EXPECT_TRUE(r.herr.is_blank());
    EXPECT_EQ(r.next_line, kAfterBlock);  // the reader stops after its last line
    std::vector<int> stored;
    if (c.cpp) {
      const IdealGasCpData& d = ideal_gas_cp_data;
      for (auto* f :
           {&d.ntermc, &d.nterme, &d.ntermcosh, &d.ntermsinh, &d.ntermx1, &d.ntermx2, &d.ntermx3})
        stored.push_back((*f)[1]);
      EXPECT_EQ(d.tmin[1], 100.0);
      EXPECT_EQ(d.tmax[1], 5000.0);
      EXPECT_EQ(d.tredcp[1], 1.0);
      EXPECT_EQ(d.credcp[1], 8.314);
    } else {
      const IdealGasHelmholtzData& d = ideal_gas_helmholtz_data;
      for (auto* f : {&d.n_log, &d.n_power, &d.n_planck, &d.n_cosh, &d.n_sinh, &d.n_spare_1,
                      &d.n_spare_2, &d.n_spare_3})
        stored.push_back((*f)[1]);
      EXPECT_EQ(d.tmax[1], 5000.0);
    }
    EXPECT_EQ(stored, c.counts);
  }
  // The last term of each layout landed in its place.
  EXPECT_EQ(ideal_gas_helmholtz_data.ph0_coefficient[1][3], 9.0);
}

TEST_F(IdealGas, SpareTermsChangeNoResult) {
  prepare(1, "PH0", 300.0, 5.0, 8.314472);
  prepare(2, "PH0", 300.0, 5.0, 8.314472);
  const std::string terms = "1.5 1\n2 0\n0.5 -1.5\n0.8 2.5\n";
  ASSERT_EQ(read_ph0(1, kLimits + "1 1 1 1 0 0 0 0\n" + terms, 8.0).ierr, 0);
  ASSERT_EQ(read_ph0(2, kLimits + "1 1 1 1 0 1 0 0\n" + terms + "7 7\n", 8.0).ierr, 0);
  EXPECT_EQ(ideal_gas_helmholtz_data.ph0_parameter[2][4], 7.0);
  for (int itau = 0; itau <= 3; ++itau)
    EXPECT_EQ(PH0PH0(1, itau, 0, 250.0, 3.0), PH0PH0(2, itau, 0, 250.0, 3.0));
}

TEST_F(IdealGas, ReadersRefuseBadSections) {
  struct Case {
    const char* what;
    bool cpp;
    std::string body;
    const char* message;
  };
  const std::string cpp_head = kLimits + "1 8.314\n";
  const Case cases[] = {
      {"21 polynomial terms", true, cpp_head + "21 0 0 0 0 0 0\n",
       "[SETCPP error 101] illegal term counts  21   0   0   0; at most  20 terms in all"},
      {"21 terms over the groups", true, cpp_head + "5 5 5 6 0 0 0\n",
       "[SETCPP error 101] illegal term counts   5   5   5   6; at most  20 terms in all"},
      {"negative count", true, cpp_head + "-1 2 0 0 0 0 0\n",
       "[SETCPP error 101] illegal term counts  -1   2   0   0; at most  20 terms in all"},
      {"unreadable number", true, cpp_head + "2 0 0 0 0 0 0\n1 0\n1.5x 1\n",
       "[SETCPP error 101] error in file or premature end of file reading polynomial term   2"},
      {"end of file in a term", true, cpp_head + "1 0 1 0 0 0 0\n1 0\n4 -2 300\n",
       "[SETCPP error 101] error in file or premature end of file reading cosh term   2"},
      {"end of file in the limits", true, "100\n200\n",
       "[SETCPP error 101] error in file or premature end of file reading pressure limit"},
      {"11 terms", false, kLimits + "5 5 1 0 0 0 0 0\n",
       "[SETPH0 error 101] illegal term counts   5   5   1   0   0   0   0   0; at most  10 "
       "terms in all"},
      {"spare terms count", false, kLimits + "5 5 0 0 0 0 0 1\n",
       "[SETPH0 error 101] illegal term counts   5   5   0   0   0   0   0   1; at most  10 "
       "terms in all"},
      {"negative spare count", false, kLimits + "1 0 0 0 0 0 -1 0\n",
       "[SETPH0 error 101] illegal term counts   1   0   0   0   0   0  -1   0; at most  10 "
       "terms in all"},
      {"truncated terms", false, kLimits + "1 2 0 0 0 0 0 0\n1 1\n2 0\n",
       "[SETPH0 error 101] error in file or premature end of file reading term   3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    // Counts of an earlier read of the slot must not survive as claims on missing terms.
    if (c.cpp) {
      ideal_gas_cp_data.ntermc[1] = 3;
    } else {
      ideal_gas_helmholtz_data.n_power[1] = 3;
    }
    const ReadResult r = c.cpp ? read_cpp(1, c.body) : read_ph0(1, c.body);
    EXPECT_EQ(r.ierr, 101);
    EXPECT_EQ(r.herr.message(), c.message);
    if (c.cpp) {
      const IdealGasCpData& d = ideal_gas_cp_data;
      EXPECT_EQ(d.ntermc[1] + d.nterme[1] + d.ntermcosh[1] + d.ntermsinh[1], 0);
    } else {
      const IdealGasHelmholtzData& d = ideal_gas_helmholtz_data;
      EXPECT_EQ(d.n_log[1] + d.n_power[1] + d.n_planck[1] + d.n_cosh[1] + d.n_sinh[1] +
                    d.n_spare_1[1] + d.n_spare_2[1] + d.n_spare_3[1],
                0);
    }
  }
}

TEST_F(IdealGas, BuiltInDataHoldNoFluid) {
  load_cpp(1, R134a::cpp_block(), R134a::tr, R134a::rhor, R134a::r);
  load_ph0(2, R134a::ph0_block(), R134a::tr, R134a::rhor, R134a::r);
  PH0CPP(1, 2, 0, 300.0, 1.0);
  PH0PH0(2, 2, 0, 300.0, 1.0);
  int ierr = 0;
  ErrorText herr;
  for (const char* cas : {"811-97-2", "", "7732-18-5"}) {
    SETCPP(0, 1, cas, ierr, herr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(herr.full().substr(0, 37),
              std::string_view("[SETCPP error] Fluid input not found\0", 37));
  }
  // The terms are cleared and the cache emptied; the rest of the slot stays.
  EXPECT_EQ(ideal_gas_cp_data.cpc0[1][0], 0.0);
  EXPECT_EQ(ideal_gas_cp_cache->cached_cp_temperature[1], 0.0);
  EXPECT_EQ(ideal_gas_cp_data.tredcp[1], R134a::tr);
  EXPECT_EQ(ideal_gas_cp_data.ntermc[1], 3);

  const double before = ideal_gas_helmholtz_data.ph0_coefficient[2][1];
  SETPH0(-1, 2, "811-97-2", ierr, herr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(herr.message(), "[SETPH0 error] Input fluid (block data) not found");
  EXPECT_EQ(herr[49], '\0');
  EXPECT_EQ(ideal_gas_helmholtz_data.ph0_coefficient[2][1], before);
  EXPECT_EQ(ideal_gas_helmholtz_cache->cached_phi0_temperature[2][2], 0.0);

  SETCPP(12, 21, "", ierr, herr);  // no such slot
  EXPECT_EQ(ierr, 101);
  SETPH0(12, -31, "", ierr, herr);
  EXPECT_EQ(ierr, 101);
}

// ---- limits of the hyperbolic terms -----------------------------------------------------------

TEST_F(IdealGas, HyperbolicTermsTendToTheirLimits) {
  // Tr = 1 K, Cred = 2: a constant 3.5, a cosh term with d = 7e5 K (z = d/T >= 700 below
  // 1000 K) and a sinh term with d = 100 K.
  load_cpp(1, kLimits + "1 2\n1 0 1 1 0 0 0\n3.5 0\n5e4 -2 7e5 -1 -2\n6e4 -2 100 -1 -2\n", 1.0, 1.0,
           8.314472);
  auto sinh_cp = [](double t) { return 6e4 / (t * t) / std::pow(std::sinh(100 / t), 2); };
  for (double t : {999.0, 1000.0, 500.0}) {
    SCOPED_TRACE(t);
    // The cosh term has vanished; the terms before and after it stay.
    EXPECT_NEAR(CPP_CP0(1, t), 2 * (3.5 + sinh_cp(t)), 1e-13);
  }

  // The entropy integrals keep their finite limits from T0 down to 0 K.
  const double t0 = 273.15;
  auto cosh_limit = [&](double c, double d) {
    const double y0 = d / t0;
    return (c / (d * d)) * (-std::numbers::ln2 - std::log(std::cosh(y0))) +
           c * std::tanh(y0) / (d * t0);
  };
  auto sinh_limit = [&](double c, double d) {
    const double y0 = d / t0;
    return (c / (d * d)) * (std::numbers::ln2 + std::log(std::sinh(y0))) -
           c / (d * t0 * std::tanh(y0));
  };
  TearDown();
  load_cpp(1, kLimits + "1 1\n0 0 1 1 0 0 0\n5e4 -2 300 -1 -2\n6e4 -2 100 -1 -2\n", 1.0, 1.0,
           8.314472);
  for (double t : {0.3, 0.1, 0.01}) {  // y = d/T from 333 to 3e4
    SCOPED_TRACE(t);
    const double expected = cosh_limit(5e4, 300) + sinh_limit(6e4, 100);
    EXPECT_NEAR(CPP_CP0_OVER_T_INTEGRAL(1, t), expected, 1e-10 * std::abs(expected));
    EXPECT_NEAR(CPP_CP0(1, t), 0.0, 1e-200);
  }
  // Continuous across y = 700 of the cosh term.
  const double edge = 300.0 / 700.0;
  EXPECT_NEAR(CPP_CP0_OVER_T_INTEGRAL(1, edge * (1 - 1e-9)),
              CPP_CP0_OVER_T_INTEGRAL(1, edge * (1 + 1e-9)), 1e-10);
}

TEST_F(IdealGas, HelmholtzHyperbolicTermsAtLargeArguments) {
  // One ln cosh term a = 2, b = 1 (and one ln sinh term for the third derivative).
  prepare(1, "PH0", 1.0, 1.0, 8.314472);
  ASSERT_EQ(read_ph0(1, kLimits + "0 0 0 1 0 0 0 0\n2 1\n").ierr, 0);
  // tau = 1/T; density 1 makes ln delta 0.
  EXPECT_NEAR(PH0PH0(1, 0, 0, 1.0 / 499, 1.0), 2 * std::log(std::cosh(499.0)), 1e-12);
  // Beyond any cosh overflow ln cosh y = y - ln 2: no jump where a cut-off would sit.
  EXPECT_NEAR(PH0PH0(1, 0, 0, 1.0 / 500, 1.0), 2 * (500 - std::log(2.0)), 1e-10);
  EXPECT_NEAR(PH0PH0(1, 0, 0, 1.0 / 800, 1.0), 2 * (800 - std::log(2.0)), 1e-10);
  EXPECT_EQ(PH0PH0(1, 2, 0, 1.0 / 500, 1.0), 0.0);
  EXPECT_EQ(PH0PH0(1, 3, 0, 1.0 / 800, 1.0), 0.0);  // sech^2 tanh has vanished, no NaN

  prepare(2, "PH0", 1.0, 1.0, 8.314472);
  ASSERT_EQ(read_ph0(2, kLimits + "0 0 0 0 1 0 0 0\n2 1\n").ierr, 0);
  // tau^3 2 a b^3 cosh / sinh^3 at tau = 2.
  EXPECT_NEAR(PH0PH0(2, 3, 0, 0.5, 1.0), 8 * 4 * std::cosh(2.0) / std::pow(std::sinh(2.0), 3),
              1e-12);
  EXPECT_EQ(PH0PH0(2, 3, 0, 1.0 / 800, 1.0), 0.0);

  // Group 1 alone: a = b = 1.
  prepare(3, "PH0", 300.0, 5.0, 8.314472);
  ASSERT_EQ(read_ph0(3, kLimits + "1 0 0 0 0 0 0 0\n1 1\n").ierr, 0);
  const double tau = 300.0 / 200.0, delta = 3.0 / 5.0;
  EXPECT_NEAR(PH0PH0(3, 0, 0, 200.0, 3.0), std::log(delta) + std::log(tau), 1e-15);
  EXPECT_NEAR(PH0PH0(3, 1, 0, 200.0, 3.0), 1.0, 1e-15);
  EXPECT_NEAR(PH0PH0(3, 2, 0, 200.0, 3.0), -1.0, 1e-15);
  EXPECT_NEAR(PH0PH0(3, 3, 0, 200.0, 3.0), 2.0, 1e-15);
}

}  // namespace
}  // namespace vapron
