/*
 * Stands in for dialogs and login by registering callbacks that note their name in one shared
 * record and answer with results a test can set. The scope's constructor resets record and answers
 * before it registers the callbacks, and its destructor restores the earlier ones. The record is
 * global, so nested scopes clear each other's calls.
 */
#include "TSTDialogSeams.h"

#include <algorithm>

#include "CATApplicationFrame.h"

namespace tstseams {

std::vector<std::string> g_Calls;
HRESULT g_BuildResult = S_OK;
HRESULT g_UpdateDialogResult = S_FALSE;

// Matches the whole name exactly, so "LoginExpired" does not count "DispatchLoginExpired".
int Count(const char* iCall) { return static_cast<int>(std::count(g_Calls.begin(), g_Calls.end(), iCall)); }

namespace {

// The call is recorded before the outcome is known, so failed builds count too. On failure
// oppDialog is left untouched.
HRESULT CreateRelationDialog(QKTCreateRelationDialog** oppDialog) {
  g_Calls.push_back("CreateRelationDialog");
  TSTCreateRelationDialog* pDialog = new TSTCreateRelationDialog();
  if (FAILED(g_BuildResult)) {
    CATDialog::Destroy(pDialog);
    return g_BuildResult;
  }
  *oppDialog = pDialog->AsCreateRelationDialog();
  return S_OK;
}

HRESULT UpdateDialog() {
  g_Calls.push_back("UpdateDialog");
  return g_UpdateDialogResult;
}

unsigned char ResetListViewCollection() {
  g_Calls.push_back("ResetListViewCollection");
  return 1;
}

void LoginExpired() { g_Calls.push_back("LoginExpired"); }
void DispatchLoginExpired() { g_Calls.push_back("DispatchLoginExpired"); }

}  // namespace
}  // namespace tstseams

// Without an application frame the dialog is created with a null parent.
TSTCreateRelationDialog::TSTCreateRelationDialog()
    : CATDlgDialog(CATApplicationFrame::GetFrame() ? CATApplicationFrame::GetFrame()->GetApplicationDocument() : nullptr,
                   "QKTCreateRelationDialog", 0) {}

TSTCreateRelationDialog::~TSTCreateRelationDialog() {
  QKTUIDialogSeams::CreateRelationDialogDestroyed(AsCreateRelationDialog());
}

TSTDialogSeamsScope::TSTDialogSeamsScope() {
  tstseams::g_Calls.clear();
  tstseams::g_BuildResult = S_OK;
  tstseams::g_UpdateDialogResult = S_FALSE;
  QKTUIDialogCallbacks dialogs;
  dialogs.CreateCreateRelationDialog = &tstseams::CreateRelationDialog;
  dialogs.UpdateParamsDialogUpdate = &tstseams::UpdateDialog;
  dialogs.ResetListViewCollection = &tstseams::ResetListViewCollection;
  // SetCallbacks hands back the set it replaces; keeping it lets the destructor restore it. Nested
  // scopes must therefore end in reverse order.
  m_PreviousDialogs = QKTUIDialogSeams::SetCallbacks(dialogs);
  QKTLoginCallbacks login;
  login.LoginExpired = &tstseams::LoginExpired;
  login.DispatchLoginExpired = &tstseams::DispatchLoginExpired;
  m_PreviousLogin = QKTLoginDialog::SetLoginCallbacks(login);
}

TSTDialogSeamsScope::~TSTDialogSeamsScope() {
  QKTUIDialogSeams::SetCallbacks(m_PreviousDialogs);
  QKTLoginDialog::SetLoginCallbacks(m_PreviousLogin);
  // Calls must be read before the scope ends, as the record is emptied here.
  tstseams::g_Calls.clear();
}
