// Rep tree doubles for the rep tree utilities: rep nodes over the PDM graph doubles and a rep
// node container that builds one tree level at a time from a scripted PDM structure.
//
// A TSTTreeRepNode component answers QKTIRepNode: it shows the PDM node it was given (or none),
// keeps its children (in order), its relations to be displayed and its container.
// A TSTTreeRepCont component answers QKTIRepNodeCont: UpdateRepTree adds to the rep node, for
// every PDM child of its PDM node in m_Structure that it does not show yet, a child rep node,
// records the call (with the container's settings and the keys that carry the current action
// index at that moment) and raises the action index, as a container's single-tree update does.
// AddAsRepRootNodes makes a root per source rep node that shows a PDM object; DeExpand records
// and drops the children; CreateRelation and UpdateRepTrees stand for the server and the
// update of the trees of a PDM node; UpdateAllRepTrees is counted.
#ifndef TSTRepTreeDoubles_h
#define TSTRepTreeDoubles_h

#include <map>
#include <set>
#include <string>
#include <vector>

#include "CATBaseUnknown.h"
#include "CATFrmNavigGraphicWindow.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTNodeRelationInfo.h"
#include "TSTInterfaceStubs.h"

class TSTTreeRepNode : public CATBaseUnknown {
  CATDeclareClass
 public:
  static CATBaseUnknown_var Create(const CATBaseUnknown_var& iPdmNode, const CATBaseUnknown_var& iCont);
  CATBaseUnknown_var m_spPdmNode;
  // Not counted: the container holds its rep nodes.
  CATBaseUnknown* m_pCont = nullptr;
  CATListValCATBaseUnknown_var m_Children;
  CATListValQKTNodeRelationInfo m_Relations;
  CATFrmWindow* m_pWindow = nullptr;  // the window showing it (not counted)
  bool m_bAffected = false;            // its PDM node is affected by the current action
};

class TSTETreeRepNode : public TSTStubRepNode {
  CATDeclareClass
 public:
  HRESULT GetPdmNode(QKTIPdmNode_var* pspIPdmNode, unsigned char ibPrintDebugInfo, unsigned char* pbFound) override;
  HRESULT GetPdmNodeKey(CATUnicodeString* pusPdmNodeKey) override;
  HRESULT GetDirectChildren(CATListValCATBaseUnknown_var* pListOfRepNodes) override;
  HRESULT GetAllChildren(CATListValCATBaseUnknown_var* pListOfRepNodes) override;
  HRESULT SetPdmRelationsToBeDisplayed(const CATListValQKTNodeRelationInfo& iNodeRelationInfos) override;
  HRESULT GetPdmRelationsToBeDisplayed(CATListValQKTNodeRelationInfo* pNodeRelationInfos) override;
  HRESULT GetRepNodeContainer(QKTIRepNodeCont_var* pspIRepNodeCont) override;
  HRESULT FrmWindowPtrExists(unsigned char* pbFrmWindowPtrExists) override;
  HRESULT GetFrmWindowPtr(CATFrmWindow** ppFrmWindow) override;
  HRESULT PdmNodeIsIsAffectedByCurrentAction(unsigned char* pbIsAffected) override;
};

struct TSTTreeUpdateCall {
  std::string key;  // PDM key of the rep node updated
  int nodesToConsider;
  int childRelationsToUpdate;
  int relationCount;
  int updateWindow;
  std::set<std::string> stamped;  // PDM keys carrying the current action index at the call
};

class TSTTreeRepCont : public CATBaseUnknown {
  CATDeclareClass
 public:
  static CATBaseUnknown_var Create();
  // PDM children of a PDM node, by key.
  std::map<std::string, std::vector<CATBaseUnknown_var>> m_Structure;
  // Every PDM node whose stamp the calls record.
  std::vector<CATBaseUnknown_var> m_Watched;
  int m_NodesToConsider = 2;
  int m_ChildRelationsToUpdate = 1;
  std::vector<TSTTreeUpdateCall> m_Updates;
  std::vector<std::string> m_DeExpanded;
  // UpdateRepTree of the rep node of this PDM key fails with the maximum-expansion information.
  std::string m_FailUpdateAt;
  // CreateRelation: the answer (failure with the server's refusal when not S_OK) and what it got.
  HRESULT m_CreateResult = S_OK;
  std::vector<std::string> m_Created;  // "class:leftKey->rightKey"
  // UpdateRepTrees: for the rep nodes that show its PDM node, new children (relation rep node
  // of m_spNewRel with an object rep node of m_spNewObj below); m_ExtraRelRepNodes more
  // relation rep nodes reported than object rep nodes.
  CATBaseUnknown_var m_spNewRel, m_spNewObj;
  int m_ExtraRelRepNodes = 0;
  std::vector<CATBaseUnknown_var> m_AllRepNodes;
  int m_UpdateAllCount = 0;
  // What GetRepRootNodes hands out, in order.
  CATListValCATBaseUnknown_var m_Roots;
};

