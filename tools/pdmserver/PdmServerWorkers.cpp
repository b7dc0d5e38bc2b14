// The workers of the loopback PDM service: each parses a request that the loop read whole,
// answers it from the script or the stateful PDM, and writes the answer to the connection.
#include <poll.h>
#include <sys/socket.h>

#include <openssl/err.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "PdmServerImpl.h"
#include "PdmServerTls.h"
#include "QKTSoapGuard.h"

namespace pdmserver {

namespace {

std::optional<std::string> Text(const char* iText) {
  return iText ? std::optional<std::string>(iText) : std::nullopt;
}

// A wait of the context (seconds, or microseconds when negative) in milliseconds for poll.
int PollMs(int iWait) {
  if (iWait > 0) return iWait > INT_MAX / 1000 ? INT_MAX : iWait * 1000;
  if (iWait < 0) return std::max(1, -iWait / 1000);
  return -1;
}

}  // namespace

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
  // A request whose header cannot be read takes the turns of a request without a session.
  if (soap->error && impl->stateful && turns.empty() && !parked && !turnsWhenParsed &&
      !TakeTurns({std::string("address ") + soap->host, kWithoutSessionTurn})) {
    EndRequest();
    return PdmJob::Then::Park;
  }
  // A request without a session that was not taken up to its turns (it is no SOAP message, or
  // names no operation) takes the turns of its address before its fault is written.
  const auto faultTurns = [this] {
    if (!turnsWhenParsed) return true;
    turnsWhenParsed = false;
    parkKey = std::string("address ") + soap->host;
    return TakeTurns({parkKey, kWithoutSessionTurn});
  };
  // Read once from here: what has been read of a request in a file goes back to the disk (one
  // that takes its turns once parsed is held in memory, and read again when it waits for them).
  if (!turnsWhenParsed) ioConnection.request.GiveBackAsRead();
  if (soap->error || soap_body_begin_in(soap)) {
    if (!faultTurns()) {
      EndRequest();
      return PdmJob::Then::Park;
    }
    if (soap->error == SOAP_POST) {
      soap->error = SOAP_OK;
      soap->version = 1;  // the service's SOAP 1.1, which no envelope has told
      soap_sender_fault(soap, "pdmserver: the request is no SOAP message", nullptr);
    }
    if (soap->error < SOAP_STOP) soap_send_fault(soap);  // and the connection ends
    else soap_closesock(soap);
  } else if (!TakeTurnsOfItsKind()) {
    EndRequest();
    return PdmJob::Then::Park;
  } else if (soap_serve_request(soap) && parked) {
    // A request without a session that waits for its turns: nothing of it has been answered.
    EndRequest();
    return PdmJob::Then::Park;
  } else if (soap->error && soap->error < SOAP_STOP) {
    if (!faultTurns()) {
      EndRequest();
      return PdmJob::Then::Park;
    }
    soap_send_fault(soap);
  }
  turnsWhenParsed = false;
  nameTurnWhenParsed = false;
  const bool keep = !closed && soap->keep_alive != 0;
  ioConnection.keepAlive = soap->keep_alive;
  EndRequest();
  return keep ? PdmJob::Then::Next : PdmJob::Then::Close;
}

// The time each name's logins (or each address's other requests without a session) last took
// their turns, for the choice among the requests that wait; what is older than a few seconds is
// forgotten (it counts as never), and so, past kMostTurnsKept keys, is all but the last second.
void PdmServer::Impl::NoteTurnOf(const std::string& iKey) {
  const auto now = Clock::now();
  lastTurns[iKey] = now;
  const bool full = lastTurns.size() > kMostTurnsKept;
  if (now - lastTurnsTidied < (full ? Clock::duration(std::chrono::milliseconds(100)) : Clock::duration(kTurnMemory))) return;
  lastTurnsTidied = now;
  const Clock::duration memory = full ? Clock::duration(std::chrono::seconds(1)) : Clock::duration(kTurnMemory);
  for (auto it = lastTurns.begin(); it != lastTurns.end();) it = now - it->second > memory ? lastTurns.erase(it) : std::next(it);
  // New names and addresses past counting: all count as never.
  if (lastTurns.size() > kMostTurnsKept) lastTurns.clear();
}

int MostJobsOf(const std::string& iTurn) {
  if (iTurn == kWithoutSessionTurn) return kMaxJobsWithoutSession;
  if (iTurn.rfind("address ", 0) == 0) return kMaxJobsPerAddress;
  if (iTurn.rfind("login ", 0) == 0) return kMaxLoginsPerName;
  return kMaxJobsPerUser;
}

// Takes the turns with the workers of the request in hand, all or none; false, with the turn it
// waits for, when one of them has its most requests with the workers already.
bool PdmWorker::TakeTurns(const std::vector<std::string>& iTurns) {
  std::lock_guard<std::mutex> lock(impl->mutex);
  // The turn the loop kept for the request when it let it go on is its own already.
  std::string* kept = connection && !connection->keptTurn.empty() ? &connection->keptTurn : nullptr;
  for (const std::string& turn : iTurns) {
    if (kept && turn == *kept) continue;
    auto jobs = impl->sessionJobs.find(turn);
    if (jobs != impl->sessionJobs.end() && jobs->second >= MostJobsOf(turn)) {
      parkOn = turn;
      parked = true;
      return false;
    }
  }
  for (const std::string& turn : iTurns) {
    if (kept && turn == *kept) kept->clear();
    else ++impl->sessionJobs[turn];
    turns.push_back(turn);
  }
  if (!parkKey.empty()) impl->NoteTurnOf(parkKey);
  return true;
}

