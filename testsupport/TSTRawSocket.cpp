/*
 * Loopback TCP helpers that let a test decide when, and in which pieces, HTTP bytes travel. The
 * client functions connect, send through SendAll and collect what comes back until a deadline. The
 * servers listen on a port the system picks and work on a background thread that polls in short
 * slices, so that a stop flag set by the destructor is noticed before the join. The two proxies
 * run Serve on a thread per accepted connection, copy bytes both ways, and interfere with the
 * answer to a request that holds a marker. The HTTP and DIME functions near the middle build,
 * measure and rewrite the messages for them.
 */
#include "TSTRawSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

using Clock = std::chrono::steady_clock;

// iReceiveBuffer > 0: the socket's receive buffer, set before it connects.
int ConnectLoopback(int iPort, int iReceiveBuffer = 0) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Set before connect because the TCP window scale is agreed in the handshake. A small buffer
  // makes the peer's sends stall early when the test does not read. If the call fails, the default
  // size stays.
  if (iReceiveBuffer > 0) (void)::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &iReceiveBuffer, sizeof iReceiveBuffer);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(iPort));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer into a
// false result; without it SIGPIPE would end the test process. A length of 0 gives true without
// touching the socket.
bool SendAll(int iFd, const char* iBytes, size_t iLength) {
  while (iLength > 0) {
    const ssize_t n = ::send(iFd, iBytes, iLength, MSG_NOSIGNAL);
    if (n <= 0) return false;
    iBytes += n;
    iLength -= static_cast<size_t>(n);
  }
  return true;
}

// Appends the low 16 bits in network order: 0x1234 becomes the bytes 0x12, 0x34.
void Put16(std::string& ioOut, size_t iValue) {
  ioOut += static_cast<char>((iValue >> 8) & 0xFF);
  ioOut += static_cast<char>(iValue & 0xFF);
}

// Pads the whole string, not one field, so it is right for a field only if the string was aligned
// before that field was added. A size of 5 gets three zeros, 8 gets none.
void Pad(std::string& ioOut) {
  while (ioOut.size() % 4) ioOut += '\0';
}

// The header and fields of one DIME record (its data follows, then padding).
std::string DimeRecordHead(unsigned char iFlags, unsigned char iTypeFormat, const std::string& iId,
                           const std::string& iType, size_t iDataSize) {
  std::string r;
  // The upper five bits carry DIME version 1, the low three the record flags: flags 0x04 give
  // 0x0C.
  r += static_cast<char>(0x08 | iFlags);
  r += static_cast<char>(iTypeFormat);
  // The options length: 0, so the id follows the fixed 12 bytes directly.
  Put16(r, 0);
  Put16(r, iId.size());
  Put16(r, iType.size());
  // The 32-bit data length goes out as two halves, high one first: 70000 (0x11170) is written as
  // 0x0001, then 0x1170. It counts the data without its padding.
  Put16(r, (iDataSize >> 16) & 0xFFFF);
  Put16(r, iDataSize & 0xFFFF);
  r += iId;
  Pad(r);
  r += iType;
  Pad(r);
  return r;
}

