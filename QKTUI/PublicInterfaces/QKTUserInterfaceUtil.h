// The application services that the forms call: the selected rep node, showing result objects
// in a PDM window, reading and checking all values of a form, and whether a form needs a
// refresh button. The forms reach them through hooks that the application services fill; a
// service whose hook is not filled fails with an internal error naming it.
#ifndef QKTUserInterfaceUtil_h
#define QKTUserInterfaceUtil_h

#include "CATBaseUnknown.h"
#include "CATDataType.h"
#include "CATIDOMDocument.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTAttributeValuesContainer.h"
#include "QKTDialogElementContainer.h"
#include "QKTIRepNode.h"

class CATError;
class CATListValQKTNodeRelationInfo;
class QKTFormAttrListCont;
class QKTIPdmNode_var;

struct QKTUserInterfaceHooks {
  HRESULT (*GetSelectedRepNode)(QKTIRepNode_var* pspIRepNode) = nullptr;
  HRESULT (*ShowResultInWindow)(const CATIDOMDocument_var& ispDocument, unsigned char& ibUpdateTrees,
                                unsigned char& ibFlag2, unsigned char& ibFlag3, unsigned char& ibNewWindow,
                                void* ipReserved1, void* ipReserved2, CATBaseUnknown_var* opspWindow) = nullptr;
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
  // Merges the response into the PDM graph and redraws the rep nodes of every node it carried.
  static HRESULT UpdateAffectedQktRepNodes(const CATIDOMDocument_var& ispIDOMDocumentResponse);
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
  // PDM windows and the information list.
  static HRESULT RemovePdmNode(QKTIPdmNode_var* pspIPdmNode);
  // Asks every open PDM window to update itself.
  static HRESULT UpdateAllQktWindows(const unsigned char& ibUpdateRootNodeList, const unsigned char& ibReorderRootNodes,
                                     CATUnicodeString iusResponseFileName);
  // Deletes every PDM window whose rep-node container cannot be had.
  static HRESULT RemoveInvalidQktWindows();
  // Empties and deletes the information list (made first when there is none).
  static HRESULT EmptyInfoListDialog();
  // Shows the information list when it holds anything, else deletes it; no list counts as empty.
  static HRESULT ShowInfoListDialogIfNotEmpty(unsigned char* pbIsEmpty);
  // Refreshes the running update's dialog, or else shows the information list.
  static HRESULT UpdateAndShowPdmMessages();

  // The one end of a failure in a command, a dialog callback or a host callback: the
  // information list when it holds messages (the caught user message joins it), otherwise one
  // message box for the error (QKTPromptUtil::ShowCaughtError); never both.
  static void ShowFailure(CATError* pError, const char* iFile, int iLine);

  static HRESULT GetSelectedRepNode(QKTIRepNode_var* pspIRepNode);
  static HRESULT ShowResultInWindow(const CATIDOMDocument_var& ispDocument, unsigned char& ibUpdateTrees,
                                    unsigned char& ibFlag2, unsigned char& ibFlag3, unsigned char& ibNewWindow,
                                    void* ipReserved1, void* ipReserved2, CATBaseUnknown_var* opspWindow);
  static HRESULT GetAllDialogContainerAttributes(QKTFormAttrListCont* pFormAttrListCont,
                                                 CATListValCATUnicodeString* pAttrNamesList,
                                                 CATListPtrQKTAttributeValuesContainer* pAttrValuesList,
                                                 unsigned char* pbRequiredAttrsFilled,
                                                 CATListPtrQKTDialogElementContainer* pListOfDialogElements,
                                                 CATUnicodeString* pusMissingAttrName);
  static HRESULT CheckAttributeValues(QKTFormAttrListCont* pFormAttrListCont, unsigned char* pbPassedAllChecks);
  static HRESULT GetRefreshButtonFlag(QKTFormAttrListCont* pFormAttrListCont, unsigned char* pbFlag);
};

// In a catch frame: QKT_SHOW_FAILURE(pError);
#define QKT_SHOW_FAILURE(pError) QKTUserInterfaceUtil::ShowFailure((pError), __FILE__, __LINE__)

#endif
