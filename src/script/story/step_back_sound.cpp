#include "script/story/step_back_sound.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "lib/utf16.h"
#include "script/base/story_state.h"
#include "script/present/sound_presenters.h"
#include "textscript/text_util.h"

namespace {

constexpr uint32_t kEffectChannels[] = {kEffectChannel1, kEffectChannel2};

// A looping effect carried over a step back: its play id and the name its record gave it.
struct CarriedLoop {
  int id = -1;
  std::u16string name;
  bool operator==(const CarriedLoop&) const = default;
};

bool g_carrying = false;
CarriedLoop g_carried[kSoundChannelCount];
bool g_music_carried = false;  // the page's music commands wait for it to settle

const MediaRecord& EffectRecord(uint32_t channel) {
  return g_MediaRecords[channel == kEffectChannel2 ? kMediaEffect2 : kMediaEffect1];
}

// The record's looping effect, or nothing when the record names none.
std::u16string RecordedLoop(uint32_t channel) {
  const MediaRecord& record = EffectRecord(channel);
  return record.bytes[0] == kEffectLoop ? AnsiToWideString(GetMediaName(record)) : std::u16string();
}

// The play that the channel loops now; -1 when it plays nothing or plays once.
int LoopingPlay(uint32_t channel) {
  const int id = GetSoundChannelId(static_cast<int>(channel));
  if (GetSoundState(id) != 1) return -1;
  SoundLockGuard lock;
  const SoundChannel* playing = GetSoundChannel(static_cast<int>(channel));
  return playing && playing->id == id && (playing->flags & kChannelLoop) != 0 ? id : -1;
}

bool MusicPlays() { return GetSoundState(GetSoundChannelId(kMusicChannel)) == 1; }

void StartRecordedMusic() {
  const MediaRecord& music = g_MediaRecords[kMediaMusic];
  if (music.bytes[0] == kMediaSet) {
    PlayBgmOrVoice(kMusicChannel, AnsiToWideString(GetMediaName(music)).c_str(), true);
  } else {
    StopSoundChannel(kMusicChannel);
  }
}

}  // namespace

void CarrySoundOver() {
  StopSoundChannel(kVoiceChannel);
  for (const uint32_t channel : kEffectChannels) {
    CarriedLoop& carried = g_carried[channel];
    const int id = LoopingPlay(channel);
    // A loop carried by an earlier step back, which the page has not yet taken over, keeps its name.
    if (id != -1 && !(g_carrying && carried.id == id)) {
      carried = CarriedLoop{id, RecordedLoop(channel)};
    }
    if (id == -1 || carried.name.empty()) {
      carried = CarriedLoop{};
      StopSoundChannel(static_cast<int>(channel));
    }
  }
  g_carrying = true;
  g_music_carried = MusicPlays();
}

void StartRecordedSound() {
  if (g_carrying) return;
  if (g_MediaRecords[kMediaMusic].bytes[0] == kMediaSet) {
    StartRecordedMusic();
    g_music_carried = MusicPlays();
  }
  for (const uint32_t channel : kEffectChannels) {
    const std::u16string loop = RecordedLoop(channel);
    if (!loop.empty()) PlaySe(channel, loop.c_str(), true);
  }
}

bool CarriedLoopPlays(uint32_t channel, std::u16string_view name) {
  if (!g_carrying || channel >= kSoundChannelCount) return false;
  const CarriedLoop& carried = g_carried[channel];
  return carried.id != -1 && LoopingPlay(channel) == carried.id && TextScript::EqualsNoCase(carried.name, name);
}

bool MusicCarried() { return g_music_carried; }

void SettleCarriedSound() {
  if (!g_carrying && !g_music_carried) return;
  g_music_carried = false;
  StartRecordedMusic();  // the music that plays goes on when the record names it
  if (!g_carrying) return;
  g_carrying = false;
  for (const uint32_t channel : kEffectChannels) {
    CarriedLoop carried = g_carried[channel];
    g_carried[channel] = CarriedLoop{};
    const std::u16string loop = RecordedLoop(channel);
    const int id = LoopingPlay(channel);
    if (carried.id != -1 && GetSoundChannelId(static_cast<int>(channel)) == carried.id) {
      // Nothing of the page replaced the carried loop: it goes on when the record names it.
      if (id == carried.id && TextScript::EqualsNoCase(carried.name, loop)) continue;
      StopSoundChannel(static_cast<int>(channel));
    } else if (id != -1) {
      continue;  // the page's own loop
    }
    if (!loop.empty()) PlaySe(channel, loop.c_str(), true);
  }
}

void StopStorySound() {
  for (int channel = 0; channel < kSoundChannelCount; ++channel) StopSoundChannel(channel);
  ResetCarriedSound();
}

void ResetCarriedSound() { ResetState(CarriedSoundState()); }

std::vector<StateEntry> CarriedSoundState() {
  return {StateVariable("step_back_sound.cpp:g_carrying", g_carrying, false),
          StateArray("step_back_sound.cpp:g_carried", g_carried),
          StateVariable("step_back_sound.cpp:g_music_carried", g_music_carried, false)};
}
