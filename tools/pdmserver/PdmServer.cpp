#include "PdmServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <list>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "PdmServerTls.h"
#include "QKTSoapGuard.h"
#include "soapH.h"

namespace pdmserver {

namespace {

// Accept waits this long before it looks whether the service is to stop.
constexpr int kAcceptPollUsec = 50000;
// A client that stalls in the middle of a request or an answer is dropped after this, and so
// is a connection kept alive that has been idle this long.
constexpr int kIoTimeoutSec = 10;
// The most bytes an upload of a request without a session may hold (the stateful mode).
constexpr size_t kUploadWithoutSessionBytes = 1 << 20;
// Connections served side by side; a client beyond waits in the listening queue until one of
// them ends. While every one of them is taken and a client waits, a connection kept alive that
// is idle closes for it, so that it is served within moments.
constexpr size_t kMaxConnections = 64;
// Once its head has arrived, the rest of a request arrives at this rate on average after a
// grace as long as the head's: a body that trickles in gives its worker up within seconds, not
// at the end of the call's time-out, while a slow but steady upload goes on, and a client that
// a busy machine holds back for a moment is not dropped.
constexpr int kBodyGraceSec = 5;
constexpr unsigned long long kMinBodyBytesPerSec = 8 * 1024;
// Attachment files are read and written through buffers of this size.
constexpr size_t kFileBuffer = 1 << 20;
// One request and its answer, attachments included, end within this, unless configured.
constexpr int kDefaultCallTimeoutSec = 600;
// A connection whose request head (the HTTP request line and header lines) has not arrived
// within this is closed, unless configured: a client that trickles it must not hold a worker
// for the whole call time-out.
constexpr int kDefaultHeadTimeoutSec = 5;

// Where the runtime reads a DIME attachment of an answer from: a byte string of the script,
// or a file streamed from disk piece by piece.
class AttachmentSource {
 public:
  explicit AttachmentSource(const PdmAttachment& iAttachment) : m_attachment(iAttachment) {}
  ~AttachmentSource() { Close(); }
  AttachmentSource(const AttachmentSource&) = delete;
  AttachmentSource& operator=(const AttachmentSource&) = delete;

  bool Size(size_t& oSize) const {
    if (m_attachment.file.empty()) {
      oSize = m_attachment.bytes.size();
      return true;
    }
    struct stat st;
    if (::stat(m_attachment.file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    oSize = static_cast<size_t>(st.st_size);
    return true;
  }
  bool Open() {
    m_offset = 0;
    m_sent = 0;
    if (m_attachment.file.empty()) return true;
    m_file = std::fopen(m_attachment.file.c_str(), "rb");
    // The runtime asks for a few kilobytes at a time: the file is read in large blocks. The
    // stream is given its buffer (without one, the C library keeps its small default size).
    if (m_file) {
      if (!m_buffer) m_buffer.reset(new (std::nothrow) char[kFileBuffer]);
      if (m_buffer) (void)std::setvbuf(m_file, m_buffer.get(), _IOFBF, kFileBuffer);  // the default buffer serves too
    }
    return m_file != nullptr;
  }
  size_t Read(struct soap* iSoap, char* oBuffer, size_t iLength) {
    if (m_attachment.cutAfter >= 0) {
      const size_t left = static_cast<size_t>(m_attachment.cutAfter) > m_sent
                              ? static_cast<size_t>(m_attachment.cutAfter) - m_sent : 0;
      if (left == 0) {
        // The server "dies": the connection goes down in the middle of the attachment.
        ::shutdown(iSoap->socket, SHUT_RDWR);
        return 0;
      }
      iLength = std::min(iLength, left);
    }
    size_t n = 0;
    if (m_file) {
      n = std::fread(oBuffer, 1, iLength, m_file);
    } else {
      n = std::min(iLength, m_attachment.bytes.size() - m_offset);
      m_attachment.bytes.copy(oBuffer, n, m_offset);
      m_offset += n;
    }
    m_sent += n;
    return n;
  }
  void Close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
  }

 private:
  PdmAttachment m_attachment;
  std::unique_ptr<char[]> m_buffer;  // the stream's buffer; outlives the stream (Close)
  std::FILE* m_file = nullptr;
  size_t m_offset = 0;
  size_t m_sent = 0;
};

std::string Hex(const unsigned char* iBytes, unsigned int iLength) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < iLength; ++i) {
    text += digits[iBytes[i] >> 4];
    text += digits[iBytes[i] & 15];
  }
  return text;
}

// Where the runtime writes a DIME attachment of a request (an upload): counted, digested,
// written to a file of the upload folder when there is one, and kept in memory only while
// it is small. A sink with a limit takes no more bytes than that; one that removes its file
// leaves nothing behind when the request ends (whatever was to be kept has been moved away).
class UploadSink {
 public:
  UploadSink(const std::string& iFile, size_t iLimit, bool iRemoveFile)
      : m_file(iFile), m_limit(iLimit), m_removeFile(iRemoveFile), m_digest(EVP_MD_CTX_new()) {
    if (m_digest) EVP_DigestInit_ex(m_digest, EVP_sha256(), nullptr);
  }
  ~UploadSink() {
    if (m_out) std::fclose(m_out);
    if (m_removeFile && !m_file.empty()) (void)::unlink(m_file.c_str());  // gone already when it was taken
    EVP_MD_CTX_free(m_digest);
  }
  UploadSink(const UploadSink&) = delete;
  UploadSink& operator=(const UploadSink&) = delete;

