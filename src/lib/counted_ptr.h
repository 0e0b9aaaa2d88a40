// Shared pointers whose shared block carries a deleter object that knows how to destroy the
// pointee: release_deleter calls Release, array_deleter deletes an array. Counts are atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

class deleter_base {
 public:
  virtual ~deleter_base() = default;
  virtual void Destroy(void* pointer) = 0;
  virtual deleter_base* Clone() const = 0;
};

template <typename T>
struct release_deleter {
  void operator()(T* p) const {
    if (p) p->Release();
  }
};

template <typename T>
struct array_deleter {
  void operator()(T* p) const { delete[] p; }
};

template <typename T, typename D, typename Extra = int>
class deleter_impl : public deleter_base {
 public:
  explicit deleter_impl(Extra extra = Extra()) : extra_(extra) {}
  void Destroy(void* pointer) override {
    if (pointer) D()(static_cast<T*>(pointer));
  }
  deleter_base* Clone() const override { return new deleter_impl(extra_); }
  Extra extra() const { return extra_; }

 private:
  Extra extra_;
};

// A shared owner of a T. The deleter defaults to release_deleter (for reference-counted objects);
// arrays use counted_array.
template <typename T, typename D = release_deleter<T>>
class counted_ptr {
 public:
  counted_ptr() noexcept = default;
  // Takes ownership at once: when the shared block cannot be made, the object is destroyed
  // through the deleter before std::bad_alloc goes on.
  explicit counted_ptr(T* pointer) {
    if (!pointer) return;
    deleter_base* deleter = nullptr;
    try {
      deleter = new deleter_impl<T, D, int>(0);
      block_ = new Block{{1}, deleter};
    } catch (...) {
      delete deleter;
      Discard(pointer);
      throw;
    }
    pointer_ = pointer;
  }
  counted_ptr(const counted_ptr& other) noexcept : pointer_(other.pointer_), block_(other.block_) {
    if (block_) block_->count.fetch_add(1, std::memory_order_relaxed);
  }
  counted_ptr(counted_ptr&& other) noexcept
      : pointer_(std::exchange(other.pointer_, nullptr)), block_(std::exchange(other.block_, nullptr)) {}
  ~counted_ptr() { Drop(); }

  counted_ptr& operator=(counted_ptr other) noexcept {
    std::swap(pointer_, other.pointer_);
    std::swap(block_, other.block_);
    return *this;
  }

  T* get() const noexcept { return pointer_; }
  T* operator->() const noexcept { return pointer_; }
  T& operator*() const noexcept { return *pointer_; }
  explicit operator bool() const noexcept { return pointer_ != nullptr; }
  int32_t use_count() const noexcept { return block_ ? block_->count.load(std::memory_order_relaxed) : 0; }
  void reset() noexcept { counted_ptr().swap(*this); }
  void swap(counted_ptr& other) noexcept {
    std::swap(pointer_, other.pointer_);
    std::swap(block_, other.block_);
  }

 private:
  struct Block {
    std::atomic<int32_t> count;
    deleter_base* deleter;
  };

  // Kept out of line: g++ 12 otherwise takes the unwinding after it for a use after free.
  [[gnu::noinline]] static void Discard(T* pointer) noexcept { D()(pointer); }

  void Drop() noexcept {
    if (block_ && block_->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      if (pointer_) block_->deleter->Destroy(pointer_);
      delete block_->deleter;
      delete block_;
    }
    pointer_ = nullptr;
    block_ = nullptr;
  }

  T* pointer_ = nullptr;
  Block* block_ = nullptr;
};

template <typename T>
using counted_array = counted_ptr<T, array_deleter<T>>;

// Holds an object with its deleter while the object is handed over: destroys it on unwinding
// unless released.
class DestroyWithDeleter {
 public:
  DestroyWithDeleter(void* pointer, deleter_base* deleter) : pointer_(pointer), deleter_(deleter) {}
  ~DestroyWithDeleter() {
    if (pointer_ && deleter_) deleter_->Destroy(pointer_);
    pointer_ = nullptr;
    delete deleter_;
  }
  DestroyWithDeleter(const DestroyWithDeleter&) = delete;
  DestroyWithDeleter& operator=(const DestroyWithDeleter&) = delete;
  // Gives up ownership of the object (the deleter is still deleted).
  void* Release() { return std::exchange(pointer_, nullptr); }

 private:
  void* pointer_;
  deleter_base* deleter_;
};
