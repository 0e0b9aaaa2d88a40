// Fixed-block memory pools: blocks of one size handed out from chunks of many blocks, each chunk
// with its own free list, for the engine's many small objects of a few sizes. Allocation is one
// lock, the hint chunk and one pop. Each pool and each chunk has its own lock (pool lock first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

class PoolChunk {
 public:
  // Carves `size` bytes at `memory` into blocks and links them in address order.
  void Init(void* memory, size_t size, size_t block_size, size_t alignment);
  void* Allocate(size_t size);  // null when size exceeds the stride or no block is free
  bool Holds(const void* block) const;  // a block of this chunk starts at `block`
  // Pushes a block back; false (nothing changed) for a block that is already free.
  bool Free(void* block);

  unsigned char* memory = nullptr;
  size_t size = 0;
  unsigned char* first_block = nullptr;
  unsigned char* end = nullptr;
  size_t stride = 0;
  size_t block_count = 0;
  size_t free_count = 0;
  void* free_head = nullptr;  // each free block's first word holds the next free block
  std::vector<bool> is_free;  // one flag a block, so that a double free is caught
  std::mutex lock;
};

class FixedBlockPool {
 public:
  static constexpr size_t kDefaultBlocksPerChunk = 4096;
  static constexpr size_t kDefaultAlignment = alignof(std::max_align_t) < 8 ? alignof(std::max_align_t) : 8;

  FixedBlockPool(size_t block_size, size_t blocks_per_chunk = kDefaultBlocksPerChunk,
                 size_t alignment = kDefaultAlignment);
  ~FixedBlockPool();
  FixedBlockPool(const FixedBlockPool&) = delete;
  FixedBlockPool& operator=(const FixedBlockPool&) = delete;

  // A block of the pool's size; null when `size` exceeds the block size or no chunk can be made.
  void* Allocate(size_t size);
  // Returns a block; false (nothing changed) when it is not the start of a block of this pool, or
  // when it is already free (which also fails an assertion). A chunk that becomes wholly free is released unless it is the
  // pool's last.
  bool Free(void* block);

  size_t BlockSize() const { return block_size_; }
  size_t ChunkCount() const;

 private:
  PoolChunk* NewChunk();
  static void ReleaseChunk(PoolChunk* chunk);

  std::vector<PoolChunk*> chunks_;
  size_t block_size_;
  size_t alignment_;
  size_t blocks_per_chunk_;
  PoolChunk* hint_ = nullptr;
  mutable std::mutex lock_;
};

// Makes `operator new` and `operator delete` of a class use one pool sized for that class.
// The pool is a function-local static, so it exists before any object of the class, whatever the
// order of static construction across files. A pool that cannot give a block throws std::bad_alloc.
// A derived class larger than T must not inherit this allocation: it gets std::bad_alloc.
template <typename T>
class PoolAllocated {
 public:
  static FixedBlockPool& Pool() {
    static FixedBlockPool pool(sizeof(T));
    return pool;
  }
  static void* operator new(size_t size) {
    void* block = Pool().Allocate(size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
  }
  static void operator delete(void* block) {
    if (block) Pool().Free(block);
  }
};
