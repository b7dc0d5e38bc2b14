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

// One connection to 127.0.0.1:iPort that a test drives step by step: what it sends, and the
// answers it reads or leaves unread.
class TSTRawConnection {
 public:
  // iReceiveBuffer > 0: the socket's receive buffer (set before it connects), so that a client
  // that reads nothing soon holds the service's writes.
  explicit TSTRawConnection(int iPort, int iReceiveBuffer = 0);
  ~TSTRawConnection();
  TSTRawConnection(const TSTRawConnection&) = delete;
  TSTRawConnection& operator=(const TSTRawConnection&) = delete;
  bool Connected() const { return m_fd >= 0; }
  bool Send(const std::string& iBytes);
  // One HTTP answer: its head and the body of the length it gives. Empty when the service closes
  // the connection, or iTimeoutMs pass, before the answer is whole.
  std::string ReadAnswer(int iTimeoutMs = 5000);
  // What arrives until the service closes the connection or iTimeoutMs pass.
  std::string ReadToEnd(int iTimeoutMs = 5000);

 private:
  bool Receive(std::chrono::steady_clock::time_point iEnd);
  int m_fd = -1;
  std::string m_buffer;  // read, not handed out yet
};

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

// A listener on a free loopback port that serves each connection it accepts in a thread of its
// own with the function given (which closes the connection), until Stop: the front of the
// proxies below.
class TSTConnectionThreads {
 public:
  TSTConnectionThreads(int iBacklog, std::function<void(int)> iServe);
  ~TSTConnectionThreads() { Stop(); }
  TSTConnectionThreads(const TSTConnectionThreads&) = delete;
  TSTConnectionThreads& operator=(const TSTConnectionThreads&) = delete;
  int Port() const { return m_port; }
  // Accepts no more connections and waits for the threads serving them (their function returns
  // once its owner told it to stop).
  void Stop();

 private:
  void Run();
  std::function<void(int)> m_serve;
  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::mutex m_mutex;  // the connection threads
  std::vector<std::thread> m_connections;
  std::thread m_thread;
};

// A proxy on a free loopback port in front of the service at 127.0.0.1:iTargetPort that passes
// every byte both ways, except on the first connection whose request holds iMarker: there it
// passes the request, waits for the first bytes of the service's answer (the service has then
// carried the request out) and closes both connections without passing them on. The client
// sees an answer lost on the way back. With several markers, the answers of several requests
// are lost, one after the other: each marker is looked for only after the answer of the one
// before it was dropped. The proxy keeps every request the clients sent, each whole as it came
// (head and body), in the order their first bytes arrived.
class TSTAnswerDropProxy {
 public:
  TSTAnswerDropProxy(int iTargetPort, std::string iMarker);
  TSTAnswerDropProxy(int iTargetPort, std::vector<std::string> iMarkers);
  ~TSTAnswerDropProxy();
  TSTAnswerDropProxy(const TSTAnswerDropProxy&) = delete;
  TSTAnswerDropProxy& operator=(const TSTAnswerDropProxy&) = delete;
  int Port() const { return m_front.Port(); }
  // From now on the answers of the markers are held instead of dropped: the client's connection
  // stays open and gets nothing, until the client ends or the proxy goes (the client waits, as
  // for a service that carried the request out and never answered). Dropped() tells when one is.
  void HoldInsteadOfDropping() { m_hold = true; }
  // From now on the answers of the markers are passed on reshaped instead of dropped, each once
  // the service's whole answer is in: TSTReshapedDimeAnswer with iAnnounced and iWithLength.
  // Dropped() tells when one is.
  void ReshapeInsteadOfDropping(long iAnnounced, bool iWithLength) {
    m_reshape = true;
    m_announced = iAnnounced;
    m_withLength = iWithLength;
  }
  // The first iCount requests that hold the first marker are passed on with their answers, as
  // any other; the one after them is the first whose answer is dropped (held). Call before the
  // clients connect.
  void PassFirst(int iCount) { m_passes = iCount; }
  // Whether an answer was dropped (held); how many were.
  bool Dropped() const { return m_dropped > 0; }
  int DroppedCount() const { return m_dropped; }
  // The requests passed on so far, the dropped ones' included.
  std::vector<std::string> Requests() const;

