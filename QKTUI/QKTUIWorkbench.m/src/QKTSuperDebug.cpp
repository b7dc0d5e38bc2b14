// The super-debug switch: its command (started with 1 to switch on, anything else to switch
// off) and its two headers, available while the mode is off (On) or on (Off).
#include <cstdint>

#include "CATCommand.h"
#include "CATCommandHeader.h"
#include "QKTCmdHdr.h"
#include "QKTDebugUtil.h"
#include "QKTWorkbenchAddins.h"

// The header passes its argument through the factory into the command's flag, and activation hands
// that flag to QKTDebugUtil, which holds the mode. The command keeps no state beyond that one
// switch. The headers read the same mode back to decide whether they can be used.
class QKTSuperDebugCmd : public CATCommand {
  CATDeclareClass
 public:
  explicit QKTSuperDebugCmd(unsigned char ibOn = 0) : CATCommand(NULL, "QKTSuperDebugCmd"), m_bOn(ibOn) {}
  CATStatusChangeRC Activate(CATCommand*, CATNotification*) override {
    QKTDebugUtil::SetSuperDebugMode("c:\\out.txt", m_bOn);
    // The command is finished after one activation; deletion is delayed because this method is
    // still running on the object.
    RequestDelayedDestruction();
    return CATStatusChangeRCCompleted;
  }
  CATStatusChangeRC Desactivate(CATCommand*, CATNotification*) override { return CATStatusChangeRCCompleted; }
  CATStatusChangeRC Cancel(CATCommand*, CATNotification*) override {
    RequestDelayedDestruction();
    return CATStatusChangeRCCompleted;
  }

 private:
  unsigned char m_bOn;
};

CATImplementClass(QKTSuperDebugCmd, Implementation, CATCommand, CATNull)

extern "C" CATBaseUnknown* fctCreateQKTSuperDebugCmd(void* ipArgument) {
  // The pointer carries a number and is never dereferenced: 1 gives 1, while null or 2 gives 0.
  QKTSuperDebugCmd* pCommand = new QKTSuperDebugCmd(reinterpret_cast<std::uintptr_t>(ipArgument) == 1 ? 1 : 0);
  pCommand->RequestStatusChange(CATCommandMsgRequestSharedMode);
  return pCommand;
}

namespace {

template <bool IsOn>
class QKTSuperDebugHdr : public CATCommandHeader {
 public:
  explicit QKTSuperDebugHdr(const CATString& iHeaderID)
      : CATCommandHeader(iHeaderID, "QKTUI", "QKTSuperDebugCmd", IsOn ? reinterpret_cast<void*>(1) : nullptr, 1) {
    Follow();
  }
  CATCommandHeader* Clone() override { return new QKTSuperDebugHdr(this); }
  // Level 0 names this header's own resource file; level 1 asks the base class for its level 0,
  // and so on.
  CATString GetResourceFile(int iLevel) override {
    static const CATString s_resource(IsOn ? "QKTSuperDebugOnCmdHdr" : "QKTSuperDebugOffCmdHdr");
    return iLevel <= 0 ? s_resource : CATCommandHeader::GetResourceFile(iLevel - 1);
  }

 private:
  explicit QKTSuperDebugHdr(CATCommandHeader* ipOriginal) : CATCommandHeader(ipOriginal) { Follow(); }
  void Follow() {
    // With the mode at 0, On compares false with true and becomes available, while Off compares
    // false with false and becomes unavailable.
    if ((QKTDebugUtil::GetSuperDebugMode() != 0) == IsOn)
      BecomeUnavailable();
    else
      BecomeAvailable();
  }
};

}  // namespace

void QKTCreateSuperDebugHeaders() {
  if (!QKTCmdHdr::IsRegistered("QKTSuperDebugOnCmdHdr"))
    QKTCmdHdr::Keep(new QKTSuperDebugHdr<true>("QKTSuperDebugOnCmdHdr"));
  if (!QKTCmdHdr::IsRegistered("QKTSuperDebugOffCmdHdr"))
    QKTCmdHdr::Keep(new QKTSuperDebugHdr<false>("QKTSuperDebugOffCmdHdr"));
}
