// The entry's refusals of the host's inputs before any pass: every option code and number
// that the chosen cycle and run mode use, against its meaning, once in SI with kelvin.
#pragma once

#include <cstdint>
#include <string_view>

#include "cycle/records.h"

namespace vapron {

// Between the heat-transfer fluid and the start values of the saturation temperatures.
inline constexpr double kStartTemperatureOffset = 20.0;  // K

// Error numbers of the entry's refusals, one per meaning of the refused input.
enum InputError : int {
  kInputPower = 1,             // capacity or multiplier, fan and control powers
  kInputEfficiency = 2,        // efficiencies and the llsl effectiveness
  kInputNotFinite = 3,         // compressor-map data
  kInputSecondTankPressure = 6,  // the second intermediate pressure that picks the tanks
  kInputOption = 7,            // an option code outside its set
  kInputTemperature = 8,       // K, and the order of the fluid temperatures
  kInputTemperatureStep = 9,   // superheat, subcooling, saturation-temperature drops
  kInputPressure = 10,         // gas-cooler and intermediate pressures
  kInputPressureDrop = 11,
  kInputExchangerTarget = 12,  // UA and LMTD
  kInputGeometry = 13,         // areas, tube diameters, circuit counts; a rating run's
                               // design mass fluxes
  kInputComposition = 14,      // mass fractions
};

// "[VAPRONTX_V1 error <number>] <text>", tidied, as one line of the run's log.
void LOG_ENTRY_ERROR(int number, std::string_view text);

// The options and the numbers on their own, after UNPACK_CYCLE_INPUTS; critical_check is
// true when the near-critical check will read the host's condensing temperature. The first
// refused input is logged with its value and allowed range; false then.
bool CHECK_RUN_INPUTS(const CycleOptions& options, const CycleInputs& inputs,
                      const CycleArguments& args, bool critical_check);

// The same numbers against the refrigerant's range once it is set up (critical point in
// CriticalPointData): start temperatures that saturation can reach, drops and differences
// that keep every state inside the equation of state. False, logged, on the first refusal.
bool CHECK_REFRIGERANT_LIMITS(const CycleOptions& options, const CycleInputs& inputs,
                              const CycleArguments& args);

// What a rating run read from the design run's files, against the same ranges (after
// CHECK_REFRIGERANT_LIMITS). False, logged, on the first refusal.
bool CHECK_DESIGN_FILE_VALUES(const CycleOptions& options, const CycleInputs& inputs,
                              const CycleArguments& args);

}  // namespace vapron
