// Logins of the stateful PDM service: the password checked against the users file's hash outside
// the service's lock, and the throttle that decides which tries are checked (PdmLoginThrottle.h).
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <random>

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
  const PdmUser* known = nullptr;
  for (const PdmUser& u : users)
    if (u.name == user) known = &u;
  // A try that is not checked is refused at once: it waits for nothing and holds nothing.
  // Names the users file does not hold are one name to the throttle.
  PdmLoginThrottle::Claim claim = loginThrottle.Try(known ? user : std::string(), iRequest.peer, password, Clock::now());
  switch (claim.verdict()) {
    case PdmLoginThrottle::Verdict::kCheck:
      break;
    case PdmLoginThrottle::Verdict::kKnownWrong:
      return Refused("the user name or the password is wrong.");
    case PdmLoginThrottle::Verdict::kBusy:
      return Refused("this user name had too many wrong passwords lately, several of them from here; it is tried "
                     "again from here only in " +
                     Seconds(claim.waitMs()) + ".");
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
  std::lock_guard<std::mutex> lock(mutex);
  // The sessions that expired end here as at any request, and the files of their users'
  // transactions leave the store with them.
  std::set<std::string> watched = WatchStore();
  ExpireSessions();
  TidyStore(std::move(watched));
  sessions[id] = Session{user, Clock::now(), iRequest.Part("languageID").value_or("")};
  PdmRule rule;
  rule.operation = "login";
  rule.sessionId = id;
  rule.returnText = "<response><status success=\"true\"/></response>";
  return rule;
}

// ---- the throttle -------------------------------------------------------------------------

PdmLoginThrottle::Claim::Claim(PdmLoginThrottle* iThrottle, Verdict iVerdict, long long iWaitMs, std::string iName,
                               std::string iAddress, const Digest& iPassword)
    : m_throttle(iThrottle),
      m_verdict(iVerdict),
      m_waitMs(iWaitMs),
      m_name(std::move(iName)),
      m_address(std::move(iAddress)),
      m_password(iPassword) {}

PdmLoginThrottle::Claim::Claim(Claim&& iOther) noexcept
    : m_throttle(iOther.m_throttle),
      m_verdict(iOther.m_verdict),
      m_waitMs(iOther.m_waitMs),
      m_name(std::move(iOther.m_name)),
      m_address(std::move(iOther.m_address)),
      m_password(iOther.m_password) {
  iOther.m_throttle = nullptr;
}

// A check that ends without an outcome (an early return, an exception) gives its place back.
PdmLoginThrottle::Claim::~Claim() {
  if (m_throttle) m_throttle->Finish(m_name, m_address, m_password, -1, Clock::now());
}

