// The execute command: the server function "Execute" on one PDM object, its returned objects
// merged into the PDM graph and listed in a results-only query window.
#include <new>

#include "CATDlgUtility.h"
#include "CATIDOMDocument.h"
#include "QKTActionCmds.h"
#include "QKTChangeGate.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTDialogObjContainer.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTICommunicationServices.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTMessageUtil.h"
#include "QKTNodeRelationInfo.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTQueryExpandDialog.h"
#include "QKTSchemaUtil.h"
#include "QKTUserInterfaceUtil.h"

extern "C" CATBaseUnknown* fctCreateQKTExecuteCmd(void* ipArgument) {
  // The query dialog passes its result row's rep node; a command header nothing.
  QKTIRepNode_var spRepNode(static_cast<QKTIRepNode*>(ipArgument));
  return new (std::nothrow) QKTExecuteCmd(CATBaseUnknown_var(spRepNode));
}

QKTExecuteCmd::QKTExecuteCmd(const CATBaseUnknown_var& ispRepNode, const char* iCommandName)
    : QKTActionCmd(iCommandName, nullptr) {
  QKTIRepNode_var spIRepNode(ispRepNode);
  if (!spIRepNode) return;
  // A rep node without a PDM node leaves the target to the selection.
  QKTIPdmNode_var spIPdmNode;
  if (SUCCEEDED(spIRepNode->GetPdmNode(&spIPdmNode, 1, NULL)) && !!spIPdmNode) m_TargetNodes.Append(spIPdmNode);
  CATError::CATCleanLastError();
}

QKTExecuteCmd::~QKTExecuteCmd() {}

HRESULT QKTExecuteCmd::Execute() {
  QKTDebugUtil debug("QKTExecuteCmd::Execute", 0);
  if (m_TargetNodes.Size() == 0) QKT_CHECK_HR(GetSelectedPdmObjNodes(&m_TargetNodes), "GetSelectedPdmObjNodes");
  if (m_TargetNodes.Size() != 1) {
    QKT_CHECK_HR(ShowMessage(QKTMessageUtil::NoMultiSelectInformation()), "ShowMessage");
    return EndCommand();
  }
  QKTICommunicationServices_var spICommunicationServices;
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&spICommunicationServices), "QKTCommUtil::GetCommComponent");
  QKT_CHECK_VAR(spICommunicationServices);
  QKTINodeAttributes_var spINodeAttributes(m_TargetNodes[1]);
  QKT_CHECK_VAR(spINodeAttributes);
  CATIDOMDocument_var spResponse;
  // Through the change gate: the site's action runs on the item only as the session loaded it
  // (its revision current, not deleted, its state and lock unchanged); otherwise nothing is sent
  // and the information list says why.
  bool bSent = false;
  QKT_CHECK_HR(QKTChangeGate::Send(
                   QKTChangeGate::Execute, m_TargetNodes,
                   [&]() { return spICommunicationServices->Execute(spINodeAttributes, QKTDialogObjContainer(), &spResponse); },
                   &bSent),
               "m_spICommunicationServices->Execute");
  if (!bSent) return EndCommand();
  CATListValCATBaseUnknown_var MergedObjNodes;
  QKT_CHECK_HR(QKTPdmGraphUtil::UpdatePdmGraph(spResponse, &MergedObjNodes, NULL), "QKTPdmGraphUtil::UpdatePdmGraph");

  // The result tree is built while the returned objects are the graph's current action: the
  // refresh of the PDM windows moves the action on, after which a new container would not take
  // them as its roots.
  QKTIRepNodeCont_var spIRepNodeCont;
  QKT_CHECK_HR(QKTDocUtil::CreateRepNodeContainer(&spIRepNodeCont), "QKTDocUtil::CreateRepNodeContainer");
  QKT_CHECK_VAR(spIRepNodeCont);
  // Until the results window owns it, a failure takes the container out of the PDM graph again.
  struct ContainerGuard {
    QKTIRepNodeCont_var spCont;
    ~ContainerGuard() {
      if (!spCont) return;
      QKT_CHECK_HR_TRACE(QKTActionCmd::ReleaseRepNodeContainer(spCont),
                         "QKTActionCmd::ReleaseRepNodeContainer");
    }
  } Guard{spIRepNodeCont};
  CATListValCATBaseUnknown_var NewRelationRepNodes, NewObjectRepNodes;
  QKT_CHECK_HR(spIRepNodeCont->UpdateAllRepTrees(1, 0, QKTNodeRelationInfo(), &NewRelationRepNodes, &NewObjectRepNodes, 1),
               "spIRepNodeCont->UpdateAllRepTrees");

  QKT_CHECK_HR(QKTUserInterfaceUtil::UpdateAllQktWindows(1, 0, ""), "QKTUserInterfaceUtil::UpdateAllQktWindows");

  // The result class decides the columns; without the session's attribute naming it the window
  // still opens, with the object column only.
  CATUnicodeString usResultClassAttr, usResultClass;
  if (SUCCEEDED(QKTPdmSessionUtil::GetPdmSessionStringAttribute("ExecuteResultClassAttribute", &usResultClassAttr, 0)) &&
      usResultClassAttr != "") {
    // A target without that attribute leaves the class empty.
    (void)spINodeAttributes->GetStringAttributeValue(usResultClassAttr, &usResultClass, 0, 1);
  } else {
    QKT_TRACE("QKTExecuteCmd::Execute -> no session attribute ExecuteResultClassAttribute: object column only");
  }
  CATError::CATCleanLastError();

  for (int i = 1; i <= MergedObjNodes.Size(); i++) {
    QKTIPdmNode_var spIPdmNode(MergedObjNodes[i]);
    QKT_CHECK_VAR(spIPdmNode);
    QKT_CHECK_HR(spIPdmNode->RedrawRepNodes(0), "spIPdmNode->RedrawRepNodes");
  }

  // The title: the target's class display name and the display text of its first rep node.
  QKTIPdmNode_var spIPdmNodeOnTarget(m_TargetNodes[1]);
  CATUnicodeString usTitle;
  if (FAILED(QKTSchemaUtil::GetNlsClassName(spIPdmNodeOnTarget, &usTitle)) || usTitle == "") {
    // No display name: the class name itself.
    if (!!spIPdmNodeOnTarget) (void)spIPdmNodeOnTarget->GetClassName(&usTitle);
  }
  CATListValCATBaseUnknown_var TargetRepNodes;
  if (!!spIPdmNodeOnTarget && SUCCEEDED(spIPdmNodeOnTarget->GetRepNodes(&TargetRepNodes, QKTIRepNodeCont_var())) &&
      TargetRepNodes.Size() > 0) {
    QKTIRepNode_var spIRepNode(TargetRepNodes[1]);
    CATUnicodeString usDisplay;
    if (!!spIRepNode && SUCCEEDED(spIRepNode->GetDisplayString(&usDisplay))) usTitle += "  -  " + usDisplay;
  }
  CATError::CATCleanLastError();

  QKTQueryExpandDialog* pResultWindow = new (std::nothrow) QKTQueryExpandDialog();
  QKT_ASSERT(pResultWindow != NULL);
  // The window-less container lives and leaves the PDM graph with the results window.
  pResultWindow->AdoptRepNodeContainer(spIRepNodeCont);
  Guard.spCont = NULL_var;
  pResultWindow->Build(usResultClass, NewObjectRepNodes, usTitle);
  pResultWindow->SetVisibility(CATDlgShow);
  return EndCommand();
}
