// The sub-parts manager's sources list their warnings the same way.
#ifndef QKTSyncSubPartsMgrWarning_h
#define QKTSyncSubPartsMgrWarning_h

#include "CATError.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"

// Lists a warning in the information list and lets it go; a list that cannot take it is traced.
inline void QKTSyncSubPartsMgrListWarning(CATError* pWarning) {
  if (FAILED(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pWarning))) {
    CATError::CATCleanLastError();
    QKT_TRACE("QKTSyncSubPartsMgr -> the information list did not take a warning");
  }
}

#endif
