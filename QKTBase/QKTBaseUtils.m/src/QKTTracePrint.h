// Printing and failure checks shared by the trace dumps.
//
// Each print is gated by the print gate when it is made. The checks go through the failure
// checks of QKTFailureChecks.h but name the trace utility's class as the source file
// (kTraceSourceFile), whichever of its source files makes the check.
#ifndef QKTTracePrint_h
#define QKTTracePrint_h

#include "CATUnicodeString.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"

inline constexpr const char* kTraceSourceFile = "QKTBase/QKTBaseUtils.m/src/QKTTraceUtil";

namespace QKTTracePrint {

// Text that a later print completes into a line.
inline void Text(const CATUnicodeString& iText) { QKTDebugUtil::OutputText(iText); }
// The rest of a line and its end.
inline void Line(const CATUnicodeString& iText) { QKTDebugUtil::OutputString(iText); }
inline void EmptyLine() { QKTDebugUtil::OutputString(CATUnicodeString()); }
inline CATUnicodeString Num(int iNumber) {
  CATUnicodeString usText;
  usText.BuildFromNum(iNumber);
  return usText;
}
// The missing-interface line of a void dump, which creates no error object.
inline void NoInterfaceLine(const char* iHandleText, int iLine, const char* iFile) {
  if (!QKTDebugUtil::GetDebugStatus()) return;
  QKTDebugUtil::OutputString(CATUnicodeString(iHandleText) + " == NULL_var -> ERROR ( " + iFile + " : line " +
                             Num(iLine) + " )");
}

}  // namespace QKTTracePrint

#define QKT_TRACE_CHECK_HR(hr, callee)                                                   \
  do {                                                                                   \
    const HRESULT qktTraceRC_ = (hr);                                                    \
    if (FAILED(qktTraceRC_)) return QKTReturnFailedCall(qktTraceRC_, callee, __LINE__, kTraceSourceFile); \
  } while (0)

#define QKT_TRACE_CHECK_VAR(spHandle, text)                                              \
  do {                                                                                   \
    if (!(spHandle)) return QKTReturnNoInterface(text, __LINE__, kTraceSourceFile);      \
  } while (0)

#define QKT_TRACE_ASSERT(cond, text)                                                     \
  do {                                                                                   \
    if (!(cond)) return QKTReturnAssertionFailed(text, __LINE__, kTraceSourceFile);      \
  } while (0)

#define QKT_TRACE_NO_INTERFACE_LINE(text) QKTTracePrint::NoInterfaceLine(text, __LINE__, kTraceSourceFile)

#endif
