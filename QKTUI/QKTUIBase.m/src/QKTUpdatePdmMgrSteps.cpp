// The update manager around the update: the registration of a single document and the
// post-update actions of a duplicate.
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "CATDocument.h"
#include "CATError.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATIExternalLink.h"
#include "CATIExternalLinks.h"
#include "QKTChangeGate.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmObjNode.h"
#include "QKTInfoUtil.h"
#include "QKTInformation.h"
#include "QKTLoadManager.h"
#include "QKTMessageUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPromptUtil.h"
#include "QKTSchemaNode.h"
#include "QKTSchemaObject.h"
#include "QKTSchemaUtil.h"
#include "QKTUpdatePdmMgr.h"
#include "QKTUpdateUISeam.h"
#include "QKTUpdateRun.h"
#include "QKTUpdateUtil.h"
#include "QKTUserInterfaceUtil.h"
#include "QKTWarning.h"

HRESULT QKTUpdatePdmMgr::RegisterSingleFile(const CATUnicodeString& usDocumentType) {
  QKTDebugUtil debug("QKTUpdatePdmMgr::RegisterSingleFile", 0);
  if (!(usDocumentType == "CATDrawing" || usDocumentType == "CATPart"))
    return QKTReturnAssertionFailed("(usDocumentType == usCATDRAWING) || (usDocumentType == usCATPART)", __LINE__,
                                    __FILE__);
  const QKTCatiaFileClass FileClass =
      usDocumentType == "CATDrawing" ? QKT_CATIAFILECLASS_CATDRAWING : QKT_CATIAFILECLASS_CATPART;
  CATUnicodeString usPdmClass;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetCatiaFileClassInfo(FileClass, &usPdmClass, NULL, NULL, QKT_BOM_TYPE_NONBOM, NULL),
               "QKTPdmSessionUtil::GetCatiaFileClassInfo");
  QKTSchemaObject* pSchemaObj = NULL;
  QKT_CHECK_HR(QKTSchemaUtil::GetSchemaObjectPtr(usPdmClass, &pSchemaObj), "QKTSchemaUtil::GetSchemaObjectPtr");
  QKT_ASSERT(pSchemaObj != NULL);
  const CATUnicodeString usDisplay = QKTSchemaUtil::GetCurrentSchemaNlsString(pSchemaObj->GetDisplayName());
  QKT_ASSERT(m_pRun != NULL);
  QKT_CHECK_HR(QKTUpdateUISeam::ShowRegisterDialog(usPdmClass, usDisplay, m_pRun->GetHandle()),
               "QKTRegisterClassAttrsDialog::Build");
  QKT_RETURN_OK;
}

