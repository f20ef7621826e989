// From the console dialogue's answers to a request: the dialogue's fields move over in the
// request's units, and the exchanger targets that it never asks are set about its own
// temperatures, so that the matched run stays near what was typed.
#include "host/console_request.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string_view>
#include <system_error>

namespace vapron::host {

namespace {

// Checks the dialogue's options, then fills a fresh request in three passes: the typed answers,
// the settings the dialogue never asks, and the texts. Each setting of the second kind is reported
// through a small writer that appends one padded line to the caller's list. Temperatures stay in
// the unit system typed, while offsets thought of in kelvins are scaled by one factor shared by
// all the exchanger targets. The order matters in one place, where the pressure search start
// replaces the condensing temperature copied earlier.
std::string number(double v) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc{} ? std::string(buf, end) : std::string("?");
}

// Holds a reference to the caller's list, so it must not outlive it. The reason starts at column
// 48, or two blanks after a longer value: "  run_mode = 1" has 14 characters and is padded with 34
// blanks.
struct Noted {
  std::vector<std::string>& lines;
  void operator()(std::string_view name, double value, std::string_view why) const {
    std::string line = "  " + std::string(name) + " = " + number(value);
    line.resize(std::max<std::size_t>(line.size() + 2, 48), ' ');
    lines.push_back(line + std::string(why));
  }
  void text(std::string_view name, std::string_view value, std::string_view why) const {
    std::string line = "  " + std::string(name) + " = " + std::string(value);
    line.resize(std::max<std::size_t>(line.size() + 2, 48), ' ');
    lines.push_back(line + std::string(why));
  }
};

bool refuse(std::string& error, const std::string& why) {
  error = "the dialogue's answers cannot be run: " + why;
  return false;
}

}  // namespace

