// The pdmserver program: port on standard output, script file, stop on SIGTERM and SIGINT.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <atomic>
#include <fstream>
#include <map>
#include <memory>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PdmDataset.h"
#include "PdmLoginThrottle.h"
#include "PdmStatefulService.h"
#include "TSTBuildPaths.h"
#include "QKTTestSupport.h"
#include "TSTCertificates.h"
#include "TSTRawSocket.h"
#include "TSTRequestFlood.h"
#include "soapH.h"

extern char** environ;

namespace {

// The program started with an argument vector, its standard output and error on pipes; with
// iDescriptorLimit > 0, under that limit of open descriptors.
class Program {
 public:
  // iEnvironment: NAME=VALUE entries beside (or over) the test's own environment.
  explicit Program(std::vector<std::string> iArgs, int iDescriptorLimit = 0, std::vector<std::string> iEnvironment = {}) {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
    if (iDescriptorLimit > 0) {
      StartLimited(std::move(iArgs), iDescriptorLimit, out, err);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);  // an empty standard input
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    iArgs.insert(iArgs.begin(), PDMSERVER_PROGRAM);
    std::vector<char*> argv;
    for (std::string& a : iArgs) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    std::vector<std::string> entries = std::move(iEnvironment);
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('=') + 1);
      if (std::none_of(entries.begin(), entries.end(), [&](const std::string& i) { return i.rfind(name, 0) == 0; }))
        entries.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : entries) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    if (posix_spawn(&m_pid, PDMSERVER_PROGRAM, &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    m_out = out[0];
    m_err = err[0];
  }
  ~Program() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0) ::close(m_out);
    if (m_err >= 0) ::close(m_err);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Started() const { return m_pid > 0; }
  // A line of standard output, waiting at most 5 s.
  std::string OutputLine() {
    std::string line;
    char c;
    while (Readable(m_out) && ::read(m_out, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  std::string ErrorText() {
    std::string text;
    char buf[256];
    ssize_t n;
    while (Readable(m_err) && (n = ::read(m_err, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    return text;
  }
  // The exit code, or -1 when the program does not end within 5 s or ends by a signal.
  // A minute at most: a sanitized key derivation on a busy machine takes seconds.
  int Wait() {
    for (int i = 0; i < 6000; ++i) {
      int status = 0;
      if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  void Signal(int iSignal) { ::kill(m_pid, iSignal); }
  // Its resident memory (kB); -1 when it cannot be read.
  long ResidentKb() const {
    std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
  }
  // Its peak resident memory (kB); -1 when it cannot be read.
  long PeakKb() const {
    std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
  }
  // The processor time it has used so far, in its own code and in the system's for it (seconds);
  // -1 when it cannot be read. Unlike the time on the clock, a busy machine does not stretch it.
  double CpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(m_pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's name (which may hold blanks, in parentheses): state, then
    // eleven more, then utime and stime in clock ticks.
    const size_t name = text.rfind(')');
    if (name == std::string::npos) return -1;
    std::istringstream fields(text.substr(name + 1));
    std::string field;
    for (int i = 0; i < 12 && fields >> field;) ++i;
    long long user = 0, system = 0;
    if (!(fields >> user >> system)) return -1;
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }
  // The bytes it has written so far, to files and connections ("wchar" of its I/O counters);
  // -1 when they cannot be read.
  long long WrittenBytes() const {
    std::ifstream io("/proc/" + std::to_string(m_pid) + "/io");
    for (std::string line; std::getline(io, line);)
      if (line.rfind("wchar:", 0) == 0) return std::stoll(line.substr(6));
    return -1;
  }
  // The files it holds open that have no name (those its requests are received into).
  int UnnamedFiles() const {
    int count = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(m_pid) + "/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
      const std::string target = std::filesystem::read_symlink(it->path(), ec).string();
      count += target.size() > 10 && target.compare(target.size() - 10, 10, " (deleted)") == 0;
    }
    return count;
  }
  // The descriptors it holds open now.
  int OpenDescriptors() const {
    int count = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(m_pid) + "/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
      ++count;
    return count;
  }

 private:
  // A child that sets its limit, then runs the program (only calls a child of a process with
  // threads may make before it runs another program).
  void StartLimited(std::vector<std::string> iArgs, int iLimit, const int iOut[2], const int iErr[2]) {
    iArgs.insert(iArgs.begin(), PDMSERVER_PROGRAM);
    std::vector<char*> argv;
    for (std::string& a : iArgs) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    m_pid = ::fork();
    if (m_pid == 0) {
      const rlimit limit{static_cast<rlim_t>(iLimit), static_cast<rlim_t>(iLimit)};
      if (::dup2(nothing, 0) < 0 || ::dup2(iOut[1], 1) < 0 || ::dup2(iErr[1], 2) < 0 || ::setrlimit(RLIMIT_NOFILE, &limit) != 0)
        ::_exit(127);
      ::execve(PDMSERVER_PROGRAM, argv.data(), environ);
      ::_exit(127);
    }
    if (nothing >= 0) ::close(nothing);
    ::close(iOut[1]);
    ::close(iErr[1]);
    m_out = iOut[0];
    m_err = iErr[0];
  }

  static bool Readable(int iFd) {
    pollfd p{iFd, POLLIN, 0};
    return ::poll(&p, 1, 5000) == 1;
  }
  pid_t m_pid = -1;
  int m_out = -1;
  int m_err = -1;
};

// Sends the login and ends the context: the return text, or "fault: " and the fault string.
std::string CallLogin(struct soap* soap, const std::string& url, _ns1__login& req) {
  _ns1__loginResponse resp;
  std::string result;
  if (soap_call___ns3__login(soap, url.c_str(), nullptr, &req, &resp) == SOAP_OK) {
    result = resp.loginReturn ? resp.loginReturn : "(null)";
  } else {
    soap_set_fault(soap);
    const char** why = soap_faultstring(soap);
    result = std::string("fault: ") + (why && *why ? *why : "(no fault string)");
  }
  soap_destroy(soap);
  soap_end(soap);
  soap_free(soap);
  return result;
}

// A login over HTTP, or over HTTPS trusting the CA file when one is given.
std::string Login(int iPort, const std::string& iCaFile = "") {
  struct soap* soap = soap_new1(SOAP_C_UTFSTRING);
  soap->socket_flags = MSG_NOSIGNAL;
  soap->connect_timeout = soap->send_timeout = soap->recv_timeout = 5;
  std::string url = "http://127.0.0.1:" + std::to_string(iPort) + "/ZORTA/services/VantrellService";
  if (!iCaFile.empty()) {
    soap_ssl_client_context(soap, SOAP_SSL_DEFAULT, nullptr, nullptr, iCaFile.c_str(), nullptr, nullptr);
    url = "https://127.0.0.1:" + std::to_string(iPort) + "/ZORTA/services/VantrellService";
  }
  _ns1__login req;
  req.soap_default(soap);
  req.user = soap_strdup(soap, "anna");
  return CallLogin(soap, url, req);
}

// A session of the stateful program: a login, then requests through "invoke" and uploads with
// the session's id. Each call gives the return text, or "fault: " and the fault string.
class StatefulSession {
 public:
  explicit StatefulSession(int iPort)
      : m_soap(soap_new1(SOAP_C_UTFSTRING)), m_url("http://127.0.0.1:" + std::to_string(iPort) + "/ZORTA/services/VantrellService") {
    m_soap->socket_flags = MSG_NOSIGNAL;
    m_soap->connect_timeout = m_soap->send_timeout = m_soap->recv_timeout = 5;
  }
  ~StatefulSession() {
    soap_destroy(m_soap);
    soap_end(m_soap);
    soap_free(m_soap);
  }
  StatefulSession(const StatefulSession&) = delete;
  StatefulSession& operator=(const StatefulSession&) = delete;

  std::string Login(const std::string& iUser) {
    _ns1__login in;
    in.soap_default(m_soap);
    in.system = Dup("Aras");
    in.user = Dup(iUser);
    in.password = Dup("");
    _ns1__loginResponse out;
    const int rc = soap_call___ns3__login(m_soap, m_url.c_str(), nullptr, &in, &out);
    if (rc == SOAP_OK && m_soap->header && m_soap->header->ns4__sessionID) m_id = m_soap->header->ns4__sessionID;
    return Finish(rc, out.loginReturn);
  }
  std::string Invoke(const std::string& iFunction, const std::string& iKey) {
    Header();
    _ns1__invoke in;
    in.soap_default(m_soap);
    in.system = Dup("Aras");
    in.functionName = Dup("invoke");
    in.request = Dup(Request(iFunction, iKey));
    _ns1__invokeResponse out;
    const int rc = soap_call___ns3__invoke(m_soap, m_url.c_str(), nullptr, &in, &out);
    return Finish(rc, out.invokeReturn);
  }
  // As a DIME attachment, or with iInline in the request's XML.
  std::string Upload(const std::string& iKey, const std::string& iBytes, bool iInline = false) {
    Header();
    _ns1__upload in;
    in.soap_default(m_soap);
    in.system = Dup("Aras");
    in.request = Dup(Request("upload", iKey));
    in.uploadData = soap_new_ns5__Data(m_soap);
    in.uploadData->__ptr = reinterpret_cast<unsigned char*>(Dup(iBytes));
    in.uploadData->__size = static_cast<int>(iBytes.size());
    in.uploadData->type = iInline ? nullptr : Dup("");
    if (!iInline) soap_set_omode(m_soap, SOAP_ENC_DIME);
    _ns1__uploadResponse out;
    const int rc = soap_call___ns3__upload(m_soap, m_url.c_str(), nullptr, &in, &out);
    soap_clr_omode(m_soap, SOAP_ENC_DIME);
    return Finish(rc, out.uploadReturn);
  }
  std::string Logout() {
    Header();
    _ns1__logout in;
    in.soap_default(m_soap);
    in.system = Dup("Aras");
    _ns1__logoutResponse out;
    const int rc = soap_call___ns3__logout(m_soap, m_url.c_str(), nullptr, &in, &out);
    return Finish(rc, out.logoutReturn);
  }
  const std::string& Id() const { return m_id; }

 private:
  static std::string Request(const std::string& iFunction, const std::string& iKey) {
    return "<request><function name=\"" + iFunction + "\"><o><a name=\"id\">" + iKey + "</a></o></function></request>";
  }
  char* Dup(const std::string& iText) { return soap_strdup(m_soap, iText.c_str()); }
  void Header() {
    soap_header(m_soap);
    m_soap->header->ns4__sessionID = Dup(m_id);
    m_soap->header->ns6__ClientID = nullptr;
  }
  std::string Finish(int iRc, const char* iAnswer) {
    std::string result;
    if (iRc == SOAP_OK) {
      result = iAnswer ? iAnswer : "(null)";
    } else {
      soap_set_fault(m_soap);
      const char** why = soap_faultstring(m_soap);
      result = std::string("fault: ") + (why && *why ? *why : "(no fault string)");
    }
    soap_destroy(m_soap);
    soap_end(m_soap);
    return result;
  }
  struct soap* m_soap;
  std::string m_url, m_id;
};

// A users file of anna (whose password is empty), readable by its owner only.
bool WriteAnna(const std::string& iPath) {
  return WriteTextFile(iPath, pdmserver::PdmUserLine("anna", "", 1000) + "\n") && ::chmod(iPath.c_str(), 0600) == 0;
}

// A users file of anna with the password "anna-secret", readable by its owner only.
bool WriteAnnaWithPassword(const std::string& iPath) {
  return WriteTextFile(iPath, pdmserver::PdmUserLine("anna", "anna-secret", 1000) + "\n") && ::chmod(iPath.c_str(), 0600) == 0;
}

// A login of anna with the password given, over a connection from the loopback address given:
// the return text, or "fault: " and the fault string.
std::string LoginFrom(int iPort, const std::string& iAddress, const std::string& iPassword) {
  struct soap* soap = soap_new1(SOAP_C_UTFSTRING);
  soap->socket_flags = MSG_NOSIGNAL;
  soap->connect_timeout = soap->send_timeout = soap->recv_timeout = 10;
  soap->client_addr = iAddress.c_str();
  const std::string url = "http://127.0.0.1:" + std::to_string(iPort) + "/ZORTA/services/VantrellService";
  _ns1__login req;
  req.soap_default(soap);
  req.system = soap_strdup(soap, "Aras");
  req.user = soap_strdup(soap, "anna");
  req.password = soap_strdup(soap, iPassword.c_str());
  return CallLogin(soap, url, req);
}

// A users file of these users, each with an empty password, readable by its owner only.
bool WriteUsers(const std::string& iPath, const std::vector<std::string>& iNames) {
  std::string lines;
  for (const std::string& name : iNames) lines += pdmserver::PdmUserLine(name, "", 1000) + "\n";
  return WriteTextFile(iPath, lines) && ::chmod(iPath.c_str(), 0600) == 0;
}

// The HTTP request of an operation whose request text names one item, in a session, as a client
// writes it that closes its connection after the answer; with iFiller, the request text is that
// much longer (a large request).
std::string RawRequest(const std::string& iOperation, const std::string& iSession, const std::string& iKey,
                       size_t iFiller = 0) {
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:ns1=\"service:Vantrell\"><SOAP-ENV:Header><ns4:sessionID xmlns:ns4=\"http://xml.apache.org/axis/session\">" +
      iSession + "</ns4:sessionID></SOAP-ENV:Header><SOAP-ENV:Body><ns1:" + iOperation +
      "><system>Aras</system><request>&lt;request&gt;&lt;function name=\"" + iOperation +
      "\"&gt;&lt;o&gt;&lt;a name=\"id\"&gt;" + iKey + "&lt;/a&gt;&lt;/o&gt;&lt;/function&gt;&lt;/request&gt;" +
      std::string(iFiller, ' ') + "</request></ns1:" + iOperation + "></SOAP-ENV:Body></SOAP-ENV:Envelope>";
  return "POST /ZORTA/services/VantrellService HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\n"
         "Connection: close\r\nContent-Length: " + std::to_string(xml.size()) + "\r\n\r\n" + xml;
}

TEST(PdmServerProgram, ServesItsScriptOnThePortItPrintsUntilStopped) {
  TempFolder folder;
  ASSERT_TRUE(WriteTextFile(folder.File("answer.xml"), "<session user=\"anna\"/>"));
  ASSERT_TRUE(WriteTextFile(folder.File("demo.script"), "[login]\nreturn-file = answer.xml\nsession = S-1\n"));
  for (int signal : {SIGTERM, SIGINT}) {
    Program program({"--port", "0", "--script", folder.File("demo.script")});
    ASSERT_TRUE(program.Started());
    int port = std::atoi(program.OutputLine().c_str());
    ASSERT_GT(port, 0);
    EXPECT_EQ(Login(port), "<session user=\"anna\"/>");
    program.Signal(signal);
    EXPECT_EQ(program.Wait(), 0);
  }
}

TEST(PdmServerProgram, ServesHttpsWithTheCertificateItIsGiven) {
  TempFolder folder;
  TSTCertificateAuthority ca("pdmserver test CA");
  ASSERT_TRUE(ca.WriteCertificate(folder.File("ca.pem")));
  ASSERT_TRUE(ca.IssueServerCertificate("IP:127.0.0.1", folder.File("server.pem"), folder.File("server.key")));
  ASSERT_TRUE(WriteTextFile(folder.File("demo.script"), "[login]\nreturn = welcome\n"));
  Program program({"--script", folder.File("demo.script"), "--tls-cert", folder.File("server.pem"), "--tls-key",
                   folder.File("server.key")});
  ASSERT_TRUE(program.Started());
  int port = std::atoi(program.OutputLine().c_str());
  ASSERT_GT(port, 0);
  EXPECT_EQ(Login(port, folder.File("ca.pem")), "welcome");
  // A plain HTTP client gets no answer, and the service goes on serving.
  EXPECT_EQ(Login(port).rfind("fault: ", 0), 0u);
  EXPECT_EQ(Login(port, folder.File("ca.pem")), "welcome");
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(), 0);
}

TEST(PdmServerProgram, WithoutAScriptEveryOperationIsAFault) {
  Program program({});
  ASSERT_TRUE(program.Started());
  int port = std::atoi(program.OutputLine().c_str());
  ASSERT_GT(port, 0);
  EXPECT_EQ(Login(port), "fault: pdmserver: nothing is scripted for the operation \"login\"");
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(), 0);
}

TEST(PdmServerProgram, ServesADatasetToItsUsersAndSavesItsState) {
  TempFolder folder;
  std::string line;
  {
    // The users-file line comes from the program itself, the password from its standard input.
    Program maker({"--make-user", "anna"});
    ASSERT_TRUE(maker.Started());
    EXPECT_EQ(maker.Wait(), 0);
    line = maker.OutputLine();
  }
  EXPECT_EQ(line.rfind("anna pbkdf2-sha256 ", 0), 0u) << line;
  {
    // With --md5 the line fits the digest that an MD5 schema sends for the typed password.
    Program maker({"--make-user", "anna", "--md5"});
    ASSERT_TRUE(maker.Started());
    EXPECT_EQ(maker.Wait(), 0);
    ASSERT_TRUE(WriteTextFile(folder.File("md5-users"), maker.OutputLine() + "\n"));
    ASSERT_EQ(::chmod(folder.File("md5-users").c_str(), 0600), 0);
    std::vector<pdmserver::PdmUser> users;
    std::string error;
    ASSERT_TRUE(pdmserver::PdmLoadUsers(folder.File("md5-users"), users, error)) << error;
    ASSERT_EQ(users.size(), 1u);
    EXPECT_TRUE(pdmserver::PdmPasswordFits(users[0], "d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_FALSE(pdmserver::PdmPasswordFits(users[0], ""));
  }
  ASSERT_TRUE(WriteTextFile(folder.File("users"), line + "\n"));
  ASSERT_EQ(::chmod(folder.File("users").c_str(), 0600), 0);
  Program program({"--dataset", PDMSERVER_DEMO_DATASET, "--users", folder.File("users"), "--state-out", folder.File("state"),
                   "--session-timeout", "60"});
  ASSERT_TRUE(program.Started());
  const int port = std::atoi(program.OutputLine().c_str());
  ASSERT_GT(port, 0) << program.ErrorText();
  EXPECT_NE(Login(port).find("success=\"true\""), std::string::npos);
  EXPECT_NE(ReadTextFile(folder.File("state") + "/state.xml").find("<a name=\"id\">A-100</a>"), std::string::npos);
  ASSERT_TRUE(WriteTextFile(folder.File("state") + "/state.xml", "the state of the first run"));
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(), 0);

  // A start over that state is refused and leaves it; one over a state folder where only a
  // temporary file of an interrupted save is left takes the folder and removes the file.
  Program again({"--dataset", PDMSERVER_DEMO_DATASET, "--users", folder.File("users"), "--state-out", folder.File("state")});
  ASSERT_TRUE(again.Started());
  EXPECT_EQ(again.Wait(), 1);
  EXPECT_NE(again.ErrorText().find(folder.File("state") + "/state.xml: the state folder holds the state of an earlier run"),
            std::string::npos);
  EXPECT_EQ(ReadTextFile(folder.File("state") + "/state.xml"), "the state of the first run");
  ASSERT_EQ(::mkdir(folder.File("killed").c_str(), 0700), 0);
  ASSERT_TRUE(WriteTextFile(folder.File("killed") + "/state.xml.tmp", "<state>\n<o>"));
  // And an upload's file half-written when the run was killed.
  ASSERT_EQ(::mkdir(folder.File("killed/files").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(folder.File("killed/files/incoming").c_str(), 0700), 0);
  ASSERT_TRUE(WriteTextFile(folder.File("killed") + "/files/incoming/upload-1.bin", std::string(1 << 20, 'u')));
  Program afterKill({"--dataset", PDMSERVER_DEMO_DATASET, "--users", folder.File("users"), "--state-out", folder.File("killed")});
  ASSERT_TRUE(afterKill.Started());
  EXPECT_GT(std::atoi(afterKill.OutputLine().c_str()), 0) << afterKill.ErrorText();
  EXPECT_NE(::access((folder.File("killed") + "/state.xml.tmp").c_str(), F_OK), 0);
  EXPECT_NE(::access((folder.File("killed") + "/files/incoming/upload-1.bin").c_str(), F_OK), 0);
  EXPECT_NE(ReadTextFile(folder.File("killed") + "/state.xml").find("<a name=\"id\">A-100</a>"), std::string::npos);
  afterKill.Signal(SIGTERM);
  EXPECT_EQ(afterKill.Wait(), 0);
}

TEST(PdmServerProgram, AStartOverTheFilesOfAKilledRunIsRefusedAndLeavesThem) {
  TempFolder folder;
  ASSERT_TRUE(WriteAnna(folder.File("users")));
  const std::string state = folder.File("state");
  const std::string stored = state + "/files/442d323030/1";  // the first version D-200 stores
  {
    Program first({"--dataset", PDMSERVER_DEMO_DATASET, "--users", folder.File("users"), "--state-out", state});
    ASSERT_TRUE(first.Started());
    const int port = std::atoi(first.OutputLine().c_str());
    ASSERT_GT(port, 0) << first.ErrorText();
    StatefulSession anna(port);
    EXPECT_NE(anna.Login("anna").find("success=\"true\""), std::string::npos);
    EXPECT_NE(anna.Invoke("checkOut", "A-200").find("<v name=\"QktIsCheckedOutBy\">anna</v>"), std::string::npos);
    EXPECT_NE(anna.Upload("D-200", "the first run's version").find("<function name=\"upload\">"), std::string::npos);
    EXPECT_EQ(ReadTextFile(stored), "the first run's version");
    first.Signal(SIGKILL);
    EXPECT_EQ(first.Wait(), -1);
  }
  // The state goes aside, its files stay where it names them.
  ASSERT_EQ(std::rename((state + "/state.xml").c_str(), folder.File("state-of-run-1.xml").c_str()), 0);
  Program second({"--dataset", PDMSERVER_DEMO_DATASET, "--users", folder.File("users"), "--state-out", state});
  ASSERT_TRUE(second.Started());
  EXPECT_EQ(second.Wait(), 1);
  EXPECT_NE(second.ErrorText().find(state + "/files: the state folder holds the files of an earlier run"), std::string::npos);
  EXPECT_EQ(ReadTextFile(stored), "the first run's version");
  EXPECT_NE(::access((state + "/state.xml").c_str(), F_OK), 0);
  EXPECT_NE(ReadTextFile(folder.File("state-of-run-1.xml")).find(stored), std::string::npos);
}

// Under a limit of open descriptors, more clients than it leaves room for hold connections with
// bodies that arrive a byte at a time: the service holds fewer connections than the limit, so a
// user logs in, and what she changes is saved with its file.
TEST(PdmServerProgram, UnderADescriptorLimitClientsAreServedAndChangesSaved) {
  TempFolder folder;
  ASSERT_TRUE(WriteAnna(folder.File("users")));
  const std::string state = folder.File("state");
  constexpr int kLimit = 192;
  Program program({"--dataset", PDMSERVER_DEMO_DATASET, "--users", folder.File("users"), "--state-out", state}, kLimit);
  ASSERT_TRUE(program.Started());
  const int port = std::atoi(program.OutputLine().c_str());
  ASSERT_GT(port, 0) << program.ErrorText();
  TSTHeldConnections holders(port, kLimit + 30,
                             "POST /ZORTA/services/VantrellService HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n"
                             "Content-Length: 1000\r\n\r\n",
                             " ", 20000);
  EXPECT_EQ(holders.Connected(), kLimit + 30);
  StatefulSession anna(port);
  EXPECT_NE(anna.Login("anna").find("success=\"true\""), std::string::npos);
  // The crowd came before her: room is left for the state, the store and the workers' files.
  EXPECT_LT(program.OpenDescriptors(), kLimit - 64);
  EXPECT_NE(anna.Invoke("checkOut", "A-200").find("<v name=\"QktIsCheckedOutBy\">anna</v>"), std::string::npos);
  EXPECT_NE(anna.Upload("D-200", "saved beside the crowd").find("<function name=\"upload\">"), std::string::npos);
  EXPECT_EQ(ReadTextFile(state + "/files/442d323030/1"), "saved beside the crowd");
  EXPECT_NE(ReadTextFile(state + "/state.xml").find(state + "/files/442d323030/1"), std::string::npos);
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(), 0);
}

TEST(PdmServerProgram, AChangeWhoseStateCannotBeSavedIsRefusedAndNotKept) {
  TempFolder folder;
  ASSERT_TRUE(WriteAnna(folder.File("users")));
  const std::string state = folder.File("state");
  Program program({"--dataset", PDMSERVER_DEMO_DATASET, "--users", folder.File("users"), "--state-out", state});
  ASSERT_TRUE(program.Started());
  const int port = std::atoi(program.OutputLine().c_str());
  ASSERT_GT(port, 0) << program.ErrorText();
  StatefulSession anna(port);
  EXPECT_NE(anna.Login("anna").find("success=\"true\""), std::string::npos);
  const std::string checkOut = anna.Invoke("checkOut", "A-200");
  EXPECT_NE(checkOut.find("<v name=\"QktIsCheckedOutBy\">anna</v>"), std::string::npos) << checkOut;
  const std::string saved = ReadTextFile(state + "/state.xml");
  EXPECT_NE(saved.find("<v name=\"QktIsCheckedOutBy\">anna</v>"), std::string::npos);

  // The state's file cannot be replaced: a folder has its name.
  ASSERT_EQ(std::rename((state + "/state.xml").c_str(), folder.File("saved.xml").c_str()), 0);
  ASSERT_EQ(::mkdir((state + "/state.xml").c_str(), 0700), 0);
  const std::string d200 = anna.Invoke("getMetaDataOfObject", "D-200");
  const std::string refused = anna.Invoke("checkOut", "P-300");
  EXPECT_EQ(refused.rfind("fault: pdmserver: the state cannot be saved (" + state + "/state.xml: ", 0), 0u) << refused;
  EXPECT_NE(refused.find("the request \"checkOut\" was not carried out"), std::string::npos) << refused;
  const std::string upload = anna.Upload("D-200", "not kept");
  EXPECT_EQ(upload.rfind("fault: pdmserver: the state cannot be saved", 0), 0u) << upload;
  // Nothing of either stayed: the lock, the version and its file.
  EXPECT_NE(anna.Invoke("getMetaDataOfObject", "P-300").find("<v name=\"QktIsCheckedOutBy\"></v>"), std::string::npos);
  EXPECT_EQ(anna.Invoke("getMetaDataOfObject", "D-200"), d200);
  std::error_code ec;
  EXPECT_FALSE(std::filesystem::exists(state + "/files/442d323030", ec) &&
               !std::filesystem::is_empty(state + "/files/442d323030", ec));
  EXPECT_EQ(ReadTextFile(folder.File("saved.xml")), saved);

  // Once the state can be written again, the next change is saved with what was kept before.
  ASSERT_EQ(::rmdir((state + "/state.xml").c_str()), 0);
  EXPECT_NE(anna.Invoke("checkOut", "P-300").find("<v name=\"QktIsCheckedOutBy\">anna</v>"), std::string::npos);
  // One item a line: P-300 is saved with its lock, D-200 with the version it had.
  std::map<std::string, std::string> lines;
  std::istringstream after(ReadTextFile(state + "/state.xml"));
  for (std::string line; std::getline(after, line);)
    for (const char* key : {"A-200", "P-300", "D-200"})
      if (line.find(std::string("<o><a name=\"id\">") + key + "</a>") == 0) lines[key] = line;
  EXPECT_NE(lines["A-200"].find("<v name=\"QktIsCheckedOutBy\">anna</v>"), std::string::npos) << lines["A-200"];
  EXPECT_NE(lines["P-300"].find("<v name=\"QktIsCheckedOutBy\">anna</v>"), std::string::npos) << lines["P-300"];
  EXPECT_NE(lines["D-200"].find("<file path="), std::string::npos) << lines["D-200"];
  EXPECT_EQ(lines["D-200"].find(state + "/files/"), std::string::npos) << lines["D-200"];
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(), 0);
}

// The program serves 6 requests of 10 MiB from its script: what they took goes back once they
// are answered (the program reads no record of them, so it keeps none).
TEST(PdmServerProgram, ServedRequestsLeaveNothingBehindInTheScriptedProgram) {
  TempFolder folder;
  ASSERT_TRUE(WriteTextFile(folder.File("script"), "[query]\nreturn = <answer/>\n"));
  Program program({"--script", folder.File("script")});
  ASSERT_TRUE(program.Started());
  const int port = std::atoi(program.OutputLine().c_str());
  ASSERT_GT(port, 0) << program.ErrorText();
  const std::string large = RawRequest("query", "S-1", "A-100", 10u << 20);
  EXPECT_NE(TSTRawExchange(port, large, 30000).find("&lt;answer/&gt;"), std::string::npos);
  const long before = program.ResidentKb();
  ASSERT_GT(before, 0);
  for (int i = 0; i < 6; ++i) {
    const std::string answer = TSTRawExchange(port, large, 30000);
    ASSERT_NE(answer.find("&lt;answer/&gt;"), std::string::npos) << "request " << i << ": " << answer.substr(0, 300);
  }
  // Kept, the 6 requests are 63 MB. The program hands freed memory back at most once a
  // second, so the bound is waited for. A program built with AddressSanitizer (as this test
  // program then is) keeps freed memory a while whatever it gives back: its memory tells nothing.
  if (dlsym(RTLD_DEFAULT, "__asan_init") != nullptr) GTEST_SKIP() << "the program's allocator keeps freed memory";
  long after = program.ResidentKb();
  for (int i = 0; i < 100 && after - before >= 32 * 1024; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    after = program.ResidentKb();
  }
  EXPECT_LT(after - before, 32 * 1024) << "kB more after the requests";
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(), 0);
}

// One user opens 9 sessions and asks in each for 8 downloads of a 16 MiB file whose answers it
// does not read: more than the service has workers. The workers serve a few of that user's
// requests at a time, whatever its sessions; another user logs in and is answered, query after
// query, while the downloads are held.
TEST(PdmServerProgram, OneUsersSessionsTogetherHoldAFewWorkers) {
  TempFolder folder;
  ASSERT_TRUE(WriteUsers(folder.File("users"), {"anna", "bob"}));
  Program program({"--dataset", PDMSERVER_DEMO_DATASET, "--users", folder.File("users"), "--state-out", folder.File("state")});
  ASSERT_TRUE(program.Started());
  const int port = std::atoi(program.OutputLine().c_str());
  ASSERT_GT(port, 0) << program.ErrorText();
  {
    StatefulSession anna(port);
    EXPECT_NE(anna.Login("anna").find("success=\"true\""), std::string::npos);
    EXPECT_NE(anna.Invoke("checkOut", "A-200").find("<v name=\"QktIsCheckedOutBy\">anna</v>"), std::string::npos);
    ASSERT_NE(anna.Upload("D-200", std::string(16u << 20, 'f')).find("<function name=\"upload\">"), std::string::npos);
  }
  constexpr int kSessions = 9, kDownloads = 8;
  std::vector<std::string> sessions;
  for (int s = 0; s < kSessions; ++s) {
    StatefulSession bob(port);
    ASSERT_NE(bob.Login("bob").find("success=\"true\""), std::string::npos) << "session " << s;
    sessions.push_back(bob.Id());
  }
  std::vector<std::unique_ptr<TSTRawConnection>> unread;
  for (const std::string& session : sessions)
    for (int d = 0; d < kDownloads; ++d) {
      unread.push_back(std::make_unique<TSTRawConnection>(port, 4096));
      ASSERT_TRUE(unread.back()->Send(RawRequest("download", session, "D-200")));
    }
  // A worker that writes an answer nobody reads gives up after 10 s; anna's calls wait 5 s at
  // most, so each is answered beside the held downloads, or fails.
  StatefulSession anna(port);
  EXPECT_NE(anna.Login("anna").find("success=\"true\""), std::string::npos);
  for (int i = 0; i < 3; ++i) {
    const std::string answer = anna.Invoke("query", "A-100");
    EXPECT_NE(answer.find("<a name=\"id\">A-100</a>"), std::string::npos) << "query " << i << ": " << answer.substr(0, 300);
  }
  unread.clear();
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(), 0);
}

// One user sends 16 requests of 2 MiB whose bodies stop past their first 1.06 MiB: each needs
// a file for its bytes past the memory, and 16 are what the service has. The user gets its share
// of them and is refused the others with the reason; another user's uploads of 2 MiB are then
// each taken and stored.
TEST(PdmServerProgram, OneUsersSlowRequestsTakeItsShareOfTheRequestFiles) {
  TempFolder folder;
  ASSERT_TRUE(WriteUsers(folder.File("users"), {"anna", "bob"}));
  const std::string state = folder.File("state");
  Program program({"--dataset", PDMSERVER_DEMO_DATASET, "--users", folder.File("users"), "--state-out", state});
  ASSERT_TRUE(program.Started());
  const int port = std::atoi(program.OutputLine().c_str());
  ASSERT_GT(port, 0) << program.ErrorText();
  StatefulSession bob(port);
  ASSERT_NE(bob.Login("bob").find("success=\"true\""), std::string::npos);
  const std::string slow = RawRequest("query", bob.Id(), "A-100", 2u << 20).substr(0, 1110000);
  constexpr int kSlow = 16;
  std::vector<std::unique_ptr<TSTRawConnection>> slowOnes;
  for (int i = 0; i < kSlow; ++i) {
    slowOnes.push_back(std::make_unique<TSTRawConnection>(port));
    ASSERT_TRUE(slowOnes.back()->Send(slow));
  }
  // Each has its file, or has been refused.
  std::vector<std::string> refusals(kSlow);
  int refused = 0;
  for (int i = 0; i < 600 && program.UnnamedFiles() + refused < kSlow; ++i)
    for (int c = 0; c < kSlow; ++c)
      if (refusals[c].empty() && !(refusals[c] = slowOnes[c]->ReadAnswer(50)).empty()) ++refused;
  EXPECT_EQ(refused, kSlow - 4);
  for (const std::string& refusal : refusals)
    if (!refusal.empty())
      EXPECT_NE(refusal.find("4 requests of user bob are being received into files already, one user's share of the 16"),
                std::string::npos)
          << refusal.substr(0, 600);

  StatefulSession anna(port);
  EXPECT_NE(anna.Login("anna").find("success=\"true\""), std::string::npos);
  EXPECT_NE(anna.Invoke("checkOut", "A-200").find("<v name=\"QktIsCheckedOutBy\">anna</v>"), std::string::npos);
  for (int i = 1; i <= 4; ++i) {
    const std::string file(2u << 20, static_cast<char>('0' + i));
    const std::string answer = anna.Upload("D-200", file);
    EXPECT_NE(answer.find("<function name=\"upload\">"), std::string::npos) << "upload " << i << ": " << answer.substr(0, 300);
    EXPECT_TRUE(ReadTextFile(state + "/files/442d323030/" + std::to_string(i)) == file) << "upload " << i;
  }
  slowOnes.clear();
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(), 0);
}

// An upload of 24 MiB is written to the disk once, as it arrives: the service writes little more
// than the file, and the store holds it whole.
TEST(PdmServerProgram, AnUploadIsWrittenToTheDiskOnce) {
  TempFolder folder;
  ASSERT_TRUE(WriteUsers(folder.File("users"), {"anna"}));
  const std::string state = folder.File("state");
  Program program({"--dataset", PDMSERVER_DEMO_DATASET, "--users", folder.File("users"), "--state-out", state});
  ASSERT_TRUE(program.Started());
  const int port = std::atoi(program.OutputLine().c_str());
  ASSERT_GT(port, 0) << program.ErrorText();
  StatefulSession anna(port);
  EXPECT_NE(anna.Login("anna").find("success=\"true\""), std::string::npos);
  EXPECT_NE(anna.Invoke("checkOut", "A-200").find("<v name=\"QktIsCheckedOutBy\">anna</v>"), std::string::npos);
  std::string file(24u << 20, 'a');  // no NUL: the session's upload sends a text
  for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>('a' + ((i * 131) >> 7) % 26);
  const long long before = program.WrittenBytes();
  ASSERT_GE(before, 0);
  const std::string answer = anna.Upload("D-200", file);
  const long long written = program.WrittenBytes() - before;
  EXPECT_NE(answer.find("<function name=\"upload\">"), std::string::npos) << answer.substr(0, 300);
  EXPECT_TRUE(ReadTextFile(state + "/files/442d323030/1") == file);
  // Received into a file of its own first and copied to the store after, it would be twice.
  EXPECT_LT(written, static_cast<long long>(file.size()) * 5 / 4) << "bytes written for an upload of " << file.size();
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(), 0);
}

TEST(PdmServerProgram, BadArgumentsAndScriptsEndItWithAClearMessage) {
  TempFolder folder;
  ASSERT_TRUE(WriteTextFile(folder.File("bad.script"), "[login]\nreturn = ok\n[nonsense]\n"));
  TSTCertificateAuthority ca("pdmserver test CA");
  ASSERT_TRUE(ca.IssueServerCertificate("DNS:localhost", folder.File("a.pem"), folder.File("a.key")));
  ASSERT_TRUE(ca.IssueServerCertificate("DNS:localhost", folder.File("b.pem"), folder.File("b.key")));
  ASSERT_TRUE(WriteTextFile(folder.File("users"), pdmserver::PdmUserLine("anna", "") + "\n"));
  ASSERT_EQ(::chmod(folder.File("users").c_str(), 0600), 0);
  ASSERT_TRUE(WriteTextFile(folder.File("open-users"), pdmserver::PdmUserLine("anna", "") + "\n"));
  ASSERT_EQ(::chmod(folder.File("open-users").c_str(), 0644), 0);
  // State folders whose list of the addresses users logged in from is no such list.
  ASSERT_EQ(::mkdir(folder.File("no-list").c_str(), 0700), 0);
  ASSERT_TRUE(WriteTextFile(folder.File("no-list/logins.xml"), "<logins><login user=\"anna\"/></logins>"));
  ASSERT_EQ(::mkdir(folder.File("no-xml").c_str(), 0700), 0);
  ASSERT_TRUE(WriteTextFile(folder.File("no-xml/logins.xml"), "<logins><login"));
  // Records added to the list whose second line is broken (one without its address, one cut
  // in the middle of a name), with good ones after it.
  const std::string good = "<login user=\"anna\" address=\"127.0.0.5\"/>\n";
  const std::string after = good + good + good + good;
  ASSERT_EQ(::mkdir(folder.File("no-record").c_str(), 0700), 0);
  ASSERT_TRUE(WriteTextFile(folder.File("no-record/logins.added"), good + "<login user=\"anna\"/>\n" + after));
  ASSERT_EQ(::mkdir(folder.File("broken-record").c_str(), 0700), 0);
  ASSERT_TRUE(WriteTextFile(folder.File("broken-record/logins.added"), good + "<login us\"anna\"/>\n" + after));
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  } cases[] = {
      {{"--script", folder.File("bad.script")}, 1, folder.File("bad.script") + ": line 3: \"nonsense\" is no operation"},
      {{"--script", folder.File("missing.script")}, 1, "cannot read"},
      {{"--port", "70000"}, 2, "bad port \"70000\""},
      {{"--port", "12x"}, 2, "bad port"},
      {{"--colour"}, 2, "usage: pdmserver"},
      {{"--tls-cert", folder.File("a.pem")}, 2, "--tls-cert and --tls-key go together"},
      {{"--tls-cert", folder.File("missing.pem"), "--tls-key", folder.File("a.key")}, 1,
       "cannot read the certificate file \"" + folder.File("missing.pem") + "\""},
      {{"--tls-cert", folder.File("a.pem"), "--tls-key", folder.File("b.key")}, 1,
       "cannot read the key file \"" + folder.File("b.key") + "\""},
      {{"--dataset", PDMSERVER_DEMO_DATASET, "--script", folder.File("bad.script")}, 2,
       "--dataset and --script exclude each other"},
      {{"--dataset", PDMSERVER_DEMO_DATASET}, 2, "--dataset and --users go together"},
      {{"--state-out", folder.Path()}, 2, "--state-out and --session-timeout need --dataset"},
      {{"--dataset", PDMSERVER_DEMO_DATASET, "--users", folder.File("open-users")}, 1,
       folder.File("open-users") + ": readable by group or others"},
      {{"--dataset", PDMSERVER_DEMO_DATASET, "--users", folder.File("users"), "--session-timeout", "0"}, 2,
       "bad session time-out \"0\""},
      {{"--dataset", folder.File("none"), "--users", folder.File("users")}, 1, folder.File("none") + "/rules.xml: cannot be read"},
      {{"--dataset", PDMSERVER_DEMO_DATASET, "--users", folder.File("users"), "--state-out", folder.File("no-list")}, 1,
       folder.File("no-list") + "/logins.xml:1: no <login> with a user and an address"},
      {{"--dataset", PDMSERVER_DEMO_DATASET, "--users", folder.File("users"), "--state-out", folder.File("no-xml")}, 1,
       folder.File("no-xml") + "/logins.xml"},
      {{"--dataset", PDMSERVER_DEMO_DATASET, "--users", folder.File("users"), "--state-out", folder.File("no-record")}, 1,
       folder.File("no-record") + "/logins.added:2: no <login> with a user and an address"},
      {{"--dataset", PDMSERVER_DEMO_DATASET, "--users", folder.File("users"), "--state-out", folder.File("broken-record")},
       1, folder.File("broken-record") + "/logins.added:2: "},
  };
  for (const Case& c : cases) {
    Program program(c.args);
    ASSERT_TRUE(program.Started());
    EXPECT_EQ(program.Wait(), c.exitCode) << c.message;
    const std::string said = program.ErrorText();
    EXPECT_NE(said.find(c.message), std::string::npos) << c.message << "\nsaid: " << said;
  }
}

