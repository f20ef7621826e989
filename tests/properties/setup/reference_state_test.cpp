// Reference states: the default state of every library fluid against the enthalpy and entropy
// of the check tables, the empty state "NA", the fall-back when the state asked for lies
// outside a fluid's equation, the states of the codes, failures, and the mixture correction.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>

#include "properties/api.h"
#include "properties/setup/reference_state.h"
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
  EXPECT_EQ(fluids, 51);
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


using Composition = std::array<double, kMaxComponents>;

struct Call {
  int ierr;
  std::string herr;
};

Call setref(std::string_view code, int ixflag, const Composition& x0, double h0 = 0,
            double s0 = 0, double t0 = 0, double p0 = 0) {
  ModelCode hrf(code);
  Call c{0, ""};
  ErrorText herr;
  SETREF(hrf, ixflag, x0.data(), h0, s0, t0, p0, c.ierr, herr);
  c.herr = std::string(herr.message());
  return c;
}

// The message as ERROR_MESSAGE_TIDY leaves a built text.
std::string tidied(int ierr, const std::string& raw) {
  ErrorText text(raw + '\0');
  ERROR_MESSAGE_TIDY(ierr, text);
  return std::string(text.message());
}

struct FlashState {
  double d = 0, h = 0, s = 0;
  int ierr = 0;
  std::string herr;
};

FlashState tp_flash(double t, double p, const Composition& x) {
  FlashState f;
  Composition xl{}, xv{};
  double dl = 0, dv = 0, q = 0, e = 0, cv = 0, cp = 0, w = 0;
  ErrorText herr;
  TPFLSH(t, p, x.data(), f.d, dl, dv, xl.data(), xv.data(), q, e, f.h, f.s, cv, cp, w, f.ierr,
         herr);
  f.herr = std::string(herr.message());
  return f;
}

