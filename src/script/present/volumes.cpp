#include "script/present/volumes.h"

#include "script/base/options.h"
#include "script/base/utilities.h"
#include "script/present/sound_presenters.h"
#include "sound/sound_engine.h"

namespace {

// Sets the volume of what the channel plays, if anything.
void SetChannelVolume(uint32_t channel, int32_t volume) {
  const int id = GetSoundChannelId(static_cast<int>(channel));
  if (id != -1) SetSoundVolume(id, VolumeToDecibels(volume));
}

}  // namespace

void ApplyMainVolume() { SetMasterVolume(VolumeToDecibels(FullScaleVolume(g_Options.nMainVolume))); }

void ApplyBgmVolume(uint32_t enabled) {
  SetChannelVolume(kMusicChannel, enabled ? TenthScaleVolume(g_Options.nBgmVolume) : 0);
}

void ApplyVoiceVolume(uint32_t enabled) {
  SetChannelVolume(kVoiceChannel, enabled ? FullScaleVolume(g_Options.nVoiceVolume) : 0);
}

void ApplySeVolume(uint32_t enabled) {
  const int32_t volume = enabled ? TenthScaleVolume(g_Options.nSeVolume) : 0;
  SetChannelVolume(kEffectChannel1, volume);
  SetChannelVolume(kEffectChannel2, volume);
}
