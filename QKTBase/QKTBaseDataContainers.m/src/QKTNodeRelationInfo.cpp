/*
 * Pairs the name of a relation with its direction, both kept as plain strings. The direction is
 * not checked against a set of values.
 */
#include "QKTNodeRelationInfo.h"

// Without arguments the direction starts as the text UNDEFINED while the name stays empty, so an
// unset direction can be told from an empty one.
QKTNodeRelationInfo::QKTNodeRelationInfo() : m_usRelationDirection("UNDEFINED") {}

QKTNodeRelationInfo::QKTNodeRelationInfo(const CATUnicodeString& iusRelationName,
                                         const CATUnicodeString& iusRelationDirection)
    : m_usRelationName(iusRelationName), m_usRelationDirection(iusRelationDirection) {}

QKTNodeRelationInfo::~QKTNodeRelationInfo() = default;

void QKTNodeRelationInfo::SetRelationName(const CATUnicodeString& iusRelationName) {
  m_usRelationName = iusRelationName;
}

void QKTNodeRelationInfo::SetRelationDirection(const CATUnicodeString& iusRelationDirection) {
  m_usRelationDirection = iusRelationDirection;
}

CATUnicodeString QKTNodeRelationInfo::GetRelationName() const { return m_usRelationName; }

CATUnicodeString QKTNodeRelationInfo::GetRelationDirection() const { return m_usRelationDirection; }

// Both strings must match; the same relation in another direction is a different entry.
int QKTNodeRelationInfo::operator==(const QKTNodeRelationInfo& iOther) const {
  return m_usRelationName == iOther.m_usRelationName && m_usRelationDirection == iOther.m_usRelationDirection;
}

int QKTNodeRelationInfo::operator!=(const QKTNodeRelationInfo& iOther) const { return !(*this == iOther); }
