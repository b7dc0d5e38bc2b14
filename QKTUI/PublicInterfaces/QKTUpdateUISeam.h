// What the update of the PDM asks of the dialogs that later parts of the UI library build: the
// update-parameters dialog (show it for a run, refresh it), the register dialog of a single
// document, the class-attributes dialog of a synchronization that waits for the user, and the
// cache-mode property dialog. Those parts register their callbacks here when their code loads.
// A call whose callback is not registered fails with an internal error naming the dialog; the
// update then ends its run cleanly (nothing sent, the run ended).
//
// Every dialog opened for a run keeps the run's handle (QKTUpdateRun.h) and makes its calls on
// the run: the update-parameters dialog DoUpdate(TRUE) and CreateNewVersionAtUpdate, the
// register dialog DoSimpleUpdate(TRUE), the class-attributes dialog SetDialogFromUserAttributes,
// CancelCurrentTransaction and ContinueProcessing. An ended run refuses them with a message.
#ifndef QKTUpdateUISeam_h
#define QKTUpdateUISeam_h

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"
#include "QKTIPdmNode.h"
#include "QKTUpdateRun.h"

class CATListPtrQKTSimpleListAttr;
class QKTCmd;

// How the class-attributes dialog of a waiting synchronization opens.
struct QKTSyncClassAttrsRequest {
  // The PDM class the server named for a new item (creation type CREATE_OBJECT); empty: the
  // dialog registers the part (REGISTER_OBJECT).
  CATUnicodeString m_usPdmClassName;
  // When set, the dialog is filled from this part node and the values node
  // (UpdateFromPdmNodeAtSync; UpdateFromPdmNodes when m_bFromDuplicateSource).
  QKTIPdmNode_var m_spIPdmNodeOnPart;
  QKTIPdmNode_var m_spIPdmNodeOnValues;
  CATBoolean m_bFromDuplicateSource = 0;
};

struct QKTUpdateUICallbacks {
  // Builds and shows the update-parameters dialog for the run without waiting: title, message
  // lines, workspace information (read during the call), the job list from the run's update
  // manager. Its update button stores "Versioning", "WorkspaceName" and "FolderName", remembers
  // the dialog (QKTUserInterfaceUtil::SetUpdateParamsDialog) and calls the run's DoUpdate(TRUE).
  HRESULT (*ShowUpdateParamsDialog)(const CATUnicodeString& iusTitle, const CATUnicodeString& iusMessage,
                                    CATListPtrQKTSimpleListAttr* ipWorkspaceInformation,
                                    const QKTUpdateRunHandle& iRun) = nullptr;
  // Builds and shows the register dialog of the run's single document (QKTRegisterClassAttrsDialog
  // with the PDM class and its display text); its Register button registers the document and
  // calls the run's DoSimpleUpdate(TRUE).
  HRESULT (*ShowRegisterDialog)(const CATUnicodeString& iusPdmClassName, const CATUnicodeString& iusDisplayName,
                                const QKTUpdateRunHandle& iRun) = nullptr;
  // Opens the class-attributes dialog of the run's waiting synchronization
  // (SetSynchronizeInformation on the run's current transaction, Build, filling, shown).
  // S_FALSE: the dialog could not be built, showed the user why and cancelled the transaction.
  HRESULT (*OpenSyncClassAttrsDialog)(const QKTSyncClassAttrsRequest& iRequest, const QKTUpdateRunHandle& iRun) = nullptr;
  // Opens the cache-mode property dialog: names, current CATIA values, PDM values and products,
  // parallel; the command (may be null) runs its Execute after the user's answer.
  HRESULT (*OpenCacheModePropertyDialog)(const CATListValCATUnicodeString& iNames,
                                         const CATListValCATUnicodeString& iCatiaValues,
                                         const CATListValCATUnicodeString& iPdmValues,
                                         const CATListValCATBaseUnknown_var& iProducts, QKTCmd* ipCommand) = nullptr;
};

class QKTUpdateUISeam {
 public:
  // Replaces all callbacks (an empty member empties that one); returns the previous ones.
  static QKTUpdateUICallbacks SetCallbacks(const QKTUpdateUICallbacks& iCallbacks);
  static const QKTUpdateUICallbacks& GetCallbacks();

  static HRESULT ShowUpdateParamsDialog(const CATUnicodeString& iusTitle, const CATUnicodeString& iusMessage,
                                        CATListPtrQKTSimpleListAttr* ipWorkspaceInformation,
                                        const QKTUpdateRunHandle& iRun);
  // UpdateDialog of the open update-parameters dialog: the application services' callback
  // (QKTUIDialogCallbacks::UpdateParamsDialogUpdate); S_FALSE when none is open.
  static HRESULT UpdateDialog();
  static HRESULT ShowRegisterDialog(const CATUnicodeString& iusPdmClassName, const CATUnicodeString& iusDisplayName,
                                    const QKTUpdateRunHandle& iRun);
  static HRESULT OpenSyncClassAttrsDialog(const QKTSyncClassAttrsRequest& iRequest, const QKTUpdateRunHandle& iRun);
  static HRESULT OpenCacheModePropertyDialog(const CATListValCATUnicodeString& iNames,
                                             const CATListValCATUnicodeString& iCatiaValues,
                                             const CATListValCATUnicodeString& iPdmValues,
                                             const CATListValCATBaseUnknown_var& iProducts, QKTCmd* ipCommand);
};

#endif
