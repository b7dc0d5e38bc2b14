/*
 * Builds the contextual menu of a rep node and adjusts the command headers behind its entries.
 * GetContextualMenu first has RebuildMenu reset the menu and link a new chain of entries, then
 * notifies the current editor's callbacks, and last calls UpdateHeaderAvailability. The headers
 * are looked up by name and shared beyond this object, so their states describe the node whose
 * menu was asked for last. The order of kRightHeaders and the order of the steps in
 * UpdateHeaderAvailability must stay the same, because failures are handled by position in that
 * table.
 */
#include "QKTEContextualMenuOnRepNode.h"

#include "CATAfrCommandHeaderServices.h"
#include "CATCallbackManager.h"
#include "CATCmdAccess.h"
#include "CATCmdContainer.h"
#include "CATCommandHeader.h"
#include "CATError.h"
#include "CATFrmEditor.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIRepNode.h"
#include "QKTInfoUtil.h"
#include "QKTBaseConstants.h"
#include "QKTNodeRelationInfo.h"
#include "QKTNotificationAny.h"
#include "QKTPdmGraphUtil.h"

namespace {

// Makes a header available or not; a header that is not registered is left alone.
void SetHeaderState(const char* iHeaderId, bool ibAvailable) {
  CATCommandHeader* pHeader = nullptr;
  if (!CATAfrGetCommandHeader(iHeaderId, pHeader) || pHeader == nullptr) return;
  if (ibAvailable)
    pHeader->BecomeAvailable();
  else
    pHeader->BecomeUnavailable();
}

// The headers whose availability follows the rights of the node shown, in the order they are
// set.
const char* const kRightHeaders[] = {
    "QKTPdmWksCtxCheckInCmdHdr",         "QKTPdmWksCtxCheckOutCmdHdr",     "QKTPdmWksCtxUpdateSubCmpRelsCmdHdr",
    "QKTPdmWksCtxUpdateParentCmpRelCmdHdr", "QKTPdmWksCtxPromoteCmdHdr",  "QKTGenWksCtxUpdateItemCmdHdr",
    "QKTPdmWksCtxHighlightCmdHdr",
};
const int kNbRightHeaders = sizeof(kRightHeaders) / sizeof(kRightHeaders[0]);

// The rights of a node are not known: the headers from iFirst on cannot be chosen for it.
void MakeUnavailableFrom(int iFirst) {
  // iFirst is a position in kRightHeaders, counted from 0. A failing check-out query passes 1: the
  // check-in header at 0 keeps the state just set, and positions 1 to 6 become unavailable.
  // Inserting or moving a table entry therefore means adapting the numbers passed by
  // UpdateHeaderAvailability.
  for (int i = iFirst; i < kNbRightHeaders; ++i) SetHeaderState(kRightHeaders[i], false);
}

// The parent rep node displays one relation, left to right, that the user may edit.
bool ParentRelationIsEditable(const QKTIRepNode_var& ispIRepNode) {
  QKTIRepNode_var spIParent;
  // A call that succeeds but delivers no parent counts as a failure too: without a parent there is
  // no relation to edit.
  if (FAILED(ispIRepNode->GetParent(&spIParent)) || !spIParent) {
    // The failure is an ordinary "no" here, so the pending error is dropped rather than left for
    // later code to find.
    CATError::CATCleanLastError();
    return false;
  }
  QKTNodeRelationInfo Relation;
  if (FAILED(spIParent->GetSinglePdmRelationToBeDisplayed(&Relation))) {
    CATError::CATCleanLastError();  // the parent displays several relations
    return false;
  }
  if (Relation.GetRelationDirection() != usLEFT_TO_RIGHT) return false;
  QKTIPdmNode_var spIParentPdmNode;
  unsigned char bEdit = 0;
  // The edit right is asked only once the parent's PDM node was obtained; a failure of either call
  // makes the relation not editable.
  if (FAILED(spIParent->GetPdmNode(&spIParentPdmNode, 0, nullptr)) ||
      FAILED(QKTInfoUtil::PdmObjectIsEditAllowed(spIParentPdmNode, &bEdit))) {
    CATError::CATCleanLastError();
    return false;
  }
  return bEdit != 0;
}

}  // namespace

QKTEContextualMenuOnRepNode::QKTEContextualMenuOnRepNode() {
  QKTDebugUtil debug("QKTEContextualMenuOnRepNode::QKTEContextualMenuOnRepNode", 0);
}

QKTEContextualMenuOnRepNode::~QKTEContextualMenuOnRepNode() {
  QKTDebugUtil debug("QKTEContextualMenuOnRepNode::~QKTEContextualMenuOnRepNode", 0);
}