// Binds `iListen` to a free loopback port and listens on it with `iBacklog`; false when any step fails.
bool ListenOnLoopback(int iListen, int iBacklog, int& oPort) {
  // The port stays 0, which makes bind pick a free one; getsockname then reads it back. Since
  // listen has succeeded before the port is given out, a client may connect before the accepting
  // thread runs and waits in the backlog.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The test for a negative descriptor lets callers pass the result of socket() unchecked.
  if (iListen < 0 || ::bind(iListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(iListen, iBacklog) != 0 || ::getsockname(iListen, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    return false;
  oPort = ntohs(addr.sin_port);
  return true;
}

}  // namespace

// A failed connect is not reported here: m_fd is then -1, and Send and Receive give false.
TSTRawConnection::TSTRawConnection(int iPort, int iReceiveBuffer) : m_fd(ConnectLoopback(iPort, iReceiveBuffer)) {}

TSTRawConnection::~TSTRawConnection() {
  if (m_fd >= 0) ::close(m_fd);
}

bool TSTRawConnection::Send(const std::string& iBytes) { return m_fd >= 0 && SendAll(m_fd, iBytes.data(), iBytes.size()); }

// Reads what arrives next into the buffer; false when the connection ended or the time is up.
bool TSTRawConnection::Receive(Clock::time_point iEnd) {
  // The time left is worked out from a fixed end, so repeated calls share one limit. Less than a
  // whole millisecond left counts as time up.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(iEnd - Clock::now()).count();
  if (m_fd < 0 || left <= 0) return false;
  pollfd p{m_fd, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
  char buffer[65536];
  const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
  if (n <= 0) return false;
  m_buffer.append(buffer, static_cast<size_t>(n));
  return true;
}

// Takes one answer off the connection and leaves later bytes in m_buffer for the next call, so
// several answers can be read from a kept connection. On a timeout or an early close it gives an
// empty string, and what had arrived stays in the buffer.
std::string TSTRawConnection::ReadAnswer(int iTimeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(iTimeoutMs);
  size_t headEnd;
  while ((headEnd = m_buffer.find("\r\n\r\n")) == std::string::npos)
    if (!Receive(end)) return std::string();
  std::string head = m_buffer.substr(0, headEnd);
  // Header names may come in any case, so a lower-case copy is searched; the answer returned keeps
  // its own case.
  for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t length = head.find("content-length:");
  // 4 is the blank line's CRLFCRLF, 15 the length of "content-length:"; strtoul skips the space
  // after it. A header ending at 100 with a length of 20 gives 124 bytes. Without the field the
  // answer is taken to end with its header.
  const size_t whole = headEnd + 4 + (length == std::string::npos ? 0 : std::strtoul(head.c_str() + length + 15, nullptr, 10));
  while (m_buffer.size() < whole)
    if (!Receive(end)) return std::string();
  std::string answer = m_buffer.substr(0, whole);
  m_buffer.erase(0, whole);
  return answer;
}

// Gives what came until the close or the time limit, whichever was first, together with bytes left
// over from ReadAnswer; the result does not tell which one ended it. The swap empties the buffer.
std::string TSTRawConnection::ReadToEnd(int iTimeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(iTimeoutMs);
  while (Receive(end)) {
  }
  std::string answer;
  answer.swap(m_buffer);
  return answer;
}

// A piece as long as the whole text makes one send without a wait.
std::string TSTRawExchange(int iPort, const std::string& iBytes, int iTimeoutMs) {
  return TSTPacedExchange(iPort, iBytes, iBytes.size(), 0, iTimeoutMs);
}

namespace {

// Sends the pieces the function gives (iPiece(i, &bytes, &length, &waitMs) for i = 0, 1, ...
// until it gives false), each after its wait, then reads the answer as TSTRawExchange does.
template <typename Pieces>
std::string ExchangeInPieces(int iPort, Pieces&& iPiece, int iTimeoutMs) {
  const int fd = ConnectLoopback(iPort);
  if (fd < 0) return std::string();
  std::string answer;
  // After a failed send nothing is read, so the result is empty even if the service had already
  // answered.
  bool sent = true;
  const char* bytes = nullptr;
  size_t length = 0;
  int waitMs = 0;
  for (size_t i = 0; sent && iPiece(i, &bytes, &length, &waitMs); ++i) {
    if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    sent = SendAll(fd, bytes, length);
  }
  if (sent) {
    // The time limit starts after the last piece, so slow sending does not use up the time for the
    // answer. End of file, an error or the limit ends the loop, and what has arrived until then is
    // returned.
    const auto end = Clock::now() + std::chrono::milliseconds(iTimeoutMs);
    char buffer[4096];
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) break;
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      answer.append(buffer, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  return answer;
}

}  // namespace

// Ten bytes with a piece of 4 go out as 4, 4 and 2, with the interval before the second and the
// third piece.
std::string TSTPacedExchange(int iPort, const std::string& iBytes, size_t iPiece, int iIntervalMs, int iTimeoutMs) {
  // With a piece of 0 the offset would stay at 0 and the sending would not end.
  const size_t piece = std::max<size_t>(1, iPiece);
  return ExchangeInPieces(
      iPort,
      [&](size_t i, const char** oBytes, size_t* oLength, int* oWaitMs) {
        const size_t at = i * piece;
        if (at >= iBytes.size()) return false;
        *oBytes = iBytes.data() + at;
        *oLength = std::min(piece, iBytes.size() - at);
        *oWaitMs = i > 0 ? iIntervalMs : 0;
        return true;
      },
      iTimeoutMs);
}

// Each step is a wait in milliseconds and the bytes sent after it. Unlike in the paced exchange,
// the first step's wait counts too.
std::string TSTSteppedExchange(int iPort, const std::vector<std::pair<int, std::string>>& iSteps, int iTimeoutMs) {
  return ExchangeInPieces(
      iPort,
      [&](size_t i, const char** oBytes, size_t* oLength, int* oWaitMs) {
        if (i >= iSteps.size()) return false;
        *oWaitMs = iSteps[i].first;
        *oBytes = iSteps[i].second.data();
        *oLength = iSteps[i].second.size();
        return true;
      },
      iTimeoutMs);
}

// Measures how long the service puts up with a request that arrives byte by byte. The result runs
// from before the connect until the connection is closed here; 0 means that no connection was
// made.
std::chrono::milliseconds TSTTrickleRequest(int iPort, const std::string& iBytes, int iIntervalMs, int iGiveUpMs) {
  const auto start = Clock::now();
  const int fd = ConnectLoopback(iPort);
  if (fd < 0) return std::chrono::milliseconds(0);
  const auto giveUp = start + std::chrono::milliseconds(iGiveUpMs);
  for (size_t i = 0; i < iBytes.size() && Clock::now() < giveUp; ++i) {
    if (!SendAll(fd, iBytes.data() + i, 1)) break;
    // The service closing its end shows as readable (end of file or an answer).
    pollfd p{fd, POLLIN, 0};
    // This poll is both the pause between two bytes and the watch for the service's reaction: a
    // timeout simply leads on to the next byte.
    if (::poll(&p, 1, iIntervalMs) > 0) {
      char c;
      // MSG_PEEK leaves the byte in the queue; the call only tells an answer from an end of file.
      if (::recv(fd, &c, 1, MSG_PEEK) <= 0) break;
      // An answer before the request is complete: wait for the close that follows it.
      pollfd q{fd, POLLIN, 0};
      char buffer[4096];
      // Reads the answer away until the service closes, 100 ms pass in silence, or the overall
      // limit is reached.
      while (Clock::now() < giveUp && ::poll(&q, 1, 100) > 0) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
      }
      break;
    }
  }
  ::close(fd);
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

TSTHeldConnections::TSTHeldConnections(int iPort, int iCount, std::string iFirst, std::string iNext, int iIntervalMs)
    : m_first(std::move(iFirst)), m_next(std::move(iNext)), m_interval(iIntervalMs) {
  for (int i = 0; i < iCount; ++i) {
    const int fd = ConnectLoopback(iPort);
    // A refused connection is skipped, so m_connected may end up below iCount.
    if (fd < 0) continue;
    ++m_connected;
    // The thread owns the descriptor from here on; Hold closes it.
    m_threads.emplace_back([this, fd] { Hold(fd); });
  }
}

TSTHeldConnections::~TSTHeldConnections() {
  // Set before the joins: Hold looks at it between polls of at most 20 ms.
  m_stop = true;
  for (std::thread& t : m_threads) t.join();
}

void TSTHeldConnections::Hold(int iFd) {
  bool open = SendAll(iFd, m_first.data(), m_first.size());
  auto next = Clock::now() + std::chrono::milliseconds(m_interval);
  while (open && !m_stop) {
    // What the service answers is read as it comes; its close ends the connection.
    pollfd p{iFd, POLLIN, 0};
    if (::poll(&p, 1, 20) > 0) {
      char buffer[4096];
      if (::recv(iFd, buffer, sizeof buffer, 0) <= 0) break;
    }
    if (Clock::now() >= next) {
      open = SendAll(iFd, m_next.data(), m_next.size());
      // Counted from now rather than from the last due time, so a late send is not followed by a
      // burst to catch up.
      next = Clock::now() + std::chrono::milliseconds(m_interval);
    }
  }
  ::close(iFd);
}

TSTTrickleServer::TSTTrickleServer(std::string iHead, std::string iTrickled, int iIntervalMs)
    : m_head(std::move(iHead)), m_trickled_bytes(std::move(iTrickled)), m_interval(iIntervalMs) {
  m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // When listening fails no thread is started, and the destructor's joinable test covers that
  // case.
  if (!ListenOnLoopback(m_listen, 8, m_port)) return;
  m_thread = std::thread([this] { Run(); });
}

TSTTrickleServer::~TSTTrickleServer() {
  m_stop = true;
  // The join comes before the close because Run still polls the listening socket.
  if (m_thread.joinable()) m_thread.join();
  if (m_listen >= 0) ::close(m_listen);
}

// Serves one client at a time; others wait in the backlog meanwhile.
void TSTTrickleServer::Run() {
  while (!m_stop) {
    pollfd p{m_listen, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // The request: its header, and whatever follows while the client keeps sending.
    std::string request;
    char buffer[4096];
    for (;;) {
      pollfd q{fd, POLLIN, 0};
      const bool headerDone = request.find("\r\n\r\n") != std::string::npos;
      // The header may take up to 2 seconds between two arrivals. Once it is whole, 100 ms of
      // silence counts as the end of the request; its Content-Length is not looked at.
      if (m_stop || ::poll(&q, 1, headerDone ? 100 : 2000) <= 0) break;
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
    }
    bool open = SendAll(fd, m_head.data(), m_head.size());
    for (size_t i = 0; open && !m_stop && i < m_trickled_bytes.size(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(m_interval));
      open = SendAll(fd, m_trickled_bytes.data() + i, 1);
      // Counts the bytes the socket accepted, which may be more than the client has read.
      if (open) ++m_trickled;
    }
    // The answer ends with the service's side of the connection; what the client still sends (a
    // body a busy machine held back) is read and dropped until the client closes. A socket
    // closed over bytes it had not read ends with a reset, which drops what it has not sent yet.
    ::shutdown(fd, SHUT_WR);
    while (!m_stop) {
      pollfd q{fd, POLLIN, 0};
      const int ready = ::poll(&q, 1, 50);
      // A poll that times out goes round again, so the stop flag is seen even when the client
      // keeps its side open.
      if (ready < 0 || (ready > 0 && ::recv(fd, buffer, sizeof buffer, 0) <= 0)) break;
    }
    ::close(fd);
  }
}

TSTKeptConnectionServer::TSTKeptConnectionServer(std::function<std::vector<std::string>(int)> iAnswer, int iPauseMs)
    : m_answer(std::move(iAnswer)), m_pause(iPauseMs) {
  m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (!ListenOnLoopback(m_listen, 8, m_port)) return;
  m_thread = std::thread([this] { Run(); });
}

TSTKeptConnectionServer::~TSTKeptConnectionServer() {
  m_stop = true;
  // Run adds to and erases from m_fds, so the thread must have ended before the remaining
  // connections are closed.
  if (m_thread.joinable()) m_thread.join();
  for (int fd : m_fds) ::close(fd);
  if (m_listen >= 0) ::close(m_listen);
}

std::vector<std::string> TSTKeptConnectionServer::Requests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

// Sends on the newest connection still open, and gives false when there is none. The lock keeps
// Run from closing that descriptor meanwhile and keeps these bytes out of the middle of an answer
// piece, though they can fall between two pieces.
bool TSTKeptConnectionServer::SendUnasked(const std::string& iBytes) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return !m_fds.empty() && SendAll(m_fds.back(), iBytes.data(), iBytes.size());
}

// One thread serves the listener and the connections together. m_fds, pending and numbers run in
// parallel: index c means the same connection in all three, so they must grow and shrink together.
void TSTKeptConnectionServer::Run() {
  std::vector<std::string> pending;  // bytes of each connection's request so far
  std::vector<int> numbers;          // each connection's number
  while (!m_stop) {
    // Entry 0 is the listener, so the connection at index c is polled as entry c + 1.
    std::vector<pollfd> polled{{m_listen, POLLIN, 0}};
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      for (int fd : m_fds) polled.push_back({fd, POLLIN, 0});
    }
    if (::poll(polled.data(), polled.size(), 50) <= 0) continue;
    if (polled[0].revents & POLLIN) {
      const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A new connection goes to the end and is not in `polled` yet, so the indexes used below
        // stay right; it is polled from the next round on.
        m_fds.push_back(fd);
        pending.emplace_back();
        // Numbers start at 1 and are not reused after a connection closes, so the answer function
        // can tell a new connection from a kept one.
        numbers.push_back(++m_connections);
      }
    }
    std::vector<size_t> closed;
    for (size_t i = 1; i < polled.size(); ++i) {
      // Hang-ups and errors count as well as data: the recv below then reports the end of the
      // connection.
      if (!polled[i].revents) continue;
      const size_t c = i - 1;
      char buffer[4096];
      const ssize_t n = ::recv(polled[i].fd, buffer, sizeof buffer, 0);
      if (n <= 0) {
        // Only noted here, since erasing inside the loop would shift the indexes of the
        // connections still to be handled.
        closed.push_back(c);
        continue;
      }
      pending[c].append(buffer, static_cast<size_t>(n));
      // Every complete request is answered; the length of its body is in its header.
      for (;;) {
        const size_t headEnd = pending[c].find("\r\n\r\n");
        if (headEnd == std::string::npos) break;
        std::string head = pending[c].substr(0, headEnd);
        for (char& ch : head) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const size_t at = head.find("content-length:");
        const size_t length = at == std::string::npos ? 0 : std::strtoul(head.c_str() + at + 15, nullptr, 10);
        // The rest of the body comes with a later recv; the part received so far stays in pending.
        if (pending[c].size() < headEnd + 4 + length) break;
        {
          std::lock_guard<std::mutex> lock(m_mutex);
          // Recorded before the answer goes out, so a test that has its answer finds the request
          // in Requests().
          m_requests.push_back(pending[c].substr(0, headEnd + 4 + length));
        }
        // What remains may be the start, or the whole, of the next request on this connection.
        pending[c].erase(0, headEnd + 4 + length);
        const std::vector<std::string> pieces = m_answer(numbers[c]);
        for (size_t p = 0; p < pieces.size() && !m_stop; ++p) {
          // The wait is outside the lock, so Requests and SendUnasked can run during it. The other
          // connections do wait, as this thread serves them too.
          if (p > 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_pause));
          std::lock_guard<std::mutex> lock(m_mutex);
          (void)SendAll(polled[i].fd, pieces[p].data(), pieces[p].size());
        }
      }
    }
    // Connections the client closed go, the newest first so that the indexes stay right.
    std::lock_guard<std::mutex> lock(m_mutex);
    // `closed` is in rising order. With 1 and 3 in it, erasing 1 first would move connection 3 to
    // index 2.
    for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
      ::close(m_fds[*it]);
      m_fds.erase(m_fds.begin() + static_cast<std::ptrdiff_t>(*it));
      pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(*it));
      numbers.erase(numbers.begin() + static_cast<std::ptrdiff_t>(*it));
    }
  }
}

