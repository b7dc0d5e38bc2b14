// The stateful mode of the loopback PDM service: a small PDM loaded from a dataset folder, with
// users, sessions, locks, file versions, revisions, queries, structures and synchronization
// transactions. It answers each request of the service's operations by the function name of
// its request text (or of the invoke call that carries it). The threads that serve the
// connections call Answer, one request at a time under the service's lock; readers of the
// state (tests) take the same lock through Read.
#ifndef PdmStatefulService_h
#define PdmStatefulService_h

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "PdmDataset.h"
#include "PdmScript.h"

namespace pdmserver {

struct PdmReceivedRequest;

struct PdmStatefulOptions {
  std::string dataset;            // the dataset folder; never written
  std::string users;              // the users file
  std::string stateOut;           // when set: the state is saved there after every change
  double sessionTimeoutSec = 1800;  // a session idle longer than this has expired
};

// What a test may see of the service's state while the service is held still.
struct PdmStateView {
  const PdmState& state;
  std::map<std::string, int> sessionsPerUser;                // open sessions
  std::set<std::pair<std::string, std::string>> transactions;  // (user, part number)
  std::map<std::string, PdmPairs> settings;                   // the session settings a user set, by user
  std::string store;                                          // the file store's folder
  std::set<std::string> transactionFiles;  // the files of the items the open transactions made
};

class PdmStatefulService {
 public:
  // Loads the dataset and the users file; none and the reason (file, line) in oError when
  // one of them is refused.
  static std::unique_ptr<PdmStatefulService> Create(const PdmStatefulOptions& iOptions, std::string& oError);
  ~PdmStatefulService();
  PdmStatefulService(const PdmStatefulService&) = delete;
  PdmStatefulService& operator=(const PdmStatefulService&) = delete;

  // The answer to one request, as a rule of the scripted mode would give it.
  PdmRule Answer(const PdmReceivedRequest& iRequest);
  void Read(const std::function<void(const PdmStateView&)>& iReader) const;
  // Where uploads are streamed to while they arrive, before they join the file store; what a
  // request does not take is removed when its answer is made, or, when the request fails before
  // that, by the server when the request ends.
  const std::string& IncomingFolder() const;
  // Whether a session of that id is open: only a request of one may stream an upload to disk.
  bool HasSession(const std::string& iSessionId) const;
  // The user of an open session of that id; empty when none is open. The service shares its
  // workers and its room for requests per user, whatever the number of the user's sessions.
  std::string UserOf(const std::string& iSessionId) const;
  // Whether the users file holds the name (the users never change while the service runs).
  bool KnowsUser(const std::string& iName) const;
  // Whether a login of the user with the password is answered "wrong" at once, unchecked (the
  // password was found wrong for the name lately): it costs no hash.
  bool LoginKnownWrong(const std::string& iUser, const std::string& iPassword);
  // The address the service listens on: where the session information names the file
  // service's target (protocol, host, port), it names this one in place of what the dataset
  // wrote, so that a client reaches the files of a service whose port was chosen at its start.
  void ServeAt(const std::string& iProtocol, const std::string& iHost, int iPort);

  // The longest request text taken; a longer one is refused whole.
  static constexpr size_t kMaxRequestBytes = 32u << 20;
  // The sessions one user holds open at once: a login with the right password past them ends
  // the user's idlest session (a client that logs out, or whose session expires, makes room too).
  static constexpr int kMaxSessionsPerUser = 64;

  struct Impl;

 private:
  PdmStatefulService();
  std::unique_ptr<Impl> m;
};

// The functions whose requests may change the PDM's state; every other function only reads it.
const std::set<std::string>& PdmChangingFunctions();

}  // namespace pdmserver

#endif
