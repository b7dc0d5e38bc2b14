// The session-wide services on the application frame.
#include "QKTEGlobalOnApplicationFrame.h"

#include <cstdio>

#include "CATApplicationFrame.h"
#include "CATError.h"
#include "CATFrmWindow.h"
#include "CATIDOMDocument.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFrmWindowPlacement.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTIQktFrmWindow.h"
#include "QKTInfoListDialog.h"
#include "QKTLoginDialog.h"
#include "QKTLogoutCmd.h"
#include "QKTPdmMessage.h"
#include "QKTPdmSessionUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTUIDialogSeams.h"
#include "QKTXmlUtil.h"

// Holds in one object what the add-in's commands share during a session, and creates the graph,
// the clipboard and the two dialogs only when they are first asked for. The messages for the user
// take one path: an Add method fetches the information list through GetDialog, which makes it when
// absent, and calls the matching operation on it. The dialogs are held as plain pointers, so their
// destruction is reported through the QKTUIDialogSeams functions, which find this object through
// Existing() and let ForgetDialog clear the pointer. At the end of the frame the shutdown hook
// runs Teardown first, and the destructor later only drops references.
CATImplementClass(QKTEGlobalOnApplicationFrame, DataExtension, CATBaseUnknown, CATApplicationFrame)
CATImplementTIE(QKTIGlobal, QKTEGlobalOnApplicationFrame)

namespace {

// The one instance (the process has one frame); the dialogs' destructors reach it here, without
// asking the frame, which may be going.
QKTEGlobalOnApplicationFrame*& Existing() {
  // Handed out by reference, so the constructor and the destructor write the same pointer that
  // GetExisting reads.
  static QKTEGlobalOnApplicationFrame* s_pExisting = nullptr;
  return s_pExisting;
}

// The frame's teardown logs out while the frame and everything the logout needs are whole; the
// extension's destructor, which runs later, sends nothing.
void OnFrameShutdown(CATApplicationFrame* iFrame) {
  // Without a frame or without this extension on it there is nothing to tear down, and no logout
  // is sent.
  if (!iFrame) return;
  void* pExtension = iFrame->CATFindExtension(QKTEGlobalOnApplicationFrame::MetaObject());
  if (pExtension) static_cast<QKTEGlobalOnApplicationFrame*>(pExtension)->Teardown();
}

// The variable exists for its initialiser: the hook is registered during static initialisation,
// before a command can run, and the comma expression yields true whatever the call does.
const bool s_bShutdownHookAdded = (CATApplicationFrame::AddShutdownHook(&OnFrameShutdown), true);

// BuildFromNum fills an existing string, so this wrapper makes the number usable inside a
// concatenation: Num(3) gives "3".
CATUnicodeString Num(int iValue) {
  CATUnicodeString usText;
  usText.BuildFromNum(iValue);
  return usText;
}

}  // namespace

QKTEGlobalOnApplicationFrame::QKTEGlobalOnApplicationFrame()
    : m_pCreateRelationDialog(NULL), m_pInfoListDialog(NULL) {
  // A later instance would take this place, which is why the destructor compares before it clears.
  Existing() = this;
}

// Only releases: the logout ran in the frame's shutdown hook (Teardown). The dialogs are the
// host's and stay untouched.
QKTEGlobalOnApplicationFrame::~QKTEGlobalOnApplicationFrame() {
  // Clears the pointer only while it still names this object, so that the end of an older instance
  // cannot hide a newer one. From here on the dialogs' destructors find no holder and do nothing.
  if (Existing() == this) Existing() = nullptr;
  // The references go in this order: the windows, the clipboard, and last the PDM graph with which
  // the clipboard was registered.
  m_QktFrmWindowList.RemoveAll();
  m_spIRepNodeContOnClipboard = QKTIRepNodeCont_var();
  m_spIPdmNodeCont = QKTIPdmNodeCont_var();
}

QKTEGlobalOnApplicationFrame* QKTEGlobalOnApplicationFrame::GetExisting() { return Existing(); }

