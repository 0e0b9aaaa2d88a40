/*
 * Starts music, voices and effects from the sound archive and keeps two records per channel.
 * g_SoundChannelRecords holds the name and volume the music and voice presenter asked for, which
 * ChannelPlays compares so that the same music is not restarted. g_started holds the play id and
 * name of what any presenter last started, which PlayingSoundName checks against the engine's
 * current id for the channel. PlayBgmOrVoice and PlaySe both end in PlayStreamFile, which adds the
 * extension, starts the stream and writes a debug line when it fails while sound is on.
 */
#include "script/present/sound_presenters.h"

#include <algorithm>
#include <iterator>

#include "lib/archive/archive.h"
#include "lib/cstringw.h"
#include "lib/debug_print.h"
#include "script/base/game_data.h"
#include "script/base/input_map.h"
#include "script/base/options.h"
#include "script/base/story_state.h"
#include "sound/ogg_stream.h"
#include "sound/sound_channels.h"

SoundChannelRecord g_SoundChannelRecords[kSoundChannelCount];

namespace {

// Skipping means skip mode is on or the skip-hold button is held now.
bool IsSkipping() { return g_nSkipMode != kSkipOff || (g_Input.held & GB_SKIPHOLD) != 0; }

bool SameName(const std::u16string& playing, const char16_t* name) {
  return CStringW(playing).CompareNoCase(name) == 0;
}

std::u16string Path(std::u16string_view folder, const char16_t* name) {
  std::u16string path(folder);
  // A null name leaves the folder alone as the path.
  if (name) path += name;
  return path;
}

// What the presenters last started on each channel: the engine's play id (-1: none) and the name.
struct StartedSound {
  int id = -1;
  std::u16string name;
};
StartedSound g_started[kSoundChannelCount];

void NoteStarted(uint32_t channel, int id, const char16_t* name) {
  // Channels past the count are not recorded; a null name is stored as empty.
  if (channel < kSoundChannelCount) g_started[channel] = StartedSound{id, name ? name : u""};
}

}  // namespace

void ClearSoundChannelNames() {
  for (SoundChannelRecord& record : g_SoundChannelRecords) record.name.clear();
}

int32_t ChannelVolumeFromOptions(uint32_t channel) {
  switch (channel) {
    case kVoiceChannel:
      return g_Options.bEnableVoice ? ChannelVolume(channel, g_Options.nVoiceVolume) : 0;
    case kMusicChannel:
      return g_Options.bEnableBgm ? ChannelVolume(channel, g_Options.nBgmVolume) : 0;
    // Effect channels, and any channel not named above, take the effect settings. Music at 80
    // percent gives 80 x 255 / 1000 = 20; a voice at 80 gives 204.
    default:
      return g_Options.bEnableSe ? ChannelVolume(channel, g_Options.nSeVolume) : 0;
  }
}

void SetChannelVolume(uint32_t channel, int32_t volume) {
  const int id = GetSoundChannelId(static_cast<int>(channel));
  // An id of -1 means the channel plays nothing, and no volume is set.
  if (id != -1) SetSoundVolume(id, SoundVolumeToDecibels(volume));
}

std::u16string PlayingSoundName(uint32_t channel) {
  if (channel >= kSoundChannelCount) return {};
  const StartedSound& started = g_started[channel];
  const int id = GetSoundChannelId(static_cast<int>(channel));
  // A name is returned only when the engine's current id for the channel is the one recorded at
  // start and the stream is in state 1, the state ChannelPlays also treats as playing.
  return started.id != -1 && id == started.id && GetSoundState(id) == 1 ? started.name : std::u16string();
}

void ResetStartedSounds() { std::fill(std::begin(g_started), std::end(g_started), StartedSound{}); }

bool StartedSoundsAreFresh() {
  return std::all_of(std::begin(g_started), std::end(g_started),
                     [](const StartedSound& started) { return started.id == -1 && started.name.empty(); });
}

bool ChannelPlays(uint32_t channel, const char16_t* name) {
  // An out-of-range channel is false before the record array is indexed.
  return channel < kSoundChannelCount && GetSoundState(GetSoundChannelId(static_cast<int>(channel))) == 1 &&
         SameName(g_SoundChannelRecords[channel].name, name);
}

void PlayBgmOrVoice(uint32_t channel, const char16_t* name, bool forced, std::u16string_view asked_by) {
  if (channel == kVoiceChannel) {
    if (!g_Options.bEnableVoice) {
      StopSoundChannel(kVoiceChannel);
      return;
    }
    if (!forced) {
      // A voice not forced stops the previous one even when the new one is then dropped for
      // skipping.
      StopSoundChannel(kVoiceChannel);
      if (IsSkipping()) return;
    }
  }
  const bool known_channel = channel < kSoundChannelCount;
  // A voice forced with the name already playing is not restarted either.
  if (ChannelPlays(channel, name)) return;
  StopSoundChannel(static_cast<int>(channel));

  // Any channel other than the voice channel takes the music volume.
  const int32_t volume = channel == kVoiceChannel ? ChannelVolumeFromOptions(kVoiceChannel)
                                                  : ChannelVolumeFromOptions(kMusicChannel);
  if (known_channel) {
    SoundChannelRecord& record = g_SoundChannelRecords[channel];
    // The record is written before the stream starts, so it keeps the name even when the stream
    // fails.
    record.reserved = 0;
    record.volume = static_cast<uint32_t>(volume);
    record.name = name ? name : u"";
  }
  const bool music = channel == kMusicChannel;
  // Only the music channel loops and reads "bgm/"; every other channel reads "voice/".
  const int id = PlayStreamFile(Path(music ? u"bgm/" : u"voice/", name), g_GameData.sound, static_cast<int>(channel),
                                music, kNormalStreamRate, SoundVolumeToDecibels(volume), 0, asked_by);
  NoteStarted(channel, id, name);
}

void PlaySe(uint32_t channel, const char16_t* name, bool loop, std::u16string_view asked_by) {
  StopSoundChannel(static_cast<int>(channel));
  // Both effect channels take the effect volume through the first effect channel's settings.
  const int id = PlayStreamFile(Path(u"se/", name), g_GameData.sound, static_cast<int>(channel), loop,
                                kNormalStreamRate, SoundVolumeToDecibels(ChannelVolumeFromOptions(kEffectChannel1)), 0,
                                asked_by);
  NoteStarted(channel, id, name);
}

int PlayStreamFile(std::u16string_view path, IArchive* archive, int channel, bool loop, uint32_t rate,
                   int32_t volume, int32_t pan, std::u16string_view asked_by) {
  std::u16string full(path);
  full += u".ogg";
  const int id = PlayOggStream(archive, full.c_str(), channel, loop ? 1 : 0, rate, volume, pan);
  // Nothing plays, as without sound; with sound the debug output says what could not be played.
  if (id < 0 && IsSoundEnabled()) {
    // Missing and unplayable are told apart by the archive; with a null archive the line always
    // says it cannot be played.
    const bool missing = archive && !archive->Exists(full.c_str());
    // With asked_by "_start.txt(12)" the line starts "_start.txt(12): ".
    const std::u16string place = asked_by.empty() ? std::u16string() : std::u16string(asked_by) + u": ";
    DebugPrint(missing ? u"%ssound: no member '%s'\n" : u"%ssound: '%s' cannot be played\n", place.c_str(),
               full.c_str());
  }
  return id;
}
