// TPFLSH and TPFL2: the single-phase check rows of six fluids, the phase decision around the
// saturation line and the critical point, the vacuum, the vapour over the solid, the range
// check and the density limit with their messages, and the two-phase split of propane/butane
// on the multi-fluid model.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/fortran_format.h"
#include "properties/api.h"
#include "properties/eos/mixture_models.h"
#include "properties/saturation/mixture_saturation_services.h"
#include "properties/saturation/saturation_cache.h"
#include "properties/storage.h"
#include "tests/fluids/check_values.h"
#include "tests/properties/saturation/saturation_fixture.h"
#include "tests/properties/setup_support.h"

namespace vapron {
namespace {

using Composition = std::array<double, kMaxComponents>;
constexpr Composition kPure = {1.0};
constexpr Composition kEqualParts = {0.5, 0.5};
constexpr double kTwoPhaseMarker = -9999980.0;

bool set_up(std::initializer_list<std::string> fluids, std::string_view hrf) {
  // Other tests of this program change slot data and saved states behind the setup's back.
  setup_cache.saved_file_names.fill(PathText("NUL"));
  *saturation_call_cache = {};
  std::array<std::string, 2> files;
  std::size_t n = 0;
  for (const std::string& f : fluids) files[n++] = setup_test::fluid(f + ".fld");
  const setup_test::Result r = n == 1 ? setup_test::setup({files[0]}, hrf)
                                      : setup_test::setup({files[0], files[1]}, hrf);
  EXPECT_EQ(r.ierr, 0) << files[0] << ": " << r.herr;
  return r.ierr == 0;
}

struct TpState {
  double d = -1.0, dl = -1.0, dv = -1.0, q = -1.0;
  double e = -1.0, h = -1.0, s = -1.0, cv = -1.0, cp = -1.0, w = -1.0;
  Composition x{}, y{};
  int ierr = -12345;
  std::string herr;  // up to its NUL, without trailing blanks
};

TpState tp_flash(double t, double p, const Composition& z = kPure) {
  TpState r;
  ErrorText herr("stale");
  TPFLSH(t, p, z.data(), r.d, r.dl, r.dv, r.x.data(), r.y.data(), r.q, r.e, r.h, r.s, r.cv,
         r.cp, r.w, r.ierr, herr);
  r.herr = std::string(herr.message());
  return r;
}

double pressure(double t, double d, const Composition& x = kPure) {
  double p = 0.0;
  PRESSURE_TDX(t, d, x.data(), p);
  return p;
}

double relative(double value, double reference) {
  return std::abs(value - reference) / std::abs(reference);
}

// ---- pure fluids ------------------------------------------------------------------------

struct TableFluid {
  const char* name;
  const char* reference;  // that of its check table
};
constexpr TableFluid kSixFluids[] = {{"r134a", "IIR"},   {"co2", "IIR"},   {"propane", "NBP"},
                                     {"ammonia", "IIR"}, {"water", "NBP"}, {"nitrogen", "NBP"}};

// Tolerances against the check rows, relative to the scales named. The rows print ten
// digits, and their pressure fixes the density only to about 1e-9 of p / (dP/dD) + D, which is
// large near the critical point. Ammonia's rows come from the 2020 equation, our file holds
// the 1993 one: there the test says only that the state is the right one.
struct RowTolerance {
  double rho, hs, cv, cp, w;
};
RowTolerance tolerance_for(const checks::SinglePhaseRow& row) {
  if (std::string_view(row.fluid) == "ammonia") {
    if (std::string_view(row.state) == "critical-isochore") return {2e-3, 5e-3, 0.2, 0.5, 0.1};
    return {2e-3, 5e-3, 3e-2, 3e-2, 1e-2};
  }
  return {3e-9, 2e-9, 2e-9, 5e-9, 2e-9};
}

TEST(TpFlash, CheckRowsOfSixFluids) {
  for (const TableFluid& f : kSixFluids) {
    if (!set_up({f.name}, f.reference)) continue;
    const double tc = component_constants.tcrit[1], pc = component_constants.pcrit[1];
    const double rt = component_constants.gas_constant[1];
    int rows = 0;
    for (const checks::SinglePhaseRow& row : checks::kSinglePhase) {
      if (std::string_view(row.fluid) != f.name) continue;
      ++rows;
      SCOPED_TRACE(std::string(row.fluid) + " " + row.state);
      const TpState r = tp_flash(row.T, row.p);
      ASSERT_EQ(r.ierr, 0) << r.herr;
      const RowTolerance tol = tolerance_for(row);
      double dpdd = 0.0;
      DP_DRHO_TDX(row.T, r.d, kPure.data(), dpdd);
      EXPECT_NEAR(r.d, row.rho, tol.rho * (row.p / dpdd + row.rho));
      EXPECT_EQ(r.dl, r.d);
      EXPECT_EQ(r.dv, r.d);
      // Enthalpy and entropy are offset by the reference state: scale by r T and r.
      EXPECT_NEAR(r.h, row.h, tol.hs * (std::abs(row.h) + rt * row.T));
      EXPECT_NEAR(r.s, row.s, tol.hs * (std::abs(row.s) + rt));
      EXPECT_LT(relative(r.cv, row.cv), tol.cv);
      EXPECT_LT(relative(r.cp, row.cp), tol.cp);
      EXPECT_LT(relative(r.w, row.w), tol.w);
      if (row.T >= tc) {
        EXPECT_EQ(r.q, row.p <= pc ? 998.0 : 999.0);
      } else if (std::string_view(row.state) == "liquid") {
        EXPECT_LT(r.q, 0.0);  // -998, or a volume-based quality
      } else {
        EXPECT_GT(r.q, 1.0);  // 998, or an enthalpy-based quality
      }
    }
    EXPECT_GE(rows, 5) << f.name;
  }
}

// Just off the saturation pressure the state is the saturated liquid or vapour of SATT, with a
// quality just below 0 or just above 1; never two-phase. The liquid's quality, which comes from
// the saturated densities of the fluid's saturation-curve table, is SATT's.
TEST(TpFlash, PureFluidAtTheSaturationLineIsLiquidOrVapour) {
  for (const TableFluid& f : kSixFluids) {
    if (!set_up({f.name}, f.reference)) continue;
    for (const double share : {0.6, 0.8, 0.98}) {
      for (const double offset : {1e-6, 3e-8}) {
        const double t = std::max(share * component_constants.tcrit[1],
                                  component_constants.ttpn[1] + 1.0);
        SCOPED_TRACE(std::string(f.name) + ", T = " + std::to_string(t) +
                     ", offset = " + std::to_string(offset));
        const saturation_test::Saturation sat = saturation_test::satt(t, 1);
        ASSERT_EQ(sat.ierr, 0) << sat.herr;
        const double psat = sat.p, dl = sat.dl, dv = sat.dv;

        const TpState liquid = tp_flash(t, psat * (1.0 + offset));
        EXPECT_EQ(liquid.ierr, 0) << liquid.herr;
        EXPECT_LT(relative(liquid.d, dl), 10.0 * offset);
        EXPECT_LT(liquid.q, 0.0);
        EXPECT_GT(liquid.q, -10.0 * offset);
        EXPECT_NEAR(liquid.q, (1.0 / liquid.d - 1.0 / dl) / (1.0 / dv - 1.0 / dl), 1e-9);

        const TpState vapour = tp_flash(t, psat * (1.0 - offset));
        EXPECT_EQ(vapour.ierr, 0) << vapour.herr;
        EXPECT_LT(relative(vapour.d, dv), 10.0 * offset);
        EXPECT_GT(vapour.q, 1.0);
        EXPECT_LT(vapour.q, 1.0 + 10.0 * offset);
        EXPECT_EQ(vapour.x[0], 1.0);
        EXPECT_EQ(vapour.y[0], 1.0);
      }
    }
  }
}

// A vapour below 95 % of the fluid's vapour-pressure equation is the flash's vapour (998);
// just above that bound it is the saturation path's, whose quality comes from the enthalpies of
// the dew point. The side must not depend on whether the grid of that equation or the
// equation itself placed the state, from 1 K above the triple point to 0.98 Tc.
TEST(TpFlash, PureFluidVapourAtTheAncillaryBound) {
  for (const TableFluid& f : kSixFluids) {
    if (!set_up({f.name}, f.reference)) continue;
    for (const double share : {0.0, 0.6, 0.8, 0.98}) {
      const double t =
          std::max(share * component_constants.tcrit[1], component_constants.ttpn[1] + 1.0);
      double pa = 0.0;
      int ierr = 0;
      ErrorText herr;
      VAPOR_PRESSURE_ANCILLARY_MIXTURE(t, kPure.data(), pa, ierr, herr);
      ASSERT_EQ(ierr, 0) << f.name << ": " << herr.message();
      const saturation_test::Saturation sat = saturation_test::satt(t, 1);
      ASSERT_EQ(sat.ierr, 0) << f.name << ": " << sat.herr;
      const double psat = sat.p;
      const double bound = 0.95 * pa;
      for (const double offset : {1e-6, 1e-9}) {
        SCOPED_TRACE(std::string(f.name) + ", T = " + std::to_string(t) +
                     ", offset = " + std::to_string(offset));
        const TpState below = tp_flash(t, bound * (1.0 - offset));
        EXPECT_EQ(below.ierr, 0) << below.herr;
        EXPECT_EQ(below.q, 998.0);
        if (!(bound * (1.0 + offset) < psat)) continue;
        const TpState above = tp_flash(t, bound * (1.0 + offset));
        EXPECT_EQ(above.ierr, 0) << above.herr;
        // At the triple point the dilute vapour's enthalpy is the dew point's to rounding.
        EXPECT_GE(above.q, 1.0);
        EXPECT_LT(above.q, 2.0);
      }
    }
  }
}

// Where T and P place a pure fluid: the flash codes, and the quality of the saturation path
// between 95 % of the vapour pressure and the vapour pressure.
TEST(TpFlash, PhaseDecisionOfPureR134a) {
  if (!set_up({"r134a"}, "IIR")) return;
  const double tc = component_constants.tcrit[1], pc = component_constants.pcrit[1];
  const double t = 300.0;
  double psat = 0.0, dl = 0.0, dv = 0.0;
  Composition xl{}, xv{};
  int ierr = 0;
  ErrorText herr;
  SATT(t, kPure.data(), 1, psat, dl, dv, xl.data(), xv.data(), ierr, herr);
  ASSERT_EQ(ierr, 0);
  struct Case {
    const char* what;
    double t, p;
    double q_low, q_high;  // q within [q_low, q_high]
  };
  const Case cases[] = {
      {"vapour far below saturation", t, 0.5 * psat, 998.0, 998.0},
      {"vapour close below saturation", t, 0.97 * psat, 1.0 + 1e-9, 1.5},
      {"liquid above saturation", t, 2.0 * psat, -0.5, -1e-9},
      {"compressed liquid above Pc", t, 2.0 * pc, -998.0, -998.0},
      {"gas above Tc", 1.05 * tc, 0.5 * pc, 998.0, 998.0},
      {"supercritical", 1.05 * tc, 1.5 * pc, 999.0, 999.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TpState r = tp_flash(c.t, c.p);
    EXPECT_EQ(r.ierr, 0) << r.herr;
    EXPECT_GE(r.q, c.q_low);
    EXPECT_LE(r.q, c.q_high);
    EXPECT_LT(relative(pressure(c.t, r.d), c.p), 1e-9);
  }
}

// Far below any vapour pressure the state is the ideal gas; at zero pressure there is no state.
TEST(TpFlash, VacuumIsTheIdealGas) {
  if (!set_up({"r134a"}, "IIR")) return;
  const double r = component_constants.gas_constant[1];
  double h0 = 0.0;
  ENTHALPY_TDX(300.0, 0.0, kPure.data(), h0);
  const double p = 1e-15;
  const TpState s = tp_flash(300.0, p);
  EXPECT_EQ(s.ierr, 0) << s.herr;
  EXPECT_NEAR(s.d, p / (r * 300.0), 1e-12 * p / (r * 300.0));
  EXPECT_EQ(s.q, 998.0);
  EXPECT_NEAR(s.h, h0, 1e-9 * std::abs(h0));
  const TpState vacuum = tp_flash(300.0, 0.0);
  EXPECT_EQ(vacuum.ierr, 215);
  EXPECT_EQ(vacuum.herr, "[TPFLSH error 215] no physical state found; D =  0.0000 mol/L");
}

// Water below its lowest model temperature: a vapour under the sublimation line is solved as
// a vapour (q stays 999) with the range check's warning; above the line it is solid.
TEST(TpFlash, VapourOverTheSolid) {
  if (!set_up({"water"}, "NBP")) return;
  const TpState v = tp_flash(240.0, 0.01);
  EXPECT_EQ(v.ierr, -16);
  EXPECT_EQ(v.herr,
            "[TPFLSH warning 16] one or more inputs are out of range:  temperature less than "
            "triple point, T=  240.00 K, Ttrp=  273.16 K");
  EXPECT_EQ(v.q, 999.0);
  EXPECT_LT(relative(pressure(240.0, v.d), 0.01), 1e-9);
  EXPECT_LT(relative(v.d, 0.01 / (component_constants.gas_constant[1] * 240.0)), 1e-3);

  const TpState solid = tp_flash(260.0, 1.0);
  EXPECT_EQ(solid.ierr, 16);
  EXPECT_EQ(solid.herr,
            "[TPFLSH error 16] one or more inputs are out of range:  inputs are within the "
            "solid phase");
  EXPECT_EQ(solid.d, 0.0);
  EXPECT_EQ(solid.q, 999.0);
}

// Range-check errors end the call with zero densities and the properties at zero density;
// warnings come back with a valid state.
TEST(TpFlash, RangeCheckErrorsAndWarnings) {
  if (!set_up({"r134a"}, "IIR")) return;
  struct Case {
    double t, p;
    int ierr;
    const char* herr;
  };
  const Case cases[] = {
      {700.0, 100.0, 1,
       "[TPFLSH error  1] one or more inputs are out of range:  temperature > 1.5 x upper "
       "limit, T =  700.00 K, Tmax =  455.00 K"},
      {300.0, -1.0, 4,
       "[TPFLSH error  4] one or more inputs are out of range:    pressure < 0, P "
       "=-0.10000E-02 MPa"},
      {500.0, 100.0, -1,
       "[TPFLSH warning  1] one or more inputs are out of range:  temperature above upper "
       "limit, T =  500.00 K, Tmax =  455.00 K"},
      {300.0, 100000.0, -4,
       "[TPFLSH warning  4] one or more inputs are out of range:    pressure above upper "
       "limit, P =  100.00 MPa, Pmax =  70.000 MPa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.herr);
    const TpState r = tp_flash(c.t, c.p);
    EXPECT_EQ(r.ierr, c.ierr);
    EXPECT_EQ(r.herr, c.herr);
    if (c.ierr > 0) {
      double h0 = 0.0;
      ENTHALPY_TDX(c.t, 0.0, kPure.data(), h0);
      EXPECT_EQ(r.d, 0.0);
      EXPECT_EQ(r.dl, 0.0);
      EXPECT_EQ(r.q, 999.0);
      EXPECT_EQ(r.h, h0);
    } else {
      EXPECT_LT(relative(pressure(c.t, r.d), c.p), 1e-9);
    }
  }
}

TEST(TpFlash, DensityAboveTheModelLimitIsError2WithTheState) {
  if (!set_up({"r134a"}, "IIR")) return;
  double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
  MODEL_LIMITS(ModelCode("EOS"), kPure.data(), tmin, tmax, dmax, pmax);
  const TpState r = tp_flash(170.0, 100000.0);
  EXPECT_EQ(r.ierr, 2);
  EXPECT_EQ(r.herr,
            "[TPFLSH error  2]; input T,p correspond to a density above the limit of the EOS; "
            "T =  170.00 K, p =  100.00 MPa.");
  EXPECT_GT(r.d, dmax);
  EXPECT_EQ(r.q, -998.0);
  EXPECT_LT(relative(pressure(170.0, r.d), 100000.0), 1e-9);
}

TEST(TpFl2, SingleComponentWhoseLiquidFailsEndsWith216) {
  if (!set_up({"r134a"}, "IIR")) return;
  // 370 K and 1 MPa lie below the liquid spinodal: no liquid root.
  double dl = 7.0, dv = 0.4, q = 0.3;
  Composition x = kPure, y = kPure;
  int ierr = 0;
  ErrorText herr;
  TPFL2(370.0, 1000.0, kPure.data(), dl, dv, x.data(), y.data(), q, ierr, herr);
  EXPECT_EQ(ierr, 216);
  const std::string message(herr.message());
  EXPECT_TRUE(message.starts_with("[TPFLSH error 216] liquid density iteration for 2-phase "
                                  "state did not converge:  [TPRHO error 202]"))
      << message;
  EXPECT_DOUBLE_EQ(q, 0.3);
}

// Without fugacities from the mixture model the split cannot be made.
TEST(TpFl2, NoFugacitiesEndWith219) {
  if (!set_up({"r134a"}, "IIR")) return;
  const auto installed_fugacities = mixture_models().fugacities;
  mixture_models().fugacities = nullptr;
  double dl = 11.75, dv = 0.335, q = 0.4;
  Composition x = kPure, y = kPure;
  int ierr = 0;
  ErrorText herr;
  TPFL2(300.0, 702.8, kPure.data(), dl, dv, x.data(), y.data(), q, ierr, herr);
  EXPECT_EQ(ierr, 219);
  EXPECT_EQ(herr.message(),
            "[TPFLSH error 219] outer iteration loop for composition in 2-phase state did not "
            "converge:");
  EXPECT_DOUBLE_EQ(q, 0.4);
  mixture_models().fugacities = installed_fugacities;
}

// ---- propane/butane on the multi-fluid model -----------------------------------------------

// A split at (t, p): equal fugacities, both phases at p, and the bulk composition recovered.
// TPFL2 leaves the phase densities of the compositions of its last-but-one pass, which in the
// stiff liquid is worth some 1e-7 of the pressure; TPFLSH refines them. The iteration stops
// on the y-weighted sum of its last pass's fugacity ratios (1 within 1e-9), in which
// deviations of opposite sign cancel: the split it returns has equal fugacities to about 1e-6
// (measured 1.05e-6 at 280 K and 280 kPa, where that sum was 1 - 7.6e-10).
constexpr double kSplitPressure = 1e-6;
constexpr double kRefinedPressure = 1e-9;
constexpr double kSplitFugacity = 2e-6;
void expect_equilibrium(double t, double p, const Composition& z, double dl, double dv,
                        const Composition& x, const Composition& y, double q,
                        double pressure_tolerance = kSplitPressure) {
  EXPECT_GT(q, 0.0);
  EXPECT_LT(q, 1.0);
  EXPECT_LT(relative(pressure(t, dl, x), p), pressure_tolerance);
  EXPECT_LT(relative(pressure(t, dv, y), p), pressure_tolerance);
  Composition fl{}, fv{};
  int lerr = 0, verr = 0;
  ErrorText herr;
  FUGACITY_TDX(t, dl, x.data(), fl.data(), lerr, herr);
  FUGACITY_TDX(t, dv, y.data(), fv.data(), verr, herr);
  EXPECT_EQ(lerr, 0);
  EXPECT_EQ(verr, 0);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_LT(relative(fl[i], fv[i]), kSplitFugacity);
    EXPECT_NEAR((1.0 - q) * x[i] + q * y[i], z[i], 1e-7);
  }
  EXPECT_GT(y[0], x[0]);  // propane, the lighter one, gathers in the vapour
}

// Propane and butane on the model of the mixing-parameter file (its reducing and departure
// functions, CRTHMX and FUGACITY_TDX), and a recorder in place of the bubble/dew solver.
class TpFlashMixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(set_up({"propane", "butane"}, "DEF"));
    saved_solver_ = mixture_saturation_services().bubble_dew_point;
    saved_models_ = mixture_models();
    mixture_saturation_services().bubble_dew_point = nullptr;
    calls() = {};
  }
  void TearDown() override {
    mixture_saturation_services().bubble_dew_point = saved_solver_;
    mixture_models() = saved_models_;
    *saturation_call_cache = {};
  }

