// The tree synchronization: one rep node of the PDM structure and the CATIA product that stands
// for it brought into step, then every matched pair of children the same way, depth first.
// Children are paired by CATIA instance name; PDM children that CATIA lacks are attached from
// the exchange map and CATIA children that the PDM does not know are marked, hidden and
// deactivated as the user's options say.
#include <memory>
#include <string>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "CATError.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTBaseConstants.h"
#include "QKTBomType.h"
#include "QKTDebugUtil.h"
#include "QKTDocIdentity.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTInfoUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnNode.h"
#include "QKTIRepNode.h"
#include "QKTLoadManager.h"
#include "QKTArchiveUtil.h"
#include "QKTMessageUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTRepTreeUtil.h"
#include "QKTSyncUtilScope.h"
#include "QKTFileUtil.h"
#include "QKTSyncUtil.h"
#include "QKTStringUtil.h"
#include "QKTSyncUtilFailure.h"
#include "QKTTraceUtil.h"
#include "QKTWarning.h"

namespace {

bool SameObject(const CATBaseUnknown_var& a, const CATBaseUnknown_var& b) {
  return !!a && a == b;
}

// Whether the child's document is another part's than the item's: another file that carries
// another number. A document of the item's file or of its number is the item's, whatever the
// load then brings into step.
bool ShowsAnotherPart(const CATIProduct_var& spIProductOnChild, const CATUnicodeString& usPartNumber,
                      const CATUnicodeString& usItemsFileName) {
  if (!spIProductOnChild) return false;
  const CATUnicodeString usChildsNumber = spIProductOnChild->GetPartNumber();
  if (usChildsNumber == "" || usChildsNumber == usPartNumber) return false;
  QKTIPsnNode_var spIPsnNodeOnChild(spIProductOnChild);
  CATUnicodeString usType, usReferenceFile, usFileName;
  if (!spIPsnNodeOnChild || FAILED(spIPsnNodeOnChild->GetPsnNodeType(&usType, &usReferenceFile)) ||
      usReferenceFile == "" || FAILED(QKTFileUtil::GetFileNameFromPathString(usReferenceFile, &usFileName))) {
    CATError::CATCleanLastError();  // a child of no file of its own: the name's word stands
    return false;
  }
  const QKTDocIdentity::Of Child{usFileName, usChildsNumber, ""}, Item{usItemsFileName, usPartNumber, ""};
  return QKTDocIdentity::Compare(Child, Item) == QKTDocIdentity::Tie::kUnrelated;
}

// Whether the instance paired with the line by its name shows another part's document than the
// line's part (as the instances of a duplicate do until the assembly's update sends them): the
// line stays the instance's, but the document is not the line's part's and is left as it is.
bool InstanceShowsAnotherPart(const CATBaseUnknown_var& spRelNode, const CATIProduct_var& spIProductOnChild,
                              const CATUnicodeString& usFilePrefix) {
  CATUnicodeString usPartNumber, usFileName;
  QKTIRepNode_var spIRepNodeOnRel(spRelNode);
  if (!spIRepNodeOnRel || FAILED(QKTRepTreeUtil::GetPartNumberAndFileName(spIRepNodeOnRel, &usPartNumber, &usFileName)) ||
      usPartNumber == "") {
    CATError::CATCleanLastError();  // a line whose part cannot be read: the name's word stands
    return false;
  }
  return ShowsAnotherPart(spIProductOnChild, usFilePrefix + usPartNumber,
                          usFileName == "" ? usFileName : usFilePrefix + usFileName);
}

// The candidates of one comparison: the relation rep nodes of the PDM object's direct
// sub-structure, in their order, with an index from instance name to candidate positions.
// Each relation's instance names (the whole list of a multi-quantity relation) are read once,
// and the multi-quantity answer once, so that pairing N children costs N look-ups.
class Candidates {
 public:
  explicit Candidates(const CATListValCATBaseUnknown_var& iRelNodes) : m_RelNodes(iRelNodes) {
    const int n = iRelNodes.Size();
    m_Removed.assign(n + 1, 0);
    m_Multi.assign(n + 1, -1);
  }
  // Reads the names of every candidate. A candidate without rep node or PDM node stops every
  // later pairing with that failure; a candidate whose names cannot be read fits no child.
  void Index() {
    for (int i = 1; i <= m_RelNodes.Size(); ++i) {
      QKTIRepNode_var spIRepNode(m_RelNodes[i]);
      if (!spIRepNode) {
        m_hrBroken = QKTReturnNoInterface("spIRepNodeOnCandidate", __LINE__, __FILE__);
        return;
      }
      QKTIPdmNode_var spIPdmNode;
      const HRESULT hr = spIRepNode->GetPdmNode(&spIPdmNode, 1, NULL);
      if (FAILED(hr)) {
        m_hrBroken = QKTReturnFailedCall(hr, "spIRepNodeOnCandidate->GetPdmNode", __LINE__, __FILE__);
        return;
      }
      // A relation made in the PDM (a paste) names no instance yet: it is paired by part number
      // below, with a child that no named relation takes.
      unsigned char bNamed = 1;
      if (SUCCEEDED(QKTInfoUtil::CatiaInstanceNameFromPdmIsDefined(spIPdmNode, &bNamed)) && !bNamed) {
        m_Nameless.push_back(i);
        continue;
      }
      CATError::CATCleanLastError();  // a relation whose name cannot be read is read below
      CATListValCATUnicodeString Names;
      if (FAILED(QKTInfoUtil::GetCatiaInstanceNameListFromPdm(spIPdmNode, &Names))) {
        QKT_TRACE("QKTSyncUtil::FindFittingQktNodes -> QKTInfoUtil::CatiaInstanceNameIsUsedInRelation failed -> continuing !");
        continue;
      }
      for (int j = 1; j <= Names.Size(); ++j) {
        std::vector<int>& positions = m_ByName[Names[j].StdString()];
        if (positions.empty() || positions.back() != i) positions.push_back(i);
      }
    }
  }
  // The positions of the candidates still in the list that carry the name, in candidate order.
  void Fitting(const CATUnicodeString& usName, std::vector<int>* pPositions) const {
    pPositions->clear();
    QKT_CHECK_HR_THROW(m_hrBroken, "QKTSyncUtil::FindFittingQktNodes");
    auto it = m_ByName.find(usName.StdString());
    if (it == m_ByName.end()) return;
    for (int i : it->second)
      if (!m_Removed[i]) pPositions->push_back(i);
  }
  // The relations without instance name, in candidate order.
  const std::vector<int>& Nameless() const { return m_Nameless; }
  bool Removed(int i) const { return m_Removed[i] != 0; }
  const CATBaseUnknown_var& Node(int i) const { return m_RelNodes[i]; }
  // Whether the relation at i stands for several instances; asked of the rep node once.
  HRESULT IsMulti(int i, unsigned char* pbMulti) {
    if (m_Multi[i] < 0) {
      QKTIRepNode_var spIRepNode(m_RelNodes[i]);
      QKT_CHECK_VAR(spIRepNode);
      unsigned char bRel = 0, bMulti = 0;
      QKT_CHECK_HR(spIRepNode->RepresentsPdmRelNode(&bRel, &bMulti), "spIRepNode->RepresentsPdmRelNode");
      m_Multi[i] = bMulti ? 1 : 0;
    }
    *pbMulti = static_cast<unsigned char>(m_Multi[i]);
    return S_OK;
  }
  void Remove(int i) { m_Removed[i] = 1; }
  // The candidates still in the list, in their order.
  void AppendRemaining(CATListValCATBaseUnknown_var* pList) const {
    for (int i = 1; i <= m_RelNodes.Size(); ++i)
      if (!m_Removed[i]) pList->Append(m_RelNodes[i]);
  }
  int Position(const CATBaseUnknown_var& spNode, const std::vector<int>& Among) const {
    for (int i : Among)
      if (SameObject(m_RelNodes[i], spNode)) return i;
    return 0;
  }

