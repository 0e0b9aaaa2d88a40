// Fixed-block memory pools: blocks of one size handed out from chunks of many blocks, each chunk
// with its own free list, for the engine's many small objects of a few sizes. Allocation is one
// lock, the hint chunk and one pop; a release is one lock, finding the chunk by address (the chunk
// of the previous release first, else a binary search) and one push. The pool's lock guards the
// pool and all its chunks, so pools may be used from any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <thread>
#include <vector>

// The lock of a pool: its sections are a few instructions long, so taking it is one atomic exchange
// and giving it back one store; a thread that finds it held yields until it is free.
class PoolLock {
 public:
  void lock() noexcept {
    while (held_.exchange(true, std::memory_order_acquire)) {
      while (held_.load(std::memory_order_relaxed)) std::this_thread::yield();
    }
  }
  void unlock() noexcept { held_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> held_{false};
};

// One chunk of a pool's blocks. Its operations run under the lock of the pool that owns it.
class PoolChunk {
 public:
  static constexpr size_t kNoBlock = static_cast<size_t>(-1);

  // Carves `size` bytes at `memory` into blocks, all free. The blocks are handed out in address
  // order at first and the most recently freed one first afterwards: the free list holds the blocks
  // given back, and the blocks from `untouched` on, never handed out, follow it in address order
  // without being linked.
  void Init(void* memory, size_t size, size_t block_size, size_t alignment);
  void* Allocate(size_t size);  // null when size exceeds the stride or no block is free
  bool Spans(const void* address) const { return address >= first_block && address < end; }
  // The index of the block that starts at `block`; kNoBlock when no block of this chunk does.
  size_t IndexOf(const void* block) const;
  // Pushes back the block at `index`; false (nothing changed) for a block that is already free.
  bool Free(size_t index);

  unsigned char* memory = nullptr;
  size_t size = 0;
  unsigned char* first_block = nullptr;
  unsigned char* end = nullptr;
  size_t stride = 0;
  size_t block_count = 0;
  size_t free_count = 0;
  void* free_head = nullptr;  // each block on the free list holds the next one in its first word
  size_t untouched = 0;       // index of the first block never handed out; block_count when none is left
  std::vector<bool> is_free;  // one flag a block, so that a double free is caught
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
  // when it is already free (which also fails an assertion). A chunk that becomes wholly free is
  // released unless it is the pool's last.
  bool Free(void* block);

  size_t BlockSize() const { return block_size_; }
  size_t ChunkCount() const;

 private:
  PoolChunk* NewChunk();
  static void ReleaseChunk(PoolChunk* chunk);
  // The chunk whose blocks span `block`'s address, or null. Blocks are mostly given back near the
  // one given back before, so the chunk found last is tried first.
  PoolChunk* ChunkAround(const void* block);
  void AddChunk(PoolChunk* chunk);
  void RemoveChunk(PoolChunk* chunk);

  std::vector<PoolChunk*> chunks_;      // in creation order: the order allocation searches them
  std::vector<PoolChunk*> by_address_;  // the same chunks by address, for finding a block's chunk
  size_t block_size_;
  size_t alignment_;
  size_t blocks_per_chunk_;
  PoolChunk* hint_ = nullptr;
  PoolChunk* last_found_ = nullptr;  // the chunk of the last block given back, while it exists
  mutable PoolLock lock_;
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
