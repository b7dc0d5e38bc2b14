// The rep node component, the registration of its QKTIRepNode extension, the extension's state
// and its plain accessors.
#include "QKTERepNodeOnRepNode.h"

#include "QKTFailureChecks.h"
#include "QKTIRepNodeCont.h"
#include "QKTRepNode.h"

// Stores what a rep node knows about itself in plain members: setters copy values in, getters copy
// them out through a tested pointer. Two texts, the description and the PDM class, are instead
// asked for on each call and fall back to a substitute. The container binding is a pair of members
// that SetRepNodeContainer fills and LeaveContainer clears together; GetContainerId reaches the
// container through GetRepNodeContainer, so it needs that binding first. The window pointer is
// independent of the binding and may be null at any time.
CATImplementClass(QKTRepNode, Implementation, QKTNode, CATNull)

CATImplementClass(QKTERepNodeOnRepNode, DataExtension, CATBaseUnknown, QKTRepNode)
CATImplementTIE(QKTIRepNode, QKTERepNodeOnRepNode)

QKTERepNodeOnRepNode::QKTERepNodeOnRepNode()
    : m_pFrmWindow(NULL), m_spIRepNodeCont(NULL), m_pRepNodeContComponent(NULL), m_bMarkForRemoval(FALSE) {}

// Container and window are plain pointers, so destroying the extension releases neither of them.
QKTERepNodeOnRepNode::~QKTERepNodeOnRepNode() = default;

// Asks the handle for QKTIRepNode, then casts down to this class; the cast gives null if another
// class implements the interface. The returned pointer is not counted, so the caller must keep the
// component alive while using it.
QKTERepNodeOnRepNode* QKTERepNodeOnRepNode::FromRepNode(const CATBaseUnknown_var& ispRepNode) {
  QKTIRepNode_var spIRepNode(ispRepNode);
  if (!spIRepNode) return NULL;
  return dynamic_cast<QKTERepNodeOnRepNode*>(static_cast<QKTIRepNode*>(spIRepNode));
}

// A call from a container other than the bound one changes nothing: a rep node rebound from
// container A to B keeps B when A lets go later.
void QKTERepNodeOnRepNode::LeaveContainer(const CATBaseUnknown* ipContainer) {
  // Compared by the component kept at binding time: the container's interface is not touched here.
  if (m_pRepNodeContComponent != NULL && m_pRepNodeContComponent == ipContainer) {
    // Both members go together, so later container requests meet a null pointer and not a stale
    // one.
    m_spIRepNodeCont = NULL;
    m_pRepNodeContComponent = NULL;
  }
}

// ---- The node description and class, as every node gives them --------------------------------

HRESULT QKTERepNodeOnRepNode::GetNodeDescriptionString(CATUnicodeString* pusNodeDescriptionString) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::GetNodeDescriptionString", 0);
  QKT_ASSERT(pusNodeDescriptionString != NULL);
  CATUnicodeString usText("?");
  // A failing display text leaves the text as the call left it: the caller still gets a text.
  if (FAILED(GetDisplayString(&usText)))
    QKT_TRACE("QKTERepNodeOnRepNode::GetNodeDescriptionString -> GetDisplayString !");
  *pusNodeDescriptionString = usText;
  // Success even when the display text failed; the caller cannot tell the two cases apart by the
  // result.
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeOnRepNode::GetPdmClass(CATUnicodeString* pusPdmClass) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::GetPdmClass", 0);
  QKT_ASSERT(pusPdmClass != NULL);
  CATUnicodeString usText("?");
  // As for the description: a failing class name is traced, "?" kept.
  if (FAILED(GetPdmNodeClassName(&usText))) QKT_TRACE("QKTERepNodeOnRepNode::GetPdmClass -> GetPdmNodeClassName !");
  *pusPdmClass = usText;
  QKT_RETURN_OK;
}

// ---- Relations to be displayed -----------------------------------------------------------------

