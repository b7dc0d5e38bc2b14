/*
 * Stands in for the update dialogs with free functions that log their name and store what they
 * were given in namespace globals. The openers that receive a run keep its handle, and the press,
 * answer and cancel functions later drive that kept run, giving E_FAIL when there is none. The
 * scope empties the globals before it registers the functions, and restores both sets of callbacks
 * before emptying them again. The globals are shared by the whole program, so two scopes alive at
 * once would write into one record.
 */
#include "TSTUpdateUISeam.h"

#include <algorithm>

#include "QKTUIDialogSeams.h"

namespace tstupdateui {

std::vector<std::string> g_Calls;
HRESULT g_OpenResult = S_OK;
bool g_PressUpdateOnShow = false;
QKTUpdateRunHandle g_Run;
CATUnicodeString g_Title, g_Message, g_PdmClassName, g_DisplayName;
QKTSyncClassAttrsRequest g_SyncRequest;
CATListValCATUnicodeString g_CacheNames, g_CacheCatiaValues, g_CachePdmValues;
CATListValCATBaseUnknown_var g_CacheProducts;
QKTCmd* g_CacheCommand = nullptr;

int Count(const char* iCall) { return static_cast<int>(std::count(g_Calls.begin(), g_Calls.end(), iCall)); }

namespace {

// A failed opening returns before the assignment, so a handle kept from an earlier dialog stays in
// g_Run; a successful one replaces it.
HRESULT Keep(const QKTUpdateRunHandle& iRun) {
  if (FAILED(g_OpenResult)) return g_OpenResult;
  g_Run = iRun;
  return S_OK;
}

HRESULT ShowUpdateParamsDialog(const CATUnicodeString& iusTitle, const CATUnicodeString& iusMessage,
                               CATListPtrQKTSimpleListAttr*, const QKTUpdateRunHandle& iRun) {
  g_Calls.push_back("ShowUpdateParamsDialog");
  g_Title = iusTitle;
  g_Message = iusMessage;
  HRESULT hr = Keep(iRun);
  // The press must follow Keep, because PressUpdate takes its run from g_Run. Its result becomes
  // that of the opening, so a failing DoUpdate reaches the caller as a failed dialog.
  if (FAILED(hr) || !g_PressUpdateOnShow) return hr;
  return PressUpdate();
}

}  // namespace

HRESULT UpdateDialog() {
  g_Calls.push_back("UpdateDialog");
  // S_FALSE is a success code: a caller has to compare with S_OK to notice that no run is kept.
  return g_Run ? S_OK : S_FALSE;
}

namespace {

HRESULT ShowRegisterDialog(const CATUnicodeString& iusPdmClassName, const CATUnicodeString& iusDisplayName,
                           const QKTUpdateRunHandle& iRun) {
  g_Calls.push_back("ShowRegisterDialog");
  g_PdmClassName = iusPdmClassName;
  g_DisplayName = iusDisplayName;
  return Keep(iRun);
}

HRESULT OpenSyncClassAttrsDialog(const QKTSyncClassAttrsRequest& iRequest, const QKTUpdateRunHandle& iRun) {
  g_Calls.push_back("OpenSyncClassAttrsDialog");
  g_SyncRequest = iRequest;
  return Keep(iRun);
}

HRESULT OpenCacheModePropertyDialog(const CATListValCATUnicodeString& iNames,
                                    const CATListValCATUnicodeString& iCatiaValues,
                                    const CATListValCATUnicodeString& iPdmValues,
                                    const CATListValCATBaseUnknown_var& iProducts, QKTCmd* ipCommand) {
  g_Calls.push_back("OpenCacheModePropertyDialog");
  // This dialog gets a command instead of a run, so it tests g_OpenResult itself. On a failure the
  // earlier lists stay, whereas the other openers store their arguments first.
  if (FAILED(g_OpenResult)) return g_OpenResult;
  g_CacheNames = iNames;
  g_CacheCatiaValues = iCatiaValues;
  g_CachePdmValues = iPdmValues;
  g_CacheProducts = iProducts;
  g_CacheCommand = ipCommand;
  return S_OK;
}

void Clear() {
  g_Calls.clear();
  g_OpenResult = S_OK;
  g_PressUpdateOnShow = false;
  g_Run.reset();
  g_Title = g_Message = g_PdmClassName = g_DisplayName = CATUnicodeString();
  g_SyncRequest = QKTSyncClassAttrsRequest();
  g_CacheNames.RemoveAll();
  g_CacheCatiaValues.RemoveAll();
  g_CachePdmValues.RemoveAll();
  g_CacheProducts.RemoveAll();
  g_CacheCommand = nullptr;
}

// The dialogs keep a handle: the calls work on a copy, since a call may end the dialog.
QKTUpdateRunHandle Run() { return g_Run; }

}  // namespace

HRESULT PressUpdate() {
  QKTUpdateRunHandle spRun = Run();
  if (!spRun) return E_FAIL;
  return spRun->DoUpdate(TRUE);
}

HRESULT PressRegister() {
  QKTUpdateRunHandle spRun = Run();
  if (!spRun) return E_FAIL;
  return spRun->DoSimpleUpdate(TRUE);
}

HRESULT AnswerSync(const CATListValCATUnicodeString& iNames, const CATListValCATUnicodeString& iValues) {
  QKTUpdateRunHandle spRun = Run();
  if (!spRun) return E_FAIL;
  HRESULT hr = spRun->SetDialogFromUserAttributes(iNames, iValues);
  // Refused answers end here, and the run is not continued.
  if (FAILED(hr)) return hr;
  return spRun->ContinueProcessing();
}

HRESULT CancelSync() {
  QKTUpdateRunHandle spRun = Run();
  if (!spRun) return E_FAIL;
  HRESULT hr = spRun->CancelCurrentTransaction();
  if (FAILED(hr)) return hr;
  return spRun->ContinueProcessing();
}

// The recorded calls and arguments stay; only later presses now fail, and UpdateDialog turns to
// S_FALSE.
void DestroyDialog() { g_Run.reset(); }

}  // namespace tstupdateui

TSTUpdateUISeamScope::TSTUpdateUISeamScope() {
  tstupdateui::Clear();
  QKTUpdateUICallbacks callbacks;
  callbacks.ShowUpdateParamsDialog = &tstupdateui::ShowUpdateParamsDialog;
  callbacks.ShowRegisterDialog = &tstupdateui::ShowRegisterDialog;
  callbacks.OpenSyncClassAttrsDialog = &tstupdateui::OpenSyncClassAttrsDialog;
  callbacks.OpenCacheModePropertyDialog = &tstupdateui::OpenCacheModePropertyDialog;
  m_Previous = QKTUpdateUISeam::SetCallbacks(callbacks);
  QKTUIDialogCallbacks dialogs = QKTUIDialogSeams::GetCallbacks();
  // Saved before the copy is changed below; saved afterwards, the destructor would put the
  // double's own function back.
  m_PreviousDialogs = dialogs;
  dialogs.UpdateParamsDialogUpdate = &tstupdateui::UpdateDialog;
  QKTUIDialogSeams::SetCallbacks(dialogs);
}

TSTUpdateUISeamScope::~TSTUpdateUISeamScope() {
  QKTUpdateUISeam::SetCallbacks(m_Previous);
  QKTUIDialogSeams::SetCallbacks(m_PreviousDialogs);
  tstupdateui::Clear();
}
