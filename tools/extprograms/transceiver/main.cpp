// transceiver: the client file transceiver. Moves the files listed in a folder's
// "FilesToTransfer.txt" between that folder and the PDM service, reports one entry per file in
// "downloadResult.xml" or "uploadResult.xml" and ends with an exit code the add-in reads.
//
//   transceiver download FOLDER LIST USER PASSWORD VAULT URL SHOWDEBUG DEBUG MODE FCS CHECKIN
//                        FORMATS EXTAUTH FILETYPE
//   transceiver upload   (the same) THUMBNAILTYPES CATIALEVEL
//
// URL is the endpoint of the service. PASSWORD (and VAULT, when it holds the login XML) is a
// marker: "@/dev/fd/N" (the add-in passes "@/dev/fd/0") reads the password and the login XML from
// the descriptor N the program inherits (its standard input, a pipe), "@QktCftCredentials.xml"
// (as earlier versions of the add-in passed it) from that file (or named pipe) in FOLDER; either
// must be readable by the user only. Each list record is
// "key|file object id|path|create-new-version|versioning"; a download writes its file to the
// path (through a temporary file renamed into place), an upload reads it from there.
//
// Exit codes: 0 all files moved; 1 bad call; 2 login failed; 3 logout failed; 4 a download
// failed; 5 an upload failed; 7 the list or the credentials cannot be read.
//
// For tests, the environment variable QKT_TRANSCEIVER_SCRIPT may name a file of lines
//   exit = N                    end with N whatever happened
//   fail = KEY|MESSAGE          report the file of that key as failed without moving it
//   no-result-file = 1          write no result file
//   result = KEY|TEXT[|MESSAGE] report TEXT (and MESSAGE, else none) as the result of the file of
//                               that key, whatever its transfer gave (the transfer still runs)
//   extra = ID|FILE|TEXT        add a result for ID, which the list does not hold, after the others
//   hold-after = N|FILE         once N files are moved (0: right after the login), create FILE
//                               and wait while it is there (at most 120 s), then end with 9
//                               without moving any further file or writing a result (a run
//                               that the test ends with its host)
//   pause-after = N|FILE        once N files are moved, create FILE and wait while it is there (at
//                               most 120 s), then go on as if nothing happened (a test changes a
//                               file between its upload and the answer)
// (a result or extra line without its fields ends the run with 1), and QKT_TRANSCEIVER_RECORD a
// file that gets the arguments, one per line, what the credentials file held (lengths only,
// never the secret) and the lines of the list file, each after "list: ".
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

#include "QKTSoapGuard.h"
#include "soapH.h"

