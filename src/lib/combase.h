// Reference-counted objects in the manner of COM: QueryInterface by interface identifier, AddRef,
// Release, deleting destructor. Counts change atomically, so the last Release may come from any
// thread; the object is deleted on the thread that made it.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/system/win_types.h"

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
  uint32_t AddRef() override { return m_nRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }
  uint32_t Release() override;

  uint32_t RefCount() const { return m_nRefCount.load(std::memory_order_relaxed); }

 protected:
  std::atomic<uint32_t> m_nRefCount;
};

void ComReleaseOfZeroCount();  // reports the failed check of a Release on a count of 0

template <typename I>
uint32_t CComImpl<I>::Release() {
  uint32_t count = m_nRefCount.load(std::memory_order_relaxed);
  do {
    if (count == 0) {
      ComReleaseOfZeroCount();
      return 0;
    }
  } while (!m_nRefCount.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel));
  if (count == 1) {
    delete this;
    return 0;
  }
  return count - 1;
}

// A counted IUnknown that can be aggregated in an outer object: with an outer object set, the
// three IUnknown calls go to the outer object; otherwise to the inner ones.
class CComBaseT : public IUnknown {
 public:
  explicit CComBaseT(IUnknown* outer = nullptr) : m_pOuter(outer) {}

  win::HRESULT QueryInterface(const win::IID& iid, void** out) override;
  uint32_t AddRef() override;
  uint32_t Release() override;

  virtual win::HRESULT InnerQueryInterface(const win::IID& iid, void** out);
  virtual uint32_t InnerAddRef();
  virtual uint32_t InnerRelease();

  uint32_t RefCount() const { return m_nRefCount.load(std::memory_order_relaxed); }

 protected:
  IUnknown* m_pOuter;
  std::atomic<uint32_t> m_nRefCount{0};
};

// Releases an interface pointer when it goes out of scope (used while unwinding).
template <typename I>
class ComHolder {
 public:
  explicit ComHolder(I* p = nullptr) : p_(p) {}
  ~ComHolder() {
    if (p_) p_->Release();
  }
  ComHolder(const ComHolder&) = delete;
  ComHolder& operator=(const ComHolder&) = delete;
  I* get() const { return p_; }
  I* operator->() const { return p_; }
  I* Detach() {
    I* p = p_;
    p_ = nullptr;
    return p;
  }
  void Reset(I* p = nullptr) {
    if (p_) p_->Release();
    p_ = p;
  }

 private:
  I* p_;
};
