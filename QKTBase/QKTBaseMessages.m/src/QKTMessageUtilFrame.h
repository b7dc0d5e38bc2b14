// The frame every user-message factory shares: create the message of its kind with its id in
// catalog "QKTUserMessages", set its parameters, and on any failure print "<factory> FAILED"
// and hand back null.
#ifndef QKTMessageUtilFrame_h
#define QKTMessageUtilFrame_h

#include <initializer_list>
#include <new>
#include <vector>

#include "CATError.h"
#include "CATUnicodeString.h"
#include "QKTError.h"
#include "QKTFailureChecks.h"
#include "QKTInformation.h"
#include "QKTWarning.h"

#define QKT_USER_MESSAGES "QKTUserMessages"

// The text of the check that the message object was made, by kind.
template <class Kind>
struct QKTUserMessageCheck;
template <>
struct QKTUserMessageCheck<QKTError> {
  static const char* Text() { return "pError != NULL"; }
};
template <>
struct QKTUserMessageCheck<QKTWarning> {
  static const char* Text() { return "pWarning != NULL"; }
};
template <>
struct QKTUserMessageCheck<QKTInformation> {
  static const char* Text() { return "pInformation != NULL"; }
};

// A new message of the kind without parameters; throws the broken precondition when it could
// not be made.
template <class Kind>
Kind* QKTNewUserMessage(const char* iMsgId) {
  Kind* pMessage = new (std::nothrow) Kind(iMsgId, QKT_USER_MESSAGES);
  if (!pMessage) QKTThrowAssertionFailed(QKTUserMessageCheck<Kind>::Text(), __LINE__, __FILE__);
  return pMessage;
}

// The whole factory for a message whose parameters are ready: the message, or null after the
// factory's failure line.
// A cause, when given, is what code that meets the message chooses its path by.
template <class Kind>
CATError* QKTMakeUserMessage(const char* iScope, const char* iMsgId, std::initializer_list<CATUnicodeString> iParams,
                             QKTMessage::Cause iCause = QKTMessage::kCauseNotSaid) {
  CATTry {
    Kind* pMessage = QKTNewUserMessage<Kind>(iMsgId);
    if (iParams.size() > 0) pMessage->SetNLSParameters(std::vector<CATUnicodeString>(iParams));
    pMessage->SetCause(iCause);
    return pMessage;
  }
  CATCatch(CATError, pError) {
    QKT_TRACE(CATUnicodeString(iScope) + " FAILED");
    return NULL;
  }
  CATEndTry
}

#endif
