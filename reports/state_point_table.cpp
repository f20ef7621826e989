// The "THERMODYNAMIC CYCLE RESULTS" state-point table: one row per state of the cycle kind, in
// the report's units as the preparation left them.
#include "reports/state_point_table.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "cycle/records.h"
#include "platform/fortran_format.h"
#include "properties/storage.h"

namespace vapron {

namespace {

namespace ff = fortran;

constexpr double kThreeStagePressure = 1.0;  // kPa, second intermediate pressure
constexpr int kGasCoolerBasis = 3;           // a basis above it is transcritical

enum class TableKind { single_stage, transcritical, intercooled, two_stage, three_stage };

// One printed row: a main state (1-11) or a further state (E1-E11, printed 2a-2f, 8a-8e).
struct RowSource {
  bool further;
  int index;
  std::string_view label;
};

// The index stays 1-based, as printed; values_of takes one off when it reads the arrays.
constexpr RowSource main_row(int k, std::string_view label) { return {false, k, label}; }
constexpr RowSource further_row(int k, std::string_view label) { return {true, k, label}; }

// The array order is the print order. Each label is padded to 20 characters but printed through an
// 18-wide field, so text past the eighteenth character would be lost.
constexpr std::array kSingleStage{
    main_row(1, "Compr. shell inlet  "), main_row(2, "Cylinder inlet      "),
    main_row(3, "Cylinder outlet     "), main_row(4, "Condenser inlet     "),
    main_row(5, "Cond. sat. vapor    "), main_row(6, "Cond. sat. liquid   "),
    main_row(7, "Condenser outlet    "), main_row(8, "Exp. device inlet   "),
    main_row(9, "Evaporator inlet    "), main_row(10, "Evap. sat. vapor    "),
    main_row(11, "Evaporator outlet   ")};

// Rows 5 and 6 ("Gas Cooler inlet", "Gas Cooler oulet") are never printed.
constexpr std::array kTranscritical{
    main_row(1, "Compr. shell inlet  "), main_row(2, "Cylinder inlet      "),
    main_row(3, "Cylinder outlet     "), main_row(4, "Gas Cooler inlet    "),
    main_row(7, "Gas Cooler outlet   "), main_row(8, "Exp. device inlet   "),
    main_row(9, "Evaporator inlet    "), main_row(10, "Evap. sat. vapor    "),
    main_row(11, "Evaporator outlet   ")};

// The further states are slotted in where the refrigerant reaches them, so the printed numbers run
// 1, 2, 2a, 2b, 2c, 3 to 8, 8a, 9, 10, 11.
constexpr std::array kIntercooled{
    main_row(1, "Comp 1 shell inlet  "), main_row(2, "Cylinder 1 inlet    "),
    further_row(1, "Cylinder 1 outlet   "), further_row(2, "Comp 2 shell inlet  "),
    further_row(3, "Cylinder 2 inlet    "), main_row(3, "Cylinder 2 outlet   "),
    main_row(4, "Condenser inlet     "), main_row(5, "Cond. sat. vapor    "),
    main_row(6, "Cond. sat. liquid   "), main_row(7, "Condenser outlet    "),
    main_row(8, "Inlet to exp devs   "), further_row(7, "Inlet to intercool  "),
    main_row(9, "Evaporator inlet    "), main_row(10, "Evap. sat. vapor    "),
    main_row(11, "Evaporator outlet   ")};

// This kind uses four further states, printed as 2a, 2b, 8a and 8b.
constexpr std::array kTwoStage{
    main_row(1, "Compr. shell inlet  "), main_row(2, "Cylinder inlet      "),
    further_row(1, "Intermediate comp.  "), further_row(2, "Intermediate mixed  "),
    main_row(3, "Cylinder outlet     "), main_row(4, "Condenser inlet     "),
    main_row(5, "Cond. sat. vapor    "), main_row(6, "Cond. sat. liquid   "),
    main_row(7, "Condenser outlet    "), main_row(8, "Separator inlet     "),
    further_row(7, "Sat. vap. out sep.  "), further_row(8, "Sat. liq. out sep.  "),
    main_row(9, "Evaporator inlet    "), main_row(10, "Evap. sat. vapor    "),
    main_row(11, "Evaporator oulet    ")};

// The one kind that prints every state: 11 main rows and 11 further ones, 22 in all before any
// omission.
constexpr std::array kThreeStage{
    main_row(1, "Comp 1 shell inlet  "), main_row(2, "Cylinder 1 inlet    "),
    further_row(1, "Intermed 1 comp.    "), further_row(2, "Intermed 1 mixed    "),
    further_row(3, "Cylinder 1 outlet   "), further_row(4, "Cylinder 2 inlet    "),
    further_row(5, "Intermed 2 comp.    "), further_row(6, "Intermed 2 mixed    "),
    main_row(3, "Cylinder 2 oulet    "), main_row(4, "Condenser inlet     "),
    main_row(5, "Cond. sat. vapor    "), main_row(6, "Cond. sat. liquid   "),
    main_row(7, "Condenser outlet    "), main_row(8, "Separator 1 inlet   "),
    further_row(7, "Sat vap out sep 1   "), further_row(8, "Sat liq out sep 1   "),
    further_row(9, "Separator 2 inlet   "), further_row(10, "Sat vap out sep 2   "),
    further_row(11, "Sat liq out sep 2   "), main_row(9, "Evaporator inlet    "),
    main_row(10, "Evap. sat. vapor    "), main_row(11, "Evaporator oulet    ")};

// The order of the tests matters. The economizer wins over the intercooled flag, and the condenser
// basis is looked at when neither is set, so a multi-stage cycle with basis 4 still gets its
// multi-stage table.
TableKind table_kind(const StateTableArguments& a) {
  if (a.economizer != kCycleFalse) {
    return a.intermediate_pressure_2 >= kThreeStagePressure ? TableKind::three_stage
                                                            : TableKind::two_stage;
  }
  if (a.intercooled != kCycleFalse) return TableKind::intercooled;
  return a.condenser_basis > kGasCoolerBasis ? TableKind::transcritical
                                             : TableKind::single_stage;
}

// The span points into constant arrays of static storage, so it stays valid after the return and
// hides their different lengths. A new kind needs its own case here, or it prints the single-stage
// rows.
std::span<const RowSource> rows_of(TableKind kind) {
  switch (kind) {
    case TableKind::transcritical: return kTranscritical;
    case TableKind::intercooled: return kIntercooled;
    case TableKind::two_stage: return kTwoStage;
    case TableKind::three_stage: return kThreeStage;
    case TableKind::single_stage: break;
  }
  return kSingleStage;
}

// The condenser's saturated-vapour row goes when the discharge is not superheated: by
// temperature in the single-stage cycle, by enthalpy in the multi-stage ones.
bool saturated_vapour_row_omitted(const StateTableArguments& a, TableKind kind) {
  // Index 4 is state 5 and index 3 is state 4. With 45.0 at state 5 and 44.0 at state 4 the row
  // goes; with equal values it stays.
  if (kind == TableKind::single_stage) return a.temperature[4] > a.temperature[3];
  return a.enthalpy[4] > a.enthalpy[3];
}

// The order of the fields is the order of the braces in values_of. All six are doubles, so
// swapping two of them would compile and print figures under the wrong heading.
struct StateValues {
  double t, p, h, v, s, q;
};

StateValues values_of(const StateTableArguments& a, const RowSource& row) {
  const auto k = static_cast<std::size_t>(row.index - 1);
  if (!row.further) {
    return {a.temperature[k], a.pressure[k], a.enthalpy[k], a.volume[k], a.entropy[k],
            a.quality[k]};
  }
  // The further states come from a shared table, not from the argument list, so it must already
  // hold this cycle's states in the report's units when the rows are written.
  const ExtraStateTable& e = extra_state_table;
  return {e.temperature[k], e.pressure[k], e.enthalpy[k], e.volume[k], e.entropy[k],
          e.quality[k]};
}

// Both branches give two characters, such as " 9" and "8a", which keeps the columns after the
// number in line.
std::string number_text(const RowSource& row) {
  if (!row.further) return ff::format_i(row.index, 2);
  // E1-E6 are 2a-2f, E7-E11 are 8a-8e.
  const int k = row.index - 1;
  // E6 has k = 5 and gives "2f"; E7 has k = 6, starts the letters again and gives "8a"; E11 has k
  // = 10 and gives "8e".
  const char stage = k < 6 ? '2' : '8';
  const char letter = static_cast<char>('a' + (k < 6 ? k : k - 6));
  // The braces build a string of these two characters. With parentheses the first would be taken
  // as a repeat count.
  return {stage, letter};
}

// (' ',I2|A2,2X,A18,F6.1,2X,F7.1,2X,F7.1,3X,1P,E7.2E1,3X,0P,F7.5,3X,F6.3)
std::string row_line(const RowSource& row, const StateValues& x) {
  std::string line = " " + number_text(row) + "  " + ff::format_a(row.label, 18);
  // The volume is in scaled exponent form with a one-digit exponent: 0.0234 prints as 2.34E-2,
  // which fills all seven places and leaves none for a sign.
  line += ff::format_f(x.t, 6, 1) + "  " + ff::format_f(x.p, 7, 1) + "  " +
          ff::format_f(x.h, 7, 1) + "   " + ff::format_e(x.v, 7, 2, 1, 1) + "   " +
          ff::format_f(x.s, 7, 5) + "   " + ff::format_f(x.q, 6, 3);
  return line;
}

std::string unit_line(int unit_flag) {
  const ReportUnitLabels& u = report_unit_labels;
  std::string line(25, ' ');
  line += "(" + ff::format_a(u.temperature.full(), 1) + ")     (" +
          ff::format_a(u.pressure.full(), 3) + ")  (";
  // The longer enthalpy unit is followed by one blank less, so the bracket of the volume unit
  // opens in column 50 in both unit systems. The entropy unit then starts in column 61 for flag 0
  // and in column 60 otherwise.
  if (unit_flag == 0) {
    line += ff::format_a(u.specific_enthalpy.full(), 6) + ") (" +
            ff::format_a(u.specific_volume.full(), 7) + ")  ";
  } else {
    line += ff::format_a(u.specific_enthalpy.full(), 5) + ")  (" +
            ff::format_a(u.specific_volume.full(), 6) + ")  ";
  }
  return line + ff::format_a(u.specific_entropy.full(), 10);
}

}  // namespace

void WRITE_STATE_POINT_TABLE(CycleReportContext& context) {
  const StateTableArguments& a = context.a;
  write_report_line(context,
                    " ----------------------THERMODYNAMIC CYCLE RESULTS"
                    "---------------------------");
  write_report_line(context, "");
  write_report_line(context,
                    "  "
                    "   STATE                T        P       H"
                    "         V         S        XQ");
  write_report_line(context, unit_line(context.unit_flag));
  write_report_line(context, "");

  const TableKind kind = table_kind(a);
  // The transcritical rows hold no state 5, so the superheat test is not made for them.
  const bool omit_row_5 = kind != TableKind::transcritical && saturated_vapour_row_omitted(a, kind);
  for (const RowSource& row : rows_of(kind)) {
    // Without the check on further, the three-stage table would also lose E5, the row printed as
    // 2e, since it has index 5 too.
    if (omit_row_5 && !row.further && row.index == 5) continue;
    write_report_line(context, row_line(row, values_of(a, row)));
  }
}

}  // namespace vapron