  bool Open() {
    if (!m_digest) return false;
    if (m_file.empty()) return true;
    m_out = std::fopen(m_file.c_str(), "wb");
    // The runtime hands a few kilobytes at a time: the file is written in large blocks, from a
    // buffer of the stream's own (without one, the C library keeps its small default size).
    if (m_out) {
      if (!m_buffer) m_buffer.reset(new (std::nothrow) char[kFileBuffer]);
      if (m_buffer) (void)std::setvbuf(m_out, m_buffer.get(), _IOFBF, kFileBuffer);  // the default buffer serves too
    }
    return m_out != nullptr;
  }
  bool Write(const char* iBytes, size_t iLength) {
    if (m_limit && iLength > m_limit - m_size) {
      m_overLimit = true;
      return false;
    }
    m_size += iLength;
    EVP_DigestUpdate(m_digest, iBytes, iLength);
    // With a file the bytes are there; without one a small upload is kept for the tests.
    if (m_file.empty() && m_size <= PdmReceivedRequest::kKeptUploadBytes) m_kept.append(iBytes, iLength);
    else if (!m_kept.empty()) std::string().swap(m_kept);
    return !m_out || std::fwrite(iBytes, 1, iLength, m_out) == iLength;
  }
  void Close() {
    if (m_out) {
      // Kept as a vault keeps a file: on the disk before the answer goes out.
      if (std::fflush(m_out) == 0) (void)::fsync(::fileno(m_out));  // a failed sync loses no byte received
      std::fclose(m_out);
    }
    m_out = nullptr;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_digest, digest, &length);
    m_sha256 = Hex(digest, length);
  }
  // The text of the attachment's DIME options, checked when the attachment began.
  std::optional<std::string> options;
  bool OverLimit() const { return m_overLimit; }

  void Fill(PdmReceivedRequest::Data& oData) const {
    oData.options = options;
    oData.size = m_size;
    oData.sha256 = m_sha256;
    oData.file = m_file;
    if (m_file.empty() && m_size <= PdmReceivedRequest::kKeptUploadBytes) oData.bytes = m_kept;
  }

 private:
  std::string m_file;
  size_t m_limit;  // 0: none
  bool m_removeFile;
  bool m_overLimit = false;
  EVP_MD_CTX* m_digest;
  std::unique_ptr<char[]> m_buffer;  // the stream's buffer; outlives the stream
  std::FILE* m_out = nullptr;
  size_t m_size = 0;
  std::string m_kept;
  std::string m_sha256;
};

std::string BytesSha256(const std::string& iBytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(iBytes.data(), iBytes.size(), digest, &length, EVP_sha256(), nullptr);
  return Hex(digest, length);
}

std::optional<std::string> Text(const char* iText) {
  return iText ? std::optional<std::string>(iText) : std::nullopt;
}

size_t Padded(size_t iLength) { return (iLength + 3) & ~static_cast<size_t>(3); }

