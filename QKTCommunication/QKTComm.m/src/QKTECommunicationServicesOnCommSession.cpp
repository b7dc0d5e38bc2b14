// Login, logout and the session information.
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDOMNodeList.h"
#include "QKTCommSessionData.h"
#include "QKTDebugUtil.h"
#include "QKTDialogObjContainer.h"
#include "QKTECommunicationServicesOnComm.h"
#include "QKTError.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTMessageUtil.h"
#include "QKTPdmMessage.h"
#include "QKTSchemaUtil.h"
#include "QKTXmlUtil.h"

HRESULT QKTECommunicationServicesOnComm::CheckStatusAnswer(const CATIDOMDocument_var& ispIDOMDocumentOnResponse,
                                                           CATError* (*iRefused)()) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::CheckStatusAnswer", 0);
  QKT_CHECK_VAR(ispIDOMDocumentOnResponse);
  CATIDOMNodeList_var spStatusList;
  QKT_CHECK_HR(ispIDOMDocumentOnResponse->GetElementsByTagName("status", spStatusList),
               "spIDOMDocument->GetElementsByTagName");
  QKT_CHECK_VAR(spStatusList);
  unsigned int SizeOfXmlNodeList = 0;
  QKT_CHECK_HR(spStatusList->GetLength(SizeOfXmlNodeList), "spStatusList->GetLength");
  QKT_ASSERT(SizeOfXmlNodeList == 1);
  CATIDOMNode_var spNode;
  QKT_CHECK_HR(spStatusList->Item(0, spNode), "spStatusList->Item");
  CATIDOMElement_var spIDOMElement(spNode);
  QKT_CHECK_VAR(spIDOMElement);
  CATUnicodeString usResult;
  QKT_CHECK_HR(spIDOMElement->GetAttribute("success", usResult), "spIDOMElement->GetAttribute");
  if (usResult == "false") QKT_RETURN_ERROR(iRefused());
  QKT_ASSERT(usResult == "true");
  QKT_RETURN_OK;
}

namespace {

// Whether the PDM sent a message of its own with its answer (a text the information list shows).
bool PdmGaveMessages(const CATIDOMDocument_var& ispResponse) {
  CATListValQKTPdmMessage Messages;
  if (FAILED(QKTXmlUtil::GetMessagesFromPdm(ispResponse, &Messages))) {
    CATError::CATCleanLastError();  // an answer whose messages cannot be read has none to tell
    return false;
  }
  for (int i = 1; i <= Messages.Size(); ++i) {
    CATUnicodeString usText;
    QKTPdmMessageType type;
    if (SUCCEEDED(Messages[i].GetMessage(&usText, &type)) && usText != "") return true;
  }
  return false;
}

}  // namespace

