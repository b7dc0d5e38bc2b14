// The loop of the loopback PDM service: one thread that accepts the connections, reads each
// request whole, hands it to a worker and takes the connection back, writes what is held back
// and drops the connections that are too slow, idle, or give way to new clients.
#include <arpa/inet.h>
#include <dirent.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "PdmServerImpl.h"
#include "PdmServerTls.h"

namespace pdmserver {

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

// ---- the loop ----

// What poll tells of a connection whose client has gone (or half-closed: it sends nothing more).
constexpr short kClientGone = POLLRDHUP | POLLHUP | POLLERR | POLLNVAL;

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
    PdmBodySpans body;
    const size_t taken = c.framing.Take(iBytes, iLength, &body);
    if (c.framing.IsDime() && !c.request.StreamsAttachment() && (!stateful || c.sessionChecked))
      c.request.StreamAttachmentInto(AttachmentFolder());
    std::string why;
    if (!c.request.Append(iBytes, taken, &why, c.framing.IsDime() ? &body : nullptr)) {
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
      // Nothing more is read before it is answered; a client that closes its side or breaks the
      // connection has gone.
      return POLLRDHUP;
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
      // A request waits for its session's turn within the time-out of one request.
      return std::min(end, c.parkedSince + std::chrono::seconds(callTimeoutSec));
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
      if (iEvents & (POLLHUP | POLLERR | POLLRDHUP)) Drop(c);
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
  for (const std::string& turn : ioJob.turns) {
    // Its turn is free: a request that waits for it takes it, the one of the name (or address)
    // that had a turn least lately, among those of one the one that waited longest. One whose
    // client has gone meanwhile (the waiting connections are not polled at every turn) goes,
    // and the next one takes it.
    for (;;) {
      PdmConnection* next = nullptr;
      Clock::time_point nextTurn;
      {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& waiting : open) {
          if (waiting.get() == &c || waiting->phase != PdmConnection::Phase::Parked ||
              waiting->fate != PdmConnection::Fate::Stays || waiting->parkedOn != turn)
            continue;
          const auto last = lastTurns.find(waiting->parkedFor);
          const Clock::time_point had = last == lastTurns.end() ? Clock::time_point::min() : last->second;
          if (!next || had < nextTurn || (had == nextTurn && waiting->parkedSince < next->parkedSince)) {
            next = waiting.get();
            nextTurn = had;
          }
        }
      }
      if (!next) break;
      pollfd gone = {next->fd, POLLRDHUP, 0};
      if (::poll(&gone, 1, 0) > 0 && (gone.revents & kClientGone)) {
        Drop(*next);
        continue;
      }
      // The turn is kept for a login while it is parsed again: a login that arrives meanwhile
      // does not take it first, so that the name chosen gets it. (The worker gives it back when
      // the request does not take it.) Other requests take it as they come.
      if (next->parkedFor.rfind("login ", 0) == 0) {
        {
          std::lock_guard<std::mutex> lock(mutex);
          ++sessionJobs[turn];
        }
        next->keptTurn = turn;
      }
      next->phase = PdmConnection::Phase::Reading;
      next->parkedOn.clear();
      next->parkedFor.clear();
      HandTo(*next, PdmJob::Serve);
      break;
    }
  }
  switch (ioJob.then) {
    case PdmJob::Then::Park: {
      bool turnFree = false;
      {
        // The requests of its turn may all have come back meanwhile, with none of them to wake it.
        std::lock_guard<std::mutex> lock(mutex);
        auto jobs = sessionJobs.find(ioJob.parkOn);
        turnFree = jobs == sessionJobs.end() || jobs->second < MostJobsOf(ioJob.parkOn);
      }
      if (turnFree) {
        HandTo(c, PdmJob::Serve);
        return;
      }
      c.phase = PdmConnection::Phase::Parked;
      c.parkedOn = std::move(ioJob.parkOn);
      c.parkedFor = std::move(ioJob.parkKey);
      c.parkedSince = now;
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
    const auto latest = now + kRefusedLoginMostWait;
    c.outDue = std::min(std::max(now + kRefusedLoginHold, nextRefusedLogin), latest);
    nextRefusedLogin = std::min(c.outDue + std::chrono::microseconds(1000000 / kRefusedLoginAnswersPerSec), latest);
    c.lastOutput = c.outDue;
    c.phase = PdmConnection::Phase::Waiting;
    return;
  }
  if (ioJob.then == PdmJob::Then::Close) {
    Drop(c);
    return;
  }
  // A request that named a session and was answered without a fault: the session is open.
  if (ioJob.ofSession) c.servedSession = true;
  NextRequest(c);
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
      // A "100 Continue" half out: the answer cannot follow it. (The connection closes, and a
      // turn kept for it goes back.)
      if (!c.keptTurn.empty()) {
        std::lock_guard<std::mutex> lock(mutex);
        auto jobs = sessionJobs.find(c.keptTurn);
        if (jobs != sessionJobs.end() && --jobs->second <= 0) sessionJobs.erase(jobs);
      }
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
// that only drop what a refused client sends or wait for a refused login's answer go first, then
// those that have not shown a session: new connections, requests whose head or body arrives (a
// large one's session is looked at once it has grown past the size of one without), then whole
// requests without an open session that wait for their turn; then connections kept alive between
// requests, the next requests arriving on connections that have
// served a session and whole requests that wait for their session's turn, then requests of a
// session whose body arrives. Among equals, the one that has waited longest. Null when none can
// give way (all are with the workers), or when the idlest was accepted after iRead (by its
// number) and has not been read yet: the clients that come at once past the cap are taken as far
// as others make room, the rest are accepted once those have been read.
PdmConnection* PdmServer::Impl::Idlest(int iRead) {
  PdmConnection* chosen = nullptr;
  int chosenRank = 0;
  Clock::time_point chosenSince;
  for (const auto& owned : open) {
    PdmConnection& c = *owned;
    if (c.fate != PdmConnection::Fate::Stays) continue;
    int rank = 1;
    Clock::time_point since = c.since;
    const bool body = c.phase == PdmConnection::Phase::Reading && c.framing.GetStage() != PdmRequestFraming::Stage::Head;
    if (c.phase == PdmConnection::Phase::Draining || c.heldAnswer) rank = 0;
    else if (body && c.sessionChecked) rank = 4;
    else if (c.phase == PdmConnection::Phase::Waiting && c.served) rank = 3;
    else if (c.phase == PdmConnection::Phase::Parked)
      rank = c.parkedOn.rfind("user ", 0) == 0 || c.parkedOn.rfind("session ", 0) == 0 ? 3 : 2;
    else if (c.phase == PdmConnection::Phase::Reading && c.servedSession) rank = 3;
    if (body) since = c.lastInput;
    if (c.phase == PdmConnection::Phase::Parked) since = c.parkedSince;
    if (!chosen || rank < chosenRank || (rank == chosenRank && since < chosenSince)) {
      chosen = &c;
      chosenRank = rank;
      chosenSince = since;
    }
  }
  return chosen && chosen->number <= iRead ? chosen : nullptr;
}

// The waiting requests whose clients have gone: they are polled only now and then, and with
// every connection taken, they make room before any client still there gives way (among equals
// the one that has waited longest goes, which for a waiting request is the next to be served).
// One poll over all of them; the number dropped.
size_t PdmServer::Impl::DropGoneParked() {
  std::vector<pollfd> waiting;
  std::vector<PdmConnection*> of;
  for (const auto& c : open) {
    if (c->fate != PdmConnection::Fate::Stays || c->phase != PdmConnection::Phase::Parked) continue;
    waiting.push_back({c->fd, POLLRDHUP, 0});
    of.push_back(c.get());
  }
  if (waiting.empty() || ::poll(waiting.data(), waiting.size(), 0) <= 0) return 0;
  size_t dropped = 0;
  for (size_t i = 0; i < waiting.size(); ++i)
    if (waiting[i].revents & kClientGone) {
      Drop(*of[i]);
      ++dropped;
    }
  return dropped;
}

void PdmServer::Impl::AcceptClients() {
  const auto now = Clock::now();
  if (now < acceptAgain) return;
  const int read = accepted;  // the connections accepted before this turn have been read
  bool goneLookedFor = false;
  for (;;) {
    PdmConnection* room = nullptr;  // the one that gives way to the next client
    if (live + busy >= connectionCap && !goneLookedFor) {
      goneLookedFor = true;
      if (DropGoneParked() > 0) Sweep();
    }
    if (live + busy >= connectionCap && !(room = Idlest(read))) return;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    const int fd = ::accept4(listener->master, reinterpret_cast<sockaddr*>(&address), &length,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      const int error = errno;
      if (error == EINTR || error == ECONNABORTED) continue;
      if (error == EMFILE || error == ENFILE) {
        if (!room) room = Idlest(read);
        if (room) {
          // The process's descriptors went elsewhere: a connection makes room, and the client is
          // taken at once.
          Drop(*room);
          Sweep();
          continue;
        }
      }
      // No client waits, or no room can be made: the next try a little later.
      if (error != EAGAIN && error != EWOULDBLOCK) acceptAgain = now + std::chrono::milliseconds(50);
      return;
    }
    if (room) Drop(*room);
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
    c->request.SpoolIn(spoolFolder, &budget, "address " + c->host);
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
    const bool parkedToo = now >= nextParkedPoll;
    if (parkedToo) nextParkedPoll = now + kParkedPollEvery;
    for (const auto& c : open) {
      wakeAt = std::min(wakeAt, Deadline(*c));
      if (!c->out.empty() && c->outDue > now) wakeAt = std::min(wakeAt, c->outDue);
      if (c->phase == PdmConnection::Phase::Parked && !parkedToo) {
        wakeAt = std::min(wakeAt, nextParkedPoll);
        continue;
      }
      fds.push_back({c->fd, Events(*c, now), 0});
      polled.push_back(c.get());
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
    for (const auto& c : open) {
      if (c->fate != PdmConnection::Fate::Stays || now < Deadline(*c)) continue;
      if (c->phase == PdmConnection::Phase::Parked && c->out.empty()) {
        // Its client is told that it was not carried out.
        c->phase = PdmConnection::Phase::Reading;
        c->parkedOn.clear();
        c->parkedFor.clear();
        HandTo(*c, PdmJob::Refuse,
               "pdmserver: the request waited " + std::to_string(callTimeoutSec) +
                   " s, the time-out of a request, for its turn with the workers; it was not carried out",
               true);
        continue;
      }
      Drop(*c);  // too slow, or idle
    }
    // The connections handed to the workers count as theirs before new clients are taken.
    Sweep();
    if (n > 0 && (fds[1].revents & POLLIN)) AcceptClients();
    Sweep();
  }
  open.clear();
  live = 0;
}

}  // namespace pdmserver
