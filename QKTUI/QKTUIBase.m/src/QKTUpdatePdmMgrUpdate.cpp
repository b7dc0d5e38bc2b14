// The update manager's run of an update: Execute (collect, confirm, dialog or update), DoUpdate
// (synchronize, register a drawing or update at once, report) and the simple update.
#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "CATFrmLayout.h"
#include "CATFrmEditor.h"
#include "CATDocument.h"
#include "CATFrmWindow.h"
#include "CATIPrdProperties.h"
#include "CATIProduct.h"
#include "CATIProgressTask.h"
#include "CATMsgCatalog.h"
#include "CATTaskController.h"
#include "QKTCmd.h"
#include "QKTCommUtil.h"
#include "QKTDialogObjContainer.h"
#include "QKTICommunicationServices.h"
#include "QKTSchema.h"
#include "QKTSchemaAttribute.h"
#include "QKTXmlUtil.h"
#include "QKTBomType.h"
#include "QKTChangeGate.h"
#include "QKTDebugUtil.h"
#include "QKTDocIdentity.h"
#include "QKTError.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIGlobal.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPsnNode.h"
#include "QKTInfoListDialog.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"
#include "QKTMessageUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPromptUtil.h"
#include "QKTPsnNodeForUpdateInfo.h"
#include "QKTPsnTreeUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTNodeAttributeClasses.h"
#include "QKTTraceUtil.h"
#include "QKTChangedCatiaPropertiesInfo.h"
#include "QKTUpdatePdmMgr.h"
#include "QKTUpdateRun.h"
#include "QKTUpdateUtil.h"
#include "QKTUpdateUISeam.h"
#include "QKTUserInterfaceUtil.h"
#include "QKTWarning.h"

namespace {

const char* const kUpdMgrCatalog = "QKTUpdatePdmMgr";

CATUnicodeString UpdLineText(int iLine) {
  CATUnicodeString usLine;
  usLine.BuildFromNum(iLine);
  return usLine;
}

// Shows one user message in a box (the message is released).
void UpdShowMessage(CATError* pMessage, int iLine) {
  QKT_TRACE(CATUnicodeString("QKT_PROMPT:") + __FILE__ + "/" + UpdLineText(iLine));
  if (!pMessage) return;
  QKT_CHECK_HR_TRACE(QKTPromptUtil::PromptQktMessage(pMessage), "QKTPromptUtil::PromptQktMessage");
  pMessage->Release();
}

// The one report of a failure end: the information list when it holds messages (the message
// joins it), otherwise one box (the message is released); while an update dialog shows the
// messages instead of the list, the dialog.
void UpdShowFailure(CATError* pMessage, int iLine) {
  if (!pMessage) return;
  QKTUserInterfaceUtil::ShowFailure(pMessage, __FILE__, iLine);
  pMessage->Release();
}

// That the update could not be completed, pointing at where its messages are: the update
// dialog while one shows them (the information list stays hidden meanwhile), else the list.
CATError* UpdCouldNotBeCompleted() {
  QKTIGlobal_var spIGlobal;
  QKTInfoListDialog* pList = NULL;
  if (SUCCEEDED(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal)) && !!spIGlobal &&
      SUCCEEDED(spIGlobal->GetInfoListDialogPtr(&pList, 0)) && pList && pList->IsShowDialogDisabled()) {
    QKTError* pInDialog = new (std::nothrow) QKTError("QKTUpdatePdmMgr.UpdateNotCompletedSeeDialog_1671", "QKTUserMessages");
    if (pInDialog) return pInDialog;
  }
  CATError::CATCleanLastError();
  return QKTMessageUtil::UpdatePdmCouldNotBeCompletedError();
}

}  // namespace

void QKTUpdatePdmMgr::EndRun(CATBoolean ibUpdateSucceeded) {
  if (!m_pRun) {
    if (!ibUpdateSucceeded) QKTUpdateRun::ForgetDuplicate();
    return;
  }
  if (!ibUpdateSucceeded) {
    m_pRun->EndFailed();  // the duplicate is forgotten, the starter's changes are taken back
    return;
  }
  m_pRun->End();
}

HRESULT QKTUpdatePdmMgr::CollectEntries(const unsigned char& ibRemoveCgrNodes, const unsigned char& ibLoadReference,
                                        CATListValCATUnicodeString* pWritableDocNames,
                                        CATListValCATUnicodeString* pReadOnlyDocNames,
                                        CATListValCATUnicodeString* pIsolatedDocNames,
                                        CATListValCATBaseUnknown_var* pCatPartInstanceNodesInVisMode) {
  m_bWritableKeyIndexValid = false;
  QKTPsnNodeForUpdateInfo PsnNodeForUpdateInfo;
  HRESULT hr = S_OK;
  if (!m_spIProductOnUpdateRoot) {
    hr = PsnNodeForUpdateInfo.GetUpdateInformationAboutCurrentPsnWindow(ibRemoveCgrNodes);
    QKT_CHECK_HR(hr, "PsnNodeForUpdateInfo.GetUpdateInformationAboutCurrentPsnWindow");
  } else {
    CATIProduct_var spIProductOnReference;
    hr = QKTPsnTreeUtil::GetReferencePsnNode(m_spIProductOnUpdateRoot, &spIProductOnReference, ibLoadReference,
                                             !ibLoadReference);
    QKT_CHECK_HR(hr, "QKTPsnTreeUtil::GetReferencePsnNode");
    hr = PsnNodeForUpdateInfo.GetUpdateInformationAboutPsnRefNode(spIProductOnReference, ibRemoveCgrNodes);
    QKT_CHECK_HR(hr, "PsnNodeForUpdateInfo.GetUpdateInformationAboutPsnRefNode");
  }
  hr = PsnNodeForUpdateInfo.GetPsnNodeUpdateInformation(
      &m_WritablePsnNodesForUpdate, &m_ReadOnlyPsnNodesForUpdate, &m_IsolatedPsnNodesForUpdate,
      pCatPartInstanceNodesInVisMode, pWritableDocNames, pReadOnlyDocNames, pIsolatedDocNames);
  QKT_CHECK_HR(hr, "PsnNodeForUpdateInfo.GetPsnNodeUpdateInformation");
  // Nothing of a temporary load goes to the PDM: its documents (a drawing too, which no
  // reference product marks) are copies under other names, never an item's file.
  CATListValCATUnicodeString TemporaryDocNames;
  QKT_CHECK_HR(PsnNodeForUpdateInfo.GetTemporaryLoadDocNames(&TemporaryDocNames),
               "PsnNodeForUpdateInfo.GetTemporaryLoadDocNames");
  if (TemporaryDocNames.Size() > 0) {
    QKTError* pError = new (std::nothrow) QKTError("QKTUpdatePdmMgr.TemporaryLoadNotSent_2120", "QKTUserMessages");
    if (!pError) return QKTReturnAssertionFailed("pError != NULL", __LINE__, __FILE__);
    CATUnicodeString usNames;
    for (int i = 1; i <= TemporaryDocNames.Size(); ++i) usNames += (i > 1 ? "\", \"" : "") + TemporaryDocNames[i];
    pError->SetNLSParameters(std::vector<CATUnicodeString>{usNames});
    QKT_RETURN_ERROR(pError);
  }
  QKT_RETURN_OK;
}

namespace {

// A drawing of the PDM sent while it shows a model of an older revision than the PDM holds as
// current: the drawing goes as it is, and the user learns which model is behind and how to load
// the newer revision. The models are read in the update's one read (a PdmReadOnce is open). Only
// a drawing this exchange map downloaded is read for: a drawing registered now took its values
// from the models it shows at its registration.
HRESULT TellDrawingsOfOlderModelRevisions(const CATListValQKTPsnNodeForUpdate& iEntries,
                                          const CATListValCATBaseUnknown_var& iFileNodes,
                                          const CATListValCATUnicodeString& iLeftOutKeys) {
  QKTDebugUtil debug("TellDrawingsOfOlderModelRevisions", 0);
  for (int i = 1; i <= iEntries.Size() && i <= iFileNodes.Size(); i++) {
    CATIProduct_var spIProductOnReference;
    CATDocument* pDocument = NULL;
    CATListValCATBaseUnknown_var Shown;
    QKTIPdmNode_var spIPdmNodeOnDrawing(iFileNodes[i]);
    CATUnicodeString usDrawing;
    unsigned char bDownloaded = 0;
    if ((SUCCEEDED(iEntries[i].GetReferenceNode(&spIProductOnReference)) && !!spIProductOnReference) ||
        !spIPdmNodeOnDrawing || iLeftOutKeys.Locate(spIPdmNodeOnDrawing->GetPdmKey()) > 0 ||
        FAILED(iEntries[i].GetDocumentFileInformation(NULL, &usDrawing)) || usDrawing == "" ||
        FAILED(QKTGlobVarsUtil::FindDownloadedFileInformation(usDrawing, &bDownloaded, NULL, NULL, NULL)) || !bDownloaded ||
        FAILED(iEntries[i].GetCatDocPtrInSession(&pDocument)) || !pDocument ||
        FAILED(QKTDocUtil::GetCatiaLinks(pDocument, &Shown, NULL)) || Shown.Size() == 0) {
      CATError::CATCleanLastError();  // no drawing loaded from the PDM, or it shows nothing of the PDM
      continue;
    }
    std::vector<QKTUpdateUtil::PdmChangeFound> Changes;
    QKT_CHECK_HR(QKTUpdateUtil::ReadPdmChanges(Shown, &Changes, QKTUpdateUtil::PdmReadItems),
                 "QKTUpdateUtil::ReadPdmChanges");
    for (const QKTUpdateUtil::PdmChangeFound& Change : Changes) {
      if (Change.change != QKTUpdateUtil::PdmNewerRevision) continue;
      QKTWarning* pOlder = new (std::nothrow) QKTWarning("QKTUpdatePdmMgr.DrawingShowsOlderRevision_2141", "QKTUserMessages");
      if (!pOlder) return QKTReturnAssertionFailed("pOlder != NULL", __LINE__, __FILE__);
      pOlder->SetNLSParameters(std::vector<CATUnicodeString>{usDrawing, Change.fileName, Change.ownRevision, Change.revision});
      QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pOlder),
                   "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
    }
  }
  QKT_RETURN_OK;
}

