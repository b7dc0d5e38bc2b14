// The rep node container: the model behind the tree of one PDM window, or of a window-less work
// tree (the rep node clipboard, a query result, a structure being loaded). It owns its rep nodes
// (in the buckets of QKTNodeContainer), knows the window it is shown in without owning it, holds
// the PDM graph and is registered there, builds rep trees from the graph, brings them up to date
// after merges, collapses them and drops what the graph no longer shows.
//
// Rep tree shape: object and relation rep nodes alternate; a child hangs below its parent by
// the node relation "RepToRep", every rep node below its PDM node by "PdmToRep".
#ifndef QKTERepNodeContOnRepNodeCont_h
#define QKTERepNodeContOnRepNodeCont_h

#include <functional>
#include <string>
#include <unordered_set>

#include "CATCallbackManager.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTHashTableQktNodeAttribute.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIRepNodeCont.h"
#include "QKTNodeContainer.h"
#include "QKTNodeRelationInfo.h"

class CATFrmWindow;
class CATListPtrQKTPdmTreeRel;
class CATNotification;

class QKTERepNodeContOnRepNodeCont : public QKTIRepNodeCont, public QKTNodeContainer {
  CATDeclareClass

 public:
  QKTERepNodeContOnRepNodeCont();
  ~QKTERepNodeContOnRepNodeCont() override;
  QKTERepNodeContOnRepNodeCont(const QKTERepNodeContOnRepNodeCont&) = delete;
  QKTERepNodeContOnRepNodeCont& operator=(const QKTERepNodeContOnRepNodeCont&) = delete;

  // ---- QKTIRepNodeCont, in declared order ----
  HRESULT UpdateQktWindow(const unsigned char& bUpdateRootNodeList, const unsigned char& bResortRootNodes) override;
  HRESULT SetPdmNodesToConsider(const QKTNodesToRetrieve& PdmNodesToConsider) override;
  HRESULT SetRepChildRelationsToUpdate(const QKTRepChildRelationsToUpdate& RepChildRelationsToUpdate) override;
  HRESULT UpdateAllRepTrees(const unsigned char& bUpdateRootNodeList, const unsigned char& bResortRootNodes,
                            const QKTNodeRelationInfo& RelationToDisplay,
                            CATListValCATBaseUnknown_var* pNewlyCreatedRelRepNodes,
                            CATListValCATBaseUnknown_var* pNewlyCreatedObjRepNodes,
                            const unsigned char& bUpdateChildren) override;
  HRESULT UpdateRepTrees(const QKTIPdmNode_var& spIPdmNodeOnStartNode,
                         const CATListValQKTNodeRelationInfo& RelationsToDisplay, const unsigned char& bOnlyFirstLevel,
                         CATListValCATBaseUnknown_var* pNewlyCreatedRelRepNodes,
                         CATListValCATBaseUnknown_var* pNewlyCreatedObjRepNodes,
                         const unsigned char& bUpdateChildren) override;
  HRESULT UpdateRepTree(const QKTIRepNode_var& spIRepNode, const CATListValQKTNodeRelationInfo& RelationsToDisplay,
                        const unsigned char& bOnlyFirstLevel, CATListValCATBaseUnknown_var* pNewlyCreatedRelRepNodes,
                        CATListValCATBaseUnknown_var* pNewlyCreatedObjRepNodes, const unsigned char& bUpdateChildren,
                        const unsigned char& bUpdateWindow, const unsigned char& bCollectExisting) override;
  HRESULT UpdateRepTreeAfterGetFilteredModels(QKTIRepNode_var* pspIRepNodeOnRootPartNode) override;
  HRESULT AddAsRepRootNodes(const CATListValCATBaseUnknown_var& RepNodes, const unsigned char& bClearFirst,
                            const unsigned char& bOnePerPdmNode, CATListValCATBaseUnknown_var* pNewRootRepNodes,
                            CATListValCATBaseUnknown_var* pSourceRepNodes) override;
  HRESULT GetRepRootNodes(CATListValCATBaseUnknown_var* pListOfNodes, const unsigned char& bOnlyAffectedByCurrentAction,
                          const unsigned char& bIgnoreWindow) override;
  HRESULT GetAllRepNodes(CATListValCATBaseUnknown_var* pListOfNodes) override;
  HRESULT GetRepNodeByKey(const CATUnicodeString& usKey, QKTIRepNode_var* pspIRepNode,
                          unsigned char* pbNodeFound) override;
  HRESULT RecursiveRemoveRepTree(QKTIRepNode_var* pspIRepNode, const unsigned char& bReportDeletedRepNodes) override;
  HRESULT CreateRelation(const CATUnicodeString& usRelationClass, const QKTIRepNode_var& spIRepNodeOnLeftObject,
                         const QKTIRepNode_var& spIRepNodeOnRightObject,
                         const QKTDialogAttributeList& RelationAttributes) override;
  HRESULT DeExpand(QKTIRepNode_var* pspIRepNode) override;
  HRESULT SetQktFrmWindowPtr(CATFrmNavigGraphicWindow* pFrmNavigGraphicWindow) override;
  HRESULT GetQktFrmWindowPtr(CATFrmNavigGraphicWindow** ppFrmNavigGraphicWindow) override;
  HRESULT SetQktFrmWindowPtrToNull() override;
  HRESULT QktFrmWindowPtrIsSet(unsigned char* pbFrmWindowPtrIsSet) override;
  HRESULT Cleanup() override;
  HRESULT GetId(int* pId) override;
  HRESULT CreateDefaultRootNode() override;