void PdmLoginThrottle::Claim::Done(bool iFits, Clock::time_point iNow) {
  if (!m_throttle) return;
  m_throttle->Finish(m_name, m_address, m_password, iFits ? 1 : 0, iNow);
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

bool PdmLoginThrottle::Forget(Name& ioName, Clock::time_point iNow) {
  for (auto it = ioName.wrong.begin(); it != ioName.wrong.end();)
    it = iNow - it->second >= kWrongMemory ? ioName.wrong.erase(it) : std::next(it);
  while (!ioName.guesses.empty() && iNow - ioName.guesses.front() >= std::chrono::minutes(1)) ioName.guesses.pop_front();
  for (auto it = ioName.addresses.begin(); it != ioName.addresses.end();) {
    const Address& a = it->second;
    it = a.checking.empty() && iNow - a.last >= kSuspectTime ? ioName.addresses.erase(it) : std::next(it);
  }
  return ioName.addresses.empty() && ioName.wrong.empty() && ioName.guesses.empty();
}

// Everything aged out leaves, looked for at most once a second.
void PdmLoginThrottle::Tidy(Clock::time_point iNow) {
  if (iNow - m_tidied < std::chrono::seconds(1) && iNow >= m_tidied) return;
  m_tidied = iNow;
  for (auto it = m_names.begin(); it != m_names.end();) it = Forget(it->second, iNow) ? m_names.erase(it) : std::next(it);
}

PdmLoginThrottle::Claim PdmLoginThrottle::Try(const std::string& iName, const std::string& iAddress,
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
        bool checking = false;
        for (const auto& [address, state] : it->second.addresses) checking = checking || !state.checking.empty();
        if (!checking && (oldest == m_names.end() || it->second.last < oldest->second.last)) oldest = it;
      }
      if (oldest == m_names.end()) return Claim(nullptr, Verdict::kBusy, 1000, iName, iAddress, password);
      m_names.erase(oldest);
    }
    found = m_names.emplace(iName, Name()).first;
  }
  Name& name = found->second;
  name.last = iNow;
  (void)Forget(name, iNow);
  if (auto wrong = name.wrong.find(password); wrong != name.wrong.end()) {
    wrong->second = iNow;
    return Claim(nullptr, Verdict::kKnownWrong, 0, iName, iAddress, password);
  }
  auto at = name.addresses.find(iAddress);
  std::set<Digest> inHand;  // passwords being checked
  for (const auto& [address, state] : name.addresses)
    for (const auto& [digest, count] : state.checking) inHand.insert(digest);
  if (name.guesses.size() + inHand.size() >= static_cast<size_t>(kGuessesPerMinute) && at != name.addresses.end()) {
    // The budget is used up: an address that is guessing waits.
    const Address& a = at->second;
    const bool failed = a.failed.size() >= kGuessing && iNow - a.failed.front() < kSuspectTime;
    bool other = false;
    for (const auto& [digest, count] : a.checking) other = other || digest != password;
    if (failed || other) {
      Clock::duration wait = name.guesses.empty() ? Clock::duration(std::chrono::seconds(1))
                                                  : name.guesses.front() + std::chrono::minutes(1) - iNow;
      if (failed) wait = std::min<Clock::duration>(wait, a.failed.front() + kSuspectTime - iNow);
      const long long ms = std::max(1LL, static_cast<long long>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
      return Claim(nullptr, Verdict::kBusy, ms, iName, iAddress, password);
    }
  }
  if (at == name.addresses.end()) {
    if (name.addresses.size() >= kMaxAddresses) {
      auto oldest = name.addresses.end();
      for (auto it = name.addresses.begin(); it != name.addresses.end(); ++it)
        if (it->second.checking.empty() && (oldest == name.addresses.end() || it->second.last < oldest->second.last))
          oldest = it;
      if (oldest == name.addresses.end()) return Claim(nullptr, Verdict::kBusy, 1000, iName, iAddress, password);
      name.addresses.erase(oldest);
    }
    at = name.addresses.emplace(iAddress, Address()).first;
  }
  at->second.last = iNow;
  ++at->second.checking[password];
  return Claim(this, Verdict::kCheck, 0, iName, iAddress, password);
}

void PdmLoginThrottle::Finish(const std::string& iName, const std::string& iAddress, const Digest& iPassword,
                              int iOutcome, Clock::time_point iNow) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto name = m_names.find(iName);
  if (name == m_names.end()) return;
  Name& n = name->second;
  // A password that another check (of a login side by side) found wrong meanwhile is no
  // further guess.
  const bool guess = iOutcome == 0 && !n.wrong.count(iPassword);
  auto at = n.addresses.find(iAddress);
  if (at != n.addresses.end()) {
    Address& a = at->second;
    if (auto checking = a.checking.find(iPassword); checking != a.checking.end() && --checking->second <= 0)
      a.checking.erase(checking);
    a.last = iNow;
    if (iOutcome == 1) a.failed.clear();
    if (guess) a.failed.push_back(iNow);
    while (a.failed.size() > kGuessing) a.failed.pop_front();
  }
  if (iOutcome != 0) return;
  if (guess) n.guesses.push_back(iNow);
  while (n.guesses.size() > static_cast<size_t>(kGuessesPerMinute)) n.guesses.pop_front();
  n.wrong[iPassword] = iNow;
  if (n.wrong.size() > kMaxWrong) {
    auto oldest = n.wrong.begin();
    for (auto it = n.wrong.begin(); it != n.wrong.end(); ++it)
      if (it->second < oldest->second) oldest = it;
    n.wrong.erase(oldest);
  }
}

PdmLoginThrottle::Held PdmLoginThrottle::Holding(Clock::time_point iNow) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_tidied = Clock::time_point();
  Tidy(iNow);
  Held held;
  held.names = m_names.size();
  for (const auto& [key, name] : m_names) {
    held.addresses += name.addresses.size();
    held.wrong += name.wrong.size();
  }
  return held;
}

}  // namespace pdmserver