// Compares addresses only and never follows ipDialog, because the call comes from a destructor.
// Both sides must be converted to void from the same dialog type, as the two seam functions do; a
// pointer to a base class could carry another address and would not match.
void QKTEGlobalOnApplicationFrame::ForgetDialog(const void* ipDialog) {
  if (!ipDialog) return;
  if (static_cast<const void*>(m_pInfoListDialog) == ipDialog) m_pInfoListDialog = NULL;
  if (static_cast<const void*>(m_pCreateRelationDialog) == ipDialog) m_pCreateRelationDialog = NULL;
}

// After DeleteInfoListDialog the member is already null or names a newer dialog. If dialog A
// awaits its destruction and B has been made since, the report for A matches nothing and B stays
// held.
void QKTUIDialogSeams::InfoListDialogDestroyed(const QKTInfoListDialog* ipDialog) {
  if (QKTEGlobalOnApplicationFrame* pHolder = QKTEGlobalOnApplicationFrame::GetExisting())
    pHolder->ForgetDialog(ipDialog);
}

void QKTUIDialogSeams::CreateRelationDialogDestroyed(const QKTCreateRelationDialog* ipDialog) {
  if (QKTEGlobalOnApplicationFrame* pHolder = QKTEGlobalOnApplicationFrame::GetExisting())
    pHolder->ForgetDialog(ipDialog);
}

// ---- The PDM graph and the clipboard --------------------------------------------------------