namespace {

// Forgets the duplicate: its nodes and the request for post-update actions.
HRESULT PostUpdForgetDuplicate() {
  QKT_CHECK_HR(QKTGlobVarsUtil::SetSourcePdmNodesForDuplicate(NULL_var, NULL_var, FALSE),
               "QKTGlobVarsUtil::SetSourcePdmNodesForDuplicate");
  QKT_CHECK_HR(QKTGlobVarsUtil::SetTargetPartPdmNodeForDuplicate(NULL_var),
               "QKTGlobVarsUtil::SetTargetPartPdmNodeForDuplicate");
  QKT_CHECK_HR(QKTGlobVarsUtil::SetPerformPostUpdateActions(FALSE), "QKTGlobVarsUtil::SetPerformPostUpdateActions");
  return S_OK;
}

// Tells the user that the source of a duplicate-and-delete stays in the PDM: the update of its
// drawing for the duplicate did not complete, and the drawing still belongs to the source.
void TellSourceKeptForDrawing(const CATUnicodeString& iusSource, const CATUnicodeString& iusDrawing,
                              const CATUnicodeString& iusDuplicateDrawing) {
  // A list that the end of the drawing's update showed already (a cancel in the drawing's
  // dialog shows the PDM's answer first) is shown again with it; else it shows when the update
  // ends, as it does for every message of the update.
  QKTUserInterfaceUtil::ListWarningAndShowAgain("QKTUpdatePdmMgr.DuplicateSourceKept_1735",
                                                {iusSource, iusDrawing, iusDuplicateDrawing});
}

// Whether the node is a CATIA drawing's PDM file object.
bool IsDrawingFileNode(const QKTIPdmNode_var& ispIPdmNode) {
  CATUnicodeString usDrawingClass, usClass;
  if (!ispIPdmNode ||
      FAILED(QKTPdmSessionUtil::GetCatiaFileClassInfo(QKT_CATIAFILECLASS_CATDRAWING, &usDrawingClass, NULL, NULL,
                                                      QKT_BOM_TYPE_NONBOM, NULL)) ||
      FAILED(ispIPdmNode->GetClassName(&usClass))) {
    CATError::CATCleanLastError();
    return false;
  }
  return usClass.GetLengthInChar() > 0 && usClass == usDrawingClass;
}

// A drawing's duplicate is the drawing's file name without its extension with this ending.
const char* const kDuplicateDrawingEnding = "-DUPLICATE.CATDrawing";

// The ending a model's duplicate file name has after its source's name ("-DUPLICATE",
// "-DUPLICATE-2" ...), as the duplicate command gave it; "-DUPLICATE" when the names do not show
// one (no file of the duplicate, or a name of another stem).
CATUnicodeString DuplicateEndingOf(const CATUnicodeString& iusSourceFile, const CATUnicodeString& iusTargetFile) {
  CATUnicodeString usSourceStem, usTargetStem;
  if (iusSourceFile == "" || iusTargetFile == "" ||
      FAILED(QKTFileUtil::GetFileNameWithoutExtension(iusSourceFile, &usSourceStem)) ||
      FAILED(QKTFileUtil::GetFileNameWithoutExtension(iusTargetFile, &usTargetStem))) {
    CATError::CATCleanLastError();  // no names to compare: the first ending
    return "-DUPLICATE";
  }
  const int iSource = usSourceStem.GetLengthInChar(), iTarget = usTargetStem.GetLengthInChar();
  if (iTarget <= iSource || usTargetStem.SubString(0, iSource) != usSourceStem) return "-DUPLICATE";
  const CATUnicodeString usEnding = usTargetStem.SubString(iSource, iTarget - iSource);
  return usEnding.SearchSubString("-DUPLICATE") == 0 ? usEnding : CATUnicodeString("-DUPLICATE");
}

// The CATIA file name the PDM gives a file node; empty when it names none.
CATUnicodeString PdmFileNameOf(const QKTIPdmNode_var& ispIPdmNodeOnFile) {
  CATUnicodeString usFileName;
  if (!ispIPdmNodeOnFile || FAILED(QKTInfoUtil::GetCatiaFileNameFromPdm(ispIPdmNodeOnFile, &usFileName))) {
    CATError::CATCleanLastError();  // none named: nothing to point elsewhere
    usFileName = "";
  }
  return usFileName;
}

// The links of a drawing that point at a file of the given name, with the targets they had.
struct PointedLinks {
  std::vector<std::pair<CATIExternalLink_var, CATUnicodeString>> Links;
  // Points every link at the file of the new name in the folder of its target: by the name alone
  // when that folder is the drawing's own (as the drawing names the files beside it), else by
  // the full path. The links are found as the update finds a drawing's documents: by file name.
  HRESULT PointAt(CATDocument* ipDrawing, const CATUnicodeString& iusFrom, const CATUnicodeString& iusTo) {
    return Visit(ipDrawing, iusFrom, &iusTo);
  }
  // Only finds the links that point at a file of the name iusFrom (the targets they have).
  HRESULT Find(CATDocument* ipDrawing, const CATUnicodeString& iusFrom) { return Visit(ipDrawing, iusFrom, NULL); }
  HRESULT Visit(CATDocument* ipDrawing, const CATUnicodeString& iusFrom, const CATUnicodeString* ipusTo) {
    CATIExternalLinks_var spIExternalLinks(ipDrawing);
    if (!spIExternalLinks) QKT_RETURN_OK;  // a document without links shows no file
    CATListValCATBaseUnknown_var All;
    QKT_CHECK_HR(spIExternalLinks->ListLinks(All), "CATIExternalLinks::ListLinks");
    CATUnicodeString usDrawingFolder;
    QKT_CHECK_HR(QKTFileUtil::GetDirPathFromPathString(ipDrawing->StorageName(), &usDrawingFolder),
                 "QKTFileUtil::GetDirPathFromPathString");
    for (int i = 1; i <= All.Size(); ++i) {
      CATIExternalLink_var spILink(All[i]);
      CATUnicodeString usTarget, usName, usFolder;
      if (!spILink || FAILED(spILink->GetTargetPath(usTarget))) continue;  // a link to no file
      QKT_CHECK_HR(QKTFileUtil::GetFileNameFromPathString(usTarget, &usName), "QKTFileUtil::GetFileNameFromPathString");
      if (usName != iusFrom) continue;
      QKT_CHECK_HR(QKTFileUtil::GetDirPathFromPathString(usTarget, &usFolder), "QKTFileUtil::GetDirPathFromPathString");
      const CATUnicodeString usOldTarget = usFolder == usDrawingFolder ? iusFrom : usTarget;
      if (ipusTo != NULL) {
        const CATUnicodeString usNewTarget = usFolder == usDrawingFolder ? *ipusTo : usFolder + "/" + *ipusTo;
        QKT_CHECK_HR(spILink->SetTargetPath(usNewTarget), "CATIExternalLink::SetTargetPath");
      }
      Links.emplace_back(spILink, usOldTarget);
    }
    QKT_RETURN_OK;
  }
  // Points the links back at the files they named before.
  void TakeBack() {
    for (auto& [spILink, usTarget] : Links)
      if (FAILED(spILink->SetTargetPath(usTarget))) QKT_TRACE("PointedLinks::TakeBack -> a link kept its new target");
    Links.clear();
  }
};

// Tells the user of each open drawing of the source (its window named after the source's
// number, not a duplicate's drawing) that it was not duplicated with the model: the update that
// made the duplicate gave no part for a drawing's copy to follow, and the drawing stays the
// source's.
void TellDrawingsNotDuplicated(const QKTIPdmNode_var& ispSource) {
  CATUnicodeString usSource;
  if (!ispSource || FAILED(QKTInfoUtil::GetCatiaPartNumberFromPdm(ispSource, &usSource, FALSE, TRUE)) ||
      usSource.GetLengthInChar() == 0) {
    CATError::CATCleanLastError();  // no number: no window can be told to be the source's
    return;
  }
  CATListPtrCATFrmWindow Windows;
  if (FAILED(QKTUserInterfaceUtil::GetCurrentWindowList(&Windows, "CATDrawing"))) {
    CATError::CATCleanLastError();  // no drawing windows to tell of
    return;
  }
  for (int i = 1; i <= Windows.Size(); i++) {
    CATFrmWindow* pFrmWindow = Windows[i];
    if (pFrmWindow == NULL || pFrmWindow->GetBaseName().SearchSubString(usSource) != 0) continue;
    CATFrmEditor* pFrmEditor = pFrmWindow->GetEditor();
    CATDocument* pDocument = pFrmEditor != NULL ? pFrmEditor->GetDocument() : NULL;
    CATUnicodeString usFileName;
    if (pDocument == NULL || FAILED(QKTFileUtil::GetFileName(pDocument, &usFileName, NULL))) {
      CATError::CATCleanLastError();
      continue;
    }
    if (usFileName.SearchSubString("-DUPLICATE") >= 0) continue;  // a duplicate's own drawing
    QKTWarning* pNotDuplicated =
        new (std::nothrow) QKTWarning("QKTUpdatePdmMgr.DrawingNotDuplicated_2062", "QKTUserMessages");
    if (!pNotDuplicated) return;
    pNotDuplicated->SetNLSParameters(std::vector<CATUnicodeString>{usFileName, usSource});
    QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pNotDuplicated),
                       "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
  }
}

}  // namespace

