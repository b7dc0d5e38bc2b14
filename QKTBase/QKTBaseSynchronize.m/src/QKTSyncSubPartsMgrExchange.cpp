// The sub-part exchange: the request sent, the answer merged, the children renamed and recorded,
// the product's children recorded anew.
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "CATListOfCATBaseUnknown.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmRelNode.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"
#include "QKTMessageUtil.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTSyncSubPartsMgr.h"
#include "QKTSyncSubPartsMgrWarning.h"

namespace {

// The root's direct children by their current names, kept current through the renames made
// here, so that each relation of the answer finds its children without a walk of all of them.
class ChildrenByName {
 public:
  HRESULT Read(const CATIProduct_var& spIProductOnRoot) {
    QKTIPsnNode_var spIPsnNodeOnRoot(spIProductOnRoot);
    QKT_CHECK_VAR(spIPsnNodeOnRoot);
    CATListValCATBaseUnknown_var Children;
    const unsigned char bYes = 1, bNo = 0;
    QKT_CHECK_HR(spIPsnNodeOnRoot->GetDirectChildren(&Children, bYes, bYes, QKT_BOM_TYPE_ALL, bNo),
                 "spIPsnNodeOnRoot->GetDirectChildren");
    for (int i = 1; i <= Children.Size(); ++i) {
      CATIProduct_var spIProductOnChild(Children[i]);
      QKT_CHECK_VAR(spIProductOnChild);
      CATUnicodeString usName;
      if (FAILED(spIProductOnChild->GetPrdInstanceName(usName))) {
        CATError::CATCleanLastError();  // an unreadable name is empty, unreported
        usName = "";
      }
      m_Children.push_back(spIProductOnChild);
      m_Names.push_back(usName);
      m_ByName[usName.StdString()].insert(static_cast<int>(m_Children.size()) - 1);
    }
    QKT_RETURN_OK;
  }
  const CATIProduct_var& Child(int iPosition) const { return m_Children[static_cast<size_t>(iPosition)]; }
  const CATUnicodeString& Name(int iPosition) const { return m_Names[static_cast<size_t>(iPosition)]; }
  // The positions of the children that now carry the name, in child order.
  const std::set<int>& Named(const CATUnicodeString& iusName) const {
    static const std::set<int> kNone;
    const auto found = m_ByName.find(iusName.StdString());
    return found == m_ByName.end() ? kNone : found->second;
  }
  // The position of that product among the children named so, or -1 (a holder below a child
  // that is not one of the direct children read here).
  int PositionOf(const CATIProduct_var& spIProduct, const CATUnicodeString& iusName) const {
    for (int position : Named(iusName))
      if (CATBaseUnknown_var(m_Children[static_cast<size_t>(position)]) == CATBaseUnknown_var(spIProduct))
        return position;
    return -1;
  }
  void Renamed(int iPosition, const CATUnicodeString& iusNewName) {
    auto& old = m_ByName[m_Names[static_cast<size_t>(iPosition)].StdString()];
    old.erase(iPosition);
    m_Names[static_cast<size_t>(iPosition)] = iusNewName;
    m_ByName[iusNewName.StdString()].insert(iPosition);
  }

 private:
  std::vector<CATIProduct_var> m_Children;
  std::vector<CATUnicodeString> m_Names;
  std::unordered_map<std::string, std::set<int>> m_ByName;
};

// The names one relation of the answer gives: a single relation's one previous and one new
// name, or a multi-quantity relation's lists, whose previous names are found by an index kept
// current when one of them is replaced.
struct RelationNames {
  bool bMulti = false;
  CATUnicodeString usOrig, usTarget;      // single
  CATListValCATUnicodeString Targets;     // multi, 1-based
  CATListValCATUnicodeString Indices;     // multi
  std::vector<CATUnicodeString> Origs;    // multi, 0-based
  std::unordered_map<std::string, std::set<int>> OrigPositions;

