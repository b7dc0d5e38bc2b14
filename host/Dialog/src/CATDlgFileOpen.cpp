// The File > Open dialog, its command and header.
#include "CATDlgFileOpen.h"

#include <new>

#include "CATAfrCommandHeaderServices.h"
#include "CATCommandHeader.h"
#include "CATDlgDialog.h"
#include "CATDlgEditor.h"
#include "CATDlgLabel.h"
#include "CATDlgNotify.h"
#include "CATDlgUtility.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATError.h"
#include "CATIIniInteractiveSession.h"
#include "CATSession.h"

namespace {

// Asks for a file name and opens it. The dialog stays up until a file opens or the user gives up,
// and it destroys itself through End.
class CATFileOpenDialog : public CATDlgDialog {
 public:
  CATFileOpenDialog()
      : CATDlgDialog(nullptr, "FileOpen", CATDlgGridLayout | CATDlgWndBtnOKCancel) {
    SetTitle("File Open");
    CATDlgLabel* pLabel = new CATDlgLabel(this, "FileNameLabel");
    pLabel->SetTitle("File name:");
    pLabel->SetGridConstraints(0, 0, 1, 1, CATDlgLeft);
    m_pName = new CATDlgEditor(this, "FileName");
    m_pName->SetGridConstraints(0, 1, 1, 1, CATDlgLeft | CATDlgRight);
    AddAnalyseNotificationCB(this, GetDiaOKNotification(),
                             [this](CATCommand*, CATNotification*, CATCommandClientData) { OpenNamedFile(); });
    // Both ways out without opening lead to End, which does nothing the second time.
    for (CATNotification* pCancel : {GetDiaCANCELNotification(), GetWindCloseNotification()})
      AddAnalyseNotificationCB(this, pCancel, [this](CATCommand*, CATNotification*, CATCommandClientData) { End(); });
  }

 private:
  // Opens the named file and ends the dialog on success; on failure it shows a message and keeps
  // the dialog and the typed name.
  void OpenNamedFile() {
    if (m_bEnded) return;
    const CATUnicodeString usPath = m_pName->GetText();
    // The session comes with the first document: the file is read first, then shown.
    CATDocument* pDocument = nullptr;
    // An empty name fails at once, without a call to the document services.
    HRESULT hr = usPath.GetLengthInChar() > 0 ? CATDocumentServices::OpenDocument(usPath, pDocument) : E_FAIL;
    CATIIniInteractiveSession_var spSession(GetPtrSession());
    // Without a session the opening counts as failed, even though the document was read.
    if (SUCCEEDED(hr)) hr = !!spSession ? spSession->Open(usPath, FALSE, nullptr) : E_FAIL;
    if (SUCCEEDED(hr)) {
      End();
      return;
    }
    // A name that opens nothing leaves the dialog for another name.
    CATUnicodeString usMessage = "The file \"" + usPath + "\" cannot be opened.";
    // The reason is added on a line of its own only when an error object is found for this result.
    if (const CATError* pError = CATError::CATGetLastError(hr)) usMessage += "\n" + pError->GetNLSMessage();
    CATDlgNotify* pBox = new CATDlgNotify(this, "FileOpenError", CATDlgNfyError | CATDlgNfyOK);
    (void)pBox->DisplayBlocked(usMessage, "File Open");  // OK only
    // The box is finished once DisplayBlocked returns, so each failed attempt removes its own.
    CATDialog::Destroy(pBox);
  }

  // Sets the flag that also makes OpenNamedFile return early, so an OK arriving before the delayed
  // destruction opens nothing.
  void End() {
    if (m_bEnded) return;
    m_bEnded = true;
    // Delayed, since this runs inside one of the dialog's own callbacks.
    RequestDelayedDestruction();
  }

  CATDlgEditor* m_pName = nullptr;
  bool m_bEnded = false;
};

// The command of the header: the dialog, which outlives it.
class CATFileOpenCmd : public CATCommand {
 public:
  CATFileOpenCmd() : CATCommand(nullptr, "CATFileOpenCmd") {}
  // Returns while the dialog is still open; it does not wait for a file to be chosen.
  CATStatusChangeRC Activate(CATCommand*, CATNotification*) override {
    (void)CATDlgOpenFileOpen();  // the dialog ends itself
    RequestDelayedDestruction();
    return CATStatusChangeRCCompleted;
  }
};

CATBaseUnknown* CreateFileOpenCmd(void*) {
  CATFileOpenCmd* pCmd = new (std::nothrow) CATFileOpenCmd();
  if (pCmd) pCmd->RequestStatusChange(0);
  return pCmd;
}

// The initialiser registers the factory at load. CATDlgCreateFileOpenHeader refers to the command
// by this same name.
const bool s_FileOpenCmdRegistered = CATRegisterCommandFactory("CATFileOpenCmd", &CreateFileOpenCmd);

}  // namespace

// The caller gets a pointer but need not destroy the dialog, and should not count on it after the
// user has closed it.
CATDlgDialog* CATDlgOpenFileOpen() {
  CATFileOpenDialog* pDialog = new CATFileOpenDialog();
  pDialog->SetVisibility(CATDlgShow);
  return pDialog;
}

void CATDlgCreateFileOpenHeader() {
  CATCommandHeader* pHeader = nullptr;
  // An existing header is left in place, so this can be called more than once.
  if (CATAfrGetCommandHeader("CATFileOpenHdr", pHeader) && pHeader) return;
  CATAfrKeepCommandHeader(new CATCommandHeader("CATFileOpenHdr", "CATDialog", "CATFileOpenCmd", nullptr, 1));
}