// Until SetNext hands the chain to the menu, this method owns it and has to release it on every
// way out. Failures are traced and end here, so the caller still gets a menu.
void QKTEContextualMenuOnRepNode::RebuildMenu() {
  QKTDebugUtil debug("QKTEContextualMenuOnRepNode::RebuildMenu", 0);
  // Must come before the new chain is linked, otherwise the entries of the previous request would
  // remain and the PDM entries would pile up.
  ResetMenu();
  // Declared outside the try block so that the catch block can still release it.
  CATCmdAccess* pChain = nullptr;
  CATTry {
    QKTIRepNode_var spIRepNode(GetImpl());
    QKT_CHECK_VAR_THROW(spIRepNode);
    const HRESULT hr = spIRepNode->InitContextMenuInfo(&pChain);
    if (FAILED(hr)) {
      // A failing call may already have delivered part of a chain. It is released and the pointer
      // cleared before the throw, because the catch block below releases a non-null pointer and
      // would otherwise do so a second time.
      if (pChain != nullptr) pChain->Release();
      pChain = nullptr;
      QKT_CHECK_HR_THROW(hr, "spIRepNode->InitContextMenuInfo");
    }
  }
  CATCatch(CATError, pError) {
    // The error pool owns the error.
    if (pError != nullptr) QKT_TRACE(pError->GetNLSMessage());
    if (pChain != nullptr) pChain->Release();
    return;
  }
  CATEndTry;
  if (pChain == nullptr) return;
  // Finds the tail of the default entries; each link is tested because the menu, or its first
  // entry, may be absent.
  CATCmdAccess* pLast = (_Menu != nullptr && _Menu->GetChild() != nullptr) ? _Menu->GetChild()->GetLastOfChain() : nullptr;
  if (pLast == nullptr) {
    pChain->Release();  // a menu without default entries gets no PDM entries
    return;
  }
  pLast->SetNext(pChain);  // the menu owns the chain from now on
}

