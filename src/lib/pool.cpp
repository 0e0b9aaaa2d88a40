#include "lib/pool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "lib/error.h"

namespace {

size_t RoundUp(size_t value, size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

}  // namespace

void PoolChunk::Init(void* mem, size_t bytes, size_t block_size, size_t alignment) {
  alignment = std::max(alignment, sizeof(void*));
  memory = static_cast<unsigned char*>(mem);
  size = bytes;
  uintptr_t base = reinterpret_cast<uintptr_t>(memory);
  first_block = memory + (RoundUp(base, alignment) - base);
  stride = RoundUp(std::max(block_size, sizeof(void*)), alignment);
  size_t usable = static_cast<size_t>(memory + size - first_block);
  block_count = first_block <= memory + size ? usable / stride : 0;
  end = first_block + block_count * stride;
  free_count = block_count;
  is_free.assign(block_count, true);
  free_head = block_count > 0 ? first_block : nullptr;
  for (size_t i = 0; i < block_count; ++i) {
    void* next = i + 1 < block_count ? first_block + (i + 1) * stride : nullptr;
    std::memcpy(first_block + i * stride, &next, sizeof(next));
  }
}

void* PoolChunk::Allocate(size_t bytes) {
  if (bytes > stride) return nullptr;
  std::lock_guard<std::mutex> guard(lock);
  if (free_head == nullptr) return nullptr;
  void* block = free_head;
  std::memcpy(&free_head, block, sizeof(free_head));
  --free_count;
  is_free[static_cast<size_t>(static_cast<unsigned char*>(block) - first_block) / stride] = false;
  return block;
}

bool PoolChunk::Holds(const void* block) const {
  auto* p = static_cast<const unsigned char*>(block);
  return p >= first_block && p < end && static_cast<size_t>(p - first_block) % stride == 0;
}

bool PoolChunk::Free(void* block) {
  size_t offset = static_cast<size_t>(static_cast<unsigned char*>(block) - first_block);
  if (offset % stride != 0) return false;  // not the start of a block
  size_t index = offset / stride;
  std::lock_guard<std::mutex> guard(lock);
  if (is_free[index]) return false;
  is_free[index] = true;
  std::memcpy(block, &free_head, sizeof(free_head));
  free_head = block;
  ++free_count;
  return true;
}

FixedBlockPool::FixedBlockPool(size_t block_size, size_t blocks_per_chunk, size_t alignment)
    : block_size_(RoundUp(std::max<size_t>(block_size, 1), std::max<size_t>(alignment, 1))),
      alignment_(std::max<size_t>(alignment, 1)),
      blocks_per_chunk_(std::max<size_t>(blocks_per_chunk, 1)) {
  chunks_.reserve(16);
  hint_ = NewChunk();
  if (hint_) chunks_.push_back(hint_);
}

FixedBlockPool::~FixedBlockPool() {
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

void* FixedBlockPool::Allocate(size_t size) {
  if (size > block_size_) return nullptr;
  std::lock_guard<std::mutex> guard(lock_);
  if (hint_) {
    if (void* block = hint_->Allocate(size)) return block;
  }
  for (PoolChunk* chunk : chunks_) {
    if (chunk == hint_ || chunk->stride < size) continue;
    if (void* block = chunk->Allocate(size)) {
      hint_ = chunk;
      return block;
    }
  }
  PoolChunk* chunk = NewChunk();
  if (chunk == nullptr) return nullptr;
  chunks_.push_back(chunk);
  hint_ = chunk;
  return chunk->Allocate(size);
}

bool FixedBlockPool::Free(void* block) {
  if (block == nullptr) return false;
  std::lock_guard<std::mutex> guard(lock_);
  auto it = std::find_if(chunks_.begin(), chunks_.end(), [&](PoolChunk* c) { return c->Holds(block); });
  if (it == chunks_.end()) return false;
  PoolChunk* chunk = *it;
  bool freed = chunk->Free(block);
  TOVI_ASSERT(freed && "block freed twice");
  if (!freed) return false;
  if (hint_ == chunk) hint_ = nullptr;
  if (chunks_.size() > 1 && chunk->free_count == chunk->block_count) {
    chunks_.erase(it);
    ReleaseChunk(chunk);
  }
  return true;
}

size_t FixedBlockPool::ChunkCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return chunks_.size();
}
