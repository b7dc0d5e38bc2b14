#include "PdmServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <dirent.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "PdmRequestFraming.h"
#include "PdmServerTls.h"
#include "QKTSoapGuard.h"
#include "soapH.h"

namespace pdmserver {

namespace {

using Clock = std::chrono::steady_clock;

// One thread, the loop, holds the connections: it reads each request whole into a buffer of its
// own, however slowly the client sends it, and only then hands it to a worker, which parses it
// from there and writes the answer. A client that sends slowly or pauses holds no worker, so
// that no set of slow or idle clients keeps another one waiting, and none has to hurry.
//
// A connection kept alive that is idle between requests this long is closed.
constexpr int kIdleSec = 10;
// A worker's send to a client that does not take its answer waits this long at most.
constexpr int kSendWaitSec = 10;
// A request that stops arriving in the middle for this long is dropped, unless configured.
constexpr int kDefaultPauseSec = 60;
// The stateful mode takes a request without a session (a login) only while it is small: one
// that goes on past this is refused once this much of it has arrived, and what it sends after
// that is read and dropped. What such clients make the service hold stays small.
constexpr size_t kWithoutSessionBytes = 64 * 1024;
// After a refusal whose request may still be arriving, the connection is read and its bytes
// dropped for this long at most (a client reads the answer once its request is out), then closed.
constexpr auto kDrainTime = std::chrono::seconds(2);
constexpr unsigned long long kMaxDrainBytes = 64ULL << 20;
// A refused login is answered no sooner than this, and refused logins are answered no more often
// than this a second all together. While one waits, it holds no worker, only its connection: a
// flood of wrong logins over any number of connections costs the service a few refusals a
// second, and the other clients' requests go on as in a quiet service. A login that opens a
// session is answered at once.
constexpr auto kRefusedLoginHold = std::chrono::milliseconds(100);
constexpr int kRefusedLoginAnswersPerSec = 200;
// Workers that parse and answer requests side by side; one more starts while requests wait
// for a worker.
constexpr size_t kMaxWorkers = 64;
// The requests of one session that the workers serve at once: a worker writes its answer and
// waits for a client that takes it slowly, or not at all. Further requests of the session wait,
// whole and unread, until one of these is through; the workers stay free for other clients.
constexpr int kMaxJobsPerSession = 8;
// Connections held open at once, unless configured; past them, the idlest gives way to a new
// client.
constexpr int kDefaultMaxConnections = 1024;
// Descriptors kept for the state, the store and the dataset, beside one for each worker (the file
// it reads or writes) and one for each request received into a file: the connections take only
// what is left below the process's limit.
constexpr int kReservedDescriptors = 32;
// What the loop reads of one connection before it turns to the others, in pieces of this size.
constexpr size_t kReadPerTurn = 256 * 1024;
constexpr size_t kReadPiece = 64 * 1024;
// Memory that large requests took is handed back to the system once they are answered, no more
// often than this.
constexpr auto kTrimEvery = std::chrono::seconds(1);
// Attachment files are read and written through buffers of this size.
constexpr size_t kFileBuffer = 1 << 20;
// One request's parse, answer and attachments end within this, unless configured.
constexpr int kDefaultCallTimeoutSec = 600;
// A connection whose request head (the HTTP request line and header lines) has not arrived
// within this is closed, unless configured.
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

// Where the runtime writes a DIME attachment of a request (an upload): counted, digested,
// written to a file of the upload folder when there is one, and kept in memory only while
// it is small. A sink that removes its file leaves nothing behind when the request ends
// (whatever was to be kept has been moved away).
class UploadSink {
 public:
  UploadSink(const std::string& iFile, bool iRemoveFile)
      : m_file(iFile), m_removeFile(iRemoveFile), m_digest(EVP_MD_CTX_new()) {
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
    m_sha256 = PdmHex(digest, length);
  }
  // The text of the attachment's DIME options, checked when the attachment began.
  std::optional<std::string> options;

  void Fill(PdmReceivedRequest::Data& oData) const {
    oData.options = options;
    oData.size = m_size;
    oData.sha256 = m_sha256;
    oData.file = m_file;
    if (m_file.empty() && m_size <= PdmReceivedRequest::kKeptUploadBytes) oData.bytes = m_kept;
  }

 private:
  std::string m_file;
  bool m_removeFile;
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
  return PdmHex(digest, length);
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

// A wait of the context (seconds, or microseconds when negative) in milliseconds for poll.
int PollMs(int iWait) {
  if (iWait > 0) return iWait > INT_MAX / 1000 ? INT_MAX : iWait * 1000;
  if (iWait < 0) return std::max(1, -iWait / 1000);
  return -1;
}

// The connections the service may hold at once: iMost, or fewer where the process's descriptor
// limit leaves no room for them beside those open now, the workers' files, the requests'
// files (iRequestFiles) and the state's and the store's.
int ConnectionRoom(int iMost, int iRequestFiles) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return iMost;
  long long inUse = 0;
  if (DIR* fds = ::opendir("/proc/self/fd")) {
    while (const dirent* entry = ::readdir(fds))
      if (entry->d_name[0] != '.') ++inUse;
    ::closedir(fds);
  }
  const long long room = static_cast<long long>(limit.rlim_cur) - inUse - static_cast<long long>(kMaxWorkers) -
                         iRequestFiles - kReservedDescriptors;
  return static_cast<int>(std::max(1LL, std::min<long long>(iMost, room)));
}

}  // namespace

// One client connection. The loop owns it while it waits for a request, reads one, writes an
// answer that was held back, or drops what a refused client still sends; a worker owns it while
// it parses a request and answers it.
struct PdmConnection {
  enum class Phase {
    Handshake,  // TLS: the handshake has not ended
    Waiting,    // for the first byte of a request
    Reading,    // a request's head or body
    Draining,   // refused: what still arrives is dropped until the client is through
    Parked,     // a whole request that waits for its session's turn with the workers
  };
  // What the loop does with it after its turn.
  enum class Fate { Stays, Closes, ToWorker };

