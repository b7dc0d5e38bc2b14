// The request frame and the in-process SOAP transport of the communication services.
#include <cctype>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CATError.h"
#include "CATIDOMDocument.h"
#include "QKTCommSessionData.h"
#include "QKTDebugUtil.h"
#include "QKTDialogObjContainer.h"
#include "QKTECommunicationServicesOnComm.h"
#include "QKTEnvVarUtil.h"
#include "QKTError.h"
#include "QKTChangeGate.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIGlobal.h"
#include "QKTINodeAttributes.h"
#include "QKTIPsnNode.h"
#include "QKTMessageUtil.h"
#include "QKTPdmMessage.h"
#include "QKTSchemaUtil.h"
#include "QKTXmlUtil.h"

namespace {

// Names the PEM file of CA certificates that "https://" endpoints are verified against, in
// addition to the system's store.
const char* const kCaFileVariable = "QKT_SOAP_CA_FILE";

// The request function of each simple action (exact comparison, case included).
const char* RequestFunctionOf(const CATUnicodeString& iusAction) {
  static const char* const kTable[][2] = {
      {"GetPdmSessionInformation", "getQktSessionInformation"},
      {"Query", "query"},
      {"Count", "count"},
      {"Expand", "expand"},
      {"MultiExpand", "multiExpand"},
      {"Execute", "execute"},
  };
  for (const auto& entry : kTable)
    if (iusAction == entry[0]) return entry[1];
  return nullptr;
}

// The actions the service's generic "invoke" operation carries.
bool IsInvokeAction(const CATUnicodeString& iusAction) {
  static const char* const kActions[] = {"GetPdmSessionInformation", "CheckIn", "CheckOut", "CheckOut2",
                                         "CreateRelation", "Delete", "SetPdmSessionConfig",
                                         "UpdatePdmFileData", "CustomExpand"};
  for (const char* pAction : kActions)
    if (iusAction == pAction) return true;
  return false;
}

// Seconds of one time-out variable: 300 when unset or empty; false when the value is no
// decimal number.
bool ReadTimeout(const CATUnicodeString& iusValue, int* oSeconds) {
  const std::string text = iusValue.ConvertToChar();
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) {
    *oSeconds = 300;
    return true;
  }
  size_t last = text.find_last_not_of(" \t");
  const std::string digits = text.substr(first, last - first + 1);
  size_t i = (digits[0] == '-' || digits[0] == '+') ? 1 : 0;
  if (i == digits.size()) return false;
  for (size_t k = i; k < digits.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(digits[k]))) return false;
  // Long numbers are clamped later: only the sign and the size matter.
  if (digits.size() - i > 9) {
    *oSeconds = digits[0] == '-' ? -1 : 1000000000;
    return true;
  }
  *oSeconds = std::stoi(digits);
  return true;
}

}  // namespace

bool QKTECommunicationServicesOnComm::IsReadingAction(const CATUnicodeString& iusAction) {
  static const char* const kActions[] = {"GetPdmSessionInformation", "Query", "Count", "Expand", "MultiExpand",
                                         "CustomExpand", "GetFilteredModelsForPartSet", "Download"};
  for (const char* pAction : kActions)
    if (iusAction == pAction) return true;
  return false;
}

CATError* QKTECommunicationServicesOnComm::NoAnswerToReadingError(const CATUnicodeString& iusAction,
                                                                  const CATUnicodeString& iusReason) {
  QKTError* pError = new (std::nothrow) QKTError("QKTSoapComm.NoAnswerToReading_1951", "QKTUserMessages");
  if (pError) pError->SetNLSParameters(std::vector<CATUnicodeString>{iusAction, iusReason});
  return pError;
}

