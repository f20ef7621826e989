// The entry's refusals of the host's inputs: every kind of refused field in two unit systems or
// more, the option codes, the fields that a run does not use, and the nonsense requests that
// once ran for seconds. A refused run logs one line, keeps status 0 and writes no report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "cycle/api.h"
#include "cycle/records.h"
#include "tests/cycle/cycle_fixtures.h"

namespace vapron {
namespace {

namespace fs = std::filesystem;

// Runs the complete cycle entry on requests with a spoiled field and checks that it refuses them
// with the right code and text before any pass. A base request in SI with kelvin is converted to
// the unit system of the case, then the case changes it in its own units, and the entry runs in a
// folder where its log and files can be examined. Outcomes are read from the status, the log, the
// output arrays and the shared cycle_arguments record, so these are preset before each run.
// Further tests cover junk in unused fields, which must be accepted, and requests that must end
// after a limited number of searches.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kIce = 273.15;  // K
// Fill value for the output arrays. It is exact in binary, so a plain comparison tells whether an
// element was written.
constexpr double kUntouched = 7.25;

// The numbers are the option codes themselves; convert stores them straight into unit_system. Both
// SI systems use kPa and differ only in the temperature scale.
enum Units : std::int32_t { kIp = 0, kSiC = 1, kSiK = 2 };
enum class Base { r134a, co2, economizer };

// The requests below are written in SI with kelvin and converted to the unit system of a case
// with the published factors: 1.8 F per K, 6.894757 kPa per psi.
double temperature_in(Units u, double k) {
  if (u == kSiK) return k;
  // Example: 280.15 K is 7 C and 7 * 1.8 + 32 = 44.6 F.
  return u == kSiC ? k - kIce : (k - kIce) * 1.8 + 32.0;
}
// A difference has no offset: 5 K is 9 F, whereas temperature_in would shift it by the zero point
// of the scale.
double difference_in(Units u, double k) { return u == kIp ? k * 1.8 : k; }
// Example: 400 kPa is 58.02 psi.
double pressure_in(Units u, double kpa) { return u == kIp ? kpa / 6.894757 : kpa; }

// Rewrites the request in place, so it must run exactly once per request and before the case makes
// its change.
void convert(Units u, CycleOptions& o, CycleInputs& i) {
  o.unit_system = u;
  // Bases 1 to 3 describe a condenser, 4 and 5 a gas cooler. Three fields change their meaning
  // with this choice, and so the way they convert.
  const bool condenser = o.condenser_temperature_basis <= 3;
  for (double* t : {&i.evaporating_temperature, &i.evaporator_htf_inlet_temperature,
                    &i.evaporator_htf_outlet_temperature, &i.condenser_htf_inlet_temperature,
                    &i.condenser_htf_outlet_temperature}) {
    *t = temperature_in(u, *t);
  }
  // The two exchanger fields are treated as LMTDs here. A case that imposes a UA instead has to
  // write it afterwards in its own units.
  for (double* d : {&i.evaporator_superheat, &i.suction_line_drop, &i.evaporator_ua_or_lmtd,
                    &i.condenser_ua_or_lmtd}) {
    *d = difference_in(u, *d);
  }
  for (double* p : {&i.evaporator_refrigerant_drop, &i.condenser_refrigerant_drop,
                    &i.intermediate_pressure_1, &i.intermediate_pressure_2}) {
    *p = pressure_in(u, *p);
  }
  if (condenser) {
    // With a condenser these are a temperature, a subcooling and a drop in saturation temperature,
    // so only the first one takes the offset.
    i.condensing_temperature = temperature_in(u, i.condensing_temperature);
    i.subcooling_or_gas_cooler_outlet_temperature =
        difference_in(u, i.subcooling_or_gas_cooler_outlet_temperature);
    i.discharge_line_drop = difference_in(u, i.discharge_line_drop);
  } else {
    // With a gas cooler the same fields hold a pressure, an outlet temperature and a pressure
    // drop: 9000 kPa becomes 1305.3 psi and 308.15 K becomes 95 F.
    i.condensing_temperature = pressure_in(u, i.condensing_temperature);
    i.subcooling_or_gas_cooler_outlet_temperature =
        temperature_in(u, i.subcooling_or_gas_cooler_outlet_temperature);
    i.discharge_line_drop = pressure_in(u, i.discharge_line_drop);
  }
}

// The CO2 example: gas-cooler pressure searched, evaporator fluid 278.15 K -> 273.15 K.
void co2_request(CycleOptions& o, CycleInputs& i) {
  // Starts from the chiller request and overrides what differs, so this call has to come first.
  // Fields not named below keep the chiller's values.
  cycle_test::matched_request(o, i);
  // A basis above 3 also makes convert treat the next fields as gas-cooler quantities.
  o.condenser_temperature_basis = 5;
  i.evaporator_superheat = 5.0;
  i.condensing_temperature = 9000.0;  // kPa
  i.subcooling_or_gas_cooler_outlet_temperature = 308.15;
  i.discharge_line_drop = 50.0;  // kPa
  i.evaporator_htf_inlet_temperature = 278.15;
  i.evaporator_htf_outlet_temperature = 273.15;
  i.evaporator_ua_or_lmtd = 5.0;
  i.condenser_htf_inlet_temperature = 301.15;
  i.condenser_htf_outlet_temperature = 311.15;
}

// The R134a chiller with one flash tank at a given 400 kPa.
void economizer_request(CycleOptions& o, CycleInputs& i) {
  cycle_test::matched_request(o, i);
  // Brings the first intermediate pressure and the stage efficiencies into use. Values for the
  // third and fourth stages are not set here; the case with a second tank adds its own.
  o.economizer_stages = 2;
  i.intermediate_pressure_1 = 400.0;
  i.stage_isentropic_efficiency_1 = 0.7;
  i.stage_isentropic_efficiency_2 = 0.7;
  i.stage_volumetric_efficiency_1 = 0.9;
  i.stage_motor_efficiency_1 = 0.9;
}

using Change = std::function<void(CycleOptions&, CycleInputs&)>;

// One refusal: how to build the request, and the code and start of the text expected in the log.
// The message may break off inside a number, which avoids fixing its last digits.
struct Case {
  const char* name;
  Units units;
  Base base;
  Change change;  // in the case's units
  int error;
  std::string message;  // the logged text begins with it
};

// Fixture that owns the entry call and its folder. A test reuses them for many cases, so run
// restores the starting conditions each time.
class InputChecks : public ::testing::Test {
 protected:
  cycle_test::EntryCall entry{"vapron_checks"};

