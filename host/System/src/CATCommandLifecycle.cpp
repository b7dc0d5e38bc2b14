// Activation and delayed destruction of commands at the end of the event.
#include <algorithm>
#include <vector>

#include "CATCommand.h"

namespace {

struct CommandLifecycle {
  std::vector<CATCommand*> activations;   // each holds a reference
  std::vector<CATCommand*> destructions;  // each holds the command's creation reference
  std::vector<CATCommand::CATEndOfEventTask> tasks;
};

CommandLifecycle& LifecycleState() {
  static CommandLifecycle* s_state = new CommandLifecycle;  // kept until exit: libraries may still be unloading
  return *s_state;
}

bool Holds(const std::vector<CATCommand*>& iList, const CATCommand* iCommand) {
  return std::find(iList.begin(), iList.end(), iCommand) != iList.end();
}

}  // namespace

// By default these do nothing; ProcessEndOfEvent ignores what Activate returns.
CATStatusChangeRC CATCommand::Activate(CATCommand*, CATNotification*) { return CATStatusChangeRCCompleted; }
CATStatusChangeRC CATCommand::Desactivate(CATCommand*, CATNotification*) { return CATStatusChangeRCCompleted; }
CATStatusChangeRC CATCommand::Cancel(CATCommand*, CATNotification*) { return CATStatusChangeRCCompleted; }

void CATCommand::RequestStatusChange(int iMessage, CATCommand*) {
  // A repeated request replaces the message but adds neither a second activation nor a second
  // reference.
  m_requestedMessage = iMessage;
  if (Holds(LifecycleState().activations, this)) return;
  AddRef();
  LifecycleState().activations.push_back(this);
}

int CATCommand::IsActivationPending() const { return Holds(LifecycleState().activations, this) ? 1 : 0; }

// Takes no reference of its own: the creation reference passes to the list. Ignoring a repeat
// matters, since a second entry would release it twice.
void CATCommand::RequestDelayedDestruction() {
  if (Holds(LifecycleState().destructions, this)) return;
  LifecycleState().destructions.push_back(this);
}

int CATCommand::IsCommandDestructionRequested() const { return Holds(LifecycleState().destructions, this) ? 1 : 0; }

void CATCommand::AddEndOfEventTask(CATEndOfEventTask iTask) {
  // Null and already registered tasks are ignored. Tasks are not removed after running, so each
  // one runs in every round.
  if (iTask && std::find(LifecycleState().tasks.begin(), LifecycleState().tasks.end(), iTask) == LifecycleState().tasks.end())
    LifecycleState().tasks.push_back(iTask);
}

int CATCommand::ProcessEndOfEvent() {
  CommandLifecycle& state = LifecycleState();
  int count = 0;
  for (;;) {
    int round = 0;
    while (!state.activations.empty()) {
      CATCommand* pCommand = state.activations.front();
      // Taken off before Activate runs, so a command that asks again from inside it is queued anew
      // and handled by this same loop.
      state.activations.erase(state.activations.begin());
      pCommand->Activate(nullptr, nullptr);
      pCommand->Release();
      ++round;
    }
    for (CATEndOfEventTask task : state.tasks) round += task();
    // A destruction waits while an activation of its command is pending (asked by a task).
    std::vector<CATCommand*> ready;
    for (auto it = state.destructions.begin(); it != state.destructions.end();) {
      if (Holds(state.activations, *it)) {
        ++it;
      } else {
        // Entries leave the list before any Release, because a destructor may request further
        // destructions and change it.
        ready.push_back(*it);
        it = state.destructions.erase(it);
      }
    }
    for (CATCommand* pCommand : ready) pCommand->Release();
    round += static_cast<int>(ready.size());
    count += round;
    // One activation and one destruction, with tasks returning 0 and nothing new requested, make a
    // round of 2 and end here. A round that did nothing also ends the loop, leaving what a task
    // queued for the next call.
    if (round == 0 || (state.activations.empty() && state.destructions.empty())) break;
  }
  return count;
}
