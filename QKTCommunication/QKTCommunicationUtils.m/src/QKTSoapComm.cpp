#include "QKTSoapComm.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "CATFaultSwitch.h"
#include "CATMsgCatalog.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTProcessStateRegistration.h"
#include "QKTSoapGuard.h"
#include "soapH.h"

const char* const QKTSoapComm::kClientId = "VantrellClient";
const char* const QKTSoapComm::kNoEndpointFault = "QKT_NO_SOAP_ENDPOINT";

namespace {

const char* const kDefaultWebServicePath = "/ZORTA/services/VantrellService";

// A part of a request: the text as the runtime keeps it (UTF-8), in the context's memory.
char* Part(soap* pSoap, const char* iText) { return soap_strdup(pSoap, iText ? iText : ""); }

// Why OpenSSL refused the server's certificate in the last handshake (empty: it did not).
// One context on one thread: a plain static is enough.
std::string& LastCertificateProblem() {
  static std::string s_Problem;
  return s_Problem;
}

void ForgetCertificateProblem() { LastCertificateProblem().clear(); }
const QKTProcessStateRegistration s_CertificateProblemRegistration(&ForgetCertificateProblem);

int VerifyServerCertificate(int iOk, X509_STORE_CTX* ipStore) {
  if (!iOk && LastCertificateProblem().empty())
    LastCertificateProblem() = X509_verify_cert_error_string(X509_STORE_CTX_get_error(ipStore));
  return iOk;
}

// A server that hangs up while a request is written makes the write fail instead of ending
// the host: SIGPIPE is held back on this thread for a call over TLS (which writes to the
// socket without the flag that prevents the signal), and one that the call raised is taken
// away.
class BrokenPipeGuard {
 public:
  BrokenPipeGuard() {
    sigemptyset(&m_BrokenPipe);
    sigaddset(&m_BrokenPipe, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    m_bPendingBefore = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &m_BrokenPipe, &m_Previous);
  }
  ~BrokenPipeGuard() {
    sigset_t pending;
    sigpending(&pending);
    if (!m_bPendingBefore && sigismember(&pending, SIGPIPE) == 1) {
      const timespec now = {0, 0};
      (void)sigtimedwait(&m_BrokenPipe, nullptr, &now);  // takes the one signal the call raised
    }
    pthread_sigmask(SIG_SETMASK, &m_Previous, nullptr);
  }
  BrokenPipeGuard(const BrokenPipeGuard&) = delete;
  BrokenPipeGuard& operator=(const BrokenPipeGuard&) = delete;

