// The filtered-models PDM tree that fits a part node.
#include "QKTSchemaObject.h"

#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTMessageUtil.h"
#include "QKTPdmTreeRef.h"
#include "QKTSchemaDefUtil.h"
// The PDM information attributes come with a later library; until they are part of the build
// the part type of a node cannot be read.
#if __has_include("QKTInfoUtil.h")
#include "QKTInfoUtil.h"
#define QKT_HAS_INFO_UTIL 1
#endif

// The part type of a part node: its "QktPartType" information entry, empty when it has none.
static HRESULT ReadQktPartType(const QKTIPdmObjNode_var& spIPdmObjNode, CATUnicodeString* pusQktPartType) {
#ifdef QKT_HAS_INFO_UTIL
  QKTIPdmNode_var spIPdmNode(spIPdmObjNode);
  return QKTInfoUtil::GetQktPartType(spIPdmNode, pusQktPartType);
#else
  // The PDM information attributes are not part of this build: the part type cannot be read,
  // which is an error the caller's log can name.
  *pusQktPartType = "";
  QKT_CHECK_HR(E_NOTIMPL, "QKTInfoUtil::GetQktPartType");
  return S_OK;
#endif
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
