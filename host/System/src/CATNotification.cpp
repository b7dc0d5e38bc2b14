/*
 * Keeps the automatic-delete value given at construction and names a notification by what IsA()
 * answers.
 */
#include "CATNotification.h"

CATImplementClass(CATNotification, Implementation, CATBaseUnknown, CATNull)

CATNotification::CATNotification(int iAutomaticDelete) : m_AutomaticDelete(iAutomaticDelete) {}

CATNotification::~CATNotification() {}

CATUnicodeString CATNotification::GetNotificationName() { return CATUnicodeString(IsA()); }