  // The first position of the name among the previous names, or -1.
  int FirstOrig(const CATUnicodeString& iusName) const {
    const auto found = OrigPositions.find(iusName.StdString());
    return found == OrigPositions.end() || found->second.empty() ? -1 : *found->second.begin();
  }
  bool Matches(const CATUnicodeString& iusName) const { return bMulti ? FirstOrig(iusName) >= 0 : iusName == usOrig; }
  void ReplaceFirstOrig(const CATUnicodeString& iusName, const CATUnicodeString& iusNewName) {
    const int position = FirstOrig(iusName);
    if (position < 0) return;
    OrigPositions[iusName.StdString()].erase(position);
    Origs[static_cast<size_t>(position)] = iusNewName;
    OrigPositions[iusNewName.StdString()].insert(position);
  }
};

HRESULT IsPartToPartRelation(const CATBaseUnknown_var& ispNode, QKTIPdmRelNode_var* pspIPdmRelNode) {
  *pspIPdmRelNode = QKTIPdmRelNode_var(ispNode);
  if (!*pspIPdmRelNode) QKT_RETURN_FAIL;
  unsigned char bPartToPart = 0;
  if (FAILED(QKTPdmGraphUtil::IsPartToPartRelationNode(*pspIPdmRelNode, &bPartToPart)) || !bPartToPart) {
    CATError::CATCleanLastError();  // skipped without a report
    QKT_RETURN_FAIL;
  }
  return S_OK;
}

}  // namespace

HRESULT QKTSyncSubPartsMgr::SynchronizeSubParts(CATIProduct_var ispRootProduct) {
  QKTDebugUtil debug("QKTSyncSubPartsMgr::SynchronizeSubParts", 0);
  CATUnicodeString usRequest;
  QKT_CHECK_HR(GetSynchronizeSubPartRequestString(ispRootProduct, &usRequest), "GetSynchronizeSubPartRequestString");
  if (usRequest.IsNull()) QKT_RETURN_OK;
  // Taken before the answer renames any child: the removals the request did not send.
  CATListValCATUnicodeString HeldBack;
  QKT_CHECK_HR(GetHeldBackMissingChildren(ispRootProduct, m_bModelNotSent, &HeldBack), "GetHeldBackMissingChildren");
  QKTIPsnNode_var spIPsnNodeOnRoot(ispRootProduct);
  QKT_CHECK_VAR(spIPsnNodeOnRoot);
  CATIDOMDocument_var spResponse;
  QKT_CHECK_HR(ProcessSynchronizeSubPartRequest(usRequest, spIPsnNodeOnRoot, &spResponse),
               "ProcessSynchronizeSubPartRequest");
  QKT_CHECK_HR(ProcessSynchronizeSubPartResponse(ispRootProduct, spResponse), "ProcessSynchronizeSubPartResponse");
  // The answer is the new state to compare with: the product's own record is replaced, whatever
  // the load recorded (the records below it stay); a removal held back stays recorded, pending.
  QKT_CHECK_HR(ReplaceChildRecordKeepingHeldBack(ispRootProduct, HeldBack), "ReplaceChildRecordKeepingHeldBack");
  QKT_RETURN_OK;
}

HRESULT QKTSyncSubPartsMgr::ProcessSynchronizeSubPartRequest(CATUnicodeString iusRequest,
                                                             const QKTIPsnNode_var& ispIPsnNode,
                                                             CATIDOMDocument_var* pspResponse) {
  QKTDebugUtil debug("QKTSyncSubPartsMgr::ProcessSynchronizeSubPartRequest", 0);
  QKTICommunicationServices_var spICommunicationServices;
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&spICommunicationServices), "QKTCommUtil::GetCommComponent");
  QKTIPsnNode_var spIPsnNode = ispIPsnNode;
  QKT_CHECK_HR(spICommunicationServices->SynchronizeSubParts(iusRequest, &spIPsnNode, pspResponse),
               "spICommunicationServices->SynchronizeSubParts");
  QKT_RETURN_OK;
}

