// The information about a PDM object that is kept because the CATIA session still uses it.
#include "QKTIPdmObjNode.h"
#include "QKTInfoUtil.h"
#include "QKTMessageUtil.h"
#include "QKTMessageUtilFrame.h"

CATError* QKTMessageUtil::CouldNotDeleteUsedNodeInformation(const QKTIPdmObjNode_var& ispIPdmObjNode) {
  QKTDebugUtil debug("QKTMessageUtil::CouldNotDeleteUsedNodeInformation", 0);
  CATUnicodeString usPartNumber;
  if (FAILED(QKTInfoUtil::GetCatiaPartNumberFromPdm(ispIPdmObjNode, &usPartNumber, 0, 1))) {
    QKT_TRACE("QKTMessageUtil::CouldNotDeleteUsedNodeInformation -> QKTInfoUtil::GetCatiaPartNumberFromPdm !");
    return NULL;
  }
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::CouldNotDeleteUsedNodeInformation",
                                            "QKTMessageUtil.CouldNotDeleteUsedNode_1146", {usPartNumber});
}