// Wrong passwords of one user sent from a new loopback address at every try, by many clients at
// once: all of them together get the name's few checks a minute, the others are refused unchecked
// with the wait named. The user's workstation, where she logged in before the service was
// restarted, gets in all the while; a place she never logged in from is refused meanwhile.
TEST(PdmServerProgram, GuessesFromEveryAddressShareAFewChecksAndAKnownWorkstationGetsIn) {
  TempFolder folder;
  ASSERT_TRUE(WriteAnnaWithPassword(folder.File("users")));
  const std::string state = folder.File("state");
  const std::string in = "success=\"true\"";
  const std::string wrong = "the user name or the password is wrong";
  const std::string busy = "this user name had too many wrong passwords";
  {
    Program first({"--dataset", PDMSERVER_DEMO_DATASET, "--users", folder.File("users"), "--state-out", state});
    ASSERT_TRUE(first.Started());
    const int port = std::atoi(first.OutputLine().c_str());
    ASSERT_GT(port, 0) << first.ErrorText();
    ASSERT_NE(LoginFrom(port, "127.0.0.5", "anna-secret").find(in), std::string::npos);
    first.Signal(SIGTERM);
    ASSERT_EQ(first.Wait(), 0);
  }
  EXPECT_NE(ReadTextFile(state + "/logins.xml").find("<login user=\"anna\" address=\"127.0.0.5\"/>"), std::string::npos);
  // The next run starts from the dataset over the same folder (its state put aside), and knows
  // where anna logged in.
  ASSERT_EQ(std::rename((state + "/state.xml").c_str(), folder.File("state-of-run-1.xml").c_str()), 0);
  Program program({"--dataset", PDMSERVER_DEMO_DATASET, "--users", folder.File("users"), "--state-out", state});
  ASSERT_TRUE(program.Started());
  const int port = std::atoi(program.OutputLine().c_str());
  ASSERT_GT(port, 0) << program.ErrorText();

  constexpr int kGuessers = 16, kGuessesEach = 20;
  std::atomic<int> checked{0}, refused{0}, next{0};
  std::atomic<bool> stop{false};
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::thread> guessers;
  for (int g = 0; g < kGuessers; ++g)
    guessers.emplace_back([&] {
      for (int i = 0; i < kGuessesEach && !stop; ++i) {
        const int n = next++;  // 320 addresses, one a guess
        const std::string address = "127.0." + std::to_string(10 + n / 200) + "." + std::to_string(1 + n % 200);
        const std::string answer = LoginFrom(port, address, "guess-" + std::to_string(n));
        EXPECT_EQ(answer.find(in), std::string::npos) << answer;
        if (answer.find(wrong) != std::string::npos) ++checked;
        else if (answer.find(busy) != std::string::npos) ++refused;
        else ADD_FAILURE() << answer;
      }
    });
  // Once the guessers are refused, anna logs in from her workstation, and from a new place.
  while (refused < 20 && next < kGuessers * kGuessesEach) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  for (int i = 0; i < 5; ++i) EXPECT_NE(LoginFrom(port, "127.0.0.5", "anna-secret").find(in), std::string::npos) << i;
  const std::string away = LoginFrom(port, "127.0.0.6", "anna-secret");
  EXPECT_NE(away.find("from places it never logged in from; it is tried again from such a place only in "), std::string::npos)
      << away;
  for (std::thread& t : guessers) t.join();
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(std::chrono::steady_clock::now() - started).count();
  EXPECT_LE(checked, pdmserver::PdmLoginThrottle::kGuessesPerMinute * (1 + static_cast<int>(minutes)));
  EXPECT_EQ(checked + refused, kGuessers * kGuessesEach);
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(), 0);
}

