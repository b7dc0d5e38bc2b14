// The stateful PDM service in this process under requests that must not hold up the others or
// grow faster than their size, driven through the generated call stubs.
//
// Logins: a logged-in user's count query, its median time while 16 other clients keep logging
// in with a wrong password (each on its connection, each trying again as soon as it is
// answered), over its median time without them. The password hash of a login costs tens of
// milliseconds; it must be no wait for the user's query (goal <= 2).
//
// Flood: the same query in alternating rounds, a second in a quiet service and a second while
// 128 clients flood it with logins of a user name that is refused (half of them on connections
// they keep alive, half on a new connection for each try; each tries again as soon as it is
// answered); each round gives the ratio of the two medians, the target is the median of the
// rounds (goal <= 1.5). The rate of the refused logins is printed beside it.
//
// New names: the same rounds while 100 clients send wrong logins each with a user name and a
// password never sent before (each on a new connection); the target is the median of the
// rounds' ratios of the query's medians (goal <= 1.5, as for the flood of one name), and a second
// one the ratio of the user's own login times, flooded over quiet (goal <= 1.5).
//
// Sizes: requests of 1,000 and of 16,000 units, timed in alternation, per unit: a createItem
// with that many attributes, an updateItem of the new item with that many further attribute
// names, an updatePdmFileData of it with that many CATIA properties, and a customExpand over a
// level of that many tree objects from a part that synchronizeSubParts gave that many
// relations (per relation, the fastest of three expands). Work that grows with the square of
// the request gives 16; the goal is <= 2 each. The time per unit of synchronizeSubParts is
// printed beside them.
//
// Unread answers: a user's query of the scripted service, its median time while one session
// holds 70 downloads of a 16 MiB file whose answers it does not read (more than the service
// has workers), over its median time without them (goal <= 2).
//
// Many sessions: a user's query of the stateful service, its median time while another user
// holds 9 sessions with 8 downloads each of a 16 MiB file whose answers it does not read (72:
// more than the service has workers), over its median time without them (goal <= 2, as for
// the unread answers of one session).
//
// Without a session: the same query in alternating rounds, a second in a quiet service and a
// second while 400 connections send requests of 65,000 bytes without a session (each again on
// a new connection as soon as it is answered); the target is the median of the rounds' ratios of
// the two medians (goal <= 2).
//
// One user's sessions: a user's query, its median time after another user has tried to open
// 2,000 sessions (64 connections logging in with the right password, each again as soon as it is
// answered), over its median time before (goal <= 2).
//
// Logins beside logins: the user's own login (on a new connection from her address, the hash as
// costly as the program makes it), its median time of 7 while another user logs in with the right
// password over 64 connections from her address, and while three other users do from 99 other
// addresses (each again as soon as it is answered), over its median time of 7 in the quiet
// service: she waits for no queue of theirs, at most for the hashes in hand (goal <= 3 each).
//
// Refusals from her own address: her logins (11, each on a new connection) while 2 clients send
// logins of her name with a password already found wrong from her address as fast as they can
// (each on a new connection, gone at once): the median over the quiet median (goal <= 3), and the
// slowest over the quiet median (goal <= 20: within a second of a quiet login of some 50 ms).
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BenchTarget.h"
#include "LoopbackSockets.h"
#include "PdmBenchClient.h"
#include "PdmServer.h"
#include "QKTTestSupport.h"
#include "TSTRawSocket.h"
#include "TSTRequestFlood.h"
#include "soapH.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kParts = 200;
constexpr int kFailingClients = 16;
constexpr int kFloodingClients = 128;
constexpr int kFloodRounds = 7;
constexpr int kNewNameClients = 100;
constexpr int kSmall = 1000;
constexpr int kLarge = 16000;
constexpr int kAlternations = 7;
constexpr int kUnreadDownloads = 70;
constexpr int kGreedySessions = 9;
constexpr int kDownloadsPerSession = 8;
constexpr size_t kLargeFile = 16u << 20;
constexpr int kWithoutSessionClients = 400;
constexpr size_t kWithoutSessionRequest = 65000;
constexpr int kSessionLogins = 2000;
constexpr int kSessionLoginClients = 64;
constexpr int kOwnLogins = 7;
constexpr int kOtherLoginClients = 64;
constexpr int kOtherAddresses = 99;
constexpr int kRefusedFlooders = 2;
constexpr int kLoginsBesideRefusals = 11;

using pdmbench::A;
using pdmbench::Number;
using pdmbench::Request;

