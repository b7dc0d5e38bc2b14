// Where the application services call dialogs that later parts of the UI library build: the
// create-relation dialog, the update-parameters dialog and the session dialog. Those parts
// register their callbacks here when their library code loads; a call whose callback is not
// registered fails with an internal error naming it.
//
// The holder of the create-relation and information list dialogs (QKTIGlobal) forgets a dialog
// when the dialog is destroyed, whoever destroys it: the dialogs' destructors call the
// ...Destroyed functions below.
#ifndef QKTUIDialogSeams_h
#define QKTUIDialogSeams_h

#include "CATBaseUnknown.h"

class QKTCreateRelationDialog;
class QKTInfoListDialog;

struct QKTUIDialogCallbacks {
  // Constructs the create-relation dialog (on the application frame's document window) and
  // builds it; a dialog whose build failed is destroyed again and the failure returned.
  HRESULT (*CreateCreateRelationDialog)(QKTCreateRelationDialog** oppDialog) = nullptr;
  // QKTUpdateParamsDialog::UpdateDialog on the open update-parameters dialog.
  // S_FALSE when no update-parameters dialog is open (nothing was refreshed).
  HRESULT (*UpdateParamsDialogUpdate)() = nullptr;
  // QKTSessionDialog::ResetListViewCollection: forgets the session view's list collection and
  // tells whether one was set.
  unsigned char (*ResetListViewCollection)() = nullptr;
};

class QKTUIDialogSeams {
 public:
  // Replaces all callbacks (an empty member empties that one); returns the previous ones.
  static QKTUIDialogCallbacks SetCallbacks(const QKTUIDialogCallbacks& iCallbacks);
  static const QKTUIDialogCallbacks& GetCallbacks();

  static HRESULT CreateCreateRelationDialog(QKTCreateRelationDialog** oppDialog);
  static HRESULT UpdateParamsDialogUpdate();
  static HRESULT ResetListViewCollection(unsigned char* pbWasSet);

  // Called from the dialogs' destructors.
  static void InfoListDialogDestroyed(const QKTInfoListDialog* ipDialog);
  static void CreateRelationDialogDestroyed(const QKTCreateRelationDialog* ipDialog);
};

#endif