  // ---- Link to the PDM graph ----
  HRESULT SetLinkToGlobalPdmNodeContainer();
  // Without a link (the graph could not be had at construction) a successful no-op.
  HRESULT RemoveLinkToGlobalPdmNodeContainer();

  // ---- Lookups, removal and the window ----
  HRESULT RemoveRepNodeFromContainer(QKTIRepNode_var* pspIRepNode, const unsigned char& bReportDeletedRepNodes);
  HRESULT WindowNeedsToBeUpdated(const QKTIRepNode_var& spIRepNodeOnLeftRepNode,
                                 const QKTIRepNode_var& spIRepNodeOnNewRepNode, const QKTNodeRelationInfo& RelationInfo,
                                 unsigned char* pbWindowNeedsUpdate);
  HRESULT SetFrmWindowPtrToAllContainedRepNodes();
  HRESULT GetPdmNodesFromRepNodeList(const CATListValCATBaseUnknown_var& RepNodes,
                                     CATListValCATBaseUnknown_var* pPdmObjNodes,
                                     CATListValCATBaseUnknown_var* pPdmRelNodes);
  HRESULT QktWindowContainsValidNodes(CATFrmNavigGraphicWindow* pFrmNavigGraphicWindow,
                                      unsigned char* pbContainsValidNodes);

  // ---- Building rep trees ----
  HRESULT CreateRepNodeBase(const CATUnicodeString& usKey, CATBaseUnknown_var* pspBaseUnknownOnRepNode);
  HRESULT CreateRepNode(const QKTIRepNode_var& spIRepNodeOnParent, const QKTIPdmNode_var& spIPdmNode,
                        QKTIRepNode_var* pspIRepNodeOnNewChild, const QKTNodeRelationInfo& RelationInfo,
                        CATListValCATBaseUnknown_var* pNewlyCreatedRelRepNodes,
                        CATListValCATBaseUnknown_var* pNewlyCreatedObjRepNodes);
  HRESULT FindCorrespondingRepNode(const QKTIRepNode_var& spIRepNodeOnParent, const QKTIPdmNode_var& spIPdmNodeOnChild,
                                   QKTIRepNode_var* pspIRepNodeOnChild);
  HRESULT SetRelationsToDisplay(const CATListValQKTNodeRelationInfo& Relations, QKTIRepNode_var* pspIRepNode);
  HRESULT GetPdmNodesToBeShownAsChildren(const QKTIRepNode_var& spIRepNode,
                                         const CATListValQKTNodeRelationInfo& Relations,
                                         CATListValCATBaseUnknown_var* pPdmNodesToBeShown,
                                         CATListValQKTNodeRelationInfo* pPdmRelationsToBeShown);
  HRESULT RecursiveUpdateRepTreeAdd(QKTIRepNode_var* pspIRepNodeOnParent,
                                    const CATListValQKTNodeRelationInfo& RelationsToDisplay,
                                    const unsigned char& bOnlyFirstLevel, unsigned char bFirstLevel,
                                    unsigned char* pbWindowNeedsUpdate,
                                    CATListValCATBaseUnknown_var* pNewlyCreatedRelRepNodes,
                                    CATListValCATBaseUnknown_var* pNewlyCreatedObjRepNodes,
                                    const unsigned char& bCollectExisting, int Depth);
  // A relation rep node shows one object: surplus children (left by a relation that now leads
  // elsewhere) are removed with their subtrees, keeping the child of the far object the relation
  // leads to now, or else the one whose PDM node has the highest action index.
  HRESULT PruneRelationRepNodeChildren(const QKTIRepNode_var& spIRepNodeOnRelation,
                                       const QKTIPdmNode_var& spIPdmNodeOnFarObject);

