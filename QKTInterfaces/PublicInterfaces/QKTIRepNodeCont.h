// The container of the rep trees of one PDM window, or of a window-less work container
// (clipboard, query result, loading): building and updating the trees from the PDM graph,
// lookups, removal and the bound window.
//
// Interface identifier: IID_QKTIRepNodeCont; handle: QKTIRepNodeCont_var.
#ifndef QKTIRepNodeCont_h
#define QKTIRepNodeCont_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"
#include "QKTNodesToRetrieve.h"
#include "QKTRepChildRelationsToUpdate.h"

// Abstract interface to the rep trees built from the PDM graph. SetPdmNodesToConsider and
// SetRepChildRelationsToUpdate store choices for later updates, and the update methods then work
// on all trees, on the trees around one PDM node or on one rep node. Relation and object nodes
// created on the way come back in separate lists. A window can be bound or absent, so code that
// draws has to check for one first.
class CATFrmNavigGraphicWindow;
class CATListValCATBaseUnknown_var;
class CATListValQKTNodeRelationInfo;
class QKTDialogAttributeList;
class QKTIPdmNode_var;
class QKTIRepNode_var;
class QKTNodeRelationInfo;

CATDeclareHandler(QKTIRepNodeCont, CATBaseUnknown)

class QKTIRepNodeCont : public CATBaseUnknown {
  CATDeclareInterface

 public:
  QKTIRepNodeCont();
  QKTIRepNodeCont(const QKTIRepNodeCont& iOther);
  QKTIRepNodeCont& operator=(const QKTIRepNodeCont& iOther);
  ~QKTIRepNodeCont() override;

  // Both flags are required and have the same type; UpdateAllRepTrees begins with the same pair in
  // the same order.
  virtual HRESULT UpdateQktWindow(const unsigned char& ibRebuildRootNodeList, const unsigned char& ibRebuildFlag) = 0;
  virtual HRESULT SetPdmNodesToConsider(const QKTNodesToRetrieve& PdmNodesToConsider) = 0;
  virtual HRESULT SetRepChildRelationsToUpdate(const QKTRepChildRelationsToUpdate& RepChildRelationsToUpdate) = 0;
  virtual HRESULT UpdateAllRepTrees(const unsigned char& ibRebuildRootNodeList, const unsigned char& ibRebuildFlag,
                                    const QKTNodeRelationInfo& iNodeRelationInfo,
                                    CATListValCATBaseUnknown_var* pNewRelationRepNodes,
                                    CATListValCATBaseUnknown_var* pNewObjectRepNodes,
                                    const unsigned char& ibTreeUpdateFlag) = 0;
  // Starts from a PDM node, which several rep nodes may show, so one call can touch several places
  // in the trees.
  virtual HRESULT UpdateRepTrees(const QKTIPdmNode_var& ispIPdmNodeOnStart,
                                 const CATListValQKTNodeRelationInfo& iNodeRelationInfos,
                                 const unsigned char& ibFirstLevelOnly,
                                 CATListValCATBaseUnknown_var* pNewRelationRepNodes,
                                 CATListValCATBaseUnknown_var* pNewObjectRepNodes,
                                 const unsigned char& ibAddNewChildren) = 0;
  // Starts from exactly one rep node. Three flags follow the out lists, in the order add, update
  // window, list existing.
  virtual HRESULT UpdateRepTree(const QKTIRepNode_var& ispIRepNode,
                                const CATListValQKTNodeRelationInfo& iNodeRelationInfos,
                                const unsigned char& ibFirstLevelOnly,
                                CATListValCATBaseUnknown_var* pNewRelationRepNodes,
                                CATListValCATBaseUnknown_var* pNewObjectRepNodes,
                                const unsigned char& ibAddNewChildren, const unsigned char& ibUpdateWindow,
                                const unsigned char& ibListExistingChildren) = 0;
  virtual HRESULT UpdateRepTreeAfterGetFilteredModels(QKTIRepNode_var* pspIRepNodeOnRootPartNode) = 0;
  // The input list holds PDM nodes, not rep nodes. With the empty-first flag set, handles to
  // earlier root nodes may no longer belong to a tree.
  virtual HRESULT AddAsRepRootNodes(const CATListValCATBaseUnknown_var& iPdmNodes, const unsigned char& ibEmptyFirst,
                                    const unsigned char& ibRootNodeFlag, CATListValCATBaseUnknown_var* pResultNodes1,
                                    CATListValCATBaseUnknown_var* pResultNodes2) = 0;
  virtual HRESULT GetRepRootNodes(CATListValCATBaseUnknown_var* pListOfNodes, const unsigned char& ibRootNodeFlag,
                                  const unsigned char& ibNavigationTreeOrder) = 0;
  virtual HRESULT GetAllRepNodes(CATListValCATBaseUnknown_var* pListOfNodes) = 0;
  // The key identifies a rep node here; to search by PDM key, use the PDM node container.
  virtual HRESULT GetRepNodeByKey(const CATUnicodeString& iusKey, QKTIRepNode_var* pspIRepNode,
                                  unsigned char* pbFound) = 0;
  // The handle is passed by pointer and may be reset, so do not use it afterwards without testing
  // it.
  virtual HRESULT RecursiveRemoveRepTree(QKTIRepNode_var* pspIRepNode, const unsigned char& ibReport) = 0;
  // Left and right have the same type, so swapping them compiles but reverses the relation.
  virtual HRESULT CreateRelation(const CATUnicodeString& iusRelationClass, const QKTIRepNode_var& ispIRepNodeOnLeft,
                                 const QKTIRepNode_var& ispIRepNodeOnRight,
                                 const QKTDialogAttributeList& iRelationAttributes) = 0;
  virtual HRESULT DeExpand(QKTIRepNode_var* pspIRepNode) = 0;
  virtual HRESULT SetQktFrmWindowPtr(CATFrmNavigGraphicWindow* pFrmNavigGraphicWindow) = 0;
  // Expects the address of a CATFrmNavigGraphicWindow pointer; the address of a CATFrmWindow
  // pointer does not convert to it.
  virtual HRESULT GetQktFrmWindowPtr(CATFrmNavigGraphicWindow** ppFrmNavigGraphicWindow) = 0;
  // Unbinds the window. Do this before the window is destroyed, since a plain pointer does not
  // notice its end.
  virtual HRESULT SetQktFrmWindowPtrToNull() = 0;
  virtual HRESULT QktFrmWindowPtrIsSet(unsigned char* pbFrmWindowPtrIsSet) = 0;
  virtual HRESULT Cleanup() = 0;
  virtual HRESULT GetId(int* pId) = 0;
  virtual HRESULT CreateDefaultRootNode() = 0;
};

#endif
