// What the cycle remembers of its property calls: the last results of a call by its exact
// inputs, for the wrappers and the solver's own flashes.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/saved_state.h"
#include "platform/thread_state.h"
#include "properties/storage.h"

namespace vapron {

template <class T>
inline bool same_bits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The reference-state offsets of the components: enthalpies and entropies move with them.
struct ReferenceOffsets {
  int nc = 0;
  std::array<double, kMaxComponents> h{}, s{};
  // Whether the offsets in effect are these, bit for bit; looked at on every call.
  bool current() const {
    if (nc != std::clamp(component_selection.nc, 0, kMaxComponents)) return false;
    for (int i = 1; i <= nc; ++i) {
      const std::size_t k = static_cast<std::size_t>(i - 1);
      if (!same_bits(h[k], reference_states.ref_enthalpy[i]) ||
          !same_bits(s[k], reference_states.ref_entropy[i]))
        return false;
    }
    return true;
  }
  static ReferenceOffsets now();
};

inline ReferenceOffsets ReferenceOffsets::now() {
  ReferenceOffsets r;
  const int nc = std::clamp(component_selection.nc, 0, kMaxComponents);
  r.nc = nc;
  for (int i = 1; i <= nc; ++i) {
    r.h[static_cast<std::size_t>(i - 1)] = reference_states.ref_enthalpy[i];
    r.s[static_cast<std::size_t>(i - 1)] = reference_states.ref_entropy[i];
  }
  return r;
}

// The last results of a wrapper by their exact inputs: a solution pass comes back to the same
// evaporating or condensing conditions, and the engine's answer to the same call is the same.
// Forgotten with the engine's saved states (setup, model and parameter changes) and whenever
// the reference state has moved.
template <class Key, class Result, std::size_t kEntries = 12>
class RepeatedCalls {
 public:
  const Result* find(const Key& key) {
    if (!offsets_.current()) {
      offsets_ = ReferenceOffsets::now();
      count_ = 0;
      next_ = 0;
      return nullptr;
    }
    for (std::size_t i = 0; i < count_; ++i)
      if (same_bits(entries_[i].key, key)) return &entries_[i].result;
    return nullptr;
  }
  // After a find() of the same call, so that the offsets are current.
  void add(const Key& key, const Result& result) {
    entries_[next_] = {key, result};
    next_ = (next_ + 1) % entries_.size();
    count_ = std::max(count_, next_ == 0 ? entries_.size() : next_);
  }

 private:
  struct Entry {
    Key key;
    Result result;
  };
  std::array<Entry, kEntries> entries_{};
  std::size_t count_ = 0, next_ = 0;
  ReferenceOffsets offsets_{};
};

// A call's inputs: two values, a mode, the routine and the composition as loaded. The values
// come first: keys that differ mostly differ there, and the compare stops early.
struct CallKey {
  double a = 0.0, b = 0.0;
  std::int64_t mode = 0;  // no padding: keys compare by their bytes
  const void* routine = nullptr;
  std::array<double, kMaxComponents> z{};
};
static_assert(sizeof(CallKey) ==
              sizeof(void*) + sizeof(std::array<double, kMaxComponents>) + 3 * 8);

inline CallKey call_key(const void* routine, const double* z, double a, double b, int mode) {
  CallKey k;
  k.routine = routine;
  std::copy_n(z, kMaxComponents, k.z.begin());
  k.a = a;
  k.b = b;
  k.mode = mode;
  return k;
}

// Engine calls that several cycle routines make with the same inputs, each answered from the
// thread's record of the last successful calls when their inputs repeat exactly. The output
// arrays x and y must come zeroed, as the callers' own calls had them.
using SaturationRoutine = void (*)(double, const double*, int, double&, double&, double&,
                                   double*, double*, int&, ErrorText&);

// PHFLSH.
void remembered_ph_flash(double p, double h, const double* z, double& t, double& d, double& dl,
                         double& dv, double* x, double* y, double& q, double& e, double& s,
                         double& cv, double& cp, double& w, int& ierr, ErrorText& herr);
// SATT or SATP.
void remembered_saturation(SaturationRoutine routine, double value, const double* z, int kph,
                           double& result, double& dl, double& dv, double* x, double* y,
                           int& ierr, ErrorText& herr);
// PSFLSH.
void remembered_ps_flash(double p, double s, const double* z, double& t, double& d, double& dl,
                         double& dv, double* x, double* y, double& q, double& e, double& h,
                         double& cv, double& cp, double& w, int& ierr, ErrorText& herr);
// ENTHALPY_TDX or ENTROPY_TDX: the value at (t, d) of z.
using CaloricRoutine = void (*)(double, double, const double*, double&);
double remembered_caloric(CaloricRoutine routine, double t, double d, const double* z);
// TQFLSH.
void remembered_quality_flash(double t, double q, const double* z, int kq, double& p, double& d,
                              double& dl, double& dv, double* x, double* y, double& e,
                              double& h, double& s, double& cv, double& cp, double& w,
                              int& ierr, ErrorText& herr);

// The flash of REFRIGERANT_STATE_PH without the other phase's saturation state and the
// phase enthalpies, for a caller that reads only t, q and the flashed phase volumes.
void flashed_state_ph(double h, double p, const double* z, double& t, double& q, double* x,
                      double* y, double& vl, double& vv);

}  // namespace vapron
