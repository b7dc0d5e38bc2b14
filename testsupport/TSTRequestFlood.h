// A flood of clients for the tests and benchmarks of the loopback PDM service: iClients
// connections to 127.0.0.1:iPort (from the loopback address iFrom), each sending the request,
// reading its answer until the service closes the connection, and sending it again on a new
// connection, as fast as the service answers; all of them driven by one thread with poll.
// Traffic goes to the loopback address only.
#ifndef TSTRequestFlood_h
#define TSTRequestFlood_h

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class TSTRequestFlood {
 public:
  TSTRequestFlood(int iPort, std::string iRequest, int iClients, const std::string& iFrom = "127.0.0.1")
      : m_request(std::move(iRequest)), m_clients(static_cast<size_t>(iClients)) {
    m_to.sin_family = AF_INET;
    m_to.sin_port = htons(static_cast<uint16_t>(iPort));
    m_to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_from.sin_family = AF_INET;
    (void)::inet_pton(AF_INET, iFrom.c_str(), &m_from.sin_addr);
    m_thread = std::thread([this] { Run(); });
  }
  ~TSTRequestFlood() { Stop(); }
  TSTRequestFlood(const TSTRequestFlood&) = delete;
  TSTRequestFlood& operator=(const TSTRequestFlood&) = delete;

  // The answers read whole so far (the service closed the connection after some bytes).
  long Answers() const { return m_answers; }
  // The requests sent whole so far.
  long Sent() const { return m_sent; }
  void Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
  }
  // Paused, no client sends a new request; those on their way are answered.
  void Pause(bool iPaused) { m_paused = iPaused; }
  // The clients whose request is on its way (sent or being sent, its answer not read yet).
  int InFlight() const { return m_inFlight; }

 private:
  struct Client {
    int fd = -1;
    bool connecting = false;
    size_t sent = 0;
    size_t read = 0;
  };

  void Open(Client& ioClient) {
    ioClient = Client();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&m_from), sizeof m_from) != 0 ||
        (::connect(fd, reinterpret_cast<const sockaddr*>(&m_to), sizeof m_to) != 0 && errno != EINPROGRESS)) {
      ::close(fd);
      return;
    }
    ioClient.fd = fd;
    ioClient.connecting = true;
    ++m_inFlight;
  }

  void Close(Client& ioClient) {
    if (ioClient.fd < 0) return;
    ::close(ioClient.fd);
    ioClient.fd = -1;
    --m_inFlight;
  }

  void Run() {
    std::vector<pollfd> fds(m_clients.size());
    char buffer[65536];
    while (!m_stop) {
      for (size_t i = 0; i < m_clients.size(); ++i) {
        Client& c = m_clients[i];
        if (c.fd < 0 && !m_paused) Open(c);
        const bool sending = c.fd >= 0 && (c.connecting || c.sent < m_request.size());
        fds[i] = {c.fd, static_cast<short>(sending ? POLLOUT : POLLIN), 0};
      }
      if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
      for (size_t i = 0; i < m_clients.size(); ++i) {
        Client& c = m_clients[i];
        if (c.fd < 0 || fds[i].revents == 0) continue;
        if (c.connecting) {
          int error = 0;
          socklen_t length = sizeof error;
          if (::getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            Close(c);
            continue;
          }
          c.connecting = false;
        }
        if (c.sent < m_request.size()) {
          const ssize_t n = ::send(c.fd, m_request.data() + c.sent, m_request.size() - c.sent, MSG_NOSIGNAL);
          if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) Close(c);
          if (n > 0 && (c.sent += static_cast<size_t>(n)) == m_request.size()) ++m_sent;
          continue;
        }
        const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
        if (n > 0) {
          c.read += static_cast<size_t>(n);
        } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
          if (c.read > 0) ++m_answers;
          Close(c);  // a new connection sends the request again at the next turn
        }
      }
    }
    for (Client& c : m_clients) Close(c);
  }

  std::string m_request;
  sockaddr_in m_to{}, m_from{};
  std::vector<Client> m_clients;
  std::atomic<bool> m_stop{false}, m_paused{false};
  std::atomic<int> m_inFlight{0};
  std::atomic<long> m_answers{0}, m_sent{0};
  std::thread m_thread;
};

#endif