// Splits the answer so that a test can time the payload: oHead holds the HTTP header, the SOAP
// record and the head of the second record, oRest the payload with its padding. Content-Length
// covers both parts, so a client given only oHead goes on waiting.
void TSTDimeDownloadAnswer(size_t iSize, std::string* oHead, std::string* oRest) {
  const std::string envelope =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:ns1=\"service:Vantrell\"><SOAP-ENV:Body><ns1:downloadResponse>"
      "<downloadReturn>&lt;ok/&gt;</downloadReturn></ns1:downloadResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
  // Flag 0x04 marks the first record of the message and 0x02, below, the last. The second argument
  // says how to read the type field: 0x20 an absolute URI, 0x10 a media type.
  std::string body = DimeRecordHead(0x04, 0x20, "", "http://schemas.xmlsoap.org/soap/envelope/", envelope.size());
  body += envelope;
  Pad(body);
  // The record announces the unpadded size: for an iSize of 5 the length says 5, while oRest has 8
  // bytes.
  body += DimeRecordHead(0x02, 0x10, "file-1", "application/octet-stream", iSize);
  std::string data(iSize, 'x');
  while (data.size() % 4) data += '\0';
  const std::string header = "HTTP/1.1 200 OK\r\nContent-Type: application/dime\r\nContent-Length: " +
                             std::to_string(body.size() + data.size()) + "\r\nConnection: close\r\n\r\n";
  *oHead = header + body;
  *oRest = data;
}

