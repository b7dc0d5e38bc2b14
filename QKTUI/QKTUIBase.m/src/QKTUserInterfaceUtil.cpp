// The application services the forms call, through the hooks the application services fill.
#include "QKTUserInterfaceUtil.h"

#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"

namespace {

// Forwards the services the forms call to function pointers in one shared set of hooks, so this
// code needs no link to their implementations. Each forwarding method looks its hook up at the
// time of the call and passes the arguments and the result through unchanged; an empty hook gives
// E_FAIL. The set is a local static, built on first use, so FillHooks also works from static
// initialisers of other source files, whatever their order.
QKTUserInterfaceHooks& Hooks() {
  static QKTUserInterfaceHooks s_Hooks;
  return s_Hooks;
}

// A service whose hook is not filled: an internal error naming it.
#define QKT_CALL_HOOK(Name, ...)                                                    \
  QKTDebugUtil debug("QKTUserInterfaceUtil::" #Name, 0);                           \
  if (Hooks().Name == nullptr)                                                     \
    return QKTReturnFailedCall(E_FAIL, "QKTUserInterfaceUtil::" #Name, __LINE__, __FILE__); \
  return Hooks().Name(__VA_ARGS__)

}  // namespace

// Replaces the whole set, including hooks left empty in iHooks, and returns the former one so that
// the caller can put it back.
QKTUserInterfaceHooks QKTUserInterfaceUtil::SetHooks(const QKTUserInterfaceHooks& iHooks) {
  QKTUserInterfaceHooks previous = Hooks();
  Hooks() = iHooks;
  return previous;
}

// Changes the set in place, so hooks that iFill does not touch stay. The constant true lets a
// caller run it as the initialiser of a static variable.
bool QKTUserInterfaceUtil::FillHooks(void (*iFill)(QKTUserInterfaceHooks& ioHooks)) {
  if (iFill) iFill(Hooks());
  return true;
}

HRESULT QKTUserInterfaceUtil::GetSelectedRepNode(QKTIRepNode_var* pspIRepNode) {
  // The macro ends in a return statement, so nothing after it in a method would run.
  QKT_CALL_HOOK(GetSelectedRepNode, pspIRepNode);
}

HRESULT QKTUserInterfaceUtil::ShowResultInWindow(const CATIDOMDocument_var& ispDocument,
                                                 unsigned char& ibUpdateRepTrees, unsigned char& ibUpdateRootNodeList,
                                                 unsigned char& ibReorderRootNodes, unsigned char& ibOpenNewWindow,
                                                 CATListValCATBaseUnknown_var* pNewRelationRepNodes,
                                                 CATListValCATBaseUnknown_var* pNewObjectRepNodes,
                                                 QKTIQktFrmWindow_var* pspIQktFrmWindowOnUpdatedWindow) {
  QKT_CALL_HOOK(ShowResultInWindow, ispDocument, ibUpdateRepTrees, ibUpdateRootNodeList, ibReorderRootNodes,
                ibOpenNewWindow, pNewRelationRepNodes, pNewObjectRepNodes, pspIQktFrmWindowOnUpdatedWindow);
}

HRESULT QKTUserInterfaceUtil::GetAllDialogContainerAttributes(QKTFormAttrListCont* pFormAttrListCont,
                                                              CATListValCATUnicodeString* pAttrNamesList,
                                                              CATListPtrQKTAttributeValuesContainer* pAttrValuesList,
                                                              unsigned char* pbRequiredAttrsFilled,
                                                              CATListPtrQKTDialogElementContainer* pListOfDialogElements,
                                                              CATUnicodeString* pusMissingAttrName) {
  // With an empty hook the output arguments stay as the caller set them; the result must be tested
  // before they are read.
  QKT_CALL_HOOK(GetAllDialogContainerAttributes, pFormAttrListCont, pAttrNamesList, pAttrValuesList,
                pbRequiredAttrsFilled, pListOfDialogElements, pusMissingAttrName);
}

HRESULT QKTUserInterfaceUtil::CheckAttributeValues(QKTFormAttrListCont* pFormAttrListCont,
                                                   unsigned char* pbPassedAllChecks) {
  QKT_CALL_HOOK(CheckAttributeValues, pFormAttrListCont, pbPassedAllChecks);
}

HRESULT QKTUserInterfaceUtil::GetRefreshButtonFlag(QKTFormAttrListCont* pFormAttrListCont, unsigned char* pbFlag) {
  QKT_CALL_HOOK(GetRefreshButtonFlag, pFormAttrListCont, pbFlag);
}
