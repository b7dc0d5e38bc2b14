// The message of a failure of the tree synchronization's steps, for its traces and reports
// (QKTSyncUtilLink.cpp, QKTSyncUtilTree.cpp).
#ifndef QKTSyncUtilFailure_h
#define QKTSyncUtilFailure_h

#include "CATError.h"
#include "CATUnicodeString.h"
#include "QKTFailureChecks.h"

// The message of the error that a failed call left, or of an internal error made for it.
inline CATUnicodeString QKTSyncUtilFailureMessage(HRESULT hr, const char* iCallText) {
  CATError* pError = CATError::CATGetLastError(hr, NULL);
  if (!pError) {
    hr = QKTReturnFailedCall(hr, iCallText, __LINE__, __FILE__);
    pError = CATError::CATGetLastError(hr, NULL);
  }
  return pError ? pError->GetNLSMessage() : CATUnicodeString();
}

#endif