// Anna logged in from 16 places, her workstation first. In a later run she logs in from her
// workstation, and the run ends by SIGTERM or by SIGKILL; the run after that sees her log in
// from a new place: the place dropped for it is the one she used least lately, never the
// workstation she used last, and the next start knows it still.
TEST(PdmServerProgram, ARestartKeepsWhichKnownAddressAUserUsedLast) {
  TempFolder folder;
  ASSERT_TRUE(WriteAnna(folder.File("users")));
  const std::string state = folder.File("state");
  int runs = 0;
  // One run over the state folder (the state of the one before put aside): anna logs in from
  // each address, then the run ends by the signal.
  auto run = [&](const std::vector<std::string>& iAddresses, int iSignal) {
    if (::access((state + "/state.xml").c_str(), F_OK) == 0)
      ASSERT_EQ(std::rename((state + "/state.xml").c_str(), folder.File("state-of-run-" + std::to_string(runs) + ".xml").c_str()), 0);
    ++runs;
    Program program({"--dataset", PDMSERVER_DEMO_DATASET, "--users", folder.File("users"), "--state-out", state});
    ASSERT_TRUE(program.Started());
    const int port = std::atoi(program.OutputLine().c_str());
    ASSERT_GT(port, 0) << program.ErrorText();
    for (const std::string& address : iAddresses)
      ASSERT_NE(LoginFrom(port, address, "").find("success=\"true\""), std::string::npos) << address;
    program.Signal(iSignal);
    EXPECT_EQ(program.Wait(), iSignal == SIGTERM ? 0 : -1);
  };
  auto known = [&](const std::string& iAddress) {
    return ReadTextFile(state + "/logins.xml").find("<login user=\"anna\" address=\"" + iAddress + "\"/>") !=
           std::string::npos;
  };
  std::vector<std::string> places = {"127.0.0.5"};
  for (int i = 1; i < 16; ++i) places.push_back("127.0.1." + std::to_string(i));
  ASSERT_NO_FATAL_FAILURE(run(places, SIGTERM));
  // The workstation each round: the place used least lately at its start.
  const struct {
    int signal;
    std::string workstation, leastLately, newPlace;
  } rounds[] = {{SIGTERM, "127.0.0.5", "127.0.1.1", "127.0.2.1"}, {SIGKILL, "127.0.1.2", "127.0.1.3", "127.0.2.2"}};
  for (const auto& r : rounds) {
    SCOPED_TRACE(r.signal == SIGTERM ? "SIGTERM" : "SIGKILL");
    ASSERT_NO_FATAL_FAILURE(run({r.workstation}, r.signal));
    ASSERT_NO_FATAL_FAILURE(run({r.newPlace}, SIGTERM));
    EXPECT_TRUE(known(r.workstation));
    EXPECT_TRUE(known(r.newPlace));
    EXPECT_FALSE(known(r.leastLately));
  }
}

