/*
 * Both factories share one template that fails for any interface type the same way, clearing the
 * out-pointer before reporting the missing class.
 */
#include "platform/audio/audio_music.h"

namespace Platform {
namespace {

template <typename T>
win::HRESULT NotRegistered(T** out) {
  // Checked first, so a null out-pointer is never written through.
  if (!out) return win::E_POINTER;
  *out = nullptr;
  return REGDB_E_CLASSNOTREG;
}

}  // namespace

win::HRESULT CreateMusicPerformance(IDirectMusicPerformance** performance) { return NotRegistered(performance); }
win::HRESULT CreateMusicLoader(IDirectMusicLoader** loader) { return NotRegistered(loader); }

}  // namespace Platform
