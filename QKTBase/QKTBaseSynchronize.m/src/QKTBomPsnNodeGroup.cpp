/*
 * Splits a product tree, or a single drawing, into the groups that are synchronized one by one,
 * and builds a synchronize state for each new group. The product walk goes depth first and adds a
 * node after its children, so the lists run from the bottom of the tree to the top, and a
 * reference file that is used several times is listed once. Groups and states are appended in
 * pairs to two lists of the caller. The states are allocated here and pass to whoever holds the
 * list.
 */
#include "QKTBomPsnNodeGroup.h"

#include <string>
#include <unordered_set>

#include "CATListOfCATBaseUnknown.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTILinkToQkt.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnNode.h"
#include "QKTLoadManager.h"
#include "QKTMessageUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTTraceUtil.h"

// Throws when the product is null or its reference file name cannot be read, because that name is
// what tells groups apart during the split.
QKTBomPsnNodeGroup::QKTBomPsnNodeGroup(const CATIProduct_var& spIProductOnMainPsnNode)
    : m_spIProductOnMainPsnNode(spIProductOnMainPsnNode) {
  QKT_CHECK_VAR_THROW(spIProductOnMainPsnNode);
  QKT_CHECK_HR_THROW(QKTFileUtil::GetReferenceFileName(spIProductOnMainPsnNode, &m_usMainPsnNodeFileName),
                     "QKTFileUtil::GetReferenceFileName");
}

// Leaves the main file name unset; the product constructor is the one that fills it.
QKTBomPsnNodeGroup::QKTBomPsnNodeGroup(const CATIEditor_var& spIEditorOnCatDrw)
    : m_spIEditorOnCatDrw(spIEditorOnCatDrw) {
  QKT_CHECK_VAR_THROW(spIEditorOnCatDrw);
}

// Compares the reference file names and not the instances, so two instances of the same part
// belong to the same group.
int QKTBomPsnNodeGroup::operator==(const QKTBomPsnNodeGroup& iOther) const {
  return m_usMainPsnNodeFileName == iOther.m_usMainPsnNodeFileName ? 1 : 0;
}

int QKTBomPsnNodeGroup::operator!=(const QKTBomPsnNodeGroup& iOther) const { return operator==(iOther) ? 0 : 1; }

HRESULT QKTBomPsnNodeGroup::GetSynchronizePartState(QKTSynchronizePartState* pSynchronizePartState) const {
  QKTDebugUtil debug("QKTBomPsnNodeGroup::GetSynchronizePartState", 0);
  QKT_ASSERT(pSynchronizePartState != NULL);
  // The constructors set either the product or the editor. The product is tried first, and the
  // editor must be there if it is missing.
  if (!!m_spIProductOnMainPsnNode) {
    QKT_CHECK_HR(pSynchronizePartState->BuildStructure(m_spIProductOnMainPsnNode, NULL_var),
                 "pSynchronizePartState->BuildStructure");
    QKT_RETURN_OK;
  }
  QKT_CHECK_VAR(m_spIEditorOnCatDrw);
  QKT_CHECK_HR(pSynchronizePartState->BuildStructure(NULL_var, m_spIEditorOnCatDrw),
               "pSynchronizePartState->BuildStructure");
  QKT_RETURN_OK;
}

// Fails for nothing but a null pointer. The split relies on this where it ignores the result.
HRESULT QKTBomPsnNodeGroup::GetMainPsnNodeFileName(CATUnicodeString* pusMainPsnNodeFileName) const {
  QKT_ASSERT(pusMainPsnNodeFileName != NULL);
  *pusMainPsnNodeFileName = m_usMainPsnNodeFileName;
  QKT_RETURN_OK;
}

HRESULT QKTBomPsnNodeGroup::Print() const {
  QKT_TRACE("QKTBomPsnNodeGroup -> m_usMainPsnNodeFileName:" + m_usMainPsnNodeFileName);
  QKT_CHECK_HR(QKTTraceUtil::PrintPsnNodeInformation(QKTIPsnNode_var(m_spIProductOnMainPsnNode), 0, 0),
               "QKTTraceUtil::PrintPsnNodeInformation");
  QKT_RETURN_OK;
}

HRESULT CheckStructure(const QKTIPsnNode_var& spIPsnNodeOnCurrentPsnTreeMainNode) {
  QKTDebugUtil debug("CheckStructure", 0);
  QKT_CHECK_VAR(spIPsnNodeOnCurrentPsnTreeMainNode);
  CATListValCATBaseUnknown_var AllChildren;
  // The collected children are dropped. What counts is whether the walk through the tree succeeds,
  // so that a structure that cannot be read stops the split before anything is listed.
  QKT_CHECK_HR(spIPsnNodeOnCurrentPsnTreeMainNode->GetAllChildren(&AllChildren, 1, 1, QKT_BOM_TYPE_ALL, 0, 1),
               "spIPsnNodeOnCurrentPsnTreeMainNode->GetAllChildren");
  QKT_RETURN_OK;
}

