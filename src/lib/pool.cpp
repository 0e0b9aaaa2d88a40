/*
 * Implements the chunked fixed-block pool. FixedBlockPool turns requests into calls on PoolChunk:
 * Allocate tries the hint chunk, then the other chunks in creation order, then a new chunk; Free
 * finds the chunk by address, pushes the block on that chunk's free list and releases the chunk
 * when it is wholly free and not the only one. chunks_ and by_address_ hold the same chunks,
 * changed together by AddChunk and RemoveChunk. Allocate, Free and ChunkCount take lock_.
 */
#include "lib/pool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "lib/error.h"

namespace {

size_t RoundUp(size_t value, size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

}  // namespace

void PoolChunk::Init(void* mem, size_t bytes, size_t block_size, size_t alignment) {
  // At least pointer size, since a free block stores the free list's link in its first word.
  alignment = std::max(alignment, sizeof(void*));
  memory = static_cast<unsigned char*>(mem);
  size = bytes;
  uintptr_t base = reinterpret_cast<uintptr_t>(memory);
  // Rounds the start up to the alignment; for example, a base 4 past a multiple of 16 with
  // alignment 16 starts 12 bytes in.
  first_block = memory + (RoundUp(base, alignment) - base);
  // Example: block_size 20 with alignment 8 gives stride 24.
  stride = RoundUp(std::max(block_size, sizeof(void*)), alignment);
  size_t usable = static_cast<size_t>(memory + size - first_block);
  // No blocks when the alignment step runs past the region's end.
  block_count = first_block <= memory + size ? usable / stride : 0;
  end = first_block + block_count * stride;
  free_count = block_count;
  is_free.assign(block_count, true);
  free_head = nullptr;
  untouched = 0;
}

void* PoolChunk::Allocate(size_t bytes) {
  if (bytes > stride) return nullptr;
  void* block;
  size_t index;
  if (free_head != nullptr) {
    block = free_head;
    std::memcpy(&free_head, block, sizeof(free_head));
    // The popped block's index comes from its offset, so that its is_free flag can be cleared.
    index = static_cast<size_t>(static_cast<unsigned char*>(block) - first_block) / stride;
  } else if (untouched < block_count) {
    // Blocks never handed out are taken in address order without a list, so Init writes no link
    // into any block.
    index = untouched++;
    block = first_block + index * stride;
  } else {
    return nullptr;
  }
  --free_count;
  is_free[index] = false;
  return block;
}

size_t PoolChunk::IndexOf(const void* block) const {
  if (!Spans(block)) return kNoBlock;
  size_t offset = static_cast<size_t>(static_cast<const unsigned char*>(block) - first_block);
  size_t index = offset / stride;
  // An address inside a block but not at its start fails: offset 30 with stride 24 gives index 1,
  // and 1 * 24 is not 30.
  return index * stride == offset ? index : kNoBlock;
}

bool PoolChunk::Free(size_t index) {
  // The flag stops a second free of one block from pushing it twice, which would hand it out
  // twice.
  if (is_free[index]) return false;
  is_free[index] = true;
  void* block = first_block + index * stride;
  std::memcpy(block, &free_head, sizeof(free_head));
  free_head = block;
  ++free_count;
  return true;
}

// The block size rounds up to the alignment and zero values become 1; for example, block_size 20
// with alignment 8 gives 24.
FixedBlockPool::FixedBlockPool(size_t block_size, size_t blocks_per_chunk, size_t alignment)
    : block_size_(RoundUp(std::max<size_t>(block_size, 1), std::max<size_t>(alignment, 1))),
      alignment_(std::max<size_t>(alignment, 1)),
      blocks_per_chunk_(std::max<size_t>(blocks_per_chunk, 1)) {
  chunks_.reserve(16);
  by_address_.reserve(16);
  // The first chunk is made at once; if it cannot be, hint_ stays null and Allocate makes one
  // later.
  hint_ = NewChunk();
  if (hint_) AddChunk(hint_);
}

FixedBlockPool::~FixedBlockPool() {
  // Frees every chunk's memory; blocks still handed out must not be used afterwards.
  for (PoolChunk* chunk : chunks_) ReleaseChunk(chunk);
}

PoolChunk* FixedBlockPool::NewChunk() {
  size_t bytes = blocks_per_chunk_ * block_size_;
  // Room for aligning the first block when malloc's alignment is smaller than ours.
  size_t slack = alignment_ > alignof(std::max_align_t) ? alignment_ : 0;
  void* memory = std::malloc(bytes + slack);
  if (memory == nullptr) return nullptr;
  auto* chunk = new (std::nothrow) PoolChunk;
  if (chunk == nullptr) {
    std::free(memory);
    return nullptr;
  }
  chunk->Init(memory, bytes + slack, block_size_, alignment_);
  return chunk;
}

void FixedBlockPool::ReleaseChunk(PoolChunk* chunk) {
  std::free(chunk->memory);
  delete chunk;
}

void FixedBlockPool::AddChunk(PoolChunk* chunk) {
  chunks_.push_back(chunk);
  // Inserting at upper_bound keeps by_address_ sorted by first_block, which ChunkAround's binary
  // search needs.
  auto place = std::upper_bound(by_address_.begin(), by_address_.end(), chunk,
                                [](const PoolChunk* a, const PoolChunk* b) { return a->first_block < b->first_block; });
  by_address_.insert(place, chunk);
}

void FixedBlockPool::RemoveChunk(PoolChunk* chunk) {
  // Clearing last_found_ keeps ChunkAround from testing a chunk that is about to be freed.
  if (last_found_ == chunk) last_found_ = nullptr;
  chunks_.erase(std::find(chunks_.begin(), chunks_.end(), chunk));
  by_address_.erase(std::find(by_address_.begin(), by_address_.end(), chunk));
}

PoolChunk* FixedBlockPool::ChunkAround(const void* block) {
  if (last_found_ && last_found_->Spans(block)) return last_found_;
  // The last chunk that starts at or before the block; the chunks' ranges do not overlap.
  auto* p = static_cast<const unsigned char*>(block);
  // Example: with chunks starting at 0x1000 and 0x9000 and a block at 0x9400, upper_bound gives
  // the end, so the 0x9000 chunk is tested with Spans.
  auto after = std::upper_bound(by_address_.begin(), by_address_.end(), p,
                                [](const unsigned char* at, const PoolChunk* c) { return at < c->first_block; });
  if (after == by_address_.begin()) return nullptr;
  PoolChunk* chunk = *(after - 1);
  if (!chunk->Spans(block)) return nullptr;
  last_found_ = chunk;
  return chunk;
}

void* FixedBlockPool::Allocate(size_t size) {
  if (size > block_size_) return nullptr;
  std::lock_guard<PoolLock> guard(lock_);
  if (hint_) {
    if (void* block = hint_->Allocate(size)) return block;
  }
  for (PoolChunk* chunk : chunks_) {
    // The hint was already tried, and a chunk whose stride is below the size cannot give the
    // block.
    if (chunk == hint_ || chunk->stride < size) continue;
    if (void* block = chunk->Allocate(size)) {
      hint_ = chunk;
      return block;
    }
  }
  PoolChunk* chunk = NewChunk();
  if (chunk == nullptr) return nullptr;
  AddChunk(chunk);
  hint_ = chunk;
  // A fresh chunk hands out its first untouched block here.
  return chunk->Allocate(size);
}

bool FixedBlockPool::Free(void* block) {
  if (block == nullptr) return false;
  std::lock_guard<PoolLock> guard(lock_);
  PoolChunk* chunk = ChunkAround(block);
  size_t index = chunk ? chunk->IndexOf(block) : PoolChunk::kNoBlock;
  if (index == PoolChunk::kNoBlock) return false;
  // A second free is caught by the chunk's flag: it fails the assertion and then returns false
  // with nothing changed.
  bool freed = chunk->Free(index);
  TOVI_ASSERT(freed && "block freed twice");
  if (!freed) return false;
  // Dropping the hint makes the next allocation search the chunks from the first one made.
  if (hint_ == chunk) hint_ = nullptr;
  // The last chunk is kept even when wholly free, so a pool that has a chunk never falls back to
  // none.
  if (chunks_.size() > 1 && chunk->free_count == chunk->block_count) {
    RemoveChunk(chunk);
    ReleaseChunk(chunk);
  }
  return true;
}

size_t FixedBlockPool::ChunkCount() const {
  std::lock_guard<PoolLock> guard(lock_);
  return chunks_.size();
}
