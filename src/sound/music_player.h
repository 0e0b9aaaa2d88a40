// The music player: a music performance and its loader beside the stream channels, playing
// through the engine's audio device, with 30 segment slots. Nothing loads or plays segments. The
// engine creates the player only when its start-up record asks for it; on this platform no
// performance exists, so `Init` fails at its first creation.
#pragma once

#include <cstdint>

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_music.h"
#include "platform/system/win_types.h"

class CMusicPlayer {
 public:
  // The codes `Init` throws (as int).
  static constexpr int kCreateFailed = 0;  // the performance or the loader could not be made
  static constexpr int kSetupFailed = 1;   // the performance's Init or AddPort failed
  static constexpr int kSegmentSlots = 30;

  CMusicPlayer() = default;
  ~CMusicPlayer() { ReleaseAll(); }
  CMusicPlayer(const CMusicPlayer&) = delete;
  CMusicPlayer& operator=(const CMusicPlayer&) = delete;

  // Keeps the device, creates the performance, initialises it on the device and the window, adds
  // the default port and creates the loader; 1. A failed step throws its code; what was made
  // so far is released with the player.
  win::BOOL Init(Platform::IDirectSound* sound, win::HWND window);
  // Stops every segment in use; 1.
  win::BOOL StopAll();
  // Releases the segments, the loader and the performance; 1.
  win::BOOL ReleaseAll();

 private:
  struct SegmentSlot {
    uint32_t inUse = 0;
    Platform::IDirectMusicSegment* segment = nullptr;
    Platform::IDirectMusicSegmentState* state = nullptr;
  };

  Platform::IDirectMusicPerformance* m_pPerformance = nullptr;
  Platform::IDirectMusicLoader* m_pLoader = nullptr;
  SegmentSlot m_Segments[kSegmentSlots];
  Platform::IDirectSound* m_pDirectSound = nullptr;  // the engine's; not counted
};
