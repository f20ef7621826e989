// Unpacking of the host's option and number records into the cycle's argument list and
// records, with the conversion to SI with kelvin, and the copying of the host's texts.
#include <algorithm>
#include <string>

#include "cycle/api.h"
#include "cycle/records.h"
#include "platform/fortran_format.h"
#include "properties/storage.h"

namespace vapron {

namespace {

// Conversion constants as the host's single-precision program held them.
constexpr double kIceKelvin = 273.1499938964844;
// The nearest single-precision value to 1.8, held in a double. A step of 18 °F becomes about
// 10.0000003 K, while cycle_temperature divides by an exact 1.8, so the two do not agree to the
// last digits.
constexpr double kFahrenheitStep = 1.7999999523162842;  // °F per K of a difference
constexpr double kKpaPerPsi = 6.894999980926514;        // pressures
// Slightly smaller than the factor for absolute pressures: 100 psi gives 689.475 kPa as a drop but
// 689.5 kPa as a pressure. Swapping the two shifts results.
constexpr double kKpaPerPsiDrop = 6.894750118255615;    // pressure drops
constexpr double kSquareMetresPerSquareFoot = 0.09290304034948349;
constexpr double kMetresPerInch = 0.02539999969303608;
// Takes kBtu/(h °F) to kW/K. The 1.8 between the degree sizes is already inside, so a UA needs no
// further temperature factor.
constexpr double kKwPerKbtuHourF = 0.5275278964962453;

// A code that is neither of these gets no conversion at all, so its temperatures are taken as
// kelvin already.
enum UnitSystem { kIp = 0, kSiCelsius = 1 };

constexpr std::int32_t logical(bool b) { return b ? kCycleTrue : kCycleFalse; }

// Flow-arrangement code: 1 counter flow, 2 parallel flow, anything else cross flow.
constexpr std::int32_t arrangement(std::int32_t code) { return code == 1 || code == 2 ? code : 3; }

// Temperatures of the cycle inputs (evaporating, condensing) and of the heat-transfer fluids
// use two different °F forms; both are kept as the host computed them.
double cycle_temperature(double t, int units) {
  // 50 °F gives 18 / 1.8 = 10, then about 283.15 K.
  if (units == kIp) return (t - 32.0) / 1.8 + kIceKelvin;
  if (units == kSiCelsius) return t + kIceKelvin;
  return t;
}
double fluid_temperature(double t, int units) {
  // Evaluated left to right in double, so 5.0 / 9.0 is never formed on its own. The rounding can
  // differ from the division by 1.8 above, which is why the two functions are not merged.
  if (units == kIp) return (t - 32.0) * 5.0 / 9.0 + kIceKelvin;
  if (units == kSiCelsius) return t + kIceKelvin;
  return t;
}
// A difference takes only the degree size, without the 32 or the ice point: 9 °F becomes 5 K.
// Celsius and kelvin steps are equal and pass unchanged.
double temperature_step(double dt, int units) { return units == kIp ? dt / kFahrenheitStep : dt; }

// A refrigerant drop is a saturation-temperature drop or a pressure drop.
double drop(double v, int units, bool as_temperature) {
  // Outside IP units both kinds of drop pass through. In IP, 1.8 becomes 1 K when read as a
  // temperature drop, but about 12.41 kPa when read as a pressure drop.
  if (units != kIp) return v;
  return as_temperature ? v / kFahrenheitStep : v * kKpaPerPsiDrop;
}

double area_ratio(double refrigerant_area, double area) {
  // No exchanger area given (simulate runs): no ratio rather than an infinite one.
  return area != 0.0 ? refrigerant_area / area : 0.0;
}

template <std::size_t N>
void store_text(std::string_view text, std::int32_t used_length, FixedText<N>& field,
                std::int32_t* stored_length = nullptr) {
  // Two cuts apply, first to the length the host declares and then to the field's capacity. The
  // stored length is taken after both, so 60 used characters going into a field of 40 report 40.
  const std::string_view used = USED_TEXT(text, used_length).substr(0, N);
  field.assign(used);
  if (stored_length != nullptr) *stored_length = static_cast<std::int32_t>(used.size());
}

void unpack_composition(const CycleInputs& in, CycleArguments& args) {
  // Both arrays are cleared whole before the copy, so no entry beyond the copied components can
  // survive from an earlier run.
  input_staging.mass_fractions.fill(0.0);
  args.mass_fractions.fill(0.0);
  for (int i = 0; i < kCycleComponents; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // Reads the names that STORE_RUN_TEXTS put in the shared staging record, so that function has
    // to run first. Otherwise the short names come from the previous run.
    input_staging.short_names[k].assign(input_staging.component_names[k].full().substr(0, 12));
    // Fractions are copied as given for every component slot, whatever the component count, and
    // are not normalised to a sum of 1.
    input_staging.mass_fractions[k] = in.mass_fraction[k];
    args.mass_fractions[k] = in.mass_fraction[k];
  }
}

void unpack_efficiencies(const CycleInputs& in, CycleArguments& args) {
  args.isentropic_efficiency[0] = in.compressor_isentropic_efficiency;
  args.volumetric_efficiency[0] = in.compressor_volumetric_efficiency;
  args.motor_efficiency[0] = in.motor_efficiency;
  args.stage_isentropic_efficiency = {in.stage_isentropic_efficiency_1,
                                      in.stage_isentropic_efficiency_2,
                                      in.stage_isentropic_efficiency_3,
                                      in.stage_isentropic_efficiency_4};
  // Only entries 0 and 2 of the volumetric and motor arrays are written here, while the isentropic
  // array is replaced whole. The other entries keep what they held.
  args.stage_volumetric_efficiency[0] = in.stage_volumetric_efficiency_1;
  args.stage_volumetric_efficiency[2] = in.stage_volumetric_efficiency_3;
  args.stage_motor_efficiency[0] = in.stage_motor_efficiency_1;
  args.stage_motor_efficiency[2] = in.stage_motor_efficiency_3;
}

// Evaporating and condensing conditions and the line drops; the condenser basis decides
// whether field 11 is a temperature or a gas-cooler pressure.
void unpack_cycle_conditions(const CycleOptions& opt, const CycleInputs& in, CycleArguments& args) {
  const int u = opt.unit_system;
  // From basis 4 upward three argument fields change meaning: condensing_temperature holds a
  // pressure, subcooling an absolute outlet temperature and discharge_line_drop a pressure drop.
  // Code reading them has to look at condenser_basis first.
  const bool gas_cooler = opt.condenser_temperature_basis >= 4;
  args.evaporating_temperature = cycle_temperature(in.evaporating_temperature, u);
  args.evaporator_superheat = temperature_step(in.evaporator_superheat, u);
  args.suction_line_drop = temperature_step(in.suction_line_drop, u);
  if (!gas_cooler) {
    args.condensing_temperature = cycle_temperature(in.condensing_temperature, u);
    // An IP input of 95 is a difference here and gives about 52.8 K. In the gas-cooler branch the
    // same 95 is a temperature and gives about 308.15 K.
    args.subcooling = temperature_step(in.subcooling_or_gas_cooler_outlet_temperature, u);
    args.discharge_line_drop = temperature_step(in.discharge_line_drop, u);
  } else {
    args.condensing_temperature =
        u == kIp ? in.condensing_temperature * kKpaPerPsi : in.condensing_temperature;
    args.subcooling = fluid_temperature(in.subcooling_or_gas_cooler_outlet_temperature, u);
    args.discharge_line_drop =
        u == kIp ? in.discharge_line_drop * kKpaPerPsiDrop : in.discharge_line_drop;
  }
}

// Fills the shared exchanger records as well as the arguments. It reads args.drops_as_temperature,
// so the caller must have settled that flag before this call.
void unpack_exchangers(const CycleOptions& opt, const CycleInputs& in, CycleArguments& args) {
  const int u = opt.unit_system;
  auto& geo = hx_geometry;
  auto& op = hx_operation;
  args.evaporator_flow_arrangement = arrangement(opt.evaporator_flow_arrangement);
  args.condenser_flow_arrangement = arrangement(opt.condenser_flow_arrangement);
  // The map record gets the normalised codes, not the host's, so both places agree that an unknown
  // code means cross flow.
  compressor_map_data.hx_configuration_evaporator = args.evaporator_flow_arrangement;
  compressor_map_data.hx_configuration_condenser = args.condenser_flow_arrangement;

  const double area = u == kIp ? kSquareMetresPerSquareFoot : 1.0;
  const double length = u == kIp ? kMetresPerInch : 1.0;
  geo.evaporator_area = in.evaporator_area_a * area;
  geo.evaporator_refrigerant_area = in.evaporator_area_b * area;
  // The ratio uses the unconverted areas. Both are in the same unit, so the factor would cancel:
  // 200 over 100 is 2 in either system.
  geo.evaporator_area_ratio = area_ratio(in.evaporator_area_b, in.evaporator_area_a);
  geo.evaporator_tube_diameter = in.evaporator_tube_diameter * length;
  geo.evaporator_circuits = in.evaporator_circuits;
  geo.condenser_area = in.condenser_area_a * area;
  geo.condenser_refrigerant_area = in.condenser_area_b * area;
  geo.condenser_area_ratio = area_ratio(in.condenser_area_b, in.condenser_area_a);
  geo.condenser_tube_diameter = in.condenser_tube_diameter * length;
  geo.condenser_circuits = in.condenser_circuits;

  op.evaporator_htf_inlet_temperature = fluid_temperature(in.evaporator_htf_inlet_temperature, u);
  op.evaporator_htf_outlet_temperature = fluid_temperature(in.evaporator_htf_outlet_temperature, u);
  op.condenser_htf_inlet_temperature = fluid_temperature(in.condenser_htf_inlet_temperature, u);
  op.condenser_htf_outlet_temperature = fluid_temperature(in.condenser_htf_outlet_temperature, u);

  // Taken from the arguments so that these drops follow the same reading as the refrigerant drops
  // converted in UNPACK_CYCLE_INPUTS, including the pressure reading forced on rating runs.
  const bool as_temperature = args.drops_as_temperature == kCycleTrue;
  op.evaporator_saturation_drop = drop(in.evaporator_saturation_drop, u, as_temperature);
  op.condenser_saturation_drop = drop(in.condenser_saturation_drop, u, as_temperature);
  op.evaporator_tubes_enhanced = logical(opt.evaporator_tubes_enhanced == 1);
  op.condenser_tubes_enhanced = logical(opt.condenser_tubes_enhanced == 1);
}

// Run modes and the imposed exchanger quantity; an unknown run mode keeps the previous
// call's choices.
void unpack_run_mode(const CycleOptions& opt, const CycleInputs& in) {
  auto& op = hx_operation;
  const int mode = opt.run_mode;
  // Host modes 1 to 3 are stored as 0 to 2. Mode 3 imposes UA whatever hx_imposed_quantity says,
  // and exactly one of the two imposed flags ends up true.
  if (mode >= 1 && mode <= 3) {
    op.ua_run_mode = mode - 1;
    op.dp_run_mode = mode - 1;
    const bool ua = mode == 3 || opt.hx_imposed_quantity == 1;
    op.ua_imposed = logical(ua);
    op.lmtd_imposed = logical(!ua);
  }
  const bool ip = opt.unit_system == kIp;
  // One pair of host fields carries either UA or LMTD, and the stored flag decides which. In IP,
  // 10 becomes about 5.275 kW/K as a UA, whereas 9 becomes 5 K as an LMTD. The pair not chosen
  // keeps its earlier values.
  if (op.ua_imposed == kCycleTrue) {
    const double f = ip ? kKwPerKbtuHourF : 1.0;
    op.evaporator_ua = in.evaporator_ua_or_lmtd * f;
    op.condenser_ua = in.condenser_ua_or_lmtd * f;
  } else {
    const double f = ip ? kFahrenheitStep : 1.0;
    op.evaporator_lmtd = in.evaporator_ua_or_lmtd / f;
    op.condenser_lmtd = in.condenser_ua_or_lmtd / f;
  }
  auto& map = compressor_map_data;
  const bool optimise = opt.optimise == 1;
  // Circuits and tube diameters need different target codes, so these two flags can't both be
  // true.
  map.optimise_condenser_circuits = logical(optimise && opt.optimise_target == 1);
  map.optimise_tube_diameters = logical(optimise && opt.optimise_target == 2);
  map.optimise_evaporator_circuits =
      logical(opt.optimise_evaporator_circuits == 1 && opt.optimise_target == 1);
  // The compressor map has a unit code of its own, which is passed on unchanged and is independent
  // of unit_system.
  map.map_unit_system = opt.map_unit_system;
}

}  // namespace

// The result is a view into the caller's characters, not a copy, so it must not outlive them.
std::string_view USED_TEXT(std::string_view text, std::int32_t used_length) {
  // Negative lengths have to be caught before the cast below, which would turn them into huge
  // sizes. A declared length beyond the text is cut to the text: 50 for 10 characters gives 10.
  if (used_length <= 0) return {};
  return text.substr(0, std::min(text.size(), static_cast<std::size_t>(used_length)));
}

// Comes before UNPACK_CYCLE_INPUTS, which takes short names from the staging record, and before
// BUILD_RUN_PATHS, which reads the base directory stored here.
void STORE_RUN_TEXTS(const CycleHostTexts& texts, const CycleOptions& options) {
  auto& st = input_staging;
  for (int i = 0; i < kCycleComponents; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const std::string_view name = texts.component_file_names[k];
    st.component_names[k].assign(name);
    // The declared length is capped at 80 and then at the characters present, so 100 declared for
    // a 12-character name is stored as 12. Zero or less is stored as 0.
    st.component_name_lengths[k] = static_cast<std::int32_t>(
        USED_TEXT(name, std::min<std::int32_t>(texts.name_lengths[k], 80)).size());
  }
  st.reference_state_text.assign(texts.reference_state_text);
  st.reference_state_code.assign(texts.reference_state_text.substr(0, 3));

  store_text(texts.compressor_description, options.compressor_description_length,
             st.compressor_description, &run_texts.compressor_description_length);
  // The compressor record keeps the first 40 of these characters.
  store_text(texts.compressor_description, options.compressor_description_length,
             compressor_map_data.compressor_description);
  store_text(texts.refrigerant_label, options.refrigerant_label_length, st.refrigerant_label,
             &run_texts.refrigerant_label_length);
  run_texts.refrigerant_label = st.refrigerant_label;
  store_text(texts.note_text, options.note_text_length, st.note_text);
  store_text(texts.base_directory, options.base_directory_length, run_paths.base_directory,
             &run_paths.base_directory_length);
  store_text(texts.report_title, options.report_title_length, run_texts.report_title,
             &run_texts.report_title_length);
}

void JOIN_PATH(std::string_view folder, std::string_view name, PathText& path, int& ierr,
               ErrorText& herr) {
  ierr = 0;
  herr.blank();
  std::string joined(folder);
  // A separator is added only when the folder lacks one. An empty folder gets none, because a
  // leading slash would turn a relative name into a path from the root.
  if (!joined.empty() && joined.back() != '/' && joined.back() != '\\') joined += '/';
  joined += name;
  // Done after joining so that both parts are covered: C:\runs with DUA.dat gives C:/runs/DUA.dat.
  std::replace(joined.begin(), joined.end(), '\\', '/');
  // An overlong path is refused rather than cut, since a cut path could name a different file. The
  // target is blanked so that no path from an earlier run stays in it.
  if (!PathText::fits(joined)) {
    path.blank();
    ierr = 2;
    herr.assign("[JOIN_PATH error 2] path of " + fortran::i4(static_cast<long long>(joined.size())) +
                " characters is longer than 255: " + joined);
    return;
  }
  path.assign(joined);
}

void BUILD_RUN_PATHS(int& ierr, ErrorText& herr) {
  const std::string_view base = run_paths.base_directory.view();
  struct Target {
    const char* name;
    PathText* path;
  };
  const Target targets[] = {{"DPD.dat", &run_paths.dpd_path},
                            {"DUA.dat", &run_paths.dua_path},
                            {"CompCoeff.dat", &run_paths.compressor_coefficients_path},
                            {"KVLOG.TXT", &run_paths.log_path}};
  for (const Target& t : targets) {
    JOIN_PATH(base, t.name, *t.path, ierr, herr);
    // Stops at the first failure because the next JOIN_PATH would reset ierr and herr and hide it.
    // Paths later in the table then keep their previous values.
    if (ierr != 0) return;
  }
}

// Changes the host records as well as filling the arguments, so it must run once per set of
// inputs. A second pass would convert the intermediate pressures again: 100 psi becomes 689.5,
// then about 4754.
void UNPACK_CYCLE_INPUTS(CycleOptions& options, CycleInputs& inputs, CycleArguments& args,
                         int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  // Tested before anything else is stored, so on refusal the arguments and shared records still
  // hold their earlier contents.
  if (options.component_count < 1 || options.component_count > kCycleComponents) {
    ierr = 1;
    herr.assign("[UNPACK_CYCLE_INPUTS error 1] number of components (" +
                fortran::i4(options.component_count) + ") is outside 1 to 5.");
    return;
  }
  const int u = options.unit_system;

  args.cycle_type = options.cycle_type;
  args.condenser_basis = options.condenser_temperature_basis;
  args.compressor_input_mode = options.compressor_input_mode;
  component_selection.nc = options.component_count;

  unpack_composition(inputs, args);
  unpack_efficiencies(inputs, args);

  if (u == kIp) {
    // Converted in the input record itself, so later readers of inputs and of args see the same
    // kPa values. Most other inputs keep the host's units in the record.
    inputs.intermediate_pressure_1 *= kKpaPerPsi;
    inputs.intermediate_pressure_2 *= kKpaPerPsi;
  }
  args.intermediate_pressure_1 = inputs.intermediate_pressure_1;
  args.intermediate_pressure_2 = inputs.intermediate_pressure_2;

  args.one_tank_pressure_search = options.intermediate_pressure_search;
  args.two_tank_pressure_search = options.two_tank_pressure_search;
  hx_geometry.stored_option_10 = options.stored_option_10;
  // Capacity, effectiveness and the powers are passed on unscaled in both unit systems.
  args.capacity = inputs.capacity_or_multiplier;
  args.llsl_effectiveness = inputs.llsl_effectiveness;
  args.indoor_fan_power = inputs.indoor_fan_power;
  args.outdoor_fan_power = inputs.outdoor_fan_power;
  args.controls_power = inputs.controls_power;
  args.reserved_44 = inputs.reserved_34;
  args.reserved_45 = inputs.reserved_35;

  const int heat = options.motor_heat_destination;
  // Exactly one destination is true. Any code other than 1 or 2 sends the motor heat to the
  // condenser.
  args.motor_heat_to_suction = logical(heat == 1);
  args.motor_heat_to_evaporator = logical(heat == 2);
  args.motor_heat_to_condenser = logical(heat != 1 && heat != 2);
  if (options.run_mode == 3) {
    // The option is overwritten too, so code that later reads options agrees with the argument
    // flag.
    options.drops_as_temperature = 2;  // rating runs take pressure drops
    args.drops_as_temperature = kCycleFalse;
  } else {
    args.drops_as_temperature = logical(options.drops_as_temperature == 1);
  }
  const bool as_temperature = args.drops_as_temperature == kCycleTrue;
  args.evaporator_refrigerant_drop = drop(inputs.evaporator_refrigerant_drop, u, as_temperature);
  args.condenser_refrigerant_drop = drop(inputs.condenser_refrigerant_drop, u, as_temperature);

  compressor_map_data.map_type = options.compressor_map_type;
  compressor_map_data.capacity_selector = options.capacity_selector;
  // Both flags are false for any stage code other than 2 or 3, and they are never true together.
  args.economizer = logical(options.economizer_stages == 2);
  args.intercooled = logical(options.economizer_stages == 3);

  unpack_cycle_conditions(options, inputs, args);
  unpack_exchangers(options, inputs, args);
  unpack_run_mode(options, inputs);

  args.unit_flag = 2;
  compressor_design_record.adjust_efficiency =
      logical(options.adjust_efficiency_from_design == 1);
}

}  // namespace vapron
