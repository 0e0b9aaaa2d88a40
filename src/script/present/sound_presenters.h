// The sound presenters: the story plays music, voices and effects by name. A name becomes a stream
// path in the sound archive (folder + name + ".ogg"), the presenter picks the channel, takes the
// volume from the options and starts the Ogg stream through the sound engine. A stream that cannot
// be opened is not played, and only the debug output names it. Main thread only (the engine takes the sound
// lock inside each call).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/archive/archive.h"
#include "sound/sound_engine.h"

// The sound engine's channels as the game uses them.
enum GameSoundChannel : uint32_t {
  kMusicChannel = 0,    // "bgm/", always looping
  kEffectChannel1 = 1,  // "se/", looping by node
  kEffectChannel2 = 2,  // "se/", looping by node
  kVoiceChannel = 3,    // "voice/", never looping
};

// The stream rate factor of normal speed (12 fraction bits).
constexpr uint32_t kNormalStreamRate = 4096;

// What the music and voice presenter last started on a channel. The name is compared without
// regard to case so that the same music is not restarted.
struct SoundChannelRecord {
  uint32_t reserved = 0;
  uint32_t volume = 0;  // 0 to 255
  std::u16string name;
  friend bool operator==(const SoundChannelRecord&, const SoundChannelRecord&) = default;
};
extern SoundChannelRecord g_SoundChannelRecords[kSoundChannelCount];
// Empties the names: the next music is started even when it names the one that plays.
void ClearSoundChannelNames();

// The 0 to 255 volumes of a percentage on the two scales: p x 255 / 100 (the master and voices) and
// a tenth of that, p x 255 / 1000 (music and effects).
constexpr int32_t FullScaleVolume(int32_t percent) { return percent * 255 / 100; }
constexpr int32_t TenthScaleVolume(int32_t percent) { return percent * 255 / 1000; }
// The 0 to 255 volume of a channel at a percentage: voices on the full scale, music and effects on
// the tenth.
constexpr int32_t ChannelVolume(uint32_t channel, int32_t percent) {
  return channel == kVoiceChannel ? FullScaleVolume(percent) : TenthScaleVolume(percent);
}
// The 0 to 255 volume of a channel from the options: its kind's percentage on its scale, 0 while
// the kind is switched off.
int32_t ChannelVolumeFromOptions(uint32_t channel);
// Sets the 0 to 255 volume of what the channel plays, if anything.
void SetChannelVolume(uint32_t channel, int32_t volume);

// True while the channel plays what the presenter last started on it under `name` (compared
// without regard to case).
bool ChannelPlays(uint32_t channel, const char16_t* name);

// The name under which the presenters started what the channel plays now: music, a voice or an
// effect; empty when the channel plays nothing, or plays what they did not start.
std::u16string PlayingSoundName(uint32_t channel);
// Forgets what the presenters started (a new process knows of nothing), leaving the channels alone;
// and whether it is so.
void ResetStartedSounds();
bool StartedSoundsAreFresh();

// `asked_by` below is the place of the script command that asks for the sound ("_start.txt(12)",
// ScriptStateNode::SourcePlace), empty for a sound of the program's own; the debug output's line for
// a sound that cannot be played starts with it.

// Music (channel 0, looping) or a voice (channel 3). The same music that plays already goes on. A
// voice not forced stops the previous one and is dropped while skipping (skip mode or a skip button
// held); with voices switched off it only stops the channel.
void PlayBgmOrVoice(uint32_t channel, const char16_t* name, bool forced, std::u16string_view asked_by = {});
// An effect on channel 1 or 2, after stopping the channel; switched off effects still start, at
// volume 0.
void PlaySe(uint32_t channel, const char16_t* name, bool loop, std::u16string_view asked_by = {});
// Plays path + ".ogg" from the archive (a file path when it is null); the engine's play id or -1.
// With sound on, a stream that does not start is named in the debug output: "sound: no member
// '<path>.ogg'" or "sound: '<path>.ogg' cannot be played", after "<asked_by>: " when it is given.
int PlayStreamFile(std::u16string_view path, IArchive* archive, int channel, bool loop, uint32_t rate,
                   int32_t volume, int32_t pan, std::u16string_view asked_by = {});
