// Recording double of the dialogs the update of the PDM opens through QKTUpdateUISeam. A test
// holds a TSTUpdateUISeamScope: it registers the double, starts with an empty record and puts the
// previous callbacks back at its end (dropping every run handle the double kept).
//
// Each "dialog" the double opens keeps the run's handle as the real dialog does; the test then
// makes the dialog's calls on that run (PressUpdate, AnswerSync, CancelSync, ...) or destroys the
// dialog (DestroyDialog), which drops the handle.
#ifndef TSTUpdateUISeam_h
#define TSTUpdateUISeam_h

#include <string>
#include <vector>

#include "QKTUIDialogSeams.h"
#include "QKTUpdateUISeam.h"

namespace tstupdateui {

// Every call that reached the double, in order: "ShowUpdateParamsDialog", "UpdateDialog",
// "ShowRegisterDialog", "OpenSyncClassAttrsDialog", "OpenCacheModePropertyDialog".
extern std::vector<std::string> g_Calls;
// What opening a dialog answers (S_OK by default); a failed opening keeps no handle.
extern HRESULT g_OpenResult;
// When set, the update-parameters dialog presses its update button while it is shown, as the
// real one does for a single new document named "New".
extern bool g_PressUpdateOnShow;

// The run of the dialog opened last (empty after DestroyDialog) and what it was opened with.
extern QKTUpdateRunHandle g_Run;
extern CATUnicodeString g_Title, g_Message, g_PdmClassName, g_DisplayName;
extern QKTSyncClassAttrsRequest g_SyncRequest;
extern CATListValCATUnicodeString g_CacheNames, g_CacheCatiaValues, g_CachePdmValues;
extern CATListValCATBaseUnknown_var g_CacheProducts;
extern QKTCmd* g_CacheCommand;

int Count(const char* iCall);

// UpdateDialog of the update-parameters dialog (registered in the application services' seam
// for the scope): S_OK while a dialog keeps a run, else S_FALSE.
HRESULT UpdateDialog();

// The update button of the update-parameters dialog: DoUpdate(TRUE) on the kept run.
HRESULT PressUpdate();
// The Register button of the register dialog: DoSimpleUpdate(TRUE) on the kept run.
HRESULT PressRegister();
// OK of the class-attributes dialog in create mode: the answers, then ContinueProcessing.
HRESULT AnswerSync(const CATListValCATUnicodeString& iNames, const CATListValCATUnicodeString& iValues);
// Cancel of the class-attributes dialog: CancelCurrentTransaction, then ContinueProcessing.
HRESULT CancelSync();
// The dialog goes away without an answer: its handle is dropped.
void DestroyDialog();

}  // namespace tstupdateui

class TSTUpdateUISeamScope {
 public:
  TSTUpdateUISeamScope();
  ~TSTUpdateUISeamScope();
  TSTUpdateUISeamScope(const TSTUpdateUISeamScope&) = delete;
  TSTUpdateUISeamScope& operator=(const TSTUpdateUISeamScope&) = delete;

 private:
  QKTUpdateUICallbacks m_Previous;
  QKTUIDialogCallbacks m_PreviousDialogs;
};

#endif