// A client of the service on a connection it keeps alive.
class Client : public pdmbench::Client {
 public:
  explicit Client(std::string iUrl) : pdmbench::Client(std::move(iUrl), SOAP_C_UTFSTRING | SOAP_IO_KEEPALIVE, 120) {}
};

// Parts "P-000000" ... (the parents of the expands), the child "C-1" and the document "F-1" with
// a file of kLargeFile bytes.
bool MakeDataset(const std::string& iFolder) {
  std::string items = "<?xml version=\"1.0\"?>\n<items>\n";
  for (int i = 0; i < kParts; ++i)
    items += "<o>" + A("id", "P-" + Number(i)) + A("itemtype", "Part") + A("item_number", "B-" + Number(i)) +
             A("revision", "A") + A("state", "In Work") + "</o>\n";
  items += "<o>" + A("id", "C-1") + A("itemtype", "Part") + A("item_number", "C-1") + A("revision", "A") +
           A("state", "In Work") + "</o>\n";
  items += "<o>" + A("id", "F-1") + A("itemtype", "Document") + A("item_number", "F-1") + A("revision", "A") +
           A("state", "In Work") + "</o>\n</items>\n";
  const std::string rules =
      "<rules><names key=\"id\" class=\"itemtype\" relation=\"relationtype\" left=\"source_relationship\" "
      "right=\"related_relationship\" partNumber=\"item_number\"/><structure relation=\"Part BOM\"/></rules>\n";
  return ::mkdir(iFolder.c_str(), 0700) == 0 && WriteTextFile(iFolder + "/items.xml", items) &&
         WriteTextFile(iFolder + "/relations.xml", "<relations/>\n") && WriteTextFile(iFolder + "/rules.xml", rules) &&
         WriteTextFile(iFolder + "/session.xml", "<o>" + A("UseBomPartStructure", "true") + "</o>\n") &&
         ::mkdir((iFolder + "/files").c_str(), 0700) == 0 && ::mkdir((iFolder + "/files/F-1").c_str(), 0700) == 0 &&
         WriteTextFile(iFolder + "/files/F-1/1", std::string(kLargeFile, 'x'));
}

// The HTTP request of a download in a session, as a client sends it; the request text is escaped.
std::string DownloadRequest(const std::string& iSession, const std::string& iRequest) {
  std::string escaped;
  for (char c : iRequest) {
    if (c == '<') escaped += "&lt;";
    else if (c == '>') escaped += "&gt;";
    else if (c == '&') escaped += "&amp;";
    else escaped += c;
  }
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:ns1=\"service:Vantrell\"><SOAP-ENV:Header><ns4:sessionID xmlns:ns4=\"http://xml.apache.org/axis/session\">" +
      iSession + "</ns4:sessionID></SOAP-ENV:Header><SOAP-ENV:Body><ns1:download><system>S</system><request>" + escaped +
      "</request></ns1:download></SOAP-ENV:Body></SOAP-ENV:Envelope>";
  return "POST /ZORTA/services/VantrellService HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n"
         "Content-Length: " + std::to_string(xml.size()) + "\r\n\r\n" + xml;
}

// Connections to the service on iPort that each send their request and read no answer; false
// when one could not be sent. The caller closes oFds.
bool SendUnread(int iPort, const std::string& iRequest, int iCount, std::vector<int>& oFds) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(iPort));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (int i = 0; i < iCount; ++i) {
    const int fd = loopback::Connect(address);
    if (fd < 0) return false;
    oFds.push_back(fd);
    if (!loopback::SendAll(fd, iRequest.data(), iRequest.size())) return false;
  }
  return true;
}


double Seconds(Clock::time_point iStart) { return std::chrono::duration<double>(Clock::now() - iStart).count(); }

double Median(std::vector<double> iTimes) {
  if (iTimes.empty()) return 1e30;
  std::sort(iTimes.begin(), iTimes.end());
  return iTimes[iTimes.size() / 2];
}

// The times of the count queries that fit into iSeconds, one every 5 to 15 ms as a user's
// client sends them (not back to back: a query sent right after its answer would find the
// service's lock free more often than one sent at any moment); false when one failed.
bool TimeQueries(Client& ioClient, double iSeconds, std::vector<double>& oTimes) {
  const std::string count = Request("count", "<o onlyCount=\"true\">" + A("itemtype", "Part") + "<d>" +
                                                 A("item_number", "B-00001*") + "</d></o>");
  std::mt19937 random(42);
  std::uniform_int_distribution<int> pause(5000, 15000);
  const auto end = Clock::now() + std::chrono::duration<double>(iSeconds);
  while (Clock::now() < end) {
    const auto start = Clock::now();
    const std::string answer = ioClient.Call("query", count);
    oTimes.push_back(Seconds(start));
    if (answer.find("<return>10</return>") == std::string::npos) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
  }
  return true;
}

