// What the benchmarks of the loopback PDM service share: the attribute and number texts of their
// datasets and requests, and a client that logs in and calls the service's operations.
#ifndef PdmBenchClient_h
#define PdmBenchClient_h

#include <sys/socket.h>

#include <cstdio>
#include <string>
#include <utility>

#include "soapH.h"

namespace pdmbench {

inline std::string A(const std::string& iName, const std::string& iValue) {
  return "<a name=\"" + iName + "\">" + iValue + "</a>";
}

// `i` with six digits, as the datasets number their items.
inline std::string Number(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "%06d", i);
  return text;
}

inline std::string Request(const std::string& iFunction, const std::string& iBody) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<request customization=\"Bench\">\n<function name=\"" + iFunction +
         "\" information=\"-\">" + iBody + "</function></request>";
}

// A client of the service as user "bench", on a context with `iFlags` (whether it keeps the
// connection alive) and `iTimeout` seconds for connecting, sending and receiving.
class Client {
 public:
  Client(std::string iUrl, int iFlags, int iTimeout) : m_url(std::move(iUrl)), soap(soap_new1(iFlags)) {
    soap->socket_flags = MSG_NOSIGNAL;
    soap->connect_timeout = soap->send_timeout = soap->recv_timeout = iTimeout;
  }
  ~Client() {
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // True when the service opened a session for the user (the user "bench" unless named).
  bool Login(const char* iPassword, const char* iUser = "bench") {
    soap->header = nullptr;
    _ns1__login in;
    in.soap_default(soap);
    in.user = soap_strdup(soap, iUser);
    in.password = soap_strdup(soap, iPassword);
    _ns1__loginResponse out;
    const int rc = soap_call___ns3__login(soap, m_url.c_str(), nullptr, &in, &out);
    m_answered = rc == SOAP_OK && out.loginReturn;
    const bool ok = rc == SOAP_OK && soap->header && soap->header->ns4__sessionID;
    if (ok) m_session = soap->header->ns4__sessionID;
    soap_destroy(soap);
    soap_end(soap);
    return ok;
  }
  // Ends the session of the last login; false when the service did not answer.
  bool Logout() {
    soap_header(soap);
    soap->header->ns4__sessionID = soap_strdup(soap, m_session.c_str());
    soap->header->ns6__ClientID = nullptr;
    _ns1__logout in;
    in.soap_default(soap);
    _ns1__logoutResponse out;
    const bool ok = soap_call___ns3__logout(soap, m_url.c_str(), nullptr, &in, &out) == SOAP_OK;
    soap_destroy(soap);
    soap_end(soap);
    return ok;
  }
  // The session of the last login that opened one.
  const std::string& Session() const { return m_session; }
  // Whether the last login got an answer (a refusal is one).
  bool Answered() const { return m_answered; }
  // The answer of one call through the query, multiExpand or invoke operation; empty on a fault.
  std::string Call(const std::string& iOperation, const std::string& iRequest) {
    soap_header(soap);
    soap->header->ns4__sessionID = soap_strdup(soap, m_session.c_str());
    soap->header->ns6__ClientID = nullptr;
    const char* answer = nullptr;
    int rc = SOAP_OK;
    if (iOperation == "query") {
      _ns1__query in;
      in.soap_default(soap);
      in.request = soap_strdup(soap, iRequest.c_str());
      _ns1__queryResponse out;
      rc = soap_call___ns3__query(soap, m_url.c_str(), nullptr, &in, &out);
      answer = out.queryReturn;
    } else if (iOperation == "multiExpand") {
      _ns1__multiExpand in;
      in.soap_default(soap);
      in.request = soap_strdup(soap, iRequest.c_str());
      _ns1__multiExpandResponse out;
      rc = soap_call___ns3__multiExpand(soap, m_url.c_str(), nullptr, &in, &out);
      answer = out.multiExpandReturn;
    } else {
      _ns1__invoke in;
      in.soap_default(soap);
      in.functionName = soap_strdup(soap, "invoke");
      in.request = soap_strdup(soap, iRequest.c_str());
      _ns1__invokeResponse out;
      rc = soap_call___ns3__invoke(soap, m_url.c_str(), nullptr, &in, &out);
      answer = out.invokeReturn;
    }
    std::string text = rc == SOAP_OK && answer ? answer : "";
    soap_destroy(soap);
    soap_end(soap);
    return text;
  }

 private:
  std::string m_url;
  std::string m_session;
  bool m_answered = false;

 public:
  struct soap* soap;
};

}  // namespace pdmbench

#endif
