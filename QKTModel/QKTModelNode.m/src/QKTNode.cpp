/*
 * Registers the component type of a graph node and the extension that describes such a node in
 * text. Both text calls ask the node for its PDM interface first and for its rep interface only
 * when the first is absent. They start from "?", so a node that answers neither still yields a
 * text. A failing delegate is traced and does not fail the call, so a success code does not prove
 * that the text was really found.
 */
#include "QKTNode.h"

#include "QKTENodeOnNode.h"
#include "QKTFailureChecks.h"
#include "QKTIPdmNode.h"
#include "QKTIRepNode.h"

CATImplementClass(QKTNode, Implementation, CATBaseUnknown, CATNull)

CATImplementClass(QKTENodeOnNode, DataExtension, CATBaseUnknown, QKTNode)
CATImplementTIE(QKTINode, QKTENodeOnNode)

HRESULT QKTENodeOnNode::GetNodeDescriptionString(CATUnicodeString* pusNodeDescriptionString) {
  QKTDebugUtil debug("QKTENodeOnNode::GetNodeDescriptionString", 0);
  QKT_ASSERT(pusNodeDescriptionString != NULL);
  CATUnicodeString usText("?");
  QKTIPdmNode_var spIPdmNodeOnThis(this);
  if (!!spIPdmNodeOnThis) {
    // A failing description leaves the text as the call left it: the caller still gets a text.
    if (FAILED(spIPdmNodeOnThis->GetDescriptionString(&usText)))
      QKT_TRACE("QKTENodeOnNode::GetNodeDescriptionString -> spIPdmNodeOnThis->GetDescriptionString !");
  } else {
    QKTIRepNode_var spIRepNodeOnThis(this);
    // The handle is tested before the call, so a node with neither interface skips it without a
    // trace and keeps "?".
    if (!!spIRepNodeOnThis && FAILED(spIRepNodeOnThis->GetDisplayString(&usText)))
      QKT_TRACE("QKTENodeOnNode::GetNodeDescriptionString -> spIRepNodeOnThis->GetDisplayString !");
  }
  *pusNodeDescriptionString = usText;
  QKT_RETURN_OK;
}

HRESULT QKTENodeOnNode::GetPdmClass(CATUnicodeString* pusPdmClass) {
  QKTDebugUtil debug("QKTENodeOnNode::GetPdmClass", 0);
  QKT_ASSERT(pusPdmClass != NULL);
  CATUnicodeString usText("?");
  QKTIPdmNode_var spIPdmNodeOnThis(this);
  if (!!spIPdmNodeOnThis) {
    // As for the description: a failing delegate is traced, its text kept.
    if (FAILED(spIPdmNodeOnThis->GetClassName(&usText)))
      QKT_TRACE("QKTENodeOnNode::GetPdmClass -> spIPdmNodeOnThis->GetClassName !");
  } else {
    QKTIRepNode_var spIRepNodeOnThis(this);
    if (!!spIRepNodeOnThis && FAILED(spIRepNodeOnThis->GetPdmNodeClassName(&usText)))
      QKT_TRACE("QKTENodeOnNode::GetPdmClass -> spIRepNodeOnThis->GetPdmNodeClassName !");
  }
  *pusPdmClass = usText;
  QKT_RETURN_OK;
}
