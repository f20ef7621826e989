// Inputs that are not numbers, and terms that are not values, through the transport entry, the
// term routines, the surface tension and the dielectric constant: each family's error, never a
// success with a number that is none.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <string>

#include "properties/api.h"
#include "tests/properties/setup_support.h"

namespace vapron {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNotComputed = -9999990.0;
using Composition = std::array<double, kMaxComponents>;
constexpr Composition kPure = {1.0};

struct Outcome {
  int ierr = 0;
  std::string herr;
  double value = 0.0;
};

template <class Call>
Outcome pair_of(Call call) {
  Outcome o;
  ErrorText herr;
  call(o.value, o.ierr, herr);
  o.herr = std::string(herr.message());
  return o;
}

Outcome trnprp(double t, double d, const Composition& x = kPure) {
  double tcx = 0.0;
  Outcome o = pair_of([&](double& eta, int& ierr, ErrorText& herr) {
    TRNPRP(t, d, x.data(), eta, tcx, ierr, herr);
  });
  EXPECT_EQ(o.ierr > 0 ? tcx : kNotComputed, kNotComputed);
  return o;
}
Outcome term(void (*routine)(int, double, double, double&, int&, ErrorText&), double t,
             double d) {
  return pair_of([&](double& v, int& ierr, ErrorText& herr) { routine(1, t, d, v, ierr, herr); });
}
Outcome dilute_term(void (*routine)(int, double, double&, int&, ErrorText&), double t) {
  return pair_of([&](double& v, int& ierr, ErrorText& herr) { routine(1, t, v, ierr, herr); });
}

struct Case {
  const char* what;
  std::function<Outcome()> call;
  int ierr;
  std::string herr_start;
  double value;  // on the error
};

TEST(BadTransportInput, EachFamilyRefusesWithItsNumber) {
  const setup_test::Result r = setup_test::setup({setup_test::fluid("r134a.fld")}, "NBP");
  ASSERT_EQ(r.ierr, 0) << r.herr;
  Composition z_nan = kPure;
  z_nan[0] = kNaN;
  const Case cases[] = {
      // Out of a correlation's range is warning -(40 + code); no number at all its error.
      {"TRNPRP T", [] { return trnprp(kNaN, 10.0); }, 41,
       "[TRNPRP error  41] temperature must be a finite number; T =         NaN K", kNotComputed},
      {"TRNPRP D", [] { return trnprp(300.0, kInf); }, 42,
       "[TRNPRP error  42] density must be a finite number", kNotComputed},
      {"TRNPRP x", [&] { return trnprp(300.0, 10.0, z_nan); }, 48,
       "[TRNPRP error  48] composition must be finite mole fractions", kNotComputed},
      {"TRNECS T",
       [] {
         double tcx = 0.0;
         return pair_of([&](double& eta, int& ierr, ErrorText& herr) {
           TRNECS(-kInf, 10.0, kPure.data(), eta, tcx, ierr, herr);
         });
       },
       1, "[TRNECS error   1] temperature must be a finite number", kNotComputed},
      // These returned a conductivity of -0.0105 W/(m K) and a viscosity of -1.5e307 uPa s
      // with ierr 0.
      {"TCXK0 at 0 K", [] { return dilute_term(TCXK0, 0.0); }, 47,
       "[TCXK0 error  47] temperature must be a finite number above zero", 0.0},
      // The sum reports the term that failed, as for any failing term.
      {"CONDUCTIVITY_SUM at 5e-324 K", [] { return term(CONDUCTIVITY_SUM, 5e-324, 1.0); }, 47,
       "[TCXK0 error  47] no physical state found; value =", kNotComputed},
      {"PURE_FLUID_VISCOSITY at -1e308 mol/L",
       [] { return term(PURE_FLUID_VISCOSITY, 300.0, -1e308); }, 47,
       "[PURE_FLUID_VISCOSITY error  47] density must be a finite number not below zero", 0.0},
      {"ETAKR T", [] { return term(ETAKR, kNaN, 1.0); }, 47,
       "[ETAKR error  47] temperature must be a finite number", 0.0},
      {"STN liquid density",
       [] {
         return pair_of([](double& sigma, int& ierr, ErrorText& herr) {
           STN(250.0, kNaN, 0.1, kPure.data(), kPure.data(), sigma, ierr, herr);
         });
       },
       123, "[STN error 123] density must be a finite number", kNotComputed},
      {"SURTEN vapour density",
       [] {
         Composition y{};
         double dl = 13.0, dv = kInf;
         return pair_of([&](double& sigma, int& ierr, ErrorText& herr) {
           SURTEN(250.0, dl, dv, kPure.data(), y.data(), sigma, ierr, herr);
         });
       },
       2, "[SURTEN error   2] density must be a finite number", kNotComputed},
      {"SURFT T",
       [] {
         double dl = 0.0;
         return pair_of([&](double& sigma, int& ierr, ErrorText& herr) {
           SURFT(kNaN, dl, kPure.data(), sigma, ierr, herr);
         });
       },
       1, "[SURFT error   1] temperature must be a finite number", 0.0},
      // A density of -infinity gave the dielectric constant of a vacuum, 1.
      {"dielectric constant D",
       [] {
         return pair_of([](double& de, int& ierr, ErrorText& herr) {
           DIELECTRIC_CONSTANT_COMPONENT(1, 300.0, -kInf, de, ierr, herr);
         });
       },
       98, "[DE error  98] density must be a finite number", kNotComputed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome o = c.call();
    EXPECT_EQ(o.ierr, c.ierr) << o.herr;
    EXPECT_EQ(o.herr.substr(0, c.herr_start.size()), c.herr_start);
    EXPECT_EQ(o.value, c.value);
  }
  // The dilute gas itself is still a state: zero density gives the vacuum's 1.
  const Outcome vacuum = pair_of([](double& de, int& ierr, ErrorText& herr) {
    DIELECTRIC_CONSTANT_COMPONENT(1, 300.0, 0.0, de, ierr, herr);
  });
  EXPECT_EQ(vacuum.ierr, 0);
  EXPECT_EQ(vacuum.value, 1.0);
}

}  // namespace
}  // namespace vapron
