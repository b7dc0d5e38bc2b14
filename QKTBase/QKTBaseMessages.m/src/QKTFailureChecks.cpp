// Failure paths of the checks in QKTFailureChecks.h.
#include "QKTFailureChecks.h"

#include <new>

namespace {

CATUnicodeString LineText(int iLine) {
  CATUnicodeString usLine;
  usLine.BuildFromNum(iLine);
  return usLine;
}

// A new internal error of catalog "QKTDebugErrors" with its three parameters: the check's
// text, the line and the file. Null when it cannot be allocated.
CATError* NewInternalError(const char* iMsgId, const CATUnicodeString& iText, const CATUnicodeString& iLine,
                           const CATUnicodeString& iFile) {
  CATError* pError = new (std::nothrow) CATInternalError(iMsgId, QKT_DEBUG_ERRORS_CATALOG);
  if (pError) pError->SetNLSParameters(3, &iText, &iLine, &iFile);
  return pError;
}

// "<text><marker><file> : line <line> )" while the gate is open.
void PrintFailureLine(const CATUnicodeString& iText, const char* iMarker, const CATUnicodeString& iLine,
                      const CATUnicodeString& iFile) {
  if (!QKTDebugUtil::GetDebugStatus()) return;
  QKTDebugUtil::OutputString(iText + iMarker + iFile + " : line " + iLine + " )");
}

// Steps shared by the returning and throwing variants of the failed-call check: the attached
// error (unchanged) or a new internal error, and the failure line unless the error is a
// warning or an information.
CATError* FailedCallError(HRESULT iRC, const char* iCallText, int iLine, const char* iFile) {
  const CATUnicodeString usText(iCallText), usLine(LineText(iLine)), usFile(iFile);
  CATError* pError = CATError::CATGetLastError(iRC, NULL);
  if (!pError) pError = NewInternalError(QKT_HRESULT_FAILED_ERR, usText, usLine, usFile);
  if (!pError || (!pError->IsAKindOf("QKTInformation") && !pError->IsAKindOf("QKTWarning")))
    PrintFailureLine(usText, " : HRESULT FAILED -> ERROR ( ", usLine, usFile);
  return pError;
}

CATError* NewCheckError(const char* iMsgId, const char* iMarker, const char* iText, int iLine, const char* iFile) {
  const CATUnicodeString usText(iText), usLine(LineText(iLine)), usFile(iFile);
  CATError* pError = NewInternalError(iMsgId, usText, usLine, usFile);
  PrintFailureLine(usText, iMarker, usLine, usFile);
  return pError;
}

// Throws the error; a check whose error could not be allocated throws std::bad_alloc.
[[noreturn]] void ThrowError(CATError* iError, int iLine, const char* iFile) {
  if (!iError) throw std::bad_alloc();
  iError->Throw(iFile, iLine, NULL);
}

const char* const kNoInterfaceMarker = " == NULL_var -> ERROR ( ";
const char* const kAssertionMarker = " : assertion FAILED -> ERROR ( ";

}  // namespace

HRESULT QKTReturnFailedCall(HRESULT iRC, const char* iCallText, int iLine, const char* iFile) {
  CATError* pError = FailedCallError(iRC, iCallText, iLine, iFile);
  return CATError::GetReturn(2, pError, NULL, iFile, iLine);
}

void QKTThrowFailedCall(HRESULT iRC, const char* iCallText, int iLine, const char* iFile) {
  ThrowError(FailedCallError(iRC, iCallText, iLine, iFile), iLine, iFile);
}

void QKTTraceFailedCall(HRESULT iRC, const char* iCallText, int iLine, const char* iFile) {
  const CATUnicodeString usText(iCallText), usLine(LineText(iLine)), usFile(iFile);
  CATError* pAttached = CATError::CATGetLastError(iRC, NULL);
  if (pAttached) {
    if (QKTDebugUtil::GetDebugStatus())
      QKTDebugUtil::OutputString(pAttached->GetNLSMessage() + " File:[" + usFile + "], Line:[" + usLine + "]");
    return;
  }
  // The new error is only printed, then dropped.
  CATError* pError = NewInternalError(QKT_HRESULT_FAILED_ERR, usText, usLine, usFile);
  if (!pError) return;
  if (QKTDebugUtil::GetDebugStatus()) QKTDebugUtil::OutputString(pError->GetNLSMessage());
  pError->Release();
}

HRESULT QKTReturnNoInterface(const char* iHandleText, int iLine, const char* iFile) {
  CATError* pError = NewCheckError(QKT_NO_INTERFACE_ERR, kNoInterfaceMarker, iHandleText, iLine, iFile);
  return CATError::GetReturn(2, pError, NULL, iFile, iLine);
}

void QKTThrowNoInterface(const char* iHandleText, int iLine, const char* iFile) {
  ThrowError(NewCheckError(QKT_NO_INTERFACE_ERR, kNoInterfaceMarker, iHandleText, iLine, iFile), iLine, iFile);
}

HRESULT QKTReturnAssertionFailed(const char* iConditionText, int iLine, const char* iFile) {
  CATError* pError = NewCheckError(QKT_ASSERTION_FAILED_ERR, kAssertionMarker, iConditionText, iLine, iFile);
  return CATError::GetReturn(2, pError, NULL, iFile, iLine);
}

void QKTThrowAssertionFailed(const char* iConditionText, int iLine, const char* iFile) {
  ThrowError(NewCheckError(QKT_ASSERTION_FAILED_ERR, kAssertionMarker, iConditionText, iLine, iFile), iLine, iFile);
}
