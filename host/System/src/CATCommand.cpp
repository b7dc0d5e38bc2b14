/*
 * Carries a notification from a sending command to a receiver and on up its fathers until one of
 * them handles it. A registration belongs to the command that made it and names a client and,
 * optionally, one notification. At each command of the chain SendNotification runs the
 * registrations whose client is the sender, and asks AnalyseNotification only when none matched.
 * Registrations sit in one process-wide CommandState, indexed by owner, id and client, and Erase
 * keeps the indexes in step. It also lists living commands, because callbacks may destroy those
 * being walked.
 */
#include "CATCommand.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "CATNotification.h"

CATImplementClass(CATCommand, Implementation, CATBaseUnknown, CATNull)

namespace {

struct Registration {
  CATCommand* client;
  // Null matches any notification from the client; otherwise the pointer itself must be the same.
  CATNotification* notification;
  CATCommandFunction function;
  CATCommandClientData data;
};

// The registrations by the command that registered them (by id, so in registration order), the
// owner of each id, the ids naming each client, and the commands alive (a chain stops at a
// command destroyed by a callback).
struct CommandState {
  std::unordered_map<const CATCommand*, std::map<CATCallback, Registration>> byOwner;
  std::unordered_map<CATCallback, const CATCommand*> ownerOf;
  std::unordered_map<const CATCommand*, std::vector<CATCallback>> byClient;
  std::unordered_set<const CATCommand*> alive;
  CATCallback lastId = 0;
};

CommandState& State() {
  static CommandState s_state;
  return s_state;
}

bool IsAlive(const CATCommand* iCommand) { return State().alive.count(iCommand) != 0; }

// Removes an id from all three indexes and drops entries left empty. An unknown or already erased
// id is ignored, so callers may pass one twice.
void Erase(CATCallback iId) {
  CommandState& state = State();
  auto owner = state.ownerOf.find(iId);
  if (owner == state.ownerOf.end()) return;
  auto registrations = state.byOwner.find(owner->second);
  if (registrations != state.byOwner.end()) {
    auto found = registrations->second.find(iId);
    if (found != registrations->second.end()) {
      // The client is read from the registration, so this index must be cleaned before the
      // registration is erased.
      auto client = state.byClient.find(found->second.client);
      if (client != state.byClient.end()) {
        std::vector<CATCallback>& ids = client->second;
        ids.erase(std::remove(ids.begin(), ids.end(), iId), ids.end());
        if (ids.empty()) state.byClient.erase(client);
      }
      registrations->second.erase(found);
    }
    if (registrations->second.empty()) state.byOwner.erase(registrations);
  }
  state.ownerOf.erase(owner);
}

// Runs the callbacks of iOwner that match; true when at least one matched.
bool RunCallbacks(CATCommand* iOwner, CATCommand* iClient, CATNotification* iNotification) {
  auto registrations = State().byOwner.find(iOwner);
  if (registrations == State().byOwner.end()) return false;
  // Ids are collected first because a callback may add or remove registrations, which would upset
  // a walk over the map itself.
  std::vector<CATCallback> matching;
  for (const auto& entry : registrations->second) {
    const Registration& r = entry.second;
    if (r.client == iClient && (!r.notification || r.notification == iNotification)) matching.push_back(entry.first);
  }
  for (CATCallback id : matching) {
    // A callback may remove later ones or destroy the commands involved: look each up again.
    auto owner = State().byOwner.find(iOwner);
    if (owner == State().byOwner.end()) break;
    auto found = owner->second.find(id);
    if (found == owner->second.end()) continue;
    CATCommandFunction function = found->second.function;  // the registration may go while it runs
    CATCommandClientData data = found->second.data;
    function(iClient, iNotification, data);
    if (!IsAlive(iOwner) || !IsAlive(iClient)) break;
  }
  // True even if an earlier callback removed the remaining matches: the notification counts as
  // handled and the chain stops.
  return !matching.empty();
}

}  // namespace

