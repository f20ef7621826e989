// What a routine remembers of its earlier calls (a guess, a kept order, a last state or
// composition) is a SavedState, declared next to that routine. forget_saved_state() makes
// every saved state of the calling thread start again as on a fresh thread: each one is reset
// at its first access after the call. So no reset list can miss a cache, and a layer resets
// the caches of the layers above it (the property setup those of the cycle) without knowing
// them.
#pragma once

#include <cstdint>

#include "platform/thread_state.h"

namespace vapron {

namespace saved_state_detail {

// The number of forget_saved_state() calls on this thread; a saved state filled at an older
// count is reset before it is used.
VAPRON_LOCAL_TLS inline constinit thread_local std::uint64_t epoch = 0;

template <class T>
concept HasReset = requires(T& t) { t.reset(); };

}  // namespace saved_state_detail

// Resets, at their next use, every saved state of the calling thread.
inline void forget_saved_state() { ++saved_state_detail::epoch; }

// A value that keeps what calls leave for later ones. The reset is T::reset() where T declares
// one (a record that mixes remembered values with data the reset keeps says there which fields
// go), else T{}.
template <class T>
class SavedState {
 public:
  constexpr SavedState() = default;

  // The value, reset first when the thread has forgotten its saved states since it was last
  // used: one compare on the way. The reset comes at the next get(), so a reference kept across
  // a call that may forget (a viscosity model resets the saved states) sees it only then.
  [[gnu::always_inline]] T& get() {
    const std::uint64_t e = saved_state_detail::epoch;
    if (filled_ != e) [[unlikely]]
      restart(e);
    return value_;
  }
  T* operator->() { return &get(); }
  T& operator*() { return get(); }

  // For a cache on the hottest path that folds the check into its own miss test: whether the
  // value was filled since the thread's last reset, and the value without the check. A value
  // that is not current goes through get() before any part of it is used.
  bool current() const { return filled_ == saved_state_detail::epoch; }
  T& unchecked() { return value_; }

 private:
  [[gnu::cold, gnu::noinline]] void restart(std::uint64_t e) {
    if constexpr (saved_state_detail::HasReset<T>)
      value_.reset();
    else
      value_ = T{};
    filled_ = e;
  }

  T value_{};
  std::uint64_t filled_ = 0;
};

}  // namespace vapron
