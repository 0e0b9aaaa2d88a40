/*
 * Pushes the option percentages into the sound engine: the master volume converted to decibels,
 * and each channel scaled by ChannelVolume, with 0 written instead when its switch is off.
 */
#include "script/present/volumes.h"

#include "script/base/options.h"
#include "script/base/utilities.h"
#include "script/present/sound_presenters.h"
#include "sound/sound_engine.h"

void ApplyMainVolume() { SetMasterVolume(VolumeToDecibels(FullScaleVolume(g_Options.nMainVolume))); }

void ApplyBgmVolume(uint32_t enabled) {
  SetChannelVolume(kMusicChannel, enabled ? ChannelVolume(kMusicChannel, g_Options.nBgmVolume) : 0);
}

void ApplyVoiceVolume(uint32_t enabled) {
  SetChannelVolume(kVoiceChannel, enabled ? ChannelVolume(kVoiceChannel, g_Options.nVoiceVolume) : 0);
}

void ApplySeVolume(uint32_t enabled) {
  // One value, scaled for the first effect channel, serves both effect channels.
  const int32_t volume = enabled ? ChannelVolume(kEffectChannel1, g_Options.nSeVolume) : 0;
  SetChannelVolume(kEffectChannel1, volume);
  SetChannelVolume(kEffectChannel2, volume);
}
