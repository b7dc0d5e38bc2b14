// The execute command: the server function "Execute" on one PDM object, its returned objects
// merged into the PDM graph and listed in a results-only query window.
#include <new>

#include "CATDlgUtility.h"
#include "CATIDOMDocument.h"
#include "QKTActionCmds.h"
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
  const QKTActionCmdArgument* pArgument = static_cast<const QKTActionCmdArgument*>(ipArgument);
  return new (std::nothrow) QKTExecuteCmd(pArgument ? CATBaseUnknown_var(pArgument->m_spRepNode) : CATBaseUnknown_var());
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
  QKT_CHECK_HR(spICommunicationServices->Execute(spINodeAttributes, QKTDialogObjContainer(), &spResponse),
               "m_spICommunicationServices->Execute");
  CATListValCATBaseUnknown_var MergedObjNodes;
  QKT_CHECK_HR(QKTPdmGraphUtil::UpdatePdmGraph(spResponse, &MergedObjNodes, NULL), "QKTPdmGraphUtil::UpdatePdmGraph");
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

  QKTIRepNodeCont_var spIRepNodeCont;
  QKT_CHECK_HR(QKTDocUtil::CreateRepNodeContainer(&spIRepNodeCont), "QKTDocUtil::CreateRepNodeContainer");
  QKT_CHECK_VAR(spIRepNodeCont);
  CATListValCATBaseUnknown_var NewRelationRepNodes, NewObjectRepNodes;
  HRESULT hr = spIRepNodeCont->UpdateAllRepTrees(1, 0, QKTNodeRelationInfo(), &NewRelationRepNodes, &NewObjectRepNodes, 1);
  if (FAILED(hr)) {
    // Nobody will own the container: it leaves the PDM graph at once.
    QKT_CHECK_HR_TRACE(QKTQueryExpandDialog::ReleaseRepNodeContainer(spIRepNodeCont),
                       "QKTQueryExpandDialog::ReleaseRepNodeContainer");
    return QKTReturnFailedCall(hr, "spIRepNodeCont->UpdateAllRepTrees", __LINE__, __FILE__);
  }

  // The title: the target's class display name and the display text of its first rep node.
  QKTIPdmNode_var spIPdmNodeOnTarget(m_TargetNodes[1]);
  CATUnicodeString usTitle;
  QKTSchemaUtil::GetNlsClassName(spIPdmNodeOnTarget, &usTitle);  // no display name: no class text
  CATListValCATBaseUnknown_var TargetRepNodes;
  if (!!spIPdmNodeOnTarget && SUCCEEDED(spIPdmNodeOnTarget->GetRepNodes(&TargetRepNodes, QKTIRepNodeCont_var())) &&
      TargetRepNodes.Size() > 0) {
    QKTIRepNode_var spIRepNode(TargetRepNodes[1]);
    CATUnicodeString usDisplay;
    if (!!spIRepNode && SUCCEEDED(spIRepNode->GetDisplayString(&usDisplay))) usTitle += "  -  " + usDisplay;
  }
  CATError::CATCleanLastError();

  QKTQueryExpandDialog* pResultWindow = new (std::nothrow) QKTQueryExpandDialog();
  if (pResultWindow == NULL) {
    QKT_CHECK_HR_TRACE(QKTQueryExpandDialog::ReleaseRepNodeContainer(spIRepNodeCont),
                       "QKTQueryExpandDialog::ReleaseRepNodeContainer");
  }
  QKT_ASSERT(pResultWindow != NULL);
  pResultWindow->AdoptRepNodeContainer(spIRepNodeCont);
  pResultWindow->Build(usResultClass, NewObjectRepNodes, usTitle);
  pResultWindow->SetVisibility(CATDlgShow);
  return EndCommand();
}
