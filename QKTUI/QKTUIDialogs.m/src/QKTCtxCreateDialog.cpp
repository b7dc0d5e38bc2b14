// The context create dialog: the class of a context create handed to the class-attribute dialog.
#include "QKTCtxCreateDialog.h"

#include "CATError.h"
#include "QKTCreateClassAttrsDialog.h"
#include "QKTDebugUtil.h"
#include "QKTDialogParent.h"
#include "QKTExpDlgRelCtxCreateInfo.h"
#include "QKTFailureChecks.h"
#include "QKTSchemaObject.h"
#include "QKTUserInterfaceUtil.h"

namespace {

// The class to create, checked before the dialog is made.
CATUnicodeString CtxCreateClassToCreate(QKTExpDlgRelCtxCreateInfo* pExpandInfo) {
  QKT_ASSERT_THROW(pExpandInfo != NULL);
  QKTSchemaObject* pObject = pExpandInfo->GetObjectPtr();
  QKT_ASSERT_THROW(pObject != NULL);
  return pObject->GetName();
}

}  // namespace

// The class name is read while the members are initialised, so a null pExpandInfo, or one without
// an object, makes the constructor throw; callers have to expect that. Afterwards the dialog works
// from the copied name alone.
QKTCtxCreateDialog::QKTCtxCreateDialog(QKTExpDlgRelCtxCreateInfo* pExpandInfo)
    : QKTDialog(QKTApplicationDocumentWindow(), "QKTCtxCreateDialog", 0x44001), m_usClassName(CtxCreateClassToCreate(pExpandInfo)) {}

QKTCtxCreateDialog::~QKTCtxCreateDialog() { m_usClassName = CATUnicodeString(); }

CATString QKTCtxCreateDialog::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "QKTCtxCreateDialog";
  if (iLevel == 1) return "QKTDialog";
  return CATDlgDialog::GetResourceFilename(iLevel - 2);
}

// Serves as a go-between: it opens the attribute dialog for a context create, with neither a node
// pair nor a product, and then gives itself up. Callers should not keep the pointer after this
// call.
void QKTCtxCreateDialog::Build() {
  QKTDebugUtil debug("QKTCtxCreateDialog::Build", 0);
  CATTry {
    QKTCreateClassAttrsDialog* pCtxCreateDialogWindow =
        new QKTCreateClassAttrsDialog(m_usClassName, CONTEXT_CREATE_OBJECT, QKTIRepNode_var(), QKTIRepNode_var(), NULL);
    QKT_ASSERT_THROW(pCtxCreateDialogWindow != NULL);
    pCtxCreateDialogWindow->Build();
    pCtxCreateDialogWindow->SetVisibility(CATDlgShow);
  }
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
  // Placed after the try block, so this dialog goes whether or not the attribute dialog could be
  // opened.
  RequestDelayedDestruction();
}

void QKTCtxCreateDialog::Cancel(CATCommand*, CATNotification* iNotification, CATCommandClientData) {
  QKTDebugUtil debug("QKTCtxCreateDialog::Cancel", 0);
  RequestDelayedDestruction();
  // Still possible after the request above, because the destruction is delayed.
  if (GetFather() && iNotification) SendNotification(GetFather(), iNotification);
}