// One document is tied to one PDM item: a document that carries the part number of an item whose
// file is another one (a save-as copy, a file put in another's place) would be saved under that
// item's file name and its values written into that item; a document whose file is the item's
// file by another spelling (an exchange map that ignores case) would be named by that spelling in
// the models sent, which the PDM does not hold. Each such document of the entries
// (and of their references' children, which their models would name) goes into the information
// list, naming both files; *pbFound says whether there was one.
HRESULT ListDocumentsOfItemsOfOtherFiles(const std::vector<const CATListValQKTPsnNodeForUpdate*>& iLists,
                                         unsigned char* pbFound) {
  QKTDebugUtil debug("QKTUpdatePdmMgr::ListDocumentsOfItemsOfOtherFiles", 0);
  *pbFound = 0;
  CATListValCATUnicodeString DocumentFileNames, PartNumbers, ItemsFileNames;
  for (const CATListValQKTPsnNodeForUpdate* pList : iLists)
    for (int i = 1; i <= pList->Size(); ++i)
      QKT_CHECK_HR((*pList)[i].GetDocumentsOfItemsOfOtherFiles(&DocumentFileNames, &PartNumbers, &ItemsFileNames),
                   "QKTPsnNodeForUpdate::GetDocumentsOfItemsOfOtherFiles");
  for (int i = 1; i <= DocumentFileNames.Size(); ++i) {
    // The item's file by another spelling is one file here, but not in the PDM.
    const bool bOtherSpelling = QKTDocIdentity::SameExMapFile(DocumentFileNames[i], ItemsFileNames[i]);
    QKTError* pOther = new (std::nothrow)
        QKTError(bOtherSpelling ? "QKTUpdatePdmMgr.ItemsFileByAnotherSpelling_2580"
                                : "QKTUpdatePdmMgr.DocumentOfAnotherFilesItem_1971",
                 "QKTUserMessages");
    if (!pOther) return QKTReturnAssertionFailed("pOther != NULL", __LINE__, __FILE__);
    pOther->SetNLSParameters(std::vector<CATUnicodeString>{DocumentFileNames[i], PartNumbers[i], ItemsFileNames[i]});
    QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pOther),
                 "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
    *pbFound = 1;
  }
  QKT_RETURN_OK;
}

// Whether the session's document of the entry holds more than its file: unsaved changes or
// changed design tables (a product's document), or changes its file does not have yet (a drawing).
HRESULT EntryHoldsChanges(const QKTPsnNodeForUpdate& iEntry, bool* obChanged) {
  unsigned char bDirty = 0, bDesignTablesDirty = 0;
  CATIProduct_var spIProduct;
  if (SUCCEEDED(iEntry.GetPsnNode(&spIProduct)) && !!spIProduct) {
    QKTIPsnNode_var spIPsnNode(spIProduct);
    QKT_CHECK_VAR(spIPsnNode);
    QKT_CHECK_HR(spIPsnNode->DocumentIsDirty(&bDirty, &bDesignTablesDirty), "spIPsnNode->DocumentIsDirty");
  } else {
    CATError::CATCleanLastError();  // a drawing: its document file decides
    CATUnicodeString usPath;
    QKT_CHECK_HR(iEntry.GetDocumentFileInformation(&usPath, NULL), "iEntry.GetDocumentFileInformation");
    QKT_CHECK_HR(QKTDocUtil::DocumentNeedsToBeSavedInPdm(usPath, &bDirty, 0, 0), "QKTDocUtil::DocumentNeedsToBeSavedInPdm");
  }
  *obChanged = bDirty || bDesignTablesDirty;
  QKT_RETURN_OK;
}

}  // namespace

HRESULT QKTUpdatePdmMgr::Execute(CATBoolean bWithSubGroups) {
  QKTDebugUtil debug("QKTUpdatePdmMgr::Execute", 0);
  CATListValCATUnicodeString WritableDocNames, ReadOnlyDocNames, IsolatedDocNames;
  CATListValCATBaseUnknown_var CatPartInstanceNodesInVisMode;
  HRESULT hr = CollectEntries(FALSE, FALSE, &WritableDocNames, &ReadOnlyDocNames, &IsolatedDocNames,
                              &CatPartInstanceNodesInVisMode);
  if (FAILED(hr)) {
    EndRun(FALSE);
    return hr;
  }

  // A document in the place of another file's item stops the update before anything is saved
  // or sent: neither that item nor the assembly naming the document changes.
  unsigned char bOtherFilesItem = 0;
  hr = ListDocumentsOfItemsOfOtherFiles({&m_WritablePsnNodesForUpdate, &m_ReadOnlyPsnNodesForUpdate,
                                         &m_IsolatedPsnNodesForUpdate},
                                        &bOtherFilesItem);
  if (FAILED(hr)) {
    EndRun(FALSE);
    return QKTReturnFailedCall(hr, "ListDocumentsOfItemsOfOtherFiles", __LINE__, __FILE__);
  }
  if (bOtherFilesItem) {
    if (FAILED(QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(NULL)))
      QKT_TRACE("QKTUpdatePdmMgr::Execute -> QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty !");
    EndRun(FALSE);
    QKT_RETURN_OK;
  }

  // A document that the exchange map records as downloaded from the PDM, and whose file this
  // login does not know, is not new: it was loaded before the last logout, and this login knows
  // its PDM items only once its structure is loaded again. Offered as new it would make a second
  // item of the same part; the update stops before anything is sent and says which documents and
  // why.
  if (m_IsolatedPsnNodesForUpdate.Size() > 0) {
    CATListValCATUnicodeString DownloadedFileNames;
    hr = QKTGlobVarsUtil::GetDownloadedFileInformation(&DownloadedFileNames, NULL, NULL, NULL);
    if (FAILED(hr)) {
      EndRun(FALSE);
      return QKTReturnFailedCall(hr, "QKTGlobVarsUtil::GetDownloadedFileInformation", __LINE__, __FILE__);
    }
    int EarlierLoginDocuments = 0;
    for (int i = 1; i <= IsolatedDocNames.Size(); i++) {
      if (DownloadedFileNames.Locate(IsolatedDocNames[i]) <= 0) continue;
      CATUnicodeString usPdmFileObjInfo;
      QKTIPdmNode_var spIPdmNodeOnFile;
      if (SUCCEEDED(QKTInfoUtil::GetPdmFileObjInfo(IsolatedDocNames[i], &usPdmFileObjInfo)) &&
          SUCCEEDED(g_QKTLoadManager.GetPdmFileForPdmObjName(usPdmFileObjInfo, &spIPdmNodeOnFile, 0)) &&
          !!spIPdmNodeOnFile)
        continue;  // this login knows the file: the document is new under another name or number
      CATError::CATCleanLastError();  // not found: the answer looked for
      EarlierLoginDocuments++;
      QKTError* pNotKnown = new (std::nothrow) QKTError("QKTUpdatePdmMgr.EarlierLoginDocument_1661", "QKTUserMessages");
      if (!pNotKnown) {
        EndRun(FALSE);
        return QKTReturnAssertionFailed("pNotKnown != NULL", __LINE__, __FILE__);
      }
      pNotKnown->SetNLSParameters(std::vector<CATUnicodeString>{IsolatedDocNames[i]});
      hr = QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pNotKnown);
      if (FAILED(hr)) {
        EndRun(FALSE);
        return QKTReturnFailedCall(hr, "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease", __LINE__, __FILE__);
      }
    }
    if (EarlierLoginDocuments > 0) {
      if (FAILED(QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(NULL)))
        QKT_TRACE("QKTUpdatePdmMgr::Execute -> QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty !");
      EndRun(FALSE);
      QKT_RETURN_OK;
    }
  }

  if (m_WritablePsnNodesForUpdate.Size() == 0 && m_IsolatedPsnNodesForUpdate.Size() == 0) {
    if (FAILED(QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(NULL)))
      QKT_TRACE("QKTUpdatePdmMgr::Execute -> QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty !");
    if (ReadOnlyDocNames.Size() == 0)
      UpdShowMessage(QKTMessageUtil::NothingToUpdateInformation(), __LINE__);
    else
      UpdShowMessage(QKTMessageUtil::NoUpdateOnlyReadOnlyFilesInformation(ReadOnlyDocNames), __LINE__);
    EndRun(FALSE);
    QKT_RETURN_OK;
  }

  // A document an earlier step of the run left out, the user told why, is not asked about when the
  // PDM now gives it as read-only: that step's synchronization went on without it, and the PDM
  // holds the lines it made of the others, whose models this step sends. Nor is a read-only
  // document the user agreed to go on without in an earlier step, known by its file: its name
  // carries the PDM's reason, which the synchronization's read may have changed since (the item
  // no longer checked out by the other user), and asking again, after the synchronization made
  // the lines of new documents, would end the run with those lines and without their models.
  const CATListValCATUnicodeString NoKeys;
  const CATListValCATUnicodeString& ConfirmedKeys = m_pRun ? m_pRun->ReadOnlyDocumentKeys() : NoKeys;
  for (int i = ReadOnlyDocNames.Size(); i >= 1 && (m_EarlierStepLeftOutKeys.Size() > 0 || ConfirmedKeys.Size() > 0);
       i--) {
    QKTIPdmNode_var spIPdmNodeOnCatiaFileNode;
    if (i > m_ReadOnlyPsnNodesForUpdate.Size() ||
        FAILED(m_ReadOnlyPsnNodesForUpdate[i].GetCorrespondingCatiaFilePdmNode(&spIPdmNodeOnCatiaFileNode, NULL)) ||
        !spIPdmNodeOnCatiaFileNode ||
        (m_EarlierStepLeftOutKeys.Locate(spIPdmNodeOnCatiaFileNode->GetPdmKey()) <= 0 &&
         ConfirmedKeys.Locate(spIPdmNodeOnCatiaFileNode->GetPdmKey()) <= 0)) {
      CATError::CATCleanLastError();  // no file node: not a document the run left out
      continue;
    }
    QKT_TRACE("QKTUpdatePdmMgr::Execute -> " + ReadOnlyDocNames[i] + " was left out by an earlier step: not asked again");
    ReadOnlyDocNames.RemovePosition(i);
  }
  if (ReadOnlyDocNames.Size() > 0 && m_pRun && m_pRun->ReadOnlyDocumentsConfirmed(ReadOnlyDocNames)) {
    QKT_TRACE("QKTUpdatePdmMgr::Execute -> the read-only documents were confirmed in an earlier step of the run");
  } else if (ReadOnlyDocNames.Size() > 0) {
    if (FAILED(QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(NULL)))
      QKT_TRACE("QKTUpdatePdmMgr::Execute -> QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty !");
    int Answer = 0;
    hr = QKTPromptUtil::ConfirmActionOnObjectList("ContinueUpdateTitle", "ContinueUpdateMessage", ReadOnlyDocNames,
                                                  &Answer);
    if (FAILED(hr)) {
      EndRun(FALSE);
      return QKTReturnFailedCall(hr, "QKTPromptUtil::ConfirmActionOnObjectList", __LINE__, __FILE__);
    }
    if (Answer != 3) {
      QKT_TRACE("QKTUpdatePdmMgr::Execute -> cancelling Update/Synchronize");
      EndRun(FALSE);
      QKT_RETURN_OK;
    }
    QKT_TRACE("QKTUpdatePdmMgr::Execute -> confirmed Update/Synchronize");
    CATListValCATUnicodeString ReadOnlyFileKeys;
    for (int i = 1; i <= m_ReadOnlyPsnNodesForUpdate.Size(); i++) {
      QKTIPdmNode_var spIPdmNodeOnCatiaFileNode;
      if (SUCCEEDED(m_ReadOnlyPsnNodesForUpdate[i].GetCorrespondingCatiaFilePdmNode(&spIPdmNodeOnCatiaFileNode, NULL)) &&
          !!spIPdmNodeOnCatiaFileNode)
        ReadOnlyFileKeys.Append(spIPdmNodeOnCatiaFileNode->GetPdmKey());
      CATError::CATCleanLastError();  // no file node: no file of the PDM to keep out
    }
    if (m_pRun) m_pRun->ConfirmReadOnlyDocuments(ReadOnlyDocNames, ReadOnlyFileKeys);
  } else {
    QKT_TRACE("QKTUpdatePdmMgr::Execute -> starting Update/Synchronize");
  }

  const char* TitleKey = "UpdatePromptTitle";
  if (m_PdmUpdateType == QKT_PDM_UPDATE_TYPE_ADVANCED) {
    TitleKey = "SyncPromptTitle";
    QKT_TRACE("QKTUpdatePdmMgr::Execute -> Advanced Update");
  } else {
    QKT_TRACE("QKTUpdatePdmMgr::Execute -> Normal Update");
  }

  if (!m_bShowUpdateParamsDialog) {
    hr = DoUpdate(bWithSubGroups);
    QKT_CHECK_HR(hr, "DoUpdate");
    QKT_RETURN_OK;
  }

  CATListValCATUnicodeString NewObjects;
  for (int i = 1; i <= m_WritablePsnNodesForUpdate.Size(); i++) {
    hr = m_WritablePsnNodesForUpdate[i].GetAffectedCatiaFileInfo(&NewObjects, TRUE);
    if (FAILED(hr)) {
      EndRun(FALSE);
      return QKTReturnFailedCall(hr, "m_WritablePsnNodesForUpdate.GetAffectedCatiaFileInfo", __LINE__, __FILE__);
    }
  }
  const CATUnicodeString usTitle = CATMsgCatalog::BuildMessage(kUpdMgrCatalog, TitleKey, nullptr, 0, "");
  CATUnicodeString usMessage;
  hr = QKTMessageUtil::BuildConfirmPdmUpdateMsg(NewObjects, QKTPdmSessionUtil::GetCurrentAutonameRule(), &usMessage);
  if (FAILED(hr)) {
    EndRun(FALSE);
    return QKTReturnFailedCall(hr, "QKTMessageUtil::BuildConfirmPdmUpdateMsg", __LINE__, __FILE__);
  }
  CATListPtrQKTSimpleListAttr WorkspaceInfo;
  hr = QKTPdmSessionUtil::GetPdmSessionWorkspaceInformation(&WorkspaceInfo);
  if (SUCCEEDED(hr))
    hr = QKTUpdateUISeam::ShowUpdateParamsDialog(usTitle, usMessage, &WorkspaceInfo, m_pRun ? m_pRun->GetHandle()
                                                                                            : QKTUpdateRunHandle());
  for (int i = 1; i <= WorkspaceInfo.Size(); i++) delete WorkspaceInfo[i];
  if (FAILED(hr)) {
    EndRun(FALSE);
    return QKTReturnFailedCall(hr, "QKTUpdateParamsDialog::Build", __LINE__, __FILE__);
  }
  QKT_RETURN_OK;
}