// Works through the rights in table order. When a rights query fails, its own header and all later
// ones are made unavailable before the error is returned, so no header keeps the state of the node
// shown before. The parent relation and the promote attribute do not stop the sequence: a failure
// there just counts as not allowed.
HRESULT QKTEContextualMenuOnRepNode::UpdateHeaderAvailability() {
  QKTDebugUtil debug("QKTEContextualMenuOnRepNode::UpdateHeaderAvailability", 0);
  QKTIRepNode_var spIRepNodeOnThis(GetImpl());
  QKT_CHECK_VAR(spIRepNodeOnThis);
  QKTIPdmNode_var spIPdmNode;
  if (FAILED(spIRepNodeOnThis->GetPdmNode(&spIPdmNode, 1, nullptr)) || !spIPdmNode) {
    CATError::CATCleanLastError();
    MakeUnavailableFrom(0);  // no rights known for a node that shows nothing
    return S_OK;
  }

  unsigned char bRight = 0;
  HRESULT hr = QKTInfoUtil::PdmObjectIsCheckInAllowed(spIPdmNode, &bRight);
  if (FAILED(hr)) {
    // Has to happen before the check below, which leaves the method with the error.
    MakeUnavailableFrom(0);
    QKT_CHECK_HR(hr, "QKTInfoUtil::PdmObjectIsCheckInAllowed");
  }
  SetHeaderState("QKTPdmWksCtxCheckInCmdHdr", bRight != 0);

  // Reset before each query, so the answer for the previous right cannot stand in for this one.
  bRight = 0;
  hr = QKTInfoUtil::PdmObjectIsCheckOutAllowed(spIPdmNode, &bRight);
  if (FAILED(hr)) {
    MakeUnavailableFrom(1);
    QKT_CHECK_HR(hr, "QKTInfoUtil::PdmObjectIsCheckOutAllowed");
  }
  SetHeaderState("QKTPdmWksCtxCheckOutCmdHdr", bRight != 0);

  bRight = 0;
  hr = QKTInfoUtil::PdmObjectIsUpdateSubCmpRelsAllowed(spIPdmNode, &bRight);
  if (FAILED(hr)) {
    MakeUnavailableFrom(2);
    QKT_CHECK_HR(hr, "QKTInfoUtil::PdmObjectIsUpdateSubCmpRelsAllowed");
  }
  SetHeaderState("QKTPdmWksCtxUpdateSubCmpRelsCmdHdr", bRight != 0);

  SetHeaderState("QKTPdmWksCtxUpdateParentCmpRelCmdHdr", ParentRelationIsEditable(spIRepNodeOnThis));

  unsigned char bPromote = 0;
  unsigned char bFound = 0;
  // A failed call and an attribute that is not found both count as no right to promote; the value
  // is set back to 0 in case the call had written to it.
  if (FAILED(spIPdmNode->GetQktInfoAttr("QktIsPromoteAllowed", &bPromote, 0, &bFound, 0)) || !bFound) {
    if (!bFound) QKT_TRACE("QKTEContextualMenuOnRepNode::GetContextualMenu -> 'QktIsPromoteAllowed' not found");
    CATError::CATCleanLastError();
    bPromote = 0;
  }
  SetHeaderState("QKTPdmWksCtxPromoteCmdHdr", bPromote != 0);

  CATCommandHeader* pHeader = nullptr;
  if (CATAfrGetCommandHeader("QKTPdmWksCtxDelNewestFileOfBusObjCmdHdr", pHeader) && pHeader != nullptr)
    QKT_TRACE("QKTEContextualMenuOnRepNode::GetContextualMenu -> pDelNewestFileOfBusObjCmdHdr != NULL");
  pHeader = nullptr;
  if (CATAfrGetCommandHeader("QKTPdmWksCtxReviseCmdHdr", pHeader) && pHeader != nullptr)
    QKT_TRACE("QKTEContextualMenuOnRepNode::GetContextualMenu -> pReviseCmdHdr != NULL");

  bRight = 0;
  hr = QKTInfoUtil::PdmObjectIsEditAllowed(spIPdmNode, &bRight);
  if (FAILED(hr)) {
    // The edit right drives the header at position 5, so the five headers before it keep their
    // states.
    MakeUnavailableFrom(5);
    QKT_CHECK_HR(hr, "QKTInfoUtil::PdmObjectIsEditAllowed");
  }
  SetHeaderState("QKTGenWksCtxUpdateItemCmdHdr", bRight != 0);

  // Highlighting needs a part or CATIA file object, or a part-to-part relation.
  bool bHighlight = false;
  // Both handles are asked from the same PDM node, and the one whose interface it does not offer
  // stays null. A node that is neither object nor relation leaves highlighting off.
  QKTIPdmObjNode_var spIPdmObjNode(spIPdmNode);
  QKTIPdmRelNode_var spIPdmRelNode(spIPdmNode);
  if (!!spIPdmObjNode) {
    unsigned char bPart = 0;
    hr = QKTPdmGraphUtil::IsPartNode(spIPdmObjNode, &bPart);
    if (FAILED(hr)) {
      MakeUnavailableFrom(6);
      QKT_CHECK_HR(hr, "QKTPdmGraphUtil::IsPartNode");
    }
    bHighlight = bPart != 0;
    // The file test is needed only when the object is no part; one of the two is enough.
    if (!bHighlight) {
      unsigned char bFile = 0;
      hr = QKTPdmGraphUtil::IsCatiaFileNode(spIPdmObjNode, &bFile);
      if (FAILED(hr)) {
        MakeUnavailableFrom(6);
        QKT_CHECK_HR(hr, "QKTPdmGraphUtil::IsCatiaFileNode");
      }
      bHighlight = bFile != 0;
    }
  } else if (!!spIPdmRelNode) {
    unsigned char bPartToPart = 0;
    hr = QKTPdmGraphUtil::IsPartToPartRelationNode(spIPdmRelNode, &bPartToPart);
    if (FAILED(hr)) {
      MakeUnavailableFrom(6);
      QKT_CHECK_HR(hr, "QKTPdmGraphUtil::IsPartToPartRelationNode");
    }
    bHighlight = bPartToPart != 0;
  }
  SetHeaderState("QKTPdmWksCtxHighlightCmdHdr", bHighlight);
  return S_OK;
}

// The menu is stored before the headers are updated, so *oppMenu is set even when the returned
// result is a failure. That result reflects the header update only, not problems in RebuildMenu.
HRESULT QKTEContextualMenuOnRepNode::GetContextualMenu(CATCmdContainer** oppMenu) {
  QKTDebugUtil debug("QKTEContextualMenuOnRepNode::GetContextualMenu", 0);
  QKT_ASSERT(oppMenu != NULL);
  RebuildMenu();
  *oppMenu = _Menu;

  CATFrmEditor* pEditor = CATFrmEditor::GetCurrentEditor();
  CATCallbackManager* pCBManagerCurrentEditor = (pEditor != nullptr) ? GetDefaultCallbackManager(pEditor) : nullptr;
  QKT_ASSERT(pCBManagerCurrentEditor != NULL);
  (void)pCBManagerCurrentEditor->DispatchCallbacks(QKTNotificationAny::CtxMenuSelected(), nullptr, nullptr);  // count

  return UpdateHeaderAvailability();
}
