// Records of the cycle program and the host's two flat input records. Every record but the
// stop request is per thread and keeps its values from call to call on that thread.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/fixed_text.h"
#include "platform/thread_state.h"
#include "properties/storage.h"

namespace vapron {

// Logical values of the cycle records and argument lists.
inline constexpr std::int32_t kCycleTrue = -1;
inline constexpr std::int32_t kCycleFalse = 0;

inline constexpr int kCycleComponents = 5;  // components the host can name
inline constexpr int kCycleResultSlots = 23;

using CycleText80 = FixedText<80>;
using CycleText240 = FixedText<240>;
using CycleName12 = FixedText<12>;

// The host's option record, laid out as its int32[30].
struct CycleOptions {
  std::int32_t unit_system;                    // 0 IP, 1 SI with °C, 2 SI with K
  std::int32_t cycle_type;
  std::int32_t condenser_temperature_basis;
  std::int32_t compressor_input_mode;
  std::int32_t component_count;
  std::int32_t compressor_map_type;
  std::int32_t capacity_selector;
  std::int32_t economizer_stages;
  std::int32_t reserved_8;
  std::int32_t intermediate_pressure_search;
  std::int32_t stored_option_10;
  std::int32_t two_tank_pressure_search;
  std::int32_t motor_heat_destination;
  std::int32_t drops_as_temperature;
  std::int32_t condenser_flow_arrangement;
  std::int32_t evaporator_flow_arrangement;
  std::int32_t run_mode;                       // 1 simulate, 2 design, 3 rating
  std::int32_t optimise;
  std::int32_t optimise_target;
  std::int32_t hx_imposed_quantity;
  std::int32_t map_unit_system;
  std::int32_t base_directory_length;
  std::int32_t compressor_description_length;
  std::int32_t refrigerant_label_length;
  std::int32_t note_text_length;
  std::int32_t condenser_tubes_enhanced;
  std::int32_t evaporator_tubes_enhanced;
  std::int32_t optimise_evaporator_circuits;
  std::int32_t report_title_length;
  std::int32_t adjust_efficiency_from_design;
};
static_assert(sizeof(CycleOptions) == 30 * sizeof(std::int32_t));
static_assert(offsetof(CycleOptions, adjust_efficiency_from_design) == 29 * sizeof(std::int32_t));

// The host's number record, laid out as its double[120]. The stage efficiencies are
// numbered by the word of the argument-list item they feed.
struct CycleInputs {
  std::array<double, kCycleComponents> mass_fraction;  // 0-4
  double compressor_isentropic_efficiency;             // 5
  double compressor_volumetric_efficiency;
  double motor_efficiency;
  double capacity_or_multiplier;
  double evaporating_temperature;                      // 9
  double evaporator_superheat;
  double condensing_temperature;
  double subcooling_or_gas_cooler_outlet_temperature;
  double llsl_effectiveness;
  double indoor_fan_power;                             // 14
  double outdoor_fan_power;
  double controls_power;
  double suction_line_drop;
  double discharge_line_drop;
  double evaporator_refrigerant_drop;                  // 19
  double condenser_refrigerant_drop;
  double reserved_21;
  double intermediate_pressure_1;
  double intermediate_pressure_2;
  double stage_isentropic_efficiency_1;                // 24
  double stage_isentropic_efficiency_2;
  double stage_volumetric_efficiency_1;
  double stage_motor_efficiency_1;
  double stage_isentropic_efficiency_3;                // 28
  double stage_isentropic_efficiency_4;
  double stage_volumetric_efficiency_3;
  double stage_motor_efficiency_3;
  double evaporator_saturation_drop;                   // 32
  double condenser_saturation_drop;
  double reserved_34;
  double reserved_35;
  double evaporator_htf_inlet_temperature;             // 36
  double evaporator_htf_outlet_temperature;
  double evaporator_ua_or_lmtd;
  double evaporator_area_a;
  double evaporator_area_b;
  double evaporator_tube_diameter;
  double evaporator_circuits;
  double condenser_htf_inlet_temperature;              // 43
  double condenser_htf_outlet_temperature;
  double condenser_ua_or_lmtd;
  double condenser_area_a;
  double condenser_area_b;
  double condenser_tube_diameter;
  double condenser_circuits;                           // 49
  std::array<double, 50> compressor_data;              // 50-99
  std::array<double, 10> capacity_map_coefficient;     // 100-109
  std::array<double, 10> power_map_coefficient;        // 110-119
};
static_assert(sizeof(CycleInputs) == 120 * sizeof(double));
static_assert(offsetof(CycleInputs, stage_isentropic_efficiency_1) == 24 * sizeof(double));
static_assert(offsetof(CycleInputs, evaporator_htf_inlet_temperature) == 36 * sizeof(double));
static_assert(offsetof(CycleInputs, compressor_data) == 50 * sizeof(double));

// The argument list that the entry builds once per call and hands to the solution pass and
// the state-point solver. Comments give the list position.
struct CycleArguments {
  std::array<double, kMaxComponents> mass_fractions{};   // 1
  std::array<double, kMaxComponents> mole_fractions{};   // 2
  double molar_mass = 0.0;                               // 3, g/mol
  double evaporating_temperature = 0.0;                  // 4, K
  std::int32_t cycle_type = 0;                           // 5
  double evaporator_superheat = 0.0;                     // 6, K
  double condensing_temperature = 0.0;                   // 7, K or gas-cooler kPa
  std::int32_t condenser_basis = 0;                      // 8
  double subcooling = 0.0;                               // 9, K (or gas-cooler outlet K)
  double llsl_effectiveness = 0.0;                       // 10
  double suction_line_drop = 0.0;                        // 11, K
  double discharge_line_drop = 0.0;                      // 12, K or kPa
  std::int32_t compressor_input_mode = 0;                // 13
  std::array<double, 2> isentropic_efficiency{};         // 14
  std::array<double, 2> volumetric_efficiency{};         // 15
  std::array<double, 2> motor_efficiency{};              // 16
  double capacity = 0.0;                                 // 17, kW
  double indoor_fan_power = 0.0;                         // 18, kW
  double outdoor_fan_power = 0.0;                        // 19
  double controls_power = 0.0;                           // 20
  std::int32_t unit_flag = 0;                            // 21
  std::array<double, 12> performance_table{};            // 22
  std::array<CycleText80, 12> result_texts{};            // 23
  std::int32_t economizer = kCycleFalse;                 // 24
  double intermediate_pressure_1 = 0.0;                  // 25, kPa
  double intermediate_pressure_2 = 0.0;                  // 26, kPa
  double one_tank_pressure_search = 0.0;                 // 27
  std::int32_t intercooled = kCycleFalse;                // 28
  std::array<double, kCycleResultSlots> temperature_results{};      // 29
  std::array<double, kCycleResultSlots> pressure_results{};         // 30
  std::array<double, kCycleResultSlots> specific_volume_results{};  // 31
  std::array<double, kCycleResultSlots> enthalpy_results{};         // 32
  std::array<double, kCycleResultSlots> entropy_results{};          // 33
  double two_tank_pressure_search = 0.0;                 // 34
  std::array<double, 4> stage_isentropic_efficiency{};   // 35
  std::array<double, 4> stage_volumetric_efficiency{};   // 36
  std::array<double, 4> stage_motor_efficiency{};        // 37
  double evaporator_refrigerant_drop = 0.0;              // 38
  double condenser_refrigerant_drop = 0.0;               // 39
  std::int32_t motor_heat_to_suction = kCycleFalse;      // 40
  std::int32_t motor_heat_to_evaporator = kCycleFalse;   // 41
  std::int32_t motor_heat_to_condenser = kCycleFalse;    // 42
  std::int32_t drops_as_temperature = kCycleFalse;       // 43
  double reserved_44 = 0.0;                              // 44
  double reserved_45 = 0.0;                              // 45
  double evaporator_mass_flow = 0.0;                     // 46, kg/s
  double refrigerant_mass_flow = 0.0;                    // 47, kg/s
  double evaporator_load = 0.0;                          // 48, kW
  double condenser_load = 0.0;                           // 49, kW
  std::int32_t final_pass = kCycleFalse;                 // 50
  double performance_objective = 0.0;                    // 51
  std::int32_t evaporator_flow_arrangement = 3;          // 52
  std::int32_t condenser_flow_arrangement = 3;           // 53
};

struct HxGeometry {
  double evaporator_thermal_resistance = 0.0;  // K/kW
  double condenser_thermal_resistance = 0.0;
  std::int32_t stored_option_10 = 0;
  double evaporator_area = 0.0;                // m2
  double evaporator_area_ratio = 0.0;
  double condenser_area = 0.0;
  double condenser_area_ratio = 0.0;
  double evaporator_tube_diameter = 0.0;       // m
  double condenser_tube_diameter = 0.0;
  double evaporator_ua_reference = 0.0;        // K/kW
  double condenser_ua_reference = 0.0;
  double evaporator_refrigerant_area = 0.0;    // m2
  double condenser_refrigerant_area = 0.0;
  double evaporator_circuits = 0.0;
  double condenser_circuits = 0.0;
  double evaporator_dp_reference = 0.0;
  double condenser_dp_reference = 0.0;
};

struct HxOperation {
  std::int32_t ua_run_mode = 0;  // 0 simulate, 1 design, 2 rating
  std::int32_t dp_run_mode = 0;
  double evaporator_ua = 0.0;    // kW/K
  double condenser_ua = 0.0;
  double evaporator_lmtd = 0.0;  // K
  double condenser_lmtd = 0.0;
  std::int32_t ua_imposed = kCycleFalse;
  std::int32_t lmtd_imposed = kCycleFalse;
  double evaporator_htf_inlet_temperature = 0.0;  // K
  double evaporator_htf_outlet_temperature = 0.0;
  double condenser_htf_inlet_temperature = 0.0;
  double condenser_htf_outlet_temperature = 0.0;
  double evaporator_mass_flux = 0.0;              // kg/(m2 s), per circuit
  double condenser_mass_flux = 0.0;
  double evaporator_computed_mass_flux = 0.0;
  double condenser_computed_mass_flux = 0.0;
  double evaporator_saturation_drop = 0.0;        // kPa or K
  double condenser_saturation_drop = 0.0;
  std::int32_t evaporator_tubes_enhanced = kCycleFalse;
  std::int32_t condenser_tubes_enhanced = kCycleFalse;
};

struct CompressorMapData {
  std::int32_t hx_configuration_evaporator = 3;
  std::int32_t hx_configuration_condenser = 3;
  std::int32_t optimise_tube_diameters = kCycleFalse;
  std::int32_t optimise_condenser_circuits = kCycleFalse;
  std::int32_t optimise_evaporator_circuits = kCycleFalse;
  FixedText<40> map_file_name;
  double capacity = 0.0;
  std::int32_t capacity_selector = 0;
  FixedText<40> compressor_description;
  std::int32_t map_type = 0;
  std::int32_t map_unit_system = 0;
  std::array<double, 50> compressor_data{};                    // 10 x 5, host fields 50-99
  std::array<std::array<double, 10>, 2> map_coefficients{};   // capacity row, power row
};

// Fields in the order of the two lines of "CompCoeff.dat", then the option that arms it.
struct CompressorDesignRecord {
  double design_efficiency_intercept = 0.0;
  double reserved_value_1 = 0.0;
  double reserved_value_2 = 0.0;
  std::int32_t design_record_flag = 0;
  std::int32_t design_compressor_input_mode = 0;
  std::int32_t adjust_efficiency = kCycleFalse;
};

// What the evaporator coefficient routines hand to the in-tube boiling coefficient.
struct TwoPhaseTubeData {
  double molar_mass = 0.0;                          // g/mol
  std::array<double, kMaxComponents> composition{};  // mole fractions
  double critical_pressure = 0.0;                   // kPa
  double tube_diameter = 0.0;                       // m
};

struct CriticalPointData {
  double critical_temperature = 0.0;  // K
  double critical_pressure = 0.0;     // kPa
  double critical_volume = 0.0;       // L/mol
  double critical_density = 0.0;      // mol/L
};

// Set from another thread by DETECTSUB while a run goes on: one request for the process, seen
// by the runs of every thread.
struct StopRequest {
  std::atomic<std::int32_t> stop_flag{0};
};

// A run's own decision to end early (the solution pass gives up on its targets or its solver).
// Per thread: a run that fails on one thread does not stop the runs of the others.
struct RunAbort {
  std::int32_t aborted = kCycleFalse;
};

struct RunPaths {
  CycleText240 base_directory;
  std::int32_t base_directory_length = 0;
  FixedText<3> version_text;
  PathText dpd_path;
  PathText dua_path;
  PathText compressor_coefficients_path;
  PathText log_path;
};

struct RunTexts {
  std::int32_t compressor_description_length = 0;
  std::int32_t refrigerant_label_length = 0;
  std::int32_t report_title_length = 0;
  CycleText80 report_title;
  CycleText80 refrigerant_label;
};

struct InputStaging {
  std::array<CycleText80, kCycleComponents> component_names;
  std::array<std::int32_t, kCycleComponents> component_name_lengths{};  // within 0-80
  CycleText80 reference_state_text;
  CycleText80 compressor_description;
  CycleText80 refrigerant_label;
  CycleText240 note_text;
  std::array<CycleName12, kMaxComponents> short_names;       // first 12 characters of each name
  std::array<CycleName12, kMaxComponents> translated_names;  // after the designation table
  FixedText<3> reference_state_code;
  std::array<double, kMaxComponents> mass_fractions{};
  std::array<double, kMaxComponents> mole_fractions{};
  double molar_mass = 0.0;
  std::array<std::int32_t, kMaxComponents> component_index{};
  std::array<PathText, kCycleComponents> fluid_paths;
  PathText mixing_path;
  std::int32_t ierr = 0;
  ErrorText herr;
  // The performance table, the 12 result texts and the efficiencies live in CycleArguments.
  std::array<CycleText80, 47> extra_result_texts;
};

// Filled by FILL_COMPONENT_TABLE; component i in entry i-1.
struct ComponentTable {
  std::array<std::int32_t, kMaxComponents> index{};
  std::array<FixedText<20>, kMaxComponents> name;
  std::array<FixedText<5>, kMaxComponents> short_code;
  std::array<double, kMaxComponents> molar_mass{};             // g/mol
  std::array<double, kMaxComponents> critical_temperature{};   // K
  std::array<double, kMaxComponents> reference_temperature{};  // K
};

// Set by the console dialogue (1 or 3); 0 otherwise.
struct ReferenceStateChoice {
  std::int32_t reference_option = 0;
};

// Working storage of the near-critical check.
struct CycleErrorText {
  ErrorText herr;
  std::array<double, kMaxComponents> liquid_composition{};
  std::array<double, kMaxComponents> vapour_composition{};
};

// The solution pass's flags, shared with the solver, the design writers, the optimisers and
// the entry. Every field keeps its value until a writer changes it.
struct PassFlags {
  std::int32_t converged = 0;
  std::int32_t pass_failed = kCycleFalse;
  std::int32_t optimiser_running = kCycleFalse;
  std::int32_t solver_abort = 0;
  // A pressure search of the solver's last call ended at its iteration limit: its states
  // are those of an unfinished search, which no exchanger can be matched to.
  std::int32_t search_failed = kCycleFalse;
  // The final pass filled the result arrays and wrote the reports.
  std::int32_t final_pass_done = kCycleFalse;
  std::int32_t intermediate_pressure_too_high = kCycleFalse;
  std::int32_t intermediate_pressure_too_low = kCycleFalse;
  std::int32_t state3_error_a = kCycleFalse;  // isentropic discharge
  std::int32_t state3_ierr_a = 0;
  ErrorText state3_herr_a;
  std::int32_t state3_error_b = kCycleFalse;  // actual discharge
  std::int32_t state3_ierr_b = 0;
  ErrorText state3_herr_b;
  std::int32_t condensation_mass_flux_warning = 0;  // 1 below the range, 2 above
  double condensation_mass_flux = 0.0;
  std::int32_t condensation_reynolds_warning = 0;
  double condensation_liquid_reynolds = 0.0;
  std::int32_t evaporation_mass_flux_warning = 0;
  double evaporation_mass_flux = 0.0;
  std::int32_t evaporation_heat_flux_warning = 0;
  double evaporation_heat_flux = 0.0;
  std::int32_t evaporator_circuits_too_many = kCycleFalse;
  std::int32_t evaporator_circuits_too_few = kCycleFalse;
  std::int32_t condenser_circuits_too_many = kCycleFalse;
  std::int32_t condenser_circuits_too_few = kCycleFalse;
  double condenser_glide = 0.0;  // K, dew minus bubble
  double evaporator_glide = 0.0;
};

// The liquid-line/suction-line exchanger shared by its design and rating routines. The flow is
// molar in kmol/s (kg/s over g/mol): times a molar cp it is a capacity rate in kW/K, times the
// molar mass the mass flow in kg/s.
struct LlslHxData {
  double refrigerant_flow = 0.0;
  double suction_dp_coefficient = 0.0;
  double liquid_dp_coefficient = 0.0;
  double overall_coefficient = 0.0;    // kW/(m2 K)
  double suction_tube_diameter = 0.0;  // m
  double liquid_tube_diameter = 0.0;   // m
  double length = 0.0;                 // m
  double area = 0.0;                   // m2
  double liquid_side_factor = 0.0;
  std::int32_t mode = 0;               // rating: 2 effectiveness from area, 3 area from it
};

inline constexpr int kStatePoints = 12;  // points 1-11 used
inline constexpr double kUnsetStateValue = -9000000000.0;

// The molar state table of the cycle, point k at index k - 1. The solver keeps it between
// calls: its start values and searched pressures carry over.
struct StatePointArrays {
  using Row = std::array<double, kStatePoints>;
  static constexpr Row unset() {
    Row r{};
    for (double& x : r) x = kUnsetStateValue;
    return r;
  }
  Row pressure = unset();     // kPa
  Row temperature = unset();  // K
  Row quality = unset();      // molar
  Row volume = unset();       // L/mol
  Row enthalpy = unset();     // J/mol
  Row entropy = unset();      // J/(mol K)
};

inline constexpr int kExtraStates = 12;

// The extra states of the multi-stage cycles (extra k at index k - 1), molar from the solver
// and per mass after the state-table finish, with a head of points 1-11 and the molar masses
// of the phase compositions.
struct ExtraStateTable {
  std::array<double, 11> head_temperature{};     // K
  std::array<double, 11> head_pressure{};        // kPa
  std::array<double, 11> head_enthalpy{};        // J/mol
  std::array<double, 11> head_specific_volume{}; // m3/kg
  std::array<double, kExtraStates> enthalpy{};
  std::array<double, kExtraStates> entropy{};
  std::array<double, kExtraStates> volume{};
  std::array<double, kExtraStates> pressure{};
  std::array<double, kExtraStates> temperature{};
  std::array<double, kExtraStates> quality{};
  std::array<double, 6> phase_molar_mass{};      // W1-W6, g/mol
};

// The solver's figures of the last pass that the state-table finish and the reports read:
// flash-tank vapour fractions and the motor heat per mass to the evaporator and condenser.
struct StageValues {
  double x1 = 0.0;   // one tank
  double x2 = 0.0;   // first of two tanks
  double x3 = 0.0;   // second of two tanks
  double qme = 0.0;  // kJ/kg
  double qmc = 0.0;
};

// The unit labels of the last state-table finish, for the reports of that unit system.
struct UnitLabels {
  FixedText<2> power;
  FixedText<3> pressure;
  FixedText<6> specific_enthalpy;
  FixedText<6> specific_volume;
  FixedText<10> specific_entropy;
  FixedText<7> volumetric_capacity;
  FixedText<4> mass_flow;
  FixedText<6> capacity;
};

VAPRON_LOCAL_TLS inline constinit thread_local PassFlags pass_flags;
VAPRON_LOCAL_TLS inline constinit thread_local UnitLabels unit_labels;
VAPRON_LOCAL_TLS inline constinit thread_local StatePointArrays state_point_arrays;
VAPRON_LOCAL_TLS inline constinit thread_local ExtraStateTable extra_state_table;
VAPRON_LOCAL_TLS inline constinit thread_local StageValues stage_values;
// The argument list of the current run; the entry builds it once per call.
// Not VAPRON_LOCAL_TLS: the host program reads the performance figures of its run here, so the
// library reaches this record by its symbol.
inline constinit thread_local CycleArguments cycle_arguments;

VAPRON_LOCAL_TLS inline constinit thread_local HxGeometry hx_geometry;
VAPRON_LOCAL_TLS inline constinit thread_local HxOperation hx_operation;
VAPRON_LOCAL_TLS inline constinit thread_local CompressorMapData compressor_map_data;
VAPRON_LOCAL_TLS inline constinit thread_local CompressorDesignRecord compressor_design_record;
VAPRON_LOCAL_TLS inline constinit thread_local CriticalPointData critical_point_data;
VAPRON_LOCAL_TLS inline constinit thread_local TwoPhaseTubeData two_phase_tube_data;
inline StopRequest stop_request;
VAPRON_LOCAL_TLS inline constinit thread_local RunAbort run_abort;
VAPRON_LOCAL_TLS inline constinit thread_local RunPaths run_paths;
VAPRON_LOCAL_TLS inline constinit thread_local RunTexts run_texts;
VAPRON_LOCAL_TLS inline constinit thread_local InputStaging input_staging;
VAPRON_LOCAL_TLS inline constinit thread_local ComponentTable component_table;
VAPRON_LOCAL_TLS inline constinit thread_local ReferenceStateChoice reference_state_choice;
VAPRON_LOCAL_TLS inline constinit thread_local CycleErrorText cycle_error_text;
VAPRON_LOCAL_TLS inline constinit thread_local LlslHxData llsl_hx_data;

// True once the host asked for a stop (DETECTSUB(1)) or this thread's run gave up.
inline bool run_stop_requested() {
  return stop_request.stop_flag.load() == 1 || run_abort.aborted != kCycleFalse;
}

}  // namespace vapron