namespace {

// Whether a load hid the instance and left it out of the update because the PDM's bill of
// material holds no line for it (a failed read counts as not).
bool HiddenForLineGone(const CATIProduct_var& ispIProduct) {
  unsigned char bIgnored = 0;
  QKTIPdmRelNode_var spIPdmRelNode;
  CATUnicodeString usName;
  // The tests run from left to right and stop at the first that fails, so the relation is looked
  // up only for an ignored, hidden instance with a readable name. A lookup that fails or yields a
  // null node both count as no line. An ignored, hidden "Bolt.1" under "ASM-1" without a relation
  // gives true; the same instance when visible gives false.
  const bool bGone =
      SUCCEEDED(g_QKTLoadManager.GetIgnoreAtUpdateInst(ispIProduct, &bIgnored)) && bIgnored &&
      QKTPsnTreeUtil::IsHidden(ispIProduct) && SUCCEEDED(ispIProduct->GetPrdInstanceName(usName)) &&
      !(SUCCEEDED(g_QKTLoadManager.GetPdmRelationForInstance(ispIProduct->GetFatherProduct() != NULL_var
                                                                 ? ispIProduct->GetFatherProduct()->GetPartNumber()
                                                                 : CATUnicodeString(),
                                                             usName, &spIPdmRelNode)) &&
        !!spIPdmRelNode);
  CATError::CATCleanLastError();  // what cannot be read counts as not gone
  return bGone;
}


// The split below a checked root. The file names already listed are kept in a set, so that a
// large window is split in linear time; the set starts from the groups the caller's list holds.
class GroupSplit {
 public:
  GroupSplit(CATListValQKTBomPsnNodeGroup* pGroups, CATListPtrQKTSynchronizePartState* pStates)
      : m_pGroups(pGroups), m_pStates(pStates) {
    // CATIA lists count from 1 up to and including Size(). Groups already in the caller's list are
    // entered first, so several calls with the same lists do not list a file twice.
    for (int i = 1; i <= pGroups->Size(); ++i) {
      CATUnicodeString usName;
      (void)(*pGroups)[i].GetMainPsnNodeFileName(&usName);  // always succeeds
      m_Listed.insert(usName.StdString());
    }
  }
  HRESULT Visit(const CATIProduct_var& spIProductOnCurrentPsnTreeMainNode, unsigned char ibDescend);