 private:
  sigset_t m_BrokenPipe;
  sigset_t m_Previous;
  bool m_bPendingBefore = false;
};

// "host:port" of an endpoint URL.
std::string HostOf(const std::string& iEndpoint) {
  const size_t scheme = iEndpoint.find("://");
  const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  return iEndpoint.substr(start, iEndpoint.find('/', start) - start);
}

// The runtime's own send and receive, which the guarded ones below pass on to. They are the
// same for every context.
int (*s_RuntimeSend)(soap*, const char*, size_t) = nullptr;
size_t (*s_RuntimeReceive)(soap*, char*, size_t) = nullptr;

// Sending and receiving through the host's fault switch: an injected failure reads as a
// connection the server dropped.
int GuardedSend(soap* pSoap, const char* iData, size_t iSize) {
  if (CATFaultTrip(CATFaultSoapSend)) {
    pSoap->errnum = errno;
    return SOAP_EOF;
  }
  return s_RuntimeSend(pSoap, iData, iSize);
}

size_t GuardedReceive(soap* pSoap, char* oData, size_t iSize) {
  if (CATFaultTrip(CATFaultSoapReceive)) {
    pSoap->errnum = errno;
    // The bytes the server sent stay unread on the connection: it must not carry another call.
    QKTSoapGuard::NoteInputEnded(pSoap);
    return 0;
  }
  return s_RuntimeReceive(pSoap, oData, iSize);
}

// A connection kept from the last call that has something to read before a request went out:
// the rest of an earlier answer, an answer sent late, or the server's hang-up. Read now, it
// would be taken for the answer of the next call.
bool HoldsUnaskedInput(soap* pSoap) {
  if (!soap_valid_socket(pSoap->socket)) return false;
  if (pSoap->ssl && SSL_pending(pSoap->ssl) > 0) return true;
  pollfd fd = {pSoap->socket, POLLIN, 0};
  int n = 0;
  do {
    n = ::poll(&fd, 1, 0);
  } while (n < 0 && errno == EINTR);
  return n != 0;  // readable, hung up, in error, or not to be polled at all
}

// ---- Plain connections wait in the kernel ----
//
// The runtime keeps a socket non-blocking while time-outs are set and waits for it with a
// select before every receive and send: two system calls where one would do. A plain
// ("http://") connection is made blocking right after it is made, with the time-outs as the
// socket's own receive and send time-outs, and is read and written directly: a receive that
// has to wait for the answer is one system call. Each wait stays bounded: the socket's
// time-outs follow the context's (which the message guard shortens to what is left of the
// call's deadline) within a few milliseconds, and a wait that runs out reads as the runtime's
// own time-out (no bytes, no system error). TLS connections are left to the runtime.

// The runtime's connect, receive and send, which the ones below pass on to.
SOAP_SOCKET (*s_RuntimeOpen)(soap*, const char*, const char*, int) = nullptr;
size_t (*s_RuntimeSocketReceive)(soap*, char*, size_t) = nullptr;
int (*s_RuntimeSocketSend)(soap*, const char*, size_t) = nullptr;

// The time-outs (in the context's form: seconds, or microseconds when negative) set on each
// blocking socket made here, by descriptor. Every connection made here sets its entry anew, so
// an entry left by a closed socket never serves another.
struct BlockingSocket {
  bool blocking = false;
  int recvTimeout = 0;
  int sendTimeout = 0;
};
std::vector<BlockingSocket>& BlockingSockets() {
  static std::vector<BlockingSocket> s_Sockets;
  return s_Sockets;
}
BlockingSocket* BlockingSocketOf(SOAP_SOCKET iSocket) {
  auto& sockets = BlockingSockets();
  if (!soap_valid_socket(iSocket) || iSocket < 0 || static_cast<size_t>(iSocket) >= sockets.size()) return nullptr;
  BlockingSocket& entry = sockets[static_cast<size_t>(iSocket)];
  return entry.blocking ? &entry : nullptr;
}

// A time-out in the context's form in microseconds; 0: no limit.
long long TimeoutUs(int iTimeout) {
  return iTimeout >= 0 ? iTimeout * 1000000LL : -static_cast<long long>(iTimeout);
}

// Whether a socket's time-out serves for the wait the context wants now: the same, or longer
// by a few milliseconds at most. The guard shortens every wait to what is left of the call's
// deadline, which shrinks from one receive to the next; the socket is set again only when the
// difference grows past that, not for every receive.
bool TimeoutServes(int iSocketTimeout, int iWanted) {
  const long long kSlackUs = 10000;
  const long long socketUs = TimeoutUs(iSocketTimeout), wantedUs = TimeoutUs(iWanted);
  if (socketUs == 0 || wantedUs == 0) return socketUs == wantedUs;
  return socketUs >= wantedUs && socketUs - wantedUs <= kSlackUs;
}

bool SetSocketTimeout(SOAP_SOCKET iSocket, int iOption, int iTimeout) {
  timeval tv = {0, 0};  // 0: no limit, as for the context
  if (iTimeout > 0) tv.tv_sec = iTimeout;
  if (iTimeout < 0) {
    tv.tv_sec = -static_cast<long>(iTimeout) / 1000000;
    tv.tv_usec = -static_cast<long>(iTimeout) % 1000000;
  }
  return ::setsockopt(iSocket, SOL_SOCKET, iOption, &tv, sizeof tv) == 0;
}

SOAP_SOCKET OpenBlocking(soap* pSoap, const char* iEndpoint, const char* iHost, int iPort) {
  const SOAP_SOCKET sock = s_RuntimeOpen(pSoap, iEndpoint, iHost, iPort);
  if (!soap_valid_socket(sock) || sock < 0) return sock;
  auto& sockets = BlockingSockets();
  if (static_cast<size_t>(sock) >= sockets.size()) sockets.resize(static_cast<size_t>(sock) + 1);
  BlockingSocket& entry = sockets[static_cast<size_t>(sock)];
  entry = BlockingSocket();
  if (pSoap->ssl || (iEndpoint && std::strncmp(iEndpoint, "https:", 6) == 0)) return sock;
  const int flags = ::fcntl(sock, F_GETFL);
  // A socket that cannot be switched stays as the runtime made it, and the runtime serves it.
  if (flags < 0 || ::fcntl(sock, F_SETFL, flags & ~O_NONBLOCK) != 0) return sock;
  if (!SetSocketTimeout(sock, SO_RCVTIMEO, pSoap->recv_timeout) ||
      !SetSocketTimeout(sock, SO_SNDTIMEO, pSoap->send_timeout)) {
    (void)::fcntl(sock, F_SETFL, flags);  // back to the runtime's way; it waits with a select
    return sock;
  }
  entry.blocking = true;
  entry.recvTimeout = pSoap->recv_timeout;
  entry.sendTimeout = pSoap->send_timeout;
  return sock;
}

size_t ReceiveBlocking(soap* pSoap, char* oData, size_t iSize) {
  BlockingSocket* pEntry = pSoap->ssl ? nullptr : BlockingSocketOf(pSoap->socket);
  if (!pEntry) return s_RuntimeSocketReceive(pSoap, oData, iSize);
  if (!TimeoutServes(pEntry->recvTimeout, pSoap->recv_timeout)) {
    if (!SetSocketTimeout(pSoap->socket, SO_RCVTIMEO, pSoap->recv_timeout)) {
      pSoap->errnum = errno;
      return 0;
    }
    pEntry->recvTimeout = pSoap->recv_timeout;
  }
  for (;;) {
    const ssize_t n = ::recv(pSoap->socket, oData, iSize, pSoap->socket_flags);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno == EINTR) continue;
    // The wait ran out: no bytes and no system error, as the runtime reports a time-out.
    pSoap->errnum = (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : errno;
    return 0;
  }
}

int SendBlocking(soap* pSoap, const char* iData, size_t iSize) {
  BlockingSocket* pEntry = pSoap->ssl ? nullptr : BlockingSocketOf(pSoap->socket);
  if (!pEntry) return s_RuntimeSocketSend(pSoap, iData, iSize);
  if (!TimeoutServes(pEntry->sendTimeout, pSoap->send_timeout)) {
    if (!SetSocketTimeout(pSoap->socket, SO_SNDTIMEO, pSoap->send_timeout)) {
      pSoap->errnum = errno;
      return SOAP_EOF;
    }
    pEntry->sendTimeout = pSoap->send_timeout;
  }
  while (iSize > 0) {
    const ssize_t n = ::send(pSoap->socket, iData, iSize, pSoap->socket_flags);
    if (n > 0) {
      iData += n;
      iSize -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    pSoap->errnum = (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) ? errno : 0;
    return SOAP_EOF;
  }
  return SOAP_OK;
}

// The runtime's own look at a kept connection before it sends on it (a select). Every call has
// looked at it already (HoldsUnaskedInput) and closed it when it had anything to read, hung up
// or failed, so the connection is taken as it is.
int KeptConnectionChecked(soap*) { return SOAP_OK; }

}  // namespace

void QKTSoapComm::SoapDeleter::operator()(soap* p) const {
  soap_destroy(p);
  soap_end(p);
  soap_free(p);
}

// Requests are written once into the context's store and go out with their length ahead, in
// one piece and without chunk headers (buffered output would write each request twice: once
// to count its length, once to send it); only an upload, whose file is streamed, is sent
// chunked. The connection is kept alive from one call to the next while the session lasts.
const int QKTSoapComm::kInputMode = SOAP_IO_KEEPALIVE | SOAP_C_UTFSTRING;
const int QKTSoapComm::kOutputMode = SOAP_IO_STORE | SOAP_IO_KEEPALIVE | SOAP_C_UTFSTRING;

QKTSoapComm::QKTSoapComm() : m_pSoap(soap_new2(kInputMode, kOutputMode)) {
  // HTTP/1.1; answers may come chunked or not. "https://" endpoints are verified against the
  // system's CA store until a login names a CA file.
  static const bool s_bSslReady = (soap_ssl_init(), true);
  (void)s_bSslReady;
  if (m_pSoap) {
    m_pSoap->connect_timeout = m_ConnectTimeout;
    m_pSoap->send_timeout = m_SendTimeout;
    m_pSoap->recv_timeout = m_RecvTimeout;
    m_pSoap->socket_flags = MSG_NOSIGNAL;  // a server that hung up is an error, not a signal
    // The system sizes the socket's buffers (and grows them for a large file) instead of the
    // runtime's fixed 64 kB.
    m_pSoap->sndbuf = 0;
    m_pSoap->rcvbuf = 0;
    // Below the guard: plain connections wait in the kernel (see OpenBlocking).
    s_RuntimeOpen = m_pSoap->fopen;
    s_RuntimeSocketReceive = m_pSoap->frecv;
    s_RuntimeSocketSend = m_pSoap->fsend;
    m_pSoap->fopen = &OpenBlocking;
    m_pSoap->frecv = &ReceiveBlocking;
    m_pSoap->fsend = &SendBlocking;
    // Every call gets one deadline and the message limits; the limits are read again at login.
    if (!QKTSoapGuard::Install(m_pSoap.get(), QKTSoapGuard::Limits())) m_pSoap.reset();
  }
  if (m_pSoap) {
    // The fault switch sits above the guard, where a failing socket would show.
    s_RuntimeSend = m_pSoap->fsend;
    s_RuntimeReceive = m_pSoap->frecv;
    m_pSoap->fsend = &GuardedSend;
    m_pSoap->frecv = &GuardedReceive;
    m_pSoap->fpoll = &KeptConnectionChecked;
    // The TLS context (reading the system's CA store costs a tenth of a second) is made when an
    // "https://" endpoint is set or a CA file is named, not for every plain "http://" client.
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
  return QKTSoapGuard::Install(m_pSoap.get(), QKTSoapGuard::LimitsFromEnvironment()) ? 0 : -1;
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
  // A connection kept to another endpoint serves no longer.
  if (m_pSoap && m_usEndpoint != endpoint.c_str()) CloseConnection();
  m_usEndpoint = endpoint.c_str();
  // An "https://" endpoint is verified against the CA file named at login, else the system's
  // store; a context that cannot be made fails the first call, which then has none.
  if (m_pSoap && !m_pSoap->ctx && endpoint.rfind("https://", 0) == 0) {
    const std::string caFile = m_CaFile;
    (void)SetTrustedCaFile(caFile.empty() ? nullptr : caFile.c_str(), nullptr);
  }
  return 0;
}

void QKTSoapComm::CloseConnection() {
  if (m_pSoap) (void)soap_force_closesock(m_pSoap.get());  // closing a socket cannot fail usefully
}

void QKTSoapComm::DropTlsContext() {
  soap* pSoap = m_pSoap.get();
  if (!pSoap) return;
  CloseConnection();
  if (pSoap->session) {
    SSL_SESSION_free(pSoap->session);
    pSoap->session = nullptr;
  }
  if (pSoap->ctx) {
    SSL_CTX_free(pSoap->ctx);
    pSoap->ctx = nullptr;
  }
}

int QKTSoapComm::UseTrustedCaFile(const char* iCaFile, std::string* oWhy) {
  soap* pSoap = m_pSoap.get();
  if (!pSoap) return -1;
  const std::string wanted = iCaFile ? iCaFile : "";
  if (pSoap->ctx && wanted == m_CaFile) return 0;
  if (m_usEndpoint.StdString().rfind("https://", 0) == 0) return SetTrustedCaFile(wanted.c_str(), oWhy);
  // No context now: the next "https://" endpoint makes one that trusts this file.
  DropTlsContext();
  m_CaFile = wanted;
  return 0;
}

int QKTSoapComm::SetTrustedCaFile(const char* iCaFile, std::string* oWhy) {
  soap* pSoap = m_pSoap.get();
  if (!pSoap) return -1;
  // A new TLS context, so that a CA file named before is trusted no longer; a connection made
  // under the old one goes with it.
  DropTlsContext();
  m_CaFile = iCaFile ? iCaFile : "";
  m_bContextClean = false;  // the fault texts of a refusal are kept in the context
  ERR_clear_error();
  // The server must show a certificate that a trusted CA signed for the endpoint's host name.
  const int rc = soap_ssl_client_context(pSoap, SOAP_SSL_DEFAULT | SOAP_TLSv1_2 | SOAP_TLSv1_3, nullptr, nullptr,
                                         m_CaFile.empty() ? nullptr : m_CaFile.c_str(), nullptr, nullptr);
  if (rc == SOAP_OK && pSoap->ctx) {
    // The same check as the runtime's, with the reason of a refusal kept for the message.
    SSL_CTX_set_verify(pSoap->ctx, SSL_VERIFY_PEER, &VerifyServerCertificate);
    return 0;
  }
  if (oWhy) {
    const char** ppString = soap_faultstring(pSoap);
    const char** ppDetail = soap_faultdetail(pSoap);
    *oWhy = ppString && *ppString ? *ppString : "the TLS context cannot be set up";
    if (ppDetail && *ppDetail) *oWhy += std::string(" (") + *ppDetail + ")";
  }
  ERR_clear_error();
  pSoap->error = SOAP_OK;
  // No context is left behind: a later "https://" call makes one with the system's store.
  if (pSoap->ctx) {
    SSL_CTX_free(pSoap->ctx);
    pSoap->ctx = nullptr;
  }
  pSoap->cafile = nullptr;
  m_CaFile.clear();
  return -1;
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
  m_bContextClean = true;
}

void QKTSoapComm::ReleaseAnswer() {
  // The objects and texts of the request and the answer go. The runtime's tables of the
  // message read (its ids, namespaces and pointers) stay until the next answer is read, which
  // clears them first (cleaning them here too would walk every table once more per call).
  soap_destroy(m_pSoap.get());
  soap_dealloc(m_pSoap.get(), nullptr);
  m_pSoap->header = nullptr;
  m_pSoap->fault = nullptr;
  m_bContextClean = true;
}

void QKTSoapComm::EndSession() {
  m_usSessionId = "";
  m_usEndpoint = "";
  CloseConnection();
}

void QKTSoapComm::StripString(Faults iFaults) {
  soap* pSoap = m_pSoap.get();
  if (QKTDebugUtil::GetDebugStatus()) soap_print_fault(pSoap, stderr);
  // The runtime's words for a connection the service closed name a time-out that did not happen.
  m_bClosedByService = pSoap->error == SOAP_EOF && QKTSoapGuard::PeerClosed(pSoap);
  if (m_bClosedByService) {
    if (iFaults.string)
      *iFaults.string = CATMsgCatalog::BuildMessage("QKTUserMessages", "QKTSoapComm.ServiceClosedConnection_1861", NULL,
                                                    0, "the PDM service closed the connection before its answer was complete");
    if (iFaults.detail) *iFaults.detail = "";
    return;
  }
  const bool bTlsRefused = pSoap->error == SOAP_SSL_ERROR;
  const bool bUnreachable = pSoap->error == SOAP_TCP_ERROR;
  const int systemError = pSoap->errnum;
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
  if (bTlsRefused && iFaults.detail) {
    // The runtime's words name a function of its own; the user learns what was refused.
    const std::string runtimeDetail = ppDetail && *ppDetail ? *ppDetail : "";
    const std::string host = HostOf(m_usEndpoint.ConvertToChar());
    const size_t colon = host.rfind(':'), bracket = host.rfind(']');
    const std::string hostName =
        colon != std::string::npos && (bracket == std::string::npos || colon > bracket) ? host.substr(0, colon) : host;
    std::string reason;
    if (runtimeDetail.find("host name") != std::string::npos)
      reason = "the server's certificate is not issued for the host name \"" + hostName + "\"";
    else if (!LastCertificateProblem().empty())
      reason = "the server's certificate is not signed by a trusted authority (" + LastCertificateProblem() + ")";
    else
      reason = std::string(ppString && *ppString ? *ppString : "TLS error") +
               (runtimeDetail.empty() ? "" : " (" + runtimeDetail + ")");
    *iFaults.detail = ("The secure connection to " + host + " was refused: " + reason + ".").c_str();
  }
  if (bUnreachable && iFaults.detail) {
    const std::string host = HostOf(m_usEndpoint.ConvertToChar());
    *iFaults.detail = ("The PDM server at " + host + " cannot be reached" +
                       (systemError ? std::string(" (") + std::strerror(systemError) + ")" : std::string()) + ".")
                          .c_str();
  }
  if (iFaults.string && *iFaults.string == "Session timeout") *iFaults.string = "SESSION_TIMEOUT";
  if (iFaults.string && *iFaults.string == "SESSION_TIMEOUT") EndSession();
}

template <typename Call>
int QKTSoapComm::CallWithSession(const char* iOperation, Call&& iCall, CATUnicodeString* oReturn, Faults iFaults) {
  m_bAnswerLost = false;
  m_bClosedByService = false;
  if (!m_pSoap) return -1;
  if (m_usEndpoint == "") {
    // No login set the service up, or the session has ended: nothing is sent anywhere.
    if (iFaults.string) *iFaults.string = kNoEndpointFault;
    return -1;
  }
  // The last call cleaned the context as it ended; anything else that used it since did not.
  if (!m_bContextClean) CleanContext();
  m_bContextClean = false;
  LastCertificateProblem().clear();
  // A call's answer is only ever read from a connection that held nothing before the request.
  if (HoldsUnaskedInput(m_pSoap.get())) CloseConnection();
  if (SetSoapHeader(m_usSessionId.ConvertToChar()) != 0) return -1;
  const std::string endpoint = m_usEndpoint.ConvertToChar();
  const char* pReturn = nullptr;
  int rc = SOAP_OK;
  {
    // Plain connections send with the flag that holds the signal back; only TLS needs the guard.
    std::optional<BrokenPipeGuard> guard;
    if (endpoint.rfind("https://", 0) == 0) guard.emplace();
    // The whole call, answer and attachment included, ends within the longest time-out.
    QKTSoapGuard::Begin(m_pSoap.get(), std::max(m_ConnectTimeout, std::max(m_SendTimeout, m_RecvTimeout)));
    rc = iCall(m_pSoap.get(), endpoint.c_str(), &pReturn);
    QKTSoapGuard::End(m_pSoap.get());
  }
  // A receive that gave nothing ended the connection, even where the runtime took it for the
  // end of a complete answer: what the server sent after it must not be read by the next call.
  if (rc == SOAP_OK && QKTSoapGuard::InputEnded(m_pSoap.get())) CloseConnection();
  int result = 0;
  if (rc == SOAP_OK) {
    if (oReturn) *oReturn = pReturn ? pReturn : "";
  } else {
    // No answer at all after the whole request went out: not a refusal the service sent.
    m_bAnswerLost = QKTSoapGuard::AnswerAwaited(m_pSoap.get()) &&
                    (m_pSoap->error == SOAP_EOF || m_pSoap->error == SOAP_TCP_ERROR);
    StripString(iFaults);
    result = -1;
    // What is left of a failed exchange on the connection (the rest of an answer, a half-sent
    // request) must not be read as the next answer: the next call connects anew.
    CloseConnection();
  }
  // A call that streamed a file (its callbacks reach the transfer through the user pointer)
  // leaves attachment records in the runtime's tables: those are cleaned now, like every
  // failed call.
  if (result == 0 && !m_pSoap->user)
    ReleaseAnswer();
  else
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
  if (rc == 0) EndSession();
  return rc;
}

// ---- Files: DIME attachments streamed between the connection and local files ----

namespace {

// The size an upload's attachment announces: the file's size, so that it travels as one
// record which the service takes in large pieces, or 0 (a record split into small pieces,
// its end marked in the last) for a file whose size a record cannot hold or that cannot be
// looked at now (reading it then reports why).
int AttachmentRecordSize(const std::string& iPath) {
  struct stat st;
  if (::stat(iPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 0x7FFFFFFF) return 0;
  return static_cast<int>(st.st_size);
}

// The runtime hands every further attachment of a download answer to this handle: its bytes
// are read and dropped, only the first attachment is the file.
char g_DiscardedAttachment = 0;

std::string DirectoryOf(const std::string& iPath) {
  const size_t slash = iPath.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : iPath.substr(0, slash);
}

std::string SystemReason(int iErrno) { return std::strerror(iErrno); }

// The process's file-creation mask, read without changing it (umask() would, for a moment, for
// every thread); 022 when the system does not tell.
mode_t ProcessUmask() {
  std::FILE* pStatus = std::fopen("/proc/self/status", "r");
  if (!pStatus) return 022;
  char line[256];
  mode_t mask = 022;
  while (std::fgets(line, sizeof line, pStatus)) {
    if (std::strncmp(line, "Umask:", 6) == 0) {
      mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8));
      break;
    }
  }
  std::fclose(pStatus);
  return mask;
}

}  // namespace

// What one Download or Upload streams, reached by the DIME callbacks through the context's
// user pointer while the call runs.
struct QKTSoapComm::Transfer {
  // Download: the target, and the temporary file the first attachment goes to.
  std::string target;
  std::string temp;
  int writeFd = -1;
  int attachments = 0;
  bool complete = false;
  // The runtime hands the attachment over as it arrives, in pieces of up to its buffer's size
  // and, around the chunk headers, of a few bytes: the pieces are gathered and written in
  // large blocks, so that a large download costs few writes.
  static constexpr size_t kWriteBehind = 1 << 20;
  std::vector<char> behind;
  size_t behindEnd = 0;
  // Upload: the file read while the request is sent. The runtime asks for a few kilobytes at
  // a time; the file is read ahead in large blocks, so that a large upload costs few reads.
  static constexpr size_t kReadAhead = 1 << 20;
  int readFd = -1;
  std::vector<char> ahead;
  size_t aheadPos = 0;
  size_t aheadEnd = 0;
  bool readEnded = false;
  // Both: what went wrong on this side, in words for the user's message and the trace.
  std::string problem;

