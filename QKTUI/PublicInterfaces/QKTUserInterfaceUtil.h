// The application services that the forms call: the selected rep node, showing result objects
// in a PDM window, reading and checking all values of a form, and whether a form needs a
// refresh button. The forms reach them through hooks that the application services fill; a
// service whose hook is not filled fails with an internal error naming it.
#ifndef QKTUserInterfaceUtil_h
#define QKTUserInterfaceUtil_h

#include <vector>

#include "CATBaseUnknown.h"
#include "CATDataType.h"
#include "CATIDOMDocument.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTAttributeValuesContainer.h"
#include "QKTDialogElementContainer.h"
#include "QKTIPdmObjNode.h"
#include "QKTIRepNode.h"

class CATError;
class CATFrmLayout;
class CATFrmWindow;
class CATIProduct_var;
class CATListPtrCATFrmWindow;
class CATListValCATBaseUnknown_var;
class CATListValQKTNodeRelationInfo;
class CATListValQKTSelectedNodeInfo;
class QKTFormAttrListCont;
class QKTIQktFrmWindow_var;
class QKTQueryDialog;
class QKTSelectedNodeInfo;
class QKTUpdateParamsDialog;

struct QKTUserInterfaceHooks {
  HRESULT (*GetSelectedRepNode)(QKTIRepNode_var* pspIRepNode) = nullptr;
  HRESULT (*ShowResultInWindow)(const CATIDOMDocument_var& ispDocument, unsigned char& ibUpdateRepTrees,
                                unsigned char& ibUpdateRootNodeList, unsigned char& ibReorderRootNodes,
                                unsigned char& ibOpenNewWindow, CATListValCATBaseUnknown_var* pNewRelationRepNodes,
                                CATListValCATBaseUnknown_var* pNewObjectRepNodes,
                                QKTIQktFrmWindow_var* pspIQktFrmWindowOnUpdatedWindow) = nullptr;
  HRESULT (*GetAllDialogContainerAttributes)(QKTFormAttrListCont* pFormAttrListCont,
                                             CATListValCATUnicodeString* pAttrNamesList,
                                             CATListPtrQKTAttributeValuesContainer* pAttrValuesList,
                                             unsigned char* pbRequiredAttrsFilled,
                                             CATListPtrQKTDialogElementContainer* pListOfDialogElements,
                                             CATUnicodeString* pusMissingAttrName) = nullptr;
  HRESULT (*CheckAttributeValues)(QKTFormAttrListCont* pFormAttrListCont, unsigned char* pbPassedAllChecks) = nullptr;
  HRESULT (*GetRefreshButtonFlag)(QKTFormAttrListCont* pFormAttrListCont, unsigned char* pbFlag) = nullptr;
};

class QKTUserInterfaceUtil {
 public:
  // Fills the hooks (all of them: an empty member empties that hook); returns the previous ones.
  static QKTUserInterfaceHooks SetHooks(const QKTUserInterfaceHooks& iHooks);
  // Lets the library's own services fill their hooks, from a static initialiser of the file
  // that implements them:  const bool s_b = QKTUserInterfaceUtil::FillHooks([](QKTUserInterfaceHooks& h) {
  //   h.ShowResultInWindow = &...; });  Returns true.
  static bool FillHooks(void (*iFill)(QKTUserInterfaceHooks& ioHooks));