// The text of a DIME options field of iLength bytes as they arrived: two bytes of option type,
// two of text length (big endian), then the text. A field too short for what its length bytes
// say is refused with the reason.
bool DimeOptionText(const unsigned char* iField, size_t iLength, std::string* oText, std::string* oWhy) {
  if (iLength < 4) {
    *oWhy = "its DIME options field holds " + std::to_string(iLength) +
            " bytes, fewer than the four of its type and length";
    return false;
  }
  const size_t textLength = (static_cast<size_t>(iField[2]) << 8) | iField[3];
  if (textLength > iLength - 4) {
    *oWhy = "its DIME options field says " + std::to_string(textLength) + " bytes of text where " +
            std::to_string(iLength - 4) + " arrived";
    return false;
  }
  oText->assign(reinterpret_cast<const char*>(iField) + 4, textLength);
  return true;
}

// The options field of the DIME record whose data begins at the read position of the
// context, exactly as it arrived. The runtime keeps only a copy of the field, without its
// length; the record's header and fields lie just before the data in the receive buffer, and
// the header found there must agree with the id and type the runtime read. False when they
// cannot be found there (the request is then refused rather than trusted).
bool ReceivedDimeOptions(const struct soap* ipSoap, const char* iId, const char* iType, std::string* oText,
                         std::string* oWhy) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(ipSoap->buf);
  const size_t end = std::min(ipSoap->bufidx, sizeof ipSoap->buf);
  const size_t idLength = iId ? std::strlen(iId) : 0;
  const size_t typeLength = iType ? std::strlen(iType) : 0;
  const size_t tail = Padded(idLength) + Padded(typeLength);
  for (size_t padded = 4; padded <= Padded(0xFFFF) && 12 + padded + tail <= end; padded += 4) {
    const size_t h = end - tail - padded - 12;
    const size_t optionsLength = (static_cast<size_t>(b[h + 2]) << 8) | b[h + 3];
    const size_t headerIdLength = (static_cast<size_t>(b[h + 4]) << 8) | b[h + 5];
    const size_t headerTypeLength = (static_cast<size_t>(b[h + 6]) << 8) | b[h + 7];
    if ((b[h] & 0xF8) != 0x08 || optionsLength == 0 || Padded(optionsLength) != padded ||
        headerIdLength != idLength || headerTypeLength != typeLength)
      continue;
    const unsigned char* pId = b + h + 12 + padded;
    if ((idLength && std::memcmp(pId, iId, idLength) != 0) ||
        (typeLength && std::memcmp(pId + Padded(idLength), iType, typeLength) != 0))
      continue;
    return DimeOptionText(b + h + 12, optionsLength, oText, oWhy);
  }
  *oWhy = "its DIME options field cannot be checked against the bytes that arrived";
  return false;
}

// The requests of a connection, as the generated soap_serve serves them, except that a body
// that is no SOAP message gets a client fault: the runtime takes such a POST for content that
// a handler of its own would serve, and without one it closes the connection unanswered.
int ServeRequests(struct soap* ioSoap) {
  ioSoap->keep_alive = ioSoap->max_keep_alive + 1;
  do {
    if (ioSoap->keep_alive > 0 && ioSoap->max_keep_alive > 0) ioSoap->keep_alive--;
    soap_begin(ioSoap);
    if (soap_begin_recv(ioSoap) || soap_envelope_begin_in(ioSoap) || soap_recv_header(ioSoap) ||
        soap_body_begin_in(ioSoap)) {
      if (ioSoap->error == SOAP_POST) {
        ioSoap->error = SOAP_OK;
        ioSoap->version = 1;  // the service's SOAP 1.1, which no envelope has told
        soap_sender_fault(ioSoap, "pdmserver: the request is no SOAP message", nullptr);
      }
      if (ioSoap->error < SOAP_STOP) return soap_send_fault(ioSoap);  // and the connection ends
      soap_closesock(ioSoap);
      continue;
    }
    if ((soap_serve_request(ioSoap) || (ioSoap->fserveloop && ioSoap->fserveloop(ioSoap))) && ioSoap->error &&
        ioSoap->error < SOAP_STOP)
      return soap_send_fault(ioSoap);
  } while (ioSoap->keep_alive);
  return SOAP_OK;
}

}  // namespace

// One of the threads that serve the connections, with a copy of the listening context of its
// own. One worker at a time waits for the next client (it leads); once it has one, another
// worker takes over the waiting (a new one is started when none is left, up to
// kMaxConnections) and the first serves its connection request after request while the client
// keeps it alive, then waits to lead again. So a connection never waits for another one, and a
// client is served by a thread that was already waiting for it.
struct PdmWorker {
  PdmServer::Impl* impl = nullptr;
  struct soap* soap = nullptr;
  int connection = 0;  // the connection in hand: 1 for the service's first, and so on
  std::vector<std::unique_ptr<AttachmentSource>> sources;  // of the answer in hand
  std::vector<std::unique_ptr<UploadSink>> sinks;          // of the request in hand
  std::thread thread;

