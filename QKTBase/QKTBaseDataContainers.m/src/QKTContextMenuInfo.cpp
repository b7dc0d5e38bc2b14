/*
 * Describes one context menu entry, which starts as a disabled command unless its values are
 * passed in.
 */
#include "QKTContextMenuInfo.h"

QKTContextMenuInfo::QKTContextMenuInfo() : m_Type(QKT_CTX_MNU_COMMAND), m_bEnabled(0) {}

QKTContextMenuInfo::QKTContextMenuInfo(QKTCtxMnuInfoType iType, const CATUnicodeString& iusName,
                                       const CATUnicodeString& iusTitle, const CATUnicodeString& iusIconName,
                                       unsigned char ibEnabled)
    : m_Type(iType), m_usName(iusName), m_usTitle(iusTitle), m_usIconName(iusIconName), m_bEnabled(ibEnabled) {}

// The name alone identifies an entry: two with the same name but different titles, icons or types
// are equal.
int QKTContextMenuInfo::operator==(const QKTContextMenuInfo& iOther) const { return m_usName == iOther.m_usName; }

int QKTContextMenuInfo::operator!=(const QKTContextMenuInfo& iOther) const { return !(*this == iOther); }