// Every refusal comes before the first field is filled, so after a false return the request is a
// default one, the list is empty and only error tells anything.
bool console_request(const ConsoleAnswers& a, Request& r, std::vector<std::string>& defaults,
                     std::string& error) {
  const ConsoleOptions& o = a.options;
  const ConsoleNumbers& n = a.numbers;
  r = Request{};
  defaults.clear();
  error.clear();
  if (o.unit_system != 0 && o.unit_system != 1)
    return refuse(error, "unit system " + std::to_string(o.unit_system) + " (0 or 1)");
  // This bound also guards the loops below, which use the count to index the file names and
  // fractions.
  if (o.component_count < 1 || o.component_count > kCycleComponents)
    return refuse(error, "component count " + std::to_string(o.component_count) + " (1 to 5)");
  if (o.cycle_type < 1 || o.cycle_type > 3)
    return refuse(error, "cycle type " + std::to_string(o.cycle_type) + " (1 to 3)");
  if (o.condenser_input < 1 || o.condenser_input > 5)
    return refuse(error, "condenser input " + std::to_string(o.condenser_input) + " (1 to 5)");
  if (o.compressor_input != 1)
    return refuse(error,
                  "the dialogue's compressor maps are not part of this program; key in the "
                  "compressor data (compressor input 1)");
  const bool si = o.unit_system == 1;
  // Only differences are scaled, so the 32 degree shift of Fahrenheit plays no part: 10 K becomes
  // 18 F.
  const double step = si ? 1.0 : 1.8;  // a kelvin in the request's temperature unit
  // The dialogue's stage count serves only to tell the two-tank form and the second compressor
  // apart; it is not itself copied into the request.
  const bool two_tanks = o.cycle_type == 2 && o.economizer_stages == 3;
  const bool two_compressors = o.cycle_type == 3 || o.economizer_stages == 3;
  const bool gas_cooler = o.condenser_input >= 4;

  CycleOptions& opt = r.options;
  CycleInputs& in = r.inputs;
  opt.unit_system = o.unit_system;
  opt.cycle_type = o.cycle_type;
  opt.condenser_temperature_basis = o.condenser_input;
  opt.compressor_input_mode = 1;
  opt.component_count = o.component_count;
  // The request's count follows from the cycle type alone: type 1 gives 0, type 2 gives 2 and type
  // 3 gives 3.
  opt.economizer_stages = o.cycle_type == 1 ? 0 : o.cycle_type;
  if (o.cycle_type == 2) {
    // Just one of the two searches is set and the other keeps its default. Without two tanks, mode
    // 2 is passed on and every other mode becomes 1.
    if (two_tanks) {
      opt.two_tank_pressure_search = 1;
    } else {
      opt.intermediate_pressure_search = o.intermediate_pressure_mode == 2 ? 2 : 1;
    }
  }

  for (int k = 0; k < o.component_count; ++k) {
    const auto i = static_cast<std::size_t>(k);
    // The lambda takes an unsigned char because std::tolower is undefined for negative character
    // values.
    std::string file(a.fluid_files[i].view());
    // Our fluid library names its files in lower case.
    std::transform(file.begin(), file.end(), file.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    r.texts.fluid_files[i] = file;
    in.mass_fraction[i] = a.fractions[i];
  }

  in.compressor_isentropic_efficiency = n.isentropic_efficiency;
  in.compressor_volumetric_efficiency = n.volumetric_efficiency;
  in.motor_efficiency = n.motor_efficiency;
  // Stages 1 and 2 are the first compressor's, 3 and 4 the second's (the first again when
  // the cycle has one).
  in.stage_isentropic_efficiency_1 = in.stage_isentropic_efficiency_2 = n.isentropic_efficiency;
  in.stage_volumetric_efficiency_1 = n.volumetric_efficiency;
  in.stage_motor_efficiency_1 = n.motor_efficiency;
  // With one compressor the later stages repeat its figures, so that they are not left at zero.
  in.stage_isentropic_efficiency_3 = in.stage_isentropic_efficiency_4 =
      two_compressors ? n.isentropic_efficiency_2 : n.isentropic_efficiency;
  in.stage_volumetric_efficiency_3 =
      two_compressors ? n.volumetric_efficiency_2 : n.volumetric_efficiency;
  in.stage_motor_efficiency_3 = two_compressors ? n.motor_efficiency_2 : n.motor_efficiency;

  // The request takes kilowatts in both unit systems: 2.84 tons typed become 2.84 * 3.516 = 9.99
  // kW.
  in.capacity_or_multiplier = si ? n.cooling_capacity : n.cooling_capacity * kKilowattsPerTon;
  in.evaporating_temperature = n.evaporator_temperature;
  in.evaporator_superheat = n.evaporator_superheat;
  in.condensing_temperature = n.condenser_temperature;
  // One answer carries two meanings. With condenser input 4 or 5 it is the gas cooler outlet
  // temperature, and the water temperatures below are set from it.
  in.subcooling_or_gas_cooler_outlet_temperature = n.condenser_subcooling;
  in.llsl_effectiveness = n.line_hx_effectiveness;
  in.indoor_fan_power = n.indoor_fan_power;
  in.outdoor_fan_power = n.outdoor_fan_power;
  in.controls_power = n.controls_power;
  in.suction_line_drop = n.suction_line_loss;
  in.discharge_line_drop = n.discharge_line_loss;
  if (o.cycle_type != 1) in.intermediate_pressure_1 = n.intermediate_pressure;
  if (two_tanks) in.intermediate_pressure_2 = n.intermediate_pressure_low;

  // ---- what the dialogue does not ask ----
  const Noted note{defaults};
  opt.run_mode = 1;
  note("run_mode", 1, "simulation");
  opt.hx_imposed_quantity = 2;
  note("hx_imposed_quantity", 2, "exchangers matched to a log-mean temperature difference");
  opt.motor_heat_destination = 3;
  note("motor_heat_destination", 3, "motor heat to the condenser");
  opt.evaporator_flow_arrangement = opt.condenser_flow_arrangement = 1;
  note("evaporator_flow_arrangement", 1, "counter flow");
  note("condenser_flow_arrangement", 1, "counter flow");
  // Nothing is assigned here; the field still has the 0 of the fresh request, and the line only
  // reports it.
  note("drops_as_temperature", 0, "no refrigerant-side pressure drop in the exchangers");
  if (o.condenser_input == 5) {
    // This replaces the typed condenser temperature copied above, so it has to come after that
    // copy. Both values are the same pressure at 6.895 kPa per psi.
    in.condensing_temperature = si ? 10000.0 : 1450.3262939453125;
    note("condensing_temperature", in.condensing_temperature,
         si ? "start of the gas-cooler pressure search (kPa)"
            : "start of the gas-cooler pressure search (psi)");
  }
  const std::string unit = si ? " K" : " F";
  const std::string te = "evaporator temperature ";
  // The sign is written apart from the magnitude, so -10 K reads "- 10 K", and "- 18 F" in the
  // other unit system.
  const auto offset = [&](double k) {
    const double d = k * step;
    return (d >= 0 ? "+ " : "- ") + number(d < 0 ? -d : d) + unit;
  };
  if (o.evaporator_input == 2)
    defaults.emplace_back(
        "  evaporating_temperature: the average temperature typed, taken as the run's start "
        "value; the evaporator is matched to its heat-transfer fluid");
  // The heat-transfer fluids 10 K and 5 K off the typed temperature, at their log mean: a
  // matched evaporator and condenser then come out near the typed temperatures.
  const double log_mean = 5.0 / std::log(2.0) * step;
  // The differences of 10 K and 5 K give (10 - 5) / ln(10 / 5) = 7.21 K, or 12.98 F. An evaporator
  // typed at 5 C gets its fluid in at 15 C and out at 10 C.
  in.evaporator_htf_inlet_temperature = n.evaporator_temperature + 10.0 * step;
  in.evaporator_htf_outlet_temperature = n.evaporator_temperature + 5.0 * step;
  in.evaporator_ua_or_lmtd = log_mean;
  note("evaporator_htf_inlet_temperature", in.evaporator_htf_inlet_temperature,
       te + offset(10.0));
  note("evaporator_htf_outlet_temperature", in.evaporator_htf_outlet_temperature,
       te + offset(5.0));
  note("evaporator_ua_or_lmtd", in.evaporator_ua_or_lmtd, "their log-mean temperature difference");
  if (gas_cooler) {
    // No condensing temperature to match: the water about the gas cooler outlet.
    in.condenser_htf_inlet_temperature = n.condenser_subcooling - 7.0 * step;
    // The water warms by 10 K: for a gas cooler outlet of 35 C it enters at 28 C and leaves at 38
    // C.
    in.condenser_htf_outlet_temperature = n.condenser_subcooling + 3.0 * step;
    in.condenser_ua_or_lmtd = 8.0 * step;
    note("condenser_htf_inlet_temperature", in.condenser_htf_inlet_temperature,
         "gas cooler outlet temperature " + offset(-7.0));
    note("condenser_htf_outlet_temperature", in.condenser_htf_outlet_temperature,
         "gas cooler outlet temperature " + offset(3.0));
    note("condenser_ua_or_lmtd", in.condenser_ua_or_lmtd, "log-mean temperature difference");
  } else {
    // The mirror image of the evaporator: the fluid is colder than the refrigerant and warms
    // towards it. At 45 C it enters at 35 C and leaves at 40 C, which gives the same differences
    // and so the same log mean.
    in.condenser_htf_inlet_temperature = n.condenser_temperature - 10.0 * step;
    in.condenser_htf_outlet_temperature = n.condenser_temperature - 5.0 * step;
    in.condenser_ua_or_lmtd = log_mean;
    note("condenser_htf_inlet_temperature", in.condenser_htf_inlet_temperature,
         "condenser temperature " + offset(-10.0));
    note("condenser_htf_outlet_temperature", in.condenser_htf_outlet_temperature,
         "condenser temperature " + offset(-5.0));
    note("condenser_ua_or_lmtd", in.condenser_ua_or_lmtd, "their log-mean temperature difference");
  }

  std::string label;
  for (int k = 0; k < o.component_count; ++k) {
    std::string_view name = a.fluid_files[static_cast<std::size_t>(k)].view();
    // The label uses the names as answered, not the lower-case copies: "R32.fld" and "R125.fld"
    // give "R32/R125".
    if (name.ends_with(".fld")) name.remove_suffix(4);
    label += (k > 0 ? "/" : "") + std::string(name);
  }
  r.texts.reference_state = "DEF";
  r.texts.refrigerant_label = label;
  r.texts.report_title = "Console dialogue: " + label;
  note.text("reference_state", "DEF", "the fluid files' default reference states");
  note.text("refrigerant_label", label, "the components");
  note.text("report_title", r.texts.report_title, "");
  defaults.emplace_back(
      "  exchanger areas, tube diameters and circuits = 0: a simulation matched to log-mean "
      "temperature differences does not use them");
  return true;
}

}  // namespace vapron::host
