/*
 * Holds an event name from construction on and converts it to a CATUnicodeString each time the
 * notification's name is asked for.
 */
#include "CATDlgNotification.h"

CATImplementClass(CATDlgNotification, Implementation, CATNotification, CATNull)

CATDlgNotification::CATDlgNotification(const CATString& iEventName) : CATNotification(0), m_eventName(iEventName) {}

CATDlgNotification::~CATDlgNotification() = default;

CATUnicodeString CATDlgNotification::GetNotificationName() { return CATUnicodeString(m_eventName.CastToCharPtr()); }
