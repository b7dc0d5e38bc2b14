#include "PdmServer.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "PdmServerImpl.h"
#include "PdmServerTls.h"
#include "QKTSoapGuard.h"

namespace pdmserver {

std::optional<std::string> PdmReceivedRequest::Part(const std::string& iName) const {
  for (const auto& [name, value] : parts)
    if (name == iName) return value;
  return std::nullopt;
}

PdmServer::PdmServer() : m_impl(std::make_unique<Impl>()) {}

PdmServer::~PdmServer() { Stop(); }

bool PdmServer::Start(int iPort, std::string* oError) {
  auto fail = [&](const std::string& iWhy) {
    if (oError) *oError = iWhy;
    return false;
  };
  Impl& d = *m_impl;
  if (d.listener) return fail("the service already runs");
  if (d.stateful) {
    // Uploads of the stateful mode are streamed into its store's incoming folder.
    std::lock_guard<std::mutex> lock(d.mutex);
    if (d.uploadFolder.empty()) d.uploadFolder = d.stateful->IncomingFolder();
  }
  if (iPort < 0 || iPort > 65535) return fail("port " + std::to_string(iPort) + " is out of range");

  // Connections are kept alive when the client asks for it.
  struct soap* soap = soap_new1(SOAP_C_UTFSTRING | SOAP_IO_KEEPALIVE);
  if (!soap) return fail("out of memory");
  // Answers go out with their length ahead, in one piece; one with attachments goes chunked.
  soap_set_omode(soap, SOAP_IO_BUFFER);
  soap->bind_flags = SO_REUSEADDR;
  soap->send_timeout = kSendWaitSec;
  soap->recv_timeout = kSendWaitSec;
  // The workers' contexts read the request from the connection's buffer and write to the
  // connection; the loop alone closes connections (see Impl::Loop). The guard below keeps to
  // these hooks.
  soap->frecv = &RequestRecv;
  soap->fsend = &ConnectionSend;
  soap->fclose = [](struct soap* s) -> int {
    if (s->user) WorkerOf(s).closed = true;
    return SOAP_OK;
  };
  soap->fclosesocket = [](struct soap*, SOAP_SOCKET) -> int { return SOAP_OK; };
  soap->fshutdownsocket = [](struct soap*, SOAP_SOCKET, int) -> int { return SOAP_OK; };
  // A fault goes out to the client whatever the connection looks like: the runtime's look at it
  // would read from the connection itself.
  soap->fpoll = [](struct soap*) -> int { return SOAP_OK; };
  // The loop told the client to go on as soon as the head had arrived; the runtime, which reads
  // the head once the whole request is here, would tell it once more.
  d.postHeader = soap->fposthdr;
  soap->fposthdr = [](struct soap* s, const char* key, const char* value) -> int {
    PdmWorker& worker = WorkerOf(s);
    if (key && !value && std::strncmp(key, "HTTP/1.1 100 Continue", 21) == 0) {
      worker.droppingHeaderEnd = true;
      return SOAP_OK;
    }
    if (!key && !value && worker.droppingHeaderEnd) {
      worker.droppingHeaderEnd = false;
      return SOAP_OK;
    }
    return worker.impl->postHeader(s, key, value);
  };
  const QKTSoapGuard::Limits limits = QKTSoapGuard::LimitsFromEnvironment();
  d.maxMessageBytes = limits.maxMessageBytes;
  if (!QKTSoapGuard::Install(soap, limits)) {
    soap_free(soap);
    return fail("out of memory");
  }
  QKTSoapGuard::KeepToContextTransport(soap);
  // The callbacks below run on the workers' copies of the context, whose user is their worker.
  soap->fdimereadopen = [](struct soap* s, void* h, const char*, const char*, const char*) -> void* {
    if (static_cast<AttachmentSource*>(h)->Open()) return h;
    s->error = SOAP_EOF;
    return nullptr;
  };
  soap->fdimeread = [](struct soap* s, void* h, char* buf, size_t len) -> size_t {
    return static_cast<AttachmentSource*>(h)->Read(s, buf, len);
  };
  soap->fdimereadclose = [](struct soap*, void* h) { static_cast<AttachmentSource*>(h)->Close(); };
  // Uploads are streamed: nothing of a large file stays in memory.
  soap->fdimewriteopen = [](struct soap* s, const char* id, const char* type, const char* options) -> void* {
    PdmWorker& worker = WorkerOf(s);
    Impl& impl = *worker.impl;
    // Options whose lengths do not fit the bytes that arrived refuse the request.
    std::optional<std::string> optionText;
    if (options) {
      std::string text, why;
      if (!ReceivedDimeOptions(s, id, type, &text, &why)) {
        soap_sender_fault(s, "pdmserver: the attachment is refused", soap_strdup(s, why.c_str()));
        return nullptr;
      }
      optionText = text;
    }
    // An uploaded file is held to the deadline only, not to the limits of a message.
    QKTSoapGuard::BeginStreamedAttachment(s);
    // The stateful mode takes files only in a session: an upload without one (it will be
    // refused, and the loop took only a little of it) goes to no disk.
    const char* session = s->header ? s->header->ns4__sessionID : nullptr;
    const bool anonymous = impl.stateful && !impl.stateful->HasSession(session ? session : "");
    std::string file;
    bool ownFile = false;
    {
      std::lock_guard<std::mutex> lock(impl.mutex);
      if (!impl.uploadFolder.empty() && !anonymous)
        file = impl.uploadFolder + "/upload-" + std::to_string(++impl.uploads) + ".bin";
      ownFile = impl.stateful && impl.uploadFolder == impl.stateful->IncomingFolder();
    }
    auto sink = std::make_unique<UploadSink>(file, ownFile);
    sink->options = optionText;
    // The first attachment of a request may have been written to its file as it arrived.
    unsigned long long from = 0, until = 0;
    const int written =
        worker.connection && worker.sinks.empty() ? worker.connection->request.AttachmentFile(&from, &until) : -1;
    if (written >= 0 && !file.empty()) sink->WrittenAlready(written, from, until, &worker.connection->request);
    if (!sink->Open()) {
      s->error = SOAP_EOF;
      return nullptr;
    }
    worker.sinks.push_back(std::move(sink));
    return worker.sinks.back().get();
  };
  soap->fdimewrite = [](struct soap*, void* h, const char* buf, size_t len) -> int {
    return static_cast<UploadSink*>(h)->Write(buf, len) ? SOAP_OK : SOAP_EOF;
  };
  soap->fdimewriteclose = [](struct soap*, void* h) { static_cast<UploadSink*>(h)->Close(); };
  auto discard = [&](struct soap* s) {
    if (soap_valid_socket(s->master)) ::close(s->master);
    s->master = SOAP_INVALID_SOCKET;
    soap_destroy(s);
    soap_end(s);
    soap_free(s);
  };
  std::string tlsError;
  if (!d.tlsCertificateFile.empty() && !SetUpServerTls(soap, d.tlsCertificateFile, d.tlsKeyFile, &tlsError)) {
    discard(soap);
    return fail(tlsError);
  }

  // The listening queue holds what the system allows: a client past a full queue would wait
  // for the system to repeat its part of the handshake, a second and more later.
  if (!soap_valid_socket(soap_bind(soap, "127.0.0.1", iPort, SOMAXCONN))) {
    const char** why = soap_faultstring(soap);
    std::string text = "cannot listen on 127.0.0.1:" + std::to_string(iPort) + (why && *why ? std::string(": ") + *why : "");
    discard(soap);
    return fail(text);
  }
  // The service's sockets stay in this process: a program it starts (the host shell of a test
  // and the clients that one starts in turn) must not keep the port listening once the
  // service has stopped, where calls would wait in the backlog for an answer that never comes.
  ::fcntl(soap->master, F_SETFD, FD_CLOEXEC);
  ::fcntl(soap->master, F_SETFL, ::fcntl(soap->master, F_GETFL) | O_NONBLOCK);
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  int port = iPort;
  if (::getsockname(soap->master, reinterpret_cast<sockaddr*>(&addr), &len) == 0 && addr.ss_family == AF_INET)
    port = ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
  d.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (d.wakeFd < 0) {
    discard(soap);
    return fail(std::string("cannot start: ") + std::strerror(errno));
  }
  d.connectionCap = ConnectionRoom(d.maxConnections, d.budget.maxFiles);

  {
    std::lock_guard<std::mutex> lock(d.mutex);
    d.stopping = false;
    d.spoolFolder = d.uploadFolder;
  }
  d.listener = soap;
  d.port = port;
  if (d.stateful) d.stateful->ServeAt(d.tlsCertificateFile.empty() ? "http" : "https", "127.0.0.1", port);
  d.loop = std::thread([&d] { d.Loop(); });
  return true;
}

void PdmServer::Stop() {
  Impl& d = *m_impl;
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    d.stopping = true;
  }
  d.work.notify_all();
  d.stopped.notify_all();
  d.Wake();
  // The loop closes the connections it holds; each worker ends its request in hand within its
  // waits (a scripted delay ends at once).
  if (d.loop.joinable()) d.loop.join();
  std::list<std::unique_ptr<PdmWorker>> workers;
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    workers.swap(d.workers);
  }
  workers.clear();  // waits for their threads
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    d.idleWorkers = 0;
    d.ready.clear();  // the connections that waited for a worker close
    d.sessionJobs.clear();
    d.done.clear();
  }
  d.busy = 0;
  d.openConnections = 0;
  if (d.wakeFd >= 0) ::close(d.wakeFd);
  d.wakeFd = -1;
  if (d.listener) {
    if (soap_valid_socket(d.listener->master)) ::close(d.listener->master);
    d.listener->master = SOAP_INVALID_SOCKET;
    soap_destroy(d.listener);
    soap_end(d.listener);
    soap_free(d.listener);
    d.listener = nullptr;
  }
}
bool PdmServer::UseDataset(const PdmStatefulOptions& iOptions, std::string* oError) {
  if (m_impl->listener) {
    if (oError) *oError = "the service already runs";
    return false;
  }
  std::string error;
  std::unique_ptr<PdmStatefulService> service = PdmStatefulService::Create(iOptions, error);
  if (!service) {
    if (oError) *oError = error;
    return false;
  }
  m_impl->stateful = std::move(service);
  return true;
}

