// Reference counting: one count (ReferenceCount), the base of counted objects that are no
// interface (RefCounted), and objects in the manner of COM: QueryInterface by interface identifier,
// AddRef, Release, deleting destructor. Counts change atomically, so the last Release may come from
// any thread; the object is deleted on the thread that made it. counted_ptr holds a reference.
#pragma once

#include <atomic>
#include <cstdint>

#include "lib/counted_ptr.h"
#include "platform/system/win_types.h"

// A count of references, changed atomically: the one implementation of counting, which the
// counted bases below share.
class ReferenceCount {
 public:
  explicit ReferenceCount(uint32_t initial) noexcept : count_(initial) {}
  uint32_t Add() noexcept { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
  // Takes one reference away and gives the count left; false, taking nothing, on a count of 0.
  bool Drop(uint32_t* left) noexcept {
    uint32_t count = count_.load(std::memory_order_relaxed);
    do {
      if (count == 0) return false;
    } while (!count_.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel));
    *left = count - 1;
    return true;
  }
  uint32_t Get() const noexcept { return count_.load(std::memory_order_relaxed); }

 private:
  std::atomic<uint32_t> count_;
};

// The base of a counted object that is no interface (surfaces, fonts): made with one reference,
// deleted with the last. A Release on a count of 0 does nothing and gives 0.
class RefCounted {
 public:
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

  virtual uint32_t AddRef() { return m_count.Add(); }
  // Deletes the object when the last reference goes; returns the references left.
  virtual uint32_t Release();
  uint32_t RefCount() const { return m_count.Get(); }

 protected:
  RefCounted() = default;
  virtual ~RefCounted() = default;

 private:
  ReferenceCount m_count{1};
};

// The base of every reference-counted interface.
class IUnknown {
 public:
  virtual win::HRESULT QueryInterface(const win::IID& iid, void** out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  virtual ~IUnknown() = default;
};

// The identifier of IUnknown itself.
inline constexpr win::IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Implements the counting of an interface I. The count's start value is set by each implementing
// class. QueryInterface answers no interface unless the class overrides it.
template <typename I>
class CComImpl : public I {
 public:
  explicit CComImpl(uint32_t initial_count = 1) : m_nRefCount(initial_count) {}

  win::HRESULT QueryInterface(const win::IID&, void** out) override {
    if (out) *out = nullptr;
    return win::E_NOINTERFACE;
  }
  uint32_t AddRef() override { return m_nRefCount.Add(); }
  uint32_t Release() override;

  uint32_t RefCount() const { return m_nRefCount.Get(); }

 protected:
  ReferenceCount m_nRefCount;
};

void ComReleaseOfZeroCount();  // reports the failed check of a Release on a count of 0

template <typename I>
uint32_t CComImpl<I>::Release() {
  uint32_t left = 0;
  if (!m_nRefCount.Drop(&left)) {
    ComReleaseOfZeroCount();
    return 0;
  }
  if (left == 0) delete this;
  return left;
}

// A counted IUnknown that can be aggregated in an outer object: with an outer object set, the
// three IUnknown calls go to the outer object; otherwise to the inner ones.
class CComBaseT : public IUnknown {
 public:
  // The count starts at `initial_count`: 0 for an object that its maker AddRefs, 1 for one made
  // with the maker's reference.
  explicit CComBaseT(IUnknown* outer = nullptr, uint32_t initial_count = 0)
      : m_pOuter(outer), m_nRefCount(initial_count) {}

  win::HRESULT QueryInterface(const win::IID& iid, void** out) override;
  uint32_t AddRef() override;
  uint32_t Release() override;

  virtual win::HRESULT InnerQueryInterface(const win::IID& iid, void** out);
  virtual uint32_t InnerAddRef();
  virtual uint32_t InnerRelease();

  uint32_t RefCount() const { return m_nRefCount.Get(); }

 protected:
  IUnknown* m_pOuter;
  ReferenceCount m_nRefCount;
};
