/*
 * Uses the host's request for a sub-menu as the moment to preselect. The rep node is resolved to
 * its PDM node, which is then told to preselect its rep nodes. Errors on the way are cleared or
 * caught and the result is null in each case, so the caller cannot tell a failed preselection from
 * a successful one.
 */
#include "QKTEContextualSubMenuOnRepNode.h"

#include "CATError.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTILinkToPsn.h"
#include "QKTIPdmNode.h"
#include "QKTIRepNode.h"

QKTEContextualSubMenuOnRepNode::QKTEContextualSubMenuOnRepNode() {
  QKTDebugUtil debug("QKTEContextualSubMenuOnRepNode::QKTEContextualSubMenuOnRepNode", 0);
}

QKTEContextualSubMenuOnRepNode::~QKTEContextualSubMenuOnRepNode() {
  QKTDebugUtil debug("QKTEContextualSubMenuOnRepNode::~QKTEContextualSubMenuOnRepNode", 0);
}

CATCmdContainer* QKTEContextualSubMenuOnRepNode::GetContextualSubMenu() {
  QKTDebugUtil debug("QKTEContextualSubMenuOnRepNode::GetContextualSubMenu", 0);
  CATTry {
    QKTIRepNode_var spIRepNodeOnThis(GetImpl());
    QKT_CHECK_VAR_THROW(spIRepNodeOnThis);
    QKTIPdmNode_var spIPdmNodeForPreselect;
    if (SUCCEEDED(spIRepNodeOnThis->GetPdmNode(&spIPdmNodeForPreselect, 0, nullptr)) && !!spIPdmNodeForPreselect) {
      // The handle serves as a condition only: a rep node without this interface throws here, and
      // the preselection is skipped.
      QKTILinkToPsn_var spILinkToPsnOnThis(GetImpl());
      QKT_CHECK_VAR_THROW(spILinkToPsnOnThis);
      // A failed preselection is traced and its error dropped instead of thrown, since the menu
      // does not depend on it.
      if (FAILED(spIPdmNodeForPreselect->PreselectRepNodes())) {
        QKT_TRACE("QKTEContextualSubMenuOnRepNode::GetContextualSubMenu -> spIPdmNodeForPreselect->PreselectRepNodes !");
        CATError::CATCleanLastError();
      }
    } else {
      CATError::CATCleanLastError();  // a rep node that shows nothing preselects nothing
    }
  }
  CATCatch(CATError, pError) {
    // The error pool owns the error.
    if (pError != nullptr) QKT_TRACE(pError->GetNLSMessage());
  }
  CATEndTry;
  return nullptr;
}
