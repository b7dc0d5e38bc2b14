// Small helpers for the tests of the base utilities: kinds of failure results.
#ifndef QKTUtilTestSupport_h
#define QKTUtilTestSupport_h

#include <string>

#include "CATError.h"
#include "QKTTestSupport.h"

namespace qkt_util_test {

// A failure without an error object.
inline bool IsPlainFailure(HRESULT iRC) { return FAILED(iRC) && CATError::CATGetLastError(iRC) == nullptr; }

// An assertion error of the given condition text.
inline bool IsAssertion(HRESULT iRC, const std::string& iCondition) {
  return FAILED(iRC) && AttachedMessageId(iRC) == "AssertionFailedERR_1003" && AttachedParameter(iRC) == iCondition;
}

}  // namespace qkt_util_test

#endif
