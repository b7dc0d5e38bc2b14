// The filtered-models PDM tree that fits a part node.
#include "QKTSchemaObject.h"

#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTMessageUtil.h"
#include "QKTPdmTreeRef.h"
#include "QKTSchemaDefUtil.h"
// The part type of a part node is its "QktPartType" information entry, read through the PDM
// information attributes, which are not built yet: until they are, reading it is an error the
// caller's log can name, and no part-type tree is chosen.
static HRESULT ReadQktPartType(const QKTIPdmObjNode_var& spIPdmObjNode, CATUnicodeString* pusQktPartType) {
  *pusQktPartType = "";
  QKT_CHECK_HR(E_NOTIMPL, "QKTInfoUtil::GetQktPartType");
  return S_OK;
}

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
  if (SUCCEEDED(ReadQktPartType(spIPdmObjNode, &usPartType))) {
    for (size_t n = 0; n < m_pFilteredModelsForPartPdmTrees.size(); ++n) {
      *ppFilteredModelsForPartPdmTree = m_pFilteredModelsForPartPdmTrees[n];
      QKT_ASSERT(*ppFilteredModelsForPartPdmTree != NULL);
      QKTPdmTreeRef* pPdmTreeRef = n < m_FilteredModelsForPartPdmTreeRefs.size()
                                       ? m_FilteredModelsForPartPdmTreeRefs[n].get()
                                       : NULL;
      QKT_ASSERT(pPdmTreeRef != NULL);
      if (pPdmTreeRef->GetPartType() == usPartType) QKT_RETURN_OK;
    }
  }
  *ppFilteredModelsForPartPdmTree = NULL;
  if (usPartType == "") usPartType = "default";
  QKT_TRACE("No fitting PDM tree for \"" + usPartType + "\" and \"" + usClassName + "\".");
  QKT_RETURN_ERROR(QKTMessageUtil::CouldNotFindFittingPdmTree(usPartType, usClassName));
}
