#include "QKTSoapComm.h"

#include <cstdio>

#include "QKTDebugUtil.h"
#include "soapH.h"

const char* const QKTSoapComm::kClientId = "VantrellClient";
const char* const QKTSoapComm::kNoEndpointFault = "QKT_NO_SOAP_ENDPOINT";

namespace {

const char* const kDefaultWebServicePath = "/ZORTA/services/VantrellService";

// A part of a request: the text as the runtime keeps it (UTF-8), in the context's memory.
char* Part(soap* pSoap, const char* iText) { return soap_strdup(pSoap, iText ? iText : ""); }

}  // namespace

void QKTSoapComm::SoapDeleter::operator()(soap* p) const {
  soap_destroy(p);
  soap_end(p);
  soap_free(p);
}

QKTSoapComm::QKTSoapComm() : m_pSoap(soap_new1(SOAP_IO_CHUNK | SOAP_C_UTFSTRING)) {
  // HTTP/1.1 with chunked requests, so that their length is not computed ahead; answers may
  // come chunked or not. Plain HTTP only for now; the context is the SSL-capable one.
  if (m_pSoap) {
    m_pSoap->connect_timeout = m_ConnectTimeout;
    m_pSoap->send_timeout = m_SendTimeout;
    m_pSoap->recv_timeout = m_RecvTimeout;
  }
}

QKTSoapComm::~QKTSoapComm() = default;

int QKTSoapComm::ClampTimeout(int iSeconds) {
  if (iSeconds < kMinTimeout) return kMinTimeout;
  if (iSeconds > kMaxTimeout) return kMaxTimeout;
  return iSeconds;
}

int QKTSoapComm::InitSoap(int iConnectTimeout, int iSendTimeout, int iRecvTimeout) {
  m_ConnectTimeout = ClampTimeout(iConnectTimeout);
  m_SendTimeout = ClampTimeout(iSendTimeout);
  m_RecvTimeout = ClampTimeout(iRecvTimeout);
  if (!m_pSoap) return -1;
  CleanContext();
  m_pSoap->connect_timeout = m_ConnectTimeout;
  m_pSoap->send_timeout = m_SendTimeout;
  m_pSoap->recv_timeout = m_RecvTimeout;
  return 0;
}

void QKTSoapComm::GetTimeouts(int* oConnect, int* oSend, int* oRecv) const {
  if (oConnect) *oConnect = m_ConnectTimeout;
  if (oSend) *oSend = m_SendTimeout;
  if (oRecv) *oRecv = m_RecvTimeout;
}

int QKTSoapComm::SetEndpoint(const char* iUrlWithoutWs, const char* iWebServicePath) {
  const std::string url = iUrlWithoutWs ? iUrlWithoutWs : "";
  std::string endpoint;
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) endpoint = "http://";
  endpoint += url;
  endpoint += (iWebServicePath && *iWebServicePath) ? iWebServicePath : kDefaultWebServicePath;
  m_usEndpoint = endpoint.c_str();
  return 0;
}

int QKTSoapComm::SetSoapHeader(const char* iSessionId) {
  if (!m_pSoap) return -1;
  m_pSoap->header = nullptr;
  soap_header(m_pSoap.get());
  if (!m_pSoap->header) return -1;
  m_pSoap->header->ns4__sessionID = Part(m_pSoap.get(), iSessionId);
  m_pSoap->header->ns6__ClientID = Part(m_pSoap.get(), kClientId);
  return 0;
}

void QKTSoapComm::CleanContext() {
  // Everything the runtime allocated for the last call (request, answer, header, fault) goes;
  // the caller has copied out what it needs.
  soap_destroy(m_pSoap.get());
  soap_end(m_pSoap.get());
  m_pSoap->header = nullptr;
  m_pSoap->fault = nullptr;
}

void QKTSoapComm::EndSession() {
  m_usSessionId = "";
  m_usEndpoint = "";
}

void QKTSoapComm::StripString(Faults iFaults) {
  soap* pSoap = m_pSoap.get();
  if (QKTDebugUtil::GetDebugStatus()) soap_print_fault(pSoap, stderr);
  soap_set_fault(pSoap);
  const char** ppCode = soap_faultcode(pSoap);
  const char** ppString = soap_faultstring(pSoap);
  const char** ppDetail = soap_faultdetail(pSoap);
  if (ppCode && *ppCode && iFaults.code) *iFaults.code = *ppCode;
  if (ppString && *ppString && iFaults.string) *iFaults.string = *ppString;
  if (ppDetail && *ppDetail && iFaults.detail) {
    std::string detail = *ppDetail;
    const std::string open = "<ns1>", close = "</ns1>";
    if (detail.size() >= close.size() && detail.compare(detail.size() - close.size(), close.size(), close) == 0)
      detail.erase(detail.size() - close.size());
    if (detail.rfind(open, 0) == 0) detail.erase(0, open.size());
    *iFaults.detail = detail.c_str();
  }
  if (iFaults.string && *iFaults.string == "Session timeout") *iFaults.string = "SESSION_TIMEOUT";
  if (iFaults.string && *iFaults.string == "SESSION_TIMEOUT") EndSession();
}

template <typename Call>
int QKTSoapComm::CallWithSession(const char* iOperation, Call&& iCall, CATUnicodeString* oReturn, Faults iFaults) {
  if (!m_pSoap) return -1;
  if (m_usEndpoint == "") {
    // No login set the service up, or the session has ended: nothing is sent anywhere.
    if (iFaults.string) *iFaults.string = kNoEndpointFault;
    return -1;
  }
  CleanContext();
  if (SetSoapHeader(m_usSessionId.ConvertToChar()) != 0) return -1;
  const std::string endpoint = m_usEndpoint.ConvertToChar();
  const char* pReturn = nullptr;
  const int rc = iCall(m_pSoap.get(), endpoint.c_str(), &pReturn);
  int result = 0;
  if (rc == SOAP_OK) {
    if (oReturn) *oReturn = pReturn ? pReturn : "";
  } else {
    StripString(iFaults);
    result = -1;
  }
  CleanContext();
  (void)iOperation;
  return result;
}