// A raw login of anna with the password given, as a flood sends it.
std::string RawLogin(const std::string& iPassword) {
  const std::string envelope =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
      "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns1=\"service:Vantrell\"><SOAP-ENV:Body>"
      "<ns1:login><system>Aras</system><user>anna</user><password>" +
      iPassword + "</password><languageID>en</languageID></ns1:login></SOAP-ENV:Body></SOAP-ENV:Envelope>";
  return "POST /ZORTA/services/VantrellService HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\n"
         "SOAPAction: \"\"\r\nContent-Length: " +
         std::to_string(envelope.size()) + "\r\n\r\n" + envelope;
}

// A flood of wrong logins, each on a new connection that sends one known-wrong password and goes,
// under a descriptor limit that leaves the service few connections. The refusals waiting for
// their answers give way to new clients: the user's logins on new connections all get in while
// the flood goes on. However many refusals a flood left waiting, a typo of hers afterwards is
// answered within a second or so (here: within the client's receive time-out of 10 s).
TEST(PdmServerProgram, AFloodOfRefusedLoginsKeepsNoNewClientOutAndATypoWaitsLittle) {
  TempFolder folder;
  ASSERT_TRUE(WriteAnnaWithPassword(folder.File("users")));
  Program program({"--dataset", PDMSERVER_DEMO_DATASET, "--users", folder.File("users")}, 192);
  ASSERT_TRUE(program.Started());
  const int port = std::atoi(program.OutputLine().c_str());
  ASSERT_GT(port, 0) << program.ErrorText();
  const std::string in = "success=\"true\"";
  const std::string wrong = "the user name or the password is wrong";
  ASSERT_NE(LoginFrom(port, "127.0.0.1", "flood").find(wrong), std::string::npos);
  const std::string login = RawLogin("flood");
  // Flooders as fast as they go, and one that sends a login every 0.3 ms (its refusals are
  // read one by one).
  auto flood = [&](int iFlooders, int iPauseUs, int iLogins, std::atomic<bool>& ioStop, std::atomic<int>& ioSent) {
    std::vector<std::thread> flooders;
    for (int f = 0; f < iFlooders; ++f)
      flooders.emplace_back([&, iPauseUs, iLogins] {
        while (!ioStop && ioSent < iLogins) {
          TSTRawConnection connection(port);
          if (connection.Connected() && connection.Send(login)) ++ioSent;
          if (iPauseUs > 0) std::this_thread::sleep_for(std::chrono::microseconds(iPauseUs));
        }
      });
    return flooders;
  };
  {
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::vector<std::thread> flooders = flood(2, 0, INT_MAX, stop, sent);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int gotIn = 0;
    std::string missed;
    for (int i = 0; i < 11; ++i) {
      const std::string answer = LoginFrom(port, "127.0.0.1", "anna-secret");
      if (answer.find(in) != std::string::npos) ++gotIn;
      else missed = answer;
    }
    stop = true;
    for (std::thread& t : flooders) t.join();
    EXPECT_EQ(gotIn, 11) << missed;
  }
  {
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::vector<std::thread> flooders = flood(1, 300, 3000, stop, sent);
    for (std::thread& t : flooders) t.join();
  }
  const std::string typo = LoginFrom(port, "127.0.0.1", "anna-secert");
  EXPECT_NE(typo.find(wrong), std::string::npos) << typo;
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(), 0);
}

