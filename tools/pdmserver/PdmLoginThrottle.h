// Which logins of the stateful PDM service have their password checked. A client may send each
// guess from another address, so no address it has never logged in from can be told from a
// guesser's; what the service can tell is where a user logged in before. So:
// - A password found wrong for a user name is remembered (as a keyed digest, for
//   kWrongMemory): sending it again is answered "wrong" at once, unchecked. It tells the sender
//   nothing new and costs no hash.
// - Each user name has kGuessesPerMinute checks a minute of passwords not known yet, shared by
//   all the addresses the user never logged in from: past them, a try from such an address is
//   refused unchecked, saying how long it waits, however many addresses the guesses come from.
// - An address the user logged in from before (the caller tells; the service keeps them in its
//   state) has kGuessesPerMinute checks a minute of its own: what is sent from anywhere else
//   never keeps the user out there.
// All user names that the users file does not hold are one name here (the caller passes the
// empty name for them): a flood of made-up names gets the checks of one name, and no name sent
// is kept. What the throttle keeps ages out and is given back; each name keeps at most
// kMaxAddresses known addresses and kMaxWrong wrong passwords, and at most kMaxNames names are
// kept.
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
  static constexpr int kGuessesPerMinute = 8;                 // checks of passwords not known yet, per name and per known address
  static constexpr std::chrono::minutes kWrongMemory{15};     // a wrong password is known this long
  static constexpr size_t kMaxNames = 4096, kMaxAddresses = 64, kMaxWrong = 64;

  enum class Verdict {
    kCheck,       // the password is checked now; the claim's Done tells the outcome
    kKnownWrong,  // the password was found wrong for the name before
    kBusy,        // the checks of the name (from where the try comes) are used up for now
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
    long long waitMs() const { return m_waitMs; }  // kBusy: how long until a try from there is checked again
    void Done(bool iFits, Clock::time_point iNow);

   private:
    friend class PdmLoginThrottle;
    Claim(PdmLoginThrottle* iThrottle, Verdict iVerdict, long long iWaitMs, std::string iName, std::string iLedger,
          const Digest& iPassword);
    PdmLoginThrottle* m_throttle;  // null when there is nothing to give back
    Verdict m_verdict;
    long long m_waitMs;
    std::string m_name, m_ledger;
    Digest m_password;
  };

  PdmLoginThrottle();
  PdmLoginThrottle(const PdmLoginThrottle&) = delete;
  PdmLoginThrottle& operator=(const PdmLoginThrottle&) = delete;

  // iName: the user name when the users file holds it, else empty. iKnownAddress: the user
  // logged in from iAddress before.
  Claim Try(const std::string& iName, const std::string& iAddress, bool iKnownAddress, const std::string& iPassword,
            Clock::time_point iNow);

  // Whether a try of the name with the password is answered "wrong" at once, unchecked, as Try
  // answers it now (kKnownWrong); it changes nothing. Such a try costs no hash: the service lets
  // it by without a turn with the workers.
  bool KnownWrong(const std::string& iName, const std::string& iPassword, Clock::time_point iNow);

  // What the throttle holds now: names, known addresses and wrong passwords kept over all names.
  struct Held {
    size_t names = 0, addresses = 0, wrong = 0;
  };
  Held Holding(Clock::time_point iNow);

 private:
  // The checks of one place: the addresses the user never logged in from together, or one the
  // user logged in from.
  struct Ledger {
    std::deque<Clock::time_point> guesses;  // the last kGuessesPerMinute checks of new passwords that failed
    std::map<Digest, int> checking;         // checks in hand, by password
    Clock::time_point last;
  };
  struct Name {
    Ledger strangers;                          // the addresses the user never logged in from
    std::map<std::string, Ledger> known;       // by address
    std::map<Digest, Clock::time_point> wrong;  // when each was last found or sent wrong
    Clock::time_point last;
  };
  Digest DigestOf(const std::string& iName, const std::string& iPassword) const;
  // The ledger a claim names: the empty text for the strangers' (no address is empty).
  static Ledger* LedgerOf(Name& ioName, const std::string& iLedger);
  void Finish(const std::string& iName, const std::string& iLedger, const Digest& iPassword, int iOutcome,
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