  PdmWorker() = default;
  PdmWorker(const PdmWorker&) = delete;
  PdmWorker& operator=(const PdmWorker&) = delete;
  ~PdmWorker();  // waits for its thread
  void Work();
  void Serve();
  void EndRequest();
  int BetweenRequests();
};

struct PdmServer::Impl {
  mutable std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
  PdmScript script;
  std::vector<PdmReceivedRequest> received;
  std::string tlsCertificateFile, tlsKeyFile;  // HTTPS when set
  std::unique_ptr<PdmStatefulService> stateful;  // the stateful mode, when set before Start
  int callTimeoutSec = kDefaultCallTimeoutSec;  // set before Start
  int headTimeoutSec = kDefaultHeadTimeoutSec;  // set before Start
  int (*httpParse)(struct soap*) = nullptr;      // the runtime's reader of a request head
  // The deadline of a request until its head has arrived: the head's time-out, never more than
  // the whole call's.
  int HeadSeconds() const { return std::min(headTimeoutSec, callTimeoutSec); }

  // The listening context: set up by Start, then only copied for the workers.
  struct soap* listener = nullptr;
  int port = 0;
  std::mutex lead;  // held by the worker that waits for the next client
  int accepted = 0;  // under lead
  std::list<std::unique_ptr<PdmWorker>> workers;  // under the mutex
  int idleWorkers = 0;                            // under the mutex: those not serving a connection
  bool givingWay = false;  // under the mutex: an idle connection closes for a waiting client
  std::string uploadFolder;  // under the mutex
  int uploads = 0;           // under the mutex

  struct PartText {
    const char* name;
    const char* value;
  };
  int Answer(PdmWorker& ioWorker, const char* iOperation, std::initializer_list<PartText> iParts,
             const ns5__Data* iData, char** oReturn);
  bool Stopping() {
    std::lock_guard<std::mutex> lock(mutex);
    return stopping;
  }
  // Starts one more worker, under the mutex; false when none can be started.
  bool AddWorker();
  // True for one idle connection at a time while every worker serves a connection, none can
  // start and a client waits in the listening queue: that connection then closes, and its
  // worker takes the client (Accept lets the next idle one go).
  bool GiveWayToAWaitingClient() {
    std::lock_guard<std::mutex> lock(mutex);
    if (givingWay || idleWorkers > 0 || workers.size() < kMaxConnections) return false;
    pollfd fd = {listener->master, POLLIN, 0};
    if (::poll(&fd, 1, 0) <= 0) return false;
    givingWay = true;
    return true;
  }
  // Waits for the next client on the worker's context; false when the service stops first.
  bool Accept(PdmWorker& ioWorker);
};

PdmWorker::~PdmWorker() {
  if (thread.joinable()) thread.join();
  sources.clear();
  sinks.clear();
  if (soap) {
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
  }
}

void PdmWorker::EndRequest() {
  soap_clr_dime(soap);
  soap->omode = (soap->omode & ~SOAP_IO) | SOAP_IO_BUFFER;
  soap_destroy(soap);
  soap_end(soap);
  sources.clear();
  sinks.clear();
}

// After an answer on a connection that the client keeps alive: what the request held goes,
// and the connection waits for the client's next request. It ends when the client has been
// idle for the time-out, when every worker is taken (its worker then serves a client that
// waits) and when the service stops; other clients are served meanwhile by other workers, so
// a request that has arrived is always answered.
int PdmWorker::BetweenRequests() {
  EndRequest();
  if (!soap->keep_alive) return SOAP_OK;
  const auto idleEnd = std::chrono::steady_clock::now() + std::chrono::seconds(kIoTimeoutSec);
  while (!impl->Stopping() && !impl->GiveWayToAWaitingClient() && std::chrono::steady_clock::now() < idleEnd) {
    // Bytes of the next request that have arrived already.
    if (soap->bufidx < soap->buflen || (soap->ssl && SSL_pending(soap->ssl) > 0)) return SOAP_OK;
    pollfd fd = {soap->socket, POLLIN, 0};
    const int n = ::poll(&fd, 1, kAcceptPollUsec / 1000);
    if (n < 0 && errno != EINTR) break;
    if (n > 0) return SOAP_OK;  // the next request, or the client's hang-up
  }
  soap->keep_alive = 0;
  return SOAP_OK;
}

