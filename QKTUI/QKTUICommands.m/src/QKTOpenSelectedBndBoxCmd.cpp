// The structure load of the parts whose bounding boxes are marked.
#include "QKTOpenSelectedBndBoxCmd.h"

#include <new>

#include "CATFrmEditor.h"
#include "CATFrmWindow.h"
#include "CATIProgressTask.h"
#include "CATISO.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTIBndBox.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTInfoUtil.h"
#include "QKTMessageUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTSchemaUtil.h"

CATImplementClass(QKTOpenSelectedBndBoxCmd, Implementation, CATCommand, CATNull)
CATImplementProgressTaskTIE(QKTOpenSelectedBndBoxCmd)

extern "C" CATBaseUnknown* fctCreateQKTOpenSelectedBndBoxCmd(void*) {
  return new (std::nothrow) QKTOpenSelectedBndBoxCmd("QKTOpenSelectedBndBoxCmd");
}

namespace {
// Whether the set holds a marked box.
bool HoldsMarkedBox(CATISO* pISO) {
  for (int i = 0; i < pISO->GetSize(); ++i) {
    QKTIBndBox_var spIBndBox((*pISO)[i]);
    if (!!spIBndBox && spIBndBox->IsMarked()) return true;
  }
  return false;
}
}  // namespace

QKTOpenSelectedBndBoxCmd::QKTOpenSelectedBndBoxCmd(const char* iCommandName) : QKTLoadStructureCmd(iCommandName) {
  m_usSynchronizeContext = usOPEN_SELECTED_BNDBOX;
}

QKTOpenSelectedBndBoxCmd::~QKTOpenSelectedBndBoxCmd() {}

HRESULT QKTOpenSelectedBndBoxCmd::GetCatalogName(CATString* oCatalogName) {
  if (!oCatalogName) QKT_RETURN_FAIL;
  *oCatalogName = "QKTOpenSelectedBndBoxCmd";
  QKT_RETURN_OK;
}

HRESULT QKTOpenSelectedBndBoxCmd::GetIcon(CATString* oIconName) {
  if (!oIconName) QKT_RETURN_FAIL;
  *oIconName = "QKT_Ctx_OpenSelectedBndBox";
  QKT_RETURN_OK;
}

HRESULT QKTOpenSelectedBndBoxCmd::FilterPartsForLoad(const QKTIRepNode_var& ispIRepNodeOnRoot) {
  QKTDebugUtil debug("QKTOpenSelectedBndBoxCmd::FilterPartsForLoad", 0);
  CATListValCATUnicodeString RelationClasses, PartClasses;
  CATFrmWindow* pFrmWindow = NULL;
  const bool bClasses = SUCCEEDED(QKTPdmSessionUtil::GetPartToPartRelationClassNames(&RelationClasses)) &&
                        SUCCEEDED(QKTSchemaUtil::GetPartClassNames(&PartClasses));
  const bool bWindow = bClasses && SUCCEEDED(QKTDocUtil::GetCurrentFrmWindowPtr(&pFrmWindow)) && pFrmWindow;
  CATFrmEditor* pEditor = bWindow ? pFrmWindow->GetEditor() : NULL;
  CATISO* pISO = pEditor ? pEditor->GetISO() : NULL;
  CATError::CATCleanLastError();
  // Without classes, window, editor or set every part is loaded.
  if (RelationClasses.Size() == 0 || PartClasses.Size() == 0 || !pISO) QKT_RETURN_OK;
  // Nothing marked: the user is told, and nothing is loaded (rather than a load that ends
  // without a word when the pruning takes the root away).
  if (!HoldsMarkedBox(pISO)) QKT_RETURN_ERROR(QKTMessageUtil::NoBndBoxMarked());
  // The boxes were named in the PDM window's tree, whose root may lie above the chosen node.
  m_usPathAboveRoot = "";
  m_spPdmNodeAboveRoot = NULL_var;
  QKTIRepNode_var spAbove;
  if (!!m_spIRepNodeOnSelectedStartNode && SUCCEEDED(m_spIRepNodeOnSelectedStartNode->GetParent(&spAbove)) && !!spAbove) {
    if (FAILED(spAbove->GetPdmNode(&m_spPdmNodeAboveRoot, 0, NULL))) m_spPdmNodeAboveRoot = NULL_var;
    m_usPathAboveRoot = QKTInfoUtil::GetBndBoxPathOfRepNode(spAbove);
  }
  CATError::CATCleanLastError();  // the window's root has no parent
  unsigned char bFound = 0;
  QKT_CHECK_HR(ProcessPartsForRemoveMarked(QKTIRepNode_var(), ispIRepNodeOnRoot, pISO, RelationClasses, PartClasses, &bFound),
               "ProcessPartsForRemoveMarked");
  // Boxes are marked, but none at or below the chosen part: nothing is loaded either.
  if (!bFound) QKT_RETURN_ERROR(QKTMessageUtil::NoBndBoxMarked());
  QKT_RETURN_OK;
}