 private:
  // Both lists belong to the caller and must outlive the split, which appends to them and removes
  // nothing.
  CATListValQKTBomPsnNodeGroup* m_pGroups;
  CATListPtrQKTSynchronizePartState* m_pStates;
  std::unordered_set<std::string> m_Listed;
};

// Adds the node's group after those of its children. If A holds B and C, and both hold D, the
// order is D, B, C, A, and the second visit to D adds nothing. An early QKT_RETURN_OK before the
// descent leaves out the node together with all that lies below it, without failing the split.
HRESULT GroupSplit::Visit(const CATIProduct_var& spIProductOnCurrentPsnTreeMainNode, unsigned char ibDescend) {
  QKTDebugUtil debug("GetBomPsnNodeGroupInformation (PSN node)", 0);
  QKT_CHECK_VAR(spIProductOnCurrentPsnTreeMainNode);
  QKTIPsnNode_var spIPsnNodeOnCurrentPsnTreeMainNode(spIProductOnCurrentPsnTreeMainNode);
  QKT_CHECK_VAR(spIPsnNodeOnCurrentPsnTreeMainNode);
  const unsigned char bBom = QKTPdmSessionUtil::UseBomPartStructure();
  const CATUnicodeString usNode = QKTTraceUtil::GetNodeString(spIProductOnCurrentPsnTreeMainNode, 0);
  if (bBom) {
    QKTBomType BomType = QKT_BOM_TYPE_NONBOM;
    QKT_CHECK_HR(spIPsnNodeOnCurrentPsnTreeMainNode->GetPdmBomInfo(&BomType),
                 "spIPsnNodeOnCurrentPsnTreeMainNode->GetPdmBomInfo");
    QKT_TRACE("::GetBomPsnNodeGroupInformation -> " + usNode + " is " +
              (BomType == QKT_BOM_TYPE_BOM ? "BOM" : "Non-BOM"));
    // A non-BOM node gets a group in one case only: it is a root CATPart and its file has no PDM
    // node yet. Any other is left out, along with its children.
    if (BomType != QKT_BOM_TYPE_BOM) {
      unsigned char bRootCatPart = 0;
      QKT_CHECK_HR(QKTPsnTreeUtil::IsRootCatPartNode(spIProductOnCurrentPsnTreeMainNode, &bRootCatPart),
                   "QKTPsnTreeUtil::IsRootCatPartNode");
      if (!bRootCatPart) QKT_RETURN_OK;
      QKTILinkToQkt_var spILinkToQktOnCurrentPsnTreeMainNode(spIProductOnCurrentPsnTreeMainNode);
      QKT_CHECK_VAR(spILinkToQktOnCurrentPsnTreeMainNode);
      unsigned char bFileExists = 0;
      QKT_CHECK_HR(spILinkToQktOnCurrentPsnTreeMainNode->CatiaFilePdmNodeExists(&bFileExists, NULL),
                   "spILinkToQktOnCurrentPsnTreeMainNode->CatiaFilePdmNodeExists");
      if (bFileExists) QKT_RETURN_OK;
    }
  } else {
    CATUnicodeString usType;
    QKT_CHECK_HR(spIPsnNodeOnCurrentPsnTreeMainNode->GetPsnNodeType(&usType, NULL),
                 "spIPsnNodeOnCurrentPsnTreeMainNode->GetPsnNodeType");
    QKT_TRACE("::GetBomPsnNodeGroupInformation -> " + usNode + " is " + usType);
    // Without a BOM part structure the document type decides. Nodes of other types are left out
    // with their subtree.
    if (usType != "CATProduct" && usType != "CATPart" && usType != "DVZArchive") QKT_RETURN_OK;
  }

  // Compared with 1, so another non-zero value does not descend. Without the descent the node
  // itself is still listed, and the standard part test below is not made.
  if (ibDescend == 1) {
    CATListValCATBaseUnknown_var Children;
    if (bBom) {
      unsigned char bStandardPart = 0, bUpdatePossible = 1;
      QKT_CHECK_HR(
          QKTPsnTreeUtil::IsStandardPartNode(spIProductOnCurrentPsnTreeMainNode, &bStandardPart, &bUpdatePossible),
          "QKTPsnTreeUtil::IsStandardPartNode");
      // Returning here leaves out the standard part itself as well as its children, since its
      // group would be added only further down.
      if (bStandardPart && !bUpdatePossible) {
        QKT_TRACE("::GetBomPsnNodeGroupInformation -> Standard part node can not be updated.");
        QKT_RETURN_OK;
      }
      QKT_CHECK_HR(spIPsnNodeOnCurrentPsnTreeMainNode->GetDirectReferenceChildNodes(&Children, QKT_BOM_TYPE_BOM, NULL),
                   "spIPsnNodeOnCurrentPsnTreeMainNode->GetDirectReferenceChildNodes");
    } else {
      CATListValCATBaseUnknown_var All;
      QKT_CHECK_HR(spIPsnNodeOnCurrentPsnTreeMainNode->GetDirectReferenceChildNodes(&All, QKT_BOM_TYPE_ALL, NULL),
                   "spIPsnNodeOnCurrentPsnTreeMainNode->GetDirectReferenceChildNodes");
      // Only CATProduct children are followed here. A CATPart or a DVZArchive therefore gets a
      // group of its own in this mode only when the split starts at it.
      for (int i = 1; i <= All.Size(); ++i) {
        QKTIPsnNode_var spIPsnNodeOnChildNode(All[i]);
        QKT_CHECK_VAR(spIPsnNodeOnChildNode);
        CATUnicodeString usType;
        QKT_CHECK_HR(spIPsnNodeOnChildNode->GetPsnNodeType(&usType, NULL), "spIPsnNodeOnChildNode->GetPsnNodeType");
        if (usType == "CATProduct") Children.Append(All[i]);
      }
    }
    for (int i = 1; i <= Children.Size(); ++i) {
      CATIProduct_var spIProductOnMainChild(Children[i]);
      QKT_CHECK_VAR(spIProductOnMainChild);
      // A child whose document is not loaded (a structure loaded in part) has nothing to send:
      // it is left out, and the user learns so.
      if (spIProductOnMainChild->IsReference() != S_OK && spIProductOnMainChild->GetReferenceProduct() == NULL_var) {
        const CATUnicodeString usChild = QKTTraceUtil::GetNodeString(spIProductOnMainChild, 0);
        QKT_TRACE("::GetBomPsnNodeGroupInformation -> " + usChild + " is not loaded: left out");
        // One the load hid because the PDM's bill of material holds no line for it is not to be
        // loaded: its line is gone, and the user reads that reason.
        const bool bLineGone = HiddenForLineGone(spIProductOnMainChild);
        // The message names the child and differs by reason: a line that is gone from the bill of
        // material, or a document that is just not loaded.
        QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(
                         bLineGone ? QKTMessageUtil::LineDeletedLeftOutWarning(usChild)
                                   : QKTMessageUtil::NotLoadedLeftOutWarning(usChild)),
                     "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
        // Goes on with the next sibling, so a structure loaded in part is still split as far as it
        // is loaded.
        continue;
      }
      // Passes 1, so once the descent has begun it goes all the way down.
      QKT_CHECK_HR(Visit(spIProductOnMainChild, 1), "GetBomPsnNodeGroupInformation");
    }
  }

  // The constructor throws if the file name cannot be read, which happens before either list is
  // touched for this node.
  QKTBomPsnNodeGroup Group(spIProductOnCurrentPsnTreeMainNode);
  CATUnicodeString usFileName;
  (void)Group.GetMainPsnNodeFileName(&usFileName);  // always succeeds
  // insert() reports in .second whether the name is new. False means that this reference file
  // already has its group, from this walk or from the caller's list, and a second state would
  // synchronize it twice.
  if (!m_Listed.insert(usFileName.StdString()).second) QKT_RETURN_OK;
  m_pGroups->Append(Group);
  QKTSynchronizePartState* pState = new QKTSynchronizePartState();
  const HRESULT hr = Group.GetSynchronizePartState(pState);
  // Until it is appended, the state belongs to this method, so it has to be deleted before the
  // check leaves with the error.
  if (FAILED(hr)) {
    delete pState;
    QKT_CHECK_HR(hr, "QKTBomPsnNodeGroup::GetSynchronizePartState");
  }
  // From here on the list holds the raw pointer, and its owner has to delete the state.
  m_pStates->Append(pState);
  QKT_RETURN_OK;
}

}  // namespace