HRESULT QKTUpdatePdmMgr::DoUpdate(CATBoolean bWithSubGroups) {
  QKTDebugUtil debug("QKTUpdatePdmMgr::DoUpdate", 0);
  CATFrmWindow* pCurrentFrmWindow = NULL;
  CATBoolean bUpdateSucceeded = FALSE;
  CATTry {
    // The proof of the update's read, from the read on (or, going on with a synchronization, the
    // read of the run's first step) to the end of this step.
    std::unique_ptr<QKTChangeGate::ReadMade> pRead;
    if (m_PdmUpdateType == QKT_PDM_UPDATE_TYPE_INVALID)
      QKTThrowAssertionFailed("m_PdmUpdateType != QKT_PDM_UPDATE_TYPE_INVALID", __LINE__, __FILE__);
    CATUnicodeString usDocType;
    if (SUCCEEDED(QKTDocUtil::GetCurrentFrmWindowPtr(&pCurrentFrmWindow)) && pCurrentFrmWindow)
      QKT_CHECK_HR_THROW(QKTFileUtil::GetFileType(pCurrentFrmWindow, &usDocType), "QKTFileUtil::GetFileType");
    else
      pCurrentFrmWindow = NULL;

    CATBoolean bSimpleUpdate = TRUE;
    CATBoolean bAllTransactionsSuccessful = TRUE;
    if (!QKTPdmSessionUtil::UseBomPartStructure() && usDocType == "CATDrawing") {
      CATFrmEditor* pFrmEditor = pCurrentFrmWindow->GetEditor();
      if (!pFrmEditor) return QKTReturnAssertionFailed("pFrmEditor != NULL", __LINE__, __FILE__);
      unsigned char bExistsInPdm = FALSE;
      QKT_CHECK_HR_THROW(QKTDocUtil::DocumentExistsInPdm(pFrmEditor, &bExistsInPdm), "QKTDocUtil::DocumentExistsInPdm");
      if (!bExistsInPdm) {
        QKT_CHECK_HR_THROW(RegisterSingleFile(usDocType), "RegisterSingleFile");
        bSimpleUpdate = FALSE;
      }
    } else if (m_PdmUpdateType != QKT_PDM_UPDATE_TYPE_FINISH_SYNC) {
      QKT_TRACE("QKTUpdatePdmMgr::DoUpdate -> starting synchronize ...");
      if (!m_pRun) QKTThrowAssertionFailed("m_pRun != NULL", __LINE__, __FILE__);
      std::shared_ptr<QKTUpdateRunSynchronization> spSync = m_pRun->GetSynchronization();
      if (!spSync) {
        // The documents' read before write and the synchronization's check of the structures it
        // sends are one read: each item and file is asked once.
        QKTUpdateUtil::PdmReadOnce ReadOnce;
        // A new drawing named as a PDM drawing this session did not load: nothing is sent, the
        // user is told to load that drawing first (or to name this one otherwise).
        unsigned char bPdmDrawingNotLoaded = 0;
        QKT_CHECK_HR_THROW(NamePdmDrawingsNotLoaded(&bPdmDrawingNotLoaded), "NamePdmDrawingsNotLoaded");
        if (bPdmDrawingNotLoaded) {
          UpdShowFailure(UpdCouldNotBeCompleted(), __LINE__);
          return EndOfUpdate(FALSE);
        }
        // A copy older than the PDM's file is neither saved nor sent (its file would go over
        // another user's).
        m_bNewerPdmFilesLookedFor = false;
        m_HeldByPdmEntries.RemoveAll();
        QKT_CHECK_HR_THROW(LeaveOutDocumentsWithNewerPdmFile(), "LeaveOutDocumentsWithNewerPdmFile");
        pRead.reset(new QKTChangeGate::ReadMade(QKTChangeGate::UpdateFunctions()));
        // A document that came from the PDM is saved before the synchronization sends anything
        // of it (its structure, its properties): one that cannot be saved stops the update
        // before anything is sent, and the information names it with the reason.
        const int WritableBefore = m_WritablePsnNodesForUpdate.Size();
        SaveWritableDocuments(false, true);
        if (m_WritablePsnNodesForUpdate.Size() < WritableBefore) {
          QKT_TRACE("QKTUpdatePdmMgr::DoUpdate -> a document could not be saved, nothing is sent");
          UpdShowFailure(UpdCouldNotBeCompleted(), __LINE__);
          return EndOfUpdate(FALSE);
        }
        QKT_CHECK_HR_THROW(m_pRun->CreateSynchronization(m_spIProductOnUpdateRoot), "QKTSynchronizePartManager");
        spSync = m_pRun->GetSynchronization();
        // A document the read left out is not sent, nor are the lines of its model.
        spSync->LeaveOutDocuments(m_NewerPdmFileKeys);
        // Nor is a read-only document the user agreed to go on without, whatever rights the read
        // found since: the lines of its removed children go with its model.
        spSync->HoldBackRemovalsBelow(m_pRun->ReadOnlyDocumentKeys());
        CATBoolean bIsValid = FALSE;
        const CATBoolean bSubGroups = m_PdmUpdateType == QKT_PDM_UPDATE_TYPE_NORMAL ? TRUE : bWithSubGroups;
        QKT_CHECK_HR_THROW(spSync->CheckIfPsnStructureIsValidForSynchronize(&bIsValid, bSubGroups),
                           "m_pSynchronizePartManager->CheckIfPsnStructureIsValidForSynchronize");
        if (!bIsValid) {
          // A run of the update-parameters dialog stays open for the dialog's next try, which
          // checks again on a new manager; a run without that dialog has no next try and ends.
          m_pRun->DropSynchronization();
          UpdShowFailure(QKTMessageUtil::PsnStructureNotValidForSynchronize(), __LINE__);
          if (!m_bShowUpdateParamsDialog) EndRun(FALSE);
          HRESULT hrDialog = QKTUpdateUISeam::UpdateDialog();
          if (FAILED(hrDialog)) QKTThrowFailedCall(hrDialog, "pUpdateParamsDialog->UpdateDialog", __LINE__, __FILE__);
          if (hrDialog == S_FALSE && FAILED(QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(NULL)))
            QKT_TRACE("QKTUpdatePdmMgr::DoUpdate -> QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty !");
          QKT_RETURN_OK;
        }
        QKT_CHECK_HR_THROW(spSync->StartProcessing(), "m_pSynchronizePartManager->StartProcessing");
      } else {
        pRead.reset(new QKTChangeGate::ReadMade(QKTChangeGate::UpdateFunctions()));
        QKT_CHECK_HR_THROW(spSync->ContinueProcessing(), "m_pSynchronizePartManager->ContinueProcessing");
      }
      if (m_pRun->IsEnded()) QKT_RETURN_OK;  // a later step of the run finished it meanwhile
      CATBoolean bWaiting = FALSE;
      QKT_CHECK_HR_THROW(spSync->IsWaitingForUser(&bWaiting), "m_pSynchronizePartManager->IsWaitingForUser");
      if (bWaiting) QKT_RETURN_OK;
    }

    if (m_pRun && m_pRun->GetSynchronization()) {
      QKT_TRACE("QKTUpdatePdmMgr::DoUpdate -> ... finishing synchronize");
      std::shared_ptr<QKTUpdateRunSynchronization> spSync = m_pRun->GetSynchronization();
      QKT_CHECK_HR_THROW(spSync->GetProcessingResult(&bAllTransactionsSuccessful),
                         "m_pSynchronizePartManager->GetProcessingResult");
      m_pRun->DropSynchronization();
      if (!bAllTransactionsSuccessful)
        QKT_CHECK_HR_THROW(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(UpdCouldNotBeCompleted()),
                           "QKTGlobVarsUtil::AddMessageToInfoListDialog");
    }
    if (!bSimpleUpdate) QKT_RETURN_OK;  // the register dialog carries the run on
    QKT_CHECK_HR_THROW(DoSimpleUpdate(bAllTransactionsSuccessful), "DoSimpleUpdate");
    // A document that was not saved or not sent leaves the new items without their files: the
    // update has not succeeded, and no post-update action (a duplicate's delete) may follow.
    bUpdateSucceeded = bAllTransactionsSuccessful && AllDocumentsSent();
    // The simple update may have closed the window's document and opened it again.
    CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
    if (pCurrentFrmWindow && pLayout && pLayout->GetWindowList().Locate(pCurrentFrmWindow) > 0) {
      CATUnicodeString usFileName;
      QKT_CHECK_HR_THROW(QKTFileUtil::GetRootDocFileName(pCurrentFrmWindow, &usFileName, NULL),
                         "QKTFileUtil::GetRootDocFileName");
      if (pCurrentFrmWindow->GetBaseName() != usFileName) {
        QKT_TRACE("QKTUpdatePdmMgr::DoUpdate -> usWindowName:'" + pCurrentFrmWindow->GetBaseName() +
                  " != usFileName:'" + usFileName + "' -> renaming window.");
        pCurrentFrmWindow->SetBaseName(usFileName);
      }
    }
  }
  CATCatch(CATError, pError) {
    if (pError) {
      QKT_TRACE("QKTUpdatePdmMgr::DoUpdate -> " + pError->GetNLSMessage());
      QKTIGlobal_var spIGlobal;
      HRESULT hr = QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal);
      // The caught error belongs to the process's error pool: it is not released here.
      if (FAILED(hr)) {
        EndRun(FALSE);
        return QKTReturnFailedCall(hr, "QKTGlobVarsUtil::GetGlobalInterface", __LINE__, __FILE__);
      }
      // A user message is listed as it reads; an internal error's text names source files and
      // lines, so the list says in words that an internal error stopped the update and the
      // cause stays in the trace above.
      CATUnicodeString usListed = pError->GetNLSMessage();
      if (QKTUserInterfaceUtil::IsInternalError(pError)) {
        QKTError* pInternal = new (std::nothrow) QKTError("QKTUpdatePdmMgr.InternalError_1571", "QKTUserMessages");
        if (pInternal) {
          usListed = pInternal->GetNLSMessage();
          pInternal->Release();
        }
      }
      hr = spIGlobal->AddErrorToInfoListDialog(usListed);
      if (FAILED(hr)) {
        EndRun(FALSE);
        return QKTReturnFailedCall(hr, "spIGlobal->AddErrorToInfoListDialog", __LINE__, __FILE__);
      }
    }
    // One report: the information list with the reason and that the update stopped, or the box
    // alone when there is no reason to list.
    UpdShowFailure(UpdCouldNotBeCompleted(), __LINE__);
    bUpdateSucceeded = FALSE;
  }
  CATEndTry;

  HRESULT hrEnd = EndOfUpdate(bUpdateSucceeded);
  return hrEnd;
}

