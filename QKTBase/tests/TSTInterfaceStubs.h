// Stub implementations of the add-in's interfaces for test doubles: every operation answers
// E_NOTIMPL (a value getter its empty value), so a double overrides only the operations a
// test drives. The stubs carry no metaclass; a double declares its own class and TIE.
#ifndef TSTInterfaceStubs_h
#define TSTInterfaceStubs_h

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"
#include "QKTICommunicationServices.h"
#include "QKTIGlobal.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"

// Every operation of QKTIGlobal answers E_NOTIMPL; a test double overrides what it needs.
class TSTStubGlobal : public QKTIGlobal {
 public:
  // E_NOTIMPL is negative as a signed HRESULT, so FAILED() is true for it and a caller that checks
  // the result takes its failure branch. The handle behind pspIPdmNodeCont is not touched: null
  // before the call means null after it, and a handle that already held a container still holds
  // it. A double that supplies a container has to assign the handle itself before it returns S_OK.
  HRESULT GetGlobalPdmNodeContainer(QKTIPdmNodeCont_var* pspIPdmNodeCont) override { return E_NOTIMPL; }
  HRESULT GetRepNodeClipboard(QKTIRepNodeCont_var* pspIRepNodeContOnClipboard) override { return E_NOTIMPL; }
  // The caller's dialog pointer keeps the value it had, so a pointer that was never initialised is
  // still uninitialised after the call. Callers should start it at NULL and look at the HRESULT
  // before using it.
  HRESULT GetCreateRelationDialogPtr(QKTCreateRelationDialog** ppCreateRelationDialog) override { return E_NOTIMPL; }
  // The stub has no data members, so there is no stored pointer to reset. A double that hands out
  // a dialog in GetCreateRelationDialogPtr should override this one as well; otherwise the reset
  // fails while the getter goes on returning the old pointer.
  HRESULT SetCreateRelationDialogPtrToNull() override { return E_NOTIMPL; }
  // Adding, removing and deleting windows act on one list, and the stub keeps none. Override the
  // three together: if only this one stores the handle, RemoveQktFrmWindowFromList still answers
  // E_NOTIMPL and the stored handle keeps its window referenced.
  HRESULT AddQktFrmWindowToList(const QKTIQktFrmWindow_var& ispIQktFrmWindow) override { return E_NOTIMPL; }
  HRESULT RemoveQktFrmWindowFromList(const QKTIQktFrmWindow_var& ispIQktFrmWindow) override { return E_NOTIMPL; }
  HRESULT DeleteAllQktFrmWindowsInList() override { return E_NOTIMPL; }
  HRESULT SetLoginExpired() override { return E_NOTIMPL; }
  // pMessage is a raw pointer that is neither read nor released here. Whatever cleanup the caller
  // owed before the call, it still owes afterwards.
  HRESULT AddMessageToInfoListDialog(CATError* pMessage) override { return E_NOTIMPL; }
  // The text is dropped, so a test that checks what was reported has to record it in an override.
  // The string arrives by const reference and may be a temporary; copy it into a member rather
  // than keeping the reference.
  HRESULT AddInformationToInfoListDialog(const CATUnicodeString& iusInformation) override { return E_NOTIMPL; }
  HRESULT AddWarningToInfoListDialog(const CATUnicodeString& iusWarning) override { return E_NOTIMPL; }
  HRESULT AddErrorToInfoListDialog(const CATUnicodeString& iusError) override { return E_NOTIMPL; }
  HRESULT AddMessagesFromPdmToInfoListDialog(const CATIDOMDocument_var& ispIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT AddSoapResponseErrorInfo(const CATUnicodeString& iusSoapResponseError) override { return E_NOTIMPL; }
  HRESULT AddDownloadedFileInfo(const CATUnicodeString& iusFileName) override { return E_NOTIMPL; }
  // The list form does not forward to AddDownloadedFileInfo. A double that overrides only the
  // single form sees nothing of names reported through the list, and the same holds for the upload
  // and failed-download pairs below.
  HRESULT AddDownloadedFilesInfo(const CATListValCATUnicodeString& iFileNames) override { return E_NOTIMPL; }
  HRESULT AddCouldNotDownloadFileInfo(const CATUnicodeString& iusFileName, const CATUnicodeString& iusErrorMessage) override { return E_NOTIMPL; }
  // The sizes of the two lists are not compared. An override that pairs a name with its message by
  // index has to check both Size() values first, and indexes run from 1, as in the loop of
  // AddAsRepRootNodes in TSTNodeDoubles.cpp.
  HRESULT AddCouldNotDownloadFilesInfo(const CATListValCATUnicodeString& FileNames, const CATListValCATUnicodeString& CorrespondingErrorMessages) override { return E_NOTIMPL; }
  HRESULT AddFileAlreadyInLocalDirInfo(const CATUnicodeString& iusFileName) override { return E_NOTIMPL; }
  HRESULT AddFileOpenedInCatiaInfo(const CATUnicodeString& iusFileName) override { return E_NOTIMPL; }
  HRESULT AddDocumentCouldNotBeSavedInfo(const CATUnicodeString& iusDocumentName) override { return E_NOTIMPL; }
  HRESULT AddUpdatedPdmNodeInfo(const QKTIPdmNode_var& ispIPdmNode) override { return E_NOTIMPL; }
  HRESULT AddPdmNodeUpdateFailedInfo(const QKTIPdmNode_var& ispIPdmNode, const CATUnicodeString& iusReason) override { return E_NOTIMPL; }
  // Overriding just one of the two AddUploadedFileInfo overloads hides the other name in the
  // double's own class. Calls through a QKTIGlobal handle still reach both, so a call with a node
  // then lands on the E_NOTIMPL version while a call with a file name reaches the double.
  HRESULT AddUploadedFileInfo(const CATUnicodeString& iusFileName) override { return E_NOTIMPL; }
  HRESULT AddUploadedFileInfo(const QKTIPdmNode_var& ispIPdmNodeOnFile) override { return E_NOTIMPL; }
  HRESULT AddUploadedFilesInfo(const CATListValCATUnicodeString& iFileNames) override { return E_NOTIMPL; }
  HRESULT AddFileUploadFailedInfo(const CATUnicodeString& iusFileName) override { return E_NOTIMPL; }
  // The handle type here is QKTIPdmObjNode_var, while AddUploadedFileInfo takes QKTIPdmNode_var.
  // Copying the signature from one to the other does not match the interface, and the override
  // keyword turns that into a compile error instead of a function that is not called.
  HRESULT AddFileUploadFailedInfo(const QKTIPdmObjNode_var& ispIPdmObjNodeOnFile) override { return E_NOTIMPL; }
  HRESULT AddFileUploadsFailedInfo(const CATListValCATUnicodeString& FileNames, const CATListValCATUnicodeString& CorrespondingErrorMessages) override { return E_NOTIMPL; }
  HRESULT AddDeletedNodeInfo(const CATUnicodeString& iusNode) override { return E_NOTIMPL; }
  HRESULT AddCouldNotDeleteNodeInfo(const CATUnicodeString& iusNode, const CATUnicodeString& iusReason) override { return E_NOTIMPL; }
  // ibCreate is ignored, so a non-zero value creates no dialog and the caller's pointer stays as
  // it was. It is passed by value, unlike the const unsigned char& flags of many other operations,
  // and an override has to keep that form.
  HRESULT GetInfoListDialogPtr(QKTInfoListDialog** ppInfoListDialog, unsigned char ibCreate) override { return E_NOTIMPL; }
  HRESULT DeleteInfoListDialog() override { return E_NOTIMPL; }
};

// Every operation of QKTIRepNode answers E_NOTIMPL; a test double overrides what it needs.
class TSTStubRepNode : public QKTIRepNode {
 public:
  // TSTStubPdmNode declares this operation and GetPdmClass with the same signatures. TSTNode is
  // given one extension class per interface, so an override for QKTIRepNode does not change what
  // the QKTIPdmNode side answers; a test that uses both views has to set up both.
  HRESULT GetNodeDescriptionString(CATUnicodeString* pusNodeDescriptionString) override { return E_NOTIMPL; }
  HRESULT GetPdmClass(CATUnicodeString* pusPdmClass) override { return E_NOTIMPL; }
  // The flag is not written. A caller's variable that starts at 1 still reads 1 after the call, so
  // the HRESULT has to be checked before the flag means anything.
  HRESULT IsRepRootNode(unsigned char* pbIsRepRootNode) override { return E_NOTIMPL; }
  // Neither list is emptied: a list with three entries before the call has the same three
  // afterwards. This form and the single-list form below are independent, so a double that serves
  // code using both has to override both.
  HRESULT GetDirectChildren(CATListValCATBaseUnknown_var* pListOfRelRepNodes, CATListValCATBaseUnknown_var* pListOfObjRepNodes) override { return E_NOTIMPL; }
  HRESULT GetDirectChildren(CATListValCATBaseUnknown_var* pListOfRepNodes) override { return E_NOTIMPL; }
  HRESULT GetFilteredDirectChildren(const CATUnicodeString& iusRelationClass, CATListValCATBaseUnknown_var* pListOfRepNodes) override { return E_NOTIMPL; }
  // This overload differs from the one above only in having a second string, so the number of
  // arguments decides which one runs. Leaving out the attribute value still compiles and passes
  // the attribute name as a relation class.
  HRESULT GetFilteredDirectChildren(const CATUnicodeString& iusAttrName, const CATUnicodeString& iusAttrValue, CATListValCATBaseUnknown_var* pListOfRepNodes) override { return E_NOTIMPL; }
  HRESULT GetAllChildren(CATListValCATBaseUnknown_var* pListOfRepNodes) override { return E_NOTIMPL; }
  // A loop that climbs from parent to parent stops on the failure here. TSTERepNodeOnNode answers
  // S_OK with a null handle when a node has no parent, so code driven by both needs to test the
  // result and the handle.
  HRESULT GetParent(QKTIRepNode_var* pspIRepNode) override { return E_NOTIMPL; }
  HRESULT GetParentObject(QKTIRepNode_var* pspIRepNodeOnParentObject) override { return E_NOTIMPL; }
  HRESULT IsRepDefaultNode(unsigned char* pbIsRepDefaultNode) override { return E_NOTIMPL; }
  // The flag is a const reference, so a literal argument lives in a temporary that ends with the
  // calling expression. An override that records it must store the value, and must repeat the
  // reference in its signature to match the interface.
  HRESULT Redraw(const unsigned char& ibRedrawAllChildren) override { return E_NOTIMPL; }
  HRESULT Highlight(const unsigned char& ibHighlightFlag, const unsigned char& ibHighlightRelationChildren) override { return E_NOTIMPL; }
  HRESULT Preselect(const unsigned char& ibEmptyPreselectionFirst) override { return E_NOTIMPL; }
  HRESULT GetDisplayString(CATUnicodeString* pusDisplayString) override { return E_NOTIMPL; }
  // AddAsRepRootNodes in TSTNodeDoubles.cpp calls this on each node it is given and gives up at
  // the first failure. A node left with this stub answer therefore makes that whole call return
  // E_FAIL, which hides the original E_NOTIMPL.
  HRESULT GetPdmNode(QKTIPdmNode_var* pspIPdmNode, unsigned char ibPrintDebugInfo, unsigned char* pbFound) override { return E_NOTIMPL; }
  HRESULT GetPdmNodeKey(CATUnicodeString* pusPdmNodeKey) override { return E_NOTIMPL; }
  HRESULT GetPdmNodeAttributeValue(const CATUnicodeString& iusAttrName, CATUnicodeString* pusAttrValue) override { return E_NOTIMPL; }
  HRESULT GetPdmNodeClassName(CATUnicodeString* pusClassName) override { return E_NOTIMPL; }
  // This query and RepresentsPdmRelNode both fail, so to a caller that checks results the node is
  // neither an object nor a relation. Override the two as a pair to keep their answers from
  // contradicting each other.
  HRESULT RepresentsPdmObjNode(unsigned char* pbRepresentsPdmObjNode) override { return E_NOTIMPL; }
  HRESULT RepresentsPdmRelNode(unsigned char* pbRepresentsPdmRelNode, unsigned char* pbIsMultiQuantityRelation) override { return E_NOTIMPL; }
  // No relation is remembered between calls. After SetPdmRelationsToBeDisplayed the matching
  // getter still fails and leaves its list as it was, so a double that needs a round trip has to
  // hold the list and override the setters and getters that share it.
  HRESULT AddPdmRelationToBeDisplayed(const QKTNodeRelationInfo& iNodeRelationInfo) override { return E_NOTIMPL; }
  HRESULT RemovePdmRelationToBeDisplayed(const QKTNodeRelationInfo& iNodeRelationInfo) override { return E_NOTIMPL; }
  HRESULT SetPdmRelationsToBeDisplayed(const CATListValQKTNodeRelationInfo& iNodeRelationInfos) override { return E_NOTIMPL; }
  HRESULT GetPdmRelationsToBeDisplayed(CATListValQKTNodeRelationInfo* pNodeRelationInfos) override { return E_NOTIMPL; }
  HRESULT MarkChildrenForRemoval(const CATListValQKTNodeRelationInfo& iNodeRelationInfos, const unsigned char& ibRecursive) override { return E_NOTIMPL; }
  HRESULT MarkChildrenForRemoval(const QKTNodeRelationInfo& iNodeRelationInfo, const unsigned char& ibRecursive) override { return E_NOTIMPL; }
  // The mark is not stored, GetMarkForRemoval does not report it, and CleanUpChildren removes
  // nothing. A test of the mark-then-clean sequence needs overrides for the marking calls, the
  // query and the cleanup, working on the same state.
  HRESULT SetMarkForRemoval(const unsigned char& ibMarkForRemoval) override { return E_NOTIMPL; }
  HRESULT GetMarkForRemoval(unsigned char* pbMarkForRemoval) override { return E_NOTIMPL; }
  HRESULT CleanUpChildren(const unsigned char& ibRecursive) override { return E_NOTIMPL; }
  HRESULT SetSinglePdmRelationToBeDisplayed(const QKTNodeRelationInfo& iNodeRelationInfo) override { return E_NOTIMPL; }
  HRESULT GetSinglePdmRelationToBeDisplayed(QKTNodeRelationInfo* pNodeRelationInfo) override { return E_NOTIMPL; }
  HRESULT CheckPdmRelationToBeDisplayed(const QKTNodeRelationInfo& iNodeRelationInfo, unsigned char* pbIsDisplayed) override { return E_NOTIMPL; }
  HRESULT SetPdmRelationToLeftNode(const QKTNodeRelationInfo& iNodeRelationInfo) override { return E_NOTIMPL; }
  HRESULT GetPdmRelationToLeftNode(QKTNodeRelationInfo* pNodeRelationInfo) override { return E_NOTIMPL; }
  // The window pointer is not kept, so GetFrmWindowPtr leaves the caller's pointer unchanged and
  // FrmWindowPtrExists does not write its flag, even straight after this call.
  HRESULT SetFrmWindowPtr(CATFrmWindow* pFrmWindow) override { return E_NOTIMPL; }
  HRESULT GetFrmWindowPtr(CATFrmWindow** ppFrmWindow) override { return E_NOTIMPL; }
  HRESULT FrmWindowPtrExists(unsigned char* pbFrmWindowPtrExists) override { return E_NOTIMPL; }
  HRESULT GetFrmEditorPtr(CATFrmEditor** ppFrmEditor) override { return E_NOTIMPL; }
  HRESULT InitContextMenuInfo(CATCmdAccess** ppCmdAccess) override { return E_NOTIMPL; }
  // One HRESULT covers three outputs, and none of them is written here. An override that fills
  // only some of them should leave the rest in a defined state, because the caller cannot tell
  // from the result which were set.
  HRESULT GetContextMenuInfo(CATListValQKTContextMenuInfo* pContextMenuInfos, QKTContextMenuInfo* pContextMenuInfo, CATListValQKTContextMenuInfo* pSubMenuInfos) override { return E_NOTIMPL; }
  HRESULT SetRepNodeContainer(const QKTIRepNodeCont_var& ispIRepNodeCont) override { return E_NOTIMPL; }
  HRESULT GetRepNodeContainer(QKTIRepNodeCont_var* pspIRepNodeCont) override { return E_NOTIMPL; }
  HRESULT GetContainerId(int* pContainerId) override { return E_NOTIMPL; }
  HRESULT AddDebugAttribute(const CATUnicodeString& iusName, const CATUnicodeString& iusValue) override { return E_NOTIMPL; }
  HRESULT AddDebugInfoString(const CATUnicodeString& iusDebugInfo, const unsigned char& ibForAllRepNodesOfPdmNode) override { return E_NOTIMPL; }
  HRESULT AddPdmNodeKeyForDebug(const CATUnicodeString& iusPdmNodeKey) override { return E_NOTIMPL; }
  HRESULT PrintDebugInfo() override { return E_NOTIMPL; }
  HRESULT GetPdmNodeActionIndex(int* pActionIndex) override { return E_NOTIMPL; }
  HRESULT PdmNodeIsIsAffectedByCurrentAction(unsigned char* pbIsAffected) override { return E_NOTIMPL; }
};

// Every operation of QKTIRepNodeCont answers E_NOTIMPL; a test double overrides what it needs.
class TSTStubRepNodeCont : public QKTIRepNodeCont {
 public:
  HRESULT UpdateQktWindow(const unsigned char& ibRebuildRootNodeList, const unsigned char& ibRebuildFlag) override { return E_NOTIMPL; }
  HRESULT SetPdmNodesToConsider(const QKTNodesToRetrieve& PdmNodesToConsider) override { return E_NOTIMPL; }
  HRESULT SetRepChildRelationsToUpdate(const QKTRepChildRelationsToUpdate& RepChildRelationsToUpdate) override { return E_NOTIMPL; }
  // The two result lists are neither cleared nor extended, so nodes left in them from an earlier
  // call could be mistaken for new ones. Pass empty lists, or check the HRESULT first.
  HRESULT UpdateAllRepTrees(const unsigned char& ibRebuildRootNodeList, const unsigned char& ibRebuildFlag, const QKTNodeRelationInfo& iNodeRelationInfo, CATListValCATBaseUnknown_var* pNewRelationRepNodes, CATListValCATBaseUnknown_var* pNewObjectRepNodes, const unsigned char& ibTreeUpdateFlag) override { return E_NOTIMPL; }
  HRESULT UpdateRepTrees(const QKTIPdmNode_var& ispIPdmNodeOnStart, const CATListValQKTNodeRelationInfo& iNodeRelationInfos, const unsigned char& ibFirstLevelOnly, CATListValCATBaseUnknown_var* pNewRelationRepNodes, CATListValCATBaseUnknown_var* pNewObjectRepNodes, const unsigned char& ibAddNewChildren) override { return E_NOTIMPL; }
  HRESULT UpdateRepTree(const QKTIRepNode_var& ispIRepNode, const CATListValQKTNodeRelationInfo& iNodeRelationInfos, const unsigned char& ibFirstLevelOnly, CATListValCATBaseUnknown_var* pNewRelationRepNodes, CATListValCATBaseUnknown_var* pNewObjectRepNodes, const unsigned char& ibAddNewChildren, const unsigned char& ibUpdateWindow, const unsigned char& ibListExistingChildren) override { return E_NOTIMPL; }
  HRESULT UpdateRepTreeAfterGetFilteredModels(QKTIRepNode_var* pspIRepNodeOnRootPartNode) override { return E_NOTIMPL; }
  // ibEmptyFirst and ibRootNodeFlag have the same type and stand side by side, so swapping them
  // compiles without a message. TSTERepNodeContOnRepNodeCont reads only the first of them and
  // fills neither result list.
  HRESULT AddAsRepRootNodes(const CATListValCATBaseUnknown_var& iPdmNodes, const unsigned char& ibEmptyFirst, const unsigned char& ibRootNodeFlag, CATListValCATBaseUnknown_var* pResultNodes1, CATListValCATBaseUnknown_var* pResultNodes2) override { return E_NOTIMPL; }
  HRESULT GetRepRootNodes(CATListValCATBaseUnknown_var* pListOfNodes, const unsigned char& ibRootNodeFlag, const unsigned char& ibNavigationTreeOrder) override { return E_NOTIMPL; }
  HRESULT GetAllRepNodes(CATListValCATBaseUnknown_var* pListOfNodes) override { return E_NOTIMPL; }
  // A lookup reports through two channels, the HRESULT and pbFound. With the stub the result is a
  // failure and the flag is unwritten, which differs from a double that answers S_OK with the flag
  // at 0 for an unknown key.
  HRESULT GetRepNodeByKey(const CATUnicodeString& iusKey, QKTIRepNode_var* pspIRepNode, unsigned char* pbFound) override { return E_NOTIMPL; }
  // The handle comes in by pointer, so an override may reset it. The stub does not: after the call
  // the caller's handle still refers to the same node.
  HRESULT RecursiveRemoveRepTree(QKTIRepNode_var* pspIRepNode, const unsigned char& ibReport) override { return E_NOTIMPL; }
  HRESULT CreateRelation(const CATUnicodeString& iusRelationClass, const QKTIRepNode_var& ispIRepNodeOnLeft, const QKTIRepNode_var& ispIRepNodeOnRight, const QKTDialogAttributeList& iRelationAttributes) override { return E_NOTIMPL; }
  HRESULT DeExpand(QKTIRepNode_var* pspIRepNode) override { return E_NOTIMPL; }
  HRESULT SetQktFrmWindowPtr(CATFrmNavigGraphicWindow* pFrmNavigGraphicWindow) override { return E_NOTIMPL; }
  HRESULT GetQktFrmWindowPtr(CATFrmNavigGraphicWindow** ppFrmNavigGraphicWindow) override { return E_NOTIMPL; }
  HRESULT SetQktFrmWindowPtrToNull() override { return E_NOTIMPL; }
  HRESULT QktFrmWindowPtrIsSet(unsigned char* pbFrmWindowPtrIsSet) override { return E_NOTIMPL; }
  // TSTStubPdmNodeCont has Cleanup and CreateDefaultRootNode with the same signatures.
  // TSTRepNodeCont answers the two container interfaces through separate extension classes, so
  // overriding one side leaves the other unchanged.
  HRESULT Cleanup() override { return E_NOTIMPL; }
  HRESULT GetId(int* pId) override { return E_NOTIMPL; }
  HRESULT CreateDefaultRootNode() override { return E_NOTIMPL; }
};

// Every operation of QKTIPdmNodeCont answers E_NOTIMPL; a test double overrides what it needs.
class TSTStubPdmNodeCont : public QKTIPdmNodeCont {
 public:
  // The type of the first argument, a DOM document handle or a file name, picks the overload.
  // Neither one reads its source or touches the node lists, so a test that feeds a response has to
  // fill those lists in its own override.
  HRESULT UpdatePdmGraph(const CATIDOMDocument_var& ispIDOMDocumentOnResponse, CATListValCATBaseUnknown_var* pObjNodesRead, CATListValCATBaseUnknown_var* pRelNodesRead) override { return E_NOTIMPL; }
  HRESULT UpdatePdmGraph(const CATUnicodeString& iusExMapFileName, CATListValCATBaseUnknown_var* pObjNodesRead, CATListValCATBaseUnknown_var* pRelNodesRead) override { return E_NOTIMPL; }
  HRESULT RefreshPdmNode(QKTIPdmNode_var* pspIPdmNodeOnOldNode, QKTIPdmNode_var* pspIPdmNodeOnNewNode) override { return E_NOTIMPL; }
  HRESULT GetPdmRootNodes(CATListValCATBaseUnknown_var* pListOfNodes) override { return E_NOTIMPL; }
  HRESULT GetAllPdmNodes(CATListValCATBaseUnknown_var* pListOfNodes) override { return E_NOTIMPL; }
  HRESULT CreateRelationInPdmGraph(const CATUnicodeString& iusRelationClass, const QKTIPdmObjNode_var& ispIPdmObjNodeOnLeft, const QKTIPdmObjNode_var& ispIPdmObjNodeOnRight, const QKTDialogAttributeList& iRelationAttributes) override { return E_NOTIMPL; }
  // Nothing is removed and no response document is set. This overload takes the node and the next
  // takes its key; they do not call each other, so a double that tracks removals has to watch
  // both.
  HRESULT RemoveNodeFromPdmGraph(QKTIPdmNode_var* pspIPdmNode, const unsigned char& ibDeleteInPdm, const unsigned char& ibAdjacentRelNodesFlag, const unsigned char& ibRepTreeFlag, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT RemoveNodeFromPdmGraph(const CATUnicodeString& usPdmNodeKey, const unsigned char& ibDeleteInPdm, const unsigned char& ibAdjacentRelNodesFlag, const unsigned char& ibRepTreeFlag, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT GetPdmPartByPartNumber(const CATUnicodeString& usPartNumber, QKTIPdmNode_var* pspIPdmNodeOnPart) override { return E_NOTIMPL; }
  HRESULT GetPdmNode(const CATUnicodeString& iusClass, const CATUnicodeString& iusAttrName, const CATUnicodeString& iusAttrValue, QKTIPdmNode_var* pspIPdmNode) override { return E_NOTIMPL; }
  // The three lists are not checked against each other. An override that matches attribute names
  // with values by position has to make sure that both lists reach the index it reads.
  HRESULT GetPdmNodes(const CATListValCATUnicodeString& iClasses, const CATListValCATUnicodeString& PdmAttributeNames, const CATListValCATUnicodeString& PdmAttributeValues, CATListValCATBaseUnknown_var* pPdmNodes) override { return E_NOTIMPL; }
  HRESULT GetPdmNodes(const CATUnicodeString& iusClass, const CATUnicodeString& iusAttrName, const CATUnicodeString& iusAttrValue, CATListValCATBaseUnknown_var* pPdmNodes) override { return E_NOTIMPL; }
  HRESULT GetPdmNodeByKey(const CATUnicodeString& iusKey, QKTIPdmNode_var* pspIPdmNode, unsigned char* pbFound) override { return E_NOTIMPL; }
  HRESULT CreatePdmObjNode(const CATUnicodeString& iusKey, QKTIPdmObjNode_var* pspIPdmObjNode, const unsigned char& ibAddToContainer) override { return E_NOTIMPL; }
  HRESULT CreatePdmRelNode(const CATUnicodeString& iusKey, QKTIPdmRelNode_var* pspIPdmRelNode, const unsigned char& ibAddToContainer) override { return E_NOTIMPL; }
  // The parameter is a handle on CATBaseUnknown, not on QKTIRepNodeCont. An override that wants to
  // call the container has to build a QKTIRepNodeCont_var from it and test that for null, since
  // the object may not answer the interface.
  HRESULT AddRepNodeContainer(CATBaseUnknown_var* pspBaseUnknownOnRepNodeCont) override { return E_NOTIMPL; }
  HRESULT RemoveRepNodeContainer(CATBaseUnknown_var* pspBaseUnknownOnRepNodeCont) override { return E_NOTIMPL; }
  HRESULT UpdateAllRepNodeContainers(const unsigned char& ibUpdateFlag) override { return E_NOTIMPL; }
  HRESULT CheckRepNodeContainers() override { return E_NOTIMPL; }
  HRESULT Cleanup() override { return E_NOTIMPL; }
  HRESULT CreateDefaultRootNode() override { return E_NOTIMPL; }
  HRESULT RemoveDefaultRootNode() override { return E_NOTIMPL; }
};

// Every operation of QKTIPdmNode answers E_NOTIMPL; a test double overrides what it needs.
class TSTStubPdmNode : public QKTIPdmNode {
 public:
  HRESULT GetNodeDescriptionString(CATUnicodeString* pusNodeDescriptionString) override { return E_NOTIMPL; }
  HRESULT GetPdmClass(CATUnicodeString* pusPdmClass) override { return E_NOTIMPL; }
  HRESULT GetRepNodes(CATListValCATBaseUnknown_var* pListOfRepNodes, const QKTIRepNodeCont_var& ispIRepNodeCont) override { return E_NOTIMPL; }
  HRESULT RedrawRepNodes(const unsigned char& ibRedrawAllChildren) override { return E_NOTIMPL; }
  HRESULT PreselectRepNodes() override { return E_NOTIMPL; }
  HRESULT HighlightRepNodes(const unsigned char& ibHighlightFlag, const unsigned char& ibHighlightRelationChildren) override { return E_NOTIMPL; }
  HRESULT GetClassName(CATUnicodeString* pusClassName) override { return E_NOTIMPL; }
  HRESULT GetDescriptionString(CATUnicodeString* pusDescriptionString) override { return E_NOTIMPL; }
  // The three GetQktAttr overloads are told apart by the type of the output pointer alone. A bare
  // NULL in that place is ambiguous and does not compile; a typed pointer is needed even where the
  // value is of no interest.
  HRESULT GetQktAttr(const CATUnicodeString& iusAttrName, unsigned char* pbAttrValue, const unsigned char& ibReportMissing, unsigned char* pbFound, const unsigned char& ibEmptyCountsAsFound) override { return E_NOTIMPL; }
  HRESULT GetQktAttr(const CATUnicodeString& iusAttrName, CATListValCATUnicodeString* pAttrValues, const unsigned char& ibReportMissing, unsigned char* pbFound, const unsigned char& ibEmptyCountsAsFound) override { return E_NOTIMPL; }
  HRESULT GetQktAttr(const CATUnicodeString& iusAttrName, CATUnicodeString* pusAttrValue, const unsigned char& ibReportMissing, unsigned char* pbFound, const unsigned char& ibEmptyCountsAsFound) override { return E_NOTIMPL; }
  HRESULT SetQktInfoAttr(const CATUnicodeString& usAttrName, const CATUnicodeString& iusAttrValue) override { return E_NOTIMPL; }
  HRESULT GetQktInfoAttr(const CATUnicodeString& iusAttrName, unsigned char* pbAttrValue, const unsigned char& ibReportMissing, unsigned char* pbFound, const unsigned char& ibEmptyCountsAsFound) override { return E_NOTIMPL; }
  HRESULT GetQktInfoAttr(const CATUnicodeString& iusAttrName, CATListValCATUnicodeString* pAttrValues, const unsigned char& ibReportMissing, unsigned char* pbFound, const unsigned char& ibEmptyCountsAsFound) override { return E_NOTIMPL; }
  HRESULT GetQktInfoAttr(const CATUnicodeString& usAttrName, CATUnicodeString* pusAttrValue, const unsigned char& ibReportMissing, unsigned char* pbFound, const unsigned char& ibEmptyCountsAsFound) override { return E_NOTIMPL; }
  HRESULT GetQktInfoAttrXmlAttrVal(const CATUnicodeString& iusEntryName, const CATUnicodeString& iusXmlAttrName, CATUnicodeString* pusXmlAttrValue) override { return E_NOTIMPL; }
  HRESULT SetSchemaNodePtr(QKTSchemaNode* pSchemaNode) override { return E_NOTIMPL; }
  HRESULT GetSchemaNodePtr(QKTSchemaNode** ppSchemaNode) override { return E_NOTIMPL; }
  // The container is not kept, so GetPdmNodeContainer fails even after this call. A double that
  // stores it as a handle also holds a reference to it; if the container in turn holds its nodes,
  // the two keep each other alive until one side lets go.
  HRESULT SetPdmNodeContainer(const QKTIPdmNodeCont_var& ispIPdmNodeCont) override { return E_NOTIMPL; }
  HRESULT GetPdmNodeContainer(QKTIPdmNodeCont_var* pspIPdmNodeCont) override { return E_NOTIMPL; }
  HRESULT IsAffectedByCurrentAction(unsigned char* pbIsAffected) override { return E_NOTIMPL; }
  HRESULT SetPdmKey() override { return E_NOTIMPL; }
  // Returning a reference needs an object that outlives the call, hence the function-local static.
  // It is built on the first call and shared by all stub nodes, so without an override two
  // different nodes have equal keys. An override must likewise return a member or a static, not a
  // local string.
  const CATUnicodeString& GetPdmKey() override { static const CATUnicodeString s_empty; return s_empty; }
  // The constant agrees with the shared key above: equal keys, equal hashes. If a double overrides
  // only the key, hash 0 still holds for it but no longer separates nodes; if it overrides only
  // the hash, nodes with equal keys can get different hashes.
  unsigned int GetPdmKeyHash() override { return 0; }
};

// Every operation of QKTICommunicationServices answers E_NOTIMPL; a test double overrides what it needs.
class TSTStubCommunicationServices : public QKTICommunicationServices {
 public:
  // Code that logs in before sending a request stops here if it checks the result. A double for
  // such a path has to override Login as well as the request under test.
  HRESULT Login() override { return E_NOTIMPL; }
  HRESULT Logout(unsigned char ibShortTimeOuts) override { return E_NOTIMPL; }
  HRESULT GetPdmSessionInformation() override { return E_NOTIMPL; }
  // The response handle is not assigned, so a null handle stays null and must not be dereferenced
  // after the failure. This also holds for the other operations here that take
  // pspIDOMDocumentOnResponse.
  HRESULT Query(const QKTDialogObjContainer& iDialogObjContainer, CATIDOMDocument_var* pspIDOMDocumentOnResponse, unsigned char ibCountOnly) override { return E_NOTIMPL; }
  HRESULT Expand(const QKTINodeAttributes_var& ispINodeAttributes, const QKTDialogObjContainer& iDialogObjContainer, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT MultiExpand(const QKTINodeAttributes_var& ispINodeAttributes, const QKTDialogObjContainer& iDialogObjContainer, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT CheckIn(const CATListValCATBaseUnknown_var& iNodes, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT CheckOut(const CATListValCATBaseUnknown_var& iNodes, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT CheckOut2(const QKTINodeAttributes_var& ispINodeAttributes, const QKTDialogObjContainer& iDialogObjContainer, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT Promote(const CATListValCATBaseUnknown_var& iNodes, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT CreateRelation(const CATUnicodeString& iusRelationClass, const QKTIPdmObjNode_var& ispIPdmObjNodeOnLeft, const QKTIPdmObjNode_var& ispIPdmObjNodeOnRight, const QKTDialogAttributeList& iRelationAttributes, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT CreateItem(const QKTDialogObjContainer& iDialogObjContainer, CATIDOMDocument_var* pspIDOMDocumentOnResponse, const CATIProduct_var& ispIProduct) override { return E_NOTIMPL; }
  // The list form and the single-node form below are separate entry points. A double that counts
  // deletions in one of them misses calls made through the other.
  HRESULT Delete(const CATListValCATBaseUnknown_var& iNodes, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT Delete(const CATBaseUnknown_var& ispNode, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT UpdateItem(const QKTINodeAttributes_var& ispINodeAttributes, const QKTDialogObjContainer& iDialogObjContainer, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT SetPdmSessionConfig(const QKTDialogObjContainer& iDialogObjContainer, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT UpdatePdmFileData(CATListValCATBaseUnknown_var* pPdmFileNodes, const CATListValCATUnicodeString& iPdmFileNodeTexts, const CATListValCATBaseUnknown_var& AllQktPdmRelNodes, const CATListValCATUnicodeString& AllTrafoMatrixInfos, CATIDOMDocument_var* pspIDOMDocumentOnResponse, const CATUnicodeString& iusInformation, const CATListValCATBaseUnknown_var* pPsnNodes) override { return E_NOTIMPL; }
  HRESULT CustomExpand(const QKTINodeAttributes_var& ispINodeAttributes, const QKTDialogObjContainer& iDialogObjContainer, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT GetFilteredModelsForPartSet(const CATListValCATBaseUnknown_var& iPartNodes, const QKTDialogObjContainer& iDialogObjContainer, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT SynchronizePart(const CATUnicodeString& iusRequestXml, QKTIPsnNode_var* pspPsnNodeForSync, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT SynchronizeSubParts(const CATUnicodeString& iusRequestXml, QKTIPsnNode_var* pspPsnNodeForSync, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT DownloadWithClientFileTransceiver(CATListValCATBaseUnknown_var* pPdmObjFileNodesToDownload, CATListValQKTCftResultMessage* pCftResultMessages, CATUnicodeString* pusTransferText) override { return E_NOTIMPL; }
  HRESULT DownloadWithClientFileTransceiver(const CATBaseUnknown_var& ispPdmObjFileNode) override { return E_NOTIMPL; }
  // The five lists share one type, so the compiler does not notice if two are exchanged. A test
  // that cares about their order has to compare the contents of each in its override.
  HRESULT UploadWithClientFileTransceiver(const CATListValCATUnicodeString& iList1, const CATListValCATUnicodeString& iList2, const CATListValCATUnicodeString& iList3, const CATListValCATUnicodeString& iList4, const CATListValCATUnicodeString& iList5, CATListValQKTCftResultMessage* pCftResultMessages) override { return E_NOTIMPL; }
  HRESULT UploadWithClientFileTransceiver(const QKTIPdmNode_var& ispIPdmNodeOnFileObject, const CATUnicodeString& usExMapFilePath) override { return E_NOTIMPL; }
  // The last two strings are passed by value while the file name is a const reference. An override
  // has to repeat exactly this mix, or it no longer matches the interface and fails to compile.
  HRESULT Download(const CATUnicodeString& iusFileName, const CATBaseUnknown_var& ispPdmObjFileNode, const unsigned char& ibUseClientFileTransceiver, CATUnicodeString iusNamePart, CATUnicodeString iusTargetDirectory) override { return E_NOTIMPL; }
  HRESULT Upload(const CATUnicodeString& iusFilePath, const CATBaseUnknown_var& ispPdmObjFileNode) override { return E_NOTIMPL; }
  HRESULT InitSoapCommunication() override { return E_NOTIMPL; }
  HRESULT CreateNewMinorObjects(const CATListValCATBaseUnknown_var& iPdmObjFileNodes, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT DeleteNewestFileOfBusinessObject(const CATListValCATBaseUnknown_var& iNodes, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT Revise(const CATListValCATBaseUnknown_var& iNodes, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT UpdateSubCmpRels(const QKTIPdmObjNode_var& ispIPdmObjNode, CATIDOMDocument_var* pspIDOMDocumentOnResponse, const CATUnicodeString& iusCatiaPartNumber) override { return E_NOTIMPL; }
  HRESULT DoInvoke(QKTInvokeMethodContainer* pInvokeMethodContainer) override { return E_NOTIMPL; }
  // Unlike CreateItem, this has no response parameter, so the HRESULT is the only thing a caller
  // gets back.
  HRESULT ContextCreateItem(const QKTINodeAttributes_var& ispINodeAttributes, const QKTDialogObjContainer& iDialogObjContainer) override { return E_NOTIMPL; }
  HRESULT Execute(const QKTINodeAttributes_var& ispINodeAttributes, const QKTDialogObjContainer& iDialogObjContainer, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
};

#endif
