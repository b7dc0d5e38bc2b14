// The copy-attributes and set-PDM-node-type commands.
#include "QKTCopyAttributesCmd.h"

#include <new>

#include "CATError.h"
#include "CATIProduct.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPsnNode.h"
#include "QKTMessageUtil.h"
#include "QKTPromptUtil.h"
#include "QKTSelectedNodeInfo.h"
#include "QKTUserInterfaceUtil.h"

namespace {
// These name the two flags that both commands hand to the QKTCmd constructor, where a bare 0 and 1
// would be easy to swap.
const unsigned char kClientKeepWindows = 0;
const unsigned char kClientEmptyInfoList = 1;
}  // namespace

// The header passes no argument; the query dialog passes the rep node of its one selected
// result row (a CATBaseUnknown).
extern "C" CATBaseUnknown* fctCreateQKTCopyAttributesCmd(void* ipRepNode) {
  // The cast from void* is unchecked, so a caller must pass either null or a pointer that really
  // is a CATBaseUnknown*.
  CATBaseUnknown_var spRepNode(static_cast<CATBaseUnknown*>(ipRepNode));
  QKTCopyAttributesCmd* pCmd = new (std::nothrow) QKTCopyAttributesCmd(spRepNode);
  // The nothrow new yields null when memory runs out, and that null is returned to the caller.
  if (pCmd) pCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  return pCmd;
}

// The argument must point to a CATUnicodeString or be null. The constructor copies the string, so
// the caller's copy need not outlive this call.
extern "C" CATBaseUnknown* fctCreateQKTSetPdmNodeTypeCmd(void* ipusPdmNodeType) {
  QKTSetPdmNodeTypeCmd* pCmd =
      new (std::nothrow) QKTSetPdmNodeTypeCmd(static_cast<const CATUnicodeString*>(ipusPdmNodeType));
  if (pCmd) pCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  return pCmd;
}

QKTCopyAttributesCmd::QKTCopyAttributesCmd(const CATBaseUnknown_var& ispRepNode)
    : QKTCmd("QKTCopyAttributesCmd", kClientKeepWindows, kClientEmptyInfoList) {
  // Assigning across handler types queries the object for the member's interface. If the object
  // lacks it, the member stays null and Execute works from the selection instead.
  if (ispRepNode != NULL_var) m_spIRepNode = ispRepNode;
}

QKTCopyAttributesCmd::~QKTCopyAttributesCmd() { m_spIRepNode = NULL_var; }

HRESULT QKTCopyAttributesCmd::CopyAttributes(const QKTIPdmNode_var& ispIPdmNode) {
  QKTDebugUtil debug("QKTCopyAttributesCmd::CopyAttributes", 0);
  QKT_CHECK_HR(QKTGlobVarsUtil::SetClipboardPdmNode(ispIPdmNode), "QKTGlobVarsUtil::SetClipboardPdmNode");
  QKT_RETURN_OK;
}

// Finds the source PDM node, from the stored rep node if there is one and otherwise from the
// single selected object, then hands it to CopyAttributes.
HRESULT QKTCopyAttributesCmd::Execute() {
  QKTDebugUtil debug("QKTCopyAttributesCmd::Execute", 0);
  QKTIPdmNode_var spIPdmNode;
  if (m_spIRepNode != NULL_var) {
    unsigned char bFound = 0;
    QKT_CHECK_HR(m_spIRepNode->GetPdmNode(&spIPdmNode, 1, &bFound), "QKTIRepNode::GetPdmNode -> Failed.");
  } else {
    CATListValQKTSelectedNodeInfo SelectedNodes;
    QKT_CHECK_HR(QKTUserInterfaceUtil::GetSelectedNodes(&SelectedNodes, 0), "QKTUserInterfaceUtil::GetSelectedNodes");
    // The test is for exactly one node, so an empty selection (size 0) gets the same message as a
    // selection of 2.
    if (SelectedNodes.Size() != 1) {
      // Attributes are copied from one object: the user is told so, as the other commands on
      // one object do, and the command ends without a failure.
      QKT_TRACE("QKTCopyAttributesCmd::Execute -> No multiselect allowed!");
      RequestDelayedDestruction();
      CATError* pInformation = QKTMessageUtil::NoMultiSelectInformation();
      QKT_ASSERT(pInformation != NULL);
      // The result is kept so that pInformation is released before the check, whether or not the
      // prompt succeeded.
      const HRESULT hrShown = QKTPromptUtil::PromptQktMessage(pInformation);
      pInformation->Release();
      QKT_CHECK_HR(hrShown, "QKTPromptUtil::PromptQktMessage");
      QKT_RETURN_OK;
    }
    // CATIA lists count from 1, so this is the only element. The reference points into
    // SelectedNodes and must not outlive it.
    const QKTSelectedNodeInfo& SelectedNodeInfo = SelectedNodes[1];
    unsigned char bInQktWindow = 0;
    QKT_CHECK_HR(SelectedNodeInfo.WasSelectedInQktWindow(&bInQktWindow, &spIPdmNode),
                 "SelectedNodeInfo.WasSelectedInQktWindow");
    if (!bInQktWindow) {
      unsigned char bInCatiaWindow = 0;
      QKTIPdmObjNode_var spIPdmObjNodeOnFileObj;
      QKT_CHECK_HR(SelectedNodeInfo.WasSelectedInCatiaWindow(&bInCatiaWindow, NULL, NULL, NULL, &spIPdmObjNodeOnFileObj),
                   "SelectedNodeInfo.WasSelectedInCatiaWindow");
      // Of a CATIA window the file's PDM object, not its part object.
      if (bInCatiaWindow) spIPdmNode = spIPdmObjNodeOnFileObj;
      // The node is still null here if the selection came from neither kind of window, or if the
      // CATIA window gave no PDM object.
      QKT_CHECK_VAR(spIPdmNode);
    }
  }
  // The result is held back so that the command also ends when the copy fails.
  const HRESULT hr = CopyAttributes(spIPdmNode);
  RequestDelayedDestruction();
  return hr;
}

QKTSetPdmNodeTypeCmd::QKTSetPdmNodeTypeCmd(const CATUnicodeString* ipusPdmNodeType)
    : QKTCmd("QKTSetPdmNodeTypeCmd", kClientKeepWindows, kClientEmptyInfoList) {
  if (ipusPdmNodeType) m_usPdmNodeType = *ipusPdmNodeType;
}

QKTSetPdmNodeTypeCmd::~QKTSetPdmNodeTypeCmd() { m_usPdmNodeType = CATUnicodeString(); }

HRESULT QKTSetPdmNodeTypeCmd::Execute() {
  QKTDebugUtil debug("QKTSetPdmNodeTypeCmd::Execute", 0);
  CATIProduct_var spIProductOnSelectedPsnNode;
  QKT_CHECK_HR(QKTUserInterfaceUtil::GetSelectedPsnNode(&spIProductOnSelectedPsnNode),
               "QKTUserInterfaceUtil::GetSelectedPsnNode");
  // This queries the selected product for QKTIPsnNode. The handler is null if the product does not
  // support it, hence the check before use.
  QKTIPsnNode_var spIPsnNodeOnSelectedPsnNode(spIProductOnSelectedPsnNode);
  QKT_CHECK_VAR(spIPsnNodeOnSelectedPsnNode);
  QKT_CHECK_HR(spIPsnNodeOnSelectedPsnNode->SetPdmNodeType(m_usPdmNodeType),
               "spIPsnNodeOnSelectedPsnNode->SetPdmNodeType");
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}
