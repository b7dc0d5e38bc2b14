// A rep node's access to the PDM node it shows: the node itself (through "PdmToRep", else by the
// key stored at creation), its key, class, attribute values, kind and action index, and the
// debug texts shared by every rep node of a PDM node.
#include "CATListOfCATBaseUnknown.h"
#include "QKTDebugUtil.h"
#include "QKTERepNodeOnRepNode.h"
#include "QKTFailureChecks.h"
#include "QKTINodeAttributes.h"
#include "QKTINodeRelations.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTInfoUtil.h"
#include "QKTNodesToRetrieve.h"

namespace {
const char* const kPdmToRep = "PdmToRep";
// GetPdmNode compares the level for equality, so a trace level of 4 prints no diagnostics, just as
// 2 does not.
const int kDiagnosticTraceLevel = 3;
}  // namespace

// Two ways lead to the node: the "PdmToRep" relation first, then the stored key. The output stays
// null until one of them delivers. pbFound may be NULL and speaks of the relation alone: a node
// found by its key comes back with success while pbFound is FALSE, so a caller that cares about
// the link in the graph must test the flag and not just the result.
HRESULT QKTERepNodeOnRepNode::GetPdmNode(QKTIPdmNode_var* pspIPdmNode, unsigned char ibPrintDebugInfo,
                                         unsigned char* pbFound) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::GetPdmNode", 0);
  QKT_ASSERT(pspIPdmNode != NULL);
  *pspIPdmNode = NULL_var;
  QKTINodeRelations_var spINodeRelationsOnThis(Component());
  QKT_CHECK_VAR(spINodeRelationsOnThis);
  CATListValCATBaseUnknown_var PdmNodes;
  QKT_CHECK_HR(spINodeRelationsOnThis->GetLeftNodeList(kPdmToRep, &PdmNodes, MOST_RECENTLY_UPDATED_NODES),
               "spINodeRelationsOnThis->GetLeftNodeList");
  const int Size = PdmNodes.Size();
  // No node is a normal case handled below, but two or more break the model, since nothing here
  // could choose between them. The list counts from 1, hence PdmNodes[1].
  QKT_ASSERT(Size <= 1);
  if (Size == 1) {
    if (pbFound) *pbFound = TRUE;
    *pspIPdmNode = PdmNodes[1];
    QKT_CHECK_VAR(*pspIPdmNode);
    QKT_RETURN_OK;
  }

  const bool bDiagnose = ibPrintDebugInfo && QKTDebugUtil::GetDebugTraceLevel() == kDiagnosticTraceLevel;
  // PrintDebugInfo searches for the PDM node through GetPdmNodeByKey; if it went through
  // GetPdmNode with printing on, it would come back to this branch without end.
  if (bDiagnose) {
    QKT_TRACE("");
    QKT_TRACE("QKTERepNodeOnRepNode::GetPdmNode -> Could not retrieve PDM Node (1)");
    QKT_CHECK_HR(PrintDebugInfo(), "PrintDebugInfo");
  }
  if (pbFound) *pbFound = FALSE;

  QKTIPdmNode_var spIPdmNodeByKey;
  unsigned char bNodeExists = FALSE;
  // Both tests are needed: the lookup fails when no key is stored, but it can also succeed with
  // bNodeExists FALSE. The local handler keeps the caller's output null in either case.
  if (SUCCEEDED(GetPdmNodeByKey(&spIPdmNodeByKey, &bNodeExists)) && bNodeExists) {
    *pspIPdmNode = spIPdmNodeByKey;
    QKT_CHECK_VAR(*pspIPdmNode);
    QKT_RETURN_OK;
  }

  unsigned char bIsRepDefaultNode = FALSE;
  QKT_CHECK_HR(IsRepDefaultNode(&bIsRepDefaultNode), "IsRepDefaultNode");
  // The result is a failure either way; the test only decides about the second print. The default
  // rep node is expected to have no PDM node, so a miss there is not reported again.
  if (bIsRepDefaultNode || !bDiagnose) QKT_RETURN_FAIL;
  QKT_TRACE("");
  QKT_TRACE("QKTERepNodeOnRepNode::GetPdmNode -> Could not retrieve PDM Node (2)");
  QKT_CHECK_HR(PrintDebugInfo(), "PrintDebugInfo");
  QKT_RETURN_FAIL;
}