namespace {

// The head of an HTTP message in lower case, and where its body begins; npos when the head is
// not whole yet.
size_t BodyStart(const std::string& iMessage, std::string* oHead) {
  const size_t headEnd = iMessage.find("\r\n\r\n");
  if (headEnd == std::string::npos) return std::string::npos;
  *oHead = iMessage.substr(0, headEnd);
  for (char& c : *oHead) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return headEnd + 4;
}

// The body of a whole HTTP message, its chunks joined; false when it is not whole yet.
bool HttpBody(const std::string& iMessage, std::string* oBody) {
  // A message with neither chunks nor a Content-Length counts as not whole, however much of it is
  // there. After a false result oBody may hold the chunks joined so far.
  std::string head;
  size_t at = BodyStart(iMessage, &head);
  if (at == std::string::npos) return false;
  oBody->clear();
  if (head.find("transfer-encoding: chunked") != std::string::npos) {
    for (;;) {
      const size_t lineEnd = iMessage.find("\r\n", at);
      if (lineEnd == std::string::npos) return false;
      // The size is hexadecimal, so "1a" means 26 bytes; strtoul stops at the first other
      // character, such as the ';' before a chunk extension.
      const size_t size = std::strtoul(iMessage.substr(at, lineEnd - at).c_str(), nullptr, 16);
      // The last chunk is whole only when another CRLF follows its size line.
      if (size == 0) return iMessage.find("\r\n", lineEnd + 2) != std::string::npos;
      // Of the two 2s, one is the CRLF after the size and the other the CRLF after the data.
      if (iMessage.size() < lineEnd + 2 + size + 2) return false;
      oBody->append(iMessage, lineEnd + 2, size);
      at = lineEnd + 2 + size + 2;
    }
  }
  const size_t length = head.find("content-length:");
  if (length == std::string::npos) return false;
  const size_t size = std::strtoul(head.c_str() + length + 15, nullptr, 10);
  // Bytes beyond the announced length do not matter; they are left out of the body.
  if (iMessage.size() < at + size) return false;
  *oBody = iMessage.substr(at, size);
  return true;
}

// Rounds up to a multiple of 4: 5 gives 8, 8 stays 8, 0 stays 0.
size_t Padded(size_t iSize) { return (iSize + 3) & ~size_t(3); }

}  // namespace