HRESULT QKTEGlobalOnApplicationFrame::GetGlobalPdmNodeContainer(QKTIPdmNodeCont_var* pspIPdmNodeCont) {
  // Creates the graph on the first call and hands out the same one afterwards, so that all callers
  // work on shared nodes. If the creation fails the member stays null and the next call tries
  // again.
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::GetGlobalPdmNodeContainer", 0);
  QKT_ASSERT(pspIPdmNodeCont != NULL);
  if (!m_spIPdmNodeCont) {
    CATBaseUnknown* pComponent = NULL;
    QKT_CHECK_HR(CATInstantiateComponent("QKTPdmNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pComponent)),
                 "::CATInstantiateComponent");
    // The assignment asks the component for the QKTIPdmNodeCont interface and takes a reference of
    // its own.
    m_spIPdmNodeCont = pComponent;
    // Gives back the reference that came with the creation. It has to follow the assignment, since
    // releasing the only reference earlier would destroy the component.
    pComponent->Release();
    // Catches a component that was created but does not offer QKTIPdmNodeCont, which leaves the
    // handle null.
    QKT_CHECK_VAR(m_spIPdmNodeCont);
  }
  *pspIPdmNodeCont = m_spIPdmNodeCont;
  QKT_CHECK_VAR(*pspIPdmNodeCont);
  QKT_RETURN_OK;
}

// Works like GetGlobalPdmNodeContainer: the container is created on the first call and kept, so
// what one command puts on the clipboard is there for the next.
HRESULT QKTEGlobalOnApplicationFrame::GetRepNodeClipboard(QKTIRepNodeCont_var* pspIRepNodeContOnClipboard) {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::GetRepNodeClipboard", 0);
  QKT_ASSERT(pspIRepNodeContOnClipboard != NULL);
  if (!m_spIRepNodeContOnClipboard)
    QKT_CHECK_HR(QKTDocUtil::CreateRepNodeContainer(&m_spIRepNodeContOnClipboard), "QKTDocUtil::CreateRepNodeContainer");
  *pspIRepNodeContOnClipboard = m_spIRepNodeContOnClipboard;
  QKT_CHECK_VAR(*pspIRepNodeContOnClipboard);
  QKT_RETURN_OK;
}

// ---- The create-relation dialog -------------------------------------------------------------

HRESULT QKTEGlobalOnApplicationFrame::GetCreateRelationDialogPtr(QKTCreateRelationDialog** ppCreateRelationDialog) {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::GetCreateRelationDialogPtr", 0);
  QKT_ASSERT(ppCreateRelationDialog != NULL);
  // The caller has to pass a pointer initialised to null; one that is already filled is rejected,
  // as in GetInfoListDialogPtr.
  QKT_ASSERT(*ppCreateRelationDialog == NULL);
  if (!m_pCreateRelationDialog) {
    // The creator builds the dialog and drops one whose build failed: nothing half-built is kept.
    QKTCreateRelationDialog* pDialog = NULL;
    QKT_CHECK_HR(QKTUIDialogSeams::CreateCreateRelationDialog(&pDialog), "m_pCreateRelationDialog->Build");
    // The member is set only once the creation has succeeded, so after a failure the next call
    // starts afresh.
    m_pCreateRelationDialog = pDialog;
    QKT_ASSERT(m_pCreateRelationDialog != NULL);
  }
  *ppCreateRelationDialog = m_pCreateRelationDialog;
  QKT_RETURN_OK;
}

// Only forgets the dialog and does not destroy it; the next GetCreateRelationDialogPtr makes a new
// one. It clears the member whatever it holds, whereas ForgetDialog first checks that the dialog
// is the same.
HRESULT QKTEGlobalOnApplicationFrame::SetCreateRelationDialogPtrToNull() {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::SetCreateRelationDialogPtrToNull", 0);
  m_pCreateRelationDialog = NULL;
  QKT_RETURN_OK;
}

// ---- The PDM windows ------------------------------------------------------------------------

HRESULT QKTEGlobalOnApplicationFrame::AddQktFrmWindowToList(const QKTIQktFrmWindow_var& ispIQktFrmWindow) {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::AddQktFrmWindowToList", 0);
  // The list holds CATBaseUnknown handles. Adding and removing convert the window in the same way,
  // so that both look for the same object.
  const CATBaseUnknown_var spBaseUnknownOnQktFrmWindow = ispIQktFrmWindow;
  QKT_CHECK_VAR(spBaseUnknownOnQktFrmWindow);
  // A window is listed once, however often its opener initialises it.
  if (!m_QktFrmWindowList.Locate(spBaseUnknownOnQktFrmWindow)) m_QktFrmWindowList.Append(spBaseUnknownOnQktFrmWindow);
  QKT_TRACE(CATUnicodeString("QKTEGlobalOnApplicationFrame::AddQktFrmWindowToList -> window list size:") +
            Num(m_QktFrmWindowList.Size()));
  QKT_RETURN_OK;
}

HRESULT QKTEGlobalOnApplicationFrame::RemoveQktFrmWindowFromList(const QKTIQktFrmWindow_var& ispIQktFrmWindow) {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::RemoveQktFrmWindowFromList", 0);
  const CATBaseUnknown_var spBaseUnknownOnQktFrmWindow = ispIQktFrmWindow;
  QKT_CHECK_VAR(spBaseUnknownOnQktFrmWindow);
  // A window that is not listed is traced and does not fail the call. The window's own Cleanup
  // relies on this, because it calls here without knowing whether the window was ever added.
  if (!m_QktFrmWindowList.RemoveValue(spBaseUnknownOnQktFrmWindow))
    QKT_TRACE("QKTEGlobalOnApplicationFrame::RemoveQktFrmWindowFromList -> window not in list");
  QKT_TRACE(CATUnicodeString("QKTEGlobalOnApplicationFrame::RemoveQktFrmWindowFromList -> window list size:") +
            Num(m_QktFrmWindowList.Size()));
  QKT_RETURN_OK;
}

// Downwards: each window's cleanup takes its own entry out of the list, and the entries below
// keep their places. The first window registered stays, shrunk and hidden.
HRESULT QKTEGlobalOnApplicationFrame::DeleteAllQktFrmWindowsInList() {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::DeleteAllQktFrmWindowsInList", 0);
  // The list counts from 1. With three windows, number 3 and then number 2 are cleaned up and
  // deleted, and number 1 is cleaned up and hidden.
  for (int i = m_QktFrmWindowList.Size(); i >= 1; i--) {
    // A cleanup may take more than its own entry out. If five windows shrink to three while number
    // 5 is handled, 4 is skipped and the loop goes on with 3.
    if (i > m_QktFrmWindowList.Size()) continue;
    // This handle keeps the window's extension alive once Cleanup has taken its entry out of the
    // list.
    QKTIQktFrmWindow_var spIQktFrmWindow = m_QktFrmWindowList[i];
    QKT_CHECK_VAR(spIQktFrmWindow);
    CATUnicodeString usWindowTitle;
    CATFrmWindow* pQktFrmWindow = NULL;
    // The title and the window pointer are read before Cleanup, which resets the extension's
    // window pointer; GetFrmWindowPtr would then have no window to give.
    QKT_CHECK_HR(spIQktFrmWindow->GetWindowTitle(&usWindowTitle), "spIQktFrmWindow->GetWindowTitle");
    QKT_CHECK_HR(spIQktFrmWindow->GetFrmWindowPtr(&pQktFrmWindow), "spIQktFrmWindow->GetFrmWindowPtr");
    // Cleanup comes before the deletion because it ends the extension's subscription to the
    // layout. The deletion of the window then no longer calls back into it.
    QKT_CHECK_HR(spIQktFrmWindow->Cleanup(), "spIQktFrmWindow->Cleanup");
    char pointer[32];
    std::snprintf(pointer, sizeof(pointer), "%p", static_cast<void*>(pQktFrmWindow));
    // Continues the trace texts below, which end in an open bracket: for the second window the
    // line reads "i:[2], usWindowTitle:[...], pQktFrmWindow:[...]".
    const CATUnicodeString usDetails = Num(i) + "], usWindowTitle:[" + usWindowTitle +
                                       "], pQktFrmWindow:[" + pointer + "]";
    if (i > 1) {
      QKT_TRACE("QKTEGlobalOnApplicationFrame::DeleteAllQktFrmWindowsInList -> deleting window -> i:[" + usDetails);
      if (pQktFrmWindow) pQktFrmWindow->DeleteWindow();
    } else {
      QKT_TRACE("QKTEGlobalOnApplicationFrame::DeleteAllQktFrmWindowsInList -> hiding/deleting window -> i:[" +
                usDetails);
      if (pQktFrmWindow) QKTFrmWindowPlacement::ShrinkAndHide(pQktFrmWindow);
    }
  }
  QKT_RETURN_OK;
}

// ---- The session's end ----------------------------------------------------------------------

HRESULT QKTEGlobalOnApplicationFrame::SetLoginExpired() {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::SetLoginExpired", 0);
  // Passes the event on to the logout command; nothing held in this object changes here.
  QKTLogoutCmd::LoginExpired();
  QKT_RETURN_OK;
}

// Runs in two parts. The local part, the clipboard and the session view, is done in any case and
// its failures are only traced. The remote part follows and ends at the first condition that makes
// a logout needless or impossible, so anything that must happen at every shutdown belongs before
// the user check.
void QKTEGlobalOnApplicationFrame::Teardown() {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::Teardown", 0);
  // The clipboard container is registered with the PDM graph, which it holds in turn: its
  // cleanup ends that registration, so that both go with the extension.
  if (!!m_spIRepNodeContOnClipboard)
    QKT_CHECK_HR_TRACE(m_spIRepNodeContOnClipboard->Cleanup(), "m_spIRepNodeContOnClipboard->Cleanup");
  // Unregistered, the session view has nothing to forget: the failure is only traced.
  QKT_CHECK_HR_TRACE(QKTUIDialogSeams::ResetListViewCollection(NULL), "QKTSessionDialog::ResetListViewCollection");
  // The name starts empty and is the only test for a login; the result of the query is ignored. An
  // empty name after the query means that there is nobody to log out.
  CATUnicodeString usUser;
  (void)QKTPdmSessionUtil::GetSessionLoginInformation(&usUser, NULL, NULL, NULL, NULL);
  if (usUser.GetLengthInChar() == 0) return;
  // The starting value matters when GetSystem fails: the logout is then still attempted. Only a
  // system positively read as Aras Innovator leaves the method here.
  QKTPdmSystem PdmSystem = QKT_PDMSYSTEM_ENOVIA_MATRIX;
  if (SUCCEEDED(QKTSchemaUtil::GetSystem(&PdmSystem)) && PdmSystem == QKT_PDMSYSTEM_ARAS_INNOVATOR) return;
  QKTICommunicationServices_var spICommunicationServicesOnComm;
  // Success alone is not enough, since the handle is used right below, so an empty one ends the
  // teardown as well.
  if (FAILED(QKTCommUtil::GetCommComponent(&spICommunicationServicesOnComm)) || !spICommunicationServicesOnComm) {
    QKT_TRACE("QKTEGlobalOnApplicationFrame::~QKTEGlobalOnApplicationFrame -> QKTCommUtil::GetCommComponent !");
    return;
  }
  if (FAILED(spICommunicationServicesOnComm->Logout(1))) {
    QKT_TRACE("QKTEGlobalOnApplicationFrame::~QKTEGlobalOnApplicationFrame -> spICommunicationServicesOnComm->Logout !");
    return;
  }
  // Reached only after a successful logout; on each of the earlier returns the event is not sent.
  QKTLoginDialog::DispatchLoginExpired();
}

// ---- The information list -------------------------------------------------------------------

HRESULT QKTEGlobalOnApplicationFrame::GetInfoListDialogPtr(QKTInfoListDialog** ppInfoListDialog,
                                                           unsigned char ibCreate) {
  // With ibCreate 0 the method only looks: it fails when no dialog exists and leaves the caller's
  // pointer null. With any other value an absent dialog is made first. A dialog that exists is
  // returned in both cases.
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::GetInfoListDialogPtr", 0);
  QKT_ASSERT(ppInfoListDialog != NULL);
  QKT_ASSERT(*ppInfoListDialog == NULL);
  if (!m_pInfoListDialog) {
    if (!ibCreate) {
      QKT_TRACE("QKTEGlobalOnApplicationFrame::GetInfoListDialogPtr -> Info List Dialog pointer is NULL");
      QKT_RETURN_FAIL;
    }
    QKT_TRACE("QKTEGlobalOnApplicationFrame::GetInfoListDialogPtr -> Creating Info List Dialog");
    m_pInfoListDialog = new QKTInfoListDialog();
    m_pInfoListDialog->Build();
  }
  *ppInfoListDialog = m_pInfoListDialog;
  QKT_ASSERT(*ppInfoListDialog != NULL);
  QKT_RETURN_OK;
}

HRESULT QKTEGlobalOnApplicationFrame::DeleteInfoListDialog() {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::DeleteInfoListDialog", 0);
  if (m_pInfoListDialog) {
    QKT_TRACE("QKTEGlobalOnApplicationFrame::DeleteInfoListDialog -> Deleting Info List Dialog");
    // The member is cleared before the destruction is requested. The dialog lives on until the
    // host carries the request out, and a message added in the meantime must not reach it;
    // GetDialog makes a new dialog instead.
    QKTInfoListDialog* pDialog = m_pInfoListDialog;
    m_pInfoListDialog = NULL;
    pDialog->RequestDelayedDestruction();
  } else {
    QKT_TRACE("QKTEGlobalOnApplicationFrame::DeleteInfoListDialog -> Info List Dialog Pointer already NULL");
  }
  QKT_RETURN_OK;
}

// Resets the caller's pointer first, because GetInfoListDialogPtr accepts only a null one, and
// then asks for the dialog with creation allowed.
HRESULT QKTEGlobalOnApplicationFrame::GetDialog(QKTInfoListDialog** ppInfoListDialog) {
  *ppInfoListDialog = NULL;
  return GetInfoListDialogPtr(ppInfoListDialog, 1);
}

// One adding operation: the dialog (made when absent), then its operation.
#define QKT_ADD_TO_DIALOG(Operation, ...)                                                      \
  QKTInfoListDialog* pInfoListDialog = NULL;                                                   \
  QKT_CHECK_HR(GetDialog(&pInfoListDialog), "GetInfoListDialogPtr");                           \
  QKT_CHECK_HR(pInfoListDialog->Operation(__VA_ARGS__), "pInfoListDialog->" #Operation);       \
  QKT_RETURN_OK

HRESULT QKTEGlobalOnApplicationFrame::AddMessageToInfoListDialog(CATError* pMessage) {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::AddMessageToInfoListDialog", 0);
  QKT_ASSERT(pMessage != NULL);
  // The macro declares pInfoListDialog and ends in a return, so it has to be the last statement of
  // its method and can stand only once in a scope. The caller supplies the final semicolon.
  QKT_ADD_TO_DIALOG(AddMessage, pMessage);
}

HRESULT QKTEGlobalOnApplicationFrame::AddInformationToInfoListDialog(const CATUnicodeString& iusInformation) {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::AddInformationToInfoListDialog", 0);
  // Information, warnings and errors share the dialog's AddMessage and differ only in the kind
  // passed along.
  QKT_ADD_TO_DIALOG(AddMessage, iusInformation, QKTInfoListMessageKind_Information);
}

HRESULT QKTEGlobalOnApplicationFrame::AddWarningToInfoListDialog(const CATUnicodeString& iusWarning) {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::AddWarningToInfoListDialog", 0);
  QKT_ADD_TO_DIALOG(AddMessage, iusWarning, QKTInfoListMessageKind_Warning);
}

HRESULT QKTEGlobalOnApplicationFrame::AddErrorToInfoListDialog(const CATUnicodeString& iusError) {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::AddErrorToInfoListDialog", 0);
  QKT_ADD_TO_DIALOG(AddMessage, iusError, QKTInfoListMessageKind_Error);
}

HRESULT QKTEGlobalOnApplicationFrame::AddMessagesFromPdmToInfoListDialog(
    const CATIDOMDocument_var& ispIDOMDocumentOnResponse) {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::AddMessagesFromPdmToInfoListDialog", 0);
  const CATIDOMDocument_var spIDOMDocument = ispIDOMDocumentOnResponse;
  QKT_CHECK_VAR(spIDOMDocument);
  CATListValQKTPdmMessage Messages;
  QKT_CHECK_HR(QKTXmlUtil::GetMessagesFromPdm(spIDOMDocument, &Messages), "QKTXmlUtil::GetMessagesFromPdm");
  // A response without messages ends here, before the dialog is asked for, so it does not make an
  // information list appear.
  if (Messages.Size() == 0) QKT_RETURN_OK;
  QKTIGlobal_var spIGlobal;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal), "QKTGlobVarsUtil::GetGlobalInterface");
  QKTInfoListDialog* pInfoListDialog = NULL;
  // Fetches the dialog through the global interface rather than through GetDialog, so the pointer
  // has to be set to null here before the call.
  QKT_CHECK_HR(spIGlobal->GetInfoListDialogPtr(&pInfoListDialog, 1), "spIGlobal->GetInfoListDialogPtr");
  QKT_CHECK_HR(pInfoListDialog->AddMessagesFromPdm(Messages), "pInfoListDialog->AddMessagesFromPdm");
  QKT_RETURN_OK;
}