HRESULT QKTERepNodeOnRepNode::RemovePdmRelationToBeDisplayed(const QKTNodeRelationInfo& iNodeRelationInfo) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::RemovePdmRelationToBeDisplayed", 0);
  // Positions count from 1, and 0 means not found. Only the first match goes: removing A from (A,
  // B, A) leaves (B, A).
  const int Index = m_PdmRelationsToBeDisplayed.Locate(iNodeRelationInfo, 1);
  if (Index == 0) {
    // An absent relation is only traced, so removing the same relation twice still succeeds.
    QKT_TRACE("QKTERepNodeOnRepNode::RemovePdmRelationToBeDisplayed -> Index == 0 !");
  } else {
    m_PdmRelationsToBeDisplayed.RemovePosition(Index);
  }
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeOnRepNode::SetPdmRelationsToBeDisplayed(const CATListValQKTNodeRelationInfo& iNodeRelationInfos) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::SetPdmRelationsToBeDisplayed", 0);
  // Replaces the former list as a whole, without testing size or duplicates. A relation rep node
  // must be given exactly one entry, or GetSinglePdmRelationToBeDisplayed stops at its assertion.
  m_PdmRelationsToBeDisplayed = iNodeRelationInfos;
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeOnRepNode::GetPdmRelationsToBeDisplayed(CATListValQKTNodeRelationInfo* pNodeRelationInfos) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::GetPdmRelationsToBeDisplayed", 0);
  QKT_ASSERT(pNodeRelationInfos != NULL);
  *pNodeRelationInfos = m_PdmRelationsToBeDisplayed;
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeOnRepNode::SetSinglePdmRelationToBeDisplayed(const QKTNodeRelationInfo& iNodeRelationInfo) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::SetSinglePdmRelationToBeDisplayed", 0);
  // Emptying first makes the size exactly 1 whatever was stored before: three entries become one.
  m_PdmRelationsToBeDisplayed.RemoveAll();
  m_PdmRelationsToBeDisplayed.Append(iNodeRelationInfo);
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeOnRepNode::GetSinglePdmRelationToBeDisplayed(QKTNodeRelationInfo* pNodeRelationInfo) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::GetSinglePdmRelationToBeDisplayed", 0);
  QKT_ASSERT(pNodeRelationInfo != NULL);
  // Both an empty list and one with two or more entries are refused, so no relation is picked
  // arbitrarily.
  QKT_ASSERT(m_PdmRelationsToBeDisplayed.Size() == 1);
  *pNodeRelationInfo = m_PdmRelationsToBeDisplayed[1];
  QKT_RETURN_OK;
}

// ---- Relation to the parent ----------------------------------------------------------------------

HRESULT QKTERepNodeOnRepNode::SetPdmRelationToLeftNode(const QKTNodeRelationInfo& iNodeRelationInfo) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::SetPdmRelationToLeftNode", 0);
  // Only the description of the link is stored; the rep node is not moved in the tree.
  m_PdmRelationToLeftNode = iNodeRelationInfo;
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeOnRepNode::GetPdmRelationToLeftNode(QKTNodeRelationInfo* pNodeRelationInfo) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::GetPdmRelationToLeftNode", 0);
  QKT_ASSERT(pNodeRelationInfo != NULL);
  *pNodeRelationInfo = m_PdmRelationToLeftNode;
  QKT_RETURN_OK;
}

// ---- Mark for removal ----------------------------------------------------------------------------

HRESULT QKTERepNodeOnRepNode::SetMarkForRemoval(const unsigned char& ibMarkForRemoval) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::SetMarkForRemoval", 0);
  // Sets the flag on this rep node alone; nothing is removed and no child is marked here.
  m_bMarkForRemoval = ibMarkForRemoval;
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeOnRepNode::GetMarkForRemoval(unsigned char* pbMarkForRemoval) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::GetMarkForRemoval", 0);
  QKT_ASSERT(pbMarkForRemoval != NULL);
  *pbMarkForRemoval = m_bMarkForRemoval;
  QKT_RETURN_OK;
}

