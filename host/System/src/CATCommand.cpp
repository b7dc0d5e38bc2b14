#include "CATCommand.h"

#include <algorithm>
#include <map>
#include <unordered_set>
#include <vector>

#include "CATNotification.h"

CATImplementClass(CATCommand, Implementation, CATBaseUnknown, CATNull)

namespace {

struct Registration {
  CATCommand* owner;
  CATCommand* client;
  CATNotification* notification;
  CATCommandFunction function;
  CATCommandClientData data;
};

// Every registration by id (ids grow, so the map keeps registration order), and the commands
// alive, so that a chain stops at a command destroyed by a callback.
struct CommandState {
  std::map<CATCallback, Registration> registrations;
  std::unordered_set<const CATCommand*> alive;
  CATCallback lastId = 0;
};

CommandState& State() {
  static CommandState s_state;
  return s_state;
}

bool IsAlive(const CATCommand* iCommand) { return State().alive.count(iCommand) != 0; }

// Runs the callbacks of iOwner that match; true when at least one matched.
bool RunCallbacks(CATCommand* iOwner, CATCommand* iClient, CATNotification* iNotification) {
  std::vector<CATCallback> matching;
  for (const auto& entry : State().registrations) {
    const Registration& r = entry.second;
    if (r.owner == iOwner && r.client == iClient && (!r.notification || r.notification == iNotification))
      matching.push_back(entry.first);
  }
  for (CATCallback id : matching) {
    // A callback may remove later ones or destroy the commands involved.
    auto found = State().registrations.find(id);
    if (found == State().registrations.end()) continue;
    CATCommandFunction function = found->second.function;  // the registration may go while it runs
    CATCommandClientData data = found->second.data;
    function(iClient, iNotification, data);
    if (!IsAlive(iOwner) || !IsAlive(iClient)) break;
  }
  return !matching.empty();
}

}  // namespace

CATCommand::CATCommand(CATCommand* iFather, const CATString& iName) : m_pFather(iFather), m_name(iName) {
  State().alive.insert(this);
}

CATCommand::~CATCommand() {
  CommandState& state = State();
  state.alive.erase(this);
  for (auto it = state.registrations.begin(); it != state.registrations.end();) {
    if (it->second.owner == this || it->second.client == this)
      it = state.registrations.erase(it);
    else
      ++it;
  }
}

void CATCommand::SendNotification(CATCommand* iReceiver, CATNotification* iNotification) {
  const bool automaticDelete = iNotification && iNotification->GetAutomaticDelete();
  if (iReceiver && iNotification) {
    // A chain that comes back to a command it passed ends there; so does one whose sender or
    // current command a callback destroyed (a kept notification goes with its sender).
    std::vector<CATCommand*> passed;
    for (CATCommand* pCommand = iReceiver; pCommand; pCommand = pCommand->GetFather()) {
      if (std::find(passed.begin(), passed.end(), pCommand) != passed.end()) break;
      passed.push_back(pCommand);
      if (RunCallbacks(pCommand, this, iNotification)) break;
      if (!IsAlive(pCommand) || !IsAlive(this)) break;
      if (pCommand->AnalyseNotification(this, iNotification) != CATNotifTransmitToFather) break;
      if (!IsAlive(pCommand) || !IsAlive(this)) break;
    }
  }
  if (automaticDelete) iNotification->Release();
}

CATNotifPropagationMode CATCommand::AnalyseNotification(CATCommand*, CATNotification*) {
  return CATNotifTransmitToFather;
}

CATCallback CATCommand::AddAnalyseNotificationCB(CATCommand* iToClient, CATNotification* iNotification,
                                                 CATCommandMethod iMethod, CATCommandClientData iData) {
  if (!iMethod) return 0;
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
  const CATCallback id = ++state.lastId;
  state.registrations.emplace(id, Registration{this, iToClient, iNotification, std::move(iFunction), iData});
  return id;
}

void CATCommand::RemoveAnalyseNotificationCB(CATCallback iCallback) {
  auto found = State().registrations.find(iCallback);
  if (found != State().registrations.end() && found->second.owner == this) State().registrations.erase(found);
}

int CATCommand::GetAnalyseNotificationCBCount() const {
  int count = 0;
  for (const auto& entry : State().registrations)
    if (entry.second.owner == this) ++count;
  return count;
}
