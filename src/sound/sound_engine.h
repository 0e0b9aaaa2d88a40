// The sound engine: the audio device and its primary buffer, four stream channels, 128 static
// sound slots, the music player (which cannot start on this platform) and the service thread that
// wakes every 10 ms.
//
// Every game-side call that looks at or changes a channel takes the sound lock (recursive), which
// the service thread holds for each pass. `SetMasterVolume`, `GetMasterVolume`, `GetSoundChannelId`
// and `IsSoundEnabled` do not lock. No message box is shown while the lock is held: a box raised under
// it waits until its thread leaves the lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/audio_device.h"
#include "platform/win_types.h"

struct IStreamControl;
struct SoundChannel;
class CMusicPlayer;

// The start-up record.
struct SoundInitParam {
  int32_t bEnable;          // create the device at all
  uint32_t nSamplesPerSec;  // rate of the primary buffer
  uint32_t nChannels;       // low 16 bits used
  uint32_t wBitsPerSample;  // low 16 bits used
  uint32_t dwCoopLevel;
  int32_t bHighPriority;    // the service thread's priority choice
  int32_t bUseDirectMusic;  // create the music player (it fails here; sound goes on without music)
};

constexpr int kSoundChannelCount = 4;
constexpr int kStaticSoundSlots = 128;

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

win::HRESULT InitSound(win::HWND window, const SoundInitParam* param);
void ShutdownSound();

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

win::BOOL IsSoundEnabled();
// Whether the music player started (never on this platform), and the player (null when none).
win::BOOL IsMusicEnabled();
CMusicPlayer* GetMusicPlayer();
// The channel's play id; -1 for -1 and for any index outside 0 to 3.
int GetSoundChannelId(int channel);
win::BOOL IsSoundPlaying(int id);
int GetSoundState(int id);
win::BOOL SetSoundVolume(int id, int32_t hundredths_db);
void SetMasterVolume(int32_t hundredths_db);
// The primary buffer's volume; 0 (full) when there is none.
int32_t GetMasterVolume();
// 0 to 255 as hundredths of a decibel: below 1 gives -10000, 255 and above 0.
int32_t SoundVolumeToDecibels(int32_t volume);
// Carried out within the call: the channel is free when it returns.
void StopSound(int id);
void StopSoundChannel(int channel);

// The caller holds the lock for these.
int FindFreeSoundChannel();
void ReleaseSoundChannel(SoundChannel* channel);
SoundChannel* GetSoundChannel(int index);  // null outside 0 to 3
Platform::IDirectSound* GetDirectSound();
// A new play id: 0, 1, ... 0x7FFFFFFF, then 0 again.
int NewSoundPlayId();
void SetNextSoundPlayId(int id);
// The channel service pass (lock held): refills, ends of streams, stop requests. Every segment
// the play cursor finished since the last pass is counted and refilled, so a late pass catches up
// as long as the cursor has not gone round the whole buffer.
void UpdateSoundChannels();

// One pass of the service thread: takes the lock, restores lost static sounds, services the
// channels. Tests run it by hand after advancing the headless device.
void RunSoundServicePass();
// Whether InitSound starts the service thread (on by default). A program that steps its own clock
// turns it off and runs the passes itself, one a frame.
void SetSoundServiceThread(bool run);

// Shows an error box now, or, when the calling thread holds the sound lock, as soon as it leaves
// the lock (boxes wait for the user, and the service thread must not wait with them).
void SoundErrorBox(const char16_t* caption, const char16_t* format, ...);
