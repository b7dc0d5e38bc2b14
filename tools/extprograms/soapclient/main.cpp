// soapclient: an external SOAP client program for the PDM add-in.
//
//   soapclient ACTION URL USER PASSWORD LOGINXML REQUESTFILE EXMAPDIR DEBUG
//
// The add-in starts it once per request when its schema names an external SOAP client. It reads
// the request text from REQUESTFILE in the exchange map EXMAPDIR, sends it to the PDM web
// service at URL (the service URL of the schema; "http://" when it names no scheme, the
// service's default path when it names none) and writes the answer's return text into
// "QKT" + ACTION + "Response.xml" of the exchange map. A request file named "QktRequest" + TAG +
// ".xml" (TAG such as "-4711", the add-in's process id) has its answer in
// "QKT" + ACTION + "Response" + TAG + ".xml": each host process of the user on one exchange map
// gets its own answer.
//
// Credentials: PASSWORD and LOGINXML are taken as given, except a marker that stands for the
// credentials document (elements "password", "loginXml", "system", "languageID", "sessionFile";
// readable by the user only): "@/dev/fd/N" for the descriptor N the program inherits (the add-in
// passes "@/dev/fd/0": its standard input, a pipe), or, as earlier versions of the add-in passed
// it, "@" + a file name in the exchange map that begins with "QktCredentials" and ends with ".xml".
// The add-in always passes the marker, so that no credential appears on a command line.
//
// Actions: "Login" and "Logout" call the service's login and logout; "Query", "Expand",
// "MultiExpand", "CreateItem", "UpdateItem", "GetFilteredModelsForPartSet" and "SynchronizePart"
// the operations of those names; the generic requests (session information, check-in and
// check-out, relations, delete, session configuration, PDM update, custom expand, invoke, new
// minor objects, context create) go to "invoke" with the function name "invoke", and the
// actions without an operation of their own ("Execute", "Promote", "Revise",
// "DelNewestFileOfBusObj", "UpdateSubCmpRels", "SynchronizeSubParts") to "invoke" with the action
// as function name. The session of a login is kept in a file of the exchange map (readable by the
// user only) for the runs that follow; a logout or an expired session removes it. The file is the
// one the credentials file names in its element "sessionFile" (a plain name: each host process of
// the user keeps its own session, so that two of them on one exchange map neither take over nor
// end each other's), "QktSoapClientSession.txt" when it names none.
//
// Exit codes: 0 success; 1 the service answered with a fault or could not be reached; 2 a bad
// command line or action; 3 a file of the exchange map could not be read or written; 4 the
// request went out whole and no answer came back (the service may have carried it out). On every
// exit code but 0 the response file holds the error document: "error" with the error text and,
// for a fault, "soapFault" with "soapFaultCode", "soapFaultString" and "soapFaultDetail".
//
// Time-outs: "QKT_SOAP_CONNECT_TIMEOUT", "QKT_SOAP_SEND_TIMEOUT", "QKT_SOAP_RECV_TIMEOUT" in
// seconds (default 300, at least 1, at most 3600); the whole call ends within the longest of
// them. The message limits are the "QKT_SOAP_MAX_*" settings, and an "https://" service is
// verified against the system's CA store and the PEM file "QKT_SOAP_CA_FILE" names (a file
// that cannot be used ends the program with 3), as in the add-in's own client.
//
// For tests: "QKT_SOAPCLIENT_EXIT_CODE" makes the program end with that code without calling
// the service, writing the error document with the text of "QKT_SOAPCLIENT_ERROR_TEXT" (no
// response file at all when that is not set); "QKT_SOAPCLIENT_RECORD" names a file to which
// each run appends its arguments, one a line, the mode of the credentials file and a line "--".
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "QKTSoapGuard.h"
#include "soapH.h"