class TSTETreeRepCont : public TSTStubRepNodeCont {
  CATDeclareClass
 public:
  HRESULT SetPdmNodesToConsider(const QKTNodesToRetrieve& PdmNodesToConsider) override;
  HRESULT SetRepChildRelationsToUpdate(const QKTRepChildRelationsToUpdate& RepChildRelationsToUpdate) override;
  HRESULT UpdateRepTree(const QKTIRepNode_var& ispIRepNode, const CATListValQKTNodeRelationInfo& iNodeRelationInfos,
                        const unsigned char& ibFirstLevelOnly, CATListValCATBaseUnknown_var* pNewRelationRepNodes,
                        CATListValCATBaseUnknown_var* pNewObjectRepNodes, const unsigned char& ibAddNewChildren,
                        const unsigned char& ibUpdateWindow, const unsigned char& ibListExistingChildren) override;
  HRESULT AddAsRepRootNodes(const CATListValCATBaseUnknown_var& iPdmNodes, const unsigned char& ibEmptyFirst,
                            const unsigned char& ibRootNodeFlag, CATListValCATBaseUnknown_var* pResultNodes1,
                            CATListValCATBaseUnknown_var* pResultNodes2) override;
  HRESULT DeExpand(QKTIRepNode_var* pspIRepNode) override;
  HRESULT CreateRelation(const CATUnicodeString& iusRelationClass, const QKTIRepNode_var& ispIRepNodeOnLeft,
                         const QKTIRepNode_var& ispIRepNodeOnRight,
                         const QKTDialogAttributeList& iRelationAttributes) override;
  HRESULT UpdateRepTrees(const QKTIPdmNode_var& ispIPdmNodeOnStart, const CATListValQKTNodeRelationInfo& iNodeRelationInfos,
                         const unsigned char& ibFirstLevelOnly, CATListValCATBaseUnknown_var* pNewRelationRepNodes,
                         CATListValCATBaseUnknown_var* pNewObjectRepNodes, const unsigned char& ibAddNewChildren) override;
  HRESULT GetRepRootNodes(CATListValCATBaseUnknown_var* pListOfNodes, const unsigned char& ibRootNodeFlag,
                          const unsigned char& ibNavigationTreeOrder) override;
  HRESULT UpdateAllRepTrees(const unsigned char& ibRebuildRootNodeList, const unsigned char& ibRebuildFlag,
                            const QKTNodeRelationInfo& iNodeRelationInfo, CATListValCATBaseUnknown_var* pNewRelationRepNodes,
                            CATListValCATBaseUnknown_var* pNewObjectRepNodes, const unsigned char& ibTreeUpdateFlag) override;
};

// A PDM window: a navigation window whose QKTIQktFrmWindow hands out its container and counts
// the title rebuilds.
class TSTQktWindow : public CATFrmNavigGraphicWindow {
  CATDeclareClass
 public:
  TSTQktWindow() : CATFrmNavigGraphicWindow(nullptr, "PDM") {}
  CATBaseUnknown_var m_spCont;
  int m_TitleUpdates = 0;
};

class TSTEQktWindow : public TSTStubQktFrmWindow {
  CATDeclareClass
 public:
  HRESULT GetRepNodeContainer(QKTIRepNodeCont_var* pspIRepNodeCont) override;
  HRESULT UpdateWindowTitle() override;
};

TSTTreeRepNode* TSTTreeNode(const CATBaseUnknown_var& iRepNode);
TSTTreeRepCont* TSTTreeCont(const CATBaseUnknown_var& iCont);
// A rep node of the PDM node in the container, appended to the parent's children when given.
CATBaseUnknown_var TSTTreeAdd(const CATBaseUnknown_var& iCont, const CATBaseUnknown_var& iPdmNode,
                              const CATBaseUnknown_var& iParent = NULL_var);
// The PDM key of a rep node ("" without PDM node).
std::string TSTTreeKey(const CATBaseUnknown_var& iRepNode);

#endif
