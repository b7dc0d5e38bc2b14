// Server messages and faults as user messages (QKTMessageUtil): the messages inside a PDM
// response, the faults of failed requests and the expired session.
#include "CATIDOMDocument.h"
#include "CATMsgCatalog.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIGlobal.h"
#include "QKTMessageUtil.h"
#include "QKTMessageUtilFrame.h"
#include "QKTPdmMessage.h"
#include "QKTStringUtil.h"
#include "QKTXmlUtil.h"

namespace {

// The session time-out of the server: never listed, it leads to a new login instead.
const char* const kSessionTimeoutFault = "SESSION_TIMEOUT";

// The text of the fault as a key of the user-message catalog, or the empty text.
CATUnicodeString CatalogTextOfFault(const CATUnicodeString& iusFaultString) {
  // The empty default text marks a fault that the catalog does not know. XmlResponseError and
  // InvokeError both compare the result with "" and then fall back to the raw fault string.
  return CATMsgCatalog::BuildMessage(QKT_USER_MESSAGES, iusFaultString.ConvertToChar(), NULL, 0, "");
}

// Lists the finished text of the message in the information list, unless the fault is the
// session time-out. Throws when the list cannot be reached.
void ReportFaultToInfoList(const CATError* ipMessage, const CATUnicodeString& iusFaultString,
                           const unsigned char& ibReport) {
  // Both early exits come before the global interface is fetched, so a caller that wants no
  // report, or that handles a session time-out, cannot fail here for lack of the list.
  if (!ibReport || iusFaultString == kSessionTimeoutFault) return;
  QKTIGlobal_var spIGlobal;
  HRESULT hr = QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal);
  QKT_CHECK_HR_THROW(hr, "QKTGlobVarsUtil::GetGlobalInterface");
  // The list receives the text and not the message object. The parameters must therefore already
  // be set on the message, which is why both callers call SetNLSParameters before they come here.
  hr = spIGlobal->AddSoapResponseErrorInfo(ipMessage->GetNLSMessage());
  QKT_CHECK_HR_THROW(hr, "spIGlobal->AddSoapResponseErrorInfo");
}

}  // namespace

// Turns one PDM message into a user message whose single parameter is the PDM text. Only the
// information and warning types have a class of their own; every other type,
// QKT_PDM_MESSAGE_TYPE_INVALID included, becomes a QKTError.
CATError* QKTMessageUtil::MessageFromPdm(const QKTPdmMessage& iPdmMessage) {
  QKTDebugUtil debug("QKTMessageUtil::MessageFromPdm", 0);
  CATTry {
    CATUnicodeString usMessage;
    QKTPdmMessageType Type = QKT_PDM_MESSAGE_TYPE_INVALID;
    HRESULT hr = iPdmMessage.GetMessage(&usMessage, &Type);
    QKT_CHECK_HR_THROW(hr, "PdmMessage.GetMessage");
    CATError* pMessage = NULL;
    if (Type == QKT_PDM_MESSAGE_TYPE_INFORMATION)
      pMessage = QKTNewUserMessage<QKTInformation>("QKTMessageUtil.InformationFromPdm_1079");
    else if (Type == QKT_PDM_MESSAGE_TYPE_WARNING)
      pMessage = QKTNewUserMessage<QKTWarning>("QKTMessageUtil.WarningFromPdm_1080");
    else
      pMessage = QKTNewUserMessage<QKTError>("QKTMessageUtil.ErrorFromPdm_1081");
    pMessage->SetNLSParameters(1, &usMessage);
    return pMessage;
  }
  // GetMessage is checked before a message object is created, so when it fails there is nothing to
  // release and the caller just gets NULL.
  CATCatch(CATError, pCaught) {
    QKT_TRACE("QKTMessageUtil::MessageFromPdm FAILED");
    return NULL;
  }
  CATEndTry
}

