// Matched single-stage runs of zeotropic blends through the entry: the glides the host gets are
// dew minus bubble temperature at the cycle's pressures, and the state table keeps the cycle's
// identities against the blend's own bubble and dew points.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "cycle/api.h"
#include "cycle/records.h"
#include "properties/api.h"
#include "tests/cycle/cycle_fixtures.h"

namespace vapron {
namespace {

using cycle_test::pad;
using Comp = std::array<double, kMaxComponents>;

struct Blend {
  const char* name;
  std::vector<std::string> files;
  std::vector<double> mass_fractions;  // the blend's nominal composition
  double min_glide;                    // K, at the evaporator: a floor that shows it glides
};

// R410A 50/50, R407C 23/25/52, R454B 68.9/31.1 by mass.
const Blend kBlends[] = {
    {"R410A", {"r32.fld", "r125.fld"}, {0.5, 0.5}, 0.02},
    {"R407C", {"r32.fld", "r125.fld", "r134a.fld"}, {0.23, 0.25, 0.52}, 3.0},
    {"R454B", {"r32.fld", "r1234yf.fld"}, {0.689, 0.311}, 0.5},
};

double rel(double a, double b) {
  const double scale = std::max(std::abs(a), std::abs(b));
  return scale == 0.0 ? 0.0 : std::abs(a - b) / scale;
}

// Bubble (kph 1) or dew (kph 2) temperature of z at p.
double saturation_temperature(double p, const Comp& z, int kph) {
  double t = 0.0, dl = 0.0, dv = 0.0;
  Comp x{}, y{};
  int ierr = 0;
  ErrorText herr;
  SATP(p, z.data(), kph, t, dl, dv, x.data(), y.data(), ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.view();
  return t;
}

class BlendRun : public ::testing::TestWithParam<Blend> {
 protected:
  cycle_test::EntryCall entry{"vapron_blend"};

  void run(const Blend& b) {
    cycle_test::matched_request(entry.options, entry.inputs);
    entry.texts.label = pad(b.name, 80);
    entry.options.refrigerant_label_length = static_cast<std::int32_t>(std::string(b.name).size());
    entry.options.component_count = static_cast<std::int32_t>(b.files.size());
    for (std::size_t k = 0; k < kCycleComponents; ++k) {
      const std::string f = k < b.files.size() ? b.files[k] : "";
      entry.texts.names[k] = pad(f, 80);
      entry.texts.lengths[k] = static_cast<std::int32_t>(f.size());
      entry.inputs.mass_fraction[k] = k < b.files.size() ? b.mass_fractions[k] : 0.0;
    }
    entry.status = 1;
    entry.run();
  }
  double T(int k) const { return entry.arrays[0][slot(k)]; }
  double H(int k) const { return entry.arrays[1][slot(k)]; }  // kJ/kg
  double P(int k) const { return entry.arrays[3][slot(k)]; }
  static std::size_t slot(int k) { return static_cast<std::size_t>(k - 1); }
};

TEST_P(BlendRun, GlidesAndStatesMatchTheBlendsBubbleAndDewPoints) {
  const Blend& b = GetParam();
  run(b);
  ASSERT_EQ(entry.status, 0);
  ASSERT_EQ(cycle_arguments.final_pass, kCycleTrue);
  EXPECT_EQ(entry.log(), "");
  // The engine is still set up with the run's blend.
  ASSERT_EQ(component_selection.nc, static_cast<int>(b.files.size()));
  Comp z{};
  std::copy(cycle_arguments.mole_fractions.begin(), cycle_arguments.mole_fractions.end(),
            z.begin());
  constexpr double kTol = 1e-6;

  // No exchanger pressure drops: each exchanger's two-phase states share one pressure.
  EXPECT_LE(rel(P(5), P(6)), kTol);
  EXPECT_LE(rel(P(9), P(10)), kTol);
  // The glides are those at the cycle's condensing and evaporating pressures.
  const double condenser_glide =
      saturation_temperature(P(6), z, 2) - saturation_temperature(P(6), z, 1);
  const double evaporator_glide =
      saturation_temperature(P(10), z, 2) - saturation_temperature(P(10), z, 1);
  EXPECT_GT(evaporator_glide, b.min_glide);
  EXPECT_NEAR(entry.summary[8], condenser_glide, 1e-6);
  EXPECT_NEAR(entry.summary[9], evaporator_glide, 1e-6);
  EXPECT_NEAR(pass_flags.condenser_glide, entry.summary[8], 0.0);

  // Points 5, 6 and 10 are the blend's dew, bubble and dew points; superheat and subcooling
  // are reckoned from them.
  EXPECT_LE(rel(T(5), saturation_temperature(P(5), z, 2)), kTol);
  EXPECT_LE(rel(T(6), saturation_temperature(P(6), z, 1)), kTol);
  EXPECT_LE(rel(T(10), saturation_temperature(P(10), z, 2)), kTol);
  EXPECT_LE(rel(T(11) - saturation_temperature(P(11), z, 2), entry.inputs.evaporator_superheat),
            kTol);
  EXPECT_LE(rel(saturation_temperature(P(7), z, 1) - T(7),
                entry.inputs.subcooling_or_gas_cooler_outlet_temperature),
            kTol);
  // The evaporator inlet is two-phase and colder than the dew point by most of the glide.
  EXPECT_LT(T(9), T(10) - 0.5 * evaporator_glide);
  // The results file (the last one written is in English units) gives that glide as dew
  // point less inlet, a positive number.
  const std::string results = cycle_test::read_file(entry.dir() / "SPREAD2.txt");
  const std::size_t at = results.find(" Glide,ev = ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NEAR(std::stod(results.substr(at + 12, 14)), 1.8 * (T(10) - T(9)), 1e-5);

  // Adiabatic discharge line and throttle.
  EXPECT_LE(rel(H(4), H(3)), kTol);
  EXPECT_LE(rel(H(9), H(8)), kTol);
  // Energy balance: the condenser rejects the evaporator's duty plus the compressor's work.
  const std::array<double, 12>& perf = cycle_arguments.performance_table;
  const double m = perf[0];  // kg/s
  EXPECT_LE(rel(perf[7], m * (H(4) - H(7))), kTol) << perf[7];
  EXPECT_LE(rel(m * (H(11) - H(9)), entry.inputs.capacity_or_multiplier + entry.inputs.indoor_fan_power),
            kTol)
      << m * (H(11) - H(9));
  EXPECT_LE(rel(H(4) - H(7), (H(11) - H(9)) + (H(3) - H(2)) + (H(2) - H(11))), kTol);
}

INSTANTIATE_TEST_SUITE_P(Blends, BlendRun, ::testing::ValuesIn(kBlends),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace vapron
