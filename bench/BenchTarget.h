// The last lines of a benchmark: one per target, "target NAME: RATIO (goal <= GOAL) ok" or
// "... MISS", the ratio measured against a baseline of the same run.
#ifndef BenchTarget_h
#define BenchTarget_h

#include <cstdio>

inline void Target(const char* iName, double iRatio, double iGoal) {
  std::printf("target %s: %.3f (goal <= %g) %s\n", iName, iRatio, iGoal, iRatio <= iGoal ? "ok" : "MISS");
}

#endif
