/*
 * Carries a pair of QKTIRepNode handles and a product handle from the sender of a notification to
 * its receivers. The sender fills the members through the setters before sending, and receivers
 * read them back through the getters. The left and right nodes are set together and both are
 * checked, while the product is stored without a check and may therefore be a null handle.
 */
#include "QKTCreateRelationNotif.h"

#include "QKTFailureChecks.h"

CATImplementClass(QKTCreateRelationNotif, Implementation, CATBaseUnknown, CATNull)

QKTCreateRelationNotif::QKTCreateRelationNotif() : CATNotification(0) {}

QKTCreateRelationNotif::~QKTCreateRelationNotif() {}

HRESULT QKTCreateRelationNotif::SetLeftAndRightObject(const QKTIRepNode_var& spIRepNodeOnLeftObject,
                                                      const QKTIRepNode_var& spIRepNodeOnRightObject) {
  QKTDebugUtil debug("QKTCreateRelationNotif::SetLeftAndRightObject", 0);
  // Both handles are checked ahead of the first assignment, so that a failed check does not leave
  // a new left node beside an old right one.
  QKT_CHECK_VAR(spIRepNodeOnLeftObject);
  QKT_CHECK_VAR(spIRepNodeOnRightObject);
  m_spIRepNodeOnLeftObject = spIRepNodeOnLeftObject;
  m_spIRepNodeOnRightObject = spIRepNodeOnRightObject;
  QKT_RETURN_OK;
}

HRESULT QKTCreateRelationNotif::GetLeftAndRightObject(QKTIRepNode_var* pspIRepNodeOnLeftObject,
                                                      QKTIRepNode_var* pspIRepNodeOnRightObject) {
  QKTDebugUtil debug("QKTCreateRelationNotif::GetLeftAndRightObject", 0);
  QKT_ASSERT(pspIRepNodeOnLeftObject != NULL);
  QKT_ASSERT(pspIRepNodeOnRightObject != NULL);
  *pspIRepNodeOnLeftObject = m_spIRepNodeOnLeftObject;
  *pspIRepNodeOnRightObject = m_spIRepNodeOnRightObject;
  QKT_RETURN_OK;
}

HRESULT QKTCreateRelationNotif::SetPsnInstanceNode(const CATIProduct_var& spIProductOnPsnInstanceNode) {
  QKTDebugUtil debug("QKTCreateRelationNotif::SetPsnInstanceNode", 0);
  m_spIProductOnPsnInstanceNode = spIProductOnPsnInstanceNode;
  QKT_RETURN_OK;
}

HRESULT QKTCreateRelationNotif::GetPsnInstanceNode(CATIProduct_var* pspIProductOnPsnInstanceNode) {
  QKTDebugUtil debug("QKTCreateRelationNotif::GetPsnInstanceNode", 0);
  QKT_ASSERT(pspIProductOnPsnInstanceNode != NULL);
  *pspIProductOnPsnInstanceNode = m_spIProductOnPsnInstanceNode;
  QKT_RETURN_OK;
}

CATUnicodeString QKTCreateRelationNotif::GetNotificationName() { return "QKTCreateRelationNotif"; }