bool TSTHttpAnswerComplete(const std::string& iAnswer) {
  std::string body;
  return HttpBody(iAnswer, &body);
}

// Makes the second DIME record announce iAnnounced bytes more, or fewer when negative, than
// before, while its data stays as it is. The HTTP framing is written anew to fit the real body. An
// answer that is not whole comes back unchanged.
std::string TSTReshapedDimeAnswer(const std::string& iAnswer, long iAnnounced, bool iWithLength) {
  std::string head, body;
  const size_t start = BodyStart(iAnswer, &head);
  if (start == std::string::npos || !HttpBody(iAnswer, &body)) return iAnswer;
  // The records: a head of 12 bytes (options, id and type lengths, data length), then each of
  // those fields padded to 4 bytes.
  size_t at = 0;
  for (int record = 0; at + 12 <= body.size(); ++record) {
    // The casts matter: a plain char of 0x80 or more may be negative and would spoil the value
    // when widened.
    auto field16 = [&](size_t i) { return (static_cast<unsigned char>(body[at + i]) << 8) | static_cast<unsigned char>(body[at + i + 1]); };
    size_t data = 0;
    for (size_t i = 8; i < 12; ++i) data = (data << 8) | static_cast<unsigned char>(body[at + i]);
    if (record == 1) {
      const size_t announced = static_cast<size_t>(static_cast<long>(data) + iAnnounced);
      // Written back high byte first: 1000 with iAnnounced -100 becomes 900, the bytes 00 00 03
      // 84.
      for (size_t i = 0; i < 4; ++i) body[at + 8 + i] = static_cast<char>((announced >> (8 * (3 - i))) & 0xFF);
      break;
    }
    // Goes to the next record. With no options, an id of 6, a type of 24 and 5 data bytes, the
    // step is 12 + 0 + 8 + 24 + 8 = 52.
    at += 12 + Padded(field16(2)) + Padded(field16(4)) + Padded(field16(6)) + Padded(data);
  }
  // The head without its framing, then the framing asked for.
  std::string kept;
  // Cutting 2 bytes before the body drops the blank line but keeps the last header's CRLF. getline
  // takes off the LF, which is put back below.
  std::istringstream lines(iAnswer.substr(0, start - 2));  // each line with its CR
  for (std::string line; std::getline(lines, line);) {
    std::string lower = line;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The old framing fields must go: the body's chunks are joined by now, and a second framing
    // field would contradict the one added below.
    if (lower.rfind("transfer-encoding:", 0) == 0 || lower.rfind("content-length:", 0) == 0) continue;
    kept += line + "\n";
  }
  if (iWithLength) return kept + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  char size[32];
  // The whole body becomes one chunk, its size in hexadecimal.
  std::snprintf(size, sizeof size, "%zx", body.size());
  return kept + "Transfer-Encoding: chunked\r\n\r\n" + size + "\r\n" + body + "\r\n0\r\n\r\n";
}

