// Logins of the stateful PDM service: the password checked against the users file's hash outside
// the service's lock, and the throttle that decides which tries are checked (PdmLoginThrottle.h).
#include <fcntl.h>
#include <libxml/xmlreader.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fstream>
#include <random>
#include <sstream>

#include "PdmStatefulImpl.h"

namespace pdmserver {

using namespace stateful;

namespace {

PdmRule Refused(const std::string& iWhy) {
  PdmRule rule;
  rule.operation = "login";
  std::string text = "<response><status success=\"false\"/><pdmMessages><pdmMessage type=\"ERROR\">The login was refused: ";
  PdmEscape(text, iWhy);
  rule.returnText = text + "</pdmMessage></pdmMessages></response>";
  return rule;
}

std::string Seconds(long long iMs) { return std::to_string(std::max(1LL, (iMs + 999) / 1000)) + " s"; }

}  // namespace

PdmRule PdmStatefulService::Impl::Login(const PdmReceivedRequest& iRequest) {
  const std::string user = iRequest.Part("user").value_or("");
  const std::string password = iRequest.Part("password").value_or("");
  const auto index = userIndex.find(user);
  const PdmUser* known = index == userIndex.end() ? nullptr : &users[index->second];
  bool knownAddress = false;
  if (known) {
    std::lock_guard<std::mutex> lock(knownMutex);
    auto addresses = knownAddresses.find(user);
    knownAddress = addresses != knownAddresses.end() &&
                   std::find(addresses->second.begin(), addresses->second.end(), iRequest.peer) != addresses->second.end();
  }
  // A try that is not checked is refused at once: it waits for nothing and holds nothing.
  // Names the users file does not hold are one name to the throttle.
  PdmLoginThrottle::Claim claim =
      loginThrottle.Try(known ? user : std::string(), iRequest.peer, knownAddress, password, Clock::now());
  switch (claim.verdict()) {
    case PdmLoginThrottle::Verdict::kCheck:
      break;
    case PdmLoginThrottle::Verdict::kKnownWrong:
      return Refused("the user name or the password is wrong.");
    case PdmLoginThrottle::Verdict::kBusy:
      if (knownAddress)
        return Refused("this user name had too many wrong passwords lately from here; it is tried again from here "
                       "only in " +
                       Seconds(claim.waitMs()) + ".");
      return Refused("this user name had too many wrong passwords lately from places it never logged in from; it is "
                     "tried again from such a place only in " +
                     Seconds(claim.waitMs()) + " (from a place where the user logged in before, a login is tried at once).");
  }
  // An unknown user costs as much as a wrong password, and both get the same answer. The hash
  // is computed outside the service's lock (the users never change) by the thread of the
  // request: the throttle keeps the checks of a flood of logins to a few.
  const PdmUser stand{"", users.empty() ? 1 : users.front().iterations, "salt", std::string(32, '\0')};
  const bool fits = PdmPasswordFits(known ? *known : stand, password) && known;
  claim.Done(fits, Clock::now());
  const std::string id = fits ? NewSessionId() : std::string();
  if (!fits) return Refused("the user name or the password is wrong.");
  if (id.empty()) return Refused("no session could be opened (the random source failed).");
  NoteAddress(user, iRequest.peer);
  std::lock_guard<std::mutex> lock(mutex);
  // The sessions that expired end here as at any request, and the files of their users'
  // transactions leave the store with them.
  std::set<std::string> watched = WatchStore();
  ExpireSessions();
  TidyStore(std::move(watched));
  // The user's sessions are bounded: a login with the right password past them ends the user's
  // idlest session and gets in. The user may hold sessions whose ids never reached a client (a
  // login whose answer was lost, a host killed while it logged in), which nobody can end but by
  // their time-out; the user's other sessions, the transactions among them, stay.
  for (auto own = userSessions.find(user);
       own != userSessions.end() && own->second.size() >= static_cast<size_t>(PdmStatefulService::kMaxSessionsPerUser);
       own = userSessions.find(user)) {
    auto idlest = sessions.find(own->second.begin()->second);
    if (idlest != sessions.end()) EndSession(idlest);
    else own->second.erase(own->second.begin());  // an entry without its session
  }
  OpenSession(id, Session{user, Clock::now(), iRequest.Part("languageID").value_or("")});
  PdmRule rule;
  rule.operation = "login";
  rule.sessionId = id;
  rule.returnText = "<response><status success=\"true\"/></response>";
  return rule;
}

bool PdmStatefulService::LoginKnownWrong(const std::string& iUser, const std::string& iPassword) {
  return m->loginThrottle.KnownWrong(m->userIndex.count(iUser) ? iUser : std::string(), iPassword, Clock::now());
}

// ---- the addresses users logged in from ----------------------------------------------------

namespace {

void LoginRecord(std::string& oText, const std::string& iUser, const std::string& iAddress) {
  oText += "<login user=\"";
  PdmEscape(oText, iUser);
  oText += "\" address=\"";
  PdmEscape(oText, iAddress);
  oText += "\"/>\n";
}

bool AppendAll(int iFd, const std::string& iText) {
  for (size_t done = 0; done < iText.size();) {
    const ssize_t n = ::write(iFd, iText.data() + done, iText.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void PdmStatefulService::Impl::NoteAddress(const std::string& iUser, const std::string& iAddress) {
  if (iAddress.empty()) return;
  std::string record;
  bool compact = false;
  {
    std::lock_guard<std::mutex> lock(knownMutex);
    std::vector<std::string>& addresses = knownAddresses[iUser];
    auto at = std::find(addresses.begin(), addresses.end(), iAddress);
    if (at != addresses.end()) {
      // The newest last: the one used least lately goes first when the list is full. The last
      // one used again changes nothing; another one takes its record, which puts it last when
      // the records are read again.
      if (at + 1 == addresses.end()) return;
      std::rotate(at, at + 1, addresses.end());
    } else {
      addresses.push_back(iAddress);
      ++knownCount;
      if (addresses.size() > kKnownAddressesPerUser) {
        addresses.erase(addresses.begin());
        --knownCount;
      }
    }
    if (options.stateOut.empty()) return;
    LoginRecord(record, iUser, iAddress);
    compact = ++addedCount >= std::max(kMinLoginsAdded, knownCount);
  }
  // The files are written outside the lock the logins take.
  std::lock_guard<std::mutex> file(loginsFileMutex);
  // A record that cannot be appended is kept in memory for this run and written with the list.
  if (compact || loginsAdded < 0 || !AppendAll(loginsAdded, record)) (void)CompactLogins();
}

bool PdmStatefulService::Impl::CompactLogins(std::string* oWhy) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<logins>\n";
  {
    std::lock_guard<std::mutex> lock(knownMutex);
    for (const auto& [user, list] : knownAddresses)
      for (const std::string& address : list) LoginRecord(text, user, address);
    addedCount = 0;
  }
  text += "</logins>\n";
  const std::string folder = options.stateOut + "/";
  if (!WriteSafely(folder + kLoginsFile, text, oWhy)) {
    std::lock_guard<std::mutex> lock(knownMutex);
    addedCount = std::max(kMinLoginsAdded, knownCount);  // the next address tries again
    return false;
  }
  // The records are in the list now (those of addresses noted meanwhile are appended after this).
  if (loginsAdded < 0)
    loginsAdded = ::open((folder + kLoginsAdded).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (loginsAdded < 0 || ::ftruncate(loginsAdded, 0) != 0) {
    if (oWhy) *oWhy = folder + kLoginsAdded + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// One file of the addresses, read as it streams by: kLoginsFile, or the records of
// kLoginsAdded (given inside a <logins> element).
bool PdmStatefulService::Impl::ReadLogins(const std::string& iPath, const std::string& iText, std::string& oError) {
  if (iText.size() > static_cast<size_t>(INT32_MAX)) {
    oError = iPath + ": too large";
    return false;
  }
  struct Errors {
    std::string first;
    int line = 0;
  } errors;
  xmlTextReaderPtr reader = xmlReaderForMemory(iText.data(), static_cast<int>(iText.size()), iPath.c_str(), "UTF-8",
                                               XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!reader) {
    oError = iPath + ": out of memory";
    return false;
  }
  xmlTextReaderSetStructuredErrorHandler(
      reader,
      [](void* iErrors, xmlErrorPtr iError) {
        Errors& e = *static_cast<Errors*>(iErrors);
        if (!e.first.empty() || !iError) return;
        e.first = iError->message ? iError->message : "not well-formed XML";
        while (!e.first.empty() && (e.first.back() == '\n' || e.first.back() == ' ')) e.first.pop_back();
        e.line = iError->line;
      },
      &errors);
  bool ok = true, rooted = false;
  int rc = 0;
  while (ok && (rc = xmlTextReaderRead(reader)) == 1) {
    const int type = xmlTextReaderNodeType(reader);
    const int depth = xmlTextReaderDepth(reader);
    // The line of the node itself: the parser reads ahead of it.
    const std::string line = std::to_string(xmlGetLineNo(xmlTextReaderCurrentNode(reader)));
    if (type == XML_READER_TYPE_DOCUMENT_TYPE) {
      oError = iPath + ": a document type declaration is not accepted";
      ok = false;
    } else if (type != XML_READER_TYPE_ELEMENT) {
      continue;
    } else if (depth == 0) {
      rooted = xmlStrEqual(xmlTextReaderConstLocalName(reader), BAD_CAST "logins") && !xmlTextReaderConstPrefix(reader);
      if (!rooted) {
        oError = iPath + ": no <logins> list of the addresses users logged in from";
        ok = false;
      }
    } else if (depth == 1) {
      auto attribute = [reader](const char* iName) {
        xmlChar* value = xmlTextReaderGetAttribute(reader, BAD_CAST iName);
        std::string text = value ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
        return text;
      };
      const std::string user = attribute("user"), address = attribute("address");
      if (!xmlStrEqual(xmlTextReaderConstName(reader), BAD_CAST "login") || user.empty() || address.empty()) {
        oError = iPath + ":" + line + ": no <login> with a user and an address";
        ok = false;
        continue;
      }
      // A user the users file no longer holds has no addresses.
      if (!userIndex.count(user)) continue;
      // The records come in the order the addresses were used: a known one used again goes last.
      std::vector<std::string>& addresses = knownAddresses[user];
      if (auto at = std::find(addresses.begin(), addresses.end(), address); at != addresses.end()) {
        std::rotate(at, at + 1, addresses.end());
        continue;
      }
      addresses.push_back(address);
      ++knownCount;
      if (addresses.size() > kKnownAddressesPerUser) {
        addresses.erase(addresses.begin());
        --knownCount;
      }
    }
  }
  xmlFreeTextReader(reader);
  if (ok && rc != 0) {
    oError = iPath + (errors.line > 0 ? ":" + std::to_string(errors.line) : "") + ": " +
             (errors.first.empty() ? "not well-formed XML" : errors.first);
    ok = false;
  }
  if (ok && !rooted) {
    oError = iPath + ": no <logins> list of the addresses users logged in from";
    ok = false;
  }
  return ok;
}

bool PdmStatefulService::Impl::ReadKnownAddresses(std::string& oError) {
  if (options.stateOut.empty()) return true;
  bool any = false;
  for (const char* name : {kLoginsFile, kLoginsAdded}) {
    const std::string path = options.stateOut + "/" + name;
    std::error_code ec;
    if (fs::symlink_status(path, ec).type() == fs::file_type::not_found) continue;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    if (!in || in.bad()) {
      oError = path + ": cannot be read";
      return false;
    }
    std::string text = read.str();
    if (std::strcmp(name, kLoginsAdded) == 0) {
      // Records appended one at a time: a last one cut short by the end of a killed run is none.
      text.erase(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
      if (text.empty()) continue;
      // Given inside a list that opens on their first line: a line of the file is that line of the text.
      text = "<logins>" + text + "</logins>\n";
    }
    if (!ReadLogins(path, text, oError)) return false;
    any = true;
  }
  // The run starts from the list written whole, with no records added to it.
  std::string why;
  if (any && !CompactLogins(&why)) {
    oError = why;
    return false;
  }
  return true;
}

// ---- the throttle -------------------------------------------------------------------------

PdmLoginThrottle::Claim::Claim(PdmLoginThrottle* iThrottle, Verdict iVerdict, long long iWaitMs, std::string iName,
                               std::string iLedger, const Digest& iPassword)
    : m_throttle(iThrottle),
      m_verdict(iVerdict),
      m_waitMs(iWaitMs),
      m_name(std::move(iName)),
      m_ledger(std::move(iLedger)),
      m_password(iPassword) {}

PdmLoginThrottle::Claim::Claim(Claim&& iOther) noexcept
    : m_throttle(iOther.m_throttle),
      m_verdict(iOther.m_verdict),
      m_waitMs(iOther.m_waitMs),
      m_name(std::move(iOther.m_name)),
      m_ledger(std::move(iOther.m_ledger)),
      m_password(iOther.m_password) {
  iOther.m_throttle = nullptr;
}

// A check that ends without an outcome (an early return, an exception) gives its place back.
PdmLoginThrottle::Claim::~Claim() {
  if (m_throttle) m_throttle->Finish(m_name, m_ledger, m_password, -1, Clock::now());
}

void PdmLoginThrottle::Claim::Done(bool iFits, Clock::time_point iNow) {
  if (!m_throttle) return;
  m_throttle->Finish(m_name, m_ledger, m_password, iFits ? 1 : 0, iNow);
  m_throttle = nullptr;
}

PdmLoginThrottle::PdmLoginThrottle() {
  // The key of the digests of wrong passwords: they are known only to this process.
  if (RAND_bytes(m_key.data(), static_cast<int>(m_key.size())) != 1) {
    std::random_device random;
    for (unsigned char& byte : m_key) byte = static_cast<unsigned char>(random());
  }
}

PdmLoginThrottle::Digest PdmLoginThrottle::DigestOf(const std::string& iName, const std::string& iPassword) const {
  unsigned char out[EVP_MAX_MD_SIZE] = {};
  unsigned int length = 0;
  std::string text(reinterpret_cast<const char*>(m_key.data()), m_key.size());
  text += iName;
  text += '\0';
  text += iPassword;
  Digest digest{};
  if (EVP_Digest(text.data(), text.size(), out, &length, EVP_sha256(), nullptr) == 1)
    std::copy(out, out + std::min<size_t>(length, digest.size()), digest.begin());
  OPENSSL_cleanse(&text[0], text.size());
  return digest;
}

PdmLoginThrottle::Ledger* PdmLoginThrottle::LedgerOf(Name& ioName, const std::string& iLedger) {
  if (iLedger.empty()) return &ioName.strangers;
  auto at = ioName.known.find(iLedger);
  return at == ioName.known.end() ? nullptr : &at->second;
}

bool PdmLoginThrottle::Forget(Name& ioName, Clock::time_point iNow) {
  for (auto it = ioName.wrong.begin(); it != ioName.wrong.end();)
    it = iNow - it->second >= kWrongMemory ? ioName.wrong.erase(it) : std::next(it);
  auto age = [iNow](Ledger& ioLedger) {
    while (!ioLedger.guesses.empty() && iNow - ioLedger.guesses.front() >= std::chrono::minutes(1))
      ioLedger.guesses.pop_front();
    return ioLedger.guesses.empty() && ioLedger.checking.empty();
  };
  const bool strangersDone = age(ioName.strangers);
  for (auto it = ioName.known.begin(); it != ioName.known.end();) it = age(it->second) ? ioName.known.erase(it) : std::next(it);
  return strangersDone && ioName.known.empty() && ioName.wrong.empty();
}

// Everything aged out leaves, looked for at most once a second.
void PdmLoginThrottle::Tidy(Clock::time_point iNow) {
  if (iNow - m_tidied < std::chrono::seconds(1) && iNow >= m_tidied) return;
  m_tidied = iNow;
  for (auto it = m_names.begin(); it != m_names.end();) it = Forget(it->second, iNow) ? m_names.erase(it) : std::next(it);
}

PdmLoginThrottle::Claim PdmLoginThrottle::Try(const std::string& iName, const std::string& iAddress, bool iKnownAddress,
                                              const std::string& iPassword, Clock::time_point iNow) {
  const Digest password = DigestOf(iName, iPassword);
  std::lock_guard<std::mutex> lock(m_mutex);
  Tidy(iNow);
  auto found = m_names.find(iName);
  if (found == m_names.end()) {
    // Full: the name tried least lately goes (one with a check in hand stays).
    if (m_names.size() >= kMaxNames) {
      auto oldest = m_names.end();
      for (auto it = m_names.begin(); it != m_names.end(); ++it) {
        bool checking = !it->second.strangers.checking.empty();
        for (const auto& [address, ledger] : it->second.known) checking = checking || !ledger.checking.empty();
        if (!checking && (oldest == m_names.end() || it->second.last < oldest->second.last)) oldest = it;
      }
      if (oldest == m_names.end()) return Claim(nullptr, Verdict::kBusy, 1000, iName, std::string(), password);
      m_names.erase(oldest);
    }
    found = m_names.emplace(iName, Name()).first;
  }
  Name& name = found->second;
  name.last = iNow;
  (void)Forget(name, iNow);
  if (auto wrong = name.wrong.find(password); wrong != name.wrong.end()) {
    wrong->second = iNow;
    return Claim(nullptr, Verdict::kKnownWrong, 0, iName, std::string(), password);
  }
  // A known address has its own checks while the name keeps room for it; past that, it counts
  // among the strangers.
  std::string ledgerName;
  if (iKnownAddress && !iAddress.empty() && (name.known.count(iAddress) || name.known.size() < kMaxAddresses)) {
    ledgerName = iAddress;
    name.known[iAddress];
  }
  Ledger& ledger = *LedgerOf(name, ledgerName);
  // The same password in hand from the same place is no further guess: sessions of one user log
  // in side by side.
  if (!ledger.checking.count(password) &&
      ledger.guesses.size() + ledger.checking.size() >= static_cast<size_t>(kGuessesPerMinute)) {
    const Clock::duration wait = ledger.guesses.empty() ? Clock::duration(std::chrono::seconds(1))
                                                        : ledger.guesses.front() + std::chrono::minutes(1) - iNow;
    const long long ms = std::max(1LL, static_cast<long long>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
    return Claim(nullptr, Verdict::kBusy, ms, iName, ledgerName, password);
  }
  ledger.last = iNow;
  ++ledger.checking[password];
  return Claim(this, Verdict::kCheck, 0, iName, ledgerName, password);
}

void PdmLoginThrottle::Finish(const std::string& iName, const std::string& iLedger, const Digest& iPassword,
                              int iOutcome, Clock::time_point iNow) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto name = m_names.find(iName);
  if (name == m_names.end()) return;
  Name& n = name->second;
  // A password that another check (of a login side by side) found wrong meanwhile is no
  // further guess.
  const bool guess = iOutcome == 0 && !n.wrong.count(iPassword);
  if (Ledger* ledger = LedgerOf(n, iLedger)) {
    if (auto checking = ledger->checking.find(iPassword); checking != ledger->checking.end() && --checking->second <= 0)
      ledger->checking.erase(checking);
    ledger->last = iNow;
    if (guess) ledger->guesses.push_back(iNow);
    while (ledger->guesses.size() > static_cast<size_t>(kGuessesPerMinute)) ledger->guesses.pop_front();
  }
  if (iOutcome != 0) return;
  n.wrong[iPassword] = iNow;
  if (n.wrong.size() > kMaxWrong) {
    auto oldest = n.wrong.begin();
    for (auto it = n.wrong.begin(); it != n.wrong.end(); ++it)
      if (it->second < oldest->second) oldest = it;
    n.wrong.erase(oldest);
  }
}

bool PdmLoginThrottle::KnownWrong(const std::string& iName, const std::string& iPassword, Clock::time_point iNow) {
  const Digest password = DigestOf(iName, iPassword);
  std::lock_guard<std::mutex> lock(m_mutex);
  auto name = m_names.find(iName);
  if (name == m_names.end()) return false;
  auto wrong = name->second.wrong.find(password);
  return wrong != name->second.wrong.end() && iNow - wrong->second < kWrongMemory;
}

PdmLoginThrottle::Held PdmLoginThrottle::Holding(Clock::time_point iNow) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_tidied = Clock::time_point();
  Tidy(iNow);
  Held held;
  held.names = m_names.size();
  for (const auto& [key, name] : m_names) {
    held.addresses += name.known.size();
    held.wrong += name.wrong.size();
  }
  return held;
}

}  // namespace pdmserver
