// The sound settings applied to the master volume and the playing channels. A percentage of the
// options becomes a 0..255 volume (the master and voices p x 255 / 100, music and effects a tenth
// of that scale, p x 255 / 1000) and then hundredths of a decibel. A channel that plays nothing is
// left alone. Main thread only.
#pragma once

#include <cstdint>

// The master volume from MainVolume.
void ApplyMainVolume();
// The music channel (0) from BgmVolume, or silence when `enabled` is 0.
void ApplyBgmVolume(uint32_t enabled);
// The voice channel (3) from VoiceVolume, or silence.
void ApplyVoiceVolume(uint32_t enabled);
// Both effect channels (1 and 2) from SeVolume, or silence.
void ApplySeVolume(uint32_t enabled);