void PdmWorker::Serve() {
  // The request and its answer share one deadline: a client that trickles its bytes is
  // dropped when it is up, and so is one that sends more than a message may hold. Until the
  // request's head has arrived, the deadline is the head's (see Start).
  QKTSoapGuard::Begin(soap, impl->HeadSeconds());
  if (impl->tlsCertificateFile.empty() || AcceptTls(soap)) {
    // A request that fails (bad XML, a client that hangs up) only ends its own connection;
    // a connection kept alive is served request after request (BetweenRequests), each with a
    // deadline of its own.
    ServeRequests(soap);
  }
  QKTSoapGuard::End(soap);
  EndRequest();
  (void)soap_force_closesock(soap);  // the connection is over whatever its state
}

void PdmWorker::Work() {
  HoldBackBrokenPipeSignal();
  for (;;) {
    {
      std::lock_guard<std::mutex> leading(impl->lead);
      if (!impl->Accept(*this)) return;
      std::lock_guard<std::mutex> lock(impl->mutex);
      if (--impl->idleWorkers == 0) (void)impl->AddWorker();  // without one, clients wait for a worker to end
    }
    Serve();
    std::lock_guard<std::mutex> lock(impl->mutex);
    ++impl->idleWorkers;
  }
}

bool PdmServer::Impl::AddWorker() {
  if (stopping || workers.size() >= kMaxConnections) return false;
  auto worker = std::make_unique<PdmWorker>();
  worker->impl = this;
  worker->soap = soap_copy(listener);
  if (!worker->soap) return false;
  worker->soap->user = worker.get();
  PdmWorker* started = worker.get();
  workers.push_back(std::move(worker));
  ++idleWorkers;
  started->thread = std::thread([started] { started->Work(); });
  return true;
}

bool PdmServer::Impl::Accept(PdmWorker& ioWorker) {
  struct soap* soap = ioWorker.soap;
  while (!Stopping()) {
    if (soap_valid_socket(soap_accept(soap))) {
      ::fcntl(soap->socket, F_SETFD, FD_CLOEXEC);  // see Start
      ioWorker.connection = ++accepted;
      {
        std::lock_guard<std::mutex> lock(mutex);
        givingWay = false;
      }
      return true;
    }
    if (soap->errnum != 0) {
      // A failed accept (no descriptors left, say): wait a little and look again.
      std::unique_lock<std::mutex> lock(mutex);
      wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return stopping; });
    }
  }
  return false;
}

