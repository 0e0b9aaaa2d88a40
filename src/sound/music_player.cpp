/*
 * Manages the music performance's lifetime. Init builds the performance and loader in order and
 * throws the code of the first failed step. StopAll stops the slots in use. ReleaseAll drops every
 * interface and resets all slots, so a later call, as from the destructor, releases nothing twice.
 */
#include "sound/music_player.h"

using namespace Platform;

win::BOOL CMusicPlayer::Init(IDirectSound* sound, win::HWND window) {
  m_pDirectSound = sound;
  if (win::FAILED(CreateMusicPerformance(&m_pPerformance))) throw kCreateFailed;
  if (win::FAILED(m_pPerformance->Init(nullptr, m_pDirectSound, window))) throw kSetupFailed;
  if (win::FAILED(m_pPerformance->AddPort(nullptr))) throw kSetupFailed;
  if (win::FAILED(CreateMusicLoader(&m_pLoader))) throw kCreateFailed;
  return 1;
}

win::BOOL CMusicPlayer::StopAll() {
  // Without a performance there is nothing to stop; the call still returns 1.
  if (!m_pPerformance) return 1;
  for (SegmentSlot& slot : m_Segments)
    if (slot.inUse) m_pPerformance->Stop(slot.segment, slot.state, 0, 0);
  return 1;
}

win::BOOL CMusicPlayer::ReleaseAll() {
  for (SegmentSlot& slot : m_Segments) {
    if (slot.segment) slot.segment->Release();
    if (slot.state) slot.state->Release();
    slot = SegmentSlot{};
  }
  if (m_pLoader) m_pLoader->Release();
  m_pLoader = nullptr;
  if (m_pPerformance) m_pPerformance->Release();
  m_pPerformance = nullptr;
  return 1;
}