namespace {

const char* const kMarker = "@QktCftCredentials.xml";

struct Record {
  std::string key, objectId, path, newVersion, versioning;
};

struct Result {
  std::string id, fileName, result, message;
};

struct Script {
  int exitCode = -1;
  std::map<std::string, std::string> failures;
  std::map<std::string, std::pair<std::string, std::string>> results;  // key: result text, message
  std::vector<Result> extras;
  bool noResultFile = false;
  int holdAfter = -1;     // the files moved before the run holds; -1: it does not hold
  std::string holdFile;   // the file that tells the run holds, and keeps it holding
  int pauseAfter = -1;    // the files moved before the run pauses; -1: it does not pause
  std::string pauseFile;  // the file that tells the run pauses, and keeps it paused
  std::string problem;  // the first line that cannot be read; empty when all can
};

std::vector<std::string> Split(const std::string& iText, char iSeparator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = iText.find(iSeparator, start);
    parts.push_back(iText.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

std::string Trim(const std::string& iText) {
  const size_t b = iText.find_first_not_of(" \t\r");
  if (b == std::string::npos) return std::string();
  return iText.substr(b, iText.find_last_not_of(" \t\r") - b + 1);
}

Script ReadScript() {
  Script script;
  const char* path = std::getenv("QKT_TRANSCEIVER_SCRIPT");
  if (!path || !*path) return script;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
    if (key == "exit") script.exitCode = std::atoi(value.c_str());
    if (key == "no-result-file") script.noResultFile = value == "1";
    if (key == "hold-after") {
      const size_t bar = value.find('|');
      script.holdAfter = bar == std::string::npos ? -1 : std::atoi(value.substr(0, bar).c_str());
      script.holdFile = bar == std::string::npos ? "" : value.substr(bar + 1);
      if (script.holdAfter < 0 || script.holdFile.empty()) script.problem = line;
    }
    if (key == "pause-after") {
      const size_t bar = value.find('|');
      script.pauseAfter = bar == std::string::npos ? -1 : std::atoi(value.substr(0, bar).c_str());
      script.pauseFile = bar == std::string::npos ? "" : value.substr(bar + 1);
      if (script.pauseAfter < 0 || script.pauseFile.empty()) script.problem = line;
    }
    if (key == "fail") {
      const size_t bar = value.find('|');
      script.failures[value.substr(0, bar)] = bar == std::string::npos ? "failed" : value.substr(bar + 1);
    }
    if (key == "result" || key == "extra") {
      // The last field may hold "|" itself.
      const size_t first = value.find('|');
      const size_t second = first == std::string::npos ? first : value.find('|', first + 1);
      const std::string a = value.substr(0, first);
      const std::string b = first == std::string::npos ? "" : value.substr(first + 1, second - first - 1);
      const std::string c = second == std::string::npos ? "" : value.substr(second + 1);
      const bool ok = key == "result" ? !a.empty() && !b.empty() : !a.empty() && second != std::string::npos && !c.empty();
      if (!ok) {
        if (script.problem.empty()) script.problem = "bad script line: " + line;
        continue;
      }
      if (key == "result") script.results[a] = {b, c};
      else script.extras.push_back(Result{a, b, c, ""});
    }
  }
  return script;
}

// The password and the login XML from the credentials file, which only the user may read: a
// plain file or the named pipe the add-in writes them into once this program opened it (read
// once, to its end). A link or any other kind of file is refused.
// The inherited descriptor a marker "@/dev/fd/N" names; -1 for any other argument.
int InheritedDescriptorOf(const std::string& iArgument) {
  const std::string prefix = "@/dev/fd/";
  if (iArgument.size() <= prefix.size() || iArgument.compare(0, prefix.size(), prefix) != 0 ||
      iArgument.find_first_not_of("0123456789", prefix.size()) != std::string::npos || iArgument.size() > prefix.size() + 4)
    return -1;
  return std::atoi(iArgument.c_str() + prefix.size());
}

// The password and the login XML from the credentials, which only the user may read: the
// inherited descriptor iFd when it is not negative, else the file at iPath.
bool ReadCredentials(int iFd, const std::string& iPath, std::string& oPassword, std::string& oLoginXml,
                     std::string& oWhy) {
  struct stat st;
  int fd = iFd;
  if (fd >= 0) {
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))) {
      oWhy = "no credentials file";
      return false;
    }
  } else if (::lstat(iPath.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))) {
    oWhy = "no credentials file";
    return false;
  }
  if ((st.st_mode & 077) != 0 || st.st_uid != ::getuid()) {
    oWhy = "the credentials file is readable by others";
    return false;
  }
  if (fd < 0) {
    // A pipe's open waits for its writer. What is opened must be what was looked at: not a link
    // or another file put in its place meanwhile.
    fd = ::open(iPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat opened;
    if (fd < 0 || ::fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
      if (fd >= 0) ::close(fd);
      oWhy = "no credentials file";
      return false;
    }
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET);
  if (!doc) {
    oWhy = "the credentials file is no XML";
    return false;
  }
  xmlNodePtr root = xmlDocGetRootElement(doc);
  for (xmlNodePtr n = root ? root->children : nullptr; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    xmlChar* text = xmlNodeGetContent(n);
    const std::string value = text ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    if (xmlStrEqual(n->name, BAD_CAST "password")) oPassword = value;
    if (xmlStrEqual(n->name, BAD_CAST "loginXml")) oLoginXml = value;
  }
  xmlFreeDoc(doc);
  return true;
}

