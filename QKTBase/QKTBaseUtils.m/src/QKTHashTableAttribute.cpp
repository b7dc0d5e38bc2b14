#include "QKTHashTableAttribute.h"

#include <cstring>
#include <new>

#include "QKTFailureChecks.h"
#include "QKTNodeBlockPool.h"
#include "QKTTextHash.h"

unsigned int operator%=(unsigned int& h, const CATUnicodeString& iText) {
  h = QKTTextHash(iText);
  return h;
}

namespace {

// Entries come from pools of blocks of their size, rounded up to 16 bytes, so that making and
// deleting one costs no heap call and entries made together lie together. Larger entries take
// the heap.
const std::size_t kPoolGrain = 16;
const std::size_t kLargestPooled = 512;

// The pool of the size, made on first use and kept for the life of the process: entries of
// global tables are deleted while the program ends, after the statics.
QKTNodeBlockPool& EntryPool(std::size_t iSize) {
  static QKTNodeBlockPool* s_pPools[kLargestPooled / kPoolGrain] = {};
  const std::size_t index = (iSize + kPoolGrain - 1) / kPoolGrain - 1;
  QKTNodeBlockPool*& pPool = s_pPools[index];
  if (!pPool) pPool = new QKTNodeBlockPool((index + 1) * kPoolGrain);
  return *pPool;
}

}  // namespace

// The pools are off under the address sanitizer: every entry is then a heap block of its own, so
// that a leaked entry or a use after delete is reported as such.
const bool kPooledEntries = QKT_NODE_BLOCK_POOL_ON;

void* QKTHashTableAttribute::operator new(std::size_t iSize) {
  if (!kPooledEntries || iSize > kLargestPooled) return ::operator new(iSize);
  return EntryPool(iSize).Allocate();
}

void* QKTHashTableAttribute::operator new(std::size_t iSize, const std::nothrow_t&) noexcept {
  try {
    return operator new(iSize);
  } catch (...) {
    return nullptr;
  }
}

void QKTHashTableAttribute::operator delete(void* ipBlock, std::size_t iSize) noexcept {
  if (!ipBlock) return;
  if (!kPooledEntries || iSize > kLargestPooled) {
    ::operator delete(ipBlock);
    return;
  }
  EntryPool(iSize).Free(ipBlock);
}

QKTHashTableAttribute::QKTHashTableAttribute(const CATUnicodeString& iKey, const char* iKindName)
    : m_usKey(iKey), m_KeyHash(QKTTextHash(iKey)), m_KindName(iKindName ? iKindName : "") {}

QKTHashTableAttribute::QKTHashTableAttribute(const QKTHashTableAttribute& iOther) = default;
QKTHashTableAttribute& QKTHashTableAttribute::operator=(const QKTHashTableAttribute& iOther) = default;
QKTHashTableAttribute::~QKTHashTableAttribute() = default;

int QKTHashTableAttribute::operator==(const QKTHashTableAttribute& iOther) const {
  return (m_KeyHash == iOther.m_KeyHash && m_usKey == iOther.m_usKey) ? 1 : 0;
}

int QKTHashTableAttribute::operator!=(const QKTHashTableAttribute& iOther) const {
  return (*this == iOther) ? 0 : 1;
}

int QKTHashTableAttribute::IsAKindOf(const CATUnicodeString& iName) const {
  return std::strcmp(m_KindName, iName.ConvertToChar()) == 0 ? 1 : 0;
}

unsigned int QKTHashTableAttribute::Hash(QKTHashTableAttribute* pAttr) {
  QKT_ASSERT_THROW(pAttr != NULL);
  return pAttr->m_KeyHash;
}

int QKTHashTableAttribute::Compare(QKTHashTableAttribute* pAttr1, QKTHashTableAttribute* pAttr2) {
  if (!pAttr1 || !pAttr2) return -2;
  return (*pAttr1 == *pAttr2) ? 0 : 1;
}