double saturated_density(double t, int kph) {
  const Composition x{1.0};
  Composition xl{}, xv{};
  double p = 0, dl = 0, dv = 0;
  int ierr = 0;
  ErrorText herr;
  SATT(t, x.data(), kph, p, dl, dv, xl.data(), xv.data(), ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.message();
  return kph == 1 ? dl : dv;
}

// Each code gives its targets at its state: IIR 200 kJ/kg and 1 kJ/(kg K) for the saturated
// liquid at 0 C, ASH zero for the liquid at -40 C, NBP zero at the normal boiling point,
// "OTH" the given values at (T0, P0), at the saturated liquid (P0 = -1) or vapour (P0 = -2).
TEST(ReferenceState, EachCodeGivesItsTargetsAtItsState) {
  setup_test::no_pending_requests();
  ASSERT_EQ(setup_test::setup({file_of("r134a")}, "NA").ierr, 0);
  const double m = component_constants.wmas[1];
  const Composition x{1.0};
  enum class State { liquid_at_t, vapour_at_t, boiling_point, flash };
  struct Case {
    const char* code;
    double h0, s0, t0, p0;
    State state;
    double h, s;  // expected at the state
  };
  const Case cases[] = {
      {"IIR", 0, 0, 0, 0, State::liquid_at_t, 200.0 * m, m},
      {"ASH", 0, 0, 0, 0, State::liquid_at_t, 0, 0},
      {"NBP", 0, 0, 0, 0, State::boiling_point, 0, 0},
      {"OTH", 1500.0, 12.5, 250.0, -1.0, State::liquid_at_t, 1500.0, 12.5},
      {"OTH", -700.0, 3.0, 250.0, -2.0, State::vapour_at_t, -700.0, 3.0},
      {"OTH", 25000.0, 110.0, 300.0, 500.0, State::flash, 25000.0, 110.0},    // vapour
      {"OTH", 25000.0, 110.0, 300.0, 2000.0, State::flash, 25000.0, 110.0},   // liquid
      {"OTH", 25000.0, 110.0, 450.0, 10000.0, State::flash, 25000.0, 110.0},  // supercritical
  };
  const std::map<std::string, double> temperature_of = {{"IIR", 273.15}, {"ASH", 233.15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " T0 = " + std::to_string(c.t0) + " P0 = " +
                 std::to_string(c.p0));
    const Call r = setref(c.code, 1, x, c.h0, c.s0, c.t0, c.p0);
    ASSERT_EQ(r.ierr, 0) << r.herr;
    HS got{};
    double t = c.t0;
    switch (c.state) {
      case State::liquid_at_t:
      case State::vapour_at_t: {
        if (c.t0 == 0) t = temperature_of.at(c.code);
        got = pure_hs(t, saturated_density(t, c.state == State::liquid_at_t ? 1 : 2));
        break;
      }
      case State::boiling_point: {
        Composition xl{}, xv{};
        double dl = 0, dv = 0;
        int ierr = 0;
        ErrorText herr;
        SATP(101.325, x.data(), 1, t, dl, dv, xl.data(), xv.data(), ierr, herr);
        ASSERT_EQ(ierr, 0);
        got = pure_hs(t, dl);
        break;
      }
      case State::flash: {
        const FlashState f = tp_flash(c.t0, c.p0, x);
        ASSERT_EQ(f.ierr, 0) << f.herr;
        got = {f.h, f.s};
        break;
      }
    }
    const double rt = component_constants.gas_constant[1] * t;
    EXPECT_NEAR(got.h, c.h, 1e-9 * std::max(std::abs(c.h), rt));
    EXPECT_NEAR(got.s, c.s, 1e-9 * std::max(std::abs(c.s), rt / t));
    EXPECT_NEAR(reference_states.ref_temperature[1], t, 1e-9 * t);
  }
}

// "OT0" gives h0 and s0 to the ideal gas at (T0, P0); the real fluid there differs by its
// residual parts.
TEST(ReferenceState, OtherIdealGasStateHoldsTheIdealGas) {
  setup_test::no_pending_requests();
  ASSERT_EQ(setup_test::setup({file_of("r134a")}, "NA").ierr, 0);
  const Composition x{1.0};
  const double t0 = 300.0, p0 = 500.0, h0 = 30000.0, s0 = 150.0;
  ASSERT_EQ(setref("OT0", 1, x, h0, s0, t0, p0).ierr, 0);
  const double r = component_constants.gas_constant[1];
  const double d0 = p0 / (r * t0);
  EXPECT_NEAR(reference_states.ref_density[1], d0, 1e-12 * d0);
  double p = 0, e = 0, h = 0, s = 0, cv = 0, cp = 0, w = 0, a = 0, g = 0;
  IDEAL_GAS_PROPERTIES_TDX(t0, d0, x.data(), p, e, h, s, cv, cp, w, a, g);
  EXPECT_NEAR(h, h0, 1e-9 * h0);
  EXPECT_NEAR(s, s0, 1e-9 * s0);
  const FlashState real = tp_flash(t0, p0, x);
  ASSERT_EQ(real.ierr, 0) << real.herr;
  double pr = 0, er = 0, hr = 0, sr = 0, cvr = 0, cpr = 0, ar = 0, gr = 0;
  RESIDUAL_PROPERTIES_TDX(t0, real.d, x.data(), pr, er, hr, sr, cvr, cpr, ar, gr);
  IDEAL_GAS_PROPERTIES_TDX(t0, real.d, x.data(), p, e, h, s, cv, cp, w, a, g);
  EXPECT_NEAR(real.h, h + hr, 1e-9 * h0);
  EXPECT_NEAR(real.s, s + sr, 1e-9 * s0);
  // At the real density the ideal gas keeps h (it depends on T only), not s.
  EXPECT_NEAR(h, h0, 1e-9 * h0);
  EXPECT_NEAR(s - r * std::log(d0 / real.d), s0, 1e-9 * s0);
}

// A state that cannot be found is error 119 with the failed routine's message; the offsets are
// those at the critical density, and a repeated call computes again instead of reporting the
// cached state as good.
TEST(ReferenceState, FailedStateIsErrorAndIsNotCached) {
  setup_test::no_pending_requests();
  ASSERT_EQ(setup_test::setup({file_of("r134a")}, "NA").ierr, 0);
  const Composition x{1.0};
  const double t0 = 5000.0, p0 = 100.0;  // far above the equation's upper limit
  const FlashState flash = tp_flash(t0, p0, x);
  ASSERT_GT(flash.ierr, 0);
  const std::string expected =
      tidied(119,
             "[SETREF error 119] convergence failure in calculating reference state for "
             "component #  1:  " + flash.herr.substr(0, 162));
  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE(call);
    const Call r = setref("OTH", 1, x, 1000.0, 5.0, t0, p0);
    EXPECT_EQ(r.ierr, 119);
    EXPECT_EQ(r.herr, expected);
    const double dc = component_constants.dcrit[1];
    EXPECT_EQ(reference_states.ref_density[1], dc);
    const HS at_dc = pure_hs(t0, dc);
    EXPECT_NEAR(at_dc.h, 1000.0, 1e-9 * 1000.0);
  }
  // A good state afterwards is computed and then answered from the cache.
  EXPECT_EQ(setref("OTH", 1, x, 1000.0, 5.0, 300.0, p0).ierr, 0);
  EXPECT_EQ(reference_state_cache->refstate_done, 1);
}