 private:
  const CATListValCATBaseUnknown_var& m_RelNodes;
  std::unordered_map<std::string, std::vector<int>> m_ByName;
  std::vector<int> m_Nameless;
  std::vector<char> m_Removed;
  std::vector<int> m_Multi;
  HRESULT m_hrBroken = S_OK;
};

// Of several relations that carry the child's instance name, the one whose object has the
// latest CATIA revision; when no object has a revision at all, the first of them.
int ChooseLatest(const Candidates& Cands, const std::vector<int>& Positions) {
  CATListValCATBaseUnknown_var Objects;
  for (int i : Positions) {
    QKTIRepNode_var spIRepNodeOnRel(Cands.Node(i));
    QKT_CHECK_VAR_THROW(spIRepNodeOnRel);
    CATListValCATBaseUnknown_var DirectChildren;
    QKT_CHECK_HR_THROW(spIRepNodeOnRel->GetDirectChildren(&DirectChildren), "spIRepNodeOnRel->GetDirectChildren");
    QKT_ASSERT_THROW(DirectChildren.Size() == 1);
    Objects.Append(DirectChildren[1]);
  }
  QKTIRepNode_var spIRepNodeOnLatest;
  const HRESULT hr = QKTRepTreeUtil::FilterForLatestVersion(Objects, &spIRepNodeOnLatest);
  if (FAILED(hr)) {
    // Every revision readable and empty: the first candidate, as with equal revisions.
    bool bAllEmpty = true;
    for (int j = 1; j <= Objects.Size() && bAllEmpty; ++j) {
      QKTIRepNode_var spIRepNodeOnObject(Objects[j]);
      QKTIPdmNode_var spIPdmNode;
      CATUnicodeString usRevision;
      bAllEmpty = !!spIRepNodeOnObject && SUCCEEDED(spIRepNodeOnObject->GetPdmNode(&spIPdmNode, 0, NULL)) &&
                  SUCCEEDED(QKTInfoUtil::GetCatiaRevisionFromPdm(spIPdmNode, &usRevision)) && usRevision == "";
    }
    if (bAllEmpty) return Positions.front();
    QKT_CHECK_HR_THROW(hr, "QKTRepTreeUtil::FilterForLatestVersion");
  }
  QKT_CHECK_VAR_THROW(spIRepNodeOnLatest);
  QKTIRepNode_var spIRepNodeOnParent;
  QKT_CHECK_HR_THROW(spIRepNodeOnLatest->GetParent(&spIRepNodeOnParent), "spIRepNodeOnLatest->GetParent");
  const int iPosition = Cands.Position(spIRepNodeOnParent, Positions);
  QKT_ASSERT_THROW(iPosition > 0);
  return iPosition;
}

// Whether the child's document is the item's: the one identity decision on the child's file and
// part number against the item's. An item that holds no file yet is known by its number alone;
// a child whose document is another file carrying the number (a save-as copy) is not the item's.
bool IsDocumentOfItem(const CATIProduct_var& spIProductOnChild, const CATUnicodeString& usPartNumber,
                      const CATUnicodeString& usItemsFileName) {
  if (spIProductOnChild->GetPartNumber() != usPartNumber) return false;
  if (usItemsFileName == "") return true;
  QKTIPsnNode_var spIPsnNodeOnChild(spIProductOnChild);
  CATUnicodeString usType, usReferenceFile, usFileName;
  if (!spIPsnNodeOnChild || FAILED(spIPsnNodeOnChild->GetPsnNodeType(&usType, &usReferenceFile)) ||
      usReferenceFile == "" || FAILED(QKTFileUtil::GetFileNameFromPathString(usReferenceFile, &usFileName))) {
    CATError::CATCleanLastError();  // a child of no file of its own: its number says it
    return true;
  }
  const QKTDocIdentity::Of Child{usFileName, usPartNumber, ""}, Item{usItemsFileName, usPartNumber, ""};
  return QKTDocIdentity::Compare(Child, Item) == QKTDocIdentity::Tie::kOne;
}

CATUnicodeString InstanceName(const CATIProduct_var& spIProduct) {
  CATUnicodeString usName;
  if (!!spIProduct) (void)spIProduct->GetPrdInstanceName(usName);  // an empty name says enough
  return usName;
}

// A document that the load keeps with unsaved changes may hold an instance the user added under
// the name the host gave it, which an instance another session added to the PDM's line since
// bears as well. Names are an instance's only tie to its line: paired by name, the user's
// instance would be taken for the other one, the other would never come into the model, and the
// next update would put the user's placement in its stead. So the user's instance (one that the
// record of the parent's children, as the last load or update left it, does not list) takes the
// next free name of its part, the user is told, and the PDM's instance comes in under its own.
HRESULT RenameOwnInstancesNamedLikeThePdms(const CATIProduct_var& ispIProductOnPsnNode,
                                           const CATListValCATBaseUnknown_var& iChildren,
                                           const CATListValCATBaseUnknown_var& iCandidateNodes) {
  QKTDebugUtil debug("QKTSyncUtil::RenameOwnInstancesNamedLikeThePdms", 0);
  const CATIProduct_var spIProductOnReference = ispIProductOnPsnNode->GetReferenceProduct();
  if (!spIProductOnReference) QKT_RETURN_OK;
  unsigned char bKeptByLoad = 0;
  QKT_CHECK_HR(QKTSyncUtil::HoldsRememberedUnsavedChanges(spIProductOnReference, 0, &bKeptByLoad),
               "QKTSyncUtil::HoldsRememberedUnsavedChanges");
  if (!bKeptByLoad) QKT_RETURN_OK;
  const CATUnicodeString usParent = ispIProductOnPsnNode->GetPartNumber();
  // Nothing recorded when the load began: nothing tells the user's instances from the PDM's.
  if (usParent == "" || QKTSyncUtil::ChildRecordedWhenLoadBegan(usParent, "") < 0) QKT_RETURN_OK;
  // The names the PDM's lines list now, and every name taken below the parent.
  std::unordered_set<std::string> Listed, Taken;
  for (int i = 1; i <= iCandidateNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNode(iCandidateNodes[i]);
    QKTIPdmNode_var spIPdmNode;
    unsigned char bNamed = 0;
    CATListValCATUnicodeString Names;
    if (!spIRepNode || FAILED(spIRepNode->GetPdmNode(&spIPdmNode, 1, NULL)) || !spIPdmNode ||
        FAILED(QKTInfoUtil::CatiaInstanceNameFromPdmIsDefined(spIPdmNode, &bNamed)) || !bNamed ||
        FAILED(QKTInfoUtil::GetCatiaInstanceNameListFromPdm(spIPdmNode, &Names))) {
      CATError::CATCleanLastError();  // a line without names: no instance is taken for it by name
      continue;
    }
    for (int n = 1; n <= Names.Size(); ++n) Listed.insert(Names[n].StdString());
  }
  if (Listed.empty()) QKT_RETURN_OK;
  Taken = Listed;
  std::unique_ptr<CATListValCATBaseUnknown_var> pAll(spIProductOnReference->GetChildren());
  for (int i = 1; pAll && i <= pAll->Size(); ++i)
    Taken.insert(InstanceName(CATIProduct_var((*pAll)[i])).StdString());
  for (int i = 1; i <= iChildren.Size(); ++i) {
    CATIProduct_var spIProductOnChild(iChildren[i]);
    const CATUnicodeString usName = InstanceName(spIProductOnChild);
    if (usName == "" || !Listed.count(usName.StdString()) || QKTSyncUtil::ChildRecordedWhenLoadBegan(usParent, usName) != 0)
      continue;
    const CATUnicodeString usStem = spIProductOnChild->GetPartNumber() + ".";
    CATUnicodeString usFree;
    for (int n = 1; usFree == ""; ++n)
      if (!Taken.count((usStem + QKTStringUtil::IntText(n)).StdString())) usFree = usStem + QKTStringUtil::IntText(n);
    QKT_CHECK_HR(QKTPsnTreeUtil::SetInstanceName(usFree, &spIProductOnChild), "QKTPsnTreeUtil::SetInstanceName");
    Taken.insert(usFree.StdString());
    QKT_TRACE("QKTSyncUtil::RenameOwnInstancesNamedLikeThePdms -> [" + usParent + "/" + usName + "] is now [" + usFree + "]");
    QKTWarning* pTold = new (std::nothrow) QKTWarning("QKTSyncUtil.OwnInstanceRenamed_2402", "QKTUserMessages");
    QKT_ASSERT(pTold != NULL);
    pTold->SetNLSParameters(std::vector<CATUnicodeString>{usName, usParent, usFree});
    QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pTold),
                 "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
  }
  QKT_RETURN_OK;
}

}  // namespace