  void Fail(struct soap* pSoap, const std::string& iWhat, int iErrno) {
    if (problem.empty()) problem = iErrno ? iWhat + ": " + SystemReason(iErrno) : iWhat;
    pSoap->errnum = iErrno;
  }

  static void* WriteOpen(struct soap* pSoap, const char*, const char*, const char*) {
    // The DIME options may name a file; the client decides where the file goes, so they are
    // not read at all.
    Transfer* t = static_cast<Transfer*>(pSoap->user);
    if (!t || t->target.empty()) {
      pSoap->error = SOAP_EOF;
      return nullptr;
    }
    // The file is held to the call's deadline only, not to the limits of a message.
    QKTSoapGuard::BeginStreamedAttachment(pSoap);
    if (++t->attachments > 1) return &g_DiscardedAttachment;
    // A short name of its own: the target's name may be as long as the file system allows, and
    // a temporary name built from it would pass that length.
    std::string pattern = DirectoryOf(t->target) + "/.download-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
      t->Fail(pSoap, "the temporary file in \"" + DirectoryOf(t->target) + "\" cannot be created", errno);
      pSoap->error = SOAP_EOF;
      return nullptr;
    }
    t->writeFd = fd;
    t->temp = name.data();
    return t;
  }

  static int Write(struct soap* pSoap, void* pHandle, const char* pBuffer, size_t iLength) {
    if (pHandle == &g_DiscardedAttachment) return SOAP_OK;
    Transfer* t = static_cast<Transfer*>(pHandle);
    if (t->behind.empty()) t->behind.resize(kWriteBehind);
    while (iLength > 0) {
      const size_t n = std::min(iLength, t->behind.size() - t->behindEnd);
      std::memcpy(t->behind.data() + t->behindEnd, pBuffer, n);
      t->behindEnd += n;
      pBuffer += n;
      iLength -= n;
      if (t->behindEnd == t->behind.size() && !t->WriteBehind(pSoap)) return SOAP_EOF;
    }
    return SOAP_OK;
  }

