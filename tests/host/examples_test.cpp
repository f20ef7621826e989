// The example requests: each reads, and the three unit systems of one cycle describe the
// same cycle once unpacked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "cycle/api.h"
#include "cycle/records.h"
#include "host/request_file.h"

namespace vapron {
namespace {

// The examples folder is found as a sibling of the fluids folder whose path the build passes in
// VAPRON_FLUIDS, so the tests do not depend on the working directory.
const std::filesystem::path kExamples = std::filesystem::path(VAPRON_FLUIDS) / ".." / "examples";
// This is 273.15 rounded to single precision. The difference of about 6e-6 K matters: at 275 K the
// function close allows only about 2.75e-7 K, so writing 273.15 here would fail the temperature
// checks.
constexpr double kIce = 273.1499938964844;  // the cycle's ice point

// Holds one request's unpacked records by value, so that three of them can be compared side by
// side after later requests have been unpacked.
struct Unpacked {
  CycleArguments args;
  HxOperation hx;
  // Starts at -1, which is none of the codes 0, 1 and 2 the test expects.
  std::int32_t unit_system = -1;
};

// Reads one example and runs the cycle's own unpacking on it. The checks are non-fatal because a
// function that returns a value cannot use ASSERT; a failure is reported with the file name and
// the caller goes on.
Unpacked unpack(const std::string& file) {
  Request r = read_request_file((kExamples / file).string());
  EXPECT_EQ(r.ierr, kRequestOk) << file << ": " << r.herr.view();
  Unpacked u;
  u.unit_system = r.options.unit_system;
  int ierr = 0;
  ErrorText herr;
  UNPACK_CYCLE_INPUTS(r.options, r.inputs, u.args, ierr, herr);
  EXPECT_EQ(ierr, 0) << file << ": " << herr.view();
  // hx_operation is declared outside this function and is read right after the unpacking. The copy
  // has to be taken here, before the next unpack call can change it.
  u.hx = hx_operation;
  return u;
}

// Every number of the unpacked records that the example sets or that the unpacking derives.
std::vector<std::pair<std::string, double>> numbers(const Unpacked& u) {
  const CycleArguments& a = u.args;
  // Flags and integer codes are stored as double too, so one loop can compare everything. The
  // label travels with the value and names the field in a failure message. unit_flag is in the
  // list as well, so it must come out equal whichever units the request used.
  std::vector<std::pair<std::string, double>> v = {
      {"evaporating_temperature", a.evaporating_temperature},
      {"evaporator_superheat", a.evaporator_superheat},
      {"condensing_temperature", a.condensing_temperature},
      {"subcooling", a.subcooling},
      {"llsl_effectiveness", a.llsl_effectiveness},
      {"suction_line_drop", a.suction_line_drop},
      {"discharge_line_drop", a.discharge_line_drop},
      {"capacity", a.capacity},
      {"indoor_fan_power", a.indoor_fan_power},
      {"outdoor_fan_power", a.outdoor_fan_power},
      {"controls_power", a.controls_power},
      {"intermediate_pressure_1", a.intermediate_pressure_1},
      {"intermediate_pressure_2", a.intermediate_pressure_2},
      {"one_tank_pressure_search", a.one_tank_pressure_search},
      {"two_tank_pressure_search", a.two_tank_pressure_search},
      {"evaporator_refrigerant_drop", a.evaporator_refrigerant_drop},
      {"condenser_refrigerant_drop", a.condenser_refrigerant_drop},
      {"cycle_type", a.cycle_type},
      {"condenser_basis", a.condenser_basis},
      {"compressor_input_mode", a.compressor_input_mode},
      {"unit_flag", a.unit_flag},
      {"economizer", a.economizer},
      {"intercooled", a.intercooled},
      {"motor_heat_to_suction", a.motor_heat_to_suction},
      {"motor_heat_to_evaporator", a.motor_heat_to_evaporator},
      {"motor_heat_to_condenser", a.motor_heat_to_condenser},
      {"drops_as_temperature", a.drops_as_temperature},
      {"evaporator_flow_arrangement", a.evaporator_flow_arrangement},
      {"condenser_flow_arrangement", a.condenser_flow_arrangement},
      {"hx.evaporator_htf_inlet_temperature", u.hx.evaporator_htf_inlet_temperature},
      {"hx.evaporator_htf_outlet_temperature", u.hx.evaporator_htf_outlet_temperature},
      {"hx.condenser_htf_inlet_temperature", u.hx.condenser_htf_inlet_temperature},
      {"hx.condenser_htf_outlet_temperature", u.hx.condenser_htf_outlet_temperature},
      {"hx.evaporator_lmtd", u.hx.evaporator_lmtd},
      {"hx.condenser_lmtd", u.hx.condenser_lmtd},
      {"hx.ua_run_mode", u.hx.ua_run_mode},
      {"hx.lmtd_imposed", u.hx.lmtd_imposed},
  };
  // The index in the label counts from 0, unlike the request file, where mass_fraction[1] is the
  // first component.
  for (std::size_t k = 0; k < a.mass_fractions.size(); ++k)
    v.emplace_back("mass_fractions[" + std::to_string(k) + "]", a.mass_fractions[k]);
  // These labels carry no index, so a repeated name in a failure message does not tell which stage
  // differs. Comparison goes by position, which is why the order of insertion must not depend on
  // the data.
  for (std::size_t k = 0; k < 2; ++k) {
    v.emplace_back("isentropic_efficiency", a.isentropic_efficiency[k]);
    v.emplace_back("volumetric_efficiency", a.volumetric_efficiency[k]);
    v.emplace_back("motor_efficiency", a.motor_efficiency[k]);
  }
  for (std::size_t k = 0; k < 4; ++k) {
    v.emplace_back("stage_isentropic_efficiency", a.stage_isentropic_efficiency[k]);
    v.emplace_back("stage_volumetric_efficiency", a.stage_volumetric_efficiency[k]);
    v.emplace_back("stage_motor_efficiency", a.stage_motor_efficiency[k]);
  }
  return v;
}

// What each cycle's comments say it is, in SI with kelvin.
struct CycleCase {
  std::string stem;
  double evaporating;  // K
  double condensing;   // K, or kPa for a gas cooler
  double subcooling;   // K, or the gas-cooler outlet in K
  // Tells how to read condensing and subcooling: the rows with 2 give a temperature and a
  // difference, the row with 5 gives a pressure and an outlet temperature.
  std::int32_t basis;
  std::int32_t economizer, intercooled;
  // Zero in the rows that have neither an economizer nor intercooling.
  double intermediate_pressure_1;  // kPa
  double evaporator_htf_inlet;     // K
  double condenser_lmtd;           // K
};

// Temperatures are written as Celsius plus kIce, while differences such as subcooling and the LMTD
// stay bare. In the CO2 row 9000.0 is a pressure in kPa and 35.0 + kIce is the gas-cooler outlet,
// about 308.15 K. Each stem must have three request files.
const CycleCase kCycles[] = {
    {"r134a_single_stage", 2.0 + kIce, 45.0 + kIce, 3.0, 2, kCycleFalse, kCycleFalse, 0.0,
     12.0 + kIce, 8.0},
    {"co2_transcritical", -5.0 + kIce, 9000.0, 35.0 + kIce, 5, kCycleFalse, kCycleFalse, 0.0,
     5.0 + kIce, 8.0},
    {"r134a_economizer", -10.0 + kIce, 45.0 + kIce, 3.0, 2, kCycleTrue, kCycleFalse, 480.0,
     0.0 + kIce, 8.0},
    {"ammonia_intercooled", -20.0 + kIce, 35.0 + kIce, 3.0, 2, kCycleFalse, kCycleTrue, 500.0,
     -12.0 + kIce, 6.0},
    {"r410a_single_stage", 2.0 + kIce, 45.0 + kIce, 3.0, 2, kCycleFalse, kCycleFalse, 0.0,
     12.0 + kIce, 8.0},
    {"r407c_single_stage", 2.0 + kIce, 45.0 + kIce, 3.0, 2, kCycleFalse, kCycleFalse, 0.0,
     12.0 + kIce, 8.0},
    {"r454b_single_stage", 2.0 + kIce, 45.0 + kIce, 3.0, 2, kCycleFalse, kCycleFalse, 0.0,
     12.0 + kIce, 8.0},
};

// The blends' component files and nominal mass fractions; every other request is one fluid.
struct Composition {
  std::string prefix;
  // The order is part of the check: entry k is compared with component k of the request, and
  // mass_fractions runs parallel to it.
  std::vector<std::string> files;
  std::vector<double> mass_fractions;
};
const Composition kBlends[] = {
    {"r410a", {"r32.fld", "r125.fld"}, {0.5, 0.5}},
    {"r407c", {"r32.fld", "r125.fld", "r134a.fld"}, {0.23, 0.25, 0.52}},
    {"r454b", {"r32.fld", "r1234yf.fld"}, {0.689, 0.311}},
    {"r404a", {"r125.fld", "r143a.fld", "r134a.fld"}, {0.44, 0.52, 0.04}},
};
// One request of its cycle only, in SI with kelvin.
const char* const kSingleRequests[] = {"r404a_economizer_si_k.req", "r134a_design_si_k.req",
                                       "r134a_rating_si_k.req"};
// The run mode of a request: the design and the rating run of the R134a chiller, else simulate.
std::int32_t run_mode_of(const std::string& name) {
  // Only these two full file names differ from 1, so a new design or rating example needs its own
  // line here.
  if (name == "r134a_design_si_k.req") return 2;
  if (name == "r134a_rating_si_k.req") return 3;
  return 1;
}

// The tolerance is relative to the larger magnitude: 9000 kPa allows 9e-6 kPa. Two zeros are equal
// because 0 <= 0 holds, but nothing else is close to zero, so an unset field must be exactly zero
// in both records. A NaN fails.
bool close(double a, double b) {
  return std::abs(a - b) <= 1e-9 * std::max(std::abs(a), std::abs(b));
}

TEST(Examples, EveryRequestReads) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kExamples)) {
    // Other file types in the folder are skipped, but any .req file is collected and must appear
    // in the expected list below.
    if (entry.path().extension() != ".req") continue;
    names.push_back(entry.path().filename().string());
    SCOPED_TRACE(names.back());
    const Request r = read_request_file(entry.path().string());
    EXPECT_EQ(r.ierr, kRequestOk) << r.herr.view();
    EXPECT_EQ(r.options.run_mode, run_mode_of(names.back()));
    EXPECT_EQ(r.options.compressor_input_mode, 1);
    EXPECT_EQ(r.options.optimise, 0);
    const Composition* blend = nullptr;
    // The underscore makes the prefix match a whole refrigerant name. A file that matches no blend
    // keeps the null pointer and is held to one component.
    for (const Composition& b : kBlends)
      if (names.back().starts_with(b.prefix + "_")) blend = &b;
    const std::size_t n = blend ? blend->files.size() : 1;
    // Fatal, so that the loop below does not index components the request does not have.
    ASSERT_EQ(r.options.component_count, static_cast<std::int32_t>(n));
    for (std::size_t k = 0; k < n; ++k) {
      EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(VAPRON_FLUIDS) /
                                          r.texts.fluid_files[k]))
          << r.texts.fluid_files[k];
      if (blend) {
        EXPECT_EQ(r.texts.fluid_files[k], blend->files[k]);
        EXPECT_NEAR(r.inputs.mass_fraction[k], blend->mass_fractions[k], 1e-9);
      }
    }
  }
  // A directory is listed in no particular order, so both lists are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected;
  // Seven cycles in three unit systems and three single requests make 24 names. Comparing whole
  // lists catches a missing example as well as an unlisted one.
  for (const CycleCase& c : kCycles)
    for (const char* units : {"_ip.req", "_si_c.req", "_si_k.req"}) expected.push_back(c.stem + units);
  for (const char* single : kSingleRequests) expected.emplace_back(single);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
}

