#include "platform/saved_state.h"

#include <gtest/gtest.h>

#include <thread>

namespace vapron {
namespace {

struct Kept {
  int last = 0;
  int data = 0;
  // Only the remembered field goes.
  void reset() { last = 0; }
};

VAPRON_LOCAL_TLS constinit thread_local SavedState<int> counter;
VAPRON_LOCAL_TLS constinit thread_local SavedState<Kept> kept;

TEST(SavedState, AForgetResetsEveryValueOfTheThreadAtItsNextUse) {
  *counter = 7;
  kept->last = 3;
  kept->data = 4;
  forget_saved_state();
  EXPECT_EQ(*counter, 0);  // T{}
  EXPECT_EQ(kept->last, 0);  // T::reset()
  EXPECT_EQ(kept->data, 4);
  // Filled after the reset, the values stay until the next one, however often they are used.
  *counter = 8;
  kept->last = 5;
  EXPECT_EQ(*counter, 8);
  EXPECT_EQ(kept->last, 5);
  // Two resets between two uses are one.
  forget_saved_state();
  forget_saved_state();
  EXPECT_EQ(*counter, 0);
  EXPECT_EQ(kept->last, 0);
}

TEST(SavedState, EachThreadForgetsOnlyItsOwn) {
  *counter = 9;
  int seen_there = -1;
  std::thread other([&] {
    seen_there = *counter;  // a fresh thread starts from T{}
    *counter = 1;
    forget_saved_state();
  });
  other.join();
  EXPECT_EQ(seen_there, 0);
  EXPECT_EQ(*counter, 9);
}

}  // namespace
}  // namespace vapron