  // Writes what is gathered to the file; false (the reason noted) when that fails.
  bool WriteBehind(struct soap* pSoap) {
    const char* pBytes = behind.data();
    size_t left = behindEnd;
    behindEnd = 0;
    // A guarded write: a full disk of the fault switch fails it as the real one fails.
    if (left > 0 && CATFaultTrip(CATFaultWriteFile)) {
      Fail(pSoap, "writing the file \"" + temp + "\" failed", errno);
      return false;
    }
    while (left > 0) {
      const ssize_t n = ::write(writeFd, pBytes, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        Fail(pSoap, "writing the file \"" + temp + "\" failed", n < 0 ? errno : EIO);
        return false;
      }
      pBytes += n;
      left -= static_cast<size_t>(n);
    }
    return true;
  }

  static void WriteClose(struct soap* pSoap, void* pHandle) {
    // The last record closing whole is not the end of the answer: an answer that goes on after
    // it, or breaks off before its end, did not bring the file as announced. (A record that broke
    // off is closed too, its failure already noted by the runtime.)
    Transfer* t = static_cast<Transfer*>(pSoap->user);
    std::string why;
    if (t && pSoap->error == SOAP_OK && (pSoap->dime.flags & SOAP_DIME_ME) &&
        !QKTSoapGuard::AnswerEndsWithItsMessage(pSoap, &why))
      t->Fail(pSoap, why, 0);
    if (pHandle == &g_DiscardedAttachment) return;
    static_cast<Transfer*>(pHandle)->complete = true;
  }