HRESULT QKTEGlobalOnApplicationFrame::AddSoapResponseErrorInfo(const CATUnicodeString& iusSoapResponseError) {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::AddSoapResponseErrorInfo", 0);
  QKT_ADD_TO_DIALOG(AddSoapResponseError, iusSoapResponseError);
}

HRESULT QKTEGlobalOnApplicationFrame::AddDownloadedFileInfo(const CATUnicodeString& iusFileName) {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::AddDownloadedFileInfo", 0);
  QKT_ADD_TO_DIALOG(AddDownloadedFile, iusFileName);
}

HRESULT QKTEGlobalOnApplicationFrame::AddDownloadedFilesInfo(const CATListValCATUnicodeString& iFileNames) {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::AddDownloadedFilesInfo", 0);
  QKTInfoListDialog* pInfoListDialog = NULL;
  // The dialog is fetched once, ahead of the loop, and is therefore made even when the list of
  // names is empty. A name that fails ends the call, and the names before it stay in the dialog.
  QKT_CHECK_HR(GetDialog(&pInfoListDialog), "GetInfoListDialogPtr");
  for (int i = 1; i <= iFileNames.Size(); i++)
    QKT_CHECK_HR(pInfoListDialog->AddDownloadedFile(iFileNames[i]), "pInfoListDialog->AddDownloadedFile");
  QKT_RETURN_OK;
}

