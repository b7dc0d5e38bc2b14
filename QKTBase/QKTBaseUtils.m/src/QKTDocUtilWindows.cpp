// PDM windows and CATIA files opened in windows of the interactive session.
#include "QKTDocUtil.h"

#include <set>
#include <string>
#include <unordered_set>

#include "CATDocument.h"
#include "CATError.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATIEditor.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATIIniInteractiveSession.h"
#include "CATLib.h"
#include "CATMsgCatalog.h"
#include "CATSession.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIGlobal.h"
#include "QKTInfoUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPsnFrmWindow.h"
#include "QKTIQktFrmWindow.h"
#include "QKTIRepNode.h"
#include "QKTLoadManager.h"
#include "QKTPdmSessionUtil.h"
#include "QKTRepTreeUtil.h"
#include "QKTMessageUtil.h"
#include "QKTProcessStateRegistration.h"
#include "QKTPromptUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTSyncUtil.h"

int QKTDocUtil::s_DocIndex = 0;
unsigned char QKTDocUtil::s_bFirstQktDocOpened = 0;

namespace {

// A new session numbers its PDM window documents from 1 again.
void ForgetPdmDocumentCount() {
  QKTDocUtil::s_DocIndex = 0;
  QKTDocUtil::s_bFirstQktDocOpened = 0;
}
const QKTProcessStateRegistration s_PdmDocumentCountRegistration(&ForgetPdmDocumentCount);

// The interactive session of the host's session.
HRESULT GetInteractiveSession(CATIIniInteractiveSession_var* pspIIniInteractiveSession) {
  CATSession* pSession = NULL;
  QKT_CHECK_HR(QKTDocUtil::GetSessionPtr(&pSession), "QKTDocUtil::GetSessionPtr");
  QKT_ASSERT(pSession != NULL);
  *pspIIniInteractiveSession = pSession;
  QKT_ASSERT(!!*pspIIniInteractiveSession);
  return S_OK;
}

// Takes an editor handed out with one reference into a handle.
CATIEditor_var AdoptEditor(CATIEditor* pEditor) {
  CATIEditor_var spIEditor(pEditor);
  if (pEditor != NULL) pEditor->Release();
  return spIEditor;
}

// Gives the window of a file shown in the current window its PDM side and fills the outputs.
HRESULT HandOutWindow(CATFrmWindow* pFrmWindow, const CATIEditor_var& spIEditor, CATIEditor_var* pspIEditorOnDocument,
                      QKTIPsnFrmWindow_var* pspIPsnFrmWindow) {
  QKTIPsnFrmWindow_var spIPsnFrmWindow(pFrmWindow);
  QKT_CHECK_VAR(spIPsnFrmWindow);
  QKT_CHECK_HR(spIPsnFrmWindow->SetFrmWindowPtr(pFrmWindow), "spIPsnFrmWindow->SetFrmWindowPtr");
  if (pspIEditorOnDocument != NULL) {
    *pspIEditorOnDocument = spIEditor;
    QKT_CHECK_VAR(*pspIEditorOnDocument);
  }
  if (pspIPsnFrmWindow != NULL) {
    *pspIPsnFrmWindow = spIPsnFrmWindow;
    QKT_CHECK_VAR(*pspIPsnFrmWindow);
  }
  return S_OK;
}

// The storage names of the documents the running command's user chose to keep; empty outside
// such a command.
std::unordered_set<std::string>& DocumentsKeptByUser() {
  static std::unordered_set<std::string> s_StorageNames;
  return s_StorageNames;
}
void ForgetDocumentsKeptByUserState() { DocumentsKeptByUser().clear(); }
const QKTProcessStateRegistration s_DocumentsKeptByUserRegistration(&ForgetDocumentsKeptByUserState);

// Whether the user lets a document of the session go for the file of the same name: asked only
// when the document is changed or lives in another folder, so that neither unsaved work nor a
// document from elsewhere is dropped without the user's answer.
bool MayReplace(CATDocument* pDocument, const CATUnicodeString& usFilePath) {
  unsigned char bSamePath = 0;
  (void)QKTFileUtil::CompareFullPath(pDocument->StorageName(), usFilePath, &bSamePath);  // fails only without out flag
  if (!pDocument->IsDirty() && bSamePath) return true;
  if (DocumentsKeptByUser().count(pDocument->StorageName().StdString())) {
    QKT_TRACE("QKTDocUtil::OpenDocumentInNewWindow -> [" + pDocument->StorageName() +
              "] kept on the user's answer to this command -> not asked again");
    return false;
  }
  QKT_TRACE("QKTDocUtil::OpenDocumentInNewWindow -> [" + pDocument->StorageName() +
            "] is changed or comes from another folder -> asking the user");
  return QKTPromptUtil::ConfirmBoxYesNo(
             CATMsgCatalog::BuildMessage("QKTUserPrompts", "ReplaceDocumentInSessionTitle", NULL, 0, ""),
             CATMsgCatalog::BuildMessage("QKTUserPrompts", "ReplaceDocumentInSessionMessage", NULL, 0, ""),
             pDocument->StorageName())
             ? true
             : false;
}

}  // namespace

