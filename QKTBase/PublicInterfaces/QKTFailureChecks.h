// Failure checks and results of every operation.
//
// Each check tests cheaply in place; the failure path is out of line. On failure a check
// takes the error attached to the failed value (CATError::CATGetLastError) or creates an
// internal error of catalog "QKTDebugErrors" with three parameters (check text, line, file),
// prints one failure line while the print gate is open (not for warnings and informations)
// and then returns the failure with the error attached, throws the error, or only traces.
//
//   QKT_CHECK_HR(hr, "Callee")        failed call, returns severity 2
//   QKT_CHECK_HR_THROW(hr, "Callee")  failed call, throws
//   QKT_CHECK_HR_TRACE(hr, "Callee")  failed call, prints the message and goes on
//   QKT_CHECK_VAR(spHandle)           handle holds no interface, returns
//   QKT_CHECK_VAR_THROW(spHandle)     handle holds no interface, throws
//   QKT_ASSERT(cond)                  broken precondition, returns
//   QKT_ASSERT_THROW(cond)            broken precondition, throws
//   QKT_RETURN_OK / QKT_RETURN_FAIL / QKT_RETURN_ERROR(pError)   severity 1 / 0 / 2
//   QKT_TRACE(text)                   one trace line while the print gate is open
#ifndef QKTFailureChecks_h
#define QKTFailureChecks_h

#include "CATDataType.h"
#include "CATError.h"
#include "CATUnicodeString.h"
#include "QKTDebugUtil.h"

// Message ids of the internal errors (catalog "QKTDebugErrors").
#define QKT_DEBUG_ERRORS_CATALOG "QKTDebugErrors"
#define QKT_HRESULT_FAILED_ERR "HResultFailedERR_1001"
#define QKT_NO_INTERFACE_ERR "NoInterfaceERR_1002"
#define QKT_ASSERTION_FAILED_ERR "AssertionFailedERR_1003"

// Failed call (iRC negative): the attached error, or a new internal error.
HRESULT QKTReturnFailedCall(HRESULT iRC, const char* iCallText, int iLine, const char* iFile);
[[noreturn]] void QKTThrowFailedCall(HRESULT iRC, const char* iCallText, int iLine, const char* iFile);
void QKTTraceFailedCall(HRESULT iRC, const char* iCallText, int iLine, const char* iFile);
// Missing interface: always a new internal error.
HRESULT QKTReturnNoInterface(const char* iHandleText, int iLine, const char* iFile);
[[noreturn]] void QKTThrowNoInterface(const char* iHandleText, int iLine, const char* iFile);
// Broken precondition: always a new internal error.
HRESULT QKTReturnAssertionFailed(const char* iConditionText, int iLine, const char* iFile);
[[noreturn]] void QKTThrowAssertionFailed(const char* iConditionText, int iLine, const char* iFile);

#define QKT_CHECK_HR(hr, callee)                                              \
  do {                                                                        \
    const HRESULT qktCheckRC_ = (hr);                                         \
    if (FAILED(qktCheckRC_)) return QKTReturnFailedCall(qktCheckRC_, callee, __LINE__, __FILE__); \
  } while (0)

#define QKT_CHECK_HR_THROW(hr, callee)                                        \
  do {                                                                        \
    const HRESULT qktCheckRC_ = (hr);                                         \
    if (FAILED(qktCheckRC_)) QKTThrowFailedCall(qktCheckRC_, callee, __LINE__, __FILE__); \
  } while (0)

#define QKT_CHECK_HR_TRACE(hr, callee)                                        \
  do {                                                                        \
    const HRESULT qktCheckRC_ = (hr);                                         \
    if (FAILED(qktCheckRC_)) QKTTraceFailedCall(qktCheckRC_, callee, __LINE__, __FILE__); \
  } while (0)

#define QKT_CHECK_VAR(spHandle)                                               \
  do {                                                                        \
    if (!(spHandle)) return QKTReturnNoInterface(#spHandle, __LINE__, __FILE__); \
  } while (0)

#define QKT_CHECK_VAR_THROW(spHandle)                                         \
  do {                                                                        \
    if (!(spHandle)) QKTThrowNoInterface(#spHandle, __LINE__, __FILE__);      \
  } while (0)

#define QKT_ASSERT(cond)                                                      \
  do {                                                                        \
    if (!(cond)) return QKTReturnAssertionFailed(#cond, __LINE__, __FILE__);  \
  } while (0)

#define QKT_ASSERT_THROW(cond)                                                \
  do {                                                                        \
    if (!(cond)) QKTThrowAssertionFailed(#cond, __LINE__, __FILE__);          \
  } while (0)

#define QKT_RETURN_OK return CATError::GetReturn(1, NULL, NULL, __FILE__, __LINE__)
#define QKT_RETURN_FAIL return CATError::GetReturn(0, NULL, NULL, __FILE__, __LINE__)
#define QKT_RETURN_ERROR(pError) return CATError::GetReturn(2, (pError), NULL, __FILE__, __LINE__)

#define QKT_TRACE(text)                                                       \
  do {                                                                        \
    if (QKTDebugUtil::GetDebugStatus()) QKTDebugUtil::OutputString(text);     \
  } while (0)

#endif
