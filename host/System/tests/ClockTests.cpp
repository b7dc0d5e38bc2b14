#include <gtest/gtest.h>
#include <time.h>

#include "CATMonotonicClock.h"

namespace {

TEST(MonotonicClock, NeverGoesBackAndCountsMilliseconds) {
  CATLONG64 previous = CATGetMonotonicMilliseconds();
  for (int i = 0; i < 1000; ++i) {
    CATLONG64 now = CATGetMonotonicMilliseconds();
    ASSERT_GE(now, previous);
    previous = now;
  }
  // A sleep of 30 ms lasts at least 30 ms on this clock.
  CATLONG64 before = CATGetMonotonicMilliseconds();
  struct timespec pause = {0, 30 * 1000 * 1000};
  while (nanosleep(&pause, &pause) != 0) {
  }
  EXPECT_GE(CATGetMonotonicMilliseconds() - before, 30);
}

}  // namespace