// The environment that loads the fault shim into the program with the faults given (a program
// built with AddressSanitizer is told that its runtime may come after the shim).
std::vector<std::string> WithFaults(std::vector<std::string> iFaults) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  iFaults.push_back(std::string("LD_PRELOAD=") + PDMSERVER_FAULT_SHIM);
  iFaults.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") +
                    "verify_asan_link_order=0");
  return iFaults;
}

// The files of the store outside its incoming folder (which a start empties), by path.
std::vector<std::string> StoredFiles(const std::string& iState) {
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(iState + "/files", ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->path().filename() == "incoming") it.disable_recursion_pending();
    else if (it->is_regular_file()) files.push_back(it->path().string());
  }
  return files;
}

// The service over the demo dataset with the fault shim's faults, its state kept in a folder of
// its own, and anna logged in with the drive unit A-200 checked out.
struct ServiceWithFaults {
  TempFolder folder;
  std::string state = folder.File("state");
  std::unique_ptr<Program> program;
  std::unique_ptr<StatefulSession> anna;
};

void StartWithFaults(ServiceWithFaults& ioService, std::vector<std::string> iFaults) {
  ASSERT_TRUE(WriteAnna(ioService.folder.File("users")));
  ioService.program = std::make_unique<Program>(
      std::vector<std::string>{"--dataset", PDMSERVER_DEMO_DATASET, "--users", ioService.folder.File("users"),
                               "--state-out", ioService.state},
      0, WithFaults(std::move(iFaults)));
  ASSERT_TRUE(ioService.program->Started());
  const int port = std::atoi(ioService.program->OutputLine().c_str());
  ASSERT_GT(port, 0) << ioService.program->ErrorText();
  ioService.anna = std::make_unique<StatefulSession>(port);
  ASSERT_NE(ioService.anna->Login("anna").find("success=\"true\""), std::string::npos);
  ASSERT_NE(ioService.anna->Invoke("checkOut", "A-200").find("<v name=\"QktIsCheckedOutBy\">anna</v>"),
            std::string::npos);
}

