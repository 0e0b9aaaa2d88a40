// The music performance beside the audio device: the interfaces the music player holds and the
// factories of the performance and its loader. No music performance exists on this platform:
// both factories fail as the creation of a class that is not registered does.
#pragma once

#include <cstdint>

#include "platform/audio/audio_device.h"
#include "platform/system/win_types.h"

namespace Platform {

class IDirectMusic;
class IDirectMusicPort;

class IDirectMusicSegment {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  virtual ~IDirectMusicSegment() = default;
};

class IDirectMusicSegmentState {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  virtual ~IDirectMusicSegmentState() = default;
};

class IDirectMusicPerformance {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

  // `music` null: the performance makes its own; `sound` is the device it plays through.
  virtual win::HRESULT Init(IDirectMusic** music, IDirectSound* sound, win::HWND window) = 0;
  // Null: the default port.
  virtual win::HRESULT AddPort(IDirectMusicPort* port) = 0;
  virtual win::HRESULT Stop(IDirectMusicSegment* segment, IDirectMusicSegmentState* state, int32_t time,
                            uint32_t flags) = 0;

 protected:
  virtual ~IDirectMusicPerformance() = default;
};

class IDirectMusicLoader {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  virtual ~IDirectMusicLoader() = default;
};

constexpr win::HRESULT REGDB_E_CLASSNOTREG = static_cast<win::HRESULT>(0x80040154u);

// Both give null and REGDB_E_CLASSNOTREG here (E_POINTER for a null out-pointer).
[[nodiscard]] win::HRESULT CreateMusicPerformance(IDirectMusicPerformance** performance);
[[nodiscard]] win::HRESULT CreateMusicLoader(IDirectMusicLoader** loader);

}  // namespace Platform