HRESULT QKTSyncUtil::SynchronizeTrees(QKTIRepNode_var* pspIRepNodeOnQktNode, CATIProduct_var* pspIProductOnPsnNode,
                                      unsigned char* pbResetBrokenLinksCalled, const unsigned char& bLinkStartNode,
                                      const unsigned char& bSynchronizeNewQktNodes,
                                      const unsigned char& bTemporaryLoad, const CATUnicodeString& usFilePrefix) {
  QKTDebugUtil debug("QKTSyncUtil::SynchronizeTrees", 0);
  const QKTSyncUtilSynchronizationScope scope;
  // 1. Checks.
  QKT_ASSERT(pspIRepNodeOnQktNode != NULL);
  QKT_ASSERT(pspIProductOnPsnNode != NULL);
  QKT_ASSERT(*pspIRepNodeOnQktNode != NULL_var);
  QKT_ASSERT(*pspIProductOnPsnNode != NULL_var);
  QKTIRepNode_var spIRepNode(*pspIRepNodeOnQktNode);
  QKT_CHECK_VAR(spIRepNode);
  QKTIPsnNode_var spIPsnNode(*pspIProductOnPsnNode);
  QKT_CHECK_VAR(spIPsnNode);
  const unsigned char bBom = QKTPdmSessionUtil::UseBomPartStructure();

  // 2. Node type.
  if (FAILED(spIPsnNode->PrintNodeInformation()))
    QKT_TRACE("QKTSyncUtil::SynchronizeTrees -> spIPsnNode->PrintNodeInformation !");
  CATUnicodeString usPsnNodeType;
  HRESULT hr = spIPsnNode->GetPsnNodeType(&usPsnNodeType, NULL);

  // 3. Broken link.
  if (!bTemporaryLoad) {
    if (FAILED(hr) || usPsnNodeType == usBROKENLINK) {
      // The repair works with the part rep node, the one its file names are read from.
      QKTIRepNode_var spIRepNodeOnPart;
      if (FAILED(GetPartQktNode(spIRepNode, &spIRepNodeOnPart))) spIRepNodeOnPart = spIRepNode;
      hr = RepairBrokenLink(spIRepNodeOnPart, pspIProductOnPsnNode, &usPsnNodeType, pbResetBrokenLinksCalled);
      // After a replacement the replacing product is the node from here on.
      spIPsnNode = *pspIProductOnPsnNode;
      QKT_CHECK_VAR(spIPsnNode);
    }
    if (FAILED(hr) || usPsnNodeType == usBROKENLINK) {
      QKTIRepNode_var spIRepNodeOnFile;
      if (bBom) {
        QKTIRepNode_var spIRepNodeOnPart;
        unsigned char bExists = 0;
        if (SUCCEEDED(GetPartQktNode(spIRepNode, &spIRepNodeOnPart)) &&
            SUCCEEDED(QKTRepTreeUtil::RelatedMainCatiaFileNodeExists(spIRepNodeOnPart, &bExists, &spIRepNodeOnFile)) &&
            !bExists)
          spIRepNodeOnFile = NULL_var;
      } else {
        spIRepNodeOnFile = spIRepNode;
      }
      CATUnicodeString usFileName;
      // A file the load could not bring is reported by the load, not announced as refreshed.
      if (!!spIRepNodeOnFile && SUCCEEDED(QKTFileUtil::GetFileName(spIRepNodeOnFile, &usFileName)) && usFileName != "" &&
          !IsFileNotLoaded(usFileName))
        QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(QKTMessageUtil::RefreshPsnNode(*pspIProductOnPsnNode, usFileName)),
                     "QKTGlobVarsUtil::AddMessageToInfoListDialog");
      CATUnicodeString usParentPartNumber, usInstanceName;
      // Only the trace line below needs them: a root product has none.
      (void)QKTPsnTreeUtil::GetInstanceAttributes(*pspIProductOnPsnNode, &usParentPartNumber, &usInstanceName);
      QKT_TRACE("QKTSyncUtil::SynchronizeTrees -> PSN node type: [" + usPsnNodeType +
                "], stopping processing for PSN node [" + usParentPartNumber + "]/[" + usInstanceName + "]");
      QKT_RETURN_OK;
    }
  }

  // 4. Relation to object.
  unsigned char bRepresentsPdmObjNode = 0;
  QKT_CHECK_HR(spIRepNode->RepresentsPdmObjNode(&bRepresentsPdmObjNode), "spIRepNode->RepresentsPdmObjNode");
  if (!bRepresentsPdmObjNode) {
    CATListValCATBaseUnknown_var DirectRepChildren;
    QKT_CHECK_HR(spIRepNode->GetDirectChildren(&DirectRepChildren), "spIRepNode->GetDirectChildren");
    QKT_ASSERT(DirectRepChildren.Size() == 1);
    spIRepNode = DirectRepChildren[1];
    QKT_CHECK_VAR(spIRepNode);
  }

  // 5. Part number of the start node.
  if (bLinkStartNode) {
    QKTIPdmNode_var spIPdmNode;
    QKT_CHECK_HR(spIRepNode->GetPdmNode(&spIPdmNode, 1, NULL), "spIRepNode->GetPdmNode");
    unsigned char bDefined = 0;
    QKT_CHECK_HR(QKTInfoUtil::QktInfoAttributeIsDefined(spIPdmNode, "CatiaPartNumber", &bDefined, 0),
                 "QKTInfoUtil::QktInfoAttributeIsDefined");
    if (bDefined) {
      CATIProduct_var spIProductOnReference;
      QKT_CHECK_HR(QKTPsnTreeUtil::GetReferencePsnNode(*pspIProductOnPsnNode, &spIProductOnReference, 0, 0),
                   "QKTPsnTreeUtil::GetReferencePsnNode");
      QKT_CHECK_VAR(spIProductOnReference);
      const CATUnicodeString usCatiaPartNumber = spIProductOnReference->GetPartNumber();
      CATUnicodeString usPdmPartNumber;
      QKT_CHECK_HR(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNode, &usPdmPartNumber, 0, 1),
                   "QKTInfoUtil::GetCatiaPartNumberFromPdm");
      if (bTemporaryLoad) usPdmPartNumber = usFilePrefix + usPdmPartNumber;
      if (usCatiaPartNumber != usPdmPartNumber) {
        QKT_TRACE("QKTSyncUtil::SynchronizeTrees -> changing PSN node part number from \"" + usCatiaPartNumber +
                  "\" to \"" + usPdmPartNumber + "\"");
        // The host refuses nothing here that the walk could act on.
        (void)spIProductOnReference->SetPartNumber(usPdmPartNumber);
        QKT_CHECK_HR(QKTPsnTreeUtil::SetDirtyFlagToReferenceDocument(1, &spIProductOnReference, 0),
                     "QKTPsnTreeUtil::SetDirtyFlagToReferenceDocument");
      }
    }
  }

  // 6. Auxiliary CATIA files of a CATProduct.
  if (bBom && usPsnNodeType == usCATPRODUCT) {
    QKTIRepNode_var spIRepNodeOnStructure(spIRepNode);
    QKT_CHECK_HR(SynchronizeAuxiliaryNodes(bTemporaryLoad, usFilePrefix, &spIRepNodeOnStructure, pspIProductOnPsnNode,
                                           pbResetBrokenLinksCalled),
                 "QKTSyncUtil::SynchronizeAuxiliaryNodes");
  }

  // 7. Link of the start node.
  if (bLinkStartNode) {
    QKTIRepNode_var spIRepNodeToLink(spIRepNode);
    hr = LinkQktAndPsnNodes(bTemporaryLoad, &spIRepNodeToLink, pspIProductOnPsnNode);
    if (FAILED(hr)) {
      QKT_TRACE("QKTSyncUtil::SynchronizeTrees -> LinkQktAndPsnNodes !");
      QKT_TRACE("-> usNlsMsg:[" + QKTSyncUtilFailureMessage(hr, "QKTSyncUtil::LinkQktAndPsnNodes") + "]");
    }
  }

  // 8. Compare the direct children.
  CATListValCATBaseUnknown_var FittingQktRelNodes, FittingPsnNodes, SurplusQktRelNodes, SurplusPsnNodes;
  QKT_CHECK_HR(CompareDirectProdStrucChildren(spIRepNode, *pspIProductOnPsnNode, &FittingQktRelNodes, &FittingPsnNodes,
                                              &SurplusQktRelNodes, &SurplusPsnNodes),
               "QKTSyncUtil::CompareDirectProdStrucChildren");
  if (QKTDebugUtil::GetDebugStatus()) {
    QKT_TRACE("QKTSyncUtil::SynchronizeTrees -> Result of CompareDirectProdStrucChildren (" +
              QKTTraceUtil::GetNodeString(spIRepNode, 0) + "):");
    QKTTraceUtil::PrintNodeStrings(FittingQktRelNodes, "FittingQktRelNodes:");
    QKTTraceUtil::PrintNodeStrings(FittingPsnNodes, "FittingPsnNodes:");
    QKTTraceUtil::PrintNodeStrings(SurplusQktRelNodes, "SurplusQktRelNodes:");
    QKTTraceUtil::PrintNodeStrings(SurplusPsnNodes, "SurplusPsnNodes:");
  }

  // 9. Link the pairs. An instance that shows another part's document than its line's keeps the
  // line, and its document is left alone: neither linked to the line's part nor given its number.
  {
    CATListValCATBaseUnknown_var ShowingItsPart, ShowingItsPartProducts;
    for (int i = 1; i <= FittingQktRelNodes.Size(); ++i) {
      const CATIProduct_var spIProductOnChild(FittingPsnNodes[i]);
      if (!InstanceShowsAnotherPart(FittingQktRelNodes[i], spIProductOnChild, bTemporaryLoad ? usFilePrefix : "")) {
        ShowingItsPart.Append(FittingQktRelNodes[i]);
        ShowingItsPartProducts.Append(FittingPsnNodes[i]);
        continue;
      }
      QKTIRepNode_var spIRepNodeOnRel(FittingQktRelNodes[i]);
      QKTIPdmNode_var spIPdmNodeOnRel;
      QKT_CHECK_VAR(spIRepNodeOnRel);
      QKT_CHECK_HR(spIRepNodeOnRel->GetPdmNode(&spIPdmNodeOnRel, 1, NULL), "spIRepNodeOnRel->GetPdmNode");
      QKT_TRACE("QKTSyncUtil::SynchronizeTrees -> [" + InstanceName(spIProductOnChild) +
                "] shows another part than its line: its document is left as it is");
      if (FAILED(g_QKTLoadManager.AddStructurePdmRelation(QKTIPdmRelNode_var(spIPdmNodeOnRel), spIProductOnChild)))
        QKT_TRACE("QKTSyncUtil::SynchronizeTrees -> g_QKTLoadManager.AddStructurePdmRelation !");
    }
    FittingQktRelNodes = ShowingItsPart;
    FittingPsnNodes = ShowingItsPartProducts;
  }
  QKT_CHECK_HR(LinkCorrespondingProdStrucNodes(FittingQktRelNodes, FittingPsnNodes, bTemporaryLoad),
               "QKTSyncUtil::LinkCorrespondingProdStrucNodes");

  // 10. Surplus, only under the contexts of a structure load and of a new node.
  CATUnicodeString usSynchronizeContext;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetSynchronizeContext(&usSynchronizeContext), "QKTGlobVarsUtil::GetSynchronizeContext");
  if (usSynchronizeContext == usLOAD_STRUCTURE || usSynchronizeContext == usNEW_QKT_NODE ||
      usSynchronizeContext == usOPEN_SELECTED_BNDBOX) {
    QKTIRepNode_var spIRepNodeOnParent(spIRepNode);
    QKT_CHECK_HR(ProcessSurplusMainPsnNodes(&spIRepNodeOnParent, pspIProductOnPsnNode, &SurplusPsnNodes),
                 "QKTSyncUtil::ProcessSurplusMainPsnNodes");
    QKT_CHECK_HR(ProcessSurplusProdStrucQktNodes(&spIRepNodeOnParent, pspIProductOnPsnNode, &SurplusQktRelNodes,
                                                 bSynchronizeNewQktNodes, pbResetBrokenLinksCalled, bTemporaryLoad,
                                                 usFilePrefix),
                 "QKTSyncUtil::ProcessSurplusProdStrucQktNodes");
  }

  // 11. Walk the pairs.
  const int iNbFitting = FittingQktRelNodes.Size();
  for (int i = 1; i <= iNbFitting; ++i) {
    QKTIRepNode_var spIRepNodeOnRel(FittingQktRelNodes[i]);
    QKT_CHECK_VAR(spIRepNodeOnRel);
    CATListValCATBaseUnknown_var RightQktRepNodes;
    QKT_CHECK_HR(spIRepNodeOnRel->GetDirectChildren(&RightQktRepNodes), "spIRepNodeOnRel->GetDirectChildren");
    QKT_ASSERT(RightQktRepNodes.Size() == 1);
    QKTIRepNode_var spIRepNodeOnChild(RightQktRepNodes[1]);
    QKT_CHECK_VAR(spIRepNodeOnChild);
    CATIProduct_var spIProductOnChild(FittingPsnNodes[i]);
    QKT_CHECK_VAR(spIProductOnChild);
    QKT_CHECK_HR(SynchronizeTrees(&spIRepNodeOnChild, &spIProductOnChild, pbResetBrokenLinksCalled, 0,
                                  bSynchronizeNewQktNodes, bTemporaryLoad, usFilePrefix),
                 "QKTSyncUtil::SynchronizeTrees");
  }

  // 12. The non-BOM children as they are now.
  if (bBom)
    QKT_CHECK_HR(QKTPsnTreeUtil::SetCurrentNonBomRefChildPartNumbers(*pspIProductOnPsnNode),
                 "QKTPsnTreeUtil::SetCurrentNonBomRefChildPartNumbers");

  // 13. Broken children are left out of the update of the PDM.
  CATListValCATBaseUnknown_var DirectChildren;
  QKT_CHECK_HR_TRACE(spIPsnNode->GetDirectChildren(&DirectChildren, 1, 1, QKT_BOM_TYPE_ALL, 0),
                     "spIPsnNode->GetDirectChildren");
  for (int i = 1; i <= DirectChildren.Size(); ++i) {
    CATIProduct_var spIProductOnChild(DirectChildren[i]);
    QKT_CHECK_VAR(spIProductOnChild);
    QKTIPsnNode_var spIPsnNodeOnChild(DirectChildren[i]);
    QKT_CHECK_VAR(spIPsnNodeOnChild);
    CATUnicodeString usChildType;
    if (FAILED(spIPsnNodeOnChild->GetPsnNodeType(&usChildType, NULL)) || usChildType == usBROKENLINK)
      QKT_CHECK_HR(g_QKTLoadManager.SetIgnoreAtUpdateInst(spIProductOnChild, 1), "g_QKTLoadManager.SetIgnoreAtUpdateInst");
  }
  QKT_RETURN_OK;
}

