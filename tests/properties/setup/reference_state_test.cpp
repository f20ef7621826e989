// Reference states: the default state of every library fluid against the enthalpy and entropy
// of the check tables, the empty state "NA", and the fall-back when the state asked for lies
// outside a fluid's equation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "properties/api.h"
#include "properties/storage.h"
#include "tests/fluids/check_values.h"
#include "tests/properties/setup_support.h"

namespace vapron {
namespace {

using setup_test::fixture;
using setup_test::fluid;

std::string file_of(std::string_view name) {
  return fluid(name == "dodecane" ? "c12.fld" : std::string(name) + ".fld");
}

struct HS {
  double h, s;
};

HS pure_hs(double t, double d) {
  const std::array<double, kMaxComponents> x{1.0};
  double p = 0, e = 0, h = 0, s = 0, cv = 0, cp = 0, w = 0, hjt = 0;
  PROPERTIES_TDX(t, d, x.data(), p, e, h, s, cv, cp, w, hjt);
  return {h, s};
}

// The check tables give h and s on the default state of each fluid's file (IIR or NBP).
TEST(ReferenceState, DefaultStateGivesTheTabledEnthalpyAndEntropy) {
  setup_test::no_pending_requests();
  std::string current;
  bool ready = false;
  int fluids = 0;
  for (const checks::SinglePhaseRow& row : checks::kSinglePhase) {
    // The ammonia tables come from another equation than our file's.
    if (std::string_view(row.fluid) == "ammonia") continue;
    SCOPED_TRACE(std::string(row.fluid) + " " + row.state);
    if (current != row.fluid) {
      current = row.fluid;
      const setup_test::Result r = setup_test::setup({file_of(current)}, "DEF");
      EXPECT_EQ(r.ierr, 0) << r.herr;
      ready = r.ierr == 0;
      ++fluids;
    }
    if (!ready) continue;
    const double rt = component_constants.gas_constant[1] * row.T;
    const HS got = pure_hs(row.T, row.rho);
    EXPECT_NEAR(got.h, row.h, 1e-7 * std::max(std::abs(row.h), rt));
    EXPECT_NEAR(got.s, row.s, 1e-7 * std::max(std::abs(row.s), rt / row.T));
  }
  EXPECT_EQ(fluids, 42);
}

TEST(ReferenceState, NoReferenceStateLeavesZeroOffsets) {
  setup_test::no_pending_requests();
  const setup_test::Result r = setup_test::setup({file_of("propane")}, "DEF");
  ASSERT_EQ(r.ierr, 0) << r.herr;
  ASSERT_NE(reference_states.ref_enthalpy[1], 0.0);
  ModelCode na("NA");
  const std::array<double, kMaxComponents> x{1.0};
  int ierr = 1;
  ErrorText herr;
  SETREF(na, 1, x.data(), 0, 0, 0, 0, ierr, herr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(reference_states.ref_enthalpy[1], 0.0);
  EXPECT_EQ(reference_states.ref_entropy[1], 0.0);
  EXPECT_EQ(reference_states.ref_temperature[1], 300.0);
  EXPECT_EQ(reference_states.ref_density[1], 1.0);
}

// "IIR" outside the equation falls back to the file's default, here NBP: the saturated liquid
// at one atmosphere then has h = 0 and s = 0. A repeated call returns at once without the
// warning.
TEST(ReferenceState, IirOutsideTheEquationUsesTheDefaultState) {
  struct Case {
    std::string file;
    int ierr;
    std::string raw;  // the message before tidying
  };
  const Case cases[] = {
      {fixture("warm_r11.fld"), 22,
       "[SETUP warning 22] minimum temperature for component   1 is greater than IIR reference "
       "temperature; Tmin =" + fortran::g12_5(280.0) +
           " K, Tref = 273.15 K.; will use default (NBP). "},
      {file_of("argon"), 23,
       "[SETUP warning 23] critical temperature for component   1 is less than IIR reference "
       "temperature; Tcrit =" + fortran::g12_5(150.687) +
           " K, Tref = 273.15 K; will use default (NBP). "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    setup_test::no_pending_requests();
    const setup_test::Result r = setup_test::setup({c.file}, "IIR");
    EXPECT_EQ(r.ierr, c.ierr);
    int tidy_ierr = c.ierr;
    ErrorText expected(c.raw + '\0');
    ERROR_MESSAGE_TIDY(tidy_ierr, expected);
    EXPECT_EQ(r.herr, expected.message());

    const std::array<double, kMaxComponents> x{1.0};
    std::array<double, kMaxComponents> xl{}, xv{};
    double t = 0, dl = 0, dv = 0;
    int ierr = 0;
    ErrorText herr;
    SATP(101.325, x.data(), 1, t, dl, dv, xl.data(), xv.data(), ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.message();
    EXPECT_NEAR(reference_states.ref_temperature[1], t, 1e-9 * t);
    const HS liquid = pure_hs(t, dl);
    const double r_gas = component_constants.gas_constant[1];
    EXPECT_NEAR(liquid.h, 0.0, 1e-7 * r_gas * t);
    EXPECT_NEAR(liquid.s, 0.0, 1e-7 * r_gas);

    ModelCode iir("IIR");
    SETREF(iir, 1, x.data(), 0, 0, 0, 0, ierr, herr);
    EXPECT_EQ(ierr, 0);
  }
}

}  // namespace
}  // namespace vapron