// The disk refuses to sync what arrives in the incoming folder, or the item's folder in the store
// once a file was renamed into it (a power cut would lose the file's name): an upload of 2 MiB
// (written as it arrives) and one of 30,000 bytes, as a DIME attachment and in the request's text,
// are refused with the reason, nothing names them, and the store holds neither; the state (synced
// elsewhere) is saved all the while.
TEST(PdmServerProgram, AnUploadThatCannotBeSyncedIsRefusedAndNothingNamesIt) {
  // The reason an attachment's refusal names (the file was written as it arrived).
  const struct {
    const char* fault;
    const char* attachmentWhy;
  } cases[] = {{"PDMFAULT_FSYNC_FAILS=/files/incoming/", ": the file could not be written to the disk"},
               {"PDMFAULT_FSYNC_FAILS=/files/442d323030", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    ServiceWithFaults service;
    ASSERT_NO_FATAL_FAILURE(StartWithFaults(service, {c.fault}));
    StatefulSession& anna = *service.anna;
    Program& program = *service.program;
    const std::string& state = service.state;
    for (size_t size : {size_t{2} << 20, size_t{30000}})
      for (const bool inRequest : {false, true}) {
        const std::string answer = anna.Upload("D-200", std::string(size, 's'), inRequest);
        EXPECT_NE(answer.find(std::string("The uploaded file of &quot;D-200&quot; could not be stored") +
                              (inRequest ? "" : c.attachmentWhy)),
                  std::string::npos)
            << size << " bytes: " << answer.substr(0, 400);
        EXPECT_EQ(answer.find("<function name=\"upload\"><o>"), std::string::npos) << size << " bytes: " << answer.substr(0, 400);
      }
    const std::string saved = ReadTextFile(state + "/state.xml");
    EXPECT_NE(saved.find("<v name=\"QktIsCheckedOutBy\">anna</v>"), std::string::npos);
    EXPECT_EQ(saved.find(state + "/files/"), std::string::npos);
    EXPECT_EQ(StoredFiles(state), std::vector<std::string>());
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(), 0);
  }
}

// After a first version of D-200 is stored, the service is killed as the file of the next
// upload (sent in the request's text, or as a DIME attachment written to the disk as it arrives)
// is about to take its place in the store, or once it has taken it but before the state that
// names it is saved. The store then holds no file that the state does not name, at the latest
// once a start has been tried over the folder (refused, as the folder holds a state): what the
// killed run was storing lies in the incoming folder, which the next start empties, and the
// version the state names stays.
TEST(PdmServerProgram, AServiceKilledWhileItStoresAFileLeavesNothingInTheStoreUnnamed) {
  for (const char* fault : {"PDMFAULT_KILL_ON_RENAME_TO=/files/442d323030/2", "PDMFAULT_KILL_AFTER_RENAME_TO=/files/442d323030/2"})
    for (const bool inRequest : {true, false}) {
      SCOPED_TRACE(std::string(fault) + (inRequest ? ", in the request's text" : ", as an attachment"));
      ServiceWithFaults service;
      ASSERT_NO_FATAL_FAILURE(StartWithFaults(service, {fault}));
      const std::string& state = service.state;
      const std::string first = state + "/files/442d323030/1";
      EXPECT_NE(service.anna->Upload("D-200", "the stored version", inRequest).find("<function name=\"upload\"><o>"),
                std::string::npos);
      EXPECT_EQ(ReadTextFile(first), "the stored version");
      EXPECT_EQ(service.anna->Upload("D-200", "the version being stored", inRequest).rfind("fault: ", 0), 0u);
      EXPECT_EQ(service.program->Wait(), -1);
      const std::string saved = ReadTextFile(state + "/state.xml");
      EXPECT_NE(saved.find("<v name=\"QktIsCheckedOutBy\">anna</v>"), std::string::npos);
      Program again({"--dataset", PDMSERVER_DEMO_DATASET, "--users", service.folder.File("users"), "--state-out", state});
      ASSERT_TRUE(again.Started());
      EXPECT_EQ(again.Wait(), 1);
      EXPECT_NE(again.ErrorText().find("the state folder holds the state of an earlier run"), std::string::npos);
      EXPECT_EQ(ReadTextFile(state + "/state.xml"), saved);
      EXPECT_EQ(StoredFiles(state), std::vector<std::string>{first});
      EXPECT_NE(saved.find(first), std::string::npos);
      EXPECT_EQ(ReadTextFile(first), "the stored version");
      // The file the killed run was storing is kept nowhere but in the incoming folder.
      int found = 0;
      std::error_code ec;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(state + "/files", ec))
        if (entry.is_regular_file() && ReadTextFile(entry.path().string()) == "the version being stored") {
          EXPECT_EQ(entry.path().parent_path().string(), state + "/files/incoming") << entry.path();
          ++found;
        }
      EXPECT_LE(found, 1);
    }
}