HRESULT QKTECommunicationServicesOnComm::GetRequestXmlString(const CATUnicodeString& iusAction,
                                                             const QKTINodeAttributes_var& ispINodeAttributes,
                                                             const QKTDialogObjContainer& iDialogObjContainer,
                                                             CATUnicodeString* pusRequestXmlString) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::GetRequestXmlString", 0);
  QKT_ASSERT(iusAction != "");
  QKT_ASSERT(pusRequestXmlString != NULL);
  const char* pFunction = RequestFunctionOf(iusAction);
  if (!pFunction) {
    QKT_TRACE("QKTECommunicationServicesOnComm::GetRequestXmlString -> action:'" + iusAction + "' not supported !");
    QKT_RETURN_FAIL;
  }
  QKT_CHECK_HR(QKTXmlUtil::CreateRequestXml(pFunction, ispINodeAttributes, iDialogObjContainer, pusRequestXmlString),
               "QKTXmlUtil::CreateRequestXml");
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::StartSoapRequest(const CATUnicodeString& iusAction,
                                                          const CATUnicodeString& iusRequestXml,
                                                          CATIDOMDocument_var* pspIDOMDocumentOnResponse,
                                                          unsigned char ibShortTimeOuts,
                                                          QKTIPsnNode_var* pspPsnNodeForSync) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::StartSoapRequest", 0);
  QKT_ASSERT(pspIDOMDocumentOnResponse != NULL);
  // A request that changes loaded items goes out only through the change gate, which read the
  // items as the PDM holds them now: one sent past it is a defect of its command, and nothing goes;
  // so does a request of a function the gate does not know to change or to read.
  QKT_ASSERT(QKTChangeGate::IsKnownRequest(iusRequestXml));
  if (QKTChangeGate::IsGatedRequest(iusRequestXml)) QKT_ASSERT(QKTChangeGate::IsOpen());
  // A function read before it is written elsewhere goes out only with the proof of that read.
  QKT_ASSERT(QKTChangeGate::IsReadBeforeSent(iusRequestXml));
  CATUnicodeString usExtClientVar;
  QKT_CHECK_HR(QKTSchemaUtil::GetExtSoapClientCallPathEnvVar(&usExtClientVar),
               "QKTSchemaUtil::GetExtSoapClientCallPathEnvVar");
  if (usExtClientVar != "") {
    // Every request goes to the site's program; there is no fall-back to the in-process client.
    QKT_CHECK_HR(
        StartExternalSoapClientRequest(iusAction, iusRequestXml, pspIDOMDocumentOnResponse, ibShortTimeOuts),
        "StartExternalSoapClientRequest");
  } else {
    QKT_CHECK_HR(
        StartInternalSoapClientRequest(iusAction, iusRequestXml, pspIDOMDocumentOnResponse, ibShortTimeOuts),
        "StartInternalSoapClientRequest");
  }
  CATIDOMDocument_var& spResponse = *pspIDOMDocumentOnResponse;
  QKT_CHECK_VAR(spResponse);
  if (pspPsnNodeForSync != NULL && *pspPsnNodeForSync != NULL_var) {
    CATListValQKTPdmMessage MessagesFromPdm;
    QKT_CHECK_HR(QKTXmlUtil::GetMessagesFromPdm(spResponse, &MessagesFromPdm), "QKTXmlUtil::GetMessagesFromPdm");
    QKT_CHECK_HR((*pspPsnNodeForSync)->AddMessagesFromPdm(MessagesFromPdm), "pspPsnNodeForSync->AddMessagesFromPdm");
  } else {
    QKT_CHECK_HR(QKTMessageUtil::AddMessagesFromPdmToInfoListDialog(spResponse),
                 "QKTMessageUtil::AddMessagesFromPdmToInfoListDialog");
  }
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::WriteDebugCopy(const CATUnicodeString& iusText,
                                                        const CATUnicodeString& iusFileName) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::WriteDebugCopy", 0);
  CATUnicodeString usPath;
  QKT_CHECK_HR(QKTFileUtil::CreateExMapFilePath(iusFileName, &usPath), "QKTFileUtil::CreateExMapFilePath");
  // The copy is for the user's eyes only.
  const bool bCreated = PrepareUserOnlyFile(usPath);
  const HRESULT hr = QKTFileUtil::WriteStringToFile(iusText, usPath);
  if (FAILED(hr) && bCreated) (void)::unlink(usPath.ConvertToChar());  // a missing file is all we want
  QKT_CHECK_HR(hr, "QKTFileUtil::WriteToExMap");
  QKT_RETURN_OK;
}