HRESULT QKTUpdatePdmMgr::EndOfUpdate(CATBoolean ibUpdateSucceeded) {
  QKTDebugUtil debug("QKTUpdatePdmMgr::EndOfUpdate", 0);
  if (m_pRun) m_pRun->DropSynchronization();
  // The post-update actions of a duplicate follow only an update that succeeded.
  unsigned char bPostUpdate = FALSE;
  if (ibUpdateSucceeded && SUCCEEDED(QKTGlobVarsUtil::GetPerformPostUpdateActions(&bPostUpdate)) && bPostUpdate) {
    if (m_pRun) m_pRun->End();
    QKT_CHECK_HR_TRACE(PerformPostUpdateActions(), "PerformPostUpdateActions");
  } else {
    if (ibUpdateSucceeded) TellDuplicateSourceKept();
    EndRun(ibUpdateSucceeded);
    if (ibUpdateSucceeded) QKTUpdateRun::ForgetDuplicate();
  }
  HRESULT hr = QKTUpdateUISeam::UpdateDialog();
  if (FAILED(hr)) return QKTReturnFailedCall(hr, "pUpdateParamsDialog->UpdateDialog", __LINE__, __FILE__);
  if (hr == S_FALSE && FAILED(QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(NULL)))
    QKT_TRACE("QKTUpdatePdmMgr::DoUpdate -> QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty !");
  QKT_CHECK_HR_TRACE(QKTCmd::UpdateCatPartToolbar(), "QKTCmd::UpdateCatPartToolbar");
  QKT_RETURN_OK;
}

HRESULT QKTUpdatePdmMgr::DoSimpleUpdate(CATBoolean bAllTransactionsSuccessful, bool ibOnlyWhenSomeToSend) {
  QKTDebugUtil debug("QKTUpdatePdmMgr::DoSimpleUpdate", 0);
  QKT_TRACE("QKTUpdatePdmMgr::DoSimpleUpdate -> starting update");
  m_bDocumentLeftOut = false;
  CATListValCATUnicodeString WritableDocNames, ReadOnlyDocNames, IsolatedDocNames;
  CATListValCATBaseUnknown_var CatPartInstanceNodesInVisMode;
  if (!!m_spIProductOnUpdateRoot) m_PdmUpdateType = QKT_PDM_UPDATE_TYPE_ADVANCED;
  HRESULT hr = CollectEntries(TRUE, TRUE, &WritableDocNames, &ReadOnlyDocNames, &IsolatedDocNames,
                              &CatPartInstanceNodesInVisMode);
  if (FAILED(hr)) return hr;

  if (!bAllTransactionsSuccessful) {
    QKT_TRACE("QKTUpdatePdmMgr::DoSimpleUpdate -> not all transactions have been successful, only uploading new files and those of committed groups");
    for (int i = m_WritablePsnNodesForUpdate.Size(); i >= 1; i--) {
      QKTIPdmNode_var spIPdmNodeOnCatiaFileNode;
      if (FAILED(m_WritablePsnNodesForUpdate[i].GetCorrespondingCatiaFilePdmNode(&spIPdmNodeOnCatiaFileNode, NULL)))
        continue;
      unsigned char bHasFile = TRUE;
      QKT_CHECK_HR_TRACE(QKTInfoUtil::PdmDocumentHasFile(spIPdmNodeOnCatiaFileNode, &bHasFile),
                         "QKTInfoUtil::PdmDocumentHasFile");
      const CATUnicodeString usNode = QKTTraceUtil::GetNodeString(spIPdmNodeOnCatiaFileNode, FALSE);
      // A document whose group the PDM committed before the failure has its lines there now:
      // its model goes with them, or the PDM's bill of material would not be its newest file's.
      if (bHasFile && m_pRun && m_pRun->CommittedDocuments().Locate(spIPdmNodeOnCatiaFileNode->GetPdmKey()) > 0) {
        QKT_TRACE("QKTUpdatePdmMgr::DoSimpleUpdate -> node '" + usNode + "': its structure was committed, updating its file.");
        continue;
      }
      if (bHasFile) {
        QKT_TRACE("QKTUpdatePdmMgr::DoSimpleUpdate -> node '" + usNode + "' already has a file, not updating it.");
        m_WritablePsnNodesForUpdate.RemovePosition(i);
        if (WritableDocNames.Size() >= i) WritableDocNames.RemovePosition(i);
      } else {
        QKT_TRACE("QKTUpdatePdmMgr::DoSimpleUpdate -> node '" + usNode + "' does not have a file yet, uploading the file.");
      }
    }
    if (ibOnlyWhenSomeToSend && m_WritablePsnNodesForUpdate.Size() == 0) {
      QKT_TRACE("QKTUpdatePdmMgr::DoSimpleUpdate -> no new document of a committed group, nothing to send");
      return S_FALSE;
    }
  }
  // A read-only document the user agreed to go on without stays out of this run, though the PDM's
  // answers may have given the right to send it since: the synchronization held back the removals
  // below its product, which go with its model.
  if (m_pRun && m_pRun->ReadOnlyDocumentKeys().Size() > 0) {
    for (int i = m_WritablePsnNodesForUpdate.Size(); i >= 1; i--) {
      QKTIPdmNode_var spIPdmNodeOnCatiaFileNode;
      if (FAILED(m_WritablePsnNodesForUpdate[i].GetCorrespondingCatiaFilePdmNode(&spIPdmNodeOnCatiaFileNode, NULL)) ||
          !spIPdmNodeOnCatiaFileNode || m_pRun->ReadOnlyDocumentKeys().Locate(spIPdmNodeOnCatiaFileNode->GetPdmKey()) <= 0) {
        CATError::CATCleanLastError();  // no file node: not a read-only document of the PDM
        continue;
      }
      QKT_TRACE("QKTUpdatePdmMgr::DoSimpleUpdate -> <" + QKTTraceUtil::GetNodeString(spIPdmNodeOnCatiaFileNode, FALSE) +
                "> was read-only when the update began: not sent");
      m_WritablePsnNodesForUpdate.RemovePosition(i);
      if (WritableDocNames.Size() >= i) WritableDocNames.RemovePosition(i);
      m_bWritableKeyIndexValid = false;
    }
  }
  // A new document that has no PDM file object is not sent; the user is told so instead of the
  // update ending as if it had gone to the PDM.
  if (m_IsolatedPsnNodesForUpdate.Size() > 0) m_bDocumentLeftOut = true;
  // With the BOM part structure the synchronization of the update makes the PDM items of new
  // documents (a drawing's as well): nothing else could make them first.
  const char* const pNotSentId = QKTPdmSessionUtil::UseBomPartStructure() ? "QKTUpdatePdmMgr.NewDocumentNotSentInBomMode_1792"
                                                                          : "QKTUpdatePdmMgr.NewDocumentNotSent_1530";
  for (int i = 1; i <= m_IsolatedPsnNodesForUpdate.Size(); i++) {
    QKTWarning* pNotSent = new (std::nothrow) QKTWarning(pNotSentId, "QKTUserMessages");
    if (!pNotSent) return QKTReturnAssertionFailed("pNotSent != NULL", __LINE__, __FILE__);
    pNotSent->SetNLSParameters(
        std::vector<CATUnicodeString>{i <= IsolatedDocNames.Size() ? IsolatedDocNames[i] : CATUnicodeString()});
    QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pNotSent),
                 "QKTGlobVarsUtil::AddMessageToInfoListDialog");
  }
  QKT_CHECK_HR(LeaveOutDocumentsWithNewerPdmFile(), "LeaveOutDocumentsWithNewerPdmFile");
  // What follows is sent after that read.
  QKTChangeGate::ReadMade read(QKTChangeGate::UpdateFunctions());
  QKTTraceUtil::PrintPsnNodeForUpdateList(m_WritablePsnNodesForUpdate,
                                          "QKTUpdatePdmMgr::DoSimpleUpdate -> WritableDocNames(2):");
  QKTTraceUtil::PrintPsnNodeForUpdateList(m_ReadOnlyPsnNodesForUpdate,
                                          "QKTUpdatePdmMgr::DoSimpleUpdate -> ReadOnlyDocNames(2):");
  QKTTraceUtil::PrintPsnNodeForUpdateList(m_IsolatedPsnNodesForUpdate,
                                          "QKTUpdatePdmMgr::DoSimpleUpdate -> IsolatedDocNames(2):");

  QKT_CHECK_HR(SendUpdatesToPdm(), "SendUpdatesToPdm");
  QKT_CHECK_HR(QKTGlobVarsUtil::RemoveUpdateParameter("Versioning"), "QKTGlobVarsUtil::RemoveUpdateParameter");
  QKT_CHECK_HR(QKTGlobVarsUtil::RemoveUpdateParameter("WorkspaceName"), "QKTGlobVarsUtil::RemoveUpdateParameter");
  QKT_CHECK_HR(QKTGlobVarsUtil::RemoveUpdateParameter("FolderName"), "QKTGlobVarsUtil::RemoveUpdateParameter");

  unsigned char bReOpen = FALSE;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetReOpenAfterUpdateFlag(&bReOpen), "QKTGlobVarsUtil::GetReOpenAfterUpdateFlag");
  // The window's document is opened again from its file only when the file holds all of it: a
  // document with unsaved changes (an update of another document, as a duplicate's, left it as it
  // was) keeps them, and is opened again after the update that sends it.
  CATFrmWindow* pWindowToReopen = NULL;
  if (bReOpen && SUCCEEDED(QKTDocUtil::GetCurrentFrmWindowPtr(&pWindowToReopen)) && pWindowToReopen &&
      pWindowToReopen->GetEditor() && pWindowToReopen->GetEditor()->GetDocument() &&
      pWindowToReopen->GetEditor()->GetDocument()->IsDirty()) {
    QKT_TRACE("QKTUpdatePdmMgr::DoSimpleUpdate -> the current document holds unsaved changes: not reopened");
    bReOpen = FALSE;
  }
  CATError::CATCleanLastError();  // no current window: nothing to keep
  if (bReOpen) {
    QKT_CHECK_HR(QKTGlobVarsUtil::SetReOpenAfterUpdateFlag(FALSE), "QKTGlobVarsUtil::SetReOpenAfterUpdateFlag");
    if (!QKTSchemaUtil::NeverReloadCatiaDocAfterUpdate()) {
      CATFrmWindow* pFrmWindow = NULL;
      CATUnicodeString usStorageName;
      if (FAILED(QKTDocUtil::GetCurrentFrmWindowPtr(&pFrmWindow)) || !pFrmWindow ||
          FAILED(QKTDocUtil::GetWindowDocStorageName(pFrmWindow, &usStorageName))) {
        QKT_TRACE("QKTUpdatePdmMgr::DoSimpleUpdate -> no current document to reopen");
      } else {
        QKT_TRACE("QKTUpdatePdmMgr::DoSimpleUpdate -> closing and reopening document '" + usStorageName + "'");
        QKT_CHECK_HR_TRACE(QKTDocUtil::CloseCurrentDocument(), "QKTDocUtil::CloseCurrentDocument");
        QKT_CHECK_HR_TRACE(QKTDocUtil::OpenDocumentInNewWindow(usStorageName, NULL, NULL, FALSE),
                           "QKTDocUtil::OpenDocumentInNewWindow");
      }
    }
  }
  QKT_RETURN_OK;
}