int PdmServer::Impl::Answer(PdmWorker& ioWorker, const char* iOperation, std::initializer_list<PartText> iParts,
                            const ns5__Data* iData, char** oReturn) {
  struct soap* soap = ioWorker.soap;
  PdmReceivedRequest request;
  request.operation = iOperation;
  request.connection = ioWorker.connection;
  request.peer = soap->host;  // the runtime writes the client's address there when it accepts
  request.chunked = (soap->mode & SOAP_IO) == SOAP_IO_CHUNK;  // as the request's header said
  if (const SOAP_ENV__Header* header = soap->header) {
    request.hadHeader = true;
    request.sessionId = Text(header->ns4__sessionID);
    request.clientId = Text(header->ns6__ClientID);
  }
  std::string function;
  std::vector<std::string> texts;
  for (const PartText& part : iParts) {
    request.parts.emplace_back(part.name, Text(part.value));
    if (!part.value) continue;
    texts.emplace_back(part.value);
    if (function.empty() && std::string(part.name) == "request") function = FunctionNameOf(part.value);
  }
  if (iData) {
    PdmReceivedRequest::Data data;
    const UploadSink* sink = nullptr;
    for (const auto& s : ioWorker.sinks)
      if (static_cast<const void*>(s.get()) == static_cast<const void*>(iData->__ptr)) sink = s.get();
    if (sink) {
      // A DIME attachment: the runtime streamed it into the sink, whose handle is __ptr.
      sink->Fill(data);
    } else if (iData->__ptr && iData->__size > 0) {
      data.bytes.assign(reinterpret_cast<const char*>(iData->__ptr), static_cast<size_t>(iData->__size));
      data.size = data.bytes.size();
    }
    if (!sink) data.sha256 = BytesSha256(data.bytes);
    data.id = Text(iData->id);
    data.type = Text(iData->type);
    // DIME options come only with an attachment, whose sink checked and kept them.
    if (!sink && iData->options) return soap_sender_fault(soap, "pdmserver: DIME options without an attachment", nullptr);
    request.data = std::move(data);
  }

  PdmRule rule;
  bool scripted = false;
  if (stateful) {
    rule = stateful->Answer(request);
    scripted = true;
  } else {
    std::lock_guard<std::mutex> lock(mutex);
    received.push_back(std::move(request));
    if (const PdmRule* found = script.Find(iOperation, function, texts)) {
      rule = *found;
      scripted = true;
    }
  }

  // The answer carries a header only when the rule gives a session.
  soap->header = nullptr;
  if (!scripted) {
    std::string why = std::string("pdmserver: nothing is scripted for the operation \"") + iOperation + "\"";
    return soap_receiver_fault(soap, soap_strdup(soap, why.c_str()), nullptr);
  }
  if (rule.delayMs > 0) {
    std::unique_lock<std::mutex> lock(mutex);
    if (wake.wait_for(lock, std::chrono::milliseconds(rule.delayMs), [this] { return stopping; }))
      return soap_receiver_fault(soap, "pdmserver: stopping", nullptr);
  }
  if (!rule.faultString.empty()) {
    soap_receiver_fault(soap, soap_strdup(soap, rule.faultString.c_str()),
                        rule.faultDetail.empty() ? nullptr : soap_strdup(soap, rule.faultDetail.c_str()));
    *soap_faultcode(soap) = soap_strdup(soap, rule.faultCode.c_str());
    return SOAP_FAULT;
  }
  if (rule.sessionId) {
    soap->header = soap_new_SOAP_ENV__Header(soap);
    soap->header->ns4__sessionID = soap_strdup(soap, rule.sessionId->c_str());
  }
  // Attachments that no part refers to go after the SOAP part; the answer becomes a DIME
  // message only when there are some (EndRequest switches the mode off again).
  std::vector<size_t> sizes;
  for (const PdmAttachment& attachment : rule.attachments) {
    size_t size = 0;
    if (!AttachmentSource(attachment).Size(size))
      return soap_receiver_fault(soap, "pdmserver: the attachment file cannot be read", nullptr);
    sizes.push_back(size);
  }
  if (!rule.attachments.empty()) {
    // Streamed from files: the answer goes out chunked, its length not computed ahead
    // (EndRequest switches back).
    soap_set_dime(soap);
    soap->omode = (soap->omode & ~SOAP_IO) | SOAP_IO_CHUNK;
  }
  for (size_t i = 0; i < rule.attachments.size(); ++i) {
    const PdmAttachment& attachment = rule.attachments[i];
    auto source = std::make_unique<AttachmentSource>(attachment);
    std::string id = attachment.id.empty() ? "pdmserver-attachment-" + std::to_string(i + 1) : attachment.id;
    const size_t recordSize = static_cast<size_t>(DimeRecordLength(sizes[i]));
    if (soap_set_dime_attachment(soap, reinterpret_cast<char*>(source.get()), recordSize,
                                 soap_strdup(soap, attachment.type.c_str()), soap_strdup(soap, id.c_str()), 0,
                                 attachment.options.empty() ? nullptr : soap_strdup(soap, attachment.options.c_str())))
      return soap->error;
    ioWorker.sources.push_back(std::move(source));
  }
  *oReturn = rule.returnText ? soap_strdup(soap, rule.returnText->c_str()) : nullptr;
  return SOAP_OK;
}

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
  soap->socket_flags = MSG_NOSIGNAL;  // a client that hung up is an error, not a SIGPIPE
  // The system sizes the buffers of each connection (and grows them for a large file) instead
  // of the runtime's fixed 64 kB.
  soap->sndbuf = 0;
  soap->rcvbuf = 0;
  soap->accept_timeout = -kAcceptPollUsec;
  soap->recv_timeout = kIoTimeoutSec;
  soap->send_timeout = kIoTimeoutSec;
  if (!QKTSoapGuard::Install(soap, QKTSoapGuard::LimitsFromEnvironment())) {
    soap_free(soap);
    return fail("out of memory");
  }
  // The callbacks below run on the workers' copies of the context, whose user is their worker.
  // Between two requests of a connection kept alive: wait for the next one, which then gets a
  // deadline of its own.
  soap->fserveloop = [](struct soap* s) -> int {
    PdmWorker* worker = static_cast<PdmWorker*>(s->user);
    const int rc = worker->BetweenRequests();
    QKTSoapGuard::Begin(s, worker->impl->HeadSeconds());
    return rc;
  };
  // Each request has until the end of its head the head's short deadline, and from there the
  // call's (Serve and the loop above begin with the head's); its body is held to the least
  // rate.
  d.httpParse = soap->fparse;
  soap->fparse = [](struct soap* s) -> int {
    PdmWorker* worker = static_cast<PdmWorker*>(s->user);
    const int rc = worker->impl->httpParse(s);
    QKTSoapGuard::Extend(s, worker->impl->callTimeoutSec);
    QKTSoapGuard::RequireRate(s, kBodyGraceSec, kMinBodyBytesPerSec);
    return rc;
  };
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
    PdmWorker& worker = *static_cast<PdmWorker*>(s->user);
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
    // refused) goes to no disk and may hold only a little.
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
    auto sink = std::make_unique<UploadSink>(file, anonymous ? kUploadWithoutSessionBytes : 0, ownFile);
    sink->options = optionText;
    if (!sink->Open()) {
      s->error = SOAP_EOF;
      return nullptr;
    }
    worker.sinks.push_back(std::move(sink));
    return worker.sinks.back().get();
  };
  soap->fdimewrite = [](struct soap* s, void* h, const char* buf, size_t len) -> int {
    UploadSink* sink = static_cast<UploadSink*>(h);
    if (sink->Write(buf, len)) return SOAP_OK;
    if (!sink->OverLimit()) return SOAP_EOF;
    const std::string why =
        "pdmserver: an upload without a session holds at most " + std::to_string(kUploadWithoutSessionBytes) + " bytes";
    return soap_sender_fault(s, soap_strdup(s, why.c_str()), nullptr);
  };
  soap->fdimewriteclose = [](struct soap*, void* h) { static_cast<UploadSink*>(h)->Close(); };
  std::string tlsError;
  if (!d.tlsCertificateFile.empty() && !SetUpServerTls(soap, d.tlsCertificateFile, d.tlsKeyFile, &tlsError)) {
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
    return fail(tlsError);
  }

  // The listening queue holds what the system allows: a client past a full queue would wait
  // for the system to repeat its part of the handshake, a second and more later.
  if (!soap_valid_socket(soap_bind(soap, "127.0.0.1", iPort, SOMAXCONN))) {
    const char** why = soap_faultstring(soap);
    std::string text = "cannot listen on 127.0.0.1:" + std::to_string(iPort) + (why && *why ? std::string(": ") + *why : "");
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
    return fail(text);
  }
  // The service's sockets stay in this process: a program it starts (the host shell of a test
  // and the clients that one starts in turn) must not keep the port listening once the
  // service has stopped, where calls would wait in the backlog for an answer that never comes.
  ::fcntl(soap->master, F_SETFD, FD_CLOEXEC);
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  int port = iPort;
  if (::getsockname(soap->master, reinterpret_cast<sockaddr*>(&addr), &len) == 0 && addr.ss_family == AF_INET)
    port = ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);

  {
    std::lock_guard<std::mutex> lock(d.mutex);
    d.stopping = false;
  }
  d.listener = soap;
  d.port = port;
  if (d.stateful) d.stateful->ServeAt(d.tlsCertificateFile.empty() ? "http" : "https", "127.0.0.1", port);
  bool started = false;
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    started = d.AddWorker();
  }
  if (!started) {
    Stop();
    return fail("out of memory");
  }
  return true;
}