  // ---- Refresh after a response, and the information list around an action ----
  // Merges the response into the PDM graph and redraws the rep nodes of every node it carried;
  // those nodes (objects, then relations) are appended to the list given.
  static HRESULT UpdateAffectedQktRepNodes(const CATIDOMDocument_var& ispIDOMDocumentResponse,
                                           CATListValCATBaseUnknown_var* pCarriedNodes = NULL);
  // Merges the response, rebuilds the rep tree below the rep node for the relations and
  // redraws its PDM node's rep nodes with their children. A null handle: only the merge.
  static HRESULT UpdateQktNode(const CATIDOMDocument_var& spIDOMDocumentResponse, QKTIRepNode_var* pspIRepNode,
                               const CATListValQKTNodeRelationInfo& iNodeRelationInfos,
                               const unsigned char& ibFirstLevelOnly, CATListValCATBaseUnknown_var* pNewRelationRepNodes,
                               CATListValCATBaseUnknown_var* pNewObjectRepNodes,
                               const unsigned char& ibListExistingChildren);
  // After an expand of one relation: children no longer answered go, new ones come first.
  static HRESULT UpdateQktNodeAfterExpand(const CATIDOMDocument_var& spIDOMDocumentResponse,
                                          const CATUnicodeString& iusRelationName,
                                          const CATUnicodeString& iusRelationDirection, QKTIRepNode_var* pspIRepNode,
                                          const unsigned char& ibFirstLevelOnly,
                                          CATListValCATBaseUnknown_var* pNewRelationRepNodes,
                                          CATListValCATBaseUnknown_var* pNewObjectRepNodes,
                                          const unsigned char& ibListExistingChildren);
  // Merges a saved context-create response (a plain file name in the exchange map) and shows
  // its one new relation below the rep node.
  static HRESULT UpdateQktNodeAfterCtxCreation(CATUnicodeString iusResponseFileName, const unsigned char& ibFirstLevelOnly,
                                               QKTIRepNode_var* pspIRepNode, CATListValCATBaseUnknown_var* pNewObjectNodes,
                                               CATListValCATBaseUnknown_var* pNewRelationNodes);
  // Deletes the PDM node on the server and refreshes the graph, the rep-node containers, the
  // PDM windows and the information list; opNumberGone (may be null) as DeleteInPdm's.
  static HRESULT RemovePdmNode(QKTIPdmNode_var* pspIPdmNode, int* opNumberGone = NULL);
  // Sends the delete of the PDM nodes and merges the answer into the PDM graph. A CATIA file
  // whose file object left the graph with it (the node itself, or the file object of a part)
  // loses its record in the exchange map: it is no longer a file exchanged with the PDM.
  // opNumberGone (may be null): how many of the nodes left the graph, that is, what the PDM
  // deleted (a node it refused to delete stays).
  static HRESULT DeleteInPdm(const CATListValCATBaseUnknown_var& iNodes, int* opNumberGone = NULL);
  // Asks every open PDM window to update itself.
  static HRESULT UpdateAllQktWindows(const unsigned char& ibUpdateRootNodeList, const unsigned char& ibReorderRootNodes,
                                     CATUnicodeString iusResponseFileName);
  // Deletes every PDM window whose rep-node container cannot be had.
  static HRESULT RemoveInvalidQktWindows();
  // Empties and deletes the information list (made first when there is none).
  static HRESULT EmptyInfoListDialog();
  // Shows the information list when it holds anything, else deletes it; no list counts as empty.
  static HRESULT ShowInfoListDialogIfNotEmpty(unsigned char* pbIsEmpty);
  // Shows the information list again when it is shown, with what was added since; a list not
  // shown stays as it is (it shows at the end of what is under way).
  static HRESULT ShowInfoListDialogAgainIfShown();
  // Adds the warning of the id (catalog "QKTUserMessages") with its parameters to the information
  // list and shows the list again when it is shown; a warning that cannot be made is left out,
  // a failure to add or show it is traced.
  static void ListWarningAndShowAgain(const char* iMessageId, const std::vector<CATUnicodeString>& iParameters);
  // Refreshes the running update's dialog, or else shows the information list.
  static HRESULT UpdateAndShowPdmMessages();

