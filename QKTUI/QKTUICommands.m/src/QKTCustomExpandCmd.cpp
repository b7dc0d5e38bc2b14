// Custom expand along a schema PDM tree, and folding rep nodes back.
#include "QKTCustomExpandCmd.h"

#include <new>

#include "CATListOfCATBaseUnknown.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTDialogObjContainer.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTNodeRelationInfo.h"
#include "QKTPdmTree.h"
#include "QKTPromptUtil.h"
#include "QKTUserInterfaceUtil.h"
#include "QKTXmlUtil.h"

// Creates the two commands that reshape the tree of rep nodes under the user's selection: one
// fetches children from the PDM along a schema tree, the other folds nodes back without a PDM
// request of its own. Each factory asks for exclusive mode on the new command, or returns null
// when allocation fails. The work then runs from Execute, which requests the command's delayed
// destruction once its worker method has succeeded. The expand depends on a fixed order: query the
// PDM, mark the present children, merge the response, then clean up.
extern "C" CATBaseUnknown* fctCreateQKTCustomExpandCmd(void* ipArgument) {
  QKTCustomExpandCmd* pCmd = new (std::nothrow) QKTCustomExpandCmd(static_cast<QKTPdmTree*>(ipArgument));
  if (pCmd) pCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  return pCmd;
}

extern "C" CATBaseUnknown* fctCreateQKTDeExpandCmd(void*) {
  QKTDeExpandCmd* pCmd = new (std::nothrow) QKTDeExpandCmd();
  if (pCmd) pCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  return pCmd;
}

namespace {
// Both commands pass these two flags by position to the QKTCmd constructor, so their order matters
// there.
const unsigned char kFoldRemoveInvalidWindows = 0;
const unsigned char kFoldEmptyInfoList = 1;
}  // namespace

// The tree is kept as a plain pointer that this class does not delete, so it must stay valid until
// Execute has used it.
QKTCustomExpandCmd::QKTCustomExpandCmd(QKTPdmTree* ipPdmTree)
    : QKTCmd("QKTCustomExpandCmd", kFoldRemoveInvalidWindows, kFoldEmptyInfoList), m_pPdmTree(ipPdmTree) {}

QKTCustomExpandCmd::~QKTCustomExpandCmd() {}

HRESULT QKTCustomExpandCmd::Execute() {
  QKTDebugUtil debug("QKTCustomExpandCmd::Execute", 0);
  QKT_CHECK_HR(CustomExpand(), "CustomExpand");
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}