  // After the call: the temporary file becomes the target when everything arrived, and is
  // removed otherwise.
  bool FinishDownload(struct soap* pSoap, bool ibCallSucceeded) {
    if (writeFd < 0) {
      if (ibCallSucceeded && problem.empty()) problem = "the answer of the PDM service holds no file";
      return false;
    }
    bool ok = ibCallSucceeded && complete && problem.empty();
    // The last bytes gathered go to the file before it is synced.
    if (ok && !WriteBehind(pSoap)) ok = false;
    if (ok && ::fsync(writeFd) != 0) {
      problem = "writing the file \"" + temp + "\" failed: " + SystemReason(errno);
      ok = false;
    }
    if (ok) {
      // The mode a newly created file would get; the temporary file was made private.
      (void)::fchmod(writeFd, 0666 & ~ProcessUmask());  // a file that keeps 0600 is still complete
    }
    if (::close(writeFd) != 0 && ok) {
      problem = "writing the file \"" + temp + "\" failed: " + SystemReason(errno);
      ok = false;
    }
    writeFd = -1;
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
      problem = "the file \"" + target + "\" cannot be replaced: " + SystemReason(errno);
      ok = false;
    }
    if (!ok) (void)::unlink(temp.c_str());  // nothing half-written stays behind
    return ok;
  }

  static void* ReadOpen(struct soap* pSoap, void* pHandle, const char*, const char*, const char*) {
    Transfer* t = static_cast<Transfer*>(pSoap->user);
    const char* pPath = static_cast<const char*>(pHandle);
    if (!t || !pPath) {
      pSoap->error = SOAP_EOF;
      return nullptr;
    }
    const int fd = ::open(pPath, O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      const int err = fd < 0 ? errno : EISDIR;
      if (fd >= 0) ::close(fd);
      t->Fail(pSoap, std::string("the file \"") + pPath + "\" cannot be read", err);
      pSoap->error = SOAP_EOF;
      return nullptr;
    }
    t->readFd = fd;
    return t;
  }

  // Fills the whole buffer unless the file ends: a short count tells the runtime that the
  // attachment is complete.
  static size_t Read(struct soap* pSoap, void* pHandle, char* pBuffer, size_t iLength) {
    Transfer* t = static_cast<Transfer*>(pHandle);
    size_t done = 0;
    while (done < iLength) {
      if (t->aheadPos == t->aheadEnd && !t->Refill(pSoap)) break;
      const size_t n = std::min(iLength - done, t->aheadEnd - t->aheadPos);
      std::memcpy(pBuffer + done, t->ahead.data() + t->aheadPos, n);
      t->aheadPos += n;
      done += n;
    }
    return done;
  }

  // The next block of the file; false at its end or on a failure.
  bool Refill(struct soap* pSoap) {
    if (readEnded) return false;
    if (ahead.empty()) ahead.resize(kReadAhead);
    aheadPos = aheadEnd = 0;
    while (aheadEnd < ahead.size()) {
      const ssize_t n = ::read(readFd, ahead.data() + aheadEnd, ahead.size() - aheadEnd);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        // The runtime would take the short count for the end of the file: the call is
        // judged a failure afterwards by the problem noted here.
        Fail(pSoap, "reading the file to upload failed", errno);
        readEnded = true;
        break;
      }
      if (n == 0) {
        readEnded = true;
        break;
      }
      aheadEnd += static_cast<size_t>(n);
    }
    return aheadEnd > 0;
  }

  static void ReadClose(struct soap*, void* pHandle) {
    Transfer* t = static_cast<Transfer*>(pHandle);
    if (t->readFd >= 0) ::close(t->readFd);
    t->readFd = -1;
  }
};

