#include "QKTNodeBlockPool.h"

#include <algorithm>

namespace {
// About this many bytes per chunk: few chunks for a large graph, little waste for a small one.
const size_t kChunkBytes = 64 * 1024;
}  // namespace

// Blocks are large enough to hold the free list's link and aligned for it at least; the chunks
// are aligned for any object.
QKTNodeBlockPool::QKTNodeBlockPool(size_t iBlockSize, size_t iAlign)
    : m_BlockSize((std::max(iBlockSize, sizeof(FreeBlock)) + std::max(iAlign, alignof(FreeBlock)) - 1) /
                  std::max(iAlign, alignof(FreeBlock)) * std::max(iAlign, alignof(FreeBlock))),
      m_BlocksPerChunk(std::max<size_t>(16, kChunkBytes / m_BlockSize)) {}

QKTNodeBlockPool::~QKTNodeBlockPool() {
  for (unsigned char* pChunk : m_Chunks) ::operator delete(pChunk);
}

void QKTNodeBlockPool::NewChunk() {
  unsigned char* pChunk = static_cast<unsigned char*>(::operator new(m_BlockSize * m_BlocksPerChunk));
  m_Chunks.push_back(pChunk);
  m_pBump = pChunk;
  m_pBumpEnd = pChunk + m_BlockSize * m_BlocksPerChunk;
}

void* QKTNodeBlockPool::Allocate() {
  void* pBlock = nullptr;
  if (m_pFree) {
    pBlock = m_pFree;
    m_pFree = m_pFree->pNext;
  } else {
    if (m_pBump == m_pBumpEnd) NewChunk();
    pBlock = m_pBump;
    m_pBump += m_BlockSize;
  }
  ++m_Live;
  return pBlock;
}

void QKTNodeBlockPool::Free(void* ipBlock) {
  FreeBlock* pFree = static_cast<FreeBlock*>(ipBlock);
  pFree->pNext = m_pFree;
  m_pFree = pFree;
  if (--m_Live > 0) return;
  // The last block is back: every chunk but the first goes, and the first is handed out afresh.
  for (size_t i = 1; i < m_Chunks.size(); ++i) ::operator delete(m_Chunks[i]);
  m_Chunks.resize(1);
  m_pFree = nullptr;
  m_pBump = m_Chunks[0];
  m_pBumpEnd = m_Chunks[0] + m_BlockSize * m_BlocksPerChunk;
}

bool QKTNodeBlockPoolIsOn() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#else
  return true;
#endif
}