HRESULT QKTDocUtil::CreateNewQktDocument(QKTIQktFrmWindow_var* pspIQktFrmWindow,
                                         CATIEditor_var* pspIEditorOnNewDocument) {
  QKTDebugUtil debug("QKTDocUtil::CreateNewQktDocument", 0);
  ++s_DocIndex;
  CATUnicodeString usFileName;
  usFileName.BuildFromNum(s_DocIndex, "%d");
  usFileName = usFileName + ".QKTDoc";
  QKT_CHECK_HR(QKTFileUtil::WriteToExMap("<dummy/>", usFileName), "QKTFileUtil::WriteToExMap");

  CATSession* pSession = NULL;
  QKT_CHECK_HR(GetSessionPtr(&pSession), "QKTDocUtil::GetSessionPtr");
  CATIIniInteractiveSession_var spIIniInteractiveSession(pSession);
  QKT_ASSERT(!!spIIniInteractiveSession);
  if (!s_bFirstQktDocOpened) {
    CATIEditor* pFirstEditor = NULL;
    QKT_CHECK_HR(spIIniInteractiveSession->New("QKTDocument", &pFirstEditor), "spIIniInteractiveSession->New");
    (void)AdoptEditor(pFirstEditor);  // only made to be closed again
    QKT_CHECK_HR(spIIniInteractiveSession->Close(NULL), "spIIniInteractiveSession->Close");
    s_bFirstQktDocOpened = 1;
  }
  CATUnicodeString usFilePath;
  QKT_CHECK_HR(QKTFileUtil::CreateExMapFilePath(usFileName, &usFilePath), "QKTFileUtil::CreateExMapFilePath");
  CATIEditor* pEditor = NULL;
  const HRESULT hrOpen = spIIniInteractiveSession->Open(usFilePath, FALSE, &pEditor);
  spIIniInteractiveSession = NULL_var;
  const CATIEditor_var spIEditor = AdoptEditor(pEditor);
  QKT_CHECK_HR(hrOpen, "spIIniInteractiveSession->Open");
  QKT_ASSERT(!!spIEditor);

  unsigned char bExists = 0;
  QKT_CHECK_HR(QKTFileUtil::FileExistsInExMap(usFileName, &bExists), "QKTFileUtil::FileExistsInExMap");
  if (bExists) QKT_ASSERT(CATDeleteFile(usFilePath.ConvertToChar()) == CATLibSuccess);

  CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
  QKT_ASSERT(pLayout != NULL);
  CATFrmWindow* pWindow = pLayout->GetCurrentWindow();
  QKT_ASSERT(pWindow != NULL);
  QKTIQktFrmWindow_var spIQktFrmWindow(pWindow);
  QKT_CHECK_VAR(spIQktFrmWindow);
  QKT_CHECK_HR(spIQktFrmWindow->Initialize(), "spIQktFrmWindow->Initialize");
  QKTIGlobal_var spIGlobal;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal), "QKTGlobVarsUtil::GetGlobalInterface");
  QKT_CHECK_HR(spIGlobal->AddQktFrmWindowToList(spIQktFrmWindow), "spIGlobal->AddQktFrmWindowToList");
  if (pspIQktFrmWindow != NULL) {
    *pspIQktFrmWindow = spIQktFrmWindow;
    QKT_CHECK_VAR(*pspIQktFrmWindow);
  }
  if (pspIEditorOnNewDocument != NULL) {
    *pspIEditorOnNewDocument = spIEditor;
    QKT_CHECK_VAR(*pspIEditorOnNewDocument);
  }
  QKT_RETURN_OK;
}