// A name XML cannot hold (U+FFFE, an escape byte) or that is no UTF-8 (a sequence cut short, one
// that opens with a continuation byte, a byte that opens none, overlong forms of "a" and of
// U+0000) is refused where users are made and where the users file is read, naming the line; a
// name beyond ASCII that XML holds logs in, and the next start reads back what the service
// wrote of it.
TEST(PdmServerProgram, UserNamesThatXmlCannotHoldAreRefusedAndWhatIsWrittenReadsBack) {
  TempFolder folder;
  const std::vector<std::string> notUtf8 = {"anna\xC3", "\xB3\xB3", "ann\xB3\xB3", "ann\xF8\x88\x80\x80\x80",
                                            "ann\xC1\xA1", "ann\xE0\x81\xA1", "ann\xF0\x80\x81\xA1", "ann\xC0\x80"};
  std::vector<std::string> refused = {"anna\xEF\xBF\xBE", "ann\x1b"};
  refused.insert(refused.end(), notUtf8.begin(), notUtf8.end());
  for (const std::string& name : refused) {
    Program maker({"--make-user", name});
    ASSERT_TRUE(maker.Started());
    EXPECT_EQ(maker.Wait(), 1) << name;
    EXPECT_NE(maker.ErrorText().find("no users-file line can be made"), std::string::npos) << name;
  }
  for (const std::string& name : refused) {
    ASSERT_TRUE(WriteUsers(folder.File("bad-users"), {"bob", name}));
    Program program({"--dataset", PDMSERVER_DEMO_DATASET, "--users", folder.File("bad-users"), "--state-out",
                     folder.File("bad-state")});
    ASSERT_TRUE(program.Started());
    EXPECT_EQ(program.Wait(), 1) << name;
    EXPECT_NE(program.ErrorText().find(folder.File("bad-users") + ":2: the user name holds a character that cannot be part of a name"),
              std::string::npos)
        << name;
  }
  const std::string zoe = "zo\xC3\xAB-\xE5\x90\x8D";
  ASSERT_TRUE(WriteUsers(folder.File("users"), {zoe}));
  const std::string state = folder.File("state");
  {
    Program first({"--dataset", PDMSERVER_DEMO_DATASET, "--users", folder.File("users"), "--state-out", state});
    ASSERT_TRUE(first.Started());
    const int port = std::atoi(first.OutputLine().c_str());
    ASSERT_GT(port, 0) << first.ErrorText();
    StatefulSession session(port);
    EXPECT_NE(session.Login(zoe).find("success=\"true\""), std::string::npos);
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0);
  }
  EXPECT_NE(ReadTextFile(state + "/logins.xml").find("user=\"" + zoe + "\""), std::string::npos);
  ASSERT_EQ(std::rename((state + "/state.xml").c_str(), folder.File("state-of-run-1.xml").c_str()), 0);
  Program second({"--dataset", PDMSERVER_DEMO_DATASET, "--users", folder.File("users"), "--state-out", state});
  ASSERT_TRUE(second.Started());
  EXPECT_GT(std::atoi(second.OutputLine().c_str()), 0) << second.ErrorText();
  second.Signal(SIGTERM);
  EXPECT_EQ(second.Wait(), 0);
}

// One user's sessions are bounded, and the bound never locks the user out: bob holds as many
// sessions as one user may (as a host's lost login answers leave them: nobody can log out of
// those), and one of them, not the first he opened, is the idlest. His next login gets in and
// ends that one; the next ends the next idlest; his other sessions go on, as do anna's, and he
// never holds more than the bound.
TEST(PdmServerProgram, OneUsersSessionsAreBoundedAndALoginPastThemEndsTheIdlest) {
  TempFolder folder;
  ASSERT_TRUE(WriteUsers(folder.File("users"), {"anna", "bob"}));
  Program program({"--dataset", PDMSERVER_DEMO_DATASET, "--users", folder.File("users")});
  ASSERT_TRUE(program.Started());
  const int port = std::atoi(program.OutputLine().c_str());
  ASSERT_GT(port, 0) << program.ErrorText();
  const std::string in = "success=\"true\"";
  const std::string answered = "<a name=\"id\">A-100</a>";
  StatefulSession anna(port);
  ASSERT_NE(anna.Login("anna").find(in), std::string::npos);
  constexpr int kMost = pdmserver::PdmStatefulService::kMaxSessionsPerUser;
  std::vector<std::unique_ptr<StatefulSession>> bob;
  for (int i = 0; i < kMost; ++i) {
    bob.push_back(std::make_unique<StatefulSession>(port));
    ASSERT_NE(bob.back()->Login("bob").find(in), std::string::npos) << "session " << i;
  }
  // Each one used after the one before it, but 5 and 6, which stay idle: 5 is the idlest, 6 next.
  for (int i = 0; i < kMost; ++i)
    if (i != 5 && i != 6) ASSERT_NE(bob[i]->Invoke("query", "A-100").find(answered), std::string::npos) << i;
  for (const int ended : {5, 6}) {
    SCOPED_TRACE("the login that ends session " + std::to_string(ended));
    bob.push_back(std::make_unique<StatefulSession>(port));
    const std::string past = bob.back()->Login("bob");
    EXPECT_NE(past.find(in), std::string::npos) << past;
    EXPECT_NE(bob.back()->Invoke("query", "A-100").find(answered), std::string::npos);
    EXPECT_EQ(bob[ended]->Invoke("query", "A-100"), "fault: SESSION_TIMEOUT");
  }
  for (const int i : {0, 4, 7, kMost - 1})
    EXPECT_NE(bob[i]->Invoke("query", "A-100").find(answered), std::string::npos) << "session " << i;
  EXPECT_NE(anna.Invoke("query", "A-100").find(answered), std::string::npos);
  // Still no more than the bound: one more login ends one more of his sessions, the idlest now
  // (1, as 0 was used just now).
  bob.push_back(std::make_unique<StatefulSession>(port));
  EXPECT_NE(bob.back()->Login("bob").find(in), std::string::npos);
  EXPECT_EQ(bob[1]->Invoke("query", "A-100"), "fault: SESSION_TIMEOUT");
  EXPECT_NE(bob[2]->Invoke("query", "A-100").find(answered), std::string::npos);
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(), 0);
}

// A user's query times, one query 10 ms after another's answer for iSeconds, or until iMost
// are answered (each one waits 5 s at most); the figures of a flood are printed beside them.
struct QueryTimes {
  std::vector<double> seconds;
  std::string failed;  // the first answer that was no answer to the query
  double Median() const { return At(0.5); }
  double P99() const { return At(0.99); }
  double At(double iShare) const {
    if (seconds.empty()) return 1e9;
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, static_cast<size_t>(iShare * static_cast<double>(sorted.size())))];
  }
  std::string Figures() const {
    return "median " + std::to_string(Median() * 1e3) + " ms, p99 " + std::to_string(P99() * 1e3) + " ms, " +
           std::to_string(seconds.size()) + " answered";
  }
};