// Takes a turn with the workers for the user whose session the request's header names, all the
// user's sessions together; in the scripted mode, whose sessions have no users, the session's.
// A request of the stateful mode without an open session takes its turns once it is parsed
// (TakeTurnsWithoutSession), when it is known whose login it is; one too large to be held in
// memory (a session that ended while it arrived) takes those of its address and of all such
// requests together at once. False when one of them is used up.
bool PdmWorker::TakeSessionTurn() {
  const char* id = soap->header ? soap->header->ns4__sessionID : nullptr;
  ofSession = id && *id;
  if (!impl->stateful) return !ofSession || TakeTurns({std::string("session ") + id});
  const std::string user = ofSession ? impl->stateful->UserOf(id) : std::string();
  if (!user.empty()) return TakeTurns({"user " + user});
  if (connection && connection->request.Size() <= kWithoutSessionBytes) {
    turnsWhenParsed = true;
    return true;
  }
  parkKey = std::string("address ") + soap->host;
  return TakeTurns({parkKey, kWithoutSessionTurn});
}

// The turns of a parsed request without an open session: a login takes the turn of its user
// name first (all the names the users file does not hold are one name here, as they are to the
// throttle), then those of its address and of all such requests together; another request
// those two. False when one of them is used up: the request waits for it, read again from its
// beginning when its turn comes, and among the requests that wait for a turn, those of the name
// (or address) that had one least lately go first, so that one user's logins never queue
// behind another's.
bool PdmWorker::TakeTurnsWithoutSession(const std::string& iOperation, const std::string& iUser,
                                        const std::string& iPassword) {
  if (!turnsWhenParsed && !nameTurnWhenParsed) return true;
  // A login with a password found wrong for the name lately is refused at once, unchecked: it
  // costs no more than its parse and waits for no turn, and a flood of them from the user's own
  // address leaves the user's own logins their turns.
  if (iOperation == "login" && impl->stateful->LoginKnownWrong(iUser, iPassword)) {
    turnsWhenParsed = nameTurnWhenParsed = false;
    return true;
  }
  const std::string nameTurn = impl->stateful->KnowsUser(iUser) ? "login " + iUser : kUnknownNamesLoginTurn;
  if (nameTurnWhenParsed) {
    // A large login, which took the turns of its address before its parse.
    nameTurnWhenParsed = false;
    parkKey = nameTurn;
    return iOperation != "login" || TakeTurns({nameTurn});
  }
  turnsWhenParsed = false;
  std::vector<std::string> wanted;
  const std::string address = std::string("address ") + soap->host;
  if (iOperation == "login") wanted.push_back(nameTurn);
  parkKey = wanted.empty() ? address : wanted.front();
  wanted.push_back(address);
  wanted.push_back(kWithoutSessionTurn);
  return TakeTurns(wanted);
}

// A request without an open session whose turns wait for its parse: only a login as small as a
// login is (its name read first) waits so. Another request takes the turns of its address now,
// its operation told by the body's first element, before anything of its body is parsed: a
// flood of large requests without a session costs the workers no parse beyond its turns.
bool PdmWorker::TakeTurnsOfItsKind() {
  if (!turnsWhenParsed) return true;
  const bool login = soap_peek_element(soap) == SOAP_OK && !soap_match_tag(soap, soap->tag, "ns1:login");
  if (login && connection && connection->request.Size() <= kLoginParsedBeforeTurnsBytes) return true;
  turnsWhenParsed = false;
  nameTurnWhenParsed = login;
  parkKey = std::string("address ") + soap->host;
  return TakeTurns({parkKey, kWithoutSessionTurn});
}

// Whether the envelope of the request that has arrived so far names an open session; what the
// request holds of the budget is then its user's.
bool PdmWorker::RequestHasSession() {
  BeginMessage();
  soap->keep_alive = 0;
  std::string user;
  if (!soap_begin_recv(soap) && !soap_envelope_begin_in(soap) && !soap_recv_header(soap)) {
    const char* session = soap->header ? soap->header->ns4__sessionID : nullptr;
    if (session && *session && impl->stateful) user = impl->stateful->UserOf(session);
  }
  EndRequest();
  if (user.empty()) return false;
  connection->request.OwnedBy("user " + user);
  return true;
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
      ioJob.turns = std::move(turns);
      turns.clear();
      ioJob.parkOn = std::move(parkOn);
      parkOn.clear();
      ioJob.parkKey = std::move(parkKey);
      parkKey.clear();
      turnsWhenParsed = false;
      nameTurnWhenParsed = false;
      ioJob.ofSession = ofSession;
      ofSession = false;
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
  // A turn kept for it that it did not take is given back with its own.
  if (!c.keptTurn.empty()) {
    ioJob.turns.push_back(std::move(c.keptTurn));
    c.keptTurn.clear();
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
      for (const std::string& turn : job.turns) {
        auto jobs = impl->sessionJobs.find(turn);
        if (jobs != impl->sessionJobs.end() && --jobs->second <= 0) impl->sessionJobs.erase(jobs);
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

int PdmServer::Impl::Answer(PdmWorker& ioWorker, const char* iOperation, std::initializer_list<PartText> iParts,
                            const ns5__Data* iData, char** oReturn) {
  struct soap* soap = ioWorker.soap;
  if (stateful) {
    // A request without an open session takes its turns now, its user name known.
    const char* user = nullptr;
    const char* password = nullptr;
    for (const PartText& part : iParts) {
      if (std::string(part.name) == "user") user = part.value;
      if (std::string(part.name) == "password") password = part.value;
    }
    if (!ioWorker.TakeTurnsWithoutSession(iOperation, user ? user : "", password ? password : ""))
      return SOAP_STOP;  // it waits (Serve)
  }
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
    if (keepReceived) received.push_back(std::move(request));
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