// Works on a response that is already parsed and leaves the listing to the method of the same name
// on the global interface. The overload for response strings ends here too.
HRESULT QKTMessageUtil::AddMessagesFromPdmToInfoListDialog(const CATIDOMDocument_var& spIDOMDocument) {
  QKTDebugUtil debug("QKTMessageUtil::AddMessagesFromPdmToInfoListDialog", 0);
  QKT_CHECK_VAR(spIDOMDocument);
  QKTIGlobal_var spIGlobal;
  HRESULT hr = QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal);
  QKT_CHECK_HR(hr, "QKTGlobVarsUtil::GetGlobalInterface");
  hr = spIGlobal->AddMessagesFromPdmToInfoListDialog(spIDOMDocument);
  QKT_CHECK_HR(hr, "spIGlobal->AddMessagesFromPdmToInfoListDialog");
  QKT_RETURN_OK;
}

HRESULT QKTMessageUtil::AddMessagesFromPdmToInfoListDialog(CATUnicodeString* pusXmlResponseString) {
  QKTDebugUtil debug("QKTMessageUtil::AddMessagesFromPdmToInfoListDialog", 0);
  QKT_ASSERT(pusXmlResponseString != NULL);
  // The pointer has to be tested before this line, because the comparison dereferences it. An
  // empty response is refused here and does not reach the parser.
  QKT_ASSERT(*pusXmlResponseString != "");
  CATIDOMDocument_var spIDOMDocument;
  const unsigned char bTwoTrailingChars = 0;
  HRESULT hr = QKTXmlUtil::GetDomDocumentFromXmlString(pusXmlResponseString, &spIDOMDocument, bTwoTrailingChars);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetDomDocumentFromXmlString");
  // The argument is a document handle, so this picks the other overload and does not recurse.
  hr = AddMessagesFromPdmToInfoListDialog(spIDOMDocument);
  QKT_CHECK_HR(hr, "AddMessagesFromPdmToInfoListDialog");
  QKT_RETURN_OK;
}

// Builds the error for a request that the PDM system refused. Its one parameter is the first text
// available of three: the fault detail, the catalog text for the fault, the raw fault string. The
// cause set here is what IsPdmRefusal looks for later. NULL means that the error could not be
// built or could not be listed.
CATError* QKTMessageUtil::XmlResponseError(const CATUnicodeString& iusNotUsed, const CATUnicodeString& iusFaultString,
                                           const CATUnicodeString& iusFaultDetail, const unsigned char& ibReport) {
  QKTDebugUtil debug("QKTMessageUtil::XmlResponseError", 0);
  CATUnicodeString usDetail = iusFaultDetail;
  // The wrapper tags go before the test for an empty detail. A detail of
  // "<qmex:detail></qmex:detail>" thus counts as empty, and the fault string or its catalog text
  // is used instead.
  usDetail.ReplaceSubString("<qmex:detail>", "");
  usDetail.ReplaceSubString("</qmex:detail>", "");
  // Declared outside the try block so that the catch branch can still reach a message that was
  // created before the failure.
  QKTError* pError = NULL;
  CATTry {
    pError = QKTNewUserMessage<QKTError>("QKTMessageUtil.XmlResponse_1004");
    pError->SetCause(QKTMessage::kCausePdmRefused);
    const CATUnicodeString usCatalogText = CatalogTextOfFault(iusFaultString);
    CATUnicodeString usParameter;
    if (usDetail != "") {
      // The marks and tags are replaced while the detail is still in its XML form; the conversion
      // to display text comes last. For example "<string>A@EOL@B</string>" becomes A and B on two
      // lines.
      usDetail.ReplaceSubString("@EOL@", "\n");
      usDetail.ReplaceSubString("<string>", "");
      usDetail.ReplaceSubString("</string>", "");
      HRESULT hr = QKTStringUtil::ConvertXmlStringToDisplayString(&usDetail);
      QKT_CHECK_HR_THROW(hr, "QKTStringUtil::ConvertXmlStringToDisplayString");
      usParameter = usDetail;
    } else {
      // Without a detail the fault itself has to explain the error: a fault that is a catalog key
      // shows its catalog text, any other fault is shown as it arrived.
      usParameter = (usCatalogText != "") ? usCatalogText : iusFaultString;
    }
    pError->SetNLSParameters(1, &usParameter);
    ReportFaultToInfoList(pError, iusFaultString, ibReport);
    return pError;
  }
  // Reached also when the creation of the message threw. In that case pError is still NULL, hence
  // the test before it is given to the pool.
  CATCatch(CATError, pCaught) {
    QKT_TRACE("QKTMessageUtil::XmlResponseError FAILED");
    // The message that could not be reported is not handed out; the error pool drops it.
    if (pError) CATErrorPoolAdopt(pError);
    return NULL;
  }
  CATEndTry
}