HRESULT QKTSyncUtil::CompareDirectProdStrucChildren(const QKTIRepNode_var& spIRepNodeOnQktNode,
                                                    const CATIProduct_var& spIProductOnPsnNode,
                                                    CATListValCATBaseUnknown_var* pFittingQktRelNodes,
                                                    CATListValCATBaseUnknown_var* pFittingPsnNodes,
                                                    CATListValCATBaseUnknown_var* pSurplusQktRelNodes,
                                                    CATListValCATBaseUnknown_var* pSurplusPsnNodes) {
  QKTDebugUtil debug("QKTSyncUtil::CompareDirectProdStrucChildren", 0);
  QKT_ASSERT(pFittingQktRelNodes != NULL);
  QKT_ASSERT(pFittingPsnNodes != NULL);
  QKT_ASSERT(pSurplusQktRelNodes != NULL);
  QKT_ASSERT(pSurplusPsnNodes != NULL);
  pFittingQktRelNodes->RemoveAll();
  pFittingPsnNodes->RemoveAll();
  pSurplusQktRelNodes->RemoveAll();
  pSurplusPsnNodes->RemoveAll();
  QKT_CHECK_VAR(spIRepNodeOnQktNode);

  unsigned char bRepresentsPdmObjNode = 0;
  QKT_CHECK_HR(spIRepNodeOnQktNode->RepresentsPdmObjNode(&bRepresentsPdmObjNode),
               "spIRepNodeOnQktNode->RepresentsPdmObjNode");
  QKT_ASSERT(bRepresentsPdmObjNode);

  CATListValCATBaseUnknown_var CandidateNodes, ChildObjectNodes;
  QKT_CHECK_HR(QKTRepTreeUtil::GetAllDirectSubStructureNodes(spIRepNodeOnQktNode, &CandidateNodes, &ChildObjectNodes),
               "QKTRepTreeUtil::GetAllDirectSubStructureNodes");

  const unsigned char bBom = QKTPdmSessionUtil::UseBomPartStructure();
  if (!bBom) {
    // Archive pass: every archive among the child objects is recorded as an archive root.
    for (int i = 1; i <= ChildObjectNodes.Size(); ++i) {
      QKTIRepNode_var spIRepNodeOnObject(ChildObjectNodes[i]);
      QKT_CHECK_VAR(spIRepNodeOnObject);
      QKTIPdmNode_var spIPdmNode;
      QKT_CHECK_HR(spIRepNodeOnObject->GetPdmNode(&spIPdmNode, 1, NULL), "spIRepNodeOnObject->GetPdmNode");
      unsigned char bArchive = 0;
      QKT_CHECK_HR(QKTArchiveUtil::IsArchiveNode(spIPdmNode, &bArchive), "QKTArchiveUtil::IsArchiveNode");
      const CATUnicodeString usNodeText = QKTTraceUtil::GetNodeString(spIRepNodeOnObject, 0);
      QKT_TRACE("QKTSyncUtil::CompareDirectProdStrucChildren -> " + usNodeText +
                (bArchive ? " is an archive node." : " is not an archive node."));
      if (!bArchive) continue;
      CATUnicodeString usRootFileName, usFileName, usPartNumber;
      QKT_CHECK_HR(QKTArchiveUtil::GetRootFileName(spIPdmNode, &usRootFileName), "QKTArchiveUtil::GetRootFileName");
      QKT_CHECK_HR(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNode, &usFileName), "QKTInfoUtil::GetCatiaFileNameFromPdm");
      QKT_CHECK_HR(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNode, &usPartNumber, 0, 1),
                   "QKTInfoUtil::GetCatiaPartNumberFromPdm");
      QKT_CHECK_HR(g_QKTLoadManager.SetCatiaFileIsDvzArchiveRoot(usPartNumber, 1, usFileName),
                   "g_QKTLoadManager.SetCatiaFileIsDvzArchiveRoot");
      QKT_TRACE("QKTSyncUtil::CompareDirectProdStrucChildren -> [" + usRootFileName + "] -> [" + usFileName + "]");
    }
  }

  QKTIPsnNode_var spIPsnNodeOnMainPsnNode(spIProductOnPsnNode);
  QKT_CHECK_VAR(spIPsnNodeOnMainPsnNode);
  CATListValCATBaseUnknown_var Children;
  QKT_CHECK_HR(spIPsnNodeOnMainPsnNode->GetDirectChildren(&Children, 1, 1, QKT_BOM_TYPE_ALL, 0),
               "spIPsnNodeOnMainPsnNode->GetDirectChildren");
  if (Children.Size() == 0) {
    pSurplusQktRelNodes->Append(CandidateNodes);
    QKT_RETURN_OK;
  }

  QKT_CHECK_HR(RenameOwnInstancesNamedLikeThePdms(spIProductOnPsnNode, Children, CandidateNodes),
               "RenameOwnInstancesNamedLikeThePdms");
  Candidates Cands(CandidateNodes);
  Cands.Index();
  std::vector<int> Positions;
  for (int iChild = 1; iChild <= Children.Size(); ++iChild) {
    CATTry {
      CATIProduct_var spIProductOnPsnChildNode(Children[iChild]);
      QKT_CHECK_VAR_THROW(spIProductOnPsnChildNode);
      QKTIPsnNode_var spIPsnNodeOnChild(Children[iChild]);
      QKT_CHECK_VAR_THROW(spIPsnNodeOnChild);
      bool bSkip = false;
      if (bBom) {
        QKTBomType BomType = QKT_BOM_TYPE_INVALID;
        bSkip = FAILED(spIPsnNodeOnChild->GetPdmBomInfo(&BomType)) || BomType == QKT_BOM_TYPE_NONBOM;
      }
      CATUnicodeString usChildType;
      if (!bSkip && FAILED(spIPsnNodeOnChild->GetPsnNodeType(&usChildType, NULL))) {
        QKT_TRACE("QKTSyncUtil::CompareDirectProdStrucChildren -> child instance [" +
                  InstanceName(spIProductOnPsnChildNode) + "] could not be processed");
        bSkip = true;
      }
      if (!bSkip) {
        const CATUnicodeString usPsnInstanceName = InstanceName(spIProductOnPsnChildNode);
        QKT_ASSERT_THROW(usPsnInstanceName != "");
        Cands.Fitting(usPsnInstanceName, &Positions);
        if (Positions.empty()) {
          pSurplusPsnNodes->Append(Children[iChild]);
        } else {
          const int iPosition = Positions.size() == 1 ? Positions.front() : ChooseLatest(Cands, Positions);
          pFittingPsnNodes->Append(Children[iChild]);
          pFittingQktRelNodes->Append(Cands.Node(iPosition));
          unsigned char bMulti = 0;
          QKT_CHECK_HR_THROW(Cands.IsMulti(iPosition, &bMulti), "spIRepNode->RepresentsPdmRelNode");
          if (!bMulti) Cands.Remove(iPosition);
        }
      }
    }
    CATCatch(CATError, pError) {
      // The child goes into no list; its relation stays a candidate.
      QKT_TRACE("QKTSyncUtil::CompareDirectProdStrucChildren -> could not process child node:");
      if (pError) QKT_TRACE(pError->GetNLSMessage());
    }
    CATEndTry;
  }
  // A relation without instance name takes a child of its part that no named relation took: the
  // instance an earlier load made for it, kept in the session or sent with the product, is found
  // again instead of a second one being attached. The child's document must be the item's.
  for (int iPosition : Cands.Nameless()) {
    if (Cands.Removed(iPosition) || pSurplusPsnNodes->Size() == 0) continue;
    QKTIRepNode_var spIRepNodeOnRel(Cands.Node(iPosition));
    CATUnicodeString usPartNumber, usFileName;
    if (!spIRepNodeOnRel ||
        FAILED(QKTRepTreeUtil::GetPartNumberAndFileName(spIRepNodeOnRel, &usPartNumber, &usFileName)) ||
        usPartNumber == "") {
      CATError::CATCleanLastError();  // no part number: the relation stays a candidate to attach
      continue;
    }
    for (int i = 1; i <= pSurplusPsnNodes->Size(); ++i) {
      CATIProduct_var spIProductOnChild((*pSurplusPsnNodes)[i]);
      if (!spIProductOnChild || !IsDocumentOfItem(spIProductOnChild, usPartNumber, usFileName)) continue;
      QKT_TRACE("QKTSyncUtil::CompareDirectProdStrucChildren -> [" + InstanceName(spIProductOnChild) +
                "] taken by a relation without instance name");
      pFittingPsnNodes->Append((*pSurplusPsnNodes)[i]);
      pFittingQktRelNodes->Append(Cands.Node(iPosition));
      pSurplusPsnNodes->RemovePosition(i);
      Cands.Remove(iPosition);
      break;
    }
  }
  QKT_ASSERT(pFittingQktRelNodes->Size() == pFittingPsnNodes->Size());
  Cands.AppendRemaining(pSurplusQktRelNodes);
  QKT_RETURN_OK;
}

