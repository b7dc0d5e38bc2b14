// The sessions of the stateful PDM service: opened by a login, ended by a logout, the user's
// last one taking the user's transactions along, expired after their idle time; and the session
// information with the settings each user keeps.
#include "PdmStatefulImpl.h"

#include <openssl/rand.h>

namespace pdmserver {

using namespace stateful;

// A value of the session information; "" when it names none.
std::string PdmStatefulService::Impl::SessionValue(const std::string& iName) const {
  std::string error, value;
  PdmXmlDoc doc = PdmParseXml(data.sessionObject, "the session information", error);
  if (doc)
    for (xmlNode* a : PdmChildren(xmlDocGetRootElement(doc.get()), "a"))
      if (PdmAttr(a, "name") == iName) value = PdmText(a);
  return value;
}

bool PdmStatefulService::Impl::IsDrawing(const PdmItem& iItem) const {
  const std::string cls = DrawingClass();
  return !cls.empty() && iItem.cls == cls;
}

void PdmStatefulService::Impl::OpenSession(const std::string& iId, Session iSession) {
  userSessions[iSession.user].emplace(iSession.last, iId);
  sessionsByUse.emplace(iSession.last, iId);
  sessions[iId] = std::move(iSession);
}

void PdmStatefulService::Impl::TouchSession(std::map<std::string, Session>::iterator iSession) {
  SessionsByUse& own = userSessions[iSession->second.user];
  sessionsByUse.erase({iSession->second.last, iSession->first});
  own.erase({iSession->second.last, iSession->first});
  iSession->second.last = Clock::now();
  sessionsByUse.emplace(iSession->second.last, iSession->first);
  own.emplace(iSession->second.last, iSession->first);
}

void PdmStatefulService::Impl::EndSession(std::map<std::string, Session>::iterator iSession) {
  const std::string user = iSession->second.user;
  sessionsByUse.erase({iSession->second.last, iSession->first});
  auto own = userSessions.find(user);
  if (own != userSessions.end()) own->second.erase({iSession->second.last, iSession->first});
  sessions.erase(iSession);
  if (own != userSessions.end() && !own->second.empty()) return;
  if (own != userSessions.end()) userSessions.erase(own);
  // The user's last session: the transactions go with it; the locks stay.
  for (auto it = transactions.begin(); it != transactions.end();)
    it = it->first.user == user ? transactions.erase(it) : std::next(it);
  for (auto it = carriedOut.begin(); it != carriedOut.end();)
    it = it->first.user == user ? carriedOut.erase(it) : std::next(it);
}

// The idlest sessions first, up to the first that has not expired.
void PdmStatefulService::Impl::ExpireSessions() {
  const auto now = Clock::now();
  const auto limit = std::chrono::duration<double>(options.sessionTimeoutSec);
  while (!sessionsByUse.empty() && now - sessionsByUse.begin()->first > limit) {
    auto session = sessions.find(sessionsByUse.begin()->second);
    if (session == sessions.end()) {
      sessionsByUse.erase(sessionsByUse.begin());  // an entry without its session: the loop goes on
      continue;
    }
    EndSession(session);
  }
}

std::string PdmStatefulService::Impl::NewSessionId() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return std::string();
  return PdmHex(bytes, sizeof bytes);
}

// The session information as the user sees it: the dataset's, with the values the user set.
std::string PdmStatefulService::Impl::SessionObjectOf(const std::string& iUser) const {
  auto own = settings.find(iUser);
  if (own == settings.end()) return data.sessionObject;
  std::string error;
  PdmXmlDoc doc = PdmParseXml(data.sessionObject, "the session information", error);
  if (!doc) return data.sessionObject;  // it was parsed when the dataset was loaded
  xmlNode* o = xmlDocGetRootElement(doc.get());
  for (xmlNode* a : PdmChildren(o, "a"))
    if (const std::string* value = Find(own->second, PdmAttr(a, "name"))) {
      // Sets the text as it stands (xmlNodeSetContent would read entity references in it).
      xmlNodeSetContent(a, nullptr);
      xmlNodeAddContentLen(a, BAD_CAST value->data(), static_cast<int>(value->size()));
    }
  return PdmDump(o);
}

// Why the session settings cannot be set as the request asks; empty when they can. A user
// sets values of the session information that are the session's (the file service's address
// is the service's own), each to a value.
namespace {

// An absolute path whose parts are plain names ("/a/b", no "." or "..", no control character).
bool AbsoluteFolder(const std::string& iPath) {
  if (iPath.empty() || iPath[0] != '/') return false;
  for (size_t start = 1; start < iPath.size();) {
    const size_t end = std::min(iPath.find('/', start), iPath.size());
    if (end > start && !PdmPlainName(iPath.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::string PdmStatefulService::Impl::SettingsRefused(const PdmPairs& iValues) const {
  std::set<std::string> known;
  std::string error;
  if (PdmXmlDoc doc = PdmParseXml(data.sessionObject, "the session information", error))
    for (xmlNode* a : PdmChildren(xmlDocGetRootElement(doc.get()), "a")) known.insert(PdmAttr(a, "name"));
  for (const auto& [name, value] : iValues) {
    if (!known.count(name) || name.compare(0, 25, "FileServiceRequestTarget_") == 0)
      return "The session has no setting \"" + name + "\" that a user can set.";
    if (value.empty()) return "The session setting \"" + name + "\" needs a value.";
    // What the PDM cannot use: a language it does not have, a working folder that is not a
    // plain absolute path.
    if (name == "QktLanguage") {
      const std::vector<std::string> languages = Languages();
      if (std::find(languages.begin(), languages.end(), value) != languages.end()) continue;
      std::string names;
      for (const std::string& language : languages) names += (names.empty() ? "" : ", ") + language;
      return "The session setting \"QktLanguage\" cannot be \"" + value + "\": the PDM has " +
             (languages.size() == 1 ? "the language " : "the languages ") + names + ".";
    }
    if (name == N().workingFolder && !AbsoluteFolder(value))
      return "The session setting \"" + name + "\" cannot be \"" + value +
             "\": a working folder is an absolute path without \".\" or \"..\" in it.";
  }
  return std::string();
}

// The session information; setQktSessionConfig sets values of it for the user, kept for this
// and every later session of the user. A refused request keeps nothing of it: its return
// names the reason (the client shows a return other than "OK" as the PDM's error), and the
// answer holds the information as it stays.
bool PdmStatefulService::Impl::SessionInformation(Call& c) {
  if (c.function == "setQktSessionConfig") {
    const PdmPairs values = AttributesOf(PdmChild(PdmChild(c.fn, "o"), "d"));
    c.hasReturn = true;
    c.returnText = SettingsRefused(values);
    if (c.returnText.empty()) {
      PdmPairsSetter own(settings[c.user]);
      for (const auto& [name, value] : values) own.Set(name, value);
      c.returnText = "OK";
    }
  }
  c.body += SessionObjectOf(c.user);
  return true;
}

}  // namespace pdmserver