void QKTUpdatePdmMgr::TellDuplicateSourceKept() {
  QKTDebugUtil debug("QKTUpdatePdmMgr::TellDuplicateSourceKept", 0);
  QKTIPdmNode_var spSourcePart, spSourceFile;
  unsigned char bDelete = FALSE;
  if (FAILED(QKTGlobVarsUtil::GetPdmNodesForDuplicate(&spSourcePart, &spSourceFile, NULL, &bDelete)) ||
      (!spSourcePart && !spSourceFile)) {
    CATError::CATCleanLastError();
    return;
  }
  // Ended without its post-update actions, the duplicate has no copy of the source's drawings.
  TellDrawingsNotDuplicated(!!spSourcePart ? spSourcePart : spSourceFile);
  if (!bDelete) return;
  CATUnicodeString usSource;
  if (FAILED(QKTInfoUtil::GetCatiaPartNumberFromPdm(!!spSourcePart ? spSourcePart : spSourceFile, &usSource, FALSE,
                                                    TRUE)) ||
      usSource.GetLengthInChar() == 0) {
    CATError::CATCleanLastError();
    usSource = (!!spSourcePart ? spSourcePart : spSourceFile)->GetPdmKey();
  }
  QKTWarning* pKept = new (std::nothrow) QKTWarning("QKTUpdatePdmMgr.DuplicateSourceKeptNoNewPart_1737", "QKTUserMessages");
  if (!pKept) return;
  pKept->SetNLSParameters(std::vector<CATUnicodeString>{usSource});
  QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pKept),
                     "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
}

