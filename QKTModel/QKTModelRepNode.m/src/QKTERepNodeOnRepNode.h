// QKTIRepNode on the late type "QKTRepNode": one extension object per rep node component, made on
// the first request for QKTIRepNode and destroyed with the component.
//
// A rep node shows one PDM node of the global PDM graph at one place of one rep tree. It keeps no
// copy of PDM data: it finds its PDM node through the node relation "PdmToRep" (left node) each
// time it is asked, and falls back to the PDM key stored at its creation. Its children are the
// right nodes of its node relation "RepToRep"; its parent is the left node of that relation.
//
// The rep node refers to its container and to its window without holding them: the container
// holds the rep node, and tells it when it lets go (QKTNodeContainerMember::LeaveContainer); a
// window that closes unbinds its container, which passes a null window to every rep node.
//
// The sources are split by theme:
//   QKTERepNodeOnRepNode.cpp          registration, state and plain accessors
//   QKTERepNodeOnRepNodeTree.cpp      parent, root and default tests, lookups, debug print,
//                                     editor, preselection and highlighting
//   QKTERepNodeOnRepNodePdm.cpp       access to the PDM node shown
//   QKTERepNodeOnRepNodeChildren.cpp  children, display text, relations to display, pruning
//   QKTERepNodeOnRepNodeCleanUp.cpp   redraw, highlight, marking and clean-up of children
//   QKTChildRepNodeInfo.cpp           grouping of child rep nodes by relation
//   QKTERepNodeOnRepNodeMenu.cpp      the context-menu model and its sub-menu builders
#ifndef QKTERepNodeOnRepNode_h
#define QKTERepNodeOnRepNode_h

#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"
#include "QKTContextMenuInfo.h"
#include "QKTENodeOnNode.h"
#include "QKTIRepNode.h"
#include "QKTNodeContainerMember.h"
#include "QKTNodeRelationInfo.h"

class CATCmdAccess;
class CATCmdContainer;
class CATFrmEditor;
class CATFrmWindow;
class CATListValQKTChildRepNodeInfo;
class QKTIPdmNode_var;
class QKTIRepNodeCont;
class QKTIRepNodeCont_var;
class QKTSchemaRelationship;

class QKTERepNodeOnRepNode : public QKTENodeOnNode, public QKTIRepNode, public QKTNodeContainerMember {
  CATDeclareClass

 public:
  QKTERepNodeOnRepNode();
  ~QKTERepNodeOnRepNode() override;
  QKTERepNodeOnRepNode(const QKTERepNodeOnRepNode&) = delete;
  QKTERepNodeOnRepNode& operator=(const QKTERepNodeOnRepNode&) = delete;

  // The extension behind a rep node handle (any interface of a "QKTRepNode" component), null
  // for anything else. For the members below that are not on QKTIRepNode.
  static QKTERepNodeOnRepNode* FromRepNode(const CATBaseUnknown_var& ispRepNode);