  // ---- Update drivers ----
  HRESULT UpdateRepTreeIntern(const QKTIRepNode_var& spIRepNode, const CATListValQKTNodeRelationInfo& RelationsToDisplay,
                              const unsigned char& bOnlyFirstLevel, unsigned char* pbWindowNeedsUpdate,
                              CATListValCATBaseUnknown_var* pNewlyCreatedRelRepNodes,
                              CATListValCATBaseUnknown_var* pNewlyCreatedObjRepNodes,
                              const unsigned char& bUpdateChildren, const unsigned char& bCollectExisting);
  HRESULT UpdateRepNodeList(const CATListValCATBaseUnknown_var* pRepNodes, const CATListPtrQKTPdmTreeRel& PdmTreeRels,
                            const CATListValQKTNodeRelationInfo& NodeRelInfos);
  HRESULT Clear();

  // ---- Collapse ----
  HRESULT DeExpandRootRepNode(QKTIRepNode_var* pspIRepNode);
  HRESULT DeExpandRelationNode(QKTIRepNode_var* pspIRepNode);

  // The bound window ends: it is forgotten by the container and its rep nodes.
  void OnWindowDeleted(CATCallbackEvent iEvent, void* iPublisher, CATNotification* iNotification,
                       CATSubscriberData iData, CATCallback iCallback);

  // Deepest object level a build expands when the schema sets no smaller limit: keeps the
  // recursion within the stack on any graph.
  static const int s_HardExpansionLevelLimit = 400;

 private:
  // The container's own component, as its rep nodes and the PDM graph know it.
  CATBaseUnknown* Component() const { return QKTIRepNodeCont::GetImpl(); }
  // Fails cleanly when the graph could not be had at construction.
  HRESULT CheckPdmGraphLink();
  // Binds to or unbinds from the window's end.
  void WatchWindow(CATFrmNavigGraphicWindow* pFrmNavigGraphicWindow);
  void UnwatchWindow();
  // The maximum-expansion information when a build of this call stopped at the level limit
  // (cleared), else S_OK.
  HRESULT ReportMaxExpansionLevel();
  // Whether a result carries the maximum-expansion information.
  static bool IsMaxExpansionLevelInfo(HRESULT iRC);
  // Runs a batch of single-tree updates as one action: they leave the action index alone while
  // the batch runs (the flag is given back on every way out), a batch that did not fail advances
  // it once, and a level limit the batch met (flagged through its argument) is reported after it.
  HRESULT RunBatch(const std::function<HRESULT(bool* pbMaxLevelReached)>& iBatch);
  // Enters the PDM keys of the rep nodes above the start rep node into the branch of the build.
  HRESULT EnterStartAncestors(const QKTIRepNode_var& spIRepNodeOnStart);
  void LeaveStartAncestors();
  // The bound window as the rep nodes hold it (null without a window).
  CATFrmWindow* FrameWindow() const;
  // The roots shown in the bound window's navigation box, in the box's order.
  HRESULT GetWindowRoots(CATListValCATBaseUnknown_var* pRoots);

  CATFrmNavigGraphicWindow* m_pQktFrmNavigGraphicWindow;  // not owned, not counted
  QKTIPdmNodeCont_var m_spIPdmNodeCont;
  unsigned char m_bIncActionIndex;
  QKTNodesToRetrieve m_PdmNodesToConsider;
  QKTRepChildRelationsToUpdate m_RepChildRelationsToUpdate;
  int m_Id;
  CATHashTabQKTHashTableQktNodeAttribute m_PdmNodesInCurrentBranch;
  // The PDM keys of the rep nodes above the start rep node of the build under way (entered into
  // m_PdmNodesInCurrentBranch too), so that a build started below a cycle stops at it.
  std::unordered_set<std::string> m_StartAncestorPdmKeys;

 public:
  static int s_NextRepNodeContId;
  static int s_RepNodeCounter;
  static int s_MaxExpansionLevel;
  static unsigned char s_bMaxExpansionLevelReached;
  // The level that stopped the last build: the schema's, or the hard limit when the schema has
  // none (or a larger one).
  static int s_ReachedExpansionLevel;
};

#endif
