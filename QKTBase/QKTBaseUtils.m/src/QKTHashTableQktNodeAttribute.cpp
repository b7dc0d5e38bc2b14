/*
 * Stores one object handle under a key, so that a node can be found again by text in a hash table.
 * Hashing and comparing use the key alone, through the base class.
 */
#include "QKTHashTableQktNodeAttribute.h"

QKTHashTableQktNodeAttribute::QKTHashTableQktNodeAttribute(const CATUnicodeString& iKey)
    : QKTHashTableAttribute(iKey, "QKTHashTableQktNodeAttribute") {}

QKTHashTableQktNodeAttribute::QKTHashTableQktNodeAttribute(const CATUnicodeString& iKey,
                                                           const CATBaseUnknown_var& ispNode)
    : QKTHashTableAttribute(iKey, "QKTHashTableQktNodeAttribute"), m_spNode(ispNode) {}

// A copy refers to the same node; the node itself is not duplicated.
QKTHashTableQktNodeAttribute::QKTHashTableQktNodeAttribute(const QKTHashTableQktNodeAttribute& iOther) = default;
QKTHashTableQktNodeAttribute& QKTHashTableQktNodeAttribute::operator=(const QKTHashTableQktNodeAttribute& iOther) =
    default;

// Resetting the handle gives up this entry's hold on the node.
QKTHashTableQktNodeAttribute::~QKTHashTableQktNodeAttribute() { m_spNode = NULL_var; }

unsigned int QKTHashTableQktNodeAttribute::Hash(QKTHashTableQktNodeAttribute* pAttr) {
  return QKTHashTableAttribute::Hash(pAttr);
}

int QKTHashTableQktNodeAttribute::Compare(QKTHashTableQktNodeAttribute* pAttr1, QKTHashTableQktNodeAttribute* pAttr2) {
  return QKTHashTableAttribute::Compare(pAttr1, pAttr2);
}
