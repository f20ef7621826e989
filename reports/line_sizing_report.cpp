// The line-sizing report "line_SIC.txt" / "line_ENG.txt": the 18 tube sizes against the three
// lines, the mass flow and drops, and the footnotes on the markers; read back into its block.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cycle/api.h"
#include "platform/file_units.h"
#include "platform/fortran_format.h"
#include "reports/line_sizing.h"
#include "reports/reportable_figures.h"

namespace vapron {

namespace {

constexpr double kMillimetresToInches = 0.039370080910505756;
constexpr double kKilogramsPerPound = 0.4535999894142151;
constexpr double kKpaPerPsi = 6.894757;

// Text in a field of w: right-aligned when shorter, its first w characters when longer.
std::string field(std::string_view text, std::size_t w) {
  // Longer text is cut rather than allowed to push the following columns along. The 28-character
  // "Refrigerant mass flow rate: " in a field of 27 loses its closing blank, while "(m)" in a
  // field of 4 gains a leading one.
  if (text.size() >= w) return std::string(text.substr(0, w));
  return std::string(w - text.size(), ' ') + std::string(text);
}

std::string blanks(std::size_t n) { return std::string(n, ' '); }

std::string separator() { return " " + std::string(78, '='); }

struct Units {
  const char* diameter;
  const char* length;
  const char* velocity;
  const char* mass_flow;
  const char* pressure;
};

// Reads line_sizing_tables, so the tables and their length cells must already be filled for the
// same unit flag; mass_flow is in kg/s in either unit system. The text has 34 lines up to the last
// separator and at most three of footnotes. That is exactly kLineReportLines, so a line added here
// needs a larger constant or the last footnote is not read back.
std::vector<std::string> report_text(std::int32_t unit_flag, double mass_flow,
                                     double llsl_effectiveness) {
  const LineSizingTables& tb = line_sizing_tables;
  const bool english = unit_flag == 0;
  const Units u = english ? Units{"(in)", "(ft)", "(ft/min)", "lb/h", "psi"}
                          : Units{"(mm)", "(m)", "(m/min)", "kg/h", "kPa"};
  std::vector<std::string> out;
  out.emplace_back();
  out.push_back(field("Outside", 8) + blanks(4) + field("Length", 7) + blanks(5) +
                field("Vapor", 6) + blanks(5) + field("Length", 8) + blanks(4) +
                field("Vapor", 8) + blanks(4) + field("Length", 8) + blanks(3) +
                field("Liquid", 8));
  out.push_back(field("Diameter", 9) + " " + field("Suction line", 12) + " " +
                field("Velocity", 8) + " " + field("Discharge line", 15) + " " +
                field("Velocity", 8) + " " + field("Liquid line", 12) + field("Velocity", 10));
  out.push_back(blanks(2) + field(u.diameter, 5) + blanks(7) + field(u.length, 4) + blanks(5) +
                field(u.velocity, 8) + blanks(7) + field(u.length, 4) + blanks(6) +
                field(u.velocity, 8) + blanks(6) + field(u.length, 4) + blanks(5) +
                field(u.velocity, 8));
  out.push_back(separator());
  const double speed = english ? kLineMetresToFeet : 1.0;
  for (std::size_t k = 0; k < kTubeSizes; ++k) {
    const double od = copper_tube_sizes[k].outside_diameter_mm;
    // The length cells are finished text, a marker or a length already in feet for unit flag 0,
    // and are copied as they stand. The velocities are still in m/min and take their factor here.
    const auto cell = [&](std::size_t j) { return std::string(tb.length_cell[k][j].full()); };
    const auto velocity = [&](std::size_t j) {
      return fortran::e9_3_1p(tb.velocity[k][j] * speed);
    };
    // The row fills 80 columns: 8 for the diameter, 27 for the lengths, 27 for the velocities and
    // 18 blanks. The first size, 9.52 mm, prints as 0.375 in an English report.
    out.push_back(fortran::format_f(english ? od * kMillimetresToInches : od, 8, 3) +
                  blanks(4) + cell(0) + blanks(2) + velocity(0) + blanks(4) + cell(1) +
                  blanks(3) + velocity(1) + blanks(3) + cell(2) + blanks(2) + velocity(2));
  }
  out.push_back(separator());
  out.push_back(" Refrigerant line length and velocity values are for straight type L tubing for");
  out.push_back(" the refrigerant mass flow rate and pressure drops used in the cycle simulation.");
  out.push_back(" For the liquid line, the line length is calculated for the pressure drop");
  out.push_back(" that would result in bringing the subcooled refrigerant to flashing.");
  // From kg/s to the hourly flow: 0.1 kg/s gives 360.0 kg/h, or 793.7 lb/h.
  const double per_hour = mass_flow * 3600.0 / (english ? kKilogramsPerPound : 1.0);
  out.push_back(" " + field("Refrigerant mass flow rate: ", 27) + " " +
                fortran::format_f(per_hour, 7, 1) + field(u.mass_flow, 5));
  out.push_back(field("Pressure drops", 15));
  constexpr std::array<const char*, kSizedLines> labels{"Suction line:   ", "Discharge line: ",
                                                        "Liquid line:    "};
  for (std::size_t j = 0; j < kSizedLines; ++j) {
    const double dp = tb.line_pressure_drop[j] / (english ? kKpaPerPsi : 1.0);
    out.push_back(blanks(3) + field(labels[j], 16) + fortran::format_f(dp, 6, 1) + " " +
                  u.pressure);
  }
  out.push_back(separator());
  // The first size answers for the whole line, because the pressure drop and the mean flow state
  // that decide whether a length exists do not depend on the tube.
  const auto not_computed = [&](std::size_t j) { return tb.length[0][j] < 0.0; };
  // These branches must follow the marker choice of FORMAT_LENGTH_CELLS. With the exchanger
  // active, (1) fills the whole suction column and (2) marks the other two lines; without it, (1)
  // marks a missing length in any line.
  if (llsl_effectiveness > kLlslActiveEffectiveness) {
    out.push_back(" (1) - Calculations are not provided for a non-adiabatic suction line");
    out.push_back("       (liquid line/suction line heat exchanger).");
    if (not_computed(1) || not_computed(2)) {
      out.push_back(" (2) - Zero pressure drop or subcooling was inputted for the cycle simulation.");
    }
  } else if (not_computed(0) || not_computed(1) || not_computed(2)) {
    out.push_back(" (1) - Zero pressure drop or subcooling was inputted for the cycle simulation.");
  }
  return out;
}

// Replaces the file with the report and reads it back into report_lines; false when it cannot
// be created, written or read.
bool write_and_read_back(const std::string& path, const std::vector<std::string>& text,
                         CycleText80* report_lines) {
  // A folder by the report's name stays, and the report then cannot be opened.
  platform::remove_file(path);
  const int unit = platform::first_free_unit();
  if (!platform::open_new(unit, path)) return false;
  bool ok = true;
  // write_line stands before the && so that the remaining lines are still written after one has
  // failed, while the failure is kept in ok.
  for (const std::string& line : text) ok = platform::write_line(unit, line) && ok;
  // The same unit number is used again for reading, so it has to be closed first.
  platform::close(unit);
  if (!ok || !platform::open_existing(unit, path)) return false;
  std::string line;
  for (std::size_t i = 0; i < kLineReportLines; ++i) {
    const platform::ReadStatus status = platform::read_line(unit, line);
    // A report without all its footnotes ends before the last entry. The entries left over keep
    // the blanks that LINE_SIZING_REPORT gave them.
    if (status == platform::ReadStatus::end_of_file) break;
    if (status != platform::ReadStatus::ok) {
      ok = false;
      break;
    }
    report_lines[i].assign(line);
  }
  platform::close(unit);
  return ok;
}

}  // namespace

void LINE_SIZING_REPORT(std::int32_t unit_flag, double* x, double molar_mass,
                        double refrigerant_mass_flow, double llsl_effectiveness,
                        CycleText80* report_lines) {
  LineSizingTables& tb = line_sizing_tables;
  const double m = FILL_LINE_SIZING_TABLES(unit_flag, x, molar_mass, refrigerant_mass_flow);
  FORMAT_LENGTH_CELLS(unit_flag, kTubeSizes, tb.length, llsl_effectiveness, tb.length_cell);
  // Blanked before the first early return, so that a report that is refused or fails to open
  // leaves empty lines and not those of an earlier call.
  for (std::size_t i = 0; i < kLineReportLines; ++i) report_lines[i].blank();
  if (!REPORTABLE_LINE_SIZES(m, tb.velocity, tb.length)) return;

  // A used length beyond the folder's text leaves the field's padding, which is no part of it.
  std::string_view base =
      USED_TEXT(run_paths.base_directory.full(), run_paths.base_directory_length);
  // For an all-blank folder find_last_not_of gives npos, and adding 1 wraps it to 0, which leaves
  // an empty base.
  base = base.substr(0, base.find_last_not_of(' ') + 1);
  int ierr = 0;
  ErrorText herr;
  JOIN_PATH(base, unit_flag == 0 ? "line_ENG.txt" : "line_SIC.txt", tb.report_path, ierr, herr);
  if (ierr != 0) {
    LOG_ERROR_LINE(ierr, herr.full());
    return;
  }
  const std::string path = platform::native_path(tb.report_path.full());
  // An empty native path is tested first, so no file is removed or opened under it.
  if (path.empty() ||
      !write_and_read_back(path, report_text(unit_flag, m, llsl_effectiveness), report_lines)) {
    herr.assign("[LINE_SIZING_REPORT error 1] the line-sizing report could not be written: " +
                std::string(tb.report_path.view()));
    LOG_ERROR_LINE(1, herr.full());
  }
}

}  // namespace vapron
