// The update manager around the update: the registration of a single document and the
// post-update actions of a duplicate.
#include "CATDocument.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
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
#include "QKTUserInterfaceUtil.h"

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

}  // namespace

HRESULT QKTUpdatePdmMgr::PerformPostUpdateActions() {
  QKTDebugUtil debug("QKTUpdatePdmMgr::PerformPostUpdateActions", 0);
  QKTIPdmNode_var spSourcePart, spSourceFile, spTargetPart;
  unsigned char bDelete = FALSE;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetPdmNodesForDuplicate(&spSourcePart, &spSourceFile, &spTargetPart, &bDelete),
               "QKTGlobVarsUtil::GetPdmNodesForDuplicate");
  // Without the duplicate's three nodes there is nothing to do after the update; the duplicate
  // is forgotten all the same, or the next update would act on it.
  if (!spSourcePart || !spSourceFile || !spTargetPart) {
    QKT_CHECK_HR(PostUpdForgetDuplicate(), "PostUpdForgetDuplicate");
    QKT_RETURN_OK;
  }
  CATUnicodeString usSourceNumber, usTargetNumber;
  QKT_CHECK_HR(QKTInfoUtil::GetCatiaPartNumberFromPdm(spSourcePart, &usSourceNumber, FALSE, TRUE),
               "QKTInfoUtil::GetCatiaPartNumberFromPdm");
  QKT_CHECK_HR(QKTInfoUtil::GetCatiaPartNumberFromPdm(spTargetPart, &usTargetNumber, FALSE, TRUE),
               "QKTInfoUtil::GetCatiaPartNumberFromPdm");
  // The user learns how the duplicate went: the information list shows at the end of the update.
  QKTInformation* pCreated = new QKTInformation("QKTUpdatePdmMgr.DuplicateCreated_1630", "QKTUserMessages");
  pCreated->SetNLSParameters(std::vector<CATUnicodeString>{usSourceNumber, usTargetNumber});
  QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pCreated),
               "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
  CATListPtrCATFrmWindow Windows;
  QKT_CHECK_HR(QKTUserInterfaceUtil::GetCurrentWindowList(&Windows, "CATDrawing"), "GetCurrentWindowList");
  bool bSourceDrawingFound = false;
  for (int i = 1; i <= Windows.Size(); i++) {
    CATFrmWindow* pFrmWindow = Windows[i];
    QKT_ASSERT(pFrmWindow != NULL);
    const CATUnicodeString& usBase = pFrmWindow->GetBaseName();
    if (usBase.SearchSubString(usSourceNumber) != 0 ||
        (usTargetNumber != "" && usBase.SearchSubString(usTargetNumber) == 0))
      continue;
    bSourceDrawingFound = true;
    CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
    if (!pLayout) continue;
    pLayout->SetCurrentWindow(pFrmWindow);
    CATFrmEditor* pFrmEditor = pFrmWindow->GetEditor();
    QKT_ASSERT(pFrmEditor != NULL);
    CATDocument* pDocument = pFrmEditor->GetDocument();
    QKT_ASSERT(pDocument != NULL);
    CATUnicodeString usFileName, usNameWithoutExtension;
    QKT_CHECK_HR(QKTFileUtil::GetFileName(pDocument, &usFileName, NULL), "QKTFileUtil::GetFileName");
    QKT_CHECK_HR(QKTFileUtil::GetFileNameWithoutExtension(usFileName, &usNameWithoutExtension),
                 "QKTFileUtil::GetFileNameWithoutExtension");
    QKT_CHECK_HR(QKTDocUtil::SaveCatDocInExMapAs(pDocument, usNameWithoutExtension + "-DUPLICATE.CATDrawing", "", "",
                                                 NULL, FALSE),
                 "QKTDocUtil::SaveCatDocInExMapAs");
    QKT_CHECK_HR(QKTGlobVarsUtil::SetPerformPostUpdateActions(FALSE), "QKTGlobVarsUtil::SetPerformPostUpdateActions");
    CATUnicodeString usInfo;
    QKT_CHECK_HR(QKTInfoUtil::GetPdmFileObjInfo(usFileName, &usInfo), "QKTInfoUtil::GetPdmFileObjInfo");
    QKTIPdmNode_var spDrawingNode;
    if (FAILED(g_QKTLoadManager.GetPdmFileForPdmObjName(usInfo, &spDrawingNode, FALSE)) || !spDrawingNode) {
      QKT_TRACE("QKTUpdatePdmMgr::PerformPostUpdateActions -> no PDM object for CATDrawing '" + usInfo + "'");
      continue;
    }
    QKT_CHECK_HR(QKTGlobVarsUtil::SetSourcePdmNodesForDuplicate(spSourcePart, spDrawingNode, bDelete),
                 "QKTGlobVarsUtil::SetSourcePdmNodesForDuplicate");
    // The drawing's update is a run of its own.
    QKT_CHECK_HR(QKTUpdateRun::Start(NULL, NULL_var, FALSE, TRUE), "pUpdatePdmMgr->Execute");
    QKT_RETURN_OK;
  }
  if (bSourceDrawingFound) QKT_RETURN_OK;
  if (bDelete) {
    unsigned char bIsUsed = FALSE;
    QKT_CHECK_HR(CheckIfNodeIsUsedInStructure(spSourcePart, &bIsUsed), "CheckIfNodeIsUsedInOpenedStructure");
    if (bIsUsed) {
      CATError* pMessage = QKTMessageUtil::CouldNotDeleteUsedNodeInformation(QKTIPdmObjNode_var(spSourcePart));
      if (pMessage) {
        QKTPromptUtil::PromptQktMessage(pMessage);  // a box the user only acknowledges
        pMessage->Release();
      }
    } else {
      QKT_CHECK_HR(QKTUserInterfaceUtil::RemovePdmNode(&spSourcePart), "RemovePdmNode");
    }
  }
  QKT_CHECK_HR(PostUpdForgetDuplicate(), "PostUpdForgetDuplicate");
  QKT_RETURN_OK;
}
