// A node of the tree shown in a PDM window. Each rep node stands for one PDM node and knows
// its children, the relations to display under it, its window, its context-menu model and its
// owning container.
//
// Interface identifier: IID_QKTIRepNode; handle: QKTIRepNode_var.
#ifndef QKTIRepNode_h
#define QKTIRepNode_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

// Abstract interface to one node of a displayed tree. The node leads to its PDM node for data, to
// its parent and children for navigation, and to its container and window for display. Which
// relations appear beneath it is state kept on the node and edited through the
// relation-to-be-displayed methods. Removing children is split into marking and cleaning up, so
// marks persist between calls.
class CATCmdAccess;
class CATFrmEditor;
class CATFrmWindow;
class CATListValCATBaseUnknown_var;
class CATListValQKTContextMenuInfo;
class CATListValQKTNodeRelationInfo;
class QKTContextMenuInfo;
class QKTIPdmNode_var;
class QKTIRepNodeCont_var;
class QKTNodeRelationInfo;

CATDeclareHandler(QKTIRepNode, CATBaseUnknown)

class QKTIRepNode : public CATBaseUnknown {
  CATDeclareInterface

 public:
  QKTIRepNode();
  QKTIRepNode(const QKTIRepNode& iOther);
  QKTIRepNode& operator=(const QKTIRepNode& iOther);
  ~QKTIRepNode() override;