  // What the solver saw, and what it answers for kph 0 on each guess flag.
  struct Calls {
    int count = 0;
    int flash_nested[2] = {};
    int guess_flag[2] = {};
    double q_on_entry[2] = {};
    int answer[2] = {1, 1};  // ierr per call; 0 returns the made-up split below
  };
  static Calls& calls() {
    static Calls c;
    return c;
  }
  static void recorder(double&, double&, const double*, int, int guess_flag, double&,
                       double& dl, double& dv, double* xl, double* xv, double& q, int& ierr,
                       ErrorText& herr) {
    Calls& c = calls();
    const int k = std::min(c.count, 1);
    c.flash_nested[k] = saturation_call_cache->flash_nested;
    c.guess_flag[k] = guess_flag;
    c.q_on_entry[k] = q;
    ierr = c.answer[k];
    ++c.count;
    // Marks that no iteration would give, yet a state: the split must still be one.
    q = 0.77;
    dl = 12.345;
    dv = 0.012345;
    xl[0] = xv[0] = -1.0;
    herr.assign(ierr == 0 ? "" : "[SATTP error 1] stand-in");
  }
  // Bubble and dew points of Raoult's law with densities of the model; no split of its own.
  static void raoult_points(double& t, double& p, const double* x, int kph, int, double&,
                            double& dl, double& dv, double* xl, double* xv, double&, int& ierr,
                            ErrorText& herr) {
    herr.blank();
    if (kph != 1 && kph != 2) {
      ierr = 1;
      return;
    }
    Composition incipient{};
    RAOULT_SATURATION_PRESSURE(t, x, kph, p, incipient.data(), ierr, herr);
    const double* liquid = kph == 1 ? x : incipient.data();
    const double* vapour = kph == 1 ? incipient.data() : x;
    int lerr = 0, verr = 0;
    TPRHO(t, p, liquid, 1, 0, dl, lerr, herr);
    TPRHO(t, p, vapour, 2, 0, dv, verr, herr);
    for (int i = 0; i < 2; ++i) {
      xl[i] = liquid[i];
      xv[i] = vapour[i];
    }
    ierr = ierr != 0 ? ierr : lerr != 0 ? lerr : verr;
  }

