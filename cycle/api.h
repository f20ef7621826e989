// Public routines of the cycle program, grouped by family.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "cycle/records.h"
#include "platform/fixed_text.h"

namespace vapron {

// ---- Input records and unit conversion (input_records.cpp) --------------------------------

// The host's text arguments, each viewed over its full fixed length, and their used lengths.
struct CycleHostTexts {
  std::array<std::string_view, kCycleComponents> component_file_names;  // 80 characters each
  std::array<std::int32_t, kCycleComponents> name_lengths{};
  std::string_view reference_state_text;    // 80
  std::string_view compressor_description;  // 80
  std::string_view refrigerant_label;       // 80
  std::string_view note_text;               // 240
  std::string_view base_directory;          // 240
  std::string_view report_title;            // 80
};

// The used characters of a host text: a used length of 0 or less gives none, one beyond the
// text counts as the whole text.
std::string_view USED_TEXT(std::string_view text, std::int32_t used_length);

// Copies the host's texts with their used lengths into InputStaging, RunTexts, RunPaths and
// the compressor description of CompressorMapData.
void STORE_RUN_TEXTS(const CycleHostTexts& texts, const CycleOptions& options);

// folder + "/" + name, a "\" in either read as a separator; an empty folder gives the name
// alone. A result longer than 255 characters is an error and leaves path blank.
void JOIN_PATH(std::string_view folder, std::string_view name, PathText& path, int& ierr,
               ErrorText& herr);

// The paths of "DPD.dat", "DUA.dat", "CompCoeff.dat" and "KVLOG.TXT" in the base directory.
void BUILD_RUN_PATHS(int& ierr, ErrorText& herr);

// Unpacks the host's records into the argument list and the cycle records, in SI with
// kelvin. Writes back CycleOptions.drops_as_temperature (run mode 3) and, in IP, the two
// intermediate pressures. A component count outside 1-5 is refused before anything is
// written.
void UNPACK_CYCLE_INPUTS(CycleOptions& options, CycleInputs& inputs, CycleArguments& args,
                         int& ierr, ErrorText& herr);

// ---- Property interface in cycle units (property_interface.cpp) --------------------------
// K, kPa (100 kPa for TRANSPORT_TP and DENSITY_TP), molar volumes 1/D in L/mol, J/mol,
// J/(mol K). Logical flags are true (-1) when the engine call returned a non-zero error
// number; a zero density gives a molar volume of 0.

// Bubble point of x (lbubble true) or dew point of y at T; x and y receive the phases.
void REFRIGERANT_SAT_T(double t, double* x, double* y, double& p, double& vl, double& vv,
                       std::int32_t lbubble, std::int32_t& lerr);
void REFRIGERANT_SAT_P(double p, double* x, double* y, double& t, double& vl, double& vv,
                       std::int32_t lbubble, std::int32_t& lerr);
// The critical point of x (K, kPa, mol/L): CRITICAL_PARAMETERS, refined for a blend by
// MIXTURE_CRITICAL_POINT from that estimate; a failed refinement keeps the estimate. The pair
// is that of CRITICAL_PARAMETERS.
void REFRIGERANT_CRITICAL_POINT(const double* x, double& tc, double& pc, double& dc, int& ierr,
                                ErrorText& herr);
// mode 1: h alone (cv, cp, w = 0); otherwise h, cv, cp and w.
void REFRIGERANT_PROPERTIES_TV(int mode, double t, double v, const double* z, double& h,
                               double& cv, double& cp, double& w);
// kph 1 or 2: that phase's density, its pressure written back into p; otherwise the flash.
void REFRIGERANT_PROPERTIES_TP(int kph, double t, double& p, const double* z, double& h,
                               double& s, double& cv, double& cp, double& w);
double REFRIGERANT_ENTROPY_TV(double t, double v, const double* z);
double REFRIGERANT_PRESSURE_TV(double t, double v, const double* z);
// The flash at (P, h) or (P, s); a single-phase state gets its missing phase from the
// saturation state at P; hl, hv (sl, sv) at the flash temperature.
void REFRIGERANT_STATE_PH(double h, double p, const double* z, double& t, double& q, double* x,
                          double* y, double& vl, double& vv, double& hl, double& hv);
void REFRIGERANT_STATE_PS(double s, double p, const double* z, double& t, double& q, double* x,
                          double* y, double& vl, double& vv, double& sl, double& sv);
// Viscosity (uPa s) and conductivity (W/(m K)); 0 for both inside the two-phase region.
void REFRIGERANT_TRANSPORT_TP(double p, double t, double& d, const double* z, double& eta,
                              double& tcx, int kph);
void REFRIGERANT_DENSITY_TP(double p, double& d, double t, const double* z, int kph, int& ierr);
void REFRIGERANT_FLASH_TP(double p, double t, const double* z, double* x, double* y, double& q,
                          int& n, double& vl, double& vv);
// The composition of REFRIGERANT_VOLUME_TP, which refuses one that is not normalised.
void REFRIGERANT_SET_COMPOSITION(const double* z);
void REFRIGERANT_VOLUME_TP(double t, double p, double& v, std::int32_t lliquid,
                           std::int32_t& lerr);
void REFRIGERANT_CRITICAL_POINT(const double* z, double& tc, double& pc, double& vc);
// ComponentTable for components 1..n (at most 20) from their 12-character file names.
void FILL_COMPONENT_TABLE(int n, std::int32_t* index_list, const CycleName12* names);
// "ASH" (reference option 4) or "IIR" (5) for the mixture z; other options do nothing.
void SET_CYCLE_REFERENCE_STATE(const double* z);
using PairMatrix = std::array<std::array<double, kMaxComponents>, kMaxComponents>;
void ZERO_PAIR_MATRICES(PairMatrix& a, PairMatrix& b);
void CLEAR_RESULT_VALUE(double& r);

// ---- Refrigerant set-up (refrigerant_setup.cpp) ------------------------------------------

// A leading "r" becomes "R" in names_in; names_out gets the names with the short designations
// (R744., R290. ...) replaced by their fluid-file names.
void TRANSLATE_REFRIGERANT_DESIGNATIONS(int nc, CycleName12* names_in, CycleName12* names_out);
// Builds the fluid paths "<base>/fluids/<name>" and the mixing path, runs SETUP, the mole
// fractions (InputStaging and args) and the reference state. Returns 0, the run to end, when
// a path is longer than 255 characters or SETUP fails (the critical point is then cleared);
// else 1, with a SETREF failure in the pair. The pair is also kept in InputStaging.
int LOAD_REFRIGERANT(CycleArguments& args, int& ierr, ErrorText& herr);
// Component table, phase envelope and the critical point of the run's mole fractions into
// CriticalPointData (critical volume 1/Dc, 0 for no density).
void STORE_CRITICAL_POINT(int& ierr, ErrorText& herr);

// ---- Near-critical check (near_critical_check.cpp) ----------------------------------------

// result 0 clear, 1 near-critical, 2 above the critical region, for a condensing temperature
// (K) on condenser basis 1 bubble, 2 mean, 3 dew; the critical temperature in °F (unit flag
// 0) or °C for display.
void NEAR_CRITICAL_CHECK(const double* x, std::int32_t unit_flag, std::int32_t basis,
                         double condensing_temperature, std::int32_t& result,
                         double& critical_temperature_display);

// ---- Compressor map (compressor_map.cpp) -------------------------------------------------

// The map's row 1 (capacity in kW, or mass flow in kg/s for type 1) or row 2 (power in kW; as
// evaluated for type 3) at suction and discharge conditions x1, x2: saturation temperatures (K)
// for types 1 and 3, pressures (kPa) for type 2. 0 for a map type outside 1-3 or a row other
// than 1 and 2.
double MAP_POLYNOMIAL(double x1, double x2, int row);
// One pass of the map: from the state-point arrays (state k at index k - 1; pressure,
// temperature, molar enthalpy, molar volume, molar entropy, quality) it sets T9, the capacity
// (kW), the isentropic efficiency and the actual discharge into states 4 and 3. Refused, with
// nothing changed, for a map type outside 1-3 and where the map gives no flow, no power or no
// efficiency to divide by.
void COMPRESSOR_MAP_STEP(double wmm, const double* z, double* p, double* t, double* h, double* v,
                         double* s, double* q, double suction_drop, double discharge_drop,
                         double& capacity, double& eta, int& ierr, ErrorText& herr);
// Fills the map record from "cmp\" + map_file_name and sets its capacity to capacity1 when
// capacity_selector is 1, else capacity2. Failures are written to the console and returned:
// ierr 1 file missing, 2 end of file, 3 unreadable field.
void READ_COMPRESSOR_MAP_FILE(double capacity1, double capacity2, int& ierr, ErrorText& herr);

// ---- Cycle utilities (cycle_utilities.cpp) ------------------------------------------------

double FAHRENHEIT_TO_KELVIN(double t);
double KELVIN_TO_FAHRENHEIT(double t);
double KPA_TO_PSI(double p);
// 1 when the answer's first character is that of one of the yes letters, else 0 when it is
// that of one of the no letters, else -1. An empty text counts as a blank.
int CLASSIFY_YES_NO_ANSWER(std::string_view answer, std::string_view yes1, std::string_view yes2,
                           std::string_view yes3, std::string_view no1, std::string_view no2);
// Molar mass (g/mol) of x over the nc components of ComponentTable.
double MIXTURE_MOLAR_MASS_FROM_TABLE(const double* x);
// Mass quality from the overall mass fraction w of component 1 and the phase mole fractions;
// 0 for fewer than two components and for phases that do not differ in mass fraction.
double MASS_QUALITY(double w, const double* x_liq, const double* x_vap);
// Drops from the log open on log_unit every line that begins with the key's first character,
// with the three lines after it, and reopens the log by run_paths.log_path holding the rest.
void PRUNE_LOG(std::string_view key, int log_unit, int& ierr, ErrorText& herr);

// ---- The run's log "KVLOG.TXT" (run_log.cpp) ---------------------------------------------

inline constexpr int kRunLogUnit = 10;

// Deletes and re-creates the log at run_paths.log_path and keeps it open on kRunLogUnit.
void CREATE_RUN_LOG(int& ierr, ErrorText& herr);
// One blank and the text; an empty text writes an empty line. Nothing when no log is open.
void LOG_TEXT_LINE(std::string_view text);
// " ierr = ", the number and the whole message on one line.
void LOG_ERROR_LINE(int ierr, std::string_view herr);
void CLOSE_RUN_LOG();

// ---- Simulation entry (simulation_entry.cpp) ----------------------------------------------

// The host's five result arrays and its summary.
struct CycleResultArrays {
  double* temperature;      // 23 values
  double* enthalpy;         // 23
  double* specific_volume;  // 23
  double* pressure;         // 23
  double* entropy;          // 23
  double* hx_summary;       // 10
};

// The status word of a run that a stop request (DETECTSUB(1)) ended before its final pass
// completed, whatever the word held before. A host that passes a status other than 0 or 1
// gets it back from a run without a check, so it passes 0 or 1 to tell a stop apart.
inline constexpr std::int32_t kCycleStatusStopped = -1;

// One complete simulation; status in: 1 asks for the near-critical check; out: 0 after a
// failed set-up, 1 or 2 from the check, kCycleStatusStopped after a stop request, else as
// passed. The five result arrays and the summary receive the run's figures only when its
// final pass completed; a stopped or failed run leaves them as they were.
void VAPRONTX_V1(std::int32_t& status, CycleOptions& options, CycleInputs& inputs,
                 const CycleResultArrays& results, const CycleHostTexts& texts);
// Stores the flag; 1 stops a running simulation at its next check. Safe from another thread.
// The request is one for the process: DETECTSUB(1) stops the runs of every thread at their next
// checks, and every VAPRONTX_V1 clears it when it starts, so a run that starts on any thread
// withdraws a request still pending. A run that gives up by itself (targets it cannot match, a
// solver that fails) ends only that run. Everything else a run uses is its thread's own.
void DETECTSUB(std::int32_t flag);

// ---- Solution pass (solution_pass.cpp) ----------------------------------------------------

void SOLUTION_PASS(CycleArguments& args);

// ---- State-point solver (state_point_solver.cpp) ------------------------------------------

void STATE_POINT_SOLVER(CycleArguments& args);

// ---- State-table finish (state_table_finish.cpp) ------------------------------------------

// The argument list of the state-table finish and the cycle report writer, in its order.
// Built over the run's records, or over copies of them for a report in other units.
struct StateTableArguments {
  double& molar_mass;
  double* mass_fractions;          // 20
  double* mole_fractions;          // 20
  double* pressure;                // StatePointArrays rows, 12 each
  double* temperature;
  double* enthalpy;
  double* volume;
  double* entropy;
  double* quality;
  double& evaporating_temperature;
  std::int32_t& cycle_type;
  double& condensing_temperature;  // or gas-cooler pressure
  std::int32_t& condenser_basis;
  double* isentropic_efficiency;   // 2 words
  double* motor_efficiency;        // 2
  double& llsl_effectiveness;
  double& suction_line_drop;
  double& discharge_line_drop;
  double* second_efficiency;       // 2
  double& capacity;
  double& indoor_fan_power;
  double& outdoor_fan_power;
  double& controls_power;
  std::int32_t& unit_flag;
  std::int32_t& compressor_input_mode;
  double* performance_table;       // 12
  double& intermediate_pressure_1;
  double& intermediate_pressure_2;
  std::int32_t& economizer;
  std::int32_t& intercooled;
  double& x1;
  double& x2;
  double& x3;
  double* stage_isentropic_efficiency;  // 4
  double* stage_second_efficiency;      // 4
  double* stage_motor_efficiency;       // 4
  std::int32_t& motor_heat_to_suction;
  std::int32_t& motor_heat_to_evaporator;
  std::int32_t& motor_heat_to_condenser;
  double& qme;
  double& qmc;
  std::int32_t& drops_as_temperature;
  double& evaporator_mass_flow;
  double& refrigerant_mass_flow;
  double& evaporator_load;
  double& condenser_load;
  double& performance_objective;
};

// The list over args, state_point_arrays and stage_values.
StateTableArguments state_table_arguments(CycleArguments& args);
// Per-mass state table, ExtraStateTable head, mass flows, loads, COPs and the performance
// table in the units of the unit flag.
void FINISH_STATE_TABLE(StateTableArguments& a);

// ---- Reports of the final pass (reports/) -------------------------------------------------

void WRITE_CYCLE_REPORT(StateTableArguments& a);
// Line sizing and "line_SIC.txt" (unit flag 1, mass flow kg/s) or "line_ENG.txt" (0, lb/h);
// x (20) receives the bubble-point liquid; the report is read back into report_lines (37).
void LINE_SIZING_REPORT(std::int32_t unit_flag, double* x, double molar_mass,
                        double refrigerant_mass_flow, double llsl_effectiveness,
                        CycleText80* report_lines);

// ---- Exchanger models (segment_exchanger.cpp, flow_path_exchanger.cpp) ------------------
// States by point number k at index k - 1 (the result arrays' slots); molar enthalpies J/mol.
// The mean difference is zero or negative when the exchanger cannot reach the states.

// Cross-flow.
void DTCR5(const double* composition, std::int32_t first_point, std::int32_t last_point,
           const double* point_temperatures, const double* point_enthalpies,
           const double* point_pressures, double htf_inlet_temperature,
           double htf_outlet_temperature, double& mean_difference, double& liquid_zone_fraction,
           double& vapour_zone_fraction, double refinement_tolerance, std::int32_t& finished);
// Its steps. One secant step kept inside [lo, hi]; next_x is left alone when the residual did
// not move; bracket_closed is set when the bracket ends lie within tol.
void BRACKETED_SECANT_STEP(int iteration, double step, double lo, double hi, double x, double f,
                           double tol, double& next_x, std::int32_t& bracket_closed);
// Corrected mean difference of the two streams' end temperatures (either order in a pair); the
// smaller end difference when they cross, 0 beyond what cross-flow reaches.
double CROSSFLOW_MEAN_DIFFERENCE(double hot_a, double hot_b, double cold_a, double cold_b);
// The HTF outlet temperature a zone approaches with unbounded area.
double CROSSFLOW_LIMIT_TEMPERATURE(double refrigerant_a, double refrigerant_b,
                                   double htf_inlet_temperature, std::int32_t refrigerant_hot);
// A gliding two-phase zone in segments of equal enthalpy change; zone_capacity is the HTF
// capacity rate of the zone's area.
void CROSSFLOW_GLIDE_ZONE(const double* composition, double h_start, double p_start,
                          double t_start, double h_end, double p_end, double t_end,
                          double htf_inlet_temperature, double zone_capacity,
                          double& zone_mean_difference, std::int32_t& zone_failed,
                          double refinement_tolerance);
// Counter-flow (arrangement 1) and parallel flow (2).
void FLOWPATH_EXCHANGER_MODEL(double imposed_mean_difference, const double* composition,
                              std::int32_t first_point, std::int32_t last_point,
                              const double* point_temperatures, const double* point_enthalpies,
                              const double* point_pressures, double htf_inlet_temperature,
                              double htf_outlet_temperature, double& mean_difference,
                              double& liquid_zone_fraction, double& vapour_zone_fraction,
                              double refinement_tolerance, std::int32_t arrangement);
// One gliding two-phase zone of the flow-path model: segments of equal enthalpy change, halved
// (at most 7 times) until the mean difference settles. Sets zone_failed, never clears it.
void FLOWPATH_GLIDE_ZONE(double imposed_mean_difference, const double* composition,
                         double start_enthalpy, double start_pressure, double start_temperature,
                         double end_enthalpy, double end_pressure, double end_temperature,
                         double end_htf_temperature, double start_htf_temperature,
                         double& zone_mean_difference, std::int32_t& zone_failed,
                         double refinement_tolerance);
// Refrigerant entropy change plus the HTF's; temperatures in °F (unit system 0), °C (1) or K.
void EXCHANGER_ENTROPY_GENERATION(std::int32_t unit_system, double inlet_enthalpy,
                                  double outlet_enthalpy, double inlet_entropy,
                                  double outlet_entropy, double htf_inlet_temperature,
                                  double htf_outlet_temperature, double& entropy_generation,
                                  double& htf_entropy_change);

// ---- Design writers and rating correlations (tube_correlations.cpp) ----------------------
// Pressures kPa, molar enthalpies J/mol, mass flows kg/s; the two logicals are positions 24
// and 28 of the argument list.

void DESIGN_TUBE_PRESSURE_DROP(const double* x, double wm, double p4, double p5, double p6,
                               double p9, double p10, double p11, double h5, double h6,
                               double h9, double h10, double me, double mc,
                               std::int32_t economizer, std::int32_t intercooled);
void DESIGN_UA(const double* x, double wm, double p5, double p6, double p9, double p10,
               double h5, double h6, double h9, double h10, double me, double mc,
               std::int32_t economizer, std::int32_t intercooled);
void RATING_TUBE_PRESSURE_DROP(const double* x, double wm, double p5, double p6, double p9,
                               double p10, double h5, double h6, double h9, double h10,
                               double& evaporator_drop, double& condenser_drop, double me,
                               double mc, std::int32_t economizer, std::int32_t intercooled);
void RATING_UA(const double* x, double wm, double p5, double p6, double p9, double p10,
               double h5, double h6, double h9, double h10, double me, double mc,
               std::int32_t economizer, std::int32_t intercooled, std::int32_t evaporator,
               int pass_index);
// The mean flow-boiling coefficient (kW/(m2 K)) of ten points from state 9 towards state 10
// in the evaporator tubes; sets TwoPhaseTubeData and the evaporation range warnings.
double EVAPORATOR_BOILING_HTC(const double* x, double wm, double h9, double h10, double p9,
                              double p10, double mass_flux, double heat_flux);

// ---- Friction factor and two-phase pressure drop (tube_friction.cpp) ----------------------

// Fanning friction factor of a smooth tube by correlation code 501 (also 0 and any unknown
// code), 502, 503 or 504. A Reynolds number that is not positive, or at which the code's
// correlation has no value, is a logged error with a NaN result.
double TUBE_FRICTION_FACTOR(double reynolds, std::int32_t code);
// Two-phase drop (kPa) over a tube of length L at the mean of two mass qualities; 0 unless
// the selector is 110. Surface code 2: enhanced tube.
void TWO_PHASE_TUBE_PRESSURE_DROP(std::int32_t selector, double mass_flux,
                                  const double* molar_masses, const double* xl, const double* xv,
                                  double p, double t, double quality_in, double quality_out,
                                  double vl, double vv, double d, double length,
                                  std::int32_t surface, double& pressure_drop);
// Sum of a[i] b[i] over the components of the current fluid.
void COMPONENT_DOT_PRODUCT(const double* a, const double* b, double& result);

// ---- Flow boiling in a horizontal tube (flow_boiling.cpp) ---------------------------------

// The local coefficient (kW/(m2 K)) at mass quality x; tube diameter, molar mass and critical
// pressure from TwoPhaseTubeData. Enthalpies J/mol, densities mol/L, viscosities uPa s,
// heat capacities J/(mol K), heat flux kW/m2, mass flow of one tube kg/s.
void FLOW_BOILING_HTC(double quality, double pressure, const double* xl, const double* xv,
                      double tube_mass_flow, double heat_flux, double liquid_enthalpy,
                      double vapour_enthalpy, double liquid_density, double vapour_density,
                      double liquid_viscosity, double vapour_viscosity,
                      double liquid_conductivity, double vapour_conductivity,
                      double liquid_heat_capacity, double vapour_heat_capacity,
                      double surface_tension, double& heat_transfer_coefficient);
// Stratified angle (rad), liquid height, liquid and vapour areas (over D^2) of void fraction
// eps in a tube of cross-section area and diameter d.
void STRATIFIED_GEOMETRY(double eps, double area, double d, double& theta_strat, double& h_ld,
                         double& a_ld, double& a_vd);
// ln|v|; ln 0.01 for v = 0.
double SIGNED_LOG(double v);

// ---- Stand-alone tube-side correlations (llsl_exchanger.cpp, evaporating_coefficients.cpp,
// condensing_coefficients.cpp, two_phase_gradients.cpp, flow_pattern_map.cpp) -------------
// No run reaches these. Pressures kPa, molar enthalpies J/mol, mass flux kg/(m2 s), heat flux
// kW/m2, diameters and lengths m, coefficients kW/(m2 K) unless stated. A refused input leaves
// the outputs and records as they were and returns a coefficient of 0.

// Liquid-line/suction-line exchanger on llsl_hx_data (which the caller fills: flow, both
// diameters, the liquid-side factor and the rating mode). Side A the liquid, side B the
// suction gas; the two outlet temperatures are not read. The design writes "LLSLHX.DAT" in
// the run's base folder (a file that cannot be written is error 8, with the record sized);
// C* = 1 is the counter-flow limit. A wet suction inlet takes its saturated vapour's cp. Refused: an unset flow, diameter or
// factor, a suction inlet below its bubble point, a side without properties or with a zero
// coefficient, an effectiveness outside [0, 1) (design: also 0, which leaves no length).
void LLSL_HX_DESIGN(const double* z, double wm, double ta_in, double ta_out, double tb_in,
                    double tb_out, double pa_in, double pa_out, double pb_in, double pb_out,
                    double ha_in, double ha_out, double hb_in, double hb_out, double qb,
                    double effectiveness, int& ierr, ErrorText& herr);
void LLSL_HX_RATING(const double* z, double wm, double ta_in, double ta_out, double tb_in,
                    double tb_out, double pa_in, double pa_out, double pb_in, double pb_out,
                    double ha_in, double ha_out, double hb_in, double hb_out, double qb,
                    double& effectiveness, double& suction_drop, double& liquid_drop,
                    int& ierr, ErrorText& herr);
// Truncated Nusselt number times k / D (units of k / D); SI inputs.
double DITTUS_BOELTER_HTC(double g, double d, double mu, double cp, double k, int& ierr,
                          ErrorText& herr);

// Ten-point mean of TWO_PHASE_HTC from state 9 to state 10 over the evaporator geometry; fills
// two_phase_tube_data. The two values after p10 are not read.
double EVAPORATOR_PATTERN_HTC(const double* z, double wm, double h9, double h10, double p9,
                              double p10, double unused1, double unused2, double g,
                              double heat_flux, int& ierr, ErrorText& herr);
// Ten segments of SUPERPOSITION_BOILING_HTC, each from the previous point's mass quality to its
// own (both kept in [0, 1]) over a tenth of the circuit's length.
double EVAPORATOR_SUPERPOSITION_HTC(const double* z, double wm, double h9, double h10,
                                    double p9, double p10, double unused1, double unused2,
                                    double g, int& ierr, ErrorText& herr);
// Convective enhancement plus suppressed nucleate boiling over the mass-quality interval
// [x1, x2] of a tube length; surface_code 2 an enhanced surface. SI inside.
void SUPERPOSITION_BOILING_HTC(const double* z, double t, double p, double x1, double x2,
                               double tube_mass_flow, double d, double length, double& xtt,
                               std::int32_t surface_code, double& htc, int& ierr,
                               ErrorText& herr);
// Ten-point Kandlikar mean from (ha, Pa) towards (hb, Pb); points outside the two-phase region
// repeat the previous point. Sets the UA references below 1e-5 from the operating UAs.
double KANDLIKAR_BOILING_HTC(const double* z, double wm, double ha, double hb, double pa,
                             double pb, double unused, double d, double g, double heat_flux,
                             int& ierr, ErrorText& herr);
// Four-point mean of film-flow convection and Cooper nucleate boiling with the mixture factor,
// from mass quality xa (at most 0.8) to 0.8; area m2 over circuit_count circuits.
double FILM_NUCLEATE_BOILING_HTC(const double* z, double wm, double ha, double hb, double pa,
                                 double pb, double xa, double d, double g, double area,
                                 double circuit_count, int& ierr, ErrorText& herr);

// Four-point Shah condensing coefficient from state 6 to state 5.
double CONDENSER_SHAH_HTC(const double* z, double wm, double h5, double h6, double p5,
                          double p6, double d, double g, int& ierr, ErrorText& herr);
// Shah's two regimes (the gravity term added at low vapour velocity); sets the condensation
// range warnings of pass_flags at every two-phase point.
double CONDENSING_HTC_TWO_REGIME(const double* z, double wm, double h5, double h6, double p5,
                                 double p6, double d, double g, int& ierr, ErrorText& herr);
// Enhanced-surface factor on an evaporating (evaporator_form true) or condensing coefficient.
double TUBE_ENHANCEMENT_FACTOR(std::int32_t evaporator_form, double g);
// Local frictional two-phase gradients (Pa/m); densities kg/m3, viscosities Pa s, sigma N/m,
// mass quality x in [0, 1]; the enhanced tube multiplies by its diameter factor.
void FRIEDEL_PRESSURE_GRADIENT(double g, double d, double x, double rho_h, double rho_l,
                               double rho_v, double mu_l, double mu_v, double sigma,
                               std::int32_t enhanced, double& gradient, int& ierr,
                               ErrorText& herr);
void MSH_PRESSURE_GRADIENT(double g, double d, double x, double rho_l, double rho_v,
                           double mu_l, double mu_v, std::int32_t enhanced, double& gradient,
                           int& ierr, ErrorText& herr);

// Two-letter codes of FLOW_PATTERN_MAP: "ST", "SW", "IT", "BB", "AN", "MI"; blank outside
// 0 < x < 1.
using FlowPatternCode = FixedText<2>;
// Horizontal-tube evaporation map at mass quality x (molar densities mol/L, viscosities
// uPa s, enthalpies J/mol, heat flux kW/m2; molar mass and diameter from two_phase_tube_data);
// scale s on the stratified, wavy and bubbly boundaries. Geometry and boundaries at x,
// x_ia, x_max and x_min (the quality of the smallest mist boundary). Boundaries are 0 outside
// 0 < x < 1. A mist minimum that does not settle is MIST_BOUNDARY_MINIMUM's error 2, with the
// map filled from its last quality.
void FLOW_PATTERN_MAP(double x, double g, double heat_flux, double hl, double hv, double dl,
                      double dv, double eta_l, double eta_v, double sigma, double s,
                      double& hld, double& pid, double& ald, double& avd, FlowPatternCode& code,
                      double& g_wavy, double& g_mist, double& g_strat, double& g_bubbly,
                      double& x_ia, double& x_max, double& x_min, int& ierr, ErrorText& herr);
// The argument list of the flow-boiling coefficient: mass quality, kPa, the two phase
// compositions (not read), mass flow per tube kg/s, heat flux, phase enthalpies J/mol, molar
// densities mol/L, viscosities uPa s, conductivities W/(m K), molar cp J/(mol K), sigma N/m.
void TWO_PHASE_HTC(double x, double p, const double* xl, const double* xv,
                   double tube_mass_flow, double heat_flux, double hl, double hv, double dl,
                   double dv, double eta_l, double eta_v, double k_l, double k_v, double cp_l,
                   double cp_v, double sigma, double& htc, int& ierr, ErrorText& herr);
// The smallest mist boundary at or above start (moved to 0.001 when the slope does not change
// sign over [start, 0.999]); a boundary monotonic over [0.001, 0.999] has its minimum at an
// end. Error 2 when the search does not settle in its bound (x_min and g_min the last tried).
void MIST_BOUNDARY_MINIMUM(double start, double g, double dl, double dv, double sigma,
                           double& x_min, double& g_min, int& ierr, ErrorText& herr);

// ---- Optimisers (optimisers.cpp) -----------------------------------------------------------

// Circuit counts of the flagged exchangers, then a final solution pass at the best counts.
void OPTIMISE_CIRCUIT_COUNTS(CycleArguments& args);
void OPTIMISE_TUBE_DIAMETERS(CycleArguments& args);

}  // namespace vapron