struct LoginResult {
  bool ok = false;
  double quiet = 0, busy = 0;
  long refusals = 0;
  double busySeconds = 0;
};

// Clients that keep logging in as iUser with a wrong password while `failing` is set, each
// trying again as soon as it is answered: on connections they keep alive, or, with iReconnecting,
// every other one on a new connection for each try. Without iUser, each try sends a user name
// and a password never sent before, on a new connection.
class WrongLogins {
 public:
  WrongLogins(const std::string& iUrl, int iClients, const char* iUser, bool iReconnecting) {
    for (int i = 0; i < iClients; ++i)
      m_threads.emplace_back([this, iUrl, iUser, i, keptAlive = iUser && (!iReconnecting || i % 2 == 0)] {
        pdmbench::Client client(iUrl, keptAlive ? SOAP_C_UTFSTRING | SOAP_IO_KEEPALIVE : SOAP_C_UTFSTRING, 120);
        for (long n = 0; !m_stop; ++n) {
          if (!failing) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
          }
          ++m_inFlight;
          const std::string made = "intruder-" + std::to_string(i) + "-" + std::to_string(n);
          const bool in = iUser ? client.Login("a wrong password", iUser) : client.Login(made.c_str(), made.c_str());
          if (in) ++m_unanswered;  // a session for a wrong password
          else if (client.Answered()) ++m_refusals;
          else ++m_unanswered;
          --m_inFlight;
        }
      });
  }
  ~WrongLogins() {
    m_stop = true;
    for (std::thread& t : m_threads) t.join();
  }
  WrongLogins(const WrongLogins&) = delete;
  WrongLogins& operator=(const WrongLogins&) = delete;
  // Stops them and waits until the last tries are answered.
  void Quiet() {
    failing = false;
    while (m_inFlight > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  long Refusals() const { return m_refusals; }
  bool AllAnsweredAsRefusals() const { return m_unanswered == 0; }

  std::atomic<bool> failing{false};

 private:
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_inFlight{0};
  std::atomic<long> m_refusals{0}, m_unanswered{0};
  std::vector<std::thread> m_threads;
};

LoginResult MeasureLogins(const std::string& iUrl) {
  LoginResult result;
  Client user(iUrl);
  if (!user.Login("bench-secret")) return result;
  std::vector<double> quiet, busy;
  if (!TimeQueries(user, 3, quiet)) return result;
  WrongLogins failing(iUrl, kFailingClients, "bench", false);
  failing.failing = true;
  const auto start = Clock::now();
  const bool queriesOk = TimeQueries(user, 6, busy);
  result.busySeconds = Seconds(start);
  failing.Quiet();
  result.refusals = failing.Refusals();
  result.ok = queriesOk && failing.AllAnsweredAsRefusals() && result.refusals >= kFailingClients;
  result.quiet = Median(quiet);
  result.busy = Median(busy);
  return result;
}

struct FloodResult {
  bool ok = false;
  BenchAlternations ratios, logins;
  long refusals = 0;
  double floodSeconds = 0;
};

// The time of the user's own login, on a new connection; negative when it failed. The session
// ends after it (the user's sessions are bounded: the idlest would end for the next ones).
double TimeLogin(const std::string& iUrl) {
  pdmbench::Client client(iUrl, SOAP_C_UTFSTRING, 120);
  const auto start = Clock::now();
  if (!client.Login("bench-secret")) return -1;
  const double took = Seconds(start);
  return client.Logout() ? took : -1;
}

// iUser: the name the flood sends; none: a new name each try (kNewNameClients clients).
FloodResult MeasureFlood(const std::string& iUrl, const char* iUser) {
  FloodResult result;
  Client user(iUrl);
  if (!user.Login("bench-secret")) return result;
  WrongLogins flood(iUrl, iUser ? kFloodingClients : kNewNameClients, iUser, true);
  bool queriesOk = true;
  for (int round = 0; round < kFloodRounds && queriesOk; ++round) {
    std::vector<double> quiet, busy;
    flood.Quiet();
    queriesOk = TimeQueries(user, 1, quiet);
    const double quietLogin = TimeLogin(iUrl);
    flood.failing = true;
    const auto start = Clock::now();
    queriesOk = queriesOk && TimeQueries(user, 1, busy);
    const double busyLogin = TimeLogin(iUrl);
    result.floodSeconds += Seconds(start);
    queriesOk = queriesOk && quietLogin > 0 && busyLogin > 0;
    result.ratios.Add(Median(quiet), Median(busy));
    result.logins.Add(quietLogin, busyLogin);
  }
  flood.Quiet();
  result.refusals = flood.Refusals();
  result.ok = queriesOk && flood.AllAnsweredAsRefusals() && result.refusals >= (iUser ? kFloodingClients : kNewNameClients);
  return result;
}

// ---- unread answers ----

struct UnreadResult {
  bool ok = false;
  double quiet = 0, busy = 0;
};

UnreadResult MeasureUnreadAnswers(const std::string& iFolder) {
  UnreadResult result;
  const std::string file = iFolder + "/large.bin";
  if (!WriteTextFile(file, std::string(kLargeFile, 'x'))) return result;
  pdmserver::PdmServer server;
  std::string error;
  if (!server.Start(0, &error)) return result;
  pdmserver::PdmRule download;
  download.operation = "download";
  download.returnText = "<done/>";
  pdmserver::PdmAttachment attachment;
  attachment.file = file;
  download.attachments = {attachment};
  server.AddRule(download);
  pdmserver::PdmRule query;
  query.operation = "query";
  query.returnText = "<return>10</return>";
  server.AddRule(query);
  Client user(server.Endpoint());
  std::vector<double> quiet, busy;
  if (!TimeQueries(user, 1, quiet)) {
    std::printf("the query failed in the quiet service\n");
    return result;
  }
  std::vector<int> greedy;
  const bool sent = SendUnread(server.Port(), DownloadRequest("greedy", "R"), kUnreadDownloads, greedy);
  const bool queriesOk = TimeQueries(user, 3, busy);
  for (int fd : greedy) ::close(fd);
  if (!sent) std::printf("the downloads could not be sent\n");
  result.ok = sent && queriesOk;
  result.quiet = Median(quiet);
  result.busy = Median(busy);
  return result;
}

// Another user's sessions, each with downloads whose answers it does not read, beside the
// user's queries.
UnreadResult MeasureManySessions(const std::string& iUrl, int iPort) {
  UnreadResult result;
  Client user(iUrl);
  if (!user.Login("bench-secret")) return result;
  std::vector<double> quiet, busy;
  if (!TimeQueries(user, 1, quiet)) {
    std::printf("the query failed in the quiet service\n");
    return result;
  }
  std::vector<int> greedy;
  bool sent = true;
  for (int s = 0; s < kGreedySessions && sent; ++s) {
    pdmbench::Client other(iUrl, SOAP_C_UTFSTRING, 120);
    sent = other.Login("greedy-secret", "greedy") &&
           SendUnread(iPort, DownloadRequest(other.Session(), Request("download", "<o>" + A("id", "F-1") + "</o>")),
                      kDownloadsPerSession, greedy);
  }
  const bool queriesOk = TimeQueries(user, 3, busy);
  for (int fd : greedy) ::close(fd);
  if (!sent) std::printf("the downloads of the other user could not be sent\n");
  result.ok = sent && queriesOk;
  result.quiet = Median(quiet);
  result.busy = Median(busy);
  return result;
}

// ---- requests without a session, one user's sessions ----

// The HTTP request of a query of iBytes bytes that names no session, as a client sends it that
// closes its connection after the answer.
std::string QueryWithoutSession(size_t iBytes) {
  auto request = [](size_t iFiller) {
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:ns1=\"service:Vantrell\"><SOAP-ENV:Body><ns1:query><system>S</system><request>&lt;request&gt;&lt;function "
        "name=\"query\"&gt;&lt;o&gt;&lt;a name=\"id\"&gt;P-000001&lt;/a&gt;&lt;/o&gt;&lt;/function&gt;&lt;/request&gt;" +
        std::string(iFiller, ' ') + "</request></ns1:query></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    return "POST /ZORTA/services/VantrellService HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n"
           "Connection: close\r\nContent-Length: " + std::to_string(xml.size()) + "\r\n\r\n" + xml;
  };
  const size_t bare = request(0).size();
  const size_t head = request(iBytes - bare).size() - iBytes;
  return request(iBytes - bare - head);
}

// The HTTP request of a login, as a client sends it that closes its connection after the answer.
std::string LoginRequest(const std::string& iUser, const std::string& iPassword) {
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:ns1=\"service:Vantrell\"><SOAP-ENV:Body><ns1:login><system>S</system><user>" + iUser + "</user><password>" +
      iPassword + "</password><languageID>en</languageID></ns1:login></SOAP-ENV:Body></SOAP-ENV:Envelope>";
  return "POST /ZORTA/services/VantrellService HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n"
         "Connection: close\r\nContent-Length: " + std::to_string(xml.size()) + "\r\n\r\n" + xml;
}

FloodResult MeasureWithoutSession(const std::string& iUrl, int iPort) {
  FloodResult result;
  Client user(iUrl);
  if (!user.Login("bench-secret")) return result;
  TSTRequestFlood flood(iPort, QueryWithoutSession(kWithoutSessionRequest), kWithoutSessionClients);
  bool queriesOk = true;
  std::vector<double> quietAll, busyAll;
  for (int round = 0; round < kFloodRounds && queriesOk; ++round) {
    flood.Pause(true);
    for (const auto start = Clock::now(); flood.InFlight() > 0 && Seconds(start) < 30;)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::vector<double> quiet, busy;
    queriesOk = TimeQueries(user, 1, quiet);
    const long before = flood.Sent();
    flood.Pause(false);
    const auto start = Clock::now();
    while (flood.Sent() - before < kWithoutSessionClients && Seconds(start) < 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    queriesOk = queriesOk && TimeQueries(user, 1, busy);
    result.floodSeconds += Seconds(start);
    result.ratios.Add(Median(quiet), Median(busy));
    quietAll.insert(quietAll.end(), quiet.begin(), quiet.end());
    busyAll.insert(busyAll.end(), busy.begin(), busy.end());
  }
  flood.Stop();
  result.refusals = flood.Answers();  // each one a fault: the requests name no session
  std::printf("count query: %.3f ms alone, %.3f ms beside %d connections sending requests of %zu bytes without a "
              "session (%.0f answered a second)\n",
              Median(quietAll) * 1e3, Median(busyAll) * 1e3, kWithoutSessionClients, kWithoutSessionRequest,
              result.refusals / result.floodSeconds);
  result.ok = queriesOk && result.refusals > 0;
  return result;
}

UnreadResult MeasureOneUsersSessions(pdmserver::PdmServer& ioServer) {
  UnreadResult result;
  Client user(ioServer.Endpoint());
  if (!user.Login("bench-secret")) return result;
  std::vector<double> quiet, busy;
  if (!TimeQueries(user, 2, quiet)) return result;
  TSTRequestFlood flood(ioServer.Port(), LoginRequest("many", "many-secret"), kSessionLoginClients);
  const auto start = Clock::now();
  while (flood.Answers() < kSessionLogins && Seconds(start) < 120)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  flood.Stop();
  int open = 0;
  ioServer.ReadState([&](const pdmserver::PdmStateView& iView) {
    auto many = iView.sessionsPerUser.find("many");
    open = many == iView.sessionsPerUser.end() ? 0 : many->second;
  });
  const bool queriesOk = TimeQueries(user, 2, busy);
  std::printf("count query: %.3f ms before, %.3f ms after another user's %ld logins in %.1f s (%d sessions open)\n",
              Median(quiet) * 1e3, Median(busy) * 1e3, flood.Answers(), Seconds(start), open);
  result.ok = queriesOk && flood.Answers() >= kSessionLogins;
  result.quiet = Median(quiet);
  result.busy = Median(busy);
  return result;
}

// ---- logins beside logins ----

// The median of iCount of the user's own logins, each on a new connection; negative when one failed.
double MedianLogin(const std::string& iUrl, int iCount, double* oSlowest = nullptr) {
  std::vector<double> times;
  for (int i = 0; i < iCount; ++i) {
    const double took = TimeLogin(iUrl);
    if (took < 0) return -1;
    times.push_back(took);
  }
  if (oSlowest) *oSlowest = *std::max_element(times.begin(), times.end());
  return Median(times);
}

struct LoginsBesideResult {
  bool ok = false;
  double quiet = 0, oneAddress = 0, otherAddresses = 0, besideRefusals = 0, slowestBesideRefusals = 0;
};

// iFloods: (user, password, address) of other users' right-password logins.
double LoginBesideFloods(const std::string& iUrl, int iPort, const std::vector<std::vector<std::string>>& iFloods,
                         int iClientsEach) {
  std::vector<std::unique_ptr<TSTRequestFlood>> floods;
  for (const auto& f : iFloods)
    floods.push_back(std::make_unique<TSTRequestFlood>(iPort, LoginRequest(f[0], f[1]), iClientsEach, f[2]));
  auto answered = [&] {
    long count = 0;
    for (const auto& f : floods) count += f->Answers();
    return count;
  };
  // Under way: their logins answered one after another.
  for (const auto start = Clock::now(); answered() < 40 && Seconds(start) < 60;)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const double median = MedianLogin(iUrl, kOwnLogins);
  for (auto& f : floods) f->Stop();
  return median;
}

LoginsBesideResult MeasureLoginsBesideLogins(const std::string& iUrl, int iPort) {
  LoginsBesideResult result;
  result.quiet = MedianLogin(iUrl, kOwnLogins);
  result.oneAddress = LoginBesideFloods(iUrl, iPort, {{"other", "other-secret", "127.0.0.1"}}, kOtherLoginClients);
  std::vector<std::vector<std::string>> others;
  for (int a = 0; a < kOtherAddresses; ++a) {
    const std::string user = a % 3 == 0 ? "other" : a % 3 == 1 ? "carl" : "dave";
    others.push_back({user, user + "-secret", "127.0.5." + std::to_string(a + 1)});
  }
  result.otherAddresses = LoginBesideFloods(iUrl, iPort, others, 1);
  // Her name with a password found wrong, from her address, each try on a new connection that
  // goes at once.
  pdmbench::Client typo(iUrl, SOAP_C_UTFSTRING, 120);
  (void)typo.Login("a wrong password");
  const std::string refused = LoginRequest("bench", "a wrong password");
  std::atomic<bool> stop{false};
  std::atomic<long> sent{0};
  std::vector<std::thread> flooders;
  for (int f = 0; f < kRefusedFlooders; ++f)
    flooders.emplace_back([&] {
      while (!stop) {
        TSTRawConnection connection(iPort);
        if (connection.Connected() && connection.Send(refused)) ++sent;
      }
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  result.besideRefusals = MedianLogin(iUrl, kLoginsBesideRefusals, &result.slowestBesideRefusals);
  stop = true;
  for (std::thread& t : flooders) t.join();
  std::printf("her login: %.1f ms alone, %.1f ms beside another user's logins over %d connections from her address, "
              "%.1f ms beside 3 users' logins from %d other addresses, %.1f ms (slowest %.1f ms) beside %ld refused "
              "logins of her name from her address\n",
              result.quiet * 1e3, result.oneAddress * 1e3, kOtherLoginClients, result.otherAddresses * 1e3,
              kOtherAddresses, result.besideRefusals * 1e3, result.slowestBesideRefusals * 1e3, sent.load());
  result.ok = result.quiet > 0 && result.oneAddress > 0 && result.otherAddresses > 0 && result.besideRefusals > 0;
  return result;
}

// ---- sizes ----

struct SizeTimes {
  double create = 0, update = 0, fileData = 0, sync = 0, expand = 0;  // seconds per unit
};

// One of each request at iUnits; the expand's parent is the next unused part.
bool TimeSizes(Client& ioClient, int iUnits, int& ioParent, SizeTimes& oTimes) {
  const std::string tag = std::to_string(iUnits) + "-" + std::to_string(ioParent);
  std::string create = "<o>" + A("itemtype", "Part") + "<d>";
  for (int i = 0; i < iUnits; ++i) create += A("attr_" + std::to_string(i), "value " + std::to_string(i));
  create += "</d></o>";
  auto start = Clock::now();
  const std::string created = ioClient.Call("invoke", Request("createItem", create));
  oTimes.create = Seconds(start) / iUnits;
  const size_t keyAt = created.find("<a name=\"id\">");
  if (keyAt == std::string::npos) return false;
  const size_t keyStart = keyAt + 13;
  const std::string key = created.substr(keyStart, created.find('<', keyStart) - keyStart);

  std::string update = "<o>" + A("id", key) + "<d>";
  for (int i = 0; i < iUnits; ++i) update += A("more_" + std::to_string(i), "value " + tag);
  update += "</d></o>";
  start = Clock::now();
  const std::string updated = ioClient.Call("invoke", Request("updateItem", update));
  oTimes.update = Seconds(start) / iUnits;
  if (updated.find("more_" + std::to_string(iUnits - 1)) == std::string::npos) return false;

  std::string fileData = "<o>" + A("id", key) + "<catiaProperties>";
  for (int i = 0; i < iUnits; ++i) fileData += A("CatiaProperty" + std::to_string(i), "value " + tag);
  fileData += "</catiaProperties></o>";
  start = Clock::now();
  const std::string stored = ioClient.Call("invoke", Request("updatePdmFileData", fileData));
  oTimes.fileData = Seconds(start) / iUnits;
  if (stored.find("CatiaProperty" + std::to_string(iUnits - 1)) == std::string::npos) return false;

  // iUnits relations from a part to C-1, then an expand over a level of iUnits tree objects
  // of which only the last one holds the class of C-1.
  const std::string parent = "P-" + Number(ioParent++);
  std::string children;
  for (int i = 0; i < iUnits; ++i) children += "<o action=\"create\">" + A("id", "C-1") + "<catiaProperties/></o>";
  start = Clock::now();
  const std::string synced =
      ioClient.Call("invoke", Request("synchronizeSubParts", "<o>" + A("id", parent) + "</o><children>" + children + "</children>"));
  oTimes.sync = Seconds(start) / iUnits;
  if (synced.find("C-1." + std::to_string(iUnits)) == std::string::npos) return false;
  std::string tree = "<pdmTree name=\"Bench\"><pdmTreeRel class=\"Part BOM\" direction=\"LEFT_TO_RIGHT\">";
  for (int i = 1; i < iUnits; ++i) tree += "<pdmTreeObj class=\"{ Document " + std::to_string(i) + " }\"/>";
  tree += "<pdmTreeObj class=\"{ Part Assembly }\"/></pdmTreeRel></pdmTree>";
  const std::string expand = Request("customExpand", "<o>" + A("id", parent) + A("itemtype", "Part") + "</o>" + tree);
  // The expand changes nothing: the fastest of three.
  std::string expanded;
  oTimes.expand = 1e30;
  for (int i = 0; i < 3; ++i) {
    start = Clock::now();
    expanded = ioClient.Call("invoke", expand);
    oTimes.expand = std::min(oTimes.expand, Seconds(start) / iUnits);
  }
  size_t relations = 0;
  for (size_t at = expanded.find("<r>"); at != std::string::npos; at = expanded.find("<r>", at + 1)) ++relations;
  return relations == static_cast<size_t>(iUnits);
}

}  // namespace

int main() {
  TempFolder folder;
  const std::string dataset = folder.File("dataset");
  // The users file as the program writes it: the default count of hash iterations.
  if (!folder.Ok() || !MakeDataset(dataset) ||
      !WriteTextFile(folder.File("users"), pdmserver::PdmUserLine("bench", "bench-secret") + "\n" +
                                               pdmserver::PdmUserLine("greedy", "greedy-secret") + "\n" +
                                               pdmserver::PdmUserLine("many", "many-secret", 1000) + "\n" +
                                               pdmserver::PdmUserLine("other", "other-secret") + "\n" +
                                               pdmserver::PdmUserLine("carl", "carl-secret") + "\n" +
                                               pdmserver::PdmUserLine("dave", "dave-secret") + "\n") ||
      ::chmod(folder.File("users").c_str(), 0600) != 0) {
    std::printf("no folder for the dataset\n");
    return 1;
  }
  const UnreadResult unread = MeasureUnreadAnswers(folder.Path());
  if (!unread.ok) {
    std::printf("a query failed beside the unread downloads\n");
    return 1;
  }
  std::printf("query: %.3f ms alone, %.3f ms beside %d downloads of one session whose answers are not read\n",
              unread.quiet * 1e3, unread.busy * 1e3, kUnreadDownloads);

  pdmserver::PdmServer server;
  pdmserver::PdmStatefulOptions options;
  options.dataset = dataset;
  options.users = folder.File("users");
  std::string error;
  if (!server.UseDataset(options, &error) || !server.Start(0, &error)) {
    std::printf("the service did not start: %s\n", error.c_str());
    return 1;
  }

  // The client of the sizes logs in first: the wrong logins below make its user name wait.
  Client client(server.Endpoint());
  if (!client.Login("bench-secret")) {
    std::printf("the login failed\n");
    return 1;
  }

  const UnreadResult sessions = MeasureManySessions(server.Endpoint(), server.Port());
  if (!sessions.ok) {
    std::printf("a query failed beside the other user's sessions\n");
    return 1;
  }
  std::printf("count query: %.3f ms alone, %.3f ms beside %d downloads in %d sessions of another user whose answers "
              "are not read\n",
              sessions.quiet * 1e3, sessions.busy * 1e3, kGreedySessions * kDownloadsPerSession, kGreedySessions);

  const FloodResult withoutSession = MeasureWithoutSession(server.Endpoint(), server.Port());
  if (!withoutSession.ok) {
    std::printf("a query failed beside the requests without a session\n");
    return 1;
  }
  const UnreadResult oneUsersSessions = MeasureOneUsersSessions(server);
  if (!oneUsersSessions.ok) {
    std::printf("a query or a login failed beside one user's sessions\n");
    return 1;
  }

  const LoginsBesideResult loginsBeside = MeasureLoginsBesideLogins(server.Endpoint(), server.Port());
  if (!loginsBeside.ok) {
    std::printf("a login failed beside other users' logins or refused ones\n");
    return 1;
  }

  const FloodResult flood = MeasureFlood(server.Endpoint(), "mallory");
  if (!flood.ok) {
    std::printf("a query or a refused login failed under the flood\n");
    return 1;
  }
  std::printf("count query beside %d clients flooding the service with wrong logins: %.1f refusals/s\n",
              kFloodingClients, flood.refusals / flood.floodSeconds);
  const FloodResult newNames = MeasureFlood(server.Endpoint(), nullptr);
  if (!newNames.ok) {
    std::printf("a query or a login failed beside the logins of new names\n");
    return 1;
  }
  std::printf("count query and login beside %d clients sending wrong logins of new names: %.1f refusals/s\n",
              kNewNameClients, newNames.refusals / newNames.floodSeconds);

  const LoginResult logins = MeasureLogins(server.Endpoint());
  if (!logins.ok) {
    std::printf("a query or a login failed\n");
    return 1;
  }
  std::printf("count query: %.3f ms alone, %.3f ms beside %d clients failing to log in (%.1f refusals/s)\n",
              logins.quiet * 1e3, logins.busy * 1e3, kFailingClients, logins.refusals / logins.busySeconds);

  BenchAlternations create, update, fileData, sync, expand;
  int parent = 0;
  SizeTimes small, large;
  // One round of both sizes first: what the first requests set up counts against neither.
  if (!TimeSizes(client, kSmall, parent, small) || !TimeSizes(client, kLarge, parent, large)) {
    std::printf("a request of the sizes failed\n");
    return 1;
  }
  for (int i = 0; i < kAlternations; ++i) {
    if (!TimeSizes(client, kSmall, parent, small) || !TimeSizes(client, kLarge, parent, large)) {
      std::printf("a request of the sizes failed\n");
      return 1;
    }
    create.Add(small.create, large.create);
    update.Add(small.update, large.update);
    fileData.Add(small.fileData, large.fileData);
    sync.Add(small.sync, large.sync);
    expand.Add(small.expand, large.expand);
  }
  std::printf("per unit at %d / %d: createItem %.2f / %.2f us, updateItem %.2f / %.2f us, updatePdmFileData "
              "%.2f / %.2f us, customExpand %.2f / %.2f us\n",
              kSmall, kLarge, small.create * 1e6, large.create * 1e6, small.update * 1e6, large.update * 1e6,
              small.fileData * 1e6, large.fileData * 1e6, small.expand * 1e6, large.expand * 1e6);

  Target("pdmservice_query_beside_failed_logins", logins.busy / logins.quiet, 2);
  Target("pdmservice_query_beside_login_flood", flood.ratios, 1.5);
  Target("pdmservice_query_beside_unread_downloads", unread.busy / unread.quiet, 2);
  Target("pdmservice_query_beside_other_users_sessions", sessions.busy / sessions.quiet, 2);
  Target("pdmservice_query_beside_requests_without_session", withoutSession.ratios, 2);
  Target("pdmservice_query_beside_one_users_sessions", oneUsersSessions.busy / oneUsersSessions.quiet, 2);
  Target("pdmservice_query_beside_new_name_flood", newNames.ratios, 1.5);
  Target("pdmservice_login_beside_new_name_flood", newNames.logins, 1.5);
  Target("pdmservice_login_beside_logins_from_her_address", loginsBeside.oneAddress / loginsBeside.quiet, 3);
  Target("pdmservice_login_beside_logins_from_other_addresses", loginsBeside.otherAddresses / loginsBeside.quiet, 3);
  Target("pdmservice_login_beside_refusals_from_her_address", loginsBeside.besideRefusals / loginsBeside.quiet, 3);
  Target("pdmservice_slowest_login_beside_refusals_from_her_address",
         loginsBeside.slowestBesideRefusals / loginsBeside.quiet, 20);
  Target("pdmservice_attributes_scaling",
         {{"createItem", create}, {"updateItem", update}, {"updatePdmFileData", fileData}}, 2);
  Target("pdmservice_custom_expand_scaling", expand, 2);
  InfoLine("pdmservice_sync_sub_parts_scaling", sync.Median());
  return 0;
}