  PdmConnection() = default;
  PdmConnection(const PdmConnection&) = delete;
  PdmConnection& operator=(const PdmConnection&) = delete;
  ~PdmConnection() {
    if (ssl) {
      (void)SSL_shutdown(ssl);  // a last word to a client that listens; none is waited for
      SSL_free(ssl);
      ERR_clear_error();
    }
    if (fd >= 0) ::close(fd);
  }

  int fd = -1;
  SSL* ssl = nullptr;
  int number = 0;          // 1 for the service's first connection, and so on
  unsigned int ip = 0;     // the client's address, host byte order
  int port = 0;            // the client's port
  std::string host;        // the client's address as text
  Phase phase = Phase::Waiting;
  Fate fate = Fate::Stays;
  bool wantsWrite = false;  // TLS has to write before it can go on reading
  Clock::time_point since;  // the connection's start, then its request's first byte or the end of its last answer
  Clock::time_point lastInput;

  PdmRequestFraming framing;
  PdmRequestBytes request;
  std::string next;            // bytes read past the request in hand: the beginning of the next one
  bool served = false;         // a request has been answered on it: it is kept alive
  bool sessionChecked = false;  // the request in hand has a session (stateful mode)
  bool cut = false;            // the request in hand was handed over before its end (over a limit)
  bool toldToGoOn = false;     // the request in hand was told "100 Continue"
  std::string parkedOn;        // the session it waits for (Phase::Parked)
  int keepAlive = 0;           // requests left on it, as the runtime counts them
  // What a worker is to do with it (Fate::ToWorker).
  int job = 0;
  std::string refusal;
  bool serverFault = false;

  // Bytes the loop writes: "100 Continue", or an answer held back (a refused login's).
  std::string out;
  size_t outSent = 0;
  bool heldAnswer = false;      // out is an answer: nothing more is read until it is out
  bool closeAfterAnswer = false;
  Clock::time_point outDue;     // not before this
  Clock::time_point lastOutput;

  Clock::time_point drainEnd;
  unsigned long long drained = 0;
};

// A connection on its way to a worker and back, with what the worker is to do and what it did.
struct PdmJob {
  enum Kind { Serve, CheckSession, Refuse };
  enum class Then {
    Next,    // the connection is kept alive: on to its next request
    Close,   // it ends
    Drain,   // it ends once what its client still sends is read
    ReadOn,  // the request has a session: the rest of it is read
    Park,    // its session has its most requests with the workers: it waits for one of them
  };
  std::unique_ptr<PdmConnection> connection;
  Then then = Then::Close;
  std::string session;  // the session whose turn it took with the workers (Serve), or waits for (Park)
  bool held = false;  // the answer waits in the connection's buffer for the loop
  unsigned long long requestBytes = 0;
};

// One of the threads that parse requests and write their answers, with a copy of the service's
// context of its own. Its context reads the request from the connection's buffer and writes to
// the connection (or, for an answer held back, to the connection's buffer).
struct PdmWorker {
  PdmServer::Impl* impl = nullptr;
  struct soap* soap = nullptr;
  PdmConnection* connection = nullptr;  // of the job in hand
  bool holdAnswer = false;              // the answer goes to the connection's buffer
  bool closed = false;                  // the runtime ended the connection
  bool droppingHeaderEnd = false;       // the end of a "100 Continue" that is not sent
  std::string session;                  // whose turn the request in hand took, or waits for
  bool parked = false;                  // the request in hand waits for its session's turn
  std::vector<std::unique_ptr<AttachmentSource>> sources;  // of the answer in hand
  std::vector<std::unique_ptr<UploadSink>> sinks;          // of the request in hand
  std::thread thread;

  PdmWorker() = default;
  PdmWorker(const PdmWorker&) = delete;
  PdmWorker& operator=(const PdmWorker&) = delete;
  ~PdmWorker();  // waits for its thread
  void Work();
  void Run(PdmJob& ioJob, int iKind);
  PdmJob::Then Serve(PdmConnection& ioConnection);
  bool RequestHasSession();
  bool TakeSessionTurn();
  void Refuse(const std::string& iWhy, bool iServerFault);
  void BeginMessage();
  void EndRequest();
};

struct PdmServer::Impl {
  mutable std::mutex mutex;
  std::condition_variable work;     // a job waits for a worker, or the service stops
  std::condition_variable stopped;  // the service stops (ends the scripted delays)
  bool stopping = false;
  PdmScript script;
  std::vector<PdmReceivedRequest> received;
  std::string tlsCertificateFile, tlsKeyFile;    // HTTPS when set
  std::unique_ptr<PdmStatefulService> stateful;  // the stateful mode, when set before Start
  int callTimeoutSec = kDefaultCallTimeoutSec;   // set before Start
  int headTimeoutSec = kDefaultHeadTimeoutSec;   // set before Start
  int pauseTimeoutSec = kDefaultPauseSec;        // set before Start
  int maxConnections = kDefaultMaxConnections;   // set before Start
  int connectionCap = kDefaultMaxConnections;    // by Start: maxConnections within the descriptors left
  PdmRequestBudget budget;                       // its limits set before Start
  std::map<std::string, int> sessionJobs;        // under the mutex: requests of a session with the workers
  unsigned long long maxMessageBytes = 0;        // read by Start
  int (*postHeader)(struct soap*, const char*, const char*) = nullptr;  // the runtime's writer of header lines
  int HeadSeconds() const { return std::min(headTimeoutSec, callTimeoutSec); }

