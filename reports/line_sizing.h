// Refrigerant line sizing: velocities and straight-tube lengths of the suction, discharge and
// liquid lines for 18 copper tube sizes, the two pipe-flow routines beside them, and the
// line-sizing report built from the tables.
#pragma once

#include <array>
#include <cstdint>

#include "cycle/records.h"
#include "platform/fixed_text.h"
#include "platform/thread_state.h"
#include "properties/storage.h"

namespace vapron {

inline constexpr int kTubeSizes = 18;
inline constexpr int kSizedLines = 3;  // suction, discharge, liquid
inline constexpr int kLineReportLines = 37;
// The liquid-line/suction-line exchanger counts as present above this effectiveness.
inline constexpr double kLlslActiveEffectiveness = 0.009999999776482582;
inline constexpr double kLineMetresToFeet = 3.2808399200439453;
// A length that was not computed.
inline constexpr double kLengthNotComputed = -999.0;

// Straight type L copper tubing; inside diameters as single-precision values.
struct CopperTubeSize {
  double outside_diameter_mm;
  double inside_diameter_m;
};
inline constexpr std::array<CopperTubeSize, kTubeSizes> copper_tube_sizes{{
    {9.52, 0.00800000037997961},    {12.7, 0.010920000518672169},
    {15.88, 0.01384000014513731},   {19.05, 0.016909999772906303},
    {22.22, 0.019940000027418137},  {28.58, 0.026040000841021538},
    {34.92, 0.032120000571012497},  {41.28, 0.038240000605583191},
    {53.98, 0.050420001149177551},  {66.68, 0.062619999051094055},
    {79.38, 0.074799999594688416},  {92.08, 0.086999997496604919},
    {104.78, 0.09920000284910202},  {130.18, 0.12381999939680099},
    {155.58, 0.14846000075340271},  {206.38, 0.19621999561786652},
    {257.18, 0.24447999894618988},  {307.98, 0.29376000165939331},
}};

// pi as the single-precision constant of the flow relations.
inline constexpr double kTubePi = 3.1415927410125732;
inline double tube_flow_area(double d) { return kTubePi * d * d / 4.0; }

using LineTable = std::array<std::array<double, kSizedLines>, kTubeSizes>;  // [size][line]
using LengthCell = FixedText<9>;
using LengthCellTable = std::array<std::array<LengthCell, kSizedLines>, kTubeSizes>;

struct LineSizingTables {
  std::array<double, kSizedLines> line_pressure{};         // kPa
  std::array<double, kSizedLines> line_enthalpy{};         // J/mol
  std::array<double, kSizedLines> line_specific_volume{};  // m3/kg
  std::array<double, kSizedLines> line_pressure_drop{};    // kPa
  std::array<double, kMaxComponents> vapour_composition{};
  LineTable velocity{};  // m/min
  LineTable length{};    // m, kLengthNotComputed where not computed
  // Default-initialised (every cell blank all the same): clang 14 crashes on {} here.
  LengthCellTable length_cell;
  PathText report_path;
  std::array<CycleText80, kLineReportLines> report_lines{};
};
VAPRON_LOCAL_TLS inline constinit thread_local LineSizingTables line_sizing_tables;

// Inputs (composition, molar_mass) and outputs of LINE_PRESSURE_DROP and LINE_LENGTH_BY_STEPS.
struct LineFlowRecord {
  double accumulated_pressure_drop = 0.0;  // kPa
  double velocity = 0.0;                   // m/s
  std::array<double, kMaxComponents> composition{};
  double molar_mass = 0.0;  // g/mol
};
VAPRON_LOCAL_TLS inline constinit thread_local LineFlowRecord line_flow_record;

// Length (m) of straight tube of inside diameter d (m) that drops dp (kPa) for mass flow m
// (kg/s) entering at p (kPa) with molar enthalpy h (J/mol); properties at the mean pressure.
// kLengthNotComputed when the flash or the viscosity there fails (each failure is logged).
double LINE_LENGTH_FOR_PRESSURE_DROP(double p, double m, double d, double dp, double h,
                                     double molar_mass, const double* x);
// Pressure drop (kPa) over a length (m) at t (K) and p (kPa).
double LINE_PRESSURE_DROP(double t, double p, double m, double length, double d);
// Length (m) for a drop (kPa) by 1 mm-and-up steps at constant t; kLengthNotComputed when the
// march cannot advance (no flow, no finite step drop) or runs past its step bound.
double LINE_LENGTH_BY_STEPS(double t, double p, double m, double d, double dp);

// Fills line_sizing_tables from ExtraStateTable's main states for the mass flow of the unit
// system (1 kg/s, 0 lb/h); x receives the bubble-point liquid. Returns the mass flow in kg/s.
double FILL_LINE_SIZING_TABLES(std::int32_t unit_flag, double* x, double molar_mass,
                               double refrigerant_mass_flow);

// The printed cells of the first n sizes: markers "   (1)   " / "   (2)   " or 1PE9.3 lengths
// (m, or ft for unit flag 0).
void FORMAT_LENGTH_CELLS(std::int32_t unit_flag, int n, const LineTable& length,
                         double llsl_effectiveness, LengthCellTable& cells);

}  // namespace vapron