void QKTDocUtil::NoteDocumentKeptByUser(CATDocument* pDocument) {
  if (pDocument != NULL) DocumentsKeptByUser().insert(pDocument->StorageName().StdString());
}

void QKTDocUtil::ForgetDocumentsKeptByUser() { ForgetDocumentsKeptByUserState(); }

HRESULT QKTDocUtil::ReleaseDocumentForFile(CATDocument* pDocument, const CATUnicodeString& usFilePath,
                                           unsigned char* pbRemoved) {
  QKTDebugUtil debug("QKTDocUtil::ReleaseDocumentForFile", 0);
  QKT_ASSERT(pDocument != NULL);
  QKT_ASSERT(pbRemoved != NULL);
  *pbRemoved = 0;
  if (!MayReplace(pDocument, usFilePath)) QKT_RETURN_OK;
  CATUnicodeString usFileName;
  QKT_CHECK_HR(QKTFileUtil::GetFileNameFromPathString(pDocument->StorageName(), &usFileName),
               "QKTFileUtil::GetFileNameFromPathString");
  if (FAILED(RemoveDocumentFromSession(pDocument))) {
    CATError::CATCleanLastError();  // the host keeps it: the caller goes on with it in the session
    QKT_RETURN_OK;
  }
  *pbRemoved = 1;
  // A load may have named the document as kept with its changes; it is given up now.
  // The document is gone either way: a list that cannot be told keeps a stale line, no more.
  QKTIGlobal_var spIGlobal;
  if (SUCCEEDED(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal)) && !!spIGlobal)
    QKT_CHECK_HR_TRACE(spIGlobal->RemoveFileOpenedInCatiaInfo(usFileName), "spIGlobal->RemoveFileOpenedInCatiaInfo");
  CATError::CATCleanLastError();
  QKT_RETURN_OK;
}

