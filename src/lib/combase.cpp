#include "lib/combase.h"

#include "lib/error.h"

void ComReleaseOfZeroCount() { AssertFailed("0", "lib/combase", 33); }

win::HRESULT CComBaseT::QueryInterface(const win::IID& iid, void** out) {
  return m_pOuter ? m_pOuter->QueryInterface(iid, out) : InnerQueryInterface(iid, out);
}

uint32_t CComBaseT::AddRef() { return m_pOuter ? m_pOuter->AddRef() : InnerAddRef(); }

uint32_t CComBaseT::Release() { return m_pOuter ? m_pOuter->Release() : InnerRelease(); }

win::HRESULT CComBaseT::InnerQueryInterface(const win::IID&, void** out) {
  if (out) *out = nullptr;
  return win::E_NOINTERFACE;
}

uint32_t CComBaseT::InnerAddRef() { return m_nRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t CComBaseT::InnerRelease() {
  uint32_t count = m_nRefCount.load(std::memory_order_relaxed);
  do {
    if (count == 0) return 0;
  } while (!m_nRefCount.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel));
  if (count == 1) {
    delete this;
    return 0;
  }
  return count - 1;
}
