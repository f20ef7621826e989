// Public routines of the interactive console mode: the answer readers, the refrigerant
// selection with its fluid table, the input dialogue, the saved input sets and the two
// developer outputs. They talk through the console of platform/console.h, so a test or a host
// program can drive them; the state they keep is per thread, as the engine's is.
#pragma once

#include <array>
#include <cstdint>

#include "platform/fixed_text.h"

namespace vapron {

// Error numbers of the console routines (ierr); 0 is success.
inline constexpr int kConsoleEndOfInput = 1;   // the input ended before an answer
inline constexpr int kConsoleLoadFailed = 2;   // no saved set found in two tries: the run ends
inline constexpr int kConsoleBadSavedSet = 3;  // a saved set ends early or holds a bad value
inline constexpr int kConsoleFileFailed = 4;   // a file cannot be created or written

// The option half of a console input set, laid out as its int32[10].
struct ConsoleOptions {
  std::int32_t unit_system = 1;        // 0 British units with F, 1 SI with C
  std::int32_t evaporator_input = 1;   // 1 dew-point, 2 average temperature given
  std::int32_t condenser_input = 1;    // 1 bubble, 2 average, 3 dew point, 4 gas cooler
                                       // pressure imposed, 5 optimised
  std::int32_t compressor_input = 1;   // 1 efficiencies keyed in, 2 compressor map
  std::int32_t component_count = 1;    // 1-5
  std::int32_t compressor_choice = 1;  // the map: 1, 2 or 3
  std::int32_t capacity_choice = 1;    // 1 compressor capacity, 2 capacity multiplier
  std::int32_t cycle_type = 1;         // 1 no economizer, 2 economizer, 3 intercooled
  std::int32_t economizer_stages = 2;  // 2 or 3
  std::int32_t intermediate_pressure_mode = 1;  // 1 specified, 2 optimised
};
static_assert(sizeof(ConsoleOptions) == 10 * sizeof(std::int32_t));

// The number half, laid out as its double[24]. Units by unit_system: SI in C, K, kW, kPa;
// British units in F, tons (capacity), kW (powers), psi.
struct ConsoleNumbers {
  std::array<double, 5> mass_fraction{};  // 0-4
  double isentropic_efficiency = 0.0;     // 5
  double volumetric_efficiency = 0.0;
  double motor_efficiency = 0.0;
  double cooling_capacity = 0.0;          // 8, or the multiplier
  double evaporator_temperature = 0.0;
  double evaporator_superheat = 0.0;      // 10
  double condenser_temperature = 0.0;     // or the gas cooler pressure
  double condenser_subcooling = 0.0;      // or the gas cooler outlet temperature
  double line_hx_effectiveness = 0.0;
  double indoor_fan_power = 0.0;
  double outdoor_fan_power = 0.0;         // 15
  double controls_power = 0.0;
  double suction_line_loss = 0.0;
  double discharge_line_loss = 0.0;       // or the discharge-line pressure drop
  double isentropic_efficiency_2 = 0.0;
  double volumetric_efficiency_2 = 0.0;   // 20
  double motor_efficiency_2 = 0.0;
  double intermediate_pressure = 0.0;
  double intermediate_pressure_low = 0.0;  // 23
};
static_assert(sizeof(ConsoleNumbers) == 24 * sizeof(double));

// Field k (0-23) of the number record.
double& console_number(ConsoleNumbers& numbers, int k);
double console_number(const ConsoleNumbers& numbers, int k);

using ConsoleText80 = FixedText<80>;
using ConsoleFluidFiles = std::array<ConsoleText80, 6>;

// ---- answer readers (answer_readers.cpp) ---------------------------------------------------
// Each reads one console line. At the end of the input ok is false and ierr is
// kConsoleEndOfInput, so that no prompt loop asks again for ever.

// Blank: value = default_value. Else the first character, a digit within low..high.
void READ_DIGIT_OR_KEEP(std::int32_t default_value, std::int32_t& value, std::int32_t low,
                        std::int32_t high, bool& ok, int& ierr, ErrorText& herr);
// As above for 1..3; a character that is no digit prints the input-error message.
void READ_DIGIT_1_TO_3(std::int32_t default_value, std::int32_t& value, bool& ok, int& ierr,
                       ErrorText& herr);
// The first 15 characters as a finite real; blank: value = default_value.
void READ_REAL_OR_KEEP(double default_value, double& value, bool& ok, int& ierr,
                       ErrorText& herr);
// As above, accepted only strictly between low and high (a blank is taken unchecked).
void READ_REAL_BETWEEN(double default_value, double& value, double low, double high, bool& ok,
                       int& ierr, ErrorText& herr);
// target = candidate when low <= candidate <= high (note: high before low).
void ACCEPT_IN_RANGE(double& target, double candidate, double high, double low, bool& ok);

// ---- saved input sets and defaults (saved_sets.cpp) ----------------------------------------

// The four input modes to 1 and numbers 5-23 to the SI (unit_system 1) or British defaults.
void SET_CONSOLE_DEFAULTS(ConsoleOptions& options, ConsoleNumbers& numbers);
// Asks for a file name (a plain name in the working folder, at most 8 characters) and writes
// the set's 28 values there; an existing file only with the user's consent.
void SAVE_CONSOLE_INPUT_SET(const ConsoleOptions& options, const ConsoleNumbers& numbers,
                            int& ierr, ErrorText& herr);
// Asks for a file name, at most twice, and reads the 28 values. Two missing files end the
// console run: ierr kConsoleLoadFailed, the caller decides what follows.
void LOAD_CONSOLE_INPUT_SET(ConsoleOptions& options, ConsoleNumbers& numbers, int& ierr,
                            ErrorText& herr);

// ---- fluid table and refrigerant selection (fluid_table.cpp) -------------------------------

struct ConsoleFluidEntry {
  FixedText<20> name;
  FixedText<48> description;
  double molar_mass;            // g/mol
  double normal_boiling_point;  // K
  double critical_temperature;  // K
  double critical_pressure;     // kPa
  double critical_volume;       // L/mol
};
inline constexpr int kConsoleFluidEntries = 50;
inline constexpr int kConsoleListedFluids = 38;
// Entry i (1-50) of the fluid table; an entry outside is taken as the nearest one.
const ConsoleFluidEntry& console_fluid(int entry);
// The table entry shown under each display number 1-38 (index 0 unused): the listed entries
// ranked by critical temperature.
std::array<int, kConsoleListedFluids + 1> console_display_order();

// The unit system, component count, components and mass fractions, asked on the console.
// The count is returned in options.component_count only: the engine's own count belongs to
// the setup that the caller makes with these files.
void SELECT_CONSOLE_REFRIGERANT(ConsoleOptions& options, std::array<double, 6>& fractions_out,
                                ConsoleFluidFiles& fluid_files,
                                std::array<std::int32_t, 5>& component_entries,
                                std::array<double, 5>& entered_fractions, int& ierr,
                                ErrorText& herr);

// ---- input dialogue (dialogue.cpp) ---------------------------------------------------------

// Cycle type, start values (defaults or a saved set), review, changes and the save question.
void RUN_CONSOLE_DIALOGUE(ConsoleOptions& options, ConsoleNumbers& numbers, int& ierr,
                          ErrorText& herr);
// One pass through the input prompts.
void ENTER_CONSOLE_INPUTS(ConsoleOptions& options, ConsoleNumbers& numbers, int& ierr,
                          ErrorText& herr);
// The review list; reads nothing, changes nothing.
void LIST_CONSOLE_INPUTS(const ConsoleOptions& options, const ConsoleNumbers& numbers);

// ---- developer outputs (developer_outputs.cpp) ---------------------------------------------

// The 14-character label written before each number of the echo; nothing fills it.
FixedText<14>& echo_label();
// Writes "write.txt" in the working folder: 42 lines.
void WRITE_INPUT_ECHO(const std::int32_t& value, const ConsoleOptions& options,
                      const ConsoleNumbers& numbers, const ConsoleFluidFiles& texts,
                      const FixedText<40>& text, int& ierr, ErrorText& herr);
// Calls 1-4 of the thread write "file1.txt" to "file4.txt" (77 lines); later calls nothing.
void WRITE_DEBUG_DUMP(const std::int32_t& value, const double& number,
                      const std::array<std::int32_t, 7>& integers,
                      const std::array<double, 19>& numbers_19,
                      const std::array<double, 12>& numbers_12, const ConsoleFluidFiles& texts,
                      const std::array<ConsoleText80, 59>& lines, int& ierr, ErrorText& herr);

}  // namespace vapron