bool QKTECommunicationServicesOnComm::PrepareUserOnlyFile(const CATUnicodeString& iusPath) {
  int fd = ::open(iusPath.ConvertToChar(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  const bool bCreated = fd >= 0;
  if (fd < 0 && errno == EEXIST) fd = ::open(iusPath.ConvertToChar(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    // A failed chmod leaves the mode the file had; the safe write still replaces the content.
    (void)::fchmod(fd, 0600);
    ::close(fd);
  }
  return bCreated;
}

HRESULT QKTECommunicationServicesOnComm::StartInternalSoapClientRequest(const CATUnicodeString& iusAction,
                                                                        const CATUnicodeString& iusRequestXml,
                                                                        CATIDOMDocument_var* pspIDOMDocumentOnResponse,
                                                                        unsigned char ibShortTimeOuts) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::StartInternalSoapClientRequest", 0);
  QKT_ASSERT(iusAction != "");
  QKT_ASSERT(iusRequestXml != "");
  QKT_ASSERT(pspIDOMDocumentOnResponse != NULL);

  if (m_DebugFlag) {
    // The login's request text holds no credential; every other request text neither, but the
    // mask is cheap and keeps a password out of any copy.
    QKT_CHECK_HR(WriteDebugCopy(MaskPasswords(iusRequestXml), "QKT" + iusAction + "Request.xml"),
                 "QKTFileUtil::WriteToExMap");
  }
  CATUnicodeString usSystem;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetPdmSystem(&usSystem), "QKTGlobVarsUtil::GetPdmSystem");
  const std::string system = usSystem.ConvertToChar();
  const std::string request = iusRequestXml.ConvertToChar();

  CATUnicodeString usReturn, usFaultCode, usFaultString, usFaultDetail;
  int rc = -1;
  if (IsInvokeAction(iusAction)) {
    rc = m_SoapComm.Invoke(system.c_str(), "invoke", request.c_str(), &usReturn, &usFaultCode, &usFaultString,
                           &usFaultDetail);
  } else if (iusAction == "Query") {
    rc = m_SoapComm.Query(system.c_str(), request.c_str(), &usReturn, &usFaultCode, &usFaultString, &usFaultDetail);
  } else if (iusAction == "Expand") {
    rc = m_SoapComm.Expand(system.c_str(), request.c_str(), &usReturn, &usFaultCode, &usFaultString, &usFaultDetail);
  } else if (iusAction == "MultiExpand") {
    rc = m_SoapComm.MultiExpand(system.c_str(), request.c_str(), &usReturn, &usFaultCode, &usFaultString,
                                &usFaultDetail);
  } else if (iusAction == "CreateItem") {
    rc = m_SoapComm.CreateItem(system.c_str(), request.c_str(), &usReturn, &usFaultCode, &usFaultString,
                               &usFaultDetail);
  } else if (iusAction == "UpdateItem") {
    rc = m_SoapComm.UpdateItem(system.c_str(), request.c_str(), &usReturn, &usFaultCode, &usFaultString,
                               &usFaultDetail);
  } else if (iusAction == "GetFilteredModelsForPartSet") {
    rc = m_SoapComm.GetFilteredModelsForPartSet(system.c_str(), request.c_str(), &usReturn, &usFaultCode,
                                                &usFaultString, &usFaultDetail);
  } else if (iusAction == "SynchronizePart") {
    rc = m_SoapComm.SynchronizePart(system.c_str(), request.c_str(), &usReturn, &usFaultCode, &usFaultString,
                                    &usFaultDetail);
  } else if (iusAction == "Login") {
    QKT_CHECK_HR(InitSoapCommunication(), "InitSoapCommunication");
    CATUnicodeString usUser, usPassword, usLoginXml, usLoginSystem, usLanguageId;
    QKTCommSessionData::GetSessionLoginInformation(&usUser, &usPassword, &usLoginXml, &usLoginSystem, &usLanguageId);
    rc = m_SoapComm.Login(usUser.ConvertToChar(), usPassword.ConvertToChar(), usLoginSystem.ConvertToChar(),
                          usLanguageId.ConvertToChar(), usLoginXml.ConvertToChar(), &usReturn, &usFaultCode,
                          &usFaultString, &usFaultDetail);
  } else if (iusAction == "Logout") {
    if (ibShortTimeOuts) {
      // The frame is being torn down: do not keep the user waiting for a server that is gone.
      (void)m_SoapComm.InitSoap(10, 10, 10);  // always succeeds on a context that exists
    }
    rc = m_SoapComm.Logout(system.c_str(), &usReturn, &usFaultCode, &usFaultString, &usFaultDetail);
  } else {
    QKT_TRACE("QKTECommunicationServicesOnComm::StartInternalSoapClientRequest -> action:'" + iusAction +
              "' not supported !");
    // The actions without an operation of their own in the service: only an external client
    // program sends them. Tell the user instead of failing silently.
    static const char* const kExternalOnly[] = {"Execute", "Promote", "Revise", "DelNewestFileOfBusObj",
                                                "UpdateSubCmpRels", "SynchronizeSubParts"};
    for (const char* pAction : kExternalOnly)
      if (iusAction == pAction) QKT_RETURN_ERROR(QKTMessageUtil::ActionNeedsExternalSoapClientError(iusAction));
    QKT_RETURN_FAIL;
  }

  if (rc != 0) {
    if (usFaultString == QKTSoapComm::kNoEndpointFault) {
      // No login set the service up, or the session has ended.
      QKT_RETURN_ERROR(QKTMessageUtil::InitCommError());
    }
    // The request went out and no answer came back: the PDM may have carried it out.
    if (m_SoapComm.AnswerLost() && !IsReadingAction(iusAction))
      QKT_RETURN_ERROR(QKTMessageUtil::NoAnswerFromPdmError(iusAction, usFaultString));
    // Nothing was changed by a request that only reads: the user is told what happened to it.
    if (m_SoapComm.ClosedByService() && iusAction != "Logout") {
      QKTError* pClosed = new (std::nothrow) QKTError("QKTSoapComm.ServiceClosedConnection_1860", "QKTUserMessages");
      QKT_ASSERT(pClosed != NULL);
      pClosed->SetNLSParameters(1, &iusAction);
      QKT_RETURN_ERROR(pClosed);
    }
    // A request that only reads and got no answer in time: no error of the PDM's.
    if (m_SoapComm.AnswerLost() && iusAction != "Logout")
      QKT_RETURN_ERROR(NoAnswerToReadingError(iusAction, usFaultString));
    if (iusAction != "Logout") return HandleSoapError(usFaultCode, usFaultString, usFaultDetail);
    if (usFaultString != "SESSION_TIMEOUT") {
      QKT_CHECK_HR(HandleFaultString(usFaultString), "HandleFaultString");
    }
    QKT_RETURN_ERROR(QKTMessageUtil::XmlResponseError(usFaultCode, usFaultString, usFaultDetail, 0));
  }

  CATIDOMDocument_var spResponse;
  QKT_CHECK_HR(QKTXmlUtil::GetDomDocumentFromXmlString(&usReturn, &spResponse, 0),
               "QKTXmlUtil::GetDomDocumentFromXmlString");
  *pspIDOMDocumentOnResponse = spResponse;
  if (m_DebugFlag) {
    QKT_CHECK_HR(WriteDebugCopy(MaskPasswords(usReturn), "QKT" + iusAction + "Response.xml"),
                 "QKTFileUtil::WriteToExMap");
  }
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::InitSoapCommunication() {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::InitSoapCommunication", 0);
  CATUnicodeString usUrl;
  QKT_CHECK_HR(QKTSchemaUtil::GetSoapTargetUrl(&usUrl), "QKTSchemaUtil::GetSoapTargetUrl");
  if (usUrl == "") QKT_RETURN_ERROR(QKTMessageUtil::XmlElementMissingError("soapTargetUrl"));
  CATUnicodeString usUrlWithoutWs, usWebService;
  QKT_CHECK_HR(SplitSoapTargetUrl(usUrl, &usUrlWithoutWs, &usWebService), "SplitSoapTargetUrl");
  const std::string urlWithoutWs = usUrlWithoutWs.ConvertToChar();
  const std::string webService = usWebService.ConvertToChar();
  // Always 0: the endpoint is only text.
  (void)m_SoapComm.SetEndpoint(urlWithoutWs.c_str(), webService.c_str());

  static const char* const kVariables[] = {"QKT_SOAP_CONNECT_TIMEOUT", "QKT_SOAP_SEND_TIMEOUT",
                                           "QKT_SOAP_RECV_TIMEOUT"};
  int timeouts[3] = {300, 300, 300};
  for (int i = 0; i < 3; ++i) {
    CATUnicodeString usValue;
    QKT_CHECK_HR(QKTEnvVarUtil::GetOptionalEnvVarValue(kVariables[i], &usValue),
                 "QKTEnvVarUtil::GetOptionalEnvVarValue");
    if (!ReadTimeout(usValue, &timeouts[i])) QKT_RETURN_ERROR(QKTMessageUtil::InitCommError());
  }
  // Clamped to [1 s, 1 h]: zero or a negative value never means "wait forever".
  if (m_SoapComm.InitSoap(timeouts[0], timeouts[1], timeouts[2]) != 0)
    QKT_RETURN_ERROR(QKTMessageUtil::InitCommError());

  // An "https://" endpoint must show a certificate for its host name, signed by a CA of the
  // system's store or of the PEM file that "QKT_SOAP_CA_FILE" names.
  CATUnicodeString usCaFile;
  QKT_CHECK_HR(QKTEnvVarUtil::GetOptionalEnvVarValue(kCaFileVariable, &usCaFile),
               "QKTEnvVarUtil::GetOptionalEnvVarValue");
  const std::string caFile = usCaFile.ConvertToChar();
  if (!caFile.empty() && ::access(caFile.c_str(), R_OK) != 0) {
    const int error = errno;
    QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError("Reading the CA file", usCaFile, std::strerror(error)));
  }
  std::string why;
  if (m_SoapComm.UseTrustedCaFile(caFile.c_str(), &why) != 0)
    QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError("Reading the CA file", usCaFile, why.c_str()));
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::SplitSoapTargetUrl(const CATUnicodeString& iusSoapTargetUrl,
                                                            CATUnicodeString* pusSoapTargetUrlWithoutWsString,
                                                            CATUnicodeString* pusWebServiceString) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::SplitSoapTargetUrl", 0);
  QKT_ASSERT(pusSoapTargetUrlWithoutWsString != NULL);
  QKT_ASSERT(pusWebServiceString != NULL);
  const std::string url = iusSoapTargetUrl.ConvertToChar();
  const size_t scheme = url.find("://");
  const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
  const size_t slash = url.find('/', hostStart);
  if (slash == std::string::npos) {
    *pusSoapTargetUrlWithoutWsString = iusSoapTargetUrl;
    *pusWebServiceString = "";
  } else {
    *pusSoapTargetUrlWithoutWsString = url.substr(0, slash).c_str();
    *pusWebServiceString = url.substr(slash).c_str();
  }
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::HandleSoapError(const CATUnicodeString& iusFaultCode,
                                                         const CATUnicodeString& iusFaultString,
                                                         const CATUnicodeString& iusFaultDetail) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::HandleSoapError", 0);
  if (iusFaultString == "SESSION_TIMEOUT") {
    QKTIGlobal_var spIGlobal;
    QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal), "QKTGlobVarsUtil::GetGlobalInterface");
    QKT_CHECK_HR(spIGlobal->SetLoginExpired(), "spIGlobal->SetLoginExpired");
    QKT_RETURN_ERROR(QKTMessageUtil::TimeoutInformation());
  }
  if (iusFaultString == "VCMUX_CLOSED_EXCEPTION") QKT_RETURN_ERROR(QKTMessageUtil::BackEndNotRunningInformation());

  // The message goes to the information list here, once; the factory does not list it too.
  CATError* pXmlResponseError = QKTMessageUtil::XmlResponseError(iusFaultCode, iusFaultString, iusFaultDetail, 0);
  QKT_ASSERT(pXmlResponseError != NULL);
  // A list that cannot take the text is only traced: the server's message is what the caller
  // must get.
  QKTIGlobal_var spIGlobal;
  HRESULT hr = QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal);
  QKT_CHECK_HR_TRACE(hr, "QKTGlobVarsUtil::GetGlobalInterface");
  if (SUCCEEDED(hr)) {
    QKT_CHECK_HR_TRACE(spIGlobal->AddSoapResponseErrorInfo(pXmlResponseError->GetNLSMessage()),
                       "spIGlobal->AddSoapResponseErrorInfo");
  }
  QKT_RETURN_ERROR(pXmlResponseError);
}