HRESULT QKTECommunicationServicesOnComm::Login() {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::Login", 0);
  CATIDOMDocument_var spResponse;
  HRESULT hr = S_OK;
  // The exchange: a failure of any step empties the stored login information.
  [&]() {
    // This host shows the others on the exchange map that it runs before it judges theirs.
    hr = QKTFileUtil::HoldHostLock();
    if (FAILED(hr)) {
      hr = QKTReturnFailedCall(hr, "QKTFileUtil::HoldHostLock", __LINE__, __FILE__);
      return;
    }
    // The sessions of host processes that ended without a logout end before their files go.
    EndSessionsOfEndedProcesses();
    // The password of an earlier session must not stay on disk: a file left that cannot be
    // removed stops the login with its reason.
    hr = RemoveLeftCredentials();
    if (FAILED(hr)) {
      hr = QKTReturnFailedCall(hr, "RemoveLeftCredentials", __LINE__, __FILE__);
      return;
    }
    hr = QKTGlobVarsUtil::GetDebugFlagStatus(&m_DebugFlag, &m_DebugTraceLevel);
    if (FAILED(hr)) {
      hr = QKTReturnFailedCall(hr, "QKTGlobVarsUtil::GetDebugFlagStatus", __LINE__, __FILE__);
      return;
    }
    if (m_DebugFlag) {
      // The copy of the login form's values never holds a password.
      CATUnicodeString usLoginXml;
      QKTCommSessionData::GetSessionLoginInformation(NULL, NULL, &usLoginXml, NULL, NULL);
      hr = WriteDebugCopy(MaskPasswords(usLoginXml), "QKTLoginRequest.xml");
      if (FAILED(hr)) {
        hr = QKTReturnFailedCall(hr, "QKTFileUtil::WriteToExMap", __LINE__, __FILE__);
        return;
      }
    }
    hr = StartSoapRequest("Login", "<request><function name=\"login\"></function></request>", &spResponse, 0, NULL);
    if (FAILED(hr)) hr = QKTReturnFailedCall(hr, "StartSoapRequest", __LINE__, __FILE__);
  }();
  if (FAILED(hr)) {
    // Never the error's parameters here: they could name what was sent.
    QKT_TRACE("QKTECommunicationServicesOnComm::Login -> login exchange failed !");
    QKTCommSessionData::ClearSessionLoginInformation();
    return hr;
  }
  // A transfer session the in-process client kept from an earlier login through the external
  // program belongs to that login and ends here (the frame found the schema a moment ago).
  CATUnicodeString usExtClientVar;
  if (SUCCEEDED(QKTSchemaUtil::GetExtSoapClientCallPathEnvVar(&usExtClientVar)) && usExtClientVar != "")
    EndTransferSession(1);
  hr = CheckStatusAnswer(spResponse, &QKTMessageUtil::LoginFailedError);
  if (FAILED(hr)) {
    // A refusal the PDM gives its reason for (a wait after failed logins, say; the information
    // list shows it) is not told as the guess of a wrong password.
    if (PdmGaveMessages(spResponse)) {
      CATError::CATCleanLastError();
      QKT_RETURN_ERROR(new (std::nothrow) QKTError("QKTSoapComm.LoginRefused_1952", "QKTUserMessages"));
    }
  }
  QKT_CHECK_HR(hr, "CheckStatusAnswer");
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::Logout(unsigned char ibShortTimeOuts) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::Logout", 0);
  // The session the in-process client opened for file transfers while the logins went through
  // the external client program ends with the program's.
  CATUnicodeString usExtClientVar;
  QKT_CHECK_HR(QKTSchemaUtil::GetExtSoapClientCallPathEnvVar(&usExtClientVar),
               "QKTSchemaUtil::GetExtSoapClientCallPathEnvVar");
  if (usExtClientVar != "") EndTransferSession(ibShortTimeOuts);
  CATIDOMDocument_var spResponse;
  QKT_CHECK_HR(StartSoapRequest("Logout", "<request><function name=\"logout\"></function></request>", &spResponse,
                                ibShortTimeOuts, NULL),
               "StartSoapRequest");
  QKT_CHECK_HR(CheckStatusAnswer(spResponse, &QKTMessageUtil::LogoutFailedError), "CheckStatusAnswer");
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::GetPdmSessionInformation() {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::GetPdmSessionInformation", 0);
  CATUnicodeString usRequest;
  QKT_CHECK_HR(GetRequestXmlString("GetPdmSessionInformation", QKTINodeAttributes_var(), QKTDialogObjContainer(),
                                   &usRequest),
               "GetRequestXmlString");
  CATIDOMDocument_var spResponse;
  QKT_CHECK_HR(StartSoapRequest("GetPdmSessionInformation", usRequest, &spResponse, 0, NULL), "StartSoapRequest");
  CATIDOMElement_var spObject;
  QKT_CHECK_HR(QKTXmlUtil::GetSingleObjectXmlNode(spResponse, &spObject), "QKTXmlUtil::GetSingleObjectXmlNode");
  QKT_CHECK_HR(QKTCommSessionData::AddSessionInformation(spObject), "QKTPdmSessionUtil::SetPdmSessionInfoNode");
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::SetPdmSessionConfig(const QKTDialogObjContainer& iDialogObjContainer,
                                                             CATIDOMDocument_var* pspIDOMDocumentOnResponse) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::SetPdmSessionConfig", 0);
  QKT_ASSERT(pspIDOMDocumentOnResponse != NULL);
  CATUnicodeString usRequest;
  QKT_CHECK_HR(QKTXmlUtil::CreateRequestXml("setQktSessionConfig", QKTINodeAttributes_var(), iDialogObjContainer,
                                            &usRequest),
               "QKTXmlUtil::CreateRequestXml");
  QKT_CHECK_HR(StartSoapRequest("SetPdmSessionConfig", usRequest, pspIDOMDocumentOnResponse, 0, NULL),
               "StartSoapRequest");
  CATIDOMElement_var spObject;
  QKT_CHECK_HR(QKTXmlUtil::GetSingleObjectXmlNode(*pspIDOMDocumentOnResponse, &spObject),
               "QKTXmlUtil::GetSingleObjectXmlNode");
  CATUnicodeString usReturn;
  QKT_CHECK_HR(QKTXmlUtil::GetPdmResponseReturnString(*pspIDOMDocumentOnResponse, &usReturn),
               "QKTXmlUtil::GetPdmResponseReturnString");
  if (usReturn != "OK") {
    // The server did not take the configuration: the session keeps the information it had.
    QKT_TRACE("QKTECommunicationServicesOnComm::SetPdmSessionConfig -> PDM session configuration NOT set successfully !");
    QKT_RETURN_ERROR(QKTMessageUtil::XmlResponseError("", usReturn, "", 0));
  }
  // The new tables replace the old ones only once the whole answer has been read and its
  // information checked; any failure keeps the session information as it was.
  QKT_CHECK_HR(QKTCommSessionData::ReplaceSessionInformation(spObject), "QKTPdmSessionUtil::SetPdmSessionInfoNode");
  QKT_TRACE("QKTECommunicationServicesOnComm::SetPdmSessionConfig -> PDM session configuration set successfully");
  QKT_RETURN_OK;
}
