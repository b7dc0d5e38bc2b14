#include "CATFaultSwitch.h"

#include <cerrno>

namespace CATFaultSwitchDetail {
bool g_Armed = false;
}  // namespace CATFaultSwitchDetail

namespace {

struct SwitchState {
  int remaining = 0;  // guarded calls until the failing one
  int reason = 0;
  int seen = 0;
  bool fired = false;
  CATFaultPoint firedPoint = CATFaultWriteFile;
};

SwitchState& FaultSwitchState() {
  static SwitchState s_State;
  return s_State;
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
  FaultSwitchState() = SwitchState();
  CATFaultSwitchDetail::g_Armed = iNth > 0;
  FaultSwitchState().remaining = iNth > 0 ? iNth : 0;
  FaultSwitchState().reason = iErrno;
}

void CATFaultDisarm() {
  FaultSwitchState() = SwitchState();
  CATFaultSwitchDetail::g_Armed = false;
}

bool CATFaultFired() { return FaultSwitchState().fired; }
CATFaultPoint CATFaultFiredPoint() { return FaultSwitchState().firedPoint; }
int CATFaultCallsSeen() { return FaultSwitchState().seen; }

bool CATFaultSwitchDetail::Trip(CATFaultPoint iPoint) {
  SwitchState& s = FaultSwitchState();
  ++s.seen;
  if (s.fired || --s.remaining > 0) return false;
  s.fired = true;
  s.firedPoint = iPoint;
  errno = s.reason != 0 ? s.reason : UsualReason(iPoint);
  return true;
}