  // The service's context: set up by Start, then only copied for the workers; its master
  // socket is the listening one.
  struct soap* listener = nullptr;
  int port = 0;
  int wakeFd = -1;  // the loop's wake-up: a worker handed a connection back, or the service stops
  std::thread loop;
  std::deque<PdmJob> ready;                       // under the mutex: for the workers
  std::deque<PdmJob> done;                        // under the mutex: back to the loop
  std::list<std::unique_ptr<PdmWorker>> workers;  // under the mutex
  size_t idleWorkers = 0;                         // under the mutex
  std::string uploadFolder;                       // under the mutex
  int uploads = 0;                                // under the mutex
  std::string spoolFolder;                        // set by Start
  std::atomic<int> openConnections{0};

  // The loop's own.
  std::list<std::unique_ptr<PdmConnection>> open;
  int live = 0;  // of open, those that stay
  int busy = 0;  // connections with the workers
  int accepted = 0;
  Clock::time_point acceptAgain;          // after the system refused one (no descriptors left)
  Clock::time_point nextRefusedLogin;     // the earliest time the next refused login is answered
  bool trimDue = false;
  Clock::time_point lastTrim;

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
  void Wake() {
    const uint64_t one = 1;
    if (wakeFd >= 0) (void)!::write(wakeFd, &one, sizeof one);
  }
  // Starts one more worker, under the mutex; false when none can be started.
  bool AddWorker();

