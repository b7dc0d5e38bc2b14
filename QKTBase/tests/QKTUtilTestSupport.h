// Small helpers for the tests of the base utilities: reading the error attached to a result.
#ifndef QKTUtilTestSupport_h
#define QKTUtilTestSupport_h

#include <string>

#include "CATError.h"

namespace qkt_util_test {

// The message id of the error attached to the result, "" when there is none.
inline std::string AttachedId(HRESULT iRC) {
  CATError* pError = CATError::CATGetLastError(iRC);
  return pError ? pError->GetMsgId() : "";
}

// Parameter iIndex (0-based) of the attached error, "" when there is none.
inline std::string AttachedParam(HRESULT iRC, size_t iIndex = 0) {
  CATError* pError = CATError::CATGetLastError(iRC);
  if (!pError || pError->GetNLSParameters().size() <= iIndex) return "";
  return pError->GetNLSParameters()[iIndex].StdString();
}

// A failure without an error object.
inline bool IsPlainFailure(HRESULT iRC) { return FAILED(iRC) && CATError::CATGetLastError(iRC) == nullptr; }

// An assertion error of the given condition text.
inline bool IsAssertion(HRESULT iRC, const std::string& iCondition) {
  return FAILED(iRC) && AttachedId(iRC) == "AssertionFailedERR_1003" && AttachedParam(iRC) == iCondition;
}

}  // namespace qkt_util_test

#endif
