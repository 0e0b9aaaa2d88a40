// The software mixer behind the audio device: the state of one buffer's samples and cursor, and
// the mixing of the playing buffers into an output block.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/audio_format.h"

namespace Platform::Audio {

struct Voice {
  std::vector<uint8_t> samples;
  WAVEFORMATEX format;
  uint32_t frequency = 0;  // frames per second it plays at
  bool playing = false;
  bool looping = false;
  bool lost = false;
  uint32_t frame = 0;  // the next frame to play
  uint32_t phase = 0;  // fraction of a frame, in units of the output rate
  int32_t volume = 0;  // hundredths of a decibel
  int32_t pan = 0;

  uint32_t Frames() const { return static_cast<uint32_t>(samples.size() / format.nBlockAlign); }
};

// Whether a secondary buffer of this format can be made: PCM, 1 or 2 channels of 8 or 16 bits, a
// consistent block size and a playable rate.
bool IsMixableFormat(const WAVEFORMATEX& format);

// Mixes the playing, not lost voices into `frames` frames of `output_format` at `output`, moving
// their cursors; a voice that is not looping stops at its end.
void MixVoices(const std::vector<Voice*>& voices, const WAVEFORMATEX& output_format, int32_t master_volume,
               uint8_t* output, uint32_t frames);

}  // namespace Platform::Audio
