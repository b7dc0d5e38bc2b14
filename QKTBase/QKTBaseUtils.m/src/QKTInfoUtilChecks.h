// Checks shared by the sources of QKTInfoUtil, beside those of QKTFailureChecks.h.
#ifndef QKTInfoUtilChecks_h
#define QKTInfoUtilChecks_h

#include "QKTFailureChecks.h"

// A failed call returned with its attached error (or a new internal error of the call text),
// without the failure line: reads whose misses are common print nothing of their own.
HRESULT QKTInfoReturnFailedCallQuietly(HRESULT iRC, const char* iCallText, int iLine, const char* iFile);

#define QKT_CHECK_HR_QUIET(hr, callee)                                                       \
  do {                                                                                       \
    const HRESULT qktCheckRC_ = (hr);                                                        \
    if (FAILED(qktCheckRC_)) return QKTInfoReturnFailedCallQuietly(qktCheckRC_, callee, __LINE__, __FILE__); \
  } while (0)

// A broken precondition reported with its text as given (conditions that hold quotes or that
// are evaluated by a helper).
#define QKT_ASSERT_INFO_TEXT(cond, text)                                      \
  do {                                                                        \
    if (!(cond)) return QKTReturnAssertionFailed(text, __LINE__, __FILE__);   \
  } while (0)

#endif