HRESULT QKTDocUtil::OpenDocumentInNewWindow(const CATUnicodeString& usFilePath, CATIEditor_var* pspIEditorOnDocument,
                                            QKTIPsnFrmWindow_var* pspIPsnFrmWindow, const unsigned char& ibReadOnly) {
  QKTDebugUtil debug("QKTDocUtil::OpenDocumentInNewWindow", 0);
  CATDocument* pDocInSession = NULL;
  if (FAILED(QKTFileUtil::FindDocumentInSession(usFilePath, &pDocInSession))) {
    CATError::CATCleanLastError();  // a failed search counts as no document found
    pDocInSession = NULL;
  }
  if (pDocInSession != NULL) {
    unsigned char bRemoved = 0;
    QKT_CHECK_HR(ReleaseDocumentForFile(pDocInSession, usFilePath, &bRemoved), "QKTDocUtil::ReleaseDocumentForFile");
    if (!bRemoved) {
      QKT_TRACE("QKTDocUtil::OpenDocumentInNewWindow -> [" + pDocInSession->StorageName() +
                "] stays in the session -> showing it");
      CATIEditor_var spIEditor(pDocInSession);
      QKT_CHECK_VAR(spIEditor);
      CATFrmWindow* pWindow = NULL;
      if (SUCCEEDED(GetFirstWindowPtrOfEditor(static_cast<const CATDocument*>(pDocInSession), &pWindow))) {
        CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
        if (pLayout != NULL) (void)pLayout->SetCurrentWindow(pWindow);  // the window is of this layout
        QKT_CHECK_HR(HandOutWindow(pWindow, spIEditor, pspIEditorOnDocument, pspIPsnFrmWindow), "HandOutWindow");
        QKT_RETURN_OK;
      }
      CATError::CATCleanLastError();  // shown in no window: it gets one
      CATFrmEditor* pFrmEditor = spIEditor->GetEditor();
      QKT_ASSERT(pFrmEditor != NULL);
      (void)pFrmEditor->CreateDefaultWindow();  // the window is looked up as the current one below
      CATFrmWindow* pCurrent = NULL;
      QKT_CHECK_HR(GetCurrentFrmWindowPtr(&pCurrent), "QKTDocUtil::GetCurrentFrmWindowPtr");
      QKT_CHECK_HR(HandOutWindow(pCurrent, spIEditor, pspIEditorOnDocument, pspIPsnFrmWindow), "HandOutWindow");
      QKT_RETURN_OK;
    }
  }

  CATIIniInteractiveSession_var spIIniInteractiveSession;
  QKT_CHECK_HR(GetInteractiveSession(&spIIniInteractiveSession), "GetInteractiveSession");
  CATIEditor* pEditor = NULL;
  const HRESULT hrOpen = spIIniInteractiveSession->Open(usFilePath, ibReadOnly ? TRUE : FALSE, &pEditor);
  const CATIEditor_var spIEditor = AdoptEditor(pEditor);
  if (FAILED(hrOpen)) {
    CATError::CATCleanLastError();  // the user's message below says what failed
    CATUnicodeString usFileName;
    QKT_CHECK_HR(QKTFileUtil::GetFileNameFromPathString(usFilePath, &usFileName),
                 "QKTFileUtil::GetFileNameFromPathString");
    QKT_RETURN_ERROR(QKTMessageUtil::FileCanNotBeOpenedError(usFileName));
  }
  QKT_ASSERT(!!spIEditor);
  CATFrmWindow* pWindow = NULL;
  QKT_CHECK_HR(GetCurrentFrmWindowPtr(&pWindow), "QKTDocUtil::GetCurrentFrmWindowPtr");
  QKT_CHECK_HR(HandOutWindow(pWindow, spIEditor, pspIEditorOnDocument, pspIPsnFrmWindow), "HandOutWindow");
  QKT_RETURN_OK;
}

namespace {
// The exchange-map path of a file rep node: with a prefix, the prefix followed by the file name
// the rep tree gives for the node; without, the path recorded on the PDM node.
HRESULT FileExMapPath(const QKTIRepNode_var& spIRepNodeOnFile, const QKTINodeAttributes_var& spINodeAttributes,
                      const CATUnicodeString* pusFileNamePrefix, CATUnicodeString* pusFilePath) {
  QKTDebugUtil debug("QKTDocUtil::FileExMapPath", 0);
  QKT_ASSERT(pusFilePath != NULL);
  if (pusFileNamePrefix == NULL) {
    QKT_CHECK_HR(QKTFileUtil::GetCatiaFileExMapPath(spINodeAttributes, pusFilePath),
                 "QKTFileUtil::GetCatiaFileExMapPath");
    QKT_RETURN_OK;
  }
  CATUnicodeString usPartNumber, usFileName;
  QKT_CHECK_HR(QKTRepTreeUtil::GetPartNumberAndFileName(spIRepNodeOnFile, &usPartNumber, &usFileName),
               "QKTRepTreeUtil::GetPartNumberAndFileName");
  QKT_CHECK_HR(QKTFileUtil::CreateExMapFilePath(*pusFileNamePrefix + usFileName, pusFilePath),
               "QKTFileUtil::CreateExMapFilePath");
  QKT_RETURN_OK;
}
}  // namespace