CATCommand::CATCommand(CATCommand* iFather, const CATString& iName) : m_pFather(iFather), m_name(iName) {
  State().alive.insert(this);
}

CATCommand::~CATCommand() {
  CommandState& state = State();
  state.alive.erase(this);
  // Ids are copied before erasing, since Erase changes both maps. A command registered on itself
  // appears in both, and the second Erase finds nothing.
  std::vector<CATCallback> ids;
  auto owned = state.byOwner.find(this);
  if (owned != state.byOwner.end())
    for (const auto& entry : owned->second) ids.push_back(entry.first);
  auto named = state.byClient.find(this);
  if (named != state.byClient.end()) ids.insert(ids.end(), named->second.begin(), named->second.end());
  for (CATCallback id : ids) Erase(id);
}

void CATCommand::SendNotification(CATCommand* iReceiver, CATNotification* iNotification) {
  // Read before any callback runs, as one may destroy the sender and a notification kept by it.
  const bool automaticDelete = iNotification && iNotification->GetAutomaticDelete();
  if (iReceiver && iNotification) {
    // A chain that comes back to a command it passed ends there; so does one whose sender or
    // current command a callback destroyed (a kept notification goes with its sender).
    std::vector<CATCommand*> passed;
    for (CATCommand* pCommand = iReceiver; pCommand; pCommand = pCommand->GetFather()) {
      if (std::find(passed.begin(), passed.end(), pCommand) != passed.end()) break;
      passed.push_back(pCommand);
      // With receiver A and father B, a match at A ends the chain here; without one, A's
      // AnalyseNotification decides whether B is tried.
      if (RunCallbacks(pCommand, this, iNotification)) break;
      if (!IsAlive(pCommand) || !IsAlive(this)) break;
      if (pCommand->AnalyseNotification(this, iNotification) != CATNotifTransmitToFather) break;
      if (!IsAlive(pCommand) || !IsAlive(this)) break;
    }
  }
  // Reached from every exit of the loop and also when the receiver is null, so the notification is
  // released once in each case.
  if (automaticDelete) iNotification->Release();
}

CATNotifPropagationMode CATCommand::AnalyseNotification(CATCommand*, CATNotification*) {
  return CATNotifTransmitToFather;
}

CATCallback CATCommand::AddAnalyseNotificationCB(CATCommand* iToClient, CATNotification* iNotification,
                                                 CATCommandMethod iMethod, CATCommandClientData iData) {
  if (!iMethod) return 0;
  // The raw pointer is enough because the destructor erases the registrations its command owns.
  CATCommand* pOwner = this;
  return AddAnalyseNotificationCB(
      iToClient, iNotification,
      [pOwner, iMethod](CATCommand* c, CATNotification* n, CATCommandClientData d) { (pOwner->*iMethod)(c, n, d); },
      iData);
}

CATCallback CATCommand::AddAnalyseNotificationCB(CATCommand* iToClient, CATNotification* iNotification,
                                                 CATCommandFunction iFunction, CATCommandClientData iData) {
  if (!iToClient || !iFunction) return 0;
  CommandState& state = State();
  // Ids start at 1, leaving 0 to mean a refused registration. Registering the same thing twice
  // gives two ids and two calls.
  const CATCallback id = ++state.lastId;
  state.byOwner[this].emplace(id, Registration{iToClient, iNotification, std::move(iFunction), iData});
  state.ownerOf.emplace(id, this);
  state.byClient[iToClient].push_back(id);
  return id;
}

void CATCommand::RemoveAnalyseNotificationCB(CATCallback iCallback) {
  auto owner = State().ownerOf.find(iCallback);
  // An id registered by another command is left alone.
  if (owner != State().ownerOf.end() && owner->second == this) Erase(iCallback);
}

int CATCommand::GetAnalyseNotificationCBCount() const {
  auto owned = State().byOwner.find(this);
  return owned == State().byOwner.end() ? 0 : static_cast<int>(owned->second.size());
}
