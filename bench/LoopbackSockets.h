// Plain loopback sockets for the benchmarks that compare a SOAP exchange with the same bytes
// moved over a raw connection: listen, connect, send whole, read one HTTP answer whole, round
// trips of recorded request bytes, and a relay that records the bytes of an exchange.
#ifndef LoopbackSockets_h
#define LoopbackSockets_h

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace loopback {

inline bool SendAll(int iSocket, const char* iBytes, size_t iLength) {
  while (iLength > 0) {
    const ssize_t m = ::send(iSocket, iBytes, iLength, MSG_NOSIGNAL);
    if (m <= 0) return false;
    iBytes += m;
    iLength -= static_cast<size_t>(m);
  }
  return true;
}

// A listening loopback socket; its port in ioAddr.
inline int Listen(sockaddr_in* ioAddr) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  *ioAddr = sockaddr_in{};
  ioAddr->sin_family = AF_INET;
  ioAddr->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof *ioAddr;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(ioAddr), sizeof *ioAddr) != 0 ||
      ::listen(listener, 4) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(ioAddr), &len) != 0) {
    if (listener >= 0) ::close(listener);
    return -1;
  }
  return listener;
}

inline int Connect(const sockaddr_in& iAddr) {
  const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (c >= 0 && ::connect(c, reinterpret_cast<const sockaddr*>(&iAddr), sizeof iAddr) == 0) return c;
  if (c >= 0) ::close(c);
  return -1;
}

// Reads one HTTP answer whole from the socket, appending it to ioBuffer (which may already hold
// bytes of it): its header and a body of Content-Length bytes or of chunks. The bytes read past
// the answer stay in ioBuffer; oAnswer gets the answer. False when the connection ends first or
// the answer cannot be read.
inline bool ReceiveHttpAnswer(int iSocket, std::string* ioBuffer, std::string* oAnswer) {
  char chunk[16384];
  auto more = [&]() {
    const ssize_t n = ::recv(iSocket, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    ioBuffer->append(chunk, static_cast<size_t>(n));
    return true;
  };
  size_t headerEnd;
  while ((headerEnd = ioBuffer->find("\r\n\r\n")) == std::string::npos)
    if (!more()) return false;
  headerEnd += 4;
  std::string header = ioBuffer->substr(0, headerEnd);
  for (char& ch : header) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  size_t end = 0;
  const size_t length = header.find("\r\ncontent-length:");
  if (length != std::string::npos) {
    end = headerEnd + std::strtoul(header.c_str() + length + 17, nullptr, 10);
    while (ioBuffer->size() < end)
      if (!more()) return false;
  } else if (header.find("transfer-encoding: chunked") != std::string::npos) {
    size_t at = headerEnd;
    for (;;) {
      size_t line;
      while ((line = ioBuffer->find("\r\n", at)) == std::string::npos)
        if (!more()) return false;
      const size_t size = std::strtoul(ioBuffer->c_str() + at, nullptr, 16);
      at = line + 2 + size + 2;  // the chunk and its line end; after the last one, the closing line end
      while (ioBuffer->size() < at)
        if (!more()) return false;
      if (size == 0) break;
    }
    end = at;
  } else {
    return false;
  }
  oAnswer->assign(*ioBuffer, 0, end);
  ioBuffer->erase(0, end);
  return true;
}

// Round trips of the given request bytes, written on a kept-alive raw loopback connection to the
// service at iPort, each answer read back whole: seconds per round trip. A connection the
// service closes is opened again, as the component would. The last answer in oAnswer.
inline double RawServiceRoundTrips(int iPort, const std::string& iRequest, int iCount, bool* ioOk, std::string* oAnswer) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(iPort));
  int c = Connect(addr);
  std::string buffer;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < iCount && c >= 0; ++i) {
    if (SendAll(c, iRequest.data(), iRequest.size()) && ReceiveHttpAnswer(c, &buffer, oAnswer)) continue;
    // The service closed the connection: once more on a new one.
    ::close(c);
    buffer.clear();
    c = Connect(addr);
    if (c < 0 || !SendAll(c, iRequest.data(), iRequest.size()) || !ReceiveHttpAnswer(c, &buffer, oAnswer))
      *ioOk = false;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (c < 0) *ioOk = false;
  if (c >= 0) ::close(c);
  return seconds / iCount;
}

// A loopback relay to the service that keeps the bytes going each way: the exact request and
// answer of one call, for the raw baseline.
class Recorder {
 public:
  bool Start(int iServicePort) {
    m_Listener = Listen(&m_Addr);
    if (m_Listener < 0) return false;
    m_Service = sockaddr_in{};
    m_Service.sin_family = AF_INET;
    m_Service.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_Service.sin_port = htons(static_cast<uint16_t>(iServicePort));
    m_Thread = std::thread([this] { Relay(); });
    return true;
  }
  int Port() const { return ntohs(m_Addr.sin_port); }
  void Clear() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Up.clear();
    m_Down.clear();
  }
  std::string Up() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Up;
  }
  std::string Down() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Down;
  }
  // After the client has closed its connection.
  void Join() {
    if (m_Thread.joinable()) m_Thread.join();
    if (m_Listener >= 0) ::close(m_Listener);
    m_Listener = -1;
  }
  ~Recorder() { Join(); }

 private:
  void Relay() {
    const int client = ::accept(m_Listener, nullptr, nullptr);
    const int service = client >= 0 ? Connect(m_Service) : -1;
    char buffer[65536];
    while (client >= 0 && service >= 0) {
      pollfd fds[2] = {{client, POLLIN, 0}, {service, POLLIN, 0}};
      if (::poll(fds, 2, 10000) <= 0) break;
      bool open = true;
      for (int i = 0; i < 2 && open; ++i) {
        if (!fds[i].revents) continue;
        const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
        if (n > 0) {
          // Kept before they go on: once the proxy has an answer, its bytes are here.
          std::lock_guard<std::mutex> lock(m_Mutex);
          (i == 0 ? m_Up : m_Down).append(buffer, static_cast<size_t>(n));
        }
        if (n <= 0 || !SendAll(fds[1 - i].fd, buffer, static_cast<size_t>(n))) {
          open = false;
          break;
        }
      }
      if (!open) break;
    }
    if (client >= 0) ::close(client);
    if (service >= 0) ::close(service);
  }

  int m_Listener = -1;
  sockaddr_in m_Addr{};
  sockaddr_in m_Service{};
  std::thread m_Thread;
  std::mutex m_Mutex;
  std::string m_Up, m_Down;
};

}  // namespace loopback

#endif