void PdmServer::Stop() {
  Impl& d = *m_impl;
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    d.stopping = true;
  }
  d.wake.notify_all();
  // Each worker ends soon: the one that waits for a client sees the service stop, an idle
  // connection too, and a request in hand ends within its waits. A worker that has just taken
  // a client may still add one, which ends at once.
  for (;;) {
    std::unique_ptr<PdmWorker> worker;
    {
      std::lock_guard<std::mutex> lock(d.mutex);
      if (d.workers.empty()) break;
      worker = std::move(d.workers.front());
      d.workers.pop_front();
    }
    worker.reset();  // waits for its thread
  }
  d.idleWorkers = 0;
  if (d.listener) {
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
  return Hex(digest, length);
}

int PdmServer::Port() const { return m_impl->port; }

void PdmServer::SetCallTimeout(int iSeconds) { m_impl->callTimeoutSec = QKTSoapGuard::ClampTimeout(iSeconds); }

void PdmServer::SetHeadTimeout(int iSeconds) { m_impl->headTimeoutSec = QKTSoapGuard::ClampTimeout(iSeconds); }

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

std::vector<PdmReceivedRequest> PdmServer::Received() const {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  return m_impl->received;
}

void PdmServer::ClearReceived() {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  m_impl->received.clear();
}

}  // namespace pdmserver

