// The commands that open the create dialogs, and the register command that starts the update of
// the PDM for the current document.
#include "QKTCreateCmd.h"

#include <new>

#include "CATError.h"
#include "CATFrmWindow.h"
#include "QKTCreateDialog.h"
#include "QKTCtxCreateDialog.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTMessageUtil.h"
#include "QKTPromptUtil.h"
#include "QKTUpdateRun.h"

namespace {
const unsigned char kCreateKeepWindows = 0;
const unsigned char kCreateEmptyInfoList = 1;

// The host activates a command that asked for it once its constructor has returned.
CATBaseUnknown* QKTCreateCmdRequested(QKTCmd* ipCmd) {
  if (ipCmd) ipCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  return ipCmd;
}
}  // namespace

extern "C" CATBaseUnknown* fctCreateQKTCreateCmd(void*) { return QKTCreateCmdRequested(new (std::nothrow) QKTCreateCmd()); }

extern "C" CATBaseUnknown* fctCreateQKTCtxCreateCmd(void* ipArgument) {
  return QKTCreateCmdRequested(new (std::nothrow) QKTCtxCreateCmd(static_cast<QKTExpDlgRelCtxCreateInfo*>(ipArgument)));
}

extern "C" CATBaseUnknown* fctCreateQKTRegisterCmd(void*) {
  return QKTCreateCmdRequested(new (std::nothrow) QKTRegisterCmd());
}

QKTCreateCmd::QKTCreateCmd() : QKTCmd("QKTCreateCmd", kCreateKeepWindows, kCreateEmptyInfoList) {}
QKTCreateCmd::~QKTCreateCmd() {}

HRESULT QKTCreateCmd::Execute() {
  QKTDebugUtil debug("QKTCreateCmd::Execute", 0);
  QKTCreateDialog* pCreateDialog = new (std::nothrow) QKTCreateDialog();
  QKT_ASSERT(pCreateDialog != NULL);
  pCreateDialog->Build();
  pCreateDialog->SetVisibility(CATDlgShow);
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}

QKTCtxCreateCmd::QKTCtxCreateCmd(QKTExpDlgRelCtxCreateInfo* ipArgument)
    : QKTCmd("QKTCtxCreateCmd", kCreateKeepWindows, kCreateEmptyInfoList), m_pArgument(ipArgument) {}

QKTCtxCreateCmd::~QKTCtxCreateCmd() { m_pArgument = nullptr; }

HRESULT QKTCtxCreateCmd::Execute() {
  QKTDebugUtil debug("QKTCtxCreateCmd::Execute", 0);
  // The dialog refuses a missing argument or schema object by throwing: Activate reports it.
  QKTCtxCreateDialog* pCtxCreateWindow = new (std::nothrow) QKTCtxCreateDialog(m_pArgument);
  QKT_ASSERT(pCtxCreateWindow != NULL);
  pCtxCreateWindow->Build();
  pCtxCreateWindow->SetVisibility(CATDlgShow);
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}

QKTRegisterCmd::QKTRegisterCmd() : QKTCmd("QKTRegisterCmd", kCreateKeepWindows, kCreateEmptyInfoList) {}
QKTRegisterCmd::~QKTRegisterCmd() {}

HRESULT QKTRegisterCmd::Execute() {
  QKTDebugUtil debug("QKTRegisterCmd::Execute", 0);
  // The header is offered for a document the PDM does not know; what registers such a document is
  // the update of the PDM (the register form of its class, or the synchronization that creates its
  // items in BOM mode), so the command starts that run for the current window.
  RequestDelayedDestruction();
  CATFrmWindow* pFrmWindow = NULL;
  CATUnicodeString usType;
  if (FAILED(QKTDocUtil::GetCurrentFrmWindowPtr(&pFrmWindow)) || !pFrmWindow ||
      FAILED(QKTFileUtil::GetFileType(pFrmWindow, &usType)) ||
      (usType != "CATPart" && usType != "CATProduct" && usType != "CATDrawing")) {
    CATError::CATCleanLastError();  // no CATIA document current: the user is told so
    CATError* pInformation = QKTMessageUtil::ActivateCatiaNodeInformation();
    QKT_ASSERT(pInformation != NULL);
    const HRESULT hrShown = QKTPromptUtil::PromptQktMessage(pInformation);
    pInformation->Release();
    QKT_CHECK_HR(hrShown, "QKTPromptUtil::PromptQktMessage");
    QKT_RETURN_OK;
  }
  QKT_CHECK_HR(QKTStartUpdateRun(QKT_PDM_UPDATE_TYPE_NORMAL, QKTUpdateRunHandle()), "QKTStartUpdateRun");
  QKT_RETURN_OK;
}
