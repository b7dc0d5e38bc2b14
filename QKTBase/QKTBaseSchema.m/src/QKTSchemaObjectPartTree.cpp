// The filtered-models PDM tree that fits a part node.
#include "QKTSchemaObject.h"

#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTInfoUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTMessageUtil.h"
#include "QKTPdmTreeRef.h"
#include "QKTSchemaDefUtil.h"

// Picks the PDM tree for a part node by comparing the node's part type with that of each tree
// reference; the first equal one wins. Without a node the first tree is taken, whatever its part
// type. The output must be NULL on entry and is NULL again when nothing fits.
HRESULT QKTSchemaObject::GetFilteredModelsForPartPdmTreePtr(QKTPdmTree** ppFilteredModelsForPartPdmTree,
                                                            const QKTIPdmObjNode_var& spIPdmObjNode) {
  QKTDebugUtil debug("QKTSchemaObject::GetFilteredModelsForPartPdmTreePtr", 0);
  QKT_ASSERT(ppFilteredModelsForPartPdmTree != NULL);
  QKT_ASSERT(*ppFilteredModelsForPartPdmTree == NULL);

  if (!spIPdmObjNode) {
    QKT_ASSERT_TEXT(m_pFilteredModelsForPartPdmTrees.size() > 0, "m_pFilteredModelsForPartPdmTrees.Size() > 0");
    *ppFilteredModelsForPartPdmTree = m_pFilteredModelsForPartPdmTrees[0];
    QKT_ASSERT(*ppFilteredModelsForPartPdmTree != NULL);
    QKT_RETURN_OK;
  }

  CATUnicodeString usClassName;
  QKT_CHECK_HR(spIPdmObjNode->GetClassAttr(&usClassName, NULL), "spIPdmObjNode->GetClassAttr");

  CATUnicodeString usPartType;
  // The part type is the node's "QktPartType" information entry; a node without one has none.
  if (SUCCEEDED(QKTInfoUtil::GetQktPartType(QKTIPdmNode_var(spIPdmObjNode), &usPartType))) {
    for (size_t n = 0; n < m_pFilteredModelsForPartPdmTrees.size(); ++n) {
      *ppFilteredModelsForPartPdmTree = m_pFilteredModelsForPartPdmTrees[n];
      QKT_ASSERT(*ppFilteredModelsForPartPdmTree != NULL);
      // The reference with the same index carries the part type of this tree; the bounds test
      // turns a missing partner into NULL for the check below.
      QKTPdmTreeRef* pPdmTreeRef = n < m_FilteredModelsForPartPdmTreeRefs.size()
                                       ? m_FilteredModelsForPartPdmTreeRefs[n].get()
                                       : NULL;
      QKT_ASSERT(pPdmTreeRef != NULL);
      // The output already holds the tree of this round, so a match can return directly.
      if (pPdmTreeRef->GetPartType() == usPartType) QKT_RETURN_OK;
    }
  }
  *ppFilteredModelsForPartPdmTree = NULL;
  // The word "default" is filled in for the messages only, after the search, and selects no tree.
  if (usPartType == "") usPartType = "default";
  QKT_TRACE("No fitting PDM tree for \"" + usPartType + "\" and \"" + usClassName + "\".");
  QKT_RETURN_ERROR(QKTMessageUtil::CouldNotFindFittingPdmTree(usPartType, usClassName));
}
