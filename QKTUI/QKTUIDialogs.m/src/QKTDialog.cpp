// The base of the add-in's dialogs.
#include "QKTDialog.h"

#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTUserInterfaceUtil.h"

// Gives derived dialogs a common way to manage callbacks, find resource files and check form
// attributes. A derived class passes the ids of its subscriptions to AddCallbackId, and the
// destructor removes whatever was collected. CheckAttributes first reads the form's fields and
// then checks their values, with the findings returned through its pointers.
QKTDialog::QKTDialog(CATDialog* iParent, const CATString& iDialogObjectName, CATDlgStyle iStyle)
    : CATDlgDialog(iParent, iDialogObjectName, iStyle) {
  QKTDebugUtil debug("QKTDialog::QKTDialog (2)", 0);
}

QKTDialog::~QKTDialog() {
  // The derived part is already destroyed here, so the ids must be enough to remove the
  // subscriptions.
  for (const QKTCallbackId& id : m_CallbackIds) RemoveAnalyseNotificationCB(id.GetId());
  m_CallbackIds.RemoveAll();
}

void QKTDialog::AddCallbackId(const QKTCallbackId& iId) {
  // An id of 0 counts as no subscription and is not kept.
  if (iId.GetId() != 0) m_CallbackIds.Append(iId);
}

CATString QKTDialog::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "QKTDialog";
  return CATDlgDialog::GetResourceFilename(iLevel - 1);
}

HRESULT QKTDialog::CheckAttributes(QKTFormAttrListCont* pFormAttrListCont, CATListValCATUnicodeString* pAttrNamesList,
                                   CATListPtrQKTAttributeValuesContainer* pAttrValuesList,
                                   CATUnicodeString* pusMissingAttrName, unsigned char* pbRequiredAttrsFilled,
                                   unsigned char* pbPassedAllChecks,
                                   CATListPtrQKTDialogElementContainer* pListOfDialogElements) {
  // S_OK only says that both steps ran; the caller must also read *pbRequiredAttrsFilled and
  // *pbPassedAllChecks.
  QKTDebugUtil debug("QKTDialog::CheckAttributes", 0);
  QKT_ASSERT(pFormAttrListCont != NULL);
  QKT_ASSERT(pAttrNamesList != NULL);
  QKT_ASSERT(pAttrValuesList != NULL);
  QKT_ASSERT(pusMissingAttrName != NULL);
  QKT_ASSERT(pbRequiredAttrsFilled != NULL);
  QKT_ASSERT(pbPassedAllChecks != NULL);
  QKT_CHECK_HR(QKTUserInterfaceUtil::GetAllDialogContainerAttributes(pFormAttrListCont, pAttrNamesList, pAttrValuesList,
                                                                     pbRequiredAttrsFilled, pListOfDialogElements,
                                                                     pusMissingAttrName),
               "QKTUserInterfaceUtil::GetAllDialogContainerAttributes");
  QKT_CHECK_HR(QKTUserInterfaceUtil::CheckAttributeValues(pFormAttrListCont, pbPassedAllChecks),
               "QKTUserInterfaceUtil::CheckAttributeValues");
  return S_OK;
}