TEST(Examples, ThreeUnitSystemsUnpackToTheSameCycle) {
  for (const CycleCase& c : kCycles) {
    SCOPED_TRACE(c.stem);
    const Unpacked k = unpack(c.stem + "_si_k.req");
    const Unpacked celsius = unpack(c.stem + "_si_c.req");
    const Unpacked ip = unpack(c.stem + "_ip.req");
    // Without these checks three files in the same units would agree trivially and the conversion
    // would go untested.
    EXPECT_EQ(k.unit_system, 2);
    EXPECT_EQ(celsius.unit_system, 1);
    EXPECT_EQ(ip.unit_system, 0);

    const auto ref = numbers(k);
    for (const Unpacked* other : {&celsius, &ip}) {
      SCOPED_TRACE("unit system " + std::to_string(other->unit_system));
      const auto got = numbers(*other);
      // Fatal, because the loop indexes both lists with one counter.
      ASSERT_EQ(got.size(), ref.size());
      for (std::size_t i = 0; i < ref.size(); ++i)
        EXPECT_TRUE(close(got[i].second, ref[i].second))
            << ref[i].first << ": " << got[i].second << " vs " << ref[i].second;
    }

    // Agreement among the three files would not notice a mistake they share, so the SI kelvin
    // record is also held to the table; the other two follow through the comparison above.
    EXPECT_TRUE(close(k.args.evaporating_temperature, c.evaporating));
    EXPECT_TRUE(close(k.args.condensing_temperature, c.condensing));
    EXPECT_TRUE(close(k.args.subcooling, c.subcooling));
    EXPECT_EQ(k.args.condenser_basis, c.basis);
    EXPECT_EQ(k.args.economizer, c.economizer);
    EXPECT_EQ(k.args.intercooled, c.intercooled);
    EXPECT_TRUE(close(k.args.intermediate_pressure_1, c.intermediate_pressure_1));
    EXPECT_TRUE(close(k.hx.evaporator_htf_inlet_temperature, c.evaporator_htf_inlet));
    EXPECT_TRUE(close(k.hx.condenser_lmtd, c.condenser_lmtd));
    EXPECT_EQ(k.hx.lmtd_imposed, kCycleTrue);
    // Sums the whole array, so entries beyond the request's components must add nothing.
    double sum = 0.0;
    for (double w : k.args.mass_fractions) sum += w;
    EXPECT_NEAR(sum, 1.0, 1e-12);
  }
}

}  // namespace
}  // namespace vapron