// Turns a recorded request into text that a test can search: chunks joined and XML escapes undone,
// so XML carried inside an element reads as plain XML. Without a whole header the result is empty;
// a body cut short gives the part that is there.
std::string TSTSoapRequestText(const std::string& iHttpRequest) {
  const size_t headEnd = iHttpRequest.find("\r\n\r\n");
  if (headEnd == std::string::npos) return std::string();
  std::string head = iHttpRequest.substr(0, headEnd);
  for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string body;
  if (head.find("transfer-encoding: chunked") != std::string::npos) {
    // Each chunk: its size in hex, CRLF, the bytes, CRLF; a chunk of size 0 ends the body.
    size_t at = headEnd + 4;
    while (at < iHttpRequest.size()) {
      const size_t lineEnd = iHttpRequest.find("\r\n", at);
      if (lineEnd == std::string::npos) break;
      const size_t size = std::strtoul(iHttpRequest.substr(at, lineEnd - at).c_str(), nullptr, 16);
      if (size == 0) break;
      body += iHttpRequest.substr(lineEnd + 2, size);
      at = lineEnd + 2 + size + 2;
    }
  } else {
    // The Content-Length is not consulted: everything after the header is the body.
    body = iHttpRequest.substr(headEnd + 4);
  }
  std::string text;
  static const std::pair<const char*, char> kEscapes[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&#xD;", '\r'}, {"&amp;", '&'}};
  // A single pass undoes one level of escaping: "&amp;lt;" becomes "&lt;", not '<', because the
  // scan goes on behind the replaced entity. An entity outside the table is copied as it stands.
  for (size_t i = 0; i < body.size();) {
    bool escaped = false;
    if (body[i] == '&')
      for (const auto& [entity, c] : kEscapes)
        if (body.compare(i, std::strlen(entity), entity) == 0) {
          text += c;
          i += std::strlen(entity);
          escaped = true;
          break;
        }
    if (!escaped) text += body[i++];
  }
  return text;
}

TSTAnswerDropProxy::TSTAnswerDropProxy(int iTargetPort, std::string iMarker)
    : TSTAnswerDropProxy(iTargetPort, std::vector<std::string>{std::move(iMarker)}) {}

// Accepts connections and gives each its own thread running iServe, which takes over the
// descriptor and has to close it.
TSTConnectionThreads::TSTConnectionThreads(int iBacklog, std::function<void(int)> iServe) : m_serve(std::move(iServe)) {
  m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (!ListenOnLoopback(m_listen, iBacklog, m_port)) return;
  m_thread = std::thread([this] { Run(); });
}

// The accepting thread is joined first, so nothing is added to m_connections while it is walked.
// The connection threads are only waited for: the owner must make its iServe return, which the
// proxies do by setting their own m_stop beforehand. A second call finds nothing left to do.
void TSTConnectionThreads::Stop() {
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
  for (std::thread& t : m_connections)
    if (t.joinable()) t.join();
  m_connections.clear();
  if (m_listen >= 0) ::close(m_listen);
  m_listen = -1;
}

void TSTConnectionThreads::Run() {
  while (!m_stop) {
    pollfd p{m_listen, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Threads that have finished stay in the list until Stop joins them.
    m_connections.emplace_back([this, fd] { m_serve(fd); });
  }
}

TSTAnswerDropProxy::TSTAnswerDropProxy(int iTargetPort, std::vector<std::string> iMarkers)
    : m_target(iTargetPort), m_markers(std::move(iMarkers)), m_front(16, [this](int iClient) { Serve(iClient); }) {}

TSTAnswerDropProxy::~TSTAnswerDropProxy() {
  // Must come before Stop, which joins the Serve threads; their loops watch this flag.
  m_stop = true;
  m_front.Stop();
}

// Pairs one client with one connection to the service. A request is collected until it holds the
// marker whose turn it is; then it is either passed on (passing) or its answer is dropped, held or
// reshaped (dropping). If the service cannot be reached, the client is closed at once.
void TSTAnswerDropProxy::Serve(int iClient) {
  const int server = ConnectLoopback(m_target);
  std::string request;      // what the client sent, while a marker is looked for
  bool dropping = false;    // this connection's answer is one dropped
  bool held = false;        // this connection's answer is held: the service's bytes go nowhere
  bool passing = false;     // the request in hand holds the marker but is one to pass on
  size_t kept = 0;          // the index + 1 of the request in hand in m_requests; 0: none yet
  char buffer[16384];
  bool serverOpen = true;   // a held answer's service may close its end: the client's stays open
  std::string answer;       // the service's answer to be reshaped, while it arrives
  while (server >= 0 && !m_stop) {
    // poll ignores a negative descriptor, so a service that has closed does not wake the loop
    // again and again.
    pollfd q[2] = {{iClient, POLLIN, 0}, {serverOpen ? server : -1, POLLIN, 0}};
    if (::poll(q, 2, 50) <= 0) continue;
    if (q[0].revents) {
      const ssize_t n = ::recv(iClient, buffer, sizeof buffer, 0);
      if (n <= 0 || (serverOpen && !SendAll(server, buffer, static_cast<size_t>(n)))) break;
      std::lock_guard<std::mutex> lock(m_mutex);
      if (kept == 0) {
        m_requests.emplace_back();
        // An index rather than a reference, because other connections append to m_requests and may
        // move its elements.
        kept = m_requests.size();
      }
      m_requests[kept - 1].append(buffer, static_cast<size_t>(n));
      if (!dropping && !passing && m_nextMarker < m_markers.size()) {
        const std::string& marker = m_markers[m_nextMarker];
        // The bytes are gathered because a marker may be split over two receives.
        request.append(buffer, static_cast<size_t>(n));
        if (request.find(marker) != std::string::npos) {
          // m_passes applies to the first marker only: with 2, the first two requests holding it
          // go through and the third is caught.
          if (m_nextMarker == 0 && m_passes > 0) {
            --m_passes;
            passing = true;  // this request and its answer go through
          } else {
            dropping = true;
            // Shared by the connections and changed under the lock, so one marker catches one
            // request, and the next marker is looked for from then on.
            ++m_nextMarker;
          }
        }
        // Limits the text searched to about 1 MiB; the tail kept is as long as the marker, so one
        // that straddles the cut is still found.
        if (request.size() > (1u << 20)) request.erase(0, request.size() - marker.size());
      }
    }
    if (q[1].revents) {
      const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
      if (n <= 0 && held) serverOpen = false;
      if (n <= 0 && !held) break;
      // Reading on and discarding keeps the service from blocking on its send while the client
      // sees nothing.
      if (held) continue;
      if (dropping && m_reshape) {
        // The whole answer first, then its reshaped form; the connection goes on as before.
        answer.append(buffer, static_cast<size_t>(n));
        // The lengths can be rewritten only once the whole answer is here.
        if (!TSTHttpAnswerComplete(answer)) continue;
        ++m_dropped;
        const std::string reshaped = TSTReshapedDimeAnswer(answer, m_announced, m_withLength);
        answer.clear();
        dropping = false;
        request.clear();
        kept = 0;
        if (!SendAll(iClient, reshaped.data(), reshaped.size())) break;
        continue;
      }
      if (dropping) {
        // Counted when the first bytes of the answer arrive, so by then the service has the
        // request and has begun to reply. Without m_hold both sides are closed and the client gets
        // none of the answer.
        ++m_dropped;
        if (!m_hold) break;
        held = true;
        continue;
      }
      if (!SendAll(iClient, buffer, static_cast<size_t>(n))) break;
      request.clear();  // the next request on a kept connection is looked at afresh
      passing = false;
      kept = 0;
    }
  }
  if (server >= 0) ::close(server);
  ::close(iClient);
}

std::vector<std::string> TSTAnswerDropProxy::Requests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

TSTFaultProxy::TSTFaultProxy(int iTargetPort)
    : m_target(iTargetPort), m_front(64, [this](int iClient) { Serve(iClient); }) {}

TSTFaultProxy::~TSTFaultProxy() {
  m_stop = true;
  m_front.Stop();
}

// Sets up one fault for the next request that holds iMarker, replacing one not yet used; an empty
// marker disarms. iAnnounced matters for Reshape, iDelayMs for Delay. The lock makes Serve see the
// four values as one set.
void TSTFaultProxy::Arm(const std::string& iMarker, Fault iFault, long iAnnounced, int iDelayMs) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_marker = iMarker;
  m_fault = iFault;
  m_announced = iAnnounced;
  m_delay = iDelayMs;
}

// A request that has already matched keeps its fault.
void TSTFaultProxy::Disarm() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_marker.clear();
}

