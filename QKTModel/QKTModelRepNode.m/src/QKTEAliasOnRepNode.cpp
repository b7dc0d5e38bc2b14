/*
 * Answers the host's question for the name of a rep node. GetAlias starts from a neutral text,
 * replaces it once the rep node has answered, and turns errors thrown on the way back into that
 * text, while SetAlias ignores the name it is given.
 */
#include "QKTEAliasOnRepNode.h"

#include "CATError.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTIRepNode.h"

QKTEAliasOnRepNode::QKTEAliasOnRepNode() = default;
QKTEAliasOnRepNode::~QKTEAliasOnRepNode() = default;

CATUnicodeString QKTEAliasOnRepNode::GetAlias() {
  QKTDebugUtil debug("QKTEAliasOnRepNode::GetAlias", 0);
  CATUnicodeString usAlias("Node");
  CATTry {
    QKTIRepNode_var spIRepNodeOnThis(this);
    QKT_CHECK_VAR_THROW(spIRepNodeOnThis);
    unsigned char bIsRepDefaultNode = 0;
    QKT_CHECK_HR_THROW(spIRepNodeOnThis->IsRepDefaultNode(&bIsRepDefaultNode), "spIRepNodeOnThis->IsRepDefaultNode");
    if (bIsRepDefaultNode) {
      usAlias = "Default Node";
    } else {
      CATUnicodeString usDisplayString;
      // A failing display string is not thrown: the alias simply keeps the "Node" it was
      // initialised with.
      if (SUCCEEDED(spIRepNodeOnThis->GetDisplayString(&usDisplayString))) usAlias = usDisplayString;
    }
  }
  CATCatch(CATError, pError) {
    // The error pool owns the error; the host gets the neutral name.
    QKT_TRACE(pError->GetNLSMessage());
    usAlias = "Node";
  }
  CATEndTry;
  return usAlias;
}

void QKTEAliasOnRepNode::SetAlias(const CATUnicodeString&) {
  QKTDebugUtil debug("QKTEAliasOnRepNode::SetAlias", 0);
}