HRESULT QKTECommunicationServicesOnComm::HandleFaultString(const CATUnicodeString& iusFaultString) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::HandleFaultString", 0);
  if (iusFaultString == "SESSION_TIMEOUT") {
    QKTIGlobal_var spIGlobal;
    QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal), "QKTGlobVarsUtil::GetGlobalInterface");
    return spIGlobal->SetLoginExpired();
  }
  if (iusFaultString == "VCMUX_CLOSED_EXCEPTION") QKT_RETURN_ERROR(QKTMessageUtil::BackEndNotRunningInformation());
  QKT_RETURN_OK;
}

namespace {

// An attribute value with its character and entity references resolved, so that a name
// written as "Pass&#119;ord" or "&#x70;wd" is recognised. An unknown or broken reference
// stays as written.
std::string DecodeReferences(const std::string& iValue) {
  std::string out;
  for (size_t i = 0; i < iValue.size(); ++i) {
    const size_t semicolon = iValue[i] == '&' ? iValue.find(';', i) : std::string::npos;
    if (semicolon == std::string::npos || semicolon - i > 12) {
      out += iValue[i];
      continue;
    }
    const std::string ref = iValue.substr(i + 1, semicolon - i - 1);
    unsigned long code = 0;
    bool known = true;
    if (ref == "lt") code = '<';
    else if (ref == "gt") code = '>';
    else if (ref == "amp") code = '&';
    else if (ref == "quot") code = '"';
    else if (ref == "apos") code = '\'';
    else if (ref.size() > 1 && ref[0] == '#') {
      const bool hex = ref[1] == 'x' || ref[1] == 'X';
      const std::string digits = ref.substr(hex ? 2 : 1);
      char* pEnd = nullptr;
      code = std::strtoul(digits.c_str(), &pEnd, hex ? 16 : 10);
      known = !digits.empty() && pEnd && *pEnd == '\0' && code > 0 && code < 0x110000;
    } else {
      known = false;
    }
    if (!known) {
      out += iValue[i];
      continue;
    }
    // UTF-8 of the code point.
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
    i = semicolon;
  }
  return out;
}

// The value of the attribute "name" in the text of a start tag after its element name,
// references resolved; none when the tag has no such attribute.
bool NameAttribute(const std::string& iAttributes, std::string* oValue) {
  size_t i = 0;
  const size_t n = iAttributes.size();
  auto blank = [&](size_t k) { return k < n && std::isspace(static_cast<unsigned char>(iAttributes[k])); };
  while (i < n) {
    while (blank(i)) ++i;
    const size_t nameStart = i;
    while (i < n && !blank(i) && iAttributes[i] != '=') ++i;
    std::string attribute = iAttributes.substr(nameStart, i - nameStart);
    for (char& c : attribute) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (blank(i)) ++i;
    if (i >= n || iAttributes[i] != '=') {
      if (i == nameStart) ++i;
      continue;
    }
    ++i;
    while (blank(i)) ++i;
    if (i >= n) break;
    const char quote = iAttributes[i];
    if (quote != '"' && quote != '\'') break;  // not well-formed: no further attribute is read
    const size_t valueEnd = iAttributes.find(quote, i + 1);
    if (valueEnd == std::string::npos) break;
    if (attribute == "name") {
      *oValue = DecodeReferences(iAttributes.substr(i + 1, valueEnd - i - 1));
      return true;
    }
    i = valueEnd + 1;
  }
  return false;
}

// The names the login form gives its password field: the field the form shows masked
// ("QKTLoginPassword"), the element of the login-attribute XML ("Password") and its short form.
bool IsPasswordFieldName(std::string iName) {
  for (char& c : iName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t first = iName.find_first_not_of(" \t\r\n");
  const size_t last = iName.find_last_not_of(" \t\r\n");
  iName = first == std::string::npos ? std::string() : iName.substr(first, last - first + 1);
  return iName == "password" || iName == "qktloginpassword" || iName == "pwd";
}

}  // namespace

CATUnicodeString QKTECommunicationServicesOnComm::MaskPasswords(const CATUnicodeString& iusXml) {
  // Attribute elements "a" (any case) whose name attribute, references resolved, names the
  // password field of the login form: their content up to the next "</a>" becomes a fixed
  // mask, so that neither the password nor its length is left.
  std::string text = iusXml.ConvertToChar();
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string mask = "********";
  size_t pos = 0;
  while ((pos = lower.find("<a", pos)) != std::string::npos) {
    const size_t tagEnd = lower.find('>', pos);
    if (tagEnd == std::string::npos) break;
    const std::string tag = lower.substr(pos, tagEnd - pos);
    std::string name;
    const bool bPassword = tag.size() > 2 && std::isspace(static_cast<unsigned char>(tag[2])) &&
                           NameAttribute(text.substr(pos + 2, tagEnd - pos - 2), &name) && IsPasswordFieldName(name);
    if (!bPassword || tag.back() == '/') {
      pos = tagEnd + 1;
      continue;
    }
    const size_t contentStart = tagEnd + 1;
    const size_t contentEnd = lower.find("</a>", contentStart);
    if (contentEnd == std::string::npos) {
      // An open password element: nothing after it can be trusted to hold no secret.
      text.replace(contentStart, std::string::npos, mask);
      break;
    }
    text.replace(contentStart, contentEnd - contentStart, mask);
    lower.replace(contentStart, contentEnd - contentStart, mask);
    pos = contentStart + mask.size();
  }
  return CATUnicodeString(text.c_str());
}
