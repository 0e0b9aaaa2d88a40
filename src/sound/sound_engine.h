// The sound engine: the audio device and its primary buffer, four stream channels, 128 static
// sound slots, the music player (which cannot start on this platform) and the service thread that
// wakes every 10 ms.
//
// Every game-side call that looks at or changes a channel takes the sound lock (sound_channels.h),
// which the service thread holds for each pass. `SetMasterVolume`, `GetMasterVolume`,
// `GetSoundChannelId` and `IsSoundEnabled` do not lock.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/system/state_entry.h"
#include "platform/system/win_types.h"
#include "sound/sound_channels.h"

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

[[nodiscard]] win::HRESULT InitSound(win::HWND window, const SoundInitParam* param);
void ShutdownSound();

// Whether the music player started (never on this platform), and the player (null when none).
win::BOOL IsMusicEnabled();
CMusicPlayer* GetMusicPlayer();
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
// The engine's entries of the program-wide state (sound/sound_state.h); the first shuts the sound
// down, releasing what it holds.
std::vector<StateEntry> SoundEngineState();

