/*
 * Reads a monotonic clock in whole milliseconds, fit for measuring intervals.
 */
#include "CATMonotonicClock.h"

#include <time.h>

CATLONG64 CATGetMonotonicMilliseconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<CATLONG64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
