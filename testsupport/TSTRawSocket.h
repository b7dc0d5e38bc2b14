// Raw loopback sockets for the tests of hostile peers: a request sent byte for byte as given,
// a service that answers by trickling its bytes, a client that trickles its request.
#ifndef TSTRawSocket_h
#define TSTRawSocket_h

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Sends the bytes to 127.0.0.1:iPort and returns everything answered until the service closes
// the connection or iTimeoutMs pass.
std::string TSTRawExchange(int iPort, const std::string& iBytes, int iTimeoutMs = 5000);

// TSTRawExchange with the bytes sent in pieces of iPiece bytes, iIntervalMs apart: a slow but
// steady client.
std::string TSTPacedExchange(int iPort, const std::string& iBytes, size_t iPiece, int iIntervalMs, int iTimeoutMs = 5000);

// TSTRawExchange with the bytes sent in steps: each step waits its milliseconds, then sends its
// bytes (a client that pauses where it likes). Returns what was answered, as TSTRawExchange.
std::string TSTSteppedExchange(int iPort, const std::vector<std::pair<int, std::string>>& iSteps, int iTimeoutMs = 5000);

// A request of iBytes, sent one byte every iIntervalMs. Returns how long the service let it go
// on: until it closed the connection or refused a byte (or iGiveUpMs passed).
std::chrono::milliseconds TSTTrickleRequest(int iPort, const std::string& iBytes, int iIntervalMs, int iGiveUpMs);

// iCount connections to 127.0.0.1:iPort, each of which sends iFirst at once and then iNext
// every iIntervalMs (what the service answers is read and dropped) until the object ends or
// the service closes it: slow or idle clients that hold what the service gives a connection.
class TSTHeldConnections {
 public:
  TSTHeldConnections(int iPort, int iCount, std::string iFirst, std::string iNext, int iIntervalMs);
  ~TSTHeldConnections();  // closes them all
  TSTHeldConnections(const TSTHeldConnections&) = delete;
  TSTHeldConnections& operator=(const TSTHeldConnections&) = delete;
  // Those that connected.
  int Connected() const { return m_connected; }

 private:
  void Hold(int iFd);
  std::string m_first, m_next;
  int m_interval;
  std::atomic<int> m_connected{0};
  std::atomic<bool> m_stop{false};
  std::vector<std::thread> m_threads;
};

// A service on a free loopback port that reads each request's header and then answers with
// iHead at once and iTrickled one byte every iIntervalMs, until it is through or stopped.
class TSTTrickleServer {
 public:
  TSTTrickleServer(std::string iHead, std::string iTrickled, int iIntervalMs);
  ~TSTTrickleServer();
  TSTTrickleServer(const TSTTrickleServer&) = delete;
  TSTTrickleServer& operator=(const TSTTrickleServer&) = delete;
  int Port() const { return m_port; }
  // Bytes trickled so far over all connections.
  size_t Trickled() const { return m_trickled; }

 private:
  void Run();
  std::string m_head, m_trickled_bytes;
  int m_interval;
  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<size_t> m_trickled{0};
  std::thread m_thread;
};

// A service on a free loopback port that keeps its connections open and answers every complete
// request (header and Content-Length body) with the pieces of iAnswer(number of the connection,
// from 1), iPauseMs apart. SendUnasked puts bytes on the newest connection outside any
// request: an answer that comes late, after the client has its answer.
class TSTKeptConnectionServer {
 public:
  explicit TSTKeptConnectionServer(std::function<std::vector<std::string>(int)> iAnswer, int iPauseMs = 0);
  ~TSTKeptConnectionServer();
  TSTKeptConnectionServer(const TSTKeptConnectionServer&) = delete;
  TSTKeptConnectionServer& operator=(const TSTKeptConnectionServer&) = delete;
  int Port() const { return m_port; }
  // False when there is no connection or the bytes cannot be sent; they are on their way to the
  // client when it returns.
  bool SendUnasked(const std::string& iBytes);
  int Connections() const { return m_connections; }
  // Every complete request received so far (header and body), in the order they came.
  std::vector<std::string> Requests() const;

 private:
  void Run();
  std::function<std::vector<std::string>(int)> m_answer;
  std::vector<std::string> m_requests;  // under m_mutex
  int m_pause = 0;
  int m_listen = -1;
  int m_port = 0;
  mutable std::mutex m_mutex;  // the connections, their sends and the requests
  std::vector<int> m_fds;      // open connections, the newest last
  std::atomic<int> m_connections{0};
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

// A proxy on a free loopback port in front of the service at 127.0.0.1:iTargetPort that passes
// every byte both ways, except on the first connection whose request holds iMarker: there it
// passes the request, waits for the first bytes of the service's answer (the service has then
// carried the request out) and closes both connections without passing them on. The client
// sees an answer lost on the way back.
class TSTAnswerDropProxy {
 public:
  TSTAnswerDropProxy(int iTargetPort, std::string iMarker);
  ~TSTAnswerDropProxy();
  TSTAnswerDropProxy(const TSTAnswerDropProxy&) = delete;
  TSTAnswerDropProxy& operator=(const TSTAnswerDropProxy&) = delete;
  int Port() const { return m_port; }
  // Whether an answer was dropped.
  bool Dropped() const { return m_dropped; }

 private:
  void Run();
  void Serve(int iClient);
  int m_target;
  std::string m_marker;
  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_armed{true};
  std::atomic<bool> m_dropped{false};
  std::mutex m_mutex;  // the connection threads
  std::vector<std::thread> m_connections;
  std::thread m_thread;
};

// A download answer of the PDM service's binding with a DIME attachment of iSize bytes, split
// into the HTTP head and its first bytes (iHead) and the rest (iRest), for TSTTrickleServer.
void TSTDimeDownloadAnswer(size_t iSize, std::string* oHead, std::string* oRest);

#endif
