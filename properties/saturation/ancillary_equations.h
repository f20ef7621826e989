// The coefficient records of the ancillary saturation equations, and the section body that they
// share with the melting and sublimation lines.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "platform/fixed_text.h"
#include "platform/thread_state.h"
#include "properties/storage.h"

namespace vapron {

inline constexpr int kMaxAncillaryTerms = 15;
inline constexpr int kBoundaryCountFields = 6;

using BoundaryTermCounts = std::array<int, kBoundaryCountFields>;

// One record per kind (PS, PL, DL, DV); a slot holds data once its fluid file had the section.
struct AncillaryEquationData {
  SlotArray<double> tmin, tmax;               // K, as read; not tested
  SlotArray<BoundaryTermCounts> term_counts;  // the first is the number of terms
  SlotArray<double> tred;                     // K
  SlotArray<double> reducing_value;           // kPa (PS, PL) or mol/L (DL, DV)
  SlotArray<std::array<double, kMaxAncillaryTerms>> coefficients, exponents;
};

VAPRON_LOCAL_TLS inline constinit thread_local AncillaryEquationData ps_ancillary_data;
VAPRON_LOCAL_TLS inline constinit thread_local AncillaryEquationData pl_ancillary_data;
VAPRON_LOCAL_TLS inline constinit thread_local AncillaryEquationData dl_ancillary_data;
VAPRON_LOCAL_TLS inline constinit thread_local AncillaryEquationData dv_ancillary_data;

namespace boundary_section {

// Where a section body goes: the fields of one slot of a record.
struct Target {
  double& tmin;
  double& tmax;
  BoundaryTermCounts& counts;
  double& tred;
  double& reducing;
  std::span<double> coefficients;  // the record's capacity
  std::span<double> exponents;
  int groups;  // how many leading counts give terms: 1 (ancillaries) or 3 (lines)
};

// Reads the body from unit nread: the two limits, two skipped lines, the reducing values, six
// counts and one coefficient-exponent pair per line. Counts that are negative or exceed the
// table together, a reducing temperature that is not positive, and an unreadable or missing
// line give ierr = 104 under the routine's tag; the slot is then left without terms.
bool read(int nread, std::string_view routine, const Target& target, int& ierr, ErrorText& herr);

// A slot code that stands for "no section": KDV, blank, or never written.
inline bool no_equation(const ModelCode& c) {
  return c == KDV || c.is_blank() || c == ModelCode::zeros();
}

}  // namespace boundary_section

}  // namespace vapron