namespace {

const char* const kCredentialsStem = "QktCredentials";
const char* const kRequestStem = "QktRequest";
const char* const kXml = ".xml";
const char* const kSessionFile = "QktSoapClientSession.txt";
const char* const kClientId = "VantrellClient";
const char* const kDefaultPath = "/ZORTA/services/VantrellService";

enum ExitCode { kOk = 0, kServiceFault = 1, kUsage = 2, kFileError = 3, kAnswerLost = 4 };

bool g_debug = false;

void Trace(const std::string& iText) {
  if (g_debug) std::fprintf(stderr, "soapclient: %s\n", iText.c_str());
}

// A plain file name: no separator, not "." or "..", no control character.
bool IsPlainName(const std::string& iName) {
  if (iName.empty() || iName == "." || iName == "..") return false;
  for (unsigned char c : iName)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
  return true;
}

bool HasPrefixAndSuffix(const std::string& iText, const std::string& iPrefix, const std::string& iSuffix) {
  return iText.size() >= iPrefix.size() + iSuffix.size() && iText.compare(0, iPrefix.size(), iPrefix) == 0 &&
         iText.compare(iText.size() - iSuffix.size(), iSuffix.size(), iSuffix) == 0;
}

// Whether the name is that of an inherited descriptor: "/dev/fd/" and digits.
bool IsDescriptorName(const std::string& iName) {
  const std::string prefix = "/dev/fd/";
  return iName.size() > prefix.size() && iName.compare(0, prefix.size(), prefix) == 0 &&
         iName.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

// The credentials file an argument stands for ("" when it is no marker but the value itself).
std::string CredentialsFileOf(const std::string& iArgument) {
  if (iArgument.empty() || iArgument[0] != '@') return "";
  const std::string name = iArgument.substr(1);
  if (IsDescriptorName(name)) return name;
  return IsPlainName(name) && HasPrefixAndSuffix(name, kCredentialsStem, kXml) ? name : "";
}

// What the request file's name carries between "QktRequest" and ".xml", which the answer's name
// carries too ("" for any other name).
std::string TagOfRequest(const std::string& iRequestName) {
  if (!IsPlainName(iRequestName) || !HasPrefixAndSuffix(iRequestName, kRequestStem, kXml)) return "";
  return iRequestName.substr(std::strlen(kRequestStem), iRequestName.size() - std::strlen(kRequestStem) - std::strlen(kXml));
}

std::string Join(const std::string& iDir, const std::string& iName) {
  if (iDir.empty() || iDir.back() == '/') return iDir + iName;
  return iDir + "/" + iName;
}

bool ReadFile(const std::string& iPath, std::string* oText) {
  std::ifstream in(iPath, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return false;
  *oText = text.str();
  return true;
}

// Writes the file safely: a temporary file in the same folder, then renamed over the target.
bool WriteFileSafely(const std::string& iPath, const std::string& iText, mode_t iMode) {
  const std::string temp = iPath + ".tmp." + std::to_string(::getpid());
  FILE* out = nullptr;
  {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, iMode);
    if (fd < 0) return false;
    out = ::fdopen(fd, "wb");
    if (!out) {
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
  }
  bool ok = std::fwrite(iText.data(), 1, iText.size(), out) == iText.size();
  ok = std::fflush(out) == 0 && ok;
  ok = ::fsync(::fileno(out)) == 0 && ok;
  int reason = ok ? 0 : errno;
  ok = std::fclose(out) == 0 && ok;
  if (!ok && reason == 0) reason = errno;
  if (ok && std::rename(temp.c_str(), iPath.c_str()) != 0) {
    ok = false;
    reason = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    errno = reason;  // the caller names the system's reason of the failed write
  }
  return ok;
}

// The error document, written through libxml2, which escapes every text.
bool WriteErrorDocument(const std::string& iPath, const std::string& iText, const std::string* iFaultCode,
                        const std::string* iFaultString, const std::string* iFaultDetail) {
  xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
  xmlNodePtr root = xmlNewNode(nullptr, BAD_CAST "error");
  xmlDocSetRootElement(doc, root);
  xmlNodeAddContent(root, BAD_CAST iText.c_str());
  if (iFaultCode || iFaultString || iFaultDetail) {
    xmlNodePtr fault = xmlNewChild(root, nullptr, BAD_CAST "soapFault", nullptr);
    if (iFaultCode) xmlNewTextChild(fault, nullptr, BAD_CAST "soapFaultCode", BAD_CAST iFaultCode->c_str());
    if (iFaultString) xmlNewTextChild(fault, nullptr, BAD_CAST "soapFaultString", BAD_CAST iFaultString->c_str());
    if (iFaultDetail) xmlNewTextChild(fault, nullptr, BAD_CAST "soapFaultDetail", BAD_CAST iFaultDetail->c_str());
  }
  xmlChar* bytes = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(doc, &bytes, &size, "UTF-8");
  std::string text(reinterpret_cast<const char*>(bytes), size > 0 ? static_cast<size_t>(size) : 0);
  xmlFree(bytes);
  xmlFreeDoc(doc);
  return WriteFileSafely(iPath, text, 0644);
}

struct Credentials {
  std::string password, loginXml, system, languageId, sessionFile;
};

// The credentials file: its elements' texts; entities are not expanded, the network never used.
// The file is read once, to its end, through one open: a pipe (the inherited standard input)
// can be read only once.
bool ReadCredentials(const std::string& iPath, Credentials* oCredentials, std::string* oError) {
  const int fd = ::open(iPath.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    *oError = "the credentials file \"" + iPath + "\" cannot be read: " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  if ((st.st_mode & 077) != 0) {
    ::close(fd);
    *oError = "the credentials file \"" + iPath + "\" is readable by other users and was refused";
    return false;
  }
  std::string content;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    content.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  xmlDocPtr doc = xmlReadMemory(content.data(), static_cast<int>(content.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) {
    *oError = "the credentials file \"" + iPath + "\" is no XML document";
    return false;
  }
  xmlNodePtr root = xmlDocGetRootElement(doc);
  for (xmlNodePtr node = root ? root->children : nullptr; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    xmlChar* content = xmlNodeGetContent(node);
    const std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    const std::string name = reinterpret_cast<const char*>(node->name);
    if (name == "password") oCredentials->password = text;
    else if (name == "loginXml") oCredentials->loginXml = text;
    else if (name == "system") oCredentials->system = text;
    else if (name == "languageID") oCredentials->languageId = text;
    else if (name == "sessionFile") oCredentials->sessionFile = text;
  }
  xmlFreeDoc(doc);
  return true;
}

std::string EndpointOf(const std::string& iUrl) {
  std::string endpoint = iUrl;
  const size_t scheme = iUrl.find("://");
  const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
  if (scheme == std::string::npos) endpoint = "http://" + iUrl;
  if (iUrl.find('/', hostStart) == std::string::npos) endpoint += kDefaultPath;
  return endpoint;
}

// How an action reaches the service.
enum class Route { Login, Logout, Invoke, InvokeAsFunction, SystemRequest, None };

Route RouteOf(const std::string& iAction, std::string* oOperation) {
  static const char* const kOwnOperations[][2] = {
      {"Query", "query"},           {"Expand", "expand"},
      {"MultiExpand", "multiExpand"}, {"CreateItem", "createItem"},
      {"UpdateItem", "updateItem"}, {"GetFilteredModelsForPartSet", "getFilteredModelsForPartSet"},
      {"SynchronizePart", "synchronizePart"}};
  static const char* const kInvoke[] = {"GetPdmSessionInformation", "CheckIn", "CheckOut", "CheckOut2",
                                        "CreateRelation", "Delete", "SetPdmSessionConfig",
                                        "UpdatePdmFileData", "CustomExpand", "Invoke",
                                        "CreateNewMinorObjects", "ContextCreateItem"};
  static const char* const kInvokeAsFunction[] = {"Execute", "Promote", "Revise", "DelNewestFileOfBusObj",
                                                  "UpdateSubCmpRels", "SynchronizeSubParts"};
  if (iAction == "Login") return Route::Login;
  if (iAction == "Logout") return Route::Logout;
  for (const auto& entry : kOwnOperations)
    if (iAction == entry[0]) {
      *oOperation = entry[1];
      return Route::SystemRequest;
    }
  for (const char* action : kInvoke)
    if (iAction == action) return Route::Invoke;
  for (const char* action : kInvokeAsFunction)
    if (iAction == action) return Route::InvokeAsFunction;
  return Route::None;
}

void Record(int argc, char** argv, const std::string& iCredentialsPath) {
  const char* recordFile = std::getenv("QKT_SOAPCLIENT_RECORD");
  if (!recordFile || !*recordFile) return;
  std::ofstream out(recordFile, std::ios::app);
  for (int i = 0; i < argc; ++i) out << argv[i] << "\n";
  struct stat st;
  if (::stat(iCredentialsPath.c_str(), &st) == 0) {
    char mode[16];
    std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(st.st_mode & 0777));
    out << "credentials-mode=" << mode << "\n";
  } else {
    out << "credentials-mode=none\n";
  }
  out << "--\n";
}

struct SoapDeleter {
  void operator()(soap* p) const {
    soap_destroy(p);
    soap_end(p);
    soap_free(p);
  }
};

char* Dup(soap* iSoap, const std::string& iText) { return soap_strdup(iSoap, iText.c_str()); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 9) {
    std::fprintf(stderr,
                 "usage: soapclient ACTION URL USER PASSWORD LOGINXML REQUESTFILE EXMAPDIR DEBUG\n"
                 "(%d arguments given, 8 expected)\n",
                 argc - 1);
    return kUsage;
  }
  const std::string action = argv[1], url = argv[2], user = argv[3], passwordArg = argv[4],
                    loginXmlArg = argv[5], requestName = argv[6], exMap = argv[7];
  g_debug = std::strcmp(argv[8], "true") == 0;
  LIBXML_TEST_VERSION

  if (!IsPlainName(action) || exMap.empty()) {
    std::fprintf(stderr, "soapclient: bad action \"%s\" or exchange map \"%s\"\n", action.c_str(), exMap.c_str());
    return kUsage;
  }
  const std::string responsePath = Join(exMap, "QKT" + action + "Response" + TagOfRequest(requestName) + kXml);
  const std::string passwordFile = CredentialsFileOf(passwordArg), loginXmlFile = CredentialsFileOf(loginXmlArg);
  const std::string credentialsFile = passwordFile.empty() ? loginXmlFile : passwordFile;
  const std::string credentialsPath = credentialsFile.empty()             ? ""
                                      : IsDescriptorName(credentialsFile) ? credentialsFile
                                                                          : Join(exMap, credentialsFile);
  std::string sessionPath = Join(exMap, kSessionFile);
  Record(argc, argv, credentialsPath);

  // A failure goes into the error document; where that cannot be written either, its text goes
  // to standard error, the last line of which the add-in names as the reason.
  auto fail = [&](int iCode, const std::string& iText) {
    Trace(iText);
    if (!WriteErrorDocument(responsePath, iText, nullptr, nullptr, nullptr))
      std::fprintf(stderr, "soapclient: %s\n", iText.c_str());
    return iCode;
  };

  if (const char* forced = std::getenv("QKT_SOAPCLIENT_EXIT_CODE"); forced && *forced) {
    const int code = std::atoi(forced);
    const char* text = std::getenv("QKT_SOAPCLIENT_ERROR_TEXT");
    if (text) return fail(code, text);
    std::remove(responsePath.c_str());
    return code;
  }

  std::string operation;
  const Route route = RouteOf(action, &operation);
  if (route == Route::None) return fail(kUsage, "the action \"" + action + "\" is not known");
  if (!IsPlainName(requestName)) return fail(kUsage, "the request file \"" + requestName + "\" is no plain name");

  Credentials credentials;
  credentials.password = passwordArg;
  credentials.loginXml = loginXmlArg;
  if (!passwordFile.empty() && !loginXmlFile.empty() && passwordFile != loginXmlFile)
    return fail(kUsage, "the password and the login XML name two credentials files");
  if (!credentialsFile.empty()) {
    Credentials fromFile;
    std::string error;
    const bool bRead = ReadCredentials(credentialsPath, &fromFile, &error);
    // The password leaves the disk as soon as it has been read (or refused): a caller that dies
    // while this program runs leaves nothing behind. An inherited descriptor has no file.
    if (!IsDescriptorName(credentialsFile) && std::remove(credentialsPath.c_str()) != 0 && errno != ENOENT)
      Trace("the credentials file \"" + credentialsPath + "\" cannot be removed: " + std::strerror(errno));
    if (!bRead) return fail(kFileError, error);
    if (!passwordFile.empty()) credentials.password = fromFile.password;
    if (!loginXmlFile.empty()) credentials.loginXml = fromFile.loginXml;
    credentials.system = fromFile.system;
    credentials.languageId = fromFile.languageId;
    if (!fromFile.sessionFile.empty()) {
      if (!IsPlainName(fromFile.sessionFile))
        return fail(kUsage, "the session file \"" + fromFile.sessionFile + "\" is no plain name");
      sessionPath = Join(exMap, fromFile.sessionFile);
    }
  } else {
    // The form of the command line: every double quote of the login XML after a backslash.
    std::string unescaped;
    for (size_t i = 0; i < loginXmlArg.size(); ++i) {
      if (loginXmlArg[i] == '\\' && i + 1 < loginXmlArg.size() && loginXmlArg[i + 1] == '"') continue;
      unescaped += loginXmlArg[i];
    }
    credentials.loginXml = unescaped;
  }

  std::string request;
  if (route != Route::Login && route != Route::Logout) {
    if (!ReadFile(Join(exMap, requestName), &request))
      return fail(kFileError, "the request file \"" + Join(exMap, requestName) + "\" cannot be read");
  }
  std::string sessionId;
  if (route != Route::Login) (void)ReadFile(sessionPath, &sessionId);  // no session: an empty id

  std::unique_ptr<soap, SoapDeleter> ctx(soap_new1(SOAP_IO_CHUNK | SOAP_C_UTFSTRING));
  if (!ctx) return fail(kServiceFault, "no SOAP context");
  soap* s = ctx.get();
  s->connect_timeout = QKTSoapGuard::TimeoutFromEnvironment("QKT_SOAP_CONNECT_TIMEOUT");
  s->send_timeout = QKTSoapGuard::TimeoutFromEnvironment("QKT_SOAP_SEND_TIMEOUT");
  s->recv_timeout = QKTSoapGuard::TimeoutFromEnvironment("QKT_SOAP_RECV_TIMEOUT");
  s->socket_flags = MSG_NOSIGNAL;  // a service that hung up is an error, not a signal
  // The same deadline and message limits as the add-in's own client, and the same CA file.
  if (!QKTSoapGuard::Install(s, QKTSoapGuard::LimitsFromEnvironment())) return fail(kServiceFault, "no SOAP context");
  const std::string endpoint = EndpointOf(url);
  // A TLS context only for an "https://" service, as the add-in's own client: loading the CA
  // store is most of the work of a short run.
  if (endpoint.rfind("https://", 0) == 0) {
    const char* caFile = std::getenv("QKT_SOAP_CA_FILE");
    std::string why;
    if (QKTSoapGuard::SetUpClientTls(s, caFile, &why) != 0) return fail(kFileError, why);
  }
  QKTSoapGuard::Begin(s, std::max(s->connect_timeout, std::max(s->send_timeout, s->recv_timeout)));
  soap_header(s);
  s->header->ns4__sessionID = Dup(s, sessionId);
  s->header->ns6__ClientID = Dup(s, kClientId);
  Trace("action " + action + " to " + endpoint);

  int rc = SOAP_OK;
  const char* answer = nullptr;
  switch (route) {
    case Route::Login: {
      _ns1__login in;
      _ns1__loginResponse out;
      in.system = Dup(s, credentials.system);
      in.user = Dup(s, user);
      in.password = Dup(s, credentials.password);
      in.arguments = Dup(s, credentials.loginXml);
      in.languageID = Dup(s, credentials.languageId);
      rc = soap_call___ns3__login(s, endpoint.c_str(), nullptr, &in, &out);
      answer = out.loginReturn;
      if (rc == SOAP_OK && s->header && s->header->ns4__sessionID && *s->header->ns4__sessionID) {
        if (!WriteFileSafely(sessionPath, s->header->ns4__sessionID, 0600))
          return fail(kFileError, "the session file \"" + sessionPath + "\" cannot be written");
      }
      break;
    }
    case Route::Logout: {
      _ns1__logout in;
      _ns1__logoutResponse out;
      in.system = Dup(s, credentials.system);
      rc = soap_call___ns3__logout(s, endpoint.c_str(), nullptr, &in, &out);
      answer = out.logoutReturn;
      if (rc == SOAP_OK) std::remove(sessionPath.c_str());
      break;
    }
    case Route::Invoke:
    case Route::InvokeAsFunction: {
      _ns1__invoke in;
      _ns1__invokeResponse out;
      in.system = Dup(s, credentials.system);
      in.functionName = Dup(s, route == Route::Invoke ? std::string("invoke") : action);
      in.request = Dup(s, request);
      rc = soap_call___ns3__invoke(s, endpoint.c_str(), nullptr, &in, &out);
      answer = out.invokeReturn;
      break;
    }
    case Route::SystemRequest: {
#define QKT_SOAPCLIENT_CALL(Op)                                                 \
  if (operation == #Op) {                                                       \
    _ns1__##Op in;                                                              \
    _ns1__##Op##Response out;                                                   \
    in.system = Dup(s, credentials.system);                                     \
    in.request = Dup(s, request);                                               \
    rc = soap_call___ns3__##Op(s, endpoint.c_str(), nullptr, &in, &out);        \
    answer = out.Op##Return;                                                    \
  }
      QKT_SOAPCLIENT_CALL(query)
      QKT_SOAPCLIENT_CALL(expand)
      QKT_SOAPCLIENT_CALL(multiExpand)
      QKT_SOAPCLIENT_CALL(createItem)
      QKT_SOAPCLIENT_CALL(updateItem)
      QKT_SOAPCLIENT_CALL(getFilteredModelsForPartSet)
      QKT_SOAPCLIENT_CALL(synchronizePart)
#undef QKT_SOAPCLIENT_CALL
      break;
    }
    case Route::None:
      break;
  }

  if (rc != SOAP_OK) {
    // No answer at all after the whole request went out: not a refusal of the service, which
    // may have carried the request out.
    const bool answerLost = QKTSoapGuard::AnswerAwaited(s) && (s->error == SOAP_EOF || s->error == SOAP_TCP_ERROR);
    // The runtime's words for a connection the service closed name a time-out that did not happen.
    const bool closedByService = s->error == SOAP_EOF && QKTSoapGuard::PeerClosed(s);
    soap_set_fault(s);
    const char** code = soap_faultcode(s);
    const char** text = soap_faultstring(s);
    const char** detail = soap_faultdetail(s);
    std::string faultCode = code && *code ? *code : "";
    std::string faultString = text && *text ? *text : "";
    std::string faultDetail = detail && *detail ? *detail : "";
    if (closedByService) {
      faultString = "the PDM service closed the connection before its answer was complete";
      faultDetail.clear();
    }
    const std::string open = "<ns1>", close = "</ns1>";
    if (faultDetail.size() >= close.size() &&
        faultDetail.compare(faultDetail.size() - close.size(), close.size(), close) == 0)
      faultDetail.erase(faultDetail.size() - close.size());
    if (faultDetail.rfind(open, 0) == 0) faultDetail.erase(0, open.size());
    if (faultString == "Session timeout") faultString = "SESSION_TIMEOUT";
    if (faultString == "SESSION_TIMEOUT") std::remove(sessionPath.c_str());  // the session is over
    Trace("fault: " + faultString);
    const std::string errorText = answerLost ? "the PDM service sent no answer to the action \"" + action + "\""
                                             : "the PDM service answered the action \"" + action + "\" with a fault";
    if (!WriteErrorDocument(responsePath, errorText, &faultCode, &faultString, &faultDetail)) {
      std::fprintf(stderr, "soapclient: %s; the error document \"%s\" cannot be written: %s\n", errorText.c_str(),
                   responsePath.c_str(), std::strerror(errno));
      return kFileError;
    }
    return answerLost ? kAnswerLost : kServiceFault;
  }
  if (!WriteFileSafely(responsePath, answer ? answer : "", 0644))
    return fail(kFileError, "the response file \"" + responsePath + "\" cannot be written: " + std::strerror(errno));
  Trace("done");
  return kOk;
}