  // The loop and its steps.
  void Loop();
  void AcceptClients();
  bool GiveWay();
  void Turn(PdmConnection& ioConnection, short iEvents);
  void TakeBack(PdmJob& ioJob);
  void Sweep();
  void Drop(PdmConnection& ioConnection);
  void HandTo(PdmConnection& ioConnection, int iJob, std::string iRefusal = std::string(), bool iServerFault = false);
  bool Feed(PdmConnection& ioConnection, const char* iBytes, size_t iLength);
  void ReadFrom(PdmConnection& ioConnection);
  bool WriteOut(PdmConnection& ioConnection);
  void DrainFrom(PdmConnection& ioConnection);
  void Handshake(PdmConnection& ioConnection);
  void StartDraining(PdmConnection& ioConnection);
  void NextRequest(PdmConnection& ioConnection);
  short Events(const PdmConnection& iConnection, Clock::time_point iNow) const;
  Clock::time_point Deadline(const PdmConnection& iConnection) const;
};

namespace {

PdmWorker& WorkerOf(struct soap* ipSoap) { return *static_cast<PdmWorker*>(ipSoap->user); }

// The bytes of the request in hand, from the connection's buffer.
size_t RequestRecv(struct soap* ipSoap, char* oBuffer, size_t iLength) {
  PdmConnection* connection = WorkerOf(ipSoap).connection;
  return connection ? connection->request.Read(oBuffer, iLength) : 0;
}

// Writes to the connection in hand, waiting for it at most the context's send time-out at a
// time (which the guard shortens to what is left of the call's time-out); an answer held back
// goes to the connection's buffer instead, which the loop writes later.
int ConnectionSend(struct soap* ipSoap, const char* iBytes, size_t iLength) {
  PdmWorker& worker = WorkerOf(ipSoap);
  PdmConnection* c = worker.connection;
  if (!c) return SOAP_EOF;
  if (worker.holdAnswer) {
    c->out.append(iBytes, iLength);
    return SOAP_OK;
  }
  while (iLength > 0) {
    ssize_t sent = -1;
    bool wantsRead = false;
    if (!c->ssl) {
      sent = ::send(c->fd, iBytes, iLength, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        ipSoap->errnum = errno;
        return SOAP_EOF;
      }
    } else {
      ERR_clear_error();
      const int n = SSL_write(c->ssl, iBytes, static_cast<int>(std::min<size_t>(iLength, INT_MAX)));
      if (n > 0) {
        sent = n;
      } else {
        const int error = SSL_get_error(c->ssl, n);
        wantsRead = error == SSL_ERROR_WANT_READ;
        if (!wantsRead && error != SSL_ERROR_WANT_WRITE) {
          ERR_clear_error();
          ipSoap->errnum = errno;
          return SOAP_EOF;
        }
      }
    }
    if (sent > 0) {
      iBytes += sent;
      iLength -= static_cast<size_t>(sent);
      continue;
    }
    pollfd fd = {c->fd, static_cast<short>(wantsRead ? POLLIN : POLLOUT), 0};
    const int n = ::poll(&fd, 1, PollMs(ipSoap->send_timeout));
    if (n == 0) {
      ipSoap->errnum = 0;  // the client took nothing for the whole wait
      return SOAP_EOF;
    }
    if (n < 0 && errno != EINTR) {
      ipSoap->errnum = errno;
      return SOAP_EOF;
    }
  }
  return SOAP_OK;
}

}  // namespace

PdmWorker::~PdmWorker() {
  if (thread.joinable()) thread.join();
  sources.clear();
  sinks.clear();
  if (soap) {
    soap->socket = SOAP_INVALID_SOCKET;
    soap->ssl = nullptr;
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
  }
}

// A message begins on a clean context: nothing of an earlier request stays in its buffer. The
// runtime keeps what it has read past the end of a message as the beginning of the next one, and
// a request that waits for its session's turn has been read only up to its header: were its
// bytes left there, the next request this worker parses would begin with them.
void PdmWorker::BeginMessage() {
  soap_begin(soap);
  soap->bufidx = 0;
  soap->buflen = 0;
  soap->ahead = 0;
  soap->error = SOAP_OK;
  soap->header = nullptr;
  closed = false;
  holdAnswer = false;
  droppingHeaderEnd = false;
  // The request is here whole: its parse, its answer and the answer's attachments share the
  // call's time-out.
  QKTSoapGuard::Begin(soap, impl->callTimeoutSec);
}

void PdmWorker::EndRequest() {
  QKTSoapGuard::End(soap);
  soap_clr_dime(soap);
  soap->omode = (soap->omode & ~SOAP_IO) | SOAP_IO_BUFFER;
  soap_destroy(soap);
  soap_end(soap);
  soap->header = nullptr;
  sources.clear();
  sinks.clear();
}

// The request of the connection, as the generated soap_serve serves one, except that a body
// that is no SOAP message gets a client fault: the runtime takes such a POST for content that a
// handler of its own would serve, and without one it closes the connection unanswered.
PdmJob::Then PdmWorker::Serve(PdmConnection& ioConnection) {
  BeginMessage();
  soap->keep_alive = ioConnection.keepAlive > 0 && soap->max_keep_alive > 0 ? ioConnection.keepAlive - 1 : ioConnection.keepAlive;
  if (!soap_begin_recv(soap) && !soap_envelope_begin_in(soap) && !soap_recv_header(soap) && !TakeSessionTurn()) {
    // Read again from its beginning when its turn comes.
    EndRequest();
    return PdmJob::Then::Park;
  }
  // Read once from here: what has been read of a request in a file goes back to the disk.
  ioConnection.request.GiveBackAsRead();
  if (soap->error || soap_body_begin_in(soap)) {
    if (soap->error == SOAP_POST) {
      soap->error = SOAP_OK;
      soap->version = 1;  // the service's SOAP 1.1, which no envelope has told
      soap_sender_fault(soap, "pdmserver: the request is no SOAP message", nullptr);
    }
    if (soap->error < SOAP_STOP) soap_send_fault(soap);  // and the connection ends
    else soap_closesock(soap);
  } else if (soap_serve_request(soap) && soap->error && soap->error < SOAP_STOP) {
    soap_send_fault(soap);
  }
  const bool keep = !closed && soap->keep_alive != 0;
  ioConnection.keepAlive = soap->keep_alive;
  EndRequest();
  return keep ? PdmJob::Then::Next : PdmJob::Then::Close;
}

// Takes a turn with the workers for the session the request's header names; false when the
// session has its most requests with them already. A request without a session takes none.
bool PdmWorker::TakeSessionTurn() {
  const char* id = soap->header ? soap->header->ns4__sessionID : nullptr;
  if (!id || !*id) return true;
  std::lock_guard<std::mutex> lock(impl->mutex);
  int& jobs = impl->sessionJobs[id];
  session = id;
  if (jobs >= kMaxJobsPerSession) {
    parked = true;
    return false;
  }
  ++jobs;
  return true;
}

// Whether the envelope of the request that has arrived so far names an open session.
bool PdmWorker::RequestHasSession() {
  BeginMessage();
  soap->keep_alive = 0;
  bool has = false;
  if (!soap_begin_recv(soap) && !soap_envelope_begin_in(soap) && !soap_recv_header(soap)) {
    const char* session = soap->header ? soap->header->ns4__sessionID : nullptr;
    has = session && *session && impl->stateful && impl->stateful->HasSession(session);
  }
  EndRequest();
  return has;
}

// A fault for a request that is not parsed; the connection ends with it.
void PdmWorker::Refuse(const std::string& iWhy, bool iServerFault) {
  BeginMessage();
  soap->keep_alive = 0;
  soap->version = 1;  // the service's SOAP 1.1
  if (iServerFault) soap_receiver_fault(soap, soap_strdup(soap, iWhy.c_str()), nullptr);
  else soap_sender_fault(soap, soap_strdup(soap, iWhy.c_str()), nullptr);
  soap_send_fault(soap);
  EndRequest();
}

void PdmWorker::Run(PdmJob& ioJob, int iKind) {
  PdmConnection& c = *ioJob.connection;
  connection = &c;
  soap->socket = c.fd;
  soap->ssl = c.ssl;
  // The client's address, as the runtime has it from a connection it accepted itself.
  soap->ip = c.ip;
  soap->port = c.port;
  std::snprintf(soap->host, sizeof soap->host, "%s", c.host.c_str());
  ioJob.requestBytes = c.request.Size();
  c.request.Rewind();
  switch (iKind) {
    case PdmJob::Serve:
      ioJob.then = Serve(c);
      ioJob.session = std::move(session);
      session.clear();
      if (parked) {
        parked = false;
        ioJob.held = false;
        break;
      }
      ioJob.held = holdAnswer && !c.out.empty();
      if (c.cut && ioJob.then == PdmJob::Then::Close) ioJob.then = PdmJob::Then::Drain;
      break;
    case PdmJob::CheckSession:
      if (RequestHasSession()) {
        ioJob.then = PdmJob::Then::ReadOn;
      } else {
        Refuse("pdmserver: a request without a session holds at most " + std::to_string(kWithoutSessionBytes) +
                   " bytes",
               false);
        ioJob.then = PdmJob::Then::Drain;
      }
      break;
    default:
      Refuse(c.refusal, c.serverFault);
      ioJob.then = PdmJob::Then::Drain;
      break;
  }
  if (ioJob.then != PdmJob::Then::ReadOn && ioJob.then != PdmJob::Then::Park) c.request.Clear();
  soap->socket = SOAP_INVALID_SOCKET;
  soap->ssl = nullptr;
  connection = nullptr;
}

void PdmWorker::Work() {
  HoldBackBrokenPipeSignal();
  for (;;) {
    PdmJob job;
    {
      std::unique_lock<std::mutex> lock(impl->mutex);
      impl->work.wait(lock, [this] { return impl->stopping || !impl->ready.empty(); });
      if (impl->stopping) return;  // Stop closes the connections that wait
      job = std::move(impl->ready.front());
      impl->ready.pop_front();
      --impl->idleWorkers;
    }
    Run(job, job.connection->job);
    {
      std::lock_guard<std::mutex> lock(impl->mutex);
      if (job.then != PdmJob::Then::Park && !job.session.empty()) {
        auto turns = impl->sessionJobs.find(job.session);
        if (turns != impl->sessionJobs.end() && --turns->second <= 0) impl->sessionJobs.erase(turns);
      }
      impl->done.push_back(std::move(job));
      ++impl->idleWorkers;
    }
    impl->Wake();
  }
}

bool PdmServer::Impl::AddWorker() {
  if (stopping || workers.size() >= kMaxWorkers) return false;
  auto worker = std::make_unique<PdmWorker>();
  worker->impl = this;
  worker->soap = soap_copy(listener);
  if (!worker->soap) return false;
  worker->soap->user = worker.get();
  worker->soap->socket = SOAP_INVALID_SOCKET;
  PdmWorker* started = worker.get();
  workers.push_back(std::move(worker));
  ++idleWorkers;
  started->thread = std::thread([started] { started->Work(); });
  return true;
}

// ---- the loop ----

void PdmServer::Impl::Drop(PdmConnection& ioConnection) {
  if (ioConnection.fate != PdmConnection::Fate::Stays) return;
  ioConnection.fate = PdmConnection::Fate::Closes;
  --live;
}

void PdmServer::Impl::HandTo(PdmConnection& ioConnection, int iJob, std::string iRefusal, bool iServerFault) {
  if (ioConnection.fate != PdmConnection::Fate::Stays) return;
  ioConnection.fate = PdmConnection::Fate::ToWorker;
  ioConnection.job = iJob;
  ioConnection.refusal = std::move(iRefusal);
  ioConnection.serverFault = iServerFault;
  --live;
}

// Takes bytes of the connection into the request in hand, and hands the request to a worker
// once it is whole (or must be refused, or its session looked at). True while the connection is
// to be read on.
bool PdmServer::Impl::Feed(PdmConnection& ioConnection, const char* iBytes, size_t iLength) {
  PdmConnection& c = ioConnection;
  while (iLength > 0) {
    if (!c.framing.Started()) {
      // Line ends between requests belong to neither.
      while (iLength > 0 && (*iBytes == '\r' || *iBytes == '\n')) {
        ++iBytes;
        --iLength;
      }
      if (iLength == 0) return true;
      c.phase = PdmConnection::Phase::Reading;
      c.since = Clock::now();
    }
    const size_t taken = c.framing.Take(iBytes, iLength);
    std::string why;
    if (!c.request.Append(iBytes, taken, &why)) {
      HandTo(c, PdmJob::Refuse, "pdmserver: the request cannot be taken: " + why, true);
      return false;
    }
    iBytes += taken;
    iLength -= taken;
    if (c.framing.GetStage() == PdmRequestFraming::Stage::Refused) {
      HandTo(c, PdmJob::Refuse, "pdmserver: the request cannot be read: " + c.framing.Why());
      return false;
    }
    if (stateful && !c.sessionChecked && c.request.Size() > kWithoutSessionBytes) {
      // Large requests are taken in a session only: its envelope is looked at first, whether the
      // rest is still to come or has come with the same bytes.
      c.next.assign(iBytes, iLength);
      HandTo(c, PdmJob::CheckSession);
      return false;
    }
    switch (c.framing.GetStage()) {
      case PdmRequestFraming::Stage::Refused:
        return false;  // handed over above
      case PdmRequestFraming::Stage::Whole:
        c.next.assign(iBytes, iLength);
        HandTo(c, PdmJob::Serve);
        return false;
      case PdmRequestFraming::Stage::Head:
        break;
      case PdmRequestFraming::Stage::Body:
        if (c.framing.ExpectsContinue() && !c.toldToGoOn) {
          c.out += "HTTP/1.1 100 Continue\r\n\r\n";
          c.outDue = Clock::now();
          c.lastOutput = c.outDue;
          c.toldToGoOn = true;
        }
        break;
    }
    if (!c.framing.HasAttachments() && maxMessageBytes > 0 && c.framing.BodyBytes() > maxMessageBytes) {
      // A SOAP message over its size limit: the worker's parse refuses it with the limit named.
      c.cut = true;
      HandTo(c, PdmJob::Serve);
      return false;
    }
  }
  return true;
}

void PdmServer::Impl::ReadFrom(PdmConnection& ioConnection) {
  PdmConnection& c = ioConnection;
  char buffer[kReadPiece];
  size_t read = 0;
  while (read < kReadPerTurn && c.fate == PdmConnection::Fate::Stays) {
    ssize_t n = -1;
    bool again = false;
    if (!c.ssl) {
      n = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
      again = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
    } else {
      ERR_clear_error();
      c.wantsWrite = false;
      const int got = SSL_read(c.ssl, buffer, static_cast<int>(sizeof buffer));
      if (got > 0) {
        n = got;
      } else {
        const int error = SSL_get_error(c.ssl, got);
        c.wantsWrite = error == SSL_ERROR_WANT_WRITE;
        again = error == SSL_ERROR_WANT_READ || c.wantsWrite;
        n = error == SSL_ERROR_ZERO_RETURN ? 0 : -1;
        ERR_clear_error();
      }
    }
    if (again) return;
    if (n <= 0) {
      // The client has closed its side or the connection broke: a request cut short goes
      // unanswered.
      Drop(c);
      return;
    }
    read += static_cast<size_t>(n);
    c.lastInput = Clock::now();
    if (!Feed(c, buffer, static_cast<size_t>(n))) return;
  }
}

// Writes what the loop has to write; false when the connection broke.
bool PdmServer::Impl::WriteOut(PdmConnection& ioConnection) {
  PdmConnection& c = ioConnection;
  while (c.outSent < c.out.size()) {
    const char* bytes = c.out.data() + c.outSent;
    const size_t length = c.out.size() - c.outSent;
    ssize_t sent = -1;
    if (!c.ssl) {
      sent = ::send(c.fd, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    } else {
      ERR_clear_error();
      const int n = SSL_write(c.ssl, bytes, static_cast<int>(std::min<size_t>(length, INT_MAX)));
      if (n > 0) sent = n;
      const int error = n > 0 ? SSL_ERROR_NONE : SSL_get_error(c.ssl, n);
      ERR_clear_error();
      if (error != SSL_ERROR_NONE && error != SSL_ERROR_WANT_WRITE && error != SSL_ERROR_WANT_READ) return false;
    }
    if (sent <= 0) return true;  // the rest when the connection takes it
    c.outSent += static_cast<size_t>(sent);
    c.lastOutput = Clock::now();
  }
  c.out.clear();
  c.outSent = 0;
  return true;
}

void PdmServer::Impl::DrainFrom(PdmConnection& ioConnection) {
  PdmConnection& c = ioConnection;
  char buffer[kReadPiece];
  for (size_t read = 0; read < kReadPerTurn;) {
    const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0 || (c.drained += static_cast<unsigned long long>(n)) > kMaxDrainBytes) {
      Drop(c);  // the client is through (or gone), or sends more than a client that reads its answer
      return;
    }
    read += static_cast<size_t>(n);
  }
}

void PdmServer::Impl::StartDraining(PdmConnection& ioConnection) {
  PdmConnection& c = ioConnection;
  c.phase = PdmConnection::Phase::Draining;
  c.drainEnd = Clock::now() + kDrainTime;
  c.drained = 0;
  // The answer is out: the client learns that nothing more comes, and what it still sends is
  // read and dropped, so that its system does not throw the answer away unread.
  if (c.ssl) {
    (void)SSL_shutdown(c.ssl);
    ERR_clear_error();
  }
  (void)::shutdown(c.fd, SHUT_WR);
}

void PdmServer::Impl::Handshake(PdmConnection& ioConnection) {
  PdmConnection& c = ioConnection;
  ERR_clear_error();
  c.wantsWrite = false;
  const int rc = SSL_do_handshake(c.ssl);
  if (rc == 1) {
    c.phase = PdmConnection::Phase::Waiting;
    ReadFrom(c);  // a request that came with the end of the handshake
    return;
  }
  const int error = SSL_get_error(c.ssl, rc);
  ERR_clear_error();
  if (error == SSL_ERROR_WANT_WRITE) c.wantsWrite = true;
  else if (error != SSL_ERROR_WANT_READ) Drop(c);  // a client that does not trust the certificate hangs up, say
}

// After an answer on a connection kept alive: the next request, which may have come already.
void PdmServer::Impl::NextRequest(PdmConnection& ioConnection) {
  PdmConnection& c = ioConnection;
  c.served = true;
  c.framing.Reset();
  c.request.Clear();
  c.sessionChecked = false;
  c.cut = false;
  c.toldToGoOn = false;
  c.phase = PdmConnection::Phase::Waiting;
  c.since = Clock::now();
  std::string next;
  next.swap(c.next);
  if (Feed(c, next.data(), next.size())) ReadFrom(c);
}

short PdmServer::Impl::Events(const PdmConnection& iConnection, Clock::time_point iNow) const {
  const PdmConnection& c = iConnection;
  switch (c.phase) {
    case PdmConnection::Phase::Handshake:
      return c.wantsWrite ? POLLOUT : POLLIN;
    case PdmConnection::Phase::Draining:
      return POLLIN;
    case PdmConnection::Phase::Parked:
      return 0;  // nothing more is read before it is answered; a broken connection shows all the same
    default:
      break;
  }
  const short write = !c.out.empty() && iNow >= c.outDue ? POLLOUT : 0;
  if (c.heldAnswer) return write;
  return static_cast<short>(POLLIN | write | (c.wantsWrite ? POLLOUT : 0));
}

Clock::time_point PdmServer::Impl::Deadline(const PdmConnection& iConnection) const {
  const PdmConnection& c = iConnection;
  // What the loop writes must go out: a client that takes nothing of it for the send's wait is
  // dropped.
  Clock::time_point end = Clock::time_point::max();
  if (!c.out.empty()) end = std::max(c.lastOutput, c.outDue) + std::chrono::seconds(kSendWaitSec);
  if (c.heldAnswer) return end;
  const auto head = std::chrono::seconds(HeadSeconds());
  switch (c.phase) {
    case PdmConnection::Phase::Handshake:
      return std::min(end, c.since + head);
    case PdmConnection::Phase::Waiting:
      return std::min(end, c.since + (c.served ? std::chrono::seconds(kIdleSec) : head));
    case PdmConnection::Phase::Reading:
      if (c.framing.GetStage() == PdmRequestFraming::Stage::Head) return std::min(end, c.since + head);
      return std::min(end, c.lastInput + std::chrono::seconds(pauseTimeoutSec));
    case PdmConnection::Phase::Draining:
      return c.drainEnd;
    case PdmConnection::Phase::Parked:
      return end;
  }
  return end;
}

void PdmServer::Impl::Turn(PdmConnection& ioConnection, short iEvents) {
  PdmConnection& c = ioConnection;
  if (c.fate != PdmConnection::Fate::Stays) return;
  if (iEvents & POLLNVAL) {
    Drop(c);
    return;
  }
  const bool readable = (iEvents & (POLLIN | POLLHUP | POLLERR)) != 0;
  const bool writable = (iEvents & (POLLOUT | POLLERR)) != 0;
  switch (c.phase) {
    case PdmConnection::Phase::Handshake:
      if (readable || writable) Handshake(c);
      break;
    case PdmConnection::Phase::Draining:
      if (readable) DrainFrom(c);
      break;
    case PdmConnection::Phase::Parked:
      if (iEvents & (POLLHUP | POLLERR)) Drop(c);
      break;
    default:
      if (writable && !c.out.empty() && Clock::now() >= c.outDue) {
        if (!WriteOut(c)) {
          Drop(c);
          return;
        }
        if (c.out.empty() && c.heldAnswer) {
          c.heldAnswer = false;
          if (c.closeAfterAnswer) {
            Drop(c);
            return;
          }
          NextRequest(c);
          return;
        }
      }
      if (!c.heldAnswer && (readable || (c.wantsWrite && writable))) ReadFrom(c);
      break;
  }
}

void PdmServer::Impl::TakeBack(PdmJob& ioJob) {
  --busy;
  std::unique_ptr<PdmConnection> owned = std::move(ioJob.connection);
  PdmConnection& c = *owned;
  c.fate = PdmConnection::Fate::Stays;
  ++live;
  if (ioJob.requestBytes > PdmRequestBytes::kInMemoryBytes) trimDue = true;
  const auto now = Clock::now();
  open.push_back(std::move(owned));
  if (ioJob.then != PdmJob::Then::Park && !ioJob.session.empty()) {
    // Its session's turn is free: the first of its requests that wait takes it.
    for (const auto& waiting : open)
      if (waiting.get() != &c && waiting->phase == PdmConnection::Phase::Parked &&
          waiting->fate == PdmConnection::Fate::Stays && waiting->parkedOn == ioJob.session) {
        waiting->phase = PdmConnection::Phase::Reading;
        waiting->parkedOn.clear();
        HandTo(*waiting, PdmJob::Serve);
        break;
      }
  }
  switch (ioJob.then) {
    case PdmJob::Then::Park: {
      bool turnFree = false;
      {
        // Its session's requests may all have come back meanwhile, with none of them to wake it.
        std::lock_guard<std::mutex> lock(mutex);
        auto turns = sessionJobs.find(ioJob.session);
        turnFree = turns == sessionJobs.end() || turns->second < kMaxJobsPerSession;
      }
      if (turnFree) {
        HandTo(c, PdmJob::Serve);
        return;
      }
      c.phase = PdmConnection::Phase::Parked;
      c.parkedOn = std::move(ioJob.session);
      return;
    }
    case PdmJob::Then::ReadOn: {
      c.sessionChecked = true;
      if (c.framing.GetStage() == PdmRequestFraming::Stage::Whole) {
        HandTo(c, PdmJob::Serve);  // it had arrived whole; what came after it waits in next
        return;
      }
      std::string next;
      next.swap(c.next);
      if (Feed(c, next.data(), next.size())) ReadFrom(c);
      return;
    }
    case PdmJob::Then::Drain:
      StartDraining(c);
      return;
    case PdmJob::Then::Close:
    case PdmJob::Then::Next:
      break;
  }
  if (ioJob.held) {
    // A refused login: its answer waits for its turn, and nothing more is read meanwhile.
    c.heldAnswer = true;
    c.closeAfterAnswer = ioJob.then == PdmJob::Then::Close;
    c.outSent = 0;
    c.outDue = std::max(now + kRefusedLoginHold, nextRefusedLogin);
    nextRefusedLogin = c.outDue + std::chrono::microseconds(1000000 / kRefusedLoginAnswersPerSec);
    c.lastOutput = c.outDue;
    c.phase = PdmConnection::Phase::Waiting;
    return;
  }
  if (ioJob.then == PdmJob::Then::Close) Drop(c);
  else NextRequest(c);
}

// The connections that close go, those for the workers go to them.
void PdmServer::Impl::Sweep() {
  for (auto it = open.begin(); it != open.end();) {
    PdmConnection& c = **it;
    if (c.fate == PdmConnection::Fate::Stays) {
      ++it;
      continue;
    }
    if (c.fate == PdmConnection::Fate::ToWorker && c.outSent > 0) {
      // A "100 Continue" half out: the answer cannot follow it. (The connection closes.)
    } else if (c.fate == PdmConnection::Fate::ToWorker) {
      // A "100 Continue" that did not go out before the request was whole is not sent: the
      // worker writes the answer, nothing before it.
      c.out.clear();
      PdmJob job;
      job.connection = std::move(*it);
      ++busy;
      {
        std::lock_guard<std::mutex> lock(mutex);
        ready.push_back(std::move(job));
        if (ready.size() > idleWorkers) (void)AddWorker();  // without one, the request waits for a worker
      }
      work.notify_one();
    }
    it = open.erase(it);
  }
}

// With every connection taken and a client waiting: the idlest connection closes for it. Those
// that only drop what a refused client sends go first, then those that have not shown a session:
// new connections, requests whose head or body arrives (a large one's session is looked at once
// it has grown past the size of one without); then refused logins that wait for their answers,
// then connections kept alive between requests, then requests of a session. Among equals, the
// one that has waited longest. False when none can give way (all are with the workers).
bool PdmServer::Impl::GiveWay() {
  PdmConnection* chosen = nullptr;
  int chosenRank = 0;
  Clock::time_point chosenSince;
  for (const auto& owned : open) {
    PdmConnection& c = *owned;
    if (c.fate != PdmConnection::Fate::Stays) continue;
    int rank = 1;
    Clock::time_point since = c.since;
    const bool body = c.phase == PdmConnection::Phase::Reading && c.framing.GetStage() != PdmRequestFraming::Stage::Head;
    if (c.phase == PdmConnection::Phase::Draining) rank = 0;
    else if (c.heldAnswer) rank = 2;
    else if (c.phase == PdmConnection::Phase::Waiting && c.served) rank = 3;
    else if (c.phase == PdmConnection::Phase::Parked || (body && c.sessionChecked)) rank = 4;
    if (body) since = c.lastInput;
    if (!chosen || rank < chosenRank || (rank == chosenRank && since < chosenSince)) {
      chosen = &c;
      chosenRank = rank;
      chosenSince = since;
    }
  }
  if (!chosen) return false;
  Drop(*chosen);
  return true;
}

void PdmServer::Impl::AcceptClients() {
  const auto now = Clock::now();
  if (now < acceptAgain) return;
  for (;;) {
    if (live + busy >= connectionCap && live == 0) return;  // none can give way
    sockaddr_in address{};
    socklen_t length = sizeof address;
    const int fd = ::accept4(listener->master, reinterpret_cast<sockaddr*>(&address), &length,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if ((errno == EMFILE || errno == ENFILE) && GiveWay()) {
        // The process's descriptors went elsewhere: a connection makes room, and the client is
        // taken at once.
        Sweep();
        continue;
      }
      // No client waits, or no room can be made: the next try a little later.
      if (errno != EAGAIN && errno != EWOULDBLOCK) acceptAgain = now + std::chrono::milliseconds(50);
      return;
    }
    if (live + busy >= connectionCap) (void)GiveWay();
    const int on = 1;
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // an answer goes out whole at once
    auto c = std::make_unique<PdmConnection>();
    c->fd = fd;
    c->number = ++accepted;
    c->ip = ntohl(address.sin_addr.s_addr);
    c->port = ntohs(address.sin_port);
    char text[INET_ADDRSTRLEN] = "";
    (void)::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    c->host = text;
    c->since = now;
    c->lastInput = now;
    c->keepAlive = listener->max_keep_alive + 1;
    c->request.SpoolIn(spoolFolder, &budget);
    if (listener->ctx) {
      c->ssl = SSL_new(listener->ctx);
      if (!c->ssl || SSL_set_fd(c->ssl, fd) != 1) {
        ERR_clear_error();
        continue;  // c closes
      }
      SSL_set_accept_state(c->ssl);
      SSL_set_mode(c->ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
      c->phase = PdmConnection::Phase::Handshake;
    }
    ++live;
    open.push_back(std::move(c));
  }
}

void PdmServer::Impl::Loop() {
  HoldBackBrokenPipeSignal();
  std::vector<pollfd> fds;
  std::vector<PdmConnection*> polled;
  for (;;) {
    std::deque<PdmJob> returned;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (stopping) break;
      returned.swap(done);
    }
    for (PdmJob& job : returned) TakeBack(job);
    Sweep();
    auto now = Clock::now();
    if (trimDue && now - lastTrim >= kTrimEvery) {
      (void)malloc_trim(0);
      lastTrim = now;
      trimDue = false;
    }
    openConnections = live + busy;

    fds.clear();
    polled.clear();
    fds.push_back({wakeFd, POLLIN, 0});
    const bool accepting = now >= acceptAgain && (live + busy < connectionCap || live > 0);
    fds.push_back({accepting ? listener->master : -1, POLLIN, 0});
    Clock::time_point wakeAt = now + std::chrono::seconds(1);
    if (trimDue) wakeAt = std::min(wakeAt, lastTrim + kTrimEvery);
    if (!accepting && now < acceptAgain) wakeAt = std::min(wakeAt, acceptAgain);
    for (const auto& c : open) {
      fds.push_back({c->fd, Events(*c, now), 0});
      polled.push_back(c.get());
      wakeAt = std::min(wakeAt, Deadline(*c));
      if (!c->out.empty() && c->outDue > now) wakeAt = std::min(wakeAt, c->outDue);
    }
    const long long waitMs = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - now).count();
    const int n = ::poll(fds.data(), fds.size(), static_cast<int>(std::max(0LL, std::min(waitMs, 1000LL))));
    if (n < 0 && errno != EINTR) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (n > 0 && (fds[0].revents & POLLIN)) {
      uint64_t count = 0;
      (void)!::read(wakeFd, &count, sizeof count);
    }
    for (size_t i = 0; i < polled.size(); ++i) Turn(*polled[i], n > 0 ? fds[i + 2].revents : 0);
    now = Clock::now();
    for (const auto& c : open)
      if (c->fate == PdmConnection::Fate::Stays && now >= Deadline(*c)) Drop(*c);  // too slow, or idle
    if (n > 0 && (fds[1].revents & POLLIN)) AcceptClients();
    Sweep();
  }
  open.clear();
  live = 0;
}

int PdmServer::Impl::Answer(PdmWorker& ioWorker, const char* iOperation, std::initializer_list<PartText> iParts,
                            const ns5__Data* iData, char** oReturn) {
  struct soap* soap = ioWorker.soap;
  PdmReceivedRequest request;
  request.operation = iOperation;
  request.connection = ioWorker.connection ? ioWorker.connection->number : 0;
  request.peer = soap->host;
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
    // A login that opened no session was refused: its answer goes out late, from the loop.
    if (request.operation == "login" && !rule.sessionId) ioWorker.holdAnswer = true;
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
    if (stopped.wait_for(lock, std::chrono::milliseconds(rule.delayMs), [this] { return stopping; }))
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