// Forwards both ways until a request holds the armed marker, then applies the fault to its answer.
// After Reshape or Delay the connection carries on; Drop closes it, and Hold keeps it silent until
// a release, a stop or the client's close.
void TSTFaultProxy::Serve(int iClient) {
  const int server = ConnectLoopback(m_target);
  std::string request;           // the request in hand, while the marker is looked for
  bool faulty = false;           // the answer of the request in hand gets the fault
  Fault fault = Fault::Drop;
  long announced = 0;
  int delay = 0;
  bool held = false;
  const int releasesAtStart = m_releases;
  bool serverOpen = true;
  std::string answer;            // an answer to reshape or delay, while it arrives
  char buffer[16384];
  while (server >= 0 && !m_stop) {
    // A release shows as a changed count, so a single one can end several held connections. The
    // client then sees its connection close.
    if (held && m_releases != releasesAtStart) break;
    pollfd q[2] = {{iClient, POLLIN, 0}, {serverOpen ? server : -1, POLLIN, 0}};
    if (::poll(q, 2, 50) <= 0) continue;
    if (q[0].revents) {
      const ssize_t n = ::recv(iClient, buffer, sizeof buffer, 0);
      if (n <= 0 || (serverOpen && !SendAll(server, buffer, static_cast<size_t>(n)))) break;
      if (!faulty) {
        request.append(buffer, static_cast<size_t>(n));
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_marker.empty() && request.find(m_marker) != std::string::npos) {
          faulty = true;
          // Copied under the lock, so arming again later does not alter the fault of this request.
          fault = m_fault;
          announced = m_announced;
          delay = m_delay;
          // Makes the fault fire for one request only, even when several connections carry the
          // marker.
          m_marker.clear();
        }
        // Above 4 MiB only the last 1 MiB is kept, so the costly erase is rare and a marker across
        // the cut is still found.
        if (request.size() > (1u << 22)) request.erase(0, request.size() - (1u << 20));
      }
    }
    if (q[1].revents) {
      const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
      if (n <= 0 && held) serverOpen = false;
      if (n <= 0 && !held) break;
      if (held) continue;
      if (faulty && fault == Fault::Drop) {
        ++m_fired;
        break;
      }
      if (faulty && fault == Fault::Hold) {
        ++m_fired;
        // Counts the connections held at this moment; the exit below takes this one off again.
        ++m_holding;
        held = true;
        continue;
      }
      if (faulty) {
        // The whole answer first, then reshaped or late; the connection goes on as before.
        answer.append(buffer, static_cast<size_t>(n));
        if (!TSTHttpAnswerComplete(answer)) continue;
        ++m_fired;
        const std::string out =
            fault == Fault::Reshape ? TSTReshapedDimeAnswer(answer, announced, true) : answer;
        if (fault == Fault::Delay) {
          const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(delay);
          // The delay sleeps in steps of 20 ms so that a stop or a change of m_delayEnds cuts it
          // short; the answer is then sent at once, unchanged.
          const int endsAtStart = m_delayEnds;
          while (!m_stop && m_delayEnds == endsAtStart && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        answer.clear();
        // Later requests on this connection pass unaltered until the proxy is armed again.
        faulty = false;
        request.clear();
        if (!SendAll(iClient, out.data(), out.size())) break;
        continue;
      }
      if (!SendAll(iClient, buffer, static_cast<size_t>(n))) break;
      request.clear();  // the next request on a kept connection is looked at afresh
    }
  }
  if (held) --m_holding;
  if (server >= 0) ::close(server);
  ::close(iClient);
}
