// Coefficients of the file-driven viscosity models (VS0 to VS5): one record for all of them,
// each section reader overwriting what its section supplies for its slot.
#pragma once

#include <array>

#include "platform/thread_state.h"
#include "properties/storage.h"
#include "properties/transport/transport_support.h"

namespace vapron {

// Coefficient rows per slot; row k of a section is index k-1.
inline constexpr int kViscosityMaxRows = 40;
inline constexpr int kViscosityRowColumns = 4;
// Rows of Chung parameter sets (VS5) and parameters in each.
inline constexpr int kChungMaxRows = 10;
inline constexpr int kChungParameterCount = 5;
// VS4 friction-theory coefficient arrays.
inline constexpr int kFrictionArrays = 8;
inline constexpr int kFrictionValues = 5;

using ViscosityRow = std::array<double, kViscosityRowColumns>;
using ViscosityRowTable = std::array<ViscosityRow, kViscosityMaxRows>;
// sigma (nm), epsilon/k (K), acentric factor, reduced dipole moment, association factor.
using ChungParameters = std::array<double, kChungParameterCount>;

struct ViscosityModelData {
  SlotArray<int> dilute_term_count;
  SlotArray<int> initial_density_term_count;
  SlotArray<int> close_packed_count;  // VS1: negative selects the rational form
  SlotArray<int> residual_power_count;
  SlotArray<int> residual_numerator_count;
  SlotArray<int> residual_denominator_count;
  SlotArray<int> residual_exp_numerator_count;
  SlotArray<int> residual_exp_denominator_count;
  SlotArray<std::array<int, 5>> dilute_extra_counts;  // VS4 only
  SlotArray<std::array<int, 4>> rational_counts;      // VS3 only

  SlotArray<double> collision_sigma;      // nm
  SlotArray<double> collision_epsilon_k;  // K
  SlotArray<double> dilute_reducing_temperature, dilute_reducing_viscosity;
  SlotArray<double> initial_density_reducing_temperature, initial_density_reducing_value;
  SlotArray<double> residual_reducing_temperature, residual_reducing_density,
      residual_reducing_viscosity;
  // VS3: dilute divisor and multiplier, residual temperature and density divisors, multiplier.
  SlotArray<std::array<double, 5>> vs3_reducing_values;

  SlotArray<ViscosityRowTable> viscosity_terms;
  SlotArray<std::array<int, kViscosityMaxRows>> viscosity_term_ints;

  SlotArray<std::array<std::array<double, kFrictionValues>, kFrictionArrays>>
      friction_coefficients;  // VS4 only

  SlotArray<ChungParameters> chung_parameters;  // VS5 only
  SlotArray<std::array<ChungParameters, kChungMaxRows>> chung_rows;
  SlotArray<int> chung_row_count;
};

VAPRON_LOCAL_TLS inline constinit thread_local ViscosityModelData viscosity_model_data;

// Reads `count` rows of `columns` values (2 or 4), each followed by its integer when `ints` is
// given, into rows first+1, first+2, ... of a table; the columns a row does not give become 0.
// The caller has checked first + count against the table.
inline bool read_viscosity_rows(SectionReader& r, ViscosityRowTable& rows, int first, int count,
                                int columns,
                                std::array<int, kViscosityMaxRows>* ints = nullptr) {
  for (int k = first; k < first + count; ++k) {
    ViscosityRow& row = rows[static_cast<std::size_t>(k)];
    row = {};
    const bool ok =
        columns == 2 ? r.values(row[0], row[1])
        : ints != nullptr
            ? r.values(row[0], row[1], row[2], row[3], (*ints)[static_cast<std::size_t>(k)])
            : r.values(row[0], row[1], row[2], row[3]);
    if (!ok) return false;
  }
  return true;
}

}  // namespace vapron