HRESULT QKTUpdatePdmMgr::NamePdmDrawingsNotLoaded(unsigned char* obFound) {
  QKTDebugUtil debug("QKTUpdatePdmMgr::NamePdmDrawingsNotLoaded", 0);
  QKT_ASSERT(obFound != NULL);
  *obFound = 0;
  if (!QKTPdmSessionUtil::UseBomPartStructure()) QKT_RETURN_OK;
  // The PDM's drawing class and the schema's file-name attribute: without either the PDM
  // cannot be asked, and the update goes on as before.
  CATUnicodeString usDrawingClass;
  if (FAILED(QKTPdmSessionUtil::GetCatiaFileClassInfo(QKT_CATIAFILECLASS_CATDRAWING, &usDrawingClass, NULL, NULL,
                                                      QKT_BOM_TYPE_BOM, NULL)) ||
      usDrawingClass == "") {
    CATError::CATCleanLastError();
    QKT_RETURN_OK;
  }
  for (const CATListValQKTPsnNodeForUpdate* pList : {&m_WritablePsnNodesForUpdate, &m_IsolatedPsnNodesForUpdate}) {
    for (int i = 1; i <= pList->Size(); i++) {
      CATUnicodeString usPath, usFileName, usExtension, usPdmFileObjInfo;
      if (FAILED((*pList)[i].GetDocumentFileInformation(&usPath, &usFileName)) || usFileName == "" ||
          FAILED(QKTFileUtil::GetFileExtensionFromFileName(usFileName, &usExtension)) || usExtension != "CATDrawing") {
        CATError::CATCleanLastError();
        continue;
      }
      // A drawing the session knows from the PDM (loaded, or made by an earlier update).
      QKTIPdmNode_var spIPdmNodeOnFile;
      if (SUCCEEDED(QKTInfoUtil::GetPdmFileObjInfo(usFileName, &usPdmFileObjInfo)) &&
          SUCCEEDED(g_QKTLoadManager.GetPdmFileForPdmObjName(usPdmFileObjInfo, &spIPdmNodeOnFile, 0)) &&
          !!spIPdmNodeOnFile)
        continue;
      CATError::CATCleanLastError();
      // A PDM that cannot answer the count leaves the drawing to the synchronization, as before;
      // without the schema's file-name attribute it cannot be asked, and the update goes on. A
      // schema that cannot be read leaves the drawing unchecked: the update stops, its reason
      // told, and sends nothing.
      int Count = 0;
      bool bAsked = false;
      const HRESULT hrCount = QKTUpdateUtil::CountPdmFilesNamed(usDrawingClass, usFileName, &Count, &bAsked);
      if (FAILED(hrCount) && !bAsked) {
        QKTError* pNotChecked = new QKTError("QKTUpdatePdmMgr.PdmDrawingNotChecked_1990", "QKTUserMessages");
        pNotChecked->SetNLSParameters(std::vector<CATUnicodeString>{usFileName});
        QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pNotChecked),
                           "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
        QKT_CHECK_HR(hrCount, "QKTUpdateUtil::CountPdmFilesNamed");
      }
      if (FAILED(hrCount)) {
        QKT_TRACE("QKTUpdatePdmMgr::NamePdmDrawingsNotLoaded -> no count of the drawings named '" + usFileName + "'");
        CATError::CATCleanLastError();
        continue;
      }
      if (!bAsked) QKT_RETURN_OK;
      if (Count <= 0) continue;
      QKTError* pHeld = new QKTError("QKTUpdatePdmMgr.PdmDrawingNotLoaded_1804", "QKTUserMessages");
      pHeld->SetNLSParameters(std::vector<CATUnicodeString>{usFileName});
      QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pHeld),
                   "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
      *obFound = 1;
    }
  }
  QKT_RETURN_OK;
}

HRESULT QKTUpdatePdmMgr::TakeInNewerPdmFilesOfThisExMap(const CATListValCATBaseUnknown_var& iFileNodes,
                                                       std::vector<QKTUpdateUtil::PdmChangeFound>* ioChanges) {
  QKTDebugUtil debug("QKTUpdatePdmMgr::TakeInNewerPdmFilesOfThisExMap", 0);
  if (ioChanges->empty()) QKT_RETURN_OK;
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  for (size_t p = ioChanges->size(); p-- > 0;) {
    if ((*ioChanges)[p].change != QKTUpdateUtil::PdmNewerFile) continue;
    QKTIPdmNode_var spIPdmNode(iFileNodes[(*ioChanges)[p].position]);
    QKT_CHECK_VAR(spIPdmNode);
    // The graph's node of the key holds the file data as the PDM just answered them.
    QKTIPdmNode_var spIPdmNodeNow;
    unsigned char bFound = 0;
    if (SUCCEEDED(spIPdmNodeCont->GetPdmNodeByKey(spIPdmNode->GetPdmKey(), &spIPdmNodeNow, &bFound)) && bFound &&
        !!spIPdmNodeNow)
      spIPdmNode = spIPdmNodeNow;
    CATError::CATCleanLastError();  // not found: the node handed in
    // A document of the update whose file was written on disk since this session opened or saved
    // it (by another host on this exchange map) is not the file the PDM holds: its values would
    // go over that file's, so it stays a document behind the PDM's newer file.
    const int position = (*ioChanges)[p].position;
    CATDocument* pDocument = NULL;
    if (position <= m_WritablePsnNodesForUpdate.Size() &&
        SUCCEEDED(m_WritablePsnNodesForUpdate[position].GetCatDocPtrInSession(&pDocument)) && pDocument &&
        pDocument->FileChangedOnDisk()) {
      QKT_TRACE("QKTUpdatePdmMgr::TakeInNewerPdmFilesOfThisExMap -> <" + QKTTraceUtil::GetNodeString(spIPdmNode, FALSE) +
                "> the exchange map's file was written since the session's document was opened or saved: not taken");
      continue;
    }
    CATError::CATCleanLastError();  // no document open: the file alone decides
    unsigned char bTaken = 0;
    QKT_CHECK_HR(QKTFileUtil::TakeInPdmFileSameAsExMapFile(spIPdmNode, &bTaken), "QKTFileUtil::TakeInPdmFileSameAsExMapFile");
    if (!bTaken) continue;
    ioChanges->erase(ioChanges->begin() + static_cast<std::ptrdiff_t>(p));
    if (m_TakenPdmFileKeys.Locate(spIPdmNode->GetPdmKey()) <= 0) m_TakenPdmFileKeys.Append(spIPdmNode->GetPdmKey());
  }
  QKT_RETURN_OK;
}

HRESULT QKTUpdatePdmMgr::LeaveOutChangedDocumentsNoLongerHeld(const CATListValCATBaseUnknown_var& iFileNodes) {
  QKTDebugUtil debug("QKTUpdatePdmMgr::LeaveOutChangedDocumentsNoLongerHeld", 0);
  QKTIPdmNodeCont_var spIPdmNodeCont;
  if (FAILED(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont))) {
    CATError::CATCleanLastError();  // no graph: the nodes handed in hold what the read merged
    spIPdmNodeCont = NULL_var;
  }
  for (int i = 1; i <= m_WritablePsnNodesForUpdate.Size() && i <= iFileNodes.Size(); i++) {
    QKTIPdmNode_var spIPdmNodeOnFile(iFileNodes[i]);
    if (!spIPdmNodeOnFile || m_NewerPdmFileKeys.Locate(spIPdmNodeOnFile->GetPdmKey()) > 0)
      continue;  // a document new to the PDM, or one left out already
    // The graph's node of the key holds the rights as the PDM just answered them.
    QKTIPdmNode_var spIPdmNodeNow;
    unsigned char bFound = 0;
    if (!!spIPdmNodeCont &&
        SUCCEEDED(spIPdmNodeCont->GetPdmNodeByKey(spIPdmNodeOnFile->GetPdmKey(), &spIPdmNodeNow, &bFound)) && bFound &&
        !!spIPdmNodeNow)
      spIPdmNodeOnFile = spIPdmNodeNow;
    CATError::CATCleanLastError();  // not found: the node handed in
    unsigned char bEditAllowed = 0;
    if (SUCCEEDED(QKTInfoUtil::PdmObjectIsEditAllowed(spIPdmNodeOnFile, &bEditAllowed)) && bEditAllowed) continue;
    CATError::CATCleanLastError();  // a right that cannot be read gives no right to write
    const QKTPsnNodeForUpdate& Entry = m_WritablePsnNodesForUpdate[i];
    bool bChanged = false;
    QKT_CHECK_HR(EntryHoldsChanges(Entry, &bChanged), "EntryHoldsChanges");
    if (!bChanged) continue;
    CATUnicodeString usPath, usFileName;
    QKT_CHECK_HR(Entry.GetDocumentFileInformation(&usPath, &usFileName), "Entry.GetDocumentFileInformation");
    CATUnicodeString usHolder;
    if (FAILED(spIPdmNodeOnFile->GetQktInfoAttr("QktIsCheckedOutBy", &usHolder, 0, NULL, 1))) {
      CATError::CATCleanLastError();  // no entry: nobody holds it
      usHolder = "";
    }
    CATUnicodeString usUser;
    (void)QKTPdmSessionUtil::GetSessionLoginInformation(&usUser, NULL, NULL, NULL, NULL);  // always succeeds
    const bool bOther = usHolder != "" && usHolder != usUser;
    QKTError* pNotSent = new (std::nothrow)
        QKTError(bOther ? "QKTUpdatePdmMgr.CheckedOutByOtherNotSent_2501" : "QKTUpdatePdmMgr.NoLongerCheckedOutNotSent_2500",
                 "QKTUserMessages");
    if (!pNotSent) return QKTReturnAssertionFailed("pNotSent != NULL", __LINE__, __FILE__);
    pNotSent->SetNLSParameters(bOther ? std::vector<CATUnicodeString>{usFileName, usHolder}
                                      : std::vector<CATUnicodeString>{usFileName});
    QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pNotSent),
                 "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
    QKT_TRACE("QKTUpdatePdmMgr::LeaveOutChangedDocumentsNoLongerHeld -> " + usFileName + " held by '" + usHolder +
              "': not sent");
    m_NewerPdmFileKeys.Append(spIPdmNodeOnFile->GetPdmKey());
  }
  QKT_RETURN_OK;
}

