// The update manager's test whether a PDM object is used as a part in a structure.
#include "CATListOfCATBaseUnknown.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTIPdmObjNode.h"
#include "QKTNodesToRetrieve.h"
#include "QKTPdmSessionUtil.h"
#include "QKTUpdatePdmMgr.h"

// Queries the node's left objects once per part-to-part relation class; one object under one class
// is enough for TRUE. A null node returns before *pbIsUsed is written, so read the flag only after
// success.
HRESULT QKTUpdatePdmMgr::CheckIfNodeIsUsedInStructure(const QKTIPdmNode_var& spIPdmNodeOnSourcePartObj,
                                                      unsigned char* pbIsUsed) {
  QKTDebugUtil debug("QKTUpdatePdmMgr::CheckIfNodeIsUsedInStructure", 0);
  if (!spIPdmNodeOnSourcePartObj)
    return QKTReturnAssertionFailed("spIPdmNodeOnSourcePartObj != NULL", __LINE__, __FILE__);
  QKT_ASSERT(pbIsUsed != NULL);
  *pbIsUsed = FALSE;
  // The handle is null when the node does not offer this interface; that case ends as success with
  // FALSE.
  QKTIPdmObjNode_var spIPdmObjNodeOnSubPart(spIPdmNodeOnSourcePartObj);
  if (!spIPdmObjNodeOnSubPart) QKT_RETURN_OK;  // a relation is used by nobody
  CATListValCATUnicodeString ClassNames;
  HRESULT hr = QKTPdmSessionUtil::GetPartToPartRelationClassNames(&ClassNames);
  QKT_CHECK_HR(hr, "QKTPdmSessionUtil::GetPartToPartRelationClassNames");
  const CATListValCATUnicodeString AllObjectClasses;
  for (int i = 1; i <= ClassNames.Size(); i++) {
    // Declared inside the loop so that each class starts with empty lists.
    CATListValCATBaseUnknown_var LeftObjNodes, LeftRelNodes;
    hr = spIPdmObjNodeOnSubPart->GetLeftNodes(ClassNames[i], &LeftObjNodes, &LeftRelNodes, ALL_NODES, TRUE,
                                              AllObjectClasses, FALSE);
    QKT_CHECK_HR(hr, "spIPdmObjNodeOnSubPart->GetLeftNodes");
    // Set but not reset: classes yielding 0, 2 and 0 objects give TRUE. The loop still queries the
    // remaining classes after a hit.
    if (LeftObjNodes.Size() > 0) *pbIsUsed = TRUE;
  }
  QKT_RETURN_OK;
}