  struct Split {
    double dl = 11.0, dv = 0.13, q = 0.5;
    Composition x = {0.3, 0.7}, y = {0.8, 0.2};
    int ierr = -1;
    std::string herr;
  };
  static Split split(double t, double p) {
    Split s;
    ErrorText herr("stale");
    TPFL2(t, p, kEqualParts.data(), s.dl, s.dv, s.x.data(), s.y.data(), s.q, s.ierr, herr);
    s.herr = std::string(herr.message());
    return s;
  }

  decltype(mixture_saturation_services().bubble_dew_point) saved_solver_ = nullptr;
  MixtureModels saved_models_;
};

TEST_F(TpFlashMixture, OwnIterationFindsTheSplit) {
  for (const double p : {250.0, 280.0, 340.0}) {
    SCOPED_TRACE(p);
    const Split s = split(280.0, p);
    ASSERT_EQ(s.ierr, 0) << s.herr;
    EXPECT_EQ(s.herr, "");
    expect_equilibrium(280.0, p, kEqualParts, s.dl, s.dv, s.x, s.y, s.q);
  }
}

TEST_F(TpFlashMixture, SolverIsAskedFirstWithTheStartValuesThenWithoutThem) {
  mixture_saturation_services().bubble_dew_point = recorder;
  struct Case {
    const char* what;
    int answers[2];
    int expected_calls;
  };
  const Case cases[] = {
      {"first call succeeds", {0, 0}, 1},
      {"second call succeeds", {1, 0}, 2},
      {"both fail: own iteration", {1, 1}, 2},
      {"first warns: own iteration", {-1, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    calls() = {};
    calls().answer[0] = c.answers[0];
    calls().answer[1] = c.answers[1];
    const Split s = split(280.0, 280.0);
    EXPECT_EQ(calls().count, c.expected_calls);
    EXPECT_EQ(saturation_call_cache->flash_nested, 0);
    for (int k = 0; k < c.expected_calls; ++k) {
      EXPECT_EQ(calls().flash_nested[k], 1);
      EXPECT_EQ(calls().guess_flag[k], k == 0 ? 1 : 0);
      EXPECT_EQ(calls().q_on_entry[k], 0.5);  // restored before the second call
    }
    // A split of the solver is only the start of the finished one, and one that is no
    // equilibrium (the made-up split here) leaves it to the own iteration: the result is an
    // equilibrium either way.
    EXPECT_EQ(s.ierr, 0) << s.herr;
    expect_equilibrium(280.0, 280.0, kEqualParts, s.dl, s.dv, s.x, s.y, s.q);
  }
}

TEST_F(TpFlashMixture, SolverIsSkippedWhileItHandsOver) {
  mixture_saturation_services().bubble_dew_point = recorder;
  saturation_call_cache->saturation_nested = 1;
  const Split s = split(280.0, 280.0);
  saturation_call_cache->saturation_nested = 0;
  EXPECT_EQ(calls().count, 0);
  ASSERT_EQ(s.ierr, 0) << s.herr;
  expect_equilibrium(280.0, 280.0, kEqualParts, s.dl, s.dv, s.x, s.y, s.q);
}

TEST_F(TpFlashMixture, TwoPhaseStateOfTpflsh) {
  mixture_saturation_services().bubble_dew_point = raoult_points;
  const TpState r = tp_flash(280.0, 280.0, kEqualParts);
  ASSERT_EQ(r.ierr, 0) << r.herr;
  expect_equilibrium(280.0, 280.0, kEqualParts, r.dl, r.dv, r.x, r.y, r.q, kRefinedPressure);
  EXPECT_EQ(r.cv, kTwoPhaseMarker);
  EXPECT_EQ(r.cp, kTwoPhaseMarker);
  EXPECT_EQ(r.w, kTwoPhaseMarker);
  // The overall volume and enthalpy are the phases' by the lever rule.
  double hl = 0.0, hv = 0.0;
  ENTHALPY_TDX(280.0, r.dl, r.x.data(), hl);
  ENTHALPY_TDX(280.0, r.dv, r.y.data(), hv);
  EXPECT_NEAR(1.0 / r.d, (1.0 - r.q) / r.dl + r.q / r.dv, 1e-12 / r.d);
  EXPECT_NEAR(r.h, (1.0 - r.q) * hl + r.q * hv, 1e-9 * std::abs(hv - hl));
}

TEST_F(TpFlashMixture, SinglePhaseStatesOfTpflsh) {
  mixture_saturation_services().bubble_dew_point = raoult_points;
  double tc = 0.0, pc = 0.0, dc = 0.0;
  int ierr = 0;
  ErrorText herr;
  CRITICAL_PARAMETERS(kEqualParts.data(), tc, pc, dc, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.message();
  struct Case {
    const char* what;
    double t, p;
    double q_low, q_high;
  };
  const Case cases[] = {
      {"liquid above the bubble point", 280.0, 1000.0, -1.0, -1e-9},
      {"vapour below the dew point", 280.0, 100.0, 1.0 + 1e-9, 998.0},
      {"gas at 1.5 Tc", 1.5 * tc, 0.5 * pc, 998.0, 998.0},
      {"supercritical at 1.5 Tc", 1.5 * tc, 1.6 * pc, 999.0, 999.0},
      {"compressed liquid beyond 1.5 Pc", 280.0, 1.6 * pc, -998.0, -998.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TpState r = tp_flash(c.t, c.p, kEqualParts);
    EXPECT_EQ(r.ierr, 0) << r.herr;
    EXPECT_GE(r.q, c.q_low);
    EXPECT_LE(r.q, c.q_high);
    EXPECT_LT(relative(pressure(c.t, r.d, kEqualParts), c.p), 1e-9);
    EXPECT_EQ(r.x[0], 0.5);
    EXPECT_EQ(r.y[1], 0.5);
  }
}

// A critical-point estimate far off sends the direct path to a liquid root that does not
// exist; the state is then the one at 1.1 Tc, and it keeps the failure.
TEST_F(TpFlashMixture, FailedDirectDensityRestartsAt11Tc) {
  mixture_models().critical_point = [](const double*, double& tc, double& pc, double& dc,
                                     int& ierr, ErrorText& herr) {
    tc = 500.0;
    pc = 50.0;
    dc = 4.0;
    ierr = 0;
    herr.blank();
  };
  const double t = 420.0;
  const TpState r = tp_flash(t, 1000.0, kEqualParts);
  EXPECT_EQ(r.ierr, 215);
  EXPECT_TRUE(r.herr.starts_with("[TPFLSH error 215] supercritical or vapor density iteration "
                                 "did not converge:  [TPRHO error 202] liquid iteration has "
                                 "not converged for T =  420.00 K"))
      << r.herr;
  EXPECT_LT(relative(pressure(550.0, r.d, kEqualParts), 1000.0), 1e-9);
  EXPECT_EQ(r.q, 999.0);
}

TEST_F(TpFlashMixture, MissingSaturationSolverAndCriticalPoint) {
  // No bubble/dew solver: SATT's own iteration gives the bubble and dew points, and the split
  // is the one found with the solver.
  mixture_saturation_services().bubble_dew_point = saved_solver_;
  const TpState with_solver = tp_flash(280.0, 280.0, kEqualParts);
  ASSERT_EQ(with_solver.ierr, 0) << with_solver.herr;
  mixture_saturation_services().bubble_dew_point = nullptr;
  *saturation_call_cache = {};
  const TpState r = tp_flash(280.0, 280.0, kEqualParts);
  ASSERT_EQ(r.ierr, 0) << r.herr;
  EXPECT_NEAR(r.q, with_solver.q, 1e-6);
  EXPECT_LT(relative(r.d, with_solver.d), 1e-6);
  EXPECT_LT(relative(r.dl, with_solver.dl), 1e-6);
  EXPECT_LT(relative(r.dv, with_solver.dv), 1e-6);

  mixture_models().critical_point = nullptr;
  const TpState c = tp_flash(280.0, 280.0, kEqualParts);
  EXPECT_EQ(c.ierr, 210);
  EXPECT_EQ(c.herr,
            "[TPFLSH error 210] [CRTHMX error] critical point of a mixture not available");
  EXPECT_EQ(c.q, 999.0);
}

TEST_F(TpFlashMixture, SplitWithoutFugacitiesFailsInTpflsh) {
  mixture_saturation_services().bubble_dew_point = raoult_points;
  mixture_models().fugacities = nullptr;
  const TpState r = tp_flash(280.0, 280.0, kEqualParts);
  EXPECT_EQ(r.ierr, 219);
  EXPECT_EQ(r.q, 999.0);
  double tc = 0.0, pc = 0.0, dc = 0.0;
  int ierr = 0;
  ErrorText herr;
  CRITICAL_PARAMETERS(kEqualParts.data(), tc, pc, dc, ierr, herr);
  EXPECT_EQ(r.d, dc);
}

}  // namespace
}  // namespace vapron