HRESULT QKTSyncUtil::FindFittingQktNodes(const CATIProduct_var& spIProductOnPsnChildNode,
                                         const CATListValCATBaseUnknown_var& QktNodes,
                                         CATListValCATBaseUnknown_var* pFittingQktNodes) {
  QKTDebugUtil debug("QKTSyncUtil::FindFittingQktNodes", 0);
  QKT_ASSERT(pFittingQktNodes != NULL);
  pFittingQktNodes->RemoveAll();
  QKT_CHECK_VAR(spIProductOnPsnChildNode);
  const CATUnicodeString usPsnInstanceName = InstanceName(spIProductOnPsnChildNode);
  QKT_ASSERT(usPsnInstanceName != "");
  for (int i = 1; i <= QktNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNode(QktNodes[i]);
    QKT_CHECK_VAR(spIRepNode);
    QKTIPdmNode_var spIPdmNode;
    QKT_CHECK_HR(spIRepNode->GetPdmNode(&spIPdmNode, 1, NULL), "spIRepNode->GetPdmNode");
    unsigned char bUsed = 0;
    if (FAILED(QKTInfoUtil::CatiaInstanceNameIsUsedInRelation(spIPdmNode, usPsnInstanceName, &bUsed))) {
      QKT_TRACE("QKTSyncUtil::FindFittingQktNodes -> QKTInfoUtil::CatiaInstanceNameIsUsedInRelation failed -> continuing !");
      continue;
    }
    if (bUsed) pFittingQktNodes->Append(QktNodes[i]);
  }
  QKT_RETURN_OK;
}

