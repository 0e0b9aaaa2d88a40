// The wave format and the ranges of volume, pan and frequency that the audio device, its mixer and
// its outputs share.
#pragma once

#include <cstdint>

namespace Platform {

// The wave format of a buffer (field by field as stored in a WAV "fmt " chunk).
struct WAVEFORMATEX {
  uint16_t wFormatTag = 0;
  uint16_t nChannels = 0;
  uint32_t nSamplesPerSec = 0;
  uint32_t nAvgBytesPerSec = 0;
  uint16_t nBlockAlign = 0;
  uint16_t wBitsPerSample = 0;
  uint16_t cbSize = 0;
};
constexpr uint16_t WAVE_FORMAT_PCM = 1;

// Volume in hundredths of a decibel, pan from left to right, frequency in frames per second.
constexpr int32_t DSBVOLUME_MIN = -10000;
constexpr int32_t DSBVOLUME_MAX = 0;
constexpr int32_t DSBPAN_LEFT = -10000;
constexpr int32_t DSBPAN_RIGHT = 10000;
constexpr uint32_t DSBFREQUENCY_MIN = 100;
constexpr uint32_t DSBFREQUENCY_MAX = 200000;

}  // namespace Platform