HRESULT QKTOpenSelectedBndBoxCmd::ProcessPartsForRemoveMarked(const QKTIRepNode_var& ispParent,
                                                              const QKTIRepNode_var& ispRepNode, CATISO* pISO,
                                                              const CATListValCATUnicodeString& iRelationClasses,
                                                              const CATListValCATUnicodeString& iPartClasses,
                                                              unsigned char* pbFound) {
  QKTDebugUtil debug("QKTOpenSelectedBndBoxCmd::ProcessPartsForRemoveMarked", 0);
  QKT_ASSERT(pbFound != NULL);
  if (!ispRepNode) QKT_RETURN_FAIL;
  QKTIPdmNode_var spPdmNode;
  if (FAILED(ispRepNode->GetPdmNode(&spPdmNode, 0, NULL)) || !spPdmNode) {
    QKT_TRACE("spRepNode->GetPdmNode failed");
    CATError::CATCleanLastError();
    QKT_RETURN_FAIL;
  }
  CATUnicodeString usClassName;
  QKT_CHECK_HR(spPdmNode->GetClassName(&usClassName), "QKTIPdmNode::GetClassName");
  const bool bObject = !!QKTIPdmObjNode_var(spPdmNode);
  if (bObject) {
    if (iPartClasses.Locate(usClassName) <= 0) {
      QKT_TRACE("no part class, skipping ...");
      QKT_RETURN_OK;
    }
  } else if (!!QKTIPdmRelNode_var(spPdmNode)) {
    if (iRelationClasses.Locate(usClassName) <= 0) {
      QKT_TRACE("no part part relation, skipping ...");
      QKT_RETURN_OK;
    }
  } else {
    QKT_TRACE("Wrong Node Type");
    QKT_RETURN_FAIL;
  }
  CATListValCATBaseUnknown_var Children;
  if (FAILED(ispRepNode->GetDirectChildren(&Children))) {
    // A node whose children cannot be had counts as childless.
    CATError::CATCleanLastError();
    Children.RemoveAll();
  }
  unsigned char bMarkedBelow = 0;
  for (int i = 1; i <= Children.Size(); ++i) {
    QKTIRepNode_var spChild(Children[i]);
    if (!spChild) continue;
    unsigned char bChildFound = 0;
    // A failure below one child keeps that part in the work tree; its siblings are still visited.
    if (FAILED(ProcessPartsForRemoveMarked(ispRepNode, spChild, pISO, iRelationClasses, iPartClasses, &bChildFound)))
      CATError::CATCleanLastError();
    if (bChildFound) bMarkedBelow = 1;
  }
  unsigned char bMarked = 0;
  if (bObject) {
    const unsigned char bRemoveWhenUnmarked = (Children.Size() > 0 && bMarkedBelow) ? 0 : 1;
    if (FAILED(ProcessPartNodeForRemoveMarked(ispParent, ispRepNode, pISO, bRemoveWhenUnmarked, &bMarked)))
      CATError::CATCleanLastError();
  }
  if (bMarkedBelow || bMarked) *pbFound = 1;
  QKT_RETURN_OK;
}

HRESULT QKTOpenSelectedBndBoxCmd::ProcessPartNodeForRemoveMarked(const QKTIRepNode_var& ispParent,
                                                                 const QKTIRepNode_var& ispRepNode, CATISO* pISO,
                                                                 const unsigned char& ibRemoveWhenUnmarked,
                                                                 unsigned char* pbMarked) {
  QKTDebugUtil debug("QKTOpenSelectedBndBoxCmd::ProcessPartNodeForRemoveMarked", 0);
  QKT_ASSERT(pbMarked != NULL);
  *pbMarked = 0;
  if (!ispRepNode || !pISO) QKT_RETURN_FAIL;
  QKTIPdmNode_var spParentPdmNode, spPdmNode;
  if ((!!ispParent && (FAILED(ispParent->GetPdmNode(&spParentPdmNode, 0, NULL)) || !spParentPdmNode)) ||
      FAILED(ispRepNode->GetPdmNode(&spPdmNode, 0, NULL)) || !spPdmNode) {
    QKT_TRACE("spRepNode->GetPdmNode failed");
    CATError::CATCleanLastError();
    QKT_RETURN_FAIL;
  }
  // The work tree's root stands below the node above it in the PDM window.
  if (!ispParent) spParentPdmNode = m_spPdmNodeAboveRoot;
  CATUnicodeString usIdentifier;
  // Without an identifier no box matches: the part counts as unmarked.
  if (FAILED(QKTInfoUtil::GetBndBoxIdentifierFromRepNode(spParentPdmNode, spPdmNode, ispRepNode, usIdentifier,
                                                         &m_usPathAboveRoot)))
    CATError::CATCleanLastError();
  QKT_TRACE("Processing [" + usIdentifier + "]");
  // Every element once; two boxes of one identifier: either mark keeps the part.
  for (int i = 0; i < pISO->GetSize(); ++i) {
    QKTIBndBox_var spIBndBox((*pISO)[i]);
    if (!!spIBndBox && spIBndBox->GetRepNodeId() == usIdentifier && spIBndBox->IsMarked()) *pbMarked = 1;
  }
  if (!*pbMarked && ibRemoveWhenUnmarked) {
    QKT_TRACE("Remove [" + usIdentifier + "]");
    QKTIRepNodeCont_var spIRepNodeCont;
    QKT_CHECK_HR(ispRepNode->GetRepNodeContainer(&spIRepNodeCont), "QKTIRepNode::GetRepNodeContainer");
    QKT_CHECK_VAR(spIRepNodeCont);
    QKTIRepNode_var spIRepNode = ispRepNode;
    QKT_CHECK_HR(spIRepNodeCont->DeExpand(&spIRepNode), "QKTIRepNodeCont::DeExpand");
  }
  QKT_RETURN_OK;
}