// Warnings of the setup's own steps, raised before the reference state is set, reach the
// caller when the reference state itself reports nothing.
TEST(ReferenceState, SetupWarningsSurviveTheReferenceState) {
  setup_test::no_pending_requests();
  const setup_test::Result r = setup_test::setup({fixture("unknown_model.fld")}, "DEF");
  EXPECT_EQ(r.ierr, -103);
  EXPECT_EQ(r.herr,
            "[SETUP warning -103] unknown model (XYZ) encountered in file for component #  1.");
}

// ---- mixture correction ----

// R32/R125 on the multi-fluid model of the mixing-parameter file.
class MixtureReferenceState : public testing::Test {
 protected:
  void SetUp() override {
    setup_cache.saved_file_names.fill(PathText("NUL"));
    setup_test::no_pending_requests();
    ASSERT_EQ(setup_test::setup({file_of("r32"), file_of("r125")}, "NA").ierr, 0);
  }
};

// "OTH" on the mixture: the mixture of x0 has h0 and s0 at (T0, P0), also after x0 alone
// changes (which redoes only the common shift).
TEST_F(MixtureReferenceState, OtherStateHoldsForTheMixture) {
  // Above 1.5 Pc the flash needs no mixture saturation state.
  const double t0 = 450.0, p0 = 10000.0, h0 = 40000.0, s0 = 200.0;
  for (const Composition& x0 : {Composition{0.3, 0.7}, Composition{0.8, 0.2}}) {
    SCOPED_TRACE(x0[0]);
    const Call r = setref("OTH", 2, x0, h0, s0, t0, p0);
    ASSERT_EQ(r.ierr, 0) << r.herr;
    EXPECT_EQ(reference_state_cache->refstate_ixflag, 2);
    const FlashState f = tp_flash(t0, p0, x0);
    ASSERT_EQ(f.ierr, 0) << f.herr;
    EXPECT_NEAR(f.h, h0, 1e-9 * h0);
    EXPECT_NEAR(f.s, s0, 1e-9 * s0);
    // One common shift of the targets that both components start from.
    EXPECT_NEAR(reference_states.ref_enthalpy[1], reference_states.ref_enthalpy[2], 1e-9 * h0);
  }
}

// A mixture state outside the equation is error 27 with the range check's message.
TEST_F(MixtureReferenceState, MixtureStateOutsideTheEquation) {
  const Composition x0{0.4, 0.6};
  double tmin = 0, tmax = 0, dmax = 0, pmax = 0;
  int check = 0;
  ErrorText check_herr;
  CHECK_LIMITS(ModelCode("EOS"), 5000.0, 0.0, 100.0, x0.data(), tmin, tmax, dmax, pmax, check,
               check_herr);
  ASSERT_GT(check, 0);
  const Call outside = setref("OTH", 2, x0, 1000.0, 5.0, 5000.0, 100.0);
  EXPECT_EQ(outside.ierr, 27);
  EXPECT_EQ(outside.herr,
            tidied(27,
                   "[SETREF error 27] specified reference state for mixture is outside "
                   "equation limits: " + std::string(check_herr.message().substr(0, 170))));
}

// "ASH" on the mixture: its saturated liquid at -40 C (the bubble point) has h = 0 and s = 0.
TEST_F(MixtureReferenceState, AshraeStateIsTheMixturesBubblePoint) {
  const Composition x0{0.4, 0.6};
  ASSERT_EQ(setref("ASH", 1, x0).ierr, 0);
  const double h1 = std::abs(reference_states.ref_enthalpy[1]);
  const Call r = setref("ASH", 2, x0);
  ASSERT_EQ(r.ierr, 0) << r.herr;
  Composition xl{}, xv{};
  double p = 0, dl = 0, dv = 0;
  int ierr = 0;
  ErrorText herr;
  SATT(233.15, x0.data(), 1, p, dl, dv, xl.data(), xv.data(), ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.message();
  double pp = 0, e = 0, h = 0, s = 0, cv = 0, cp = 0, w = 0, hjt = 0;
  PROPERTIES_TDX(233.15, dl, x0.data(), pp, e, h, s, cv, cp, w, hjt);
  EXPECT_NEAR(h, 0.0, 1e-9 * h1);
  EXPECT_NEAR(s, 0.0, 1e-9 * h1 / 233.15);
}

}  // namespace
}  // namespace vapron