  // The one end of a failure in a command, a dialog callback or a host callback: the
  // information list when it holds messages (the caught user message joins it), otherwise one
  // message box for the error (QKTPromptUtil::ShowCaughtError); never both.
  static void ShowFailure(CATError* pError, const char* iFile, int iLine);
  // The end of a failed command (its work, a progress task it ran included): as ShowFailure,
  // except that a failure the user could not read (an internal error of the failure checks, or
  // none at all) is reported as the command's internal error 1510 instead of staying in the
  // trace, so that no command ends in failure unseen. A session time-out stays unreported (a
  // new login follows).
  static void ShowCommandFailure(CATError* pError, const char* iFile, int iLine);
  // A warning of the catalog "QKTUserMessages" with its one parameter, shown at once in the
  // information list with what the list holds (a warning a dialog gives after its work).
  static void ShowWarning(const char* iMsgId, const CATUnicodeString& iusParameter);
  // An error of the failure checks (a failed call, a missing interface, a broken precondition):
  // its text names source lines, nothing a user could act on; it belongs in the trace only.
  static bool IsInternalError(const CATError* ipError);

  static HRESULT GetSelectedRepNode(QKTIRepNode_var* pspIRepNode);
  // A response shown in the current PDM window when it is usable (made visible when hidden),
  // otherwise, or when asked for, in a new PDM window. The out-lists and the out-handle may be
  // null.
  static HRESULT ShowResultInWindow(const CATIDOMDocument_var& ispDocument, unsigned char& ibUpdateRepTrees,
                                    unsigned char& ibUpdateRootNodeList, unsigned char& ibReorderRootNodes,
                                    unsigned char& ibOpenNewWindow, CATListValCATBaseUnknown_var* pNewRelationRepNodes,
                                    CATListValCATBaseUnknown_var* pNewObjectRepNodes,
                                    QKTIQktFrmWindow_var* pspIQktFrmWindowOnUpdatedWindow);
  // A new PDM window (with its document) showing the response.
  static HRESULT OpenNewQktWindow(const CATIDOMDocument_var& ispDocument,
                                  CATListValCATBaseUnknown_var* pNewRelationRepNodes,
                                  CATListValCATBaseUnknown_var* pNewObjectRepNodes,
                                  QKTIQktFrmWindow_var* pspIQktFrmWindowOnUpdatedWindow);
  // Merges the response into the PDM graph, redraws the rep nodes of its nodes and, when asked,
  // rebuilds the window's rep trees.
  static HRESULT UpdateQktWindowContent(const CATIDOMDocument_var& ispDocument, QKTIQktFrmWindow_var* pspIQktFrmWindow,
                                        CATListValCATBaseUnknown_var* pNewRelationRepNodes,
                                        CATListValCATBaseUnknown_var* pNewObjectRepNodes,
                                        const unsigned char& ibUpdateRepTrees,
                                        const unsigned char& ibUpdateRootNodeList,
                                        const unsigned char& ibReorderRootNodes);
  // Neither side of the window's rectangle is positive.
  static HRESULT WindowIsMinimized(CATFrmWindow* pFrmWindow, unsigned char* pbIsMinimized);
  // Removes every callback of the subscriber on the layout (null: the current one); always
  // succeeds.
  static HRESULT RemoveAllCallbacks(CATBaseUnknown* pBaseUnknownOnEventSubscriber,
                                    CATFrmLayout* pBaseUnknownOnEventPublisher);
  static HRESULT GetAllDialogContainerAttributes(QKTFormAttrListCont* pFormAttrListCont,
                                                 CATListValCATUnicodeString* pAttrNamesList,
                                                 CATListPtrQKTAttributeValuesContainer* pAttrValuesList,
                                                 unsigned char* pbRequiredAttrsFilled,
                                                 CATListPtrQKTDialogElementContainer* pListOfDialogElements,
                                                 CATUnicodeString* pusMissingAttrName);
  static HRESULT CheckAttributeValues(QKTFormAttrListCont* pFormAttrListCont, unsigned char* pbPassedAllChecks);
  static HRESULT GetRefreshButtonFlag(QKTFormAttrListCont* pFormAttrListCont, unsigned char* pbFlag);

