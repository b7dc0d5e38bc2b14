// A clock for measuring durations: time limits, waits and the profiler.
#ifndef CATMonotonicClock_h
#define CATMonotonicClock_h

#include "CATDataType.h"

// Milliseconds since an arbitrary start that stays fixed for the life of the process. The value
// never goes back and does not follow changes of the system's date and time, so only
// differences between two readings mean something.
CATLONG64 CATGetMonotonicMilliseconds();

#endif
