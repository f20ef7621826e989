// Inputs that are not numbers, and results that are no state, through the saturation routines,
// the melting and sublimation lines, the ancillary equations and the spinodals: each is the
// family's error with a message that names the value, never a success; the states at the edges
// of their ranges (the triple point, the critical point, the zero densities of the melting and
// sublimation lines) still succeed.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "properties/api.h"
#include "tests/properties/saturation/saturation_fixture.h"

namespace vapron::saturation_test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Outcome {
  int ierr = 0;
  std::string herr;
};

template <class Call>
Outcome pair_of(Call call) {
  Outcome o;
  ErrorText herr;
  call(o.ierr, herr);
  o.herr = std::string(herr.message());
  return o;
}

Outcome of(const Saturation& s) { return {s.ierr, s.herr}; }

struct Case {
  const char* what;
  std::function<Outcome()> call;
  int ierr;
  std::string herr_start;
};

void expect_cases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome r = c.call();
    EXPECT_EQ(r.ierr, c.ierr) << r.herr;
    EXPECT_EQ(r.herr.substr(0, c.herr_start.size()), c.herr_start);
  }
}

Outcome sath(double h, void (*routine)(double, const double*, int, int&, int&, double&, double&,
                                       double&, int&, double&, double&, double&, int&,
                                       ErrorText&) = SATH) {
  return pair_of([&](int& ierr, ErrorText& herr) {
    int n = 0, k1 = 0, k2 = 0;
    double t1 = 0, p1 = 0, d1 = 0, t2 = 0, p2 = 0, d2 = 0;
    routine(h, kPure.data(), 0, n, k1, t1, p1, d1, k2, t2, p2, d2, ierr, herr);
  });
}
Outcome sats(double s) {
  return pair_of([&](int& ierr, ErrorText& herr) {
    int n = 0, k1 = 0, k2 = 0, k3 = 0;
    double t1 = 0, p1 = 0, d1 = 0, t2 = 0, p2 = 0, d2 = 0, t3 = 0, p3 = 0, d3 = 0;
    SATS(s, kPure.data(), 0, n, k1, t1, p1, d1, k2, t2, p2, d2, k3, t3, p3, d3, ierr, herr);
  });
}
Outcome satd(double d) {
  return pair_of([&](int& ierr, ErrorText& herr) {
    int kr = 0;
    double t = 0, p = 0, dl = 0, dv = 0;
    Composition xl{}, xv{};
    SATD(d, kPure.data(), 0, kr, t, p, dl, dv, xl.data(), xv.data(), ierr, herr);
  });
}
// A routine of (value; result, pair), of slot 1 or of the pure composition.
template <class Routine>
Outcome slot(Routine routine, double v) {
  return pair_of([&](int& ierr, ErrorText& herr) {
    double r = 0.0;
    routine(1, v, r, ierr, herr);
  });
}
template <class Routine>
Outcome of_x(Routine routine, double v) {
  return pair_of([&](int& ierr, ErrorText& herr) {
    double r = 0.0;
    routine(v, kPure.data(), r, ierr, herr);
  });
}

