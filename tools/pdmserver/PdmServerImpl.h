// The loopback PDM service's parts and what they share: one thread, the loop, holds the
// connections and reads requests whole (PdmServerLoop.cpp); worker threads parse them and write
// the answers (PdmServerWorkers.cpp), with the attachments of both ways (PdmServerAttachments.h);
// PdmServer.cpp starts and stops it all.
#ifndef PdmServerImpl_h
#define PdmServerImpl_h

#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PdmRequestFraming.h"
#include "PdmServer.h"
#include "PdmServerAttachments.h"
#include "soapH.h"

namespace pdmserver {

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
// than this a second all together, as long as none waits longer than kRefusedLoginMostWait. While
// one waits, it holds no worker, only its connection, and that gives way before any other: a
// flood of wrong logins over any number of connections costs the service a few refusals a
// second, the other clients' requests go on as in a quiet service, and a user's typo is answered
// within the most wait however long the flood went on. A login that opens a session is answered
// at once.
constexpr auto kRefusedLoginHold = std::chrono::milliseconds(100);
constexpr int kRefusedLoginAnswersPerSec = 200;
constexpr auto kRefusedLoginMostWait = std::chrono::seconds(1);
// Workers that parse and answer requests side by side; one more starts while requests wait
// for a worker.
constexpr size_t kMaxWorkers = 64;
// The requests of one user, all its sessions together, that the workers serve at once: a worker
// writes its answer and waits for a client that takes it slowly, or not at all. Further requests
// of the user wait, whole and unread, until one of these is through; the workers stay free for
// the other users, however many sessions one user opens.
constexpr int kMaxJobsPerUser = 8;
// Requests without an open session (logins among them) take turns as well, beside the users':
// the logins of one user name (from wherever they come) first, then those of one address and
// those of all addresses together each have so many with the workers at once; the others wait,
// whole and unread, as a user's do. No address, however many connections it opens, and no set
// of addresses takes the workers from the users, and a name's logins (each a costly hash) take
// few. A login (of at most kLoginParsedBeforeTurnsBytes) takes its turns once it is parsed, when
// it is known whose login it is; among the requests that wait for a turn, the one of the name (a
// login's) or of the address (another request's) that had a turn least lately goes first, and
// the turn is kept for it while it is parsed again: one user's logins never queue behind another
// user's, however many the other sends.
constexpr int kMaxJobsPerAddress = 1;
constexpr int kMaxJobsWithoutSession = 4;
constexpr int kMaxLoginsPerName = 2;
constexpr size_t kLoginParsedBeforeTurnsBytes = 8 * 1024;
// The keys of the turns: "user NAME", "session ID" (the scripted mode), "address A" and
// kWithoutSessionTurn (requests without an open session), "login NAME" (their logins) and
// kUnknownNamesLoginTurn (the logins of all names the users file does not hold).
constexpr const char* kWithoutSessionTurn = "without a session";
constexpr const char* kUnknownNamesLoginTurn = "login of a name no user has";
// How long the time a name's (or an address's) requests last took a turn is kept for the choice
// among those that wait.
constexpr auto kTurnMemory = std::chrono::seconds(10);
constexpr size_t kMostTurnsKept = 4096;
// The requests a key's turns let the workers serve at once.
int MostJobsOf(const std::string& iTurn);
// Connections held open at once, unless configured; past them, the idlest gives way to a new
// client.
constexpr int kDefaultMaxConnections = 1024;
// The connections whose whole requests wait for their turn are polled (to let go those whose
// clients have gone) this often, not at every turn of the loop: a flood of waiting requests
// costs the loop little.
constexpr auto kParkedPollEvery = std::chrono::milliseconds(100);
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
// One request's parse, answer and attachments end within this, unless configured.
constexpr int kDefaultCallTimeoutSec = 600;
// A connection whose request head (the HTTP request line and header lines) has not arrived
// within this is closed, unless configured.
constexpr int kDefaultHeadTimeoutSec = 5;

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
  bool servedSession = false;  // a request of a session has been answered on it
  bool sessionChecked = false;  // the request in hand has a session (stateful mode)
  bool cut = false;            // the request in hand was handed over before its end (over a limit)
  bool toldToGoOn = false;     // the request in hand was told "100 Continue"
  std::string parkedOn;        // the turn it waits for (Phase::Parked)
  std::string parkedFor;       // ... for whom: its login's name turn, or its address (without a session)
  std::string keptTurn;        // the turn it waited for, kept for it when it was let go on (TakeTurns)
  Clock::time_point parkedSince;  // ... since when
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
  std::vector<std::string> turns;  // the turns it took with the workers (Serve), given back when it is done
  std::string parkOn;              // the turn it waits for (Park)
  std::string parkKey;             // ... for whom (PdmConnection::parkedFor)
  bool ofSession = false;          // its request named a session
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
  std::vector<std::string> turns;       // the turns the request in hand took
  std::string parkOn;                   // ... or the one it waits for
  std::string parkKey;                  // ... for whom (PdmConnection::parkedFor)
  bool ofSession = false;               // the request in hand named a session
  bool turnsWhenParsed = false;         // it has no open session: it takes its turns once parsed
  bool nameTurnWhenParsed = false;      // ... a large login: its name's turn once parsed
  bool parked = false;                  // the request in hand waits for a turn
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
  bool TakeTurns(const std::vector<std::string>& iTurns);
  bool TakeTurnsWithoutSession(const std::string& iOperation, const std::string& iUser, const std::string& iPassword);
  bool TakeTurnsOfItsKind();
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
  std::vector<PdmReceivedRequest> received;      // under the mutex, while keepReceived
  bool keepReceived = true;                      // under the mutex
  std::string tlsCertificateFile, tlsKeyFile;    // HTTPS when set
  std::unique_ptr<PdmStatefulService> stateful;  // the stateful mode, when set before Start
  int callTimeoutSec = kDefaultCallTimeoutSec;   // set before Start
  int headTimeoutSec = kDefaultHeadTimeoutSec;   // set before Start
  int pauseTimeoutSec = kDefaultPauseSec;        // set before Start
  int maxConnections = kDefaultMaxConnections;   // set before Start
  int connectionCap = kDefaultMaxConnections;    // by Start: maxConnections within the descriptors left
  PdmRequestBudget budget;                       // its limits set before Start
  std::map<std::string, int> sessionJobs;        // under the mutex: requests with the workers, by turn (TakeTurns)
  std::map<std::string, Clock::time_point> lastTurns;  // under the mutex: when each parkedFor last took its turns
  Clock::time_point lastTurnsTidied;                   // under the mutex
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
  Clock::time_point nextParkedPoll;       // when the connections whose requests wait for a turn are polled next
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
  // Where an upload's attachment is written as it arrives: the upload folder (empty: none).
  std::string AttachmentFolder() {
    std::lock_guard<std::mutex> lock(mutex);
    return uploadFolder;
  }
  // Starts one more worker, under the mutex; false when none can be started.
  bool AddWorker();
  // Under the mutex: the requests of iKey (PdmConnection::parkedFor) took their turns now.
  void NoteTurnOf(const std::string& iKey);

  // The loop and its steps.
  void Loop();
  void AcceptClients();
  PdmConnection* Idlest(int iRead);
  size_t DropGoneParked();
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

// The worker whose context this is.
PdmWorker& WorkerOf(struct soap* ipSoap);
// The runtime's hooks of the workers' contexts: the request comes from the connection's buffer,
// the answer goes to the connection.
size_t RequestRecv(struct soap* ipSoap, char* oBuffer, size_t iLength);
int ConnectionSend(struct soap* ipSoap, const char* iBytes, size_t iLength);
// The connections the service may hold at once (PdmServerLoop.cpp).
int ConnectionRoom(int iMost, int iRequestFiles);

}  // namespace pdmserver

#endif