void PdmServer::ReadState(const std::function<void(const PdmStateView&)>& iReader) const {
  if (m_impl->stateful) m_impl->stateful->Read(iReader);
}

void PdmServer::SetUploadFolder(const std::string& iFolder) {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  m_impl->uploadFolder = iFolder;
}

unsigned long long DimeRecordLength(unsigned long long iFileSize) {
  // Length 0: not known ahead; the runtime sends the streamed file in chunked records.
  return iFileSize > 0xFFFFFFFFull ? 0 : iFileSize;
}

std::string FileSha256(const std::string& iPath) {
  std::ifstream in(iPath, std::ios::binary);
  if (!in) return std::string();
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  if (!ctx) return std::string();
  EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
  std::vector<char> buffer(1 << 16);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    if (in.gcount() > 0) EVP_DigestUpdate(ctx, buffer.data(), static_cast<size_t>(in.gcount()));
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx, digest, &length);
  EVP_MD_CTX_free(ctx);
  return PdmHex(digest, length);
}

int PdmServer::Port() const { return m_impl->port; }

void PdmServer::SetCallTimeout(int iSeconds) { m_impl->callTimeoutSec = QKTSoapGuard::ClampTimeout(iSeconds); }

void PdmServer::SetHeadTimeout(int iSeconds) { m_impl->headTimeoutSec = QKTSoapGuard::ClampTimeout(iSeconds); }