int QKTSoapComm::SetDownloadFileNameWithPath(const char* iFileNameWithPath) {
  if (!m_DownloadFileName.empty()) QKT_TRACE("WARNING: QKTSoapComm::SetDownloadFileNameWithPath -> a name was still set");
  m_DownloadFileName = iFileNameWithPath ? iFileNameWithPath : "";
  return m_DownloadFileName.empty() ? -1 : 0;
}

int QKTSoapComm::CallWithTransfer(const char* iOperation, Transfer& ioTransfer, const char* iSystem,
                                  const char* iRequest, CATUnicodeString* oReturn, Faults iFaults) {
  soap* pSoap = m_pSoap.get();
  m_usTransferProblem = "";
  if (!pSoap) return -1;
  // A service that goes away in the middle of a file is an error of this call, not a signal
  // that ends the process.
  pSoap->socket_flags |= MSG_NOSIGNAL;
  pSoap->user = &ioTransfer;
  pSoap->fdimewriteopen = &Transfer::WriteOpen;
  pSoap->fdimewrite = &Transfer::Write;
  pSoap->fdimewriteclose = &Transfer::WriteClose;
  pSoap->fdimereadopen = &Transfer::ReadOpen;
  pSoap->fdimeread = &Transfer::Read;
  pSoap->fdimereadclose = &Transfer::ReadClose;
  const bool bUpload = std::string(iOperation) == "upload";
  bool bBroken = false;
  const int rc = CallWithSession(
      iOperation,
      [&](soap* s, const char* iEndpoint, const char** oText) {
        int callRc = SOAP_OK;
        if (bUpload) {
          // The path is the handle the read callbacks open; no id (the runtime makes one)
          // and an empty media type make the record an attachment.
          _ns1__upload request;
          _ns1__uploadResponse response;
          request.system = Part(s, iSystem);
          request.request = Part(s, iRequest);
          ns5__Data* pData = soap_new_ns5__Data(s);
          if (!pData) return s->error = SOAP_EOM;
          pData->__ptr = reinterpret_cast<unsigned char*>(Part(s, ioTransfer.target.c_str()));
          pData->__size = AttachmentRecordSize(ioTransfer.target);
          pData->id = nullptr;
          pData->type = Part(s, "");
          pData->options = nullptr;
          request.uploadData = pData;
          // The file's length is not computed ahead: the request goes out chunked.
          s->omode = (s->omode & ~SOAP_IO) | SOAP_IO_CHUNK | SOAP_ENC_DIME;
          callRc = soap_call___ns3__upload(s, iEndpoint, nullptr, &request, &response);
          s->omode = kOutputMode;
          *oText = response.uploadReturn;
        } else {
          _ns1__download request;
          _ns1__downloadResponse response;
          request.system = Part(s, iSystem);
          request.request = Part(s, iRequest);
          callRc = soap_call___ns3__download(s, iEndpoint, nullptr, &request, &response);
          *oText = response.downloadReturn;
        }
        // Not a fault of the server: the connection broke, timed out or a local file failed.
        bBroken = callRc != SOAP_OK && callRc != SOAP_FAULT && callRc != SOAP_CLI_FAULT &&
                  callRc != SOAP_SVR_FAULT && callRc != SOAP_MUSTUNDERSTAND;
        if (callRc == SOAP_OK && !ioTransfer.problem.empty()) callRc = s->error = SOAP_EOF;
        return callRc;
      },
      oReturn, iFaults);
  if (ioTransfer.readFd >= 0) Transfer::ReadClose(pSoap, &ioTransfer);
  pSoap->user = nullptr;
  pSoap->fdimewriteopen = nullptr;
  pSoap->fdimewrite = nullptr;
  pSoap->fdimewriteclose = nullptr;
  pSoap->fdimereadopen = nullptr;
  pSoap->fdimeread = nullptr;
  pSoap->fdimereadclose = nullptr;
  int result = rc;
  if (!bUpload && !ioTransfer.FinishDownload(pSoap, rc == 0)) result = -1;
  if (result != 0 && (bBroken || !ioTransfer.problem.empty())) {
    std::string problem = ioTransfer.problem;
    if (problem.empty()) problem = QKTSoapGuard::Problem(pSoap);
    if (problem.empty() && m_bClosedByService && iFaults.string) {
      problem = iFaults.string->ConvertToChar();  // the service closed the connection
    } else if (problem.empty()) {
      problem = "the connection to the PDM service broke";
      if (iFaults.string && *iFaults.string != "") problem += std::string(" (") + iFaults.string->ConvertToChar() + ")";
    }
    m_usTransferProblem = problem.c_str();
  }
  return result;
}

int QKTSoapComm::Download(const char* iSystem, const char* iRequest, CATUnicodeString* oReturn,
                          CATUnicodeString* oFaultCode, CATUnicodeString* oFaultString,
                          CATUnicodeString* oFaultDetail) {
  Transfer transfer;
  transfer.target = m_DownloadFileName;
  // The name serves this one download, whatever its outcome.
  m_DownloadFileName.clear();
  if (transfer.target.empty()) return -1;
  return CallWithTransfer("download", transfer, iSystem, iRequest, oReturn,
                          Faults{oFaultCode, oFaultString, oFaultDetail});
}

int QKTSoapComm::Upload(const char* iSystem, const char* iFilePath, const char* iRequest, CATUnicodeString* oReturn,
                        CATUnicodeString* oFaultCode, CATUnicodeString* oFaultString,
                        CATUnicodeString* oFaultDetail) {
  Transfer transfer;
  transfer.target = iFilePath ? iFilePath : "";
  if (transfer.target.empty()) return -1;
  return CallWithTransfer("upload", transfer, iSystem, iRequest, oReturn,
                          Faults{oFaultCode, oFaultString, oFaultDetail});
}