// The operations of the service skeleton that soapcpp2 generates: each records its request
// and answers from the script of the server that owns the context.
namespace {

// The answer of the server to a request on the connection of the worker whose context this is.
int AnswerOn(struct soap* iSoap, const char* iOperation,
             std::initializer_list<pdmserver::PdmServer::Impl::PartText> iParts, const ns5__Data* iData,
             char** oReturn) {
  pdmserver::PdmWorker& worker = *static_cast<pdmserver::PdmWorker*>(iSoap->user);
  return worker.impl->Answer(worker, iOperation, iParts, iData, oReturn);
}

}  // namespace

#define QKT_PDM_OPERATION(NAME)                                                                    \
  int __ns3__##NAME(struct soap* soap, _ns1__##NAME* req, _ns1__##NAME##Response* resp) {          \
    return AnswerOn(soap, #NAME,                                                                   \
                    {{"system", req ? req->system : nullptr},                                      \
                     {"request", req ? req->request : nullptr}},                                   \
                    nullptr, &resp->NAME##Return);                                                 \
  }

QKT_PDM_OPERATION(query)
QKT_PDM_OPERATION(expand)
QKT_PDM_OPERATION(answerDialogDP)
QKT_PDM_OPERATION(checkIn)
QKT_PDM_OPERATION(checkOut)
QKT_PDM_OPERATION(createItem)
QKT_PDM_OPERATION(createItemDP)
QKT_PDM_OPERATION(download)
QKT_PDM_OPERATION(dynamicInvoke)
QKT_PDM_OPERATION(getFilteredModelsForPartSet)
QKT_PDM_OPERATION(multiExpand)
QKT_PDM_OPERATION(synchronizePart)
QKT_PDM_OPERATION(synchronizeSubPart)
QKT_PDM_OPERATION(updateItem)
#undef QKT_PDM_OPERATION

int __ns3__invoke(struct soap* soap, _ns1__invoke* req, _ns1__invokeResponse* resp) {
  return AnswerOn(soap, "invoke",
                  {{"system", req ? req->system : nullptr},
                  {"functionName", req ? req->functionName : nullptr},
                  {"request", req ? req->request : nullptr}},
                  nullptr, &resp->invokeReturn);
}

int __ns3__login(struct soap* soap, _ns1__login* req, _ns1__loginResponse* resp) {
  return AnswerOn(soap, "login",
                  {{"system", req ? req->system : nullptr},
                  {"user", req ? req->user : nullptr},
                  {"password", req ? req->password : nullptr},
                  {"arguments", req ? req->arguments : nullptr},
                  {"languageID", req ? req->languageID : nullptr}},
                  nullptr, &resp->loginReturn);
}

int __ns3__logout(struct soap* soap, _ns1__logout* req, _ns1__logoutResponse* resp) {
  return AnswerOn(soap, "logout", {{"system", req ? req->system : nullptr}}, nullptr, &resp->logoutReturn);
}

int __ns3__upload(struct soap* soap, _ns1__upload* req, _ns1__uploadResponse* resp) {
  return AnswerOn(soap, "upload",
                  {{"system", req ? req->system : nullptr}, {"request", req ? req->request : nullptr}},
                  req ? req->uploadData : nullptr, &resp->uploadReturn);
}

int __ns3__uploadAndRegister(struct soap* soap, _ns1__uploadAndRegister* req,
                             _ns1__uploadAndRegisterResponse* resp) {
  return AnswerOn(soap, "uploadAndRegister",
                  {{"system", req ? req->system : nullptr}, {"request", req ? req->request : nullptr}},
                  req ? req->uploadAndRegisterData : nullptr, &resp->uploadAndRegisterReturn);
}
