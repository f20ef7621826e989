#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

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

constexpr double kTc0 = 374.21, kDc0 = 5.017053;      // r134a.fld: critical point
constexpr double kTred0 = 374.18, kDred0 = 4.978830171;  // and reducing values
constexpr double kRatioOfGasConstants = 8.314472 / 8.314471;

// A reference fluid is looked for beside its fluid's file: the fixtures and our r134a.fld
// (and the made-up BWR fluid) go into one folder for the test program.
class EcsFolder {
 public:
  EcsFolder()
      : path_(std::filesystem::temp_directory_path() /
              ("vapron_ecs_" + std::to_string(::getpid()))) {
    namespace fs = std::filesystem;
    fs::create_directories(path_);
    const fs::path data = fs::path(VAPRON_TEST_DATA);
    for (const char* f : {"ecs_identity.fld", "ecs_scaled.fld", "ecs_unknown_reference.fld"})
      fs::copy_file(data / "eos_models" / f, path_ / f, fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(VAPRON_FLUIDS) / "r134a.fld", path_ / "r134a.fld",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(data / "setup" / "bwr.fld", path_ / "bwr.fld",
                  fs::copy_options::overwrite_existing);
  }
  ~EcsFolder() { std::filesystem::remove_all(path_); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  // A copy of `from` in the folder with line `line` (from 1) replaced by `text`.
  std::string variant(const std::string& from, const std::string& name, int line,
                      const char* text) const {
    std::ifstream in(file(from));
    std::ostringstream out;
    std::string l;
    for (int n = 1; std::getline(in, l); ++n) {
      out << (n == line ? std::string(text) : l) << '\n';
    }
    std::ofstream(file(name)) << out.str();
    return file(name);
  }

 private:
  std::filesystem::path path_;
};

class EcsModel : public testing::Test {
 protected:
  static void SetUpTestSuite() { folder_ = new EcsFolder; }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override { setup_test::no_pending_requests(); }
  static setup_test::Result set_up(const std::string& name) {
    return setup_test::setup({folder_->file(name)}, "DEF");
  }
  static EcsFolder* folder_;
};
EcsFolder* EcsModel::folder_ = nullptr;

// Gas, liquid, near-critical and supercritical states of R134a (K, mol/L).
const State kStates[] = {{250.0, 0.06}, {260.0, 13.0}, {330.0, 0.4}, {375.0, 5.0},
                         {450.0, 2.3},  {200.0, 14.6}};

// Shape factors 1 and the reference fluid's own critical point: every derivative is the
// reference fluid's at the same temperature and density, in its own reduced variables.
TEST_F(EcsModel, IdentityReproducesTheReferenceFluid) {
  const setup_test::Result r = set_up("ecs_identity.fld");
  ASSERT_EQ(r.ierr, 0) << r.herr;
  EXPECT_EQ(eos_model_codes.eos_code[1], "ECS");
  EXPECT_EQ(eos_model_codes.eos_code[-1], "FEQ");
  EXPECT_EQ(component_header_texts.hinpnme[-1].view(), folder_->file("r134a.fld"));
  for (const State& s : kStates) {
    SCOPED_TRACE(testing::Message() << "T " << s.t << " D " << s.d);
    for (const auto& [m, n] : eos_model_test::kPairs) {
      SCOPED_TRACE(testing::Message() << "(" << m << "," << n << ")");
      const double expected = FEQ_RESIDUAL_HELMHOLTZ(-1, m, n, kTred0 / s.t, s.d / kDred0);
      const double got = RESIDUAL_HELMHOLTZ_COMPONENT(1, m, n, kTc0 / s.t, s.d / kDc0);
      EXPECT_NEAR(got, expected, 1e-12 * std::max(1.0, std::abs(expected)));
    }
  }
}

// theta and phi of ecs_scaled.fld, written out from its coefficients.
struct ShapeFactors {
  double theta, phi;
};
ShapeFactors scaled_shape_factors(double t, double d) {
  const double tc = 420.0, dc = 4.2, pc = 3600.0;
  const double tr = t / tc, dr = d / dc, dw = 0.36 - 0.32684;
  const double zc = pc / (8.314472 * tc * dc);
  return {1.0 + dw * (0.1 - 0.25 * std::log(tr)) + 0.02 * std::pow(tr, 1.5) - 0.01 * dr,
          (1.0 + dw * (0.05 + 0.15 * std::log(tr))) * 0.26 / zc - 0.01 / std::sqrt(tr) +
              0.003 * dr * dr};
}

// alphar(T, D) = alphar0(T/f, D h), f = theta Tc/Tc0 and h = phi Dc0/Dc, in the reference
// fluid's reduced variables.
TEST_F(EcsModel, ScaledFluidIsTheReferenceAtTheConformalState) {
  const setup_test::Result r = set_up("ecs_scaled.fld");
  ASSERT_EQ(r.ierr, 0) << r.herr;
  const State states[] = {{300.0, 0.1}, {300.0, 10.0}, {420.0, 4.2}, {480.0, 1.5}, {250.0, 11.5}};
  for (const State& s : states) {
    SCOPED_TRACE(testing::Message() << "T " << s.t << " D " << s.d);
    const ShapeFactors sf = scaled_shape_factors(s.t, s.d);
    const double f = sf.theta * 420.0 / kTc0, h = sf.phi * kDc0 / 4.2;
    const double expected = FEQ_RESIDUAL_HELMHOLTZ(-1, 0, 0, kTred0 * f / s.t, s.d * h / kDred0);
    EXPECT_NEAR(RESIDUAL_HELMHOLTZ_COMPONENT(1, 0, 0, 420.0 / s.t, s.d / 4.2), expected,
                1e-13 * std::abs(expected));
  }
}

// Every pair that the property routines ask for, the third orders included, against central
// differences of the orders below it.
TEST_F(EcsModel, DerivativesAgreeWithFiniteDifferences) {
  for (const char* fixture : {"ecs_identity.fld", "ecs_scaled.fld"}) {
    SCOPED_TRACE(fixture);
    const setup_test::Result r = set_up(fixture);
    ASSERT_EQ(r.ierr, 0) << r.herr;
    const double tc = component_constants.tcrit[1], dc = component_constants.dcrit[1];
    for (const State& s : kStates) {
      SCOPED_TRACE(testing::Message() << "T " << s.t << " D " << s.d);
      check_derivatives(
          [](int m, int n, double tau, double delta) {
            return RESIDUAL_HELMHOLTZ_COMPONENT(1, m, n, tau, delta);
          },
          tc / s.t, s.d / dc, 2e-7);
    }
  }
}

// Through the public routines: pressures and saturation states of the identity are those of
// R134a (check table, J. Phys. Chem. Ref. Data 23 657 (1994)) with its own gas constant.
TEST_F(EcsModel, IdentityThroughThePublicRoutines) {
  ASSERT_EQ(set_up("ecs_identity.fld").ierr, 0);
  const Composition x{1.0};
  struct Row {
    double t, d, p;
  };
  const Row single[] = {{336.7907699, 0.3757651022, 915.7213435},
                        {261.9483766, 13.05670274, 573.7841768},
                        {392.9225649, 7.70908557, 8118.552748}};
  for (const Row& row : single) {
    SCOPED_TRACE(row.t);
    double p = 0.0, dpdd = 0.0;
    PRESSURE_TDX(row.t, row.d, x.data(), p);
    DP_DRHO_TDX(row.t, row.d, x.data(), dpdd);
    // The tabled density's 10 digits are worth this much pressure.
    EXPECT_NEAR(p, row.p * kRatioOfGasConstants, 2e-9 * row.p + 5e-10 * row.d * dpdd);
    int ierr = 0;
    ErrorText herr;
    double d = 0.0;
    TPRHO(row.t, p, x.data(), row.d > 5.0 ? 1 : 2, 0, d, ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.message();
    EXPECT_NEAR(d, row.d, 1e-8 * row.d);
  }
  struct Saturation {
    double t, p, dl, dv;
  };
  const Saturation rows[] = {{251.5947866, 124.0485399, 13.35868595, 0.06237301508},
                             {312.9033766, 1009.885751, 11.24925485, 0.4874540758},
                             {363.9938683, 3300.641922, 8.117892751, 2.193859898}};
  for (const Saturation& row : rows) {
    SCOPED_TRACE(row.t);
    double p = 0.0, dl = 0.0, dv = 0.0;
    Composition xl{}, xv{};
    int ierr = 0;
    ErrorText herr;
    SATT(row.t, x.data(), 1, p, dl, dv, xl.data(), xv.data(), ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.message();
    EXPECT_NEAR(p, row.p * kRatioOfGasConstants, 2e-8 * row.p);
    EXPECT_NEAR(dl, row.dl, 2e-8 * row.dl);
    EXPECT_NEAR(dv, row.dv, 2e-8 * row.dv);
  }
}

// The scaled fluid's saturation state: equal pressures and equal Gibbs energies.
TEST_F(EcsModel, ScaledFluidSaturates) {
  ASSERT_EQ(set_up("ecs_scaled.fld").ierr, 0);
  const Composition x{1.0};
  for (double t : {280.0, 340.0, 390.0}) {
    SCOPED_TRACE(t);
    double p = 0.0, dl = 0.0, dv = 0.0;
    Composition xl{}, xv{};
    int ierr = 0;
    ErrorText herr;
    SATT(t, x.data(), 1, p, dl, dv, xl.data(), xv.data(), ierr, herr);
    ASSERT_EQ(ierr, 0) << herr.message();
    ASSERT_GT(dl, dv);
    double pl = 0.0, pv = 0.0;
    PRESSURE_TDX(t, dl, x.data(), pl);
    PRESSURE_TDX(t, dv, x.data(), pv);
    EXPECT_NEAR(pl, p, 1e-7 * p);
    EXPECT_NEAR(pv, p, 1e-7 * p);
    // g/RT less its ideal-gas part in T alone: alphar + Z - 1 + ln D.
    const auto g = [&](double d) {
      const double tau = 420.0 / t, delta = d / 4.2;
      return RESIDUAL_HELMHOLTZ_COMPONENT(1, 0, 0, tau, delta) +
             RESIDUAL_HELMHOLTZ_COMPONENT(1, 0, 1, tau, delta) + std::log(d);
    };
    EXPECT_NEAR(g(dl), g(dv), 1e-8);
  }
}

// A BWR reference fluid gives no third derivatives in tau: the third orders that need them are
// reported as no number, and the others stay exact.
TEST_F(EcsModel, BwrReferenceHasNoThirdTauDerivatives) {
  // The identity file onto the made-up BWR fluid, its shape factors left at 1.
  folder_->variant("ecs_identity.fld", "ecs_bwr_step.fld", 28, "bwr.fld");
  const std::string file = folder_->variant("ecs_bwr_step.fld", "ecs_bwr.fld", 29, "BWR");
  const setup_test::Result r = setup_test::setup({file}, "DEF");
  ASSERT_EQ(r.ierr, 0) << r.herr;
  ASSERT_EQ(eos_model_codes.eos_code[-1], "BWR");
  const double tau = kTc0 / 300.0, delta = 2.0 / kDc0;
  for (const auto& [m, n] : eos_model_test::kPairs) {
    SCOPED_TRACE(testing::Message() << "(" << m << "," << n << ")");
    const double v = RESIDUAL_HELMHOLTZ_COMPONENT(1, m, n, tau, delta);
    EXPECT_EQ(std::isnan(v), m + n == 3 && m > 0);
  }
  check_derivatives(
      [](int m, int n, double t, double d) {
        return RESIDUAL_HELMHOLTZ_COMPONENT(1, m, n, t, d);
      },
      tau, delta, 2e-7, /*highest_order=*/2);
  // The density solver checks a near-critical root with d2P/dT dD, which needs (1,2): a root
  // is still found without it.
  const Composition x{1.0};
  for (const State& s : {State{370.0, 7.0}, State{340.0, 1.2}, State{420.0, 6.0}}) {
    SCOPED_TRACE(testing::Message() << "T " << s.t << " D " << s.d);
    double p = 0.0, d = 0.0;
    PRESSURE_TDX(s.t, s.d, x.data(), p);
    int ierr = 0;
    ErrorText herr;
    TPRHO(s.t, p, x.data(), s.d > kDc0 ? 1 : 2, 0, d, ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.message();
    EXPECT_NEAR(d, s.d, 1e-8 * s.d);
  }
}

// What the reader refuses, and how SETUP reports it.
TEST_F(EcsModel, BadSectionsAreRefused) {
  struct Case {
    const char* what;
    int line;  // of ecs_scaled.fld, replaced by text
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"unknown reference model", 0, nullptr,
       "[SETECS error 103] unknown equation of state (QUI) for the reference fluid"},
      {"a fifth term", 37, "5", "[SETECS error 1] too many theta temperature terms: n =   5"},
      {"no critical density", 36, "0.0", "[SETECS error 104] critical constants must be positive"},
      {"unreadable acentric factor", 33, "x", "[SETECS error 1] unreadable value in data line  10"},
      {"unreadable term", 44, "0.05 x", "[SETECS error 1] unreadable value in data line  21"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file =
        c.line == 0 ? folder_->file("ecs_unknown_reference.fld")
                    : folder_->variant("ecs_scaled.fld", "ecs_bad.fld", c.line, c.text);
    const setup_test::Result r = setup_test::setup({file}, "DEF");
    EXPECT_EQ(r.ierr, 104);
    EXPECT_NE(r.herr.find("[SETUP error 104] Error in setup of (ECS) model for component #  1"),
              std::string::npos)
        << r.herr;
    EXPECT_NE(r.herr.find(c.message), std::string::npos) << r.herr;
  }
  // The built-in data source holds no ECS data.
  PathText href;
  ModelCode hrefeos;
  int ierr = 0;
  ErrorText herr;
  SETECS(0, 1, CasNumber("811-97-2"), href, hrefeos, ierr, herr);
  EXPECT_EQ(ierr, 101);
  EXPECT_EQ(herr.message(),
            "[SETECS error 101] illegal file specified; nread =    0; CAS no. = 811-97-2");
}

}  // namespace
}  // namespace vapron
