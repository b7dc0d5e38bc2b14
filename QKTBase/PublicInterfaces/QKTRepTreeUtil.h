// Static services over the rep trees shown in PDM windows and work containers: what a rep node
// shows (part, part-to-part relation, CATIA file, CATProduct), list filters, what a selection
// stands for, the CATIA files of a part along its filtered-models PDM tree, the product
// sub-structure below a part, copying the expansion of one tree into another, PDM window
// refresh and action stamping, and the creation of relations between rep nodes.
//
// Every operation is static, returns an HRESULT and hands results back through pointers; flags
// are unsigned char used as booleans (0 false, 1 true). Rep node lists are host lists of
// handles (1-based, insertion order kept) whose entries answer QKTIRepNode. Besides success
// and failures with an attached error, "not found" and "not possible" answers are plain
// failures (E_FAIL without error object).
//
// Rep nodes, containers and PDM nodes are reached only through their interfaces.
#ifndef QKTRepTreeUtil_h
#define QKTRepTreeUtil_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"
#include "QKTRepChildren.h"

class CATCommand;
class CATError;
class CATFrmNavigGraphicWindow;
class CATFrmWindow;
class CATIProduct_var;
class CATListValCATBaseUnknown_var;
class CATListValCATUnicodeString;
class CATListValQKTNodeRelationInfo;
class QKTCreateRelationDialog;
class QKTCreateRelationNotif;
class QKTDialogAttributeList;
class QKTIPdmNode_var;
class QKTIRepNode_var;
class QKTIRepNodeCont_var;
class QKTNodeRelationInfo;
class QKTPdmTree;
class QKTPdmTreeObj;
class QKTPdmTreeRel;
class QKTUpdateQktWindowNotif;

class QKTRepTreeUtil {
  friend class TSTRepTreeUtilAccess;

 public:
  // ---- Process-wide objects (built when the base library loads) --------------------------------

  // Sender of the create-relation notification; no parent, no name.
  static CATCommand s_Command;
  // The PDM windows handle this notification class; its recreate-root-nodes flag is false.
  static QKTUpdateQktWindowNotif s_UpdateQktWindowNotif;
  // Refilled by every SendCreateRelationNotification; keeps the pair of the last paste.
  static QKTCreateRelationNotif s_CreateRelationNotif;

  // ---- What one rep node shows -------------------------------------------------------------------

  // True when the rep node shows a PDM part object (a relation gives false); the part's
  // "CatiaPartNumber" when asked (missing or empty fails).
  static HRESULT RepresentsPdmPartNode(const QKTIRepNode_var& spIRepNode, unsigned char* pbRepresentsPdmPartNode,
                                       CATUnicodeString* pusPartNumber = NULL);
  // True when the rep node shows a part-to-part relation.
  static HRESULT RepresentsPdmPartPartRelationNode(const QKTIRepNode_var& spIRepNode,
                                                   unsigned char* pbRepresentsPdmPartPartRelationNode);
  // True when the rep node shows a CATIA file object; its file name and CATIA document type when
  // asked (filled only then).
  static HRESULT RepresentsCatiaFileNode(const QKTIRepNode_var& spIRepNode, unsigned char* pbRepresentsCatiaFileNode,
                                         CATUnicodeString* pusFileName = NULL,
                                         CATUnicodeString* pusCatiaDocType = NULL);
  // True when the rep node shows a CATProduct file object; a relation rep node fails.
  static HRESULT RepresentsCatProductNode(const QKTIRepNode_var& spIRepNode,
                                          unsigned char* pbRepresentsCatProductNode);
  // True when the CATIA file of the object rep node above is open in the session. Fails only for
  // a null handle or flag; any later failure answers false.
  static HRESULT ParentCatDocObjIsInSession(const QKTIRepNode_var& spIRepNode, unsigned char* pbIsInSession);

  // ---- List filters ------------------------------------------------------------------------------

