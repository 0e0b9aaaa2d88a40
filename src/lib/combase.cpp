/*
 * RefCounted and CComBaseT delete themselves when a Release leaves a count of zero, and CComBaseT
 * sends its three IUnknown calls to the outer object whenever one is set.
 */
#include "lib/combase.h"

#include "lib/error.h"

uint32_t RefCounted::Release() {
  uint32_t left = 0;
  // A Release on a count of 0 takes nothing, deletes nothing and gives 0.
  if (!m_count.Drop(&left)) return 0;
  if (left == 0) delete this;
  return left;
}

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

uint32_t CComBaseT::InnerAddRef() { return m_nRefCount.Add(); }

uint32_t CComBaseT::InnerRelease() {
  uint32_t left = 0;
  if (!m_nRefCount.Drop(&left)) return 0;
  if (left == 0) delete this;
  return left;
}
