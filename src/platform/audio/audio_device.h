// A DirectSound-like audio layer of our own: a device, its primary buffer (the output format and
// the master volume) and secondary buffers (static or streaming) with play and write cursors, lock
// and unlock with wrap-around, volume in hundredths of a decibel, pan, frequency, lost and restore.
// The playing secondary buffers are mixed in software into the output.
//
// Two outputs: the headless one (the default), which mixes only when a test advances it by hand,
// and SDL's audio callback for the desktop. With no output device the device cannot be created,
// and the caller runs silent.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/audio_format.h"
#include "platform/audio/audio_output.h"
#include "platform/system/seam_key.h"
#include "platform/system/state_entry.h"
#include "platform/system/win_types.h"

namespace Platform {

struct DSBUFFERDESC {
  uint32_t dwSize = 0;
  uint32_t dwFlags = 0;
  uint32_t dwBufferBytes = 0;
  uint32_t dwReserved = 0;
  const WAVEFORMATEX* lpwfxFormat = nullptr;
};
constexpr uint32_t kBufferDescSize = 36;  // the record's size in the 32-bit system

// Buffer capabilities.
constexpr uint32_t DSBCAPS_PRIMARYBUFFER = 0x1;
constexpr uint32_t DSBCAPS_STATIC = 0x2;
constexpr uint32_t DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr uint32_t DSBCAPS_CTRLPAN = 0x40;
constexpr uint32_t DSBCAPS_CTRLVOLUME = 0x80;
constexpr uint32_t DSBCAPS_CTRLPOSITIONNOTIFY = 0x100;
constexpr uint32_t DSBCAPS_GLOBALFOCUS = 0x8000;
constexpr uint32_t DSBCAPS_GETCURRENTPOSITION2 = 0x10000;

constexpr uint32_t DSBPLAY_LOOPING = 0x1;
constexpr uint32_t DSBLOCK_ENTIREBUFFER = 0x2;

constexpr uint32_t DSBSTATUS_PLAYING = 0x1;
constexpr uint32_t DSBSTATUS_BUFFERLOST = 0x2;
constexpr uint32_t DSBSTATUS_LOOPING = 0x4;

constexpr uint32_t DSSCL_NORMAL = 1;
constexpr uint32_t DSSCL_PRIORITY = 2;

constexpr uint32_t DSBSIZE_MIN = 4;
constexpr uint32_t DSBSIZE_MAX = 0x0FFFFFFF;

constexpr win::HRESULT DS_OK = win::S_OK;
constexpr win::HRESULT DSERR_INVALIDPARAM = win::E_INVALIDARG;
constexpr win::HRESULT DSERR_OUTOFMEMORY = win::E_OUTOFMEMORY;
constexpr win::HRESULT DSERR_GENERIC = win::E_FAIL;
constexpr win::HRESULT DSERR_NODRIVER = static_cast<win::HRESULT>(0x88780078u);
constexpr win::HRESULT DSERR_BUFFERLOST = static_cast<win::HRESULT>(0x88780096u);
constexpr win::HRESULT DSERR_UNSUPPORTED = static_cast<win::HRESULT>(0x80004001u);
constexpr win::HRESULT DSERR_INVALIDCALL = static_cast<win::HRESULT>(0x88780032u);

// A buffer of the device. Reference counted; every call is safe from any thread. A lost buffer
// refuses Lock and Play until it is restored; its samples are then silence, and a buffer that
// was playing plays on.
class IDirectSoundBuffer {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

  virtual win::HRESULT GetStatus(uint32_t* status) = 0;
  // Byte offsets in the buffer: the next byte to be played and the first byte safe to write.
  virtual win::HRESULT GetCurrentPosition(uint32_t* play, uint32_t* write) = 0;
  virtual win::HRESULT SetCurrentPosition(uint32_t play) = 0;
  // The range [offset, offset + bytes) of the ring as one part, or two when it passes the end.
  [[nodiscard]] virtual win::HRESULT Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                            uint32_t* bytes2, uint32_t flags) = 0;
  virtual win::HRESULT Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) = 0;
  virtual win::HRESULT Play(uint32_t reserved1, uint32_t priority, uint32_t flags) = 0;
  virtual win::HRESULT Stop() = 0;
  virtual win::HRESULT SetVolume(int32_t hundredths_db) = 0;
  virtual win::HRESULT GetVolume(int32_t* hundredths_db) = 0;
  virtual win::HRESULT SetPan(int32_t pan) = 0;
  virtual win::HRESULT SetFrequency(uint32_t samples_per_sec) = 0;
  // Primary buffer only: the output format.
  virtual win::HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
  virtual win::HRESULT Restore() = 0;

 protected:
  virtual ~IDirectSoundBuffer() = default;
};

class IDirectSound {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

  virtual win::HRESULT SetCooperativeLevel(win::HWND window, uint32_t level) = 0;
  [[nodiscard]] virtual win::HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer) = 0;

 protected:
  virtual ~IDirectSound() = default;
};

// Creates the device on the current output; DSERR_NODRIVER when there is no output device.
// One device at a time: a second creation while one lives fails with DSERR_INVALIDCALL.
[[nodiscard]] win::HRESULT DirectSoundCreate(IDirectSound** device);

// From the next device creation on, the mix goes to an output that `factory` makes (the desktop
// run installs SDL's, the headless one an output the run pulls); null: nothing takes the mix.
void SetAudioOutputFactory(Audio::AudioOutputFactory factory, SeamKey);

// Raises the calling thread's scheduling priority for sound work: 1 above normal, 2 highest.
// False when the system does not allow it (an unprivileged process); the thread runs on as it was.
bool RaiseAudioThreadPriority(int level);

// Marks every buffer of the device lost.
void LoseAudioBuffers();
// Whether a device lives, and its number of live secondary buffers.
bool AudioDeviceExists();
int LiveAudioBuffers();
// The living device, as a program-wide state entry: fresh while there is none (its reset lets go of
// it; the object itself is its owner's). The output seam is the installed back end's.
std::vector<StateEntry> AudioDeviceState();

}  // namespace Platform