HRESULT QKTEGlobalOnApplicationFrame::AddCouldNotDownloadFileInfo(const CATUnicodeString& iusFileName,
                                                                  const CATUnicodeString& iusErrorMessage) {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::AddCouldNotDownloadFileInfo", 0);
  QKT_ADD_TO_DIALOG(AddCouldNotDownloadFile, iusFileName, iusErrorMessage);
}

HRESULT QKTEGlobalOnApplicationFrame::AddCouldNotDownloadFilesInfo(
    const CATListValCATUnicodeString& FileNames, const CATListValCATUnicodeString& CorrespondingErrorMessages) {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::AddCouldNotDownloadFilesInfo", 0);
  // The two lists are read in parallel, so they need the same length: the message at position 2
  // explains the file at position 2.
  QKT_ASSERT(FileNames.Size() == CorrespondingErrorMessages.Size());
  QKTInfoListDialog* pInfoListDialog = NULL;
  QKT_CHECK_HR(GetDialog(&pInfoListDialog), "GetInfoListDialogPtr");
  for (int i = 1; i <= FileNames.Size(); i++)
    QKT_CHECK_HR(pInfoListDialog->AddCouldNotDownloadFile(FileNames[i], CorrespondingErrorMessages[i]),
                 "pInfoListDialog->AddCouldNotDownloadFile");
  QKT_RETURN_OK;
}