  // The request of a case, changed, run in a folder of its own.
  void run(Units u, Base base, const Change& change) {
    entry.reset();
    if (base == Base::co2) entry.texts.set_fluid("co2.fld");
    CycleOptions& o = entry.options;
    CycleInputs& i = entry.inputs;
    if (base == Base::co2) {
      co2_request(o, i);
    } else if (base == Base::economizer) {
      economizer_request(o, i);
    } else {
      cycle_test::matched_request(o, i);
    }
    // Conversion comes before the change, so a case's numbers reach the entry as written: -280 in
    // a Celsius case stays -280.
    convert(u, o, i);
    change(o, i);
    // Listed after the change, because a change may itself put design files into the folder, and
    // those must not count as output of the run.
    before_ = names();
    for (auto& a : entry.arrays) a.fill(kUntouched);
    // Cleared so that a true value afterwards can only come from this run. The status starts at 1
    // for the same reason, as a refusal has to bring it to 0.
    cycle_arguments.final_pass = kCycleFalse;
    entry.status = 1;
    entry.run();
  }
  std::vector<std::string> log_lines() const {
    std::istringstream in(entry.log());
    std::vector<std::string> lines;
    // An empty log gives no lines, and the line end after the last message does not add an empty
    // one.
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    // The directory is listed in no particular order, so callers look names up instead of
    // comparing positions.
    for (const auto& e : fs::directory_iterator(entry.dir())) {
      found.push_back(e.path().filename().string());
    }
    return found;
  }
  // The files besides the log that the run added to its folder.
  std::string files_written() const {
    // Compares names only. The result is empty when nothing was added; otherwise it lists the new
    // files, so a failed check shows them.
    std::string added;
    for (const std::string& name : names()) {
      if (name != "KVLOG.TXT" && std::find(before_.begin(), before_.end(), name) == before_.end()) {
        added += name + " ";
      }
    }
    return added;
  }
  // Folder contents just before the entry ran; set by run and read by files_written.
  std::vector<std::string> before_;
  bool arrays_untouched() const {
    for (const auto& a : entry.arrays) {
      for (double v : a) {
        // A NaN written by the run counts as a change too, since it is unequal to any number.
        if (v != kUntouched) return false;
      }
    }
    return true;
  }
  // The full contract of a refusal: status 0, one log line with the code in both places, no
  // report, arrays unwritten and the final pass not reached.
  void expect_refused(const Case& c) {
    SCOPED_TRACE(c.name);
    run(c.units, c.base, c.change);
    EXPECT_EQ(entry.status, 0);
    const std::vector<std::string> lines = log_lines();
    // A failure here leaves only this helper, so the remaining cases of the caller's loop still
    // run. It also protects the access to the first line below.
    ASSERT_EQ(lines.size(), 1u) << entry.log();
    const std::string head = " ierr = " + std::to_string(c.error) + " [VAPRONTX_V1 error " +
                             std::to_string(c.error) + "] ";
    // Compares only as much of the line as the case specifies.
    EXPECT_EQ(lines[0].substr(0, head.size() + c.message.size()), head + c.message) << lines[0];
    // The expected text is often cut short, so the full stop at the end shows that the message was
    // logged whole.
    EXPECT_EQ(lines[0].back(), '.') << lines[0];
    EXPECT_EQ(files_written(), "");
    EXPECT_TRUE(arrays_untouched());
    EXPECT_NE(cycle_arguments.final_pass, kCycleTrue);
  }
};

// Each kind of number the runs use, in at least two unit systems; the value as given and, where
// the unit system converts it, in SI with kelvin.
TEST_F(InputChecks, NumbersOutsideTheirMeaningAreRefusedBeforeAnyPass) {
  const Case cases[] = {
      // Temperatures above 0 K, after conversion.
      {"fluid inlet below 0 K in C", kSiC, Base::r134a,
       [](CycleOptions&, CycleInputs& i) {
         // -280 + 273.15 = -6.85 K. The outlet moves as well, so the pair keeps its cooling order
         // and the limit at 0 K is what refuses the inlet.
         i.evaporator_htf_inlet_temperature = -280.0;
         i.evaporator_htf_outlet_temperature = -285.0;
       },
       8, "evaporator_htf_inlet_temperature = -280 (-6.85"},
      {"fluid inlet below 0 K in F", kIp, Base::r134a,
       [](CycleOptions&, CycleInputs& i) {
         // (-470 - 32) / 1.8 + 273.15 = -5.7389 K, so the check has to follow the conversion.
         i.evaporator_htf_inlet_temperature = -470.0;
         i.evaporator_htf_outlet_temperature = -480.0;
       },
       8, "evaporator_htf_inlet_temperature = -470 (-5.7388"},
      {"gas-cooler outlet below 0 K in C", kSiC, Base::co2,
       [](CycleOptions&, CycleInputs& i) {
         // In the CO2 request this field is an outlet temperature and takes the offset: -300 C is
         // -26.85 K. For the chiller it is a subcooling and is refused with code 9 instead.
         i.subcooling_or_gas_cooler_outlet_temperature = -300.0;
       },
       8, "subcooling_or_gas_cooler_outlet_temperature = -300 (-26.85"},
      {"gas-cooler outlet below 0 K in K", kSiK, Base::co2,
       [](CycleOptions&, CycleInputs& i) { i.subcooling_or_gas_cooler_outlet_temperature = -5.0; },
       8, "subcooling_or_gas_cooler_outlet_temperature = -5 K, allowed above 0 K"},
      // The fluid temperatures in the order of their exchanger.
      {"evaporator fluid warmed, C", kSiC, Base::r134a,
       [](CycleOptions&, CycleInputs& i) {
         // The evaporator cools its fluid, so the outlet must be below the inlet; 7 C is the
         // 280.15 K that closes the allowed range.
         i.evaporator_htf_inlet_temperature = 7.0;
         i.evaporator_htf_outlet_temperature = 12.0;
       },
       8, "evaporator_htf_outlet_temperature = 12 (285.15 K), allowed (0, 280.15) K"},
      {"condenser fluid cooled, F", kIp, Base::r134a,
       [](CycleOptions&, CycleInputs& i) {
         // The condenser warms its fluid, so the order is reversed: the inlet of 95 F is 308.15 K
         // and the outlet must exceed it, but 86 F is 303.15 K.
         i.condenser_htf_inlet_temperature = 95.0;
         i.condenser_htf_outlet_temperature = 86.0;
       },
       8, "condenser_htf_outlet_temperature = 86 (303.15 K), allowed above 308.15 K"},
      // Start temperatures that saturation reaches: R134a Tc = 374.21 K.
      {"evaporator fluid too warm to evaporate below, K", kSiK, Base::r134a,
       [](CycleOptions&, CycleInputs& i) {
         // The limit applies to the outlet and lies 20 K above the critical temperature, 374.21 +
         // 20 = 394.21 K, so 395 K is just outside. The lower end is the triple point of R134a.
         i.evaporator_htf_inlet_temperature = 400.0;
         i.evaporator_htf_outlet_temperature = 395.0;
       },
       8, "evaporator_htf_outlet_temperature = 395 K, allowed (169.85, 394.21"},
      {"condenser fluid above the critical temperature, F", kIp, Base::r134a,
       [](CycleOptions&, CycleInputs& i) {
         // 230 F is 110 C or 383.15 K. Here the critical temperature itself is the limit, without
         // a margin.
         i.condenser_htf_inlet_temperature = 230.0;
         i.condenser_htf_outlet_temperature = 240.0;
       },
       8, "condenser_htf_inlet_temperature = 230 (383.15 K), allowed (0, 374.21"},
      // Temperature differences: at least 0, finite, and keeping every state in range.
      {"negative superheat, K", kSiK, Base::r134a,
       [](CycleOptions&, CycleInputs& i) { i.evaporator_superheat = -5.0; }, 9,
       "evaporator_superheat = -5 K, allowed from 0 K."},
      {"negative superheat, F", kIp, Base::r134a,
       [](CycleOptions&, CycleInputs& i) { i.evaporator_superheat = -9.0; }, 9,
       "evaporator_superheat = -9 (-5"},
      {"superheat not a number", kSiC, Base::r134a,
       [](CycleOptions&, CycleInputs& i) { i.evaporator_superheat = kNan; }, 9,
       "evaporator_superheat = NaN K"},
      {"negative subcooling, C", kSiC, Base::r134a,
       [](CycleOptions&, CycleInputs& i) { i.subcooling_or_gas_cooler_outlet_temperature = -3.0; },
       9, "subcooling_or_gas_cooler_outlet_temperature = -3 K"},
      {"subcooling of 1e20, F (point 7 below 0 K)", kIp, Base::r134a,
       [](CycleOptions&, CycleInputs& i) { i.subcooling_or_gas_cooler_outlet_temperature = 1e20; },
       9, "subcooling_or_gas_cooler_outlet_temperature = 0.1E+21 (0.5555556E+20 K), allowed [0, "},
      {"suction drop of 1e20, K (suction at 0 kPa)", kSiK, Base::r134a,
       [](CycleOptions&, CycleInputs& i) { i.suction_line_drop = 1e20; }, 9,
       "suction_line_drop = 0.1E+21 K, allowed [0, 115.3) K"},
      {"suction drop of 1e20, F", kIp, Base::r134a,
       [](CycleOptions&, CycleInputs& i) { i.suction_line_drop = 1e20; }, 9,
       "suction_line_drop = 0.1E+21 (0.5555556E+20 K)"},
      {"negative discharge drop, K (discharge below suction)", kSiK, Base::r134a,
       [](CycleOptions&, CycleInputs& i) { i.discharge_line_drop = -20.0; }, 9,
       "discharge_line_drop = -20 K, allowed from 0 K."},
      {"negative discharge drop, F", kIp, Base::r134a,
       [](CycleOptions&, CycleInputs& i) { i.discharge_line_drop = -36.0; }, 9,
       "discharge_line_drop = -36 (-20 K)"},
      {"temperature drop in the evaporator beyond its span, C", kSiC, Base::r134a,
       [](CycleOptions& o, CycleInputs& i) {
         // With this option the refrigerant drop is a temperature difference, so the refusal has
         // code 9 and kelvin. The pressure-drop cases below use the same field and get code 11 and
         // kPa.
         o.drops_as_temperature = 1;
         i.evaporator_refrigerant_drop = 300.0;
       },
       9, "evaporator_refrigerant_drop = 300 K, allowed [0, 230.6) K"},
      // Pressure drops: at least 0, below the pressure they reduce.
      {"negative evaporator drop, K", kSiK, Base::r134a,
       [](CycleOptions&, CycleInputs& i) { i.evaporator_refrigerant_drop = -10.0; }, 11,
       "evaporator_refrigerant_drop = -10 kPa, allowed from 0 kPa."},
      {"evaporator drop of 1e20 psi", kIp, Base::r134a,
       [](CycleOptions&, CycleInputs& i) { i.evaporator_refrigerant_drop = 1e20; }, 11,
       "evaporator_refrigerant_drop = 0.1E+21 (0.689475E+21 kPa), allowed [0, "},
      {"condenser drop of 1e6 kPa, C", kSiC, Base::r134a,
       [](CycleOptions&, CycleInputs& i) { i.condenser_refrigerant_drop = 1e6; }, 11,
       "condenser_refrigerant_drop = 1000000 kPa, allowed [0, 8118."},
      {"negative gas-cooler discharge drop, psi", kIp, Base::co2,
       [](CycleOptions&, CycleInputs& i) { i.discharge_line_drop = -50.0; }, 11,
       "discharge_line_drop = -50 (-344.7"},
      {"gas-cooler discharge drop of 1e20 kPa", kSiK, Base::co2,
       [](CycleOptions&, CycleInputs& i) { i.discharge_line_drop = 1e20; }, 11,
       "discharge_line_drop = 0.1E+21 kPa, allowed [0, "},
      // Efficiencies in (0, 1], the llsl effectiveness in [0, 1].
      {"volumetric efficiency -1, K", kSiK, Base::r134a,
       [](CycleOptions&, CycleInputs& i) { i.compressor_volumetric_efficiency = -1.0; }, 2,
       "compressor_volumetric_efficiency = -1, allowed (0, 1]."},
      {"volumetric efficiency -1, F", kIp, Base::r134a,
       [](CycleOptions&, CycleInputs& i) { i.compressor_volumetric_efficiency = -1.0; }, 2,
       "compressor_volumetric_efficiency = -1, allowed (0, 1]."},
      {"motor efficiency 0, C", kSiC, Base::r134a,
       [](CycleOptions&, CycleInputs& i) { i.motor_efficiency = 0.0; }, 2,
       "motor_efficiency = 0, allowed (0, 1]."},
      {"llsl effectiveness 2, K", kSiK, Base::r134a,
       [](CycleOptions&, CycleInputs& i) { i.llsl_effectiveness = 2.0; }, 2,
       "llsl_effectiveness = 2, allowed [0, 1]."},
      {"second-stage efficiency above 1, F", kIp, Base::economizer,
       [](CycleOptions&, CycleInputs& i) { i.stage_isentropic_efficiency_2 = 1.5; }, 2,
       "stage_isentropic_efficiency_2 = 1.5, allowed (0, 1]."},
      // Powers from 0 to a gigawatt; the capacity above 0.
      {"fan power 1e308, K (Infinity in the reports)", kSiK, Base::r134a,
       [](CycleOptions&, CycleInputs& i) { i.outdoor_fan_power = 1e308; }, 1,
       "outdoor_fan_power = 0.1E+309 kW, allowed [0, 1000000] kW."},
      {"fan power 1e308, F", kIp, Base::r134a,
       [](CycleOptions&, CycleInputs& i) { i.indoor_fan_power = 1e308; }, 1,
       "indoor_fan_power = 0.1E+309 kW"},
      {"negative controls power, C", kSiC, Base::r134a,
       [](CycleOptions&, CycleInputs& i) { i.controls_power = -1.0; }, 1,
       "controls_power = -1 kW"},
      {"zero capacity, K", kSiK, Base::r134a,
       [](CycleOptions&, CycleInputs& i) { i.capacity_or_multiplier = 0.0; }, 1,
       "capacity_or_multiplier = 0 kW, allowed (0, 1000000] kW."},
      // UA and LMTD: above 0 with a sane lower bound, and the LMTD below the evaporator's span.
      {"LMTD of 5e-324, K", kSiK, Base::r134a,
       [](CycleOptions&, CycleInputs& i) { i.evaporator_ua_or_lmtd = 5e-324; }, 12,
       "evaporator_ua_or_lmtd = 0.4940656E-323 K, allowed from 0.1 K"},
      {"negative LMTD, F", kIp, Base::r134a,
       [](CycleOptions&, CycleInputs& i) { i.condenser_ua_or_lmtd = -5.0; }, 12,
       "condenser_ua_or_lmtd = -5 (-2.777778 K)"},
      {"LMTD beyond the evaporator's span, C", kSiC, Base::r134a,
       [](CycleOptions&, CycleInputs& i) { i.evaporator_ua_or_lmtd = 1e6; }, 12,
       "evaporator_ua_or_lmtd = 1000000 K, allowed [0.1, 115.3) K"},
      {"zero UA, K", kSiK, Base::r134a,
       [](CycleOptions& o, CycleInputs& i) {
         // Turns the exchanger fields from LMTDs into UAs, so the same field is now judged in kW/K
         // with another range.
         o.hx_imposed_quantity = 1;
         i.evaporator_ua_or_lmtd = 0.0;
       },
       12, "evaporator_ua_or_lmtd = 0 kW/K, allowed [0.1E-05, 1000000] kW/K."},
      {"UA whose LMTD at the load is below 0.1 K, F", kIp, Base::r134a,
       [](CycleOptions& o, CycleInputs& i) {
         // 1000 kBtu/(h F) is 527.5 kW/K, and 10 kW over that leaves an LMTD of 0.019 K. The
         // number alone is inside the plain UA range; only together with the load does it become
         // too large.
         o.hx_imposed_quantity = 1;
         i.evaporator_ua_or_lmtd = 1000.0;  // kBtu/(h F): 527.5 kW/K for 10 kW
         // The condenser field was converted as an LMTD, so it gets a usable UA here and the
         // evaporator's value is the one refused.
         i.condenser_ua_or_lmtd = 3.0;
       },
       12, "evaporator_ua_or_lmtd = 1000 (527.5279 kW/K), allowed ("},
      // Pressures above 0 and inside the refrigerant's range.
      {"negative gas-cooler pressure, K", kSiK, Base::co2,
       [](CycleOptions& o, CycleInputs& i) {
         // Basis 4 takes the pressure as given. Under basis 5 it is searched and the same field
         // may even hold NaN, as a later test shows.
         o.condenser_temperature_basis = 4;
         i.condensing_temperature = -9000.0;
       },
       10, "condensing_temperature = -9000 kPa, allowed above 0 kPa."},
      {"gas-cooler pressure beyond the equation of state, psi", kIp, Base::co2,
       [](CycleOptions& o, CycleInputs& i) {
         // A positive, finite pressure can still be too high: 1e9 psi is 6.895e9 kPa against a
         // limit of 800000 kPa.
         o.condenser_temperature_basis = 4;
         i.condensing_temperature = 1e9;
       },
       10, "condensing_temperature = 0.1E+10 (0.6895E+10 kPa), allowed (0, 800000] kPa"},
      {"negative flash-tank pressure, K", kSiK, Base::economizer,
       [](CycleOptions&, CycleInputs& i) { i.intermediate_pressure_1 = -500.0; }, 10,
       "intermediate_pressure_1 = -500 kPa, allowed above 0 kPa."},
      {"flash-tank pressure above the critical one, psi", kIp, Base::economizer,
       [](CycleOptions&, CycleInputs& i) { i.intermediate_pressure_1 = 1000.0; }, 10,
       "intermediate_pressure_1 = 6895 kPa, allowed (0, 4059."},
      {"second tank above the first, C", kSiC, Base::economizer,
       [](CycleOptions& o, CycleInputs& i) {
         o.two_tank_pressure_search = 1;
         // The first tank is at 400 kPa and the second must lie below it, which is why 400 appears
         // as the open upper end.
         i.intermediate_pressure_2 = 900.0;
         // Allowed values for the stages that the second tank adds, so that only its pressure is
         // left to refuse.
         i.stage_isentropic_efficiency_3 = 0.7;
         i.stage_isentropic_efficiency_4 = 0.7;
         i.stage_volumetric_efficiency_3 = 0.9;
         i.stage_motor_efficiency_3 = 0.9;
       },
       10, "intermediate_pressure_2 = 900 kPa, allowed [2, 400) kPa"},
      {"second tank from 1 to 2 kPa, K", kSiK, Base::economizer,
       [](CycleOptions&, CycleInputs& i) { i.intermediate_pressure_2 = 1.5; }, 6,
       "intermediate_pressure_2 = 1.5 kPa, allowed from 2 or [0, 1) kPa"},
      // Areas, diameters and circuits where the run divides by them; a design run's tube
      // correlations need every one of them.
      {"infinite tube diameter of a design run, K", kSiK, Base::r134a,
       [](CycleOptions& o, CycleInputs& i) {
         // A design run reads the tube data. The helper fills in a usable set first and the case
         // then spoils one value; in the other order the helper could overwrite it.
         o.run_mode = 2;
         cycle_test::design_tubes(i);
         // Infinity passes a test for being above 0, so it takes the upper limit of 1 m to refuse
         // it.
         i.condenser_tube_diameter = kInf;
       },
       13, "condenser_tube_diameter = Infinity m, allowed [0.1E-03, 1] m"},
      {"tube diameter that underflows its square, in", kIp, Base::r134a,
       [](CycleOptions& o, CycleInputs& i) {
         o.run_mode = 2;
         cycle_test::design_tubes(i);
         // Positive, but its square in metres is about 6.5e-404, below the smallest double, and
         // would become 0 in a divisor. The lower limit of 0.1 mm prevents that.
         i.evaporator_tube_diameter = 1e-200;
       },
       13, "evaporator_tube_diameter = 0.1E-199 (0.254E-201 m)"},
      {"negative circuit count of a design run, C", kSiC, Base::r134a,
       [](CycleOptions& o, CycleInputs& i) {
         o.run_mode = 2;
         cycle_test::design_tubes(i);
         i.evaporator_circuits = -1.0;
       },
       13, "evaporator_circuits = -1, allowed [1, 1000000]."},
      {"design run without tubes, K", kSiK, Base::r134a,
       [](CycleOptions& o, CycleInputs&) { o.run_mode = 2; }, 13,
       "evaporator_area_a = 0 m2, allowed [0.1E-03, 1000000] m2."},
      {"design run without condenser circuits, K", kSiK, Base::r134a,
       [](CycleOptions& o, CycleInputs& i) {
         o.run_mode = 2;
         cycle_test::design_tubes(i);
         i.condenser_circuits = 0.0;
       },
       13, "condenser_circuits = 0, allowed [1, 1000000]."},
      {"circuit count that the optimiser cannot vary, K", kSiK, Base::r134a,
       [](CycleOptions& o, CycleInputs& i) {
         // No design run is requested here: optimising is enough to make the circuit count matter.
         o.optimise = 1;
         o.optimise_target = 1;
         i.condenser_circuits = 0.0;
       },
       13, "condenser_circuits = 0, allowed [1, 1000000]."},
      // A mixture's mass fractions and a map's numbers.
      {"mass fractions adding up to 1.5", kSiK, Base::r134a,
       [](CycleOptions& o, CycleInputs& i) {
         // Each fraction alone lies between 0 and 1; it is the sum 0.7 + 0.8 = 1.5 that is
         // refused.
         o.component_count = 2;
         i.mass_fraction = {0.7, 0.8, 0.0, 0.0, 0.0};
       },
       14, "the mass fractions add up to 1.5, not 1."},
      {"compressor map coefficient not a number", kSiC, Base::r134a,
       [](CycleOptions& o, CycleInputs& i) {
         // The three map options are set to allowed codes, so the run gets as far as the
         // coefficients. Index 3 is reported as [4] because the message counts from 1.
         o.compressor_input_mode = 2;
         o.compressor_map_type = 1;
         o.capacity_selector = 1;
         i.power_map_coefficient[3] = kNan;
       },
       3, "power_map_coefficient[4] = NaN is not a finite number."},
  };
  for (const Case& c : cases) expect_refused(c);
}

// Every option code that the run branches on, outside its set.
TEST_F(InputChecks, OptionCodesOutsideTheirSetsAreRefused) {
  // One option outside its set. The field text carries name and value together and serves both as
  // the trace label and as the start of the expected message.
  struct Option {
    const char* field;
    Base base;
    Change change;
    const char* allowed;
  };
  const Option options[] = {
      {"unit_system = 99", Base::r134a, [](CycleOptions& o, CycleInputs&) { o.unit_system = 99; },
       "0, 1, 2"},
      {"run_mode = 99", Base::r134a, [](CycleOptions& o, CycleInputs&) { o.run_mode = 99; },
       "1, 2, 3"},
      {"run_mode = 0", Base::r134a, [](CycleOptions& o, CycleInputs&) { o.run_mode = 0; },
       "1, 2, 3"},
      {"condenser_temperature_basis = 0", Base::r134a,
       [](CycleOptions& o, CycleInputs&) { o.condenser_temperature_basis = 0; }, "1, 2, 3, 4, 5"},
      {"condenser_temperature_basis = 6", Base::co2,
       [](CycleOptions& o, CycleInputs&) { o.condenser_temperature_basis = 6; }, "1, 2, 3, 4, 5"},
      {"compressor_input_mode = 3", Base::r134a,
       [](CycleOptions& o, CycleInputs&) { o.compressor_input_mode = 3; }, "1, 2"},
      {"economizer_stages = 7", Base::r134a,
       [](CycleOptions& o, CycleInputs&) { o.economizer_stages = 7; }, "0, 1, 2, 3"},
      {"compressor_map_type = 4", Base::r134a,
       [](CycleOptions& o, CycleInputs&) {
         // The map options matter only when the compressor is given by a map, so this case and the
         // next two select that mode first and give the earlier map options allowed codes.
         o.compressor_input_mode = 2;
         o.compressor_map_type = 4;
       },
       "1, 2, 3"},
      {"capacity_selector = 0", Base::r134a,
       [](CycleOptions& o, CycleInputs&) {
         o.compressor_input_mode = 2;
         o.compressor_map_type = 1;
         o.capacity_selector = 0;
       },
       "1, 2"},
      {"map_unit_system = 2", Base::r134a,
       [](CycleOptions& o, CycleInputs&) {
         o.compressor_input_mode = 2;
         o.compressor_map_type = 1;
         o.capacity_selector = 1;
         o.map_unit_system = 2;
       },
       "0, 1"},
      {"intermediate_pressure_search = 9", Base::economizer,
       [](CycleOptions& o, CycleInputs&) { o.intermediate_pressure_search = 9; }, "0, 1, 2"},
      {"two_tank_pressure_search = -1", Base::economizer,
       [](CycleOptions& o, CycleInputs&) { o.two_tank_pressure_search = -1; }, "0, 1, 2"},
      {"motor_heat_destination = 99", Base::r134a,
       [](CycleOptions& o, CycleInputs&) { o.motor_heat_destination = 99; }, "0, 1, 2, 3"},
      {"drops_as_temperature = 7", Base::r134a,
       [](CycleOptions& o, CycleInputs&) { o.drops_as_temperature = 7; }, "0, 1, 2"},
      {"evaporator_flow_arrangement = 99", Base::r134a,
       [](CycleOptions& o, CycleInputs&) { o.evaporator_flow_arrangement = 99; }, "0, 1, 2, 3"},
      {"condenser_flow_arrangement = 4", Base::r134a,
       [](CycleOptions& o, CycleInputs&) { o.condenser_flow_arrangement = 4; }, "0, 1, 2, 3"},
      {"hx_imposed_quantity = 99", Base::r134a,
       [](CycleOptions& o, CycleInputs&) { o.hx_imposed_quantity = 99; }, "0, 1, 2"},
      {"optimise = 5", Base::r134a, [](CycleOptions& o, CycleInputs&) { o.optimise = 5; },
       "0, 1"},
      {"optimise_evaporator_circuits = 2", Base::r134a,
       [](CycleOptions& o, CycleInputs&) { o.optimise_evaporator_circuits = 2; }, "0, 1"},
      {"optimise_target = 0", Base::r134a,
       [](CycleOptions& o, CycleInputs&) {
         // Optimising is switched on, which brings the target into use.
         o.optimise = 1;
         o.optimise_target = 0;
       },
       "1, 2"},
      {"evaporator_tubes_enhanced = 3", Base::r134a,
       [](CycleOptions& o, CycleInputs&) {
         // A design run without tubes is refused with code 13 in the test above, yet code 7 is
         // expected here, so option codes are judged before the tube data.
         o.run_mode = 2;
         o.evaporator_tubes_enhanced = 3;
       },
       "0, 1"},
      {"adjust_efficiency_from_design = 5", Base::r134a,
       [](CycleOptions& o, CycleInputs&) {
         // No design files are written for this rating run, so the code has to be refused before
         // the run asks for them.
         o.run_mode = 3;
         o.adjust_efficiency_from_design = 5;
       },
       "0, 1"},
  };
  // The codes carry no unit, so both passes must give the same text. The unit_system case replaces
  // the code that convert has stored.
  for (Units u : {kSiK, kIp}) {
    for (const Option& opt : options) {
      const std::string field = opt.field;
      // The message continues after the bracket with text that the case leaves open.
      expect_refused({opt.field, u, opt.base, opt.change, 7,
                      field + ", allowed " + opt.allowed + " ("});
    }
  }
}

// A field that the chosen cycle and run mode do not read may hold anything.
TEST_F(InputChecks, FieldsThatTheRunDoesNotUseMayHoldAnything) {
  // Like Case but without an error, since these runs have to succeed.
  struct Unused {
    const char* name;
    Units units;
    Base base;
    Change change;
  };
  const Unused cases[] = {
      {"single stage in simulate mode", kSiC, Base::r134a,
       [](CycleOptions&, CycleInputs& i) {
         i.evaporating_temperature = kNan;  // replaced by the start value
         // Values that are refused elsewhere when the run reads them: a negative flash-tank
         // pressure, for instance, ends an economizer run with code 10.
         i.intermediate_pressure_1 = kNan;
         i.intermediate_pressure_2 = -kInf;
         i.stage_isentropic_efficiency_1 = -3.0;
         i.stage_motor_efficiency_3 = kNan;
         i.stage_volumetric_efficiency_1 = 7.0;
         i.evaporator_area_a = kNan;
         // The same infinite diameter ends a design run with code 13.
         i.condenser_tube_diameter = kInf;
         i.evaporator_circuits = -2.0;
         i.compressor_data[0] = kNan;
         i.power_map_coefficient[9] = kInf;
         // From the intermediate pressures down to here, no value may have an effect on a
         // single-stage simulation.
         i.reserved_21 = kNan;
       }},
      {"gas cooler: no condenser fluid, target or condensing temperature", kIp, Base::co2,
       [](CycleOptions&, CycleInputs& i) {
         i.condensing_temperature = kNan;  // basis 5: searched
         i.condenser_htf_inlet_temperature = kNan;
         i.condenser_htf_outlet_temperature = -kInf;
         // A gas cooler has no condenser target to match, so a negative value passes here, while
         // the chiller is refused with code 12 for -5 F.
         i.condenser_ua_or_lmtd = -1.0;
         i.condenser_refrigerant_drop = kNan;
         i.llsl_effectiveness = 0.0;
       }},
  };
  for (const Unused& c : cases) {
    SCOPED_TRACE(c.name);
    run(c.units, c.base, c.change);
    // Acceptance needs an empty log and a completed final pass.
    EXPECT_EQ(entry.log(), "");
    EXPECT_EQ(cycle_arguments.final_pass, kCycleTrue);
    // Also shows that none of the junk has spread into the results, because a NaN fails this
    // comparison.
    EXPECT_GT(cycle_arguments.performance_table[6], 1.0);  // system COP
  }
}

// A rating run takes the design run's conductances, geometry and mass fluxes from "DUA.dat"
// (after "DPD.dat") and judges them as it would the host's.
TEST_F(InputChecks, DesignFileValuesOfARatingRunAreJudged) {
  // Text of the two design files and the refusal expected. Cases that spoil DUA.dat leave dpd at
  // its usable default; the last one replaces it.
  struct File {
    const char* name;
    const char* dua;
    int error;
    const char* message;
    const char* dpd = "1 2 2 1.5 4 3 0 0 0.008 0.008 0 0";
  };
  // Values 1-6 and 9-10 are those of a design run; each case spoils one.
  const File files[] = {
      {"negative UA", "1 2 2 1.5 4 3 -2.7 2.8 0.008 0.008 0 0 3 3", 12,
       "DUA.dat value 7 (evaporator UA) = -2.7 kW/K, allowed [0.1E-05, 1000000] kW/K."},
      {"UA whose LMTD at the 10.3 kW load is below 0.1 K",
       "1 2 2 1.5 4 3 500 2.8 0.008 0.008 0 0 3 3", 12,
       "DUA.dat value 7 (evaporator UA) = 500 kW/K, allowed (0.8933218E-01, 103] kW/K"},
      {"negative circuit count", "1 2 2 1.5 -4 3 2.7 2.8 0.008 0.008 0 0 3 3", 13,
       "DUA.dat value 5 (evaporator circuits) = -4, allowed [1, 1000000]."},
      {"negative design mass flux", "1 2 2 1.5 4 3 2.7 2.8 0.008 0.008 -401 0 3 3", 13,
       "DUA.dat value 11 (evaporator mass flux) = -401 kg/(m2 s), allowed from 0 kg/(m2 s)."},
      // The rating correlations divide by these.
      {"zero evaporator diameter", "1 2 2 1.5 4 3 2.7 2.8 0 0.008 0 0 3 3", 13,
       "DUA.dat value 9 (evaporator tube diameter) = 0 m, allowed [0.1E-03, 1] m."},
      {"zero condenser diameter", "1 2 2 1.5 4 3 2.7 2.8 0.008 0 0 0 3 3", 13,
       "DUA.dat value 10 (condenser tube diameter) = 0 m, allowed [0.1E-03, 1] m."},
      {"zero condenser circuits", "1 2 2 1.5 4 0 2.7 2.8 0.008 0.008 0 0 3 3", 13,
       "DUA.dat value 6 (condenser circuits) = 0, allowed [1, 1000000]."},
      {"zero evaporator area", "1 2 0 1.5 4 3 2.7 2.8 0.008 0.008 0 0 3 3", 13,
       "DUA.dat value 3 (evaporator refrigerant-side area) = 0 m2, allowed [0.1E-03, 1000000] m2."},
      {"negative UA reference", "-1 2 2 1.5 4 3 2.7 2.8 0.008 0.008 0 0 3 3", 13,
       "DUA.dat value 1 (evaporator UA reference) = -1 K/kW, allowed from 0 K/kW."},
      {"negative condenser drop ratio", "1 2 2 1.5 4 3 2.7 2.8 0.008 0.008 0 0 3 3", 13,
       "DPD.dat value 2 (condenser pressure-drop ratio) = -0.5, allowed from 0.",
       "1 -0.5 2 1.5 4 3 0 0 0.008 0.008 0 0"},
  };
  for (const File& f : files) {
    // Copied into strings that the lambda captures by value, so the change holds its own text when
    // run calls it.
    const std::string dua = f.dua;
    const std::string dpd = f.dpd;
    expect_refused({f.name, kSiK, Base::r134a,
                    [this, dua, dpd](CycleOptions& o, CycleInputs&) {
                      // Mode 3 is the rating run, which makes the entry read the files written
                      // below.
                      o.run_mode = 3;
                      // Written inside the change, so the files are there before run lists the
                      // folder and do not count as output. Each stream is a temporary that closes
                      // at the end of its statement, so the text is on disk when the entry starts.
                      std::ofstream(entry.dir() / "DPD.dat") << dpd << "\n";
                      std::ofstream(entry.dir() / "DUA.dat") << dua << "\n";
                      std::ofstream(entry.dir() / "CompCoeff.dat") << "0.9 0 0 0\n1\n";
                    },
                    f.error, f.message});
  }
}

// Nonsense that once searched for seconds ends with an error: the CO2 example's kelvin read as
// degrees Fahrenheit puts the evaporator fluid above CO2's critical temperature (304.13 K); an
// LMTD of 5e-324 K; the IP numbers read as degrees Celsius make a gas-cooler search that gives
// up, which ends the matching at the first pass.
TEST_F(InputChecks, NonsenseRequestsEndWithAnError) {
  const Case refused[] = {
      {"CO2 kelvin read as F", kIp, Base::co2,
       [](CycleOptions&, CycleInputs& i) {
         // The request was already converted to Fahrenheit; these lines put the kelvin figures
         // back unconverted. 273.15 F is (273.15 - 32) / 1.8 + 273.15 = 407.12 K, far above CO2's
         // critical temperature.
         i.evaporator_htf_inlet_temperature = 278.15;
         i.evaporator_htf_outlet_temperature = 273.15;
         i.condenser_htf_inlet_temperature = 301.15;
         i.condenser_htf_outlet_temperature = 311.15;
         i.subcooling_or_gas_cooler_outlet_temperature = 308.15;
       },
       8, "evaporator_htf_outlet_temperature = 273.15 (407.12"},
      {"CO2 LMTD of 5e-324", kSiK, Base::co2,
       [](CycleOptions&, CycleInputs& i) { i.evaporator_ua_or_lmtd = 5e-324; }, 12,
       "evaporator_ua_or_lmtd = 0.4940656E-323 K"},
  };
  // These two end at the input check, like the cases of the first test, and must log one line
  // only.
  for (const Case& c : refused) expect_refused(c);

  // Does not go through expect_refused, because these numbers pass the input checks one by one and
  // the failure arises inside the solver.
  run(kSiC, Base::co2, [](CycleOptions&, CycleInputs& i) {
    // The CO2 request in IP numbers under the Celsius code: 5 K superheat is 9 F, 308.15 K is 95
    // F, 50 kPa is 7.25 psi, and the evaporator fluid at 278.15 and 273.15 K is 41 and 32 F.
    i.evaporator_superheat = 9.0;
    i.subcooling_or_gas_cooler_outlet_temperature = 95.0;
    i.suction_line_drop = 0.9;
    i.discharge_line_drop = 7.25;
    i.evaporator_htf_inlet_temperature = 41.0;
    i.evaporator_htf_outlet_temperature = 32.0;
    i.evaporator_ua_or_lmtd = 9.0;
    i.condenser_htf_inlet_temperature = 82.4;
    i.condenser_htf_outlet_temperature = 100.4;
  });
  const std::vector<std::string> lines = log_lines();
  int searches_given_up = 0;
  for (const std::string& l : lines) {
    // Matches a part of the line, so other errors in the log do not disturb the count.
    if (l.find("[STATE_POINT_SOLVER error 11] gas-cooler pressure search") != std::string::npos) {
      ++searches_given_up;
    }
  }
  // One in the solution pass, one in the final pass.
  EXPECT_EQ(searches_given_up, 2) << entry.log();
}

}  // namespace
}  // namespace vapron