// Works on one selected node, which must stand for a PDM object; a failed check ends the method
// before the children are touched.
HRESULT QKTCustomExpandCmd::CustomExpand() {
  QKTDebugUtil debug("QKTCustomExpandCmd::CustomExpand", 0);
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&m_spICommunicationServices), "QKTCommUtil::GetCommComponent");
  QKT_CHECK_VAR(m_spICommunicationServices);
  QKT_CHECK_HR(QKTUserInterfaceUtil::GetSelectedRepNode(&m_spIRepNodeOnSelectedNode),
               "QKTUserInterfaceUtil::GetSelectedRepNode");
  QKT_CHECK_VAR(m_spIRepNodeOnSelectedNode);
  unsigned char bRepresentsPdmObjNode = 0;
  QKT_CHECK_HR(m_spIRepNodeOnSelectedNode->RepresentsPdmObjNode(&bRepresentsPdmObjNode), "RepresentsPdmObjNode");
  QKT_ASSERT(bRepresentsPdmObjNode);
  QKT_ASSERT(m_pPdmTree);
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(m_spIRepNodeOnSelectedNode->GetPdmNode(&spIPdmNode, 0, NULL), "GetPdmNode");
  QKTINodeAttributes_var spINodeAttributesOnPdmNode(spIPdmNode);
  QKT_CHECK_VAR(spINodeAttributesOnPdmNode);
  // Carries the schema tree into the request, beside the attributes of the node to expand.
  QKTDialogObjContainer DialogObjContainer;
  QKT_CHECK_HR(DialogObjContainer.SetCustomExpandPdmTreePtr(m_pPdmTree), "SetCustomExpandPdmTreePtr");
  CATIDOMDocument_var spIDOMDocumentResponse;
  QKT_CHECK_HR(m_spICommunicationServices->CustomExpand(spINodeAttributesOnPdmNode, DialogObjContainer,
                                                        &spIDOMDocumentResponse),
               "QKTICommunicationServices::CustomExpand");
  CATUnicodeString usReturn;
  QKT_CHECK_HR(QKTXmlUtil::GetPdmResponseReturnString(spIDOMDocumentResponse, &usReturn),
               "QKTXmlUtil::GetPdmResponseReturnString");
  // A text returned by the PDM is shown to the user but does not stop the expand; the response is
  // still merged below.
  if (usReturn != "")
    QKT_CHECK_HR(QKTPromptUtil::PromptPdmResponseReturnValue(usReturn), "QKTPromptUtil::PromptPdmResponseReturnValue");
  CATListValQKTNodeRelationInfo NodeRelationInfos;
  QKT_CHECK_HR(m_pPdmTree->GetAllPdmTreeRels(&NodeRelationInfos, 1), "QKTPdmTree::GetAllPdmTreeRels");
  // Marking comes before the merge and removal after it, in CleanUpChildren, so that children can
  // be kept. The same relation list serves the marking and the merge.
  QKT_CHECK_HR(m_spIRepNodeOnSelectedNode->MarkChildrenForRemoval(NodeRelationInfos, 1), "MarkChildrenForRemoval");
  // New children follow the ones kept, in the order of the response.
  QKTIRepNode_var spIRepNode = m_spIRepNodeOnSelectedNode;
  // The call receives the address of a local handle, so the member still refers to the selected
  // node for the cleanup.
  QKT_CHECK_HR(QKTUserInterfaceUtil::UpdateQktNode(spIDOMDocumentResponse, &spIRepNode, NodeRelationInfos, 0, NULL,
                                                   NULL, 0),
               "QKTUserInterfaceUtil::UpdateQktNode");
  QKT_CHECK_HR(m_spIRepNodeOnSelectedNode->CleanUpChildren(1), "CleanUpChildren");
  QKT_CHECK_HR(QKTFileUtil::DeleteResponseXmlIfNecessary("QKTCustomExpandResponse.xml"),
               "QKTFileUtil::DeleteResponseXmlIfNecessary");
  QKT_RETURN_OK;
}

QKTDeExpandCmd::QKTDeExpandCmd() : QKTCmd("QKTDeExpandCmd", kFoldRemoveInvalidWindows, kFoldEmptyInfoList) {}

QKTDeExpandCmd::~QKTDeExpandCmd() {}

HRESULT QKTDeExpandCmd::Execute() {
  QKTDebugUtil debug("QKTDeExpandCmd::Execute", 0);
  QKT_CHECK_HR(DeExpand(), "DeExpand");
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}

HRESULT QKTDeExpandCmd::DeExpand() {
  QKTDebugUtil debug("QKTDeExpandCmd::DeExpand", 0);
  CATListValCATBaseUnknown_var SelectedRepNodes;
  QKT_CHECK_HR(QKTUserInterfaceUtil::GetSelectedRepNodes(&SelectedRepNodes, 0),
               "QKTUserInterfaceUtil::GetSelectedRepNodes");
  // The list counts from 1, and an empty one folds nothing and succeeds. A failure at the third
  // node leaves the first two folded.
  for (int i = 1; i <= SelectedRepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnSelectedNode(SelectedRepNodes[i]);
    QKT_CHECK_VAR(spIRepNodeOnSelectedNode);
    QKTIRepNodeCont_var spIRepNodeCont;
    QKT_CHECK_HR(spIRepNodeOnSelectedNode->GetRepNodeContainer(&spIRepNodeCont), "GetRepNodeContainer");
    QKT_CHECK_VAR(spIRepNodeCont);
    // Folding goes through the node's container, and the handle passed is local to this pass, so
    // the selection list keeps its own entry.
    QKT_CHECK_HR(spIRepNodeCont->DeExpand(&spIRepNodeOnSelectedNode), "QKTIRepNodeCont::DeExpand");
  }
  QKT_RETURN_OK;
}