HRESULT QKTEGlobalOnApplicationFrame::AddFileAlreadyInLocalDirInfo(const CATUnicodeString& iusFileName) {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::AddFileAlreadyInLocalDirInfo", 0);
  QKT_ADD_TO_DIALOG(AddFileAlreadyInLocalDir, iusFileName);
}

HRESULT QKTEGlobalOnApplicationFrame::AddFileOpenedInCatiaInfo(const CATUnicodeString& iusFileName) {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::AddFileOpenedInCatiaInfo", 0);
  QKT_ADD_TO_DIALOG(AddFileOpenedInCatia, iusFileName);
}

// Uses the same macro as the adding methods, so the dialog is made when absent although this
// operation takes an entry out.
HRESULT QKTEGlobalOnApplicationFrame::RemoveFileOpenedInCatiaInfo(const CATUnicodeString& iusFileName) {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::RemoveFileOpenedInCatiaInfo", 0);
  QKT_ADD_TO_DIALOG(RemoveFileOpenedInCatia, iusFileName);
}

HRESULT QKTEGlobalOnApplicationFrame::AddDocumentCouldNotBeSavedInfo(const CATUnicodeString& iusDocumentName) {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::AddDocumentCouldNotBeSavedInfo", 0);
  QKT_ADD_TO_DIALOG(AddDocumentCouldNotBeSaved, iusDocumentName);
}