// The key is read from the PDM node that was found, not from the one stored in this rep node.
// FALSE keeps the diagnostic print off because a missing node is expected here; methods that
// cannot work without one pass TRUE.
HRESULT QKTERepNodeOnRepNode::GetPdmNodeKey(CATUnicodeString* pusPdmNodeKey) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::GetPdmNodeKey", 0);
  QKT_ASSERT(pusPdmNodeKey != NULL);
  QKTIPdmNode_var spIPdmNode;
  // No PDM node is a plain answer the caller tests; it is passed on as it came.
  const HRESULT hr = GetPdmNode(&spIPdmNode, FALSE, NULL);
  if (FAILED(hr)) return hr;
  QKTINodeAttributes_var spINodeAttributesOnPdmNode(spIPdmNode);
  QKT_CHECK_VAR(spINodeAttributesOnPdmNode);
  QKT_CHECK_HR(spINodeAttributesOnPdmNode->GetKey(pusPdmNodeKey), "spINodeAttributesOnPdmNode->GetKey");
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeOnRepNode::GetPdmNodeAttributeValue(const CATUnicodeString& iusAttrName,
                                                       CATUnicodeString* pusAttrValue) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::GetPdmNodeAttributeValue", 0);
  QKT_ASSERT(pusAttrValue != NULL);
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(GetPdmNode(&spIPdmNode, TRUE, NULL), "GetPdmNode");
  // Rep nodes answer to QKTINodeAttributes too, so the handler must be built from spIPdmNode;
  // built from Component() it would read the rep node's own attributes.
  QKTINodeAttributes_var spINodeAttributesOnPdmNode(spIPdmNode);
  QKT_CHECK_VAR(spINodeAttributesOnPdmNode);
  QKT_CHECK_HR(spINodeAttributesOnPdmNode->GetStringAttributeValue(iusAttrName, pusAttrValue, FALSE, TRUE),
               "spINodeAttributesOnPdmNode->GetStringAttributeValue");
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeOnRepNode::GetPdmNodeClassName(CATUnicodeString* pusClassName) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::GetPdmNodeClassName", 0);
  QKT_ASSERT(pusClassName != NULL);
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(GetPdmNode(&spIPdmNode, TRUE, NULL), "GetPdmNode");
  QKT_CHECK_HR(spIPdmNode->GetClassName(pusClassName), "spIPdmNode->GetClassName");
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeOnRepNode::RepresentsPdmObjNode(unsigned char* pbRepresentsPdmObjNode) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::RepresentsPdmObjNode", 0);
  QKT_ASSERT(pbRepresentsPdmObjNode != NULL);
  QKTIPdmNode_var spIPdmNode;
  // No PDM node (the default rep node, a node whose PDM node left the graph) is a plain answer.
  const HRESULT hr = GetPdmNode(&spIPdmNode, FALSE, NULL);
  if (FAILED(hr)) return hr;
  // Building the handler asks the PDM node for this interface and leaves it null when the node
  // does not have it, so the kind is read from the interface and not from a class name.
  QKTIPdmObjNode_var spIPdmObjNode(spIPdmNode);
  *pbRepresentsPdmObjNode = !!spIPdmObjNode ? TRUE : FALSE;
  QKT_RETURN_OK;
}

// pbIsMultiQuantityRelation may be NULL and is written only for a relation node. For another kind
// of node the method succeeds and leaves it as it was, so the caller must set it beforehand.
HRESULT QKTERepNodeOnRepNode::RepresentsPdmRelNode(unsigned char* pbRepresentsPdmRelNode,
                                                   unsigned char* pbIsMultiQuantityRelation) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::RepresentsPdmRelNode", 0);
  QKT_ASSERT(pbRepresentsPdmRelNode != NULL);
  QKTIPdmNode_var spIPdmNode;
  // As for RepresentsPdmObjNode: no PDM node is a plain answer, passed on as it came.
  const HRESULT hr = GetPdmNode(&spIPdmNode, FALSE, NULL);
  if (FAILED(hr)) return hr;
  QKTIPdmRelNode_var spIPdmRelNode(spIPdmNode);
  if (!spIPdmRelNode) {
    *pbRepresentsPdmRelNode = FALSE;
    QKT_RETURN_OK;
  }
  if (pbIsMultiQuantityRelation) {
    unsigned char bIsMultiQuantity = FALSE;
    QKT_CHECK_HR(QKTInfoUtil::IsMultiQuantityRelation(spIPdmRelNode, &bIsMultiQuantity),
                 "QKTInfoUtil::IsMultiQuantityRelation");
    *pbIsMultiQuantityRelation = bIsMultiQuantity;
  }
  *pbRepresentsPdmRelNode = TRUE;
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeOnRepNode::GetPdmNodeActionIndex(int* pActionIndex) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::GetPdmNodeActionIndex", 0);
  QKT_ASSERT(pActionIndex != NULL);
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(GetPdmNode(&spIPdmNode, TRUE, NULL), "GetPdmNode");
  QKT_CHECK_HR(QKTInfoUtil::GetActionIndex(spIPdmNode, pActionIndex), "QKTInfoUtil::GetActionIndex");
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeOnRepNode::PdmNodeIsIsAffectedByCurrentAction(unsigned char* pbIsAffected) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::PdmNodeIsIsAffectedByCurrentAction", 0);
  QKT_ASSERT(pbIsAffected != NULL);
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(GetPdmNode(&spIPdmNode, TRUE, NULL), "GetPdmNode");
  QKT_CHECK_HR(spIPdmNode->IsAffectedByCurrentAction(pbIsAffected), "spIPdmNode->IsAffectedByCurrentAction");
  QKT_RETURN_OK;
}

// With the flag off, the text is kept in this rep node alone. With it on, a PDM node must be
// reachable, because its list of rep nodes decides who gets the text; otherwise the call fails and
// nothing is stored, not even here.
HRESULT QKTERepNodeOnRepNode::AddDebugInfoString(const CATUnicodeString& iusDebugInfo,
                                                 const unsigned char& ibForAllRepNodesOfPdmNode) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::AddDebugInfoString", 0);
  if (!ibForAllRepNodesOfPdmNode) {
    m_DebugInfoStrings.Append(iusDebugInfo);
    QKT_RETURN_OK;
  }
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(GetPdmNode(&spIPdmNode, TRUE, NULL), "GetPdmNode");
  CATListValCATBaseUnknown_var RepNodes;
  QKT_CHECK_HR(spIPdmNode->GetRepNodes(&RepNodes, QKTIRepNodeCont_var()), "spIPdmNode->GetRepNodes");
  for (int i = 1; i <= RepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNode(RepNodes[i]);
    QKT_CHECK_VAR(spIRepNode);
    // FALSE ends the spread: each rep node just stores the text. With TRUE, every one of them
    // would start the same loop again.
    QKT_CHECK_HR(spIRepNode->AddDebugInfoString(iusDebugInfo, FALSE), "spIRepNode->AddDebugInfoString");
  }
  QKT_RETURN_OK;
}
