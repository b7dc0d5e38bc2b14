// New PDM windows: an empty one, or one rooted at the selected rep nodes.
#include "QKTPdmWindowCmds.h"

#include <new>

#include "CATIEditor.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTIQktFrmWindow.h"
#include "QKTIRepNodeCont.h"
#include "QKTNodeRelationInfo.h"
#include "QKTRepTreeUtil.h"
#include "QKTUserInterfaceUtil.h"

// Provides two commands that open a PDM window, each created by an exported factory function. Both
// do their work in Execute through QKTDocUtil::CreateNewQktDocument: one leaves the new window
// empty, the other fills it with a copy of the selected rep nodes and then updates it. After the
// work each command asks for its own delayed destruction.
extern "C" CATBaseUnknown* fctCreateQKTNewWindowCmd(void*) {
  QKTNewWindowCmd* pCmd = new (std::nothrow) QKTNewWindowCmd();
  if (pCmd) pCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  return pCmd;
}

extern "C" CATBaseUnknown* fctCreateQKTOpenInNewWndCmd(void*) {
  // The nothrow form gives null when memory runs out, hence the test before the request; the
  // caller then receives null instead of an exception.
  QKTOpenInNewWndCmd* pCmd = new (std::nothrow) QKTOpenInNewWndCmd();
  if (pCmd) pCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  return pCmd;
}

namespace {
const unsigned char kWindowCmdRemoveInvalidWindows = 0;
const unsigned char kWindowCmdEmptyInfoList = 1;
}  // namespace

QKTNewWindowCmd::QKTNewWindowCmd() : QKTCmd("QKTNewWindowCmd", kWindowCmdRemoveInvalidWindows, kWindowCmdEmptyInfoList) {}

QKTNewWindowCmd::~QKTNewWindowCmd() {}

HRESULT QKTNewWindowCmd::Execute() {
  QKTDebugUtil debug("QKTNewWindowCmd::Execute", 0);
  // No window is asked for, because nothing is put into it.
  QKT_CHECK_HR(QKTDocUtil::CreateNewQktDocument(NULL, NULL), "QKTDocUtil::CreateNewQktDocument");
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}

QKTOpenInNewWndCmd::QKTOpenInNewWndCmd()
    : QKTCmd("QKTOpenInNewWndCmd", kWindowCmdRemoveInvalidWindows, kWindowCmdEmptyInfoList) {}

QKTOpenInNewWndCmd::~QKTOpenInNewWndCmd() {}

HRESULT QKTOpenInNewWndCmd::Execute() {
  QKTDebugUtil debug("QKTOpenInNewWndCmd::Execute", 0);
  // The selection is read before the new window becomes the current one.
  CATListValCATBaseUnknown_var SelectedRepNodes;
  QKT_CHECK_HR(QKTUserInterfaceUtil::GetSelectedRepNodes(&SelectedRepNodes, 1),
               "QKTUserInterfaceUtil::GetSelectedRepNodes");
  QKTIQktFrmWindow_var spIQktFrmWindow;
  QKT_CHECK_HR(QKTDocUtil::CreateNewQktDocument(&spIQktFrmWindow, NULL), "QKTDocUtil::CreateNewQktDocument");
  // Guards against a call that succeeded but delivered no window, before the handler is
  // dereferenced.
  QKT_CHECK_VAR(spIQktFrmWindow);
  QKTIRepNodeCont_var spIRepNodeCont;
  QKT_CHECK_HR(spIQktFrmWindow->GetRepNodeContainer(&spIRepNodeCont), "QKTIQktFrmWindow::GetRepNodeContainer");
  // The copy is given an empty relation list, so only the selected rep nodes determine what is
  // passed on.
  const CATListValQKTNodeRelationInfo NoRelations;
  QKT_CHECK_HR(QKTRepTreeUtil::CopyRepTreeInfoToRepNodeCont(SelectedRepNodes, &spIRepNodeCont, NoRelations),
               "QKTRepTreeUtil::CopyRepTreeInfoToRepNodeCont");
  // Comes after the copy, so that the update works on the filled container.
  QKT_CHECK_HR(spIQktFrmWindow->Update(1, 0, ""), "QKTIQktFrmWindow::Update");
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}