HRESULT QKTUpdatePdmMgr::LeaveOutDocumentsOverCatiaValuesChangedInPdm(const CATListValCATBaseUnknown_var& iFileNodes,
                                                                      const CATListValCATBaseUnknown_var& iValueNodes) {
  QKTDebugUtil debug("QKTUpdatePdmMgr::LeaveOutDocumentsOverCatiaValuesChangedInPdm", 0);
  for (int i = 1; i <= m_WritablePsnNodesForUpdate.Size() && i <= iFileNodes.Size() && i <= iValueNodes.Size(); i++) {
    QKTIPdmNode_var spIPdmNodeOnFile(iFileNodes[i]), spIPdmNodeOnValues(iValueNodes[i]);
    if (!spIPdmNodeOnFile || m_NewerPdmFileKeys.Locate(spIPdmNodeOnFile->GetPdmKey()) > 0)
      continue;  // a document new to the PDM, or one left out already
    // The product's values go to the item of iValueNodes, the bounding box to the CATIA file's.
    std::vector<QKTUpdateUtil::CatiaValueChanged> Changed, OnFile;
    if (!!spIPdmNodeOnValues)
      QKT_CHECK_HR(QKTUpdateUtil::CatiaValuesChangedInPdm(spIPdmNodeOnValues, &Changed),
                   "QKTUpdateUtil::CatiaValuesChangedInPdm");
    QKT_CHECK_HR(QKTUpdateUtil::CatiaValuesChangedInPdm(spIPdmNodeOnFile, &OnFile), "QKTUpdateUtil::CatiaValuesChangedInPdm");
    Changed.erase(std::remove_if(Changed.begin(), Changed.end(),
                                 [](const QKTUpdateUtil::CatiaValueChanged& v) { return v.boundingBox; }),
                  Changed.end());
    OnFile.erase(std::remove_if(OnFile.begin(), OnFile.end(),
                                [](const QKTUpdateUtil::CatiaValueChanged& v) { return !v.boundingBox; }),
                 OnFile.end());
    if (Changed.empty() && OnFile.empty()) continue;
    CATIProduct_var spIProduct;
    if (FAILED(m_WritablePsnNodesForUpdate[i].GetPsnNode(&spIProduct)) || !spIProduct) {
      CATError::CATCleanLastError();  // a drawing: no values of a product to write
      continue;
    }
    CATIPrdProperties_var spIPrdProperties(spIProduct);
    QKT_CHECK_VAR(spIPrdProperties);
    CATUnicodeString usPath, usFileName;
    if (FAILED(m_WritablePsnNodesForUpdate[i].GetDocumentFileInformation(&usPath, &usFileName)) || usFileName == "") {
      CATError::CATCleanLastError();  // named by its node's text
      usFileName = QKTTraceUtil::GetNodeString(CATBaseUnknown_var(spIPdmNodeOnFile), 0);
    }
    // The update writes the document's values to its item: one another session changed since
    // this session read it is written over only where the document holds the same (nothing of
    // the other session's is lost); otherwise the document is not sent, and the user learns which
    // value it is, what the PDM holds now, what the session read and what the document holds.
    bool bOverwrites = false;
    auto Tell = [&](const QKTUpdateUtil::CatiaValueChanged& Value, const CATUnicodeString& usSession) -> HRESULT {
      QKTError* pNotSent = new (std::nothrow) QKTError("QKTUpdatePdmMgr.CatiaValueChangedInPdmNotSent_2740", "QKTUserMessages");
      if (!pNotSent) return QKTReturnAssertionFailed("pNotSent != NULL", __LINE__, __FILE__);
      std::string property = Value.name.StdString();  // "Nomenclature" of "CatiaNomenclature"
      if (property.rfind("Catia", 0) == 0) property.erase(0, 5);
      const CATUnicodeString usProperty(property);
      pNotSent->SetNLSParameters(std::vector<CATUnicodeString>{usFileName, usProperty, Value.now, Value.loaded, usSession});
      QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pNotSent),
                   "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
      QKT_TRACE("QKTUpdatePdmMgr::LeaveOutDocumentsOverCatiaValuesChangedInPdm -> " + usFileName + " " + Value.name +
                ": the PDM holds [" + Value.now + "], read [" + Value.loaded + "], the document [" + usSession + "]: not sent");
      bOverwrites = true;
      QKT_RETURN_OK;
    };
    for (const QKTUpdateUtil::CatiaValueChanged& Value : Changed) {
      CATUnicodeString usSession;
      HRESULT hr = E_FAIL;
      if (Value.name == "CatiaNomenclature") hr = spIPrdProperties->GetNomenclature(usSession);
      else if (Value.name == "CatiaDefinition") hr = spIPrdProperties->GetDefinition(usSession);
      else if (Value.name == "CatiaDescriptionReference") hr = spIPrdProperties->GetDescriptionRef(usSession);
      if (FAILED(hr)) {
        CATError::CATCleanLastError();  // a value the product does not give is not written
        continue;
      }
      if (usSession == Value.now) continue;
      QKT_CHECK_HR(Tell(Value, usSession), "Tell");
    }
    // The box follows the model as this session measures it (a part placed by assemblies this
    // update may leave out): a limit another session stored since is written over only where the
    // session's box has the same.
    if (!OnFile.empty()) {
      QKTChangedCatiaPropertiesInfo Box;
      QKT_CHECK_HR(QKTPsnTreeUtil::GetChangedBoundingBoxOfDocument(spIProduct, &Box),
                   "QKTPsnTreeUtil::GetChangedBoundingBoxOfDocument");
      CATListValCATUnicodeString Names, Values;
      QKTIPdmNode_var spIPdmNodeOnBox;
      if (Box.ChangedPropertiesExist() && SUCCEEDED(Box.GetPdmProdStrucNode(&spIPdmNodeOnBox)) && !!spIPdmNodeOnBox &&
          spIPdmNodeOnBox->GetPdmKey() == spIPdmNodeOnFile->GetPdmKey())
        QKT_CHECK_HR(Box.GetChangedCatiaProperties(&Names, &Values), "Box.GetChangedCatiaProperties");
      CATError::CATCleanLastError();  // no box written: the PDM's stays
      // One message for the box: the limits it would write over, each list in the same order.
      QKTUpdateUtil::CatiaValueChanged Limits;
      CATUnicodeString usSession;
      bool bBoxRead = false;
      for (const QKTUpdateUtil::CatiaValueChanged& Value : OnFile) {
        const int at = Names.Locate(Value.name);
        if (at <= 0) continue;
        double Session = 0, Now = 0;
        if (Values[at].ConvertToNum(&Session, "%le") == 1 && Value.now.ConvertToNum(&Now, "%le") == 1 &&
            QKTInfoUtil::BoundingBoxLimitsEqual(Session, Now))
          continue;
        const CATUnicodeString usComma = Limits.name == "" ? "" : ", ";
        Limits.name += usComma + Value.name;
        Limits.now += usComma + Value.now;
        Limits.loaded += usComma + Value.loaded;
        bBoxRead = bBoxRead || Value.loaded != "";
        usSession += usComma + Values[at];
      }
      if (!bBoxRead) Limits.loaded = "";  // the PDM held no box when the session read the item
      if (Limits.name != "") QKT_CHECK_HR(Tell(Limits, usSession), "Tell");
    }
    if (bOverwrites) m_NewerPdmFileKeys.Append(spIPdmNodeOnFile->GetPdmKey());
  }
  QKT_RETURN_OK;
}

HRESULT QKTUpdatePdmMgr::LeaveOutDocumentsThePdmHolds() {
  QKTDebugUtil debug("QKTUpdatePdmMgr::LeaveOutDocumentsThePdmHolds", 0);
  if (m_TakenPdmFileKeys.Size() == 0) QKT_RETURN_OK;
  for (int i = m_WritablePsnNodesForUpdate.Size(); i >= 1; i--) {
    const QKTPsnNodeForUpdate& Entry = m_WritablePsnNodesForUpdate[i];
    QKTIPdmNode_var spIPdmNodeOnCatiaFileNode;
    if (FAILED(Entry.GetCorrespondingCatiaFilePdmNode(&spIPdmNodeOnCatiaFileNode, NULL)) || !spIPdmNodeOnCatiaFileNode ||
        m_TakenPdmFileKeys.Locate(spIPdmNodeOnCatiaFileNode->GetPdmKey()) <= 0) {
      CATError::CATCleanLastError();  // no file node, or one the PDM does not hold as the exchange map's
      continue;
    }
    // The exchange map's file is the PDM's now: the document is sent only when the session holds
    // more than that file (unsaved changes, changed design tables).
    bool bChanged = false;
    QKT_CHECK_HR(EntryHoldsChanges(Entry, &bChanged), "EntryHoldsChanges");
    if (bChanged) continue;
    QKT_TRACE("QKTUpdatePdmMgr::LeaveOutDocumentsThePdmHolds -> <" + QKTTraceUtil::GetNodeString(spIPdmNodeOnCatiaFileNode, FALSE) +
              "> the PDM holds the exchange map's file: not sent again");
    // Kept once for the run: the update's later collection no longer finds the document changed.
    bool bHeldAlready = false;
    for (int h = 1; h <= m_HeldByPdmEntries.Size() && !bHeldAlready; h++) {
      QKTIPdmNode_var spIPdmNodeHeld;
      bHeldAlready = SUCCEEDED(m_HeldByPdmEntries[h].GetCorrespondingCatiaFilePdmNode(&spIPdmNodeHeld, NULL)) &&
                     !!spIPdmNodeHeld && spIPdmNodeHeld->GetPdmKey() == spIPdmNodeOnCatiaFileNode->GetPdmKey();
    }
    CATError::CATCleanLastError();  // an entry without file node holds no file of the PDM
    if (!bHeldAlready) m_HeldByPdmEntries.Append(Entry);
    m_WritablePsnNodesForUpdate.RemovePosition(i);
    m_bWritableKeyIndexValid = false;
  }
  QKT_RETURN_OK;
}