TEST(BadSaturationInput, NotANumberIsTheFamilysInputError) {
  ASSERT_TRUE(set_up("r134a"));
  Composition z_nan = kPure;
  z_nan[0] = kNaN;
  expect_cases({
      {"SATT T", [] { return of(satt(kNaN, 1)); }, 1,
       "[SATT error   1] temperature must be a finite number; T =         NaN K"},
      {"SATT T, melting line", [] { return of(satt(kNaN, 3)); }, 1,
       "[SATT error   1] temperature must be a finite number"},
      {"SATT x", [&] { return of(satt(250.0, 1, z_nan)); }, 8,
       "[SATT error   8] composition must be finite mole fractions; x(  1) =         NaN"},
      {"SATP P", [] { return of(satp(kNaN, 2)); }, 4,
       "[SATP error   4] pressure must be a finite number; P =         NaN kPa"},
      {"SATP P infinite", [] { return of(satp(kInf, 1)); }, 4,
       "[SATP error   4] pressure must be a finite number"},
      {"SATD D", [] { return satd(kNaN); }, 2, "[SATD error   2] density must be a finite number"},
      {"SATH h", [] { return sath(kNaN); }, 2, "[SATH error   2] enthalpy must be a finite number"},
      {"SATE e", [] { return sath(kInf, SATE); }, 2,
       "[SATE error   2] internal energy must be a finite number"},
      {"SATS s", [] { return sats(-kInf); }, 2, "[SATS error   2] entropy must be a finite number"},
      {"MELTK T", [] { return slot(MELTK, kNaN); }, 2,
       "[MELTK error   2] temperature must be a finite number"},
      {"SUBLK T", [] { return slot(SUBLK, kInf); }, 2,
       "[SUBLK error   2] temperature must be a finite number"},
      {"melting line of x", [] { return of_x(MELTING_PRESSURE_MIXTURE, kNaN); }, 2,
       "[MELTING_PRESSURE_MIXTURE error   2] temperature must be a finite number"},
      {"sublimation line of x", [] { return of_x(SUBLIMATION_PRESSURE_MIXTURE, kNaN); }, 2,
       "[SUBLIMATION_PRESSURE_MIXTURE error   2] temperature must be a finite number"},
      {"MELTP P", [] { return of_x(MELTP, kNaN); }, 3,
       "[MELTP error   3] pressure must be a finite number"},
      {"SUBLP P", [] { return of_x(SUBLP, -kInf); }, 3,
       "[SUBLP error   3] pressure must be a finite number"},
      {"SOLVEM P",
       [] {
         return pair_of([](int& ierr, ErrorText& herr) {
           double t = 0.0;
           SOLVEM(1, kNaN, kPure.data(), t, ierr, herr);
         });
       },
       2, "[SOLVEM error   2] pressure must be a finite number"},
      {"PSATK T", [] { return slot(PSATK, kNaN); }, 2,
       "[PSATK error   2] temperature must be a finite number"},
      {"D2PSTK T", [] { return slot(D2PSTK, kInf); }, 2,
       "[D2PSTK error   2] temperature must be a finite number"},
      {"TSATP P", [] { return of_x(TSATP, kNaN); }, 2,
       "[TSATP error   2] pressure must be a finite number"},
      {"TSATD D", [] { return of_x(TSATD, kNaN); }, 2,
       "[TSATD error   2] density must be a finite number"},
      {"SOLVEA value",
       [] {
         return pair_of([](int& ierr, ErrorText& herr) {
           double t = 0.0;
           SOLVEA(0, kInf, kPure.data(), t, ierr, herr);
         });
       },
       2, "[SOLVEA error   2] value must be a finite number"},
      {"LIQSPNDL T", [] { return of_x(LIQSPNDL, kNaN); }, 124,
       "[LIQSPNDL error 124] temperature must be a finite number"},
      {"RAOULT_SATURATION_PRESSURE T",
       [] {
         return pair_of([](int& ierr, ErrorText& herr) {
           double p = 0.0;
           Composition y{};
           RAOULT_SATURATION_PRESSURE(kInf, kPure.data(), 1, p, y.data(), ierr, herr);
         });
       },
       1, "[RAOULT_SATURATION_PRESSURE error   1] temperature must be a finite number"},
      {"DENSITY_BETWEEN_BOUNDS P",
       [] {
         return pair_of([](int& ierr, ErrorText& herr) {
           double d = 0.0;
           DENSITY_BETWEEN_BOUNDS(250.0, kNaN, 10.0, 14.0, kPure.data(), d, ierr, herr);
         });
       },
       1, "[DENSITY_BETWEEN_BOUNDS error   1] pressure must be a finite number"},
      {"MAXWELL T",
       [] {
         return pair_of([](int& ierr, ErrorText& herr) {
           double p = 0.0, dl = 14.0, dv = 0.05;
           MAXWELL(1, kNaN, p, dl, dv, ierr, herr);
         });
       },
       1, "[MAXWELL error] no convergence"},
      {"TWO_PHASE_HEAT_CAPACITY D",
       [] {
         return pair_of([](int& ierr, ErrorText& herr) {
           double d = kNaN, cv2 = 0.0, csat = 0.0;
           TWO_PHASE_HEAT_CAPACITY(1, 250.0, d, cv2, csat, ierr, herr);
         });
       },
       1, "[TWO_PHASE_HEAT_CAPACITY error   1] density must be a finite number"},
  });
}

