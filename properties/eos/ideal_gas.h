// Pieces that the two ideal-gas models share: the derivative pairs that follow from ln delta
// alone, the bounds of the term groups, the section reading with its errors, and overflow-free
// logarithms of the hyperbolic functions.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "platform/fixed_text.h"
#include "platform/fortran_format.h"

namespace vapron::ideal_gas {

// ln cosh y for any y, and ln sinh y for y > 0, without overflow for large y.
double log_cosh(double y);
double log_sinh(double y);

// Answers the pairs (itau, idel) that do not involve the temperature terms: mixed pairs give 0,
// (0,1), (0,2), (0,3) the derivatives of ln delta, and a pair outside the contract 0 with the
// routine's warning 99 through the message tidy. False for (0,0), (1,0), (2,0), (3,0).
bool fixed_pair(std::string_view routine, int itau, int idel, double& value);

// IDEAL_HELMHOLTZ_COMPONENT(icomp, itau[i], idel[i], t, d) into out[i], i < n, the pair (0,0) at
// density d00, with one model dispatch for all the pairs of a state.
void component_pairs(int icomp, double t, double d, double d00, const int* itau,
                     const int* idel, int n, double* out);

// End (exclusive, 0-based) of each consecutive term group. The counts are cut to the table, so
// an evaluation never reads past it whatever the record holds.
template <std::size_t N>
std::array<int, N> group_ends(const std::array<int, N>& counts, int capacity) {
  std::array<int, N> ends{};
  int end = 0;
  for (std::size_t g = 0; g < N; ++g) {
    end = std::min(end + std::max(counts[g], 0), capacity);
    ends[g] = end;
  }
  return ends;
}

// True when every count is non-negative and together they fit the table; otherwise
// error 101 naming the counts.
bool counts_fit(std::span<const int> counts, int capacity, std::string_view routine, int& ierr,
                ErrorText& herr);

// One free-format item of a section; an unreadable number or the end of the file gives error
// 101 naming the item.
bool read_item(int unit, std::span<const fortran::ListItem> items, std::string_view routine,
               std::string_view what, int& ierr, ErrorText& herr);

// True when a term read can be evaluated at every temperature; otherwise error 101 naming the
// term and its parameter, so that the section is refused at setup rather than giving no number
// at every state.
bool term_usable(bool usable, std::string_view routine, std::string_view what, int k,
                 double parameter, int& ierr, ErrorText& herr);

// The four limits that open both sections, one line each.
bool read_limits(int unit, double& tmin, double& tmax, double& pmax, double& dmax,
                 std::string_view routine, int& ierr, ErrorText& herr);

// ierr = 1 with the routine's not-found text: the built-in data set holds no fluid.
void built_in_not_found(std::string_view message, int& ierr, ErrorText& herr);

}  // namespace vapron::ideal_gas
