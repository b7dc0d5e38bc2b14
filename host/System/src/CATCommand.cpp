#include "CATCommand.h"

#include <algorithm>
#include <vector>

#include "CATNotification.h"

CATImplementClass(CATCommand, Implementation, CATBaseUnknown, CATNull)

CATCommand::CATCommand(CATCommand* iFather, const CATString& iName) : m_pFather(iFather), m_name(iName) {}

CATCommand::~CATCommand() = default;

void CATCommand::SendNotification(CATCommand* iReceiver, CATNotification* iNotification) {
  if (iReceiver && iNotification) {
    // A chain that comes back to a command it passed ends there.
    std::vector<CATCommand*> passed;
    for (CATCommand* pCommand = iReceiver; pCommand; pCommand = pCommand->GetFather()) {
      if (std::find(passed.begin(), passed.end(), pCommand) != passed.end()) break;
      passed.push_back(pCommand);
      if (pCommand->AnalyseNotification(this, iNotification) != CATNotifTransmitToFather) break;
    }
  }
  if (iNotification && iNotification->GetAutomaticDelete()) iNotification->Release();
}

CATNotifPropagationMode CATCommand::AnalyseNotification(CATCommand* iFromClient, CATNotification* iNotification) {
  return CATNotifTransmitToFather;
}
