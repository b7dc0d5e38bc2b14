// Fixed-size blocks for the many small objects that make up the nodes of a graph (the node
// components and their data extensions) and the entries of the keyed tables: a class that
// derives from QKTPooled<Class> is allocated from a pool of blocks of its own size instead of one
// heap allocation each (the table entries take the pool of their size the same way).
//
// The blocks of one class lie side by side in large chunks, so the pieces of nodes made together
// stay together in memory, and making or freeing one is a pointer swap. When the last block of a
// pool is freed (a graph emptied at logout or reset), the pool gives its chunks back at once, so
// a process that fills and empties graphs returns to the same size.
//
// One thread, like the rest of the add-in. Under AddressSanitizer the classes take the plain heap,
// so that every object keeps its own checked allocation.
#ifndef QKTNodeBlockPool_h
#define QKTNodeBlockPool_h

#include <cstddef>
#include <new>
#include <vector>

class QKTNodeBlockPool {
 public:
  // Blocks of at least that size, aligned as told (for any object unless told; never less than a
  // pointer).
  explicit QKTNodeBlockPool(size_t iBlockSize, size_t iAlign = alignof(std::max_align_t));
  ~QKTNodeBlockPool();
  QKTNodeBlockPool(const QKTNodeBlockPool&) = delete;
  QKTNodeBlockPool& operator=(const QKTNodeBlockPool&) = delete;

  size_t BlockSize() const { return m_BlockSize; }
  void* Allocate();
  // A block of this pool, allocated and not yet freed.
  void Free(void* ipBlock);
  // Blocks handed out and not freed; chunks held.
  size_t Live() const { return m_Live; }
  size_t Chunks() const { return m_Chunks.size(); }

 private:
  struct FreeBlock {
    FreeBlock* pNext;
  };
  void NewChunk();

  size_t m_BlockSize;
  size_t m_BlocksPerChunk;
  std::vector<unsigned char*> m_Chunks;
  FreeBlock* m_pFree = nullptr;
  unsigned char* m_pBump = nullptr;  // the next block never handed out, in the last chunk
  unsigned char* m_pBumpEnd = nullptr;
  size_t m_Live = 0;
};

// Whether the pools hand out blocks: not under AddressSanitizer, where every block is a heap
// object of its own and keeps its checks. Decided where the pool is compiled, so that a block
// allocated in one source is freed the same way in any other, instrumented or not (the sanitizer
// build's test code is not).
bool QKTNodeBlockPoolIsOn();
#define QKT_NODE_BLOCK_POOL_ON QKTNodeBlockPoolIsOn()

// The pool of the class's blocks (aligned as the class needs), made on first use and kept for the
// life of the process (a node may be freed during the process's exit, after the statics).
template <class T>
QKTNodeBlockPool& QKTPoolOf() {
  static QKTNodeBlockPool* s_pPool = new QKTNodeBlockPool(sizeof(T), alignof(T));
  return *s_pPool;
}

// Allocation of T from its pool. A class derived from T with a size of its own takes the heap.
template <class T>
class QKTPooled {
 public:
  static void* operator new(std::size_t iSize) {
    if (!QKT_NODE_BLOCK_POOL_ON || iSize != sizeof(T)) return ::operator new(iSize);
    return QKTPoolOf<T>().Allocate();
  }
  static void operator delete(void* ipBlock, std::size_t iSize) {
    if (!ipBlock) return;
    if (!QKT_NODE_BLOCK_POOL_ON || iSize != sizeof(T)) {
      ::operator delete(ipBlock);
      return;
    }
    QKTPoolOf<T>().Free(ipBlock);
  }
};

#endif