  // The entry whose PDM node carries the newest "CatiaRevision" (numbers by number, else text
  // order); the first of equal ones wins. An empty list, or only empty revisions, fails.
  static HRESULT FilterForLatestVersion(const CATListValCATBaseUnknown_var& ListToFilter,
                                        QKTIRepNode_var* pspIRepNode);
  // Each PDM node shown by the list once, part nodes first, with the first rep node that shows
  // it. With bOnlyNonProductFiles, entries whose CATIA file name has no extension or the
  // extension "CATProduct" are left out.
  static HRESULT FilterForUniquePdmNodes(const CATListValCATBaseUnknown_var& ListOfRepNodes,
                                         CATListValCATBaseUnknown_var* pListOfPdmNodes,
                                         CATListValCATBaseUnknown_var* pListOfRepNodes,
                                         const unsigned char& bOnlyNonProductFiles);
  // The same, split into PDM objects and PDM relations, each with its rep node; every list may
  // be null, each given one is emptied first.
  static HRESULT FilterForUniquePdmNodes2(const CATListValCATBaseUnknown_var& ListOfRepNodes,
                                          CATListValCATBaseUnknown_var* pObjNodes,
                                          CATListValCATBaseUnknown_var* pRelNodes,
                                          CATListValCATBaseUnknown_var* pObjRepNodes,
                                          CATListValCATBaseUnknown_var* pRelRepNodes);
  // One display string per rep node, in order; the out list is emptied first.
  static HRESULT GetDisplayStrings(const CATListValCATBaseUnknown_var& ListOfRepNodes,
                                   CATListValCATUnicodeString* pDisplayStrings);
  // Whether a list entry has the rep node's own key.
  static HRESULT CheckIfExistsInObjList(const QKTIRepNode_var& spIRepNode,
                                        const CATListValCATBaseUnknown_var& ListOfRepNodes, unsigned char* pbExists);
  // Whether a list entry shows a PDM node of the same key.
  static HRESULT CheckIfExistsInObjListByPdmNodeKey(const QKTIRepNode_var& spIRepNode,
                                                    const CATListValCATBaseUnknown_var& ListOfRepNodes,
                                                    unsigned char* pbExists);
  // Appends the rep node unless the list holds it (by rep node key, or by PDM node key).
  static HRESULT SetAdd(const QKTIRepNode_var& spIRepNode, CATListValCATBaseUnknown_var* pRepNodeList,
                        const unsigned char& bByPdmNodeKey);

  // ---- Selected-node resolution -----------------------------------------------------------------

  // The object rep node and the relation rep node a selected rep node stands for (either may be
  // NULL_var). With relations hidden, bWithRelation asks for the parent of an object rep node.
  static HRESULT GetActualRepNodesFromSelectedNode(const QKTIRepNode_var& spIRepNodeOnSelectedNode,
                                                   QKTIRepNode_var* pspIRepNodeOnPdmObjNode,
                                                   QKTIRepNode_var* pspIRepNodeOnPdmRelNode,
                                                   const unsigned char& bWithRelation);
  // Per selected node in order: its object rep node, then its relation rep node (those present).
  static HRESULT GetActualRepNodesFromSelectedNodes(const CATListValCATBaseUnknown_var& SelectedNodes,
                                                    CATListValCATBaseUnknown_var* pActualRepNodes,
                                                    const unsigned char& bWithRelation);
  // The relation rep node of the pair when there is one, else the object rep node.
  static HRESULT GetActualRepNodeFromSelectedNode(const QKTIRepNode_var& spIRepNodeOnSelectedNode,
                                                  QKTIRepNode_var* pspIRepNodeOnActualNode,
                                                  const unsigned char& bWithRelation);

  // ---- Following PDM trees to file nodes ---------------------------------------------------------

  // Grows the part rep node's tree along every relation of its filtered-models PDM tree.
  static HRESULT ExpandToRelatedFiles(QKTIRepNode_var* pspIRepNodeOnPart);
  // The relation rep nodes of that class and direction directly below the object rep node and,
  // in parallel, the one object rep node below each. Both lists are emptied first.
  static HRESULT GetRelatedRightNodes(const QKTIRepNode_var& spIRepNodeOnObject, const CATUnicodeString& usRelationClass,
                                      const CATUnicodeString& usDirection,
                                      CATListValCATBaseUnknown_var* pRelationRepNodes,
                                      CATListValCATBaseUnknown_var* pObjectRepNodes);

  // ---- Related CATIA file queries ----------------------------------------------------------------