HRESULT QKTSyncSubPartsMgr::ProcessSynchronizeSubPartResponse(const CATIProduct_var& ispRootProduct,
                                                              const CATIDOMDocument_var& ispResponse) {
  QKTDebugUtil debug("QKTSyncSubPartsMgr::ProcessSynchronizeSubPartResponse", 0);
  QKT_CHECK_VAR(ispRootProduct);
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  CATListValCATBaseUnknown_var ObjNodes, RelNodes;
  QKT_CHECK_HR(spIPdmNodeCont->UpdatePdmGraph(ispResponse, &ObjNodes, &RelNodes), "spIPdmNodeCont->UpdatePdmGraph");

  // The part-to-part relations of the answer, in its order; the others are ignored.
  std::vector<QKTIPdmRelNode_var> Relations;
  for (int k = 1; k <= RelNodes.Size(); ++k) {
    QKTIPdmRelNode_var spIPdmRelNode;
    if (SUCCEEDED(IsPartToPartRelation(RelNodes[k], &spIPdmRelNode))) Relations.push_back(spIPdmRelNode);
  }
  // The single relations by previous name, in answer order: a name clash finds the later
  // relation whose previous name is to follow the renamed holder.
  std::unordered_map<std::string, std::set<size_t>> SingleByOrig;
  std::vector<RelationNames> Names(Relations.size());
  for (size_t k = 0; k < Relations.size(); ++k) {
    RelationNames& N = Names[k];
    QKTIPdmNode_var spIPdmNode(Relations[k]);
    unsigned char bMulti = 0;
    QKT_CHECK_HR(QKTInfoUtil::IsMultiQuantityRelation(Relations[k], &bMulti), "QKTInfoUtil::IsMultiQuantityRelation");
    N.bMulti = bMulti != 0;
    if (!N.bMulti) {
      const unsigned char bNoTrace = 0;
      // A line made in a PDM window names no instance: it has no name to give a child.
      if (FAILED(QKTInfoUtil::GetCatiaInstanceNameFromPdm(spIPdmNode, &N.usTarget, bNoTrace))) {
        CATError::CATCleanLastError();
        N.usTarget = "";
      }
      if (N.usTarget.IsNull()) continue;
      QKT_CHECK_HR(QKTInfoUtil::GetOrigCatiaInstanceNameFromPdm(spIPdmNode, &N.usOrig),
                   "QKTInfoUtil::GetOrigCatiaInstanceNameFromPdm");
      SingleByOrig[N.usOrig.StdString()].insert(k);
    }
  }

  ChildrenByName Children;
  QKT_CHECK_HR(Children.Read(ispRootProduct), "ChildrenByName::Read");
  CATIProduct_var spIProductOnRoot = ispRootProduct;

  for (size_t k = 0; k < Relations.size(); ++k) {
    RelationNames& N = Names[k];
    QKTIPdmNode_var spIPdmNode(Relations[k]);
    if (N.bMulti) {
      CATListValCATUnicodeString Origs;
      QKT_CHECK_HR(QKTInfoUtil::GetCatiaInstanceNameListFromPdm(spIPdmNode, &N.Targets),
                   "QKTInfoUtil::GetCatiaInstanceNameListFromPdm");
      QKT_CHECK_HR(QKTInfoUtil::GetOrigCatiaInstanceNameListFromPdm(spIPdmNode, &Origs),
                   "QKTInfoUtil::GetOrigCatiaInstanceNameListFromPdm");
      QKT_CHECK_HR(QKTInfoUtil::GetMatrixIndexListFromPdm(spIPdmNode, &N.Indices),
                   "QKTInfoUtil::GetMatrixIndexListFromPdm");
      if (N.Targets.Size() == 0) continue;
      for (int i = 1; i <= Origs.Size(); ++i) {
        N.Origs.push_back(Origs[i]);
        N.OrigPositions[Origs[i].StdString()].insert(i - 1);
      }
    } else if (N.usTarget.IsNull()) {
      continue;
    }

    // The children whose names match, in child order; a holder renamed on the way joins when
    // its new name matches and its turn is still to come.
    std::set<int> Pending;
    if (N.bMulti) {
      for (const auto& Entry : N.OrigPositions)
        for (int position : Children.Named(Entry.first.c_str())) Pending.insert(position);
    } else {
      Pending = Children.Named(N.usOrig);
    }
    while (!Pending.empty()) {
      const int Current = *Pending.begin();
      Pending.erase(Pending.begin());
      const CATUnicodeString usName = Children.Name(Current);
      if (!N.Matches(usName)) continue;
      CATIProduct_var spIProductOnChild = Children.Child(Current);
      QKT_CHECK_VAR(spIProductOnChild);

      CATUnicodeString usWanted;
      if (N.bMulti) {
        const int V = N.FirstOrig(usName) + 1;  // 1-based
        // A position the new names (or, for an empty one, the indices) do not reach names
        // nothing: the child keeps its name, and the user learns which.
        const bool bNoName = V > N.Targets.Size() || (N.Targets[V].IsNull() && V > N.Indices.Size());
        if (bNoName) {
          QKTSyncSubPartsMgrListWarning(QKTMessageUtil::SubPartWithoutTargetNameWarning(usName, spIProductOnRoot->GetPartNumber()));
          continue;
        }
        usWanted = N.Targets[V].IsNull() ? "#" + N.Indices[V] : N.Targets[V];
      } else {
        usWanted = N.usTarget;
      }

      if (usName != usWanted) {
        unsigned char bInUse = 0;
        CATIProduct_var spIProductOnHolder;
        const unsigned char bYes = 1;
        QKT_CHECK_HR(QKTPsnTreeUtil::InstanceNameInUse(spIProductOnRoot, usWanted, &bInUse, &spIProductOnHolder, bYes,
                                                       bYes),
                     "QKTPsnTreeUtil::InstanceNameInUse");
        if (bInUse && !!spIProductOnHolder) {
          const CATUnicodeString usMoved = usWanted + "_RENAMED";
          const int Holder = Children.PositionOf(spIProductOnHolder, usWanted);
          QKT_CHECK_HR(QKTPsnTreeUtil::SetInstanceName(usMoved, &spIProductOnHolder), "QKTPsnTreeUtil::SetInstanceName");
          if (Holder >= 0) Children.Renamed(Holder, usMoved);
          QKT_CHECK_HR(g_QKTLoadManager.AddStructurePdmRelation(Relations[k], spIProductOnHolder),
                       "g_QKTLoadManager.AddStructurePdmRelation");
          if (!N.bMulti) {
            // The later relation that placed the holder under that name now finds it under the new one.
            const auto Later = SingleByOrig.find(usWanted.StdString());
            if (Later != SingleByOrig.end()) {
              const auto Next = Later->second.upper_bound(k);
              if (Next != Later->second.end()) {
                QKT_TRACE("Correct relation found to be renamed.");
                const size_t j = *Next;
                QKTIPdmNode_var spIPdmNodeOnLater(Relations[j]);
                QKT_CHECK_HR(QKTInfoUtil::SetOrigCatiaInstanceNameFromPdm(spIPdmNodeOnLater, usMoved),
                             "QKTInfoUtil::SetOrigCatiaInstanceNameFromPdm");
                Later->second.erase(Next);
                Names[j].usOrig = usMoved;
                SingleByOrig[usMoved.StdString()].insert(j);
              }
            }
          } else {
            N.ReplaceFirstOrig(usWanted, usMoved);
          }
          if (Holder > Current && N.Matches(usMoved)) Pending.insert(Holder);
        }
        QKT_CHECK_HR(QKTPsnTreeUtil::SetInstanceName(usWanted, &spIProductOnChild), "QKTPsnTreeUtil::SetInstanceName");
        Children.Renamed(Current, usWanted);
      }
      QKT_CHECK_HR(g_QKTLoadManager.AddStructurePdmRelation(Relations[k], spIProductOnChild),
                   "g_QKTLoadManager.AddStructurePdmRelation");
    }
  }

  const unsigned char bUpdate = 1;
  QKT_CHECK_HR(spIPdmNodeCont->UpdateAllRepNodeContainers(bUpdate), "spIPdmNodeCont->UpdateAllRepNodeContainers");
  QKT_RETURN_OK;
}
