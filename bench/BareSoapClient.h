// A client of the PDM service's binding with nothing of ours: the generated stub on a context as
// the runtime sets it up, for the benchmarks that set the floor under the communication
// component's calls.
#ifndef BareSoapClient_h
#define BareSoapClient_h

#include <sys/socket.h>

#include <string>

#include "soapH.h"

namespace baresoap {

// The small query both sides of the floor's benchmarks send, and the service's answer.
inline const char* const kQueryRequest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<request customization=\"Std\">\n<function name=\"query\" "
    "information=\"-\"><o><a name=\"class\">Part</a><a name=\"key\">P-1*</a></o></function></request>";
inline const char* const kQueryAnswer =
    "<response><function name=\"query\"><o><a name=\"key\">P-1</a><a name=\"class\">Part</a>"
    "<a name=\"name\">Bracket</a></o><o><a name=\"key\">P-12</a><a name=\"class\">Part</a>"
    "<a name=\"name\">Bolt M8</a></o></function></response>";

// The bare client: the generated stub on a context with the runtime's defaults (UTF-8 texts,
// keep-alive; requests counted, then sent with their length ahead).
class BareClient {
 public:
  explicit BareClient(int iPort)
      : m_pSoap(soap_new1(SOAP_C_UTFSTRING | SOAP_IO_KEEPALIVE)),
        m_Endpoint("http://127.0.0.1:" + std::to_string(iPort) + "/ZORTA/services/VantrellService") {
    if (m_pSoap) m_pSoap->socket_flags = MSG_NOSIGNAL;
  }
  ~BareClient() {
    if (!m_pSoap) return;
    soap_destroy(m_pSoap);
    soap_end(m_pSoap);
    soap_free(m_pSoap);
  }
  BareClient(const BareClient&) = delete;
  BareClient& operator=(const BareClient&) = delete;

  void Close() {
    if (m_pSoap) soap_force_closesock(m_pSoap);
  }

  // One query of the request text; false when it failed or its answer is not iAnswer.
  bool Query(const char* iRequest, const char* iAnswer) {
    if (!m_pSoap) return false;
    m_pSoap->header = nullptr;
    soap_header(m_pSoap);
    m_pSoap->header->ns4__sessionID = const_cast<char*>("S-1");
    m_pSoap->header->ns6__ClientID = const_cast<char*>("VantrellClient");
    _ns1__query request;
    _ns1__queryResponse response;
    request.system = const_cast<char*>("Aras");
    request.request = const_cast<char*>(iRequest);
    const bool ok = soap_call___ns3__query(m_pSoap, m_Endpoint.c_str(), nullptr, &request, &response) == SOAP_OK &&
                    response.queryReturn && std::string(response.queryReturn) == iAnswer;
    soap_destroy(m_pSoap);
    soap_end(m_pSoap);
    return ok;
  }

 private:
  soap* m_pSoap;
  std::string m_Endpoint;
};

}  // namespace baresoap

#endif
