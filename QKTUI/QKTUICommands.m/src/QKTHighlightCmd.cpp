// Highlight between PDM windows and CATIA windows, in the direction the selection gives.
#include "QKTHighlightCmd.h"

#include <new>

#include "CATFrmWindow.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTILinkToPsn.h"
#include "QKTILinkToQkt.h"
#include "QKTIRepNode.h"
#include "QKTMessageUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPromptUtil.h"
#include "QKTRepTreeUtil.h"
#include "QKTUserInterfaceUtil.h"

extern "C" CATBaseUnknown* fctCreateQKTHighlightCmd(void*) {
  QKTHighlightCmd* pCmd = new (std::nothrow) QKTHighlightCmd();
  if (pCmd) pCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  return pCmd;
}

namespace {
const unsigned char kHighlightRemoveInvalidWindows = 0;
const unsigned char kHighlightEmptyInfoList = 1;

// An information shown at once in its box; it is no failure of the command.
void ShowHighlightInformation(CATError* pMessage) {
  if (!pMessage) return;
  // The box is the whole report; its answer changes nothing.
  (void)QKTPromptUtil::PromptQktMessage(pMessage);
  pMessage->Release();
}

// What the highlight found: the target window of the last call that named one, and whether
// some call succeeded or failed.
struct HighlightOutcome {
  CATFrmWindow* pWindow = NULL;
  bool bSucceeded = false;
  bool bFailed = false;
  void Count(HRESULT hr, CATFrmWindow* pCallWindow) {
    if (pCallWindow) pWindow = pCallWindow;
    if (SUCCEEDED(hr)) {
      bSucceeded = true;
    } else {
      bFailed = true;
      CATError::CATCleanLastError();
    }
  }
  // The information on a window without corresponding nodes, or on no window at all.
  void Report(CATError* (*iNoWindow)()) const {
    if (pWindow) {
      if (!bSucceeded && bFailed)
        ShowHighlightInformation(QKTMessageUtil::DidNotFindCorrespondingNodesInWindow(pWindow->GetBaseName()));
    } else {
      ShowHighlightInformation(iNoWindow());
    }
  }
};
}  // namespace

QKTHighlightCmd::QKTHighlightCmd() : QKTCmd("QKTHighlightCmd", kHighlightRemoveInvalidWindows, kHighlightEmptyInfoList) {}

QKTHighlightCmd::~QKTHighlightCmd() {}

HRESULT QKTHighlightCmd::Execute() {
  QKTDebugUtil debug("QKTHighlightCmd::Execute", 0);
  CATListValCATBaseUnknown_var SelectedRepNodes;
  QKT_CHECK_HR(QKTUserInterfaceUtil::GetSelectedRepNodes(&SelectedRepNodes, 0),
               "QKTUserInterfaceUtil::GetSelectedRepNodes");
  HighlightOutcome outcome;
  if (SelectedRepNodes.Size() > 0) {
    // PDM window to CATIA window.
    CATListValCATUnicodeString RootFileNames;
    for (int i = 1; i <= SelectedRepNodes.Size(); ++i) {
      QKTIRepNode_var spIRepNode(SelectedRepNodes[i]);
      QKT_CHECK_VAR(spIRepNode);
      unsigned char bIsRoot = 0;
      QKT_CHECK_HR(spIRepNode->IsRepRootNode(&bIsRoot), "QKTIRepNode::IsRepRootNode");
      if (bIsRoot) {
        unsigned char bIsFile = 0;
        CATUnicodeString usFileName;
        QKT_CHECK_HR(QKTRepTreeUtil::RepresentsCatiaFileNode(spIRepNode, &bIsFile, &usFileName),
                     "QKTRepTreeUtil::RepresentsCatiaFileNode");
        if (bIsFile) RootFileNames.Append(usFileName);
      }
      QKTILinkToPsn_var spILinkToPsn(spIRepNode);
      QKT_CHECK_VAR(spILinkToPsn);
      const unsigned char bFirst = i == 1 ? 1 : 0;
      CATFrmWindow* pCallWindow = NULL;
      // The call first: only then does the window it names exist to be counted.
      const HRESULT hr = spILinkToPsn->HighlightPsnNodes(bFirst, bFirst, &pCallWindow);
      outcome.Count(hr, pCallWindow);
    }
    if (QKTPdmSessionUtil::UseBomPartStructure() && RootFileNames.Size() > 0)
      ShowHighlightInformation(QKTMessageUtil::HighlightOnlyForProductStructures(RootFileNames));
    outcome.Report(&QKTMessageUtil::DidNotFindCorrespondingPsnWindowForHighlight);
    RequestDelayedDestruction();
    QKT_RETURN_OK;
  }
  // CATIA window to PDM window.
  CATListValCATBaseUnknown_var SelectedPsnNodes;
  QKT_CHECK_HR(QKTUserInterfaceUtil::GetSelectedPsnNodes(&SelectedPsnNodes), "QKTUserInterfaceUtil::GetSelectedPsnNodes");
  if (SelectedPsnNodes.Size() == 0) {
    RequestDelayedDestruction();
    QKT_RETURN_OK;
  }
  const unsigned char bBom = QKTPdmSessionUtil::UseBomPartStructure();
  for (int i = 1; i <= SelectedPsnNodes.Size(); ++i) {
    QKTILinkToQkt_var spILinkToQkt(SelectedPsnNodes[i]);
    QKT_CHECK_VAR(spILinkToQkt);
    const unsigned char bFirst = i == 1 ? 1 : 0;
    CATFrmWindow* pCallWindow = NULL;
    if (bBom) {
      const HRESULT hr = spILinkToQkt->HighlightProdStrucNode(bFirst, bFirst, &pCallWindow);
      outcome.Count(hr, pCallWindow);
      // The product's file node joins the highlight; a product without one is highlighted all the same.
      if (FAILED(spILinkToQkt->HighlightCatiaFileNode(0, 0, NULL))) {
        QKT_TRACE("QKTHighlightCmd::Execute -> spILinkToQkt->HighlightCatiaFileNode !");
        CATError::CATCleanLastError();
      }
    } else {
      const HRESULT hr = spILinkToQkt->HighlightCatiaFileNode(bFirst, bFirst, &pCallWindow);
      outcome.Count(hr, pCallWindow);
    }
  }
  outcome.Report(&QKTMessageUtil::DidNotFindCorrespondingQktWindowForHighlight);
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}