HRESULT QKTSyncUtil::GetDirectChildInstanceNames(const CATIProduct_var& spIProduct,
                                                 CATListValCATUnicodeString* pDirectChildInstanceNames) {
  QKTDebugUtil debug("QKTSyncUtil::GetDirectChildInstanceNames", 0);
  QKT_CHECK_VAR(spIProduct);
  QKT_ASSERT(pDirectChildInstanceNames != NULL);
  pDirectChildInstanceNames->RemoveAll();
  QKTIPsnNode_var spIPsnNode(spIProduct);
  QKT_CHECK_VAR(spIPsnNode);
  CATListValCATBaseUnknown_var DirectChildren;
  QKT_CHECK_HR(spIPsnNode->GetDirectChildren(&DirectChildren, 0, 0, QKT_BOM_TYPE_ALL, 0), "spIPsnNode->GetDirectChildren");
  for (int i = 1; i <= DirectChildren.Size(); ++i) {
    CATIProduct_var spIProductOnDirectChild(DirectChildren[i]);
    QKT_CHECK_VAR(spIProductOnDirectChild);
    CATUnicodeString usName;
    QKT_CHECK_HR(spIProductOnDirectChild->GetPrdInstanceName(usName), "spIProductOnDirectChild->GetPrdInstanceName");
    pDirectChildInstanceNames->Append(usName);
  }
  QKT_RETURN_OK;
}