// Each of these returned ierr 0 with a state that has no matter on one side or none at all, an
// infinite value, or a temperature far outside any equation.
TEST(BadSaturationInput, ResultsThatAreNoStateAreErrors) {
  ASSERT_TRUE(set_up("water"));
  expect_cases({
      // Dew points below the triple point have no liquid: the sublimation line is kph 4's.
      {"SATT water 5e-324 K dew", [] { return of(satt(5e-324, 2)); }, 1,
       "[SATT error   1] one or more inputs are out of range:  temperature below lower limit"},
      {"SATT water 250 K dew", [] { return of(satt(250.0, 2)); }, 1,
       "[SATT error   1] one or more inputs are out of range:  temperature below lower limit, T "
       "=  250.00 K"},
      {"SATP water 1e-300 kPa", [] { return of(satp(1e-300, 1)); }, 2,
       "[SATP error 2] pressure less than triple point pressure; P = 0.10000-302 MPa"},
      // A sublimation pressure lost to zero at 1e-300 K: no vapour.
      {"SATT water 1e-300 K sublimation", [] { return of(satt(1e-300, 4)); }, 124,
       "[SATT error 124] no physical state found; P =  0.0000     kPa"},
      {"SUBLK water 5e-324 K", [] { return slot(SUBLK, 5e-324); }, 3,
       "[SUBLK error 3] sublimation pressure out of range; T = 0.49407-323 K"},
      {"MELTK water 1e5 K", [] { return slot(MELTK, 1e5); }, 2,
       "[MELTK error 2] melting pressure out of range; T = 0.10000E+06 K."},
      {"DPSATK water 5e-324 K", [] { return slot(DPSATK, 5e-324); }, 2,
       "[DPSATK error   2] no physical state found; dP/dT ="},
  });
  ASSERT_TRUE(set_up("r134a"));
  expect_cases({
      {"PSATK r134a 5e-324 K", [] { return slot(PSATK, 5e-324); }, 2,
       "[PSATK error   2] no physical state found; P =    Infinity"},
  });
  // CO2 on its melting line at 1e5 K gave 2.3e8 MPa and a liquid of 502 mol/L; a negative T
  // asks for the same state from start values.
  ASSERT_TRUE(set_up("co2"));
  for (const double t : {1e5, -1e5}) {
    SCOPED_TRACE(t);
    const Saturation s = satt(t, 3);
    EXPECT_EQ(s.ierr, 1);
    EXPECT_EQ(s.herr,
              "[SATT error   1] one or more inputs are out of range:  temperature > 1.5 x upper "
              "limit, T = 0.10000E+06 K, Tmax =  2000.0 K");
  }
}

// The edges: the triple point of water (0.611657 kPa, 273.16 K, of the 2011 international
// release on the melting and sublimation curves; the equation of state gives 0.611655 kPa),
// the zero densities of the lines where they belong, the triple point of CO2 on its melting
// line (517.95 kPa, its reducing pressure) and the critical point of R134a.
TEST(BadSaturationInput, EdgeStatesStillSucceed) {
  ASSERT_TRUE(set_up("water"));
  for (int kph : {1, 2}) {
    SCOPED_TRACE(kph);
    const Saturation s = satt(273.16, kph);
    ASSERT_EQ(s.ierr, 0) << s.herr;
    EXPECT_NEAR(s.p, 0.611657, 5e-6);
    EXPECT_GT(s.dl, 55.0);
    EXPECT_GT(s.dv, 0.0);
  }
  const Saturation sublimation = satt(250.0, 4);
  ASSERT_EQ(sublimation.ierr, 0) << sublimation.herr;
  EXPECT_EQ(sublimation.dl, 0.0);
  EXPECT_GT(sublimation.dv, 0.0);

  ASSERT_TRUE(set_up("co2"));
  const Saturation melting = satt(216.592, 3);
  ASSERT_EQ(melting.ierr, 0) << melting.herr;
  EXPECT_NEAR(melting.p, 517.95, 1e-9);
  EXPECT_EQ(melting.dv, 0.0);
  EXPECT_GT(melting.dl, 26.0);

  ASSERT_TRUE(set_up("r134a"));
  const double tc = component_constants.tcrit[1], dc = component_constants.dcrit[1];
  const Saturation critical = satt(tc, 2);
  ASSERT_EQ(critical.ierr, 0) << critical.herr;
  EXPECT_EQ(critical.dl, dc);
  EXPECT_EQ(critical.dv, dc);
}

}  // namespace
}  // namespace vapron::saturation_test
