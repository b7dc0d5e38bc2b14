/*
 * Counts guarded file, process and SOAP calls on one thread and makes a chosen one report failure
 * through errno. Arming resets the shared state, Trip decides the outcome of a guarded call, and
 * the query functions read what happened until the next arm or disarm wipes it. Only the armed
 * flag and the arming thread are atomic, so Trip turns other threads away before it touches the
 * rest.
 */
#include "CATFaultSwitch.h"

#include <cerrno>
#include <thread>

namespace CATFaultSwitchDetail {
std::atomic<bool> g_Armed{false};
}  // namespace CATFaultSwitchDetail

namespace {

struct SwitchState {
  int remaining = 0;  // guarded calls until the failing one
  int reason = 0;
  int seen = 0;
  bool fired = false;
  bool diskFull = false;  // every write and copy fails until disarmed
  void (*action)(void*) = nullptr;  // runs before the counted call instead of a failure
  void* actionData = nullptr;
  CATFaultPoint firedPoint = CATFaultWriteFile;
};

SwitchState& FaultSwitchState() {
  static SwitchState s_State;
  return s_State;
}

// The thread that armed the switch: only its guarded calls are counted.
std::atomic<std::thread::id>& ArmingThread() {
  static std::atomic<std::thread::id> s_Thread{};
  return s_Thread;
}

int UsualReason(CATFaultPoint iPoint) {
  switch (iPoint) {
    case CATFaultWriteFile:
    case CATFaultCopyFile:
      return ENOSPC;
    case CATFaultRenameFile:
    case CATFaultDeleteFile:
      return EACCES;
    case CATFaultRunProcess:
      return EAGAIN;
    case CATFaultSoapSend:
    case CATFaultSoapReceive:
      return ECONNRESET;
  }
  return EIO;
}

}  // namespace

const char* CATFaultPointName(CATFaultPoint iPoint) {
  switch (iPoint) {
    case CATFaultWriteFile: return "write";
    case CATFaultRenameFile: return "rename";
    case CATFaultCopyFile: return "copy";
    case CATFaultDeleteFile: return "delete";
    case CATFaultRunProcess: return "process";
    case CATFaultSoapSend: return "soap-send";
    case CATFaultSoapReceive: return "soap-receive";
  }
  return "unknown";
}

void CATFaultArm(int iNth, int iErrno) {
  CATFaultSwitchDetail::g_Armed = false;
  ArmingThread() = std::this_thread::get_id();
  FaultSwitchState() = SwitchState();
  CATFaultSwitchDetail::g_Armed = iNth > 0;
  FaultSwitchState().remaining = iNth > 0 ? iNth : 0;
  // Zero leaves the choice to UsualReason, which picks an errno by the point that trips.
  FaultSwitchState().reason = iErrno;
}

void CATFaultFillDisk() {
  // Clears the state and records this thread but leaves the switch off, hence the flag raised
  // below.
  CATFaultArm(0);
  FaultSwitchState().diskFull = true;
  CATFaultSwitchDetail::g_Armed = true;
}

void CATFaultActBefore(int iNth, void (*iAction)(void*), void* iData) {
  CATFaultArm(iNth);
  // Stored after arming, because CATFaultArm replaces the whole state.
  FaultSwitchState().action = iAction;
  FaultSwitchState().actionData = iData;
}

void CATFaultDisarm() {
  CATFaultSwitchDetail::g_Armed = false;
  FaultSwitchState() = SwitchState();
}

bool CATFaultFired() { return FaultSwitchState().fired; }
CATFaultPoint CATFaultFiredPoint() { return FaultSwitchState().firedPoint; }
int CATFaultCallsSeen() { return FaultSwitchState().seen; }

bool CATFaultSwitchDetail::Trip(CATFaultPoint iPoint) {
  if (ArmingThread().load(std::memory_order_relaxed) != std::this_thread::get_id()) return false;
  SwitchState& s = FaultSwitchState();
  ++s.seen;
  if (s.diskFull) {
    if (iPoint != CATFaultWriteFile && iPoint != CATFaultCopyFile) return false;
    s.fired = true;
    s.firedPoint = iPoint;
    errno = ENOSPC;
    return true;
  }
  // With iNth = 3, remaining drops to 2, then 1, then 0, so the third call trips. After that fired
  // stops the countdown, while seen keeps growing.
  if (s.fired || --s.remaining > 0) return false;
  s.fired = true;
  s.firedPoint = iPoint;
  if (s.action) {
    // The guarded call still goes ahead, so it must not see an errno left by the action. As fired
    // is already set, guarded calls made inside the action cannot trip again.
    const int saved = errno;
    s.action(s.actionData);
    errno = saved;
    return false;
  }
  errno = s.reason != 0 ? s.reason : UsualReason(iPoint);
  return true;
}