  // ---- QKTIRepNode, in its declared order ----------------------------------------------------
  HRESULT GetNodeDescriptionString(CATUnicodeString* pusNodeDescriptionString) override;
  HRESULT GetPdmClass(CATUnicodeString* pusPdmClass) override;
  HRESULT IsRepRootNode(unsigned char* pbIsRepRootNode) override;
  HRESULT GetDirectChildren(CATListValCATBaseUnknown_var* pListOfRelRepNodes,
                            CATListValCATBaseUnknown_var* pListOfObjRepNodes) override;
  HRESULT GetDirectChildren(CATListValCATBaseUnknown_var* pListOfRepNodes) override;
  HRESULT GetFilteredDirectChildren(const CATUnicodeString& iusRelationClass,
                                    CATListValCATBaseUnknown_var* pListOfRepNodes) override;
  HRESULT GetFilteredDirectChildren(const CATUnicodeString& iusAttrName, const CATUnicodeString& iusAttrValue,
                                    CATListValCATBaseUnknown_var* pListOfRepNodes) override;
  HRESULT GetAllChildren(CATListValCATBaseUnknown_var* pListOfRepNodes) override;
  HRESULT GetParent(QKTIRepNode_var* pspIRepNode) override;
  HRESULT GetParentObject(QKTIRepNode_var* pspIRepNodeOnParentObject) override;
  HRESULT IsRepDefaultNode(unsigned char* pbIsRepDefaultNode) override;
  HRESULT Redraw(const unsigned char& ibRedrawAllChildren) override;
  HRESULT Highlight(const unsigned char& ibHighlightFlag, const unsigned char& ibHighlightRelationChildren) override;
  HRESULT Preselect(const unsigned char& ibEmptyPreselectionFirst) override;
  HRESULT GetDisplayString(CATUnicodeString* pusDisplayString) override;
  HRESULT GetPdmNode(QKTIPdmNode_var* pspIPdmNode, unsigned char ibPrintDebugInfo, unsigned char* pbFound) override;
  HRESULT GetPdmNodeKey(CATUnicodeString* pusPdmNodeKey) override;
  HRESULT GetPdmNodeAttributeValue(const CATUnicodeString& iusAttrName, CATUnicodeString* pusAttrValue) override;
  HRESULT GetPdmNodeClassName(CATUnicodeString* pusClassName) override;
  HRESULT RepresentsPdmObjNode(unsigned char* pbRepresentsPdmObjNode) override;
  HRESULT RepresentsPdmRelNode(unsigned char* pbRepresentsPdmRelNode, unsigned char* pbIsMultiQuantityRelation) override;
  HRESULT AddPdmRelationToBeDisplayed(const QKTNodeRelationInfo& iNodeRelationInfo) override;
  HRESULT RemovePdmRelationToBeDisplayed(const QKTNodeRelationInfo& iNodeRelationInfo) override;
  HRESULT SetPdmRelationsToBeDisplayed(const CATListValQKTNodeRelationInfo& iNodeRelationInfos) override;
  HRESULT GetPdmRelationsToBeDisplayed(CATListValQKTNodeRelationInfo* pNodeRelationInfos) override;
  HRESULT MarkChildrenForRemoval(const CATListValQKTNodeRelationInfo& iNodeRelationInfos,
                                 const unsigned char& ibRecursive) override;
  HRESULT MarkChildrenForRemoval(const QKTNodeRelationInfo& iNodeRelationInfo, const unsigned char& ibRecursive) override;
  HRESULT SetMarkForRemoval(const unsigned char& ibMarkForRemoval) override;
  HRESULT GetMarkForRemoval(unsigned char* pbMarkForRemoval) override;
  HRESULT CleanUpChildren(const unsigned char& ibRecursive) override;
  HRESULT SetSinglePdmRelationToBeDisplayed(const QKTNodeRelationInfo& iNodeRelationInfo) override;
  HRESULT GetSinglePdmRelationToBeDisplayed(QKTNodeRelationInfo* pNodeRelationInfo) override;
  HRESULT CheckPdmRelationToBeDisplayed(const QKTNodeRelationInfo& iNodeRelationInfo,
                                        unsigned char* pbIsDisplayed) override;
  HRESULT SetPdmRelationToLeftNode(const QKTNodeRelationInfo& iNodeRelationInfo) override;
  HRESULT GetPdmRelationToLeftNode(QKTNodeRelationInfo* pNodeRelationInfo) override;
  HRESULT SetFrmWindowPtr(CATFrmWindow* pFrmWindow) override;
  HRESULT GetFrmWindowPtr(CATFrmWindow** ppFrmWindow) override;
  HRESULT FrmWindowPtrExists(unsigned char* pbFrmWindowPtrExists) override;
  HRESULT GetFrmEditorPtr(CATFrmEditor** ppFrmEditor) override;
  HRESULT InitContextMenuInfo(CATCmdAccess** ppCmdAccess) override;
  HRESULT GetContextMenuInfo(CATListValQKTContextMenuInfo* pContextMenuInfos, QKTContextMenuInfo* pContextMenuInfo,
                             CATListValQKTContextMenuInfo* pSubMenuInfos) override;
  HRESULT SetRepNodeContainer(const QKTIRepNodeCont_var& ispIRepNodeCont) override;
  HRESULT GetRepNodeContainer(QKTIRepNodeCont_var* pspIRepNodeCont) override;
  HRESULT GetContainerId(int* pContainerId) override;
  HRESULT AddDebugAttribute(const CATUnicodeString& iusName, const CATUnicodeString& iusValue) override;
  HRESULT AddDebugInfoString(const CATUnicodeString& iusDebugInfo,
                             const unsigned char& ibForAllRepNodesOfPdmNode) override;
  HRESULT AddPdmNodeKeyForDebug(const CATUnicodeString& iusPdmNodeKey) override;
  HRESULT PrintDebugInfo() override;
  HRESULT GetPdmNodeActionIndex(int* pActionIndex) override;
  HRESULT PdmNodeIsIsAffectedByCurrentAction(unsigned char* pbIsAffected) override;

  // ---- Container membership ------------------------------------------------------------------
  // The container (its component) lets go of the rep node: forget it when it is the rep node's.
  void LeaveContainer(const CATBaseUnknown* ipContainer) override;

  // ---- Tree relations, lookups and highlighting ----------------------------------------------
  // The title of the relationship that the given (relation) rep node shows, for the direction
  // of its single displayed relation; "RELATIONSHIP_UNDEFINED" for another direction. The
  // output is written only on success.
  HRESULT GetRelationshipName(const QKTIRepNode_var& ispIRepNode, CATUnicodeString* pusRelationshipName);
  // This rep node's own key looked up in its container.
  HRESULT GetRepNodeByKey(QKTIRepNode_var* pspIRepNode, unsigned char* pbNodeExists);
  // The stored PDM key looked up in the global PDM graph; plain failure when no key is stored.
  HRESULT GetPdmNodeByKey(QKTIPdmNode_var* pspIPdmNode, unsigned char* pbNodeExists);
  // Empties the preselected set of the window's editor; nothing without a window.
  HRESULT EmptyPSO();
  // Adds the given rep node to the highlighted set of its window's editor (emptied first when
  // asked); nothing without a window.
  HRESULT Highlight(QKTIRepNode_var* pspIRepNode, const unsigned char& ibEmptyHighlightedSetFirst);