HRESULT QKTDocUtil::OpenDocumentInNewWindow(const QKTIRepNode_var& spIRepNodeOnCatiaFileNode,
                                            CATIEditor_var* pspIEditorOnDocument,
                                            const CATUnicodeString* pusFileNamePrefix,
                                            QKTIPsnFrmWindow_var* pspIPsnFrmWindow) {
  QKTDebugUtil debug("QKTDocUtil::OpenDocumentInNewWindow", 0);
  QKT_CHECK_VAR(spIRepNodeOnCatiaFileNode);
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(spIRepNodeOnCatiaFileNode->GetPdmNode(&spIPdmNode, 1, NULL), "spIRepNodeOnCatiaFileNode->GetPdmNode");
  QKTIPdmObjNode_var spIPdmObjNode(spIPdmNode);
  QKT_CHECK_VAR(spIPdmObjNode);
  unsigned char bReadOnly = 0;
  if (QKTSchemaUtil::SetReadOnlyFlagIsSet()) {
    unsigned char bEditAllowed = 0;
    QKT_CHECK_HR(spIPdmNode->GetQktInfoAttr("QktIsEditAllowed", &bEditAllowed, 1, NULL, 1),
                 "spIPdmNode->GetQktInfoAttr");
    bReadOnly = bEditAllowed ? 0 : 1;
  }
  QKTINodeAttributes_var spINodeAttributes(spIPdmNode);
  QKT_CHECK_VAR(spINodeAttributes);
  CATUnicodeString usFilePath;
  QKT_CHECK_HR(FileExMapPath(spIRepNodeOnCatiaFileNode, spINodeAttributes, pusFileNamePrefix, &usFilePath),
               "FileExMapPath");
  QKT_CHECK_HR(OpenDocumentInNewWindow(usFilePath, pspIEditorOnDocument, pspIPsnFrmWindow, bReadOnly),
               "QKTDocUtil::OpenDocumentInNewWindow");
  if (pspIEditorOnDocument != NULL) QKT_CHECK_VAR(*pspIEditorOnDocument);
  QKT_RETURN_OK;
}

