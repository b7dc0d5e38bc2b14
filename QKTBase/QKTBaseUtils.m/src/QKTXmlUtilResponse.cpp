// Response readers of QKTXmlUtil: the messages the PDM sends along with a response.
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTPdmMessage.h"
#include "QKTXmlUtil.h"

HRESULT QKTXmlUtil::GetMessagesFromPdm(const CATIDOMDocument_var& spIDOMDocument,
                                       CATListValQKTPdmMessage* pMessagesFromPdm) {
  QKTDebugUtil debug("QKTXmlUtil::GetMessagesFromPdm", 0);
  QKT_CHECK_VAR(spIDOMDocument);
  QKT_ASSERT(pMessagesFromPdm != NULL);
  // No "pdmMessages", or more than one of them, means no messages.
  CATIDOMElement_var spIDOMElementOnPdmMessages;
  const unsigned char bOnlyDirectChildren = 0;
  if (FAILED(GetSingleChildElement(spIDOMDocument, "pdmMessages", &spIDOMElementOnPdmMessages, bOnlyDirectChildren)))
    QKT_RETURN_OK;
  HRESULT hr = GetPdmMessagesFromXml(spIDOMElementOnPdmMessages, pMessagesFromPdm);
  QKT_CHECK_HR(hr, "GetPdmMessagesFromXml");
  QKT_RETURN_OK;
}

HRESULT QKTXmlUtil::GetPdmMessagesFromXml(const CATIDOMElement_var& spIDOMElementOnPdmMessages,
                                          CATListValQKTPdmMessage* pMessagesFromPdm) {
  QKTDebugUtil debug("QKTXmlUtil::GetPdmMessagesFromXml", 0);
  QKT_CHECK_VAR(spIDOMElementOnPdmMessages);
  QKT_ASSERT(pMessagesFromPdm != NULL);
  CATListValCATBaseUnknown_var Elements;
  HRESULT hr = GetElements(spIDOMElementOnPdmMessages, "pdmMessage", "", "", &Elements);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetElements");
  for (int i = 1; i <= Elements.Size(); ++i) {
    CATIDOMElement_var spIDOMElementOnPdmMessage(Elements[i]);
    QKT_CHECK_VAR(spIDOMElementOnPdmMessage);
    CATUnicodeString usMessage;
    hr = GetCharData(spIDOMElementOnPdmMessage, &usMessage);
    if (FAILED(hr) || usMessage == "") {
      QKT_TRACE("QKTXmlUtil::GetPdmMessagesFromXml -> empty message string from PDM");
      continue;
    }
    CATUnicodeString usType;
    hr = spIDOMElementOnPdmMessage->GetAttribute("type", usType);
    QKT_CHECK_HR(hr, "spIDOMElementOnPdmMessage->GetAttribute");
    pMessagesFromPdm->Append(QKTPdmMessage(usMessage, usType));
  }
  QKT_RETURN_OK;
}
