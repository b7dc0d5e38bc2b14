/*
 * Answers two user-interface hooks from globals: one logs each document shown, the other hands out
 * the node a test has chosen. The scope resets all the globals before it installs the hooks. Its
 * destructor clears only the node and the log, so the call count and the set result keep their
 * values until the next scope.
 */
#include "TSTUserInterfaceHooks.h"

#include "CATIDOMElement.h"

namespace tstui {

std::vector<ShownResult> g_ShownResults;
HRESULT g_ShowResult = S_OK;
int g_SelectedRepNodeCalls = 0;
QKTIRepNode_var g_SelectedRepNode;

namespace {

HRESULT ShowResultInWindow(const CATIDOMDocument_var& ispDocument, unsigned char& ibUpdateTrees, unsigned char& ibFlag2,
                           unsigned char& ibFlag3, unsigned char& ibNewWindow, CATListValCATBaseUnknown_var*,
                           CATListValCATBaseUnknown_var*, QKTIQktFrmWindow_var*) {
  ShownResult shown{"", ibUpdateTrees, ibFlag2, ibFlag3, ibNewWindow};
  // The call is logged in any case; root stays empty when there is no document, no root element or
  // no readable tag name.
  if (!!ispDocument) {
    CATIDOMElement_var spRoot;
    CATUnicodeString usTag;
    if (SUCCEEDED(ispDocument->GetDocumentElement(spRoot)) && !!spRoot && SUCCEEDED(spRoot->GetTagName(usTag)))
      shown.root = usTag.StdString();
  }
  g_ShownResults.push_back(shown);
  return g_ShowResult;
}

HRESULT GetSelectedRepNode(QKTIRepNode_var* pspIRepNode) {
  ++g_SelectedRepNodeCalls;
  // Failed requests are counted too, and they leave the caller's node untouched.
  if (!g_SelectedRepNode) return E_FAIL;
  *pspIRepNode = g_SelectedRepNode;
  return S_OK;
}

}  // namespace
}  // namespace tstui

TSTUserInterfaceHooksScope::TSTUserInterfaceHooksScope() {
  tstui::g_ShownResults.clear();
  tstui::g_ShowResult = S_OK;
  tstui::g_SelectedRepNodeCalls = 0;
  tstui::g_SelectedRepNode = NULL_var;
  QKTUserInterfaceHooks hooks;
  hooks.ShowResultInWindow = &tstui::ShowResultInWindow;
  hooks.GetSelectedRepNode = &tstui::GetSelectedRepNode;
  m_Previous = QKTUserInterfaceUtil::SetHooks(hooks);
}

TSTUserInterfaceHooksScope::~TSTUserInterfaceHooksScope() {
  QKTUserInterfaceUtil::SetHooks(m_Previous);
  tstui::g_SelectedRepNode = NULL_var;
  tstui::g_ShownResults.clear();
}