// ---- Window --------------------------------------------------------------------------------------

HRESULT QKTERepNodeOnRepNode::SetFrmWindowPtr(CATFrmWindow* pFrmWindow) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::SetFrmWindowPtr", 0);
  // Null is accepted and means no window: FrmWindowPtrExists then answers FALSE and
  // GetFrmWindowPtr fails.
  m_pFrmWindow = pFrmWindow;
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeOnRepNode::GetFrmWindowPtr(CATFrmWindow** ppFrmWindow) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::GetFrmWindowPtr", 0);
  QKT_ASSERT(ppFrmWindow != NULL);
  // The caller must initialise its pointer to NULL before the call.
  QKT_ASSERT(*ppFrmWindow == NULL);
  // Having no window is a regular state, hence a plain failure and no assertion; the output stays
  // NULL.
  if (m_pFrmWindow == NULL) QKT_RETURN_FAIL;
  *ppFrmWindow = m_pFrmWindow;
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeOnRepNode::FrmWindowPtrExists(unsigned char* pbFrmWindowPtrExists) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::FrmWindowPtrExists", 0);
  QKT_ASSERT(pbFrmWindowPtrExists != NULL);
  *pbFrmWindowPtrExists = (m_pFrmWindow != NULL) ? TRUE : FALSE;
  QKT_RETURN_OK;
}

// ---- Container -----------------------------------------------------------------------------------

HRESULT QKTERepNodeOnRepNode::SetRepNodeContainer(const QKTIRepNodeCont_var& ispIRepNodeCont) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::SetRepNodeContainer", 0);
  const QKTIRepNodeCont_var& spIRepNodeCont = ispIRepNodeCont;
  // A null handle is refused before any member changes, so it cannot be used to unbind; that is
  // the task of LeaveContainer.
  QKT_CHECK_VAR(spIRepNodeCont);
  m_spIRepNodeCont = spIRepNodeCont;
  // Must be updated with the interface pointer, since LeaveContainer compares only the component:
  // with an old value here, the new container's leave call would not match.
  m_pRepNodeContComponent = spIRepNodeCont->GetImpl();
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeOnRepNode::GetRepNodeContainer(QKTIRepNodeCont_var* pspIRepNodeCont) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::GetRepNodeContainer", 0);
  QKT_ASSERT(pspIRepNodeCont != NULL);
  // Stops here when no container was set or the container has already let go.
  QKT_CHECK_VAR(m_spIRepNodeCont);
  *pspIRepNodeCont = m_spIRepNodeCont;
  QKT_CHECK_VAR(*pspIRepNodeCont);
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeOnRepNode::GetContainerId(int* pContainerId) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::GetContainerId", 0);
  QKTIRepNodeCont_var spIRepNodeCont;
  // The local handle keeps the container alive during the GetId call, which the uncounted member
  // would not do.
  QKT_CHECK_HR(GetRepNodeContainer(&spIRepNodeCont), "GetRepNodeContainer");
  QKT_CHECK_HR(spIRepNodeCont->GetId(pContainerId), "spIRepNodeCont->GetId");
  QKT_RETURN_OK;
}

// ---- Debug information ---------------------------------------------------------------------------

HRESULT QKTERepNodeOnRepNode::AddDebugAttribute(const CATUnicodeString& iusName, const CATUnicodeString& iusValue) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::AddDebugAttribute", 0);
  // Name and value share one position, so both lists must grow together; a repeated name adds a
  // second pair.
  m_DebugAttrNames.Append(iusName);
  m_DebugAttrValues.Append(iusValue);
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeOnRepNode::AddPdmNodeKeyForDebug(const CATUnicodeString& iusPdmNodeKey) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::AddPdmNodeKeyForDebug", 0);
  // GetPdmNodeByKey searches with this key, so it affects more than the debug print. A second call
  // replaces the first key.
  m_usPdmNodeKeyForDebug = iusPdmNodeKey;
  QKT_RETURN_OK;
}
