// Design and rating runs through the tube correlations: the design files, a rating run that
// reproduces its design, the references the rating routines rebuild, their failures, and the
// optimisers' choices when the tubes matter.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "cycle/api.h"
#include "cycle/optimisers.h"
#include "cycle/records.h"
#include "properties/api.h"
#include "tests/cycle/cycle_fixtures.h"

namespace vapron {
namespace {

namespace fs = std::filesystem;
using cycle_test::read_file;

constexpr double kPi = 3.141592653589793;

// The matched chiller in design mode with its tubes; drops in kPa.
void design_request(CycleOptions& o, CycleInputs& i) {
  cycle_test::matched_request(o, i);
  cycle_test::design_tubes(i);
  o.run_mode = 2;
  o.drops_as_temperature = 0;
  i.evaporator_refrigerant_drop = 20.0;
  i.condenser_refrigerant_drop = 15.0;
}

void r410a(cycle_test::EntryCall& e) {
  e.texts.names[0] = cycle_test::pad("r32.fld", 80);
  e.texts.names[1] = cycle_test::pad("r125.fld", 80);
  e.texts.lengths = {7, 8, 0, 0, 0};
  e.options.component_count = 2;
  e.inputs.mass_fraction = {0.5, 0.5, 0.0, 0.0, 0.0};
}

struct Blend {
  const char* name;
  bool r410a;
};

std::vector<std::string> error_lines(const std::string& log) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < log.size()) {
    const std::size_t end = log.find('\n', start);
    const std::string line = log.substr(start, end - start);
    if (line.find("ierr = ") != std::string::npos) lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

class TubeRuns : public ::testing::Test {
 protected:
  cycle_test::EntryCall entry{"vapron_tubes"};
  void TearDown() override {
    run_abort.aborted = kCycleFalse;
    stop_request.stop_flag.store(0);
  }
  // A design run of the matched chiller that must complete without an error.
  void design(bool blend = false) {
    entry.reset();
    design_request(entry.options, entry.inputs);
    if (blend) r410a(entry);
    entry.run();
    ASSERT_EQ(entry.status, 0) << entry.log();
    ASSERT_EQ(cycle_arguments.final_pass, kCycleTrue);
    ASSERT_TRUE(error_lines(entry.log()).empty()) << entry.log();
  }
  // The rating run on the files of the design run in the same folder.
  void rate() {
    entry.options.run_mode = 3;
    entry.run();
  }
  // Design, then rating on its files at the same operating point.
  void reproduce(const Blend& b) {
    design(b.r410a);
    for (const char* file : {"DPD.dat", "DUA.dat", "CompCoeff.dat"}) {
      EXPECT_TRUE(fs::exists(entry.dir() / file)) << file;
    }
    const auto designed = entry.arrays;
    const auto table = cycle_arguments.performance_table;
    const double ua_e = hx_operation.evaporator_ua;
    const double ua_c = hx_operation.condenser_ua;
    // The design run's drops, as DPD.dat keeps them (values 7 and 8).
    const double p9 = designed[3][8], p11 = designed[3][10], p4 = designed[3][3],
                 p6 = designed[3][5];
    EXPECT_NEAR(p9 - p11, 20.0, 1e-6);
    EXPECT_NEAR(p4 - p6, 15.0, 1e-6);

    rate();
    ASSERT_EQ(entry.status, 0) << entry.log();
    EXPECT_TRUE(error_lines(entry.log()).empty()) << entry.log();
    ASSERT_EQ(cycle_arguments.final_pass, kCycleTrue);
    // The passes end when neither saturation temperature moved by 0.001 K in a sweep: the
    // state points and COPs agree to that, some 1e-5 relative.
    const char* rows[] = {"T", "h", "v", "p", "s"};
    for (std::size_t r = 0; r < 5; ++r) {
      for (std::size_t k = 0; k < 11; ++k) {
        SCOPED_TRACE(std::string(rows[r]) + std::to_string(k + 1));
        const double d = designed[r][k];
        EXPECT_NEAR(entry.arrays[r][k], d, 1e-4 * std::abs(d) + 1e-9);
      }
    }
    for (const std::size_t k : {6u, 9u, 11u}) {  // system, heating and cycle COP
      EXPECT_NEAR(cycle_arguments.performance_table[k], table[k], 1e-4 * table[k]) << k;
    }
    EXPECT_NEAR(hx_operation.evaporator_ua, ua_e, 1e-4 * ua_e);
    EXPECT_NEAR(hx_operation.condenser_ua, ua_c, 1e-4 * ua_c);
    EXPECT_NEAR(cycle_arguments.evaporator_refrigerant_drop, 20.0, 2e-3 * 20.0);
    EXPECT_NEAR(cycle_arguments.condenser_refrigerant_drop, 15.0, 2e-3 * 15.0);
  }
};

// ---- design files and the rating run that reads them ------------------------------------------

// A fresh engine estimate at the exchanger's middle: the drop of the all-liquid and
// all-vapour Blasius gradients combined at the middle quality, and the refrigerant side's
// coefficient; checks of the rating figures of the correlations' ten-point means.
struct MiddleState {
  double t, q, vl, vv, hl, hv;
  std::array<double, kMaxComponents> x{}, y{};
};
MiddleState middle(double h, double p) {
  MiddleState s{};
  REFRIGERANT_STATE_PH(h, p, cycle_arguments.mole_fractions.data(), s.t, s.q, s.x.data(),
                       s.y.data(), s.vl, s.vv, s.hl, s.hv);
  return s;
}

// The rating run's drops and conductances against estimates at the exchangers' middles.
void check_against_hand_estimates(const char* name) {
  const auto& geo = hx_geometry;
  const auto& op = hx_operation;
  const CycleArguments& a = cycle_arguments;
  const double wm = a.molar_mass;
  const auto& P = a.pressure_results;
  const auto& H = a.enthalpy_results;

  // Evaporator: Blasius all-liquid and all-vapour gradients at the middle of 9 -> 10, then
  // the separated-flow combination (1-x)^(1/3) (A + 2x (B - A)) + x^3 B.
  const double d = geo.evaporator_tube_diameter;
  const double g = a.evaporator_mass_flow / (kPi / 4.0 * d * d) / geo.evaporator_circuits;
  const double length = geo.evaporator_refrigerant_area / geo.evaporator_circuits / (kPi * d);
  const double pm = 0.5 * (P[8] + P[9]);
  const MiddleState s = middle(0.5 * (H[8] + H[9]) * wm, pm);
  double dl = 0.0, dv = 0.0, eta_l = 0.0, eta_v = 0.0, k = 0.0;
  REFRIGERANT_TRANSPORT_TP(pm / 100.0, s.t, dl, s.x.data(), eta_l, k, 1);
  REFRIGERANT_TRANSPORT_TP(pm / 100.0, s.t, dv, s.y.data(), eta_v, k, 2);
  const double ml = MIXTURE_MOLAR_MASS(s.x.data()), mv = MIXTURE_MOLAR_MASS(s.y.data());
  const double rho_l = ml / s.vl, rho_v = mv / s.vv;
  const double fa = 0.079 * std::pow(g * d / (eta_l * 1e-6), -0.25);
  const double fb = 0.079 * std::pow(g * d / (eta_v * 1e-6), -0.25);
  const double ga = 2.0 * fa * g * g / (rho_l * d), gb = 2.0 * fb * g * g / (rho_v * d);
  const double x = s.q * mv / wm;
  const double gm = std::cbrt(1.0 - x) * (ga + 2.0 * x * (gb - ga)) + x * x * x * gb;
  const double drop_estimate = geo.evaporator_dp_reference * gm * length / 1000.0;

  // Condenser: Shah at the middle quality; liquid-only Dittus-Boelter times its factor.
  const double dc = geo.condenser_tube_diameter;
  const double gc = a.refrigerant_mass_flow / (kPi / 4.0 * dc * dc) / geo.condenser_circuits;
  const double pc = 0.5 * (P[4] + P[5]);
  const MiddleState c = middle(0.5 * (H[4] + H[5]) * wm, pc);
  double cd = 0.0, c_eta = 0.0, c_k = 0.0, hh = 0.0, cv = 0.0, cp = 0.0, w = 0.0;
  REFRIGERANT_TRANSPORT_TP(pc / 100.0, c.t, cd, c.x.data(), c_eta, c_k, 1);
  REFRIGERANT_PROPERTIES_TV(5, c.t, c.vl, c.x.data(), hh, cv, cp, w);
  const double mu = c_eta * 1e-6;
  const double cp_mass = cp / MIXTURE_MOLAR_MASS(c.x.data()) * 1000.0;
  const double h_lo =
      0.023 * std::pow(gc * dc / mu, 0.8) * std::pow(cp_mass * mu / c_k, 0.4) * c_k / dc;
  const double xc = c.q * MIXTURE_MOLAR_MASS(c.y.data()) / wm;
  const double pr = pc / critical_point_data.critical_pressure;
  const double shah = std::pow(1.0 - xc, 0.8) +
                      3.8 * std::pow(xc, 0.76) * std::pow(1.0 - xc, 0.04) / std::pow(pr, 0.38);
  const double htc_c = h_lo * shah / 1000.0;
  const double ua_estimate =
      1.0 / (geo.condenser_ua_reference + 1.0 / (htc_c * geo.condenser_refrigerant_area));

  const double htc_e = 1.0 / (geo.evaporator_thermal_resistance * geo.evaporator_refrigerant_area);
  std::cout << name << ": evaporator drop " << a.evaporator_refrigerant_drop
            << " kPa (middle-state estimate " << drop_estimate << "), G " << g << " kg/(m2 s), L "
            << length << " m, x_mid " << x << ", A " << ga << " B " << gb
            << " Pa/m; condenser drop " << a.condenser_refrigerant_drop << " kPa; evaporator UA "
            << op.evaporator_ua << " kW/K (htc " << htc_e << " kW/(m2 K)); condenser UA "
            << op.condenser_ua << " kW/K (htc "
            << 1.0 / (geo.condenser_thermal_resistance * geo.condenser_refrigerant_area)
            << ", middle-state Shah " << htc_c << " kW/(m2 K), liquid-only " << h_lo / 1000.0
            << ", x " << xc << ", pr " << pr << ")\n";
  // The ten-point mean of a gradient that grows with quality lies near its middle value.
  EXPECT_NEAR(a.evaporator_refrigerant_drop / drop_estimate, 1.0, 0.3);
  EXPECT_NEAR(op.condenser_ua / ua_estimate, 1.0, 0.05);
  EXPECT_GT(htc_e, 1.0);
  EXPECT_LT(htc_e, 15.0);
}

TEST_F(TubeRuns, RatingOnTheDesignFilesReproducesTheDesignRun) {
  const Blend blends[] = {{"R134a", false}, {"R410A", true}};
  for (const Blend& b : blends) {
    SCOPED_TRACE(b.name);
    reproduce(b);
    check_against_hand_estimates(b.name);
  }
}

// ---- the rating routines at the design run's states --------------------------------------------

struct States {
  std::array<double, kCycleResultSlots> p{}, h{};  // kPa, J/mol
  double me = 0.0, mc = 0.0;
};
States solved_states() {
  States s;
  const CycleArguments& a = cycle_arguments;
  for (std::size_t i = 0; i < s.p.size(); ++i) {
    s.p[i] = a.pressure_results[i];
    s.h[i] = a.enthalpy_results[i] * a.molar_mass;
  }
  s.me = a.evaporator_mass_flow;
  s.mc = a.refrigerant_mass_flow;
  return s;
}
void rating_drop(const States& s, double& pe, double& pc) {
  const CycleArguments& a = cycle_arguments;
  RATING_TUBE_PRESSURE_DROP(a.mole_fractions.data(), a.molar_mass, s.p[4], s.p[5], s.p[8], s.p[9],
                            s.h[4], s.h[5], s.h[8], s.h[9], pe, pc, s.me, s.mc, 0, 0);
}
void rating_ua(const States& s, std::int32_t evaporator, int index) {
  const CycleArguments& a = cycle_arguments;
  RATING_UA(a.mole_fractions.data(), a.molar_mass, s.p[4], s.p[5], s.p[8], s.p[9], s.h[4], s.h[5],
            s.h[8], s.h[9], s.me, s.mc, 0, 0, evaporator, index);
}

TEST_F(TubeRuns, RepeatedRatingCallsSettleOnTheDesignDropsAndConductances) {
  design();
  // Rating values as the design run's files give them.
  const States s = solved_states();
  double pe = 0.0, pc = 0.0;
  for (int call = 1; call <= 40; ++call) rating_drop(s, pe, pc);
  // The design ratios were chosen so that the correlation gives the design drops.
  EXPECT_NEAR(pe, 20.0, 1e-6);
  EXPECT_NEAR(pc, 15.0, 1e-6);
  // One call keeps 30 % of the incoming drop.
  double pe1 = 10.0, pc1 = 5.0;
  rating_drop(s, pe1, pc1);
  EXPECT_NEAR(pe1, 0.30000001192092896 * 10.0 + 0.699999988079071 * 20.0, 1e-5);
  EXPECT_NEAR(pc1, 0.30000001192092896 * 5.0 + 0.699999988079071 * 15.0, 1e-5);

  // UA moves 75 % of the way to the design UA at the design's coefficients; pass index 1
  // refreshes the condenser too.
  const double ua_e = hx_operation.evaporator_ua, ua_c = hx_operation.condenser_ua;
  hx_operation.evaporator_ua = 2.0 * ua_e;
  hx_operation.condenser_ua = 0.0;
  rating_ua(s, kCycleTrue, 1);
  EXPECT_NEAR(hx_operation.evaporator_ua, 1.25 * ua_e, 1e-9 * ua_e);
  EXPECT_NEAR(hx_operation.condenser_ua, 0.75 * ua_c, 1e-9 * ua_c);
  rating_ua(s, kCycleTrue, 2);  // evaporator only
  EXPECT_NEAR(hx_operation.evaporator_ua, 0.25 * 1.25 * ua_e + 0.75 * ua_e, 1e-9 * ua_e);
  EXPECT_NEAR(hx_operation.condenser_ua, 0.75 * ua_c, 1e-9 * ua_c);
  rating_ua(s, kCycleFalse, 7);  // condenser only
  EXPECT_NEAR(hx_operation.condenser_ua, 0.25 * 0.75 * ua_c + 0.75 * ua_c, 1e-9 * ua_c);
  EXPECT_TRUE(error_lines(entry.log()).empty());
}

TEST_F(TubeRuns, RatingSumsAddAndTheCondenserOwesNothingToTheEvaporator) {
  design();
  const States s = solved_states();
  double pe = 0.0, pc = 0.0;
  for (int call = 1; call <= 40; ++call) rating_drop(s, pe, pc);
  // Evaporator states that are all superheated vapour: no evaporator point is two-phase.
  States vapour = s;
  vapour.h[8] = vapour.h[9] = s.h[10] + 2000.0;
  vapour.p[8] = vapour.p[9] = s.p[10];
  double pe2 = 12.0, pc2 = 9.0;
  rating_drop(vapour, pe2, pc2);
  // Each point without a correlation value stands for the incoming drop, so the drop keeps
  // its value; the condenser's mean is that of its own points.
  EXPECT_NEAR(pe2, 12.0, 1e-6);
  EXPECT_NEAR(pc2, 0.30000001192092896 * 9.0 + 0.699999988079071 * 15.0, 1e-5);
}

// The references of the design run against the gradient and Shah's coefficient written out
// again over the same points of its states.
TEST_F(TubeRuns, DesignReferencesFollowTheSeparatedFlowGradientAndShah) {
  design();
  const States s = solved_states();
  const CycleArguments& a = cycle_arguments;
  const auto& geo = hx_geometry;
  const double wm = a.molar_mass;
  const double d = geo.evaporator_tube_diameter;
  const double g = s.me / (kPi / 4.0 * d * d) / geo.evaporator_circuits;
  const double length = 2.0 / geo.evaporator_circuits / (kPi * d);  // area 2 m2
  EXPECT_NEAR(hx_operation.evaporator_mass_flux, g, 1e-6 * g);
  double sum = 0.0;
  for (int k = 0; k < 10; ++k) {
    const double p = s.p[8] - 0.1 * k * (s.p[8] - s.p[9]);
    const MiddleState m = middle(s.h[8] + 0.1 * k * (s.h[9] - s.h[8]), p);
    ASSERT_GT(m.q, 0.0);
    ASSERT_LT(m.q, 1.0);
    double eta_l = 0.0, eta_v = 0.0, tcx = 0.0, dv = 0.0;
    int ierr = 0;
    ErrorText herr;
    TRNPRP(m.t, 1.0 / m.vl, m.x.data(), eta_l, tcx, ierr, herr);
    REFRIGERANT_TRANSPORT_TP(p / 100.0, m.t, dv, m.y.data(), eta_v, tcx, 2);
    const double rho_l = MIXTURE_MOLAR_MASS(m.x.data()) / m.vl;
    const double rho_v = MIXTURE_MOLAR_MASS(m.y.data()) / m.vv;
    const double x = m.q;  // a pure fluid
    const double fa = 0.079 * std::pow(g * d / (eta_l * 1e-6), -0.25);
    const double fb = 0.079 * std::pow(g * d / (eta_v * 1e-6), -0.25);
    const double ga = 2.0 * fa * g * g / (rho_l * d), gb = 2.0 * fb * g * g / (rho_v * d);
    sum += (std::cbrt(1.0 - x) * (ga + 2.0 * x * (gb - ga)) + x * x * x * gb) * length / 1000.0;
  }
  // The program's tube length takes pi as 3.1415: 3e-5 of the drop.
  EXPECT_NEAR(geo.evaporator_dp_reference, (s.p[8] - s.p[10]) / (sum / 10.0),
              4e-5 * geo.evaporator_dp_reference);

  // Shah at 20 %, 40 %, 60 % and 80 % of the way from the bubble to the dew point.
  const double dc = geo.condenser_tube_diameter;
  const double gc = s.mc / (kPi / 4.0 * dc * dc) / geo.condenser_circuits;
  double htc = 0.0;
  for (int i = 1; i <= 4; ++i) {
    const double p = s.p[5] + 0.2 * i * (s.p[4] - s.p[5]);
    const MiddleState m = middle(s.h[5] + 0.2 * i * (s.h[4] - s.h[5]), p);
    double dl = 0.0, eta = 0.0, k = 0.0, hh = 0.0, cv = 0.0, cp = 0.0, w = 0.0;
    REFRIGERANT_TRANSPORT_TP(p / 100.0, m.t, dl, m.x.data(), eta, k, 1);
    REFRIGERANT_PROPERTIES_TV(5, m.t, m.vl, m.x.data(), hh, cv, cp, w);
    const double mu = eta * 1e-6;
    const double pr_l = cp / wm * 1000.0 * mu / k;
    const double pr = p / critical_point_data.critical_pressure;
    const double x = m.q;
    const double h_lo = 0.023 * std::pow(gc * dc / mu, 0.8) * std::pow(pr_l, 0.4) * k / dc;
    htc += 0.25 * h_lo *
           (std::pow(1.0 - x, 0.8) +
            3.8 * std::pow(x, 0.76) * std::pow(1.0 - x, 0.04) / std::pow(pr, 0.38)) /
           1000.0;
  }
  const double rc = 1.0 / (htc * 1.5);  // area 1.5 m2
  // The program stores Shah's constants in single precision.
  EXPECT_NEAR(geo.condenser_thermal_resistance, rc, 1e-6 * rc);
  EXPECT_NEAR(geo.condenser_ua_reference, 1.0 / hx_operation.condenser_ua - rc, 1e-6 * rc);
}

// ---- failures -------------------------------------------------------------------------------

TEST_F(TubeRuns, DesignRoutinesRefuseWhatTheyCannotIntegrate) {
  design();
  const States s = solved_states();
  const CycleArguments& a = cycle_arguments;
  const double* z = a.mole_fractions.data();
  const double wm = a.molar_mass;
  // Subcooled liquid at both evaporator ends (h10 = h9): no move can reach two phases.
  const double liquid = s.h[6];  // condenser outlet
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* message;
    const char* file;
  };
  const Case cases[] = {
      {"h10 = h9 in the liquid",
       [&] {
         DESIGN_TUBE_PRESSURE_DROP(z, wm, s.p[3], s.p[4], s.p[5], s.p[6], s.p[6], s.p[10], s.h[4],
                                   s.h[5], liquid, liquid, s.me, s.mc, 0, 0);
       },
       "[DESIGN_TUBE_PRESSURE_DROP error 1] the evaporator point 1", "DPD.dat"},
      {"liquid evaporator ends 1e-4 apart",
       [&] {
         DESIGN_TUBE_PRESSURE_DROP(z, wm, s.p[3], s.p[4], s.p[5], s.p[6], s.p[6], s.p[10], s.h[4],
                                   s.h[5], liquid - 1.0, liquid, s.me, s.mc, 0, 0);
       },
       "cannot be moved into the two-phase region", "DPD.dat"},
      {"no two-phase evaporator point",
       [&] {
         DESIGN_UA(z, wm, s.p[4], s.p[5], s.p[10], s.p[10], s.h[4], s.h[5], s.h[10] + 2000.0,
                   s.h[10] + 2000.0, s.me, s.mc, 0, 0);
       },
       "[DESIGN_UA error 3] the evaporator refrigerant-side coefficient", "DUA.dat"},
      {"UA above what the refrigerant side allows",
       [&] {
         hx_operation.evaporator_ua = 1.0e6;
         DESIGN_UA(z, wm, s.p[4], s.p[5], s.p[8], s.p[9], s.h[4], s.h[5], s.h[8], s.h[9], s.me,
                   s.mc, 0, 0);
       },
       "[DESIGN_UA error 6] the evaporator's 1/UA less its refrigerant-side resistance", "DUA.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(entry.dir() / c.file);
    run_abort.aborted = kCycleFalse;
    const std::string log = cycle_test::logged(c.call);
    EXPECT_NE(log.find(c.message), std::string::npos) << log;
    EXPECT_EQ(error_lines(log).size(), 1u) << log;
    EXPECT_FALSE(fs::exists(entry.dir() / c.file));
    EXPECT_EQ(run_abort.aborted, kCycleTrue);  // the run ends here
  }
}

TEST_F(TubeRuns, RatingConductanceWithoutACoefficientIsALoggedError) {
  design();
  const States s = solved_states();
  States vapour = s;
  vapour.h[8] = vapour.h[9] = s.h[10] + 2000.0;
  vapour.p[8] = vapour.p[9] = s.p[10];
  const double ua = hx_operation.evaporator_ua;
  std::string log = cycle_test::logged([&] { rating_ua(vapour, kCycleTrue, 2); });
  EXPECT_NE(log.find("[RATING_UA error 3] the evaporator refrigerant-side coefficient"),
            std::string::npos)
      << log;
  EXPECT_EQ(hx_operation.evaporator_ua, ua);
  EXPECT_EQ(run_abort.aborted, kCycleTrue);

  run_abort.aborted = kCycleFalse;
  hx_geometry.condenser_ua_reference = -1.0e3;
  const double uc = hx_operation.condenser_ua;
  log = cycle_test::logged([&] { rating_ua(s, kCycleFalse, 5); });
  EXPECT_NE(log.find("[RATING_UA error 4] the condenser UA reference"), std::string::npos) << log;
  EXPECT_EQ(hx_operation.condenser_ua, uc);
  EXPECT_EQ(run_abort.aborted, kCycleTrue);
}

TEST_F(TubeRuns, ABlendsVapourTakesItsPropertiesAtTheVapourComposition) {
  // R407C glides some 5 K: its vapour differs from its liquid.
  entry.reset();
  design_request(entry.options, entry.inputs);
  entry.texts.names[0] = cycle_test::pad("r32.fld", 80);
  entry.texts.names[1] = cycle_test::pad("r125.fld", 80);
  entry.texts.names[2] = cycle_test::pad("r134a.fld", 80);
  entry.texts.lengths = {7, 8, 9, 0, 0};
  entry.options.component_count = 3;
  entry.inputs.mass_fraction = {0.23, 0.25, 0.52, 0.0, 0.0};
  entry.run();
  ASSERT_EQ(entry.status, 0) << entry.log();
  const States s = solved_states();
  const CycleArguments& a = cycle_arguments;
  const double h = 0.5 * (s.h[8] + s.h[9]), p = 0.5 * (s.p[8] + s.p[9]);
  const double g = 300.0, q = 5.0;
  const double htc =
      EVAPORATOR_BOILING_HTC(a.mole_fractions.data(), a.molar_mass, h, h, p, p, g, q);
  // The same point assembled here: each phase's properties at its own composition.
  const MiddleState m = middle(h, p);
  auto point = [&](const std::array<double, kMaxComponents>& vapour) {
    double hh = 0.0, cv = 0.0, cp_l = 0.0, cp_v = 0.0, w = 0.0, sv = 0.0, pv = p;
    REFRIGERANT_PROPERTIES_TV(5, m.t, m.vl, m.x.data(), hh, cv, cp_l, w);
    REFRIGERANT_PROPERTIES_TP(2, m.t, pv, vapour.data(), hh, sv, cv, cp_v, w);
    double dl = 0.0, dv = 0.0, el = 0.0, ev = 0.0, kl = 0.0, kv = 0.0, sigma = 0.0;
    REFRIGERANT_TRANSPORT_TP(p / 100.0, m.t, dl, m.x.data(), el, kl, 1);
    REFRIGERANT_TRANSPORT_TP(p / 100.0, m.t, dv, vapour.data(), ev, kv, 2);
    int ierr = 0;
    ErrorText herr;
    std::array<double, kMaxComponents> xl = m.x, xv = m.y;
    SURTEN(m.t, dl, dv, xl.data(), xv.data(), sigma, ierr, herr);
    const double d = hx_geometry.evaporator_tube_diameter;
    double out = 0.0;
    FLOW_BOILING_HTC(m.q * MIXTURE_MOLAR_MASS(m.y.data()) / a.molar_mass, p, m.x.data(), m.y.data(),
                     0.7853975296020508 * d * d * g, q, m.hl, m.hv, dl, dv, el, ev, kl, kv, cp_l,
                     cp_v, sigma, out);
    return out;
  };
  const double own = point(m.y);
  const double liquid_composition = point(m.x);
  EXPECT_NEAR(htc, own, 1e-9 * own);
  // The liquid's composition for the vapour would give another coefficient.
  EXPECT_GT(std::abs(liquid_composition - own), 1e-4 * own);
}

TEST_F(TubeRuns, ADesignRunThatEndsEarlyKeepsTheCompressorFile) {
  const std::string kept = "  0.5 0 0 0\n 1\n";
  struct Case {
    const char* name;
    std::function<void(cycle_test::EntryCall&)> spoil;
  };
  const Case cases[] = {
      {"fluid file missing",
       [](cycle_test::EntryCall& e) {
         e.texts.names[0] = cycle_test::pad("nosuch.fld", 80);
         e.texts.lengths[0] = 10;
       }},
      {"refused input", [](cycle_test::EntryCall& e) { e.inputs.evaporator_circuits = 0.0; }},
      {"design UA the tubes cannot carry",
       [](cycle_test::EntryCall& e) { e.inputs.evaporator_ua_or_lmtd = 0.2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    entry.reset();
    design_request(entry.options, entry.inputs);
    c.spoil(entry);
    std::ofstream(entry.dir() / "CompCoeff.dat") << kept;
    entry.run();
    EXPECT_FALSE(error_lines(entry.log()).empty());
    EXPECT_EQ(read_file(entry.dir() / "CompCoeff.dat"), kept);
    TearDown();
  }
}

// ---- optimisers on a rating run ------------------------------------------------------------

struct PassFigure {
  double evaporator_circuits, condenser_circuits, evaporator_diameter, condenser_diameter,
      objective;
};

TEST_F(TubeRuns, OptimisersOfARatingRunChooseTheBestPassTheyRan) {
  struct Search {
    const char* name;
    std::int32_t target;  // 1 circuits, 2 diameters
  };
  for (const Search search : {Search{"circuits", 1}, Search{"diameters", 2}}) {
    SCOPED_TRACE(search.name);
    design();
    // A plain rating run sets the run's records up; the searches then run over them.
    rate();
    ASSERT_EQ(entry.status, 0) << entry.log();
    auto& map = compressor_map_data;
    map.optimise_evaporator_circuits = search.target == 1 ? kCycleTrue : kCycleFalse;
    map.optimise_condenser_circuits = search.target == 1 ? kCycleTrue : kCycleFalse;
    map.optimise_tube_diameters = search.target == 2 ? kCycleTrue : kCycleFalse;
    std::vector<PassFigure> passes;
    const auto recorded = [&](CycleArguments& args) {
      SOLUTION_PASS(args);
      const auto& g = hx_geometry;
      passes.push_back({g.evaporator_circuits, g.condenser_circuits, g.evaporator_tube_diameter,
                        g.condenser_tube_diameter, args.performance_objective});
    };
    CycleArguments& args = cycle_arguments;
    args.final_pass = kCycleFalse;

    if (search.target == 1) {
      optimise_circuit_counts(args, recorded);
    } else {
      optimise_tube_diameters(args, recorded);
    }
    ASSERT_GE(passes.size(), 4u);
    EXPECT_EQ(run_abort.aborted, kCycleFalse);
    std::cout << search.name << " search of the rating run:\n";
    for (const PassFigure& f : passes) {
      std::cout << "  evaporator " << f.evaporator_circuits << " circuits, "
                << f.evaporator_diameter << " m; condenser " << f.condenser_circuits
                << " circuits, " << f.condenser_diameter << " m: COP " << f.objective << "\n";
    }
    const auto& g = hx_geometry;
    // Within the passes of the varied quantity, the chosen value had the best objective.
    const auto best_of = [&](auto varied, double chosen, std::size_t from, std::size_t to) {
      double best = -1.0, at = 0.0;
      for (std::size_t i = from; i < to; ++i) {
        if (passes[i].objective > best + 1e-6) {
          best = passes[i].objective;
          at = varied(passes[i]);
        }
      }
      EXPECT_NEAR(chosen, at, 1e-12 * at);
      return best;
    };
    // The evaporator passes come first (its loop varies only its own value).
    std::size_t split = 1;
    const auto evaporator_value = [&](const PassFigure& f) {
      return search.target == 1 ? f.evaporator_circuits : f.evaporator_diameter;
    };
    const auto condenser_value = [&](const PassFigure& f) {
      return search.target == 1 ? f.condenser_circuits : f.condenser_diameter;
    };
    while (split < passes.size() && condenser_value(passes[split]) == condenser_value(passes[0])) {
      ++split;
    }
    best_of(evaporator_value,
            search.target == 1 ? g.evaporator_circuits : g.evaporator_tube_diameter, 0, split);
    const std::size_t end = search.target == 1 ? passes.size() - 1 : passes.size();
    best_of(condenser_value, search.target == 1 ? g.condenser_circuits : g.condenser_tube_diameter,
            split - 1, end);
  }
}

}  // namespace
}  // namespace vapron
