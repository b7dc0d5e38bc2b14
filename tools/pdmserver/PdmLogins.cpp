// Logins of the stateful PDM service: the password checked against the users file's hash, a few
// hashes at a time outside the service's lock, and the wait that failed logins of a user name
// put on its further tries.
#include "PdmStatefulImpl.h"

namespace pdmserver {

using namespace stateful;

PdmRule PdmStatefulService::Impl::Login(const PdmReceivedRequest& iRequest) {
  PdmRule rule;
  rule.operation = "login";
  const std::string user = iRequest.Part("user").value_or("");
  const std::string password = iRequest.Part("password").value_or("");
  // A user name whose logins failed in a row waits before its password is tried again: a try
  // within the wait is refused at once, unchecked, so that no connection or thread is held by
  // it and guesses at one name go no faster for coming over many connections.
  if (const int waitMs = LoginWaitMs(user); waitMs > 0) {
    rule.returnText =
        "<response><status success=\"false\"/><pdmMessages><pdmMessage type=\"ERROR\">The login was refused: "
        "after failed logins this user name is tried again only in " +
        std::to_string((waitMs + 999) / 1000) + " s.</pdmMessage></pdmMessages></response>";
    return rule;
  }
  const PdmUser* known = nullptr;
  for (const PdmUser& u : users)
    if (u.name == user) known = &u;
  // An unknown user costs as much as a wrong password, and both get the same answer. The hash
  // is computed outside the service's lock (the users never change), by a few logins at a time.
  const PdmUser stand{"", users.empty() ? 1 : users.front().iterations, "salt", std::string(32, '\0')};
  bool fits = false;
  {
    std::unique_lock<std::mutex> lock(loginMutex);
    hashSlot.wait(lock, [this] { return hashing < kMaxHashing; });
    ++hashing;
  }
  fits = PdmPasswordFits(known ? *known : stand, password) && known;
  {
    std::lock_guard<std::mutex> lock(loginMutex);
    --hashing;
  }
  hashSlot.notify_one();
  std::string id = fits ? NewSessionId() : std::string();
  if (!fits || id.empty()) {
    NoteFailedLogin(user);
    rule.returnText =
        "<response><status success=\"false\"/><pdmMessages><pdmMessage type=\"ERROR\">The login was refused: "
        "the user name or the password is wrong.</pdmMessage></pdmMessages></response>";
    return rule;
  }
  {
    std::lock_guard<std::mutex> lock(loginMutex);
    loginFailures.erase(user);
  }
  std::lock_guard<std::mutex> lock(mutex);
  // The sessions that expired end here as at any request, and the files of their users'
  // transactions leave the store with them.
  std::set<std::string> watched = WatchStore();
  ExpireSessions();
  TidyStore(std::move(watched));
  sessions[id] = Session{user, Clock::now(), iRequest.Part("languageID").value_or("")};
  rule.sessionId = id;
  rule.returnText = "<response><status success=\"true\"/></response>";
  return rule;
}

int PdmStatefulService::Impl::LoginWaitMs(const std::string& iUser) {
  std::lock_guard<std::mutex> lock(loginMutex);
  const auto found = loginFailures.find(iUser);
  if (found == loginFailures.end()) return 0;
  const auto left = found->second.until - Clock::now();
  return left > Clock::duration::zero()
             ? static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count())
             : 0;
}

void PdmStatefulService::Impl::NoteFailedLogin(const std::string& iUser) {
  const auto now = Clock::now();
  std::lock_guard<std::mutex> lock(loginMutex);
  if (loginFailures.size() >= kMaxLoginFailureRecords) {
    for (auto it = loginFailures.begin(); it != loginFailures.end();)
      it = now - it->second.last > kLoginFailureMemory ? loginFailures.erase(it) : std::next(it);
    if (loginFailures.size() >= kMaxLoginFailureRecords) loginFailures.clear();
  }
  LoginFailures& failures = loginFailures[iUser];
  if (now - failures.last > kLoginFailureMemory) failures.count = 0;
  failures.last = now;
  ++failures.count;
  // The first failure costs no wait; each further one in a row waits twice as long as the one
  // before, from a quarter of a second up to eight seconds.
  if (failures.count < 2) return;
  const int doublings = std::min(failures.count - 2, 5);
  failures.until = now + std::chrono::milliseconds(250 << doublings);
}

}  // namespace pdmserver
