// What the friction-theory model (VS4) shares with VS1: one slot's viscosity data as a section
// reader builds it, the reading of the dilute-gas and initial-density blocks, the dilute-gas sum
// and the failure of a term that cannot be computed.
#pragma once

#include <array>
#include <string_view>

#include "platform/fixed_text.h"
#include "properties/storage.h"
#include "properties/transport/transport_support.h"
#include "properties/transport/viscosity_model_data.h"

namespace vapron {

// A viscosity term that met a zero divisor or came out non-finite.
inline constexpr int kViscosityTermError = 47;

// One slot's share of ViscosityModelData and of the codes and limits that the VS1 and VS4
// sections carry. A reader starts from what the slot holds, so that what its section does not
// supply stays, and stores back only a section that it read to the end.
struct ViscositySlot {
  double tmin = 0.0, tmax = 0.0, pmax = 0.0, dmax = 0.0;
  int dilute_term_count = 0;
  int initial_density_term_count = 0;
  // close-packed (signed), power, numerator, denominator, exp numerator, exp denominator
  std::array<int, 6> residual_counts{};
  std::array<int, 5> dilute_extra_counts{};
  double collision_sigma = 0.0, collision_epsilon_k = 0.0;
  double dilute_reducing_temperature = 0.0, dilute_reducing_viscosity = 0.0;
  double initial_density_reducing_temperature = 0.0, initial_density_reducing_value = 0.0;
  double residual_reducing_temperature = 0.0, residual_reducing_density = 0.0,
         residual_reducing_viscosity = 0.0;
  ViscosityRowTable terms{};
  std::array<int, kViscosityMaxRows> term_ints{};
  std::array<std::array<double, kFrictionValues>, kFrictionArrays> friction{};
  ModelCode collision_code = ModelCode::zeros();
  ModelCode enhancement_code = ModelCode::zeros();

  // Rows taken so far by the blocks read.
  int rows_used = 0;

  // A slot outside the tables starts empty and is never stored.
  static ViscositySlot load(int icomp);
  void store(int icomp) const;
};

// The dilute-gas block after its count n: collision code, sigma, epsilon/k, the reducing pair
// and n rows of two values; nothing for n <= 0. A count beyond the rows left is error 103.
bool read_dilute_block(SectionReader& r, ViscositySlot& s, int n);
// n further rows of two values (the VS4 dilute corrections), checked against the rows left.
bool read_two_value_rows(SectionReader& r, ViscositySlot& s, int n, std::string_view what);
// The initial-density count, then its reducing pair and rows.
bool read_initial_density_block(SectionReader& r, ViscositySlot& s);

// The dilute-gas sum of slot icomp without its multiplier: the Chapman-Enskog term of row 1
// and the power terms of rows 2..n. False for a zero divisor.
bool dilute_sum(int icomp, double t, double& s);
// Rows of the dilute-gas block and of the VS4 dilute corrections, where the initial-density rows
// begin.
int initial_density_first_row(int icomp);

// Reports a term that cannot be computed: error 47 naming the routine, the state and the
// reason; the result is 0. d < 0 leaves the density out of the text.
inline constexpr std::string_view kNotFiniteReason = "a zero divisor or a value that is not finite";
double term_failure(std::string_view routine, std::string_view what, double t, double d,
                    int& ierr, ErrorText& herr, std::string_view reason = kNotFiniteReason);

}  // namespace vapron
