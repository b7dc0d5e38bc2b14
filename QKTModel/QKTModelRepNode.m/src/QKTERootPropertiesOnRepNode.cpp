#include "QKTERootPropertiesOnRepNode.h"

#include "CATError.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTIPdmNode.h"
#include "QKTIRepNode.h"
#include "QKTSchemaNode.h"

QKTERootPropertiesOnRepNode::QKTERootPropertiesOnRepNode() = default;
QKTERootPropertiesOnRepNode::~QKTERootPropertiesOnRepNode() = default;

namespace {
// A missing form is no failure: it only leaves its editor out. Form names compare exactly.
bool HasForm(const QKTSchemaNode& SchemaNode, const char* iFormName) {
  QKTSchemaForm* pForm = NULL;
  return SUCCEEDED(SchemaNode.GetFormPtr(CATUnicodeString(iFormName), &pForm)) && pForm != NULL;
}
}  // namespace

CATListValCATString QKTERootPropertiesOnRepNode::GetListOfEditors() {
  QKTDebugUtil debug("QKTERootPropertiesOnRepNode::GetListOfEditors", 0);
  CATListValCATString Editors;
  CATTry {
    QKTIRepNode_var spIRepNodeOnThis(this);
    QKT_CHECK_VAR_THROW(spIRepNodeOnThis);
    QKTIPdmNode_var spIPdmNode;
    QKT_CHECK_HR_THROW(spIRepNodeOnThis->GetPdmNode(&spIPdmNode, 1, NULL), "spIRepNodeOnThis->GetPdmNode");
    QKT_CHECK_VAR_THROW(spIPdmNode);
    QKTSchemaNode* pSchemaNode = NULL;
    QKT_CHECK_HR_THROW(spIPdmNode->GetSchemaNodePtr(&pSchemaNode), "spIPdmNode->GetSchemaNodePtr");
    QKT_ASSERT_THROW(pSchemaNode != NULL);
    if (HasForm(*pSchemaNode, "Properties")) Editors.Append(CATString("QKTPropertyEditor"));
    if (HasForm(*pSchemaNode, "UpdateItem")) Editors.Append(CATString("QKTUpdateItemEditor"));
  }
  CATCatch(CATError, pError) {
    // The error pool owns the error; the dialog shows no editor of ours.
    QKT_TRACE(pError->GetNLSMessage());
    Editors.RemoveAll();
  }
  CATEndTry;
  return Editors;
}
