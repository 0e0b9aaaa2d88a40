// What the engine, the static sounds and the streams share, below all three: the sound lock with the
// boxes that wait for it, the device that buffers are made on, and the table of the four stream
// channels with their play ids and the stream control that feeds each.
//
// The sound lock is recursive; the service thread holds it for each pass. No message box is shown
// while it is held: a box raised under it waits until its thread leaves the lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "lib/combase.h"
#include "platform/audio/audio_device.h"
#include "platform/system/state_entry.h"
#include "platform/system/win_types.h"

struct IStreamControl;
struct IStreamReader;
struct SoundChannel;

// ---- The sound lock ----

void SoundLock();
void SoundUnlock();
// Whether the calling thread holds the sound lock (a box must not wait for the user then).
bool SoundLockHeldByThisThread();
// Holds the sound lock for a scope.
class SoundLockGuard {
 public:
  SoundLockGuard() { SoundLock(); }
  ~SoundLockGuard() { SoundUnlock(); }
  SoundLockGuard(const SoundLockGuard&) = delete;
  SoundLockGuard& operator=(const SoundLockGuard&) = delete;
};

// Shows an error box now, or, when the calling thread holds the sound lock, as soon as it leaves
// the lock (boxes wait for the user, and the service thread must not wait with them).
void SoundErrorBox(const char16_t* caption, const char16_t* format, ...);

// ---- The device ----

// The device of the running engine (null without one), and whether sound is on: set by InitSound
// and ShutdownSound.
Platform::IDirectSound* GetDirectSound();
win::BOOL IsSoundEnabled();
void SetSoundDevice(Platform::IDirectSound* device);
void SetSoundEnabled(bool enabled);

// ---- The channels ----

constexpr int kSoundChannelCount = 4;

// Channel flags.
constexpr uint32_t kChannelActive = 1;
constexpr uint32_t kChannelEndOfData = 2;
constexpr uint32_t kChannelLoop = 4;
constexpr uint32_t kChannelStopRequest = 8;

// Reasons of the notify callback.
constexpr int kNotifySegmentPlayed = 0;
constexpr int kNotifyEndCheck = 1;

using SoundNotifyProc = int (*)(SoundChannel* channel, int reason);

// A channel's play id. The game reads it without the sound lock (`GetSoundChannelId`) while the
// service thread may clear it, so it is atomic; a copy of a channel record copies its value.
class SoundPlayId {
 public:
  SoundPlayId(int id = -1) : m_id(id) {}
  SoundPlayId(const SoundPlayId& other) : m_id(other) {}
  SoundPlayId& operator=(const SoundPlayId& other) { return *this = static_cast<int>(other); }
  SoundPlayId& operator=(int id) {
    m_id.store(id);
    return *this;
  }
  operator int() const { return m_id.load(); }

 private:
  std::atomic<int> m_id;
};

struct SoundChannel {
  int index = 0;              // 0 to 3, fixed
  uint32_t total = 0;         // PCM bytes of the whole stream
  uint32_t remaining = 0;     // PCM bytes still to decode
  uint32_t writeOffset = 0;   // where the next segment is written
  uint32_t trigger = 0;       // play-cursor offset whose passing means a segment has been played
  uint64_t played = 0;        // bytes played through, in whole segments
  uint32_t segmentBytes = 0;  // one refill segment
  uint32_t bufferBytes = 0;   // the buffer: 8 segments
  uint32_t flags = 0;         // kChannel*
  Platform::WAVEFORMATEX format;
  Platform::IDirectSoundBuffer* buffer = nullptr;  // null: the channel is free
  SoundNotifyProc notify = nullptr;
  IStreamControl* control = nullptr;  // one reference, owned by the channel
  SoundPlayId id;                     // play id, -1 = none
};

// The decoder behind a stream channel (stream_control.h); the channel holds one reference.
struct IStreamControl : IUnknown {
  virtual win::BOOL Open(const char16_t* path) = 0;
  virtual win::BOOL Stop(SoundChannel* channel) = 0;
  virtual win::BOOL Play(SoundChannel* channel, uint32_t rate, int32_t volume, int32_t pan, win::BOOL loop) = 0;
  virtual win::BOOL NoOp() = 0;
  virtual win::BOOL Rewind(SoundChannel* channel) = 0;
  // Fills exactly `bytes` (silence after the end of the data), keeps the channel's remaining
  // count and its end-of-data flag, and returns the bytes that came from the stream.
  virtual uint32_t Read(SoundChannel* channel, void* buffer, uint32_t bytes) = 0;
  virtual const Platform::WAVEFORMATEX* GetFormat() = 0;
  virtual uint32_t GetLength() = 0;
  virtual IStreamReader* GetReader() = 0;
  virtual win::BOOL OnNotify(SoundChannel* channel, int reason) = 0;
  virtual win::BOOL SetupChannel(SoundChannel* channel) = 0;
  virtual win::BOOL Prefill(SoundChannel* channel) = 0;
};

// The channels as a new engine has them: free, indexes 0 to 3, no play ids.
void ResetSoundChannels();
// The channel's play id; -1 for -1 and for any index outside 0 to 3.
int GetSoundChannelId(int channel);

// The caller holds the lock for these.
int FindFreeSoundChannel();
void ReleaseSoundChannel(SoundChannel* channel);
SoundChannel* GetSoundChannel(int index);  // null outside 0 to 3
// A new play id: 0, 1, ... 0x7FFFFFFF, then 0 again.
int NewSoundPlayId();
void SetNextSoundPlayId(int id);
// The channels' entries of the program-wide state (sound/sound_state.h): the sound switch, the
// channels (none holds a buffer or a decoder), the next play id, the boxes waiting for the lock.
std::vector<StateEntry> SoundChannelsState();