QueryTimes TimeQueries(StatefulSession& ioSession, int iMost, double iSeconds) {
  QueryTimes times;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(iSeconds);
  while (static_cast<int>(times.seconds.size()) < iMost && std::chrono::steady_clock::now() < end) {
    const auto start = std::chrono::steady_clock::now();
    const std::string answer = ioSession.Invoke("query", "A-100");
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (answer.find("<a name=\"id\">A-100</a>") == std::string::npos) {
      if (times.failed.empty()) times.failed = answer.substr(0, 300);
      continue;
    }
    times.seconds.push_back(took);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return times;
}

// A request as a client sends it that closes its connection after the answer.
std::string Closing(std::string iRequest) {
  iRequest.insert(iRequest.find("\r\n") + 2, "Connection: close\r\n");
  return iRequest;
}

// 400 connections send requests of 65,000 bytes without a session (no password needed), each
// again as soon as it is answered; then 128 connections log in as anna with her password. Bob's
// queries beside each flood are answered about as soon as in the quiet service: the requests
// without a session take the turns of their address (and logins of their name), beside bob's.
TEST(PdmServerProgram, RequestsWithoutASessionAndLoginsTakeTheirTurnsBesideAUsersQueries) {
  TempFolder folder;
  // Anna's hash takes the iterations the program gives a user: each of her logins costs.
  ASSERT_TRUE(WriteTextFile(folder.File("users"), pdmserver::PdmUserLine("anna", "") + "\n" +
                                                      pdmserver::PdmUserLine("bob", "", 1000) + "\n") &&
              ::chmod(folder.File("users").c_str(), 0600) == 0);
  Program program({"--dataset", PDMSERVER_DEMO_DATASET, "--users", folder.File("users")});
  ASSERT_TRUE(program.Started());
  const int port = std::atoi(program.OutputLine().c_str());
  ASSERT_GT(port, 0) << program.ErrorText();
  StatefulSession bob(port);
  ASSERT_NE(bob.Login("bob").find("success=\"true\""), std::string::npos);
  const QueryTimes quiet = TimeQueries(bob, 100, 1.5);
  ASSERT_GE(quiet.seconds.size(), 20u) << quiet.failed;
  // Generous for a busy machine: a flood that took the workers made the median a thousand times
  // the quiet one.
  const double most = quiet.Median() * 4 + 0.02;

  // 65,000 bytes with the longer length in its head.
  const size_t bare = RawRequest("query", "", "A-100").size();
  const size_t head = RawRequest("query", "", "A-100", 65000 - bare).size() - 65000;
  const std::string anonymous = RawRequest("query", "", "A-100", 65000 - bare - head);
  ASSERT_EQ(anonymous.size(), 65000u);
  const std::string login = Closing(RawLogin(""));
  struct Flood {
    const char* what;
    std::string request;
    int clients;
  } floods[] = {{"requests without a session", anonymous, 400}, {"logins of anna", login, 128}};
  for (const Flood& f : floods) {
    TSTRequestFlood flood(port, f.request, f.clients);
    for (int i = 0; i < 300 && flood.Sent() < f.clients; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const QueryTimes busy = TimeQueries(bob, 100, 3);
    // The flood must have been served, not refused: an instrumented build on a busy machine
    // answers its first costly login only after some seconds, so it gets them here.
    for (int i = 0; i < 1200 && flood.Answers() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const long answered = flood.Answers();
    flood.Stop();
    std::printf("bob's queries beside %d clients sending %s: %s (quiet: %s; %ld flood answers)\n", f.clients, f.what,
                busy.Figures().c_str(), quiet.Figures().c_str(), answered);
    EXPECT_GT(answered, 0) << f.what;
    EXPECT_LE(busy.Median(), most) << "beside " << f.clients << " clients sending " << f.what << ": " << busy.Figures()
                                   << "; quiet: " << quiet.Figures() << "; " << answered << " flood answers";
    EXPECT_TRUE(busy.failed.empty()) << busy.failed;
  }
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(), 0);
}

// Other users log in with their right passwords, each login as costly as the program makes a
// user's: bob over 64 connections from anna's own address, or bob, carl and dave from 96 other
// addresses, each again as soon as it is answered. Anna's logins take their turns by her name:
// while each of hers is on its way, the others' logins answered meanwhile are a few (those in
// hand and one more each), never the dozens queued before hers. (Counted, not timed: how long it
// takes is bench/pdmservice_bench's.)
TEST(PdmServerProgram, OneUsersLoginsNeverQueueBehindAnothersLogins) {
  TempFolder folder;
  std::string users = pdmserver::PdmUserLine("anna", "", 1000) + "\n";
  for (const char* name : {"bob", "carl", "dave"}) users += pdmserver::PdmUserLine(name, "") + "\n";
  ASSERT_TRUE(WriteTextFile(folder.File("users"), users) && ::chmod(folder.File("users").c_str(), 0600) == 0);
  Program program({"--dataset", PDMSERVER_DEMO_DATASET, "--users", folder.File("users")});
  ASSERT_TRUE(program.Started());
  const int port = std::atoi(program.OutputLine().c_str());
  ASSERT_GT(port, 0) << program.ErrorText();
  const std::string in = "success=\"true\"";
  auto loginOf = [](const char* iUser) {
    std::string request = Closing(RawLogin(""));
    const size_t at = request.find("<user>anna</user>");
    request.replace(at, 17, std::string("<user>") + iUser + "</user>");
    // The length in the head follows the body.
    const size_t length = request.find("Content-Length: ") + 16;
    const size_t body = request.find("\r\n\r\n") + 4;
    request.replace(length, request.find("\r\n", length) - length, std::to_string(request.size() - body));
    return request;
  };
  const struct {
    const char* what;
    std::vector<std::pair<const char*, std::string>> floods;  // user, address
    int clientsEach;
  } cases[] = {
      {"bob from anna's address", {{"bob", "127.0.0.1"}}, 64},
      {"bob, carl and dave from 96 other addresses", {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<const char*, std::string>> floods = c.floods;
    if (floods.empty())
      for (int a = 0; a < 96; ++a) floods.emplace_back(a % 3 == 0 ? "bob" : a % 3 == 1 ? "carl" : "dave", "127.0.4." + std::to_string(a + 1));
    std::vector<std::unique_ptr<TSTRequestFlood>> flood;
    for (const auto& [user, address] : floods)
      flood.push_back(std::make_unique<TSTRequestFlood>(port, loginOf(user), c.clientsEach, address));
    auto answered = [&] {
      long count = 0;
      for (const auto& f : flood) count += f->Answers();
      return count;
    };
    // Once the others' logins are answered one after another, and as many wait as there are clients
    // (each login costs what a user's costs: instrumented on a busy machine, 40 of them take long).
    for (int i = 0; i < 3600 && answered() < 40; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_GE(answered(), 40);
    long most = 0;
    for (int i = 0; i < 5; ++i) {
      const long before = answered();
      EXPECT_NE(LoginFrom(port, "127.0.0.1", "").find(in), std::string::npos) << i;
      most = std::max(most, answered() - before);
    }
    for (auto& f : flood) f->Stop();
    std::printf("beside %s: at most %ld of their logins answered while one of anna's was on its way\n", c.what, most);
    // Before her turn: those with the workers (2 of a name, 4 of all) and one more of each name.
    EXPECT_LE(most, 12) << "the others' logins answered while one of anna's was on its way";
  }
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(), 0);
}

// The port line of a program that may take long to start (a minute at most); 0 when none came.
int PortOf(Program& ioProgram) {
  for (int i = 0; i < 12; ++i)
    if (const std::string line = ioProgram.OutputLine(); !line.empty()) return std::atoi(line.c_str());
  return 0;
}

// 20,000 users with 16 known addresses each (a list of 14 MB): the service reads the list in one
// pass, holding little more than its text, and anna's logins from 12 new addresses each append a
// record instead of writing the list again; the run's end writes it whole, and the next start
// knows her new places.
TEST(PdmServerProgram, AListOfManyKnownAddressesIsReadInOnePassAndANewAddressAddsItsRecord) {
  TempFolder folder;
  constexpr int kUsers = 20000, kAddresses = 16;
  std::string users = pdmserver::PdmUserLine("anna", "", 1) + "\n";
  std::string logins = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<logins>\n<login user=\"anna\" address=\"127.0.0.5\"/>\n";
  for (int u = 0; u < kUsers; ++u) {
    const std::string name = "user-" + std::to_string(100000 + u);
    users += pdmserver::PdmUserLine(name, "", 1) + "\n";
    for (int a = 0; a < kAddresses; ++a)
      logins += "<login user=\"" + name + "\" address=\"10." + std::to_string(u / 256) + "." + std::to_string(u % 256) +
                "." + std::to_string(a + 1) + "\"/>\n";
  }
  logins += "</logins>\n";
  ASSERT_GT(logins.size(), 13u << 20);
  ASSERT_TRUE(WriteTextFile(folder.File("users"), users) && ::chmod(folder.File("users").c_str(), 0600) == 0);
  const std::string state = folder.File("state");
  ASSERT_EQ(::mkdir(state.c_str(), 0700), 0);
  ASSERT_TRUE(WriteTextFile(state + "/logins.xml", logins));

  Program program({"--dataset", PDMSERVER_DEMO_DATASET, "--users", folder.File("users"), "--state-out", state});
  ASSERT_TRUE(program.Started());
  const int port = PortOf(program);
  ASSERT_GT(port, 0) << program.ErrorText();
  const double startSeconds = program.CpuSeconds();
  ASSERT_GE(startSeconds, 0);
  const long peakKb = program.PeakKb();
  std::printf("a start over %zu bytes of known addresses: %.2f s of processor time, peak %ld kB\n", logins.size(),
              startSeconds, peakKb);
  // The list's text, read and written once each, with the addresses kept: a tree of its elements
  // would take several times that. (A program built with AddressSanitizer, as this test program
  // then is, keeps freed memory a while: its memory tells nothing.)
  if (dlsym(RTLD_DEFAULT, "__asan_init") == nullptr) EXPECT_LT(peakKb, 160 * 1024L) << "kB at the start";
  // One pass takes about a second of processor time; a walk of all users for each line took 25.
  // (The processor time, not the clock's: the start waits on nothing, and on a busy machine the
  // clock's time of one pass came near the bound.)
  EXPECT_LT(startSeconds, 12);

  const long long before = program.WrittenBytes();
  ASSERT_GE(before, 0);
  for (int i = 1; i <= 12; ++i)
    EXPECT_NE(LoginFrom(port, "127.0.1." + std::to_string(i), "").find("success=\"true\""), std::string::npos) << i;
  const long long written = program.WrittenBytes() - before;
  EXPECT_LT(written, 1LL << 20) << "bytes written for 12 logins from new addresses";
  EXPECT_NE(LoginFrom(port, "127.0.0.5", "").find("success=\"true\""), std::string::npos);
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(), 0);
  const std::string saved = ReadTextFile(state + "/logins.xml");
  for (const char* address : {"127.0.0.5", "127.0.1.1", "127.0.1.12"})
    EXPECT_NE(saved.find(std::string("<login user=\"anna\" address=\"") + address + "\"/>"), std::string::npos) << address;
  EXPECT_NE(saved.find("<login user=\"user-119999\" address=\"10.78.31.16\"/>"), std::string::npos);

  ASSERT_EQ(std::rename((state + "/state.xml").c_str(), folder.File("state-of-run-1.xml").c_str()), 0);
  Program again({"--dataset", PDMSERVER_DEMO_DATASET, "--users", folder.File("users"), "--state-out", state});
  ASSERT_TRUE(again.Started());
  EXPECT_GT(PortOf(again), 0) << again.ErrorText();
  again.Signal(SIGTERM);
  EXPECT_EQ(again.Wait(), 0);
}

}  // namespace