void PdmServer::SetPauseTimeout(int iSeconds) { m_impl->pauseTimeoutSec = QKTSoapGuard::ClampTimeout(iSeconds); }

void PdmServer::SetMaxConnections(int iConnections) { m_impl->maxConnections = std::max(1, iConnections); }

void PdmServer::SetRequestBudget(unsigned long long iMemoryBytes, int iFiles) {
  m_impl->budget.maxMemory = iMemoryBytes;
  m_impl->budget.maxFiles = std::max(0, iFiles);
}

int PdmServer::OpenConnections() const { return m_impl->openConnections; }

void PdmServer::UseTls(std::string iCertificateFile, std::string iKeyFile) {
  m_impl->tlsCertificateFile = std::move(iCertificateFile);
  m_impl->tlsKeyFile = std::move(iKeyFile);
}

std::string PdmServer::Endpoint() const {
  return std::string(m_impl->tlsCertificateFile.empty() ? "http" : "https") + "://127.0.0.1:" + std::to_string(m_impl->port) + "/ZORTA/services/VantrellService";
}

void PdmServer::SetScript(PdmScript iScript) {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  m_impl->script = std::move(iScript);
}

void PdmServer::AddRule(PdmRule iRule) {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  m_impl->script.Add(std::move(iRule));
}

void PdmServer::KeepReceived(bool iKeep) {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  m_impl->keepReceived = iKeep;
  if (!iKeep) std::vector<PdmReceivedRequest>().swap(m_impl->received);
}

std::vector<PdmReceivedRequest> PdmServer::Received() const {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  return m_impl->received;
}

void PdmServer::ClearReceived() {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  m_impl->received.clear();
}

}  // namespace pdmserver