// One call of an operation whose request carries the parts "system" and "request".
#define QKT_SOAP_SYSTEM_REQUEST_CALL(Method, Op)                                                          \
  int QKTSoapComm::Method(const char* iSystem, const char* iRequest, CATUnicodeString* oReturn,            \
                          CATUnicodeString* oFaultCode, CATUnicodeString* oFaultString,                   \
                          CATUnicodeString* oFaultDetail) {                                               \
    return CallWithSession(                                                                               \
        #Op,                                                                                              \
        [&](soap* pSoap, const char* iEndpoint, const char** oText) {                                     \
          _ns1__##Op request;                                                                             \
          _ns1__##Op##Response response;                                                                  \
          request.system = Part(pSoap, iSystem);                                                          \
          request.request = Part(pSoap, iRequest);                                                        \
          const int rc = soap_call___ns3__##Op(pSoap, iEndpoint, nullptr, &request, &response);           \
          *oText = response.Op##Return;                                                                   \
          return rc;                                                                                      \
        },                                                                                                \
        oReturn, Faults{oFaultCode, oFaultString, oFaultDetail});                                         \
  }

QKT_SOAP_SYSTEM_REQUEST_CALL(Query, query)
QKT_SOAP_SYSTEM_REQUEST_CALL(Expand, expand)
QKT_SOAP_SYSTEM_REQUEST_CALL(MultiExpand, multiExpand)
QKT_SOAP_SYSTEM_REQUEST_CALL(CreateItem, createItem)
QKT_SOAP_SYSTEM_REQUEST_CALL(UpdateItem, updateItem)
QKT_SOAP_SYSTEM_REQUEST_CALL(GetFilteredModelsForPartSet, getFilteredModelsForPartSet)
QKT_SOAP_SYSTEM_REQUEST_CALL(SynchronizePart, synchronizePart)

#undef QKT_SOAP_SYSTEM_REQUEST_CALL

int QKTSoapComm::Invoke(const char* iSystem, const char* iFunctionName, const char* iRequest,
                        CATUnicodeString* oReturn, CATUnicodeString* oFaultCode, CATUnicodeString* oFaultString,
                        CATUnicodeString* oFaultDetail) {
  return CallWithSession(
      "invoke",
      [&](soap* pSoap, const char* iEndpoint, const char** oText) {
        _ns1__invoke request;
        _ns1__invokeResponse response;
        request.system = Part(pSoap, iSystem);
        request.functionName = Part(pSoap, iFunctionName);
        request.request = Part(pSoap, iRequest);
        const int rc = soap_call___ns3__invoke(pSoap, iEndpoint, nullptr, &request, &response);
        *oText = response.invokeReturn;
        return rc;
      },
      oReturn, Faults{oFaultCode, oFaultString, oFaultDetail});
}

int QKTSoapComm::Login(const char* iUser, const char* iPassword, const char* iSystem, const char* iLanguageId,
                       const char* iArguments, CATUnicodeString* oReturn, CATUnicodeString* oFaultCode,
                       CATUnicodeString* oFaultString, CATUnicodeString* oFaultDetail) {
  // A login carries an empty session id; the answer's header names the new session.
  const CATUnicodeString usPreviousSession = m_usSessionId;
  m_usSessionId = "";
  std::string newSession;
  bool bAnswerHasSession = false;
  const int rc = CallWithSession(
      "login",
      [&](soap* pSoap, const char* iEndpoint, const char** oText) {
        _ns1__login request;
        _ns1__loginResponse response;
        request.system = Part(pSoap, iSystem);
        request.user = Part(pSoap, iUser);
        request.password = Part(pSoap, iPassword);
        request.arguments = Part(pSoap, iArguments);
        request.languageID = Part(pSoap, iLanguageId);
        const int callRc = soap_call___ns3__login(pSoap, iEndpoint, nullptr, &request, &response);
        *oText = response.loginReturn;
        if (callRc == SOAP_OK && pSoap->header && pSoap->header->ns4__sessionID && *pSoap->header->ns4__sessionID) {
          bAnswerHasSession = true;
          newSession = pSoap->header->ns4__sessionID;
        }
        return callRc;
      },
      oReturn, Faults{oFaultCode, oFaultString, oFaultDetail});
  // An answer without a session id leaves the session id as it was.
  m_usSessionId = bAnswerHasSession ? CATUnicodeString(newSession.c_str()) : usPreviousSession;
  return rc;
}

int QKTSoapComm::Logout(const char* iSystem, CATUnicodeString* oReturn, CATUnicodeString* oFaultCode,
                        CATUnicodeString* oFaultString, CATUnicodeString* oFaultDetail) {
  const int rc = CallWithSession(
      "logout",
      [&](soap* pSoap, const char* iEndpoint, const char** oText) {
        _ns1__logout request;
        _ns1__logoutResponse response;
        request.system = Part(pSoap, iSystem);
        const int callRc = soap_call___ns3__logout(pSoap, iEndpoint, nullptr, &request, &response);
        *oText = response.logoutReturn;
        return callRc;
      },
      oReturn, Faults{oFaultCode, oFaultString, oFaultDetail});
  if (rc == 0) {
    soap_closesock(m_pSoap.get());
    EndSession();
  }
  return rc;
}