HRESULT QKTUpdatePdmMgr::LeaveOutDocumentsWithNewerPdmFile() {
  QKTDebugUtil debug("QKTUpdatePdmMgr::LeaveOutDocumentsWithNewerPdmFile", 0);
  // The entries' CATIA-file PDM nodes, one per entry (a null handle where an entry has none).
  CATListValCATBaseUnknown_var FileNodes;
  for (int i = 1; i <= m_WritablePsnNodesForUpdate.Size(); i++) {
    QKTIPdmNode_var spIPdmNodeOnCatiaFileNode;
    if (FAILED(m_WritablePsnNodesForUpdate[i].GetCorrespondingCatiaFilePdmNode(&spIPdmNodeOnCatiaFileNode, NULL))) {
      CATError::CATCleanLastError();  // no file node yet: nothing of the PDM to overwrite
      spIPdmNodeOnCatiaFileNode = NULL_var;
    }
    FileNodes.Append(CATBaseUnknown_var(spIPdmNodeOnCatiaFileNode));
  }
  if (!m_bNewerPdmFilesLookedFor) {
    m_TakenPdmFileKeys.RemoveAll();
    // One read for the documents and the parts below the products among them: each item and
    // each file asked once (a part that is a document of the update too is one of the
    // documents), the file data of all in one request.
    QKTUpdateUtil::PdmReadOnce ReadOnce;
    CATListValCATBaseUnknown_var Nodes = FileNodes;
    std::unordered_map<std::string, int> NodeByKey;  // the position in Nodes of each key
    for (int i = 1; i <= FileNodes.Size(); i++) {
      QKTIPdmNode_var spIPdmNode(FileNodes[i]);
      if (!!spIPdmNode) NodeByKey.emplace(spIPdmNode->GetPdmKey().StdString(), i);
    }
    std::vector<CATListValCATUnicodeString> ChildKeysOfEntry(static_cast<size_t>(FileNodes.Size()) + 1);
    std::vector<CATListValCATUnicodeString> ChildInstancesOfEntry(static_cast<size_t>(FileNodes.Size()) + 1);
    for (int i = 1; i <= m_WritablePsnNodesForUpdate.Size(); i++) {
      CATIProduct_var spIProduct;
      if (!QKTIPdmNode_var(FileNodes[i]) || FAILED(m_WritablePsnNodesForUpdate[i].GetPsnNode(&spIProduct)) || !spIProduct) {
        CATError::CATCleanLastError();  // a drawing, or a document new to the PDM: no parts of the PDM below it
        continue;
      }
      CATListValCATBaseUnknown_var ChildNodes;
      CATListValCATUnicodeString ChildInstances;
      QKT_CHECK_HR(QKTUpdateUtil::GetChildrenLoadedFromPdm(spIProduct, &ChildNodes, &ChildInstances),
                   "QKTUpdateUtil::GetChildrenLoadedFromPdm");
      for (int c = 1; c <= ChildNodes.Size(); c++) {
        QKTIPdmNode_var spIPdmNodeOnChild(ChildNodes[c]);
        const CATUnicodeString usKey = spIPdmNodeOnChild->GetPdmKey();
        ChildKeysOfEntry[static_cast<size_t>(i)].Append(usKey);
        ChildInstancesOfEntry[static_cast<size_t>(i)].Append(ChildInstances[c]);
        if (!NodeByKey.emplace(usKey.StdString(), Nodes.Size() + 1).second) continue;
        Nodes.Append(ChildNodes[c]);
      }
    }
    // The nodes that receive the values of each entry's product (in BOM mode its part, else its
    // file's), read too: the update writes those values over the item's.
    CATListValCATBaseUnknown_var ValueNodes;
    for (int i = 1; i <= m_WritablePsnNodesForUpdate.Size(); i++) {
      CATIProduct_var spIProduct;
      QKTChangedCatiaPropertiesInfo ReferenceInfo;
      QKTIPdmNode_var spIPdmNodeOnValues;
      if (!QKTIPdmNode_var(FileNodes[i]) || FAILED(m_WritablePsnNodesForUpdate[i].GetPsnNode(&spIProduct)) || !spIProduct ||
          FAILED(QKTPsnTreeUtil::GetChangedReferenceProperties(spIProduct, &ReferenceInfo, 0, NULL)) ||
          FAILED(ReferenceInfo.GetPdmProdStrucNode(&spIPdmNodeOnValues)))
        spIPdmNodeOnValues = NULL_var;
      CATError::CATCleanLastError();  // a drawing, a document new to the PDM: no values of an item to write over
      ValueNodes.Append(CATBaseUnknown_var(spIPdmNodeOnValues));
      if (!spIPdmNodeOnValues || !NodeByKey.emplace(spIPdmNodeOnValues->GetPdmKey().StdString(), Nodes.Size() + 1).second)
        continue;
      Nodes.Append(CATBaseUnknown_var(spIPdmNodeOnValues));
    }
    std::vector<QKTUpdateUtil::PdmChangeFound> Read;
    QKT_CHECK_HR(QKTUpdateUtil::ReadPdmChanges(Nodes, &Read), "QKTUpdateUtil::ReadPdmChanges");
    QKT_CHECK_HR(TakeInNewerPdmFilesOfThisExMap(Nodes, &Read), "TakeInNewerPdmFilesOfThisExMap");
    m_bNewerPdmFilesLookedFor = true;
    m_NewerPdmFileKeys.RemoveAll();
    std::unordered_map<std::string, QKTUpdateUtil::PdmChangeFound> ChangeByKey;
    for (const QKTUpdateUtil::PdmChangeFound& Change : Read) {
      const CATUnicodeString usKey = QKTIPdmNode_var(Nodes[Change.position])->GetPdmKey();
      ChangeByKey.emplace(usKey.StdString(), Change);
      if (Change.position > FileNodes.Size()) continue;  // a part below a document
      m_NewerPdmFileKeys.Append(usKey);
      CATError* pNotSent = QKTUpdateUtil::PdmChangeMessage(QKTUpdateUtil::PdmChangeAtUpdate, Change);
      if (!pNotSent) return QKTReturnAssertionFailed("pNotSent != NULL", __LINE__, __FILE__);
      QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pNotSent),
                   "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
    }
    QKT_CHECK_HR(LeaveOutDocumentsOverCatiaValuesChangedInPdm(FileNodes, ValueNodes),
                 "LeaveOutDocumentsOverCatiaValuesChangedInPdm");
    // The session took these documents for the user's to write when it planned the update; the
    // read merged the rights the PDM gives now. A changed document whose item the user no longer
    // holds (checked in in another session or on another workstation, or checked out by another
    // user since) cannot be sent: it is left out, the user learns why, and the update does not
    // report success. An unchanged one has nothing to send.
    QKT_CHECK_HR(LeaveOutChangedDocumentsNoLongerHeld(FileNodes), "LeaveOutChangedDocumentsNoLongerHeld");
    // A model that does not show a line another session added below it in the PDM since this
    // session loaded it would disagree with the PDM's bill of material: it is not sent (nor is
    // the line deleted, which would undo the other session's work), and the user learns which
    // line it is.
    CATListValCATBaseUnknown_var Products;
    for (int i = 1; i <= m_WritablePsnNodesForUpdate.Size(); i++) {
      CATIProduct_var spIProduct;
      QKTIPdmNode_var spIPdmNodeOnCatiaFileNode(FileNodes[i]);
      if (!spIPdmNodeOnCatiaFileNode || m_NewerPdmFileKeys.Locate(spIPdmNodeOnCatiaFileNode->GetPdmKey()) > 0 ||
          FAILED(m_WritablePsnNodesForUpdate[i].GetPsnNode(&spIProduct))) {
        CATError::CATCleanLastError();  // a drawing, a document new to the PDM or one left out already
        spIProduct = NULL_var;
      }
      Products.Append(CATBaseUnknown_var(spIProduct));
    }
    std::vector<QKTUpdateUtil::LineAddedInPdm> AddedLines;
    std::vector<QKTUpdateUtil::LinesDeletedInPdm> GoneLines;
    QKT_CHECK_HR(QKTUpdateUtil::ReadLinesAddedInPdm(Products, &AddedLines, &GoneLines), "QKTUpdateUtil::ReadLinesAddedInPdm");
    for (const QKTUpdateUtil::AddedBelowProduct& Added : QKTUpdateUtil::TellLinesAddedInPdm(AddedLines)) {
      const int i = Added.position;
      const CATUnicodeString &usChildren = Added.children, &usInstances = Added.instances;
      QKTIPdmNode_var spIPdmNodeOnCatiaFileNode(FileNodes[i]);
      CATUnicodeString usPath, usFileName;
      if (FAILED(m_WritablePsnNodesForUpdate[i].GetDocumentFileInformation(&usPath, &usFileName)) || usFileName == "") {
        CATError::CATCleanLastError();  // named by its node's text
        usFileName = QKTTraceUtil::GetNodeString(CATBaseUnknown_var(spIPdmNodeOnCatiaFileNode), 0);
      }
      // New lines and instances added to known lines, each told by its message.
      const std::pair<const char*, CATUnicodeString> Told[] = {
          {"QKTUpdatePdmMgr.LineAddedInPdmNotSent_2201", usChildren},
          {"QKTUpdatePdmMgr.InstanceAddedInPdmNotSent_2203", usInstances}};
      for (const auto& [pId, usAdded] : Told) {
        if (usAdded == "") continue;
        QKTError* pNotSent = new (std::nothrow) QKTError(pId, "QKTUserMessages");
        if (!pNotSent) return QKTReturnAssertionFailed("pNotSent != NULL", __LINE__, __FILE__);
        pNotSent->SetNLSParameters(
            std::vector<CATUnicodeString>{usFileName, CATIProduct_var(Products[i])->GetPartNumber(), usAdded});
        QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pNotSent),
                     "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
      }
      m_NewerPdmFileKeys.Append(spIPdmNodeOnCatiaFileNode->GetPdmKey());
    }
    // A model that names a part the PDM deleted would disagree with the PDM's bill of material:
    // it is not sent, and the user learns which part it is. A part whose PDM file is newer than
    // the copy below the model is told once (the model is sent; nothing of the part's file is
    // lost): the user loads it again to see what the model holds.
    std::unordered_set<std::string> NewerChildTold;
    for (int i = 1; i <= m_WritablePsnNodesForUpdate.Size(); i++) {
      QKTIPdmNode_var spIPdmNodeOnCatiaFileNode(FileNodes[i]);
      const CATListValCATUnicodeString& ChildKeys = ChildKeysOfEntry[static_cast<size_t>(i)];
      if (!spIPdmNodeOnCatiaFileNode || ChildKeys.Size() == 0 ||
          m_NewerPdmFileKeys.Locate(spIPdmNodeOnCatiaFileNode->GetPdmKey()) > 0)
        continue;  // a drawing, a product without parts of the PDM, or a document left out already
      CATUnicodeString usPath, usFileName;
      if (FAILED(m_WritablePsnNodesForUpdate[i].GetDocumentFileInformation(&usPath, &usFileName)) || usFileName == "") {
        CATError::CATCleanLastError();  // named by its node's text
        usFileName = QKTTraceUtil::GetNodeString(CATBaseUnknown_var(spIPdmNodeOnCatiaFileNode), 0);
      }
      bool bLeftOut = false;
      for (int c = 1; c <= ChildKeys.Size(); c++) {
        auto found = ChangeByKey.find(ChildKeys[c].StdString());
        if (found == ChangeByKey.end()) continue;
        const QKTUpdateUtil::PdmChangeFound& Change = found->second;
        if (Change.change == QKTUpdateUtil::PdmItemDeleted) {
          bLeftOut = true;
          QKTError* pNotSent = new (std::nothrow) QKTError("QKTUpdatePdmMgr.ChildDeletedInPdmNotSent_1916", "QKTUserMessages");
          if (!pNotSent) return QKTReturnAssertionFailed("pNotSent != NULL", __LINE__, __FILE__);
          pNotSent->SetNLSParameters(std::vector<CATUnicodeString>{usFileName, Change.fileName,
                                                                   ChildInstancesOfEntry[static_cast<size_t>(i)][c]});
          QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pNotSent),
                       "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
        } else if (Change.change == QKTUpdateUtil::PdmNewerFile && Change.position > FileNodes.Size() &&
                   NewerChildTold.insert(ChildKeys[c].StdString()).second) {
          QKTWarning* pOlderCopy = new (std::nothrow) QKTWarning("QKTUpdatePdmMgr.ChildCopyOlderThanPdmFile_2081", "QKTUserMessages");
          if (!pOlderCopy) return QKTReturnAssertionFailed("pOlderCopy != NULL", __LINE__, __FILE__);
          pOlderCopy->SetNLSParameters(std::vector<CATUnicodeString>{
              Change.fileName, QKTFileUtil::NewerPdmFileSavedByText(Change.savedBy), usFileName});
          QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pOlderCopy),
                       "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
        }
      }
      if (bLeftOut) m_NewerPdmFileKeys.Append(spIPdmNodeOnCatiaFileNode->GetPdmKey());
    }
    // A model whose instances stand for a line another session deleted in the PDM since this
    // session loaded it would disagree with the PDM's bill of material, and its structure names a
    // line that is gone: it is not sent, and the user learns which instances they are.
    for (const QKTUpdateUtil::LinesDeletedInPdm& Gone : GoneLines) {
      const int i = Gone.position;
      QKTIPdmNode_var spIPdmNodeOnCatiaFileNode(FileNodes[i]);
      if (m_NewerPdmFileKeys.Locate(spIPdmNodeOnCatiaFileNode->GetPdmKey()) > 0) continue;  // left out already, told why
      CATUnicodeString usPath, usFileName;
      if (FAILED(m_WritablePsnNodesForUpdate[i].GetDocumentFileInformation(&usPath, &usFileName)) || usFileName == "") {
        CATError::CATCleanLastError();  // named by its node's text
        usFileName = QKTTraceUtil::GetNodeString(CATBaseUnknown_var(spIPdmNodeOnCatiaFileNode), 0);
      }
      QKTError* pNotSent = new (std::nothrow) QKTError("QKTUpdatePdmMgr.LineDeletedInPdmNotSent_2420", "QKTUserMessages");
      if (!pNotSent) return QKTReturnAssertionFailed("pNotSent != NULL", __LINE__, __FILE__);
      pNotSent->SetNLSParameters(
          std::vector<CATUnicodeString>{usFileName, Gone.instanceNames, CATIProduct_var(Products[i])->GetPartNumber()});
      QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pNotSent),
                   "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
      m_NewerPdmFileKeys.Append(spIPdmNodeOnCatiaFileNode->GetPdmKey());
    }
    QKT_CHECK_HR(TellDrawingsOfOlderModelRevisions(m_WritablePsnNodesForUpdate, FileNodes, m_NewerPdmFileKeys),
                 "TellDrawingsOfOlderModelRevisions");
  }
  if (m_NewerPdmFileKeys.Size() > 0) {
    m_bDocumentLeftOut = true;
    // From the last entry down, so that the earlier positions stay where they are: FileNodes holds
    // one node per entry until an entry goes. The answer of the look was merged into the graph:
    // the entries are found by their file nodes' keys.
    for (int i = FileNodes.Size(); i >= 1; i--) {
      QKTIPdmNode_var spIPdmNodeOnCatiaFileNode(FileNodes[i]);
      if (!!spIPdmNodeOnCatiaFileNode && m_NewerPdmFileKeys.Locate(spIPdmNodeOnCatiaFileNode->GetPdmKey()) > 0)
        m_WritablePsnNodesForUpdate.RemovePosition(i);
    }
    m_bWritableKeyIndexValid = false;
  }
  // What the PDM already holds of this exchange map is not sent again (found by each entry's own
  // file node: it takes entries out too).
  QKT_CHECK_HR(LeaveOutDocumentsThePdmHolds(), "LeaveOutDocumentsThePdmHolds");
  QKT_RETURN_OK;
}

