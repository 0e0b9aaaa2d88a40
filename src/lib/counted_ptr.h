// The holder of one reference to an object that counts its own references (AddRef and Release):
// the holder adopts the reference it is given and releases it when it goes, also while unwinding.
// A copy takes a reference of its own. Counting is the object's: the holder adds no block and no
// count, so it may hold an object that others reference by hand.
#pragma once

#include <cstddef>
#include <utility>

template <typename T>
class counted_ptr {
 public:
  counted_ptr() noexcept = default;
  counted_ptr(std::nullptr_t) noexcept {}
  // Takes over the reference the caller had (one that New, Create or Duplicate gave).
  explicit counted_ptr(T* adopted) noexcept : pointer_(adopted) {}
  counted_ptr(const counted_ptr& other) noexcept : pointer_(other.pointer_) {
    if (pointer_) pointer_->AddRef();
  }
  counted_ptr(counted_ptr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ~counted_ptr() {
    if (pointer_) pointer_->Release();
  }
  counted_ptr& operator=(counted_ptr other) noexcept {
    std::swap(pointer_, other.pointer_);
    return *this;
  }

  T* get() const noexcept { return pointer_; }
  T* operator->() const noexcept { return pointer_; }
  T& operator*() const noexcept { return *pointer_; }
  explicit operator bool() const noexcept { return pointer_ != nullptr; }

  // Hands the reference to the caller; the holder is empty after.
  [[nodiscard]] T* release() noexcept { return std::exchange(pointer_, nullptr); }
  // Releases the held reference (first) and adopts `adopted`.
  void reset(T* adopted = nullptr) noexcept {
    T* old = std::exchange(pointer_, nullptr);
    if (old) old->Release();
    pointer_ = adopted;
  }

 private:
  T* pointer_ = nullptr;
};
