#include "lib/pool.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "lib/error.h"

namespace {

constexpr size_t kPerChunk = 4096;

TEST(FixedBlockPool, BlocksAreSizedForThisMachine) {
  FixedBlockPool pool(12);
  EXPECT_EQ(pool.BlockSize(), 16u);  // raised to the 8-byte alignment
  void* a = pool.Allocate(12);
  void* b = pool.Allocate(1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 8, 0u);
  EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), 16);  // address order at first
  EXPECT_EQ(pool.Allocate(17), nullptr);                          // larger than a block
  EXPECT_TRUE(pool.Free(a));
  EXPECT_TRUE(pool.Free(b));
}

TEST(FixedBlockPool, GrowsByWholeChunksAndReleasesEmptyOnes) {
  FixedBlockPool pool(24);
  std::vector<void*> first;
  for (size_t i = 0; i < kPerChunk; ++i) first.push_back(pool.Allocate(24));
  EXPECT_EQ(pool.ChunkCount(), 1u);
  std::set<void*> unique(first.begin(), first.end());
  EXPECT_EQ(unique.size(), kPerChunk);

  std::vector<void*> second;
  second.push_back(pool.Allocate(24));  // the 4097th makes a second chunk
  EXPECT_EQ(pool.ChunkCount(), 2u);
  for (int i = 0; i < 9; ++i) second.push_back(pool.Allocate(24));

  // Blocks given back in turn to both chunks: each is found in its own chunk.
  for (size_t i = 0; i < second.size(); ++i) {
    EXPECT_TRUE(pool.Free(first[i]));
    EXPECT_TRUE(pool.Free(second[i]));
  }
  EXPECT_EQ(pool.ChunkCount(), 1u);  // the second chunk was wholly free: released
  EXPECT_FALSE(pool.Free(second.back()));  // a block of the released chunk is no longer the pool's

  for (size_t i = second.size(); i < first.size(); ++i) EXPECT_TRUE(pool.Free(first[i]));
  EXPECT_EQ(pool.ChunkCount(), 1u);  // never the last chunk
}

TEST(FixedBlockPool, FreedBlockComesBackFirst) {
  FixedBlockPool pool(32);
  void* a = pool.Allocate(32);
  void* b = pool.Allocate(32);
  ASSERT_TRUE(pool.Free(a));
  EXPECT_EQ(pool.Allocate(32), a);
  pool.Free(a);
  pool.Free(b);
}

std::vector<std::string> g_failed_checks;
void RecordCheck(const char* expression, const char*, int) { g_failed_checks.emplace_back(expression); }

TEST(FixedBlockPool, ForeignPointersAreRefused) {
  FixedBlockPool pool(16);
  void* a = pool.Allocate(16);
  int outside = 0;
  g_failed_checks.clear();
  AssertHandler previous = SetAssertHandler(&RecordCheck);
  EXPECT_FALSE(pool.Free(&outside));
  EXPECT_FALSE(pool.Free(nullptr));
  EXPECT_FALSE(pool.Free(static_cast<char*>(a) + 1));  // inside a block, not its start
  SetAssertHandler(previous);
  EXPECT_TRUE(g_failed_checks.empty());  // not blocks of the pool: no double free is reported
  EXPECT_TRUE(pool.Free(a));
}

TEST(FixedBlockPool, DoubleFreeIsCaughtAndChangesNothing) {
  FixedBlockPool pool(16);
  void* a = pool.Allocate(16);
  void* b = pool.Allocate(16);
  ASSERT_TRUE(pool.Free(a));
  g_failed_checks.clear();
  AssertHandler previous = SetAssertHandler(&RecordCheck);
  EXPECT_FALSE(pool.Free(a));
  SetAssertHandler(previous);
  EXPECT_EQ(g_failed_checks.size(), 1u);
  // The free list is intact: the block is handed out once, not twice.
  void* c = pool.Allocate(16);
  void* d = pool.Allocate(16);
  EXPECT_EQ(c, a);
  EXPECT_NE(d, a);
  pool.Free(b);
  pool.Free(c);
  pool.Free(d);
}

struct Pooled : PoolAllocated<Pooled> {
  void* link;
  double value;
  int extra[3];
};

TEST(PoolAllocated, UsesAPoolSizedForTheType) {
  auto* p = new Pooled;
  auto* q = new Pooled;
  EXPECT_GE(Pooled::Pool().BlockSize(), sizeof(Pooled));
  EXPECT_EQ(static_cast<size_t>(reinterpret_cast<char*>(q) - reinterpret_cast<char*>(p)), Pooled::Pool().BlockSize());
  delete p;
  delete q;
}

struct Larger : Pooled {
  char more[64];
};

TEST(PoolAllocated, ABlockTooSmallThrowsBadAlloc) { EXPECT_THROW(new Larger, std::bad_alloc); }

}  // namespace