  // Whether exactly one main CATIA file rep node stands below the part along its PDM tree; that
  // node, marked "QktIsMainCatiaFile" (and the part "QktMainCatiaFileIsMarked"). Two or more
  // are a plain failure.
  static HRESULT RelatedMainCatiaFileNodeExists(const QKTIRepNode_var& spIRepNodeOnPart, unsigned char* pbExists,
                                                QKTIRepNode_var* pspIRepNodeOnMainFileNode);
  // The auxiliary CATIA file rep nodes of the part (never its marked main file) and the relation
  // rep node above each.
  static HRESULT RelatedAuxiliaryCatiaFileNodesExist(const QKTIRepNode_var& spIRepNodeOnPart, unsigned char* pbExist,
                                                     CATListValCATBaseUnknown_var* pAuxiliaryFileRepNodes,
                                                     CATListValCATBaseUnknown_var* pParentRepNodes);
  // The auxiliary files, then the main file.
  static HRESULT RelatedCatiaFileNodesExist(const QKTIRepNode_var& spIRepNodeOnPart, unsigned char* pbExist,
                                            CATListValCATBaseUnknown_var* pAllFileRepNodes);
  // The file rep nodes of every part of the list, part after part; a part whose query fails is
  // reported in the information list and passed over.
  static HRESULT GetAllRelatedCatiaFileNodes(const CATListValCATBaseUnknown_var& PartRepNodes,
                                             CATListValCATBaseUnknown_var* pAllFileRepNodes);
  // The file rep nodes of the sub-structure parts below the node, then of the node itself.
  static HRESULT GetAllCatiaFileNodesOfTree(const QKTIRepNode_var& spIRepNode,
                                            CATListValCATBaseUnknown_var* pAllFileRepNodes);
  // CATIA part number and CATIA file name of a part (its main file), a file, or a relation rep
  // node (answering for the object below it).
  static HRESULT GetPartNumberAndFileName(const QKTIRepNode_var& spIRepNode, CATUnicodeString* pusPartNumber,
                                          CATUnicodeString* pusFileName);

  // ---- Sub-structure collection ------------------------------------------------------------------

  // The structure relation rep nodes leaving the part left to right and the object rep node
  // below each; both given lists are emptied first. A component has none. An instance name used
  // twice in one class gives the warning "InstanceNameOccursMoreThanOnce_1023".
  static HRESULT GetAllDirectSubStructureNodes(const QKTIRepNode_var& spIRepNodeOnPart,
                                               CATListValCATBaseUnknown_var* pRelationRepNodes,
                                               CATListValCATBaseUnknown_var* pObjectRepNodes);
  // The same over the whole depth, in pre-order, appended to the given lists.
  static HRESULT GetAllSubStructureNodes(const QKTIRepNode_var& spIRepNode,
                                         CATListValCATBaseUnknown_var* pRelationRepNodes,
                                         CATListValCATBaseUnknown_var* pObjectRepNodes);
  // The unique PDM object and relation nodes of the node and of its whole sub-structure.
  static HRESULT GetAllExpandedSubStrucPdmNodes(const QKTIRepNode_var& spIRepNode,
                                                CATListValCATBaseUnknown_var* pSubStrucPdmObjNodes,
                                                CATListValCATBaseUnknown_var* pSubStrucPdmRelNodes);
  // One rep node for each of those unique PDM object and relation nodes.
  static HRESULT GetAllExpandedSubStrucRepNodes(const QKTIRepNode_var& spIRepNode,
                                                CATListValCATBaseUnknown_var* pSubStrucRepObjNodes,
                                                CATListValCATBaseUnknown_var* pSubStrucRepRelNodes);

  // Notes on the object rep node, and with iWholeDepth on every object rep node the expand's
  // relation shows below it, that an expand of that relation read the node from the PDM: the
  // PDM answered the relations it holds of the node, none for a node the rep tree shows without
  // children through it. The note is no relation to display: a refresh does not expand the node
  // for it.
  static HRESULT MarkReadByExpand(const QKTIRepNode_var& spIRepNode, const QKTNodeRelationInfo& Relation,
                                  unsigned char iWholeDepth);
  // Whether an expand of the relation read the object rep node from the PDM (see above).
  static HRESULT WasReadByExpand(const QKTIRepNode_var& spIRepNode, const QKTNodeRelationInfo& Relation,
                                 unsigned char* pbRead);
  // Gives the target rep node the notes of what an expand read that the source rep node holds.
  static HRESULT CopyReadByExpand(const QKTIRepNode_var& spIRepNodeOnSource, const QKTIRepNode_var& spIRepNodeOnTarget);

  // ---- Copying rep tree information --------------------------------------------------------------