HRESULT QKTDocUtil::OpenCorrespondingAuxDrawingDocsInNewWindows(const QKTIRepNode_var& spIRepNodeOnPartNode,
                                                                const unsigned char& ibFlag,
                                                                const CATUnicodeString& usFileNamePrefix) {
  QKTDebugUtil debug("QKTDocUtil::OpenCorrespondingAuxDrawingDocsInNewWindows", 0);
  QKT_CHECK_VAR(spIRepNodeOnPartNode);
  unsigned char bExist = 0;
  CATListValCATBaseUnknown_var AuxiliaryFileRepNodes;
  QKT_CHECK_HR(QKTRepTreeUtil::RelatedAuxiliaryCatiaFileNodesExist(spIRepNodeOnPartNode, &bExist,
                                                                   &AuxiliaryFileRepNodes, NULL),
               "QKTRepTreeUtil::RelatedAuxiliaryCatiaFileNodesExist");

  // The window current before the call is made current again at the end; without one nothing
  // is restored.
  CATFrmWindow* pFormerWindow = NULL;
  if (FAILED(GetCurrentFrmWindowPtr(&pFormerWindow))) {
    CATError::CATCleanLastError();
    pFormerWindow = NULL;
  }

  for (int i = 1; i <= AuxiliaryFileRepNodes.Size(); i++) {
    QKTIRepNode_var spIRepNodeOnFile(AuxiliaryFileRepNodes[i]);
    QKT_CHECK_VAR(spIRepNodeOnFile);
    CATUnicodeString usClassName;
    QKT_CHECK_HR(spIRepNodeOnFile->GetPdmNodeClassName(&usClassName), "spIRepNodeOnFile->GetPdmNodeClassName");
    unsigned char bIsDrawing = 0;
    QKT_CHECK_HR(QKTPdmSessionUtil::IsCatiaFileClass(QKT_CATIAFILECLASS_CATDRAWING, usClassName, &bIsDrawing),
                 "QKTPdmSessionUtil::IsCatiaFileClass");
    if (!bIsDrawing) continue;

    QKTIPdmNode_var spIPdmNodeOnFile;
    QKT_CHECK_HR(spIRepNodeOnFile->GetPdmNode(&spIPdmNodeOnFile, 1, NULL), "spIRepNodeOnFile->GetPdmNode");
    // A drawing whose file the load did not bring (a failed download, or a file of the exchange
    // map that is not its document) is not opened: the load names it with its reason.
    CATUnicodeString usDrawingFileName;
    if (SUCCEEDED(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNodeOnFile, &usDrawingFileName)) &&
        QKTSyncUtil::IsFileNotLoaded(usDrawingFileName))
      continue;
    CATError::CATCleanLastError();  // a drawing without its file name is opened as before
    QKTINodeAttributes_var spINodeAttributes(spIPdmNodeOnFile);
    QKT_CHECK_VAR(spINodeAttributes);
    CATUnicodeString usFilePath;
    QKT_CHECK_HR(FileExMapPath(spIRepNodeOnFile, spINodeAttributes, ibFlag ? &usFileNamePrefix : NULL, &usFilePath),
                 "FileExMapPath");
    CATIEditor_var spIEditor;
    QKT_CHECK_HR(OpenDocumentInNewWindow(usFilePath, &spIEditor, NULL, 0), "QKTDocUtil::OpenDocumentInNewWindow");
    QKT_CHECK_VAR(spIEditor);

    // The drawing's window is titled after the part it draws.
    CATFrmWindow* pWindow = NULL;
    QKT_CHECK_HR(GetCurrentFrmWindowPtr(&pWindow), "QKTDocUtil::GetCurrentFrmWindowPtr");
    QKT_ASSERT(pWindow != NULL);
    CATUnicodeString usPartDisplay;
    QKT_CHECK_HR(spIRepNodeOnPartNode->GetDisplayString(&usPartDisplay), "spIRepNodeOnPartNode->GetDisplayString");
    pWindow->SetBaseName(pWindow->GetBaseName() + " (" + usPartDisplay + ")");
    QKT_TRACE("Auxiliary geometry window opened: " + usFilePath);

    if (ibFlag) QKTDocUtil::NoteTemporaryLoadFile(usFilePath);
    if (!ibFlag) {
      QKTIPdmNode_var spIPdmNodeOnPart;
      QKT_CHECK_HR(spIRepNodeOnPartNode->GetPdmNode(&spIPdmNodeOnPart, 1, NULL), "spIRepNodeOnPartNode->GetPdmNode");
      QKT_CHECK_HR(g_QKTLoadManager.AddCatiaFilePdmItem(spIPdmNodeOnFile, NULL, "", spIPdmNodeOnPart),
                   "g_QKTLoadManager.AddCatiaFilePdmItem");
    }
  }

  // Nothing to restore needs no layout: a part without drawings opened outside any layout
  // succeeds.
  if (pFormerWindow != NULL) {
    CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
    QKT_ASSERT(pLayout != NULL);
    (void)pLayout->SetCurrentWindow(pFormerWindow);  // the window is of this layout
  }
  QKT_RETURN_OK;
}

namespace {

std::set<std::string>& TemporaryLoadFiles() {
  static std::set<std::string> s_files;
  return s_files;
}
void ForgetTemporaryLoadFiles() { TemporaryLoadFiles().clear(); }
const QKTProcessStateRegistration s_TemporaryLoadFilesRegistration(&ForgetTemporaryLoadFiles);

}  // namespace

void QKTDocUtil::NoteTemporaryLoadFile(const CATUnicodeString& usPath) {
  if (usPath != "") TemporaryLoadFiles().insert(usPath.StdString());
}

bool QKTDocUtil::IsTemporaryLoadFile(const CATUnicodeString& usPath) {
  return usPath != "" && TemporaryLoadFiles().count(usPath.StdString()) > 0;
}
