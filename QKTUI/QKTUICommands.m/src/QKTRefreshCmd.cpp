// The refresh of the PDM window in front.
#include "QKTRefreshCmd.h"

#include <new>

#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTIQktFrmWindow.h"
#include "QKTIRepNodeCont.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPromptUtil.h"
#include "QKTRepTreeUtil.h"

CATImplementClass(QKTRefreshCmd, Implementation, CATCommand, CATNull)

namespace {
const unsigned char kRefreshKeepWindows = 0;
const unsigned char kRefreshEmptyInfoList = 1;
}  // namespace

extern "C" CATBaseUnknown* fctCreateQKTRefreshCmd(void*) {
  QKTRefreshCmd* pCmd = new (std::nothrow) QKTRefreshCmd();
  if (pCmd) pCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  return pCmd;
}

QKTRefreshCmd::QKTRefreshCmd() : QKTCmd("QKTRefreshCmd", kRefreshKeepWindows, kRefreshEmptyInfoList) {}

QKTRefreshCmd::~QKTRefreshCmd() {}

HRESULT QKTRefreshCmd::PerformTask(CATIProgressTaskUI* pIProgressTaskUI, void*) {
  QKTDebugUtil debug("QKTRefreshCmd::PerformTask", 0);
  QKT_ASSERT(pIProgressTaskUI != NULL);
  QKT_RETURN_OK;
}

HRESULT QKTRefreshCmd::GetCatalogName(CATString* oCatalogName) {
  if (!oCatalogName) QKT_RETURN_FAIL;
  *oCatalogName = "QKTRefreshCmd";
  return S_OK;
}

HRESULT QKTRefreshCmd::GetIcon(CATString* oIconName) {
  if (!oIconName) QKT_RETURN_FAIL;
  *oIconName = "QKT_Tlb_Refresh";
  return S_OK;
}

HRESULT QKTRefreshCmd::Execute() {
  QKTDebugUtil debug("QKTRefreshCmd::Execute", 0);
  CATFrmLayout* pFrmLayout = CATFrmLayout::GetCurrentLayout();
  if (!pFrmLayout) {
    QKT_TRACE("QKTRefreshCmd::Execute: pFrmLayout not found!");
    QKT_RETURN_OK;
  }
  CATFrmWindow* pFrmWindow = pFrmLayout->GetCurrentWindow();
  if (!pFrmWindow) {
    QKT_TRACE("QKTRefreshCmd::Execute: pFrmWindow not found!");
    QKT_RETURN_OK;
  }
  QKTIQktFrmWindow_var spIQktFrmWindow(pFrmWindow);
  QKT_CHECK_VAR(spIQktFrmWindow);
  QKTIRepNodeCont_var spIRepNodeCont;
  QKT_CHECK_HR(spIQktFrmWindow->GetRepNodeContainer(&spIRepNodeCont), "spIQktFrmWindow->GetRepNodeContainer");
  QKT_CHECK_VAR(spIRepNodeCont);
  CATListValCATBaseUnknown_var RepNodes;
  QKT_CHECK_HR(spIRepNodeCont->GetAllRepNodes(&RepNodes), "spIRepNodeCont->GetAllRepNodes");
  CATListValCATBaseUnknown_var PdmNodes;
  QKT_CHECK_HR(QKTRepTreeUtil::FilterForUniquePdmNodes(RepNodes, &PdmNodes, NULL, 0), "QKTRepTreeUtil::FilterForUniquePdmNodes");
  QKT_CHECK_HR(QKTPdmGraphUtil::UpdatePdmFileData(&PdmNodes, CATListValCATUnicodeString(), CATListValCATBaseUnknown_var(),
                                                  CATListValCATUnicodeString(), 0, 0, 0, NULL, "", NULL),
               "QKTPdmGraphUtil::UpdatePdmFileData");
  QKT_CHECK_HR(spIQktFrmWindow->Update(1, 0, ""), "spIQktFrmWindow->Update");
  const QKTPromptResult Answer = QKTPromptUtil::PromptMessage("RefreshedPdmWindow", QKT_PROMPT_STYLE_OK, "", "");
  if (Answer != QKT_PROMPT_RESULT_OK) QKT_TRACE("QKTRefreshCmd::Execute -> the refresh message was not answered with OK");
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}