  // Makes the target rep tree show the PDM structure expanded as the source tree does.
  static HRESULT CopyRepTreeInformation(const QKTIRepNode_var& spIRepNodeOnSourceNode,
                                        QKTIRepNode_var* pspIRepNodeOnTargetNode,
                                        const CATListValQKTNodeRelationInfo& RelationsToDisplay,
                                        unsigned char bUpdateWindow);
  // New root rep nodes in the container for the source object rep nodes, each with the source's
  // tree copied into it.
  static HRESULT CopyRepTreeInfoToRepNodeCont(const CATListValCATBaseUnknown_var& SourceRepNodes,
                                              QKTIRepNodeCont_var* pspIRepNodeCont,
                                              const CATListValQKTNodeRelationInfo& RelationsToDisplay);
  static HRESULT CopyRepTreeInfoToRepNodeCont(const QKTIRepNode_var& spIRepNodeOnSourceNode,
                                              QKTIRepNodeCont_var* pspIRepNodeCont,
                                              const CATListValQKTNodeRelationInfo& RelationsToDisplay);
  // Copies the source's tree into every target rep node that shows the same PDM node.
  static HRESULT CopyRepTreeInformationToAppropriateNodes(const QKTIRepNode_var& spIRepNodeOnSourceNode,
                                                          CATListValCATBaseUnknown_var* pTargetRepNodes);

  // ---- PDM window refresh and action stamping ----------------------------------------------------

  // Root list, tree elements and title of a PDM window follow its rep node container.
  static HRESULT UpdateQktWindow(CATFrmWindow* pFrmWindow, const unsigned char& bUpdateRootNodeList,
                                 const unsigned char& bResortRootNodes);
  // Stamps the current action index on the PDM node behind the rep node and, as asked, behind
  // its direct children or all its descendants.
  static HRESULT SetCurrentActionIndexToPdmNode(QKTIRepNode_var* pspIRepNode, const QKTRepChildren& RepChildren);
  // Moves the rep node from the old PDM node to the new one.
  static HRESULT ReplacePdmNodeOfRepNode(const QKTIRepNode_var& spIRepNode, QKTIPdmNode_var& spIPdmNodeOnOldNode,
                                         QKTIPdmNode_var& spIPdmNodeOnNewNode);

  // ---- Relations between rep nodes ---------------------------------------------------------------

  // Delivers the filled notification from the sender to the create-relation dialog. The part of
  // the UI library that knows the dialog's class registers it; unregistered, a paste fails with
  // an internal error naming it. Returns the previous one.
  typedef HRESULT (*CreateRelationDelivery)(QKTCreateRelationDialog* ipDialog, CATCommand* ipSender,
                                            QKTCreateRelationNotif* ipNotification);
  static CreateRelationDelivery SetCreateRelationDelivery(CreateRelationDelivery iDelivery);
  // Hands the pair of a paste (left: target, right: source) to the create-relation dialog.
  static HRESULT SendCreateRelationNotification(const QKTIRepNode_var& spIRepNodeOnLeftObject,
                                                const QKTIRepNode_var& spIRepNodeOnRightObject,
                                                const CATIProduct_var& spIProductOnPsnInstanceNode);
  // Whether the schema allows any relation between the two PDM objects.
  static HRESULT CheckForCreateRelation(const QKTIRepNode_var& spIRepNodeOnLeftObject,
                                        const QKTIRepNode_var& spIRepNodeOnRightObject);
  // Refuses a part-to-part relation of a part to itself or one that would close a cycle; the
  // refusal comes back as the flag and a message for the user.
  static HRESULT ValidateForCreateRelation(const CATUnicodeString& usRelationClassName,
                                           const QKTIRepNode_var& spIRepNodeOnTargetNode,
                                           const QKTIRepNode_var& spIRepNodeOnSourceNode,
                                           unsigned char* pbCreateRelationAllowed, CATError** ppMessageToUser);
  // The right part's part number, a dot and the lowest free number.
  static HRESULT SuggestInstanceName(const QKTIRepNode_var& spIRepNodeOnLeftPart,
                                     const QKTIRepNode_var& spIRepNodeOnRightPart,
                                     CATUnicodeString* pusSuggestedInstanceName);
  // The relations of the class from the left object that the PDM holds now, read into the graph
  // (one expand along the relation); their nodes in *oRelNodes when given.
  static HRESULT ReadPdmRelationsFrom(const CATUnicodeString& usRelationClassName, const QKTIPdmNode_var& spIPdmNodeOnLeft,
                                      CATListValCATBaseUnknown_var* oRelNodes);
  // The message that the PDM holds a relation of the class between the two objects already: the
  // left and right objects' texts and the relation class; nothing is sent for it.
  static CATError* PairAlreadyRelatedError(const QKTIPdmNode_var& spIPdmNodeOnLeft, const QKTIPdmNode_var& spIPdmNodeOnRight,
                                           const CATUnicodeString& usRelationClassName);
  // Whether a failure is that refusal.
  static bool IsPairAlreadyRelated(HRESULT iFailure);
  // Creates the relation through the container and brings the rep trees up to date. The window
  // shows the left object's relations of the class as the PDM holds them (those another user made
  // meanwhile too); a pair the PDM relates already is named and not sent.
  static HRESULT CreateRelationAndUpdateRep(const CATUnicodeString& usRelationClassName,
                                            const QKTIRepNode_var& spIRepNodeOnLeftObject,
                                            const QKTIRepNode_var& spIRepNodeOnRightObject,
                                            CATIProduct_var* pspIProductOnPsnInstanceNode,
                                            const QKTDialogAttributeList& RelationAttributes);

