// The cycle report writer's own record and the section writers that fill one report file.
#pragma once

#include <cstdint>
#include <string_view>

#include "cycle/api.h"
#include "platform/fixed_text.h"
#include "platform/thread_state.h"

namespace vapron {

// Unit texts of the report being written and the report's path. Kept between calls: an
// English-only text keeps its contents in an SI report and the other way round, and a flow
// arrangement whose code is not 1-3 keeps the previous call's text.
struct ReportUnitLabels {
  PathText report_path;
  FixedText<7> specific_volume;
  FixedText<8> volumetric_capacity;
  FixedText<3> pressure;
  FixedText<1> temperature;
  FixedText<7> specific_enthalpy;
  FixedText<6> heat_flow;
  FixedText<2> tube_diameter;
  FixedText<10> specific_entropy;
  FixedText<4> mass_flow;
  FixedText<2> power;
  FixedText<4> english_area;
  FixedText<10> english_mass_flux;
  FixedText<10> english_conductance;
  FixedText<10> english_resistance;
  FixedText<3> si_area;
  FixedText<10> si_mass_flux;
  FixedText<4> si_conductance;
  FixedText<4> si_resistance;
  FixedText<8> evaporator_flow_arrangement = FixedText<8>::zeros();
  FixedText<8> condenser_flow_arrangement = FixedText<8>::zeros();
  FixedText<8> evaporator_tube_surface;
  FixedText<8> condenser_tube_surface;
};

VAPRON_LOCAL_TLS inline constinit thread_local ReportUnitLabels report_unit_labels;

// What every section writer of one report takes: the argument list (already converted to the
// report's units by the preparation), the open file unit and the report unit flag (0 English,
// 1 SI with Celsius, 2 SI with kelvin).
struct CycleReportContext {
  StateTableArguments& a;
  int unit;
  int unit_flag;
};

// Writes one line to the report's unit.
void write_report_line(const CycleReportContext& context, std::string_view line);

// Fills report_unit_labels for the unit flag.
void SET_REPORT_UNIT_LABELS(std::int32_t unit_flag);

// ---- Sections (one file each) ---------------------------------------------------------------
// The performance section is in reports/performance_results.h, the results file in
// reports/results_file.h.

// reports/state_point_table.cpp: the state-point table.
void WRITE_STATE_POINT_TABLE(CycleReportContext& context);

}  // namespace vapron