// Builds the error for a failed call with three parameters: class name, method name and fault
// text. Unlike XmlResponseError it joins the fault and its detail instead of choosing one of them,
// and it sets no cause, so callers should not expect IsPdmRefusal to recognise it by one.
CATError* QKTMessageUtil::InvokeError(const CATUnicodeString& iusClassName, const CATUnicodeString& iusMethodName,
                                      const CATUnicodeString& iusNotUsed, const CATUnicodeString& iusFaultString,
                                      const CATUnicodeString& iusFaultDetail, const unsigned char& ibReport) {
  QKTDebugUtil debug("QKTMessageUtil::InvokeError", 0);
  QKTError* pError = NULL;
  CATTry {
    pError = QKTNewUserMessage<QKTError>("QKTMessageUtil.InvokeError_1068");
    const CATUnicodeString usCatalogText = CatalogTextOfFault(iusFaultString);
    CATUnicodeString usFault = (usCatalogText != "") ? usCatalogText : iusFaultString;
    if (iusFaultDetail != "") {
      // Works on a copy because the parameter is const. A fault "F" with the detail "a@EOL@b" ends
      // up as "F: a", a line break and "b".
      CATUnicodeString usDetail = iusFaultDetail;
      usDetail.ReplaceSubString("@EOL@", "\n");
      usFault += ": ";
      usFault += usDetail;
    }
    pError->SetNLSParameters(3, &iusClassName, &iusMethodName, &usFault);
    ReportFaultToInfoList(pError, iusFaultString, ibReport);
    return pError;
  }
  CATCatch(CATError, pCaught) {
    QKT_TRACE("QKTMessageUtil::InvokeError FAILED");
    if (pError) CATErrorPoolAdopt(pError);
    return NULL;
  }
  CATEndTry
}

// The cast gives NULL for a null pointer and for errors of other classes, so both simply answer
// false and callers need no test of their own.
bool QKTMessageUtil::HasCause(const CATError* ipError, QKTMessage::Cause iCause) {
  const QKTMessage* pMessage = dynamic_cast<const QKTMessage*>(ipError);
  return pMessage && pMessage->GetCause() == iCause;
}

// FAILED is tested first, so the last error is looked up only for a failing code and an older
// error cannot make a success look like a failure.
bool QKTMessageUtil::FailedWithCause(HRESULT iRC, QKTMessage::Cause iCause) {
  return FAILED(iRC) && HasCause(CATError::CATGetLastError(iRC), iCause);
}

bool QKTMessageUtil::IsPdmRefusal(const CATError* ipError) { return HasCause(ipError, QKTMessage::kCausePdmRefused); }

// Recognises the session time-out by its cause and not by its text, so it does not depend on the
// user's language. The cause is set in TimeoutInformation.
bool QKTMessageUtil::IsSessionTimeout(const CATError* ipError) {
  return HasCause(ipError, QKTMessage::kCauseSessionExpired);
}

// Creates the message that stands for an expired session. It is an information and not an error,
// and its cause is what lets QKTPromptUtil::ShowCaughtError keep it out of the boxes. Whoever
// changes the cause here must change IsSessionTimeout with it.
CATError* QKTMessageUtil::TimeoutInformation() {
  QKTDebugUtil debug("QKTMessageUtil::TimeoutInformation", 0);
  CATTry {
    QKTInformation* pInformation = QKTNewUserMessage<QKTInformation>("QKTMessageUtil.Timeout_1005");
    HRESULT hr = pInformation->SetInformation(kSessionTimeoutFault);
    QKT_CHECK_HR_THROW(hr, "pInformation->SetInformation");
    pInformation->SetCause(QKTMessage::kCauseSessionExpired);
    return pInformation;
  }
  CATCatch(CATError, pCaught) {
    QKT_TRACE("QKTMessageUtil::TimeoutInformation FAILED");
    return NULL;
  }
  CATEndTry
}
