// The pools of fixed-size blocks that the pieces of nodes come from: blocks are handed out once
// until freed, freed blocks are used again, and a pool whose last block is freed gives its chunks
// back.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "QKTNodeBlockPool.h"

namespace {

TEST(NodeBlockPool, BlocksAreDistinctReusedAndTheChunksGoBackWhenTheLastBlockIsFreed) {
  QKTNodeBlockPool pool(40);
  EXPECT_EQ(pool.BlockSize() % alignof(std::max_align_t), 0u);
  EXPECT_GE(pool.BlockSize(), 40u);

  // Enough blocks for several chunks, each written over whole while the others are held.
  std::vector<unsigned char*> blocks;
  std::set<unsigned char*> distinct;
  for (int i = 0; i < 10000; ++i) {
    unsigned char* p = static_cast<unsigned char*>(pool.Allocate());
    for (size_t b = 0; b < pool.BlockSize(); ++b) p[b] = static_cast<unsigned char>(i);
    blocks.push_back(p);
    distinct.insert(p);
  }
  EXPECT_EQ(distinct.size(), blocks.size());
  for (size_t i = 0; i < blocks.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(blocks[i][0], static_cast<unsigned char>(i));
    EXPECT_EQ(blocks[i][pool.BlockSize() - 1], static_cast<unsigned char>(i));
  }
  EXPECT_EQ(pool.Live(), 10000u);
  const size_t chunks = pool.Chunks();
  EXPECT_GT(chunks, 1u);

  // A freed block is the next one handed out; the pool does not grow for it.
  void* pFreed = blocks[1234];
  pool.Free(pFreed);
  EXPECT_EQ(pool.Live(), 9999u);
  blocks[1234] = static_cast<unsigned char*>(pool.Allocate());
  EXPECT_EQ(blocks[1234], pFreed);
  EXPECT_EQ(pool.Chunks(), chunks);

  // Emptied: one chunk is kept, and the pool starts again at its first block.
  for (unsigned char* p : blocks) pool.Free(p);
  EXPECT_EQ(pool.Live(), 0u);
  EXPECT_EQ(pool.Chunks(), 1u);
  void* pAgain = pool.Allocate();
  EXPECT_TRUE(distinct.count(static_cast<unsigned char*>(pAgain)) == 1);
  pool.Free(pAgain);
  EXPECT_EQ(pool.Chunks(), 1u);
}

struct TSTPooledPiece : public QKTPooled<TSTPooledPiece> {
  virtual ~TSTPooledPiece() = default;
  long m_Value = 0;
};
struct TSTLargerPiece : public TSTPooledPiece {
  long m_More[4] = {1, 2, 3, 4};
};

// A pooled class takes its blocks from its own pool; a class derived from it with a size of its
// own takes the heap, and each goes back where it came from.
TEST(NodeBlockPool, APooledClassTakesItsBlocksAndADerivedClassTakesTheHeap) {
  QKTNodeBlockPool& pool = QKTPoolOf<TSTPooledPiece>();
  const size_t before = pool.Live();
  std::vector<TSTPooledPiece*> pieces;
  for (int i = 0; i < 100; ++i) pieces.push_back(new TSTPooledPiece);
  TSTPooledPiece* pLarger = new TSTLargerPiece;
  EXPECT_EQ(pool.Live(), before + (QKT_NODE_BLOCK_POOL_ON ? 100u : 0u));
  delete pLarger;
  EXPECT_EQ(pool.Live(), before + (QKT_NODE_BLOCK_POOL_ON ? 100u : 0u));
  for (TSTPooledPiece* p : pieces) delete p;
  EXPECT_EQ(pool.Live(), before);
}

}  // namespace
