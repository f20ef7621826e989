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

// The reference-state offsets of the components: enthalpies and entropies move with them.
struct ReferenceOffsets {
  std::int64_t nc = 0;  // no padding: the offsets compare by their bytes
  std::array<double, kMaxComponents> h{}, s{};
  static ReferenceOffsets now();
};
static_assert(sizeof(ReferenceOffsets) == 8 + 2 * sizeof(std::array<double, kMaxComponents>));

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

template <class T>
inline bool same_bits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The last results of a wrapper by their exact inputs: a solution pass comes back to the same
// evaporating or condensing conditions, and the engine's answer to the same call is the same.
// Forgotten with the engine's saved states (setup, model and parameter changes) and whenever
// the reference state has moved.
template <class Key, class Result>
class RepeatedCalls {
 public:
  const Result* find(const Key& key) {
    const ReferenceOffsets offsets = ReferenceOffsets::now();
    if (!same_bits(offsets, offsets_)) {
      offsets_ = offsets;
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
  std::array<Entry, 12> entries_{};
  std::size_t count_ = 0, next_ = 0;
  ReferenceOffsets offsets_{};
};

// A call's inputs: the routine, the composition as loaded, two values and a mode.
struct CallKey {
  const void* routine = nullptr;
  std::array<double, kMaxComponents> z{};
  double a = 0.0, b = 0.0;
  std::int64_t mode = 0;  // no padding: keys compare by their bytes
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

}  // namespace vapron
