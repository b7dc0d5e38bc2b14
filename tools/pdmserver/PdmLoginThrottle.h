// Which logins of the stateful PDM service have their password checked. A login is told from
// someone guessing the password only by what it sends and where it comes from, and every client
// of one machine comes from one address; so the throttle refuses a try unchecked only where it
// comes from a place that is guessing at that moment, and never for what other places send:
// - A password found wrong for a user name is remembered (as a keyed digest, for
//   kWrongMemory): sending it again is answered "wrong" at once, unchecked. It tells the sender
//   nothing new and costs no hash.
// - Each user name has a budget of kGuessesPerMinute checks of passwords not known yet. Past it,
//   a try is refused unchecked only when its address is guessing: it sent kGuessing different
//   wrong passwords of the name within kSuspectTime, or has a check of another password of the
//   name in hand. A try from anywhere else is checked: a user logs in whatever others send from
//   other addresses, and whatever one wrong password (a typo of his, or another's) his own
//   address sends again and again.
// - A success clears what its address did wrong with the name.
// All user names that the users file does not hold are one name here (the caller passes the
// empty name for them): a flood of made-up names gets the checks of one name, and no name sent
// is kept. What the throttle keeps ages out and is given back; each name keeps at most
// kMaxAddresses addresses and kMaxWrong wrong passwords, and at most kMaxNames names are kept.
#ifndef PdmLoginThrottle_h
#define PdmLoginThrottle_h

#include <array>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace pdmserver {

class PdmLoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kGuessesPerMinute = 8;                 // checks of passwords not known yet, per name
  static constexpr std::chrono::seconds kSuspectTime{60};     // the failures that make an address guessing
  static constexpr size_t kGuessing = 2;                      // ... and how many of them
  static constexpr std::chrono::minutes kWrongMemory{15};     // a wrong password is known this long
  static constexpr size_t kMaxNames = 4096, kMaxAddresses = 64, kMaxWrong = 64;

  enum class Verdict {
    kCheck,       // the password is checked now; the claim's Done tells the outcome
    kKnownWrong,  // the password was found wrong for the name before
    kBusy,        // the name's budget is used up and this address is guessing
  };
  using Digest = std::array<unsigned char, 16>;

  // A try of a name from an address with a password: what the throttle says of it, and while
  // it is checked, its place in the throttle, which leaves it with the outcome (Done) or,
  // when the check is abandoned, without one.
  class Claim {
   public:
    Claim(Claim&& iOther) noexcept;
    Claim& operator=(Claim&&) = delete;
    Claim(const Claim&) = delete;
    ~Claim();
    Verdict verdict() const { return m_verdict; }
    long long waitMs() const { return m_waitMs; }  // kBusy: how long until this address may be checked again
    void Done(bool iFits, Clock::time_point iNow);

   private:
    friend class PdmLoginThrottle;
    Claim(PdmLoginThrottle* iThrottle, Verdict iVerdict, long long iWaitMs, std::string iName, std::string iAddress,
          const Digest& iPassword);
    PdmLoginThrottle* m_throttle;  // null when there is nothing to give back
    Verdict m_verdict;
    long long m_waitMs;
    std::string m_name, m_address;
    Digest m_password;
  };

  PdmLoginThrottle();
  PdmLoginThrottle(const PdmLoginThrottle&) = delete;
  PdmLoginThrottle& operator=(const PdmLoginThrottle&) = delete;

  // iName: the user name when the users file holds it, else empty.
  Claim Try(const std::string& iName, const std::string& iAddress, const std::string& iPassword, Clock::time_point iNow);

  // What the throttle holds now: names, addresses and wrong passwords kept over all names.
  struct Held {
    size_t names = 0, addresses = 0, wrong = 0;
  };
  Held Holding(Clock::time_point iNow);

 private:
  struct Address {
    std::deque<Clock::time_point> failed;    // the last kGuessing wrong passwords from here
    std::map<Digest, int> checking;          // checks in hand from here, by password
    Clock::time_point last;
  };
  struct Name {
    std::map<std::string, Address> addresses;
    std::map<Digest, Clock::time_point> wrong;  // when each was last found or sent wrong
    std::deque<Clock::time_point> guesses;      // the last kGuessesPerMinute checks of new passwords
    Clock::time_point last;
  };
  Digest DigestOf(const std::string& iName, const std::string& iPassword) const;
  void Finish(const std::string& iName, const std::string& iAddress, const Digest& iPassword, int iOutcome,
              Clock::time_point iNow);  // iOutcome: 1 fits, 0 wrong, -1 none
  static bool Forget(Name& ioName, Clock::time_point iNow);  // true when nothing is left
  void Tidy(Clock::time_point iNow);

  std::array<unsigned char, 32> m_key;
  std::mutex m_mutex;
  std::map<std::string, Name> m_names;
  Clock::time_point m_tidied;
};

}  // namespace pdmserver

#endif
