// Coefficients of the file-driven thermal-conductivity models (TC0 to TC5) and of the
// critical-enhancement sections: one record for all of them, each section reader overwriting
// what its section supplies for its slot.
#pragma once

#include <array>

#include "platform/thread_state.h"
#include "properties/storage.h"
#include "properties/transport/transport_support.h"
#include "properties/transport/viscosity_model_data.h"

namespace vapron {

// Terms per slot; term k of a section is index k-1.
inline constexpr int kConductivityMaxTerms = 40;
inline constexpr int kConductivityTermColumns = 4;
inline constexpr int kConductivityCountSlots = 4;
// TC5 parameter rows and the parameters of each (s, ek, w, mu, k).
inline constexpr int kTc5MaxRows = 10;
inline constexpr int kTc5ParameterCount = 5;
// Enhancement terms: six real columns F1..F6 and three integer columns I1, I3, I4.
inline constexpr int kEnhancementMaxTerms = 40;
inline constexpr int kEnhancementColumns = 6;
inline constexpr int kEnhancementIntColumns = 3;

using ConductivityTerm = ViscosityRow;
using ConductivityTermTable = ViscosityRowTable;
static_assert(kConductivityMaxTerms == kViscosityMaxRows &&
              kConductivityTermColumns == kViscosityRowColumns);
using Tc5Parameters = std::array<double, kTc5ParameterCount>;
using EnhancementTerm = std::array<double, kEnhancementColumns>;
using FourValues = std::array<double, 4>;
using FourCounts = std::array<int, kConductivityCountSlots>;

struct ConductivityModelData {
  // TC0, TC1 (N1..N4) and their reducing values.
  SlotArray<FourCounts> term_counts;
  SlotArray<double> reducing_temperature, reducing_density, reducing_conductivity;
  SlotArray<double> dilute_reducing_temperature, dilute_reducing_conductivity;  // TC1
  SlotArray<ConductivityTermTable> term_values;
  SlotArray<std::array<int, kConductivityMaxTerms>> term_flags;  // TC0: read, never used

  // TC5.
  SlotArray<Tc5Parameters> tc5_parameters;
  SlotArray<std::array<Tc5Parameters, kTc5MaxRows>> tc5_rows;
  SlotArray<int> tc5_row_count;

  // TK1, TK3, TK4 (a later section for the slot overwrites).
  SlotArray<FourValues> enhancement_limits;
  SlotArray<FourCounts> enhancement_counts;
  SlotArray<double> enhancement_reducing_temperature, enhancement_reducing_density,
      enhancement_reducing_pressure, enhancement_reducing_conductivity;
  SlotArray<double> damping_reducing_temperature, damping_reducing_density;
  SlotArray<std::array<EnhancementTerm, kEnhancementMaxTerms>> enhancement_terms;
  SlotArray<std::array<std::array<int, kEnhancementIntColumns>, kEnhancementMaxTerms>>
      enhancement_term_ints;

  // TK6 head (not used by the evaluation; its terms go to column F6).
  SlotArray<FourValues> tk6_limits;
  SlotArray<FourCounts> tk6_counts;
  SlotArray<std::array<double, 3>> tk6_reducing;
};

VAPRON_LOCAL_TLS inline constinit thread_local ConductivityModelData conductivity_model_data;

// Reads `count` term lines of `columns` reals (2 or 4), each followed by its integer when
// `flags` is given, into terms first+1, first+2, ... of a table; the columns a line does not
// give become 0. The caller has checked first + count against the table. The lines have the
// layout of the viscosity rows, so they share its reader.
inline bool read_conductivity_terms(SectionReader& r, ConductivityTermTable& terms, int first,
                                    int count, int columns,
                                    std::array<int, kConductivityMaxTerms>* flags = nullptr) {
  return read_viscosity_rows(r, terms, first, count, columns, flags);
}

}  // namespace vapron
