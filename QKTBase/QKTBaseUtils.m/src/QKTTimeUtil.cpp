#include "QKTTimeUtil.h"

#include "QKTFailureChecks.h"

CATLONG64 QKTTimeUtil::mkgmtime(const struct tm* t) {
  QKTDebugUtil debug("QKTTimeUtil::mkgmtime", 0);
  QKT_ASSERT(t != NULL);
  // Days before each month in a common year.
  static const int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  // Year and month as 16-bit numbers; divisions truncate toward zero.
  short month = static_cast<short>(t->tm_mon);
  short year = static_cast<short>(t->tm_year + 1900 + month / 12);
  month = static_cast<short>(month % 12);
  if (month < 0) {
    month = static_cast<short>(month + 12);
    year = static_cast<short>(year - 1);
  }
  // Leap days up to the year whose February has passed.
  const int leapYear = month <= 1 ? year - 1 : year;
  const int leapDays = (leapYear - 1968) / 4 - (leapYear - 1900) / 100 + (leapYear - 1600) / 400;
  const CATLONG64 days = static_cast<CATLONG64>(kDaysBeforeMonth[month]) + static_cast<CATLONG64>(year - 1970) * 365 +
                         leapDays + t->tm_mday - 1;
  return ((days * 24 + t->tm_hour) * 60 + t->tm_min) * 60 + t->tm_sec;
}
