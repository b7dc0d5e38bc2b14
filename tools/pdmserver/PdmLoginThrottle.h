// How often the stateful PDM service checks the passwords of one user name. The only things that
// tell the user from someone guessing the password are what the client sends and where it comes
// from, so each user name and client address keep their own failures:
// - A password is checked only when the name's last failures from that address are waited out,
//   and only one at a time: the try claims the check before its hash is computed, and a further
//   try in the meantime waits for its outcome (a user's sessions may log in side by side): after
//   a failure it is refused unchecked. Each failure in a row doubles the wait, from 1 s up to
//   30 s; a success clears it.
// - An address that a login of the name has succeeded from keeps its tries apart. All other
//   addresses share a budget of checked tries per name: at most kUntrustedChecks a minute.
// So a user who logs in from where he logged in before is never held up by others' guesses from
// elsewhere; guesses at one name get a few checked tries a minute from each address the user
// logged in from, and a few more from all other addresses together, however they are sent.
#ifndef PdmLoginThrottle_h
#define PdmLoginThrottle_h

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace pdmserver {

class PdmLoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kFirstWait{1000};
  static constexpr std::chrono::milliseconds kLongestWait{30000};
  static constexpr int kUntrustedChecks = 8;                        // a minute, per user name
  static constexpr std::chrono::minutes kFailureMemory{15};         // failures older are forgotten
  static constexpr size_t kMaxNames = 4096, kMaxAddresses = 64, kMaxTrusted = 16;

  enum class Verdict {
    kCheck,     // the password may be checked now; Checked must follow
    kWaiting,   // the failures from this address are not waited out yet
    kChecking,  // a try of the name from this address is being checked: AwaitCheck, then claim again
    kBusy,      // the budget of the addresses the name has not logged in from is used up
  };
  // Whether a try of the name from the address may have its password checked now; when not,
  // oWaitMs is how long until one may be (0: as soon as the check in hand is done).
  Verdict Claim(const std::string& iUser, const std::string& iAddress, Clock::time_point iNow, long long& oWaitMs);
  // The outcome of a check that Claim allowed.
  void Checked(const std::string& iUser, const std::string& iAddress, bool iFits, Clock::time_point iNow);
  // Waits until no try of the name from the address is being checked (at most iLongest).
  void AwaitCheck(const std::string& iUser, const std::string& iAddress, std::chrono::milliseconds iLongest);

 private:
  struct Address {
    int failures = 0;        // in a row
    Clock::time_point last;  // of the last claim or failure
    Clock::time_point until;  // no check before this
    bool checking = false;
  };
  struct Name {
    std::map<std::string, Address> addresses;
    std::set<std::string> trusted;            // addresses a login of the name succeeded from
    std::deque<Clock::time_point> untrusted;  // checks from other addresses in the last minute
    Clock::time_point last;
  };
  Name& NameOf(const std::string& iUser, Clock::time_point iNow);
  bool Checking(const std::string& iUser, const std::string& iAddress) const;
  std::mutex m_mutex;
  std::condition_variable m_checked;
  std::map<std::string, Name> m_names;
};

}  // namespace pdmserver

#endif