HRESULT QKTUpdatePdmMgr::SendUpdatesToPdm() {
  QKTDebugUtil debug("QKTUpdatePdmMgr::SendUpdatesToPdm", 0);
  CATUnicodeString usDataModel;
  if (SUCCEEDED(QKTPdmSessionUtil::GetCatiaDocumentDataModel(&usDataModel)) && usDataModel == "JX4") {
    QKT_TRACE("QKTUpdatePdmMgr::SendUpdatesToPdm -> data model JX4");
    CATListValCATBaseUnknown_var MinorObjects;
    for (int i = 1; i <= m_WritablePsnNodesForUpdate.Size(); i++) {
      CATListValCATBaseUnknown_var DesignTableObjs;
      QKT_CHECK_HR(m_WritablePsnNodesForUpdate[i].GetDesignTableInformation(NULL, &DesignTableObjs, NULL, NULL),
                   "m_WritablePsnNodesForUpdate[i].GetDesignTableInformation");
      QKTIPdmNode_var spIPdmNodeOnCatiaFileNode;
      QKT_CHECK_HR(m_WritablePsnNodesForUpdate[i].GetCorrespondingCatiaFilePdmNode(&spIPdmNodeOnCatiaFileNode, NULL),
                   "m_WritablePsnNodesForUpdate[i].GetCorrespondingCatiaFilePdmNode");
      DesignTableObjs.Append(spIPdmNodeOnCatiaFileNode);
      for (int j = 1; j <= DesignTableObjs.Size(); j++) {
        QKTIPdmNode_var spIPdmNode(DesignTableObjs[j]);
        QKT_CHECK_VAR(spIPdmNode);
        unsigned char bHasFile = FALSE;
        QKT_CHECK_HR(QKTInfoUtil::PdmDocumentHasFile(spIPdmNode, &bHasFile), "QKTInfoUtil::PdmDocumentHasFile");
        const CATUnicodeString usNode = QKTTraceUtil::GetNodeString(spIPdmNode, FALSE);
        if (bHasFile) {
          QKT_TRACE("QKTUpdatePdmMgr::SendUpdatesToPdm -> adding <" + usNode + "> to list.");
          MinorObjects.Append(spIPdmNode);
        } else {
          QKT_TRACE("QKTUpdatePdmMgr::SendUpdatesToPdm -> NOT adding <" + usNode + "> to list.");
        }
      }
    }
    CATUnicodeString usVersioning;
    if (FAILED(QKTGlobVarsUtil::GetUpdateParameter("Versioning", &usVersioning, FALSE))) usVersioning = "false";
    QKTPdmSystem System = static_cast<QKTPdmSystem>(0);
    QKTSchemaUtil::GetSystem(&System);  // an unknown system creates no minor objects
    if (System == QKT_PDMSYSTEM_ENOVIA_MATRIX && usVersioning == "true") {
      QKT_TRACE("QKTUpdatePdmMgr::SendUpdatesToPdm -> creating new minor objects");
      QKT_CHECK_HR(QKTUpdateUtil::CreateNewMinorObjects(&MinorObjects), "QKTUpdateUtil::CreateNewMinorObjects");
    } else {
      QKT_TRACE("QKTUpdatePdmMgr::SendUpdatesToPdm -> no new minor objects");
    }
  }

  CATIProgressTask* pITask = NULL;
  if (SUCCEEDED(QueryInterface(IID_CATIProgressTask, reinterpret_cast<void**>(&pITask))) && pITask) {
    CATTaskController Controller;
    HRESULT hr = Controller.Schedule(pITask, TRUE, NULL, TRUE, FALSE, 0.0, CATTaskInterruptByUser);
    pITask->Release();
    if (FAILED(hr)) {
      QKT_TRACE("QKTUpdatePdmMgr::SendUpdatesToPdm -> Task.Schedule !");
      CATError* pError = CATError::CATGetLastError(hr);
      if (pError) {
        QKT_TRACE("QKTUpdatePdmMgr::SendUpdatesToPdm -> Task.Schedule ! -> [" + pError->GetNLSMessage() + "]");
        QKT_RETURN_ERROR(pError);
      }
      QKT_RETURN_FAIL;
    }
  }
  if (FAILED(QKTUserInterfaceUtil::UpdateAllQktWindows(TRUE, FALSE, NULL)))
    QKT_TRACE("QKTUpdatePdmMgr::SendUpdatesToPdm -> QKTUserInterfaceUtil::UpdateAllQktWindows !");
  if (FAILED(QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(NULL)))
    QKT_TRACE("QKTUpdatePdmMgr::SendUpdatesToPdm -> QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty !");
  QKT_RETURN_OK;
}

HRESULT QKTUpdatePdmMgr::CreateNewVersionAtUpdate(CATBoolean bCreateNewVersion) {
  QKTDebugUtil debug("QKTUpdatePdmMgr::CreateNewVersionAtUpdate", 0);
  for (int i = 1; i <= m_WritablePsnNodesForUpdate.Size(); i++) {
    QKTIPdmNode_var spIPdmNodeOnCatiaFileNode;
    QKT_CHECK_HR(m_WritablePsnNodesForUpdate[i].GetCorrespondingCatiaFilePdmNode(&spIPdmNodeOnCatiaFileNode, NULL),
                 "m_WritablePsnNodesForUpdate[i].GetCorrespondingCatiaFilePdmNode");
    QKT_CHECK_HR_TRACE(spIPdmNodeOnCatiaFileNode->SetQktInfoAttr("QktCreateNewVersion",
                                                                 bCreateNewVersion ? "true" : "false"),
                       "spIPdmNodeOnCatiaFileNode->SetQktInfoAttr");
  }
  QKT_RETURN_OK;
}