HRESULT QKTUpdatePdmMgr::PerformPostUpdateActions() {
  QKTDebugUtil debug("QKTUpdatePdmMgr::PerformPostUpdateActions", 0);
  QKTIPdmNode_var spSourcePart, spSourceFile, spTargetPart;
  unsigned char bDelete = FALSE;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetPdmNodesForDuplicate(&spSourcePart, &spSourceFile, &spTargetPart, &bDelete),
               "QKTGlobVarsUtil::GetPdmNodesForDuplicate");
  // A drawing's duplicate has the drawing's file object for its source, and no part: with the
  // delete asked for, the source drawing goes now that the duplicate's update has succeeded.
  if (!spSourcePart && bDelete && IsDrawingFileNode(spSourceFile)) {
    const CATUnicodeString usSourceFile = PdmFileNameOf(spSourceFile);
    int gone = 0;
    HRESULT hr = QKTUserInterfaceUtil::RemovePdmNode(&spSourceFile, &gone);
    if (FAILED(hr) || gone == 0) {
      // The PDM did not delete the drawing (another user holds it, say): besides the PDM's reason
      // the user learns that the duplicate is there all the same and the source stays, so that
      // no second duplicate is made for a failure. A failure's error is attached again after.
      CATError* pError = CATError::CATGetLastError(hr);
      CATUnicodeString usStem;
      if (FAILED(QKTFileUtil::GetFileNameWithoutExtension(usSourceFile, &usStem))) usStem = usSourceFile;
      QKTUserInterfaceUtil::ListWarningAndShowAgain("QKTUpdatePdmMgr.DrawingSourceNotDeleted_1900",
                                                    {usSourceFile, usStem + kDuplicateDrawingEnding});
      if (pError) hr = CATError::GetReturn(2, pError, NULL, __FILE__, __LINE__);
    }
    QKT_CHECK_HR(PostUpdForgetDuplicate(), "PostUpdForgetDuplicate");
    QKT_CHECK_HR(hr, "RemovePdmNode");
    QKT_RETURN_OK;
  }
  // Without the duplicate's three nodes there is nothing to do after the update; the duplicate
  // is forgotten all the same, or the next update would act on it. A delete asked for is not
  // carried out then, and the user learns so.
  if (!spSourcePart || !spSourceFile || !spTargetPart) {
    TellDuplicateSourceKept();
    QKT_CHECK_HR(PostUpdForgetDuplicate(), "PostUpdForgetDuplicate");
    QKT_RETURN_OK;
  }
  CATUnicodeString usSourceNumber, usTargetNumber;
  QKT_CHECK_HR(QKTInfoUtil::GetCatiaPartNumberFromPdm(spSourcePart, &usSourceNumber, FALSE, TRUE),
               "QKTInfoUtil::GetCatiaPartNumberFromPdm");
  QKT_CHECK_HR(QKTInfoUtil::GetCatiaPartNumberFromPdm(spTargetPart, &usTargetNumber, FALSE, TRUE),
               "QKTInfoUtil::GetCatiaPartNumberFromPdm");
  // The update of the source's drawing, which the first round started, brings the run here a
  // second time with the drawing in place of the source's file: the duplicate was told and its
  // drawing is done; only the delete is left.
  const bool bDrawingRound = IsDrawingFileNode(spSourceFile);
  if (!bDrawingRound) {
    // The user learns how the duplicate went: the information list shows at the end of the update.
    QKTInformation* pCreated = new QKTInformation("QKTUpdatePdmMgr.DuplicateCreated_1630", "QKTUserMessages");
    pCreated->SetNLSParameters(std::vector<CATUnicodeString>{usSourceNumber, usTargetNumber});
    QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pCreated),
                 "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
  }
  CATListPtrCATFrmWindow Windows;
  if (!bDrawingRound)
    QKT_CHECK_HR(QKTUserInterfaceUtil::GetCurrentWindowList(&Windows, "CATDrawing"), "GetCurrentWindowList");
  const CATUnicodeString usSourceFile = PdmFileNameOf(spSourceFile);
  QKTIPdmNode_var spTargetFile;
  if (Windows.Size() > 0 && FAILED(g_QKTLoadManager.GetPdmFileForPartNumber(usTargetNumber, &spTargetFile))) {
    CATError::CATCleanLastError();  // no file of the duplicate: the drawing's links stay
    spTargetFile = NULL_var;
  }
  const CATUnicodeString usTargetFile = PdmFileNameOf(spTargetFile);
  for (int i = 1; i <= Windows.Size(); i++) {
    CATFrmWindow* pFrmWindow = Windows[i];
    QKT_ASSERT(pFrmWindow != NULL);
    const CATUnicodeString& usBase = pFrmWindow->GetBaseName();
    if (usBase.SearchSubString(usSourceNumber) != 0 ||
        (usTargetNumber != "" && usBase.SearchSubString(usTargetNumber) == 0))
      continue;
    CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
    if (!pLayout) continue;
    CATFrmEditor* pFrmEditor = pFrmWindow->GetEditor();
    QKT_ASSERT(pFrmEditor != NULL);
    CATDocument* pDocument = pFrmEditor->GetDocument();
    QKT_ASSERT(pDocument != NULL);
    CATUnicodeString usFileName, usNameWithoutExtension;
    QKT_CHECK_HR(QKTFileUtil::GetFileName(pDocument, &usFileName, NULL), "QKTFileUtil::GetFileName");
    QKT_CHECK_HR(QKTFileUtil::GetFileNameWithoutExtension(usFileName, &usNameWithoutExtension),
                 "QKTFileUtil::GetFileNameWithoutExtension");
    // A drawing whose links name no file of the source's name shows another model (an earlier
    // duplicate's drawing, whose window also bears the source's number): it is not the source's.
    if (usSourceFile != "") {
      PointedLinks Probe;
      QKT_CHECK_HR(Probe.Find(pDocument, usSourceFile), "PointedLinks::Find");
      if (Probe.Links.empty()) {
        QKT_TRACE("QKTUpdatePdmMgr::PerformPostUpdateActions -> CATDrawing '" + usFileName + "' shows no '" +
                  usSourceFile + "'");
        continue;
      }
    }
    // A drawing that the PDM does not hold is no drawing of the source's there: it is left as it
    // is, and does not stop the delete.
    CATUnicodeString usInfo;
    QKT_CHECK_HR(QKTInfoUtil::GetPdmFileObjInfo(usFileName, &usInfo), "QKTInfoUtil::GetPdmFileObjInfo");
    QKTIPdmNode_var spDrawingNode;
    if (FAILED(g_QKTLoadManager.GetPdmFileForPdmObjName(usInfo, &spDrawingNode, FALSE)) || !spDrawingNode) {
      QKT_TRACE("QKTUpdatePdmMgr::PerformPostUpdateActions -> no PDM object for CATDrawing '" + usInfo + "'");
      CATError::CATCleanLastError();
      continue;
    }
    // The source's drawing becomes the duplicate's, in an update run of its own. The source is
    // deleted (when the user asked for it) after that update only: the drawing belongs to the
    // source until then. Every other end of it keeps the source, and the user is told so.
    // The duplicate's drawing shows the duplicate: its links to the source's file name the
    // duplicate's file, which the duplicate's update sent under its own name.
    // The drawing's copy takes its model's ending ("-DUPLICATE", "-DUPLICATE-2" ...), so that a
    // second duplicate's drawing does not ask for the name the first one's holds.
    const CATUnicodeString usDuplicateDrawing =
        usNameWithoutExtension + DuplicateEndingOf(usSourceFile, usTargetFile) + ".CATDrawing";
    pLayout->SetCurrentWindow(pFrmWindow);
    const CATBoolean bWasDirty = pDocument->IsDirty();
    const CATLONG64 SourceTime = QKTUpdateUtil::FileModificationTime(pDocument->StorageName());
    auto spPointed = std::make_shared<PointedLinks>();
    PointedLinks& Pointed = *spPointed;
    HRESULT hr = S_OK;
    const char* pCall = "PointedLinks::PointAt";
    if (usSourceFile != "" && usTargetFile != "" && usSourceFile != usTargetFile)
      hr = Pointed.PointAt(pDocument, usSourceFile, usTargetFile);
    else
      QKT_TRACE("QKTUpdatePdmMgr::PerformPostUpdateActions -> no file of the duplicate for the drawing's links ('" +
                usSourceFile + "' / '" + usTargetFile + "')");
    if (SUCCEEDED(hr)) {
      pCall = "QKTDocUtil::SaveCatDocInExMapAsNewFile";
      hr = QKTDocUtil::SaveCatDocInExMapAsNewFile(pDocument, usDuplicateDrawing);
    }
    if (FAILED(hr)) {
      // Not saved: the source's drawing stays as it was, its links name the source's file again.
      Pointed.TakeBack();
      pDocument->SetDirty(bWasDirty);
    }
    if (SUCCEEDED(hr)) {
      pCall = "QKTGlobVarsUtil::SetSourcePdmNodesForDuplicate";
      hr = QKTGlobVarsUtil::SetPerformPostUpdateActions(FALSE);
      if (SUCCEEDED(hr)) hr = QKTGlobVarsUtil::SetSourcePdmNodesForDuplicate(spSourcePart, spDrawingNode, bDelete);
    }
    if (FAILED(hr)) {
      CATError* pError = CATError::CATGetLastError(hr);
      if (bDelete) TellSourceKeptForDrawing(usSourceNumber, usFileName, usDuplicateDrawing);
      QKT_CHECK_HR_TRACE(PostUpdForgetDuplicate(), "PostUpdForgetDuplicate");
      if (pError) hr = CATError::GetReturn(2, pError, NULL, __FILE__, __LINE__);
      return QKTReturnFailedCall(hr, pCall, __LINE__, __FILE__);
    }
    QKTUpdateRunHandle spRun = QKTUpdateRun::Create();
    QKT_ASSERT(spRun != nullptr);
    // An update of the drawing that does not complete leaves the window on the source's drawing,
    // whose links name the source's files again: the PDM holds no drawing of the duplicate.
    const CATUnicodeString usCopyPath = pDocument->StorageName();
    spRun->AddTakeBack([spPointed, usCopyPath, usFileName, SourceTime, bDelete, usSourceNumber, usDuplicateDrawing]() {
      QKTUpdateUtil::TakeBackDuplicatedDrawing(usCopyPath, usFileName, SourceTime,
                                               [spPointed](CATDocument*) { spPointed->TakeBack(); });
      if (bDelete) TellSourceKeptForDrawing(usSourceNumber, usFileName, usDuplicateDrawing);
    });
    hr = QKTStartUpdateRun(QKT_PDM_UPDATE_TYPE_ADVANCED, spRun, NULL_var, FALSE, TRUE);
    if (FAILED(hr)) {
      // The take-backs run code of their own: the failure's error is attached again after them.
      CATError* pError = CATError::CATGetLastError(hr);
      if (!spRun->IsEnded()) spRun->EndFailed();
      if (pError) hr = CATError::GetReturn(2, pError, NULL, __FILE__, __LINE__);
      return QKTReturnFailedCall(hr, "QKTStartUpdateRun", __LINE__, __FILE__);
    }
    QKT_RETURN_OK;
  }
  if (bDelete) {
    unsigned char bIsUsed = FALSE;
    QKT_CHECK_HR(CheckIfNodeIsUsedInStructure(spSourcePart, &bIsUsed), "CheckIfNodeIsUsedInOpenedStructure");
    if (bIsUsed) {
      // The structure the session loaded uses the source, but another user may have revised or
      // deleted it since: the change gate reads what the PDM holds of it first, and when it
      // changed, the user reads that (the information list) instead of a use that may be gone.
      // Only when it is as loaded is the use the reason it stays. Nothing is sent either way.
      CATListValCATBaseUnknown_var Source;
      Source.Append(CATBaseUnknown_var(spSourcePart));
      bool bAsLoaded = false;
      QKT_CHECK_HR(QKTChangeGate::Read(QKTChangeGate::Delete, Source, &bAsLoaded), "QKTChangeGate::Read");
      // The box waits for the user with the gate closed: it sends nothing.
      if (bAsLoaded) {
        CATError* pMessage = QKTMessageUtil::CouldNotDeleteUsedNodeInformation(QKTIPdmObjNode_var(spSourcePart));
        if (pMessage) {
          QKTPromptUtil::PromptQktMessage(pMessage);  // a box the user only acknowledges
          pMessage->Release();
        }
      }
    } else {
      QKT_CHECK_HR(QKTUserInterfaceUtil::RemovePdmNode(&spSourcePart), "RemovePdmNode");
    }
  }
  QKT_CHECK_HR(PostUpdForgetDuplicate(), "PostUpdForgetDuplicate");
  QKT_RETURN_OK;
}
