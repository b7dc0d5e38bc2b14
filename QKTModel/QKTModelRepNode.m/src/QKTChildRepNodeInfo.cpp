// Groups of child rep nodes by relation, and the grouping of a rep node's direct children.
#include "QKTChildRepNodeInfo.h"

#include "QKTDebugUtil.h"
#include "QKTERepNodeOnRepNode.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIRepNode.h"

QKTChildRepNodeInfo::QKTChildRepNodeInfo() = default;

QKTChildRepNodeInfo::QKTChildRepNodeInfo(const QKTNodeRelationInfo& iNodeRelationInfo)
    : m_NodeRelationInfo(iNodeRelationInfo) {}

QKTChildRepNodeInfo::QKTChildRepNodeInfo(const QKTChildRepNodeInfo& iOther) = default;

QKTChildRepNodeInfo& QKTChildRepNodeInfo::operator=(const QKTChildRepNodeInfo& iOther) = default;

QKTChildRepNodeInfo::~QKTChildRepNodeInfo() = default;

int QKTChildRepNodeInfo::operator==(const QKTChildRepNodeInfo& iOther) const {
  return (m_NodeRelationInfo == iOther.m_NodeRelationInfo && m_ChildRepNodes == iOther.m_ChildRepNodes) ? 1 : 0;
}

// Defined through operator==, so the two can never disagree; a change to what counts as equal
// belongs there only.
int QKTChildRepNodeInfo::operator!=(const QKTChildRepNodeInfo& iOther) const { return (*this == iOther) ? 0 : 1; }

// Replaces only the relation. Children appended earlier stay in the group and are not compared
// with the new relation, so a caller sets it before filling the group.
HRESULT QKTChildRepNodeInfo::SetNodeRelationInfo(const QKTNodeRelationInfo& iNodeRelationInfo) {
  QKTDebugUtil debug("QKTChildRepNodeInfo::SetNodeRelationInfo", 0);
  m_NodeRelationInfo = iNodeRelationInfo;
  QKT_RETURN_OK;
}

// Appends at the end without looking for null or duplicates: the same rep node appended twice is
// held twice. GetChildRepNodeInfo checks each handle before it passes it here.
HRESULT QKTChildRepNodeInfo::AppendChildRepNode(const QKTIRepNode_var& ispIRepNode) {
  QKTDebugUtil debug("QKTChildRepNodeInfo::AppendChildRepNode", 0);
  m_ChildRepNodes.Append(ispIRepNode);
  QKT_RETURN_OK;
}

unsigned char QKTChildRepNodeInfo::HasChildRepNodes() const { return m_ChildRepNodes.Size() > 0 ? TRUE : FALSE; }

HRESULT QKTChildRepNodeInfo::GetChildRepNodes(CATListValCATBaseUnknown_var* pChildNodes) const {
  QKTDebugUtil debug("QKTChildRepNodeInfo::GetChildRepNodes", 0);
  QKT_ASSERT(pChildNodes != NULL);
  *pChildNodes = m_ChildRepNodes;
  QKT_RETURN_OK;
}

HRESULT QKTChildRepNodeInfo::GetChildRepNodes(CATListValCATBaseUnknown_var* pMostRecentlyUpdatedChildNodes,
                                              CATListValCATBaseUnknown_var* pOlderChildNodes) const {
  QKTDebugUtil debug("QKTChildRepNodeInfo::GetChildRepNodes", 0);
  QKT_ASSERT(pMostRecentlyUpdatedChildNodes != NULL);
  QKT_ASSERT(pOlderChildNodes != NULL);
  pMostRecentlyUpdatedChildNodes->RemoveAll();
  pOlderChildNodes->RemoveAll();
  // The host's lists count from 1, so the loop runs up to and including Size().
  for (int i = 1; i <= m_ChildRepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnChildNode(m_ChildRepNodes[i]);
    QKT_CHECK_VAR(spIRepNodeOnChildNode);
    int ChildActionIndex = 0;
    QKT_CHECK_HR(spIRepNodeOnChildNode->GetPdmNodeActionIndex(&ChildActionIndex),
                 "spIRepNodeOnChildNode->GetPdmNodeActionIndex");
    int CurrentActionIndex = 0;
    QKT_CHECK_HR(QKTGlobVarsUtil::GetCurrentActionIndex(&CurrentActionIndex),
                 "QKTGlobVarsUtil::GetCurrentActionIndex");
    // With a current index of 7, a child stamped 6 gives 1 and is recent, a child stamped 5 gives
    // 2 and is older, and a child stamped 8 gives -1 and is recent. Each child lands in exactly
    // one of the two lists.
    if (CurrentActionIndex - ChildActionIndex > 1)
      pOlderChildNodes->Append(m_ChildRepNodes[i]);
    else
      pMostRecentlyUpdatedChildNodes->Append(m_ChildRepNodes[i]);
  }
  QKT_RETURN_OK;
}

// Relations form the outer loop and children the inner one, so groups follow the order of
// iNodeRelationInfos and children keep their order within a group. For relations A, B and children
// c1 (B), c2 (A), c3 (B) the result is A with c2, then B with c1 and c3. A child whose relation is
// not listed ends up in no group, and a relation listed twice yields two equal groups.
HRESULT QKTERepNodeOnRepNode::GetChildRepNodeInfo(const CATListValCATBaseUnknown_var& iDirectChildren,
                                                  const CATListValQKTNodeRelationInfo& iNodeRelationInfos,
                                                  CATListValQKTChildRepNodeInfo* pChildRepNodeInfoList) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::GetChildRepNodeInfo", 0);
  QKT_ASSERT(pChildRepNodeInfoList != NULL);
  // Emptied before the first check can leave the method, so after a failure the list holds just
  // the groups completed in this call and nothing from an earlier one.
  pChildRepNodeInfoList->RemoveAll();
  for (int r = 1; r <= iNodeRelationInfos.Size(); ++r) {
    QKTChildRepNodeInfo ChildRepNodeInfo(iNodeRelationInfos[r]);
    for (int i = 1; i <= iDirectChildren.Size(); ++i) {
      QKTIRepNode_var spIRepNodeOnDirectChild(iDirectChildren[i]);
      QKT_CHECK_VAR(spIRepNodeOnDirectChild);
      // A fresh object for each child, so the relation of the previous child cannot leak into the
      // comparison. The question is put again for every listed relation, which makes the number of
      // calls relations times children.
      QKTNodeRelationInfo ChildRelationInfo;
      QKT_CHECK_HR(spIRepNodeOnDirectChild->GetSinglePdmRelationToBeDisplayed(&ChildRelationInfo),
                   "spIRepNodeOnDirectChild->GetSinglePdmRelationToBeDisplayed");
      if (ChildRelationInfo == iNodeRelationInfos[r])
        QKT_CHECK_HR(ChildRepNodeInfo.AppendChildRepNode(spIRepNodeOnDirectChild), "ChildRepNodeInfo.AppendChildRepNode");
    }
    // A relation without matching children is dropped here, so each group in the result has at
    // least one child.
    if (ChildRepNodeInfo.HasChildRepNodes()) pChildRepNodeInfoList->Append(ChildRepNodeInfo);
  }
  QKT_RETURN_OK;
}
