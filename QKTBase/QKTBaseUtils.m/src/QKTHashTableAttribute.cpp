#include "QKTHashTableAttribute.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "QKTFailureChecks.h"
#include "QKTTextHash.h"

unsigned int operator%=(unsigned int& h, const CATUnicodeString& iText) {
  h = QKTTextHash(iText);
  return h;
}

namespace {

// Pools of entry blocks, one per size (rounded up to 16 bytes). A pool carves its blocks from
// chunks of 64 KB, in address order, and keeps freed blocks on a list for the next entry of
// the size: entries made together lie together, and making and deleting one costs no heap
// call. When the last block of a pool is freed (a table emptied), its chunks go back to the
// heap but one. Sizes past the largest pool use the heap directly.
class QKTEntryPools {
 public:
  static constexpr std::size_t kGrain = 16;
  static constexpr std::size_t kLargest = 512;
  static constexpr std::size_t kChunkBytes = 64 * 1024;

  static std::size_t Rounded(std::size_t iSize) { return (iSize + kGrain - 1) / kGrain * kGrain; }

  void* Take(std::size_t iSize) {
    Pool& pool = m_pools[Rounded(iSize) / kGrain - 1];
    std::lock_guard<std::mutex> lock(m_mutex);
    void* pBlock = pool.free;
    if (pBlock) {
      pool.free = *static_cast<void**>(pBlock);
    } else {
      const std::size_t blockBytes = Rounded(iSize);
      if (!pool.chunk || pool.used + blockBytes > kChunkBytes) {
        // A chunk starts with the link to the pool's previous chunk.
        char* pChunk = static_cast<char*>(std::malloc(kChunkBytes));
        if (!pChunk) throw std::bad_alloc();
        *reinterpret_cast<char**>(pChunk) = pool.chunk;
        pool.chunk = pChunk;
        pool.used = kGrain;
      }
      pBlock = pool.chunk + pool.used;
      pool.used += blockBytes;
    }
    ++pool.live;
    return pBlock;
  }

  void Give(void* ipBlock, std::size_t iSize) {
    Pool& pool = m_pools[Rounded(iSize) / kGrain - 1];
    std::lock_guard<std::mutex> lock(m_mutex);
    if (--pool.live == 0) {
      // Every block is free: the chunks go back to the heap, with the free list that runs
      // through them, but the newest, which starts afresh (an entry made and deleted over and
      // over does not take and give back a chunk each time).
      char* pOlder = *reinterpret_cast<char**>(pool.chunk);
      while (pOlder) {
        char* pPrevious = *reinterpret_cast<char**>(pOlder);
        std::free(pOlder);
        pOlder = pPrevious;
      }
      *reinterpret_cast<char**>(pool.chunk) = nullptr;
      pool.free = nullptr;
      pool.used = kGrain;
      return;
    }
    *static_cast<void**>(ipBlock) = pool.free;
    pool.free = ipBlock;
  }

 private:
  struct Pool {
    char* chunk = nullptr;  // the chunk blocks are carved from; it links to the ones before
    std::size_t used = 0;   // bytes of that chunk handed out
    void* free = nullptr;   // freed blocks, each holding the next
    std::size_t live = 0;   // blocks handed out and not freed
  };
  std::mutex m_mutex;
  Pool m_pools[kLargest / kGrain];
};

// Made once and never destroyed: entries of global tables are deleted while the program ends,
// in an order no destructor of a static pool could wait for.
QKTEntryPools& EntryPools() {
  static QKTEntryPools* s_pPools = new QKTEntryPools();
  return *s_pPools;
}

}  // namespace

// Under the address sanitizer every entry is a heap block of its own, so that a leaked entry or
// a use after delete is reported as such.
#if defined(__SANITIZE_ADDRESS__)
const bool kPooledEntries = false;
#else
const bool kPooledEntries = true;
#endif

void* QKTHashTableAttribute::operator new(std::size_t iSize) {
  if (!kPooledEntries || iSize > QKTEntryPools::kLargest) return ::operator new(iSize);
  return EntryPools().Take(iSize);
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
  if (!kPooledEntries || iSize > QKTEntryPools::kLargest) {
    ::operator delete(ipBlock);
    return;
  }
  EntryPools().Give(ipBlock, iSize);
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