HRESULT QKTEGlobalOnApplicationFrame::AddUpdatedPdmNodeInfo(const QKTIPdmNode_var& ispIPdmNode) {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::AddUpdatedPdmNodeInfo", 0);
  QKT_ADD_TO_DIALOG(AddUpdatedPdmNode, ispIPdmNode);
}

HRESULT QKTEGlobalOnApplicationFrame::AddPdmNodeUpdateFailedInfo(const QKTIPdmNode_var& ispIPdmNode,
                                                                 const CATUnicodeString& iusReason) {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::AddPdmNodeUpdateFailedInfo", 0);
  QKT_ADD_TO_DIALOG(AddPdmNodeUpdateFailed, ispIPdmNode, iusReason);
}

HRESULT QKTEGlobalOnApplicationFrame::AddUploadedFileInfo(const CATUnicodeString& iusFileName) {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::AddUploadedFileInfo", 0);
  QKT_ADD_TO_DIALOG(AddUploadedFile, iusFileName);
}

HRESULT QKTEGlobalOnApplicationFrame::AddUploadedFileInfo(const QKTIPdmNode_var& ispIPdmNodeOnFile) {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::AddUploadedFileInfo", 0);
  // The node is handed to the dialog as a CATBaseUnknown handle, unlike the overload above, which
  // passes a file name.
  const CATBaseUnknown_var spBaseUnknownOnFile = ispIPdmNodeOnFile;
  QKT_ADD_TO_DIALOG(AddUploadedFile, spBaseUnknownOnFile);
}