 private:
  QKTRepTreeUtil() = delete;

  // Appends the rep nodes whose PDM node class is one of the names (exact); the out list is not
  // emptied.
  static HRESULT FilterRepNodesByClass(const CATListValCATBaseUnknown_var& ListOfRepNodes,
                                       const CATListValCATUnicodeString& ClassNames,
                                       CATListValCATBaseUnknown_var* pFilteredRepNodes);

  // The walk along a part-to-file PDM tree: the file rep nodes of type usType ("Main" or
  // "Auxiliary") below the part rep node and the relation rep node above each.
  static HRESULT GetCatiaFileNodesFromPartNode(const QKTIRepNode_var& spIRepNodeOnPart,
                                               QKTPdmTree* pPartToFilePdmTree, const CATUnicodeString& usType,
                                               CATListValCATBaseUnknown_var* pFileRepNodes,
                                               CATListValCATBaseUnknown_var* pParentRepNodes);
  static HRESULT FollowRelation(const CATUnicodeString& usPartClass, const CATUnicodeString& usType,
                                const CATListValCATBaseUnknown_var& SourceObjectNodes,
                                QKTPdmTreeRel* pPdmTreeRelToFollow,
                                CATListValCATBaseUnknown_var* pResultObjectNodes);
  static HRESULT ProcessObjects(const CATUnicodeString& usPartClass, const CATUnicodeString& usType,
                                const CATListValCATBaseUnknown_var& CandidateNodes, QKTPdmTreeObj* pPdmTreeObj,
                                CATListValCATBaseUnknown_var* pResultObjectNodes);
  static HRESULT FilterFittingResultObjectNodes(const CATUnicodeString& usPartClass, const CATUnicodeString& usType,
                                                const CATListValCATBaseUnknown_var& CandidateNodes,
                                                QKTPdmTreeObj* pPdmTreeObj,
                                                CATListValCATBaseUnknown_var* pResultNodes);

  // Whether an instance name occurs twice among the relations of the list; the first repeated
  // name.
  static HRESULT CheckForDuplicateInstanceName(const CATListValCATBaseUnknown_var& PartToPartRelRepNodes,
                                               unsigned char* pbDuplicateInstanceNameExists,
                                               CATUnicodeString* pusDuplicateInstanceName);

  // The pieces of the PDM window refresh.
  static HRESULT UpdateRepRootNodeListInQktWindow(CATFrmNavigGraphicWindow* pFrmNavigGraphicWindow,
                                                  const unsigned char& bResortRootNodes);
  static HRESULT CompareRepRootNodes(const CATListValCATBaseUnknown_var& QktContainerRepRootNodes,
                                     const CATListValCATBaseUnknown_var& NavigBoxRepRootNodes,
                                     CATListValCATBaseUnknown_var* pFittingQktContainerRepRootNodes,
                                     CATListValCATBaseUnknown_var* pSurplusQktContainerRepRootNodes,
                                     CATListValCATBaseUnknown_var* pSurplusNavigBoxRepRootNodes);
  static HRESULT UpdateExistingRepNodesInQktWindow(CATFrmNavigGraphicWindow* pFrmNavigGraphicWindow);
  static HRESULT UpdateRepNodes(const CATListValCATBaseUnknown_var& RepNodes);
  static HRESULT UpdateRepNode(const QKTIRepNode_var& spIRepNode);
};

#endif
