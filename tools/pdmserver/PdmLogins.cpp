// Logins of the stateful PDM service: the password checked against the users file's hash, a few
// hashes at a time outside the service's lock, and the wait that failed logins of a user name
// put on its further tries.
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
  // A try that may not be checked now is refused at once, unchecked: it holds no connection or
  // thread, and it tells nothing about the password.
  // A try that comes while another of the name from the same place is checked waits for its
  // outcome (the hash of one password, or a few where many logins queue for one).
  long long waitMs = 0;
  PdmLoginThrottle::Verdict verdict;
  while ((verdict = loginThrottle.Claim(user, iRequest.peer, Clock::now(), waitMs)) ==
         PdmLoginThrottle::Verdict::kChecking)
    loginThrottle.AwaitCheck(user, iRequest.peer, std::chrono::seconds(60));
  switch (verdict) {
    case PdmLoginThrottle::Verdict::kCheck:
    case PdmLoginThrottle::Verdict::kChecking:
      break;
    case PdmLoginThrottle::Verdict::kWaiting:
      return Refused("after failed logins of this user name from here, it is tried again only in " + Seconds(waitMs) + ".");
    case PdmLoginThrottle::Verdict::kBusy:
      return Refused("this user name had too many tries from places it has not logged in from; it is tried again "
                     "from here only in " +
                     Seconds(waitMs) + ".");
  }
  const PdmUser* known = nullptr;
  for (const PdmUser& u : users)
    if (u.name == user) known = &u;
  // An unknown user costs as much as a wrong password, and both get the same answer. The hash
  // is computed outside the service's lock (the users never change), by a few logins at a time.
  const PdmUser stand{"", users.empty() ? 1 : users.front().iterations, "salt", std::string(32, '\0')};
  {
    std::unique_lock<std::mutex> lock(loginMutex);
    hashSlot.wait(lock, [this] { return hashing < kMaxHashing; });
    ++hashing;
  }
  const bool fits = PdmPasswordFits(known ? *known : stand, password) && known;
  {
    std::lock_guard<std::mutex> lock(loginMutex);
    --hashing;
  }
  hashSlot.notify_one();
  loginThrottle.Checked(user, iRequest.peer, fits, Clock::now());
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

PdmLoginThrottle::Name& PdmLoginThrottle::NameOf(const std::string& iUser, Clock::time_point iNow) {
  auto found = m_names.find(iUser);
  if (found != m_names.end()) return found->second;
  // Full: the name tried least lately goes (one with a check in hand stays).
  if (m_names.size() >= kMaxNames) {
    auto oldest = m_names.end();
    for (auto it = m_names.begin(); it != m_names.end(); ++it) {
      bool checking = false;
      for (const auto& [address, state] : it->second.addresses) checking = checking || state.checking;
      if (!checking && (oldest == m_names.end() || it->second.last < oldest->second.last)) oldest = it;
    }
    if (oldest != m_names.end()) m_names.erase(oldest);
  }
  Name& name = m_names[iUser];
  name.last = iNow;
  return name;
}

PdmLoginThrottle::Verdict PdmLoginThrottle::Claim(const std::string& iUser, const std::string& iAddress,
                                                  Clock::time_point iNow, long long& oWaitMs) {
  std::lock_guard<std::mutex> lock(m_mutex);
  oWaitMs = 0;
  Name& name = NameOf(iUser, iNow);
  name.last = iNow;
  auto at = name.addresses.find(iAddress);
  if (at == name.addresses.end()) {
    if (name.addresses.size() >= kMaxAddresses) {
      auto oldest = name.addresses.end();
      for (auto it = name.addresses.begin(); it != name.addresses.end(); ++it)
        if (!it->second.checking && (oldest == name.addresses.end() || it->second.last < oldest->second.last)) oldest = it;
      if (oldest != name.addresses.end()) name.addresses.erase(oldest);
    }
    at = name.addresses.emplace(iAddress, Address()).first;
    at->second.last = iNow;
  }
  Address& address = at->second;
  if (address.checking) return Verdict::kChecking;
  if (iNow - address.last > kFailureMemory) address.failures = 0;
  if (iNow < address.until) {
    oWaitMs = std::chrono::ceil<std::chrono::milliseconds>(address.until - iNow).count();
    return Verdict::kWaiting;
  }
  if (!name.trusted.count(iAddress)) {
    while (!name.untrusted.empty() && iNow - name.untrusted.front() >= std::chrono::minutes(1)) name.untrusted.pop_front();
    if (name.untrusted.size() >= static_cast<size_t>(kUntrustedChecks)) {
      oWaitMs = std::chrono::ceil<std::chrono::milliseconds>(name.untrusted.front() + std::chrono::minutes(1) - iNow).count();
      return Verdict::kBusy;
    }
    name.untrusted.push_back(iNow);
  }
  address.checking = true;
  address.last = iNow;
  return Verdict::kCheck;
}

bool PdmLoginThrottle::Checking(const std::string& iUser, const std::string& iAddress) const {
  const auto name = m_names.find(iUser);
  if (name == m_names.end()) return false;
  const auto address = name->second.addresses.find(iAddress);
  return address != name->second.addresses.end() && address->second.checking;
}

void PdmLoginThrottle::AwaitCheck(const std::string& iUser, const std::string& iAddress, std::chrono::milliseconds iLongest) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_checked.wait_for(lock, iLongest, [&] { return !Checking(iUser, iAddress); });
}

void PdmLoginThrottle::Checked(const std::string& iUser, const std::string& iAddress, bool iFits, Clock::time_point iNow) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_checked.notify_all();
  Name& name = NameOf(iUser, iNow);
  if (iFits) {
    name.addresses.erase(iAddress);
    if (name.trusted.size() >= kMaxTrusted && !name.trusted.count(iAddress)) name.trusted.erase(name.trusted.begin());
    name.trusted.insert(iAddress);
    return;
  }
  Address& address = name.addresses[iAddress];
  address.checking = false;
  address.last = iNow;
  ++address.failures;
  const int doublings = std::min(address.failures - 1, 5);
  address.until = iNow + std::min<std::chrono::milliseconds>(kFirstWait * (1 << doublings), kLongestWait);
}

}  // namespace pdmserver