 private:
  void Serve(int iClient);
  int m_target;
  std::vector<std::string> m_markers;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_dropped{0};
  std::atomic<bool> m_hold{false};
  std::atomic<bool> m_reshape{false};
  std::atomic<long> m_announced{0};
  std::atomic<bool> m_withLength{false};
  std::atomic<int> m_passes{0};  // requests holding the first marker still to pass on
  mutable std::mutex m_mutex;  // the requests and the next marker
  size_t m_nextMarker = 0;     // the marker looked for now; all are used up at m_markers.size()
  std::vector<std::string> m_requests;
  TSTConnectionThreads m_front;  // last: its threads serve with the members above
};

// A proxy on a free loopback port in front of the service at 127.0.0.1:iTargetPort that passes
// every byte both ways until a test arms it: then the first request whose bytes hold the marker
// armed gets its fault, and the proxy is unarmed again. The faults, each after the service has
// carried the request out (its answer began): the answer dropped (both connections closed), held
// (the client gets nothing until it ends or the proxy goes), reshaped (a DIME answer whose
// attachment announces more or fewer bytes than it carries, see TSTReshapedDimeAnswer) or passed
// on late (after iDelayMs, or sooner at EndDelays). Several proxies may serve one service, one per client.
class TSTFaultProxy {
 public:
  enum class Fault { Drop, Hold, Reshape, Delay };
  explicit TSTFaultProxy(int iTargetPort);
  ~TSTFaultProxy();
  TSTFaultProxy(const TSTFaultProxy&) = delete;
  TSTFaultProxy& operator=(const TSTFaultProxy&) = delete;
  int Port() const { return m_front.Port(); }
  // Arms the fault for the next request that holds the marker (an earlier arming is replaced).
  void Arm(const std::string& iMarker, Fault iFault, long iAnnounced = 0, int iDelayMs = 0);
  void Disarm();
  // Whether the armed fault met its request (and how many did since the proxy started).
  int Fired() const { return m_fired; }
  // Whether an answer is held now.
  bool Holding() const { return m_holding > 0; }
  // Lets every held answer go nowhere: their clients' connections are closed.
  void ReleaseHeld() { ++m_releases; }
  // Passes every answer that waits out its delay on now.
  void EndDelays() { ++m_delayEnds; }

 private:
  void Serve(int iClient);
  int m_target;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_fired{0};
  std::atomic<int> m_holding{0};
  std::atomic<int> m_releases{0};
  std::atomic<int> m_delayEnds{0};
  mutable std::mutex m_mutex;  // the arming
  std::string m_marker;        // empty: unarmed
  Fault m_fault = Fault::Drop;
  long m_announced = 0;
  int m_delay = 0;
  TSTConnectionThreads m_front;  // last: its threads serve with the members above
};

// The text of a SOAP request as it came over HTTP (head and body, its length ahead or chunked):
// the request text it carries, its escapes undone ("&lt;" as "<", and so on), so that a test
// reads the request the client wrote. Empty when it holds no body.
std::string TSTSoapRequestText(const std::string& iHttpRequest);

// Whether the text holds a whole HTTP answer: its head and the body its length gives, or the
// last chunk of a chunked body.
bool TSTHttpAnswerComplete(const std::string& iAnswer);

// A whole HTTP answer whose body is a DIME message, reshaped: its second record (the attachment)
// announces iAnnounced bytes more than it carries (fewer when negative); the bytes sent stay as
// they were. The body goes out with its length in the head (iWithLength) or as one chunk.
// The answer as it was when it holds no such record.
std::string TSTReshapedDimeAnswer(const std::string& iAnswer, long iAnnounced, bool iWithLength);

// A download answer of the PDM service's binding with a DIME attachment of iSize bytes, split
// into the HTTP head and its first bytes (iHead) and the rest (iRest), for TSTTrickleServer.
void TSTDimeDownloadAnswer(size_t iSize, std::string* oHead, std::string* oRest);

#endif
