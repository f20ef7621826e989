// The results file "SPREAD2.txt". The lines are built first and written in one go, so a file
// that cannot be created or written costs one log line and nothing else.
#include "reports/results_file.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cycle/api.h"
#include "cycle/records.h"
#include "platform/file_units.h"
#include "platform/fortran_format.h"
#include "reports/performance_results.h"

namespace vapron {

namespace {

// Turns the state points and figures of one report into text lines and writes them as the results
// file. The lines collect in one vector, and the order of the add_ calls is the order in the file:
// states, cycle results, then system results. The cycle kind and the transcritical flag decide
// which lines appear. Values come from the converted argument list, the shared extra state table
// and the thread's performance figures, so all three must be filled for this report first. A
// failure to write is logged and not returned to the caller.
constexpr int kMainStates = 11;
constexpr int kMapMode = 2;
constexpr int kOpenError = 1;
constexpr int kWriteError = 2;

// A glide or llsl difference below this prints as 0, so rounding noise never shows as a sign.
double negligible_as_zero(double v) { return std::fabs(v) < 1.0e-4 ? 0.0 : v; }

// Extra states that a cycle kind prints: positions 1..n of 2a-2f, then 7..6+m of 8a-8e.
struct ExtraGroups {
  // Both members are counts, not indices. The second group starts at index 6 however short the
  // first one is.
  int after_2 = 0;
  int after_8 = 0;
};

// For example, the two-stage economizer's {2, 2} prints 2a and 2b from indices 0 and 1, and 8a and
// 8b from indices 6 and 7. The return after the switch serves a value outside the enum and prints
// no extra states.
ExtraGroups extra_groups(ReportCycleKind kind) {
  switch (kind) {
    case ReportCycleKind::single_stage:
      return {0, 0};
    case ReportCycleKind::two_stage_economizer:
      return {2, 2};
    case ReportCycleKind::three_stage_economizer:
      return {6, 5};
    case ReportCycleKind::intercooled:
      return {3, 1};
  }
  return {0, 0};
}

// One blank, the 5-character label, two blanks and F12.5.
std::string state_line(std::string_view label, double v) {
  return " " + std::string(label) + "  " + fortran::f12_5(v);
}

// The first `width` characters of the label, then G14.7.
std::string value_line(std::string_view label, std::size_t width, double v) {
  // The cut drops the blank that ends most literals: "     Work = " has 12 characters, and width
  // 11 keeps it up to the "=". A label shorter than the width is not padded, so its number would
  // start further left.
  return std::string(label.substr(0, width)) + fortran::g14_7(v);
}

// Main state i is at main[i - 1]; the extra column is indexed by position from 0. Both pointers
// are borrowed and need to last only while the sections are built.
struct StateSection {
  std::string_view title;
  char letter;
  const double* main;
  const double* extra;
};

void add_state_sections(std::vector<std::string>& out, const StateTableArguments& a,
                        const PerformanceFigures& f) {
  const auto& e = extra_state_table;
  const std::array<StateSection, 6> sections = {{
      {"Temperatures", 'T', a.temperature, e.temperature.data()},
      {"Pressures", 'P', a.pressure, e.pressure.data()},
      {"Enthalpies", 'H', a.enthalpy, e.enthalpy.data()},
      {"Spec. volumes", 'V', a.volume, e.volume.data()},
      {"Spec. entropies", 'S', a.entropy, e.entropy.data()},
      {"Qualities", 'X', a.quality, e.quality.data()},
  }};
  const ExtraGroups groups = extra_groups(f.kind);
  for (const StateSection& s : sections) {
    out.push_back(" " + std::string(s.title));
    for (int i = 1; i <= kMainStates; ++i) {
      // A transcritical cycle does not condense, so points 5 and 6 are left out. The other points
      // keep their numbers: 4 is followed by 7.
      if (f.transcritical && (i == 5 || i == 6)) continue;
      std::string label(1, s.letter);
      // The extra blank after a one-digit number keeps the label at the 5 characters that
      // state_line expects: "T1  =" and "T10 =".
      label += i < 10 ? std::to_string(i) + " " : std::to_string(i);
      out.push_back(state_line(label + " =", s.main[i - 1]));
    }
    // The letter suffix counts from 'a' within the group, while first gives the group's offset in
    // the table. With stage '8' and first 6, k = 1 prints "T8b =" from extra[7].
    auto extras = [&](char stage, int first, int count) {
      for (int k = 0; k < count; ++k) {
        const std::string label{s.letter, stage, static_cast<char>('a' + k), ' ', '='};
        out.push_back(state_line(label, s.extra[first + k]));
      }
    };
    extras('2', 0, groups.after_2);
    // The largest case, the three-stage economizer, reads indices 6 to 10 here, so each extra
    // column must hold at least 11 values.
    extras('8', 6, groups.after_8);
  }
}

void add_cycle_results(std::vector<std::string>& out, const PerformanceFigures& f) {
  constexpr std::size_t w = 11;
  out.push_back(value_line("     Work = ", w, f.work));
  out.push_back(value_line("    Qevap = ", w, f.printed_evaporator_heat));
  // Only the label changes for a transcritical cycle; the value comes from the same field.
  out.push_back(value_line(f.transcritical ? "    Qgc   = " : "    Qcond = ", w,
                           f.printed_condenser_heat));
  out.push_back(value_line("     COPc = ", w, f.cooling_cop));
  out.push_back(value_line("     COPh = ", w, f.heating_cop));
  out.push_back(value_line(" Glide,ev = ", w, negligible_as_zero(f.evaporator_glide)));
  // These two lines are differences taken at points 5 and 6, which the state sections also omit
  // for a transcritical cycle. The superheat is printed as it stands, without the cut to 0 that
  // the glides get.
  if (!f.transcritical) {
    out.push_back(value_line(" Glide,cd = ", w, negligible_as_zero(f.condenser_glide)));
    out.push_back(value_line("  Tsup,cd = ", w, f.condenser_superheat));
  }
  // Shared by the two kinds that define volumetric capacities. For the other kinds the fields are
  // 0, so no line is printed rather than a misleading zero.
  auto volumetric = [&] {
    out.push_back(value_line("   Qvol,c = ", w, f.cooling_volumetric_capacity));
    out.push_back(value_line("   Qvol,h = ", w, f.heating_volumetric_capacity));
  };
  switch (f.kind) {
    case ReportCycleKind::single_stage:
      out.push_back(value_line("P(3)/P(2) = ", w, f.pressure_ratio));
      out.push_back(value_line("Liq.l.sub = ", w, negligible_as_zero(f.llsl_subcooling)));
      out.push_back(value_line("Suc.v.sup = ", w, negligible_as_zero(f.llsl_superheat)));
      volumetric();
      break;
    case ReportCycleKind::two_stage_economizer:
      out.push_back(value_line("P(3)/P(2) = ", w, f.pressure_ratio));
      volumetric();
      break;
    // The two stage-ratio fields are shared with the intercooled cycle but are formed from
    // different state points there, so the labels must change with the kind.
    case ReportCycleKind::three_stage_economizer:
      out.push_back(value_line("P2c/P(2)  = ", w, f.low_stage_pressure_ratio));
      out.push_back(value_line("P(3)/P2d  = ", w, f.high_stage_pressure_ratio));
      break;
    case ReportCycleKind::intercooled:
      out.push_back(value_line("P2a/P(2)  = ", w, f.low_stage_pressure_ratio));
      out.push_back(value_line("P(3)/P2c  = ", w, f.high_stage_pressure_ratio));
      break;
  }
}

void add_system_results(std::vector<std::string>& out, const StateTableArguments& a,
                        const PerformanceFigures& f) {
  constexpr std::size_t w = 11;
  const bool map_mode = a.compressor_input_mode == kMapMode;
  out.emplace_back();
  out.push_back(" COMPRESSOR AND SYSTEM RESULTS");
  out.push_back(value_line("Power,com = ", w, f.compressor_power));
  out.push_back(value_line("COPcomp,c = ", w, f.cooling_cop));
  out.push_back(value_line("COPcomp,h = ", w, f.heating_cop));
  // Flag 0 marks English units, the only ones in which the flow per ton is computed.
  if (a.unit_flag == 0) {
    out.push_back(value_line("      cfm = ", w, f.suction_volume_flow));
    out.push_back(value_line("  cfm/ton = ", w, f.suction_volume_flow_per_ton));
  }
  if (map_mode) out.push_back(value_line("EFFisen   =", w, a.isentropic_efficiency[0]));

  // The plain cycle's labels are 11 characters, the multi-stage cycles' 24: the name, blanks
  // and "=".
  const bool plain = f.kind == ReportCycleKind::single_stage;
  const std::size_t lw = plain ? 11 : 24;
  auto system_line = [&](std::string_view name, double v) {
    std::string label(name);
    // The resize pads or cuts the name to one character less than the width, and "=" fills the
    // last place. "Power,tot " stays at 10 characters in the plain cycle and is padded to 23 in
    // the others, so the numbers line up. A longer name would lose its end.
    label.resize(lw - 1, ' ');
    out.push_back(value_line(label + "=", lw, v));
  };
  if (plain) {
    system_line("Flow_rate ", f.evaporator_mass_flow);
  } else {
    system_line("Flow_rate through evap ", f.evaporator_mass_flow);
    if (f.kind == ReportCycleKind::three_stage_economizer) {
      system_line("Flow_rate thru low p   ", f.low_stage_mass_flow);
    }
    system_line("Flow_rate total        ", f.total_mass_flow);
  }
  system_line("Power,tot ", f.total_power);
  system_line(" Qcool,ev ", f.evaporator_heat_flow);
  system_line("Qcool,sys ", f.system_cooling);
  // Motor heat is added here because the condenser heat flow excludes it. The system heating line
  // also contains the outdoor fan power, so the two lines differ by that amount.
  system_line(" Qheat,cd ", f.condenser_heat_flow + f.condenser_motor_heat_flow);
  system_line("Qheat,sys ", f.system_heating);
  system_line(" COPc,sys ", f.system_cooling_cop);
  system_line(" COPh,sys ", f.system_heating_cop);

  // The multiplier is printed only when a compressor map is in use and its capacity selector is 1.
  // The selector is read from the shared map record, not from the argument list.
  if (map_mode && compressor_map_data.capacity_selector == 1) {
    out.push_back(" Syscapmul = " + fortran::g14_7(f.capacity_multiplier));
  }
}

void write_lines(const std::vector<std::string>& lines) {
  int ierr = 0;
  ErrorText herr;
  PathText path;
  // A used length beyond the text counts as the whole field; its padding is no part of it.
  std::string_view base =
      USED_TEXT(run_paths.base_directory.full(), run_paths.base_directory_length);
  // An all-blank base becomes empty, since npos + 1 wraps to 0.
  base = base.substr(0, base.find_last_not_of(' ') + 1);
  JOIN_PATH(base, kSpreadsheetFileName, path, ierr, herr);
  if (ierr != 0) {
    LOG_ERROR_LINE(ierr, herr.full());
    return;
  }
  const int unit = platform::first_free_unit();
  if (!platform::open_new(unit, path.view())) {
    herr.assign("[WRITE_SPREADSHEET_FILE error 1] cannot create the results file " +
                std::string(path.view()));
    LOG_ERROR_LINE(kOpenError, herr.full());
    return;
  }
  bool written = true;
  // The write stands to the left of && so that it runs even after an earlier failure; with the
  // operands swapped, the first failure would skip the remaining lines. A later success cannot
  // turn the flag back to true.
  for (const std::string& line : lines) written = platform::write_line(unit, line) && written;
  // The close is attempted whatever happened before, and its own failure counts as well. However
  // many steps fail, one message is logged.
  written = platform::close(unit) && written;
  if (!written) {
    herr.assign("[WRITE_SPREADSHEET_FILE error 2] cannot write the results file " +
                std::string(path.view()));
    LOG_ERROR_LINE(kWriteError, herr.full());
  }
}

}  // namespace

void WRITE_SPREADSHEET_FILE(CycleReportContext& context) {
  const StateTableArguments& a = context.a;
  // This record is thread-local: the call must come from the thread that computed the figures,
  // after they were computed.
  const PerformanceFigures& f = performance_results;
  std::vector<std::string> lines;
  // Enough for the longest case, so the vector does not reallocate. A three-stage economizer gives
  // 1 title, 6 x (1 + 11 + 11) = 138 state lines, 10 cycle lines and at most 19 system lines, 168
  // in all.
  lines.reserve(180);
  lines.push_back(" THERMODYNAMIC CYCLE RESULTS");
  add_state_sections(lines, a, f);
  add_cycle_results(lines, f);
  add_system_results(lines, a, f);
  write_lines(lines);
}

}  // namespace vapron
