// The update of sub-component relations: the selected node itself, or (the parent entry) its
// parent object with the selected node's CATIA part number; then every rep node of the node
// sent gets its children rebuilt from the response.
#include <new>

#include "CATIDOMDocument.h"
#include "QKTActionCmds.h"
#include "QKTChangeGate.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTICommunicationServices.h"
#include "QKTInfoUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTPdmSessionUtil.h"
#include "QKTUserInterfaceUtil.h"
#include "QKTXmlUtil.h"

extern "C" CATBaseUnknown* fctCreateQKTUpdateSubCmpRelsCmd(void* ipArgument) {
  return new (std::nothrow) QKTUpdateSubCmpRelsCmd(static_cast<const unsigned char*>(ipArgument));
}

QKTUpdateSubCmpRelsCmd::QKTUpdateSubCmpRelsCmd(const unsigned char* ipbToParent)
    : QKTActionCmd("QKTUpdateSubCmpRelsCmd", nullptr), m_bToParent(0) {
  if (ipbToParent)
    m_bToParent = *ipbToParent ? 1 : 0;
  else
    QKT_TRACE("QKTUpdateSubCmpRelsCmd::QKTUpdateSubCmpRelsCmd -> pArgument == NULL !");
}

QKTUpdateSubCmpRelsCmd::~QKTUpdateSubCmpRelsCmd() {}

HRESULT QKTUpdateSubCmpRelsCmd::Execute() {
  QKTDebugUtil debug("QKTUpdateSubCmpRelsCmd::Execute", 0);
  QKT_TRACE(CATUnicodeString("QKTUpdateSubCmpRelsCmd::Execute -> m_bToParent:'") + (m_bToParent ? "true" : "false") +
            "'");
  QKTIRepNode_var spIRepNode;
  QKT_CHECK_HR(QKTUserInterfaceUtil::GetSelectedRepNode(&spIRepNode), "QKTUserInterfaceUtil::GetSelectedRepNode");
  QKT_CHECK_VAR(spIRepNode);

  QKTIPdmNode_var spIPdmNodeOnTarget;
  CATUnicodeString usInformation;
  if (!m_bToParent) {
    QKT_CHECK_HR(spIRepNode->GetPdmNode(&spIPdmNodeOnTarget, 1, NULL), "spIRepNode->GetPdmNode");
  } else {
    QKTIRepNode_var spIRepNodeOnParent;
    if (FAILED(spIRepNode->GetParentObject(&spIRepNodeOnParent)) || !spIRepNodeOnParent) {
      // A root node has no parent whose relation could be updated: nothing to do.
      QKT_TRACE("QKTUpdateSubCmpRelsCmd::Execute -> spIRepNode->GetParentObject !");
      CATError::CATCleanLastError();
      return EndCommand();
    }
    QKT_CHECK_HR(spIRepNodeOnParent->GetPdmNode(&spIPdmNodeOnTarget, 1, NULL), "spIRepNodeOnParent->GetPdmNode");
    QKTIPdmNode_var spIPdmNodeOnSelected;
    QKT_CHECK_HR(spIRepNode->GetPdmNode(&spIPdmNodeOnSelected, 1, NULL), "spIRepNode->GetPdmNode");
    QKT_CHECK_HR(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNodeOnSelected, &usInformation, 0, 1),
                 "QKTInfoUtil::GetCatiaPartNumberFromPdm");
  }
  QKTIPdmObjNode_var spIPdmObjNodeOnTarget(spIPdmNodeOnTarget);
  QKT_CHECK_VAR(spIPdmObjNodeOnTarget);

  QKTICommunicationServices_var spICommunicationServices;
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&spICommunicationServices), "QKTCommUtil::GetCommComponent");
  QKT_CHECK_VAR(spICommunicationServices);
  CATIDOMDocument_var spResponse;
  // Through the change gate: a target changed in the PDM since it was loaded (another revision
  // current, deleted, its state or lock changed) sends nothing; the information list says why.
  CATListValCATBaseUnknown_var Targets;
  Targets.Append(CATBaseUnknown_var(spIPdmNodeOnTarget));
  bool bSent = false;
  QKT_CHECK_HR(QKTChangeGate::Send(
                   QKTChangeGate::UpdateStructure, Targets,
                   [&]() { return spICommunicationServices->UpdateSubCmpRels(spIPdmObjNodeOnTarget, &spResponse, usInformation); },
                   &bSent),
               "m_spICommunicationServices->UpdateSubCmpRels");
  if (!bSent) return EndCommand();
  CATUnicodeString usReturn;
  QKT_CHECK_HR(QKTXmlUtil::GetPdmResponseReturnString(spResponse, &usReturn), "QKTXmlUtil::GetPdmResponseReturnString");

  // The children are rebuilt along the session's structure relation: the part-to-part one in BOM
  // mode (a BOM schema may have no file-to-file relation at all), the file-to-file one otherwise.
  CATUnicodeString usRelationName;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetDefaultStructureRelationClassName(&usRelationName),
               "QKTPdmSessionUtil::GetDefaultStructureRelationClassName");
  CATListValCATBaseUnknown_var RepNodes;
  QKT_CHECK_HR(spIPdmNodeOnTarget->GetRepNodes(&RepNodes, QKTIRepNodeCont_var()), "spIPdmNodeOnTarget->GetRepNodes");
  for (int i = 1; i <= RepNodes.Size(); i++) {
    QKTIRepNode_var spIRepNodeOnCurrentNode(RepNodes[i]);
    QKT_CHECK_VAR(spIRepNodeOnCurrentNode);
    QKT_CHECK_HR(QKTUserInterfaceUtil::UpdateQktNodeAfterExpand(spResponse, usRelationName, "LEFT_TO_RIGHT",
                                                                &spIRepNodeOnCurrentNode, 0, NULL, NULL, 0),
                 "QKTUserInterfaceUtil::UpdateQktNodeAfterExpand");
  }
  return EndCommand();
}