HRESULT QKTEGlobalOnApplicationFrame::AddUploadedFilesInfo(const CATListValCATUnicodeString& iFileNames) {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::AddUploadedFilesInfo", 0);
  QKTInfoListDialog* pInfoListDialog = NULL;
  QKT_CHECK_HR(GetDialog(&pInfoListDialog), "GetInfoListDialogPtr");
  for (int i = 1; i <= iFileNames.Size(); i++)
    QKT_CHECK_HR(pInfoListDialog->AddUploadedFile(iFileNames[i]), "pInfoListDialog->AddUploadedFile");
  QKT_RETURN_OK;
}

HRESULT QKTEGlobalOnApplicationFrame::AddFileUploadFailedInfo(const CATUnicodeString& iusFileName) {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::AddFileUploadFailedInfo", 0);
  // No reason is known here, so an empty one is passed; AddFileUploadsFailedInfo calls the same
  // operation with a reason for each file.
  QKT_ADD_TO_DIALOG(AddFileUploadFailed, iusFileName, CATUnicodeString());
}

HRESULT QKTEGlobalOnApplicationFrame::AddFileUploadFailedInfo(const QKTIPdmObjNode_var& ispIPdmObjNodeOnFile) {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::AddFileUploadFailedInfo", 0);
  QKT_ADD_TO_DIALOG(AddFileUploadFailed, ispIPdmObjNodeOnFile);
}

HRESULT QKTEGlobalOnApplicationFrame::AddFileUploadsFailedInfo(
    const CATListValCATUnicodeString& FileNames, const CATListValCATUnicodeString& CorrespondingErrorMessages) {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::AddFileUploadsFailedInfo", 0);
  const CATListValCATUnicodeString& Reasons = CorrespondingErrorMessages;
  // Each file name is paired with the reason at the same position, so lists of different lengths
  // are refused before the dialog is touched.
  QKT_ASSERT(Reasons.Size() == FileNames.Size());
  QKTInfoListDialog* pInfoListDialog = NULL;
  QKT_CHECK_HR(GetDialog(&pInfoListDialog), "GetInfoListDialogPtr");
  for (int i = 1; i <= FileNames.Size(); i++)
    QKT_CHECK_HR(pInfoListDialog->AddFileUploadFailed(FileNames[i], Reasons[i]), "pInfoListDialog->AddFileUploadFailed");
  QKT_RETURN_OK;
}

HRESULT QKTEGlobalOnApplicationFrame::AddDeletedNodeInfo(const CATUnicodeString& iusNode) {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::AddDeletedNodeInfo", 0);
  QKT_ADD_TO_DIALOG(AddDeletedNode, iusNode);
}

// The counterpart of AddDeletedNodeInfo for a node that stayed, with the reason shown beside it.
HRESULT QKTEGlobalOnApplicationFrame::AddCouldNotDeleteNodeInfo(const CATUnicodeString& iusNode,
                                                                const CATUnicodeString& iusReason) {
  QKTDebugUtil debug("QKTEGlobalOnApplicationFrame::AddCouldNotDeleteNodeInfo", 0);
  QKT_ADD_TO_DIALOG(AddCouldNotDeleteNode, iusNode, iusReason);
}