  virtual HRESULT GetNodeDescriptionString(CATUnicodeString* pusNodeDescriptionString) = 0;
  virtual HRESULT GetPdmClass(CATUnicodeString* pusPdmClass) = 0;
  virtual HRESULT IsRepRootNode(unsigned char* pbIsRepRootNode) = 0;
  // This overload separates relation nodes from object nodes, while the one below returns a single
  // list. Both out lists have the same type, so their order at the call matters.
  virtual HRESULT GetDirectChildren(CATListValCATBaseUnknown_var* pListOfRelRepNodes,
                                    CATListValCATBaseUnknown_var* pListOfObjRepNodes) = 0;
  virtual HRESULT GetDirectChildren(CATListValCATBaseUnknown_var* pListOfRepNodes) = 0;
  // The number of strings selects the filter: one string filters by relation class, two filter by
  // attribute name and value.
  virtual HRESULT GetFilteredDirectChildren(const CATUnicodeString& iusRelationClass,
                                            CATListValCATBaseUnknown_var* pListOfRepNodes) = 0;
  virtual HRESULT GetFilteredDirectChildren(const CATUnicodeString& iusAttrName, const CATUnicodeString& iusAttrValue,
                                            CATListValCATBaseUnknown_var* pListOfRepNodes) = 0;
  virtual HRESULT GetAllChildren(CATListValCATBaseUnknown_var* pListOfRepNodes) = 0;
  virtual HRESULT GetParent(QKTIRepNode_var* pspIRepNode) = 0;
  // Separate from GetParent because the tree contains relation nodes as well as object nodes, so
  // the direct parent need not be an object.
  virtual HRESULT GetParentObject(QKTIRepNode_var* pspIRepNodeOnParentObject) = 0;
  virtual HRESULT IsRepDefaultNode(unsigned char* pbIsRepDefaultNode) = 0;
  virtual HRESULT Redraw(const unsigned char& ibRedrawAllChildren) = 0;
  virtual HRESULT Highlight(const unsigned char& ibHighlightFlag,
                            const unsigned char& ibHighlightRelationChildren) = 0;
  virtual HRESULT Preselect(const unsigned char& ibEmptyPreselectionFirst) = 0;
  virtual HRESULT GetDisplayString(CATUnicodeString* pusDisplayString) = 0;
  // The found flag separates a rep node without a PDM node from a failed call. The debug flag
  // stands between the two outputs and is passed by value.
  virtual HRESULT GetPdmNode(QKTIPdmNode_var* pspIPdmNode, unsigned char ibPrintDebugInfo,
                             unsigned char* pbFound) = 0;
  virtual HRESULT GetPdmNodeKey(CATUnicodeString* pusPdmNodeKey) = 0;
  virtual HRESULT GetPdmNodeAttributeValue(const CATUnicodeString& iusAttrName, CATUnicodeString* pusAttrValue) = 0;
  virtual HRESULT GetPdmNodeClassName(CATUnicodeString* pusClassName) = 0;
  virtual HRESULT RepresentsPdmObjNode(unsigned char* pbRepresentsPdmObjNode) = 0;
  // Two answers come back in one call; the multi-quantity flag has meaning only for a node that
  // represents a relation.
  virtual HRESULT RepresentsPdmRelNode(unsigned char* pbRepresentsPdmRelNode,
                                       unsigned char* pbIsMultiQuantityRelation) = 0;
  virtual HRESULT AddPdmRelationToBeDisplayed(const QKTNodeRelationInfo& iNodeRelationInfo) = 0;
  virtual HRESULT RemovePdmRelationToBeDisplayed(const QKTNodeRelationInfo& iNodeRelationInfo) = 0;
  // Takes the whole list at once, whereas AddPdmRelationToBeDisplayed and
  // RemovePdmRelationToBeDisplayed change one entry.
  virtual HRESULT SetPdmRelationsToBeDisplayed(const CATListValQKTNodeRelationInfo& iNodeRelationInfos) = 0;
  virtual HRESULT GetPdmRelationsToBeDisplayed(CATListValQKTNodeRelationInfo* pNodeRelationInfos) = 0;
  // The first argument decides whether a list of relations or a single one is handled; the
  // recursion flag is the same in both overloads.
  virtual HRESULT MarkChildrenForRemoval(const CATListValQKTNodeRelationInfo& iNodeRelationInfos,
                                         const unsigned char& ibRecursive) = 0;
  virtual HRESULT MarkChildrenForRemoval(const QKTNodeRelationInfo& iNodeRelationInfo,
                                         const unsigned char& ibRecursive) = 0;
  // Sets or clears the mark on this node itself, so a mark can be withdrawn by passing 0 before
  // the clean-up runs.
  virtual HRESULT SetMarkForRemoval(const unsigned char& ibMarkForRemoval) = 0;
  virtual HRESULT GetMarkForRemoval(unsigned char* pbMarkForRemoval) = 0;
  // Clean-up can release child nodes, so fetch child lists again afterwards instead of reusing
  // earlier ones.
  virtual HRESULT CleanUpChildren(const unsigned char& ibRecursive) = 0;
  virtual HRESULT SetSinglePdmRelationToBeDisplayed(const QKTNodeRelationInfo& iNodeRelationInfo) = 0;
  virtual HRESULT GetSinglePdmRelationToBeDisplayed(QKTNodeRelationInfo* pNodeRelationInfo) = 0;
  virtual HRESULT CheckPdmRelationToBeDisplayed(const QKTNodeRelationInfo& iNodeRelationInfo,
                                                unsigned char* pbIsDisplayed) = 0;
  // Describes the link upwards, to the left node, in contrast to the relations to be displayed,
  // which concern the children.
  virtual HRESULT SetPdmRelationToLeftNode(const QKTNodeRelationInfo& iNodeRelationInfo) = 0;
  virtual HRESULT GetPdmRelationToLeftNode(QKTNodeRelationInfo* pNodeRelationInfo) = 0;
  virtual HRESULT SetFrmWindowPtr(CATFrmWindow* pFrmWindow) = 0;
  // The pointer carries no reference of its own. FrmWindowPtrExists allows a check first, which
  // matters for nodes in a container without a window.
  virtual HRESULT GetFrmWindowPtr(CATFrmWindow** ppFrmWindow) = 0;
  virtual HRESULT FrmWindowPtrExists(unsigned char* pbFrmWindowPtrExists) = 0;
  virtual HRESULT GetFrmEditorPtr(CATFrmEditor** ppFrmEditor) = 0;
  virtual HRESULT InitContextMenuInfo(CATCmdAccess** ppCmdAccess) = 0;
  // Fills three outputs: a list, a single entry and a second list of the same type as the first,
  // so the two lists can be swapped unnoticed.
  virtual HRESULT GetContextMenuInfo(CATListValQKTContextMenuInfo* pContextMenuInfos,
                                     QKTContextMenuInfo* pContextMenuInfo,
                                     CATListValQKTContextMenuInfo* pSubMenuInfos) = 0;
  virtual HRESULT SetRepNodeContainer(const QKTIRepNodeCont_var& ispIRepNodeCont) = 0;
  virtual HRESULT GetRepNodeContainer(QKTIRepNodeCont_var* pspIRepNodeCont) = 0;
  virtual HRESULT GetContainerId(int* pContainerId) = 0;
  virtual HRESULT AddDebugAttribute(const CATUnicodeString& iusName, const CATUnicodeString& iusValue) = 0;
  // The flag widens the effect from this node to the other rep nodes that show the same PDM node.
  virtual HRESULT AddDebugInfoString(const CATUnicodeString& iusDebugInfo,
                                     const unsigned char& ibForAllRepNodesOfPdmNode) = 0;
  virtual HRESULT AddPdmNodeKeyForDebug(const CATUnicodeString& iusPdmNodeKey) = 0;
  virtual HRESULT PrintDebugInfo() = 0;
  virtual HRESULT GetPdmNodeActionIndex(int* pActionIndex) = 0;
  // The doubled "Is" is part of the name. An implementation must repeat it exactly, or the method
  // stays pure virtual and the class abstract.
  virtual HRESULT PdmNodeIsIsAffectedByCurrentAction(unsigned char* pbIsAffected) = 0;
};

#endif