// XML text of the system's own request: the key escaped once.
std::string Escaped(const std::string& iText) {
  std::string out;
  for (char c : iText) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string FileRequest(const char* iFunction, const std::string& iKey, const std::string& iFileName,
                        bool iNewVersion = false) {
  std::string request = std::string("<request><function name=\"") + iFunction + "\"><o><a name=\"key\">" +
                        Escaped(iKey) + "</a>";
  if (!iFileName.empty()) request += "<a name=\"QktUploadFileName\">" + Escaped(iFileName) + "</a>";
  if (iNewVersion) request += "<a name=\"QktCreateNewVersion\">true</a>";
  return request + "</o></function></request>";
}

bool TrueText(const std::string& iText) { return iText == "true" || iText == "True" || iText == "TRUE"; }

std::string BaseName(const std::string& iPath) {
  const size_t slash = iPath.rfind('/');
  return slash == std::string::npos ? iPath : iPath.substr(slash + 1);
}

// ---- the SOAP client with streamed attachments ----

struct Stream {
  std::string path, temp;
  int fd = -1;
  int attachments = 0;
  bool complete = false;
  bool failed = false;
  std::string problem;  // what failed on this side, with the system's reason
  void Fail(const std::string& iWhat, int iErrno) {
    failed = true;
    if (problem.empty()) problem = iWhat + ": " + std::strerror(iErrno);
  }
};

class Client {
 public:
  explicit Client(const std::string& iEndpoint) : m_endpoint(iEndpoint), m_soap(soap_new1(SOAP_IO_CHUNK | SOAP_C_UTFSTRING)) {
    // The add-in's settings: the time-outs (the whole call ends within the longest), the
    // message limits and the CA file of "https://" services.
    m_soap->connect_timeout = QKTSoapGuard::TimeoutFromEnvironment("QKT_SOAP_CONNECT_TIMEOUT");
    m_soap->send_timeout = QKTSoapGuard::TimeoutFromEnvironment("QKT_SOAP_SEND_TIMEOUT");
    m_soap->recv_timeout = QKTSoapGuard::TimeoutFromEnvironment("QKT_SOAP_RECV_TIMEOUT");
    m_callSeconds = std::max(m_soap->connect_timeout, std::max(m_soap->send_timeout, m_soap->recv_timeout));
    m_soap->socket_flags = MSG_NOSIGNAL;
    if (!QKTSoapGuard::Install(m_soap, QKTSoapGuard::LimitsFromEnvironment()))
      m_setupProblem = "no SOAP context";
    else if (m_endpoint.rfind("https://", 0) == 0 &&
             QKTSoapGuard::SetUpClientTls(m_soap, std::getenv("QKT_SOAP_CA_FILE"), &m_setupProblem) != 0 &&
             m_setupProblem.empty())
      m_setupProblem = "the TLS context cannot be set up";
    m_soap->fdimewriteopen = [](struct soap* s, const char*, const char*, const char*) -> void* {
      Stream* st = static_cast<Stream*>(s->user);
      QKTSoapGuard::BeginStreamedAttachment(s);  // the file is held to the deadline only
      if (++st->attachments > 1) return &st->attachments;  // later attachments are dropped
      const std::string folder = st->path.substr(0, st->path.rfind('/') + 1);
      std::string pattern = folder + ".transceiver-XXXXXX";
      std::vector<char> name(pattern.begin(), pattern.end());
      name.push_back('\0');
      st->fd = ::mkostemp(name.data(), O_CLOEXEC);
      if (st->fd < 0) {
        st->Fail("the file cannot be created in \"" + (folder.empty() ? std::string(".") : folder) + "\"", errno);
        s->error = SOAP_EOF;
        return nullptr;
      }
      st->temp = name.data();
      return st;
    };
    m_soap->fdimewrite = [](struct soap* s, void* h, const char* buf, size_t len) -> int {
      Stream* st = static_cast<Stream*>(s->user);
      if (h != st) return SOAP_OK;
      while (len > 0) {
        const ssize_t n = ::write(st->fd, buf, len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          st->Fail("the file \"" + st->path + "\" cannot be written", n < 0 ? errno : EIO);
          return SOAP_EOF;
        }
        buf += n;
        len -= static_cast<size_t>(n);
      }
      return SOAP_OK;
    };
    m_soap->fdimewriteclose = [](struct soap* s, void* h) {
      Stream* st = static_cast<Stream*>(s->user);
      if (!st) return;
      // The last record closing whole is not the end of the answer: an answer that goes on after
      // it, or breaks off before its end, did not bring the file as announced. (A record that
      // broke off is closed too, its failure already noted by the runtime.)
      std::string broken;
      if (s->error == SOAP_OK && (s->dime.flags & SOAP_DIME_ME) &&
          !QKTSoapGuard::AnswerEndsWithItsMessage(s, &broken)) {
        st->failed = true;
        if (st->problem.empty()) st->problem = broken;
      }
      if (h == st) st->complete = true;
    };
    m_soap->fdimereadopen = [](struct soap* s, void* h, const char*, const char*, const char*) -> void* {
      Stream* st = static_cast<Stream*>(s->user);
      st->fd = ::open(static_cast<const char*>(h), O_RDONLY | O_CLOEXEC);
      if (st->fd < 0) {
        s->error = SOAP_EOF;
        return nullptr;
      }
      return st;
    };
    m_soap->fdimeread = [](struct soap*, void* h, char* buf, size_t len) -> size_t {
      Stream* st = static_cast<Stream*>(h);
      size_t done = 0;
      while (done < len) {
        const ssize_t n = ::read(st->fd, buf + done, len - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) st->failed = true;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      return done;
    };
    m_soap->fdimereadclose = [](struct soap*, void* h) {
      Stream* st = static_cast<Stream*>(h);
      if (st->fd >= 0) ::close(st->fd);
      st->fd = -1;
    };
  }
  ~Client() {
    soap_destroy(m_soap);
    soap_end(m_soap);
    soap_free(m_soap);
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool Login(const std::string& iUser, const std::string& iPassword, const std::string& iLoginXml, std::string& oWhy) {
    if (!m_setupProblem.empty()) {
      oWhy = m_setupProblem;
      return false;
    }
    _ns1__login req;
    _ns1__loginResponse resp;
    Header("");
    req.user = Dup(iUser);
    req.password = Dup(iPassword);
    req.arguments = Dup(iLoginXml);
    req.system = Dup("");
    req.languageID = Dup("en");
    if (soap_call___ns3__login(m_soap, m_endpoint.c_str(), nullptr, &req, &resp) != SOAP_OK) return Fail(oWhy);
    if (!resp.loginReturn || !std::strstr(resp.loginReturn, "success=\"true\"")) {
      oWhy = "the login was refused";
      return Clean(false);
    }
    if (m_soap->header && m_soap->header->ns4__sessionID) m_session = m_soap->header->ns4__sessionID;
    return Clean(true);
  }
  bool Logout(std::string& oWhy) {
    _ns1__logout req;
    _ns1__logoutResponse resp;
    Header(m_session);
    req.system = Dup("");
    if (soap_call___ns3__logout(m_soap, m_endpoint.c_str(), nullptr, &req, &resp) != SOAP_OK) return Fail(oWhy);
    return Clean(true);
  }
  bool Download(const Record& iRecord, std::string& oWhy) {
    Stream st;
    st.path = iRecord.path;
    m_soap->user = &st;
    _ns1__download req;
    _ns1__downloadResponse resp;
    Header(m_session);
    req.system = Dup("");
    req.request = Dup(FileRequest("download", iRecord.key, ""));
    const int rc = soap_call___ns3__download(m_soap, m_endpoint.c_str(), nullptr, &req, &resp);
    bool ok = rc == SOAP_OK && st.fd >= 0 && st.complete && !st.failed;
    if (!st.problem.empty()) oWhy = st.problem;
    else if (rc != SOAP_OK) Fail(oWhy);
    else if (!ok) oWhy = st.fd < 0 ? "the answer holds no file" : "the file could not be written";
    if (st.fd >= 0) {
      int err = 0;
      if (ok && ::fsync(st.fd) != 0) err = errno;
      if (::close(st.fd) != 0 && !err) err = errno;
      if (ok && !err && ::rename(st.temp.c_str(), st.path.c_str()) != 0) err = errno;
      ok = ok && !err;
      if (!ok) ::unlink(st.temp.c_str());
      if (!ok && oWhy.empty()) oWhy = std::string("the file could not be stored: ") + std::strerror(err ? err : EIO);
    }
    m_soap->user = nullptr;
    return Clean(ok);
  }
  bool Upload(const Record& iRecord, std::string& oWhy) {
    Stream st;
    m_soap->user = &st;
    _ns1__upload req;
    _ns1__uploadResponse resp;
    Header(m_session);
    req.system = Dup("");
    // A new version of the file when the file node asks for one or the user chose versioning;
    // otherwise the upload replaces the newest version.
    req.request = Dup(FileRequest("upload", iRecord.key, BaseName(iRecord.path),
                                  TrueText(iRecord.newVersion) || TrueText(iRecord.versioning)));
    ns5__Data* data = soap_new_ns5__Data(m_soap);
    data->__ptr = reinterpret_cast<unsigned char*>(Dup(iRecord.path));
    data->__size = 0;
    data->id = nullptr;
    data->type = Dup("");
    data->options = nullptr;
    req.uploadData = data;
    soap_set_omode(m_soap, SOAP_ENC_DIME);
    const int rc = soap_call___ns3__upload(m_soap, m_endpoint.c_str(), nullptr, &req, &resp);
    soap_clr_omode(m_soap, SOAP_ENC_DIME);
    if (st.fd >= 0) ::close(st.fd);
    m_soap->user = nullptr;
    if (rc != SOAP_OK) return Fail(oWhy);
    if (st.failed) {
      oWhy = "the file could not be read";
      return Clean(false);
    }
    return Clean(true);
  }

 private:
  char* Dup(const std::string& iText) { return soap_strdup(m_soap, iText.c_str()); }
  void Header(const std::string& iSession) {
    // Every call starts here: it gets its deadline.
    QKTSoapGuard::Begin(m_soap, m_callSeconds);
    m_soap->header = soap_new_SOAP_ENV__Header(m_soap);
    m_soap->header->ns4__sessionID = Dup(iSession);
    m_soap->header->ns6__ClientID = Dup("VantrellFileTransceiver");
  }
  bool Fail(std::string& oWhy) {
    soap_set_fault(m_soap);  // a local failure (deadline, limit, connection) gets its words too
    const char** s = soap_faultstring(m_soap);
    oWhy = (s && *s) ? *s : "the service did not answer";
    return Clean(false);
  }
  bool Clean(bool iResult) {
    QKTSoapGuard::End(m_soap);
    soap_destroy(m_soap);
    soap_end(m_soap);
    return iResult;
  }

  std::string m_endpoint;
  std::string m_setupProblem;  // why the context cannot be used; empty when it can
  int m_callSeconds = QKTSoapGuard::kDefaultTimeout;
  struct soap* m_soap;
  std::string m_session;
};

bool WriteResults(const std::string& iPath, const std::vector<Result>& iResults) {
  xmlTextWriterPtr writer = xmlNewTextWriterFilename((iPath + ".part").c_str(), 0);
  if (!writer) return false;
  bool ok = xmlTextWriterStartDocument(writer, nullptr, "UTF-8", nullptr) >= 0 &&
            xmlTextWriterStartElement(writer, BAD_CAST "cftResult") >= 0 &&
            xmlTextWriterStartElement(writer, BAD_CAST "messages") >= 0;
  for (const Result& r : iResults) {
    ok = ok && xmlTextWriterStartElement(writer, BAD_CAST "message") >= 0 &&
         xmlTextWriterWriteAttribute(writer, BAD_CAST "id", BAD_CAST r.id.c_str()) >= 0 &&
         xmlTextWriterWriteAttribute(writer, BAD_CAST "fileName", BAD_CAST r.fileName.c_str()) >= 0 &&
         xmlTextWriterWriteAttribute(writer, BAD_CAST "result", BAD_CAST r.result.c_str()) >= 0 &&
         xmlTextWriterWriteAttribute(writer, BAD_CAST "message", BAD_CAST r.message.c_str()) >= 0 &&
         xmlTextWriterEndElement(writer) >= 0;
  }
  ok = ok && xmlTextWriterEndDocument(writer) >= 0;
  xmlFreeTextWriter(writer);
  return ok && std::rename((iPath + ".part").c_str(), iPath.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string direction = argv[1];
  const bool download = direction == "download";
  if ((!download && direction != "upload") || argc != (download ? 16 : 18)) {
    std::fprintf(stderr, "transceiver: expected download with 14 or upload with 16 arguments\n");
    return 1;
  }
  std::vector<std::string> args(argv + 2, argv + argc);  // args[0] is argument 1
  const std::string folder = args[0];
  const Script script = ReadScript();
  std::ofstream log(folder + "/cft.log");
  if (!script.problem.empty()) {
    std::fprintf(stderr, "transceiver: %s\n", script.problem.c_str());
    log << script.problem << "\n";
    return 1;
  }

  std::string password = args[3], loginXml = args[4], why;
  const int inherited = InheritedDescriptorOf(args[3]);
  if (args[3] == kMarker || inherited >= 0) {
    std::string filedLoginXml;
    if (!ReadCredentials(inherited, folder + "/" + std::string(kMarker + 1), password, filedLoginXml, why)) {
      log << "credentials: " << why << "\n";
      return 7;
    }
    if (args[4] == args[3]) loginXml = filedLoginXml;
  }
  const char* record = std::getenv("QKT_TRANSCEIVER_RECORD");
  std::ofstream recordOut;
  if (record) {
    recordOut.open(record);
    for (const std::string& a : args) recordOut << a << "\n";
    recordOut << "password-length=" << password.size() << "\n";
    recordOut << "login-xml-length=" << loginXml.size() << "\n";
  }

  std::ifstream list(folder + "/" + args[1]);
  if (!list) {
    log << "cannot read the list " << args[1] << "\n";
    return 7;
  }
  std::vector<Record> records;
  std::string line;
  while (std::getline(list, line)) {
    if (record) recordOut << "list: " << line << "\n";
    if (line.empty()) continue;
    std::vector<std::string> f = Split(line, '|');
    f.resize(5);
    records.push_back(Record{f[0], f[1], f[2], f[3], f[4]});
  }

  Client client(args[5]);
  if (!client.Login(args[2], password, loginXml, why)) {
    log << "login: " << why << "\n";
    return script.exitCode >= 0 ? script.exitCode : 2;
  }
  std::vector<Result> results;
  bool allOk = true;
  // Held where the script says: the test ends the run (with its host) while it waits.
  auto waitWhile = [](const std::string& iFile) {
    std::ofstream(iFile).close();
    for (int i = 0; i < 2400 && ::access(iFile.c_str(), F_OK) == 0; ++i) ::usleep(50000);
  };
  auto holdHere = [&]() {
    if (script.pauseAfter == static_cast<int>(results.size())) waitWhile(script.pauseFile);
    if (script.holdAfter != static_cast<int>(results.size())) return false;
    waitWhile(script.holdFile);
    return true;
  };
  for (const Record& r : records) {
    if (holdHere()) return 9;
    Result result{r.key, BaseName(r.path), "OK", ""};
    auto failure = script.failures.find(r.key);
    std::string reason;
    if (failure != script.failures.end()) {
      reason = failure->second;
    } else if (r.path.empty()) {
      reason = "no file name";
    } else if (!(download ? client.Download(r, reason) : client.Upload(r, reason))) {
      if (reason.empty()) reason = "failed";
    }
    if (!reason.empty()) {
      result.result = "ERROR";
      result.message = reason;
      allOk = false;
    }
    auto scripted = script.results.find(r.key);
    if (scripted != script.results.end()) {
      result.result = scripted->second.first;
      result.message = scripted->second.second;
    }
    log << direction << " " << r.key << ": " << result.result << " " << result.message << "\n";
    results.push_back(result);
  }
  if (holdHere()) return 9;
  for (const Result& extra : script.extras) {
    log << direction << " " << extra.id << ": " << extra.result << " (scripted)\n";
    results.push_back(extra);
  }
  if (!script.noResultFile && !WriteResults(folder + (download ? "/downloadResult.xml" : "/uploadResult.xml"), results))
    return 7;
  if (!client.Logout(why)) {
    log << "logout: " << why << "\n";
    return script.exitCode >= 0 ? script.exitCode : 3;
  }
  if (script.exitCode >= 0) return script.exitCode;
  return allOk ? 0 : (download ? 4 : 5);
}
