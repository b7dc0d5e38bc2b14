// Recording doubles of the dialogs and the login that the application services reach through
// registered callbacks (QKTUIDialogSeams, QKTLoginDialog). A test holds a TSTDialogSeamsScope:
// it registers the doubles, starts with an empty record and puts the previous callbacks back at
// its end.
//
// The create-relation dialog double is a plain host dialog named "QKTCreateRelationDialog"
// (TSTCreateRelationDialog); like the real one, it tells the holder when it is destroyed.
#ifndef TSTDialogSeams_h
#define TSTDialogSeams_h

#include <string>
#include <vector>

#include "CATDlgDialog.h"
#include "QKTLoginDialog.h"
#include "QKTUIDialogSeams.h"

class TSTCreateRelationDialog : public CATDlgDialog {
 public:
  TSTCreateRelationDialog();
  ~TSTCreateRelationDialog() override;
  // The opaque type the holder stores, and back.
  QKTCreateRelationDialog* AsCreateRelationDialog() { return reinterpret_cast<QKTCreateRelationDialog*>(this); }
  static TSTCreateRelationDialog* From(QKTCreateRelationDialog* ipDialog) {
    return reinterpret_cast<TSTCreateRelationDialog*>(ipDialog);
  }
};

namespace tstseams {

// Every call that reached a double, in order: "CreateRelationDialog", "UpdateDialog",
// "ResetListViewCollection", "LoginExpired", "DispatchLoginExpired".
extern std::vector<std::string> g_Calls;
// What the create-relation dialog's build answers (its creator destroys a dialog whose build
// failed); what UpdateDialog answers (S_FALSE: no update dialog open, the default).
extern HRESULT g_BuildResult;
extern HRESULT g_UpdateDialogResult;
int Count(const char* iCall);

}  // namespace tstseams

class TSTDialogSeamsScope {
 public:
  TSTDialogSeamsScope();
  ~TSTDialogSeamsScope();
  TSTDialogSeamsScope(const TSTDialogSeamsScope&) = delete;
  TSTDialogSeamsScope& operator=(const TSTDialogSeamsScope&) = delete;

 private:
  QKTUIDialogCallbacks m_PreviousDialogs;
  QKTLoginCallbacks m_PreviousLogin;
};

#endif