  // ---- Selection: the current selection of the current window ----
  // Every selected object that offers the interface (the CSO's order, not de-duplicated).
  static HRESULT GetSelectedNodes(const IID& iIID, CATListValCATBaseUnknown_var* pSelectedNodes);
  // The one selected object that offers the interface: none is a plain failure, two or more
  // fail with "QKTMessageUtil.NoMultiSelect_1037"; the result is emptied on failure.
  static HRESULT GetSelectedNode(const IID& iIID, CATBaseUnknown_var* pBaseUnknownOnSelectedNode);
  // The selected products, then the products of the selected parts.
  static HRESULT GetSelectedPsnNodes(CATListValCATBaseUnknown_var* pSelectedPsnNodes);
  static HRESULT GetSelectedPsnNode(CATIProduct_var* pspIProductOnSelectedNode);
  // The selected rep nodes; with the flag only those that show PDM object nodes.
  static HRESULT GetSelectedRepNodes(CATListValCATBaseUnknown_var* pSelectedRepNodes,
                                     const unsigned char& ibOnlyPdmObjNodes);
  // One record per selected node without duplicates: the document of a CATPart or CATDrawing
  // window, else the selected products, else the selected rep nodes grouped by PDM node.
  static HRESULT GetSelectedNodes(CATListValQKTSelectedNodeInfo* pSelectedNodeInfoList,
                                  const unsigned char& ibOnlyPdmObjNodes);
  // The record of the single selected node.
  static HRESULT GetSelectedNode(QKTSelectedNodeInfo* pSelectedNodeInfo);
  // The PDM part object and file object of a CATIA window's document; success only when they exist.
  static HRESULT GetCorrespondingPdmNodes(CATFrmWindow* pFrmWindow, QKTIPdmObjNode_var* pspIPdmObjNodeOnPartObj,
                                          QKTIPdmObjNode_var* pspIPdmObjNodeOnFileObj);
  static HRESULT IsAlreadyInList(const CATListValQKTSelectedNodeInfo& iSelectedNodes, const CATIProduct_var& spIProduct,
                                 unsigned char* pbIsAlreadyInList);
  static HRESULT IsAlreadyInList(const CATListValQKTSelectedNodeInfo& iSelectedNodes, const QKTIRepNode_var& spIRepNode,
                                 unsigned char* pbIsAlreadyInList, int* pListIndex);
  // The windows of the current layout whose document has the type ("" for all).
  static HRESULT GetCurrentWindowList(CATListPtrCATFrmWindow* pWindowList, const CATUnicodeString& iusDocumentType);

  // ---- Forms: prefilling an element, and the remembered dialogs ----
  // Fills the element (not its widget) with the value of the attribute of the PDM node it
  // stands for; with ibOnlyIfDefined a plain attribute the node lacks leaves it untouched.
  static HRESULT GetAttributeValueFromPdmNode(QKTDialogElementContainer* pDialogElementContainer,
                                              const QKTIPdmNode_var& ispIPdmNode, const unsigned char& ibOnlyIfDefined);
  // The update-parameters dialog whose update runs and the open query dialog: plain pointers
  // that the dialogs clear from their destructors (NULL forgets).
  static void SetUpdateParamsDialogPtr(QKTUpdateParamsDialog* ipDialog);
  static void GetUpdateParamsDialog(QKTUpdateParamsDialog** oppDialog);
  static void SetQueryDialog(QKTQueryDialog* ipDialog);
  static void GetQueryDialog(QKTQueryDialog** oppDialog);
};

// In a catch frame: QKT_SHOW_FAILURE(pError);
#define QKT_SHOW_FAILURE(pError) QKTUserInterfaceUtil::ShowFailure((pError), __FILE__, __LINE__)
// In the catch frame that ends a command: QKT_SHOW_COMMAND_FAILURE(pError);
#define QKT_SHOW_COMMAND_FAILURE(pError) QKTUserInterfaceUtil::ShowCommandFailure((pError), __FILE__, __LINE__)

#endif
