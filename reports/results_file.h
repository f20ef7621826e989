// The results file "SPREAD2.txt": every state point and every cycle, compressor and system
// figure of the report just written, one label and value a line, for use outside the library.
#pragma once

#include "reports/cycle_report.h"

namespace vapron {

inline constexpr std::string_view kSpreadsheetFileName = "SPREAD2.txt";

// Writes the file in the base folder from the context's converted argument list, the
// extra states of extra_state_table and the figures of performance_results, all in the
// units of the context's report. An existing file is replaced. A file that cannot be
// written is an error line in the run's log; the report and the run go on without it.
void WRITE_SPREADSHEET_FILE(CycleReportContext& context);

}  // namespace vapron
