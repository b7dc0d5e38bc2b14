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

class QKTFormAttrListCont;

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

#endif
