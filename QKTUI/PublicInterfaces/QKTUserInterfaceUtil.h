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

class CATFrmLayout;
class CATFrmWindow;
class CATListValCATBaseUnknown_var;
class QKTFormAttrListCont;
class QKTIQktFrmWindow_var;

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
  // ShowResultInWindow starts filled with the PDM window's result display.
  static QKTUserInterfaceHooks SetHooks(const QKTUserInterfaceHooks& iHooks);
  // The hooks that the application services fill at the start.
  static QKTUserInterfaceHooks DefaultHooks();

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
};

#endif