  // ---- Children ------------------------------------------------------------------------------
  // Groups the direct children by the single relation each displays, one group per listed
  // relation that has children, in list order.
  HRESULT GetChildRepNodeInfo(const CATListValCATBaseUnknown_var& iDirectChildren,
                              const CATListValQKTNodeRelationInfo& iNodeRelationInfos,
                              CATListValQKTChildRepNodeInfo* pChildRepNodeInfoList);
  // For the update drivers, never called by a query: a relation rep node that holds more than
  // one child keeps the first child with the highest action index above 0 (the first child when
  // none has one) and removes the others with their subtrees from its container. An object rep
  // node, or a relation rep node with at most one child, is left as it is. The kept children
  // are written to the optional list.
  HRESULT RemoveSurplusChildren(CATListValCATBaseUnknown_var* pListOfKeptChildren);

  // ---- Context-menu model and its sub-menu builders -----------------------------------------
  // The title of a schema relationship: its display name through the current schema's
  // catalog, else its name; "Error" without a relationship.
  CATUnicodeString GetSchemaRelationshipDisplayName(QKTSchemaRelationship* pRelationship);
  HRESULT CreateExpandMenuItem(const unsigned char& ibMultipleExpand, const unsigned char& ibSeparatorFirst,
                               const CATUnicodeString& iusSystem, const CATUnicodeString& iusRelationName,
                               const CATUnicodeString& iusDirection, const CATUnicodeString& iusRelationInfo,
                               CATCmdAccess*& pLastItem, CATCmdContainer* pSubMenu);
  HRESULT CreateCustomExpandMenuItem(const CATUnicodeString& iusSystem, const CATUnicodeString& iusCustomization,
                                     const CATUnicodeString& iusPdmTreeName, CATCmdContainer* pSubMenu,
                                     CATCmdAccess*& pLastItem);
  HRESULT CreateCtxCreateMenuItem(const CATUnicodeString& iusSystem, const CATUnicodeString& iusClassName,
                                  CATCmdContainer* pSubMenu, CATCmdAccess*& pLastItem);
  HRESULT CreateExpandSubMenuItems(CATCmdAccess*& pLastSingleExpandItem, CATCmdAccess*& pLastMultiExpandItem,
                                   CATCmdContainer* pSingleExpandSubMenu, CATCmdContainer* pMultiExpandSubMenu);
  HRESULT CreateCustomExpandSubMenuItem(CATCmdContainer* pCustomExpandSubMenu, CATCmdAccess*& pLastItem);
  HRESULT CreateCtxCreateSubMenuItem(CATCmdContainer* pCtxCreateSubMenu, CATCmdAccess*& pLastItem);

 private:
  // The rep node component behind the extension.
  CATBaseUnknown* Component() const { return QKTIRepNode::GetImpl(); }

  // The frame window of the PDM window that shows the rep node (not counted: the window belongs
  // to the host); null for rep nodes of window-less containers.
  CATFrmWindow* m_pFrmWindow;
  // Object rep node: the relations whose related nodes are shown below it, in the order added;
  // relation rep node: exactly one entry, the relation it shows.
  CATListValQKTNodeRelationInfo m_PdmRelationsToBeDisplayed;
  // The relation through which the rep node hangs below its parent.
  QKTNodeRelationInfo m_PdmRelationToLeftNode;
  // The container that created and holds the rep node (not counted: the container holds the rep
  // node, so a counted handle back would keep both alive; cleared when the container lets go).
  QKTIRepNodeCont* m_spIRepNodeCont;
  // The component of that container, kept apart: its extensions go before the component itself,
  // so when the container lets go the interface above may already be gone.
  const CATBaseUnknown* m_pRepNodeContComponent;
  // Free texts and debug attributes (names and values in parallel) for the debug print.
  CATListValCATUnicodeString m_DebugInfoStrings;
  CATListValCATUnicodeString m_DebugAttrNames;
  CATListValCATUnicodeString m_DebugAttrValues;
  // The key of the PDM node shown, stored at creation, so that the PDM node can be found again
  // in the global PDM graph when the "PdmToRep" link is gone.
  CATUnicodeString m_usPdmNodeKeyForDebug;
  // Set on a child that the tree update is to remove.
  unsigned char m_bMarkForRemoval;
  // The context-menu model: its entries, the entry of the expand sub-menu and that sub-menu's
  // entries.
  CATListValQKTContextMenuInfo m_ListOfContextMenuInfos;
  QKTContextMenuInfo m_ExpandContextMenuInfo;
  CATListValQKTContextMenuInfo m_ListOfExpandContextMenuInfos;
};

#endif
