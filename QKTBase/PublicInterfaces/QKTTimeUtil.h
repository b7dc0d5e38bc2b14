// Conversion of broken-down UTC times.
#ifndef QKTTimeUtil_h
#define QKTTimeUtil_h

#include <ctime>

#include "CATDataType.h"

class QKTTimeUtil {
 public:
  // Seconds since 1 January 1970 00:00:00 UTC of the UTC time *t (the inverse of gmtime).
  // A month outside 0..11 carries into the year; day, hour, minute and second are taken as
  // they are. tm_wday, tm_yday and tm_isdst are not read and *t is not changed. A null t gives
  // the assertion error "t != NULL" and returns its (negative) failure code.
  static CATLONG64 mkgmtime(const struct tm* t);
};

#endif