HRESULT GetBomPsnNodeGroupInformation(const CATIProduct_var& spIProductOnCurrentPsnTreeMainNode,
                                      CATListValQKTBomPsnNodeGroup* pBomPsnNodeGroups,
                                      CATListPtrQKTSynchronizePartState* pSynchronizePartStateList,
                                      unsigned char ibDescend) {
  QKTDebugUtil debug("GetBomPsnNodeGroupInformation (PSN node)", 0);
  QKT_CHECK_VAR(spIProductOnCurrentPsnTreeMainNode);
  QKT_ASSERT(pBomPsnNodeGroups != NULL);
  QKT_ASSERT(pSynchronizePartStateList != NULL);
  QKTIPsnNode_var spIPsnNodeOnCurrentPsnTreeMainNode(spIProductOnCurrentPsnTreeMainNode);
  QKT_CHECK_VAR(spIPsnNodeOnCurrentPsnTreeMainNode);
  // The root's walk covers every subtree the split visits, so one check suffices.
  QKT_CHECK_HR(CheckStructure(spIPsnNodeOnCurrentPsnTreeMainNode), "CheckStructure");
  // Built anew for each call, so the set of known file names starts from what the list holds at
  // this moment.
  GroupSplit Split(pBomPsnNodeGroups, pSynchronizePartStateList);
  QKT_CHECK_HR(Split.Visit(spIProductOnCurrentPsnTreeMainNode, ibDescend), "GetBomPsnNodeGroupInformation");
  QKT_RETURN_OK;
}

HRESULT GetBomPsnNodeGroupInformation(const CATIEditor_var& spIEditorOnCatDrw,
                                      CATListValQKTBomPsnNodeGroup* pBomPsnNodeGroups,
                                      CATListPtrQKTSynchronizePartState* pSynchronizePartStateList) {
  QKTDebugUtil debug("GetBomPsnNodeGroupInformation (CATDrawing)", 0);
  QKT_CHECK_VAR(spIEditorOnCatDrw);
  QKT_ASSERT(pBomPsnNodeGroups != NULL);
  QKT_ASSERT(pSynchronizePartStateList != NULL);
  QKTBomPsnNodeGroup Group(spIEditorOnCatDrw);
  // A drawing has no subtree to walk. Its group is appended without a search for an equal one, so
  // a second call with the same drawing adds a second group.
  pBomPsnNodeGroups->Append(Group);
  QKTSynchronizePartState* pState = new QKTSynchronizePartState();
  const HRESULT hr = Group.GetSynchronizePartState(pState);
  // The state is not in the list yet, so it is freed here before the error is returned.
  if (FAILED(hr)) {
    delete pState;
    QKT_CHECK_HR(hr, "QKTBomPsnNodeGroup::GetSynchronizePartState");
  }
  pSynchronizePartStateList->Append(pState);
  QKT_RETURN_OK;
}
